/*
 * Turns a rectangle and a few parameters into the points of a predefined outline and paints it on
 * a device context. A builder sorts the sides into a Frame, works from that and writes points
 * bounded by P or Quarter, returning how many it wrote. GetShapePoints picks the builder by kind.
 * The named drawers pack their arguments into ShapeParams and go through DrawShape, which builds
 * the outline, turns it in place and hands it to the clipped painting calls. No state is kept
 * between calls, but the pen must be selected beforehand, since its width goes into the clipping.
 */
#include "shapes.h"

#include <math.h>

#include "dtpstyles.h"
#include "geometry.h"
#include "outlineclip.h"

namespace {

// The sides of a normalised rectangle and the measures the outlines use, in 64
// bits so that rectangles from files cannot overflow them.
struct Frame {
  // Members are initialised in the order declared here, so the four sides must stay ahead of w, h,
  // cx and cy, which are computed from them.
  long long L, T, R, B, w, h, cx, cy;
  explicit Frame(const RECT& r)
      : L(r.left < r.right ? r.left : r.right),
        T(r.top < r.bottom ? r.top : r.bottom),
        R(r.left < r.right ? r.right : r.left),
        B(r.top < r.bottom ? r.bottom : r.top),
        w(R - L), h(B - T), cx((L + R) / 2), cy((T + B) / 2) {}
  // The part is cut toward zero and may exceed the side: a width of 200 gives 50 for ratio 0.25
  // and 300 for ratio 1.5, which puts points outside the rectangle.
  long long cw(float ratio) const { return Part(w, ratio); }
  long long ch(float ratio) const { return Part(h, ratio); }
  // A ratio from a file may be anything: the product is kept finite and within
  // the coordinates an outline may reach.
  static long long Part(long long extent, float ratio) {
    double part = (double)extent * ratio;
    // The test is written as a negated "greater than" because every comparison with NaN is false:
    // NaN lands here too and becomes 0, while a product that is too low becomes the lower bound.
    if (!(part > -kMaxCoordinate)) return part != part ? 0 : -kMaxCoordinate;  // NaN: no part
    return part < kMaxCoordinate ? (long long)part : kMaxCoordinate;
  }
};

// Outline points never lie farther out than a document's coordinates may.
POINT P(long long x, long long y) { return POINT{BoundCoordinate(x), BoundCoordinate(y)}; }

// Appends to an outline under construction: count is the number of points already in pOut, and the
// result is the new number. As the round rectangle uses them, quarter 1 is bottom right, 2 bottom
// left, 3 top left and 4 top right; 0 asks for the whole ellipse.
int Quarter(long long l, long long t, long long r, long long b, int nQuarter, POINT* pOut, int count) {
  RECT box = {BoundCoordinate(l), BoundCoordinate(t), BoundCoordinate(r), BoundCoordinate(b)};
  GetEllipseArcPoints(box, nQuarter, pOut, &count);
  return count;
}

// y becomes T + B - y (flipped vertically), or x becomes L + R - x.
void FlipY(const Frame& f, POINT* pPoints, int nCount) {
  // The sum of the two sides is taken in 64 bits and narrowed only after the subtraction. With T =
  // 10 and B = 50, y = 20 becomes 40.
  for (int i = 0; i < nCount; i++) pPoints[i].y = (LONG)(f.T + f.B - pPoints[i].y);
}
void FlipX(const Frame& f, POINT* pPoints, int nCount) {
  for (int i = 0; i < nCount; i++) pPoints[i].x = (LONG)(f.L + f.R - pPoints[i].x);
}
// Orientation 3 counts as unflipped, like 0. For the parallelogram this is exact: mirrored both
// ways it is turned by a half turn, which maps it onto itself.
bool Flipped(int orientation) { return orientation == 1 || orientation == 2; }

// Changes the caller's array, so a point must pass through here once only; a second call would
// turn it again.
void Turn(POINT* pPoints, int nCount, const POINT* pCentre, int nAngle) {
  if (nAngle != 0 && pCentre != nullptr) RotatePoints(pPoints, nCount, *pCentre, nAngle);
}

// Outlines reach as far as a file's coordinates may: they are cut to what can
// show before GDI widens the pen along them.
void Fill(HDC hDC, POINT* pPoints, int nCount, const POINT* pCentre, int nAngle) {
  // The turn has to come before the cut: a part outside the visible area may be turned into it,
  // and the reverse.
  Turn(pPoints, nCount, pCentre, nAngle);
  PolygonWithin(hDC, pPoints, nCount, SelectedPenWidth(hDC));
}

}  // namespace

// Changes the caller's rectangle, so code that runs afterwards may rely on left <= right and top
// <= bottom. The builders that take a const RECT leave theirs alone and sort the sides in their
// Frame instead.
void NormalizeRectInPlace(RECT* pRect) {
  if (pRect->left > pRect->right) {
    LONG t = pRect->left;
    pRect->left = pRect->right;
    pRect->right = t;
  }
  if (pRect->top > pRect->bottom) {
    LONG t = pRect->top;
    pRect->top = pRect->bottom;
    pRect->bottom = t;
  }
}

int GetRectShapePoints(const RECT& r, POINT* pOut) {
  Frame f(r);
  pOut[0] = P(f.L, f.T);
  pOut[1] = P(f.L, f.B);
  pOut[2] = P(f.R, f.B);
  pOut[3] = P(f.R, f.T);
  return 4;
}

// The corner gives the full width and height of the corner ellipse, so the straight sides stop
// half of it short. For 0,0,100,60 with a 20 x 10 corner the outline starts at (0,55), goes up to
// (0,5), rounds the corner and goes on from (10,0) to (90,0).
int GetRoundRectPoints(const RECT& r, SIZE corner, POINT* pOut) {
  Frame f(r);
  long long cw = corner.cx, chh = corner.cy, hx = cw / 2, hy = chh / 2;
  int n = 0;
  pOut[n++] = P(f.L, f.B - hy);
  pOut[n++] = P(f.L, f.T + hy);
  // The arcs must be appended in this order, top left, top right, bottom right, bottom left, each
  // between the two straight points it joins; otherwise the outline would cross itself.
  n = Quarter(f.L, f.T, f.L + cw, f.T + chh, 3, pOut, n);
  pOut[n++] = P(f.L + hx, f.T);
  pOut[n++] = P(f.R - hx, f.T);
  n = Quarter(f.R - cw, f.T, f.R, f.T + chh, 4, pOut, n);
  pOut[n++] = P(f.R, f.T + hy);
  pOut[n++] = P(f.R, f.B - hy);
  n = Quarter(f.R - cw, f.B - chh, f.R, f.B, 1, pOut, n);
  pOut[n++] = P(f.R - hx, f.B);
  pOut[n++] = P(f.L + hx, f.B);
  return Quarter(f.L, f.B - chh, f.L + cw, f.B, 2, pOut, n);
}

int GetArcShapePoints(const RECT& r, int orientation, POINT* pOut) {
  Frame f(r);
  // A quarter of the ellipse of the rectangle doubled away from the curve, so
  // that the arc joins two opposite corners.
  switch (orientation) {
    // The doubled box has its centre at (R, T), so its bottom left quarter runs between (L, T) and
    // (R, B). The other orientations move the centre to another corner and take the matching
    // quarter.
    case 0: return Quarter(f.L, 2 * f.T - f.B, 2 * f.R - f.L, f.B, 2, pOut, 0);
    case 1: return Quarter(2 * f.L - f.R, 2 * f.T - f.B, f.R, f.B, 1, pOut, 0);
    case 2: return Quarter(f.L, f.T, 2 * f.R - f.L, 2 * f.B - f.T, 3, pOut, 0);
    case 3: return Quarter(2 * f.L - f.R, f.T, f.R, 2 * f.B - f.T, 4, pOut, 0);
    // An orientation outside 0 to 3 gives the whole ellipse of the undoubled rectangle.
    default: return Quarter(f.L, f.T, f.R, f.B, 0, pOut, 0);
  }
}

// The left side is the base and the ratio slides the tip along the right side: for a height of 60,
// 0.5 puts it at 30, level with the middle, and 0 at the top corner.
int GetTriangleShapePoints(const RECT& r, float ratio, POINT* pOut) {
  Frame f(r);
  pOut[0] = P(f.L, f.B);
  pOut[1] = P(f.L, f.T);
  pOut[2] = P(f.R, f.T + f.ch(ratio));
  return 3;
}

// The ratio is taken off the right side at both ends. A height of 60 with ratio 0.25 leaves 15 to
// 45 there; at 0.5 the side shrinks to a point, and beyond that the slanted sides cross.
int GetTrapezoidShapePoints(const RECT& r, float ratio, POINT* pOut) {
  Frame f(r);
  long long ch = f.ch(ratio);
  pOut[0] = P(f.L, f.T);
  pOut[1] = P(f.L, f.B);
  pOut[2] = P(f.R, f.B - ch);
  pOut[3] = P(f.R, f.T + ch);
  return 4;
}

// The ratio is the slant as a part of the width: for a width of 100 and ratio 0.25 the top runs
// from 25 to 100 and the bottom from 0 to 75.
int GetParallelogramPoints(const RECT& r, float ratio, int orientation, POINT* pOut) {
  Frame f(r);
  long long cw = f.cw(ratio);
  pOut[0] = P(f.L + cw, f.T);
  pOut[1] = P(f.L, f.B);
  pOut[2] = P(f.R - cw, f.B);
  pOut[3] = P(f.R, f.T);
  if (Flipped(orientation)) FlipY(f, pOut, 4);
  return 4;
}

int GetDiamondShapePoints(const RECT& r, POINT* pOut) {
  Frame f(r);
  pOut[0] = P(f.cx, f.T);
  pOut[1] = P(f.L, f.cy);
  pOut[2] = P(f.cx, f.B);
  pOut[3] = P(f.R, f.cy);
  return 4;
}

int GetHexagonPoints(const RECT& r, POINT* pOut) {
  Frame f(r);
  // Multiplying before dividing keeps the second corner closer to three quarters: a width of 10
  // gives 2 and 7, where three times q1 would give 6.
  long long q1 = f.w / 4, q3 = 3 * f.w / 4;
  pOut[0] = P(f.L + q1, f.T);
  pOut[1] = P(f.L, f.cy);
  pOut[2] = P(f.L + q1, f.B);
  pOut[3] = P(f.L + q3, f.B);
  pOut[4] = P(f.R, f.cy);
  pOut[5] = P(f.L + q3, f.T);
  return 6;
}

// The cut is proportional to each side, not equal on both: 100 x 60 with ratio 0.25 loses 25
// across and 15 down at each corner.
int GetOctagonPoints(const RECT& r, float ratio, POINT* pOut) {
  Frame f(r);
  long long cw = f.cw(ratio), ch = f.ch(ratio);
  const POINT points[8] = {P(f.L + cw, f.T), P(f.L, f.T + ch), P(f.L, f.B - ch), P(f.L + cw, f.B),
                           P(f.R - cw, f.B), P(f.R, f.B - ch), P(f.R, f.T + ch), P(f.R - cw, f.T)};
  for (int i = 0; i < 8; i++) pOut[i] = points[i];
  return 8;
}

// The ratio is what is cut from each corner, so a larger one makes thinner arms: 100 x 60 with
// 0.25 leaves the upright arm from 25 to 75 and the level arm from 15 to 45.
int GetCrossPoints(const RECT& r, float ratio, POINT* pOut) {
  Frame f(r);
  long long cw = f.cw(ratio), ch = f.ch(ratio);
  const POINT points[12] = {P(f.L + cw, f.T),      P(f.L + cw, f.T + ch), P(f.L, f.T + ch),      P(f.L, f.B - ch),
                            P(f.L + cw, f.B - ch), P(f.L + cw, f.B),      P(f.R - cw, f.B),      P(f.R - cw, f.B - ch),
                            P(f.R, f.B - ch),      P(f.R, f.T + ch),      P(f.R - cw, f.T + ch), P(f.R - cw, f.T)};
  for (int i = 0; i < 12; i++) pOut[i] = points[i];
  return 12;
}

// The front face is at the bottom left and the depth goes up and to the right. For 0,0,100,60 and
// ratio 0.25 the front's top right corner, the last point, is (75,15). DrawShape relies on that
// point being at index 6 and on its neighbours being 1, 3 and 5.
int GetCubePoints(const RECT& r, float ratio, int orientation, POINT* pOut) {
  Frame f(r);
  long long cw = f.cw(ratio), ch = f.ch(ratio);
  pOut[0] = P(f.L + cw, f.T);
  pOut[1] = P(f.L, f.T + ch);
  pOut[2] = P(f.L, f.B);
  pOut[3] = P(f.R - cw, f.B);
  pOut[4] = P(f.R, f.B - ch);
  pOut[5] = P(f.R, f.T);
  pOut[6] = P(f.R - cw, f.T + ch);
  // All seven points are flipped together, so the inner corner stays joined to the silhouette.
  if (Flipped(orientation)) FlipY(f, pOut, 7);
  return 7;
}

// The ratio sets the length of the point on the right: with a width of 100 and 0.25 the shoulders
// are at 75.
int GetPentagonPoints(const RECT& r, float ratio, POINT* pOut) {
  Frame f(r);
  long long cw = f.cw(ratio);
  pOut[0] = P(f.L, f.B);
  pOut[1] = P(f.L, f.T);
  pOut[2] = P(f.R - cw, f.T);
  pOut[3] = P(f.R, f.cy);
  pOut[4] = P(f.R - cw, f.B);
  return 5;
}

// The shaft takes the middle half of the height whatever the ratio. The ratio is the shaft's
// length, so a larger one shortens the head: 100 x 60 with 0.75 has a shaft from 15 to 45 down and
// a head from 75 to 100 across.
int GetArrowPoints(const RECT& r, float ratio, POINT* pOut) {
  Frame f(r);
  long long cw = f.cw(ratio), h4 = f.h / 4;
  pOut[0] = P(f.L, f.B - h4);
  pOut[1] = P(f.L, f.T + h4);
  pOut[2] = P(f.L + cw, f.T + h4);
  pOut[3] = P(f.L + cw, f.T);
  pOut[4] = P(f.R, f.cy);
  pOut[5] = P(f.L + cw, f.B);
  pOut[6] = P(f.L + cw, f.B - h4);
  return 7;
}

// A round rectangle five sixths as wide as the frame, with a pointer let into its right side.
// Eleven points are placed here besides the four arcs; together they must fit in kMaxShapePoints.
int GetBalloonPoints(const RECT& r, SIZE corner, float ratio, int orientation, POINT* pOut) {
  Frame f(r);
  long long w6 = f.w / 6, h8 = f.h / 8, cw = corner.cx, chh = corner.cy, hx = cw / 2, hy = chh / 2;
  long long rb = f.R - w6;  // the body's right side; the pointer reaches R
  int n = 0;
  pOut[n++] = P(f.L, f.B - hy);
  pOut[n++] = P(f.L, f.T + hy);
  n = Quarter(f.L, f.T, f.L + cw, f.T + chh, 3, pOut, n);
  pOut[n++] = P(f.L + hx, f.T);
  pOut[n++] = P(rb - hx, f.T);
  n = Quarter(rb - cw, f.T, rb, f.T + chh, 4, pOut, n);
  pOut[n++] = P(rb, f.T + hy);
  // The pointer's foot is an eighth of the height long and lies above the lower corner; its tip is
  // measured up from the bottom. For 120 x 80, a 20 x 20 corner and ratio 0.25, the foot runs from
  // y = 50 to 60 at x = 100 and the tip is at (120,60).
  pOut[n++] = P(rb, f.B - 2 * h8 - hy);
  pOut[n++] = P(f.R, f.B - f.ch(ratio));
  pOut[n++] = P(rb, f.B - hy - h8);
  pOut[n++] = P(rb, f.B - hy);
  n = Quarter(rb - cw, f.B - chh, rb, f.B, 1, pOut, n);
  pOut[n++] = P(rb - hx, f.B);
  pOut[n++] = P(f.L + hx, f.B);
  n = Quarter(f.L, f.B - chh, f.L + cw, f.B, 2, pOut, n);
  // Flipping comes last and mirrors about the whole frame, not the body, so the pointer ends on
  // the left side L.
  if (Flipped(orientation)) FlipX(f, pOut, n);
  return n;
}

int GetStarPoints(const RECT& r, POINT* pOut) {
  Frame f(r);
  // The star is built in the square of the smaller side, centred, and then
  // stretched to the rectangle.
  long long l, rr, t, b;
  // The scales stay 1 when the smaller side is zero, which avoids a division by zero for a flat
  // rectangle.
  double sx = 1, sy = 1;
  if (f.w > f.h) {
    l = f.L + (f.w - f.h) / 2;
    rr = l + f.h;
    t = f.T;
    b = f.B;
    if (f.h != 0) sx = (double)f.w / (double)f.h;
  } else {
    l = f.L;
    rr = f.R;
    t = f.T + (f.h - f.w) / 2;
    b = t + f.w;
    if (f.w != 0) sy = (double)f.h / (double)f.w;
  }
  // About 18 and 36 degrees in radians, the angles that place the points of a five-pointed star.
  const double a18 = 0.3141576, a36 = 0.6283152;
  long long c = (l + rr) / 2, radius = (rr - l) / 2;
  // For a square of 100 at the origin the radius is 50, t1 16, r1 52 and d1 36, so the side tips
  // are at y = 36. Then k is 48, m 34, v 37, u 29 and yB 57: the feet are at x = 16 and 84 and the
  // inner corners between them and the side tips at (29,57) and (71,57).
  long long t1 = (long long)(radius * tan(a18));
  long long r1 = (long long)(radius / cos(a18));
  long long d1 = r1 - t1;
  long long yA = t + d1;
  long long k = b - r1 - t;
  long long m = (long long)(k * tan(a36));
  long long v = (long long)(d1 / cos(a18));
  long long u = (long long)(v * cos(a36));
  long long yB = yA + (long long)(v * sin(a36));
  // Tips and inner corners alternate, beginning with the top tip and going down the left side.
  const long long points[10][2] = {{c, t},      {l + v, yA},  {l, yA},
                                   {l + u, yB}, {c - m, b},   {c, b - (long long)(m * tan(a36))},
                                   {c + m, b},  {rr - u, yB}, {rr, yA},
                                   {rr - v, yA}};
  // Stretching about the centre brings the square out to the long sides: in a 200 x 100 rectangle
  // the square's left side is at 50, and 100 + (50 - 100) * 2 gives 0.
  for (int i = 0; i < 10; i++)
    pOut[i] = P(f.cx + (long long)((points[i][0] - f.cx) * sx), f.cy + (long long)((points[i][1] - f.cy) * sy));
  return 10;
}

// The array must have room for kMaxShapePoints, as the kind decides how much is written and no
// builder checks the size.
int GetShapePoints(int nKind, RECT* pRect, const ShapeParams& params, POINT* pOut) {
  NormalizeRectInPlace(pRect);
  const RECT& r = *pRect;
  switch (nKind) {
    case kShapeRectangle: return GetRectShapePoints(r, pOut);
    case kShapeRoundRect: return GetRoundRectPoints(r, params.corner, pOut);
    case kShapeEllipse: {
      // The count has to start at 0, because the arc call takes it as the place to write and
      // leaves the total in it.
      int n = 0;
      GetEllipseArcPoints(r, 0, pOut, &n);
      return n;
    }
    case kShapeArc: return GetArcShapePoints(r, params.orientation, pOut);
    case kShapeTriangle: return GetTriangleShapePoints(r, params.ratio, pOut);
    case kShapeTrapezoid: return GetTrapezoidShapePoints(r, params.ratio, pOut);
    case kShapeParallelogram: return GetParallelogramPoints(r, params.ratio, params.orientation, pOut);
    case kShapeDiamond: return GetDiamondShapePoints(r, pOut);
    case kShapeHexagon: return GetHexagonPoints(r, pOut);
    case kShapeOctagon: return GetOctagonPoints(r, params.ratio, pOut);
    case kShapeCross: return GetCrossPoints(r, params.ratio, pOut);
    case kShapeCube: return GetCubePoints(r, params.ratio, params.orientation, pOut);
    case kShapePentagon: return GetPentagonPoints(r, params.ratio, pOut);
    case kShapeArrow: return GetArrowPoints(r, params.ratio, pOut);
    case kShapeBalloon: return GetBalloonPoints(r, params.corner, params.ratio, params.orientation, pOut);
    case kShapeStar: return GetStarPoints(r, pOut);
    default: return 0;
  }
}

// Fields left at zero are ones the builder for that kind does not read. The wrappers fill
// ShapeParams by position, so a change in the order of its fields must be followed here.
void DrawRectShape(HDC hDC, RECT* pRect, const POINT* pCentre, int nAngle) {
  DrawShape(hDC, kShapeRectangle, pRect, ShapeParams{}, pCentre, nAngle);
}
void DrawRoundRectShape(HDC hDC, RECT* pRect, SIZE corner, const POINT* pCentre, int nAngle) {
  DrawShape(hDC, kShapeRoundRect, pRect, ShapeParams{corner, 0, 0}, pCentre, nAngle);
}
void DrawEllipseShape(HDC hDC, RECT* pRect, const POINT* pCentre, int nAngle) {
  DrawShape(hDC, kShapeEllipse, pRect, ShapeParams{}, pCentre, nAngle);
}
void DrawArcShape(HDC hDC, RECT* pRect, int orientation, const POINT* pCentre, int nAngle) {
  DrawShape(hDC, kShapeArc, pRect, ShapeParams{{0, 0}, 0, orientation}, pCentre, nAngle);
}
void DrawTriangleShape(HDC hDC, RECT* pRect, float ratio, const POINT* pCentre, int nAngle) {
  DrawShape(hDC, kShapeTriangle, pRect, ShapeParams{{0, 0}, ratio, 0}, pCentre, nAngle);
}
void DrawTrapezoidShape(HDC hDC, RECT* pRect, float ratio, const POINT* pCentre, int nAngle) {
  DrawShape(hDC, kShapeTrapezoid, pRect, ShapeParams{{0, 0}, ratio, 0}, pCentre, nAngle);
}
void DrawParallelogramShape(HDC hDC, RECT* pRect, float ratio, int orientation, const POINT* pCentre, int nAngle) {
  DrawShape(hDC, kShapeParallelogram, pRect, ShapeParams{{0, 0}, ratio, orientation}, pCentre, nAngle);
}
void DrawDiamondShape(HDC hDC, RECT* pRect, const POINT* pCentre, int nAngle) {
  DrawShape(hDC, kShapeDiamond, pRect, ShapeParams{}, pCentre, nAngle);
}
void DrawHexagonShape(HDC hDC, RECT* pRect, const POINT* pCentre, int nAngle) {
  DrawShape(hDC, kShapeHexagon, pRect, ShapeParams{}, pCentre, nAngle);
}
void DrawOctagonShape(HDC hDC, RECT* pRect, float ratio, const POINT* pCentre, int nAngle) {
  DrawShape(hDC, kShapeOctagon, pRect, ShapeParams{{0, 0}, ratio, 0}, pCentre, nAngle);
}
void DrawCrossShape(HDC hDC, RECT* pRect, float ratio, const POINT* pCentre, int nAngle) {
  DrawShape(hDC, kShapeCross, pRect, ShapeParams{{0, 0}, ratio, 0}, pCentre, nAngle);
}
void DrawCubeShape(HDC hDC, RECT* pRect, float ratio, int orientation, const POINT* pCentre, int nAngle) {
  DrawShape(hDC, kShapeCube, pRect, ShapeParams{{0, 0}, ratio, orientation}, pCentre, nAngle);
}
void DrawPentagonShape(HDC hDC, RECT* pRect, float ratio, const POINT* pCentre, int nAngle) {
  DrawShape(hDC, kShapePentagon, pRect, ShapeParams{{0, 0}, ratio, 0}, pCentre, nAngle);
}
void DrawArrowShape(HDC hDC, RECT* pRect, float ratio, const POINT* pCentre, int nAngle) {
  DrawShape(hDC, kShapeArrow, pRect, ShapeParams{{0, 0}, ratio, 0}, pCentre, nAngle);
}
void DrawBalloonShape(HDC hDC, RECT* pRect, SIZE corner, float ratio, int orientation, const POINT* pCentre,
                      int nAngle) {
  DrawShape(hDC, kShapeBalloon, pRect, ShapeParams{corner, ratio, orientation}, pCentre, nAngle);
}
void DrawStarShape(HDC hDC, RECT* pRect, const POINT* pCentre, int nAngle) {
  DrawShape(hDC, kShapeStar, pRect, ShapeParams{}, pCentre, nAngle);
}

void DrawShape(HDC hDC, int nKind, RECT* pRect, const ShapeParams& params, const POINT* pCentre, int nAngle) {
  // Done before the ellipse branch, which uses the rectangle without going through GetShapePoints.
  NormalizeRectInPlace(pRect);
  if (nKind == kShapeEllipse) {
    int a = ReduceAngle(nAngle);
    POINT c = GetRectCenter(*pRect);
    // An ellipse turned by nothing, or by a half turn about its own centre,
    // looks the same: GDI draws it smoother than the point outline.
    if (a == 0 || pCentre == nullptr || (a % 180 == 0 && pCentre->x == c.x && pCentre->y == c.y)) {
      Ellipse(hDC, pRect->left, pRect->top, pRect->right, pRect->bottom);
      return;
    }
  }
  POINT points[kMaxShapePoints];
  int count = GetShapePoints(nKind, pRect, params, points);
  if (count == 0) return;
  // An arc is an open line: Fill would close it and paint its inside.
  if (nKind == kShapeArc) {
    Turn(points, count, pCentre, nAngle);
    PolylineWithin(hDC, points, count, SelectedPenWidth(hDC));
  } else if (nKind == kShapeCube) {
    // The silhouette, then the three edges that meet at the inner corner.
    Fill(hDC, points, 6, pCentre, nAngle);
    // Fill has turned only the six silhouette points. The inner corner needs its own turn before
    // the edges are drawn, or they would start from the unturned place.
    Turn(points + 6, 1, pCentre, nAngle);
    const int ends[3] = {1, 3, 5};
    int width = SelectedPenWidth(hDC);
    for (int e : ends) SegmentWithin(hDC, points[6], points[e], width);
  } else {
    Fill(hDC, points, count, pCentre, nAngle);
  }
}
