/*
 * Lets the user set a table's rows, columns and line style and fill its cells with text, colour,
 * font and alignment. The main dialog changes a borrowed working copy of the cells, and the
 * preview paints from that same copy, so a stored change shows at the next repaint. A click in the
 * preview selects a cell, and the edit's text and the current attributes are then either loaded
 * from it or written to it. The font dialog hands its result back through the main dialog's
 * members, and the item dialog rewrites a class's list in place. Item lists live in an ini file,
 * the last choices in the application's profile.
 */
#include "tabledlg.h"

#include <stdlib.h>

#include "geometry.h"
#include "tabledlg_res.h"

namespace {

const SkinButton kTableButtons[3] = {
    {IDOK, kSkinOk, kSkinOkDown}, {IDCANCEL, kSkinCancel, kSkinCancelDown}, {IDC_TABLE_FONT, kSkinFont, kSkinFontDown}};

// This section is read from the ini file beside the program; the next one belongs to the
// application's own profile.
const char kClassSection[] = "ClassInfo";
const char kProfileSection[] = "Class Setting";

// The item lists are read through buffers this large; a longer value is cut.
constexpr DWORD kProfileBuffer = 32768;

// A missing entry or application object gives 0, which selects the first class or item.
int ProfileInt(LPCSTR lpszEntry) {
  CWinApp* pApp = AfxGetApp();
  return pApp != nullptr ? (int)pApp->GetProfileInt(kProfileSection, lpszEntry, 0) : 0;
}

void WriteProfile(LPCSTR lpszEntry, int nValue) {
  if (CWinApp* pApp = AfxGetApp()) pApp->WriteProfileInt(kProfileSection, lpszEntry, nValue);
}

// The folder is cut after its last backslash: for C:\App\x.exe that is index 6, so the first 7
// characters are kept. Without a backslash ReverseFind gives -1 and the bare file name is
// returned.
CString ProgramFolderFile(LPCSTR lpszName) {
  char module[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  CString path = module;
  int slash = path.ReverseFind('\\');
  return path.Left(slash + 1) + lpszName;
}

}  // namespace

// ----- the preview ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTablePreview, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CTablePreview::CTablePreview()
    : m_nSelected(0), m_bHit(FALSE), m_ptOrigin(0, 0), m_pCells(nullptr), m_rcTable(0, 0, 0, 0), m_tableFont(),
      m_crTable(0), m_pTable(nullptr) {}

CTablePreview::~CTablePreview() { delete m_pTable; }

void CTablePreview::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CBrush white(RGB(255, 255, 255));
  CBrush black(RGB(0, 0, 0));
  dc.FillRect(&client, &white);
  dc.FrameRect(&client, &black);
  int width = m_rcTable.Width(), height = m_rcTable.Height();
  // Without cells or a usable area the control stays a white box with a black outline, and the
  // divisions by the extents are avoided.
  if (m_pCells == nullptr || width <= 0 || height <= 0 || client.Width() <= 0 || client.Height() <= 0) return;

  // Built at the first paint that has something to draw and then kept; size, style and font are
  // copied again at each paint.
  if (m_pTable == nullptr) {
    CRect rect(0, 0, width, height);
    m_pTable = new CDrawTable(&rect, m_pCells->m_nColumns, m_pCells->m_nRows);
  }
  // The working copy's arrays are lent for this paint only; the private table
  // gives them back before it could free them.
  m_pTable->m_pCellTexts = m_pCells->m_pCellTexts;
  m_pTable->m_pCellAttrs = m_pCells->m_pCellAttrs;
  m_pTable->m_nRows = m_pCells->m_nRows;
  m_pTable->m_nColumns = m_pCells->m_nColumns;
  m_pTable->SetTableLineStyle(m_pCells->m_nLineStyle);
  m_pTable->m_defaultFont = m_tableFont;
  m_pTable->m_crDefault = m_crTable;
  int saved = dc.SaveDC();
  // The table draws in its own units and GDI scales them to the control: with a table 800 wide in
  // a client area of 400 pixels, x = 600 lands on pixel 300. The mode has to come first, because
  // the extent calls are ignored in the fixed mapping modes.
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowOrg(0, 0);
  dc.SetViewportOrg(0, 0);
  dc.SetWindowExt(width, height);
  dc.SetViewportExt(client.Width(), client.Height());
  m_pTable->DrawGrid(&dc, nullptr, FALSE, m_nSelected);
  dc.RestoreDC(saved);
  m_pTable->m_pCellTexts = nullptr;
  m_pTable->m_pCellAttrs = nullptr;
}

// The point arrives in the dialog's client coordinates and is first moved into the control's. The
// hit flag is cleared at the start, so a miss also cancels an earlier hit for the double-click
// handler. Points on the outermost edge count as misses.
BOOL CTablePreview::HitCell(CPoint point) {
  m_bHit = FALSE;
  if (m_pCells == nullptr) return FALSE;
  point.x -= m_ptOrigin.x;
  point.y -= m_ptOrigin.y;
  CRect client;
  GetClientRect(&client);
  if (point.x <= client.left || point.x >= client.right || point.y <= client.top || point.y >= client.bottom)
    return FALSE;
  int rows = m_pCells->m_nRows, columns = m_pCells->m_nColumns;
  if (rows < 1 || columns < 1) return FALSE;
  // Cells are numbered row by row from 0. In a client area of 400 by 200 with 8 columns and 4
  // rows, the point (125, 60) gives column 2 and row 1, hence cell 1 * 8 + 2 = 10.
  int column = (int)((point.x - client.left) / ((double)client.Width() / columns));
  if (column > columns - 1) column = columns - 1;
  int row = (int)((point.y - client.top) / ((double)client.Height() / rows));
  if (row < 0 || row >= rows || column < 0) return FALSE;
  m_bHit = TRUE;
  m_nSelected = row * columns + column;
  return TRUE;
}

BEGIN_MESSAGE_MAP(CTableFrame, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

void CTableFrame::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CBrush black(RGB(0, 0, 0));
  dc.FillSolidRect(&client, RGB(0, 127, 0));
  dc.FrameRect(&client, &black);
}

// ----- Table Setting ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTableSettingDlg, CSkinDialog)
  ON_EN_CHANGE(IDC_TABLE_COLUMNS, OnSizeChanged)
  ON_EN_CHANGE(IDC_TABLE_ROWS, OnSizeChanged)
  ON_EN_KILLFOCUS(IDC_TABLE_COLUMNS, OnSizeCommitted)
  ON_EN_KILLFOCUS(IDC_TABLE_ROWS, OnSizeCommitted)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_TABLE_LINES_NONE, IDC_TABLE_LINES_CROSS, OnLineStyle)
  ON_WM_VSCROLL()
  ON_WM_TIMER()
  ON_BN_CLICKED(IDC_TABLE_CLEAR_TEXT, OnClearText)
  ON_BN_CLICKED(IDC_TABLE_CLEAR_ALL, OnClearAll)
  ON_BN_CLICKED(IDC_TABLE_FONT, OnFont)
  ON_BN_CLICKED(IDC_TABLE_EDIT_ITEMS, OnEditItems)
  ON_CBN_SELCHANGE(IDC_TABLE_CLASS, OnClassChange)
  ON_CBN_SELCHANGE(IDC_TABLE_ITEM, OnItemChange)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CTableSettingDlg::CTableSettingDlg(CWnd* pParent, CFontList* pFontList, const HGLOBAL* pSkin)
    : CSkinDialog(IDD_TABLE_SETTING, kTableButtons, 3, pSkin, pParent), m_nRows(9), m_nColumns(8), m_nLineStyle(1),
      m_nReservedOption(0), m_nCurrentCell(0), m_nColorIndex(0), m_nHAlign(1), m_nVAlign(1), m_crCurrent(0),
      m_currentFont(), m_tableFont(), m_crTable(0), m_rcTable(), m_pCells(nullptr), m_pFontList(pFontList) {
  // A negative height asks for a character height of 14 units, without the font's internal
  // leading.
  m_currentFont.lfHeight = -14;
  lstrcpynA(m_currentFont.lfFaceName, "Arial", LF_FACESIZE);
}

CTableSettingDlg::~CTableSettingDlg() { ClearClasses(); }

// Owns the lists behind the raw pointers. Names and lists are emptied together because entry i of
// one belongs to entry i of the other.
void CTableSettingDlg::ClearClasses() {
  for (CStringList* pItems : m_classItems) delete pItems;
  m_classItems.clear();
  m_classNames.RemoveAll();
}

void CTableSettingDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_TABLE_COLUMNS, m_nColumns);
  // Each range check directly follows the exchange of its own field, so a failure puts the focus
  // back on that field and makes UpdateData return FALSE.
  DDV_MinMaxInt(pDX, m_nColumns, 1, kMaxCells);
  DDX_Text(pDX, IDC_TABLE_ROWS, m_nRows);
  DDV_MinMaxInt(pDX, m_nRows, 1, kMaxCells);
  DDX_Radio(pDX, IDC_TABLE_LINES_NONE, m_nLineStyle);
}

// c and d are what is taken off the width and height, at first a twentieth of each. A table wider
// than high keeps c and derives d: a frame of 400 by 300 and a table of 800 by 400 give c = 20 and
// d = 300 - 400 * 380 / 800 = 110, so a preview of 380 by 190 shifted by (10, 55). The products
// are 64-bit so that large page units cannot overflow.
CRect CTableSettingDlg::PreviewRect(const CRect& rcFrameClient, int w, int h) {
  int W = rcFrameClient.Width(), H = rcFrameClient.Height();
  int c = W / 20, d = H / 20;
  // A table without an area is shown in the whole frame rather than divided by.
  if (w > 0 && h > 0 && W > 0 && H > 0) {
    if (h < w) {
      d = H - (int)((long long)h * (W - c) / w);
      // A frame much wider than high: the table fits by its height instead.
      if (d < 0) {
        // For a frame of 400 by 100 and a table of 200 by 180, d came out as -242. It becomes 5,
        // and c = 400 - 95 * 200 / 180 = 295 leaves a preview of 105 by 95.
        d = H / 20;
        c = W - (int)((long long)(H - d) * w / h);
      }
    } else {
      // A square or upright table fits by height; when the width this needs exceeds the frame, c
      // turns negative and the fit is made by width instead.
      c = W - (int)((long long)(H - d) * w / h);
      if (c < 0) {
        c = W / 20;
        d = H - (int)((long long)h * (W - c) / w);
      }
    }
  }
  CRect rect(rcFrameClient.left, rcFrameClient.top, rcFrameClient.left + W - c, rcFrameClient.top + H - d);
  rect.OffsetRect(c / 2, d / 2);
  return rect;
}

BOOL CTableSettingDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  // Both controls must be attached before their rectangles are used below, and their own paint
  // handlers run only from then on.
  m_frame.SubclassDlgItem(IDC_TABLE_FRAME, this);
  m_preview.SubclassDlgItem(IDC_TABLE_PREVIEW, this);
  static const UINT kGroups[4] = {IDC_TABLE_GROUP_PREVIEW, IDC_TABLE_GROUP_NUMBER, IDC_TABLE_GROUP_LINES,
                                  IDC_TABLE_GROUP_SETTING};
  for (int i = 0; i < 4; i++) m_groups[i].SubclassDlgItem(kGroups[i], this);
  for (UINT id : {IDC_TABLE_COLUMNS_SPIN, IDC_TABLE_ROWS_SPIN})
    GetDlgItem(id)->SendMessage(UDM_SETRANGE32, 1, kMaxCells);
  for (UINT id : {IDC_TABLE_COLUMNS, IDC_TABLE_ROWS})
    if (CWnd* pEdit = GetDlgItem(id)) pEdit->ModifyStyle(ES_MULTILINE, 0);
  if (CWnd* pClasses = GetDlgItem(IDC_TABLE_EDIT_CLASSES)) {
    pClasses->ShowWindow(SW_HIDE);
    // Hiding alone would leave the button's keyboard shortcut working, so it is disabled too.
    pClasses->EnableWindow(FALSE);
  }
  // The limit matches the buffer in EditText, which holds 254 characters and the terminator.
  SendDlgItemMessage(IDC_TABLE_ITEM_TEXT, EM_LIMITTEXT, kMaxCellText);
  SetDlgItemText(IDC_TABLE_ITEM_TEXT, m_strCurrentText);

  LoadClassInfo();

  // The preview at the table's proportions inside the frame.
  CRect frame;
  // The frame's client area is taken through screen coordinates into the dialog's, the system
  // MoveWindow expects for a child control.
  m_frame.GetClientRect(&frame);
  m_frame.ClientToScreen(&frame);
  ScreenToClient(&frame);
  CRect rcTable(m_rcTable);
  // A rectangle stored with swapped corners would give a negative width or height, which
  // PreviewRect treats as no area.
  rcTable.NormalizeRect();
  CRect place = PreviewRect(frame, rcTable.Width(), rcTable.Height());
  m_preview.MoveWindow(&place, FALSE);
  // HitCell subtracts this corner from each click, so it must be set again whenever the preview is
  // moved.
  m_preview.m_ptOrigin = place.TopLeft();
  m_preview.m_rcTable = rcTable;
  m_preview.m_tableFont = m_tableFont;
  m_preview.m_crTable = m_crTable;
  m_preview.m_pCells = m_pCells;
  m_preview.m_nSelected = m_nCurrentCell;
  if (m_pCells != nullptr) {
    m_pCells->SetSize(m_nRows, m_nColumns);
    m_pCells->m_nLineStyle = m_nLineStyle;
  }
  CenterWindow();
  RefreshPreview();
  return TRUE;
}

CString CTableSettingDlg::EditText() {
  char text[kMaxCellText + 1] = "";
  GetDlgItemText(IDC_TABLE_ITEM_TEXT, text, sizeof text);
  return text;
}

// Writes the edit's text with the current colour, font and alignment into one cell. Nothing
// happens when the target is the current cell and both the edit and the remembered text are empty,
// so an untouched empty cell stays as it is. An edit emptied after holding text still gets through
// and clears the cell.
void CTableSettingDlg::StoreCellText(int nCell) {
  CString text = EditText();
  int current = nCell < 0 ? m_nCurrentCell : nCell;
  if (current == m_nCurrentCell && text.IsEmpty() && m_strCurrentText.IsEmpty()) return;
  if (m_pCells == nullptr) return;
  m_pCells->EnsureCells();
  int cells = m_pCells->CellCount();
  if (nCell < 0) {
    // A current index outside the table is moved to the last cell and nothing is written. With 9
    // rows and 8 columns the valid cells are 0 to 71.
    if (m_nCurrentCell < 0 || m_nCurrentCell >= cells) {
      m_nCurrentCell = cells - 1;
      return;
    }
    nCell = m_nCurrentCell;
  }
  if (nCell >= cells) return;
  CellTextAttr attr = {};
  attr.crText = m_crCurrent;
  attr.nVAlign = m_nVAlign;
  attr.nHAlign = m_nHAlign;
  attr.lf = m_currentFont;
  m_pCells->SetCell(nCell, text, &attr);
  // The remembered text has to follow the cell, since the test for an untouched cell compares
  // against it.
  if (nCell == m_nCurrentCell) m_strCurrentText = text;
}

void CTableSettingDlg::SelectCell() {
  int cell = m_preview.m_nSelected;
  CString text = m_pCells != nullptr ? m_pCells->GetCellText(cell) : CString();
  // Only a filled cell other than the current one is loaded into the edit. An empty cell, or a
  // second click on the current one, takes the other branch and receives the edit's text.
  if (m_pCells != nullptr && m_pCells->m_pCellTexts != nullptr && !text.IsEmpty() && cell != m_nCurrentCell) {
    m_nCurrentCell = cell;
    m_strCurrentText = text;
    SetDlgItemText(IDC_TABLE_ITEM_TEXT, text);
    if (CellTextAttr* pAttr = m_pCells->GetCellAttr(cell)) {
      m_crCurrent = pAttr->crText;
      // The index follows the colour so that the font dialog opens with the matching entry
      // selected.
      m_nColorIndex = FindColorIndex(StandardColors, m_crCurrent);
      m_nHAlign = pAttr->nHAlign;
      m_nVAlign = pAttr->nVAlign;
      m_currentFont = pAttr->lf;
    }
  } else {
    // This runs before the current cell changes: for a newly clicked cell the untouched test does
    // not apply, so the attributes are stored even with an empty text.
    StoreCellText(cell);
    m_nCurrentCell = cell;
    m_strCurrentText = EditText();
  }
  m_preview.m_nSelected = m_nCurrentCell;
  m_preview.Invalidate();
}

// Rows and columns are judged separately, so one bad number does not discard the other. This keeps
// both members between 1 and kMaxCells once the controls have been read.
void CTableSettingDlg::UpdateSizes() {
  BOOL ok = FALSE;
  int rows = (int)GetDlgItemInt(IDC_TABLE_ROWS, &ok, TRUE);
  if (ok && rows >= 1 && rows <= kMaxCells) {
    m_nRows = rows;
  } else {
    // Writing the number back raises EN_CHANGE in a single-line edit and starts the timer again;
    // that pass finds a valid number, writes nothing and so ends the cycle.
    SetDlgItemInt(IDC_TABLE_ROWS, m_nRows, TRUE);
  }
  int columns = (int)GetDlgItemInt(IDC_TABLE_COLUMNS, &ok, TRUE);
  if (ok && columns >= 1 && columns <= kMaxCells) {
    m_nColumns = columns;
  } else {
    SetDlgItemInt(IDC_TABLE_COLUMNS, m_nColumns, TRUE);
  }
  // The five line style buttons have consecutive ids, and the offset from the first is the style
  // number.
  for (int style = 0; style < 5; style++)
    if (IsDlgButtonChecked(IDC_TABLE_LINES_NONE + style)) m_nLineStyle = style;
  if (m_pCells == nullptr) return;
  // After a new layout an index can mean another cell: 10 is row 1, column 2 with 8 columns but
  // row 2, column 0 with 5. The selection therefore returns to cell 0.
  if (m_pCells->SetSize(m_nRows, m_nColumns)) {
    m_nCurrentCell = 0;
    m_preview.m_nSelected = 0;
  }
  m_pCells->m_nLineStyle = m_nLineStyle;
}

void CTableSettingDlg::RefreshPreview() {
  if (m_frame.m_hWnd != nullptr) {
    // The frame lies under the preview and is painted at once, so that the preview's later paint
    // comes out on top.
    m_frame.Invalidate();
    m_frame.UpdateWindow();
  }
  if (m_preview.m_hWnd != nullptr) m_preview.Invalidate();
}

void CTableSettingDlg::LoadClassInfo() {
  if (m_strListPath.IsEmpty()) m_strListPath = ProgramFolderFile("classinf.ini");
  ClearClasses();
  std::vector<char> names(kProfileBuffer), value(kProfileBuffer);
  // With no key given, the call returns the key names one after another, each ended by a null. For
  // Red and Blue the loop reads at 0 and 4 and stops at 9.
  DWORD length = GetPrivateProfileStringA(kClassSection, nullptr, "", names.data(), kProfileBuffer, m_strListPath);
  for (DWORD at = 0; at < length && names[at] != '\0';) {
    CString name = &names[at];
    at += (DWORD)name.GetLength() + 1;
    m_classNames.Add(name);
    auto* pItems = new CStringList;
    GetPrivateProfileStringA(kClassSection, name, "", value.data(), kProfileBuffer, m_strListPath);
    CString items = value.data();
    // The value is split at its commas. Empty parts are kept, so an empty value still yields one
    // empty item.
    for (;;) {
      int comma = items.Find(',');
      if (comma < 0) {
        pItems->AddTail(items);
        break;
      }
      pItems->AddTail(items.Left(comma));
      items = items.Mid(comma + 1);
    }
    m_classItems.push_back(pItems);
  }
  CComboBox* pClasses = static_cast<CComboBox*>(GetDlgItem(IDC_TABLE_CLASS));
  if (pClasses != nullptr) {
    pClasses->ResetContent();
    // The combo's index is used directly as an index into m_classItems, so its order must stay
    // that of m_classNames; a sorting combo box would break this.
    for (int i = 0; i < m_classNames.GetSize(); i++) pClasses->AddString(m_classNames[i]);
  }
  int chosen = ProfileInt("Class");
  if (pClasses != nullptr) pClasses->SetCurSel(chosen);
  FillItemList(chosen);
}

void CTableSettingDlg::FillItemList(int nClass) {
  CComboBox* pItems = static_cast<CComboBox*>(GetDlgItem(IDC_TABLE_ITEM));
  if (m_classItems.empty()) {
    if (CWnd* pEdit = GetDlgItem(IDC_TABLE_EDIT_ITEMS)) pEdit->EnableWindow(FALSE);
    return;
  }
  if (pItems == nullptr) return;
  pItems->ResetContent();
  if (nClass < 0 || nClass >= (int)m_classItems.size()) return;
  CStringList* pList = m_classItems[(size_t)nClass];
  for (POSITION pos = pList->GetHeadPosition(); pos != nullptr;) pItems->AddString(pList->GetNext(pos));
  int count = pItems->GetCount();
  if (count <= 0) return;
  // One saved index serves all classes. If it does not fit this class the last item is taken and
  // saved: a stored 7 with 4 items becomes 3.
  int chosen = ProfileInt("SubClass");
  if (chosen >= 0 && chosen < count) {
    pItems->SetCurSel(chosen);
  } else {
    pItems->SetCurSel(count - 1);
    WriteProfile("SubClass", count - 1);
  }
}

// The reverse of the split in LoadClassInfo. A comma inside an item acts as a separator at the
// next load, so such an item comes back as two.
void CTableSettingDlg::SaveClassItems(const CString& name, int nClass) {
  if (nClass < 0 || nClass >= (int)m_classItems.size()) return;
  CString joined;
  CStringList* pList = m_classItems[(size_t)nClass];
  for (POSITION pos = pList->GetHeadPosition(); pos != nullptr;) {
    joined += pList->GetNext(pos);
    // GetNext has already advanced pos, so it is null after the last item and no comma is left at
    // the end.
    if (pos != nullptr) joined += ",";
  }
  WritePrivateProfileStringA(kClassSection, name, joined, m_strListPath);
}

// Setting the same timer again restarts its second, so a number is applied once typing pauses and
// not after its first digit.
void CTableSettingDlg::OnSizeChanged() { SetTimer(kSizeTimer, 1000); }

void CTableSettingDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kSizeTimer) return;
  // Windows timers repeat until they are killed; this one is to fire once per pause.
  KillTimer(kSizeTimer);
  UpdateSizes();
  RefreshPreview();
}

void CTableSettingDlg::OnSizeCommitted() {
  UpdateSizes();
  RefreshPreview();
}

void CTableSettingDlg::OnLineStyle(UINT) { OnSizeCommitted(); }

// The spins tell their move after their edit shows the new number.
void CTableSettingDlg::OnVScroll(UINT, UINT, CScrollBar*) { OnSizeCommitted(); }

void CTableSettingDlg::OnClearText() {
  SetDlgItemText(IDC_TABLE_ITEM_TEXT, "");
  // The edit is already empty here, so this clears the current cell's text, unless the remembered
  // text was empty as well.
  StoreCellText(-1);
  m_preview.Invalidate();
}

void CTableSettingDlg::OnClearAll() {
  SetDlgItemText(IDC_TABLE_ITEM_TEXT, "");
  // With the remembered text empty too, the store in OnOK skips the current cell and does not
  // write to it again.
  m_strCurrentText.Empty();
  if (m_pCells != nullptr && m_pCells->m_pCellTexts != nullptr)
    for (int i = 0; i < m_pCells->CellCount(); i++) m_pCells->SetCell(i, CString(), nullptr);
  m_preview.Invalidate();
}

void CTableSettingDlg::OnFont() {
  CFontSettingDlg dlg(this);
  if (dlg.DoModal() != IDOK) return;
  // On OK the font dialog has already set this dialog's current attributes; storing applies them
  // to the current cell. If that cell is empty and so is the edit, they just wait for the next
  // text.
  StoreCellText(-1);
  m_preview.Invalidate();
}

void CTableSettingDlg::OnClassChange() {
  CComboBox* pClasses = static_cast<CComboBox*>(GetDlgItem(IDC_TABLE_CLASS));
  if (pClasses != nullptr) FillItemList(pClasses->GetCurSel());
}

void CTableSettingDlg::OnItemChange() {
  CComboBox* pItems = static_cast<CComboBox*>(GetDlgItem(IDC_TABLE_ITEM));
  if (pItems == nullptr) return;
  int chosen = pItems->GetCurSel();
  if (chosen == CB_ERR) return;
  CString text;
  pItems->GetLBText(chosen, text);
  // Only the edit changes here; the cell gets the text at the next store. EditText cuts an item
  // longer than 254 characters.
  SetDlgItemText(IDC_TABLE_ITEM_TEXT, text);
}

void CTableSettingDlg::OnEditItems() {
  CComboBox* pClasses = static_cast<CComboBox*>(GetDlgItem(IDC_TABLE_CLASS));
  int chosen = pClasses != nullptr ? pClasses->GetCurSel() : CB_ERR;
  if (chosen < 0 || chosen >= (int)m_classItems.size()) return;
  CEditItemDlg dlg(this);
  if (dlg.DoModal() != IDOK) return;
  // The item dialog has changed the class's list in place, so the combo is refilled from it and
  // the list written to the ini file.
  FillItemList(chosen);
  SaveClassItems(m_classNames[chosen], chosen);
}

void CTableSettingDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_preview.m_hWnd != nullptr && m_preview.HitCell(point)) SelectCell();
  Default();
}

void CTableSettingDlg::OnLButtonDblClk(UINT, CPoint) {
  // The first click of the pair has already gone through OnLButtonDown, which set the hit flag and
  // selected the cell.
  if (m_preview.m_bHit) OnFont();
}

void CTableSettingDlg::OnOK() {
  // The text is stored while the cells still have their present layout, before the sizes are read
  // and applied below. If UpdateData then fails the dialog stays open, but the text and the
  // profile entries are already written.
  StoreCellText(-1);
  CComboBox* pClasses = static_cast<CComboBox*>(GetDlgItem(IDC_TABLE_CLASS));
  CComboBox* pItems = static_cast<CComboBox*>(GetDlgItem(IDC_TABLE_ITEM));
  if (pClasses != nullptr && pClasses->GetCurSel() != CB_ERR) WriteProfile("Class", pClasses->GetCurSel());
  if (pItems != nullptr && pItems->GetCurSel() != CB_ERR) WriteProfile("SubClass", pItems->GetCurSel());
  if (!UpdateData(TRUE)) return;
  if (m_pCells != nullptr) {
    // Enter can close the dialog before the size edit loses the focus or its timer fires, so the
    // size is applied here as well.
    m_pCells->SetSize(m_nRows, m_nColumns);
    m_pCells->m_nLineStyle = m_nLineStyle;
  }
  EndDialog(IDOK);
}

// ----- Font Setting -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFontSettingDlg, CSkinDialog)
  ON_CBN_SELCHANGE(IDC_FS_COLOR, OnColorChange)
  ON_CBN_SELCHANGE(IDC_FS_FACE, OnFaceChange)
  ON_CBN_SELCHANGE(IDC_FS_SIZE, OnSizeChange)
  ON_CBN_EDITCHANGE(IDC_FS_SIZE, OnSizeEdit)
  ON_BN_CLICKED(IDC_FS_BOLD, OnBold)
  ON_BN_CLICKED(IDC_FS_ITALIC, OnItalic)
  ON_BN_CLICKED(IDC_FS_UNDERLINE, OnUnderline)
  ON_BN_CLICKED(IDC_FS_STRIKEOUT, OnStrikeOut)
END_MESSAGE_MAP()

CFontSettingDlg::CFontSettingDlg(CTableSettingDlg* pParent, const HGLOBAL* pSkin)
    : CSkinDialog(IDD_FONT_SETTING, kOkCancelButtons, 2, pSkin, pParent), m_nColorIndex(pParent->m_nColorIndex),
      m_nHAlign(pParent->m_nHAlign), m_nVAlign(pParent->m_nVAlign), m_crColor(pParent->m_crCurrent),
      m_logFont(pParent->m_currentFont), m_pTableDlg(pParent),
      m_pFontList(pParent->m_pFontList != nullptr ? pParent->m_pFontList : g_pFontList), m_pOwnFontList(nullptr) {}

// Null unless this dialog had to make its own list; a list lent by the parent or the global one is
// left alone.
CFontSettingDlg::~CFontSettingDlg() { delete m_pOwnFontList; }

void CFontSettingDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Radio(pDX, IDC_FS_LEFT, m_nHAlign);
  DDX_Radio(pDX, IDC_FS_TOP, m_nVAlign);
}

BOOL CFontSettingDlg::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  CenterWindow();
  static const UINT kGroups[3] = {IDC_FS_GROUP_HORIZONTAL, IDC_FS_GROUP_VERTICAL, IDC_FS_GROUP_EFFECT};
  for (int i = 0; i < 3; i++) m_groups[i].SubclassDlgItem(kGroups[i], this);
  m_faceCombo.SubclassDlgItem(IDC_FS_FACE, this);
  m_sizeCombo.SubclassDlgItem(IDC_FS_SIZE, this);
  if (m_pFontList == nullptr) m_pFontList = m_pOwnFontList = new CFontList;
  m_pFontList->FillFaceCombo(&m_faceCombo, FALSE);
  // FindString matches a prefix, ignoring case, from the top of the list. A face that is not found
  // is shown by name only, and the size list is not filled.
  int face = m_faceCombo.FindString(-1, m_logFont.lfFaceName);
  if (face == CB_ERR) {
    m_faceCombo.SetWindowText(m_logFont.lfFaceName);
  } else {
    m_faceCombo.SetCurSel(face);
    // A scratch font: filling the sizes must not change the dialog's height.
    LOGFONTA scratch = m_logFont;
    m_pFontList->FillSizeCombo(&m_faceCombo, &m_sizeCombo, &scratch);
    ShowHeight();
  }
  m_colorCombo.SubclassDlgItem(IDC_FS_COLOR, this);
  m_colorCombo.FillColors(m_nColorIndex);
  // Weights above 500 count as bold, so 600 is checked and 500 is not. A click on the box replaces
  // the weight with 700 or 400.
  CheckDlgButton(IDC_FS_BOLD, m_logFont.lfWeight > 500 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_FS_ITALIC, m_logFont.lfItalic ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_FS_UNDERLINE, m_logFont.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_FS_STRIKEOUT, m_logFont.lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CFontSettingDlg::ShowHeight() {
  char text[16];
  wsprintfA(text, "%d", abs((int)m_logFont.lfHeight));
  // The height is shown without its sign, -14 as 14. The match must be exact, or 1 would select
  // 14; a height not in the list is shown as text.
  int size = m_sizeCombo.FindStringExact(-1, text);
  if (size == CB_ERR)
    m_sizeCombo.SetWindowText(text);
  else
    m_sizeCombo.SetCurSel(size);
}

void CFontSettingDlg::OnColorChange() {
  int chosen = m_colorCombo.GetCurSel();
  if (chosen < 0 || chosen > kCustomColorSlot) return;
  m_nColorIndex = chosen;
  m_crColor = StandardColors[chosen];
}

void CFontSettingDlg::OnFaceChange() {
  // The dialog's own font is passed here, not a scratch copy, so the height may follow the new
  // face's sizes; ShowHeight then displays the result.
  m_pFontList->FillSizeCombo(&m_faceCombo, &m_sizeCombo, &m_logFont);
  ShowHeight();
}

void CFontSettingDlg::OnSizeChange() {
  int chosen = m_sizeCombo.GetCurSel();
  if (chosen == CB_ERR) return;
  CString text;
  // The text is taken from the list because the combo's edit part still holds the old value when
  // this notification arrives.
  m_sizeCombo.GetLBText(chosen, text);
  m_logFont.lfHeight = -atoi(text);
}

void CFontSettingDlg::OnSizeEdit() {
  CString text;
  m_sizeCombo.GetWindowText(text);
  // Text without a leading number gives 0. A typed 2000 is stored as -1638, while the combo keeps
  // showing what was typed.
  int size = atoi(text);
  // Kept within the Text dialog's limit, so the page-unit height cannot overflow.
  if (size < 0) size = 0;
  if (size > 1638) size = 1638;
  m_logFont.lfHeight = -size;
}

void CFontSettingDlg::OnBold() { m_logFont.lfWeight = IsDlgButtonChecked(IDC_FS_BOLD) ? FW_BOLD : FW_NORMAL; }
void CFontSettingDlg::OnItalic() { m_logFont.lfItalic = IsDlgButtonChecked(IDC_FS_ITALIC) ? 1 : 0; }
void CFontSettingDlg::OnUnderline() { m_logFont.lfUnderline = IsDlgButtonChecked(IDC_FS_UNDERLINE) ? 1 : 0; }
void CFontSettingDlg::OnStrikeOut() { m_logFont.lfStrikeOut = IsDlgButtonChecked(IDC_FS_STRIKEOUT) ? 1 : 0; }

void CFontSettingDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  // The parent's members are touched only here, so Cancel leaves its current attributes unchanged.
  m_pTableDlg->m_crCurrent = m_crColor;
  m_pTableDlg->m_currentFont = m_logFont;
  m_pTableDlg->m_nColorIndex = m_nColorIndex;
  m_pTableDlg->m_nHAlign = m_nHAlign;
  m_pTableDlg->m_nVAlign = m_nVAlign;
  EndDialog(IDOK);
}

// ----- Edit Item --------------------------------------------------------------------------

CEditItemDlg::CEditItemDlg(CTableSettingDlg* pParent, const HGLOBAL* pSkin)
    : CSkinDialog(IDD_EDIT_ITEM, kOkCancelButtons, 2, pSkin, pParent), m_pItems(&m_noItems) {
  CComboBox* pClasses = pParent->m_hWnd != nullptr ? static_cast<CComboBox*>(pParent->GetDlgItem(IDC_TABLE_CLASS))
                                                   : nullptr;
  int chosen = pClasses != nullptr ? pClasses->GetCurSel() : CB_ERR;
  if (chosen >= 0 && chosen < (int)pParent->m_classItems.size()) m_pItems = pParent->m_classItems[(size_t)chosen];
  // One item per line, with the carriage return and line feed pair that a multi-line edit needs to
  // break lines.
  for (POSITION pos = m_pItems->GetHeadPosition(); pos != nullptr;) m_strText += m_pItems->GetNext(pos) + "\r\n";
}

void CEditItemDlg::DoDataExchange(CDataExchange* pDX) { DDX_Text(pDX, IDC_EDIT_ITEM_TEXT, m_strText); }

void CEditItemDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  // The list is the class's own, not a copy, so it is emptied only once the text has been read
  // successfully.
  m_pItems->RemoveAll();
  CString rest = m_strText;
  for (;;) {
    int end = rest.Find("\r\n");
    CString line = end < 0 ? rest : rest.Left(end);
    // Blank lines are dropped, including the empty rest after a final line break: a, a blank line
    // and b become two items.
    if (!line.IsEmpty()) m_pItems->AddTail(line);
    if (end < 0) break;
    rest = rest.Mid(end + 2);
  }
  EndDialog(IDOK);
}
