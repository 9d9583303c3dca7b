#include "raster_wic.h"

#include <string.h>

#include <vector>

namespace fio {

namespace {

// Rows copied at a time where they must be changed on their way to the host's.
constexpr int kStripRows = 64;
// Buffer of what an encoder writes. A compressed photo of some megabytes goes
// out in few calls through a small one (fresh memory costs the system a fault
// a page); uncompressed rows, as many bytes as the picture, through a larger.
constexpr DWORD kCompressedBuffer = 256 * 1024;

bool IsGrey(const RGBQUAD& q, uint8_t v) { return q.rgbRed == v && q.rgbGreen == v && q.rgbBlue == v; }

// A 1-bit table of white then black is turned round: the rows go out with
// black first, their bits inverted.
bool InvertedOneBit(int indexBits, const std::vector<RGBQUAD>& palette) {
  return indexBits == 1 && palette.size() == 2 && IsGrey(palette[0], 255) && IsGrey(palette[1], 0);
}

int DeliveredBits(int indexBits) { return indexBits == 1 ? 1 : indexBits == 8 ? 8 : 4; }

LONG FilePosition(HANDLE file) { return SeekFile(file, 0, FILE_CURRENT); }

// Rows of palette indexes, packed as the frame keeps them, into delivered rows
// of 1, 4 or 8 bits; an index past the table fails the picture.
int DeliverIndexes(imaging::WicPicture& picture, RowTarget& rows) {
  const int width = picture.facts().width, height = picture.facts().height;
  const int bits = picture.indexBits();
  const size_t colours = picture.palette().size();
  const bool invert = InvertedOneBit(bits, picture.palette());
  const UINT stride = (UINT(width) * bits + 31) / 32 * 4;
  const int perByte = 8 / bits, levels = 1 << bits;
  std::vector<uint8_t> strip(static_cast<size_t>(stride) * kStripRows);
  for (int first = 0; first < height; first += kStripRows) {
    const int count = height - first < kStripRows ? height - first : kStripRows;
    int rc = picture.CopyRows(first, count, stride, strip.data());
    if (rc != IMG_SUCCESS) return rc;
    for (int i = 0; i < count; ++i) {
      const uint8_t* source = strip.data() + static_cast<size_t>(stride) * i;
      uint8_t* row = rows.Row(first + i);
      const int outBits = DeliveredBits(bits);
      memset(row, 0, (static_cast<size_t>(width) * outBits + 7) / 8);
      for (int x = 0; x < width; ++x) {
        const int shift = 8 - bits * (x % perByte + 1);
        const uint8_t v = static_cast<uint8_t>((source[x / perByte] >> shift) & (levels - 1));
        if (v >= colours) return IMG_ERR_FORMAT;
        switch (outBits) {
          case 1:
            if ((v ^ (invert ? 1 : 0)) & 1) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            break;
          case 4:
            row[x >> 1] |= static_cast<uint8_t>(v << ((x & 1) ? 0 : 4));
            break;
          default:
            row[x] = v;
            break;
        }
      }
      if (!rows.Delivered()) return IMG_ERR_READ;
    }
  }
  return IMG_SUCCESS;
}

// Rows of another layout through the component's converter. A frame with alpha
// shows its fully clear pixels in a colour no other pixel has (the first free
// one from magenta upward) when it has pixels of both kinds, as the imaging
// library keys them; that takes a first pass to learn the colours used.
int DeliverConverted(imaging::WicPicture& picture, RowTarget& rows) {
  const int width = picture.facts().width, height = picture.facts().height;
  const bool alpha = picture.facts().bitsPerPixel == 32;
  std::vector<uint8_t> strip(static_cast<size_t>(width) * 4 * kStripRows);
  bool keyed = false;
  uint32_t key = 0;
  if (alpha) {
    std::vector<bool> used(size_t(1) << 24);
    bool anyOpaque = false, anyClear = false;
    for (int first = 0; first < height; first += kStripRows) {
      const int count = height - first < kStripRows ? height - first : kStripRows;
      int rc = picture.CopyBgra(first, count, strip.data());
      if (rc != IMG_SUCCESS) return rc;
      for (size_t i = 0; i < static_cast<size_t>(width) * count; ++i) {
        const uint8_t* p = &strip[4 * i];
        if (p[3]) {
          anyOpaque = true;
          used[p[0] | p[1] << 8 | p[2] << 16] = true;
        } else {
          anyClear = true;
        }
      }
    }
    keyed = anyOpaque && anyClear;
    key = 0xFF00FF;
    for (uint32_t step = 0; keyed && step < (1u << 24); ++step) {
      const uint32_t candidate = (0xFF00FF + step) & 0xFFFFFF;
      if (!used[candidate]) {
        key = candidate;
        break;
      }
    }
  }
  for (int first = 0; first < height; first += kStripRows) {
    const int count = height - first < kStripRows ? height - first : kStripRows;
    int rc = picture.CopyBgra(first, count, strip.data());
    if (rc != IMG_SUCCESS) return rc;
    for (int i = 0; i < count; ++i) {
      const uint8_t* source = strip.data() + static_cast<size_t>(width) * 4 * i;
      uint8_t* row = rows.Row(first + i);
      for (int x = 0; x < width; ++x, source += 4, row += 3) {
        if (keyed && source[3] == 0) {
          row[0] = static_cast<uint8_t>(key);
          row[1] = static_cast<uint8_t>(key >> 8);
          row[2] = static_cast<uint8_t>(key >> 16);
        } else {
          row[0] = source[0];
          row[1] = source[1];
          row[2] = source[2];
        }
      }
      if (!rows.Delivered()) return IMG_ERR_READ;
    }
  }
  return IMG_SUCCESS;
}

}  // namespace

FileStream::FileStream(HANDLE file, LONG base, DWORD writeBuffer)
    : file_(file), base_(base), reader_(file), writer_(file, writeBuffer) {
  LARGE_INTEGER zero{}, now{}, size{};
  if (SetFilePointerEx(file_, zero, &now, FILE_CURRENT)) position_ = now.QuadPart;
  if (GetFileSizeEx(file_, &size)) end_ = size.QuadPart;
}

bool FileStream::Settle() {
  if (writing_) {
    writing_ = false;
    return writer_.Flush();
  }
  return reader_.Finish();
}

bool FileStream::Flush() { return Settle(); }

void FileStream::Discard() {
  writer_.Discard();
  writing_ = false;
}

HRESULT STDMETHODCALLTYPE FileStream::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
    *object = static_cast<IStream*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE FileStream::Read(void* target, ULONG count, ULONG* done) {
  if (writing_ && !Settle()) return STG_E_READFAULT;
  if (!reader_.ok()) return E_OUTOFMEMORY;
  // At the end of the file fewer bytes come, and still S_OK, as from the
  // component's own streams.
  ULONG got = reader_.ReadUpTo(target, count);
  position_ += got;
  if (done) *done = got;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FileStream::Write(const void* source, ULONG count, ULONG* done) {
  if (done) *done = 0;
  if (!writing_) {
    if (!reader_.Finish()) return STG_E_WRITEFAULT;
    writing_ = true;
  }
  if (!writer_.Write(source, count)) return STG_E_MEDIUMFULL;
  position_ += count;
  if (position_ > end_) end_ = position_;
  if (done) *done = count;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FileStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) {
  LONGLONG target = move.QuadPart;
  switch (origin) {
    case STREAM_SEEK_SET:
      target += base_;
      break;
    case STREAM_SEEK_CUR:
      target += position_;
      break;
    case STREAM_SEEK_END:
      target += end_;
      break;
    default:
      return STG_E_INVALIDFUNCTION;
  }
  if (target < base_) return STG_E_SEEKERROR;
  // A seek within what was read ahead (a decoder looking at a file's first
  // bytes again and again) keeps the buffer.
  if (target != position_ && (writing_ || !reader_.Move(target - position_))) {
    LARGE_INTEGER to;
    to.QuadPart = target;
    if (!Settle() || !SetFilePointerEx(file_, to, nullptr, FILE_BEGIN)) return STG_E_SEEKERROR;
  }
  position_ = target;
  if (position) position->QuadPart = static_cast<ULONGLONG>(target - base_);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FileStream::Stat(STATSTG* stat, DWORD) {
  if (!stat) return STG_E_INVALIDPOINTER;
  memset(stat, 0, sizeof *stat);
  stat->type = STGTY_STREAM;
  stat->cbSize.QuadPart = end_ > base_ ? static_cast<ULONGLONG>(end_ - base_) : 0;
  return S_OK;
}

int ReadWicHeader(const PictureFile& file, RasterHeader& header) {
  imaging::ComScope com;
  FileStream stream(file.handle, file.start);
  imaging::WicPicture picture;
  int rc = picture.Open(&stream);
  if (rc != IMG_SUCCESS) return rc;
  header.width = picture.facts().width;
  header.height = picture.facts().height;
  header.xResolution = picture.dpiX();
  header.yResolution = picture.dpiY();
  const int bits = picture.indexBits();
  header.bits = bits ? DeliveredBits(bits) : 24;
  header.palette = picture.palette();
  if (InvertedOneBit(bits, header.palette)) std::swap(header.palette[0], header.palette[1]);
  return IMG_SUCCESS;
}

int ReadWicPixels(const PictureFile& file, const RasterHeader& header, RowTarget& rows) {
  imaging::ComScope com;
  FileStream stream(file.handle, file.start);
  imaging::WicPicture picture;
  int rc = picture.Open(&stream);
  if (rc != IMG_SUCCESS) return rc;
  // The rows must be what the header read announced.
  const int width = picture.facts().width, height = picture.facts().height;
  const int bits = picture.indexBits() ? DeliveredBits(picture.indexBits()) : 24;
  if (width != header.width || height != header.height || bits != header.bits) return IMG_ERR_FORMAT;
  if (picture.indexBits()) return DeliverIndexes(picture, rows);
  if (!picture.bgr()) return DeliverConverted(picture, rows);
  // Rows the frame keeps as the host takes them are copied straight into the
  // host's a band at a time, top row first as the decoder makes them, and the
  // band turned round where it lies.
  const int bandRows = BandRows(rows.stride());
  for (int first = 0; first < height; first += bandRows) {
    const int count = height - first < bandRows ? height - first : bandRows;
    rc = picture.CopyRows(first, count, rows.stride(), rows.Band(first, count));
    if (rc != IMG_SUCCESS) return rc;
    rows.TurnBand(first, count);
    for (int i = 0; i < count; ++i)
      if (!rows.Delivered()) return IMG_ERR_READ;
  }
  return IMG_SUCCESS;
}

int EncodeWic(const imaging::RowsView& picture, int format, const imaging::EncodeOptions& options, HANDLE file) {
  const LONG start = FilePosition(file);
  if (start < 0) return IMG_ERR_SEEK;
  FileStream stream(file, start, format == IMG_FORMAT_JPEG ? kCompressedBuffer : kPictureBuffer);
  int rc = imaging::WicEncode(picture, format, 0, &stream, options);
  if (rc == IMG_SUCCESS && !stream.Flush()) rc = IMG_ERR_WRITE;
  if (rc != IMG_SUCCESS) stream.Discard();
  // The file stands after what was written.
  if (rc == IMG_SUCCESS && SeekFile(file, 0, FILE_END) < 0) rc = IMG_ERR_SEEK;
  return rc;
}

}  // namespace fio
