/*
 * Turns the host's C entry calls into calls of the format's codec table, kRasterFormat. Reading
 * takes two steps: a header read checks the picture and stores it in State(), and the pixel read
 * decodes it into the host's memory or file and then forgets it. Saving works alike: a header save
 * stores a description, a palette save may replace its palette, and the pixel save uses it up.
 * State() is shared by these entries, so one read and one save can be pending at a time. Palette
 * reading, probing and callback decoding leave that state alone.
 */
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

constexpr int kLargestSide = 32767;  // the info record carries 16-bit signed sizes
constexpr DWORD kProbeBytes = 4096;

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

// The read half (havePicture, header, start) and the save half (haveSave, save) are independent.
// Each flag is cleared before a new header is tried and set last, so a failure in between leaves
// nothing pending.
struct RasterState {
  bool havePicture = false;
  RasterHeader header;
  LONG start = 0;
  bool haveSave = false;
  PendingSave save;
};

RasterState& State() {
  static RasterState state;
  return state;
}

uint16_t TypeCodeFor(int bits) {
  switch (bits) {
    case 1: return kFioOneBit;
    case 4: return kFioFourBitPalette;
    case 8: return kFioEightBitPalette;
    default: return kFioTrueColour;
  }
}

// Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 gives
// 8 words, so 32 bytes.
uint32_t StrideOf(const RasterHeader& header) {
  return static_cast<uint32_t>((static_cast<uint64_t>(header.width) * header.bits + 31) / 32 * 4);
}

// The file from `start` on, positioned there; files of 4 GB or more are refused.
bool OpenPicture(HANDLE file, LONG start, PictureFile& picture) {
  if (IsNoFile(file) || start < 0) return false;
  DWORD high = 0;
  DWORD size = GetFileSize(file, &high);
  // 0xFFFFFFFF is also a possible low half of a real size, so only the last error tells a failed
  // call from it.
  if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
  if (high != 0 || size < static_cast<DWORD>(start) || SeekFile(file, start, FILE_BEGIN) < 0) return false;
  picture = PictureFile{file, start, size - static_cast<DWORD>(start)};
  return true;
}

// Keeps C++ exceptions from crossing the C entries into the host; whatever is thrown becomes the
// failure answer 0.
template <typename Body>
int Guarded(Body body) {
  try {
    return body();
  } catch (...) {
    return 0;
  }
}

// Reads the header of the picture at `start` and checks that its rows fit what
// the hosts can take; the file is left where the reader left it.
bool ReadPictureHeader(HANDLE file, LONG start, RasterHeader& header, PictureFile& picture) {
  header = RasterHeader{};
  if (!OpenPicture(file, start, picture)) return false;
  int rc = IMG_ERR_FORMAT;
  try {
    rc = kRasterFormat.readHeader(picture, header);
  } catch (const std::bad_alloc&) {
    rc = IMG_ERR_NO_MEMORY;
  }
  if (rc != IMG_SUCCESS) return false;
  if (header.width <= 0 || header.height <= 0 || header.width > kLargestSide || header.height > kLargestSide)
    return false;
  // Indexed pictures need a palette no larger than the depth can index: at most 2, 16 or 256
  // entries for 1, 4 or 8 bits.
  if (header.bits <= 8 && (header.palette.empty() || header.palette.size() > (1u << header.bits))) return false;
  // The row size is held to the same 16-bit limit. At 24 bits a width of 10921 gives 32764 bytes
  // and passes, while 10922 gives 32768 and is refused.
  if (StrideOf(header) > static_cast<uint32_t>(kLargestSide)) return false;
  if (header.pixelOffset > picture.size) header.pixelOffset = picture.size;
  return true;
}

HPALETTE PaletteOf(const std::vector<RGBQUAD>& palette) {
  return CreatePaletteFrom(reinterpret_cast<const uint8_t*>(palette.data()),
                           static_cast<int>(palette.size()), 4, 2, 1, 0);
}

// Both answers mean success; 3 tells the host that the rows carry four bytes a pixel although
// FillInfo reports 24 bits.
int AnswerFor(const RasterHeader& header) { return header.bits == 32 ? 3 : 1; }

void FillInfo(const RasterHeader& header, FioImageInfo* info, int wantPalette) {
  const int bits = header.bits == 32 ? 24 : header.bits;
  info->typeCode = TypeCodeFor(bits);
  info->width = static_cast<uint16_t>(header.width);
  info->height = static_cast<uint16_t>(header.height);
  // Rows of a picture answered with 3 are four bytes a pixel, as they are delivered.
  info->bytesPerLine = static_cast<uint16_t>(StrideOf(header));
  info->bitsPerPixel = static_cast<uint16_t>(bits);
  auto dpi = [](int value) -> uint16_t { return value > 0 && value < 65536 ? static_cast<uint16_t>(value) : 0; };
  info->xResolution = dpi(header.xResolution);
  info->yResolution = dpi(header.yResolution);
  // A new palette handle is made for each call and passes to the host; nothing here keeps or
  // deletes it.
  info->palette = wantPalette && !header.palette.empty() ? PaletteOf(header.palette) : nullptr;
  info->trailer0 = -1;
  info->trailer1 = -1;
  info->trailer2 = 6;
  info->trailer3 = 1;
}

int ReadHeaderAt(HANDLE file, FioImageInfo* info, int wantPalette, LONG start) {
  RasterState& state = State();
  state.havePicture = false;
  state.header = RasterHeader{};
  if (IsNoFile(file) || !info) return 0;
  RasterHeader header;
  PictureFile picture;
  if (!ReadPictureHeader(file, start, header, picture)) return 0;
  // The seek comes before FillInfo, so a failure here has not yet created a palette handle.
  if (SeekFile(file, start + static_cast<LONG>(header.pixelOffset), FILE_BEGIN) < 0) return 0;
  FillInfo(header, info, wantPalette);
  state.header = header;
  state.start = start;
  state.havePicture = true;
  return AnswerFor(header);
}

// Decodes the pixels of the picture whose header was read into `rows`.
int DecodeInto(HANDLE file, LONG start, const RasterHeader& header, RowTarget& rows) {
  PictureFile picture;
  if (!OpenPicture(file, start, picture)) return IMG_ERR_READ;
  try {
    return kRasterFormat.readPixels(picture, header, rows);
  } catch (const std::bad_alloc&) {
    return IMG_ERR_NO_MEMORY;
  }
}

// The rows of the last header read, bottom row first, into the host's target.
int ReadPixels(HANDLE file, FioImageData* image, int skipSlot) {
  RasterState& state = State();
  if (IsNoFile(file) || !image || !state.havePicture) return 0;
  const RasterHeader& header = state.header;
  const uint32_t stride = StrideOf(header);
  const uint64_t need = static_cast<uint64_t>(stride) * header.height;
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

  ProgressBegin(0, header.height);
  RowTarget target(rows, header, stride);
  bool ok = DecodeInto(file, state.start, header, target) == IMG_SUCCESS;
  // Delivered numbers the rows from 0, so the full height is reported here. The answer is ignored
  // because the picture is already decoded.
  if (ok) ProgressStep(header.height);
  if (ok && image->mode == kFioModeFile)
    ok = SeekFile(image->file, skip, FILE_BEGIN) >= 0 && WriteExact(image->file, rows, static_cast<DWORD>(need));
  // Runs after a failed decode too, since it is what drops the host's callback; otherwise the next
  // operation would still report to it.
  ProgressEnd();
  if (!ok) return 0;
  // The pixel read leaves the file after the picture, at its end.
  PictureFile picture;
  if (!OpenPicture(file, state.start, picture) ||
      SeekFile(file, state.start + static_cast<LONG>(picture.size), FILE_BEGIN) < 0)
    return 0;
  // Only a complete read uses the picture up. After a failure it stays pending, so the host can
  // ask for the pixels again without another header read.
  state.havePicture = false;
  state.header = RasterHeader{};
  return 1;
}

// The host's palette, at most as many entries as the depth has indexes, or
// the usual table of the depth when the host gives none.
std::vector<RGBQUAD> SavePaletteFrom(HPALETTE palette, int bits) {
  std::vector<RGBQUAD> entries;
  // bits must be 8 or less, since got holds 256 entries and most reaches 256 at 8 bits. A larger
  // host palette is cut to most; a smaller one is used as it is, without being filled up.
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
    // An even grey ramp from black to white: 1 bit gives 0 and 255, and at 8 bits v equals i.
    uint8_t v = static_cast<uint8_t>(i * 255 / (most - 1));
    entries.push_back(RGBQUAD{v, v, v, 0});
  }
  return entries;
}

// Writes nothing to the file: it checks the description, moves the file to start and keeps the
// rest for SavePixels, which begins at whatever position the file has then.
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
  // Host rows need only hold their pixels, padded or not: 10 pixels of 24 bits need 30 bytes, 9
  // pixels of 1 bit need 2.
  if (save.rowBytes < (static_cast<uint32_t>(save.width) * save.bits + 7) / 8) return 0;
  if (save.bits <= 8) save.palette = SavePaletteFrom(withPalette ? info->palette : nullptr, save.bits);
  if (SeekFile(file, start, FILE_BEGIN) < 0) return 0;
  state.save = save;
  state.haveSave = true;
  return 1;
}

// Reports each row an encoder has taken; false when the host asked to stop.
bool RowSaved(void* context) {
  int& saved = *static_cast<int*>(context);
  return ProgressStep(saved++);
}

int SavePixels(HANDLE file, const FioImageData* image, int skipSlot) {
  RasterState& state = State();
  if (IsNoFile(file) || !image || !state.haveSave) return 0;
  const PendingSave save = state.save;
  // Cleared before the work starts: unlike a pixel read, a pixel save that fails from here on
  // needs a new header save before it can be tried again.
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

  int saved = 0;
  imaging::RowsView picture;
  picture.width = save.width;
  picture.height = save.height;
  picture.bits = save.bits;
  picture.stride = save.rowBytes;
  picture.bottom = rows;
  picture.palette = save.palette;
  picture.rowTaken = RowSaved;
  picture.context = &saved;
  SaveRequest request;
  request.subformat = save.subformat;
  request.xResolution = save.xResolution;
  request.yResolution = save.yResolution;

  // A save that fails takes back what it wrote when the file ended where it began.
  const LONG start = SeekFile(file, 0, FILE_CURRENT);
  const DWORD sizeBefore = GetFileSize(file, nullptr);
  if (start < 0) return 0;
  ProgressBegin(0, save.height);
  int rc = IMG_ERR_WRITE;
  try {
    rc = kRasterFormat.encode(picture, request, file);
  } catch (const std::bad_alloc&) {
    rc = IMG_ERR_NO_MEMORY;
  }
  if (rc == IMG_SUCCESS) {
    ProgressStep(save.height);
  } else if (sizeBefore != INVALID_FILE_SIZE && sizeBefore <= static_cast<DWORD>(start) &&
             SeekFile(file, start, FILE_BEGIN) >= 0) {
    // Cuts off what the failed encode wrote. When the file already had data beyond start the cut
    // is not made, since it would take that data too.
    SetEndOfFile(file);
  }
  ProgressEnd();
  return rc == IMG_SUCCESS ? 1 : 0;
}

}  // namespace

// pixelBytes_ is the used part of a row in whole bytes: 10 pixels of 1 bit take 2, and a 4-byte
// stride leaves 2 of padding. The stride must not be smaller than that, or the padding lengths
// computed from it would wrap around.
RowTarget::RowTarget(uint8_t* rows, const RasterHeader& header, uint32_t stride)
    : rows_(rows),
      height_(header.height),
      stride_(stride),
      pixelBytes_((static_cast<size_t>(header.width) * header.bits + 7) / 8) {}

uint8_t* RowTarget::Row(int y) const {
  // With height 3, picture row 0 is the third row in memory and row 2 the first. The padding is
  // cleared on each call, so a decoder has only pixel bytes to write.
  uint8_t* row = rows_ + static_cast<size_t>(height_ - 1 - y) * stride_;
  memset(row + pixelBytes_, 0, stride_ - pixelBytes_);
  return row;
}

uint8_t* RowTarget::Band(int first, int count) const {
  // With height 10, the band of rows 0 to 3 starts 6 rows into memory, at picture row 3. first +
  // count must not exceed the height, or the pointer falls before rows_.
  return rows_ + static_cast<size_t>(height_ - first - count) * stride_;
}

void RowTarget::TurnBand(int first, int count) {
  uint8_t* band = Band(first, count);
  if (spare_.size() < pixelBytes_) spare_.resize(pixelBytes_);
  // Swaps rows from both ends towards the middle: a band of 4 swaps 0 with 3 and 1 with 2, and the
  // middle row of an odd count stays. Only pixel bytes are exchanged, since the padding is zeroed
  // afterwards.
  for (int low = 0, high = count - 1; low < high; ++low, --high) {
    uint8_t* a = band + static_cast<size_t>(low) * stride_;
    uint8_t* b = band + static_cast<size_t>(high) * stride_;
    memcpy(spare_.data(), a, pixelBytes_);
    memcpy(a, b, pixelBytes_);
    memcpy(b, spare_.data(), pixelBytes_);
  }
  if (pixelBytes_ != stride_)
    for (int i = 0; i < count; ++i) memset(band + static_cast<size_t>(i) * stride_ + pixelBytes_, 0, stride_ - pixelBytes_);
}

bool RowTarget::Delivered() { return ProgressStep(delivered_++); }

const uint8_t* FileSource::Peek(size_t* available) {
  DWORD count = 0;
  const uint8_t* bytes = reader_.Peek(&count);
  *available = count;
  return bytes;
}

}  // namespace fio

extern "C" {

int WINAPI fioReadHeader(HANDLE file, FioImageInfo* info, int wantPalette) {
  return fio::Guarded([&] { return fio::ReadHeaderAt(file, info, wantPalette, 0); });
}

int WINAPI fioReadHeaderExt(HANDLE file, FioImageInfo* info, int wantPalette, int startOffset, int) {
  return fio::Guarded([&] { return fio::ReadHeaderAt(file, info, wantPalette, startOffset); });
}

// Reads the header afresh from the start of the file and leaves a pending picture as it was, but
// moves the file position. A picture without a palette gives null.
HPALETTE WINAPI fioReadPalette(HANDLE file) {
  try {
    fio::RasterHeader header;
    fio::PictureFile picture;
    if (!fio::ReadPictureHeader(file, 0, header, picture) || header.palette.empty()) return nullptr;
    return fio::PaletteOf(header.palette);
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
    // A palette save counts only between a header save and its pixel save, and only at 8 bits or
    // less. A palette without readable entries gives the default table of the depth.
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
  // Each count is a signed 16-bit number, so the product is at most 1073741824 and fits an int.
  // Null data is accepted only for zero bytes.
  int bytes = fio::ShortArg(countA) * fio::ShortArg(countB);
  if (bytes < 0 || (bytes > 0 && !data)) return 0;
  return fio::WriteExact(file, data, static_cast<DWORD>(bytes)) ? 1 : 0;
}

int WINAPI fioIsCorrectHeader(const char* path) {
  if (!path) return 0;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  // Guarded turns an exception into 0 here, so CloseHandle is still reached.
  int answer = fio::Guarded([&] {
    uint8_t head[fio::kProbeBytes];
    DWORD got = 0;
    if (!ReadFile(file, head, fio::kProbeBytes, &got, nullptr)) return 0;
    return kRasterFormat.recognise(head, got) ? 1 : 0;
  });
  CloseHandle(file);
  return answer;
}

int WINAPI fioNeedSaveOption() { return 0; }

// Hands the decoded rows, top row of the picture first, to the host's callback.
int WINAPI fioDecodeImg(HANDLE file, int, int, FioRowCallback rowCallback, INT_PTR user, int) {
  return fio::Guarded([&] {
    fio::RasterHeader header;
    fio::PictureFile picture;
    if (!fio::ReadPictureHeader(file, 0, header, picture)) return 0;
    const uint32_t stride = fio::StrideOf(header);
    std::vector<uint8_t> rows(static_cast<size_t>(stride) * header.height);
    // The host's progress callback serves its reads and saves, not this.
    const FioWaitingCallback progress = Common().waitingCallback;
    // Decoders report through ProgressStep, so the callback is taken away for the decode and put
    // back before rc is tested, which covers a decode that answers with an error.
    Common().waitingCallback = nullptr;
    fio::RowTarget target(rows.data(), header, stride);
    const int rc = fio::DecodeInto(file, 0, header, target);
    Common().waitingCallback = progress;
    if (rc != IMG_SUCCESS) return 0;
    // Calls begin only once the whole picture is decoded, so a failed decode gives the host no
    // rows at all. The row memory is freed when the entry returns, so the host must not keep the
    // pointers. Without a callback the entry just tells whether the picture decodes.
    for (int y = 0; y < header.height; ++y)
      if (rowCallback) rowCallback(target.Row(y), user, y, 0);
    return 1;
  });
}

int WINAPI fioEncodeImg(int, int, int, int, int) { return 1; }

int WINAPI fioEncodeImgExt(int, int, int, int, int, int, int) { return 1; }

}  // extern "C"
