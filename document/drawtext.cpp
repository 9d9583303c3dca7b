/*
 * Lays out, draws, stores and edits a turnable text box. LayoutText copies the text into the
 * layout text, BuildLines cuts that into lines by calling Fit on each, and Draw later paints those
 * lines, so a changed text, font or box shows only after a new layout. Lines hold offsets into the
 * layout text and rectangles in the unturned frame; the turn is applied only while drawing.
 * Serialize reads both the 16-bit and the 32-bit record layout. The dialog path compares the data
 * before and after editing and hands the difference to the selection, then lays out the document's
 * texts again.
 */
#include "drawtext.h"

#include <string.h>

#include <vector>

#include "docres.h"
#include "doccore.h"
#include "dtppage.h"
#include "textcommon.h"
#include "metarecords.h"
#include "outlineclip.h"
#include "undo.h"

IMPLEMENT_SERIAL(CDrawText, CGraphObj, 0)

WeekendColors g_defaultWeekendColors;

namespace {

// The marker shown in the middle of an empty text on screen.
constexpr int kTextMarkerBitmap = 162;
constexpr int kTextMarkerSize = 22;

// An archive without a document counts as the current layout.
bool OldLayout(CArchive& ar) {
  CDtpDocBase* pDoc = CDtpDocBase::FromArchive(ar);
  return pDoc != nullptr && pDoc->m_wVersion < kFirst32BitVersion;
}

// The extent stays 0 for an empty run and also when the call fails, so callers need no check of
// their own.
int TextExtent(HDC hDC, LPCSTR lpsz, int nCount) {
  SIZE size = {0, 0};
  if (nCount > 0) GetTextExtentPoint32A(hDC, lpsz, nCount, &size);
  return size.cx;
}

// The default attributes written for a planner day that has a text but no
// record of its own.
CellTextAttr DefaultDayAttr(const CDrawText& text) {
  // Serialize stores this in place of a missing record, because the reader expects a record after
  // every day text named in the mask.
  CellTextAttr attr;
  attr.crText = text.m_crText;
  attr.nVAlign = 1;
  attr.nHAlign = 1;
  attr.lf = text.m_logFont;
  return attr;
}

}  // namespace

// ---- records

void ConvertLogFont16(const LogFont16& old, LOGFONTA* pFont) {
  memset(pFont, 0, sizeof *pFont);
  pFont->lfHeight = old.lfHeight;
  pFont->lfWidth = old.lfWidth;
  pFont->lfEscapement = old.lfEscapement;
  pFont->lfOrientation = old.lfOrientation;
  pFont->lfWeight = old.lfWeight;
  pFont->lfItalic = old.lfItalic;
  pFont->lfUnderline = old.lfUnderline;
  pFont->lfStrikeOut = old.lfStrikeOut;
  pFont->lfCharSet = old.lfCharSet;
  pFont->lfOutPrecision = old.lfOutPrecision;
  pFont->lfClipPrecision = old.lfClipPrecision;
  pFont->lfQuality = old.lfQuality;
  pFont->lfPitchAndFamily = old.lfPitchAndFamily;
  // The stored name may fill the whole array without a terminator, so it is copied as bytes and
  // the last one is then forced to zero.
  memcpy(pFont->lfFaceName, old.lfFaceName, sizeof pFont->lfFaceName);
  pFont->lfFaceName[LF_FACESIZE - 1] = '\0';
}

// The two layouts differ in size, so taking the wrong branch would put every later field of the
// archive out of step.
void ReadLogFont(CArchive& ar, LOGFONTA* pFont) {
  if (OldLayout(ar)) {
    LogFont16 old;
    ar.ReadExact(&old, sizeof old);
    ConvertLogFont16(old, pFont);
  } else {
    ar.ReadExact(pFont, sizeof *pFont);
    pFont->lfFaceName[LF_FACESIZE - 1] = '\0';
  }
}

// In the current layout the fields come as colour, vertical, horizontal, font.
// CDrawText::Serialize writes the same record as one raw block, so the members of CellTextAttr
// must keep this order and have no gaps between them.
void ReadCellTextAttr(CArchive& ar, CellTextAttr* pAttr) {
  if (OldLayout(ar)) {
    DWORD color;
    short vAlign, hAlign;
    ar >> color >> vAlign >> hAlign;
    pAttr->crText = color;
    pAttr->nVAlign = vAlign;
    pAttr->nHAlign = hAlign;
  } else {
    ar >> pAttr->crText >> pAttr->nVAlign >> pAttr->nHAlign;
  }
  ReadLogFont(ar, &pAttr->lf);
}

// ---- characters

TextCharClass ClassifyTextChar(LPCSTR lpszText, int nLength, int nPos, UINT nCodePage) {
  // The position must be the start of a character: the second byte of a double-byte character can
  // look like a lead byte or a single one. Any position outside the text reads as its end, which
  // lets callers look ahead by one without a check.
  if (nPos < 0 || nPos >= nLength) return kCharEnd;
  BYTE ch = (BYTE)lpszText[nPos];
  // Only the pair CR LF ends a line; either byte alone falls through and counts as an ordinary
  // character.
  if (ch == '\r' && nPos + 1 < nLength && lpszText[nPos + 1] == '\n') return kCharLineEnd;
  // A lead byte that ends the text has no second half: it stands alone.
  BOOL lead = nCodePage == CP_ACP ? IsDBCSLeadByte(ch) : IsDBCSLeadByteEx(nCodePage, ch);
  if (lead && nPos + 1 < nLength) return kCharDouble;
  return kCharSingle;
}

// The test for zero is needed because strchr also finds the terminator of its own string.
BOOL IsBreakChar(char ch) { return ch != '\0' && strchr(" ,:;!?)]}>", ch) != nullptr; }

// ---- lines

int CTextLine::Fit(CDC* pDC) {
  // Widths are measured on the attribute DC when there is one, the same choice BuildLines makes
  // when it selects the font.
  HDC hDC = pDC->m_hAttribDC != nullptr ? pDC->m_hAttribDC : pDC->m_hDC;
  const CString& layout = m_pOwner->m_strLayout;
  LPCSTR text = layout;
  const int length = layout.GetLength();
  int available = m_rect.Width();
  int pos = m_nStart;
  int last = kCharEnd;
  for (;;) {
    last = ClassifyTextChar(text, length, pos);
    if (last == kCharEnd) break;
    if (last == kCharLineEnd) {
      // The CR LF is counted in the line's length so that the next line starts behind it;
      // BuildLines takes the two bytes off again.
      pos += 2;
      break;
    }
    if (last == kCharDouble) {
      // Each double-byte character is measured alone and may end a line, so such text breaks
      // between any two characters.
      int width = TextExtent(hDC, text + pos, 2);
      if (width > available) {
        // A line always takes something, or the text would never advance.
        if (pos == m_nStart) pos += 2;
        break;
      }
      pos += 2;
      available -= width;
      continue;
    }
    const int start = pos;
    // The first byte is tested alone, so the loop below starts from a word of which at least one
    // byte fits.
    int width = TextExtent(hDC, text + pos, 1);
    if (width > available) {
      if (pos == m_nStart) pos++;
      break;
    }
    // Grow the word a byte at a time; a break character ends it.
    int end = start;  // its last byte
    bool lineFull = false;
    for (;;) {
      int next = end + 1;
      // A break character belongs to the word before it. With 10 units a character and a width of
      // 50, "abc de" first takes "abc " and leaves 10; "d" fits but "de" needs 20, so the line
      // ends with length 4 and "de" starts the next one.
      if (ClassifyTextChar(text, length, next) != kCharSingle || IsBreakChar(text[end])) {
        available -= TextExtent(hDC, text + start, next - start);
        pos = next;
        break;
      }
      if (TextExtent(hDC, text + start, next - start + 1) > available) {
        // The whole word moves to the next line; a word that starts the line
        // and is wider than the box is broken after what fits of it.
        pos = start > m_nStart ? start : next;
        // The flag carries the decision out of the inner loop, whose break would otherwise only go
        // on to the next word.
        lineFull = true;
        break;
      }
      end = next;
    }
    if (lineFull) break;
  }
  m_nLength = pos - m_nStart;
  // A line that ended because it was full says whether text remains after it.
  if (last != kCharLineEnd && ClassifyTextChar(text, length, pos) == kCharEnd) last = kCharEnd;
  return last;
}

void CTextLine::Draw(CDC* pDC) {
  const CString& layout = m_pOwner->m_strLayout;
  // Blank lines have nothing to draw, and a line whose range no longer lies inside the layout text
  // is skipped rather than read past its end.
  if (m_nLength <= 0 || m_nStart < 0 || m_nStart + m_nLength > layout.GetLength()) return;
  HDC hDC = pDC->m_hDC;
  // Its glyphs reach a line's height around the line at most.
  CRect reach = m_rect;
  reach.NormalizeRect();
  reach.InflateRect(reach.Height(), reach.Height());
  if (!MayShow(hDC, reach, m_pOwner->m_ptCentre, m_pOwner->m_nAngle) || !metarecords::FontShows(hDC)) return;
  CString line = layout.Mid(m_nStart, m_nLength);
  const bool bottom = m_pOwner->m_nVAlign == 2;
  // Bottom-aligned text hangs from the lower edge of its line, all other text from the upper one;
  // the text alignment flag must match the edge chosen here.
  const int y = bottom ? m_rect.bottom : m_rect.top;
  const UINT vertical = bottom ? TA_BOTTOM : TA_TOP;
  // Only the anchor is turned about the object's centre. The glyphs follow because CDrawText::Draw
  // has already selected a font whose escapement holds the same angle.
  auto drawAt = [&](int x, UINT horizontal, LPCSTR lpsz, int nCount) {
    POINT anchor = {x, y};
    RotatePoints(&anchor, 1, m_pOwner->m_ptCentre, m_pOwner->m_nAngle);
    SetTextAlign(hDC, vertical | horizontal);
    TextOutA(hDC, anchor.x, anchor.y, lpsz, nCount);
  };
  switch (m_pOwner->m_nHAlign) {
    case 0:
      drawAt(m_rect.left, TA_LEFT, line, line.GetLength());
      return;
    case 2:
      drawAt(m_rect.right, TA_RIGHT, line, line.GetLength());
      return;
    case 3:
      break;
    default:
      drawAt((m_rect.left + m_rect.right) / 2, TA_CENTER, line, line.GetLength());
      return;
  }
  // Justified: without its outer blanks, the line's spaces share what is left of
  // the width. Each word is placed itself rather than through the DC's break
  // extra, which some fonts give to a character other than the space.
  line.TrimLeft(" \t");
  line.TrimRight(" \t");
  LPCSTR text = line;
  const int length = line.GetLength();
  int spaces = 0;
  for (int i = 0; i < length; i++) spaces += text[i] == ' ';
  // A single word has no space to widen, so it is centred; this also keeps a zero divisor out of
  // the MulDiv below.
  if (spaces == 0) {
    drawAt((m_rect.left + m_rect.right) / 2, TA_CENTER, text, length);
    return;
  }
  const int extra = m_rect.Width() - TextExtent(hDC, text, length);
  int spacesBefore = 0;
  for (int i = 0; i < length;) {
    if (text[i] == ' ') {
      spacesBefore++;
      i++;
      continue;
    }
    int end = i;
    while (end < length && text[end] != ' ') end++;
    // Each word moves right by its share of the spare width. With 30 units spare and 3 spaces, the
    // words after 1, 2 and 3 spaces move by 10, 20 and 30, which brings the last one to the right
    // edge. Multiplying before dividing keeps rounding errors from adding up along the line.
    int x = m_rect.left + TextExtent(hDC, text, i) + MulDiv(extra, spacesBefore, spaces);
    drawAt(x, TA_LEFT, text + i, end - i);
    i = end;
  }
}

// ---- the text object

CDrawText::CDrawText() : CDrawText(nullptr, FALSE, 0) {}

// A plain text starts justified both ways (3, 3). The calendar values set here are the ones
// Serialize falls back on for records without a calendar part; a calendar replaces them with the
// current local month and centres its text. The font height is in points and is scaled by
// PageFont.
CDrawText::CDrawText(const RECT* pRect, BOOL bCalendar, WORD wFlags)
    : CGraphObj(pRect), m_wRecordVersion(2), m_lines(10), m_logFont(), m_crText(RGB(0, 0, 0)), m_nHAlign(3),
      m_nVAlign(3), m_nKind(kTextPlain), m_bFixedSize(1), m_wYear(1997), m_wMonth(5), m_wCalFlags(3),
      m_wPlannerDay(0), m_wReserved(0), m_pDayTexts(nullptr), m_pDayAttrs(nullptr), m_dwReserved(0),
      m_weekend(g_defaultWeekendColors), m_wReserved2(0), m_dwDayMask(0), m_wWeekNameStyle(0), m_wGridStyle(0) {
  m_logFont.lfHeight = -16;
  lstrcpynA(m_logFont.lfFaceName, "Arial", LF_FACESIZE);
  if (bCalendar) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    m_nKind = kTextMonthCalendar;
    m_wYear = now.wYear;
    m_wMonth = now.wMonth;
    m_wCalFlags = wFlags;
    m_nHAlign = 1;
    m_nVAlign = 1;
    // A planner starts with a solid pen; ApplyDialogData sets the same pen when the planner flag
    // is switched on later.
    if ((wFlags & kCalPlanner) != 0) {
      m_wGridStyle = 1;
      m_lineStyle.nPenStyle = kPenSolid;
    }
  }
}

CDrawText::~CDrawText() {
  DeleteLines();
  DeletePlannerDays();
}

// The list holds bare pointers and the object owns the lines, so they are deleted one by one as
// they leave the list.
void CDrawText::DeleteLines() {
  while (!m_lines.IsEmpty()) delete m_lines.RemoveHead();
}

// Both arrays are indexed by the day of the month, 1 to 31, with entry 0 left unused; hence 32
// entries. The pointers are reset so that a second call does nothing.
void CDrawText::DeletePlannerDays() {
  delete m_pDayTexts;
  m_pDayTexts = nullptr;
  if (m_pDayAttrs != nullptr) {
    for (int d = 0; d < 32; d++) delete m_pDayAttrs[d];
    delete[] m_pDayAttrs;
    m_pDayAttrs = nullptr;
  }
}

// Turns points into page units of 100 to the inch: a height of -16 gives -22. The stored font
// stays in points, so the scaling must be applied once only, on this copy.
LOGFONTA CDrawText::PageFont() const {
  LOGFONTA lf = m_logFont;
  lf.lfHeight = MulDiv(m_logFont.lfHeight, 100, 72);
  return lf;
}

// The old lines go first because their offsets refer to the layout text that is replaced next. An
// empty text ends up with no lines.
void CDrawText::LayoutText(CDC* pDC) {
  if (m_nKind == kTextMonthCalendar) return;
  DeleteLines();
  m_strLayout = m_strText;
  if (!m_strLayout.IsEmpty()) BuildLines(pDC);
}

// Appends to the line list and reads the layout text, so the caller must have emptied the one and
// set the other. The font is measured without its turn because the lines are laid out in the
// unturned frame.
void CDrawText::BuildLines(CDC* pDC) {
  HDC hDC = pDC->m_hAttribDC != nullptr ? pDC->m_hAttribDC : pDC->m_hDC;
  LOGFONTA lf = PageFont();
  lf.lfWidth = 0;
  lf.lfEscapement = 0;
  lf.lfOrientation = 0;
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ oldFont = font != nullptr ? SelectObject(hDC, font) : nullptr;
  TEXTMETRICA tm = {};
  GetTextMetricsA(hDC, &tm);
  // Lines are set closer than the font's own height: a height of 26 with an internal leading of 4
  // gives 20.
  int h = tm.tmHeight - tm.tmInternalLeading - 2;
  if (h <= 0) h = abs(lf.lfHeight) - 2;
  // A line always moves the next one down.
  if (h < 1) h = 1;

  const int left = m_rect.left, right = m_rect.right;
  int freeHeight = m_rect.bottom - m_rect.top;
  int y = m_rect.top;
  int pos = 0;
  // Only whole lines are made. A box 70 high with lines of 20 holds three and leaves 10 over; text
  // beyond them gets no line and is not drawn.
  while (freeHeight >= h) {
    CTextLine* line = new CTextLine(this, CRect(left, y, right, y + h), pos);
    int last = line->Fit(pDC);
    // The position must advance before the CR LF is taken off the length, or the next line would
    // begin with the line end again and the loop would produce blank lines.
    pos += line->m_nLength;
    if (last == kCharLineEnd) line->m_nLength -= 2;
    m_lines.AddTail(line);
    freeHeight -= h;
    y += h;
    if (last == kCharEnd) break;
  }
  // The font has to be deselected before it can be deleted.
  if (oldFont != nullptr) SelectObject(hDC, oldFont);
  if (font != nullptr) DeleteObject(font);

  const int n = m_lines.GetCount();
  if (freeHeight <= 0 || n == 0) return;
  int k = 0;
  for (POSITION p = m_lines.GetHeadPosition(); p != nullptr; k++) {
    CTextLine* line = static_cast<CTextLine*>(m_lines.GetNext(p));
    int down = 0;
    // The leftover height moves the lines down: half of it for middle, all of it for bottom, and
    // shared out for 3. With 10 over and three lines, the shares are 0, 5 and 10. A single line
    // has no gap to widen and stays at the top.
    if (m_nVAlign == 1) down = freeHeight / 2;
    if (m_nVAlign == 2) down = freeHeight;
    if (m_nVAlign == 3 && n > 1) down = MulDiv(freeHeight, k, n - 1);
    line->m_rect.OffsetRect(0, down);
  }
}

// Borrows a temporary text object, which frees its lines when it goes out of scope. The cell font
// must be in points, since layout and drawing both scale it through PageFont. The text field is
// set as well as the layout text because Draw shows the placeholder for an object whose text is
// empty.
void DrawTurnedCellText(CDC* pDC, CDtpViewBase* pView, BOOL bFlag, const TurnedCellText& cell) {
  CDrawText text(&cell.box, FALSE, 0);
  text.m_logFont = cell.font;
  text.m_nAngle = cell.nAngle;
  text.m_ptCentre = cell.centre;
  text.m_strText = cell.text;
  text.m_crText = cell.colour;
  text.m_nHAlign = cell.nHAlign;
  text.m_nVAlign = cell.nVAlign;
  text.m_bFixedSize = 1;
  // The lines are made from the layout text: without it a cell has none.
  text.m_strLayout = cell.text;
  text.BuildLines(pDC);
  text.Draw(pDC, pView, bFlag);
}

void CDrawText::Draw(CDC* pDC, CDtpViewBase* pView, BOOL bFlag) {
  if (m_nKind == kTextMonthCalendar) {
    DrawCalendar(pDC, pView, bFlag, 0);
    return;
  }
  HDC hDC = pDC->m_hDC;
  // An empty text shows its placeholder on screen and leaves nothing on paper. A date text is
  // exempt and goes on to the normal drawing even when its text is empty.
  if (m_strText.IsEmpty() && m_nKind != kTextDate) {
    if (!pDC->IsPrinting()) DrawPlaceholder(pDC);
    return;
  }
  CGraphObj::Draw(pDC, pView, bFlag);
  LOGFONTA lf = PageFont();
  // Escapement counts in tenths of a degree, so 90 degrees becomes 900.
  lf.lfEscapement = m_nAngle * 10;
  HFONT font = CreateFontIndirectA(&lf);
  if (font == nullptr) return;
  HGDIOBJ oldFont = SelectObject(hDC, font);
  int oldMode = SetBkMode(hDC, TRANSPARENT);
  COLORREF oldColor = SetTextColor(hDC, m_crText);
  // Each line sets its own text alignment, so the value found here is put back once after the
  // loop.
  UINT oldAlign = GetTextAlign(hDC);
  for (POSITION p = m_lines.GetHeadPosition(); p != nullptr;) static_cast<CTextLine*>(m_lines.GetNext(p))->Draw(pDC);
  SetTextAlign(hDC, oldAlign);
  SetTextColor(hDC, oldColor);
  SetBkMode(hDC, oldMode);
  SelectObject(hDC, oldFont);
  DeleteObject(font);
}

void CDrawText::DrawPlaceholder(CDC* pDC) {
  CGraphObj::DrawPlaceholder(pDC);
  DrawEmptyMarker(pDC->m_hDC, kTextMarkerBitmap, m_ptCentre, kTextMarkerSize, kTextMarkerSize);
}

void CDrawText::Rotate(POINT about, int nDegrees) {
  m_nAngle += nDegrees;
  // One correction is enough for turns of up to 360 degrees: 350 plus 20 becomes 10. An angle of
  // exactly 360 is kept as it is.
  if (m_nAngle > 360) m_nAngle -= 360;
  if (m_nAngle < 0) m_nAngle += 360;
  if (about.x == m_ptCentre.x && about.y == m_ptCentre.y) return;
  POINT moved = m_ptCentre;
  RotatePoints(&moved, 1, about, nDegrees);
  // The rectangle itself is never turned; it and its lines are shifted by as much as the centre
  // moved. Moving the lines along saves a new layout.
  const int dx = moved.x - m_ptCentre.x, dy = moved.y - m_ptCentre.y;
  m_rectSaved = m_rect;
  m_rect.OffsetRect(dx, dy);
  for (POSITION p = m_lines.GetHeadPosition(); p != nullptr;)
    static_cast<CTextLine*>(m_lines.GetNext(p))->m_rect.OffsetRect(dx, dy);
  m_ptCentre = moved;
}

void CDrawText::InvalidateMove(CDtpViewBase* pView, BOOL bResized) {
  if (bResized) RecenterRotation();
  CGraphObj::InvalidateMove(pView, bResized);
}

// The source must be another object, because this object's planner days are deleted before the
// source's are read. The rectangle, layout text and lines are not copied, so the copy needs a
// layout before its text can be drawn.
void CDrawText::CopyFieldsFrom(const CDrawText& src) {
  m_lineStyle = src.m_lineStyle;
  m_fillStyle = src.m_fillStyle;
  m_nAngle = src.m_nAngle;
  m_strText = src.m_strText;
  m_crText = src.m_crText;
  m_logFont = src.m_logFont;
  m_nHAlign = src.m_nHAlign;
  m_nVAlign = src.m_nVAlign;
  m_nKind = src.m_nKind;
  m_bFixedSize = src.m_bFixedSize;
  m_wYear = src.m_wYear;
  m_wMonth = src.m_wMonth;
  m_wCalFlags = src.m_wCalFlags;
  m_weekend = src.m_weekend;
  m_wReserved = src.m_wReserved;
  m_wWeekNameStyle = src.m_wWeekNameStyle;
  m_wGridStyle = src.m_wGridStyle;
  DeletePlannerDays();
  if (src.m_pDayTexts != nullptr && src.m_pDayAttrs != nullptr) {
    m_pDayTexts = new CStringArray;
    m_pDayTexts->SetSize(32);
    // The parentheses set all entries to NULL, which marks days without a record and lets
    // DeletePlannerDays delete every entry.
    m_pDayAttrs = new CellTextAttr*[32]();
    for (int d = 1; d < 32 && d < src.m_pDayTexts->GetSize(); d++) {
      const CString& day = src.m_pDayTexts->GetAt(d);
      if (day.IsEmpty()) continue;
      m_pDayTexts->SetAt(d, day);
      // Each object owns its records, so the record is duplicated and the pointer is not shared.
      if (src.m_pDayAttrs[d] != nullptr) m_pDayAttrs[d] = new CellTextAttr(*src.m_pDayAttrs[d]);
    }
  }
}

CDtpObj* CDrawText::Clone(CDtpPage* pPage) { return CloneByFields(*this, new CDrawText(&m_rect, FALSE, 0), pPage); }

void CDrawText::CopyAttributes(CDtpObj* pOther) { CopyAttributesByFields(this, pOther); }

void CDrawText::Serialize(CArchive& ar) {
  CGraphObj::Serialize(ar);
  if (ar.IsStoring()) {
    // Kinds up to 6 have no calendar part and are stored as version 1; higher kinds use the
    // object's record version, which must be 2 for the calendar fields and planner days to be
    // written.
    WORD version = m_nKind <= 6 ? 1 : m_wRecordVersion;
    ar << version << m_strText;
    ar.Write(&m_logFont, sizeof m_logFont);
    ar << (DWORD)m_crText << (WORD)m_nHAlign << (WORD)m_nVAlign << (WORD)m_nKind;
    if (version >= 1) ar << (WORD)m_bFixedSize;
    if (version < 2) return;
    // Bit d stands for day d: texts on days 3 and 10 give 8 + 1024 = 1032. The mask is rebuilt
    // from the texts on each store, so edits need not keep it up to date.
    DWORD mask = 0;
    if (m_pDayTexts != nullptr)
      for (int d = 1; d < 32 && d < m_pDayTexts->GetSize(); d++)
        if (!m_pDayTexts->GetAt(d).IsEmpty()) mask |= 1u << d;
    m_dwDayMask = mask;
    ar << m_wYear << m_wMonth << m_wCalFlags << (DWORD)m_weekend.m_crSunday << (DWORD)m_weekend.m_crSaturday
       << (DWORD)m_weekend.m_crReserved << (DWORD)m_weekend.m_crTitle << m_wReserved << m_wWeekNameStyle
       << m_wGridStyle << mask << (WORD)0;
    // The day records follow in ascending order without a day number; the reader assigns them by
    // walking the mask in the same way.
    for (int d = 1; d < 32; d++) {
      if ((mask & (1u << d)) == 0) continue;
      ar << m_pDayTexts->GetAt(d);
      CellTextAttr attr = m_pDayAttrs != nullptr && m_pDayAttrs[d] != nullptr ? *m_pDayAttrs[d] : DefaultDayAttr(*this);
      ar.Write(&attr, sizeof attr);
    }
    return;
  }

  // Everything is read first and taken only once the record is whole.
  WORD version, hAlign, vAlign, kind, fixedSize = 1;
  CString text;
  LOGFONTA font;
  DWORD color;
  ar >> version >> text;
  ReadLogFont(ar, &font);
  ar >> color >> hAlign >> vAlign >> kind;
  // Version 0 records lack this field and keep the preset 1.
  if (version >= 1) ar >> fixedSize;
  WORD year = 1997, month = 5, flags = 3, reserved = 0, weekNames = 0, grid = 0, zero;
  WeekendColors weekend = m_weekend;
  DWORD mask = 0;
  std::vector<std::pair<CString, CellTextAttr>> days(32);
  if (version >= 2) {
    DWORD sunday, saturday, reservedColor, title;
    ar >> year >> month >> flags >> sunday >> saturday >> reservedColor >> title >> reserved >> weekNames >> grid >>
        mask >> zero;
    weekend.m_crSunday = sunday;
    weekend.m_crSaturday = saturday;
    weekend.m_crReserved = reservedColor;
    weekend.m_crTitle = title;
    // Larger stored values are brought down to 1, so only 0 and 1 reach the object.
    if (weekNames >= 2) weekNames = 1;
    mask &= ~1u;  // there is no day 0
    for (int d = 1; d < 32; d++) {
      if ((mask & (1u << d)) == 0) continue;
      ar >> days[d].first;
      ReadCellTextAttr(ar, &days[d].second);
    }
  }
  m_strText = text;
  m_logFont = font;
  m_crText = color;
  m_nHAlign = hAlign;
  m_nVAlign = vAlign;
  m_nKind = kind;
  m_bFixedSize = fixedSize;
  m_wYear = year;
  m_wMonth = month;
  m_wCalFlags = flags;
  m_weekend = weekend;
  m_wReserved = reserved;
  m_wWeekNameStyle = weekNames;
  m_wGridStyle = grid;
  m_dwDayMask = mask;
  // The old lines belong to the text just replaced. None are built here for lack of a DC, so the
  // object needs LayoutText before it can show the new text.
  DeleteLines();
  DeletePlannerDays();
  // The day arrays exist only when at least one day has a text; elsewhere NULL stands for no
  // planner entries.
  if (mask != 0) {
    m_pDayTexts = new CStringArray;
    m_pDayTexts->SetSize(32);
    m_pDayAttrs = new CellTextAttr*[32]();
    for (int d = 1; d < 32; d++) {
      if ((mask & (1u << d)) == 0) continue;
      m_pDayTexts->SetAt(d, days[d].first);
      m_pDayAttrs[d] = new CellTextAttr(days[d].second);
    }
  }
}

// ---- the Text dialog

TextDialogData CDrawText::GetDialogData() const {
  TextDialogData data;
  data.strText = m_strText;
  data.nHAlign = m_nHAlign;
  data.nVAlign = m_nVAlign;
  data.nColorIndex = FindColorIndex(StandardColors, m_crText);
  data.font = m_logFont;
  data.nKind = m_nKind;
  data.nCalFlags = m_wCalFlags;
  data.wYear = m_wYear;
  data.wMonth = m_wMonth;
  data.bAdjustFontSize = m_bFixedSize == 0;
  return data;
}

// Only fields that differ between start and result are written. When one result is applied to
// objects with different attributes, each keeps its own values wherever the dialog changed
// nothing.
void CDrawText::ApplyDialogData(const TextDialogData& start, const TextDialogData& result) {
  if (result.strText != start.strText) m_strText = result.strText;
  // An alignment outside 0 to 3 is ignored and the old one stays.
  if (result.nHAlign != start.nHAlign && result.nHAlign >= 0 && result.nHAlign <= 3) m_nHAlign = result.nHAlign;
  if (result.nVAlign != start.nVAlign && result.nVAlign >= 0 && result.nVAlign <= 3) m_nVAlign = result.nVAlign;
  COLORREF color;
  if (result.nColorIndex != start.nColorIndex && ColorOfIndex(result.nColorIndex, &color)) m_crText = color;
  // The font is compared and taken as a whole, so changing just its size also brings the face and
  // style from the dialog.
  if (memcmp(&result.font, &start.font, sizeof result.font) != 0) m_logFont = result.font;
  if (result.nKind != start.nKind) {
    m_nKind = result.nKind;
    // Without the raised version Serialize would store a calendar kind but leave out its calendar
    // part.
    if (m_nKind > 6 && m_wRecordVersion < 2) m_wRecordVersion = 2;
  }
  if (result.nCalFlags != start.nCalFlags) {
    m_wCalFlags = (WORD)result.nCalFlags;
    // Switching the planner flag on brings a solid pen; switching it off leaves the pen as it is.
    if ((m_wCalFlags & kCalPlanner) != 0) m_lineStyle.nPenStyle = kPenSolid;
  }
  if (result.wYear != start.wYear) m_wYear = result.wYear;
  if (result.wMonth != start.wMonth) m_wMonth = result.wMonth;
  // The dialog asks the opposite question, so the value is inverted here as it is in
  // GetDialogData.
  if (result.bAdjustFontSize != start.bAdjustFontSize) m_bFixedSize = result.bAdjustFontSize ? 0 : 1;
}

BOOL CDrawText::OnOpen(CDtpViewBase* pView, BOOL bNewObject) {
  // Month calendars open the calendar's own commands.
  if (m_nKind == kTextMonthCalendar)
    return (m_wCalFlags & kCalPlanner) != 0 ? EditPlanner(pView, bNewObject) : EditCalendar(pView, bNewObject);
  CObjectDialogs* dialogs = GetObjectDialogs();
  if (dialogs == nullptr) return FALSE;
  TextDialogData start = GetDialogData();
  // The untouched copy is what the result is compared with later, so the dialog must edit only the
  // second one.
  TextDialogData result = start;
  CWnd* pParent = dynamic_cast<CWnd*>(pView);
  if (!dialogs->EditText(pParent, result)) return FALSE;
  ApplyDialogToSelection<CDrawText>(this, pView, bNewObject, IDS_UNDO_TEXT_ATTR, start, result);
  if (m_pDocument != nullptr) m_pDocument->MarkModified();
  // The lines still reflect the old text and font at this point; laying out comes after the change
  // so that the next drawing uses the new ones.
  LayoutDocumentTexts(m_pDocument, pParent);
  return TRUE;
}

// ---- shared by the attribute commands

void LayoutDocumentTexts(CDtpDocBase* pDoc, CWnd* pWnd) {
  // The cast yields NULL for a NULL document too, so an object outside a document can call this
  // and nothing happens.
  CDtpDocCore* pCore = dynamic_cast<CDtpDocCore*>(pDoc);
  if (pCore == nullptr) return;
  for (int n = 0; n < pCore->GetPageCount(); n++)
    if (CDtpPage* pPage = pCore->GetPage(n)) pPage->LayoutTexts(pWnd);
}

// Works on the whole selection, or on the opened object when there is no view or nothing is
// selected. The opened object must not be NULL, since its document supplies the undo list. Returns
// how many objects were changed.
int ApplyToSelection(CDtpObj* pOpened, CDtpViewBase* pView, BOOL bNew, UINT nUndoName, BOOL (*accepts)(CDtpObj*),
                     void (*change)(CDtpObj*, void*), void* pContext) {
  std::vector<CDtpObj*> objects;
  const CObList* pSelection = pView != nullptr ? pView->GetSelectionList() : nullptr;
  if (pSelection != nullptr && !pSelection->IsEmpty()) {
    for (POSITION p = pSelection->GetHeadPosition(); p != nullptr;)
      objects.push_back(static_cast<CDtpObj*>(pSelection->GetNext(p)));
  } else {
    objects.push_back(pOpened);
  }
  CDtpDocCore* pCore = dynamic_cast<CDtpDocCore*>(pOpened->m_pDocument);
  // For a new object, or one without a suitable document, the step gets no undo list and the
  // changes are made unrecorded.
  CUndoStep step(!bNew && pCore != nullptr ? &pCore->m_undo : nullptr, nUndoName, objects.size() > 1);
  int changed = 0;
  for (CDtpObj* pObj : objects) {
    if (pObj == nullptr || !accepts(pObj)) continue;
    // The action is created before the change, while the object still has its old attributes.
    if (step.IsRecording()) step.Add(new CAttributeAction(pObj, step.ItemName()));
    change(pObj, pContext);
    pObj->Invalidate();
    changed++;
  }
  step.Commit();
  return changed;
}
