/*
 * Does the integer geometry that drawing objects share: turning and mirroring points, finding
 * centres, corners and directions, and tracing ellipses. Turning and tracing take sines scaled by
 * 10000 from SineCosine and bring the products back to units through Round10000, so both round
 * alike. The two lookups at the end map a colour or a brush to its index in a table.
 */
#include "geometry.h"

#include <math.h>

const int SineTable[91] = {
    0,    175,  349,  523,  698,  872,  1045, 1219, 1391, 1564,  //
    1736, 1908, 2079, 2250, 2419, 2588, 2756, 2924, 3090, 3256,  //
    3420, 3584, 3746, 3907, 4067, 4226, 4384, 4540, 4695, 4848,  //
    5000, 5150, 5300, 5446, 5592, 5736, 5878, 6018, 6157, 6293,  //
    6428, 6561, 6691, 6820, 6947, 7071, 7193, 7314, 7431, 7547,  //
    7660, 7771, 7880, 7986, 8090, 8192, 8290, 8387, 8480, 8572,  //
    8660, 8746, 8829, 8910, 8988, 9063, 9135, 9205, 9272, 9336,  //
    9397, 9455, 9511, 9563, 9613, 9659, 9703, 9743, 9781, 9816,  //
    9848, 9877, 9903, 9925, 9945, 9962, 9976, 9986, 9994, 9998,  //
    10000};

// Not const, because FindColorIndex writes an unmatched colour into the last slot of the table it
// is given.
COLORREF StandardColors[17] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0), RGB(0, 0, 128),     RGB(128, 0, 128),
    RGB(0, 128, 128),   RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255), RGB(127, 127, 0)};

// No fill, then the pattern bitmaps in resource order.
const FillPatternEntry FillPatternList[kFillPatternCount] = {
    {1, 0}, {3, 228}, {3, 229}, {3, 230}, {3, 231}, {3, 232}, {3, 233}, {3, 234},
    {3, 235}, {3, 236}, {3, 237}, {3, 238}, {3, 239}, {3, 240}, {3, 241}, {3, 242},
    {3, 243}, {3, 244}, {3, 245}, {3, 246}, {3, 247}, {3, 248}, {3, 249}, {3, 250},
    {3, 251}, {3, 252}, {3, 253}, {3, 254}, {3, 255}, {3, 256}, {3, 257}, {3, 258},
    {3, 259}, {3, 260}, {3, 261}, {3, 262}, {3, 263}, {3, 264}, {3, 265},
};

// The remainder keeps the sign of the dividend: -90 % 360 is -90, which becomes 270.
int ReduceAngle(int nDegrees) {
  int a = nDegrees % 360;
  return a < 0 ? a + 360 : a;
}

// Folds each quadrant onto the table's 0..90. For 120 degrees the sine is SineTable[60] = 8660 and
// the cosine is -SineTable[30] = -5000.
void SineCosine(int nDegrees, int* pSin, int* pCos) {
  int a = ReduceAngle(nDegrees);
  switch (a / 90) {
    case 0: *pSin = SineTable[a]; *pCos = SineTable[90 - a]; break;
    case 1: *pSin = SineTable[180 - a]; *pCos = -SineTable[a - 90]; break;
    case 2: *pSin = -SineTable[a - 180]; *pCos = -SineTable[270 - a]; break;
    default: *pSin = -SineTable[360 - a]; *pCos = SineTable[a - 270]; break;
  }
}

// Integer division cuts toward zero, so half the divisor is added away from zero first: 15000
// gives 2 and -15000 gives -2.
long long Round10000(long long v) { return v > 0 ? (v + 5000) / 10000 : (v - 5000) / 10000; }

namespace {
// Coordinates from files may be large: products are taken in 64 bits.
template <class P>
void RotateAbout(P* pPoints, int nCount, POINT centre, int nDegrees) {
  // Whole turns leave the points exactly as they were.
  if (ReduceAngle(nDegrees) == 0 || pPoints == nullptr) return;
  int s, c;
  SineCosine(nDegrees, &s, &c);
  for (int i = 0; i < nCount; i++) {
    long long dx = (long long)pPoints[i].x - centre.x;
    long long dy = (long long)pPoints[i].y - centre.y;
    // With y growing downward these signs turn counterclockwise: (10, 0) turned 90 degrees about
    // the origin becomes (0, -10), which is up on the page.
    long long x = centre.x + Round10000(dx * c + dy * s);
    long long y = centre.y + Round10000(dy * c - dx * s);
    pPoints[i].x = static_cast<decltype(pPoints[i].x)>(x);
    pPoints[i].y = static_cast<decltype(pPoints[i].y)>(y);
  }
}
}  // namespace

void RotatePoints(POINT* pPoints, int nCount, POINT centre, int nDegrees) {
  RotateAbout(pPoints, nCount, centre, nDegrees);
}

void RotateShortPoints(ShortPoint* pPoints, int nCount, POINT centre, int nDegrees) {
  RotateAbout(pPoints, nCount, centre, nDegrees);
}

void MirrorPoints(POINT* pPoints, int nCount, POINT centre, BOOL bHorizontal) {
  for (int i = 0; i < nCount; i++) {
    if (bHorizontal)
      pPoints[i].x = (LONG)(2LL * centre.x - pPoints[i].x);
    else
      pPoints[i].y = (LONG)(2LL * centre.y - pPoints[i].y);
  }
}

void MirrorShortPoints(ShortPoint* pPoints, int nCount, POINT centre, BOOL bHorizontal) {
  // The centre is cut to 16 bits before the arithmetic, and the results are cut again when stored.
  short cx = (short)centre.x, cy = (short)centre.y;
  for (int i = 0; i < nCount; i++) {
    if (bHorizontal)
      pPoints[i].x = (short)(2 * cx - pPoints[i].x);
    else
      pPoints[i].y = (short)(2 * cy - pPoints[i].y);
  }
}

// The sums are taken in 64 bits so that large coordinates cannot overflow. Halves are cut toward
// zero: edges -3 and 0 give -1.
POINT GetRectCenter(const RECT& rect) {
  return POINT{(LONG)(((long long)rect.left + rect.right) / 2), (LONG)(((long long)rect.top + rect.bottom) / 2)};
}

int GetLineAngle(long x1, long y1, long x2, long y2) {
  double dx = (double)x2 - (double)x1;
  double dy = (double)y2 - (double)y1;
  double length = sqrt(dx * dx + dy * dy);
  if (length == 0) return 0;  // no direction: the cursor sits on the centre
  double ratio = fabs(dx) / length;
  // Rounding may lift the ratio just above 1, where acos has no result.
  if (ratio > 1) ratio = 1;
  double degrees = acos(ratio) * 57.296083239749734;
  int a0 = (int)(degrees + 0.5);
  // a0 is the slope from the horizontal, 0..90, and the signs of the differences choose the
  // quadrant. From (0, 0) to (-10, -10) a0 is 45 and the result 135. A point slightly below the
  // right-hand direction can round to 360 rather than 0, so callers must accept both.
  if (x2 > x1) return y2 <= y1 ? a0 : 360 - a0;
  return y2 <= y1 ? 180 - a0 : 180 + a0;
}

// The order runs around the edge, so neighbouring entries share a side and the array can be used
// directly as a polygon.
void GetRectCorners(const RECT& rect, POINT pOut[4]) {
  pOut[0] = {rect.left, rect.top};
  pOut[1] = {rect.left, rect.bottom};
  pOut[2] = {rect.right, rect.bottom};
  pOut[3] = {rect.right, rect.top};
}

// Writes from pOut[*pCount] onward and advances the count, so the caller must set it beforehand
// and leave room for 361 or 91 more points. Swapped edges are put in order first.
void GetEllipseArcPoints(const RECT& rect, int nArc, POINT* pOut, int* pCount) {
  long long l = rect.left < rect.right ? rect.left : rect.right;
  long long r = rect.left < rect.right ? rect.right : rect.left;
  long long t = rect.top < rect.bottom ? rect.top : rect.bottom;
  long long b = rect.top < rect.bottom ? rect.bottom : rect.top;
  long long rx = (r - l) / 2, ry = (b - t) / 2, cx = (l + r) / 2, cy = (t + b) / 2;
  int first = 0, last = 360;
  // Both ends are included: arc 2 covers 90..180, and its first point repeats the last of arc 1.
  // Any number outside 1..4 gives the whole ellipse.
  if (nArc >= 1 && nArc <= 4) {
    first = 90 * (nArc - 1);
    last = 90 * nArc;
  }
  for (int i = first; i <= last; i++) {
    int s, c;
    SineCosine(i, &s, &c);
    pOut[*pCount].x = (LONG)(cx + Round10000(rx * c));
    pOut[*pCount].y = (LONG)(cy + Round10000(ry * s));
    (*pCount)++;
  }
}

// The array needs 17 entries, and an unmatched colour replaces whatever the custom slot held.
int FindColorIndex(COLORREF* pColors, COLORREF color) {
  for (int i = 0; i < kCustomColorSlot; i++)
    if (pColors[i] == color) return i;
  pColors[kCustomColorSlot] = color;
  return kCustomColorSlot;
}

// Style 1 gives 0 whatever the pattern id. Otherwise both fields must match: style 3 with pattern
// 230 gives 3.
int FindFillPatternIndex(int nBrushStyle, int nPatternId) {
  if (nBrushStyle == 1) return 0;
  for (int n = 1; n < kFillPatternCount; n++)
    if (FillPatternList[n].nBrushStyle == nBrushStyle && FillPatternList[n].nPatternId == nPatternId) return n;
  return -1;
}
