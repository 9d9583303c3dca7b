// One label page style: the grid of equal cells a sticker sheet prints, in
// millimetres. The document keeps one as its label layout and stores it in its
// file header; the Sticker Setting sheet keeps a list of named ones.
#pragma once

#include "framework.h"

// Label layouts read from a file must stay within these sizes (millimetres):
// large enough for any real sheet, small enough that page units never overflow.
constexpr float kMaxLabelLayoutMm = 2000.0f;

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
