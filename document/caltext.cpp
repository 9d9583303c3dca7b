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
#include "objdialogs.h"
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
  HDC hDC = pDC->m_hDC;
  const CRect rect = NormalRect(m_rect);
  const int W = rect.Width();
  MonthLayout lay(*this, rect);
  // The grid style decides the frame of the next pass.
  m_lineStyle.nPenStyle = m_wGridStyle == 1 ? kPenSolid : kPenNull;
  if (lay.m <= 0 || lay.c <= 0 || lay.r <= 0 || lay.days == 0) return;

  int height = lay.baseHeight;
  HFONT font = MakeFont(m_logFont, height, m_nAngle);
  if (font == nullptr) return;
  HGDIOBJ oldFont = SelectObject(hDC, font);
  const int oldMode = SetBkMode(hDC, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(hDC, m_crText);
  const UINT oldAlign = GetTextAlign(hDC);
  if (!lay.planner) {
    const int probe = ProbeWidth(hDC, kWidthProbe);
    if (probe > W && probe > 0) {
      height = (int)(height * (double)W / probe * 0.96);
      HFONT smaller = MakeFont(m_logFont, height, m_nAngle);
      if (smaller != nullptr) {
        SelectObject(hDC, smaller);
        DeleteObject(font);
        font = smaller;
      }
    }
  }
  const int c = lay.c, r = lay.r;
  int m = lay.m;
  SetTextAlign(hDC, TA_CENTER | TA_TOP);
  auto textAt = [&](int x, int y, const wchar_t* text) {
    POINT at = {x, y};
    RotatePoints(&at, 1, m_ptCentre, m_nAngle);
    TextOutW(hDC, at.x, at.y, text, (int)wcslen(text));
  };

  int y = rect.top;
  if ((lay.flags & 0x0008) != 0) {
    m--;
    if ((lay.flags & 0x0100) == 0) {
      SetTextColor(hDC, m_weekend.m_crTitle);
      HFONT titleFont = lay.planner ? MakeFont(m_logFont, 4 * lay.baseHeight, m_nAngle) : nullptr;
      if (titleFont != nullptr) SelectObject(hDC, titleFont);
      CString name = FormatMonth(m_wMonth, 2);
      std::wstring wide(name.GetLength(), L' ');
      for (int i = 0; i < name.GetLength(); i++) wide[i] = (unsigned char)name[i];
      textAt((rect.left + rect.right) / 2, rect.top, wide.c_str());
      if (titleFont != nullptr) {
        SelectObject(hDC, font);
        DeleteObject(titleFont);
      }
    }
    y += r;
  }
  if ((lay.flags & 0x0002) != 0) {
    m--;
    if ((lay.flags & 0x0200) == 0) {
      const int style = m_wWeekNameStyle <= 2 ? m_wWeekNameStyle : 1;
      HFONT temporary = nullptr;
      int rowY = y;
      if (style == 2 && m_logFont.lfCharSet != kChineseBig5Charset) {
        LOGFONTW lf = {};
        lf.lfHeight = height;
        lf.lfWeight = m_logFont.lfWeight;
        lf.lfItalic = m_logFont.lfItalic;
        lf.lfUnderline = m_logFont.lfUnderline;
        lf.lfEscapement = lf.lfOrientation = m_nAngle * 10;
        lf.lfCharSet = kChineseBig5Charset;
        lf.lfPitchAndFamily = 0x31;
        wcscpy(lf.lfFaceName, L"\x7D30\x660E\x9AD4");
        temporary = CreateFontIndirectW(&lf);
      } else if (style == 1) {
        const int probe = ProbeWidth(hDC, kWeekdayProbe);
        if (probe > c && probe > 0) {
          const int smaller = (int)(height * (double)c / probe * 0.95);
          temporary = MakeFont(m_logFont, smaller, m_nAngle);
          rowY += abs(height) - abs(smaller);
        }
      }
      if (temporary != nullptr) SelectObject(hDC, temporary);
      for (int column = 0; column < 7; column++) {
        SetTextColor(hDC, column == 0 ? m_weekend.m_crSunday : column == 6 ? m_weekend.m_crSaturday : m_crText);
        textAt(rect.left + c / 2 + column * c, rowY, kWeekNames[style][column]);
      }
      if (temporary != nullptr) {
        SelectObject(hDC, font);
        DeleteObject(temporary);
      }
    }
  }
  const int D = rect.bottom - m * r;

  // Day numbers.
  int offset = c / 2;
  if (lay.planner && (lay.flags & 0x0004) == 0) {
    SetTextAlign(hDC, TA_LEFT | TA_TOP);
    offset = 4;
  } else {
    SetTextAlign(hDC, TA_CENTER | TA_TOP);
  }
  auto columnColor = [&](int column) {
    return column == 0 ? m_weekend.m_crSunday : column == 6 ? m_weekend.m_crSaturday : m_crText;
  };
  for (int day = 1; day <= lay.days; day++) {
    const int index = lay.first + day - 1;
    const int row = index / 7, column = index % 7;
    if (row >= m) break;
    wchar_t number[4];
    _snwprintf(number, 4, L"%d", day);
    number[3] = L'\0';
    const COLORREF color = columnColor(column);
    if (day == nHighlighted) {
      SetBkMode(hDC, OPAQUE);
      const COLORREF oldBack = SetBkColor(hDC, color);
      SetTextColor(hDC, RGB(255, 255, 255));
      textAt(rect.left + offset + column * c, D + row * r, number);
      SetBkColor(hDC, oldBack);
      SetBkMode(hDC, TRANSPARENT);
    } else {
      SetTextColor(hDC, color);
      textAt(rect.left + offset + column * c, D + row * r, number);
    }
  }

  // Planner texts.
  if (lay.planner && m_pDayTexts != nullptr) {
    const UINT dayAlign = SetTextAlign(hDC, TA_LEFT | TA_TOP);
    for (int day = 1; day <= lay.days && day < m_pDayTexts->GetSize(); day++) {
      const CString text = m_pDayTexts->GetAt(day);
      if (text.IsEmpty()) continue;
      const int index = lay.first + day - 1;
      const int row = index / 7, column = index % 7;
      if (row >= m) break;
      const int top = (lay.flags & 0x0004) != 0 ? D + row * r + r / 3 : D + abs(height) + row * r;
      CRect box(rect.left + column * c + 2, top + 2, rect.left + (column + 1) * c - 2, D + (row + 1) * r - 2);
      const CellTextAttr* pAttr = m_pDayAttrs != nullptr ? m_pDayAttrs[day] : nullptr;
      COLORREF color = columnColor(column);
      int vAlign = m_nVAlign, hAlign = m_nHAlign;
      LOGFONTA dayFont = m_logFont;
      if (pAttr != nullptr) {
        color = pAttr->crText;
        vAlign = pAttr->nVAlign;
        hAlign = pAttr->nHAlign;
        dayFont = pAttr->lf;
        // The planner offers the last day's alignments as its defaults.
        m_nVAlign = vAlign;
        m_nHAlign = hAlign;
      }
      if (m_nAngle != 0) {
        DrawTurnedCellText(pDC, nullptr, FALSE, {box, dayFont, m_nAngle, m_ptCentre, text, color, hAlign, vAlign});
        continue;
      }
      HFONT hDayFont = MakeFont(dayFont, MulDiv(dayFont.lfHeight, 100, 72), 0);
      HGDIOBJ before = hDayFont != nullptr ? SelectObject(hDC, hDayFont) : nullptr;
      SetTextColor(hDC, color);
      UINT format = DT_WORDBREAK | (hAlign == 1 ? DT_CENTER : hAlign == 2 ? DT_RIGHT : DT_LEFT);
      if (vAlign != 0) {
        CRect measure = box;
        DrawTextA(hDC, text, text.GetLength(), &measure, format | DT_CALCRECT);
        const int half = (box.Height() - measure.Height()) / 2;
        if (half >= 0) box.top += vAlign == 1 ? half : 2 * half;
      }
      DrawTextA(hDC, text, text.GetLength(), &box, format);
      if (before != nullptr) SelectObject(hDC, before);
      if (hDayFont != nullptr) DeleteObject(hDayFont);
    }
    SetTextAlign(hDC, dayAlign);
  }

  // Grid lines with the DC's pen.
  auto line = [&](int x1, int y1, int x2, int y2) {
    POINT points[2] = {{x1, y1}, {x2, y2}};
    RotatePoints(points, 2, m_ptCentre, m_nAngle);
    MoveToEx(hDC, points[0].x, points[0].y, nullptr);
    LineTo(hDC, points[1].x, points[1].y);
  };
  const int grid = m_wGridStyle;
  if (grid == 1 || grid == 3 || grid == 4)
    for (int k = 0; k < m; k++) line(rect.left, D + k * r, rect.right, D + k * r);
  if (grid == 1 || grid == 2 || grid == 4)
    for (int k = 1; k <= 6; k++) line(rect.left + k * c, D, rect.left + k * c, rect.bottom);

  SetTextAlign(hDC, oldAlign);
  SetTextColor(hDC, oldColor);
  SetBkMode(hDC, oldMode);
  SelectObject(hDC, oldFont);
  DeleteObject(font);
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
