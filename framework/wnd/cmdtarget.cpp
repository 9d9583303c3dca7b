// Command targets: the message-map search and the calls of command, update and
// notification handlers; CCmdUI for menu items and controls.
#include "wnd/fwapp.h"

// Finds and calls the handler for a command, update or notification, and gives update handlers a
// CCmdUI that hides whether they act on a menu item or a control. OnCmdMsg walks the message maps
// from the object's own class to the base, FindMessageEntry picks an entry, and DispatchCmdMsg
// calls it by its signature code. CCmdUI::DoUpdate sends itself along that same path, then uses a
// query that calls nothing to decide whether an item without an update handler should be disabled.
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace {
// The root map holds only the end marker, and its null base map ends the walk in OnCmdMsg.
const AFX_MSGMAP_ENTRY* CmdTargetEntries() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
  return entries;
}
}  // namespace

const AFX_MSGMAP CCmdTarget::messageMap = {nullptr, &CmdTargetEntries};
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return &CCmdTarget::messageMap; }

CCmdTarget::CCmdTarget() = default;
CCmdTarget::~CCmdTarget() = default;

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg,
                                                     UINT nCode, UINT nID) {
  // The first entry that fits wins, so order within a map matters. A single id is a range whose
  // nID and nLastID are equal; the scan depends on the AfxSig_end entry to stop.
  for (; lpEntry->nSig != AfxSig_end; ++lpEntry) {
    if (lpEntry->nMessage == nMsg && lpEntry->nCode == nCode && nID >= lpEntry->nID &&
        nID <= lpEntry->nLastID)
      return lpEntry;
  }
  return nullptr;
}

BOOL CCmdTarget::DispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, AFX_PMSG pfn, void* pExtra,
                                UINT_PTR nSig, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // With a handler info the call is only a question: it reports who would handle the command and
  // runs nothing.
  if (pHandlerInfo != nullptr) {
    pHandlerInfo->pTarget = pTarget;
    pHandlerInfo->pmf = pfn;
    return TRUE;
  }
  // The signature code is the only record of the handler's real type, so each case must cast back
  // to exactly that type. Handlers returning BOOL can answer FALSE, which tells the caller that
  // the message is still unhandled.
  switch (nSig) {
    case AfxSig_vv:
      (pTarget->*pfn)();
      return TRUE;
    case AfxSig_bv:
      return (pTarget->*reinterpret_cast<BOOL (CCmdTarget::*)()>(pfn))();
    case AfxSig_vw:
      (pTarget->*reinterpret_cast<void (CCmdTarget::*)(UINT)>(pfn))(nID);
      return TRUE;
    case AfxSig_bw:
      return (pTarget->*reinterpret_cast<BOOL (CCmdTarget::*)(UINT)>(pfn))(nID);
    case AfxSig_cmdui: {
      CCmdUI* pCmdUI = static_cast<CCmdUI*>(pExtra);
      // Cleared before the call, so an update counts as handled unless the handler sets the flag
      // to pass it on.
      pCmdUI->m_bContinueRouting = FALSE;
      (pTarget->*reinterpret_cast<void (CCmdTarget::*)(CCmdUI*)>(pfn))(pCmdUI);
      return !pCmdUI->m_bContinueRouting;
    }
    case AfxSig_notify: {
      AFX_NOTIFY* pNotify = static_cast<AFX_NOTIFY*>(pExtra);
      (pTarget->*reinterpret_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(pfn))(pNotify->pNMHDR,
                                                                                 pNotify->pResult);
      return TRUE;
    }
    case AfxSig_notifyw: {
      AFX_NOTIFY* pNotify = static_cast<AFX_NOTIFY*>(pExtra);
      (pTarget->*reinterpret_cast<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(pfn))(
          nID, pNotify->pNMHDR, pNotify->pResult);
      return TRUE;
    }
    case AfxSig_notifyex: {
      AFX_NOTIFY* pNotify = static_cast<AFX_NOTIFY*>(pExtra);
      return (pTarget->*reinterpret_cast<BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(pfn))(
          nID, pNotify->pNMHDR, pNotify->pResult);
    }
    default:
      (void)nCode;
      return FALSE;
  }
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // Notifications arrive as MAKELONG(code, WM_NOTIFY); commands, control
  // notifications and updates as the plain code.
  UINT nMsg = WM_COMMAND;
  UINT nCodeLookup = (UINT)nCode;
  // Updates are left out first, so that their code is never split. For NM_CLICK, -2, the low word
  // is 0xFFFE and the high word WM_NOTIFY; widening through short turns it back into 0xFFFFFFFE,
  // the form kept in the map.
  if (nCode != (int)CN_UPDATE_COMMAND_UI && HIWORD((UINT)nCode) != 0) {
    nMsg = HIWORD((UINT)nCode);
    nCodeLookup = LOWORD((UINT)nCode);
    // Common-control notification codes are small negative numbers; the map
    // keeps them as the UINTs the NMHDR carries.
    if (nMsg == WM_NOTIFY || nMsg == WM_REFLECT_BASE + WM_NOTIFY)
      nCodeLookup = (UINT)(int)(short)LOWORD((UINT)nCode);
  }
  // A derived class's entry hides those of its bases: the first match decides the result, even
  // when its handler returns FALSE.
  for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap != nullptr; pMap = pMap->pBaseMap) {
    const AFX_MSGMAP_ENTRY* lpEntry = FindMessageEntry(pMap->pfnGetEntries(), nMsg, nCodeLookup, nID);
    if (lpEntry != nullptr)
      return DispatchCmdMsg(this, nID, nCode, lpEntry->pfn, pExtra, lpEntry->nSig, pHandlerInfo);
  }
  return FALSE;
}

void CCmdTarget::BeginWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(1) : (void)::SetCursor(::LoadCursorA(nullptr, IDC_WAIT)); }
void CCmdTarget::EndWaitCursor() { if (AfxGetApp()) AfxGetApp()->DoWaitCursor(-1); }
void CCmdTarget::RestoreWaitCursor() { if (AfxGetApp()) AfxGetApp()->DoWaitCursor(0); }

// ----- CCmdUI ---------------------------------------------------------------------

CCmdUI::CCmdUI()
    : m_nID(0),
      m_nIndex(0),
      m_pMenu(nullptr),
      m_pSubMenu(nullptr),
      m_pParentMenu(nullptr),
      m_pOther(nullptr),
      m_bEnableChanged(FALSE),
      m_bContinueRouting(FALSE),
      m_nIndexMax(0) {}

void CCmdUI::Enable(BOOL bOn) {
  if (m_pMenu != nullptr) {
    // Returns before m_bEnableChanged is set, so for a popup the flag does not report a change.
    if (m_pSubMenu != nullptr) return;  // popups themselves stay enabled
    m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
  } else if (m_pOther != nullptr) {
    // A control losing its enabled state while it has the focus hands the focus on,
    // or the keyboard would be stuck on a dead control.
    if (!bOn && ::GetFocus() == m_pOther->m_hWnd) {
      HWND hParent = ::GetParent(m_pOther->m_hWnd);
      if (hParent != nullptr) ::SendMessageA(hParent, WM_NEXTDLGCTL, 0, FALSE);
    }
    m_pOther->EnableWindow(bOn);
  }
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
  if (m_pMenu != nullptr) {
    if (m_pSubMenu != nullptr) return;
    m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
  } else if (m_pOther != nullptr) {
    // Only controls that call themselves buttons get the check message; to others its number could
    // mean something else.
    if (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON) m_pOther->SendMessage(BM_SETCHECK, nCheck);
  }
}

void CCmdUI::SetRadio(BOOL bOn) {
  if (m_pMenu != nullptr) {
    if (m_pSubMenu != nullptr) return;
    // A radio mark is a check drawn as a bullet: the item's type says which.
    MENUITEMINFOA info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STATE;
    // The item is read first so that its other type and state bits survive the write.
    if (::GetMenuItemInfoA(m_pMenu->m_hMenu, m_nIndex, TRUE, &info)) {
      info.fType |= MFT_RADIOCHECK;
      info.fState = bOn ? (info.fState | MFS_CHECKED) : (info.fState & ~MFS_CHECKED);
      ::SetMenuItemInfoA(m_pMenu->m_hMenu, m_nIndex, TRUE, &info);
    }
  } else {
    SetCheck(bOn ? 1 : 0);
  }
}

void CCmdUI::SetText(LPCSTR lpszText) {
  if (lpszText == nullptr) lpszText = "";
  if (m_pMenu != nullptr) {
    if (m_pSubMenu != nullptr) return;
    // ModifyMenu sets the state anew, so the old check and grey marks are carried over. The bits
    // that describe the kind of content are masked out, because the item becomes a string.
    UINT nState = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
    nState &= ~(MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_POPUP);
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | nState, m_nID, lpszText);
  } else if (m_pOther != nullptr) {
    // Only a real change is written, so an idle update does not make it flicker.
    CString strOld;
    m_pOther->GetWindowText(strOld);
    if (strOld != lpszText) m_pOther->SetWindowText(lpszText);
  }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF) return TRUE;  // separators and static texts
  m_bEnableChanged = FALSE;
  BOOL bResult = pTarget->OnCmdMsg(m_nID, (int)CN_UPDATE_COMMAND_UI, this, nullptr);
  // An Enable call made by a handler that passed the update on is respected. Otherwise the target
  // is asked for a command handler: if there is one the item keeps its state, if not it is
  // disabled. Either way the update then counts as done.
  if (!bResult && bDisableIfNoHndler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info = {nullptr, nullptr};
    if (!pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info)) Enable(FALSE);
    bResult = TRUE;
  }
  return bResult;
}
