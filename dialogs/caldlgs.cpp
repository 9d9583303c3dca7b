/*
 * Runs the modal dialogs for choosing a year and month, setting date text flags, styling a
 * calendar and filling in a day planner. A caller sets a dialog's public members, runs DoModal and
 * reads the members back only on IDOK, because some handlers change them while the dialog is open.
 * The calendar and planner dialogs copy their settings into a preview control that draws them. The
 * planner opens the calendar dialog for the overall style, and the date text dialog opens the year
 * and month one. Months are counted from 1 in the calendar members but from 0 in list rows and
 * MonthName, so values are shifted where they cross over.
 */
#include "caldlgs.h"

#include <stdlib.h>
#include <string.h>

#include "calendar.h"
#include "caldlgs_res.h"
#include "shapes.h"

namespace {

// Copies the settings without repainting; a caller whose preview is already on screen invalidates
// it afterwards. The styles are cast to WORD, so a grid style of -1 for "none chosen" has to be
// replaced before the call.
void CopyToPreview(CMonthPreview& preview, WORD wYear, WORD wMonth, WORD wFlags, const LOGFONTA& font,
                   COLORREF crText, const WeekendColors& weekend, int nWeekNameStyle, int nGridStyle) {
  preview.m_nYear = wYear;
  preview.m_nMonth = wMonth;
  preview.m_wFlags = wFlags;
  preview.m_logFont = font;
  preview.m_crText = crText;
  preview.m_weekend = weekend;
  preview.m_wWeekNameStyle = (WORD)nWeekNameStyle;
  preview.m_wGridStyle = (WORD)nGridStyle;
}

}  // namespace

// ---- Year/Month

BEGIN_MESSAGE_MAP(CYearMonthDlg, CSkinDialog)
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

CYearMonthDlg::CYearMonthDlg(CWnd* pParent)
    : CSkinDialog(IDD_YEAR_MONTH, kOkCancelButtons, 2, nullptr, pParent), m_nResultMonth(0), m_nYear(0),
      m_bYearly(FALSE), m_nInitYear(-1), m_nInitMonth(-1), m_nMode(0) {}

// The range check matters on OK, where a year outside 1 to 9999 makes UpdateData fail and keeps
// the dialog open.
void CYearMonthDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_YM_YEAR, m_nYear);
  DDV_MinMaxInt(pDX, m_nYear, 1, 9999);
  DDX_Check(pDX, IDC_YM_YEARLY, m_bYearly);
}

BOOL CYearMonthDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  if (CWnd* pYearly = GetDlgItem(IDC_YM_YEARLY)) pYearly->EnableWindow(FALSE);
  // The list is attached to its control before rows are added. Row m is month m counted from 0,
  // which OnOK relies on.
  m_months.SubclassDlgItem(IDC_YM_MONTHS, this);
  m_months.EnableWindow(!m_bYearly);
  for (int m = 0; m < 12; m++) m_months.AddString(MonthName(m));
  SYSTEMTIME today;
  GetLocalTime(&today);
  // An initial year or month of -1 stands for today's. The two are tested separately, so one may
  // be given without the other.
  m_nYear = m_nInitYear == -1 ? today.wYear : m_nInitYear;
  m_months.SetCurSel(m_nInitMonth == -1 ? today.wMonth - 1 : m_nInitMonth);
  // The year was worked out after the base class set up the dialog, so it has to be sent to the
  // edit box here.
  UpdateData(FALSE);
  CenterWindow();
  m_groupYear.SubclassDlgItem(IDC_YM_GROUP_YEAR, this);
  m_groupMonth.SubclassDlgItem(IDC_YM_GROUP_MONTH, this);
  return TRUE;
}

void CYearMonthDlg::OnVScroll(UINT nSBCode, UINT, CScrollBar*) {
  // The year as typed so far, without the range check of OK.
  BOOL bTranslated = FALSE;
  int typed = (int)GetDlgItemInt(IDC_YM_YEAR, &bTranslated, TRUE);
  // If the text is not a number, the last good year stays and the arrows count on from it.
  if (bTranslated) m_nYear = typed;
  // Typing 1999 and pressing up shows 2000. Going below 1 is possible here, and OK then refuses
  // the year.
  if (nSBCode == SB_LINEUP) m_nYear++;
  if (nSBCode == SB_LINEDOWN) m_nYear--;
  SetDlgItemInt(IDC_YM_YEAR, (UINT)m_nYear, TRUE);
}

void CYearMonthDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  int row = m_months.GetCurSel();
  // The result counts months from 0, and with no row selected it is 0, January.
  m_nResultMonth = row >= 0 ? row : 0;
  EndDialog(IDOK);
}

void CYearMonthDlg::OnCancel() {
  // The initial year goes back to "use today", so reopening the same object after a cancel starts
  // from the current year.
  m_nInitYear = -1;
  CSkinDialog::OnCancel();
}

// ---- date attributes

BEGIN_MESSAGE_MAP(CCalTextAttrDlg, CDialog)
  ON_BN_CLICKED(IDC_DA_YEAR_MONTH, OnYearMonth)
END_MESSAGE_MAP()

CCalTextAttrDlg::CCalTextAttrDlg(CWnd* pParent)
    : CDialog(IDD_CAL_TEXT_ATTR, pParent), m_nDatePart(0), m_bDynamicRow(FALSE), m_bLunar(FALSE),
      m_bHideMonth(FALSE), m_bHideWeek(FALSE), m_bPlanner(FALSE), m_bMonth(FALSE), m_bWeek(FALSE), m_wYear(0),
      m_wMonth(1) {}

void CCalTextAttrDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Radio(pDX, IDC_DA_NONE, m_nDatePart);
  DDX_Check(pDX, IDC_DA_DYNAMIC_ROW, m_bDynamicRow);
  DDX_Check(pDX, IDC_DA_LUNAR, m_bLunar);
  DDX_Check(pDX, IDC_DA_HIDE_MONTH, m_bHideMonth);
  DDX_Check(pDX, IDC_DA_HIDE_WEEK, m_bHideWeek);
  DDX_Check(pDX, IDC_DA_PLANNER, m_bPlanner);
  DDX_Check(pDX, IDC_DA_MONTH_ROW, m_bMonth);
  DDX_Check(pDX, IDC_DA_WEEK_ROW, m_bWeek);
}

// Unpacks the flag word into the check box members and must use the same bits as GetFlags. Call it
// before DoModal, since the controls are filled from these members.
void CCalTextAttrDlg::SetFlags(WORD wFlags) {
  m_bDynamicRow = (wFlags & 0x0001) != 0;
  m_bWeek = (wFlags & 0x0002) != 0;
  m_bLunar = (wFlags & 0x0004) != 0;
  m_bMonth = (wFlags & 0x0008) != 0;
  m_bHideMonth = (wFlags & 0x0100) != 0;
  m_bHideWeek = (wFlags & 0x0200) != 0;
  m_bPlanner = (wFlags & kCalPlanner) != 0;
}

// Builds the word from these seven switches alone. Other bits given to SetFlags are not kept, so a
// caller that needs them has to merge them back.
WORD CCalTextAttrDlg::GetFlags() const {
  return (WORD)((m_bDynamicRow ? 0x0001 : 0) | (m_bWeek ? 0x0002 : 0) | (m_bLunar ? 0x0004 : 0) |
                (m_bMonth ? 0x0008 : 0) | (m_bHideMonth ? 0x0100 : 0) | (m_bHideWeek ? 0x0200 : 0) |
                (m_bPlanner ? kCalPlanner : 0));
}

BOOL CCalTextAttrDlg::OnInitDialog() {
  // Must come before the base call, which uses this value to pick one of the radio buttons; a
  // value outside 0 to 9 falls back to the first.
  if (m_nDatePart < 0 || m_nDatePart > 9) m_nDatePart = 0;
  CDialog::OnInitDialog();
  ShowYearMonth();
  CenterWindow();
  return TRUE;
}

void CCalTextAttrDlg::ShowYearMonth() {
  SetDlgItemInt(IDC_DA_YEAR_TEXT, m_wYear, FALSE);
  // The member counts months from 1 and MonthName from 0: 3 asks for name 2, March.
  SetDlgItemText(IDC_DA_MONTH_TEXT, MonthName(m_wMonth - 1));
}

void CCalTextAttrDlg::OnYearMonth() {
  CYearMonthDlg dlg(this);
  dlg.m_nMode = 1;
  // A year or month out of range is passed as -1, which makes the other dialog start from today's.
  dlg.m_nInitYear = m_wYear >= 1 && m_wYear <= 9999 ? m_wYear : -1;
  dlg.m_nInitMonth = m_wMonth >= 1 && m_wMonth <= 12 ? m_wMonth - 1 : -1;
  if (dlg.DoModal() != IDOK) return;
  m_wYear = (WORD)dlg.m_nYear;
  // Back from a list row to a month counted from 1: row 2 is stored as 3.
  m_wMonth = (WORD)(dlg.m_nResultMonth + 1);
  ShowYearMonth();
}

// ---- Calendar Attribute

BEGIN_MESSAGE_MAP(CCalendarAttrDlg, CSkinDialog)
  ON_BN_CLICKED(IDC_CA_AUTO_SCALING, OnAutoScaling)
  ON_BN_CLICKED(IDC_CA_WEEK, OnWeek)
  ON_BN_CLICKED(IDC_CA_MONTH, OnMonth)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_CA_GRID_NONE, IDC_CA_GRID_CROSS, OnGrid)
  ON_CBN_SELCHANGE(IDC_CA_WEEK_STYLE, OnWeekStyle)
  ON_CBN_SELCHANGE(IDC_CA_TARGET, OnTarget)
  ON_CBN_SELCHANGE(IDC_CA_COLOR, OnColor)
  ON_CBN_SELCHANGE(IDC_CA_FACE, OnFace)
  ON_BN_CLICKED(IDC_CA_BOLD, OnBold)
  ON_BN_CLICKED(IDC_CA_ITALIC, OnItalic)
  ON_BN_CLICKED(IDC_CA_UNDERLINE, OnUnderline)
END_MESSAGE_MAP()

CCalendarAttrDlg::CCalendarAttrDlg(CWnd* pParent, CFontList* pFontList)
    : CSkinDialog(IDD_CALENDAR_ATTR, kOkCancelButtons, 2, nullptr, pParent), m_bLunar(FALSE), m_bMonth(FALSE),
      m_bWeek(FALSE), m_bPlanner(FALSE), m_nColorIndex(-1), m_crText(0), m_wYear(1997), m_wMonth(1), m_wFlags(0),
      m_bAutoScaling(FALSE), m_nSize(-1), m_nWeekNameStyle(0), m_nGridStyle(-1), m_bFromPlanner(FALSE),
      m_logFont(), m_pFontList(pFontList != nullptr ? pFontList : g_pFontList), m_pOwnFontList(nullptr) {}

// Only a list made by this dialog is deleted. One passed in, or the global one, is used through
// m_pFontList and left alone.
CCalendarAttrDlg::~CCalendarAttrDlg() { delete m_pOwnFontList; }

void CCalendarAttrDlg::DoDataExchange(CDataExchange* pDX) {
  // Only OK reads the controls: the switches and the colour are live.
  if (!pDX->m_bSaveAndValidate) {
    CheckDlgButton(IDC_CA_LUNAR, m_bLunar ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CA_MONTH, m_bMonth ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CA_WEEK, m_bWeek ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CA_PLANNER, m_bPlanner ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CA_AUTO_SCALING, m_bAutoScaling ? BST_CHECKED : BST_UNCHECKED);
    // Size is 0 for normal, 1 for small and -1 for neither. An id of 0 matches no button, so both
    // end up unchecked.
    CheckRadioButton(IDC_CA_NORMAL, IDC_CA_SMALL, m_nSize == 1 ? IDC_CA_SMALL : m_nSize == 0 ? IDC_CA_NORMAL : 0);
    static const int kGrid[5] = {IDC_CA_GRID_NONE, IDC_CA_GRID_ALL, IDC_CA_GRID_VERTICAL, IDC_CA_GRID_HORIZONTAL,
                                 IDC_CA_GRID_CROSS};
    for (int i = 0; i < 5; i++) CheckDlgButton(kGrid[i], i == m_nGridStyle ? BST_CHECKED : BST_UNCHECKED);
    return;
  }
  m_bLunar = IsDlgButtonChecked(IDC_CA_LUNAR) != 0;
  m_bMonth = IsDlgButtonChecked(IDC_CA_MONTH) != 0;
  m_bWeek = IsDlgButtonChecked(IDC_CA_WEEK) != 0;
  m_bPlanner = IsDlgButtonChecked(IDC_CA_PLANNER) != 0;
  m_bAutoScaling = IsDlgButtonChecked(IDC_CA_AUTO_SCALING) != 0;
  m_nSize = IsDlgButtonChecked(IDC_CA_SMALL) ? 1 : IsDlgButtonChecked(IDC_CA_NORMAL) ? 0 : -1;
  m_nColorIndex = m_colorCombo.GetCurSel();
  // OnGrid writes the chosen style only to the preview, so it is collected from there on OK. A
  // style that was -1 and never touched comes back as 0, the value the preview was given.
  m_nGridStyle = m_preview.m_wGridStyle;
}

BOOL CCalendarAttrDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  m_faceCombo.SubclassDlgItem(IDC_CA_FACE, this);
  m_sizeCombo.SubclassDlgItem(IDC_CA_SIZE, this);
  // Made only when neither the caller nor the global pointer supplied a list. It has to exist
  // before the combos are filled from it.
  if (m_pFontList == nullptr) m_pFontList = m_pOwnFontList = new CFontList;
  m_pFontList->FillFaceCombo(&m_faceCombo, FALSE);
  ShowFont(m_pFontList, m_faceCombo, m_sizeCombo, &m_logFont);
  m_preview.SubclassDlgItem(IDC_CA_PREVIEW, this);
  m_colorCombo.SubclassDlgItem(IDC_CA_COLOR, this);
  m_colorCombo.FillColors(m_nColorIndex);
  m_target.SubclassDlgItem(IDC_CA_TARGET, this);
  CString text;
  // The order of these rows is what OnTarget and OnColor go by: row 0 is the ordinary text colour,
  // row 1 m_crSunday and row 2 m_crSaturday.
  for (UINT id : {(UINT)IDS_MON_FRI, 32973u, 32979u}) {
    text.LoadString(id);
    m_target.AddString(text);
  }
  m_target.SetCurSel(0);
  m_weekStyle.SubclassDlgItem(IDC_CA_WEEK_STYLE, this);
  m_weekStyle.AddString("S M T W T F S");
  m_weekStyle.AddString("SUN MON...");
  m_weekStyle.SetCurSel(m_nWeekNameStyle);
  m_colorCombo.SetCurSel(m_nColorIndex);
  // A weight above 500 counts as bold. FW_BOLD is 700 and FW_NORMAL 400, so what OnBold stores
  // reads back correctly.
  CheckDlgButton(IDC_CA_BOLD, m_logFont.lfWeight > 500 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_CA_ITALIC, m_logFont.lfItalic ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_CA_UNDERLINE, m_logFont.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
  CopyToPreview(m_preview, m_wYear, m_wMonth, m_wFlags, m_logFont, m_crText, m_weekend, m_nWeekNameStyle,
                m_nGridStyle < 0 ? 0 : m_nGridStyle);
  // When opened from the planner, auto scaling is fixed on and the box is disabled.
  if (m_bFromPlanner)
    if (CWnd* pAuto = GetDlgItem(IDC_CA_AUTO_SCALING)) pAuto->EnableWindow(FALSE);
  static const int kGroups[4] = {IDC_CA_GROUP_STYLE, IDC_CA_GROUP_LINES, IDC_CA_GROUP_EFFECT, IDC_CA_GROUP_COLORS};
  for (int i = 0; i < 4; i++) m_groups[i].SubclassDlgItem(kGroups[i], this);
  CenterWindow();
  return TRUE;
}

// Sends the current settings to the preview and repaints it. Year, month and grid style are left
// out: the first two do not change here, and the preview itself holds the grid style.
void CCalendarAttrDlg::Refresh() {
  m_preview.m_wFlags = m_wFlags;
  m_preview.m_logFont = m_logFont;
  m_preview.m_crText = m_crText;
  m_preview.m_weekend = m_weekend;
  m_preview.m_wWeekNameStyle = (WORD)m_nWeekNameStyle;
  if (m_preview.m_hWnd != nullptr) m_preview.Invalidate(TRUE);
}

void CCalendarAttrDlg::OnAutoScaling() {
  // Flips the bit rather than reading the box, so the caller must open the dialog with flag word
  // and check box in agreement. OnWeek and OnMonth work the same way.
  m_wFlags ^= 0x0001;
  Refresh();
}

void CCalendarAttrDlg::OnWeek() {
  m_wFlags ^= 0x0002;
  Refresh();
}

void CCalendarAttrDlg::OnMonth() {
  m_wFlags ^= 0x0008;
  Refresh();
}

void CCalendarAttrDlg::OnGrid(UINT nID) {
  int style = -1;
  switch (nID) {
    case IDC_CA_GRID_NONE: style = 0; break;
    case IDC_CA_GRID_ALL: style = 1; break;
    case IDC_CA_GRID_VERTICAL: style = 2; break;
    case IDC_CA_GRID_HORIZONTAL: style = 3; break;
    case IDC_CA_GRID_CROSS: style = 4; break;
    default: return;
  }
  // Stored in the preview and not in m_nGridStyle; DoDataExchange carries it over on OK.
  m_preview.m_wGridStyle = (WORD)style;
  Refresh();
}

void CCalendarAttrDlg::OnWeekStyle() {
  int row = m_weekStyle.GetCurSel();
  if (row >= 0) m_nWeekNameStyle = row;
  Refresh();
}

// Changes which colour is being edited: the colour combo moves to the chosen target's current
// colour, and no colour is altered.
void CCalendarAttrDlg::OnTarget() {
  int row = m_target.GetCurSel();
  COLORREF color = row == 1 ? m_weekend.m_crSunday : row == 2 ? m_weekend.m_crSaturday : m_crText;
  m_colorCombo.SetCurSel(FindColorIndex(StandardColors, color));
  Refresh();
}

void CCalendarAttrDlg::OnColor() {
  int row = m_colorCombo.GetCurSel();
  // StandardColors is used here for rows 0 to 15, so no selection (-1) or a later row is ignored.
  if (row < 0 || row > 15) return;
  COLORREF color = StandardColors[row];
  // The colour goes to whichever target is selected, with row 0 or no selection meaning the
  // ordinary text colour.
  switch (m_target.GetCurSel()) {
    case 1: m_weekend.m_crSunday = color; break;
    case 2: m_weekend.m_crSaturday = color; break;
    default: m_crText = color; break;
  }
  Refresh();
}

void CCalendarAttrDlg::OnFace() {
  m_pFontList->FillSizeCombo(&m_faceCombo, &m_sizeCombo, &m_logFont);
  Refresh();
}

void CCalendarAttrDlg::OnBold() {
  m_logFont.lfWeight = IsDlgButtonChecked(IDC_CA_BOLD) ? FW_BOLD : FW_NORMAL;
  Refresh();
}

void CCalendarAttrDlg::OnItalic() {
  m_logFont.lfItalic = IsDlgButtonChecked(IDC_CA_ITALIC) ? 1 : 0;
  Refresh();
}

void CCalendarAttrDlg::OnUnderline() {
  m_logFont.lfUnderline = IsDlgButtonChecked(IDC_CA_UNDERLINE) ? 1 : 0;
  Refresh();
}

// ---- Planner Calendar

BEGIN_MESSAGE_MAP(CPlannerDlg, CSkinDialog)
  ON_WM_LBUTTONDOWN()
  ON_CONTROL_RANGE(BN_CLICKED, IDC_PL_LEFT, IDC_PL_LEFT, OnHAlign)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_PL_CENTER, IDC_PL_CENTER, OnHAlign)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_PL_RIGHT, IDC_PL_RIGHT, OnHAlign)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_PL_TOP, IDC_PL_TOP, OnVAlign)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_PL_MIDDLE, IDC_PL_MIDDLE, OnVAlign)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_PL_BOTTOM, IDC_PL_BOTTOM, OnVAlign)
  ON_BN_CLICKED(IDC_PL_BOLD, OnBold)
  ON_BN_CLICKED(IDC_PL_ITALIC, OnItalic)
  ON_BN_CLICKED(IDC_PL_UNDERLINE, OnUnderline)
  ON_BN_CLICKED(IDC_PL_STRIKEOUT, OnStrikeOut)
  ON_CBN_SELCHANGE(IDC_PL_FACE, OnFace)
  ON_CBN_SELCHANGE(IDC_PL_SIZE, OnSize)
  ON_CBN_EDITCHANGE(IDC_PL_SIZE, OnSizeEdit)
  ON_BN_CLICKED(IDC_PL_CLEAR_TEXT, OnClearText)
  ON_BN_CLICKED(IDC_PL_CLEAR_ALL, OnClearAll)
  ON_BN_CLICKED(IDC_PL_ATTRIBUTES, OnAttributes)
END_MESSAGE_MAP()

CPlannerDlg::CPlannerDlg(CWnd* pParent, CFontList* pFontList)
    : CSkinDialog(IDD_PLANNER, kOkCancelAttributesButtons, 3, nullptr, pParent), m_nDay(0), m_nColorIndex(0),
      m_nHAlign(1), m_nVAlign(1), m_crText(0), m_calendarFont(), m_dayFont(), m_wYear(1997), m_wMonth(1),
      m_wFlags(0), m_pDayTexts(nullptr), m_pDayAttrs(nullptr), m_nWeekNameStyle(0), m_nGridStyle(0),
      m_pFontList(pFontList != nullptr ? pFontList : g_pFontList), m_pOwnFontList(nullptr) {
  // A negative height is a character height in LOGFONT. The size combo shows it without the sign,
  // so this default appears as 14.
  m_dayFont.lfHeight = -14;
  lstrcpynA(m_dayFont.lfFaceName, "Arial", LF_FACESIZE);
}

// The day texts and attributes are not freed here, so they outlast the dialog for whoever holds
// the pointers.
CPlannerDlg::~CPlannerDlg() { delete m_pOwnFontList; }

void CPlannerDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_PL_DAY, m_nDay);
  DDX_Text(pDX, IDC_PL_TEXT, m_strText);
  DDX_Radio(pDX, IDC_PL_LEFT, m_nHAlign);
  DDX_Radio(pDX, IDC_PL_TOP, m_nVAlign);
}

BOOL CPlannerDlg::OnInitDialog() {
  // Day 0 means no day is chosen yet. The value also indexes the 32-slot day arrays, so it is
  // brought into range before use.
  if (m_nDay < 0 || m_nDay > 31) m_nDay = 0;
  CSkinDialog::OnInitDialog();
  // The same limit as in StoreCurrentDay, which cuts longer text to 255 characters.
  if (CWnd* pEdit = GetDlgItem(IDC_PL_TEXT)) pEdit->SendMessage(EM_LIMITTEXT, 255);
  m_faceCombo.SubclassDlgItem(IDC_PL_FACE, this);
  m_sizeCombo.SubclassDlgItem(IDC_PL_SIZE, this);
  if (m_pFontList == nullptr) m_pFontList = m_pOwnFontList = new CFontList;
  m_pFontList->FillFaceCombo(&m_faceCombo, FALSE);
  m_preview.SubclassDlgItem(IDC_PL_PREVIEW, this);
  m_colorCombo.SubclassDlgItem(IDC_PL_COLOR, this);
  m_colorCombo.FillColors(m_nColorIndex);
  ShowDayFont();
  CRect place;
  m_preview.GetWindowRect(&place);
  ScreenToClient(&place);
  // Clicks reach OnLButtonDown in the dialog's client coordinates, so the preview is told where it
  // sits in that same system for HitTest.
  m_preview.m_nOriginX = place.left;
  m_preview.m_nOriginY = place.top;
  CopyToPreview(m_preview, m_wYear, m_wMonth, m_wFlags, m_calendarFont, m_crText, m_weekend, m_nWeekNameStyle,
                m_nGridStyle);
  m_preview.m_nSelectedDay = m_nDay;
  m_groupHorizontal.SubclassDlgItem(IDC_PL_GROUP_HORIZONTAL, this);
  m_groupVertical.SubclassDlgItem(IDC_PL_GROUP_VERTICAL, this);
  CenterWindow();
  return TRUE;
}

// Shows m_dayFont and m_nColorIndex in the controls. SelectDay calls it after loading a day's
// attributes, so those members have to be set first.
void CPlannerDlg::ShowDayFont() {
  ShowFont(m_pFontList, m_faceCombo, m_sizeCombo, &m_dayFont);
  m_colorCombo.SetCurSel(m_nColorIndex);
  CheckDlgButton(IDC_PL_BOLD, m_dayFont.lfWeight > 500 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_PL_ITALIC, m_dayFont.lfItalic ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_PL_UNDERLINE, m_dayFont.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_PL_STRIKEOUT, m_dayFont.lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);
}

// Writes the edit box and current formatting into the slot for m_nDay. It must run while m_nDay
// still names the day being left and while the controls exist, which is why SelectDay and OnOK
// call it first.
void CPlannerDlg::StoreCurrentDay() {
  CString text;
  GetDlgItemText(IDC_PL_TEXT, text);
  if (text.GetLength() > 255) text = text.Left(255);
  // Both tests matter: a day that had text and was emptied still goes on, so that its old text is
  // overwritten.
  if (text == m_strText && text.IsEmpty()) return;  // an untouched empty day
  if (m_nDay < 0 || m_nDay > 31) return;
  // The arrays are made only when there is something to store. They have 32 slots so that days 1
  // to 31 index them directly.
  if (m_pDayTexts == nullptr) {
    m_pDayTexts = new CStringArray;
    m_pDayTexts->SetSize(32);
  }
  // The trailing parentheses set the pointers to null, and null is how a day without attributes is
  // recognised here and in SelectDay.
  if (m_pDayAttrs == nullptr) m_pDayAttrs = new CellTextAttr*[32]();
  m_pDayTexts->SetAt(m_nDay, text);
  CellTextAttr* pAttr = m_pDayAttrs[m_nDay];
  if (pAttr == nullptr) pAttr = m_pDayAttrs[m_nDay] = new CellTextAttr();
  // The combo is read when it exists, otherwise the member is used. A row outside 0 to 15 falls
  // back to colour 0.
  int row = m_colorCombo.m_hWnd != nullptr ? m_colorCombo.GetCurSel() : m_nColorIndex;
  pAttr->crText = StandardColors[row >= 0 && row < 16 ? row : 0];
  pAttr->nVAlign = m_nVAlign;
  pAttr->nHAlign = m_nHAlign;
  pAttr->lf = m_dayFont;
  m_strText = text;
}

void CPlannerDlg::SelectDay(int nDay) {
  // Clicking the day already shown does nothing, so text being typed is not reloaded.
  if (nDay < 1 || nDay > 31 || nDay == m_nDay) return;
  StoreCurrentDay();
  m_nDay = nDay;
  m_preview.m_nSelectedDay = nDay;
  if (m_pDayTexts != nullptr) {
    // The array may come from the caller, so its size is checked; a day beyond its end reads as
    // empty. m_strText becomes the reference that StoreCurrentDay compares with later.
    m_strText = nDay < m_pDayTexts->GetSize() ? m_pDayTexts->GetAt(nDay) : CString();
    SetDlgItemText(IDC_PL_TEXT, m_strText);
  }
  // A day with no attributes yet keeps the font, colour and alignment now in the controls, so the
  // previous day's look carries over to it.
  if (m_pDayAttrs != nullptr && m_pDayAttrs[nDay] != nullptr) {
    const CellTextAttr& attr = *m_pDayAttrs[nDay];
    m_nVAlign = attr.nVAlign;
    m_nHAlign = attr.nHAlign;
    int index = FindColorIndex(StandardColors, attr.crText);
    m_nColorIndex = index >= 0 && index < 16 ? index : 0;
    m_dayFont = attr.lf;
    CheckDlgButton(IDC_PL_LEFT, m_nHAlign == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_PL_CENTER, m_nHAlign == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_PL_RIGHT, m_nHAlign == 2 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_PL_TOP, m_nVAlign == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_PL_MIDDLE, m_nVAlign == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_PL_BOTTOM, m_nVAlign == 2 ? BST_CHECKED : BST_UNCHECKED);
    ShowDayFont();
  }
  SetDlgItemInt(IDC_PL_DAY, (UINT)nDay, FALSE);
  m_preview.Invalidate(TRUE);
}

void CPlannerDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  // The preview works out the day under the point and keeps it in m_nSelectedDay; a difference
  // from m_nDay afterwards is what triggers the switch.
  m_preview.HitTest(point);
  CSkinDialog::OnLButtonDown(nFlags, point);
  if (m_preview.m_nSelectedDay != m_nDay) SelectDay(m_preview.m_nSelectedDay);
}

// The numbers 0, 1 and 2 must match the radio order in DoDataExchange and the tests in SelectDay.
// OnVAlign does the same for top, middle and bottom.
void CPlannerDlg::OnHAlign(UINT nID) { m_nHAlign = nID == IDC_PL_LEFT ? 0 : nID == IDC_PL_CENTER ? 1 : 2; }

void CPlannerDlg::OnVAlign(UINT nID) { m_nVAlign = nID == IDC_PL_TOP ? 0 : nID == IDC_PL_MIDDLE ? 1 : 2; }

void CPlannerDlg::OnBold() { m_dayFont.lfWeight = IsDlgButtonChecked(IDC_PL_BOLD) ? FW_BOLD : FW_NORMAL; }

void CPlannerDlg::OnItalic() { m_dayFont.lfItalic = IsDlgButtonChecked(IDC_PL_ITALIC) ? 1 : 0; }

void CPlannerDlg::OnUnderline() { m_dayFont.lfUnderline = IsDlgButtonChecked(IDC_PL_UNDERLINE) ? 1 : 0; }

void CPlannerDlg::OnStrikeOut() { m_dayFont.lfStrikeOut = IsDlgButtonChecked(IDC_PL_STRIKEOUT) ? 1 : 0; }

void CPlannerDlg::OnFace() {
  // Refills the sizes for the new face, then shows the font's height again: -14 looks for "14",
  // selects it if listed and otherwise puts it in as text.
  m_pFontList->FillSizeCombo(&m_faceCombo, &m_sizeCombo, &m_dayFont);
  char text[16];
  wsprintfA(text, "%d", abs((int)m_dayFont.lfHeight));
  int size = m_sizeCombo.FindStringExact(-1, text);
  if (size == CB_ERR)
    m_sizeCombo.SetWindowText(text);
  else
    m_sizeCombo.SetCurSel(size);
}

void CPlannerDlg::OnSize() {
  int selected = m_sizeCombo.GetCurSel();
  if (selected == CB_ERR) return;
  CString text;
  // The list row is read, not the edit text, because the edit part still holds the old value when
  // this notification arrives.
  m_sizeCombo.GetLBText(selected, text);
  m_dayFont.lfHeight = -atoi(text);
}

void CPlannerDlg::OnSizeEdit() {
  CString text;
  m_sizeCombo.GetWindowText(text);
  int size = atoi(text);
  // Typing 2000 is cut to 1638 and the box rewritten, while 12 is stored as -12. Empty text gives
  // 0, which lets Windows choose a default height.
  if (size > 1638) {
    size = 1638;
    m_sizeCombo.SetWindowText("1638");
  }
  m_dayFont.lfHeight = -size;
}

// Only the edit box is emptied; the stored text follows when the day is left or OK is pressed.
void CPlannerDlg::OnClearText() { SetDlgItemText(IDC_PL_TEXT, ""); }

void CPlannerDlg::OnClearAll() {
  SetDlgItemText(IDC_PL_TEXT, "");
  // Texts stored for other days are emptied at once, while their font, colour and alignment stay.
  if (m_pDayTexts != nullptr)
    for (int d = 0; d < m_pDayTexts->GetSize(); d++) m_pDayTexts->SetAt(d, CString());
}

void CPlannerDlg::OnAttributes() {
  CCalendarAttrDlg dlg(this, m_pFontList);
  dlg.m_wYear = m_wYear;
  dlg.m_wMonth = m_wMonth;
  // The planner bit is kept out of the dialog's copy of the flags, and so out of its preview; it
  // is left out again for the planner's own preview below.
  dlg.m_wFlags = (WORD)(m_wFlags & ~kCalPlanner);
  dlg.m_crText = m_crText;
  dlg.m_logFont = m_calendarFont;
  dlg.m_weekend = m_weekend;
  dlg.m_nGridStyle = m_nGridStyle;
  dlg.m_nWeekNameStyle = m_nWeekNameStyle;
  dlg.m_nColorIndex = FindColorIndex(StandardColors, m_crText);
  dlg.m_bLunar = (m_wFlags & 0x0004) != 0;
  dlg.m_nSize = (m_wFlags & 0x0020) != 0 ? 1 : 0;
  dlg.m_bWeek = (m_wFlags & 0x0002) != 0;
  dlg.m_bMonth = (m_wFlags & 0x0008) != 0;
  dlg.m_bPlanner = TRUE;
  dlg.m_bAutoScaling = TRUE;
  dlg.m_bFromPlanner = TRUE;
  // The dialog works on copies, so a cancel leaves the planner unchanged.
  if (dlg.DoModal() != IDOK) return;
  // The flags are rebuilt rather than merged, so bits not named here are dropped. Bit 0x0001 is
  // set regardless, matching the fixed auto scaling box. With week and small size chosen the
  // result is 0x1001 + 0x0002 + 0x0020 = 0x1023.
  m_wFlags = (WORD)(0x1001 | (dlg.m_bWeek ? 0x0002 : 0) | (dlg.m_bMonth ? 0x0008 : 0) | (dlg.m_bLunar ? 0x0004 : 0) |
                    (dlg.m_nSize == 1 ? 0x0020 : 0));
  m_calendarFont = dlg.m_logFont;
  m_crText = dlg.m_crText;
  m_weekend = dlg.m_weekend;
  m_nGridStyle = dlg.m_nGridStyle;
  m_nWeekNameStyle = dlg.m_nWeekNameStyle;
  CopyToPreview(m_preview, m_wYear, m_wMonth, (WORD)(m_wFlags & ~kCalPlanner), m_calendarFont, m_crText, m_weekend,
                m_nWeekNameStyle, m_nGridStyle);
  m_preview.Invalidate(TRUE);
}

void CPlannerDlg::OnOK() {
  // The day on screen has not been stored yet, and its controls are gone once the dialog has
  // closed.
  StoreCurrentDay();
  CSkinDialog::OnOK();
}
