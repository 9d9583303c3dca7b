/*
 * Shows a playlist as a two-column list, file name and effect, and lets the user delete rows, drag
 * them to a new place and pick an effect from a combo box opened over the cell. The item data of a
 * row points to a heap PlaylistItem that the list owns. Deleting a row does not free it, so code
 * that removes a row either deletes the record as well or has passed it to another row. The combo
 * box reports its result as an ordinary end-of-label-edit notification to the list's parent, which
 * comes back reflected to OnEndLabelEdit.
 */
#include "channelist.h"

// The position in this table is the value kept in nEffect and also the index in the chooser, so
// reordering changes the meaning of stored entries.
const char* const kEffectNames[9] = {"Still",           "Push from bottom",  "Push from top",
                                     "Push from right", "Push from left",    "Cover from bottom",
                                     "Cover from top",  "Cover from right",  "Cover from left"};

LPCSTR EffectDisplayName(int nEffect) {
  return nEffect >= 1 && nEffect < kEffectNameCount ? kEffectNames[nEffect] : kEffectNames[0];
}

namespace {

// Goes by the window class alone, so a list view other than this one passes as well.
bool IsListControl(HWND hWnd) {
  char szClass[64] = "";
  ::GetClassNameA(hWnd, szClass, sizeof(szClass));
  return lstrcmpiA(szClass, WC_LISTVIEWA) == 0;
}

}  // namespace

// ----- playlist --------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CChanneList, CListCtrlEx)

BEGIN_MESSAGE_MAP(CChanneList, CListCtrlEx)
  ON_WM_KEYUP()
  ON_NOTIFY_REFLECT(LVN_BEGINDRAG, OnBeginDrag)
  ON_NOTIFY_REFLECT(LVN_GETDISPINFOA, OnGetDispInfo)
  ON_NOTIFY_REFLECT(LVN_ENDLABELEDITA, OnEndLabelEdit)
  ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_DESTROY()
  ON_MESSAGE(UM_FILEDELETED, OnFileDeleted)
  ON_MESSAGE(UM_FILERENAMED, OnFileRenamed)
END_MESSAGE_MAP()

CChanneList::CChanneList()
    : m_pDragImage(nullptr),
      m_bDragging(FALSE),
      m_nDragIndex(-1),
      m_nDropIndex(-1),
      m_pDropWnd(nullptr),
      m_ptDropPoint(0, 0) {}

CChanneList::~CChanneList() {
  // An object going away before its window does not see the window's end: the
  // records go with the object.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) FreeAllEntries();
  delete m_pDragImage;
}

// Takes over pItem in either case: on failure the record is deleted here, and the caller must not
// touch it after a result of -1.
int CChanneList::AddEntry(int nIndex, PlaylistItem* pItem) {
  int nRow = InsertItem(LVIF_TEXT | LVIF_PARAM, nIndex, LPSTR_TEXTCALLBACKA, 0, 0, 0, (LPARAM)pItem);
  if (nRow < 0) {
    delete pItem;
    return -1;
  }
  SetItemText(nRow, 1, LPSTR_TEXTCALLBACKA);
  return nRow;
}

void CChanneList::RemoveSelected() {
  // Runs from the end, because DeleteItem moves the later rows up and a forward loop would skip
  // one.
  for (int nRow = GetItemCount() - 1; nRow >= 0; nRow--) {
    if (!(GetItemState(nRow, LVIS_SELECTED) & LVIS_SELECTED)) continue;
    delete GetEntry(nRow);
    DeleteItem(nRow);
  }
}

// Leaves the rows in place but clears their item data, so a second call deletes only null pointers
// and a repaint finds no record to read.
void CChanneList::FreeAllEntries() {
  for (int nRow = 0; nRow < GetItemCount(); nRow++) {
    delete GetEntry(nRow);
    SetItemData(nRow, 0);
  }
}

void CChanneList::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_DELETE) RemoveSelected();
  CListCtrlEx::OnKeyUp(nChar, nRepCnt, nFlags);
}

void CChanneList::OnDestroy() {
  FreeAllEntries();
  CListCtrlEx::OnDestroy();
}

void CChanneList::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  NMLVDISPINFOA* pInfo = reinterpret_cast<NMLVDISPINFOA*>(pNMHDR);
  LVITEMA& item = pInfo->item;
  if (!(item.mask & LVIF_TEXT) || item.pszText == nullptr || item.cchTextMax <= 0) return;
  const PlaylistItem* pEntry = reinterpret_cast<const PlaylistItem*>(item.lParam);
  if (pEntry == nullptr) return;
  LPCSTR lpszText = nullptr;
  if (item.iSubItem == 0)
    lpszText = pEntry->strFileName;
  else if (item.iSubItem == 1)
    lpszText = EffectDisplayName(pEntry->nEffect);
  if (lpszText != nullptr) lstrcpynA(item.pszText, lpszText, item.cchTextMax);
}

void CChanneList::OnClick(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  // With Shift or Ctrl down the click is about the selection, so no chooser opens.
  if (::GetKeyState(VK_SHIFT) < 0 || ::GetKeyState(VK_CONTROL) < 0) return;
  NMITEMACTIVATE* pActivate = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
  LVHITTESTINFO hit = {};
  hit.pt = pActivate->ptAction;
  if (SendMessage(LVM_SUBITEMHITTEST, 0, (LPARAM)&hit) < 0) return;
  if (hit.iItem < 0 || hit.iItem >= GetItemCount() || hit.iSubItem != 1) return;
  PlaylistItem* pEntry = GetEntry(hit.iItem);
  if (pEntry == nullptr) return;
  CStringList choices;
  // Added in table order, so that nEffect can serve as the index of the preselected line.
  for (int i = 0; i < kEffectNameCount; i++) choices.AddTail(CString(kEffectNames[i]));
  OpenEffectChooser(hit.iItem, 1, &choices, pEntry->nEffect);
}

// The chooser deletes itself when its window goes, so the caller must not delete the returned
// pointer or keep it beyond the edit.
CInPlaceList* CChanneList::OpenEffectChooser(int nRow, int nColumn, CStringList* pChoices, int nSelection) {
  if (nRow < 0 || nRow >= GetItemCount() || !EnsureVisible(nRow, TRUE)) return nullptr;
  if (nColumn < 0 || nColumn >= GetColumnCount()) return nullptr;
  int nWidth = GetColumnWidth(nColumn);
  if (nWidth < 10) return nullptr;

  int nOffset = 0;
  for (int i = 0; i < nColumn; i++) nOffset += GetColumnWidth(i);
  CRect rcRow, rcClient;
  GetItemRect(nRow, &rcRow, LVIR_BOUNDS);
  GetClientRect(&rcClient);
  // Scrolls a column that starts outside the view to the left edge. With the row at -50 and an
  // offset of 30 the cell starts at -20; scrolling by -20 moves the row to -30 and the cell to 0.
  if (rcRow.left + nOffset < 0 || rcRow.left + nOffset > rcClient.right) {
    int dx = rcRow.left + nOffset;
    SendMessage(LVM_SCROLL, dx, 0);
    rcRow.left -= dx;
  }

  int nRowHeight = rcRow.Height();
  CRect rcChooser;
  rcChooser.left = rcRow.left + nOffset + 4;
  rcChooser.top = rcRow.top - 2;
  rcChooser.right = rcChooser.left + nWidth - 3;
  if (rcChooser.right > rcClient.right) rcChooser.right = rcClient.right;
  // A combo box's creation height includes its drop-down list, hence the extra five lines below
  // the row.
  rcChooser.bottom = rcRow.bottom + 5 * (nRowHeight - 2);

  // Without CBS_SORT, as sorting would part the list index from the effect number.
  DWORD dwStyle = WS_BORDER | WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_DISABLENOSCROLL;
  CInPlaceList* pChooser = new CInPlaceList(nRow, nColumn, pChoices, nSelection);
  if (!pChooser->Create(dwStyle, rcChooser, this, kEffectChooserId)) {
    delete pChooser;
    return nullptr;
  }
  pChooser->SetItemHeight(-1, nRowHeight - 2);
  pChooser->SendMessage(CB_SETHORIZONTALEXTENT, nWidth);
  return pChooser;
}

void CChanneList::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  NMLVDISPINFOA* pInfo = reinterpret_cast<NMLVDISPINFOA*>(pNMHDR);
  LPCSTR lpszText = pInfo->item.pszText;
  int nRow = pInfo->item.iItem;
  // The row may have gone while the chooser was open.
  if (lpszText == nullptr || nRow < 0 || nRow >= GetItemCount()) return;
  PlaylistItem* pEntry = GetEntry(nRow);
  if (pEntry != nullptr) {
    for (int i = 0; i < kEffectNameCount; i++) {
      if (lstrcmpiA(lpszText, kEffectNames[i]) == 0) {
        pEntry->nEffect = i;
        break;
      }
    }
  }
  // From here the cell holds its own text and no longer asks OnGetDispInfo, so the record has to
  // be updated along with it.
  SetItemText(nRow, pInfo->item.iSubItem, lpszText);
}

void CChanneList::OnHScroll(UINT, UINT, CScrollBar*) {
  // An open chooser ends its edit when the list takes the focus.
  if (::GetFocus() != m_hWnd) SetFocus();
  Default();
}

void CChanneList::OnVScroll(UINT, UINT, CScrollBar*) {
  if (::GetFocus() != m_hWnd) SetFocus();
  Default();
}

// ----- dragging rows -----------------------------------------------------------------

void CChanneList::OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  NMLISTVIEW* pInfo = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
  if (pInfo->iItem < 0 || pInfo->iItem >= GetItemCount()) return;
  m_nDragIndex = pInfo->iItem;
  // The list cannot make a drag image while it draws its rows itself.
  DWORD dwOwnerDraw = GetStyle() & LVS_OWNERDRAWFIXED;
  // dwOwnerDraw is 0 if the style was not set, so the second call does not add it to a list that
  // lacked it.
  ModifyStyle(dwOwnerDraw, 0);
  delete m_pDragImage;
  CPoint ptImage(0, 0);
  m_pDragImage = CreateDragImage(m_nDragIndex, &ptImage);
  ModifyStyle(0, dwOwnerDraw);
  CPoint ptStart = pInfo->ptAction;
  ClientToScreen(&ptStart);
  if (m_pDragImage != nullptr) {
    m_pDragImage->BeginDrag(0, CPoint(8, 8));
    CImageList::DragEnter(GetDesktopWindow(), ptStart);
  }
  m_bDragging = TRUE;
  m_nDropIndex = -1;
  m_pDropWnd = this;
  m_ptDropPoint = pInfo->ptAction;
  // With the capture the list keeps getting the mouse moves and the button release outside its own
  // window.
  SetCapture();
}

void CChanneList::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_bDragging) {
    CPoint pt = point;
    ClientToScreen(&pt);
    if (m_pDragImage != nullptr) {
      CImageList::DragMove(pt);
      // The drag image is hidden while the window under the pointer is looked up and shown again
      // after it; the two calls have to stay paired.
      CImageList::DragShowNolock(FALSE);
    }
    HWND hUnder = ::WindowFromPoint(pt);
    m_pDropWnd = CWnd::FromHandle(hUnder);
    if (hUnder != nullptr) ::ScreenToClient(hUnder, &pt);
    m_ptDropPoint = pt;
    if (m_pDragImage != nullptr) CImageList::DragShowNolock(TRUE);
  }
  CListCtrlEx::OnMouseMove(nFlags, point);
}

void CChanneList::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_bDragging) {
    ::ReleaseCapture();
    m_bDragging = FALSE;
    if (m_pDragImage != nullptr) {
      CImageList::DragLeave(GetDesktopWindow());
      CImageList::EndDrag();
      delete m_pDragImage;
      m_pDragImage = nullptr;
    }
    CPoint pt = point;
    ClientToScreen(&pt);
    HWND hUnder = ::WindowFromPoint(pt);
    // A release over anything but a list view drops the drag and leaves the order as it was.
    if (hUnder != nullptr && IsListControl(hUnder)) MoveDraggedItem();
  }
  CListCtrlEx::OnLButtonUp(nFlags, point);
}

void CChanneList::MoveDraggedItem() {
  int nCount = GetItemCount();
  if (m_nDragIndex < 0 || m_nDragIndex >= nCount) return;
  // Measured a little below the pointer, so that a drop on a row's lower half
  // lands after it; the point is kept in the coordinates of the window that was
  // under the pointer, whichever list that was.
  CPoint pt = m_ptDropPoint;
  // With row 1 at 20 to 39, a drop at 25 is tested at 35 and goes before row 1; a drop at 32 is
  // tested at 42 and goes before row 2.
  pt.y += 10;
  m_nDropIndex = HitTest(pt);
  // Below the last row HitTest gives -1, and the row goes to the end.
  if (m_nDropIndex < 0 || m_nDropIndex > nCount) m_nDropIndex = nCount;

  char szText[255] = "";
  LVITEMA lvi = {};
  lvi.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE | LVIF_PARAM;
  lvi.iItem = m_nDragIndex;
  lvi.stateMask = LVIS_FOCUSED | LVIS_SELECTED | LVIS_DROPHILITED;
  lvi.pszText = szText;
  lvi.cchTextMax = sizeof(szText);
  if (!GetItem(&lvi)) return;
  szText[sizeof(szText) - 1] = '\0';
  lvi.pszText = szText;
  lvi.iItem = m_nDropIndex;
  lvi.iSubItem = 0;
  int nNew = InsertItem(&lvi);
  if (nNew < 0) return;
  // Inserting above the old row pushes it down: dragged from 5 to 2, it now stands at 6. Dragged
  // from 2 to 5 it stays at 2. With equal indices the new copy itself is deleted below and the old
  // row slides back, so nothing changes.
  if (m_nDragIndex > m_nDropIndex) m_nDragIndex++;
  int nColumns = GetColumnCount();
  for (int nColumn = 1; nColumn < nColumns; nColumn++) {
    CString strCell = GetItemText(m_nDragIndex, nColumn);
    SetItemText(nNew, nColumn, strCell);
  }
  // The record is not deleted here: its pointer went to the new row with LVIF_PARAM.
  DeleteItem(m_nDragIndex);
}

// ----- files deleted and renamed in the picture list ---------------------------------

LRESULT CChanneList::OnFileDeleted(WPARAM wParam, LPARAM) {
  LPCSTR lpszName = reinterpret_cast<LPCSTR>(wParam);
  if (lpszName == nullptr) return 0;
  // The same picture may stand in several rows, and all of them go.
  for (int nRow = GetItemCount() - 1; nRow >= 0; nRow--) {
    if (GetItemText(nRow, 0).CompareNoCase(lpszName) != 0) continue;
    delete GetEntry(nRow);
    DeleteItem(nRow);
  }
  return 0;
}

LRESULT CChanneList::OnFileRenamed(WPARAM wParam, LPARAM lParam) {
  LPCSTR lpszNew = reinterpret_cast<LPCSTR>(wParam);
  LPCSTR lpszOld = reinterpret_cast<LPCSTR>(lParam);
  if (lpszNew == nullptr || lpszOld == nullptr) return 0;
  for (int nRow = GetItemCount() - 1; nRow >= 0; nRow--) {
    if (GetItemText(nRow, 0).CompareNoCase(lpszOld) != 0) continue;
    // Both places are set, because SetItemText ends the text callback of the cell.
    if (PlaylistItem* pEntry = GetEntry(nRow)) pEntry->strFileName = lpszNew;
    SetItemText(nRow, 0, lpszNew);
  }
  return 0;
}

// ----- effect chooser --------------------------------------------------------------

IMPLEMENT_DYNAMIC(CInPlaceList, CComboBox)

BEGIN_MESSAGE_MAP(CInPlaceList, CComboBox)
  ON_WM_CREATE()
  ON_WM_KILLFOCUS()
  ON_WM_CHAR()
  ON_CONTROL_REFLECT(CBN_CLOSEUP, OnCloseUp)
END_MESSAGE_MAP()

CInPlaceList::CInPlaceList(int nItem, int nSubItem, CStringList* pChoices, int nSelection)
    : m_nItem(nItem), m_nSubItem(nSubItem), m_nSelection(nSelection), m_bCancelled(FALSE), m_bEnded(FALSE) {
  // Copies the strings, so the caller's list may be a local one, as in OnClick.
  if (pChoices != nullptr) m_choices.AddTail(pChoices);
}

int CInPlaceList::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CComboBox::OnCreate(lpCreateStruct) == -1) return -1;
  CWnd* pList = GetParent();
  if (pList != nullptr) SendMessage(WM_SETFONT, pList->SendMessage(WM_GETFONT), FALSE);
  for (POSITION pos = m_choices.GetHeadPosition(); pos != nullptr;) AddString(m_choices.GetNext(pos));
  SetCurSel(m_nSelection);
  // The edit ends when the focus is lost, so the chooser has to hold it from the start.
  SetFocus();
  return 0;
}

BOOL CInPlaceList::PreTranslateMessage(MSG* pMsg) {
  // Return and Escape belong to the chooser, not to the dialog around the list.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
    ::TranslateMessage(pMsg);
    ::DispatchMessageA(pMsg);
    return TRUE;
  }
  return CComboBox::PreTranslateMessage(pMsg);
}

void CInPlaceList::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_ESCAPE || nChar == VK_RETURN) {
    // Set before the focus moves, because OnKillFocus runs inside the SetFocus call and reads it.
    if (nChar == VK_ESCAPE) m_bCancelled = TRUE;
    GetParent()->SetFocus();
    return;
  }
  CComboBox::OnChar(nChar, nRepCnt, nFlags);
}

void CInPlaceList::OnCloseUp() {
  if (CWnd* pList = GetParent()) pList->SetFocus();
}

void CInPlaceList::OnKillFocus(CWnd* pNewWnd) {
  CComboBox::OnKillFocus(pNewWnd);
  if (m_bEnded) return;
  // Set before the notification goes out, so that a further loss of focus while it is handled
  // cannot report the edit twice.
  m_bEnded = TRUE;
  CString strText;
  GetWindowText(strText);
  CWnd* pList = GetParent();
  NMLVDISPINFOA info = {};
  info.hdr.hwndFrom = pList->GetSafeHwnd();
  info.hdr.idFrom = GetDlgCtrlID();
  info.hdr.code = LVN_ENDLABELEDITA;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = m_nItem;
  info.item.iSubItem = m_nSubItem;
  info.item.pszText = m_bCancelled ? nullptr : const_cast<LPSTR>((LPCSTR)strText);
  info.item.cchTextMax = strText.GetLength();
  if (pList != nullptr) {
    // Sent, not posted, since info and strText live on this stack frame.
    if (CWnd* pOwner = pList->GetParent())
      pOwner->SendMessage(WM_NOTIFY, pList->GetDlgCtrlID(), (LPARAM)&info);
  }
  // Posted, because OnChar or OnCloseUp may still be running on this object further up the stack.
  // WM_CLOSE later destroys the window, and PostNcDestroy then frees the object.
  PostMessage(WM_CLOSE);
}

void CInPlaceList::PostNcDestroy() { delete this; }
