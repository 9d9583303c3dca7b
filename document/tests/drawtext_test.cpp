// The text object: line layout against a DC with a monospaced font, drawing,
// turning, its file record in both layouts, and what the Text dialog's answer
// does to the selection and the undo history.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "docfile_fixtures.h"
#include "docres.h"
#include "drawrect.h"
#include "textfixture.h"
#include "undo.h"

namespace {

using Lines = std::vector<std::string>;

// A text of the monospaced font, `columns` characters wide and `rows` lines
// high, laid out on a memory DC (page units are pixels there).
struct MonoLayout {
  Canvas canvas{400, 400};
  LOGFONTA font = PointFont("Liberation Mono", 36);
  int charWidth = 0;
  int lineHeight = 0;
  MonoLayout() {
    charWidth = ExtentIn(canvas.dc(), font, "M");
    TEXTMETRICA tm = MetricsIn(canvas.dc(), font);
    lineHeight = tm.tmHeight - tm.tmInternalLeading - 2;
  }
  // The text box at (10, 10) that holds that many characters and lines.
  CRect Box(int columns, int rows) const { return CRect(10, 10, 10 + columns * charWidth, 10 + rows * lineHeight); }
  Lines Layout(CDrawText& text, const char* s, int columns, int rows = 8) {
    text.m_rect = Box(columns, rows);
    text.m_logFont = font;
    text.m_strText = s;
    text.LayoutText(canvas.cdc());
    return LineTexts(text);
  }
};

TEST(TextLayout, LinesOfTheMonospacedFont) {
  MonoLayout mono;
  ASSERT_GT(mono.charWidth, 10);
  ASSERT_EQ(mono.charWidth, ExtentIn(mono.canvas.dc(), mono.font, "i"));  // monospaced
  struct Case {
    const char* text;
    int columns;
    Lines lines;
  };
  const Case cases[] = {
      // Words move whole to the next line; a break character stays with its word.
      {"aaa bbb ccc", 8, {"aaa bbb ", "ccc"}},
      {"aaa bbb ccc", 7, {"aaa ", "bbb ccc"}},
      {"ab,cd", 4, {"ab,", "cd"}},
      {"ab)cd ef", 4, {"ab)", "cd ", "ef"}},
      {"a;b:c!d?e]f}g>h", 3, {"a;", "b:", "c!", "d?", "e]", "f}", "g>h"}},
      // A hyphen is no break character: the word is too wide and breaks where it must.
      {"ab-cd", 4, {"ab-c", "d"}},
      // A word wider than the box breaks between characters and the text goes on.
      {"abcdefghij xy", 4, {"abcd", "efgh", "ij ", "xy"}},
      {"x abcdefghij", 4, {"x ", "abcd", "efgh", "ij"}},
      // Even a box narrower than one character moves on one character a line.
      {"abc", 0, {"a", "b", "c"}},
      // CR LF ends a line and is not drawn; a text ending in CR LF has an empty last line.
      {"ab\r\ncd", 10, {"ab", "cd"}},
      {"\r\n\r\n", 10, {"", "", ""}},
      {"ab\r\n", 10, {"ab", ""}},
      // A lone CR is an ordinary character.
      {"a\rb", 10, {"a\rb"}},
  };
  for (const Case& c : cases) {
    CDrawText text;
    EXPECT_EQ(mono.Layout(text, c.text, c.columns), c.lines) << c.text << " in " << c.columns;
  }
}

TEST(TextLayout, TextBeyondTheHeightIsNotLaidOut) {
  MonoLayout mono;
  CDrawText text;
  EXPECT_EQ(mono.Layout(text, "aa bb cc dd", 3, 2), (Lines{"aa ", "bb "}));
  // Less than one line of height: no lines at all.
  text.m_rect = mono.Box(3, 1);
  text.m_rect.bottom--;
  text.LayoutText(mono.canvas.cdc());
  EXPECT_TRUE(text.m_lines.IsEmpty());
  // An empty text has no lines, and month calendars never have any.
  EXPECT_EQ(mono.Layout(text, "", 3), Lines{});
  CDrawText calendar(&text.m_rect, TRUE, 0);
  calendar.m_strText = "abc";
  calendar.LayoutText(mono.canvas.cdc());
  EXPECT_TRUE(calendar.m_lines.IsEmpty());
}

TEST(TextLayout, VerticalAlignmentSharesTheFreeHeight) {
  MonoLayout mono;
  const int h = mono.lineHeight;
  // Three lines in a box of seven: four lines of free height.
  const int free = 4 * h;
  struct Case {
    int align;
    std::vector<int> tops;  // relative to the box
  };
  const Case cases[] = {
      {0, {0, h, 2 * h}},
      {1, {free / 2, h + free / 2, 2 * h + free / 2}},
      {2, {free, h + free, 2 * h + free}},
      {3, {0, h + MulDiv(free, 1, 2), 2 * h + free}},
  };
  for (const Case& c : cases) {
    CDrawText text;
    text.m_nVAlign = c.align;
    ASSERT_EQ(mono.Layout(text, "aa bb cc", 3, 7).size(), 3u);
    std::vector<CRect> rects = LineRects(text);
    for (size_t i = 0; i < rects.size(); i++) {
      EXPECT_EQ(rects[i].top - text.m_rect.top, c.tops[i]) << "align " << c.align << " line " << i;
      EXPECT_EQ(rects[i].Height(), h);
      EXPECT_EQ(rects[i].left, text.m_rect.left);
      EXPECT_EQ(rects[i].right, text.m_rect.right);
    }
  }
  // Spread with a single line leaves it at the top.
  CDrawText single;
  single.m_nVAlign = 3;
  mono.Layout(single, "aa", 3, 5);
  EXPECT_EQ(LineRects(single).at(0).top, single.m_rect.top);
}

// Columns of the canvas with any dark pixel in the rows of `band`.
std::vector<int> InkColumns(const Canvas& canvas, int width, const CRect& band) {
  std::vector<int> columns;
  for (int x = 0; x < width; x++)
    for (int y = band.top; y < band.bottom; y++)
      if (GetRValue(canvas.At(x, y)) < 128) {
        columns.push_back(x);
        break;
      }
  return columns;
}

TEST(TextDrawing, JustifiedLinesReachBothEdgesAndASingleWordIsCentred) {
  MonoLayout mono;
  CDrawText text;
  text.m_nHAlign = 3;
  text.m_nVAlign = 0;
  // "  ab cd  " trimmed is "ab cd": its one space takes the rest of the width.
  ASSERT_EQ(mono.Layout(text, "  ab cd  ", 12, 1), Lines{"  ab cd  "});
  mono.canvas.Fill(RGB(255, 255, 255));
  text.Draw(mono.canvas.cdc(), nullptr, FALSE);
  std::vector<int> ink = InkColumns(mono.canvas, 400, text.m_rect);
  ASSERT_FALSE(ink.empty());
  EXPECT_LT(ink.front() - text.m_rect.left, mono.charWidth / 2);
  EXPECT_LT(text.m_rect.right - ink.back(), mono.charWidth / 2);

  // One word: centred, not stretched.
  mono.Layout(text, "abc", 12, 1);
  mono.canvas.Fill(RGB(255, 255, 255));
  text.Draw(mono.canvas.cdc(), nullptr, FALSE);
  ink = InkColumns(mono.canvas, 400, text.m_rect);
  ASSERT_FALSE(ink.empty());
  int middle = (ink.front() + ink.back()) / 2;
  EXPECT_NEAR(middle, text.m_rect.CenterPoint().x, mono.charWidth / 2);
  EXPECT_GT(ink.front() - text.m_rect.left, 4 * mono.charWidth);
}

TEST(TextDrawing, EmptyTextShowsItsMarkerOnScreenAndPrintsNothing) {
  Canvas canvas(120, 120);
  CRect rect(10, 10, 110, 110);
  CDrawText text(&rect, FALSE, 0);
  text.Draw(canvas.cdc(), nullptr, FALSE);
  // The marker's black "T" bar at the centre (60, 60): rows 4..6 of the 22 x 22 picture.
  EXPECT_EQ(canvas.At(60, 60 - 11 + 5), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(60 - 11, 60 - 11), RGB(128, 128, 128));

  Canvas printed(120, 120);
  printed.cdc()->m_bPrinting = TRUE;
  text.Draw(printed.cdc(), nullptr, FALSE);
  std::vector<DWORD> pixels = printed.Pixels();
  for (DWORD p : pixels) ASSERT_EQ(p, 0xFFFFFFu);
  printed.cdc()->m_bPrinting = FALSE;

  // An empty date text draws its frame and no marker.
  Canvas dated(120, 120);
  text.m_nKind = kTextDate;
  text.m_lineStyle.nPenStyle = kPenSolid;
  text.Draw(dated.cdc(), nullptr, FALSE);
  EXPECT_EQ(dated.At(60, 60 - 11 + 5), RGB(255, 255, 255));
  EXPECT_EQ(dated.At(60, 10), RGB(0, 0, 0));
}

TEST(TextObject, RotationSumsAndTurnsAboutAnotherPoint) {
  struct Case {
    int from, by, to;
  };
  const Case cases[] = {{355, 10, 5}, {5, -10, 355}, {355, 5, 360}, {0, -360, 0}, {360, 1, 1}, {90, 270, 360}};
  for (const Case& c : cases) {
    CRect rect(0, 0, 100, 50);
    CDrawText text(&rect, FALSE, 0);
    text.m_nAngle = c.from;
    text.Rotate(text.m_ptCentre, c.by);
    EXPECT_EQ(text.m_nAngle, c.to) << c.from << " + " << c.by;
    EXPECT_EQ(text.m_rect, rect);
  }

  // About another point: the frame and its lines move with the centre.
  MonoLayout mono;
  CDrawText text;
  mono.Layout(text, "ab cd", 3, 3);
  std::vector<CRect> before = LineRects(text);
  CRect rect = text.m_rect;
  CPoint centre = text.m_ptCentre = rect.CenterPoint();
  POINT about = {centre.x + 100, centre.y};
  text.Rotate(about, 90);
  POINT moved = centre;
  RotatePoints(&moved, 1, about, 90);
  CSize by(moved.x - centre.x, moved.y - centre.y);
  EXPECT_EQ(text.m_ptCentre, CPoint(moved));
  CRect shifted = rect;
  shifted.OffsetRect(by.cx, by.cy);
  EXPECT_EQ(text.m_rect, shifted);
  EXPECT_EQ(text.m_rectSaved, rect);
  std::vector<CRect> after = LineRects(text);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); i++) {
    before[i].OffsetRect(by.cx, by.cy);
    EXPECT_EQ(after[i], before[i]);
  }
}

// ---- the record

TEST(TextRecord, OrdinaryTextsTakeTheShortFormWhateverTheirCalendarFields) {
  HistoryDoc doc;
  CRect rect(5, 6, 300, 200);
  CDrawText text(&rect, FALSE, 0);
  text.m_strText = "Hello\r\nthere";
  text.m_crText = RGB(1, 2, 3);
  text.m_nHAlign = 2;
  text.m_nVAlign = 1;
  text.m_bFixedSize = 0;
  text.m_wYear = 2030;
  text.m_nAngle = 15;
  Bytes want;
  want.graph(text).w(1).str("Hello\r\nthere").raw(&text.m_logFont, 60).d(RGB(1, 2, 3)).w(2).w(1).w(0).w(0);
  EXPECT_EQ(StoreRecord(text, doc.AsArchiveDocument()), want.s);

  CDrawText back;
  ASSERT_TRUE(LoadRecord(back, want.s, doc.AsArchiveDocument()));
  EXPECT_STREQ(back.m_strText, "Hello\r\nthere");
  EXPECT_EQ(memcmp(&back.m_logFont, &text.m_logFont, sizeof(LOGFONTA)), 0);
  EXPECT_EQ(back.m_crText, RGB(1, 2, 3));
  EXPECT_EQ(back.m_nHAlign, 2);
  EXPECT_EQ(back.m_nVAlign, 1);
  EXPECT_EQ(back.m_bFixedSize, 0);
  EXPECT_EQ(back.m_nAngle, 15);
  // The short form carries no calendar fields.
  EXPECT_EQ(back.m_wYear, 1997);
  EXPECT_EQ(back.m_wMonth, 5);
  EXPECT_EQ(back.m_wCalFlags, 3);
  EXPECT_EQ(back.m_pDocument, &doc);
}

TEST(TextRecord, CalendarTextsCarryTheirPlannerDays) {
  HistoryDoc doc;
  CRect rect(0, 0, 700, 500);
  CDrawText text(&rect, TRUE, 0x1003);
  text.m_wYear = 2024;
  text.m_wMonth = 2;
  text.m_wWeekNameStyle = 2;
  text.m_pDayTexts = new CStringArray;
  text.m_pDayTexts->SetSize(32);
  text.m_pDayAttrs = new CellTextAttr*[32]();
  text.m_pDayTexts->SetAt(3, "Dentist");
  text.m_pDayAttrs[3] = new CellTextAttr{RGB(9, 8, 7), 2, 0, PointFont("Arial", 10)};
  text.m_pDayTexts->SetAt(31, "Party");
  text.m_pDayAttrs[31] = new CellTextAttr{RGB(1, 1, 1), 0, 2, PointFont("Arial", 12)};
  std::string bytes = StoreRecord(text, doc.AsArchiveDocument());
  EXPECT_EQ(text.m_dwDayMask, (1u << 3) | (1u << 31));

  CDrawText back;
  ASSERT_TRUE(LoadRecord(back, bytes, doc.AsArchiveDocument()));
  EXPECT_EQ(back.m_nKind, kTextMonthCalendar);
  EXPECT_EQ(back.m_wYear, 2024);
  EXPECT_EQ(back.m_wMonth, 2);
  EXPECT_EQ(back.m_wCalFlags, 0x1003);
  EXPECT_EQ(back.m_wGridStyle, 1);
  EXPECT_EQ(back.m_wWeekNameStyle, 1);  // a stored 2 reads as 1
  ASSERT_NE(back.m_pDayTexts, nullptr);
  EXPECT_STREQ(back.m_pDayTexts->GetAt(3), "Dentist");
  EXPECT_STREQ(back.m_pDayTexts->GetAt(31), "Party");
  EXPECT_TRUE(back.m_pDayTexts->GetAt(4).IsEmpty());
  EXPECT_EQ(back.m_pDayAttrs[4], nullptr);
  ASSERT_NE(back.m_pDayAttrs[31], nullptr);
  EXPECT_EQ(back.m_pDayAttrs[31]->nHAlign, 2);

  // A clone and an attribute copy own their own planner days.
  CDtpObj* clone = back.Clone(nullptr);
  back.DeletePlannerDays();
  EXPECT_STREQ(static_cast<CDrawText*>(clone)->m_pDayTexts->GetAt(3), "Dentist");
  back.CopyAttributes(clone);
  delete clone;
  EXPECT_EQ(back.m_pDayAttrs[3]->crText, RGB(9, 8, 7));

  // Every cut of the record fails as the archive's error and leaks nothing.
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    CDrawText partial;
    EXPECT_FALSE(LoadRecord(partial, bytes.substr(0, cut), doc.AsArchiveDocument())) << cut;
  }
}

TEST(TextRecord, OldFormatTextLoads) {
  HistoryDoc doc;
  doc.m_wVersion = 0x0100;
  LogFont16 font = {};
  font.lfHeight = -24;
  font.lfWeight = 700;
  font.lfItalic = 1;
  font.lfCharSet = 136;
  memcpy(font.lfFaceName, "Courier New and a name that fills all 32", 32);  // not terminated
  Bytes old;
  // Old object record: 16-bit rectangle, 73-byte line, 14-byte fill.
  old.w(0).w(10).w(0xFFEC).w(200).w(100);
  old.w(0).w(2).w(2).d(RGB(1, 2, 3)).raw(std::string(63, '\0').data(), 63);
  old.w(0).d(RGB(255, 0, 0)).d(0).w(0).w(1110);
  old.w(0).w(30);  // graphic object: type word, angle
  // Text record version 0: no fixed-size flag.
  old.w(0).str("Old text").raw(&font, sizeof font).d(RGB(0, 0, 128)).w(1).w(2).w(0);
  CDrawText text;
  text.m_bFixedSize = 0;
  ASSERT_TRUE(LoadRecord(text, old.s, doc.AsArchiveDocument()));
  EXPECT_EQ(text.m_rect, CRect(10, -20, 200, 100));
  EXPECT_EQ(text.m_nAngle, 30);
  EXPECT_STREQ(text.m_strText, "Old text");
  EXPECT_EQ(text.m_logFont.lfHeight, -24);
  EXPECT_EQ(text.m_logFont.lfWeight, 700);
  EXPECT_EQ(text.m_logFont.lfItalic, 1);
  EXPECT_EQ(text.m_logFont.lfCharSet, 136);
  EXPECT_EQ(strlen(text.m_logFont.lfFaceName), 31u);
  EXPECT_EQ(text.m_crText, RGB(0, 0, 128));
  EXPECT_EQ(text.m_nHAlign, 1);
  EXPECT_EQ(text.m_nVAlign, 2);
  EXPECT_EQ(text.m_bFixedSize, 1);
  EXPECT_EQ(text.m_wYear, 1997);
}

// ---- the Text dialog's answer

struct TextCommand : ::testing::Test {
  void SetUp() override { LoadUndoNames(); }
  HistoryDoc doc;
  SelectingView view;
  ScriptedDialogs dialogs;
  DialogsInstalled installed{&dialogs};
  CDtpPage* page = nullptr;

  CDrawText* AddText(const char* s, COLORREF colour, int hAlign) {
    if (page == nullptr) {
      page = new CDtpPage(800, 600, CPoint(0, 0), FALSE);
      page->m_pDocument = &doc;
      doc.m_pages.AddTail(page);
    }
    CRect rect(10, 10, 200, 100);
    CDrawText* text = new CDrawText(&rect, FALSE, 0);
    text->m_strText = s;
    text->m_crText = colour;
    text->m_nHAlign = hAlign;
    page->AddObject(text);
    return text;
  }
};

TEST_F(TextCommand, OnlyChangedValuesAreAppliedAsOneCompoundStep) {
  CDrawText* first = AddText("first", RGB(255, 0, 0), 0);
  CDrawText* second = AddText("second", RGB(0, 0, 255), 2);
  CRect r(300, 300, 400, 400);
  CDrawRect* shape = new CDrawRect(&r, 0, 0, 0, 0.0f);
  page->AddObject(shape);
  view.selection.AddTail(first);
  view.selection.AddTail(shape);
  view.selection.AddTail(second);
  dialogs.onText = [](TextDialogData& d) {
    d.strText = "changed";
    d.nColorIndex = 10;  // green
    return true;
  };
  ASSERT_TRUE(first->OnOpen(&view, FALSE));
  EXPECT_STREQ(dialogs.shownText.strText, "first");
  EXPECT_EQ(dialogs.shownText.nColorIndex, 9);
  EXPECT_EQ(dialogs.shownText.nHAlign, 0);
  for (CDrawText* t : {first, second}) {
    EXPECT_STREQ(t->m_strText, "changed");
    EXPECT_EQ(t->m_crText, RGB(0, 255, 0));
    EXPECT_FALSE(t->m_lines.IsEmpty());  // laid out again
  }
  // The alignment was not touched in the dialog, so each text keeps its own.
  EXPECT_EQ(first->m_nHAlign, 0);
  EXPECT_EQ(second->m_nHAlign, 2);
  EXPECT_GT(doc.modified, 0);

  // One compound step holding one action per text.
  ASSERT_EQ(doc.m_undo.m_actions.GetCount(), 1);
  CCompoundAction* step = dynamic_cast<CCompoundAction*>(doc.m_undo.m_actions.GetHead());
  ASSERT_NE(step, nullptr);
  EXPECT_STREQ(step->GetName(), "Text Attribute");
  EXPECT_EQ(step->m_pHistory->m_actions.GetCount(), 2);
  ASSERT_TRUE(doc.m_undo.Undo());
  EXPECT_STREQ(first->m_strText, "first");
  EXPECT_STREQ(second->m_strText, "second");
  EXPECT_EQ(second->m_crText, RGB(0, 0, 255));
  ASSERT_TRUE(doc.m_undo.Redo());
  EXPECT_STREQ(second->m_strText, "changed");
}

TEST_F(TextCommand, OneTextGoesStraightToTheHistoryAndANewOneRecordsNothing) {
  CDrawText* text = AddText("one", RGB(0, 0, 0), 3);
  view.selection.AddTail(text);
  dialogs.onText = [](TextDialogData& d) {
    d.nHAlign = 1;
    d.bAdjustFontSize = TRUE;
    d.font.lfWeight = 700;
    return true;
  };
  ASSERT_TRUE(text->OnOpen(&view, FALSE));
  EXPECT_EQ(text->m_nHAlign, 1);
  EXPECT_EQ(text->m_bFixedSize, 0);
  EXPECT_EQ(text->m_logFont.lfWeight, 700);
  ASSERT_EQ(doc.m_undo.m_actions.GetCount(), 1);
  EXPECT_NE(dynamic_cast<CAttributeAction*>(doc.m_undo.m_actions.GetHead()), nullptr);

  // A new object: the step that added it stays the one to undo.
  CUndoAction* added = new CUndoAction("Add Object");
  doc.m_undo.AddAction(added, TRUE);
  ASSERT_TRUE(text->OnOpen(&view, TRUE));
  ASSERT_EQ(doc.m_undo.m_actions.GetCount(), 1);
  EXPECT_EQ(doc.m_undo.m_actions.GetHead(), added);

  // Cancel changes nothing and records nothing.
  dialogs.onText = [](TextDialogData& d) {
    d.strText = "never";
    return false;
  };
  EXPECT_FALSE(text->OnOpen(&view, FALSE));
  EXPECT_STREQ(text->m_strText, "one");
  EXPECT_EQ(doc.m_undo.m_actions.GetHead(), added);
}

TEST_F(TextCommand, CustomColourSurvivesAndNoColourIsNoIndex) {
  CDrawText* text = AddText("c", RGB(1, 2, 3), 0);
  view.selection.AddTail(text);
  struct Case {
    int answer;
    COLORREF colour;
  };
  // The dialog hands back the custom slot, no selection, or nonsense.
  for (const Case& c : {Case{16, RGB(1, 2, 3)}, Case{-1, RGB(1, 2, 3)}, Case{17, RGB(1, 2, 3)}, Case{4, StandardColors[4]}}) {
    text->m_crText = RGB(1, 2, 3);
    dialogs.onText = [&](TextDialogData& d) {
      d.nColorIndex = c.answer;
      d.strText = "x";  // something changed
      return true;
    };
    ASSERT_TRUE(text->OnOpen(&view, FALSE));
    EXPECT_EQ(dialogs.shownText.nColorIndex, 16);
    EXPECT_EQ(text->m_crText, c.colour) << c.answer;
  }
  // Kind and calendar flags: a kind above 6 raises the record version, the
  // planner flag makes the frame solid.
  text->m_wRecordVersion = 0;
  dialogs.onText = [](TextDialogData& d) {
    d.nKind = 7;
    d.nCalFlags = 0x1000;
    return true;
  };
  ASSERT_TRUE(text->OnOpen(&view, FALSE));
  EXPECT_EQ(text->m_nKind, 7);
  EXPECT_EQ(text->m_wRecordVersion, 2);
  EXPECT_EQ(text->m_lineStyle.nPenStyle, kPenSolid);
}

TEST_F(TextCommand, NothingOpensWithoutDialogs) {
  CDrawText* text = AddText("t", 0, 0);
  SetObjectDialogs(nullptr);
  EXPECT_FALSE(text->OnOpen(&view, TRUE));
}

}  // namespace
