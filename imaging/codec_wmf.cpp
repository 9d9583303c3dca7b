// Windows metafiles rendered to pixels by playing them through GDI (the
// editor sends here the clip art that holds text or bitmaps), and the GIF
// header, which is recognised so that callers can refuse the file.
#include <cstring>

#include "internal.h"
#include "metarecords.h"

namespace imaging {
namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr int kScreenDpi = 96;
constexpr int kMaxRenderSide = 4096;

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
  const uint8_t* bits = in.At(w.start);
  metarecords::MetaRecordWalker walker(bits, w.bytes);
  while (walker.Next()) {
    const size_t words = walker.ParamWords();
    const uint8_t* params = bits + walker.ParamsAt();
    if (metarecords::CheckRecord(walker.Function(), params, words, objects) == metarecords::RecordUse::kRefuse)
      return IMG_ERR_FORMAT;
    auto param = [&](size_t i) { return int16_t(params[2 * i] | (params[2 * i + 1] << 8)); };
    if (walker.Function() == META_SETWINDOWEXT && !haveBox)
      w.box = RECT{0, 0, std::abs(param(1)), std::abs(param(0))};
    if (walker.Function() == META_SETWINDOWORG && !haveBox) {
      LONG cx = w.box.right - w.box.left, cy = w.box.bottom - w.box.top;
      w.box = RECT{param(1), param(0), param(1) + cx, param(0) + cy};
    }
  }
  // A record that runs past the metafile is damaged; a metafile without its end record, cut off.
  if (walker.Broken()) return IMG_ERR_FORMAT;
  if (!walker.Ended()) return IMG_ERR_READ;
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
  metarecords::PlayMetafile(dc, metafile);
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
