// Pixel half of the BMP plug-in: rows of the header that the last header read
// kept, delivered bottom row first into the host's memory, a second file or a
// row callback, and the host's rows written into a new file.
#include <string.h>

#include "bmp_codec.h"
#include "fio_stream.h"

using fio::ProgressBegin;
using fio::ProgressEnd;
using fio::ProgressStep;
using fio::ReadExact;
using fio::SeekFile;
using fio::WriteExact;

namespace bmp {

namespace {

constexpr DWORD kWriteChunk = 32768;
// Chunks of a write from memory handed to the system together.
constexpr DWORD kChunksPerWrite = 128;
constexpr DWORD kCopyChunk = 4096;
// Bytes of rows read at a time straight into the host's memory.
constexpr size_t kDirectRead = 4 << 20;

void Expand555To24(uint8_t* target, const uint8_t* source, int pixels) {
  for (int i = 0; i < pixels; ++i, source += 2, target += 3) {
    unsigned value = source[0] | source[1] << 8;
    target[0] = static_cast<uint8_t>((value & 31) * 255 / 31);
    target[1] = static_cast<uint8_t>((value >> 5 & 31) * 255 / 31);
    target[2] = static_cast<uint8_t>((value >> 10 & 31) * 255 / 31);
  }
}

void Drop32To24(uint8_t* target, const uint8_t* source, int pixels) {
  for (int i = 0; i < pixels; ++i, source += 4, target += 3) memcpy(target, source, 3);
}

// Target row of the index-th row in the file: rows are delivered bottom row
// first, so a top-down file's rows go in from the far end.
uint8_t* TargetRow(uint8_t* rows, size_t stride, int height, bool topDown, int index) {
  int row = topDown ? height - 1 - index : index;
  return rows + static_cast<size_t>(row) * stride;
}

class HeapRow {
 public:
  explicit HeapRow(size_t bytes) : data_(static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, bytes))) {}
  ~HeapRow() {
    if (data_) HeapFree(GetProcessHeap(), 0, data_);
  }
  uint8_t* get() const { return data_; }

 private:
  uint8_t* data_;
};

bool ReadPlainRows(HANDLE file, const BmpHeader& header, uint8_t* rows, size_t stride) {
  const BITMAPINFOHEADER& h = header.info;
  int bits = h.biBitCount;
  int width = h.biWidth;
  int height = h.biHeight;
  bool converted = bits == 16 || bits == 32;
  size_t sourceStride = static_cast<size_t>(RowStride(bits, width));
  // Rows come through a buffer; what it read past the pixels is given back at
  // the end, so the file stands right after them.
  fio::FileReader in(file);
  if (!in.ok()) return false;
  HeapRow temporary(converted ? sourceStride : 0);
  if (converted && !temporary.get()) return false;

  ProgressBegin(0, height);
  if (!converted && !header.topDown) {
    // The stored rows are the delivered rows, in the same order: many of them
    // at a time, straight into the target.
    // Rows of no bytes (no width, or a bit count of 0 from a damaged file) are
    // all read at once: there is nothing in them.
    const int perRead = sourceStride == 0            ? height
                        : sourceStride >= kDirectRead ? 1
                                                      : static_cast<int>(kDirectRead / sourceStride);
    for (int i = 0; i < height;) {
      int count = height - i < perRead ? height - i : perRead;
      if (!in.Read(rows + static_cast<size_t>(i) * stride, static_cast<DWORD>(count * sourceStride))) {
        ProgressEnd();
        return false;
      }
      for (int last = i + count; i < last; ++i) {
        if (!ProgressStep(i)) {
          ProgressEnd();
          return false;
        }
      }
    }
  } else {
    for (int i = 0; i < height; ++i) {
      uint8_t* target = TargetRow(rows, stride, height, header.topDown, i);
      if (!in.Read(converted ? temporary.get() : target, static_cast<DWORD>(sourceStride))) {
        ProgressEnd();
        return false;
      }
      if (bits == 16) Expand555To24(target, temporary.get(), width);
      if (bits == 32) Drop32To24(target, temporary.get(), width);
      if (!ProgressStep(i)) {
        ProgressEnd();
        return false;
      }
    }
  }
  ProgressStep(height);
  ProgressEnd();
  return in.Finish();
}

// Read-only view of the whole image file, closed on every path.
class FileView {
 public:
  explicit FileView(HANDLE file) {
    DWORD high = 0;
    DWORD low = GetFileSize(file, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return;
    mapping_ = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping_) return;
    view_ = static_cast<const uint8_t*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0));
    size_ = high ? 0xFFFFFFFFu : low;
  }
  ~FileView() {
    if (view_) UnmapViewOfFile(view_);
    if (mapping_) CloseHandle(mapping_);
  }
  const uint8_t* data() const { return view_; }
  size_t size() const { return size_; }

 private:
  HANDLE mapping_ = nullptr;
  const uint8_t* view_ = nullptr;
  size_t size_ = 0;
};

// RLE8 (bits 8) and RLE4 (bits 4) from a mapping of the file. Every run, literal
// group and delta must stay inside the current row's stored bytes and inside the
// picture; coded data that leaves them, or ends before the picture is complete,
// fails the read. The host's progress answers are ignored: this read cannot be
// stopped.
bool DecodeRle(HANDLE file, const BmpHeader& header, uint8_t* rows, size_t stride, int bits) {
  LONG position = SeekFile(file, 0, FILE_CURRENT);
  FileView view(file);
  if (!view.data()) {
    fio::Common().internalError = kFioMappingFailed;
    return false;
  }
  if (position < 0 || static_cast<size_t>(position) > view.size()) return false;
  const uint8_t* in = view.data() + position;
  const uint8_t* end = view.data() + view.size();
  const int height = header.info.biHeight;
  const size_t rowPixels = stride * 8 / bits;
  int row = 0;
  size_t column = 0;
  auto put = [&](uint8_t* target, size_t at, uint8_t value) {
    if (bits == 8) {
      target[at] = value;
    } else if (at % 2 == 0) {
      target[at / 2] = static_cast<uint8_t>(value << 4);
    } else {
      target[at / 2] = static_cast<uint8_t>((target[at / 2] & 0xF0) | (value & 0x0F));
    }
  };
  auto room = [&](size_t pixels) { return row < height && column + pixels <= rowPixels; };

  bool ok = false;
  ProgressBegin(0, height);
  for (;;) {
    if (end - in < 2) {
      ok = row >= height;  // the end-of-picture code may be missing after the last row
      break;
    }
    uint8_t count = in[0];
    uint8_t value = in[1];
    in += 2;
    if (count > 0) {
      if (!room(count)) break;
      uint8_t* target = TargetRow(rows, stride, height, header.topDown, row);
      for (int i = 0; i < count; ++i, ++column)
        put(target, column, bits == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 0x0F));
      continue;
    }
    if (value == 0) {
      ProgressStep(row);
      if (row < height) ++row;
      column = 0;
    } else if (value == 1) {
      ok = true;
      break;
    } else if (value == 2) {
      if (end - in < 2) break;
      size_t dx = in[0];
      int dy = in[1];
      in += 2;
      if (column + dx > rowPixels || row + dy > height) break;
      column += dx;
      row += dy;
    } else {
      size_t sourceBytes = bits == 8 ? value : (value + 1u) / 2;
      if (static_cast<size_t>(end - in) < sourceBytes || !room(value)) break;
      uint8_t* target = TargetRow(rows, stride, height, header.topDown, row);
      for (int i = 0; i < value; ++i, ++column)
        put(target, column, bits == 8 ? in[i] : (i % 2 == 0 ? in[i / 2] >> 4 : in[i / 2] & 0x0F));
      sourceBytes += sourceBytes & 1;
      in += static_cast<size_t>(end - in) < sourceBytes ? end - in : sourceBytes;
    }
  }
  if (ok) ProgressStep(height);
  ProgressEnd();
  // The data were taken from the mapping: the file goes to where they ended.
  return ok && SeekFile(file, static_cast<LONG>(in - view.data()), FILE_BEGIN) >= 0;
}

// Bytes of the rows a read delivers: 16-bit and 32-bit files come out as 24 bits.
uint64_t DeliveredStride(const BITMAPINFOHEADER& h) {
  int bits = h.biBitCount == 16 || h.biBitCount == 32 ? 24 : h.biBitCount;
  return RowStride(bits, h.biWidth);
}

}  // namespace

bool ReadBmpRows(HANDLE file, uint8_t* rows, size_t capacity) {
  const BmpHeader& header = State().currentHeader;
  const BITMAPINFOHEADER& h = header.info;
  int compression = static_cast<int>(h.biCompression);
  bool supported = compression == BI_RGB || (compression == BI_RLE8 && h.biBitCount == 8) ||
                   (compression == BI_RLE4 && h.biBitCount == 4);
  if (!supported) {
    fio::Common().internalError = kFioUnsupportedCompression;
    return false;
  }
  uint64_t stride = DeliveredStride(h);
  // The whole picture must fit the target; nothing is written past its end.
  if (stride * static_cast<uint64_t>(h.biHeight) > capacity) return false;
  switch (compression) {
    case BI_RLE8: return DecodeRle(file, header, rows, static_cast<size_t>(stride), 8);
    case BI_RLE4: return DecodeRle(file, header, rows, static_cast<size_t>(stride), 4);
    default: return ReadPlainRows(file, header, rows, static_cast<size_t>(stride));
  }
}

bool CopyFileChunks(HANDLE target, HANDLE source, uint32_t count, bool invert) {
  int last = static_cast<int16_t>(count / kCopyChunk);
  ProgressBegin(0, last);
  suite::OwnedLockedGlobal block(kCopyChunk);
  if (!block) return false;
  ProgressBegin(0, last);
  uint8_t* chunk = block.get();
  for (int k = 0;; ++k) {
    DWORD bytes = count > kCopyChunk ? kCopyChunk : count;
    ProgressStep(k);
    if (!ReadExact(source, chunk, bytes)) {
      ProgressEnd();
      return false;
    }
    if (invert)
      for (DWORD i = 0; i < bytes; ++i) chunk[i] = static_cast<uint8_t>(~chunk[i]);
    if (!WriteExact(target, chunk, bytes)) {
      ProgressEnd();
      return false;
    }
    if (count <= kCopyChunk) break;
    count -= kCopyChunk;
  }
  ProgressEnd();
  return true;
}

// Progress steps as for chunks of 32768 bytes; the chunks go to the system a
// group at a time, each group's steps reported before it is written.
bool WriteMemoryChunks(HANDLE file, const uint8_t* source, uint32_t count) {
  ProgressBegin(0, 16 * static_cast<int16_t>(count / kWriteChunk));
  int k = 0;
  for (;;) {
    DWORD group = 0;
    for (DWORD chunk = 0; chunk < kChunksPerWrite; ++chunk) {
      ProgressStep(16 * k);
      DWORD left = count - group;
      group += left > kWriteChunk ? kWriteChunk : left;
      if (left <= kWriteChunk) break;
      ++k;
    }
    if (!WriteExact(file, source, group)) {
      ProgressEnd();
      return false;
    }
    if (group == count) break;
    source += group;
    count -= group;
  }
  ProgressEnd();
  return true;
}

}  // namespace bmp

namespace {

using bmp::State;

int ReadPixels(HANDLE file, FioImageData* image, int skipSlot) {
  if (fio::IsNoFile(file) || !image) return 0;
  int skip = fio::ShortArg(skipSlot);
  if (skip < 0) return 0;
  bool invert = State().invertPixels && State().isOneBit;
  if (image->mode == kFioModeFile) {
    if (image->size < static_cast<uint32_t>(skip) || SeekFile(image->file, skip, FILE_BEGIN) < 0)
      return 0;
    return bmp::CopyFileChunks(image->file, file, image->size - skip, invert) ? 1 : 0;
  }
  fio::MemoryRows target;
  if (!target.Open(*image, skip, image->mode == kFioModeMemory)) return 0;
  if (!bmp::ReadBmpRows(file, target.rows(), target.capacity())) return 0;
  if (invert) {
    // A white-then-black table was reported black-then-white: turn the pixels to match.
    const BITMAPINFOHEADER& h = State().currentHeader.info;
    size_t bytes = static_cast<size_t>(bmp::RowStride(1, h.biWidth)) * h.biHeight;
    uint8_t* rows = target.rows();
    for (size_t i = 0; i < bytes; ++i) rows[i] = static_cast<uint8_t>(~rows[i]);
  }
  return 1;
}

// Saves write the host's bytes as given, at the position the header save left.
int SavePixels(HANDLE file, const FioImageData* image, int skipSlot) {
  if (fio::IsNoFile(file) || !image) return 0;
  int skip = fio::ShortArg(skipSlot);
  if (skip < 0 || image->size < static_cast<uint32_t>(skip)) return 0;
  uint32_t count = image->size - skip;
  if (image->mode == kFioModeFile) {
    if (SeekFile(image->file, skip, FILE_BEGIN) < 0) return 0;
    return bmp::CopyFileChunks(file, image->file, count, false) ? 1 : 0;
  }
  fio::MemoryRows source;
  if (!source.Open(*image, skip, image->mode == kFioModeMemory) || source.capacity() < count)
    return 0;
  return bmp::WriteMemoryChunks(file, source.rows(), count) ? 1 : 0;
}

}  // namespace

extern "C" {

int WINAPI fioReadImg(HANDLE file, FioImageData* image) { return ReadPixels(file, image, 0); }

int WINAPI fioReadDIBImg(HANDLE file, FioImageData* image, int skip) {
  return ReadPixels(file, image, skip);
}

int WINAPI fioReadDIBImgExt(HANDLE file, FioImageData* image, int skip, int, int) {
  return ReadPixels(file, image, skip);
}

int WINAPI fioSaveImg(HANDLE file, const FioImageData* image) { return SavePixels(file, image, 0); }

int WINAPI fioSaveDIBImg(HANDLE file, const FioImageData* image, int skip) {
  return SavePixels(file, image, skip);
}

int WINAPI fioSaveDIBImgExt(HANDLE file, const FioImageData* image, int skip, int, int) {
  return SavePixels(file, image, skip);
}

int WINAPI fioSaveData(HANDLE file, const void* data, int countA, int countB) {
  if (fio::IsNoFile(file)) return 0;
  int bytes = fio::ShortArg(countA) * fio::ShortArg(countB);
  if (bytes < 0 || (bytes > 0 && !data)) return 0;
  return WriteExact(file, data, static_cast<DWORD>(bytes)) ? 1 : 0;
}

// Hands the stored rows, top row of the picture first, to the host's callback,
// as they are in the file (meant for uncompressed files).
int WINAPI fioDecodeImg(HANDLE file, int, int, FioRowCallback rowCallback, INT_PTR user, int) {
  if (fio::IsNoFile(file) || SeekFile(file, 0, FILE_BEGIN) < 0) return 0;
  bmp::BmpHeader header;
  bmp::TableFacts facts;
  if (!bmp::ReadBmpHeader(file, &header, nullptr, &facts)) return 0;
  uint64_t stride = bmp::RowStride(header.info.biBitCount, header.info.biWidth);
  if (stride > 0x7FFFFFFF) return 0;
  suite::OwnedLockedGlobal row(static_cast<size_t>(stride));
  if (!row) return 0;
  LONG pixels = SeekFile(file, 0, FILE_CURRENT);
  int rows = header.info.biHeight;
  for (int i = 0; i < rows && pixels >= 0; ++i) {
    int stored = header.topDown ? i : rows - 1 - i;
    uint64_t at = static_cast<uint64_t>(pixels) + stride * stored;
    if (at > 0x7FFFFFFF || SeekFile(file, static_cast<LONG>(at), FILE_BEGIN) < 0) break;
    if (!ReadExact(file, row.get(), static_cast<DWORD>(stride))) break;
    if (rowCallback) rowCallback(row.get(), user, i, 0);
  }
  return 1;
}

int WINAPI fioEncodeImg(int, int, int, int, int) { return 1; }

int WINAPI fioEncodeImgExt(int, int, int, int, int, int, int) { return 1; }

}  // extern "C"
