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

// Copies a folder of the installed kit beside a copy of the program.
void CopyKitFolder(const std::string& to, const char* name) {
  const std::string from = testkit::JoinPath(testkit::InstallDir(), name);
  const std::string target = testkit::JoinPath(to, name);
  CreateDirectoryA(target.c_str(), nullptr);
  WIN32_FIND_DATAA found;
  HANDLE walk = FindFirstFileA((from + "\\*").c_str(), &found);
  if (walk == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    CopyFileA(testkit::JoinPath(from, found.cFileName).c_str(), testkit::JoinPath(target, found.cFileName).c_str(),
              FALSE);
  } while (FindNextFileA(walk, &found));
  FindClose(walk);
}

// A copy of the installed program, its plug-ins and its kit in a folder of its own.
void CopyInstalledProgram(const std::string& folder) {
  CreateDirectoryA(folder.c_str(), nullptr);
  for (const char* file : {"Glenvo.exe", "Glenvo.INI", "bmpcodec.dll", "jpgcodec.dll", "tifcodec.dll",
                           "pcxcodec.dll", "tgacodec.dll"}) {
    CopyFileA(testkit::JoinPath(testkit::InstallDir(), file).c_str(), testkit::JoinPath(folder, file).c_str(), FALSE);
  }
  for (const char* kit : {"Cards", "Stamps", "Photos", "Frames", "Wallpapers", "Temp", "Thumbs"}) CopyKitFolder(folder, kit);
}

// A user who saves the card as `saved` and answers everything else as careful users do.
int SaveCardAs(const testkit::SeenDialog& box, const std::string& saved) {
  if (box.title != "Save Card") return testkit::DefaultAnswer(box);
  for (int id : {0x480, 0x47c}) {
    HWND name = GetDlgItem(box.hwnd, id);
    if (name) SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(saved.c_str()));
  }
  return IDOK;
}

// Waits until the window's client area shows the same picture twice running.
bool WaitForSteadyPicture(HWND window, const std::string& path, DWORD timeoutMs) {
  std::string last;
  for (DWORD start = GetTickCount(); GetTickCount() - start < testkit::Ceiling(timeoutMs); Sleep(100)) {
    if (!CaptureClient(window, path)) continue;
    std::string now = testkit::ReadFile(path);
    // A canvas not painted yet is its white background.
    const bool painted = now.find_first_not_of('\xff', 54) != std::string::npos;
    if (painted && now == last) return true;
    last = now;
  }
  return false;
}

void ChooseInList(HWND desk, int buttonY, const char* name) {
  PostMessageA(desk, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(55, buttonY));
  PostMessageA(desk, WM_LBUTTONUP, 0, MAKELPARAM(55, buttonY));
  HWND list = nullptr;
  for (DWORD start = GetTickCount(); !list && GetTickCount() - start < testkit::Ceiling(10000); Sleep(50)) list = GetDlgItem(desk, 903);
  ASSERT_NE(list, nullptr) << name;
  const LRESULT index = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
  ASSERT_NE(index, LB_ERR) << name;
  SendMessageA(list, LB_SETCURSEL, index, 0);
  SendMessageA(desk, WM_COMMAND, MAKEWPARAM(903, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  // The list's header takes the desk back to its buttons.
  SendMessageA(desk, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(55, 10));
  SendMessageA(desk, WM_LBUTTONUP, 0, MAKELPARAM(55, 10));
}

// The installed program with a copy of the kit: the start card of a fresh
// install as the screen shows it (the checker composes the template file and
// compares), then a wallpaper and a stamp chosen in the desk panel and the card
// saved.
TEST(GlenvoApp, StartCardIsShownAndDeskChoicesReachTheSavedCard) {
  const std::string folder = testkit::JoinPath(testkit::TestOut(), "installed");
  CopyInstalledProgram(folder);
  // The kit's own settings, as a fresh install has them.
  const std::string saved = testkit::JoinPath(folder, "chosen.GLV");
  testkit::DialogWatcher watcher([&](const testkit::SeenDialog& box) { return SaveCardAs(box, saved); });
  testkit::Process app;
  ASSERT_TRUE(app.Start(testkit::JoinPath(folder, "Glenvo.exe")));
  watcher.Watch(app.Pid());
  HWND window = app.WaitForWindow("IMC_GLENVO10", 20000);
  ASSERT_NE(window, nullptr);
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  HWND canvas = GetDlgItem(window, 900);
  ASSERT_NE(canvas, nullptr);
  EXPECT_TRUE(WaitForSteadyPicture(canvas, testkit::JoinPath(testkit::TestOut(), "installed_start.bmp"), 20000));

  HWND desk = GetDlgItem(window, 902);
  ASSERT_NE(desk, nullptr);
  ChooseInList(desk, 127, "CANVAS.WPR");
  ChooseInList(desk, 43, "TOWER.STP");
  PostMessageA(window, WM_COMMAND, 102, 0);  // Save: without a file yet, the Save Card dialog
  for (DWORD start = GetTickCount(); !testkit::FileExists(saved) && GetTickCount() - start < testkit::Ceiling(20000);) Sleep(50);
  EXPECT_TRUE(testkit::FileExists(saved));
  app.CloseWindows();
  DWORD code = 1;
  ASSERT_TRUE(app.WaitForExit(20000, &code));
  EXPECT_EQ(code, 0u);
  const auto seen = watcher.Seen();
  ASSERT_EQ(seen.size(), 1u) << seen.back().text;
  EXPECT_EQ(seen[0].title, "Save Card");
}

// A template of the kit that names its pictures, chosen in the desk panel of
// the installed program: its frame comes from its Targa frame file through the
// Targa plug-in, transparency and all, while the card keeps its photo.
TEST(GlenvoApp, AKitTemplateThatNamesItsPicturesBringsTheirFiles) {
  for (const char* plugin : {"tgacodec.dll", "jpgcodec.dll"}) {
    ASSERT_TRUE(testkit::FileExists(testkit::JoinPath(testkit::InstallDir(), plugin))) << plugin;
  }
  const std::string folder = testkit::JoinPath(testkit::TestOut(), "birthday");
  CopyInstalledProgram(folder);
  const std::string saved = testkit::JoinPath(folder, "birthday.GLV");
  testkit::DialogWatcher watcher([&](const testkit::SeenDialog& box) { return SaveCardAs(box, saved); });
  testkit::Process app;
  ASSERT_TRUE(app.Start(testkit::JoinPath(folder, "Glenvo.exe")));
  watcher.Watch(app.Pid());
  HWND window = app.WaitForWindow("IMC_GLENVO10", 20000);
  ASSERT_NE(window, nullptr);
  HWND desk = GetDlgItem(window, 902);
  ASSERT_NE(desk, nullptr);
  ChooseInList(desk, 15, "BIRTHDAY.CTP");
  // The frames list draws every frame file reduced through the Targa plug-in.
  PostMessageA(desk, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(55, 99));
  PostMessageA(desk, WM_LBUTTONUP, 0, MAKELPARAM(55, 99));
  HWND list = nullptr;
  for (DWORD start = GetTickCount(); !list && GetTickCount() - start < testkit::Ceiling(10000); Sleep(50)) list = GetDlgItem(desk, 903);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
  UpdateWindow(list);
  PostMessageA(window, WM_COMMAND, 102, 0);
  for (DWORD start = GetTickCount(); !testkit::FileExists(saved) && GetTickCount() - start < testkit::Ceiling(20000);) Sleep(50);
  EXPECT_TRUE(testkit::FileExists(saved));
  app.CloseWindows();
  DWORD code = 1;
  ASSERT_TRUE(app.WaitForExit(20000, &code));
  EXPECT_EQ(code, 0u);
  const auto seen = watcher.Seen();
  ASSERT_EQ(seen.size(), 1u) << seen.back().text;
  EXPECT_EQ(seen[0].title, "Save Card");
}

}  // namespace
