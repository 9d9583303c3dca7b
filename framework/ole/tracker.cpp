// The rectangle tracker's picture: border and hatching in device pixels.
#include "ole/fwolecli.h"

void CRectTracker::Draw(CDC* pDC) const {
  if (pDC == nullptr || pDC->m_hDC == nullptr) return;
  HDC hdc = pDC->m_hDC;
  // The rectangle is in device units whatever mapping the caller left.
  int nSaved = ::SaveDC(hdc);
  ::SetMapMode(hdc, MM_TEXT);
  ::SetViewportOrgEx(hdc, 0, 0, nullptr);
  ::SetWindowOrgEx(hdc, 0, 0, nullptr);
  // Works on a copy, since Draw is const and a rectangle dragged inside out has its sides swapped
  // here: left 50, right 10 becomes 10 and 50.
  CRect rect = m_rect;
  rect.NormalizeRect();
  ::SetBkMode(hdc, TRANSPARENT);
  if ((m_nStyle & (solidLine | dottedLine)) != 0) {
    // Dotted wins when both line styles are set. Width 0 gives a pen one pixel wide. It is
    // replaced by a stock pen before it is deleted, as a selected pen must not be deleted.
    HPEN hPen = ::CreatePen((m_nStyle & dottedLine) != 0 ? PS_DOT : PS_SOLID, 0, RGB(0, 0, 0));
    ::SelectObject(hdc, hPen);
    ::SelectObject(hdc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(hdc, rect.left, rect.top, rect.right, rect.bottom);
    ::SelectObject(hdc, ::GetStockObject(BLACK_PEN));
    ::DeleteObject(hPen);
  }
  if ((m_nStyle & (hatchInside | hatchedBorder)) != 0) {
    // One brush serves both hatchings, and its origin is the rectangle's corner, so the pattern
    // moves along with the rectangle.
    HBRUSH hHatch = ::CreateHatchBrush(HS_BDIAGONAL, RGB(0, 0, 0));
    ::SetBrushOrgEx(hdc, rect.left, rect.top, nullptr);
    if ((m_nStyle & hatchInside) != 0) {
      // Leaves the outermost pixels to the border line.
      CRect inside = rect;
      inside.DeflateRect(1, 1);
      ::FillRect(hdc, &inside, hHatch);
    }
    if ((m_nStyle & hatchedBorder) != 0) {
      // A band four pixels wide outside the rectangle.
      const int kBand = 4;
      // The top and bottom bands include the corners and the side bands lie between them, so none
      // overlap. For (10, 10, 50, 40) they are (6, 6, 54, 10), (6, 40, 54, 44), (6, 10, 10, 40)
      // and (50, 10, 54, 40).
      CRect bands[4] = {CRect(rect.left - kBand, rect.top - kBand, rect.right + kBand, rect.top),
                        CRect(rect.left - kBand, rect.bottom, rect.right + kBand, rect.bottom + kBand),
                        CRect(rect.left - kBand, rect.top, rect.left, rect.bottom),
                        CRect(rect.right, rect.top, rect.right + kBand, rect.bottom)};
      for (const CRect& band : bands) ::FillRect(hdc, &band, hHatch);
    }
    ::DeleteObject(hHatch);
  }
  ::RestoreDC(hdc, nSaved);
}
