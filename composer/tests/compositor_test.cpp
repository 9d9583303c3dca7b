// The screen compositors drawn on memory bitmaps and compared pixel by pixel
// with a reference laid out here from the layer rules: wallpaper, stamp, frame
// and photo of each depth, stretched photos, the placeholder, damaged layers.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bitmaps.h"
#include "compositor.h"
#include "fieldlist.h"
#include "glenvo.h"
#include "testsupport.h"

namespace {

// Ints, so the blending sums cannot overflow a byte. Reference works in blue, green, red order and
// turns the result round when it returns.
struct Rgb {
  int r, g, b;
};

// A block filled from a function of (column, row) per byte of each row.
HGLOBAL Block(size_t stride, int rows, const std::function<uint8_t(size_t, int)>& byte) {
  // The caller owns the block. Padding bytes at the ends of rows are filled by the function too,
  // so code that mistakes the stride reads wrong values instead of zeros.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, stride * rows);
  auto* p = static_cast<uint8_t*>(GlobalLock(block));
  for (int y = 0; y < rows; ++y)
    for (size_t i = 0; i < stride; ++i) p[stride * y + i] = byte(i, y);
  GlobalUnlock(block);
  return block;
}

// Rows of 24-bit pixels are padded to a multiple of 4 bytes: 41 pixels take 123 bytes and are
// stored as 124.
size_t Stride24(int width) { return (size_t(width) * 3 + 3) & ~size_t(3); }

// The layers of a test card, freed with it.
struct TestCard {
  // The card owns its handles. A test that frees one itself must set it to null or put another in
  // its place, or the destructor frees it twice.
  CardRecord card = {};
  // 0 means no photo. Compose, PrintFor and MailFor choose by this depth, and Reference decodes
  // the photo by it.
  int photoBits = 0;
  ~TestCard() {
    for (HGLOBAL block : {card.wallpaperImage, card.stampImage, card.stampMaskImage, card.photoImage,
                          card.frameImage, card.frameMaskImage})
      if (block) GlobalFree(block);
    // The palette is a GDI object, not a global memory block, hence DeleteObject.
    if (card.photoDesc.palette) DeleteObject(card.photoDesc.palette);
  }
};

void MakeCard(TestCard* t, int width, int height) {
  CardRecord& c = t->card;
  c.width = width;
  c.height = height;
  c.wallpaperTile.bitsPerPixel = 24;
  // The sum wraps at 256, which gives neighbouring pixels and rows different values, so a picture
  // shifted by one pixel does not match.
  c.wallpaperImage = Block(Stride24(width), height, [](size_t i, int y) { return uint8_t(i * 3 + y * 5); });
}

// The frame's right and bottom are exclusive here: {10, 10, 170, 150} is a frame of 160 x 140.
// Style 0 opens the whole mask; the other style has a solid border 8 pixels wide around mixed
// values.
void AddFrame(TestCard* t, RECT rect, int maskStyle) {
  CardRecord& c = t->card;
  c.frameRect = rect;
  int w = rect.right - rect.left, h = rect.bottom - rect.top;
  c.frameDesc = {};
  c.frameDesc.width = uint16_t(w);
  c.frameDesc.height = uint16_t(h);
  c.frameDesc.bitsPerPixel = 24;
  c.frameDesc.bytesPerLine = uint16_t(Stride24(w));
  c.frameImage = Block(Stride24(w), h, [](size_t i, int y) { return uint8_t(200 - i - y * 2); });
  c.frameMaskDesc = c.frameDesc;
  c.frameMaskDesc.bitsPerPixel = 8;
  c.frameMaskDesc.bytesPerLine = uint16_t((w + 3) & ~3);
  c.frameMaskImage = Block((w + 3) & ~3, h, [=](size_t x, int y) -> uint8_t {
    if (maskStyle == 0) return 255;                        // open everywhere
    if (x < 8 || y < 8 || x >= size_t(w) - 8 || y >= h - 8) return 0;  // solid border
    return uint8_t(x * 37 + y * 11);                       // everything in between
  });
}

void AddStamp(TestCard* t, int left, int top, int w, int h) {
  CardRecord& c = t->card;
  // Unlike the frame's, the stamp's right and bottom are its last column and row: 40 x 30 at (150,
  // 5) gives right 189 and bottom 34.
  c.stampRect = {left, top, left + w - 1, top + h - 1};
  c.stampDesc = {};
  c.stampDesc.width = uint16_t(w);
  c.stampDesc.height = uint16_t(h);
  c.stampDesc.bitsPerPixel = 24;
  c.stampDesc.bytesPerLine = uint16_t(Stride24(w));
  c.stampImage = Block(Stride24(w), h, [](size_t i, int y) { return uint8_t(i * 7 + y); });
  // Mask rows are padded to 4 bytes, one byte a pixel. No descriptor is stored for them, so
  // Reference derives the same stride from the stamp's width.
  c.stampMaskImage = Block((w + 3) & ~3, h, [](size_t x, int y) { return uint8_t(x * 50 + y * 20); });
}

void AddPhoto(TestCard* t, RECT window, int w, int h, int bits) {
  CardRecord& c = t->card;
  c.photoRect = window;
  c.photoDesc = {};
  c.photoDesc.width = uint16_t(w);
  c.photoDesc.height = uint16_t(h);
  c.photoDesc.bitsPerPixel = uint8_t(bits);
  // Whole 32-bit units for any depth: 37 pixels of 1 bit need two units, 8 bytes, and 23 pixels of
  // 8 bits need six, 24 bytes.
  size_t stride = (size_t(w) * bits + 31) / 32 * 4;
  c.photoDesc.bytesPerLine = uint16_t(stride);
  c.photoImage = Block(stride, h, [](size_t i, int y) { return uint8_t(i * 13 + y * 29 + 1); });
  t->photoBits = bits;
  if (bits == 8 || bits == 1) {
    PALETTEENTRY entries[256];
    // The three channels run differently, so red and blue exchanged or a wrong index changes the
    // colour.
    for (int i = 0; i < 256; ++i) entries[i] = {BYTE(i), BYTE(255 - i), BYTE(i / 3), 0};
    c.photoDesc.palette = CreatePalette256(entries);  // ignored for 1 bit
  }
}

// Locks and unlocks for each byte, which is slow but leaves Reference without pointers to keep.
// The offset is not checked, so callers must stay inside the block.
uint8_t ByteOf(HGLOBAL block, size_t offset) {
  auto* p = static_cast<uint8_t*>(GlobalLock(block));
  uint8_t v = p[offset];
  GlobalUnlock(block);
  return v;
}

// The card as the layer rules lay it, pixel by pixel.
Rgb Reference(const TestCard& t, int x, int y) {
  const CardRecord& c = t.card;
  size_t o = Stride24(c.width) * y + x * 3;
  int px[3] = {ByteOf(c.wallpaperImage, o), ByteOf(c.wallpaperImage, o + 1), ByteOf(c.wallpaperImage, o + 2)};
  if (c.stampImage) {
    int sc = x - c.stampRect.left, sr = y - c.stampRect.top;
    // The stamp's extent comes from its descriptor, not from stampRect, whose edges are inclusive.
    if (sc >= 0 && sr >= 0 && sc < c.stampDesc.width && sr < c.stampDesc.height) {
      int a = ByteOf(c.stampMaskImage, ((c.stampDesc.width + 3) & ~3) * sr + sc);
      for (int k = 0; k < 3; ++k) {
        int s = ByteOf(c.stampImage, Stride24(c.stampDesc.width) * sr + sc * 3 + k);
        // Adding 255 before dividing by 256 makes both ends exact: for mask 255 and value 200 it
        // is 51255 / 256 = 200. In between, value 200 over 100 with mask 128 gives 38555 / 256 =
        // 150.
        px[k] = (s * a + px[k] * (255 - a) + 255) / 256;
      }
    }
  }
  int fc = x - c.frameRect.left, fr = y - c.frameRect.top;
  if (fc >= 0 && fr >= 0 && fc < c.frameDesc.width && fr < c.frameDesc.height) {
    // What shows through the frame is the wallpaper with the stamp on it, unless the photo takes
    // its place below.
    int under[3] = {px[0], px[1], px[2]};
    const RECT& w = c.photoRect;
    int fw = c.frameRect.right - c.frameRect.left, fh = c.frameRect.bottom - c.frameRect.top;
    // The photo shows only where its rectangle and the frame less a 30-pixel band on each side
    // overlap. A photo rectangle as large as the frame is therefore still cut to the inner part.
    bool inWindow = c.photoImage && x >= w.left && x < w.right && y >= w.top && y < w.bottom && fc >= 30 &&
                    fr >= 30 && fc < fw - 30 && fr < fh - 30;
    if (inWindow) {
      int winW = w.right - w.left, winH = w.bottom - w.top;
      // Columns are rounded down while rows are rounded to the nearest. With 10 photo rows shown
      // 40 high, window row 1 gives 30 / 40 = 0 and row 2 gives 40 / 40 = 1.
      int pc = (x - w.left) * c.photoDesc.width / winW;
      int pr = (winH / 2 + (y - w.top) * c.photoDesc.height) / winH;
      // Rounding can go one past the end: window row 39 of the same example gives 410 / 40 = 10,
      // which is brought back to row 9.
      if (pr >= c.photoDesc.height) pr = c.photoDesc.height - 1;
      size_t row = size_t(c.photoDesc.bytesPerLine) * pr;
      if (t.photoBits == 24) {
        for (int k = 0; k < 3; ++k) under[k] = ByteOf(c.photoImage, row + pc * 3 + k);
      } else if (t.photoBits == 8) {
        PALETTEENTRY e;
        GetPaletteEntries(c.photoDesc.palette, ByteOf(c.photoImage, row + pc), 1, &e);
        // Palette entries name their channels, whereas the working order here is blue, green, red.
        under[0] = e.peBlue, under[1] = e.peGreen, under[2] = e.peRed;
      } else {
        // The leftmost pixel is the highest bit: column 10 is in byte 1, shifted right by 5. A set
        // bit is white and a clear one black, whatever the palette says.
        int bit = (ByteOf(c.photoImage, row + pc / 8) >> (7 - pc % 8)) & 1;
        under[0] = under[1] = under[2] = bit ? 255 : 0;
      }
    }
    int m = ByteOf(c.frameMaskImage, size_t(c.frameMaskDesc.bytesPerLine) * fr + fc);
    for (int k = 0; k < 3; ++k) {
      int f = ByteOf(c.frameImage, size_t(c.frameDesc.bytesPerLine) * fr + fc * 3 + k);
      // The mask works the other way round from the stamp's: 255 shows what lies under the frame
      // and 0 shows the frame itself.
      px[k] = (f * (255 - m) + under[k] * m + 255) / 256;
    }
  }
  return {px[2], px[1], px[0]};
}

// A card without a photo, depth 0, goes through the 24-bit compositor.
void Compose(TestCard* t, MemoryBitmap* canvas) {
  switch (t->photoBits) {
    case 8: ComposeScreen8(nullptr, canvas->dc(), &t->card); break;
    case 1: ComposeScreen1(nullptr, canvas->dc(), &t->card); break;
    default: ComposeScreen24(nullptr, canvas->dc(), &t->card); break;
  }
  // GDI may still hold drawing back, and At reads the bitmap's memory without flushing.
  GdiFlush();
}

// Number of card pixels that differ from the reference, outside `skip`.
int Mismatches(TestCard& t, MemoryBitmap& canvas, RECT skip, std::string* first) {
  int count = 0;
  for (int y = 0; y < int(t.card.height); ++y)
    for (int x = 0; x < int(t.card.width); ++x) {
      POINT p = {x, y};
      // PtInRect leaves out the right and bottom edges and finds nothing in an empty rectangle, so
      // {0, 0, 0, 0} skips no pixel.
      if (PtInRect(&skip, p)) continue;
      Rgb want = Reference(t, x, y);
      if (canvas.At(x, y) != RGB(want.r, want.g, want.b)) {
        // Only the first difference is recorded, as "x,y" for the failure message; the others are
        // just counted.
        if (count++ == 0 && first) *first = std::to_string(x) + "," + std::to_string(y);
      }
    }
  return count;
}

class CompositorTest : public ::testing::Test {
 protected:
  void SetUp() override { InitComposerForTest(); }
};

TEST_F(CompositorTest, LayersMatchTheReference) {
  struct Case {
    const char* name;
    int photoBits;       // 0: no photo
    RECT window;         // photo rectangle
    int photoW, photoH;
    bool stamp;
    int maskStyle;
  } cases[] = {
      {"frame over wallpaper, no photo", 0, {50, 50, 110, 100}, 0, 0, false, 1},
      {"24-bit photo at its size", 24, {45, 40, 125, 110}, 80, 70, true, 1},
      {"24-bit photo shrunk, frame open everywhere", 24, {35, 35, 140, 125}, 211, 177, true, 0},
      {"8-bit photo stretched", 8, {40, 40, 120, 120}, 23, 10, true, 1},
      {"1-bit photo ignores its palette", 1, {40, 40, 130, 110}, 37, 29, false, 0},
      {"photo window beyond the frame's band", 24, {10, 10, 170, 150}, 50, 40, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestCard t;
    MakeCard(&t, 200, 160);
    AddFrame(&t, {10, 10, 170, 150}, c.maskStyle);
    if (c.stamp) AddStamp(&t, 150, 5, 40, 30);  // overlaps the frame's edge
    if (c.photoBits) {
      AddPhoto(&t, c.window, c.photoW, c.photoH, c.photoBits);
    } else {
      // The rectangle is needed without a photo too, since the placeholder goes there.
      t.card.photoRect = c.window;
    }
    MemoryBitmap canvas(200, 160);
    // The canvas starts in one flat colour, so pixels the compositor fails to paint differ from
    // the reference instead of being black by chance.
    canvas.Fill(RGB(1, 2, 3));
    Compose(&t, &canvas);
    std::string first;
    RECT skip = c.photoBits ? RECT{0, 0, 0, 0} : c.window;  // the placeholder is written there
    EXPECT_EQ(Mismatches(t, canvas, skip, &first), 0) << "first at " << first;
    if (!c.photoBits) {
      EXPECT_TRUE(canvas.Has(RGB(255, 0, 0))) << "the placeholder is written in red";
    }
  }
}

TEST_F(CompositorTest, ExactMasksAndTheTallStretch) {
  // Mask 255 gives the stamp pixel exactly and 0 the background; an open frame
  // mask shows the photo, inside the band it shows what lies under the frame.
  TestCard t;
  MakeCard(&t, 160, 120);
  // An open mask over the whole card passes the stamp and the wallpaper through unchanged, so
  // their bytes can be compared directly.
  AddFrame(&t, {0, 0, 160, 120}, 0);
  AddStamp(&t, 2, 2, 20, 20);
  auto* mask = static_cast<uint8_t*>(GlobalLock(t.card.stampMaskImage));
  // A mask row is 20 bytes, so the upper ten rows of the stamp are solid and the lower ten are
  // clear.
  std::memset(mask, 255, 20 * 10);
  std::memset(mask + 20 * 10, 0, 20 * 10);
  GlobalUnlock(t.card.stampMaskImage);
  AddPhoto(&t, {40, 30, 120, 70}, 30, 10, 24);  // 10 rows shown 40 high
  MemoryBitmap canvas(160, 120);
  Compose(&t, &canvas);
  std::string first;
  EXPECT_EQ(Mismatches(t, canvas, {0, 0, 0, 0}, &first), 0) << first;
  uint8_t* stamp = static_cast<uint8_t*>(GlobalLock(t.card.stampImage));
  // Canvas (5, 5) is column 3, row 3 of the stamp placed at (2, 2), in its solid half. Rows are 60
  // bytes, and the blue byte comes first.
  EXPECT_EQ(canvas.At(5, 5), RGB(stamp[Stride24(20) * 3 + 3 * 3 + 2], stamp[Stride24(20) * 3 + 3 * 3 + 1],
                                 stamp[Stride24(20) * 3 + 3 * 3]));
  GlobalUnlock(t.card.stampImage);
  auto* back = static_cast<uint8_t*>(GlobalLock(t.card.wallpaperImage));
  // Canvas (5, 15) falls on stamp row 13, in the clear half, so the wallpaper's own bytes 15 to 17
  // of that row are expected.
  EXPECT_EQ(canvas.At(5, 15), RGB(back[Stride24(160) * 15 + 17], back[Stride24(160) * 15 + 16],
                                  back[Stride24(160) * 15 + 15]));
  // The last window rows read the photo's last row.
  auto* photo = static_cast<uint8_t*>(GlobalLock(t.card.photoImage));
  const uint8_t* last = photo + t.card.photoDesc.bytesPerLine * 9;
  // Row 69 is the window's last, number 39, whose rounded photo row 10 has to be held at 9.
  EXPECT_EQ(canvas.At(40, 69), RGB(last[2], last[1], last[0]));
  GlobalUnlock(t.card.photoImage);
  // Inside the 30-pixel band the open mask shows the wallpaper, not the photo.
  EXPECT_EQ(canvas.At(40, 29), RGB(back[Stride24(160) * 29 + 122], back[Stride24(160) * 29 + 121],
                                   back[Stride24(160) * 29 + 120]));
  GlobalUnlock(t.card.wallpaperImage);
}

// The rows of a print or mail result against the layer rules, pixel by pixel.
int RowMismatches(const TestCard& t, const uint8_t* rows, std::string* first) {
  int count = 0;
  const CardRecord& c = t.card;
  for (int y = 0; y < int(c.height); ++y)
    for (int x = 0; x < int(c.width); ++x) {
      // These rows are stored bottom first: on a card 110 high, y = 0 is stored as row 109.
      const uint8_t* p = rows + Stride24(c.width) * (c.height - 1 - y) + x * 3;
      Rgb want = Reference(t, x, y);
      if (p[2] != want.r || p[1] != want.g || p[0] != want.b) {
        if (count++ == 0 && first) *first = std::to_string(x) + "," + std::to_string(y);
      }
    }
  return count;
}

using Composer = HGLOBAL (*)(CardRecord*);
// Depth 0 falls to the 24-bit function, as it does in Compose.
Composer PrintFor(int bits) { return bits == 8 ? ComposePrint8 : bits == 1 ? ComposePrint1 : ComposePrint24; }
Composer MailFor(int bits) { return bits == 8 ? ComposeMail8 : bits == 1 ? ComposeMail1 : ComposeMail24; }

TEST_F(CompositorTest, PrintAndMailPicturesFollowTheLayers) {
  ResetCard();
  FreeFieldList();  // no text field list: the mail rows are the bare composite
  // The handle is cleared after the list is freed, so nothing uses the old block. InitFieldList at
  // the end gives later tests a list again.
  FieldList.entries = nullptr;
  for (int bits : {0, 24, 8, 1}) {
    SCOPED_TRACE("photo depth " + std::to_string(bits));
    TestCard t;
    MakeCard(&t, 150, 110);
    AddFrame(&t, {5, 5, 140, 105}, 1);
    AddStamp(&t, 120, 2, 30, 24);
    if (bits) AddPhoto(&t, {36, 36, 110, 80}, 41, 23, bits);
    else t.card.photoRect = {36, 36, 110, 80};

    HGLOBAL print = PrintFor(bits)(&t.card);
    ASSERT_NE(print, nullptr);
    const size_t rowsSize = Stride24(150) * 110;
    // The print block is a 40-byte header followed directly by the rows, with no colour table: 452
    // * 110 + 40 = 49760 bytes for this card.
    ASSERT_EQ(GlobalSize(print), 40 + rowsSize);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(print));
    EXPECT_EQ(header->biSize, 40u);
    EXPECT_EQ(header->biWidth, 150);
    // A positive height means that the bottom row comes first, which is the order RowMismatches
    // reads.
    EXPECT_EQ(header->biHeight, 110);
    EXPECT_EQ(header->biBitCount, 24);
    EXPECT_EQ(header->biSizeImage, rowsSize);
    std::string first;
    // No area is skipped, not even without a photo: the placeholder belongs to the screen and must
    // not be printed.
    EXPECT_EQ(RowMismatches(t, reinterpret_cast<uint8_t*>(header) + 40, &first), 0) << "print, first at " << first;
    GlobalUnlock(print);
    GlobalFree(print);

    HGLOBAL mail = MailFor(bits)(&t.card);
    ASSERT_NE(mail, nullptr);
    // The mail block has no header: its first byte is the blue of the bottom left pixel.
    ASSERT_EQ(GlobalSize(mail), rowsSize);
    EXPECT_EQ(RowMismatches(t, static_cast<uint8_t*>(GlobalLock(mail)), &first), 0) << "mail, first at " << first;
    GlobalUnlock(mail);
    GlobalFree(mail);
  }
  InitFieldList();
}

// The mail reference: each live field drawn black on its own 1-bit picture,
// whose black pixels take the field's colour, in chain order.
void BurnReference(const TestCard& t, std::vector<uint8_t>* rows) {
  const int w = t.card.width, h = t.card.height;
  // BITMAPINFO has room for one colour only, and a 1-bit picture needs two. Entry 0 stays black
  // from the zeroed struct and entry 1 is set to white.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
  } info = {};
  // The negative height puts the top row first, so y indexes the mask directly, while the card's
  // rows below are counted from the bottom.
  info.header = {sizeof(BITMAPINFOHEADER), w, -h, 1, 1, BI_RGB};
  info.colours[1] = {255, 255, 255, 0};
  uint8_t* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                    reinterpret_cast<void**>(&bits), nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const int stride = (w + 31) / 32 * 4;
  ForEachField([&](uint16_t, FieldListEntry& entry) {
    // A copy, so blackening the colour for the drawing does not reach the field in the list.
    TextFieldRecord record = entry.record;
    const COLORREF colour = record.color;
    // Back to white for each field, otherwise the letters of the fields before would be painted
    // again in this one's colour.
    std::memset(bits, 0xFF, size_t(stride) * h);
    record.color = 0;
    DrawTextField(dc, &record);
    GdiFlush();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (!(bits[stride * y + x / 8] & (0x80 >> (x % 8)))) {
          // Pixels are overwritten, not blended. Where letters of two fields meet, the one visited
          // later remains.
          uint8_t* p = rows->data() + Stride24(w) * (h - 1 - y) + x * 3;
          p[0] = GetBValue(colour), p[1] = GetGValue(colour), p[2] = GetRValue(colour);
        }
  });
  // The bitmap is taken out of the device context before both are deleted; GDI does not delete a
  // bitmap that is still selected.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST_F(CompositorTest, MailBurnsEachFieldInItsOwnSolidColour) {
  ResetCard();
  const COLORREF red = RGB(250, 1, 2), green = RGB(3, 240, 4), blue = RGB(5, 6, 230), grey = RGB(7, 8, 9);
  auto add = [](const char* text, RECT rect, COLORREF colour, int points) {
    uint16_t index = AddTextField("F", {text, "second line"}, rect);
    TextFieldRecord record;
    GetField(index, &record);
    record.color = colour;
    record.font.lfHeight = points;
    record.font.lfWeight = FW_BOLD;
    lstrcpyA(record.font.lfFaceName, "Liberation Sans");
    SetField(index, &record);
    return index;
  };
  add("Greetings", {10, 10, 190, 60}, red, 20);
  uint16_t hidden = add("DELETED", {10, 70, 190, 120}, grey, 20);
  add("Overlap", {20, 60, 190, 140}, green, 28);
  add("Overlap", {20, 60, 190, 140}, blue, 28);  // the same letters again: the later field wins
  {
    auto* entries = static_cast<FieldListEntry*>(GlobalLock(FieldList.entries));
    entries[hidden].flags |= kFieldDeleted;
    GlobalUnlock(FieldList.entries);
  }
  for (int bits : {24, 8, 1}) {
    SCOPED_TRACE("photo depth " + std::to_string(bits));
    TestCard t;
    MakeCard(&t, 200, 150);
    AddFrame(&t, {0, 0, 200, 150}, 1);
    AddPhoto(&t, {40, 40, 160, 110}, 30, 20, bits);
    HGLOBAL print = PrintFor(bits)(&t.card);
    ASSERT_NE(print, nullptr);
    const size_t size = Stride24(200) * 150;
    std::vector<uint8_t> want(size);
    // The print rows, past their 40-byte header, are the picture on which BurnReference lays the
    // expected text.
    std::memcpy(want.data(), static_cast<uint8_t*>(GlobalLock(print)) + 40, size);
    GlobalUnlock(print);
    GlobalFree(print);
    // The deleted field's colour may occur in the picture itself (rows here have no padding).
    int greyBefore = 0;
    // Steps of 3 stay on pixel borders because 200 pixels take 600 bytes, already a multiple of 4.
    for (size_t i = 0; i + 3 <= size; i += 3) greyBefore += RGB(want[i + 2], want[i + 1], want[i]) == grey;
    BurnReference(t, &want);

    HGLOBAL mail = MailFor(bits)(&t.card);
    ASSERT_NE(mail, nullptr);
    auto* got = static_cast<uint8_t*>(GlobalLock(mail));
    int counts[4] = {}, wrong = 0;
    const COLORREF colours[4] = {red, green, blue, grey};
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x) {
        const uint8_t* p = got + Stride24(200) * y + x * 3;
        const uint8_t* q = want.data() + Stride24(200) * y + x * 3;
        // At most three pixels are reported for each depth. Both buffers are bottom first, so 149
        // - y gives the row as counted from the top.
        if (std::memcmp(p, q, 3) != 0 && wrong++ < 3) ADD_FAILURE() << "at " << x << "," << 149 - y;
        for (int k = 0; k < 4; ++k) counts[k] += RGB(p[2], p[1], p[0]) == colours[k];
      }
    GlobalUnlock(mail);
    GlobalFree(mail);
    // Without a minimum, text that was drawn in neither picture would pass as a match.
    EXPECT_GT(counts[0], 100) << "the first field's letters";
    // The blue field repeats the green one's letters exactly. Green left at their edges would mean
    // that colours were mixed there instead of set solid.
    EXPECT_EQ(counts[1], 0) << "covered by the later field";
    EXPECT_GT(counts[2], 100) << "the later field's letters";
    EXPECT_EQ(counts[3], greyBefore) << "the deleted field";
  }
  // The field colours are the fields' own again afterwards.
  TextFieldRecord record;
  GetField(0, &record);
  // Composing must leave the list's records as they were, whatever colours it needs while drawing
  // the letters.
  EXPECT_EQ(record.color, red);
  ResetCard();
}

TEST_F(CompositorTest, MissingOrDamagedLayersPaintNothing) {
  struct Case {
    const char* name;
    std::function<void(TestCard*)> damage;
  } cases[] = {
      {"no frame", [](TestCard* t) { GlobalFree(t->card.frameImage), t->card.frameImage = nullptr; }},
      {"no frame mask", [](TestCard* t) { GlobalFree(t->card.frameMaskImage), t->card.frameMaskImage = nullptr; }},
      {"no background", [](TestCard* t) { GlobalFree(t->card.wallpaperImage), t->card.wallpaperImage = nullptr; }},
      {"frame taller than its block", [](TestCard* t) { t->card.frameDesc.height = 4000; }},
      {"frame rows shorter than its width", [](TestCard* t) { t->card.frameDesc.bytesPerLine = 12; }},
      {"card larger than its background", [](TestCard* t) { t->card.height = 2000; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestCard t;
    MakeCard(&t, 120, 100);
    AddFrame(&t, {0, 0, 120, 100}, 1);
    // Gives the placeholder a place on the card, so that its absence below means something.
    t.card.photoRect = {40, 40, 80, 60};
    // The last three cases change only the stated sizes and leave the blocks alone: 4000 frame
    // rows of 360 bytes would need 1440000 bytes where 36000 are held.
    c.damage(&t);
    MemoryBitmap canvas(120, 100);
    canvas.Fill(RGB(9, 9, 9));
    Compose(&t, &canvas);
    // Bounds gives a right edge of at least 1 as soon as any pixel differs, so 0 means that the
    // canvas is untouched.
    EXPECT_EQ(canvas.Bounds(RGB(9, 9, 9)).right, 0) << "not even the placeholder";
    // Nor is there a picture to print or mail.
    for (Composer compose : {ComposePrint24, ComposePrint8, ComposePrint1, ComposeMail24, ComposeMail8, ComposeMail1})
      EXPECT_EQ(compose(&t.card), nullptr);
  }
}

TEST_F(CompositorTest, LayersOffTheCardAreCutAndDamagedPhotosAndStampsLeftOut) {
  TestCard t;
  MakeCard(&t, 100, 80);
  AddFrame(&t, {-20, -10, 140, 120}, 0);  // larger than the card on every side
  // Only the stamp's first 10 columns and 10 rows lie on the 100 x 80 card.
  AddStamp(&t, 90, 70, 40, 30);
  AddPhoto(&t, {20, 25, 90, 70}, 64, 48, 24);
  t.card.photoDesc.height = 3000;  // more rows than the block holds: the photo is left out
  GlobalFree(t.card.stampMaskImage);
  // Eight bytes stand in for a mask of 40 x 30, so only the first eight pixels of the stamp's top
  // row have a mask value.
  t.card.stampMaskImage = Block(4, 2, [](size_t, int) { return uint8_t(255); });  // short mask
  MemoryBitmap canvas(100, 80);
  Compose(&t, &canvas);
  // Stamp pixels past the mask's bytes keep the background; the frame covers
  // the rest with its mask open, and no photo is read.
  HGLOBAL photo = t.card.photoImage;
  // The handle is set aside so that Reference leaves the photo out. It goes back at the end for
  // the destructor to free.
  t.card.photoImage = nullptr;
  std::string first;
  // The reference without photo; the short mask reads as closed past its end.
  GlobalFree(t.card.stampMaskImage);
  // A full-sized mask with the same first eight bytes and zeros after them, because Reference does
  // not check offsets and would read past the short block.
  t.card.stampMaskImage = Block(40, 30, [](size_t x, int y) { return uint8_t(y * 40 + x < 8 ? 255 : 0); });
  EXPECT_EQ(Mismatches(t, canvas, {0, 0, 0, 0}, &first), 0) << first;
  t.card.photoImage = photo;
}

// A stamp slot emptied for the undo record keeps its old size but has no
// picture: the card composes as one without a stamp.
TEST_F(CompositorTest, AnEmptyStampSlotIsLeftOut) {
  TestCard t;
  MakeCard(&t, 100, 80);
  AddFrame(&t, {0, 0, 100, 80}, 0);
  AddStamp(&t, 10, 10, 40, 30);
  GlobalFree(t.card.stampImage);
  // The stamp's mask, descriptor and rectangle all stay; the missing picture alone has to be
  // enough to leave the stamp out.
  t.card.stampImage = nullptr;
  MemoryBitmap canvas(100, 80);
  Compose(&t, &canvas);
  std::string first;
  EXPECT_EQ(Mismatches(t, canvas, {0, 0, 0, 0}, &first), 0) << first;
  HGLOBAL print = ComposePrint24(&t.card);
  // An empty stamp slot is no failure, unlike a missing frame or background, for which the
  // composers return null.
  EXPECT_NE(print, nullptr);
  if (print) GlobalFree(print);
}

TEST_F(CompositorTest, StampMasksComeFromTheProgramsBitmaps) {
  struct Case {
    int id;
    int width, height;
  } cases[] = {{200, 97, 88}, {201, 88, 97}};
  for (const Case& c : cases) {
    ImageDesc desc = {};
    HGLOBAL mask = LoadResourceMask(c.id, &desc);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(desc.width, c.width);
    EXPECT_EQ(desc.height, c.height);
    // The stated row length is rounded up to 8, but the rows checked below lie at a stride rounded
    // up to 4. For a width of 97 these are 104 and 100.
    EXPECT_EQ(desc.bytesPerLine, (c.width + 7) & ~7);
    EXPECT_EQ(desc.bitsPerPixel, 8);
    EXPECT_EQ(desc.planes, 1);
    EXPECT_EQ(desc.resolution, 72);
    ASSERT_EQ(GlobalSize(mask), size_t(desc.bytesPerLine) * c.height);
    auto* bytes = static_cast<uint8_t*>(GlobalLock(mask));
    // For mask 200 the rows fill 100 * 88 = 8800 of the block's 9152 bytes, and the last 352 must
    // be zero. For 201 both strides are 88 and nothing is left over.
    const size_t stride = (c.width + 3) & ~3, held = stride * c.height;
    EXPECT_EQ(bytes[stride * (c.height / 2) + c.width / 2], 255) << "solid in the middle";
    int holes = 0;
    // Padding columns are zero bytes too in a padded row, so only positions inside the width count
    // as holes.
    for (size_t i = 0; i < held; ++i) holes += bytes[i] == 0 && (i % stride) < size_t(c.width);
    EXPECT_GT(holes, 20) << "perforated edge";
    for (size_t i = held; i < GlobalSize(mask); ++i) ASSERT_EQ(bytes[i], 0);
    GlobalUnlock(mask);
    GlobalFree(mask);
  }
  ImageDesc desc = {};
  EXPECT_EQ(LoadResourceMask(4242, &desc), nullptr);
  // The edges are inclusive, so 0..96 by 0..87 is the 97 x 88 stamp. The upright shape gives 201,
  // and so does a square.
  EXPECT_EQ(StampMaskResourceFor({0, 0, 96, 87}), 200);
  EXPECT_EQ(StampMaskResourceFor({0, 0, 87, 96}), 201);
  EXPECT_EQ(StampMaskResourceFor({0, 0, 50, 50}), 201);
}

TEST_F(CompositorTest, DibHeadersForEachDepth) {
  struct Case {
    int bits;
    DWORD image;
  } cases[] = {{1, 4 * 3}, {8, 12 * 3}, {24, 32 * 3}};
  for (const Case& c : cases) {
    // Room for the header and 256 colours of 4 bytes. The 0xAB fill shows how far FillDibHeader
    // writes.
    std::vector<uint8_t> room(40 + 1024, 0xAB);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(room.data());
    FillDibHeader(header, 10, 3, c.bits, nullptr);
    EXPECT_EQ(header->biSize, 40u);
    EXPECT_EQ(header->biHeight, 3);
    // Ten pixels make rows of 4, 12 and 32 bytes at 1, 8 and 24 bits, each padded to a multiple of
    // 4, times 3 rows.
    EXPECT_EQ(header->biSizeImage, c.image);
    EXPECT_EQ(header->biClrUsed, 0u);
    auto* table = reinterpret_cast<RGBQUAD*>(header + 1);
    if (c.bits == 1) {
      EXPECT_EQ(table[1].rgbRed, 255);
      EXPECT_EQ(table[0].rgbBlue, 0);
      // Byte 48 is the first after the 40-byte header and two 4-byte colours.
      EXPECT_EQ(room[48], 0xAB) << "two entries only";
    } else if (c.bits == 8) {
      // The 8-bit table is a grey ramp, in which each entry holds its own index.
      EXPECT_EQ(table[77].rgbGreen, 77);
    } else {
      EXPECT_EQ(room[40], 0xAB) << "no table";
    }
  }
}

TEST_F(CompositorTest, CornerHandlesInvertedTwiceLeaveThePicture) {
  MemoryBitmap canvas(80, 60);
  uint8_t* bits = canvas.bits();
  // A varied pattern, because on a flat picture a handle drawn in the wrong place could restore
  // itself unnoticed.
  for (int i = 0; i < canvas.stride() * 60; ++i) bits[i] = uint8_t(i * 31);
  std::string before(reinterpret_cast<char*>(canvas.bits()), canvas.stride() * 60);
  RECT rect = {20, 15, 60, 45};
  InvertCornerHandles(canvas.dc(), &rect);
  // Called only for its GdiFlush, since At reads the memory directly.
  canvas.bits();
  const uint8_t* old = reinterpret_cast<const uint8_t*>(before.data());
  auto was = [&](int x, int y) {
    const uint8_t* p = old + y * canvas.stride() + x * 3;
    return RGB(p[2], p[1], p[0]);
  };
  // Each handle is a 10 x 10 square from 5 before the corner to 4 after it: the corner (20, 15)
  // covers 15..24 by 10..19, and (60, 45) covers 55..64 by 40..49. The points here are outer
  // corners of these squares.
  for (POINT p : {POINT{15, 10}, POINT{24, 19}, POINT{55, 10}, POINT{64, 49}, POINT{15, 49}})
    EXPECT_EQ(canvas.At(p.x, p.y), was(p.x, p.y) ^ 0xFFFFFF) << p.x << "," << p.y;
  // Points just outside the squares and one in the middle of the rectangle, none of which may
  // change.
  for (POINT p : {POINT{25, 20}, POINT{14, 10}, POINT{40, 30}, POINT{65, 50}})
    EXPECT_EQ(canvas.At(p.x, p.y), was(p.x, p.y)) << p.x << "," << p.y;
  InvertCornerHandles(canvas.dc(), &rect);
  // Inverting twice gives the old value back, so handles can be removed without a saved copy of
  // the picture. The whole buffer is compared, not just the probed points.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(canvas.bits()), canvas.stride() * 60), before);
}

}  // namespace
