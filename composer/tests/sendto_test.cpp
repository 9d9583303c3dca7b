// Send To inside the test process, with the dispatcher's start recorded instead
// of carried out: the page and picture in the hand-over folder (check_sendto.py
// reads them with html.parser and Pillow), what is deleted and what stays, the
// dispatcher's path and command line as the dispatcher's own C runtime splits
// it, and every failure reported before anything is deleted or started.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fieldlist.h"
#include "glenvo.h"
#include "testkit.h"
#include "testsupport.h"

namespace {

using testkit::JoinPath;

// One recorded call, with the texts copied because the pointers belong to the caller and may be
// gone when the test reads them. RecordStart fills the fields by position, so their order matters.
struct Start {
  HWND owner;
  std::string verb, file, parameters, folder;
  INT show;
};
// Outlives a single test, so SetUp empties it and the failure cases empty it again before each
// send. Otherwise earlier starts would be counted.
std::vector<Start> starts;
// What the recorder returns. ShellExecute reports success by a value above 32, so 42 counts as
// started and SE_ERR_ACCESSDENIED, which is 5, as failed.
INT_PTR startAnswer = 42;
// Holds the card's frame while the case without a frame runs. It is null between cases, so one
// swap takes the frame out of the card and a second puts it back.
HGLOBAL heldFrame = nullptr;

// Has the signature of ShellExecuteA, so it can take that function's place in StartDispatcher.
HINSTANCE WINAPI RecordStart(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, INT show) {
  // A std::string cannot be built from a null pointer. The marker also keeps a null argument apart
  // from an empty one in the comparisons.
  auto text = [](LPCSTR value) { return value ? std::string(value) : std::string("(null)"); };
  starts.push_back({owner, text(verb), text(file), text(parameters), text(folder), show});
  return reinterpret_cast<HINSTANCE>(startAnswer);
}

// Gives an empty string when the path does not exist or the result does not fit, in which case the
// returned length is the size needed and not below MAX_PATH.
std::string ShortPath(const std::string& path) {
  char shortPath[MAX_PATH] = {};
  DWORD length = GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::string(shortPath) : std::string();
}

// The arguments as a program's C runtime hands them to it.
std::vector<std::string> SplitAsTheRuntimeDoes(const std::string& commandLine) {
  // Widens byte by byte, which is right only for ASCII text such as these tests use.
  std::wstring wide(commandLine.begin(), commandLine.end());
  int count = 0;
  // A program name goes in front because CommandLineToArgvW reads the first argument by simpler
  // rules, without backslash escapes. The switches are then split as ordinary arguments.
  LPWSTR* arguments = CommandLineToArgvW((L"Parcelo.EXE " + wide).c_str(), &count);
  std::vector<std::string> split;
  for (int i = 0; i < count; ++i) {
    std::wstring argument(arguments[i]);
    split.emplace_back(argument.begin(), argument.end());
  }
  // The pointers and their texts are one block owned by the caller, so it is freed only after the
  // copies are made.
  LocalFree(arguments);
  return split;
}

// Lists files and subfolders of one level. The sort goes by byte value, so card0001.JPG comes
// before card0001.htm, and a missing folder gives an empty list.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE walk = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (walk == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(walk, &found));
  FindClose(walk);
  std::sort(names.begin(), names.end());
  return names;
}

// A program folder with a long name and blanks, the JPEG plug-in and a stand-in
// dispatcher in it, and its hand-over folder below it; the start card of the kit.
class SendToTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitComposerForTest();
    program_ = JoinPath(testkit::TestOut(), "my program folder");
    handOver_ = JoinPath(program_, "hand over files");
    CreateDirectoryA(program_.c_str(), nullptr);
    CreateDirectoryA(handOver_.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(JoinPath(testkit::InstallDir(), "jpgcodec.dll").c_str(),
                          JoinPath(program_, "jpgcodec.dll").c_str(), FALSE));
    // The file only has to exist: SendCard reports a missing dispatcher itself, and RecordStart
    // never runs it.
    ASSERT_TRUE(testkit::WriteFile(JoinPath(program_, "Parcelo.EXE"), "MZ stand-in"));
    lstrcpynA(ProgramFolder, (program_ + "\\").c_str(), sizeof ProgramFolder);
    lstrcpynA(Settings.tempPath, (handOver_ + "\\").c_str(), sizeof Settings.tempPath);
    ResetCard();
    ASSERT_EQ(ReadCardFile(nullptr, JoinPath(testkit::InstallDir(), "Cards\\GREETING.CTP").c_str()), kCardRead);
    cardModified = 0;
    starts.clear();
    startAnswer = 42;
    // From here on a send starts no program. TearDown puts ShellExecuteA back, and googletest runs
    // it even when an assertion in SetUp fails.
    StartDispatcher = RecordStart;
  }
  void TearDown() override {
    StartDispatcher = ShellExecuteA;
    lstrcpynA(ProgramFolder, (testkit::TestOut() + "\\").c_str(), sizeof ProgramFolder);
    Settings.tempPath[0] = '\0';
    ResetCard();
  }

  std::string HandOver(const char* name) const { return JoinPath(handOver_, name); }

  std::string program_, handOver_;
};

TEST_F(SendToTest, PageAndPictureReplaceWhatTheHandOverFolderHeld) {
  ASSERT_TRUE(testkit::WriteFile(HandOver("card0001.htm"), "an earlier page"));
  ASSERT_TRUE(testkit::WriteFile(HandOver("left over.txt"), "from an earlier send"));
  // A subfolder with a file in it shows that the clearing removes files of the top level only.
  CreateDirectoryA(HandOver("kept").c_str(), nullptr);
  ASSERT_TRUE(testkit::WriteFile(HandOver("kept\\inner.txt"), "inner"));
  const uint32_t fields = FieldList.count;

  testkit::DialogWatcher watcher;
  SendCard(nullptr);
  // The text after << is evaluated only when the check fails, so index 0 is not read from an empty
  // list.
  EXPECT_TRUE(watcher.Seen().empty()) << watcher.Seen()[0].text;
  EXPECT_EQ(Listing(handOver_), (std::vector<std::string>{"card0001.JPG", "card0001.htm", "kept"}));
  EXPECT_EQ(testkit::ReadFile(HandOver("kept\\inner.txt")), "inner");
  // Sending changes nothing of the card.
  EXPECT_EQ(cardModified, 0);
  EXPECT_EQ(FieldList.count, fields);
  EXPECT_NE(Card.frameImage, nullptr);

  ASSERT_EQ(starts.size(), 1u);
  const Start& start = starts[0];
  const std::string shortHandOver = ShortPath(handOver_);
  // Checked first because an empty result would pass the search for blanks below without proving
  // anything.
  ASSERT_FALSE(shortHandOver.empty());
  // The folder stands unquoted in the expected parameters, so a blank in it would split it into
  // two arguments.
  EXPECT_EQ(shortHandOver.find(' '), std::string::npos) << shortHandOver;
  // The dispatcher is looked for in the short form's parent folder.
  EXPECT_EQ(start.file, ShortPath(program_) + "\\Parcelo.EXE");
  EXPECT_EQ(start.verb, "(null)");
  EXPECT_EQ(start.folder, "(null)");
  EXPECT_EQ(start.show, SW_SHOW);
  EXPECT_EQ(start.parameters, "/d " + shortHandOver + " /s crevlo.exe /cmd card0001.htm");
}

// Folders as Send To gets them, and what the dispatcher's runtime makes of the
// command line: the folder arrives whole, blanks and all, without the closing
// backslash that would otherwise escape a closing quote.
TEST_F(SendToTest, DispatcherLineSurvivesTheCommandLineParsing) {
  struct Case {
    const char* folder;
    const char* program;  // nullptr: the folder has no parent
    const char* argument;
  } cases[] = {
      {"C:\\PROG\\TEMP\\", "C:\\PROG\\Parcelo.EXE", "C:\\PROG\\TEMP"},
      {"C:\\A B\\HAND OVER\\", "C:\\A B\\Parcelo.EXE", "C:\\A B\\HAND OVER"},
      {"\\\\SERVER\\SHARE\\T\\", "\\\\SERVER\\SHARE\\Parcelo.EXE", "\\\\SERVER\\SHARE\\T"},
      {"C:\\", nullptr, "C:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    char program[kHandOverPathSize] = "";
    // A drive root has no parent to look in, so DispatcherPath must return FALSE for it.
    EXPECT_EQ(DispatcherPath(c.folder, program) != FALSE, c.program != nullptr);
    if (c.program) {
      EXPECT_STREQ(program, c.program);
    }
    // The fixed switches and names take 35 characters, so 64 leaves room for them, a pair of
    // quotes and the terminator.
    char line[kHandOverPathSize + 64];
    DispatcherCommandLine(c.folder, line, sizeof line);
    EXPECT_EQ(SplitAsTheRuntimeDoes(line),
              (std::vector<std::string>{"Parcelo.EXE", "/d", c.argument, "/s", "crevlo.exe", "/cmd", "card0001.htm"}))
        << line;
  }
}

TEST_F(SendToTest, FailuresAreReportedBeforeAnythingIsDeletedOrStarted) {
  const std::string aFile = JoinPath(testkit::TestOut(), "not a folder.txt");
  ASSERT_TRUE(testkit::WriteFile(aFile, "file"));
  // The first three characters of a path with a drive letter are its root, such as C:\.
  const std::string root = testkit::TestOut().substr(0, 3);
  const std::string plugin = JoinPath(program_, "jpgcodec.DLL");
  const std::string photos = JoinPath(program_, "Photos");
  CreateDirectoryA(photos.c_str(), nullptr);
  // The page of an earlier test may still be there, and its absence is what shows below that a
  // failed send wrote nothing.
  DeleteFileA(HandOver("card0001.htm").c_str());
  struct Case {
    const char* what;
    std::string tempPath;
    std::string expected;  // the message's beginning
    // Plain function pointers accept only lambdas without captures, so the program folder comes as
    // an argument and the frame is parked in heldFrame.
    void (*arrange)(const std::string& program);
    void (*undo)(const std::string& program);
  };
  auto none = [](const std::string&) {};
  const std::vector<Case> cases = {
      {"no hand-over folder set", "", "No folder for sending cards is set (TempPath)!", none, none},
      {"a folder that is not there", handOver_ + "\\missing\\", "The folder " + handOver_ + "\\missing\\ cannot be used",
       none, none},
      {"a file", aFile + "\\", "The folder " + aFile + "\\ cannot be used", none, none},
      {"the program's own folder", program_ + "\\", "The folder " + program_ + "\\ cannot be used", none, none},
      {"the root above the program", root, "The folder " + root + " cannot be used", none, none},
      {"the photo folder", photos + "\\", "The folder " + photos + "\\ cannot be used", none, none},
      {"no dispatcher beside the hand-over folder", handOver_ + "\\",
       "Can not start the mail dispatcher " + ShortPath(program_) + "\\Parcelo.EXE!",
       [](const std::string& p) { MoveFileA((p + "\\Parcelo.EXE").c_str(), (p + "\\Parcelo.away").c_str()); },
       [](const std::string& p) { MoveFileA((p + "\\Parcelo.away").c_str(), (p + "\\Parcelo.EXE").c_str()); }},
      {"no JPEG plug-in", handOver_ + "\\", "The JPEG plug-in " + plugin + " is missing",
       [](const std::string& p) { MoveFileA((p + "\\jpgcodec.dll").c_str(), (p + "\\jpgcodec.away").c_str()); },
       [](const std::string& p) { MoveFileA((p + "\\jpgcodec.away").c_str(), (p + "\\jpgcodec.dll").c_str()); }},
      {"a card without its frame", handOver_ + "\\", "The card lacks its wallpaper or frame",
       [](const std::string&) { std::swap(Card.frameImage, heldFrame); },
       [](const std::string&) { std::swap(Card.frameImage, heldFrame); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each folder gets its marker anew for every case, so a wrong deletion shows whichever of the
    // three the setting points to.
    for (const std::string& folder : {handOver_, program_, photos}) {
      ASSERT_TRUE(testkit::WriteFile(JoinPath(folder, "stale.txt"), "stays"));
    }
    lstrcpynA(Settings.tempPath, c.tempPath.c_str(), sizeof Settings.tempPath);
    lstrcpynA(Settings.photoPath, (photos + "\\").c_str(), sizeof Settings.photoPath);
    c.arrange(program_);
    starts.clear();
    testkit::DialogWatcher watcher;
    SendCard(nullptr);
    // Undone before the first assertion, because a failing ASSERT leaves the test at once and
    // would keep the file moved or the frame out of the card.
    c.undo(program_);
    ASSERT_EQ(watcher.Seen().size(), 1u);
    // rfind with position 0 matches only at the start, so the message may go on after the expected
    // beginning.
    EXPECT_EQ(watcher.Seen()[0].text.rfind(c.expected, 0), 0u) << watcher.Seen()[0].text;
    EXPECT_EQ(watcher.Seen()[0].title, "Vimble! Glenvo");
    EXPECT_TRUE(starts.empty());
    for (const std::string& folder : {handOver_, program_, photos}) {
      EXPECT_EQ(testkit::ReadFile(JoinPath(folder, "stale.txt")), "stays") << folder;
    }
    EXPECT_FALSE(testkit::FileExists(HandOver("card0001.htm")));
  }
  // TearDown does not reset the photo folder, so it is done here.
  lstrcpyA(Settings.photoPath, "C:\\Kit\\Photos\\");

  // A dispatcher that cannot be started is reported after the files were written.
  lstrcpynA(Settings.tempPath, (handOver_ + "\\").c_str(), sizeof Settings.tempPath);
  startAnswer = SE_ERR_ACCESSDENIED;
  testkit::DialogWatcher watcher;
  SendCard(nullptr);
  ASSERT_EQ(watcher.Seen().size(), 1u);
  EXPECT_EQ(watcher.Seen()[0].text, "Can not start the mail dispatcher " + ShortPath(program_) + "\\Parcelo.EXE!");
  EXPECT_EQ(starts.size(), 1u);
  EXPECT_TRUE(testkit::FileExists(HandOver("card0001.htm")));
  // The last pass of the loop wrote this file, so its absence shows that the folder was cleared
  // before the start was tried.
  EXPECT_FALSE(testkit::FileExists(HandOver("stale.txt")));
}

}  // namespace
