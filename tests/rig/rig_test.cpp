// The rig works end to end: windows on the private display, message boxes
// answered and recorded, compound files, printing through the cups-pdf driver,
// and the TWAIN manager and sound devices where the suite looks for them.
#include <gtest/gtest.h>
#include <ole2.h>
#include <windows.h>
#include <winspool.h>
#include <mmsystem.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testkit.h"

namespace {

LRESULT CALLBACK PaintRedProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT area = {10, 10, 60, 60};
    FillRect(dc, &area, red);
    DeleteObject(red);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

TEST(Rig, WindowIsCreatedAndPaintedOnTheDisplay) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PaintRedProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "RigPaintTest";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND hwnd = CreateWindowA("RigPaintTest", "rig", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr,
                            nullptr, wc.hInstance, nullptr);
  ASSERT_NE(hwnd, nullptr) << "no display: CreateWindow needs the rig's Xvfb";
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  testkit::PumpMessages(200);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  HDC dc = GetDC(hwnd);
  EXPECT_EQ(GetPixel(dc, 30, 30), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 100, 100), RGB(255, 255, 255));
  ReleaseDC(hwnd, dc);
  DestroyWindow(hwnd);
}

// The part of `hwnd`'s window (window coordinates) where WM_NCHITTEST answers `hit`.
RECT HitArea(HWND hwnd, LRESULT hit) {
  RECT window;
  GetWindowRect(hwnd, &window);
  RECT area = {LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
  // The caption's buttons sit in its top right corner.
  for (LONG y = window.top; y < window.top + 64 && y < window.bottom; ++y) {
    for (LONG x = std::max(window.left, window.right - 128); x < window.right; ++x) {
      if (SendMessageA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)) != hit) continue;
      area.left = std::min(area.left, x - window.left);
      area.top = std::min(area.top, y - window.top);
      area.right = std::max(area.right, x - window.left + 1);
      area.bottom = std::max(area.bottom, y - window.top + 1);
    }
  }
  return area;
}

// The black pixels (the glyph) of an area of the window's own pixels.
std::vector<POINT> GlyphPixels(HWND hwnd, const RECT& area) {
  std::vector<POINT> glyph;
  HDC dc = GetWindowDC(hwnd);
  for (LONG y = area.top; y < area.bottom; ++y) {
    for (LONG x = area.left; x < area.right; ++x) {
      COLORREF colour = GetPixel(dc, x, y);
      if (colour != CLR_INVALID && GetRValue(colour) + GetGValue(colour) + GetBValue(colour) < 3 * 64)
        glyph.push_back({x, y});
    }
  }
  ReleaseDC(hwnd, dc);
  return glyph;
}

// Share of the glyph's pixels whose mirror images across its own middle, left to
// right and top to bottom, are also part of it: the cross of the symbol font is
// symmetric both ways, the letter "r" that stands in for it without the font is not.
double MirrorShare(const std::vector<POINT>& glyph) {
  if (glyph.empty()) return 0;
  RECT box = {LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
  std::set<std::pair<LONG, LONG>> pixels;
  for (const POINT& p : glyph) {
    box.left = std::min(box.left, p.x);
    box.right = std::max(box.right, p.x);
    box.top = std::min(box.top, p.y);
    box.bottom = std::max(box.bottom, p.y);
    pixels.insert({p.x, p.y});
  }
  size_t mirrored = 0;
  for (const POINT& p : glyph) {
    mirrored += pixels.count({box.left + box.right - p.x, p.y});
    mirrored += pixels.count({p.x, box.top + box.bottom - p.y});
  }
  return static_cast<double>(mirrored) / (2 * glyph.size());
}

// Wine draws the caption buttons with glyphs of its symbol font ("r" is the close
// button's cross); a prefix without the font shows the letters instead.
TEST(Rig, CaptionButtonsAreDrawnWithTheSymbolFont) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "RigCaptionTest";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND hwnd = CreateWindowA("RigCaptionTest", "Caption", WS_OVERLAPPEDWINDOW, 40, 40, 320, 200, nullptr,
                            nullptr, wc.hInstance, nullptr);
  ASSERT_NE(hwnd, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  RECT area = HitArea(hwnd, HTCLOSE);
  ASSERT_LT(area.left, area.right) << "no close button in the caption";
  std::vector<POINT> glyph;
  EXPECT_TRUE(testkit::WaitFor([&] {
    glyph = GlyphPixels(hwnd, area);
    return glyph.size() >= 6;
  }, 10000, "the close button's glyph to be drawn"));
  EXPECT_GE(MirrorShare(glyph), 0.9) << "the close button shows a letter: is marlett.ttf in the prefix?";
  DestroyWindow(hwnd);
}

TEST(Rig, MachineLockIsHeldByOneAtATimeAndSaysByWhom) {
  // A name of this checkout's own: rigs of other checkouts run this test too.
  std::string name = "rig-test-" + std::to_string(std::hash<std::string>()(testkit::TestOut()));
  auto first = std::make_unique<testkit::MachineLock>(name);
  ASSERT_TRUE(first->Acquire(10000));
  testkit::MachineLock second(name);
  EXPECT_FALSE(second.Acquire(0));
  EXPECT_NE(second.Holder().find("process " + std::to_string(GetCurrentProcessId()) + " "), std::string::npos)
      << second.Holder();
  first.reset();
  EXPECT_TRUE(second.Acquire(0));
}

TEST(Rig, MessageBoxesAreRecordedAndAnswered) {
  testkit::DialogWatcher watcher([](const testkit::SeenDialog& box) {
    return box.title == "Question" ? IDNO : testkit::DefaultAnswer(box);
  });
  EXPECT_EQ(MessageBoxA(nullptr, "Replace the file?", "Question", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "Cannot open the file.", "Error", MB_OK | MB_ICONSTOP), IDOK);
  auto seen = watcher.Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].title, "Question");
  EXPECT_EQ(seen[0].text, "Replace the file?");
  EXPECT_EQ(seen[0].pressed, IDNO);
  EXPECT_EQ(seen[1].text, "Cannot open the file.");
  EXPECT_EQ(seen[1].pressed, IDOK);
}

const char kContents[] = "rig compound file contents";

TEST(Rig, CompoundFileIsWrittenAndReadBack) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  std::string path = testkit::JoinPath(testkit::TestOut(), "rig.cfb");
  std::wstring wpath(path.begin(), path.end());
  {
    IStorage* storage = nullptr;
    ASSERT_EQ(StgCreateDocfile(wpath.c_str(),
                               STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DIRECT,
                               0, &storage),
              S_OK);
    IStream* stream = nullptr;
    ASSERT_EQ(storage->CreateStream(L"Contents", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE,
                                    0, 0, &stream),
              S_OK);
    ULONG written = 0;
    EXPECT_EQ(stream->Write(kContents, sizeof kContents - 1, &written), S_OK);
    EXPECT_EQ(written, sizeof kContents - 1);
    stream->Release();
    storage->Release();
  }
  IStorage* storage = nullptr;
  ASSERT_EQ(StgOpenStorage(wpath.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                           &storage),
            S_OK);
  IStream* stream = nullptr;
  ASSERT_EQ(storage->OpenStream(L"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream),
            S_OK);
  char buffer[64] = {};
  ULONG read = 0;
  EXPECT_EQ(stream->Read(buffer, sizeof buffer, &read), S_OK);
  EXPECT_EQ(std::string(buffer, read), kContents);
  stream->Release();
  storage->Release();
  CoUninitialize();
}

TEST(Rig, PageIsPrintedToAFileThroughThePdfPrinterDriver) {
  char name[256] = {};
  DWORD size = sizeof name;
  DWORD needed = 0, count = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
  ASSERT_GT(needed, 0u) << "no printer: the rig's CUPS queue is missing";
  std::string buffer(needed, '\0');
  ASSERT_TRUE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, reinterpret_cast<BYTE*>(&buffer[0]),
                            needed, &needed, &count));
  auto* printers = reinterpret_cast<PRINTER_INFO_4A*>(&buffer[0]);
  std::string printer;
  for (DWORD i = 0; i < count; ++i)
    if (std::string(printers[i].pPrinterName) == "PDF") printer = printers[i].pPrinterName;
  ASSERT_EQ(printer, "PDF");
  (void)size;
  (void)name;

  HDC dc = CreateDCA("WINSPOOL", printer.c_str(), nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  std::string output = testkit::JoinPath(testkit::TestOut(), "page.ps");
  DOCINFOA doc = {};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = "rig page";
  doc.lpszOutput = output.c_str();
  ASSERT_GT(StartDocA(dc, &doc), 0);
  ASSERT_GT(StartPage(dc), 0);
  TextOutA(dc, 300, 300, "Rig page", 8);
  Rectangle(dc, 200, 200, 1200, 800);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  // The checker runs Ghostscript on it.
  EXPECT_TRUE(testkit::FileExists(output));
}

// Parts of the suite keep paths in buffers of the sizes their formats give (127
// characters for a profile value): a program meets the checkout as a drive of its
// own, so the paths it sees are as short in a checkout 100 characters deep as in
// one at the root.
TEST(Rig, ProgramsMeetTheCheckoutOnItsOwnDrive) {
  char self[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameA(nullptr, self, MAX_PATH), 0u);
  EXPECT_STREQ(self, "S:\\out\\build-x64\\tests\\rig_test.exe");
  EXPECT_EQ(testkit::Env("SUITE_INSTALL"), "S:\\out\\install");
  EXPECT_EQ(testkit::Env("SUITE_SOURCE"), "S:\\");
  EXPECT_EQ(testkit::TestOut(), "S:\\out\\build-x64\\testout\\rig_test");
}

TEST(Rig, TwainManagerAndSoundDevicesAreWhereTheSuiteLooks) {
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  EXPECT_TRUE(testkit::FileExists(testkit::JoinPath(windows, "TWAIN_32.DLL")));
  EXPECT_GE(waveOutGetNumDevs(), 1u);
  EXPECT_GE(waveInGetNumDevs(), 1u);
}

TEST(Rig, OtherProcessesDialogsAreAnswered) {
  // A second copy of this program raises one box; the watcher answers it from here.
  if (testkit::Env("RIG_CHILD") == "1") return;
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  SetEnvironmentVariableA("RIG_CHILD", "1");
  testkit::DialogWatcher watcher;
  testkit::Process child;
  ASSERT_TRUE(child.Start(self, "--gtest_filter=RigChild.*"));
  watcher.Watch(child.Pid());
  DWORD code = 1;
  ASSERT_TRUE(child.WaitForExit(20000, &code));
  SetEnvironmentVariableA("RIG_CHILD", nullptr);
  EXPECT_EQ(code, 0u);
  auto seen = watcher.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "From the child");
}

TEST(RigChild, RaisesOneBox) {
  if (testkit::Env("RIG_CHILD") != "1") return;
  EXPECT_EQ(MessageBoxA(nullptr, "From the child", "Child", MB_OKCANCEL), IDOK);
}

}  // namespace
