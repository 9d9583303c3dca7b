#include "pagestyle.h"

#include <math.h>
#include <string.h>

#include <utility>

namespace {

constexpr float kUnitsPerMm = 3.937008f;

int MmToUnits(float mm) { return (int)(mm * kUnitsPerMm); }

bool SaneSize(float mm) { return isfinite(mm) && mm >= 0.0f && mm <= kMaxLabelLayoutMm; }

}  // namespace

CPageStyle::CPageStyle()
    : m_nId(0), m_nListExclusion(0), m_nRows(0), m_nColumns(0), m_nCellShape(0), m_nOrientation(0),
      m_fPaperWidth(0), m_fPaperHeight(0), m_fTopMargin(0), m_fLeftMargin(0), m_fCellWidth(0),
      m_fCellHeight(0), m_fRowGap(0), m_fColumnGap(0) {}

void CPageStyle::Copy(const CPageStyle& source) {
  m_nId = source.m_nId;
  m_strName = source.m_strName;
  m_nListExclusion = source.m_nListExclusion;
  m_nRows = source.m_nRows;
  m_nColumns = source.m_nColumns;
  m_nCellShape = source.m_nCellShape;
  m_nOrientation = source.m_nOrientation;
  m_fPaperWidth = source.m_fPaperWidth;
  m_fPaperHeight = source.m_fPaperHeight;
  m_fTopMargin = source.m_fTopMargin;
  m_fLeftMargin = source.m_fLeftMargin;
  m_fCellWidth = source.m_fCellWidth;
  m_fCellHeight = source.m_fCellHeight;
  m_fRowGap = source.m_fRowGap;
  m_fColumnGap = source.m_fColumnGap;
}

BOOL CPageStyle::Differs(const CPageStyle& other) const {
  return strcmp(m_strName, other.m_strName) != 0 || m_nRows != other.m_nRows || m_nColumns != other.m_nColumns ||
         m_nCellShape != other.m_nCellShape || m_fPaperWidth != other.m_fPaperWidth ||
         m_fPaperHeight != other.m_fPaperHeight || m_fTopMargin != other.m_fTopMargin ||
         m_fLeftMargin != other.m_fLeftMargin || m_fCellWidth != other.m_fCellWidth ||
         m_fCellHeight != other.m_fCellHeight || m_fRowGap != other.m_fRowGap || m_fColumnGap != other.m_fColumnGap;
}

void CPageStyle::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_fPaperWidth << m_fPaperHeight << m_fTopMargin << m_fLeftMargin << m_fCellWidth << m_fCellHeight
       << m_fRowGap << m_fColumnGap << m_nRows << m_nColumns << m_nCellShape << (int)0 << m_strName;
    return;
  }
  // Everything is read first, so that a bad record changes nothing.
  float sizes[8];
  int rows, columns, shape, reserved;
  CString name;
  for (float& size : sizes) ar >> size;
  ar >> rows >> columns >> shape >> reserved >> name;
  for (float size : sizes)
    if (!SaneSize(size)) AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
  m_fPaperWidth = sizes[0];
  m_fPaperHeight = sizes[1];
  m_fTopMargin = sizes[2];
  m_fLeftMargin = sizes[3];
  m_fCellWidth = sizes[4];
  m_fCellHeight = sizes[5];
  m_fRowGap = sizes[6];
  m_fColumnGap = sizes[7];
  m_nRows = rows;
  m_nColumns = columns;
  m_nCellShape = shape;
  m_strName = std::move(name);
}

void CPageStyle::Transpose() {
  std::swap(m_fTopMargin, m_fLeftMargin);
  std::swap(m_fPaperWidth, m_fPaperHeight);
  std::swap(m_nRows, m_nColumns);
  std::swap(m_fRowGap, m_fColumnGap);
  std::swap(m_fCellWidth, m_fCellHeight);
}

CRect CPageStyle::GetCellRect(int nRow, int nColumn) const {
  float x = m_fLeftMargin + nColumn * (m_fCellWidth + m_fColumnGap);
  float y = m_fTopMargin + nRow * (m_fCellHeight + m_fRowGap);
  return CRect(MmToUnits(x), MmToUnits(y), MmToUnits(x + m_fCellWidth), MmToUnits(y + m_fCellHeight));
}
