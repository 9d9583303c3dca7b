// The application object started as a program: defaults without a profile and
// the two settings written at exit; a second copy that finds the first by its
// window class and ends without writing anything.
#include <gtest/gtest.h>

#include <string>

#include "installed_copy.h"
#include "testkit.h"

namespace {

const char kWindowClass[] = "Cardwright32";

using editortest::CloseAndWait;

// The harness program copied into a folder of its own as "cardtest.exe"; its
// profile is "cardtest.INI" in the Windows folder, section "cardtest".
struct Installed : editortest::InstalledCopy {
  Installed()
      : InstalledCopy(testkit::JoinPath(testkit::BinDir(), "cardmain_app_harness.exe"), "cardtest", "app", false) {}
};

TEST(CardmainApp, StartsWithoutAProfileAndWritesTheFoldersAtExit) {
  Installed app;
  testkit::Process program;
  ASSERT_TRUE(program.Start(app.exe));
  ASSERT_NE(program.WaitForWindow(kWindowClass, 15000), nullptr);
  EXPECT_EQ(app.Setting("Import"), "<none>");  // nothing is written before exit
  CloseAndWait(program);
  editortest::ExpectFoldersWrittenAtExit(app);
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
