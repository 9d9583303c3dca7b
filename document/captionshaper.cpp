/*
 * Turns a caption's text into glyph outlines and bends them into one of the numbered shapes.
 * ShapeCaptionText fetches each outline from an information context, and ConvertGlyphOutline
 * checks it and flattens it into integer polygon points. The extent of all glyphs has to be known
 * before any point moves, because both the curve tables and the bending formulas scale by it.
 * BuildCurveTables then draws Bézier curves into tables with one height per column, and
 * WarpCaptionPoint moves the points one by one, using those tables or closed formulas. Curve
 * arithmetic is 16.16 fixed point held in 64-bit integers.
 */
#include "captionshaper.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

// Indexed by shape number; p1 and p2 are mostly fractions of the caption's height or width. For
// shapes 17 and 18, p1 sets the added width while WarpCaptionPoint shifts by a literal 0.5, so the
// two must stay equal.
const CaptionWarp CaptionWarps[kCaptionShapeCount] = {
    {0, 0},       {0.5, 0.2},   {0.2, 0.5},   {0.5, 0.5},   {0.5, 0.5},   {0.48, 0.48}, {0.48, 0.48},
    {0.5, 0.5},   {0.5, 0.5},   {0.31, 0.31}, {0.31, 0.31}, {0.23, 0.23}, {0.23, 0.23}, {0.23, 0.23},
    {0.23, 0.23}, {0.35, 0.35}, {0.35, 0.35}, {0.5, 0.5},   {0.5, 0.5},   {0.33, 0.5},  {0.33, 0.5}};

// BuildCurveTables spells out the numbers of these three arrays as literals, so a change here has
// to be made there too.
const int EnvelopeControls7[6] = {1845, 1271, 1856, 1771, 0, 2939};
const int EnvelopeControlsUpper[7] = {572, 1518, 1824, 1310, 0, 2886, 1084};
const int EnvelopeControlsLower[6] = {2384, 1510, 3031, 1461, 541, 2886};

namespace {

// FlattenQuadratic emits one point more than its steps, 12 here. The factor 12 in
// ConvertGlyphOutline's point bound depends on this value.
constexpr int kFlattenSteps = 11;
constexpr int kMaxContours = 200;

// A double as a whole number, toward zero, kept inside what the points hold.
int Trunc(double v) {
  // Written as a negated comparison so that a NaN also lands here; converting one to int would be
  // undefined.
  if (!(v > -1e9)) return -1000000000;
  if (v > 1e9) return 1000000000;
  return (int)v;
}

// The fraction is unsigned and adds to a signed whole part: value -1 with fract 0x8000 gives
// -32768, which is -0.5.
long long FixedValue(const FIXED& f) { return (long long)f.value * 65536 + f.fract; }
// The integer part, as the FIXED record holds it.
int IntPart(long long fixed) { return (int)(fixed >> 16); }
// IntPart goes toward minus infinity, so adding one from half upward rounds negatives properly
// too: 1.5 gives 2, and -0.5 gives -1 + 1 = 0.
int Rounded(long long fixed) { return IntPart(fixed) + ((fixed & 0xFFFF) >= 0x8000 ? 1 : 0); }

struct FixedPoint {
  long long x, y;
};
FixedPoint FromPointFx(const POINTFX& p) { return {FixedValue(p.x), FixedValue(p.y)}; }

}  // namespace

// Steps along the curve by forward differences: gx starts at twice b - a and grows by ddx, so i *
// (gx / n) is the offset from a at t = i / n. With x values 0, 10, 0 and n = 2 the points are 0,
// 5, 0. Both ends are emitted, so joined pieces repeat their common point.
void FlattenQuadratic(POINT a, POINT b, POINT c, int n, std::vector<POINT>* pOut) {
  if (n < 1) n = 1;
  const long long ddx = (((long long)c.x + a.x - 2LL * b.x) * 65536) / n;
  const long long ddy = (((long long)c.y + a.y - 2LL * b.y) * 65536) / n;
  long long gx = ((long long)b.x - a.x) * 131072;
  long long gy = ((long long)b.y - a.y) * 131072;
  const long long ax = (long long)a.x * 65536, ay = (long long)a.y * 65536;
  for (int i = 0; i <= n; i++) {
    POINT p;
    p.x = (LONG)((i * (gx / n) + ax + 0x8000) >> 16);
    p.y = (LONG)((i * (gy / n) + ay + 0x8000) >> 16);
    pOut->push_back(p);
    gx += ddx;
    gy += ddy;
  }
}

namespace {

// More than one unit between the ends of a piece, in x or in y.
bool Spans(const long long p[4][2]) {
  return llabs((p[3][0] >> 16) - (p[0][0] >> 16)) > 1 || llabs((p[3][1] >> 16) - (p[0][1] >> 16)) > 1;
}

// Columns outside the table are dropped, which matters because the curves end at x = w, one past
// the last entry. A later write to the same column replaces the earlier one.
void Put(int* pTable, int nWidth, long long x, long long y) {
  long long ix = x >> 16;
  if (ix >= 0 && ix < nWidth) pTable[ix] = (int)(y >> 16);
}

// De Casteljau's split at the midpoint; both halves share m, so no gap opens between them. Heights
// 0, 0, 8, 8 split into 0, 0, 2, 4 and 4, 6, 8, 8.
void Subdivide(const long long in[4][2], long long left[4][2], long long right[4][2]) {
  for (int k = 0; k < 2; k++) {
    long long m01 = (in[0][k] + in[1][k]) / 2, m12 = (in[1][k] + in[2][k]) / 2, m23 = (in[2][k] + in[3][k]) / 2;
    long long m012 = (m01 + m12) / 2, m123 = (m12 + m23) / 2;
    long long m = (m012 + m123) / 2;
    left[0][k] = in[0][k];
    left[1][k] = m01;
    left[2][k] = m012;
    left[3][k] = m;
    right[0][k] = m;
    right[1][k] = m123;
    right[2][k] = m23;
    right[3][k] = in[3][k];
  }
}

// Splits until the ends of a piece are at most one unit apart, then writes its start. Neighbouring
// writes are therefore at most one column apart, so a curve running from left to right leaves no
// column between them unfilled.
void Rasterise(const long long piece[4][2], int* pTable, int nWidth, int depth) {
  long long current[4][2];
  memcpy(current, piece, sizeof current);
  // Halving shrinks a piece of any size below a unit within 64 levels.
  for (int guard = 0; guard < 4096; guard++) {
    long long left[4][2], right[4][2];
    Subdivide(current, left, right);
    if (Spans(left) && depth < 64)
      Rasterise(left, pTable, nWidth, depth + 1);
    else
      Put(pTable, nWidth, left[0][0], left[0][1]);
    if (!Spans(right) || depth >= 64) {
      Put(pTable, nWidth, right[0][0], right[0][1]);
      return;
    }
    // The right half continues in this loop instead of recursing, so depth counts left turns only
    // and guard is what limits the loop.
    memcpy(current, right, sizeof current);
  }
}

}  // namespace

// The control points are 16.16 fixed point and pTable must hold nWidth entries. Columns the curve
// doesn't reach keep their earlier value, so callers fill the table first.
void RasteriseCurve(const long long p[4][2], int* pTable, int nWidth) { Rasterise(p, pTable, nWidth, 0); }

// Checks the whole buffer before building anything, and appends to pGlyph only at the end, so a
// FALSE return leaves it as it was. An empty buffer succeeds and adds nothing.
BOOL ConvertGlyphOutline(const BYTE* pBuffer, DWORD nSize, int px, int nAscent, CaptionGlyph* pGlyph) {
  const size_t kHeader = sizeof(TTPOLYGONHEADER);
  const size_t kCurveHead = offsetof(TTPOLYCURVE, apfx);
  // First pass: every record inside the buffer, and an upper bound of the points.
  size_t bound = 0;
  int contours = 0;
  for (size_t at = 0; at < nSize;) {
    if (nSize - at < kHeader) return FALSE;
    TTPOLYGONHEADER header;
    memcpy(&header, pBuffer + at, kHeader);
    // A cb below the header size could stall the walk, and one beyond the remaining bytes would
    // carry the inner loop outside the buffer. The second pass repeats no checks and relies on
    // these.
    if (header.dwType != TT_POLYGON_TYPE || header.cb < kHeader || header.cb > nSize - at) return FALSE;
    if (++contours > kMaxContours) return FALSE;
    bound += 1;
    const size_t end = at + header.cb;
    for (size_t c = at + kHeader; c < end;) {
      if (end - c < kCurveHead) return FALSE;
      WORD type, count;
      memcpy(&type, pBuffer + c, sizeof type);
      memcpy(&count, pBuffer + c + sizeof type, sizeof count);
      size_t bytes = kCurveHead + (size_t)count * sizeof(POINTFX);
      if (bytes > end - c) return FALSE;
      if (type == TT_PRIM_LINE)
        bound += 2 * (size_t)count;
      else if (type == TT_PRIM_QSPLINE)
        bound += 12 * (size_t)count;
      else
        return FALSE;
      c += bytes;
    }
    at = end;
  }

  CaptionGlyph glyph;
  for (size_t at = 0; at < nSize;) {
    TTPOLYGONHEADER header;
    memcpy(&header, pBuffer + at, kHeader);
    const size_t end = at + header.cb;
    const size_t first = glyph.points.size();
    FixedPoint a = FromPointFx(header.pfxStart);
    for (size_t c = at + kHeader; c < end;) {
      WORD type, count;
      memcpy(&type, pBuffer + c, sizeof type);
      memcpy(&count, pBuffer + c + sizeof type, sizeof count);
      std::vector<POINTFX> fx(count);
      if (count > 0) memcpy(fx.data(), pBuffer + c + kCurveHead, count * sizeof(POINTFX));
      // A spline record with fewer than two points has no control and end pair, so its points are
      // taken as line ends.
      if (type == TT_PRIM_LINE || count < 2) {
        for (const POINTFX& p : fx) {
          a = FromPointFx(p);
          glyph.points.push_back({Rounded(a.x), Rounded(a.y)});
        }
      } else {
        for (int i = 0; i + 1 < count; i++) {
          FixedPoint b = FromPointFx(fx[i]);
          FixedPoint next = FromPointFx(fx[i + 1]);
          // Between two successive control points TrueType implies an on-curve point halfway.
          // Controls B0, B1 and end C thus give two pieces: a, B0, midpoint and midpoint, B1, C.
          FixedPoint cc = i == count - 2 ? next : FixedPoint{(b.x + next.x) / 2, (b.y + next.y) / 2};
          FlattenQuadratic({IntPart(a.x), IntPart(a.y)}, {IntPart(b.x), IntPart(b.y)}, {IntPart(cc.x), IntPart(cc.y)},
                           kFlattenSteps, &glyph.points);
          a = cc;
        }
      }
      c += kCurveHead + (size_t)count * sizeof(POINTFX);
    }
    // The start is stored after the curve points, followed by the contour's first stored point.
    // Start s with line ends p1, p2, p3 becomes p1, p2, p3, s, p1, a count of 5.
    POINT start = {IntPart(FixedValue(header.pfxStart.x)), IntPart(FixedValue(header.pfxStart.y))};
    POINT again = glyph.points.size() > first ? glyph.points[first] : start;
    glyph.points.push_back(start);
    glyph.points.push_back(again);
    glyph.counts.push_back((int)(glyph.points.size() - first));
    at = end;
  }
  // A contour without curve points gets two closing points but adds one to the bound, so a glyph
  // made up of such contours alone is refused here.
  if (glyph.points.size() > bound) return FALSE;

  // Outline heights run upward from the baseline, caption heights downward from the top: with an
  // ascent of 12, height 10 becomes 2 and the baseline 12.
  for (POINT& p : glyph.points) {
    p.x += px;
    p.y = nAscent - p.y;
  }
  pGlyph->counts.insert(pGlyph->counts.end(), glyph.counts.begin(), glyph.counts.end());
  pGlyph->points.insert(pGlyph->points.end(), glyph.points.begin(), glyph.points.end());
  return TRUE;
}

// Expects coordinates relative to the caption's unbent box and rewrites them in place. In most
// shapes T and B are the new top and bottom at this x, and y is scaled from 0..h into T..B. Shape
// 0, an unknown shape or an empty box leaves the point alone.
void WarpCaptionPoint(int nShape, int w, int h, const int* pCurve, const int* pUpper, const int* pLower, int* px,
                      int* py) {
  if (nShape <= 0 || nShape >= kCaptionShapeCount || w <= 0 || h <= 0) return;
  const double p1 = CaptionWarps[nShape].p1, p2 = CaptionWarps[nShape].p2;
  const double W = w, H = h;
  const double x = *px, y = *py;
  const double u = *px - w / 2;
  // A parabola across the width, 0 at the centre and H at the edges: w = 200, h = 100, x = 0 gives
  // u = -100 and q = 100.
  const double q = 4.0 * H * u * u / (W * W);
  int ix = *px < 0 ? 0 : (*px >= w ? w - 1 : *px);
  double T, B, L, R;
  switch (nShape) {
    // With H = 100 the text spans 0 to 80 at the centre and 50 to 100 at the edges, an arch.
    case 1:
      *py = Trunc(p1 * q + y * ((1 - p2) * H + (p2 - p1) * q) / H);
      break;
    case 2:
      T = p1 * (H - q);
      *py = Trunc(T + y * (H - p2 * q - T) / H);
      break;
    case 3:
      *py = Trunc(y * ((1 - p2) * H + p2 * q) / H);
      break;
    case 4:
      T = p1 * (H - q);
      *py = Trunc(T + y * (H - T) / H);
      break;
    case 5:
      *py = Trunc(p1 * q + y * (H - p1 * q) / H);
      break;
    case 6:
      *py = Trunc(y * (H - p2 * q) / H);
      break;
    // The text shrinks to half height and is lowered by the curve, which falls from half the
    // height at the left to 0 at the right. Shape 8 subtracts the curve instead, so it descends.
    case 7:
      *py = Trunc((1 - p1) * y + (pCurve != nullptr ? pCurve[ix] : 0));
      break;
    case 8:
      *py = Trunc(Trunc(H * p1 - (pCurve != nullptr ? pCurve[ix] : 0)) + (1 - p1) * y);
      break;
    case 9:
      T = p1 * H * x / W;
      B = H - p2 * H * x / W;
      *py = Trunc(T + y * (B - T) / H);
      break;
    case 10:
      T = p1 * H * (1 - x / W);
      B = (1 - p2) * H + p2 * H * x / W;
      *py = Trunc(T + y * (B - T) / H);
      break;
    case 11:
      L = p1 * W * y / H;
      R = W - p2 * W * y / H;
      *px = Trunc(L + x * (R - L) / W);
      break;
    case 12:
      L = p1 * W * (H - y) / H;
      R = W - p2 * W * (H - y) / H;
      *px = Trunc(L + x * (R - L) / W);
      break;
    case 13:
      T = p1 * H * (1 - x / W);
      B = H - p2 * H * x / W;
      *py = Trunc(T + y * (B - T) / H);
      break;
    case 14:
      T = p1 * H * x / W;
      B = (1 - p2) * H + p2 * H * x / W;
      *py = Trunc(T + y * (B - T) / H);
      break;
    // Pinches the middle: with H = 100 the centre spans 35 to 65 and the edges 0 to 100. Shape 16
    // is the reverse, full at the centre.
    case 15:
      T = p1 * (H - q);
      B = (1 - p2) * H + p2 * q;
      *py = Trunc(T + y * (B - T) / H);
      break;
    case 16:
      *py = Trunc(p1 * q + y * (H - p2 * q - p1 * q) / H);
      break;
    case 17:
      *px = Trunc(x + Trunc((H - y) * 0.5));
      break;
    case 18:
      *px = Trunc(x + Trunc(y * 0.5));
      break;
    case 19:
    // Both shapes share the same tables; 20 reads them from the right end, which mirrors the wave.
    case 20: {
      if (pUpper == nullptr || pLower == nullptr) break;
      int at = nShape == 19 ? ix : w - 1 - ix;
      long long upper = pUpper[at], lower = pLower[at];
      *py = (int)(upper + (lower - upper) * (long long)*py / h);
      break;
    }
    default:
      break;
  }
}

namespace {

// The curve table of shapes 7 and 8, or the upper and lower ones of 19 and 20.
void BuildCurveTables(int nShape, int w, int h, std::vector<int>* pCurve, std::vector<int>* pUpper,
                      std::vector<int>* pLower) {
  const double p1 = CaptionWarps[nShape].p1, p2 = CaptionWarps[nShape].p2;
  auto fixed = [](long long v) { return v * 65536; };
  // Other shapes leave the vectors empty, and ShapeCaptionText passes those on as null pointers.
  if (nShape == 7 || nShape == 8) {
    pCurve->assign(w, 0);
    long long c[4][2] = {{0, fixed(Trunc(h * p1))},
                         {fixed(1271LL * w / 2939), fixed(Trunc((1856LL * h / 1845) * p1))},
                         {fixed(1771LL * w / 2939), 0},
                         {fixed(w), 0}};
    RasteriseCurve(c, pCurve->data(), w);
  } else if (nShape == 19 || nShape == 20) {
    pUpper->assign(w, 0);
    pLower->assign(w, 0);
    const double Y = h * p1;
    // Heights are rebased so that 572 maps to 0 and 1084 to Y. For h = 100, Y is 33 and the four
    // heights are 0, 80, -36 and 33.
    long long u[4][2] = {{0, 0},
                         {fixed(1518LL * w / 2886), fixed(Trunc(Y * (1824 - 572) / (1084 - 572)))},
                         {fixed(1310LL * w / 2886), fixed(Trunc(Y * (0 - 572) / (1084 - 572)))},
                         {fixed(w), fixed(Trunc(Y))}};
    RasteriseCurve(u, pUpper->data(), w);
    // One unit of the lower curve's own scale; at h = 2490 it is 1, giving heights 2384, 3031, 541
    // and the end at 1245.
    const double I = (double)h / (3031 - 541);
    long long l[4][2] = {{0, fixed(Trunc(2384 * I))},
                         {fixed(1510LL * w / 2886), fixed(Trunc(3031 * I))},
                         {fixed(1461LL * w / 2886), fixed(Trunc(541 * I))},
                         {fixed(w), fixed(Trunc(h * p2))}};
    RasteriseCurve(l, pLower->data(), w);
  }
}

}  // namespace

// The result is reset first, so a failed context leaves an empty shape. Null text yields a plain
// box, whereas an empty string has zero width and keeps no polygons.
void ShapeCaptionText(LPCSTR lpszText, const LOGFONTA& font, int nShape, CaptionShape* pShape) {
  *pShape = CaptionShape();
  HDC hIC = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  if (hIC == nullptr) return;
  HFONT hFont = CreateFontIndirectA(&font);
  HGDIOBJ oldFont = hFont != nullptr ? SelectObject(hIC, hFont) : nullptr;
  TEXTMETRICA tm = {};
  GetTextMetricsA(hIC, &tm);
  const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  int width = 0, height = tm.tmHeight;
  int minX = 0;

  if (lpszText != nullptr) {
    const int length = lstrlenA(lpszText);
    bool anyPoint = false;
    int maxX = 0;
    std::vector<BYTE> buffer;
    for (int at = 0; at < length;) {
      const BYTE lead = (BYTE)lpszText[at];
      // A lead byte at the very end has no partner and is handled as a single byte.
      const int bytes = IsDBCSLeadByte(lead) && at + 1 < length ? 2 : 1;
      UINT code = bytes == 2 ? (UINT)lead * 256 + (BYTE)lpszText[at + 1] : lead;
      SIZE pen = {0, 0};
      if (at > 0) GetTextExtentPoint32A(hIC, lpszText, at, &pen);
      GLYPHMETRICS gm;
      // The first call asks for the size alone. A character without an outline, such as a space,
      // returns 0 and adds no glyph, but still counts in the text extents.
      DWORD size = GetGlyphOutlineA(hIC, code, GGO_NATIVE, &gm, 0, nullptr, &identity);
      if (size != 0 && size != GDI_ERROR) {
        buffer.assign(size, 0);
        DWORD got = GetGlyphOutlineA(hIC, code, GGO_NATIVE, &gm, size, buffer.data(), &identity);
        CaptionGlyph glyph;
        if (got != GDI_ERROR && ConvertGlyphOutline(buffer.data(), size, pen.cx, tm.tmAscent, &glyph) &&
            !glyph.points.empty()) {
          for (const POINT& p : glyph.points) {
            if (p.x < minX) minX = p.x;
            if (!anyPoint || p.x > maxX) maxX = p.x;
            if (p.y + 1 > height) height = p.y + 1;
            anyPoint = true;
          }
          pShape->glyphs.push_back(std::move(glyph));
        }
      }
      at += bytes;
    }
    SIZE whole = {0, 0};
    GetTextExtentPoint32A(hIC, lpszText, length, &whole);
    // Outlines may overhang the text extent on either side: minX = -2, maxX = 49 and an extent of
    // 48 give right = 50 and width = 52.
    int right = anyPoint && maxX + 1 > whole.cx ? maxX + 1 : whole.cx;
    width = right - minX;
  } else {
    width = tm.tmAveCharWidth;
    height = tm.tmHeight;
    CaptionGlyph box;
    // One point per column along the top and bottom lets the straight edges follow a curve when
    // bent; corners alone would stay joined by straight lines.
    for (int i = 0; i < width; i++) box.points.push_back({i, 0});
    box.points.push_back({width - 1, height - 1});
    box.points.push_back({width - 1, height - 1});
    for (int i = width - 2; i >= 0; i--) box.points.push_back({i, height - 1});
    box.points.push_back({0, 0});
    box.counts.push_back((int)box.points.size());
    pShape->glyphs.push_back(std::move(box));
  }

  pShape->nWidth = width;
  pShape->nHeight = height;
  if (width > 0 && height > 0) {
    // The slant pushes points sideways by up to half the height, so a height of 40 adds 20. The
    // bending below still uses the unslanted width.
    if (nShape == 17 || nShape == 18) pShape->nWidth += Trunc(height * CaptionWarps[nShape].p1);
    std::vector<int> curve, upper, lower;
    if (nShape >= 0 && nShape < kCaptionShapeCount) BuildCurveTables(nShape, width, height, &curve, &upper, &lower);
    for (CaptionGlyph& glyph : pShape->glyphs) {
      for (POINT& p : glyph.points) {
        int x = p.x - minX, y = p.y;
        WarpCaptionPoint(nShape, width, height, curve.empty() ? nullptr : curve.data(),
                         upper.empty() ? nullptr : upper.data(), lower.empty() ? nullptr : lower.data(), &x, &y);
        p.x = x;
        p.y = y;
      }
      pShape->nPolygons += (int)glyph.counts.size();
      pShape->nPoints += (int)glyph.points.size();
    }
  } else {
    // Nothing to bend: the caption keeps no polygons.
    pShape->glyphs.clear();
  }

  // The font must be out of the context before it is deleted.
  if (oldFont != nullptr) SelectObject(hIC, oldFont);
  if (hFont != nullptr) DeleteObject(hFont);
  DeleteDC(hIC);
}
