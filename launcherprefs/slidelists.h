// The slide-show settings shown both as the Screen Saver page of the preference
// dialog and as the screen saver's own settings dialog: speed, the pictures of the
// picture folder, the playlist and a preview. Nothing is written until the owner
// calls SaveSettings.
#pragma once

#include "channelist.h"
#include "dib.h"
#include "framework.h"
#include "lists.h"
#include "slideids.h"


// Effect a picture gets when it is moved into the playlist ("Push from bottom").
const int kNewEntryEffect = 1;

class CSlideListsDialog : public CDialog {
  DECLARE_DYNAMIC(CSlideListsDialog)
 public:
  explicit CSlideListsDialog(UINT nIDTemplate, CWnd* pParent = nullptr);

  // Speed from the trackbar, the playlist file rewritten from the playlist's rows,
  // then the queued deletions and renames carried out.
  void SaveSettings();

  BOOL OnInitDialog() override;

  int m_nSpeed;
  int m_nCount;
  CString m_strPlaylistPath;
  CString m_strFolder;
  CFileList m_fileList;
  CChanneList m_playlist;
  int m_nPreviewSource;  // 0 the picture file list, 1 the playlist, -1 none
  int m_nPreviewRow;
  CDIBStatic m_preview;

 protected:
  void AppendFileRow(int nRow);
  void ClearPreview();
  void ShowPreview(int nSource, int nRow);

  void OnAddAll();
  void OnAdd();
  void OnRemove();
  void OnRemoveAll();
  void OnFileDblClk(NMHDR* pNMHDR, LRESULT* pResult);
  void OnPlaylistDblClk(NMHDR* pNMHDR, LRESULT* pResult);
  void OnFileItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  void OnPlaylistItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

// Adds every "*.bmp" of the folder that is not a folder, by its bare name.

void AddFolderPictures(CListCtrl& list, const CString& strFolder);
