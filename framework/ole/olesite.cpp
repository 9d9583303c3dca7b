// What a server calls on its container: the item's client site, advise sink
// and in-place site, and the in-place frame.
#include "ole/olesite.h"

// ----- COleClientItem::CItemSite ----------------------------------------------------------

STDMETHODIMP COleClientItem::CItemSite::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  // IOleClientSite, IAdviseSink and IOleInPlaceSite each bring their own IUnknown, so a bare cast
  // to IUnknown would be ambiguous. IID_IUnknown is answered with the IOleClientSite face each
  // time, because COM compares that pointer to tell whether two interfaces belong to one object.
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite))
    *ppv = static_cast<IOleClientSite*>(this);
  else if (IsEqualIID(riid, IID_IAdviseSink))
    *ppv = static_cast<IAdviseSink*>(this);
  else if (IsEqualIID(riid, IID_IOleInPlaceSite) || IsEqualIID(riid, IID_IOleWindow))
    *ppv = static_cast<IOleInPlaceSite*>(this);
  else {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // One count covers all three faces, so a reference taken through one may be given back through
  // another.
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) COleClientItem::CItemSite::Release() {
  // The count starts at 1 for whoever created the site. The result is kept in a local because
  // m_nRefs is gone once the object has deleted itself.
  LONG nRefs = ::InterlockedDecrement(&m_nRefs);
  if (nRefs == 0) delete this;
  return nRefs;
}

STDMETHODIMP COleClientItem::CItemSite::SaveObject() {
  if (m_pItem == nullptr) return E_UNEXPECTED;
  // A C++ exception must not cross a COM call into the server, so it ends here and goes back as a
  // status code. The code is taken from the exception before Delete frees it.
  try {
    m_pItem->SaveObject();
  } catch (CException* e) {
    SCODE sc = COleException::Process(e);
    e->Delete();
    return sc;
  }
  // Reached only when the save went through; after a failure the item hears of no OLE_SAVED.
  m_pItem->OnChange(OLE_SAVED, 0);
  return S_OK;
}

STDMETHODIMP COleClientItem::CItemSite::GetMoniker(DWORD, DWORD, IMoniker** ppmk) {
  // Items are embedded, never linked: nobody needs a name for them.
  if (ppmk != nullptr) *ppmk = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP COleClientItem::CItemSite::GetContainer(IOleContainer** ppContainer) {
  if (ppContainer != nullptr) *ppContainer = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP COleClientItem::CItemSite::ShowObject() {
  if (m_pItem == nullptr) return E_UNEXPECTED;
  m_pItem->OnShowItem();
  return S_OK;
}

STDMETHODIMP COleClientItem::CItemSite::OnShowWindow(BOOL fShow) {
  if (m_pItem == nullptr) return E_UNEXPECTED;
  // Hiding the window takes back only what showing it set: an item that has meanwhile left
  // openState keeps its state.
  if (fShow)
    m_pItem->SetItemState(openState);
  else if (m_pItem->GetItemState() == openState)
    m_pItem->SetItemState(loadedState);
  return S_OK;
}

STDMETHODIMP_(void) COleClientItem::CItemSite::OnViewChange(DWORD dwAspect, LONG) {
  if (m_pItem != nullptr) m_pItem->OnChange(OLE_CHANGED, dwAspect);
}

STDMETHODIMP_(void) COleClientItem::CItemSite::OnRename(IMoniker*) {
  if (m_pItem != nullptr) m_pItem->OnChange(OLE_RENAMED, 0);
}

STDMETHODIMP_(void) COleClientItem::CItemSite::OnSave() {
  if (m_pItem != nullptr) m_pItem->OnChange(OLE_SAVED, 0);
}

STDMETHODIMP_(void) COleClientItem::CItemSite::OnClose() {
  if (m_pItem == nullptr) return;
  // An item that is still empty has nothing loaded, so it stays empty. The state is set before
  // OnChange, so a handler of OLE_CLOSED already finds the item loaded.
  if (m_pItem->GetItemState() != emptyState) m_pItem->SetItemState(loadedState);
  m_pItem->OnChange(OLE_CLOSED, 0);
}

STDMETHODIMP COleClientItem::CItemSite::GetWindow(HWND* phwnd) {
  if (phwnd == nullptr) return E_POINTER;
  *phwnd = m_pItem != nullptr && m_pItem->m_pView != nullptr ? m_pItem->m_pView->GetSafeHwnd() : nullptr;
  return *phwnd != nullptr ? S_OK : E_FAIL;
}

STDMETHODIMP COleClientItem::CItemSite::CanInPlaceActivate() {
  // S_FALSE is the answer for "not in place" and is a success code, so a server has to compare
  // with S_OK. Without a view window there is nothing to be the parent of the server's window.
  if (m_pItem == nullptr || m_pItem->m_pView == nullptr || m_pItem->m_pView->GetSafeHwnd() == nullptr) return S_FALSE;
  // Only the content of an item is edited where it lies (not its icon).
  if (m_pItem->m_dwDrawAspect != DVASPECT_CONTENT) return S_FALSE;
  return m_pItem->CanActivate() ? S_OK : S_FALSE;
}

STDMETHODIMP COleClientItem::CItemSite::OnInPlaceActivate() {
  if (m_pItem == nullptr || m_pItem->m_lpObject == nullptr) return E_UNEXPECTED;
  // The pointer is fetched once and kept until OnInPlaceDeactivate. The test keeps a repeated call
  // from taking a second reference that nobody would release.
  if (m_pItem->m_lpInPlaceObject == nullptr) {
    HRESULT hr = m_pItem->m_lpObject->QueryInterface(IID_IOleInPlaceObject,
                                                     reinterpret_cast<void**>(&m_pItem->m_lpInPlaceObject));
    // OnActivate is not called for an object that has no in-place interface.
    if (FAILED(hr)) return hr;
  }
  m_pItem->OnActivate();
  return S_OK;
}

STDMETHODIMP COleClientItem::CItemSite::OnUIActivate() {
  if (m_pItem == nullptr) return E_UNEXPECTED;
  m_pItem->OnActivateUI();
  return S_OK;
}

STDMETHODIMP COleClientItem::CItemSite::GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                                          LPRECT lprcPosRect, LPRECT lprcClipRect,
                                                          LPOLEINPLACEFRAMEINFO lpFrameInfo) {
  // Both results are cleared before any check can fail, so a server that gets an error never finds
  // a stale pointer in them.
  if (ppFrame != nullptr) *ppFrame = nullptr;
  if (ppDoc != nullptr) *ppDoc = nullptr;  // one document per frame: no document window of its own
  if (ppFrame == nullptr || lprcPosRect == nullptr || lprcClipRect == nullptr) return E_POINTER;
  if (m_pItem == nullptr || m_pItem->m_pView == nullptr) return E_UNEXPECTED;
  HWND hwndView = m_pItem->m_pView->GetSafeHwnd();
  CFrameWnd* pFrame = m_pItem->m_pView->GetParentFrame();
  // A view outside any frame window falls back on the topmost window above it.
  HWND hwndFrame = pFrame != nullptr ? pFrame->GetSafeHwnd() : ::GetAncestor(hwndView, GA_ROOT);
  CRect rectPos, rectClip;
  m_pItem->OnGetItemPosition(rectPos);
  m_pItem->OnGetClipRect(rectClip);
  *lprcPosRect = rectPos;
  *lprcClipRect = rectClip;
  // The frame info is optional. No accelerator table and a count of 0 tell the server that the
  // container has no shortcut keys to be looked up.
  if (lpFrameInfo != nullptr) {
    lpFrameInfo->fMDIApp = FALSE;
    lpFrameInfo->hwndFrame = hwndFrame;
    lpFrameInfo->haccel = nullptr;
    lpFrameInfo->cAccelEntries = 0;
  }
  *ppFrame = new CItemFrame(hwndFrame);
  // The new frame starts with one reference, which now belongs to the server. Each call makes a
  // frame of its own, so the active object set in one is not seen by another.
  return S_OK;
}

STDMETHODIMP COleClientItem::CItemSite::OnUIDeactivate(BOOL fUndoable) {
  if (m_pItem == nullptr) return E_UNEXPECTED;
  m_pItem->OnDeactivateUI(fUndoable);
  return S_OK;
}

STDMETHODIMP COleClientItem::CItemSite::OnInPlaceDeactivate() {
  if (m_pItem == nullptr) return E_UNEXPECTED;
  // The item is told first, while m_lpInPlaceObject is still held; only then is the reference from
  // OnInPlaceActivate given back.
  m_pItem->OnDeactivate();
  if (m_pItem->m_lpInPlaceObject != nullptr) {
    m_pItem->m_lpInPlaceObject->Release();
    m_pItem->m_lpInPlaceObject = nullptr;
  }
  return S_OK;
}

STDMETHODIMP COleClientItem::CItemSite::DeactivateAndUndo() {
  if (m_pItem == nullptr) return E_UNEXPECTED;
  m_pItem->Deactivate();
  return S_OK;
}

STDMETHODIMP COleClientItem::CItemSite::OnPosRectChange(LPCRECT lprcPosRect) {
  if (lprcPosRect == nullptr) return E_POINTER;
  if (m_pItem == nullptr) return E_UNEXPECTED;
  // The item decides about the move, and its refusal reaches the server as E_FAIL.
  return m_pItem->OnChangeItemPosition(CRect(*lprcPosRect)) ? S_OK : E_FAIL;
}

// ----- COleClientItem::CItemFrame ---------------------------------------------------------

COleClientItem::CItemFrame::~CItemFrame() {
  // Gives back the reference SetActiveObject took, for a server that goes without clearing it.
  if (m_pActiveObject != nullptr) m_pActiveObject->Release();
}

STDMETHODIMP COleClientItem::CItemFrame::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  // The four interfaces form one line of inheritance, so a single pointer serves them all.
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleWindow) ||
      IsEqualIID(riid, IID_IOleInPlaceUIWindow) || IsEqualIID(riid, IID_IOleInPlaceFrame)) {
    *ppv = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) COleClientItem::CItemFrame::Release() {
  LONG nRefs = ::InterlockedDecrement(&m_nRefs);
  if (nRefs == 0) delete this;
  return nRefs;
}

STDMETHODIMP COleClientItem::CItemFrame::GetWindow(HWND* phwnd) {
  if (phwnd == nullptr) return E_POINTER;
  *phwnd = m_hwndFrame;
  return m_hwndFrame != nullptr ? S_OK : E_FAIL;
}

STDMETHODIMP COleClientItem::CItemFrame::GetBorder(LPRECT lprectBorder) {
  if (lprectBorder != nullptr) ::SetRectEmpty(lprectBorder);
  // Tells the server that there is no room for its tools; the empty rectangle says the same to one
  // that looks only at that.
  return INPLACE_E_NOTOOLSPACE;
}

namespace {
// True when the server asks for no room: no widths at all, or four zeros. A toolbar 28 pixels high
// at the top (0, 28, 0, 0) gives false, and both callers then refuse it.
bool NoBorder(LPCBORDERWIDTHS pWidths) {
  return pWidths == nullptr ||
         (pWidths->left == 0 && pWidths->top == 0 && pWidths->right == 0 && pWidths->bottom == 0);
}
}  // namespace

STDMETHODIMP COleClientItem::CItemFrame::RequestBorderSpace(LPCBORDERWIDTHS pborderwidths) {
  return NoBorder(pborderwidths) ? S_OK : INPLACE_E_NOTOOLSPACE;
}

STDMETHODIMP COleClientItem::CItemFrame::SetBorderSpace(LPCBORDERWIDTHS pborderwidths) {
  return NoBorder(pborderwidths) ? S_OK : OLE_E_INVALIDRECT;
}

STDMETHODIMP COleClientItem::CItemFrame::SetActiveObject(IOleInPlaceActiveObject* pActiveObject, LPCOLESTR) {
  // The new object is referenced before the old one is released: if both are the same, its count
  // cannot drop to zero in between. NULL just clears the pointer.
  if (pActiveObject != nullptr) pActiveObject->AddRef();
  if (m_pActiveObject != nullptr) m_pActiveObject->Release();
  m_pActiveObject = pActiveObject;
  return S_OK;
}

STDMETHODIMP COleClientItem::CItemFrame::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS lpMenuWidths) {
  // The container adds no menus of its own to the server's.
  if (lpMenuWidths != nullptr) {
    // Entries 0, 2 and 4 are the container's menu groups. Entries 1, 3 and 5 are the server's to
    // fill in and are left alone.
    lpMenuWidths->width[0] = 0;
    lpMenuWidths->width[2] = 0;
    lpMenuWidths->width[4] = 0;
  }
  return S_OK;
}
