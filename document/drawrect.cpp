/*
 * Describes a shape by its rectangle, kind, corner size, ratio, orientation and angle, and hands
 * them to the global DrawShape to be drawn. GetHandle and MoveHandleTo are each other's inverse
 * for the ninth handle: one places it from the ratio or corner, the other sets the ratio or corner
 * from a dragged point. Both work in the unturned frame, so a change to a kind's formula in one
 * has to be made in the other. The other eight handles are left to CGraphObj. Mirror changes
 * orientation, ratio and angle but not the rectangle.
 */
#include "drawrect.h"

#include "dtppage.h"

IMPLEMENT_SERIAL(CDrawRect, CGraphObj, 0)

namespace {
constexpr WORD kRectRecordVersion = 1;
constexpr int kAdjustHandle = 9;
template <class T>
T Clamp(T v, T lo, T hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
// The orientation is two bits, 1 toggled by a horizontal mirror and 2 by a vertical one. Values 1
// and 2 have a single bit set; with both set (3) the two mirrors cancel out here.
bool Flipped(int orientation) { return orientation == 1 || orientation == 2; }
}  // namespace

CDrawRect::CDrawRect() : CDrawRect(nullptr, kShapeRectangle, 16, 16, 0.25f) {}

CDrawRect::CDrawRect(const RECT* pRect, int nShape, int nCornerWidth, int nCornerHeight, float fRatio)
    : CGraphObj(pRect), m_wRecordVersion(kRectRecordVersion), m_nShape(nShape),
      m_sizeCorner(nCornerWidth, nCornerHeight), m_fRatio(fRatio), m_nOrientation(0) {
  m_lineStyle.nPenStyle = kPenSolid;
}

void CDrawRect::Serialize(CArchive& ar) {
  CGraphObj::Serialize(ar);
  CDtpDocBase* pDoc = CDtpDocBase::FromArchive(ar);
  if (ar.IsStoring()) {
    // The current version is written whatever version was read, because the orientation follows in
    // the new record.
    ar << kRectRecordVersion << (WORD)m_nShape << (int)m_sizeCorner.cx << (int)m_sizeCorner.cy << m_fRatio
       << (WORD)m_nOrientation;
    return;
  }
  WORD version, shape;
  ar >> version >> shape;
  m_wRecordVersion = version;
  m_nShape = shape;
  if (pDoc != nullptr && pDoc->m_wVersion < kFirst32BitVersion) {
    short cx, cy;
    ar >> cx >> cy;
    m_sizeCorner = CSize(cx, cy);
  } else {
    int cx, cy;
    ar >> cx >> cy;
    m_sizeCorner = CSize(BoundCoordinate(cx), BoundCoordinate(cy));
  }
  ar >> m_fRatio;
  m_nOrientation = 0;
  // A record of version 0 ends after the ratio; reading an orientation from it would take bytes
  // that belong to what follows.
  if (version != 0) {
    WORD orientation;
    ar >> orientation;
    m_nOrientation = orientation;
  }
}

void CDrawRect::Draw(CDC* pDC, CDtpViewBase*, BOOL) {
  // The shape changes nothing of the DC but its pen, brush and colours, which
  // go back one by one: a whole SaveDC and RestoreDC per object (the DC's font
  // selected again) would cost more than the shape.
  StyleSelection s = SelectStyles(pDC->m_hDC);
  DrawShape(pDC);
  RestoreStyles(s);
}

void CDrawRect::DrawShape(CDC* pDC) {
  // The centre comes from the rectangle, as it does in GetHandle, so the ninth handle stays with
  // the turned shape.
  CRect rect = m_rect;
  POINT c = GetRectCenter(rect);
  ShapeParams params = {m_sizeCorner, m_fRatio, m_nOrientation};
  ::DrawShape(pDC->m_hDC, m_nShape, &rect, params, &c, m_nAngle);
}

// The kinds here must match the cases in GetHandle and MoveHandleTo. One added here alone would
// show its handle near the top right, and dragging it would change nothing.
BOOL CDrawRect::HasAdjustHandle() const {
  switch (m_nShape) {
    case kShapeRoundRect: case kShapeTriangle: case kShapeTrapezoid: case kShapeParallelogram:
    case kShapeOctagon: case kShapeCross: case kShapeCube: case kShapePentagon: case kShapeArrow:
    case kShapeBalloon:
      return TRUE;
    default:
      return FALSE;
  }
}

int CDrawRect::GetHandleCount() { return HasAdjustHandle() ? 9 : 8; }

CPoint CDrawRect::GetHandle(CPoint* pPoint, int nHandle) {
  if (nHandle != kAdjustHandle || !HasAdjustHandle()) return CGraphObj::GetHandle(pPoint, nHandle);
  CRect r = NormalizedRect(m_rect);
  // Held in 64 bits, as the difference of two 32-bit coordinates may not fit in 32.
  long long L = r.left, T = r.top, R = r.right, B = r.bottom, w = R - L, h = B - T;
  // The ratio is a share of the side: 0.25 of a width of 200 is 50.
  long long wr = (long long)((double)w * m_fRatio), hr = (long long)((double)h * m_fRatio);
  long long x = R - 3, y = T + 3;
  switch (m_nShape) {
    case kShapeRoundRect:
      // Asking for the handle also brings the corner back into the frame.
      x = Clamp(R - m_sizeCorner.cx / 2, L + w / 2 + 1, R - 1);
      y = Clamp(B - m_sizeCorner.cy / 2, T + h / 2 + 1, B - 1);
      // In a frame 100 wide, a corner of 16 puts the handle at 92 and stays 16. A corner of 400
      // would put it at -100; the clamp makes that 51, and 98 is stored.
      m_sizeCorner = CSize((int)(2 * (R - x)), (int)(2 * (B - y)));
      break;
    case kShapeTriangle: case kShapeTrapezoid:
      x = R - 3;
      y = T + hr;
      break;
    case kShapeParallelogram:
      x = L + wr;
      y = Flipped(m_nOrientation) ? B - 3 : T + 3;
      break;
    case kShapeOctagon: case kShapeCross:
      x = L + wr;
      y = T + 3;
      break;
    case kShapeCube: case kShapeArrow:
      x = L + wr;
      y = (m_nOrientation == 0 || m_nOrientation == 3) ? T + 3 : B - 3;
      break;
    case kShapePentagon:
      x = R - wr;
      y = B - 3;
      break;
    case kShapeBalloon:
      x = Flipped(m_nOrientation) ? L + 3 : R - 3;
      y = B - hr;
      break;
  }
  POINT point = {(LONG)x, (LONG)y};
  // The place was worked out in the upright frame, so it is turned with the shape last.
  RotatePoints(&point, 1, GetRectCenter(r), m_nAngle);
  if (pPoint != nullptr) *pPoint = point;
  return point;
}

HCURSOR CDrawRect::GetHandleCursor(int nHandle) {
  if (nHandle == kAdjustHandle && HasAdjustHandle()) return LoadCursorA(nullptr, IDC_SIZEALL);
  return CGraphObj::GetHandleCursor(nHandle);
}

void CDrawRect::MoveHandleTo(int nHandle, CPoint point, CDtpViewBase* pView) {
  if (nHandle != kAdjustHandle || !HasAdjustHandle()) {
    CGraphObj::MoveHandleTo(nHandle, point, pView);
    return;
  }
  CRect r = NormalizedRect(m_rect);
  POINT p = point;
  // The pointer is turned back by the shape's angle, so the limits below can be tested against
  // upright edges.
  RotatePoints(&p, 1, GetRectCenter(r), -m_nAngle);
  long long L = r.left, T = r.top, R = r.right, B = r.bottom, w = R - L, h = B - T;
  long long x = p.x, y = p.y;
  // A frame without width or height has no ratio: it is left as it is.
  switch (m_nShape) {
    case kShapeRoundRect:
      x = Clamp(x, L + w / 2 + 1, R - 1);
      y = Clamp(y, T + h / 2 + 1, B - 1);
      m_sizeCorner = CSize((int)(2 * (R - x)), (int)(2 * (B - y)));
      break;
    case kShapeTriangle: case kShapeTrapezoid:
      // With the top at 100 and a height of 80, a pointer at 120 gives 20 / 80 = 0.25.
      if (h != 0) m_fRatio = (float)((double)(Clamp(y, T, B) - T) / (double)h);
      break;
    case kShapeParallelogram: case kShapeArrow:
      if (w != 0) m_fRatio = (float)((double)(Clamp(x, L, R) - L) / (double)w);
      break;
    case kShapeOctagon: case kShapeCross: case kShapeCube:
      if (w != 0) m_fRatio = (float)((double)(Clamp(x, L, L + w / 2) - L) / (double)w);
      // These kinds stop at half the width, so the ratio does not pass 0.5.
      break;
    case kShapePentagon:
      // Measured from the right edge, as GetHandle places this handle at R - wr.
      if (w != 0) m_fRatio = (float)((double)(R - Clamp(x, L, R)) / (double)w);
      break;
    case kShapeBalloon:
      if (h != 0) m_fRatio = (float)((double)(B - Clamp(y, T, B)) / (double)h);
      break;
  }
  MarkDocumentModified();
  if (pView != nullptr) {
    pView->InvalidateClientRect(GetInvalidRect(nullptr, pView));
  } else {
    RepaintWithoutView();
  }
}

void CDrawRect::InvalidateMove(CDtpViewBase* pView, BOOL bResized) {
  if (bResized) RecenterRotation();
  InvalidateSavedAndCurrent(pView);
  m_ptCentre = GetRectCenter(m_rect);
}

// The given centre is not used. The same mirror applied twice brings the shape back: the bit
// toggles twice, 1 - (1 - ratio) is the ratio, and two half turns make a full one.
void CDrawRect::Mirror(POINT, BOOL bHorizontal) {
  // Shapes mirror in place: the orientation records it, and shapes that are not
  // symmetric take a half turn as well.
  m_nOrientation ^= bHorizontal ? 1 : 2;
  switch (m_nShape) {
    case kShapeTriangle:
      // A ratio of 0.25 becomes 0.75. The triangle then goes on to the half turn of the next
      // group.
      m_fRatio = 1.0f - m_fRatio;
      [[fallthrough]];
    case kShapeTrapezoid: case kShapeParallelogram: case kShapeCube: case kShapePentagon: case kShapeArrow:
      if (bHorizontal) m_nAngle = ReduceAngle(m_nAngle + 180);
      break;
    case kShapeBalloon: case kShapeStar:
      if (!bHorizontal) m_nAngle = ReduceAngle(m_nAngle + 180);
      break;
    default:
      break;
  }
}

CDtpObj* CDrawRect::Clone(CDtpPage* pPage) {
  // The constructor has no parameters for styles, orientation and angle, so these are set
  // afterwards.
  CDrawRect* pClone = new CDrawRect(&m_rect, m_nShape, m_sizeCorner.cx, m_sizeCorner.cy, m_fRatio);
  pClone->m_lineStyle = m_lineStyle;
  pClone->m_fillStyle = m_fillStyle;
  pClone->m_nOrientation = m_nOrientation;
  pClone->m_nAngle = m_nAngle;
  pClone->m_ptCentre = m_ptCentre;
  if (pPage != nullptr) pPage->AddObject(pClone);
  return pClone;
}
