// The profile settings: defaults, folder rules and what shutdown writes back.
#include <gtest/gtest.h>
#include <direct.h>

#include <string>

#include "settings.h"
#include "testkit.h"

namespace {

// The cast to unsigned char matters: toupper is undefined for negative values other than EOF,
// which a plain char above 0x7F can give.
std::string Upper(std::string text) {
  for (char& ch : text) ch = (char)toupper((unsigned char)ch);
  return text;
}

// A program folder of its own, with a profile file inside the test's output.
struct Profile {
  // The initialisers of progUpper and store both read prog, so prog must stay the first member
  // declared; members are initialised in declaration order, whatever the order of this list.
  explicit Profile(const std::string& name)
      : prog(testkit::JoinPath(testkit::TestOut(), name) + "\\"),
        progUpper(Upper(prog)),
        store{CString((prog + "cardmain.INI").c_str()), "cardmain"} {
    CreateDirectoryA(prog.c_str(), nullptr);
  }
  std::string prog;
  std::string progUpper;
  ProfileStore store;
  void Set(const char* key, const char* value) { store.WriteString(key, value); }
  // Reads the profile afresh on each call, so a test can change a key or a folder and read again.
  // The program folder goes in upper-cased, which is why expected defaults are built from
  // progUpper and not from prog.
  DtpSettings Read() { return ReadDtpSettings(store, CString(progUpper.c_str())); }
};

TEST(Settings, ProgramFolderIsCutAtTheLastBackslash) {
  // The folder's own name contains the program's file name, so a cut at the first "cardmain.exe"
  // would end too early.
  EXPECT_STREQ(ProgramFolderFromModule("c:\\Program Files\\Cardmain.exe Suite\\cardmain.exe"),
               "C:\\PROGRAM FILES\\CARDMAIN.EXE SUITE\\");
  EXPECT_STREQ(ProgramFolderFromModule("C:\\cardmain.exe"), "C:\\");
  EXPECT_STREQ(ProgramFolderFromModule("cardmain.exe"), "");
}

TEST(Settings, FoldersAreCheckedWithoutChangingTheCurrentDrive) {
  std::string existing = testkit::JoinPath(testkit::TestOut(), "Libs");
  CreateDirectoryA(existing.c_str(), nullptr);
  char before[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, before);
  int driveBefore = _getdrive();
  struct Case { std::string in, want; };
  // An existing folder comes back upper-cased with one trailing backslash, whether or not the
  // input had one; a folder that can't be found comes back empty.
  const Case cases[] = {
      {"", ""},
      {"c:\\", "C:\\"},
      {"r:\\", ""},                      // no such drive
      {existing + "\\", Upper(existing) + "\\"},
      {existing, Upper(existing) + "\\"},
      {existing + "\\missing\\", ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(NormalizeFolder(c.in.c_str()), c.want.c_str()) << c.in;
  char after[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, after);
  EXPECT_STREQ(after, before);
  EXPECT_EQ(_getdrive(), driveBefore);
}

TEST(Settings, PageFactorIsAFiniteNumberInASaneRange) {
  struct Case { const char* text; float want; };
  // Text that is no number, zero, negative or not finite gives 1.0, while a positive number out of
  // range is clamped to the nearer limit: 1e9 to kMaxPageFactor, 0.001 to kMinPageFactor.
  const Case cases[] = {{"", 1.0f},     {"0", 1.0f},       {"abc", 1.0f},  {"-2", 1.0f},
                        {"nan", 1.0f},  {"inf", 1.0f},     {"1.5", 1.5f},  {"0.75", 0.75f},
                        {"1e9", kMaxPageFactor}, {"0.001", kMinPageFactor}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ParsePageFactor(c.text), c.want) << c.text;
}

TEST(Settings, NoProfileTakesTheDefaultsAndExitWritesTwoKeys) {
  Profile profile("defaults");
  DtpSettings s = profile.Read();
  const std::string& p = profile.progUpper;
  EXPECT_STREQ(s.configPath, (p + "cardmain.CFG").c_str());
  EXPECT_EQ(s.designMode, 0);
  EXPECT_STREQ(s.libsDir, (p + "Libs\\").c_str());
  EXPECT_STREQ(s.layoutDir, (p + "Layout\\").c_str());
  EXPECT_STREQ(s.readyDir, (p + "Ready\\").c_str());
  // The fallback is the program folder without its trailing backslash, unlike the other folders
  // here, which keep theirs.
  EXPECT_STREQ(s.projectsDir, p.substr(0, p.size() - 1).c_str());  // no Projects folder yet
  EXPECT_STREQ(s.importDir, p.c_str());
  EXPECT_STREQ(s.importPreviewDir, (p + "Import\\").c_str());
  EXPECT_EQ(s.savePreview, 0);
  EXPECT_FLOAT_EQ(s.pageFactor, 1.0f);

  // The default depends on the disk: once the folder exists, a new read picks it. The earlier s
  // still holds the fallback, and that is what is written back below.
  CreateDirectoryA((profile.prog + "Projects").c_str(), nullptr);
  EXPECT_STREQ(profile.Read().projectsDir, (p + "Projects").c_str());

  WriteDtpSettingsBack(profile.store, s);
  EXPECT_STREQ(profile.store.GetString("Import"), s.importDir);
  EXPECT_STREQ(profile.store.GetString("Projects"), s.projectsDir);
  // The default "unset" comes back only if the key is absent, which shows that the write left Libs
  // alone.
  EXPECT_STREQ(profile.store.GetString("Libs", "unset"), "unset");
}

TEST(Settings, ProfileValuesFollowTheirRules) {
  Profile profile("rules");
  std::string libs = testkit::JoinPath(testkit::TestOut(), "MyLibs");
  std::string projects = testkit::JoinPath(testkit::TestOut(), "MyProjects");
  std::string config = testkit::JoinPath(testkit::TestOut(), "cfgdir");
  CreateDirectoryA(libs.c_str(), nullptr);
  CreateDirectoryA(projects.c_str(), nullptr);
  CreateDirectoryA(config.c_str(), nullptr);
  profile.Set("DesignMode", "1");
  profile.Set("Libs", (libs + "\\").c_str());
  // A layout folder that doesn't exist gives way to the default, whereas the Import value below is
  // kept exactly as written.
  profile.Set("Layout", "C:\\no\\such\\layout");
  profile.Set("Projects", (projects + "\\").c_str());
  profile.Set("Import", "D:\\anything goes");
  profile.Set("ImportPreview", "C:\\thumbs");
  profile.Set("SavePreview", "1");
  profile.Set("PageFactor", "1.5");
  profile.Set("Config", config.c_str());  // a folder without cardmain.CFG
  DtpSettings s = profile.Read();
  const std::string& p = profile.progUpper;
  EXPECT_EQ(s.designMode, 1);
  EXPECT_STREQ(s.libsDir, (Upper(libs) + "\\").c_str());
  EXPECT_STREQ(s.layoutDir, (p + "Layout\\").c_str());
  EXPECT_STREQ(s.projectsDir, projects.c_str());  // one trailing backslash off, case kept
  EXPECT_STREQ(s.importDir, "D:\\anything goes");
  // This folder is never created by the test; the value only gains its closing backslash.
  EXPECT_STREQ(s.importPreviewDir, "C:\\thumbs\\");
  EXPECT_EQ(s.savePreview, 1);
  EXPECT_FLOAT_EQ(s.pageFactor, 1.5f);
  EXPECT_STREQ(s.configPath, (p + "cardmain.CFG").c_str());

  // The file must exist before the next read, because the same folder was passed over above for
  // lack of it. The folder is now given with a trailing backslash, which must not be doubled in
  // the path.
  ASSERT_TRUE(testkit::WriteFile(config + "\\cardmain.CFG", "[CTGY]\r\n"));
  profile.Set("Config", (config + "\\").c_str());
  EXPECT_STREQ(profile.Read().configPath, (config + "\\cardmain.CFG").c_str());

  struct Case { const char* projects; std::string want; };
  // A drive root keeps its backslash, since "C:" alone would mean the current directory on that
  // drive.
  const Case cases[] = {{"c:\\", "C:\\"}, {"r:\\", p.substr(0, p.size() - 1)},
                        {"C:\\no\\such\\folder\\", p.substr(0, p.size() - 1)}};
  for (const Case& c : cases) {
    profile.Set("Projects", c.projects);
    EXPECT_STREQ(profile.Read().projectsDir, c.want.c_str()) << c.projects;
  }
}

TEST(Settings, NulListsSplitUpperCased) {
  CStringList out;
  // The length is explicit because a CString built from a plain literal would stop at the first
  // NUL: 8 + 1 + 8 + 1 + 4 = 22. The last piece has no NUL after it and still counts.
  SplitNulList(out, CString("ctgy_001\0Ctgy_002\0last", 22));
  // An empty string adds no entry, and the list keeps what it had, so the count stays 3.
  SplitNulList(out, CString());
  ASSERT_EQ(out.GetCount(), 3);
  EXPECT_STREQ(out.GetHead(), "CTGY_001");
  EXPECT_STREQ(out.GetTail(), "LAST");
  EXPECT_STREQ(StripFolders("C:\\a\\b\\pic.bmp"), "pic.bmp");
  EXPECT_STREQ(StripFolders("pic.bmp"), "pic.bmp");
}

}  // namespace
