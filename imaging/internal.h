// What the library's own sources share: the decoded picture every codec
// produces and consumes, and the packing of it into bitmap records.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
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
// 32-bit rows as a file with an alpha channel gets them: an alpha channel that
// is zero throughout becomes opaque, and the transparent colour clear.
bool AnyAlpha(const ImgBitmap& bitmap);
void AlphaRowForSave(const ImgBitmap& bitmap, int storedRow, bool anyAlpha, uint8_t* out);
const uint8_t* RowOf(const ImgBitmap& bitmap, int storedRow);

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

// Little-endian writer into memory; the file is written once, whole.
class Writer {
 public:
  void U8(uint8_t v) { bytes.push_back(v); }
  void U16(uint16_t v) {
    U8(uint8_t(v));
    U8(uint8_t(v >> 8));
  }
  void U32(uint32_t v) {
    U16(uint16_t(v));
    U16(uint16_t(v >> 16));
  }
  void Put(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  void Text(const std::string& s) { Put(s.data(), s.size()); }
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
// the WIC compression option (0 the encoder's choice); and whether a 1-bit
// black-and-white picture goes out as a bilevel one rather than with a table.
struct EncodeOptions {
  int dpiX = -1;
  int dpiY = -1;
  int tiffCompression = 0;
  bool bilevel = false;
};
int BmpInfo(Reader& in, FileFacts& facts);
int BmpDecode(Reader& in, Raster& out);
int BmpEncode(const ImgBitmap& bitmap, Writer& out);
int TgaInfo(Reader& in, FileFacts& facts);
int TgaDecode(Reader& in, Raster& out, const DecodeOptions& options = {});
int TgaEncode(const ImgBitmap& bitmap, Writer& out);
int PcxInfo(Reader& in, FileFacts& facts);
int PcxDecode(Reader& in, Raster& out);
int PcxEncode(const ImgBitmap& bitmap, Writer& out, const EncodeOptions& options = {});
int EpsEncode(const ImgBitmap& bitmap, Writer& out);
int WicInfo(const std::vector<uint8_t>& file, FileFacts& facts);
int WicDecode(const std::vector<uint8_t>& file, Raster& out, const DecodeOptions& options = {});
int WicEncode(const ImgBitmap& bitmap, int format, int qFactor, Writer& out,
              const EncodeOptions& options = {});
int WmfInfo(Reader& in, FileFacts& facts);
int WmfDecode(const std::vector<uint8_t>& file, Raster& out);
int GifInfo(Reader& in, FileFacts& facts);

// Depth a format stores for a requested depth (formats lacking one take the next richer).
int SaveDepthFor(int format, int bitsPerPixel);

}  // namespace imaging
