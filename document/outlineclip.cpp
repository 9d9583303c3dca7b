/*
 * Cuts outlines to an enlarged frame around the DC's clip box and passes the remainder to GDI. The
 * drawing functions first ask VisibleFrame for the frame; when there is none, the outline goes to
 * GDI uncut. Closed shapes go through ClipPolygon, open lines through ClipSegment. Coordinates are
 * logical units, computed in double and rounded back to whole points.
 */
#include "outlineclip.h"

#include <math.h>

#include "geometry.h"

namespace {

// Rounds halves upwards for negative values too: 2.5 gives 3 and -2.5 gives -2. A plain cast would
// cut towards zero and shift points differently on either side of the origin.
POINT Rounded(double x, double y) { return POINT{(LONG)floor(x + 0.5), (LONG)floor(y + 0.5)}; }

// One edge of the frame for the polygon clip: which side is inside, and where a
// segment crosses it.
struct Edge {
  int side;  // 0 left, 1 right, 2 top, 3 bottom
  double at;
  bool Inside(const POINT& p) const {
    switch (side) {
      case 0: return p.x >= at;
      case 1: return p.x <= at;
      case 2: return p.y >= at;
      default: return p.y <= at;
    }
  }
  // Needs a and b on different sides of the edge, otherwise the divisor may be zero. For a left
  // edge at 10, a segment from (0, 0) to (40, 20) gives t = 0.25 and the point (10, 5).
  POINT Cross(const POINT& a, const POINT& b) const {
    double t = side < 2 ? (at - a.x) / ((double)b.x - a.x) : (at - a.y) / ((double)b.y - a.y);
    return Rounded(a.x + t * ((double)b.x - a.x), a.y + t * ((double)b.y - a.y));
  }
};

}  // namespace

// No points at all count as held.
bool ClipFrame::HoldsAll(const POINT* pPoints, int nCount) const {
  for (int i = 0; i < nCount; i++)
    if (!Holds(pPoints[i])) return false;
  return true;
}

bool VisibleFrame(HDC hDC, int nPenWidth, ClipFrame* pFrame) {
  RECT box;
  if (GetClipBox(hDC, &box) == ERROR) return false;
  // For a box 800 by 600 and a pen 5 wide the margin is 5 + 800 + 600 + 2 = 1407 on each side.
  double margin = (double)nPenWidth + (double)(box.right - box.left) + (double)(box.bottom - box.top) + 2;
  *pFrame = {box.left - margin, box.top - margin, box.right + margin, box.bottom + margin};
  return true;
}

int SelectedPenWidth(HDC hDC) {
  HGDIOBJ pen = GetCurrentObject(hDC, OBJ_PEN);
  if (pen == nullptr) return 0;
  // The pen's type decides which structure GetObject fills; a LOGPEN keeps its width in
  // lopnWidth.x.
  if (GetObjectType(pen) == OBJ_EXTPEN) {
    EXTLOGPEN ext;
    // The style entries beyond the first do not matter here.
    if (GetObject(pen, sizeof ext, &ext) == 0) return 0;
    return (int)ext.elpWidth;
  }
  LOGPEN logical;
  if (GetObject(pen, sizeof logical, &logical) == 0) return 0;
  return (int)logical.lopnWidth.x;
}

// Sutherland-Hodgman clipping: the output for one edge is the input for the next. A polygon wholly
// beyond one edge comes out empty, and the remaining passes then have nothing to do.
std::vector<POINT> ClipPolygon(const POINT* pPoints, int nCount, const ClipFrame& f) {
  std::vector<POINT> out(pPoints, pPoints + nCount), in;
  const Edge edges[4] = {{0, f.left}, {1, f.right}, {2, f.top}, {3, f.bottom}};
  for (const Edge& edge : edges) {
    in.swap(out);
    out.clear();
    for (size_t i = 0; i < in.size(); i++) {
      const POINT& a = in[i];
      // The index wraps so that the closing side is cut as well. Each step adds the end point b if
      // it is inside, and the crossing wherever the side changes from in to out or back.
      const POINT& b = in[(i + 1) % in.size()];
      if (edge.Inside(b)) {
        if (!edge.Inside(a)) out.push_back(edge.Cross(a, b));
        out.push_back(b);
      } else if (edge.Inside(a)) {
        out.push_back(edge.Cross(a, b));
      }
    }
  }
  return out;
}

// Liang-Barsky.
bool ClipSegment(const POINT& a, const POINT& b, const ClipFrame& f, POINT* pFrom, POINT* pTo) {
  double dx = (double)b.x - a.x, dy = (double)b.y - a.y;
  // t0 and t1 bound the visible part as fractions of the way from a to b. In a frame from 0 to
  // 100, the segment (-50, 50) to (150, 50) has dx = 200; the left edge raises t0 to 0.25 and the
  // right edge lowers t1 to 0.75, giving (0, 50) to (100, 50).
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - f.left, f.right - a.x, a.y - f.top, f.bottom - a.y};
  for (int i = 0; i < 4; i++) {
    // A segment parallel to this edge never crosses it: it is either outside altogether or not
    // limited by it.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double r = q[i] / p[i];
    // A negative p means the segment enters across this edge, a positive one that it leaves.
    if (p[i] < 0) {
      if (r > t1) return false;
      if (r > t0) t0 = r;
    } else {
      if (r < t0) return false;
      if (r < t1) t1 = r;
    }
  }
  *pFrom = t0 > 0 ? Rounded(a.x + t0 * dx, a.y + t0 * dy) : a;
  *pTo = t1 < 1 ? Rounded(a.x + t1 * dx, a.y + t1 * dy) : b;
  return true;
}

void PolygonWithin(HDC hDC, const POINT* pPoints, int nCount, int nPenWidth) {
  ClipFrame frame;
  if (!VisibleFrame(hDC, nPenWidth, &frame) || frame.HoldsAll(pPoints, nCount)) {
    Polygon(hDC, pPoints, nCount);
    return;
  }
  std::vector<POINT> clipped = ClipPolygon(pPoints, nCount, frame);
  if (clipped.size() >= 2) Polygon(hDC, clipped.data(), (int)clipped.size());
}

void PolyPolygonWithin(HDC hDC, const POINT* pPoints, const INT* pCounts, int nPolygons, int nPenWidth) {
  int total = 0;
  for (int i = 0; i < nPolygons; i++) total += pCounts[i];
  ClipFrame frame;
  if (!VisibleFrame(hDC, nPenWidth, &frame) || frame.HoldsAll(pPoints, total)) {
    PolyPolygon(hDC, pPoints, pCounts, nPolygons);
    return;
  }
  std::vector<POINT> points;
  std::vector<INT> counts;
  // The start offset advances by the current polygon's count before i does, and also when a
  // polygon is skipped. Counts of 4 and 3 give starts at 0 and 4.
  for (int i = 0, first = 0; i < nPolygons; first += pCounts[i], i++) {
    std::vector<POINT> clipped = ClipPolygon(pPoints + first, pCounts[i], frame);
    if (clipped.size() < 3) continue;  // nothing of it inside the frame
    points.insert(points.end(), clipped.begin(), clipped.end());
    counts.push_back((INT)clipped.size());
  }
  if (!counts.empty()) PolyPolygon(hDC, points.data(), counts.data(), (int)counts.size());
}

void PolylineWithin(HDC hDC, const POINT* pPoints, int nCount, int nPenWidth) {
  ClipFrame frame;
  if (!VisibleFrame(hDC, nPenWidth, &frame) || frame.HoldsAll(pPoints, nCount)) {
    Polyline(hDC, pPoints, nCount);
    return;
  }
  // Every run of the line inside the frame is drawn as one.
  std::vector<POINT> run;
  for (int i = 0; i + 1 < nCount; i++) {
    POINT from, to;
    if (!ClipSegment(pPoints[i], pPoints[i + 1], frame, &from, &to)) continue;
    // ClipSegment returns an end inside the frame unchanged, so a start that differs from the last
    // point means the line left the frame; the finished run is drawn before a new one begins.
    if (!run.empty() && (run.back().x != from.x || run.back().y != from.y)) {
      Polyline(hDC, run.data(), (int)run.size());
      run.clear();
    }
    if (run.empty()) run.push_back(from);
    run.push_back(to);
  }
  if (run.size() >= 2) Polyline(hDC, run.data(), (int)run.size());
}

void SegmentWithin(HDC hDC, POINT from, POINT to, int nPenWidth) {
  ClipFrame frame;
  if (VisibleFrame(hDC, nPenWidth, &frame) && !ClipSegment(from, to, frame, &from, &to)) return;
  MoveToEx(hDC, from.x, from.y, nullptr);
  LineTo(hDC, to.x, to.y);
}

// Tests the upright box around the turned corners, which can be larger than the rectangle itself.
// TRUE therefore means only that something may show.
bool MayShow(HDC hDC, const RECT& rect, POINT centre, int nAngle) {
  RECT box;
  const int kind = GetClipBox(hDC, &box);
  if (kind == ERROR) return true;
  if (kind == NULLREGION) return false;
  POINT corners[4];
  GetRectCorners(rect, corners);
  if (nAngle != 0) RotatePoints(corners, 4, centre, nAngle);
  LONG left = corners[0].x, top = corners[0].y, right = left, bottom = top;
  for (const POINT& p : corners) {
    left = p.x < left ? p.x : left;
    top = p.y < top ? p.y : top;
    right = p.x > right ? p.x : right;
    bottom = p.y > bottom ? p.y : bottom;
  }
  // Edges count as inside: a rectangle of no width still draws.
  return left <= box.right && right >= box.left && top <= box.bottom && bottom >= box.top;
}
