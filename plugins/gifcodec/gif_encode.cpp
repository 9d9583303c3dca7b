// Writing side of the GIF plug-in: a GIF89a header from the host's info record,
// palette and save options, then the host's rows coded with variable-length LZW
// into data sub-blocks.
#include <string.h>

#include "gif_codec.h"

using fio::Put16;
using fio::SeekFile;
using fio::WriteExact;

namespace gif {

namespace {

constexpr int kHashSlots = 5003;
constexpr int kAccumulatorBytes = 256;
constexpr int kFlushBits = 2032;  // 254 whole bytes

// 2 -> 1, 4 -> 2, ... 256 -> 8, anything else 0.
int ColourTableSizeCode(int count) {
  for (int code = 1; code <= 8; ++code)
    if (count == 1 << code) return code;
  return 0;
}

bool WriteGifHeader(HANDLE file, const FioImageInfo* info, LONG startOffset) {
  if (fio::IsNoFile(file) || !info) return false;
  GifState& state = State();
  int width = static_cast<int16_t>(info->width);
  int height = static_cast<int16_t>(info->height);
  if (width <= 0 || height <= 0) return false;
  if (SeekFile(file, startOffset, FILE_BEGIN) < 0) return false;
  LoadGifOptions();

  int codeSize = 0;
  switch (info->typeCode) {
    case kFioOneBit: codeSize = 1; break;
    case kFioFourBitPalette:
    case kFioFourBitNoPalette: codeSize = 4; break;
    case kFioEightBitPalette:
    case kFioEightBitNoPalette: codeSize = 8; break;
    default: return false;
  }

  PALETTEENTRY entries[kMaxColours] = {};
  int colours = 0;
  if (info->palette) {
    WORD count = 0;
    if (GetObjectA(info->palette, sizeof count, &count) && count > 0) {
      colours = count > kMaxColours ? kMaxColours : count;
      if (GetPaletteEntries(info->palette, 0, colours, entries) != static_cast<UINT>(colours))
        return false;
    }
  }
  state.colourCount = colours;
  int sizeCode = (ColourTableSizeCode(colours) - 1) & 7;
  // The table is written at the size its flags declare, padded with black.
  int declared = 2 << sizeCode;

  // The logical screen is the picture itself, at 0,0.
  uint8_t head[13] = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(head + 6, width);
  Put16(head + 8, height);
  head[10] = static_cast<uint8_t>(0x80 + sizeCode);
  head[11] = 0;
  head[12] = 0;
  state.screenWidth = static_cast<uint16_t>(width);
  state.screenHeight = static_cast<uint16_t>(height);
  state.backgroundIndex = 0;
  if (!WriteExact(file, head, sizeof head)) return false;

  uint8_t table[3 * kMaxColours] = {};
  for (int i = 0; i < colours; ++i) {
    table[3 * i] = entries[i].peRed;
    table[3 * i + 1] = entries[i].peGreen;
    table[3 * i + 2] = entries[i].peBlue;
  }
  if (!WriteExact(file, table, 3 * declared)) return false;

  if (state.isTransparent) {
    const uint8_t control[8] = {0x21, 0xF9, 4, 1, 0, 0, state.transparentIndex, 0};
    if (!WriteExact(file, control, sizeof control)) return false;
  }

  uint8_t descriptor[10] = {0x2C};
  memset(state.imageDescriptor, 0, sizeof state.imageDescriptor);
  Put16(state.imageDescriptor + 4, width);
  Put16(state.imageDescriptor + 6, height);
  state.imageDescriptor[8] = state.interlaceOption ? 0x40 : 0;
  memcpy(descriptor + 1, state.imageDescriptor, sizeof state.imageDescriptor);
  if (!WriteExact(file, descriptor, sizeof descriptor)) return false;

  state.imageWidth = static_cast<uint16_t>(width);
  state.imageHeight = static_cast<uint16_t>(height);
  state.imageFlags = state.imageDescriptor[8];
  state.codeSize = codeSize;
  state.sourceBits = static_cast<int16_t>(info->bitsPerPixel);
  state.rowStride = static_cast<uint16_t>(RowStrideFor(state.sourceBits, width));
  return true;
}

class Encoder {
 public:
  Encoder(HANDLE file, const GifRows& source) : file_(file), source_(source) {}
  ~Encoder() {
    if (progressBegun_) fio::ProgressEnd();
  }
  bool Run();

 private:
  enum class Pixel { kPixel, kEnd, kStop, kFailed };
  Pixel NextSourcePixel(int* pixel);
  bool FetchSourceRow();
  void ResetTable();
  bool OutputCode(int code);
  bool WriteDataSubBlock(int count);
  bool FlushAll();

  HANDLE file_;
  const GifRows& source_;
  GifState& state_ = State();
  // Hash table of strings: code 0 marks an empty slot.
  uint16_t* slotCode_ = nullptr;
  uint16_t* slotPrefix_ = nullptr;
  uint8_t* slotSuffix_ = nullptr;
  uint8_t* pixelRow_ = nullptr;
  uint8_t* sourceRow_ = nullptr;
  uint8_t accumulator_[kAccumulatorBytes + 2] = {};
  int bitCount_ = 0;
  int clear_ = 0;
  int end_ = 0;
  int next_ = 0;
  int bits_ = 0;
  int limit_ = 0;
  int column_ = 0;
  int rowsFetched_ = 0;
  bool progressBegun_ = false;
};

void Encoder::ResetTable() {
  bits_ = state_.codeSize + 1;
  clear_ = 1 << state_.codeSize;
  end_ = clear_ + 1;
  next_ = clear_ + 2;
  limit_ = 1 << bits_;
  memset(slotCode_, 0, sizeof(uint16_t) * kHashSlots);
}

bool Encoder::WriteDataSubBlock(int count) {
  uint8_t size = static_cast<uint8_t>(count);
  return WriteExact(file_, &size, 1) && WriteExact(file_, accumulator_, count);
}

bool Encoder::OutputCode(int code) {
  if (bitCount_ >= kFlushBits) {
    int whole = bitCount_ / 8;
    if (!WriteDataSubBlock(whole)) return false;
    accumulator_[0] = accumulator_[whole];
    memset(accumulator_ + 1, 0, sizeof accumulator_ - 1);
    bitCount_ -= whole * 8;
  }
  uint32_t value = static_cast<uint32_t>(code) << (bitCount_ % 8);
  uint8_t* at = accumulator_ + bitCount_ / 8;
  at[0] = static_cast<uint8_t>(at[0] | value);
  at[1] = static_cast<uint8_t>(value >> 8);
  at[2] = static_cast<uint8_t>(value >> 16);
  bitCount_ += bits_;
  return true;
}

// What is left in the accumulator, in sub-blocks of at most 255 bytes.
bool Encoder::FlushAll() {
  int bytes = (bitCount_ + 7) / 8;
  int done = 0;
  while (bytes - done > 0) {
    int count = bytes - done > 255 ? 255 : bytes - done;
    uint8_t size = static_cast<uint8_t>(count);
    if (!WriteExact(file_, &size, 1) || !WriteExact(file_, accumulator_ + done, count)) return false;
    done += count;
  }
  bitCount_ = 0;
  return true;
}

bool Encoder::FetchSourceRow() {
  const int height = state_.imageHeight;
  const int k = rowsFetched_;
  int row = k;
  if (state_.interlaceOption) {
    int pass1 = (height + 7) / 8;
    int pass2 = pass1 + (height + 3) / 8;
    int pass3 = pass2 + (height + 1) / 4;
    if (k < pass1)
      row = 8 * k;
    else if (k < pass2)
      row = 8 * (k - pass1) + 4;
    else if (k < pass3)
      row = 4 * (k - pass2) + 2;
    else
      row = 2 * (k - pass3) + 1;
  }
  const int stride = state_.rowStride;
  size_t offset = static_cast<size_t>(height - 1 - row) * stride;
  const uint8_t* bytes = nullptr;
  if (source_.rows) {
    bytes = source_.rows + offset;
  } else {
    if (SeekFile(source_.file, static_cast<LONG>(offset) + source_.fileSkip, FILE_BEGIN) < 0 ||
        !fio::ReadExact(source_.file, sourceRow_, stride))
      return false;
    bytes = sourceRow_;
  }
  // Rows are unpacked by the host's bit depth; a palette that does not match it
  // does not change how the stored bytes are read. Indexes beyond the code size
  // are cut to it so the code stream stays valid.
  const int width = state_.imageWidth;
  const int mask = clear_ - 1;
  memset(pixelRow_, 0, width);
  switch (state_.sourceBits) {
    case 1:
      for (int x = 0; x < width; ++x) pixelRow_[x] = (bytes[x / 8] >> (7 - x % 8) & 1) & mask;
      break;
    case 4:
      for (int x = 0; x < width; ++x)
        pixelRow_[x] = (x % 2 == 0 ? bytes[x / 2] >> 4 : bytes[x / 2] & 15) & mask;
      break;
    case 8:
      for (int x = 0; x < width; ++x) pixelRow_[x] = bytes[x] & mask;
      break;
    default:
      break;
  }
  return true;
}

Encoder::Pixel Encoder::NextSourcePixel(int* pixel) {
  while (column_ >= state_.imageWidth) {
    if (rowsFetched_ >= state_.imageHeight) return Pixel::kEnd;
    if (!FetchSourceRow()) return Pixel::kFailed;
    ++rowsFetched_;
    column_ = 0;
    if (progressBegun_ && rowsFetched_ % 5 == 0 && !fio::ProgressStep(rowsFetched_))
      return Pixel::kStop;
  }
  *pixel = pixelRow_[column_++];
  return Pixel::kPixel;
}

bool Encoder::Run() {
  const int width = state_.imageWidth;
  if (state_.codeSize < 1 || state_.codeSize > 8 || width <= 0) return false;
  fio::OwnedBlock codes(sizeof(uint16_t) * kHashSlots);
  fio::OwnedBlock prefixes(sizeof(uint16_t) * kHashSlots);
  fio::OwnedBlock suffixes(kHashSlots);
  fio::OwnedBlock row(static_cast<size_t>(width));
  fio::OwnedBlock sourceRow(static_cast<size_t>(state_.rowStride));
  if (!codes || !prefixes || !suffixes || !row || !sourceRow) return false;
  slotCode_ = reinterpret_cast<uint16_t*>(codes.get());
  slotPrefix_ = reinterpret_cast<uint16_t*>(prefixes.get());
  slotSuffix_ = suffixes.get();
  pixelRow_ = row.get();
  sourceRow_ = sourceRow.get();

  if (state_.codeSize == 1) state_.codeSize = 2;
  uint8_t codeSizeByte = static_cast<uint8_t>(state_.codeSize);
  if (!WriteExact(file_, &codeSizeByte, 1)) return false;
  bitCount_ = 0;
  column_ = width;
  rowsFetched_ = 0;
  ResetTable();
  if (!OutputCode(clear_)) return false;

  int ent = 0;
  switch (NextSourcePixel(&ent)) {
    case Pixel::kPixel: break;
    default: return false;
  }
  fio::ProgressBegin(0, state_.imageHeight - 1);
  progressBegun_ = true;
  for (;;) {
    int c = 0;
    Pixel got = NextSourcePixel(&c);
    if (got == Pixel::kEnd) break;
    if (got != Pixel::kPixel) return false;
    int slot = ((c << 5) ^ ent) % kHashSlots;
    int step = 1;
    bool found = false;
    bool full = false;
    // The probe visits each slot at most once: odd increasing steps reach only
    // about half of a prime-sized table, so a crowded table may offer no free slot.
    for (int probes = 0; slotCode_[slot] != 0; ++probes) {
      if (slotPrefix_[slot] == ent && slotSuffix_[slot] == c) {
        found = true;
        break;
      }
      if (probes >= kHashSlots) {
        full = true;
        break;
      }
      slot += step;
      step += 2;
      while (slot >= kHashSlots) slot -= kHashSlots;
    }
    if (found) {
      ent = slotCode_[slot];
      continue;
    }
    if (!OutputCode(ent)) return false;
    int k = next_;
    if (k < kMaxCodes) {
      if (!full) {
        slotCode_[slot] = static_cast<uint16_t>(k);
        slotPrefix_[slot] = static_cast<uint16_t>(ent);
        slotSuffix_[slot] = static_cast<uint8_t>(c);
      }
      // The decoder adds this code whether or not a slot took it.
      next_ = k + 1;
    }
    bool restarted = false;
    if (k == limit_) {
      if (bits_ < 12) {
        ++bits_;
        limit_ <<= 1;
      } else {
        if (!OutputCode(clear_)) return false;
        ResetTable();
        restarted = true;
      }
    }
    if (full && !restarted) {
      if (!OutputCode(clear_)) return false;
      ResetTable();
    }
    ent = c;
  }
  if (!OutputCode(ent) || !OutputCode(end_) || !FlushAll()) return false;
  const uint8_t tail[2] = {0, 0x3B};
  return WriteExact(file_, tail, sizeof tail);
}

int EncodeGifImage(HANDLE file, const FioImageData* image, int skipSlot) {
  if (fio::IsNoFile(file) || !image) return 0;
  GifRows source;
  if (!source.Open(*image, skipSlot)) return 0;
  Encoder encoder(file, source);
  return encoder.Run() ? 1 : 0;
}

}  // namespace

}  // namespace gif

extern "C" {

int WINAPI fioSaveHeader(HANDLE file, const FioImageInfo* info, int, int) {
  return gif::WriteGifHeader(file, info, 0) ? 1 : 0;
}

int WINAPI fioSaveHeaderExt(HANDLE file, const FioImageInfo* info, int, int, int startOffset, int) {
  return gif::WriteGifHeader(file, info, startOffset) ? 1 : 0;
}

int WINAPI fioSaveImg(HANDLE file, const FioImageData* image) {
  return gif::EncodeGifImage(file, image, 0);
}

int WINAPI fioSaveDIBImg(HANDLE file, const FioImageData* image, int skip) {
  return gif::EncodeGifImage(file, image, skip);
}

int WINAPI fioSaveDIBImgExt(HANDLE file, const FioImageData* image, int skip, int position, int) {
  if (fio::IsNoFile(file) || SeekFile(file, position, FILE_BEGIN) < 0) return 0;
  return gif::EncodeGifImage(file, image, skip);
}

}  // extern "C"
