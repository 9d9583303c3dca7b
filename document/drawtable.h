// The table of a page: a turnable frame holding a grid of rows x columns
// cells, each with a text in its own colour, alignments and font. A new table
// is a weekly timetable, headed MON to SAT across and numbered down.
#pragma once

#include "drawtext.h"
#include "graphobj.h"

// A row mask has one bit per column, so no table is larger than this either way.
constexpr int kMaxTableCells = 32;

class CDrawTable : public CGraphObj {
  DECLARE_SERIAL(CDrawTable)
 public:
  // No rectangle, 7 columns and 8 rows.
  CDrawTable();
  CDrawTable(const RECT* pRect, int nColumns, int nRows);
  ~CDrawTable() override;

  // The graphic record, then the table's own. A stored table whose rows or
  // columns lie outside 1..32, or whose masks name a column beyond the last,
  // is refused with the archive exception and leaves this table as it was.
  void Serialize(CArchive& ar) override;
  void Draw(CDC* pDC, CDtpViewBase* pView, BOOL bFlag) override;
  // The Table Setting dialog on the cell under the pointer; on OK the result
  // goes to this table (one undo step). TRUE for OK.
  BOOL OnOpen(CDtpViewBase* pView, BOOL bNewObject) override;
  void CopyAttributes(CDtpObj* pOther) override;
  CDtpObj* Clone(CDtpPage* pPage) override;
  void InvalidateMove(CDtpViewBase* pView, BOOL bResized) override;

  // Frame, fill, cell texts and grid lines; the cell nHighlight (negative for
  // none) is shown inverted.
  void DrawGrid(CDC* pDC, CDtpViewBase* pView, BOOL bFlag, int nHighlight);
  // The cell at a page point of the table's unturned frame.
  int CellFromPoint(int x, int y) const;
  // Re-lays the cells for new dimensions (a cell keeps its row and column while
  // both stay inside the grid) and fills the headers; TRUE when anything changed.
  BOOL SetSize(int nRows, int nColumns);
  // Creates missing cell arrays and fills empty header cells.
  void FillHeaderCells();
  // Bit c of mask r set for every cell (r, c) with a text.
  void UpdateRowMasks();
  // 0 none, 1 all lines (the outer frame too), 2 vertical, 3 horizontal, 4 cross.
  void SetTableLineStyle(int nLineStyle);
  // Both cell arrays with rows x columns empty entries, when they are absent.
  void EnsureCells();
  // Deletes both cell arrays and every attribute record.
  void FreeCells();
  int CellCount() const { return m_nRows * m_nColumns; }
  // The text of a cell (empty without cell arrays or outside them).
  CString GetCellText(int nCell) const;
  // The attribute record of a cell, or NULL.
  CellTextAttr* GetCellAttr(int nCell) const;
  // Sets a cell's text; a text gets a copy of pAttr as its record, an empty
  // text loses its record. Creates the arrays when needed.
  void SetCell(int nCell, const CString& text, const CellTextAttr* pAttr);

  WORD m_wRecordVersion;
  CString m_strScratch;  // the last cell text drawn; stored, meaningless when read back
  LOGFONTA m_defaultFont;  // height in points
  COLORREF m_crDefault;
  int m_nHAlign;  // 0 left, 1 centre, 2 right
  int m_nVAlign;  // 0 top, 1 middle, 2 bottom
  CStringArray* m_pCellTexts;  // rows x columns, or NULL: every cell empty
  CPtrArray* m_pCellAttrs;     // rows x columns owned CellTextAttr records or NULLs
  DWORD m_dwRowMasks[kMaxTableCells];
  int m_nRows;
  int m_nColumns;
  int m_nLineStyle;
  int m_nReservedOption;

 private:
  void CopyTableFrom(const CDrawTable& src);
};

// The two- and three-letter weekday names of the header row, string ids
// kFirstDayNameString (SUN) to kFirstDayNameString + 6 (SAT).
constexpr UINT kFirstDayNameString = 32980;
