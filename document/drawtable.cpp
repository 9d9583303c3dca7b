/*
 * Draws and edits a grid whose cell texts and attributes sit in two parallel arrays, indexed by
 * row * columns + column; both are null while the table has no cells stored. DrawGrid paints the
 * outer frame, then the texts, then the inner lines. SetSize moves the cells to a new layout and
 * has FillHeaderCells label the empty header cells. OnOpen lends a clone to the dialog and takes
 * over its arrays when the dialog is accepted. The row and column counts must agree with the
 * layout of the arrays, so the two have to change together.
 */
#include "drawtable.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "doccore.h"
#include "docres.h"
#include "dtppage.h"
#include "outlineclip.h"
#include "undo.h"

IMPLEMENT_SERIAL(CDrawTable, CGraphObj, 0)

namespace {

constexpr WORD kTableRecordVersion = 1;

// Only one re-layout runs at a time: the preview of the Table Setting dialog
// re-lays the cells it was lent while the dialog may be doing the same.
bool g_bSizing = false;

LOGFONTA DefaultTableFont() {
  LOGFONTA lf = {};
  // Negative, so GDI takes it as the height of the characters and not of the whole line cell. It
  // is in points until PageUnitsFont converts it.
  lf.lfHeight = -22;
  lstrcpynA(lf.lfFaceName, "Arial", LF_FACESIZE);
  return lf;
}

// A font height in points made into page units.
LOGFONTA PageUnitsFont(const LOGFONTA& lf) {
  LOGFONTA out = lf;
  // 100 units stand for 72 points, and the sign is kept: -22 becomes -31 (30.6 rounded).
  out.lfHeight = MulDiv(lf.lfHeight, 100, 72);
  return out;
}

CellTextAttr* CopyAttr(const CellTextAttr& attr) { return new CellTextAttr(attr); }

}  // namespace

CDrawTable::CDrawTable() : CDrawTable(nullptr, 7, 8) {}

CDrawTable::CDrawTable(const RECT* pRect, int nColumns, int nRows)
    : CGraphObj(pRect), m_wRecordVersion(kTableRecordVersion), m_defaultFont(DefaultTableFont()),
      m_crDefault(RGB(0, 0, 0)), m_nHAlign(1), m_nVAlign(1), m_pCellTexts(nullptr), m_pCellAttrs(nullptr),
      m_dwRowMasks(), m_nRows(nRows), m_nColumns(nColumns), m_nLineStyle(1), m_nReservedOption(0) {
  m_fillStyle.nBrushStyle = kBrushNone;
  SetTableLineStyle(1);
}

CDrawTable::~CDrawTable() { FreeCells(); }

// Sets the table's line style and the inherited pen together, so callers should use this rather
// than assign m_nLineStyle. Styles 2, 3 and 4 show inner lines without the outer frame.
void CDrawTable::SetTableLineStyle(int nLineStyle) {
  m_nLineStyle = nLineStyle;
  // The inherited outline is the outer frame, drawn only with every line.
  m_lineStyle.nPenStyle = nLineStyle == 1 ? kPenSolid : kPenNull;
}

void CDrawTable::FreeCells() {
  if (m_pCellAttrs != nullptr) {
    // The array holds plain pointers and would not free what they point at, so the attributes are
    // deleted one by one. Cells without attributes hold null, which delete accepts.
    for (int i = 0; i < m_pCellAttrs->GetSize(); i++) delete static_cast<CellTextAttr*>(m_pCellAttrs->GetAt(i));
    delete m_pCellAttrs;
    m_pCellAttrs = nullptr;
  }
  delete m_pCellTexts;
  m_pCellTexts = nullptr;
}

// The arrays exist as a pair: if either is missing, both are made anew for the present row and
// column counts, with empty texts and null attributes.
void CDrawTable::EnsureCells() {
  if (m_pCellTexts != nullptr && m_pCellAttrs != nullptr) return;
  FreeCells();
  m_pCellTexts = new CStringArray;
  m_pCellAttrs = new CPtrArray;
  m_pCellTexts->SetSize(CellCount());
  m_pCellAttrs->SetSize(CellCount());
}

// A cell out of range, or a table without arrays, gives an empty text, so callers can ask without
// checking first.
CString CDrawTable::GetCellText(int nCell) const {
  if (m_pCellTexts == nullptr || nCell < 0 || nCell >= m_pCellTexts->GetSize()) return CString();
  return m_pCellTexts->GetAt(nCell);
}

// The array still owns the result; it is gone once the cell is emptied, refilled by
// FillHeaderCells or dropped by a resize.
CellTextAttr* CDrawTable::GetCellAttr(int nCell) const {
  if (m_pCellAttrs == nullptr || nCell < 0 || nCell >= m_pCellAttrs->GetSize()) return nullptr;
  return static_cast<CellTextAttr*>(m_pCellAttrs->GetAt(nCell));
}

void CDrawTable::SetCell(int nCell, const CString& text, const CellTextAttr* pAttr) {
  if (nCell < 0 || nCell >= CellCount()) return;
  EnsureCells();
  // EnsureCells leaves existing arrays at the size they have, so the index is tested against them
  // as well as against the cell count.
  if (nCell >= m_pCellTexts->GetSize() || nCell >= m_pCellAttrs->GetSize()) return;
  m_pCellTexts->SetAt(nCell, text);
  CellTextAttr* pOld = GetCellAttr(nCell);
  // An empty text takes the cell's attributes with it. A text given without attributes keeps those
  // the cell had; if there are none, the table's defaults serve when it is drawn or saved.
  if (text.IsEmpty() || pAttr == nullptr) {
    if (text.IsEmpty()) {
      delete pOld;
      m_pCellAttrs->SetAt(nCell, nullptr);
    }
    return;
  }
  // A cell without attributes gets its own copy, so the caller keeps pAttr. pAttr may also be the
  // cell's own record, which is then left alone.
  if (pOld == nullptr) {
    m_pCellAttrs->SetAt(nCell, CopyAttr(*pAttr));
  } else if (pOld != pAttr) {
    *pOld = *pAttr;
  }
}

// ---- records

void CDrawTable::UpdateRowMasks() {
  // Bit c stands for column c: texts in columns 0 and 3 give 1 + 8 = 9. SetCell does not keep the
  // masks up to date, so Serialize calls this before it writes them.
  for (int r = 0; r < m_nRows && r < kMaxTableCells; r++) m_dwRowMasks[r] = 0;
  if (m_pCellTexts == nullptr) return;
  for (int r = 0; r < m_nRows && r < kMaxTableCells; r++)
    for (int c = 0; c < m_nColumns && c < kMaxTableCells; c++)
      if (!GetCellText(r * m_nColumns + c).IsEmpty()) m_dwRowMasks[r] |= 1u << c;
}

void CDrawTable::Serialize(CArchive& ar) {
  CGraphObj::Serialize(ar);
  if (ar.IsStoring()) {
    UpdateRowMasks();
    ar << kTableRecordVersion << m_strScratch;
    // The structure goes out byte for byte, so its layout is part of the file format.
    ar.Write(&m_defaultFont, sizeof m_defaultFont);
    ar << (DWORD)m_crDefault << (WORD)m_nHAlign << (WORD)m_nVAlign << (WORD)m_nColumns << (WORD)m_nRows
       << (WORD)m_nLineStyle << (WORD)m_nReservedOption;
    for (int r = 0; r < m_nRows; r++) ar << m_dwRowMasks[r];
    for (int r = 0; r < m_nRows; r++) {
      // Cells are written row by row and from left to right, and empty ones leave nothing in the
      // file. Loading depends on this order, as the masks are all that tells it which cell a text
      // belongs to.
      if (m_dwRowMasks[r] == 0) continue;
      for (int c = 0; c < m_nColumns; c++) {
        int cell = r * m_nColumns + c;
        CString text = GetCellText(cell);
        if (text.IsEmpty()) continue;
        ar << text;
        // Every text has a record; one that lost it is written with the table's own.
        CellTextAttr attr;
        if (CellTextAttr* pAttr = GetCellAttr(cell)) {
          attr = *pAttr;
        } else {
          attr.crText = m_crDefault;
          attr.nVAlign = m_nVAlign;
          attr.nHAlign = m_nHAlign;
          attr.lf = m_defaultFont;
        }
        ar.Write(&attr, sizeof attr);
      }
    }
    return;
  }

  // Everything is read aside first, so that a damaged record changes nothing.
  WORD version, hAlign, vAlign, columns, rows, lineStyle, reserved;
  DWORD colour;
  CString scratch;
  LOGFONTA font;
  ar >> version >> scratch;
  ReadLogFont(ar, &font);
  ar >> colour >> hAlign >> vAlign >> columns >> rows >> lineStyle >> reserved;
  // Tested before the counts are used: the rows index the masks array and the columns set the
  // shifts below.
  if (rows < 1 || rows > kMaxTableCells || columns < 1 || columns > kMaxTableCells)
    AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
  DWORD masks[kMaxTableCells] = {};
  DWORD any = 0;
  for (int r = 0; r < rows; r++) {
    // With 7 columns, bits 0 to 6 may be set. A mask of 0x80 shifted right by 7 leaves 1, and the
    // record is refused.
    ar >> masks[r];
    // A set bit beyond the last column names a cell the table does not have.
    if (columns < kMaxTableCells && (masks[r] >> columns) != 0)
      AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
    any |= masks[r];
  }
  int count = rows * columns;
  std::vector<CString> texts;
  std::vector<CellTextAttr> attrs;
  std::vector<int> cells;
  if (any != 0) {
    for (int r = 0; r < rows; r++)
      for (int c = 0; c < columns; c++) {
        // A clear bit means that nothing was written for the cell, so nothing may be read for it
        // either.
        if ((masks[r] & (1u << c)) == 0) continue;
        CString text;
        CellTextAttr attr;
        ar >> text;
        ReadCellTextAttr(ar, &attr);
        texts.push_back(text);
        attrs.push_back(attr);
        cells.push_back(r * columns + c);
      }
  }
  // Reading is over at this point, so an exception from the archive can no longer leave the table
  // half changed.
  m_wRecordVersion = kTableRecordVersion;
  m_strScratch = scratch;
  m_defaultFont = font;
  m_crDefault = colour;
  m_nHAlign = hAlign;
  m_nVAlign = vAlign;
  m_nColumns = columns;
  m_nRows = rows;
  m_nLineStyle = lineStyle;
  m_nReservedOption = reserved;
  memset(m_dwRowMasks, 0, sizeof m_dwRowMasks);
  memcpy(m_dwRowMasks, masks, sizeof masks);
  FreeCells();
  // A table without texts keeps its arrays null, just as a new one does.
  if (any == 0) return;
  m_pCellTexts = new CStringArray;
  m_pCellAttrs = new CPtrArray;
  m_pCellTexts->SetSize(count);
  m_pCellAttrs->SetSize(count);
  for (size_t n = 0; n < cells.size(); n++) {
    m_pCellTexts->SetAt(cells[n], texts[n]);
    m_pCellAttrs->SetAt(cells[n], CopyAttr(attrs[n]));
  }
}

// ---- drawing

void CDrawTable::Draw(CDC* pDC, CDtpViewBase* pView, BOOL bFlag) { DrawGrid(pDC, pView, bFlag, -1); }

// nHighlight is the index of a cell to show inverted, or -1 for none.
void CDrawTable::DrawGrid(CDC* pDC, CDtpViewBase* pView, BOOL bFlag, int nHighlight) {
  CGraphObj::Draw(pDC, pView, bFlag);
  HDC hDC = pDC->m_hDC;
  const CRect& rc = m_rect;
  int W = rc.right - rc.left;
  int H = rc.bottom - rc.top;
  // At least 1, as both counts divide below.
  int rows = m_nRows > 0 ? m_nRows : 1;
  int columns = m_nColumns > 0 ? m_nColumns : 1;
  // Kept as a fraction so that the error does not add up: a width of 500 in 7 columns gives 71.43,
  // and column 6 starts at 428. Steps of a whole 71 would put it at 426.
  float colW = (float)W / columns;
  float rowH = (float)H / rows;
  int cellW = W / columns;

  LOGFONTA tableFont = PageUnitsFont(m_defaultFont);
  // GDI counts the escapement in tenths of a degree, so 30 degrees become 300.
  tableFont.lfEscapement = 10 * m_nAngle;
  HFONT hTableFont = CreateFontIndirectA(&tableFont);
  HGDIOBJ oldFont = hTableFont != nullptr ? SelectObject(hDC, hTableFont) : nullptr;
  // 0 is left and top alignment without moving the current position, which DrawText relies on. The
  // caller's settings are kept here and put back at the end.
  UINT oldAlign = SetTextAlign(hDC, 0);
  COLORREF oldColour = SetTextColor(hDC, m_crDefault);
  int oldMode = SetBkMode(hDC, TRANSPARENT);

  if (m_pCellTexts != nullptr) {
    for (int r = 0; r < rows; r++) {
      for (int c = 0; c < columns; c++) {
        int i = r * columns + c;
        int x = (int)(c * colW + rc.left);
        int y = (int)(r * rowH + rc.top);
        // The text keeps 4 units away from the cell's edges on each side.
        CRect box(x + 4, y + 4, x + cellW - 4, (int)((r + 1) * rowH + rc.top - 4));
        m_strScratch = GetCellText(i);
        // Left out before a font is made for the cell, as creating fonts is the costly part.
        if (m_strScratch.IsEmpty() || !MayShow(hDC, box, m_ptCentre, m_nAngle)) continue;
        COLORREF colour = m_crDefault;
        LOGFONTA cellFont = m_defaultFont;
        if (CellTextAttr* pAttr = GetCellAttr(i)) {
          colour = pAttr->crText;
          m_nHAlign = pAttr->nHAlign;
          m_nVAlign = pAttr->nVAlign;
          cellFont = pAttr->lf;
        }
        // One or two characters are lettered at half the smaller cell side.
        if (m_strScratch.GetLength() <= 2) {
          // For a cell 140 wide and 100 high, m is min(94, 134) = 94 and half of it is 47. That is
          // turned back into points, -34, because PageUnitsFont makes it -47 again further down.
          int m = std::min(H / rows - 6, W / columns - 6);
          cellFont.lfHeight = MulDiv(-(m / 2), 72, 100);
        }
        // The highlighted cell swaps its colours: white letters on a ground of the text's own
        // colour.
        bool highlighted = nHighlight >= 0 && nHighlight == i;
        SetTextColor(hDC, highlighted ? RGB(255, 255, 255) : colour);
        COLORREF oldBack = 0;
        if (highlighted) {
          oldBack = SetBkColor(hDC, colour);
          SetBkMode(hDC, OPAQUE);
        }
        // DrawText does not support fonts with an escapement, so turned cells are laid out
        // elsewhere. They pass the unturned box along with the angle and the centre.
        if (m_nAngle != 0) {
          DrawTurnedCellText(pDC, pView, bFlag,
                             {box, cellFont, m_nAngle, m_ptCentre, m_strScratch,
                              highlighted ? RGB(255, 255, 255) : colour, m_nHAlign, m_nVAlign});
        } else {
          LOGFONTA lf = PageUnitsFont(cellFont);
          HFONT hCellFont = CreateFontIndirectA(&lf);
          // If the font cannot be made, the text is drawn with the table font selected above.
          HGDIOBJ previous = hCellFont != nullptr ? SelectObject(hDC, hCellFont) : nullptr;
          UINT format = DT_WORDBREAK;
          if (m_nHAlign == 1)
            format |= DT_CENTER;
          else if (m_nHAlign == 2)
            format |= DT_RIGHT;
          CRect target = box;
          if (m_nVAlign == 1 || m_nVAlign == 2) {
            CRect measured = box;
            // DT_CALCRECT only measures. It needs the same format flags as the drawing, or the
            // lines would break elsewhere and the height would be wrong.
            int textHeight = DrawTextA(hDC, m_strScratch, m_strScratch.GetLength(), &measured, format | DT_CALCRECT);
            // A text 20 high in a box 60 high gives d = 20: centred text starts 20 below the top,
            // bottom-aligned text 40 below.
            int d = (box.Height() - textHeight) / 2;
            // A text taller than its box gives a negative d and keeps the whole box, so its
            // beginning stays in view.
            if (d >= 0) {
              if (m_nVAlign == 1)
                target = CRect(box.left, box.top + d, box.right, box.bottom - d);
              else
                target = CRect(box.left, box.top + 2 * d, box.right, box.bottom);
            }
          }
          DrawTextA(hDC, m_strScratch, m_strScratch.GetLength(), &target, format);
          // GDI does not delete a font that is still selected, so the previous one goes back
          // first.
          if (previous != nullptr) SelectObject(hDC, previous);
          if (hCellFont != nullptr) DeleteObject(hCellFont);
        }
        if (highlighted) {
          // The next cells and the grid lines expect a transparent background.
          SetBkColor(hDC, oldBack);
          SetBkMode(hDC, TRANSPARENT);
        }
      }
    }
  }

  // Grid lines with the caller's pen.
  const int gridPen = SelectedPenWidth(hDC);
  // The ends turn about the same centre as the texts, so the lines stay between the cells.
  auto line = [&](POINT a, POINT b) {
    POINT ends[2] = {a, b};
    RotatePoints(ends, 2, m_ptCentre, m_nAngle);
    SegmentWithin(hDC, ends[0], ends[1], gridPen);
  };
  auto horizontal = [&] {
    float y = (float)rc.top;
    // Starts at 1 because only lines between rows are drawn here: 8 rows have 7. The outer edges
    // belong to the frame.
    for (int k = 1; k < rows; k++) {
      // The sum stays a fraction and is cut to a whole unit at each line, which matches the way
      // the cell boxes are placed.
      y += rowH;
      line(POINT{rc.left, (int)y}, POINT{rc.right, (int)y});
    }
  };
  auto vertical = [&] {
    float x = (float)rc.left;
    for (int k = 1; k < columns; k++) {
      x += colW;
      line(POINT{(int)x, rc.top}, POINT{(int)x, rc.bottom});
    }
  };
  switch (m_nLineStyle) {
    case 1:
    case 4:
      horizontal();
      vertical();
      break;
    case 2:
      vertical();
      break;
    case 3:
      horizontal();
      break;
    default:
      break;
  }
  // Loading and CopyTableFrom assign m_nLineStyle directly; this brings the inherited pen into
  // line with it.
  SetTableLineStyle(m_nLineStyle);

  SetBkMode(hDC, oldMode);
  SetTextAlign(hDC, oldAlign);
  SetTextColor(hDC, oldColour);
  // The table font has to leave the DC before it can be deleted.
  if (oldFont != nullptr) SelectObject(hDC, oldFont);
  if (hTableFont != nullptr) DeleteObject(hTableFont);
}

// Expects a point in the table's unturned frame, so callers turn it back first. The result is a
// cell index of the present layout, and a point past the right or bottom edge counts for the last
// column or row.
int CDrawTable::CellFromPoint(int x, int y) const {
  if (m_nRows < 1 || m_nColumns < 1) return 0;
  double width = m_rect.right - m_rect.left;
  double height = m_rect.bottom - m_rect.top;
  // A table without width or height has no cell but the first.
  if (width <= 0 || height <= 0 || y < m_rect.top) return 0;
  // In a table 700 wide with 7 columns, a point 250 from the left gives 250 / 100, column 2. The
  // cast cuts toward zero, so a point less than one column left of the table still counts as
  // column 0; one farther left ends at cell 0.
  int column = (int)((x - m_rect.left) / (width / m_nColumns));
  int row = (int)((y - m_rect.top) / (height / m_nRows));
  if (column > m_nColumns - 1) column = m_nColumns - 1;
  if (row > m_nRows - 1) row = m_nRows - 1;
  if (row < 0 || column < 0) return 0;
  return row * m_nColumns + column;
}

// ---- layout

BOOL CDrawTable::SetSize(int nRows, int nColumns) {
  // FALSE means that nothing was changed, also when the table already has this size.
  if (nRows == m_nRows && nColumns == m_nColumns) return FALSE;
  if (nRows < 1 || nRows > kMaxTableCells || nColumns < 1 || nColumns > kMaxTableCells) return FALSE;
  if (g_bSizing) return FALSE;
  g_bSizing = true;
  // Must run while the counts are still the old ones, as missing arrays are made to the present
  // size.
  EnsureCells();
  // Every cell keeps its row and column while both stay inside the grid; the
  // others are dropped. The arrays stay the same objects: whoever lent them
  // keeps pointing at them.
  int oldColumns = m_nColumns;
  int oldCount = m_pCellTexts->GetSize();
  std::vector<CString> texts(oldCount);
  std::vector<CellTextAttr*> attrs(oldCount, nullptr);
  for (int i = 0; i < oldCount; i++) {
    texts[i] = m_pCellTexts->GetAt(i);
    // The attribute pointers are moved, not copied. Below, each one either goes into its new cell
    // or is deleted, so none is owned twice or lost.
    attrs[i] = i < m_pCellAttrs->GetSize() ? static_cast<CellTextAttr*>(m_pCellAttrs->GetAt(i)) : nullptr;
  }
  int newCount = nRows * nColumns;
  // Emptied first, so that growing again gives blank texts and null pointers rather than
  // leftovers.
  m_pCellTexts->RemoveAll();
  m_pCellAttrs->RemoveAll();
  m_pCellTexts->SetSize(newCount);
  m_pCellAttrs->SetSize(newCount);
  for (int i = 0; i < oldCount; i++) {
    // From 7 to 5 columns, old cell 9 is row 1, column 2, and becomes 1 * 5 + 2 = 7. Old cell 13
    // is row 1, column 6, and is dropped.
    int r = oldColumns > 0 ? i / oldColumns : 0;
    int c = oldColumns > 0 ? i % oldColumns : 0;
    if (r < nRows && c < nColumns) {
      int d = r * nColumns + c;
      m_pCellTexts->SetAt(d, texts[i]);
      m_pCellAttrs->SetAt(d, attrs[i]);
    } else {
      delete attrs[i];
    }
  }
  // Set before the headers are filled, because FillHeaderCells finds its cells by the new counts.
  m_nRows = nRows;
  m_nColumns = nColumns;
  FillHeaderCells();
  g_bSizing = false;
  return TRUE;
}

// Labels the first column with row numbers and the first row with day names. Cells that already
// have a text are passed over, so labels the user typed survive a resize.
void CDrawTable::FillHeaderCells() {
  EnsureCells();
  CellTextAttr templ;
  templ.crText = m_crDefault;
  templ.nVAlign = m_nVAlign;
  templ.nHAlign = m_nHAlign;
  templ.lf = m_defaultFont;
  lstrcpynA(templ.lf.lfFaceName, "Arial", LF_FACESIZE);
  templ.lf.lfCharSet = 0;
  auto fill = [&](int cell, const CString& text) {
    if (cell >= m_pCellTexts->GetSize() || cell >= m_pCellAttrs->GetSize()) return;
    m_pCellTexts->SetAt(cell, text);
    // The cell may still hold attributes although its text is empty; they are freed before the
    // pointer is replaced.
    delete GetCellAttr(cell);
    m_pCellAttrs->SetAt(cell, CopyAttr(templ));
  };
  // Index m_nColumns is the first cell of row 1. If it has a text, new numbers take its look
  // instead of the table's defaults.
  if (m_nRows > 1 && !GetCellText(m_nColumns).IsEmpty())
    if (CellTextAttr* pAttr = GetCellAttr(m_nColumns)) templ = *pAttr;
  for (int r = 1; r < m_nRows; r++) {
    int cell = r * m_nColumns;
    if (!GetCellText(cell).IsEmpty()) continue;
    CString number;
    number.Format("%d", r);
    fill(cell, number);
  }
  // Likewise, an existing label in column 1 sets the look of the day names. Without one, the look
  // used for the numbers carries on.
  if (m_nColumns > 1 && !GetCellText(1).IsEmpty())
    if (CellTextAttr* pAttr = GetCellAttr(1)) templ = *pAttr;
  // Columns 1 to 6 take the strings 1 to 6 places after kFirstDayNameString, and column 7 takes
  // that string itself, so the first name stands last. Columns from 8 on get no label.
  for (int c = 1; c <= m_nColumns - 1 && c <= 6; c++) {
    if (!GetCellText(c).IsEmpty()) continue;
    CString name;
    name.LoadString(kFirstDayNameString + c);
    fill(c, name);
  }
  if (m_nColumns >= 8 && GetCellText(7).IsEmpty()) {
    CString name;
    name.LoadString(kFirstDayNameString);
    fill(7, name);
  }
}

// ---- copies

void CDrawTable::CopyTableFrom(const CDrawTable& src) {
  // src must be another table: FreeCells below would otherwise free the cells before they are
  // copied. Rectangle, angle and the inherited styles are left to the caller.
  m_strScratch = src.m_strScratch;
  m_defaultFont = src.m_defaultFont;
  m_crDefault = src.m_crDefault;
  m_nHAlign = src.m_nHAlign;
  m_nVAlign = src.m_nVAlign;
  m_nRows = src.m_nRows;
  m_nColumns = src.m_nColumns;
  m_nLineStyle = src.m_nLineStyle;
  m_nReservedOption = src.m_nReservedOption;
  FreeCells();
  if (src.m_pCellTexts == nullptr) return;
  m_pCellTexts = new CStringArray;
  m_pCellAttrs = new CPtrArray;
  int count = src.m_pCellTexts->GetSize();
  m_pCellTexts->SetSize(count);
  m_pCellAttrs->SetSize(count);
  for (int i = 0; i < count; i++) {
    CString text = src.m_pCellTexts->GetAt(i);
    // A cell without text stays blank in the copy, and attributes it may still have are not taken
    // along.
    if (text.IsEmpty()) continue;
    m_pCellTexts->SetAt(i, text);
    // A copy of its own for each cell, as both tables delete their attributes.
    if (CellTextAttr* pAttr = src.GetCellAttr(i)) m_pCellAttrs->SetAt(i, CopyAttr(*pAttr));
  }
}

CDtpObj* CDrawTable::Clone(CDtpPage* pPage) {
  CDrawTable* pClone = new CDrawTable(&m_rect, m_nColumns, m_nRows);
  pClone->m_lineStyle = m_lineStyle;
  pClone->m_fillStyle = m_fillStyle;
  pClone->m_nAngle = m_nAngle;
  pClone->m_ptCentre = m_ptCentre;
  pClone->CopyTableFrom(*this);
  if (pPage != nullptr) pPage->AddObject(pClone);
  return pClone;
}

void CDrawTable::CopyAttributes(CDtpObj* pOther) {
  CDrawTable* pSource = dynamic_cast<CDrawTable*>(pOther);
  if (pSource == nullptr || pSource == this) return;
  m_lineStyle = pSource->m_lineStyle;
  m_fillStyle = pSource->m_fillStyle;
  m_nAngle = pSource->m_nAngle;
  // The table keeps its own place and size, so the centre is taken from its own rectangle and not
  // from the source.
  m_ptCentre = GetRectCenter(m_rect);
  CopyTableFrom(*pSource);
}

void CDrawTable::InvalidateMove(CDtpViewBase* pView, BOOL bResized) {
  if (bResized) RecenterRotation();
  CGraphObj::InvalidateMove(pView, bResized);
}

// ---- the Table Setting dialog

BOOL CDrawTable::OnOpen(CDtpViewBase* pView, BOOL bNewObject) {
  CObjectDialogs* dialogs = GetObjectDialogs();
  if (dialogs == nullptr) return FALSE;
  // Loading takes the alignments as they are in the file, so values outside 0 to 2 are set to
  // centred before the dialog gets them.
  if (m_nHAlign < 0 || m_nHAlign > 2) m_nHAlign = 1;
  if (m_nVAlign < 0 || m_nVAlign > 2) m_nVAlign = 1;
  TableDialogData data;
  data.tableFont = data.currentFont = m_defaultFont;
  data.crTable = data.crCurrent = m_crDefault;
  data.nHAlign = m_nHAlign;
  data.nVAlign = m_nVAlign;
  data.nLineStyle = m_nLineStyle;
  data.nReservedOption = m_nReservedOption;
  data.nRows = m_nRows;
  data.nColumns = m_nColumns;
  data.rcTable = m_rect;

  // The cell under the pointer, in the table's unturned frame.
  CWnd* pParent = dynamic_cast<CWnd*>(pView);
  // The table's own corner, which leads to cell 0 when there is no window or the pointer cannot be
  // read.
  POINT cursor = {m_rect.left, m_rect.top};
  if (pView != nullptr && pParent != nullptr && pParent->m_hWnd != nullptr && GetCursorPos(&cursor)) {
    ::ScreenToClient(pParent->m_hWnd, &cursor);
    // The conversion takes a rectangle, so the pointer becomes one a single pixel wide and high,
    // and its corner is used.
    RECT point = {cursor.x, cursor.y, cursor.x + 1, cursor.y + 1};
    pView->ClientToDocRect(point);
    cursor.x = point.left;
    cursor.y = point.top;
    if (m_nAngle != 0) RotatePoints(&cursor, 1, m_ptCentre, -m_nAngle);
  }
  data.nCurrentCell = CellFromPoint(cursor.x, cursor.y);

  // The dialog works on a clone that belongs to no page, so cancelling only has to delete it. This
  // table is still unchanged.
  CDrawTable* pCopy = static_cast<CDrawTable*>(Clone(nullptr));
  data.pCells = pCopy;
  data.strCurrentText = pCopy->GetCellText(data.nCurrentCell);
  // The cell under the pointer may have its own look, which then replaces the table's defaults set
  // above.
  if (CellTextAttr* pAttr = pCopy->GetCellAttr(data.nCurrentCell)) {
    data.crCurrent = pAttr->crText;
    data.nHAlign = pAttr->nHAlign;
    data.nVAlign = pAttr->nVAlign;
    data.currentFont = pAttr->lf;
  }
  data.nColorIndex = FindColorIndex(StandardColors, data.crCurrent);
  if (!dialogs->EditTable(pParent, data)) {
    delete pCopy;
    return FALSE;
  }

  // One step: this table's state before the change, in a compound step when
  // several objects are selected.
  CDtpDocCore* pCore = dynamic_cast<CDtpDocCore*>(m_pDocument);
  // The undo step has to be taken before the first member changes, since it stands for the state
  // before the dialog. A new object gets none here.
  if (!bNewObject && pCore != nullptr) {
    const CObList* pSelection = pView != nullptr ? pView->GetSelectionList() : nullptr;
    CUndoStep step(&pCore->m_undo, IDS_UNDO_TABLE_ATTR, pSelection != nullptr && pSelection->GetCount() > 1);
    step.Add(new CAttributeAction(this, step.ItemName()));
    step.Commit();
  }
  FreeCells();
  m_pCellTexts = pCopy->m_pCellTexts;
  m_pCellAttrs = pCopy->m_pCellAttrs;
  // The arrays now belong to this table. Without clearing them here, deleting the copy would free
  // them a second time.
  pCopy->m_pCellTexts = nullptr;
  pCopy->m_pCellAttrs = nullptr;
  // The copy's dimensions are those its arrays are laid out for; the dialog's
  // final ones are reached the way a resize reaches them.
  m_nRows = pCopy->m_nRows;
  m_nColumns = pCopy->m_nColumns;
  // Does nothing when the clone already has the final size. Otherwise it moves the cells and
  // labels the new header cells.
  SetSize(data.nRows, data.nColumns);
  if (data.nLineStyle != m_nLineStyle) SetTableLineStyle(data.nLineStyle);
  if (data.nReservedOption != m_nReservedOption) m_nReservedOption = data.nReservedOption;
  // The font and colour last current in the dialog become the defaults for cells without
  // attributes of their own.
  m_defaultFont = data.currentFont;
  m_crDefault = data.crCurrent;
  delete pCopy;
  Invalidate();
  if (m_pDocument != nullptr) m_pDocument->MarkModified();
  return TRUE;
}
