// Scans through the adapter end to end, with this program as its host: the adapter
// loads the scanning library by name, which opens the test source through Wine's
// TWAIN manager; the host window forwards the transfer messages to the adapter and
// keeps each DIB it hands back, compared here with the picture the source sent.
// The adapter runs from a folder of its own, so its tqscan.ini is this test's.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../../tests/doubles/twainsource/test_source.h"
#include "testkit.h"
#include "tqtwain/tqtwain_api.h"

namespace {

struct Adapter {
  decltype(&TQTwain_Init) init;
  decltype(&TQTwain_SelectScanner) selectScanner;
  decltype(&TQTwain_StartToScanImage) startToScanImage;
  decltype(&TQTwain_GetDSProductName) getDSProductName;
  decltype(&TQTwain_IsDSEvent) isDSEvent;
  decltype(&TQTwain_OnCloseDSReq) onCloseDSReq;
  decltype(&TQTwain_OnXferStart) onXferStart;
  decltype(&TQTwain_OnXferData) onXferData;
  decltype(&TQTwain_OnXferEnd) onXferEnd;
  decltype(&TQTwain_GetXferCount) getXferCount;
  decltype(&TQTwain_FreeTQDLL) freeTQDLL;
  decltype(&TQTwain_GetSupportedPaperSize) getSupportedPaperSize;
  decltype(&TQTwain_Terminate) terminate;
};
Adapter a_;
HMODULE g_adapter = nullptr;
std::string g_folder;  // the adapter, the scanning library and tqscan.ini

// What the host window received.
struct Host {
  std::vector<std::vector<BYTE>> images;
  std::vector<BOOL> sessionOver;  // the answers to the close requests
  std::function<void(size_t)> beforeCloseRequest;
  bool over = false;
};
Host* g_host = nullptr;
testsource::HostMessages g_msg;
HWND g_window = nullptr;

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (g_host) {
    Host& h = *g_host;
    if (msg == g_msg.xferStart) return a_.onXferStart(wp, reinterpret_cast<ScanImageInfo*>(lp)), 0;
    if (msg == g_msg.xferData) return a_.onXferData(wp, reinterpret_cast<ScanStripInfo*>(lp));
    if (msg == g_msg.xferEnd) {
      HGLOBAL dib = a_.onXferEnd(wp, reinterpret_cast<ScanImageInfo*>(lp));
      if (dib) {
        auto* bytes = static_cast<BYTE*>(GlobalLock(dib));
        h.images.emplace_back(bytes, bytes + GlobalSize(dib));
        GlobalUnlock(dib);
        GlobalFree(dib);
      }
      return 0;
    }
    if (msg == g_msg.closeDSReq) {
      if (h.beforeCloseRequest) h.beforeCloseRequest(h.sessionOver.size());
      BOOL over = a_.onCloseDSReq(wp, lp);
      h.sessionOver.push_back(over);
      h.over = h.over || over;
      return 0;
    }
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// The source's picture as DIB pixel rows: 1-bit where x / 8 + y / 8 is even, grey
// samples (7x + 13y) mod 256, RGB samples 50 apart stored blue, green, red.
std::vector<BYTE> SourcePixels(int width, int height, int pixelType) {
  int bits = pixelType == 0 ? 1 : pixelType == 2 ? 24 : 8;
  size_t row = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  std::vector<BYTE> pixels(row * height, 0);
  for (int y = 0; y < height; ++y) {
    BYTE* target = pixels.data() + row * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      if (bits == 1) {
        if (((x / 8 + y / 8) & 1) == 0) target[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
      } else if (bits == 8) {
        target[x] = static_cast<BYTE>(7 * x + 13 * y);
      } else {
        for (int c = 0; c < 3; ++c) target[x * 3 + 2 - c] = static_cast<BYTE>(7 * x + 13 * y + 50 * c);
      }
    }
  }
  return pixels;
}

BITMAPINFOHEADER Header(const std::vector<BYTE>& dib) {
  BITMAPINFOHEADER header = {};
  if (dib.size() >= sizeof header) memcpy(&header, dib.data(), sizeof header);
  return header;
}

std::vector<BYTE> PixelsOf(const std::vector<BYTE>& dib) {
  BITMAPINFOHEADER header = Header(dib);
  size_t skip = sizeof header + (header.biBitCount <= 8 ? 4u << header.biBitCount : 0);
  return dib.size() < skip ? std::vector<BYTE>() : std::vector<BYTE>(dib.begin() + skip, dib.end());
}

class Scanning : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testsource::Install();
    g_folder = testkit::JoinPath(testkit::TestOut(), "adapter");
    CreateDirectoryA(g_folder.c_str(), nullptr);
    for (const char* file : {"TQTwain.dll", "TQ.dll"})
      CopyFileA(testkit::JoinPath(testkit::InstallDir(), file).c_str(), testkit::JoinPath(g_folder, file).c_str(), FALSE);
    g_adapter = LoadLibraryA(testkit::JoinPath(g_folder, "TQTwain.dll").c_str());
    ASSERT_NE(g_adapter, nullptr);
#define BIND(field, name) TESTSOURCE_BIND(g_adapter, a_.field, name)
    BIND(init, TQTwain_Init); BIND(selectScanner, TQTwain_SelectScanner);
    BIND(startToScanImage, TQTwain_StartToScanImage); BIND(getDSProductName, TQTwain_GetDSProductName);
    BIND(isDSEvent, TQTwain_IsDSEvent); BIND(onCloseDSReq, TQTwain_OnCloseDSReq);
    BIND(onXferStart, TQTwain_OnXferStart); BIND(onXferData, TQTwain_OnXferData);
    BIND(onXferEnd, TQTwain_OnXferEnd); BIND(getXferCount, TQTwain_GetXferCount);
    BIND(freeTQDLL, TQTwain_FreeTQDLL); BIND(getSupportedPaperSize, TQTwain_GetSupportedPaperSize);
    BIND(terminate, TQTwain_Terminate);
#undef BIND
    g_msg = testsource::RegisterHostMessages();
    g_window = testsource::CreateHostWindow("AdapterHost", "Adapter host", HostProc);
  }

  void SetUp() override {
    g_host = &host_;
    log_ = testkit::JoinPath(testkit::TestOut(), "source.log");
    DeleteFileA(log_.c_str());
    DeleteFileA(Settings().c_str());
  }
  void TearDown() override {
    if (a_.terminate) a_.terminate();
    g_host = nullptr;
  }

  static std::string Settings() { return testkit::JoinPath(g_folder, "tqscan.ini"); }
  void Source(const std::string& script) { ASSERT_TRUE(testsource::Script(log_, script)); }
  std::vector<std::string> SourceLog() const { return testsource::LogLines(log_); }
  // The log lines that hold every one of `parts`.
  std::vector<std::string> Lines(std::initializer_list<const char*> parts) const {
    std::vector<std::string> found;
    for (const std::string& line : SourceLog()) {
      bool all = true;
      for (const char* part : parts) all = all && line.find(part) != std::string::npos;
      if (all) found.push_back(line);
    }
    return found;
  }

  // Starts a scan and runs the host's loop until the session is over.
  int Scan(BOOL modal = FALSE) {
    int result = a_.startToScanImage(g_window, 0, modal, FALSE);
    if (result != 0) return result;
    testsource::Pump(g_window, [](MSG* msg) { return a_.isDSEvent(msg) != FALSE; }, [&] { return host_.over; }, 10000);
    EXPECT_TRUE(host_.over) << "the session did not end";
    return result;
  }

  Host host_;
  std::string log_;
  testkit::DialogWatcher watcher_;
};

// Runs before any other test of this program: the scanning library is not loaded yet.
// The adapter takes it from its own folder, wherever its host lies (this program
// and its current folder are elsewhere, and the search path does not lead there).
TEST_F(Scanning, LibraryIsLoadedFromTheAdaptersFolderAndReleasedOnRequest) {
  ASSERT_EQ(GetModuleHandleA("TQ.dll"), nullptr);
  {
    // An adapter without the library beside it: nothing works, and says so, even
    // with the library in a folder of the search path.
    std::string alone = testkit::JoinPath(testkit::TestOut(), "alone");
    CreateDirectoryA(alone.c_str(), nullptr);
    std::string copy = testkit::JoinPath(alone, "TQTwainAlone.dll");
    ASSERT_TRUE(CopyFileA(testkit::JoinPath(g_folder, "TQTwain.dll").c_str(), copy.c_str(), FALSE));
    ASSERT_TRUE(SetDllDirectoryA(g_folder.c_str()));
    HMODULE lone = LoadLibraryA(copy.c_str());
    ASSERT_NE(lone, nullptr);
    auto init = reinterpret_cast<decltype(&TQTwain_Init)>(GetProcAddress(lone, "TQTwain_Init"));
    auto start = reinterpret_cast<decltype(&TQTwain_StartToScanImage)>(GetProcAddress(lone, "TQTwain_StartToScanImage"));
    auto select = reinterpret_cast<decltype(&TQTwain_SelectScanner)>(GetProcAddress(lone, "TQTwain_SelectScanner"));
    auto paper = reinterpret_cast<decltype(&TQTwain_GetSupportedPaperSize)>(GetProcAddress(lone, "TQTwain_GetSupportedPaperSize"));
    auto count = reinterpret_cast<decltype(&TQTwain_GetXferCount)>(GetProcAddress(lone, "TQTwain_GetXferCount"));
    EXPECT_FALSE(init());
    EXPECT_EQ(start(g_window, 0, FALSE, FALSE), 11);
    EXPECT_FALSE(select(g_window));
    WORD sizes = 0;
    EXPECT_FALSE(paper(&sizes));
    EXPECT_EQ(count(), 9999);
    SetDllDirectoryA(nullptr);
    FreeLibrary(lone);
    EXPECT_EQ(GetModuleHandleA("TQ.dll"), nullptr);
  }

  // The adapter with the library beside it: each initialisation takes one
  // reference, each free request gives one back.
  EXPECT_TRUE(a_.init());
  EXPECT_TRUE(a_.init());
  a_.freeTQDLL();
  HMODULE library = GetModuleHandleA("TQ.dll");
  ASSERT_NE(library, nullptr) << "one reference is left";
  FreeLibrary(library);
  EXPECT_EQ(GetModuleHandleA("TQ.dll"), nullptr);
  EXPECT_EQ(a_.getXferCount(), 9999) << "the library was forgotten";

  // Cancelling the source chooser still counts as a choice made.
  watcher_.SetAnswer([](const testkit::SeenDialog&) { return IDCANCEL; });
  EXPECT_TRUE(a_.selectScanner(g_window));
  ASSERT_GE(watcher_.Seen().size(), 1u);
  EXPECT_EQ(watcher_.Seen()[0].pressed, IDCANCEL);
  EXPECT_EQ(a_.getXferCount(), 9999) << "no source is open";
}

TEST_F(Scanning, SavedSettingsScanWithoutTheScannersDialog) {
  struct Case {
    const char* name;
    const char* image;
    int width, height, pixelType;
  } cases[] = {
      {"grey, length known", "PixelType=1\r\nWidth=37\r\nHeight=23\r\nStripRows=5\r\n", 37, 23, 1},
      {"black and white", "PixelType=0\r\nWidth=17\r\nHeight=19\r\nStripRows=4\r\n", 17, 19, 0},
      {"colour, length unknown", "PixelType=2\r\nWidth=21\r\nHeight=11\r\nStripRows=3\r\nLengthUnknown=1\r\n", 21, 11, 2},
      {"colour in planes", "PixelType=2\r\nWidth=9\r\nHeight=7\r\nStripRows=3\r\nPlanar=1\r\n", 9, 7, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_ = Host();
    DeleteFileA(log_.c_str());
    ASSERT_TRUE(testkit::WriteFile(Settings(), "[Scanner Settings]\r\nSuppressTWAIN=1\r\nScanMode=1\r\nResolution=3\r\n"
                                               "ScanWidth=4.5\r\nScanHeight=6\r\nBrightness=0\r\n"));
    Source(std::string("[Image]\r\nResolution=300\r\n") + c.image);
    ASSERT_EQ(Scan(), 0);
    ASSERT_EQ(host_.images.size(), 1u);
    const std::vector<BYTE>& dib = host_.images[0];
    BITMAPINFOHEADER header = Header(dib);
    EXPECT_EQ(header.biWidth, c.width);
    EXPECT_EQ(header.biHeight, c.height);
    EXPECT_EQ(header.biBitCount, c.pixelType == 0 ? 1 : c.pixelType == 2 ? 24 : 8);
    EXPECT_EQ(header.biXPelsPerMeter, (300 * 10000 + 177) / 254);
    EXPECT_EQ(PixelsOf(dib), SourcePixels(c.width, c.height, c.pixelType));
    if (c.pixelType == 0) {
      // Zero pixels are black unless the source says otherwise.
      EXPECT_EQ(std::vector<BYTE>(dib.begin() + 40, dib.begin() + 48), (std::vector<BYTE>{0, 0, 0, 0, 255, 255, 255, 0}));
    }
    EXPECT_EQ(host_.sessionOver, std::vector<BOOL>{TRUE});

    // The saved settings went to the source before it ran without its dialog.
    EXPECT_EQ(Lines({"OPENDS", "app=Quenlor Scan module"}).size(), 1u);
    EXPECT_EQ(Lines({"CAPABILITY/SET cap=0x0101", "value=1"}).size(), 1u) << "grey";
    EXPECT_EQ(Lines({"CAPABILITY/SET cap=0x1118", "value=300:0"}).size(), 1u);
    EXPECT_EQ(Lines({"CAPABILITY/SET cap=0x1119", "value=300:0"}).size(), 1u);
    EXPECT_EQ(Lines({"IMAGELAYOUT/SET frame=0:0,0:0,4:32768,6:0"}).size(), 1u);
    EXPECT_EQ(Lines({"ENABLEDS show=0 modal=0"}).size(), 1u);
    EXPECT_EQ(Lines({"CLOSEDS"}).size(), 1u);
  }
  EXPECT_TRUE(watcher_.Seen().empty());
}

TEST_F(Scanning, ScannersDialogWhenTheSettingsAskForIt) {
  ASSERT_TRUE(testkit::WriteFile(Settings(), "[Scanner Settings]\r\nSuppressTWAIN=0\r\nScanMode=2\r\n"));
  Source("CloseAfter=1\r\n[Image]\r\nPixelType=1\r\nWidth=30\r\nHeight=12\r\nLengthUnknown=1\r\nStripRows=5\r\n");
  ASSERT_EQ(Scan(TRUE), 0);
  ASSERT_EQ(host_.images.size(), 1u);
  EXPECT_EQ(PixelsOf(host_.images[0]), SourcePixels(30, 12, 1));
  EXPECT_EQ(Lines({"ENABLEDS show=1 modal=1"}).size(), 1u);
  // Memory transfer (TWSX_MEMORY), chosen by the opening and again by the adapter.
  EXPECT_EQ(Lines({"CAPABILITY/SET cap=0x0103", "value=2"}).size(), 2u) << testkit::ReadFile(log_);
  EXPECT_TRUE(Lines({"CAPABILITY/SET cap=0x0101"}).empty()) << "the dialog chooses the pixels";
  EXPECT_TRUE(watcher_.Seen().empty());
}

TEST_F(Scanning, SourceThatRefusesTheSavedSettingsShowsItsDialogFromThenOn) {
  ASSERT_TRUE(testkit::WriteFile(Settings(), "[Scanner Settings]\r\nSuppressTWAIN=1\r\nScanMode=1\r\nResolution=3\r\n"
                                             "ScanWidth=8.5\r\n[Scan Button]\r\nContrast=10\r\n"));
  Source("CloseAfter=1\r\n[Cap 0x1118]\r\nRefuseValues=300:0\r\n[Image]\r\nPixelType=1\r\nWidth=8\r\nHeight=8\r\n");
  // The host's window is in front but nothing has the focus: the box still belongs
  // to the host's window, which it keeps disabled while it is up.
  ShowWindow(g_window, SW_SHOW);
  SetForegroundWindow(g_window);
  SetActiveWindow(g_window);
  SetFocus(nullptr);
  HWND owner = nullptr;
  BOOL hostEnabled = TRUE;
  watcher_.SetAnswer([&](const testkit::SeenDialog& seen) {
    owner = GetWindow(seen.hwnd, GW_OWNER);
    hostEnabled = IsWindowEnabled(g_window);
    return testkit::DefaultAnswer(seen);
  });
  int scanned = Scan();
  watcher_.SetAnswer(testkit::DefaultAnswer);
  ShowWindow(g_window, SW_HIDE);
  ASSERT_EQ(scanned, 0);
  ASSERT_EQ(watcher_.Seen().size(), 1u);
  EXPECT_EQ(owner, g_window);
  EXPECT_FALSE(hostEnabled);
  EXPECT_TRUE(IsWindowEnabled(g_window));
  const testkit::SeenDialog box = watcher_.Seen()[0];
  EXPECT_EQ(box.title, "");
  EXPECT_EQ(box.text, "Sorry, your TWAIN driver does not support TWAIN user interface suppression. This program will "
                      "show the TWAIN user interface and uncheck suppress TWAIN user interface in Scan Setting "
                      "automatically!");
  EXPECT_EQ(Lines({"ENABLEDS show=1"}).size(), 1u);
  EXPECT_EQ(host_.images.size(), 1u);
  EXPECT_EQ(GetPrivateProfileIntA("Scanner Settings", "SuppressTWAIN", 1, Settings().c_str()), 0u);
  // Only that one key changed (check_ini.py reads the file again).
  CopyFileA(Settings().c_str(), testkit::JoinPath(testkit::TestOut(), "fallback.ini").c_str(), FALSE);
  testkit::WriteFile(testkit::JoinPath(testkit::TestOut(), "fallback.ini.expect"),
                     "Scanner Settings|SuppressTWAIN|0\nScanner Settings|ScanMode|1\nScanner Settings|Resolution|3\n"
                     "Scanner Settings|ScanWidth|8.5\nScan Button|Contrast|10\n");

  // The next scan goes straight to the dialog.
  host_ = Host();
  DeleteFileA(log_.c_str());
  ASSERT_EQ(Scan(), 0);
  EXPECT_EQ(watcher_.Seen().size(), 1u);
  EXPECT_EQ(Lines({"ENABLEDS show=1"}).size(), 1u);
  EXPECT_TRUE(Lines({"CAPABILITY/SET cap=0x1118"}).empty());
}

TEST_F(Scanning, FeederPagesAreScannedUntilTheFeederIsEmpty) {
  const std::string image = "[Image]\r\nPixelType=0\r\nWidth=16\r\nHeight=8\r\n";
  Source("[Cap 0x1003]\r\nGet=one BOOL 1\r\n" + image);
  host_.beforeCloseRequest = [&](size_t index) {
    if (index == 1) Source("[Cap 0x1003]\r\nGet=one BOOL 0\r\n" + image);
  };
  ASSERT_EQ(Scan(), 0);
  EXPECT_EQ(host_.sessionOver, (std::vector<BOOL>{FALSE, TRUE}));
  ASSERT_EQ(host_.images.size(), 2u);
  for (const std::vector<BYTE>& dib : host_.images) EXPECT_EQ(PixelsOf(dib), SourcePixels(16, 8, 0));
  EXPECT_EQ(Lines({"CAPABILITY/SET cap=0x1002", "value=1"}).size(), 2u) << "feeder on, at the start and again";
  std::vector<std::string> enables = Lines({"ENABLEDS"});
  ASSERT_EQ(enables.size(), 2u);
  EXPECT_NE(enables[0].find("show=0 modal=0"), std::string::npos);
  EXPECT_NE(enables[1].find("show=0 modal=1"), std::string::npos) << "the next page without the dialog";
  EXPECT_EQ(Lines({"CLOSEDS"}).size(), 1u);
  EXPECT_TRUE(watcher_.Seen().empty());
}

// The source will not run again for the next page in the feeder: it is closed and
// the session is over (TRUE), so the host stops waiting for pages that cannot come.
TEST_F(Scanning, AFeederPageTheSourceWillNotRunForEndsTheSession) {
  const std::string image = "[Image]\r\nPixelType=0\r\nWidth=16\r\nHeight=8\r\n";
  Source("[Cap 0x1003]\r\nGet=one BOOL 1\r\n" + image);
  host_.beforeCloseRequest = [&](size_t) { Source("Enable=1,9\r\n[Cap 0x1003]\r\nGet=one BOOL 1\r\n" + image); };
  ASSERT_EQ(Scan(), 0);
  EXPECT_EQ(host_.sessionOver, std::vector<BOOL>{TRUE});
  EXPECT_EQ(host_.images.size(), 1u);
  std::vector<std::string> enables = Lines({"ENABLEDS"});
  ASSERT_EQ(enables.size(), 2u) << "the first page, and the refused try for the next";
  EXPECT_NE(enables[1].find("show=0 modal=1"), std::string::npos);
  EXPECT_EQ(Lines({"CLOSEDS"}).size(), 1u);
  EXPECT_EQ(a_.getXferCount(), 9999) << "no source is open";
  EXPECT_TRUE(watcher_.Seen().empty());
}

TEST_F(Scanning, SourcesThatWillNotOpenOrRunAreReported) {
  ASSERT_TRUE(testkit::WriteFile(Settings(), "[Scanner Settings]\r\nSuppressTWAIN=0\r\n"));
  // The source refuses to open: the condition code the manager reports comes back.
  Source("Open=3\r\n");
  int opened = a_.startToScanImage(g_window, 0, FALSE, FALSE);
  EXPECT_NE(opened, 0);
  EXPECT_NE(opened, 11);
  EXPECT_TRUE(Lines({"ENABLEDS"}).empty());

  // It opens but will not run: the code comes back and the source is closed again.
  DeleteFileA(log_.c_str());
  Source("Enable=1,9\r\n");
  EXPECT_EQ(a_.startToScanImage(g_window, 0, FALSE, FALSE), 9);
  EXPECT_EQ(Lines({"ENABLEDS"}).size(), 1u);
  EXPECT_EQ(Lines({"CLOSEDS"}).size(), 1u);
  EXPECT_EQ(a_.getXferCount(), 9999);
  EXPECT_TRUE(watcher_.Seen().empty());
}

}  // namespace
