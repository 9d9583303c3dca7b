// Pixel reader of the GIF plug-in: variable-length LZW codes from the data
// sub-blocks, expanded through prefix and suffix tables, gathered into rows (in
// interlaced order when the image is interlaced), packed to 4 or 8 bits and
// stored bottom row first into the host's target.
#include <string.h>

#include "fio_stream.h"
#include "gif_codec.h"

using fio::SeekFile;

namespace gif {

namespace {

// Codes of n bits, least significant bit first, across bytes and sub-blocks.
// The sub-blocks come one at a time from a buffered reader; within a block the
// bits are taken eight bytes at a time.
class CodeReader {
 public:
  explicit CodeReader(HANDLE file) : reader_(file) {}
  bool ok() const { return reader_.ok(); }
  // The next code of `width` bits; false when the data end before it.
  bool Next(int width, int* code) {
    if (count_ < width && !Refill(width)) return false;
    *code = static_cast<int>(bits_ & ((1u << width) - 1));
    bits_ >>= width;
    count_ -= width;
    return true;
  }
  // Leaves the file right after the sub-block the last code came from.
  bool Finish() { return reader_.Finish(); }

 private:
  bool Refill(int width) {
    while (count_ < width) {
      if (at_ + 8 <= length_) {
        // Bits above the count that this load brings in are those of the next
        // bytes of this block, which later loads put in again at the same place.
        uint64_t word;
        memcpy(&word, block_ + at_, 8);
        bits_ |= word << count_;
        at_ += (63 - count_) >> 3;
        count_ |= 56;
      } else if (at_ < length_) {
        bits_ |= static_cast<uint64_t>(block_[at_++]) << count_;
        count_ += 8;
      } else if (!NextBlock()) {
        return false;  // a terminator or the end of the file while a code is needed
      }
    }
    return true;
  }
  bool NextBlock() {
    uint8_t size = 0;
    if (!reader_.Byte(&size) || size == 0 || !reader_.Read(block_, size)) return false;
    length_ = size;
    at_ = 0;
    return true;
  }

  fio::FileReader reader_;
  uint8_t block_[255 + 8] = {};
  int length_ = 0;
  int at_ = 0;
  uint64_t bits_ = 0;
  int count_ = 0;
};

// Interlaced row order: pass 1 every 8th row from 0, pass 2 every 8th from 4,
// pass 3 every 4th from 2, pass 4 every 2nd from 1.
const int kPassStart[] = {0, 4, 2, 1};
const int kPassStep[] = {8, 8, 4, 2};

class Decoder {
 public:
  Decoder(HANDLE file, const GifRows& target) : reader_(file), target_(target) {}
  ~Decoder() {
    if (progressBegun_) fio::ProgressEnd();
  }
  bool Run();

 private:
  bool RowDone();
  void StoreRow();
  bool Emit(uint8_t pixel) {
    pixelRow_[column_] = pixel;
    return ++column_ < width_ || RowDone();
  }

  CodeReader reader_;
  const GifRows& target_;
  const GifState& state_ = State();
  uint8_t* pixelRow_ = nullptr;
  int width_ = 0;
  int column_ = 0;
  int row_ = 0;
  int pass_ = 0;
  bool progressBegun_ = false;
  bool writeFailed_ = false;
};

void Decoder::StoreRow() {
  const int stride = state_.rowStride;
  if (state_.outputBits == 4) {
    // Packed in place: the pixels after the width are 0, so the packed bytes
    // after them are 0 too.
    for (int i = 0; i < stride; ++i)
      pixelRow_[i] = static_cast<uint8_t>((pixelRow_[2 * i] & 15) << 4 | (pixelRow_[2 * i + 1] & 15));
  }
  size_t offset = static_cast<size_t>(state_.imageHeight - 1 - row_) * stride;
  if (target_.rows) {
    memcpy(target_.rows + offset, pixelRow_, stride);
  } else if (SeekFile(target_.file, static_cast<LONG>(offset) + target_.fileSkip, FILE_BEGIN) < 0 ||
             !fio::WriteExact(target_.file, pixelRow_, stride)) {
    writeFailed_ = true;
  }
}

// A row is complete: store it, report progress, move to the next row. Pixels
// past the last row are dropped; false when the host asks to stop.
bool Decoder::RowDone() {
  column_ = 0;
  const int height = state_.imageHeight;
  if (row_ >= height) return true;
  StoreRow();
  if (row_ % 5 == 0 && !fio::ProgressStep(row_)) return false;
  if (state_.imageFlags & 0x40) {
    row_ += kPassStep[pass_];
    while (row_ >= height && pass_ < 3) {
      ++pass_;
      row_ = kPassStart[pass_];
    }
  } else {
    ++row_;
  }
  return true;
}

bool Decoder::Run() {
  const int codeSize = state_.codeSize;
  if (codeSize < 2 || codeSize > 8 || !reader_.ok()) return false;
  width_ = state_.imageWidth;
  // Long enough for the packing step, and for one pixel of a picture of no width.
  const size_t rowSize = static_cast<size_t>(width_ > 2 * state_.rowStride ? width_ : 2 * state_.rowStride) + 1;
  suite::OwnedLockedGlobal prefixBlock(sizeof(uint16_t) * kMaxCodes);
  suite::OwnedLockedGlobal suffixBlock(kMaxCodes);
  suite::OwnedLockedGlobal lengthBlock(sizeof(uint16_t) * kMaxCodes);
  suite::OwnedLockedGlobal stackBlock(kMaxCodes);
  suite::OwnedLockedGlobal rowBlock(rowSize, GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (!prefixBlock || !suffixBlock || !lengthBlock || !stackBlock || !rowBlock) return false;
  auto* prefix = reinterpret_cast<uint16_t*>(prefixBlock.get());
  uint8_t* suffix = suffixBlock.get();
  auto* length = reinterpret_cast<uint16_t*>(lengthBlock.get());
  uint8_t* stack = stackBlock.get();
  pixelRow_ = rowBlock.get();
  const int width = width_ > 0 ? width_ : 1;
  width_ = width;

  const int clear = 1 << codeSize;
  const int end = clear + 1;
  for (int i = 0; i < clear; ++i) length[i] = 1;
  int next = clear + 2;
  int bits = codeSize + 1;
  int limit = 1 << bits;
  int previous = -1;
  uint8_t first = 0;

  fio::ProgressBegin(0, state_.imageHeight - 1);
  progressBegun_ = true;
  for (;;) {
    int code = 0;
    if (!reader_.Next(bits, &code)) return false;
    if (code == end) {
      reader_.Finish();
      return !writeFailed_;
    }
    if (code > next) return false;
    if (code == clear) {
      next = clear + 2;
      bits = codeSize + 1;
      limit = 1 << bits;
      previous = -1;
      continue;
    }
    int walk = code;
    int size = 0;
    bool repeat = code == next;  // the previous string and its own first pixel
    if (repeat) {
      if (previous < 0) return false;
      walk = previous;
      size = length[previous] + 1;
    } else {
      size = length[code];
    }
    if (column_ + size <= width) {
      // The whole string fits the row: written from its end backwards.
      uint8_t* at = pixelRow_ + column_ + size - 1;
      if (repeat) *at-- = first;
      while (walk >= clear) {
        *at-- = suffix[walk];
        walk = prefix[walk];
      }
      *at = static_cast<uint8_t>(walk);
      first = static_cast<uint8_t>(walk);
      column_ += size;
      if (column_ == width && !RowDone()) return false;
    } else {
      // A string that runs into the next row goes through the stack.
      if (size > kMaxCodes) return false;
      int depth = 0;
      if (repeat) stack[depth++] = first;
      while (walk >= clear) {
        stack[depth++] = suffix[walk];
        walk = prefix[walk];
      }
      first = static_cast<uint8_t>(walk);
      if (!Emit(first)) return false;
      while (depth > 0)
        if (!Emit(stack[--depth])) return false;
    }
    if (next < kMaxCodes && previous >= 0) {
      prefix[next] = static_cast<uint16_t>(previous);
      suffix[next] = first;
      length[next] = static_cast<uint16_t>(length[previous] + 1);
      ++next;
      if (next == limit && bits < 12) {
        ++bits;
        limit <<= 1;
      }
    }
    previous = code;
  }
}

int DecodeGifImage(HANDLE file, FioImageData* image, int skipSlot) {
  if (fio::IsNoFile(file) || !image) return 0;
  GifRows target;
  if (!target.Open(*image, skipSlot)) return 0;
  Decoder decoder(file, target);
  return decoder.Run() ? 1 : 0;
}

}  // namespace

bool GifRows::Open(const FioImageData& image, int skipSlot) {
  const GifState& state = State();
  int skip = fio::ShortArg(skipSlot);
  switch (image.mode) {
    case kFioModeMemory:
    case kFioModeBuffer: {
      if (!memory.Open(image, skip, image.mode == kFioModeMemory)) return false;
      uint64_t need = static_cast<uint64_t>(state.imageHeight) * static_cast<uint32_t>(state.rowStride);
      rows = memory.rows();
      return need <= memory.capacity();
    }
    case kFioModeFile:
      file = image.file;
      fileSkip = skip;
      return skip >= 0 && SeekFile(file, 0, FILE_BEGIN) >= 0;
    default:
      return false;
  }
}

}  // namespace gif

extern "C" {

int WINAPI fioReadImg(HANDLE file, FioImageData* image) { return gif::DecodeGifImage(file, image, 0); }

int WINAPI fioReadDIBImg(HANDLE file, FioImageData* image, int skip) {
  return gif::DecodeGifImage(file, image, skip);
}

int WINAPI fioReadDIBImgExt(HANDLE file, FioImageData* image, int skip, int position, int) {
  if (fio::IsNoFile(file) || SeekFile(file, position, FILE_BEGIN) < 0) return 0;
  return gif::DecodeGifImage(file, image, skip);
}

}  // extern "C"
