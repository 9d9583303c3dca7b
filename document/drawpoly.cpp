/*
 * Keeps its points in an array it owns, and takes the drawing, the handles, the bounding rectangle
 * and the hit test from that array. Moving, turning and mirroring change the points and m_rect
 * together, while SetPoints leaves m_rect as it was. DrawKind serves both the finished picture and
 * the dotted feedback, so the two follow the same outline. The feedback is drawn with XOR, so a
 * change made on a view's DC is framed by two DrawOutline calls, one with the old points and one
 * with the new.
 */
#include "drawpoly.h"

#include <limits.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "dtppage.h"
#include "outlineclip.h"

IMPLEMENT_SERIAL(CDrawPoly, CGraphObj, 0)

CDrawPoly::CDrawPoly() : CDrawPoly(nullptr) {}

CDrawPoly::CDrawPoly(const RECT* pRect)
    : CGraphObj(pRect), m_wPolyType(0), m_nKind(kPolygon), m_nPoints(0), m_nCapacity(0), m_pPoints(nullptr) {
  m_lineStyle.nPenStyle = kPenSolid;
}

CDrawPoly::~CDrawPoly() { delete[] m_pPoints; }

// The old points are freed, not copied, so the count drops to 0 until the caller fills the array.
// A capacity of 0 leaves a null array.
void CDrawPoly::Allocate(int nCapacity) {
  delete[] m_pPoints;
  m_pPoints = nCapacity > 0 ? new POINT[nCapacity] : nullptr;
  m_nCapacity = nCapacity;
  m_nPoints = 0;
}

// pPoints must not be this object's own array when the count exceeds the capacity, because
// Allocate frees that array before the copy.
void CDrawPoly::SetPoints(const POINT* pPoints, int nCount) {
  if (nCount > m_nCapacity) {
    Allocate(nCount);
  }
  if (nCount > 0) memcpy(m_pPoints, pPoints, nCount * sizeof(POINT));
  m_nPoints = nCount;
}

// A curve takes one start point and three more for each segment; leftover points are dropped. 9
// points give (9 - 1) / 3 * 3 + 1 = 7, two segments.
int CDrawPoly::BezierPointCount(int nCount) { return nCount < 1 ? 0 : (nCount - 1) / 3 * 3 + 1; }

void CDrawPoly::Serialize(CArchive& ar) {
  CGraphObj::Serialize(ar);
  CDtpDocBase* pDoc = CDtpDocBase::FromArchive(ar);
  // Older documents hold a coordinate in 16 bits, later ones in 32. Without a document the 32-bit
  // layout is taken.
  bool oldLayout = pDoc != nullptr && pDoc->m_wVersion < kFirst32BitVersion;
  if (ar.IsStoring()) {
    ar << m_wPolyType << (WORD)m_nKind << (WORD)m_nPoints << (WORD)m_nCapacity;
    for (int i = 0; i < m_nPoints; i++) ar << (int)m_pPoints[i].x << (int)m_pPoints[i].y;
    return;
  }
  WORD type, kind, count, capacity;
  ar >> type >> kind >> count >> capacity;
  m_nKind = kind;
  // Asked for before the array is allocated: 1000 points need 4000 bytes in the old layout and
  // 8000 in the new.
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

// The kind comes from the file as read, so a value that is neither polyline nor Bezier is drawn as
// a polygon.
void CDrawPoly::DrawKind(HDC hDC) {
  if (m_nPoints <= 0) return;
  switch (m_nKind) {
    case kPolyline:
      PolylineWithin(hDC, m_pPoints, m_nPoints, m_lineStyle.nWidth);
      break;
    case kPolyBezier: {
      int n = BezierPointCount(m_nPoints);
      if (n >= 4) PolyBezier(hDC, m_pPoints, n);
      break;
    }
    default:
      PolygonWithin(hDC, m_pPoints, m_nPoints, m_lineStyle.nWidth);
      break;
  }
}

void CDrawPoly::Draw(CDC* pDC, CDtpViewBase*, BOOL) {
  HDC hDC = pDC->m_hDC;
  StyleSelection s = SelectStyles(hDC);
  // The same fill mode as the region in Intersects, so a hole in a self-crossing polygon is a hole
  // for the hit test too.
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
  // In a union by minimum and maximum this box adds nothing.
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

// Only the top-left corner sets the shift: a left edge going from 100 to 130 moves the points by
// 30. The points are not scaled, so the caller must pass a rectangle of the same size.
void CDrawPoly::MoveTo(const CRect& rect, CDtpViewBase* pView, BOOL) {
  if (rect == m_rect) return;
  CDC* pDC = pView != nullptr ? pView->GetPreparedDC() : nullptr;
  if (pDC != nullptr) DrawOutline(pDC);
  // Called with the old m_rect here and with the new one after the shift, since both places have
  // to be repainted.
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
  // Handles count from 1, the array from 0. A number out of range gives (0, 0).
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
  // The rectangle must be fresh before the centre is derived from it below.
  if (m_nPoints > 0) m_rect = GetPointsBounds();
  InvalidateSavedAndCurrent(pView);
  m_ptCentre = GetRectCenter(m_rect);
}

void CDrawPoly::Rotate(POINT about, int nDegrees) {
  RotatePoints(m_pPoints, m_nPoints, about, nDegrees);
  // The former bounds are kept for InvalidateSavedAndCurrent. The points themselves turn, so
  // m_nAngle is not touched.
  m_rectSaved = m_rect;
  RecalcBounds();
}

void CDrawPoly::Mirror(POINT centre, BOOL bHorizontal) {
  MirrorPoints(m_pPoints, m_nPoints, centre, bHorizontal);
  m_rectSaved = m_rect;
  RecalcBounds();
}

void CDrawPoly::RotateHandleTo(int nHandle, CPoint point, CDtpViewBase* pView) {
  // The preview turns the points in place, and whole-number points would not come back exactly by
  // turning the other way, so the restore step copies them from here.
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
    // A 10 by 4 rectangle gets a margin of 16 on each side, which keeps the edges that clipping
    // adds along the frame clear of the rectangle itself.
    ClipFrame frame = {r.left - margin, r.top - margin, r.right + margin, r.bottom + margin};
    if (frame.HoldsAll(m_pPoints, m_nPoints)) {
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
  // Reserved first, so that the copy keeps the spare capacity and SetPoints need not allocate
  // again.
  pClone->Allocate(m_nCapacity > m_nPoints ? m_nCapacity : m_nPoints);
  pClone->SetPoints(m_pPoints, m_nPoints);
  if (pPage != nullptr) pPage->AddObject(pClone);
  return pClone;
}
