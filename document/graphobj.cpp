/*
 * Implements a frame object that is kept as an upright rectangle plus an angle and turned only
 * when it is drawn, hit or measured. Dragging a handle changes only m_rectSaved; RecenterRotation
 * then makes that rectangle current and keeps the former one in m_rectSaved, so that
 * InvalidateMove can repaint both places and bring m_ptCentre up to date. Moving and turning
 * change the object directly and show progress with XOR outlines. Draw paints straight to the
 * target or composes the frame on a bitmap first, depending on the draw mode.
 */
#include "graphobj.h"

#include <math.h>

#include "dtppage.h"

IMPLEMENT_SERIAL(CGraphObj, CDtpObj, 0)

namespace {

constexpr int kPlaceholderPatternId = 244;

// Corners come out in GetRectCorners order from a rectangle with sorted edges. Angle 0 or a NULL
// centre leaves them upright.
void TurnedCorners(const RECT& rect, POINT corners[4], const POINT* pCentre, int nAngle) {
  CRect r = NormalizedRect(rect);
  GetRectCorners(r, corners);
  if (nAngle != 0 && pCentre != nullptr) RotatePoints(corners, 4, *pCentre, nAngle);
}

}  // namespace

CRect NormalizedRect(const RECT& rect) {
  CRect r(rect);
  r.NormalizeRect();
  return r;
}

// The right and bottom edges lie on the outermost points themselves, with no extra unit added. No
// points give an empty rectangle.
CRect BoundsOfPoints(const POINT* pPoints, int nCount) {
  if (nCount <= 0) return CRect(0, 0, 0, 0);
  CRect r(pPoints[0].x, pPoints[0].y, pPoints[0].x, pPoints[0].y);
  for (int i = 1; i < nCount; i++) {
    if (pPoints[i].x < r.left) r.left = pPoints[i].x;
    if (pPoints[i].x > r.right) r.right = pPoints[i].x;
    if (pPoints[i].y < r.top) r.top = pPoints[i].y;
    if (pPoints[i].y > r.bottom) r.bottom = pPoints[i].y;
  }
  return r;
}

// The cast cuts toward zero, so the half is added to the magnitude: -2.5 becomes -3.
long long RoundHalfAway(double v) { return v >= 0 ? (long long)(v + 0.5) : -(long long)(-v + 0.5); }

CGraphObj::CGraphObj() : CGraphObj(nullptr) {}

CGraphObj::CGraphObj(const RECT* pRect) : CDtpObj(pRect), m_wGraphType(0), m_nAngle(0) {
  m_ptCentre = GetRectCenter(m_rect);
}

void CGraphObj::Serialize(CArchive& ar) {
  CDtpObj::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_wGraphType << (short)m_nAngle;
    return;
  }
  WORD type;
  short angle;
  ar >> type >> angle;
  m_nAngle = angle;
  // The centre is not in the archive, so it is derived again from m_rect.
  m_ptCentre = GetRectCenter(m_rect);
}

// The returned record owns the new pen and brush and remembers what was selected before, so each
// call needs exactly one RestoreStyles.
CGraphObj::StyleSelection CGraphObj::SelectStyles(HDC hDC) {
  StyleSelection s;
  s.hDC = hDC;
  s.pen = CreateStylePen(m_lineStyle);
  s.brush = CreateStyleBrush(m_fillStyle);
  s.oldPen = SelectObject(hDC, *s.pen);
  s.oldBrush = SelectObject(hDC, *s.brush);
  // Monochrome pattern brushes paint with these two.
  s.oldText = SetTextColor(hDC, m_fillStyle.crFore);
  s.oldBack = SetBkColor(hDC, m_fillStyle.crBack);
  return s;
}

// The old objects go back first, because GDI does not delete a pen or brush properly while it is
// selected into a DC.
void CGraphObj::RestoreStyles(const StyleSelection& s) {
  SetTextColor(s.hDC, s.oldText);
  SetBkColor(s.hDC, s.oldBack);
  SelectObject(s.hDC, s.oldPen);
  SelectObject(s.hDC, s.oldBrush);
  delete s.pen;
  delete s.brush;
}

// Printers, calls without a view and the normal mode paint straight to the DC. Other modes paint
// to a memory bitmap with the same mapping, which is then merged into the DC by a raster
// operation.
void CGraphObj::Draw(CDC* pDC, CDtpViewBase* pView, BOOL) {
  HDC hDC = pDC->m_hDC;
  int mode = m_fillStyle.nDrawMode;
  bool printing = GetDeviceCaps(hDC, TECHNOLOGY) == DT_RASPRINTER;
  HDC target = hDC;
  HDC memDC = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  CRect device;
  if (!printing && pView != nullptr && mode != kDrawModeNormal) {
    // The frame is painted on a white (or, for mode 1111, black) bitmap first
    // and then combined with what lies beneath. Only the part that can show is
    // composed: a wide object at a high zoom would ask for a bitmap of millions
    // of pixels a side, which GDI cannot make (or breaks on).
    device = GetInvalidRect(nullptr, pView);
    RECT clip;
    // An empty clip means nothing can show. If the clip cannot be read, the whole invalid
    // rectangle is composed.
    int clipKind = GetClipBox(hDC, &clip);
    if (clipKind == NULLREGION) return;
    if (clipKind != ERROR) {
      POINT corners[2] = {{clip.left, clip.top}, {clip.right, clip.bottom}};
      // GetClipBox answers in logical units while device is in pixels, so the clip is converted
      // before the two are intersected. A mapping with a reversed axis swaps the corners, hence
      // the normalizing, and the extra pixel allows for rounding.
      LPtoDP(hDC, corners, 2);
      CRect visible(corners[0], corners[1]);
      visible.NormalizeRect();
      visible.InflateRect(1, 1);
      if (!device.IntersectRect(&device, &visible)) return;
    }
    memDC = CreateCompatibleDC(hDC);
    // The bitmap is made from hDC because a new memory DC holds a monochrome bitmap, and one
    // compatible with it would be monochrome too.
    if (memDC != nullptr) bitmap = CreateCompatibleBitmap(hDC, device.Width(), device.Height());
    if (bitmap != nullptr) {
      oldBitmap = SelectObject(memDC, bitmap);
      // The mapping mode comes before the extents, which take effect only in the isotropic and
      // anisotropic modes.
      SetMapMode(memDC, GetMapMode(hDC));
      SIZE ext;
      POINT org;
      GetWindowExtEx(hDC, &ext);
      SetWindowExtEx(memDC, ext.cx, ext.cy, nullptr);
      GetViewportExtEx(hDC, &ext);
      SetViewportExtEx(memDC, ext.cx, ext.cy, nullptr);
      GetWindowOrgEx(hDC, &org);
      SetWindowOrgEx(memDC, org.x, org.y, nullptr);
      GetViewportOrgEx(hDC, &org);
      // Shifts the origin so the bitmap begins at the corner of device: with device.left at 100, a
      // point at pixel 130 on the target lands at 30.
      SetViewportOrgEx(memDC, org.x - device.left, org.y - device.top, nullptr);
      // Moves the brush origin by the same amount, so a pattern does not shift against the page
      // when the clipped part changes.
      SetBrushOrgEx(memDC, -device.left, -device.top, nullptr);
      RECT all = {0, 0, device.Width(), device.Height()};
      // The background is filled in pixels; restoring the DC brings back the copied mapping that
      // the shape needs.
      SaveDC(memDC);
      SetMapMode(memDC, MM_TEXT);
      SetViewportOrgEx(memDC, 0, 0, nullptr);
      SetWindowOrgEx(memDC, 0, 0, nullptr);
      FillRect(memDC, &all, (HBRUSH)GetStockObject(mode == 1111 ? BLACK_BRUSH : WHITE_BRUSH));
      RestoreDC(memDC, -1);
      target = memDC;
    } else if (memDC != nullptr) {
      // Without a bitmap, target is still hDC, so the frame is painted directly and the merging
      // step below is skipped.
      DeleteDC(memDC);
      memDC = nullptr;
    }
  }

  StyleSelection s = SelectStyles(target);
  CRect rect = m_rect;
  DrawRectShape(target, &rect, &m_ptCentre, m_nAngle);
  RestoreStyles(s);

  if (memDC != nullptr) {
    DWORD rop = 0;
    // The untouched background must leave the page as it is: white does so under AND, and black
    // does so under OR.
    if (mode == 1109) rop = SRCAND;
    if (mode == 1111) rop = SRCPAINT;
    // Here the bitmap is inverted first, so its white background turns black and XOR leaves the
    // page unchanged around the frame.
    if (mode == 1112) {
      RECT all = {0, 0, device.Width(), device.Height()};
      SaveDC(memDC);
      SetMapMode(memDC, MM_TEXT);
      SetViewportOrgEx(memDC, 0, 0, nullptr);
      SetWindowOrgEx(memDC, 0, 0, nullptr);
      InvertRect(memDC, &all);
      RestoreDC(memDC, -1);
      rop = SRCINVERT;
    }
    if (rop != 0) {
      // Both DCs switch to plain pixels, so the bitmap is copied one to one with its corner at the
      // corner of device.
      int saved = SaveDC(hDC);
      SetMapMode(hDC, MM_TEXT);
      SetViewportOrgEx(hDC, 0, 0, nullptr);
      SetWindowOrgEx(hDC, 0, 0, nullptr);
      SaveDC(memDC);
      SetMapMode(memDC, MM_TEXT);
      SetViewportOrgEx(memDC, 0, 0, nullptr);
      SetWindowOrgEx(memDC, 0, 0, nullptr);
      BitBlt(hDC, device.left, device.top, device.Width(), device.Height(), memDC, 0, 0, rop);
      RestoreDC(memDC, -1);
      RestoreDC(hDC, saved);
    }
    // The bitmap must be out of the DC before it is deleted.
    SelectObject(memDC, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memDC);
  }
}

// Drawing the same outline a second time removes it, because XOR undoes itself. Callers therefore
// draw the old position, change the state and draw the new one, and must pass exactly the same
// rectangle, centre and angle to erase.
void CGraphObj::DrawRotatedOutline(CDC* pDC, const RECT* pRect, const POINT* pCentre, int nAngle) {
  HDC hDC = pDC->m_hDC;
  int oldRop = SetROP2(hDC, R2_XORPEN);
  HPEN pen = CreatePen(PS_DOT, 0, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(hDC, pen);
  POINT corners[4];
  TurnedCorners(*pRect, corners, pCentre, nAngle);
  MoveToEx(hDC, corners[0].x, corners[0].y, nullptr);
  for (int i = 1; i <= 4; i++) LineTo(hDC, corners[i % 4].x, corners[i % 4].y);
  SelectObject(hDC, oldPen);
  DeleteObject(pen);
  SetROP2(hDC, oldRop);
}

void CGraphObj::DrawTracker(CDC* pDC) {
  HDC hDC = pDC->m_hDC;
  if (m_lineStyle.nPenStyle == kPenNull) {
    // An invisible frame still shows while it is selected.
    POINT corners[4];
    POINT centre = GetRectCenter(m_rect);
    TurnedCorners(m_rect, corners, &centre, m_nAngle);
    // White under XOR inverts the pixels, so the outline shows on light and dark ground.
    int oldRop = SetROP2(hDC, R2_XORPEN);
    HGDIOBJ oldPen = SelectObject(hDC, GetStockObject(WHITE_PEN));
    MoveToEx(hDC, corners[0].x, corners[0].y, nullptr);
    for (int i = 1; i <= 4; i++) LineTo(hDC, corners[i % 4].x, corners[i % 4].y);
    SelectObject(hDC, oldPen);
    SetROP2(hDC, oldRop);
  }
  CDtpObj::DrawTracker(pDC);
}

// A frame without a pen reports no points and leaves the vector alone; its tracker also has the
// outline that DrawTracker adds.
BOOL CGraphObj::GetTrackerPoints(std::vector<POINT>& points) {
  return m_lineStyle.nPenStyle != kPenNull && CDtpObj::GetTrackerPoints(points);
}

// The base class gives the handle on the upright rectangle; it is then turned with the frame about
// the centre of m_rect.
CPoint CGraphObj::GetHandle(CPoint* pPoint, int nHandle) {
  POINT point = CDtpObj::GetHandle(nullptr, nHandle);
  RotatePoints(&point, 1, GetRectCenter(m_rect), m_nAngle);
  if (pPoint != nullptr) *pPoint = point;
  return point;
}

HCURSOR CGraphObj::GetHandleCursor(int nHandle) {
  if (m_nAngle == 0) return CDtpObj::GetHandleCursor(nHandle);
  POINT c = GetRectCenter(m_rect);
  CPoint h = CDtpObj::GetHandle(nullptr, nHandle);
  // Adds the frame's turn to the handle's upright direction and picks the nearest of the four
  // double arrows. On a square, the top right handle at 45 degrees with a turn of 45 gives 90, the
  // vertical arrow. One correction by 360 is enough while m_nAngle stays within -360..360.
  int a = GetLineAngle(c.x, c.y, h.x, h.y) + m_nAngle;
  if (a > 360) a -= 360;
  if (a < 0) a += 360;
  LPCSTR id;
  if (a < 22) id = IDC_SIZEWE;
  else if (a < 68) id = IDC_SIZENESW;
  else if (a < 112) id = IDC_SIZENS;
  else if (a < 158) id = IDC_SIZENWSE;
  else if (a < 202) id = IDC_SIZEWE;
  else if (a < 248) id = IDC_SIZENESW;
  else if (a < 292) id = IDC_SIZENS;
  else if (a < 338) id = IDC_SIZENWSE;
  else id = IDC_SIZEWE;
  return LoadCursorA(nullptr, id);
}

// With a view, the outline is erased at the old place and drawn at the new, and the rectangle is
// clamped to the page; without one, the object repaints before and after and no clamping takes
// place. m_ptCentre keeps its old value until InvalidateMove.
void CGraphObj::MoveTo(const CRect& rect, CDtpViewBase* pView, BOOL bCheckLock) {
  if (rect == m_rect) return;
  if (bCheckLock && IsLocked()) return;
  if (pView == nullptr) {
    RepaintWithoutView();
    m_rect = rect;
    RepaintWithoutView();
  } else {
    CDC* pDC = pView->GetPreparedDC();
    POINT c = GetRectCenter(m_rect);
    if (pDC != nullptr) DrawRotatedOutline(pDC, &m_rect, &c, m_nAngle);
    m_rect = ClampRectToPage(pView, rect);
    c = GetRectCenter(m_rect);
    if (pDC != nullptr) {
      DrawRotatedOutline(pDC, &m_rect, &c, m_nAngle);
      pView->ReleasePreparedDC(pDC);
    }
  }
  MarkDocumentModified();
}

void CGraphObj::MoveHandleTo(int nHandle, CPoint point, CDtpViewBase* pView) {
  if (IsLocked()) return;
  POINT c = GetRectCenter(m_rect);
  POINT p = point;
  // Turns the mouse point back into the upright frame, so the edges can be compared with plain x
  // and y.
  RotatePoints(&p, 1, c, -m_nAngle);
  CPoint local(p);
  CRect limits = m_rect;
  limits.DeflateRect(1, 1);
  ClampHandlePoint(pView, nHandle, local);
  CRect r = m_rect;
  const int gap = kMinObjectSize;
  // Handles run from 1 at the top right through 3 at the top left and 5 at the bottom left to 7 at
  // the bottom right, and a corner moves two edges. An edge stops kMinObjectSize short of the
  // opposite limit, so the rectangle cannot turn inside out: with m_rect.right at 300, left goes
  // no further than 299 - gap.
  if (nHandle == 3 || nHandle == 4 || nHandle == 5) r.left = local.x < limits.right - gap ? local.x : limits.right - gap;
  if (nHandle == 1 || nHandle == 7 || nHandle == 8) r.right = local.x > limits.left + gap ? local.x : limits.left + gap;
  if (nHandle == 1 || nHandle == 2 || nHandle == 3) r.top = local.y < limits.bottom - gap ? local.y : limits.bottom - gap;
  if (nHandle == 5 || nHandle == 6 || nHandle == 7) r.bottom = local.y > limits.top + gap ? local.y : limits.top + gap;
  SetTrackingRect(r, pView, c);
}

// m_rectSaved must hold the rectangle whose outline is on the screen, since that one is erased
// first. The centre c stays that of the unchanged m_rect during the drag.
void CGraphObj::SetTrackingRect(const CRect& rect, CDtpViewBase* pView, POINT c) {
  CDC* pDC = pView != nullptr ? pView->GetPreparedDC() : nullptr;
  if (pDC != nullptr) DrawRotatedOutline(pDC, &m_rectSaved, &c, m_nAngle);
  m_rectSaved = rect;
  if (pDC != nullptr) {
    DrawRotatedOutline(pDC, &m_rectSaved, &c, m_nAngle);
    pView->ReleasePreparedDC(pDC);
  }
}

// Swaps in the dragged rectangle and finds the upright one that looks the same when turned about
// its own centre. For (0, 0, 100, 100) widened to 200 at 90 degrees, the corners turned about (50,
// 50) average to (50, 0); turned back about that point they give (-50, -50, 150, 50), still 200 by
// 100.
void CGraphObj::RecenterRotation() {
  CRect old = m_rect;
  m_rect = m_rectSaved;
  m_rectSaved = old;
  POINT c0 = GetRectCenter(old);
  POINT corners[4];
  TurnedCorners(m_rect, corners, &c0, m_nAngle);
  long long sx = 0, sy = 0;
  for (const POINT& p : corners) {
    sx += p.x;
    sy += p.y;
  }
  POINT c1 = {(LONG)(sx / 4), (LONG)(sy / 4)};
  RotatePoints(corners, 4, c1, -m_nAngle);
  m_rect = BoundsOfPoints(corners, 4);
}

// GetInvalidRect works from m_rect, so the saved rectangle is put there for one call and the
// current one restored after it.
void CGraphObj::InvalidateSavedAndCurrent(CDtpViewBase* pView) {
  if (pView == nullptr) return;
  CRect current = m_rect;
  m_rect = m_rectSaved;
  pView->InvalidateClientRect(GetInvalidRect(nullptr, pView));
  m_rect = current;
  pView->InvalidateClientRect(GetInvalidRect(nullptr, pView));
}

// The centre is updated even without a view, when nothing is invalidated.
void CGraphObj::InvalidateMove(CDtpViewBase* pView, BOOL) {
  InvalidateSavedAndCurrent(pView);
  m_ptCentre = GetRectCenter(m_rect);
}

CRect CGraphObj::GetInvalidRect(CRect* pRect, CDtpViewBase* pView) {
  CRect rect = CDtpObj::GetInvalidRect(nullptr, pView);
  if (m_nAngle != 0) {
    POINT corners[4];
    POINT c = GetRectCenter(rect);
    TurnedCorners(rect, corners, &c, m_nAngle);
    CRect turned = BoundsOfPoints(corners, 4);
    // The union covers both the upright area and the turned frame.
    rect.UnionRect(rect, turned);
  }
  if (pRect != nullptr) *pRect = rect;
  return rect;
}

void CGraphObj::GetRotatedBounds(RECT* pRect) const {
  if (m_nAngle == 0) return;
  POINT corners[4];
  POINT c = GetRectCenter(*pRect);
  TurnedCorners(*pRect, corners, &c, m_nAngle);
  *pRect = BoundsOfPoints(corners, 4);
}

BOOL CGraphObj::Intersects(const CRect& rect) {
  // Page units throughout: no view or DC is needed.
  CRect r = NormalizedRect(rect);
  CRect bounds = NormalizedRect(m_rect);
  GetRotatedBounds(&bounds);
  CRect common;
  // The bounding box settles the clear misses cheaply. It can still be hit in the empty corners
  // around a turned frame, so the exact polygon is tested next.
  if (!common.IntersectRect(bounds, r)) return FALSE;
  POINT corners[4];
  POINT c = GetRectCenter(m_rect);
  TurnedCorners(m_rect, corners, &c, m_nAngle);
  HRGN region = CreatePolygonRgn(corners, 4, ALTERNATE);
  // If no region can be made, the hit on the bounding box counts.
  if (region == nullptr) return TRUE;
  BOOL hit = RectInRegion(region, &r);
  DeleteObject(region);
  return hit;
}

void CGraphObj::RotateHandleTo(int nHandle, CPoint point, CDtpViewBase* pView) {
  if (IsLocked()) return;
  TurnOutlineByHandle(nHandle, point, pView, GetRectCenter(m_rect));
}

// GetHandle already includes the current turn, so only the difference is added: a handle at 45
// with the mouse at 60 adds 15. Crossing 0 from 350 to 10 adds -340, which is the same direction
// as +20. The angle is not reduced here and may leave 0..359.
void CGraphObj::TurnOutlineByHandle(int nHandle, CPoint point, CDtpViewBase* pView, POINT c) {
  CPoint handle = GetHandle(nullptr, nHandle);
  int h = GetLineAngle(c.x, c.y, handle.x, handle.y);
  int p = GetLineAngle(c.x, c.y, point.x, point.y);
  CDC* pDC = pView != nullptr ? pView->GetPreparedDC() : nullptr;
  if (pDC != nullptr) DrawRotatedOutline(pDC, &m_rect, &c, m_nAngle);
  if (pView == nullptr) RepaintWithoutView();
  m_nAngle += p - h;
  if (pView == nullptr) RepaintWithoutView();
  if (pDC != nullptr) {
    DrawRotatedOutline(pDC, &m_rect, &c, m_nAngle);
    pView->ReleasePreparedDC(pDC);
  }
  MarkDocumentModified();
}

// Turning about the object's own centre changes only the angle. About another point, the centre
// travels along the circle and the rectangle shifts with it at unchanged size, with the former
// place kept in m_rectSaved.
void CGraphObj::Rotate(POINT about, int nDegrees) {
  m_nAngle = ReduceAngle(m_nAngle + nDegrees);
  if (about.x == m_ptCentre.x && about.y == m_ptCentre.y) return;
  POINT moved = m_ptCentre;
  RotatePoints(&moved, 1, about, nDegrees);
  m_rectSaved = m_rect;
  m_rect.OffsetRect(moved.x - m_ptCentre.x, moved.y - m_ptCentre.y);
  m_ptCentre = moved;
}

void CGraphObj::Mirror(POINT, BOOL) {}

// Sends the command only when the view is also a window, and SendMessage returns after it has been
// handled. The result is TRUE either way.
BOOL CGraphObj::OnOpen(CDtpViewBase* pView, BOOL) {
  if (CWnd* pWnd = dynamic_cast<CWnd*>(pView)) pWnd->SendMessage(WM_COMMAND, kPatternLineCommand);
  return TRUE;
}

// Builds a band reaching d to each side of the line; the added 1 gives even a line of width 0 some
// area to hit. Horizontal lines are handled apart because the slope below would divide by zero.
// The caller owns the returned region.
HRGN CGraphObj::CreateLineRegion(CDC* pDC, const POINT* p1, const POINT* p2, BOOL bToDevice) {
  int d = m_lineStyle.nWidth / 2 + 1;
  POINT q[4];
  if (p1->y == p2->y) {
    q[0] = {p1->x, p1->y - d};
    q[1] = {p1->x, p1->y + d};
    q[2] = {p2->x, p2->y + d};
    q[3] = {p2->x, p2->y - d};
  } else if (p1->x == p2->x) {
    q[0] = {p1->x - d, p1->y};
    q[1] = {p1->x + d, p1->y};
    q[2] = {p2->x + d, p2->y};
    q[3] = {p2->x - d, p2->y};
  } else {
    // (s, -k * s) is perpendicular to the line and d long. From (0, 0) to (30, 40) with d = 5, k
    // is 0.75 and s is 5 / 1.25 = 4, so the offset is (4, -3).
    double k = ((double)p1->x - p2->x) / ((double)p1->y - p2->y);
    double s = d / sqrt(1 + k * k);
    q[0] = {(LONG)RoundHalfAway(p1->x + s), (LONG)RoundHalfAway(p1->y - k * s)};
    q[1] = {(LONG)RoundHalfAway(p1->x - s), (LONG)RoundHalfAway(p1->y + k * s)};
    q[2] = {(LONG)RoundHalfAway(p2->x - s), (LONG)RoundHalfAway(p2->y + k * s)};
    q[3] = {(LONG)RoundHalfAway(p2->x + s), (LONG)RoundHalfAway(p2->y - k * s)};
  }
  if (bToDevice && pDC != nullptr) LPtoDP(pDC->m_hAttribDC, q, 4);
  return CreatePolygonRgn(q, 4, ALTERNATE);
}

void CGraphObj::DrawPlaceholder(CDC* pDC) {
  HDC hDC = pDC->m_hDC;
  HBITMAP pattern = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kPlaceholderPatternId));
  HBRUSH brush = pattern != nullptr ? CreatePatternBrush(pattern) : (HBRUSH)GetStockObject(NULL_BRUSH);
  CPen* pen = CreateStylePen(m_lineStyle);
  HGDIOBJ oldBrush = SelectObject(hDC, brush);
  HGDIOBJ oldPen = SelectObject(hDC, *pen);
  // Measures two device pixels in logical units. The difference of the two points cancels the
  // origin, and abs copes with a reversed axis.
  POINT inset[2] = {{0, 0}, {2, 2}};
  DPtoLP(hDC, inset, 2);
  CRect r = NormalizedRect(m_rect);
  r.DeflateRect(abs(inset[1].x - inset[0].x), abs(inset[1].y - inset[0].y));
  DrawRectShape(hDC, &r, &m_ptCentre, m_nAngle);
  SelectObject(hDC, oldPen);
  SelectObject(hDC, oldBrush);
  delete pen;
  // Only a brush made from the loaded pattern is deleted; the stock brush used in its place
  // belongs to the system.
  if (pattern != nullptr) {
    DeleteObject(brush);
    DeleteObject(pattern);
  }
}

// pOther must not be NULL. Position and centre stay as they are, and the angle is taken only from
// another CGraphObj.
void CGraphObj::CopyAttributes(CDtpObj* pOther) {
  m_lineStyle = pOther->m_lineStyle;
  m_fillStyle = pOther->m_fillStyle;
  if (CGraphObj* pGraph = dynamic_cast<CGraphObj*>(pOther)) m_nAngle = pGraph->m_nAngle;
}

CDtpObj* CGraphObj::Clone(CDtpPage* pPage) {
  CGraphObj* pClone = new CGraphObj(&m_rect);
  pClone->m_lineStyle = m_lineStyle;
  pClone->m_fillStyle = m_fillStyle;
  pClone->m_nAngle = m_nAngle;
  // The constructor has set the centre from the rectangle; the source's own may differ, so it is
  // copied over.
  pClone->m_ptCentre = m_ptCentre;
  // Without a page the clone is added nowhere, and the caller has to keep track of it.
  if (pPage != nullptr) pPage->AddObject(pClone);
  return pClone;
}
