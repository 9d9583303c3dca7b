// The text box of a page: a turnable frame holding a text in one font, colour
// and pair of alignments, broken into lines against a device context (normally
// the printer's) and drawn line by line with a turned font. The same class
// carries the calendar texts; their drawing and commands live with the
// calendar.
#pragma once

#include "calmonth.h"
#include "graphobj.h"
#include "objdialogs.h"

#pragma pack(push, 1)

// The font and colour of one planner day or table cell, stored raw in files.
struct CellTextAttr {
  COLORREF crText;
  int nVAlign;  // 0 top, 1 middle, 2 bottom
  int nHAlign;  // 0 left, 1 centre, 2 right
  LOGFONTA lf;  // lfHeight in points
};

// The LOGFONT of files older than version 2.0: 16-bit numbers.
struct LogFont16 {
  short lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
  BYTE lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality, lfPitchAndFamily;
  char lfFaceName[32];
};

#pragma pack(pop)

static_assert(sizeof(CellTextAttr) == 72, "CellTextAttr is 72 bytes in files");
static_assert(sizeof(LogFont16) == 50, "the old LOGFONT is 50 bytes in files");

// Widens an old LOGFONT (the face name is always terminated).
void ConvertLogFont16(const LogFont16& old, LOGFONTA* pFont);
// A LOGFONT of the archive's document: 60 bytes, or 50 in files below 2.0.
// The face name read is always terminated.
void ReadLogFont(CArchive& ar, LOGFONTA* pFont);
// A CellTextAttr: 72 bytes, or 58 in files below 2.0.
void ReadCellTextAttr(CArchive& ar, CellTextAttr* pAttr);

// What a byte position of a text starts: the end, a line end (CR LF), the
// first byte of a double-byte character of the code page, or any other byte.
enum TextCharClass { kCharEnd = 0, kCharSingle = 1, kCharDouble = 2, kCharLineEnd = 3 };
TextCharClass ClassifyTextChar(LPCSTR lpszText, int nLength, int nPos, UINT nCodePage = CP_ACP);
// A line may break after one of " ,:;!?)]}>".
BOOL IsBreakChar(char ch);

// The calendar colours every new text starts with.
extern WeekendColors g_defaultWeekendColors;

class CDrawText;

// One laid-out line: its unturned box and the bytes of the layout text it shows.
class CTextLine : public CObject {
 public:
  CTextLine(CDrawText* pOwner, const RECT& rect, int nStart) : m_rect(rect), m_nStart(nStart), m_nLength(0), m_pOwner(pOwner) {}

  // Takes as much of the layout text from the start as fits the width; the
  // class of the character it stopped at. A line always takes at least one
  // character: a word wider than the box is broken between characters.
  int Fit(CDC* pDC);
  // The line with the owner's alignments, turned about its centre (the
  // owner's font is selected).
  void Draw(CDC* pDC);

  CRect m_rect;
  int m_nStart;   // byte offset in the layout text
  int m_nLength;  // bytes, without the CR LF that ends the line
  CDrawText* m_pOwner;
};

// Text kinds; 3 to 9 are the calendar's.
enum TextKind { kTextPlain = 0, kTextDate = 5, kTextMonthCalendar = 9 };
// Calendar flags a text keeps.
enum : WORD { kCalPlanner = 0x1000 };

class CDrawText : public CGraphObj, public CTextLayoutObj {
  DECLARE_SERIAL(CDrawText)
 public:
  CDrawText();
  // bCalendar: a month calendar of this month with the flags.
  CDrawText(const RECT* pRect, BOOL bCalendar, WORD wFlags);
  ~CDrawText() override;

  void Serialize(CArchive& ar) override;
  void Draw(CDC* pDC, CDtpViewBase* pView, BOOL bFlag) override;
  BOOL OnOpen(CDtpViewBase* pView, BOOL bNewObject) override;
  void CopyAttributes(CDtpObj* pOther) override;
  CDtpObj* Clone(CDtpPage* pPage) override;
  void InvalidateMove(CDtpViewBase* pView, BOOL bResized) override;
  void Rotate(POINT about, int nDegrees) override;
  void DrawPlaceholder(CDC* pDC) override;
  void LayoutTextsOn(CDC* pDC) override { LayoutText(pDC); }

  // New lines from the text against the DC (month calendars have none).
  void LayoutText(CDC* pDC);
  // The line layout of the layout text in the rectangle.
  void BuildLines(CDC* pDC);
  void DeleteLines();
  void DeletePlannerDays();
  // The font of the drawing: the LOGFONT with its height in page units.
  LOGFONTA PageFont() const;

  // What the Text dialog starts from, and the changes it made applied to
  // this text (only the values that differ from the start).
  TextDialogData GetDialogData() const;
  void ApplyDialogData(const TextDialogData& start, const TextDialogData& result);

  // Month calendars (kind 9): drawn from the year, month and flags with the
  // day nHighlighted (1..31, 0 none) in white on its colour.
  void DrawCalendar(CDC* pDC, CDtpViewBase* pView, BOOL bFlag, int nHighlighted);
  // The day 1..days at a page point of the unturned frame, or 0.
  int DayFromPoint(int x, int y) const;
  // The planner and calendar attribute commands of a month calendar.
  BOOL EditPlanner(CDtpViewBase* pView, BOOL bNewObject);
  BOOL EditCalendar(CDtpViewBase* pView, BOOL bNewObject);
  // The grid style, with the frame's line style that goes with it.
  void SetGridStyle(int nStyle);
  // Fresh copies of planner day arrays (both arrays made when either exists).
  void CopyPlannerDays(const CStringArray* pTexts, CellTextAttr* const* pAttrs);
  // Year (kind 7) and month (kind 8) texts rewritten for their year or month.
  void UpdateYearText();
  void UpdateMonthText();

  WORD m_wRecordVersion;
  CObList m_lines;  // of CTextLine
  CString m_strText;
  CString m_strLayout;
  LOGFONTA m_logFont;
  COLORREF m_crText;
  int m_nHAlign;  // 0 left, 1 centre, 2 right, 3 justify
  int m_nVAlign;  // 0 top, 1 middle, 2 bottom, 3 spread
  int m_nKind;
  int m_bFixedSize;
  WORD m_wYear;
  WORD m_wMonth;
  WORD m_wCalFlags;
  WORD m_wPlannerDay;  // not stored
  WORD m_wReserved;
  CStringArray* m_pDayTexts;   // 32 entries (day 1..31), or NULL
  CellTextAttr** m_pDayAttrs;  // 32 owned records or NULLs, or NULL
  DWORD m_dwReserved;          // not stored
  WeekendColors m_weekend;
  WORD m_wReserved2;           // not stored
  DWORD m_dwDayMask;
  WORD m_wWeekNameStyle;
  WORD m_wGridStyle;

 private:
  template <class T>
  friend CDtpObj* CloneByFields(const T& source, T* pClone, CDtpPage* pPage);
  template <class T>
  friend void CopyAttributesByFields(T* pTarget, CDtpObj* pOther);
  void CopyFieldsFrom(const CDrawText& src);
};

// One text of a turned table cell or planner day: a temporary text object in
// the box, laid out for the DC and drawn turned by the angle about the centre.
struct TurnedCellText {
  RECT box;
  LOGFONTA font;  // lfHeight in points
  int nAngle;
  POINT centre;
  CString text;
  COLORREF colour;
  int nHAlign, nVAlign;
};
void DrawTurnedCellText(CDC* pDC, CDtpViewBase* pView, BOOL bFlag, const TurnedCellText& cell);

// Re-wraps every text of the document's pages against the printer (the
// window's DC when there is none).
void LayoutDocumentTexts(CDtpDocBase* pDoc, CWnd* pWnd);
// The undo step of an attribute command over the selection: the selected
// objects that fn accepts each get an attribute action (none when bNew), in one
// compound action when several objects are selected; fn then changes each.
// Returns the number of objects changed.
int ApplyToSelection(CDtpObj* pOpened, CDtpViewBase* pView, BOOL bNew, UINT nUndoName,
                     BOOL (*accepts)(CDtpObj*), void (*change)(CDtpObj*, void*), void* pContext);
// The same for an object dialog's answer: every selected object of type T
// takes what changed between the dialog's start and result data.
template <class T, class Data>
int ApplyDialogToSelection(CDtpObj* pOpened, CDtpViewBase* pView, BOOL bNew, UINT nUndoName, const Data& start,
                           const Data& result) {
  struct Change {
    const Data* start;
    const Data* result;
  } change = {&start, &result};
  return ApplyToSelection(
      pOpened, pView, bNew, nUndoName, [](CDtpObj* pObj) -> BOOL { return dynamic_cast<T*>(pObj) != nullptr; },
      [](CDtpObj* pObj, void* pContext) {
        Change* pChange = static_cast<Change*>(pContext);
        static_cast<T*>(pObj)->ApplyDialogData(*pChange->start, *pChange->result);
      },
      &change);
}
