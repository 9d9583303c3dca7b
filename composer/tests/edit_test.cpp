// The Edit menu inside the test process: every kind of undo done, undone and
// redone through the commands, the canvas and the desk; cut, copy and paste
// through the real clipboard with crafted pictures that must be refused; and
// the Change dialog run modally, its choices saved for the checker.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bmpfile.h"
#include "compositor.h"
#include "fieldlist.h"
#include "glenvo.h"
#include "resource.h"
#include "testkit.h"
#include "testsupport.h"
#include "thumbs.h"

namespace {

// Names a file in the test output folder, where saved cards and copied bitmaps are left for the
// checker.
std::string Out(const std::string& name) { return testkit::JoinPath(testkit::TestOut(), name); }

// Packs three ramps into one 24-bit value. At (10, 2) the parts are 90, 34 and 60, which gives
// 0x3C225A.
int Gradient24(int x, int y) { return (x * 9) | ((y * 17) << 8) | (((x + y) * 5) << 16); }
// The mask keeps the result within 0 to 255, so it is a valid index into a 256-entry colour table.
int Index8(int x, int y) { return (x * 3 + y * 7) & 255; }
// Cells are two pixels wide and one row high: row 0 runs 0 0 1 1, row 1 runs 1 1 0 0, so a shifted
// or flipped row shows.
int Checker1(int x, int y) { return (x / 2 + y) % 2; }

// Describes an uncompressed 24-bit picture. The 16-bit fields limit what it can hold: the widest
// picture whose row length still fits is 21844 pixels.
ImageDesc Desc24(int width, int height, uint8_t type) {
  ImageDesc desc = {};
  desc.fileType = type;
  desc.width = static_cast<uint16_t>(width);
  desc.height = static_cast<uint16_t>(height);
  // Rows are rounded up to a multiple of four bytes: 97 pixels take 291 bytes and are stored in
  // 292, the row size MakeCard uses for the stamp block.
  desc.bytesPerLine = static_cast<uint16_t>((width * 3 + 3) & ~3);
  desc.planes = 1;
  desc.bitsPerPixel = 24;
  desc.resolution = 300;
  return desc;
}

// A 500 x 352 card: a plain background, a 200 x 200 frame at (100, 50) whose
// 40-pixel border is opaque and whose window is open, a photo inside it, a
// wide stamp at the top right and one text field, with the paths of the files
// the desk and the Change dialog offer.
void MakeCard() {
  ResetCard();
  Card.width = 500;
  Card.height = 352;
  // The wallpaper block covers the whole canvas, while its tile descriptor below is a single
  // pixel.
  Card.wallpaperImage = FilledBlock(CanvasStride(500) * 352, 200);
  Card.wallpaperTile = Desc24(1, 1, 3);
  lstrcpyA(Card.wallpaperPath, (std::string(Settings.wallPaperPath) + "SKY.WPR").c_str());
  // The right and bottom edges here are the last pixels inside: 100 + 200 - 1 = 299. The stamp
  // rectangle below counts differently, 380 + 97 = 477, one past the last pixel.
  Card.frameRect = {100, 50, 299, 249};
  Card.frameDesc = Desc24(200, 200, 5);
  FillFrameWithOpenWindow();
  lstrcpyA(Card.framePath, (std::string(Settings.framePath) + "GOLD.FRM").c_str());
  Card.photoDesc = Desc24(60, 60, 3);
  Card.photoImage = FilledBlock(180 * 60, 90);
  // This is the frame rectangle less 30 pixels on each side. The opaque border is 40 wide, so the
  // photo reaches 10 pixels under it and leaves no gap at the window's edge.
  Card.photoRect = {130, 80, 269, 219};
  lstrcpyA(Card.photoPath, (std::string(Settings.photoPath) + "A.BMP").c_str());
  Card.stampDesc = Desc24(97, 88, 3);
  Card.stampImage = FilledBlock(292 * 88, 120);
  Card.stampRect = {380, 20, 477, 108};
  lstrcpyA(Card.stampPath, (std::string(Settings.stampPath) + "WIDE.STP").c_str());
  ApplyStampMaskRule();
  // The field is added first and then read back, because its height and face are set on a local
  // record that reaches the list only through SetField.
  const uint16_t index = AddTextField("FIELD1", {"Hi", "there"}, {20, 260, 120, 300});
  TextFieldRecord field;
  GetField(index, &field);
  field.font.lfHeight = 12;
  lstrcpyA(field.font.lfFaceName, "Liberation Sans");
  SetField(index, &field);
  LayoutCanvas();
  ClearSelection(0);
  // Cleared last, after the whole card is built, so that a 1 seen later comes from the action
  // under test.
  cardModified = 0;
}

// The messages are queued, not handled at once; the caller has to drain the queue before it looks
// at the card. A release carries no button flag, while a press or move reports the left button as
// down.
void Post(UINT message, int x, int y) {
  const WPARAM keys = message == WM_LBUTTONUP ? 0 : MK_LBUTTON;
  PostMessageA(CanvasWindow, message, keys, MAKELPARAM(x, y));
}

// A press, one move and a release on the canvas.
void Drag(POINT from, POINT to) {
  Post(WM_LBUTTONDOWN, from.x, from.y);
  Post(WM_MOUSEMOVE, to.x, to.y);
  Post(WM_LBUTTONUP, to.x, to.y);
  // Until the queue is drained none of the three messages has reached the canvas, and the card
  // would still look untouched.
  DrainMessages();
}

// Sets the index and the CurrentField record together. Tests take the font to change from
// CurrentField, so an index without its record would leave them with another field's font.
// Clearing first drops a photo selected earlier.
void SelectField(uint16_t index) {
  ClearSelection(0);
  SelectedField = index;
  GetField(index, &CurrentField);
}

// Replaces the whole clipboard with one block in one format. An ASSERT here ends only this helper,
// not the calling test, though the failure is still recorded.
void PutOnClipboard(UINT format, const std::string& bytes) {
  ASSERT_TRUE(testkit::OpenClipboardWhenFree());
  EmptyClipboard();
  // The clipboard needs a movable block. With zero bytes there is nothing to lock, so the copy
  // below is skipped and an empty block is offered, as one test wants.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!bytes.empty()) std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  // From here the system owns the block, so it is not freed in this function.
  SetClipboardData(format, block);
  CloseClipboard();
}

// Returns a copy of the block, or an empty string when the format is absent. GlobalSize may round
// up, so bytes can follow the real data; tests that compare text cut it at the first null with
// c_str().
std::string FromClipboard(UINT format) {
  if (!testkit::OpenClipboardWhenFree()) return "(clipboard busy)";
  std::string bytes;
  if (HANDLE data = GetClipboardData(format)) {
    // The bytes are copied while the clipboard is still open. The handle stays the clipboard's and
    // must not be freed.
    bytes.assign(static_cast<const char*>(GlobalLock(data)), GlobalSize(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return bytes;
}

// A packed DIB: header, colour table, rows as given (bottom row first).
std::string PackedDib(int width, int height, int bits, uint32_t compression, uint32_t used,
                      const std::vector<uint32_t>& table, const std::string& rows) {
  // The header is filled just as told, with no check that the bit depth, the colour count, the
  // table and the rows agree. That lets the same helper build good pictures and ones that
  // contradict themselves.
  BITMAPINFOHEADER header = {sizeof header, width, height, 1, static_cast<WORD>(bits), compression, 0, 0, 0, used, 0};
  std::string dib(reinterpret_cast<const char*>(&header), sizeof header);
  // A quad written as 0x00RRGGBB lands in memory as blue, green, red, zero, the order a DIB colour
  // table uses; 0xFF0000 is therefore red.
  for (uint32_t quad : table) dib.append(reinterpret_cast<const char*>(&quad), 4);
  return dib + rows;
}

// Card pictures and fields as text; a block freed under the card shows.
std::string State() { return DumpCard(0); }

// The main window and the sample files are made once and shared, so tests can affect each other
// through global state. SetUp puts that state back and builds a new card; tests that loop over
// cases call it again for each case.
class EditTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(OpenMainWindowForTest());
    // This has to come before the copies, since they read their target folders from Settings. File
    // names are appended directly, so those paths must end in a separator.
    UseOutputFoldersForDesk();
    auto kit = [](const char* from, const char* to) {
      // A failed copy leaves the lambda only, so the remaining files are still copied and each
      // failure is reported under its own name.
      ASSERT_TRUE(CopyFileA(testkit::JoinPath(testkit::InstallDir(), from).c_str(), to, FALSE)) << from;
    };
    // Clear puts this picture in the card when the photo is removed, so those tests need it in the
    // photo folder.
    kit("Photos\\Phto1000.jpg", (std::string(Settings.photoPath) + "Phto1000.jpg").c_str());
    kit("Frames\\GOLD.FRM", (std::string(Settings.framePath) + "GOLD.FRM").c_str());
    kit("Frames\\OVAL.FRM", (std::string(Settings.framePath) + "OVAL.FRM").c_str());
    kit("Wallpapers\\SKY.WPR", (std::string(Settings.wallPaperPath) + "SKY.WPR").c_str());
    kit("Wallpapers\\CANVAS.WPR", (std::string(Settings.wallPaperPath) + "CANVAS.WPR").c_str());
    kit("Cards\\GREETING.CTP", (std::string(Settings.cardPath) + "GREETING.CTP").c_str());
    const std::string photos = Settings.photoPath, stamps = Settings.stampPath;
    testkit::WriteFile(photos + "A.BMP", MakeBmp(60, 60, 24, 3780, Gradient24));
    // B.BMP differs from A.BMP in size and depth, 8 bits against 24, so a test can tell from the
    // descriptor which one the card holds.
    testkit::WriteFile(photos + "B.BMP", MakeBmp(30, 50, 8, 3780, Index8));
    testkit::WriteFile(stamps + "WIDE.STP", MakeBmp(97, 88, 24, 3780, Gradient24));
    // The two stamps have width and height swapped, so choosing the other one changes the shape as
    // well as the pixels.
    testkit::WriteFile(stamps + "TALL.STP", MakeBmp(88, 97, 24, 3780, Gradient24));
  }
  void SetUp() override {
    ASSERT_TRUE(IsWindow(MainWindow));
    // Messages left by the test before are handled now, while the old card is still there, and not
    // later against the new one.
    DrainMessages();
    if (TextSetupDialog) DestroyWindow(TextSetupDialog);
    // The click is sent only when the desk is not showing its buttons, as after ChooseInDesk has
    // opened a list.
    if (DeskMode != kDeskButtons) SendMessageA(DeskWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 10));
    DragMode = kNoDrag;
    // The case that makes a new field from the dialog sets this point; left in place it would
    // carry over into later cases.
    NewTextPoint = {0, 0};
    MakeCard();
  }
  void TearDown() override {
    if (TextSetupDialog) DestroyWindow(TextSetupDialog);
    ResetCard();
  }
};

// Chooses the entry of that name in a desk list, as a click in the list does.
void ChooseInDesk(int mode, const char* name) {
  OpenDeskList(mode);
  HWND list = GetDlgItem(DeskWindow, 903);
  // Searching from -1 covers the whole list, and the exact match keeps a name from matching a
  // longer one that starts the same way.
  const LRESULT index = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
  ASSERT_NE(index, LB_ERR) << name;
  SendMessageA(list, LB_SETCURSEL, index, 0);
  // LB_SETCURSEL moves the selection without telling the parent, so the notification a real click
  // would cause is sent by hand.
  SendMessageA(DeskWindow, WM_COMMAND, MAKEWPARAM(903, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// What OK does depends on the selection: with a field selected its words are replaced, which
// records kind 5; with none a new field is made, kind 20.
void ApplyDialogText(const char* text) {
  ASSERT_TRUE(OpenTextSetupDialog());
  SetDlgItemTextA(TextSetupDialog, IDC_TEXT_EDIT, text);
  SendMessageA(TextSetupDialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Message boxes are answered and counted; the modeless Text Setting dialog is left alone.
int LeaveTheTextDialog(const testkit::SeenDialog& box) {
  // Zero leaves the dialog open. Answering it like a message box would close it under the test
  // that is using it.
  return box.title == "Text Setting" ? 0 : testkit::DefaultAnswer(box);
}

size_t MessagesSeen(const testkit::DialogWatcher& watcher) {
  // The list is taken once, so that both ends of the count belong to the same copy even if another
  // dialog appears meanwhile.
  const auto seen = watcher.Seen();
  return std::count_if(seen.begin(), seen.end(), [](const testkit::SeenDialog& box) { return box.title != "Text Setting"; });
}

// Each case runs one action, then undoes, redoes and undoes it, comparing the card as text at
// every step. A second Undo acts as redo, so one record has to hold the opposite state after each
// swap.
TEST_F(EditTest, EveryUndoKindGoesBackAndForthBetweenTheTwoCards) {
  testkit::DialogWatcher watcher(LeaveTheTextDialog);
  struct Case {
    const char* what;
    // The value UndoKind() must report straight after the action.
    int kind;
    // The drags start where only their target can be hit: (110, 60) lies on the frame's 40-pixel
    // border, (200, 150) in its open window over the photo, (400, 50) on the stamp and (30, 270)
    // in the text field.
    std::function<void()> act;
  } cases[] = {
      {"clear a field", 1, [] { SelectField(0); OnEditCommand(IDM_CLEAR); }},
      {"clear the photo", 2, [] { PhotoSelected = TRUE; OnEditCommand(IDM_CLEAR); }},
      {"paste a photo", 4,
       [] {
         // Rows of four 8-bit pixels need no padding, so two rows are eight bytes. Each pixel is
         // index 1, the green entry.
         PutOnClipboard(CF_DIB, PackedDib(4, 2, 8, BI_RGB, 2, {0x00FF0000, 0x0000FF00}, std::string(8, '\1')));
         OnEditCommand(IDM_PASTE_PHOTO);
       }},
      {"make a field bold", 5,
       [] {
         SelectField(0);
         // Starting from the field's own font makes the weight the one difference.
         CurrentTextFont = CurrentField.font;
         CurrentTextFont.lfWeight = FW_BOLD;
         ApplyTextAttribute(0, kAttrWeight);
       }},
      {"give a field new words", 5, [] { SelectField(0); ApplyDialogText("new\r\nwords here"); }},
      {"drag a field", 8, [] { Drag({30, 270}, {45, 262}); }},
      {"paste text", 20, [] { PutOnClipboard(CF_TEXT, std::string("pasted\r\nlines\r\n", 16)); OnEditCommand(IDM_PASTE_TEXT); }},
      {"a new field from the dialog", 20, [] { NewTextPoint = {300, 300}; ApplyDialogText("fresh"); }},
      {"drag the frame", 28, [] { Drag({110, 60}, {120, 70}); }},
      {"drag the stamp", 29, [] { Drag({400, 50}, {390, 62}); }},
      {"drag the photo", 30, [] { Drag({200, 150}, {190, 155}); }},
      {"choose a stamp", 31, [] { ChooseInDesk(kDeskStamps, "TALL.STP"); }},
      {"choose a photo", 32, [] { ChooseInDesk(kDeskPhotos, "B.BMP"); }},
      {"choose a template", 33, [] { ChooseInDesk(kDeskTemplates, "GREETING.CTP"); }},
      {"choose a frame", 34, [] { ChooseInDesk(kDeskFrames, "OVAL.FRM"); }},
      {"choose a wallpaper", 35, [] { ChooseInDesk(kDeskWallpapers, "CANVAS.WPR"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new card; otherwise the result of one would be the starting point of the
    // next.
    SetUp();
    const std::string before = State();
    c.act();
    DrainMessages();
    // Fatal, because without the right record the Undo steps below would say nothing about this
    // action.
    ASSERT_EQ(UndoKind(), c.kind);
    const std::string after = State();
    // Guards the checks that follow: if the action had changed nothing, every comparison after
    // Undo would pass without proving anything.
    ASSERT_NE(after, before);
    EXPECT_EQ(cardModified, 1);
    OnEditCommand(IDM_UNDO);
    EXPECT_EQ(State(), before) << "undo";
    OnEditCommand(IDM_UNDO);
    EXPECT_EQ(State(), after) << "redo";
    OnEditCommand(IDM_UNDO);
    EXPECT_EQ(State(), before) << "undo once more";
    // The record owns only what the card does not hold: dropping it frees
    // nothing of the card's.
    DiscardUndo();
    EXPECT_EQ(State(), before) << "after the record was discarded";
    EXPECT_FALSE(HasUndoRecord());
  }
  EXPECT_EQ(MessagesSeen(watcher), 0u);

  // With no record, Undo changes nothing and marks nothing.
  SetUp();
  // SetUp has just cleared cardModified, so the zero checked below shows that Undo itself left it
  // alone.
  const std::string plain = State();
  OnEditCommand(IDM_UNDO);
  EXPECT_EQ(State(), plain);
  EXPECT_EQ(cardModified, 0);
}

// Block handles are compared here, not just contents, because the question is who owns a block
// after each step: the card, the field list or the undo record.
TEST_F(EditTest, RemovedSelectionsComeBackSelectedAndTheirBlocksAreFreedOnce) {
  // A cleared field's text passes to the record: the list no longer refers to it.
  SelectField(0);
  TextFieldRecord field;
  GetField(0, &field);
  // The raw handle is kept so that it can be recognised after the field has gone and come back.
  const HGLOBAL text = field.text;
  OnEditCommand(IDM_CLEAR);
  GetField(0, &field);
  EXPECT_EQ(field.text, nullptr) << "the deleted entry must not free the block the record owns";
  EXPECT_EQ(SelectedField, kNoField);
  OnEditCommand(IDM_UNDO);
  EXPECT_EQ(SelectedField, 0);
  GetField(0, &field);
  EXPECT_EQ(field.text, text);
  // Clearing a field recorded kind 1. Once undone, the record turns into kind 3, the way back to
  // the cleared state.
  EXPECT_EQ(UndoKind(), 3);
  // The field holds its text again at this point, so dropping the record must leave the block
  // alone.
  DiscardUndo();
  ASSERT_NE(GlobalLock(text), nullptr) << "the restored field's block is the field's again";
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(text)), "Hi");
  GlobalUnlock(text);
  // Two unlocks match the two locks above, since GlobalLock counts.
  GlobalUnlock(text);

  // Clear of the photo shows the placeholder; Undo brings the photo back,
  // selected; Undo again takes it away again.
  const HGLOBAL photo = Card.photoImage;
  ClearSelection(0);
  PhotoSelected = TRUE;
  OnEditCommand(IDM_CLEAR);
  EXPECT_EQ(std::string(Card.photoPath), std::string(Settings.photoPath) + "Phto1000.jpg");
  EXPECT_NE(Card.photoImage, nullptr);
  EXPECT_FALSE(PhotoSelected);
  OnEditCommand(IDM_UNDO);
  // The same handle as before shows that the photo was kept in the record and not loaded again
  // from its file.
  EXPECT_EQ(Card.photoImage, photo);
  EXPECT_TRUE(PhotoSelected);
  OnEditCommand(IDM_UNDO);
  EXPECT_EQ(std::string(Card.photoPath), std::string(Settings.photoPath) + "Phto1000.jpg");
  // After two swaps the record is again the one Clear made, kind 2.
  EXPECT_EQ(UndoKind(), 2);
}

TEST_F(EditTest, CopiedPhotosAndTextReachTheClipboard) {
  // One photo of each depth, read from BMP files the checker decodes too.
  struct Case {
    int bits;
    int (*pixel)(int, int);
  } cases[] = {{24, Gradient24}, {8, Index8}, {1, Checker1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    const std::string source = Out("source" + std::to_string(c.bits) + ".bmp");
    // A width of 37 needs row padding at every depth: 111 bytes become 112, 37 become 40 and 5
    // become 8.
    testkit::WriteFile(source, MakeBmp(37, 23, c.bits, 3780, c.pixel));
    ASSERT_TRUE(LoadPhoto(nullptr, source.c_str()));
    PhotoSelected = TRUE;
    const std::string cardBefore = State();
    OnEditCommand(IDM_COPY);
    EXPECT_EQ(State(), cardBefore) << "Copy leaves the card";
    EXPECT_FALSE(HasUndoRecord());
    const std::string dib = FromClipboard(CF_DIB);
    // Checked first and fatal, so the header copy below cannot read past the end of a short block.
    ASSERT_GE(dib.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib.data(), sizeof header);
    EXPECT_EQ(header.biBitCount, c.bits);
    EXPECT_EQ(header.biHeight, 23) << "rows bottom first";
    // The clipboard's bitmap, as a file that Pillow opens.
    const uint32_t table = c.bits == 24 ? 0 : (4u << c.bits);
    std::string file = "BM";
    Put32(&file, static_cast<uint32_t>(14 + dib.size()));
    Put32(&file, 0);
    // The pixel offset is the 14-byte file header plus the 40-byte info header plus the table: 54,
    // 1078 or 62 for 24, 8 and 1 bits.
    Put32(&file, 14 + 40 + table);
    testkit::WriteFile(Out("copy" + std::to_string(c.bits) + ".bmp"), file + dib);
    ASSERT_TRUE(testkit::OpenClipboardWhenFree());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP)) << "the device-dependent copy";
    CloseClipboard();
  }

  // A field's lines, the empty slot after the last one included.
  SelectField(0);
  OnEditCommand(IDM_COPY);
  EXPECT_EQ(std::string(FromClipboard(CF_TEXT).c_str()), "Hi\r\nthere\r\n");

  // Cut: the text goes to the clipboard, then the field goes.
  PutOnClipboard(CF_TEXT, std::string("old", 4));
  SelectField(0);
  OnEditCommand(IDM_CUT);
  EXPECT_EQ(std::string(FromClipboard(CF_TEXT).c_str()), "Hi\r\nthere\r\n");
  EXPECT_EQ(UndoKind(), 1);
  // The point lies inside the rectangle the field had, so finding nothing there shows that the
  // field can no longer be hit.
  EXPECT_EQ(HitTestFields(30, 270), kNoField);
}

// Keeps the clipboard open from a second thread. The first event reports that the attempt is over,
// the second asks for release, and the exit code is 0 only if the clipboard was really held.
DWORD WINAPI HoldClipboard(LPVOID events) {
  auto* handles = static_cast<HANDLE*>(events);
  // A window of its own makes this thread the holder, so an attempt to open the clipboard for
  // another window fails.
  HWND owner = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  const bool opened = static_cast<bool>(testkit::OpenClipboardWhenFree(owner));
  // Signalled even after a failed attempt, so the test does not sit waiting; the exit code tells
  // the two outcomes apart.
  SetEvent(handles[0]);
  WaitForSingleObject(handles[1], testkit::Ceiling(30000));
  if (opened) CloseClipboard();
  // A window can be destroyed only by the thread that created it, so this cannot be left to the
  // test.
  DestroyWindow(owner);
  return opened ? 0 : 1;
}

TEST_F(EditTest, CutRemovesNothingWhileTheClipboardCannotTakeIt) {
  // Manual-reset events stay signalled, so it does not matter which side arrives first at its
  // wait.
  HANDLE events[2] = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  HANDLE holder = CreateThread(nullptr, 0, HoldClipboard, events, 0, nullptr);
  // The cuts may start only after the other thread has made its attempt, or they might find the
  // clipboard free.
  ASSERT_EQ(WaitForSingleObject(events[0], testkit::Ceiling(30000)), WAIT_OBJECT_0);
  const std::string before = State();
  PhotoSelected = TRUE;
  OnEditCommand(IDM_CUT);
  EXPECT_EQ(State(), before) << "the photo stays when the clipboard did not take it";
  ClearSelection(0);
  SelectField(0);
  OnEditCommand(IDM_CUT);
  EXPECT_EQ(State(), before) << "so does the field";
  EXPECT_FALSE(HasUndoRecord());
  EXPECT_EQ(cardModified, 0);
  SetEvent(events[1]);
  // The thread reads the event array on this stack frame, so it has to finish before the handles
  // are closed and the function returns.
  WaitForSingleObject(holder, testkit::Ceiling(30000));
  // Starts as failure, so an exit code that could not be read does not count as held.
  DWORD held = 1;
  GetExitCodeThread(holder, &held);
  EXPECT_EQ(held, 0u) << "the other thread held the clipboard";
  for (HANDLE handle : {holder, events[0], events[1]}) CloseHandle(handle);
}

// Each picture goes first to PhotoFromDib with its exact size, then the refused ones go through
// the clipboard and the Paste command. The first pass shows the decision, the second that a
// refusal leaves card, record and modified flag alone.
TEST_F(EditTest, PastedPicturesAreCheckedBeforeUse) {
  const std::string row24(12, '\x40');  // 4 pixels of 24 bits
  struct Case {
    const char* what;
    // Most refused pictures break one rule. At 30000 pixels a row needs 90000 bytes, more than a
    // 16-bit row length holds, though all its bytes are present. The colour count 0x40000001 times
    // four wraps to 4 in 32 bits, so a size check done in 32 bits would let it through.
    std::string dib;
    // Whether PhotoFromDib must accept the picture; the clipboard pass skips the accepted ones,
    // since they would change the card.
    bool taken;
  } cases[] = {
      {"24 bits", PackedDib(4, 2, 24, BI_RGB, 0, {}, row24 + row24), true},
      {"8 bits, 3 colours", PackedDib(4, 2, 8, BI_RGB, 3, {0xFF0000, 0x00FF00, 0x0000FF}, std::string(8, '\2')), true},
      {"1 bit, full table", PackedDib(9, 1, 1, BI_RGB, 0, {0, 0xFFFFFF}, std::string("\xFF\x80\0\0", 4)), true},
      {"24 bits with a colour table", PackedDib(4, 1, 24, BI_RGB, 2, {1, 2}, row24), true},
      {"rows too wide for a descriptor", PackedDib(30000, 1, 24, BI_RGB, 0, {}, std::string(90000, 'x')), false},
      {"huge, little behind it", PackedDib(60000, 60000, 8, BI_RGB, 0, std::vector<uint32_t>(256), "xy"), false},
      {"width beyond 16 bits", PackedDib(0x7FFFFFFF, 1, 1, BI_RGB, 0, {0, 0}, "abcd"), false},
      {"run-length compressed", PackedDib(4, 2, 8, BI_RLE8, 0, std::vector<uint32_t>(256), std::string(8, 0)), false},
      {"bit fields", PackedDib(4, 2, 24, BI_BITFIELDS, 0, {0xFF, 0xFF00, 0xFF0000}, row24 + row24), false},
      {"JPEG inside", PackedDib(4, 2, 24, BI_JPEG, 0, {}, row24 + row24), false},
      {"rows cut short", PackedDib(4, 4, 24, BI_RGB, 0, {}, row24 + row24), false},
      {"colour table cut short", PackedDib(4, 1, 8, BI_RGB, 0, std::vector<uint32_t>(200), "abcd"), false},
      {"more colours than 8 bits hold", PackedDib(4, 1, 8, BI_RGB, 257, std::vector<uint32_t>(257), "abcd"), false},
      {"a colour count that wraps", PackedDib(4, 1, 8, BI_RGB, 0x40000001, {}, "abcd"), false},
      {"top-down rows", PackedDib(4, -2, 24, BI_RGB, 0, {}, row24 + row24), false},
      {"32 bits", PackedDib(4, 2, 32, BI_RGB, 0, {}, std::string(32, 'x')), false},
      {"16 bits", PackedDib(4, 2, 16, BI_RGB, 0, {}, std::string(16, 'x')), false},
      {"4 bits", PackedDib(4, 2, 4, BI_RGB, 0, std::vector<uint32_t>(16), std::string(8, 'x')), false},
      {"no width", PackedDib(0, 2, 24, BI_RGB, 0, {}, row24), false},
      {"shorter than its header", std::string(30, '\0'), false},
      {"header size past the block", [] {
         std::string dib = PackedDib(1, 1, 24, BI_RGB, 0, {}, "abcd");
         // The size field is little-endian, so these two bytes read as 0x1000, while the block has
         // only 44 bytes: a 40-byte header and one padded row.
         dib[0] = '\x00', dib[1] = '\x10';  // 4096
         return dib;
       }(), false},
      {"an old-style header", [] {
         std::string dib = PackedDib(1, 1, 24, BI_RGB, 0, {}, "abcd");
         // 12 is the size of BITMAPCOREHEADER, whose fields are laid out differently from those of
         // the 40-byte header.
         dib[0] = 12;
         return dib;
       }(), false},
      {"two planes", [&row24] {
         std::string dib = PackedDib(4, 1, 24, BI_RGB, 0, {}, row24);
         // Byte 12 is the low byte of biPlanes, after the size, width and height of four bytes
         // each.
         dib[12] = 2;
         return dib;
       }(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HGLOBAL picture = nullptr;
    ImageDesc desc = {};
    EXPECT_EQ(PhotoFromDib(c.dib.data(), c.dib.size(), &picture, &desc) != FALSE, c.taken);
    if (!picture) continue;
    // The block must cover every row the descriptor promises, because code that draws the photo
    // goes by the descriptor.
    EXPECT_GE(GlobalSize(picture), static_cast<size_t>(desc.bytesPerLine) * desc.height);
    GlobalFree(picture);
    // An accepted picture hands over two objects, the block and a palette, and the caller frees
    // both. The palette may be null.
    if (desc.palette) DeleteObject(desc.palette);
  }

  // Through the clipboard, a refused picture changes nothing and leaves no record.
  const std::string before = State();
  for (const Case& c : cases) {
    if (c.taken || c.dib.empty()) continue;
    SCOPED_TRACE(c.what);
    PutOnClipboard(CF_DIB, c.dib);
    OnEditCommand(IDM_PASTE_PHOTO);
    EXPECT_EQ(State(), before);
    EXPECT_FALSE(HasUndoRecord());
    EXPECT_EQ(cardModified, 0);
  }
  // An empty block is a case of its own: the format is on offer, but there is not even a header to
  // read.
  PutOnClipboard(CF_DIB, std::string());
  OnEditCommand(IDM_PASTE_PHOTO);
  EXPECT_EQ(State(), before) << "an empty block";

  // An 8-bit picture keeps its own colours, rows top first, fitted in the frame.
  std::string rows;
  // The two rows differ, so pasting them in the wrong order would show. The DIB gives 0 1 2 0
  // first as the bottom row; the card must hold 2 2 1 1 first.
  rows += std::string("\0\1\2\0", 4);  // bottom row
  rows += std::string("\2\2\1\1", 4);  // top row
  PutOnClipboard(CF_DIB, PackedDib(4, 2, 8, BI_RGB, 3, {0xFF0000, 0x00FF00, 0x0000FF}, rows));
  OnEditCommand(IDM_PASTE_PHOTO);
  EXPECT_EQ(UndoKind(), 4);
  EXPECT_EQ(Card.photoDesc.bitsPerPixel, 8);
  EXPECT_EQ(Card.photoDesc.width, 4);
  EXPECT_EQ(Card.photoDesc.bytesPerLine, 4);
  EXPECT_TRUE(PhotoSelected);
  PALETTEENTRY entries[3] = {};
  ASSERT_NE(Card.photoDesc.palette, nullptr);
  GetPaletteEntries(Card.photoDesc.palette, 0, 3, entries);
  EXPECT_EQ(entries[0].peRed, 255);
  EXPECT_EQ(entries[1].peGreen, 255);
  EXPECT_EQ(entries[2].peBlue, 255);
  const auto* pixels = static_cast<const uint8_t*>(GlobalLock(Card.photoImage));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pixels), 8), std::string("\2\2\1\1\0\1\2\0", 8));
  GlobalUnlock(Card.photoImage);
  // Fitted into the frame less 30 pixels a side (140 x 140), full width.
  EXPECT_EQ(Card.photoRect.left, 130);
  EXPECT_EQ(Card.photoRect.right, 269);
  EXPECT_EQ(cardModified, 1);
}

// Pasted text is cut into lines and stored in slots of kLineSlot bytes, one line a slot. The cases
// fix the rules for splitting and cutting, and the checks then cover the block's size, the empty
// closing slot and the centred position.
TEST_F(EditTest, PastedTextBecomesACentredField) {
  std::string many;
  for (int i = 0; i < 45; ++i) many += "line " + std::to_string(i) + "\r\n";
  struct Case {
    const char* what;
    // Only a line feed ends a line; a tab, a lone carriage return and other control bytes are
    // dropped, so the third case gives "abcd". Literals are split after some hex escapes because a
    // following letter such as e or d would be read as another hex digit.
    std::string text;
    // Left empty for the 45-line case, where only the count and the last line are compared.
    std::vector<std::string> lines;
  } cases[] = {
      {"two lines ended by CR LF", "two\r\nwords\r\n", {"two", "words"}},
      {"accented and double-byte bytes", "Gr\xFC\xDF" "e \x81\x40\xA4\x40", {"Gr\xFC\xDF" "e \x81\x40\xA4\x40"}},
      {"control bytes", "a\tb\rc\x01" "d", {"abcd"}},
      {"a long line", std::string(300, 'x'), {std::string(255, 'x')}},
      {"a line feed alone", "\n", {""}},
      {"empty lines between", "a\n\nb", {"a", "", "b"}},
      {"many lines", many, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // CF_TEXT ends with a null, which the case strings leave out.
    PutOnClipboard(CF_TEXT, c.text + std::string(1, '\0'));
    OnEditCommand(IDM_PASTE_TEXT);
    ASSERT_EQ(UndoKind(), 20);
    ASSERT_NE(SelectedField, kNoField);
    TextFieldRecord field;
    GetField(SelectedField, &field);
    const size_t count = c.lines.empty() ? 45 : c.lines.size();
    EXPECT_EQ(field.lineCount, count);
    // One slot more than there are lines is required, for the empty slot checked further down.
    EXPECT_GE(field.bufferCount, field.lineCount + 1);
    EXPECT_GE(GlobalSize(field.text), field.bufferCount * kLineSlot);
    const auto* slots = static_cast<const char*>(GlobalLock(field.text));
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(std::string(slots + i * kLineSlot), c.lines[i]) << i;
    if (c.lines.empty()) {
      EXPECT_EQ(std::string(slots + 44 * kLineSlot), "line 44");
    }
    EXPECT_EQ(slots[field.lineCount * kLineSlot], '\0') << "the slot after the last line is empty";
    GlobalUnlock(field.text);
    const LONG w = field.rect.right - field.rect.left, h = field.rect.bottom - field.rect.top;
    // The canvas is 500 by 352. The same integer division is used here, so an odd remainder must
    // fall on the right and bottom.
    EXPECT_EQ(field.rect.left, (500 - w) / 2);
    EXPECT_EQ(field.rect.top, (352 - h) / 2);
    EXPECT_EQ(cardModified, 1);
  }
}

TEST_F(EditTest, OpeningACardDropsTheRecordKeptForTheCardBefore) {
  const std::string path = Out("opened.GLV");
  // Saved before the italic change, so the opened card differs from the one the record was made
  // for.
  ASSERT_TRUE(OutputCardFile(nullptr, path.c_str()));
  // A field changed in place shares its text block with the record.
  SelectField(0);
  CurrentTextFont = CurrentField.font;
  CurrentTextFont.lfItalic = 1;
  ApplyTextAttribute(0, kAttrItalic);
  ASSERT_EQ(UndoKind(), 5);
  // Cleared because the italic change marked the card, and the open is meant to start from an
  // unmodified one.
  cardModified = 0;
  // The path reaches the Open command through this global, not as an argument.
  lstrcpyA(OpenPath, path.c_str());
  ASSERT_EQ(OnFileCommand(IDM_OPEN, 1), 1);
  EXPECT_FALSE(HasUndoRecord()) << "nothing of the card before is left to undo into the opened one";
  const std::string opened = State();
  // Both calls must find nothing to do. A record that survived the open could put old pieces into
  // the new card or free blocks that no longer belong to it.
  OnEditCommand(IDM_UNDO);
  DiscardUndo();
  EXPECT_EQ(State(), opened);
}

// A file the reader refuses leaves the card as it was, and its Undo with it.
TEST_F(EditTest, ACardTheReaderRefusesLeavesTheCardAndItsUndo) {
  // Each refused file brings up a message box, which would wait for ever without a watcher to
  // answer it.
  testkit::DialogWatcher watcher(LeaveTheTextDialog);
  const std::string good = Out("good.GLV");
  ASSERT_TRUE(OutputCardFile(nullptr, good.c_str()));
  const std::string before = State();
  SelectField(0);
  CurrentTextFont = CurrentField.font;
  CurrentTextFont.lfItalic = 1;
  ApplyTextAttribute(0, kAttrItalic);
  ASSERT_EQ(UndoKind(), 5);
  const std::string changed = State();
  ASSERT_NE(changed, before);
  struct Case {
    const char* name;
    std::string bytes;  // empty: no such file
  } cases[] = {
      {"missing.GLV", ""},
      {"not a card.GLV", "not a card at all"},
      {"cut short.GLV", testkit::ReadFile(good).substr(0, 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.bytes.empty()) testkit::WriteFile(Out(c.name), c.bytes);
    // Cleared for each file; the total of three messages below leaves room for just one box a
    // file.
    cardModified = 0;
    lstrcpyA(OpenPath, Out(c.name).c_str());
    EXPECT_EQ(OnFileCommand(IDM_OPEN, 1), 0);
    EXPECT_EQ(UndoKind(), 5);
    EXPECT_EQ(State(), changed);
  }
  EXPECT_EQ(MessagesSeen(watcher), 3u);
  // The record must still work after three failed opens, not merely be present.
  OnEditCommand(IDM_UNDO);
  EXPECT_EQ(State(), before);
}

// ---- the Change dialog ----

struct ChangeRun {
  std::string choose;  // entry to select, empty: leave the selection
  // For Remove, the watcher presses that button inside the dialog and then leaves through Cancel.
  int button;          // IDOK, IDCANCEL, or Remove before Exit
  std::vector<std::string> entries;  // the list as the dialog showed it (after a removal)
  // In screen coordinates, so a test has to convert client points before comparing.
  RECT place = {};
  bool removeShown = false;
};

// Runs the Edit command for the Change dialog with a watcher that plays the
// user; the number of dialogs seen, the Change dialog included.
size_t RunChange(int command, ChangeRun* run) {
  testkit::DialogWatcher watcher([run](const testkit::SeenDialog& box) {
    if (box.title == "Text Setting") return 0;
    HWND list = GetDlgItem(box.hwnd, IDC_CHANGE_LIST);
    // Only the Change dialog has this list, so its absence marks any other box, which is simply
    // accepted.
    if (!list) return IDOK;  // a message box
    GetWindowRect(box.hwnd, &run->place);
    run->removeShown = IsWindowVisible(GetDlgItem(box.hwnd, IDC_CHANGE_REMOVE)) != FALSE;
    if (!run->choose.empty()) {
      const LRESULT index = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(run->choose.c_str()));
      SendMessageA(list, LB_SETCURSEL, index, 0);
    }
    int button = run->button;
    if (button == IDC_CHANGE_REMOVE) {
      // SendMessage returns once the removal is done, so the entries read below are those left
      // after it.
      SendMessageA(box.hwnd, WM_COMMAND, MAKEWPARAM(IDC_CHANGE_REMOVE, BN_CLICKED), 0);
      button = IDCANCEL;
    }
    const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char name[MAX_PATH] = "";
      SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(name));
      run->entries.push_back(name);
    }
    return button;
  });
  cardModified = 0;
  // The dialog is modal: this returns only after it has closed, and by then the watcher has filled
  // the run.
  OnEditCommand(command);
  return watcher.Seen().size();
}

TEST_F(EditTest, ChangeDialogChoicesReachTheSavedCard) {
  struct Case {
    int command;
    const char* name;
    int mode;
  } cases[] = {
      {IDM_CHANGE_STAMP, "TALL.STP", kDeskStamps},
      {IDM_CHANGE_PHOTO, "B.BMP", kDeskPhotos},
      {IDM_CHANGE_FRAME, "OVAL.FRM", kDeskFrames},
      {IDM_CHANGE_WALLPAPER, "CANVAS.WPR", kDeskWallpapers},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChangeRun run{c.name, IDOK, {}};
    ASSERT_EQ(RunChange(c.command, &run), 1) << "one dialog, and no message";
    EXPECT_EQ(cardModified, 1);
    // Remove is offered for photos and for no other kind of picture.
    EXPECT_EQ(run.removeShown, c.command == IDM_CHANGE_PHOTO);
    const auto at = std::find(run.entries.begin(), run.entries.end(), c.name);
    ASSERT_NE(at, run.entries.end());
    // The dialog and the desk list must agree on order too, since the remembered selection is a
    // position and not a name.
    EXPECT_EQ(DeskRememberedSelection(c.mode), at - run.entries.begin()) << "shared with the desk";
    EXPECT_FALSE(HasUndoRecord()) << "the dialog takes no snapshot";
  }
  // Laid over the canvas area: below the command bar, right of the desk.
  RECT client;
  GetClientRect(MainWindow, &client);
  POINT corner = {110, 43};
  ClientToScreen(MainWindow, &corner);
  ChangeRun exit{"", IDCANCEL, {}};
  const std::string before = State();
  RunChange(IDM_CHANGE_WALLPAPER, &exit);
  EXPECT_EQ(exit.place.left, corner.x);
  EXPECT_EQ(exit.place.top, corner.y);
  EXPECT_EQ(exit.place.right - exit.place.left, client.right - 111);
  EXPECT_EQ(exit.place.bottom - exit.place.top, client.bottom - 61);
  EXPECT_EQ(State(), before) << "Exit changes nothing";
  EXPECT_EQ(cardModified, 0);
  // Sorted because this check is about which files are offered, not their order.
  std::sort(exit.entries.begin(), exit.entries.end());
  EXPECT_EQ(exit.entries, (std::vector<std::string>{"CANVAS.WPR", "SKY.WPR"}));
  ASSERT_TRUE(OutputCardFile(nullptr, Out("changed.GLV").c_str()));

  // The placeholder is never offered.
  ChangeRun photos{"", IDCANCEL, {}};
  RunChange(IDM_CHANGE_PHOTO, &photos);
  std::sort(photos.entries.begin(), photos.entries.end());
  // Phto1000.jpg lies in the same folder and is missing from the expected list. A test that leaves
  // other photos behind would break this comparison.
  EXPECT_EQ(photos.entries, (std::vector<std::string>{"A.BMP", "B.BMP"}));
}

TEST_F(EditTest, RemoveDeletesThePhotoAndItsThumbnailOnly) {
  const std::string photos = Settings.photoPath;
  testkit::WriteFile(photos + "GONE.BMP", MakeBmp(20, 20, 24, 3780, Gradient24));
  testkit::WriteFile(photos + "ODD.BMP", MakeBmp(20, 20, 24, 3780, Gradient24));
  char thumb[256] = "";
  ASSERT_TRUE(ThumbnailForImageFile((photos + "GONE.BMP").c_str(), kThumbPhoto, FALSE, thumb));
  ASSERT_TRUE(testkit::FileExists(thumb));
  // An index entry that names a file outside the thumbnail folder.
  const std::string precious = Out("precious.THM");
  testkit::WriteFile(precious, "keep me");
  // ODD.BMP gets an entry that points to a file in the output folder, to see whether Remove
  // follows it.
  ASSERT_GE(AddThumbEntry((photos + "ODD.BMP").c_str(), precious.c_str()), 0);
  // The desk's list is filled while GONE.BMP still exists, so its absence later shows that the
  // list was filled again.
  OpenDeskList(kDeskPhotos);

  ChangeRun remove{"GONE.BMP", IDC_CHANGE_REMOVE, {}};
  RunChange(IDM_CHANGE_PHOTO, &remove);
  EXPECT_FALSE(testkit::FileExists(photos + "GONE.BMP"));
  EXPECT_FALSE(testkit::FileExists(thumb));
  char still[256] = "";
  EXPECT_TRUE(FindThumbnail((photos + "GONE.BMP").c_str(), still)) << "the index entry stays";
  EXPECT_EQ(std::find(remove.entries.begin(), remove.entries.end(), "GONE.BMP"), remove.entries.end());
  EXPECT_EQ(cardModified, 0);
  HWND desk = GetDlgItem(DeskWindow, 903);
  EXPECT_EQ(SendMessageA(desk, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("GONE.BMP")),
            LB_ERR)
      << "the desk's photo list was filled again";

  ChangeRun odd{"ODD.BMP", IDC_CHANGE_REMOVE, {}};
  RunChange(IDM_CHANGE_PHOTO, &odd);
  EXPECT_FALSE(testkit::FileExists(photos + "ODD.BMP"));
  EXPECT_TRUE(testkit::FileExists(precious)) << "only a thumbnail file of the thumbnail folder goes";

  // A folder without files: Change closes the dialog as Change does, with 1,
  // and so marks the card modified, though nothing in it changed.
  const std::string before = State();
  char stamps[256];
  lstrcpyA(stamps, Settings.stampPath);
  // The stamp folder is a global setting; it is put back right after the run, before the checks
  // and before any other test can read it.
  lstrcpyA(Settings.stampPath, OutFolder("nostamps").c_str());
  ChangeRun empty{"", IDOK, {}};
  RunChange(IDM_CHANGE_STAMP, &empty);
  lstrcpyA(Settings.stampPath, stamps);
  EXPECT_TRUE(empty.entries.empty());
  EXPECT_EQ(State(), before);
  EXPECT_EQ(cardModified, 1);
}

// The record of a frame choice covers the photo too. When the Change dialog then replaces the
// photo, Undo must not reach for the block that was freed, and redo must bring back the photo that
// was replaced in.
TEST_F(EditTest, UndoOfAFrameChoiceAfterTheChangeDialogTookThePhotoUsesItsOwnCopy) {
  // Loads the real picture in place of the evenly filled block from MakeCard, so the pixels
  // compared later are those of the file.
  ASSERT_TRUE(LoadPhoto(nullptr, (std::string(Settings.photoPath) + "A.BMP").c_str()));
  const std::string before = State();
  ChooseInDesk(kDeskFrames, "OVAL.FRM");
  ASSERT_EQ(UndoKind(), 34);
  const std::string withFrame = State();
  // The Change dialog frees the photo the frame choice found in the card.
  ChangeRun change{"B.BMP", IDOK, {}};
  RunChange(IDM_CHANGE_PHOTO, &change);
  // A.BMP has 24 bits, so a depth of 8 can only mean that the dialog's choice arrived.
  ASSERT_EQ(Card.photoDesc.bitsPerPixel, 8) << "B.BMP is the photo now";
  const std::string changed = State();
  ASSERT_EQ(UndoKind(), 34) << "the dialog discards no record";

  OnEditCommand(IDM_UNDO);
  EXPECT_EQ(State(), before) << "the old frame with the photo as it was";
  OnEditCommand(IDM_UNDO);
  // Redo returns to the state just before the first Undo, with B.BMP in the new frame, and not to
  // the state right after the frame was chosen.
  EXPECT_EQ(State(), changed) << "the new frame with the changed photo";
  OnEditCommand(IDM_UNDO);
  // The last Undo left the old photo in the card, so dropping the record must free only the pieces
  // of the other state.
  DiscardUndo();
  EXPECT_EQ(State(), before);
  // Confirms that the frame choice had a visible effect, without which the first Undo check would
  // prove little.
  EXPECT_NE(withFrame, before);
}

}  // namespace
