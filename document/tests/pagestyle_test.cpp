// Label page styles: the cell grid on the page, turning a layout, comparing
// and copying styles, and the label layout record with what a bad one does.
#include <gtest/gtest.h>

#include <string.h>

#include <limits>
#include <string>

#include "docfile_fixtures.h"
#include "pagestyle.h"

namespace {

// Reads a label layout record into the style; false when the archive refused it.
bool LoadStyle(CPageStyle& style, const std::string& bytes) { return LoadRecord(style, bytes, nullptr); }

void ExpectSameStyle(const CPageStyle& a, const CPageStyle& b) {
  EXPECT_FALSE(a.Differs(b));
  EXPECT_EQ(a.m_nId, b.m_nId);
  EXPECT_EQ(a.m_nListExclusion, b.m_nListExclusion);
  EXPECT_EQ(a.m_nOrientation, b.m_nOrientation);
}

TEST(PageStyleTest, NewStyleIsEmpty) {
  CPageStyle style;
  EXPECT_STREQ(style.m_strName, "");
  const int ints[] = {style.m_nId, style.m_nListExclusion, style.m_nRows, style.m_nColumns, style.m_nCellShape,
                      style.m_nOrientation};
  for (int v : ints) EXPECT_EQ(v, 0);
  const float floats[] = {style.m_fPaperWidth, style.m_fPaperHeight, style.m_fTopMargin, style.m_fLeftMargin,
                          style.m_fCellWidth,  style.m_fCellHeight,  style.m_fRowGap,    style.m_fColumnGap};
  for (float v : floats) EXPECT_EQ(v, 0.0f);
}

TEST(PageStyleTest, CellRectsInPageUnits) {
  CPageStyle style;
  MakeA4Label(style);
  // (5 + 2 x 69.2, 10 + 33.9) mm = (143.4, 43.9) mm; each corner truncated.
  EXPECT_EQ(style.GetCellRect(1, 2), CRect(564, 172, 827, 306));
  EXPECT_EQ(style.GetCellRect(0, 0), CRect(19, 39, 282, 172));
  // The bottom-right cell.
  CRect last = style.GetCellRect(7, 2);
  EXPECT_EQ(last, CRect(564, 973, 827, 1107));
}

TEST(PageStyleTest, TransposeTurnsTheSheetAndBack) {
  CPageStyle portrait, style;
  MakeA4Label(portrait);
  style.Copy(portrait);
  style.Transpose();
  EXPECT_EQ(style.m_fPaperWidth, 297.0f);
  EXPECT_EQ(style.m_fPaperHeight, 210.0f);
  EXPECT_EQ(style.m_fTopMargin, 5.0f);
  EXPECT_EQ(style.m_fLeftMargin, 10.0f);
  EXPECT_EQ(style.m_nRows, 3);
  EXPECT_EQ(style.m_nColumns, 8);
  EXPECT_EQ(style.m_fCellWidth, 33.9f);
  EXPECT_EQ(style.m_fCellHeight, 66.7f);
  EXPECT_EQ(style.m_fRowGap, 2.5f);
  EXPECT_EQ(style.m_fColumnGap, 0.0f);
  EXPECT_EQ(style.m_nOrientation, 1);  // the caller's to set
  // Cell (r, c) of the portrait sheet is cell (c, r) of the landscape one, mirrored on the diagonal.
  CRect turned = style.GetCellRect(2, 1);
  EXPECT_EQ(turned, CRect(172, 564, 306, 827));
  style.Transpose();
  ExpectSameStyle(style, portrait);
  EXPECT_STREQ(style.m_strName, portrait.m_strName);
}

TEST(PageStyleTest, DiffersComparesNameGridAndSizesOnly) {
  CPageStyle base;
  MakeA4Label(base);
  struct Case {
    const char* what;
    void (*change)(CPageStyle&);
    bool differs;
  };
  const Case cases[] = {
      {"id", [](CPageStyle& s) { s.m_nId = 9; }, false},
      {"exclusion", [](CPageStyle& s) { s.m_nListExclusion = 1; }, false},
      {"orientation", [](CPageStyle& s) { s.m_nOrientation = 0; }, false},
      {"name case", [](CPageStyle& s) { s.m_strName = "A4 label"; }, true},
      {"name blank", [](CPageStyle& s) { s.m_strName = "A4 Label "; }, true},
      {"rows", [](CPageStyle& s) { s.m_nRows = 7; }, true},
      {"columns", [](CPageStyle& s) { s.m_nColumns = 2; }, true},
      {"shape", [](CPageStyle& s) { s.m_nCellShape = 2; }, true},
      {"paper width", [](CPageStyle& s) { s.m_fPaperWidth = 216.0f; }, true},
      {"paper height", [](CPageStyle& s) { s.m_fPaperHeight = 279.5f; }, true},
      {"top", [](CPageStyle& s) { s.m_fTopMargin = 10.1f; }, true},
      {"left", [](CPageStyle& s) { s.m_fLeftMargin = 0.0f; }, true},
      {"cell width", [](CPageStyle& s) { s.m_fCellWidth = 66.0f; }, true},
      {"cell height", [](CPageStyle& s) { s.m_fCellHeight = 34.0f; }, true},
      {"row gap", [](CPageStyle& s) { s.m_fRowGap = 0.5f; }, true},
      {"column gap", [](CPageStyle& s) { s.m_fColumnGap = 2.0f; }, true},
  };
  for (const Case& c : cases) {
    CPageStyle other;
    other.Copy(base);
    ExpectSameStyle(other, base);
    c.change(other);
    EXPECT_EQ(other.Differs(base) != FALSE, c.differs) << c.what;
    EXPECT_EQ(base.Differs(other) != FALSE, c.differs) << c.what;
  }
}

TEST(PageStyleTest, RecordBytesAndRoundTrip) {
  CPageStyle style;
  MakeA4Label(style);
  style.m_nListExclusion = 1;
  EXPECT_EQ(StoreRecord(style, nullptr), A4LabelRecord());

  // What the record does not hold keeps its value in the style that reads it.
  CPageStyle back;
  back.m_nId = 42;
  back.m_nOrientation = 0;
  back.m_nListExclusion = 3;
  std::string bytes = A4LabelRecord();
  bytes[44] = 0x7F;  // the reserved word is dropped
  ASSERT_TRUE(LoadStyle(back, bytes));
  EXPECT_FALSE(back.Differs(style));
  EXPECT_EQ(back.m_nId, 42);
  EXPECT_EQ(back.m_nOrientation, 0);
  EXPECT_EQ(back.m_nListExclusion, 3);
}

TEST(PageStyleTest, BadRecordsChangeNothing) {
  CPageStyle before;
  MakeA4Label(before);
  const std::string good = A4LabelRecord();
  // Every cut short of the whole record.
  for (size_t cut = 0; cut < good.size(); cut++) {
    CPageStyle style;
    style.Copy(before);
    EXPECT_FALSE(LoadStyle(style, good.substr(0, cut))) << cut;
    ExpectSameStyle(style, before);
  }
  // Each of the eight sizes out of range or not a number; the record is otherwise good.
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), -0.5f, 2000.5f, 3.0e38f};
  for (int field = 0; field < 8; field++) {
    for (float value : bad) {
      std::string bytes = good;
      memcpy(&bytes[field * 4], &value, sizeof value);
      CPageStyle style;
      style.Copy(before);
      EXPECT_FALSE(LoadStyle(style, bytes)) << field << " " << value;
      ExpectSameStyle(style, before);
    }
  }
  // The edges of the range are kept: an all-zero style (a new one) and 2000 mm paper.
  Bytes edges;
  edges.f(2000.0f).f(2000.0f).f(0).f(0).f(0).f(0).f(0).f(0).d(0).d(0).d(0).d(0).str("");
  CPageStyle style;
  ASSERT_TRUE(LoadStyle(style, edges.s));
  EXPECT_EQ(style.m_fPaperWidth, 2000.0f);
}

}  // namespace
