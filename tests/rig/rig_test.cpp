// The rig works end to end: windows on the private display, message boxes
// answered and recorded, compound files, printing through the cups-pdf driver,
// and the TWAIN manager and sound devices where the suite looks for them.
#include <gtest/gtest.h>
#include <ole2.h>
#include <windows.h>
#include <winspool.h>
#include <mmsystem.h>

#include <string>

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
