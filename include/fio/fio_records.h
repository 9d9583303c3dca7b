// Records of the image file plug-ins (bmpcodec, gifcodec and the outside
// plug-ins), shared by the plug-ins and by every host that loads one. The
// entries themselves are declared in fio/fio_api.h.
//
// The records keep their 32-bit layout byte for byte in the 32-bit build. In the
// 64-bit build each handle or pointer field is 8 bytes wide and every later
// field moves along with it; field order and 1-byte packing stay the same.
#pragma once
#include <windows.h>

#include <stddef.h>
#include <stdint.h>

#pragma pack(push, 1)

// Filled by the header readers, read by the header writers.
struct FioImageInfo {
  uint16_t typeCode;      // FioTypeCode, or the bit count itself for other depths
  uint16_t width;         // hosts read these 16-bit fields as signed numbers
  uint16_t height;
  uint16_t bytesPerLine;  // (width * bitsPerPixel + 31) / 32 * 4
  uint16_t bitsPerPixel;
  uint16_t xResolution;   // dots per inch, 0 = unknown
  uint16_t yResolution;
  uint16_t reserved0;
  HPALETTE palette;       // created by a header read; the host deletes it
  int32_t trailer0;       // readers store -1
  int32_t trailer1;       // bmpcodec stores -1, gifcodec leaves it alone
  uint16_t trailer2;      // bmpcodec 6, gifcodec 0
  uint16_t reserved1;
  int32_t trailer3;       // readers store 1
};

// Where the pixel rows of a read or save are (rows bottom first, DIB order).
struct FioImageData {
  uint32_t size;          // bytes of the pixel block
  uint16_t mode;          // FioImageMode
  uint16_t reserved0;
  HGLOBAL memory;         // mode 1: the plug-in locks it for the call only
  HANDLE file;            // mode 2: a second open file
  void* buffer;           // mode 3: the caller's memory
};

// Copied out by fioGetCap.
struct FioCapability {
  char formatTag[8];      // "BMP", "GIF", NUL-padded
  uint32_t constant0;
  uint32_t constant1;
  uint32_t constant2;
  uint32_t needSaveOption;
  uint8_t flags;
  char fileName[13];      // the plug-in's file name, NUL-terminated
  uint16_t constant3;
  uint32_t formatId;      // 900 BMP, 902 GIF
};

#pragma pack(pop)

enum FioTypeCode : uint16_t {
  kFioOneBit = 0,
  kFioTrueColour = 1,
  kFioFourBitPalette = 2,
  kFioEightBitPalette = 3,
  kFioFourBitNoPalette = 4,
  kFioEightBitNoPalette = 5,
};

enum FioImageMode : uint16_t {
  kFioModeMemory = 1,
  kFioModeFile = 2,
  kFioModeBuffer = 3,
};

// The only negative code a plug-in reports (fioGetErrorCode).
constexpr int kFioUnknownSubformat = -13;

// Values of _fioGetError@0.
enum FioInternalError : int {
  kFioNoError = 0,
  kFioMappingFailed = 1,
  kFioReadFailed = 2,
  kFioWriteFailed = 3,
  kFioUnsupportedCompression = 4,
};

// Progress: (first, last, first) before the work, (first, last, current) per step,
// (first, last, last) at the end. A non-zero answer to a step asks to stop.
typedef int(WINAPI* FioWaitingCallback)(int first, int last, int current);

// Row callback of bmpcodec's fioDecodeImg: (row bytes, user value, row index, 0).
typedef int(WINAPI* FioRowCallback)(void* row, INT_PTR user, int rowIndex, int reserved);

#if defined(_WIN64)
static_assert(sizeof(FioImageInfo) == 40, "FioImageInfo is 40 bytes in the 64-bit build");
static_assert(offsetof(FioImageInfo, palette) == 16, "palette handle at 16");
static_assert(offsetof(FioImageInfo, trailer0) == 24, "first trailing word at 24");
static_assert(offsetof(FioImageInfo, trailer2) == 32, "16-bit trailing word at 32");
static_assert(offsetof(FioImageInfo, trailer3) == 36, "last trailing word at 36");
static_assert(sizeof(FioImageData) == 32, "FioImageData is 32 bytes in the 64-bit build");
static_assert(offsetof(FioImageData, memory) == 8, "memory handle at 8");
static_assert(offsetof(FioImageData, file) == 16, "second file at 16");
static_assert(offsetof(FioImageData, buffer) == 24, "buffer at 24");
#else
static_assert(sizeof(FioImageInfo) == 36, "FioImageInfo is 36 bytes");
static_assert(offsetof(FioImageInfo, palette) == 16, "palette handle at 16");
static_assert(offsetof(FioImageInfo, trailer0) == 20, "first trailing word at 20");
static_assert(offsetof(FioImageInfo, trailer2) == 28, "16-bit trailing word at 28");
static_assert(offsetof(FioImageInfo, trailer3) == 32, "last trailing word at 32");
static_assert(sizeof(FioImageData) == 20, "FioImageData is 20 bytes");
static_assert(offsetof(FioImageData, memory) == 8, "memory handle at 8");
static_assert(offsetof(FioImageData, file) == 12, "second file at 12");
static_assert(offsetof(FioImageData, buffer) == 16, "buffer at 16");
#endif
static_assert(offsetof(FioImageInfo, xResolution) == 10, "resolutions at 10 and 12");
static_assert(offsetof(FioImageData, mode) == 4, "mode at 4");
static_assert(sizeof(FioCapability) == 44, "FioCapability is 44 bytes");
static_assert(offsetof(FioCapability, flags) == 24, "flag byte at 24");
static_assert(offsetof(FioCapability, fileName) == 25, "file name at 25");
static_assert(offsetof(FioCapability, constant3) == 38, "word at 38");
static_assert(offsetof(FioCapability, formatId) == 40, "format id at 40");
