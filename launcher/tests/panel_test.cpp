// The panel in this process: the application table from a settings file, hover
// tips, presses that follow the pointer, the close box, moving the panel and
// dropped files; and the installed program's single-instance rule.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include "fixture.h"

using namespace launchertest;

namespace {

// Two buttons side by side, a third whose picture lacks its pressed companion, a
// fourth without a picture, and an eighth entry the panel has no place for.
std::string PanelSettings() {
  std::string ini = "[Applications]\r\nCount=8\r\n";
  for (int n = 1; n <= 8; ++n) ini += "App" + std::to_string(n) + "=app" + std::to_string(n) + "\r\n";
  auto section = [](int n, const char* icon, const char* file, const char* position) {
    return "[app" + std::to_string(n) + "]\r\nAppOption=0\r\nAppCommand=/x\r\nIconFile=" + icon + "\r\nAppFile=" + file +
           "\r\nAppTips=Tip of button " + std::to_string(n) + "\r\nAppPosition=" + position + "\r\n";
  };
  ini += section(1, "ONE.BMP", "INTERNAL0", "12, 40, 132, 160");
  ini += section(2, "TWO.BMP", "internal1", "140,40,260,160");
  ini += section(3, "THREE.BMP", "C:\\apps\\editor.exe", "  270,40,  390,160");
  ini += section(4, "", "C:\\apps\\other.exe", "400, 40, 520, 160");
  for (int n = 5; n <= 8; ++n) ini += section(n, "ONE.BMP", "internal0", "20, 200, 140, 320");
  return ini;
}

void WriteButtonPictures(const std::string& folder) {
  std::string appinfo = folder + "Appinfo\\";
  testkit::WriteFile(appinfo + "ONE.BMP", SolidBmp(120, 120, 200, 0, 0));
  testkit::WriteFile(appinfo + "ONE.DWN", SolidBmp(120, 120, 100, 0, 0));
  testkit::WriteFile(appinfo + "ONE.SLT", SolidBmp(120, 120, 255, 128, 128));
  testkit::WriteFile(appinfo + "TWO.BMP", SolidBmp(120, 120, 0, 200, 0));
  testkit::WriteFile(appinfo + "TWO.DWN", SolidBmp(120, 120, 0, 100, 0));
  testkit::WriteFile(appinfo + "THREE.BMP", SolidBmp(60, 60, 0, 0, 200));
}

TEST(ApplicationTable, PositionsAndTargets) {
  const struct {
    const char* text;
    RECT expected;
  } positions[] = {{"12, 40, 132, 160", {12, 40, 132, 160}},
                   {"", {0, 0, 0, 0}},
                   {" -5,+7, x,9", {-5, 7, 0, 9}},
                   // A space is a separator of its own: "7 ,8" is 7, then an empty number.
                   {"1,7 ,8,9", {1, 7, 0, 8}},
                   {"1,2", {1, 2, 0, 0}},
                   {"1\t2\t3\t4", {1, 2, 3, 4}},
                   {"99999999999999, 1, 2, 3", {LONG_MAX, 1, 2, 3}}};
  for (const auto& p : positions) {
    RECT rect = ParseAppPosition(p.text);
    EXPECT_TRUE(EqualRect(&rect, &p.expected)) << p.text << " -> " << rect.left << "," << rect.top << "," << rect.right
                                               << "," << rect.bottom;
  }
  EXPECT_EQ(TargetOf("INTERNAL0"), kTargetWallpaper);
  EXPECT_EQ(TargetOf("internal0 wallpaper"), kTargetWallpaper);
  EXPECT_EQ(TargetOf("Internal1"), kTargetScreenSaver);
  EXPECT_EQ(TargetOf("internal2"), kTargetProgram);
  EXPECT_EQ(TargetOf("internal"), kTargetProgram);
  EXPECT_EQ(TargetOf("C:\\internal0.exe"), kTargetProgram);
}

TEST(ApplicationTable, ReadFromTheSettingsFile) {
  std::string folder = PrepareProgramFolder();
  WriteButtonPictures(ProgramFolder());
  testkit::WriteFile(g_launcher.settingsPath, PanelSettings());
  ApplicationTable table;
  ReadApplicationTable(g_launcher.settingsPath, &table);
  const ApplicationEntry& one = table.slots[0];
  EXPECT_STREQ(one.sectionName, "app1");
  EXPECT_STREQ(one.appFile, "INTERNAL0");
  EXPECT_STREQ(one.appCommand, "/x");
  EXPECT_STREQ(one.appTips, "Tip of button 1");
  EXPECT_EQ(std::string(one.iconPath), folder + "\\Appinfo\\ONE.BMP");
  RECT expected = {12, 40, 132, 160};
  EXPECT_TRUE(EqualRect(&one.rect, &expected));
  EXPECT_TRUE(one.normal && one.pressed && one.hover);
  // No hover picture, and no pressed one either: only those states are missing.
  EXPECT_TRUE(table.slots[1].normal && table.slots[1].pressed && !table.slots[1].hover);
  EXPECT_TRUE(table.slots[2].normal && !table.slots[2].pressed);
  RECT spaced = {270, 40, 390, 160};
  EXPECT_TRUE(EqualRect(&table.slots[2].rect, &spaced));
  // Without a picture the entry is inert: no rectangle, no target.
  EXPECT_TRUE(IsRectEmpty(&table.slots[3].rect));
  EXPECT_EQ(table.slots[3].appFile[0], 0);
  EXPECT_EQ(table.slots[3].normal, nullptr);
  // Seven places: the eighth entry is passed over.
  EXPECT_STREQ(table.slots[6].sectionName, "app7");
  FreeApplicationTable(&table);

  // A missing file, or a count that makes no sense, gives no buttons.
  for (const char* settings : {"", "[Applications]\r\nCount=-3\r\n", "[Applications]\r\nCount=abc\r\n"}) {
    testkit::WriteFile(g_launcher.settingsPath, settings);
    ReadApplicationTable(g_launcher.settingsPath, &table);
    for (const ApplicationEntry& entry : table.slots) EXPECT_EQ(entry.normal, nullptr) << settings;
  }
  ReadApplicationTable((folder + "\\none.ini").c_str(), &table);
  EXPECT_EQ(table.slots[0].normal, nullptr);
}

// The settings file and button pictures installed beside the program.
TEST(ApplicationTable, InstalledKit) {
  g_launcher.instance = GetModuleHandleA(nullptr);
  SetProgramPath(testkit::JoinPath(testkit::InstallDir(), "Talvowiz.exe").c_str());
  ApplicationTable table;
  ReadApplicationTable(g_launcher.settingsPath, &table);
  EXPECT_EQ(TargetOf(table.slots[0].appFile), kTargetWallpaper);
  EXPECT_EQ(TargetOf(table.slots[1].appFile), kTargetScreenSaver);
  for (int slot = 0; slot < 2; ++slot) {
    const ApplicationEntry& entry = table.slots[slot];
    EXPECT_TRUE(entry.normal && entry.pressed && entry.hover) << slot;
    EXPECT_FALSE(IsRectEmpty(&entry.rect));
    EXPECT_NE(entry.appTips[0], 0);
  }
  EXPECT_EQ(table.slots[2].normal, nullptr);
  FreeApplicationTable(&table);
}

class Panel : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareProgramFolder();
    WriteButtonPictures(ProgramFolder());
    panel_ = CreateTestPanel(PanelSettings());
    ASSERT_NE(panel_, nullptr);
  }
  void TearDown() override {
    if (IsWindow(panel_)) DestroyWindow(panel_);
    testkit::PumpMessages(10);
  }
  COLORREF ScreenPixel(int x, int y) {
    HDC dc = GetDC(panel_);
    COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(panel_, dc);
    return colour;
  }
  HWND panel_ = nullptr;
  testkit::DialogWatcher watcher_;
};

TEST_F(Panel, TipsFollowTheZones) {
  const struct {
    POINT point;
    int tip;
  } path[] = {{{625, 14}, kTipClose},       {{627, 16}, kTipClose},     {{605, 10}, kTipMinimise},
              {{560, 450}, kTipPreference}, {{300, 10}, kTipTitle},     {{70, 100}, 0},
              {{80, 110}, 0},               {{200, 100}, 1},            {{300, 300}, 1},
              {{420, 100}, 1},              {{300, 100}, 2}};
  int animations = g_launcher.tipsShown;
  int last = kNoTip;
  for (const auto& step : path) {
    Mouse(panel_, WM_MOUSEMOVE, step.point.x, step.point.y);
    EXPECT_EQ(g_launcher.shownTip, step.tip) << step.point.x << "," << step.point.y;
    if (step.tip != last) ++animations;
    last = step.tip;
    EXPECT_EQ(g_launcher.tipsShown, animations);
  }
  // The hovered button shows its hover picture; leaving it brings the face back.
  Mouse(panel_, WM_MOUSEMOVE, 70, 100);
  EXPECT_EQ(g_launcher.hoverSlot, 0);
  EXPECT_EQ(ScreenPixel(70, 100), RGB(255, 128, 128));
  Mouse(panel_, WM_MOUSEMOVE, 300, 300);
  EXPECT_EQ(g_launcher.hoverSlot, -1);
  EXPECT_EQ(ScreenPixel(70, 100), RGB(200, 0, 0));
  // The tip text rolled into the panel in its green.
  bool green = false;
  HDC dc = GetDC(panel_);
  for (int y = 430; y < 468 && !green; ++y)
    for (int x = 38; x < 200 && !green; ++x) green = GetPixel(dc, x, y) == RGB(0, 255, 128);
  ReleaseDC(panel_, dc);
  EXPECT_TRUE(green);
}

TEST_F(Panel, PressFollowsThePointerAndReleaseDispatches) {
  // The scanning library is not within reach of this process: a dispatch ends with
  // the scanner message, which shows which button was released.
  Mouse(panel_, WM_LBUTTONDOWN, 70, 100);
  EXPECT_EQ(g_launcher.pressState, 1);
  EXPECT_EQ(ScreenPixel(70, 100), RGB(100, 0, 0));
  Mouse(panel_, WM_MOUSEMOVE, 200, 100);
  EXPECT_EQ(g_launcher.pressState, 2);
  EXPECT_EQ(ScreenPixel(70, 100), RGB(200, 0, 0));
  Mouse(panel_, WM_LBUTTONUP, 200, 100);
  EXPECT_EQ(g_launcher.selectedApplication, 1);
  EXPECT_EQ(g_launcher.pressState, 0);
  ASSERT_EQ(watcher_.Seen().size(), 1u);
  EXPECT_EQ(watcher_.Seen()[0].text, "Scanner is not ready!");

  // Off every button on release: nothing is dispatched.
  g_launcher.selectedApplication = -1;
  Mouse(panel_, WM_LBUTTONDOWN, 70, 100);
  Mouse(panel_, WM_MOUSEMOVE, 300, 300);
  EXPECT_EQ(g_launcher.pressState, kPressOffButtons);
  Mouse(panel_, WM_LBUTTONUP, 300, 300);
  EXPECT_EQ(g_launcher.selectedApplication, -1);
  EXPECT_EQ(watcher_.Seen().size(), 1u);

  // A button without a pressed picture keeps its face and still dispatches; the
  // picture-less entry cannot be pressed at all.
  Mouse(panel_, WM_LBUTTONDOWN, 300, 100);
  EXPECT_EQ(ScreenPixel(300, 80), RGB(0, 0, 200));
  Mouse(panel_, WM_LBUTTONUP, 300, 100);
  EXPECT_EQ(g_launcher.selectedApplication, 2);
  Mouse(panel_, WM_LBUTTONDOWN, 450, 100);
  EXPECT_EQ(g_launcher.pressState, 0);
  Mouse(panel_, WM_LBUTTONUP, 450, 100);
  EXPECT_EQ(g_launcher.selectedApplication, 2);
  EXPECT_EQ(watcher_.Seen().size(), 2u);
}

TEST_F(Panel, CloseBoxClosesOnlyWhenReleasedOnIt) {
  Mouse(panel_, WM_LBUTTONDOWN, 625, 14);
  EXPECT_EQ(g_launcher.pressState, kPressClose);
  Mouse(panel_, WM_MOUSEMOVE, 300, 300);
  Mouse(panel_, WM_LBUTTONUP, 300, 300);
  testkit::PumpMessages(50);
  EXPECT_TRUE(IsWindow(panel_));
  Mouse(panel_, WM_LBUTTONDOWN, 625, 14);
  Mouse(panel_, WM_LBUTTONUP, 625, 14);
  testkit::PumpMessages(50);
  EXPECT_FALSE(IsWindow(panel_));
  // The quit message the shutdown posts ends the pump above; take it off the queue.
  MSG message;
  while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

// The preference button runs the installed preference library's dialog modal to
// the panel: the panel is its owner and stays disabled while it is open, so the
// button cannot open a second one. So it stays after the dialog's picture
// reader has said that the desktop's wallpaper (a JPEG) is none it reads.
TEST_F(Panel, PreferenceDialogIsModalToThePanel) {
  const char kDesktop[] = "Control Panel\\Desktop";
  const std::string jpeg = testkit::JoinPath(testkit::TestOut(), "wall.jpg");
  testkit::WriteFile(jpeg, std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11) + std::string(200, '\x55'));
  char kept[MAX_PATH] = "";
  DWORD keptSize = sizeof kept;
  const bool hadWallpaper =
      RegGetValueA(HKEY_CURRENT_USER, kDesktop, "Wallpaper", RRF_RT_REG_SZ, nullptr, kept, &keptSize) == ERROR_SUCCESS;
  for (const std::string& wallpaper : {std::string(), jpeg}) {
    SCOPED_TRACE(wallpaper);
    RegSetKeyValueA(HKEY_CURRENT_USER, kDesktop, "Wallpaper", REG_SZ, wallpaper.c_str(), (DWORD)wallpaper.size() + 1);
    ASSERT_TRUE(SetDllDirectoryA(testkit::InstallDir().c_str()));
    SetForegroundWindow(panel_);
    SetActiveWindow(panel_);
    HWND owner = nullptr;
    BOOL panelEnabled = TRUE;
    int shown = 0, readErrors = 0;
    watcher_.SetAnswer([&](const testkit::SeenDialog& seen) {
      if (seen.text == "Read error") ++readErrors;
      if (seen.title != "TalvoShuttle Preference") return testkit::DefaultAnswer(seen);
      ++shown;
      owner = GetWindow(seen.hwnd, GW_OWNER);
      panelEnabled = IsWindowEnabled(panel_);
      return IDCANCEL;
    });
    Mouse(panel_, WM_LBUTTONDOWN, 560, 450);
    EXPECT_EQ(g_launcher.pressState, kPressPreference);
    Mouse(panel_, WM_LBUTTONUP, 560, 450);
    SetDllDirectoryA(nullptr);
    EXPECT_EQ(readErrors, wallpaper.empty() ? 0 : 1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(owner, panel_);
    EXPECT_FALSE(panelEnabled);
    EXPECT_TRUE(IsWindowEnabled(panel_));
    EXPECT_EQ(g_launcher.pressState, 0);
  }
  if (hadWallpaper)
    RegSetKeyValueA(HKEY_CURRENT_USER, kDesktop, "Wallpaper", REG_SZ, kept, (DWORD)strlen(kept) + 1);
  else
    RegDeleteKeyValueA(HKEY_CURRENT_USER, kDesktop, "Wallpaper");
}

TEST_F(Panel, TitleStripMovesThePanel) {
  RECT before;
  GetWindowRect(panel_, &before);
  Mouse(panel_, WM_LBUTTONDOWN, 300, 10);
  EXPECT_EQ(g_launcher.pressState, kPressMove);
  Mouse(panel_, WM_MOUSEMOVE, 320, 25);
  Mouse(panel_, WM_MOUSEMOVE, 340, 40);
  EXPECT_EQ(g_launcher.moveOutline.left, before.left + 40);
  Mouse(panel_, WM_LBUTTONUP, 340, 40);
  RECT after;
  GetWindowRect(panel_, &after);
  EXPECT_EQ(after.left, before.left + 40);
  EXPECT_EQ(after.top, before.top + 30);
  EXPECT_EQ(after.right - after.left, 640);
  EXPECT_EQ(after.bottom - after.top, 490);
}

// An HDROP as the shell hands it over.
HGLOBAL MakeDrop(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += name + '\0';
  list += '\0';
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size());
  auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
  drop->pFiles = sizeof(DROPFILES);
  memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size());
  GlobalUnlock(block);
  return block;
}

TEST_F(Panel, DroppedFilesAreProbed) {
  std::string picture = testkit::JoinPath(testkit::TestOut(), "dropped.bmp");
  testkit::WriteFile(picture, SolidBmp(4, 4, 1, 2, 3));
  SendMessageA(panel_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(std::vector<std::string>(60, picture))), 0);
  EXPECT_EQ(g_launcher.droppedProbes, 49);
  EXPECT_TRUE(watcher_.Seen().empty());
  // A quoted name loses its quotes; a file the plug-ins cannot read is reported.
  std::string text = testkit::JoinPath(testkit::TestOut(), "notes.txt");
  testkit::WriteFile(text, "words");
  SendMessageA(panel_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({"\"" + picture + "\"", text})), 0);
  EXPECT_EQ(g_launcher.droppedProbes, 2);
  ASSERT_EQ(watcher_.Seen().size(), 1u);
  EXPECT_EQ(watcher_.Seen()[0].text, "Error!");
}

TEST(Program, SecondStartEndsAtOnce) {
  std::string exe = testkit::JoinPath(testkit::InstallDir(), "Talvowiz.exe");
  testkit::Process first;
  ASSERT_TRUE(first.Start(exe));
  HWND panel = first.WaitForWindow("IMC_QARN40", 20000);
  ASSERT_NE(panel, nullptr);
  RECT rect;
  GetWindowRect(panel, &rect);
  EXPECT_EQ(rect.right - rect.left, 640);
  EXPECT_EQ(rect.bottom - rect.top, 490);
  EXPECT_EQ(testkit::WindowText(panel), "TalvoShuttle");

  testkit::Process second;
  ASSERT_TRUE(second.Start(exe));
  DWORD code = 99;
  ASSERT_TRUE(second.WaitForExit(20000, &code));
  EXPECT_EQ(code, 1u);
  EXPECT_TRUE(testkit::TopLevelWindows(second.Pid(), true).empty());
  EXPECT_TRUE(IsWindow(panel));

  first.CloseWindows();
  ASSERT_TRUE(first.WaitForExit(20000, &code));
  EXPECT_EQ(code, 0u);
  // Once the last copy has ended, the next start finds the panel free again.
  testkit::Process third;
  ASSERT_TRUE(third.Start(exe));
  EXPECT_NE(third.WaitForWindow("IMC_QARN40", 20000), nullptr);
  third.CloseWindows();
  EXPECT_TRUE(third.WaitForExit(20000, &code));
}

}  // namespace
