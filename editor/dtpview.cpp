/*
 * Paints one page of the document into a scrolling window, converts between window pixels and page
 * units, and keeps the list of selected objects. OnPrepareDC is the one source of the screen
 * mapping: painting, hit conversions and the off-screen bitmap all go through it, so they agree on
 * zoom, scroll position and centring. Zoom or page changes must be followed by ResetScrollSizes,
 * which also computes the fitted zoom. Selection marks are drawn by inverting pixels, so each
 * drawing toggles them and they must be taken off before the selection changes. Mouse messages go
 * to the tool of the current mode, then to default handling.
 */
#include "dtpview.h"

#include <cstdlib>

#include "dib.h"
#include "dtpdoc.h"
#include "dtptool.h"
#include "editor_res.h"
#include "graphobj.h"
#include "mainfrm.h"
#include "oleobj.h"
#include "viewmath.h"

IMPLEMENT_DYNCREATE(CDtpView, CScrollView)

namespace {

// Null when there is no main window or it is of another class, so callers test the result.
CMainFrame* MainFrame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

// The screen's logical resolution.
CSize ScreenDpi() {
  HDC hDC = ::GetDC(nullptr);
  CSize dpi(::GetDeviceCaps(hDC, LOGPIXELSX), ::GetDeviceCaps(hDC, LOGPIXELSY));
  ::ReleaseDC(nullptr, hDC);
  return dpi;
}

// A client DC with the view's mapping, given back when it goes.
class CPreparedDC : public CClientDC {
 public:
  explicit CPreparedDC(CDtpView* pView) : CClientDC(pView) { pView->OnPrepareDC(this); }
};

}  // namespace

CDtpView::CDtpView()
    : m_bActive(FALSE),
      m_nCurPage(0),
      m_fZoom(1.0f),
      m_bFitAll(FALSE),
      m_bTwoSided(FALSE),
      m_nPrintPass(0),
      m_nSplit(1),
      m_bSplitDoubled(FALSE),
      m_bCutLine(FALSE),
      m_pTileSelection(nullptr),
      m_nBatches(0),
      m_bBatchMapped(FALSE) {}

CDtpView::~CDtpView() {
  // A drag of this view can no longer be ended through it.
  if (CDtpTool::c_pDragView == this) CDtpTool::c_pDragView = nullptr;
  // The tile array belongs to the view and is freed; the selection holds plain pointers, and
  // emptying it deletes no object.
  FreeTileSelection();
  m_selection.RemoveAll();
}

void CDtpView::FreeTileSelection() {
  delete[] m_pTileSelection;
  // Cleared so that a second call, from OnInitialUpdate and later from the destructor, deletes
  // nothing twice.
  m_pTileSelection = nullptr;
}

CDtpDocument* CDtpView::GetDocument() const { return dynamic_cast<CDtpDocument*>(m_pDocument); }

CDtpPage* CDtpView::GetCurrentPage() {
  CDtpDocument* pDoc = GetDocument();
  return pDoc != nullptr && m_nCurPage >= 0 ? pDoc->GetPage(m_nCurPage) : nullptr;
}

BOOL CDtpView::PreCreateWindow(CREATESTRUCTA& cs) {
  // No background brush is given, so the system erases nothing before a paint and OnDraw has to
  // cover both page and surroundings. CS_DBLCLKS is needed for OnLButtonDblClk to be reached.
  cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS);
  return CScrollView::PreCreateWindow(cs);
}

// ----- mapping -------------------------------------------------------------------

void CDtpView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  // The base class sets the viewport origin from the scroll position. The code below changes
  // extents and the window origin but leaves that one alone, so scrolling stays in effect.
  CScrollView::OnPrepareDC(pDC, pInfo);
  if (pDC->IsPrinting()) {
    PreparePrintingDC(pDC, pInfo);
    return;
  }
  // Extents can be set freely only in this mode. 100 page units span ZoomedDpi pixels: where that
  // gives 96, an object 250 units wide covers 240 pixels.
  pDC->SetMapMode(MM_ANISOTROPIC);
  pDC->SetWindowExt(100, 100);
  CDtpPage* pPage = GetCurrentPage();
  if (pPage == nullptr) {
    pDC->SetViewportExt(100, 100);
    return;
  }
  pDC->SetViewportExt(ZoomedDpi(pDC->GetDeviceCaps(LOGPIXELSX), m_fZoom),
                      ZoomedDpi(pDC->GetDeviceCaps(LOGPIXELSY), m_fZoom));
  CRect client;
  GetClientRect(&client);
  // Converted with the extents just set, so window and page are compared in the same units. Only
  // width and height are used, which makes the origin in force at this point irrelevant.
  pDC->DPtoLP(&client);
  pDC->SetWindowOrg(CentringOffset(client.Width(), pPage->m_nWidth),
                    CentringOffset(client.Height(), pPage->m_nHeight));
}

CDC& CDtpView::MappingDC() {
  // Made at first use and compatible with the screen, so its LOGPIXELS values are those
  // OnPrepareDC would read from a window DC.
  if (m_dcMapping.m_hDC == nullptr) m_dcMapping.CreateCompatibleDC(nullptr);
  // Outside a batch the mapping is rebuilt for each conversion, because scroll, zoom, page or
  // window size may have changed since the last one. Within a batch the first conversion builds it
  // and the rest reuse it.
  if (m_nBatches == 0 || !m_bBatchMapped) {
    // From the state a new window DC has, as OnPrepareDC expects.
    m_dcMapping.SetMapMode(MM_TEXT);
    // With no page on show OnPrepareDC returns before setting the window origin, so one left from
    // an earlier page would shift the result.
    m_dcMapping.SetWindowOrg(0, 0);
    m_dcMapping.SetViewportOrg(0, 0);
    OnPrepareDC(&m_dcMapping);
    m_bBatchMapped = m_nBatches > 0;
  }
  return m_dcMapping;
}

void CDtpView::ClientToDocPoint(POINT& point) { MappingDC().DPtoLP(&point); }

void CDtpView::ClientToDocRect(RECT& rect) { MappingDC().DPtoLP(&rect); }

void CDtpView::DocToClientPoint(POINT& point) { MappingDC().LPtoDP(&point); }

void CDtpView::DocToClientRect(RECT& rect) { MappingDC().LPtoDP(&rect); }

// The caller owns the DC and must hand it back through ReleasePreparedDC, or a window DC is
// leaked.
CDC* CDtpView::GetPreparedDC() { return new CPreparedDC(this); }

void CDtpView::ReleasePreparedDC(CDC* pDC) { delete pDC; }

void CDtpView::InvalidateClientRect(const RECT& rect) {
  if (m_nBatches > 0)
    m_invalid.push_back(rect);
  else
    InvalidateRect(&rect, FALSE);
}

CDtpView::CUpdateBatch::CUpdateBatch(CDtpView* pView) : m_pView(pView) { pView->m_nBatches++; }

CDtpView::CUpdateBatch::~CUpdateBatch() {
  CDtpView* pView = m_pView;
  // Batches may nest; the inner ones just lower the count and the outermost one does the flushing.
  if (--pView->m_nBatches > 0) return;
  pView->m_bBatchMapped = FALSE;
  std::vector<CRect> invalid;
  // The gathered areas are taken out before the window test, so the view starts its next batch
  // with an empty list even when there is no window to invalidate.
  invalid.swap(pView->m_invalid);
  if (pView->m_hWnd == nullptr) return;
  // A few areas are repainted each on its own; many, as the one area around them all.
  constexpr size_t kSeparateAreas = 8;
  // Eight areas are invalidated one by one; a ninth turns them all into a single enclosing
  // rectangle.
  if (invalid.size() <= kSeparateAreas) {
    for (const CRect& rect : invalid) pView->InvalidateRect(&rect, FALSE);
    return;
  }
  // UnionRect ignores an empty rectangle, so starting from zeros does not pull the window's corner
  // into the result.
  CRect all(0, 0, 0, 0);
  for (const CRect& rect : invalid) all.UnionRect(&all, &rect);
  pView->InvalidateRect(&all, FALSE);
}

void CDtpView::ResetScrollSizes() {
  CDtpPage* pPage = GetCurrentPage();
  if (pPage == nullptr) {
    SetScrollSizes(MM_TEXT, CSize(0, 0));
    return;
  }
  CSize dpi = ScreenDpi();
  if (m_bFitAll) {
    CRect client;
    GetClientRect(&client);
    // Leaves ten pixels free on each side: a client area of 800 by 600 is fitted as 780 by 580.
    client.InflateRect(-10, -10);
    m_fZoom = FitZoom(client.Width(), client.Height(), pPage->m_nWidth, pPage->m_nHeight, dpi.cx, dpi.cy);
  }
  ScrollSizes sizes = PageScrollSizes(pPage->m_nWidth, pPage->m_nHeight, dpi.cx, dpi.cy, m_fZoom);
  // The sizes are given in pixels under MM_TEXT; the page's own scale is added by OnPrepareDC
  // after the base class has applied the scroll position.
  SetScrollSizes(MM_TEXT, sizes.total, sizes.page, sizes.line);
}

void CDtpView::SetZoom(float fZoom) {
  m_fZoom = fZoom;
  // Must be cleared before ResetScrollSizes, which would otherwise replace the zoom just set with
  // the fitted one.
  m_bFitAll = FALSE;
  ResetScrollSizes();
  Invalidate(TRUE);
}

void CDtpView::SetFitAll() {
  m_bFitAll = TRUE;
  ResetScrollSizes();
  Invalidate(TRUE);
}

// ----- document updates ------------------------------------------------------------

void CDtpView::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  // The state is set again here, not only in the constructor, because the framework can reuse a
  // view for another document.
  m_nCurPage = 0;
  m_fZoom = 1.0f;
  CDtpPage* pPage = GetCurrentPage();
  if (pPage != nullptr) {
    CRect client;
    GetClientRect(&client);
    CSize dpi = ScreenDpi();
    m_bFitAll = PageNeedsFit(client.Width(), client.Height(), pPage->m_nWidth, pPage->m_nHeight, dpi.cx, dpi.cy);
  } else {
    m_bFitAll = FALSE;
  }
  m_selection.RemoveAll();
  m_bTwoSided = FALSE;
  m_nPrintPass = 0;
  m_nSplit = 1;
  m_bSplitDoubled = FALSE;
  m_bCutLine = FALSE;
  FreeTileSelection();
  // Comes after the fit decision and the page index, since both feed the sizes.
  ResetScrollSizes();
  CDtpDocument* pDoc = GetDocument();
  CWnd* pMain = AfxGetMainWnd();
  if (pDoc != nullptr) pDoc->m_undo.SetMenuOwner(pMain != nullptr ? pMain->m_hWnd : nullptr, ID_EDIT_UNDO, ID_EDIT_REDO);
  LayoutTexts();
}

void CDtpView::LayoutTexts() {
  CDtpDocument* pDoc = GetDocument();
  if (pDoc == nullptr) return;
  // Covers all the document's pages, not just the one on show.
  for (int n = 0; n < pDoc->GetPageCount(); n++)
    if (CDtpPage* pPage = pDoc->GetPage(n)) pPage->LayoutTexts(this);
}

void CDtpView::OnUpdate(CView*, LPARAM lHint, CObject* pHint) {
  CDtpObj* pObj = dynamic_cast<CDtpObj*>(pHint);
  switch (lHint) {
    case kHintAll:
      Invalidate(FALSE);
      break;
    case kHintObject:
      if (pObj != nullptr) InvalidateObject(pObj);
      break;
    // Drawn at once rather than through a repaint. As marks are inverted, the same hint shows them
    // or removes them, depending on what is on screen; without an object it covers the whole
    // selection.
    case kHintTrackers: {
      CPreparedDC dc(this);
      if (pObj != nullptr)
        pObj->DrawTracker(&dc);
      else
        DrawTrackers(&dc);
      break;
    }
    case kHintGeometry: {
      CDtpPage* pPage = GetCurrentPage();
      if (pPage != nullptr) {
        CRect client;
        GetClientRect(&client);
        CSize dpi = ScreenDpi();
        // A page that has outgrown the window switches fitting on; one that now has room does not
        // switch it off, so a fitted view stays fitted.
        if (PageNeedsFit(client.Width(), client.Height(), pPage->m_nWidth, pPage->m_nHeight, dpi.cx, dpi.cy))
          m_bFitAll = TRUE;
      }
      ResetScrollSizes();
      LayoutTexts();
      Invalidate(FALSE);
      break;
    }
    default:
      break;
  }
}

// ----- painting ----------------------------------------------------------------------

void CDtpView::DrawTrackers(CDC* pDC) {
  // Objects whose handles fall outside what the DC may paint are passed by:
  // with thousands selected, a repaint of a part of the page would otherwise
  // invert tens of thousands of squares it cannot show. The handles' squares
  // reach a few pixels beyond the object's area.
  POINT reach[2] = {{0, 0}, {8, 8}};
  // Turns eight pixels into page units at the current zoom. Where 100 units span 192 pixels that
  // is about 4 units, and the added 1 makes up for rounding.
  pDC->DPtoLP(reach, 2);
  int dx = std::abs(reach[1].x - reach[0].x) + 1, dy = std::abs(reach[1].y - reach[0].y) + 1;
  std::vector<CDtpObj*> shown;
  for (POSITION pos = m_selection.GetHeadPosition(); pos != nullptr;) {
    auto* pObj = static_cast<CDtpObj*>(m_selection.GetNext(pos));
    // Without a view the area is used in page units, which RectVisible expects; InvalidateObject
    // passes the view and uses the result as client pixels.
    CRect area = pObj->GetInvalidRect(nullptr, nullptr);
    area.InflateRect(dx, dy);
    if (pDC->RectVisible(&area)) shown.push_back(pObj);
  }
  DrawTrackersOf(pDC, shown);
}

// Objects that give their handle points are gathered and inverted together at the end; one that
// returns FALSE draws its own tracker during the loop.
void CDtpView::DrawTrackersOf(CDC* pDC, const std::vector<CDtpObj*>& objects) {
  std::vector<POINT> points;
  for (CDtpObj* pObj : objects)
    if (!pObj->GetTrackerPoints(points)) pObj->DrawTracker(pDC);
  InvertHandleSquares(pDC->m_hDC, points);
}

void CDtpView::DrawPage(CDC* pDC, CDtpPage* pPage) {
  CRect rectPage(0, 0, pPage->m_nWidth, pPage->m_nHeight);
  CBrush white(RGB(255, 255, 255));
  pDC->FillRect(&rectPage, &white);
  // Whatever the objects change in the DC while drawing is undone before the page outline is
  // drawn.
  int nSaved = pDC->SaveDC();
  AfxGetApp()->DoWaitCursor(1);
  pPage->Draw(pDC, this);
  AfxGetApp()->DoWaitCursor(-1);
  pDC->RestoreDC(nSaved);
  // With a null brush Rectangle draws just the outline and leaves the finished page visible inside
  // it.
  CGdiObject* pOldBrush = pDC->SelectStockObject(NULL_BRUSH);
  pDC->Rectangle(&rectPage);
  if (pOldBrush != nullptr) pDC->SelectObject(pOldBrush);
}

BOOL CDtpView::CreateOffscreenBitmap(CBitmap& bitmap, CDC* pDC, int cx, int cy) {
  // Made from the target DC: a new memory DC holds a monochrome bitmap, and one compatible with it
  // would lose the colours.
  return bitmap.CreateCompatibleBitmap(pDC, cx, cy);
}

BOOL CDtpView::DrawBuffered(CDC* pDC, CPalette* pPalette, CDtpPage* pPage) {
  // The repaint area: the clip box and two pixels around it.
  CRect area;
  pDC->GetClipBox(&area);
  pDC->LPtoDP(&area);
  area.NormalizeRect();
  area.InflateRect(2, 2);
  CRect areaDev = area;
  CDC dcMem;
  // Failures return before anything has reached pDC, so OnDraw can paint the page directly
  // instead.
  if (areaDev.Width() <= 0 || areaDev.Height() <= 0 || !dcMem.CreateCompatibleDC(pDC)) return FALSE;
  CBitmap bitmap;
  if (!CreateOffscreenBitmap(bitmap, pDC, areaDev.Width(), areaDev.Height())) return FALSE;
  CBitmap* pOldBitmap = dcMem.SelectObject(&bitmap);
  CPalette* pOldPalette = pPalette != nullptr ? dcMem.SelectPalette(pPalette, !m_bActive) : nullptr;
  OnPrepareDC(&dcMem);
  CPoint org = dcMem.GetViewportOrg();
  // Shifts the mapping so the repaint area's corner falls on the bitmap's first pixel. With an
  // area starting at pixel 98, what would be at 98 on screen lands in column 0.
  dcMem.SetViewportOrg(org.x - areaDev.left, org.y - areaDev.top);
  ::SetBrushOrgEx(dcMem.m_hDC, -areaDev.left, -areaDev.top, nullptr);
  CRgn clip;
  clip.CreateRectRgn(0, 0, areaDev.Width(), areaDev.Height());
  dcMem.SelectClipRgn(&clip);

  DrawPage(&dcMem, pPage);

  // Only the page goes to the screen; the surroundings are painted there directly.
  CRect rectPage(0, 0, pPage->m_nWidth, pPage->m_nHeight);
  // Both DCs share one scale, so the same page coordinates serve as source and target. The whole
  // page is named, but the clipping of pDC limits the copy to the area being repainted.
  pDC->BitBlt(rectPage.left, rectPage.top, rectPage.Width(), rectPage.Height(), &dcMem, rectPage.left, rectPage.top,
              SRCCOPY);
  if (pOldPalette != nullptr) dcMem.SelectPalette(pOldPalette, TRUE);
  // The bitmap is destroyed before dcMem when the function ends, and GDI does not delete a bitmap
  // that is still selected.
  dcMem.SelectObject(pOldBitmap);
  return TRUE;
}

void CDtpView::DrawSurroundings(CDC* pDC, CPalette* pPalette, CDtpPage* pPage) {
  CRect client;
  GetClientRect(&client);
  CSize total = GetTotalSize();
  // Surroundings are painted when either direction has room: a total of 1200 by 500 in a client
  // area of 800 by 600 fills an area of 1200 by 600.
  if (total.cx >= client.Width() && total.cy >= client.Height()) return;
  pDC->SelectClipRgn(nullptr);
  // The page is cut out while the DC still works in page units, so this has to precede the switch
  // to MM_TEXT.
  if (pPage != nullptr) pDC->ExcludeClipRect(0, 0, pPage->m_nWidth, pPage->m_nHeight);
  int nSaved = pDC->SaveDC();
  pDC->SetWindowOrg(0, 0);
  // Pixels from here on, but the viewport origin is kept, so the background moves with the scroll
  // position.
  pDC->SetMapMode(MM_TEXT);
  CMainFrame* pFrame = MainFrame();
  HGLOBAL hBackground = pFrame != nullptr ? pFrame->GetBackground() : nullptr;
  CRect area(0, 0, total.cx > client.Width() ? total.cx : client.Width(),
             total.cy > client.Height() ? total.cy : client.Height());
  // A result of 0 from DibTile counts as not painted and falls back to plain grey, as does a
  // missing background.
  if (hBackground == nullptr ||
      DibTile(pDC->m_hDC, &area, hBackground, pPalette != nullptr ? (HPALETTE)*pPalette : nullptr) == 0) {
    CBrush grey(RGB(128, 128, 128));
    pDC->FillRect(&area, &grey);
  }
  pDC->RestoreDC(nSaved);
}

void CDtpView::OnDraw(CDC* pDC) {
  // The marks now on screen are removed; on the page the copy of the page
  // covers them anyway, so only those reaching outside it are inverted.
  if (CDtpPage* pPage = GetCurrentPage()) {
    int nSaved = pDC->SaveDC();
    pDC->ExcludeClipRect(0, 0, pPage->m_nWidth, pPage->m_nHeight);
    DrawTrackers(pDC);
    pDC->RestoreDC(nSaved);
  } else {
    DrawTrackers(pDC);
  }
  CMainFrame* pFrame = MainFrame();
  CPalette* pPalette = pFrame != nullptr ? pFrame->GetPalette() : nullptr;
  // The palette is realised as a background one unless this view is active, so an inactive view
  // does not take the system colours.
  CPalette* pOldPalette = pPalette != nullptr ? pDC->SelectPalette(pPalette, !m_bActive) : nullptr;
  CDtpPage* pPage = GetCurrentPage();
  if (pPage != nullptr && !DrawBuffered(pDC, pPalette, pPage)) {
    // No memory for the off-screen bitmap: the page is painted straight on the screen.
    int nSaved = pDC->SaveDC();
    DrawPage(pDC, pPage);
    pDC->RestoreDC(nSaved);
  }
  DrawSurroundings(pDC, pPalette, pPage);
  // DrawSurroundings may leave the page excluded from clipping; without this the marks below would
  // not appear on the page.
  pDC->SelectClipRgn(nullptr);
  if (pOldPalette != nullptr) pDC->SelectPalette(pOldPalette, TRUE);
  DrawTrackers(pDC);
}

// ----- selection -----------------------------------------------------------------------

POSITION CSelection::AddTail(CObject* pObj) {
  auto found = m_index.find(pObj);
  // A second entry for the same object would leave one behind after Remove and would make its
  // marks toggle twice.
  if (found != m_index.end()) return found->second;
  POSITION pos = CObList::AddTail(pObj);
  m_index.emplace(pObj, pos);
  return pos;
}

void CSelection::RemoveAll() {
  CObList::RemoveAll();
  m_index.clear();
}

BOOL CSelection::Remove(CObject* pObj) {
  auto found = m_index.find(pObj);
  if (found == m_index.end()) return FALSE;
  // The stored position takes the node out without a walk; it is read before the index entry
  // holding it is erased.
  CObList::RemoveAt(found->second);
  m_index.erase(found);
  return TRUE;
}

BOOL CDtpView::IsSelected(const CDtpObj* pObj) { return pObj != nullptr && m_selection.Contains(pObj); }

void CDtpView::Select(CDtpObj* pObj, BOOL bAdd) {
  if (!bAdd) {
    // Has to run while the list is still full: afterwards DrawTrackers would find no objects and
    // the old marks would stay on screen.
    OnUpdate(nullptr, kHintTrackers, nullptr);
    m_selection.RemoveAll();
  }
  // An object already selected is left alone, for drawing its tracker again would erase it. A null
  // object without bAdd simply empties the selection.
  if (pObj != nullptr && !IsSelected(pObj)) {
    m_selection.AddTail(pObj);
    OnUpdate(nullptr, kHintTrackers, pObj);
  }
}

void CDtpView::SelectWithinRect(const RECT& rectClient, BOOL bAdd) {
  if (!bAdd) Select(nullptr);
  CRect rect(rectClient);
  ClientToDocRect(rect);
  // A drag up or to the left gives swapped corners: (200,150) to (50,40) becomes (50,40) to
  // (200,150) before the test.
  rect.NormalizeRect();
  SelectMatching([&rect](CDtpObj* pObj) {
    // SelectMatching runs this test before it looks at the selection, so m_rectSaved is refreshed
    // for each object on the page, whether it meets the rectangle or not.
    pObj->m_rectSaved = pObj->m_rect;
    return pObj->Intersects(rect);
  });
}

void CDtpView::Deselect(CDtpObj* pObj) {
  // Inverting the tracker of an unselected object would draw marks instead of removing them.
  if (!IsSelected(pObj)) return;
  OnUpdate(nullptr, kHintTrackers, pObj);
  m_selection.Remove(pObj);
}

void CDtpView::RemoveFromSelection(CDtpObj* pObj) {
  // Unlike Deselect, this does not take the marks off the screen; that is left to a repaint.
  m_selection.Remove(pObj);
  // An object leaving the page does not stay open for editing in the view.
  if (auto* pOle = dynamic_cast<COleObj*>(pObj)) {
    COleClientItem* pItem = pOle->m_pClientItem;
    if (pItem != nullptr && pItem->IsInPlaceActive() && pItem->GetActiveView() == this) pItem->Close();
  }
}

void CDtpView::ClearSelection() { m_selection.RemoveAll(); }

void CDtpView::InvalidateObject(CDtpObj* pObj) { InvalidateClientRect(pObj->GetInvalidRect(nullptr, this)); }

BOOL CDtpView::HasMovableSelection(int n) {
  // The limit is exclusive: n = 1 asks for at least two objects.
  if (m_selection.GetCount() <= n) return FALSE;
  if (g_nCurDocKind != kDocSticker) return TRUE;
  for (POSITION pos = m_selection.GetHeadPosition(); pos != nullptr;) {
    CDtpObj* pObj = static_cast<CDtpObj*>(m_selection.GetNext(pos));
    // Only pictures are tested for the lock; other locked objects do not stop the move here.
    if (dynamic_cast<CPictureObj*>(pObj) != nullptr && pObj->IsLocked()) return FALSE;
  }
  return TRUE;
}

BOOL CDtpView::CanEditImages(CDtpObj* pObj) {
  auto isPagePicture = [](CObject* p) {
    auto* pPicture = dynamic_cast<CPictureObj*>(p);
    return pPicture != nullptr && (pPicture->GetFrameKind() == 1 || pPicture->GetFrameKind() == 2);
  };
  // A given object is judged alone and the selection is ignored; without one, a single page
  // picture in the selection refuses, and an empty selection is allowed.
  if (pObj != nullptr) return !isPagePicture(pObj);
  for (POSITION pos = m_selection.GetHeadPosition(); pos != nullptr;)
    if (isPagePicture(m_selection.GetNext(pos))) return FALSE;
  return TRUE;
}

int CDtpView::GetObjectIndex(CDtpObj* pObj) {
  CDtpPage* pPage = GetCurrentPage();
  if (pPage == nullptr) return 0;
  int n = 0;
  // Counts from 0 at the head of the list: of three objects the last gives 2 and one not on the
  // page gives 3. With no page the answer is 0, the same as for the first object.
  for (POSITION pos = pPage->m_objects.GetHeadPosition(); pos != nullptr; n++)
    if (pPage->m_objects.GetNext(pos) == pObj) return n;
  return n;
}

// ----- activation and input ----------------------------------------------------------

void CDtpView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
  CScrollView::OnActivateView(bActivate, pActivateView, pDeactiveView);
  // Repeated notices of the same state are dropped. Both sides are reduced to true or false first,
  // since a BOOL may hold any nonzero value.
  if ((bActivate != FALSE) == (m_bActive != FALSE)) return;
  m_bActive = bActivate;
  CMainFrame* pFrame = MainFrame();
  if (pFrame == nullptr) return;
  // On deactivation the buttons are hidden only if the main frame is still the active window, so
  // they stay when another window takes over.
  if (bActivate)
    pFrame->GetPageStatusBar().ShowPageButtons(TRUE);
  else if (::GetActiveWindow() == pFrame->m_hWnd)
    pFrame->GetPageStatusBar().ShowPageButtons(FALSE);
}

CDtpTool* CDtpView::MouseTool(BOOL bNeedPage) {
  if (!m_bActive || (bNeedPage && GetCurrentPage() == nullptr)) return nullptr;
  return CDtpTool::FindTool(CDtpTool::c_nMode);
}

void CDtpView::OnButtonDown(UINT nFlags, CPoint point) {
  if (CDtpTool* pTool = MouseTool(TRUE)) pTool->OnLButtonDown(this, nFlags, point);
  Default();
}

void CDtpView::OnLButtonUp(UINT nFlags, CPoint point) {
  if (CDtpTool* pTool = MouseTool(TRUE)) pTool->OnLButtonUp(this, nFlags, point);
  Default();
}

void CDtpView::OnLButtonDblClk(UINT nFlags, CPoint point) {
  if (CDtpTool* pTool = MouseTool(TRUE)) pTool->OnLButtonDblClk(this, nFlags, point);
  Default();
}

void CDtpView::OnMouseMove(UINT nFlags, CPoint point) {
  if (CDtpTool* pTool = MouseTool(FALSE)) pTool->OnMouseMove(this, nFlags, point);
  Default();
}

void CDtpView::OnRButtonUp(UINT nFlags, CPoint point) {
  // The right button acts on objects like the left one, then offers the
  // context menu of the select and rotate modes.
  CDtpTool* pTool = MouseTool(TRUE);
  if (pTool != nullptr) pTool->OnLButtonUp(this, nFlags, point);
  Default();
  // The mode is read after the tool has handled the click, so a mode changed by that click decides
  // whether the menu opens.
  if (pTool == nullptr || (CDtpTool::c_nMode != 0 && CDtpTool::c_nMode != 1)) return;
  CMenu menu;
  if (!menu.LoadMenu(IDR_CONTEXT_MENU)) return;
  // The popup belongs to menu, which is destroyed when this function returns, so the pointer must
  // not be kept.
  CMenu* pPopup = PrepareContextMenu(menu);
  if (pPopup == nullptr) return;
  UpdatePopupMenuState(this, pPopup);
  CPoint ptScreen = point;
  ClientToScreen(&ptScreen);
  TrackContextMenu(pPopup, ptScreen);
}

void CDtpView::OnSize(UINT nType, int cx, int cy) {
  CScrollView::OnSize(nType, cx, cy);
  // An item active in place keeps its place and its visible part.
  if (CDtpDocument* pDoc = GetDocument())
    if (COleClientItem* pActive = pDoc->GetInPlaceActiveItem(this)) pActive->SetItemRects();
  // The fitted zoom depends on the client size and is computed anew; a fixed zoom gives scroll
  // sizes that depend on the page alone.
  if (m_bFitAll) ResetScrollSizes();
}

void CDtpView::OnSetFocus(CWnd* pOldWnd) {
  // While an item is active in place with its tools, the keyboard is its.
  CDtpDocument* pDoc = GetDocument();
  COleClientItem* pActive = pDoc != nullptr ? pDoc->GetInPlaceActiveItem(this) : nullptr;
  // An item that is active without its tools does not get the focus; the view then keeps it
  // through the base class.
  if (pActive != nullptr && pActive->GetItemState() == COleClientItem::activeUIState) {
    if (CWnd* pWnd = pActive->GetInPlaceWindow()) {
      pWnd->SetFocus();
      return;
    }
  }
  CScrollView::OnSetFocus(pOldWnd);
}

void CDtpView::CloseInPlaceItem() {
  if (CDtpDocument* pDoc = GetDocument())
    if (COleClientItem* pActive = pDoc->GetInPlaceActiveItem(this)) pActive->Close();
}

void CDtpView::OnCancelEdit() {
  CloseInPlaceItem();
  ::ReleaseCapture();
  // The tool is looked up directly, not through MouseTool, so a cancel reaches it even when the
  // view is inactive or shows no page.
  if (CDtpTool* pTool = CDtpTool::FindTool(CDtpTool::c_nMode)) pTool->OnCancel();
}
