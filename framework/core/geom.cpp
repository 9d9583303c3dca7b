// Rectangle operations that need more than one line.
#include <algorithm>

#include "core/fwgeom.h"

// Computes ordered, intersected and united rectangles from the edges; intersection and union store
// an empty result as all zeros.
void CRect::NormalizeRect() {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
}

BOOL CRect::IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2) {
  CRect r(std::max(lpRect1->left, lpRect2->left), std::max(lpRect1->top, lpRect2->top),
          std::min(lpRect1->right, lpRect2->right), std::min(lpRect1->bottom, lpRect2->bottom));
  // Rectangles that do not meet give crossed edges, such as left 30 and right 20, which count as
  // empty.
  if (r.IsRectEmpty()) r.SetRectEmpty();
  *this = r;
  return !IsRectEmpty();
}

BOOL CRect::UnionRect(LPCRECT lpRect1, LPCRECT lpRect2) {
  // Working on copies lets either argument be this rectangle itself.
  CRect r1(lpRect1);
  CRect r2(lpRect2);
  if (r1.IsRectEmpty()) {
    *this = r2;
  } else if (r2.IsRectEmpty()) {
    *this = r1;
  } else {
    SetRect(std::min(r1.left, r2.left), std::min(r1.top, r2.top), std::max(r1.right, r2.right),
            std::max(r1.bottom, r2.bottom));
  }
  if (IsRectEmpty()) SetRectEmpty();
  return !IsRectEmpty();
}
