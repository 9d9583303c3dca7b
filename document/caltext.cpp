// The calendar side of texts and captions: month calendars (text kind 9)
// drawn from their year, month and flags, the day under a point, the planner
// and calendar attribute commands, and the year and month texts' rewriting.
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "calendar.h"
#include "calmonth.h"
#include "docbase.h"
#include "docres.h"
#include "drawtext.h"
#include "drawtitle.h"
#include "geometry.h"
#include "metarecords.h"
#include "objdialogs.h"
#include "outlineclip.h"
#include "shapes.h"

namespace {

// The weekday names per week-name style, Sunday first.
const wchar_t* const kWeekNames[3][7] = {
    {L"S", L"M", L"T", L"W", L"T", L"F", L"S"},
    {L"SUN", L"MON", L"TUE", L"WEN", L"THU", L"FRI", L"SAT"},
    {L"\x65E5", L"\x4E00", L"\x4E8C", L"\x4E09", L"\x56DB", L"\x4E94", L"\x516D"},
};
const char kWidthProbe[] = "232425 2627 2829";
const char kWeekdayProbe[] = "SUN ";
const BYTE kChineseBig5Charset = 136;

// The rows and cells of a month calendar, as drawing and hit testing share them.
struct MonthLayout {
  MonthLayout(const CDrawText& text, const CRect& rect) {
    flags = text.m_wCalFlags;
    if ((flags & kCalPlanner) != 0) flags |= 0x0001;
    planner = (flags & kCalPlanner) != 0;
    days = GetDaysInMonth(text.m_wYear, text.m_wMonth);
    CCalendarMonth month;
    month.Set(text.m_wYear, text.m_wMonth, 1);
    first = month.GetFirstWeekday(text.m_wYear, text.m_wMonth);
    const int H = rect.Height();
    m = 6;
    if ((flags & 0x0001) != 0 && first + days <= 35) m--;
    if ((flags & 0x0002) != 0) m++;
    if ((flags & 0x0008) != 0) m++;
    if (planner && (flags & 0x0002) != 0)
      baseHeight = -(H / (5 * m - 4));
    else if (planner)
      baseHeight = -(H / (5 * m));
    else
      baseHeight = -3 * H / (4 * m);
    c = rect.Width() / 7;
    r = planner && (flags & 0x0002) != 0 ? 5 * H / (5 * m - 4) : H / m;
    weekRows = m - ((flags & 0x0002) != 0 ? 1 : 0) - ((flags & 0x0008) != 0 ? 1 : 0);
    D = rect.bottom - weekRows * r;
  }
  WORD flags;
  BOOL planner;
  int days, first;
  int m;          // all rows
  int weekRows;   // the rows of days
  int baseHeight;
  int c, r, D;
};

CRect NormalRect(const CRect& rect) {
  CRect r = rect;
  r.NormalizeRect();
  return r;
}

HFONT MakeFont(LOGFONTA lf, int nHeight, int nAngle) {
  lf.lfHeight = nHeight;
  lf.lfWidth = 0;
  lf.lfEscapement = lf.lfOrientation = nAngle * 10;
  return CreateFontIndirectA(&lf);
}

int ProbeWidth(HDC hDC, const char* probe) {
  SIZE size = {0, 0};
  GetTextExtentPoint32A(hDC, probe, (int)strlen(probe), &size);
  return size.cx;
}

// One drawing of a month calendar into a DC, step by step: the month's name,
// the weekday names, the day numbers, the planner's texts and the grid. The
// day rows are the layout's (the name and weekday rows above them); the DC's
// font, colours and alignment are put back when the painter goes.
class MonthPainter {
 public:
  MonthPainter(CDrawText& text, HDC hDC, const CRect& rect, const MonthLayout& lay)
      : text_(text), hDC_(hDC), rect_(rect), lay_(lay), height_(lay.baseHeight) {}
  ~MonthPainter() {
    if (font_ == nullptr) return;
    SetTextAlign(hDC_, oldAlign_);
    SetTextColor(hDC_, oldColor_);
    SetBkMode(hDC_, oldMode_);
    SelectObject(hDC_, oldFont_);
    DeleteObject(font_);
  }
  MonthPainter(const MonthPainter&) = delete;
  MonthPainter& operator=(const MonthPainter&) = delete;

  // The numbers' font selected (smaller when a week of two-digit days would
  // not fit across), transparent text centred at the top; false without a font.
  bool Begin() {
    font_ = MakeFont(text_.m_logFont, height_, text_.m_nAngle);
    if (font_ == nullptr) return false;
    oldFont_ = SelectObject(hDC_, font_);
    oldMode_ = SetBkMode(hDC_, TRANSPARENT);
    oldColor_ = SetTextColor(hDC_, text_.m_crText);
    oldAlign_ = GetTextAlign(hDC_);
    if (!lay_.planner) {
      const int W = rect_.Width();
      const int probe = ProbeWidth(hDC_, kWidthProbe);
      if (probe > W && probe > 0) {
        height_ = (int)(height_ * (double)W / probe * 0.96);
        HFONT smaller = MakeFont(text_.m_logFont, height_, text_.m_nAngle);
        if (smaller != nullptr) {
          SelectObject(hDC_, smaller);
          DeleteObject(font_);
          font_ = smaller;
        }
      }
    }
    SetTextAlign(hDC_, TA_CENTER | TA_TOP);
    return true;
  }

  // The month's name centred over the top row (a planner's four times as high).
  void DrawMonthName() {
    SetTextColor(hDC_, text_.m_weekend.m_crTitle);
    HFONT titleFont = lay_.planner ? MakeFont(text_.m_logFont, 4 * lay_.baseHeight, text_.m_nAngle) : nullptr;
    if (titleFont != nullptr) SelectObject(hDC_, titleFont);
    CString name = FormatMonth(text_.m_wMonth, 2);
    std::wstring wide(name.GetLength(), L' ');
    for (int i = 0; i < name.GetLength(); i++) wide[i] = (unsigned char)name[i];
    TextAt((rect_.left + rect_.right) / 2, rect_.top, wide.c_str());
    if (titleFont != nullptr) {
      SelectObject(hDC_, font_);
      DeleteObject(titleFont);
    }
  }

  // The weekday names of the week-name style in the row at y: the Chinese ones
  // in a Big5 font when the calendar's font is not one, the three-letter ones
  // smaller (and lower, on the numbers' base) when they would not fit a column.
  void DrawWeekNames(int y) {
    const int style = text_.m_wWeekNameStyle <= 2 ? text_.m_wWeekNameStyle : 1;
    HFONT temporary = nullptr;
    int rowY = y;
    if (style == 2 && text_.m_logFont.lfCharSet != kChineseBig5Charset) {
      LOGFONTW lf = {};
      lf.lfHeight = height_;
      lf.lfWeight = text_.m_logFont.lfWeight;
      lf.lfItalic = text_.m_logFont.lfItalic;
      lf.lfUnderline = text_.m_logFont.lfUnderline;
      lf.lfEscapement = lf.lfOrientation = text_.m_nAngle * 10;
      lf.lfCharSet = kChineseBig5Charset;
      lf.lfPitchAndFamily = 0x31;
      wcscpy(lf.lfFaceName, L"\x7D30\x660E\x9AD4");
      temporary = CreateFontIndirectW(&lf);
    } else if (style == 1) {
      const int probe = ProbeWidth(hDC_, kWeekdayProbe);
      if (probe > lay_.c && probe > 0) {
        const int smaller = (int)(height_ * (double)lay_.c / probe * 0.95);
        temporary = MakeFont(text_.m_logFont, smaller, text_.m_nAngle);
        rowY += abs(height_) - abs(smaller);
      }
    }
    if (temporary != nullptr) SelectObject(hDC_, temporary);
    for (int column = 0; column < 7; column++) {
      SetTextColor(hDC_, ColumnColor(column));
      TextAt(rect_.left + lay_.c / 2 + column * lay_.c, rowY, kWeekNames[style][column]);
    }
    if (temporary != nullptr) {
      SelectObject(hDC_, font_);
      DeleteObject(temporary);
    }
  }

  // The day numbers in their cells, a planner's at the cell's left unless
  // centred; the highlighted day white on its column's colour.
  void DrawDayNumbers(int nHighlighted) {
    int offset = lay_.c / 2;
    if (lay_.planner && (lay_.flags & 0x0004) == 0) {
      SetTextAlign(hDC_, TA_LEFT | TA_TOP);
      offset = 4;
    } else {
      SetTextAlign(hDC_, TA_CENTER | TA_TOP);
    }
    for (int day = 1; day <= lay_.days; day++) {
      const int index = lay_.first + day - 1;
      const int row = index / 7, column = index % 7;
      if (row >= lay_.weekRows) break;
      wchar_t number[4];
      _snwprintf(number, 4, L"%d", day);
      number[3] = L'\0';
      const COLORREF color = ColumnColor(column);
      if (day == nHighlighted) {
        SetBkMode(hDC_, OPAQUE);
        const COLORREF oldBack = SetBkColor(hDC_, color);
        SetTextColor(hDC_, RGB(255, 255, 255));
        TextAt(rect_.left + offset + column * lay_.c, lay_.D + row * lay_.r, number);
        SetBkColor(hDC_, oldBack);
        SetBkMode(hDC_, TRANSPARENT);
      } else {
        SetTextColor(hDC_, color);
        TextAt(rect_.left + offset + column * lay_.c, lay_.D + row * lay_.r, number);
      }
    }
  }

  // Each day's planner text in its cell below the number, in the day's own
  // font, colour and alignments when it has them; only cells that can show.
  void DrawPlannerTexts(CDC* pDC) {
    const UINT dayAlign = SetTextAlign(hDC_, TA_LEFT | TA_TOP);
    const int c = lay_.c, r = lay_.r, D = lay_.D;
    for (int day = 1; day <= lay_.days && day < text_.m_pDayTexts->GetSize(); day++) {
      const CString text = text_.m_pDayTexts->GetAt(day);
      if (text.IsEmpty()) continue;
      const int index = lay_.first + day - 1;
      const int row = index / 7, column = index % 7;
      if (row >= lay_.weekRows) break;
      const int top = (lay_.flags & 0x0004) != 0 ? D + row * r + r / 3 : D + abs(height_) + row * r;
      CRect box(rect_.left + column * c + 2, top + 2, rect_.left + (column + 1) * c - 2, D + (row + 1) * r - 2);
      if (!MayShow(hDC_, box, text_.m_ptCentre, text_.m_nAngle)) continue;
      const CellTextAttr* pAttr = text_.m_pDayAttrs != nullptr ? text_.m_pDayAttrs[day] : nullptr;
      COLORREF color = ColumnColor(column);
      int vAlign = text_.m_nVAlign, hAlign = text_.m_nHAlign;
      LOGFONTA dayFont = text_.m_logFont;
      if (pAttr != nullptr) {
        color = pAttr->crText;
        vAlign = pAttr->nVAlign;
        hAlign = pAttr->nHAlign;
        dayFont = pAttr->lf;
        // The planner offers the last day's alignments as its defaults.
        text_.m_nVAlign = vAlign;
        text_.m_nHAlign = hAlign;
      }
      if (text_.m_nAngle != 0) {
        DrawTurnedCellText(pDC, nullptr, FALSE,
                           {box, dayFont, text_.m_nAngle, text_.m_ptCentre, text, color, hAlign, vAlign});
        continue;
      }
      DrawDayText(text, box, dayFont, color, hAlign, vAlign);
    }
    SetTextAlign(hDC_, dayAlign);
  }

  // Grid lines with the DC's pen: rows for grid styles 1, 3 and 4, columns for 1, 2 and 4.
  void DrawGrid() const {
    const int gridPen = SelectedPenWidth(hDC_);
    auto line = [&](int x1, int y1, int x2, int y2) {
      POINT points[2] = {{x1, y1}, {x2, y2}};
      RotatePoints(points, 2, text_.m_ptCentre, text_.m_nAngle);
      SegmentWithin(hDC_, points[0], points[1], gridPen);
    };
    const int grid = text_.m_wGridStyle;
    const int c = lay_.c, r = lay_.r, D = lay_.D;
    if (grid == 1 || grid == 3 || grid == 4)
      for (int k = 0; k < lay_.weekRows; k++) line(rect_.left, D + k * r, rect_.right, D + k * r);
    if (grid == 1 || grid == 2 || grid == 4)
      for (int k = 1; k <= 6; k++) line(rect_.left + k * c, D, rect_.left + k * c, rect_.bottom);
  }

 private:
  // A text (top-aligned, left or centred at x) drawn only where it can show.
  void TextAt(int x, int y, const wchar_t* text) const {
    const int length = (int)wcslen(text);
    SIZE extent = {0, 0};
    GetTextExtentPoint32W(hDC_, text, length, &extent);
    const RECT reach = {x - extent.cx, y - extent.cy, x + extent.cx, y + 2 * extent.cy};
    if (!MayShow(hDC_, reach, text_.m_ptCentre, text_.m_nAngle) || !metarecords::FontShows(hDC_)) return;
    POINT at = {x, y};
    RotatePoints(&at, 1, text_.m_ptCentre, text_.m_nAngle);
    TextOutW(hDC_, at.x, at.y, text, length);
  }

  COLORREF ColumnColor(int column) const {
    return column == 0 ? text_.m_weekend.m_crSunday : column == 6 ? text_.m_weekend.m_crSaturday : text_.m_crText;
  }

  // An upright planner text word-wrapped in its box, placed by its alignments
  // (none when its glyphs are too large for the device to show).
  void DrawDayText(const CString& text, CRect box, const LOGFONTA& dayFont, COLORREF color, int hAlign,
                   int vAlign) const {
    HFONT hDayFont = MakeFont(dayFont, MulDiv(dayFont.lfHeight, 100, 72), 0);
    HGDIOBJ before = hDayFont != nullptr ? SelectObject(hDC_, hDayFont) : nullptr;
    SetTextColor(hDC_, color);
    if (metarecords::FontShows(hDC_)) DrawDayTextIn(text, box, hAlign, vAlign);
    if (before != nullptr) SelectObject(hDC_, before);
    if (hDayFont != nullptr) DeleteObject(hDayFont);
  }

  // The day's text in the DC's font, word-wrapped in its box.
  void DrawDayTextIn(const CString& text, CRect box, int hAlign, int vAlign) const {
    UINT format = DT_WORDBREAK | (hAlign == 1 ? DT_CENTER : hAlign == 2 ? DT_RIGHT : DT_LEFT);
    if (vAlign != 0) {
      CRect measure = box;
      DrawTextA(hDC_, text, text.GetLength(), &measure, format | DT_CALCRECT);
      const int half = (box.Height() - measure.Height()) / 2;
      if (half >= 0) box.top += vAlign == 1 ? half : 2 * half;
    }
    DrawTextA(hDC_, text, text.GetLength(), &box, format);
  }

  CDrawText& text_;
  HDC hDC_;
  const CRect rect_;
  const MonthLayout lay_;
  int height_;  // the numbers' font height
  HFONT font_ = nullptr;
  HGDIOBJ oldFont_ = nullptr;
  int oldMode_ = 0;
  COLORREF oldColor_ = 0;
  UINT oldAlign_ = 0;
};

}  // namespace

// ---- year and month texts

void CDrawText::UpdateYearText() {
  if (m_strText.Find('<') >= 0) return;
  m_strText = RewriteYearDigits(m_strText, m_wYear);
}

void CDrawText::UpdateMonthText() {
  if (m_strText.Find('<') >= 0) return;
  m_strText = RewriteMonthText(m_strText, m_wMonth);
}

void CDrawTitle::UpdateYearTitle() {
  if (m_strText.Find('<') >= 0) return;
  CString year = FormatYear(m_wYear);
  CString text;
  if (m_strText.IsEmpty() || isdigit((unsigned char)m_strText[0])) {
    text = RewriteYearDigits(m_strText, m_wYear);
  } else if (m_strText.GetLength() <= 9) {
    text = year;
  } else {
    // The era forms, in the system's code page.
    std::wstring wide = L"\x4E2D\x83EF\x6C11\x570B";
    for (int i = 0; i < year.GetLength(); i++) wide += (wchar_t)(unsigned char)year[i];
    wide += L"\x5E74";
    if (m_strText.GetLength() > 18) {
      wide += L"\x8FB2\x66C6";
      for (int i = 0; i < year.GetLength(); i++) wide += (wchar_t)(unsigned char)year[i];
      wide += L"\x5E74";
    }
    int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), (int)wide.size(), nullptr, 0, nullptr, nullptr);
    std::string narrow(n > 0 ? n : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, wide.c_str(), (int)wide.size(), &narrow[0], n, nullptr, nullptr);
    text = narrow.c_str();
  }
  SetText(text);
}

void CDrawTitle::UpdateMonthTitle() {
  CString name = FormatMonth(m_wMonth, 2);
  CString text = name;
  if (!m_strText.IsEmpty() && isdigit((unsigned char)m_strText[0]))
    text = m_strText.GetLength() <= 3 ? FormatMonth(m_wMonth, 0) : FormatMonth(m_wMonth, 0) + " " + name;
  SetText(text);
}

// ---- month calendars

void CDrawText::SetGridStyle(int nStyle) {
  m_wGridStyle = (WORD)nStyle;
  m_lineStyle.nPenStyle = nStyle == 1 ? kPenSolid : kPenNull;
}

int CDrawText::DayFromPoint(int x, int y) const {
  const CRect rect = NormalRect(m_rect);
  MonthLayout lay(*this, rect);
  if (lay.c <= 0 || lay.r <= 0) return 0;
  if (y - lay.D < 0 || x - rect.left < 0) return 0;
  const int row = (y - lay.D) / lay.r;
  const int column = std::min((int)(x - rect.left) / lay.c, 6);
  if (row < 0 || column < 0) return 0;
  const int day = row * 7 - lay.first + column + 1;
  return day >= 1 && day <= lay.days ? day : 0;
}

void CDrawText::DrawCalendar(CDC* pDC, CDtpViewBase* pView, BOOL bFlag, int nHighlighted) {
  CGraphObj::Draw(pDC, pView, bFlag);
  const CRect rect = NormalRect(m_rect);
  MonthLayout lay(*this, rect);
  // The grid style decides the frame of the next pass.
  m_lineStyle.nPenStyle = m_wGridStyle == 1 ? kPenSolid : kPenNull;
  if (lay.m <= 0 || lay.c <= 0 || lay.r <= 0 || lay.days == 0) return;

  MonthPainter painter(*this, pDC->m_hDC, rect, lay);
  if (!painter.Begin()) return;
  int y = rect.top;
  if ((lay.flags & 0x0008) != 0) {
    if ((lay.flags & 0x0100) == 0) painter.DrawMonthName();
    y += lay.r;
  }
  if ((lay.flags & 0x0002) != 0 && (lay.flags & 0x0200) == 0) painter.DrawWeekNames(y);
  painter.DrawDayNumbers(nHighlighted);
  if (lay.planner && m_pDayTexts != nullptr) painter.DrawPlannerTexts(pDC);
  painter.DrawGrid();
}

// ---- the calendar commands

namespace {

BOOL IsTextObject(CDtpObj* pObj) { return dynamic_cast<CDrawText*>(pObj) != nullptr; }

CalendarDialogData CalendarDataOf(const CDrawText& text) {
  CalendarDialogData data;
  data.wYear = text.m_wYear;
  data.wMonth = text.m_wMonth;
  data.wFlags = text.m_wCalFlags;
  data.font = text.m_logFont;
  data.crText = text.m_crText;
  data.crSunday = text.m_weekend.m_crSunday;
  data.crSaturday = text.m_weekend.m_crSaturday;
  data.nColorIndex = FindColorIndex(StandardColors, text.m_crText);
  data.nGridStyle = text.m_wGridStyle;
  data.nWeekNameStyle = text.m_wWeekNameStyle;
  return data;
}

// The month values of a dialog written into one text where they differ from
// what the dialog started with.
void ApplyMonthValues(CDrawText* pText, const CalendarDialogData& start, const CalendarDialogData& result) {
  if (result.wYear != start.wYear) pText->m_wYear = result.wYear;
  if (result.wMonth != start.wMonth && result.wMonth >= 1 && result.wMonth <= 12) pText->m_wMonth = result.wMonth;
  if (memcmp(&result.font, &start.font, sizeof result.font) != 0) pText->m_logFont = result.font;
  if (result.wFlags != start.wFlags) pText->m_wCalFlags = result.wFlags;
  if (result.nWeekNameStyle != start.nWeekNameStyle && result.nWeekNameStyle >= 0 && result.nWeekNameStyle <= 2)
    pText->m_wWeekNameStyle = (WORD)result.nWeekNameStyle;
  if (result.nGridStyle != start.nGridStyle && result.nGridStyle >= 0 && result.nGridStyle <= 4)
    pText->SetGridStyle(result.nGridStyle);
  if (result.crText != start.crText) pText->m_crText = result.crText;
  if (result.crSunday != start.crSunday) pText->m_weekend.m_crSunday = result.crSunday;
  if (result.crSaturday != start.crSaturday) pText->m_weekend.m_crSaturday = result.crSaturday;
}

struct CalendarChange {
  const CalendarDialogData* start;
  const CalendarDialogData* result;
};

void ChangeCalendar(CDtpObj* pObj, void* pContext) {
  auto* change = static_cast<CalendarChange*>(pContext);
  ApplyMonthValues(static_cast<CDrawText*>(pObj), *change->start, *change->result);
}

struct PlannerChange {
  CDrawText* pOpened;
  const PlannerDialogData* start;
  const PlannerDialogData* result;
  BOOL bTaken;  // the opened text took the dialog's arrays
};

void ChangePlanner(CDtpObj* pObj, void* pContext) {
  auto* change = static_cast<PlannerChange*>(pContext);
  auto* pText = static_cast<CDrawText*>(pObj);
  ApplyMonthValues(pText, change->start->month, change->result->month);
  const PlannerDialogData& result = *change->result;
  if (result.pDayTexts == nullptr && result.pDayAttrs == nullptr) return;
  pText->DeletePlannerDays();
  if (pText == change->pOpened) {
    pText->m_pDayTexts = result.pDayTexts;
    pText->m_pDayAttrs = result.pDayAttrs;
    change->bTaken = TRUE;
  } else {
    // Every other text gets its own copy of the days.
    pText->CopyPlannerDays(result.pDayTexts, result.pDayAttrs);
  }
}

}  // namespace

void CDrawText::CopyPlannerDays(const CStringArray* pTexts, CellTextAttr* const* pAttrs) {
  if (pTexts == nullptr && pAttrs == nullptr) return;
  m_pDayTexts = new CStringArray;
  m_pDayTexts->SetSize(32);
  if (pTexts != nullptr)
    for (int d = 0; d < 32 && d < pTexts->GetSize(); d++) m_pDayTexts->SetAt(d, pTexts->GetAt(d));
  m_pDayAttrs = new CellTextAttr*[32]();
  if (pAttrs != nullptr)
    for (int d = 0; d < 32; d++) m_pDayAttrs[d] = pAttrs[d] != nullptr ? new CellTextAttr(*pAttrs[d]) : nullptr;
}

BOOL CDrawText::EditCalendar(CDtpViewBase* pView, BOOL bNewObject) {
  CObjectDialogs* dialogs = GetObjectDialogs();
  if (dialogs == nullptr) return FALSE;
  CalendarDialogData start = CalendarDataOf(*this);
  start.bAutoScaling = (m_wCalFlags & 0x0001) != 0;
  start.bWeek = (m_wCalFlags & 0x0002) != 0;
  start.bMonth = (m_wCalFlags & 0x0008) != 0;
  start.bLunar = (m_wCalFlags & 0x0004) != 0;
  start.bPlanner = (m_wCalFlags & kCalPlanner) != 0;
  start.nSize = (m_wCalFlags & 0x0020) != 0 ? 1 : 0;
  CalendarDialogData result = start;
  if (!dialogs->EditCalendar(dynamic_cast<CWnd*>(pView), result)) return FALSE;
  // The six switches make the flags; the hidden title and weekday rows go.
  result.wFlags = (WORD)((result.bAutoScaling ? 0x0001 : 0) | (result.bWeek ? 0x0002 : 0) |
                         (result.bMonth ? 0x0008 : 0) | (result.bLunar ? 0x0004 : 0) |
                         (result.bPlanner ? kCalPlanner : 0) | (result.nSize == 1 ? 0x0020 : 0));
  COLORREF color;
  if (result.nColorIndex != start.nColorIndex && ColorOfIndex(result.nColorIndex, &color) &&
      result.crText == start.crText)
    result.crText = color;
  CalendarChange change = {&start, &result};
  ApplyToSelection(this, pView, bNewObject, IDS_UNDO_CALENDAR_ATTR, IsTextObject, ChangeCalendar, &change);
  if (m_pDocument != nullptr) m_pDocument->MarkModified();
  return TRUE;
}

BOOL CDrawText::EditPlanner(CDtpViewBase* pView, BOOL bNewObject) {
  CObjectDialogs* dialogs = GetObjectDialogs();
  if (dialogs == nullptr) return FALSE;
  if (m_nVAlign < 0 || m_nVAlign > 2) m_nVAlign = 1;
  if (m_nHAlign < 0 || m_nHAlign > 2) m_nHAlign = 1;
  PlannerDialogData start;
  start.month = CalendarDataOf(*this);
  start.month.wFlags = (WORD)((m_wCalFlags & ~kCalPlanner) | 0x0001);
  start.nHAlign = m_nHAlign;
  start.nVAlign = m_nVAlign;
  start.dayFont = m_logFont;
  start.nColorIndex = std::max(0, std::min(15, FindColorIndex(StandardColors, m_crText)));

  // The day under the cursor.
  int day = 0;
  if (CWnd* pWnd = dynamic_cast<CWnd*>(pView)) {
    POINT cursor;
    GetCursorPos(&cursor);
    ::ScreenToClient(pWnd->m_hWnd, &cursor);
    RECT point = {cursor.x, cursor.y, cursor.x, cursor.y};
    pView->ClientToDocRect(point);
    POINT page = {point.left, point.top};
    RotatePoints(&page, 1, m_ptCentre, -m_nAngle);
    day = DayFromPoint(page.x, page.y);
  }
  if (day < 1) day = 1;
  m_wPlannerDay = (WORD)day;
  start.nDay = day;

  // The dialog edits copies of the days; they become the text's only on OK.
  CDrawText copy;
  copy.CopyPlannerDays(m_pDayTexts, m_pDayAttrs);
  start.pDayTexts = copy.m_pDayTexts;
  start.pDayAttrs = copy.m_pDayAttrs;
  if (start.pDayTexts != nullptr && day < start.pDayTexts->GetSize()) start.strText = start.pDayTexts->GetAt(day);
  if (start.pDayAttrs != nullptr && start.pDayAttrs[day] != nullptr) {
    const CellTextAttr& attr = *start.pDayAttrs[day];
    start.nHAlign = attr.nHAlign;
    start.nVAlign = attr.nVAlign;
    start.dayFont = attr.lf;
    start.nColorIndex = std::max(0, std::min(15, FindColorIndex(StandardColors, attr.crText)));
  }
  PlannerDialogData result = start;
  const BOOL bOk = dialogs->EditPlanner(dynamic_cast<CWnd*>(pView), result);
  // Whatever arrays the dialog ended with are the copy's until a text takes them.
  copy.m_pDayTexts = result.pDayTexts;
  copy.m_pDayAttrs = result.pDayAttrs;
  if (!bOk) return FALSE;
  result.month.wFlags |= 0x1001;
  PlannerChange change = {this, &start, &result, FALSE};
  ApplyToSelection(this, pView, bNewObject, IDS_UNDO_PLANNER_ATTR, IsTextObject, ChangePlanner, &change);
  if (change.bTaken) {
    copy.m_pDayTexts = nullptr;
    copy.m_pDayAttrs = nullptr;
  }
  if (m_pDocument != nullptr) m_pDocument->MarkModified();
  return TRUE;
}
