// One label page style: the grid of equal cells a sticker sheet prints, in
// millimetres. The document keeps one as its label layout and stores it in its
// file header; the Sticker Setting sheet keeps a list of named ones.
#pragma once

#include "framework.h"

// Label layouts read from a file must stay within these sizes (millimetres):
// large enough for any real sheet, small enough that page units never overflow.
constexpr float kMaxLabelLayoutMm = 2000.0f;
// No label sheet has more rows or columns than this.
constexpr int kMaxLabelRowsOrColumns = 16;
// Cell shapes: 0 rectangle, 1 round rectangle, 2 ellipse.
constexpr int kLabelCellShapes = 3;

class CPageStyle : public CObject {
 public:
  CPageStyle();

  // Id, name and every numeric field.
  void Copy(const CPageStyle& source);
  // TRUE when the name (exactly) or any size or grid value differs; the id,
  // the list-exclusion flag and the orientation are not compared.
  BOOL Differs(const CPageStyle& other) const;
  // The label layout record of a document header. On reading, a record whose
  // sizes are not finite or lie outside 0..kMaxLabelLayoutMm throws the
  // archive exception and leaves the style as it was; the id, the exclusion
  // flag and the orientation are not stored and keep their values.
  void Serialize(CArchive& ar) override;
  // Portrait into landscape and back: the paper, the margins, the grid, the
  // gaps and the cell are turned. The caller sets the orientation.
  void Transpose();
  // The cell at row nRow, column nColumn (from 0) on the page, in page units.
  CRect GetCellRect(int nRow, int nColumn) const;
  // The cells the filling and arranging loops may make: rows x columns when
  // both lie in 1..kMaxLabelRowsOrColumns, else 0 (a layout no sheet can have).
  int UsableCellCount() const;
  // The cell shape, or a rectangle for a value that names no shape.
  int UsableCellShape() const;
  // The portrait form of a landscape layout (paper wider than high), with
  // the orientation set to match.
  void MakePortrait();
  // Replaces values no sheet can have: paper or cell sizes that are not
  // finite, not above 0 or above kMaxLabelLayoutMm; margins and gaps that are
  // not finite, below 0 or too large; rows, columns and the cell shape out of
  // range. TRUE when anything was replaced.
  BOOL MakeSafe();

  int m_nId;
  CString m_strName;
  int m_nListExclusion;  // above 0: never written to the paper list
  int m_nRows;
  int m_nColumns;
  int m_nCellShape;    // 0 rectangle, 1 round rectangle, 2 ellipse
  int m_nOrientation;  // 1 portrait, 0 landscape
  float m_fPaperWidth;
  float m_fPaperHeight;
  float m_fTopMargin;
  float m_fLeftMargin;
  float m_fCellWidth;
  float m_fCellHeight;
  float m_fRowGap;
  float m_fColumnGap;
};

// The paper list file beside the program ("paper.lst"): one style a line,
// "id, name, paper height, paper width, top, left, rows, columns, cell
// height, cell width, row gap, column gap, cell shape, orientation, 0".

// The longest line read at once; a longer one is read as several.
constexpr int kPaperLineMax = 254;
// One line of the file made into a style: fields as the C library's
// leading-number conversion reads them (a missing field repeats the rest of
// the line), the name with leading blanks removed, the orientation portrait;
// then MakeSafe.
void ParsePaperLine(LPCSTR lpszLine, CPageStyle& style);
// The line written for a style, newline included. Commas and control
// characters of the name are written as blanks, and an overlong name is cut,
// so that the line reads back as one style.
CString FormatPaperLine(const CPageStyle& style);
// Appends a style (owned by the list) for every line of the file; FALSE when
// it cannot be opened.
BOOL ReadPaperListFile(LPCSTR lpszPath, CObList& list);
// Rewrites the file through a temporary file beside it from the styles of the
// list whose list-exclusion flag is 0 or less and whose name is not
// lpszUnsavedName; FALSE, and the old file left as it was, on failure.
BOOL WritePaperListFile(LPCSTR lpszPath, const CObList& list, LPCSTR lpszUnsavedName);
// Deletes every style of the list and empties it.
void ClearPaperList(CObList& list);
// The first style of the list with exactly this name, or NULL.
CPageStyle* FindPaperStyle(const CObList& list, LPCSTR lpszName);
