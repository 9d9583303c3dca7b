// Compound-file documents.
#include <string.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "ole/fwoledoc.h"
#include "ole/olestr.h"
#include "suite/win32_kit.h"

IMPLEMENT_DYNAMIC(COleDocument, CDocument)

namespace {

const DWORD kReadWrite = STGM_READWRITE | STGM_TRANSACTED | STGM_SHARE_DENY_WRITE;
const DWORD kReadOnly = STGM_READ | STGM_TRANSACTED | STGM_SHARE_DENY_NONE;

// The bytes of a compound file kept in memory. A save builds the whole new
// file here, so the system's storage code never writes to a disk that may
// fill up under it (it does not survive a failed write: it ends the program);
// only complete bytes go to disk, by plain writes whose failure is reported.
// The block grows by doubling, so a file is built in time linear in its size.
class CMemoryLockBytes final : public ILockBytes {
 public:
  CMemoryLockBytes() = default;
  CMemoryLockBytes(const CMemoryLockBytes&) = delete;
  CMemoryLockBytes& operator=(const CMemoryLockBytes&) = delete;

  const BYTE* Data() const { return m_bytes.data(); }
  size_t Size() const { return m_nSize; }

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_ILockBytes)) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    *ppv = static_cast<ILockBytes*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ::InterlockedIncrement(&m_nRefs); }
  STDMETHODIMP_(ULONG) Release() override {
    LONG nRefs = ::InterlockedDecrement(&m_nRefs);
    if (nRefs == 0) delete this;
    return nRefs;
  }

  STDMETHODIMP ReadAt(ULARGE_INTEGER ulOffset, void* pv, ULONG cb, ULONG* pcbRead) override {
    if (pv == nullptr && cb != 0) return STG_E_INVALIDPOINTER;
    ULONG nRead = 0;
    if (ulOffset.QuadPart < m_nSize) {
      ULONGLONG nLeft = m_nSize - ulOffset.QuadPart;
      nRead = nLeft < cb ? (ULONG)nLeft : cb;
      memcpy(pv, m_bytes.data() + ulOffset.QuadPart, nRead);
    }
    if (pcbRead != nullptr) *pcbRead = nRead;
    return S_OK;
  }
  STDMETHODIMP WriteAt(ULARGE_INTEGER ulOffset, const void* pv, ULONG cb, ULONG* pcbWritten) override {
    if (pcbWritten != nullptr) *pcbWritten = 0;
    if (pv == nullptr && cb != 0) return STG_E_INVALIDPOINTER;
    HRESULT hr = Reserve(ulOffset.QuadPart, cb);
    if (FAILED(hr)) return hr;
    if (cb != 0) memcpy(m_bytes.data() + ulOffset.QuadPart, pv, cb);
    if (ulOffset.QuadPart + cb > m_nSize) m_nSize = (size_t)(ulOffset.QuadPart + cb);
    if (pcbWritten != nullptr) *pcbWritten = cb;
    return S_OK;
  }
  STDMETHODIMP Flush() override { return S_OK; }
  STDMETHODIMP SetSize(ULARGE_INTEGER cb) override {
    HRESULT hr = Reserve(cb.QuadPart, 0);
    if (FAILED(hr)) return hr;
    // What a shrink cut off reads as zeros if the file grows again.
    if (cb.QuadPart < m_nSize) memset(m_bytes.data() + cb.QuadPart, 0, m_nSize - (size_t)cb.QuadPart);
    m_nSize = (size_t)cb.QuadPart;
    return S_OK;
  }
  STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  STDMETHODIMP Stat(STATSTG* pstatstg, DWORD) override {
    if (pstatstg == nullptr) return STG_E_INVALIDPOINTER;
    memset(pstatstg, 0, sizeof *pstatstg);
    pstatstg->type = STGTY_LOCKBYTES;
    pstatstg->cbSize.QuadPart = m_nSize;
    return S_OK;
  }

 private:
  ~CMemoryLockBytes() = default;
  // Room for nMore bytes at nOffset; the block at least doubles when it grows
  // (zero-filled).
  HRESULT Reserve(ULONGLONG nOffset, ULONG nMore) {
    const ULONGLONG nLimit = SIZE_MAX / 2;
    if (nOffset > nLimit || nMore > nLimit - nOffset) return STG_E_MEDIUMFULL;
    ULONGLONG nBytes = nOffset + nMore;
    if (nBytes <= m_bytes.size()) return S_OK;
    try {
      m_bytes.resize(std::max((size_t)nBytes, m_bytes.size() * 2));
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  LONG m_nRefs = 1;
  std::vector<BYTE> m_bytes;  // m_nSize of them are the file
  size_t m_nSize = 0;
};

// Writes the bytes into the file, which must take every one of them; FALSE
// with the system's last error when it does not (a full disk).
BOOL WriteWholeFile(LPCSTR lpszPath, const BYTE* pBytes, size_t nBytes) {
  suite::ScopedHandle file = suite::CreateForWriting(lpszPath);
  if (!file.ok()) return FALSE;
  while (nBytes > 0) {
    DWORD nChunk = nBytes > 0x100000 ? 0x100000 : (DWORD)nBytes;
    DWORD nWritten = 0;
    if (!::WriteFile(file.get(), pBytes, nChunk, &nWritten, nullptr)) return FALSE;
    if (nWritten != nChunk) {
      ::SetLastError(ERROR_DISK_FULL);
      return FALSE;
    }
    pBytes += nChunk;
    nBytes -= nChunk;
  }
  return file.Close();
}

[[noreturn]] void ThrowLastFileError(LPCSTR lpszPathName) {
  LONG lError = (LONG)::GetLastError();
  AfxThrowFileException(CFileException::OsErrorToException(lError), lError, lpszPathName);
}

IStorage* OpenFileStorage(const std::wstring& wPath, DWORD grfMode) {
  IStorage* lpStorage = nullptr;
  if (FAILED(::StgOpenStorage(wPath.c_str(), nullptr, grfMode, nullptr, 0, &lpStorage))) return nullptr;
  return lpStorage;
}

}  // namespace

COleDocument::COleDocument()
    : m_lpRootStg(nullptr),
      m_bReadOnly(FALSE),
      m_dwNextItemNumber(1),
      m_bTempRootPending(FALSE),
      m_lpLoadStg(nullptr),
      m_lpSaveStg(nullptr) {}

COleDocument::~COleDocument() {
  DeleteItems();
  ReleaseRoot();
}

void COleDocument::AddItem(COleClientItem* pItem) {
  if (pItem->m_pDocument != nullptr && pItem->m_pDocument != this) pItem->m_pDocument->RemoveItem(pItem);
  if (m_items.Find(pItem) == nullptr) m_items.AddTail(pItem);
  pItem->m_pDocument = this;
}

void COleDocument::RemoveItem(COleClientItem* pItem) {
  POSITION pos = m_items.Find(pItem);
  if (pos != nullptr) m_items.RemoveAt(pos);
  if (pItem->m_pDocument == this) pItem->m_pDocument = nullptr;
}

void COleDocument::DeleteItems() {
  while (!m_items.IsEmpty()) delete static_cast<COleClientItem*>(m_items.GetHead());
}

void COleDocument::UpdateModifiedFlag() {
  for (POSITION pos = GetStartPosition(); pos != nullptr;) {
    if (GetNextClientItem(pos)->IsModified()) {
      SetModifiedFlag(TRUE);
      return;
    }
  }
}

BOOL COleDocument::IsWritten(const COleClientItem* pItem) { return !pItem->IsBlank() && pItem->IsReferenced(); }

void COleDocument::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    DWORD dwCount = 0;
    for (POSITION pos = GetStartPosition(); pos != nullptr;)
      if (IsWritten(GetNextClientItem(pos))) dwCount++;
    ar << dwCount;
    for (POSITION pos = GetStartPosition(); pos != nullptr;) {
      COleClientItem* pItem = GetNextClientItem(pos);
      if (IsWritten(pItem)) ar << pItem;
    }
  } else {
    DWORD dwCount = 0;
    ar >> dwCount;
    // Every item takes at least a class reference and its record.
    ar.RequireBytes(dwCount * 20ULL);
    for (DWORD i = 0; i < dwCount; i++) {
      // Reading the item takes it into this document's list.
      if (ar.ReadOwnedObject(RUNTIME_CLASS(COleClientItem)) == nullptr)
        AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
    }
  }
}

void COleDocument::CommitItems(IStorage* lpStorage) {
  for (POSITION pos = GetStartPosition(); pos != nullptr;) {
    COleClientItem* pItem = GetNextClientItem(pos);
    if (!IsWritten(pItem)) continue;
    if (pItem->m_lpStorage == nullptr) AfxThrowOleException(E_UNEXPECTED);
    pItem->CopyItemStorage(lpStorage);
  }
}

void COleDocument::ReopenItemStorages() {
  for (POSITION pos = GetStartPosition(); pos != nullptr;) {
    COleClientItem* pItem = GetNextClientItem(pos);
    pItem->ReleaseItemStorage();
    if (pItem->IsBlank()) continue;
    try {
      if (m_lpRootStg == nullptr) AfxThrowOleException(E_UNEXPECTED);
      pItem->OpenItemStorage(m_lpRootStg, m_bReadOnly);
    } catch (CException* e) {
      e->Delete();  // the item is left blank; the document itself is still sound
      pItem->m_bHasStorage = FALSE;
    }
  }
}

void COleDocument::ReleaseRoot() {
  m_bTempRootPending = FALSE;
  for (POSITION pos = GetStartPosition(); pos != nullptr;) GetNextClientItem(pos)->ReleaseItemStorage();
  if (m_lpRootStg != nullptr) {
    m_lpRootStg->Release();
    m_lpRootStg = nullptr;
  }
}

BOOL COleDocument::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  DeleteItems();
  ReleaseRoot();
  m_dwNextItemNumber = 1;
  m_bReadOnly = FALSE;
  m_bTempRootPending = TRUE;
  return TRUE;
}

IStorage* COleDocument::GetRootStorage() {
  if (m_lpRootStg == nullptr && m_bTempRootPending) {
    m_bTempRootPending = FALSE;
    HRESULT hr = ::StgCreateDocfile(nullptr,
                                    STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_DELETEONRELEASE |
                                        STGM_TRANSACTED,
                                    0, &m_lpRootStg);
    if (FAILED(hr)) {
      // The item asking fails as any item whose storage cannot be made; the
      // next one tries again.
      m_lpRootStg = nullptr;
      m_bTempRootPending = TRUE;
    }
  }
  return m_lpRootStg;
}

namespace {

// The storage the items of a load or save use, put back however it ends.
class StorageInUse {
 public:
  StorageInUse(IStorage*& lpSlot, IStorage* lpStorage) : m_lpSlot(lpSlot), m_lpSaved(lpSlot) { lpSlot = lpStorage; }
  ~StorageInUse() { m_lpSlot = m_lpSaved; }
  StorageInUse(const StorageInUse&) = delete;
  StorageInUse& operator=(const StorageInUse&) = delete;

 private:
  IStorage*& m_lpSlot;
  IStorage* m_lpSaved;
};

}  // namespace

void COleDocument::LoadFromStorage(IStorage* lpStorage) {
  COleStreamFile file;
  CFileException fe;
  if (!file.OpenStream(lpStorage, "Contents", CFile::modeRead | CFile::shareExclusive, &fe))
    AfxThrowFileException(fe.m_cause, fe.m_lOsError);
  CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
  ar.m_pDocument = this;
  {
    // The items read open their sub-storages in the storage being read.
    StorageInUse inUse(m_lpLoadStg, lpStorage);
    try {
      Serialize(ar);
    } catch (...) {
      ar.Abort();
      throw;
    }
  }
  ar.Close();
  // Only now is it known which items the file refers to: an item nothing
  // refers to (its object was deleted) is dropped, its server never started.
  for (POSITION pos = GetStartPosition(); pos != nullptr;) {
    COleClientItem* pItem = GetNextClientItem(pos);
    if (!pItem->m_bLoadPending) continue;
    pItem->m_bLoadPending = FALSE;
    if (pItem->IsReferenced())
      pItem->LoadObject();
    else
      delete pItem;  // leaves the list; pos already points past it
  }
}

void COleDocument::SaveToStorage(IStorage* lpStorage) {
  COleStreamFile file;
  CFileException fe;
  if (!file.CreateStream(lpStorage, "Contents", CFile::modeReadWrite | CFile::shareExclusive | CFile::modeCreate,
                         &fe))
    AfxThrowFileException(fe.m_cause, fe.m_lOsError);
  CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
  ar.m_pDocument = this;
  {
    // The items write only their records here: their data goes into sub-storages.
    StorageInUse inUse(m_lpSaveStg, lpStorage);
    Serialize(ar);
  }
  ar.Close();
  // What the items' servers hold unsaved goes into the items' storages first.
  for (POSITION pos = GetStartPosition(); pos != nullptr;) {
    COleClientItem* pItem = GetNextClientItem(pos);
    if (pItem->IsModified()) pItem->SaveObject();
  }
  CommitItems(lpStorage);
}

BOOL COleDocument::OnOpenDocument(LPCSTR lpszPathName) {
  m_bReadOnly = FALSE;
  DeleteContents();
  DeleteItems();
  ReleaseRoot();
  m_dwNextItemNumber = 1;
  SetModifiedFlag(TRUE);  // dirty while it is half read
  std::wstring wPath = AfxWideOf(lpszPathName);
  HRESULT hr = ::StgOpenStorage(wPath.c_str(), nullptr, kReadWrite, nullptr, 0, &m_lpRootStg);
  if (FAILED(hr) || m_lpRootStg == nullptr) {
    m_lpRootStg = nullptr;
    hr = ::StgOpenStorage(wPath.c_str(), nullptr, kReadOnly, nullptr, 0, &m_lpRootStg);
    if (SUCCEEDED(hr) && m_lpRootStg != nullptr) m_bReadOnly = TRUE;
  }
  try {
    if (FAILED(hr) || m_lpRootStg == nullptr) {
      m_lpRootStg = nullptr;
      AfxThrowOleException(FAILED(hr) ? hr : E_FAIL);
    }
    LoadFromStorage(m_lpRootStg);
  } catch (CException* e) {
    DeleteContents();
    DeleteItems();
    ReleaseRoot();
    m_bReadOnly = FALSE;
    ReportSaveLoadException(lpszPathName, e, FALSE, IDP_FW_FAILED_TO_OPEN_DOC);
    e->Delete();
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL COleDocument::OnSaveDocument(LPCSTR lpszPathName) {
  CWaitCursor wait;
  // Every save, back to the file the document holds too, makes the complete
  // new compound file in memory, writes it under a temporary name in the
  // target's folder and then moves it over the target. The file on disk is
  // never written in place: a save that fails on the way (a full disk, a
  // read-only or busy target) leaves it as it was, byte for byte, and the
  // document as it was too.
  BOOL bHoldsTarget = m_lpRootStg != nullptr && !m_strPathName.IsEmpty() &&
                      m_strPathName.CompareNoCase(lpszPathName) == 0;
  BOOL bWasReadOnly = m_bReadOnly;
  BOOL bReleased = FALSE;
  auto* pBytes = new CMemoryLockBytes;
  suite::ReplacingFile replacing;
  try {
    IStorage* lpStorage = nullptr;
    HRESULT hr = ::StgCreateDocfileOnILockBytes(pBytes, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0,
                                                &lpStorage);
    if (FAILED(hr) || lpStorage == nullptr) AfxThrowOleException(FAILED(hr) ? hr : E_UNEXPECTED);
    try {
      // The embedded items' data is copied from the storages they have open.
      SaveToStorage(lpStorage);
      hr = lpStorage->Commit(STGC_DEFAULT);
      if (FAILED(hr)) AfxThrowOleException(hr);
    } catch (...) {
      lpStorage->Release();
      throw;
    }
    lpStorage->Release();
    if (!replacing.Begin(lpszPathName, "fw") || !WriteWholeFile(replacing.path(), pBytes->Data(), pBytes->Size()))
      ThrowLastFileError(lpszPathName);
    // The document lets go of its old file before the new one takes the name.
    if (bHoldsTarget) {
      ReleaseRoot();
      bReleased = TRUE;
    }
    if (!replacing.Commit(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) ThrowLastFileError(lpszPathName);
  } catch (CException* e) {
    replacing.Discard();  // before the report, which waits for the user
    // The old file is still there: the document takes it up again as it held it.
    if (bReleased) OpenRoot(lpszPathName, bWasReadOnly, FALSE, pBytes);
    pBytes->Release();
    ReportSaveLoadException(lpszPathName, e, TRUE, IDP_FW_FAILED_TO_SAVE_DOC);
    e->Delete();
    return FALSE;
  }
  // The document now holds the file it was saved to.
  ReleaseRoot();
  OpenRoot(lpszPathName, FALSE, TRUE, pBytes);
  pBytes->Release();
  SetModifiedFlag(FALSE);
  return TRUE;
}

void COleDocument::OpenRoot(LPCSTR lpszPathName, BOOL bReadOnly, BOOL bMayFallBackToReadOnly, ILockBytes* lpCopy) {
  std::wstring wPath = AfxWideOf(lpszPathName);
  m_bReadOnly = bReadOnly;
  m_lpRootStg = OpenFileStorage(wPath, bReadOnly ? kReadOnly : kReadWrite);
  if (m_lpRootStg == nullptr && !bReadOnly && bMayFallBackToReadOnly) {
    // Another program took the file for writing in the meantime.
    m_lpRootStg = OpenFileStorage(wPath, kReadOnly);
    if (m_lpRootStg != nullptr) m_bReadOnly = TRUE;
  }
  if (m_lpRootStg == nullptr && lpCopy != nullptr) {
    // The file will not open as it must: the items live on in the copy just
    // written, which holds the data of every one of them, until the next save.
    IStorage* lpStorage = nullptr;
    if (SUCCEEDED(::StgOpenStorageOnILockBytes(lpCopy, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                               &lpStorage)))
      m_lpRootStg = lpStorage;
  }
  ReopenItemStorages();
}

void COleDocument::OnDestroyView(CView* pView) {
  if (COleClientItem* pItem = GetInPlaceActiveItem(pView)) pItem->Deactivate();
}

void COleDocument::RemoveView(CView* pView) {
  // The view is half destroyed by now (its window went first, and with it
  // the in-place editing of its items): what the items' servers call on
  // them later must not reach it.
  for (POSITION pos = GetStartPosition(); pos != nullptr;) {
    COleClientItem* pItem = GetNextClientItem(pos);
    if (pItem->m_pView == pView) pItem->m_pView = nullptr;
  }
  CDocument::RemoveView(pView);
}

void COleDocument::OnCloseDocument() {
  // Let go of the file before the document (and maybe the object) goes.
  ReleaseRoot();
  CDocument::OnCloseDocument();
}

BOOL COleDocument::DoFileSave() {
  // A read-only document cannot be written back: ask for a new name.
  if (m_bReadOnly) return DoSave(nullptr);
  return CDocument::DoFileSave();
}

void COleDocument::OnUpdateFileSave(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_bReadOnly); }

BEGIN_MESSAGE_MAP(COleDocument, CDocument)
  ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateFileSave)
END_MESSAGE_MAP()
