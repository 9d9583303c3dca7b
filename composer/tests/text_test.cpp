// The text tools inside the test process: the font list, the modeless Text
// Setting dialog with its tool bar driven by clicks and list choices, the Text
// menu's rules for a selected field, and a card saved after the dialog made
// and changed a field, with the canvas captured for the checker.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "fieldlist.h"
#include "glenvo.h"
#include "resource.h"
#include "testkit.h"
#include "testsupport.h"

namespace {

std::string Out(const std::string& name) { return testkit::JoinPath(testkit::TestOut(), name); }

// Looked up at each use, because tests close and reopen the dialog. While it is closed this is
// null, and a click or a list message then reaches no window.
HWND Toolbar() { return TextSetupDialog ? GetDlgItem(TextSetupDialog, IDC_TEXT_TOOLBAR) : nullptr; }
HWND ToolList(int id) { return GetDlgItem(Toolbar(), id); }

// A click on the tool bar, in its client pixels.
void Click(int x, int y) { SendMessageA(Toolbar(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
// Points inside the buttons, tied to the tool bar's layout: when a button moves, its x has to
// follow here. The bar is 32 pixels high, so y = 10 lies well within it.
constexpr POINT kBold = {200, 10}, kItalic = {225, 10}, kUnderline = {250, 10}, kLeft = {275, 10},
                kCentre = {300, 10}, kRight = {320, 10}, kApply = {455, 10};
void Click(POINT at) { Click(at.x, at.y); }

// A choice in one of the tool bar's lists, as the user makes it.
void Choose(int id, int index) {
  HWND list = ToolList(id);
  // A failed assertion leaves only this helper, not the test that called it, so the message names
  // the list and the index.
  ASSERT_NE(SendMessageA(list, CB_SETCURSEL, index, 0), CB_ERR) << id << " " << index;
  // CB_SETCURSEL changes the list silently. The notification that a user's choice would bring is
  // therefore sent by hand, or the tools would not learn of it.
  SendMessageA(Toolbar(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// Replaces the whole text, with lines parted by \r\n. The tests follow it with a click on kApply
// to bring the words into a field.
void Type(const char* text) { SetDlgItemTextA(TextSetupDialog, IDC_TEXT_EDIT, text); }

std::string EditText() {
  char text[1024] = "";
  GetDlgItemTextA(TextSetupDialog, IDC_TEXT_EDIT, text, sizeof text);
  return text;
}

// Gives a local record. Changes made to it reach the field list only through SetField, and a
// record read before a command does not show what the command did.
TextFieldRecord Field(uint16_t index) {
  TextFieldRecord field = {};
  GetField(index, &field);
  return field;
}

std::vector<std::string> Lines(const TextFieldRecord& field) {
  std::vector<std::string> lines;
  const auto* slots = static_cast<const char*>(GlobalLock(field.text));
  // Goes by lineCount, not bufferCount, so spare slots do not show up as empty lines.
  for (unsigned i = 0; slots && i < field.lineCount; ++i) lines.push_back(slots + i * kLineSlot);
  if (slots) GlobalUnlock(field.text);
  return lines;
}

// MF_BYCOMMAND searches the submenus too, so the main menu's handle is enough. The id must be one
// that the menu holds.
bool Checked(int id) { return (GetMenuState(MainMenu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; }

// Case is ignored and the first match wins, as a face may be listed more than once. The index also
// serves as the position in the dialog's face list, which is how Choose uses it.
int IndexOfFace(const char* face) {
  FontEntry entry;
  for (int i = 0; i < FontListCount(); ++i) {
    if (GetFontListEntry(i, &entry) && lstrcmpiA(entry.face, face) == 0) return i;
  }
  return -1;
}

// The height in pixels of a field font, as the canvas draws it.
int FontPixels(const LOGFONTA& font) {
  HDC dc = GetDC(CanvasWindow);
  // A field keeps its size in points, so the pixel height depends on the display. Measuring the
  // created font lets the tests state exact rectangles without fixed pixel numbers.
  HFONT created = CreateFieldFont(&font);
  HGDIOBJ old = SelectObject(dc, created);
  TEXTMETRICA metrics;
  GetTextMetricsA(dc, &metrics);
  // The font must be out of the device context before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(created);
  ReleaseDC(CanvasWindow, dc);
  return metrics.tmHeight;
}

// The main window is made once and shared by these tests, while the card, the dialog and the
// tools' attributes are set afresh for each. Some tests also call SetUp or ResetCard themselves
// between cases, so SetUp has to work on any state left behind.
class TextToolsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(OpenMainWindowForTest());
    UseEmptyFolderForDesk();
  }
  void SetUp() override {
    // Messages still queued from an earlier test are handled while its card exists; later they
    // would act on the new one. The dialog goes next, before the fields it may be showing.
    DrainMessages();
    if (TextSetupDialog) DestroyWindow(TextSetupDialog);
    ResetCard();
    Card.width = 500;
    Card.height = 352;
    // A plain white wallpaper, so that every repaint composes the card afresh.
    const size_t size = CanvasStride(500) * 352;
    Card.wallpaperImage = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memset(GlobalLock(Card.wallpaperImage), 255, size);
    GlobalUnlock(Card.wallpaperImage);
    // One white pixel of 3 bytes, padded to a row of 4.
    Card.wallpaperTile.width = Card.wallpaperTile.height = 1;
    Card.wallpaperTile.bytesPerLine = 4;
    Card.wallpaperTile.bitsPerPixel = 24;
    // The canvas composes a card only with a frame: a small, clear one in a corner.
    Card.frameRect = {480, 330, 489, 339};
    // The rectangle's right and bottom count as part of it: 480 to 489 is 10 pixels. A row of 10 *
    // 3 = 30 bytes is padded to 32.
    Card.frameDesc.width = Card.frameDesc.height = 10;
    Card.frameDesc.bytesPerLine = 32;
    Card.frameDesc.bitsPerPixel = 24;
    Card.frameImage = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 32 * 10);
    Card.frameMaskDesc = Card.frameDesc;
    Card.frameMaskDesc.bytesPerLine = 16;
    Card.frameMaskDesc.bitsPerPixel = 8;
    Card.frameMaskImage = GlobalAlloc(GMEM_MOVEABLE, 16 * 10);
    // In a mask 255 lets the card show through, so the whole frame is invisible and cannot disturb
    // the captured text.
    std::memset(GlobalLock(Card.frameMaskImage), 255, 16 * 10);
    GlobalUnlock(Card.frameMaskImage);
    Card.photoRect = {482, 332, 487, 337};
    LayoutCanvas();
    SelectedField = kNoField;
    NewTextPoint = {0, 0};
    CurrentTextFont = {};
    CurrentTextFont.lfHeight = 12;
    CurrentTextFont.lfWeight = FW_NORMAL;
    CurrentTextFont.lfQuality = PROOF_QUALITY;
    lstrcpyA(CurrentTextFont.lfFaceName, "Liberation Sans");
    // Fills in the character set and pitch that belong to the face, so the name must be in place
    // first.
    LookupFace(&CurrentTextFont);
    CurrentColorIndex = 0;
    CurrentAlignment = 0;
    // Cleared last, so that a 1 seen later comes from the test's own commands.
    cardModified = 0;
  }
  void TearDown() override {
    if (TextSetupDialog) DestroyWindow(TextSetupDialog);
    ResetCard();
  }
  // A field of the current attributes with these words, selected.
  static uint16_t SelectedFieldOf(std::initializer_list<const char*> lines, LONG points) {
    // The rectangle is only a start: FitFieldToText below resizes it to the words at the wanted
    // size. With left alignment the left edge stays at 100.
    const uint16_t index = AddTextField("FIELD1", lines, {100, 100, 200, 130});
    TextFieldRecord field = Field(index);
    field.font.lfHeight = points;
    HDC dc = GetDC(CanvasWindow);
    FitFieldToText(dc, &field);
    ReleaseDC(CanvasWindow, dc);
    SetField(index, &field);
    // A selection is both the index and the record in CurrentField. The two must agree, so the
    // record is taken after the refit. The dialog, if open, is not told.
    SelectedField = index;
    CurrentField = field;
    return index;
  }
};

TEST_F(TextToolsTest, FontListHoldsTheOutlineFacesSortedByName) {
  ASSERT_GT(FontListCount(), 0);
  ASSERT_LE(FontListCount(), kMaxFonts);
  FontEntry previous = {}, entry = {};
  for (int i = 0; i < FontListCount(); ++i) {
    ASSERT_TRUE(GetFontListEntry(i, &entry));
    // Only scalable faces may be listed, since the size list offers sizes that a bitmap font might
    // not have.
    EXPECT_EQ(entry.type & RASTER_FONTTYPE, 0u) << entry.face;
    if (i) {
      // Equal neighbours are allowed, because one face can have several entries. The comparison
      // ignores case, like the order it checks.
      EXPECT_LE(_stricmp(previous.face, entry.face), 0) << previous.face << " before " << entry.face;
    }
    previous = entry;
  }
  // One past the end and one before the start are both refused.
  EXPECT_FALSE(GetFontListEntry(FontListCount(), &entry));
  EXPECT_FALSE(GetFontListEntry(-1, &entry));

  // A listed face, named in any case, takes the character set and pitch of
  // its first entry.
  GetFontListEntry(FontListCount() - 1, &entry);
  // The last face may have earlier entries with another character set, and the lookup takes the
  // first of them, so the expected values must come from there.
  for (int i = 0; i < FontListCount(); ++i) {
    FontEntry same;
    if (GetFontListEntry(i, &same) && _stricmp(same.face, entry.face) == 0) {
      entry = same;
      break;
    }
  }
  LOGFONTA font = {};
  lstrcpyA(font.lfFaceName, entry.face);
  CharLowerA(font.lfFaceName);
  // A planted value: it has to be replaced for a listed face and has to survive for an unlisted
  // one below.
  font.lfCharSet = 77;
  LookupFace(&font);
  EXPECT_EQ(font.lfCharSet, entry.charSet);
  EXPECT_EQ(font.lfPitchAndFamily, entry.pitchAndFamily);
  lstrcpyA(font.lfFaceName, "No Such Face");
  font.lfCharSet = 77;
  LookupFace(&font);
  EXPECT_EQ(font.lfCharSet, 77) << "an unlisted face stays as it is";
}

TEST_F(TextToolsTest, TheDialogOpensInTheScreenCornerWithItsToolbar) {
  lstrcpyA(CurrentTextFont.lfFaceName, "No Such Face");
  CurrentTextFont.lfHeight = 13;
  CurrentColorIndex = 9;
  OnTextCommand(IDM_ADD_TEXT);
  ASSERT_NE(TextSetupDialog, nullptr);
  EXPECT_TRUE(IsWindowVisible(TextSetupDialog));
  char caption[64] = "";
  GetWindowTextA(TextSetupDialog, caption, sizeof caption);
  EXPECT_STREQ(caption, "Text Setting");
  RECT box;
  GetWindowRect(TextSetupDialog, &box);
  // The box ends one pixel short of the display's edges. On a display 1024 wide, left is 543 and
  // right is 543 + 480 = 1023.
  EXPECT_EQ(box.left, DisplayHorzRes - 481);
  EXPECT_EQ(box.top, DisplayVertRes - 161);
  EXPECT_EQ(box.right - box.left, 480);
  EXPECT_EQ(box.bottom - box.top, 160);

  RECT client, bar, edit;
  GetClientRect(TextSetupDialog, &client);
  ASSERT_NE(Toolbar(), nullptr);
  EXPECT_EQ(testkit::WindowClass(Toolbar()), "IMC_GLENVOTOOL10");
  GetWindowRect(Toolbar(), &bar);
  // The rectangle is handed over as two points, which turns both corners from screen to dialog
  // coordinates in one call.
  MapWindowPoints(nullptr, TextSetupDialog, reinterpret_cast<POINT*>(&bar), 2);
  EXPECT_EQ(bar.left, 0);
  EXPECT_EQ(bar.top, 0);
  EXPECT_EQ(bar.right, client.right);
  EXPECT_EQ(bar.bottom, 32);
  GetWindowRect(GetDlgItem(TextSetupDialog, IDC_TEXT_EDIT), &edit);
  MapWindowPoints(nullptr, TextSetupDialog, reinterpret_cast<POINT*>(&edit), 2);
  // The tool bar ends at 32, so one row of pixels stays free between it and the edit field, which
  // takes all the rest.
  EXPECT_EQ(edit.top, 33);
  EXPECT_EQ(edit.bottom, client.bottom);
  EXPECT_EQ(EditText(), "") << "no field is selected";
  EXPECT_EQ(GetFocus(), GetDlgItem(TextSetupDialog, IDC_TEXT_EDIT));

  // A face that is not installed: the first face of the list, which the
  // current font takes.
  EXPECT_EQ(SendMessageA(ToolList(IDC_FACE_LIST), CB_GETCOUNT, 0, 0), FontListCount());
  EXPECT_EQ(SendMessageA(ToolList(IDC_FACE_LIST), CB_GETCURSEL, 0, 0), 0);
  FontEntry first;
  ASSERT_TRUE(GetFontListEntry(0, &first));
  EXPECT_STREQ(CurrentTextFont.lfFaceName, first.face);
  // Size 13 shows as 14, the next standard size; the colour as its index.
  EXPECT_EQ(SendMessageA(ToolList(IDC_SIZE_LIST), CB_GETCOUNT, 0, 0), 16);
  // Positions in this list appear in other tests too: 14 points is entry 5, 20 is entry 8, 24 is
  // entry 10 and 26 is entry 11.
  EXPECT_EQ(SendMessageA(ToolList(IDC_SIZE_LIST), CB_GETCURSEL, 0, 0), 5);
  EXPECT_EQ(SendMessageA(ToolList(IDC_COLOR_LIST), CB_GETCOUNT, 0, 0), 16);
  EXPECT_EQ(SendMessageA(ToolList(IDC_COLOR_LIST), CB_GETCURSEL, 0, 0), 9);

  // Add Text again does nothing, and is greyed while the dialog is open.
  const HWND open = TextSetupDialog;
  OnTextCommand(IDM_ADD_TEXT);
  EXPECT_EQ(TextSetupDialog, open);
  HMENU text = GetSubMenu(MainMenu, 2);
  // The main window greys its items when a popup is about to open. No menu is opened here, so the
  // message is sent by hand, with the popup's position 2.
  SendMessageA(MainWindow, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(text), MAKELPARAM(2, FALSE));
  EXPECT_TRUE(GetMenuState(text, IDM_ADD_TEXT, MF_BYCOMMAND) & MF_GRAYED);

  // Escape (Cancel) closes it through the main window.
  SendMessageA(TextSetupDialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  // Lets anything that the cancel posted be carried out before the dialog is checked.
  DrainMessages();
  EXPECT_EQ(TextSetupDialog, nullptr);
  EXPECT_FALSE(IsWindow(open));
  SendMessageA(MainWindow, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(text), MAKELPARAM(2, FALSE));
  EXPECT_FALSE(GetMenuState(text, IDM_ADD_TEXT, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(TextToolsTest, TheDialogMakesAndChangesAFieldThatTheSavedCardHolds) {
  const int serif = IndexOfFace("Liberation Serif");
  ASSERT_GE(serif, 0) << "the rig's fonts include Liberation Serif";
  OnTextCommand(IDM_ADD_TEXT);
  ASSERT_NE(TextSetupDialog, nullptr);
  // Where the next field starts. It is set before Apply, the step that reads it.
  NewTextPoint = {100, 50};
  Type("Hello\r\nWorld");
  Choose(IDC_FACE_LIST, serif);
  Choose(IDC_SIZE_LIST, 8);   // 20 points
  Choose(IDC_COLOR_LIST, 9);  // red
  Click(kBold);
  Click(kItalic);
  Click(kRight);
  EXPECT_EQ(FieldList.count, 0u) << "with no field selected the tools only set what the next field takes";
  EXPECT_FALSE(HasUndoRecord());
  // With nothing selected, Apply makes a field and selects it. The undo record is then of kind 20,
  // whereas a change to an existing field leaves kind 5.
  Click(kApply);
  ASSERT_EQ(SelectedField, 0);
  EXPECT_EQ(UndoKind(), 20);
  EXPECT_EQ(cardModified, 1);
  TextFieldRecord field = Field(0);
  EXPECT_STREQ(field.font.lfFaceName, "Liberation Serif");
  EXPECT_EQ(field.font.lfHeight, 20);
  EXPECT_EQ(field.font.lfWeight, FW_BOLD);
  EXPECT_EQ(field.font.lfItalic, 1);
  EXPECT_EQ(field.color, RGB(255, 0, 0));
  EXPECT_EQ(field.align, 2);
  EXPECT_EQ(Lines(field), (std::vector<std::string>{"Hello", "World"}));
  // Right-aligned, the new field keeps the right edge of its 40-pixel start.
  EXPECT_EQ(field.rect.right, 140);
  EXPECT_EQ(field.rect.top, 50);
  // Two lines of the font's height, and one pixel more. With a font 30 pixels high the bottom
  // would be 50 + 60 + 1 = 111.
  EXPECT_EQ(field.rect.bottom, 50 + 2 * FontPixels(field.font) + 1);
  EXPECT_EQ(Checked(IDM_BOLD), true);
  EXPECT_EQ(Checked(IDM_ITALIC), true);

  // With the field selected, each tool changes it at once.
  Click(kUnderline);
  EXPECT_EQ(Field(0).font.lfUnderline, 1);
  EXPECT_EQ(UndoKind(), 5);
  Choose(IDC_COLOR_LIST, 4);  // navy
  EXPECT_EQ(Field(0).color, RGB(0, 0, 128));
  // The right edge is the anchor of a right-aligned field, so larger words push the left edge
  // outwards while 140 and the top stay.
  Choose(IDC_SIZE_LIST, 10);  // 24 points: taller, and still ending at 140
  field = Field(0);
  EXPECT_EQ(field.font.lfHeight, 24);
  EXPECT_EQ(field.rect.right, 140);
  EXPECT_EQ(field.rect.bottom, 50 + 2 * FontPixels(field.font) + 1);
  Type("Hello\r\nthere\r\nWorld");
  Click(kApply);
  field = Field(0);
  EXPECT_EQ(Lines(field), (std::vector<std::string>{"Hello", "there", "World"}));
  // Three lines get one spare slot here, unlike the 20 that AddTextField leaves.
  EXPECT_EQ(field.bufferCount, 4);
  EXPECT_EQ(UndoKind(), 5);
  EXPECT_EQ(FieldList.count, 1u) << "the selected field was changed, not another made";

  ASSERT_TRUE(OutputCardFile(nullptr, Out("text.GLV").c_str()));
  // The capture reads the window's own surface, which holds the last painting. Without a repaint
  // it could differ from the card just saved.
  RepaintCanvas();
  ASSERT_TRUE(CaptureClient(CanvasWindow, Out("text.bmp")));
  char rect[64];
  wsprintfA(rect, "%ld %ld %ld %ld", field.rect.left, field.rect.top, field.rect.right, field.rect.bottom);
  // The field's rectangle goes beside the card and the picture, so that the checker knows where in
  // the bitmap to look for the words.
  testkit::WriteFile(Out("text_rect.txt"), rect);
}

TEST_F(TextToolsTest, TextCommandsChangeTheSelectedFieldByTheirRules) {
  // A step goes to the next standard size in its direction, not by one point. A size between two
  // entries, such as 13, moves to its neighbour, 12 or 14; 48 jumps to 72; and the ends, 8 and 72,
  // stay.
  struct Case {
    const char* what;
    LONG points;
    int command;
    LONG expected;
  } cases[] = {
      {"13 reduced", 13, IDM_REDUCE_FONT, 12}, {"13 enlarged", 13, IDM_ENLARGE_FONT, 14},
      {"9 reduced", 9, IDM_REDUCE_FONT, 8},    {"8 reduced", 8, IDM_REDUCE_FONT, 8},
      {"72 enlarged", 72, IDM_ENLARGE_FONT, 72}, {"48 enlarged", 48, IDM_ENLARGE_FONT, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case with a fresh card, no dialog and cardModified at zero. Otherwise the checks
    // for kind 5 and for 1 could pass on what the case before left behind.
    SetUp();
    OnTextCommand(IDM_ADD_TEXT);
    // A size found in none of the cases, so a command that also changed the tools' font would be
    // noticed.
    CurrentTextFont.lfHeight = 30;
    const uint16_t index = SelectedFieldOf({"Some", "words"}, c.points);
    const RECT before = Field(index).rect;
    OnTextCommand(c.command);
    const TextFieldRecord field = Field(index);
    EXPECT_EQ(field.font.lfHeight, c.expected);
    EXPECT_EQ(CurrentField.font.lfHeight, c.expected);
    EXPECT_EQ(UndoKind(), 5) << "a snapshot even when nothing changes";
    EXPECT_EQ(cardModified, 1);
    EXPECT_EQ(CurrentTextFont.lfHeight, 30) << "the tools keep their own size";
    // Both sides are truth values: the field must grow exactly when the size does. For 72 enlarged
    // both are false, since neither the size nor the bottom changes.
    EXPECT_EQ(field.rect.bottom > before.bottom, c.expected > c.points) << "refitted to the new size";
    EXPECT_EQ(field.rect.left, before.left) << "left-aligned";
  }

  // Bold, Italic and Underline toggle the tools' style and the field's; Regular clears them.
  SetUp();
  const uint16_t index = SelectedFieldOf({"Styled"}, 12);
  OnTextCommand(IDM_BOLD);
  OnTextCommand(IDM_ITALIC);
  OnTextCommand(IDM_UNDERLINE);
  TextFieldRecord field = Field(index);
  EXPECT_EQ(field.font.lfWeight, FW_BOLD);
  EXPECT_EQ(field.font.lfItalic, 1);
  EXPECT_EQ(field.font.lfUnderline, 1);
  EXPECT_TRUE(Checked(IDM_BOLD) && Checked(IDM_ITALIC) && Checked(IDM_UNDERLINE));
  // The second Bold takes the style back, in the field and in the menu, while Italic and Underline
  // are still on for Regular to clear.
  OnTextCommand(IDM_BOLD);
  EXPECT_EQ(Field(index).font.lfWeight, FW_NORMAL);
  EXPECT_FALSE(Checked(IDM_BOLD));
  OnTextCommand(IDM_REGULAR);
  field = Field(index);
  EXPECT_EQ(field.font.lfWeight, FW_NORMAL);
  EXPECT_EQ(field.font.lfItalic, 0);
  EXPECT_EQ(field.font.lfUnderline, 0);
  EXPECT_FALSE(Checked(IDM_ITALIC) || Checked(IDM_UNDERLINE));
}

TEST_F(TextToolsTest, NewFieldsFollowThePlacementPointAndTheAlignment) {
  OnTextCommand(IDM_ADD_TEXT);
  // A zero coordinate stands for no point and gives the card's centre. A null text stands for the
  // long line below, which keeps it apart from the empty text.
  struct Case {
    const char* what;
    POINT point;
    int alignment;
    const char* text;
  } cases[] = {
      {"left at the point", {100, 50}, 0, "Wide words"},
      {"centred on the start", {100, 50}, 1, "Wide words"},
      {"right at the point", {100, 50}, 2, "Wide words"},
      {"no point: the card centre", {0, 0}, 0, "Wide words"},
      {"empty text", {100, 50}, 0, ""},
      {"a line of 300", {100, 50}, 0, nullptr},
  };
  const std::string longLine(300, 'm');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetCard();
    // ResetCard has zeroed the size, and the centre is worked out from it, so it is set again for
    // each case. The dialog stays open throughout.
    Card.width = 500;
    Card.height = 352;
    SelectedField = kNoField;
    NewTextPoint = c.point;
    CurrentAlignment = c.alignment;
    Type(c.text ? c.text : longLine.c_str());
    Click(kApply);
    ASSERT_EQ(SelectedField, 0);
    const TextFieldRecord field = Field(0);
    // The rectangle is one pixel wider than its widest line.
    const LONG width = field.rect.right - field.rect.left - 1;  // the widest line
    // The centre of the 500 x 352 card is 250, 176.
    const LONG x = c.point.x ? c.point.x : 250, y = c.point.y ? c.point.y : 176;
    EXPECT_EQ(field.rect.top, y);
    switch (c.alignment) {
      case 0: EXPECT_EQ(field.rect.left, x); break;
      // The start is 40 pixels wide, from 100 to 140, and the words are centred on its middle,
      // 120. A line of 80 pixels gives (100 + 100 + 40 - 80) / 2 = 80, so the field runs from 80
      // to 161.
      case 1: EXPECT_EQ(field.rect.left, (x + x + 40 - width) / 2); break;
      default: EXPECT_EQ(field.rect.right, x + 40); break;
    }
    if (!c.text) {
      // Of the 300 letters 255 are kept. The rest is dropped, not carried into a second line.
      EXPECT_EQ(Lines(field), std::vector<std::string>{std::string(255, 'm')});
    } else if (!*c.text) {
      // Empty text still makes a field, with one empty line: no width beyond the extra pixel, and
      // the height of one line.
      EXPECT_EQ(field.lineCount, 1);
      EXPECT_EQ(Lines(field), std::vector<std::string>{""});
      EXPECT_EQ(field.rect.right, field.rect.left + 1);
      EXPECT_EQ(field.rect.bottom, field.rect.top + FontPixels(field.font) + 1);
    }
    EXPECT_EQ(NewTextPoint.x, c.point.x) << "the point is not used up";
  }

  // A press on the bare card moves the point while the dialog is open, and
  // empties the edit field when it leaves a selected field.
  ResetCard();
  const uint16_t index = SelectedFieldOf({"Hi"}, 12);
  // The helper above sets only the selection's globals, so the edit field has to be filled by hand
  // before the press can be seen to empty it.
  ShowFieldText(TextSetupDialog, IDC_TEXT_EDIT, &CurrentField);
  EXPECT_EQ(EditText(), "Hi");
  // The release is already queued while the press is handled. The point 400, 300 lies far from the
  // field at 100, 100, and the reset card has no pictures to hit.
  PostMessageA(CanvasWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 300));
  PostMessageA(CanvasWindow, WM_LBUTTONUP, 0, MAKELPARAM(400, 300));
  DrainMessages();
  EXPECT_EQ(SelectedField, kNoField);
  EXPECT_EQ(EditText(), "");
  EXPECT_EQ(NewTextPoint.x, 400);
  EXPECT_EQ(NewTextPoint.y, 300);
  (void)index;
}

TEST_F(TextToolsTest, ToolsWithoutASelectedFieldSetWhatTheNextFieldTakes) {
  OnTextCommand(IDM_ADD_TEXT);
  Click(kBold);
  EXPECT_EQ(CurrentTextFont.lfWeight, FW_BOLD);
  EXPECT_TRUE(Checked(IDM_BOLD));
  EXPECT_FALSE(HasUndoRecord());
  EXPECT_EQ(cardModified, 0);
  Type("Bold");
  Click(kApply);
  EXPECT_EQ(Field(0).font.lfWeight, FW_BOLD);

  // The alignment that is already current: nothing at all, not even a snapshot.
  DiscardUndo();
  cardModified = 0;
  // Only the tools are set to centred; the field keeps 0. A click on centre is measured against
  // the tools, so it counts as no change and leaves the field at 0.
  CurrentAlignment = 1;
  Click(kCentre);
  EXPECT_FALSE(HasUndoRecord());
  EXPECT_EQ(cardModified, 0);
  EXPECT_EQ(Field(0).align, 0);
  // Left differs from the tools' 1, so the click goes through: the field is given 0, which it had
  // already, and a snapshot is taken.
  Click(kLeft);
  EXPECT_EQ(CurrentAlignment, 0);
  EXPECT_EQ(UndoKind(), 5) << "the selected field took the alignment";
  EXPECT_EQ(Field(0).align, 0);
}

TEST_F(TextToolsTest, ADoubleClickOpensTheDialogOnTheFieldsWords) {
  const uint16_t index = SelectedFieldOf({"Hi", "there"}, 26);
  TextFieldRecord field = Field(index);
  // Size, colour and alignment now all differ from what SetUp gave the tools, so the values
  // checked below can only have come from the field.
  field.color = RGB(0, 128, 0);
  field.align = 1;
  SetField(index, &field);
  // The double click has to find and select the field itself.
  ClearSelection(0);
  PostMessageA(CanvasWindow, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(field.rect.left + 2, field.rect.top + 2));
  DrainMessages();
  ASSERT_NE(TextSetupDialog, nullptr);
  EXPECT_EQ(SelectedField, index);
  EXPECT_EQ(EditText(), "Hi\r\nthere");
  EXPECT_EQ(GetFocus(), GetDlgItem(TextSetupDialog, IDC_TEXT_EDIT));
  EXPECT_EQ(CurrentTextFont.lfHeight, 26);
  // The colour is turned back into its place in the list: dark green is 2, as navy is 4 and red is
  // 9 in the tests above.
  EXPECT_EQ(CurrentColorIndex, 2);
  EXPECT_EQ(CurrentAlignment, 1);
  EXPECT_EQ(SendMessageA(ToolList(IDC_SIZE_LIST), CB_GETCURSEL, 0, 0), 11);
  EXPECT_EQ(SendMessageA(ToolList(IDC_COLOR_LIST), CB_GETCURSEL, 0, 0), 2);
}

TEST_F(TextToolsTest, OwnerDrawnItemsShowFacesAndSwatches) {
  OnTextCommand(IDM_ADD_TEXT);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's context: a new memory context starts with a monochrome bitmap, and one
  // compatible with that would have no colours to check.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 14);
  HGDIOBJ old = SelectObject(dc, bitmap);
  ReleaseDC(nullptr, screen);
  auto draw = [&](int id, UINT itemId, UINT state) {
    // Plays the part of the system asking the list's owner to draw one item, but into the test's
    // bitmap, where single pixels can be read.
    DRAWITEMSTRUCT item = {ODT_COMBOBOX, static_cast<UINT>(id), itemId, ODA_DRAWENTIRE, state, ToolList(id), dc,
                           {0, 0, 100, 14}, 0};
    SendMessageA(Toolbar(), WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&item));
  };
  draw(IDC_COLOR_LIST, 9, 0);
  // The three points are the inside of the swatch, its outline and the item's corner outside it.
  EXPECT_EQ(GetPixel(dc, 10, 7), RGB(255, 0, 0)) << "the red swatch";
  EXPECT_EQ(GetPixel(dc, 1, 7), RGB(0, 0, 0)) << "its black outline";
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  draw(IDC_COLOR_LIST, 9, ODS_SELECTED);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0)) << "the chosen item's inverted outline";
  draw(IDC_FACE_LIST, 0, ODS_SELECTED);
  // The last pixel of the 100 x 14 item, used to read the background.
  EXPECT_EQ(GetPixel(dc, 99, 13), RGB(0, 0, 128)) << "the chosen face on navy";
  // Adding the focus state turns the navy off, so the drawing compares the whole state and does
  // not just test the selected bit.
  draw(IDC_FACE_LIST, 0, ODS_SELECTED | ODS_FOCUS);
  EXPECT_EQ(GetPixel(dc, 99, 13), RGB(255, 255, 255)) << "navy only for the chosen state alone";
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(TextToolsTest, AnEmptyFontListLeavesTheFaceAsItIs) {
  FreeFontList();
  lstrcpyA(CurrentTextFont.lfFaceName, "Liberation Mono");
  OnTextCommand(IDM_ADD_TEXT);
  ASSERT_NE(TextSetupDialog, nullptr);
  EXPECT_EQ(SendMessageA(ToolList(IDC_FACE_LIST), CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageA(ToolList(IDC_FACE_LIST), CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_STREQ(CurrentTextFont.lfFaceName, "Liberation Mono");
  // Sent directly, because Choose would fail its assertion on a list with no entry to select. The
  // notification arrives with no selection and must leave the face alone.
  SendMessageA(Toolbar(), WM_COMMAND, MAKEWPARAM(IDC_FACE_LIST, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(ToolList(IDC_FACE_LIST)));
  EXPECT_STREQ(CurrentTextFont.lfFaceName, "Liberation Mono");
  Type("Still works");
  Click(kApply);
  EXPECT_STREQ(Field(0).font.lfFaceName, "Liberation Mono");
  // Item 3 does not exist in the empty list; the message has only to be survived.
  DRAWITEMSTRUCT item = {ODT_COMBOBOX, IDC_FACE_LIST, 3, ODA_DRAWENTIRE, 0, ToolList(IDC_FACE_LIST),
                         GetDC(Toolbar()), {0, 0, 50, 14}, 0};
  SendMessageA(Toolbar(), WM_DRAWITEM, IDC_FACE_LIST, reinterpret_cast<LPARAM>(&item));  // no face to draw
  ReleaseDC(Toolbar(), item.hDC);
  DestroyWindow(TextSetupDialog);
  // The font list belongs to the whole process, so it is filled again for the tests that follow.
  // The dialog built on the empty list is closed first.
  ASSERT_TRUE(InitFontList());
  EXPECT_GT(FontListCount(), 0);
}

// Right after start the list waits to be read after the first paint; whatever
// needs it sooner reads it then, and the settings' face gets its character set
// and pitch before a field can take it.
TEST_F(TextToolsTest, TheFontListIsReadAtItsFirstUseWhenThatComesBeforeItsTurn) {
  const int listed = IndexOfFace("Liberation Mono");
  ASSERT_GE(listed, 0);
  FontEntry mono;
  ASSERT_TRUE(GetFontListEntry(listed, &mono));
  // The font is zeroed below, so a face whose pitch is zero would pass without any lookup.
  ASSERT_NE(mono.pitchAndFamily, 0);
  const int count = FontListCount();
  const struct {
    const char* use;
    void (*run)(TextFieldRecord* field);
  } uses[] = {
      {"the Text Setting dialog", [](TextFieldRecord*) { OnTextCommand(IDM_ADD_TEXT); }},
      {"a new field", [](TextFieldRecord* field) { InitField(field, 'A'); }},
  };
  for (const auto& use : uses) {
    SCOPED_TRACE(use.use);
    if (TextSetupDialog) DestroyWindow(TextSetupDialog);
    // Brings back the state before the first reading. The steps after it follow the start of the
    // program: a font with only its name, then LookupStartFace, then the use that has to trigger
    // the reading.
    ForgetFontList();
    CurrentTextFont = {};
    lstrcpyA(CurrentTextFont.lfFaceName, "Liberation Mono");
    LookupStartFace();
    TextFieldRecord field = {};
    use.run(&field);
    EXPECT_EQ(FontListCount(), count);
    EXPECT_EQ(CurrentTextFont.lfPitchAndFamily, mono.pitchAndFamily);
    EXPECT_EQ(CurrentTextFont.lfCharSet, mono.charSet);
    // Only the first use opens the dialog, whose list must be complete and stand on the right
    // face. The second is checked by the record that InitField filled.
    if (TextSetupDialog) {
      EXPECT_EQ(SendMessageA(ToolList(IDC_FACE_LIST), CB_GETCOUNT, 0, 0), count);
      EXPECT_EQ(SendMessageA(ToolList(IDC_FACE_LIST), CB_GETCURSEL, 0, 0), listed);
    } else {
      EXPECT_EQ(field.font.lfPitchAndFamily, mono.pitchAndFamily);
    }
  }
}

TEST_F(TextToolsTest, TextMenuHintsSayWhatTheCommandsDo) {
  const struct {
    int id;
    const char* hint;
  } hints[] = {{IDM_ADD_TEXT, "Add a new Text"},           {IDM_REDUCE_FONT, "Reduce the font size"},
               {IDM_ENLARGE_FONT, "Enlarge the font size"}, {IDM_REGULAR, "Apply the plain style"},
               {IDM_BOLD, "Apply the bold style"},          {IDM_ITALIC, "Apply the italic style"},
               {IDM_UNDERLINE, "Apply the underline style"}};
  for (const auto& h : hints) {
    char text[64] = "";
    // A hint is stored in the string table under the id of its command, so a new command needs a
    // string with the same number.
    LoadStringA(GetModuleHandleA(nullptr), h.id, text, sizeof text);
    EXPECT_STREQ(text, h.hint);
    // Imitates the highlight moving over the item. What is checked is the id the main window
    // remembers, not the text it draws.
    SendMessageA(MainWindow, WM_MENUSELECT, MAKEWPARAM(h.id, MF_HILITE), reinterpret_cast<LPARAM>(MainMenu));
    EXPECT_EQ(MenuHintId, h.id);
  }
}

}  // namespace
