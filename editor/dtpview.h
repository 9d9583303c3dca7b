// The editing view: one page of the document at a zoom, centred when it is
// smaller than the window, painted through an off-screen bitmap, with the
// selection of drawing objects and the mouse handed to the current tool.
#pragma once

#include "docbase.h"
#include "framework.h"

class CDtpDocument;
class CDtpObj;
class CDtpPage;
class CDtpTool;

// Update hints of the document's views.
enum ViewHint { kHintAll = 0, kHintObject = 1, kHintTrackers = 2, kHintGeometry = 4 };

class CDtpView : public CScrollView, public CDtpViewBase {
  DECLARE_DYNCREATE(CDtpView)
 public:
  CDtpView();
  ~CDtpView() override;

  CDtpDocument* GetDocument() const;

  // CDtpViewBase
  CDtpPage* GetCurrentPage() override;
  void DocToClientPoint(POINT& point) override;
  void ClientToDocRect(RECT& rect) override;
  CDC* GetPreparedDC() override;
  void ReleasePreparedDC(CDC* pDC) override;
  BOOL IsSelected(const CDtpObj* pObj) override;
  void InvalidateClientRect(const RECT& rect) override;
  void RemoveFromSelection(CDtpObj* pObj) override;
  void ClearSelection() override;
  CObList* GetSelectionList() override { return &m_selection; }
  BOOL IsCutLineOn() override { return m_bCutLine; }

  void ClientToDocPoint(POINT& point);
  void DocToClientRect(RECT& rect);

  // Selection: without bAdd the old selection's trackers are erased and it is
  // emptied; a given object not yet selected is appended and its tracker drawn.
  void Select(CDtpObj* pObj, BOOL bAdd = FALSE);
  // Every object of the page meeting the client rectangle.
  void SelectWithinRect(const RECT& rectClient, BOOL bAdd = FALSE);
  void Deselect(CDtpObj* pObj);
  void InvalidateObject(CDtpObj* pObj);
  // More than n objects selected and, in a sticker document, none locked.
  BOOL HasMovableSelection(int n);
  // FALSE for a backdrop or page-frame picture (any selected one when NULL).
  BOOL CanEditImages(CDtpObj* pObj);
  // The object's place in the current page's list; the count when absent.
  int GetObjectIndex(CDtpObj* pObj);
  void LayoutTexts();
  // The fitted zoom when fitting, then the scroll sizes.
  void ResetScrollSizes();
  // A fixed zoom (fitting off), or fitting; the window is repainted.
  void SetZoom(float fZoom);
  void SetFitAll();

  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  void OnInitialUpdate() override;
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  void OnBeginPrinting(CDC*, CPrintInfo*) override {}
  void OnEndPrinting(CDC*, CPrintInfo*) override {}

  CObList m_selection;
  BOOL m_bActive;
  int m_nCurPage;
  float m_fZoom;
  BOOL m_bFitAll;
  BOOL m_bTwoSided;
  int m_nPrintPass;
  int m_nSplit;
  BOOL m_bSplitDoubled;
  BOOL m_bCutLine;
  int* m_pTileSelection;

 protected:
  // The off-screen bitmap of a repaint; FALSE when there is no memory for it.
  virtual BOOL CreateOffscreenBitmap(CBitmap& bitmap, CDC* pDC, int cx, int cy);
  // Painting through the off-screen bitmap; FALSE when it could not be made.
  BOOL DrawBuffered(CDC* pDC, CPalette* pPalette, CDtpPage* pPage);
  void DrawPage(CDC* pDC, CDtpPage* pPage);
  void DrawSurroundings(CDC* pDC, CPalette* pPalette, CDtpPage* pPage);
  void DrawTrackers(CDC* pDC);
  void FreeTileSelection();

  // The tool that gets the mouse: only while the view is active, and for
  // everything but moves only while a page is on show. NULL otherwise.
  CDtpTool* MouseTool(BOOL bNeedPage);
  void OnButtonDown(UINT nFlags, CPoint point);
  void OnLButtonDown(UINT nFlags, CPoint point) { OnButtonDown(nFlags, point); }
  void OnRButtonDown(UINT nFlags, CPoint point) { OnButtonDown(nFlags, point); }
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnRButtonUp(UINT nFlags, CPoint point);
  void OnSize(UINT nType, int cx, int cy);
  void OnCancelEdit();
  // The tool modes.
  void OnSelectMode();
  void OnUpdateSelectMode(CCmdUI* pCmdUI);
  void OnRotateMode();
  void OnUpdateRotateMode(CCmdUI* pCmdUI);
  // The page-name pane: the name of the page on show.
  void OnUpdatePageIndicator(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};
