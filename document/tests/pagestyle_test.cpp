// Label page styles: the cell grid on the page, turning a layout, comparing
// and copying styles, the label layout record with what a bad one does, and
// the paper list file of named styles.
#include <gtest/gtest.h>

#include <string.h>

#include <limits>
#include <string>

#include "docfile_fixtures.h"
#include "pagestyle.h"
#include "testkit.h"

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

// ---- the paper list file

// The fields of a style in the file's order, for comparing in one go.
std::string Fields(const CPageStyle& s) {
  char text[512];
  snprintf(text, sizeof text, "%d|%s|%g|%g|%g|%g|%d|%d|%g|%g|%g|%g|%d|%d|%d", s.m_nId, (LPCSTR)s.m_strName,
           s.m_fPaperHeight, s.m_fPaperWidth, s.m_fTopMargin, s.m_fLeftMargin, s.m_nRows, s.m_nColumns,
           s.m_fCellHeight, s.m_fCellWidth, s.m_fRowGap, s.m_fColumnGap, s.m_nCellShape, s.m_nOrientation,
           s.m_nListExclusion);
  return text;
}

const char kExampleLine[] = "1, A4 Label, 297.0, 210.0, 10.0, 5.0, 8, 3, 33.9, 66.7, 0.0, 2.5, 0, 1, 0";

TEST(PaperList, TheExampleLineReadsAndIsWrittenBackByteForByte) {
  CPageStyle style;
  ParsePaperLine(kExampleLine, style);
  CPageStyle a4;
  MakeA4Label(a4);
  EXPECT_EQ(Fields(style), Fields(a4));
  // Every decimal padded to five characters.
  EXPECT_STREQ(FormatPaperLine(style),
               "1, A4 Label, 297.0, 210.0,  10.0,   5.0, 8, 3,  33.9,  66.7,   0.0,   2.5, 0, 1, 0\n");
  CPageStyle back;
  ParsePaperLine(FormatPaperLine(style), back);
  EXPECT_EQ(Fields(back), Fields(style));

  // The file is a Windows text file.
  std::string path = testkit::JoinPath(testkit::TestOut(), "example.lst");
  CObList list;
  CPageStyle* pStyle = new CPageStyle;
  pStyle->Copy(style);
  list.AddTail(pStyle);
  ASSERT_TRUE(WritePaperListFile(path.c_str(), list, "Current Setting"));
  EXPECT_EQ(testkit::ReadFile(path),
            "1, A4 Label, 297.0, 210.0,  10.0,   5.0, 8, 3,  33.9,  66.7,   0.0,   2.5, 0, 1, 0\r\n");
  ClearPaperList(list);
  EXPECT_TRUE(list.IsEmpty());
}

TEST(PaperList, LinesAsTheFileHoldsThem) {
  struct Case {
    const char* line;
    const char* fields;
  };
  const Case cases[] = {
      // A missing field repeats the rest of the line; what is no number reads
      // as 0, and sizes no sheet can have are replaced (A4, one cell filling it).
      {"7, Short", "7|Short|297|210|0|0|1|1|297|210|0|0|0|1|0"},
      {"", "0||297|210|0|0|1|1|297|210|0|0|0|1|0"},
      // A leading blank goes, trailing blanks stay.
      {"3,   Two words  , 100, 50, 1, 2, 2, 2, 40, 20, 1, 1, 2, 0, 0",
       "3|Two words  |100|50|1|2|2|2|40|20|1|1|2|1|0"},
      // Rows and columns are kept within 1..16, the shape within the three.
      {"4, Many, 297, 210, 0, 0, 17, 0, 10, 10, 0, 0, 5", "4|Many|297|210|0|0|16|1|10|10|0|0|0|1|0"},
      {"5, Neg, 297, 210, -3, 4, -2, 3, 10, 10, -1, 2, -1, 1", "5|Neg|297|210|0|4|1|3|10|10|0|2|0|1|0"},
      // Sizes that are no finite number or too large for a sheet.
      {"6, Odd, inf, nan, 1e30, 2, 2, 2, 0, -5, 2, 3, 1", "6|Odd|297|210|0|2|2|2|148.5|105|2|3|1|1|0"},
      // An id or a number with trailing text takes its leading number.
      {"12abc, X, 200.5mm, 100, 1, 1, 3x, 4, 50, 25, 0, 0, 1", "12|X|200.5|100|1|1|3|4|50|25|0|0|1|1|0"},
  };
  for (const Case& c : cases) {
    CPageStyle style;
    style.m_nListExclusion = 9;
    ParsePaperLine(c.line, style);
    EXPECT_EQ(Fields(style), c.fields) << c.line;
  }
}

TEST(PaperList, TheFileIsReadLineByLineAndRewrittenWhole) {
  std::string folder = testkit::TestOut();
  std::string path = testkit::JoinPath(folder, "paper.lst");
  std::string longName(300, 'n');
  ASSERT_TRUE(testkit::WriteFile(path, std::string(kExampleLine) + "\r\n\r\n2, Cards, 148, 105, 0, 0, 2, 1, 74, 105, 0, 0, 1, 1, 0\r\n9, " +
                                        longName + ", 1\r\n"));
  CObList list;
  ASSERT_TRUE(ReadPaperListFile(path.c_str(), list));
  // The 254-character reads split the long line into two styles.
  ASSERT_EQ(list.GetCount(), 5);
  EXPECT_EQ(FindPaperStyle(list, "A4 Label"), list.GetHead());
  EXPECT_STREQ(static_cast<CPageStyle*>(list.GetAt(list.FindIndex(1)))->m_strName, "");
  CPageStyle* cards = FindPaperStyle(list, "Cards");
  ASSERT_NE(cards, nullptr);
  EXPECT_EQ(cards->m_nCellShape, 1);
  EXPECT_EQ(FindPaperStyle(list, "cards"), nullptr);  // names are exact
  EXPECT_EQ(static_cast<CPageStyle*>(list.GetAt(list.FindIndex(3)))->m_strName.GetLength(), 254 - 3);

  // Writing leaves out excluded styles and the unsaved layout's name, and no
  // name can break its line.
  CPageStyle* excluded = new CPageStyle;
  excluded->Copy(*cards);
  excluded->m_strName = "Hidden";
  excluded->m_nListExclusion = 1;
  list.AddTail(excluded);
  CPageStyle* unsaved = new CPageStyle;
  unsaved->Copy(*cards);
  unsaved->m_strName = "Current Setting";
  list.AddTail(unsaved);
  cards->m_strName = "Cards, big\nones";
  ASSERT_TRUE(WritePaperListFile(path.c_str(), list, "Current Setting"));
  EXPECT_FALSE(testkit::FileExists(path + ".new"));
  CObList back;
  ASSERT_TRUE(ReadPaperListFile(path.c_str(), back));
  ASSERT_EQ(back.GetCount(), 5);
  EXPECT_NE(FindPaperStyle(back, "Cards  big ones"), nullptr);
  EXPECT_EQ(FindPaperStyle(back, "Hidden"), nullptr);
  EXPECT_EQ(FindPaperStyle(back, "Current Setting"), nullptr);
  EXPECT_EQ(static_cast<CPageStyle*>(back.GetAt(back.FindIndex(3)))->m_strName.GetLength(), 128);
  ClearPaperList(back);

  // A file that cannot be written leaves the old one as it was; a missing one cannot be read.
  std::string before = testkit::ReadFile(path);
  EXPECT_FALSE(WritePaperListFile(testkit::JoinPath(folder, "missing\\paper.lst").c_str(), list, nullptr));
  EXPECT_FALSE(ReadPaperListFile(testkit::JoinPath(folder, "missing\\paper.lst").c_str(), back));
  EXPECT_TRUE(back.IsEmpty());
  HANDLE hold = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(hold, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WritePaperListFile(path.c_str(), list, nullptr));
  CloseHandle(hold);
  EXPECT_EQ(testkit::ReadFile(path), before);
  EXPECT_FALSE(testkit::FileExists(path + ".new"));
  ClearPaperList(list);
}

TEST(PaperList, LandscapeStylesGoBackToPortraitWithTheirOrientation) {
  CPageStyle portrait, style;
  MakeA4Label(portrait);
  style.Copy(portrait);
  style.Transpose();
  style.m_nOrientation = 0;
  style.MakePortrait();
  EXPECT_EQ(Fields(style), Fields(portrait));
  style.MakePortrait();  // already portrait: unchanged
  EXPECT_EQ(Fields(style), Fields(portrait));
}

TEST(PaperList, CellLoopsSeeOnlyGridsASheetCanHave) {
  struct Case {
    int rows, columns, shape;
    int cells, usableShape;
  };
  const Case cases[] = {{8, 3, 2, 24, 2}, {16, 16, 1, 256, 1}, {0, 3, 0, 0, 0},
                        {17, 1, -1, 0, 0}, {1, 100000, 3, 0, 0}, {-4, -4, 7, 0, 0}};
  for (const Case& c : cases) {
    CPageStyle style;
    style.m_nRows = c.rows;
    style.m_nColumns = c.columns;
    style.m_nCellShape = c.shape;
    EXPECT_EQ(style.UsableCellCount(), c.cells) << c.rows << " x " << c.columns;
    EXPECT_EQ(style.UsableCellShape(), c.usableShape) << c.shape;
  }
}

}  // namespace
