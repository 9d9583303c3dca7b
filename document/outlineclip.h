// Outlines cut to what can show before GDI draws them. GDI widens a pen along
// the whole outline (and builds a polygon's region over all of it) before it
// clips, which takes Wine minutes for long or far outlines at a high zoom.
// Polygons, polylines and segments are therefore cut to a frame around the
// visible part, three times its size and wider than the pen: nothing inside
// the visible part changes, the cut edges lie far outside it.
#pragma once
#include <windows.h>

#include <vector>

struct ClipFrame {
  double left, top, right, bottom;
  bool Holds(const POINT& p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
  bool HoldsAll(const POINT* pPoints, int nCount) const;
};

// The frame around the DC's clip box (logical units) for a pen of that width;
// false when the DC has no clip box.
bool VisibleFrame(HDC hDC, int nPenWidth, ClipFrame* pFrame);

// The width of the pen selected into the DC, in logical units (0 for none).
int SelectedPenWidth(HDC hDC);

// The polygon cut to the frame, one edge at a time; an even-odd fill inside the
// frame stays as it was.
std::vector<POINT> ClipPolygon(const POINT* pPoints, int nCount, const ClipFrame& f);

// The part of segment a-b inside the frame; false when none.
bool ClipSegment(const POINT& a, const POINT& b, const ClipFrame& f, POINT* pFrom, POINT* pTo);

// Polygon, PolyPolygon, Polyline and a single segment (MoveToEx, LineTo) as
// GDI draws them, with the outline cut to the visible frame when it reaches
// past it (each polygon of a PolyPolygon on its own: a winding or even-odd fill
// inside the frame stays as it was).
void PolygonWithin(HDC hDC, const POINT* pPoints, int nCount, int nPenWidth);
void PolyPolygonWithin(HDC hDC, const POINT* pPoints, const INT* pCounts, int nPolygons, int nPenWidth);
void PolylineWithin(HDC hDC, const POINT* pPoints, int nCount, int nPenWidth);
void SegmentWithin(HDC hDC, POINT from, POINT to, int nPenWidth);

// False when no part of the rectangle, turned by the angle about the centre,
// lies in the DC's clip box: text is measured and drawn only where it can
// show, for GDI renders a glyph whole, however little of it shows.
bool MayShow(HDC hDC, const RECT& rect, POINT centre, int nAngle);
