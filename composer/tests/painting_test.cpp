// Text fields drawn on memory bitmaps with their font, colour and alignment;
// fitting a field to its text; the inverted outline; the bitmap resources drawn
// centred and tiled.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "bitmaps.h"
#include "fieldlist.h"
#include "glenvo.h"
#include "testsupport.h"

namespace {

// Each drawing test paints on an in-memory bitmap filled with one flat colour, then reads back the
// bounding box of the pixels that differ from it. Expected positions come from measuring the same
// text in the same font on the same device context, so no font metrics are hard-coded. Fields live
// in a card-wide list: a record fetched from it is a working copy, and changes reach the list only
// through SetField. The fixture therefore resets the card around each test.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

class PaintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitComposerForTest();
    // Pins the point-to-pixel conversion, so a 12 point font is 16 pixels high on any display; the
    // font test overwrites this global and relies on the next SetUp to restore it.
    DisplayLogPixelsY = 96;
    ResetCard();
  }
  void TearDown() override { ResetCard(); }

  // Leaves the finished field in the card's list and also returns a copy. Tests pass that copy
  // straight to DrawTextField or FitFieldToText and read the resulting rectangle from it.
  static TextFieldRecord Field(std::initializer_list<const char*> lines, RECT rect, uint8_t align, COLORREF color) {
    uint16_t index = AddTextField("f", lines, rect);
    TextFieldRecord field = {};
    GetField(index, &field);
    lstrcpyA(field.font.lfFaceName, "Arial");
    field.font.lfHeight = 12;
    field.font.lfWeight = FW_BOLD;
    field.font.lfQuality = NONANTIALIASED_QUALITY;  // whole pixels in the text colour
    field.align = align;
    field.color = color;
    SetField(index, &field);
    return field;
  }

  // Width of a line and the line height in the field's font.
  static SIZE Measure(HDC dc, const TextFieldRecord& field, const char* line, int* lineHeight) {
    // Uses the drawing code's own font factory, so the measured size includes the same
    // point-to-pixel scaling as the painted text.
    HFONT font = CreateFieldFont(&field.font);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size = {};
    GetTextExtentPoint32A(dc, line, lstrlenA(line), &size);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    *lineHeight = metrics.tmHeight;
    // GDI will not delete a font that is still selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteObject(font);
    return size;
  }
};

// The expected height is points * dpi / 72, rounded up: 11 * 96 / 72 = 14.67 gives 15, and 1 * 96
// / 72 = 1.33 gives 2.
TEST_F(PaintingTest, FieldFontTurnsPointsIntoScreenPixelsRoundingUp) {
  struct Case {
    LONG points;
    int dpi;
    LONG pixels;
  } cases[] = {{12, 96, 16}, {11, 96, 15}, {9, 96, 12}, {10, 120, 17}, {72, 96, 96}, {1, 96, 2}};
  for (const Case& c : cases) {
    DisplayLogPixelsY = c.dpi;
    LOGFONTA font = {};
    font.lfHeight = c.points;
    lstrcpyA(font.lfFaceName, "Arial");
    HFONT handle = CreateFieldFont(&font);
    ASSERT_NE(handle, nullptr);
    LOGFONTA created = {};
    GetObjectA(handle, sizeof created, &created);
    EXPECT_EQ(created.lfHeight, c.pixels) << c.points << " pt at " << c.dpi << " dpi";
    DeleteObject(handle);
  }
}

// The low four bits of align choose the side. The vertical cases add 0x80 and still expect one
// horizontal line placed by those low bits, so 0x82 lands where 2 does.
TEST_F(PaintingTest, FieldsAreDrawnInTheirColourAtTheirAlignment) {
  struct Case {
    uint8_t align;
    const char* name;
  } cases[] = {{0, "left"}, {1, "centred"}, {2, "right"}, {0x80, "vertical left"}, {0x82, "vertical right"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryBitmap canvas(300, 80);
    canvas.Fill(kWhite);
    TextFieldRecord field = Field({"Hi there"}, {20, 10, 220, 40}, c.align, RGB(200, 0, 0));
    int lineHeight = 0;
    SIZE size = Measure(canvas.dc(), field, "Hi there", &lineHeight);
    DrawTextField(canvas.dc(), &field);
    EXPECT_TRUE(canvas.Has(RGB(200, 0, 0)));
    RECT ink = canvas.Bounds(kWhite);
    // Ink stays within the line's cell: [x, x + width) by [top, top + height).
    int x = 20;
    // The field spans columns 20 to 220 inclusive, hence 201 pixels. A text 51 wide starts at 20 +
    // 150 / 2 = 95 when centred, and at 221 - 51 = 170 when right-aligned, so its last column is
    // 220.
    if ((c.align & 0x0F) == 1) x = 20 + (201 - size.cx) / 2;
    if ((c.align & 0x0F) == 2) x = 20 + 200 + 1 - size.cx;
    EXPECT_GE(ink.left, x);
    EXPECT_LE(ink.left, x + 3);
    EXPECT_LE(ink.right, x + size.cx + 2);  // bold ink overhangs its advance by a pixel
    EXPECT_GE(ink.right, x + size.cx - 4);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 10 + lineHeight);
    EXPECT_EQ(field.rect.right, 220) << "a wide field is not narrowed";
  }
}

TEST_F(PaintingTest, LinesGoDownOneFontHeightEachAndEmptyLinesDrawNothing) {
  MemoryBitmap canvas(200, 120);
  canvas.Fill(kWhite);
  TextFieldRecord field = Field({"AAA", "", "BBB"}, {5, 5, 150, 100}, 0, RGB(0, 0, 160));
  int lineHeight = 0;
  Measure(canvas.dc(), field, "AAA", &lineHeight);
  DrawTextField(canvas.dc(), &field);
  RECT ink = canvas.Bounds(kWhite);
  EXPECT_GE(ink.top, 5);
  // With a line height of 16 the third line's cell covers rows 37 to 52, so ink must reach below
  // row 37. That proves the empty second line still takes up its height.
  EXPECT_GT(ink.bottom, 5 + 2 * lineHeight) << "the third line is drawn two heights down";
  EXPECT_LE(ink.bottom, 5 + 3 * lineHeight);
  // The second line's band is empty.
  for (int y = 5 + lineHeight + 1; y < 5 + 2 * lineHeight - 1; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(canvas.At(x, y), kWhite) << x << "," << y;
}

TEST_F(PaintingTest, APaintWidensANarrowFieldAndTheListKeepsIt) {
  MemoryBitmap canvas(300, 80);
  canvas.Fill(kWhite);
  uint16_t index = AddTextField("narrow", {"A rather long line"}, {10, 10, 30, 40});
  TextFieldRecord field = {};
  GetField(index, &field);
  lstrcpyA(field.font.lfFaceName, "Arial");
  field.font.lfHeight = 12;
  SetField(index, &field);
  int lineHeight = 0;
  SIZE size = Measure(canvas.dc(), field, "A rather long line", &lineHeight);
  // Columns 10 to 30 inclusive make 21 pixels; a text no wider than that would fit and the
  // widening would go untested.
  ASSERT_GT(size.cx, 21);

  DrawAllFields(canvas.dc());
  GetField(index, &field);
  EXPECT_EQ(field.rect.left, 10);
  // For a text 120 wide the right edge becomes 130. The inclusive width is then 121, which already
  // holds the text, so the second paint has nothing to widen.
  EXPECT_EQ(field.rect.right, 10 + size.cx);
  // A second paint leaves the widened field as it is.
  DrawAllFields(canvas.dc());
  GetField(index, &field);
  EXPECT_EQ(field.rect.right, 10 + size.cx);
}

TEST_F(PaintingTest, OnlyTextFieldsWithTextAreDrawn) {
  struct Case {
    char type;
    bool withText;
    bool drawn;
  } cases[] = {{'A', true, true}, {'X', true, true}, {'N', true, false}, {'A', false, false}};
  for (const Case& c : cases) {
    // DrawAllFields paints the whole list, so a field left from the previous case would put ink on
    // this canvas.
    ResetCard();
    MemoryBitmap canvas(200, 60);
    canvas.Fill(kWhite);
    uint16_t index = AddTextField("f", {"Text"}, {5, 5, 150, 40});
    TextFieldRecord field = {};
    GetField(index, &field);
    field.type = c.type;
    if (!c.withText) {
      GlobalFree(field.text);
      // Cleared before SetField stores the record, so the list does not receive a handle to freed
      // memory.
      field.text = nullptr;
    }
    SetField(index, &field);
    DrawAllFields(canvas.dc());
    // An untouched canvas reports a right bound of 0, while text in this field starts near column
    // 5, so a nonzero value means something was drawn.
    EXPECT_EQ(canvas.Bounds(kWhite).right != 0, c.drawn) << c.type << " " << c.withText;
  }
}

TEST_F(PaintingTest, ALineCountBeyondTheTextBlockReadsNoFurther) {
  MemoryBitmap canvas(200, 60);
  canvas.Fill(kWhite);
  TextFieldRecord field = Field({"Text"}, {5, 5, 150, 40}, 0, kBlack);
  // Both counts now claim far more lines than the single one stored, so drawing and fitting must
  // stop at the end of the text block instead of trusting them.
  field.lineCount = 5000;
  field.bufferCount = 5000;
  DrawTextField(canvas.dc(), &field);
  FitFieldToText(canvas.dc(), &field);
  EXPECT_TRUE(canvas.Has(kBlack));
}

TEST_F(PaintingTest, FittingSetsTheRectangleFromTheText) {
  MemoryBitmap canvas(10, 10);
  TextFieldRecord probe = Field({"x"}, {0, 0, 1, 1}, 0, kBlack);
  int lineHeight = 0;
  // The probe only supplies the font. The widest string is the middle line of the fitted fields,
  // so taking the first or last line's width would fail.
  int widest = Measure(canvas.dc(), probe, "The widest line", &lineHeight).cx;

  // With a widest line of 80, left alignment keeps the left edge and sets right to 10 + 81 = 91.
  // Centring keeps the middle: (10 + 110 - 80) / 2 = 20, right 101. Right alignment keeps 300 and
  // moves left to 219. Alignment 5 changes only the bottom, and 0x80 leaves the rectangle alone.
  struct Case {
    uint8_t align;
    RECT before;
    RECT after;
  } cases[] = {
      {0, {10, 100, 300, 120}, {10, 100, 10 + widest + 1, 100 + 3 * lineHeight + 1}},
      {1, {10, 100, 110, 120}, {(120 - widest) / 2, 100, (120 - widest) / 2 + widest + 1, 100 + 3 * lineHeight + 1}},
      {2, {10, 100, 300, 120}, {300 - widest - 1, 100, 300, 100 + 3 * lineHeight + 1}},
      {5, {10, 100, 300, 120}, {10, 100, 300, 100 + 3 * lineHeight + 1}},
      {0x80, {50, 60, 90, 100}, {50, 60, 90, 100}},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    TextFieldRecord field = Field({"short", "The widest line", "mid line"}, c.before, c.align, kBlack);
    FitFieldToText(canvas.dc(), &field);
    EXPECT_EQ(field.rect.left, c.after.left) << "case " << i;
    EXPECT_EQ(field.rect.top, c.after.top) << "case " << i;
    EXPECT_EQ(field.rect.right, c.after.right) << "case " << i;
    EXPECT_EQ(field.rect.bottom, c.after.bottom) << "case " << i;
  }
  // Centred left of the origin: floor((-300 + -1 - W) / 2).
  TextFieldRecord field = Field({"The widest line"}, {-300, 0, -1, 10}, 1, kBlack);
  FitFieldToText(canvas.dc(), &field);
  long sum = -301 - widest;
  // C++ division truncates towards zero, so an odd negative sum is lowered by one first: a width
  // of 100 gives -401, then -402 / 2 = -201, where plain division would give -200.
  long floorHalf = sum % 2 ? (sum - 1) / 2 : sum / 2;
  EXPECT_EQ(field.rect.left, floorHalf);
  EXPECT_EQ(field.rect.right, floorHalf + widest + 1);
  // A fitted field is never widened by drawing.
  TextFieldRecord fitted = Field({"The widest line"}, {10, 10, 11, 11}, 1, kBlack);
  FitFieldToText(canvas.dc(), &fitted);
  RECT kept = fitted.rect;
  DrawTextField(canvas.dc(), &fitted);
  EXPECT_EQ(fitted.rect.right, kept.right);
}

TEST_F(PaintingTest, AnInvertedOutlineDrawnTwiceLeavesThePicture) {
  MemoryBitmap canvas(64, 48);
  uint8_t* bits = canvas.bits();
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64 * 3; ++x) bits[y * canvas.stride() + x] = static_cast<uint8_t>(x * 7 + y * 13);
  std::string before(reinterpret_cast<char*>(canvas.bits()), canvas.stride() * 48);
  RECT rect = {5, 6, 40, 30};
  // Inverting is its own undo, which the second call relies on: a byte of 183 becomes 72 and then
  // 183 again.
  XorFrame(canvas.dc(), &rect);
  std::string once(reinterpret_cast<char*>(canvas.bits()), canvas.stride() * 48);
  EXPECT_NE(once, before);
  // The outline is inverted, the inside kept.
  const uint8_t* inside = reinterpret_cast<const uint8_t*>(before.data()) + 15 * canvas.stride() + 20 * 3;
  EXPECT_EQ(canvas.At(20, 15), RGB(inside[2], inside[1], inside[0]));
  const uint8_t* corner = reinterpret_cast<const uint8_t*>(before.data()) + 6 * canvas.stride() + 5 * 3;
  EXPECT_EQ(canvas.At(5, 6), RGB(255 - corner[2], 255 - corner[1], 255 - corner[0]));
  XorFrame(canvas.dc(), &rect);
  std::string twice(reinterpret_cast<char*>(canvas.bits()), canvas.stride() * 48);
  EXPECT_EQ(twice, before);
}

TEST_F(PaintingTest, ResourceBitmapsAreDrawnCentredAndTiled) {
  MemoryBitmap canvas(200, 100);
  // Cells include their right and bottom edges, while ink bounds exclude them. A cell from 20 to
  // 40 is 21 wide, so the 43 pixel button starts at 20 + (21 - 43) / 2 = 9 and ends before 52. In
  // the last case the spare single pixel halves to 0.
  struct Case {
    RECT cell;
    RECT ink;
  } cases[] = {
      {{0, 0, 52, 47}, {5, 5, 48, 43}},     // 43 x 38 button in 53 x 48
      {{20, 0, 40, 47}, {9, 5, 52, 43}},    // narrower cell: starts left of it
      {{100, 50, 143, 88}, {100, 50, 143, 88}},
  };
  for (const Case& c : cases) {
    canvas.Fill(kBlack);
    ASSERT_TRUE(DrawResourceBitmapCentred(canvas.dc(), 110, &c.cell));
    RECT ink = canvas.Bounds(kBlack);
    EXPECT_EQ(ink.left, c.ink.left);
    EXPECT_EQ(ink.top, c.ink.top);
    EXPECT_EQ(ink.right, c.ink.right);
    EXPECT_EQ(ink.bottom, c.ink.bottom);
  }
  canvas.Fill(kBlack);
  RECT cell = {0, 0, 52, 47};
  // An unknown resource id must return false and leave the canvas untouched.
  EXPECT_FALSE(DrawResourceBitmapCentred(canvas.dc(), 9999, &cell));
  EXPECT_EQ(canvas.Bounds(kBlack).right, 0);

  // The 100 x 67 background repeats from the corner and is cut at the edges.
  RECT area = {0, 0, 150, 80};
  // Unlike the centred cells, this area excludes its right and bottom edges: column 150 and row 80
  // stay black. The second tile shows 150 - 100 = 50 columns and 80 - 67 = 13 rows, which set the
  // loop limits below.
  ASSERT_TRUE(TileResourceBitmap(canvas.dc(), 210, &area));
  canvas.bits();
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 50; ++x) {
      ASSERT_EQ(canvas.At(x + 100, y), canvas.At(x, y));
      ASSERT_EQ(canvas.At(x, y + 67), canvas.At(x, y));
    }
  for (int y = 0; y < 100; ++y) ASSERT_EQ(canvas.At(150, y), kBlack);
  for (int x = 0; x < 200; ++x) ASSERT_EQ(canvas.At(x, 80), kBlack);
}

TEST_F(PaintingTest, DelayWaitsAndPauseReturnsAtOnce) {
  DWORD start = GetTickCount();
  Delay(50);
  // Unsigned subtraction gives the right elapsed time even if the tick counter wraps between the
  // two readings.
  EXPECT_GE(GetTickCount() - start, 50u);
  start = GetTickCount();
  Pause(1000);
  // The limit is half the requested 1000, which leaves room for a slow machine yet still fails if
  // Pause really waits.
  EXPECT_LT(GetTickCount() - start, 500u);
}

}  // namespace
