/*
 * Lets the user choose, edit and store the label layout of a sticker document in a property sheet
 * with three pages. The two layout pages each work on their own copy of a style and pass it on
 * through the sheet's m_currentStyle, which they write when left and read when shown again. The
 * cell page changes the sheet's label picture instead, and the cell previews draw from that
 * picture. List entries are kept in portrait form and turned for a landscape document. On OK the
 * first page copies the shared style into the document, the second then settles its name, and
 * RunStickerSetting applies the result.
 */
#include "stickerdlg.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "dib.h"
#include "docres.h"
#include "drawrect.h"
#include "shapes.h"
#include "stickerdlg_res.h"
#include "textdlg.h"

namespace {

// Used in messages only; the path of the list is built in ReadPaperList.
const char kPaperListName[] = "Paper.lst";
// Upper limit for a typed length; UpdateFromControls puts back the former value when a field goes
// beyond it.
constexpr float kMaxMillimetres = 999.9f;

// Gives an empty string when the resource is not found.
CString LoadText(UINT nID) {
  CString text;
  text.LoadString(nID);
  return text;
}

// A reserved name for a layout that matches no list entry. CStyleNameDlg refuses it as the name of
// a new style, and CPageLayoutPage::OnOK gives it to layouts that differ from the entry they are
// named after.
CString CurrentSettingName() { return LoadText(IDS_CURRENT_SETTING); }

// The string resource serves as the format, with the list's file name as its one argument.
void Report(UINT nID) {
  CString text;
  text.Format(LoadText(nID), kPaperListName);
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// Null for a negative index or one past the end, so callers may pass -1 or an index computed from
// an empty list. The list keeps ownership of the style.
CPageStyle* StyleAt(CObList& list, int nIndex) {
  POSITION pos = nIndex >= 0 ? list.FindIndex(nIndex) : nullptr;
  return pos != nullptr ? static_cast<CPageStyle*>(list.GetAt(pos)) : nullptr;
}

// Position of the first entry with exactly this name, case included, or -1. The pages use the
// result as a combo index too, so the combos must show the names in list order and not sort them.
int IndexOfName(CObList& list, const CString& name) {
  int i = 0;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr; i++)
    if (static_cast<CPageStyle*>(list.GetNext(pos))->m_strName == name) return i;
  return -1;
}

// A layout wider than high in the portrait form the list keeps.
void ToPortrait(CPageStyle& style) {
  // Square paper and paper already in portrait form stay as they are, so calling this twice does
  // no harm.
  if (style.m_fPaperWidth > style.m_fPaperHeight) style.Transpose();
}

// A style no sheet can show (an empty paper list, a document without a
// layout) shown as one cell filling an A4 sheet.
void MakeShowable(CPageStyle& style) { style.MakeSafe(); }

// Seven significant digits without trailing zeros: 210 gives "210" and 279.5 gives "279.5".
// UpdateFromControls compares a field with this text to see whether it was edited, so the fields
// must be filled by this same function.
CString FormatMm(float value) {
  char text[32];
  snprintf(text, sizeof text, "%.7g", value);
  return text;
}

void FillNames(CComboBox* pCombo, CObList& list) {
  pCombo->ResetContent();
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
    pCombo->AddString(static_cast<CPageStyle*>(list.GetNext(pos))->m_strName);
}

}  // namespace

// ----- previews ---------------------------------------------------------------------------

CRect FitPaperRect(const CRect& rcClient, const CPageStyle& style, BOOL bPortrait) {
  // a and b are the pixels left over beside and below the paper. The long side gets a twentieth of
  // the preview as slack, and the other side follows from the paper's proportions. A4 upright in
  // 300 x 300 gives b = 15 and a = 300 - 201 = 99, so the paper is 201 x 285. In a preview too
  // narrow for that, a turns negative and is set to 0, and the paper takes the full width.
  int W = rcClient.Width(), H = rcClient.Height();
  int a = 0, b = 0;
  float pw = style.m_fPaperWidth, ph = style.m_fPaperHeight;
  // A paper without a size has no proportions to keep: it fills the preview.
  if (!(pw > 0 && ph > 0)) {
    a = W / 20;
    b = H / 20;
  } else if (bPortrait) {
    b = H / 20;
    a = W - (int)((H - b) * pw / ph);
  } else {
    a = W / 20;
    b = H - (int)((W - a) * ph / pw);
  }
  // The paper never comes out larger than the preview.
  if (a < 0) a = 0;
  if (b < 0) b = 0;
  CRect rect(rcClient.left, rcClient.top, rcClient.left + W - a, rcClient.top + H - b);
  // Half of the slack goes before the paper, which centres it: with a = 99 and b = 15 it moves by
  // 49 and 7.
  rect.OffsetRect(a / 2, b / 2);
  return rect;
}

// Rows and columns count from 1. One step is a cell plus its gap: with a left margin of 10, cells
// 60 wide and gaps of 5, column 3 starts at 65 * 2 + 10 = 140 mm and ends at 200 mm. The result is
// in the coordinates of rcPaper, not relative to the paper's corner.
CRect GetPreviewCellRect(int nRow, int nColumn, const CRect& rcPaper, const CPageStyle& style) {
  float top = (style.m_fRowGap + style.m_fCellHeight) * (nRow - 1) + style.m_fTopMargin;
  float left = (style.m_fColumnGap + style.m_fCellWidth) * (nColumn - 1) + style.m_fLeftMargin;
  // Paper without a size gets a scale of 0 instead of a division by zero; its cells then shrink to
  // nothing at the paper's corner.
  float sx = style.m_fPaperWidth > 0 ? rcPaper.Width() / style.m_fPaperWidth : 0;
  float sy = style.m_fPaperHeight > 0 ? rcPaper.Height() / style.m_fPaperHeight : 0;
  // Each edge is rounded from its own position in millimetres, so rounding errors do not add up
  // from cell to cell.
  CRect cell((int)(left * sx), (int)(top * sy), (int)((left + style.m_fCellWidth) * sx),
             (int)((top + style.m_fCellHeight) * sy));
  cell.OffsetRect(rcPaper.left, rcPaper.top);
  return cell;
}

void DrawSheetPreview(CDC* pDC, const CRect& rcClient, const CPageStyle& style, BOOL bPortrait) {
  pDC->FillSolidRect(&rcClient, RGB(0, 127, 0));
  CRect paper = FitPaperRect(rcClient, style, bPortrait);
  pDC->FillSolidRect(&paper, RGB(255, 255, 255));
  int saved = pDC->SaveDC();
  // Cells that reach beyond the sheet are cut at its edge instead of being drawn over the green
  // surround.
  pDC->IntersectClipRect(&paper);
  CPen grey(PS_SOLID, 1, RGB(200, 200, 200));
  CPen* pOldPen = pDC->SelectObject(&grey);
  // Only outlines are wanted; without the null brush each cell would be filled with the brush of
  // the device context.
  pDC->SelectStockObject(NULL_BRUSH);
  // A style without usable cells shows as a blank sheet, since both loops then run zero times.
  int rows = style.UsableCellCount() > 0 ? style.m_nRows : 0;
  int columns = rows > 0 ? style.m_nColumns : 0;
  for (int r = 1; r <= rows; r++) {
    for (int c = 1; c <= columns; c++) {
      CRect cell = GetPreviewCellRect(r, c, paper, style);
      switch (style.UsableCellShape()) {
        case 1:
          ::RoundRect(pDC->m_hDC, cell.left, cell.top, cell.right, cell.bottom, cell.Width() / 3, cell.Height() / 3);
          break;
        case 2:
          pDC->Ellipse(&cell);
          break;
        default:
          pDC->Rectangle(&cell);
      }
    }
  }
  // The grey pen is a local object and must be out of the device context before it is destroyed.
  // RestoreDC then takes back the clipping and the brush.
  pDC->SelectObject(pOldPen);
  pDC->RestoreDC(saved);
}

BEGIN_MESSAGE_MAP(CSheetPreview, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

void CSheetPreview::OnPaint() {
  // Created before the early return on purpose: it validates the window, and without that Windows
  // would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (m_pStyle == nullptr) return;
  CRect client;
  GetClientRect(&client);
  // Without an orientation to follow, the sheet is shown upright.
  DrawSheetPreview(&dc, client, *m_pStyle, m_pPortrait == nullptr || *m_pPortrait);
}

BEGIN_MESSAGE_MAP(CLabelCellPreview, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

void CLabelCellPreview::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_3DFACE));
  if (m_pSheet == nullptr) return;
  // The proportions come from the sheet's m_currentStyle, not from a page's own copy, so a page
  // has to publish its style there before it invalidates this preview.
  CRect cell = m_pSheet->FitCellRect(client);
  dc.FillSolidRect(&cell, RGB(255, 255, 255));
  CStickImg* pLabel = m_pSheet->m_pLabel;
  if (pLabel == nullptr || cell.IsRectEmpty()) return;
  // A label with m_nFit equal to 1 is drawn with alignment 4, the middle value of 0 to 8, whatever
  // alignment it has stored. The stored one counts for the other fit values.
  BOOL fit = pLabel->m_nFit == 1;
  pLabel->DrawPreviewWithCaption(&dc, &cell, fit, fit ? 4 : pLabel->m_nAlignment);
  int shape = m_pSheet->m_currentStyle.UsableCellShape();
  // Corners are a third of the shorter side, so a cell of 120 x 60 gets corners of 20.
  int corner = (cell.Width() < cell.Height() ? cell.Width() : cell.Height()) / 3;
  CDrawRect outline(&cell, shape == 1 ? kShapeRoundRect : shape == 2 ? kShapeEllipse : kShapeRectangle, corner,
                    corner, 0.25f);
  // The outline takes the label's own line and fill styles and is drawn last, on top of the
  // picture and caption.
  outline.m_lineStyle = pLabel->m_lineStyle;
  outline.m_fillStyle = pLabel->m_fillStyle;
  outline.Draw(&dc, nullptr, FALSE);
}

// ----- the pages' skin --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSkinPage, CPropertyPage)
  ON_WM_PAINT()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CStickerOpt* CSkinPage::Sheet() const { return dynamic_cast<CStickerOpt*>(GetSheet()); }

// Uses the same skin picture that OnCtlColor tests for, so controls turn transparent only when
// there is a pattern to show.
void CSkinPage::OnPaint() { PaintSkinPattern(this, AppSkinPicture(kSkinPattern)); }

// Makes buttons and static texts transparent, so that the skin pattern behind them stays visible.
// Other controls, and a page without a skin picture, get the default colours.
HBRUSH CSkinPage::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  char szClass[32] = "";
  // The window class is asked for because it also covers check boxes, radio buttons and group
  // boxes, which are all of class "Button". Subclassing a control through MFC does not change this
  // name.
  if (pWnd != nullptr) ::GetClassNameA(pWnd->m_hWnd, szClass, sizeof(szClass));
  if (AppSkinPicture(kSkinPattern) != nullptr && (strcmp(szClass, "Button") == 0 || strcmp(szClass, "Static") == 0)) {
    pDC->SetBkMode(TRANSPARENT);
    return (HBRUSH)::GetStockObject(NULL_BRUSH);
  }
  return CPropertyPage::OnCtlColor(pDC, pWnd, nCtlColor);
}

// ----- Preview page -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLabelPreviewPage, CSkinPage)
  ON_CBN_SELCHANGE(IDC_STYLE_COMBO, OnStyleChange)
  ON_BN_CLICKED(IDC_PORTRAIT, OnOrientation)
  ON_BN_CLICKED(IDC_LANDSCAPE, OnOrientation)
END_MESSAGE_MAP()

CLabelPreviewPage::CLabelPreviewPage() : CSkinPage(IDD_LABEL_PREVIEW), m_bPortrait(g_nCurDocSubKind == 0) {}

void CLabelPreviewPage::FillCombo() {
  if (auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_STYLE_COMBO))) FillNames(pCombo, *m_pPaperList);
}

// The order matters: the list must be read before the combo and SelectStyle use it, and the style
// must be settled before it is copied to the sheet at the end.
BOOL CLabelPreviewPage::OnInitDialog() {
  CSkinPage::OnInitDialog();
  CStickerOpt* pSheet = Sheet();
  m_pPaperList = &pSheet->m_paperList;
  // g_nCurDocSubKind is 0 for portrait and 1 for landscape, the reverse of m_nOrientation, where 1
  // is portrait and 0 landscape.
  m_bPortrait = g_nCurDocSubKind == 0;
  // A failure has been reported to the user by then; the page still opens, with whatever the list
  // holds.
  pSheet->ReadPaperList();
  FillCombo();
  // Without a named style the document's own layout is shown, or one cell
  // filling an A4 sheet.
  if (pSheet->m_pDocument != nullptr) m_style.Copy(pSheet->m_pDocument->m_labelLayout);
  // This result stays when the list is empty, because SelectStyle then returns without touching
  // m_style.
  MakeShowable(m_style);
  BOOL existing = pSheet->m_pDocument != nullptr && pSheet->m_pDocument->m_bLabelLayoutSet;
  // A document that already has a layout shows that one; a new one starts with the first list
  // entry.
  SelectStyle(existing ? -1 : 0);
  m_sheetPreview.SubclassDlgItem(IDC_SHEET_PREVIEW, this);
  m_sheetPreview.m_pStyle = &m_style;
  m_sheetPreview.m_pPortrait = &m_bPortrait;
  m_labelPreview.SubclassDlgItem(IDC_LABEL_PREVIEW, this);
  m_labelPreview.m_pSheet = pSheet;
  CheckRadioButton(IDC_PORTRAIT, IDC_LANDSCAPE, m_bPortrait ? IDC_PORTRAIT : IDC_LANDSCAPE);
  // Published now because the label preview and the layout page read the shared style. The
  // orientation is set separately so that it is carried over in any case.
  pSheet->m_currentStyle.Copy(m_style);
  pSheet->m_currentStyle.m_nOrientation = m_style.m_nOrientation;
  return TRUE;
}

// Makes a style the page's current one. A negative index takes the document's own layout and also
// puts it into the list in memory; an index within the list takes that entry. The chosen style is
// copied in portrait form and turned afterwards if the page is in landscape. With an empty list
// nothing changes.
void CLabelPreviewPage::SelectStyle(int nIndex) {
  int count = m_pPaperList->GetCount();
  if (count == 0) return;
  CStickerOpt* pSheet = Sheet();
  CPageStyle reference;
  if (pSheet->m_pDocument != nullptr) reference.Copy(pSheet->m_pDocument->m_labelLayout);
  // List entries are upright, so the layout must be too before it is stored among them, and before
  // the common turn at the end.
  ToPortrait(reference);
  auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_STYLE_COMBO));
  const CPageStyle* pChosen = nullptr;
  if (nIndex < 0) {
    pChosen = &reference;
    int found = IndexOfName(*m_pPaperList, reference.m_strName);
    if (found >= 0) {
      // Changes the entry in memory only; the file stays as it is until WritePaperList runs.
      StyleAt(*m_pPaperList, found)->Copy(reference);
    } else {
      auto* pCopy = new CPageStyle;
      pCopy->Copy(reference);
      m_pPaperList->AddTail(pCopy);
      if (pCombo != nullptr) pCombo->AddString(reference.m_strName);
      // count was taken before AddTail, so it is the index of the new last entry: with 5 entries
      // at 0 to 4, the added one is at 5.
      found = count;
    }
    if (pCombo != nullptr) pCombo->SetCurSel(found);
  } else {
    if (pCombo != nullptr) pCombo->SetCurSel(nIndex);
    // An index equal to the count stands for a name that is in the combo but not in the list,
    // meaning the document's layout. Larger ones fall back to the last entry.
    pChosen = nIndex < count ? StyleAt(*m_pPaperList, nIndex)
                             : nIndex == count ? &reference : StyleAt(*m_pPaperList, count - 1);
  }
  m_style.Copy(*pChosen);
  // The chosen style is upright at this point, which 1 says; the landscape branch turns it and
  // sets 0.
  m_style.m_nOrientation = 1;
  if (!m_bPortrait) {
    m_style.Transpose();
    m_style.m_nOrientation = 0;
  }
  CheckRadioButton(IDC_PORTRAIT, IDC_LANDSCAPE, m_bPortrait ? IDC_PORTRAIT : IDC_LANDSCAPE);
}

// Brings the style in line with the radio buttons and hands it to the sheet. It also serves
// OnStyleChange, where the buttons already agree and only the handing over and redrawing take
// place.
void CLabelPreviewPage::FollowOrientation() {
  BOOL landscape = IsDlgButtonChecked(IDC_LANDSCAPE) == BST_CHECKED;
  // True exactly when the button and the state disagree, for example landscape checked while
  // m_bPortrait is set. Clicking the button that is already chosen must not get here, since a
  // second Transpose would turn the layout back.
  if (landscape == (m_bPortrait != 0)) {
    m_bPortrait = !landscape;
    g_nCurDocSubKind = landscape ? 1 : 0;
    m_style.m_nOrientation = m_bPortrait;
    m_style.Transpose();
  }
  // Must come before the redraw, because the label preview takes its proportions from the shared
  // style.
  Sheet()->m_currentStyle.Copy(m_style);
  Sheet()->m_currentStyle.m_nOrientation = m_style.m_nOrientation;
  m_sheetPreview.Invalidate();
  m_labelPreview.Invalidate();
}

void CLabelPreviewPage::OnStyleChange() {
  auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_STYLE_COMBO));
  if (pCombo != nullptr && pCombo->GetCurSel() != CB_ERR) SelectStyle(pCombo->GetCurSel());
  FollowOrientation();
}

void CLabelPreviewPage::OnOrientation() { FollowOrientation(); }

BOOL CLabelPreviewPage::OnSetActive() {
  // The first activation follows straight after OnInitDialog, which has already set everything up.
  // Later ones fetch the style that the other pages left in the sheet.
  if (!m_bStarted) {
    m_bStarted = TRUE;
    return TRUE;
  }
  CStickerOpt* pSheet = Sheet();
  m_style.Copy(pSheet->m_currentStyle);
  m_style.m_nOrientation = pSheet->m_currentStyle.m_nOrientation;
  // The layout page may have added or deleted styles, so the names are filled in again. A name
  // that is not in the list gives -1, which leaves the combo without a selection.
  if (m_style.m_strName != CurrentSettingName()) {
    FillCombo();
    auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_STYLE_COMBO));
    if (pCombo != nullptr) pCombo->SetCurSel(IndexOfName(*m_pPaperList, m_style.m_strName));
  }
  m_sheetPreview.Invalidate();
  m_labelPreview.Invalidate();
  return TRUE;
}

BOOL CLabelPreviewPage::OnKillActive() {
  // If the base class refuses, the page stays active and the shared style is left alone.
  if (!CSkinPage::OnKillActive()) return FALSE;
  Sheet()->m_currentStyle.Copy(m_style);
  Sheet()->m_currentStyle.m_nOrientation = m_style.m_nOrientation;
  return TRUE;
}

// Writes the shared style into the document. The active page's OnKillActive has already run when
// OK is pressed, so m_currentStyle is up to date. CPageLayoutPage::OnOK reads the layout stored
// here, so this page must stay ahead of it in the sheet.
void CLabelPreviewPage::OnOK() {
  CStickerOpt* pSheet = Sheet();
  if (pSheet->m_pDocument == nullptr) return;
  pSheet->m_pDocument->m_labelLayout.Copy(pSheet->m_currentStyle);
  pSheet->m_pDocument->m_labelLayout.m_nOrientation = pSheet->m_currentStyle.m_nOrientation;
}

// ----- Page Layout page -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPageLayoutPage, CSkinPage)
  ON_CONTROL_RANGE(EN_CHANGE, IDC_TOP_MARGIN, IDC_CELL_HEIGHT, OnEditChangeRange)
  ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_TOP_MARGIN, IDC_CELL_HEIGHT, OnCommittedRange)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_SHAPE_RECT, IDC_SHAPE_CIRCLE, OnCommittedRange)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_PAPER_A4, IDC_PAPER_A6, OnCommittedRange)
  ON_WM_VSCROLL()
  ON_WM_TIMER()
  ON_CBN_SELCHANGE(IDC_STYLE_COMBO, OnStyleChange)
  ON_BN_CLICKED(IDC_STYLE_SAVE, OnStyleSave)
  ON_BN_CLICKED(IDC_STYLE_SAVE_AS, OnStyleSaveAs)
  ON_BN_CLICKED(IDC_STYLE_DELETE, OnStyleDelete)
END_MESSAGE_MAP()

CPageLayoutPage::CPageLayoutPage() : CSkinPage(IDD_PAGE_LAYOUT), m_bPortrait(g_nCurDocSubKind == 0) {
  // An upright A4 sheet until OnInitDialog copies the sheet's style.
  m_style.m_fPaperWidth = 210;
  m_style.m_fPaperHeight = 297;
}

// Fills the combo again and selects a name. A name missing from the list is added to the combo
// only, which gives it the index equal to the list's count that SelectStyle knows how to handle.
// Null or an empty name leaves nothing selected. The search ignores case, unlike IndexOfName.
void CPageLayoutPage::FillCombo(LPCSTR lpszSelect) {
  auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_STYLE_COMBO));
  if (pCombo == nullptr) return;
  FillNames(pCombo, *m_pPaperList);
  if (lpszSelect == nullptr) return;
  int found = pCombo->FindStringExact(-1, lpszSelect);
  if (found == CB_ERR && *lpszSelect != '\0') found = pCombo->AddString(lpszSelect);
  pCombo->SetCurSel(found);
}

BOOL CPageLayoutPage::OnInitDialog() {
  CSkinPage::OnInitDialog();
  CStickerOpt* pSheet = Sheet();
  m_style.Copy(pSheet->m_currentStyle);
  m_pPaperList = &pSheet->m_paperList;
  m_bPortrait = g_nCurDocSubKind == 0;
  CheckRadioButton(IDC_PAPER_A4, IDC_PAPER_A6, IDC_PAPER_A4);
  CheckRadioButton(IDC_SHAPE_RECT, IDC_SHAPE_CIRCLE, IDC_SHAPE_RECT);
  // The same limits that UpdateFromControls accepts, so the arrows cannot produce a count that it
  // would reject.
  for (UINT id : {IDC_COLUMNS_SPIN, IDC_ROWS_SPIN})
    GetDlgItem(id)->SendMessage(UDM_SETRANGE32, 1, kMaxLabelRowsOrColumns);
  static const UINT kGroups[3] = {IDC_LAYOUT_GROUP_PAPER, IDC_LAYOUT_GROUP_SHAPE, IDC_LAYOUT_GROUP_GRID};
  for (int i = 0; i < 3; i++) m_groups[i].SubclassDlgItem(kGroups[i], this);
  m_sheetPreview.SubclassDlgItem(IDC_SHEET_PREVIEW, this);
  m_sheetPreview.m_pStyle = &m_style;
  m_sheetPreview.m_pPortrait = &m_bPortrait;
  FillCombo(nullptr);
  SelectStyle(-1);
  return TRUE;
}

// Loads a style into the page and its fields. A negative index takes the sheet's shared style; if
// its name is not in the list, it goes into the combo but, unlike on the preview page, not into
// the list.
void CPageLayoutPage::SelectStyle(int nIndex) {
  int count = m_pPaperList->GetCount();
  auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_STYLE_COMBO));
  CPageStyle reference;
  reference.Copy(Sheet()->m_currentStyle);
  ToPortrait(reference);
  const CPageStyle* pChosen = &reference;
  if (nIndex < 0) {
    int found = IndexOfName(*m_pPaperList, reference.m_strName);
    if (found >= 0) {
      StyleAt(*m_pPaperList, found)->Copy(reference);
    } else if (pCombo != nullptr) {
      found = pCombo->AddString(reference.m_strName);
    }
    if (pCombo != nullptr) pCombo->SetCurSel(found);
  } else {
    if (count == 0) return;
    if (pCombo != nullptr) pCombo->SetCurSel(nIndex);
    pChosen = nIndex < count ? StyleAt(*m_pPaperList, nIndex)
                             : nIndex == count ? &reference : StyleAt(*m_pPaperList, count - 1);
  }
  // The page keeps its orientation when another style is chosen; only the dimensions come from the
  // entry, which is upright and is turned below when needed.
  int orientation = m_style.m_nOrientation;
  m_style.Copy(*pChosen);
  m_style.m_nOrientation = orientation;
  if (!m_bPortrait) m_style.Transpose();
  UpdateControls();
}

// Writes the style into the controls; UpdateFromControls goes the other way. m_bUpdating is set
// meanwhile, because SetDlgItemText raises EN_CHANGE at once and the page would otherwise take its
// own writing for typing.
void CPageLayoutPage::UpdateControls() {
  m_bUpdating = TRUE;
  m_bPortrait = m_style.m_nOrientation != 0;
  // The paper button is picked by the short side, which is the height in landscape: A4 lying down
  // is 297 x 210 and still gives 210. The exact comparison works because UpdateFromControls
  // assigns these same values. Any other size shows as A6.
  float shortSide = m_bPortrait ? m_style.m_fPaperWidth : m_style.m_fPaperHeight;
  CheckRadioButton(IDC_PAPER_A4, IDC_PAPER_A6,
                   shortSide == 210.0f ? IDC_PAPER_A4 : shortSide == 216.0f ? IDC_PAPER_LETTER : IDC_PAPER_A6);
  int shape = m_style.UsableCellShape();
  // The button ids must follow each other in the order of the shape numbers; the reading loop in
  // UpdateFromControls relies on the same order.
  CheckRadioButton(IDC_SHAPE_RECT, IDC_SHAPE_CIRCLE, IDC_SHAPE_RECT + shape);
  SetDlgItemText(IDC_TOP_MARGIN, FormatMm(m_style.m_fTopMargin));
  SetDlgItemText(IDC_LEFT_MARGIN, FormatMm(m_style.m_fLeftMargin));
  SetDlgItemInt(IDC_COLUMNS, m_style.m_nColumns);
  SetDlgItemInt(IDC_ROWS, m_style.m_nRows);
  SetDlgItemText(IDC_COLUMN_GAP, FormatMm(m_style.m_fColumnGap));
  SetDlgItemText(IDC_ROW_GAP, FormatMm(m_style.m_fRowGap));
  SetDlgItemText(IDC_CELL_WIDTH, FormatMm(m_style.m_fCellWidth));
  SetDlgItemText(IDC_CELL_HEIGHT, FormatMm(m_style.m_fCellHeight));
  SetDlgItemText(IDC_STYLE_NAME_SHOWN, m_style.m_strName);
  // With a single row or column there is nothing for a gap to separate.
  GetDlgItem(IDC_ROW_GAP)->EnableWindow(m_style.m_nRows > 1);
  GetDlgItem(IDC_COLUMN_GAP)->EnableWindow(m_style.m_nColumns > 1);
  m_bUpdating = FALSE;
  if (m_sheetPreview.m_hWnd != nullptr) m_sheetPreview.Invalidate();
}

// Reads the controls into the style. An entry that cannot be used is replaced in its field by the
// value the style already has, so the style stays usable whatever was typed. m_bUpdating keeps
// those corrections from starting the edit timer.
void CPageLayoutPage::UpdateFromControls() {
  m_bUpdating = TRUE;
  if (auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_STYLE_COMBO))) {
    int chosen = pCombo->GetCurSel();
    if (chosen != CB_ERR) pCombo->GetLBText(chosen, m_style.m_strName);
  }
  for (int shape = 0; shape < kLabelCellShapes; shape++)
    if (IsDlgButtonChecked(IDC_SHAPE_RECT + shape)) m_style.m_nCellShape = shape;

  // Reads the number as signed, so that "-3" arrives as -3 and is turned down by the range test.
  // Empty text, 0 and values above the limit are also replaced by the former count.
  auto count = [&](UINT id, int& value) {
    BOOL ok = FALSE;
    int read = (int)GetDlgItemInt(id, &ok, TRUE);
    if (ok && read >= 1 && read <= kMaxLabelRowsOrColumns)
      value = read;
    else
      SetDlgItemInt(id, value);
  };
  count(IDC_ROWS, m_style.m_nRows);
  count(IDC_COLUMNS, m_style.m_nColumns);

  // A4 applies unless another paper button is checked. The sizes are upright and get swapped below
  // for landscape, as m_style is held the way the sheet lies.
  float width = 210, height = 297;
  if (IsDlgButtonChecked(IDC_PAPER_LETTER)) {
    width = 216;
    height = 279.5f;
  } else if (IsDlgButtonChecked(IDC_PAPER_A6)) {
    width = 105;
    height = 148;
  }
  if (!m_bPortrait) {
    float t = width;
    width = height;
    height = t;
  }
  m_style.m_fPaperWidth = width;
  m_style.m_fPaperHeight = height;

  // A field whose text is what it shows keeps its exact value.
  auto millimetres = [&](UINT id, float& value) {
    CString text;
    GetDlgItemText(id, text);
    if (text == FormatMm(value)) return;
    char* end = nullptr;
    // end equal to the start of the text means that no number was found. "12 mm" counts as 12,
    // since text after the number is ignored; "abc", "nan", "-1" and "1000" bring the old value
    // back.
    double read = strtod(text, &end);
    if (end != static_cast<LPCSTR>(text) && isfinite(read) && read >= 0 && read <= kMaxMillimetres)
      value = (float)read;
    else
      SetDlgItemText(id, FormatMm(value));
  };
  millimetres(IDC_TOP_MARGIN, m_style.m_fTopMargin);
  millimetres(IDC_LEFT_MARGIN, m_style.m_fLeftMargin);
  millimetres(IDC_CELL_WIDTH, m_style.m_fCellWidth);
  millimetres(IDC_CELL_HEIGHT, m_style.m_fCellHeight);
  // The counts have been read above, so this goes by the new ones. The gap is set to 0 in both
  // style and field before the field is read, which then finds its text unchanged and leaves the 0
  // in place.
  if (m_style.m_nRows == 1) {
    m_style.m_fRowGap = 0;
    SetDlgItemText(IDC_ROW_GAP, FormatMm(0));
  }
  if (m_style.m_nColumns == 1) {
    m_style.m_fColumnGap = 0;
    SetDlgItemText(IDC_COLUMN_GAP, FormatMm(0));
  }
  millimetres(IDC_ROW_GAP, m_style.m_fRowGap);
  millimetres(IDC_COLUMN_GAP, m_style.m_fColumnGap);
  GetDlgItem(IDC_ROW_GAP)->EnableWindow(m_style.m_nRows > 1);
  GetDlgItem(IDC_COLUMN_GAP)->EnableWindow(m_style.m_nColumns > 1);
  m_bUpdating = FALSE;
  if (m_sheetPreview.m_hWnd != nullptr) m_sheetPreview.Invalidate();
}

void CPageLayoutPage::OnEditChange() {
  // Setting the same timer again restarts it, so the fields are read one second after the last
  // keystroke and a half-typed number is not corrected under the user's hands.
  if (!m_bUpdating) SetTimer(kEditTimer, 1000);
}

void CPageLayoutPage::OnEditChangeRange(UINT) { OnEditChange(); }

void CPageLayoutPage::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kEditTimer) return;
  // Windows timers repeat, so this one is stopped to make it run once per pause in typing.
  KillTimer(kEditTimer);
  UpdateFromControls();
}

// Takes over a finished entry at once, without the timer's delay. The guard ignores notifications
// caused by the page's own changes to the controls.
void CPageLayoutPage::OnCommitted() {
  if (!m_bUpdating) UpdateFromControls();
}

void CPageLayoutPage::OnCommittedRange(UINT) { OnCommitted(); }

// The spin controls report their clicks to the page as vertical scrolling.
void CPageLayoutPage::OnVScroll(UINT, UINT, CScrollBar*) { OnCommitted(); }

void CPageLayoutPage::OnStyleChange() {
  auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_STYLE_COMBO));
  if (pCombo == nullptr || pCombo->GetCurSel() == CB_ERR) return;
  SelectStyle(pCombo->GetCurSel());
  // Picks up the chosen name from the combo and sets the gaps of single rows or columns to 0.
  UpdateFromControls();
}

void CPageLayoutPage::OnStyleSave() {
  // Takes in typing that the edit timer has not yet picked up, so that what is saved is what the
  // user sees.
  UpdateFromControls();
  if (AfxMessageBox(LoadText(IDS_STYLE_REPLACE_ASK), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  CPageStyle* pEntry = Sheet()->FindStyle(m_style.m_strName);
  if (pEntry == nullptr) {
    AfxMessageBox(IDS_STYLE_NONE_TO_SAVE, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The entry keeps its own id, whatever id the page's style carries.
  int id = pEntry->m_nId;
  pEntry->Copy(m_style);
  pEntry->m_nId = id;
  // Stored upright, as the list expects, even when the page is in landscape; m_style itself stays
  // turned.
  pEntry->m_nOrientation = 1;
  ToPortrait(*pEntry);
  Sheet()->WritePaperList();
}

// Adds the page's style to the list under a new name. CStyleNameDlg turns down names already in
// the list, so appending makes no duplicate. Cancelling leaves the list and the name unchanged.
void CPageLayoutPage::OnStyleSaveAs() {
  UpdateFromControls();
  CStyleNameDlg dlg(this);
  dlg.m_strName = m_style.m_strName;
  if (dlg.DoModal() != IDOK) return;
  m_style.m_strName = dlg.m_strName;
  auto* pCopy = new CPageStyle;
  pCopy->Copy(m_style);
  pCopy->m_nListExclusion = 0;
  pCopy->m_nOrientation = 1;
  ToPortrait(*pCopy);
  // From here on the list owns the copy; OnStyleDelete frees such entries with delete.
  m_pPaperList->AddTail(pCopy);
  Sheet()->WritePaperList();
  FillCombo(m_style.m_strName);
  SetDlgItemText(IDC_STYLE_NAME_SHOWN, m_style.m_strName);
}

void CPageLayoutPage::OnStyleDelete() {
  UpdateFromControls();
  if (AfxMessageBox(LoadText(IDS_STYLE_DELETE_ASK), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  int index = IndexOfName(*m_pPaperList, m_style.m_strName);
  if (index < 0) {
    AfxMessageBox(IDS_STYLE_NONE_TO_DELETE, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The list holds plain pointers, so the style has to be deleted separately from its node, and
  // before RemoveAt makes pos invalid.
  POSITION pos = m_pPaperList->FindIndex(index);
  delete static_cast<CPageStyle*>(m_pPaperList->GetAt(pos));
  m_pPaperList->RemoveAt(pos);
  int count = m_pPaperList->GetCount();
  // The entry that moved into the gap is shown next, or the new last one. Deleting index 1 of 5
  // shows the new index 1; deleting index 4 shows 3. With the list now empty this is -1, StyleAt
  // gives null and a blank A4 style takes over.
  int next = index < count ? index : count - 1;
  CPageStyle* pNext = StyleAt(*m_pPaperList, next);
  int orientation = m_style.m_nOrientation;
  if (pNext != nullptr) {
    m_style.Copy(*pNext);
  } else {
    CPageStyle blank;
    MakeShowable(blank);
    m_style.Copy(blank);
  }
  // The style shown next comes from the list upright, so the page's orientation is put back and
  // the layout turned if needed.
  m_style.m_nOrientation = orientation;
  if (!m_bPortrait) {
    m_style.Transpose();
    m_style.m_nOrientation = 0;
  }
  FillCombo(pNext != nullptr ? static_cast<LPCSTR>(pNext->m_strName) : nullptr);
  Sheet()->WritePaperList();
  UpdateControls();
  SetDlgItemText(IDC_STYLE_NAME_SHOWN, m_style.m_strName);
  // The list is read back so that memory matches the file just written. pNext pointed into the old
  // list, so this has to stay after its last use.
  Sheet()->ClearPaperList();
  Sheet()->ReadPaperList();
}

BOOL CPageLayoutPage::OnSetActive() {
  CStickerOpt* pSheet = Sheet();
  m_style.Copy(pSheet->m_currentStyle);
  m_style.m_nOrientation = pSheet->m_currentStyle.m_nOrientation;
  // Styles may have changed since the page was last shown, so the names are filled in again and
  // the shared style's name is selected.
  FillCombo(m_style.m_strName);
  UpdateControls();
  return TRUE;
}

// Typing still waiting for the edit timer is read here, so it is not lost on a change of page or
// on OK. Leaving needs no refusal, since unusable entries have been replaced by then.
BOOL CPageLayoutPage::OnKillActive() {
  UpdateFromControls();
  Sheet()->m_currentStyle.Copy(m_style);
  Sheet()->m_currentStyle.m_nOrientation = m_style.m_nOrientation;
  return TRUE;
}

// Makes sure the document's layout carries a list name only while it equals that entry. The
// preview page's OnOK has stored the layout before this; m_style serves as a scratch copy of it,
// turned upright to compare with the list. If the entry is missing or differs, the layout gets the
// current-setting name.
void CPageLayoutPage::OnOK() {
  CStickerOpt* pSheet = Sheet();
  if (pSheet->m_pDocument == nullptr) return;
  CPageStyle& layout = pSheet->m_pDocument->m_labelLayout;
  m_style.Copy(layout);
  m_style.m_nOrientation = layout.m_nOrientation;
  if (auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_STYLE_COMBO))) {
    int chosen = pCombo->GetCurSel();
    if (chosen != CB_ERR) pCombo->GetLBText(chosen, m_style.m_strName);
  }
  if (m_style.m_strName == CurrentSettingName()) return;
  ToPortrait(m_style);
  CPageStyle* pEntry = pSheet->FindStyle(m_style.m_strName);
  if (pEntry == nullptr || pEntry->Differs(m_style)) layout.m_strName = CurrentSettingName();
}

// ----- Cell Setting page ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCellSettingPage, CSkinPage)
  ON_BN_CLICKED(IDC_SHOW_CAPTION, OnShowCaption)
  ON_BN_CLICKED(IDC_TRANSPARENT_CAPTION, OnTransparent)
  ON_BN_CLICKED(IDC_FIT_NO_TRIM, OnFit)
  ON_BN_CLICKED(IDC_FIT_TRIM, OnFit)
  ON_CONTROL_RANGE(STN_CLICKED, IDC_ALIGN_GRID_FIRST, IDC_ALIGN_GRID_LAST, OnGridCell)
  ON_BN_CLICKED(IDC_CAPTION_FONT, OnCaptionFont)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CCellSettingPage::CCellSettingPage()
    : CSkinPage(IDD_CELL_SETTING), m_nFit(1), m_nAlignment(4), m_bTransparent(FALSE), m_bShowCaption(FALSE),
      m_black(RGB(0, 0, 0)), m_white(RGB(255, 255, 255)) {}

BOOL CCellSettingPage::OnInitDialog() {
  CSkinPage::OnInitDialog();
  CStickImg* pLabel = Sheet()->m_pLabel;
  if (pLabel != nullptr) {
    m_nFit = pLabel->m_nFit;
    m_nAlignment = pLabel->m_nAlignment;
    m_bTransparent = pLabel->m_nTransparentCaption;
    m_bShowCaption = pLabel->m_nShowCaption;
  }
  // The alignment grid has nine cells, 0 to 8; anything else becomes 4, the middle one.
  if (m_nAlignment < 0 || m_nAlignment > 8) m_nAlignment = 4;
  CheckDlgButton(IDC_SHOW_CAPTION, m_bShowCaption ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_TRANSPARENT_CAPTION, m_bTransparent ? BST_CHECKED : BST_UNCHECKED);
  // Any fit value other than 0 shows as the trim choice, and OnFit stores it as 1.
  CheckRadioButton(IDC_FIT_NO_TRIM, IDC_FIT_TRIM, m_nFit == 0 ? IDC_FIT_NO_TRIM : IDC_FIT_TRIM);
  m_groups[0].SubclassDlgItem(IDC_CELL_GROUP_CAPTION, this);
  m_groups[1].SubclassDlgItem(IDC_CELL_GROUP_FIT, this);
  m_cellPreview.SubclassDlgItem(IDC_SHEET_PREVIEW, this);
  m_cellPreview.m_pSheet = Sheet();
  EnableControls();
  return TRUE;
}

// Caption settings depend on the caption being shown, the alignment grid on the no-trim fit. The
// grid cells are redrawn because OnCtlColor gives them black or white only while the grid applies.
void CCellSettingPage::EnableControls() {
  GetDlgItem(IDC_CAPTION_FONT)->EnableWindow(m_bShowCaption);
  GetDlgItem(IDC_TRANSPARENT_CAPTION)->EnableWindow(m_bShowCaption);
  BOOL grid = m_nFit == 0;
  GetDlgItem(IDC_ALIGN_LABEL)->EnableWindow(grid);
  for (UINT id = IDC_ALIGN_GRID_FIRST; id <= IDC_ALIGN_GRID_LAST; id++) {
    GetDlgItem(id)->EnableWindow(grid);
    GetDlgItem(id)->Invalidate();
  }
  m_cellPreview.Invalidate();
}

void CCellSettingPage::OnShowCaption() {
  m_bShowCaption = IsDlgButtonChecked(IDC_SHOW_CAPTION) == BST_CHECKED;
  // Goes into the label at once rather than on leaving the page, because the preview draws from
  // the label.
  if (CStickImg* pLabel = Sheet()->m_pLabel) pLabel->m_nShowCaption = m_bShowCaption;
  EnableControls();
}

void CCellSettingPage::OnTransparent() {
  m_bTransparent = IsDlgButtonChecked(IDC_TRANSPARENT_CAPTION) == BST_CHECKED;
  CStickImg* pLabel = Sheet()->m_pLabel;
  if (pLabel == nullptr) return;
  pLabel->m_nTransparentCaption = m_bTransparent;
  // Without a caption the setting has no visible effect, so the redraw is spared.
  if (!pLabel->m_strCaption.IsEmpty()) m_cellPreview.Invalidate();
}

void CCellSettingPage::OnFit() {
  m_nFit = IsDlgButtonChecked(IDC_FIT_NO_TRIM) == BST_CHECKED ? 0 : 1;
  if (CStickImg* pLabel = Sheet()->m_pLabel) pLabel->m_nFit = m_nFit;
  EnableControls();
}

void CCellSettingPage::OnGridCell(UINT nID) {
  m_nAlignment = (int)(nID - IDC_ALIGN_GRID_FIRST);
  // All cells are redrawn, so the former choice turns white as the new one turns black.
  for (UINT id = IDC_ALIGN_GRID_FIRST; id <= IDC_ALIGN_GRID_LAST; id++) GetDlgItem(id)->Invalidate();
}

// Colours the alignment grid: the chosen cell black, the others white. The brushes are members
// because Windows uses the returned handle after this call and does not free it. With the trim
// fit, the grid cells take the skin's colours like other controls.
HBRUSH CCellSettingPage::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  int id = pWnd != nullptr ? pWnd->GetDlgCtrlID() : 0;
  if (id >= IDC_ALIGN_GRID_FIRST && id <= IDC_ALIGN_GRID_LAST && m_nFit == 0)
    return (HBRUSH)(id - IDC_ALIGN_GRID_FIRST == m_nAlignment ? m_black : m_white).GetSafeHandle();
  return CSkinPage::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CCellSettingPage::OnCaptionFont() {
  CStickImg* pLabel = Sheet()->m_pLabel;
  if (pLabel == nullptr) return;
  CTextDlg dlg(this, FALSE);
  dlg.m_strText = pLabel->m_strCaption;
  dlg.m_nColorIndex = pLabel->m_nCaptionColor;
  dlg.m_logFont = pLabel->m_captionFont;
  // The alignment is fixed for the dialog and not read back; only text, colour and font return to
  // the label.
  dlg.m_nHAlign = 1;
  dlg.m_nVAlign = 1;
  if (dlg.DoModal() != IDOK) return;
  pLabel->m_strCaption = dlg.m_strText;
  pLabel->m_nCaptionColor = dlg.m_nColorIndex;
  pLabel->m_captionFont = dlg.m_logFont;
  m_cellPreview.Invalidate();
}

// Reads the check boxes once more and stores the complete set, alignment included, in the label.
// There is no label when an existing layout's page holds no picture; the settings then stay in the
// page.
BOOL CCellSettingPage::OnKillActive() {
  m_bShowCaption = IsDlgButtonChecked(IDC_SHOW_CAPTION) == BST_CHECKED;
  m_bTransparent = IsDlgButtonChecked(IDC_TRANSPARENT_CAPTION) == BST_CHECKED;
  m_nFit = IsDlgButtonChecked(IDC_FIT_NO_TRIM) == BST_CHECKED ? 0 : 1;
  if (CStickImg* pLabel = Sheet()->m_pLabel) {
    pLabel->m_nFit = m_nFit;
    pLabel->m_nAlignment = m_nAlignment;
    pLabel->m_nTransparentCaption = m_bTransparent;
    pLabel->m_nShowCaption = m_bShowCaption;
  }
  return TRUE;
}

// ----- the sheet --------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CStickerOpt, CPropertySheet)

CStickerOpt::CStickerOpt(BOOL bExistingLayout, LPCSTR lpszCaption, CWnd* pParent, UINT iSelectPage)
    : CPropertySheet(lpszCaption, pParent, iSelectPage), m_pLabel(nullptr), m_pPageLabel(nullptr), m_bOwnsLabel(FALSE),
      m_bExistingLayout(bExistingLayout), m_pDocument(nullptr), m_pPage(nullptr) {
  // Takes away the Apply button, so changes reach the document only through OK.
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  // The order of the pages is also the order of their OnOK calls, and the layout page needs the
  // preview page's to come first.
  AddPage(&m_previewPage);
  AddPage(&m_layoutPage);
  AddPage(&m_cellPage);
}

// A label set by the caller before DoModal is not owned and stays alive; a label made by DoModal
// goes with the sheet. m_pPageLabel belongs to the page and is not deleted here.
CStickerOpt::~CStickerOpt() {
  ClearPaperList();
  if (m_bOwnsLabel) delete m_pLabel;
}

INT_PTR CStickerOpt::DoModal() {
  // The label picture: an existing layout's first label picture, used in
  // place; else a new one with the pending list picture, or an empty one.
  if (m_pLabel == nullptr) {
    if (m_bExistingLayout) {
      if (m_pPage != nullptr)
        for (POSITION pos = m_pPage->m_objects.GetHeadPosition(); pos != nullptr && m_pPageLabel == nullptr;)
          m_pPageLabel = dynamic_cast<CStickImg*>(m_pPage->m_objects.GetNext(pos));
      if (m_pPageLabel != nullptr) {
        // The dialog edits a clone, so Cancel leaves the page's picture untouched; on OK the
        // caption settings are copied back below. If the page has no such picture, m_pLabel stays
        // null, which the pages allow for.
        m_pLabel = static_cast<CStickImg*>(m_pPageLabel->Clone(nullptr));
        m_bOwnsLabel = TRUE;
      }
    } else if (!m_strPendingPicture.IsEmpty()) {
      m_pLabel = new CStickImg(nullptr, m_strPendingPicture, 0, TRUE, 0, FALSE);
      m_pLabel->SetLabelCell(0);
      m_pLabel->m_strName = m_strPendingPicture;
      m_bOwnsLabel = TRUE;
    } else {
      m_pLabel = new CStickImg(nullptr, TRUE, 0);
      m_pLabel->SetLabelCell(0);
      m_bOwnsLabel = TRUE;
    }
  }
  // The label must be in place by now, since the cell page reads its settings from it while
  // opening.
  INT_PTR result = CPropertySheet::DoModal();
  if (result == IDOK && m_pPageLabel != nullptr && m_pLabel != nullptr) m_pPageLabel->CopyCaptionSettings(m_pLabel, TRUE);
  return result;
}

BOOL CStickerOpt::ReadPaperList() {
  // The list sits beside the program file. For "C:\App\Label.exe" the last backslash is at 6 and
  // Left(7) gives "C:\App\". The path is kept for WritePaperList, which does not work it out
  // itself, so the list has to be read before it can be written.
  if (m_strListPath.IsEmpty()) {
    char module[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    m_strListPath = module;
    m_strListPath = m_strListPath.Left(m_strListPath.ReverseFind('\\') + 1) + "paper.lst";
  }
  if (!ReadPaperListFile(m_strListPath, m_paperList)) {
    Report(IDS_PAPER_LIST_OPEN);
    return FALSE;
  }
  // A list that opens but holds no entries counts as a failure too, with its own message.
  if (m_paperList.IsEmpty()) {
    Report(IDS_PAPER_LIST_EMPTY);
    return FALSE;
  }
  return TRUE;
}

BOOL CStickerOpt::WritePaperList() {
  if (WritePaperListFile(m_strListPath, m_paperList, CurrentSettingName())) return TRUE;
  Report(IDS_PAPER_LIST_OPEN);
  return FALSE;
}

// The :: is needed: without it the name would mean this method and not the free function.
void CStickerOpt::ClearPaperList() { ::ClearPaperList(m_paperList); }

CPageStyle* CStickerOpt::FindStyle(LPCSTR lpszName) { return FindPaperStyle(m_paperList, lpszName); }

// Fits the largest rectangle with the cell's proportions into the area, centred, after a margin of
// a twentieth of the width. An area of 200 x 100 leaves 180 x 80; for a cell of 60 x 40 the aspect
// is 1.5, so the width becomes 120, with 30 more free on each side.
CRect CStickerOpt::FitCellRect(const CRect& rcArea) const {
  CRect rect = rcArea;
  int margin = rect.Width() / 20;
  rect.DeflateRect(margin, margin);
  float cw = m_currentStyle.m_fCellWidth, ch = m_currentStyle.m_fCellHeight;
  // Without room or a cell size there are no proportions to apply, so the area less its margin is
  // returned. It can be empty, which the label preview checks for.
  if (rect.Height() <= 0 || rect.Width() <= 0 || !(ch > 0) || !(cw > 0)) return rect;
  double aspect = cw / ch;
  int width = rect.Width(), height = rect.Height();
  if ((double)width / height > aspect) {
    int narrowed = (int)(height * aspect);
    rect.left += (width - narrowed) / 2;
    rect.right = rect.left + narrowed;
  } else {
    int lowered = (int)(width / aspect);
    rect.top += (height - lowered) / 2;
    rect.bottom = rect.top + lowered;
  }
  return rect;
}

// ----- Save As ----------------------------------------------------------------------------

CStyleNameDlg::CStyleNameDlg(CPageLayoutPage* pPage, const HGLOBAL* pSkin)
    : CSkinDialog(IDD_STYLE_NAME, kOkCancelButtons, 2, pSkin, pPage), m_pPage(pPage) {}

BOOL CStyleNameDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  SetDlgItemText(IDC_NEW_STYLE_NAME, m_strName);
  GetDlgItem(IDC_NEW_STYLE_NAME)->SetFocus();
  // FALSE tells the dialog manager that the focus has been set here; TRUE would let it move the
  // focus to the first control.
  return FALSE;
}

// Accepts a name only if, without surrounding blanks, it is not empty, not reserved and not
// already in the list. Otherwise the dialog stays open with the focus in the field, and m_strName
// keeps its old value.
void CStyleNameDlg::OnOK() {
  CString name;
  GetDlgItemText(IDC_NEW_STYLE_NAME, name);
  name.TrimLeft();
  name.TrimRight();
  UINT problem = 0;
  if (name.IsEmpty() || name == CurrentSettingName())
    problem = IDS_STYLE_NAME_INVALID;
  else if (m_pPage != nullptr && m_pPage->m_pPaperList != nullptr && FindPaperStyle(*m_pPage->m_pPaperList, name))
    problem = IDS_STYLE_NAME_IN_USE;
  if (problem != 0) {
    AfxMessageBox(problem, MB_OK | MB_ICONEXCLAMATION);
    GetDlgItem(IDC_NEW_STYLE_NAME)->SetFocus();
    return;
  }
  m_strName = name;
  EndDialog(IDOK);
}

// ----- the new sticker document -----------------------------------------------------------

BOOL RunStickerSetting(CDtpDocument* pDoc, CDtpPage* pPage, const CString& strPendingPicture, BOOL bDesignMode,
                       CWnd* pParent) {
  CStickerOpt sheet(pDoc->m_bLabelLayoutSet, "Sticker Setting", pParent);
  // These have to be set before DoModal, which picks the label picture from them and whose pages
  // read the document's layout.
  sheet.m_pDocument = pDoc;
  sheet.m_pPage = pPage;
  sheet.m_strPendingPicture = strPendingPicture;
  if (sheet.DoModal() != IDOK) return FALSE;
  // The two codings are opposite: orientation 0 is landscape and becomes sub kind 1.
  g_nCurDocSubKind = pDoc->m_labelLayout.m_nOrientation == 0 ? 1 : 0;
  if (pDoc->m_pages.IsEmpty()) pDoc->CreatePagesForPrinter(bDesignMode);
  pDoc->UpdateAllViews(nullptr, 4, nullptr);
  pDoc->SetModifiedFlag(FALSE);
  // The label may belong to the sheet, which deletes it on return, so it has to be used before
  // then.
  pDoc->ApplyLabelLayout(TRUE, sheet.m_pLabel);
  return TRUE;
}
