/*
 * Runs the text dialog. The caller's members go into the controls when the dialog opens and come
 * back on OK through DoDataExchange. The font takes another path: OnInitDialog shows m_logFont,
 * and the size and style handlers write each change straight into it, so it stays changed even if
 * the user then cancels. The preview is given m_logFont and the colour combo as its source, so the
 * font and colour handlers end with RepaintSample.
 */
#include "textdlg.h"

#include <stdlib.h>

#include "caldlgs.h"
#include "dlgres.h"

BEGIN_MESSAGE_MAP(CTextDlg, CSkinDialog)
  ON_CBN_SELCHANGE(IDC_TEXT_COLOR, OnColorChange)
  ON_CBN_SELCHANGE(IDC_FONT_FACE, OnFaceChange)
  ON_CBN_SELCHANGE(IDC_FONT_SIZE, OnSizeChange)
  ON_CBN_EDITCHANGE(IDC_FONT_SIZE, OnSizeEdit)
  ON_BN_CLICKED(IDC_BOLD, OnBold)
  ON_BN_CLICKED(IDC_ITALIC, OnItalic)
  ON_BN_CLICKED(IDC_UNDERLINE, OnUnderline)
  ON_BN_CLICKED(IDC_STRIKEOUT, OnStrikeOut)
  ON_BN_CLICKED(IDC_CAL_ATTRIBUTE, OnAttribute)
END_MESSAGE_MAP()

CTextDlg::CTextDlg(CWnd* pParent, BOOL bLayout, CFontList* pFontList, const HGLOBAL* pSkin)
    : CSkinDialog(IDD_TEXT, kOkCancelButtons, 2, pSkin, pParent), m_nHAlign(-1), m_nVAlign(-1), m_nColorIndex(-1),
      m_bAdjustFontSize(FALSE), m_logFont(), m_nKind(0), m_nCalFlags(0), m_wYear(0), m_wMonth(0), m_bLayout(bLayout),
      m_bDesignMode(FALSE), m_pFontList(pFontList != nullptr ? pFontList : AppFontList()), m_pOwnFontList(nullptr) {}

// Only the fallback list made in OnInitDialog belongs to the dialog; a list from the caller or
// AppFontList is borrowed. Without a fallback the pointer is null and the delete does nothing.
CTextDlg::~CTextDlg() { delete m_pOwnFontList; }

void CTextDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_TEXT_EDIT, m_strText);
  // In both radio groups -1 leaves every button unmarked.
  DDX_Radio(pDX, IDC_ALIGN_LEFT, m_nHAlign);
  DDX_Radio(pDX, IDC_VALIGN_TOP, m_nVAlign);
  DDX_CBIndex(pDX, IDC_TEXT_COLOR, m_nColorIndex);
  DDX_Check(pDX, IDC_ADJUST_FONT, m_bAdjustFontSize);
}

BOOL CTextDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  if (!m_bLayout) {
    static const int kAlignmentControls[] = {IDC_GROUP_HORIZONTAL, IDC_ALIGN_LEFT,   IDC_ALIGN_CENTER,
                                             IDC_ALIGN_RIGHT,      IDC_ALIGN_JUSTIFY, IDC_GROUP_VERTICAL,
                                             IDC_VALIGN_TOP,       IDC_VALIGN_MIDDLE, IDC_VALIGN_BOTTOM,
                                             IDC_VALIGN_JUSTIFY};
    // The controls are hidden, not destroyed, because DDX_Radio still has to find them.
    for (int id : kAlignmentControls)
      if (CWnd* pWnd = GetDlgItem(id)) pWnd->ShowWindow(SW_HIDE);
  }
  if (m_bDesignMode)
    if (CWnd* pAttribute = GetDlgItem(IDC_CAL_ATTRIBUTE)) {
      pAttribute->EnableWindow(TRUE);
      pAttribute->ShowWindow(SW_SHOW);
    }
  CenterWindow();

  m_faceCombo.SubclassDlgItem(IDC_FONT_FACE, this);
  m_sizeCombo.SubclassDlgItem(IDC_FONT_SIZE, this);
  // Needed before the next line and before OnFaceChange, which both use m_pFontList without a null
  // test.
  if (m_pFontList == nullptr) m_pFontList = m_pOwnFontList = new CFontList;
  m_pFontList->FillFaceCombo(&m_faceCombo, FALSE);
  ShowFont(m_pFontList, m_faceCombo, m_sizeCombo, &m_logFont);

  m_sample.SubclassDlgItem(IDC_PREVIEW, this);
  m_colorCombo.SubclassDlgItem(IDC_TEXT_COLOR, this);
  m_colorCombo.FillColors(m_nColorIndex);
  m_sample.SetSource(&m_logFont, &m_colorCombo);

  // Any weight above 500 counts as bold: 600 ticks the box, 400 does not. The weight itself stays
  // as it is until OnBold runs.
  CheckDlgButton(IDC_BOLD, m_logFont.lfWeight > 500 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_ITALIC, m_logFont.lfItalic ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_UNDERLINE, m_logFont.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_STRIKEOUT, m_logFont.lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);

  m_edit.SubclassDlgItem(IDC_TEXT_EDIT, this);
  m_groupHorizontal.SubclassDlgItem(IDC_GROUP_HORIZONTAL, this);
  m_groupVertical.SubclassDlgItem(IDC_GROUP_VERTICAL, this);
  return TRUE;
}

void CTextDlg::RepaintSample() {
  // The sample has no window until OnInitDialog subclasses it.
  if (m_sample.m_hWnd != nullptr) m_sample.Invalidate(TRUE);
}

void CTextDlg::OnColorChange() { RepaintSample(); }

void CTextDlg::OnFaceChange() {
  // The sizes offered depend on the face, so the list is refilled before the height is shown in
  // it.
  m_pFontList->FillSizeCombo(&m_faceCombo, &m_sizeCombo, &m_logFont);
  ShowFontHeight(m_pFontList, m_faceCombo, m_sizeCombo, &m_logFont);
  RepaintSample();
}

void CTextDlg::OnSizeChange() {
  int selected = m_sizeCombo.GetCurSel();
  if (selected != CB_ERR) {
    CString text;
    // During a selection change the edit part can still hold the old text, so the size is read
    // from the list. "12" becomes -12: a negative lfHeight asks for a character height, not a cell
    // height.
    m_sizeCombo.GetLBText(selected, text);
    m_logFont.lfHeight = -atoi(text);
  }
  RepaintSample();
}

void CTextDlg::OnSizeEdit() {
  CString text;
  m_sizeCombo.GetWindowText(text);
  // Empty or non-numeric text gives 0, which GDI takes as its default height. "2000" is cut to
  // 1638 and the field rewritten.
  int size = atoi(text);
  if (size > kMaxFontSize) {
    size = kMaxFontSize;
    // This literal repeats kMaxFontSize; change the two together.
    m_sizeCombo.SetWindowText("1638");
  }
  m_logFont.lfHeight = -size;
  RepaintSample();
}

void CTextDlg::OnBold() {
  m_logFont.lfWeight = IsDlgButtonChecked(IDC_BOLD) ? FW_BOLD : FW_NORMAL;
  RepaintSample();
}

void CTextDlg::OnItalic() {
  m_logFont.lfItalic = IsDlgButtonChecked(IDC_ITALIC) ? 1 : 0;
  RepaintSample();
}

void CTextDlg::OnUnderline() {
  m_logFont.lfUnderline = IsDlgButtonChecked(IDC_UNDERLINE) ? 1 : 0;
  RepaintSample();
}

void CTextDlg::OnStrikeOut() {
  m_logFont.lfStrikeOut = IsDlgButtonChecked(IDC_STRIKEOUT) ? 1 : 0;
  RepaintSample();
}

void CTextDlg::OnAttribute() {
  CCalTextAttrDlg dlg(this);
  dlg.m_nDatePart = m_nKind;
  dlg.m_wYear = m_wYear;
  dlg.m_wMonth = m_wMonth;
  // The cast passes on the low 16 bits of the flags only.
  dlg.SetFlags((WORD)m_nCalFlags);
  if (dlg.DoModal() != IDOK) return;
  m_nKind = dlg.m_nDatePart;
  m_wYear = dlg.m_wYear;
  m_wMonth = dlg.m_wMonth;
  m_nCalFlags = dlg.GetFlags();
}
