// Records the scanning library TQ.dll shares with its hosts: the image and strip
// records whose addresses travel in the lParam of the transfer messages, the
// transfer buffer they point to, and the settings of a scan to files.
//
// The 32-bit layouts are the published ones; in the 64-bit build each pointer field
// is 8 bytes wide and every later offset moves with it.
#pragma once
#include <windows.h>

#include <cstddef>

#pragma pack(push, 2)

// One image, the lParam of "ScanModule_XferStart" and "ScanModule_XferEnd".
struct ScanImageInfo {
  short xDpi;
  short yDpi;
  long imageWidth;
  long imageLength;  // -1 when the source does not know it before the transfer
  short samplesPerPixel;
  short bitsPerSample[8];
  short bitsPerPixel;
  DWORD planar;
  WORD pixelTypeFlag;  // 1 << TWAIN pixel type
  WORD compression;
  WORD mechanismFlag;  // 1 native, 2 file, 4 memory
  // File and memory: the ScanTransferBuffer. Native: NULL at "ScanModule_XferStart";
  // the host may point it at a HANDLE of its own, which then receives the DIB.
  void* transferBuffer;
};

// The number of leading bytes of ScanImageInfo a strip record repeats.
const size_t kScanImageInfoCommon = 42;

// One strip of a memory transfer, the lParam of "ScanModule_XferData".
struct ScanStripInfo {
  BYTE image[kScanImageInfoCommon];  // bytes 0 to 41 of the image's ScanImageInfo
  DWORD bytesPerRow;
  DWORD columns;
  DWORD rows;
  DWORD xOffset;
  DWORD yOffset;
  DWORD bytesWritten;
  DWORD dibReady;  // 1 when the rows already have the width of a DIB row
  void* transferBuffer;
};

// The buffer the transfers share with the host; its meaning depends on the mechanism.
union ScanTransferBuffer {
  struct {
    DWORD size;  // bytes of the buffer that receives the strips
    void* data;
  } memory;
  char fileName[256];  // file: the path the host writes at "ScanModule_XferStart"
  HANDLE nativeHandle;  // native: where the source's DIB handle is received
};

// The optional settings of tqVimbleScan.
struct ScanToFileSettings {
  double frameLeft;
  double frameTop;
  double frameRight;
  double frameBottom;
  short selector;
  short pixelTypeFlag;  // 1 black and white, 2 grey, 4 RGB
  short resolution;     // dots per inch
  short brightness;
  short brightnessMin;
  short brightnessMax;
  short contrast;
  short contrastMin;
  short contrastMax;
  short highlight;
  short highlightMin;
  short highlightMax;
  short shadow;
  short shadowMin;
  short shadowMax;
  long modalUI;
  long multiPage;
  long showSourceUI;
  long feederEnable;
};

#pragma pack(pop)

// The settings tqVimbleScan uses when it is given none: grey, 300 dots per inch,
// middle brightness and contrast, full highlight and shadow ranges, the source's own
// dialog shown modally, one page, the feeder on.
inline ScanToFileSettings DefaultScanToFileSettings() {
  return {0, 0, 0, 0, 1, 2, 300, 0, -1000, 1000, 0, -1000, 1000, 255, 0, 255, 0, 0, 255, 1, 0, 1, 1};
}

static_assert(offsetof(ScanImageInfo, bitsPerSample) == 14, "ScanImageInfo");
static_assert(offsetof(ScanImageInfo, bitsPerPixel) == 30, "ScanImageInfo");
static_assert(offsetof(ScanImageInfo, planar) == 32, "ScanImageInfo");
static_assert(offsetof(ScanImageInfo, mechanismFlag) == 40, "ScanImageInfo");
static_assert(offsetof(ScanImageInfo, transferBuffer) == 42, "ScanImageInfo");
static_assert(sizeof(ScanImageInfo) == 42 + sizeof(void*), "ScanImageInfo");
static_assert(offsetof(ScanStripInfo, bytesPerRow) == 42, "ScanStripInfo");
static_assert(offsetof(ScanStripInfo, bytesWritten) == 62, "ScanStripInfo");
static_assert(offsetof(ScanStripInfo, dibReady) == 66, "ScanStripInfo");
static_assert(offsetof(ScanStripInfo, transferBuffer) == 70, "ScanStripInfo");
static_assert(sizeof(ScanStripInfo) == 70 + sizeof(void*), "ScanStripInfo");
static_assert(sizeof(ScanTransferBuffer) == 256, "ScanTransferBuffer");
static_assert(offsetof(ScanToFileSettings, selector) == 32, "ScanToFileSettings");
static_assert(offsetof(ScanToFileSettings, shadowMax) == 60, "ScanToFileSettings");
static_assert(offsetof(ScanToFileSettings, modalUI) == 62, "ScanToFileSettings");
static_assert(offsetof(ScanToFileSettings, feederEnable) == 74, "ScanToFileSettings");
static_assert(sizeof(ScanToFileSettings) == 78, "ScanToFileSettings");
