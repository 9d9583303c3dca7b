// The caption text shaper: a text's glyph outlines taken from the font as
// polygons (quadratic splines flattened), laid out along the baseline, and
// every point moved through one of 21 warps. Coordinates are shape units: the
// font's device units, x to the right, y down from the top of the line.
// Points are 32-bit from the font to the caller, so large print sizes do not
// wrap.
#pragma once

#include <windows.h>

#include <vector>

constexpr int kCaptionShapeCount = 21;

struct CaptionWarp {
  double p1, p2;
};
// p1 and p2 of each shape; the warp itself is chosen by the shape number.
extern const CaptionWarp CaptionWarps[kCaptionShapeCount];
// The control values the curves of shapes 7, 8, 19 and 20 are built from.
extern const int EnvelopeControls7[6];
extern const int EnvelopeControlsUpper[7];
extern const int EnvelopeControlsLower[6];

// The polygons of one character (or of the box of an empty caption).
struct CaptionGlyph {
  std::vector<int> counts;     // points of each polygon
  std::vector<POINT> points;   // all polygons, one after the other
};

struct CaptionShape {
  std::vector<CaptionGlyph> glyphs;
  int nWidth = 0;
  int nHeight = 0;
  int nPolygons = 0;
  int nPoints = 0;  // 0: an empty shape
};

// Shapes the text (NULL: the box of an empty caption) in the font and bends it
// into shape nShape (0..20; any other number is left unbent).
void ShapeCaptionText(LPCSTR lpszText, const LOGFONTA& font, int nShape, CaptionShape* pShape);

// The quadratic A-B-C (integer parts used) in n steps: n + 1 points, both
// ends included, appended to pOut.
void FlattenQuadratic(POINT a, POINT b, POINT c, int n, std::vector<POINT>* pOut);

// Writes the y of a cubic Bezier curve (16.16 fixed-point points) into
// table[x] for every x it passes; x outside 0..nWidth-1 is not written.
void RasteriseCurve(const long long p[4][2], int* pTable, int nWidth);

// One GGO_NATIVE outline of nSize bytes as polygons, shifted to pen position
// px with y measured down from the line top (nAscent at the baseline). FALSE
// (nothing added) for a record type other than lines and quadratic splines,
// more than 200 contours, or any record that does not lie within the buffer.
BOOL ConvertGlyphOutline(const BYTE* pBuffer, DWORD nSize, int px, int nAscent, CaptionGlyph* pGlyph);

// Moves one point (x already relative to the shape's left edge) through the
// warp of shape nShape for a shape of width w and height h; pCurve, pUpper
// and pLower are the curve tables of w entries that the shape needs.
void WarpCaptionPoint(int nShape, int w, int h, const int* pCurve, const int* pUpper, const int* pLower, int* x,
                      int* y);
