/*
 * Shows page 0 of a document stretched over a pane and, with a split count above 1, lays numbered
 * tiles on it that a click chooses or releases. OnPrepareDC sets the mapping from page units to
 * pixels that both the drawing and the hit test rely on. The choice lives in m_pSelection, one int
 * per tile, which SetSplitCount creates, OnLButtonDown flips, DrawTileNumbers shows and
 * CopySelectionTo hands out.
 */
#include "dtppreview.h"

#include <limits.h>

#include <algorithm>

#include "dtpdoc.h"
#include "printmath.h"
#include "skin.h"

IMPLEMENT_DYNAMIC(CDtpPreview, CView)

namespace {

// Tile numbers in pane pixels: half a tile high at most, never smaller than a
// small label, and never wider than the narrowest tile where that allows.
constexpr int kNumberLargest = 28, kNumberSmallest = 9;
constexpr COLORREF kNumberInk = RGB(255, 0, 0), kNumberHalo = RGB(255, 255, 255);

// The negative height asks for the character height itself, without the internal leading a
// positive one would include.
HFONT CreateNumberFont(int nPixels) {
  return ::CreateFontA(-nPixels, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
}

}  // namespace

BEGIN_MESSAGE_MAP(CDtpPreview, CView)
  ON_WM_CREATE()
  ON_WM_MOUSEACTIVATE()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CDtpPreview::CDtpPreview(const RECT& rect, CWnd* pParent) : m_nSplit(0), m_pSelection(nullptr) {
  Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, rect, pParent, AFX_IDW_PANE_FIRST);
}

CDtpPreview::~CDtpPreview() { delete[] m_pSelection; }

CDtpDocument* CDtpPreview::GetDocument() const { return dynamic_cast<CDtpDocument*>(m_pDocument); }

// A new count forgets the earlier choice: the array starts with zeros, meaning nothing chosen. For
// 1 or less there is no array, which the other methods test for.
void CDtpPreview::SetSplitCount(int n) {
  m_nSplit = n;
  delete[] m_pSelection;
  m_pSelection = n > 1 ? new int[n]() : nullptr;
}

// The caller's old array is freed first, so pSelection must be null or come from new[]. The caller
// owns the copy, and gets null when there are no tiles to choose.
void CDtpPreview::CopySelectionTo(int*& pSelection) const {
  delete[] pSelection;
  pSelection = nullptr;
  if (m_pSelection == nullptr) return;
  pSelection = new int[m_nSplit];
  for (int i = 0; i < m_nSplit; i++) pSelection[i] = m_pSelection[i];
}

CSize CDtpPreview::PageSize() const {
  CDtpDocument* pDoc = GetDocument();
  CDtpPage* pPage = pDoc != nullptr ? pDoc->GetPage(0) : nullptr;
  return pPage != nullptr ? CSize(pPage->m_nWidth, pPage->m_nHeight) : CSize(0, 0);
}

void CDtpPreview::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  CSize page = PageSize();
  // A page without a size cannot be mapped, as a zero extent would be refused; the base class
  // prepares the context instead.
  if (GetDocument() == nullptr || page.cx <= 0 || page.cy <= 0) {
    CView::OnPrepareDC(pDC, pInfo);
    return;
  }
  CRect client;
  GetClientRect(&client);
  // Anisotropic mapping scales both axes on their own, so the page fills the pane exactly. A page
  // 2000 units wide in a pane of 200 pixels puts 10 units on each pixel.
  pDC->SetMapMode(MM_ANISOTROPIC);
  pDC->SetViewportExt(client.Width(), client.Height());
  pDC->SetWindowExt(page.cx, page.cy);
  pDC->SetViewportOrg(0, 0);
  pDC->SetWindowOrg(0, 0);
}

void CDtpPreview::OnDraw(CDC* pDC) {
  CDtpDocument* pDoc = GetDocument();
  CDtpPage* pPage = pDoc != nullptr ? pDoc->GetPage(0) : nullptr;
  if (pPage == nullptr) {
    // Nothing to show: an empty white pane.
    CRect client;
    GetClientRect(&client);
    ::FillRect(pDC->m_hDC, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    return;
  }
  HPALETTE hPalette = SkinPalette();
  HPALETTE hOldPalette =
      hPalette != nullptr ? ::SelectPalette(pDC->m_hDC, hPalette, ::GetActiveWindow() != m_hWnd) : nullptr;

  // The pane does not erase its background: the page paints all of it.
  CRect rectPage(0, 0, pPage->m_nWidth, pPage->m_nHeight);
  ::FillRect(pDC->m_hDC, &rectPage, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  // Whatever the page's objects leave selected or set in the context is undone before the tile
  // lines are drawn.
  int nSaved = pDC->SaveDC();
  pPage->Draw(pDC, nullptr);
  pDC->RestoreDC(nSaved);

  if (m_nSplit > 1) {
    CSize page(pPage->m_nWidth, pPage->m_nHeight);
    std::vector<int> xs, ys;
    PaneTileLines(m_nSplit, page, xs, ys);
    // Width 0 gives a line one pixel wide under any mapping; a width of 1 would be scaled as a
    // page unit.
    HPEN hPen = ::CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
    HGDIOBJ hOldPen = ::SelectObject(pDC->m_hDC, hPen);
    // XOR with white inverts what lies below, so the lines show on dark and light parts of the
    // page alike.
    int nOldRop = pDC->SetROP2(R2_XORPEN);
    for (int x : xs) {
      pDC->MoveTo(x, 0);
      pDC->LineTo(x, page.cy);
    }
    for (int y : ys) {
      pDC->MoveTo(0, y);
      pDC->LineTo(page.cx, y);
    }
    pDC->SetROP2(nOldRop);
    ::SelectObject(pDC->m_hDC, hOldPen);
    ::DeleteObject(hPen);

    DrawTileNumbers(pDC, PaneTiles(m_nSplit, page));
  }
  if (hOldPalette != nullptr) ::SelectPalette(pDC->m_hDC, hOldPalette, TRUE);
}

void CDtpPreview::DrawTileNumbers(CDC* pDC, const std::vector<PaneTile>& tiles) {
  if (tiles.empty()) return;
  HDC hDC = pDC->m_hDC;
  // The page's mapping would scale a font to a few page units, dots on the
  // screen: the numbers are set in the pane's own pixels.
  std::vector<CRect> places;
  // The first tile replaces both start values; the list is known not to be empty here.
  int nNarrowest = INT_MAX, nLowest = INT_MAX;
  for (const PaneTile& tile : tiles) {
    CRect place = tile.rect;
    ::LPtoDP(hDC, reinterpret_cast<POINT*>(&place), 2);
    // Tiles are converted while the page mapping is still set, hence before MM_TEXT below.
    // Normalizing keeps widths and heights positive for the minimums.
    place.NormalizeRect();
    places.push_back(place);
    nNarrowest = std::min(nNarrowest, (int)place.Width());
    nLowest = std::min(nLowest, (int)place.Height());
  }
  int nSaved = ::SaveDC(hDC);
  ::SetMapMode(hDC, MM_TEXT);
  // A lowest tile of 40 pixels gives 20, one of 100 is held at 28, and one of 12 is raised to 9.
  int nPixels = std::max(kNumberSmallest, std::min(kNumberLargest, nLowest / 2));
  HFONT hFont = CreateNumberFont(nPixels);
  HGDIOBJ hOldFont = ::SelectObject(hDC, hFont);
  char szWidest[16];
  // The tile count stands for the widest number, so one font size serves all tiles.
  wsprintfA(szWidest, "%d", (int)tiles.size());
  SIZE extent = {0, 0};
  ::GetTextExtentPoint32A(hDC, szWidest, lstrlenA(szWidest), &extent);
  if (extent.cx > nNarrowest - 4 && nPixels > kNumberSmallest) {
    // Shrinks the font in proportion. With 24 pixels, a text 40 wide and a narrowest tile of 34,
    // the result is 24 * 30 / 40 = 18. The old font is selected back first because a selected font
    // must not be deleted.
    int nFitting = std::max(kNumberSmallest, ::MulDiv(nPixels, std::max(1, nNarrowest - 4), (int)extent.cx));
    ::SelectObject(hDC, hOldFont);
    ::DeleteObject(hFont);
    hFont = CreateNumberFont(nFitting);
    ::SelectObject(hDC, hFont);
  }
  ::SetBkMode(hDC, TRANSPARENT);
  // Red with a white rim, so a number reads on a red or dark tile as well as
  // on white paper.
  for (size_t i = 0; i < tiles.size(); i++) {
    char szNumber[16];
    wsprintfA(szNumber, "%d", tiles[i].nNumber);
    // Passes 0 to 8 walk a 3 by 3 grid of one-pixel shifts for the rim, leaving out the centre at
    // pass 4; pass 5, for example, shifts by (1, 0). Pass 9 draws the red number last, on top of
    // the rim.
    for (int pass = 0; pass < 10; pass++) {
      const bool bInk = pass == 9;
      const int dx = bInk ? 0 : pass % 3 - 1, dy = bInk ? 0 : pass / 3 - 1;
      if (!bInk && dx == 0 && dy == 0) continue;
      CRect rect = places[i];
      rect.OffsetRect(dx, dy);
      ::SetTextColor(hDC, bInk ? kNumberInk : kNumberHalo);
      ::DrawTextA(hDC, szNumber, -1, &rect, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOCLIP);
    }
  }
  ::SelectObject(hDC, hOldFont);
  ::DeleteObject(hFont);
  ::RestoreDC(hDC, nSaved);
  // Chosen tiles inverted in page units, as a click inverts them.
  for (const PaneTile& tile : tiles)
    if (m_pSelection != nullptr && m_pSelection[tile.nNumber - 1] != 0) ::InvertRect(hDC, &tile.rect);
}

void CDtpPreview::OnLButtonDown(UINT, CPoint point) {
  if (m_nSplit > 1 && m_pSelection != nullptr) {
    CClientDC dc(this);
    // A fresh client context counts in pixels. The mapping used for painting is needed to turn the
    // click into page units and to invert the tile in the right place.
    OnPrepareDC(&dc);
    CPoint pagePoint = point;
    dc.DPtoLP(&pagePoint);
    CRect tile;
    int nEntry = PaneTileAt(m_nSplit, PageSize(), pagePoint, tile);
    if (nEntry >= 0) {
      // Inverting twice restores the pixels, so the screen follows the flag without a repaint.
      // Entry n - 1 belongs to the tile numbered n, the same rule DrawTileNumbers uses when it
      // paints the choice again.
      m_pSelection[nEntry] = m_pSelection[nEntry] != 0 ? 0 : 1;
      dc.InvertRect(&tile);
    }
  }
  Default();
}
