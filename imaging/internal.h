// What the library's own sources share: the decoded picture every codec
// produces and consumes, and the packing of it into bitmap records.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging.h"

namespace imaging {

// Pictures larger than this are refused as an invalid size before any pixel
// memory is taken, whatever the header claims.
constexpr int64_t kMaxPixels = 100 * 1000 * 1000;
constexpr int kMaxSide = 65535;

// A decoded picture, rows top-down: either palette indexes or 0xAARRGGBB
// values (blue first in memory, as in a DIB).
struct Raster {
  int width = 0;
  int height = 0;
  bool indexed = false;
  std::vector<RGBQUAD> palette;
  std::vector<uint8_t> index;
  std::vector<uint32_t> argb;
  bool hasTransparent = false;
  COLORREF transparent = 0;
  // Bits a pixel of an indexed picture takes in its file (0 when not told).
  int storedBits = 0;
  // Resolution the file gives, dots per inch; 0 when it gives none.
  int dpiX = 0;
  int dpiY = 0;

  // Sizes the pixel store; IMG_ERR_INVALID_SIZE when the size is out of range.
  int Allocate(int w, int h, bool asIndexed);
  uint32_t ColorAt(size_t i) const {
    if (!indexed) return argb[i];
    const RGBQUAD& q = palette[index[i]];
    return 0xFF000000u | (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
  }
  void ToTrueColor();
};

inline uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}
inline uint8_t R(uint32_t c) { return uint8_t(c >> 16); }
inline uint8_t G(uint32_t c) { return uint8_t(c >> 8); }
inline uint8_t B(uint32_t c) { return uint8_t(c); }
inline COLORREF ToColorRef(uint32_t c) { return RGB(R(c), G(c), B(c)); }
inline uint32_t FromColorRef(COLORREF c) { return Rgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
// A 5-5-5 pixel (the top bit ignored) as an opaque colour, each channel's bits
// repeated downward so that full scale is 255.
inline uint32_t From555(unsigned v) {
  unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
  return Rgb(uint8_t(r << 3 | r >> 2), uint8_t(g << 3 | g >> 2), uint8_t(b << 3 | b >> 2));
}
inline unsigned To555(uint32_t c) { return ((R(c) >> 3) << 10) | ((G(c) >> 3) << 5) | (B(c) >> 3); }

bool ValidDepth(int bitsPerPixel);
// A record with fresh, zeroed pixels and an empty palette.
int NewBitmap(ImgBitmap* out, int width, int height, int bitsPerPixel);
uint8_t* BitsOf(const ImgBitmap& bitmap);
RGBQUAD* PaletteSlots(const ImgBitmap& bitmap);
// True when the record's pixels were made by this library and not freed yet.
bool IsLiveBitmap(const ImgBitmap* bitmap);
int StrideFor(int width, int bitsPerPixel);

// Record <-> raster. RasterFromBitmap keeps palette indexes for 1 to 8 bits.
int RasterFromBitmap(const ImgBitmap& bitmap, Raster& out);
// Packs at the depth; 8 bits or less chooses a palette (the raster's own when it
// fits, the exact colours when few enough, else a median cut). fixedPalette, when
// given, is used as it stands (nearest colour). The transparent colour, and
// `reserve` when given, always get an exact palette entry.
int BitmapFromRaster(const Raster& raster, int bitsPerPixel, ImgBitmap* out,
                     const std::vector<RGBQUAD>* fixedPalette = nullptr, const uint32_t* reserve = nullptr);
// Picks a colour that no pixel other than the alpha-0 ones uses and paints those with it.
void KeyTransparentPixels(Raster& raster, const std::vector<bool>& transparentMask);
// For a file that declares an alpha channel: fully clear pixels get the
// transparent colour; a channel left zero throughout by its writer means opaque.
void KeyClearAlpha(Raster& raster);

std::vector<RGBQUAD> PaletteOf(const ImgBitmap& bitmap);
const uint8_t* RowOf(const ImgBitmap& bitmap, int storedRow);

// A picture's rows as an encoder reads them, bottom row first and `stride`
// bytes apart: a bitmap record's own rows, or rows a host holds where they
// lie, so that a save copies nothing before it encodes. An encoder reads only
// the bytes a row's pixels take.
struct RowsView {
  int width = 0;
  int height = 0;
  int bits = 0;                  // 1, 4, 8, 16, 24 or 32
  size_t stride = 0;
  const uint8_t* bottom = nullptr;
  std::vector<RGBQUAD> palette;  // for 8 bits or less
  bool hasTransparent = false;
  COLORREF transparent = 0;
  // Told after each row an encoder has taken (a host's progress); a false
  // answer stops the encoder, which then fails.
  bool (*rowTaken)(void* context) = nullptr;
  void* context = nullptr;
  const uint8_t* Row(int storedRow) const { return bottom + stride * size_t(storedRow); }
  bool Taken() const { return !rowTaken || rowTaken(context); }
};
RowsView ViewOf(const ImgBitmap& bitmap);

// 32-bit rows as a file with an alpha channel gets them: an alpha channel that
// is zero throughout becomes opaque, and the transparent colour clear.
bool AnyAlpha(const RowsView& picture);
void AlphaRowForSave(const RowsView& picture, int storedRow, bool anyAlpha, uint8_t* out);

// A bounds-checked reader over a file held in memory.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t size() const { return size_; }
  size_t pos() const { return pos_; }
  size_t left() const { return pos_ <= size_ ? size_ - pos_ : 0; }
  bool Seek(size_t at) {
    if (at > size_) return false;
    pos_ = at;
    return true;
  }
  bool Skip(size_t n) { return n <= left() ? (pos_ += n, true) : false; }
  bool U8(uint8_t& v) {
    if (left() < 1) return false;
    v = data_[pos_++];
    return true;
  }
  bool U16(uint16_t& v) {
    if (left() < 2) return false;
    v = uint16_t(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
  }
  bool U32(uint32_t& v) {
    if (left() < 4) return false;
    v = uint32_t(data_[pos_]) | (uint32_t(data_[pos_ + 1]) << 8) |
        (uint32_t(data_[pos_ + 2]) << 16) | (uint32_t(data_[pos_ + 3]) << 24);
    pos_ += 4;
    return true;
  }
  const uint8_t* Take(size_t n) {
    if (n > left()) return nullptr;
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  const uint8_t* At(size_t offset) const { return data_ + offset; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// The bytes of a picture file as a decoder takes them, a run at a time: a file
// held in memory and one read from disk as it goes decode alike.
class ByteSource {
 public:
  // The bytes at hand from the current position (fetched when none are); null
  // at the end of the file.
  virtual const uint8_t* Peek(size_t* available) = 0;
  virtual void Advance(size_t count) = 0;
  // Exactly `count` bytes into `target`; false when the file ends first.
  bool Read(void* target, size_t count);

 protected:
  ~ByteSource() = default;
};

// A reader's memory from its position on; the reader moves along.
class ReaderSource final : public ByteSource {
 public:
  explicit ReaderSource(Reader& in) : in_(in) {}
  const uint8_t* Peek(size_t* available) override {
    *available = in_.left();
    return *available ? in_.At(in_.pos()) : nullptr;
  }
  void Advance(size_t count) override { in_.Skip(count); }

 private:
  Reader& in_;
};

// Where an encoder's bytes go, little-endian: memory for a file written once,
// whole (Writer), or a file written as the encoder goes. A false answer means
// the bytes could not be written; every later one fails too.
class ByteSink {
 public:
  virtual bool Put(const void* p, size_t n) = 0;
  bool U8(uint8_t v) { return Put(&v, 1); }
  bool U16(uint16_t v) {
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    return Put(b, 2);
  }
  bool U32(uint32_t v) {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return Put(b, 4);
  }
  bool Text(const std::string& s) { return Put(s.data(), s.size()); }

 protected:
  ~ByteSink() = default;
};

class Writer final : public ByteSink {
 public:
  bool Put(const void* p, size_t n) override {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
    return true;
  }
  std::vector<uint8_t> bytes;
};

// Codecs. Info fills width, height and depth; Decode fills the raster.
struct FileFacts {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
};
// What a caller other than the library's own loader asks of a decoder: the
// alpha channel as the file has it (no transparent colour keyed in), and
// palette indexes kept where the file stores them.
struct DecodeOptions {
  bool keepAlpha = false;
  bool keepIndexes = false;
};
// Resolution to store (dots per inch; -1 the codec's own default); for TIFF,
// the WIC compression option (0 the encoder's choice); whether a 1-bit
// black-and-white picture goes out as a bilevel one rather than with a table;
// for JPEG, the quality in per cent (0: the one the quality factor gives).
struct EncodeOptions {
  int dpiX = -1;
  int dpiY = -1;
  int tiffCompression = 0;
  bool bilevel = false;
  int jpegQuality = 0;
};
int BmpInfo(Reader& in, FileFacts& facts);
int BmpDecode(Reader& in, Raster& out);
int BmpEncode(const ImgBitmap& bitmap, Writer& out);
int EpsEncode(const ImgBitmap& bitmap, Writer& out);
int WmfInfo(Reader& in, FileFacts& facts);
int WmfDecode(const std::vector<uint8_t>& file, Raster& out);
int GifInfo(Reader& in, FileFacts& facts);

// Depth a format stores for a requested depth (formats lacking one take the next richer).
int SaveDepthFor(int format, int bitsPerPixel);

// ---- Targa ----

constexpr size_t kTgaHeaderBytes = 18;

struct TgaHeader {
  uint8_t idLength, mapType, imageType;
  uint16_t mapFirst, mapLength;
  uint8_t mapEntryBits;
  uint16_t width, height;
  uint8_t depth, descriptor;
  bool rle() const { return imageType >= 9; }
  int kind() const { return imageType & 7; }  // 1 mapped, 2 true colour, 3 grey
  int alphaBits() const { return descriptor & 15; }
  bool topDown() const { return (descriptor & 0x20) != 0; }
  bool rightToLeft() const { return (descriptor & 0x10) != 0; }
  int pixelBytes() const { return (depth + 7) / 8; }
  size_t mapBytes() const { return mapType == 1 ? size_t(mapLength) * ((mapEntryBits + 7) / 8) : 0; }
  // Whether the pixels carry transparency the file declares.
  bool alpha() const { return (depth == 32 && alphaBits() == 8) || (depth == 16 && alphaBits() == 1); }
};

int TgaReadHeader(Reader& in, TgaHeader& h);
// The colour map's `mapBytes()` bytes as a palette.
std::vector<RGBQUAD> TgaPaletteOf(const TgaHeader& h, const uint8_t* map);
// Whether `left` bytes after the colour map can hold the picture: all its
// pixels, or for a run-length file at least one byte for 128 of them.
bool TgaFits(const TgaHeader& h, uint64_t left);
// A true-colour pixel as 0xAARRGGBB; opaque unless the file declares alpha.
uint32_t TgaColour(const TgaHeader& h, const uint8_t* pixel);

// The pixels in file order, one file row at a time; run-length packets may
// run on into the next row but not past the picture.
class TgaRows {
 public:
  explicit TgaRows(const TgaHeader& h) : h_(h) {}
  // The next file row's pixels as the file stores them, `pixelBytes()` each.
  int Next(ByteSource& in, uint8_t* pixels);

 private:
  const TgaHeader h_;
  uint64_t left_ = uint64_t(h_.width) * h_.height;  // pixels not yet taken
  size_t runLeft_ = 0;
  bool repeat_ = false;
  uint8_t value_[4] = {};
};

int TgaInfo(Reader& in, FileFacts& facts);
int TgaDecode(Reader& in, Raster& out, const DecodeOptions& options = {});
int TgaEncode(const RowsView& picture, ByteSink& out);

// ---- PCX ----

constexpr size_t kPcxHeaderBytes = 128;
// The 256-colour table after the pixels: a 12 marker byte and 768 bytes.
constexpr size_t kPcxTableBytes = 769;

struct PcxHeader {
  uint8_t manufacturer, version, encoding, bitsPerPlane;
  uint16_t xMin, yMin, xMax, yMax;
  uint16_t dpiX, dpiY;
  uint8_t egaPalette[48];
  uint8_t planes;
  uint16_t bytesPerLine, paletteInfo;
  int width() const { return xMax - xMin + 1; }
  int height() const { return yMax - yMin + 1; }
  // 1, 4 (four 1-bit planes, or one plane of 2 or 4 bits), 8 or 24.
  int depth() const {
    if (planes == 1 && bitsPerPlane == 1) return 1;
    if ((planes == 4 && bitsPerPlane == 1) || (planes == 1 && (bitsPerPlane == 4 || bitsPerPlane == 2))) return 4;
    if (planes == 1 && bitsPerPlane == 8) return 8;
    if (planes == 3 && bitsPerPlane == 8) return 24;
    return 0;
  }
  size_t lineBytes() const { return size_t(bytesPerLine) * planes; }
};

int PcxReadHeader(Reader& in, PcxHeader& h);
// The table of a picture of 8 bits or less: for 256 colours the one after the
// pixels (`tail` the file's last kPcxTableBytes bytes, null when the file is
// shorter), else grey levels; for 16 or 4 colours the header's.
std::vector<RGBQUAD> PcxPaletteOf(const PcxHeader& h, const uint8_t* tail);
// Whether `left` bytes after the header can hold the picture: a run pair
// gives at most 63 bytes.
bool PcxFits(const PcxHeader& h, uint64_t left);
// A decoded line as a DIB row of the picture's depth, padding bytes zero.
void PcxLineToRow(const PcxHeader& h, const uint8_t* line, uint8_t* row);

// The coded lines, every plane of a line together; runs may carry over into
// the next line but not past the last one.
class PcxLines {
 public:
  explicit PcxLines(const PcxHeader& h) : h_(h) {}
  int Next(ByteSource& in, uint8_t* line);
  // After the last line: no run left over.
  bool Ended() const { return runLeft_ == 0; }

 private:
  const PcxHeader h_;
  uint8_t runValue_ = 0;
  size_t runLeft_ = 0;
};

int PcxInfo(Reader& in, FileFacts& facts);
int PcxDecode(Reader& in, Raster& out);
int PcxEncode(const RowsView& picture, ByteSink& out, const EncodeOptions& options = {});

// ---- JPEG and TIFF through the system's imaging component ----

// The first frame of a picture file opened through the imaging component,
// read a run of rows at a time: rows the frame keeps as 24-bit blue-green-red
// or as palette indexes are copied as they are, others through the
// component's converter. The caller holds COM for the object's life.
class WicPicture {
 public:
  WicPicture();
  ~WicPicture();
  WicPicture(const WicPicture&) = delete;
  WicPicture& operator=(const WicPicture&) = delete;

  // The file a stream holds, from the stream's start; the stream is kept.
  int Open(IStream* stream);
  // A whole file in memory, which must outlive the object.
  int Open(const std::vector<uint8_t>& file);

  // Width, height and the depth the frame stores (32 for frames with alpha).
  const FileFacts& facts() const;
  // Resolution in dots per inch, 0 when the file gives none.
  int dpiX() const;
  int dpiY() const;
  // 1, 2, 4 or 8 for a frame of palette indexes with a usable table; else 0.
  int indexBits() const;
  const std::vector<RGBQUAD>& palette() const;
  // Whether the frame's rows are 24-bit blue-green-red as they are.
  bool bgr() const;

  // Rows [first, first + count), top row first, `stride` bytes apart, as the
  // frame keeps them: packed indexes, or blue-green-red.
  int CopyRows(int first, int count, UINT stride, uint8_t* out);
  // The same rows as 32-bit blue-green-red-alpha, through the converter.
  int CopyBgra(int first, int count, uint8_t* out);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

int WicInfo(const std::vector<uint8_t>& file, FileFacts& facts);
int WicDecode(const std::vector<uint8_t>& file, Raster& out, const DecodeOptions& options = {});
// Encodes into `target` from its current position on.
int WicEncode(const RowsView& picture, int format, int qFactor, IStream* target, const EncodeOptions& options = {});
int WicEncode(const ImgBitmap& bitmap, int format, int qFactor, Writer& out, const EncodeOptions& options = {});

// COM for the length of one call; a thread already in another apartment is used as it is.
class ComScope {
 public:
  ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT hr_;
};

}  // namespace imaging
