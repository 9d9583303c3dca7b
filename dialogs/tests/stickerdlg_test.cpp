// The Sticker Setting sheet on real windows: the preview geometry, portrait
// and landscape, the Page Layout page's checks, the paper list's Save As and
// Delete with the file they rewrite, the style name dialog, and the name the
// document's layout gets on OK.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "docfile_fixtures.h"
#include "stickerdlg.h"
#include "dlgres.h"
#include "stickerdlg_res.h"
#include "testkit.h"

namespace {

// Fields run: number, name, paper height and width, top and left margin, rows, columns, cell
// height and width, row and column gap, cell shape, orientation and a last 0. The tests compare
// the rewritten file with this text byte for byte, so the padding and the CRLF ends count.
const char kList[] =
    "1, A4 Label, 297.0, 210.0,  10.0,   5.0, 8, 3,  33.9,  66.7,   0.0,   2.5, 0, 1, 0\r\n"
    "2, Odd Paper, 300.0, 200.0,   5.0,   5.0, 2, 2, 100.0,  80.0,   3.0,   4.0, 2, 1, 0\r\n"
    "3, Cards, 148.0, 105.0,   0.0,   0.0, 2, 1,  74.0, 105.0,   0.0,   0.0, 1, 1, 0\r\n";

// Joins a style's fields into one string, so that one EXPECT_EQ compares them all and a failure
// prints both styles. %g keeps six significant digits; smaller float differences do not show.
std::string Fields(const CPageStyle& s) {
  char text[512];
  // The cast is needed: a variable argument list has to be given the character pointer, not a
  // string object.
  snprintf(text, sizeof text, "%s|%g|%g|%g|%g|%d|%d|%g|%g|%g|%g|%d|%d", (LPCSTR)s.m_strName, s.m_fPaperHeight,
           s.m_fPaperWidth, s.m_fTopMargin, s.m_fLeftMargin, s.m_nRows, s.m_nColumns, s.m_fCellHeight,
           s.m_fCellWidth, s.m_fRowGap, s.m_fColumnGap, s.m_nCellShape, s.m_nOrientation);
  return text;
}

std::string Text(HWND dialog, int id) { return testkit::WindowText(GetDlgItem(dialog, id)); }

// Sends the parent the WM_COMMAND a control would send on user input, and returns once the dialog
// has handled it.
void Notify(HWND dialog, int id, int code) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)GetDlgItem(dialog, id));
}

// Returns only after the button's handler has run. Buttons that open a modal box are therefore
// clicked with PostMessageA in the tests below.
void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Rows count from 0. CB_SETCURSEL does not raise CBN_SELCHANGE by itself, so the notification is
// sent by hand.
void ChooseRow(HWND dialog, int id, int row) {
  SendMessageA(GetDlgItem(dialog, id), CB_SETCURSEL, row, 0);
  Notify(dialog, id, CBN_SELCHANGE);
}

// Setting the text moves no focus, so the EN_KILLFOCUS on which the page checks a field is sent
// explicitly.
void Type(HWND dialog, int id, const char* text) {
  SetDlgItemTextA(dialog, id, text);
  Notify(dialog, id, EN_KILLFOCUS);
}

// Turns to the page and returns its window. Index 0 is the preview, 1 Page Layout, 2 the cell
// settings.
HWND Page(HWND sheet, int index) {
  SendMessageA(sheet, PSM_SETCURSEL, index, 0);
  return (HWND)SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Runs fn once `window` is gone (a box the watcher answered), off the
// watcher's thread so that the watcher goes on answering.
void WhenClosed(HWND window, std::function<void()> fn) {
  // The thread is detached and outlives this call, so it copies the handle and fn. Whatever fn
  // captured by reference must live until fn has run; the callers see to that by posting the
  // sheet's IDOK as fn's last act.
  std::thread([window, fn] {
    // Waits at most 20 seconds and then runs fn anyway. The unsigned tick difference stays right
    // when the counter wraps.
    for (DWORD start = GetTickCount(); IsWindow(window) && GetTickCount() - start < 20000;) Sleep(20);
    fn();
  }).detach();
}

// Each test gets a new document and a freshly written paper list. A test may set `other` and
// `page` first, then calls Run, which blocks until the sheet is closed.
struct SheetFixture : ::testing::Test {
  std::string listPath = testkit::JoinPath(testkit::TestOut(), "paper.lst");
  CDtpDocument doc;
  void SetUp() override {
    ASSERT_TRUE(testkit::WriteFile(listPath, kList));
    // A global, so a value left by an earlier test would carry over without this.
    g_nCurDocSubKind = 0;
  }
  // The sheet on the document; `drive` gets the sheet's window and returns
  // the button to press (0: the test presses it later).
  INT_PTR Run(std::function<int(HWND)> drive, testkit::DialogWatcher& watcher) {
    // Boxes are told apart by title: the sheet goes to `drive`, the rest to `other`, or are
    // cancelled when `other` is empty.
    watcher.SetAnswer([&](const testkit::SeenDialog& d) {
      if (d.title == "Sticker Setting") return drive(d.hwnd);
      return other ? other(d) : IDCANCEL;
    });
    // The flag is read here, so a test that wants an existing layout shown must set it before
    // calling Run.
    CStickerOpt sheet(doc.m_bLabelLayoutSet, "Sticker Setting");
    sheet.m_pDocument = &doc;
    sheet.m_pPage = page;
    sheet.m_strListPath = listPath.c_str();
    return sheet.DoModal();
  }
  // Answers the boxes that open besides the sheet, and returns the button to press.
  std::function<int(const testkit::SeenDialog&)> other;
  // Null except in the test that puts a label on a page.
  CDtpPage* page = nullptr;
};

// Checks the geometry by calculation alone; no window is created.
TEST(StickerPreviews, PaperCellsAndLabelsFitTheirPreviews) {
  CPageStyle a4, landscape, blank;
  MakeA4Label(a4);
  landscape.Copy(a4);
  landscape.Transpose();
  const CRect client(0, 0, 300, 300);
  struct Case {
    const CPageStyle* style;
    BOOL portrait;
    CRect paper;
  };
  // For A4 upright, 300 less a twentieth is 285 high, from 7 to 292. The width is 285 * 210 / 297
  // = 201, and (300 - 201) / 2 = 49 is the left edge.
  const Case cases[] = {
      {&a4, TRUE, CRect(49, 7, 250, 292)},         // a twentieth of the height off, centred
      {&landscape, FALSE, CRect(7, 49, 292, 250)},  // a twentieth of the width off
      {&blank, TRUE, CRect(7, 7, 292, 292)},        // no paper size: nothing divided by it
  };
  for (const Case& c : cases) EXPECT_EQ(FitPaperRect(client, *c.style, c.portrait), c.paper);
  // Cells counted from 1, scaled into the paper rectangle.
  const CRect paper(49, 7, 250, 292);
  // Row 1, column 2 starts at 5 + 66.7 + 2.5 = 74.2 mm; 74.2 / 210 * 201 is 71, plus the paper's
  // left edge 49 gives 120.
  EXPECT_EQ(GetPreviewCellRect(1, 2, paper, a4), CRect(120, 16, 183, 49));
  EXPECT_EQ(GetPreviewCellRect(8, 3, paper, a4), CRect(186, 244, 250, 276));
  // A too narrow preview does not give a paper larger than itself.
  CRect narrow = FitPaperRect(CRect(0, 0, 200, 300), a4, TRUE);
  // Going by the height alone would make the paper 201 wide, one more than the preview has.
  EXPECT_LE(narrow.Width(), 200);

  CStickerOpt sheet(FALSE, "Sticker Setting");
  sheet.m_currentStyle.Copy(a4);
  // 20 off each way leaves 180 by 80. The cell is 66.7 by 33.9, so a height of 80 allows a width
  // of 157, centred from 21 to 178.
  EXPECT_EQ(sheet.FitCellRect(CRect(0, 0, 200, 100)), CRect(21, 10, 178, 90));   // narrowed to the cell
  // Here the width decides: 90 wide makes 45 high, centred from 77 to 122.
  EXPECT_EQ(sheet.FitCellRect(CRect(0, 0, 100, 200)), CRect(5, 77, 95, 122));    // made lower
  // With a zero height there is no ratio to divide by, and the whole 180 by 80 is used.
  sheet.m_currentStyle.m_fCellHeight = 0;
  EXPECT_EQ(sheet.FitCellRect(CRect(0, 0, 200, 100)), CRect(10, 10, 190, 90));   // no cell shape to keep
}

// Turns the style on the preview page, reads it on Page Layout and turns it back, then leaves it
// turned in a second run.
TEST_F(SheetFixture, LandscapeTurnsTheStyleAndPortraitGivesItBackExactly) {
  testkit::DialogWatcher watcher;
  struct Seen {
    std::string rows, columns, width;
    bool a4 = false;
  } seen;
  ASSERT_EQ(Run(
                [&](HWND sheet) {
                  HWND preview = Page(sheet, 0);
                  Click(preview, IDC_LANDSCAPE);
                  HWND layout = Page(sheet, 1);
                  // Read while the sheet is open, because the page windows are gone once DoModal
                  // returns.
                  seen.rows = Text(layout, IDC_ROWS);
                  seen.columns = Text(layout, IDC_COLUMNS);
                  seen.width = Text(layout, IDC_CELL_WIDTH);
                  // The turned sheet, 210 high and 297 wide, must still be recognised as A4.
                  seen.a4 = Checked(layout, IDC_PAPER_A4);
                  preview = Page(sheet, 0);
                  Click(preview, IDC_PORTRAIT);
                  return IDOK;
                },
                watcher),
            IDOK);
  // The landscape layout as Page Layout showed it: the grid and the cell turned.
  EXPECT_EQ(seen.rows, "3");
  EXPECT_EQ(seen.columns, "8");
  // 33.9 was the cell's height before the turn.
  EXPECT_EQ(seen.width, "33.9");
  EXPECT_TRUE(seen.a4);
  CPageStyle a4;
  MakeA4Label(a4);
  EXPECT_EQ(Fields(doc.m_labelLayout), Fields(a4));
  EXPECT_EQ(g_nCurDocSubKind, 0);

  // Left in landscape: the document gets the turned layout, unsaved under its name.
  ASSERT_EQ(Run(
                [&](HWND sheet) {
                  Click(Page(sheet, 0), IDC_LANDSCAPE);
                  return IDOK;
                },
                watcher),
            IDOK);
  EXPECT_EQ(doc.m_labelLayout.m_fPaperWidth, 297.0f);
  EXPECT_EQ(doc.m_labelLayout.m_nRows, 3);
  // The f suffix matters: the double 33.9 does not equal the float. Exact comparison works because
  // turning swaps values and computes none.
  EXPECT_EQ(doc.m_labelLayout.m_fCellWidth, 33.9f);
  // Landscape is 0; the upright styles in the list carry 1.
  EXPECT_EQ(doc.m_labelLayout.m_nOrientation, 0);
  EXPECT_EQ(g_nCurDocSubKind, 1);
}

// The refused entries, 17 rows, 0 columns and a margin of 1000, must each bring back the style's
// own value; the accepted 1 row makes the style an edited one.
TEST_F(SheetFixture, PageLayoutChecksItsFieldsAndAnEditedStyleIsTheCurrentSetting) {
  testkit::DialogWatcher watcher;
  struct Seen {
    std::string rowsAfter17, rowGap, columnsAfter0;
    bool rowGapEnabled = true, a6 = false, circle = false;
  } seen;
  ASSERT_EQ(Run(
                [&](HWND sheet) {
                  HWND layout = Page(sheet, 1);
                  ChooseRow(layout, IDC_STYLE_COMBO, 1);  // 200 x 300 mm: neither A4 nor Letter
                  seen.a6 = Checked(layout, IDC_PAPER_A6);
                  seen.circle = Checked(layout, IDC_SHAPE_CIRCLE);
                  Type(layout, IDC_ROWS, "17");
                  seen.rowsAfter17 = Text(layout, IDC_ROWS);
                  Type(layout, IDC_COLUMNS, "0");
                  seen.columnsAfter0 = Text(layout, IDC_COLUMNS);
                  Type(layout, IDC_ROWS, "1");
                  // A single row has no gap, so the style's 3 mm becomes 0 and the field is
                  // disabled.
                  seen.rowGap = Text(layout, IDC_ROW_GAP);
                  seen.rowGapEnabled = IsWindowEnabled(GetDlgItem(layout, IDC_ROW_GAP)) != FALSE;
                  Type(layout, IDC_TOP_MARGIN, "1000");  // above 999.9: put back
                  return IDOK;
                },
                watcher),
            IDOK);
  EXPECT_TRUE(seen.a6);
  EXPECT_TRUE(seen.circle);
  EXPECT_EQ(seen.rowsAfter17, "2");
  EXPECT_EQ(seen.columnsAfter0, "2");
  EXPECT_EQ(seen.rowGap, "0");
  EXPECT_FALSE(seen.rowGapEnabled);
  // The A6 radio stands for the paper it shows on OK.
  EXPECT_EQ(doc.m_labelLayout.m_nRows, 1);
  EXPECT_EQ(doc.m_labelLayout.m_fRowGap, 0.0f);
  EXPECT_EQ(doc.m_labelLayout.m_fTopMargin, 5.0f);
  // The style's paper was 200 wide; with the A6 radio checked, OK stores 105.
  EXPECT_EQ(doc.m_labelLayout.m_fPaperWidth, 105.0f);
  EXPECT_STREQ(doc.m_labelLayout.m_strName, "Current Setting");

  // Chosen and not changed: the style keeps its name.
  ASSERT_EQ(Run(
                [&](HWND sheet) {
                  ChooseRow(Page(sheet, 0), IDC_STYLE_COMBO, 2);
                  // Showing Page Layout fills its fields, and that alone must not count as an
                  // edit.
                  Page(sheet, 1);
                  return IDOK;
                },
                watcher),
            IDOK);
  EXPECT_STREQ(doc.m_labelLayout.m_strName, "Cards");
  EXPECT_EQ(doc.m_labelLayout.m_nCellShape, 1);
}

// Two runs share the list file: the first appends a style to it, the second finds that style as
// row 3 and deletes it.
TEST_F(SheetFixture, SaveAsAndDeleteRewriteThePaperList) {
  testkit::DialogWatcher watcher;
  HWND sheetWindow = nullptr;
  std::string shownAfterSave;
  other = [&](const testkit::SeenDialog& d) {
    if (d.title == "Save As") {
      // The blanks around the name are there to be trimmed.
      SetDlgItemTextA(d.hwnd, IDC_NEW_STYLE_NAME, "  Labels 2  ");
      // The name shown can be read only after the box has closed and the page has taken it, hence
      // the wait before reading and pressing OK.
      WhenClosed(d.hwnd, [&] {
        HWND layout = (HWND)SendMessageA(sheetWindow, PSM_GETCURRENTPAGEHWND, 0, 0);
        shownAfterSave = Text(layout, IDC_STYLE_NAME_SHOWN);
        PostMessageA(sheetWindow, WM_COMMAND, IDOK, 0);
      });
      return IDOK;
    }
    return IDCANCEL;
  };
  ASSERT_EQ(Run(
                [&](HWND sheet) {
                  sheetWindow = sheet;
                  HWND layout = Page(sheet, 1);
                  ChooseRow(layout, IDC_STYLE_COMBO, 2);
                  // Set without the EN_KILLFOCUS that Type sends; the saved line must hold the 50
                  // all the same.
                  SetDlgItemTextA(layout, IDC_CELL_WIDTH, "50");
                  // Posted, because a sent click would return only when the Save As box closes,
                  // and the watcher can answer that box only after this function has returned.
                  PostMessageA(GetDlgItem(layout, IDC_STYLE_SAVE_AS), BM_CLICK, 0, 0);
                  return 0;
                },
                watcher),
            IDOK);
  EXPECT_EQ(shownAfterSave, "Labels 2");
  // The new line is a copy of Cards with the width 50. It keeps the number 3 as well, and the
  // older lines stay untouched.
  EXPECT_EQ(testkit::ReadFile(listPath),
            std::string(kList) + "3, Labels 2, 148.0, 105.0,   0.0,   0.0, 2, 1,  74.0,  50.0,   0.0,   0.0, 1, 1, 0\r\n");
  EXPECT_STREQ(doc.m_labelLayout.m_strName, "Labels 2");

  // Deleting the last style selects the one before it and drops its line.
  std::string selectedAfterDelete;
  other = [&](const testkit::SeenDialog& d) {
    // The question is recognised by its text; anything else is cancelled.
    if (d.text.find("deleted") == std::string::npos) return IDCANCEL;
    WhenClosed(d.hwnd, [&] {
      HWND layout = (HWND)SendMessageA(sheetWindow, PSM_GETCURRENTPAGEHWND, 0, 0);
      selectedAfterDelete = Text(layout, IDC_STYLE_NAME_SHOWN);
      PostMessageA(sheetWindow, WM_COMMAND, IDOK, 0);
    });
    return IDYES;
  };
  ASSERT_EQ(Run(
                [&](HWND sheet) {
                  sheetWindow = sheet;
                  HWND layout = Page(sheet, 1);
                  ChooseRow(layout, IDC_STYLE_COMBO, 3);
                  PostMessageA(GetDlgItem(layout, IDC_STYLE_DELETE), BM_CLICK, 0, 0);
                  return 0;
                },
                watcher),
            IDOK);
  EXPECT_EQ(selectedAfterDelete, "Cards");
  // Byte for byte the list the test began with.
  EXPECT_EQ(testkit::ReadFile(listPath), kList);
}

// Runs the name dialog without the sheet, over a page object that has no window and only supplies
// the list of names in use.
TEST_F(SheetFixture, StyleNamesMustBeNewAndNotEmpty) {
  CObList list;
  ASSERT_TRUE(ReadPaperListFile(listPath.c_str(), list));
  CPageLayoutPage page;
  page.m_pPaperList = &list;
  testkit::DialogWatcher watcher;
  struct Case {
    const char* typed;
    const char* message;  // "" when the name is taken
    const char* name;
  };
  const Case cases[] = {
      {"   ", "Invalid name.", ""},
      {"Current Setting", "Invalid name.", ""},
      {"Cards", "The name is in use.", ""},
      {"cards", "", "cards"},  // names are exact
      {"  Labels 2 ", "", "Labels 2"},
  };
  for (const Case& c : cases) {
    CStyleNameDlg dlg(&page);
    ASSERT_TRUE(dlg.Create(IDD_STYLE_NAME));
    // The watcher's record grows over all the cases, so each one compares against the count before
    // it.
    size_t before = watcher.Seen().size();
    SetDlgItemTextA(dlg.m_hWnd, IDC_NEW_STYLE_NAME, c.typed);
    dlg.OnOK();
    std::vector<testkit::SeenDialog> seen = watcher.Seen();
    if (*c.message != '\0') {
      ASSERT_EQ(seen.size(), before + 1) << c.typed;
      EXPECT_EQ(seen.back().text, c.message) << c.typed;
    } else {
      EXPECT_EQ(seen.size(), before) << c.typed;
    }
    // A refused name leaves the result empty.
    EXPECT_STREQ(dlg.m_strName, c.name) << c.typed;
    dlg.DestroyWindow();
  }
  // A CObList does not delete the objects it points to, so the styles are released by this call.
  ClearPaperList(list);
}

TEST_F(SheetFixture, AMissingPaperListIsReportedAndTheSheetStillWorks) {
  // Removes the list that SetUp has just written.
  DeleteFileA(listPath.c_str());
  testkit::DialogWatcher watcher;
  other = [](const testkit::SeenDialog&) { return IDOK; };
  ASSERT_EQ(Run([&](HWND sheet) { return IDOK; }, watcher), IDOK);
  std::vector<testkit::SeenDialog> seen = watcher.Seen();
  // The error box and the sheet itself. The error comes first, so the list is read before the
  // sheet appears.
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0].text, "Can't open the file Paper.lst.");
  // One cell filling an A4 sheet.
  EXPECT_EQ(doc.m_labelLayout.m_nRows, 1);
  EXPECT_EQ(doc.m_labelLayout.m_fPaperHeight, 297.0f);
}

// Makes the same changes twice, cancelled and then confirmed, and goes on to the caption's text.
TEST_F(SheetFixture, AnExistingSheetsLabelTakesTheCellSettingsOnlyOnOk) {
  MakeA4Label(doc.m_labelLayout);
  doc.m_bLabelLayoutSet = TRUE;
  page = new CDtpPage(826, 1169, CPoint(0, 0), FALSE);
  page->m_pDocument = &doc;
  doc.m_pages.AddTail(page);
  // Counted from 0 here, unlike the preview cells above.
  CRect cell = doc.m_labelLayout.GetCellRect(0, 0);
  auto* label = new CStickImg(&cell, TRUE, 0);
  // Both start values differ from what `change` sets, so a change that slipped through on Cancel
  // would show.
  label->m_nFit = 1;
  label->m_nShowCaption = 0;
  page->AddObject(label);
  testkit::DialogWatcher watcher;
  auto change = [&](HWND sheet) {
    HWND cells = Page(sheet, 2);
    Click(cells, IDC_SHOW_CAPTION);
    Click(cells, IDC_FIT_NO_TRIM);
    // The alignment squares are static controls with consecutive ids; the ninth, offset 8, stands
    // for alignment 8.
    Notify(cells, IDC_ALIGN_GRID_FIRST + 8, STN_CLICKED);
    return 0;
  };
  ASSERT_EQ(Run([&](HWND sheet) { change(sheet); return IDCANCEL; }, watcher), IDCANCEL);
  EXPECT_EQ(label->m_nShowCaption, 0);
  EXPECT_EQ(label->m_nFit, 1);
  ASSERT_EQ(Run([&](HWND sheet) { change(sheet); return IDOK; }, watcher), IDOK);
  EXPECT_EQ(label->m_nShowCaption, 1);
  EXPECT_EQ(label->m_nFit, 0);
  EXPECT_EQ(label->m_nAlignment, 8);
  // The existing layout was shown and kept its name.
  EXPECT_STREQ(doc.m_labelLayout.m_strName, "A4 Label");

  // The caption's text, colour and font come from the Text dialog in its
  // reduced layout; its alignments are not taken.
  HWND sheetWindow = nullptr;
  bool alignmentsHidden = false;
  other = [&](const testkit::SeenDialog& d) {
    if (d.title != "Text") return IDCANCEL;
    // Has to be read before the answer closes the Text dialog.
    alignmentsHidden = !IsWindowVisible(GetDlgItem(d.hwnd, IDC_ALIGN_LEFT));
    SetDlgItemTextA(d.hwnd, IDC_TEXT_EDIT, "Hello");
    ChooseRow(d.hwnd, IDC_TEXT_COLOR, 9);
    // The sheet's OK waits until the Text dialog is gone and its values have gone back to the
    // page.
    WhenClosed(d.hwnd, [&] { PostMessageA(sheetWindow, WM_COMMAND, IDOK, 0); });
    return IDOK;
  };
  ASSERT_EQ(Run(
                [&](HWND sheet) {
                  sheetWindow = sheet;
                  HWND cells = Page(sheet, 2);
                  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(cells, IDC_CAPTION_FONT)));  // the caption is on
                  PostMessageA(GetDlgItem(cells, IDC_CAPTION_FONT), BM_CLICK, 0, 0);
                  return 0;
                },
                watcher),
            IDOK);
  EXPECT_TRUE(alignmentsHidden);
  EXPECT_STREQ(label->m_strCaption, "Hello");
  EXPECT_EQ(label->m_nCaptionColor, 9);
  // Still the 8 from the earlier run: the Text dialog did not change it.
  EXPECT_EQ(label->m_nAlignment, 8);
}

}  // namespace
