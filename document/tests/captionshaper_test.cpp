// The caption text shaper: quadratic flattening, the outline reader and its
// malformed buffers, the empty caption's box, the unbent shape against the
// font's own rendering, and the shapes that move points sideways.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "captionshaper.h"
#include "fakes.h"

namespace {

LOGFONTA Font(const char* face, int height, int width = 0) {
  LOGFONTA lf = {};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfWeight = FW_NORMAL;
  lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
  return lf;
}

TEXTMETRICA DisplayMetrics(const LOGFONTA& lf) {
  HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ old = SelectObject(ic, font);
  TEXTMETRICA tm = {};
  GetTextMetricsA(ic, &tm);
  SelectObject(ic, old);
  DeleteObject(font);
  DeleteDC(ic);
  return tm;
}

TEST(CaptionShaper, FlatteningAQuadraticGivesTwelvePointsOnTheCurve) {
  std::vector<POINT> points;
  FlattenQuadratic({0, 0}, {10, 0}, {10, 10}, 11, &points);
  ASSERT_EQ(points.size(), 12u);
  EXPECT_EQ(points.front().x, 0);
  EXPECT_EQ(points.front().y, 0);
  EXPECT_EQ(points.back().x, 10);
  EXPECT_EQ(points.back().y, 10);
  for (int i = 0; i <= 11; i++) {
    double t = i / 11.0;
    double x = 2 * t * 10 + t * t * (10 - 20), y = t * t * 10;
    EXPECT_NEAR(points[i].x, x, 1.0) << i;
    EXPECT_NEAR(points[i].y, y, 1.0) << i;
  }
  // Far from the origin the integer arithmetic still lands on the ends.
  points.clear();
  FlattenQuadratic({-30000, 20000}, {0, -30000}, {30000, 20000}, 11, &points);
  EXPECT_EQ(points.front().x, -30000);
  EXPECT_EQ(points.back().x, 30000);
  EXPECT_EQ(points.back().y, 20000);
}

TEST(CaptionShaper, EmptyCaptionIsTheBoxOfOneAverageCharacter) {
  LOGFONTA lf = Font("Liberation Sans", 20, 12);
  TEXTMETRICA tm = DisplayMetrics(lf);
  const int w = tm.tmAveCharWidth, h = tm.tmHeight;
  ASSERT_GT(w, 1);
  CaptionShape shape;
  ShapeCaptionText(nullptr, lf, 0, &shape);
  EXPECT_EQ(shape.nWidth, w);
  EXPECT_EQ(shape.nHeight, h);
  ASSERT_EQ(shape.glyphs.size(), 1u);
  ASSERT_EQ(shape.glyphs[0].counts, std::vector<int>{2 * w + 2});
  EXPECT_EQ(shape.nPolygons, 1);
  EXPECT_EQ(shape.nPoints, 2 * w + 2);
  const std::vector<POINT>& p = shape.glyphs[0].points;
  EXPECT_EQ(p[0].x, 0);
  EXPECT_EQ(p[w - 1].x, w - 1);
  EXPECT_EQ(p[w].y, h - 1);
  EXPECT_EQ(p[w + 1].x, w - 1);
  EXPECT_EQ(p[w + 2].x, w - 2);
  EXPECT_EQ(p.back().x, 0);
  EXPECT_EQ(p.back().y, 0);
  if (w == 12 && h == 20) {
    EXPECT_EQ(p.size(), 26u);
  }
}

// The shape's polygons filled on a canvas (shape units are pixels there).
void FillShape(Canvas& canvas, const CaptionShape& shape, int dx = 0) {
  SetPolyFillMode(canvas.dc(), WINDING);
  HGDIOBJ oldPen = SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
  for (const CaptionGlyph& g : shape.glyphs) {
    std::vector<POINT> pts = g.points;
    for (POINT& p : pts) p.x += dx;
    PolyPolygon(canvas.dc(), pts.data(), g.counts.data(), (int)g.counts.size());
  }
  SelectObject(canvas.dc(), oldPen);
  SelectObject(canvas.dc(), oldBrush);
}

std::vector<bool> Ink(const Canvas& canvas, int w, int h) {
  std::vector<bool> ink(w * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) ink[y * w + x] = GetGValue(canvas.At(x, y)) < 128;
  return ink;
}

double IoU(const std::vector<bool>& a, const std::vector<bool>& b) {
  size_t both = 0, either = 0;
  for (size_t i = 0; i < a.size(); i++) {
    both += a[i] && b[i];
    either += a[i] || b[i];
  }
  return either != 0 ? (double)both / either : 0;
}

TEST(CaptionShaper, UnbentShapeCoversTheFontsOwnRendering) {
  // Large enough that the half pixel by which polygon filling and the font's
  // own rasteriser differ along every edge does not count.
  const int w = 1600, h = 600;
  for (const char* face : {"Liberation Serif", "Liberation Sans"}) {
    LOGFONTA lf = Font(face, -400);
    CaptionShape shape;
    ShapeCaptionText("Agw&8", lf, 0, &shape);
    ASSERT_GT(shape.nPoints, 100) << face;
    EXPECT_EQ(shape.glyphs.size(), 5u);
    Canvas filled(w, h), rendered(w, h);
    FillShape(filled, shape);
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(rendered.dc(), font);
    SetBkMode(rendered.dc(), TRANSPARENT);
    SetTextAlign(rendered.dc(), TA_LEFT | TA_TOP);
    TextOutA(rendered.dc(), 0, 0, "Agw&8", 5);
    SelectObject(rendered.dc(), old);
    DeleteObject(font);
    EXPECT_GT(IoU(Ink(filled, w, h), Ink(rendered, w, h)), 0.95) << face;
    SIZE extent;
    HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    font = CreateFontIndirectA(&lf);
    old = SelectObject(ic, font);
    GetTextExtentPoint32A(ic, "Agw&8", 5, &extent);
    SelectObject(ic, old);
    DeleteObject(font);
    DeleteDC(ic);
    EXPECT_GE(shape.nWidth, extent.cx);
    EXPECT_LE(shape.nWidth, extent.cx + 60);
  }
  // Spaces advance the pen and add no polygons.
  CaptionShape spaced;
  ShapeCaptionText("A A", Font("Liberation Sans", -40), 0, &spaced);
  EXPECT_EQ(spaced.glyphs.size(), 2u);
}

TEST(CaptionShaper, GlyphReachingLeftOfThePenShiftsTheWholeText) {
  // Find a character whose outline starts left of its pen position.
  LOGFONTA lf = Font("Liberation Serif", -200);
  lf.lfItalic = TRUE;
  HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ old = SelectObject(ic, font);
  char found = 0;
  ABC abc = {};
  for (const char* c = "jfpyJ"; *c != 0 && found == 0; c++)
    if (GetCharABCWidthsA(ic, (BYTE)*c, (BYTE)*c, &abc) && abc.abcA < -2) found = *c;
  SelectObject(ic, old);
  DeleteObject(font);
  DeleteDC(ic);
  ASSERT_NE(found, 0) << "no character of the italic face reaches left of its pen";
  char text[2] = {found, 0};
  CaptionShape shape;
  ShapeCaptionText(text, lf, 0, &shape);
  ASSERT_FALSE(shape.glyphs.empty());
  LONG least = 1000000;
  for (const POINT& p : shape.glyphs[0].points) least = p.x < least ? p.x : least;
  EXPECT_EQ(least, 0);
  EXPECT_GE(shape.nWidth, (int)(abc.abcB) - 1);
  EXPECT_GE(shape.nWidth, (int)(abc.abcA + abc.abcB + abc.abcC) - abc.abcA - 1);
}

TEST(CaptionShaper, SlantsMovePointsByHalfTheirHeight) {
  LOGFONTA lf = Font("Liberation Sans", -80);
  CaptionShape plain, right, left;
  ShapeCaptionText("HIT", lf, 0, &plain);
  ShapeCaptionText("HIT", lf, 17, &right);
  ShapeCaptionText("HIT", lf, 18, &left);
  const int h = plain.nHeight;
  EXPECT_EQ(right.nWidth, plain.nWidth + (int)(h * 0.5));
  EXPECT_EQ(left.nWidth, plain.nWidth + (int)(h * 0.5));
  EXPECT_EQ(right.nHeight, h);
  ASSERT_EQ(right.nPoints, plain.nPoints);
  for (size_t g = 0; g < plain.glyphs.size(); g++) {
    for (size_t i = 0; i < plain.glyphs[g].points.size(); i++) {
      const POINT p = plain.glyphs[g].points[i];
      EXPECT_EQ(right.glyphs[g].points[i].x, p.x + (int)((h - p.y) * 0.5));
      EXPECT_EQ(left.glyphs[g].points[i].x, p.x + (int)(p.y * 0.5));
      EXPECT_EQ(right.glyphs[g].points[i].y, p.y);
    }
  }
}

TEST(CaptionShaper, MirroredEnvelopeOfASymmetricText) {
  LOGFONTA lf = Font("Liberation Sans", -300);
  CaptionShape upper, mirrored;
  ShapeCaptionText("IHI", lf, 19, &upper);
  ShapeCaptionText("IHI", lf, 20, &mirrored);
  ASSERT_GT(upper.nPoints, 0);
  ASSERT_EQ(upper.nWidth, mirrored.nWidth);
  const int w = upper.nWidth, h = upper.nHeight + 40;
  Canvas b(w + 20, h);
  // The points of the shape mirrored about its middle column.
  CaptionShape flipped = upper;
  for (CaptionGlyph& g : flipped.glyphs)
    for (POINT& p : g.points) p.x = w - 1 - p.x;
  // The text itself is symmetric only to a pixel (its side bearings), so the
  // best of a few shifts counts.
  FillShape(b, mirrored, 10);
  std::vector<bool> shape20 = Ink(b, w + 20, h);
  double best = 0;
  for (int dx = -2; dx <= 2; dx++) {
    Canvas a(w + 20, h);
    FillShape(a, flipped, 10 + dx);
    double iou = IoU(Ink(a, w + 20, h), shape20);
    best = iou > best ? iou : best;
  }
  EXPECT_GT(best, 0.95);
  // And the envelope really bends: the two are not the same picture.
  Canvas c(w + 20, h);
  FillShape(c, upper, 10);
  EXPECT_LT(IoU(Ink(c, w + 20, h), shape20), 0.9);
}

TEST(CaptionShaper, EveryShapeStaysNearItsBox) {
  LOGFONTA lf = Font("Liberation Serif", -60);
  CaptionShape plain;
  ShapeCaptionText("Wave", lf, 0, &plain);
  for (int shape = 0; shape < kCaptionShapeCount; shape++) {
    CaptionShape bent;
    ShapeCaptionText("Wave", lf, shape, &bent);
    EXPECT_EQ(bent.nPoints, plain.nPoints) << shape;
    for (const CaptionGlyph& g : bent.glyphs)
      for (const POINT& p : g.points) {
        EXPECT_GE(p.x, -bent.nWidth) << shape;
        EXPECT_LE(p.x, 2 * bent.nWidth) << shape;
        EXPECT_GE(p.y, -bent.nHeight) << shape;
        EXPECT_LE(p.y, 2 * bent.nHeight) << shape;
      }
  }
  // A shape number out of the table bends nothing.
  CaptionShape stray;
  ShapeCaptionText("Wave", lf, 99, &stray);
  EXPECT_EQ(stray.glyphs[0].points[0].x, plain.glyphs[0].points[0].x);
}

// GGO_NATIVE records spelled out by hand.
struct Outline {
  std::string s;
  Outline& polygon(DWORD cb, DWORD type = TT_POLYGON_TYPE, int x = 0, int y = 0) {
    TTPOLYGONHEADER h = {};
    h.cb = cb;
    h.dwType = type;
    h.pfxStart.x.value = (short)x;
    h.pfxStart.y.value = (short)y;
    s.append(reinterpret_cast<const char*>(&h), sizeof h);
    return *this;
  }
  Outline& curve(WORD type, std::vector<POINT> points) {
    WORD head[2] = {type, (WORD)points.size()};
    s.append(reinterpret_cast<const char*>(head), sizeof head);
    for (const POINT& p : points) {
      POINTFX fx = {};
      fx.x.value = (short)p.x;
      fx.y.value = (short)p.y;
      s.append(reinterpret_cast<const char*>(&fx), sizeof fx);
    }
    return *this;
  }
  Outline& curveHead(WORD type, WORD count) {
    WORD head[2] = {type, count};
    s.append(reinterpret_cast<const char*>(head), sizeof head);
    return *this;
  }
};

constexpr DWORD kHead = sizeof(TTPOLYGONHEADER);
constexpr DWORD kLine3 = 4 + 3 * sizeof(POINTFX);

TEST(CaptionShaper, OutlineRecordsAreReadWithinTheirByteCounts) {
  // A triangle of lines, and a quadratic spline of three control points.
  Outline good;
  good.polygon(kHead + kLine3, TT_POLYGON_TYPE, 0, 0).curve(TT_PRIM_LINE, {{10, 0}, {10, 10}, {0, 10}});
  good.polygon(kHead + 4 + 3 * sizeof(POINTFX), TT_POLYGON_TYPE, 20, 0).curve(TT_PRIM_QSPLINE, {{30, 0}, {40, 10}, {30, 20}});
  CaptionGlyph glyph;
  ASSERT_TRUE(ConvertGlyphOutline(reinterpret_cast<const BYTE*>(good.s.data()), (DWORD)good.s.size(), 100, 50, &glyph));
  // Lines: three points, the start and the first point again; the spline: two
  // pieces of twelve points, the start and the first point again.
  ASSERT_EQ(glyph.counts, (std::vector<int>{5, 26}));
  EXPECT_EQ(glyph.points[0].x, 110);  // moved to the pen position
  EXPECT_EQ(glyph.points[0].y, 50);   // y measured down from the line top
  EXPECT_EQ(glyph.points[1].y, 40);
  EXPECT_EQ(glyph.points[3].x, 100);  // the start point
  EXPECT_EQ(glyph.points[4].x, 110);  // the first point again
  EXPECT_EQ(glyph.points[5].x, 120);  // the spline starts at its start point
  EXPECT_EQ(glyph.points[5 + 23].x, 130);
  EXPECT_EQ(glyph.points[5 + 23].y, 30);

  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"header cut short", good.s.substr(0, kHead - 1)});
  cases.push_back({"polygon longer than the buffer", good.s.substr(0, kHead + kLine3 - 1)});
  {
    Outline o;
    o.polygon(kHead - 1).curve(TT_PRIM_LINE, {{1, 1}});
    cases.push_back({"polygon shorter than its header", o.s});
  }
  {
    Outline o;
    o.polygon(kHead + 4 + sizeof(POINTFX)).curveHead(TT_PRIM_LINE, 2);
    o.s.append(sizeof(POINTFX), '\0');
    cases.push_back({"curve with more points than its polygon", o.s});
  }
  {
    Outline o;
    o.polygon(kHead + 4 + sizeof(POINTFX)).curveHead(TT_PRIM_LINE, 0xFFFF);
    o.s.append(sizeof(POINTFX), '\0');
    cases.push_back({"curve count beyond the buffer", o.s});
  }
  {
    Outline o;
    o.polygon(kHead + 2).s.append(2, '\0');
    cases.push_back({"curve header cut short", o.s});
  }
  {
    Outline o;
    o.polygon(kHead + kLine3).curve(TT_PRIM_CSPLINE, {{1, 1}, {2, 2}, {3, 3}});
    cases.push_back({"cubic spline", o.s});
  }
  {
    Outline o;
    o.polygon(kHead + kLine3, 25).curve(TT_PRIM_LINE, {{1, 1}, {2, 2}, {3, 3}});
    cases.push_back({"header of another type", o.s});
  }
  {
    Outline o;
    for (int i = 0; i < 201; i++) o.polygon(kHead + 4 + sizeof(POINTFX)).curve(TT_PRIM_LINE, {{i, i}});
    cases.push_back({"201 contours", o.s});
  }
  for (const Case& c : cases) {
    CaptionGlyph untouched;
    untouched.counts.push_back(7);
    EXPECT_FALSE(ConvertGlyphOutline(reinterpret_cast<const BYTE*>(c.bytes.data()), (DWORD)c.bytes.size(), 0, 0,
                                     &untouched))
        << c.what;
    EXPECT_EQ(untouched.counts, std::vector<int>{7}) << c.what;
    EXPECT_TRUE(untouched.points.empty()) << c.what;
  }
  // 200 contours are still a glyph.
  Outline many;
  for (int i = 0; i < 200; i++) many.polygon(kHead + 4 + sizeof(POINTFX)).curve(TT_PRIM_LINE, {{i, i}});
  CaptionGlyph big;
  EXPECT_TRUE(ConvertGlyphOutline(reinterpret_cast<const BYTE*>(many.s.data()), (DWORD)many.s.size(), 0, 0, &big));
  EXPECT_EQ(big.counts.size(), 200u);
}

TEST(CaptionShaper, CurveTablesAreWrittenOnlyInsideTheirWidth) {
  // A curve from x = -50 to x = 150 over a table of 100 entries, with guards.
  std::vector<int> table(100 + 2, 12345);
  long long p[4][2] = {{-50LL << 16, 0}, {0, 40LL << 16}, {100LL << 16, 40LL << 16}, {150LL << 16, 0}};
  RasteriseCurve(p, table.data() + 1, 100);
  EXPECT_EQ(table.front(), 12345);
  EXPECT_EQ(table.back(), 12345);
  int written = 0;
  for (int x = 1; x <= 100; x++) written += table[x] != 12345;
  EXPECT_GT(written, 95);
  // A straight curve from (0, 0) to (99, 99) writes y = x up to its last
  // point, which ends the curve without a piece of its own.
  std::vector<int> line(100, -1);
  long long d[4][2] = {{0, 0}, {33LL << 16, 33LL << 16}, {66LL << 16, 66LL << 16}, {99LL << 16, 99LL << 16}};
  RasteriseCurve(d, line.data(), 100);
  for (int x = 0; x < 99; x++) EXPECT_NEAR(line[x], x, 1) << x;
}

}  // namespace
