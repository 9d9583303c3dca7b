// The arithmetic of printing: which part of the page each poster page prints
// (square and doubled splits, wide and high pages), the tile choice, how the
// preview pane numbers and hits tiles, and how each kind's sheet is mapped
// onto the paper, with the sizes that would divide by nothing.
#include <gtest/gtest.h>

#include <vector>

#include "printmath.h"

namespace {

const CSize kPortrait(777, 1069);  // an A4 printable area with the default margins
const CSize kLandscape(1069, 777);

TEST(PosterTiles, EachPagePrintsItsTileOfTheSplit) {
  struct Case {
    int split;
    BOOL doubled;
    CSize page;
    int tile;
    CRect rect;
  } cases[] = {
      // 2 x 2: page 3 is the lower-left tile.
      {4, FALSE, kPortrait, 1, CRect(0, 0, 388, 534)},
      {4, FALSE, kPortrait, 2, CRect(388, 0, 776, 534)},
      {4, FALSE, kPortrait, 3, CRect(0, 534, 388, 1068)},
      {4, FALSE, kPortrait, 4, CRect(388, 534, 776, 1068)},
      // 3 x 3, row by row.
      {9, FALSE, kPortrait, 4, CRect(0, 356, 259, 712)},
      {9, FALSE, kPortrait, 5, CRect(259, 356, 518, 712)},
      {9, FALSE, kPortrait, 9, CRect(518, 712, 777, 1068)},
      // 8 on a wide page: each of the 2 x 2 tiles printed as a left and a right half.
      {8, TRUE, kLandscape, 1, CRect(0, 0, 267, 388)},
      {8, TRUE, kLandscape, 2, CRect(267, 0, 534, 388)},
      {8, TRUE, kLandscape, 3, CRect(534, 0, 801, 388)},
      {8, TRUE, kLandscape, 4, CRect(801, 0, 1068, 388)},
      {8, TRUE, kLandscape, 5, CRect(0, 388, 267, 776)},
      // The same on a high page: upper and lower halves.
      {8, TRUE, kPortrait, 1, CRect(0, 0, 388, 267)},
      {8, TRUE, kPortrait, 2, CRect(0, 267, 388, 534)},
      {8, TRUE, kPortrait, 3, CRect(388, 0, 776, 267)},
      {8, TRUE, kPortrait, 6, CRect(0, 801, 388, 1068)},
      // 18 = 3 x 6 on a high page.
      {18, TRUE, kPortrait, 4, CRect(259, 178, 518, 356)},
  };
  for (const Case& c : cases) {
    CRect rect;
    ASSERT_TRUE(PosterTileRect(c.tile, c.split, c.doubled, c.page, rect)) << c.split << "/" << c.tile;
    EXPECT_EQ(rect, c.rect) << "split " << c.split << " tile " << c.tile << " page " << c.page.cx;
  }
  // Nothing to print rather than a division by nothing.
  CRect rect;
  EXPECT_FALSE(PosterTileRect(1, 4, FALSE, CSize(1, 1), rect));
  EXPECT_FALSE(PosterTileRect(1, 8, TRUE, CSize(3, 1), rect));
  EXPECT_FALSE(PosterTileRect(0, 4, FALSE, kPortrait, rect));
  EXPECT_FALSE(PosterTileRect(1, 0, FALSE, kPortrait, rect));
}

TEST(PosterTiles, TheChoiceNamesTilesInOrderAndLaterPagesKeepTheirNumber) {
  int chosen[9] = {0, 1, 0, 1, 0, 0, 0, 0, 0};  // tiles 2 and 4
  EXPECT_EQ(CountSelectedTiles(chosen, 9), 2);
  EXPECT_EQ(NthSelectedTile(chosen, 9, 1), 2);
  EXPECT_EQ(NthSelectedTile(chosen, 9, 2), 4);
  EXPECT_EQ(NthSelectedTile(chosen, 9, 3), 3);
  EXPECT_EQ(CountSelectedTiles(nullptr, 9), 0);
  EXPECT_EQ(NthSelectedTile(nullptr, 9, 5), 5);
  EXPECT_EQ(SplitIndexOf(18), 6);
  EXPECT_EQ(SplitIndexOf(3), 0);  // not offered: shown as "1"
  for (int n : {2, 8, 18, 32, 50, 72, 98}) EXPECT_TRUE(IsDoubledSplit(n)) << n;
  for (int n : {1, 4, 9, 16, 25, 36, 49, 64, 81, 100}) EXPECT_FALSE(IsDoubledSplit(n)) << n;
}

// The tile number shown at a page point, 0 for none.
int NumberAt(const std::vector<PaneTile>& tiles, CPoint point) {
  for (const PaneTile& tile : tiles)
    if (tile.rect.PtInRect(point)) return tile.nNumber;
  return 0;
}

TEST(PreviewPane, TilesAreNumberedAndHitAsTheyPrint) {
  // 18 on a high page: 3 columns x 6 rows of half tiles, 1 3 5 over 2 4 6.
  std::vector<PaneTile> tiles = PaneTiles(18, kPortrait);
  EXPECT_EQ(tiles.size(), 18u);
  const int firstRows[2][3] = {{1, 3, 5}, {2, 4, 6}};
  for (int row = 0; row < 2; row++)
    for (int column = 0; column < 3; column++)
      EXPECT_EQ(NumberAt(tiles, CPoint(column * 259 + 100, row * 178 + 80)), firstRows[row][column]);
  EXPECT_EQ(NumberAt(tiles, CPoint(600, 1000)), 18);
  // 8 on a wide page: pairs side by side.
  tiles = PaneTiles(8, kLandscape);
  EXPECT_EQ(NumberAt(tiles, CPoint(300, 10)), 2);
  EXPECT_EQ(NumberAt(tiles, CPoint(540, 10)), 3);
  EXPECT_EQ(NumberAt(tiles, CPoint(10, 700)), 5);

  struct Click {
    int split;
    CSize page;
    CPoint point;
    int entry;
  } clicks[] = {
      {9, kPortrait, CPoint(300, 400), 4},     // tile 5
      {9, kPortrait, CPoint(0, 0), 0},
      {8, kLandscape, CPoint(300, 10), 1},     // the right half of the first pair
      {8, kPortrait, CPoint(10, 300), 1},      // the lower half of the first pair
      {18, kPortrait, CPoint(300, 200), 3},    // tile 4
      {9, kPortrait, CPoint(777, 10), -1},     // right of the last column (3 x 259 = 777)
      {9, kPortrait, CPoint(10, 1068), -1},    // below the last row
      {9, kPortrait, CPoint(-5, 10), -1},
      {9, CSize(2, 2), CPoint(1, 1), -1},      // tiles narrower than a unit
      {8, CSize(3, 1), CPoint(0, 0), -1},
      {1, kPortrait, CPoint(10, 10), -1},      // no tiles at all
  };
  for (const Click& c : clicks) {
    CRect tile;
    EXPECT_EQ(PaneTileAt(c.split, c.page, c.point, tile), c.entry)
        << "split " << c.split << " at " << c.point.x << "," << c.point.y;
    if (c.entry >= 0) {
      EXPECT_TRUE(tile.PtInRect(c.point));
    }
  }

  std::vector<int> xs, ys;
  PaneTileLines(18, kPortrait, xs, ys);
  EXPECT_EQ(xs, (std::vector<int>{259, 518}));
  EXPECT_EQ(ys, (std::vector<int>{356, 713, 178, 535, 891}));
  PaneTileLines(8, kLandscape, xs, ys);
  EXPECT_EQ(xs.size(), 3u);  // the middle line and one splitting each column
  EXPECT_EQ(ys.size(), 1u);
}

TEST(SheetMapping, EachKindFillsThePaperCentredOrPrintsAtTrueSize) {
  PrinterMetrics printer;
  printer.dpiX = 300;
  printer.dpiY = 300;
  printer.horzRes = 2000;
  printer.vertRes = 3000;
  printer.physWidth = 2100;
  printer.physHeight = 3200;
  printer.offsetX = 50;
  printer.offsetY = 100;

  auto layoutOf = [](int kind, CSize page0) {
    SheetLayout layout;
    layout.nKind = kind;
    layout.bHasPage = TRUE;
    layout.printable = kPortrait;
    layout.page0 = page0;
    layout.nMarginX = 25;
    layout.nMarginY = 50;
    return layout;
  };
  struct Case {
    const char* name;
    SheetLayout layout;
    SheetMapping expected;
  };
  std::vector<Case> cases;
  auto expect = [](CSize window, CPoint windowOrg, CSize viewport, CPoint viewportOrg) {
    SheetMapping m;
    m.windowExt = window;
    m.windowOrg = windowOrg;
    m.viewportExt = viewport;
    m.viewportOrg = viewportOrg;
    return m;
  };
  cases.push_back({"calendar", layoutOf(5, kPortrait), expect({777, 1069}, {0, 0}, {2000, 2752}, {0, 124})});
  SheetLayout half = layoutOf(5, kPortrait);
  half.fPageFactor = 0.5f;
  cases.push_back({"page factor 0.5", half, expect({777, 1069}, {0, 0}, {1000, 1376}, {500, 812})});
  SheetLayout label = layoutOf(7, kPortrait);
  label.fPageFactor = 0.5f;  // label sheets ignore it
  cases.push_back({"label sheet", label, expect({100, 100}, {0, 0}, {300, 300}, {-50, -100})});
  // A two-sided card of sub-kind 0: the upper half is the cover, the lower half
  // (below the fold and the margins around it) the inner page.
  SheetLayout cover = layoutOf(2, CSize(363, 484));
  cover.bTwoSided = TRUE;
  cover.nPrintPass = 1;
  cases.push_back({"cover", cover, expect({777, 484}, {0, 0}, {2000, 1246}, {0, 877})});
  SheetLayout inner = cover;
  inner.nPrintPass = 0;
  cases.push_back({"inner", inner, expect({777, 484}, {0, 584}, {2000, 1246}, {0, 877})});
  // Sub-kind 2 turns the sheet: the halves lie side by side.
  SheetLayout turned = layoutOf(2, CSize(484, 363));
  turned.bTwoSided = TRUE;
  cases.push_back({"turned inner", turned, expect({484, 777}, {584, 0}, {1869, 3000}, {65, 0})});
  SheetLayout poster = layoutOf(1, kPortrait);
  poster.nSplit = 4;
  cases.push_back({"poster 4", poster, expect({388, 534}, {0, 0}, {2000, 2753}, {0, 123})});
  SheetLayout doubled = layoutOf(1, kLandscape);
  doubled.nSplit = 8;
  doubled.bSplitDoubled = TRUE;
  cases.push_back({"poster 8 wide", doubled, expect({267, 388}, {0, 0}, {2000, 2906}, {0, 47})});
  // Sizes that would divide by nothing print at true size.
  SheetLayout empty = layoutOf(5, kPortrait);
  empty.printable = CSize(0, 500);
  cases.push_back({"no printable width", empty, expect({100, 100}, {0, 0}, {300, 300}, {-50, -100})});
  SheetLayout tiny = layoutOf(1, CSize(1, 1));
  tiny.printable = CSize(1, 1);
  tiny.nSplit = 4;
  cases.push_back({"tiles under a unit", tiny, expect({100, 100}, {0, 0}, {300, 300}, {-50, -100})});
  SheetLayout thin = layoutOf(2, CSize(10, 400));
  thin.printable = CSize(10, 90);
  thin.nMarginY = 50;
  thin.bTwoSided = TRUE;
  cases.push_back({"half sheet under nothing", thin, expect({100, 100}, {0, 0}, {300, 300}, {-50, -100})});
  SheetLayout none = layoutOf(5, kPortrait);
  none.bHasPage = FALSE;
  cases.push_back({"no page", none, expect({100, 100}, {0, 0}, {100, 100}, {0, 0})});

  for (const Case& c : cases) {
    SheetMapping m = ComputeSheetMapping(c.layout, printer);
    EXPECT_EQ(m.windowExt, c.expected.windowExt) << c.name;
    EXPECT_EQ(m.windowOrg, c.expected.windowOrg) << c.name;
    EXPECT_EQ(m.viewportExt, c.expected.viewportExt) << c.name;
    EXPECT_EQ(m.viewportOrg, c.expected.viewportOrg) << c.name;
  }
  // A printer that reports no printable area.
  PrinterMetrics blank = printer;
  blank.horzRes = 0;
  SheetMapping m = ComputeSheetMapping(layoutOf(5, kPortrait), blank);
  EXPECT_EQ(m.viewportExt, CSize(300, 300));
}

}  // namespace
