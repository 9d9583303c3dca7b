// The command line, its validation, and the rules for what a send writes into
// the packer settings file.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "mailsystems.h"
#include "options.h"
#include "packrules.h"
#include "resource.h"
#include "testkit.h"

namespace {

// The parser is given argc and argv as main would receive them, so the program name goes in front:
// {"/f", "a"} arrives as three arguments. The vector is taken by value, which leaves the table's
// row unchanged by the insert.
UINT Parse(std::vector<const char*> args, PackagerOptions& options) {
  args.insert(args.begin(), "Parcelo.exe");
  return ParsePackagerCommandLine(static_cast<int>(args.size()), args.data(), options);
}

// One command line and its expected outcome. Rows that expect an error stop after that field, so
// the remaining members are zero and the string pointers null; they must not be compared.
struct ParseCase {
  const char* name;
  std::vector<const char*> args;
  UINT error;
  // What the parse gives (checked only when there is no error).
  const char* folder;
  const char* file;
  const char* package;
  const char* command;
  int mailType;
  BOOL direct, pack, ask, query;
};

// These two sit on either side of the length limit: kMaxOptionText characters are accepted, one
// more is a bad parameter. They must stay above kParseCases, whose initializer takes their c_str()
// pointers, because objects in one source file are initialized in the order of their definitions.
const std::string kLong(kMaxOptionText + 1, 'x');
const std::string kLongest(kMaxOptionText, 'x');

// Switches are recognized by how they begin, and the longer word wins: "/setup" is read as set,
// while "/se" falls short of it and is read as s, making "1" the package name. The one-letter d, f
// and s are accepted in lower case alone, whereas set, ask, cmd, original and query take any case.
// A switch that needs a value is ignored when it stands last, but a wrong value for set is an
// error.
const ParseCase kParseCases[] = {
    {"none", {}, 0, "", "", "", "", 0, FALSE, TRUE, FALSE, FALSE},
    {"composer", {"/d", "C:\\card", "/s", "crevlo.exe", "/cmd", "card0001.htm"}, 0, "C:\\card", "",
     "crevlo.exe", "card0001.htm", 0, FALSE, TRUE, FALSE, FALSE},
    {"dash switches", {"-f", "a.txt", "-ask"}, 0, "", "a.txt", "", "", 0, FALSE, TRUE, TRUE, FALSE},
    {"set any case", {"/SeT", "4"}, 0, "", "", "", "", 4, TRUE, TRUE, FALSE, FALSE},
    {"setup counts as set", {"/setup", "2"}, 0, "", "", "", "", 2, TRUE, TRUE, FALSE, FALSE},
    {"ASK", {"/ASK"}, 0, "", "", "", "", 0, FALSE, TRUE, TRUE, FALSE},
    {"original any case", {"/ORIGINAL"}, 0, "", "", "", "", 0, FALSE, FALSE, FALSE, FALSE},
    {"originals", {"/originals"}, 0, "", "", "", "", 0, FALSE, FALSE, FALSE, FALSE},
    {"source counts as s", {"/source", "x.exe"}, 0, "", "", "x.exe", "", 0, FALSE, TRUE, FALSE, FALSE},
    {"dir counts as d", {"/dir", "C:\\a"}, 0, "C:\\a", "", "", "", 0, FALSE, TRUE, FALSE, FALSE},
    {"CMD any case", {"/CMD", "run.exe"}, 0, "", "", "", "run.exe", 0, FALSE, TRUE, FALSE, FALSE},
    {"plain arguments skipped", {"hello", "/f", "a", "world"}, 0, "", "a", "", "", 0, FALSE, TRUE, FALSE,
     FALSE},
    {"value may look like a switch", {"/f", "/ask"}, 0, "", "/ask", "", "", 0, FALSE, TRUE, FALSE, FALSE},
    {"last value wins", {"/f", "a", "/f", "b"}, 0, "", "b", "", "", 0, FALSE, TRUE, FALSE, FALSE},
    {"value switch last is ignored", {"/f", "a", "/d"}, 0, "", "a", "", "", 0, FALSE, TRUE, FALSE, FALSE},
    {"set last is ignored", {"/f", "a", "/set"}, 0, "", "a", "", "", 0, FALSE, TRUE, FALSE, FALSE},
    {"query stops the parse", {"/f", "a", "/query", "/X", "/d"}, 0, "", "a", "", "", 0, FALSE, TRUE,
     FALSE, TRUE},
    {"QUERYING", {"/QUERYING"}, 0, "", "", "", "", 0, FALSE, TRUE, FALSE, TRUE},
    {"longest value", {"/d", kLongest.c_str()}, 0, kLongest.c_str(), "", "", "", 0, FALSE, TRUE, FALSE,
     FALSE},
    {"upper-case D", {"/D", "C:\\a"}, IDS_BAD_PARAMETER},
    {"upper-case F", {"/F", "a"}, IDS_BAD_PARAMETER},
    {"upper-case S", {"/S", "x.exe"}, IDS_BAD_PARAMETER},
    {"unknown", {"/x"}, IDS_BAD_PARAMETER},
    {"bare slash", {"/"}, IDS_BAD_PARAMETER},
    {"bare dash", {"-"}, IDS_BAD_PARAMETER},
    {"se is not set but s", {"/se", "1"}, 0, "", "", "1", "", 0, FALSE, TRUE, FALSE, FALSE},
    {"origin is not original", {"/origin"}, IDS_BAD_PARAMETER},
    {"quer is not query", {"/quer"}, IDS_BAD_PARAMETER},
    {"error before query", {"/x", "/query"}, IDS_BAD_PARAMETER},
    {"set takes a number", {"/set", "mapi"}, IDS_BAD_PARAMETER},
    {"set with a sign", {"/set", "-1"}, IDS_BAD_PARAMETER},
    {"set with trailing text", {"/set", "1x"}, IDS_BAD_PARAMETER},
    {"set with a huge number", {"/set", "99999999999"}, IDS_BAD_PARAMETER},
    {"value too long", {"/d", kLong.c_str()}, IDS_BAD_PARAMETER},
};

TEST(CommandLine, SwitchTable) {
  for (const ParseCase& item : kParseCases) {
    SCOPED_TRACE(item.name);
    PackagerOptions options;
    EXPECT_EQ(Parse(item.args, options), item.error);
    // Nothing is checked in the options after a rejected command line, so a caller should not
    // count on what they hold then.
    if (item.error != 0) continue;
    EXPECT_STREQ(options.sourceFolder, item.folder);
    EXPECT_STREQ(options.singleFile, item.file);
    EXPECT_STREQ(options.packageName, item.package);
    EXPECT_STREQ(options.command, item.command);
    EXPECT_EQ(options.mailType, item.mailType);
    EXPECT_EQ(options.direct, item.direct);
    EXPECT_EQ(options.pack, item.pack);
    EXPECT_EQ(options.ask, item.ask);
    EXPECT_EQ(options.query, item.query);
  }
}

// Validation looks at the real file system, so these tests need a folder and a file that exist.
// SetUp runs before each test and may find the folder already there from the one before;
// CreateDirectoryA then just fails and the folder is used as it is.
class Validation : public ::testing::Test {
 protected:
  void SetUp() override {
    char current[MAX_PATH] = {};
    // The current directory belongs to the whole process, so it is remembered here and put back in
    // TearDown; a change during one test would otherwise reach the next.
    GetCurrentDirectoryA(MAX_PATH, current);
    current_ = current;
    folder_ = testkit::JoinPath(testkit::TestOut(), "source");
    CreateDirectoryA(folder_.c_str(), nullptr);
    file_ = testkit::JoinPath(folder_, "card0001.htm");
    testkit::WriteFile(file_, "<html></html>");
  }
  void TearDown() override { SetCurrentDirectoryA(current_.c_str()); }

  std::string current_, folder_, file_;
};

TEST_F(Validation, ComposerArgumentsGiveAFolderPackageInTheTemporaryFolder) {
  PackagerOptions options;
  options.sourceFolder = folder_.c_str();
  options.packageName = "crevlo.exe";
  options.command = "card0001.htm";
  options.pack = FALSE;  // "original" with a folder: packing stays on
  CString argument;
  ASSERT_EQ(ValidatePackagerOptions(options, argument), 0u);
  // Validation rewrites the options in place: the folder gains a closing backslash, and a package
  // name without a path is put in the temporary folder. Code that runs afterwards can therefore
  // append file names to the folder directly.
  EXPECT_STREQ(options.sourceFolder, (folder_ + "\\").c_str());
  EXPECT_STREQ(options.packageName, TempFolder() + "crevlo.exe");
  EXPECT_STREQ(options.command, "card0001.htm");
  EXPECT_TRUE(options.pack);
  EXPECT_TRUE(options.FolderMode());
  EXPECT_TRUE(options.Launch());
}

// A command belongs to folder mode, so with a single file it is cleared and Launch() turns false.
// The package name already carries a path here and stays as it is, unlike the bare name in the
// test above.
TEST_F(Validation, SingleFileDropsTheCommandAndKeepsAPackagePath) {
  PackagerOptions options;
  options.singleFile = file_.c_str();
  options.command = "run.exe";
  options.packageName = "C:\\out\\card.exe";
  CString argument;
  ASSERT_EQ(ValidatePackagerOptions(options, argument), 0u);
  EXPECT_STREQ(options.command, "");
  EXPECT_STREQ(options.packageName, "C:\\out\\card.exe");
  EXPECT_FALSE(options.FolderMode());
  EXPECT_FALSE(options.Launch());
}

TEST_F(Validation, MissingFolderOrFileNamesIt) {
  std::string missingFolder = testkit::JoinPath(folder_, "gone");
  std::string missingFile = testkit::JoinPath(folder_, "gone.htm");
  PackagerOptions folderOptions;
  folderOptions.sourceFolder = missingFolder.c_str();
  // Both paths are missing, and the folder's error is the one expected, which fixes the order of
  // the checks. The argument returns the offending path for the message text.
  folderOptions.singleFile = missingFile.c_str();
  CString argument;
  EXPECT_EQ(ValidatePackagerOptions(folderOptions, argument), static_cast<UINT>(IDS_FOLDER_MISSING));
  EXPECT_STREQ(argument, missingFolder.c_str());
  PackagerOptions fileOptions;
  fileOptions.singleFile = missingFile.c_str();
  EXPECT_EQ(ValidatePackagerOptions(fileOptions, argument), static_cast<UINT>(IDS_FILE_MISSING));
  EXPECT_STREQ(argument, missingFile.c_str());
}

// An exe extension in any case is kept as typed; otherwise the text after the last dot of the file
// name gives way to EXE, or .EXE is added when there is no dot. So card.tar.gz loses just its gz
// and becomes card.tar.EXE.
TEST(PackageFileName, ExtensionRules) {
  const struct {
    const char* given;
    const char* written;
  } cases[] = {
      {"C:\\OUT\\CARD.ZIP", "C:\\OUT\\CARD.EXE"},
      {"C:\\OUT\\CARD", "C:\\OUT\\CARD.EXE"},
      {"C:\\OUT\\card.exe", "C:\\OUT\\card.exe"},
      {"C:\\OUT\\card.Exe", "C:\\OUT\\card.Exe"},
      {"C:\\OUT\\card.", "C:\\OUT\\card.EXE"},
      {"C:\\OUT\\card.tar.gz", "C:\\OUT\\card.tar.EXE"},
      // A dot in a folder name is no extension: the package stays in its folder.
      {"C:\\OUT.D\\CARD", "C:\\OUT.D\\CARD.EXE"},
  };
  for (const auto& item : cases) EXPECT_STREQ(PackageFileName(item.given), item.written) << item.given;
  // An empty name falls back to a default package in the temporary folder.
  EXPECT_STREQ(PackageFileName(""), TempFolder() + "CLICKME.EXE");
}

// A folder job as the composer would cause it. The command is a full path inside sourceFolder, so
// the expected "card0001.htm" in the settings shows that the folder part is taken off.
PackJob FolderJob(int type) {
  PackJob job;
  job.mailType = type;
  job.packagePath = "C:\\T\\crevlo.exe";
  job.folderMode = TRUE;
  job.sourceFolder = "C:\\card\\";
  job.command = "C:\\card\\card0001.htm";
  job.launch = TRUE;
  return job;
}

// The package path ends in .zip on purpose: a packed job must come out as out.EXE by the extension
// rules, while a job with pack FALSE ignores it and names the single file itself as its
// destination.
PackJob FileJob(int type, BOOL pack) {
  PackJob job;
  job.mailType = type;
  job.packagePath = "C:\\T\\out.zip";
  job.folderMode = FALSE;
  job.singleFile = "C:\\docs\\letter.txt";
  job.pack = pack;
  return job;
}

// The same job can give different settings by the two roads, and the dialog flag picks the
// function under test. A packed letter.txt gets "@CallExplorer" from the dialog but its own name
// when sent directly; a folder without launch gets "@CallExplorer" or an empty command.
// DeleteAttach is 1 for a package that is sent and 0 when it is only saved or when the user's own
// file goes out unpacked.
TEST(SettingsRules, SendDialogAndDirectSending) {
  struct Case {
    const char* name;
    PackJob job;
    bool dialog;
    BOOL packing;
    int deleteAttach;
    const char* destDir;
    const char* cmdLine;
  };
  PackJob noLaunch = FolderJob(kMailMicrosoft);
  noLaunch.launch = FALSE;
  noLaunch.command = "";
  const Case cases[] = {
      {"composer road", FolderJob(kMailMicrosoft), true, TRUE, 1, "C:\\T\\crevlo.exe", "card0001.htm"},
      {"save only keeps the package", FolderJob(kMailSaveOnly), true, TRUE, 0, "C:\\T\\crevlo.exe",
       "card0001.htm"},
      {"folder without launch opens the folder", noLaunch, true, TRUE, 1, "C:\\T\\crevlo.exe",
       "@CallExplorer"},
      {"direct folder without launch", noLaunch, false, TRUE, 1, "C:\\T\\crevlo.exe", ""},
      {"direct composer road", FolderJob(kMailCcMail), false, TRUE, 1, "C:\\T\\crevlo.exe",
       "card0001.htm"},
      {"packed file from the dialog", FileJob(kMailEudora, TRUE), true, TRUE, 1, "C:\\T\\out.EXE",
       "@CallExplorer"},
      {"packed file sent directly opens itself", FileJob(kMailEudora, TRUE), false, TRUE, 1,
       "C:\\T\\out.EXE", "letter.txt"},
      {"file as it is", FileJob(kMailMicrosoft, FALSE), true, FALSE, 0, "C:\\docs\\letter.txt", ""},
      {"file as it is, directly", FileJob(kMailMicrosoft, FALSE), false, FALSE, 0, "C:\\docs\\letter.txt",
       "letter.txt"},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    PackerSettings settings = item.dialog ? SendDialogSettings(item.job) : DirectSendSettings(item.job);
    EXPECT_EQ(settings.packing, item.packing);
    EXPECT_EQ(settings.deleteAttach, item.deleteAttach);
    EXPECT_STREQ(settings.destDir, item.destDir);
    EXPECT_STREQ(settings.cmdLine, item.cmdLine);
    EXPECT_EQ(settings.folderMode, item.job.folderMode);
  }
}

// The raw lines of the settings file: every writer starts from an empty file.
TEST(SettingsFile, KeysInOrderAndNothingLeftFromBefore) {
  std::string path = testkit::JoinPath(testkit::TestOut(), "settings.ini");
  // The stale key and the stale file2 entry would show up in the exact comparison below if the
  // writer merged into the old file.
  testkit::WriteFile(path, "[Parcelo]\r\nOld=1\r\n[Source Files]\r\nfile2=C:\\stale\r\n");
  PackerSettings folder = SendDialogSettings(FolderJob(kMailMicrosoft));
  ASSERT_TRUE(WritePackerSettings(path.c_str(), folder));
  EXPECT_EQ(testkit::ReadFile(path),
            "[Parcelo]\r\nDeleteAttach=1\r\nDestDir=C:\\T\\crevlo.exe\r\nSrcDir=C:\\card\\\r\n"
            "CmdLine=card0001.htm\r\n");

  PackerSettings file = DirectSendSettings(FileJob(kMailEudora, TRUE));
  // A value of -1 means that the DeleteAttach line is left out altogether, not written as -1.
  file.deleteAttach = -1;  // as the source dialog writes it
  ASSERT_TRUE(WritePackerSettings(path.c_str(), file));
  // In file mode there is no SrcDir line; a section with the count and the numbered paths takes
  // its place. The second write goes over the first one's output, so a leftover SrcDir would also
  // fail here.
  EXPECT_EQ(testkit::ReadFile(path),
            "[Parcelo]\r\nDestDir=C:\\T\\out.EXE\r\nCmdLine=letter.txt\r\n"
            "[Source Files]\r\nSource Files=1\r\nfile1=C:\\docs\\letter.txt\r\n");
}

// The report is named after the program, with the extension replaced: Parcelo.EXE gives
// Parcelo.ini in the same folder. "abc" is shorter than a four-character extension such as ".EXE",
// so there is nothing to replace and the call returns false. A MailSystems as constructed reports
// 0 for all four systems.
TEST(Report, NeedsAProgramPathLongerThanItsExtension) {
  MailSystems systems;
  EXPECT_FALSE(WriteMailSystemReport(systems, "abc"));
  std::string program = testkit::JoinPath(testkit::TestOut(), "Parcelo.EXE");
  ASSERT_TRUE(WriteMailSystemReport(systems, program.c_str()));
  std::string report = testkit::ReadFile(testkit::JoinPath(testkit::TestOut(), "Parcelo.ini"));
  EXPECT_EQ(report, "[Mail]\r\ncount=4\r\n1=MSMail, 0\r\n2=CCMail, 0\r\n3=Netscape Mail, 0\r\n4=Eudora Mail, 0\r\n");
}

}  // namespace
