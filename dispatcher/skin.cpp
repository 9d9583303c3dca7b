/*
 * Gives dialogs a bitmap look that falls back piece by piece when a skin file is missing. The
 * constructor loads three bitmaps and the destructor frees them; the painting methods test for a
 * null handle to fall back to standard drawing. The background is tiled in OnEraseBkgnd, and
 * OnCtlColor hands out a hollow brush so that it shows through the controls. The buttons need both
 * of their bitmaps: without them OnInitDialog restyles them as plain ones, and with them
 * OnDrawItem tiles the matching bitmap under the caption.
 */
#include "skin.h"

#include <shellapi.h>

#include "options.h"
#include "resource.h"

namespace {

HBITMAP LoadSkinFile(const char* name) {
  CString path = ProgramFolder() + name;
  return (HBITMAP)::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
}

BOOL IsOwnerDrawn(HWND hWnd) {
  char className[16] = {};
  ::GetClassNameA(hWnd, className, sizeof className);
  // The button type is a number in the low style bits, not a set of flags, so those bits are
  // masked and compared as a whole.
  return lstrcmpiA(className, "Button") == 0 &&
         (::GetWindowLongA(hWnd, GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW;
}

}  // namespace

void TileBitmap(CDC* pDC, HBITMAP hBitmap, const RECT& rect) {
  BITMAP info = {};
  // A bitmap without width or height would keep the loops below from advancing.
  if (::GetObjectA(hBitmap, sizeof info, &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0) return;
  HDC hMemDC = ::CreateCompatibleDC(pDC->GetSafeHdc());
  HGDIOBJ hOld = ::SelectObject(hMemDC, hBitmap);
  // Tiles are drawn whole, so the last ones may pass the rectangle's edge: for a width of 20 and
  // 8-pixel tiles, x is 0, 8 and 16 and painting reaches 24. A caller that must stay inside sets a
  // clip region first, as OnDrawItem does.
  for (LONG y = rect.top; y < rect.bottom; y += info.bmHeight)
    for (LONG x = rect.left; x < rect.right; x += info.bmWidth)
      ::BitBlt(pDC->GetSafeHdc(), x, y, info.bmWidth, info.bmHeight, hMemDC, 0, 0, SRCCOPY);
  ::SelectObject(hMemDC, hOld);
  ::DeleteDC(hMemDC);
}

BEGIN_MESSAGE_MAP(CPackSkinDlg, CDialog)
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
  ON_WM_DRAWITEM()
  ON_COMMAND(IDC_README, OnReadme)
END_MESSAGE_MAP()

CPackSkinDlg::CPackSkinDlg(UINT nIDTemplate, CWnd* pParentWnd)
    : CDialog(nIDTemplate, pParentWnd), m_bBusy(FALSE) {
  m_hBackground = LoadSkinFile("DLG_PAT.BMP");
  m_hButtonUp = LoadSkinFile("BTN_PATU.BMP");
  m_hButtonDown = LoadSkinFile("BTN_PATD.BMP");
}

CPackSkinDlg::~CPackSkinDlg() {
  for (HBITMAP hBitmap : {m_hBackground, m_hButtonUp, m_hButtonDown})
    if (hBitmap != nullptr) ::DeleteObject(hBitmap);
}

BOOL CPackSkinDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(AfxGetApp()->LoadIcon(IDI_PARCELO), TRUE);
  // Without both button bitmaps every drawn button becomes a plain push button.
  if (m_hButtonUp == nullptr || m_hButtonDown == nullptr) {
    for (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD); hChild != nullptr;
         hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
      if (!IsOwnerDrawn(hChild)) continue;
      ::SendMessageA(hChild, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      ::InvalidateRect(hChild, nullptr, TRUE);
    }
  }
  return TRUE;
}

void CPackSkinDlg::OnCancel() {
  if (m_bBusy) return;
  CDialog::OnCancel();
}

void CPackSkinDlg::RepaintBehind(int nID) {
  CWnd* pControl = GetDlgItem(nID);
  // The control may be absent, since the templates carry different controls.
  if (pControl == nullptr) return;
  RECT rect;
  pControl->GetWindowRect(&rect);
  ScreenToClient(&rect);
  // A control painted with the hollow brush does not erase itself, so the dialog's ground under it
  // is repainted too; otherwise old text would remain beneath the new.
  InvalidateRect(&rect, TRUE);
  pControl->Invalidate(TRUE);
}

BOOL CPackSkinDlg::OnEraseBkgnd(CDC* pDC) {
  if (m_hBackground == nullptr) return (BOOL)Default();
  RECT client;
  GetClientRect(&client);
  TileBitmap(pDC, m_hBackground, client);
  return TRUE;
}

HBRUSH CPackSkinDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH hBrush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  if (m_hBackground == nullptr) return hBrush;
  if (nCtlColor == CTLCOLOR_BTN) return (HBRUSH)::GetStockObject(HOLLOW_BRUSH);
  if (nCtlColor == CTLCOLOR_STATIC) {
    // A read-only or disabled edit field asks as a static too; it keeps its own ground.
    char className[16] = {};
    ::GetClassNameA(pWnd->GetSafeHwnd(), className, sizeof className);
    if (lstrcmpiA(className, "Edit") == 0) return hBrush;
    // Otherwise the text would be drawn on boxes of the DC's background colour, over the pattern.
    pDC->SetBkMode(TRANSPARENT);
    return (HBRUSH)::GetStockObject(HOLLOW_BRUSH);
  }
  return hBrush;
}

void CPackSkinDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if (lpDrawItemStruct->CtlType != ODT_BUTTON || m_hButtonUp == nullptr || m_hButtonDown == nullptr) {
    CDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
    return;
  }
  CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
  RECT rect = lpDrawItemStruct->rcItem;
  BOOL bPressed = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
  BOOL bDisabled = (lpDrawItemStruct->itemState & ODS_DISABLED) != 0;
  // RestoreDC at the end undoes the clip, font, colour and mode set from here on, as the DC
  // belongs to the sender of the message.
  int nSaved = pDC->SaveDC();
  ::IntersectClipRect(pDC->GetSafeHdc(), rect.left, rect.top, rect.right, rect.bottom);
  TileBitmap(pDC, bPressed ? m_hButtonDown : m_hButtonUp, rect);

  CString strCaption;
  ::GetWindowTextA(lpDrawItemStruct->hwndItem, strCaption.GetBuffer(256), 256);
  strCaption.ReleaseBuffer();
  HFONT hFont = (HFONT)::SendMessageA(lpDrawItemStruct->hwndItem, WM_GETFONT, 0, 0);
  if (hFont != nullptr) pDC->SelectObject((HGDIOBJ)hFont);
  pDC->SetBkMode(TRANSPARENT);
  COLORREF textColour = bPressed    ? ::GetSysColor(COLOR_HIGHLIGHTTEXT)
                        : bDisabled ? ::GetSysColor(COLOR_GRAYTEXT)
                                    : ::GetSysColor(COLOR_BTNTEXT);
  pDC->SetTextColor(textColour);
  RECT textRect = rect;
  pDC->DrawText(strCaption, &textRect, DT_SINGLELINE | DT_CENTER | DT_VCENTER);

  const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255), grey = RGB(128, 128, 128);
  RECT inner = rect;
  ::InflateRect(&inner, -1, -1);
  // Dark top and left edges with light bottom and right ones look sunken; the other branch swaps
  // them to look raised.
  if (bPressed) {
    pDC->Draw3dRect(&rect, black, white);
    pDC->Draw3dRect(&inner, grey, white);
  } else {
    pDC->Draw3dRect(&rect, white, black);
    pDC->Draw3dRect(&inner, white, grey);
  }
  pDC->RestoreDC(nSaved);
}

void CPackSkinDlg::OnReadme() {
  CString strName;
  strName.LoadString(IDS_README_FILE);
  CString strPath = ProgramFolder() + strName;
  if (::GetFileAttributesA(strPath) == INVALID_FILE_ATTRIBUTES) return;
  ::ShellExecuteA(m_hWnd, "open", strPath, nullptr, ProgramFolder(), SW_SHOWNORMAL);
}
