// GDI wrappers and their temporary objects.
#include <map>

#include "wnd/fwapp.h"

// Wraps Windows drawing handles in C++ objects. Two maps hold the wrappers that FromHandle makes
// for handles it does not own, and AfxDeleteTempGdiMaps empties both, so such a pointer must not
// be kept beyond that call. Creation functions such as CreatePatternBrush pass their new handle to
// Attach, which takes ownership, while the selection and query functions of CDC wrap what they get
// back through FromHandle. The paint, client and window contexts acquire their handle in the
// constructor and give it back in the destructor, detaching it so that the base destructor does
// not delete it.
IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

namespace {

// Wrappers made by FromHandle, one per handle, never owning it.
std::map<HGDIOBJ, CGdiObject*>& TempGdiMap() {
  // Built on the first call, so FromHandle also works while other static objects are still being
  // constructed.
  static std::map<HGDIOBJ, CGdiObject*> map;
  return map;
}
std::map<HDC, CDC*>& TempDCMap() {
  static std::map<HDC, CDC*> map;
  return map;
}

template <class T>
T* TempGdiObject(HGDIOBJ hObject) {
  if (hObject == nullptr) return nullptr;
  auto& map = TempGdiMap();
  auto it = map.find(hObject);
  // A wrapper of another kind for the same handle (a stock object asked for as a
  // pen and as a brush) is replaced by one of the kind asked for.
  if (it != map.end()) {
    // The test accepts derived kinds too: CGdiObject::FromHandle returns a wrapper already known
    // as a CPen instead of replacing it.
    if (T* pKnown = dynamic_cast<T*>(it->second)) return pKnown;
    // Clearing the handle first keeps the deletion from freeing a GDI object the wrapper does not
    // own. Pointers handed out earlier for this handle are invalid from here on.
    it->second->m_hObject = nullptr;
    delete it->second;
    map.erase(it);
  }
  T* pObject = new T;
  pObject->m_hObject = hObject;
  map[hObject] = pObject;
  return pObject;
}

}  // namespace

// Invalidates every pointer FromHandle has returned, so it must run only when no caller still uses
// one.
void AfxDeleteTempGdiMaps() {
  for (auto& entry : TempGdiMap()) {
    entry.second->m_hObject = nullptr;
    delete entry.second;
  }
  TempGdiMap().clear();
  for (auto& entry : TempDCMap()) {
    // With m_hDC still set, the CDC destructor would call DeleteDC on a context that belongs to
    // someone else.
    entry.second->m_hDC = entry.second->m_hAttribDC = nullptr;
    delete entry.second;
  }
  TempDCMap().clear();
}

// A null object yields a null handle, so the callers can pass optional objects straight to the
// system.
HGDIOBJ PASCAL CGdiObject::SafeHandleOf(const CGdiObject* pObject) {
  return pObject != nullptr ? pObject->m_hObject : nullptr;
}

CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ hObject) { return TempGdiObject<CGdiObject>(hObject); }
CPen* PASCAL CPen::FromHandle(HPEN hPen) { return TempGdiObject<CPen>(hPen); }
CBrush* PASCAL CBrush::FromHandle(HBRUSH hBrush) { return TempGdiObject<CBrush>(hBrush); }
CFont* PASCAL CFont::FromHandle(HFONT hFont) { return TempGdiObject<CFont>(hFont); }
CBitmap* PASCAL CBitmap::FromHandle(HBITMAP hBitmap) { return TempGdiObject<CBitmap>(hBitmap); }
CPalette* PASCAL CPalette::FromHandle(HPALETTE hPalette) { return TempGdiObject<CPalette>(hPalette); }
CRgn* PASCAL CRgn::FromHandle(HRGN hRgn) { return TempGdiObject<CRgn>(hRgn); }

// Takes ownership of the handle and frees the object held before. A null handle, the result of a
// failed creation, returns FALSE and leaves the current object in place.
BOOL CGdiObject::Attach(HGDIOBJ hObject) {
  if (hObject == nullptr) return FALSE;
  DeleteObject();
  m_hObject = hObject;
  return TRUE;
}

// Ownership passes to the caller, who must now delete the handle.
HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ hObject = m_hObject;
  m_hObject = nullptr;
  return hObject;
}

BOOL CGdiObject::DeleteObject() {
  if (m_hObject == nullptr) return FALSE;
  // Stock objects are shared by the whole system and are never deleted.
  BOOL bResult = TRUE;
  bool bStock = false;
  // Ownership is not recorded, so a stock handle is recognised by comparing it with each stock
  // object in the index range.
  for (int i = WHITE_BRUSH; i <= DC_PEN && !bStock; i++) bStock = ::GetStockObject(i) == m_hObject;
  if (!bStock) bResult = ::DeleteObject(m_hObject);
  // Forgotten even if the system refused the deletion, so a second call returns FALSE without
  // trying again.
  m_hObject = nullptr;
  return bResult;
}

BOOL CGdiObject::CreateStockObject(int nIndex) { return Attach(::GetStockObject(nIndex)); }

CBrush::CBrush(CBitmap* pBitmap) { CreatePatternBrush(pBitmap); }

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
  return Attach(::CreatePatternBrush((HBITMAP)pBitmap->GetSafeHandle()));
}

BOOL CBrush::CreateDIBPatternBrush(HGLOBAL hPackedDIB, UINT nUsage) {
  const void* pDIB = ::GlobalLock(hPackedDIB);
  // The lock failed: return before Attach, so a brush already held stays as it is.
  if (pDIB == nullptr) return FALSE;
  BOOL bResult = Attach(::CreateDIBPatternBrushPt(pDIB, nUsage));
  ::GlobalUnlock(hPackedDIB);
  return bResult;
}

// The size is in tenths of a point, so 120 asks for 12 points; the conversion is left to
// CreatePointFontIndirect.
BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC) {
  LOGFONTA logFont = {};
  logFont.lfCharSet = DEFAULT_CHARSET;
  logFont.lfHeight = nPointSize;
  // A longer face name is cut to LF_FACESIZE - 1 characters and still ends in a null.
  lstrcpynA(logFont.lfFaceName, lpszFaceName, LF_FACESIZE);
  return CreatePointFontIndirect(&logFont, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTA* lpLogFont, CDC* pDC) {
  // Without a context the screen's own is borrowed for its resolution and released below.
  HDC hDC = pDC != nullptr ? pDC->m_hAttribDC : ::GetDC(nullptr);
  LOGFONTA logFont = *lpLogFont;
  // lfHeight is in tenths of a point: convert through the device's resolution.
  POINT pt = {0, ::MulDiv(::GetDeviceCaps(hDC, LOGPIXELSY), logFont.lfHeight, 720)};
  ::DPtoLP(hDC, &pt, 1);
  // DPtoLP also applies the origin of the mapping. Converting the zero point and subtracting it
  // leaves only the scaled distance.
  POINT ptOrg = {0, 0};
  ::DPtoLP(hDC, &ptOrg, 1);
  // A negative height asks for the character height instead of the cell height. At 96 dots per
  // inch in MM_TEXT, 120 tenths give 96 * 120 / 720 = 16, stored as -16.
  logFont.lfHeight = -abs(pt.y - ptOrg.y);
  if (pDC == nullptr) ::ReleaseDC(nullptr, hDC);
  return CreateFontIndirect(&logFont);
}

BOOL CBitmap::LoadBitmap(LPCSTR lpszResourceName) {
  HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_BITMAP);
  return Attach(::LoadBitmapA(hInst, lpszResourceName));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
  return Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}

BOOL CPalette::CreateHalftonePalette(CDC* pDC) { return Attach(::CreateHalftonePalette(pDC->GetSafeHdc())); }

// ----- CDC ---------------------------------------------------------------------------

HDC PASCAL CDC::SafeHdcOf(const CDC* pDC) { return pDC != nullptr ? pDC->m_hDC : nullptr; }

CDC::~CDC() {
  // Whatever is still attached is deleted, so a class whose context needs another release call
  // must detach it first.
  if (m_hDC != nullptr) ::DeleteDC(Detach());
}

// Returns the same wrapper for a handle until the map is emptied; both the output and the
// attribute handle are set to it.
CDC* PASCAL CDC::FromHandle(HDC hDC) {
  if (hDC == nullptr) return nullptr;
  auto& map = TempDCMap();
  auto it = map.find(hDC);
  if (it != map.end()) return it->second;
  CDC* pDC = new CDC;
  pDC->m_hDC = pDC->m_hAttribDC = hDC;
  map[hDC] = pDC;
  return pDC;
}

// Unlike CGdiObject::Attach this does not free a context already held; the caller must have
// released or detached it.
BOOL CDC::Attach(HDC hDC) {
  if (hDC == nullptr) return FALSE;
  m_hDC = m_hAttribDC = hDC;
  return TRUE;
}

HDC CDC::Detach() {
  HDC hDC = m_hDC;
  m_hDC = m_hAttribDC = nullptr;
  return hDC;
}

BOOL CDC::DeleteDC() {
  if (m_hDC == nullptr) return FALSE;
  return ::DeleteDC(Detach());
}

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

// Returns the pen that was selected before, to be selected back later. It comes as a temporary
// wrapper even if the program has its own CPen for that handle, and it does not own the pen.
CPen* CDC::SelectObject(CPen* pPen) {
  return CPen::FromHandle((HPEN)::SelectObject(m_hDC, CGdiObject::SafeHandleOf(pPen)));
}
CBrush* CDC::SelectObject(CBrush* pBrush) {
  return CBrush::FromHandle((HBRUSH)::SelectObject(m_hDC, CGdiObject::SafeHandleOf(pBrush)));
}
CFont* CDC::SelectObject(CFont* pFont) {
  return CFont::FromHandle((HFONT)::SelectObject(m_hDC, CGdiObject::SafeHandleOf(pFont)));
}
CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
  return CBitmap::FromHandle((HBITMAP)::SelectObject(m_hDC, CGdiObject::SafeHandleOf(pBitmap)));
}
CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, CGdiObject::SafeHandleOf(pObject)));
}
CGdiObject* CDC::SelectStockObject(int nIndex) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}
CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground) {
  return CPalette::FromHandle(::SelectPalette(m_hDC, (HPALETTE)CGdiObject::SafeHandleOf(pPalette), bForceBackground));
}
CPen* CDC::GetCurrentPen() const { return CPen::FromHandle((HPEN)::GetCurrentObject(m_hDC, OBJ_PEN)); }
CBrush* CDC::GetCurrentBrush() const { return CBrush::FromHandle((HBRUSH)::GetCurrentObject(m_hDC, OBJ_BRUSH)); }
CFont* CDC::GetCurrentFont() const { return CFont::FromHandle((HFONT)::GetCurrentObject(m_hDC, OBJ_FONT)); }
CBitmap* CDC::GetCurrentBitmap() const { return CBitmap::FromHandle((HBITMAP)::GetCurrentObject(m_hDC, OBJ_BITMAP)); }
CPalette* CDC::GetCurrentPalette() const { return CPalette::FromHandle((HPALETTE)::GetCurrentObject(m_hDC, OBJ_PAL)); }

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
  // Opaque text output with no characters paints the rectangle in the background colour, which
  // saves creating a brush. The old colour is put back afterwards.
  COLORREF clrOld = ::SetBkColor(m_hDC, clr);
  ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
  ::SetBkColor(m_hDC, clrOld);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
  CRect rect(x, y, x + cx, y + cy);
  FillSolidRect(&rect, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
             clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
  FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
  // A negative width runs the strip back from the far edge. With x = 10 and cx = 5 the rectangle
  // goes from 15 to 14, which is the last column inside the frame.
  FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
  FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

int CDC::StartDoc(LPCSTR lpszDocName) {
  DOCINFOA di = {};
  di.cbSize = sizeof(di);
  di.lpszDocName = lpszDocName;
  return StartDoc(&di);
}

// BeginPaint fills m_ps, and the destructor must pass the same record and window to EndPaint.
CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd) { Attach(::BeginPaint(m_hWnd, &m_ps)); }
CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  // The handle ended with EndPaint; detaching it stops the base destructor from deleting it.
  Detach();
}

// A null window gives a null handle, for which GetDC returns the context of the whole screen.
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(CWnd::SafeHwndOf(pWnd)) { Attach(::GetDC(m_hWnd)); }
// Detach both supplies the handle to release and leaves the base destructor nothing to delete.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(CWnd::SafeHwndOf(pWnd)) { Attach(::GetWindowDC(m_hWnd)); }
CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }

// The application receives +1 here, -1 in the destructor and 0 from Restore, so nested objects
// must balance. Without an application the cursor is set directly.
CWaitCursor::CWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(1) : (void)::SetCursor(::LoadCursorA(nullptr, IDC_WAIT)); }
CWaitCursor::~CWaitCursor() {
  if (AfxGetApp()) AfxGetApp()->DoWaitCursor(-1);
  else ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
}
void CWaitCursor::Restore() { if (AfxGetApp()) AfxGetApp()->DoWaitCursor(0); }
