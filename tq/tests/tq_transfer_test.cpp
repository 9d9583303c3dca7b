// Image transfers and scans to files end to end, with this program as the host: it
// loads TQ.dll, opens the test source through Wine's manager, passes its messages
// to the event filter and receives the transfer messages in its window. Pictures
// are rebuilt from what arrives and compared with the source's pattern; the BMP
// files of the scans to files are checked again by Pillow (check_scans.py).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../../tests/doubles/twainsource/test_source.h"
#include "testkit.h"
#include "tq/tq_api.h"

namespace {


// The cast keeps the sum modulo 256, so the pattern wraps: x=20, y=8, channel 2 gives 140 + 104 +
// 100 = 344, stored as 88.
BYTE Sample(int x, int y, int channel) { return static_cast<BYTE>(7 * x + 13 * y + 50 * channel); }

// Rounds the bits up to whole bytes, then the bytes up to a multiple of four as DIB rows need: 21
// pixels at 24 bits are 63 bytes, padded to 64.
DWORD RowSize(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 7) / 8 + 3) & ~3u; }

// The source's picture as DIB rows (bottom-up, padded), in the byte order the
// library hands memory strips on: blue-green-red, 16-bit samples low byte first.
std::vector<BYTE> ExpectedDib(int width, int height, int pixelType, int bits) {
  // For RGB, bits counts one channel, so 8 becomes 24 per pixel; black and white is one bit
  // whatever bits says.
  int bpp = pixelType == TWPT_BW ? 1 : pixelType == TWPT_RGB ? 3 * bits : bits;
  DWORD row = RowSize(width, bpp);
  std::vector<BYTE> dib(row * height, 0);
  for (int y = 0; y < height; ++y) {
    // y counts from the top while the rows are stored from the bottom: with a height of 9, y=0
    // goes to the last row, number 8.
    BYTE* target = dib.data() + row * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      // The low byte of 16-bit samples follows a formula other than Sample, so swapped bytes show
      // up as a mismatch.
      BYTE low = static_cast<BYTE>(x + 3 * y);
      if (pixelType == TWPT_BW) {
        // A checkerboard of 8 by 8 squares, with the leftmost pixel in the highest bit. At y=0,
        // x=0 to 7 are set and x=8 to 15 stay clear, because 1 + 0 is odd.
        if (((x / 8 + y / 8) & 1) == 0) target[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
      } else if (pixelType == TWPT_RGB) {
        for (int c = 0; c < 3; ++c) {
          if (bits == 16) {
            // Channel 0 is written last within a pixel: at x=0 it takes bytes 4 and 5, and channel
            // 2 takes bytes 0 and 1.
            target[x * 6 + (2 - c) * 2] = low;
            target[x * 6 + (2 - c) * 2 + 1] = Sample(x, y, c);
          } else {
            target[x * 3 + 2 - c] = Sample(x, y, c);
          }
        }
      } else if (bits == 16) {
        target[x * 2] = low;
        target[x * 2 + 1] = Sample(x, y, 0);
      } else if (bits == 4) {
        // Two pixels share a byte, the even x in the high half. The OR relies on the buffer having
        // been filled with zeros.
        target[x / 2] |= static_cast<BYTE>((Sample(x, y, 0) & 0x0f) << (x % 2 ? 0 : 4));
      } else {
        target[x] = Sample(x, y, 0);
      }
    }
  }
  return dib;
}

// The pointer types are derived from the declarations in the header, so a changed signature there
// reaches the calls here without a second edit.
struct Exports {
  decltype(&tqOpenDS) openDS;
  decltype(&tqEnableDS) enableDS;
  decltype(&tqDisableDS) disableDS;
  decltype(&tqCloseDS) closeDS;
  decltype(&tqIsDSEvent) isDSEvent;
  decltype(&tqSetXferMech) setXferMech;
  decltype(&tqGetMemXferSize) getMemXferSize;
  decltype(&tqCancelThisXfer) cancelThisXfer;
  decltype(&tqCancelAllXfer) cancelAllXfer;
  decltype(&tqGetPendingCount) getPendingCount;
  decltype(&tqVimbleScan) vimbleScan;
};
// Global rather than part of the fixture, because the window procedure's handlers call the library
// too and have no fixture at hand.
Exports x_;

// What the host window saw, and how it answers.
struct Host {
  // Answers.
  bool takeHandle = true;
  DWORD hostBuffer = 0;      // memory: the host's own strip buffer of this size
  // Counted from 0 within a session; -1 matches no image, so by default nothing is cancelled.
  int cancelThisAtStart = -1;  // image index
  int cancelAllAtEnd = -1;
  std::vector<std::string> names;  // file transfers and scans to files, in order
  // Seen.
  std::vector<std::string> events;
  std::vector<ScanImageInfo> infos;
  std::vector<std::vector<BYTE>> pictures;  // memory: assembled DIB rows; native: the DIB
  std::vector<ScanStripInfo> strips;
  std::vector<short> pendingAtEnd, pendingAtData;
  std::vector<long> scanResults;
  bool closeRequested = false, dsClosed = false;
  int plane = 0;
  bool firstStrip = true;
  // Index of the next entry in names, shared by the file transfer and scan to file paths. Once it
  // reaches the end, the library's name buffer is left as it came.
  size_t nextName = 0;
  // Filled through the address given out in OnStart. OnEnd owns the block from then on, frees it
  // and resets this to null.
  HANDLE dib = nullptr;
  std::vector<BYTE> ownBuffer;  // hostBuffer bytes and a guard behind them
};
// Points at the running test's host_, and is null between tests, when HostProc leaves the messages
// to the default handling.
Host* g_host = nullptr;

// These numbers are known at run time, not at compile time, which is why HostProc compares them
// one by one instead of using a switch.
UINT g_msgCloseDSReq, g_msgXferStart, g_msgXferData, g_msgXferEnd, g_msgGetName, g_msgScanEnd, g_msgDSClosed;
const size_t kGuard = 64;

// Adds one entry each to infos and pictures, so that back() of both means the same image in the
// later handlers. The info is copied before the handler changes transferBuffer.
void OnStart(Host& h, ScanImageInfo* info) {
  h.events.push_back("start");
  h.infos.push_back(*info);
  int index = static_cast<int>(h.infos.size()) - 1;
  h.plane = 0;
  h.firstStrip = true;
  h.pictures.emplace_back();
  // The whole picture is laid out as zeros up front because OnData writes by offset. Row padding
  // and undelivered rows therefore stay zero, and an image without a known length gets no storage.
  if (info->mechanismFlag == 4 && info->imageLength > 0)
    h.pictures.back().assign(RowSize(info->imageWidth, info->bitsPerPixel) * info->imageLength, 0);
  // Giving an address for the handle makes the host the owner of the DIB. Without it the library
  // keeps the block and has to free it.
  if (info->mechanismFlag == 1 && h.takeHandle) info->transferBuffer = &h.dib;
  if (info->mechanismFlag == 2 && h.nextName < h.names.size())
    lstrcpynA(static_cast<ScanTransferBuffer*>(info->transferBuffer)->fileName, h.names[h.nextName++].c_str(), 256);
  if (info->mechanismFlag == 4 && h.hostBuffer) {
    // The library is told of hostBuffer bytes while kGuard more lie behind them. All start as
    // 0xcd, so a write past the end can be seen afterwards.
    h.ownBuffer.assign(h.hostBuffer + kGuard, 0xcd);
    auto* buffer = static_cast<ScanTransferBuffer*>(info->transferBuffer);
    buffer->memory.size = h.hostBuffer;
    buffer->memory.data = h.ownBuffer.data();
  }
  // Called from inside the start message, before any data of this image has moved.
  if (index == h.cancelThisAtStart) x_.cancelThisXfer();
}

// Puts a strip into the picture the way a careful host does: nothing outside it.
void OnData(Host& h, const ScanStripInfo* strip) {
  h.events.push_back("data");
  h.strips.push_back(*strip);
  short pending = 0;
  // Asked in the middle of a transfer on purpose; PendingCountIsTheSourcesOnlyAtTheEndOfAnImage
  // checks what comes back here.
  x_.getPendingCount(&pending);
  h.pendingAtData.push_back(pending);
  const ScanImageInfo& info = h.infos.back();
  // A planar picture arrives one colour after the other, and a return to row 0 marks the next one:
  // offsets 0, 4, 8, 0 raise plane to 1 at the fourth strip. firstStrip keeps the opening strip
  // from counting. This needs a single strip at offset 0 per plane.
  if (info.planar && strip->yOffset == 0 && !h.firstStrip) ++h.plane;
  h.firstStrip = false;
  const BYTE* data = static_cast<const BYTE*>(static_cast<ScanTransferBuffer*>(strip->transferBuffer)->memory.data);
  std::vector<BYTE>& picture = h.pictures.back();
  DWORD row = RowSize(info.imageWidth, info.bitsPerPixel);
  // The row length without padding. Copies are limited by this rather than by row, so the source's
  // padding bytes never get into the comparison.
  DWORD pictureBytes = (info.imageWidth * info.bitsPerPixel + 7) / 8;
  for (DWORD r = 0; r < strip->rows; ++r) {
    DWORD y = strip->yOffset + r;
    // Rows below the picture are dropped. The comparison is unsigned, so a huge offset such as
    // 4000000000 is rejected here instead of turning into a negative row.
    if (y >= static_cast<DWORD>(info.imageLength)) break;
    BYTE* target = picture.data() + row * (info.imageLength - 1 - y);
    const BYTE* source = data + static_cast<size_t>(r) * strip->bytesPerRow;
    if (info.planar) {
      // Spreads one colour over every third byte. Plane 0 goes to offset 2 of each pixel and plane
      // 2 to offset 0, which is the blue-green-red order of ExpectedDib; this fits 8-bit samples.
      for (DWORD k = 0; k < strip->columns && strip->xOffset + k < static_cast<DWORD>(info.imageWidth); ++k)
        target[(strip->xOffset + k) * 3 + 2 - h.plane] = source[k];
    } else {
      DWORD xBytes = strip->xOffset * info.bitsPerPixel / 8;
      if (xBytes >= pictureBytes) continue;
      // Takes the smaller of the strip's row and what is left of the picture's row: a 64-byte
      // strip row at x=0 in a 21-pixel RGB picture copies 63 bytes.
      DWORD count = strip->bytesPerRow < pictureBytes - xBytes ? strip->bytesPerRow : pictureBytes - xBytes;
      std::memcpy(target + xBytes, source, count);
    }
  }
}

void OnEnd(Host& h, long status) {
  h.events.push_back("end " + std::to_string(status));
  short pending = 0;
  x_.getPendingCount(&pending);
  h.pendingAtEnd.push_back(pending);
  // Set when a native transfer delivered a DIB. The bytes are copied before the block is freed,
  // and the null keeps the next image from freeing it again.
  if (h.dib) {
    BYTE* block = static_cast<BYTE*>(GlobalLock(h.dib));
    h.pictures.back().assign(block, block + GlobalSize(h.dib));
    GlobalUnlock(h.dib);
    GlobalFree(h.dib);
    h.dib = nullptr;
  }
  // Comes after the block has been copied and freed, so the image just finished is kept and the
  // cancel concerns those still waiting.
  if (static_cast<int>(h.infos.size()) - 1 == h.cancelAllAtEnd) x_.cancelAllXfer();
}

// Runs inside the library's calls and the message loop, and hands each registered message to its
// handler. The handlers return nothing, so the comma expressions supply the 0 for the window.
// Statuses travel in wp, and the signed cast brings back values such as -5.
LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (g_host) {
    Host& h = *g_host;
    if (msg == g_msgXferStart) return OnStart(h, reinterpret_cast<ScanImageInfo*>(lp)), 0;
    if (msg == g_msgXferData) return OnData(h, reinterpret_cast<ScanStripInfo*>(lp)), 0;
    if (msg == g_msgXferEnd) return OnEnd(h, static_cast<long>(static_cast<LONG_PTR>(wp))), 0;
    if (msg == g_msgCloseDSReq) {
      h.events.push_back("close request");
      h.closeRequested = true;
      return 0;
    }
    if (msg == g_msgGetName) {
      h.events.push_back("name");
      // The limit of 256 includes the terminating zero, so a name may have 255 characters. With no
      // name left the buffer is not touched, which LongNamesAndAnEmptyName uses for its second
      // scan.
      if (h.nextName < h.names.size()) lstrcpynA(reinterpret_cast<char*>(lp), h.names[h.nextName++].c_str(), 256);
      return 0;
    }
    if (msg == g_msgScanEnd) {
      h.scanResults.push_back(static_cast<long>(static_cast<LONG_PTR>(wp)));
      h.events.push_back("scan end " + std::to_string(h.scanResults.back()));
      return 0;
    }
    if (msg == g_msgDSClosed) {
      h.events.push_back("closed");
      h.dsClosed = true;
      return 0;
    }
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

// Holds one library handle and one window per suite, and a fresh Host and source log per test. A
// test writes the source's settings with Source, sets the answers in host_, runs Session or
// ScanToFiles, and then reads what host_ and the log recorded.
class Transfers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tq_ = testsource::LoadInstalledLibrary("TQ.dll");
    ASSERT_NE(tq_, nullptr);
#define BIND(field, name) TESTSOURCE_BIND(tq_, x_.field, name)
    BIND(openDS, tqOpenDS); BIND(enableDS, tqEnableDS); BIND(disableDS, tqDisableDS); BIND(closeDS, tqCloseDS);
    BIND(isDSEvent, tqIsDSEvent); BIND(setXferMech, tqSetXferMech); BIND(getMemXferSize, tqGetMemXferSize);
    BIND(cancelThisXfer, tqCancelThisXfer); BIND(cancelAllXfer, tqCancelAllXfer);
    BIND(getPendingCount, tqGetPendingCount); BIND(vimbleScan, tqVimbleScan);
#undef BIND
    testsource::HostMessages messages = testsource::RegisterHostMessages();
    g_msgCloseDSReq = messages.closeDSReq;
    g_msgXferStart = messages.xferStart;
    g_msgXferData = messages.xferData;
    g_msgXferEnd = messages.xferEnd;
    // Windows gives the same number for the same string in every caller, so these texts must match
    // the library's letter for letter or the messages would pass unnoticed.
    g_msgGetName = RegisterWindowMessageA("ScanModule_ScanToFileGetName");
    g_msgScanEnd = RegisterWindowMessageA("ScanModule_ScanToFileXferEnd");
    g_msgDSClosed = RegisterWindowMessageA("ScanModule_ScanToFileDSClosed");
    window_ = testsource::CreateHostWindow("TransferHost", "Transfer host", HostProc);
  }

  void SetUp() override {
    g_host = &host_;
    log_ = testkit::JoinPath(testkit::TestOut(), "source.log");
    // SourceCount searches the whole log, so lines from an earlier test would be counted along.
    DeleteFileA(log_.c_str());
  }
  void TearDown() override {
    // Whatever a test left open is closed, so the next one starts from the manager.
    x_.disableDS();
    // The source is disabled before it is closed. Results are ignored, since after most sessions
    // nothing is open any more.
    x_.closeDS();
    // host_ goes away with the fixture, so a late message must not find it.
    g_host = nullptr;
  }

  void Source(const std::string& settings) {
    // A failed assertion leaves this helper but not the test that called it; the same goes for
    // Session and ScanToFiles.
    ASSERT_TRUE(testsource::Script(log_, settings));
  }
  std::string SourceLog() const { return testkit::ReadFile(log_); }
  int SourceCount(const std::string& what) const {
    std::string log = SourceLog();
    int count = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++count;
    return count;
  }

  // Passes the loop's messages to the event filter until `done` or the time is up.
  static void Pump(const std::function<bool()>& done, DWORD ms = 8000) {
    // Running out of time is not reported here, so callers check afterwards what they waited for.
    testsource::Pump(window_, [](MSG* msg) { return x_.isDSEvent(msg) != FALSE; }, done, ms);
  }

  // An ordinary session by the given mechanism flag, until the close request.
  void Session(WORD mechanism = 4) {
    ASSERT_EQ(x_.openDS(window_, "Transfer test"), 0);
    // Memory transfer is not requested explicitly, so the memory tests also depend on the library
    // using it when no mechanism was set.
    if (mechanism != 4) {
      ASSERT_EQ(x_.setXferMech(mechanism), 0);
    }
    ASSERT_EQ(x_.enableDS(FALSE, FALSE), 0);
    Pump([&] { return host_.closeRequested; });
    // A check that does not stop the helper, so the source is still disabled and closed when the
    // request never came.
    EXPECT_TRUE(host_.closeRequested) << Joined(host_.events);
    EXPECT_EQ(x_.disableDS(), 0);
    EXPECT_EQ(x_.closeDS(), 0);
  }

  // A scan to files, until the library says it closed the source.
  void ScanToFiles(const ScanToFileSettings* settings, int started = 1) {
    ASSERT_EQ(x_.vimbleScan(window_, "Scan test", const_cast<ScanToFileSettings*>(settings)), started);
    // A scan that did not start sends no closing message to wait for, so waiting would just use up
    // the time limit.
    if (started) Pump([&] { return host_.dsClosed; });
  }

  std::string Out(const std::string& name) const { return testkit::JoinPath(testkit::TestOut(), name); }

  // Leaves the description of a scanned file for the checker.
  void Describe(const std::string& file, int width, int height, int pixelType, int bits) {
    std::ostringstream json;
    json << "{\"width\": " << width << ", \"height\": " << height << ", \"type\": " << pixelType
         << ", \"bits\": " << bits << "}";
    testkit::WriteFile(file + ".json", json.str());
  }

  static HMODULE tq_;
  static HWND window_;
  Host host_;
  std::string log_;
};
HMODULE Transfers::tq_ = nullptr;
HWND Transfers::window_ = nullptr;

TEST_F(Transfers, NativeBatchHandsTheHostEveryDib) {
  // The source works in centimetres: 118 pixels per centimetre are 299 dots per inch.
  Source("Images=3\r\n[Image]\r\nWidth=21\r\nHeight=7\r\nPixelType=1\r\nResolution=118\r\n"
         "[Cap 0x0102]\r\nGet=one UINT16 1\r\n");
  Session(1);
  EXPECT_EQ(Joined(host_.events), "start, end 0, start, end 0, start, end 0, close request");
  ASSERT_EQ(host_.pictures.size(), 3u);
  std::vector<BYTE> expected = ExpectedDib(21, 7, TWPT_GRAY, 8);
  for (const std::vector<BYTE>& dib : host_.pictures) {
    // A 40-byte header and 256 palette entries of 4 bytes come before the pixels. Here rows of 24
    // bytes times 7 make 168, so each DIB has 1232 bytes.
    ASSERT_EQ(dib.size(), 40 + 1024 + expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), dib.begin() + 40 + 1024));
  }
  const ScanImageInfo& info = host_.infos[0];
  // 118 times 2.54 is 299.72, so the expected value is cut off, not rounded.
  EXPECT_EQ(info.xDpi, 299);
  EXPECT_EQ(info.yDpi, 299);
  EXPECT_EQ(info.imageWidth, 21);
  EXPECT_EQ(info.imageLength, 7);
  EXPECT_EQ(info.pixelTypeFlag, 2);
  EXPECT_EQ(info.mechanismFlag, 1);
  EXPECT_EQ(SourceCount("IMAGE/IMAGENATIVEXFER/GET"), 3);
}

TEST_F(Transfers, HostCancelsOneImageOrTheRest) {
  Source("Images=3\r\n[Image]\r\nWidth=8\r\nHeight=4\r\nPixelType=1\r\n");
  host_.cancelThisAtStart = 0;
  host_.takeHandle = false;  // the library frees what the host does not take
  Session(1);
  EXPECT_EQ(Joined(host_.events), "start, end -5, start, end 0, start, end 0, close request");
  // Three images but two fetches: the cancelled one was never asked of the source.
  EXPECT_EQ(SourceCount("IMAGE/IMAGENATIVEXFER/GET"), 2);

  // Assigning to the same object resets answers and records while g_host stays valid. The settings
  // written above still apply, and only the log is removed so that the counts start again.
  host_ = Host();
  DeleteFileA(log_.c_str());
  host_.cancelAllAtEnd = 0;
  Session(1);
  EXPECT_EQ(Joined(host_.events), "start, end 0, close request");
  // A single reset drops both remaining images, and no start message follows for them.
  EXPECT_EQ(SourceCount("CONTROL/PENDINGXFERS/RESET"), 1);
}

TEST_F(Transfers, FileTransferWritesWhereTheHostSays) {
  Source("Images=2\r\n[Image]\r\nWidth=9\r\nHeight=3\r\nPixelType=0\r\n");
  host_.names = {Out("file-1.bmp"), Out("file-2.bmp")};
  Session(2);
  EXPECT_EQ(Joined(host_.events), "start, end 0, start, end 0, close request");
  EXPECT_EQ(host_.infos[0].mechanismFlag, 2);
  for (const std::string& name : host_.names) EXPECT_EQ(testkit::ReadFile(name).substr(0, 2), "BM") << name;
}

TEST_F(Transfers, MemoryStripsReassembleToThePicture) {
  // The host buffers are chosen against the four rows of StripRows: an RGB row of 21 pixels takes
  // at least 63 bytes, so 200 bytes hold three rows at most and the picture must arrive in more
  // strips.
  struct Case {
    const char* what;
    int pixelType, bits;
    bool planar;
    DWORD hostBuffer;
  } cases[] = {
      {"black and white", TWPT_BW, 1, false, 0},  {"grey", TWPT_GRAY, 8, false, 100},
      {"16-bit grey", TWPT_GRAY, 16, false, 0},   {"RGB", TWPT_RGB, 8, false, 0},
      {"RGB, host buffer", TWPT_RGB, 8, false, 200}, {"48-bit RGB", TWPT_RGB, 16, false, 400},
      {"planar RGB", TWPT_RGB, 8, true, 0},       {"planar RGB, host buffer", TWPT_RGB, 8, true, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_ = Host();
    host_.hostBuffer = c.hostBuffer;
    Source("[Image]\r\nWidth=21\r\nHeight=9\r\nStripRows=4\r\nPixelType=" + std::to_string(c.pixelType) +
           "\r\nBits=" + std::to_string(c.bits) + "\r\nPlanar=" + std::to_string(c.planar) + "\r\n");
    Session();
    ASSERT_EQ(host_.pictures.size(), 1u) << Joined(host_.events);
    EXPECT_EQ(host_.events.back(), "close request");
    EXPECT_EQ(host_.events[host_.events.size() - 2], "end 0");
    // Padding is compared too; it is zero on both sides because OnData leaves it out.
    EXPECT_TRUE(host_.pictures[0] == ExpectedDib(21, 9, c.pixelType, c.bits));
    for (const ScanStripInfo& strip : host_.strips) {
      EXPECT_EQ(strip.dibReady, 0u);  // 21-pixel rows are never DIB rows here
      if (c.hostBuffer) {
        EXPECT_LE(strip.rows * strip.bytesPerRow, c.hostBuffer);
      }
    }
    if (c.hostBuffer) {
      // The log shows that the source was offered the host's buffer size and not one of the
      // library's own.
      EXPECT_NE(SourceLog().find("buffer=" + std::to_string(c.hostBuffer)), std::string::npos);
    }
  }
}

TEST_F(Transfers, PendingCountIsTheSourcesOnlyAtTheEndOfAnImage) {
  Source("Images=2\r\n[Image]\r\nWidth=8\r\nHeight=8\r\nStripRows=4\r\nPixelType=1\r\n");
  Session();
  // With two images, one is left when the first ends and none when the second does.
  EXPECT_EQ(host_.pendingAtEnd, (std::vector<short>{1, 0}));
  for (short pending : host_.pendingAtData) EXPECT_EQ(pending, 9999);
}

TEST_F(Transfers, LyingStripHeadersWriteNothingOutsideTheBuffer) {
  // Each entry falsifies other header fields. The true picture has 60 bytes to a row, so the
  // 300-byte buffer holds five of its ten rows.
  const char* lies[] = {"Rows:100000,BytesWritten:4000000", "Columns:100000,Rows:50", "BytesPerRow:5000",
                        "YOffset:4000000000,Rows:3", "BytesPerRow:1,Rows:999,BytesWritten:999"};
  for (const char* lie : lies) {
    SCOPED_TRACE(lie);
    host_ = Host();
    host_.hostBuffer = 300;
    Source(std::string("[Image]\r\nWidth=20\r\nHeight=10\r\nPixelType=2\r\nStripLie=") + lie + "\r\n");
    Session();
    EXPECT_FALSE(host_.strips.empty());
    for (const ScanStripInfo& strip : host_.strips) {
      // Multiplied in 64 bits, because in 32 bits a product such as 65536 times 65536 would wrap
      // to 0 and pass.
      EXPECT_LE(static_cast<unsigned long long>(strip.rows) * strip.bytesPerRow, 300u);
      EXPECT_LE(strip.bytesWritten, 300u);
      EXPECT_LE(strip.columns, 20u);
    }
    // The guard behind the host's buffer is as the host left it.
    for (size_t i = 300; i < host_.ownBuffer.size(); ++i) ASSERT_EQ(host_.ownBuffer[i], 0xcd) << i;
  }
}

TEST_F(Transfers, MemorySizesAreRepaired) {
  // The rows spell out the expected repair: a zero minimum or maximum becomes 65536, and a
  // preferred size outside the range becomes the minimum, as 1048576 does above 262144. A maximum
  // below the minimum stays as it is. A refusal returns its code but still fills in 65536 three
  // times.
  struct Case {
    const char* settings;
    int result;
    DWORD minimum, maximum, preferred;
  } cases[] = {
      {"MemSizes=0,0,0", 0, 65536, 65536, 65536},
      {"MemSizes=32768,262144,1048576", 0, 32768, 262144, 32768},
      {"MemSizes=0,32768,0", 0, 65536, 32768, 65536},
      {"MemSizesRefuse=6", 6, 65536, 65536, 65536},
  };
  for (const Case& c : cases) {
    Source(std::string(c.settings) + "\r\n");
    ASSERT_EQ(x_.openDS(window_, "Sizes"), 0);
    DWORD minimum = 0, maximum = 0, preferred = 0;
    EXPECT_EQ(x_.getMemXferSize(&minimum, &maximum, &preferred), c.result) << c.settings;
    EXPECT_EQ(minimum, c.minimum) << c.settings;
    EXPECT_EQ(maximum, c.maximum) << c.settings;
    EXPECT_EQ(preferred, c.preferred) << c.settings;
    x_.closeDS();
  }
  DWORD size = 1;
  // Relies on the closeDS at the end of the loop. The call must fail without writing, so the one
  // variable passed three times keeps its 1.
  EXPECT_EQ(x_.getMemXferSize(&size, &size, &size), 11);  // no source open
  EXPECT_EQ(size, 1u);
}

// A suite of its own, so the inherited SetUpTestSuite runs again for it and binds the library and
// creates a window anew.
class ScansToFiles : public Transfers {};

TEST_F(ScansToFiles, EveryMechanismWritesTheSourcesPicture) {
  // The refused values steer the library's choice: with none refused it scans by memory (2),
  // without 2 by file (1), and without 2 and 1 by native transfer (0). These are TWAIN's own
  // numbers, not the flags 4, 2 and 1 that Session takes.
  struct Case {
    const char* name;
    const char* mechanisms;  // values the source refuses for ICAP_XFERMECH
    int pixelType, bits;
    bool planar;
  } cases[] = {
      {"memory-bw", "", TWPT_BW, 1, false},          {"memory-grey", "", TWPT_GRAY, 8, false},
      {"memory-rgb", "", TWPT_RGB, 8, false},        {"memory-planar", "", TWPT_RGB, 8, true},
      {"memory-palette8", "", TWPT_PALETTE, 8, false}, {"memory-palette4", "", TWPT_PALETTE, 4, false},
      {"file-rgb", "2", TWPT_RGB, 8, false},         {"native-grey", "2,1", TWPT_GRAY, 8, false},
      {"native-rgb", "2,1", TWPT_RGB, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_ = Host();
    std::string file = Out(std::string("scan-") + c.name + ".bmp");
    host_.names = {file};
    Source("[Image]\r\nWidth=23\r\nHeight=11\r\nStripRows=3\r\nPixelType=" + std::to_string(c.pixelType) +
           "\r\nBits=" + std::to_string(c.bits) + "\r\nPlanar=" + std::to_string(c.planar) +
           "\r\n[Cap 0x0103]\r\nRefuseValues=" + c.mechanisms + "\r\n");
    ScanToFiles(nullptr);
    EXPECT_EQ(Joined(host_.events), "name, scan end 0, closed");
    ASSERT_TRUE(testkit::FileExists(file));
    // The pixels are not compared here; the description lets the separate checker do that with the
    // file itself.
    Describe(file, 23, 11, c.pixelType, c.bits);
  }
  // Defaults: grey, 300 dots per inch, the source's own dialog, one page, modal.
  EXPECT_NE(SourceLog().find("CONTROL/CAPABILITY/SET cap=0x1118"), std::string::npos);
  EXPECT_NE(SourceLog().find("CONTROL/USERINTERFACE/ENABLEDS show=1 modal=1"), std::string::npos);
}

TEST_F(ScansToFiles, MorePagesAreAskedForUntilTheUserSaysNo) {
  // The values are given by position, so a field added or moved in ScanToFileSettings shifts the
  // ones behind it without an error.
  ScanToFileSettings settings = {0, 0, 0, 0, 1, 2, 150, 0, -1000, 1000, 0, -1000, 1000, 255, 0, 255, 0, 0, 255, 0, 1, 1, 0};
  // Three pages; after the second the user says No.
  Source("Images=3\r\nReannounce=1\r\n[Image]\r\nWidth=10\r\nHeight=6\r\nPixelType=1\r\n");
  host_.names = {Out("page-1.bmp"), Out("page-2.bmp"), Out("page-3.bmp")};
  int asked = 0;
  // Answers Yes once and No from then on. It lives until the end of the test, so an unchanged
  // count of 2 after the later scans proves that they asked nothing.
  testkit::DialogWatcher watcher([&](const testkit::SeenDialog&) { return ++asked == 1 ? IDYES : IDNO; });
  ScanToFiles(&settings);
  EXPECT_EQ(Joined(host_.events), "name, scan end 0, name, scan end 0, closed");
  ASSERT_EQ(watcher.Seen().size(), 2u);
  EXPECT_EQ(watcher.Seen()[0].title, "Scan test");
  EXPECT_FALSE(testkit::FileExists(Out("page-3.bmp")));
  for (const char* page : {"page-1.bmp", "page-2.bmp"}) Describe(Out(page), 10, 6, TWPT_GRAY, 8);

  // With nothing pending the session waits for the next scan; the source's own close
  // request ends it.
  host_ = Host();
  Source("Images=1\r\nCloseAfter=1\r\n[Image]\r\nWidth=10\r\nHeight=6\r\nPixelType=1\r\n");
  host_.names = {Out("last-page.bmp")};
  ScanToFiles(&settings);
  EXPECT_EQ(Joined(host_.events), "name, scan end 0, closed");
  EXPECT_EQ(watcher.Seen().size(), 2u);

  // Paper in the feeder: the pages follow without a question.
  host_ = Host();
  settings.feederEnable = 1;
  Source("Images=2\r\nReannounce=1\r\nCloseAfter=1\r\n[Image]\r\nWidth=10\r\nHeight=6\r\nPixelType=1\r\n"
         "[Cap 0x1003]\r\nGet=one BOOL 1\r\n");
  host_.names = {Out("fed-1.bmp"), Out("fed-2.bmp")};
  ScanToFiles(&settings);
  EXPECT_EQ(Joined(host_.events), "name, scan end 0, name, scan end 0, closed");
  EXPECT_EQ(watcher.Seen().size(), 2u);
}

TEST_F(ScansToFiles, FailedOrCancelledScanLeavesTheOldFileAndNoOther) {
  struct Case {
    const char* what;
    const char* source;
    long result;
  } cases[] = {
      {"cancelled strip", "[Image]\r\nPixelType=1\r\nStripRows=4\r\nCancelAtStrip=2\r\n", -4},
      {"cancelled native", "[Image]\r\nPixelType=1\r\nCancel=1\r\n[Cap 0x0103]\r\nRefuseValues=2,1\r\n", -4},
      {"cancelled file", "[Image]\r\nPixelType=1\r\nCancel=1\r\n[Cap 0x0103]\r\nRefuseValues=2\r\n", -4},
      {"unknown length", "[Image]\r\nPixelType=1\r\nLengthUnknown=1\r\n", 1},
  };
  std::string folder = Out("kept");
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string file = folder + "\\picture.bmp";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_ = Host();
    // Written anew for each case, so every failure meets an old file that it could damage.
    testkit::WriteFile(file, "the picture of yesterday");
    host_.names = {file};
    Source(c.source);
    ScanToFiles(nullptr);
    EXPECT_EQ(Joined(host_.events), "name, scan end " + std::to_string(c.result) + ", closed");
    EXPECT_EQ(testkit::ReadFile(file), "the picture of yesterday");
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    int files = 0;
    do {
      // Skipping directories also leaves out the entries for the folder itself and its parent. The
      // count of one then shows that no partial or temporary file stayed beside the picture.
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    EXPECT_EQ(files, 1);
  }
  // A good scan replaces it.
  host_ = Host();
  host_.names = {file};
  Source("[Image]\r\nPixelType=1\r\n");
  ScanToFiles(nullptr);
  EXPECT_EQ(testkit::ReadFile(file).substr(0, 2), "BM");
}

TEST_F(ScansToFiles, UnsupportedPixelsAreReportedInTheLibrarysBox) {
  Source("[Image]\r\nPixelType=1\r\nBits=16\r\n");
  host_.names = {Out("deep.bmp")};
  // In place before the scan starts, because the box appears while the scan is running.
  testkit::DialogWatcher watcher;
  ScanToFiles(nullptr);
  EXPECT_EQ(Joined(host_.events), "name, scan end 1, closed");
  ASSERT_EQ(watcher.Seen().size(), 1u);
  EXPECT_EQ(watcher.Seen()[0].title, "Error");
  EXPECT_FALSE(testkit::FileExists(Out("deep.bmp")));
}

TEST_F(ScansToFiles, LongNamesAndAnEmptyName) {
  std::string folder = testkit::TestOut();
  // The 5 stands for the backslash and the four characters of .bmp: a folder of 30 characters gets
  // 220 times n, and 30 + 1 + 220 + 4 is 255.
  std::string name = folder + "\\" + std::string(255 - folder.size() - 5, 'n') + ".bmp";
  ASSERT_EQ(name.size(), 255u);
  host_.names = {name};
  Source("[Image]\r\nPixelType=1\r\n");
  ScanToFiles(nullptr);
  EXPECT_EQ(Joined(host_.events), "name, scan end 0, closed");
  EXPECT_EQ(testkit::ReadFile(name).substr(0, 2), "BM");

  // The new Host has no names, so the request goes unanswered and the scan must end with -3, using
  // the settings already written.
  host_ = Host();
  ScanToFiles(nullptr);
  EXPECT_EQ(Joined(host_.events), "name, scan end -3, closed");
}

TEST_F(ScansToFiles, LaterOrdinarySessionsAreRoutedToTheHost) {
  // After a finished scan to files, after one that could not enable the source, and
  // after one whose source took no mechanism (it stays open, as the host found it).
  const char* starts[] = {"", "Enable=1,5\r\n", "[Cap 0x0103]\r\nRefuseValues=2,1,0\r\n"};
  for (const char* start : starts) {
    SCOPED_TRACE(start);
    host_ = Host();
    host_.names = {Out("routed.bmp")};
    // The start text goes in front of the image section, so that the Enable line is not read as
    // one of the image's settings.
    Source(std::string(start) + "[Image]\r\nPixelType=1\r\n");
    bool refusesAll = std::strstr(start, "RefuseValues") != nullptr;
    ScanToFiles(nullptr, *start ? 0 : 1);
    // 11 means that no source was open, because the library had closed it itself. In the refusing
    // case the source is still open and this call closes it, which gives 0.
    EXPECT_EQ(x_.closeDS(), refusesAll ? 0 : 11);
    host_ = Host();
    Source("[Image]\r\nWidth=8\r\nHeight=8\r\nPixelType=1\r\n");
    Session();
    // Start, data and end show that the library left its scan to files mode; otherwise the host
    // would see a name request and a scan end.
    EXPECT_EQ(Joined(host_.events), "start, data, end 0, close request");
  }
}

}  // namespace
