// Embedded items on the clipboard: the standard formats other programs take
// an embedded object from, and items made from what a data object offers.
#include <string>

#include "ole/fwoledoc.h"
#include "ole/olestr.h"
#include "doc/fwdataobj.h"

namespace {

// Puts an embedded item on the clipboard in three forms: a copy of its storage, a descriptor block
// and a metafile picture. CopyToClipboard asks OnGetClipboardData for a filled data source, which
// GetClipboardData builds one format at a time, and then hands it to the clipboard. The storage
// copy comes first because the descriptor takes its class from it. The creation methods in between
// only unwrap a COleDataObject and pass its interface on to the overloads that do the work.
CLIPFORMAT EmbeddedObjectFormat() { return (CLIPFORMAT)::RegisterClipboardFormatA("Embedded Object"); }
CLIPFORMAT ObjectDescriptorFormat() { return (CLIPFORMAT)::RegisterClipboardFormatA("Object Descriptor"); }

// The pointer is borrowed: no reference is added, so it must not be released. A null wrapper gives
// a null interface.
IDataObject* InterfaceOf(const COleDataObject* pDataObject) {
  return pDataObject != nullptr ? pDataObject->m_lpDataObject : nullptr;
}

}  // namespace

// The IDataObject* argument selects the other overload, so this does not call itself.
BOOL COleClientItem::CanCreateFromData(const COleDataObject* pDataObject) {
  return CanCreateFromData(InterfaceOf(pDataObject));
}

BOOL COleClientItem::CanCreateStaticFromData(const COleDataObject* pDataObject) {
  return CanCreateStaticFromData(InterfaceOf(pDataObject));
}

BOOL COleClientItem::CreateFromData(COleDataObject* pDataObject, OLERENDER render, CLIPFORMAT cfFormat,
                                    LPFORMATETC lpFormatEtc) {
  return CreateFromData(InterfaceOf(pDataObject), render, cfFormat, lpFormatEtc);
}

BOOL COleClientItem::CreateStaticFromData(COleDataObject* pDataObject, OLERENDER render, CLIPFORMAT cfFormat,
                                          LPFORMATETC lpFormatEtc) {
  return CreateStaticFromData(InterfaceOf(pDataObject), render, cfFormat, lpFormatEtc);
}

// The unnamed link flag has no effect. A failure in the storage or descriptor throws, possibly
// with formats already cached; a failure to make the picture's metafile or its block just returns
// without it.
void COleClientItem::GetClipboardData(COleDataSource* pDataSource, BOOL, LPPOINT lpOffset, LPSIZE lpSize) {
  if (pDataSource == nullptr) AfxThrowOleException(E_INVALIDARG);
  if (m_lpStorage == nullptr) AfxThrowOleException(OLE_E_BLANK);
  AfxOleInit();
  // What the server holds unsaved goes along.
  if (IsModified()) SaveObject();

  // The item's storage, copied into memory.
  ILockBytes* lpBytes = nullptr;
  IStorage* lpCopy = nullptr;
  // TRUE ties the memory block to the lock bytes, so the last release frees it.
  HRESULT hr = ::CreateILockBytesOnHGlobal(nullptr, TRUE, &lpBytes);
  if (SUCCEEDED(hr))
    hr = ::StgCreateDocfileOnILockBytes(lpBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &lpCopy);
  // The new storage keeps its own reference to the lock bytes, so this one can go whether or not
  // creation succeeded.
  if (lpBytes != nullptr) lpBytes->Release();
  if (SUCCEEDED(hr)) hr = m_lpStorage->CopyTo(0, nullptr, nullptr, lpCopy);
  if (SUCCEEDED(hr)) hr = lpCopy->Commit(STGC_DEFAULT);
  if (FAILED(hr)) {
    if (lpCopy != nullptr) lpCopy->Release();
    AfxThrowOleException(hr);
  }
  CLSID clsid = CLSID_NULL;
  ::ReadClassStg(lpCopy, &clsid);
  STGMEDIUM storage = {};
  storage.tymed = TYMED_ISTORAGE;
  storage.pstg = lpCopy;
  // lpCopy is not released after this call: its reference goes along with the medium.
  pDataSource->CacheData(EmbeddedObjectFormat(), &storage);

  // The descriptor: class, aspect, size, where it was picked up, its names.
  CSize extent(0, 0);
  if (lpSize != nullptr)
    extent = *lpSize;
  else
    GetExtent(&extent);
  DWORD dwStatus = 0;
  if (m_lpObject != nullptr) m_lpObject->GetMiscStatus(m_dwDrawAspect, &dwStatus);
  LPOLESTR lpszType = nullptr;
  // The registry supplies the type name when no object is loaded or the object gives none.
  if (m_lpObject == nullptr || FAILED(m_lpObject->GetUserType(USERCLASSTYPE_FULL, &lpszType)))
    ::OleRegGetUserType(clsid, USERCLASSTYPE_FULL, &lpszType);
  std::wstring type = lpszType != nullptr ? lpszType : L"";
  ::CoTaskMemFree(lpszType);
  std::wstring source = AfxWideOf(AfxGetAppName());
  // Both names follow the structure, each with its terminator. With "Chart" and "Draw" that is 52
  // + (6 + 5) * 2 = 74 bytes, the names starting at offsets 52 and 64.
  size_t nBytes = sizeof(OBJECTDESCRIPTOR) + (type.size() + 1 + source.size() + 1) * sizeof(WCHAR);
  HGLOBAL hDescriptor = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nBytes);
  auto* pDescriptor = hDescriptor != nullptr ? static_cast<OBJECTDESCRIPTOR*>(::GlobalLock(hDescriptor)) : nullptr;
  if (pDescriptor == nullptr) {
    if (hDescriptor != nullptr) ::GlobalFree(hDescriptor);
    AfxThrowOleException(E_OUTOFMEMORY);
  }
  pDescriptor->cbSize = (ULONG)nBytes;
  pDescriptor->clsid = clsid;
  pDescriptor->dwDrawAspect = m_dwDrawAspect;
  pDescriptor->sizel.cx = extent.cx;
  pDescriptor->sizel.cy = extent.cy;
  // Without an offset the point stays 0,0, since the block was allocated zero-filled.
  if (lpOffset != nullptr) {
    pDescriptor->pointl.x = lpOffset->x;
    pDescriptor->pointl.y = lpOffset->y;
  }
  pDescriptor->dwStatus = dwStatus;
  pDescriptor->dwFullUserTypeName = sizeof(OBJECTDESCRIPTOR);
  pDescriptor->dwSrcOfCopy = (DWORD)(sizeof(OBJECTDESCRIPTOR) + (type.size() + 1) * sizeof(WCHAR));
  auto* pNames = reinterpret_cast<WCHAR*>(pDescriptor + 1);
  wcscpy(pNames, type.c_str());
  wcscpy(pNames + type.size() + 1, source.c_str());
  ::GlobalUnlock(hDescriptor);
  pDataSource->CacheGlobalData(ObjectDescriptorFormat(), hDescriptor);

  // A picture of it, for programs that only show it.
  if (extent.cx <= 0 || extent.cy <= 0) return;
  HDC hdcMeta = ::CreateMetaFileA(nullptr);
  if (hdcMeta == nullptr) return;
  ::SetWindowOrgEx(hdcMeta, 0, 0, nullptr);
  ::SetWindowExtEx(hdcMeta, extent.cx, extent.cy, nullptr);
  CDC dc;
  dc.Attach(hdcMeta);
  CRect bounds(0, 0, extent.cx, extent.cy);
  Draw(&dc, &bounds);
  // CloseMetaFile ends the handle, so dc must give it up first or its destructor would delete it
  // again.
  dc.Detach();
  HMETAFILE hMeta = ::CloseMetaFile(hdcMeta);
  HGLOBAL hPict = hMeta != nullptr ? ::GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT)) : nullptr;
  auto* pPict = hPict != nullptr ? static_cast<METAFILEPICT*>(::GlobalLock(hPict)) : nullptr;
  // Null here means any of three steps failed, so each handle is tested before it is freed.
  if (pPict == nullptr) {
    if (hPict != nullptr) ::GlobalFree(hPict);
    if (hMeta != nullptr) ::DeleteMetaFile(hMeta);
    return;
  }
  pPict->mm = MM_ANISOTROPIC;
  pPict->xExt = extent.cx;
  pPict->yExt = extent.cy;
  pPict->hMF = hMeta;
  ::GlobalUnlock(hPict);
  STGMEDIUM picture = {};
  picture.tymed = TYMED_MFPICT;
  picture.hMetaFilePict = hPict;
  pDataSource->CacheData(CF_METAFILEPICT, &picture);
}

// The caller owns the returned data source; if filling it throws, it is deleted here.
COleDataSource* COleClientItem::OnGetClipboardData(BOOL bIncludeLink, LPPOINT lpOffset, LPSIZE lpSize) {
  auto* pDataSource = new COleDataSource;
  try {
    GetClipboardData(pDataSource, bIncludeLink, lpOffset, lpSize);
  } catch (...) {
    delete pDataSource;
    throw;
  }
  return pDataSource;
}

void COleClientItem::CopyToClipboard(BOOL bIncludeLink) {
  COleDataSource* pDataSource = OnGetClipboardData(bIncludeLink, nullptr, nullptr);
  // Only a refused data source is deleted here; after success this method leaves it alone.
  if (!pDataSource->SetClipboard()) {
    delete pDataSource;
    AfxThrowOleException(CLIPBRD_E_CANT_SET);
  }
}
