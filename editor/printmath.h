// The arithmetic of printing and of the page preview pane: how the sheet is
// mapped onto the paper for each kind and option, where a poster's tiles lie,
// and which tile a click in the preview pane hits. Plain code, so the tables
// can be checked without a printer or a window.
#pragma once

#include <vector>

#include "fwcore.h"

// The poster split counts offered by the Print Option dialog, by the position
// of its split combo. The counts that are not perfect squares are 2 x k x k
// and print as k x 2k tiles.
enum { kSplitCountEntries = 17 };
extern const int SplitCountTable[kSplitCountEntries];
// The position of a count in the table; 0 (the count 1) when it is not there.
int SplitIndexOf(int nSplit);
// TRUE for a count whose square root has a fractional part (2, 8, 18, ...).
BOOL IsDoubledSplit(int nSplit);
// The side of the square of tiles (or of pairs of half tiles): the square
// root of the count, or of half the count when doubled; 0 for counts below 1.
float SplitSide(int nSplit, BOOL bDoubled);

// What a printing DC tells of the paper.
struct PrinterMetrics {
  int dpiX = 0, dpiY = 0;              // LOGPIXELSX, LOGPIXELSY
  int horzRes = 0, vertRes = 0;        // printable area in pixels
  int physWidth = 0, physHeight = 0;   // the paper in pixels
  int offsetX = 0, offsetY = 0;        // unprintable left and top border in pixels
};

// What of the document and of the print options decides the mapping.
struct SheetLayout {
  int nKind = 0;             // the current document kind
  BOOL bHasPage = FALSE;     // the view has a page on show
  CSize printable;           // the paper less the margins
  CSize page0;               // the size of page 0
  int nMarginX = 0, nMarginY = 0;
  BOOL bTwoSided = FALSE;
  int nPrintPass = 0;        // 0 inner page, 1 cover
  int nSplit = 1;
  BOOL bSplitDoubled = FALSE;
  float fPageFactor = 1.0f;
};

// The mapping of a printing DC: MM_ANISOTROPIC with these extents and origins.
struct SheetMapping {
  CSize windowExt{100, 100};
  CPoint windowOrg{0, 0};
  CSize viewportExt{100, 100};
  CPoint viewportOrg{0, 0};
};

// Label sheets print at true size from the paper's edge; a two-sided card
// prints half the sheet (the cover, or with pass 0 the inner half), a poster
// one tile, anything else the whole printable area, each scaled to fill the
// paper with its proportions kept (times the page factor) and centred. Areas
// that come out empty (a page larger than its paper, tiles narrower than a
// unit) print at true size instead of dividing by nothing.
SheetMapping ComputeSheetMapping(const SheetLayout& layout, const PrinterMetrics& printer);

// The part of page 0 that poster page nTile (from 1) prints; FALSE when the
// tiles come out empty.
BOOL PosterTileRect(int nTile, int nSplit, BOOL bDoubled, CSize page0, CRect& rect);

// Tile selections hold one entry (0 or 1) per tile, tile t at entry t - 1.
int CountSelectedTiles(const int* pSelection, int nSplit);
// The number of the tile that is the n-th selected one (from 1); n itself
// when fewer tiles are selected.
int NthSelectedTile(const int* pSelection, int nSplit, int n);

// The preview pane: tiles as it numbers them (half tiles of a doubled count
// in pairs, side by side on a wide page and one above the other on a high
// one), the tile lines it draws, and the tile under a click.
struct PaneTile {
  int nNumber;  // from 1; its selection entry is nNumber - 1
  CRect rect;   // page units
};
std::vector<PaneTile> PaneTiles(int nSplit, CSize page);
void PaneTileLines(int nSplit, CSize page, std::vector<int>& xs, std::vector<int>& ys);
// The selection entry of the tile under a page point, with the tile's
// rectangle; -1 where there is no tile (outside them, or tiles narrower than a
// unit).
int PaneTileAt(int nSplit, CSize page, CPoint point, CRect& tile);
