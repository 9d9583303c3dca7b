/*
 * Describes a sheet divided into rows and columns of equal cells, and reads and writes such
 * descriptions in two forms: a binary archive record and a comma-separated text line in a paper
 * list file. Sizes are millimetres; GetCellRect converts them to page units. The two readers treat
 * bad sizes differently: Serialize rejects the record with an exception, while ParsePaperLine has
 * MakeSafe replace them. The list functions work on a CObList of heap-allocated styles, which
 * ClearPaperList frees.
 */
#include "pagestyle.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <utility>

namespace {

constexpr float kUnitsPerMm = 3.937008f;

// The cast drops the fraction: 210 mm is 826.77 units and becomes 826.
int MmToUnits(float mm) { return (int)(mm * kUnitsPerMm); }

// Zero passes here, unlike for the paper and cell sizes in MakeSafe. The isfinite test turns away
// NaN and infinity from a damaged record.
bool SaneSize(float mm) { return isfinite(mm) && mm >= 0.0f && mm <= kMaxLabelLayoutMm; }

}  // namespace

CPageStyle::CPageStyle()
    : m_nId(0), m_nListExclusion(0), m_nRows(0), m_nColumns(0), m_nCellShape(0), m_nOrientation(0),
      m_fPaperWidth(0), m_fPaperHeight(0), m_fTopMargin(0), m_fLeftMargin(0), m_fCellWidth(0),
      m_fCellHeight(0), m_fRowGap(0), m_fColumnGap(0) {}

// Takes over every field the constructor sets, plus the name. ParsePaperLine relies on this to
// reset a style, so a new field has to be added here as well.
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

// The id, the list exclusion and the orientation are not compared. Sizes are compared exactly, so
// 25.43 differs from the 25.4 that a paper list line keeps of it.
BOOL CPageStyle::Differs(const CPageStyle& other) const {
  return strcmp(m_strName, other.m_strName) != 0 || m_nRows != other.m_nRows || m_nColumns != other.m_nColumns ||
         m_nCellShape != other.m_nCellShape || m_fPaperWidth != other.m_fPaperWidth ||
         m_fPaperHeight != other.m_fPaperHeight || m_fTopMargin != other.m_fTopMargin ||
         m_fLeftMargin != other.m_fLeftMargin || m_fCellWidth != other.m_fCellWidth ||
         m_fCellHeight != other.m_fCellHeight || m_fRowGap != other.m_fRowGap || m_fColumnGap != other.m_fColumnGap;
}

void CPageStyle::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The id, the list exclusion and the orientation are not stored, and loading leaves them as
    // they were. The zero fills the place that loading reads into reserved.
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
  // Only the sizes are checked. Row and column counts and the cell shape are taken as read, so
  // code that uses them should go through UsableCellCount and UsableCellShape or call MakeSafe.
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

// Exchanges each vertical measure with its horizontal partner, so a second call restores the first
// state. The orientation field is not touched.
void CPageStyle::Transpose() {
  std::swap(m_fTopMargin, m_fLeftMargin);
  std::swap(m_fPaperWidth, m_fPaperHeight);
  std::swap(m_nRows, m_nColumns);
  std::swap(m_fRowGap, m_fColumnGap);
  std::swap(m_fCellWidth, m_fCellHeight);
}

// Row and column count from zero and are not checked. The far edges are converted from their full
// position, not from a converted width, so cells without a gap meet exactly. With a left margin of
// 10 and cells 70 wide, column 0 ends at 80 mm, or 314 units, and column 1 starts there.
CRect CPageStyle::GetCellRect(int nRow, int nColumn) const {
  float x = m_fLeftMargin + nColumn * (m_fCellWidth + m_fColumnGap);
  float y = m_fTopMargin + nRow * (m_fCellHeight + m_fRowGap);
  return CRect(MmToUnits(x), MmToUnits(y), MmToUnits(x + m_fCellWidth), MmToUnits(y + m_fCellHeight));
}

int CPageStyle::UsableCellCount() const {
  // The limits are tested before multiplying, so the product stays bounded whatever a record held.
  if (m_nRows < 1 || m_nColumns < 1 || m_nRows > kMaxLabelRowsOrColumns || m_nColumns > kMaxLabelRowsOrColumns)
    return 0;
  return m_nRows * m_nColumns;
}

int CPageStyle::UsableCellShape() const {
  return m_nCellShape >= 0 && m_nCellShape < kLabelCellShapes ? m_nCellShape : 0;
}

// A square sheet is not turned. The orientation is set to 1 in either case.
void CPageStyle::MakePortrait() {
  if (m_fPaperWidth > m_fPaperHeight) Transpose();
  m_nOrientation = 1;
}

// Replaces unusable values and returns TRUE if any was replaced. Paper sizes and counts must come
// before the cell sizes, whose fallbacks are computed from them: paper 210 wide with 3 columns
// gives cells 70 wide.
BOOL CPageStyle::MakeSafe() {
  BOOL changed = FALSE;
  auto size = [&changed](float& mm, float fallback) {
    if (isfinite(mm) && mm > 0.0f && mm <= kMaxLabelLayoutMm) return;
    mm = fallback;
    changed = TRUE;
  };
  // Margins and gaps may be zero, so a bad one simply becomes zero.
  auto distance = [&changed](float& mm) {
    if (isfinite(mm) && mm >= 0.0f && mm <= kMaxLabelLayoutMm) return;
    mm = 0.0f;
    changed = TRUE;
  };
  // A count out of range moves to the nearer limit. It is then at least 1, which keeps the
  // divisions below from dividing by zero.
  auto count = [&changed](int& n) {
    if (n >= 1 && n <= kMaxLabelRowsOrColumns) return;
    n = n < 1 ? 1 : kMaxLabelRowsOrColumns;
    changed = TRUE;
  };
  size(m_fPaperWidth, 210.0f);
  size(m_fPaperHeight, 297.0f);
  count(m_nRows);
  count(m_nColumns);
  // A cell without a size takes its share of the paper.
  size(m_fCellWidth, m_fPaperWidth / m_nColumns);
  size(m_fCellHeight, m_fPaperHeight / m_nRows);
  distance(m_fTopMargin);
  distance(m_fLeftMargin);
  distance(m_fRowGap);
  distance(m_fColumnGap);
  if (m_nCellShape < 0 || m_nCellShape >= kLabelCellShapes) {
    m_nCellShape = 0;
    changed = TRUE;
  }
  return changed;
}

// ----- the paper list file

namespace {

// The longest name written: with the numbers, the line stays well inside
// what one read takes.
constexpr int kPaperNameMax = 128;

}  // namespace

// The field order is that of FormatPaperLine, with height before width, unlike the archive record.
// A line that ends early repeats its last field: "7, Card, 297, 210" uses 210 for every number
// after the paper width too, until MakeSafe limits it. Text that is no number reads as 0.
void ParsePaperLine(LPCSTR lpszLine, CPageStyle& style) {
  CString rest = lpszLine != nullptr ? lpszLine : "";
  style.Copy(CPageStyle());
  for (int field = 1; field <= 14; field++) {
    CString text;
    int comma = rest.Find(',');
    if (comma >= 0) {
      text = rest.Left(comma);
      rest = rest.Mid(comma + 1);
    } else {
      text = rest;  // the last field stays, so every later one repeats it
    }
    text.TrimLeft();
    const char* p = text;
    switch (field) {
      case 1: style.m_nId = atoi(p); break;
      case 2: style.m_strName = text; break;
      case 3: style.m_fPaperHeight = (float)atof(p); break;
      case 4: style.m_fPaperWidth = (float)atof(p); break;
      case 5: style.m_fTopMargin = (float)atof(p); break;
      case 6: style.m_fLeftMargin = (float)atof(p); break;
      case 7: style.m_nRows = atoi(p); break;
      case 8: style.m_nColumns = atoi(p); break;
      case 9: style.m_fCellHeight = (float)atof(p); break;
      case 10: style.m_fCellWidth = (float)atof(p); break;
      case 11: style.m_fRowGap = (float)atof(p); break;
      case 12: style.m_fColumnGap = (float)atof(p); break;
      case 13: style.m_nCellShape = atoi(p); break;
      // The text of this field is ignored; a style from the list file gets orientation 1.
      case 14: style.m_nOrientation = 1; break;
    }
  }
  style.m_nListExclusion = 0;
  style.MakeSafe();
}

CString FormatPaperLine(const CPageStyle& style) {
  CString name = style.m_strName.Left(kPaperNameMax);
  // A comma in the name would shift all later fields, and a line break would split the record. The
  // unsigned cast keeps characters above 0x7F from counting as control characters.
  for (int i = 0; i < name.GetLength(); i++)
    if (name[i] == ',' || (unsigned char)name[i] < 0x20) name.SetAt(i, ' ');
  CString line;
  line.Format("%d, %s, %5.1f, %5.1f, %5.1f, %5.1f, %d, %d, %5.1f, %5.1f, %5.1f, %5.1f, %d, %d, %d\n", style.m_nId,
              (LPCSTR)name, style.m_fPaperHeight, style.m_fPaperWidth, style.m_fTopMargin, style.m_fLeftMargin,
              style.m_nRows, style.m_nColumns, style.m_fCellHeight, style.m_fCellWidth, style.m_fRowGap,
              style.m_fColumnGap, style.m_nCellShape, style.m_nOrientation, 0);
  return line;
}

// Styles are appended to what the list already holds, and the caller has to free them. FALSE means
// that the file could not be opened.
BOOL ReadPaperListFile(LPCSTR lpszPath, CObList& list) {
  FILE* file = fopen(lpszPath, "rt");
  if (file == nullptr) return FALSE;
  char line[kPaperLineMax + 1];
  while (fgets(line, sizeof line, file) != nullptr) {
    size_t length = strlen(line);
    if (length > 0 && line[length - 1] == '\n') line[length - 1] = '\0';
    CPageStyle* pStyle = new CPageStyle;
    ParsePaperLine(line, *pStyle);
    list.AddTail(pStyle);
  }
  fclose(file);
  return TRUE;
}

// The list goes to a temporary file beside the target, which replaces the target only once
// everything is written. A failure on the way therefore leaves the old list in place.
BOOL WritePaperListFile(LPCSTR lpszPath, const CObList& list, LPCSTR lpszUnsavedName) {
  CString temporary = CString(lpszPath) + ".new";
  FILE* file = fopen(temporary, "wt");
  if (file == nullptr) return FALSE;
  bool ok = true;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
    const CPageStyle* pStyle = static_cast<const CPageStyle*>(list.GetNext(pos));
    // Excluded styles, and the one with the name the caller gives, are left out without making the
    // call fail.
    if (pStyle == nullptr || pStyle->m_nListExclusion > 0) continue;
    if (lpszUnsavedName != nullptr && strcmp(pStyle->m_strName, lpszUnsavedName) == 0) continue;
    CString line = FormatPaperLine(*pStyle);
    if (fputs(line, file) < 0) ok = false;
  }
  // Buffered text may reach the disk only at closing, so a failure here counts as a failed write.
  // The file must also be closed before it can be moved.
  if (fclose(file) != 0) ok = false;
  if (ok) ok = MoveFileExA(temporary, lpszPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
  if (!ok) DeleteFileA(temporary);
  return ok;
}

// Each style leaves the list before it is deleted, so the list never holds a dead pointer.
void ClearPaperList(CObList& list) {
  while (!list.IsEmpty()) delete static_cast<CPageStyle*>(list.RemoveHead());
}

// Case matters, and the first match wins. The style still belongs to the list, so the pointer is
// good only until the list is cleared.
CPageStyle* FindPaperStyle(const CObList& list, LPCSTR lpszName) {
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
    CPageStyle* pStyle = static_cast<CPageStyle*>(list.GetNext(pos));
    if (pStyle != nullptr && strcmp(pStyle->m_strName, lpszName) == 0) return pStyle;
  }
  return nullptr;
}
