/*
 * Runs the modal gallery in which a ready-made layout is picked by category and thumbnail.
 * OnInitDialog places the fixed controls and fills the combo from the kind's configuration
 * section; a category change refills the list, and a list selection opens that layout's document
 * and attaches it to the preview window. Selection positions in the combo and the list index
 * m_categories and m_templates, so the boxes must keep the order of those string lists. At most
 * one preview document is held, and it goes with the dialog.
 */
#include "layoutdlg.h"

#include "appcore.h"
#include "kitconfig.h"
#include "dib.h"
#include "doccore.h"
#include "dtpdoc.h"
#include "dtppreview.h"
#include "layoutdlg_res.h"
#include "settings.h"
#include "skin.h"

namespace {

// Measures of a list item: 5 pixels on both sides of the 120-pixel box give the column's 130. The
// caption starts 5 + 121 = 126 pixels down, which leaves 18 of the 144 for its text.
constexpr int kItemHeight = 144;
constexpr int kColumnWidth = 130;
constexpr int kThumbnailBox = 120;
constexpr int kFirstCategoryButton = 11;
constexpr int kCategoryButtonPlaces = 3;
const char* const kCalendarPictureNames[6] = {"CPlan.bmp",  "CPlanD.bmp", "CMonth.bmp",
                                              "CMonthD.bmp", "CYear.bmp", "CYearD.bmp"};

using namespace kitconfig;

// A packed DIB painted at its own size with its top-left corner at (x, y).
void PaintDib(HDC hDC, HGLOBAL hDib, int x, int y) {
  SIZE size = {0, 0};
  if (hDib == nullptr || !SkinPictureSize(hDib, &size)) return;
  RECT source = {0, 0, size.cx, size.cy};
  RECT target = {x, y, x + size.cx, y + size.cy};
  DibPaint(hDC, &target, hDib, &source, SkinPalette());
}

// A layout document opened for showing only (its failures are not reported).
CDtpDocument* OpenLayout(const CString& path) {
  // The caller owns the result. Auto-delete is off because MFC's RemoveView would otherwise delete
  // the document with its last view, ahead of the callers' own delete.
  auto* pDoc = new CDtpDocument;
  pDoc->m_bAutoDelete = FALSE;
  // A document without pages counts as a failure, so callers can use page 0 unchecked.
  if (!pDoc->OnOpenDocument(path) || pDoc->GetPageCount() == 0) {
    delete pDoc;
    return nullptr;
  }
  return pDoc;
}

}  // namespace

CString LayoutSection(int nKind) {
  switch (nKind) {
    case kDocPoster: return "RDMS";
    case kDocCard: return "RDMG";
    case kDocCalendar: return "RDMC";
    case kDocSticker: return "RDMK";
    default: return "RDM";
  }
}

CString LayoutThumbnailName(const CString& layout) {
  // The dot stays, as just three characters go: "ABC.XYZ" keeps 4 of its 7 and becomes "ABC.BMP".
  // A name of three characters or fewer yields plain "BMP".
  int keep = layout.GetLength() - 3;
  return (keep > 0 ? layout.Left(keep) : CString()) + "BMP";
}

BEGIN_MESSAGE_MAP(CLayoutDlg, CDialog)
  ON_WM_DESTROY()
  ON_LBN_SELCHANGE(IDC_LAYOUT_LIST, OnTemplateChange)
  ON_LBN_DBLCLK(IDC_LAYOUT_LIST, OnDblClkList)
  ON_CBN_SELCHANGE(IDC_LAYOUT_CATEGORY, OnCategoryChange)
  ON_WM_PAINT()
  ON_WM_DRAWITEM()
  ON_WM_QUERYNEWPALETTE()
END_MESSAGE_MAP()

CLayoutDlg::CLayoutDlg(CWnd* pParent)
    : CDialog(IDD_LAYOUT_GALLERY, pParent), m_nKind(g_nCurDocKind), m_categories(10), m_templates(10),
      m_pPreview(nullptr), m_pPreviewDoc(nullptr), m_hCalendarPictures() {}

// After a normal close OnDestroy has already emptied the button vector and dropped the document,
// so nothing is freed twice. The calendar pictures live until here.
CLayoutDlg::~CLayoutDlg() {
  DropPreviewDocument();
  for (CDtpButton* pButton : m_categoryButtons) delete pButton;
  for (HGLOBAL& hPicture : m_hCalendarPictures) {
    if (hPicture != nullptr) GlobalFree(hPicture);
    hPicture = nullptr;
  }
}

void CLayoutDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LAYOUT_CATEGORY, m_comboCategory);
  DDX_Control(pDX, IDC_LAYOUT_LIST, m_list);
}

CRect CLayoutDlg::PreviewArea() const { return CRect(kLayoutGalleryControls[3].rect); }

// Presets in m_strCategory and m_strTemplate must be set before DoModal, since the first
// selections are worked out from here on.
BOOL CLayoutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  MoveWindow(&kLayoutGalleryRect);
  CenterWindow();
  m_list.MoveWindow(&kLayoutGalleryControls[0].rect);

  if (m_nKind == kDocCalendar)
    for (int i = 0; i < 6; i++) m_hCalendarPictures[i] = LoadLibBitmap(kCalendarPictureNames[i], nullptr);

  for (int i = 1; i <= 2; i++) {
    const FixedControl& place = kLayoutGalleryControls[i];
    CDtpButton& button = i == 1 ? m_btnOk : m_btnCancel;
    button.Create(place.lpszCaption, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, place.rect, this, place.nID);
  }

  CRect area = PreviewArea();
  if (CWnd* pStatic = GetDlgItem(IDC_LAYOUT_PREVIEW)) pStatic->MoveWindow(&area);
  auto* pPreview = new CDtpPreview(area, this);
  // Once its window exists the preview deletes itself with it. On failure it is deleted here and
  // m_pPreview stays null, which OnTemplateChange accepts.
  if (pPreview->m_hWnd != nullptr)
    m_pPreview = pPreview;
  else
    delete pPreview;

  m_strSection = LayoutSection(m_nKind);
  CString keys = ConfigKeys(m_strSection);
  if (keys.IsEmpty()) return TRUE;
  SplitNulList(m_categories, keys);
  int selection = 0, index = 1;
  // index counts from 1: for a calendar's second category it is 2, giving rectangle 1 and command
  // id 11 + 2 - 1 = 12. If no key matches the preset, the first category is selected.
  for (POSITION pos = m_categories.GetHeadPosition(); pos != nullptr; index++) {
    CString key = m_categories.GetNext(pos);
    if (key.CompareNoCase(m_strCategory) == 0) selection = index - 1;
    CString name = ConfigString(m_strSection, key);
    m_comboCategory.AddString(name);
    // The category buttons have three places; further categories stay in
    // the combo box only.
    if (m_nKind == kDocCalendar && index <= kCategoryButtonPlaces) {
      auto* pButton = new CDtpButton;
      pButton->Create(name, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, kLayoutCategoryRects[index - 1], this,
                      kFirstCategoryButton + index - 1);
      m_categoryButtons.push_back(pButton);
    }
  }
  m_comboCategory.SetCurSel(selection);
  m_list.SetItemHeight(0, kItemHeight);
  m_list.SendMessage(LB_SETCOLUMNWIDTH, kColumnWidth);
  OnCategoryChange();
  return TRUE;
}

// A template chosen earlier stays chosen if the new category lists it too; otherwise the first
// layout is taken. OnTemplateChange is called directly because SetCurSel sends no selection
// notification.
void CLayoutDlg::OnCategoryChange() {
  m_strCurrentCategory = NthString(m_categories, m_comboCategory.GetCurSel());
  m_strCategory = m_strCurrentCategory;
  m_list.ResetContent();
  m_templates.RemoveAll();
  CString keys = ConfigKeys(m_strCurrentCategory);
  if (keys.IsEmpty()) return;
  SplitNulList(m_templates, keys);
  int selection = 0, index = 0;
  for (POSITION pos = m_templates.GetHeadPosition(); pos != nullptr; index++) {
    CString key = m_templates.GetNext(pos);
    if (key.CompareNoCase(m_strTemplate) == 0) selection = index;
    m_list.AddString(ConfigString(m_strCurrentCategory, key));
  }
  m_list.SetCurSel(selection);
  m_list.UpdateWindow();
  OnTemplateChange();
}

void CLayoutDlg::DropPreviewDocument() {
  if (m_pPreviewDoc == nullptr) return;
  // The preview window outlives the document, so it is detached first and keeps no pointer to a
  // deleted one.
  if (m_pPreview != nullptr && m_pPreview->GetDocument() == m_pPreviewDoc) m_pPreviewDoc->RemoveView(m_pPreview);
  delete m_pPreviewDoc;
  m_pPreviewDoc = nullptr;
}

void CLayoutDlg::OnTemplateChange() {
  CRect area = PreviewArea();
  InvalidateRect(&area, TRUE);
  int selection = m_list.GetCurSel();
  if (selection < 0) return;
  m_strTemplate = NthString(m_templates, selection);
  CString path = g_strReadyDir + m_strTemplate;
  if (::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
    CString strMessage, strNotFound;
    strNotFound.LoadString(IDS_LAYOUT_FILE_NOT_FOUND);
    strMessage = g_strReadyDir;
    if (strMessage.IsEmpty() || strMessage[strMessage.GetLength() - 1] != '\\') strMessage += '\\';
    strMessage += m_strTemplate + " : " + strNotFound;
    MessageBox(strMessage, nullptr, MB_OK);
    return;
  }
  // The old document goes before the new one is opened, so a layout that fails to open leaves an
  // empty preview, not the previous choice.
  DropPreviewDocument();
  if (m_pPreview == nullptr) return;
  m_pPreview->Invalidate(TRUE);
  CDtpDocument* pDoc = OpenLayout(path);
  if (pDoc == nullptr) return;
  m_pPreviewDoc = pDoc;
  pDoc->AddView(m_pPreview);
  if (CDtpAppCore* pCore = AppCore()) pCore->PlaceListImage(pDoc);

  // Page 0's proportions, as large as the area allows, centred.
  CDtpPage* pPage = pDoc->GetPage(0);
  const int w = pPage->m_nWidth, h = pPage->m_nHeight;
  CRect rect = area;
  if (w > 0 && h > 0) {
    // The longer side of the page takes the full side of the area. In a 200 by 200 area a 300 by
    // 200 page becomes MulDiv(200, 200, 300) = 133 high and starts (200 - 133) / 2 = 33 below the
    // top.
    if (w > h) {
      int cy = ::MulDiv(area.Width(), h, w);
      rect.top = area.top + (area.Height() - cy) / 2;
      rect.bottom = rect.top + cy;
    } else {
      int cx = ::MulDiv(area.Height(), w, h);
      rect.left = area.left + (area.Width() - cx) / 2;
      rect.right = rect.left + cx;
    }
  }
  m_pPreview->MoveWindow(&rect, TRUE);
  pPage->LayoutTexts(m_pPreview);
  m_pPreview->Invalidate(TRUE);
}

BOOL CLayoutDlg::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // Code 0 is the command itself, and a null pHandlerInfo means it is to be carried out, not just
  // looked up.
  if (nCode == 0 && pHandlerInfo == nullptr && nID >= (UINT)kFirstCategoryButton && nID <= 99) {
    int previous = m_comboCategory.GetCurSel();
    m_list.ShowWindow(SW_SHOW);
    m_comboCategory.SetCurSel(nID - kFirstCategoryButton);
    int index = previous;
    // The former and the new category's buttons both change their look. Categories beyond the
    // third have no button, hence the range tests.
    if (index >= 0 && index < (int)m_categoryButtons.size()) m_categoryButtons[index]->Invalidate();
    OnCategoryChange();
    index = m_comboCategory.GetCurSel();
    if (index >= 0 && index < (int)m_categoryButtons.size()) m_categoryButtons[index]->Invalidate();
  }
  return CDialog::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CLayoutDlg::OnDblClkList() { OnOK(); }

// Child windows still exist during WM_DESTROY, so the preview can be detached from its document
// before its pointer is cleared.
void CLayoutDlg::OnDestroy() {
  CDialog::OnDestroy();
  DropPreviewDocument();
  m_pPreview = nullptr;  // gone with the dialog's windows
  for (CDtpButton* pButton : m_categoryButtons) delete pButton;
  m_categoryButtons.clear();
}

void CLayoutDlg::OnPaint() { PaintSkinPattern(this, AppSkinPicture(kSkinPattern)); }

BOOL CLayoutDlg::OnQueryNewPalette() { return SkinQueryNewPalette(this); }

void CLayoutDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDis) {
  if (lpDis->CtlID == IDC_LAYOUT_LIST && lpDis->CtlType == ODT_LISTBOX) {
    DrawLayoutItem(lpDis);
    return;
  }
  if (lpDis->CtlType == ODT_BUTTON) {
    DrawPictureButton(lpDis);
    return;
  }
  CDialog::OnDrawItem(nIDCtl, lpDis);
}

void CLayoutDlg::DrawPictureButton(LPDRAWITEMSTRUCT lpDis) {
  const BOOL pressed = (lpDis->itemState & ODS_SELECTED) != 0;
  const UINT nID = lpDis->CtlID;
  HGLOBAL hPicture = nullptr;
  RECT place = {0, 0, 0, 0};
  if (nID == IDOK || nID == IDCANCEL) {
    place = kLayoutGalleryControls[nID == IDOK ? 1 : 2].rect;
    int normal = nID == IDOK ? kSkinOk : kSkinCancel;
    hPicture = AppSkinPicture(pressed ? normal + 1 : normal);
  } else if (m_nKind == kDocCalendar && nID >= (UINT)kFirstCategoryButton &&
             nID < (UINT)(kFirstCategoryButton + kCategoryButtonPlaces)) {
    place = kLayoutCategoryRects[nID - kFirstCategoryButton];
    // Ids 11, 12 and 13 start at pictures 0, 2 and 4, the plain look first. With 12 current,
    // picture 2 + 1 = 3 is used, so the current category keeps its pressed look after the mouse
    // button is released.
    int pair = nID == 11 ? 0 : nID == 12 ? 2 : 4;
    BOOL current = (int)nID == m_comboCategory.GetCurSel() + kFirstCategoryButton;
    hPicture = m_hCalendarPictures[pair + (pressed || current ? 1 : 0)];
  } else {
    return;
  }
  // The rectangles are in the dialog's coordinates, so its own DC is used, not the one in lpDis,
  // whose origin is the button's corner.
  HDC hDC = ::GetDC(m_hWnd);
  PaintDib(hDC, hPicture, place.left, place.top);
  ::ReleaseDC(m_hWnd, hDC);
}

void CLayoutDlg::DrawLayoutItem(LPDRAWITEMSTRUCT lpDis) {
  if ((int)lpDis->itemID < 0) return;
  HDC hDC = lpDis->hDC;
  const BOOL selected = (lpDis->itemState & ODS_SELECTED) != 0;
  CRect item = lpDis->rcItem;

  HBRUSH hLightGrey = ::CreateSolidBrush(RGB(192, 192, 192));
  ::FillRect(hDC, &item, hLightGrey);
  ::DeleteObject(hLightGrey);

  CRect frame = item;
  frame.DeflateRect(2, 2);
  HGDIOBJ oldPen = ::SelectObject(hDC, ::GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = ::SelectObject(hDC, ::GetStockObject(WHITE_BRUSH));
  ::Rectangle(hDC, frame.left, frame.top, frame.right, frame.bottom);

  CRect q = frame;
  q.DeflateRect(3, 3);
  CRect fill(q.left, q.top, q.right + 1, q.bottom + 1);
  HBRUSH hFill = ::CreateSolidBrush(selected ? RGB(0, 0, 255) : RGB(192, 192, 192));
  ::FillRect(hDC, &fill, hFill);
  ::DeleteObject(hFill);
  HPEN hShadow = ::CreatePen(PS_SOLID, 0, RGB(128, 128, 128));
  ::SelectObject(hDC, hShadow);
  for (int grow = 0; grow <= 1; grow++) {
    CRect s = q;
    s.InflateRect(grow, grow);
    ::MoveToEx(hDC, s.right, s.top, nullptr);
    ::LineTo(hDC, s.right, s.bottom);
    ::LineTo(hDC, s.left - 1, s.bottom);
  }
  ::SelectObject(hDC, oldPen);
  ::SelectObject(hDC, oldBrush);
  ::DeleteObject(hShadow);

  // The thumbnail box; a missing thumbnail is made once when the profile asks.
  const CPoint box(item.left + 5, item.top + 5);
  CString key = NthString(m_templates, (int)lpDis->itemID);
  CString thumbnail = LayoutThumbnailName(key);
  HGLOBAL hThumb = key.IsEmpty() ? nullptr : LoadLibBitmap(thumbnail, "READY");
  CDtpAppCore* pCore = AppCore();
  if (hThumb == nullptr && !key.IsEmpty() && pCore != nullptr && pCore->m_bSavePreview) {
    if (CDtpDocument* pDoc = OpenLayout(g_strReadyDir + key)) {
      pDoc->SavePreviewBitmap(g_strReadyDir + thumbnail);
      delete pDoc;
      hThumb = LoadLibBitmap(thumbnail, "READY");
    }
  }
  if (hThumb != nullptr) {
    SIZE size = {0, 0};
    if (SkinPictureSize(hThumb, &size)) {
      RECT source = {0, 0, size.cx, size.cy};
      // Centres the picture, one pixel below the exact middle: a 100 by 80 thumbnail lands 10
      // pixels right of the box corner and 21 below it.
      int x = box.x + (kThumbnailBox - size.cx) / 2, y = box.y + (kThumbnailBox - size.cy) / 2 + 1;
      RECT target = {x, y, x + size.cx, y + size.cy};
      DibPaint(hDC, &target, hThumb, &source, SkinPalette());
    }
    GlobalFree(hThumb);
  }

  CString caption = ConfigString(m_strCurrentCategory, key);
  int oldMode = ::SetBkMode(hDC, TRANSPARENT);
  COLORREF oldColor = ::SetTextColor(hDC, selected ? RGB(255, 0, 0) : RGB(0, 0, 0));
  // TA_CENTER makes the x given to TextOut the caption's middle, here box.x + 60. The old settings
  // are put back afterwards.
  UINT oldAlign = ::SetTextAlign(hDC, TA_CENTER | TA_TOP);
  ::TextOutA(hDC, box.x + kThumbnailBox / 2, box.y + 121, caption, caption.GetLength());
  ::SetTextAlign(hDC, oldAlign);
  ::SetTextColor(hDC, oldColor);
  ::SetBkMode(hDC, oldMode);
}
