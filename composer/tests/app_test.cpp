// Glenvo.exe itself: a copy of the program in the test's folder with a settings
// file of the test's making. One copy per desktop; a second start hands its
// quoted path to the running copy and ends; the text tool settings go back to
// Glenvo.INI at exit (the checker reads them with configparser).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "testkit.h"
#include "testsupport.h"

namespace {

// A folder holding Glenvo.exe and its settings file; the data kit stays in the install.
std::string MakeAppFolder(const char* name, const std::string& status) {
  std::string folder = testkit::JoinPath(testkit::TestOut(), name);
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string exe = testkit::JoinPath(folder, "Glenvo.exe");
  EXPECT_TRUE(CopyFileA(testkit::JoinPath(testkit::InstallDir(), "Glenvo.exe").c_str(), exe.c_str(), FALSE));
  std::string kit = testkit::InstallDir() + "\\";
  std::string settings = "[CardInfo]\r\nCardPath=" + kit + "Cards\\\r\nWallPaperPath=" + kit +
                         "Wallpapers\\\r\nStampPath=" + kit + "Stamps\\\r\nPhotoPath=" + folder +
                         "\\\r\nFramePath=" + kit + "Frames\\\r\nTemplate=\r\n" + status;
  EXPECT_TRUE(testkit::WriteFile(testkit::JoinPath(folder, "Glenvo.INI"), settings));
  return exe;
}

// Starts the program, waits for its main window and closes it again: it ends
// with exit code 0 and shows no message on the way.
void StartAndClose(const std::string& exe) {
  testkit::DialogWatcher watcher;
  testkit::Process app;
  ASSERT_TRUE(app.Start(exe));
  watcher.Watch(app.Pid());
  ASSERT_NE(app.WaitForWindow("IMC_GLENVO10", 20000), nullptr);
  app.CloseWindows();
  DWORD code = 1;
  ASSERT_TRUE(app.WaitForExit(20000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(watcher.Seen().empty());
}

std::string WaitForTitle(HWND window, const std::string& wanted, DWORD timeoutMs) {
  char title[256] = "";
  for (DWORD waited = 0;; waited += 50) {
    GetWindowTextA(window, title, sizeof title);
    if (wanted == title || waited >= timeoutMs) return title;
    Sleep(50);
  }
}

TEST(GlenvoApp, SecondStartHandsItsQuotedPathToTheRunningCopy) {
  ASSERT_FALSE(FixtureDir().empty()) << "run with --fixtures=<folder>";
  testkit::DialogWatcher watcher;
  std::string exe = MakeAppFolder("handover", "");
  std::string cards = testkit::JoinPath(testkit::TestOut(), "my cards");
  CreateDirectoryA(cards.c_str(), nullptr);
  std::string card = testkit::JoinPath(cards, "hello card.GLV");
  ASSERT_TRUE(CopyFileA(testkit::JoinPath(FixtureDir(), "full.GLV").c_str(), card.c_str(), FALSE));

  testkit::Process first;
  ASSERT_TRUE(first.Start(exe));
  watcher.Watch(first.Pid());
  HWND window = first.WaitForWindow("IMC_GLENVO10", 20000);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(WaitForTitle(window, "Vimble! Glenvo - Untitled", 5000), "Vimble! Glenvo - Untitled");

  testkit::Process second;
  ASSERT_TRUE(second.Start(exe, "\"" + card + "\""));
  DWORD code = 0;
  ASSERT_TRUE(second.WaitForExit(20000, &code));
  EXPECT_EQ(code, 1u);
  EXPECT_EQ(WaitForTitle(window, "Vimble! Glenvo - hello card.GLV", 10000), "Vimble! Glenvo - hello card.GLV");

  // Without an argument a second start only brings the first copy forward.
  testkit::Process third;
  ASSERT_TRUE(third.Start(exe));
  ASSERT_TRUE(third.WaitForExit(20000, &code));
  EXPECT_EQ(code, 1u);
  EXPECT_TRUE(testkit::TopLevelWindows(third.Pid(), false).empty());
  EXPECT_EQ(WaitForTitle(window, "", 500), "Vimble! Glenvo - hello card.GLV");

  first.CloseWindows();
  ASSERT_TRUE(first.WaitForExit(20000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(watcher.Seen().empty()) << watcher.Seen()[0].text;
}

TEST(GlenvoApp, TextToolSettingsGoBackToTheSettingsFile) {
  std::string exe = MakeAppFolder("settings",
                                  "[Status]\r\nFont=Times New Roman\r\nSize=20\r\nBold=1\r\nItalic=1\r\n"
                                  "Underline=0\r\nAlignment=2\r\n[TextTool]\r\nTextColorID=9\r\n");
  StartAndClose(exe);
}

TEST(GlenvoApp, InstalledKitIsFoundBesideTheProgram) {
  // The installed settings name the kit's folders relative to the program.
  std::string folder = testkit::JoinPath(testkit::TestOut(), "kit");
  std::string cards = testkit::JoinPath(folder, "Cards");
  CreateDirectoryA(folder.c_str(), nullptr);
  CreateDirectoryA(cards.c_str(), nullptr);
  std::string exe = testkit::JoinPath(folder, "Glenvo.exe");
  for (const char* file : {"Glenvo.exe", "Glenvo.INI", "Cards\\GREETING.CTP"}) {
    ASSERT_TRUE(CopyFileA(testkit::JoinPath(testkit::InstallDir(), file).c_str(),
                          testkit::JoinPath(folder, file).c_str(), FALSE)) << file;
  }
  StartAndClose(exe);
}

}  // namespace
