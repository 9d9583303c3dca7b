// The owner-drawn pickers and previews on a real dialog, read back off the
// screen: colour swatches and the custom-colour row, pattern hatches and the
// blank swatch of unknown patterns, stretched line pictures, selection and
// focus frames, the etched group box, the font sample, the About icon over its
// tile and the month preview's day picking.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "dibfixture.h"
#include "fakes.h"
#include "geometry.h"
#include "pickers.h"
#include "pickers_res.h"

namespace {

constexpr DWORD kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0x000000, kGrey = 0x808080;

// 0x00RRGGBB of a COLORREF.
DWORD Rgb(COLORREF cr) { return (DWORD)GetRValue(cr) << 16 | (DWORD)GetGValue(cr) << 8 | GetBValue(cr); }
DWORD WindowColour() { return Rgb(GetSysColor(COLOR_WINDOW)); }

// The hatch of pattern bitmap 228 of the test resources: 1 bits where
// (x + y) % 4 == 0.
bool HatchBit(int x, int y) { return (x + y) % 4 == 0; }

// The host dialog, up on the screen.
struct Host {
  CDialog dlg;
  Host() {
    dlg.Create(IDD_PICKER_HOST);
    ::SetWindowPos(dlg.m_hWnd, HWND_TOP, 20, 20, 0, 0, SWP_NOSIZE);
    dlg.ShowWindow(SW_SHOW);
    dlg.UpdateWindow();
    Pump(100);
  }
  ~Host() { dlg.DestroyWindow(); }
  void Show(CWnd& wnd) {
    wnd.ShowWindow(SW_SHOW);
    wnd.Invalidate();
    wnd.UpdateWindow();
    Pump(100);
  }
};

// A canvas of the document tests, grey to start with, read as 0x00RRGGBB.
struct GreyCanvas : Canvas {
  GreyCanvas(int cx, int cy) : Canvas(cx, cy) { Fill(RGB(128, 128, 128)); }
  DWORD Px(int x, int y) const { return Rgb(At(x, y)); }
};

// Every pixel of the inside of `r` (one pixel in from each edge) meets `want`.
::testing::AssertionResult InsideMatches(const std::function<DWORD(int, int)>& at, RECT r,
                                         const std::function<DWORD(int, int)>& want) {
  if (r.right - r.left < 4 || r.bottom - r.top < 4) return ::testing::AssertionFailure() << "no room to look at";
  for (int y = r.top + 1; y < r.bottom - 1; y++)
    for (int x = r.left + 1; x < r.right - 1; x++)
      if (at(x, y) != want(x, y))
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex << at(x, y)
                                             << ", wanted " << want(x, y);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult FramedBy(const shot::Shot& s, RECT r, DWORD colour) {
  for (int x = r.left; x < r.right; x++)
    if (s.At(x, r.top) != colour || s.At(x, r.bottom - 1) != colour)
      return ::testing::AssertionFailure() << "top/bottom edge at x " << x << " is " << std::hex << s.At(x, r.top);
  for (int y = r.top; y < r.bottom; y++)
    if (s.At(r.left, y) != colour || s.At(r.right - 1, y) != colour)
      return ::testing::AssertionFailure() << "side edge at y " << y << " is " << std::hex << s.At(r.left, y);
  return ::testing::AssertionSuccess();
}

RECT Inflated(RECT r, int dx, int dy) {
  InflateRect(&r, dx, dy);
  return r;
}

}  // namespace

TEST(PatternSwatch, HatchTakesForegroundForZeroBitsAndBackgroundForOnes) {
  GreyCanvas canvas(64, 40);
  RECT rect = {4, 4, 60, 36};
  SetTextColor(canvas.dc(), RGB(1, 2, 3));
  SetBkColor(canvas.dc(), RGB(4, 5, 6));
  PaintPatternSwatch(canvas.dc(), rect, RGB(255, 0, 0), RGB(0, 0, 255), 1);
  EXPECT_TRUE(InsideMatches([&](int x, int y) { return canvas.Px(x, y); }, rect,
                            [](int x, int y) { return HatchBit(x % 8, y % 8) ? kBlue : kRed; }));
  for (int x = rect.left; x < rect.right; x++) ASSERT_EQ(kBlack, canvas.Px(x, rect.top));
  EXPECT_EQ(RGB(1, 2, 3), GetTextColor(canvas.dc()));  // the DC's colours come back
  EXPECT_EQ(RGB(4, 5, 6), GetBkColor(canvas.dc()));
  EXPECT_EQ(kGrey, canvas.Px(2, 2));  // nothing outside the rectangle
}

TEST(PatternSwatch, NoFillUnknownAndMissingPatternsPaintWhiteInABlackFrame) {
  // 0: no fill; 2 and 38: patterns whose pictures the program lacks; the rest
  // are outside the list (-1 is what the Frame Attribute dialog passes).
  for (int nPattern : {0, 2, 38, 39, -1, 1000, INT_MIN}) {
    GreyCanvas canvas(40, 30);
    RECT rect = {5, 5, 35, 25};
    PaintPatternSwatch(canvas.dc(), rect, RGB(255, 0, 0), RGB(0, 0, 255), nPattern);
    EXPECT_TRUE(InsideMatches([&](int x, int y) { return canvas.Px(x, y); }, rect, [](int, int) { return kWhite; }))
        << nPattern;
    EXPECT_EQ(kBlack, canvas.Px(5, 5)) << nPattern;
    EXPECT_EQ(kBlack, canvas.Px(34, 24)) << nPattern;
    EXPECT_EQ(kGrey, canvas.Px(4, 4)) << nPattern;
  }
}

TEST(PickerFrames, SelectionAndFocusFramesFollowTheItemState) {
  struct Case {
    UINT state;
    DWORD selection, focus;
  } cases[] = {
      {0, WindowColour(), WindowColour()},
      {ODS_SELECTED, kBlack, WindowColour()},
      {ODS_FOCUS, WindowColour(), 0xC0C0C0},
      {ODS_SELECTED | ODS_FOCUS, kBlack, 0xC0C0C0},
  };
  for (const Case& c : cases) {
    GreyCanvas canvas(60, 30);
    DRAWITEMSTRUCT item = {};
    item.hDC = canvas.dc();
    item.rcItem = {0, 0, 60, 30};
    item.itemState = c.state;
    FrameSelection(&item, -4, -1);
    FrameFocus(&item, -6, -2);
    EXPECT_EQ(c.selection, canvas.Px(4, 10)) << c.state;
    EXPECT_EQ(c.selection, canvas.Px(30, 28)) << c.state;
    EXPECT_EQ(c.focus, canvas.Px(6, 10)) << c.state;
    EXPECT_EQ(c.focus, canvas.Px(30, 2)) << c.state;
    EXPECT_EQ(kGrey, canvas.Px(5, 10)) << c.state;  // the frames are one pixel each
  }
}

TEST(ColorCombo, ItemsShowTheStandardColoursAndOthersForTheCustomSlot) {
  Host host;
  CColorCombo combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, CRect(10, 10, 150, 300),
                           &host.dlg, 101));
  for (int i = 0; i <= kOthersColorItem; i++) combo.SetItemData(combo.AddString(nullptr), i);
  EXPECT_EQ(kColorItemHeight, combo.GetItemHeight(0));
  ASSERT_EQ(17, combo.GetCount());

  COLORREF crCustom = StandardColors[kCustomColorSlot];
  StandardColors[kCustomColorSlot] = RGB(10, 200, 30);
  for (int nColor : {0, 4, 9, 12, 15}) {
    combo.SetCurSel(nColor);
    EXPECT_EQ((DWORD_PTR)nColor, combo.GetItemData(combo.GetCurSel()));
    host.Show(combo);
    shot::Shot s = shot::Capture(combo.m_hWnd);
    // The selection field's item: the face less its border and the arrow.
    COMBOBOXINFO info = {sizeof(info)};
    ASSERT_TRUE(GetComboBoxInfo(combo.m_hWnd, &info));
    RECT content = Inflated(info.rcItem, -8, -4);
    EXPECT_TRUE(InsideMatches([&](int x, int y) { return s.At(x, y); }, content,
                              [&](int, int) { return Rgb(StandardColors[nColor]); }))
        << nColor;
  }
  // The custom slot shows the words, not its colour.
  combo.SetCurSel(kOthersColorItem);
  host.Show(combo);
  shot::Shot s = shot::Capture(combo.m_hWnd);
  COMBOBOXINFO info = {sizeof(info)};
  GetComboBoxInfo(combo.m_hWnd, &info);
  RECT content = Inflated(info.rcItem, -8, -4);
  int nText = 0, nCustom = 0;
  for (int y = content.top; y < content.bottom; y++)
    for (int x = content.left; x < content.right; x++) {
      DWORD px = s.At(x, y);
      if (px == Rgb(StandardColors[kCustomColorSlot])) nCustom++;
      if (px != WindowColour() && px != Rgb(GetSysColor(COLOR_HIGHLIGHT))) nText++;
    }
  EXPECT_EQ(0, nCustom);
  EXPECT_GT(nText, 10);
  StandardColors[kCustomColorSlot] = crCustom;

  // An item whose data is no colour of the table shows the window colour.
  combo.SetItemData(3, 400);
  combo.SetCurSel(3);
  host.Show(combo);
  s = shot::Capture(combo.m_hWnd);
  EXPECT_TRUE(InsideMatches([&](int x, int y) { return s.At(x, y); }, content, [](int, int) { return WindowColour(); }));

  // Nothing chosen: an empty face.
  combo.SetCurSel(-1);
  host.Show(combo);
  s = shot::Capture(combo.m_hWnd);
  EXPECT_TRUE(InsideMatches([&](int x, int y) { return s.At(x, y); }, content, [](int, int) { return WindowColour(); }));
}

TEST(PatternList, ItemsShowTheirSwatchesAndTheSelectionFrame) {
  Host host;
  CPatternList list;
  ASSERT_TRUE(list.Create(WS_CHILD | LBS_OWNERDRAWFIXED | LBS_MULTICOLUMN | LBS_NOTIFY, CRect(10, 10, 410, 60),
                          &host.dlg, 102));
  list.SendMessage(LB_SETCOLUMNWIDTH, 80);
  // No fill, the hatch, a missing picture, and data outside the list.
  const DWORD_PTR data[] = {0, 1, 2, 39, (DWORD_PTR)-1};
  for (DWORD_PTR d : data) list.SetItemData(list.AddString(nullptr), d);
  EXPECT_EQ(kPatternItemHeight, list.GetItemHeight(0));
  list.SetCurSel(1);
  EXPECT_EQ(1, list.GetCurSel());
  host.Show(list);
  shot::Shot s = shot::Capture(list.m_hWnd);
  auto at = [&](int x, int y) { return s.At(x, y); };
  for (int i = 0; i < 5; i++) {
    RECT item;
    list.GetItemRect(i, &item);
    RECT content = Inflated(item, -8, -4);
    if (data[i] == 1) {
      EXPECT_TRUE(InsideMatches(at, content, [](int x, int y) { return HatchBit(x % 8, y % 8) ? kWhite : kBlack; }));
    } else {
      EXPECT_TRUE(InsideMatches(at, content, [](int, int) { return kWhite; })) << i;
    }
    EXPECT_TRUE(FramedBy(s, content, kBlack)) << i;
    EXPECT_TRUE(FramedBy(s, Inflated(item, -4, -1), i == 1 ? kBlack : WindowColour())) << i;
  }
}

TEST(LineList, ItemsStretchTheirPictureAndSkipMissingOnes) {
  Host host;
  CLineList list;
  ASSERT_TRUE(list.Create(WS_CHILD | LBS_OWNERDRAWFIXED | LBS_NOTIFY, CRect(10, 10, 250, 120), &host.dlg, 103));
  list.SetItemData(list.AddString(nullptr), 141);
  list.SetItemData(list.AddString(nullptr), 142);  // not among the pictures
  list.SetItemData(list.AddString(nullptr), 0);
  EXPECT_EQ(kLineItemHeight, list.GetItemHeight(0));
  list.SetItemHeight(0, 30);  // as a dialog may
  host.Show(list);
  shot::Shot s = shot::Capture(list.m_hWnd);
  RECT item;
  list.GetItemRect(0, &item);
  RECT content = Inflated(item, -8, -4);
  int mid = (content.left + content.right) / 2;
  EXPECT_TRUE(InsideMatches([&](int x, int y) { return s.At(x, y); }, content,
                            [&](int x, int) { return x < mid - 1 ? kRed : x > mid + 1 ? kBlue : s.At(x, content.top + 1); }));
  EXPECT_EQ(kRed, s.At(content.left, content.top));
  EXPECT_EQ(kBlue, s.At(content.right - 1, content.bottom - 1));
  for (int i = 1; i < 3; i++) {
    list.GetItemRect(i, &item);
    EXPECT_TRUE(InsideMatches([&](int x, int y) { return s.At(x, y); }, Inflated(item, -6, -2),
                              [](int, int) { return WindowColour(); }))
        << i;
  }
}

TEST(SkinButton, GroupFrameLeavesAGapForItsText) {
  Host host;
  struct Case {
    const char* text;
    int width;
  } cases[] = {{"Group", 200}, {"A group caption far wider than its box", 80}, {"", 120}};
  for (const Case& c : cases) {
    CSkinButton box;
    ASSERT_TRUE(box.Create(c.text, WS_CHILD | BS_GROUPBOX, CRect(20, 20, 20 + c.width, 120), &host.dlg, 104));
    box.SendMessage(WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), FALSE);
    host.Show(box);
    shot::Shot s = shot::Capture(box.m_hWnd);
    HDC hDC = GetDC(box.m_hWnd);
    HGDIOBJ hOld = SelectObject(hDC, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size = {};
    GetTextExtentPoint32A(hDC, c.text, (int)strlen(c.text), &size);
    SelectObject(hDC, hOld);
    ReleaseDC(box.m_hWnd, hDC);
    RECT rect = {0, 0, c.width, 100};
    int gapEnd = CSkinButton::GapEnd(rect, size.cx);
    if (size.cx > c.width - 24) {
      EXPECT_EQ(c.width - 10, gapEnd) << c.text;
    }
    int yDark = size.cy / 2, yLight = yDark + 1;
    EXPECT_EQ(kGrey, s.At(5, yDark)) << c.text;
    EXPECT_EQ(kGrey, s.At(gapEnd + 1, yDark)) << c.text;
    EXPECT_EQ(kGrey, s.At(c.width - 1, 50)) << c.text;
    EXPECT_EQ(kGrey, s.At(c.width / 2, 99)) << c.text;
    EXPECT_EQ(kGrey, s.At(0, 50)) << c.text;
    EXPECT_EQ(kWhite, s.At(1, 50)) << c.text;
    EXPECT_EQ(kWhite, s.At(5, yLight)) << c.text;
    EXPECT_EQ(kWhite, s.At(gapEnd + 1, yLight)) << c.text;
    if (size.cx > 0) {
      // The gap: no frame line between the text's start and its end.
      EXPECT_NE(kGrey, s.At(gapEnd - 1, yDark)) << c.text;
      EXPECT_NE(kGrey, s.At(11, yDark)) << c.text;
    }
    box.DestroyWindow();
  }
}

TEST(FontPreview, SampleTakesTheFontCharsetAndTheComboColour) {
  EXPECT_STREQ("ABC", CFontPreview::SampleText(ANSI_CHARSET));
  EXPECT_STREQ("\xA4\xA4\xA4\xE5\xA6\x72", CFontPreview::SampleText(CHINESEBIG5_CHARSET));
  EXPECT_STREQ("\xD6\xD0\xCE\xC4\xD7\xD6", CFontPreview::SampleText(GB2312_CHARSET));

  Host host;
  CColorCombo combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, CRect(10, 150, 100, 300), &host.dlg, 105));
  for (int i = 0; i <= kOthersColorItem; i++) combo.SetItemData(combo.AddString(nullptr), i);
  combo.SetCurSel(12);
  LOGFONT lf = {};
  lf.lfHeight = -40;
  lf.lfWeight = FW_BOLD;
  strcpy(lf.lfFaceName, "Liberation Sans");
  CFontPreview preview;
  ASSERT_TRUE(preview.Create("", WS_CHILD, CRect(10, 10, 210, 90), &host.dlg, 106));
  preview.SetSource(&lf, &combo);
  host.Show(preview);
  shot::Shot s = shot::Capture(preview.m_hWnd);
  EXPECT_EQ(kBlack, s.At(0, 0));
  EXPECT_EQ(kBlack, s.At(199, 79));
  int nBlue = 0, nLeft = 200, nRight = 0, nTop = 80, nBottom = 0;
  for (int y = 1; y < 79; y++)
    for (int x = 1; x < 199; x++) {
      if (s.At(x, y) != kBlue) continue;
      nBlue++;
      nLeft = std::min(nLeft, x);
      nRight = std::max(nRight, x);
      nTop = std::min(nTop, y);
      nBottom = std::max(nBottom, y);
    }
  EXPECT_GT(nBlue, 100);
  EXPECT_NEAR(100, (nLeft + nRight) / 2, 4);  // centred both ways
  EXPECT_NEAR(40, (nTop + nBottom) / 2, 6);
}

TEST(FontPreview, WithoutAFontNothingIsDrawn) {
  Host host;
  CFontPreview preview;
  ASSERT_TRUE(preview.Create("", WS_CHILD, CRect(10, 10, 110, 60), &host.dlg, 107));
  host.Show(preview);  // must not crash; no sample, no frame
  shot::Shot s = shot::Capture(preview.m_hWnd);
  EXPECT_NE(kBlack, s.At(0, 0));
}

TEST(AboutIcon, IconSitsOnThePartOfTheTileUnderIt) {
  Host host;
  HGLOBAL hTile = MakeDib(400, 300, [](int x, int y) { return (DWORD)((x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x40); });
  CAboutIcon icon;
  icon.m_hTile = hTile;
  ASSERT_TRUE(icon.Create("", WS_CHILD | SS_ICON, CRect(60, 70, 120, 130), &host.dlg, 108));
  icon.SetIcon(LoadIcon(nullptr, IDI_APPLICATION));
  ::SetWindowPos(icon.m_hWnd, nullptr, 0, 0, 60, 60, SWP_NOMOVE | SWP_NOZORDER);
  host.Show(icon);
  shot::Shot s = shot::Capture(icon.m_hWnd);
  RECT r = RectIn(icon.m_hWnd, host.dlg.m_hWnd);
  // Beyond the 32 x 32 icon the tile shows at the control's place in the dialog.
  for (POINT p : {POINT{50, 50}, POINT{40, 5}, POINT{5, 45}})
    EXPECT_EQ((DWORD)(((r.left + p.x) & 0xFF) << 16 | ((r.top + p.y) & 0xFF) << 8 | 0x40), s.At(p.x, p.y));
  icon.DestroyWindow();
  GlobalFree(hTile);
}

namespace {

// A month preview with its client rectangle taken by a paint.
struct Preview {
  Host host;
  CMonthPreview preview;
  Preview(int year, int month, WORD flags, int cx, int cy) {
    preview.m_nYear = year;
    preview.m_nMonth = month;
    preview.m_wFlags = flags;
    preview.Create("", WS_CHILD, CRect(30, 40, 30 + cx, 40 + cy), &host.dlg, 109);
    preview.m_nOriginX = 30;
    preview.m_nOriginY = 40;
    host.Show(preview);
  }
  // The day after a click at the centre of (column, row) of the preview's
  // grid of cw x ch cells, starting from `before`.
  int Click(int x, int y, int before) {
    preview.m_nSelectedDay = before;
    preview.HitTest(CPoint(30 + x, 40 + y));
    return preview.m_nSelectedDay;
  }
};

}  // namespace

TEST(MonthPreview, PaintFramesThePreviewAndCountsTheRows) {
  struct Case {
    int year, month;
    WORD flags;
    int rows;
  } cases[] = {
      {2000, 7, kCalSixRows, 6},                                  // starts on a Saturday, 31 days
      {2000, 7, 0, 5},                                            // without the sixth-row flag
      {2000, 7, kCalSixRows | kCalWeekNames | kCalMonthTitle, 8},
      {2026, 2, kCalSixRows, 5},                                  // 28 days from a Sunday
      {2000, 13, kCalSixRows | kCalWeekNames, 6},                 // no such month: no days
  };
  for (const Case& c : cases) {
    Preview p(c.year, c.month, c.flags, 140, 120);
    EXPECT_EQ(c.rows, p.preview.m_nRows) << c.year << "-" << c.month;
    shot::Shot s = shot::Capture(p.preview.m_hWnd);
    EXPECT_EQ(kBlack, s.At(0, 0));
    EXPECT_EQ(kBlack, s.At(139, 119));
    EXPECT_EQ(kWhite, s.At(70, 60));
  }
}

TEST(MonthPreview, ClicksPickTheDayUnderThemOrNothing) {
  // July 2000 starts on a Saturday and has 31 days: six week rows of 20 x 20
  // pixels in a 140 x 125 preview (5 spare pixels at the top).
  Preview p(2000, 7, kCalSixRows, 140, 125);
  ASSERT_EQ(6, p.preview.m_nRows);
  ASSERT_EQ(6, p.preview.m_nFirstWeekday);
  struct Case {
    int x, y, before, after;
  } cases[] = {
      {130, 15, 0, 1},     // Saturday of the first week
      {10, 15, 7, 7},      // left of the 1st: unchanged
      {10, 115, 0, 30},    // sixth row, first column
      {30, 115, 0, 31},    // sixth row, second column
      {50, 115, 4, 4},     // sixth row past the month's end
      {10, 35, 0, 2},      // second row
      {139, 35, 0, 8},     // last pixel column
      {400, 35, 3, 3},     // right of the preview: nothing
      {10, 3, 9, 9},       // in the spare pixels above the grid: row 0 still, before the 1st
      {-10, 35, 5, 5},     // just left of the preview: nothing
      {-30, 35, 5, 5},     // further left: no column
      {10, -40, 5, 5},     // above: no row
  };
  for (const Case& c : cases) EXPECT_EQ(c.after, p.Click(c.x, c.y, c.before)) << c.x << ", " << c.y;
}

TEST(MonthPreview, HeaderRowsSelectNothing) {
  // Title and weekday rows above six week rows: 8 rows of 20 pixels.
  Preview p(2000, 7, kCalSixRows | kCalWeekNames | kCalMonthTitle, 140, 160);
  ASSERT_EQ(8, p.preview.m_nRows);
  for (int y : {5, 25}) EXPECT_EQ(3, p.Click(130, y, 3)) << y;
  EXPECT_EQ(1, p.Click(130, 45, 3));
  EXPECT_EQ(31, p.Click(30, 155, 3));
  // Only the weekday row: the first week is the second row.
  Preview q(2000, 7, kCalSixRows | kCalWeekNames, 140, 140);
  EXPECT_EQ(3, q.Click(130, 15, 3));
  EXPECT_EQ(1, q.Click(130, 25, 3));
}

TEST(MonthPreview, ClicksBeforeAnyPaintOrOnATinyPreviewChangeNothing) {
  CMonthPreview unpainted;
  unpainted.m_nYear = 2000;
  unpainted.m_nMonth = 7;
  unpainted.m_nSelectedDay = 4;
  unpainted.HitTest(CPoint(10, 10));
  EXPECT_EQ(4, unpainted.m_nSelectedDay);
  Preview tiny(2000, 7, kCalSixRows, 6, 4);  // narrower than a week, lower than the rows
  EXPECT_EQ(4, tiny.Click(1, 1, 4));
}
