// Windows metafiles rendered to pixels by playing them through GDI (the
// editor sends here the clip art that holds text or bitmaps), and the GIF
// header, which is recognised so that callers can refuse the file.
#include <cstring>

#include "internal.h"

namespace imaging {
namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr int kScreenDpi = 96;
constexpr int kMaxRenderSide = 4096;

// A bitmap carried inside a record: its header, colours and bits must all fit.
bool DibFits(const uint8_t* p, size_t n) {
  Reader in(p, n);
  uint32_t headerSize;
  if (!in.U32(headerSize)) return false;
  int64_t width, height;
  uint16_t planes, bits;
  uint32_t compression = 0, colors = 0;
  size_t entryBytes = 4;
  if (headerSize == 12) {
    uint16_t w, h;
    if (!in.U16(w) || !in.U16(h) || !in.U16(planes) || !in.U16(bits)) return false;
    width = w;
    height = h;
    entryBytes = 3;
  } else if (headerSize >= 40 && headerSize <= n) {
    uint32_t w, h, sizeImage, xppm, yppm;
    if (!in.U32(w) || !in.U32(h) || !in.U16(planes) || !in.U16(bits) || !in.U32(compression) ||
        !in.U32(sizeImage) || !in.U32(xppm) || !in.U32(yppm) || !in.U32(colors))
      return false;
    width = int32_t(w);
    height = int32_t(h);
  } else {
    return false;
  }
  if (width <= 0 || height == 0 || compression > 0 || !ValidDepth(bits)) return false;
  if (height < 0) height = -height;
  if (width > kMaxSide || height > kMaxSide) return false;
  if (colors == 0 && bits <= 8) colors = 1u << bits;
  if (colors > 256) return false;
  uint64_t need = uint64_t(headerSize) + uint64_t(colors) * entryBytes +
                  uint64_t(StrideFor(int(width), bits)) * uint64_t(height);
  return need <= n;
}

// Checks the counts inside the records that GDI reads arrays from, and the
// object-table indexes records refer to (playback does not check them).
bool RecordFits(uint16_t function, const uint8_t* params, size_t n, size_t objects) {
  auto words = [&](size_t at) { return at + 2 <= n ? size_t(params[at] | (params[at + 1] << 8)) : size_t(-1); };
  switch (function) {
    case 0x12D:  // SELECTOBJECT
    case 0x1F0:  // DELETEOBJECT
    case 0x234:  // SELECTPALETTE
    case 0x12A:  // INVERTREGION
    case 0x12B:  // PAINTREGION
    case 0x12C:  // SELECTCLIPREGION
      return words(0) < objects;
    case 0x228:  // FILLREGION
      return words(0) < objects && words(2) < objects;
    case 0x429:  // FRAMEREGION
      return words(0) < objects && words(2) < objects;
    case 0x6FF: {  // CREATEREGION: a 22-byte header, then scans of 8 bytes plus their coordinates
      size_t scans = words(10), at = 22;
      if (scans == size_t(-1)) return false;
      for (size_t i = 0; i < scans; ++i) {
        size_t count = words(at);
        if (count == size_t(-1) || at + 8 + uint64_t(count) * 2 > n) return false;
        at += 8 + count * 2;
      }
      return true;
    }
    case 0x324:  // POLYGON
    case 0x325:  // POLYLINE
      return words(0) != size_t(-1) && 2 + uint64_t(words(0)) * 4 <= n;
    case 0x538: {  // POLYPOLYGON
      size_t polygons = words(0);
      if (polygons == size_t(-1) || 2 + polygons * 2 > n) return false;
      uint64_t points = 0;
      for (size_t i = 0; i < polygons; ++i) points += words(2 + 2 * i);
      return 2 + uint64_t(polygons) * 2 + points * 4 <= n;
    }
    case 0x521: {  // TEXTOUT
      size_t count = words(0);
      return count != size_t(-1) && 2 + ((count + 1) & ~size_t(1)) + 4 <= n;
    }
    case 0xA32: {  // EXTTEXTOUT
      size_t count = words(4), options = words(6);
      if (count == size_t(-1) || options == size_t(-1)) return false;
      size_t rect = (options & (ETO_OPAQUE | ETO_CLIPPED)) ? 8 : 0;
      return 8 + rect + count <= n;
    }
    case 0x0F7:  // CREATEPALETTE
    case 0x037:  // SETPALENTRIES
    case 0x436:  // ANIMATEPALETTE
      return words(2) != size_t(-1) && 4 + uint64_t(words(2)) * 4 <= n;
    case 0x940:  // DIBBITBLT: a bitmap follows 16 bytes of arguments, unless there is none
      return n <= 18 || DibFits(params + 16, n - 16);
    case 0xB41:  // DIBSTRETCHBLT
      return n <= 22 || DibFits(params + 20, n - 20);
    case 0xF43:  // STRETCHDIB
      return n > 22 && DibFits(params + 22, n - 22);
    case 0x142:  // DIBCREATEPATTERNBRUSH
      return n > 4 && DibFits(params + 4, n - 4);
    case 0xD33:  // SETDIBTODEV
      return n > 18 && DibFits(params + 18, n - 18);
  }
  return true;
}

struct WmfLayout {
  size_t start = 0;        // the metafile header, after a placeable header if any
  size_t bytes = 0;        // the metafile's own length
  RECT box{0, 0, 0, 0};    // logical rectangle to show
  int width = 0, height = 0;
};

int ReadLayout(Reader& in, WmfLayout& w) {
  uint32_t key;
  if (!in.U32(key)) return IMG_ERR_READ;
  int unitsPerInch = 0;
  bool haveBox = false;
  if (key == kPlaceableKey) {
    uint16_t handle, left, top, right, bottom, inch;
    if (!in.U16(handle) || !in.U16(left) || !in.U16(top) || !in.U16(right) || !in.U16(bottom) ||
        !in.U16(inch) || !in.Seek(22))
      return IMG_ERR_READ;
    w.box = RECT{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
    unitsPerInch = inch;
    haveBox = true;
    w.start = 22;
  } else {
    in.Seek(0);
  }
  uint16_t type, headerWords, version, objects, params;
  uint32_t sizeWords, maxRecord;
  if (!in.U16(type) || !in.U16(headerWords) || !in.U16(version) || !in.U32(sizeWords) || !in.U16(objects) ||
      !in.U32(maxRecord) || !in.U16(params))
    return IMG_ERR_READ;
  if ((type != 1 && type != 2) || headerWords != 9) return IMG_ERR_FORMAT;
  if (sizeWords < 9 || uint64_t(sizeWords) * 2 > in.size() - w.start) return IMG_ERR_READ;
  w.bytes = size_t(sizeWords) * 2;
  // Walk the records: each must fit, and a plain metafile's size comes from its window extent.
  size_t at = w.start + 18;
  const size_t end = w.start + w.bytes;
  bool sawEnd = false;
  while (at + 6 <= end) {
    Reader record(in.At(at), end - at);
    uint32_t words = 0;
    uint16_t function = 0;
    record.U32(words);
    record.U16(function);
    if (words < 3 || uint64_t(words) * 2 > end - at) return IMG_ERR_FORMAT;
    if (!RecordFits(function, in.At(at + 6), size_t(words) * 2 - 6, objects)) return IMG_ERR_FORMAT;
    if (function == 0) {
      sawEnd = true;
      break;
    }
    if (function == 0x20C && !haveBox && words >= 5) {
      uint16_t y = 0, x = 0;
      record.U16(y);
      record.U16(x);
      w.box = RECT{0, 0, std::abs(int16_t(x)), std::abs(int16_t(y))};
    }
    if (function == 0x20B && !haveBox && words >= 5) {
      uint16_t y = 0, x = 0;
      record.U16(y);
      record.U16(x);
      LONG cx = w.box.right - w.box.left, cy = w.box.bottom - w.box.top;
      w.box = RECT{int16_t(x), int16_t(y), int16_t(x) + cx, int16_t(y) + cy};
    }
    at += size_t(words) * 2;
  }
  if (!sawEnd) return IMG_ERR_READ;
  long cx = w.box.right - w.box.left, cy = w.box.bottom - w.box.top;
  if (cx == 0 || cy == 0) return IMG_ERR_INVALID_SIZE;
  cx = std::abs(cx);
  cy = std::abs(cy);
  if (unitsPerInch > 0) {
    cx = MulDiv(int(cx), kScreenDpi, unitsPerInch);
    cy = MulDiv(int(cy), kScreenDpi, unitsPerInch);
  }
  // Keep the proportions inside the largest picture rendered from a metafile.
  long longer = std::max(cx, cy);
  if (longer > kMaxRenderSide) {
    cx = std::max(1L, cx * kMaxRenderSide / longer);
    cy = std::max(1L, cy * kMaxRenderSide / longer);
  }
  w.width = int(std::max(1L, cx));
  w.height = int(std::max(1L, cy));
  return IMG_SUCCESS;
}

// Plays the metafile on a background of the given colour into 32-bit pixels, top-down.
bool Render(HMETAFILE metafile, const WmfLayout& w, uint32_t background, std::vector<uint32_t>& pixels) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w.width;
  info.bmiHeader.biHeight = -w.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  uint32_t* p = static_cast<uint32_t*>(bits);
  std::fill(p, p + size_t(w.width) * w.height, background & 0xFFFFFF);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, w.box.left, w.box.top, nullptr);
  SetWindowExtEx(dc, w.box.right - w.box.left, w.box.bottom - w.box.top, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SetViewportExtEx(dc, w.width, w.height, nullptr);
  PlayMetaFile(dc, metafile);
  GdiFlush();
  pixels.assign(p, p + size_t(w.width) * w.height);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);
  return true;
}

}  // namespace

int WmfInfo(Reader& in, FileFacts& facts) {
  WmfLayout w;
  int rc = ReadLayout(in, w);
  if (rc != IMG_SUCCESS) return rc;
  facts.width = w.width;
  facts.height = w.height;
  facts.bitsPerPixel = 24;
  return IMG_SUCCESS;
}

int WmfDecode(const std::vector<uint8_t>& file, Raster& out) {
  Reader in(file.data(), file.size());
  WmfLayout w;
  int rc = ReadLayout(in, w);
  if (rc != IMG_SUCCESS) return rc;
  HMETAFILE metafile = SetMetaFileBitsEx(UINT(w.bytes), file.data() + w.start);
  if (!metafile) return IMG_ERR_FORMAT;
  // Played twice, on white and on black: a pixel that shows each background
  // untouched was never drawn and becomes the transparent colour.
  std::vector<uint32_t> onWhite, onBlack;
  bool ok = Render(metafile, w, 0xFFFFFF, onWhite) && Render(metafile, w, 0x000000, onBlack);
  DeleteMetaFile(metafile);
  if (!ok) return IMG_ERR_NO_MEMORY;
  rc = out.Allocate(w.width, w.height, false);
  if (rc != IMG_SUCCESS) return rc;
  std::vector<bool> untouched(onWhite.size());
  for (size_t i = 0; i < onWhite.size(); ++i) {
    out.argb[i] = 0xFF000000u | (onWhite[i] & 0xFFFFFF);
    untouched[i] = (onWhite[i] & 0xFFFFFF) == 0xFFFFFF && (onBlack[i] & 0xFFFFFF) == 0;
  }
  KeyTransparentPixels(out, untouched);
  for (uint32_t& c : out.argb) c |= 0xFF000000u;  // transparency is the key colour, not alpha
  return IMG_SUCCESS;
}

int GifInfo(Reader& in, FileFacts& facts) {
  const uint8_t* signature = in.Take(6);
  uint16_t width, height;
  uint8_t packed;
  if (!signature || !in.U16(width) || !in.U16(height) || !in.U8(packed)) return IMG_ERR_READ;
  if (width == 0 || height == 0) return IMG_ERR_INVALID_SIZE;
  int colorBits = (packed & 0x80) ? (packed & 7) + 1 : 8;
  facts.width = width;
  facts.height = height;
  facts.bitsPerPixel = colorBits <= 1 ? 1 : (colorBits <= 4 ? 4 : 8);
  return IMG_SUCCESS;
}

}  // namespace imaging
