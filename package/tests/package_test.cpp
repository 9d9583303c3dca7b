// Self-showing packages end to end: the builder writes them from a folder or a
// list, the viewer unpacks them under Wine, the zip and unzip layers round-trip
// and refuse what would land outside their folder. check_package.py then reads
// the packages written here with its own reader and compares the trees.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "package/builder.h"
#include "package/zipblocks.h"
#include "package/zipformat.h"
#include "package_crafting.h"
#include "testkit.h"

namespace {

using crafting::Listing;
using crafting::Pattern;
using testkit::JoinPath;

// Turns a name into a path below the test output folder. The name may hold backslashes of its own,
// so Out("hostile\\evil.txt") names a file one folder down.
std::string Out(const std::string& name) { return JoinPath(testkit::TestOut(), name); }

// Makes a folder together with its missing parents by cutting the path at one backslash after
// another. The search starts at index 3 to step over the "\" of a drive root: "C:\a\b" gives
// "C:\a" first and then the whole path. Results are ignored because a folder that is already there
// makes CreateDirectoryA fail, and callers repeat folders freely.
void MakeFolders(const std::string& path) {
  for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
    CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
  // The loop stops at the last backslash, so the final folder still has to be made here.
  CreateDirectoryA(path.c_str(), nullptr);
}

// Writes a file and makes its folder first. The path must hold a backslash: without one, substr
// would take the whole name and a folder would be made where the file belongs.
void Put(const std::string& path, const std::string& bytes) {
  MakeFolders(path.substr(0, path.find_last_of('\\')));
  // ASSERT_TRUE returns from Put alone, not from the test that called it. The failure is recorded
  // with the path and the caller carries on.
  ASSERT_TRUE(testkit::WriteFile(path, bytes)) << path;
}

// True for a file and for a folder alike. A path whose attributes cannot be read counts as absent.
bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Taken before and after calls into the libraries, which run in the test's own process: a folder
// they changed and did not put back would shift the relative paths of whatever runs next.
std::string CurrentFolder() {
  char folder[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, folder);
  return folder;
}

// The tree every folder package is made of (check_package.py compares against it).
void MakeSourceTree(const std::string& root) {
  Put(root + "\\card0001.htm", "<html><body><img src=\"photo.jpg\"></body></html>\r\n");
  Put(root + "\\photo.jpg", Pattern(200000, 7));
  // A long run of one letter deflates to very little, while the pattern files beside it hold
  // nothing for deflate to gain from, so one package carries both kinds.
  Put(root + "\\text.log", std::string(100000, 'a') + "end of the log\r\n");
  // An entry without data: name and header have to survive although there is nothing to copy.
  Put(root + "\\empty.txt", "");
  Put(root + "\\name with blanks.txt", "a name with blanks\r\n");
  // Three sizes around 32,768 bytes, one below, exact and one above, so that an error at the edge
  // of a block of that size shows as a changed file. Different seeds keep the three contents
  // apart.
  Put(root + "\\sized\\block32767.bin", Pattern(32767, 1));
  Put(root + "\\sized\\block32768.bin", Pattern(32768, 2));
  Put(root + "\\sized\\block32769.bin", Pattern(32769, 3));
  Put(root + "\\deep\\er\\nest\\leaf.txt", "leaf\r\n");
  // Put would leave a file in it, so the folder is made directly. It reaches the unpacked tree
  // only if folders are carried as records of their own.
  MakeFolders(root + "\\empty folder");
}

// What one build is told. Tests fill it by position, as in {source_, package, ""}, so the order of
// the fields is part of its use: swapping two of the strings would still compile and send the
// paths to the wrong keys.
struct Settings {
  std::string sourceFolder;
  std::string output;
  std::string command;
  std::vector<std::string> files;
  int count = -1;  // -1: the number of files
};

// Writes the settings as an ini file and hands the path back, so that the call can stand inside
// the call of the builder. An empty output or command still gets its key, with nothing after the
// "=".
std::string WriteSettings(const std::string& path, const Settings& settings) {
  // Several tests write the same settings file again for their next build. A file that is not
  // there yet is no error, so the result is ignored.
  DeleteFileA(path.c_str());
  std::string text = "[Parcelo]\r\nDeleteAttach=1\r\nDestDir=" + settings.output + "\r\n";
  // Without a source folder the key is left out altogether instead of being written empty; such
  // settings describe a list package, or nothing to do when the list is empty too.
  if (!settings.sourceFolder.empty()) text += "SrcDir=" + settings.sourceFolder + "\r\n";
  text += "CmdLine=" + settings.command + "\r\n[Source Files]\r\n";
  // A count of 0 or more overrides the real number, which lets a test announce more files than it
  // names: count 2 with one name writes "Source Files=2" and just "file1=".
  int count = settings.count >= 0 ? settings.count : static_cast<int>(settings.files.size());
  text += "Source Files=" + std::to_string(count) + "\r\n";
  // The keys count from 1, so files[0] becomes "file1".
  for (size_t i = 0; i < settings.files.size(); ++i)
    text += "file" + std::to_string(i + 1) + "=" + settings.files[i] + "\r\n";
  testkit::WriteFile(path, text);
  return path;
}

// The installed builder, loaded the way the dispatcher finds it.
class Builder {
 public:
  // Loads the library from the given folder and looks up both entry points. Nothing is reported
  // here: a failed load or lookup leaves null pointers, and callers have to check ok() before
  // building.
  explicit Builder(const std::string& folder = testkit::InstallDir()) {
    std::string path = JoinPath(folder, "Bindoro32.dll");
    // With this flag Windows looks for the library's own imports in the library's folder instead
    // of the test program's. That is what makes a copy in another folder work with the files
    // beside it; the path has to be absolute for it.
    module_ = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module_) {
      // decltype takes the signature from the declared function, so a changed declaration shows up
      // where the pointer is called. The step through void* keeps compilers from warning about a
      // cast between unrelated function types.
      makeExe32_ = reinterpret_cast<decltype(&MakeEXE32)>(
          reinterpret_cast<void*>(GetProcAddress(module_, "MakeEXE32")));
      makeExe_ = reinterpret_cast<decltype(&MakeEXE)>(
          reinterpret_cast<void*>(GetProcAddress(module_, "MakeEXE")));
    }
  }
  // Gives back the load taken in the constructor. The function pointers and module() must not be
  // used after this, and an ImportPatch on the module has to be gone by then.
  ~Builder() {
    if (module_) FreeLibrary(module_);
  }
  bool ok() const { return makeExe32_ && makeExe_; }
  HMODULE module() const { return module_; }
  // An empty name is passed as a null pointer, which makes the builder read the default settings
  // file in its own folder. The last argument is 1 in every call made from here.
  int Make32(const std::string& settings, int zipOption = 0) {
    return makeExe32_(settings.empty() ? nullptr : settings.c_str(), zipOption, 1);
  }
  // Unlike Make32, an empty name is passed on as an empty string and not as null.
  int Make16(const std::string& settings) { return makeExe_(settings.c_str()); }

 private:
  HMODULE module_ = nullptr;
  decltype(&MakeEXE32) makeExe32_ = nullptr;
  decltype(&MakeEXE) makeExe_ = nullptr;
};

// Starts a package (or the viewer) and waits for its end; the exit code. Any
// box it shows is answered and recorded in `seen`; without `seen` none may come.
DWORD RunPackage(const std::string& package, const std::string& args,
                 std::vector<testkit::SeenDialog>* seen = nullptr,
                 testkit::DialogAnswer answer = testkit::DefaultAnswer) {
  // Made before the process starts, so that it is ready as soon as the process id is known. The
  // answer function decides what each box is told.
  testkit::DialogWatcher watcher(answer);
  testkit::Process process;
  // A package that did not start gives 0xDEAD and one without an exit code 0xBEEF. No test expects
  // either value, so both end in a failed comparison. In the first case `seen` is left as it was.
  if (!process.Start(package, args, testkit::TestOut())) return 0xDEAD;
  watcher.Watch(process.Pid());
  DWORD code = 0xBEEF;
  // A package still running after 30 seconds is ended, so one that hangs costs a failed test and
  // not the whole run.
  if (!process.WaitForExit(30000, &code)) process.Kill();
  // The list is replaced, not added to, so one vector can serve several runs and its size counts
  // the boxes of the latest one.
  if (seen) {
    *seen = watcher.Seen();
  } else {
    // ADD_FAILURE does not stop the function: each unexpected box is reported and the exit code
    // still goes back to the caller.
    for (const testkit::SeenDialog& box : watcher.Seen())
      ADD_FAILURE() << "unexpected box \"" << box.title << "\": " << box.text;
  }
  return code;
}

// TEMP as the programs started meanwhile see it.
class ScopedTemp {
 public:
  // Changes the variable for the whole test process, because a child process inherits its
  // environment from there. It therefore has to be in place before RunPackage starts the child.
  explicit ScopedTemp(const std::string& value) {
    DWORD length = GetEnvironmentVariableA("TEMP", saved_, MAX_PATH);
    // The call returns 0 when nothing is set and the needed size when the buffer is too small, so
    // a length strictly between 0 and MAX_PATH means that saved_ holds the value.
    had_ = length > 0 && length < MAX_PATH;
    SetEnvironmentVariableA("TEMP", value.c_str());
  }
  // A null value removes the variable, which restores the state of a TEMP that was not set before.
  ~ScopedTemp() { SetEnvironmentVariableA("TEMP", had_ ? saved_ : nullptr); }

 private:
  char saved_[MAX_PATH] = {};
  bool had_ = false;
};

// Keeps a path with blanks together as one argument. Quotes inside the text are not escaped, which
// is enough for paths because Windows names cannot hold them.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A name in the ANSI code page, as a package or an archive carries it.
std::string Ansi(const std::wstring& text) {
  char bytes[MAX_PATH] = {};
  // The length is passed explicitly, so no closing zero is converted or counted and the return
  // value is the exact number of bytes. On failure it is 0 and the result is an empty string.
  int length = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), bytes,
                                   sizeof bytes, nullptr, nullptr);
  return std::string(bytes, length > 0 ? length : 0);
}

std::string ViewerBytes() {
  return testkit::ReadFile(JoinPath(testkit::InstallDir(), "Pandor32.exe"));
}

std::string UnzipLibraryBytes() {
  return testkit::ReadFile(JoinPath(testkit::InstallDir(), "unpack.dll"));
}

// Works out the name the builder gives its temporary archive: the thread id's last five digits,
// filled up with zeros. Thread 1234 gives "ZIP01234.zip" and thread 123456 gives "ZIP23456.zip".
// It has to be called on the thread that runs the build, otherwise the checks look for the wrong
// file.
std::string TemporaryArchiveName() {
  char name[32];
  std::snprintf(name, sizeof name, "ZIP%05lu.zip",
                static_cast<unsigned long>(GetCurrentThreadId() % 100000));
  return name;
}

// ---------------------------------------------------------------------------
// The builder

class BuilderTest : public ::testing::Test {
 protected:
  // Runs before each test; a fatal failure here keeps the test body from running, so the bodies
  // can use builder_ without asking again.
  void SetUp() override {
    ASSERT_TRUE(builder_.ok()) << "Bindoro32.dll with MakeEXE32 and MakeEXE";
    source_ = Out("source");
    // The tree is made once and then shared by the tests that follow. A test that leaves something
    // in it changes the input of later ones, which is why the failing case with its output inside
    // the source folder checks that nothing stays behind.
    if (!Exists(source_)) MakeSourceTree(source_);
  }
  Builder builder_;
  std::string source_;
};

TEST_F(BuilderTest, FolderPackageUnpacksToTheSameTreeUnderTheViewer) {
  // The builder has to enter the source folder to pack it, so the current folder is compared after
  // the call.
  std::string before = CurrentFolder();
  // No process id is given to this watcher: the builder runs inside the test process, and a box
  // would come from there.
  testkit::DialogWatcher watcher;
  std::string package = Out("pkg_folder.exe");
  Settings settings{source_, package, ""};
  // Fatal on failure, because the rest of the test needs the package.
  ASSERT_EQ(builder_.Make32(WriteSettings(Out("folder.ini"), settings)), 1);
  EXPECT_EQ(CurrentFolder(), before);
  EXPECT_FALSE(Exists(Out(TemporaryArchiveName())));
  EXPECT_TRUE(watcher.Seen().empty());

  // A second build on the same thread reuses the temporary archive name.
  ASSERT_EQ(builder_.Make32(WriteSettings(Out("folder.ini"), settings)), 1);

  // The blank in the name also tests that the viewer takes a quoted folder as one argument.
  std::string target = Out("unpacked folder");
  EXPECT_EQ(RunPackage(package, "/s " + Quoted(target)), 1u);
  EXPECT_TRUE(Exists(target + "\\sized\\block32768.bin"));
  // The viewer keeps neither the unzip library nor the archive.
  for (const std::string& name : Listing(target)) {
    // No name at the top of the source tree begins with "tmp" or "ZIP", so a match can only be
    // something the unpacking left behind.
    EXPECT_NE(name.substr(0, 3), "tmp") << name;
    EXPECT_NE(name.substr(0, 3), "ZIP") << name;
    EXPECT_NE(name, "unpack.dll");
  }
  // check_package.py: diff -r source "unpacked folder", layout of pkg_folder.exe.
}

TEST_F(BuilderTest, ListPackageCarriesTheListedFilesUnderTheirNames) {
  // The settings name no source folder here, just two files by full path, one of them with blanks
  // in its name. The second argument of Make32 is 1 for both packages of this test.
  ASSERT_EQ(builder_.Make32(WriteSettings(
                Out("list.ini"), {"", Out("pkg_list.exe"), "photo.jpg",
                                  {source_ + "\\photo.jpg", source_ + "\\name with blanks.txt"}}),
                            1),
            1);
  // "Source Files" 2 with only file1 given: the second name is empty and adds nothing.
  Settings gap{"", Out("pkg_gap.exe"), "photo.jpg", {source_ + "\\photo.jpg"}, 2};
  ASSERT_EQ(builder_.Make32(WriteSettings(Out("gap.ini"), gap), 1), 1);
  // check_package.py reads both.
}

// The two entry points answer the same empty job differently: MakeEXE32 returns 1 and MakeEXE
// returns 0. Callers may depend on either, so both values are fixed here.
TEST_F(BuilderTest, NothingToDoAnswersOneAndWritesNothing) {
  testkit::DialogWatcher watcher;
  std::string package = Out("nothing.exe");
  // Output and command are given but neither a source folder nor a file. A command alone does not
  // make a package.
  EXPECT_EQ(builder_.Make32(WriteSettings(Out("nothing.ini"), {"", package, "x.htm", {}})), 1);
  EXPECT_FALSE(Exists(package));
  // Reads the settings file written for the call before.
  EXPECT_EQ(builder_.Make16(Out("nothing.ini")), 0);
  EXPECT_TRUE(watcher.Seen().empty());
}

// Runs one kind of failure after another with the same builder, so state left over from one case
// would also disturb the next.
TEST_F(BuilderTest, FailuresAnswerZeroAndLeaveNoPackage) {
  testkit::DialogWatcher watcher;
  std::string before = CurrentFolder();
  struct Case {
    const char* what;
    Settings settings;
    std::string told;  // the file "Could not open file" names; none when empty
  } cases[] = {
      {"empty output path", {source_, "", ""}, ""},
      {"output in a missing folder", {source_, Out("no such folder\\pkg.exe"), ""}, ""},
      {"source folder that cannot be entered", {Out("no such source"), Out("bad_source.exe"), ""}, ""},
      {"listed file that does not exist",
       {"", Out("bad_list.exe"), "", {source_ + "\\photo.jpg", Out("missing.jpg")}},
       Out("missing.jpg")},
      // The package itself is then open in the folder being packed; never zipped in.
      {"output inside the source folder", {source_, source_ + "\\inside.exe", ""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The watcher collects boxes over all the cases, so the number seen so far is kept and the
    // case is judged by the increase: one when a file is to be named, otherwise none.
    const size_t boxes = watcher.Seen().size();
    EXPECT_EQ(builder_.Make32(WriteSettings(Out("failing.ini"), c.settings)), 0);
    // The first case has an empty output path, so there is no file to look for.
    if (!c.settings.output.empty()) {
      EXPECT_FALSE(Exists(c.settings.output));
    }
    // Checked inside the loop, so that the case that failed to go back is the one named by the
    // trace.
    EXPECT_EQ(CurrentFolder(), before);
    const std::vector<testkit::SeenDialog> seen = watcher.Seen();
    // Fatal, because back() on an empty list would be undefined.
    ASSERT_EQ(seen.size(), boxes + (c.told.empty() ? 0 : 1));
    if (!c.told.empty()) {
      EXPECT_EQ(seen.back().title, "Could not open file");
      EXPECT_EQ(seen.back().text, c.told);
    }
  }
  // The temporary archive could lie in the folder being packed or in the output folder, so both
  // are searched.
  EXPECT_FALSE(Exists(source_ + "\\" + TemporaryArchiveName()));
  EXPECT_FALSE(Exists(Out(TemporaryArchiveName())));
}

// The old package has to survive until a new one is complete. The test compares the bytes of the
// package and the names in its folder after each failed build.
TEST_F(BuilderTest, AFailedBuildLeavesThePreviousPackageByteForByte) {
  testkit::DialogWatcher watcher;
  std::string package = Out("kept.exe");
  ASSERT_EQ(builder_.Make32(WriteSettings(Out("kept.ini"), {source_, package, "card0001.htm"})), 1);
  const std::string previous = testkit::ReadFile(package);
  ASSERT_FALSE(previous.empty());
  // Taken after the first build, when both the settings file and the package exist. Later builds
  // rewrite kept.ini under the same name, so an unchanged listing means that no new file was left.
  const std::vector<std::string> folderBefore = Listing(testkit::TestOut());
  struct Case {
    const char* what;
    Settings settings;
  } cases[] = {
      {"source folder that cannot be entered", {Out("no such source"), package, ""}},
      {"listed file that does not exist", {"", package, "", {source_ + "\\photo.jpg", Out("missing.jpg")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(builder_.Make32(WriteSettings(Out("kept.ini"), c.settings)), 0);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print two whole binary packages on a
    // difference.
    EXPECT_TRUE(testkit::ReadFile(package) == previous) << "the earlier package changed";
    EXPECT_EQ(Listing(testkit::TestOut()), folderBefore);  // no temporary file left behind
  }
  // A read-only package is not replaced by a build that would succeed (the
  // system's move lets it through under Wine run as root).
  ASSERT_TRUE(SetFileAttributesA(package.c_str(), FILE_ATTRIBUTE_READONLY));
  // These settings are valid, and the same ones succeed further down. The read-only attribute is
  // therefore the one thing that can make this build fail.
  EXPECT_EQ(builder_.Make32(WriteSettings(Out("kept.ini"), {"", package, "", {source_ + "\\empty.txt"}})), 0);
  EXPECT_TRUE(testkit::ReadFile(package) == previous) << "the read-only package changed";
  // Masked, so other attributes the file system may set do not matter. The attribute must still be
  // there: a builder that cleared it first would have altered the old package even without
  // replacing it.
  EXPECT_EQ(GetFileAttributesA(package.c_str()) & FILE_ATTRIBUTE_READONLY, DWORD(FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(Listing(testkit::TestOut()), folderBefore);
  // Without this the replacing build below would be refused in the same way.
  ASSERT_TRUE(SetFileAttributesA(package.c_str(), FILE_ATTRIBUTE_NORMAL));
  // A build that succeeds replaces it.
  ASSERT_EQ(builder_.Make32(WriteSettings(Out("kept.ini"), {"", package, "", {source_ + "\\empty.txt"}})), 1);
  EXPECT_FALSE(testkit::ReadFile(package) == previous);
  EXPECT_EQ(Listing(testkit::TestOut()), folderBefore);
  // The missing listed file was named; nothing else was said.
  ASSERT_EQ(watcher.Seen().size(), 1u);
  EXPECT_EQ(watcher.Seen()[0].text, Out("missing.jpg"));
}

// Needs a small file system that can be filled up; the test is skipped where there is none. The
// steps depend on each other: a small package while there is room, then the filler, then a larger
// package that no longer fits.
TEST_F(BuilderTest, ABuildOnAFullDiskLeavesThePreviousPackageByteForByte) {
  const std::string disk = testkit::SmallDisk();
  if (disk.empty()) GTEST_SKIP() << "no small file system to fill (see tests/rig/smalldisk)";
  std::string package = testkit::JoinPath(disk, "card.exe");
  // Made from the empty file to stay as small as a package can be here. The build of the whole
  // tree later needs clearly more room, at least for the 200,000 pattern bytes of photo.jpg.
  ASSERT_EQ(builder_.Make32(WriteSettings(Out("full.ini"), {"", package, "", {source_ + "\\empty.txt"}})), 1);
  const std::string previous = testkit::ReadFile(package);
  const std::string filler = testkit::FillDisk(disk);
  ASSERT_FALSE(filler.empty());
  // Listed after filling, so the filler is part of the expected names and a left-over temporary
  // file would be the difference.
  const std::vector<std::string> diskBefore = Listing(disk);

  testkit::DialogWatcher watcher;
  EXPECT_EQ(builder_.Make32(WriteSettings(Out("full.ini"), {source_, package, "card0001.htm"})), 0);
  EXPECT_TRUE(testkit::ReadFile(package) == previous) << "the earlier package changed";
  EXPECT_EQ(Listing(disk), diskBefore);

  // With room again the same build goes through.
  ASSERT_TRUE(DeleteFileA(filler.c_str()));
  EXPECT_EQ(builder_.Make32(WriteSettings(Out("full.ini"), {source_, package, "card0001.htm"})), 1);
  // The larger size shows that the tree really replaced the package made from the empty file.
  EXPECT_GT(testkit::ReadFile(package).size(), previous.size());
}

TEST_F(BuilderTest, AnArchiveOfThatNameIsNeitherUsedNorRemoved) {
  // Another file holds the temporary archive's name: the build fails, that
  // file stays as it was and it never goes into a package.
  std::string archive = Out(TemporaryArchiveName());
  // The builder works out the same name because it runs on this thread, so the file is in its way
  // when the build starts.
  Put(archive, "someone else's file");
  std::string package = Out("taken.exe");
  EXPECT_EQ(builder_.Make32(WriteSettings(Out("taken.ini"), {source_, package, ""})), 0);
  EXPECT_EQ(testkit::ReadFile(archive), "someone else's file");
  EXPECT_FALSE(Exists(package));
  // Has to go: as this test shows, a build on this thread fails as long as the name is taken, and
  // the following tests build on the same thread.
  DeleteFileA(archive.c_str());
}

// A copy of the builder in a folder without the viewer, with the 16-bit parts.
class BuilderCopyTest : public BuilderTest {
 protected:
  // Adds a second, incomplete installation to what BuilderTest sets up. The base version must be
  // called, as it makes the source tree and sets source_, which these tests pack.
  void SetUp() override {
    BuilderTest::SetUp();
    library_ = Out("builder copy");
    MakeFolders(library_);
    // Pandor32.exe is left out on purpose, because the test of the missing viewer depends on its
    // absence. Copying with FALSE overwrites the files from the test before; by then its local
    // Builder has released the library.
    for (const char* name : {"Bindoro32.dll", "pack.dll"})
      ASSERT_TRUE(CopyFileA(JoinPath(testkit::InstallDir(), name).c_str(),
                            (library_ + "\\" + name).c_str(), FALSE));
  }
  std::string library_;
};

TEST_F(BuilderCopyTest, MissingViewerIsReportedAndTheDefaultSettingsFileIsUsed) {
  std::string package = Out("no_viewer.exe");
  // Placed beside the copied library under the default name, since no path will be passed that
  // could point to it.
  WriteSettings(library_ + "\\ZOVeru.ini", {source_, package, ""});
  testkit::DialogWatcher watcher;
  Builder copy(library_);
  ASSERT_TRUE(copy.ok());
  // Make32 turns the empty string into a null pointer, which selects the default settings file.
  EXPECT_EQ(copy.Make32(""), 0);
  ASSERT_EQ(watcher.Seen().size(), 1u);
  EXPECT_EQ(watcher.Seen()[0].title, "Could not open file");
  EXPECT_EQ(watcher.Seen()[0].text, library_ + "\\Pandor32.exe");
  EXPECT_FALSE(Exists(package));
  // A package that was there before is kept as it was.
  Put(package, "an earlier package");
  // The same failing build again, this time with a file at the output path. It shows that a
  // failure does not remove what it did not write.
  EXPECT_EQ(copy.Make32(""), 0);
  EXPECT_EQ(testkit::ReadFile(package), "an earlier package");
}

TEST_F(BuilderCopyTest, SixteenBitPackageIsZippedUnderTheOutputName) {
  // Placeholders are enough, as the 16-bit programs are packed here and not run. Their names
  // differ from the 32-bit viewer's, so they do not disturb the test that needs that one missing.
  Put(library_ + "\\Pandor.exe", "MZ sixteen-bit viewer stand-in");
  Put(library_ + "\\lzexpand.dlx", "expander stand-in");
  Builder copy(library_);
  ASSERT_TRUE(copy.ok());
  std::string package = Out("pkg16.exe");
  EXPECT_EQ(copy.Make16(WriteSettings(Out("pkg16.ini"), {source_, package, "card0001.htm"})), 1);
  EXPECT_TRUE(Exists(package));
  // substr(3, 5) cuts the five digits out of the archive name: "ZIP01234.zip" gives
  // "ZIP01234.exe". A program of that name must not stay in the output folder beside the finished
  // package.
  EXPECT_FALSE(Exists(Out("ZIP" + TemporaryArchiveName().substr(3, 5) + ".exe")));
  // check_package.py opens the archive and reads the 16-bit layout inside.
}

// ---------------------------------------------------------------------------
// The zip and unzip layers

class Layers : public ::testing::Test {
 protected:
  // Loads both libraries and remembers the current folder, because these tests change it: names
  // such as "*.*" count from there when packing, and unpacking writes there.
  void SetUp() override {
    pack_ = LoadLibraryA(JoinPath(testkit::InstallDir(), "pack.dll").c_str());
    unpack_ = LoadLibraryA(JoinPath(testkit::InstallDir(), "unpack.dll").c_str());
    ASSERT_TRUE(pack_ && unpack_);
    zip_ = reinterpret_cast<ZipDllExecProc>(reinterpret_cast<void*>(GetProcAddress(pack_, "ZipDllExec")));
    unzip_ = reinterpret_cast<UnzDllExecProc>(
        reinterpret_cast<void*>(GetProcAddress(unpack_, "UnzDllExec")));
    ASSERT_TRUE(zip_ && unzip_);
    before_ = CurrentFolder();
  }
  // Runs even when an assertion ended SetUp or the test early, hence the null checks. Going back
  // first matters for a test that stopped between entering a folder and leaving it; the next one
  // would start in the wrong place.
  void TearDown() override {
    SetCurrentDirectoryA(before_.c_str());
    if (pack_) FreeLibrary(pack_);
    if (unpack_) FreeLibrary(unpack_);
  }

  // Packs `names` into `archive`. With createNew 1 an existing file of that name is refused, with
  // 0 it is replaced. Relative names count from the current folder, so the caller has to set that
  // first.
  int Zip(const std::string& archive, const std::vector<std::string>& names, LONG createNew = 1) {
    // The parameter block ends in an array with one pointer per name, so its size depends on their
    // number and it is laid over a byte buffer. The vector starts out zeroed, which leaves the
    // fields not set below at zero.
    std::vector<unsigned char> storage(ZipParamsSize(names.size()));
    auto* block = reinterpret_cast<ZipParams*>(storage.data());
    block->level = 5;
    block->recurse = 1;
    block->createNew = createNew;
    block->nameCount = static_cast<LONG>(names.size());
    // The block borrows these pointers. They stay valid because the strings belong to the caller
    // and outlive the call.
    block->archivePath = archive.c_str();
    block->layoutMark = kBlockLayoutMark;
    for (size_t i = 0; i < names.size(); ++i) block->names[i] = names[i].c_str();
    return zip_(block);
  }

  // Unpacks `archive` into `folder` (made current for the call).
  int Unzip(const std::string& archive, const std::string& folder, LONG overwrite = 0) {
    // The folder has to exist before it can be made current. The archive path must be absolute, as
    // a relative one would be looked up inside the unpack folder.
    MakeFolders(folder);
    SetCurrentDirectoryA(folder.c_str());
    UnzipParams block = {};
    block.keepFolders = 1;
    block.overwrite = overwrite;
    block.archivePath = archive.c_str();
    block.layoutMark = kBlockLayoutMark;
    int result = unzip_(&block);
    // Put back before the result is judged, so a failed check in the caller does not leave the
    // process in the unpack folder.
    SetCurrentDirectoryA(before_.c_str());
    return result;
  }

  HMODULE pack_ = nullptr;
  HMODULE unpack_ = nullptr;
  ZipDllExecProc zip_ = nullptr;
  UnzDllExecProc unzip_ = nullptr;
  std::string before_;
};

// The other direction of compatibility: archives from another tool, packed in different ways, go
// through the unzip library.
TEST_F(Layers, ArchivesOfTheLinuxZipToolUnpack) {
  std::string fixtures = JoinPath(testkit::BinDir(), "package-fixtures");
  for (const char* name : {"deflated", "stored", "nodirs"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Unzip(fixtures + "\\" + name + ".zip", Out(std::string("linux\\") + name)), kPackOk);
  }
  // check_package.py: diff -r against the tree the archives were made of.
}

// "*.*" of the archive's own folder: neither the archive being written nor,
// when replacing, the one it replaces goes in.
TEST_F(Layers, ArchiveInTheFolderBeingPackedIsLeftOut) {
  std::string folder = Out("self");
  Put(folder + "\\a.txt", "a");
  Put(folder + "\\sub\\b.txt", Pattern(70000, 9));
  // The order matters. The first pass needs the name free and leaves self.zip behind; the second
  // replaces that file, which by then lies in the folder being packed.
  for (LONG createNew : {1, 0}) {
    SCOPED_TRACE(createNew ? "creating" : "replacing");
    // "*.*" is meant for this folder. If the assertion after it fails, TearDown does the step
    // back.
    SetCurrentDirectoryA(folder.c_str());
    ASSERT_EQ(Zip(folder + "\\self.zip", {"*.*"}, createNew), kPackOk);
    SetCurrentDirectoryA(before_.c_str());
    std::string unpacked = Out(createNew ? "self created" : "self replaced");
    ASSERT_EQ(Unzip(folder + "\\self.zip", unpacked), kPackOk);
    EXPECT_EQ(testkit::ReadFile(unpacked + "\\sub\\b.txt"), Pattern(70000, 9));
    // self.zip would appear here if the archive had taken itself in.
    EXPECT_EQ(Listing(unpacked), (std::vector<std::string>{"a.txt", "sub"}));
  }
  // The folder holds the two inputs and the archive. A temporary file from the replacing pass
  // would be a fourth name.
  EXPECT_EQ(Listing(folder), (std::vector<std::string>{"a.txt", "self.zip", "sub"}));
}

// Points `module`'s import of `function` at `replacement` for the holder's life.
class ImportPatch {
 public:
  // Walks the import table of a loaded module to the named function and changes the one address
  // the module calls it through. Other modules, this test included, keep calling the real
  // function. If the name is not found slot_ stays null, which ok() reports.
  ImportPatch(HMODULE module, const char* function, void* replacement) {
    // A module handle is the address the image is loaded at. The offsets in its headers and tables
    // are relative to that address, so they are added to it.
    auto* base = reinterpret_cast<unsigned char*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // The list of libraries ends with an entry whose Name is 0. A VirtualAddress of 0 means the
    // module imports nothing, and then there is no list to read.
    for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         imports.VirtualAddress && library->Name; ++library) {
      // Two tables run side by side: one still holds the names, the other was filled with
      // addresses when the module was loaded. The name is looked up in the first and the slot at
      // the same index in the second is changed.
      auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
      for (; names->u1.AddressOfData; ++names, ++slots) {
        // A function imported by number has no name record, and reading one would follow a number
        // as if it were an offset.
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
        slot_ = reinterpret_cast<void**>(&slots->u1.Function);
        // The first match is enough: a module calls the function through this slot, and the
        // destructor can restore just one.
        original_ = Swap(replacement);
        return;
      }
    }
  }
  // Has to run while the module is still loaded. The tests hold the patch as a local variable, so
  // it goes before the fixture frees the library.
  ~ImportPatch() {
    if (slot_) Swap(original_);
  }
  bool ok() const { return slot_ != nullptr; }

 private:
  // Exchanges the address in the slot and returns the old one, so the same step serves to set and
  // to restore.
  void* Swap(void* value) {
    DWORD protection;
    // The table may lie in read-only memory, where the write would fault. The page is opened for
    // the moment of the write and gets its old protection back.
    VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
    void* old = *slot_;
    *slot_ = value;
    // VirtualProtect needs somewhere to store the previous protection even when nobody wants it,
    // so the same variable is used again.
    VirtualProtect(slot_, sizeof *slot_, protection, &protection);
    return old;
  }
  void** slot_ = nullptr;
  void* original_ = nullptr;
};

// A close that reports a failed write for files in a folder of this name, as
// a disk that takes the last of a file's data only at its close does.
const char kCloseFails[] = "close fails";
// Stands in for CloseHandle, so it has the same signature and calling convention and gets every
// handle the patched module closes, not just files.
BOOL WINAPI CloseFailingInItsFolder(HANDLE handle) {
  char path[MAX_PATH * 2] = {};
  // The path must be asked for before closing, while the handle still means something. The result
  // is 0 for a handle without a path and the needed size when the buffer is too small; both count
  // as not in the folder.
  DWORD length = GetFinalPathNameByHandleA(handle, path, sizeof path, FILE_NAME_NORMALIZED);
  bool fail = length > 0 && length < sizeof path && std::strstr(path, kCloseFails);
  // The handle is really closed, also when a failure is about to be reported. Otherwise the file
  // would stay open and could not be removed or compared. This call uses the test's own import, so
  // it does not come back here.
  BOOL closed = CloseHandle(handle);
  // A close that truly failed is passed on with the error code Windows set.
  if (!fail || !closed) return closed;
  // Set after the real close, which could otherwise overwrite it.
  SetLastError(ERROR_DISK_FULL);
  return FALSE;
}

TEST_F(Layers, AnArchiveWhoseCloseFailsIsNeitherKeptNorPutInPlace) {
  // Patches the packing library alone; the unzip library and the test itself close their files as
  // usual.
  ImportPatch patch(pack_, "CloseHandle", reinterpret_cast<void*>(&CloseFailingInItsFolder));
  ASSERT_TRUE(patch.ok()) << "pack.dll imports CloseHandle";
  std::string folder = Out(kCloseFails);
  MakeFolders(folder);
  // The input lies in "closing", a path without the words the replacement looks for. Closing it
  // works, so the failure can come only from the archive's side.
  Put(Out("closing\\one.txt"), "one");
  std::string created = folder + "\\created.zip";
  EXPECT_EQ(Zip(created, {Out("closing\\one.txt")}), kPackCannotWrite);
  EXPECT_FALSE(Exists(created));

  std::string replaced = folder + "\\replaced.zip";
  // The second half replaces an existing file: the old bytes have to stay, since the new archive
  // was not known to be complete.
  Put(replaced, "the old archive");
  EXPECT_EQ(Zip(replaced, {Out("closing\\one.txt")}, 0), kPackCannotWrite);
  EXPECT_EQ(testkit::ReadFile(replaced), "the old archive");
  EXPECT_EQ(Listing(folder), std::vector<std::string>{"replaced.zip"});  // no temporary left
}

TEST_F(BuilderTest, APackageWhoseCloseFailsIsNeitherKeptNorPutInPlace) {
  ImportPatch patch(builder_.module(), "CloseHandle", reinterpret_cast<void*>(&CloseFailingInItsFolder));
  ASSERT_TRUE(patch.ok()) << "Bindoro32.dll imports CloseHandle";
  // The replacement searches for the words anywhere in the path, so "builder close fails" matches
  // too while staying apart from the folder of the archive test.
  std::string folder = Out(std::string("builder ") + kCloseFails);
  MakeFolders(folder);
  Settings settings{"", "", "", {source_ + "\\empty.txt"}};
  // Two rounds with the same settings, first with the output name free and then with an old
  // package under it.
  settings.output = folder + "\\created.exe";
  EXPECT_EQ(builder_.Make32(WriteSettings(Out("closing.ini"), settings)), 0);
  EXPECT_FALSE(Exists(settings.output));

  settings.output = folder + "\\replaced.exe";
  Put(settings.output, "the old package");
  EXPECT_EQ(builder_.Make32(WriteSettings(Out("closing.ini"), settings)), 0);
  EXPECT_EQ(testkit::ReadFile(settings.output), "the old package");
  EXPECT_EQ(Listing(folder), std::vector<std::string>{"replaced.exe"});  // no temporary left
}

// Goes through the answers in turn on one archive name: an input that is missing, a name already
// taken, a replacement that fails and one that succeeds.
TEST_F(Layers, ZipFailuresLeaveNoArchiveAndKeepOtherFiles) {
  std::string archive = Out("failing.zip");
  EXPECT_EQ(Zip(archive, {Out("missing.txt")}), kPackNoSuchFile);
  EXPECT_FALSE(Exists(archive));
  Put(archive, "not ours");
  EXPECT_EQ(Zip(archive, {Out("source\\empty.txt")}), kPackArchiveExists);
  EXPECT_EQ(testkit::ReadFile(archive), "not ours");
  // Replacing is only done once the new archive is whole.
  EXPECT_EQ(Zip(archive, {Out("missing.txt")}, 0), kPackNoSuchFile);
  EXPECT_EQ(testkit::ReadFile(archive), "not ours");
  Put(Out("one.txt"), "one");
  // The file being replaced is not an archive at all. With createNew 0 its content does not
  // matter.
  EXPECT_EQ(Zip(archive, {Out("one.txt")}, 0), kPackOk);
  ASSERT_EQ(Unzip(archive, Out("replaced")), kPackOk);
  EXPECT_EQ(Listing(Out("replaced")), std::vector<std::string>{"one.txt"});
}

TEST_F(Layers, UnzipRefusesHostileAndDamagedArchivesWithoutWritingOutside) {
  using crafting::ZipMember;
  const std::string good = Pattern(5000, 4);
  // Fills in name and data and leaves the other fields at their defaults, so each special member
  // below changes exactly what its case is about.
  auto member = [](const std::string& name, const std::string& data) {
    ZipMember m;
    m.name = name;
    m.data = data;
    return m;
  };
  ZipMember badCrc = member("crc.txt", good);
  // Flips the lowest bit of the stored CRC; data and sizes stay right, so only a check of the CRC
  // can notice it.
  badCrc.crcXor = 1;
  // Announces 1,000 bytes but inflates to 200,000. Unpacking has to stop at the announced size
  // instead of writing whatever comes.
  ZipMember bomb = member("bomb.txt", std::string(200000, 'z'));
  bomb.deflate = true;
  bomb.declaredSize = 1000;
  ZipMember encrypted = member("secret.txt", good);
  // Bit 0 of the flags marks an encrypted member in the zip format. The data itself is plain, so
  // the refusal must come from the flag.
  encrypted.flags = 1;
  ZipMember bzip = member("bzip.txt", good);
  // Method 12 is bzip2 in the zip format; the data is not packed that way, as the number alone has
  // to be refused.
  bzip.method = 12;
  // Windows reserves the superscript digits too (COM\u00B9); the names are
  // spelt in the ANSI code page, as the unpacker hands them to Windows.
  const std::string com1 = Ansi(L"COM\u00B9"), com2txt = Ansi(L"COM\u00B2.txt"), lpt3 = Ansi(L"sub/LPT\u00B3");
  // The unpack folder's path and a 255-character name exceed MAX_PATH together.
  const std::string longName(255, 'n');
  // Folder paths of more than MAX_PATH - 14 characters take no temporary file
  // name; the case's unpack folder is "hostile\13\inside".
  const size_t deepFolder = MAX_PATH - 14 - Out("hostile\\13\\inside").size();
  // One archive and the answer expected for it. Cases with "ok.txt" in front also check that a
  // good member before the bad one does not stay behind.
  struct Case {
    const char* what;
    std::string archive;
    int result;
  } cases[] = {
      {"parent step", crafting::Zip({member("ok.txt", good), member("../evil.txt", "x")}), kPackUnsafeName},
      {"parent step, backslash", crafting::Zip({member("..\\evil.txt", "x")}), kPackUnsafeName},
      {"climbing from a folder", crafting::Zip({member("sub/../../evil.txt", "x")}), kPackUnsafeName},
      {"rooted", crafting::Zip({member("/evil.txt", "x")}), kPackUnsafeName},
      {"drive", crafting::Zip({member("C:/evil.txt", "x")}), kPackUnsafeName},
      {"drive-relative", crafting::Zip({member("C:evil.txt", "x")}), kPackUnsafeName},
      {"device", crafting::Zip({member("sub/aux.txt", "x")}), kPackUnsafeName},
      {"stream", crafting::Zip({member("ok.txt:hidden", "x")}), kPackUnsafeName},
      {"dots and blanks", crafting::Zip({member(".. /evil.txt", "x")}), kPackUnsafeName},
      {"superscript one", crafting::Zip({member("ok.txt", good), member(com1, "x")}), kPackUnsafeName},
      {"superscript two with extension", crafting::Zip({member("ok.txt", good), member(com2txt, "x")}),
       kPackUnsafeName},
      {"superscript three in a folder", crafting::Zip({member("ok.txt", good), member(lpt3, "x")}),
       kPackUnsafeName},
      {"255-character name after a good one", crafting::Zip({member("ok.txt", good), member(longName, "x")}),
       kPackCannotWrite},
      // The file's own path fits, but not the temporary file unpacked beside it.
      {"folder too deep for a temporary file",
       crafting::Zip({member("ok.txt", good), member(std::string(deepFolder, 'd') + "/a", "x")}),
       kPackCannotWrite},
      {"wrong CRC", crafting::Zip({badCrc}), kPackBadArchive},
      {"parent step behind other data",
       Pattern(700, 3) + crafting::Zip({member("ok.txt", good), member("../evil.txt", "x")}), kPackUnsafeName},
      {"wrong CRC behind other data", Pattern(700, 3) + crafting::Zip({badCrc}), kPackBadArchive},
      {"more data than announced", crafting::Zip({bomb}), kPackBadArchive},
      {"encrypted", crafting::Zip({encrypted}), kPackBadArchive},
      {"unknown method", crafting::Zip({bzip}), kPackBadArchive},
      {"cut short", crafting::Zip({member("cut.txt", good)}).substr(0, 3000), kPackBadArchive},
      {"not an archive", Pattern(3000, 5), kPackBadArchive},
      {"empty file", "", kPackBadArchive},
  };
  // The index names the room, and deepFolder was worked out for "hostile\13\inside". There the
  // member's folder comes to 247 characters, one above the 246 allowed. At a one-digit index it
  // would be 246 and fit, so that case has to keep a two-digit place.
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string room = Out("hostile\\" + std::to_string(index++));
    std::string archive = room + "\\archive.zip";
    Put(archive, c.archive);
    EXPECT_EQ(Unzip(archive, room + "\\inside"), c.result);
    // Empty even where a good member came first, so a refused archive leaves nothing of itself.
    EXPECT_TRUE(Listing(room + "\\inside").empty());
    // A single step up from "inside" lands in the room, where a third name would give it away. The
    // two checks below look one and two folders higher.
    EXPECT_EQ(Listing(room).size(), 2u);  // the archive and "inside"
    EXPECT_FALSE(Exists(Out("hostile\\evil.txt")));
    EXPECT_FALSE(Exists(Out("evil.txt")));
  }
}

// Sizes on both sides of the layers' read, write and archive-window blocks,
// members bigger than the archive buffer (their headers are mended on disk),
// many small members sharing one deflate and one inflate state, and folders
// spelt in different cases.
TEST_F(Layers, MembersAcrossTheBlockEdgesComeBackByteForByte) {
  std::string folder = Out("edges");
  std::vector<std::pair<std::string, std::string>> files;
  const size_t sizes[] = {0, 1, 262143, 262144, 262145, 1048575, 1048577, 3 * 1048576 + 5};
  // Each pattern file gets the next seed, so blocks or members that changed places would not
  // compare equal.
  unsigned seed = 20;
  for (size_t size : sizes)
    files.push_back({"sized\\" + std::to_string(size) + ".bin", Pattern(size, seed++)});
  files.push_back({"text.txt", std::string(2 * 1048576, 'x')});  // deflates to almost nothing
  // The sizes run from 100 bytes for the first file to 5,613 for the last, all small enough to
  // share buffers with their neighbours.
  for (int i = 0; i < 150; ++i)
    files.push_back({"many\\" + std::to_string(i) + ".txt", Pattern(100 + i * 37, seed++)});
  for (const auto& file : files) Put(folder + "\\" + file.first, file.second);
  // Packing is relative to this folder, while the archive is written outside it and so cannot meet
  // its own input.
  SetCurrentDirectoryA(folder.c_str());
  ASSERT_EQ(Zip(Out("edges.zip"), {"*.*"}), kPackOk);
  SetCurrentDirectoryA(before_.c_str());
  ASSERT_EQ(Unzip(Out("edges.zip"), Out("edges unpacked")), kPackOk);
  for (const auto& file : files) {
    SCOPED_TRACE(file.first);
    EXPECT_TRUE(testkit::ReadFile(Out("edges unpacked\\" + file.first)) == file.second);
  }

  // Stored members larger than the window, and one folder spelt three ways.
  using crafting::ZipMember;
  // Filled by position with name and data. The first member is a folder record without data, and
  // "Sub", "sub" and "SUB" are the same folder to Windows.
  std::vector<ZipMember> members = {{"Sub/", ""},
                                    {"Sub/big.bin", Pattern(1048576 + 3000, 40)},
                                    {"sub/small.txt", "small"},
                                    {"SUB/deeper/packed.txt", std::string(300000, 'p')},
                                    {"tail.bin", Pattern(2 * 1048576 + 1, 41)}};
  // This is packed.txt, the one deflated member among stored ones.
  members[3].deflate = true;
  Put(Out("crafted.zip"), crafting::Zip(members));
  ASSERT_EQ(Unzip(Out("crafted.zip"), Out("crafted")), kPackOk);
  // The same archive behind more than a window of other data, as a
  // self-unpacking package hands it over.
  Put(Out("behind.zip"), Pattern(1048576 + 77, 42) + crafting::Zip(members));
  ASSERT_EQ(Unzip(Out("behind.zip"), Out("behind")), kPackOk);
  for (const char* folder : {"crafted", "behind"}) {
    // Two names mean that the three spellings ended in one folder and that no temporary file
    // stayed.
    EXPECT_EQ(Listing(Out(folder)).size(), 2u);  // one folder and tail.bin
    // Starts at 1 because the first member is the folder itself and has no content to compare.
    for (size_t i = 1; i < members.size(); ++i) {
      SCOPED_TRACE(std::string(folder) + "\\" + members[i].name);
      std::string name = members[i].name;
      // The archive spells its paths with "/", the test's paths use "\".
      for (char& c : name) c = c == '/' ? '\\' : c;
      EXPECT_TRUE(testkit::ReadFile(Out(std::string(folder) + "\\" + name)) == members[i].data);
    }
  }
}

// Each member's method and packed size, from the archive's central directory.
struct Packed {
  // 0 for stored and 8 for deflate, as the zip format numbers them.
  uint32_t method;
  uint32_t packedSize;
  uint32_t size;
};
// Reads an archive's directory without the unzip library, so the packing is judged independently.
// It expects a plain archive: nothing in front of it, because the offset is taken from the start
// of the file, and no comment behind the end record.
std::map<std::string, Packed> CentralDirectory(const std::string& archive) {
  std::map<std::string, Packed> members;
  const std::string bytes = testkit::ReadFile(archive);
  // Too short for an end record gives an empty map, and the lookup in the test then fails on the
  // first name.
  if (bytes.size() < zipformat::kEndRecordSize) return members;
  auto at = [&](size_t offset) { return reinterpret_cast<const unsigned char*>(bytes.data()) + offset; };
  const unsigned char* end = at(bytes.size() - zipformat::kEndRecordSize);
  // The end record holds the directory's offset at byte 16 and the number of members at byte 10.
  size_t offset = zipformat::ReadU32(end + 16);
  // Counts the announced members down but also stops when the fixed part of the next record would
  // pass the end of the file.
  for (uint32_t i = zipformat::ReadU16(end + 10); i > 0 && offset + zipformat::kCentralRecordSize <= bytes.size(); --i) {
    const unsigned char* record = at(offset);
    uint32_t nameLength = zipformat::ReadU16(record + 28);
    members[bytes.substr(offset + zipformat::kCentralRecordSize, nameLength)] = {
        zipformat::ReadU16(record + 10), zipformat::ReadU32(record + 20), zipformat::ReadU32(record + 24)};
    // A record is followed by its name, an extra field and a comment, whose lengths stand at bytes
    // 28, 30 and 32. Leaving one out would start the next record in the wrong place.
    offset += zipformat::kCentralRecordSize + nameLength + zipformat::ReadU16(record + 30) +
              zipformat::ReadU16(record + 32);
  }
  return members;
}

// Lines of a text that deflates well but not to nothing.
std::string Text(size_t size) {
  std::string text;
  // Multiplying by 7919 scatters the numbers: 0, 7919, 15838, and for i = 13 the product 102947
  // becomes 2947. They do not repeat within 100,000 lines, so the lines are alike but not equal.
  for (unsigned i = 0; text.size() < size; ++i)
    text += "line " + std::to_string(i * 7919 % 100000) + " of the card's text\r\n";
  // The last line usually goes past the size and is cut to reach it exactly.
  return text.substr(0, size);
}

// Bytes as packed picture data shows them: every value, zero a little more
// often, so that deflate saves about one in a hundred.
std::string PhotoLike(size_t size, unsigned seed) {
  // Two independent sequences: one gives the bytes, the other decides which of them become zero.
  std::string bytes = Pattern(size, seed), odds = Pattern(size, seed + 1000);
  // The test on the low five bits holds for about one byte in 32, so zero appears in roughly 3.5
  // percent of the places instead of 0.4.
  for (size_t i = 0; i < size; ++i)
    if ((odds[i] & 31) == 0) bytes[i] = 0;
  return bytes;
}

// Data that deflate does not make smaller is stored, as zip stores it; data
// that changes its kind midway still comes back byte for byte, and a photo's
// bytes still shrink a little.
TEST_F(Layers, EachMemberIsPackedByTheMeansThatSuitItsData) {
  // The expected method is the point of each case. The sizes 65536 and 65537 sit on both sides of
  // one step, and the mixed files put the compressible part first, last or at both ends.
  struct Case {
    const char* name;
    std::string data;
    uint32_t method;
  } cases[] = {
      {"empty.txt", "", 0},
      {"random.bin", Pattern(100000, 1), 0},
      {"one step.bin", Pattern(65536, 2), 0},
      {"one step and a byte.bin", Pattern(65537, 3), 0},
      {"random large.bin", Pattern(3 * 1048576 + 7, 4), 0},
      {"text.txt", Text(600000), 8},
      {"random then text.dat", Pattern(100000, 5) + Text(900000), 8},
      {"text then random.dat", Text(300000) + Pattern(900000, 6), 8},
      {"text, random, text.dat", Text(262144) + Pattern(524288, 7) + Text(600000), 8},
      {"photo.jpg", PhotoLike(700000, 8), 8},
  };
  std::string folder = Out("kinds");
  for (const Case& c : cases) Put(folder + "\\" + c.name, c.data);
  SetCurrentDirectoryA(folder.c_str());
  ASSERT_EQ(Zip(Out("kinds.zip"), {"*.*"}), kPackOk);
  SetCurrentDirectoryA(before_.c_str());
  // The names serve as keys just as the archive spells them; the files lie directly in the packed
  // folder, so they carry no folder part.
  const std::map<std::string, Packed> members = CentralDirectory(Out("kinds.zip"));
  ASSERT_EQ(Unzip(Out("kinds.zip"), Out("kinds unpacked")), kPackOk);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto member = members.find(c.name);
    ASSERT_NE(member, members.end());
    EXPECT_EQ(member->second.method, c.method);
    EXPECT_EQ(member->second.size, c.data.size());
    // Deflate is expected only where it gains something, so the packed size has to be strictly
    // smaller. Stored members are judged by their method and content.
    if (c.method == 8) {
      EXPECT_LT(member->second.packedSize, c.data.size());
    }
    EXPECT_TRUE(testkit::ReadFile(Out(std::string("kinds unpacked\\") + c.name)) == c.data);
  }
  // check_package.py: unzip -t, and the members against the folder.
}

// An existing file is treated differently from an unsafe name: the call reports it, but the other
// members are still unpacked.
TEST_F(Layers, UnzipKeepsExistingFilesUnlessToldToReplaceThem) {
  std::string archive = Out("two.zip");
  Put(archive, crafting::Zip({{"a.txt", "new a"}, {"b.txt", "new b"}}));
  std::string folder = Out("existing");
  Put(folder + "\\a.txt", "old a");
  EXPECT_EQ(Unzip(archive, folder), kPackFileExists);
  EXPECT_EQ(testkit::ReadFile(folder + "\\a.txt"), "old a");
  // b.txt comes after the refused a.txt in the archive, so its presence shows that the work went
  // on.
  EXPECT_EQ(testkit::ReadFile(folder + "\\b.txt"), "new b");
  EXPECT_EQ(Unzip(archive, folder, 1), kPackOk);
  EXPECT_EQ(testkit::ReadFile(folder + "\\a.txt"), "new a");
  EXPECT_EQ(Listing(folder).size(), 2u);
}

// ---------------------------------------------------------------------------
// The viewer

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    viewer_ = ViewerBytes();
    unzipLibrary_ = UnzipLibraryBytes();
    ASSERT_FALSE(viewer_.empty());
    ASSERT_FALSE(unzipLibrary_.empty());
  }
  // Runs a hand-made package into "<room>\in"; the room should hold nothing else.
  void RunCrafted(const std::string& room, const std::string& bytes, const std::string& args = "") {
    // Made beforehand, so the listing of the room is the same for packages that are refused at
    // once.
    MakeFolders(room + "\\in");
    std::string package = room + "\\package.exe";
    Put(package, bytes);
    // The viewer ends with 1 even when it refuses entries, so this says nothing about what was
    // unpacked; callers look at the folder. As no list for boxes is passed, a box fails the test.
    EXPECT_EQ(RunPackage(package, args.empty() ? "-s " + Quoted(room + "\\in") : args), 1u);
  }
  // A package of one note, made by the installed builder.
  static std::string SmallPackage(const std::string& package) {
    // Uses EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns one.
    Builder builder;
    EXPECT_TRUE(builder.ok());
    Put(Out("small\\note.txt"), "a note");
    EXPECT_EQ(builder.Make32(WriteSettings(Out("small.ini"), {Out("small"), package, ""})), 1);
    return package;
  }
  std::string viewer_;
  std::string unzipLibrary_;
};

TEST_F(ViewerTest, MarkerIsFoundAcrossTheEdgesOfTheSearchWindows) {
  const size_t kStep = 32752;  // windows of 32,768 bytes overlapping by 16
  // Rounds up to the first window that starts at or behind the viewer's end, which keeps the
  // padding from going below zero. A viewer of 100,000 bytes gives 4, and window 4 starts at
  // 131,008.
  size_t firstWindow = (viewer_.size() + kStep - 1) / kStep;
  std::string entries = crafting::Entry("unpack.dll", unzipLibrary_) +
                        crafting::Entry("hello.txt", "hello from behind the marker");
  // A window ends at 32,768 and the next starts at 32,752. A marker at 32,752 just fits the first
  // and also opens the second; at 32,753 it is cut by the first and found at offset 1 of the next.
  // 32,767 leaves a single byte in the first.
  for (size_t into : {32751u, 32752u, 32753u, 32760u, 32767u}) {
    for (size_t window : {firstWindow, firstWindow + 1}) {
      size_t markerAt = window * kStep + into;
      SCOPED_TRACE("marker at " + std::to_string(markerAt));
      std::string room = Out("edges\\" + std::to_string(markerAt));
      // The padding fills the gap between the viewer's end and the wanted position, so the marker
      // begins exactly at markerAt.
      RunCrafted(room, crafting::Package(viewer_, markerAt - viewer_.size(), "", entries));
      EXPECT_EQ(testkit::ReadFile(room + "\\in\\hello.txt"), "hello from behind the marker");
    }
  }
  // A marker in the last, partial window right before the end of the file.
  std::string room = Out("edges\\tail");
  RunCrafted(room, crafting::Package(viewer_, 100, "", entries));
  EXPECT_TRUE(Exists(room + "\\in\\hello.txt"));
}

// Each package holds the library, a good entry, the case and another good entry. "before" shows
// that reading got as far as the case, and "after" shows whether it went on behind it.
TEST_F(ViewerTest, CraftedEntriesEndTheReadingAndNothingLandsOutside) {
  using crafting::Entry;
  using crafting::U16;
  using crafting::U32;
  const std::string before = Entry("before.txt", "before");
  const std::string after = Entry("after.txt", "after");
  const std::string hostileZip =
      crafting::Zip({{"fine.txt", "fine"}, {"../evil.txt", "evil"}});
  struct Case {
    const char* what;
    std::string entries;
    bool beforeLands;
    bool afterLands;
  } cases[] = {
      {"parent step", Entry("..\\evil.txt", "evil"), true, false},
      {"rooted", Entry("\\evil.txt", "evil"), true, false},
      {"drive", Entry("C:evil.txt", "evil"), true, false},
      {"climbing from a folder", Entry("sub\\..\\..\\evil.txt", "evil"), true, false},
      {"device", Entry("CON", "evil"), true, false},
      {"device with extension", Entry("nul.txt", "evil"), true, false},
      {"superscript device", Entry(Ansi(L"LPT\u00B2.log"), "evil"), true, false},
      {"name of 260 bytes", U32(4) + U32(0) + U16(260) + std::string(260, 'n') + "evil", true, false},
      {"negative name length", U32(4) + U32(0) + U16(0x8001) + "evil", true, false},
      {"header cut short", U32(4) + U32(0), true, false},
      {"data cut short", U32(1000) + U32(0) + U16(7) + "cut.txt" + "only a little", true, false},
      {"file already unpacked", Entry("before.txt", "second"), true, false},
      {"archive with a parent step", Entry("ZIP00001.zip", hostileZip, 1), true, true},
      {"folder record and empty file", Entry("sub\\", "") + Entry("sub\\x.txt", "x") +
                                            Entry("empty.txt", ""), true, true},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string room = Out("entries\\" + std::to_string(index++));
    // Bytes behind a short entry count as part of it. "data cut short" announces 1,000 bytes, but
    // 13 of its own and the 24 of the last entry are all that follow, so the file's end comes
    // first.
    RunCrafted(room, crafting::Package(viewer_, 0, "", Entry("unpack.dll", unzipLibrary_) + before +
                                                           c.entries + after));
    // For the case that repeats the name this also shows that the first content stays and "second"
    // does not replace it.
    EXPECT_EQ(testkit::ReadFile(room + "\\in\\before.txt"), c.beforeLands ? "before" : "");
    EXPECT_EQ(Exists(room + "\\in\\after.txt"), c.afterLands);
    EXPECT_FALSE(Exists(room + "\\in\\cut.txt"));
    EXPECT_FALSE(Exists(room + "\\in\\fine.txt"));  // a hostile archive is refused whole
    EXPECT_EQ(Listing(room).size(), 2u);             // the package and "in"
    EXPECT_FALSE(Exists(Out("entries\\evil.txt")));
    EXPECT_FALSE(Exists(Out("evil.txt")));
  }
  // 13 is the place of the last case, the one with the folder record. Cases put in before it would
  // move the number.
  EXPECT_TRUE(Exists(Out("entries\\13\\in\\sub\\x.txt")));
  EXPECT_TRUE(Exists(Out("entries\\13\\in\\empty.txt")));
}

// The archive that ends a package is unpacked where it lies; the checks are
// those of an archive written out first.
TEST_F(ViewerTest, AnArchiveEndingThePackageIsUnpackedWhereItLies) {
  using crafting::Entry;
  const std::string big = Pattern(300000, 7);
  const std::string lib = Entry("unpack.dll", unzipLibrary_);
  // The library comes first in the package because the viewer needs it on hand to unpack the
  // archive that follows.
  std::string room = Out("archive last\\fine");
  std::string archive = crafting::Zip({{"fine.txt", "fine"}, {"sub/x.bin", big}});
  // Flag 1 marks the entry as an archive to be unpacked, not kept as a file. It is the last entry,
  // so the archive ends where the package ends.
  RunCrafted(room, crafting::Package(viewer_, 0, "", lib + Entry("ZIP00001.zip", archive, 1)));
  EXPECT_EQ(testkit::ReadFile(room + "\\in\\fine.txt"), "fine");
  EXPECT_TRUE(testkit::ReadFile(room + "\\in\\sub\\x.bin") == big);
  EXPECT_EQ(Listing(room + "\\in").size(), 2u);  // no archive, no library left behind

  room = Out("archive last\\hostile");
  archive = crafting::Zip({{"fine.txt", "fine"}, {"../evil.txt", "evil"}});
  RunCrafted(room, crafting::Package(viewer_, 0, "", lib + Entry("ZIP00001.zip", archive, 1)));
  EXPECT_TRUE(Listing(room + "\\in").empty());
  EXPECT_FALSE(Exists(room + "\\evil.txt"));

  // A file of the archive's name there already ends the reading.
  room = Out("archive last\\taken");
  // Put also makes the unpack folder. The file has the archive's name, so the viewer finds it
  // taken although it would not need to write the archive out.
  Put(room + "\\in\\ZIP00001.zip", "mine");
  archive = crafting::Zip({{"fine.txt", "fine"}});
  RunCrafted(room, crafting::Package(viewer_, 0, "", lib + Entry("ZIP00001.zip", archive, 1)));
  EXPECT_EQ(testkit::ReadFile(room + "\\in\\ZIP00001.zip"), "mine");
  EXPECT_FALSE(Exists(room + "\\in\\fine.txt"));
}

TEST_F(ViewerTest, CommandLengthIsUnsignedAndBoundedByTheFile) {
  std::string entries = crafting::Entry("unpack.dll", unzipLibrary_) + crafting::Entry("a.txt", "a");
  // 40,000 bytes: above 32,767, so only an unsigned reading finds the entries.
  std::string room = Out("long command");
  // Read as a signed 16-bit number, 40,000 would be -25,536, and the entries would be looked for
  // in the wrong place.
  RunCrafted(room, crafting::Package(viewer_, 0, std::string(40000, 'x'), entries));
  EXPECT_EQ(testkit::ReadFile(room + "\\in\\a.txt"), "a");

  // 65,535 announced where far fewer bytes follow: nothing is unpacked.
  std::string bytes = crafting::Package(viewer_, 0, "", entries);
  // There is no padding, so the marker's 16 bytes follow the viewer directly and the two length
  // bytes come next.
  size_t lengthAt = viewer_.size() + 16;
  bytes[lengthAt] = static_cast<char>(0xFF);
  bytes[lengthAt + 1] = static_cast<char>(0xFF);
  room = Out("command beyond the end");
  // Cut to 1,000 bytes behind the length, far fewer than the 65,535 now announced.
  RunCrafted(room, bytes.substr(0, lengthAt + 2 + 1000));
  EXPECT_TRUE(Listing(room + "\\in").empty());
}

TEST_F(ViewerTest, ExistingUnpackLibraryIsReplacedByTheCarriedOne) {
  std::string room = Out("stale library");
  // Loading this file as a library would fail and the note would not be unpacked, so the note's
  // arrival proves that the carried library took its place.
  Put(room + "\\in\\unpack.dll", "not a library");
  SmallPackage(room + "\\package.exe");
  EXPECT_EQ(RunPackage(room + "\\package.exe", "/S " + Quoted(room + "\\in")), 1u);
  EXPECT_EQ(testkit::ReadFile(room + "\\in\\note.txt"), "a note");
}

TEST_F(ViewerTest, UnpackFolderIsMadeOrReported) {
  std::string package = SmallPackage(Out("folders.exe"));
  // A folder that does not exist yet is made, with the folders on its way.
  std::string fresh = Out("made here\\and here");
  // "-k" is not among the options the help box lists; it must not keep "-s" from being read.
  EXPECT_EQ(RunPackage(package, "-k -s " + Quoted(fresh)), 1u);
  EXPECT_EQ(testkit::ReadFile(fresh + "\\note.txt"), "a note");
  // A file in its place: the box names the folder, nothing is unpacked.
  std::string blocked = Out("blocked");
  Put(blocked, "a file");
  std::vector<testkit::SeenDialog> seen;
  // The letter behind "-s" does not change the option. The exit code is 1 here too, so the box is
  // the sign of the failure.
  EXPECT_EQ(RunPackage(package, "-sX " + Quoted(blocked), &seen), 1u);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, blocked);
  EXPECT_EQ(seen[0].text, "Can not create the directory !");
}

TEST_F(ViewerTest, DefaultFolderInTempIsEmptiedFirst) {
  std::string temp = Out("temp dir");
  std::string folder = temp + "\\~Parcyn";
  Put(folder + "\\stale.txt", "stale");
  Put(folder + "\\stale sub\\old.txt", "old");
  // Emptying spares names that begin with "."; together with the stale file and folder this covers
  // both sides of the rule.
  Put(folder + "\\.kept\\inside.txt", "kept");
  Put(Out("outside\\keep.txt"), "keep");
  // A link out of the folder, to check that emptying removes the link and does not go through it.
  // Making one may need rights the test does not have, so failure is remembered and not treated as
  // an error.
  bool linked = CreateSymbolicLinkA((folder + "\\link").c_str(), Out("outside").c_str(),
                                    SYMBOLIC_LINK_FLAG_DIRECTORY) != 0;
  std::string package = SmallPackage(Out("temp.exe"));

  {
    ScopedTemp scopedTemp(temp + "\\");  // one trailing "\" is dropped
    // Without arguments the viewer unpacks into "~Parcyn" below TEMP. The scope ends right after
    // the run, so the later checks work with the old TEMP.
    EXPECT_EQ(RunPackage(package, ""), 1u);
  }

  EXPECT_FALSE(Exists(folder + "\\stale.txt"));
  EXPECT_FALSE(Exists(folder + "\\stale sub"));
  EXPECT_TRUE(Exists(folder + "\\.kept\\inside.txt"));  // names beginning with "." stay
  EXPECT_EQ(testkit::ReadFile(folder + "\\note.txt"), "a note");
  // The file behind the link has to survive even when the link itself is gone.
  EXPECT_EQ(testkit::ReadFile(Out("outside\\keep.txt")), "keep");
  if (linked) {
    EXPECT_FALSE(Exists(folder + "\\link"));
  } else {
    std::printf("note: no symbolic link could be made here; the link case was not tried\n");
  }
}

TEST_F(ViewerTest, ProgramCommandRunsInAFolderWithBlanks) {
  std::string content = Out("recorder source");
  MakeFolders(content);
  ASSERT_TRUE(CopyFileA(JoinPath(testkit::BinDir(), "package_recorder.exe").c_str(),
                        (content + "\\recorder.exe").c_str(), FALSE));
  Builder builder;
  ASSERT_TRUE(builder.ok());
  std::string package = Out("recorder.exe");
  ASSERT_EQ(builder.Make32(WriteSettings(Out("recorder.ini"), {content, package, "recorder.exe"})), 1);

  // With "u" the stored command is taken from the unpack folder as it stands.
  for (const char* asStored : {"", "/U "}) {
    // Each way of running gets a folder of its own, so the record left by the first run cannot
    // pass for the second.
    std::string folder = Out(asStored[0] ? "unpack with blanks\\run as stored"
                                         : "unpack with blanks\\run here");
    EXPECT_EQ(RunPackage(package, asStored + ("-s " + Quoted(folder))), 1u);
    std::string record;
    // The end of the viewer does not mean that the program it started has finished, so the record
    // is polled for. The condition reads the file into `record` and holds once something is in it.
    testkit::WaitFor([&] { return !(record = testkit::ReadFile(folder + "\\recorded.txt")).empty(); }, 60000,
                     "the unpacked program's record");
    // The record is the command line followed by the current folder. The program's path has to be
    // quoted because the folder name holds blanks.
    EXPECT_EQ(record, Quoted(folder + "\\recorder.exe") + "\n" + folder + "\n");
  }
}

TEST_F(ViewerTest, HelpBoxAndCancelledFolderDialog) {
  std::vector<testkit::SeenDialog> seen;
  // The help box is the one run in these tests that ends with 0.
  EXPECT_EQ(RunPackage(JoinPath(testkit::InstallDir(), "Pandor32.exe"), "/?", &seen), 0u);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "Option");
  EXPECT_EQ(seen[0].text,
            "/d (show select folder dialog)\n/s DirName(specify directory name to unpack)\n"
            "if no option specify, the program would use a temporary directory to locate files");

  std::string temp = Out("dialog temp");
  MakeFolders(temp);
  std::string package = SmallPackage(Out("dialog.exe"));
  // Points the default folder into an empty place, so the last check can tell whether a cancelled
  // dialog still made or unpacked anything.
  ScopedTemp scopedTemp(temp);
  EXPECT_EQ(RunPackage(package, "-D", &seen, [](const testkit::SeenDialog&) { return IDCANCEL; }),
            1u);
  // RunPackage replaced the list, so the help box from before is not counted.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "Select a Directory");
  EXPECT_TRUE(Listing(temp).empty());
}

// Called for the windows inside the dialog. It looks for an inner dialog page with a visible OK
// button of its own, stores it through `found` and returns FALSE to end the search at the first
// match.
BOOL CALLBACK FindChooserPage(HWND child, LPARAM found) {
  HWND ok = GetDlgItem(child, IDOK);
  if (testkit::WindowClass(child) == "#32770" && ok && IsWindowVisible(ok)) {
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
  }
  return TRUE;
}

TEST_F(ViewerTest, FolderChosenInTheDialogReceivesTheFiles) {
  std::string package = SmallPackage(Out("chooser.exe"));
  std::string chosen = Out("chosen folder");
  MakeFolders(chosen);
  // An answer of 0 leaves the box open, so that the test can work it by hand.
  testkit::DialogWatcher watcher([](const testkit::SeenDialog&) { return 0; });
  testkit::Process process;
  ASSERT_TRUE(process.Start(package, "/d", chosen));  // the dialog opens on the current folder
  watcher.Watch(process.Pid());
  // Has to hold before Seen()[0] is read, since the list is empty until the box appears.
  ASSERT_TRUE(watcher.WaitForCount(1, 20000));
  HWND box = watcher.Seen()[0].hwnd;
  HWND page = nullptr;
  // The page inside may be created later than the box around it, so the search is repeated until
  // it is found.
  testkit::WaitFor([&] {
    EnumChildWindows(box, FindChooserPage, reinterpret_cast<LPARAM>(&page));
    return page != nullptr;
  }, 60000, "the chooser's page");
  ASSERT_NE(page, nullptr) << "the chooser's own OK button";
  // Only the chooser's buttons are left to the user.
  for (int hidden : {1152, 1136, IDOK, IDCANCEL}) {
    // A control that does not exist is as good as a hidden one, so only those found are checked.
    HWND control = GetDlgItem(box, hidden);
    if (control) {
      EXPECT_FALSE(IsWindowVisible(control)) << hidden;
    }
  }
  // A command rather than a simulated click: a click needs the mouse and the
  // focus, which windows of tests running beside this one may hold.
  PostMessageA(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(page, IDOK)));
  // Starts with a value the viewer is not expected to return, so an exit code that was not filled
  // in would show.
  DWORD code = 99;
  ASSERT_TRUE(process.WaitForExit(20000, &code));
  EXPECT_EQ(code, 1u);
  EXPECT_EQ(testkit::ReadFile(chosen + "\\note.txt"), "a note");
}

// The string with `id` in the language `language` of a module's string table.
std::wstring ResourceString(HMODULE module, UINT id, WORD language) {
  // String resources are stored in blocks of 16, and block numbers start at 1. Id 2003 lies in
  // block 126 at position 3, because 2003 / 16 is 125 with 3 left over.
  HRSRC found = FindResourceExW(module, reinterpret_cast<LPCWSTR>(RT_STRING),
                                MAKEINTRESOURCEW(id / 16 + 1), language);
  // A visible text instead of an empty one, so that a failed comparison says what is wrong.
  if (!found) return L"<missing>";
  const WCHAR* text = static_cast<const WCHAR*>(LockResource(LoadResource(module, found)));
  // Each string starts with its length in characters and has no closing zero. Skipping one means
  // moving past the length and that many characters; an unused place has length 0 and takes one
  // step.
  for (UINT skip = id % 16; skip > 0; --skip) text += 1 + *text;
  // Copies the text, so the result stays valid after the module is freed.
  return std::wstring(text + 1, *text);
}

TEST(ViewerResources, EnglishAndTraditionalChinese) {
  // Loaded as data, the program's code is not run and its imports are not resolved, which is
  // enough for reading resources.
  HMODULE viewer = LoadLibraryExA(JoinPath(testkit::InstallDir(), "Pandor32.exe").c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(viewer, nullptr);
  WORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  WORD chinese = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL);
  EXPECT_EQ(ResourceString(viewer, 2000, english), L"Select a Directory");
  EXPECT_EQ(ResourceString(viewer, 2003, english), L"Can not create the directory !");
  EXPECT_EQ(ResourceString(viewer, 2000, chinese), L"選擇目錄");
  EXPECT_EQ(ResourceString(viewer, 2001, chinese), L"選項");
  EXPECT_EQ(ResourceString(viewer, 2003, chinese), L"無法建立目錄 !");
  for (WORD language : {english, chinese})
    EXPECT_NE(FindResourceExW(viewer, reinterpret_cast<LPCWSTR>(RT_DIALOG), MAKEINTRESOURCEW(1000),
                              language),
              nullptr);
  FreeLibrary(viewer);
}

}  // namespace
