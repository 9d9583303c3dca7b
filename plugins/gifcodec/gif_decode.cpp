// Pixel reader of the GIF plug-in: variable-length LZW codes from the data
// sub-blocks, expanded through prefix and suffix tables onto a bounded stack,
// gathered into rows (in interlaced order when the image is interlaced), packed
// to 4 or 8 bits and stored bottom row first into the host's target.
#include <string.h>

#include "gif_codec.h"

using fio::ReadExact;
using fio::SeekFile;

namespace gif {

namespace {

// Codes of n bits, least significant bit first, across bytes and sub-blocks.
class CodeReader {
 public:
  explicit CodeReader(HANDLE file) : file_(file) {}
  bool Next(int bits, int* code) {
    while (bitCount_ < bits) {
      if (position_ == length_) {
        uint8_t size = 0;
        if (!ReadExact(file_, &size, 1) || size == 0) return false;  // data ended too early
        if (!ReadExact(file_, block_, size)) return false;
        length_ = size;
        position_ = 0;
      }
      buffer_ |= static_cast<uint32_t>(block_[position_++]) << bitCount_;
      bitCount_ += 8;
    }
    *code = static_cast<int>(buffer_ & ((1u << bits) - 1));
    buffer_ >>= bits;
    bitCount_ -= bits;
    return true;
  }

 private:
  HANDLE file_;
  uint8_t block_[255] = {};
  int length_ = 0;
  int position_ = 0;
  uint32_t buffer_ = 0;
  int bitCount_ = 0;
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
  bool StoreRow();
  bool Emit(uint8_t pixel);

  CodeReader reader_;
  const GifRows& target_;
  const GifState& state_ = State();
  uint8_t* pixelRow_ = nullptr;
  size_t pixelRowSize_ = 0;
  int column_ = 0;
  int row_ = 0;
  int pass_ = 0;
  bool progressBegun_ = false;
  bool stopped_ = false;
  bool writeFailed_ = false;
};

bool Decoder::StoreRow() {
  const int stride = state_.rowStride;
  if (state_.outputBits == 4) {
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
  // Packing used the front of the row; the pixels after the width stay 0.
  memset(pixelRow_, 0, pixelRowSize_);
  return true;
}

bool Decoder::Emit(uint8_t pixel) {
  const int width = state_.imageWidth;
  const int height = state_.imageHeight;
  if (row_ >= height) return true;  // pixels past the last row are dropped
  if (column_ < width) pixelRow_[column_] = pixel;
  if (++column_ < width) return true;
  StoreRow();
  if (row_ % 5 == 0 && !fio::ProgressStep(row_)) {
    stopped_ = true;
    return false;
  }
  if (state_.imageFlags & 0x40) {
    row_ += kPassStep[pass_];
    while (row_ >= height && pass_ < 3) {
      ++pass_;
      row_ = kPassStart[pass_];
    }
  } else {
    ++row_;
  }
  column_ = 0;
  return true;
}

bool Decoder::Run() {
  const int codeSize = state_.codeSize;
  if (codeSize < 2 || codeSize > 8) return false;
  const int width = state_.imageWidth;
  pixelRowSize_ = static_cast<size_t>(width > 2 * state_.rowStride ? width : 2 * state_.rowStride) + 1;
  fio::OwnedBlock prefixBlock(sizeof(uint16_t) * kMaxCodes);
  fio::OwnedBlock suffixBlock(kMaxCodes);
  fio::OwnedBlock stackBlock(kMaxCodes);
  fio::OwnedBlock rowBlock(pixelRowSize_, GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (!prefixBlock || !suffixBlock || !stackBlock || !rowBlock) return false;
  auto* prefix = reinterpret_cast<uint16_t*>(prefixBlock.get());
  uint8_t* suffix = suffixBlock.get();
  uint8_t* stack = stackBlock.get();
  pixelRow_ = rowBlock.get();

  const int clear = 1 << codeSize;
  const int end = clear + 1;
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
    if (code == end) return !writeFailed_;
    if (code > next) return false;
    if (code == clear) {
      next = clear + 2;
      bits = codeSize + 1;
      limit = 1 << bits;
      previous = -1;
      continue;
    }
    int depth = 0;
    int walk = code;
    if (code == next) {
      if (previous < 0) return false;
      stack[depth++] = first;
      walk = previous;
    }
    while (walk >= clear) {
      if (depth >= kMaxCodes) return false;
      stack[depth++] = suffix[walk];
      walk = prefix[walk];
    }
    first = static_cast<uint8_t>(walk);
    if (!Emit(first)) return false;
    while (depth > 0)
      if (!Emit(stack[--depth])) return false;
    if (next < kMaxCodes && previous >= 0) {
      prefix[next] = static_cast<uint16_t>(previous);
      suffix[next] = first;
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
