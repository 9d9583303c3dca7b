// Integer rotation and mirroring of points by whole degrees, the centre and
// direction helpers, the standard colour table and the fill pattern list that
// the drawing objects, picture sources and dialogs share. Coordinates are page
// units with y growing downward; a positive angle turns counterclockwise.
#pragma once

#include <windows.h>

// 10000 x sin(i degrees) for i = 0..90, as the stored drawings were made with:
// entries 8, 32 and 77 differ by one from the rounded sine on purpose, so that
// turned objects land on the same units as before.
extern const int SineTable[91];

// Reduces any angle to 0..359.
int ReduceAngle(int nDegrees);
// Sine and cosine of an angle, scaled by 10000, from SineTable.
void SineCosine(int nDegrees, int* pSin, int* pCos);
// A scaled product back in units, rounded half away from zero.
long long Round10000(long long v);

void RotatePoints(POINT* pPoints, int nCount, POINT centre, int nDegrees);
// 16-bit points (metafile records); the results are stored back in 16 bits.
struct ShortPoint {
  short x, y;
};
void RotateShortPoints(ShortPoint* pPoints, int nCount, POINT centre, int nDegrees);
// bHorizontal: x becomes 2 centre.x - x; otherwise y becomes 2 centre.y - y.
void MirrorPoints(POINT* pPoints, int nCount, POINT centre, BOOL bHorizontal);
void MirrorShortPoints(ShortPoint* pPoints, int nCount, POINT centre, BOOL bHorizontal);
POINT GetRectCenter(const RECT& rect);
// Direction from point 1 to point 2 in whole degrees, 0..360; 0 when the points
// are equal.
int GetLineAngle(long x1, long y1, long x2, long y2);
// (left, top), (left, bottom), (right, bottom), (right, top).
void GetRectCorners(const RECT& rect, POINT pOut[4]);
// Appends the points of the ellipse inscribed in the rectangle: arc 0 the whole
// ellipse (361 points), arcs 1..4 one quarter each (91 points), clockwise on
// the page from the right end.
void GetEllipseArcPoints(const RECT& rect, int nArc, POINT* pOut, int* pCount);

// The 16 fixed colours and the custom slot 16.
constexpr int kCustomColorSlot = 16;
extern COLORREF StandardColors[17];
// The first fixed slot holding the colour; otherwise the colour goes to slot 16.
int FindColorIndex(COLORREF* pColors, COLORREF color);

struct FillPatternEntry {
  int nBrushStyle;
  int nPatternId;
};
constexpr int kFillPatternCount = 39;
// Entry 0 is no fill; entries 1..38 the pattern bitmaps 228..265.
extern const FillPatternEntry FillPatternList[kFillPatternCount];
// 0 for no fill, 1..38 for a pattern, -1 for anything else.
int FindFillPatternIndex(int nBrushStyle, int nPatternId);
