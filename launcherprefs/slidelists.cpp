/*
 * Fills and edits the two lists of a slide show, the pictures of a folder and the playlist made
 * from them, with one preview shared by both. The buttons and double clicks change just the
 * playlist's rows in memory; SaveSettings writes them out and then runs the file list's waiting
 * operations. A row that becomes selected in either list goes through ShowPreview, which remembers
 * the source and row on show.
 */
#include "slidelists.h"

#include "playlist.h"

// The folder must end with a backslash, as the pattern is joined straight to it. Rows are
// appended, so those already present stay in front.
void AddFolderPictures(CListCtrl& list, const CString& strFolder) {
  WIN32_FIND_DATAA find;
  HANDLE hFind = ::FindFirstFileA(strFolder + "*.bmp", &find);
  if (hFind == INVALID_HANDLE_VALUE) return;
  do {
    // In a do loop, continue goes to the FindNextFileA test, so a folder named like a picture is
    // passed over without ending the search.
    if (find.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    list.InsertItem(list.GetItemCount(), find.cFileName);
  } while (::FindNextFileA(hFind, &find));
  ::FindClose(hFind);
}

IMPLEMENT_DYNAMIC(CSlideListsDialog, CDialog)

BEGIN_MESSAGE_MAP(CSlideListsDialog, CDialog)
  ON_BN_CLICKED(IDC_ADD_ALL, OnAddAll)
  ON_BN_CLICKED(IDC_ADD, OnAdd)
  ON_BN_CLICKED(IDC_REMOVE, OnRemove)
  ON_BN_CLICKED(IDC_REMOVE_ALL, OnRemoveAll)
  ON_NOTIFY(NM_DBLCLK, IDC_FILE_LIST, OnFileDblClk)
  ON_NOTIFY(NM_DBLCLK, IDC_PLAYLIST, OnPlaylistDblClk)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_FILE_LIST, OnFileItemChanged)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_PLAYLIST, OnPlaylistItemChanged)
END_MESSAGE_MAP()

CSlideListsDialog::CSlideListsDialog(UINT nIDTemplate, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_nPreviewSource(-1), m_nPreviewRow(-1) {
  m_strFolder = ReadPictureFolder();
  m_strPlaylistPath = PlaylistFilePath();
  m_nSpeed = (int)::GetPrivateProfileIntA("PlayFile", "Speed", 5, m_strPlaylistPath);
  m_nCount = (int)::GetPrivateProfileIntA("PlayFile", "Count", 0, m_strPlaylistPath);
}

BOOL CSlideListsDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  CSliderCtrl* pSpeed = (CSliderCtrl*)GetDlgItem(IDC_SPEED);
  pSpeed->SetRange(0, 10);
  // The slider holds a stored speed outside 0 to 10 at the nearer end, and SaveSettings writes
  // back that value.
  pSpeed->SetPos(m_nSpeed);

  m_preview.SubclassDlgItem(IDC_SLIDE_PREVIEW, this);
  m_fileList.SubclassDlgItem(IDC_FILE_LIST, this);
  m_fileList.InsertColumn(0, "Name", LVCFMT_LEFT, 70);
  m_fileList.SetFolder(m_strFolder);
  m_fileList.SetPlaylist(&m_playlist);
  AddFolderPictures(m_fileList, m_strFolder);

  m_playlist.SubclassDlgItem(IDC_PLAYLIST, this);
  m_playlist.InsertColumn(0, "Name", LVCFMT_LEFT, 70);
  m_playlist.InsertColumn(1, "Effect", LVCFMT_LEFT, 102);
  PlaylistSettings settings = ReadPlaylist(m_strPlaylistPath, kDialogNameChars);
  for (const PlaylistItem& entry : settings.items)
    m_playlist.AddEntry(m_playlist.GetItemCount(), new PlaylistItem(entry));
  return TRUE;
}

void CSlideListsDialog::SaveSettings() {
  m_nSpeed = ((CSliderCtrl*)GetDlgItem(IDC_SPEED))->GetPos();
  std::vector<PlaylistItem> items;
  for (int nRow = 0; nRow < m_playlist.GetItemCount(); nRow++) {
    const PlaylistItem* pEntry = m_playlist.GetEntry(nRow);
    if (pEntry != nullptr) items.push_back(*pEntry);
  }
  RewritePlaylist(m_strPlaylistPath, m_nSpeed, items);
  m_fileList.RunQueuedOperations();
}

// Makes no check for a file already in the playlist, so that a picture can be added more than
// once, each time with its own effect.
void CSlideListsDialog::AppendFileRow(int nRow) {
  PlaylistItem* pEntry = new PlaylistItem;
  pEntry->strFileName = m_fileList.GetItemText(nRow, 0);
  pEntry->nEffect = kNewEntryEffect;
  m_playlist.AddEntry(m_playlist.GetItemCount(), pEntry);
}

void CSlideListsDialog::OnAddAll() {
  for (int nRow = 0; nRow < m_fileList.GetItemCount(); nRow++) AppendFileRow(nRow);
}

void CSlideListsDialog::OnAdd() {
  // The search starts at -1 to include row 0 and goes on after the row found; adding to the
  // playlist leaves the file list's selection as it was.
  for (int nRow = m_fileList.GetNextItem(-1, LVNI_SELECTED); nRow >= 0;
       nRow = m_fileList.GetNextItem(nRow, LVNI_SELECTED))
    AppendFileRow(nRow);
}

void CSlideListsDialog::ClearPreview() {
  m_preview.ClearPicture();
  m_preview.Redraw();
  // With no row remembered, selecting the former one loads its picture again.
  m_nPreviewSource = -1;
  m_nPreviewRow = -1;
}

void CSlideListsDialog::OnRemove() {
  m_playlist.RemoveSelected();
  if (m_playlist.GetItemCount() == 0) ClearPreview();
}

void CSlideListsDialog::OnRemoveAll() {
  // Entries are looked up by row, so they are freed while the rows still exist.
  m_playlist.FreeAllEntries();
  m_playlist.DeleteAllItems();
  ClearPreview();
}

void CSlideListsDialog::OnFileDblClk(NMHDR* pNMHDR, LRESULT* pResult) {
  // A double click beside the rows reports -1.
  int nRow = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->iItem;
  if (nRow >= 0 && nRow < m_fileList.GetItemCount()) AppendFileRow(nRow);
  *pResult = 0;
}

void CSlideListsDialog::OnPlaylistDblClk(NMHDR*, LRESULT* pResult) {
  OnRemove();
  *pResult = 0;
}

void CSlideListsDialog::ShowPreview(int nSource, int nRow) {
  if (nSource == m_nPreviewSource && nRow == m_nPreviewRow) return;
  m_nPreviewSource = nSource;
  m_nPreviewRow = nRow;
  CString strName;
  if (nSource == 0) {
    strName = m_fileList.GetItemText(nRow, 0);
  } else if (const PlaylistItem* pEntry = m_playlist.GetEntry(nRow)) {
    strName = pEntry->strFileName;
  }
  if (strName.GetLength() > 255) strName = strName.Left(255);
  CFile file;
  if (!strName.IsEmpty() && file.Open(m_strFolder + strName, CFile::modeRead | CFile::shareDenyNone)) {
    m_preview.LoadPicture(file, DIBSTATIC_STRETCH);
  } else {
    m_preview.ClearPicture();
    // Forgets the row after a failure, so that selecting it again tries the file once more.
    m_nPreviewSource = -1;
    m_nPreviewRow = -1;
  }
  m_preview.Redraw();
}

// Only a row that becomes selected is previewed: the list also reports the row
// losing its selection, which must not replace the picture just shown.
static int NewlySelectedRow(NMHDR* pNMHDR) {
  const NMLISTVIEW* pView = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
  if (!(pView->uChanged & LVIF_STATE)) return -1;
  // A selected row also reports other state changes, such as getting the focus; the old state
  // keeps these from counting as a new selection.
  if (!(pView->uNewState & LVIS_SELECTED) || (pView->uOldState & LVIS_SELECTED)) return -1;
  return pView->iItem;
}

void CSlideListsDialog::OnFileItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  int nRow = NewlySelectedRow(pNMHDR);
  if (nRow >= 0 && nRow < m_fileList.GetItemCount()) ShowPreview(0, nRow);
  *pResult = 0;
}

void CSlideListsDialog::OnPlaylistItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  int nRow = NewlySelectedRow(pNMHDR);
  if (nRow >= 0 && nRow < m_playlist.GetItemCount()) ShowPreview(1, nRow);
  *pResult = 0;
}
