// A document kept in an OLE compound file: its data in the "Contents" stream, the
// root storage held open (transacted) while the document is open.
#pragma once

#include "doc/fwdoc.h"

// OLE for the calling thread, once, for the program's whole run; FALSE when it fails.
BOOL AfxOleInit();

class COleDocument : public CDocument {
  DECLARE_DYNAMIC(COleDocument)
 public:
  COleDocument();
  ~COleDocument() override;

  // A new document lives in a temporary storage until it is first saved.
  BOOL OnNewDocument() override;
  // Read-write and share-deny-write first; when that fails (another program
  // writes the file) read-only and share-deny-none, and the document is read-only.
  BOOL OnOpenDocument(LPCSTR lpszPathName) override;
  // Back to the file it came from: the open storage is rewritten and committed.
  // Elsewhere: a new compound file is written beside the target and then takes
  // its place. A failure leaves the file on disk as it was.
  BOOL OnSaveDocument(LPCSTR lpszPathName) override;
  void OnCloseDocument() override;
  BOOL DoFileSave() override;

  // Serialize from or into the "Contents" stream of a storage.
  virtual void LoadFromStorage(IStorage* lpStorage);
  virtual void SaveToStorage(IStorage* lpStorage);

  BOOL IsReadOnly() const { return m_bReadOnly; }
  IStorage* m_lpRootStg;
  BOOL m_bReadOnly;

 protected:
  void ReleaseRoot();
  void OnUpdateFileSave(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};
