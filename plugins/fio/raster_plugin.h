// The plug-ins that stand in for the outside JPEG, TIFF, PCX and Targa ones:
// one set of entries over the imaging library's codecs, each plug-in giving its
// format's header reader, row decoder and encoder.
//
// A header read reads the header only: the picture's size, depth, palette and
// resolution, and for JPEG and TIFF what the system's imaging component learns
// from opening the file; it leaves the file where the format's pixel data
// begin. The pixel read decodes straight into the host's rows, in the layout
// they are delivered in, and leaves the file after the picture; a file whose
// pixels cannot be had fails there. A header save only checks and keeps the
// picture's description; the pixel save encodes the host's rows where they lie
// and writes the whole file, through a buffer, from where the header save left
// it, since these formats cannot write their headers apart from the pixels. A
// save that fails or is stopped leaves the file as it stood before it.
#pragma once
#include <windows.h>

#include <stdint.h>

#include <vector>

#include "fio_common.h"
#include "fio_stream.h"
#include "imaging.h"
#include "internal.h"

namespace fio {

// The host's open file and where in it the picture starts.
struct PictureFile {
  HANDLE handle;
  LONG start;
  uint32_t size;  // bytes from the start to the end of the file
};

// What a header read found.
struct RasterHeader {
  int width = 0;
  int height = 0;
  // Bits per pixel the rows are delivered with: 1, 4 or 8 (palette indexes) or
  // 24; 32 for pictures with a transparency byte (answered with 3).
  int bits = 0;
  std::vector<RGBQUAD> palette;
  // Bytes from the start of the picture to its pixel data.
  uint32_t pixelOffset = 0;
  int xResolution = 0;
  int yResolution = 0;
};

// The rows a pixel read fills, bottom row first as the host keeps them. A
// decoder writes each picture row's pixel bytes (trailing bits of a last
// partial byte zero); the target clears the padding after them.
class RowTarget {
 public:
  RowTarget(uint8_t* rows, const RasterHeader& header, uint32_t stride);
  // Picture row `y`, 0 the top one.
  uint8_t* Row(int y) const;
  uint32_t stride() const { return stride_; }
  // Whether the rows have no padding: a band's rows then lie end to end.
  bool Packed() const { return pixelBytes_ == stride_; }
  // Picture rows [first, first + count) as one run of the host's memory; it
  // begins with the band's last row, as the host keeps them bottom row first.
  uint8_t* Band(int first, int count) const;
  // A band whose rows were written into it top row first, as a decoder gives
  // them, turned into the host's order; the padding of its rows is cleared.
  void TurnBand(int first, int count);
  // Counts one more row done and reports it; false when the host asked to stop.
  bool Delivered();

 private:
  uint8_t* rows_;
  int height_;
  uint32_t stride_;
  size_t pixelBytes_;
  int delivered_ = 0;
  std::vector<uint8_t> spare_;  // one row, while a band is turned
};

// Bytes of rows decoded or read at a time where they go straight into the
// host's: few calls, and a band still in the cache when it is turned.
constexpr size_t kBandBytes = 256 * 1024;
// Rows of `stride` bytes in such a band, at least one.
inline int BandRows(uint32_t stride) { return stride >= kBandBytes ? 1 : static_cast<int>(kBandBytes / stride); }

// Buffer of a whole picture's read or save: some megabytes of pixels go to
// and from the file in few calls.
constexpr DWORD kPictureBuffer = 1 << 20;

// The host's file from the picture's start, as a decoder reads it.
class FileSource final : public imaging::ByteSource {
 public:
  explicit FileSource(HANDLE file, DWORD capacity = kStreamBuffer) : reader_(file, capacity) {}
  bool ok() const { return reader_.ok(); }
  const uint8_t* Peek(size_t* available) override;
  void Advance(size_t count) override { reader_.Advance(static_cast<DWORD>(count)); }
  bool Skip(size_t count) { return count <= 0x7FFFFFFF && reader_.Skip(static_cast<DWORD>(count)); }
  // Exactly `count` bytes; as many as the buffer holds or more go from the
  // file straight into `target`.
  bool ReadStraight(void* target, size_t count) {
    return count <= 0x7FFFFFFF && reader_.Read(target, static_cast<DWORD>(count));
  }

 private:
  FileReader reader_;
};

// The host's file from its position on, as an encoder writes it.
class FileSink final : public imaging::ByteSink {
 public:
  explicit FileSink(FileWriter& writer) : writer_(writer) {}
  bool Put(const void* p, size_t n) override {
    return n <= 0x7FFFFFFF && writer_.Write(p, static_cast<DWORD>(n));
  }

 private:
  FileWriter& writer_;
};

// What a save asks of an encoder: the host's subformat and resolutions.
struct SaveRequest {
  int subformat = 0;
  int xResolution = 0;
  int yResolution = 0;
};

struct RasterFormat {
  // Reads the header of the picture at `file.start`; IMG_SUCCESS or an
  // imaging error.
  int (*readHeader)(const PictureFile& file, RasterHeader& header);
  // Decodes the pixels of the picture whose header `header` is into `rows`.
  int (*readPixels)(const PictureFile& file, const RasterHeader& header, RowTarget& rows);
  // Whether the bytes begin like a picture of the format the decoder takes.
  bool (*recognise)(const uint8_t* head, size_t size);
  // Encodes a picture of 1, 4, 8 or 24 bits into the file from its current
  // position on; IMG_SUCCESS or an imaging error.
  int (*encode)(const imaging::RowsView& picture, const SaveRequest& request, HANDLE file);
};

// Defined once by each of these plug-ins.
extern const RasterFormat kRasterFormat;

// A fixed header of `Size` bytes at the file's position (fewer when the file
// is shorter) parsed by `parse`; the file is left after it.
template <size_t Size, typename Header>
int ParseFixedHeader(HANDLE file, int (*parse)(imaging::Reader&, Header&), Header& header) {
  uint8_t bytes[Size];
  DWORD got = 0;
  if (!ReadFile(file, bytes, Size, &got, nullptr)) return IMG_ERR_READ;
  imaging::Reader in(bytes, got);
  return parse(in, header);
}

// Whether the first bytes of a file parse as a fixed header.
template <typename Header>
bool BeginsWithHeader(const uint8_t* head, size_t size, int (*parse)(imaging::Reader&, Header&)) {
  imaging::Reader in(head, size);
  Header header;
  return parse(in, header) == IMG_SUCCESS;
}

// Runs `encode(sink)` over a buffered writer on `file` from its position on;
// what a failed encoder leaves in the buffer is dropped.
template <typename Encode>
int EncodeToFile(HANDLE file, Encode encode) {
  FileWriter writer(file, kPictureBuffer);
  if (!writer.ok()) return IMG_ERR_NO_MEMORY;
  FileSink sink(writer);
  int rc = encode(sink);
  if (rc == IMG_SUCCESS && !writer.Flush()) rc = IMG_ERR_WRITE;
  if (rc != IMG_SUCCESS) writer.Discard();
  return rc;
}

}  // namespace fio
