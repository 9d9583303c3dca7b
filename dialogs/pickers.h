// The controls of the attribute dialogs that draw themselves: the colour
// combo, the fill-pattern and line-end lists, the group box drawn over the
// skin, the font sample, the About box's icon and the month preview on which
// the Planner picks a day. The dialogs subclass them onto ordinary template
// controls in OnInitDialog.
#pragma once

#include "calmonth.h"
#include "framework.h"

// The custom-colour row of the colour combos and its words.
enum { kOthersColorItem = 16, kOthersStringId = 33165 };
// Item heights the pickers ask for.
enum { kColorItemHeight = 25, kPatternItemHeight = 40, kLineItemHeight = 20 };
// Size of the line-end pictures.
enum { kLineBitmapWidth = 96, kLineBitmapHeight = 16 };

class CFontList;

// The face combo shows the font's face (selected when the list has it, its
// sizes then in the size combo) and the size combo its size.
void ShowFont(CFontList* pFontList, CComboBox& faceCombo, CComboBox& sizeCombo, LOGFONTA* pFont);
// The size combo shows the font's size; the face's LOGFONT height is taken
// when the face offers that size.
void ShowFontHeight(CFontList* pFontList, CComboBox& faceCombo, CComboBox& sizeCombo, LOGFONTA* pFont);

// Fills `rect` with fill pattern `nPattern` (0..38), its 0 bits in `crFore`
// and its 1 bits in `crBack`; white for no fill, for an index outside the
// list or a pattern picture the program lacks. Then a black frame.
void PaintPatternSwatch(HDC hDC, const RECT& rect, COLORREF crFore, COLORREF crBack, int nPattern);
// The selection frame (black when selected, else the window colour) and the
// focus frame (light grey when focused) around an item grown by (dx, dy).
void FrameSelection(const DRAWITEMSTRUCT* pItem, int dx, int dy);
void FrameFocus(const DRAWITEMSTRUCT* pItem, int dx, int dy);

// Item data: colour index 0..16; 16 shows "Others..." for the custom colour,
// or the custom colour itself when the combo offers it as a colour.
class CColorCombo : public CComboBox {
 public:
  ~CColorCombo() override;
  // The 16 fixed colours with nIndex selected. A custom colour (16) gets a
  // 17th row showing it, so that it is selected and comes back on OK; any
  // other index selects nothing.
  void FillColors(int nIndex);
  BOOL m_bCustomSwatch = FALSE;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
};

// Item data: fill pattern index 0..38, drawn black on white.
class CPatternList : public CListBox {
 public:
  ~CPatternList() override;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
};

// Item data: the bitmap resource id of a 96 x 16 line picture.
class CLineList : public CListBox {
 public:
  ~CLineList() override;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
};

// A group box with its text over the skin and an etched frame.
class CSkinButton : public CButton {
 public:
  ~CSkinButton() override;
  // Where the top edge's gap for the text ends, for a box of client `rect`
  // whose text is `cxText` wide.
  static int GapEnd(const RECT& rect, int cxText);

 protected:
  void OnPaint();
  DECLARE_MESSAGE_MAP()
};

// The Text dialog's sample: "ABC" (or three Chinese characters for the Big5
// and GB2312 character sets) in the dialog's font and colour.
class CFontPreview : public CStatic {
 public:
  CFontPreview();
  ~CFontPreview() override;
  // The dialog's current font and colour combo; the sample reads them at
  // every paint.
  void SetSource(const LOGFONT* pFont, CComboBox* pColorCombo);
  // The sample text for a character set.
  static CString SampleText(BYTE nCharSet);

  const LOGFONT* m_pFont;
  CComboBox* m_pColorCombo;

 protected:
  void OnPaint();
  DECLARE_MESSAGE_MAP()
};

// The About box's icon over the pattern tile.
class CAboutIcon : public CStatic {
 public:
  ~CAboutIcon() override;
  // The tile the icon is drawn over (the application's pattern by default).
  HGLOBAL m_hTile = nullptr;

 protected:
  void OnPaint();
  DECLARE_MESSAGE_MAP()
};

// Calendar flags that steer the month preview's rows.
enum {
  kCalSixRows = 0x1,     // a sixth week row when the month needs one
  kCalWeekNames = 0x2,   // a row of weekday names
  kCalMonthTitle = 0x8,  // a month title row
};

class CDrawText;

class CMonthPreview : public CStatic {
 public:
  CMonthPreview();
  ~CMonthPreview() override;

  // The month model and row count for the current year, month and flags, as
  // every paint computes them.
  void ComputeLayout();
  // A click at `point` (the dialog's client coordinates): selects the day
  // under it, if any; a click beside the preview selects nothing. Repaints
  // nothing.
  void HitTest(CPoint point);

  int m_nYear;
  int m_nMonth;  // 1..12
  WORD m_wFlags;
  int m_nSelectedDay;  // 0 = none
  LOGFONT m_logFont;
  COLORREF m_crText;
  WeekendColors m_weekend;
  int m_nOriginX, m_nOriginY;
  WORD m_wWeekNameStyle;
  WORD m_wGridStyle;
  CDrawText* m_pText;  // the month calendar drawn, made at the first paint
  RECT m_rcClient;
  CCalendarMonth m_month;
  int m_nDaysInMonth, m_nFirstWeekday, m_nRows;

 protected:
  void OnPaint();
  DECLARE_MESSAGE_MAP()
};
