// Rotation by the sine table, mirroring, line directions, colours and patterns,
// and the outlines of the 16 shapes with the GDI calls that draw them.
#include <gtest/gtest.h>

#include <vector>

#include "geometry.h"
#include "shapes.h"

// EXPECT_EQ compares and prints POINT values through these two operators. They stay outside the
// unnamed namespace because argument-dependent lookup searches the global namespace, where POINT
// is declared.
inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
inline std::ostream& operator<<(std::ostream& os, const POINT& p) { return os << "(" << p.x << "," << p.y << ")"; }

namespace {

TEST(Geometry, SineTableAndQuadrants) {
  // Entries that differ from the rounded sine are kept as the drawings need them.
  EXPECT_EQ(SineTable[8], 1391);
  // The true sines of 8, 32 and 77 degrees would round to 1392, 5299 and 9744, so filling the
  // table from a computed sine would break these entries.
  EXPECT_EQ(SineTable[32], 5300);
  EXPECT_EQ(SineTable[77], 9743);
  EXPECT_EQ(SineTable[0], 0);
  EXPECT_EQ(SineTable[30], 5000);
  EXPECT_EQ(SineTable[45], 7071);
  EXPECT_EQ(SineTable[90], 10000);
  struct Case { int degrees, sin, cos; };
  const Case cases[] = {{0, 0, 10000},     {90, 10000, 0},     {120, 8660, -5000}, {180, 0, -10000},
                        {210, -5000, -8660}, {270, -10000, 0}, {300, -8660, 5000}, {-60, -8660, 5000},
                        {368, 1391, 9903},  {-720, 0, 10000}};
  // Angles outside 0 to 359 wrap before the lookup: 368 gives the values of 8 degrees, -60 those
  // of 300, and -720 those of 0.
  for (const Case& c : cases) {
    int s, co;
    SineCosine(c.degrees, &s, &co);
    EXPECT_EQ(s, c.sin) << c.degrees;
    EXPECT_EQ(co, c.cos) << c.degrees;
  }
  for (long long v : {0LL, 4999LL, -4999LL}) EXPECT_EQ(Round10000(v), 0) << v;
  // Halves round away from zero on both sides, so -15000, which is -1.5, becomes -2.
  EXPECT_EQ(Round10000(5000), 1);
  EXPECT_EQ(Round10000(-5000), -1);
  EXPECT_EQ(Round10000(-15000), -2);
}

TEST(Geometry, RotationAndMirror) {
  struct Case { POINT p; POINT c; int degrees; POINT want; };
  // Since y grows downwards, a positive angle turns anticlockwise on the screen: 90 degrees takes
  // (10, 0) to (0, -10). At 45 degrees 10 * 7071 / 10000 is 7.071, which rounds to 7.
  const Case cases[] = {
      {{10, 0}, {0, 0}, 90, {0, -10}},   {{10, 0}, {0, 0}, 45, {7, -7}},    {{10, 0}, {0, 0}, 0, {10, 0}},
      {{10, 0}, {0, 0}, 360, {10, 0}},   {{10, 0}, {0, 0}, -360, {10, 0}},  {{10, 0}, {0, 0}, -90, {0, 10}},
      {{10, 0}, {0, 0}, 270, {0, 10}},   {{15, 7}, {5, 7}, 180, {-5, 7}},
      // Coordinates from files may be huge: the products must not wrap.
      {{1000000000, 0}, {0, 0}, 90, {0, -1000000000}},
      {{-2000000000, 5}, {0, 5}, 180, {2000000000, 5}},
  };
  for (const Case& c : cases) {
    POINT p = c.p;
    RotatePoints(&p, 1, c.c, c.degrees);
    EXPECT_EQ(p, c.want) << c.degrees;
  }
  ShortPoint sp = {10, 0};
  RotateShortPoints(&sp, 1, POINT{0, 0}, 90);
  EXPECT_EQ(sp.x, 0);
  EXPECT_EQ(sp.y, -10);

  POINT pts[2] = {{1, 2}, {5, -3}};
  // TRUE reflects x and keeps y: 2 * 10 - 1 = 19. The FALSE call below works on that result and
  // reflects y: 2 * 1 - 2 = 0.
  MirrorPoints(pts, 2, POINT{10, 0}, TRUE);
  EXPECT_EQ(pts[0], (POINT{19, 2}));
  EXPECT_EQ(pts[1], (POINT{15, -3}));
  MirrorPoints(pts, 2, POINT{0, 1}, FALSE);
  EXPECT_EQ(pts[0], (POINT{19, 0}));
  // 16-bit points mirror in 16-bit arithmetic with the centre's low 16 bits.
  ShortPoint s2 = {0, 0};
  // 70000 is 65536 + 4464, so the low 16 bits leave a centre of 4464, and the point at 0 lands on
  // 8928.
  MirrorShortPoints(&s2, 1, POINT{70000, 0}, TRUE);
  EXPECT_EQ(s2.x, (short)(2 * 4464));

  // The halving truncates towards zero: -3 / 2 gives -1, not -2, and (10 + 31) / 2 gives 20.
  EXPECT_EQ(GetRectCenter(RECT{-3, -3, 0, 0}), (POINT{-1, -1}));
  EXPECT_EQ(GetRectCenter(RECT{10, 20, 31, 41}), (POINT{20, 30}));
  POINT corners[4];
  // The corners come as left-top, left-bottom, right-bottom, right-top, from the fields as given,
  // so swapped edges give swapped corners.
  GetRectCorners(RECT{5, 6, 1, 2}, corners);  // not normalised
  EXPECT_EQ(corners[0], (POINT{5, 6}));
  EXPECT_EQ(corners[1], (POINT{5, 2}));
  EXPECT_EQ(corners[2], (POINT{1, 2}));
  EXPECT_EQ(corners[3], (POINT{1, 6}));
}

TEST(Geometry, LineAngles) {
  struct Case { long x2, y2; int want; };
  // Directions are whole degrees anticlockwise from the positive x axis. The line to (1000, 1)
  // points at about 359.94 degrees, which rounds to 360 and is not wrapped to 0, so callers must
  // accept both.
  const Case cases[] = {{10, -10, 45}, {-10, 0, 180}, {0, 10, 270}, {10, 10, 315}, {0, -10, 90},
                        {10, 0, 0},    {-10, -10, 135}, {-10, 10, 225}, {1000, 1, 360},
                        // Equal points have no direction: 0, never a NaN turned into an integer.
                        {0, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(GetLineAngle(0, 0, c.x2, c.y2), c.want) << c.x2 << "," << c.y2;
  // Each difference here is 4000000000 in size, more than a 32-bit long holds, so the subtraction
  // needs a wider type.
  EXPECT_EQ(GetLineAngle(-2000000000, 2000000000, 2000000000, -2000000000), 45);
  EXPECT_EQ(GetLineAngle(7, 7, 7, 7), 0);
}

TEST(Geometry, ColoursAndPatterns) {
  COLORREF colors[17];
  // The lookup works on a copy because FindColorIndex writes to the array: an unknown colour
  // replaces slot 16, and the same colour is then found there.
  for (int i = 0; i < 17; i++) colors[i] = StandardColors[i];
  EXPECT_EQ(StandardColors[16], RGB(127, 127, 0));
  EXPECT_EQ(StandardColors[7], RGB(192, 192, 192));
  EXPECT_EQ(FindColorIndex(colors, RGB(255, 0, 0)), 9);
  EXPECT_EQ(FindColorIndex(colors, RGB(1, 2, 3)), 16);
  EXPECT_EQ(colors[16], RGB(1, 2, 3));
  EXPECT_EQ(FindColorIndex(colors, RGB(1, 2, 3)), 16);
  EXPECT_EQ(FindColorIndex(colors, RGB(255, 255, 255)), 15);

  EXPECT_EQ(FillPatternList[0].nBrushStyle, 1);
  EXPECT_EQ(FillPatternList[38].nPatternId, 265);
  // Style 1 gives entry 0 for both ids tried. With style 3 the index is the id less 227, so 228
  // gives 1 and 265 gives 38; the ids just outside that range give -1.
  struct Case { int style, id, want; };
  for (const Case& c : {Case{1, 0, 0}, Case{1, 240, 0}, Case{3, 228, 1}, Case{3, 265, 38}, Case{0, 228, -1},
                        Case{3, 227, -1}, Case{3, 266, -1}})
    EXPECT_EQ(FindFillPatternIndex(c.style, c.id), c.want) << c.style << "/" << c.id;
}

TEST(Geometry, EllipseArcs) {
  RECT r = {200, 100, 0, 0};  // normalised first
  POINT pts[400];
  int n = 0;
  // The count is read as well as written: points go in from index n, so n must be set to 0 to
  // start afresh. A quarter has one point per degree with both ends, hence 91.
  GetEllipseArcPoints(r, 1, pts, &n);
  ASSERT_EQ(n, 91);
  EXPECT_EQ(pts[0], (POINT{200, 50}));
  EXPECT_EQ(pts[90], (POINT{100, 100}));
  GetEllipseArcPoints(r, 2, pts, &n);  // appended
  ASSERT_EQ(n, 182);
  // The end shared by two quarters is stored twice, at 90 and 91.
  EXPECT_EQ(pts[91], (POINT{100, 100}));
  EXPECT_EQ(pts[181], (POINT{0, 50}));
  n = 0;
  GetEllipseArcPoints(r, 3, pts, &n);
  EXPECT_EQ(pts[90], (POINT{100, 0}));
  n = 0;
  // Quarter 0 asks for the whole ellipse: 361 points, the last repeating the first to close it.
  GetEllipseArcPoints(r, 0, pts, &n);
  ASSERT_EQ(n, 361);
  EXPECT_EQ(pts[0], pts[360]);
  EXPECT_EQ(pts[270], (POINT{100, 0}));
}

// The outline of every kind in a 100 x 80 frame with ratio 0.25 and a 16 x 16
// corner, given normalised and given with its corners swapped.
TEST(Shapes, Outlines) {
  struct Case {
    int kind, orientation;
    std::vector<POINT> points;  // the whole outline, or its first points
    int count;
  };
  // Ratio 0.25 gives insets of 25 across and 20 down. The round rectangle has two points per side
  // and 91 per corner, 4 * 93 = 372, and the balloon's pointer adds three.
  const Case cases[] = {
      {kShapeRectangle, 0, {{0, 0}, {0, 80}, {100, 80}, {100, 0}}, 4},
      {kShapeRoundRect, 0, {{0, 72}, {0, 8}, {0, 8}}, 372},
      {kShapeEllipse, 0, {{100, 40}}, 361},
      {kShapeArc, 0, {{100, 80}}, 91},
      {kShapeArc, 7, {{100, 40}}, 361},
      {kShapeTriangle, 0, {{0, 80}, {0, 0}, {100, 20}}, 3},
      {kShapeTrapezoid, 0, {{0, 0}, {0, 80}, {100, 60}, {100, 20}}, 4},
      {kShapeParallelogram, 0, {{25, 0}, {0, 80}, {75, 80}, {100, 0}}, 4},
      {kShapeParallelogram, 1, {{25, 80}, {0, 0}, {75, 0}, {100, 80}}, 4},
      {kShapeDiamond, 0, {{50, 0}, {0, 40}, {50, 80}, {100, 40}}, 4},
      {kShapeHexagon, 0, {{25, 0}, {0, 40}, {25, 80}, {75, 80}, {100, 40}, {75, 0}}, 6},
      {kShapeOctagon, 0, {{25, 0}, {0, 20}, {0, 60}, {25, 80}, {75, 80}, {100, 60}, {100, 20}, {75, 0}}, 8},
      {kShapeCross, 0, {{25, 0}, {25, 20}, {0, 20}, {0, 60}, {25, 60}, {25, 80}, {75, 80}, {75, 60}, {100, 60},
                        {100, 20}, {75, 20}, {75, 0}}, 12},
      {kShapeCube, 0, {{25, 0}, {0, 20}, {0, 80}, {75, 80}, {100, 60}, {100, 0}, {75, 20}}, 7},
      {kShapeCube, 2, {{25, 80}, {0, 60}, {0, 0}, {75, 0}, {100, 20}, {100, 80}, {75, 60}}, 7},
      {kShapePentagon, 0, {{0, 80}, {0, 0}, {75, 0}, {100, 40}, {75, 80}}, 5},
      {kShapeArrow, 0, {{0, 60}, {0, 20}, {25, 20}, {25, 0}, {100, 40}, {25, 80}, {25, 60}}, 7},
      {kShapeBalloon, 0, {{0, 72}, {0, 8}}, 375},
      {kShapeBalloon, 1, {{100, 72}, {100, 8}}, 375},
      {kShapeStar, 0, {{50, 0}}, 10},
  };
  const ShapeParams base = {{16, 16}, 0.25f, 0};
  for (const Case& c : cases) {
    for (RECT given : {RECT{0, 0, 100, 80}, RECT{100, 80, 0, 0}}) {
      ShapeParams params = base;
      params.orientation = c.orientation;
      POINT out[kMaxShapePoints];
      int n = GetShapePoints(c.kind, &given, params, out);
      SCOPED_TRACE(testing::Message() << "kind " << c.kind << " orientation " << c.orientation);
      // GetShapePoints normalises the caller's rectangle in place, so the swapped one must come
      // back ordered too.
      EXPECT_EQ(given.left, 0);
      EXPECT_EQ(given.bottom, 80);
      // The count is asserted first, so the loop below reads only points that were written.
      ASSERT_EQ(n, c.count);
      for (size_t i = 0; i < c.points.size(); i++) EXPECT_EQ(out[i], c.points[i]) << i;
    }
  }
  POINT out[kMaxShapePoints];
  RECT r = {0, 0, 100, 80};
  EXPECT_EQ(GetShapePoints(16, &r, base, out), 0);
  // The arc runs from corner to corner; the balloon's pointer tip sits on the
  // far side at the ratio's height.
  ASSERT_EQ(GetArcShapePoints(r, 0, out), 91);
  EXPECT_EQ(out[90], (POINT{0, 0}));
  ASSERT_EQ(GetBalloonPoints(r, SIZE{16, 16}, 0.25f, 0, out), 375);
  // The tip is at 80 - 20 = 60; the point before it lies 16 to the left and 8 higher.
  EXPECT_EQ(out[188], (POINT{100, 60}));
  EXPECT_EQ(out[187], (POINT{84, 80 - 20 - 8}));
  ASSERT_EQ(GetRoundRectPoints(r, SIZE{16, 16}, out), 372);
  EXPECT_EQ(out[371], (POINT{0, 72}));
}

TEST(Shapes, StarFitsTheSmallerSideThenStretches) {
  // 100 x 50: built in the 50 x 50 square from x = 25 and stretched twice as wide.
  POINT out[10];
  ASSERT_EQ(GetStarPoints(RECT{0, 0, 100, 50}, out), 10);
  EXPECT_EQ(out[0], (POINT{50, 0}));
  EXPECT_EQ(out[2], (POINT{0, 18}));
  EXPECT_EQ(out[8], (POINT{100, 18}));
  EXPECT_EQ(out[4].y, 50);
  EXPECT_EQ(out[6].y, 50);
  // Points i and 10 - i mirror each other about x = 50, so their x values add up to 100.
  for (int i = 1; i < 5; i++) EXPECT_EQ(out[i].x + out[10 - i].x, 100) << i;
  // A degenerate frame stays in place.
  ASSERT_EQ(GetStarPoints(RECT{10, 10, 10, 60}, out), 10);
  for (const POINT& p : out) EXPECT_EQ(p.x, 10);
}

// The GDI records a drawer leaves in an enhanced metafile.
template <class Draw>
std::vector<DWORD> Records(Draw draw) {
  // With no file name the metafile stays in memory. Closing it ends the DC and yields the handle
  // that must be deleted after the enumeration.
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  draw(dc);
  HENHMETAFILE emf = CloseEnhMetaFile(dc);
  std::vector<DWORD> types;
  EnumEnhMetaFile(
      nullptr, emf,
      [](HDC, HANDLETABLE*, const ENHMETARECORD* rec, int, LPARAM p) -> int {
        DWORD t = rec->iType;
        // GDI can store small coordinates in 16-bit records; folding them into the plain types
        // lets the tests compare one value. Records of other types, such as moves and the header,
        // are left out.
        if (t == EMR_POLYGON16) t = EMR_POLYGON;
        if (t == EMR_POLYLINE16) t = EMR_POLYLINE;
        if (t == EMR_POLYGON || t == EMR_POLYLINE || t == EMR_ELLIPSE || t == EMR_LINETO)
          reinterpret_cast<std::vector<DWORD>*>(p)->push_back(t);
        return 1;
      },
      &types, nullptr);
  DeleteEnhMetaFile(emf);
  return types;
}

TEST(Shapes, DrawersUseTheirGdiCalls) {
  using V = std::vector<DWORD>;
  const ShapeParams params = {{16, 16}, 0.25f, 0};
  auto draw = [&](int kind, POINT centre, int angle) {
    return Records([&](HDC dc) {
      RECT r = {100, 80, 0, 0};
      DrawShape(dc, kind, &r, params, &centre, angle);
    });
  };
  POINT own = {50, 40}, other = {0, 0};
  EXPECT_EQ(draw(kShapeRectangle, own, 0), V{EMR_POLYGON});
  EXPECT_EQ(draw(kShapeEllipse, own, 0), V{EMR_ELLIPSE});
  // A half turn about its own centre maps an ellipse onto itself, so the Ellipse call still
  // serves. Another centre or a slanted angle needs the turned points, drawn as a polygon.
  EXPECT_EQ(draw(kShapeEllipse, own, 180), V{EMR_ELLIPSE});
  EXPECT_EQ(draw(kShapeEllipse, other, 180), V{EMR_POLYGON});
  EXPECT_EQ(draw(kShapeEllipse, own, 30), V{EMR_POLYGON});
  EXPECT_EQ(draw(kShapeArc, own, 30), V{EMR_POLYLINE});
  // The three lines match the edges that meet at the cube's inner corner, (75, 20) in the outline
  // table.
  EXPECT_EQ(draw(kShapeCube, own, 0), (V{EMR_POLYGON, EMR_LINETO, EMR_LINETO, EMR_LINETO}));
  EXPECT_EQ(draw(kShapeStar, own, 90), V{EMR_POLYGON});
  EXPECT_EQ(draw(99, own, 0), V{});
}

}  // namespace
