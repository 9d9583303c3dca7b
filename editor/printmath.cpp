/*
 * Computes print mappings and poster tiles from plain numbers, with no device or window calls.
 * ComputeSheetMapping scales one sheet or tile to the paper, PosterTileRect finds the part of page
 * 0 for a numbered tile, and the pane functions lay out and hit-test the tiles through GridOf and
 * EntryOf. Both sides must number tiles alike, because a click in the pane yields the entry that
 * stands for a printed tile.
 */
#include "printmath.h"

#include <math.h>

#include <utility>

#include "graphobj.h"  // RoundHalfAway

const int SplitCountTable[kSplitCountEntries] = {1, 2, 4, 8, 9, 16, 18, 25, 32, 36, 49, 50, 64, 72, 81, 98, 100};

int SplitIndexOf(int nSplit) {
  for (int i = 0; i < kSplitCountEntries; i++)
    if (SplitCountTable[i] == nSplit) return i;
  return 0;
}

// Exact comparison works because the root of a small perfect square is exact in a float: 49 gives
// 7, while 18 gives about 4.24 and counts as doubled.
BOOL IsDoubledSplit(int nSplit) {
  if (nSplit < 1) return FALSE;
  float fRoot = sqrtf((float)nSplit);
  return fRoot != floorf(fRoot);
}

float SplitSide(int nSplit, BOOL bDoubled) {
  if (nSplit < 1) return 0.0f;
  return sqrtf((float)(bDoubled ? nSplit / 2 : nSplit));
}

namespace {

void TrueSize(SheetMapping& mapping, const PrinterMetrics& printer) {
  // A hundred units span one inch, and the negative origin moves zero from the corner of the
  // printable area to the paper's edge. At 300 dpi with an offset of 75, unit 100 falls on pixel
  // 225.
  mapping.windowExt = CSize(100, 100);
  mapping.viewportExt = CSize(printer.dpiX, printer.dpiY);
  mapping.viewportOrg = CPoint(-printer.offsetX, -printer.offsetY);
}

}  // namespace

SheetMapping ComputeSheetMapping(const SheetLayout& layout, const PrinterMetrics& printer) {
  SheetMapping mapping;
  if (!layout.bHasPage) return mapping;
  if (layout.nKind == 7) {  // label sheets: true size, counted from the paper's edge
    TrueSize(mapping, printer);
    return mapping;
  }

  // The printable area in page 0's orientation.
  const BOOL bWide = layout.page0.cx > layout.page0.cy;
  int W = layout.printable.cx, H = layout.printable.cy;
  if (bWide) std::swap(W, H);

  CSize area(W, H);
  BOOL bHalvedWidth = FALSE;
  int mx = layout.nMarginX, my = layout.nMarginY;
  if (layout.bTwoSided) {
    if (bWide) std::swap(mx, my);
    // Half the sheet: the halves meet at the fold, the margins lie around it.
    if (W > H) {
      // With W 1100 and mx 25 the half is 525 wide. The cover takes units 0 to 525, and pass 0
      // starts at 525 + 50 = 575, so a margin lies on either side of the fold at 550.
      area.cx = W / 2 - mx;
      bHalvedWidth = TRUE;
    } else {
      area.cy = H / 2 - my;
    }
  } else if (layout.nKind == 1) {
    int k = (int)SplitSide(layout.nSplit, layout.bSplitDoubled);
    if (k < 1) k = 1;
    area = CSize(W / k, H / k);
    if (layout.bSplitDoubled) {
      if (bWide)
        area.cx /= 2;
      else
        area.cy /= 2;
    }
  }
  if (area.cx <= 0 || area.cy <= 0 || printer.horzRes <= 0 || printer.vertRes <= 0) {
    TrueSize(mapping, printer);
    return mapping;
  }

  float sx = (float)printer.horzRes / (float)area.cx;
  float sy = (float)printer.vertRes / (float)area.cy;
  // The smaller ratio keeps the whole area inside the printable size; a page factor above 1 can
  // push it beyond.
  float scale = (sx < sy ? sx : sy) * layout.fPageFactor;
  int vx = (int)RoundHalfAway(area.cx * scale), vy = (int)RoundHalfAway(area.cy * scale);
  if (vx < 1) vx = 1;
  if (vy < 1) vy = 1;
  mapping.windowExt = area;
  mapping.viewportExt = CSize(vx, vy);
  // Centred on the paper, not on the printable area, with device zero at the printable corner:
  // paper 2550, offset 75 and vx 2000 give 200, which is 275 from the edge on both sides.
  mapping.viewportOrg = CPoint((printer.physWidth - 2 * printer.offsetX - vx) / 2,
                               (printer.physHeight - 2 * printer.offsetY - vy) / 2);
  if (layout.bTwoSided && layout.nPrintPass == 0)
    mapping.windowOrg = bHalvedWidth ? CPoint(area.cx + 2 * mx, 0) : CPoint(0, area.cy + 2 * my);
  return mapping;
}

BOOL PosterTileRect(int nTile, int nSplit, BOOL bDoubled, CSize page0, CRect& rect) {
  float k = SplitSide(nSplit, bDoubled);
  if (k < 1.0f || nTile < 1) return FALSE;
  const BOOL bWide = page0.cx > page0.cy;
  int tw = (int)(page0.cx / k), th = (int)(page0.cy / k);
  if (bDoubled) {
    if (bWide)
      tw /= 2;
    else
      th /= 2;
  }
  if (tw <= 0 || th <= 0) return FALSE;
  int t = nTile;
  BOOL bSecondHalf = FALSE;
  if (bDoubled) {
    // Tiles 3 and 4 both become pair 2, the even one being the second half. On a wide 800 x 400
    // page split into 8, they start at x 400 and 600 in the top row.
    if (t % 2 == 0)
      bSecondHalf = TRUE;
    else
      t += 1;
    t /= 2;  // the pair's number
  }
  int row = (int)ceilf((float)t / k) - 1;
  int column = (int)((float)t - row * k - 1.0f);
  int x = column * tw, y = row * th;
  if (bDoubled) {
    if (bWide)
      x = 2 * x + (bSecondHalf ? tw : 0);
    else
      y = 2 * y + (bSecondHalf ? th : 0);
  }
  rect = CRect(x, y, x + tw, y + th);
  return TRUE;
}

int CountSelectedTiles(const int* pSelection, int nSplit) {
  int nCount = 0;
  for (int i = 0; pSelection != nullptr && i < nSplit; i++)
    if (pSelection[i] != 0) nCount++;
  return nCount;
}

int NthSelectedTile(const int* pSelection, int nSplit, int n) {
  int nSeen = 0;
  for (int i = 0; pSelection != nullptr && i < nSplit; i++)
    if (pSelection[i] != 0 && ++nSeen == n) return i + 1;
  return n;
}

namespace {

// The pane's tiles: whole tiles of a perfect square, else half tiles.
struct PaneGrid {
  int k = 0;         // tiles (or pairs) per side
  BOOL bDoubled = FALSE;
  BOOL bWide = FALSE;
  int tw = 0, th = 0;        // one (half) tile, truncated
  int columns = 0, rows = 0;
};

// An unusable split or page gives the empty grid, whose zero rows and k stop the loops of
// PaneTiles and make PaneTileAt return before it divides by the tile size.
PaneGrid GridOf(int nSplit, CSize page) {
  PaneGrid grid;
  if (nSplit <= 1 || page.cx <= 0 || page.cy <= 0) return grid;
  grid.bDoubled = IsDoubledSplit(nSplit);
  grid.bWide = page.cx > page.cy;
  float k = SplitSide(nSplit, grid.bDoubled);
  grid.k = (int)k;
  if (grid.k < 1) return PaneGrid();
  grid.tw = (int)(page.cx / k);
  grid.th = (int)(page.cy / k);
  grid.columns = grid.rows = grid.k;
  if (grid.bDoubled) {
    if (grid.bWide) {
      grid.tw /= 2;
      grid.columns *= 2;
    } else {
      grid.th /= 2;
      grid.rows *= 2;
    }
  }
  if (grid.tw <= 0 || grid.th <= 0) return PaneGrid();
  return grid;
}

// The selection entry of the tile in a column and row.
int EntryOf(const PaneGrid& grid, int column, int row) {
  if (!grid.bDoubled) return row * grid.k + column;
  // On a wide page split into 8, column 3 of row 0 is the second half of the second pair: 2 * 1 +
  // 1 is entry 3, tile 4.
  if (grid.bWide) return 2 * (row * grid.k + column / 2) + column % 2;
  return 2 * ((row / 2) * grid.k + column) + row % 2;
}

}  // namespace

std::vector<PaneTile> PaneTiles(int nSplit, CSize page) {
  std::vector<PaneTile> tiles;
  PaneGrid grid = GridOf(nSplit, page);
  for (int row = 0; row < grid.rows; row++)
    for (int column = 0; column < grid.columns; column++) {
      int nEntry = EntryOf(grid, column, row);
      if (nEntry >= nSplit) continue;
      int x = column * grid.tw, y = row * grid.th;
      tiles.push_back(PaneTile{nEntry + 1, CRect(x, y, x + grid.tw, y + grid.th)});
    }
  return tiles;
}

void PaneTileLines(int nSplit, CSize page, std::vector<int>& xs, std::vector<int>& ys) {
  xs.clear();
  ys.clear();
  if (nSplit <= 1 || page.cx <= 0 || page.cy <= 0) return;
  BOOL bDoubled = IsDoubledSplit(nSplit);
  double k = bDoubled ? floor(sqrt(nSplit / 2.0)) : sqrt((double)nSplit);
  int nSide = (int)k;
  if (nSide < 1) return;
  double tw = page.cx / k, th = page.cy / k;
  for (int i = 1; i < nSide; i++) {
    // Rounded from the exact position, so truncation does not add up: a width of 1000 in 3 puts
    // the second line at 667, while the truncated tiles meet at 666.
    xs.push_back((int)RoundHalfAway(i * tw));
    ys.push_back((int)RoundHalfAway(i * th));
  }
  if (!bDoubled) return;
  // Every column (wide page) or row (high page) is split once more.
  for (int i = 0; i < nSide; i++) {
    if (page.cx > page.cy)
      xs.push_back((int)RoundHalfAway((i + 0.5) * tw));
    else
      ys.push_back((int)RoundHalfAway((i + 0.5) * th));
  }
}

int PaneTileAt(int nSplit, CSize page, CPoint point, CRect& tile) {
  PaneGrid grid = GridOf(nSplit, page);
  // Negative points are refused first, since integer division would round -5 to column 0.
  if (grid.k < 1 || point.x < 0 || point.y < 0) return -1;
  int column = point.x / grid.tw, row = point.y / grid.th;
  if (column >= grid.columns || row >= grid.rows) return -1;
  int nEntry = EntryOf(grid, column, row);
  if (nEntry >= nSplit) return -1;
  tile = CRect(column * grid.tw, row * grid.th, column * grid.tw + grid.tw, row * grid.th + grid.th);
  return nEntry;
}
