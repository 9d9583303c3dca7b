// A document kept in an OLE compound file: its data in the "Contents" stream, each
// embedded item in a sub-storage of its own, the root storage held open (transacted)
// while the document is open.
#pragma once

#include "doc/fwdataobj.h"
#include "doc/fwdoc.h"
#include "ole/fwolecli.h"

class COleDocument : public CDocument {
  DECLARE_DYNAMIC(COleDocument)
 public:
  COleDocument();
  ~COleDocument() override;

  // A new document lives in a temporary storage until it is first saved. The
  // storage is made when something first needs it (an embedded item), not here:
  // a temporary compound file costs a start-up time most documents never use.
  BOOL OnNewDocument() override;
  // Read-write and share-deny-write first; when that fails (another program
  // writes the file) read-only and share-deny-none, and the document is read-only.
  BOOL OnOpenDocument(LPCSTR lpszPathName) override;
  // A new compound file is made in memory, written beside the target and then
  // takes its place, back to the file the document came from too (which is
  // never written in place). A failure leaves the file on disk as it was, and
  // the document, its items and their storages and its read-only state too.
  BOOL OnSaveDocument(LPCSTR lpszPathName) override;
  void OnCloseDocument() override;
  BOOL DoFileSave() override;
  // The item active in place in a view that goes is deactivated while the
  // view's window is still there.
  void OnDestroyView(CView* pView) override;
  // The items shown in a view that goes let go of it.
  void RemoveView(CView* pView) override;

  // Serialize from or into the "Contents" stream of a storage. Loading then
  // loads the objects of the items read; an item nothing in the file refers
  // to is dropped without starting its server.
  virtual void LoadFromStorage(IStorage* lpStorage);
  virtual void SaveToStorage(IStorage* lpStorage);

  // The embedded-item list: on storing, DWORD count of the items that hold
  // data and are referred to (IsReferenced), then each as an object reference;
  // on loading, the same, every item taken into this document with its
  // sub-storage opened. Its object is loaded by LoadFromStorage once the whole
  // file is read.
  void Serialize(CArchive& ar) override;

  // The items, in the order they joined the document.
  POSITION GetStartPosition() const { return m_items.GetHeadPosition(); }
  COleClientItem* GetNextClientItem(POSITION& pos) const {
    return static_cast<COleClientItem*>(m_items.GetNext(pos));
  }
  int GetItemCount() const { return (int)m_items.GetCount(); }
  // The item active in place in the view (any view when NULL), or NULL.
  COleClientItem* GetInPlaceActiveItem(CWnd* pWnd);
  void AddItem(COleClientItem* pItem);
  void RemoveItem(COleClientItem* pItem);
  // Deletes the items still in the list (those the document's contents did not take along).
  void DeleteItems();
  // The document counts as modified while any of its items is.
  void UpdateModifiedFlag();
  DWORD GetNextItemNumber() { return m_dwNextItemNumber++; }

  BOOL IsReadOnly() const { return m_bReadOnly; }
  // The root storage the items live in; a new document's temporary one is made
  // here on the first call. NULL when there is none (a failed open or reopen).
  IStorage* GetRootStorage();
  IStorage* m_lpRootStg;
  BOOL m_bReadOnly;

 protected:
  // Releases the items' sub-storages, then the root storage.
  void ReleaseRoot();
  // Each item that is written (IsWritten) copied into a new "Embedding"
  // sub-storage of lpStorage (a new file: the root the items live in is
  // never written).
  void CommitItems(IStorage* lpStorage);
  // After the root storage changed: every item reopens its sub-storage there.
  void ReopenItemStorages();
  // Opens the file as the document's root storage, read-only or for reading
  // and writing (falling back to read-only when allowed), and the items'
  // sub-storages in it. When the file will not open so, lpCopy (the same
  // compound file in memory) becomes the root, so that the items keep their data.
  void OpenRoot(LPCSTR lpszPathName, BOOL bReadOnly, BOOL bMayFallBackToReadOnly, ILockBytes* lpCopy);
  // An item goes into the file: it holds data and something refers to it.
  static BOOL IsWritten(const COleClientItem* pItem);

  CObList m_items;
  DWORD m_dwNextItemNumber;
  BOOL m_bTempRootPending;  // a new document whose temporary root is not made yet

 private:
  friend class COleClientItem;
  IStorage* m_lpLoadStg;  // the storage being read, while LoadFromStorage runs
  IStorage* m_lpSaveStg;  // the storage being written, while SaveToStorage runs
  void OnUpdateFileSave(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};
