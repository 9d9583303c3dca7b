/*
 * Draws a list box whose rows show an icon and a name. AddItem stores a pointer to the caller's
 * record as the row's item data, DrawItem reads it back, and DeleteItem frees it when the row
 * goes.
 */
#include "iconlistbox.h"

IMPLEMENT_DYNAMIC(CIconListBox, CListBox)

int CIconListBox::AddItem(IconListItem* pItem) {
  int nIndex = AddString("");
  if (nIndex >= 0) SetItemDataPtr(nIndex, pItem);
  return nIndex;
}

BOOL CIconListBox::PreCreateWindow(CREATESTRUCTA& cs) {
  // Without LBS_SORT the rows keep the order of the AddItem calls, so an index can stand for a
  // page.
  cs.style &= ~(DWORD)(LBS_SORT | LBS_OWNERDRAWVARIABLE);
  cs.style |= LBS_OWNERDRAWFIXED;
  return CListBox::PreCreateWindow(cs);
}

void CIconListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMIS) { lpMIS->itemHeight = kRowHeight; }

void CIconListBox::DeleteItem(LPDELETEITEMSTRUCT lpDIS) {
  delete reinterpret_cast<IconListItem*>(lpDIS->itemData);
}

void CIconListBox::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  // An empty box that gets the focus asks for row -1, which has no record.
  if ((int)lpDIS->itemID == -1) return;
  HDC hDC = lpDIS->hDC;
  const RECT& rc = lpDIS->rcItem;
  BOOL bSelected = (lpDIS->itemState & ODS_SELECTED) != 0;
  ::FillRect(hDC, &rc, ::GetSysColorBrush(bSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  if (lpDIS->itemState & ODS_FOCUS) ::DrawFocusRect(hDC, &rc);
  COLORREF crOld = ::SetTextColor(hDC, ::GetSysColor(bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  int nOldMode = ::SetBkMode(hDC, TRANSPARENT);
  const IconListItem* pItem = reinterpret_cast<const IconListItem*>(lpDIS->itemData);
  if (pItem != nullptr) {
    if (pItem->hIcon != nullptr) ::DrawIcon(hDC, rc.left + 2, rc.top, pItem->hIcon);
    ::TextOutA(hDC, rc.left + 40, rc.top + 10, pItem->szName, lstrlenA(pItem->szName));
  }
  ::SetBkMode(hDC, nOldMode);
  ::SetTextColor(hDC, crOld);
}
