// The main window inside the test process: menu states, save prompts and a
// cancelled Save As, Open that fails, dropped files, the command-line
// hand-over message, the title, message boxes and menu hints.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bmpfile.h"
#include "fieldlist.h"
#include "glenvo.h"
#include "resource.h"
#include "testkit.h"
#include "testsupport.h"

namespace {

std::string Fixture(const std::string& name) { return testkit::JoinPath(FixtureDir(), name); }

// Reads the caption back from the window itself, so the checks see what a user sees and not just a
// variable the program keeps.
std::string Title() {
  char text[256] = "";
  GetWindowTextA(MainWindow, text, sizeof text);
  return text;
}

// Fills the file name box of a file dialog, as a user types it.
void TypeFileName(HWND dialog, const std::string& name) {
  // A file dialog holds its name in an edit box or in a combo box, depending on its style.
  // GetDlgItem returns null for the one that is absent, and that one is skipped.
  for (int id : {0x480 /* edt1 */, 0x47c /* cmb13 */}) {
    HWND box = GetDlgItem(dialog, id);
    if (box) SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
}

// Lays out a drop the way the shell does: a DROPFILES header, then each name with its terminator,
// then one more zero that ends the list. For the names "a" and "bc" that is the header plus 2 + 3
// + 1 bytes. The zeroed block leaves fWide at 0, which marks the names as ANSI. The block is not
// freed here; by convention the receiver of WM_DROPFILES releases it with DragFinish.
HDROP MakeDrop(const std::vector<std::string>& names) {
  size_t size = sizeof(DROPFILES) + 1;
  for (const std::string& name : names) size += name.size() + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
  // The offset counts from the start of the block, so the names begin right behind the header.
  drop->pFiles = sizeof(DROPFILES);
  char* list = reinterpret_cast<char*>(drop + 1);
  for (const std::string& name : names) {
    std::memcpy(list, name.c_str(), name.size() + 1);
    list += name.size() + 1;
  }
  GlobalUnlock(block);
  return static_cast<HDROP>(block);
}

// One main window serves the whole suite. Between tests only the modified flag and the selection
// are reset; the card, CurrentFilePath and the settings carry over, so a test that depends on them
// must set them itself, usually with ResetCard.
class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitComposerForTest();
    ASSERT_TRUE(CreateMainWindow(GetModuleHandleA(nullptr), SW_SHOWNORMAL));
    UpdateTitle(nullptr);
  }
  void SetUp() override {
    ASSERT_FALSE(FixtureDir().empty()) << "run with --fixtures=<folder>";
    // Checked before each test, because one that really closed the shared window would leave the
    // following ones without a target.
    ASSERT_TRUE(IsWindow(MainWindow));
    cardModified = 0;
    SelectedField = kNoField;
  }
  // A flag left set would bring up the save prompt at the next close or open, outside the test
  // that caused it.
  void TearDown() override { cardModified = 0; }

  // Grays the item first and then sends the message that Windows sends before a popup opens, so an
  // enabled result proves that the handler enabled it. Only direct items of the popup are grayed
  // beforehand, since GetMenuItemID gives -1 for a nested submenu.
  static UINT StateOf(int popupIndex, int id) {
    HMENU popup = GetSubMenu(MainMenu, popupIndex);
    for (int item = 0; item < GetMenuItemCount(popup); ++item) {
      if (GetMenuItemID(popup, item) == static_cast<UINT>(id)) EnableMenuItem(popup, id, MF_BYCOMMAND | MF_GRAYED);
    }
    SendMessageA(MainWindow, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(popupIndex, FALSE));
    // For an id the popup does not hold, GetMenuState returns all bits set, so a missing item
    // counts as disabled.
    return GetMenuState(popup, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED);
  }
  static bool Enabled(int popupIndex, int id) { return StateOf(popupIndex, id) == 0; }

  // Adds a field, reads its record back, changes the font and writes it again with SetField. The
  // size goes into lfHeight as plain points, not as the negative pixel height GDI often gets. The
  // new field ends up selected, which is what the Edit and Text menus are tested against.
  static uint16_t SelectNewField(LONG points, LONG weight, BYTE italic, BYTE underline, bool withText) {
    uint16_t index = AddTextField("sel", {"text"}, {0, 0, 10, 10});
    TextFieldRecord field = {};
    GetField(index, &field);
    field.font.lfHeight = points;
    field.font.lfWeight = weight;
    field.font.lfItalic = italic;
    field.font.lfUnderline = underline;
    if (!withText) {
      // The text block is freed and its handle cleared before SetField, so the stored record does
      // not point to freed memory.
      GlobalFree(field.text);
      field.text = nullptr;
    }
    SetField(index, &field);
    SelectedField = index;
    return index;
  }
};

TEST_F(MainWindowTest, MenuStatesFollowTheCard) {
  // File: always there, apart from the scanner items.
  for (int id : {IDM_OPEN, IDM_SAVE, IDM_SAVE_AS, IDM_PRINT, IDM_EXIT}) EXPECT_TRUE(Enabled(0, id)) << id;
  char source[128] = "";
  // The expected scanner states are worked out from the machine, since they differ from one to the
  // next: the default source comes from the TWAIN section of the Windows profile.
  GetProfileStringA("TWAIN", "Default Source", "", source, sizeof source);
  OFSTRUCT found = {};
  // OF_EXIST only tests for the file and leaves no handle open.
  bool manager = OpenFile("TWAIN_32.DLL", &found, OF_EXIST) != HFILE_ERROR;
  // The scanner items follow what the machine offers; Send To is always there.
  EXPECT_EQ(Enabled(0, IDM_SELECT_SOURCE), manager);
  // Acquire needs both the manager library and a default source, while Select Source needs the
  // library alone.
  EXPECT_EQ(Enabled(0, IDM_ACQUIRE), manager && source[0] != '\0');
  EXPECT_TRUE(Enabled(0, IDM_SEND_TO));

  // Each row gives a selection and the states it must lead to. The sizes sit on the limits: 8
  // points can't be reduced but 9 can, and 72 can't be enlarged. Regular is enabled only when
  // there is a style to remove. A field without text can't be cut, yet its font can still be
  // changed.
  struct Row {
    const char* what;
    bool select, withText;
    LONG points, weight;
    BYTE italic, underline;
    bool cut, reduce, enlarge, regular, styles;
  } rows[] = {
      {"nothing selected", false, false, 12, 400, 0, 0, false, false, false, false, false},
      {"plain 12 pt", true, true, 12, 400, 0, 0, true, true, true, false, true},
      {"bold 8 pt", true, true, 8, 700, 0, 0, true, false, true, true, true},
      {"italic 72 pt", true, true, 72, 400, 1, 0, true, true, false, true, true},
      {"underlined 9 pt", true, true, 9, 400, 0, 1, true, true, true, true, true},
      {"field without text", true, false, 12, 400, 0, 0, false, true, true, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ResetCard();
    // The index from the previous row belongs to a card that has just been reset, so the selection
    // is cleared too.
    SelectedField = kNoField;
    if (row.select) SelectNewField(row.points, row.weight, row.italic, row.underline, row.withText);
    for (int id : {IDM_CUT, IDM_COPY, IDM_CLEAR}) EXPECT_EQ(Enabled(1, id), row.cut) << id;
    EXPECT_FALSE(Enabled(1, IDM_UNDO));
    // Relies on the Change commands having consecutive ids in the resource header; an unrelated id
    // put between them would be tested as well.
    for (int id = IDM_CHANGE_STAMP; id <= IDM_CHANGE_WALLPAPER; ++id) EXPECT_TRUE(Enabled(1, id)) << id;
    EXPECT_TRUE(Enabled(2, IDM_ADD_TEXT)) << "while the Text Setting dialog is closed";
    EXPECT_EQ(Enabled(2, IDM_REDUCE_FONT), row.reduce);
    EXPECT_EQ(Enabled(2, IDM_ENLARGE_FONT), row.enlarge);
    EXPECT_EQ(Enabled(2, IDM_REGULAR), row.regular);
    for (int id : {IDM_BOLD, IDM_ITALIC, IDM_UNDERLINE}) EXPECT_EQ(Enabled(2, id), row.styles) << id;
  }
  // Opening the Text menu changes no field's style.
  TextFieldRecord field = {};
  // The last row's field is still selected and was given weight 400, so any other value would come
  // from the menu handling.
  GetField(SelectedField, &field);
  EXPECT_EQ(field.font.lfWeight, 400);


  // Paste items follow what the clipboard offers.
  ASSERT_TRUE(testkit::OpenClipboardWhenFree());
  EmptyClipboard();
  // Five letters and the terminator.
  HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 6);
  lstrcpyA(static_cast<char*>(GlobalLock(text)), "hello");
  GlobalUnlock(text);
  // From here the system owns the block, so the test must not free it. The same holds for the
  // bitmap below.
  SetClipboardData(CF_TEXT, text);
  CloseClipboard();
  EXPECT_TRUE(Enabled(1, IDM_PASTE_TEXT));
  EXPECT_FALSE(Enabled(1, IDM_PASTE_PHOTO));
  ASSERT_TRUE(testkit::OpenClipboardWhenFree());
  EmptyClipboard();
  // The smallest 24-bit picture: one pixel takes 3 bytes, and a row is padded to a multiple of 4,
  // so 4 bytes follow the header.
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + 4);
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
  *header = {sizeof(BITMAPINFOHEADER), 1, 1, 1, 24, BI_RGB, 4, 0, 0, 0, 0};
  GlobalUnlock(dib);
  SetClipboardData(CF_DIB, dib);
  CloseClipboard();
  EXPECT_TRUE(Enabled(1, IDM_PASTE_PHOTO));
  ASSERT_TRUE(testkit::OpenClipboardWhenFree());
  EmptyClipboard();
  CloseClipboard();
}

TEST_F(MainWindowTest, CancelledSaveAsKeepsTheChanges) {
  // The callback returns the button to press. Yes to the prompt leads on to the Save Card dialog,
  // and Cancel there must call off the whole action that started it.
  testkit::DialogWatcher watcher([](const testkit::SeenDialog& box) {
    if (box.text == "Do you want to save this card?") return IDYES;
    return IDCANCEL;  // the Save Card dialog
  });
  ResetCard();
  cardModified = 1;
  SendMessageA(MainWindow, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(MainWindow)) << "the close was cancelled";
  EXPECT_EQ(cardModified, 1);

  // The same before Open: the card stays, and so do its changes.
  lstrcpyA(OpenPath, Fixture("full.GLV").c_str());
  // With 1 as the second argument the path is taken from OpenPath, and no Open dialog comes up.
  EXPECT_EQ(OnFileCommand(IDM_OPEN, 1), 0);
  EXPECT_EQ(cardModified, 1);
  // The reset card has width 0; full.GLV would have made it 120.
  EXPECT_EQ(Card.width, 0u);

  std::vector<testkit::SeenDialog> seen = watcher.Seen();
  // Two dialogs for the close and two for the open. The assertion stops the test before the
  // indexing below could run past the end.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].title, "Vimble! Glenvo");
  EXPECT_EQ(seen[1].title, "Save Card");
  EXPECT_EQ(seen[2].text, "Do you want to save this card?");
  EXPECT_EQ(seen[3].title, "Save Card");
}

TEST_F(MainWindowTest, SaveAddsTheExtensionAndClearsTheFlag) {
  std::string typed = testkit::JoinPath(testkit::TestOut(), "typed name");
  // The name is typed without an extension before OK is pressed. Any other box gets No.
  testkit::DialogWatcher watcher([&](const testkit::SeenDialog& box) {
    if (box.title != "Save Card") return IDNO;
    TypeFileName(box.hwnd, typed);
    return IDOK;
  });
  // Loads the card directly through the reader, without the File menu; the path is then emptied so
  // that Save has to ask.
  ASSERT_EQ(ReadCardFile(nullptr, Fixture("photo24.GLV").c_str()), kCardRead);
  CurrentFilePath[0] = '\0';
  cardModified = 1;
  EXPECT_EQ(OnFileCommand(IDM_SAVE, 0), 1) << "Save without a path asks for one";
  EXPECT_TRUE(testkit::FileExists(typed + ".GLV"));
  // The dialog adds the default extension; its letter case is the dialog's.
  EXPECT_EQ(lstrcmpiA(CurrentFilePath, (typed + ".GLV").c_str()), 0) << CurrentFilePath;
  EXPECT_EQ(lstrcmpiA(Title().c_str(), "Vimble! Glenvo - typed name.GLV"), 0) << Title();
  EXPECT_EQ(cardModified, 0);
  ASSERT_EQ(watcher.Seen().size(), 1u);

  // Saving again goes to the same file without a dialog.
  cardModified = 1;
  EXPECT_EQ(OnFileCommand(IDM_SAVE, 0), 1);
  EXPECT_EQ(cardModified, 0);
  EXPECT_EQ(watcher.Seen().size(), 1u);
}

TEST_F(MainWindowTest, FailedSaveKeepsTheFlag) {
  testkit::DialogWatcher watcher;
  ResetCard();
  Card.width = 10;
  Card.height = 10;
  std::string nowhere = testkit::JoinPath(testkit::TestOut(), "missing folder\\card.GLV");
  // The folder in this path is never created, so creating the file fails.
  lstrcpyA(CurrentFilePath, nowhere.c_str());
  cardModified = 1;
  EXPECT_EQ(OnFileCommand(IDM_SAVE, 0), 0);
  EXPECT_EQ(cardModified, 1);
  ASSERT_EQ(watcher.Seen().size(), 1u);
  EXPECT_EQ(watcher.Seen()[0].text, "Can not create " + nowhere + " file!");
  // SetUp does not reset the path, so it is emptied here to keep later tests from saving to it.
  CurrentFilePath[0] = '\0';
}

TEST_F(MainWindowTest, FailedOpenKeepsTheCardAndItsPath) {
  testkit::DialogWatcher watcher;
  // A card the program would not write so, but reads, opens without a word.
  lstrcpyA(OpenPath, Fixture("odd.GLV").c_str());
  ASSERT_EQ(OnFileCommand(IDM_OPEN, 1), 1);
  EXPECT_EQ(Title(), "Vimble! Glenvo - odd.GLV");
  EXPECT_EQ(FieldList.count, 3u);
  // RDW_UPDATENOW paints before the call returns, so a message raised while drawing would already
  // be seen by the next check.
  RedrawWindow(MainWindow, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);  // its fields drawn
  EXPECT_TRUE(watcher.Seen().empty());

  lstrcpyA(OpenPath, Fixture("full.GLV").c_str());
  ASSERT_EQ(OnFileCommand(IDM_OPEN, 1), 1);
  EXPECT_EQ(Title(), "Vimble! Glenvo - full.GLV");
  // A snapshot of the whole card. A failed open that had already overwritten part of it would show
  // up as a difference, even with path and title unchanged.
  std::string before = DumpCard(kCardRead);
  for (const char* bad : {"malformed\\photo_truncated.GLV", "malformed\\bad_magic.GLV", "absent.GLV"}) {
    SCOPED_TRACE(bad);
    lstrcpyA(OpenPath, Fixture(bad).c_str());
    EXPECT_EQ(OnFileCommand(IDM_OPEN, 1), 0);
    EXPECT_EQ(std::string(CurrentFilePath), Fixture("full.GLV"));
    EXPECT_EQ(Title(), "Vimble! Glenvo - full.GLV");
    EXPECT_EQ(DumpCard(kCardRead), before);
  }
  // A refused card file says so, whatever made the reader refuse it.
  std::vector<testkit::SeenDialog> seen = watcher.Seen();
  ASSERT_EQ(seen.size(), 3u);
  const char* files[] = {"malformed\\photo_truncated.GLV", "malformed\\bad_magic.GLV", "absent.GLV"};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(seen[i].text, "Can not read " + Fixture(files[i]) + " file!");
}

TEST_F(MainWindowTest, DroppedCardOpensAfterThePrompt) {
  // No to the prompt drops the changes and lets the open go on.
  testkit::DialogWatcher watcher([](const testkit::SeenDialog&) { return IDNO; });
  ResetCard();
  cardModified = 1;
  std::string quoted = "\"" + Fixture("photo24.GLV") + "\"";
  // The first name carries quotes, which must be stripped before the file is opened. The second
  // card is there to be ignored; its width is 120, not 64.
  SendMessageA(MainWindow, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({quoted, Fixture("full.GLV")})), 0);
  EXPECT_EQ(Title(), "Vimble! Glenvo - photo24.GLV") << "only the first file counts";
  EXPECT_EQ(Card.width, 64u);
  EXPECT_EQ(cardModified, 0);
  ASSERT_EQ(watcher.Seen().size(), 1u);
  EXPECT_EQ(watcher.Seen()[0].text, "Do you want to save this card?");
}

TEST_F(MainWindowTest, CommandLineMessageOpensQuotedPaths) {
  testkit::DialogWatcher watcher;
  std::string folder = testkit::JoinPath(testkit::TestOut(), "my cards");
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string card = testkit::JoinPath(folder, "a card with blanks.dat");  // the first byte decides
  ASSERT_TRUE(testkit::WriteFile(card, testkit::ReadFile(Fixture("full.GLV"))));
  // The path travels through the settings file: it is stored under CommandLine first, and the
  // message then tells the window to read it. The order matters, as the message itself carries no
  // path.
  WritePrivateProfileStringA("CardInfo", "CommandLine", ("\"" + card + "\"").c_str(), SettingsFile);
  SendMessageA(MainWindow, WM_OPEN_COMMAND_LINE, 0, 0);
  EXPECT_EQ(Title(), "Vimble! Glenvo - a card with blanks.dat");
  EXPECT_EQ(std::string(CurrentFilePath), card);
  EXPECT_TRUE(watcher.Seen().empty());

  // Neither a card nor a picture: a message, and the card and its changes stay.
  std::string text = testkit::JoinPath(testkit::TestOut(), "notes.txt");
  ASSERT_TRUE(testkit::WriteFile(text, "just words"));
  WritePrivateProfileStringA("CardInfo", "CommandLine", text.c_str(), SettingsFile);
  cardModified = 1;
  SendMessageA(MainWindow, WM_OPEN_COMMAND_LINE, 0, 0);
  // The modified flag is set, yet the only box is the error message: the file is refused before
  // any save prompt.
  ASSERT_EQ(watcher.Seen().size(), 1u);
  EXPECT_EQ(watcher.Seen()[0].text, "Could not read the imported type");
  EXPECT_EQ(cardModified, 1);
  EXPECT_EQ(Card.width, 120u);
}

// A picture on the command line becomes the card's photo: saved under a new
// "~S" name in the photo folder, as TIFF, BMP or JPEG by its depth, then loaded
// from there.
int Pattern(int x, int y) { return (x * 5 + y) & 255; }
// Packs three values into one colour. At x = 2, y = 1 they are 18, 17 and 15, giving 0x0F1112.
int Gradient(int x, int y) { return (x * 9) | ((y * 17) << 8) | (((x + y) * 5) << 16); }
// Sets every third diagonal: in row 0 the pixels 0, 3, 6 and so on.
int Dots(int x, int y) { return (x + y) % 3 == 0; }

// Runs the composer's own message loop until it has written a waiting photo
// file, as it does once everything is painted and nothing else waits; a
// timer of the thread's wakes the loop after it.
void LetTheLoopWriteThePhoto() {
  const UINT_PTR tick = SetTimer(nullptr, 0, 10, nullptr);
  int exitCode = 0;
  // The turn limit ends the loop if the photo is never written; callers check the outcome
  // themselves.
  for (int turn = 0; PhotoSavePending() && turn < 100000; ++turn) PumpMessage(&exitCode);
  KillTimer(nullptr, tick);
}

TEST_F(MainWindowTest, CommandLinePictureBecomesThePhoto) {
  const std::string photos = testkit::JoinPath(testkit::TestOut(), "imported");
  CreateDirectoryA(photos.c_str(), nullptr);
  lstrcpyA(Settings.photoPath, (photos + "\\").c_str());
  // The codec libraries are looked for in the install folder, so the program folder points there
  // during this test.
  lstrcpynA(ProgramFolder, (testkit::InstallDir() + "\\").c_str(), sizeof ProgramFolder);
  struct Case {
    int bits;
    int (*pixel)(int, int);
    const char* extension;
    const char* plugin;
  } cases[] = {{8, Pattern, ".BMP", "bmpcodec.dll"}, {24, Gradient, ".JPG", "jpgcodec.dll"},
               {1, Dots, ".TIF", "tifcodec.dll"}};
  std::string loaded;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    ASSERT_TRUE(testkit::FileExists(testkit::JoinPath(testkit::InstallDir(), c.plugin))) << c.plugin;
    testkit::DialogWatcher watcher;
    const std::string picture = testkit::JoinPath(testkit::TestOut(), "picture of " + std::to_string(c.bits) + ".bmp");
    ASSERT_TRUE(testkit::WriteFile(picture, MakeBmp(30, 12, c.bits, 3780, c.pixel)));
    ResetCard();
    // A reset card has width 0, so it gets a size and a frame before the photo arrives.
    Card.width = 200;
    Card.height = 150;
    Card.frameRect = {0, 0, 199, 149};
    cardModified = 0;
    WritePrivateProfileStringA("CardInfo", "CommandLine", ("\"" + picture + "\"").c_str(), SettingsFile);
    SendMessageA(MainWindow, WM_OPEN_COMMAND_LINE, 0, 0);
    // The streamed text is evaluated only when the check fails, so an empty list is never indexed.
    EXPECT_TRUE(watcher.Seen().empty()) << watcher.Seen()[0].text;
    loaded = Card.photoPath;
    // rfind with position 0 tests whether the path starts with this prefix.
    ASSERT_EQ(loaded.rfind(photos + "\\~S", 0), 0u) << loaded;
    EXPECT_EQ(loaded.substr(loaded.size() - 4), c.extension);
    // The folder, a backslash, "~S", six more characters and a four-character extension.
    EXPECT_EQ(loaded.size(), photos.size() + 1 + 2 + 6 + 4);
    EXPECT_EQ(Card.photoDesc.bitsPerPixel, c.bits);
    EXPECT_EQ(Card.photoDesc.width, 30);
    EXPECT_EQ(Card.photoDesc.height, 12);
    EXPECT_EQ(cardModified, 1);
    EXPECT_EQ(CommandLinePath[0], '\0');
    // Shown first, its file written when the loop has nothing else to do.
    EXPECT_FALSE(testkit::FileExists(loaded));
    LetTheLoopWriteThePhoto();
    EXPECT_FALSE(PhotoSavePending());
    EXPECT_TRUE(testkit::FileExists(loaded));
    if (c.bits == 8) {
      // The copy holds the picture's rows as the original does.
      const std::string original = testkit::ReadFile(picture), copy = testkit::ReadFile(loaded);
      // 54 bytes of headers and 256 palette entries of 4 bytes. It also keeps the subtraction
      // below from wrapping on a short file.
      ASSERT_GT(copy.size(), 54u + 1024u);
      // A row of 30 one-byte pixels is padded to 32 bytes, so the 12 rows are the last 384 bytes.
      // Only these are compared, which leaves the headers free to differ.
      EXPECT_EQ(copy.substr(copy.size() - 12 * 32), original.substr(original.size() - 12 * 32));
    }
  }

  // A picture whose copy cannot be written is reported, and the card keeps its photo.
  testkit::DialogWatcher watcher;
  // The folder does not exist, so writing the copy fails, this time with the 8-bit picture made in
  // the loop above.
  lstrcpyA(Settings.photoPath, (photos + "\\no such folder\\").c_str());
  cardModified = 0;
  WritePrivateProfileStringA("CardInfo", "CommandLine", testkit::JoinPath(testkit::TestOut(), "picture of 8.bmp").c_str(),
                             SettingsFile);
  SendMessageA(MainWindow, WM_OPEN_COMMAND_LINE, 0, 0);
  LetTheLoopWriteThePhoto();
  ASSERT_TRUE(watcher.WaitForCount(1, 5000));
  EXPECT_EQ(watcher.Seen()[0].text.rfind("Can not create ", 0), 0u) << watcher.Seen()[0].text;
  // Still the photo from the last case of the loop.
  EXPECT_EQ(std::string(Card.photoPath), loaded);
  EXPECT_EQ(cardModified, 0);
  lstrcpynA(ProgramFolder, (testkit::TestOut() + "\\").c_str(), sizeof ProgramFolder);
  ResetCard();
}

TEST_F(MainWindowTest, TitleMessagesAndHints) {
  struct {
    const char* path;
    const char* title;
  } titles[] = {
      {nullptr, "Vimble! Glenvo - Untitled"},
      {"", "Vimble! Glenvo - Untitled"},
      {"C:\\cards\\spring.GLV", "Vimble! Glenvo - spring.GLV"},
      {"plain.GLV", "Vimble! Glenvo - plain.GLV"},
  };
  for (const auto& row : titles) {
    UpdateTitle(row.path);
    EXPECT_EQ(Title(), row.title);
  }

  testkit::DialogWatcher watcher;
  ShowMessageId(MainWindow, 9999, nullptr, MB_OK);
  ShowMessageId(MainWindow, IDS_CANNOT_CREATE, "X.GLV", MB_OK);
  // A name far longer than a path, to see that it is handled; only the start of the message is
  // checked, so it may be cut off.
  ShowMessageId(MainWindow, IDS_CANNOT_CREATE, std::string(400, 'n').c_str(), MB_OK);
  ASSERT_TRUE(watcher.WaitForCount(3, 5000));
  EXPECT_EQ(watcher.Seen()[0].text, "Error!");
  EXPECT_EQ(watcher.Seen()[1].text, "Can not create X.GLV file!");
  EXPECT_EQ(watcher.Seen()[2].text.rfind("Can not create nnnn", 0), 0u);

  // Flags of 0xFFFF with no menu are how Windows reports that the menu has closed. With MF_POPUP
  // the item is a position and not a command id, so position 2 gives hint 1012. Plain commands use
  // their own id as the hint. SC_CLOSE is 61536, which would turn into -4000 if the handler took
  // it as a signed 16-bit value.
  struct {
    UINT item, flags;
    bool withMenu;
    int hint;
  } hints[] = {
      {0, 0xFFFF, false, 1000},
      {2, MF_POPUP, true, 1012},
      {IDM_OPEN, 0, true, IDM_OPEN},
      {0, MF_POPUP | MF_SYSMENU, true, 1001},
      {SC_CLOSE, MF_SYSMENU, true, SC_CLOSE},
  };
  for (const auto& row : hints) {
    LPARAM menu = row.withMenu ? reinterpret_cast<LPARAM>(MainMenu) : 0;
    SendMessageA(MainWindow, WM_MENUSELECT, MAKEWPARAM(row.item, row.flags), menu);
    EXPECT_EQ(MenuHintId, row.hint) << row.item;
  }
}

TEST_F(MainWindowTest, AboutBoxFromTheHelpMenu) {
  testkit::DialogWatcher watcher;
  SendMessageA(MainWindow, WM_COMMAND, IDM_ABOUT, 0);
  // The About box is modal, so SendMessage returns only after it has closed and the list can be
  // read without waiting.
  std::vector<testkit::SeenDialog> seen = watcher.Seen();
  ASSERT_EQ(seen.size(), 1u);
  const testkit::SeenDialog& about = seen[0];
  EXPECT_EQ(about.title, "About Vimble! Glenvo");
  // Searches all static texts, so the version line may stand anywhere in the box.
  EXPECT_NE(std::find(about.statics.begin(), about.statics.end(), "Vimble! Glenvo version 1.30.00"),
            about.statics.end());
  EXPECT_EQ(about.pressed, IDOK);
}

}  // namespace
