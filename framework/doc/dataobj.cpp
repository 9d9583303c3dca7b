// Data on the OLE clipboard.
#include <shlobj.h>
#include <string.h>

#include "doc/fwdataobj.h"

// Offers data on the OLE clipboard and reads it from there. COleDataSource caches one medium per
// format, and SetClipboard gives its inner IDataObject to OLE; from then on the last Release
// deletes the source, so it must be made with new. Readers get copies, which leaves the cache
// intact for the next one. COleDataObject is the reading side: it holds an IDataObject, its own or
// borrowed, and turns global blocks into handles or files. OLE is started once, on the first call
// here, and later calls return the stored result.
BOOL AfxOleInit() {
  static HRESULT hrInit = ::OleInitialize(nullptr);
  return SUCCEEDED(hrInit);
}

namespace {

// The source whose data object is on the clipboard now, if any.
COleDataSource* g_pClipboardSource = nullptr;

// A copy of a global block, as GetData hands out.
HGLOBAL CopyGlobal(HGLOBAL hSource) {
  // GlobalSize may be larger than what was once asked for, so a copy can carry extra bytes at its
  // end; the data itself has to tell its length.
  SIZE_T nSize = ::GlobalSize(hSource);
  const void* pSource = ::GlobalLock(hSource);
  if (pSource == nullptr) return nullptr;
  // A movable block of zero bytes cannot be locked, so an empty source still gets one byte.
  HGLOBAL hCopy = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, nSize != 0 ? nSize : 1);
  void* pCopy = hCopy != nullptr ? ::GlobalLock(hCopy) : nullptr;
  if (pCopy != nullptr) {
    memcpy(pCopy, pSource, nSize);
    ::GlobalUnlock(hCopy);
  } else if (hCopy != nullptr) {
    ::GlobalFree(hCopy);
    hCopy = nullptr;
  }
  ::GlobalUnlock(hSource);
  return hCopy;
}

FORMATETC GlobalFormat(CLIPFORMAT cfFormat, DWORD tymed = TYMED_HGLOBAL) {
  // The index -1 asks for the whole of the data.
  FORMATETC format = {cfFormat, nullptr, DVASPECT_CONTENT, -1, tymed};
  return format;
}

// A copy of a storage, in memory, that its reader releases.
HRESULT CopyStorage(IStorage* lpSource, IStorage** ppCopy) {
  *ppCopy = nullptr;
  ILockBytes* lpBytes = nullptr;
  // TRUE ties the memory to the lock bytes, so it is freed with their last reference.
  HRESULT hr = ::CreateILockBytesOnHGlobal(nullptr, TRUE, &lpBytes);
  if (FAILED(hr)) return hr;
  IStorage* lpCopy = nullptr;
  hr = ::StgCreateDocfileOnILockBytes(lpBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &lpCopy);
  // The storage holds its own reference to the lock bytes. Dropping ours here leaves the reader
  // one object to release, and if the storage was not created the memory goes now.
  lpBytes->Release();
  if (SUCCEEDED(hr)) hr = lpSource->CopyTo(0, nullptr, nullptr, lpCopy);
  if (SUCCEEDED(hr)) hr = lpCopy->Commit(STGC_DEFAULT);
  if (FAILED(hr)) {
    if (lpCopy != nullptr) lpCopy->Release();
    return hr;
  }
  *ppCopy = lpCopy;
  return S_OK;
}

// A copy of a cached medium for a reader.
HRESULT CopyMedium(CLIPFORMAT cfFormat, const STGMEDIUM& source, STGMEDIUM* pCopy) {
  pCopy->tymed = source.tymed;
  // With no release object the receiver owns the medium and frees it itself.
  pCopy->pUnkForRelease = nullptr;
  switch (source.tymed) {
    case TYMED_HGLOBAL:
      pCopy->hGlobal = CopyGlobal(source.hGlobal);
      return pCopy->hGlobal != nullptr ? S_OK : E_OUTOFMEMORY;
    case TYMED_MFPICT:
      // The block holds a handle to a metafile, so a plain byte copy would share that metafile
      // with the cache; OleDuplicateData copies both.
      pCopy->hMetaFilePict = ::OleDuplicateData(source.hMetaFilePict, CF_METAFILEPICT, GMEM_MOVEABLE);
      return pCopy->hMetaFilePict != nullptr ? S_OK : E_OUTOFMEMORY;
    case TYMED_ENHMF:
      pCopy->hEnhMetaFile = ::CopyEnhMetaFileA(source.hEnhMetaFile, nullptr);
      return pCopy->hEnhMetaFile != nullptr ? S_OK : E_OUTOFMEMORY;
    case TYMED_ISTORAGE:
      return CopyStorage(source.pstg, &pCopy->pstg);
    default:
      (void)cfFormat;
      return DV_E_TYMED;
  }
}

}  // namespace

// The IDataObject the clipboard holds. Its references are the source's: the
// last Release deletes the source.
class COleDataSource::CDataObjectImpl : public IDataObject {
 public:
  // The count starts at 1 for the creator's reference, which SetClipboard gives up.
  explicit CDataObjectImpl(COleDataSource* pOwner) : m_pOwner(pOwner), m_nRefs(1) {}

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
      *ppv = static_cast<IDataObject*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_nRefs; }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is kept in a local because deleting the owner deletes this object too; no member
    // may be touched after that.
    ULONG nRefs = --m_nRefs;
    if (nRefs == 0) delete m_pOwner;
    return nRefs;
  }

  STDMETHODIMP GetData(FORMATETC* pFormat, STGMEDIUM* pMedium) override {
    if (pFormat == nullptr || pMedium == nullptr) return E_INVALIDARG;
    // Success here means Find has an entry for the format, so its result below is not null.
    HRESULT hr = QueryGetData(pFormat);
    if (hr != S_OK) return hr;
    return CopyMedium(pFormat->cfFormat, m_pOwner->Find(pFormat->cfFormat)->medium, pMedium);
  }
  // A cached storage is copied into the storage the reader gives.
  STDMETHODIMP GetDataHere(FORMATETC* pFormat, STGMEDIUM* pMedium) override {
    if (pFormat == nullptr || pMedium == nullptr) return E_INVALIDARG;
    HRESULT hr = QueryGetData(pFormat);
    if (hr != S_OK) return hr;
    const STGMEDIUM& cached = m_pOwner->Find(pFormat->cfFormat)->medium;
    if (cached.tymed != TYMED_ISTORAGE || pMedium->tymed != TYMED_ISTORAGE || pMedium->pstg == nullptr)
      return DATA_E_FORMATETC;
    return cached.pstg->CopyTo(0, nullptr, nullptr, pMedium->pstg);
  }
  STDMETHODIMP QueryGetData(FORMATETC* pFormat) override {
    if (pFormat == nullptr) return E_INVALIDARG;
    const CacheEntry* pEntry = m_pOwner->Find(pFormat->cfFormat);
    if (pEntry == nullptr) return DV_E_FORMATETC;
    // The request's tymed is a mask: a reader that takes a global block or a storage (1 | 8 = 9)
    // matches a cached storage (8).
    if ((pFormat->tymed & pEntry->medium.tymed) == 0) return DV_E_TYMED;
    if (pFormat->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    return S_OK;
  }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* pOut) override {
    if (pOut != nullptr) pOut->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
  }
  // Readers cannot write to the source; its cache is filled through CacheData.
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppEnum) override {
    if (ppEnum == nullptr) return E_INVALIDARG;
    *ppEnum = nullptr;
    if (dwDirection != DATADIR_GET) return E_NOTIMPL;
    std::vector<FORMATETC> formats;
    for (const CacheEntry& entry : m_pOwner->m_cache)
      formats.push_back(GlobalFormat(entry.cfFormat, entry.medium.tymed));
    // The enumerator copies the array, so the local vector may go.
    return ::SHCreateStdEnumFmtEtc((UINT)formats.size(), formats.data(), ppEnum);
  }
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

  virtual ~CDataObjectImpl() = default;

 private:
  COleDataSource* m_pOwner;
  ULONG m_nRefs;
};

COleDataSource::COleDataSource() : m_pImpl(new CDataObjectImpl(this)) {}

COleDataSource::~COleDataSource() {
  // FlushClipboard must not find a pointer to a deleted source.
  if (g_pClipboardSource == this) g_pClipboardSource = nullptr;
  for (CacheEntry& entry : m_cache) ::ReleaseStgMedium(&entry.medium);
  delete m_pImpl;
}

IDataObject* COleDataSource::GetInterface() { return m_pImpl; }

const COleDataSource::CacheEntry* COleDataSource::Find(CLIPFORMAT cfFormat) const {
  for (const CacheEntry& entry : m_cache)
    if (entry.cfFormat == cfFormat) return &entry;
  return nullptr;
}

// The source takes over the block, and the caller must not free it afterwards. The zeroed medium
// has no release object, so ReleaseStgMedium frees the block itself.
void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal) {
  STGMEDIUM medium = {};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = hGlobal;
  CacheData(cfFormat, &medium);
}

// Takes over the medium by copying the structure, not its content, so the caller must not release
// it. A second medium for the same format replaces the first, which is released.
void COleDataSource::CacheData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium) {
  for (CacheEntry& entry : m_cache) {
    if (entry.cfFormat == cfFormat) {
      ::ReleaseStgMedium(&entry.medium);
      entry.medium = *lpStgMedium;
      return;
    }
  }
  m_cache.push_back(CacheEntry{cfFormat, *lpStgMedium});
}

// After TRUE the source belongs to the clipboard and the caller must not delete it; after FALSE
// the caller still owns it.
BOOL COleDataSource::SetClipboard() {
  AfxOleInit();
  if (FAILED(::OleSetClipboard(m_pImpl))) return FALSE;
  // The clipboard took its own reference; the creator's goes, so the
  // clipboard's release is the last.
  g_pClipboardSource = this;
  m_pImpl->Release();
  return TRUE;
}

// Leaves the data on the clipboard for after the program ends, but only while our source is still
// the current one. The flush lets go of the data object, which can delete the source and clear
// g_pClipboardSource.
void COleDataSource::FlushClipboard() {
  if (g_pClipboardSource != nullptr && ::OleIsCurrentClipboard(g_pClipboardSource->m_pImpl) == S_OK)
    ::OleFlushClipboard();
}

// ----- reading -------------------------------------------------------------------------

COleDataObject::COleDataObject() : m_lpDataObject(nullptr), m_bAutoRelease(TRUE) {}

COleDataObject::~COleDataObject() { Release(); }

BOOL COleDataObject::AttachClipboard() {
  Release();
  AfxOleInit();
  IDataObject* lpDataObject = nullptr;
  if (FAILED(::OleGetClipboard(&lpDataObject)) || lpDataObject == nullptr) return FALSE;
  // OleGetClipboard returned a counted reference, so it is handed over with TRUE.
  Attach(lpDataObject, TRUE);
  return TRUE;
}

// Adds no reference: with bAutoRelease TRUE the caller's reference is taken over, with FALSE the
// pointer is borrowed and must outlive its use here.
void COleDataObject::Attach(IDataObject* lpDataObject, BOOL bAutoRelease) {
  Release();
  m_lpDataObject = lpDataObject;
  m_bAutoRelease = bAutoRelease;
}

void COleDataObject::Release() {
  if (m_lpDataObject != nullptr && m_bAutoRelease) m_lpDataObject->Release();
  m_lpDataObject = nullptr;
}

// Asks for a global block only, so a format offered just as a storage counts as not available.
BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat) {
  if (m_lpDataObject == nullptr) return FALSE;
  FORMATETC format = GlobalFormat(cfFormat);
  return m_lpDataObject->QueryGetData(&format) == S_OK;
}

// The returned block belongs to the caller, who must free it.
HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT cfFormat) {
  if (m_lpDataObject == nullptr) return nullptr;
  FORMATETC format = GlobalFormat(cfFormat);
  STGMEDIUM medium = {};
  if (m_lpDataObject->GetData(&format, &medium) != S_OK) return nullptr;
  if (medium.tymed != TYMED_HGLOBAL || medium.hGlobal == nullptr) {
    ::ReleaseStgMedium(&medium);
    return nullptr;
  }
  if (medium.pUnkForRelease == nullptr) return medium.hGlobal;  // handed over to us
  // The block still belongs to the source: keep a copy of our own.
  HGLOBAL hCopy = CopyGlobal(medium.hGlobal);
  ::ReleaseStgMedium(&medium);
  return hCopy;
}

// The caller deletes the returned file. If SetHandle throws, the block has not passed to the file,
// so both are freed here and the result is null.
CFile* COleDataObject::GetFileData(CLIPFORMAT cfFormat) {
  HGLOBAL hGlobal = GetGlobalData(cfFormat);
  if (hGlobal == nullptr) return nullptr;
  auto* pFile = new CSharedFile;
  try {
    pFile->SetHandle(hGlobal, FALSE);
  } catch (CException* e) {
    e->Delete();
    delete pFile;
    ::GlobalFree(hGlobal);
    return nullptr;
  }
  return pFile;
}
