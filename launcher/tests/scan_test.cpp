// A button press end to end: TQScan.dll scans through the scripted TWAIN test
// source into the Temp folder, and the file reaches the button's target: the
// recording program (file or list file on its command line), the screen-saver
// playlist or the desktop wallpaper. Also the list file as readers take it and
// the geometry of the targets' preview.
#include <gtest/gtest.h>

#include "../../tests/doubles/twainsource/test_source.h"
#include "fixture.h"
#include "playlist.h"
#include "suite/switches.h"

using namespace launchertest;

namespace {

std::string Out(const std::string& name) { return testkit::JoinPath(testkit::TestOut(), name); }

// The buffer starts zeroed and the result code is ignored, so a missing value reads as an empty
// string.
std::string DesktopValue(const char* name) {
  char value[MAX_PATH] = {};
  DWORD size = sizeof value;
  RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", name, RRF_RT_REG_SZ, nullptr, value, &size);
  return value;
}

// gtest builds a new fixture object for each test, so the watcher's list of seen dialogs starts
// empty and the counts in the tests are exact. Folders, registry values and INI files outlive it,
// so SetUp writes them again and empties Temp.
class ScanRoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testsource::Install(); }

  void SetUp() override {
    PrepareProgramFolder();
    SetDllDirectoryA(testkit::InstallDir().c_str());
    temp_ = Out("install\\Temp\\");
    inbox_ = Out("inbox\\");
    // CreateDirectoryA makes one level at a time, so install has to exist before its Temp. A
    // folder that is already there does no harm, as the result is ignored.
    CreateDirectoryA(Out("install").c_str(), nullptr);
    CreateDirectoryA(temp_.c_str(), nullptr);
    CreateDirectoryA(inbox_.c_str(), nullptr);
    CreateDirectoryA(Out("lists").c_str(), nullptr);
    ClearScans();
    SetInstallValue("Path", Out("install"));  // without its backslash: the launcher adds it
    SetInstallValue("Inbox", Out("inbox"));
    // A bare INI name is looked up in the Windows directory. TempDir decides where the list file
    // goes; the scanned pictures go to temp_.
    WritePrivateProfileStringA("Directory", "TempDir", Out("lists").c_str(), "QUENLOR.INI");
    recorderLog_ = Out("recorder.log");
    // Child processes inherit the environment, so the variable has to be set before a press starts
    // the recorder.
    SetEnvironmentVariableA("LAUNCHER_RECORDER_LOG", recorderLog_.c_str());
    recorder_ = testkit::JoinPath(testkit::BinDir(), "doubles\\recorder.exe");
    sourceLog_ = Out("source.log");
    ASSERT_TRUE(testsource::Script(sourceLog_, "[Image]\r\nWidth=40\r\nHeight=30\r\nPixelType=2\r\n"));

    std::string appinfo = ProgramFolder() + "Appinfo\\";
    testkit::WriteFile(appinfo + "B.BMP", SolidBmp(100, 100, 90, 90, 90));
    std::string ini = "[Applications]\r\nCount=4\r\nApp1=file\r\nApp2=list\r\nApp3=saver\r\nApp4=wallpaper\r\n";
    // App1 to App4 become slots 0 to 3, the numbers Press takes. AppOption 0 hands the program the
    // picture's path, 1 the path of a list file. The rectangles match the 100 by 100 bitmap, with
    // 10 pixels between them.
    auto section = [&](const char* name, const std::string& file, int option, const char* command, const char* position) {
      return std::string("[") + name + "]\r\nAppOption=" + std::to_string(option) + "\r\nAppCommand=" + command +
             "\r\nIconFile=B.BMP\r\nAppFile=" + file + "\r\nAppTips=tip\r\nAppPosition=" + position + "\r\n";
    };
    ini += section("file", recorder_, 0, "", "10,30,110,130");
    ini += section("list", recorder_, 1, "/type=1", "120,30,220,130");
    ini += section("saver", "internal1", 0, "", "230,30,330,130");
    ini += section("wallpaper", "Internal0", 0, "", "340,30,440,130");
    // DataSource2 matches the selected name except for case and stands before the exact match. The
    // first test expects its flatbed.ds, so the search has to ignore case and stop at the first
    // hit.
    ini += "[Twain]\r\nSelDataSource=Test Flatbed A\r\nCount=3\r\n"
           "DataSource1=Quenlor ScanModule 2.1\r\nDriver1=module.ds\r\n"
           "DataSource2=test flatbed a\r\nDriver2=flatbed.ds\r\n"
           "DataSource3=Test Flatbed A\r\nDriver3=second.ds\r\n";
    panel_ = CreateTestPanel(ini);
    ASSERT_NE(panel_, nullptr);
  }
  void TearDown() override {
    SetDllDirectoryA(nullptr);
    if (IsWindow(panel_)) DestroyWindow(panel_);
    MSG message;
    // Messages still queued for the thread are dropped undispatched, so that none carries over
    // into the next test.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // The scan counter lives for the process: each test starts with an empty Temp.
  void ClearScans() {
    for (const std::string& name : Scans()) DeleteFileA((temp_ + name).c_str());
  }
  std::vector<std::string> Scans() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((temp_ + "*.BMP").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
  }
  // Runs one press to its end: the scan and the hand-over happen inside ScanAndDispatch. Whatever
  // the outcome, the panel has to be enabled again on return.
  void Press(int slot) {
    g_launcher.selectedApplication = slot;
    ScanAndDispatch();
    EXPECT_TRUE(IsWindowEnabled(panel_));
  }

  HWND panel_ = nullptr;
  std::string temp_, inbox_, recorderLog_, recorder_, sourceLog_;
  testkit::DialogWatcher watcher_;
};

TEST_F(ScanRoad, ProgramTargetsGetTheFileOrAListOfIt) {
  // An earlier scan's file is never overwritten.
  testkit::WriteFile(temp_ + "SCAN0001.BMP", "earlier");
  Press(0);
  std::string scanned = temp_ + "SCAN0002.BMP";
  EXPECT_EQ(testkit::ReadFile(temp_ + "SCAN0001.BMP"), "earlier");
  EXPECT_EQ(testkit::ReadFile(scanned).substr(0, 2), "BM");
  // The picture's path follows the (empty) command as it is.
  EXPECT_EQ(WaitForFile(recorderLog_, 10000), "\"" + recorder_ + "\"  " + scanned + "\r\n");
  // The first known source of that name gave the TWAIN default source.
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  char source[MAX_PATH] = {};
  GetProfileStringA("Twain", "Default Source", "", source, MAX_PATH);
  EXPECT_EQ(std::string(source), std::string(windows) + "\\Twain_32\\flatbed.ds");
  EXPECT_NE(testkit::ReadFile(sourceLog_).find("OPENDS name=Test Flatbed A"), std::string::npos);

  // The list file, in a folder with or without a space, as the page editor reads
  // the arguments: its "/type=" and the list file's path.
  int scan = 3;
  for (const char* folder : {"lists", "list folder"}) {
    SCOPED_TRACE(folder);
    CreateDirectoryA(Out(folder).c_str(), nullptr);
    WritePrivateProfileStringA("Directory", "TempDir", Out(folder).c_str(), "QUENLOR.INI");
    // The recorder appends to its log, so a file left from the previous press would satisfy the
    // wait with the wrong line.
    DeleteFileA(recorderLog_.c_str());
    Press(1);
    char name[16];
    snprintf(name, sizeof name, "SCAN%.4X.BMP", scan++);
    std::string picture = temp_ + name;
    std::string list = Out(std::string(folder) + "\\~ROVEZAD.LST");
    EXPECT_TRUE(testkit::FileExists(picture));
    std::string line = WaitForFile(recorderLog_, 10000);
    std::string program = "\"" + recorder_ + "\"";
    ASSERT_EQ(line.compare(0, program.size(), program), 0) << line;
    // Guards the length computed below, which is unsigned and would wrap for a line without its CR
    // LF.
    ASSERT_GE(line.size(), program.size() + 2);
    suite::EditorSwitches read = suite::ReadEditorSwitches(line.substr(program.size(), line.size() - program.size() - 2));
    EXPECT_TRUE(read.modeSet) << line;
    EXPECT_EQ(read.mode, 1) << line;
    EXPECT_TRUE(read.listSet) << line;
    EXPECT_EQ(lstrcmpiA(read.listPath.c_str(), list.c_str()), 0) << line;
    EXPECT_EQ(testkit::ReadFile(list), "[TalvoShuttle]\r\n!" + picture + "\r\n");
    // scan has already been counted up, so 4 means the first pass, the folder without a space.
    if (scan == 4) CopyFileA(list.c_str(), Out("written.lst").c_str(), FALSE);
    ImageList listed;
    ASSERT_TRUE(ReadImageListFile(list.c_str(), ProgramFolder().c_str(), &listed));
    EXPECT_EQ(listed.source, "TalvoShuttle");
    EXPECT_EQ(FirstListedPicture(listed), picture);
  }
  EXPECT_TRUE(watcher_.Seen().empty());
}

TEST_F(ScanRoad, FailedScansAndMissingSourcesLeaveNothing) {
  // The first two cases end inside the source, by a cancel at the second strip or by a close
  // request, and have to stay silent. The third selects a name without a DataSource entry and has
  // to bring one message box.
  const struct {
    const char* what;
    const char* script;
    const char* selected;
  } cases[] = {
      {"source cancels", "[Image]\r\nPixelType=2\r\nStripRows=4\r\nCancelAtStrip=2\r\n", "Test Flatbed A"},
      {"user closes the source", "Announce=closedsreq\r\n", "Test Flatbed A"},
      {"source not installed", "", "Brand X Scanner"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteFileA(recorderLog_.c_str());
    ASSERT_TRUE(testsource::Script(sourceLog_, c.script));
    // Written after the panel was built, so the launcher has to read the selected source at the
    // time of the press.
    WritePrivateProfileStringA("Twain", "SelDataSource", c.selected, g_launcher.settingsPath);
    size_t boxes = watcher_.Seen().size();
    Press(0);
    EXPECT_TRUE(Scans().empty());
    // There is no event to wait for when nothing should happen; 300 ms give a wrongly started
    // recorder time to write its log.
    testkit::PumpMessages(300);
    EXPECT_FALSE(testkit::FileExists(recorderLog_));
    bool notReady = std::string(c.selected) != "Test Flatbed A";
    ASSERT_EQ(watcher_.Seen().size(), boxes + (notReady ? 1 : 0));
    if (notReady) {
      EXPECT_EQ(watcher_.Seen().back().text, "Scanner is not ready!");
      EXPECT_EQ(watcher_.Seen().back().title, "TalvoShuttle");
    }
  }
}

int PlaylistCount() { return GetPrivateProfileIntA("PlayFile", "Count", 0, PlaylistFilePath()); }

TEST_F(ScanRoad, ScreenSaverAndWallpaperTargets) {
  ResetPictureNameSequence();
  // The playlist may already hold entries, so the checks below count from here.
  int before = PlaylistCount();
  // Cancel leaves the scanned file where it was written and the playlist alone.
  watcher_.SetAnswer([](const testkit::SeenDialog& dialog) {
    // rfind at position 0 is a prefix test. It matches the titles of both picture dialogs, and
    // other boxes keep their default answer.
    return dialog.title.rfind("Make the picture", 0) == 0 ? IDCANCEL : testkit::DefaultAnswer(dialog);
  });
  Press(2);
  ASSERT_EQ(watcher_.Seen().size(), 1u);
  EXPECT_EQ(Scans().size(), 1u);
  EXPECT_EQ(PlaylistCount(), before);
  ClearScans();
  watcher_.SetAnswer(testkit::DefaultAnswer);
  // Starts the sequence over, so that the name expected below does not depend on whether the
  // cancelled dialog used up a number.
  ResetPictureNameSequence();

  Press(2);
  ASSERT_EQ(watcher_.Seen().size(), 2u);
  EXPECT_EQ(watcher_.Seen()[1].title, "Make the picture as Screen Saver");
  // The generator's first number is 41, so an empty folder gets QZ_00029.
  EXPECT_TRUE(testkit::FileExists(inbox_ + "QZ_00029.bmp"));
  EXPECT_TRUE(Scans().empty());
  EXPECT_EQ(PlaylistCount(), before + 1);
  // Playlist sections count from 1: with before at 0 the new entry is File1.
  std::string section = "File" + std::to_string(before + 1);
  char value[MAX_PATH] = {};
  GetPrivateProfileStringA(section.c_str(), "Filename", "", value, MAX_PATH, PlaylistFilePath());
  EXPECT_STREQ(value, "QZ_00029.bmp");
  GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", value, MAX_PATH, "SYSTEM.INI");
  EXPECT_STREQ(value, "TalvoS~1.scr");
  EXPECT_EQ(DesktopValue("ScreenSaveActive"), "1");
  BOOL active = FALSE;
  // Asks the system too, because the registry value alone does not show that the running session
  // was told.
  SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
  EXPECT_TRUE(active);

  // Scroll, straight through the target's work: the playlist grows by one each time.
  std::string another = temp_ + "another.bmp";
  testkit::WriteFile(another, SolidBmp(8, 8, 1, 1, 1));
  EXPECT_TRUE(ApplyScreenSaver(another.c_str(), "scrolled.bmp", 1));
  EXPECT_EQ(PlaylistCount(), before + 2);
  EXPECT_TRUE(testkit::FileExists(inbox_ + "scrolled.bmp"));
  // A typed name that leaves the picture folder is neither moved nor listed.
  EXPECT_TRUE(ApplyScreenSaver(another.c_str(), "..\\outside.bmp", 0));
  EXPECT_EQ(PlaylistCount(), before + 2);
  EXPECT_FALSE(testkit::FileExists(Out("outside.bmp")));
  CopyFileA(PlaylistFilePath(), Out("tlz.ini").c_str(), FALSE);
  testkit::WriteFile(Out("expected.txt"), std::to_string(before + 2) + "\nQZ_00029.bmp 0\nscrolled.bmp 1\n");

  // There is no reset here. The direct calls above brought their own names, so this dialog draws
  // the second number: 18467 is 4823 in hexadecimal.
  Press(3);
  ASSERT_EQ(watcher_.Seen().size(), 3u);
  EXPECT_EQ(watcher_.Seen()[2].title, "Make the picture as Wallpaper");
  std::string wallpaper = inbox_ + "QZ_04823.bmp";  // the generator's second number, 18467
  EXPECT_TRUE(testkit::FileExists(wallpaper));
  EXPECT_EQ(DesktopValue("TileWallpaper"), "1");
  char current[MAX_PATH] = {};
  SystemParametersInfoA(SPI_GETDESKWALLPAPER, MAX_PATH, current, 0);
  EXPECT_EQ(std::string(current), wallpaper);

  // A name already taken, or one that leaves the folder, changes nothing.
  std::string third = temp_ + "third.bmp";
  testkit::WriteFile(third, SolidBmp(8, 8, 1, 1, 1));
  // In turn: the file the press has just put there, a climb to the parent, an absolute path and an
  // empty name. TileWallpaper has to keep the 1 from that press.
  for (const char* name : {"QZ_04823.bmp", "..\\up.bmp", "C:\\elsewhere.bmp", ""}) {
    EXPECT_FALSE(ApplyWallpaper(third.c_str(), name, false)) << name;
    EXPECT_EQ(DesktopValue("TileWallpaper"), "1");
    EXPECT_TRUE(testkit::FileExists(third));
  }
}

// The list files lie in Out while the folder passed is reader, so relative entries come out right
// only when they are joined to the folder argument.
TEST(ListFile, ReadersResolvePathsInsideTheirFolderOnly) {
  std::string folder = Out("reader\\");
  CreateDirectoryA(folder.c_str(), nullptr);
  testkit::WriteFile(folder + "here.bmp", "x");
  // An entry counts when "!" is the first character of its line; CR LF, a bare LF and a missing
  // last line end are all accepted. What follows ".\" is joined to the folder and dropped if it
  // would leave it: .\sub\..\..\x.bmp goes down one level and up two. The overlong path has 407
  // characters against a MAX_PATH of 260. Listing a picture does not need the file to exist.
  const struct {
    const char* what;
    std::string text;
    const char* source;
    std::vector<std::string> pictures;
  } cases[] = {
      {"header and one picture", "[TalvoShuttle]\r\n!C:\\scans\\a.bmp\r\n", "TalvoShuttle", {"C:\\scans\\a.bmp"}},
      {"no header", "!C:\\a.bmp\n!C:\\b.bmp", "", {"C:\\a.bmp", "C:\\b.bmp"}},
      {"header word only counts", "  x[Glenvo]y more\r\n", "Glenvo", {}},
      {"brackets the wrong way", "]a[\r\n!C:\\a.bmp\r\n", "", {"C:\\a.bmp"}},
      {"other lines ignored", "[A]\r\nnote\r\n ! not a picture\r\n!\r\n!C:\\b.bmp\r\n", "A", {"C:\\b.bmp"}},
      {"relative to the reader", "[A]\r\n!.\\here.bmp\r\n!.\\sub\\x.bmp\r\n", "A",
       {folder + "here.bmp", folder + "sub\\x.bmp"}},
      {"no climbing out", "!.\\..\\secret.bmp\r\n!.\\sub\\..\\..\\x.bmp\r\n!..\\x.bmp\r\n!.\\\\server\\x\r\n!.\\C:\\x\r\n!.\\\r\n!.x",
       "", {}},
      {"overlong path", "!C:\\" + std::string(400, 'a') + ".bmp\r\n", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::WriteFile(Out("case.lst"), c.text);
    ImageList list;
    // A list without a single usable entry still reads as success; false is for a file that is not
    // there, as with none.lst below.
    ASSERT_TRUE(ReadImageListFile(Out("case.lst").c_str(), folder.c_str(), &list));
    EXPECT_EQ(list.source, c.source);
    EXPECT_EQ(list.pictures, c.pictures);
  }
  ImageList list;
  EXPECT_FALSE(ReadImageListFile(Out("none.lst").c_str(), folder.c_str(), &list));
  // FirstListedPicture passes over entries whose file is missing, so the second one is expected
  // here.
  testkit::WriteFile(Out("first.lst"), "[A]\r\n!C:\\missing\\a.bmp\r\n!.\\here.bmp\r\n!C:\\b.bmp\r\n");
  ASSERT_TRUE(ReadImageListFile(Out("first.lst").c_str(), folder.c_str(), &list));
  EXPECT_EQ(FirstListedPicture(list), folder + "here.bmp");
}

TEST(TargetGeometry, PreviewSelectionAndNames) {
  RECT frame = {10, 20, 433, 339};  // 424 x 320 pixels
  // The factor is the smallest whole number that fits both axes: 3300 / 320 is just above 10 and
  // needs 11, while 2550 / 424 would need only 7. The divided sizes, 231 by 300, are rounded down.
  EXPECT_EQ(PreviewFactor(2550, 3300, frame), 11);
  RECT preview = PreviewRect(2550, 3300, 11, frame);
  EXPECT_EQ(preview.right - preview.left, 231);
  EXPECT_EQ(preview.bottom - preview.top, 300);
  EXPECT_EQ(preview.left, 10 + (423 - 231 + 1) / 2);
  EXPECT_EQ(preview.top, 20 + (320 - 300) / 2);
  EXPECT_EQ(PreviewFactor(100, 50, frame), 1);
  RECT small = PreviewRect(100, 50, 1, frame);
  EXPECT_EQ(small.left, 10 + (423 - 100 + 1) / 2);
  EXPECT_EQ(small.top, 20 + (320 - 50) / 2);

  // 640 x 480 screen at factor 11: 58 x 43 preview pixels, centred.
  RECT selection = InitialSelection(preview, 11, 640, 480);
  EXPECT_EQ(selection.right - selection.left, 58);
  EXPECT_EQ(selection.bottom - selection.top, 43);
  // A screen larger than the preview along an axis: the selection spans it there.
  RECT spanning = InitialSelection(small, 1, 640, 40);
  EXPECT_EQ(spanning.left, small.left);
  EXPECT_EQ(spanning.right, small.right);
  EXPECT_EQ(spanning.bottom - spanning.top, 40);

  RECT s = {100, 100, 200, 180};
  const struct {
    POINT point;
    // Zone 1 is the inside and 0 the outside; 2 to 9 are the corners and edges, row by row from
    // top left to bottom right. An edge still catches a point 3 pixels outside it, as at {97,
    // 140}, but not one 10 pixels away, as at {150, 190}.
    int zone;
  } zones[] = {{{100, 100}, 2}, {{150, 98}, 3}, {{203, 97}, 4}, {{97, 140}, 5}, {{200, 140}, 6},
               {{101, 182}, 7}, {{150, 180}, 8}, {{199, 179}, 9}, {{150, 140}, 1}, {{300, 300}, 0}, {{150, 190}, 0}};
  for (const auto& z : zones) EXPECT_EQ(SelectionHitZone(s, z.point), z.zone) << z.point.x << "," << z.point.y;

  RECT area = {50, 60, 250, 260};
  // Zone 9 moves the right and bottom edges by the pointer's travel, here 200 and 220, until area
  // stops them.
  RECT grown = DragSelection(s, 9, {200, 180}, {400, 400}, area);
  EXPECT_EQ(grown.right, 250);
  EXPECT_EQ(grown.bottom, 260);
  // Dragged far past the opposite corner, the selection stops at 16 pixels a side: 100 + 16.
  RECT shrunk = DragSelection(s, 9, {200, 180}, {0, 0}, area);
  EXPECT_EQ(shrunk.right, 116);
  EXPECT_EQ(shrunk.bottom, 116);
  // Zone 1 moves the whole rectangle, which halts at the edges of area and keeps its size instead
  // of being cut.
  RECT moved = DragSelection(s, 1, {150, 150}, {0, 500}, area);
  EXPECT_EQ(moved.left, 50);
  EXPECT_EQ(moved.bottom, 260);
  EXPECT_EQ(moved.right - moved.left, 100);

  // Point sampling: 4-bit pixels are taken nibble by nibble, rows come out bottom first.
  std::vector<BYTE> nibbles(4 * 4);
  for (int row = 0; row < 4; ++row)
    for (int x = 0; x < 6; ++x) {
      BYTE value = static_cast<BYTE>((row * 6 + x) & 0x0F);
      nibbles[row * 4 + x / 2] |= (x & 1) ? value : static_cast<BYTE>(value << 4);
    }
  ImageDescriptor four;
  four.width = 6;
  four.height = 4;
  four.bytesPerLine = 4;
  four.bitsPerPixel = 4;
  int stride = 0;
  // Factor 2 takes pixels 0, 2 and 4 of rows 0 and 2. Row 2 holds C D E F 0 1 and gives CE 00; row
  // 0 holds 0 to 5 and gives 02 40. Three such pixels need 2 bytes, padded to a stride of 4.
  HGLOBAL block = SamplePreview(nibbles.data(), four, 2, 3, 2, &stride);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(stride, 4);
  const BYTE* sampled = static_cast<const BYTE*>(GlobalLock(block));
  EXPECT_EQ(std::vector<BYTE>(sampled, sampled + 8), (std::vector<BYTE>{0xCE, 0x00, 0, 0, 0x02, 0x40, 0, 0}));
  GlobalUnlock(block);
  GlobalFree(block);
  std::vector<BYTE> rgb(5 * 16);
  for (int row = 0; row < 5; ++row)
    for (int x = 0; x < 5; ++x) rgb[row * 16 + x * 3] = static_cast<BYTE>(row * 10 + x);
  ImageDescriptor colour;
  colour.width = 5;
  colour.height = 5;
  colour.bytesPerLine = 16;
  colour.bitsPerPixel = 24;
  // Two 24-bit pixels take 6 bytes, padded to 8, so the second output row starts at sampled[8].
  block = SamplePreview(rgb.data(), colour, 2, 2, 2, &stride);
  ASSERT_NE(block, nullptr);
  sampled = static_cast<const BYTE*>(GlobalLock(block));
  EXPECT_EQ(sampled[0], 20);  // bottom row: picture row 2
  EXPECT_EQ(sampled[3], 22);
  EXPECT_EQ(sampled[8], 0);   // top row: picture row 0
  EXPECT_EQ(sampled[11], 2);
  GlobalUnlock(block);
  GlobalFree(block);
  // Sizes beyond the picture, or a depth it cannot sample, give nothing.
  EXPECT_EQ(SamplePreview(nibbles.data(), four, 2, 4, 2, &stride), nullptr);
  // Three rows at factor 2 would need 6 of the 4 there are, just as four columns above would need
  // 8 pixels of 6.
  EXPECT_EQ(SamplePreview(nibbles.data(), four, 2, 3, 3, &stride), nullptr);
  EXPECT_EQ(SamplePreview(nibbles.data(), four, 0, 3, 2, &stride), nullptr);
  four.bitsPerPixel = 1;
  EXPECT_EQ(SamplePreview(nibbles.data(), four, 2, 3, 2, &stride), nullptr);

  ResetPictureNameSequence();
  std::string folder = Out("names\\");
  CreateDirectoryA(folder.c_str(), nullptr);
  char name[32];
  MakeUniquePictureName(folder.c_str(), "bmp", name, sizeof name);
  EXPECT_STREQ(name, "QZ_00029.bmp");
  // A taken name is passed over.
  ResetPictureNameSequence();
  testkit::WriteFile(folder + "QZ_00029.bmp", "x");
  MakeUniquePictureName(folder.c_str(), "bmp", name, sizeof name);
  EXPECT_STREQ(name, "QZ_04823.bmp");
}

}  // namespace
