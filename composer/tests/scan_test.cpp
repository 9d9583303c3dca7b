// Acquire and Select Source inside the test process, against the scripted
// TWAIN test source through the installed scanning library and scan-to-file
// library: scans of each depth become a photo file of their own in the photo
// folder (check_scan.py decodes them against the source's pixel rule), failed
// and cancelled scans change nothing, scans that cannot become the photo are
// kept, and the libraries are the program folder's own.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../tests/doubles/twainsource/test_source.h"
#include "glenvo.h"
#include "resource.h"
#include "testkit.h"
#include "testsupport.h"

namespace {

using testkit::JoinPath;

std::vector<std::string> Files(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE walk = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (walk == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileA(walk, &found));
  FindClose(walk);
  std::sort(names.begin(), names.end());
  return names;
}

std::string DefaultSource() {
  char value[MAX_PATH] = "";
  GetProfileStringA("Twain", "Default Source", "", value, sizeof value);
  return value;
}

std::string CameraSource() { return testsource::WindowsDir() + "\\Twain_32\\Duvenix\\Mrx407.DS"; }

// A program folder of the test's own holding some of the installed files.
std::string ProgramFolderWith(const char* name, std::initializer_list<const char*> files) {
  const std::string folder = JoinPath(testkit::TestOut(), name);
  CreateDirectoryA(folder.c_str(), nullptr);
  for (const char* file : files) {
    CopyFileA(JoinPath(testkit::InstallDir(), file).c_str(), JoinPath(folder, file).c_str(), FALSE);
  }
  return folder + "\\";
}

const char kSources[] = "Identities=Test Flatbed A|Quenlor ScanModule 2.1\r\n";

class ScanTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testsource::Install();
    savedDefault_ = DefaultSource();
    InitComposerForTest();
    ASSERT_TRUE(CreateMainWindow(GetModuleHandleA(nullptr), SW_SHOWNORMAL));
    Settings.photoThumb = 0;  // the photo list makes no thumbnails here
  }
  static void TearDownTestSuite() {
    WriteProfileStringA("Twain", "Default Source", savedDefault_.empty() ? nullptr : savedDefault_.c_str());
    if (MainWindow) DestroyWindow(MainWindow);
  }

  void SetUp() override {
    ASSERT_TRUE(IsWindow(MainWindow));
    lstrcpynA(ProgramFolder, (testkit::InstallDir() + "\\").c_str(), sizeof ProgramFolder);
    WriteProfileStringA("Twain", "Default Source", nullptr);
    log_ = JoinPath(testkit::TestOut(), std::string("source ") +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log");
    ResetCard();
    ASSERT_EQ(ReadCardFile(nullptr, JoinPath(testkit::InstallDir(), "Cards\\GREETING.CTP").c_str()), kCardRead);
    startPhoto_ = Card.photoPath;
    startImage_ = Card.photoImage;
    cardModified = 0;
  }
  void TearDown() override {
    lstrcpynA(ProgramFolder, (testkit::TestOut() + "\\").c_str(), sizeof ProgramFolder);
    lstrcpyA(Settings.photoPath, "C:\\Kit\\Photos\\");
    cardModified = 0;
    ResetCard();
  }

  // A fresh photo folder for one scan.
  std::string UsePhotoFolder(const std::string& name) {
    const std::string folder = JoinPath(testkit::TestOut(), name);
    CreateDirectoryA(folder.c_str(), nullptr);
    lstrcpynA(Settings.photoPath, (folder + "\\").c_str(), sizeof Settings.photoPath);
    return folder;
  }
  void Source(const std::string& settings) { ASSERT_TRUE(testsource::Script(log_, kSources + settings)); }
  std::string SourceLog() const { return testkit::ReadFile(log_); }
  void ExpectCardUnchanged() const {
    EXPECT_EQ(std::string(Card.photoPath), startPhoto_);
    EXPECT_EQ(Card.photoImage, startImage_);
    EXPECT_EQ(cardModified, 0);
    EXPECT_TRUE(IsWindowEnabled(MainWindow));
  }

  static std::string savedDefault_;
  std::string log_, startPhoto_;
  HGLOBAL startImage_ = nullptr;
};
std::string ScanTest::savedDefault_;

TEST_F(ScanTest, ScansBecomeAPhotoFileOfTheirDepth) {
  struct Case {
    const char* folder;  // check_scan.py knows the depth by the folder
    int pixelType, bits;
    const char* extension;
  } cases[] = {{"scan 8", 1, 8, ".BMP"}, {"scan 24", 2, 24, ".JPG"}, {"scan 1", 0, 1, ".TIF"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string photos = UsePhotoFolder(c.folder);
    Source("[Image]\r\nWidth=40\r\nHeight=30\r\nPixelType=" + std::to_string(c.pixelType) + "\r\n");
    WriteProfileStringA("Twain", "Default Source", nullptr);
    cardModified = 0;
    // The desk shows the photo list, which is filled again after the scan.
    OpenDeskList(kDeskPhotos);
    ASSERT_NE(DeskList, nullptr);
    EXPECT_EQ(SendMessageA(DeskList, LB_GETCOUNT, 0, 0), 0);
    testkit::DialogWatcher watcher;
    OnCommand(IDM_ACQUIRE, nullptr, 0);
    EXPECT_TRUE(watcher.Seen().empty()) << watcher.Seen()[0].text;
    EXPECT_TRUE(IsWindowEnabled(MainWindow));

    // The found source's camera data source became the default, and the
    // scan-to-file library opened that source.
    EXPECT_EQ(DefaultSource(), CameraSource());
    EXPECT_NE(SourceLog().find("CONTROL/IDENTITY/OPENDS name=Quenlor ScanModule 2.1"), std::string::npos);

    // Only the photo's own copy is left: the scan's file is gone.
    const std::vector<std::string> files = Files(photos);
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0];
    EXPECT_EQ(name.size(), 2u + 6u + 4u) << name;
    EXPECT_EQ(name.substr(0, 2), "~S");
    EXPECT_EQ(name.substr(name.size() - 4), c.extension);
    EXPECT_EQ(std::string(Card.photoPath), JoinPath(photos, name));
    EXPECT_EQ(Card.photoDesc.bitsPerPixel, c.bits);
    EXPECT_EQ(Card.photoDesc.width, 40);
    EXPECT_EQ(Card.photoDesc.height, 30);
    EXPECT_EQ(cardModified, 1);
    ASSERT_EQ(SendMessageA(DeskList, LB_GETCOUNT, 0, 0), 1);
    char listed[MAX_PATH] = "";
    SendMessageA(DeskList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(listed));
    EXPECT_EQ(std::string(listed), name);
    // The list's header takes the desk back to its buttons.
    SendMessageA(DeskWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(55, 10));
    SendMessageA(DeskWindow, WM_LBUTTONUP, 0, MAKELPARAM(55, 10));
    if (c.bits == 8) {
      // The card's photo holds the source's grey samples, top row first.
      const auto* rows = static_cast<const uint8_t*>(GlobalLock(Card.photoImage));
      ASSERT_NE(rows, nullptr);
      int wrong = 0;
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) wrong += rows[y * Card.photoDesc.bytesPerLine + x] != ((7 * x + 13 * y) & 255);
      GlobalUnlock(Card.photoImage);
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST_F(ScanTest, CancelledAndFailedScansLeaveTheCardAsItWas) {
  struct Case {
    const char* what;
    const char* source;
  } cases[] = {
      {"the user closes the source's dialog", "Announce=closedsreq\r\n"},
      {"the source cancels the transfer", "[Image]\r\nPixelType=1\r\nStripRows=4\r\nCancelAtStrip=2\r\n"},
      {"the source cannot be opened", "Open=4\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string photos = UsePhotoFolder(std::string("cancelled ") + c.what);
    Source(c.source);
    testkit::DialogWatcher watcher;
    OnCommand(IDM_ACQUIRE, nullptr, 0);
    EXPECT_TRUE(watcher.Seen().empty()) << watcher.Seen()[0].text;
    ExpectCardUnchanged();
    EXPECT_TRUE(Files(photos).empty());
    DeleteFileA(log_.c_str());
  }

  // Unsaved changes are asked about first; Cancel scans nothing.
  const std::string photos = UsePhotoFolder("unsaved");
  Source("[Image]\r\nPixelType=1\r\n");
  WriteProfileStringA("Twain", "Default Source", nullptr);
  cardModified = 1;
  testkit::DialogWatcher watcher([](const testkit::SeenDialog&) { return IDCANCEL; });
  OnCommand(IDM_ACQUIRE, nullptr, 0);
  ASSERT_EQ(watcher.Seen().size(), 1u);
  EXPECT_EQ(watcher.Seen()[0].text, "Do you want to save this card?");
  EXPECT_EQ(cardModified, 1);
  EXPECT_EQ(SourceLog().find("OPENDS"), std::string::npos);
  EXPECT_TRUE(Files(photos).empty());
  EXPECT_EQ(DefaultSource(), "");
}

// A scan the composer cannot turn into the photo stays where the scanner put
// it, and the user is told where that is.
TEST_F(ScanTest, ScansThatCannotBecomeThePhotoAreKept) {
  struct Case {
    const char* what;
    const char* source;
    const char* program;  // a program folder with the scanning libraries and only the BMP plug-in
    std::vector<std::string> messages;  // beginnings, before the one that names the kept file
  } cases[] = {
      {"no JPEG plug-in for a colour scan", "[Image]\r\nPixelType=2\r\n", "without JPEG", {"Can not create "}},
      {"a 4-bit scan", "[Image]\r\nPixelType=3\r\nBits=4\r\n", nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string photos = UsePhotoFolder(std::string("kept ") + c.what);
    if (c.program) {
      const std::string program = ProgramFolderWith(c.program, {"TQ.dll", "TQScan.dll", "bmpcodec.dll"});
      lstrcpynA(ProgramFolder, program.c_str(), sizeof ProgramFolder);
    }
    Source(c.source);
    testkit::DialogWatcher watcher;
    OnCommand(IDM_ACQUIRE, nullptr, 0);
    lstrcpynA(ProgramFolder, (testkit::InstallDir() + "\\").c_str(), sizeof ProgramFolder);
    ExpectCardUnchanged();
    const std::vector<std::string> files = Files(photos);
    ASSERT_EQ(files.size(), 1u);
    const std::string scan = JoinPath(photos, files[0]);
    EXPECT_EQ(testkit::ReadFile(scan).substr(0, 2), "BM");
    const auto seen = watcher.Seen();
    ASSERT_EQ(seen.size(), c.messages.size() + 1);
    for (size_t i = 0; i < c.messages.size(); ++i) EXPECT_EQ(seen[i].text.rfind(c.messages[i], 0), 0u) << seen[i].text;
    EXPECT_EQ(seen.back().text, "The scanned picture could not be made the photo. It is kept as " + scan);
  }
}

// The libraries come from the program folder, whatever else the library search
// would find: without the scan-to-file library there, Acquire only looks the
// source up.
TEST_F(ScanTest, LibrariesAreTheProgramFoldersOwn) {
  const std::string photos = UsePhotoFolder("look-up only");
  const std::string program = ProgramFolderWith("scanning library only", {"TQ.dll", "bmpcodec.dll"});
  lstrcpynA(ProgramFolder, program.c_str(), sizeof ProgramFolder);
  SetDllDirectoryA(testkit::InstallDir().c_str());
  Source("[Image]\r\nPixelType=1\r\n");
  testkit::DialogWatcher watcher;
  OnCommand(IDM_ACQUIRE, nullptr, 0);
  SetDllDirectoryA(nullptr);
  EXPECT_TRUE(watcher.Seen().empty()) << watcher.Seen()[0].text;
  EXPECT_EQ(DefaultSource(), CameraSource());
  EXPECT_EQ(SourceLog().find("OPENDS"), std::string::npos);
  ExpectCardUnchanged();
  EXPECT_TRUE(Files(photos).empty());

  // Without the scanning library the look-up is skipped and nothing is written.
  const std::string none = ProgramFolderWith("no libraries", {"bmpcodec.dll"});
  lstrcpynA(ProgramFolder, none.c_str(), sizeof ProgramFolder);
  SetDllDirectoryA(testkit::InstallDir().c_str());
  WriteProfileStringA("Twain", "Default Source", nullptr);
  OnCommand(IDM_ACQUIRE, nullptr, 0);
  OnCommand(IDM_SELECT_SOURCE, nullptr, 0);
  SetDllDirectoryA(nullptr);
  EXPECT_TRUE(watcher.Seen().empty()) << watcher.Seen()[0].text;
  EXPECT_EQ(DefaultSource(), "");
  ExpectCardUnchanged();
}

TEST_F(ScanTest, SelectSourceShowsTheManagersChooser) {
  Source("");
  testkit::DialogWatcher watcher([](const testkit::SeenDialog&) { return IDOK; });
  OnCommand(IDM_SELECT_SOURCE, nullptr, 0);
  ASSERT_GE(watcher.Seen().size(), 1u);
  EXPECT_EQ(watcher.Seen()[0].pressed, IDOK);
  EXPECT_TRUE(IsWindowEnabled(MainWindow));
  ExpectCardUnchanged();
  // Nothing was scanned or opened.
  EXPECT_EQ(SourceLog().find("OPENDS"), std::string::npos);
}

}  // namespace
