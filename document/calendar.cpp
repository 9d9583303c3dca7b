/*
 * Moves a calendar page to another month and lays its days out again. RebuildCalendarPage surveys
 * the page's captions and month calendars, takes a replayed month or asks for one, then walks the
 * page: day objects are listed for removal, other dated objects are shifted. The old day objects
 * supply the frame and the templates from which CDtpCalendar's builders append new ones, placed by
 * CalendarMetrics and DayCell. The survey has to precede every change, and the templates must
 * outlive the builders. Months are 0-based in the dialog and CDtpCalendar but 1-based in the
 * page's objects.
 */
#include "calendar.h"

#include <limits.h>

#include <algorithm>

#include "doccore.h"

#include "calmonth.h"
#include "drawimage.h"
#include "drawtext.h"
#include "drawtitle.h"
#include "dtppage.h"
#include "objdialogs.h"
#include "undo.h"

namespace {

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char* const kShortMonthNames[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
const char* const kWeekHeaders[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

// A string missing from the resources and one that is present but empty both give way to the
// built-in text.
CString LoadOr(UINT nID, const char* fallback) {
  CString text;
  if (!text.LoadString(nID) || text.IsEmpty()) text = fallback;
  return text;
}

}  // namespace

CString FormatYear(int n) {
  CString text;
  if (n >= 0 && n <= 9999) text.Format("%d", n);
  return text;
}

CString FormatMonth(int nMonth, int nStyle) {
  CString text;
  if (nMonth < 1 || nMonth > 12) return text;
  switch (nStyle) {
    case 0: text.Format("%d", nMonth); break;
    case 1: text = kShortMonthNames[nMonth - 1]; break;
    case 2: text = kMonthNames[nMonth - 1]; break;
    default: break;
  }
  return text;
}

CString MonthName(int nMonth0) {
  if (nMonth0 < 0 || nMonth0 > 11) return CString();
  // The string table is used here, whereas FormatMonth, and so RewriteMonthText, uses the built-in
  // English names.
  return LoadOr(kFirstMonthNameString + nMonth0, kMonthNames[nMonth0]);
}

CString RewriteYearDigits(const CString& text, int nYear) {
  CString year = FormatYear(nYear);
  // A year outside 0..9999 gives an empty result on every path. The cast keeps isdigit within its
  // valid range for characters above 127.
  if (text.IsEmpty() || text.GetLength() == year.GetLength() || !isdigit((unsigned char)text[0])) return year;
  CString compact;
  for (int i = 0; i < text.GetLength(); i++)
    if (text[i] != '\r' && text[i] != '\n' && text[i] != ' ') compact += text[i];
  // Digits are replaced one for one, so the counts must match: "1 9 9 7" becomes "1 9 9 8" for
  // 1998, while "97" gives plain "1998".
  if (compact.GetLength() != year.GetLength()) return year;
  CString result = text;
  int next = 0;
  for (int i = 0; i < result.GetLength() && next < year.GetLength(); i++)
    if (result[i] != '\r' && result[i] != '\n' && result[i] != ' ') result.SetAt(i, year[next++]);
  return result;
}

CString RewriteMonthText(const CString& text, int nMonth) {
  CString name = FormatMonth(nMonth, 2);
  if (text.IsEmpty()) return name;
  const char first = text[0];
  if (first >= 'A' && first <= 'Z') {
    // A name written one letter per line stays so.
    if (text.GetLength() >= 3 && text[1] == '\r' && text[2] == '\n') {
      CString vertical;
      for (int i = 0; i < name.GetLength(); i++) {
        if (i > 0) vertical += "\r\n";
        vertical += name[i];
      }
      return vertical;
    }
    return name;
  }
  if (isdigit((unsigned char)first)) {
    CString number = FormatMonth(nMonth, 0);
    // Length tells a bare number from a number with a name: for month 4, "3" becomes "4" and "3
    // March" becomes "4 April".
    return text.GetLength() <= 3 ? number : number + " " + name;
  }
  return name;
}

// A frame of 700 by 380 gives hdr 20, cw 100, rh 60, px 10, py 6, iw 80 and t 16. The header takes
// one part in nineteen and six rows share the other eighteen. Divisions truncate, so 3 * t + 2 *
// py, the row step DayCell uses, can fall up to two units short of rh.
CalendarMetrics::CalendarMetrics(int nWidth, int nHeight) {
  hdr = nHeight / 19;
  cw = nWidth / 7;
  rh = (18 * (nHeight / 19)) / 6;
  px = cw / 10;
  py = rh / 10;
  iw = cw - 2 * px;
  t = (rh - 2 * py) / 3;
}

CDtpCalendar::CDtpCalendar() : CDtpCalendar(1997, 0) {}

// The builders do nothing until SetFrame supplies a target page.
CDtpCalendar::CDtpCalendar(int nYear, int nMonth0)
    : m_pTarget(nullptr), m_nYear(nYear), m_nMonth(nMonth0), m_nLeft(0), m_nTop(0), m_nRight(0), m_nBottom(0) {}

void CDtpCalendar::SetFrame(CDtpPage* pPage, int left, int top, int right, int bottom) {
  m_pTarget = pPage;
  m_nLeft = left;
  m_nTop = top;
  m_nRight = right;
  m_nBottom = bottom;
}

int CDtpCalendar::GetDayCount() const { return GetDaysInMonth(m_nYear, m_nMonth + 1); }

// The index counts cells from the Sunday of the first row. January 1997 starts on a Wednesday,
// weekday 3, so day 31 has index 33: row 4, column 5. The longest case, 31 days from a Saturday,
// ends at index 36, within the 42 cells. On FALSE pCell is left unset, so callers must not read
// it.
BOOL CDtpCalendar::DayCell(int nDay, POINT* pCell) const {
  CCalendarMonth month;
  month.Set(m_nYear, 1, 1);
  const int index = month.GetFirstWeekday(m_nYear, m_nMonth + 1) + nDay - 1;
  if (nDay < 1 || index >= 42) return FALSE;
  CalendarMetrics m(m_nRight - m_nLeft, m_nBottom - m_nTop);
  pCell->x = m_nLeft + (index % 7) * (m.iw + 2 * m.px);
  pCell->y = m_nTop + m.hdr + (index / 7) * (3 * m.t + 2 * m.py);
  return TRUE;
}

void CDtpCalendar::DrawGrid(CDC* pDC, const RECT& rect) {
  m_nLeft = rect.left;
  m_nTop = rect.top;
  m_nRight = rect.right;
  m_nBottom = rect.bottom;
  DrawEmptyMonthGrid(pDC, rect);
}

void CDtpCalendar::BuildWeekHeaders(CDrawText* pTemplate) {
  if (pTemplate == nullptr || m_pTarget == nullptr) return;
  const int W = m_nRight - m_nLeft, H = m_nBottom - m_nTop;
  // The height is H / 16, not the hdr band of H / 19. OldDays::Frame multiplies a header's height
  // by 16 to recover the frame, so both numbers must change together. A height of 380 gives
  // headers of 23 and a measured frame of 368, which stays the same on later rebuilds unless a
  // picture reaches lower.
  CRect box(m_nLeft, m_nTop, m_nLeft + W / 7, m_nTop + H / 16);
  for (int i = 0; i < 7; i++) {
    auto* pText = new CDrawText(&box, FALSE, 0);
    // Attributes are copied first so that the rectangle, text and kind set below are the ones that
    // stay. Kind 3 is how IsDayObject finds the header at the next rebuild.
    pText->CopyAttributes(pTemplate);
    *pText->GetRect() = box;
    pText->m_ptCentre = box.CenterPoint();
    pText->m_strText = LoadOr(kFirstWeekHeaderString + i, kWeekHeaders[i]);
    pText->m_nKind = 3;
    pText->m_bFixedSize = 0;
    m_pTarget->AddObject(pText);
    box.OffsetRect(W / 7, 0);
  }
}

void CDtpCalendar::BuildMonthGrid(CDrawImage* pTemplate) {
  if (pTemplate == nullptr || m_pTarget == nullptr) return;
  CalendarMetrics m(m_nRight - m_nLeft, m_nBottom - m_nTop);
  CDrawImage* pFirst = nullptr;
  for (int day = 1; day <= GetDayCount(); day++) {
    POINT cell;
    if (!DayCell(day, &cell)) break;
    // The picture takes the lower two thirds of the inner cell and is then widened into the
    // insets. In a 700 by 380 frame at 0, 0 the first of January 1997 has its cell at 300, 20; the
    // rectangle 310, 42, 390, 74 becomes 304, 38, 396, 80.
    CRect rect(cell.x + m.px, cell.y + m.py + m.t, cell.x + m.px + m.iw, cell.y + m.py + 3 * m.t);
    rect.left -= (2 * m.px) / 3;
    rect.right += (2 * m.px) / 3;
    rect.bottom += (2 * m.px) / 3;
    rect.top -= (2 * m.py) / 3;
    auto* pImage = new CDrawImage(&rect, FALSE, 0);
    // Later pictures copy the first new one instead of the template, so pFirst must stay alive
    // after it is added to the page.
    pImage->CopyAttributes(pFirst != nullptr ? pFirst : pTemplate);
    *pImage->GetRect() = rect;
    pImage->m_ptCentre = rect.CenterPoint();
    pImage->m_nPictureKind = kPictureDate;
    if (pFirst == nullptr) pFirst = pImage;
    m_pTarget->AddObject(pImage);
  }
}

void CDtpCalendar::BuildDayNumbers(CDrawText* pTemplate) {
  if (pTemplate == nullptr || m_pTarget == nullptr) return;
  CalendarMetrics m(m_nRight - m_nLeft, m_nBottom - m_nTop);
  for (int day = 1; day <= GetDayCount(); day++) {
    POINT cell;
    if (!DayCell(day, &cell)) break;
    // The number takes the top third of the inner cell: with py 6 and t 16 it spans 6 to 22 below
    // the cell's top.
    CRect box(cell.x + m.px, cell.y + m.py, cell.x + m.px + m.iw, cell.y + m.py + m.t);
    auto* pText = new CDrawText(&box, FALSE, 0);
    pText->CopyAttributes(pTemplate);
    *pText->GetRect() = box;
    pText->m_ptCentre = box.CenterPoint();
    pText->m_strText.Format("%d", day);
    pText->m_nKind = 4;
    pText->m_bFixedSize = 0;
    m_pTarget->AddObject(pText);
  }
}

void CDtpCalendar::BuildDateTexts(CDrawText* pTemplate) {
  if (pTemplate == nullptr || m_pTarget == nullptr) return;
  CalendarMetrics m(m_nRight - m_nLeft, m_nBottom - m_nTop);
  for (int day = 1; day <= GetDayCount(); day++) {
    POINT cell;
    if (!DayCell(day, &cell)) break;
    // The text box lies within the picture's area: in a 100 by 60 cell it runs from 20, 28 to 80,
    // 51, measured from the cell's corner.
    CRect box(cell.x + 2 * m.px, cell.y + 2 * m.py + m.t, cell.x + m.iw, cell.y + m.py / 2 + 3 * m.t);
    auto* pText = new CDrawText(&box, FALSE, 0);
    pText->CopyAttributes(pTemplate);
    *pText->GetRect() = box;
    pText->m_ptCentre = box.CenterPoint();
    pText->m_strText.Empty();
    pText->m_nKind = kTextDate;
    m_pTarget->AddObject(pText);
  }
}

void CDtpCalendar::SetMonthTitle(CDrawTitle* pCaption) {
  if (pCaption != nullptr) pCaption->SetText(MonthName(m_nMonth));
}

void CDtpCalendar::SetYearTitle(CDrawTitle* pCaption) {
  if (pCaption != nullptr) pCaption->SetText(FormatYear(m_nYear));
}

// ---- the year/month change of a calendar document

namespace {

// The year and month words of a calendar object after the shift, with the
// month brought into 1..12 by moving the year.
void NormaliseMonth(int* pYear, int* pMonth) {
  // Loops rather than a single step, so larger shifts work too: month 26 of 1997 becomes month 2
  // of 1999, and month 0 becomes month 12 of the year before.
  while (*pMonth > 12) {
    *pMonth -= 12;
    (*pYear)++;
  }
  while (*pMonth < 1) {
    *pMonth += 12;
    (*pYear)--;
  }
}

// Decides what a rebuild discards and generates anew. A builder that gave its objects a kind
// outside this test would leave the old ones beside the new after each change.
BOOL IsDayObject(CDtpObj* pObj) {
  if (auto* pText = dynamic_cast<CDrawText*>(pObj)) return pText->m_nKind >= 3 && pText->m_nKind <= 5;
  if (auto* pImage = dynamic_cast<CDrawImage*>(pObj)) return pImage->m_nPictureKind == kPictureDate;
  return FALSE;
}

// What the page shows before the change: its captions, its month calendars,
// and from them the month the dialog proposes and the month the page's
// calendar objects are moved from.
struct PageMonths {
  CDrawTitle* pYearCaption = nullptr;
  CDrawTitle* pMonthCaption = nullptr;
  int proposedYear = -1, proposedMonth = -1;  // month 0..11
  BOOL bCaptionWords = FALSE;
  // INT_MAX lets the first caption read replace the starting value in std::min.
  int wordYear = INT_MAX, wordMonth = INT_MAX;
  CDrawText* calendars[3] = {};
  int nCalendars = 0;
  BOOL bReference = FALSE;
  int referenceYear = 0, referenceMonth = 0;  // month 1..12

  // A caption of kind 1 proposes today's year and month, one of kind 2 today's month, with the
  // year filled in by ChooseMonths. Month calendars beyond the third are not recorded.
  void Survey(CDtpPage* pPage, const SYSTEMTIME& today) {
    for (POSITION pos = pPage->m_objects.GetHeadPosition(); pos != nullptr;) {
      CDtpObj* pObj = static_cast<CDtpObj*>(pPage->m_objects.GetNext(pos));
      if (auto* pTitle = dynamic_cast<CDrawTitle*>(pObj)) {
        switch (pTitle->m_nDateKind) {
          case 1:
            pYearCaption = pTitle;
            proposedYear = today.wYear;
            proposedMonth = today.wMonth - 1;
            break;
          case 2:
            pMonthCaption = pTitle;
            proposedMonth = today.wMonth - 1;
            break;
          case kCaptionYearTitle:
          case kCaptionMonthTitle:
            bCaptionWords = TRUE;
            wordYear = std::min(wordYear, (int)pTitle->m_wYear);
            wordMonth = std::min(wordMonth, (int)pTitle->m_wMonth);
            break;
          default: break;
        }
      } else if (auto* pText = dynamic_cast<CDrawText*>(pObj)) {
        if (pText->m_nKind == kTextMonthCalendar && nCalendars < 3) calendars[nCalendars++] = pText;
      }
    }
  }

  // The earliest month calendar, or a large month between small neighbours:
  // the month the page shows.
  CDrawText* ReferenceCalendar() const {
    CDrawText* pReference = nullptr;
    for (int i = 0; i < nCalendars; i++) {
      CDrawText* p = calendars[i];
      if (pReference == nullptr || p->m_wYear < pReference->m_wYear ||
          (p->m_wYear == pReference->m_wYear && p->m_wMonth < pReference->m_wMonth))
        pReference = p;
    }
    // With December, January and February on the page the earliest is December, but a January more
    // than twice as wide and as tall is returned instead. The count of 3 also ensures that the
    // loop meets no null entry.
    if (nCalendars == 3) {
      const CRect ref = *pReference->GetRect();
      for (CDrawText* p : calendars) {
        const CRect r = *p->GetRect();
        if (p != pReference && abs(r.Width()) > 2 * abs(ref.Width()) && abs(r.Height()) > 2 * abs(ref.Height()))
          return p;
      }
    }
    return pReference;
  }

  // Settles two months with different precedence. The proposal comes from date captions, then a
  // calendar, then caption words; the reference comes from a calendar, or from caption words when
  // there is no date caption. With neither, bReference stays FALSE.
  void ChooseMonths(const SYSTEMTIME& today) {
    CDrawText* pReference = ReferenceCalendar();
    if (proposedMonth >= 0) {
      if (proposedYear < 0) proposedYear = today.wYear;
    } else if (pReference != nullptr) {
      proposedYear = pReference->m_wYear;
      proposedMonth = pReference->m_wMonth - 1;
    } else if (bCaptionWords) {
      proposedYear = wordYear;
      proposedMonth = wordMonth - 1;
    }
    if (pReference != nullptr) {
      bReference = TRUE;
      referenceYear = pReference->m_wYear;
      referenceMonth = pReference->m_wMonth;
    } else if (pYearCaption == nullptr && pMonthCaption == nullptr && bCaptionWords) {
      bReference = TRUE;
      referenceYear = wordYear;
      referenceMonth = wordMonth;
    }
  }
};

// The new year and month (0..11): the replayed ones, or the ones the user
// gives, the change then kept for undo. FALSE when the user gives none.
BOOL AskNewMonth(CDtpDocCore* pDoc, CWnd* pParent, PageMonths* pMonths, int* pYear, int* pMonth) {
  // A replay neither asks nor records a further undo action.
  if (pDoc->m_bReplay) {
    *pYear = pDoc->m_nReplayYear;
    *pMonth = pDoc->m_nReplayMonth;
    return TRUE;
  }
  YearMonthDialogData ask;
  ask.bYearly = (g_nCurDocSubKind & 2) != 0;
  if (pDoc->m_bFreshCalendar) pMonths->proposedYear = pMonths->proposedMonth = -1;
  ask.nYear = pMonths->proposedYear;
  ask.nMonth = pMonths->proposedMonth;
  CObjectDialogs* pDialogs = GetObjectDialogs();
  if (pDialogs == nullptr || !pDialogs->AskYearMonth(pParent, ask)) return FALSE;
  *pYear = ask.nYear;
  *pMonth = ask.nMonth;
  // Checked before the undo action is made, so a month out of range ends like Cancel and leaves no
  // entry behind.
  if (*pYear < 1 || *pYear > 9999 || *pMonth < 0 || *pMonth > 11) return FALSE;
  // A fresh calendar has no month to go back to.
  if (!pDoc->m_bFreshCalendar && pMonths->proposedYear > 0 && pMonths->proposedMonth >= 0) {
    auto* pAction = new CYearMonthAction(pDoc, pMonths->proposedYear, pMonths->proposedMonth);
    // An action the undo list refuses still belongs to this function.
    if (!pDoc->m_undo.AddAction(pAction, TRUE)) delete pAction;
  }
  return TRUE;
}

// How far the page's calendar texts and captions move: years and months from
// the reference month to the new one (months kept for a yearly calendar), or
// straight to the new month on a page of a single calendar.
struct MonthShift {
  int newYear = 0, newMonth = 0;  // month 0..11
  int yd = 0, md = 0;
  BOOL bMonthFixed = FALSE;
  BOOL bSingle = FALSE;

  // yd and md are brought to one sign. From November 1997 to February 1998 the differences 1 and
  // -9 become 0 and 3; on the way back -1 and 9 become 0 and -3. Without a reference both stay 0.
  // Sub kinds 2 and 3 move by years alone.
  MonthShift(const CDtpDocCore* pDoc, const PageMonths& months, int year, int month)
      : newYear(year), newMonth(month), bSingle(months.nCalendars == 1) {
    if (!months.bReference) return;
    yd = newYear - months.referenceYear;
    md = (newMonth + 1) - months.referenceMonth;
    if ((pDoc->m_nSubKind & ~1) == 2) {
      md = 0;
      bMonthFixed = TRUE;
    } else if (yd > 0 && md < 0) {
      yd -= 1;
      md += 12;
    } else if (yd < 0 && md > 0) {
      yd += 1;
      md -= 12;
    }
  }

  // Moves a calendar text or caption with a year or month to the new month;
  // FALSE for any other object.
  BOOL Apply(CDtpObj* pObj) const {
    auto* pText = dynamic_cast<CDrawText*>(pObj);
    auto* pTitle = dynamic_cast<CDrawTitle*>(pObj);
    const int kind = pText != nullptr ? pText->m_nKind : pTitle != nullptr ? pTitle->m_nDateKind : 0;
    if (kind < 7 || kind > 9) return FALSE;
    // These refer into the object, so assigning to them changes it in place; the old values are
    // copied to tell later whether the text needs rewriting.
    WORD& wYear = pText != nullptr ? pText->m_wYear : pTitle->m_wYear;
    WORD& wMonth = pText != nullptr ? pText->m_wMonth : pTitle->m_wMonth;
    const WORD oldYear = wYear, oldMonth = wMonth;
    int year = bSingle || kind == 7 ? newYear : wYear + yd;
    int month = wMonth;
    const BOOL bMonthWord = pText != nullptr ? kind == 8 || kind == 9 : kind == kCaptionMonthTitle;
    // With md 3 a calendar of November 1997 gets month 14, which becomes February 1998, so
    // neighbouring months keep their distance across a year's end.
    if (bMonthWord && !bMonthFixed) {
      month = bSingle ? newMonth + 1 : wMonth + md;
      NormaliseMonth(&year, &month);
    }
    // The field is an unsigned WORD, so a year below 0 is held at 0 instead of wrapping to a large
    // one.
    wYear = (WORD)std::max(0, year);
    wMonth = (WORD)month;
    if (pText != nullptr) {
      if (kind == 7 && wYear != oldYear) pText->UpdateYearText();
      if (kind == 8 && wMonth != oldMonth) pText->UpdateMonthText();
    } else {
      if (kind == kCaptionYearTitle && wYear != oldYear) pTitle->UpdateYearTitle();
      if (kind == kCaptionMonthTitle && wMonth != oldMonth) pTitle->UpdateMonthTitle();
    }
    pObj->Invalidate();
    return TRUE;
  }
};

// The per-day objects of the old month: each taken off the page, the first of
// each sort kept (as a copy) as the template of the new ones, and the frame
// the new month is laid out in measured from them.
class OldDays {
 public:
  OldDays() = default;
  ~OldDays() {
    delete pWeekTemplate;
    delete pNumberTemplate;
    delete pDateTemplate;
    delete pPictureTemplate;
  }
  OldDays(const OldDays&) = delete;
  OldDays& operator=(const OldDays&) = delete;

  // Expects only objects IsDayObject accepts, which makes the static_cast below valid. The object
  // is measured and listed here but stays on the page until Remove.
  void Take(CDtpObj* pObj) {
    const CRect r = *pObj->GetRect();
    dayBounds_.left = std::min(dayBounds_.left, r.left);
    dayBounds_.top = std::min(dayBounds_.top, r.top);
    dayBounds_.right = std::max(dayBounds_.right, r.right);
    dayBounds_.bottom = std::max(dayBounds_.bottom, r.bottom);
    if (auto* pText = dynamic_cast<CDrawText*>(pObj)) {
      CDrawText** ppTemplate =
          pText->m_nKind == 3 ? &pWeekTemplate : pText->m_nKind == 4 ? &pNumberTemplate : &pDateTemplate;
      if (*ppTemplate == nullptr) {
        *ppTemplate = new CDrawText;
        (*ppTemplate)->CopyAttributes(pText);
      }
      if (pText->m_nKind == 3) {
        if (!bWeekTexts_) weekHeight_ = r.Height();
        bWeekTexts_ = TRUE;
        frame_.left = std::min(frame_.left, (LONG)r.left);
        frame_.top = std::min(frame_.top, (LONG)r.top);
        frame_.right = std::max(frame_.right, (LONG)r.right);
      }
    } else {
      auto* pImage = static_cast<CDrawImage*>(pObj);
      if (pPictureTemplate == nullptr) {
        pPictureTemplate = new CDrawImage;
        pPictureTemplate->CopyAttributes(pImage);
      }
      lowestPicture_ = std::max(lowestPicture_, (int)r.bottom);
    }
    doomed_.AddTail(pObj);
  }

  // Takes the objects off the page and deletes them.
  void Remove(CDtpPage* pPage) {
    // Call this once: the list keeps its entries, by then pointers to deleted objects, because
    // Frame still tests whether it is empty.
    for (POSITION pos = doomed_.GetHeadPosition(); pos != nullptr;) {
      CDtpObj* pObj = static_cast<CDtpObj*>(doomed_.GetNext(pos));
      pPage->RemoveObject(pObj);
      pObj->OnRemove();
      delete pObj;
    }
  }

  // Sixteen weekday rows below the weekday headers (down to the lowest day
  // picture), or without headers where the days were.
  CRect Frame() const {
    // With no day objects at all the starting value is returned; its right lies below its left,
    // which RebuildCalendarPage reads as no grid to lay out.
    CRect frame = frame_;
    if (bWeekTexts_) {
      frame.bottom = frame.top + 16 * weekHeight_;
      if (lowestPicture_ > frame.bottom) frame.bottom = lowestPicture_;
    } else if (!doomed_.IsEmpty()) {
      frame = dayBounds_;
    }
    return frame;
  }

  CDrawText* pWeekTemplate = nullptr;
  CDrawText* pNumberTemplate = nullptr;
  CDrawText* pDateTemplate = nullptr;
  CDrawImage* pPictureTemplate = nullptr;

 private:
  CRect frame_{1000, 1000, 0, 0};
  int weekHeight_ = 0;
  BOOL bWeekTexts_ = FALSE;
  int lowestPicture_ = INT_MIN;
  // Inverted limits, so the first object's rectangle replaces all four.
  CRect dayBounds_{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  CObList doomed_;
};

// A page that shows its month nowhere gets captions that do.
void AddMissingCaptions(CDtpDocCore* pDoc, CDtpPage* pPage, PageMonths* pMonths, int newYear, int newMonth) {
  auto addCaption = [&](int dateKind, const RECT& rect) {
    auto* pTitle = new CDrawTitle(&rect);
    pTitle->m_nDateKind = dateKind;
    pTitle->m_wYear = (WORD)newYear;
    pTitle->m_wMonth = (WORD)(newMonth + 1);
    pPage->AddObject(pTitle);
    pDoc->MarkModified();
    return pTitle;
  };
  const RECT upper = {0, 0, 100, 100}, lower = {0, 100, 100, 200};
  // A page with neither date caption gets two that write their words at once. With one present,
  // the other is added and stored in pMonths, so that SetYearTitle or SetMonthTitle fills it in
  // later.
  if (pMonths->pYearCaption == nullptr && pMonths->pMonthCaption == nullptr) {
    addCaption(kCaptionYearTitle, upper)->UpdateYearTitle();
    addCaption(kCaptionMonthTitle, lower)->UpdateMonthTitle();
  } else if (pMonths->pYearCaption == nullptr) {
    pMonths->pYearCaption = addCaption(1, upper);
  } else if (pMonths->pMonthCaption == nullptr) {
    pMonths->pMonthCaption = addCaption(2, lower);
  }
}

}  // namespace

BOOL RebuildCalendarPage(CDtpDocCore* pDoc, CWnd* pParent) {
  if (pDoc == nullptr || pDoc->m_nKind != kDocCalendar) return FALSE;
  CDtpPage* pPage = pDoc->GetPage(0);
  if (pPage == nullptr) return FALSE;
  SYSTEMTIME today;
  GetLocalTime(&today);
  PageMonths months;
  months.Survey(pPage, today);
  months.ChooseMonths(today);

  int newYear, newMonth;
  // Up to here the page is only read, so Cancel leaves it as it was.
  if (!AskNewMonth(pDoc, pParent, &months, &newYear, &newMonth)) return FALSE;
  pDoc->m_nCalendarYear = newYear;
  pDoc->m_nCalendarMonth = newMonth;
  const MonthShift shift(pDoc, months, newYear, newMonth);

  // The per-day objects go, the first of each sort kept as the template of
  // the new ones; calendar texts and captions move to the new month.
  pDoc->ClearSelections();
  OldDays days;
  int shifted = 0;
  for (POSITION pos = pPage->m_objects.GetHeadPosition(); pos != nullptr;) {
    CDtpObj* pObj = static_cast<CDtpObj*>(pPage->m_objects.GetNext(pos));
    if (IsDayObject(pObj))
      days.Take(pObj);
    else if (shift.Apply(pObj))
      shifted++;
  }
  // Runs after the walk, so the list is not cut while being read, and before the builders, so old
  // and new days never share the page.
  days.Remove(pPage);
  const CRect frame = days.Frame();
  if (shifted == 0) AddMissingCaptions(pDoc, pPage, &months, newYear, newMonth);

  CDtpCalendar calendar(newYear, newMonth);
  calendar.SetFrame(pPage, frame.left, frame.top, frame.right, frame.bottom);
  if (frame.right > frame.left && frame.bottom > frame.top) {
    // A sort of object the old month lacked has a null template, and its builder then adds
    // nothing.
    calendar.BuildWeekHeaders(days.pWeekTemplate);
    calendar.BuildMonthGrid(days.pPictureTemplate);
    calendar.BuildDayNumbers(days.pNumberTemplate);
    calendar.BuildDateTexts(days.pDateTemplate);
  }
  // The titles follow the month even when the page has no grid.
  calendar.SetMonthTitle(months.pMonthCaption);
  calendar.SetYearTitle(months.pYearCaption);
  pDoc->MarkModified();
  pDoc->UpdateViews(4, nullptr);
  return TRUE;
}
