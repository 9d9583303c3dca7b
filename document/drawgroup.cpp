/*
 * Binds several objects into one that is drawn, moved, resized, turned and mirrored as a unit. A
 * change of the frame runs from m_rectSaved to m_rect: InvalidateMove calls ApplyFrameToChildren,
 * which shifts or scales the children and repeats this inside nested groups. Rotation and
 * mirroring instead pass one page point down to the children. The destructor frees no child, so
 * OnRemove has to run before the group is deleted.
 */
#include "drawgroup.h"

#include <string.h>

#include <vector>

#include "drawline.h"
#include "drawpoly.h"
#include "dtppage.h"

IMPLEMENT_SERIAL(CDrawGroup, CGraphObj, 0)

FillStyle g_commonFillStyle = {kBrushNone, RGB(255, 255, 255), RGB(0, 0, 0), 0, kDrawModeNormal};

namespace {

// A group is never narrower than this beyond the opposite side's inset.
constexpr int kMinGroupWidth = kDefaultObjectSize / 10;

// GetNext moves pos on before f runs, so f may delete the child it is given.
template <class F>
void ForEachChild(CObList& list, F f) {
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) f(static_cast<CDtpObj*>(list.GetNext(pos)));
}

// Maps page points from the old frame to the new one.
struct FrameMap {
  CRect from, to;
  double Scale(long long newExtent, long long oldExtent) const {
    // A frame of no width or height scales nothing on that axis.
    return oldExtent == 0 ? 1.0 : (double)newExtent / (double)oldExtent;
  }
  POINT operator()(POINT p) const {
    double sx = Scale((long long)to.right - to.left, (long long)from.right - from.left);
    double sy = Scale((long long)to.bottom - to.top, (long long)from.bottom - from.top);
    // With a frame going from x 100..200 to 300..500 the scale is 2, and x 150 lands on 300 + 2 *
    // 50 = 400.
    return POINT{(LONG)(to.left + RoundHalfAway(sx * ((double)p.x - from.left))),
                 (LONG)(to.top + RoundHalfAway(sy * ((double)p.y - from.top)))};
  }
};

}  // namespace

CDrawGroup::CDrawGroup() : CDrawGroup(nullptr) {}

CDrawGroup::CDrawGroup(const RECT* pRect) : CGraphObj(pRect), m_wGroupType(0), m_children(10) {}

CDrawGroup::~CDrawGroup() = default;

void CDrawGroup::AddChild(CDtpObj* pObj) {
  pObj->m_pDocument = m_pDocument;
  m_children.AddTail(pObj);
}

void CDrawGroup::DeleteChildren() {
  ForEachChild(m_children, [](CDtpObj* p) {
    if (p == nullptr) return;  // only a list read half-way can hold one
    // OnRemove comes first so that a nested group frees its own children before it goes.
    p->OnRemove();
    delete p;
  });
  m_children.RemoveAll();
}

void CDrawGroup::Serialize(CArchive& ar) {
  CGraphObj::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_wGroupType;
    m_children.Serialize(ar);
    return;
  }
  WORD type;
  ar >> type;
  try {
    m_children.SerializeOwned(ar, RUNTIME_CLASS(CDtpObj));
    // Every child is drawn, moved and deleted with the group: a null reference
    // among them is a damaged file, never stored.
    if (m_children.Find(nullptr) != nullptr) AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
  } catch (...) {
    // The children read so far belong to nobody else.
    DeleteChildren();
    throw;
  }
}

void CDrawGroup::Draw(CDC* pDC, CDtpViewBase* pView, BOOL bFlag) {
  ForEachChild(m_children, [&](CDtpObj* p) { p->Draw(pDC, pView, bFlag); });
}

void CDrawGroup::DrawTracker(CDC* pDC) {
  POINT c = GetRectCenter(m_rect);
  DrawRotatedOutline(pDC, &m_rect, &c, m_nAngle);
  CDtpObj::DrawTracker(pDC);
}

BOOL CDrawGroup::Intersects(const CRect& rect) {
  CRect common;
  return common.IntersectRect(NormalizedRect(m_rect), NormalizedRect(rect));
}

void CDrawGroup::MoveHandleTo(int nHandle, CPoint point, CDtpViewBase* pView) {
  POINT c = GetRectCenter(m_rect);
  POINT p = point;
  // The cursor is turned back by the group's angle, so it can be compared with the upright frame.
  RotatePoints(&p, 1, c, -m_nAngle);
  CRect limits = m_rect;
  limits.DeflateRect(1, 1);
  CRect r = m_rect;
  long long savedWidth = (long long)m_rectSaved.right - m_rectSaved.left;
  long long savedHeight = (long long)m_rectSaved.bottom - m_rectSaved.top;
  // The width leads and the height follows in the proportion of m_rectSaved; p.y is not used. From
  // a saved frame of 200 x 101, a width of 150 gives 75.75, rounded to 76.
  auto heightFor = [&](long long width) {
    // A frame that had no width keeps its height rather than dividing by zero.
    return savedWidth == 0 ? savedHeight : (long long)((double)width * savedHeight / savedWidth + (width * savedHeight >= 0 ? 0.5 : -0.5));
  };
  switch (nHandle) {
    case 1:
      // limits lies one unit inside the frame, so the right side stops at left + 1 +
      // kMinGroupWidth and cannot cross over. The corner opposite the handle stays put.
      r.right = p.x > limits.left + kMinGroupWidth ? p.x : limits.left + kMinGroupWidth;
      r.top = (LONG)(r.bottom - heightFor((long long)r.right - r.left));
      break;
    case 3:
      r.left = p.x < limits.right - kMinGroupWidth ? p.x : limits.right - kMinGroupWidth;
      r.top = (LONG)(r.bottom - heightFor((long long)r.right - r.left));
      break;
    case 5:
      r.left = p.x < limits.right - kMinGroupWidth ? p.x : limits.right - kMinGroupWidth;
      r.bottom = (LONG)(r.top + heightFor((long long)r.right - r.left));
      break;
    case 7:
      r.right = p.x > limits.left + kMinGroupWidth ? p.x : limits.left + kMinGroupWidth;
      r.bottom = (LONG)(r.top + heightFor((long long)r.right - r.left));
      break;
    default:
      return;  // the edge handles do not resize a group
  }
  SetTrackingRect(r, pView, c);
}

void CDrawGroup::InvalidateMove(CDtpViewBase* pView, BOOL bResized) {
  if (bResized) RecenterRotation();
  InvalidateSavedAndCurrent(pView);
  m_ptCentre = GetRectCenter(m_rect);
  // Has to see the old frame in m_rectSaved and the final one in m_rect, so it comes last.
  ApplyFrameToChildren(pView, bResized);
}

void CDrawGroup::ApplyFrameToChildren(CDtpViewBase* pView, BOOL bResized) {
  FrameMap map{m_rectSaved, m_rect};
  int dx = m_rect.left - m_rectSaved.left, dy = m_rect.top - m_rectSaved.top;
  ForEachChild(m_children, [&](CDtpObj* pChild) {
    // Keeps the child's old frame; for a nested group it is the source frame of the recursive call
    // below.
    pChild->m_rectSaved = pChild->m_rect;
    CDrawPoly* pPoly = dynamic_cast<CDrawPoly*>(pChild);
    CGraphObj* pGraph = dynamic_cast<CGraphObj*>(pChild);
    if (!bResized) {
      if (pPoly != nullptr) {
        for (int i = 0; i < pPoly->m_nPoints; i++) {
          pPoly->m_pPoints[i].x += dx;
          pPoly->m_pPoints[i].y += dy;
        }
        pPoly->RecalcBounds();
      } else {
        pChild->m_rect.OffsetRect(dx, dy);
        if (pGraph != nullptr) pGraph->m_ptCentre = GetRectCenter(pChild->m_rect);
      }
    } else if (dynamic_cast<CDrawLine*>(pChild) != nullptr) {
      // A line's rectangle holds its two end points, so they are mapped singly and not normalized,
      // which would lose the direction.
      POINT s = map(pChild->m_rect.TopLeft()), e = map(pChild->m_rect.BottomRight());
      pChild->m_rect.SetRect(s.x, s.y, e.x, e.y);
    } else if (pPoly != nullptr) {
      for (int i = 0; i < pPoly->m_nPoints; i++) pPoly->m_pPoints[i] = map(pPoly->m_pPoints[i]);
      pPoly->RecalcBounds();
    } else {
      // The corners are mapped from where the child's angle puts them on the page, then turned
      // back about their new mean point; their bounds become the upright rectangle and the angle
      // is kept. For an unturned 100 x 50 child at the origin of a frame that doubles from there,
      // the x sum is 400, the centre (100, 50) and the new size 200 x 100.
      int angle = pGraph != nullptr ? pGraph->m_nAngle : 0;
      POINT corners[4];
      GetRectCorners(NormalizedRect(pChild->m_rect), corners);
      RotatePoints(corners, 4, GetRectCenter(pChild->m_rect), angle);
      long long sx = 0, sy = 0;
      for (POINT& corner : corners) {
        corner = map(corner);
        sx += corner.x;
        sy += corner.y;
      }
      POINT c1 = {(LONG)(sx / 4), (LONG)(sy / 4)};
      RotatePoints(corners, 4, c1, -angle);
      pChild->m_rect = BoundsOfPoints(corners, 4);
      if (pGraph != nullptr) pGraph->m_ptCentre = GetRectCenter(pChild->m_rect);
    }
    if (CDrawGroup* pGroup = dynamic_cast<CDrawGroup*>(pChild)) pGroup->ApplyFrameToChildren(pView, bResized);
  });
}

void CDrawGroup::RotateHandleTo(int nHandle, CPoint point, CDtpViewBase* pView) {
  // About the rotation centre, and with no lock to respect.
  TurnOutlineByHandle(nHandle, point, pView, m_ptCentre);
}

// Children get the same page point, not their own centres; m_rect stays upright and m_nAngle
// records the turn.
void CDrawGroup::Rotate(POINT about, int nDegrees) {
  m_nAngle = ReduceAngle(m_nAngle + nDegrees);
  ForEachChild(m_children, [&](CDtpObj* p) {
    if (CGraphObj* pGraph = dynamic_cast<CGraphObj*>(p)) pGraph->Rotate(about, nDegrees);
  });
  m_rectSaved = m_rect;
}

// The group itself comes first, then the children from head to tail, nested groups in full: with
// children A and G, and B inside G, the order is group, A, G, B. The loop is written out because
// ForEachChild takes a non-const list.
void CDrawGroup::SaveAngles(std::vector<int>& angles) const {
  CGraphObj::SaveAngles(angles);
  for (POSITION pos = m_children.GetHeadPosition(); pos != nullptr;)
    if (auto* pTurn = dynamic_cast<const CTurnableObj*>(m_children.GetNext(pos))) pTurn->SaveAngles(angles);
}

// Walks in the order of SaveAngles with next as the shared read position, so children must not be
// added, removed or reordered between the two calls.
void CDrawGroup::RestoreAngles(const std::vector<int>& angles, size_t& next) {
  CGraphObj::RestoreAngles(angles, next);
  ForEachChild(m_children, [&](CDtpObj* p) {
    if (auto* pTurn = dynamic_cast<CTurnableObj*>(p)) pTurn->RestoreAngles(angles, next);
  });
}

void CDrawGroup::Mirror(POINT centre, BOOL bHorizontal) {
  ForEachChild(m_children, [&](CDtpObj* p) {
    if (CGraphObj* pGraph = dynamic_cast<CGraphObj*>(p)) pGraph->Mirror(centre, bHorizontal);
  });
  POINT moved = m_ptCentre;
  // The frame follows its mirrored centre without changing size: a centre going from x 130 to 70
  // shifts the rectangle by -60.
  MirrorPoints(&moved, 1, centre, bHorizontal);
  m_rectSaved = m_rect;
  m_rect.OffsetRect(moved.x - m_ptCentre.x, moved.y - m_ptCentre.y);
  m_ptCentre = moved;
}

CDtpObj* CDrawGroup::Clone(CDtpPage* pPage) {
  CDrawGroup* pClone = new CDrawGroup(&m_rect);
  pClone->m_lineStyle = m_lineStyle;
  pClone->m_fillStyle = m_fillStyle;
  pClone->m_nAngle = m_nAngle;
  pClone->m_ptCentre = m_ptCentre;
  // The child clones belong to the new group only, never to the page.
  ForEachChild(m_children, [&](CDtpObj* p) { pClone->AddChild(p->Clone(nullptr)); });
  if (pPage != nullptr) pPage->AddObject(pClone);
  return pClone;
}

void CDrawGroup::OnRemove() { DeleteChildren(); }

void CDrawGroup::SetChildrenFillStyle(const FillStyle* pStyle) {
  ForEachChild(m_children, [&](CDtpObj* p) { p->SetFillStyle(*pStyle); });
}

// The first child with a fill sets the record and later ones mark the fields where they differ. A
// nested group counts by its own m_fillStyle; its children are not visited. The next call
// overwrites the record, so copy what must last.
FillStyle* CDrawGroup::GetCommonFillStyle() {
  bool first = true;
  ForEachChild(m_children, [&](CDtpObj* p) {
    // Lines and tables have no fill of their own to share.
    if (dynamic_cast<CGraphObj*>(p) == nullptr || dynamic_cast<CDrawLine*>(p) != nullptr ||
        strcmp(p->GetRuntimeClass()->m_lpszClassName, "CDrawTable") == 0)
      return;
    const FillStyle& f = p->m_fillStyle;
    if (first) {
      g_commonFillStyle = f;
      first = false;
      return;
    }
    FillStyle& c = g_commonFillStyle;
    // A different hatch also marks the brush style; nHatch itself keeps the first child's value.
    if (c.nBrushStyle != f.nBrushStyle || c.nHatch != f.nHatch) c.nBrushStyle = kFillDiffers;
    if (c.crBack != f.crBack) c.crBack = kFillDiffers;
    if (c.crFore != f.crFore) c.crFore = kFillDiffers;
    if (c.nDrawMode != f.nDrawMode) c.nDrawMode = kFillDiffers;
  });
  return &g_commonFillStyle;
}

void CDrawGroup::LayoutTexts(CDC* pDC) {
  ForEachChild(m_children, [&](CDtpObj* p) {
    // A nested group is a CTextLayoutObj too, so its texts are reached through LayoutTextsOn.
    if (CTextLayoutObj* pText = dynamic_cast<CTextLayoutObj*>(p)) pText->LayoutTextsOn(pDC);
  });
}
