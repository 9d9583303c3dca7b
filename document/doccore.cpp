/*
 * Plans the page panels of a new document by kind and sub-kind, builds and frees the page objects,
 * and keeps the paper size, margins and calendar date. CreatePages copies the two kind globals
 * into the document, has PlanPages divide the printable area and turns the specs into owned pages,
 * so globals, paper and margins must be set first. DeletePages takes the pages down again and also
 * runs from the destructor. A date change passes through the replay fields while m_bReplay is set.
 */
#include "doccore.h"

#include <math.h>

#include "calendar.h"

int g_nCurDocKind = kDocNone;
int g_nCurDocSubKind = 0;

namespace {

constexpr float kUnitsPerMm = 3.937008f;

PageSpec Page(int width, int height, int x, int y, BOOL upsideDown) {
  return PageSpec{CSize(width, height), CPoint(x, y), upsideDown};
}

// One page on the whole printable area, turned for landscape paper.
void SinglePage(PagePlan& plan, int width, int height, bool landscape) {
  plan.pages = {landscape ? Page(height, width, 0, 0, FALSE) : Page(width, height, 0, 0, FALSE)};
  plan.orientation = landscape ? kOrientLandscape : kOrientPortrait;
}

}  // namespace

PagePlan PlanPages(int nKind, int nSubKind, BOOL bDesignMode, CSize printable, int mX, int mY) {
  PagePlan plan;
  const int W = printable.cx, H = printable.cy;
  const int w2 = W / 2, h2 = H / 2;
  switch (nKind) {
    // Panels keep clear of the fold. With the default paper and margins the printable area is 777
    // x 1069, so w2 is 388 and a panel 363 wide; the left one ends at x 363 and the right one
    // starts at 413, 2 * mX apart.
    case kDocCard: {
      // Front, inside and back of a folded card; sub-kinds 2 and 3 turn the sheet.
      std::vector<PageSpec> panels;
      switch (nSubKind) {
        case 0:
          panels = {Page(w2 - mX, h2 - mY, 0, 0, TRUE), Page(w2 - mX, h2 - mY, w2 + mX, h2 + mY, FALSE),
                    Page(w2 - mX, h2 - mY, w2 + mX, 0, TRUE)};
          break;
        case 1:
          panels = {Page(w2 - mX, h2 - mY, 0, 0, TRUE), Page(2 * w2, h2 - mY, 0, h2 + mY, FALSE),
                    Page(w2 - mX, h2 - mY, w2 + mX, 0, TRUE)};
          break;
        case 2:
          panels = {Page(h2 - mY, w2 - mX, 0, 0, TRUE), Page(h2 - mY, w2 - mX, h2 + mY, w2 + mX, FALSE),
                    Page(h2 - mY, w2 - mX, 0, w2 + mX, FALSE)};
          break;
        case 3:
          panels = {Page(h2 - mY, w2 - mX, 0, 0, TRUE), Page(h2 - mY, 2 * w2, h2 + mY, 0, FALSE),
                    Page(h2 - mY, w2 - mX, 0, w2 + mX, FALSE)};
          break;
        default:
          return plan;  // no page, orientation left alone
      }
      plan.orientation = nSubKind >= 2 ? kOrientLandscape : kOrientPortrait;
      // Index 1 is the inside panel in all four layouts and must stay so, since design mode keeps
      // that panel alone, upright and at the origin.
      if (bDesignMode)
        plan.pages = {Page(panels[1].size.cx, panels[1].size.cy, 0, 0, FALSE)};
      else
        plan.pages = panels;
      break;
    }
    case kDocCalendar:
      SinglePage(plan, W, H, (nSubKind & 1) != 0);
      break;
    case kDocPoster:
    case kDocSticker:
      SinglePage(plan, W, H, nSubKind == 1);
      break;
    default:
      break;
  }
  return plan;
}

short DocumentOrientation(int nKind, int nSubKind, BOOL bTwoSided, BOOL bSplitDoubled) {
  bool landscape = false;
  switch (nKind) {
    case kDocCard:
      landscape = nSubKind == 2 || nSubKind == 3;
      if (bTwoSided) landscape = !landscape;
      break;
    case kDocPoster:
      // The two conditions cancel out: a sub-kind 1 poster with a doubled split comes out
      // portrait, a sub-kind 0 one landscape.
      landscape = (nSubKind == 1) != (bSplitDoubled != FALSE);
      break;
    case kDocCalendar:
      landscape = nSubKind == 1 || nSubKind == 3;
      break;
    case kDocSticker:
      landscape = nSubKind == 1;
      break;
    default:
      break;
  }
  return landscape ? kOrientLandscape : kOrientPortrait;
}

BOOL LabelPaperToPageSize(float fWidthMm, float fHeightMm, CSize& size) {
  auto sane = [](float mm) { return isfinite(mm) && mm >= 1.0f && mm <= kMaxLabelPaperMm; };
  // Both sides are checked before size is written, and the range keeps the casts within int. 210 x
  // 297 mm gives 826 x 1169.
  if (!sane(fWidthMm) || !sane(fHeightMm)) return FALSE;
  size = CSize((int)(fWidthMm * kUnitsPerMm), (int)(fHeightMm * kUnitsPerMm));
  return TRUE;
}

CDtpDocCore::CDtpDocCore()
    : m_bLabelLayoutSet(FALSE), m_nKind(kDocNone), m_nSubKind(0), m_nPageWidth(827),
      m_nPageHeight(1169), m_nMarginX(25), m_nMarginY(50), m_pages(10), m_dwReserved(0), m_undo(kUndoDepth),
      m_bReplay(FALSE), m_bFreshCalendar(FALSE) {
  m_undo.m_nMaxDepth = 1;  // the document keeps one undoable step
  SYSTEMTIME today;
  GetLocalTime(&today);
  m_nCalendarYear = m_nReplayYear = today.wYear;
  m_nCalendarMonth = m_nReplayMonth = today.wMonth - 1;
}

CDtpDocCore::~CDtpDocCore() { DeletePages(); }

CDtpPage* CDtpDocCore::GetPage(int n) {
  POSITION pos = m_pages.FindIndex(n);
  return pos != nullptr ? static_cast<CDtpPage*>(m_pages.GetAt(pos)) : nullptr;
}

CSize CDtpDocCore::GetPrintableSize() const {
  return CSize(m_nPageWidth - 2 * m_nMarginX, m_nPageHeight - 2 * m_nMarginY);
}

void CDtpDocCore::CreatePages(CPrinterSettingsSource* pPrinter, BOOL bDesignMode) {
  m_nKind = g_nCurDocKind;
  m_nSubKind = g_nCurDocSubKind;
  m_strDescription.Empty();
  BOOL hasSettings = pPrinter != nullptr && pPrinter->FetchDefaults();
  PagePlan plan = PlanPages(m_nKind, m_nSubKind, bDesignMode, GetPrintableSize(), m_nMarginX, m_nMarginY);
  // Pages go to the tail in plan order, so the list must be empty beforehand for GetPage(0) to
  // find the plan's first page.
  for (const PageSpec& planned : plan.pages) {
    CDtpPage* pPage = new CDtpPage(planned.size.cx, planned.size.cy, planned.origin, planned.bUpsideDown);
    pPage->m_pDocument = this;
    m_pages.AddTail(pPage);
  }
  if (hasSettings && plan.orientation != kOrientLeave) pPrinter->SetOrientation(plan.orientation);
}

void CDtpDocCore::DeletePages() {
  // The history goes first: its actions point at objects on the pages.
  m_undo.Reset();
  while (!m_pages.IsEmpty()) {
    CDtpPage* pPage = static_cast<CDtpPage*>(m_pages.RemoveHead());
    if (pPage == nullptr) continue;
    pPage->DeleteObjects();
    delete pPage;
  }
}

BOOL CDtpDocCore::ApplyLabelPaper(float fWidthMm, float fHeightMm, BOOL* pWasSet) {
  CSize paper;
  if (!LabelPaperToPageSize(fWidthMm, fHeightMm, paper)) return FALSE;
  if (pWasSet != nullptr) *pWasSet = m_bLabelLayoutSet;
  m_bLabelLayoutSet = TRUE;
  m_nPageWidth = paper.cx;
  m_nPageHeight = paper.cy;
  // Margins are cleared before GetPrintableSize runs, so page 0 gets the full paper: 100 x 50 mm
  // becomes 393 x 196.
  m_nMarginX = m_nMarginY = 0;
  if (CDtpPage* pPage = GetPage(0)) {
    CSize printable = GetPrintableSize();
    pPage->SetSize(printable.cx, printable.cy);
  }
  return TRUE;
}

BOOL CDtpDocCore::CanChangeYearMonth() const { return !m_pages.IsEmpty() && g_nCurDocKind == kDocCalendar; }

// The requested date is saved before the caller's variables receive the old one. From 2024/0, a
// call with 2024/5 puts 2024/5 in the replay fields and 2024/0 in the variables, so passing them
// again asks for the former date.
void CDtpDocCore::SetYearMonth(int* pYear, int* pMonth) {
  m_bReplay = TRUE;
  m_nReplayYear = *pYear;
  m_nReplayMonth = *pMonth;
  *pYear = m_nCalendarYear;
  *pMonth = m_nCalendarMonth;
  RegenerateCalendar();
  m_bReplay = FALSE;
}

void CDtpDocCore::RegenerateCalendar() {
  if (RebuildCalendarPage(this, AfxGetMainWnd())) return;
  // When the page was not rebuilt, a replay still has to take the new date over; outside a replay
  // the date stays as it is.
  if (m_bReplay) {
    m_nCalendarYear = m_nReplayYear;
    m_nCalendarMonth = m_nReplayMonth;
  }
}
