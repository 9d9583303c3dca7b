// The shape server: class factories, the shape object with its OLE faces
// (object, data, storage, view, in-place object), its two windows, the
// clipboard data it offers, self-registration and the test hooks.
#include "shapesrv.h"

#include <olectl.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// DllMain fills this on process attach. Registering the window classes, creating both windows and
// finding the path that DllRegisterServer writes depend on it.
HINSTANCE g_hInstance = nullptr;
// Holds the library in memory together with g_live. Factory references, LockServer calls and
// living ShapeClipData objects are counted here. The last matter because a shape behind clipboard
// data is not in g_live, so without this count DllCanUnloadNow could say yes while the clipboard
// still points into this code.
LONG g_nLocks = 0;
// Goes up with each embedded shape and is not lowered when one dies, so a test can tell "created
// and gone" from "not created".
LONG g_nCreated = 0;

class ShapeObject;
// Plain pointers without references: the constructor of an embedded shape adds it and the
// destructor takes it out. The hooks act on the last element.
std::vector<ShapeObject*> g_live;  // oldest first

const wchar_t kOpenClass[] = L"SuiteShapeServerOpen";
const wchar_t kInPlaceClass[] = L"SuiteShapeServerInPlace";

// Windows returns the same number for the same format name, so asking again at each use gives
// values that can be compared.
CLIPFORMAT EmbedSourceFormat() { return (CLIPFORMAT)RegisterClipboardFormatW(L"Embed Source"); }
CLIPFORMAT ObjectDescriptorFormat() { return (CLIPFORMAT)RegisterClipboardFormatW(L"Object Descriptor"); }

// The pointer is cleared before Release runs, because Release can call back into this object,
// which must then find null and not a pointer that is being given up.
template <class T>
void ReleaseAndNull(T*& p) {
  if (p != nullptr) {
    T* q = p;
    p = nullptr;
    q->Release();
  }
}

// A packed 8 x 8 DIB of one colour whose resolution makes it `extent` large.
HGLOBAL MakeSolidDib(COLORREF color, SIZEL extent) {
  const int kSide = 8;
  // DIB rows are padded to a multiple of four bytes. Here 8 * 3 = 24 needs no padding: 24 % 4 is
  // 0, 4 - 0 is 4, and the outer % 4 turns that into 0. Without it each row would get four bytes
  // too many.
  const int stride = kSide * 3 + (4 - kSide * 3 % 4) % 4;
  HGLOBAL hDib = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + stride * kSide);
  if (hDib == nullptr) return nullptr;
  auto* info = static_cast<BITMAPINFOHEADER*>(GlobalLock(hDib));
  // GlobalAlloc was not asked for zeroed memory. The zeros matter for the fields not set below: a
  // biCompression of 0 is BI_RGB, and with that a biSizeImage of 0 is allowed.
  ZeroMemory(info, sizeof *info);
  info->biSize = sizeof *info;
  info->biWidth = kSide;
  info->biHeight = kSide;
  info->biPlanes = 1;
  info->biBitCount = 24;
  // Pixels per metre from HIMETRIC (0.01 mm): 8 pixels over cx / 100000 metres.
  info->biXPelsPerMeter = extent.cx > 0 ? MulDiv(kSide, 100000, extent.cx) : 0;
  // An extent of 2540 (25.4 mm) gives 8 * 100000 / 2540 = 314.96, which MulDiv rounds to 315
  // pixels per metre. An extent of zero or less gets 0, meaning no stated resolution, and so
  // avoids a division by zero.
  info->biYPelsPerMeter = extent.cy > 0 ? MulDiv(kSide, 100000, extent.cy) : 0;
  BYTE* bits = reinterpret_cast<BYTE*>(info + 1);
  for (int y = 0; y < kSide; y++) {
    for (int x = 0; x < kSide; x++) {
      BYTE* p = bits + y * stride + x * 3;
      // A 24-bit DIB stores blue, green, red, while a COLORREF has red in its lowest byte, so the
      // parts are taken out one by one.
      p[0] = GetBValue(color);
      p[1] = GetGValue(color);
      p[2] = GetRValue(color);
    }
  }
  GlobalUnlock(hDib);
  return hDib;
}

// A metafile picture of the shape, as containers take pictures from the clipboard.
HGLOBAL MakeMetafilePict(COLORREF color, SIZEL extent) {
  HDC hdcMeta = CreateMetaFileW(nullptr);
  if (hdcMeta == nullptr) return nullptr;
  SetWindowOrgEx(hdcMeta, 0, 0, nullptr);
  // The logical units are HIMETRIC, the same numbers as in xExt and yExt below. Mapping mode and
  // viewport are left to whoever plays the picture, as MM_ANISOTROPIC asks, so it scales to any
  // rectangle.
  SetWindowExtEx(hdcMeta, extent.cx, extent.cy, nullptr);
  HBRUSH brush = CreateSolidBrush(color);
  HGDIOBJ old = SelectObject(hdcMeta, brush);
  SelectObject(hdcMeta, GetStockObject(NULL_PEN));
  // With a null pen Rectangle leaves out the right and bottom edge, so one unit more on each side
  // is needed to fill the whole extent.
  Rectangle(hdcMeta, 0, 0, extent.cx + 1, extent.cy + 1);
  SelectObject(hdcMeta, old);
  DeleteObject(brush);
  HMETAFILE hmf = CloseMetaFile(hdcMeta);
  HGLOBAL hPict = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
  // Either half can fail alone, so the one that succeeded is freed here. After success the caller
  // owns both the memory block and the metafile inside it.
  if (hmf == nullptr || hPict == nullptr) {
    if (hmf != nullptr) DeleteMetaFile(hmf);
    if (hPict != nullptr) GlobalFree(hPict);
    return nullptr;
  }
  auto* pict = static_cast<METAFILEPICT*>(GlobalLock(hPict));
  pict->mm = MM_ANISOTROPIC;
  pict->xExt = extent.cx;
  pict->yExt = extent.cy;
  pict->hMF = hmf;
  GlobalUnlock(hPict);
  return hPict;
}

// Writes the shape's stream into a storage.
HRESULT WriteShapeStream(IStorage* pStg, COLORREF color, SIZEL extent) {
  // The stream holds one record of four DWORDs (16 bytes): mark, colour, width, height.
  // STGM_CREATE replaces a stream left by an earlier save. ReadShapeStream checks this same
  // layout, so the two must change together.
  IStream* pStream = nullptr;
  HRESULT hr = pStg->CreateStream(kShapeStream, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pStream);
  if (FAILED(hr)) return hr;
  DWORD record[4] = {kShapeMark, (DWORD)color, (DWORD)extent.cx, (DWORD)extent.cy};
  ULONG nWritten = 0;
  hr = pStream->Write(record, sizeof record, &nWritten);
  pStream->Release();
  // A write can report success and still store fewer bytes; that would leave a record
  // ReadShapeStream rejects, so it counts as a failure now.
  if (SUCCEEDED(hr) && nWritten != sizeof record) hr = STG_E_WRITEFAULT;
  return hr;
}

// Reads it back; anything but the one well-formed record is a damaged storage.
HRESULT ReadShapeStream(IStorage* pStg, COLORREF* pColor, SIZEL* pExtent) {
  IStream* pStream = nullptr;
  HRESULT hr = pStg->OpenStream(kShapeStream, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream);
  if (FAILED(hr)) return hr;
  // One DWORD more than the record has. A stream with trailing bytes then reads as more than 16
  // bytes and fails the length check, where a buffer of four would hide the excess.
  DWORD record[5] = {};
  ULONG nRead = 0;
  hr = pStream->Read(record, sizeof record, &nRead);
  pStream->Release();
  if (FAILED(hr)) return hr;
  const LONG kLargest = 1000000;  // ten metres
  // The casts make a stored value above 0x7FFFFFFF negative, so it fails the <= 0 test. The
  // results are written after all checks, so a damaged record leaves the caller's colour and
  // extent as they were.
  if (nRead != 4 * sizeof(DWORD) || record[0] != kShapeMark || (LONG)record[2] <= 0 || (LONG)record[2] > kLargest ||
      (LONG)record[3] <= 0 || (LONG)record[3] > kLargest)
    return STG_E_DOCFILECORRUPT;
  *pColor = record[1];
  pExtent->cx = (LONG)record[2];
  pExtent->cy = (LONG)record[3];
  return S_OK;
}

// One shape with a reference count shared by all its interfaces. It gets its storage through
// InitNew or Load, keeps colour and extent in memory, and writes them out in Save. At most one of
// its two windows is in use: opening ends the in-place session, and in-place activation closes the
// open window. Calls to the container can come back into the object or drop its last reference,
// which explains the temporary AddRef calls and the handles cleared before use.
class ShapeObject : public IOleObject,
                    public IDataObject,
                    public IPersistStorage,
                    public IViewObject2,
                    public IOleInPlaceObject,
                    public IOleInPlaceActiveObject {
 public:
  // A shape the server copied to the clipboard is not one that a container
  // embedded: the test hooks neither count nor reach it.
  explicit ShapeObject(REFCLSID clsid, bool bEmbedded = true) : m_clsid(clsid), m_bEmbedded(bEmbedded) {
    if (m_bEmbedded) {
      InterlockedIncrement(&g_nCreated);
      g_live.push_back(this);
    }
    // The result is not checked: on failure the holder stays null, and the methods that use it
    // test for that.
    CreateOleAdviseHolder(&m_pAdviseHolder);
  }
  virtual ~ShapeObject() {
    // The windows go first, since they carry a pointer to this object and may still get messages
    // while they are destroyed.
    DestroyWindows();
    ReleaseAndNull(m_pAdviseHolder);
    ReleaseAndNull(m_pDataAdvise);
    ReleaseAndNull(m_pViewSink);
    ReleaseAndNull(m_pSite);
    ReleaseAndNull(m_pCache);
    ReleaseAndNull(m_pStorage);
    if (m_bEmbedded) g_live.erase(std::find(g_live.begin(), g_live.end(), this));
  }

  // Starting look of a new shape: 2540 HIMETRIC units are 25.4 mm, one inch, on each side. Load
  // replaces both values; the test hooks and the window procedure read them directly.
  COLORREF m_color = RGB(0, 128, 255);
  SIZEL m_extent = {2540, 2540};
  // Stays at this value until DoVerb runs. ShapeServer_LastVerb gives the same value when there is
  // no shape.
  LONG m_nLastVerb = 0x7FFFFFFF;

  // The in-place window is tested first, as m_bUIActive has a meaning only while that window
  // exists.
  int State() const {
    if (m_hwndInPlace != nullptr) return m_bUIActive ? kShapeUIActive : kShapeInPlace;
    if (m_hwndOpen != nullptr) return kShapeOpen;
    return kShapeLoaded;
  }
  HWND Window() const { return m_hwndInPlace != nullptr ? m_hwndInPlace : m_hwndOpen; }

  // The user changed the shape.
  void Change(LONG cx, LONG cy, COLORREF color) {
    // A size of zero or less and CLR_INVALID mean "leave as it is": Change(5080, 0, CLR_INVALID)
    // only sets the width to 5080. The shape becomes dirty in any case. The cached picture is not
    // touched here; Save brings it up to date.
    if (cx > 0) m_extent.cx = cx;
    if (cy > 0) m_extent.cy = cy;
    if (color != CLR_INVALID) m_color = color;
    m_bDirty = TRUE;
    if (Window() != nullptr) InvalidateRect(Window(), nullptr, TRUE);
    SendViewChange();
  }
  BOOL RequestPosRect(const RECT* pRect) {
    // This only asks. A container that agrees calls SetObjectRects, and that moves the window.
    // Without an in-place session there is no site to ask and the answer is FALSE.
    return m_pIPSite != nullptr && SUCCEEDED(m_pIPSite->OnPosRectChange(pRect));
  }

  // A complete copy of the shape (stream, class and cached picture) in another storage.
  HRESULT SaveCopyTo(IStorage* pStg) {
    // The class goes in too, since a container that loads the storage finds the server by it. The
    // picture comes from a new cache made on the target storage, so the shape's own cache, storage
    // and dirty flag stay untouched. This also works for a shape that was given no storage, as
    // with clipboard copies.
    HRESULT hr = WriteClassStg(pStg, m_clsid);
    if (SUCCEEDED(hr)) hr = WriteShapeStream(pStg, m_color, m_extent);
    if (SUCCEEDED(hr)) {
      IPersistStorage* pCache = nullptr;
      hr = NewCache(pStg, &pCache);
      if (SUCCEEDED(hr)) {
        hr = pCache->Save(pStg, TRUE);
        pCache->Release();
      }
    }
    return hr;
  }

  // ----- IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    // IUnknown can be reached through each of the base interfaces. COM compares objects by their
    // IUnknown pointer, so it must come from the same base each time, here IOleObject.
    if (riid == IID_IUnknown || riid == IID_IOleObject)
      *ppv = static_cast<IOleObject*>(this);
    else if (riid == IID_IDataObject)
      *ppv = static_cast<IDataObject*>(this);
    else if (riid == IID_IPersistStorage || riid == IID_IPersist)
      *ppv = static_cast<IPersistStorage*>(this);
    else if (riid == IID_IViewObject || riid == IID_IViewObject2)
      *ppv = static_cast<IViewObject2*>(this);
    else if (riid == IID_IOleInPlaceObject || riid == IID_IOleWindow)
      *ppv = static_cast<IOleInPlaceObject*>(this);
    else if (riid == IID_IOleInPlaceActiveObject)
      *ppv = static_cast<IOleInPlaceActiveObject*>(this);
    else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&m_nRefs); }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is kept in a local variable because the member is gone after the delete.
    LONG n = InterlockedDecrement(&m_nRefs);
    if (n == 0) delete this;
    return n;
  }

  // ----- IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* pSite) override {
    // The new site is referenced before the old one is released: if both are the same object, the
    // other order could destroy it in between. A null site simply detaches the shape.
    if (pSite != nullptr) pSite->AddRef();
    ReleaseAndNull(m_pSite);
    m_pSite = pSite;
    return S_OK;
  }
  STDMETHODIMP GetClientSite(IOleClientSite** ppSite) override {
    if (ppSite == nullptr) return E_POINTER;
    *ppSite = m_pSite;
    if (m_pSite != nullptr) m_pSite->AddRef();
    return S_OK;
  }
  STDMETHODIMP SetHostNames(LPCOLESTR szApp, LPCOLESTR) override {
    // A wstring cannot be built from a null pointer, so a missing name becomes empty. ShowOpen
    // uses the stored name for windows created later.
    m_container = szApp != nullptr ? szApp : L"";
    if (m_hwndOpen != nullptr) SetWindowTextW(m_hwndOpen, (L"Shape in " + m_container).c_str());
    return S_OK;
  }
  STDMETHODIMP Close(DWORD dwSaveOption) override {
    AddRef();  // the container may let go of us on the way
    // Saving comes first, while site and windows are still there. Any option but OLECLOSE_NOSAVE
    // saves a dirty shape, so OLECLOSE_PROMPTIFDIRTY saves without a question.
    if (dwSaveOption != OLECLOSE_NOSAVE && m_bDirty && m_pSite != nullptr) m_pSite->SaveObject();
    InPlaceDeactivate();
    CloseOpenWindow();
    if (m_pAdviseHolder != nullptr) m_pAdviseHolder->SendOnClose();
    Release();
    return S_OK;
  }
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  STDMETHODIMP DoVerb(LONG iVerb, LPMSG, IOleClientSite* pActiveSite, LONG, HWND, LPCRECT) override {
    // Recorded before the verb runs, so a test also sees verbs that are refused or fail.
    m_nLastVerb = iVerb;
    // The site passed with the call wins; the one from SetClientSite stands in when the container
    // passes null.
    IOleClientSite* pSite = pActiveSite != nullptr ? pActiveSite : m_pSite;
    switch (iVerb) {
      case OLEIVERB_OPEN:
        InPlaceDeactivate();
        return ShowOpen();
      case OLEIVERB_HIDE:
        InPlaceDeactivate();
        CloseOpenWindow();
        return S_OK;
      case OLEIVERB_INPLACEACTIVATE:
      case OLEIVERB_UIACTIVATE:
        return ActivateInPlace(pSite, iVerb == OLEIVERB_UIACTIVATE);
      case OLEIVERB_PRIMARY:
      case OLEIVERB_SHOW:
        // An open shape is brought to the front and not pulled into the container. Otherwise
        // in-place is tried first, and the open window serves containers that have no in-place
        // site or refuse.
        if (m_hwndOpen != nullptr) return ShowOpen();
        if (SUCCEEDED(ActivateInPlace(pSite, TRUE))) return S_OK;
        return ShowOpen();
      default:
        // Negative numbers are OLE's predefined verbs, and the ones without a case above are
        // refused. An unknown positive verb, say 7, still activates the shape, and the success
        // code OLEOBJ_S_INVALIDVERB tells the container about the substitution.
        if (iVerb < 0) return E_NOTIMPL;
        // A verb we do not know runs as the primary one.
        if (FAILED(ActivateInPlace(pSite, TRUE))) ShowOpen();
        return OLEOBJ_S_INVALIDVERB;
    }
  }
  // The verbs come from the registry, so this depends on the Verb keys that DllRegisterServer
  // writes.
  STDMETHODIMP EnumVerbs(IEnumOLEVERB** ppEnum) override { return OleRegEnumVerbs(m_clsid, ppEnum); }
  STDMETHODIMP Update() override { return S_OK; }
  STDMETHODIMP IsUpToDate() override { return S_OK; }
  STDMETHODIMP GetUserClassID(CLSID* pClsid) override {
    if (pClsid == nullptr) return E_POINTER;
    *pClsid = m_clsid;
    return S_OK;
  }
  STDMETHODIMP GetUserType(DWORD dwForm, LPOLESTR* ppsz) override { return OleRegGetUserType(m_clsid, dwForm, ppsz); }
  STDMETHODIMP SetExtent(DWORD dwAspect, SIZEL* pSize) override {
    if (dwAspect != DVASPECT_CONTENT) return E_FAIL;
    if (pSize == nullptr || pSize->cx <= 0 || pSize->cy <= 0) return E_INVALIDARG;
    // Passing through Change gives a resize by the container the same dirty mark, repaint and
    // notices as a change by the user.
    Change(pSize->cx, pSize->cy, CLR_INVALID);
    return S_OK;
  }
  STDMETHODIMP GetExtent(DWORD dwAspect, SIZEL* pSize) override {
    if (pSize == nullptr) return E_POINTER;
    if (dwAspect != DVASPECT_CONTENT) return E_FAIL;
    *pSize = m_extent;
    return S_OK;
  }
  STDMETHODIMP Advise(IAdviseSink* pSink, DWORD* pConnection) override {
    return m_pAdviseHolder != nullptr ? m_pAdviseHolder->Advise(pSink, pConnection) : E_OUTOFMEMORY;
  }
  STDMETHODIMP Unadvise(DWORD dwConnection) override {
    return m_pAdviseHolder != nullptr ? m_pAdviseHolder->Unadvise(dwConnection) : E_FAIL;
  }
  STDMETHODIMP EnumAdvise(IEnumSTATDATA** ppEnum) override {
    return m_pAdviseHolder != nullptr ? m_pAdviseHolder->EnumAdvise(ppEnum) : E_FAIL;
  }
  STDMETHODIMP GetMiscStatus(DWORD, DWORD* pStatus) override {
    if (pStatus == nullptr) return E_POINTER;
    *pStatus = 0;
    return S_OK;
  }
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // ----- IDataObject: the shape as a metafile picture
  STDMETHODIMP GetData(FORMATETC* pFormat, STGMEDIUM* pMedium) override {
    // QueryGetData settles format, medium and aspect, so below only the metafile case is left.
    // Each call draws a new picture from the current colour and extent. With pUnkForRelease null,
    // the receiver owns it and frees it through ReleaseStgMedium.
    HRESULT hr = QueryGetData(pFormat);
    if (hr != S_OK) return hr;
    if (pMedium == nullptr) return E_POINTER;
    pMedium->tymed = TYMED_MFPICT;
    pMedium->hMetaFilePict = MakeMetafilePict(m_color, m_extent);
    pMedium->pUnkForRelease = nullptr;
    return pMedium->hMetaFilePict != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return DATA_E_FORMATETC; }
  STDMETHODIMP QueryGetData(FORMATETC* pFormat) override {
    if (pFormat == nullptr) return E_POINTER;
    if (pFormat->cfFormat != CF_METAFILEPICT) return DV_E_FORMATETC;
    if ((pFormat->tymed & TYMED_MFPICT) == 0) return DV_E_TYMED;
    return pFormat->dwAspect == DVASPECT_CONTENT ? S_OK : DV_E_DVASPECT;
  }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* pOut) override {
    // A null target device says that the picture is the same for every device.
    if (pOut != nullptr) pOut->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
  }
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppEnum) override {
    if (ppEnum == nullptr) return E_POINTER;
    if (dwDirection != DATADIR_GET) return E_NOTIMPL;
    FORMATETC format = {CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
    return SHCreateStdEnumFmtEtc(1, &format, ppEnum);
  }
  STDMETHODIMP DAdvise(FORMATETC* pFormat, DWORD advf, IAdviseSink* pSink, DWORD* pConnection) override {
    // The holder is made on the first request, so a shape nobody watches does without; the other
    // two methods answer for the case that it was not made.
    if (m_pDataAdvise == nullptr && FAILED(CreateDataAdviseHolder(&m_pDataAdvise))) return E_OUTOFMEMORY;
    return m_pDataAdvise->Advise(static_cast<IDataObject*>(this), pFormat, advf, pSink, pConnection);
  }
  STDMETHODIMP DUnadvise(DWORD dwConnection) override {
    return m_pDataAdvise != nullptr ? m_pDataAdvise->Unadvise(dwConnection) : OLE_E_NOCONNECTION;
  }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA** ppEnum) override {
    return m_pDataAdvise != nullptr ? m_pDataAdvise->EnumAdvise(ppEnum) : OLE_E_ADVISENOTSUPPORTED;
  }

  // ----- IPersistStorage (with the cached picture kept beside the shape's stream)
  STDMETHODIMP GetClassID(CLSID* pClsid) override { return GetUserClassID(pClsid); }
  // Both answers are success codes: S_FALSE means unchanged. A caller has to compare with S_OK and
  // not use SUCCEEDED.
  STDMETHODIMP IsDirty() override { return m_bDirty ? S_OK : S_FALSE; }
  STDMETHODIMP InitNew(IStorage* pStg) override {
    if (pStg == nullptr) return E_POINTER;
    // A held storage marks the object as initialised, so a second InitNew or Load is turned down
    // and cannot replace the cache.
    if (m_pStorage != nullptr) return CO_E_ALREADYINITIALIZED;
    HRESULT hr = NewCache(pStg, &m_pCache);
    if (FAILED(hr)) return hr;
    HoldStorage(pStg);
    // Only the cache was set up in the storage; the shape's own stream is first written by Save.
    // Marked dirty, a new shape gets saved even if nobody changes it.
    m_bDirty = TRUE;
    return S_OK;
  }
  STDMETHODIMP Load(IStorage* pStg) override {
    if (pStg == nullptr) return E_POINTER;
    if (m_pStorage != nullptr) return CO_E_ALREADYINITIALIZED;
    // The shape's record is read before a cache is made, so a damaged storage fails early with
    // nothing to undo.
    HRESULT hr = ReadShapeStream(pStg, &m_color, &m_extent);
    if (FAILED(hr)) return hr;
    hr = CreateDataCache(nullptr, m_clsid, IID_IPersistStorage, reinterpret_cast<void**>(&m_pCache));
    if (SUCCEEDED(hr)) hr = m_pCache->Load(pStg);
    if (FAILED(hr)) {
      // A cache that failed to load must not stay behind: Save takes a non-null cache as the sign
      // that the object is ready.
      ReleaseAndNull(m_pCache);
      return hr;
    }
    HoldStorage(pStg);
    m_bDirty = FALSE;
    return S_OK;
  }
  STDMETHODIMP Save(IStorage* pStg, BOOL fSameAsLoad) override {
    if (pStg == nullptr) return E_POINTER;
    // Without InitNew or Load there is no cache to write. After that the order counts:
    // UpdatePicture must run before the cache is saved, or the storage would hold the new record
    // beside the picture of the old shape.
    if (m_pCache == nullptr) return E_UNEXPECTED;
    HRESULT hr = WriteShapeStream(pStg, m_color, m_extent);
    if (SUCCEEDED(hr)) hr = UpdatePicture();
    if (SUCCEEDED(hr)) hr = m_pCache->Save(pStg, fSameAsLoad);
    // Saving a copy elsewhere leaves the shape dirty, as its own storage still lacks the changes.
    if (SUCCEEDED(hr) && fSameAsLoad) m_bDirty = FALSE;
    return hr;
  }
  STDMETHODIMP SaveCompleted(IStorage* pStgNew) override {
    // Null means that the storage already held stays in use. A new one is passed to the cache as
    // well, since the cache keeps its own hold on a storage.
    if (m_pCache != nullptr) m_pCache->SaveCompleted(pStgNew);
    if (pStgNew != nullptr) HoldStorage(pStgNew);
    if (m_pAdviseHolder != nullptr) m_pAdviseHolder->SendOnSave();
    return S_OK;
  }
  STDMETHODIMP HandsOffStorage() override {
    // Both the cache and the shape must let go, or the container could not replace the storage's
    // file. The cache object itself stays, so SaveCompleted can attach it to the next storage.
    if (m_pCache != nullptr) m_pCache->HandsOffStorage();
    ReleaseAndNull(m_pStorage);
    return S_OK;
  }

  // ----- IViewObject2
  STDMETHODIMP Draw(DWORD dwAspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdcDraw, LPCRECTL lprcBounds,
                    LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override {
    if (dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (hdcDraw == nullptr || lprcBounds == nullptr) return E_INVALIDARG;
    RECT rect = {lprcBounds->left, lprcBounds->top, lprcBounds->right, lprcBounds->bottom};
    HBRUSH brush = CreateSolidBrush(m_color);
    FillRect(hdcDraw, &rect, brush);
    DeleteObject(brush);
    return S_OK;
  }
  STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override { return S_FALSE; }
  STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* pSink) override {
    // Same order as in SetClientSite, for the case that the sink already held is passed again. A
    // null sink ends the notices.
    if (pSink != nullptr) pSink->AddRef();
    ReleaseAndNull(m_pViewSink);
    m_pViewSink = pSink;
    m_viewAspects = aspects;
    m_viewAdvf = advf;
    return S_OK;
  }
  STDMETHODIMP GetAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppSink) override {
    if (pAspects != nullptr) *pAspects = m_viewAspects;
    if (pAdvf != nullptr) *pAdvf = m_viewAdvf;
    if (ppSink != nullptr) {
      *ppSink = m_pViewSink;
      if (m_pViewSink != nullptr) m_pViewSink->AddRef();
    }
    return S_OK;
  }
  STDMETHODIMP GetExtent(DWORD dwAspect, LONG, DVTARGETDEVICE*, LPSIZEL pSize) override {
    return GetExtent(dwAspect, pSize);
  }

  // ----- IOleWindow (of both in-place faces)
  STDMETHODIMP GetWindow(HWND* phwnd) override {
    if (phwnd == nullptr) return E_POINTER;
    *phwnd = Window();
    return *phwnd != nullptr ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // ----- IOleInPlaceObject
  STDMETHODIMP InPlaceDeactivate() override {
    // Makes repeated calls harmless; Close and DoVerb call this without knowing whether the shape
    // is active in place.
    if (m_hwndInPlace == nullptr) return S_OK;
    AddRef();
    // UI deactivation has to come first, as it needs the frame, document window and site that are
    // released below.
    UIDeactivate();
    HWND hwnd = m_hwndInPlace;
    // Cleared before DestroyWindow, so anything that asks for the state during the destruction no
    // longer sees an in-place window.
    m_hwndInPlace = nullptr;
    DestroyWindow(hwnd);
    // The site's reference moves to a local variable before the site is told. If the container
    // calls back from OnInPlaceDeactivate, the members already show a finished session, and the
    // reference is still released once.
    IOleInPlaceSite* pSite = m_pIPSite;
    m_pIPSite = nullptr;
    ReleaseAndNull(m_pFrame);
    ReleaseAndNull(m_pDocWindow);
    if (pSite != nullptr) {
      pSite->OnInPlaceDeactivate();
      pSite->Release();
    }
    Release();
    return S_OK;
  }
  STDMETHODIMP UIDeactivate() override {
    if (!m_bUIActive) return S_OK;
    // The flag drops before the calls out, so a container that calls UIDeactivate again from one
    // of them returns at once. Passing null to SetActiveObject makes frame and document window
    // give up their references to this shape. FALSE tells the site that nothing is kept for undo.
    m_bUIActive = FALSE;
    if (m_pFrame != nullptr) m_pFrame->SetActiveObject(nullptr, nullptr);
    if (m_pDocWindow != nullptr) m_pDocWindow->SetActiveObject(nullptr, nullptr);
    if (m_pIPSite != nullptr) m_pIPSite->OnUIDeactivate(FALSE);
    return S_OK;
  }
  STDMETHODIMP SetObjectRects(LPCRECT pPos, LPCRECT) override {
    if (pPos == nullptr) return E_INVALIDARG;
    if (m_hwndInPlace != nullptr)
      MoveWindow(m_hwndInPlace, pPos->left, pPos->top, pPos->right - pPos->left, pPos->bottom - pPos->top, TRUE);
    return S_OK;
  }
  STDMETHODIMP ReactivateAndUndo() override { return INPLACE_E_NOTUNDOABLE; }

  // ----- IOleInPlaceActiveObject
  STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

  // The open window was closed by its user: the container gets the changes.
  void OnOpenWindowClosed() {
    // Called from the window procedure. SaveObject and SendOnClose can make the container drop its
    // last reference, so one is held until the end. After this returns, the shape may no longer
    // exist.
    AddRef();
    if (m_bDirty && m_pSite != nullptr) m_pSite->SaveObject();
    CloseOpenWindow();
    if (m_pAdviseHolder != nullptr) m_pAdviseHolder->SendOnClose();
    Release();
  }

 private:
  // Makes a cache bound to the storage, with one DIB of the current shape in it. The caller's
  // pointer is set only on success and then carries one reference; on failure the half-made cache
  // is released.
  HRESULT NewCache(IStorage* pStg, IPersistStorage** ppCache) {
    IPersistStorage* pCache = nullptr;
    HRESULT hr = CreateDataCache(nullptr, m_clsid, IID_IPersistStorage, reinterpret_cast<void**>(&pCache));
    if (SUCCEEDED(hr)) hr = pCache->InitNew(pStg);
    IOleCache* pControl = nullptr;
    if (SUCCEEDED(hr)) hr = pCache->QueryInterface(IID_IOleCache, reinterpret_cast<void**>(&pControl));
    if (SUCCEEDED(hr)) {
      FORMATETC format = {CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
      DWORD dwConnection = 0;
      hr = pControl->Cache(&format, ADVF_PRIMEFIRST, &dwConnection);
      if (SUCCEEDED(hr)) {
        STGMEDIUM medium = {TYMED_HGLOBAL};
        medium.hGlobal = MakeSolidDib(m_color, m_extent);
        // TRUE hands the memory to the cache if SetData succeeds. On failure it still belongs to
        // us and is freed on the next line.
        hr = medium.hGlobal != nullptr ? pControl->SetData(&format, &medium, TRUE) : E_OUTOFMEMORY;
        if (FAILED(hr) && medium.hGlobal != nullptr) GlobalFree(medium.hGlobal);
      }
      pControl->Release();
    }
    if (FAILED(hr)) {
      if (pCache != nullptr) pCache->Release();
      return hr;
    }
    *ppCache = pCache;
    return S_OK;
  }
  // The cached picture shows the shape as it is now.
  HRESULT UpdatePicture() {
    IOleCache* pControl = nullptr;
    HRESULT hr = m_pCache->QueryInterface(IID_IOleCache, reinterpret_cast<void**>(&pControl));
    if (FAILED(hr)) return hr;
    FORMATETC format = {CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    DWORD dwConnection = 0;
    // The result is not checked, because an entry that exists already is fine here; SetData below
    // decides whether the update worked.
    pControl->Cache(&format, ADVF_PRIMEFIRST, &dwConnection);  // already there after a load
    STGMEDIUM medium = {TYMED_HGLOBAL};
    medium.hGlobal = MakeSolidDib(m_color, m_extent);
    hr = medium.hGlobal != nullptr ? pControl->SetData(&format, &medium, TRUE) : E_OUTOFMEMORY;
    if (FAILED(hr) && medium.hGlobal != nullptr) GlobalFree(medium.hGlobal);
    pControl->Release();
    return hr;
  }
  void HoldStorage(IStorage* pStg) {
    // SaveCompleted may pass the storage that is held already, so it is referenced before the old
    // pointer is released.
    pStg->AddRef();
    ReleaseAndNull(m_pStorage);
    m_pStorage = pStg;
  }
  void SendViewChange() {
    // Two kinds of listeners: the one view sink, if it asked for the content aspect, and those
    // registered through DAdvise. The -1 stands for the whole object.
    if (m_pViewSink != nullptr && (m_viewAspects & DVASPECT_CONTENT) != 0)
      m_pViewSink->OnViewChange(DVASPECT_CONTENT, -1);
    if (m_pDataAdvise != nullptr) m_pDataAdvise->SendOnDataChange(static_cast<IDataObject*>(this), 0, 0);
  }

  HRESULT ShowOpen() {
    if (m_hwndOpen == nullptr) {
      m_hwndOpen = CreateWindowExW(0, kOpenClass, (L"Shape in " + m_container).c_str(),
                                   WS_OVERLAPPEDWINDOW, 40, 40, 240, 200, nullptr, nullptr, g_hInstance, this);
      if (m_hwndOpen == nullptr) return E_FAIL;
      // Sent only when the window is new, so it pairs with the one OnShowWindow(FALSE) in
      // CloseOpenWindow. A repeated ShowOpen just brings the window to the front.
      if (m_pSite != nullptr) m_pSite->OnShowWindow(TRUE);
    }
    ShowWindow(m_hwndOpen, SW_SHOWNORMAL);
    SetForegroundWindow(m_hwndOpen);
    if (m_pSite != nullptr) m_pSite->ShowObject();
    return S_OK;
  }
  void CloseOpenWindow() {
    if (m_hwndOpen == nullptr) return;
    HWND hwnd = m_hwndOpen;
    // Cleared first, so messages sent during the destruction find no open window, and a nested
    // call returns at once.
    m_hwndOpen = nullptr;
    DestroyWindow(hwnd);
    if (m_pSite != nullptr) m_pSite->OnShowWindow(FALSE);
  }
  HRESULT ActivateInPlace(IOleClientSite* pSite, BOOL bUIActivate) {
    if (m_hwndInPlace == nullptr) {
      if (pSite == nullptr) return E_INVALIDARG;
      IOleInPlaceSite* pIPSite = nullptr;
      if (FAILED(pSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&pIPSite)))) return E_NOINTERFACE;
      // S_FALSE is a refusal but also a success code, so the test is against S_OK.
      if (pIPSite->CanInPlaceActivate() != S_OK) {
        pIPSite->Release();
        return E_FAIL;
      }
      // The open window is closed only once the site has agreed, so a refused activation leaves an
      // open shape on the screen.
      CloseOpenWindow();
      pIPSite->OnInPlaceActivate();
      HWND hwndParent = nullptr;
      RECT pos = {}, clip = {};
      OLEINPLACEFRAMEINFO info = {sizeof info};
      IOleInPlaceFrame* pFrame = nullptr;
      IOleInPlaceUIWindow* pDocWindow = nullptr;
      if (FAILED(pIPSite->GetWindow(&hwndParent)) ||
          FAILED(pIPSite->GetWindowContext(&pFrame, &pDocWindow, &pos, &clip, &info))) {
        // The site has been told of an activation, so it must also hear of its end before the
        // attempt is given up.
        pIPSite->OnInPlaceDeactivate();
        pIPSite->Release();
        return E_FAIL;
      }
      // The references from QueryInterface and GetWindowContext pass to the members without
      // another AddRef; InPlaceDeactivate gives them back.
      m_pIPSite = pIPSite;
      m_pFrame = pFrame;
      m_pDocWindow = pDocWindow;
      m_hwndInPlace = CreateWindowExW(0, kInPlaceClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, pos.left,
                                      pos.top, pos.right - pos.left, pos.bottom - pos.top, hwndParent, nullptr,
                                      g_hInstance, this);
      if (m_hwndInPlace == nullptr) {
        InPlaceDeactivate();
        return E_FAIL;
      }
    }
    // Outside the block above, so a shape that is only in-place active can become UI active later
    // without a new window. A shape that is UI active already skips this, and the container gets
    // no second notice.
    if (bUIActivate && !m_bUIActive) {
      m_bUIActive = TRUE;
      m_pIPSite->OnUIActivate();
      if (m_pFrame != nullptr) {
        m_pFrame->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), L"Shape");
        m_pFrame->SetBorderSpace(nullptr);  // no tools of its own
      }
      if (m_pDocWindow != nullptr) m_pDocWindow->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), L"Shape");
      SetFocus(m_hwndInPlace);
    }
    return S_OK;
  }
  // The destructor's quiet way out: unlike InPlaceDeactivate and CloseOpenWindow it sends the site
  // no notices, since the object can no longer be used by the container.
  void DestroyWindows() {
    if (m_hwndInPlace != nullptr) DestroyWindow(m_hwndInPlace);
    if (m_hwndOpen != nullptr) DestroyWindow(m_hwndOpen);
    m_hwndInPlace = m_hwndOpen = nullptr;
    ReleaseAndNull(m_pFrame);
    ReleaseAndNull(m_pDocWindow);
    ReleaseAndNull(m_pIPSite);
  }

  // Starts at 1 for whoever calls new. CreateInstance drops that reference after its query;
  // ShapeClipData takes it over.
  LONG m_nRefs = 1;
  CLSID m_clsid;
  bool m_bEmbedded;
  // Set by InitNew and Change, cleared by Load and by a Save into the shape's own storage. Close
  // and OnOpenWindowClosed ask the site to save only if it is set.
  BOOL m_bDirty = FALSE;
  std::wstring m_container;
  // Held to keep the storage alive and to mark the object as initialised. Reading and writing go
  // through the storage passed to each call.
  IStorage* m_pStorage = nullptr;
  IPersistStorage* m_pCache = nullptr;
  IOleClientSite* m_pSite = nullptr;
  IOleAdviseHolder* m_pAdviseHolder = nullptr;
  IDataAdviseHolder* m_pDataAdvise = nullptr;
  IAdviseSink* m_pViewSink = nullptr;
  DWORD m_viewAspects = 0;
  DWORD m_viewAdvf = 0;
  HWND m_hwndOpen = nullptr;
  HWND m_hwndInPlace = nullptr;
  BOOL m_bUIActive = FALSE;
  // These three belong to one in-place session: ActivateInPlace sets them and InPlaceDeactivate
  // releases them. The document window may be null when the frame is the document window too.
  IOleInPlaceSite* m_pIPSite = nullptr;
  IOleInPlaceFrame* m_pFrame = nullptr;
  IOleInPlaceUIWindow* m_pDocWindow = nullptr;
};

LRESULT CALLBACK ShapeWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // CreateWindowExW was given the shape as its last argument, and this is where it is tied to the
  // window. Messages that arrive earlier find a null pointer, hence the tests below.
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* pObject = reinterpret_cast<ShapeObject*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint and EndPaint run even without a shape: they mark the area as painted, and
      // Windows would otherwise keep sending WM_PAINT.
      HDC hdc = BeginPaint(hwnd, &ps);
      if (pObject != nullptr) {
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH brush = CreateSolidBrush(pObject->m_color);
        FillRect(hdc, &client, brush);
        DeleteObject(brush);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_CLOSE:
      if (pObject != nullptr && pObject->Window() == hwnd) {
        pObject->OnOpenWindowClosed();
        // DefWindowProc would destroy the window on WM_CLOSE, so the message ends here. The shape
        // may have been deleted by the call above, and pObject must not be used again.
        return 0;
      }
      break;
    case WM_NCDESTROY:
      // Cuts the tie to the shape, so a late message cannot reach an object that is gone.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void RegisterWindowClasses() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ShapeWndProc;
  wc.hInstance = g_hInstance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kOpenClass;
  RegisterClassW(&wc);
  wc.lpszClassName = kInPlaceClass;
  RegisterClassW(&wc);
}

// When the newest shape dies, the one created before it takes its place, so two hook calls in a
// row can reach different shapes.
ShapeObject* Newest() { return g_live.empty() ? nullptr : g_live.back(); }

// What the server offers on the clipboard for one shape it copied.
class ShapeClipData : public IDataObject {
 public:
  // Takes over the caller's reference to the shape, with no AddRef of its own; the destructor
  // releases it.
  explicit ShapeClipData(ShapeObject* pShape) : m_pShape(pShape) { InterlockedIncrement(&g_nLocks); }
  virtual ~ShapeClipData() {
    // The shape goes before the lock is lifted, so the library is still held while the shape's
    // destructor runs.
    m_pShape->Release();
    InterlockedDecrement(&g_nLocks);
  }

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDataObject) {
      *ppv = static_cast<IDataObject*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&m_nRefs); }
  STDMETHODIMP_(ULONG) Release() override {
    LONG n = InterlockedDecrement(&m_nRefs);
    if (n == 0) delete this;
    return n;
  }

  STDMETHODIMP GetData(FORMATETC* pFormat, STGMEDIUM* pMedium) override {
    HRESULT hr = QueryGetData(pFormat);
    if (hr != S_OK) return hr;
    if (pMedium == nullptr) return E_POINTER;
    // Leaves an empty medium if something below fails, so the caller finds nothing to free.
    ZeroMemory(pMedium, sizeof *pMedium);
    if (pFormat->cfFormat == EmbedSourceFormat()) {
      ILockBytes* pBytes = nullptr;
      IStorage* pStg = nullptr;
      // The storage lives in memory. TRUE ties the memory block to the byte array, and the storage
      // keeps its own reference to that array. That is why pBytes can be released right after the
      // storage is created, whether or not that worked.
      hr = CreateILockBytesOnHGlobal(nullptr, TRUE, &pBytes);
      if (SUCCEEDED(hr))
        hr = StgCreateDocfileOnILockBytes(pBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &pStg);
      if (pBytes != nullptr) pBytes->Release();
      if (SUCCEEDED(hr)) hr = m_pShape->SaveCopyTo(pStg);
      if (SUCCEEDED(hr)) hr = pStg->Commit(STGC_DEFAULT);
      if (FAILED(hr)) {
        if (pStg != nullptr) pStg->Release();
        return hr;
      }
      pMedium->tymed = TYMED_ISTORAGE;
      // The reference to the storage passes to the receiver.
      pMedium->pstg = pStg;
      return S_OK;
    }
    if (pFormat->cfFormat == ObjectDescriptorFormat()) {
      pMedium->tymed = TYMED_HGLOBAL;
      pMedium->hGlobal = MakeDescriptor();
      return pMedium->hGlobal != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    return m_pShape->GetData(pFormat, pMedium);
  }
  STDMETHODIMP GetDataHere(FORMATETC* pFormat, STGMEDIUM* pMedium) override {
    if (pFormat == nullptr || pMedium == nullptr) return E_POINTER;
    // Only the embedded object can be written into something the caller supplies, and only into a
    // storage; the other formats have to be fetched with GetData.
    if (pFormat->cfFormat != EmbedSourceFormat() || pMedium->tymed != TYMED_ISTORAGE || pMedium->pstg == nullptr)
      return DV_E_FORMATETC;
    return m_pShape->SaveCopyTo(pMedium->pstg);
  }
  STDMETHODIMP QueryGetData(FORMATETC* pFormat) override {
    if (pFormat == nullptr) return E_POINTER;
    if (pFormat->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    // The two formats added here are answered first; the rest goes to the shape, which knows the
    // metafile picture. This and the list in EnumFormatEtc have to agree.
    if (pFormat->cfFormat == EmbedSourceFormat()) return (pFormat->tymed & TYMED_ISTORAGE) ? S_OK : DV_E_TYMED;
    if (pFormat->cfFormat == ObjectDescriptorFormat()) return (pFormat->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_TYMED;
    return m_pShape->QueryGetData(pFormat);
  }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* pOut) override {
    if (pOut != nullptr) pOut->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
  }
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppEnum) override {
    if (ppEnum == nullptr) return E_POINTER;
    if (dwDirection != DATADIR_GET) return E_NOTIMPL;
    FORMATETC formats[] = {{EmbedSourceFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE},
                           {ObjectDescriptorFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
                           {CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT}};
    return SHCreateStdEnumFmtEtc(3, formats, ppEnum);
  }
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  HGLOBAL MakeDescriptor() {
    LPOLESTR pszType = nullptr;
    CLSID clsid = {};
    m_pShape->GetUserClassID(&clsid);
    m_pShape->GetUserType(USERCLASSTYPE_FULL, &pszType);
    // GetUserType reads the registry and leaves the pointer null if the class has no entry; the
    // plain name then stands in. CoTaskMemFree accepts null.
    std::wstring type = pszType != nullptr ? pszType : L"Shape";
    CoTaskMemFree(pszType);
    const std::wstring source = L"Suite shape server";
    // Header and two strings, each with its terminator, in one block. For "Suite Test Shape" (16
    // characters) and the 18 of the source name that is (17 + 19) * 2 = 72 bytes after the header.
    size_t nBytes = sizeof(OBJECTDESCRIPTOR) + (type.size() + 1 + source.size() + 1) * sizeof(wchar_t);
    HGLOBAL hDesc = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nBytes);
    if (hDesc == nullptr) return nullptr;
    auto* desc = static_cast<OBJECTDESCRIPTOR*>(GlobalLock(hDesc));
    desc->cbSize = (ULONG)nBytes;
    desc->clsid = clsid;
    desc->dwDrawAspect = DVASPECT_CONTENT;
    m_pShape->GetExtent(DVASPECT_CONTENT, &desc->sizel);
    // Offsets count bytes from the start of the block. With a type name of 16 characters the
    // source name begins 17 * 2 = 34 bytes after the first string, the same place that strings +
    // 17 reaches below, where the step is a wchar_t.
    desc->dwFullUserTypeName = sizeof(OBJECTDESCRIPTOR);
    desc->dwSrcOfCopy = (DWORD)(sizeof(OBJECTDESCRIPTOR) + (type.size() + 1) * sizeof(wchar_t));
    auto* strings = reinterpret_cast<wchar_t*>(desc + 1);
    wcscpy(strings, type.c_str());
    wcscpy(strings + type.size() + 1, source.c_str());
    GlobalUnlock(hDesc);
    return hDesc;
  }

  LONG m_nRefs = 1;
  ShapeObject* m_pShape;  // owned
};

// Makes embedded shapes of one class. Each reference to a factory also counts in g_nLocks, so the
// library stays loaded as long as a client holds one. The destructor is private, which leaves
// Release as the way to end a factory.
class ShapeFactory : public IClassFactory {
 public:
  explicit ShapeFactory(REFCLSID clsid) : m_clsid(clsid) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *ppv = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override {
    InterlockedIncrement(&g_nLocks);
    return InterlockedIncrement(&m_nRefs);
  }
  STDMETHODIMP_(ULONG) Release() override {
    InterlockedDecrement(&g_nLocks);
    LONG n = InterlockedDecrement(&m_nRefs);
    if (n == 0) delete this;
    return n;
  }
  STDMETHODIMP CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (pOuter != nullptr) return CLASS_E_NOAGGREGATION;
    // The new shape starts with one reference and the query adds the caller's; Release then drops
    // the first. If the interface is not supported, that same Release deletes the shape, though
    // g_nCreated has counted it.
    ShapeObject* pObject = new ShapeObject(m_clsid);
    HRESULT hr = pObject->QueryInterface(riid, ppv);
    pObject->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL bLock) override {
    if (bLock)
      InterlockedIncrement(&g_nLocks);
    else
      InterlockedDecrement(&g_nLocks);
    return S_OK;
  }

 private:
  virtual ~ShapeFactory() = default;
  // Starts at 0, unlike the shape's count, so that every reference passes through AddRef and the
  // share in g_nLocks comes out even.
  LONG m_nRefs = 0;
  CLSID m_clsid;
};

std::string GuidText(REFCLSID clsid) {
  wchar_t wide[64] = {};
  StringFromGUID2(clsid, wide, 64);
  char text[64] = {};
  WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
  return text;
}

// A null name sets the key's default value. Missing parent keys are created on the way, and the
// stored size includes the terminating zero, as REG_SZ requires.
bool SetKey(const std::string& key, const char* name, const std::string& value) {
  HKEY hKey = nullptr;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &hKey, nullptr) !=
      ERROR_SUCCESS)
    return false;
  LONG result = RegSetValueExA(hKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               (DWORD)value.size() + 1);
  RegCloseKey(hKey);
  return result == ERROR_SUCCESS;
}

// A row of this table drives class lookup, registration and removal alike, so a new class needs
// only a row. Insertable classes also get the Insertable keys that Insert Object dialogs look for.
struct ServedClass {
  const CLSID* clsid;
  const char* name;
  const char* progId;
  bool insertable;
};
const ServedClass kClasses[] = {
    {&CLSID_SuiteShape, "Suite Test Shape", "SuiteTest.Shape.1", true},
    {&CLSID_SuiteUnlisted, "Suite Test Unlisted Shape", "SuiteTest.Unlisted.1", false},
};

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID) {
  if (dwReason == DLL_PROCESS_ATTACH) {
    // Must come before RegisterWindowClasses, which registers the classes under this handle.
    g_hInstance = hInstance;
    DisableThreadLibraryCalls(hInstance);
    RegisterWindowClasses();
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  for (const ServedClass& served : kClasses) {
    if (IsEqualCLSID(clsid, *served.clsid)) {
      ShapeFactory* pFactory = new ShapeFactory(clsid);
      // The count goes from 0 to 1 here, to 2 if the query succeeds, and back to 1 for the caller.
      // If the query fails, Release takes it to 0 and the factory is deleted.
      pFactory->AddRef();
      HRESULT hr = pFactory->QueryInterface(riid, ppv);
      pFactory->Release();
      return hr;
    }
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

// Both tests are needed: embedded shapes show up only in g_live, while factories, server locks and
// clipboard data show up only in the count.
STDAPI DllCanUnloadNow() { return g_nLocks == 0 && g_live.empty() ? S_OK : S_FALSE; }

HRESULT WINAPI DllRegisterServer() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(g_hInstance, path, MAX_PATH);
  // A length of MAX_PATH means that the path was cut off, and registering it would point COM to a
  // wrong file.
  if (length == 0 || length >= MAX_PATH) return SELFREG_E_CLASS;
  for (const ServedClass& served : kClasses) {
    std::string key = "CLSID\\" + GuidText(*served.clsid);
    // The chain stops at the first key that fails, and keys written before it stay. Several are
    // read back through OLE: the name and AuxUserType by GetUserType, the verbs by EnumVerbs.
    // "Apartment" makes COM call each shape on the thread that created it, which its windows need.
    bool ok = SetKey(key, nullptr, served.name) && SetKey(key + "\\InprocServer32", nullptr, path) &&
              SetKey(key + "\\InprocServer32", "ThreadingModel", "Apartment") &&
              SetKey(key + "\\ProgID", nullptr, served.progId) && SetKey(key + "\\Verb\\0", nullptr, "&Edit,0,2") &&
              SetKey(key + "\\Verb\\1", nullptr, "&Open,0,2") && SetKey(key + "\\AuxUserType\\2", nullptr, "Shape") &&
              SetKey(std::string(served.progId), nullptr, served.name) &&
              SetKey(std::string(served.progId) + "\\CLSID", nullptr, GuidText(*served.clsid));
    if (ok && served.insertable)
      ok = SetKey(key + "\\Insertable", nullptr, "") && SetKey(std::string(served.progId) + "\\Insertable", nullptr, "");
    if (!ok) return SELFREG_E_CLASS;
  }
  return S_OK;
}

HRESULT WINAPI DllUnregisterServer() {
  for (const ServedClass& served : kClasses) {
    // Results are ignored, so removing a class that was not or only partly registered still
    // succeeds.
    RegDeleteTreeA(HKEY_CLASSES_ROOT, ("CLSID\\" + GuidText(*served.clsid)).c_str());
    RegDeleteTreeA(HKEY_CLASSES_ROOT, served.progId);
  }
  return S_OK;
}

LONG WINAPI ShapeServer_Created() { return g_nCreated; }
LONG WINAPI ShapeServer_Alive() { return (LONG)g_live.size(); }
// From here on the hooks look at the newest embedded shape. Without one, each gives a value that
// stands for "none", so a test can call them at any time.
int WINAPI ShapeServer_State() { return Newest() != nullptr ? Newest()->State() : kShapeGone; }
COLORREF WINAPI ShapeServer_Color() { return Newest() != nullptr ? Newest()->m_color : CLR_INVALID; }
BOOL WINAPI ShapeServer_GetExtent(SIZEL* pExtent) {
  if (Newest() == nullptr || pExtent == nullptr) return FALSE;
  *pExtent = Newest()->m_extent;
  return TRUE;
}
LONG WINAPI ShapeServer_LastVerb() { return Newest() != nullptr ? Newest()->m_nLastVerb : 0x7FFFFFFF; }
HWND WINAPI ShapeServer_Window() { return Newest() != nullptr ? Newest()->Window() : nullptr; }
BOOL WINAPI ShapeServer_Change(LONG cx, LONG cy, COLORREF color) {
  if (Newest() == nullptr) return FALSE;
  Newest()->Change(cx, cy, color);
  return TRUE;
}
BOOL WINAPI ShapeServer_RequestPosRect(const RECT* pRect) {
  return Newest() != nullptr && pRect != nullptr && Newest()->RequestPosRect(pRect);
}
BOOL WINAPI ShapeServer_CopyToClipboard(REFCLSID clsid, COLORREF color, LONG cx, LONG cy) {
  // With false the shape stays out of g_live and g_nCreated. Colour and extent are set directly,
  // as nobody is listening yet and Change would skip sizes of zero or less.
  auto* pShape = new ShapeObject(clsid, false);
  pShape->m_color = color;
  pShape->m_extent = {cx, cy};
  auto* pData = new ShapeClipData(pShape);
  HRESULT hr = OleSetClipboard(pData);
  // OleSetClipboard keeps its own reference, so ours can go. If it failed, this Release deletes
  // the data object and the shape with it. The formats are produced on request, so a caller that
  // is about to end must call OleFlushClipboard first, as cliphost does.
  pData->Release();
  return SUCCEEDED(hr);
}
