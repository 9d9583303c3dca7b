/*
 * Runs two modal picture galleries on the same scheme. Setup builds the buttons, fills the
 * category combo from the configuration and calls the category handler, which lists that
 * category's pictures and then calls the selection handler to store the chosen key. The string
 * lists run parallel to the combo and list box, so an index in one finds the entry in the other.
 * Painting is done by the dialogs from skin pictures, and the gallery list can ask its owner for
 * category, path and shading. The clip-art dialog returns its choice in members, the backdrop
 * dialog through globals.
 */
#include "galleries.h"

#include "appcore.h"
#include "kitconfig.h"
#include "dib.h"
#include "drawimage.h"
#include "galleries_res.h"
#include "importdlg.h"
#include "objdialogs.h"
#include "settings.h"
#include "skin.h"

namespace {

constexpr int kItemHeight = 107;
constexpr int kColumnWidth = 118;
constexpr char kCategorySection[] = "CTGY";
constexpr char kDefaultBackdropCategory[] = "CTGY_001";

using namespace kitconfig;

// The list box of the template, moved, subclassed and given the gallery's cells.
void PrepareList(CDialog* pDlg, CGalleryList& list) {
  // The dialog's own list control is subclassed, so this must run once the template's controls
  // exist. Item height is set through index 0, which covers the whole list when its items have a
  // fixed height.
  CWnd* pList = pDlg->GetDlgItem(IDC_GALLERY_LIST);
  if (pList == nullptr) return;
  pList->MoveWindow(&kPictureGalleryListRect);
  list.SubclassDlgItem(IDC_GALLERY_LIST, pDlg);
  list.SetItemHeight(0, kItemHeight);
  list.SendMessage(LB_SETCOLUMNWIDTH, kColumnWidth);
}

void CreateButton(CDtpButton& button, const FixedControl& place, CWnd* pParent, BOOL bVisible,
                  const RECT* pRect = nullptr) {
  DWORD style = WS_CHILD | BS_OWNERDRAW | (bVisible ? WS_VISIBLE : 0);
  button.Create(place.lpszCaption, style, pRect != nullptr ? *pRect : place.rect, pParent, place.nID);
}

// Sized first, because centring depends on the final size.
void SizeAndCentre(CDialog* pDlg) {
  pDlg->MoveWindow(&kPictureGalleryRect);
  pDlg->CenterWindow();
}

// A skin picture painted at a rectangle of the dialog through a client DC.
void PaintButton(CWnd* pDlg, const RECT& rect, int nPicture) {
  HGLOBAL hDib = AppSkinPicture(nPicture);
  if (hDib == nullptr) return;
  SIZE size = {0, 0};
  if (!SkinPictureSize(hDib, &size)) return;
  RECT source = {0, 0, size.cx, size.cy};
  // The target takes its size from the picture; just the top left corner of the given rectangle
  // matters, so the skin is drawn unscaled.
  RECT target = {rect.left, rect.top, rect.left + size.cx, rect.top + size.cy};
  HDC hDC = ::GetDC(pDlg->m_hWnd);
  DibPaint(hDC, &target, hDib, &source, SkinPalette());
  ::ReleaseDC(pDlg->m_hWnd, hDC);
}

}  // namespace

// ---------------------------------------------------------------- clip art

BEGIN_MESSAGE_MAP(CImageDlg, CDialog)
  ON_CBN_SELCHANGE(IDC_GALLERY_CATEGORY, OnSelChangeCategory)
  ON_LBN_SELCHANGE(IDC_GALLERY_LIST, OnSelChangeList)
  ON_LBN_DBLCLK(IDC_GALLERY_LIST, OnDblClkList)
  ON_BN_CLICKED(IDC_GALLERY_SHADING, OnShading)
  ON_BN_CLICKED(IDC_GALLERY_IMPORT, OnImport)
  ON_WM_PAINT()
  ON_WM_DRAWITEM()
  ON_WM_QUERYNEWPALETTE()
END_MESSAGE_MAP()

CImageDlg::CImageDlg(CWnd* pParent)
    : CDialog(IDD_CLIPART_GALLERY, pParent), m_bKeepProportions(0), m_nFrameKind(0), m_categories(10),
      m_pictures(10), m_bShadingShown(FALSE), m_bShading(FALSE) {}

void CImageDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_GALLERY_CATEGORY, m_comboCategory);
  DDX_Check(pDX, IDC_GALLERY_RATIO, m_bKeepProportions);
}

// The caller sets frame kind, name, category and shading beforehand. Buttons are created before
// the configuration is read, so the dialog can still be closed when there are no categories.
BOOL CImageDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_nFrameKind == kFramePageFrame) m_comboCategory.ShowWindow(SW_HIDE);
  PrepareList(this, m_list);
  const BOOL pageFrame = m_nFrameKind == kFramePageFrame;
  CreateButton(m_btnShading, kClipArtButtons[0], this, TRUE);
  CreateButton(m_btnImport, kClipArtButtons[1], this, !pageFrame);
  RECT okRect = ClipArtOkRect(m_nFrameKind);
  CreateButton(m_btnOk, kClipArtButtons[2], this, TRUE, &okRect);
  CreateButton(m_btnCancel, kClipArtButtons[3], this, TRUE);
  SizeAndCentre(this);

  CString keys = ConfigKeys(kCategorySection);
  if (keys.IsEmpty()) return TRUE;
  SplitNulList(m_categories, keys);
  int selection = -1, index = 0;
  for (POSITION pos = m_categories.GetHeadPosition(); pos != nullptr; index++) {
    CString section = m_categories.GetNext(pos);
    m_comboCategory.AddString(ConfigString(kCategorySection, section));
    // The first section matching the incoming category wins, ignoring case. The index equals the
    // combo position as long as the combo keeps insertion order; a sorted combo would select the
    // wrong category.
    if (selection < 0 && section.CompareNoCase(m_strCategory) == 0) selection = index;
  }
  m_comboCategory.SetCurSel(selection >= 0 ? selection : 0);
  m_strName.MakeUpper();
  OnSelChangeCategory();
  m_bShadingShown = m_bShading;
  m_list.SetFocus();
  // FALSE tells the dialog manager that the focus has been set here; TRUE would move it to the
  // first control.
  return FALSE;
}

// Refills m_pictures and the list box together, so they stay parallel. A category without keys
// leaves the list empty and m_strName unchanged.
void CImageDlg::OnSelChangeCategory() {
  m_list.ResetContent();
  m_pictures.RemoveAll();
  m_strCategory = NthString(m_categories, m_comboCategory.GetCurSel());
  CString keys = ConfigKeys(m_strCategory);
  if (keys.IsEmpty()) return;
  SplitNulList(m_pictures, keys);
  int selection = -1, index = 0;
  for (POSITION pos = m_pictures.GetHeadPosition(); pos != nullptr; index++) {
    CString key = m_pictures.GetNext(pos);
    m_list.AddString(ConfigString(m_strCategory, key));
    if (selection < 0 && key.CompareNoCase(m_strName) == 0) selection = index;
  }
  // The stored name is selected if this category holds it, otherwise the first picture. SetCurSel
  // sends no change notification, hence the direct call of OnSelChangeList below.
  m_list.SetCurSel(selection >= 0 ? selection : 0);
  m_list.UpdateWindow();
  OnSelChangeList();
}

void CImageDlg::OnSelChangeList() {
  int selection = m_list.GetCurSel();
  if (selection < 0) return;
  m_strName = NthString(m_pictures, selection);
  // m_bShadingShown is the state the thumbnails were last asked to show. Comparing it with the
  // toggle avoids repainting the list on an ordinary selection change.
  if (m_bShadingShown != m_bShading) {
    m_list.Invalidate();
    m_bShadingShown = m_bShading;
  }
}

void CImageDlg::OnShading() {
  const BOOL wasOn = m_bShading;
  m_bShading = !m_bShading;
  if (wasOn) m_btnShading.Invalidate();
  m_list.UpdateWindow();
  OnSelChangeList();
}

// Cancelling or an empty path changes nothing. Otherwise the full path becomes the picture's key
// and the bare file name its title.
void CImageDlg::OnImport() {
  CDtpAppCore* pCore = AppCore();
  ImportDialogData data;
  if (pCore != nullptr) data.strFolder = pCore->m_strImportDir;
  data.nLoadOption = m_bShading;
  if (!RunImportDialog(this, data) || data.strPath.IsEmpty()) return;
  if (pCore != nullptr) pCore->m_strImportDir = ImportFolderOf(data.strPath, data.nFileOffset);
  m_strName = data.strPath;
  // With "C:\Art\Cat.bmp" and a file offset of 7, the title is first "Cat.bmp" and then "Cat".
  CString title = data.strPath.Mid(data.nFileOffset);
  int dot = title.ReverseFind('.');
  if (dot >= 0) title = title.Left(dot);

  int index = 0;
  for (POSITION pos = m_categories.GetHeadPosition(); pos != nullptr; index++) {
    CString section = m_categories.GetNext(pos);
    if (section.CompareNoCase("Import") != 0) continue;
    m_comboCategory.SetCurSel(index);
    m_strCategory = section;
    // Written before the refill, because OnSelChangeCategory reads the section's keys again and
    // then finds the new path through m_strName.
    if (pCore != nullptr) pCore->WriteConfigString(section, data.strPath, title);
    OnSelChangeCategory();
    return;
  }
}

void CImageDlg::OnDblClkList() { OnOK(); }

void CImageDlg::OnPaint() { PaintSkinPattern(this, AppSkinPicture(kSkinPattern)); }

// Other control types go to the base class. Button positions come from the live window, since the
// OK button's place depends on the frame kind.
void CImageDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDis) {
  if (lpDis->CtlType != ODT_BUTTON) {
    CDialog::OnDrawItem(nIDCtl, lpDis);
    return;
  }
  const BOOL pressed = (lpDis->itemState & ODS_SELECTED) != 0;
  CRect rect;
  ::GetWindowRect(lpDis->hwndItem, &rect);
  ScreenToClient(&rect);
  switch (lpDis->CtlID) {
    case IDOK: PaintButton(this, rect, pressed ? kSkinOkDown : kSkinOk); break;
    case IDCANCEL: PaintButton(this, rect, pressed ? kSkinCancelDown : kSkinCancel); break;
    case IDC_GALLERY_SHADING:
      // Stays down while shading is on, so the push button reads as a toggle.
      PaintButton(this, rect, pressed || m_bShading ? kSkinShadingDown : kSkinShading);
      break;
    case IDC_GALLERY_IMPORT: PaintButton(this, rect, pressed ? kSkinImportDown : kSkinImport); break;
    default: CDialog::OnDrawItem(nIDCtl, lpDis); break;
  }
}

BOOL CImageDlg::OnQueryNewPalette() { return SkinQueryNewPalette(this); }

// The key doubles as the picture's path, so no lookup in the configuration is needed.
BOOL CImageDlg::GalleryItemPath(int nItem, CString& path) const {
  if (nItem < 0 || nItem >= m_pictures.GetCount()) return FALSE;
  path = NthString(m_pictures, nItem);
  return TRUE;
}

// ---------------------------------------------------------------- backdrops

BEGIN_MESSAGE_MAP(CBackdropDlg, CDialog)
  ON_WM_PAINT()
  ON_CBN_SELCHANGE(IDC_GALLERY_CATEGORY, OnCategoryChange)
  ON_LBN_DBLCLK(IDC_GALLERY_LIST, OnDblClkList)
  ON_LBN_SELCHANGE(IDC_GALLERY_LIST, OnPictureChange)
  ON_WM_DRAWITEM()
  ON_WM_QUERYNEWPALETTE()
  ON_BN_CLICKED(IDC_GALLERY_SHADING, OnShading)
END_MESSAGE_MAP()

CBackdropDlg::CBackdropDlg(CWnd* pParent)
    : CDialog(IDD_BACKDROP_GALLERY, pParent), m_categories(10), m_pictures(10), m_bShadingShown(FALSE),
      m_bShading(FALSE) {}

void CBackdropDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_GALLERY_CATEGORY, m_comboCategory);
}

BOOL CBackdropDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_bShading = g_bBackdropShading;
  PrepareList(this, m_list);
  CreateButton(m_btnShading, kBackdropButtons[0], this, TRUE);
  CreateButton(m_btnOk, kBackdropButtons[1], this, TRUE);
  CreateButton(m_btnCancel, kBackdropButtons[2], this, TRUE);
  SizeAndCentre(this);

  // With no earlier choice the default category is looked for; if the wanted section is absent,
  // the first one is selected.
  CString preset = g_strBackdropCategory.IsEmpty() ? CString(kDefaultBackdropCategory) : g_strBackdropCategory;
  CString keys = ConfigKeys(kCategorySection);
  if (keys.IsEmpty()) return TRUE;
  SplitNulList(m_categories, keys);
  int selection = 0, index = 0;
  BOOL found = FALSE;
  for (POSITION pos = m_categories.GetHeadPosition(); pos != nullptr; index++) {
    CString section = m_categories.GetNext(pos);
    if (!found && section == preset) {
      selection = index;
      found = TRUE;
    }
    m_comboCategory.AddString(ConfigString(kCategorySection, section));
  }
  m_comboCategory.SetCurSel(selection);
  // OnCategoryChange compares keys with this name case-sensitively, unlike the clip-art gallery,
  // so the case used here matters.
  g_strBackdropName.MakeUpper();
  OnCategoryChange();
  m_bShadingShown = m_bShading;
  m_list.SetFocus();
  SizeAndCentre(this);
  return FALSE;
}

// Blank goes in first and is there even for a category without keys. Pictures therefore start at
// list item 1.
void CBackdropDlg::OnCategoryChange() {
  m_list.ResetContent();
  CString blank;
  blank.LoadString(IDS_GALLERY_BLANK);
  m_list.AddString(blank);
  m_pictures.RemoveAll();
  m_strCategory = NthString(m_categories, m_comboCategory.GetCurSel());
  CString keys = ConfigKeys(m_strCategory);
  if (keys.IsEmpty()) return;
  SplitNulList(m_pictures, keys);
  // Zero means both Blank and not found yet, so the first matching key wins and an unknown name
  // falls back to Blank. A match on the third key selects item 3.
  int selection = 0, index = 1;
  for (POSITION pos = m_pictures.GetHeadPosition(); pos != nullptr; index++) {
    CString key = m_pictures.GetNext(pos);
    if (selection == 0 && key == g_strBackdropName) selection = index;
    m_list.AddString(ConfigString(m_strCategory, key));
  }
  m_list.SetCurSel(selection);
  m_list.UpdateWindow();
  OnPictureChange();
}

void CBackdropDlg::OnPictureChange() {
  UpdateData(TRUE);
  int selection = m_list.GetCurSel();
  // Shifts past Blank: item 3 takes m_pictures entry 2, and item 0 gives an empty key.
  if (selection >= 0) m_strPicture = selection > 0 ? NthString(m_pictures, selection - 1) : CString();
  if (m_bShadingShown != m_bShading) {
    m_list.Invalidate();
    m_bShadingShown = m_bShading;
  }
}

void CBackdropDlg::OnShading() {
  const BOOL wasOn = m_bShading;
  m_bShading = !m_bShading;
  if (wasOn) m_btnShading.Invalidate();
  m_list.UpdateWindow();
  OnPictureChange();
}

void CBackdropDlg::OnDblClkList() { OnOK(); }

// The globals receive the choice here and not while browsing, so Cancel discards the picture,
// category and shading picked in the dialog.
void CBackdropDlg::OnOK() {
  g_strBackdropName = m_strPicture;
  g_strBackdropCategory = m_strCategory;
  g_bBackdropShading = m_bShading;
  CDialog::OnOK();
}

void CBackdropDlg::OnPaint() { PaintSkinPattern(this, AppSkinPicture(kSkinPattern)); }

void CBackdropDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDis) {
  if (lpDis->CtlType == ODT_BUTTON) {
    const BOOL pressed = (lpDis->itemState & ODS_SELECTED) != 0;
    switch (lpDis->CtlID) {
      case IDOK: PaintButton(this, kBackdropButtons[1].rect, pressed ? kSkinOkDown : kSkinOk); break;
      case IDCANCEL: PaintButton(this, kBackdropButtons[2].rect, pressed ? kSkinCancelDown : kSkinCancel); break;
      case IDC_GALLERY_SHADING:
        PaintButton(this, kBackdropButtons[0].rect, pressed || m_bShading ? kSkinShadingDown : kSkinShading);
        break;
      default: break;
    }
  }
  // Reached for buttons too. The base class passes the message on to the button, whose DrawItem
  // paints nothing because these buttons were built without picture names.
  CDialog::OnDrawItem(nIDCtl, lpDis);
}

BOOL CBackdropDlg::OnQueryNewPalette() { return SkinQueryNewPalette(this); }

BOOL CBackdropDlg::GalleryItemPath(int nItem, CString& path) const {
  // Blank has no path and returns FALSE. With five pictures, items 1 to 5 are valid and map to
  // entries 0 to 4.
  if (nItem < 1 || nItem > m_pictures.GetCount()) return FALSE;
  path = NthString(m_pictures, nItem - 1);
  return TRUE;
}
