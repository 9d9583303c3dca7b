// Writing side of the GIF plug-in: a GIF89a header from the host's info record,
// palette and save options, then the host's rows coded with variable-length LZW
// into data sub-blocks.
#include <string.h>

#include "fio_stream.h"
#include "gif_codec.h"

using fio::Put16;
using fio::SeekFile;
using fio::WriteExact;

namespace gif {

namespace {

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
  // Screen, table, control extension and descriptor go out in one write.
  uint8_t bytes[sizeof head + 3 * kMaxColours + 8 + 10];
  size_t used = 0;
  auto append = [&](const uint8_t* part, size_t size) {
    memcpy(bytes + used, part, size);
    used += size;
  };
  append(head, sizeof head);

  uint8_t table[3 * kMaxColours] = {};
  for (int i = 0; i < colours; ++i) {
    table[3 * i] = entries[i].peRed;
    table[3 * i + 1] = entries[i].peGreen;
    table[3 * i + 2] = entries[i].peBlue;
  }
  append(table, 3 * declared);

  if (state.isTransparent) {
    const uint8_t control[8] = {0x21, 0xF9, 4, 1, 0, 0, state.transparentIndex, 0};
    append(control, sizeof control);
  }

  uint8_t descriptor[10] = {0x2C};
  memset(state.imageDescriptor, 0, sizeof state.imageDescriptor);
  Put16(state.imageDescriptor + 4, width);
  Put16(state.imageDescriptor + 6, height);
  state.imageDescriptor[8] = state.interlaceOption ? 0x40 : 0;
  memcpy(descriptor + 1, state.imageDescriptor, sizeof state.imageDescriptor);
  append(descriptor, sizeof descriptor);
  if (!WriteExact(file, bytes, static_cast<DWORD>(used))) return false;

  state.imageWidth = static_cast<uint16_t>(width);
  state.imageHeight = static_cast<uint16_t>(height);
  state.imageFlags = state.imageDescriptor[8];
  state.codeSize = codeSize;
  state.sourceBits = static_cast<int16_t>(info->bitsPerPixel);
  state.rowStride = static_cast<uint16_t>(RowStrideFor(state.sourceBits, width));
  return true;
}

// The codes of one image, least significant bit first, gathered into data
// sub-blocks: when 2032 bits (254 whole bytes) or more are waiting, every whole
// byte goes out as one sub-block of 254 or 255 bytes.
class CodeSink {
 public:
  explicit CodeSink(fio::FileWriter& out) : out_(out) {}
  bool Put(int code, int width) {
    if (blockBytes_ * 8 + count_ >= kFlushBits && !WriteWholeBytes()) return false;
    bits_ |= static_cast<uint64_t>(code) << count_;
    count_ += width;
    if (count_ >= 32) {
      for (int i = 0; i < 4; ++i) block_[blockBytes_++] = static_cast<uint8_t>(bits_ >> (8 * i));
      bits_ >>= 32;
      count_ -= 32;
    }
    return true;
  }
  // What is left, the last byte padded, in sub-blocks of at most 255 bytes.
  bool Finish() {
    while (count_ > 0) {
      block_[blockBytes_++] = static_cast<uint8_t>(bits_);
      bits_ >>= 8;
      count_ = count_ > 8 ? count_ - 8 : 0;
    }
    for (int done = 0; done < blockBytes_;) {
      int size = blockBytes_ - done > 255 ? 255 : blockBytes_ - done;
      if (!out_.Byte(static_cast<uint8_t>(size)) || !out_.Write(block_ + done, size)) return false;
      done += size;
    }
    blockBytes_ = 0;
    return true;
  }

 private:
  bool WriteWholeBytes() {
    while (count_ >= 8) {
      block_[blockBytes_++] = static_cast<uint8_t>(bits_);
      bits_ >>= 8;
      count_ -= 8;
    }
    uint8_t size = static_cast<uint8_t>(blockBytes_);
    blockBytes_ = 0;
    return out_.Byte(size) && out_.Write(block_, size);
  }

  fio::FileWriter& out_;
  uint8_t block_[kAccumulatorBytes + 8] = {};
  int blockBytes_ = 0;  // whole bytes in block_
  uint64_t bits_ = 0;   // and the bits after them
  int count_ = 0;
};

// The string table: a string is its prefix code and its last pixel; a slot
// holds (prefix << 8 | pixel) << 12 | code. With at most 4096 codes in twice as
// many slots, a lookup takes little more than one probe.
constexpr int kTableBits = 13;
constexpr uint32_t kTableSlots = 1u << kTableBits;
constexpr uint32_t kEmptySlot = 0xFFFFFFFFu;  // prefix 4095 never gets a string after it

inline uint32_t SlotOf(uint32_t key) { return (key * 2654435761u) >> (32 - kTableBits); }

class Encoder {
 public:
  Encoder(HANDLE file, const GifRows& source) : out_(file), sink_(out_), source_(source) {}
  ~Encoder() {
    if (progressBegun_) fio::ProgressEnd();
  }
  bool Run();

 private:
  const uint8_t* FetchSourceRow();
  void ResetTable();

  fio::FileWriter out_;
  CodeSink sink_;
  const GifRows& source_;
  GifState& state_ = State();
  uint32_t* table_ = nullptr;
  uint8_t* pixelRow_ = nullptr;
  uint8_t* sourceRow_ = nullptr;
  int clear_ = 0;
  int end_ = 0;
  int next_ = 0;
  int bits_ = 0;
  int limit_ = 0;
  int rowsFetched_ = 0;
  bool progressBegun_ = false;
};

void Encoder::ResetTable() {
  bits_ = state_.codeSize + 1;
  clear_ = 1 << state_.codeSize;
  end_ = clear_ + 1;
  next_ = clear_ + 2;
  limit_ = 1 << bits_;
  memset(table_, 0xFF, sizeof(uint32_t) * kTableSlots);
}

// The next row in coding order as pixel indexes; null when it cannot be read.
const uint8_t* Encoder::FetchSourceRow() {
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
      return nullptr;
    bytes = sourceRow_;
  }
  // Rows are unpacked by the host's bit depth; a palette that does not match it
  // does not change how the stored bytes are read. Indexes beyond the code size
  // are cut to it so the code stream stays valid.
  const int width = state_.imageWidth;
  const int mask = clear_ - 1;
  switch (state_.sourceBits) {
    case 1:
      for (int x = 0; x < width; ++x) pixelRow_[x] = (bytes[x / 8] >> (7 - x % 8) & 1) & mask;
      break;
    case 4:
      for (int x = 0; x < width; ++x)
        pixelRow_[x] = (x % 2 == 0 ? bytes[x / 2] >> 4 : bytes[x / 2] & 15) & mask;
      break;
    case 8:
      if (mask == 255) return bytes;  // taken as they are
      for (int x = 0; x < width; ++x) pixelRow_[x] = bytes[x] & mask;
      break;
    default:
      memset(pixelRow_, 0, width);
      break;
  }
  return pixelRow_;
}

bool Encoder::Run() {
  const int width = state_.imageWidth;
  const int height = state_.imageHeight;
  if (state_.codeSize < 1 || state_.codeSize > 8 || width <= 0 || !out_.ok()) return false;
  suite::OwnedLockedGlobal table(sizeof(uint32_t) * kTableSlots);
  suite::OwnedLockedGlobal row(static_cast<size_t>(width));
  suite::OwnedLockedGlobal sourceRow(static_cast<size_t>(state_.rowStride));
  if (!table || !row || !sourceRow) return false;
  table_ = reinterpret_cast<uint32_t*>(table.get());
  pixelRow_ = row.get();
  sourceRow_ = sourceRow.get();

  if (state_.codeSize == 1) state_.codeSize = 2;
  if (!out_.Byte(static_cast<uint8_t>(state_.codeSize))) return false;
  rowsFetched_ = 0;
  ResetTable();
  if (!sink_.Put(clear_, bits_)) return false;

  const uint8_t* pixels = height > 0 ? FetchSourceRow() : nullptr;
  if (!pixels) return false;
  ++rowsFetched_;
  uint32_t ent = pixels[0];
  int column = 1;
  fio::ProgressBegin(0, height - 1);
  progressBegun_ = true;
  for (;;) {
    if (column == width) {
      if (rowsFetched_ == height) break;
      pixels = FetchSourceRow();
      if (!pixels) return false;
      ++rowsFetched_;
      if (rowsFetched_ % 5 == 0 && !fio::ProgressStep(rowsFetched_)) return false;
      column = 0;
    }
    // The pixels of the row against the table, until the row ends.
    for (; column < width; ++column) {
      const uint32_t c = pixels[column];
      const uint32_t key = ent << 8 | c;
      uint32_t slot = SlotOf(key);
      uint32_t probes = 0;
      uint32_t entry;
      while ((entry = table_[slot]) != kEmptySlot && (entry >> 12) != key && ++probes < kTableSlots)
        slot = (slot + 1) & (kTableSlots - 1);
      if (entry != kEmptySlot && (entry >> 12) == key) {
        ent = entry & 0xFFF;
        continue;
      }
      if (!sink_.Put(static_cast<int>(ent), bits_)) return false;
      const int k = next_;
      if (k < kMaxCodes) {
        // A table without a free slot (it cannot fill before the codes run
        // out) would take no string; the decoder adds the code all the same.
        if (entry == kEmptySlot) table_[slot] = key << 12 | static_cast<uint32_t>(k);
        next_ = k + 1;
      }
      if (k == limit_) {
        if (bits_ < 12) {
          ++bits_;
          limit_ <<= 1;
        } else {
          if (!sink_.Put(clear_, bits_)) return false;
          ResetTable();
        }
      }
      ent = c;
    }
  }
  if (!sink_.Put(static_cast<int>(ent), bits_) || !sink_.Put(end_, bits_) || !sink_.Finish()) return false;
  const uint8_t tail[2] = {0, 0x3B};
  return out_.Write(tail, sizeof tail) && out_.Flush();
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
