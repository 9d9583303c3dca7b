/*
 * Gives a drawing object its default behaviour: reading and writing its record, moving, resizing,
 * hit testing and asking for repaints, plus the GDI pens, brushes and handle squares used to draw
 * it. Nearly everything works on m_rect. A resize goes from MoveHandleTo through ClampHandlePoint
 * to MoveTo, which keeps the result within reach of the page, while GetHandle supplies the points
 * for both the tracker and HitTest. MoveTo leaves m_rectSaved alone, so InvalidateMove repaints
 * the right old place only if that field was set before the move.
 */
#include "dtpobj.h"

#include <string.h>

#include <vector>

#include "dtppage.h"

IMPLEMENT_SERIAL(CDtpObj, CObject, 0)

namespace {

// Which edges a handle moves (handles outside 1..8 act as handle 1).
struct HandleEdges {
  bool right, left, top, bottom;
};
// Handles run from the top right corner (1) along the top to the left, down the left side, along
// the bottom and up to the middle of the right side (8). GetHandle and GetHandleCursor use the
// same numbering, so the three switches must change together.
HandleEdges EdgesOf(int nHandle) {
  switch (nHandle) {
    case 2: return {false, false, true, false};
    case 3: return {false, true, true, false};
    case 4: return {false, true, false, false};
    case 5: return {false, true, false, true};
    case 6: return {false, false, false, true};
    case 7: return {true, false, false, true};
    case 8: return {true, false, false, false};
    default: return {true, false, true, false};
  }
}

CRect Normalized(CRect rect) {
  rect.NormalizeRect();
  return rect;
}

// Records of files below version 2.0: 16-bit rectangle and shorter styles.
void ReadOldObjectRecord(CArchive& ar, CDtpObj& obj) {
  // Signed 16-bit values, so negative positions stay negative when widened to the LONGs of the
  // rectangle.
  short l, t, r, b;
  ar >> l >> t >> r >> b;
  obj.m_rect.SetRect(l, t, r, b);

  WORD penStyle;
  short width, widthY;
  COLORREF color;
  ar >> penStyle >> width >> widthY >> color;
  // These bytes are read only to move the archive on to the fill style; skipping the read would
  // shift every later field.
  BYTE ignored[63];
  ar.ReadExact(ignored, sizeof ignored);
  // Clears the constructor's defaults too, so nFrameStyle ends as 0 here, not kPenInsideFrame.
  memset(&obj.m_lineStyle, 0, sizeof obj.m_lineStyle);
  obj.m_lineStyle.nPenStyle = penStyle;
  obj.m_lineStyle.nWidth = width;
  obj.m_lineStyle.nWidthY = widthY;
  obj.m_lineStyle.crColor = color;

  WORD brushStyle, drawMode;
  COLORREF back, fore;
  short hatch;
  ar >> brushStyle >> back >> fore >> hatch >> drawMode;
  obj.m_fillStyle.nBrushStyle = brushStyle;
  obj.m_fillStyle.crBack = back;
  obj.m_fillStyle.crFore = fore;
  obj.m_fillStyle.nHatch = hatch;
  obj.m_fillStyle.nDrawMode = drawMode;
}

}  // namespace

static HBRUSH CreateStyleBrushHandle(const FillStyle& style);

LineStyle DefaultLineStyle() {
  LineStyle style;
  // The whole struct is written raw to files, so the reserved bytes need a definite value as well.
  memset(&style, 0, sizeof style);
  style.nPenStyle = kPenNull;
  style.nWidth = 1;
  style.nWidthY = 1;
  style.crColor = RGB(0, 0, 0);
  style.nFrameStyle = kPenInsideFrame;
  return style;
}

FillStyle DefaultFillStyle() {
  return FillStyle{kBrushNone, RGB(255, 255, 255), RGB(0, 0, 0), 0, kDrawModeNormal};
}

CDtpObj::CDtpObj() : CDtpObj(nullptr) {}

CDtpObj::CDtpObj(const RECT* pRect)
    : m_wType(0), m_lineStyle(DefaultLineStyle()), m_fillStyle(DefaultFillStyle()), m_pDocument(nullptr) {
  if (pRect != nullptr) {
    m_rect = *pRect;
    m_rectSaved = *pRect;
  }
}

CDtpObj::~CDtpObj() = default;

void CDtpObj::Serialize(CArchive& ar) {
  CDtpDocBase* pDoc = CDtpDocBase::FromArchive(ar);
  if (ar.IsStoring()) {
    // The type word is stored as 0, and loading reads it only to step over it; m_wType takes no
    // part.
    ar << (WORD)0 << m_rect;
    ar.Write(&m_lineStyle, sizeof m_lineStyle);
    ar.Write(&m_fillStyle, sizeof m_fillStyle);
    return;
  }
  WORD type;
  ar >> type;
  // An archive without a document is read in the current format.
  if (pDoc != nullptr && pDoc->m_wVersion < kFirst32BitVersion) {
    ReadOldObjectRecord(ar, *this);
  } else {
    ar >> m_rect;
    ar.ReadExact(&m_lineStyle, sizeof m_lineStyle);
    ar.ReadExact(&m_fillStyle, sizeof m_fillStyle);
  }
  // The program gives lines widths of 0 to 20; much wider pens and far
  // coordinates (a damaged file) keep GDI busy for seconds to minutes on every
  // repaint, and negative widths mean nothing.
  if (m_lineStyle.nWidth < 0) m_lineStyle.nWidth = 0;
  if (m_lineStyle.nWidth > kMaxLineWidth) m_lineStyle.nWidth = kMaxLineWidth;
  // For example, a coordinate of 250000 is read as 100000. Each edge is bounded by itself, so a
  // rectangle wholly beyond the bound shrinks to nothing on that axis.
  m_rect.SetRect(BoundCoordinate(m_rect.left), BoundCoordinate(m_rect.top), BoundCoordinate(m_rect.right),
                 BoundCoordinate(m_rect.bottom));
  // Taken after the bounding, so the saved place and the current one agree until the first move.
  m_rectSaved = m_rect;
  m_pDocument = pDoc;
}

void CDtpObj::Draw(CDC*, CDtpViewBase*, BOOL) {}

void InvertHandleSquares(HDC hDC, std::vector<POINT>& points) {
  if (points.empty()) return;
  // Has to come before the mapping is changed below. It overwrites the caller's points with
  // pixels, so the vector cannot be passed in a second time.
  LPtoDP(hDC, points.data(), (int)points.size());
  // The squares are pixels: the mapping is put aside for them field by field
  // and back, not by SaveDC and RestoreDC, whose restoring of the DC's font
  // costs far more than the squares when thousands of objects are selected.
  int mode = GetMapMode(hDC);
  POINT windowOrg, viewportOrg;
  SIZE windowExt, viewportExt;
  GetWindowOrgEx(hDC, &windowOrg);
  GetViewportOrgEx(hDC, &viewportOrg);
  GetWindowExtEx(hDC, &windowExt);
  GetViewportExtEx(hDC, &viewportExt);
  // MM_TEXT makes one unit one pixel, but the origins survive the switch and are zeroed
  // separately. A handle at pixel (100, 50) then covers 97 to 103 across and 47 to 53 down.
  SetMapMode(hDC, MM_TEXT);
  SetViewportOrgEx(hDC, 0, 0, nullptr);
  SetWindowOrgEx(hDC, 0, 0, nullptr);
  for (const POINT& p : points) PatBlt(hDC, p.x - 3, p.y - 3, 7, 7, DSTINVERT);
  SetMapMode(hDC, mode);
  // GDI ignores extents in the other modes, so the mode is restored first. The window extent
  // precedes the viewport extent because MM_ISOTROPIC adjusts the viewport to the window already
  // set.
  if (mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC) {
    SetWindowExtEx(hDC, windowExt.cx, windowExt.cy, nullptr);
    SetViewportExtEx(hDC, viewportExt.cx, viewportExt.cy, nullptr);
  }
  SetWindowOrgEx(hDC, windowOrg.x, windowOrg.y, nullptr);
  SetViewportOrgEx(hDC, viewportOrg.x, viewportOrg.y, nullptr);
}

void CDtpObj::DrawTracker(CDC* pDC) {
  std::vector<POINT> points;
  // The qualified call skips a derived class's GetTrackerPoints, but GetHandleCount and GetHandle
  // inside it are still virtual, so derived handles are drawn.
  CDtpObj::GetTrackerPoints(points);
  InvertHandleSquares(pDC->m_hDC, points);
}

BOOL CDtpObj::GetTrackerPoints(std::vector<POINT>& points) {
  // Every handle that HitTest lets the user drag is shown, however many points
  // a poly object has.
  int count = GetHandleCount();
  for (int n = 1; n <= count; n++) points.push_back(GetHandle(nullptr, n));
  return TRUE;
}

// With a view, the old outline is erased and the new one drawn by XOR, and no repaint of the
// object itself is requested. Without one, rect is taken unclamped and the document is asked to
// repaint.
void CDtpObj::MoveTo(const CRect& rect, CDtpViewBase* pView, BOOL) {
  if (rect == m_rect) return;
  if (pView != nullptr) {
    CDC* pDC = pView->GetPreparedDC();
    // XOR erases only an outline drawn earlier at exactly this rectangle, so this must run before
    // m_rect changes.
    if (pDC != nullptr) DrawXorRect(pDC, m_rect);
    m_rect = ClampRectToPage(pView, rect);
    if (pDC != nullptr) {
      DrawXorRect(pDC, m_rect);
      pView->ReleasePreparedDC(pDC);
    }
  } else {
    // Invalidate passes on the object, not a rectangle, so it is called once with each place in
    // m_rect.
    Invalidate();
    m_rect = rect;
    Invalidate();
  }
  if (m_pDocument != nullptr) m_pDocument->MarkModified();
}

int CDtpObj::HitTest(int x, int y, CDtpViewBase* pView, BOOL bSelected) {
  if (!bSelected) return m_rect.PtInRect(CPoint(x, y)) ? 1 : 0;
  // Handles have a fixed size in pixels, which cannot be worked out without a view.
  if (pView == nullptr) return 0;
  int count = GetHandleCount();
  // Where squares overlap on a small object, the lowest handle number wins.
  for (int n = 1; n <= count; n++) {
    CPoint handle = GetHandle(nullptr, n);
    pView->DocToClientPoint(handle);
    CRect square(handle.x - 3, handle.y - 3, handle.x + 3, handle.y + 3);
    pView->ClientToDocRect(square);
    // The conversion may swap the edges, and PtInRect finds nothing in an unnormalised rectangle.
    square.NormalizeRect();
    if (square.PtInRect(CPoint(x, y))) return n;
  }
  return 0;
}

// IntersectRect needs ordered edges and reports no overlap for an empty rectangle, so an object of
// zero width or height never intersects here.
BOOL CDtpObj::Intersects(const CRect& rect) {
  CRect common;
  return common.IntersectRect(Normalized(m_rect), Normalized(rect));
}

void CDtpObj::MoveHandleTo(int nHandle, CPoint point, CDtpViewBase* pView) {
  // The edge names used below hold only when left is less than right and top less than bottom, so
  // a flipped object is straightened first.
  CRect rect = Normalized(m_rect);
  ClampHandlePoint(pView, nHandle, point);
  HandleEdges edges = EdgesOf(nHandle);
  // An edge stops one unit short of the opposite one and never crosses it. With left 100 and right
  // 200, dragging handle 4 to x = 250 gives left = 199.
  if (edges.right) rect.right = point.x > rect.left + 1 ? point.x : rect.left + 1;
  if (edges.left) rect.left = point.x < rect.right - 1 ? point.x : rect.right - 1;
  if (edges.top) rect.top = point.y < rect.bottom - 1 ? point.y : rect.bottom - 1;
  if (edges.bottom) rect.bottom = point.y > rect.top + 1 ? point.y : rect.top + 1;
  MoveTo(rect, pView, TRUE);
}

BOOL CDtpObj::OnOpen(CDtpViewBase*, BOOL) { return TRUE; }

void CDtpObj::CopyAttributes(CDtpObj*) {}

// The caller owns the clone if pPage is null, and its m_pDocument is then null as well; otherwise
// AddObject sets the document and the page deletes the object.
CDtpObj* CDtpObj::Clone(CDtpPage* pPage) {
  CDtpObj* pClone = new CDtpObj(&m_rect);
  pClone->m_lineStyle = m_lineStyle;
  pClone->m_fillStyle = m_fillStyle;
  if (pPage != nullptr) pPage->AddObject(pClone);
  return pClone;
}

void CDtpObj::OnRemove() {}

int CDtpObj::GetHandleCount() { return 8; }

CPoint CDtpObj::GetHandle(CPoint* pPoint, int nHandle) {
  const CRect& r = m_rect;
  // Integer division drops the half: edges 10 and 15 give 12.
  int xm = (r.left + r.right) / 2;
  int ym = (r.top + r.bottom) / 2;
  CPoint point;
  switch (nHandle) {
    case 2: point = CPoint(xm, r.top); break;
    case 3: point = CPoint(r.left, r.top); break;
    case 4: point = CPoint(r.left, ym); break;
    case 5: point = CPoint(r.left, r.bottom); break;
    case 6: point = CPoint(xm, r.bottom); break;
    case 7: point = CPoint(r.right, r.bottom); break;
    case 8: point = CPoint(r.right, ym); break;
    default: point = CPoint(r.right, r.top); break;
  }
  if (pPoint != nullptr) *pPoint = point;
  return point;
}

HCURSOR CDtpObj::GetHandleCursor(int nHandle) {
  LPCSTR id;
  switch (nHandle) {
    case 2: case 6: id = IDC_SIZENS; break;
    case 3: case 7: id = IDC_SIZENWSE; break;
    case 4: case 8: id = IDC_SIZEWE; break;
    default: id = IDC_SIZENESW; break;
  }
  // A shared system cursor, which the caller must not destroy.
  return LoadCursorA(nullptr, id);
}

// Like SetFillStyle, this only stores the style: repainting and marking the document modified are
// left to the caller.
void CDtpObj::SetLineStyle(const LineStyle& style) { m_lineStyle = style; }

void CDtpObj::SetFillStyle(const FillStyle& style) { m_fillStyle = style; }

void CDtpObj::InvalidateMove(CDtpViewBase* pView, BOOL) {
  CRect current = m_rect;
  // GetInvalidRect and Invalidate work from the object's present state, so the old place is put
  // into m_rect for a moment. The current rectangle must be back before the second request and on
  // return.
  m_rect = m_rectSaved;
  if (pView != nullptr) {
    CRect area;
    pView->InvalidateClientRect(GetInvalidRect(&area, pView));
    m_rect = current;
    pView->InvalidateClientRect(GetInvalidRect(&area, pView));
  } else {
    // Without a view (undo and redo) the document repaints both places.
    Invalidate();
    m_rect = current;
    Invalidate();
  }
}

CRect CDtpObj::GetInvalidRect(CRect* pRect, CDtpViewBase* pView) {
  CRect rect = Normalized(m_rect);
  // Half the pen width may lie outside the rectangle, plus one unit for rounding: a width of 5
  // gives 3.
  int grow = m_lineStyle.nWidth / 2 + 1;
  rect.InflateRect(grow, grow);
  if (pView != nullptr) {
    // TopLeft and BottomRight return references into rect, so these calls convert it in place.
    // Without a view the result stays in page units.
    pView->DocToClientPoint(rect.TopLeft());
    pView->DocToClientPoint(rect.BottomRight());
    rect.NormalizeRect();
    if (pView->IsSelected(this))
      rect.InflateRect(5, 5, 6, 6);
    else
      rect.InflateRect(2, 2);
  }
  if (pRect != nullptr) *pRect = rect;
  return rect;
}

BOOL CDtpObj::IsLocked() { return FALSE; }

int CDtpObj::ReservedHook() { return 0; }

void CDtpObj::Invalidate() {
  if (m_pDocument != nullptr) m_pDocument->UpdateViews(1, this);
}

BOOL CDtpObj::GetPageLimits(CDtpViewBase* pView, CRect& limits) {
  CDtpPage* pPage = pView != nullptr ? pView->GetCurrentPage() : nullptr;
  if (pPage == nullptr) return FALSE;
  // A page of 400 by 600 gives limits of (20, 20) to (380, 580).
  limits.SetRect(0, 0, pPage->m_nWidth, pPage->m_nHeight);
  limits.DeflateRect(20, 20);
  return TRUE;
}

// The axes are handled separately, and a rectangle that already touches the limits is left as it
// is. With limits 20 to 380, one spanning 400 to 450 moves left by 20 to span 380 to 430.
CRect CDtpObj::ClampRectToPage(CDtpViewBase* pView, const CRect& rect) {
  CRect limits;
  CRect moved = rect;
  if (!GetPageLimits(pView, limits)) return moved;
  if (limits.right < moved.left)
    moved.OffsetRect(-(moved.left - limits.right), 0);
  else if (moved.right < limits.left)
    moved.OffsetRect(limits.left - moved.right, 0);
  if (moved.bottom < limits.top)
    moved.OffsetRect(0, limits.top - moved.bottom);
  else if (limits.bottom < moved.top)
    moved.OffsetRect(0, -(moved.top - limits.bottom));
  return moved;
}

void CDtpObj::ClampHandlePoint(CDtpViewBase* pView, int nHandle, CPoint& point) {
  CRect limits;
  // Numbers outside 1 to 8 leave the point alone, although EdgesOf would treat them as handle 1.
  if (nHandle < 1 || nHandle > 8 || !GetPageLimits(pView, limits)) return;
  HandleEdges edges = EdgesOf(nHandle);
  // Only the far side is checked: with a left limit of 20, a right edge dragged to 5 stops at 20,
  // but it may go beyond the right limit freely.
  if (edges.right && point.x < limits.left) point.x = limits.left;
  if (edges.left && point.x > limits.right) point.x = limits.right;
  if (edges.top && point.y > limits.bottom) point.y = limits.bottom;
  if (edges.bottom && point.y < limits.top) point.y = limits.top;
}

void CDtpObj::DrawXorRect(CDC* pDC, const CRect& rect) {
  HDC hDC = pDC->m_hDC;
  HPEN pen = CreatePen(PS_DOT, 0, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(hDC, pen);
  // The null brush keeps Rectangle from painting the inside, so only the outline is inverted.
  HGDIOBJ oldBrush = SelectObject(hDC, GetStockObject(NULL_BRUSH));
  int oldRop = SetROP2(hDC, R2_NOTXORPEN);
  Rectangle(hDC, rect.left, rect.top, rect.right, rect.bottom);
  SetROP2(hDC, oldRop);
  SelectObject(hDC, oldBrush);
  // The pen must be out of the DC before DeleteObject, which fails on a selected pen.
  SelectObject(hDC, oldPen);
  DeleteObject(pen);
}

CPen* CreateStylePen(const LineStyle& style) {
  CPen* pPen = new CPen;
  // Kept apart because ORing kPenInsideFrame (6) into kPenNull (5) gives 7, which is no longer the
  // null style.
  if (style.nPenStyle == kPenNull) {
    LOGPEN logPen = {(UINT)kPenNull, {style.nWidth, style.nWidthY}, style.crColor};
    pPen->CreatePenIndirect(&logPen);
  } else {
    // A solid line becomes the inside-frame style: a closed shape's outline is
    // drawn inside its rectangle.
    pPen->CreatePen(style.nPenStyle | kPenInsideFrame, style.nWidth, style.crColor);
  }
  return pPen;
}

CBrush* CreateStyleBrush(const FillStyle& style) {
  CBrush* pBrush = new CBrush;
  // The CBrush now owns the handle and frees it when the caller deletes the object.
  pBrush->Attach(CreateStyleBrushHandle(style));
  return pBrush;
}

// Each case that cannot make its brush breaks out to the hollow one at the end, as does
// kBrushNone.
static HBRUSH CreateStyleBrushHandle(const FillStyle& style) {
  switch (style.nBrushStyle) {
    case kBrushSolid:
      return CreateSolidBrush(style.crBack);
    case kBrushHatched:
      if (style.nHatch >= HS_HORIZONTAL && style.nHatch <= HS_DIAGCROSS)
        return CreateHatchBrush(style.nHatch, style.crFore);
      break;  // a hatch no file of ours holds: no fill
    case kBrushPattern: {
      // These two ids lie inside the pattern range, so they must be caught before the bitmap is
      // loaded.
      if (style.nHatch == kSolidBackPatternId) return CreateSolidBrush(style.crBack);
      if (style.nHatch == kSolidForePatternId) return CreateSolidBrush(style.crFore);
      // Patterns are monochrome: the drawing code sets the DC's text colour to the
      // second colour and its background to the first before painting.
      HBITMAP bitmap = nullptr;
      if (style.nHatch >= kFirstPatternId && style.nHatch <= kLastPatternId)
        bitmap = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(style.nHatch));
      if (bitmap == nullptr) break;  // an id that names no pattern: no fill
      HBRUSH brush = CreatePatternBrush(bitmap);
      // The brush keeps its own copy of the pattern, so the bitmap can go at once, whether or not
      // the brush was made.
      DeleteObject(bitmap);
      if (brush != nullptr) return brush;
      break;
    }
    default:
      break;
  }
  // A newly created brush, not a stock one, so callers can delete every result in the same way.
  LOGBRUSH hollow = {BS_NULL, 0, 0};
  return CreateBrushIndirect(&hollow);
}
