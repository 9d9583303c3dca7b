// Reading front end of the GIF plug-in: signature, logical screen, global colour
// table, the extensions before the first image (transparency picked up), the
// image descriptor, local table and LZW code size.
#include <stdio.h>
#include <string.h>

#include "fio_stream.h"
#include "gif_codec.h"

using fio::Get16;
using fio::SeekFile;

namespace gif {

namespace {

constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kGraphicControl = 0xF9;
constexpr uint8_t kPlainText = 0x01;
constexpr uint8_t kApplication = 0xFF;
constexpr int kLargestSide = 32767;  // the info record carries 16-bit signed sizes

bool SkipSubBlocks(fio::FileReader& in) {
  for (;;) {
    uint8_t size = 0;
    if (!in.Byte(&size)) return false;
    if (size == 0) return true;
    if (!in.Skip(size)) return false;
  }
}

// One extension after its introducer; false when it is cut short.
bool ReadExtension(fio::FileReader& in, GifState& state) {
  uint8_t label = 0;
  if (!in.Byte(&label)) return false;
  switch (label) {
    case kGraphicControl: {
      uint8_t block[6];
      if (!in.Read(block, sizeof block)) return false;
      if (block[1] & 1) {
        state.isTransparent = 1;
        state.transparentIndex = block[4];
      }
      return true;
    }
    case kPlainText: {
      uint8_t fixed[13];
      return in.Read(fixed, sizeof fixed) && SkipSubBlocks(in);
    }
    case kApplication: {
      uint8_t fixed[12];
      if (!in.Read(fixed, sizeof fixed)) {
        ShowPluginMessage(kReadFileError);
        return false;
      }
      return SkipSubBlocks(in);
    }
    default:
      return SkipSubBlocks(in);
  }
}

bool ReadGifHeader(HANDLE file, FioImageInfo* info, int wantPalette, LONG startOffset) {
  if (fio::IsNoFile(file)) {
    ShowPluginMessage(kUnpredictableError);
    return false;
  }
  if (!info) return false;
  GifState& state = State();
  if (SeekFile(file, startOffset, FILE_BEGIN) < 0) return false;
  // Read through a buffer; what was read ahead is given back at the end, so
  // the file stands at the first data sub-block.
  fio::FileReader in(file);
  if (!in.ok()) return false;
  uint8_t screen[13];
  if (!in.Read(screen, sizeof screen) || memcmp(screen, "GIF", 3) != 0) return false;
  state.screenWidth = Get16(screen + 6);
  state.screenHeight = Get16(screen + 8);
  state.backgroundIndex = screen[11];
  state.hasGlobalTable = (screen[10] & 0x80) != 0;
  if (state.hasGlobalTable) {
    state.globalTableSize = TableSizeFromFlags(screen[10]);
    if (!in.Read(state.colourTable, 3 * state.globalTableSize)) {
      ShowPluginMessage(kReadFileError);
      return false;
    }
  }
  uint8_t introducer = 0;
  if (!in.Byte(&introducer)) {
    ShowPluginMessage(kReadFileError);
    return false;
  }
  while (introducer == kExtensionIntroducer) {
    if (!ReadExtension(in, state) || !in.Byte(&introducer)) return false;
  }
  if (introducer == kImageSeparator) {
    if (!in.Read(state.imageDescriptor, sizeof state.imageDescriptor)) {
      ShowPluginMessage(kReadFileError);
      return false;
    }
    state.imageWidth = Get16(state.imageDescriptor + 4);
    state.imageHeight = Get16(state.imageDescriptor + 6);
    state.imageFlags = state.imageDescriptor[8];
    state.hasLocalTable = (state.imageFlags & 0x80) != 0;
    if (state.hasLocalTable) {
      state.localTableSize = TableSizeFromFlags(state.imageFlags);
      if (!in.Read(state.colourTable, 3 * state.localTableSize)) return false;
    }
    uint8_t codeSize = 0;
    if (!in.Byte(&codeSize)) return false;
    state.codeSize = codeSize;
  }
  if (!in.Finish()) return false;
  // A trailer (or anything else) before an image leaves the last image's values.

  if (state.isTransparent) {
    char index[8];
    snprintf(index, sizeof index, "%u", state.transparentIndex);
    WriteOption(kIsTransparentKey, "1");
    WriteOption(kTransparentIndexKey, index);
  } else {
    WriteOption(kIsTransparentKey, "0");
  }

  if (state.hasLocalTable)
    state.colourCount = state.localTableSize;
  else if (state.hasGlobalTable)
    state.colourCount = state.globalTableSize;
  else
    state.colourCount = 2;

  // Sizes the info record cannot carry as signed numbers are refused.
  if (state.imageWidth > kLargestSide || state.imageHeight > kLargestSide) return false;

  info->palette = nullptr;
  if (state.colourCount != 0 && wantPalette) {
    info->palette = fio::CreatePaletteFrom(state.colourTable, state.colourCount, 3, 0, 1, 2);
    if (!info->palette) return false;
  }
  bool fourBits = state.colourCount <= 16;
  info->typeCode = fourBits ? kFioFourBitPalette : kFioEightBitPalette;
  info->bitsPerPixel = fourBits ? 4 : 8;
  info->width = state.imageWidth;
  info->height = state.imageHeight;
  state.outputBits = info->bitsPerPixel;
  state.rowStride = RowStrideFor(state.outputBits, state.imageWidth);
  info->bytesPerLine = static_cast<uint16_t>(state.rowStride);
  info->xResolution = 0;
  info->yResolution = 0;
  info->trailer0 = -1;
  info->trailer2 = 0;
  info->trailer3 = 1;
  return true;
}

}  // namespace

}  // namespace gif

extern "C" {

int WINAPI fioReadHeader(HANDLE file, FioImageInfo* info, int wantPalette) {
  return gif::ReadGifHeader(file, info, wantPalette, 0) ? 1 : 0;
}

int WINAPI fioReadHeaderExt(HANDLE file, FioImageInfo* info, int wantPalette, int startOffset,
                            int) {
  return gif::ReadGifHeader(file, info, wantPalette, startOffset) ? 1 : 0;
}

HPALETTE WINAPI fioReadPalette(HANDLE) {
  const gif::GifState& state = gif::State();
  return fio::CreatePaletteFrom(state.colourTable, state.colourCount, 3, 0, 1, 2);
}

}  // extern "C"
