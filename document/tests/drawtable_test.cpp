// The table object: header fill, row masks and records, resizing, hit tests,
// drawing read back off memory bitmaps, and the Table Setting dialog's answer
// applied through a scripted dialog.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docfile_fixtures.h"
#include "drawtable.h"
#include "fakes.h"
#include "textfixture.h"
#include "undo.h"

namespace {

// Builds CDrawTable objects in memory and compares what they hold, store, draw or undo with
// hand-written expectations. Cells are addressed by one running index, row * columns + column, so
// a list of texts shows at once whether a cell kept its place. The record tests write a table to a
// byte string, compare or damage the bytes at computed offsets and load them again. The drawing
// tests count dark pixels instead of comparing images, which leaves room for differences in font
// rendering. The command tests run OnOpen against a scripted dialog and then look at the table and
// at the document's undo list.
std::string Cell(const CDrawTable& table, int i) { return (LPCSTR)table.GetCellText(i); }

// The texts come out row after row, so in a table of 4 columns entry 6 of the result is row 1,
// column 2.
std::vector<std::string> Texts(const CDrawTable& table) {
  std::vector<std::string> out;
  for (int i = 0; i < table.CellCount(); i++) out.push_back((LPCSTR)table.GetCellText(i));
  return out;
}

// The structure starts zeroed because whole records are later compared byte for byte. The height
// is negative, which GDI reads as character height rather than cell height. lstrcpynA cuts a long
// face name and still ends it with a null.
CellTextAttr Attr(COLORREF colour, const char* face, int points) {
  CellTextAttr attr = {};
  attr.crText = colour;
  attr.nVAlign = 1;
  attr.nHAlign = 1;
  attr.lf.lfHeight = -points;
  lstrcpynA(attr.lf.lfFaceName, face, LF_FACESIZE);
  return attr;
}

// A table whose cells hold the letters of `cells` (one string a cell, "" empty).
void Fill(CDrawTable& table, const std::vector<std::string>& cells) {
  CellTextAttr attr = Attr(RGB(0, 0, 0), "Liberation Sans", 10);
  for (size_t i = 0; i < cells.size(); i++) table.SetCell((int)i, cells[i].c_str(), &attr);
}

// Column 0 takes the row numbers and row 0 the weekdays, while the corner cell stays empty. The
// cases run past Sunday and down to a single row or column, where one of the two headers has
// nothing to fill.
TEST(TableHeaders, TimetableHeadsAndTheirAttributes) {
  struct Case {
    int columns, rows;
    std::vector<std::string> row0;  // expected texts of row 0
    std::vector<std::string> col0;  // expected texts of column 0, from row 0
  };
  const Case cases[] = {
      {7, 8, {"", "MON", "TUE", "WED", "THU", "FRI", "SAT"}, {"", "1", "2", "3", "4", "5", "6", "7"}},
      // Column 7 is Sunday; columns beyond it get nothing.
      {9, 2, {"", "MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN", ""}, {"", "1"}},
      {2, 1, {"", "MON"}, {""}},
      {1, 3, {""}, {"", "1", "2"}},
  };
  for (const Case& c : cases) {
    // The constructor takes columns before rows; SetSize takes rows before columns. Swapped
    // arguments compile without complaint, so check the order when adding a case.
    CDrawTable table(nullptr, c.columns, c.rows);
    table.m_crDefault = RGB(1, 2, 3);
    lstrcpynA(table.m_defaultFont.lfFaceName, "Courier", LF_FACESIZE);
    // A nonzero character set makes the check for 0 below meaningful: the headers must not take
    // over the table's own value.
    table.m_defaultFont.lfCharSet = 136;
    table.FillHeaderCells();
    // Stops the test here on a wrong size, since the loops below index the cells and the expected
    // lists by the case's dimensions.
    ASSERT_EQ(table.CellCount(), c.columns * c.rows);
    for (int col = 0; col < c.columns; col++) EXPECT_EQ(Cell(table, col), c.row0[col]) << c.columns << " col " << col;
    for (int row = 0; row < c.rows; row++)
      EXPECT_EQ(Cell(table, row * c.columns), c.col0[row]) << c.columns << " row " << row;
    for (int i = 0; i < table.CellCount(); i++) {
      CellTextAttr* attr = table.GetCellAttr(i);
      // A cell without text has no record, so its null pointer must be skipped before the fields
      // are read.
      if (table.GetCellText(i).IsEmpty()) {
        EXPECT_EQ(attr, nullptr);
        continue;
      }
      ASSERT_NE(attr, nullptr);
      EXPECT_STREQ(attr->lf.lfFaceName, "Arial");  // whatever the table's face
      EXPECT_EQ(attr->lf.lfCharSet, 0);
      EXPECT_EQ(attr->crText, RGB(1, 2, 3));
      EXPECT_EQ(attr->lf.lfHeight, -22);
    }
  }
}

TEST(TableHeaders, AFilledHeaderLendsItsLookToTheEmptyOnes) {
  CDrawTable table(nullptr, 4, 3);
  CellTextAttr red = Attr(RGB(255, 0, 0), "Liberation Serif", 30);
  CellTextAttr blue = Attr(RGB(0, 0, 255), "Liberation Mono", 12);
  table.SetCell(4, "Mo", &red);   // (1, 0)
  table.SetCell(2, "Di", &blue);  // (0, 2)
  table.FillHeaderCells();
  // With 4 columns, row 2 starts at index 8 and gets "2". Cells 1 and 3 of row 0 become MON and
  // WED, while "Mo" and "Di" stay as they were set.
  EXPECT_EQ(Texts(table), (std::vector<std::string>{"", "MON", "Di", "WED", "Mo", "", "", "", "2", "", "", ""}));
  EXPECT_EQ(table.GetCellAttr(8)->crText, RGB(255, 0, 0));  // row 2 from row 1
  // (0, 1) is empty, so the columns go on with the rows' template.
  EXPECT_EQ(table.GetCellAttr(1)->crText, RGB(255, 0, 0));
  // "Di" stands directly before this cell, yet WED has the face of the record at (1, 0). A filled
  // cell further along row 0 does not become the new template.
  EXPECT_STREQ(table.GetCellAttr(3)->lf.lfFaceName, "Liberation Serif");
  EXPECT_EQ(table.GetCellAttr(2)->crText, RGB(0, 0, 255));  // filled cells keep theirs
}

TEST(TableRecord, OnlyCellsWithTextAreWrittenAfterTheirMasks) {
  CDrawTable table(CRect(10, 20, 710, 820), 7, 8);
  CellTextAttr attr = Attr(RGB(9, 8, 7), "Liberation Sans", 14);
  table.SetCell(2 * 7 + 3, "Art", &attr);
  table.SetCell(5 * 7 + 0, "", &attr);  // an empty cell is not written
  FakeDoc doc;
  std::string bytes = StoreRecord(table, doc.AsArchiveDocument());

  // A plain object with the same rectangle and styles writes the part that comes before the
  // table's own fields. The length of its record tells where the table's bytes begin.
  CGraphObj graph(CRect(10, 20, 710, 820));
  graph.m_lineStyle = table.m_lineStyle;
  graph.m_fillStyle = table.m_fillStyle;
  size_t head = StoreRecord(graph, doc.AsArchiveDocument()).size();
  Bytes expected;
  expected.w(1).str("");
  // The font goes into the record as the raw 60 bytes of LOGFONTA: 28 bytes of numbers and flags
  // and 32 of face name.
  expected.s.append(reinterpret_cast<const char*>(&table.m_defaultFont), 60);
  // The last four words are columns 7, rows 8, line style 1 and option 0. Columns come before rows
  // here as well.
  expected.d(0).w(1).w(1).w(7).w(8).w(1).w(0);
  // One 32-bit mask a row, in which bit c stands for column c. "Art" sits at (2, 3), so row 2
  // holds 1 << 3 = 8; row 5 stays 0 because its cell was set with an empty text.
  for (DWORD mask : {0u, 0u, 8u, 0u, 0u, 0u, 0u, 0u}) expected.d(mask);
  expected.str("Art");
  expected.s.append(reinterpret_cast<const char*>(&attr), sizeof attr);
  // substr throws when its start lies beyond the end, so a record that is too short has to fail
  // here first.
  ASSERT_GT(bytes.size(), head);
  EXPECT_EQ(bytes.substr(head), expected.s);
  EXPECT_EQ(table.m_dwRowMasks[2], 8u);

  // Back again: the same cells, records and table values.
  CDrawTable back;
  ASSERT_TRUE(LoadRecord(back, bytes, doc.AsArchiveDocument()));
  EXPECT_EQ(back.m_nRows, 8);
  EXPECT_EQ(back.m_nColumns, 7);
  EXPECT_EQ(back.m_rect, table.m_rect);
  EXPECT_EQ(Texts(back), Texts(table));
  ASSERT_NE(back.GetCellAttr(17), nullptr);
  EXPECT_EQ(memcmp(back.GetCellAttr(17), &attr, sizeof attr), 0);
  // Cell 35 was given a record along with its empty text. Since only cells with text are stored,
  // that record does not survive the round trip.
  EXPECT_EQ(back.GetCellAttr(35), nullptr);

  // A table without texts writes zero masks and reads back with no cells at all.
  CDrawTable empty(CRect(0, 0, 100, 100), 3, 2);
  CDrawTable emptyBack;
  emptyBack.FillHeaderCells();  // cells it must lose
  ASSERT_TRUE(LoadRecord(emptyBack, StoreRecord(empty, doc.AsArchiveDocument()), doc.AsArchiveDocument()));
  EXPECT_EQ(emptyBack.m_pCellTexts, nullptr);
  EXPECT_EQ(emptyBack.m_pCellAttrs, nullptr);
  EXPECT_EQ(emptyBack.m_nColumns, 3);
}

TEST(TableRecord, SizesAndMasksFromOutsideAreCheckedBeforeUse) {
  FakeDoc doc;
  CDrawTable source(CRect(0, 0, 300, 200), 3, 2);
  CellTextAttr attr = Attr(0, "Liberation Sans", 9);
  // In 3 columns, cell 4 is (1, 1): the intact record has mask 0 for row 0 and mask 2 for row 1.
  source.SetCell(4, "x", &attr);
  std::string good = StoreRecord(source, doc.AsArchiveDocument());
  CGraphObj graph(CRect(0, 0, 300, 200));
  graph.m_lineStyle = source.m_lineStyle;
  size_t head = StoreRecord(graph, doc.AsArchiveDocument()).size();
  // Word 2, empty string 1, font 60, then 4 and 4 bytes: the sizes start 71 bytes after the common
  // part. These offsets must move along with any change to the record's layout.
  size_t sizes = head + 2 + 1 + 60 + 4 + 4;  // columns, rows, line style, option
  size_t masks = sizes + 8;
  // Works on a copy of the intact record and overwrites one word, low byte first, so each case
  // differs from a loadable record in one place.
  auto withWord = [&](size_t at, unsigned v) {
    std::string s = good;
    s[at] = (char)(v & 0xFF);
    s[at + 1] = (char)(v >> 8);
    return s;
  };
  // Each mask takes 4 bytes, low byte first, so the mask of row 1 starts at masks + 4.
  auto withMask = [&](int row, unsigned v) {
    std::string s = good;
    for (int k = 0; k < 4; k++) s[masks + 4 * row + k] = (char)((v >> (8 * k)) & 0xFF);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Sizes are tried on both sides of the range 1 to 32, the limit set by a 32-bit row mask. Bit 3
  // is the first one past a 3-column row. Mask 1 on row 0 promises a second text though the record
  // holds just one. The cut at masks + 5 falls inside the mask of row 1.
  const Case cases[] = {
      {"0 columns", withWord(sizes, 0)},
      {"33 columns", withWord(sizes, 33)},
      {"65535 columns", withWord(sizes, 0xFFFF)},
      {"0 rows", withWord(sizes + 2, 0)},
      {"33 rows", withWord(sizes + 2, 33)},
      {"a mask bit past the last column", withMask(0, 1u << 3)},
      {"a mask naming a cell whose text is missing", withMask(0, 1)},
      {"cut inside the cell record", good.substr(0, good.size() - 10)},
      {"cut inside the masks", good.substr(0, masks + 5)},
  };
  for (const Case& c : cases) {
    // The table starts as 4 x 5, unlike the 3 x 2 of the record, so a load that changed it before
    // failing would show in its sizes or texts.
    CDrawTable table(CRect(1, 1, 2, 2), 4, 5);
    table.FillHeaderCells();
    std::vector<std::string> before = Texts(table);
    EXPECT_FALSE(LoadRecord(table, c.bytes, doc.AsArchiveDocument())) << c.what;
    EXPECT_EQ(table.m_nColumns, 4) << c.what;
    EXPECT_EQ(table.m_nRows, 5) << c.what;
    EXPECT_EQ(Texts(table), before) << c.what;
  }
  // 32 x 32 is the largest table and reads.
  CDrawTable big(CRect(0, 0, 3200, 3200), 32, 32);
  // Cell 1023 is (31, 31), which uses the topmost bit of the last mask: 1 << 31 = 0x80000000.
  big.SetCell(32 * 32 - 1, "last", &attr);
  CDrawTable bigBack;
  ASSERT_TRUE(LoadRecord(bigBack, StoreRecord(big, doc.AsArchiveDocument()), doc.AsArchiveDocument()));
  EXPECT_EQ(bigBack.m_dwRowMasks[31], 0x80000000u);
  EXPECT_STREQ(bigBack.GetCellText(1023), "last");
}

TEST(TableResize, CellsKeepTheirRowAndColumn) {
  struct Case {
    const char* what;
    int rows, columns;  // from
    std::vector<std::string> cells;
    int newRows, newColumns;
    bool changed;
    std::vector<std::string> expected;
  };
  // A kept cell moves from r * oldColumns + c to r * newColumns + c. Going from 3 to 2 columns,
  // "c" at (1, 0) moves from index 3 to 2, while "b", "e" and "h" of column 2 disappear. New cells
  // of row 0 and column 0 get their header texts, the other new ones stay empty.
  const Case cases[] = {
      {"3 x 3 to 3 x 2 drops column 2", 3, 3, {"", "a", "b", "c", "d", "e", "f", "g", "h"}, 3, 2, true,
       {"", "a", "c", "d", "f", "g"}},
      {"3 x 2 to 3 x 3: the new column holds only its header", 3, 2, {"", "a", "c", "d", "f", "g"}, 3, 3, true,
       {"", "a", "TUE", "c", "d", "", "f", "g", ""}},
      {"rows shrink while columns grow", 3, 2, {"", "a", "c", "d", "f", "g"}, 2, 3, true,
       {"", "a", "TUE", "c", "d", ""}},
      {"rows grow while columns shrink", 2, 3, {"", "a", "b", "c", "d", "e"}, 3, 2, true,
       {"", "a", "c", "d", "2", ""}},
      {"eight rows to ten number the new ones", 8, 2, {}, 10, 2, true, {}},
      {"the same size changes nothing", 3, 3, {"", "a", "b", "c", "d", "e", "f", "g", "h"}, 3, 3, false,
       {"", "a", "b", "c", "d", "e", "f", "g", "h"}},
      {"33 columns are refused", 2, 2, {"", "a", "b", "c"}, 2, 33, false, {"", "a", "b", "c"}},
      {"no rows are refused", 2, 2, {"", "a", "b", "c"}, 0, 2, false, {"", "a", "b", "c"}},
  };
  for (const Case& c : cases) {
    CDrawTable table(nullptr, c.columns, c.rows);
    // An empty list of cells means a table with just its headers, and an empty list of expected
    // texts means that the row numbers alone are checked.
    if (c.cells.empty())
      table.FillHeaderCells();
    else
      Fill(table, c.cells);
    // The result tells whether the size changed: a refused size and an equal one both give false
    // and leave the cells alone.
    EXPECT_EQ(table.SetSize(c.newRows, c.newColumns), c.changed) << c.what;
    if (c.expected.empty()) {
      // The numbers of rows 1 .. 9 down column 0.
      ASSERT_EQ(table.CellCount(), 20) << c.what;
      for (int r = 1; r < 10; r++) EXPECT_EQ(Cell(table, r * 2), std::to_string(r)) << c.what;
      continue;
    }
    EXPECT_EQ(Texts(table), c.expected) << c.what;
    // Every text has a record; the arrays are exactly rows x columns.
    EXPECT_EQ(table.m_pCellTexts->GetSize(), table.CellCount()) << c.what;
    EXPECT_EQ(table.m_pCellAttrs->GetSize(), table.CellCount()) << c.what;
    for (int i = 0; i < table.CellCount(); i++) {
      if (!table.GetCellText(i).IsEmpty()) {
        EXPECT_NE(table.GetCellAttr(i), nullptr) << c.what << " cell " << i;
      }
    }
  }
}

TEST(TableHitTest, CellsInTheUnturnedFrame) {
  CDrawTable table(CRect(100, 200, 800, 1000), 7, 8);  // cells 100 x 100
  struct Case {
    int x, y, cell;
  };
  // Points are clamped to the nearest row and column. (200, 300) is already column 1, row 1, so 1
  // * 7 + 1 = 8. (900, 1100) lies beyond both ends and gives 7 * 7 + 6 = 55, and (-150, 250) falls
  // back to column 0.
  const Case cases[] = {{100, 200, 0},   {199, 299, 0},  {200, 300, 8},  {799, 999, 55}, {900, 1100, 55},
                        {50, 250, 0},    {150, 150, 0},  {650, 250, 5},  {750, 250, 6},  {-150, 250, 0}, {150, 950, 49}};
  for (const Case& c : cases) EXPECT_EQ(table.CellFromPoint(c.x, c.y), c.cell) << c.x << "," << c.y;
  // A table without width or height answers the first cell and divides nothing.
  CDrawTable flat(CRect(100, 200, 100, 200), 7, 8);
  EXPECT_EQ(flat.CellFromPoint(300, 400), 0);
}

// The table drawn 1:1 on a canvas with the default thin black pen.
struct Drawn {
  Canvas canvas{220, 220};
  explicit Drawn(CDrawTable& table) {
    table.DrawGrid(canvas.cdc(), nullptr, FALSE, -1);
  }
  // Reads the red channel alone, which is enough for black ink and its grey edges; a pure red
  // pixel would count as light.
  bool Dark(int x, int y) const { return GetRValue(canvas.At(x, y)) < 128; }
};

TEST(TableDrawing, LineStylesDrawTheirLines) {
  struct Case {
    int style;
    bool frame, horizontal, vertical;
  };
  // Style 1 draws everything, 2 and 3 draw the inner lines of one direction, and 4 draws both
  // directions without the frame. The unknown style 9 draws nothing, just like 0.
  const Case cases[] = {{0, false, false, false}, {1, true, true, true}, {2, false, false, true},
                        {3, false, true, false},  {4, false, true, true}, {9, false, false, false}};
  for (const Case& c : cases) {
    CDrawTable table(CRect(10, 10, 210, 210), 4, 4);  // cells 50 x 50
    table.m_lineStyle.nWidth = 1;
    table.SetTableLineStyle(c.style);
    Drawn d(table);
    // The lines fall at 10, 60, 110 and so on. Coordinate 35 is the middle of the first cell, so
    // each sample can touch just the one line it asks about.
    EXPECT_EQ(d.Dark(10, 35), c.frame) << c.style;    // left edge, between the inner lines
    EXPECT_EQ(d.Dark(35, 10), c.frame) << c.style;    // top edge
    EXPECT_EQ(d.Dark(35, 60), c.horizontal) << c.style;
    EXPECT_EQ(d.Dark(60, 35), c.vertical) << c.style;
    EXPECT_FALSE(d.Dark(35, 35)) << c.style;  // inside a cell
  }
}

// The height in pixels of the ink of a drawn table.
int InkHeight(CDrawTable& table) {
  Drawn d(table);
  // -1 means no ink so far. The scan runs downwards, so top keeps the first dark row and bottom
  // ends on the last; rows 40 to 80 give a height of 41.
  int top = -1, bottom = -1;
  for (int y = 0; y < 220; y++)
    for (int x = 0; x < 220; x++)
      if (d.Dark(x, y)) {
        if (top < 0) top = y;
        bottom = y;
      }
  return top < 0 ? 0 : bottom - top + 1;
}

TEST(TableDrawing, ShortCellsAreLetteredAtHalfTheCellSide) {
  auto table = [](const char* text, int points) {
    CDrawTable* t = new CDrawTable(CRect(10, 10, 210, 110), 1, 1);  // one cell 200 x 100
    // Without lines the ink is that of the letters alone; a frame would stretch the measured
    // height to the whole cell.
    t->SetTableLineStyle(0);
    CellTextAttr attr = Attr(RGB(0, 0, 0), "Liberation Sans", points);
    t->SetCell(0, text, &attr);
    return t;
  };
  std::unique_ptr<CDrawTable> small(table("12", 6)), large(table("12", 40)), three(table("123", 6));
  int smallInk = InkHeight(*small), largeInk = InkHeight(*large), threeInk = InkHeight(*three);
  // Two characters: the stored size does not matter; the digits stand about
  // half of the 94-unit side high.
  EXPECT_EQ(smallInk, largeInk);
  // Half the side is 47 units, and digits fill less than the full height of their font. The bounds
  // leave room for the metrics of the font in use.
  EXPECT_GT(smallInk, 25);
  EXPECT_LT(smallInk, 50);
  // Three characters keep their 6 points (about 8 units).
  EXPECT_GT(threeInk, 3);
  EXPECT_LT(threeInk, 12);
  EXPECT_STREQ(three->m_strScratch, "123");
}

TEST(TableDrawing, TurnedTablesLetterTheirCellsWhereTheTurnTakesThem) {
  // Cells 100 x 100; only the top-left one has a text.
  auto ink = [](int angle, int* quadrants) {
    CDrawTable table(CRect(10, 10, 210, 210), 2, 2);
    table.SetTableLineStyle(0);
    CellTextAttr attr = Attr(RGB(0, 0, 0), "Liberation Sans", 14);
    table.SetCell(0, "MMM MMM", &attr);
    table.m_nAngle = angle;
    Drawn d(table);
    int total = 0;
    for (int y = 0; y < 220; y++)
      for (int x = 0; x < 220; x++)
        if (d.Dark(x, y)) {
          total++;
          // 110 is the centre of the table from 10 to 210. The index is 0 top left, 1 top right, 2
          // bottom left and 3 bottom right; a pixel at (150, 60) counts in 1.
          quadrants[(y >= 110 ? 2 : 0) + (x >= 110 ? 1 : 0)]++;
        }
    return total;
  };
  int upright[4] = {}, half[4] = {}, quarter[4] = {};
  const int straight = ink(0, upright);
  ASSERT_GT(straight, 100);
  EXPECT_EQ(upright[0], straight);
  // Half a turn about the table's centre: the same letters in the opposite cell.
  const int turned = ink(180, half);
  // Turned letters are rasterised differently, so their pixel count is compared within a factor of
  // two instead of exactly.
  EXPECT_GT(turned, straight / 2);
  EXPECT_LT(turned, straight * 2);
  EXPECT_EQ(half[3], turned);
  // A quarter turn leaves the top-left cell too.
  const int upward = ink(90, quarter);
  EXPECT_GT(upward, straight / 2);
  EXPECT_LT(quarter[0], upward / 4);
}

// ---- the Table Setting dialog's answer

struct TableDialogs : CObjectDialogs {
  // Stands for the user: it may change the data, and its result is OK or Cancel. Left unset, the
  // dialog is cancelled.
  std::function<bool(TableDialogData&)> onTable;
  TableDialogData shown;
  int opened = 0;
  BOOL EditText(CWnd*, TextDialogData&) override { return FALSE; }
  BOOL EditCaption(CWnd*, CaptionDialogData&) override { return FALSE; }
  BOOL EditTable(CWnd*, TableDialogData& data) override {
    opened++;
    // The copy is taken before the script runs, so the tests see the values the table offered and
    // not the answer.
    shown = data;
    return onTable && onTable(data);
  }
};

struct TableCommand : ::testing::Test {
  void SetUp() override { LoadUndoNames(); }
  HistoryDoc doc;
  SelectingView view;
  TableDialogs dialogs;
  // Has to come after dialogs, whose address it takes: members are built in this order and
  // destroyed in reverse.
  DialogsInstalled installed{&dialogs};
  CDtpPage* page = nullptr;

  CDrawTable* AddTable(int left) {
    // The first call creates the page and ties it to the document; later calls put their tables on
    // the same page.
    if (page == nullptr) {
      page = new CDtpPage(2000, 2000, CPoint(0, 0), FALSE);
      page->m_pDocument = &doc;
      doc.m_pages.AddTail(page);
    }
    CRect rect(left, 0, left + 700, 800);
    CDrawTable* table = new CDrawTable(&rect, 7, 8);
    table->FillHeaderCells();
    page->AddObject(table);
    return table;
  }
};

TEST_F(TableCommand, OkChangesTheOpenedTableInOneStep) {
  CDrawTable* other = AddTable(1000);
  CDrawTable* table = AddTable(0);
  table->m_nHAlign = 7;  // repaired when the dialog opens
  CellTextAttr green = Attr(RGB(0, 255, 0), "Liberation Mono", 16);
  // Another table comes first in the selection: the answer still goes to the one opened.
  view.selection.AddTail(other);
  view.selection.AddTail(table);
  dialogs.onTable = [&](TableDialogData& d) {
    // Cell 9 is (1, 2) while the grid still has 7 columns. The new size is applied to the edited
    // cells afterwards, which moves "Math" to 1 * 4 + 2 = 6.
    d.pCells->SetCell(9, "Math", &green);
    d.nRows = 3;
    d.nColumns = 4;
    d.nLineStyle = 3;
    d.currentFont = green.lf;
    d.crCurrent = green.crText;
    return true;
  };
  std::vector<std::string> otherBefore = Texts(*other);
  ASSERT_TRUE(table->OnOpen(&view, FALSE));
  EXPECT_EQ(table->m_nHAlign, 1);
  EXPECT_EQ(dialogs.shown.nHAlign, 1);
  EXPECT_EQ(dialogs.shown.nRows, 8);
  EXPECT_EQ(dialogs.shown.nColorIndex, 0);
  EXPECT_EQ(table->m_nRows, 3);
  EXPECT_EQ(table->m_nColumns, 4);
  // Cell (1, 2) of the 7-column grid stays (1, 2) in the 4-column one.
  EXPECT_EQ(Texts(*table), (std::vector<std::string>{"", "MON", "TUE", "WED", "1", "", "Math", "", "2", "", "", ""}));
  EXPECT_EQ(table->m_nLineStyle, 3);
  // Line style 3 has no frame, and the table carries this as a null pen in its own line style.
  // Undo therefore has to bring back the pen together with the style number.
  EXPECT_EQ(table->m_lineStyle.nPenStyle, kPenNull);
  EXPECT_EQ(table->m_crDefault, RGB(0, 255, 0));
  EXPECT_EQ(Texts(*other), otherBefore);
  EXPECT_EQ(other->m_nRows, 8);
  EXPECT_GT(doc.modified, 0);

  ASSERT_EQ(doc.m_undo.m_actions.GetCount(), 1);
  // With two objects selected the step is a compound action; the next test shows that a single
  // selected table gives a bare attribute action.
  CCompoundAction* step = dynamic_cast<CCompoundAction*>(doc.m_undo.m_actions.GetHead());
  ASSERT_NE(step, nullptr);
  EXPECT_STREQ(step->GetName(), "Table Attribute");
  ASSERT_TRUE(doc.m_undo.Undo());
  EXPECT_EQ(table->m_nRows, 8);
  EXPECT_EQ(table->m_nLineStyle, 1);
  EXPECT_EQ(table->m_lineStyle.nPenStyle, kPenSolid);
  // Index 6 means different cells before and after: (0, 6) in 7 columns is SAT, (1, 2) in 4
  // columns is "Math". Undo and redo have to restore texts and column count together.
  EXPECT_STREQ(table->GetCellText(6), "SAT");
  ASSERT_TRUE(doc.m_undo.Redo());
  EXPECT_STREQ(table->GetCellText(6), "Math");
}

TEST_F(TableCommand, CancelAndNewTables) {
  CDrawTable* table = AddTable(0);
  view.selection.AddTail(table);
  dialogs.onTable = [](TableDialogData& d) {
    // The script edits a cell and then cancels. Cell 0 must still be empty afterwards, so edits
    // made through pCells may reach the table only after OK.
    d.pCells->SetCell(0, "never", nullptr);
    d.nRows = 2;
    return false;
  };
  EXPECT_FALSE(table->OnOpen(&view, FALSE));
  EXPECT_EQ(table->m_nRows, 8);
  EXPECT_STREQ(table->GetCellText(0), "");
  EXPECT_EQ(doc.m_undo.m_actions.GetCount(), 0);

  // A new table records nothing; one selected table goes straight into the history.
  dialogs.onTable = [](TableDialogData& d) {
    d.nColumns = 2;
    return true;
  };
  ASSERT_TRUE(table->OnOpen(&view, TRUE));
  EXPECT_EQ(doc.m_undo.m_actions.GetCount(), 0);
  EXPECT_EQ(table->m_nColumns, 2);
  // The script answers 2 columns again, which the table already has. OK still records a step even
  // when the size does not change.
  ASSERT_TRUE(table->OnOpen(&view, FALSE));
  ASSERT_EQ(doc.m_undo.m_actions.GetCount(), 1);
  EXPECT_NE(dynamic_cast<CAttributeAction*>(doc.m_undo.m_actions.GetHead()), nullptr);
}

TEST_F(TableCommand, TheDialogStartsFromTheCellsRecord) {
  CDrawTable* table = AddTable(0);
  CellTextAttr attr = Attr(StandardColors[4], "Liberation Serif", 18);
  // Both alignments differ from the 1 that Attr sets, so the values shown can be told apart from a
  // default.
  attr.nHAlign = 2;
  attr.nVAlign = 0;
  table->SetCell(0, "corner", &attr);
  // The pointer is not over the view, so the first cell is the current one.
  dialogs.onTable = [](TableDialogData&) { return false; };
  table->OnOpen(nullptr, FALSE);
  EXPECT_EQ(dialogs.shown.nCurrentCell, 0);
  EXPECT_STREQ(dialogs.shown.strCurrentText, "corner");
  // The record holds a colour value, and the dialog is given its position in StandardColors.
  EXPECT_EQ(dialogs.shown.nColorIndex, 4);
  EXPECT_EQ(dialogs.shown.nHAlign, 2);
  EXPECT_EQ(dialogs.shown.nVAlign, 0);
  EXPECT_STREQ(dialogs.shown.currentFont.lfFaceName, "Liberation Serif");
  // The font of the current cell and that of the table are passed separately: the cell's own face
  // does not replace the table's.
  EXPECT_STREQ(dialogs.shown.tableFont.lfFaceName, "Arial");
  EXPECT_EQ(dialogs.shown.rcTable.right, 700);
}

}  // namespace
