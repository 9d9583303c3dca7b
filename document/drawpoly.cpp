#include "drawpoly.h"

#include <limits.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "dtppage.h"

IMPLEMENT_SERIAL(CDrawPoly, CGraphObj, 0)

namespace {

// GDI widens a pen along the whole outline before it clips, which takes Wine
// minutes for long outlines of many points at a high zoom. Polygons and
// polylines are therefore cut to a rectangle around what can show, three times
// its size and wider than the pen: nothing inside the visible part changes,
// the cut edges lie far outside it.
struct ClipFrame {
  double left, top, right, bottom;
  bool Holds(const POINT& p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
};

bool VisibleFrame(HDC hDC, int nPenWidth, ClipFrame* pFrame) {
  RECT box;
  if (GetClipBox(hDC, &box) == ERROR) return false;
  double margin = (double)nPenWidth + (double)(box.right - box.left) + (double)(box.bottom - box.top) + 2;
  *pFrame = {box.left - margin, box.top - margin, box.right + margin, box.bottom + margin};
  return true;
}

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
  POINT Cross(const POINT& a, const POINT& b) const {
    double t = side < 2 ? (at - a.x) / ((double)b.x - a.x) : (at - a.y) / ((double)b.y - a.y);
    return Rounded(a.x + t * ((double)b.x - a.x), a.y + t * ((double)b.y - a.y));
  }
};

// The polygon cut to the frame, one edge at a time; an even-odd fill inside the
// frame stays as it was.
std::vector<POINT> ClipPolygon(const POINT* pPoints, int nCount, const ClipFrame& f) {
  std::vector<POINT> out(pPoints, pPoints + nCount), in;
  const Edge edges[4] = {{0, f.left}, {1, f.right}, {2, f.top}, {3, f.bottom}};
  for (const Edge& edge : edges) {
    in.swap(out);
    out.clear();
    for (size_t i = 0; i < in.size(); i++) {
      const POINT& a = in[i];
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

// The part of segment a-b inside the frame (Liang-Barsky); false when none.
bool ClipSegment(const POINT& a, const POINT& b, const ClipFrame& f, POINT* pFrom, POINT* pTo) {
  double dx = (double)b.x - a.x, dy = (double)b.y - a.y;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - f.left, f.right - a.x, a.y - f.top, f.bottom - a.y};
  for (int i = 0; i < 4; i++) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double r = q[i] / p[i];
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

// The polyline cut to the frame: every run of it inside is drawn as one.
void DrawClippedPolyline(HDC hDC, const POINT* pPoints, int nCount, const ClipFrame& f) {
  std::vector<POINT> run;
  for (int i = 0; i + 1 < nCount; i++) {
    POINT from, to;
    if (!ClipSegment(pPoints[i], pPoints[i + 1], f, &from, &to)) continue;
    if (!run.empty() && (run.back().x != from.x || run.back().y != from.y)) {
      Polyline(hDC, run.data(), (int)run.size());
      run.clear();
    }
    if (run.empty()) run.push_back(from);
    run.push_back(to);
  }
  if (run.size() >= 2) Polyline(hDC, run.data(), (int)run.size());
}

}  // namespace

CDrawPoly::CDrawPoly() : CDrawPoly(nullptr) {}

CDrawPoly::CDrawPoly(const RECT* pRect)
    : CGraphObj(pRect), m_wPolyType(0), m_nKind(kPolygon), m_nPoints(0), m_nCapacity(0), m_pPoints(nullptr) {
  m_lineStyle.nPenStyle = kPenSolid;
}

CDrawPoly::~CDrawPoly() { delete[] m_pPoints; }

void CDrawPoly::Allocate(int nCapacity) {
  delete[] m_pPoints;
  m_pPoints = nCapacity > 0 ? new POINT[nCapacity] : nullptr;
  m_nCapacity = nCapacity;
  m_nPoints = 0;
}

void CDrawPoly::SetPoints(const POINT* pPoints, int nCount) {
  if (nCount > m_nCapacity) {
    Allocate(nCount);
  }
  if (nCount > 0) memcpy(m_pPoints, pPoints, nCount * sizeof(POINT));
  m_nPoints = nCount;
}

int CDrawPoly::BezierPointCount(int nCount) { return nCount < 1 ? 0 : (nCount - 1) / 3 * 3 + 1; }

void CDrawPoly::Serialize(CArchive& ar) {
  CGraphObj::Serialize(ar);
  CDtpDocBase* pDoc = CDtpDocBase::FromArchive(ar);
  bool oldLayout = pDoc != nullptr && pDoc->m_wVersion < kFirst32BitVersion;
  if (ar.IsStoring()) {
    ar << m_wPolyType << (WORD)m_nKind << (WORD)m_nPoints << (WORD)m_nCapacity;
    for (int i = 0; i < m_nPoints; i++) ar << (int)m_pPoints[i].x << (int)m_pPoints[i].y;
    return;
  }
  WORD type, kind, count, capacity;
  ar >> type >> kind >> count >> capacity;
  m_nKind = kind;
  ar.RequireBytes((ULONGLONG)count * (oldLayout ? 4 : 8));
  // Files may claim more points than room for them: the array holds the count
  // at least.
  Allocate(capacity > count ? capacity : count);
  for (int i = 0; i < count; i++) {
    if (oldLayout) {
      short x, y;
      ar >> x >> y;
      m_pPoints[i] = {x, y};
    } else {
      int x, y;
      ar >> x >> y;
      m_pPoints[i] = {BoundCoordinate(x), BoundCoordinate(y)};
    }
  }
  m_nPoints = count;
}

void CDrawPoly::DrawKind(HDC hDC) {
  if (m_nPoints <= 0) return;
  ClipFrame frame;
  bool inside = true;
  if (m_nKind != kPolyBezier && VisibleFrame(hDC, m_lineStyle.nWidth, &frame)) {
    for (int i = 0; i < m_nPoints && inside; i++) inside = frame.Holds(m_pPoints[i]);
  }
  switch (m_nKind) {
    case kPolyline:
      if (inside)
        Polyline(hDC, m_pPoints, m_nPoints);
      else
        DrawClippedPolyline(hDC, m_pPoints, m_nPoints, frame);
      break;
    case kPolyBezier: {
      int n = BezierPointCount(m_nPoints);
      if (n >= 4) PolyBezier(hDC, m_pPoints, n);
      break;
    }
    default:
      if (inside) {
        Polygon(hDC, m_pPoints, m_nPoints);
      } else {
        std::vector<POINT> clipped = ClipPolygon(m_pPoints, m_nPoints, frame);
        if (clipped.size() >= 2) Polygon(hDC, clipped.data(), (int)clipped.size());
      }
      break;
  }
}

void CDrawPoly::Draw(CDC* pDC, CDtpViewBase*, BOOL) {
  HDC hDC = pDC->m_hDC;
  StyleSelection s = SelectStyles(hDC);
  int oldFill = SetPolyFillMode(hDC, ALTERNATE);
  DrawKind(hDC);
  SetPolyFillMode(hDC, oldFill);
  RestoreStyles(s);
}

void CDrawPoly::DrawOutline(CDC* pDC) {
  HDC hDC = pDC->m_hDC;
  int oldRop = SetROP2(hDC, R2_XORPEN);
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(hDC, pen);
  HGDIOBJ oldBrush = SelectObject(hDC, GetStockObject(NULL_BRUSH));
  DrawKind(hDC);
  SelectObject(hDC, oldBrush);
  SelectObject(hDC, oldPen);
  DeleteObject(pen);
  SetROP2(hDC, oldRop);
}

CRect CDrawPoly::GetPointsBounds() {
  if (m_nPoints <= 0) return CRect(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  return BoundsOfPoints(m_pPoints, m_nPoints);
}

BOOL CDrawPoly::RecalcBounds() {
  if (m_nPoints <= 0) return FALSE;
  CRect bounds = GetPointsBounds();
  if (bounds == m_rect) return FALSE;
  m_rect = bounds;
  return TRUE;
}

void CDrawPoly::MoveTo(const CRect& rect, CDtpViewBase* pView, BOOL) {
  if (rect == m_rect) return;
  CDC* pDC = pView != nullptr ? pView->GetPreparedDC() : nullptr;
  if (pDC != nullptr) DrawOutline(pDC);
  if (pView == nullptr) RepaintWithoutView();
  int dx = rect.left - m_rect.left, dy = rect.top - m_rect.top;
  for (int i = 0; i < m_nPoints; i++) {
    m_pPoints[i].x += dx;
    m_pPoints[i].y += dy;
  }
  m_rect = rect;
  if (pView == nullptr) RepaintWithoutView();
  if (pDC != nullptr) {
    DrawOutline(pDC);
    pView->ReleasePreparedDC(pDC);
  }
  MarkDocumentModified();
}

int CDrawPoly::GetHandleCount() { return m_nPoints; }

CPoint CDrawPoly::GetHandle(CPoint* pPoint, int nHandle) {
  CPoint point(0, 0);
  if (nHandle >= 1 && nHandle <= m_nPoints) point = m_pPoints[nHandle - 1];
  if (pPoint != nullptr) *pPoint = point;
  return point;
}

HCURSOR CDrawPoly::GetHandleCursor(int) { return LoadCursorA(nullptr, IDC_CROSS); }

void CDrawPoly::MoveHandleTo(int nHandle, CPoint point, CDtpViewBase* pView) {
  if (nHandle < 1 || nHandle > m_nPoints) return;
  POINT& p = m_pPoints[nHandle - 1];
  if (p.x == point.x && p.y == point.y) return;
  CDC* pDC = pView != nullptr ? pView->GetPreparedDC() : nullptr;
  if (pDC != nullptr) {
    DrawOutline(pDC);
    p = point;
    RecalcBounds();
    DrawOutline(pDC);
    pView->ReleasePreparedDC(pDC);
  } else {
    RepaintWithoutView();
    p = point;
    RepaintWithoutView();
  }
  MarkDocumentModified();
}

void CDrawPoly::InvalidateMove(CDtpViewBase* pView, BOOL) {
  if (m_nPoints > 0) m_rect = GetPointsBounds();
  InvalidateSavedAndCurrent(pView);
  m_ptCentre = GetRectCenter(m_rect);
}

void CDrawPoly::Rotate(POINT about, int nDegrees) {
  RotatePoints(m_pPoints, m_nPoints, about, nDegrees);
  m_rectSaved = m_rect;
  RecalcBounds();
}

void CDrawPoly::Mirror(POINT centre, BOOL bHorizontal) {
  MirrorPoints(m_pPoints, m_nPoints, centre, bHorizontal);
  m_rectSaved = m_rect;
  RecalcBounds();
}

void CDrawPoly::RotateHandleTo(int nHandle, CPoint point, CDtpViewBase* pView) {
  std::vector<POINT> kept(m_pPoints, m_pPoints + m_nPoints);
  CRect rect = m_rect, saved = m_rectSaved;
  PreviewTurnByHandle(
      nHandle, point, pView,
      [&] {
        if (!kept.empty()) memcpy(m_pPoints, kept.data(), kept.size() * sizeof(POINT));
        m_rect = rect;
        m_rectSaved = saved;
      },
      [&](CDC* pDC) { DrawOutline(pDC); });
}

BOOL CDrawPoly::Intersects(const CRect& rect) {
  // Page units throughout: no view or DC is needed.
  CRect r = NormalizedRect(rect);
  HRGN region = nullptr;
  if (m_nPoints == 2)
    region = CreateLineRegion(nullptr, &m_pPoints[0], &m_pPoints[1], FALSE);
  else if (m_nPoints > 2) {
    // Only the polygon around the rectangle decides; a region of all of a long
    // outline of many points takes GDI minutes to build.
    double margin = (double)r.Width() + r.Height() + 2;
    ClipFrame frame = {r.left - margin, r.top - margin, r.right + margin, r.bottom + margin};
    bool inside = true;
    for (int i = 0; i < m_nPoints && inside; i++) inside = frame.Holds(m_pPoints[i]);
    if (inside) {
      region = CreatePolygonRgn(m_pPoints, m_nPoints, ALTERNATE);
    } else {
      std::vector<POINT> clipped = ClipPolygon(m_pPoints, m_nPoints, frame);
      if (clipped.size() < 3) return FALSE;
      region = CreatePolygonRgn(clipped.data(), (int)clipped.size(), ALTERNATE);
    }
  }
  if (region == nullptr) return FALSE;
  BOOL hit = RectInRegion(region, &r);
  DeleteObject(region);
  return hit;
}

CDtpObj* CDrawPoly::Clone(CDtpPage* pPage) {
  CDrawPoly* pClone = new CDrawPoly(&m_rect);
  pClone->m_nKind = m_nKind;
  pClone->m_lineStyle = m_lineStyle;
  pClone->m_fillStyle = m_fillStyle;
  pClone->Allocate(m_nCapacity > m_nPoints ? m_nCapacity : m_nPoints);
  pClone->SetPoints(m_pPoints, m_nPoints);
  if (pPage != nullptr) pPage->AddObject(pClone);
  return pClone;
}
