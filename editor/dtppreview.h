// The page preview pane: page 0 of a document scaled into a small child
// window, with a poster's tiles drawn over it and chosen by clicking them. The
// Print Option dialog, the layout gallery and the document file dialog use it;
// only the Print Option dialog gives it tiles.
#pragma once

#include <vector>

#include "framework.h"

class CDtpDocument;
struct PaneTile;

class CDtpPreview : public CView {
  DECLARE_DYNAMIC(CDtpPreview)
 public:
  // A visible, bordered child of pParent on rect (its client coordinates),
  // control id 0xE900, without a document until one adds it as a view. The
  // pane deletes itself when its window goes.
  CDtpPreview(const RECT& rect, CWnd* pParent);
  ~CDtpPreview() override;

  CDtpDocument* GetDocument() const;
  // n tiles, none chosen (no choice at all for n <= 1).
  void SetSplitCount(int n);
  // Frees what pSelection holds and gives it a copy of the tile choice, or
  // NULL when the pane has none.
  void CopySelectionTo(int*& pSelection) const;

  // Page 0 fills the pane.
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  // Page 0, the tile lines and the tile numbers, chosen tiles inverted.
  void OnDraw(CDC* pDC) override;

  int m_nSplit;
  int* m_pSelection;  // m_nSplit entries of 0 or 1, or NULL

 protected:
  CSize PageSize() const;
  // Each tile's number in its middle, chosen tiles inverted.
  void DrawTileNumbers(CDC* pDC, const std::vector<PaneTile>& tiles);
  // The pane is nobody's frame view: no frame to register with, no activation.
  int OnCreate(LPCREATESTRUCT lpcs) { return CWnd::OnCreate(lpcs); }
  int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
    return CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  }
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  // A click on a tile toggles its choice; clicks beside the tiles do nothing.
  void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
