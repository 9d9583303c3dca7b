// The application object started as a program: defaults without a profile and
// the two settings written at exit; a second copy that finds the first by its
// window class and ends without writing anything.
#include <gtest/gtest.h>

#include <string>

#include "testkit.h"

namespace {

const char kWindowClass[] = "Cardwright32";

std::string Upper(std::string text) {
  for (char& ch : text) ch = (char)toupper((unsigned char)ch);
  return text;
}

// The harness program copied into a folder of its own as "cardtest.exe"; its
// profile is "cardtest.INI" in the Windows folder, section "cardtest".
struct Installed {
  Installed() {
    CreateDirectoryA(prog.c_str(), nullptr);
    CopyFileA(testkit::JoinPath(testkit::BinDir(), "cardmain_app_harness.exe").c_str(), exe.c_str(), FALSE);
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    profile = std::string(windows) + "\\cardtest.INI";
    DeleteFileA(profile.c_str());
  }
  ~Installed() { DeleteFileA(profile.c_str()); }
  std::string Setting(const char* key) const {
    char value[MAX_PATH] = "";
    GetPrivateProfileStringA("cardtest", key, "<none>", value, MAX_PATH, profile.c_str());
    return value;
  }
  std::string prog = testkit::JoinPath(testkit::TestOut(), "app") + "\\";
  std::string exe = prog + "cardtest.exe";
  std::string profile;
};

void CloseAndWait(testkit::Process& program) {
  program.CloseWindows();
  DWORD code = 0;
  EXPECT_TRUE(program.WaitForExit(15000, &code));
}

TEST(CardmainApp, StartsWithoutAProfileAndWritesTheFoldersAtExit) {
  Installed app;
  testkit::Process program;
  ASSERT_TRUE(program.Start(app.exe));
  ASSERT_NE(program.WaitForWindow(kWindowClass, 15000), nullptr);
  EXPECT_EQ(app.Setting("Import"), "<none>");  // nothing is written before exit
  CloseAndWait(program);
  std::string folder = Upper(app.prog);
  EXPECT_EQ(app.Setting("Import"), folder);
  EXPECT_EQ(app.Setting("Projects"), folder.substr(0, folder.size() - 1));
  EXPECT_EQ(app.Setting("Libs"), "<none>");
}

TEST(CardmainApp, ASecondCopyEndsAndLeavesTheSettingsAlone) {
  Installed app;
  testkit::Process first;
  ASSERT_TRUE(first.Start(app.exe));
  HWND window = first.WaitForWindow(kWindowClass, 15000);
  ASSERT_NE(window, nullptr);
  WritePrivateProfileStringA("cardtest", "Import", "D:\\mine", app.profile.c_str());
  WritePrivateProfileStringA("cardtest", "Projects", "D:\\work", app.profile.c_str());
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, app.profile.c_str());
  std::string before = testkit::ReadFile(app.profile);

  testkit::Process second;
  ASSERT_TRUE(second.Start(app.exe, "\"C:\\some card.etg\""));
  DWORD code = 0;
  ASSERT_TRUE(second.WaitForExit(15000, &code));
  EXPECT_EQ(testkit::ReadFile(app.profile), before);
  EXPECT_TRUE(first.Running());
  EXPECT_TRUE(IsWindow(window));
  CloseAndWait(first);
}

}  // namespace
