/*
 * Shows the mail preferences as a sheet of two pages, which load the settings when they are
 * created and write them back in OnOK. The MIME page holds its data twice, as table rows and as
 * the parallel lists m_types and m_extensions, where one index means the same entry in all three.
 * Typing changes the lists at once, while the table row follows when the selection moves or on OK.
 * Selecting a row raises a notification, and OnItemChanged then updates m_nCurrentRow and the
 * edits.
 */
#include "prefs.h"

#include "resource.h"
#include "settings.h"

namespace {

// The entry at `nIndex` of a list, or nullptr past its ends.
CString* EntryAt(CStringList& list, int nIndex) {
  POSITION pos = list.FindIndex(nIndex);
  // The pointer refers to the list's own string, so assigning through it changes the entry; it is
  // good until that entry is removed.
  return pos != nullptr ? &list.GetAt(pos) : nullptr;
}

// Removes one leading '.'; TRUE when there was one.
BOOL DropLeadingDot(CString& text) {
  if (text.IsEmpty() || text[0] != '.') return FALSE;
  text = text.Mid(1);
  return TRUE;
}

CString WindowTextOf(const CWnd& wnd) {
  CString text;
  wnd.GetWindowText(text);
  return text;
}

}  // namespace

// Charset page ---------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CCharsetDlg, CPropertyPage)

CCharsetDlg::CCharsetDlg() : CPropertyPage(IDD_CHARSET_SETTING), m_charsetKeys(10) {
  m_psp.dwFlags &= ~PSP_HASHELP;
}

void CCharsetDlg::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ENCODING_LIST, m_encodingList);
  DDX_Control(pDX, IDC_CHARSET_LIST, m_charsetList);
}

BOOL CCharsetDlg::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The order of the two rows matters, since OnInitDialog and OnOK work with their indexes: 0
  // stands for "7bit" and 1 for "base64".
  if (m_encodingList.GetCount() == 0) {
    m_encodingList.AddString("None");
    m_encodingList.AddString("Base 64");
  }
  CMailSettings settings;
  CString current = settings.GetTextCharSet();
  m_charsetKeys.RemoveAll();
  settings.GetCharsetKeys(m_charsetKeys);
  int selected = -1;
  for (POSITION pos = m_charsetKeys.GetHeadPosition(); pos != nullptr;) {
    const CString& name = m_charsetKeys.GetNext(pos);
    int index = m_charsetList.AddString(name);
    if (name == current) selected = index;  // the last name that matches
  }
  // A stored charset that is not among the keys shows the first row, and OK then saves that row's
  // name.
  m_charsetList.SetCurSel(selected >= 0 ? selected : 0);
  m_encodingList.SetCurSel(settings.GetTextEncoding() == "base64" ? 1 : 0);
  return TRUE;
}

void CCharsetDlg::OnOK() {
  CMailSettings settings;
  CString name;
  // Without a selection the index is negative, and an empty name is saved.
  int charset = m_charsetList.GetCurSel();
  if (charset >= 0) m_charsetList.GetLBText(charset, name);
  settings.SetTextCharSet(name);
  int encoding = m_encodingList.GetCurSel();
  settings.SetTextEncoding(encoding == 0 ? "7bit" : encoding == 1 ? "base64" : "");
  CPropertyPage::OnOK();
}

// MIME Type page ---------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMIMESettingDlg, CPropertyPage)

BEGIN_MESSAGE_MAP(CMIMESettingDlg, CPropertyPage)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_MIME_TABLE, OnItemChanged)
  ON_EN_CHANGE(IDC_MIME_TYPE_EDIT, OnChangeType)
  ON_EN_CHANGE(IDC_MIME_EXTENSION_EDIT, OnChangeExtension)
  ON_BN_CLICKED(IDC_MIME_NEW_TYPE, OnNewType)
  ON_BN_CLICKED(IDC_MIME_REMOVE, OnRemove)
END_MESSAGE_MAP()

CMIMESettingDlg::CMIMESettingDlg()
    : CPropertyPage(IDD_MIME_SETTING), m_nCurrentRow(-1), m_types(10), m_extensions(10), m_bDirty(0) {
  m_psp.dwFlags &= ~PSP_HASHELP;
}

void CMIMESettingDlg::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_MIME_REMOVE, m_removeButton);
  DDX_Control(pDX, IDC_MIME_TYPE_EDIT, m_typeEdit);
  DDX_Control(pDX, IDC_MIME_EXTENSION_EDIT, m_extensionEdit);
  DDX_Control(pDX, IDC_MIME_TABLE, m_table);
}

BOOL CMIMESettingDlg::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CRect client;
  m_table.GetClientRect(&client);
  CString typeColumn, extensionColumn;
  typeColumn.LoadString(IDS_FILE_TYPE_COLUMN);
  extensionColumn.LoadString(IDS_EXTENSIONS_COLUMN);
  // In a table 400 wide, the columns take 280 and 101.
  m_table.InsertColumn(0, typeColumn, LVCFMT_LEFT, client.Width() - 120);
  m_table.InsertColumn(1, extensionColumn, LVCFMT_LEFT, 101);

  CMailSettings settings;
  CStringList keys(10);
  settings.GetMimeTypeKeys(keys);
  for (POSITION pos = keys.GetHeadPosition(); pos != nullptr;) {
    const CString& extension = keys.GetNext(pos);
    CString type = settings.GetMimeType(extension);
    // Both lists and the table grow together, which keeps their indexes equal.
    m_types.AddTail(type);
    m_extensions.AddTail(extension);
    int row = m_table.InsertItem(m_table.GetItemCount(), type);
    m_table.SetItemText(row, 1, extension);
  }
  // This raises the notification that sets m_nCurrentRow and fills the edits. An empty table
  // raises none, and m_nCurrentRow stays -1.
  SelectRow(0);
  m_removeButton.EnableWindow(m_table.GetItemCount() > 0);
  return TRUE;
}

void CMIMESettingDlg::SelectRow(int nRow) {
  if (nRow < 0 || nRow >= m_table.GetItemCount()) return;
  m_table.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_table.EnsureVisible(nRow, FALSE);
}

void CMIMESettingDlg::FillEdits(int nRow) {
  // Filled by the program, the edits are not marked modified and change no list.
  m_typeEdit.SetWindowText(m_table.GetItemText(nRow, 0));
  m_extensionEdit.SetWindowText(m_table.GetItemText(nRow, 1));
}

void CMIMESettingDlg::CopyEditsIntoRow(int nRow) {
  // The check also covers -1, so callers need not test whether a row is current.
  if (nRow < 0 || nRow >= m_table.GetItemCount()) return;
  m_table.SetItemText(nRow, 0, WindowTextOf(m_typeEdit));
  m_table.SetItemText(nRow, 1, WindowTextOf(m_extensionEdit));
}

void CMIMESettingDlg::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  NMLISTVIEW* change = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
  // The notification also comes for text changes and for the row that loses the selection; only a
  // row that has just become selected matters. CopyEditsIntoRow raises such text notifications
  // itself, and they end here.
  if (!(change->uChanged & LVIF_STATE) || !(change->uNewState & LVIS_SELECTED) || change->iItem < 0) return;
  if (m_bDirty) {
    // The typed text must reach the old row before FillEdits overwrites the edits with the new
    // one.
    CopyEditsIntoRow(m_nCurrentRow);
    m_bDirty = 0;
  }
  m_nCurrentRow = change->iItem;
  FillEdits(m_nCurrentRow);
}

void CMIMESettingDlg::OnChangeType() {
  // Setting the text from the program raises this notification too, but clears the modified flag,
  // so only the user's typing gets past this line.
  if (!m_typeEdit.GetModify()) return;
  CString* entry = EntryAt(m_types, m_nCurrentRow);
  if (entry == nullptr) return;
  SetModified();
  m_bDirty = 1;
  *entry = WindowTextOf(m_typeEdit);
}

void CMIMESettingDlg::OnChangeExtension() {
  if (!m_extensionEdit.GetModify()) return;
  CString* entry = EntryAt(m_extensions, m_nCurrentRow);
  if (entry == nullptr) return;
  SetModified();
  m_bDirty = 1;
  CString text = WindowTextOf(m_extensionEdit);
  if (DropLeadingDot(text)) {
    // This raises the notification again, and the inner call returns at the modified check. The
    // caret, which jumps to the start, is then put back at the end: ".txt" becomes "txt" with the
    // caret after the last letter.
    m_extensionEdit.SetWindowText(text);
    m_extensionEdit.SetSel(text.GetLength(), text.GetLength());
  }
  *entry = text;
}

void CMIMESettingDlg::OnNewType() {
  CNewMimeTypeDlg dialog;
  if (dialog.DoModal() != IDOK) return;
  DropLeadingDot(dialog.m_strExtension);
  SetModified();
  // The new entry goes to the end of the table and of both lists, so its index is the same in
  // each.
  int row = m_table.InsertItem(m_table.GetItemCount(), dialog.m_strType);
  m_table.SetItemText(row, 1, dialog.m_strExtension);
  m_types.AddTail(dialog.m_strType);
  m_extensions.AddTail(dialog.m_strExtension);
  SelectRow(row);
  // Row 0 means that the table was empty until now, so the button was disabled.
  if (row == 0) m_removeButton.EnableWindow(TRUE);
}

void CMIMESettingDlg::OnRemove() {
  if (m_nCurrentRow < 0 || m_nCurrentRow >= m_table.GetItemCount()) return;
  SetModified();
  // The lists and the table must lose the same index, or the later entries would be paired with
  // the wrong rows.
  m_types.RemoveAt(m_types.FindIndex(m_nCurrentRow));
  m_extensions.RemoveAt(m_extensions.FindIndex(m_nCurrentRow));
  m_table.DeleteItem(m_nCurrentRow);
  int rows = m_table.GetItemCount();
  if (rows == 0) {
    // Nothing is current any more: typing in the edits changes nothing.
    m_nCurrentRow = -1;
    m_bDirty = 0;
    m_typeEdit.SetWindowText("");
    m_extensionEdit.SetWindowText("");
    m_removeButton.EnableWindow(FALSE);
    return;
  }
  // The row that moved up into the gap is selected, or the last one if there is none: of three
  // rows, removing 0 selects 0 and removing 2 selects 1.
  int next = m_nCurrentRow < rows ? m_nCurrentRow : rows - 1;
  if (m_bDirty) {
    // This must happen before SelectRow; otherwise OnItemChanged would copy the removed row's text
    // into the row that took its place.
    m_bDirty = 0;
    FillEdits(next);
  }
  SelectRow(next);
}

void CMIMESettingDlg::OnOK() {
  CMailSettings settings;
  // The lists already contain what was typed, so they can be saved before the table row is brought
  // up to date. A page that was never shown is not created and gets no OnOK, so its empty lists do
  // not replace the stored types.
  settings.SetMimeTypes(m_types, m_extensions);
  CopyEditsIntoRow(m_nCurrentRow);
  m_bDirty = 0;
  CPropertyPage::OnOK();
}

// New MIME Type dialog ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CNewMimeTypeDlg, CDialog)
  ON_EN_CHANGE(IDC_NEW_TYPE_EDIT, OnChangeEdit)
  ON_EN_CHANGE(IDC_NEW_EXTENSION_EDIT, OnChangeEdit)
END_MESSAGE_MAP()

CNewMimeTypeDlg::CNewMimeTypeDlg() : CDialog(IDD_NEW_MIME_TYPE, nullptr) {}

void CNewMimeTypeDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_NEW_TYPE_EDIT, m_typeEdit);
  DDX_Control(pDX, IDC_NEW_EXTENSION_EDIT, m_extensionEdit);
  DDX_Control(pDX, IDOK, m_okButton);
  // On OK these two lines copy the edits into the strings, which OnNewType reads after the dialog
  // has closed.
  DDX_Text(pDX, IDC_NEW_TYPE_EDIT, m_strType);
  DDX_Text(pDX, IDC_NEW_EXTENSION_EDIT, m_strExtension);
}

BOOL CNewMimeTypeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_okButton.EnableWindow(FALSE);
  return TRUE;
}

void CNewMimeTypeDlg::OnChangeEdit() {
  // A change can be reported while the dialog is still being set up and the button is not attached
  // yet.
  if (m_okButton.GetSafeHwnd() == nullptr) return;
  m_okButton.EnableWindow(m_typeEdit.GetWindowTextLength() > 0 && m_extensionEdit.GetWindowTextLength() > 0);
}

// The sheet ------------------------------------------------------------------------------

INT_PTR ShowMailPreferences() {
  CPropertySheet sheet(IDS_PREFERENCES, nullptr, 0);
  // The sheet keeps pointers to the pages, so both must live until DoModal returns.
  CCharsetDlg charsetPage;
  CMIMESettingDlg mimePage;
  sheet.AddPage(&charsetPage);
  sheet.AddPage(&mimePage);
  // Without an Apply button, changes are saved when the sheet is closed with OK.
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.m_psh.dwFlags &= ~PSH_HASHELP;
  return sheet.DoModal();
}
