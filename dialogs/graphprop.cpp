/*
 * Lets the user edit the look of a frame or line as row numbers into colour, pattern, width and
 * line-end lists, with a preview that follows. The caller sets the public members before the
 * dialog runs; OnInitDialog fills the lists and selects those rows. After that each handled change
 * is read back into the members, and InvalidatePreview makes CPreviewPane call PaintPreview, which
 * draws from the members and the colour tables. A custom colour is different: ColorChanged writes
 * it at once into slot 16 of the shared table, without waiting for OK.
 */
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
void FillRows(HWND hControl, UINT nAddMessage, int nCount) {
  for (int n = 0; n < nCount; n++) ::SendMessageA(hControl, nAddMessage, 0, (LPARAM)n);
}

}  // namespace

// The line-end list and the ball-point box have no entry: the preview shows neither, and their
// values reach the members at the next UpdateData.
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

// The width list is not exchanged here because OnWidthChange keeps m_nWidth itself. A list with no
// selection exchanges as -1.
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
  // Window handles, not wrappers: subclassing replaces a control's wrapper.
  auto item = [this](UINT nID) { return ::GetDlgItem(m_hWnd, (int)nID); };
  if (m_bNoFill) {
    // Nothing to fill: the fill controls stay plain and off.
    for (UINT nID : {IDC_GP_FORE_COLOR, IDC_GP_BACK_COLOR, IDC_GP_PATTERN})
      if (HWND hControl = item(nID)) ::EnableWindow(hControl, FALSE);
  } else {
    // Only these calls give the two fill colour combos a window handle; with m_bNoFill it stays
    // NULL and ColorChanged returns at once.
    m_foreColors.SubclassDlgItem(IDC_GP_FORE_COLOR, this);
    m_backColors.SubclassDlgItem(IDC_GP_BACK_COLOR, this);
    m_patterns.SubclassDlgItem(IDC_GP_PATTERN, this);
  }
  m_lineColors.SubclassDlgItem(IDC_GP_LINE_COLOR, this);
  m_lineEnds.SubclassDlgItem(IDC_GP_LINE_ENDS, this);

  // The Width rows, then the current one.
  if (HWND hWidth = item(IDC_GP_LINE_WIDTH)) {
    // The row number is the width itself, so the rows must stay in this order: row 8 is "2" mm and
    // a pen of 8 units.
    for (const char* lpszRow : kWidthRows) ::SendMessageA(hWidth, CB_ADDSTRING, 0, (LPARAM)lpszRow);
    ::SendMessageA(hWidth, CB_SETCURSEL, m_nWidth, 0);
  }
  const struct {
    UINT nID;
    int nRow;
  } colourLists[] = {{IDC_GP_LINE_COLOR, m_nLineColor}, {IDC_GP_FORE_COLOR, m_nForeColor}, {IDC_GP_BACK_COLOR, m_nBackColor}};
  for (const auto& list : colourLists) {
    HWND hCombo = item(list.nID);
    if (hCombo == nullptr) continue;
    // Rows 0 to 16 carry their own numbers, 16 being the custom colour. The current row is
    // selected after this, since an empty list has no row to select.
    FillRows(hCombo, CB_ADDSTRING, kCustomColorSlot + 1);
    ::SendMessageA(hCombo, CB_SETCURSEL, list.nRow, 0);
    ::SendMessageA(hCombo, CB_SETITEMHEIGHT, (WPARAM)-1, kColorRowHeight);
    ::SendMessageA(hCombo, CB_SETITEMHEIGHT, 0, kColorRowHeight);
  }
  if (HWND hPattern = item(IDC_GP_PATTERN)) {
    FillRows(hPattern, LB_ADDSTRING, kFillPatternCount);
    ::SendMessageA(hPattern, LB_SETCURSEL, m_nPattern, 0);
    ::SendMessageA(hPattern, LB_SETITEMHEIGHT, 0, kPatternRowHeight);
    ::SendMessageA(hPattern, LB_SETCOLUMNWIDTH, kPatternColumnWidth, 0);
  }

  if (m_nLineEnd < 0) {
    for (UINT nID : {IDC_GP_LINE_ENDS, IDC_GP_BALL_POINT})
      if (HWND hControl = item(nID)) ::EnableWindow(hControl, FALSE);
  } else if (HWND hEnds = item(IDC_GP_LINE_ENDS)) {
    // These rows carry picture ids, not row numbers: row 1 holds 143 and row 2 holds 142.
    for (UINT nPicture : kLineEndPictures) ::SendMessageA(hEnds, LB_ADDSTRING, 0, (LPARAM)nPicture);
    ::SendMessageA(hEnds, LB_SETCURSEL, m_nLineEnd, 0);
  }
  CheckDlgButton(IDC_GP_BALL_POINT, m_bBallPoint ? BST_CHECKED : BST_UNCHECKED);

  CenterWindow();
  const UINT groups[] = {IDC_GP_PATTERN_GROUP, IDC_GP_LINE_GROUP, IDC_GP_LINE_PREVIEW, IDC_GP_PREVIEW_GROUP};
  for (int i = 0; i < 4; i++) m_groups[i].SubclassDlgItem(groups[i], this);

  m_rcPreview.SetRectEmpty();
  if (HWND hPreview = item(IDC_GP_PREVIEW)) {
    ::GetWindowRect(hPreview, &m_rcPreview);
    ScreenToClient(&m_rcPreview);
    // Set before subclassing, so the pane has its owner at its first WM_PAINT.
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

// nMember is the row from before the change, since UpdateData has not run yet. Going from row 3 to
// row 16 and cancelling, CB_GETCURSEL gives 16 while nMember is still 3, so row 3 comes back.
// CB_SETCURSEL sends no CBN_SELCHANGE, so this does not call the handler again.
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

// Line and foreground colours share StandardColors and so one custom slot: a custom colour picked
// in one list also becomes row 16 of the other. The background colour has its own slot in
// FillBackColors.
void CGraphPropertyDlg::OnLineColorChange() { ColorChanged(m_lineColors, m_nLineColor, StandardColors); }

void CGraphPropertyDlg::OnForeColorChange() { ColorChanged(m_foreColors, m_nForeColor, StandardColors); }

void CGraphPropertyDlg::OnBackColorChange() { ColorChanged(m_backColors, m_nBackColor, FillBackColors); }

void CGraphPropertyDlg::OnPatternChange() {
  UpdateData(TRUE);
  InvalidatePreview();
}

void CGraphPropertyDlg::OnWidthChange() {
  int nRow = (int)SendDlgItemMessage(IDC_GP_LINE_WIDTH, CB_GETCURSEL);
  // CB_GETCURSEL gives -1 with nothing selected; the last valid width is then kept.
  if (nRow >= 0 && nRow < kLineWidthRows) m_nWidth = nRow;
  InvalidatePreview();
}

void CGraphPropertyDlg::InvalidatePreview() {
  InvalidateRect(&m_rcPreview, TRUE);
  if (m_preview.m_hWnd != nullptr) m_preview.Invalidate(TRUE);
}

// Paints the pattern swatch first and the line or outline on top of it. Equal window and viewport
// extents make one logical unit one pixel, so the pen of row 8 shows 8 pixels wide.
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
  // Width 0 needs PS_NULL, because a solid pen of width 0 still draws a line one pixel wide.
  HPEN hPen = ::CreatePen(m_nWidth == 0 ? PS_NULL : PS_SOLID, m_nWidth, TableColor(StandardColors, m_nLineColor));
  HGDIOBJ hOldPen = ::SelectObject(hDC, hPen);
  // An object without an interior shows one line at half height; the clip keeps a thick pen and
  // its ends two pixels inside the pane.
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
