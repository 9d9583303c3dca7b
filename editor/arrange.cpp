// The view's commands that change objects already on the page: delete, group
// and ungroup, stacking order, quarter turns, mirroring, and the fill and line
// attributes. Each records its change so that one Undo restores the page.
#include <algorithm>
#include <climits>
#include <vector>

#include "cmdundo.h"
#include "docres.h"
#include "drawgroup.h"
#include "drawline.h"
#include "drawpoly.h"
#include "drawrect.h"
#include "dtpdoc.h"
#include "dtpview.h"
#include "geometry.h"
#include "graphprop.h"

namespace {

// The selection as it stands before a command changes it.
std::vector<CDtpObj*> SelectionOf(const CObList& selection) {
  std::vector<CDtpObj*> objects;
  for (POSITION pos = selection.GetHeadPosition(); pos != nullptr;)
    objects.push_back(static_cast<CDtpObj*>(selection.GetNext(pos)));
  return objects;
}

int IndexIn(const CObList& list, const CObject* pObj) {
  int n = 0;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr; n++)
    if (list.GetNext(pos) == pObj) return n;
  return -1;
}

// The rectangle an object covers on the page: a graphic object's turned outline.
CRect CoveredRect(CDtpObj* pObj) {
  CRect rect = NormalizedRect(*pObj->GetRect());  // a line may run right to left
  if (auto* pGraph = dynamic_cast<CGraphObj*>(pObj)) pGraph->GetRotatedBounds(&rect);
  return rect;
}

}  // namespace

// ----- delete -------------------------------------------------------------------------------

void CDtpView::DeleteSelection() {
  CDtpPage* pPage = GetCurrentPage();
  if (pPage == nullptr || m_selection.IsEmpty()) return;
  CUpdateBatch batch(this);
  CCommandUndo undo(GetDocument(), IDS_UNDO_DELETE, m_selection.GetCount() > 1);
  // One walk of the page, bottom to top: each selected object leaves from the
  // place it has then, which is where Undo puts it back (the last first).
  int index = 0;
  for (POSITION pos = pPage->m_objects.GetHeadPosition(); pos != nullptr;) {
    POSITION at = pos;
    CDtpObj* pObj = static_cast<CDtpObj*>(pPage->m_objects.GetNext(pos));
    if (!IsSelected(pObj)) {
      index++;
      continue;
    }
    OnUpdate(nullptr, kHintObject, pObj);
    // The action owns the object while it is off the page.
    undo.Add(new CAddDeleteAction(undo.ItemName(), &pPage->m_objects, pObj, index, TRUE, kDisposeWithOnRemove));
    pPage->RemoveObjectAt(at);
  }
  undo.Commit();
  m_selection.RemoveAll();
}

void CDtpView::OnEditDelete() { DeleteSelection(); }

// ----- group and ungroup -----------------------------------------------------------------------

void CDtpView::OnGroup() {
  CDtpPage* pPage = GetCurrentPage();
  CDtpDocument* pDoc = GetDocument();
  // Fewer than two objects make no group.
  if (pPage == nullptr || pDoc == nullptr || CountGroupable() < 2) return;
  OnUpdate(nullptr, kHintTrackers, nullptr);
  CUpdateBatch batch(this);
  auto* pGroup = new CDrawGroup;
  pGroup->m_pDocument = pDoc;
  CRect bounds(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  CCommandUndo undo(pDoc, IDS_UNDO_GROUP, TRUE);
  // The group is owned by its page, or by this action once undone. Its
  // children then lie on the page again, so it goes without them.
  undo.Add(new CAddDeleteAction(undo.ItemName(), &pPage->m_objects, pGroup, -1, FALSE, kDisposeDelete));
  int index = 0;  // the place of the object met, among those still on the page
  for (POSITION pos = pPage->m_objects.GetHeadPosition(); pos != nullptr;) {
    POSITION at = pos;
    CDtpObj* pObj = static_cast<CDtpObj*>(pPage->m_objects.GetNext(pos));
    if (!IsSelected(pObj) || IsOfClassNamed(pObj, "COleObj") || pObj->IsLocked()) {
      index++;
      continue;
    }
    CRect rect = CoveredRect(pObj);
    bounds.left = std::min(bounds.left, rect.left);
    bounds.top = std::min(bounds.top, rect.top);
    bounds.right = std::max(bounds.right, rect.right);
    bounds.bottom = std::max(bounds.bottom, rect.bottom);
    RemoveFromSelection(pObj);
    // While grouped the child belongs to the group, not to this action.
    undo.Add(new CAddDeleteAction(undo.ItemName(), &pPage->m_objects, pObj, index, TRUE, kDisposeLeave));
    pPage->m_objects.RemoveAt(at);
    pGroup->m_children.AddHead(pObj);
  }
  pGroup->m_rect = pGroup->m_rectSaved = bounds;
  pGroup->m_ptCentre = bounds.CenterPoint();
  m_selection.RemoveAll();
  m_selection.AddTail(pGroup);
  pPage->AddObject(pGroup);
  undo.Commit();
  pDoc->UpdateAllViews(nullptr, kHintAll);
}

void CDtpView::OnUngroup() {
  CDtpPage* pPage = GetCurrentPage();
  CDtpDocument* pDoc = GetDocument();
  if (pPage == nullptr || pDoc == nullptr) return;
  OnUpdate(nullptr, kHintTrackers, nullptr);
  CUpdateBatch batch(this);
  CCommandUndo undo(pDoc, IDS_UNDO_UNGROUP, TRUE);
  for (CDtpObj* pObj : SelectionOf(m_selection)) {
    auto* pGroup = dynamic_cast<CDrawGroup*>(pObj);
    if (pGroup == nullptr) continue;
    int n = IndexIn(pPage->m_objects, pGroup);
    POSITION at = pPage->m_objects.Find(pGroup);
    if (at == nullptr) continue;
    for (POSITION pos = pGroup->m_children.GetHeadPosition(); pos != nullptr; n++) {
      CDtpObj* pChild = static_cast<CDtpObj*>(pGroup->m_children.GetNext(pos));
      // Taken back, the child belongs to the group again, not to this action.
      undo.Add(new CAddDeleteAction(undo.ItemName(), &pPage->m_objects, pChild, n, FALSE, kDisposeLeave));
      pPage->m_objects.InsertBefore(at, pChild);
      pChild->m_pDocument = pDoc;
      pDoc->SetModifiedFlag(TRUE);
      m_selection.AddTail(pChild);
    }
    // The group keeps its child list for Undo; when the action lets the group
    // go, its children are on the page, so it goes without them.
    undo.Add(new CAddDeleteAction(undo.ItemName(), &pPage->m_objects, pGroup, n, TRUE, kDisposeDelete));
    RemoveFromSelection(pGroup);
    pPage->RemoveObject(pGroup);
  }
  undo.Commit();
  OnUpdate(nullptr, kHintTrackers, nullptr);
}

// ----- stacking order ----------------------------------------------------------------------------

namespace {
enum { kToFront, kToBack, kUp, kDown };
}  // namespace

void CDtpView::Restack(int nHow) {
  CDtpPage* pPage = GetCurrentPage();
  CDtpDocument* pDoc = GetDocument();
  if (pPage == nullptr || pDoc == nullptr || m_selection.GetCount() != 1) return;
  CDtpObj* pObj = FirstSelected();
  if (pObj->IsLocked()) return;
  CObList& list = pPage->m_objects;
  POSITION at = list.Find(pObj);
  if (at == nullptr) return;
  CCommandUndo undo(pDoc, IDS_UNDO_CHANGE_POSITION, FALSE);
  undo.Add(new CReorderAction(&list, pObj, IndexIn(list, pObj)));
  switch (nHow) {
    case kToFront:
      list.RemoveAt(at);
      list.AddTail(pObj);
      break;
    case kToBack: {
      list.RemoveAt(at);
      // Locked label cells stay under everything.
      POSITION before = nullptr;
      for (POSITION pos = list.GetHeadPosition(); pos != nullptr && before == nullptr;) {
        POSITION here = pos;
        if (!static_cast<CDtpObj*>(list.GetNext(pos))->IsLocked()) before = here;
      }
      if (before != nullptr)
        list.InsertBefore(before, pObj);
      else
        list.AddTail(pObj);
      break;
    }
    case kDown: {
      if (at == list.GetHeadPosition()) return;
      CRect rect = CoveredRect(pObj);
      POSITION pos = at;
      list.GetPrev(pos);
      while (pos != nullptr) {
        POSITION here = pos;
        auto* pBelow = static_cast<CDtpObj*>(list.GetPrev(pos));
        if (!pBelow->IsLocked() && pBelow->Intersects(rect)) {
          list.RemoveAt(at);
          list.InsertBefore(here, pObj);
          break;
        }
      }
      break;
    }
    case kUp: {
      if (at == list.GetTailPosition()) return;
      CRect rect = CoveredRect(pObj);
      POSITION pos = at;
      list.GetNext(pos);
      while (pos != nullptr) {
        POSITION here = pos;
        auto* pAbove = static_cast<CDtpObj*>(list.GetNext(pos));
        if (pAbove->Intersects(rect)) {
          list.RemoveAt(at);
          list.InsertAfter(here, pObj);
          break;
        }
      }
      break;
    }
  }
  OnUpdate(nullptr, kHintObject, pObj);
  pDoc->SetModifiedFlag(TRUE);
}

void CDtpView::OnBringToFront() { Restack(kToFront); }
void CDtpView::OnSendToBack() { Restack(kToBack); }
void CDtpView::OnMoveUp() { Restack(kUp); }
void CDtpView::OnMoveDown() { Restack(kDown); }

// ----- quarter turns and mirrors ----------------------------------------------------------------------

void CDtpView::TurnSelection(int nDegrees) {
  CDtpDocument* pDoc = GetDocument();
  if (pDoc == nullptr) return;
  CUpdateBatch batch(this);
  std::vector<CGraphObj*> turning;
  for (CDtpObj* pObj : SelectionOf(m_selection)) {
    auto* pGraph = dynamic_cast<CGraphObj*>(pObj);
    if (pGraph != nullptr && !pGraph->IsLocked()) turning.push_back(pGraph);
  }
  if (turning.empty()) return;
  CCommandUndo undo(pDoc, IDS_UNDO_ROTATE, turning.size() > 1);
  for (CGraphObj* pGraph : turning) {
    OnUpdate(nullptr, kHintObject, pGraph);
    CPoint centre = pGraph->m_rect.CenterPoint();
    undo.Add(new CRotateAction(pGraph, centre.x, centre.y, nDegrees));
    pGraph->Rotate(centre, nDegrees);
    OnUpdate(nullptr, kHintObject, pGraph);
  }
  undo.Commit();
  pDoc->SetModifiedFlag(TRUE);
}

void CDtpView::OnRotateLeft() { TurnSelection(90); }
void CDtpView::OnRotateRight() { TurnSelection(-90); }

void CDtpView::MirrorSelection(BOOL bHorizontal) {
  CDtpDocument* pDoc = GetDocument();
  if (pDoc == nullptr) return;
  CUpdateBatch batch(this);
  std::vector<CGraphObj*> mirroring;
  for (CDtpObj* pObj : SelectionOf(m_selection))
    if (auto* pGraph = dynamic_cast<CGraphObj*>(pObj)) mirroring.push_back(pGraph);
  if (mirroring.empty()) return;
  CCommandUndo undo(pDoc, IDS_UNDO_MIRROR, mirroring.size() > 1);
  for (CGraphObj* pGraph : mirroring) {
    OnUpdate(nullptr, kHintObject, pGraph);
    POINT centre = GetRectCenter(pGraph->m_rect);
    undo.Add(new CMirrorAction(pGraph, centre.x, centre.y, bHorizontal));
    pGraph->Mirror(centre, bHorizontal);
    OnUpdate(nullptr, kHintObject, pGraph);
  }
  undo.Commit();
  pDoc->SetModifiedFlag(TRUE);
}

void CDtpView::OnMirrorHorizontal() { MirrorSelection(TRUE); }
void CDtpView::OnFlipVertical() { MirrorSelection(FALSE); }

// ----- fill and line ------------------------------------------------------------------------------------

INT_PTR CDtpView::RunGraphPropertyDialog(CGraphPropertyDlg& dialog) { return dialog.DoModal(); }

void CDtpView::OnPatternLine() {
  CDtpDocument* pDoc = GetDocument();
  CDtpObj* pFirst = FirstSelected();
  auto* pFirstGraph = dynamic_cast<CGraphObj*>(pFirst);
  if (pDoc == nullptr || pFirstGraph == nullptr || dynamic_cast<CDrawGroup*>(pFirst) != nullptr) return;
  // One dialog at a time: an open one comes to the front.
  if (CWnd* pMain = AfxGetMainWnd()) {
    for (HWND hWnd = ::GetWindow(::GetDesktopWindow(), GW_CHILD); hWnd != nullptr; hWnd = ::GetWindow(hWnd, GW_HWNDNEXT)) {
      if (::GetWindow(hWnd, GW_OWNER) != pMain->m_hWnd) continue;
      if (dynamic_cast<CGraphPropertyDlg*>(CWnd::FromHandlePermanent(hWnd)) != nullptr) {
        ::SetActiveWindow(hWnd);
        return;
      }
    }
  }

  FillStyle fill = *pFirst->GetFillStyle();
  LineStyle line = *pFirst->GetLineStyle();
  auto* pFirstLine = dynamic_cast<CDrawLine*>(pFirst);
  auto* pFirstPoly = dynamic_cast<CDrawPoly*>(pFirst);
  auto* pFirstRect = dynamic_cast<CDrawRect*>(pFirst);

  CGraphPropertyDlg dialog;
  dialog.m_nPattern = FindFillPatternIndex(fill.nBrushStyle, fill.nHatch);
  dialog.m_nBackColor = FindColorIndex(FillBackColors, fill.crBack);
  dialog.m_nForeColor = FindColorIndex(StandardColors, fill.crFore);
  dialog.m_nLineColor = FindColorIndex(StandardColors, line.crColor);
  int nWidth = line.nPenStyle == kPenNull ? 0 : line.nWidth;
  dialog.m_nWidth = nWidth < 0 ? 0 : (nWidth > kLineWidthRows - 1 ? kLineWidthRows - 1 : nWidth);
  if (pFirstLine != nullptr) {
    dialog.m_nLineEnd = pFirstLine->m_nArrowEnds;
    dialog.m_bBallPoint = pFirstLine->m_bBallPoint;
  }
  dialog.m_bNoFill = pFirstLine != nullptr ||
                     (pFirstPoly != nullptr && (pFirstPoly->m_nKind == CDrawPoly::kPolyline ||
                                                pFirstPoly->m_nKind == CDrawPoly::kPolyBezier)) ||
                     (pFirstRect != nullptr && pFirstRect->m_nShape == 3);
  if (RunGraphPropertyDialog(dialog) != IDOK) return;

  // A fill that is none of the listed patterns (a solid one) stays as it is
  // unless the user picked a pattern.
  if (dialog.m_nPattern >= 0 && dialog.m_nPattern < kFillPatternCount) {
    fill.nBrushStyle = FillPatternList[dialog.m_nPattern].nBrushStyle;
    fill.nHatch = FillPatternList[dialog.m_nPattern].nPatternId;
  }
  auto colour = [](const COLORREF* pTable, int nIndex, COLORREF crKeep) {
    return nIndex >= 0 && nIndex <= kCustomColorSlot ? pTable[nIndex] : crKeep;
  };
  fill.crBack = colour(FillBackColors, dialog.m_nBackColor, fill.crBack);
  fill.crFore = colour(StandardColors, dialog.m_nForeColor, fill.crFore);
  line.crColor = colour(StandardColors, dialog.m_nLineColor, line.crColor);
  line.nWidth = line.nWidthY = dialog.m_nWidth;
  line.nPenStyle = dialog.m_nWidth < 1 ? kPenNull : kPenSolid;

  CUpdateBatch batch(this);
  std::vector<CDtpObj*> objects = SelectionOf(m_selection);
  CCommandUndo undo(pDoc, IDS_UNDO_PATTERN_LINE, objects.size() > 1);
  for (CDtpObj* pObj : objects) {
    auto* pLine = dynamic_cast<CDrawLine*>(pObj);
    undo.Add(new CLineFillAction(pObj, *pObj->GetFillStyle(), *pObj->GetLineStyle(),
                                 pLine != nullptr ? pLine->m_nArrowEnds : -1,
                                 pLine != nullptr ? pLine->m_bBallPoint : -1));
    if (pLine != nullptr && dialog.m_nLineEnd >= 0) {
      pLine->m_nArrowEnds = dialog.m_nLineEnd;
      pLine->m_bBallPoint = dialog.m_bBallPoint;
    }
    pObj->Invalidate();
    pObj->SetFillStyle(fill);
    pObj->SetLineStyle(line);
    pObj->Invalidate();
  }
  undo.Commit();
  pDoc->SetModifiedFlag(TRUE);
  LayoutTexts();
}

void CDtpView::OnOpenObject() {
  if (CDtpObj* pFirst = FirstSelected()) pFirst->OnOpen(this, FALSE);
}
