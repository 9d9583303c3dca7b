/*
 * Paints the controls of the attribute dialogs and turns clicks on the month preview into days.
 * The three lists share DrawPickerItem, which picks what to redraw and adds the selection and
 * focus frames, while each list passes a lambda that paints only its own content. The group box,
 * font sample, icon and month preview paint themselves on WM_PAINT from fields or pointers set
 * beforehand. CMonthPreview's paint also records the client rectangle and row count that HitTest
 * divides by, so painting has to come before clicks. ShowFont and ShowFontHeight keep the face and
 * size combos in step with a LOGFONT.
 */
#include "pickers.h"

#include <stdlib.h>

#include "dib.h"
#include "drawtext.h"
#include "fontlist.h"
#include "geometry.h"
#include "skin.h"

namespace {

// The three pickers share the item layout: the content inset from the item
// rectangle, the selection frame outside it and the focus frame between.
enum { kContentDx = -8, kContentDy = -4, kSelectDx = -4, kSelectDy = -1, kFocusDx = -6, kFocusDy = -2 };

// Negative dx and dy shrink the item's rectangle. For a 100 x 25 item at the origin the selection
// frame is (4, 1, 96, 24), the focus frame (6, 2, 94, 23) and the content (8, 4, 92, 21), so
// one-pixel frames touch neither each other nor the content.
void FrameWith(const DRAWITEMSTRUCT* pItem, int dx, int dy, HBRUSH hBrush) {
  RECT rect = pItem->rcItem;
  ::InflateRect(&rect, dx, dy);
  ::FrameRect(pItem->hDC, &rect, hBrush);
}

// Dispatches a draw-item record on its action; `content` paints the item's
// content into the inset rectangle.
template <typename Content>
void DrawPickerItem(const DRAWITEMSTRUCT* pItem, Content content) {
  if (pItem->itemID == (UINT)-1) {
    // An empty control, or a combo with nothing chosen: only the focus shows.
    if (pItem->itemAction == ODA_DRAWENTIRE) ::FillRect(pItem->hDC, &pItem->rcItem, ::GetSysColorBrush(COLOR_WINDOW));
    FrameFocus(pItem, kFocusDx, kFocusDy);
    return;
  }
  // A change of selection or focus repaints just its own frame; the content stays as it is, which
  // spares reloading bitmaps and avoids flicker.
  switch (pItem->itemAction) {
    case ODA_DRAWENTIRE: {
      RECT rect = pItem->rcItem;
      ::InflateRect(&rect, kContentDx, kContentDy);
      content(rect);
      FrameSelection(pItem, kSelectDx, kSelectDy);
      FrameFocus(pItem, kFocusDx, kFocusDy);
      break;
    }
    case ODA_SELECT:
      FrameSelection(pItem, kSelectDx, kSelectDy);
      break;
    case ODA_FOCUS:
      FrameFocus(pItem, kFocusDx, kFocusDy);
      break;
    default:
      break;
  }
}

void FillWindowColour(HDC hDC, const RECT& rect) { ::FillRect(hDC, &rect, ::GetSysColorBrush(COLOR_WINDOW)); }

}  // namespace

void PaintPatternSwatch(HDC hDC, const RECT& rect, COLORREF crFore, COLORREF crBack, int nPattern) {
  bool bPainted = false;
  // The range test has to come before the table lookup. Entries of another brush style have no
  // picture to load and fall through to the white fill.
  if (nPattern >= 0 && nPattern < kFillPatternCount && FillPatternList[nPattern].nBrushStyle == BS_PATTERN) {
    HBITMAP hBitmap = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(FillPatternList[nPattern].nPatternId));
    HBRUSH hBrush = hBitmap != nullptr ? ::CreatePatternBrush(hBitmap) : nullptr;
    if (hBrush != nullptr) {
      COLORREF crOldText = ::SetTextColor(hDC, crFore);
      COLORREF crOldBack = ::SetBkColor(hDC, crBack);
      ::FillRect(hDC, &rect, hBrush);
      ::SetTextColor(hDC, crOldText);
      ::SetBkColor(hDC, crOldBack);
      ::DeleteObject(hBrush);
      bPainted = true;
    }
    // A pattern brush keeps its own copy of the bitmap, so the two are deleted independently, and
    // the bitmap goes even when the brush could not be made.
    if (hBitmap != nullptr) ::DeleteObject(hBitmap);
  }
  if (!bPainted) ::FillRect(hDC, &rect, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  ::FrameRect(hDC, &rect, (HBRUSH)::GetStockObject(BLACK_BRUSH));
}

void FrameSelection(const DRAWITEMSTRUCT* pItem, int dx, int dy) {
  FrameWith(pItem, dx, dy,
            (pItem->itemState & ODS_SELECTED) != 0 ? (HBRUSH)::GetStockObject(BLACK_BRUSH) : ::GetSysColorBrush(COLOR_WINDOW));
}

// An item without focus still gets a frame, in the window colour, because that is what erases the
// grey one drawn earlier. FrameSelection works the same way.
void FrameFocus(const DRAWITEMSTRUCT* pItem, int dx, int dy) {
  if ((pItem->itemState & ODS_FOCUS) != 0) {
    HBRUSH hBrush = ::CreateSolidBrush(RGB(192, 192, 192));
    FrameWith(pItem, dx, dy, hBrush);
    ::DeleteObject(hBrush);
  } else {
    FrameWith(pItem, dx, dy, ::GetSysColorBrush(COLOR_WINDOW));
  }
}

// --- colour combo ---

CColorCombo::~CColorCombo() { DestroyWindow(); }

void CColorCombo::MeasureItem(LPMEASUREITEMSTRUCT lpMis) { lpMis->itemHeight = kColorItemHeight; }

void CColorCombo::DrawItem(LPDRAWITEMSTRUCT lpDis) {
  DrawPickerItem(lpDis, [this, lpDis](RECT rect) {
    DWORD_PTR nColor = lpDis->itemData;
    // Row 16 has two meanings: words when it stands for a choice of other colours, and a swatch of
    // StandardColors[16] when FillColors has set m_bCustomSwatch.
    if (nColor == kOthersColorItem && !m_bCustomSwatch) {
      CString strOthers;
      if (!strOthers.LoadString(kOthersStringId)) strOthers = "Others...";
      FillWindowColour(lpDis->hDC, rect);
      ::DrawTextA(lpDis->hDC, strOthers, strOthers.GetLength(), &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else if (nColor <= kOthersColorItem) {
      HBRUSH hBrush = ::CreateSolidBrush(StandardColors[nColor]);
      ::FillRect(lpDis->hDC, &rect, hBrush);
      ::DeleteObject(hBrush);
    } else {
      // Not a colour of the table: show nothing rather than read past it.
      FillWindowColour(lpDis->hDC, rect);
    }
  });
}

// Rebuilds the list from nothing. Index 5 gives 16 rows with row 5 selected, index 16 gives 17
// rows with the last selected, and -1 or 20 gives 16 rows and no selection.
void CColorCombo::FillColors(int nIndex) {
  ResetContent();
  // Set before the rows exist, since DrawItem reads it to decide how row 16 looks.
  m_bCustomSwatch = nIndex == kOthersColorItem;
  const int nRows = m_bCustomSwatch ? kOthersColorItem + 1 : kOthersColorItem;
  for (int i = 0; i < nRows; i++) {
    int nItem = AddString(nullptr);
    // DrawItem takes the colour from the item data, not from the row's position, so every row
    // needs its index stored here.
    SetItemData(nItem, i);
  }
  SetCurSel(nIndex >= 0 && nIndex < nRows ? nIndex : -1);
}

// --- pattern list ---

CPatternList::~CPatternList() { DestroyWindow(); }

void CPatternList::MeasureItem(LPMEASUREITEMSTRUCT lpMis) { lpMis->itemHeight = kPatternItemHeight; }

void CPatternList::DrawItem(LPDRAWITEMSTRUCT lpDis) {
  DrawPickerItem(lpDis, [lpDis](RECT rect) {
    // Item data beyond an int's range is no pattern of the list either.
    DWORD_PTR nData = lpDis->itemData;
    // The comparison is made on the unsigned value before the cast, so a huge value cannot wrap
    // into a valid index. The -1 makes PaintPatternSwatch draw plain white.
    int nPattern = nData < (DWORD_PTR)kFillPatternCount ? (int)nData : -1;
    PaintPatternSwatch(lpDis->hDC, rect, RGB(0, 0, 0), RGB(255, 255, 255), nPattern);
  });
}

// --- line list ---

CLineList::~CLineList() { DestroyWindow(); }

void CLineList::MeasureItem(LPMEASUREITEMSTRUCT lpMis) { lpMis->itemHeight = kLineItemHeight; }

// When the lambda returns early the content area is left unpainted, but DrawPickerItem still draws
// both frames, so the row can be selected and focused.
void CLineList::DrawItem(LPDRAWITEMSTRUCT lpDis) {
  DrawPickerItem(lpDis, [lpDis](RECT rect) {
    DWORD_PTR nId = lpDis->itemData;
    // MAKEINTRESOURCE keeps 16 bits; without the upper limit 0x10001 would load resource 1.
    if (nId == 0 || nId > 0xFFFF) return;  // no resource id
    HBITMAP hBitmap = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA((WORD)nId));
    if (hBitmap == nullptr) return;
    HDC hMem = ::CreateCompatibleDC(lpDis->hDC);
    HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
    // A 20-pixel row leaves 12 pixels of height for the 16-pixel picture, so it is shrunk. This
    // mode combines the dropped lines with the kept ones by OR instead of discarding them.
    int nOldMode = ::SetStretchBltMode(lpDis->hDC, WHITEONBLACK);
    ::StretchBlt(lpDis->hDC, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, hMem, 0, 0,
                 kLineBitmapWidth, kLineBitmapHeight, SRCCOPY);
    ::SetStretchBltMode(lpDis->hDC, nOldMode);
    ::SelectObject(hMem, hOld);
    ::DeleteDC(hMem);
    ::DeleteObject(hBitmap);
  });
}

// --- group box over the skin ---

BEGIN_MESSAGE_MAP(CSkinButton, CButton)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CSkinButton::~CSkinButton() { DestroyWindow(); }

// The text starts 12 pixels in, so the gap ends 2 pixels after it: in a box 200 wide, text of 60
// gives left + 74. Longer text is limited to the width less 24, here 176, which ends the gap at
// left + 190 and leaves 10 pixels of edge.
int CSkinButton::GapEnd(const RECT& rect, int cxText) {
  int nWidth = rect.right - rect.left;
  return rect.left + (cxText < nWidth - 24 ? cxText : nWidth - 24) + 14;
}

void CSkinButton::OnPaint() {
  CPaintDC dc(this);
  HDC hDC = dc.m_hDC;
  RECT rect;
  ::GetClientRect(m_hWnd, &rect);
  CString strText;
  GetWindowText(strText);
  // WM_GETFONT returns null for a control using the system font; the DC's own font then serves.
  // The font must be selected before measuring, because the gap and the edge's height come from
  // the text size.
  HFONT hFont = (HFONT)SendMessage(WM_GETFONT);
  HGDIOBJ hOldFont = hFont != nullptr ? ::SelectObject(hDC, hFont) : nullptr;
  SIZE size = {0, 0};
  ::GetTextExtentPoint32A(hDC, strText, strText.GetLength(), &size);
  int w = size.cx, h = size.cy;

  int nOldMode = ::SetBkMode(hDC, TRANSPARENT);
  RECT rcText = {rect.left + 12, rect.top, rect.right - 12, rect.bottom};
  ::DrawTextA(hDC, strText, strText.GetLength(), &rcText, 0);
  ::SetBkMode(hDC, nOldMode);

  int nGapEnd = GapEnd(rect, w);
  // The top edge runs through the middle of the text line. The white outline lies one pixel right
  // of and below the grey one, which gives the etched look.
  int yLight = rect.top + h / 2 + 1, yDark = rect.top + h / 2;
  HGDIOBJ hOldPen = ::SelectObject(hDC, ::GetStockObject(WHITE_PEN));
  ::MoveToEx(hDC, rect.left + 10, yLight, nullptr);
  ::LineTo(hDC, rect.left + 1, yLight);
  ::LineTo(hDC, rect.left + 1, rect.bottom);
  ::LineTo(hDC, rect.right, rect.bottom);
  ::LineTo(hDC, rect.right, yLight);
  ::LineTo(hDC, nGapEnd, yLight);

  // Only the first SelectObject result is kept, as it holds the DC's original pen. That pen must
  // be back in the DC before the grey one is deleted.
  HPEN hGrey = ::CreatePen(PS_SOLID, 0, RGB(128, 128, 128));
  ::SelectObject(hDC, hGrey);
  ::MoveToEx(hDC, rect.left + 10, yDark, nullptr);
  ::LineTo(hDC, rect.left, yDark);
  ::LineTo(hDC, rect.left, rect.bottom - 1);
  ::LineTo(hDC, rect.right - 1, rect.bottom - 1);
  ::LineTo(hDC, rect.right - 1, yDark);
  ::LineTo(hDC, nGapEnd, yDark);

  ::SelectObject(hDC, hOldPen);
  ::DeleteObject(hGrey);
  if (hOldFont != nullptr) ::SelectObject(hDC, hOldFont);
}

// --- font sample ---

BEGIN_MESSAGE_MAP(CFontPreview, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CFontPreview::CFontPreview() : m_pFont(nullptr), m_pColorCombo(nullptr) {}

// The window is destroyed while the object is still a CFontPreview, so messages sent during
// destruction meet a complete object.
CFontPreview::~CFontPreview() { DestroyWindow(); }

// Both pointers are stored, not the data behind them, so the LOGFONT and the combo must outlive
// this control or be replaced by another call.
void CFontPreview::SetSource(const LOGFONT* pFont, CComboBox* pColorCombo) {
  m_pFont = pFont;
  m_pColorCombo = pColorCombo;
}

CString CFontPreview::SampleText(BYTE nCharSet) {
  // The three characters for "Chinese text" in each code page.
  if (nCharSet == CHINESEBIG5_CHARSET) return CString("\xA4\xA4\xA4\xE5\xA6\x72");
  if (nCharSet == GB2312_CHARSET) return CString("\xD6\xD0\xCE\xC4\xD7\xD6");
  return CString("ABC");
}

void CFontPreview::OnPaint() {
  CPaintDC dc(this);
  HDC hDC = dc.m_hDC;
  if (m_pFont == nullptr) return;
  RECT rect;
  ::GetClientRect(m_hWnd, &rect);
  HFONT hFont = ::CreateFontIndirectA(m_pFont);
  if (hFont == nullptr) return;
  HGDIOBJ hOldFont = ::SelectObject(hDC, hFont);
  // The selected row's position is used directly as the colour index, which holds as long as the
  // rows stand in table order, as FillColors adds them. No selection (-1) falls back to colour 0.
  int nColor = m_pColorCombo != nullptr ? m_pColorCombo->GetCurSel() : 0;
  if (nColor < 0 || nColor > kOthersColorItem) nColor = 0;
  ::SetTextColor(hDC, StandardColors[nColor]);
  ::SetBkMode(hDC, TRANSPARENT);
  ::Rectangle(hDC, rect.left, rect.top, rect.right, rect.bottom);
  CString strSample = SampleText(m_pFont->lfCharSet);
  ::DrawTextA(hDC, strSample, strSample.GetLength(), &rect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  ::SelectObject(hDC, hOldFont);
  ::DeleteObject(hFont);
}

// --- About box icon ---

BEGIN_MESSAGE_MAP(CAboutIcon, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CAboutIcon::~CAboutIcon() { DestroyWindow(); }

void CAboutIcon::OnPaint() {
  CPaintDC dc(this);
  HICON hIcon = GetIcon();
  if (hIcon == nullptr) return;
  RECT rcClient, rcInParent;
  ::GetClientRect(m_hWnd, &rcClient);
  ::GetWindowRect(m_hWnd, &rcInParent);
  HWND hParent = ::GetParent(m_hWnd);
  // Maps both corners from the screen to the parent's client area. The result is the source
  // rectangle, so a control at (20, 30) shows the part of the tile starting at (20, 30) and lines
  // up with the parent's pattern.
  if (hParent != nullptr) ::MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&rcInParent), 2);
  HGLOBAL hTile = m_hTile != nullptr ? m_hTile : AppSkinPicture(kSkinPattern);
  DibPaint(dc.m_hDC, &rcClient, hTile, &rcInParent, SkinPalette());
  ::DrawIcon(dc.m_hDC, 0, 0, hIcon);
}

// --- month preview ---

BEGIN_MESSAGE_MAP(CMonthPreview, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CMonthPreview::CMonthPreview()
    : m_nYear(1997), m_nMonth(1), m_wFlags(0), m_nSelectedDay(0), m_logFont(), m_crText(0), m_weekend(), m_nOriginX(0),
      m_nOriginY(0), m_wWeekNameStyle(0), m_wGridStyle(0), m_pText(nullptr), m_rcClient(), m_month(),
      m_nDaysInMonth(0), m_nFirstWeekday(0), m_nRows(5) {}

// The window goes first because OnPaint uses m_pText.
CMonthPreview::~CMonthPreview() {
  DestroyWindow();
  delete m_pText;
}

// Starts from five week rows and adds one for each header shown. A 31-day month starting in column
// 5 fills 36 cells, more than 35, so it gets a sixth week if the flags allow it; with both headers
// that makes 8 rows.
void CMonthPreview::ComputeLayout() {
  m_month.Set(m_nYear, m_nMonth, 1);
  m_nDaysInMonth = GetDaysInMonth(m_nYear, m_nMonth);
  m_nFirstWeekday = m_month.GetFirstWeekday(m_nYear, m_nMonth);
  m_nRows = 5;
  if ((m_wFlags & kCalWeekNames) != 0) m_nRows++;
  if ((m_wFlags & kCalMonthTitle) != 0) m_nRows++;
  if ((m_wFlags & kCalSixRows) != 0 && m_nDaysInMonth + m_nFirstWeekday > 35) m_nRows++;
}

void CMonthPreview::OnPaint() {
  CPaintDC dc(this);
  ::GetClientRect(m_hWnd, &m_rcClient);
  ::Rectangle(dc.m_hDC, m_rcClient.left, m_rcClient.top, m_rcClient.right, m_rcClient.bottom);
  // The drawing object is made once and kept; the lines below copy every setting into it again, so
  // changed fields show at the next paint.
  if (m_pText == nullptr) m_pText = new CDrawText(&m_rcClient, TRUE, m_wFlags);
  *m_pText->GetRect() = m_rcClient;
  m_pText->m_ptCentre = CRect(m_rcClient).CenterPoint();
  m_pText->m_wCalFlags = m_wFlags;
  m_pText->m_wYear = (WORD)m_nYear;
  m_pText->m_wMonth = (WORD)m_nMonth;
  m_pText->m_logFont = m_logFont;
  m_pText->m_crText = m_crText;
  m_pText->m_weekend.m_crSunday = m_weekend.m_crSunday;
  m_pText->m_weekend.m_crSaturday = m_weekend.m_crSaturday;
  m_pText->m_wGridStyle = m_wGridStyle;
  m_pText->m_wWeekNameStyle = m_wWeekNameStyle;
  m_pText->DrawCalendar(&dc, nullptr, FALSE, m_nSelectedDay);
  // Leaves the day count, first weekday and row count matching the month just drawn, for HitTest.
  ComputeLayout();
}

// Reverses the drawn grid. With no offsets, a height of 165 and 8 rows, H is 20 and S is 5; y = 70
// is grid row 3, or week row 1 below two headers. In column 2 of a month starting in column 3 that
// is 7 + 2 - 3 + 1 = day 7.
void CMonthPreview::HitTest(CPoint point) {
  const RECT& r = m_rcClient;
  int nHeight = r.bottom - r.top;
  if (m_nRows <= 0) return;
  int W = (r.right - r.left) / 7;
  int H = nHeight / m_nRows;
  if (W <= 0 || H <= 0) return;  // nothing painted yet, or too small to hold a day
  int S = nHeight % m_nRows;
  if (point.x < m_nOriginX + r.left || point.x >= m_nOriginX + r.right || point.y < m_nOriginY + r.top ||
      point.y >= m_nOriginY + r.bottom)
    return;
  int nColumn = (point.x - m_nOriginX - r.left) / W;
  // Division leaves up to 6 spare pixels at the right, which count as the last column: at width
  // 150, W is 21 and x = 149 would give column 7.
  if (nColumn > 6) nColumn = 6;
  int nHeaderRows = ((m_wFlags & kCalMonthTitle) != 0 ? 1 : 0) + ((m_wFlags & kCalWeekNames) != 0 ? 1 : 0);
  // The spare height S lies above the first row, so it is taken off before dividing. A click on a
  // header row comes out negative.
  int nRow = (point.y - S - r.top - m_nOriginY) / H - nHeaderRows;
  if (nRow < 0 || nColumn < 0) return;
  int nDay = nRow * 7 + nColumn - m_nFirstWeekday + 1;
  // Blank cells before day 1 or after the last day leave the earlier selection alone.
  if (nDay >= 1 && nDay <= m_nDaysInMonth) m_nSelectedDay = nDay;
}

void ShowFont(CFontList* pFontList, CComboBox& faceCombo, CComboBox& sizeCombo, LOGFONTA* pFont) {
  int face = faceCombo.FindString(-1, pFont->lfFaceName);
  if (face == CB_ERR) {
    // A face missing from the list is shown as plain text, and the size combo is left as it was.
    faceCombo.SetWindowText(pFont->lfFaceName);
    return;
  }
  faceCombo.SetCurSel(face);
  // The face must be selected first, since the sizes are filled in from the face combo, and the
  // sizes must be there before ShowFontHeight searches them.
  pFontList->FillSizeCombo(&faceCombo, &sizeCombo, pFont);
  ShowFontHeight(pFontList, faceCombo, sizeCombo, pFont);
}

void ShowFontHeight(CFontList* pFontList, CComboBox& faceCombo, CComboBox& sizeCombo, LOGFONTA* pFont) {
  char text[16];
  // A negative lfHeight means character height, so -16 and 16 both look for "16".
  wsprintfA(text, "%d", abs((int)pFont->lfHeight));
  int size = sizeCombo.FindStringExact(-1, text);
  if (size == CB_ERR) {
    sizeCombo.SetWindowText(text);
  } else {
    sizeCombo.SetCurSel(size);
    // A separate int is needed because lfHeight is a LONG; it starts at the present height, which
    // stays if the call writes nothing.
    int height = pFont->lfHeight;
    pFontList->GetSelectedHeight(&faceCombo, &sizeCombo, &height);
    pFont->lfHeight = height;
  }
}
