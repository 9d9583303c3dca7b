/*
 * Supplies the pictures, palette and fixed layouts of the skinned dialogs and paints them.
 * CSkinDialog copies its button table when constructed, sizes the buttons to their pictures in
 * OnInitDialog, and later paints them into the rectangles recorded there. Picture chooses between
 * the dialog's own picture list and the application's, and a null result means that part is not
 * drawn. All painting shares the one palette set through SetSkinPalette.
 */
#include "skin.h"

#include <string.h>

#include "appcore.h"
#include "dib.h"

namespace {
// Only borrowed: replacing it deletes nothing, so whoever sets the palette must clear it here
// before destroying it.
HPALETTE g_hSkinPalette = nullptr;
}  // namespace

// The cast gives null both when there is no application object and when it is of another class.
HGLOBAL AppSkinPicture(int nIndex) {
  auto* pCore = dynamic_cast<CDtpAppCore*>(AfxGetApp());
  return pCore != nullptr ? pCore->SkinPicture(nIndex) : nullptr;
}

HPALETTE SkinPalette() { return g_hSkinPalette; }

void SetSkinPalette(HPALETTE hPalette) { g_hSkinPalette = hPalette; }

BOOL SkinPictureSize(HGLOBAL hDib, SIZE* pSize) {
  if (hDib == nullptr) return FALSE;
  const void* pBlock = GlobalLock(hDib);
  if (pBlock == nullptr) return FALSE;
  DibLayout layout;
  BOOL bOk = DibReadLayout(pBlock, GlobalSize(hDib), &layout);
  // Unlocked before the result is tested, so success and failure both release the block. On
  // failure pSize is left untouched.
  GlobalUnlock(hDib);
  if (!bOk) return FALSE;
  pSize->cx = layout.width;
  // A negative height marks a top-down bitmap; -53 is reported as 53.
  pSize->cy = layout.height < 0 ? -layout.height : layout.height;
  return TRUE;
}

const SkinButton kOkCancelButtons[2] = {{IDOK, kSkinOk, kSkinOkDown}, {IDCANCEL, kSkinCancel, kSkinCancelDown}};
const SkinButton kOkCancelHelpButtons[3] = {
    {IDOK, kSkinOk, kSkinOkDown}, {IDCANCEL, kSkinCancel, kSkinCancelDown}, {kSkinHelpCommand, kSkinHelp, kSkinHelpDown}};
const SkinButton kOkCancelAttributesButtons[3] = {
    {IDOK, kSkinOk, kSkinOkDown}, {IDCANCEL, kSkinCancel, kSkinCancelDown}, {1065, kSkinCalAttr, kSkinCalAttrDown}};
const SkinButton kOkPrintButtons[2] = {{IDOK, kSkinOk, kSkinOkDown}, {3, kSkinPrint, kSkinPrintDown}};

BEGIN_MESSAGE_MAP(CSkinDialog, CDialog)
  ON_WM_PAINT()
  ON_WM_CTLCOLOR()
  ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CSkinDialog::CSkinDialog(UINT nIDTemplate, const SkinButton* pButtons, int nButtons, const HGLOBAL* pSkin,
                         CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_pSkin(pSkin), m_buttons(),
      m_nButtons(0) {
  // The entries are copied, so the caller's table may go away, but pSkin is kept as a pointer and
  // must outlive the dialog. Entries beyond kMaxButtons are dropped.
  for (int i = 0; i < nButtons && i < kMaxButtons; i++) m_buttons[m_nButtons++] = pButtons[i];
}

HGLOBAL CSkinDialog::Picture(int nIndex) const {
  if (nIndex < 0 || nIndex >= kSkinBitmapCount) return nullptr;
  return m_pSkin != nullptr ? m_pSkin[nIndex] : AppSkinPicture(nIndex);
}

BOOL CSkinDialog::OnInitDialog() {
  BOOL bResult = CDialog::OnInitDialog();
  for (int i = 0; i < m_nButtons; i++) {
    m_rcButton[i].SetRectEmpty();
    CWnd* pButton = GetDlgItem(m_buttons[i].nID);
    if (pButton == nullptr) continue;
    CRect rect;
    pButton->GetWindowRect(&rect);
    ScreenToClient(&rect);
    // Stored before the picture is looked up, so a button without one keeps its template
    // rectangle.
    m_rcButton[i] = rect;
    SIZE size;
    if (!SkinPictureSize(Picture(m_buttons[i].nNormal), &size)) continue;
    rect.right = rect.left + size.cx;
    rect.bottom = rect.top + size.cy;
    m_rcButton[i] = rect;
    pButton->MoveWindow(&rect, TRUE);
  }
  return bResult;
}

void PaintSkinPattern(CWnd* pWnd, HGLOBAL hPattern) {
  // Constructed even when there is no pattern, because it validates the window; otherwise Windows
  // would go on sending WM_PAINT.
  CPaintDC dc(pWnd);
  if (hPattern == nullptr) return;
  CRect rect;
  pWnd->GetClientRect(&rect);
  DibTile(dc.m_hDC, &rect, hPattern, SkinPalette());
}

void CSkinDialog::OnPaint() { PaintSkinPattern(this, Picture(kSkinPattern)); }

HBRUSH CSkinDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  char szClass[32] = "";
  if (pWnd != nullptr) ::GetClassNameA(pWnd->m_hWnd, szClass, sizeof(szClass));
  // Check boxes, radio buttons and group boxes all have the class "Button". The null brush means
  // their background is not erased, so after a label's text changes the dialog beneath it has to
  // be repainted.
  if (strcmp(szClass, "Button") == 0 || strcmp(szClass, "Static") == 0) {
    pDC->SetBkMode(TRANSPARENT);
    return (HBRUSH)::GetStockObject(NULL_BRUSH);
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CSkinDialog::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDis) {
  // The base class passes the message back to the control, which is how self-drawing lists and
  // combos get their DrawItem call.
  if (lpDis->CtlType != ODT_BUTTON) {
    CDialog::OnDrawItem(nIDCtl, lpDis);
    return;
  }
  for (int i = 0; i < m_nButtons; i++) {
    if (m_buttons[i].nID != lpDis->CtlID) continue;
    HGLOBAL hDib = Picture((lpDis->itemState & ODS_SELECTED) != 0 ? m_buttons[i].nPressed : m_buttons[i].nNormal);
    if (hDib == nullptr) return;
    // The dialog's own DC: the face is placed by the dialog's rectangle, which
    // is the picture's size even where the button's clipping would differ.
    CRect src = m_rcButton[i];
    // The source is the same rectangle moved to the origin: (12, 200, 65, 253) becomes (0, 0, 53,
    // 53), the whole face.
    src.OffsetRect(-src.left, -src.top);
    HDC hDC = ::GetDC(m_hWnd);
    DibPaint(hDC, &m_rcButton[i], hDib, &src, SkinPalette());
    ::ReleaseDC(m_hWnd, hDC);
    return;
  }
}

const RECT kLayoutGalleryRect = {0, 0, 640, 480};
const FixedControl kLayoutGalleryControls[4] = {{1004, nullptr, {12, 10, 408, 470}},
                                                 {IDOK, "OK", {456, 390, 509, 443}},
                                                 {IDCANCEL, "Cancel", {551, 390, 604, 443}},
                                                 {1457, nullptr, {418, 132, 628, 342}}};
const RECT kLayoutCategoryRects[3] = {{418, 25, 485, 109}, {490, 25, 557, 109}, {562, 25, 629, 109}};
const RECT kPictureGalleryRect = {0, 0, 426, 456};
const RECT kPictureGalleryListRect = {30, 40, 388, 390};
const FixedControl kBackdropButtons[3] = {{1007, "Shading", {32, 396, 85, 449}},
                                          {IDOK, "OK", {182, 396, 235, 449}},
                                          {IDCANCEL, "Cancel", {326, 396, 379, 449}}};
// ClipArtOkRect picks the OK entry by its position, 2, so the order matters.
const FixedControl kClipArtButtons[4] = {{1007, "Shading", {32, 396, 85, 449}},
                                         {1016, "Import", {124, 396, 177, 449}},
                                         {IDOK, "OK", {226, 396, 279, 449}},
                                         {IDCANCEL, "Cancel", {326, 396, 379, 449}}};

RECT ClipArtOkRect(int nFrameKind) {
  RECT rect = kClipArtButtons[2].rect;
  if (nFrameKind == 2) {
    // The same place as OK in kBackdropButtons, still 53 pixels wide.
    rect.left = 182;
    rect.right = 235;
  }
  return rect;
}

BOOL SkinQueryNewPalette(CWnd* pWnd) {
  HPALETTE hPalette = SkinPalette();
  if (hPalette == nullptr) return FALSE;
  ::InvalidateRect(pWnd->m_hWnd, nullptr, FALSE);
  HDC hDC = ::GetDC(pWnd->m_hWnd);
  // Selected as a foreground palette so that realising it may claim system colours. The old one
  // goes back as a background palette, before the DC is released.
  HPALETTE hOld = ::SelectPalette(hDC, hPalette, FALSE);
  UINT nMapped = ::RealizePalette(hDC);
  ::SelectPalette(hDC, hOld, TRUE);
  ::ReleaseDC(pWnd->m_hWnd, hDC);
  // RealizePalette returns the number of entries remapped, or GDI_ERROR, which is not zero and
  // needs its own test.
  return nMapped != 0 && nMapped != GDI_ERROR;
}
