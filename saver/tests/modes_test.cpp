// The installed screen saver started as Windows starts it: full screen until
// input, a preview inside a window of ours, the settings dialog, and the
// arguments that end it at once.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "testkit.h"

namespace {

std::string SaverPath() { return testkit::JoinPath(testkit::InstallDir(), "TalvoSaver.scr"); }

// Runs the saver with the arguments and expects it to end by itself with 0,
// having shown no window.
void ExpectEndsAtOnce(const std::string& args) {
  SCOPED_TRACE(args);
  testkit::Process saver;
  ASSERT_TRUE(saver.Start(SaverPath(), args));
  DWORD code = 1;
  ASSERT_TRUE(saver.WaitForExit(10000, &code));
  EXPECT_EQ(code, 0u);
}

TEST(SaverModes, UnknownSwitchOrPreviewWithoutHostEndsAtOnce) {
  for (const char* args : {"/a", "/p", "/p 0", "x"}) ExpectEndsAtOnce(args);
}

TEST(SaverModes, FullScreenCoversTheScreenAndEndsOnInput) {
  const struct {
    const char* args;
    UINT message;
    WPARAM wParam;
  } cases[] = {
      {"/s", WM_KEYDOWN, 'A'},
      {"-s", WM_LBUTTONDOWN, MK_LBUTTON},
      {"s", WM_SYSKEYDOWN, VK_MENU},  // Alt alone
      {"/S", WM_RBUTTONDOWN, MK_RBUTTON},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    testkit::Process saver;
    ASSERT_TRUE(saver.Start(SaverPath(), c.args));
    HWND hwnd = saver.WaitForWindow(nullptr, 15000);
    ASSERT_NE(hwnd, nullptr);
    RECT rect;
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(rect.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_TRUE(GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(GetWindowLongA(hwnd, GWL_STYLE) & WS_POPUP);
    PostMessageA(hwnd, c.message, c.wParam, 0);
    DWORD code = 1;
    ASSERT_TRUE(saver.WaitForExit(10000, &code));
    EXPECT_EQ(code, 0u);
  }
}

TEST(SaverModes, FullScreenIgnoresTheFirstPositionRepeatedAndSystemCommands) {
  testkit::Process saver;
  ASSERT_TRUE(saver.Start(SaverPath(), "/s"));
  HWND hwnd = saver.WaitForWindow(nullptr, 15000);
  ASSERT_NE(hwnd, nullptr);
  // The system may report the pointer's place when the window appears; that is
  // the first position either way (the window's client area is the screen).
  POINT first;
  GetCursorPos(&first);
  for (int i = 0; i < 3; i++) SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(first.x, first.y));
  SendMessageA(hwnd, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
  SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(saver.WaitForExit(300)) << "ended without input";
  SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(first.x + 1, first.y));
  DWORD code = 1;
  ASSERT_TRUE(saver.WaitForExit(10000, &code));
  EXPECT_EQ(code, 0u);
}

TEST(SaverModes, PreviewDrawsInsideTheHostAndEndsWithIt) {
  HWND host = CreateWindowExA(0, "STATIC", "preview", WS_POPUP | WS_VISIBLE, 10, 10, 152, 112, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  testkit::Process saver;
  ASSERT_TRUE(saver.Start(SaverPath(), "/p " + std::to_string((UINT_PTR)host)));
  // The child exists while it is still being created; it is shown at the end.
  HWND child = nullptr;
  for (int i = 0; i < 500 && (child == nullptr || !IsWindowVisible(child)); i++) {
    testkit::PumpMessages(20);
    child = GetWindow(host, GW_CHILD);
  }
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(IsWindowVisible(child));
  DWORD pid = 0;
  GetWindowThreadProcessId(child, &pid);
  EXPECT_EQ(pid, saver.Pid());
  RECT hostRect, childRect;
  GetClientRect(host, &hostRect);
  GetClientRect(child, &childRect);
  EXPECT_EQ(childRect.right, hostRect.right);
  EXPECT_EQ(childRect.bottom, hostRect.bottom);
  DestroyWindow(host);
  DWORD code = 1;
  ASSERT_TRUE(saver.WaitForExit(10000, &code));
  EXPECT_EQ(code, 0u);
}

TEST(SaverModes, SettingsModeShowsTheDialogAndEndsWithIt) {
  for (const char* args : {"", "/c", "/c:1234", "C"}) {
    SCOPED_TRACE(args);
    testkit::Process saver;
    ASSERT_TRUE(saver.Start(SaverPath(), args));
    HWND dialog = saver.WaitForWindow("#32770", 15000);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(testkit::WindowText(dialog), "Talvo Screen Saver Setup");
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    DWORD code = 1;
    ASSERT_TRUE(saver.WaitForExit(10000, &code));
    EXPECT_EQ(code, 0u);
  }
}

}  // namespace
