// The Insert Object dialog is the system's: it lists the classes registered as
// insertable and hands back the one chosen (or a file).
#include "doc/fwdataobj.h"
#include "ole/fwolecli.h"
#include "wnd/fwwnd.h"

COleInsertDialog::COleInsertDialog(DWORD dwFlags, CWnd* pParentWnd) : m_pParentWnd(pParentWnd) {
  memset(&m_io, 0, sizeof(m_io));
  m_szFileName[0] = '\0';
  m_io.cbStruct = sizeof(m_io);
  // Links are never made, and an item is always drawn as its content.
  m_io.dwFlags = dwFlags | IOF_SELECTCREATENEW | IOF_DISABLELINK | IOF_DISABLEDISPLAYASICON;
  m_io.lpszFile = m_szFileName;
  m_io.cchFile = MAX_PATH;
}

INT_PTR COleInsertDialog::DoModal() {
  AfxOleInit();
  if (m_io.hWndOwner == nullptr) m_io.hWndOwner = CWnd::SafeHwndOf(CWnd::GetSafeOwner(m_pParentWnd));
  UINT nResult = ::OleUIInsertObjectA(&m_io);
  if (nResult == OLEUI_OK) return IDOK;
  return nResult == OLEUI_CANCEL ? IDCANCEL : -1;
}

UINT COleInsertDialog::GetSelectionType() const {
  return (m_io.dwFlags & IOF_SELECTCREATEFROMFILE) != 0 ? insertFromFile : createNewItem;
}

BOOL COleInsertDialog::CreateItem(COleClientItem* pItem) {
  if (pItem == nullptr) return FALSE;
  if (GetSelectionType() == insertFromFile) return pItem->CreateFromFile(m_szFileName);
  return pItem->CreateNewItem(m_io.clsid);
}
