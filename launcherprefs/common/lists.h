// The report list that draws whole rows itself, and the list of picture files
// whose renames and deletions wait until the dialog applies its settings.
#pragma once

#include <vector>

#include "framework.h"
#include "playlist.h"

// The text as it fits nAvailable pixels with nMargin to spare: cut from the end
// and followed by "..." when too wide; at least one character always remains.
CString ShortenToFit(CDC* pDC, LPCSTR lpszText, int nAvailable, int nMargin);

// A report list (LVS_OWNERDRAWFIXED) that highlights the whole row and shortens
// texts that do not fit their column.
class CListCtrlEx : public CListCtrl {
  DECLARE_DYNAMIC(CListCtrlEx)
 public:
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  // Number of columns of the list's header.
  int GetColumnCount() const;
};

// One file operation waiting for the dialog's settings to be applied.
struct FileOperation {
  enum { kDelete = 1, kRename = 2 };
  CString strSource;  // folder + file name
  CString strTarget;  // folder + new file name; empty for a deletion
  int nKind = kDelete;
};

// TRUE for a name that stays inside the folder it is joined to: not empty, not
// "." or "..", no folder separators or drive colon.
BOOL IsPlainFileName(LPCSTR lpszName);

// The files of the picture folder. Delete (key release) and label edits only queue
// the operations and tell the playlist; RunQueuedOperations carries them out.
class CFileList : public CListCtrl {
  DECLARE_DYNAMIC(CFileList)
 public:
  CFileList();

  void SetFolder(LPCSTR lpszFolder);
  const CString& GetFolder() const { return m_strFolder; }
  void SetPlaylist(CWnd* pPlaylist) { m_pPlaylist = pPlaylist; }
  void DeleteSelectedFiles();
  void RunQueuedOperations();
  const std::vector<FileOperation>& GetQueue() const { return m_queue; }

 protected:
  CString m_strFolder;
  std::vector<FileOperation> m_queue;
  CWnd* m_pPlaylist;

  void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};
