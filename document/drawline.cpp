/*
 * Draws and edits a straight line whose two ends are the corners of m_rect: top-left is the start,
 * bottom-right the end. The rectangle is therefore not normalised, and sorting its sides would
 * change the line's direction. Draw selects the pen and DrawLine adds arrow heads and the segment,
 * while drags preview through DrawXorLine. Turning and mirroring move the end points themselves.
 */
#include "drawline.h"

#include <math.h>

#include "dtppage.h"

IMPLEMENT_SERIAL(CDrawLine, CGraphObj, 0)

CDrawLine::CDrawLine() : CDrawLine(nullptr) {}

CDrawLine::CDrawLine(const RECT* pRect) : CGraphObj(pRect), m_wLineType(0), m_nArrowEnds(kArrowNone), m_bBallPoint(TRUE) {
  m_lineStyle.nPenStyle = kPenSolid;
}

void CDrawLine::Serialize(CArchive& ar) {
  CGraphObj::Serialize(ar);
  if (ar.IsStoring()) {
    // No version word is written here, so the order and number of these values must match the
    // reading side below.
    ar << m_wLineType << (WORD)m_nArrowEnds << (WORD)m_bBallPoint;
    return;
  }
  WORD type, arrows, ball;
  ar >> type >> arrows >> ball;
  m_nArrowEnds = arrows;
  m_bBallPoint = ball;
}

void CDrawLine::Draw(CDC* pDC, CDtpViewBase*, BOOL) {
  HDC hDC = pDC->m_hDC;
  if (m_lineStyle.nPenStyle == kPenNull) {
    // No line, but the arrow heads still show.
    HGDIOBJ old = SelectObject(hDC, GetStockObject(NULL_PEN));
    DrawLine(pDC);
    SelectObject(hDC, old);
    return;
  }
  CPen* pen = CreateStylePen(m_lineStyle);
  if (pen->m_hObject != nullptr) {
    HGDIOBJ old = SelectObject(hDC, *pen);
    DrawLine(pDC);
    // The pen has to be out of the DC before it is deleted.
    SelectObject(hDC, old);
  }
  delete pen;
}

void CDrawLine::DrawLine(CDC* pDC) {
  HDC hDC = pDC->m_hDC;
  POINT s = m_rect.TopLeft();
  POINT e = m_rect.BottomRight();
  // In XOR mode only the bare segment is drawn, so that drawing it a second time restores the
  // screen.
  if (GetROP2(hDC) != R2_XORPEN) {
    // Each head returns the middle of its base, and the line is shortened to it so it does not
    // show beside the tip. With heads at both ends, the second one is aimed from the already
    // shortened start.
    if (m_nArrowEnds == kArrowStart || m_nArrowEnds == kArrowBoth) s = DrawArrowHead(pDC, &e, &s);
    if (m_nArrowEnds == kArrowEnd || m_nArrowEnds == kArrowBoth) e = DrawArrowHead(pDC, &s, &e);
    if (!m_bBallPoint && m_lineStyle.nWidth > 2) {
      DrawClippedSegment(pDC, &s, &e);
      return;
    }
  }
  MoveToEx(hDC, s.x, s.y, nullptr);
  LineTo(hDC, e.x, e.y);
}

BOOL CDrawLine::GetArrowHead(const POINT& from, const POINT& tip, POINT* pBase, POINT corners[2]) const {
  // Without length there is no direction, and the division by f below would fail.
  if (from.x == tip.x && from.y == tip.y) return FALSE;
  double dx = (double)from.x - tip.x, dy = (double)from.y - tip.y;
  double f = (double)RoundHalfAway(sqrt(dx * dx + dy * dy));
  // The head grows with the pen. For width 4, a line from (0, 0) to tip (100, 0) gets length 20,
  // base (80, 0) and corners (81, 5) and (81, -5).
  double length = 2.0 * m_lineStyle.nWidth + 12;
  POINT base;
  base.x = from.x != tip.x ? (LONG)RoundHalfAway(((double)tip.x * (f - length) + (double)from.x * length) / f) : from.x;
  base.y = from.y != tip.y ? (LONG)RoundHalfAway(((double)tip.y * (f - length) + (double)from.y * length) / f) : from.y;
  // The base turned by 15 degrees to each side about the tip.
  double bx = (double)base.x - tip.x, by = (double)base.y - tip.y;
  const double c = 0.96593, s = 0.25882;
  corners[0] = {(LONG)RoundHalfAway(tip.x + bx * c + by * s), (LONG)RoundHalfAway(tip.y + by * c - bx * s)};
  corners[1] = {(LONG)RoundHalfAway(tip.x + bx * c - by * s), (LONG)RoundHalfAway(tip.y + by * c + bx * s)};
  *pBase = base;
  return TRUE;
}

POINT CDrawLine::DrawArrowHead(CDC* pDC, const POINT* pFrom, const POINT* pTip) {
  HDC hDC = pDC->m_hDC;
  POINT base, corners[2];
  if (!GetArrowHead(*pFrom, *pTip, &base, corners)) return *pFrom;
  HPEN pen = CreatePen(PS_SOLID, 1, m_lineStyle.crColor);
  HBRUSH brush = CreateSolidBrush(m_lineStyle.crColor);
  HGDIOBJ oldPen = SelectObject(hDC, pen);
  HGDIOBJ oldBrush = SelectObject(hDC, brush);
  const POINT head[3] = {*pTip, corners[0], corners[1]};
  Polygon(hDC, head, 3);
  SelectObject(hDC, oldPen);
  SelectObject(hDC, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
  return base;
}

void CDrawLine::DrawClippedSegment(CDC* pDC, const POINT* p1, const POINT* p2) {
  HDC hDC = pDC->m_hDC;
  HRGN region = CreateLineRegion(pDC, p1, p2, TRUE);
  // The DC copies the region, so it can be deleted afterwards. If none could be made, the null
  // handle removes clipping and the line is drawn whole.
  SelectClipRgn(hDC, region);
  MoveToEx(hDC, p1->x, p1->y, nullptr);
  LineTo(hDC, p2->x, p2->y);
  SelectClipRgn(hDC, nullptr);
  if (region != nullptr) DeleteObject(region);
}

void CDrawLine::DrawTracker(CDC* pDC) {
  std::vector<POINT> ends;
  // The qualified call bypasses overriding, so the squares drawn here sit at the two ends even in
  // a derived class.
  CDrawLine::GetTrackerPoints(ends);
  InvertHandleSquares(pDC->m_hDC, ends);
}

BOOL CDrawLine::GetTrackerPoints(std::vector<POINT>& points) {
  points.push_back(m_rect.TopLeft());
  points.push_back(m_rect.BottomRight());
  return TRUE;
}

void CDrawLine::DrawXorLine(CDC* pDC) {
  HDC hDC = pDC->m_hDC;
  int oldRop = SetROP2(hDC, R2_XORPEN);
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(hDC, pen);
  DrawLine(pDC);
  SelectObject(hDC, oldPen);
  DeleteObject(pen);
  SetROP2(hDC, oldRop);
}

void CDrawLine::MoveTo(const CRect& rect, CDtpViewBase* pView, BOOL) {
  // An unchanged position stops here, so the document is not marked as modified.
  if (rect == m_rect) return;
  CDC* pDC = pView != nullptr ? pView->GetPreparedDC() : nullptr;
  // XOR drawing undoes itself: this call takes off the preview at the old ends, so it must come
  // before m_rect changes, and the later call shows the new one. Without a view, both places are
  // repainted instead.
  if (pDC != nullptr) DrawXorLine(pDC);
  if (pView == nullptr) RepaintWithoutView();
  m_rect = rect;
  if (pView == nullptr) RepaintWithoutView();
  if (pDC != nullptr) {
    DrawXorLine(pDC);
    pView->ReleasePreparedDC(pDC);
  }
  MarkDocumentModified();
}

void CDrawLine::MoveHandleTo(int nHandle, CPoint point, CDtpViewBase* pView) {
  CRect rect = m_rect;
  if (nHandle == 1) {
    rect.left = point.x;
    rect.top = point.y;
  } else {
    rect.right = point.x;
    rect.bottom = point.y;
  }
  MoveTo(rect, pView, FALSE);
}

BOOL CDrawLine::Intersects(const CRect& rect) {
  // Page units throughout: no view or DC is needed.
  CRect r = NormalizedRect(rect);
  // Widening by 4 units on each side lets a near miss still pick a thin line.
  r.InflateRect(4, 4);
  POINT s = m_rect.TopLeft(), e = m_rect.BottomRight();
  HRGN region = CreateLineRegion(nullptr, &s, &e, FALSE);
  if (region == nullptr) return FALSE;
  BOOL hit = RectInRegion(region, &r);
  DeleteObject(region);
  return hit;
}

int CDrawLine::GetHandleCount() { return 2; }

CPoint CDrawLine::GetHandle(CPoint* pPoint, int nHandle) {
  CPoint point = nHandle == 1 ? m_rect.TopLeft() : m_rect.BottomRight();
  if (pPoint != nullptr) *pPoint = point;
  return point;
}

HCURSOR CDrawLine::GetHandleCursor(int) { return CGraphObj::GetHandleCursor(3); }

void CDrawLine::RotateHandleTo(int nHandle, CPoint point, CDtpViewBase* pView) {
  CRect rect = m_rect, saved = m_rectSaved;
  // Rotate overwrites both m_rect and m_rectSaved, so the first callback puts back the values both
  // had on entry.
  PreviewTurnByHandle(
      nHandle, point, pView,
      [&] {
        m_rect = rect;
        m_rectSaved = saved;
      },
      [&](CDC* pDC) { DrawXorLine(pDC); });
}

void CDrawLine::Rotate(POINT about, int nDegrees) {
  POINT ends[2] = {m_rect.TopLeft(), m_rect.BottomRight()};
  RotatePoints(ends, 2, about, nDegrees);
  // Keeps the ends from before the turn. The turn itself goes into the coordinates, and m_nAngle
  // is not touched.
  m_rectSaved = m_rect;
  m_rect.SetRect(ends[0].x, ends[0].y, ends[1].x, ends[1].y);
}

void CDrawLine::Mirror(POINT centre, BOOL bHorizontal) {
  POINT ends[2] = {m_rect.TopLeft(), m_rect.BottomRight()};
  MirrorPoints(ends, 2, centre, bHorizontal);
  m_rectSaved = m_rect;
  m_rect.SetRect(ends[0].x, ends[0].y, ends[1].x, ends[1].y);
}

CDtpObj* CDrawLine::Clone(CDtpPage* pPage) {
  CDrawLine* pClone = new CDrawLine(&m_rect);
  pClone->m_lineStyle = m_lineStyle;
  pClone->m_fillStyle = m_fillStyle;
  pClone->m_nArrowEnds = m_nArrowEnds;
  pClone->m_bBallPoint = m_bBallPoint;
  // Added only after the styles are copied. With no page, the caller has to keep the clone.
  if (pPage != nullptr) pPage->AddObject(pClone);
  return pClone;
}
