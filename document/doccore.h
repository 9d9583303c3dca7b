// The document's own state and rules, apart from the framework document that
// carries it: kinds, page size and margins, the page list, the label paper, the
// undo history and the calendar's year and month, and the page plans of new
// documents.
#pragma once

#include <vector>

#include "docbase.h"
#include "dtppage.h"
#include "fwcore.h"
#include "undo.h"

// The kind word of a document. Only posters, cards, calendars and stickers are
// ever created or opened; the other values occur only in files, which are refused.
enum DocKind {
  kDocNone = 0,
  kDocPoster = 1,
  kDocCard = 2,
  kDocStationery = 3,
  kDocEnvelope = 4,
  kDocCalendar = 5,
  kDocBusinessCard = 6,
  kDocSticker = 7,
  kDocTable = 8
};

// The kind and sub-kind the next page build uses (set by the new and open flows).
extern int g_nCurDocKind;
extern int g_nCurDocSubKind;

// Printer orientations as the printer settings hold them; kOrientLeave leaves them alone.
enum : short { kOrientLeave = 0, kOrientPortrait = DMORIENT_PORTRAIT, kOrientLandscape = DMORIENT_LANDSCAPE };

// Where page creation finds the default printer's settings.
class CPrinterSettingsSource {
 public:
  virtual ~CPrinterSettingsSource() = default;
  // Fetches the default printer's settings; FALSE when there are none.
  virtual BOOL FetchDefaults() = 0;
  virtual void SetOrientation(short nOrientation) = 0;
};

struct PageSpec {
  CSize size;
  CPoint origin;
  BOOL bUpsideDown;
};

struct PagePlan {
  std::vector<PageSpec> pages;
  short orientation = kOrientLeave;
};

// The pages of a new document of a kind and sub-kind on a printable area.
PagePlan PlanPages(int nKind, int nSubKind, BOOL bDesignMode, CSize printable, int nMarginX, int nMarginY);

// The printer orientation for printing a document of a kind and sub-kind.
short DocumentOrientation(int nKind, int nSubKind, BOOL bTwoSided, BOOL bSplitDoubled);

// Label paper in millimetres to page units (x 3.937008, truncated). FALSE, and
// nothing changed, for sizes that are not finite or lie outside 1..kMaxLabelPaperMm.
constexpr float kMaxLabelPaperMm = 2000.0f;
BOOL LabelPaperToPageSize(float fWidthMm, float fHeightMm, CSize& size);

class CDtpDocCore : public CDtpDocBase {
 public:
  CDtpDocCore();
  ~CDtpDocCore() override;  // deletes every page and object and the undo history

  // Page n (from 0), or NULL when there is none.
  CDtpPage* GetPage(int n);
  int GetPageCount() const { return m_pages.GetCount(); }
  // The paper size less the margins on both sides.
  CSize GetPrintableSize() const;
  // Builds the pages of a new document from g_nCurDocKind and g_nCurDocSubKind;
  // sets the printer orientation when the printer has settings.
  void CreatePages(CPrinterSettingsSource* pPrinter, BOOL bDesignMode);
  // Deletes every object (each after its OnRemove) and every page, and empties
  // the undo history.
  void DeletePages();
  // The paper part of applying a label layout: page size from the paper, no
  // margins, page 0 the whole paper. FALSE, and nothing changed, for paper that
  // is not a sane size. Sets the label-layout-set flag; *pWasSet gets its former value.
  BOOL ApplyLabelPaper(float fWidthMm, float fHeightMm, BOOL* pWasSet);
  // Year/Month is offered for a calendar document with pages.
  BOOL CanChangeYearMonth() const;

  // Swaps the calendar's year and month with *pYear, *pMonth and regenerates it.
  void SetYearMonth(int* pYear, int* pMonth) override;
  // Builds the calendar for the year and month (the replay ones while replaying).
  virtual void RegenerateCalendar();
  // Empties the selections of the document's views.
  virtual void ClearSelections() {}

  BOOL m_bLabelLayoutSet;
  int m_nKind;
  int m_nSubKind;
  int m_nPageWidth;
  int m_nPageHeight;
  int m_nMarginX;
  int m_nMarginY;
  CObList m_pages;
  CString m_strDescription;
  DWORD m_dwReserved;
  CUndoManager m_undo;
  BOOL m_bReplay;
  int m_nReplayYear;
  int m_nReplayMonth;
  int m_nCalendarYear;
  int m_nCalendarMonth;  // 0 = January
  BOOL m_bFreshCalendar;
  // The layout the document was made from (category key and file name), so
  // that Open Template starts on it; not stored in the file.
  CString m_strCategory;
  CString m_strTemplate;
};
