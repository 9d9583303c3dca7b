/*
 * Runs two modal dialogs built around list boxes, one for choosing and editing stored mail
 * addresses and one for the files to attach. The address dialog keeps an empty row at
 * m_nBlankIndex; clicking it leads to an in-place editor, whose loss of focus passes the text to
 * CommitEditor. Additions and deletions are written to the settings at once, so cancelling does
 * not undo them, while m_pSelected is filled on OK. The attachment dialog likewise changes its
 * caller's list directly.
 */
#include "addrbook.h"

#include <vector>

#include "resource.h"
#include "settings.h"

// ---------------------------------------------------------------------------
// CMailBitmapButton

BOOL CMailBitmapButton::LoadBitmaps(UINT nNormal, UINT nPressed, UINT nFocused, UINT nDisabled) {
  UINT ids[4] = {nNormal, nPressed, nFocused, nDisabled};
  for (int i = 0; i < 4; ++i) {
    // A CBitmap must be empty before it takes another handle, so a repeated call first frees the
    // earlier pictures.
    m_bitmaps[i].DeleteObject();
    if (!m_bitmaps[i].LoadBitmap(ids[i])) return FALSE;
  }
  BITMAP bm = {};
  ::GetObjectA(m_bitmaps[0].GetSafeHandle(), sizeof bm, &bm);
  SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

void CMailBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  // Several state bits can be set together, so the order of the tests matters: a pressed button
  // that also has the focus gets picture 1, not 2.
  int nImage = 0;
  if (lpDIS->itemState & ODS_DISABLED)
    nImage = 3;
  else if (lpDIS->itemState & ODS_SELECTED)
    nImage = 1;
  else if (lpDIS->itemState & ODS_FOCUS)
    nImage = 2;
  HBITMAP hBitmap = (HBITMAP)m_bitmaps[nImage].GetSafeHandle();
  // A state whose picture is not loaded falls back to the normal one.
  if (hBitmap == nullptr) hBitmap = (HBITMAP)m_bitmaps[0].GetSafeHandle();
  if (hBitmap == nullptr) return;
  HDC hMem = ::CreateCompatibleDC(lpDIS->hDC);
  HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
  const RECT& rc = lpDIS->rcItem;
  ::BitBlt(lpDIS->hDC, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, hMem, 0, 0, SRCCOPY);
  ::SelectObject(hMem, hOld);
  ::DeleteDC(hMem);
}

// ---------------------------------------------------------------------------
// CAddressEdit

BEGIN_MESSAGE_MAP(CAddressEdit, CEdit)
  ON_WM_GETDLGCODE()
  ON_WM_KEYDOWN()
  ON_WM_CHAR()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

UINT CAddressEdit::OnGetDlgCode() { return DLGC_WANTTAB | DLGC_WANTALLKEYS; }

void CAddressEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // The editor is a child of the list box, so the focus goes there, and the kill-focus message
  // this causes commits the text.
  if (nChar == VK_RETURN) {
    ::SetFocus(::GetParent(m_hWnd));
    return;
  }
  Default();
}

void CAddressEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Enter also arrives as a character, which the multi-line editor would insert as a line break in
  // the address.
  if (nChar == '\r' || nChar == '\n') return;
  Default();
}

void CAddressEdit::OnKillFocus(CWnd* pNewWnd) {
  // The edit control finishes its own focus handling first, because CommitEditor hides the window.
  Default();
  if (m_pOwner != nullptr) m_pOwner->CommitEditor();
}

// ---------------------------------------------------------------------------
// CAddressBookDlg

BEGIN_MESSAGE_MAP(CAddressBookDlg, CDialog)
  ON_LBN_SELCHANGE(IDC_ADDRESS_LIST, OnSelChange)
  ON_BN_CLICKED(IDC_ADDRESS_ADD, OnAdd)
  ON_BN_CLICKED(IDC_ADDRESS_DEL, OnDel)
  ON_BN_CLICKED(IDC_ADDRESS_OK, OnOK)
  ON_WM_MEASUREITEM()
  ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CAddressBookDlg::CAddressBookDlg() : CDialog(IDD_ADDRESS_BOOK) { m_editor.m_pOwner = this; }

CAddressBookDlg::~CAddressBookDlg() {
  delete m_pSelected;
  delete m_pAddresses;
}

void CAddressBookDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ADDRESS_OK, m_okButton);
  DDX_Control(pDX, IDC_ADDRESS_LIST, m_addressList);
}

BOOL CAddressBookDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CMailSettings settings;
  m_pAddresses = settings.GetAddressBook();
  // From here on m_pAddresses is not null, which CommitEditor and SaveAddresses rely on. The
  // dialog owns the list and deletes it in its destructor.
  if (m_pAddresses == nullptr) m_pAddresses = new CStringList(10);
  for (POSITION pos = m_pAddresses->GetHeadPosition(); pos != nullptr;)
    m_addressList.AddString(m_pAddresses->GetNext(pos));
  m_nBlankIndex = m_addressList.AddString("");
  // Each button is attached to its window before LoadBitmaps, which resizes that window.
  m_addButton.SubclassDlgItem(IDC_ADDRESS_ADD, this);
  m_addButton.LoadBitmaps(IDB_ADD_NORMAL, IDB_ADD_PRESSED, IDB_ADD_FOCUSED, IDB_ADD_DISABLED);
  m_delButton.SubclassDlgItem(IDC_ADDRESS_DEL, this);
  m_delButton.LoadBitmaps(IDB_DEL_NORMAL, IDB_DEL_PRESSED, IDB_DEL_FOCUSED, IDB_DEL_DISABLED);
  m_okButton.EnableWindow(FALSE);
  return TRUE;
}

namespace {

std::vector<int> SelectedIndexes(const CListBox& list) {
  std::vector<int> indexes;
  int count = list.GetSelCount();
  // GetSelCount returns LB_ERR, a negative value, for a single-selection list box; that counts as
  // no selection here.
  if (count <= 0) return indexes;
  indexes.resize(count);
  int got = list.GetSelItems(count, indexes.data());
  indexes.resize(got < 0 ? 0 : got);
  return indexes;
}

CString TrimmedText(const CListBox& list, int index) {
  CString text;
  list.GetText(index, text);
  text.TrimLeft();
  text.TrimRight();
  return text;
}

}  // namespace

void CAddressBookDlg::EnableOK() {
  // The blank row alone is not an address, so selecting just that row leaves OK disabled.
  BOOL bAny = FALSE;
  for (int index : SelectedIndexes(m_addressList))
    if (index != m_nBlankIndex) bAny = TRUE;
  m_okButton.EnableWindow(bAny);
}

void CAddressBookDlg::OnSelChange() {
  std::vector<int> selected = SelectedIndexes(m_addressList);
  BOOL bBlank = FALSE;
  for (int index : selected)
    if (index == m_nBlankIndex) bBlank = TRUE;
  // The first selection of the blank row arms the dialog. Once armed, a selection without the
  // blank row, such as after a second click that deselects it, opens the editor instead of
  // updating OK.
  if (m_bArmed) {
    if (!bBlank) {
      OnAdd();
      return;
    }
  } else if (bBlank) {
    m_bArmed = 1;
  }
  EnableOK();
}

void CAddressBookDlg::OnAdd() {
  RECT rc;
  // The editor is laid exactly over the blank row, in the list box's client coordinates.
  if (m_addressList.GetItemRect(m_nBlankIndex, &rc) == LB_ERR) return;
  if (m_editor.GetSafeHwnd() == nullptr) {
    if (!m_editor.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, rc, &m_addressList, IDC_ADDRESS_EDITOR))
      return;
  } else {
    // A window closed by CommitEditor may still exist until its posted WM_CLOSE is handled, so it
    // is moved, emptied and shown again.
    m_editor.MoveWindow(&rc);
    m_editor.SetWindowText("");
    m_editor.ShowWindow(SW_SHOW);
  }
  m_editor.SendMessage(WM_SETFONT, (WPARAM)::GetStockObject(DEFAULT_GUI_FONT), TRUE);
  m_editor.SetFocus();
}

void CAddressBookDlg::CommitEditor() {
  CString text;
  m_editor.GetWindowText(text);
  text.TrimLeft();
  text.TrimRight();
  m_editor.ShowWindow(SW_HIDE);
  if (!text.IsEmpty()) {
    // The address takes the blank row's place and pushes that row down: with two addresses and the
    // blank row at 2, the new one lands at 2 and the blank row moves to 3.
    m_addressList.InsertString(m_nBlankIndex, text);
    m_pAddresses->AddTail(text);
    CMailSettings settings;
    settings.SetAddressBook(*m_pAddresses);
    ++m_nBlankIndex;
  }
  // Selecting the blank row again means that the next click on it deselects it and so reopens the
  // editor. SetSel sends no selection notification, so OnSelChange does not run here.
  if (m_bArmed) m_addressList.SetSel(m_nBlankIndex, TRUE);
  // Posted rather than sent, because the editor is still inside its own kill-focus handler and
  // must not be destroyed there.
  m_editor.PostMessage(WM_CLOSE);
}

void CAddressBookDlg::OnDel() {
  std::vector<int> selected = SelectedIndexes(m_addressList);
  // Deleting from the back keeps the remaining indexes valid. With the blank row at 3 and rows 0
  // and 2 selected, row 2 goes first, then row 0, and m_nBlankIndex falls to 1.
  for (size_t i = selected.size(); i-- > 0;) {
    if (selected[i] == m_nBlankIndex) continue;
    m_addressList.DeleteString(selected[i]);
    --m_nBlankIndex;
  }
  if (m_bArmed) m_addressList.SetSel(m_nBlankIndex, TRUE);
  m_okButton.EnableWindow(FALSE);
  SaveAddresses();
}

void CAddressBookDlg::SaveAddresses() {
  // The stored list is rebuilt from the rows, so it takes their order; the blank row trims to an
  // empty text and is left out.
  m_pAddresses->RemoveAll();
  int count = m_addressList.GetCount();
  for (int i = 0; i < count; ++i) {
    CString text = TrimmedText(m_addressList, i);
    if (!text.IsEmpty()) m_pAddresses->AddTail(text);
  }
  CMailSettings settings;
  settings.SetAddressBook(*m_pAddresses);
}

void CAddressBookDlg::OnOK() {
  // The chosen list stays the dialog's property, so a caller must use or copy it before the dialog
  // is destroyed.
  delete m_pSelected;
  m_pSelected = new CStringList(10);
  for (int index : SelectedIndexes(m_addressList)) {
    CString text = TrimmedText(m_addressList, index);
    if (!text.IsEmpty()) m_pSelected->AddTail(text);
  }
  EndDialog(IDOK);
}

void CAddressBookDlg::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMIS) {
  if (nIDCtl != IDC_ADDRESS_LIST) {
    CDialog::OnMeasureItem(nIDCtl, lpMIS);
    return;
  }
  lpMIS->itemHeight = 16;
  // This message can come before DDX_Control has attached m_addressList, so the list is found by
  // its id. If that fails, the rectangle stays zero and so does the width.
  RECT rc = {};
  ::GetClientRect(::GetDlgItem(m_hWnd, IDC_ADDRESS_LIST), &rc);
  lpMIS->itemWidth = rc.right - rc.left;
}

void CAddressBookDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDIS) {
  // The base class passes the message on to the control itself, which is how the two bitmap
  // buttons get their DrawItem call.
  if (nIDCtl != IDC_ADDRESS_LIST) {
    CDialog::OnDrawItem(nIDCtl, lpDIS);
    return;
  }
  // Changes of focus alone need no painting, and an empty list box reports an item id of -1.
  if (!(lpDIS->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) || (int)lpDIS->itemID < 0) return;
  HDC hDC = lpDIS->hDC;
  int nSaved = ::SaveDC(hDC);
  const RECT& rc = lpDIS->rcItem;
  BOOL bSelected = (lpDIS->itemState & ODS_SELECTED) != 0;
  if (bSelected) {
    ::FillRect(hDC, &rc, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    ::SetTextColor(hDC, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    ::SetBkColor(hDC, ::GetSysColor(COLOR_HIGHLIGHT));
  } else {
    ::FillRect(hDC, &rc, ::GetSysColorBrush(COLOR_WINDOW));
    ::SetTextColor(hDC, ::GetSysColor(COLOR_WINDOWTEXT));
    ::SetBkColor(hDC, ::GetSysColor(COLOR_WINDOW));
  }
  if ((int)lpDIS->itemID == m_nBlankIndex) {
    // The outline is left out just when the armed blank row loses its selection, which is the
    // moment the editor is about to cover it.
    BOOL bDraw = bSelected || (lpDIS->itemAction & ODA_DRAWENTIRE) || !m_bArmed;
    if (bDraw) {
      // A dotted pen needs a width of 1. For a row 300 wide and 16 high at the origin, the outline
      // runs from (3, 2) to (100, 14).
      HPEN hPen = ::CreatePen(PS_DOT, 1, bSelected ? RGB(255, 255, 0) : ::GetSysColor(COLOR_WINDOWTEXT));
      HGDIOBJ hOldPen = ::SelectObject(hDC, hPen);
      ::SelectObject(hDC, ::GetStockObject(NULL_BRUSH));
      ::Rectangle(hDC, rc.left + 3, rc.top + 2, rc.right - 200, rc.bottom - 2);
      ::SelectObject(hDC, hOldPen);
      ::DeleteObject(hPen);
    }
  } else {
    CString text;
    m_addressList.GetText((int)lpDIS->itemID, text);
    if (!text.IsEmpty())
      ::ExtTextOutA(hDC, rc.left, rc.top, ETO_CLIPPED, &rc, text, text.GetLength(), nullptr);
  }
  ::RestoreDC(hDC, nSaved);
}

// ---------------------------------------------------------------------------
// CAttachmentsDlg

BEGIN_MESSAGE_MAP(CAttachmentsDlg, CDialog)
  ON_BN_CLICKED(IDC_ATTACH_FILES, OnAttachFiles)
  ON_BN_CLICKED(IDC_ATTACH_DELETE, OnDelete)
  ON_LBN_SELCHANGE(IDC_ATTACH_LIST, OnSelChange)
END_MESSAGE_MAP()

CAttachmentsDlg::CAttachmentsDlg() : CDialog(IDD_ATTACHMENTS) {}

void CAttachmentsDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ATTACH_DELETE, m_deleteButton);
  DDX_Control(pDX, IDC_ATTACH_FILES, m_attachButton);
  DDX_Control(pDX, IDOK, m_okButton);
  DDX_Control(pDX, IDC_ATTACH_LIST, m_fileList);
}

void CAttachmentsDlg::EnableOK() { m_okButton.EnableWindow(m_fileList.GetCount() > 0); }

BOOL CAttachmentsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_deleteButton.EnableWindow(FALSE);
  m_okButton.EnableWindow(FALSE);
  if (m_pAttachments != nullptr)
    for (POSITION pos = m_pAttachments->GetHeadPosition(); pos != nullptr;)
      m_fileList.AddString(m_pAttachments->GetNext(pos));
  EnableOK();
  return TRUE;
}

void CAttachmentsDlg::OnAttachFiles() {
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, nullptr,
                  this);
  if (dlg.DoModal() == IDOK) {
    for (POSITION pos = dlg.GetStartPosition(); pos != nullptr;) {
      CString path = dlg.GetNextPathName(pos);
      if (path.IsEmpty()) continue;
      m_fileList.AddString(path);
      // The caller's list grows together with the list box, so cancelling this dialog keeps the
      // added files.
      if (m_pAttachments != nullptr) m_pAttachments->AddTail(path);
    }
  }
  EnableOK();
}

void CAttachmentsDlg::OnDelete() {
  std::vector<int> selected = SelectedIndexes(m_fileList);
  for (size_t i = selected.size(); i-- > 0;) m_fileList.DeleteString(selected[i]);
  if (m_pAttachments != nullptr) {
    // Rebuilding from the remaining rows keeps the caller's list in the same order as the list
    // box.
    m_pAttachments->RemoveAll();
    int count = m_fileList.GetCount();
    for (int i = 0; i < count; ++i) {
      CString text;
      m_fileList.GetText(i, text);
      m_pAttachments->AddTail(text);
    }
  }
  m_deleteButton.EnableWindow(FALSE);
  EnableOK();
}

void CAttachmentsDlg::OnSelChange() {
  std::vector<int> selected = SelectedIndexes(m_fileList);
  // One fixed row in the selection blocks the whole deletion: with m_nFixedCount 2, rows 1 and 3
  // disable the button, while rows 2 and 3 enable it.
  BOOL bEnable = !selected.empty();
  for (int index : selected)
    if (index < m_nFixedCount) bEnable = FALSE;
  m_deleteButton.EnableWindow(bEnable);
}
