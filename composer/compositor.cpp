// The card compositors. Nothing is cached: every paint, print and mail lays the
// card's layers over each other into a fresh 24-bit picture. The members of a
// family differ only in how a photo pixel is read.
#include "compositor.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "fieldlist.h"
#include "glenvo.h"
#include "suite/win32_kit.h"

namespace {

// Builds the card from the bottom up: wallpaper, then the stamp through its mask, then the frame,
// whose mask lets the photo or the layers below show through. Each exported compose function picks
// a pixel reader for the photo's depth and goes through ComposeBlock, which checks the required
// layers and returns an unlocked block. The screen path draws and frees that block, the print path
// puts a header before the rows, and the mail path burns the text fields in; print and mail blocks
// pass to the caller. Composite rows run bottom first, while the layers are read top first, hence
// the repeated height - 1 - y.
constexpr int kFrameBand = 30;  // the photo never shows this close to the frame rectangle's edges

// A card model buffer locked for one compose, with the bytes it really holds.
class Locked {
 public:
  explicit Locked(HGLOBAL block) : lock_(block) {}
  // The pointer is good only while this object lives, so it must not be kept beyond the compose.
  const uint8_t* bytes() const { return lock_.data(); }
  size_t size() const { return lock_.size(); }
  bool Holds(size_t count) const { return lock_.ok() && lock_.size() >= count; }
  // A byte, or 0 past the end of the block.
  uint8_t At(size_t offset) const { return offset < lock_.size() ? lock_.data()[offset] : 0; }

 private:
  suite::LockedGlobal lock_;
};

// Adding 255 before the shift makes both ends exact although it divides by 256: weight 255 returns
// over and weight 0 returns under. With over 200, under 100 and weight 128 the sum is 38555,
// giving 150. The largest sum, 65280, gives 255, so the byte cannot overflow.
inline uint8_t Blend(int over, int under, int weight) {
  return static_cast<uint8_t>((over * weight + under * (255 - weight) + 255) >> 8);
}

// A photo pixel as blue, green, red.
struct Bgr {
  uint8_t b, g, r;
};

struct PhotoView {
  const uint8_t* bytes;
  size_t stride;
  int width, height;
  // Filled only when the reader is Pixel8; it stays zero for the other depths.
  Bgr palette[256];
};

Bgr Pixel24(const PhotoView& photo, const uint8_t* row, int column) {
  const uint8_t* p = row + column * 3;
  return {p[0], p[1], p[2]};
}
Bgr Pixel8(const PhotoView& photo, const uint8_t* row, int column) { return photo.palette[row[column]]; }
// The leftmost pixel is the highest bit: column 10 is read from byte 1 with mask 0x20. Set bits
// are white and clear bits black, whatever palette the photo carries.
Bgr Pixel1(const PhotoView&, const uint8_t* row, int column) {
  uint8_t level = (row[column / 8] & (0x80 >> (column % 8))) ? 255 : 0;
  return {level, level, level};
}

using PhotoPixel = Bgr (*)(const PhotoView&, const uint8_t*, int);

void ComposeStamp(const CardRecord& card, uint8_t* composite, size_t stride) {
  Locked stamp(card.stampImage), mask(card.stampMaskImage);
  const int width = card.stampDesc.width, height = card.stampDesc.height;
  // Rows are padded to 4 bytes: a stamp 50 pixels wide has 150 bytes of colour in a 152-byte row,
  // and 52 bytes in a mask row.
  const size_t stampStride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
  const size_t maskStride = (static_cast<size_t>(width) + 3) & ~size_t(3);
  // A card without a usable stamp is no error; the composite simply keeps the wallpaper there.
  if (width <= 0 || height <= 0 || !stamp.Holds(stampStride * height) || !mask.bytes()) return;
  for (int r = 0; r < height; ++r) {
    const long y = card.stampRect.top + r;
    // The stamp may hang over the card's edge; rows and columns outside are skipped so that
    // nothing is written beyond the composite.
    if (y < 0 || y >= static_cast<long>(card.height)) continue;
    const uint8_t* source = stamp.bytes() + stampStride * r;
    uint8_t* target = composite + stride * (card.height - 1 - y);
    for (int c = 0; c < width; ++c) {
      const long x = card.stampRect.left + c;
      if (x < 0 || x >= static_cast<long>(card.width)) continue;
      // Mask bytes the mask block does not have count as closed.
      const int weight = mask.At(maskStride * r + c);
      uint8_t* d = target + x * 3;
      const uint8_t* s = source + c * 3;
      // Mask 255 shows the stamp and 0 keeps what lies beneath, the reverse of the frame mask's
      // meaning.
      for (int k = 0; k < 3; ++k) d[k] = Blend(s[k], d[k], weight);
    }
  }
}

// The frame over the composite, with the photo showing through the frame
// mask's open pixels inside the photo window.
void ComposeFrame(const CardRecord& card, uint8_t* composite, size_t stride, PhotoPixel readPhoto) {
  // The sizes of frame and mask are not checked here; ComposeBlock has done so and must run first.
  Locked frame(card.frameImage), mask(card.frameMaskImage), photoBlock(card.photoImage);
  const int width = card.frameDesc.width, height = card.frameDesc.height;
  const size_t frameStride = card.frameDesc.bytesPerLine, maskStride = card.frameMaskDesc.bytesPerLine;

  PhotoView photo = {};
  bool photoShown = false;
  const RECT& window = card.photoRect;
  // The photo window's corner relative to the frame's, because the loops below count rows and
  // columns from the frame's corner.
  const long ox = window.left - card.frameRect.left, oy = window.top - card.frameRect.top;
  const long windowWidth = window.right - window.left, windowHeight = window.bottom - window.top;
  long columnStart = 0, columnEnd = 0, rowStart = 0, rowEnd = 0;
  std::vector<int> photoColumn;
  if (card.photoImage && photoBlock.bytes() && windowWidth > 0 && windowHeight > 0) {
    photo.bytes = photoBlock.bytes();
    photo.stride = card.photoDesc.bytesPerLine;
    photo.width = card.photoDesc.width;
    photo.height = card.photoDesc.height;
    const int bits = card.photoDesc.bitsPerPixel;
    // Bytes needed for one row, rounded up: 10 pixels at 1 bit need 2 bytes. A photo whose stride
    // or block is too small is left out, and the card is composed without it.
    const size_t rowNeed = (static_cast<size_t>(photo.width) * bits + 7) / 8;
    photoShown = photo.width > 0 && photo.height > 0 && photo.stride >= rowNeed &&
                 photoBlock.Holds(photo.stride * photo.height);
    if (photoShown && readPhoto == Pixel8) {
      // Zeroed first, so a photo without a palette, or colours the palette does not supply, come
      // out black.
      PALETTEENTRY entries[256] = {};
      if (card.photoDesc.palette) GetPaletteEntries(card.photoDesc.palette, 0, 256, entries);
      for (int i = 0; i < 256; ++i) photo.palette[i] = {entries[i].peBlue, entries[i].peGreen, entries[i].peRed};
    }
    if (photoShown) {
      // The visible part is the photo window cut to the frame less its band. In a frame 400 wide,
      // a window from 10 to 390 shows columns 30 to 369. The same limits keep c - ox within
      // photoColumn.
      columnStart = std::max(ox, static_cast<long>(kFrameBand));
      columnEnd = std::min(window.right - card.frameRect.left,
                           card.frameRect.right - card.frameRect.left - kFrameBand);
      rowStart = std::max(oy, static_cast<long>(kFrameBand));
      rowEnd = std::min(window.bottom - card.frameRect.top, card.frameRect.bottom - card.frameRect.top - kFrameBand);
      photoColumn.resize(windowWidth);
      // The source column for each window column is worked out once rather than per pixel. A
      // 640-pixel photo in a 320-pixel window maps column 100 to 200; since i stays below
      // windowWidth, the result stays below the photo's width.
      for (long i = 0; i < windowWidth; ++i)
        photoColumn[i] = static_cast<int>(static_cast<long long>(i) * photo.width / windowWidth);
    }
  }

  for (int r = 0; r < height; ++r) {
    const long y = card.frameRect.top + r;
    if (y < 0 || y >= static_cast<long>(card.height)) continue;
    const uint8_t* source = frame.bytes() + frameStride * r;
    const uint8_t* weights = mask.bytes() + maskStride * r;
    uint8_t* target = composite + stride * (card.height - 1 - y);
    const bool photoRow = photoShown && r >= rowStart && r < rowEnd;
    const uint8_t* photoLine = nullptr;
    if (photoRow) {
      // Rows are rounded to the nearest, unlike columns, so the last ones can land one too far.
      // With 100 photo rows in a window 200 high, row 199 gives (100 + 19900) / 200 = 100, and the
      // clamp brings it back to 99.
      long long row = (windowHeight / 2 + static_cast<long long>(r - oy) * photo.height) / windowHeight;
      if (row > photo.height - 1) row = photo.height - 1;
      photoLine = photo.bytes + photo.stride * row;
    }
    for (int c = 0; c < width; ++c) {
      const long x = card.frameRect.left + c;
      if (x < 0 || x >= static_cast<long>(card.width)) continue;
      uint8_t* d = target + x * 3;
      // Starts as the wallpaper and stamp already composed; inside the photo window the photo
      // replaces them, so it covers the stamp there.
      uint8_t under[3] = {d[0], d[1], d[2]};
      if (photoRow && c >= columnStart && c < columnEnd) {
        Bgr p = readPhoto(photo, photoLine, photoColumn[c - ox]);
        under[0] = p.b, under[1] = p.g, under[2] = p.r;
      }
      const int weight = weights[c];  // 0 shows the frame, 255 what lies under it
      const uint8_t* f = source + c * 3;
      // The same rounding as Blend with the weights swapped, so 0 and 255 reproduce the frame and
      // the underlying pixel exactly.
      for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>((f[k] * (255 - weight) + under[k] * weight + 255) >> 8);
    }
  }
}

void DrawPlaceholder(HDC dc, const RECT& photoRect) {
  HFONT font = CreateScreenFont(18, 900, "Atril");
  HGDIOBJ oldFont = SelectObject(dc, font);
  COLORREF oldColour = SetTextColor(dc, RGB(255, 0, 0));
  int oldMode = SetBkMode(dc, TRANSPARENT);
  // DrawTextA takes a writable rectangle, so it gets a copy of the card's.
  RECT place = photoRect;
  DrawTextA(dc, "PUT PHOTO HERE!", -1, &place, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldColour);
  // The font must be out of the device context before it can be deleted.
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

// A new movable block of `headerBytes` followed by the composed card's rows
// (bottom row first, blue, green, red, padded to 4 bytes), unlocked; 0 when a
// layer is missing or smaller than its descriptor says, or memory runs out.
HGLOBAL ComposeBlock(const CardRecord& card, PhotoPixel readPhoto, size_t headerBytes) {
  // Only these three layers are required; stamp and photo may be absent.
  if (!card.frameImage || !card.wallpaperImage || !card.frameMaskImage) return nullptr;
  const uint32_t width = card.width, height = card.height;
  if (width == 0 || height == 0 || width > kMaxCardSide || height > kMaxCardSide) return nullptr;
  const size_t stride = CanvasStride(width);
  Locked background(card.wallpaperImage), frame(card.frameImage), frameMask(card.frameMaskImage);
  const int frameWidth = card.frameDesc.width, frameHeight = card.frameDesc.height;
  // The wallpaper buffer must be as large as the card and use the same stride. The mask is
  // measured by the frame's width and height because ComposeFrame walks both with the same
  // counters.
  if (!background.Holds(stride * height) || !frame.Holds(size_t(card.frameDesc.bytesPerLine) * frameHeight) ||
      card.frameDesc.bytesPerLine < size_t(frameWidth) * 3 ||
      !frameMask.Holds(size_t(card.frameMaskDesc.bytesPerLine) * frameHeight) ||
      card.frameMaskDesc.bytesPerLine < frameWidth) {
    return nullptr;
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, headerBytes + stride * height);
  if (!block) return nullptr;
  auto* composite = static_cast<uint8_t*>(GlobalLock(block)) + headerBytes;
  // Turns the picture over: in a card 3 rows high, wallpaper row 0 goes to composite row 2.
  for (uint32_t y = 0; y < height; ++y)
    std::memcpy(composite + stride * (height - 1 - y), background.bytes() + stride * y, stride);
  // The order matters: the frame blends with the pixels already present, so the stamp must be in
  // place first.
  ComposeStamp(card, composite, stride);
  ComposeFrame(card, composite, stride, readPhoto);
  GlobalUnlock(block);
  return block;
}

void ComposeScreen(HDC dc, CardRecord* card, PhotoPixel readPhoto) {
  HGLOBAL compositeBlock = ComposeBlock(*card, readPhoto, 0);
  // If composing fails, nothing is drawn, not even the placeholder.
  if (!compositeBlock) return;
  const uint32_t width = card->width, height = card->height;
  auto* composite = static_cast<uint8_t*>(GlobalLock(compositeBlock));
  // The composite is always 24 bits a pixel, so no colour table follows.
  BITMAPINFOHEADER header;
  FillDibHeader(&header, static_cast<int>(width), static_cast<int>(height), 24, nullptr);
  HPALETTE previous = nullptr;
  // The palette has to be selected and realized before the pixels are sent; previous also records
  // whether there is anything to restore afterwards.
  if (card->wallpaperTile.palette) {
    previous = SelectPalette(dc, card->wallpaperTile.palette, FALSE);
    RealizePalette(dc);
  }
  SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, composite, reinterpret_cast<BITMAPINFO*>(&header),
                    DIB_RGB_COLORS);
  if (previous) {
    SelectPalette(dc, previous, FALSE);
    RealizePalette(dc);
  }
  GlobalUnlock(compositeBlock);
  GlobalFree(compositeBlock);
  // Drawn straight onto the device context after the picture, so the placeholder never becomes
  // part of a printed or mailed card.
  if (!card->photoImage) DrawPlaceholder(dc, card->photoRect);
}

HGLOBAL ComposePrint(const CardRecord& card, PhotoPixel readPhoto) {
  // Room for the bare header is enough because FillDibHeader writes no colour table at 24 bits;
  // with a table it would overwrite the first rows.
  HGLOBAL block = ComposeBlock(card, readPhoto, sizeof(BITMAPINFOHEADER));
  if (!block) return nullptr;
  FillDibHeader(static_cast<BITMAPINFOHEADER*>(GlobalLock(block)), static_cast<int>(card.width),
                static_cast<int>(card.height), 24, nullptr);
  GlobalUnlock(block);
  return block;
}

// Burns every text field into the rows in one solid colour: each field is drawn
// in black on a white monochrome bitmap, so its letters have no blended edges,
// and every black bit takes the field's colour. Later fields win.
void BurnInFields(const CardRecord& card, uint8_t* composite) {
  if (!FieldList.entries) return;
  const int width = static_cast<int>(card.width), height = static_cast<int>(card.height);
  const size_t stride = CanvasStride(card.width);
  // Monochrome bitmap rows are padded to 16 bits for CreateBitmap and GetBitmapBits: 100 pixels
  // need 14 bytes, not 13.
  const size_t maskStride = 2 * ((static_cast<size_t>(width) + 15) / 16);
  std::vector<uint8_t> bits(maskStride * height, 0);
  HBITMAP bitmap = CreateBitmap(width, height, 1, 1, bits.data());
  HDC screen = GetDC(CanvasWindow);
  HDC dc = CreateCompatibleDC(screen);
  // The screen context serves only as a model for the memory context and can be released at once.
  ReleaseDC(CanvasWindow, screen);
  if (!bitmap || !dc) {
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    return;
  }
  const RECT whole = {0, 0, width, height};
  ForEachField([&](uint16_t, FieldListEntry& entry) {
    if (!entry.record.text) return;  // nothing to write
    HGDIOBJ old = SelectObject(dc, bitmap);
    // White sets every bit, which also wipes the previous field's letters.
    FillRect(dc, &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const COLORREF colour = entry.record.color;
    // The record itself is changed for the drawing, so its colour must be put back straight
    // afterwards.
    entry.record.color = 0;
    DrawTextField(dc, &entry.record);
    entry.record.color = colour;
    // The bitmap is taken out of the context before its bits are read.
    SelectObject(dc, old);
    GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data());
    const uint8_t blue = GetBValue(colour), green = GetGValue(colour), red = GetRValue(colour);
    for (int y = 0; y < height; ++y) {
      const uint8_t* line = bits.data() + maskStride * y;
      uint8_t* target = composite + stride * (height - 1 - y);
      for (int x = 0; x < width; ++x) {
        // A set bit is white background; only the clear bits, the letters, are written to the
        // card.
        if (line[x / 8] & (0x80 >> (x % 8))) continue;
        uint8_t* d = target + static_cast<size_t>(x) * 3;
        d[0] = blue, d[1] = green, d[2] = red;
      }
    }
  });
  DeleteDC(dc);
  DeleteObject(bitmap);
}

HGLOBAL ComposeMail(const CardRecord& card, PhotoPixel readPhoto) {
  // No header is reserved, so the rows start at the first byte of the block.
  HGLOBAL block = ComposeBlock(card, readPhoto, 0);
  if (!block) return nullptr;
  BurnInFields(card, static_cast<uint8_t*>(GlobalLock(block)));
  GlobalUnlock(block);
  return block;
}

}  // namespace

// The member called must fit the photo's bitsPerPixel, because the reader steps through the row by
// its own depth. Without a photo the choice makes no difference.
void ComposeScreen24(HWND, HDC dc, CardRecord* card) { ComposeScreen(dc, card, Pixel24); }
void ComposeScreen8(HWND, HDC dc, CardRecord* card) { ComposeScreen(dc, card, Pixel8); }
void ComposeScreen1(HWND, HDC dc, CardRecord* card) { ComposeScreen(dc, card, Pixel1); }
// The block comes back unlocked and the caller has to free it; the same holds for the mail
// members.
HGLOBAL ComposePrint24(CardRecord* card) { return ComposePrint(*card, Pixel24); }
HGLOBAL ComposePrint8(CardRecord* card) { return ComposePrint(*card, Pixel8); }
HGLOBAL ComposePrint1(CardRecord* card) { return ComposePrint(*card, Pixel1); }
HGLOBAL ComposeMail24(CardRecord* card) { return ComposeMail(*card, Pixel24); }
HGLOBAL ComposeMail8(CardRecord* card) { return ComposeMail(*card, Pixel8); }
HGLOBAL ComposeMail1(CardRecord* card) { return ComposeMail(*card, Pixel1); }

void FillDibHeader(BITMAPINFOHEADER* header, int width, int height, int bitsPerPixel, HPALETTE) {
  std::memset(header, 0, sizeof *header);
  header->biSize = sizeof *header;
  header->biWidth = width;
  header->biHeight = height;
  header->biPlanes = 1;
  header->biBitCount = static_cast<WORD>(bitsPerPixel);
  header->biCompression = BI_RGB;
  // Each row is rounded up to 32 bits: 10 pixels at 24 bits are 240 bits, which become 8 words or
  // 32 bytes, times the height.
  header->biSizeImage = static_cast<DWORD>((static_cast<long long>(width) * bitsPerPixel + 31) / 32 * 4 * height);
  // Only written to at 1 or 8 bits, which is why 24-bit callers may pass a header with nothing
  // behind it.
  auto* table = reinterpret_cast<RGBQUAD*>(header + 1);
  if (bitsPerPixel == 1) {
    table[0] = {0, 0, 0, 0};
    table[1] = {255, 255, 255, 0};
  } else if (bitsPerPixel == 8) {
    // Each index is its own grey level, so a stored byte reads directly as brightness.
    for (int i = 0; i < 256; ++i) table[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
  }
}

HGLOBAL LoadResourceMask(int resourceId, ImageDesc* desc) {
  HRSRC found = FindResourceA(AppInstance, MAKEINTRESOURCEA(resourceId), MAKEINTRESOURCEA(2) /* bitmap */);
  if (!found) return nullptr;
  HGLOBAL loaded = LoadResource(AppInstance, found);
  const auto* bytes = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
  const DWORD size = SizeofResource(AppInstance, found);
  // A bitmap resource has no file header; its data begins with the info header.
  if (!bytes || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(bytes);
  // A negative height marks a bitmap stored top row first; only the size is used here.
  const long width = header->biWidth, height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  // The width limit leaves room for rounding up to a multiple of 8 within the 16-bit fields:
  // 0xFFF0 is already such a multiple.
  if (width <= 0 || width > 0xFFF0 || height <= 0 || height > 0xFFFF) return nullptr;
  desc->bytesPerLine = static_cast<uint16_t>((width + 7) & ~7L);
  desc->width = static_cast<uint16_t>(width);
  desc->height = static_cast<uint16_t>(height);
  desc->planes = 1;
  desc->bitsPerPixel = static_cast<uint8_t>(header->biBitCount);
  desc->resolution = 72;
  const size_t blockSize = static_cast<size_t>(desc->bytesPerLine) * height;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, blockSize);
  if (!block) return nullptr;
  // The pixels are expected behind a full 256-entry table, at byte 40 + 1024 = 1064, whatever
  // colour count the header gives.
  constexpr DWORD kPixelStart = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);
  size_t pixels = size > kPixelStart ? size - kPixelStart : 0;
  // The copy is held to the resource's remaining bytes, the bitmap's 4-byte-padded rows and the
  // new block, whichever is smallest; bytes not copied stay zero from the allocation.
  pixels = std::min(pixels, static_cast<size_t>((width + 3) & ~3L) * static_cast<size_t>(height));
  pixels = std::min(pixels, blockSize);
  auto* target = static_cast<uint8_t*>(GlobalLock(block));
  if (pixels) std::memcpy(target, bytes + kPixelStart, pixels);
  GlobalUnlock(block);
  return block;
}

int StampMaskResourceFor(const RECT& stampRect) {
  // Adding 1 to both sides does not alter the comparison; a square stamp gets 201.
  return (stampRect.right - stampRect.left + 1) > (stampRect.bottom - stampRect.top + 1) ? 200 : 201;
}

void InvertCornerHandles(HDC dc, const RECT* rect) {
  const POINT corners[] = {{rect->left, rect->top}, {rect->right, rect->top}, {rect->right, rect->bottom},
                           {rect->left, rect->bottom}};
  // Inverting twice restores the pixels, so a second call with the same rectangle removes the
  // handles. Each square is centred on its corner: at x = 100 it covers 95 to 104.
  for (POINT corner : corners) PatBlt(dc, corner.x - 5, corner.y - 5, 10, 10, DSTINVERT);
}
