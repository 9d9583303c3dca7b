/*
 * Keeps an editing history whose actions reverse a change when run once and make it again when run
 * a second time, typically by swapping stored state with the object's own. A cursor in the list
 * separates what is done from what can be redone: undoing moves it towards the head, redoing
 * towards the tail, and recording deletes what lies beyond it. Commands hand their actions over
 * through a step object, which passes them straight on or gathers several into one compound. The
 * owner window's menu is refreshed after a record, undo, redo or reset.
 */
#include "undo.h"

#include <climits>
#include <utility>

#include "docres.h"
#include "drawimage.h"
#include "drawline.h"
#include "drawtitle.h"

CString g_strUndoNames[kUndoNameCount];

void LoadUndoNames() {
  // The string ids must run on from IDS_UNDO_CHANGE_POSITION in the order of UndoName:
  // kUndoNameRotate is 3, so it takes the fourth string.
  for (int i = 0; i < kUndoNameCount; i++) g_strUndoNames[i].LoadString(IDS_UNDO_CHANGE_POSITION + i);
}

namespace {

// Deletes an object an action owns, telling it first when asked to.
void DisposeObject(CDtpObj* pObj, bool bOnRemove) {
  if (pObj == nullptr) return;
  if (bOnRemove) pObj->OnRemove();
  delete pObj;
}

// Inserts before the element at nIndex, or appends when there is none there.
void InsertAtIndex(CObList* pList, CObject* pObj, int nIndex) {
  POSITION at = pList->FindIndex(nIndex);
  if (at != nullptr)
    pList->InsertBefore(at, pObj);
  else
    pList->AddTail(pObj);
}

int IndexOf(const CObList* pList, const CObject* pObj) {
  int index = 0;
  for (POSITION pos = pList->GetHeadPosition(); pos != nullptr; index++)
    if (pList->GetNext(pos) == pObj) return index;
  return -1;
}

}  // namespace

// ---- CUndoAction

CUndoAction::CUndoAction(LPCSTR lpszName) : m_bUndoable(1), m_strName(lpszName) {}
int CUndoAction::CanRecord() { return 1; }
BOOL CUndoAction::Do() { return 1; }
BOOL CUndoAction::Redo() { return Do(); }
BOOL CUndoAction::IsUndoable() { return m_bUndoable; }
CString CUndoAction::GetName() { return m_strName; }

// ---- CUndoManager

CUndoManager::CUndoManager(int nMaxDepth)
    : m_nMaxDepth(nMaxDepth), m_actions(10), m_posCurrent(nullptr), m_hMenuOwner(nullptr),
      m_nUndoId(ID_EDIT_UNDO), m_nRedoId(ID_EDIT_REDO), m_bUndoEnabled(FALSE), m_bRedoEnabled(FALSE) {}

CUndoManager::~CUndoManager() { Clear(); }

int CUndoManager::AddAction(CUndoAction* pAction, BOOL bRecord) {
  // A nonzero result does not by itself mean the action was taken: with bRecord false the caller
  // still owns it.
  int result = pAction->CanRecord();
  if (result == 0 || !bRecord) return result;
  // What can no longer be redone goes.
  if (m_posCurrent == nullptr) {
    Clear();
  } else {
    while (m_actions.GetTailPosition() != m_posCurrent) delete m_actions.RemoveTail();
  }
  // Then the oldest steps, whole, to make room.
  while (m_actions.GetCount() >= m_nMaxDepth && !m_actions.IsEmpty()) {
    // With a depth of 1 the current action is also the oldest, so the cursor is cleared before its
    // node goes. With a depth of 3 and A, B, C stored, adding D deletes A and leaves B, C, D.
    if (m_posCurrent == m_actions.GetHeadPosition()) m_posCurrent = nullptr;
    delete m_actions.RemoveHead();
  }
  m_posCurrent = m_actions.AddTail(pAction);
  UpdateMenu();
  return result;
}

BOOL CUndoManager::Undo() {
  if (m_posCurrent == nullptr) return FALSE;
  CUndoAction* pAction = static_cast<CUndoAction*>(m_actions.GetAt(m_posCurrent));
  // The cursor moves only after Do succeeds. An action that cannot be undone therefore stays
  // current and keeps the older ones out of reach.
  if (!pAction->IsUndoable() || !pAction->Do()) return FALSE;
  POSITION pos = m_posCurrent;
  // GetPrev steps the copy back; from the first action it becomes null, the state in which nothing
  // is done and Redo starts at the head.
  m_actions.GetPrev(pos);
  m_posCurrent = pos;
  UpdateMenu();
  return TRUE;
}

BOOL CUndoManager::Redo() {
  POSITION next;
  if (m_posCurrent == nullptr) {
    next = m_actions.GetHeadPosition();
  } else {
    next = m_posCurrent;
    m_actions.GetNext(next);
  }
  if (next == nullptr) return FALSE;
  if (!static_cast<CUndoAction*>(m_actions.GetAt(next))->Redo()) return FALSE;
  m_posCurrent = next;
  UpdateMenu();
  return TRUE;
}

BOOL CUndoManager::CanUndo() {
  return m_posCurrent != nullptr && static_cast<CUndoAction*>(m_actions.GetAt(m_posCurrent))->IsUndoable();
}

BOOL CUndoManager::CanRedo() {
  if (m_posCurrent == nullptr) return !m_actions.IsEmpty();
  return m_posCurrent != m_actions.GetTailPosition();
}

void CUndoManager::Reset() {
  Clear();
  UpdateMenu();
}

// Leaves the menu as it is; Reset and AddAction refresh it afterwards. Deleting an action also
// deletes the object, clone or sub-history it still owns.
void CUndoManager::Clear() {
  while (!m_actions.IsEmpty()) {
    CObject* pAction = m_actions.RemoveHead();
    if (pAction == nullptr) break;
    delete pAction;
  }
  m_actions.RemoveAll();
  m_posCurrent = nullptr;
}

void CUndoManager::SetMenuOwner(HWND hOwner, UINT nUndoId, UINT nRedoId) {
  m_hMenuOwner = hOwner;
  m_nUndoId = nUndoId;
  m_nRedoId = nRedoId;
}

HWND CUndoManager::GetMenuOwner() { return m_hMenuOwner; }

void CUndoManager::UpdateMenu() {
  // CUndoStep gives a compound's sub-history no owner window, so recording into it leaves the menu
  // alone.
  if (m_hMenuOwner == nullptr) return;
  CString undo, redo;
  undo.LoadString(IDS_UNDO_MENU);
  redo.LoadString(IDS_REDO_MENU);
  // The Redo item names the next action.
  auto redoText = [&](CUndoAction* pNext) {
    CString name = pNext != nullptr ? pNext->GetName() : CString();
    CString text;
    if (name.IsEmpty())
      text = redo + " \tShift+Ctrl+Z";
    else
      text.Format("%s %s\tShift+Ctrl+Z", (LPCSTR)redo, (LPCSTR)name);
    return text;
  };

  if (m_posCurrent != nullptr) {
    CUndoAction* pAction = static_cast<CUndoAction*>(m_actions.GetAt(m_posCurrent));
    CString name = pAction->GetName();
    BOOL undoable = pAction->IsUndoable();
    CString text;
    if (undoable && !name.IsEmpty())
      text.Format("%s %s\tCtrl+Z", (LPCSTR)undo, (LPCSTR)name);
    else if (undoable)
      text = undo + " \tCtrl+Z";
    else if (!name.IsEmpty())
      text.Format("Can't &Undo %s", (LPCSTR)name);
    else
      text = "Can't &Undo";
    SetMenuItem(m_nUndoId, text, undoable);

    POSITION next = m_posCurrent;
    m_actions.GetNext(next);
    if (next == nullptr)
      SetMenuItem(m_nRedoId, redoText(nullptr), FALSE);
    else
      SetMenuItem(m_nRedoId, redoText(static_cast<CUndoAction*>(m_actions.GetAt(next))), TRUE);
  } else {
    SetMenuItem(m_nUndoId, undo + " \tCtrl+Z", FALSE);
    if (!m_actions.IsEmpty())
      SetMenuItem(m_nRedoId, redoText(static_cast<CUndoAction*>(m_actions.GetHead())), TRUE);
    else
      SetMenuItem(m_nRedoId, redoText(nullptr), FALSE);
  }
}

void CUndoManager::SetMenuItem(UINT nId, LPCSTR lpszText, BOOL bEnabled) {
  if (m_hMenuOwner == nullptr || !IsWindow(m_hMenuOwner)) return;
  HMENU menu = GetMenu(m_hMenuOwner);
  if (menu == nullptr) return;
  // GetMenuState gives -1 when the menu has no such command. The enable flag below is still noted
  // then, though not when the window or its menu is missing.
  UINT state = GetMenuState(menu, nId, MF_BYCOMMAND);
  if (state != (UINT)-1) {
    // Keep the item's own state flags; only the text and the enabling change.
    UINT keep = state & (MF_CHECKED | MF_MENUBARBREAK | MF_MENUBREAK | MF_OWNERDRAW);
    ModifyMenuA(menu, nId, MF_BYCOMMAND | MF_STRING | keep, nId, lpszText);
    // ModifyMenu without MF_GRAYED leaves the item enabled, so greying has to come after it.
    EnableMenuItem(menu, nId, MF_BYCOMMAND | (bEnabled ? MF_ENABLED : MF_GRAYED));
  }
  if (nId == m_nUndoId)
    m_bUndoEnabled = bEnabled;
  else
    m_bRedoEnabled = bEnabled;
}

// ---- the actions

CReorderAction::CReorderAction(CObList* pList, CDtpObj* pObj, int nIndex)
    : CUndoAction(g_strUndoNames[kUndoNameChangePosition]), m_pList(pList), m_pObj(pObj), m_nIndex(nIndex) {}

BOOL CReorderAction::Do() {
  POSITION pos = m_pList->Find(m_pObj);
  // The former index is taken before the removal. Say C was sent to the back, giving C, A, B with
  // 2 stored: C comes out, 2 lies past the end of A, B, so C is appended, and 0 is stored for the
  // redo.
  int former = IndexOf(m_pList, m_pObj);
  if (pos != nullptr) m_pList->RemoveAt(pos);
  InsertAtIndex(m_pList, m_pObj, m_nIndex < 0 ? m_pList->GetCount() : m_nIndex);
  m_nIndex = former;
  return TRUE;
}

CAddDeleteAction::CAddDeleteAction(LPCSTR lpszName, CObList* pList, CDtpObj* pObj, int nIndex, BOOL bRemoved,
                                   int nDisposal)
    : CUndoAction(lpszName), m_pList(pList), m_pObj(pObj), m_nIndex(nIndex), m_bRemoved(bRemoved),
      m_nDisposal(nDisposal) {}

CAddDeleteAction::~CAddDeleteAction() {
  // While the object is off its list, the action owns it.
  if (m_bRemoved && m_nDisposal != kDisposeLeave) DisposeObject(m_pObj, m_nDisposal == kDisposeWithOnRemove);
}

BOOL CAddDeleteAction::Do() {
  // Only the pointer moves between list and action; m_bRemoved records whether the object is off
  // its list, and the destructor goes by it.
  if (m_bRemoved) {
    InsertAtIndex(m_pList, m_pObj, m_nIndex < 0 ? m_pList->GetCount() : m_nIndex);
    m_bRemoved = FALSE;
  } else {
    // With the history undone and redone in turn the object is where this
    // action put it (on top for an index of -1); it is looked for only when not.
    POSITION pos = m_nIndex < 0 ? m_pList->GetTailPosition() : m_pList->FindIndex(m_nIndex);
    if (pos == nullptr || m_pList->GetAt(pos) != m_pObj) pos = m_pList->Find(m_pObj);
    if (pos != nullptr) m_pList->RemoveAt(pos);
    m_bRemoved = TRUE;
  }
  return TRUE;
}

CResizeAction::CResizeAction(CDtpObj* pObj, int nHandle, int x, int y)
    : CUndoAction(g_strUndoNames[kUndoNameResize]), m_pObj(pObj), m_nHandle(nHandle), m_point(x, y) {}

BOOL CResizeAction::Do() {
  CPoint current = m_pObj->GetHandle(nullptr, m_nHandle);
  m_pObj->MoveHandleTo(m_nHandle, m_point, nullptr);
  m_point = current;
  m_pObj->InvalidateMove(nullptr, TRUE);
  return TRUE;
}

CMoveResizeAction::CMoveResizeAction(CDtpObj* pObj, const CRect& rect, BOOL bUseSaved)
    : CUndoAction(g_strUndoNames[kUndoNameMoveResize]), m_pObj(pObj), m_rect(rect), m_bUseSaved(bUseSaved) {}

BOOL CMoveResizeAction::Do() {
  // m_rect is the target for both the move and the rotation centre, so the former rectangle goes
  // into it only at the end.
  CRect current = m_pObj->m_rect;
  m_pObj->m_rectSaved = current;
  m_pObj->MoveTo(m_rect, nullptr, TRUE);
  if (CTurnableObj* pTurn = dynamic_cast<CTurnableObj*>(m_pObj)) pTurn->SetRotationCentre(m_rect.CenterPoint());
  m_rect = current;
  return TRUE;
}

CRotateAction::CRotateAction(CDtpObj* pObj, int x, int y, int nDegrees)
    : CUndoAction(g_strUndoNames[kUndoNameRotate]), m_pObj(pObj), m_centre(x, y), m_nDegrees(nDegrees) {}

BOOL CRotateAction::Do() {
  // m_nDegrees holds the turn made last, so Do turns by its opposite and stores that: after a turn
  // of 90 the undo turns by -90, and the redo by 90 again.
  if (CTurnableObj* pTurn = dynamic_cast<CTurnableObj*>(m_pObj)) pTurn->Rotate(m_centre, -m_nDegrees);
  m_nDegrees = -m_nDegrees;
  return TRUE;
}

CMirrorAction::CMirrorAction(CDtpObj* pObj, int x, int y, BOOL bVertical)
    : CUndoAction(g_strUndoNames[kUndoNameMirror]), m_pObj(pObj), m_centre(x, y), m_bVertical(bVertical) {}

BOOL CMirrorAction::Do() {
  // Mirroring is its own inverse.
  if (CTurnableObj* pTurn = dynamic_cast<CTurnableObj*>(m_pObj)) pTurn->Mirror(m_centre, m_bVertical);
  return TRUE;
}

// The clone is taken here, so the action must be built before the command changes any attribute.
CAttributeAction::CAttributeAction(CDtpObj* pObj, LPCSTR lpszName)
    : CUndoAction(lpszName), m_pObj(pObj), m_pClone(pObj->Clone(nullptr)) {}

CAttributeAction::~CAttributeAction() { DisposeObject(m_pClone, true); }

BOOL CAttributeAction::Do() {
  // The present state is cloned before the old attributes overwrite it. The old clone must last
  // until its frame has been taken, so it is replaced last.
  CDtpObj* pNewClone = m_pObj->Clone(nullptr);
  m_pObj->CopyAttributes(m_pClone);
  // A caption's outline follows its attributes only when it is shaped again.
  if (CDrawTitle* pCaption = dynamic_cast<CDrawTitle*>(m_pObj)) pCaption->Rebuild(nullptr);
  // Choosing a picture may reshape its frame, so the frame comes back with it.
  CDrawImage* pPicture = dynamic_cast<CDrawImage*>(m_pObj);
  if (CDrawImage* pOld = dynamic_cast<CDrawImage*>(m_pClone); pPicture != nullptr && pOld != nullptr)
    pPicture->TakeFrameFrom(*pOld);
  m_pObj->Invalidate();
  DisposeObject(m_pClone, true);
  m_pClone = pNewClone;
  return TRUE;
}

CLineFillAction::CLineFillAction(CDtpObj* pObj, const FillStyle& fill, const LineStyle& line, int nValue1,
                                 int nValue2)
    : CUndoAction(g_strUndoNames[kUndoNamePatternLine]), m_pObj(pObj), m_fill(fill), m_line(line),
      m_nValue1(nValue1), m_nValue2(nValue2) {}

BOOL CLineFillAction::Do() {
  // Both styles are copied out by value before the setters run, so the former ones survive to be
  // stored.
  FillStyle fill = *m_pObj->GetFillStyle();
  LineStyle line = *m_pObj->GetLineStyle();
  m_pObj->SetFillStyle(m_fill);
  m_pObj->SetLineStyle(m_line);
  m_fill = fill;
  m_line = line;
  // A line's arrow ends and ball point travel with its styles.
  if (m_nValue1 != -1) {
    if (CDrawLine* pLine = dynamic_cast<CDrawLine*>(m_pObj)) {
      std::swap(m_nValue1, pLine->m_nArrowEnds);
      int nBallPoint = pLine->m_bBallPoint;
      pLine->m_bBallPoint = m_nValue2;
      m_nValue2 = nBallPoint;
    }
  }
  return TRUE;
}

CCompoundAction::CCompoundAction(LPCSTR lpszName, CUndoManager* pHistory)
    : CUndoAction(lpszName), m_pHistory(pHistory), m_nDirection(1) {}

CCompoundAction::~CCompoundAction() { delete m_pHistory; }

BOOL CCompoundAction::Do() {
  CObList& actions = m_pHistory->m_actions;
  // Parts are undone last to first because each index was taken after the earlier parts had run.
  // Deleting B and C from A, B, C, D stores index 1 for both: undoing puts C at 1, giving A, C, D,
  // then B at 1, giving A, B, C, D. The other order would give A, C, B, D.
  bool backward = m_nDirection == 1;
  for (POSITION pos = backward ? actions.GetTailPosition() : actions.GetHeadPosition(); pos != nullptr;) {
    CUndoAction* pAction = static_cast<CUndoAction*>(backward ? actions.GetPrev(pos) : actions.GetNext(pos));
    if (!pAction->IsUndoable()) {
      m_nDirection = 1 - m_nDirection;
      return FALSE;
    }
    pAction->Do();
  }
  // Undo and Redo of a compound both arrive at Do, so this flip tells the next call which way to
  // walk.
  m_nDirection = 1 - m_nDirection;
  return TRUE;
}

// ---- one command's step

CUndoStep::CUndoStep(CUndoManager* pHistory, UINT nNameId, BOOL bCompound)
    : m_pHistory(pHistory),
      // A compound's actions are the parts of one step: none is ever dropped.
      m_pSteps(bCompound && pHistory != nullptr ? new CUndoManager(INT_MAX) : nullptr) {
  m_strName.LoadString(nNameId);
}

CUndoStep::~CUndoStep() { delete m_pSteps; }

void CUndoStep::Add(CUndoAction* pAction) {
  if (m_pSteps != nullptr) {
    pAction->m_strName.Empty();
    if (!m_pSteps->AddAction(pAction, TRUE)) delete pAction;
    return;
  }
  if (m_pHistory == nullptr || !m_pHistory->AddAction(pAction, TRUE)) delete pAction;
}

void CUndoStep::Commit() {
  if (m_pSteps == nullptr || m_pSteps->m_actions.IsEmpty()) return;
  auto* pCompound = new CCompoundAction(m_strName, m_pSteps);
  // The compound now owns the sub-history, so the pointer is cleared to keep the destructor from
  // deleting it a second time.
  m_pSteps = nullptr;
  if (!m_pHistory->AddAction(pCompound, TRUE)) delete pCompound;
}

CYearMonthAction::CYearMonthAction(CDtpDocBase* pDoc, int nYear, int nMonth)
    : CUndoAction(g_strUndoNames[kUndoNameYearMonth]), m_pDocument(pDoc), m_nYear(nYear), m_nMonth(nMonth) {}

BOOL CYearMonthAction::Do() {
  // Addresses are passed so that the call can hand back the year and month it replaces; undo and
  // redo alternate only if both fields hold the former values afterwards.
  m_pDocument->SetYearMonth(&m_nYear, &m_nMonth);
  return TRUE;
}
