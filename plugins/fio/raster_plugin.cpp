#include "raster_plugin.h"

#include <string.h>

#include <new>

using fio::Common;
using fio::kRasterFormat;
using fio::ProgressBegin;
using fio::ProgressEnd;
using fio::ProgressStep;
using fio::SeekFile;

namespace fio {

namespace {

constexpr int kLargestSide = 32767;         // the info record carries 16-bit signed sizes
constexpr DWORD kLargestFile = 512u << 20;  // larger files are refused before memory is taken
constexpr DWORD kProbeBytes = 4096;

// A picture decoded by a header read, as the pixel entries deliver it.
struct Picture {
  imaging::Raster raster;
  RasterFacts facts;
  int bits = 0;            // of the delivered rows
  uint32_t stride = 0;     // bytes of a delivered row
  int answer = 1;          // 3 for rows of four bytes a pixel
  bool invert = false;     // a white-then-black table turned round
  std::vector<RGBQUAD> palette;
  LONG end = 0;            // file position after the picture
};

// What a header save kept for the pixel save.
struct PendingSave {
  int width = 0;
  int height = 0;
  int bits = 0;
  uint32_t rowBytes = 0;
  int xResolution = 0;
  int yResolution = 0;
  int subformat = 0;
  std::vector<RGBQUAD> palette;
};

struct RasterState {
  bool havePicture = false;
  Picture picture;
  bool haveSave = false;
  PendingSave save;
};

RasterState& State() {
  static RasterState state;
  return state;
}

bool IsWhite(const RGBQUAD& q) { return q.rgbRed == 255 && q.rgbGreen == 255 && q.rgbBlue == 255; }
bool IsBlack(const RGBQUAD& q) { return q.rgbRed == 0 && q.rgbGreen == 0 && q.rgbBlue == 0; }

uint16_t TypeCodeFor(int bits) {
  switch (bits) {
    case 1: return kFioOneBit;
    case 4: return kFioFourBitPalette;
    case 8: return kFioEightBitPalette;
    default: return kFioTrueColour;
  }
}

// The file from `start` to its end, into memory; the file is left at its end.
bool ReadFileFrom(HANDLE file, LONG start, std::vector<uint8_t>& bytes) {
  if (IsNoFile(file) || start < 0 || SeekFile(file, start, FILE_BEGIN) < 0) return false;
  DWORD high = 0;
  DWORD size = GetFileSize(file, &high);
  if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
  if (high != 0 || size < static_cast<DWORD>(start) || size - start > kLargestFile) return false;
  DWORD count = size - static_cast<DWORD>(start);
  try {
    bytes.resize(count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return ReadExact(file, bytes.data(), count);
}

// Decodes the picture that starts at `start` and checks that its rows fit what
// the hosts can take.
bool DecodePicture(HANDLE file, LONG start, Picture& picture) {
  std::vector<uint8_t> bytes;
  if (!ReadFileFrom(file, start, bytes)) return false;
  picture = Picture{};
  picture.end = start + static_cast<LONG>(bytes.size());
  imaging::Raster& raster = picture.raster;
  int rc = IMG_ERR_FORMAT;
  try {
    rc = kRasterFormat.decode(bytes, raster, picture.facts);
  } catch (const std::bad_alloc&) {
    rc = IMG_ERR_NO_MEMORY;
  }
  if (rc != IMG_SUCCESS) return false;
  if (raster.width <= 0 || raster.height <= 0 || raster.width > kLargestSide ||
      raster.height > kLargestSide)
    return false;
  if (raster.indexed) {
    // 2-bit pictures come out as 4-bit ones; nothing is delivered with 2 bits.
    switch (raster.storedBits) {
      case 1: picture.bits = 1; break;
      case 2:
      case 4: picture.bits = 4; break;
      default: picture.bits = 8; break;
    }
    if (raster.palette.empty() || raster.palette.size() > (1u << picture.bits)) return false;
    picture.palette = raster.palette;
    if (picture.bits == 1 && picture.palette.size() == 2 && IsWhite(picture.palette[0]) &&
        IsBlack(picture.palette[1])) {
      picture.invert = true;
      std::swap(picture.palette[0], picture.palette[1]);
    }
  } else {
    picture.bits = picture.facts.bits == 32 ? 32 : 24;
  }
  picture.answer = picture.bits == 32 ? 3 : 1;
  uint64_t stride = (static_cast<uint64_t>(raster.width) * picture.bits + 31) / 32 * 4;
  if (stride > static_cast<uint64_t>(kLargestSide)) return false;
  picture.stride = static_cast<uint32_t>(stride);
  if (picture.facts.pixelOffset > bytes.size())
    picture.facts.pixelOffset = static_cast<uint32_t>(bytes.size());
  return true;
}

// Image row `y` (0 = top) as a delivered row of `picture.stride` bytes.
void BuildRow(const Picture& picture, int y, uint8_t* out) {
  const imaging::Raster& raster = picture.raster;
  const int width = raster.width;
  memset(out, 0, picture.stride);
  const size_t base = static_cast<size_t>(y) * width;
  switch (picture.bits) {
    case 1:
      for (int x = 0; x < width; ++x)
        if ((raster.index[base + x] & 1) != (picture.invert ? 1 : 0))
          out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      break;
    case 4:
      for (int x = 0; x < width; ++x)
        out[x >> 1] |= static_cast<uint8_t>((raster.index[base + x] & 15) << ((x & 1) ? 0 : 4));
      break;
    case 8:
      memcpy(out, &raster.index[base], width);
      break;
    case 24:
      for (int x = 0; x < width; ++x) {
        uint32_t c = raster.ColorAt(base + x);
        out[3 * x] = imaging::B(c);
        out[3 * x + 1] = imaging::G(c);
        out[3 * x + 2] = imaging::R(c);
      }
      break;
    case 32:
      // The fourth byte is the transparency as the composer weighs it: 255 shows
      // what lies below, 0 the picture; the file's alpha is the other way round.
      for (int x = 0; x < width; ++x) {
        uint32_t c = raster.argb[base + x];
        out[4 * x] = imaging::B(c);
        out[4 * x + 1] = imaging::G(c);
        out[4 * x + 2] = imaging::R(c);
        out[4 * x + 3] = static_cast<uint8_t>(255 - (c >> 24));
      }
      break;
  }
}

HPALETTE PaletteOf(const std::vector<RGBQUAD>& palette) {
  return CreatePaletteFrom(reinterpret_cast<const uint8_t*>(palette.data()),
                           static_cast<int>(palette.size()), 4, 2, 1, 0);
}

void FillInfo(const Picture& picture, FioImageInfo* info, int wantPalette) {
  const int bits = picture.bits == 32 ? 24 : picture.bits;
  info->typeCode = TypeCodeFor(bits);
  info->width = static_cast<uint16_t>(picture.raster.width);
  info->height = static_cast<uint16_t>(picture.raster.height);
  // Rows of a picture answered with 3 are four bytes a pixel, as they are delivered.
  info->bytesPerLine = static_cast<uint16_t>(picture.stride);
  info->bitsPerPixel = static_cast<uint16_t>(bits);
  auto dpi = [](int value) -> uint16_t { return value > 0 && value < 65536 ? static_cast<uint16_t>(value) : 0; };
  info->xResolution = dpi(picture.facts.xResolution);
  info->yResolution = dpi(picture.facts.yResolution);
  info->palette = wantPalette && !picture.palette.empty() ? PaletteOf(picture.palette) : nullptr;
  info->trailer0 = -1;
  info->trailer1 = -1;
  info->trailer2 = 6;
  info->trailer3 = 1;
}

int ReadHeaderAt(HANDLE file, FioImageInfo* info, int wantPalette, LONG start) {
  RasterState& state = State();
  state.havePicture = false;
  state.picture = Picture{};
  if (IsNoFile(file) || !info) return 0;
  if (!DecodePicture(file, start, state.picture)) {
    state.picture = Picture{};
    return 0;
  }
  if (SeekFile(file, start + static_cast<LONG>(state.picture.facts.pixelOffset), FILE_BEGIN) < 0) return 0;
  FillInfo(state.picture, info, wantPalette);
  state.havePicture = true;
  return state.picture.answer;
}

// The rows of the last header read, bottom row first, into the host's target.
int ReadPixels(HANDLE file, FioImageData* image, int skipSlot) {
  RasterState& state = State();
  if (IsNoFile(file) || !image || !state.havePicture) return 0;
  const Picture& picture = state.picture;
  const int height = picture.raster.height;
  const uint64_t need = static_cast<uint64_t>(picture.stride) * height;
  int skip = ShortArg(skipSlot);
  if (skip < 0) return 0;

  uint8_t* rows = nullptr;
  MemoryRows memory;
  std::vector<uint8_t> staged;
  if (image->mode == kFioModeFile) {
    try {
      staged.resize(static_cast<size_t>(need));
    } catch (const std::bad_alloc&) {
      return 0;
    }
    rows = staged.data();
  } else {
    // The whole picture must fit the target; nothing is written past its end.
    if (!memory.Open(*image, skip, image->mode == kFioModeMemory) || need > memory.capacity()) return 0;
    rows = memory.rows();
  }

  ProgressBegin(0, height);
  for (int i = 0; i < height; ++i) {
    BuildRow(picture, height - 1 - i, rows + static_cast<size_t>(i) * picture.stride);
    if (!ProgressStep(i)) {
      ProgressEnd();
      return 0;
    }
  }
  ProgressStep(height);
  bool ok = true;
  if (image->mode == kFioModeFile)
    ok = SeekFile(image->file, skip, FILE_BEGIN) >= 0 &&
         WriteExact(image->file, rows, static_cast<DWORD>(need));
  ProgressEnd();
  if (!ok) return 0;
  // The picture was taken whole by the header read: the file goes to its end.
  if (SeekFile(file, picture.end, FILE_BEGIN) < 0) return 0;
  state.havePicture = false;
  state.picture = Picture{};
  return 1;
}

// The host's palette, at most as many entries as the depth has indexes, or
// the usual table of the depth when the host gives none.
std::vector<RGBQUAD> SavePaletteFrom(HPALETTE palette, int bits) {
  std::vector<RGBQUAD> entries;
  const int most = 1 << bits;
  WORD count = 0;
  if (palette && GetObjectA(palette, sizeof count, &count) && count > 0) {
    PALETTEENTRY got[256];
    int take = count < most ? count : most;
    UINT read = GetPaletteEntries(palette, 0, static_cast<UINT>(take), got);
    for (UINT i = 0; i < read; ++i) entries.push_back(RGBQUAD{got[i].peBlue, got[i].peGreen, got[i].peRed, 0});
  }
  if (!entries.empty()) return entries;
  if (bits == 4) {
    // The sixteen colours of the display's standard palette, blue-green-red.
    static const RGBQUAD kStandard[16] = {
        {0, 0, 0, 0},     {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0},
        {128, 0, 0, 0},   {128, 0, 128, 0}, {128, 128, 0, 0}, {128, 128, 128, 0},
        {192, 192, 192, 0}, {0, 0, 255, 0}, {0, 255, 0, 0},   {0, 255, 255, 0},
        {255, 0, 0, 0},   {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0}};
    return std::vector<RGBQUAD>(kStandard, kStandard + 16);
  }
  for (int i = 0; i < most; ++i) {
    uint8_t v = static_cast<uint8_t>(i * 255 / (most - 1));
    entries.push_back(RGBQUAD{v, v, v, 0});
  }
  return entries;
}

int SaveHeaderAt(HANDLE file, const FioImageInfo* info, int withPalette, int subformat, LONG start) {
  RasterState& state = State();
  state.haveSave = false;
  if (IsNoFile(file) || !info) return 0;
  PendingSave save;
  save.width = static_cast<int16_t>(info->width);
  save.height = static_cast<int16_t>(info->height);
  save.bits = info->bitsPerPixel;
  save.rowBytes = static_cast<uint16_t>(info->bytesPerLine);
  save.xResolution = static_cast<int16_t>(info->xResolution);
  save.yResolution = static_cast<int16_t>(info->yResolution);
  save.subformat = subformat;
  if (save.width <= 0 || save.height <= 0) return 0;
  if (save.bits != 1 && save.bits != 4 && save.bits != 8 && save.bits != 24) return 0;
  if (save.rowBytes < (static_cast<uint32_t>(save.width) * save.bits + 7) / 8) return 0;
  if (save.bits <= 8) save.palette = SavePaletteFrom(withPalette ? info->palette : nullptr, save.bits);
  if (SeekFile(file, start, FILE_BEGIN) < 0) return 0;
  state.save = save;
  state.haveSave = true;
  return 1;
}

// Reads the host's rows (bottom row first, `rowBytes` apart) into a bitmap of
// the library's.
bool TakeRows(const PendingSave& save, const uint8_t* rows, ImgBitmap* bitmap) {
  if (imaging::NewBitmap(bitmap, save.width, save.height, save.bits) != IMG_SUCCESS) return false;
  const size_t copy = static_cast<size_t>(bitmap->BytesPerLine) < save.rowBytes
                          ? static_cast<size_t>(bitmap->BytesPerLine)
                          : save.rowBytes;
  uint8_t* bits = imaging::BitsOf(*bitmap);
  ProgressBegin(0, save.height);
  for (int i = 0; i < save.height; ++i) {
    memcpy(bits + static_cast<size_t>(i) * bitmap->BytesPerLine, rows + static_cast<size_t>(i) * save.rowBytes,
           copy);
    if (!ProgressStep(i)) {
      ProgressEnd();
      ImgFreeBitmap(bitmap);
      return false;
    }
  }
  ProgressStep(save.height);
  if (save.bits <= 8) {
    memcpy(imaging::PaletteSlots(*bitmap), save.palette.data(), save.palette.size() * sizeof(RGBQUAD));
    bitmap->ColorCount = static_cast<int>(save.palette.size());
  }
  return true;
}

int SavePixels(HANDLE file, const FioImageData* image, int skipSlot) {
  RasterState& state = State();
  if (IsNoFile(file) || !image || !state.haveSave) return 0;
  const PendingSave save = state.save;
  state.haveSave = false;
  int skip = ShortArg(skipSlot);
  if (skip < 0 || image->size < static_cast<uint32_t>(skip)) return 0;
  const uint64_t need = static_cast<uint64_t>(save.rowBytes) * save.height;

  const uint8_t* rows = nullptr;
  MemoryRows memory;
  std::vector<uint8_t> staged;
  if (image->mode == kFioModeFile) {
    if (image->size - skip < need) return 0;
    try {
      staged.resize(static_cast<size_t>(need));
    } catch (const std::bad_alloc&) {
      return 0;
    }
    if (SeekFile(image->file, skip, FILE_BEGIN) < 0 ||
        !ReadExact(image->file, staged.data(), static_cast<DWORD>(need)))
      return 0;
    rows = staged.data();
  } else {
    if (!memory.Open(*image, skip, image->mode == kFioModeMemory) || need > memory.capacity()) return 0;
    rows = memory.rows();
  }

  ImgBitmap bitmap{};
  if (!TakeRows(save, rows, &bitmap)) return 0;  // the progress ended there when it began
  imaging::Writer out;
  SaveRequest request;
  request.subformat = save.subformat;
  request.xResolution = save.xResolution;
  request.yResolution = save.yResolution;
  int rc = IMG_ERR_WRITE;
  try {
    rc = kRasterFormat.encode(bitmap, request, out);
  } catch (const std::bad_alloc&) {
    rc = IMG_ERR_NO_MEMORY;
  }
  ImgFreeBitmap(&bitmap);
  bool ok = rc == IMG_SUCCESS && out.bytes.size() <= 0x7FFFFFFF &&
            WriteExact(file, out.bytes.data(), static_cast<DWORD>(out.bytes.size()));
  ProgressEnd();
  return ok ? 1 : 0;
}

template <typename Body>
int Guarded(Body body) {
  try {
    return body();
  } catch (...) {
    return 0;
  }
}

}  // namespace

}  // namespace fio

extern "C" {

int WINAPI fioReadHeader(HANDLE file, FioImageInfo* info, int wantPalette) {
  return fio::Guarded([&] { return fio::ReadHeaderAt(file, info, wantPalette, 0); });
}

int WINAPI fioReadHeaderExt(HANDLE file, FioImageInfo* info, int wantPalette, int startOffset, int) {
  return fio::Guarded([&] { return fio::ReadHeaderAt(file, info, wantPalette, startOffset); });
}

HPALETTE WINAPI fioReadPalette(HANDLE file) {
  try {
    fio::Picture picture;
    if (fio::IsNoFile(file) || !fio::DecodePicture(file, 0, picture) || picture.palette.empty()) return nullptr;
    return fio::PaletteOf(picture.palette);
  } catch (...) {
    return nullptr;
  }
}

int WINAPI fioReadImg(HANDLE file, FioImageData* image) {
  return fio::Guarded([&] { return fio::ReadPixels(file, image, 0); });
}

int WINAPI fioReadDIBImg(HANDLE file, FioImageData* image, int skip) {
  return fio::Guarded([&] { return fio::ReadPixels(file, image, skip); });
}

int WINAPI fioReadDIBImgExt(HANDLE file, FioImageData* image, int skip, int, int) {
  return fio::Guarded([&] { return fio::ReadPixels(file, image, skip); });
}

int WINAPI fioSaveHeader(HANDLE file, const FioImageInfo* info, int withPalette, int subformat) {
  return fio::Guarded([&] { return fio::SaveHeaderAt(file, info, withPalette, subformat, 0); });
}

int WINAPI fioSaveHeaderExt(HANDLE file, const FioImageInfo* info, int withPalette, int subformat,
                            int startOffset, int) {
  return fio::Guarded([&] { return fio::SaveHeaderAt(file, info, withPalette, subformat, startOffset); });
}

// The palette goes out with the pixels: a pending save takes it instead of the
// one its header save had.
int WINAPI fioSavePalette(HANDLE file, HPALETTE palette) {
  return fio::Guarded([&] {
    fio::RasterState& state = fio::State();
    if (fio::IsNoFile(file) || !palette || !state.haveSave || state.save.bits > 8) return 0;
    state.save.palette = fio::SavePaletteFrom(palette, state.save.bits);
    return 1;
  });
}

int WINAPI fioSavePaletteExt(HANDLE file, HPALETTE palette, int) { return fioSavePalette(file, palette); }

int WINAPI fioSaveImg(HANDLE file, const FioImageData* image) {
  return fio::Guarded([&] { return fio::SavePixels(file, image, 0); });
}

int WINAPI fioSaveDIBImg(HANDLE file, const FioImageData* image, int skip) {
  return fio::Guarded([&] { return fio::SavePixels(file, image, skip); });
}

int WINAPI fioSaveDIBImgExt(HANDLE file, const FioImageData* image, int skip, int, int) {
  return fio::Guarded([&] { return fio::SavePixels(file, image, skip); });
}

int WINAPI fioSaveData(HANDLE file, const void* data, int countA, int countB) {
  if (fio::IsNoFile(file)) return 0;
  int bytes = fio::ShortArg(countA) * fio::ShortArg(countB);
  if (bytes < 0 || (bytes > 0 && !data)) return 0;
  return fio::WriteExact(file, data, static_cast<DWORD>(bytes)) ? 1 : 0;
}

int WINAPI fioIsCorrectHeader(const char* path) {
  if (!path) return 0;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  int answer = fio::Guarded([&] {
    std::vector<uint8_t> head(fio::kProbeBytes);
    DWORD got = 0;
    if (!ReadFile(file, head.data(), fio::kProbeBytes, &got, nullptr)) return 0;
    head.resize(got);
    return kRasterFormat.recognise(head) ? 1 : 0;
  });
  CloseHandle(file);
  return answer;
}

int WINAPI fioNeedSaveOption() { return 0; }

// Hands the decoded rows, top row of the picture first, to the host's callback.
int WINAPI fioDecodeImg(HANDLE file, int, int, FioRowCallback rowCallback, INT_PTR user, int) {
  return fio::Guarded([&] {
    fio::Picture picture;
    if (fio::IsNoFile(file) || !fio::DecodePicture(file, 0, picture)) return 0;
    std::vector<uint8_t> row(picture.stride);
    for (int y = 0; y < picture.raster.height; ++y) {
      fio::BuildRow(picture, y, row.data());
      if (rowCallback) rowCallback(row.data(), user, y, 0);
    }
    return 1;
  });
}

int WINAPI fioEncodeImg(int, int, int, int, int) { return 1; }

int WINAPI fioEncodeImgExt(int, int, int, int, int, int, int) { return 1; }

}  // extern "C"
