// The editing view's printing and its Print Option command.
#include "appcore.h"
#include "dtpdoc.h"
#include "dtpview.h"
#include "editor_res.h"
#include "printmath.h"
#include "printopt.h"
#include "skin.h"

namespace {

// An application object of another class, or none, gives the neutral factor 1.0.
float PageFactor() {
  auto* pCore = dynamic_cast<CDtpAppCore*>(AfxGetApp());
  return pCore != nullptr ? pCore->m_fPageFactor : 1.0f;
}

// What the printer tells of its paper; the escapes first, as the printer
// drivers of old answer them, else the device capabilities.
PrinterMetrics MetricsOf(HDC hDC) {
  PrinterMetrics metrics;
  metrics.dpiX = ::GetDeviceCaps(hDC, LOGPIXELSX);
  metrics.dpiY = ::GetDeviceCaps(hDC, LOGPIXELSY);
  metrics.horzRes = ::GetDeviceCaps(hDC, HORZRES);
  metrics.vertRes = ::GetDeviceCaps(hDC, VERTRES);
  POINT size = {0, 0}, offset = {0, 0};
  // QUERYESCSUPPORT takes the number of the escape in question as its input, so nQuery is data
  // here and must hold the number before each call. An escape is used only if the driver both
  // claims it and carries it out.
  int nQuery = GETPHYSPAGESIZE;
  if (::Escape(hDC, QUERYESCSUPPORT, sizeof nQuery, reinterpret_cast<LPCSTR>(&nQuery), nullptr) > 0 &&
      ::Escape(hDC, GETPHYSPAGESIZE, 0, nullptr, &size) > 0) {
    metrics.physWidth = size.x;
    metrics.physHeight = size.y;
  } else {
    metrics.physWidth = ::GetDeviceCaps(hDC, PHYSICALWIDTH);
    metrics.physHeight = ::GetDeviceCaps(hDC, PHYSICALHEIGHT);
  }
  // Asked separately from the paper size: a driver that answers only one of the two escapes gets
  // the other value from its device capabilities.
  nQuery = GETPRINTINGOFFSET;
  if (::Escape(hDC, QUERYESCSUPPORT, sizeof nQuery, reinterpret_cast<LPCSTR>(&nQuery), nullptr) > 0 &&
      ::Escape(hDC, GETPRINTINGOFFSET, 0, nullptr, &offset) > 0) {
    metrics.offsetX = offset.x;
    metrics.offsetY = offset.y;
  } else {
    metrics.offsetX = ::GetDeviceCaps(hDC, PHYSICALOFFSETX);
    metrics.offsetY = ::GetDeviceCaps(hDC, PHYSICALOFFSETY);
  }
  return metrics;
}

}  // namespace

// Page range and Selection flags are set before DoPreparePrinting, because the print dialog opened
// there shows them. Orientation comes after it, because only then is the chosen printer's DEVMODE
// known.
BOOL CDtpView::OnPreparePrinting(CPrintInfo* pInfo) {
  const BOOL bPoster = g_nCurDocKind == kDocPoster;
  pInfo->SetMinPage(1);
  pInfo->SetMaxPage(bPoster ? m_nSplit : 1);

  PRINTDLGA& pd = pInfo->m_pPD->m_pd;
  int nSelected = CountSelectedTiles(m_pTileSelection, m_nSplit);
  // Without a tile array the dialog's Selection choice is greyed. An array with no tile chosen
  // leaves the flags as they came.
  if (m_pTileSelection == nullptr) {
    pd.Flags |= PD_NOSELECTION;
  } else if (nSelected > 0) {
    pd.Flags |= PD_SELECTION;
    pd.Flags &= ~PD_NOSELECTION;
  }
  // With tiles chosen a poster has as many pages as chosen tiles, whatever the
  // dialog's choice: Selection prints the chosen tiles, All and a page range
  // the tiles of those numbers.
  if (bPoster && (pd.Flags & PD_SELECTION) != 0) pInfo->SetMaxPage(nSelected);

  // The preview's printer, or the print dialog; the printer's DC.
  if (!DoPreparePrinting(pInfo)) return FALSE;

  if (g_nCurDocKind == kDocCard) {
    // GetDevMode locks the global handle, so the block ends with GlobalUnlock. The NULL return has
    // no lock to give back.
    DEVMODEA* pDevMode = pInfo->m_pPD->GetDevMode();
    if (pDevMode == nullptr) return FALSE;
    // Subkinds 2 and 3 swap the rule: they print landscape one-sided and portrait two-sided, while
    // the other cards print portrait one-sided and landscape two-sided.
    BOOL bTurned = g_nCurDocSubKind == 2 || g_nCurDocSubKind == 3;
    BOOL bLandscape = bTurned ? !m_bTwoSided : m_bTwoSided;
    pDevMode->dmOrientation = bLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // A driver heeds dmOrientation only when its bit is set in dmFields.
    pDevMode->dmFields |= DM_ORIENTATION;
    // The dialog's DC was made with the settings of before: it learns the turn.
    if (pd.hDC != nullptr) ::ResetDCA(pd.hDC, pDevMode);
    ::GlobalUnlock(pd.hDevMode);
  }
  // A DC created at this point is built from the DEVMODE changed above, so it needs no reset.
  if (pd.hDC == nullptr && pInfo->m_pPD->CreatePrinterDC() == nullptr) return FALSE;

  pInfo->m_nNumPreviewPages = 1;
  pInfo->m_strPageDesc.LoadString(IDS_FW_PREVIEWPAGEDESC);
  return TRUE;
}

// Only gathers the inputs; ComputeSheetMapping does the arithmetic. Without a document the page
// size, printable size and margins keep the defaults of SheetLayout.
void CDtpView::PreparePrintingDC(CDC* pDC, CPrintInfo*) {
  // Must come before the extents are set, since GDI ignores SetWindowExtEx and SetViewportExtEx in
  // the fixed mapping modes.
  pDC->SetMapMode(MM_ANISOTROPIC);
  CDtpDocument* pDoc = GetDocument();
  SheetLayout layout;
  layout.nKind = g_nCurDocKind;
  layout.bHasPage = pDoc != nullptr && GetCurrentPage() != nullptr;
  if (pDoc != nullptr) {
    layout.printable = pDoc->GetPrintableSize();
    // Only the first page gives the size, whatever page is printed; a document without pages
    // leaves page0 at its default.
    if (CDtpPage* pFirst = pDoc->GetPage(0)) layout.page0 = CSize(pFirst->m_nWidth, pFirst->m_nHeight);
    layout.nMarginX = pDoc->m_nMarginX;
    layout.nMarginY = pDoc->m_nMarginY;
  }
  layout.bTwoSided = m_bTwoSided;
  layout.nPrintPass = m_nPrintPass;
  layout.nSplit = m_nSplit;
  layout.bSplitDoubled = m_bSplitDoubled;
  layout.fPageFactor = PageFactor();

  // A print preview records into a metafile: the printer is its reference DC.
  SheetMapping mapping = ComputeSheetMapping(layout, MetricsOf(pDC->m_hAttribDC));
  // Set, not offset: the print loop prepares every page twice.
  ::SetWindowExtEx(pDC->m_hDC, mapping.windowExt.cx, mapping.windowExt.cy, nullptr);
  ::SetViewportExtEx(pDC->m_hDC, mapping.viewportExt.cx, mapping.viewportExt.cy, nullptr);
  ::SetViewportOrgEx(pDC->m_hDC, mapping.viewportOrg.x, mapping.viewportOrg.y, nullptr);
  ::SetWindowOrgEx(pDC->m_hDC, mapping.windowOrg.x, mapping.windowOrg.y, nullptr);
}

void CDtpView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  CDtpDocument* pDoc = GetDocument();
  if (pDoc == nullptr) return;
  HDC hDC = pDC->m_hDC;
  // PrintPosterTile shifts the window origin and does not put it back, so it is kept here and
  // restored at the end.
  POINT orgSaved = {0, 0};
  ::GetWindowOrgEx(hDC, &orgSaved);
  ValidateRect(nullptr);  // no repaint of the view while it prints
  HPALETTE hPalette = SkinPalette();
  // The last argument forces the palette into the background while the view is not active. It is
  // deselected again below, as a palette must not stay selected in a DC that outlives this call.
  HPALETTE hOldPalette = hPalette != nullptr ? ::SelectPalette(hDC, hPalette, !m_bActive) : nullptr;

  if (m_bTwoSided) {
    if (m_nPrintPass == 1) {  // the front and back covers
      if (CDtpPage* pPage = pDoc->GetPage(0)) pPage->DrawOnSheet(pDC, this);
      if (CDtpPage* pPage = pDoc->GetPage(2)) pPage->DrawOnSheet(pDC, this);
    } else if (CDtpPage* pPage = pDoc->GetPage(1)) {
      pPage->DrawOnSheet(pDC, this);
    }
  } else if (pDoc->m_nKind == kDocPoster) {
    PrintPosterTile(pDC, pInfo);
  } else {
    pDoc->DrawAllPages(pDC, this);
  }

  if (hOldPalette != nullptr) ::SelectPalette(hDC, hOldPalette, TRUE);
  // ValidateRect above dropped any repaint that was waiting, so the view is told to update itself
  // now that printing is done.
  OnUpdate(nullptr, kHintAll, nullptr);
  ::SetWindowOrgEx(hDC, orgSaved.x, orgSaved.y, nullptr);
}

void CDtpView::PrintPosterTile(CDC* pDC, CPrintInfo* pInfo) {
  CDtpDocument* pDoc = GetDocument();
  CDtpPage* pPage = pDoc != nullptr ? pDoc->GetPage(0) : nullptr;
  if (pPage == nullptr) return;
  // Pages count from 1, as tiles do. Under Selection the page number is a place among the chosen
  // tiles: with tiles 2, 5 and 6 chosen, page 2 prints tile 5, while under All it prints tile 2.
  int nTile = (int)pInfo->m_nCurPage;
  if (pInfo->m_pPD->PrintSelection()) nTile = NthSelectedTile(m_pTileSelection, m_nSplit, nTile);
  CRect tile;
  if (!PosterTileRect(nTile, m_nSplit, m_bSplitDoubled, CSize(pPage->m_nWidth, pPage->m_nHeight), tile)) return;

  // Moving the window origin by the tile's corner brings that corner to where the page's own
  // corner would print. The clip is given in the same page coordinates and keeps neighbouring
  // tiles off the sheet.
  HDC hDC = pDC->m_hDC;
  ::OffsetWindowOrgEx(hDC, tile.left, tile.top, nullptr);
  ::IntersectClipRect(hDC, tile.left, tile.top, tile.right, tile.bottom);
  RECT box;
  ::GetClipBox(hDC, &box);
  // GetClipBox answers in page coordinates, so the box compares directly with the objects, and
  // those wholly outside it are not drawn.
  CRect clip(box);
  for (POSITION pos = pPage->m_objects.GetHeadPosition(); pos != nullptr;) {
    auto* pObj = static_cast<CDtpObj*>(pPage->m_objects.GetNext(pos));
    if (pObj != nullptr && pObj->Intersects(clip)) pObj->Draw(pDC, this, FALSE);
  }
  if (m_bCutLine) {
    // The corners are converted while the page mapping still holds. The frame is then drawn in
    // plain device units, and RestoreDC brings back mapping and brush. Rectangle leaves out its
    // right and bottom edge, which keeps all four lines inside the clip.
    POINT corners[2] = {{clip.left, clip.top}, {clip.right, clip.bottom}};
    ::LPtoDP(hDC, corners, 2);
    int nSaved = ::SaveDC(hDC);
    ::SetMapMode(hDC, MM_TEXT);
    ::SetWindowOrgEx(hDC, 0, 0, nullptr);
    ::SetViewportOrgEx(hDC, 0, 0, nullptr);
    ::SelectObject(hDC, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(hDC, corners[0].x, corners[0].y, corners[1].x, corners[1].y);
    ::RestoreDC(hDC, nSaved);
  }
  ::SelectClipRgn(hDC, nullptr);
}

void CDtpView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView) {
  CScrollView::OnEndPrintPreview(pDC, pInfo, point, pView);
}

void CDtpView::OnPrintOption() {
  CDtpDocument* pDoc = GetDocument();
  if (pDoc == nullptr) return;
  // The dialog works on copies, so leaving it with anything but OK changes nothing in the view.
  // The split travels as a list index, not as a tile count.
  CPrintOptionDlg dlg(this);
  dlg.m_bTwoSided = m_bTwoSided;
  dlg.m_nPass = m_nPrintPass;
  dlg.m_nSplitIndex = SplitIndexOf(m_nSplit);
  dlg.m_bCutLine = m_bCutLine;
  dlg.m_pDocument = pDoc;
  if (dlg.DoModal() != IDOK) return;
  ApplyPrintChoices(this, dlg.m_bTwoSided, dlg.m_nPass, dlg.m_nSplitIndex, dlg.m_bCutLine);
  pDoc->UpdateAllViews(nullptr, kHintGeometry);
}

void CDtpView::OnUpdatePrintOption(CCmdUI* pCmdUI) {
  CDtpDocument* pDoc = GetDocument();
  pCmdUI->Enable(pDoc != nullptr && pDoc->GetPageCount() > 0 && g_nCurDocKind != kDocCalendar);
}
