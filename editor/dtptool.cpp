/*
 * Turns mouse messages into selecting, moving, resizing and turning the objects of a page. PressAt
 * settles what a press hit and selects it, and the tool keeps a pending state. The first fitting
 * mouse move makes that state active, later ones change the objects, and EndDrag finishes the job.
 * The undo record of a move or resize is written before the first change, that of a turn at the
 * end. Drag data is static, so a tool has one drag at a time whatever the number of views, and
 * c_pDragView tells whose it is.
 */
#include "dtptool.h"

#include <cstdlib>
#include <vector>

#include "cmdundo.h"
#include "docres.h"
#include "drawgroup.h"
#include "drawline.h"
#include "drawpoly.h"
#include "dtpdoc.h"
#include "dtpview.h"
#include "editor_res.h"
#include "undo.h"

namespace {

// Built on first use, because tools are static objects whose constructors already need the list.
// As it is complete before the first such tool is, it is also destroyed after it, so the
// destructors can still use it at exit.
std::vector<CDtpTool*>& Tools() {
  static std::vector<CDtpTool*> tools;
  return tools;
}

constexpr int kDragThreshold = 2;      // pixels the pointer may wander before a click becomes a move
constexpr UINT kMouseButtons = MK_LBUTTON | MK_RBUTTON;

BOOL AddsToSelection(UINT nFlags) { return (nFlags & (MK_SHIFT | MK_CONTROL)) != 0; }

BOOL HasCapture(CDtpView* pView) { return ::GetCapture() == pView->m_hWnd; }

CPoint ToDoc(CDtpView* pView, const CPoint& point) {
  CPoint p = point;
  pView->ClientToDocPoint(p);
  return p;
}

// GetNext moves the position on before f runs, so f may take its own object off the list but not
// the one after it.
template <class F>
void ForEachSelected(CDtpView* pView, F f) {
  for (POSITION pos = pView->m_selection.GetHeadPosition(); pos != nullptr;)
    f(static_cast<CDtpObj*>(pView->m_selection.GetNext(pos)));
}

// Only graphic objects turn; embedded items and other plain objects do not.
CGraphObj* Turnable(CDtpObj* pObj) { return dynamic_cast<CGraphObj*>(pObj); }

// Takes ownership of pAction: the history keeps it if AddAction accepts it, otherwise, or without
// a document, it is deleted here. Callers must not touch it afterwards.
void AddToHistory(CDtpView* pView, CUndoAction* pAction) {
  CDtpDocument* pDoc = pView->GetDocument();
  if (pDoc == nullptr || !pDoc->m_undo.AddAction(pAction, TRUE)) delete pAction;
}

void UpdateOtherViews(CDtpView* pView) {
  if (CDtpDocument* pDoc = pView->GetDocument()) pDoc->UpdateAllViews(pView);
}

// The rubber band between the down point and a point, in client pixels.
CRect BandRect(const CPoint& point) {
  CRect band(CDtpTool::c_ptDown, point);
  band.NormalizeRect();
  return band;
}

// DrawFocusRect works by XOR, so a second call with the same rectangle erases the frame. Each
// frame drawn must therefore be drawn once more with unchanged corners.
void DrawBandFrame(CDtpView* pView, const CRect& band) {
  CClientDC dc(pView);
  dc.DrawFocusRect(&band);
}

}  // namespace

int CDtpTool::c_nMode = 0;
CPoint CDtpTool::c_ptDown(0, 0);
CPoint CDtpTool::c_ptLast(0, 0);
UINT CDtpTool::c_nDownFlags = 0;
CDtpView* CDtpTool::c_pDragView = nullptr;

int CSelectTool::c_nState = CSelectTool::kIdle;
int CSelectTool::c_nHandle = 0;
// The page point up to which the drag has been applied. It stays at the down point while a move is
// pending.
CPoint CSelectTool::c_ptLastDoc(0, 0);

int CRotateTool::c_nState = CRotateTool::kIdle;
int CRotateTool::c_nHandle = 0;
// Set only when a press hits a handle; FinishRotation goes back to it and measures the turn from
// it.
int CRotateTool::c_nStartAngle = 0;
CPoint CRotateTool::c_ptCentre(0, 0);
CPoint CRotateTool::c_ptLastDoc(0, 0);

CDtpTool::CDtpTool(int nMode) : m_nMode(nMode) { Tools().push_back(this); }

CDtpTool::~CDtpTool() {
  auto& tools = Tools();
  for (auto it = tools.begin(); it != tools.end(); ++it)
    if (*it == this) {
      tools.erase(it);
      break;
    }
}

// Should two tools share a mode, the one built first is found.
CDtpTool* CDtpTool::FindTool(int nMode) {
  for (CDtpTool* pTool : Tools())
    if (pTool->m_nMode == nMode) return pTool;
  return nullptr;
}

// ----- what the tools share ---------------------------------------------------------

void CDtpTool::OnLButtonDown(CDtpView* pView, UINT nFlags, const CPoint& point) {
  // A click in the view ends the editing of an item active in place there.
  pView->CloseInPlaceItem();
  pView->SetCapture();
  c_pDragView = pView;
  c_nDownFlags = nFlags;
  c_ptDown = point;
  c_ptLast = point;
}

void CDtpTool::OnLButtonDblClk(CDtpView* pView, UINT nFlags, const CPoint& point) {
  // A press with Shift or Ctrl on a selected object leaves it selected, since PressAt selects only
  // what is not yet selected; the double click is what takes it off.
  if (AddsToSelection(nFlags)) {
    CDtpPage* pPage = pView->GetCurrentPage();
    CDtpObj* pObj = pPage != nullptr ? pPage->ObjectAt(ToDoc(pView, point), nullptr) : nullptr;
    if (pObj != nullptr) pView->Deselect(pObj);
  } else if (!pView->m_selection.IsEmpty()) {
    static_cast<CDtpObj*>(pView->m_selection.GetHead())->OnOpen(pView, FALSE);
  }
}

void CDtpTool::OnLButtonUp(CDtpView* pView, UINT, const CPoint&) {
  // Testing the view as well as the capture keeps a button-up in another view from ending this
  // drag. EndDrag runs while c_pDragView and the capture are still in place.
  if (IsDragging() && (HasCapture(pView) || c_pDragView == pView)) EndDrag(pView, FALSE);
  c_pDragView = nullptr;
  if (HasCapture(pView)) ::ReleaseCapture();
}

void CDtpTool::OnCancel() {
  if (IsDragging() && c_pDragView != nullptr) {
    EndDrag(c_pDragView, TRUE);
    c_pDragView = nullptr;
  }
  // Reset even when no drag was under way, so the next lookup by mode gives the selection tool.
  c_nMode = 0;
}

void CDtpTool::EndStaleDrag(CDtpView* pView) {
  if (IsDragging() && c_pDragView == pView) EndDrag(pView, TRUE);
}

void CDtpTool::OnMouseMove(CDtpView*, UINT, const CPoint& point) {
  c_ptLast = point;
  SetArrowCursor();
}

BOOL CDtpTool::CanChange(CDtpView* pView, CDtpObj* pObj) {
  return pView->HasMovableSelection(0) && pView->CanEditImages(pObj);
}

CDtpObj* CDtpTool::SingleSelection(CDtpView* pView) {
  return pView->m_selection.GetCount() == 1 ? static_cast<CDtpObj*>(pView->m_selection.GetHead()) : nullptr;
}

// Each axis is judged alone and the threshold itself is not past it: from (100, 100), the point
// (102, 102) is still a click, (103, 100) a move.
BOOL CDtpTool::PastDragThreshold(const CPoint& point) {
  return std::abs(point.x - c_ptDown.x) > kDragThreshold || std::abs(point.y - c_ptDown.y) > kDragThreshold;
}

CDtpTool::Press CDtpTool::PressAt(CDtpView* pView, const CPoint& p, UINT nFlags, BOOL bTurning) {
  Press press = {nullptr, 0, FALSE};
  CDtpObj* pSingle = SingleSelection(pView);
  // Handles are tried only on a single selection, and for turning only on an object that can turn.
  // CRotateTool relies on this when it reads the angle of the object whose handle was hit.
  if (pSingle != nullptr && (!bTurning || Turnable(pSingle) != nullptr))
    press.nHandle = pSingle->HitTest(p.x, p.y, pView, TRUE);
  if (press.nHandle != 0) {
    pSingle->m_rectSaved = pSingle->m_rect;
    press.pObj = pSingle;
  } else {
    CDtpPage* pPage = pView->GetCurrentPage();
    press.pObj = pPage != nullptr ? pPage->ObjectAt(p, pSingle) : nullptr;
    if (press.pObj != nullptr) {
      if (!pView->IsSelected(press.pObj)) pView->Select(press.pObj, AddsToSelection(nFlags));
      // Every selected object keeps its place, not just the one hit, because a move takes them all
      // along.
      ForEachSelected(pView, [](CDtpObj* pObj) { pObj->m_rectSaved = pObj->m_rect; });
    }
  }
  // Otherwise the press only selected: no handle either, or the drag would still size it.
  press.bPermitted = press.pObj != nullptr && CanChange(pView, press.pObj);
  if (press.bPermitted && press.nHandle == 0) SetCursorResource(IDC_TOOL_MOVING);
  return press;
}

void CDtpTool::SetHoverCursor(CDtpView* pView, const CPoint& point, UINT nHandleCursor) {
  CPoint p = ToDoc(pView, point);
  CDtpObj* pSingle = SingleSelection(pView);
  int nHandle = pSingle != nullptr ? pSingle->HitTest(p.x, p.y, pView, TRUE) : 0;
  if (nHandle != 0) {
    if (!CanChange(pView, pSingle)) return;
    if (nHandleCursor != 0)
      SetCursorResource(nHandleCursor);
    else
      ::SetCursor(pSingle->GetHandleCursor(nHandle));
    return;
  }
  CDtpPage* pPage = pView->GetCurrentPage();
  CDtpObj* pObj = pPage != nullptr ? pPage->ObjectAt(p, pSingle) : nullptr;
  if (pObj != nullptr && pView->IsSelected(pObj) && CanChange(pView, pObj))
    SetCursorResource(IDC_TOOL_MOVABLE);
  else
    SetArrowCursor();
}

void CDtpTool::RecordMove(CDtpView* pView) {
  // Must run before the first MoveSelectionBy, since the actions take m_rect as the place to go
  // back to. All objects go into one command, committed once.
  CCommandUndo undo(pView->GetDocument(), IDS_UNDO_MOVE, SingleSelection(pView) == nullptr);
  ForEachSelected(pView, [&](CDtpObj* p) { undo.Add(new CMoveResizeAction(p, p->m_rect, FALSE)); });
  undo.Commit();
}

void CDtpTool::MoveSelectionBy(CDtpView* pView, const CSize& d) {
  if (d.cx == 0 && d.cy == 0) return;
  ForEachSelected(pView, [&](CDtpObj* p) {
    // The offset is applied to a copy, so m_rect still holds the old place when MoveTo is called.
    CRect rect = p->m_rect;
    rect.OffsetRect(d);
    p->MoveTo(rect, pView, TRUE);
  });
}

void CDtpTool::SetCursorResource(UINT nId) {
  CWinApp* pApp = AfxGetApp();
  HCURSOR hCursor = pApp != nullptr ? pApp->LoadCursor(nId) : nullptr;
  ::SetCursor(hCursor != nullptr ? hCursor : ::LoadCursorA(nullptr, IDC_ARROW));
}

void CDtpTool::SetArrowCursor() { ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW)); }

// ----- selection tool -------------------------------------------------------------------

void CSelectTool::OnLButtonDown(CDtpView* pView, UINT nFlags, const CPoint& point) {
  // Comes first because ending an old band erases its frame from c_ptDown and c_ptLast, which the
  // base class call at the end overwrites.
  EndStaleDrag(pView);
  CPoint p = ToDoc(pView, point);
  c_nState = kIdle;
  // OnMouseMove drags a handle whenever this is not 0 and no move is on, even in the idle state. A
  // press that is not permitted must therefore leave it at 0.
  c_nHandle = 0;
  Press press = PressAt(pView, p, nFlags, FALSE);
  if (press.bPermitted) {
    c_nState = press.nHandle != 0 ? kResizePending : kMovePending;
    c_nHandle = press.nHandle;
  }
  // A press on an empty place starts a band. With Shift or Ctrl the present selection stays;
  // otherwise it is cleared before the band begins.
  if (press.pObj == nullptr) {
    if (!AddsToSelection(nFlags)) pView->Select(nullptr);
    c_nState = kBand;
    DrawBandFrame(pView, CRect(point, point));
  }
  c_ptLastDoc = p;
  CDtpTool::OnLButtonDown(pView, nFlags, point);
}

void CSelectTool::RecordResize(CDtpView* pView) {
  CDtpObj* pObj = SingleSelection(pView);
  if (pObj == nullptr) return;
  // Polys and handles above 8 are recorded by the position of the one handle, other objects by
  // their whole rectangle. Handle 3 of a plain box stores its rectangle, handle 9 the point of
  // that handle.
  if (dynamic_cast<CDrawPoly*>(pObj) != nullptr || c_nHandle > 8) {
    CPoint handle = pObj->GetHandle(nullptr, c_nHandle);
    AddToHistory(pView, new CResizeAction(pObj, c_nHandle, handle.x, handle.y));
  } else {
    AddToHistory(pView, new CMoveResizeAction(pObj, pObj->m_rect, TRUE));
    pObj->m_rectSaved2 = pObj->m_rect;
  }
}

void CSelectTool::OnMouseMove(CDtpView* pView, UINT nFlags, const CPoint& point) {
  if (nFlags & kMouseButtons) {
    if (c_nState == kMovePending && PastDragThreshold(point)) {
      c_nState = kMoving;
      // Recorded ahead of the move further down in this same call, while the objects are still in
      // their old places.
      RecordMove(pView);
    } else if (c_nState == kResizePending) {
      // A resize has no threshold: the first mouse move with a button held starts it.
      c_nState = kResizing;
      RecordResize(pView);
    }
  }
  if (HasCapture(pView)) {
    if (c_nState == kBand) {
      // The first call erases the old frame and the second draws the new one. c_ptLast may change
      // only after the erasing.
      DrawBandFrame(pView, BandRect(c_ptLast));
      DrawBandFrame(pView, BandRect(point));
      c_ptLast = point;
      SetArrowCursor();
      return;
    }
    // While a move is pending the object stays put and the pointer's way is
    // kept whole, so that the object follows the full distance once it moves.
    if (c_nState != kMovePending) {
      CPoint q = ToDoc(pView, point);
      if (c_nState == kMoving)
        MoveSelectionBy(pView, q - c_ptLastDoc);
      else if (c_nHandle != 0)
        ForEachSelected(pView, [&](CDtpObj* p) { p->MoveHandleTo(c_nHandle, q, pView); });
      // Moves are applied step by step, so the reference point has to follow: page positions 100,
      // 110 and 125 give steps of 10 and 15, 25 in all. A resize uses the pointer position itself.
      c_ptLastDoc = q;
    }
    c_ptLast = point;
    if (c_nState == kMovePending || c_nState == kMoving) {
      SetCursorResource(IDC_TOOL_MOVING);
    } else if (c_nState == kResizing) {
      CDtpObj* pSingle = SingleSelection(pView);
      HCURSOR hCursor = pSingle != nullptr ? pSingle->GetHandleCursor(c_nHandle) : nullptr;
      if (hCursor != nullptr)
        ::SetCursor(hCursor);
      else
        SetArrowCursor();
    } else {
      SetArrowCursor();
    }
    return;
  }
  // Hovering.
  c_ptLast = point;
  SetHoverCursor(pView, point, 0);
}

void CSelectTool::EndDrag(CDtpView* pView, BOOL bCancel) {
  int nState = c_nState;
  // Idle before the work starts, so that anything asking IsDragging meanwhile finds no drag to end
  // a second time.
  c_nState = kIdle;
  if (nState == kBand) {
    CRect band = BandRect(c_ptLast);
    // Drawn once more at its last place, which erases it. This comes before the selection changes,
    // as a repaint in between would turn the erasing into drawing.
    DrawBandFrame(pView, band);
    if (!bCancel) pView->SelectWithinRect(band, TRUE);
  } else if (nState == kMoving || nState == kResizing) {
    // The batch lasts to the closing brace: it spans the invalidating and the text layout, and is
    // over before the other views are updated.
    CDtpView::CUpdateBatch batch(pView);
    BOOL bResized = nState == kResizing && c_nHandle >= 1 && c_nHandle <= 8;
    ForEachSelected(pView, [&](CDtpObj* p) { p->InvalidateMove(pView, bResized); });
    pView->LayoutTexts();
  }
  // Pending states count too, so a mere click on a changeable object also updates the other views;
  // a band does not.
  if (nState >= kMovePending && nState <= kResizing) UpdateOtherViews(pView);
}

// ----- rotation tool --------------------------------------------------------------------

void CRotateTool::OnLButtonDown(CDtpView* pView, UINT nFlags, const CPoint& point) {
  EndStaleDrag(pView);
  CPoint p = ToDoc(pView, point);
  c_nState = kIdle;
  c_nHandle = 0;
  Press press = PressAt(pView, p, nFlags, TRUE);
  if (press.bPermitted) {
    c_nState = press.nHandle != 0 ? kRotatePending : kMovePending;
    c_nHandle = press.nHandle;
    if (press.nHandle != 0) c_nStartAngle = Turnable(press.pObj)->m_nAngle;
  }
  // This tool has no rubber band. A plain press beside the objects clears the selection and goes
  // back to select mode, while the state stays idle.
  if (press.pObj == nullptr && !AddsToSelection(nFlags)) {
    pView->Select(nullptr);
    c_nMode = 0;
  }
  c_ptLastDoc = p;
  CDtpTool::OnLButtonDown(pView, nFlags, point);
}

void CRotateTool::OnMouseMove(CDtpView* pView, UINT nFlags, const CPoint& point) {
  if (nFlags & kMouseButtons) {
    if (c_nState == kMovePending && PastDragThreshold(point)) {
      c_nState = kMoving;
      RecordMove(pView);
    } else if (c_nState == kRotatePending) {
      c_nState = kRotating;
      // The centre is taken once, at the first move of the turn, and later goes into the undo
      // record. It is in whole units: left 10 and right 31 give 20.
      if (CDtpObj* pSingle = SingleSelection(pView)) {
        const CRect& r = *pSingle->GetRect();
        c_ptCentre = CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      }
    }
  }
  if (HasCapture(pView)) {
    if (c_nState != kMovePending) {
      CPoint q = ToDoc(pView, point);
      if (c_nState == kMoving) {
        MoveSelectionBy(pView, q - c_ptLastDoc);
      } else if (c_nHandle != 0) {
        ForEachSelected(pView, [&](CDtpObj* p) {
          CGraphObj* pGraph = Turnable(p);
          if (pGraph != nullptr && CanChange(pView, p)) pGraph->RotateHandleTo(c_nHandle, q, pView);
        });
      }
      c_ptLastDoc = q;
    }
    c_ptLast = point;
    if (c_nState == kMovePending || c_nState == kMoving)
      SetCursorResource(IDC_TOOL_MOVING);
    else if (c_nState == kRotating)
      SetCursorResource(IDC_TOOL_ROTATE);
    else
      SetArrowCursor();
    return;
  }
  c_ptLast = point;
  SetHoverCursor(pView, point, IDC_TOOL_ROTATE);
}

// Takes the result of the drag, puts the object back to its start and applies the turn from there.
// With a start angle of 30 and an end angle of 75 the turn is 45; a plain object ends at angle 75,
// a line or poly at 0 with its points turned.
void CRotateTool::FinishRotation(CDtpView* pView) {
  ForEachSelected(pView, [&](CDtpObj* pObj) {
    CGraphObj* pGraph = Turnable(pObj);
    if (pGraph == nullptr) return;
    int a = pGraph->m_nAngle;
    // The history gets the turn of the drag even where the angle itself goes
    // back to 0 below (lines and polys keep their turn in their points).
    const int nTurn = a - c_nStartAngle;
    CRect r = pGraph->m_rect;
    CPoint c((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    auto* pGroup = dynamic_cast<CDrawGroup*>(pGraph);
    if (pGroup != nullptr) {
      // The dragged outline is still on the screen.
      CDC* pDC = pView->GetPreparedDC();
      if (pDC != nullptr) {
        CGraphObj::DrawRotatedOutline(pDC, &r, &c, a);
        pView->ReleasePreparedDC(pDC);
      }
    }
    // Back where the drag began, then turned for real.
    pGraph->m_rect = pGraph->m_rectSaved;
    pGraph->m_nAngle = c_nStartAngle;
    // Invalidates the place where the drag began; the call at the end does the same for the final
    // place, so both get repainted.
    pView->InvalidateObject(pGraph);
    if (dynamic_cast<CDrawLine*>(pGraph) != nullptr || dynamic_cast<CDrawPoly*>(pGraph) != nullptr) {
      pGraph->Rotate(c, a);
      // Turning the points changes the bounding rectangle, so it is read again; otherwise the
      // assignment below would put back the one from the drag.
      r = pGraph->m_rect;
      a = 0;
    } else if (pGroup != nullptr) {
      pGroup->Rotate(c, nTurn);
    }
    AddToHistory(pView, new CRotateAction(pGraph, c_ptCentre.x, c_ptCentre.y, nTurn));
    pGraph->m_rect = r;
    pGraph->m_nAngle = a;
    pView->InvalidateObject(pGraph);
  });
}

// The cancel flag is not used: a turn cut short is finished and recorded like a released one.
void CRotateTool::EndDrag(CDtpView* pView, BOOL) {
  int nState = c_nState;
  c_nState = kIdle;
  if (nState == kMoving) {
    ForEachSelected(pView, [&](CDtpObj* p) { p->InvalidateMove(pView, FALSE); });
    pView->LayoutTexts();
  } else if (nState == kRotating) {
    FinishRotation(pView);
  }
  if (nState == kMoving || nState == kRotating) UpdateOtherViews(pView);
}

// The tools of the program, in the order of their modes.
static CSelectTool s_selectTool;
// Nothing calls the two tools by name; being built is enough, as the constructor enters them in
// the list that FindTool searches.
static CRotateTool s_rotateTool;
