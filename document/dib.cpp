#include "dib.h"

#include <cstdint>
#include <cstring>

#include "suite/win32_kit.h"

namespace {

DWORD ReadDword(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((DWORD)p[3] << 24); }
WORD ReadWord(const BYTE* p) { return (WORD)(p[0] | (p[1] << 8)); }

const DWORD kCoreHeader = sizeof(BITMAPCOREHEADER);  // 12
const DWORD kInfoHeader = sizeof(BITMAPINFOHEADER);  // 40
const DWORD kLargestHeader = 124;                    // the version 5 header
const LONG kMaxSide = 0x8000;                        // no picture of the suite comes near it

bool KnownBitCount(WORD bits, bool core) {
  switch (bits) {
    case 1: case 4: case 8: case 24: return true;
    case 16: case 32: return !core;
    default: return false;
  }
}

// The block of a DIB handle, locked for as long as the object lives.
// A block whose layout does not read is not held at all.
class LockedDib {
 public:
  explicit LockedDib(HGLOBAL handle) : lock_(handle) {
    if (lock_.ok() && !DibReadLayout(lock_.data(), lock_.size(), &layout_)) lock_.Unlock();
  }

  bool Ok() const { return lock_.ok(); }
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(lock_.data()); }
  const void* Bits() const { return lock_.data() + layout_.headerBytes; }
  const DibLayout& Layout() const { return layout_; }
  LONG Rows() const { return layout_.height < 0 ? -layout_.height : layout_.height; }

 private:
  suite::LockedGlobal lock_;
  DibLayout layout_;
};

// Selects the palette as a background palette and the colour-on-colour
// stretch mode; both are put back at the end of the scope.
class PaintSetup {
 public:
  PaintSetup(HDC hdc, HPALETTE hPal) : hdc_(hdc) {
    if (hPal) oldPal_ = SelectPalette(hdc_, hPal, TRUE);
    oldMode_ = SetStretchBltMode(hdc_, COLORONCOLOR);
  }
  ~PaintSetup() {
    if (oldMode_) SetStretchBltMode(hdc_, oldMode_);
    if (oldPal_) SelectPalette(hdc_, oldPal_, TRUE);
  }
  PaintSetup(const PaintSetup&) = delete;
  PaintSetup& operator=(const PaintSetup&) = delete;

 private:
  HDC hdc_;
  HPALETTE oldPal_ = nullptr;
  int oldMode_ = 0;
};

}  // namespace

bool DibReadHeader(const void* block, SIZE_T size, DibLayout* layout) {
  const BYTE* p = static_cast<const BYTE*>(block);
  if (!p || size < kCoreHeader) return false;
  DibLayout out;
  DWORD headerSize = ReadDword(p);
  DWORD entrySize;
  if (headerSize == kCoreHeader) {
    out.core = true;
    out.width = ReadWord(p + 4);
    out.height = ReadWord(p + 6);
    out.bitCount = ReadWord(p + 10);
    if (!KnownBitCount(out.bitCount, true)) return false;
    out.colours = out.bitCount <= 8 ? 1u << out.bitCount : 0;
    entrySize = 3;
  } else if (headerSize >= kInfoHeader && headerSize <= kLargestHeader && headerSize <= size) {
    out.width = (LONG)ReadDword(p + 4);
    out.height = (LONG)ReadDword(p + 8);
    out.bitCount = ReadWord(p + 14);
    out.compression = ReadDword(p + 16);
    DWORD imageSize = ReadDword(p + 20);
    DWORD used = ReadDword(p + 32);
    if (!KnownBitCount(out.bitCount, false)) return false;
    switch (out.compression) {
      case BI_RGB: break;
      case BI_RLE8: if (out.bitCount != 8 || out.height < 0) return false; break;
      case BI_RLE4: if (out.bitCount != 4 || out.height < 0) return false; break;
      case BI_BITFIELDS: if (out.bitCount != 16 && out.bitCount != 32) return false; break;
      default: return false;
    }
    if (used > 256 && out.bitCount <= 8) return false;
    out.colours = used ? used : (out.bitCount <= 8 ? 1u << out.bitCount : 0);
    if (out.colours > 0x10000) return false;
    entrySize = 4;
    // A plain info header is followed by the three masks; the larger headers hold them.
    if (out.compression == BI_BITFIELDS && headerSize == kInfoHeader) headerSize += 3 * sizeof(DWORD);
    if (out.compression == BI_RLE8 || out.compression == BI_RLE4) out.pixelBytes = imageSize;
  } else {
    return false;
  }
  if (out.width <= 0 || out.width > kMaxSide || out.height == 0 || out.height < -kMaxSide ||
      out.height > kMaxSide)
    return false;
  uint64_t header = (uint64_t)headerSize + (uint64_t)out.colours * entrySize;
  if (out.compression == BI_RGB || out.compression == BI_BITFIELDS) {
    uint64_t stride = (((uint64_t)out.width * out.bitCount + 31) / 32) * 4;
    uint64_t rows = out.height < 0 ? -(int64_t)out.height : out.height;
    uint64_t pixels = stride * rows;
    if (pixels > 0xFFFFFFFFu) return false;
    out.pixelBytes = (DWORD)pixels;
  } else if (out.pixelBytes == 0) {
    return false;  // compressed pixels of unknown length cannot be checked
  }
  if (header > size) return false;
  out.headerBytes = (DWORD)header;
  *layout = out;
  return true;
}

bool DibReadLayout(const void* block, SIZE_T size, DibLayout* layout) {
  DibLayout out;
  if (!DibReadHeader(block, size, &out) || (uint64_t)out.headerBytes + out.pixelBytes > size) return false;
  *layout = out;
  return true;
}

WORD DibNumColors(const void* header) {
  const BYTE* p = static_cast<const BYTE*>(header);
  WORD bits;
  if (ReadDword(p) >= kInfoHeader) {
    DWORD used = ReadDword(p + 32);
    if (used) return (WORD)used;
    bits = ReadWord(p + 14);
  } else {
    bits = ReadWord(p + 10);
  }
  switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

LONG DibWidth(const void* header) {
  const BYTE* p = static_cast<const BYTE*>(header);
  return ReadDword(p) >= kInfoHeader ? (LONG)ReadDword(p + 4) : ReadWord(p + 4);
}

LONG DibHeight(const void* header) {
  const BYTE* p = static_cast<const BYTE*>(header);
  return ReadDword(p) >= kInfoHeader ? (LONG)ReadDword(p + 8) : ReadWord(p + 6);
}

int DibPaint(HDC hdc, const RECT* dest, HGLOBAL hDib, const RECT* src, HPALETTE hPal) {
  if (!hDib || !dest || !src) return 0;
  LockedDib dib(hDib);
  if (!dib.Ok()) return 0;
  PaintSetup setup(hdc, hPal);
  LONG destWidth = dest->right - dest->left, destHeight = dest->bottom - dest->top;
  LONG srcWidth = src->right - src->left, srcHeight = src->bottom - src->top;
  // Source rows count from the bottom of a bottom-up bitmap, from the top of a top-down one.
  LONG srcY = dib.Layout().height > 0 ? dib.Rows() - src->bottom : src->top;
  if (destWidth == srcWidth && destHeight == srcHeight)
    return SetDIBitsToDevice(hdc, dest->left, dest->top, destWidth, destHeight, src->left, srcY, 0,
                             dib.Rows(), dib.Bits(), dib.Info(), DIB_RGB_COLORS);
  return StretchDIBits(hdc, dest->left, dest->top, destWidth, destHeight, src->left, srcY, srcWidth,
                       srcHeight, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
}

namespace {

// The picture converted once into a memory bitmap of the target's format, for
// a target where copying it gives the same pixels as painting the picture: a
// true-colour screen or memory bitmap at one logical unit a pixel. Painting
// converts the whole picture on every call, which for a small tile over a
// large window costs many times the copy.
class ConvertedTile {
 public:
  ConvertedTile(HDC target, const LockedDib& dib, LONG w, LONG h, bool wanted) {
    if (!wanted || GetDeviceCaps(target, TECHNOLOGY) != DT_RASDISPLAY ||
        GetDeviceCaps(target, BITSPIXEL) * GetDeviceCaps(target, PLANES) <= 8 ||
        GetMapMode(target) != MM_TEXT || GetGraphicsMode(target) != GM_COMPATIBLE)
      return;
    dc_ = CreateCompatibleDC(target);
    bitmap_ = dc_ ? CreateCompatibleBitmap(target, w, h) : nullptr;
    if (!bitmap_) return;
    old_ = SelectObject(dc_, bitmap_);
    ok_ = SetDIBitsToDevice(dc_, 0, 0, w, h, 0, 0, 0, h, dib.Bits(), dib.Info(), DIB_RGB_COLORS) != 0;
  }
  ~ConvertedTile() {
    if (old_) SelectObject(dc_, old_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
  }
  ConvertedTile(const ConvertedTile&) = delete;
  ConvertedTile& operator=(const ConvertedTile&) = delete;

  bool Ok() const { return ok_; }
  HDC Dc() const { return dc_; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  bool ok_ = false;
};

}  // namespace

int DibTile(HDC hdc, const RECT* area, HGLOBAL hDib, HPALETTE hPal) {
  if (!hDib || !area) return 0;
  LockedDib dib(hDib);
  if (!dib.Ok()) return 0;
  PaintSetup setup(hdc, hPal);
  const LONG w = dib.Layout().width, h = dib.Rows();
  // Tiles outside the clipping are left out: they would not show.
  RECT clip;
  if (GetClipBox(hdc, &clip) == ERROR) clip = {0, 0, area->right, area->bottom};
  const bool copies = (int64_t)(area->right / w) * (area->bottom / h) > 1;
  ConvertedTile converted(hdc, dib, w, h, copies);
  int result = 0;
  bool painted = false, clipped = false;
  for (LONG x = 0; x < area->right; x += w) {
    LONG right = x + w < area->right ? x + w : area->right;
    if (right <= clip.left || x >= clip.right) {
      clipped = true;
      continue;
    }
    for (LONG y = 0; y < area->bottom; y += h) {
      LONG bottom = y + h < area->bottom ? y + h : area->bottom;
      if (bottom <= clip.top || y >= clip.bottom) {
        clipped = true;
        continue;
      }
      painted = true;
      if (converted.Ok() && right - x == w && bottom - y == h)
        result = BitBlt(hdc, x, y, w, h, converted.Dc(), 0, 0, SRCCOPY) ? h : 0;
      else
        result = StretchDIBits(hdc, x, y, right - x, bottom - y, 0, 0, w, h, dib.Bits(), dib.Info(),
                               DIB_RGB_COLORS, SRCCOPY);
    }
  }
  return painted || !clipped ? result : 1;
}
