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

// A BMP file of one colour, bottom row first.
std::string SolidBmp(int width, int height, BYTE red, BYTE green, BYTE blue) {
  int stride = (width * 3 + 3) / 4 * 4;
  std::string pixels;
  for (int y = 0; y < height; y++) {
    std::string row;
    for (int x = 0; x < width; x++) row += std::string{(char)blue, (char)green, (char)red};
    row.resize(stride, '\0');
    pixels += row;
  }
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  file.bfSize = file.bfOffBits + (DWORD)pixels.size();
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  return std::string((const char*)&file, sizeof file) + std::string((const char*)&info, sizeof info) + pixels;
}

// The colour at the middle of a window of another process, as the display shows it.
COLORREF MiddlePixel(HWND hwnd) {
  RECT rect;
  GetClientRect(hwnd, &rect);
  HDC dc = GetDC(hwnd);
  COLORREF colour = GetPixel(dc, rect.right / 2, rect.bottom / 2);
  ReleaseDC(hwnd, dc);
  return colour;
}

// The slide show meets a playlist entry that is no picture: it goes on to the next
// entry without a word and does not end by itself. talvosaver_heap_test runs this
// with Wine's heap checks in the saver (TALVOSAVER_WINEDEBUG=+heap validates every
// heap on every call) and reads what they reported.
TEST(SaverModes, FullScreenShowSkipsAFileThatIsNoPicture) {
  std::string folder = testkit::JoinPath(testkit::TestOut(), "inbox") + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  ASSERT_TRUE(testkit::WriteFile(folder + "broken.bmp", "BM and then nothing"));
  ASSERT_TRUE(testkit::WriteFile(folder + "green.bmp", SolidBmp(16, 16, 0, 200, 0)));
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quenlor\\TalvoShuttle", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, "Inbox", 0, REG_SZ, (const BYTE*)folder.c_str(), (DWORD)folder.size() + 1);
  RegCloseKey(key);
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  std::string playlist = std::string(windows) + "\\tlz.ini";
  std::string saved = testkit::ReadFile(playlist);
  ASSERT_TRUE(testkit::WriteFile(playlist, "[PlayFile]\r\nSpeed=10\r\nStep=40\r\nCount=2\r\n"
                                           "[File1]\r\nFileName=broken.bmp\r\nEffect=0\r\n"
                                           "[File2]\r\nFileName=green.bmp\r\nEffect=0\r\n"));

  // The saver gets the debug channels asked for, this program keeps its own.
  char channels[256] = "", previous[256] = "";
  bool heapCheck = GetEnvironmentVariableA("TALVOSAVER_WINEDEBUG", channels, sizeof channels) != 0;
  bool hadPrevious = GetEnvironmentVariableA("WINEDEBUG", previous, sizeof previous) != 0;
  if (heapCheck) SetEnvironmentVariableA("WINEDEBUG", channels);
  testkit::Process saver;
  bool started = saver.Start(SaverPath(), "/s");
  if (heapCheck) SetEnvironmentVariableA("WINEDEBUG", hadPrevious ? previous : nullptr);
  ASSERT_TRUE(started);

  // The window shows; the show passes the broken entry and brings the green one.
  // (Checking every heap on every call makes the saver slow: the limits are wide.)
  HWND hwnd = saver.WaitForWindow(nullptr, 60000);
  ASSERT_NE(hwnd, nullptr) << "no window";
  bool green = false;
  for (DWORD start = GetTickCount(); !green && saver.Running() && GetTickCount() - start < 60000;) {
    green = MiddlePixel(hwnd) == RGB(0, 200, 0);
    if (!green) Sleep(20);
  }
  EXPECT_TRUE(green) << "the picture after the broken entry never showed";
  EXPECT_TRUE(saver.Running()) << "the saver ended without input";
  std::vector<std::string> boxes;
  for (HWND window : testkit::TopLevelWindows(saver.Pid(), false))
    if (testkit::WindowClass(window) == "#32770") boxes.push_back(testkit::WindowText(window));
  EXPECT_TRUE(boxes.empty()) << "a message box";
  if (saver.Running()) {
    PostMessageA(hwnd, WM_KEYDOWN, 'A', 0);
    DWORD code = 1;
    EXPECT_TRUE(saver.WaitForExit(60000, &code));
    EXPECT_EQ(code, 0u);
  }
  if (heapCheck) testkit::WriteFile(testkit::JoinPath(testkit::TestOut(), "heap-check.ran"), "");

  if (saved.empty())
    DeleteFileA(playlist.c_str());
  else
    testkit::WriteFile(playlist, saved);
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
