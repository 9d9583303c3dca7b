// Embedded items: their storage inside the document, and the object on it.
//
// What OLE under Wine does not do as Windows does, and what this file does about it:
// - OleCreateFromData "succeeds" on data that names no server (a bare DIB, say)
//   and hands back a blank object of no class: the data is asked first
//   (OleQueryCreateFromData) and only data with an embedding format is taken.
// - OleCreateStaticFromData knows only OLERENDER_FORMAT: the item picks the
//   picture format itself, as Windows does for OLERENDER_DRAW.
// - Its clipboard cannot hand out a CF_DIB that another program put there with
//   SetClipboardData (it knows no medium for it); the bitmap the clipboard makes
//   of it can be had: CF_BITMAP is the last format tried.
// - A static object just made answers its extent with (0, 0); the same object
//   loaded back from its storage answers the picture's size: a new static item
//   is reloaded from what it saved.
#include <string>

#include "ole/fwoledoc.h"
#include "ole/olestr.h"
#include "ole/olesite.h"

// Takes an embedded item from blank to a live object on its own sub-storage, and back again. The
// creation calls refuse an item that is not blank, get the sub-storage from GetItemStorage, let
// OLE build the object on it, and end in FinishCreate, which connects it, or in CreateFailed,
// which makes the item blank again. Loading goes by the class stamped in the storage: run the
// object, show its cached picture, or connect nothing. Serialization writes a short record into
// the document's own file, but the whole storage into other archives. The activation calls drive
// the object, and the On... callbacks move the item's state through SetItemState.
IMPLEMENT_SERIAL(COleClientItem, CObject, 0)

namespace {

// Classes whose objects are pictures drawn by OLE itself: loading one starts no
// program of anybody's.
BOOL IsStaticClass(REFCLSID clsid) {
  return IsEqualCLSID(clsid, CLSID_Picture_Dib) || IsEqualCLSID(clsid, CLSID_Picture_Metafile) ||
         IsEqualCLSID(clsid, CLSID_Picture_EnhMetafile);
}

// A class its server registered as one users may insert into documents.
BOOL IsInsertableClass(REFCLSID clsid) {
  // A GUID with its braces and dashes takes 38 characters and the closing null one more, so 40 is
  // enough; 0 would mean the buffer was too short.
  WCHAR szClsid[40];
  if (::StringFromGUID2(clsid, szClsid, 40) == 0) return FALSE;
  std::wstring key = std::wstring(L"CLSID\\") + szClsid + L"\\Insertable";
  HKEY hKey = nullptr;
  // Only the presence of the key counts; a class without it is shown from its cached picture by
  // LoadObject and not run.
  if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return FALSE;
  ::RegCloseKey(hKey);
  return TRUE;
}

// The picture formats a static item can be made of, in order of choice.
const FORMATETC kStaticFormats[] = {
    {CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF},
    {CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT},
    {CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
    {CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI},
};

// The medium has to fit the format or the source refuses the request: CF_BITMAP comes as a GDI
// handle, while CF_DIB falls to the default and comes as global memory.
DWORD TymedOf(CLIPFORMAT cfFormat) {
  switch (cfFormat) {
    case CF_ENHMETAFILE: return TYMED_ENHMF;
    case CF_METAFILEPICT: return TYMED_MFPICT;
    case CF_BITMAP:
    case CF_PALETTE: return TYMED_GDI;
    default: return TYMED_HGLOBAL;
  }
}

template <class T>
void ReleaseAndNull(T*& p) {
  if (p != nullptr) {
    // The member is cleared before Release, so that a call that comes back into the item meanwhile
    // finds null and not a pointer to an object being destroyed.
    T* q = p;
    p = nullptr;
    q->Release();
  }
}

}  // namespace

// ----- construction and the item's storage -----------------------------------------------

COleClientItem::COleClientItem()
    : m_dwDrawAspect(DVASPECT_CONTENT),
      m_dwAdviseAspect(0),
      m_bMoniker(FALSE),
      m_lpObject(nullptr),
      m_pDocument(nullptr),
      m_dwItemNumber(0),
      m_lpStorage(nullptr),
      m_bHasStorage(FALSE),
      m_bLoadPending(FALSE),
      m_nItemState(emptyState),
      m_bStatic(FALSE),
      m_pView(nullptr),
      m_lpViewObject(nullptr),
      m_lpPersist(nullptr),
      m_lpInPlaceObject(nullptr),
      m_dwConnection(0),
      m_pSite(new CItemSite(this)) {}

// The default constructor runs first, so the site exists before the document gets to know the
// item. The number is taken before joining, since it names the sub-storage. Without a document the
// item keeps number 0, and GetItemStorage makes no storage for it.
COleClientItem::COleClientItem(COleDocument* pContainerDoc) : COleClientItem() {
  if (pContainerDoc != nullptr) {
    m_dwItemNumber = pContainerDoc->GetNextItemNumber();
    pContainerDoc->AddItem(this);
  }
}

COleClientItem::~COleClientItem() {
  // The object goes first, while its site and storage are still there to be called. The site is
  // reference counted and may outlive the item if something still holds it, so it is detached
  // before this reference is given up.
  ReleaseObject(OLECLOSE_NOSAVE);
  m_pSite->Detach();
  m_pSite->Release();
  ReleaseItemStorage();
  if (m_pDocument != nullptr) m_pDocument->RemoveItem(this);
}

// Item 7 lives in "Embedding 7". The longest name, with number 4294967295, takes 20 characters and
// a null, which fits the callers' buffers of 32. The same number is in the item's record, so the
// name must be formed the same way for saving and loading.
void COleClientItem::FormatStorageName(WCHAR* szName) const {
  ::wsprintfW(szName, L"Embedding %lu", (unsigned long)m_dwItemNumber);
}

void COleClientItem::ReleaseItemStorage() {
  if (m_lpStorage == nullptr) return;
  // The object lets go of the storage too; it gets the next one with SaveCompleted.
  if (m_lpPersist != nullptr) m_lpPersist->HandsOffStorage();
  // The storage is transacted and nothing is committed here: what was written since the last
  // commit is dropped with it. SaveObject must run before this if the object's changes are to be
  // kept.
  m_lpStorage->Release();
  m_lpStorage = nullptr;
}

// Throws when the sub-storage cannot be opened. The new one is opened before the old one is
// released, so a failure leaves the item with the storage and the object connection it had.
void COleClientItem::OpenItemStorage(IStorage* lpRoot, BOOL bReadOnly) {
  WCHAR szName[32];
  FormatStorageName(szName);
  DWORD grfMode = (bReadOnly ? STGM_READ : STGM_READWRITE) | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED;
  IStorage* lpStorage = nullptr;
  HRESULT hr = lpRoot->OpenStorage(szName, nullptr, grfMode, nullptr, 0, &lpStorage);
  if (FAILED(hr) || lpStorage == nullptr) AfxThrowOleException(FAILED(hr) ? hr : STG_E_FILENOTFOUND);
  ReleaseItemStorage();
  m_lpStorage = lpStorage;
  m_bHasStorage = TRUE;
  // An object that was handed off works on the storage in its new place.
  if (m_lpPersist != nullptr) m_lpPersist->SaveCompleted(m_lpStorage);
}

IStorage* COleClientItem::GetItemStorage() {
  // An item that has a storage gets that one. For one that has none, a missing document or a
  // read-only document gives null, which the creation calls take as a refusal; no item can
  // therefore be created in a read-only document.
  if (m_lpStorage != nullptr || m_pDocument == nullptr || m_pDocument->m_bReadOnly) return m_lpStorage;
  IStorage* lpRoot = m_pDocument->GetRootStorage();
  if (lpRoot == nullptr) return m_lpStorage;
  WCHAR szName[32];
  FormatStorageName(szName);
  IStorage* lpStorage = nullptr;
  // STGM_CREATE replaces an element of the same name left in the root. The storage is transacted,
  // so the object's writes reach the root only when they are committed.
  HRESULT hr = lpRoot->CreateStorage(
      szName, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_TRANSACTED, 0, 0, &lpStorage);
  if (SUCCEEDED(hr) && lpStorage != nullptr) {
    m_lpStorage = lpStorage;
    m_bHasStorage = TRUE;
  }
  return m_lpStorage;
}

// Undoes a creation at whatever step it stopped, and returns FALSE so that callers can return its
// result directly. The object is released first, then the storage it worked on, and only then is
// the element deleted from the root.
BOOL COleClientItem::CreateFailed() {
  ReleaseObject(OLECLOSE_NOSAVE);
  // The sub-storage this creation made goes again: the item is blank as before.
  ReleaseItemStorage();
  m_bHasStorage = FALSE;
  // The root is read from the member and not through GetRootStorage, which would make a temporary
  // root just to delete from it. DestroyElement's result is ignored, because there may be no such
  // element.
  if (m_pDocument != nullptr && m_pDocument->m_lpRootStg != nullptr) {
    WCHAR szName[32];
    FormatStorageName(szName);
    m_pDocument->m_lpRootStg->DestroyElement(szName);
  }
  return FALSE;
}

// Takes over the reference OLE handed out and gives it up on success and when FinishCreate throws;
// the item lives on the references FinishCreate queried for itself. Exceptions end here and come
// back as FALSE.
BOOL COleClientItem::TakeCreated(HRESULT hr, IUnknown* lpUnknown) {
  if (FAILED(hr) || lpUnknown == nullptr) return CreateFailed();
  try {
    FinishCreate(lpUnknown, FALSE);
  } catch (CException* e) {
    e->Delete();
    lpUnknown->Release();
    return CreateFailed();
  }
  lpUnknown->Release();
  return TRUE;
}

BOOL COleClientItem::CreateCloneFrom(const COleClientItem* pSrcItem) {
  // The source must have a storage to copy, and this item must be blank with no picture loaded. A
  // refusal here changes neither item.
  if (pSrcItem == nullptr || pSrcItem == this || pSrcItem->m_lpStorage == nullptr || !IsBlank() ||
      m_lpViewObject != nullptr)
    return FALSE;
  // What the source's server holds unsaved belongs to the copy as well.
  if (pSrcItem->IsModified()) {
    try {
      // Saving writes into the source's storage, hence the cast. If it fails the clone is given up
      // before this item has made a storage of its own.
      const_cast<COleClientItem*>(pSrcItem)->SaveObject();
    } catch (CException* e) {
      e->Delete();
      return FALSE;
    }
  }
  IStorage* lpStorage = GetItemStorage();
  if (lpStorage == nullptr) return FALSE;
  if (FAILED(pSrcItem->m_lpStorage->CopyTo(0, nullptr, nullptr, lpStorage))) return CreateFailed();
  // The aspect is set before LoadObject because FinishCreate asks for view notifications on this
  // very aspect.
  m_dwDrawAspect = pSrcItem->m_dwDrawAspect;
  try {
    LoadObject();
  } catch (CException* e) {
    e->Delete();
    return CreateFailed();
  }
  return TRUE;
}

// Needs m_lpStorage to be set, as it is not checked here. The copy gets the name made from the
// item's own number, by which Serialize finds it again on loading. The copy is released on failure
// too, before the error is thrown.
void COleClientItem::CopyItemStorage(IStorage* lpDest) {
  WCHAR szName[32];
  FormatStorageName(szName);
  IStorage* lpCopy = nullptr;
  HRESULT hr = lpDest->CreateStorage(szName, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, 0, &lpCopy);
  if (SUCCEEDED(hr)) hr = m_lpStorage->CopyTo(0, nullptr, nullptr, lpCopy);
  if (SUCCEEDED(hr)) hr = lpCopy->Commit(STGC_DEFAULT);
  if (lpCopy != nullptr) lpCopy->Release();
  if (FAILED(hr)) AfxThrowOleException(hr);
}

void COleClientItem::Serialize(CArchive& ar) {
  // Without an OLE document behind the archive, storing still works, in the flat form; loading
  // throws, since a loaded item must have a document to belong to.
  COleDocument* pDoc = ar.m_pDocument != nullptr && ar.m_pDocument->IsKindOf(RUNTIME_CLASS(COleDocument))
                           ? static_cast<COleDocument*>(ar.m_pDocument)
                           : nullptr;
  if (ar.IsStoring()) {
    if (m_lpViewObject != nullptr) {
      DWORD dwAspects = 0;
      // The aspects are asked from the view object afresh; if it cannot tell, the value last known
      // is written.
      if (SUCCEEDED(m_lpViewObject->GetAdvise(&dwAspects, nullptr, nullptr))) m_dwAdviseAspect = dwAspects;
    }
    BOOL bInFile = pDoc != nullptr && pDoc->m_lpSaveStg != nullptr;
    // m_lpSaveStg is set only while the document's own file is written. A blank item has no
    // sub-storage to go with its record, and the file could then not be read back: OpenItemStorage
    // would throw.
    if (bInFile && IsBlank()) AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
    ar << DWORD(dwRecordVersion) << m_dwItemNumber << m_dwAdviseAspect << WORD(m_bMoniker ? 1 : 0)
       << m_dwDrawAspect;
    // Outside the document's own file (the clipboard) the item's data goes along.
    if (!bInFile) WriteFlat(ar);
    return;
  }
  if (pDoc == nullptr) AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
  // Mirrors the choice made on storing: m_lpLoadStg is set only while the document's file is being
  // read, so without it the item's data must follow in the archive.
  BOOL bFlat = pDoc->m_lpLoadStg == nullptr;
  DWORD dwVersion = 0;
  DWORD dwItemNumber = 0;
  WORD wMoniker = 0;
  ar >> dwVersion;
  // The version is checked before the other fields are read, as their layout holds only for this
  // version.
  if (dwVersion != dwRecordVersion) AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
  ar >> dwItemNumber >> m_dwAdviseAspect >> wMoniker >> m_dwDrawAspect;
  m_bMoniker = wMoniker != 0;
  if (bFlat) {
    // A new item of this document: its own number, its data from the archive.
    m_dwItemNumber = pDoc->GetNextItemNumber();
    // The item must belong to the document before ReadFlat runs, because GetItemStorage gives no
    // storage to an item without one. The number read from the archive is dropped, as it may
    // already be taken here.
    pDoc->AddItem(this);
    ReadFlat(ar);
    return;
  }
  // Two items cannot share one sub-storage, and the numbers given to new items must
  // not wrap round to those of the items read.
  if (dwItemNumber == 0xFFFFFFFF) AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
  for (POSITION pos = pDoc->GetStartPosition(); pos != nullptr;)
    if (pDoc->GetNextClientItem(pos)->m_dwItemNumber == dwItemNumber)
      AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
  m_dwItemNumber = dwItemNumber;
  pDoc->AddItem(this);
  // New items are numbered above every item read.
  if (dwItemNumber >= pDoc->m_dwNextItemNumber) pDoc->m_dwNextItemNumber = dwItemNumber + 1;
  OpenItemStorage(pDoc->m_lpLoadStg, pDoc->m_bReadOnly);
  m_bLoadPending = TRUE;
}

// The flat form: DWORD length, then that many bytes of a compound file holding
// the item's storage (length 0: the item holds nothing).
void COleClientItem::WriteFlat(CArchive& ar) {
  if (m_lpStorage == nullptr) {
    ar << DWORD(0);
    return;
  }
  // The server's unsaved changes are brought into the storage first, as only the storage is copied
  // below.
  if (IsModified()) SaveObject();
  ILockBytes* lpBytes = nullptr;
  IStorage* lpFlat = nullptr;
  // TRUE makes the byte array own its memory block, which goes with the last Release. That is why
  // hGlobal is not freed in this method, and why lpBytes is held until the bytes are written.
  HRESULT hr = ::CreateILockBytesOnHGlobal(nullptr, TRUE, &lpBytes);
  if (SUCCEEDED(hr))
    hr = ::StgCreateDocfileOnILockBytes(lpBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &lpFlat);
  if (SUCCEEDED(hr)) hr = m_lpStorage->CopyTo(0, nullptr, nullptr, lpFlat);
  if (SUCCEEDED(hr)) hr = lpFlat->Commit(STGC_DEFAULT);
  if (lpFlat != nullptr) lpFlat->Release();
  STATSTG stat = {};
  HGLOBAL hGlobal = nullptr;
  // The length is taken from the byte array, since the size of the memory block itself may be
  // larger than what the file uses.
  if (SUCCEEDED(hr)) hr = lpBytes->Stat(&stat, STATFLAG_NONAME);
  if (SUCCEEDED(hr)) hr = ::GetHGlobalFromILockBytes(lpBytes, &hGlobal);
  // The length is written as a DWORD, so a compound file of 4 GB or more is refused and not cut
  // short.
  if (SUCCEEDED(hr) && stat.cbSize.QuadPart > 0xFFFFFFFFull) hr = STG_E_MEDIUMFULL;
  const void* pBytes = SUCCEEDED(hr) ? ::GlobalLock(hGlobal) : nullptr;
  if (SUCCEEDED(hr) && pBytes == nullptr) hr = E_OUTOFMEMORY;
  if (FAILED(hr)) {
    if (lpBytes != nullptr) lpBytes->Release();
    AfxThrowOleException(hr);
  }
  DWORD nBytes = (DWORD)stat.cbSize.QuadPart;
  try {
    ar << nBytes;
    // Writing may throw; the handler unlocks the block, releases the byte array and passes the
    // exception on unchanged.
    ar.Write(pBytes, nBytes);
  } catch (...) {
    ::GlobalUnlock(hGlobal);
    lpBytes->Release();
    throw;
  }
  ::GlobalUnlock(hGlobal);
  lpBytes->Release();
}

void COleClientItem::ReadFlat(CArchive& ar) {
  DWORD nBytes = 0;
  ar >> nBytes;
  // Length 0 is what WriteFlat puts down for an item without storage: the item stays blank and no
  // sub-storage is made.
  if (nBytes == 0) return;
  ar.RequireBytes(nBytes);
  // The block must be movable, as CreateILockBytesOnHGlobal requires. It belongs to this method
  // until that call succeeds, so the failure paths up to there free it by hand.
  HGLOBAL hGlobal = ::GlobalAlloc(GMEM_MOVEABLE, nBytes);
  void* pBytes = hGlobal != nullptr ? ::GlobalLock(hGlobal) : nullptr;
  if (pBytes == nullptr) {
    if (hGlobal != nullptr) ::GlobalFree(hGlobal);
    AfxThrowMemoryException();
  }
  try {
    ar.ReadExact(pBytes, nBytes);
  } catch (...) {
    ::GlobalUnlock(hGlobal);
    ::GlobalFree(hGlobal);
    throw;
  }
  ::GlobalUnlock(hGlobal);
  ILockBytes* lpBytes = nullptr;
  HRESULT hr = ::CreateILockBytesOnHGlobal(hGlobal, TRUE, &lpBytes);
  if (FAILED(hr)) {
    ::GlobalFree(hGlobal);
    AfxThrowOleException(hr);
  }
  IStorage* lpFlat = nullptr;
  hr = ::StgOpenStorageOnILockBytes(lpBytes, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &lpFlat);
  // The opened storage holds its own reference to the byte array, so the memory stays until lpFlat
  // is released.
  lpBytes->Release();
  if (FAILED(hr) || lpFlat == nullptr) AfxThrowOleException(FAILED(hr) ? hr : STG_E_INVALIDHEADER);
  IStorage* lpStorage = GetItemStorage();
  // No storage to copy into, as in a read-only document, is turned into an error code so that it
  // takes the same way out as a failed copy.
  hr = lpStorage != nullptr ? lpFlat->CopyTo(0, nullptr, nullptr, lpStorage) : E_ACCESSDENIED;
  lpFlat->Release();
  try {
    // Thrown inside the try so that a failed copy and a failed load are cleaned up alike. The item
    // is then blank, but nothing here takes it off the document's list.
    if (FAILED(hr)) AfxThrowOleException(hr);
    LoadObject();
  } catch (...) {
    CreateFailed();
    throw;
  }
}

// ----- the object ------------------------------------------------------------------------

void COleClientItem::LoadObject() {
  // Connects the item to what its storage holds, going by the class stamped there. A picture class
  // or an insertable class is loaded as an object; other classes get only their cached picture.
  // Errors are thrown, and the callers clean up.
  AfxOleInit();
  CLSID clsid = CLSID_NULL;
  HRESULT hr = ::ReadClassStg(m_lpStorage, &clsid);
  if (FAILED(hr)) AfxThrowOleException(hr);
  // A storage that names no class holds nothing a server made: nothing to connect.
  if (IsEqualCLSID(clsid, CLSID_NULL)) return;
  BOOL bStatic = IsStaticClass(clsid);
  if (bStatic || IsInsertableClass(clsid)) {
    IUnknown* lpUnknown = nullptr;
    hr = ::OleLoad(m_lpStorage, IID_IUnknown, m_pSite->ClientSite(), reinterpret_cast<void**>(&lpUnknown));
    if (FAILED(hr) || lpUnknown == nullptr) AfxThrowOleException(FAILED(hr) ? hr : E_UNEXPECTED);
    try {
      // FinishCreate queries its own references, so the one from OleLoad is released whether it
      // succeeds or throws.
      FinishCreate(lpUnknown, bStatic);
    } catch (...) {
      lpUnknown->Release();
      throw;
    }
    lpUnknown->Release();
    return;
  }
  // Any other class a document names is not started: the picture its server
  // cached beside its data is shown, by OLE's own cache.
  IPersistStorage* lpCache = nullptr;
  hr = ::CreateDataCache(nullptr, clsid, IID_IPersistStorage, reinterpret_cast<void**>(&lpCache));
  if (SUCCEEDED(hr)) hr = lpCache->Load(m_lpStorage);
  IViewObject2* lpView = nullptr;
  if (SUCCEEDED(hr)) hr = lpCache->QueryInterface(IID_IViewObject2, reinterpret_cast<void**>(&lpView));
  if (FAILED(hr)) {
    if (lpCache != nullptr) lpCache->Release();
    AfxThrowOleException(hr);
  }
  // Both references pass to the members as they are. m_lpObject stays null, and that marks a
  // picture without a server: IsModified answers FALSE, SaveObject does nothing and Activate
  // throws, while Draw and GetExtent work through the view object.
  m_lpPersist = lpCache;
  m_lpViewObject = lpView;
  m_bStatic = FALSE;
  m_nItemState = loadedState;
}

void COleClientItem::FinishCreate(IUnknown* lpUnknown, BOOL bStatic) {
  // The item cannot do without IOleObject and IPersistStorage; if either is missing, what was
  // obtained is released again and the error thrown. lpUnknown itself stays the caller's to
  // release.
  HRESULT hr = lpUnknown->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&m_lpObject));
  if (SUCCEEDED(hr)) hr = lpUnknown->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&m_lpPersist));
  if (FAILED(hr)) {
    ReleaseObject(OLECLOSE_NOSAVE);
    AfxThrowOleException(hr);
  }
  if (FAILED(lpUnknown->QueryInterface(IID_IViewObject2, reinterpret_cast<void**>(&m_lpViewObject))))
    m_lpViewObject = nullptr;  // drawn through OleDraw then
  m_bStatic = bStatic;
  ::OleSetContainedObject(m_lpObject, TRUE);
  CString strTitle = m_pDocument != nullptr ? m_pDocument->GetTitle() : CString();
  m_lpObject->SetHostNames(AfxWideOf(AfxGetAppName()).c_str(), AfxWideOf(strTitle).c_str());
  // The connection number is kept because ReleaseObject needs it to end the notifications.
  m_lpObject->Advise(m_pSite->AdviseSink(), &m_dwConnection);
  if (m_lpViewObject != nullptr) m_lpViewObject->SetAdvise(m_dwDrawAspect, 0, m_pSite->AdviseSink());
  m_nItemState = loadedState;
}

void COleClientItem::ReleaseObject(OLECLOSE dwCloseOption) {
  // Notifications are cut before Close, so that closing does not report back to an item on its way
  // out, and the site is taken away before the last references go. The block is skipped for a
  // cached picture, which has no object and was given no advise sink.
  if (m_lpObject != nullptr) {
    if (m_lpInPlaceObject != nullptr) m_lpInPlaceObject->InPlaceDeactivate();
    if (m_dwConnection != 0) m_lpObject->Unadvise(m_dwConnection);
    m_dwConnection = 0;
    if (m_lpViewObject != nullptr) m_lpViewObject->SetAdvise(m_dwDrawAspect, 0, nullptr);
    m_lpObject->Close(dwCloseOption);
    m_lpObject->SetClientSite(nullptr);
  }
  ReleaseAndNull(m_lpInPlaceObject);
  ReleaseAndNull(m_lpViewObject);
  ReleaseAndNull(m_lpPersist);
  ReleaseAndNull(m_lpObject);
  // The state is set directly and not through SetItemState, so OnChange is not called. The item
  // may be in its destructor here.
  m_nItemState = emptyState;
  m_bStatic = FALSE;
  m_pView = nullptr;
}

void COleClientItem::SaveObject() {
  // A picture shown from the cache is never changed: only a running object saves.
  if (m_lpObject == nullptr || m_lpPersist == nullptr || m_lpStorage == nullptr) return;
  // TRUE says the target is the storage the object was loaded from. OleSave also commits that
  // storage, so the changes outlast its release.
  HRESULT hr = ::OleSave(m_lpPersist, m_lpStorage, TRUE);
  // After a save the object may not write to its storage until SaveCompleted is called, so this
  // comes before the error check. Null means it goes on with the storage it has.
  m_lpPersist->SaveCompleted(nullptr);
  if (FAILED(hr)) AfxThrowOleException(hr);
}

BOOL COleClientItem::IsModified() const {
  // IsDirty answers S_FALSE for an unchanged object, which is a success code too, so only S_OK
  // itself counts as modified.
  return m_lpObject != nullptr && m_lpPersist != nullptr && m_lpPersist->IsDirty() == S_OK;
}

OLE_OBJTYPE COleClientItem::GetType() const {
  // Static is asked first, because a static item has an object as well. A picture shown only from
  // the cache still counts as embedded.
  if (m_bStatic) return OT_STATIC;
  return m_lpViewObject != nullptr || m_lpObject != nullptr ? OT_EMBEDDED : OT_UNKNOWN;
}

// ----- creation from data ----------------------------------------------------------------

BOOL COleClientItem::CanCreateFromData(IDataObject* lpDataObject) {
  AfxOleInit();
  // For data that allows only a static object OLE answers OLE_S_STATIC, also a success code, so a
  // SUCCEEDED test would let it through.
  return lpDataObject != nullptr && ::OleQueryCreateFromData(lpDataObject) == S_OK;
}

BOOL COleClientItem::CanCreateStaticFromData(IDataObject* lpDataObject) {
  if (lpDataObject == nullptr) return FALSE;
  // Each format is copied because QueryGetData takes a pointer it may write through, and the table
  // is constant.
  for (FORMATETC format : kStaticFormats)
    if (lpDataObject->QueryGetData(&format) == S_OK) return TRUE;
  return FALSE;
}

BOOL COleClientItem::CanPaste() {
  AfxOleInit();
  IDataObject* lpDataObject = nullptr;
  if (FAILED(::OleGetClipboard(&lpDataObject)) || lpDataObject == nullptr) return FALSE;
  BOOL bCan = CanCreateFromData(lpDataObject) || CanCreateStaticFromData(lpDataObject);
  lpDataObject->Release();
  return bCan;
}

BOOL COleClientItem::CreateFromData(IDataObject* lpDataObject, OLERENDER render, CLIPFORMAT cfFormat,
                                    LPFORMATETC lpFormatEtc) {
  AfxOleInit();
  if (m_lpObject != nullptr || m_lpViewObject != nullptr || !IsBlank()) return FALSE;
  // Asked before GetItemStorage, so that unusable data leaves neither a sub-storage nor a
  // temporary root behind.
  if (!CanCreateFromData(lpDataObject)) return FALSE;
  IStorage* lpStorage = GetItemStorage();
  if (lpStorage == nullptr) return FALSE;
  FORMATETC format = {cfFormat, nullptr, DVASPECT_CONTENT, -1, TymedOf(cfFormat)};
  // A format description from the caller wins. Otherwise a nonzero cfFormat is wrapped into one,
  // CF_DIB for instance with TYMED_HGLOBAL; with neither given the pointer stays null and render
  // alone goes to OLE.
  if (lpFormatEtc == nullptr && cfFormat != 0) lpFormatEtc = &format;
  IUnknown* lpUnknown = nullptr;
  HRESULT hr = ::OleCreateFromData(lpDataObject, IID_IUnknown, render, lpFormatEtc, m_pSite->ClientSite(),
                                   lpStorage, reinterpret_cast<void**>(&lpUnknown));
  return TakeCreated(hr, lpUnknown);
}

BOOL COleClientItem::CreateNewItem(REFCLSID clsid, OLERENDER render, CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc) {
  AfxOleInit();
  if (m_lpObject != nullptr || m_lpViewObject != nullptr || !IsBlank()) return FALSE;
  IStorage* lpStorage = GetItemStorage();
  if (lpStorage == nullptr) return FALSE;
  FORMATETC format = {cfFormat, nullptr, DVASPECT_CONTENT, -1, TymedOf(cfFormat)};
  if (lpFormatEtc == nullptr && cfFormat != 0) lpFormatEtc = &format;
  IUnknown* lpUnknown = nullptr;
  HRESULT hr = ::OleCreate(clsid, IID_IUnknown, render, lpFormatEtc, m_pSite->ClientSite(), lpStorage,
                           reinterpret_cast<void**>(&lpUnknown));
  return TakeCreated(hr, lpUnknown);
}

BOOL COleClientItem::CreateFromFile(LPCSTR lpszFileName, OLERENDER render, CLIPFORMAT cfFormat,
                                    LPFORMATETC lpFormatEtc) {
  AfxOleInit();
  // An empty path is refused along with a null one, before a storage is made for it.
  if (m_lpObject != nullptr || m_lpViewObject != nullptr || !IsBlank() || lpszFileName == nullptr ||
      *lpszFileName == '\0')
    return FALSE;
  IStorage* lpStorage = GetItemStorage();
  if (lpStorage == nullptr) return FALSE;
  FORMATETC format = {cfFormat, nullptr, DVASPECT_CONTENT, -1, TymedOf(cfFormat)};
  if (lpFormatEtc == nullptr && cfFormat != 0) lpFormatEtc = &format;
  IUnknown* lpUnknown = nullptr;
  // OleCreateFromFile wants CLSID_NULL here and works out the class from the file itself. The
  // converted path lives until the call returns.
  HRESULT hr = ::OleCreateFromFile(CLSID_NULL, AfxWideOf(lpszFileName).c_str(), IID_IUnknown, render, lpFormatEtc,
                                   m_pSite->ClientSite(), lpStorage, reinterpret_cast<void**>(&lpUnknown));
  return TakeCreated(hr, lpUnknown);
}

BOOL COleClientItem::CreateStaticFromData(IDataObject* lpDataObject, OLERENDER, CLIPFORMAT cfFormat,
                                          LPFORMATETC lpFormatEtc) {
  AfxOleInit();
  if (m_lpObject != nullptr || m_lpViewObject != nullptr || !IsBlank() || lpDataObject == nullptr) return FALSE;
  IStorage* lpStorage = GetItemStorage();
  if (lpStorage == nullptr) return FALSE;
  // Four places match the four entries of kStaticFormats; a format added there needs a place here
  // too. The render argument is ignored, since every try below uses OLERENDER_FORMAT.
  FORMATETC chosen[4];
  int nChoices = 0;
  if (lpFormatEtc != nullptr) {
    chosen[nChoices++] = *lpFormatEtc;
  } else if (cfFormat != 0) {
    chosen[nChoices++] = FORMATETC{cfFormat, nullptr, DVASPECT_CONTENT, -1, TymedOf(cfFormat)};
  } else {
    for (const FORMATETC& format : kStaticFormats) chosen[nChoices++] = format;
  }
  // The first format that yields a loaded object wins. If the source offers CF_DIB and CF_BITMAP,
  // both metafile entries are skipped, the DIB is tried at i = 2, and the bitmap only if that
  // fails.
  for (int i = 0; i < nChoices; i++) {
    FORMATETC format = chosen[i];
    if (lpDataObject->QueryGetData(&format) != S_OK) continue;
    IUnknown* lpUnknown = nullptr;
    HRESULT hr = ::OleCreateStaticFromData(lpDataObject, IID_IUnknown, OLERENDER_FORMAT, &format,
                                           m_pSite->ClientSite(), lpStorage, reinterpret_cast<void**>(&lpUnknown));
    if (SUCCEEDED(hr) && lpUnknown != nullptr) {
      // The picture is taken up as it will be after the document is read back.
      IPersistStorage* lpPersist = nullptr;
      if (SUCCEEDED(lpUnknown->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&lpPersist)))) {
        hr = ::OleSave(lpPersist, lpStorage, TRUE);
        lpPersist->SaveCompleted(nullptr);
        lpPersist->Release();
      }
      IOleObject* lpObject = nullptr;
      if (SUCCEEDED(lpUnknown->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&lpObject)))) {
        // The first object is closed and cut off from the site before LoadObject puts its
        // successor on the same storage and site.
        lpObject->Close(OLECLOSE_NOSAVE);
        lpObject->SetClientSite(nullptr);
        lpObject->Release();
      }
      lpUnknown->Release();
      if (SUCCEEDED(hr)) {
        try {
          LoadObject();
          // LoadObject can return without an object, for instance when the storage names no class;
          // that counts as a failed try.
          if (m_lpObject != nullptr) return TRUE;
        } catch (CException* e) {
          e->Delete();
        }
        ReleaseObject(OLECLOSE_NOSAVE);
      }
    }
    // Whatever the failed try wrote goes before the next one.
    lpStorage->Revert();
  }
  return CreateFailed();
}

// ----- drawing and size ------------------------------------------------------------------

BOOL COleClientItem::Draw(CDC* pDC, LPCRECT lpBounds, DVASPECT nDrawAspect) {
  if (pDC == nullptr || lpBounds == nullptr) return FALSE;
  // An aspect of -1 stands for the item's own; GetExtent follows the same rule.
  DWORD dwAspect = nDrawAspect == (DVASPECT)-1 ? m_dwDrawAspect : (DWORD)nDrawAspect;
  RECTL bounds = {lpBounds->left, lpBounds->top, lpBounds->right, lpBounds->bottom};
  HRESULT hr = E_FAIL;
  // The view object draws when there is one, which covers cached pictures too; OleDraw serves
  // objects that gave no IViewObject2. A blank item leaves E_FAIL standing and the result is
  // FALSE.
  if (m_lpViewObject != nullptr)
    hr = m_lpViewObject->Draw(dwAspect, -1, nullptr, nullptr, nullptr, pDC->m_hDC, &bounds, nullptr, nullptr, 0);
  else if (m_lpObject != nullptr)
    hr = ::OleDraw(m_lpObject, dwAspect, pDC->m_hDC, lpBounds);
  return SUCCEEDED(hr);
}

BOOL COleClientItem::GetExtent(LPSIZE lpSize, DVASPECT nDrawAspect) {
  if (lpSize == nullptr) return FALSE;
  DWORD dwAspect = nDrawAspect == (DVASPECT)-1 ? m_dwDrawAspect : (DWORD)nDrawAspect;
  SIZEL size = {0, 0};
  HRESULT hr = E_FAIL;
  // Here the object is asked first and the view object only if that fails, so a cached picture,
  // which has no object, still has a size. The size is in HIMETRIC units, and lpSize is left
  // untouched on failure.
  if (m_lpObject != nullptr) hr = m_lpObject->GetExtent(dwAspect, &size);
  if (FAILED(hr) && m_lpViewObject != nullptr) hr = m_lpViewObject->GetExtent(dwAspect, -1, nullptr, &size);
  if (FAILED(hr)) return FALSE;
  lpSize->cx = size.cx;
  lpSize->cy = size.cy;
  return TRUE;
}

// ----- verbs and activation --------------------------------------------------------------

void COleClientItem::Activate(LONG nVerb, CView* pView, LPMSG lpMsg) {
  // A picture only cached (its class is not one to start) has no server to run.
  if (m_lpObject == nullptr) AfxThrowOleException(CO_E_APPNOTFOUND);
  if (m_bStatic) AfxThrowOleException(OLE_E_STATIC);
  // Set before the verb runs, because the object may activate in place during DoVerb, and
  // OnGetClipRect needs the view by then.
  m_pView = pView;
  CRect rectPos;
  OnGetItemPosition(rectPos);
  HWND hwndParent = pView != nullptr ? pView->GetSafeHwnd() : nullptr;
  HRESULT hr = m_lpObject->DoVerb(nVerb, lpMsg, m_pSite->ClientSite(), -1, hwndParent, &rectPos);
  // Only failure codes throw. Success codes that carry a remark, such as OLEOBJ_S_INVALIDVERB,
  // count as done.
  if (FAILED(hr)) AfxThrowOleException(hr);
}

BOOL COleClientItem::DoVerb(LONG nVerb, CView* pView, LPMSG lpMsg) {
  try {
    Activate(nVerb, pView, lpMsg);
  } catch (CException* e) {
    // The code is taken from the exception before it is deleted, as it chooses the message below.
    SCODE sc = COleException::Process(e);
    e->Delete();
    AfxMessageBox(sc == OLE_E_STATIC ? IDP_FW_STATIC_OBJECT : IDP_FW_FAILED_TO_LAUNCH, MB_ICONEXCLAMATION);
    return FALSE;
  }
  return TRUE;
}

void COleClientItem::Close(OLECLOSE dwCloseOption) {
  if (m_lpObject == nullptr) return;
  if (m_lpInPlaceObject != nullptr) m_lpInPlaceObject->InPlaceDeactivate();
  m_lpObject->Close(dwCloseOption);
  // Unlike ReleaseObject, this keeps the object's pointers, so the item can be activated again. An
  // item already emptied is not put back to loaded.
  if (m_nItemState != emptyState) SetItemState(loadedState);
}

void COleClientItem::Deactivate() {
  if (m_lpInPlaceObject != nullptr) m_lpInPlaceObject->InPlaceDeactivate();
}

void COleClientItem::DeactivateUI() {
  if (m_lpInPlaceObject != nullptr && m_nItemState == activeUIState) m_lpInPlaceObject->UIDeactivate();
}

CWnd* COleClientItem::GetInPlaceWindow() {
  if (!IsInPlaceActive() || m_lpInPlaceObject == nullptr) return nullptr;
  HWND hwnd = nullptr;
  if (FAILED(m_lpInPlaceObject->GetWindow(&hwnd)) || hwnd == nullptr) return nullptr;
  return CWnd::FromHandle(hwnd);
}

BOOL COleClientItem::SetItemRects(LPCRECT lpPosRect, LPCRECT lpClipRect) {
  // Does nothing for an item that is not in place. A rectangle left null is filled by the item's
  // own overridable, so a caller may give just the one it knows.
  if (m_lpInPlaceObject == nullptr) return FALSE;
  CRect rectPos, rectClip;
  if (lpPosRect != nullptr)
    rectPos = *lpPosRect;
  else
    OnGetItemPosition(rectPos);
  if (lpClipRect != nullptr)
    rectClip = *lpClipRect;
  else
    OnGetClipRect(rectClip);
  return SUCCEEDED(m_lpInPlaceObject->SetObjectRects(&rectPos, &rectClip));
}

// An item without an object counts as up to date, while UpdateLink answers FALSE for it; a failed
// query counts as out of date.
BOOL COleClientItem::IsLinkUpToDate() const { return m_lpObject == nullptr || m_lpObject->IsUpToDate() == S_OK; }

BOOL COleClientItem::UpdateLink() {
  if (m_lpObject == nullptr) return FALSE;
  if (IsLinkUpToDate()) return TRUE;
  return SUCCEEDED(m_lpObject->Update());
}

void COleClientItem::SetItemState(UINT nState) {
  // Setting the state it already has is not reported, so OnChange hears only of real changes. The
  // new state is stored first, and an override of OnChange sees it.
  if (m_nItemState == nState) return;
  m_nItemState = nState;
  OnChange(OLE_CHANGED_STATE, nState);
}

// ----- overridables ----------------------------------------------------------------------

void COleClientItem::OnChange(OLE_NOTIFICATION nCode, DWORD) {
  // A changed or saved item is a change of its document's.
  if ((nCode == OLE_CHANGED || nCode == OLE_SAVED) && m_pDocument != nullptr) m_pDocument->SetModifiedFlag(TRUE);
}

void COleClientItem::OnGetItemPosition(CRect& rPosition) { rPosition.SetRectEmpty(); }

void COleClientItem::OnGetClipRect(CRect& rClipRect) {
  // Without a view that has a window the clip rectangle stays empty; otherwise it is the view's
  // whole client area.
  rClipRect.SetRectEmpty();
  if (m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr) ::GetClientRect(m_pView->GetSafeHwnd(), &rClipRect);
}

// The position the object asks for is granted by handing it straight back, with the clip rectangle
// from OnGetClipRect. An override can change or refuse it.
BOOL COleClientItem::OnChangeItemPosition(const CRect& rectPos) { return SetItemRects(&rectPos); }

BOOL COleClientItem::CanActivate() { return TRUE; }

// The four callbacks walk the state up and down: active, UI active, back to active when the UI
// goes, then loaded. Losing the UI does not end in-place activation.
void COleClientItem::OnActivate() { SetItemState(activeState); }

void COleClientItem::OnActivateUI() { SetItemState(activeUIState); }

void COleClientItem::OnDeactivateUI(BOOL) { SetItemState(activeState); }

void COleClientItem::OnDeactivate() { SetItemState(loadedState); }

// ----- the document's side ---------------------------------------------------------------

COleClientItem* COleDocument::GetInPlaceActiveItem(CWnd* pWnd) {
  for (POSITION pos = GetStartPosition(); pos != nullptr;) {
    COleClientItem* pItem = GetNextClientItem(pos);
    // The first match in list order is returned. An item's view is the one last passed to
    // Activate, so an item active in another view is passed over unless pWnd is null.
    if (pItem->IsInPlaceActive() && (pWnd == nullptr || pItem->m_pView == pWnd)) return pItem;
  }
  return nullptr;
}
