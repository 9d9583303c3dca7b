// Control wrappers, menus and image lists.
#include <map>

#include "wnd/fwapp.h"

// Thin wrappers tie menu, image list and control objects to their Windows handles, with most
// operations turned into a single control message or API call. Menus and image lists hold at most
// one handle, taken by Attach and given up by Detach; FromHandle instead serves shared temporary
// wrappers, which last until DeleteTempMap. Owner-draw messages reflected by a parent arrive in
// OnChildNotify, which passes them to the control's own drawing methods and sends the rest to
// CWnd. Text is read in two steps, length first, except in list views, where the buffer grows.
IMPLEMENT_DYNCREATE(CMenu, CObject)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNCREATE(CImageList, CObject)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

namespace {

// Keeps one wrapper per handle for callers that have only a raw handle. The map owns the wrappers
// but not the handles, so a pointer from Get is good only until the next Clear.
template <class T, class H>
class TempMap {
 public:
  T* Get(H handle) {
    if (handle == nullptr) return nullptr;
    auto it = map_.find(handle);
    if (it != map_.end()) return it->second;
    // First request for this handle: the new wrapper is stored, so later calls with the same
    // handle return the same object.
    T* pObject = new T;
    pObject->Attach(handle);
    map_[handle] = pObject;
    return pObject;
  }
  void Clear() {
    for (auto& entry : map_) {
      // Detaching first leaves the wrapper without a handle when it is deleted, so the menu or
      // image list itself lives on.
      entry.second->Detach();
      delete entry.second;
    }
    map_.clear();
  }

 private:
  std::map<H, T*> map_;
};

// The map is built on the first call, so it can be used whatever the order in which global objects
// are set up.
TempMap<CMenu, HMENU>& TempMenus() {
  static TempMap<CMenu, HMENU> map;
  return map;
}
TempMap<CImageList, HIMAGELIST>& TempImageLists() {
  static TempMap<CImageList, HIMAGELIST> map;
  return map;
}

}  // namespace

// ----- CMenu -------------------------------------------------------------------------

HMENU PASCAL CMenu::SafeHmenuOf(const CMenu* pMenu) { return pMenu != nullptr ? pMenu->m_hMenu : nullptr; }
// The result is a shared temporary: do not delete it or keep it beyond DeleteTempMap. A null
// handle gives null.
CMenu* PASCAL CMenu::FromHandle(HMENU hMenu) { return TempMenus().Get(hMenu); }
void PASCAL CMenu::DeleteTempMap() { TempMenus().Clear(); }

// Refuses a null handle and refuses to replace one already held. Callers can therefore pass the
// result of a load or create call straight in and get FALSE when it failed.
BOOL CMenu::Attach(HMENU hMenu) {
  if (hMenu == nullptr || m_hMenu != nullptr) return FALSE;
  m_hMenu = hMenu;
  return TRUE;
}

// Hands the handle back to the caller without destroying the menu; the object can then be attached
// again.
HMENU CMenu::Detach() {
  HMENU hMenu = m_hMenu;
  m_hMenu = nullptr;
  return hMenu;
}

BOOL CMenu::LoadMenu(LPCSTR lpszResourceName) {
  HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_MENU);
  return Attach(::LoadMenuA(hInst, lpszResourceName));
}

BOOL CMenu::DestroyMenu() {
  if (m_hMenu == nullptr) return FALSE;
  // Detach runs before the system call, so the object is empty even if destroying fails, and a
  // second call just returns FALSE.
  return ::DestroyMenu(Detach());
}

// Asks for the length with a null buffer, then fetches the text into a buffer with one more
// character for the terminator. An item that is not found leaves rString empty.
int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
  int nLen = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
  if (nLen < 0) nLen = 0;
  nLen = ::GetMenuStringA(m_hMenu, nIDItem, rString.GetBuffer(nLen + 1), nLen + 1, nFlags);
  rString.ReleaseBuffer(nLen > 0 ? nLen : 0);
  return rString.GetLength();
}

// ----- owner-drawn controls ----------------------------------------------------------

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  // For WM_DRAWITEM, lParam points to the drawing structure, which belongs to the sender and is
  // used only during the call.
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  if (pResult != nullptr) *pResult = TRUE;
  return TRUE;
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// Zero means that two items rank equal, so without a comparison of its own a sorted owner-drawn
// list gets no order from here.
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}

namespace {

// The owner-draw messages a parent reflects to a list or combo box, handed to the
// control's own DrawItem, MeasureItem, CompareItem and DeleteItem.
template <class TControl>
BOOL OwnerDrawNotify(TControl* pControl, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // TRUE is the answer for all handled messages but WM_COMPAREITEM, whose result is the sort order
  // and must reach the sender unchanged.
  LRESULT lResult = TRUE;
  switch (message) {
    case WM_DRAWITEM:
      pControl->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      break;
    case WM_MEASUREITEM:
      pControl->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      break;
    case WM_COMPAREITEM:
      lResult = pControl->CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
      break;
    case WM_DELETEITEM:
      pControl->DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
      break;
    default:
      // The CWnd:: qualifier is essential: a plain call would reach the control's own
      // OnChildNotify, which calls this function again without end.
      return pControl->CWnd::OnChildNotify(message, wParam, lParam, pResult);
  }
  if (pResult != nullptr) *pResult = lResult;
  return TRUE;
}

// A list's or combo's item text, or empty for a bad index.
CString ItemText(const CWnd* pControl, UINT nLenMessage, UINT nTextMessage, int nIndex) {
  CString str;
  int nLen = (int)pControl->SendMessage(nLenMessage, nIndex);
  // Both LB_ERR and CB_ERR are negative, so one test covers a bad index for either kind of
  // control.
  if (nLen < 0) return str;
  nLen = (int)pControl->SendMessage(nTextMessage, nIndex, (LPARAM)str.GetBuffer(nLen + 1));
  str.ReleaseBuffer(nLen < 0 ? 0 : nLen);
  return str;
}

}  // namespace

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return OwnerDrawNotify(this, message, wParam, lParam, pResult);
}

void CListBox::GetText(int nIndex, CString& rString) const {
  rString = ItemText(this, LB_GETTEXTLEN, LB_GETTEXT, nIndex);
}

UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const {
  // The answer packs two words: the low one is the item index, the high one is nonzero when the
  // point is outside the client area. For example, 0x00010003 gives index 3 with bOutside set.
  DWORD dw = (DWORD)SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
  bOutside = HIWORD(dw) != 0;
  return LOWORD(dw);
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return OwnerDrawNotify(this, message, wParam, lParam, pResult);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const {
  rString = ItemText(this, CB_GETLBTEXTLEN, CB_GETLBTEXT, nIndex);
}

int CEdit::GetLine(int nIndex, LPSTR lpszBuffer, int nMaxLength) const {
  // The buffer must have room for the size word written below. The control adds no terminator to
  // the line it copies, so the caller must use the returned count.
  if (nMaxLength < (int)sizeof(WORD)) return 0;
  // EM_GETLINE takes the buffer size in the buffer's first word.
  *reinterpret_cast<WORD*>(lpszBuffer) = (WORD)(nMaxLength > 0xFFFF ? 0xFFFF : nMaxLength);
  return (int)SendMessage(EM_GETLINE, nIndex, (LPARAM)lpszBuffer);
}

// ----- CListCtrl ----------------------------------------------------------------------

void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  if (pResult != nullptr) *pResult = TRUE;
  return TRUE;
}

// Only the fields named in nMask count; the others may be passed as zero or null, as SetItemData
// does.
BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCSTR lpszItem, int nImage, UINT nState,
                        UINT nStateMask, LPARAM lParam) {
  LVITEMA item = {};
  item.mask = nMask;
  item.iItem = nItem;
  item.iSubItem = nSubItem;
  item.stateMask = nStateMask;
  item.state = nState;
  item.pszText = const_cast<LPSTR>(lpszItem);
  item.iImage = nImage;
  item.lParam = lParam;
  return SetItem(&item);
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
  LVITEMA item = {};
  // This message takes the item index in wParam and needs no item.mask; stateMask alone decides
  // which state bits change.
  item.stateMask = nMask;
  item.state = nState;
  return (BOOL)SendMessage(LVM_SETITEMSTATE, nItem, (LPARAM)&item);
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const {
  LVITEMA item = {};
  item.iSubItem = nSubItem;
  item.cchTextMax = nLen;
  item.pszText = lpszText;
  return (int)SendMessage(LVM_GETITEMTEXTA, nItem, (LPARAM)&item);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
  // The control does not say how long a text is: grow until it fits.
  CString str;
  // Tries buffers of 256, 512 and so on up to 65536 characters. Longer text comes back cut to what
  // the last buffer holds.
  for (int nLen = 256; nLen <= 65536; nLen *= 2) {
    int nRes = GetItemText(nItem, nSubItem, str.GetBuffer(nLen), nLen);
    str.ReleaseBuffer(nRes < 0 ? 0 : nRes);
    // A result of nLen - 1 fills the buffer and may be cut off. A text of 300 characters first
    // returns 255, so the loop goes on; with 512 it returns 300 and stops.
    if (nRes < nLen - 1) break;
  }
  return str;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText) {
  LVITEMA item = {};
  item.iSubItem = nSubItem;
  item.pszText = const_cast<LPSTR>(lpszText);
  return (BOOL)SendMessage(LVM_SETITEMTEXTA, nItem, (LPARAM)&item);
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const {
  // The zeroed structure makes the result 0 when the control fills nothing in, which looks the
  // same as a stored 0.
  LVITEMA item = {};
  item.iItem = nItem;
  item.mask = LVIF_PARAM;
  GetItem(&item);
  return (DWORD_PTR)item.lParam;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
  // LVIF_PARAM limits the change to the item's data, so the null text and zero image are ignored.
  return SetItem(nItem, 0, LVIF_PARAM, nullptr, 0, 0, 0, (LPARAM)dwData);
}

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem) {
  return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem, int nImage) {
  return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam) {
  LVITEMA item = {};
  item.mask = nMask;
  item.iItem = nItem;
  item.state = nState;
  item.stateMask = nStateMask;
  item.pszText = const_cast<LPSTR>(lpszItem);
  item.iImage = nImage;
  item.lParam = lParam;
  return InsertItem(&item);
}

int CListCtrl::InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
  LVCOLUMNA column = {};
  column.mask = LVCF_TEXT | LVCF_FMT;
  column.pszText = const_cast<LPSTR>(lpszColumnHeading);
  column.fmt = nFormat;
  // Here -1 means not given: the mask bit stays off and the control uses its default. A width of 0
  // is a real value and is passed on.
  if (nWidth != -1) {
    column.mask |= LVCF_WIDTH;
    column.cx = nWidth;
  }
  if (nSubItem != -1) {
    column.mask |= LVCF_SUBITEM;
    column.iSubItem = nSubItem;
  }
  return InsertColumn(nCol, &column);
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const {
  // The message reads the wanted part of the item from the left field and then overwrites the
  // rectangle, so whatever the caller had in left is lost.
  lpRect->left = (LONG)nCode;
  return (BOOL)SendMessage(LVM_GETITEMRECT, nItem, (LPARAM)lpRect);
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  LVHITTESTINFO hitInfo = {};
  hitInfo.pt = pt;
  int nRes = HitTest(&hitInfo);
  // The flags are copied on a miss too, since they tell where the point lies relative to the
  // items.
  if (pFlags != nullptr) *pFlags = hitInfo.flags;
  return nRes;
}

// The control creates a new image list for the item and puts the image's starting position in
// lpPoint. Unlike a FromHandle result, the wrapper is not in the temporary map, so DeleteTempMap
// never frees it.
CImageList* CListCtrl::CreateDragImage(int nItem, LPPOINT lpPoint) {
  HIMAGELIST hImageList = (HIMAGELIST)SendMessage(LVM_CREATEDRAGIMAGE, nItem, (LPARAM)lpPoint);
  if (hImageList == nullptr) return nullptr;
  CImageList* pImageList = new CImageList;  // the caller owns it
  pImageList->Attach(hImageList);
  return pImageList;
}

// ----- CImageList --------------------------------------------------------------------

HIMAGELIST PASCAL CImageList::SafeHandleOf(const CImageList* pList) {
  return pList != nullptr ? pList->m_hImageList : nullptr;
}
CImageList* PASCAL CImageList::FromHandle(HIMAGELIST hImageList) { return TempImageLists().Get(hImageList); }
void PASCAL CImageList::DeleteTempMap() { TempImageLists().Clear(); }

// Follows the same rule as CMenu::Attach: one handle at a time and never null, so a failed create
// or load turns into FALSE.
BOOL CImageList::Attach(HIMAGELIST hImageList) {
  if (hImageList == nullptr || m_hImageList != nullptr) return FALSE;
  m_hImageList = hImageList;
  return TRUE;
}

HIMAGELIST CImageList::Detach() {
  HIMAGELIST hImageList = m_hImageList;
  m_hImageList = nullptr;
  return hImageList;
}

BOOL CImageList::DeleteImageList() {
  if (m_hImageList == nullptr) return FALSE;
  // The handle is cleared before the list is destroyed, so the object never keeps a dead one.
  return ImageList_Destroy(Detach());
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
  return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
  // A numeric id travels as a resource name, so both forms share the loading code below.
  return Create(MAKEINTRESOURCEA(nBitmapID), cx, nGrow, crMask);
}

BOOL CImageList::Create(LPCSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask) {
  HINSTANCE hInst = AfxFindResourceHandle(lpszBitmapID, RT_BITMAP);
  // The bitmap is cut into images cx pixels wide, so a 64-pixel strip with cx 16 gives four.
  // crMask is the colour treated as transparent.
  return Attach(ImageList_LoadImageA(hInst, lpszBitmapID, cx, nGrow, crMask, IMAGE_BITMAP, LR_CREATEDIBSECTION));
}
