// Embedded items of compound documents, connected to the programs that serve
// them: made from clipboard data (as embedded or as static pictures), loaded
// with their document, drawn, sized from the server's extent, run with their
// verbs (in their own window or in place in a view), told about changes by the
// server, copied, and offered on the clipboard; and the rectangle tracker
// that shows an item's state around it.
#pragma once

#include "core/fwarchive.h"
#include "wnd/fwgdi.h"

#include <oledlg.h>

class COleDocument;
class COleDataSource;
class COleDataObject;
class CView;
class CWnd;

// What an item tells its container about itself (OnChange).
enum OLE_NOTIFICATION {
  OLE_CHANGED = 0,         // the item's data or picture changed
  OLE_SAVED = 1,           // the server saved the item into its storage
  OLE_CLOSED = 2,          // the server closed the item
  OLE_RENAMED = 3,
  OLE_CHANGED_STATE = 4,   // the item's state changed (the parameter is the new state)
  OLE_CHANGED_ASPECT = 5   // the aspect it is drawn with changed
};

// The kind of an item: embedded (its server edits it) or a static picture
// (only drawn). Links are never made by this framework.
enum OLE_OBJTYPE { OT_UNKNOWN = 0, OT_LINK = 1, OT_EMBEDDED = 2, OT_STATIC = 3 };

// An embedded item of a compound document. It belongs to its document's item
// list from its construction to its deletion; its own data lives in the
// document's root storage, in the sub-storage named "Embedding <item number>",
// which the item holds open. The document's archive carries only the item's
// record. While it is connected, its object (run by the server, or only its
// cached picture) works on that storage.
class COleClientItem : public CObject {
  DECLARE_SERIAL(COleClientItem)
 public:
  enum ItemState { emptyState, loadedState, openState, activeState, activeUIState };

  // The document assigns the item its number and takes it into its list.
  explicit COleClientItem(COleDocument* pContainerDoc);
  // Closes the object (without saving) and lets go of it and of the storage.
  ~COleClientItem() override;

  COleDocument* GetDocument() const { return m_pDocument; }
  DWORD GetItemNumber() const { return m_dwItemNumber; }
  // The item's sub-storage, created empty in the document's root storage on first
  // use; NULL when the document has no storage or the storage refuses it.
  IStorage* GetItemStorage();
  // An item that has never had a storage holds nothing worth writing.
  virtual BOOL IsBlank() const { return !m_bHasStorage; }
  // FALSE for an item nothing in the document refers to any more: the document
  // neither writes it nor loads its object. The base: every item is referred to.
  virtual BOOL IsReferenced() const { return TRUE; }
  // TRUE while the object holds changes its storage does not have yet.
  virtual BOOL IsModified() const;

  // ----- creation
  // Whether an item can be made from the data: embedded (its server is named
  // by an embedding format) or as a static picture.
  static BOOL CanCreateFromData(IDataObject* lpDataObject);
  static BOOL CanCreateStaticFromData(IDataObject* lpDataObject);
  static BOOL CanCreateFromData(const COleDataObject* pDataObject);
  static BOOL CanCreateStaticFromData(const COleDataObject* pDataObject);
  // The clipboard's data can become an item.
  static BOOL CanPaste();
  // The object the data's embedding formats describe, run by its server. FALSE
  // (and the item left empty) when the data names no server or the server fails.
  BOOL CreateFromData(IDataObject* lpDataObject, OLERENDER render = OLERENDER_DRAW, CLIPFORMAT cfFormat = 0,
                      LPFORMATETC lpFormatEtc = nullptr);
  // A static picture of the data: an enhanced metafile, a metafile picture, a
  // DIB or a bitmap, in that order of choice unless a format is given.
  BOOL CreateStaticFromData(IDataObject* lpDataObject, OLERENDER render = OLERENDER_DRAW, CLIPFORMAT cfFormat = 0,
                            LPFORMATETC lpFormatEtc = nullptr);
  BOOL CreateFromData(COleDataObject* pDataObject, OLERENDER render = OLERENDER_DRAW, CLIPFORMAT cfFormat = 0,
                      LPFORMATETC lpFormatEtc = nullptr);
  BOOL CreateStaticFromData(COleDataObject* pDataObject, OLERENDER render = OLERENDER_DRAW, CLIPFORMAT cfFormat = 0,
                            LPFORMATETC lpFormatEtc = nullptr);
  // A new object of the class, made by its server on the item's storage. FALSE
  // (and the item left blank) when the class has no server or the server fails.
  BOOL CreateNewItem(REFCLSID clsid, OLERENDER render = OLERENDER_DRAW, CLIPFORMAT cfFormat = 0,
                     LPFORMATETC lpFormatEtc = nullptr);
  // An object made of a file by the server its kind names. FALSE (and the item
  // left blank) when no server takes the file.
  BOOL CreateFromFile(LPCSTR lpszFileName, OLERENDER render = OLERENDER_DRAW, CLIPFORMAT cfFormat = 0,
                      LPFORMATETC lpFormatEtc = nullptr);
  // The item becomes a copy of pSrcItem, with the server's data duplicated into a
  // sub-storage of its own (changes the source holds unsaved included) and loaded
  // as the source's was. FALSE (and the item left blank) when the source is
  // blank or the copy fails.
  BOOL CreateCloneFrom(const COleClientItem* pSrcItem);

  // ----- state
  UINT GetItemState() const { return m_nItemState; }
  BOOL IsOpen() const { return m_nItemState == openState; }
  BOOL IsInPlaceActive() const { return m_nItemState == activeState || m_nItemState == activeUIState; }
  OLE_OBJTYPE GetType() const;
  // The item's object can run verbs (a server is connected, not only a picture).
  BOOL IsConnected() const { return m_lpObject != nullptr; }
  // The view the item was last activated in (in place or open), or NULL.
  CView* GetActiveView() const { return m_pView; }
  // The window of the item while it is active in place, else NULL.
  CWnd* GetInPlaceWindow();

  // ----- drawing and size
  // Draws the object into lpBounds (logical units of the DC) with the item's
  // aspect unless one is given. FALSE when there is nothing to draw.
  BOOL Draw(CDC* pDC, LPCRECT lpBounds, DVASPECT nDrawAspect = (DVASPECT)-1);
  // The object's natural size in HIMETRIC as its server (or its picture) gives
  // it; FALSE when it gives none.
  BOOL GetExtent(LPSIZE lpSize, DVASPECT nDrawAspect = (DVASPECT)-1);

  // ----- verbs and activation
  // Runs the verb with pView as the place of in-place activation. A failure is
  // reported to the user; FALSE then.
  BOOL DoVerb(LONG nVerb, CView* pView, LPMSG lpMsg = nullptr);
  // The same, throwing a COleException on failure.
  void Activate(LONG nVerb, CView* pView, LPMSG lpMsg = nullptr);
  // Ends in-place activation and closes the object's windows; its changes go
  // into its storage unless dwCloseOption is OLECLOSE_NOSAVE.
  void Close(OLECLOSE dwCloseOption = OLECLOSE_SAVEIFDIRTY);
  // Ends in-place activation (the object stays running).
  void Deactivate();
  void DeactivateUI();
  // Moves the in-place window: to lpPosRect (client units of the active view)
  // or OnGetItemPosition, clipped to lpClipRect or OnGetClipRect.
  BOOL SetItemRects(LPCRECT lpPosRect = nullptr, LPCRECT lpClipRect = nullptr);
  // Asks the server to bring the item up to date when it is not.
  BOOL UpdateLink();
  BOOL IsLinkUpToDate() const;

  // ----- the clipboard
  // The standard formats of the item for other programs, added to the data
  // source: the item as an embedded object ("Embedded Object", a copy of its
  // storage), its "Object Descriptor" (class, aspect, size, lpOffset, type
  // names) and a metafile picture of it (lpSize or its extent in HIMETRIC).
  // Links are never offered. Throws COleException when the item holds nothing.
  void GetClipboardData(COleDataSource* pDataSource, BOOL bIncludeLink = FALSE, LPPOINT lpOffset = nullptr,
                        LPSIZE lpSize = nullptr);
  // A new data source with GetClipboardData's formats; a failure deletes it
  // and is passed on.
  virtual COleDataSource* OnGetClipboardData(BOOL bIncludeLink, LPPOINT lpOffset, LPSIZE lpSize);
  // The item alone on the clipboard. Throws on failure.
  void CopyToClipboard(BOOL bIncludeLink = FALSE);

  // ----- what the container's class overrides
  // The server's notifications. The base keeps the state for OLE_CHANGED_STATE
  // and OLE_CLOSED.
  virtual void OnChange(OLE_NOTIFICATION nCode, DWORD dwParam);
  // The item's place in client units of its active view (the base: empty).
  virtual void OnGetItemPosition(CRect& rPosition);
  // The part of the view the in-place window may show (the base: its client area).
  virtual void OnGetClipRect(CRect& rClipRect);
  // The in-place server asks for a new place; the base moves its window there.
  virtual BOOL OnChangeItemPosition(const CRect& rectPos);
  // In-place activation steps; the bases keep the state.
  virtual BOOL CanActivate();
  virtual void OnActivate();
  virtual void OnActivateUI();
  virtual void OnDeactivateUI(BOOL bUndoable);
  virtual void OnDeactivate();
  // The server shows the item in its own window; the base asks nothing more.
  virtual void OnShowItem() {}

  // The record: DWORD record version, DWORD item number, DWORD advise aspects,
  // WORD moniker flag, DWORD draw aspect. Reading takes the item into the
  // archive's document and opens its sub-storage there; the document loads its
  // object once the whole file is read (only a class registered as insertable,
  // or a static picture, starts code of its own: others show the picture
  // cached with them). In the document's own file only an item that holds
  // data is written: the record of a blank one would name a sub-storage the
  // file does not have, and the save fails instead. In an archive other than
  // the document's file (the clipboard's) the item's data follows the record:
  // DWORD length and the bytes of a compound file; read back, the item is a new
  // item of the archive's document with a copy of that data.
  void Serialize(CArchive& ar) override;

  DWORD m_dwDrawAspect;    // DVASPECT_CONTENT unless the item shows another aspect
  DWORD m_dwAdviseAspect;  // aspects of the view advise connection, recorded only
  BOOL m_bMoniker;         // the container had given the item a moniker
  LPOLEOBJECT m_lpObject;  // the running object, or NULL

  enum : DWORD { dwRecordVersion = 0x00000100 };

 protected:
  COleClientItem();
  void SetItemState(UINT nState);

 private:
  friend class COleDocument;
  class CItemSite;
  class CItemFrame;
  friend class CItemSite;

  void FormatStorageName(WCHAR* szName) const;
  void OpenItemStorage(IStorage* lpRoot, BOOL bReadOnly);  // throws COleException
  void ReleaseItemStorage();
  // Into lpDest: the item's data, then committed. Throws COleException.
  void CopyItemStorage(IStorage* lpDest);
  // The item's data inside an archive that is not the document's own file.
  void WriteFlat(CArchive& ar);
  void ReadFlat(CArchive& ar);

  // Takes up an object just made or loaded on the item's storage.
  void FinishCreate(IUnknown* lpUnknown, BOOL bStatic);
  // Loads the object from the item's storage by the class it names. Throws.
  void LoadObject();
  // Closes and lets go of the object; the item is empty afterwards.
  void ReleaseObject(OLECLOSE dwCloseOption);
  // A failed creation leaves the storage as it was before.
  BOOL CreateFailed();
  // Takes up what an OleCreate call made (its result and object); a failure or
  // an object that cannot be taken up ends as CreateFailed.
  BOOL TakeCreated(HRESULT hr, IUnknown* lpUnknown);
  // Writes the object's changes into its storage. Throws COleException.
  void SaveObject();

  COleDocument* m_pDocument;
  DWORD m_dwItemNumber;
  IStorage* m_lpStorage;
  BOOL m_bHasStorage;   // stays set while the document swaps its root storage
  BOOL m_bLoadPending;  // read from the document's file, its object not loaded yet

  UINT m_nItemState;
  BOOL m_bStatic;
  CView* m_pView;
  IViewObject2* m_lpViewObject;    // the object's picture (or the cached one)
  IPersistStorage* m_lpPersist;    // whatever holds the storage open
  IOleInPlaceObject* m_lpInPlaceObject;
  DWORD m_dwConnection;            // the object's advise connection
  CItemSite* m_pSite;              // the item's face towards the server
};

// A rectangle drawn around an item to show its state: a solid or dotted border,
// and hatching inside while the item is open or active in place. The rectangle
// is in device units.
class CRectTracker {
 public:
  enum StyleFlags {
    solidLine = 1,
    dottedLine = 2,
    hatchedBorder = 4,
    resizeInside = 8,
    resizeOutside = 16,
    hatchInside = 32
  };
  CRectTracker() : m_nStyle(0) {}
  CRectTracker(LPCRECT lpSrcRect, UINT nStyle) : m_rect(*lpSrcRect), m_nStyle(nStyle) {}

  void Draw(CDC* pDC) const;

  CRect m_rect;
  UINT m_nStyle;
};

// The system's Insert Object dialog: the user picks a class registered as
// insertable (or a file) and the dialog's item is made of the choice. Links and
// icons are not offered.
class COleInsertDialog {
 public:
  enum Selection { createNewItem = 0, insertFromFile = 1 };
  explicit COleInsertDialog(DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
  // IDOK when the user chose, IDCANCEL when not, -1 when the dialog failed.
  INT_PTR DoModal();
  UINT GetSelectionType() const;
  REFCLSID GetClassID() const { return m_io.clsid; }
  CString GetPathName() const { return CString(m_szFileName); }
  // Makes pItem of the choice (a new object or one of the file); FALSE when
  // that fails.
  BOOL CreateItem(COleClientItem* pItem);

  OLEUIINSERTOBJECTA m_io;

 private:
  CWnd* m_pParentWnd;
  char m_szFileName[MAX_PATH];
};
