/*
 * Fits a picture into a larger rectangle, the alignment's remainder by 3 choosing the column and
 * its quotient the row.
 */
#include "picture.h"

IMPLEMENT_DYNAMIC(CImage, CObject)

void AlignPictureRect(RECT* pRect, int nWidth, int nHeight, int nAlignment) {
  const int spareX = (pRect->right - pRect->left) - nWidth;
  const int spareY = (pRect->bottom - pRect->top) - nHeight;
  int left = pRect->left, top = pRect->top;
  // Alignment 5 gives column 2 and row 1: flush right, centred vertically.
  switch (nAlignment % 3) {
    case 1: left += spareX / 2; break;
    case 2: left += spareX; break;
    default: break;
  }
  switch (nAlignment / 3) {
    case 1: top += spareY / 2; break;
    case 2: top += spareY; break;
    default: break;
  }
  pRect->left = left;
  pRect->top = top;
  pRect->right = left + nWidth;
  pRect->bottom = top + nHeight;
}
