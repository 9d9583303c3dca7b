/*
 * Draws list rows by hand over their full width, with texts shortened to fit, and lets the user
 * delete and rename the picture files shown in a list. Such a change reaches the list and the
 * playlist window at once, while the work on disk is only queued. RunQueuedOperations later
 * carries the queue out in the order it was filled, which matters when a file is renamed and then
 * deleted under its new name. Queued paths are the folder and the name simply joined, so the
 * folder must be set beforehand and end in a separator.
 */
#include "lists.h"

#include <string.h>

// ----- shortening ------------------------------------------------------------------

namespace {

int TextWidth(HDC hDC, LPCSTR lpsz, int nLen) {
  SIZE size = {0, 0};
  ::GetTextExtentPoint32A(hDC, lpsz, nLen, &size);
  return size.cx;
}

}  // namespace

CString ShortenToFit(CDC* pDC, LPCSTR lpszText, int nAvailable, int nMargin) {
  static const char kEllipsis[] = "...";
  HDC hDC = pDC->GetSafeHdc();
  int nLen = lpszText != nullptr ? lstrlenA(lpszText) : 0;
  // A null text comes back as an empty string.
  if (nLen == 0 || TextWidth(hDC, lpszText, nLen) + nMargin <= nAvailable) return CString(lpszText);
  // Measured with its terminating zero, as the row drawing has always done.
  int nEllipsis = TextWidth(hDC, kEllipsis, 4);
  // The whole text is known not to fit, so the search starts one character shorter. With
  // characters 8 wide, dots 12, margin 4 and 50 available, it stops at four characters: 32 + 12 +
  // 4 = 48.
  int nKeep = nLen - 1;
  while (nKeep > 1 && TextWidth(hDC, lpszText, nKeep) + nEllipsis + nMargin > nAvailable) nKeep--;
  // At least one character stays in front of the dots, even where that is too wide; a text of one
  // character starts the search at 0.
  if (nKeep < 1) nKeep = 1;
  return CString(lpszText, nKeep) + kEllipsis;
}

// ----- full-row list -----------------------------------------------------------------

IMPLEMENT_DYNAMIC(CListCtrlEx, CListCtrl)

int CListCtrlEx::GetColumnCount() const {
  HWND hHeader = (HWND)SendMessage(LVM_GETHEADER);
  return hHeader != nullptr ? (int)::SendMessageA(hHeader, HDM_GETITEMCOUNT, 0, 0) : 0;
}

void CListCtrlEx::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  HDC hDC = lpDIS->hDC;
  CDC* pDC = CDC::FromHandle(hDC);
  int nItem = (int)lpDIS->itemID;

  char szText[260];
  LVITEMA lvi = {};
  lvi.mask = LVIF_TEXT | LVIF_STATE;
  lvi.iItem = nItem;
  lvi.iSubItem = 0;
  lvi.pszText = szText;
  lvi.cchTextMax = sizeof(szText);
  lvi.stateMask = 0xFFFF;
  szText[0] = '\0';
  GetItem(&lvi);
  szText[sizeof(szText) - 1] = '\0';

  BOOL bListFocus = ::GetFocus() == m_hWnd;
  // A selected row loses its highlight when the focus leaves, unless the list has
  // LVS_SHOWSELALWAYS; a drop target is highlighted regardless of focus.
  BOOL bHighlight = ((lvi.state & LVIS_SELECTED) && (bListFocus || (GetStyle() & LVS_SHOWSELALWAYS))) ||
                    (lvi.state & LVIS_DROPHILITED);

  CRect rcBounds, rcLabel;
  GetItemRect(nItem, &rcBounds, LVIR_BOUNDS);
  GetItemRect(nItem, &rcLabel, LVIR_LABEL);

  COLORREF crOldText = 0, crOldBack = 0;
  if (bHighlight) {
    // The old colours are kept because the DC is not ours; they are put back at the end.
    crOldText = ::SetTextColor(hDC, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    crOldBack = ::SetBkColor(hDC, ::GetSysColor(COLOR_HIGHLIGHT));
    ::FillRect(hDC, &rcBounds, ::GetSysColorBrush(COLOR_HIGHLIGHT));
  } else {
    ::FillRect(hDC, &rcBounds, ::GetSysColorBrush(COLOR_WINDOW));
  }

  // DT_NOCLIP lets text run past its rectangle, so it is ShortenToFit that keeps each text within
  // its column.
  const UINT nFlags = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_VCENTER;
  // The margin of 4 matches the 2 pixels taken off each side below; the further columns use 12 for
  // their 6 and 6.
  CString strLabel = ShortenToFit(pDC, szText, rcLabel.Width(), 4);
  CRect rcText = rcLabel;
  rcText.left += 2;
  rcText.right -= 2;
  ::DrawTextA(hDC, strLabel, -1, &rcText, nFlags | DT_LEFT);

  // Further columns, each beginning where the one before it ended.
  CRect rcColumn = rcBounds;
  // The bounds cover the whole row, so the right edge is pulled back to the end of the first
  // column, where the loop picks up.
  rcColumn.right = rcColumn.left + GetColumnWidth(0);
  LVCOLUMNA lvc = {};
  lvc.mask = LVCF_FMT | LVCF_WIDTH;
  // The message fails for a column that does not exist, which ends the loop.
  for (int nColumn = 1; SendMessage(LVM_GETCOLUMNA, nColumn, (LPARAM)&lvc); nColumn++) {
    rcColumn.left = rcColumn.right;
    rcColumn.right += lvc.cx;
    char szCell[260] = "";
    GetItemText(nItem, nColumn, szCell, sizeof(szCell));
    szCell[sizeof(szCell) - 1] = '\0';
    CString strCell = ShortenToFit(pDC, szCell, lvc.cx, 12);
    UINT nAlign = DT_LEFT;
    // The column's own alignment applies only to text that fits whole; shortened text stays on the
    // left.
    if (strCell == szCell) {
      switch (lvc.fmt & LVCFMT_JUSTIFYMASK) {
        case LVCFMT_RIGHT: nAlign = DT_RIGHT; break;
        case LVCFMT_CENTER: nAlign = DT_CENTER; break;
        default: break;
      }
    }
    rcText = rcColumn;
    rcText.left += 6;
    rcText.right -= 6;
    ::DrawTextA(hDC, strCell, -1, &rcText, nFlags | nAlign);
  }

  if ((lvi.state & LVIS_FOCUSED) && bListFocus) ::DrawFocusRect(hDC, &rcBounds);
  if (bHighlight) {
    ::SetTextColor(hDC, crOldText);
    ::SetBkColor(hDC, crOldBack);
  }
}

// ----- picture file list -------------------------------------------------------------

BOOL IsPlainFileName(LPCSTR lpszName) {
  // The two dot names stand for folders, not files.
  if (lpszName == nullptr || *lpszName == '\0' || strcmp(lpszName, ".") == 0 || strcmp(lpszName, "..") == 0)
    return FALSE;
  // Refuses names such as sub\a.bmp and c:a.bmp.
  return strpbrk(lpszName, "\\/:") == nullptr;
}

IMPLEMENT_DYNAMIC(CFileList, CListCtrl)

BEGIN_MESSAGE_MAP(CFileList, CListCtrl)
  ON_WM_KEYUP()
  ON_NOTIFY_REFLECT(LVN_ENDLABELEDIT, OnEndLabelEdit)
END_MESSAGE_MAP()

CFileList::CFileList() : m_pPlaylist(nullptr) {}

void CFileList::SetFolder(LPCSTR lpszFolder) { m_strFolder = lpszFolder != nullptr ? lpszFolder : ""; }

void CFileList::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_DELETE) DeleteSelectedFiles();
  CListCtrl::OnKeyUp(nChar, nRepCnt, nFlags);
}

void CFileList::DeleteSelectedFiles() {
  if (GetItemCount() == 0) return;
  if (::MessageBoxA(nullptr, "Do you want to delete the selected files?", "Information",
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Runs from the bottom up because DeleteItem moves the later rows up by one: after row 2 is
  // removed, the old row 3 is row 2, and it has already been visited.
  for (int nItem = GetItemCount() - 1; nItem >= 0; nItem--) {
    if (!(GetItemState(nItem, LVIS_SELECTED) & LVIS_SELECTED)) continue;
    CString strName = GetItemText(nItem, 0);
    // A row naming something outside the folder is left alone.
    if (!IsPlainFileName(strName)) continue;
    FileOperation op;
    op.strSource = m_strFolder + strName;
    op.nKind = FileOperation::kDelete;
    m_queue.push_back(op);
    // SendMessage returns only after the playlist has handled the message, so the pointer to the
    // local string stays valid that long; a receiver that keeps the name must copy it.
    if (m_pPlaylist != nullptr) m_pPlaylist->SendMessage(UM_FILEDELETED, (WPARAM)(LPCSTR)strName);
    DeleteItem(nItem);
  }
}

void CFileList::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  NMLVDISPINFOA* pInfo = reinterpret_cast<NMLVDISPINFOA*>(pNMHDR);
  // The text is null when the user cancelled the edit.
  if (pInfo->item.pszText == nullptr) return;
  int nItem = pInfo->item.iItem;
  if (nItem < 0 || nItem >= GetItemCount()) return;
  CString strOld = GetItemText(nItem, 0);
  CString strNew = pInfo->item.pszText;
  // Renames stay inside the picture folder: a name with a folder or drive in it
  // would move or replace a file elsewhere.
  if (!IsPlainFileName(strOld) || !IsPlainFileName(strNew)) {
    ::MessageBoxA(nullptr, "Please enter a file name without \\, / or :.", "Information",
                  MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The zero result makes the control discard the typed text, so the new name is set here. The old
  // one had to be fetched before this.
  SetItemText(nItem, 0, strNew);
  FileOperation op;
  op.strSource = m_strFolder + strOld;
  op.strTarget = m_strFolder + strNew;
  op.nKind = FileOperation::kRename;
  m_queue.push_back(op);
  if (m_pPlaylist != nullptr)
    m_pPlaylist->SendMessage(UM_FILERENAMED, (WPARAM)(LPCSTR)strNew, (LPARAM)(LPCSTR)strOld);
}

void CFileList::RunQueuedOperations() {
  int nFolder = m_strFolder.GetLength();
  // Tests each path against the folder set now, so entries queued under a different folder are
  // skipped. The part behind the folder must be a plain name, which rules out subfolders.
  auto inFolder = [&](const CString& strPath) {
    return strPath.GetLength() > nFolder && strPath.Left(nFolder) == m_strFolder &&
           IsPlainFileName(strPath.Mid(nFolder));
  };
  for (const FileOperation& op : m_queue) {
    if (!inFolder(op.strSource)) continue;
    if (op.nKind == FileOperation::kDelete) {
      ::DeleteFileA(op.strSource);
    } else if (op.nKind == FileOperation::kRename && inFolder(op.strTarget)) {
      ::MoveFileA(op.strSource, op.strTarget);
    }
  }
  // Emptied whatever the file calls returned, so each operation is tried at most once.
  m_queue.clear();
}
