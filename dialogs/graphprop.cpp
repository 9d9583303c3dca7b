#include "graphprop.h"

#include "geometry.h"

COLORREF FillBackColors[17] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0), RGB(0, 0, 128),     RGB(128, 0, 128),
    RGB(0, 128, 128),   RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255), RGB(127, 127, 0)};

namespace {

enum { kColorRowHeight = 24, kPatternRowHeight = 30, kPatternColumnWidth = 44 };

// The rows of the Width list, in millimetres.
const char* const kWidthRows[kLineWidthRows] = {"0",    "0.25", "0.5",  "0.75", "1",    "1.25", "1.5",
                                                "1.75", "2",    "2.25", "2.5",  "2.75", "3",    "3.25",
                                                "3.5",  "3.75", "4",    "4.25", "4.5",  "4.75", "5"};

// The line-end pictures in the order of the line-end index.
const UINT kLineEndPictures[] = {IDB_LINE_PLAIN, IDB_LINE_ARROW_START, IDB_LINE_ARROW_END, IDB_LINE_ARROW_BOTH};

// An index into a 17-slot colour table, or the first slot for anything else.
COLORREF TableColor(const COLORREF* pTable, int nIndex) {
  return pTable[nIndex >= 0 && nIndex <= kCustomColorSlot ? nIndex : 0];
}

// Owner-drawn lists without strings take the item data in place of a string.
void FillRows(CWnd& control, UINT nAddMessage, int nCount) {
  for (int n = 0; n < nCount; n++) control.SendMessage(nAddMessage, 0, (LPARAM)n);
}

}  // namespace

BEGIN_MESSAGE_MAP(CGraphPropertyDlg, CSkinDialog)
  ON_CBN_SELCHANGE(IDC_GP_LINE_COLOR, OnLineColorChange)
  ON_CBN_SELCHANGE(IDC_GP_FORE_COLOR, OnForeColorChange)
  ON_CBN_SELCHANGE(IDC_GP_BACK_COLOR, OnBackColorChange)
  ON_LBN_SELCHANGE(IDC_GP_PATTERN, OnPatternChange)
  ON_CBN_SELCHANGE(IDC_GP_LINE_WIDTH, OnWidthChange)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CGraphPropertyDlg::CPreviewPane, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CGraphPropertyDlg::CPreviewPane::~CPreviewPane() { DestroyWindow(); }

void CGraphPropertyDlg::CPreviewPane::OnPaint() {
  CPaintDC dc(this);
  CRect rect;
  GetClientRect(&rect);
  if (m_pOwner != nullptr) m_pOwner->PaintPreview(&dc, rect);
}

CGraphPropertyDlg::CGraphPropertyDlg(CWnd* pParent)
    : CSkinDialog(IDD_GRAPH_PROPERTY, kOkCancelHelpButtons, 3, nullptr, pParent),
      m_nBackColor(-1),
      m_nForeColor(-1),
      m_nPattern(-1),
      m_nLineEnd(-1),
      m_nLineColor(-1),
      m_bBallPoint(0),
      m_nWidth(0),
      m_bNoFill(FALSE) {}

void CGraphPropertyDlg::DoDataExchange(CDataExchange* pDX) {
  CSkinDialog::DoDataExchange(pDX);
  DDX_CBIndex(pDX, IDC_GP_BACK_COLOR, m_nBackColor);
  DDX_CBIndex(pDX, IDC_GP_FORE_COLOR, m_nForeColor);
  DDX_LBIndex(pDX, IDC_GP_PATTERN, m_nPattern);
  DDX_LBIndex(pDX, IDC_GP_LINE_ENDS, m_nLineEnd);
  DDX_CBIndex(pDX, IDC_GP_LINE_COLOR, m_nLineColor);
  DDX_Check(pDX, IDC_GP_BALL_POINT, m_bBallPoint);
}

BOOL CGraphPropertyDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  CWnd* pFore = GetDlgItem(IDC_GP_FORE_COLOR);
  CWnd* pBack = GetDlgItem(IDC_GP_BACK_COLOR);
  CWnd* pPattern = GetDlgItem(IDC_GP_PATTERN);
  if (m_bNoFill) {
    // Nothing to fill: the fill controls stay plain and off.
    for (CWnd* pControl : {pFore, pBack, pPattern})
      if (pControl != nullptr) pControl->EnableWindow(FALSE);
  } else {
    m_foreColors.SubclassDlgItem(IDC_GP_FORE_COLOR, this);
    m_backColors.SubclassDlgItem(IDC_GP_BACK_COLOR, this);
    m_patterns.SubclassDlgItem(IDC_GP_PATTERN, this);
  }
  m_lineColors.SubclassDlgItem(IDC_GP_LINE_COLOR, this);
  m_lineEnds.SubclassDlgItem(IDC_GP_LINE_ENDS, this);

  // The Width rows, then the current one.
  if (CWnd* pWidth = GetDlgItem(IDC_GP_LINE_WIDTH)) {
    for (const char* lpszRow : kWidthRows) pWidth->SendMessage(CB_ADDSTRING, 0, (LPARAM)lpszRow);
    pWidth->SendMessage(CB_SETCURSEL, m_nWidth);
  }

  if (m_lineColors.m_hWnd != nullptr) {
    FillRows(m_lineColors, CB_ADDSTRING, kCustomColorSlot + 1);
    m_lineColors.SetCurSel(m_nLineColor);
    m_lineColors.SetItemHeight(-1, kColorRowHeight);
    m_lineColors.SetItemHeight(0, kColorRowHeight);
  }
  if (pPattern != nullptr) {
    FillRows(*pPattern, LB_ADDSTRING, kFillPatternCount);
    pPattern->SendMessage(LB_SETCURSEL, m_nPattern);
    pPattern->SendMessage(LB_SETITEMHEIGHT, 0, kPatternRowHeight);
    pPattern->SendMessage(LB_SETCOLUMNWIDTH, kPatternColumnWidth);
  }
  const struct {
    CWnd* pCombo;
    int nRow;
  } colourLists[] = {{pFore, m_nForeColor}, {pBack, m_nBackColor}};
  for (const auto& list : colourLists) {
    if (list.pCombo == nullptr) continue;
    FillRows(*list.pCombo, CB_ADDSTRING, kCustomColorSlot + 1);
    list.pCombo->SendMessage(CB_SETCURSEL, list.nRow);
    list.pCombo->SendMessage(CB_SETITEMHEIGHT, (WPARAM)-1, kColorRowHeight);
    list.pCombo->SendMessage(CB_SETITEMHEIGHT, 0, kColorRowHeight);
  }

  if (m_nLineEnd < 0) {
    for (UINT nID : {IDC_GP_LINE_ENDS, IDC_GP_BALL_POINT})
      if (CWnd* pControl = GetDlgItem(nID)) pControl->EnableWindow(FALSE);
  } else if (m_lineEnds.m_hWnd != nullptr) {
    for (UINT nPicture : kLineEndPictures) m_lineEnds.SendMessage(LB_ADDSTRING, 0, (LPARAM)nPicture);
    m_lineEnds.SetCurSel(m_nLineEnd);
  }
  CheckDlgButton(IDC_GP_BALL_POINT, m_bBallPoint ? BST_CHECKED : BST_UNCHECKED);

  CenterWindow();
  const UINT groups[] = {IDC_GP_PATTERN_GROUP, IDC_GP_LINE_GROUP, IDC_GP_LINE_PREVIEW, IDC_GP_PREVIEW_GROUP};
  for (int i = 0; i < 4; i++) m_groups[i].SubclassDlgItem(groups[i], this);

  m_rcPreview.SetRectEmpty();
  if (CWnd* pPreview = GetDlgItem(IDC_GP_PREVIEW)) {
    pPreview->GetWindowRect(&m_rcPreview);
    ScreenToClient(&m_rcPreview);
    m_preview.m_pOwner = this;
    m_preview.SubclassDlgItem(IDC_GP_PREVIEW, this);
  }
  return TRUE;
}

BOOL CGraphPropertyDlg::ChooseCustomColor(COLORREF* pColor) {
  CColorDialog dialog(RGB(0, 0, 0), CC_FULLOPEN, nullptr);
  if (dialog.DoModal() != IDOK) return FALSE;
  *pColor = dialog.GetColor();
  return TRUE;
}

void CGraphPropertyDlg::ColorChanged(CColorCombo& combo, int nMember, COLORREF* pTable) {
  HWND hCombo = combo.m_hWnd;
  if (hCombo == nullptr) return;
  if ((int)::SendMessageA(hCombo, CB_GETCURSEL, 0, 0) == kCustomColorSlot) {
    COLORREF color;
    if (!ChooseCustomColor(&color)) {
      // Nothing chosen: the list shows the colour it showed before.
      ::SendMessageA(hCombo, CB_SETCURSEL, nMember, 0);
      return;
    }
    pTable[kCustomColorSlot] = color;
    ::InvalidateRect(hCombo, nullptr, TRUE);
  }
  UpdateData(TRUE);
  InvalidatePreview();
}

void CGraphPropertyDlg::OnLineColorChange() { ColorChanged(m_lineColors, m_nLineColor, StandardColors); }

void CGraphPropertyDlg::OnForeColorChange() { ColorChanged(m_foreColors, m_nForeColor, StandardColors); }

void CGraphPropertyDlg::OnBackColorChange() { ColorChanged(m_backColors, m_nBackColor, FillBackColors); }

void CGraphPropertyDlg::OnPatternChange() {
  UpdateData(TRUE);
  InvalidatePreview();
}

void CGraphPropertyDlg::OnWidthChange() {
  int nRow = (int)SendDlgItemMessage(IDC_GP_LINE_WIDTH, CB_GETCURSEL);
  if (nRow >= 0 && nRow < kLineWidthRows) m_nWidth = nRow;
  InvalidatePreview();
}

void CGraphPropertyDlg::InvalidatePreview() {
  InvalidateRect(&m_rcPreview, TRUE);
  if (m_preview.m_hWnd != nullptr) m_preview.Invalidate(TRUE);
}

void CGraphPropertyDlg::PaintPreview(CDC* pDC, const CRect& rectClient) {
  HDC hDC = pDC->m_hDC;
  int nSaved = ::SaveDC(hDC);
  ::SetMapMode(hDC, MM_ANISOTROPIC);
  ::SetWindowExtEx(hDC, 100, 100, nullptr);
  ::SetViewportExtEx(hDC, 100, 100, nullptr);
  CRect rect = rectClient;
  ::DPtoLP(hDC, reinterpret_cast<POINT*>(&rect), 2);
  PaintPatternSwatch(hDC, rect, TableColor(StandardColors, m_nForeColor), TableColor(FillBackColors, m_nBackColor),
                     m_nPattern);
  HPEN hPen = ::CreatePen(m_nWidth == 0 ? PS_NULL : PS_SOLID, m_nWidth, TableColor(StandardColors, m_nLineColor));
  HGDIOBJ hOldPen = ::SelectObject(hDC, hPen);
  if (m_bNoFill) {
    int yMiddle = (rect.top + rect.bottom) / 2;
    rect.DeflateRect(2, 2);
    ::IntersectClipRect(hDC, rect.left, rect.top, rect.right, rect.bottom);
    ::MoveToEx(hDC, rect.left, yMiddle, nullptr);
    ::LineTo(hDC, rect.right, yMiddle);
  } else {
    if (m_nPattern == 0) {
      int nOldMode = ::SetBkMode(hDC, TRANSPARENT);
      ::DrawTextA(hDC, "Null", 4, &rect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
      ::SetBkMode(hDC, nOldMode);
    }
    HGDIOBJ hOldBrush = ::SelectObject(hDC, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(hDC, rect.left, rect.top, rect.right, rect.bottom);
    ::SelectObject(hDC, hOldBrush);
  }
  ::SelectObject(hDC, hOldPen);
  ::DeleteObject(hPen);
  ::RestoreDC(hDC, nSaved);
}
