// State and stages of the GIF plug-in: the header reader with its palette and
// transparency, the LZW decoder and row store, the GIF89a writer with its LZW
// encoder, and the save options kept in the plug-in family's options file.
#pragma once
#include <windows.h>

#include <stdint.h>

#include <string>

#include "fio_common.h"

namespace gif {

constexpr int kMaxColours = 256;
constexpr int kMaxCodes = 4096;

// Kept by the last header read (and partly by the last header write) of the
// loaded library; all zero when it is loaded.
struct GifState {
  uint16_t screenWidth = 0;
  uint16_t screenHeight = 0;
  uint8_t backgroundIndex = 0;
  uint8_t colourTable[3 * kMaxColours] = {};
  bool hasGlobalTable = false;
  int globalTableSize = 0;
  bool hasLocalTable = false;
  int localTableSize = 0;
  uint8_t imageDescriptor[9] = {};
  uint16_t imageWidth = 0;
  uint16_t imageHeight = 0;
  uint8_t imageFlags = 0;
  int codeSize = 0;
  int colourCount = 0;
  int outputBits = 0;
  int rowStride = 0;
  int sourceBits = 0;  // bits per pixel of the host's rows in a save
  // Save options; the transparency is also what the last header read found.
  bool interlaceOption = false;
  int isTransparent = 0;
  uint8_t transparentIndex = 0;
};
GifState& State();
HINSTANCE PluginInstance();
void SetPluginInstance(HINSTANCE instance);

// String ids of the resources.
enum StringId : UINT {
  kOptionsFileName = 82,
  kMessageTitle = 100,
  kUnpredictableError = 200,
  kReadFileError = 201,
  kSection = 801,
  kCompressTypeKey = 802,
  kIsTransparentKey = 803,
  kTransparentIndexKey = 804,
};
constexpr int kOptionDialog = 500;

// The rows of a read or save: in memory (mode 1 block, bounded by the block's
// own size; mode 3 buffer, bounded by `size`) or in a second file (mode 2). Any
// other mode has no rows and is refused.
struct GifRows {
  fio::MemoryRows memory;
  uint8_t* rows = nullptr;
  HANDLE file = INVALID_HANDLE_VALUE;
  LONG fileSkip = 0;
  bool Open(const FioImageData& image, int skipSlot);
};

std::string LoadText(UINT id, int bufferSize);
// The options file: beside the plug-in, or in the Windows folder (bare name)
// when the plug-in runs from a CD-ROM.
std::string LocateOptionsFile();
void WriteOption(UINT keyId, const char* value);
void LoadGifOptions();
void ShowPluginMessage(UINT id);

// 2^(bits+1) entries of a table from a screen or image descriptor's size code.
inline int TableSizeFromFlags(uint8_t flags) { return 2 << (flags & 7); }
inline int RowStrideFor(int bits, int width) { return (bits * width + 31) / 32 * 4; }

}  // namespace gif
