// Palettes, painting onto device contexts, bitmaps from device bitmaps and
// the hit tests of transparent pictures.
#include <algorithm>
#include <cstring>
#include <new>

#include "internal.h"

using namespace imaging;

namespace {

// These two values are only stored and handed back by ImgSetDisplayMode and ImgGetDisplayMode. No
// painting routine here reads them.
int g_displayMode = 0;
int g_displayValue = 0;

// The twenty colours every palette device keeps, first ten and last ten.
const uint32_t kStaticLow[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                 0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
const uint32_t kStaticHigh[10] = {0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                  0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
// Entries are 0xRRGGBB in palette index order, so index 7 is the light grey and index 8 the dark
// one. A change of order changes what stored 4-bit pixels mean.
const uint32_t kVga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                           0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Takes 0xRRGGBB. RGBQUAD starts with blue, so the low byte goes first: 0xA6CAF0 gives blue 0xF0,
// green 0xCA, red 0xA6.
RGBQUAD QuadOf(uint32_t rgb) { return RGBQUAD{uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0}; }

// Stands in for BITMAPINFO, which has room for one colour only. The table must follow the header
// directly, because GDI receives this struct through a cast and looks for the colours there.
struct DibInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];
};

// The height stays positive, which tells GDI that the rows are stored bottom-up. The copy takes
// all 256 palette slots whatever ColorCount says, so PaletteSlots must always lead to a full
// table.
void Describe(const ImgBitmap& bitmap, DibInfo& info) {
  std::memset(&info, 0, sizeof info);
  info.header.biSize = sizeof info.header;
  info.header.biWidth = bitmap.Width;
  info.header.biHeight = bitmap.Height;
  info.header.biPlanes = 1;
  info.header.biBitCount = WORD(bitmap.BitsPerPixel);
  info.header.biCompression = BI_RGB;
  if (bitmap.BitsPerPixel <= 8) {
    // At least 1, because a count of 0 would tell GDI that the table is full: 256 entries at 8
    // bits.
    info.header.biClrUsed = DWORD(std::max(1, bitmap.ColorCount));
    std::memcpy(info.colors, PaletteSlots(bitmap), sizeof info.colors);
  }
}

// Row 0 is the bottom row of the picture, so callers that count from the top must flip the row
// first. Neither coordinate is checked here.
uint32_t PixelAt(const ImgBitmap& bitmap, int storedRow, int x) {
  const uint8_t* row = RowOf(bitmap, storedRow);
  switch (bitmap.BitsPerPixel) {
    case 1:
    case 4:
    case 8: {
      // The leftmost pixel sits in the highest bits. At 4 bits, x = 5 is the low half of byte 2;
      // at 1 bit, x = 10 is byte 1 shifted right by 5.
      int index = bitmap.BitsPerPixel == 8 ? row[x]
                  : bitmap.BitsPerPixel == 4 ? ((x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4)
                                             : (row[x >> 3] >> (7 - (x & 7))) & 1;
      const RGBQUAD& q = PaletteSlots(bitmap)[index];
      return Rgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    case 16:
      return From555(row[2 * x] | (row[2 * x + 1] << 8));
    case 24:
      return Rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default:
      return Rgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
  }
}

// Source rectangle in view coordinates (rows from the top), cut to the bitmap and the clip.
bool SourceArea(const ImgBitmap& bitmap, const RECT* source, const RECT* sourceClip, RECT& area) {
  area = source ? *source : RECT{0, 0, bitmap.Width, bitmap.Height};
  RECT whole{0, 0, bitmap.Width, bitmap.Height};
  if (!IntersectRect(&area, &area, &whole)) return false;
  if (sourceClip && !IntersectRect(&area, &area, sourceClip)) return false;
  return true;
}

// The area counts rows from the top, but GDI counts the source rows of a bottom-up bitmap from the
// bottom, hence height - area.bottom. With height 100 and rows 10 to 30, the source starts at 70
// and is 20 rows high.
int Blit(HDC dc, const RECT& destination, const RECT& area, int height, const void* bits, const BITMAPINFO* info,
         DWORD rop) {
  int lines = StretchDIBits(dc, destination.left, destination.top, destination.right - destination.left,
                            destination.bottom - destination.top, area.left, height - area.bottom,
                            area.right - area.left, area.bottom - area.top, bits, info, DIB_RGB_COLORS, rop);
  return lines == 0 || lines == int(GDI_ERROR) ? IMG_ERR_NO_MEMORY : IMG_SUCCESS;
}

// Printers cannot combine a mask with what is already on the page, so there
// the picture is clipped to its pixels that are not the transparent colour.
int PaintClipped(HDC dc, const ImgBitmap& bitmap, const RECT& area, const RECT& destination) {
  POINT corners[2] = {{destination.left, destination.top}, {destination.right, destination.bottom}};
  // Clip regions are measured in device units while the destination is in logical ones, so both
  // corners are converted before any run is scaled.
  LPtoDP(dc, corners, 2);
  const double left = corners[0].x, top = corners[0].y;
  const double scaleX = double(corners[1].x - corners[0].x) / (area.right - area.left);
  const double scaleY = double(corners[1].y - corners[0].y) / (area.bottom - area.top);
  // The top byte is masked off here and in each comparison, so only red, green and blue decide
  // whether a pixel is transparent.
  const uint32_t key = FromColorRef(bitmap.TransparentColor) & 0xFFFFFF;
  std::vector<RECT> runs;
  for (int y = area.top; y < area.bottom; ++y) {
    const int stored = bitmap.Height - 1 - y;
    // The lower edge of a row uses the same formula as the upper edge of the next, so rounding
    // leaves neither gap nor overlap. At a scale of 2.5 the edges fall at 0, 2, 5, 7 and 10.
    LONG y0 = LONG(top + (y - area.top) * scaleY), y1 = LONG(top + (y + 1 - area.top) * scaleY);
    for (int x = area.left; x < area.right;) {
      if ((PixelAt(bitmap, stored, x) & 0xFFFFFF) == key) {
        ++x;
        continue;
      }
      int end = x;
      while (end < area.right && (PixelAt(bitmap, stored, end) & 0xFFFFFF) != key) ++end;
      LONG x0 = LONG(left + (x - area.left) * scaleX), x1 = LONG(left + (end - area.left) * scaleX);
      // A mirrored destination makes a scale negative and swaps the edges, so they are sorted to
      // give a proper rectangle.
      runs.push_back(RECT{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)});
      x = end;
    }
  }
  // Every pixel in the area is transparent, so painting nothing is the correct result.
  if (runs.empty()) return IMG_SUCCESS;
  std::vector<uint8_t> data(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
  auto* region = reinterpret_cast<RGNDATA*>(data.data());
  region->rdh = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, DWORD(runs.size()),
                              DWORD(runs.size() * sizeof(RECT)), RECT{0, 0, 0, 0}};
  std::copy(runs.begin(), runs.end(), reinterpret_cast<RECT*>(region->Buffer));
  HRGN shape = ExtCreateRegion(nullptr, DWORD(data.size()), region);
  if (!shape) return IMG_ERR_NO_MEMORY;
  HRGN current = CreateRectRgn(0, 0, 0, 0);
  // A result of 1 means the context already has a clip, such as the one PaintWith sets from
  // destinationClip. Selecting the shape replaces that clip, so the two are intersected first.
  if (GetClipRgn(dc, current) == 1) CombineRgn(shape, shape, current, RGN_AND);
  DeleteObject(current);
  SelectClipRgn(dc, shape);
  // SelectClipRgn works on a copy, so the region can be deleted at once. The clip itself lasts
  // until PaintWith restores the context.
  DeleteObject(shape);
  // Where the printer rounds the clip differently from the picture, the edge
  // shows the neighbouring picture colour instead of the transparent colour.
  const int w = bitmap.Width, h = bitmap.Height;
  std::vector<uint32_t> picture(size_t(w) * h);
  // Remembers which pixels were transparent before the loop below overwrites them. Testing the
  // colours in the picture would no longer tell them apart after filling.
  std::vector<bool> clear(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = PixelAt(bitmap, y, x) & 0xFFFFFF;
      picture[size_t(y) * w + x] = c;
      clear[size_t(y) * w + x] = c == key;
    }
  for (int y = 0; y < h; ++y) {
    uint32_t* row = &picture[size_t(y) * w];
    int first = 0;
    while (first < w && clear[size_t(y) * w + first]) ++first;
    // Rows run upwards from the bottom, so the row copied here has already been filled and its
    // colours carry on through several empty rows. The bottom row has none below it and becomes
    // white.
    if (first == w) {  // nothing opaque in the row: take the row below it on the page
      for (int x = 0; x < w; ++x) row[x] = y > 0 ? picture[size_t(y - 1) * w + x] : 0xFFFFFF;
      continue;
    }
    // Transparent pixels before the first opaque one take its colour, later ones the colour to
    // their left. With K as the key, K K A K B becomes A A A A B.
    uint32_t last = row[first];
    for (int x = 0; x < w; ++x) {
      if (clear[size_t(y) * w + x]) row[x] = last;
      else last = row[x];
    }
  }
  DibInfo info{};
  info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  return Blit(dc, destination, area, h, picture.data(), reinterpret_cast<BITMAPINFO*>(&info), SRCCOPY);
}

// Shared by ImgPaint and ImgPaintTransparent. An empty source area or destination counts as
// success with nothing drawn. The raster operation is used only for a plain copy; pictures painted
// with transparency use fixed operations.
int PaintWith(HDC dc, const ImgBitmap* bitmap, const RECT* source, const RECT* sourceClip, const RECT* destination,
              const RECT* destinationClip, DWORD rop, bool transparent) {
  if (!dc || !destination) return IMG_ERR_INVALID_PARAMETER;
  if (!IsLiveBitmap(bitmap)) return IMG_ERR_INVALID_BITMAP;
  RECT area;
  if (!SourceArea(*bitmap, source, sourceClip, area)) return IMG_SUCCESS;
  if (destination->right == destination->left || destination->bottom == destination->top) return IMG_SUCCESS;
  // From here on each exit must restore this state, or the caller's context keeps our clip and
  // stretch mode. The checks above return before anything is changed.
  int saved = SaveDC(dc);
  if (destinationClip)
    IntersectClipRect(dc, destinationClip->left, destinationClip->top, destinationClip->right,
                      destinationClip->bottom);
  // This mode drops or repeats pixels instead of combining them, so shrinking a picture cannot mix
  // the transparent colour into its neighbours or blur the mask.
  SetStretchBltMode(dc, COLORONCOLOR);
  int rc;
  if (!transparent || !bitmap->HasTransparentColor) {
    DibInfo info;
    Describe(*bitmap, info);
    rc = Blit(dc, *destination, area, bitmap->Height, BitsOf(*bitmap), reinterpret_cast<BITMAPINFO*>(&info), rop);
  } else if (GetDeviceCaps(dc, TECHNOLOGY) != DT_RASDISPLAY) {
    rc = PaintClipped(dc, *bitmap, area, *destination);
  } else {
    // A mask keeps the background where the transparent colour is (AND with
    // white), then the picture with that colour made black is ORed on top.
    const int w = bitmap->Width, h = bitmap->Height;
    const uint32_t key = FromColorRef(bitmap->TransparentColor) & 0xFFFFFF;
    const size_t maskStride = size_t(StrideFor(w, 1));
    std::vector<uint8_t> mask, picture;
    try {
      mask.assign(maskStride * h, 0);
      picture.assign(size_t(w) * h * 4, 0);
    } catch (const std::bad_alloc&) {
      RestoreDC(dc, saved);
      return IMG_ERR_NO_MEMORY;
    }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t c = PixelAt(*bitmap, y, x) & 0xFFFFFF;
        uint8_t* p = &picture[(size_t(y) * w + x) * 4];
        if (c == key) {
          // Sets the bit for this pixel, leftmost pixel highest: x = 10 sets 0x20 in byte 1. The
          // picture keeps its initial zeros here, which the later OR needs.
          mask[y * maskStride + (x >> 3)] |= uint8_t(0x80 >> (x & 7));
        } else {
          p[0] = B(c);
          p[1] = G(c);
          p[2] = R(c);
        }
      }
    DibInfo maskInfo{};
    maskInfo.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
    maskInfo.colors[1] = RGBQUAD{255, 255, 255, 0};
    DibInfo pictureInfo{};
    pictureInfo.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    // The mask must go first. Where it is white the page survives the AND, and the OR with black
    // leaves it alone; where it is black the page becomes 0 and the OR puts in the picture colour.
    // Both calls use the same rectangles, so their pixels line up.
    rc = Blit(dc, *destination, area, h, mask.data(), reinterpret_cast<BITMAPINFO*>(&maskInfo), SRCAND);
    if (rc == IMG_SUCCESS)
      rc = Blit(dc, *destination, area, h, picture.data(), reinterpret_cast<BITMAPINFO*>(&pictureInfo), SRCPAINT);
  }
  RestoreDC(dc, saved);
  return rc;
}

}  // namespace

// Writes 2, 16 or 256 entries, and the caller's array must have room for them. Other depths are
// refused without touching it.
int ImgGetFixedPalette(RGBQUAD* palette, int bitsPerPixel) {
  if (!palette) return IMG_ERR_INVALID_PARAMETER;
  switch (bitsPerPixel) {
    case 1:
      palette[0] = QuadOf(0x000000);
      palette[1] = QuadOf(0xFFFFFF);
      return IMG_SUCCESS;
    case 4:
      for (int i = 0; i < 16; ++i) palette[i] = QuadOf(kVga[i]);
      return IMG_SUCCESS;
    case 8: {
      // The static colours at both ends, a 6 x 6 x 6 colour cube and twenty greys between.
      int n = 0;
      for (uint32_t c : kStaticLow) palette[n++] = QuadOf(c);
      for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
          for (int b = 0; b < 6; ++b) palette[n++] = RGBQUAD{uint8_t(b * 51), uint8_t(g * 51), uint8_t(r * 51), 0};
      // The greys run from 12 (255 / 21) to 242 (20 * 255 / 21), leaving out black and white,
      // which the static colours supply. The total is 10 + 216 + 20 + 10 = 256.
      for (int i = 1; i <= 20; ++i) {
        uint8_t v = uint8_t(i * 255 / 21);
        palette[n++] = RGBQUAD{v, v, v, 0};
      }
      for (uint32_t c : kStaticHigh) palette[n++] = QuadOf(c);
      return IMG_SUCCESS;
    }
  }
  return IMG_ERR_BITS_PER_PIXEL;
}

// The editor sets these before loading and painting; the library paints the same way whatever they are.
int ImgSetDisplayMode(int mode, int value) {
  g_displayMode = mode;
  g_displayValue = value;
  return IMG_SUCCESS;
}

void ImgGetDisplayMode(int* mode, int* value) {
  if (mode) *mode = g_displayMode;
  if (value) *value = g_displayValue;
}

// Uses the bitmap's own colours if it has a palette, otherwise the fixed 8-bit palette, also for a
// bitmap that is not live. The caller owns the returned palette and must delete it.
HPALETTE ImgCreatePaintPalette(HDC dc, const ImgBitmap* bitmap) {
  (void)dc;
  // Has the layout of LOGPALETTE with space for 256 entries, since that type declares only one.
  // The bitmap's ColorCount must stay within this.
  struct {
    WORD version, count;
    PALETTEENTRY entries[256];
  } logical{0x300, 0, {}};
  RGBQUAD colors[256];
  int count;
  if (IsLiveBitmap(bitmap) && bitmap->BitsPerPixel <= 8 && bitmap->ColorCount > 0) {
    count = bitmap->ColorCount;
    std::memcpy(colors, PaletteSlots(*bitmap), sizeof(RGBQUAD) * count);
  } else {
    count = 256;
    ImgGetFixedPalette(colors, 8);
  }
  logical.count = WORD(count);
  for (int i = 0; i < count; ++i)
    logical.entries[i] = PALETTEENTRY{colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue, 0};
  return CreatePalette(reinterpret_cast<LOGPALETTE*>(&logical));
}

int ImgPaint(HDC dc, const ImgBitmap* bitmap, const RECT* source, const RECT* sourceClip, const RECT* destination,
             const RECT* destinationClip, DWORD rop) {
  return PaintWith(dc, bitmap, source, sourceClip, destination, destinationClip, rop, false);
}

int ImgPaintTransparent(HDC dc, const ImgBitmap* bitmap, const RECT* source, const RECT* sourceClip,
                        const RECT* destination, const RECT* destinationClip, DWORD rop) {
  return PaintWith(dc, bitmap, source, sourceClip, destination, destinationClip, rop, true);
}

// Always produces a 24-bit bitmap. The result is built in a local and copied out only on success,
// so a failure leaves the caller's struct as it was. Anything that struct held before is
// overwritten, not freed.
int ImgFromDeviceBitmap(HBITMAP deviceBitmap, ImgBitmap* bitmap, HPALETTE palette) {
  if (!bitmap) return IMG_ERR_INVALID_PARAMETER;
  BITMAP shape{};
  if (!deviceBitmap || GetObjectA(deviceBitmap, sizeof shape, &shape) != sizeof shape)
    return IMG_ERR_INVALID_BITMAP;
  ImgBitmap made{};
  int rc = NewBitmap(&made, shape.bmWidth, shape.bmHeight, 24);
  if (rc != IMG_SUCCESS) return rc;
  HDC screen = GetDC(nullptr);
  HPALETTE old = nullptr;
  // The pixels of a palette device are only indexes, so the palette they were drawn with must be
  // selected and realized before GetDIBits can turn them into colours.
  if (palette) {
    old = SelectPalette(screen, palette, TRUE);
    RealizePalette(screen);
  }
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), made.Width, made.Height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  int lines = GetDIBits(screen, deviceBitmap, 0, UINT(made.Height), BitsOf(made), &info, DIB_RGB_COLORS);
  if (old) SelectPalette(screen, old, TRUE);
  ReleaseDC(nullptr, screen);
  // A partial copy counts as failure, and the new bitmap is freed because nobody else holds it
  // yet.
  if (lines != made.Height) {
    ImgFreeBitmap(&made);
    return IMG_ERR_INVALID_BITMAP;
  }
  *bitmap = made;
  return IMG_SUCCESS;
}

int ImgHasTransparentColor(const ImgBitmap* bitmap) {
  return IsLiveBitmap(bitmap) && bitmap->HasTransparentColor ? 1 : 0;
}

// Turns a row counted from the top into the stored, bottom-up row, in place; the column is left as
// it is. With height 100, view row 0 becomes 99, and row 100, just past the edge, becomes -1,
// which ImgIsPixelOpaque accepts.
int ImgViewToBitmapPoint(const ImgBitmap* bitmap, int viewPerspective, int* column, int* row) {
  if (!column || !row || viewPerspective != IMG_VIEW_TOP_LEFT) return IMG_ERR_INVALID_PARAMETER;
  if (!IsLiveBitmap(bitmap)) return IMG_ERR_INVALID_BITMAP;
  *row = bitmap->Height - 1 - *row;
  return IMG_SUCCESS;
}

// The row is a stored row, as ImgViewToBitmapPoint returns it. Errors share the return value with
// the answers 1 and 0, so a caller must not treat every nonzero result as opaque.
int ImgIsPixelOpaque(const ImgBitmap* bitmap, int row, int column) {
  if (!IsLiveBitmap(bitmap)) return IMG_ERR_INVALID_BITMAP;
  if (!bitmap->HasTransparentColor) return 1;
  // The caller's point may sit on the far edge of the picture: that is the last pixel.
  row = std::clamp(row, 0, bitmap->Height - 1);
  column = std::clamp(column, 0, bitmap->Width - 1);
  uint32_t c = PixelAt(*bitmap, row, column) & 0xFFFFFF;
  return c == (FromColorRef(bitmap->TransparentColor) & 0xFFFFFF) ? 0 : 1;
}
