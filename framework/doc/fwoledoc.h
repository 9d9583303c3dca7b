// A document kept in an OLE compound file: its data in the "Contents" stream, each
// embedded item in a sub-storage of its own, the root storage held open (transacted)
// while the document is open.
#pragma once

#include "doc/fwdoc.h"

// OLE for the calling thread, once, for the program's whole run; FALSE when it fails.
BOOL AfxOleInit();

class COleDocument;

// An embedded item of a compound document. It belongs to its document's item list
// from its construction to its deletion; its own data lives in the document's root
// storage, in the sub-storage named "Embedding <item number>", which the item holds
// open. The document's archive carries only the item's record.
class COleClientItem : public CObject {
  DECLARE_SERIAL(COleClientItem)
 public:
  // The document assigns the item its number and takes it into its list.
  explicit COleClientItem(COleDocument* pContainerDoc);
  ~COleClientItem() override;

  COleDocument* GetDocument() const { return m_pDocument; }
  DWORD GetItemNumber() const { return m_dwItemNumber; }
  // The item's sub-storage, created empty in the document's root storage on first
  // use; NULL when the document has no storage or the storage refuses it.
  IStorage* GetItemStorage();
  // An item that has never had a storage holds nothing worth writing.
  virtual BOOL IsBlank() const { return !m_bHasStorage; }
  // TRUE while the item holds changes its storage does not have yet. An item
  // whose server is not running has none.
  virtual BOOL IsModified() const { return FALSE; }
  // The item becomes a copy of pSrcItem, with the server's data duplicated into a
  // sub-storage of its own. FALSE (and the item left blank) when the source is
  // blank or the copy fails.
  BOOL CreateCloneFrom(const COleClientItem* pSrcItem);

  // The record: DWORD record version, DWORD item number, DWORD advise aspects,
  // WORD moniker flag, DWORD draw aspect. Reading takes the item into the
  // archive's document and opens its sub-storage there.
  void Serialize(CArchive& ar) override;

  DWORD m_dwDrawAspect;    // DVASPECT_CONTENT unless the item shows another aspect
  DWORD m_dwAdviseAspect;  // aspects of the view advise connection, recorded only
  BOOL m_bMoniker;         // the container had given the item a moniker

  enum : DWORD { dwRecordVersion = 0x00000100 };

 protected:
  COleClientItem();

 private:
  friend class COleDocument;
  void FormatStorageName(WCHAR* szName) const;
  void OpenItemStorage(IStorage* lpRoot, BOOL bReadOnly);  // throws COleException
  void ReleaseItemStorage();
  // Into lpDest: the item's data, then committed. Throws COleException.
  void CopyItemStorage(IStorage* lpDest);

  COleDocument* m_pDocument;
  DWORD m_dwItemNumber;
  IStorage* m_lpStorage;
  BOOL m_bHasStorage;  // stays set while the document swaps its root storage
};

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
  // A new compound file is written beside the target and then takes its place,
  // back to the file the document came from too (which is never written in
  // place). A failure leaves the file on disk as it was.
  BOOL OnSaveDocument(LPCSTR lpszPathName) override;
  void OnCloseDocument() override;
  BOOL DoFileSave() override;

  // Serialize from or into the "Contents" stream of a storage.
  virtual void LoadFromStorage(IStorage* lpStorage);
  virtual void SaveToStorage(IStorage* lpStorage);

  // The embedded-item list: on storing, DWORD count of the items that are not
  // blank, then each as an object reference; on loading, the same, every item
  // taken into this document with its sub-storage opened.
  void Serialize(CArchive& ar) override;

  // The items, in the order they joined the document.
  POSITION GetStartPosition() const { return m_items.GetHeadPosition(); }
  COleClientItem* GetNextClientItem(POSITION& pos) const {
    return static_cast<COleClientItem*>(m_items.GetNext(pos));
  }
  int GetItemCount() const { return (int)m_items.GetCount(); }
  void AddItem(COleClientItem* pItem);
  void RemoveItem(COleClientItem* pItem);
  // Deletes the items still in the list (those the document's contents did not take along).
  void DeleteItems();
  // The document counts as modified while any of its items is.
  void UpdateModifiedFlag();
  DWORD GetNextItemNumber() { return m_dwNextItemNumber++; }

  BOOL IsReadOnly() const { return m_bReadOnly; }
  IStorage* m_lpRootStg;
  BOOL m_bReadOnly;

 protected:
  // Releases the items' sub-storages, then the root storage.
  void ReleaseRoot();
  // Each item that is not blank copied into a new "Embedding" sub-storage of
  // lpStorage (a new file: the root the items live in is never written).
  void CommitItems(IStorage* lpStorage);
  // After the root storage changed: every item reopens its sub-storage there.
  void ReopenItemStorages();
  // Opens the file as the document's root storage (read and write) and the
  // items' sub-storages in it.
  void OpenRoot(LPCSTR lpszPathName);

  CObList m_items;
  DWORD m_dwNextItemNumber;

 private:
  friend class COleClientItem;
  IStorage* m_lpLoadStg;  // the storage being read, while LoadFromStorage runs
  void OnUpdateFileSave(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};
