// Printing through the rig's PDF printer and the Print Option dialog, inside
// the test program with the editor's frame and view. Every print job goes
// through the print dialog (answered as a user would: print to file, all pages
// or the selection) into a PostScript file; print.json tells check_print.py
// which coloured marks each page must show and where, and Ghostscript renders
// the pages for it.
#include <gtest/gtest.h>

#include <windows.h>
#include <dlgs.h>

#include <string>
#include <vector>

#include "appcore.h"
#include "drawrect.h"
#include "dtpapp.h"
#include "dtpdoc.h"
#include "dtppreview.h"
#include "dtpview.h"
#include "editor_res.h"
#include "fileprint_res.h"
#include "mainfrm.h"
#include "printmath.h"
#include "printopt.h"
#include "testkit.h"
#include "view_harness.h"

namespace {

using viewharness::Editor;
using viewharness::PumpIdle;
using viewharness::TheApp;

// Marks in colours the checker tells apart.
const COLORREF kColours[] = {RGB(255, 0, 0),   RGB(0, 160, 0),  RGB(0, 0, 255),   RGB(255, 0, 255), RGB(0, 190, 190),
                             RGB(255, 128, 0), RGB(128, 0, 160), RGB(128, 64, 0), RGB(200, 200, 0)};

void AddMark(CDtpPage* pPage, const CRect& rect, COLORREF colour) {
  auto* pRect = new CDrawRect(&rect, kShapeRectangle, 0, 0, 0.0f);
  pRect->m_lineStyle.nPenStyle = kPenNull;
  pRect->m_fillStyle.nBrushStyle = kBrushSolid;
  pRect->m_fillStyle.crBack = colour;
  pRect->m_fillStyle.nDrawMode = kDrawModeNormal;
  pPage->AddObject(pRect);
}

// A mark in the middle half of every cell of a grid over the page.
void MarkGrid(CDtpPage* pPage, int columns, int rows) {
  int cw = pPage->m_nWidth / columns, ch = pPage->m_nHeight / rows;
  for (int row = 0; row < rows; row++)
    for (int column = 0; column < columns; column++) {
      CRect cell(column * cw, row * ch, column * cw + cw, row * ch + ch);
      cell.DeflateRect(cw / 4, ch / 4);
      AddMark(pPage, cell, kColours[row * columns + column]);
    }
}

// What the checker is told about one job.
struct Expectation {
  std::string file;
  std::string orientation;  // "portrait" or "landscape"
  std::string pages;        // a JSON list: per page, a list of marks
};

std::vector<Expectation>& Expectations() {
  static std::vector<Expectation> list;
  return list;
}

void WriteExpectations() {
  std::string json = "[\n";
  for (size_t i = 0; i < Expectations().size(); i++) {
    const Expectation& e = Expectations()[i];
    json += "  {\"file\": \"" + e.file + "\", \"orientation\": \"" + e.orientation + "\", \"pages\": " + e.pages + "}";
    json += i + 1 < Expectations().size() ? ",\n" : "\n";
  }
  json += "]\n";
  testkit::WriteFile(testkit::JoinPath(testkit::TestOut(), "print.json"), json);
}

std::string ColourJson(COLORREF colour) {
  return "[" + std::to_string(GetRValue(colour)) + ", " + std::to_string(GetGValue(colour)) + ", " +
         std::to_string(GetBValue(colour)) + "]";
}

// One page showing one mark of a colour, centred on the paper.
std::string CentredMark(COLORREF colour) {
  return "[{\"colour\": " + ColourJson(colour) + ", \"centre\": [0.5, 0.5]}]";
}

// Answers the print dialog (print to file; all pages or the selection), the
// print-to-file prompt (the job's file) and leaves the progress box alone.
struct PrintAnswers {
  std::string output;
  bool selection = false;
  bool cancel = false;
  bool toFile = true;
  bool sawSelectionPreset = false;  // the dialog came with Selection chosen
  int prints = 0;
  int Answer(const testkit::SeenDialog& dialog) {
    if (dialog.title == "Print" && GetDlgItem(dialog.hwnd, chx1) != nullptr) {
      prints++;
      sawSelectionPreset = IsDlgButtonChecked(dialog.hwnd, rad2) == BST_CHECKED;
      if (cancel) return IDCANCEL;
      CheckDlgButton(dialog.hwnd, chx1, toFile ? BST_CHECKED : BST_UNCHECKED);
      CheckRadioButton(dialog.hwnd, rad1, rad3, selection ? rad2 : rad1);
      return IDOK;
    }
    if (dialog.title == "Print to File") {
      if (GetDlgItem(dialog.hwnd, cmb13) == nullptr && GetDlgItem(dialog.hwnd, edt1) == nullptr) return IDYES;
      SetDlgItemTextA(dialog.hwnd, cmb13, output.c_str());
      SetDlgItemTextA(dialog.hwnd, edt1, output.c_str());
      return IDOK;
    }
    return 0;  // the progress box goes by itself
  }
};

// Prints the editor's document into a file of the test's folder.
bool PrintToFile(Editor& editor, const std::string& name, bool selection) {
  PrintAnswers answers;
  answers.output = testkit::JoinPath(testkit::TestOut(), name);
  answers.selection = selection;
  testkit::DialogWatcher watcher([&](const testkit::SeenDialog& d) { return answers.Answer(d); });
  DeleteFileA(answers.output.c_str());
  editor.frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  PumpIdle(20);
  EXPECT_EQ(answers.prints, 1) << name;
  return testkit::FileExists(answers.output);
}

// The document made landscape (sub-kind 1) or portrait, pages built anew.
void Rebuild(Editor& editor, int nSubKind) {
  g_nCurDocSubKind = nSubKind;
  editor.doc->DeletePages();
  editor.doc->CreatePagesForPrinter(FALSE);
  editor.doc->UpdateAllViews(nullptr, kHintGeometry);
}

short AppOrientation() {
  CWinApp& app = TheApp();
  if (app.m_hDevMode == nullptr) return 0;
  auto* pDevMode = static_cast<DEVMODEA*>(GlobalLock(app.m_hDevMode));
  short nOrientation = pDevMode->dmOrientation;
  GlobalUnlock(app.m_hDevMode);
  return nOrientation;
}

TEST(Printing, PostersPrintOneTilePerPageInTheOrderOfTheirSplit) {
  {
    // 2 x 2 on a portrait page: page 3 is the lower-left tile.
    Editor editor(kModePoster);
    ASSERT_NE(editor.view, nullptr);
    CDtpPage* pPage = editor.doc->GetPage(0);
    MarkGrid(pPage, 2, 2);
    ApplyPrintChoices(editor.view, FALSE, 0, SplitIndexOf(4), FALSE);
    EXPECT_FALSE(editor.view->m_bSplitDoubled);
    ASSERT_TRUE(PrintToFile(editor, "poster4.ps", false));
    Expectations().push_back({"poster4.ps", "portrait",
                              "[" + CentredMark(kColours[0]) + ", " + CentredMark(kColours[1]) + ", " +
                                  CentredMark(kColours[2]) + ", " + CentredMark(kColours[3]) + "]"});
  }
  {
    // 8 on a landscape page: pairs of half tiles side by side, printed on
    // portrait paper; 9 turns the paper back.
    Editor editor(kModePoster);
    Rebuild(editor, 1);
    CDtpPage* pPage = editor.doc->GetPage(0);
    ASSERT_GT(pPage->m_nWidth, pPage->m_nHeight);
    MarkGrid(pPage, 4, 2);
    ApplyPrintChoices(editor.view, FALSE, 0, SplitIndexOf(8), FALSE);
    EXPECT_TRUE(editor.view->m_bSplitDoubled);
    EXPECT_EQ(AppOrientation(), DMORIENT_PORTRAIT);
    ASSERT_TRUE(PrintToFile(editor, "poster8.ps", false));
    std::string pages = "[";
    for (int i = 0; i < 8; i++) pages += CentredMark(kColours[i]) + (i < 7 ? ", " : "]");
    Expectations().push_back({"poster8.ps", "portrait", pages});

    pPage->DeleteObjects();
    MarkGrid(pPage, 3, 3);
    ApplyPrintChoices(editor.view, FALSE, 0, SplitIndexOf(9), FALSE);
    EXPECT_FALSE(editor.view->m_bSplitDoubled);
    EXPECT_EQ(AppOrientation(), DMORIENT_LANDSCAPE);
    ASSERT_TRUE(PrintToFile(editor, "poster9.ps", false));
    pages = "[";
    for (int i = 0; i < 9; i++) pages += CentredMark(kColours[i]) + (i < 8 ? ", " : "]");
    Expectations().push_back({"poster9.ps", "landscape", pages});

    // Tiles 2 and 4 chosen: the Selection prints those two, All every tile.
    delete[] editor.view->m_pTileSelection;
    editor.view->m_pTileSelection = new int[9]{0, 1, 0, 1, 0, 0, 0, 0, 0};
    ASSERT_TRUE(PrintToFile(editor, "chosen.ps", true));
    Expectations().push_back(
        {"chosen.ps", "landscape", "[" + CentredMark(kColours[1]) + ", " + CentredMark(kColours[3]) + "]"});
    ASSERT_TRUE(PrintToFile(editor, "all.ps", false));
    Expectations().push_back({"all.ps", "landscape", pages});
  }
  WriteExpectations();
}

TEST(Printing, TwoSidedCardsPrintTheCoverAndTheInnerHalfEnlarged) {
  Editor editor(kModeCard);
  ASSERT_NE(editor.view, nullptr);
  ASSERT_EQ(editor.doc->GetPageCount(), 3);
  // A mark in the middle of the front, the inside and the back.
  const COLORREF front = kColours[0], inside = kColours[2], back = kColours[1];
  for (int i = 0; i < 3; i++) {
    CDtpPage* pPage = editor.doc->GetPage(i);
    CRect mark(0, 0, pPage->m_nWidth, pPage->m_nHeight);
    mark.DeflateRect(pPage->m_nWidth / 4, pPage->m_nHeight / 4);
    AddMark(pPage, mark, i == 0 ? front : i == 1 ? inside : back);
  }
  // The cover: front and back side by side, the upper half of the sheet.
  ApplyPrintChoices(editor.view, TRUE, 1, 0, FALSE);
  ASSERT_TRUE(PrintToFile(editor, "cover.ps", false));
  Expectations().push_back({"cover.ps", "landscape",
                            "[[{\"colour\": " + ColourJson(front) + ", \"centre\": [0.25, 0.5], \"left\": true}, "
                            "{\"colour\": " + ColourJson(back) + ", \"centre\": [0.75, 0.5], \"right\": true}, "
                            "{\"colour\": " + ColourJson(inside) + ", \"absent\": true}]]"});
  EXPECT_EQ(AppOrientation(), DMORIENT_LANDSCAPE);

  // The inner pass: the inside alone, as large as the paper allows.
  ApplyPrintChoices(editor.view, TRUE, 0, 0, FALSE);
  ASSERT_TRUE(PrintToFile(editor, "inner.ps", false));
  // With half the page factor: half the size, still in the middle.
  TheApp().m_fPageFactor = 0.5f;
  ASSERT_TRUE(PrintToFile(editor, "inner-half.ps", false));
  TheApp().m_fPageFactor = 1.0f;
  // The one-panel inside lies on the right of the lower half.
  Expectations().push_back({"inner.ps", "landscape",
                            "[[{\"colour\": " + ColourJson(inside) +
                                ", \"centre\": [0.75, 0.5], \"right\": true, \"id\": \"inner\"}, "
                                "{\"colour\": " + ColourJson(front) + ", \"absent\": true}]]"});
  Expectations().push_back({"inner-half.ps", "landscape",
                            "[[{\"colour\": " + ColourJson(inside) +
                                ", \"scaled_of\": \"inner\", \"factor\": 0.5}]]"});

  // One-sided, the card prints its whole sheet on portrait paper.
  ApplyPrintChoices(editor.view, FALSE, 0, 0, FALSE);
  ASSERT_TRUE(PrintToFile(editor, "sheet.ps", false));
  Expectations().push_back({"sheet.ps", "portrait",
                            "[[{\"colour\": " + ColourJson(front) + "}, {\"colour\": " + ColourJson(inside) +
                                "}, {\"colour\": " + ColourJson(back) + "}]]"});
  WriteExpectations();
}

TEST(Printing, LabelSheetsPrintAtTrueSizeFromThePapersEdge) {
  Editor editor(kModeSticker);
  ASSERT_NE(editor.view, nullptr);
  ASSERT_TRUE(editor.doc->ApplyLabelPaper(210.0f, 297.0f, nullptr));
  editor.doc->UpdateAllViews(nullptr, kHintGeometry);
  // One inch from the left and the top, two inches wide and one high.
  AddMark(editor.doc->GetPage(0), CRect(100, 100, 300, 200), kColours[2]);
  TheApp().m_fPageFactor = 0.5f;  // not for label sheets
  ASSERT_TRUE(PrintToFile(editor, "labels.ps", false));
  TheApp().m_fPageFactor = 1.0f;
  Expectations().push_back(
      {"labels.ps", "portrait", "[[{\"colour\": " + ColourJson(kColours[2]) + ", \"inches\": [1, 1, 3, 2]}]]"});
  WriteExpectations();
}

TEST(Printing, AJobForTheQueueBecomesAPdf) {
  Editor editor(kModeSticker);
  ASSERT_NE(editor.view, nullptr);
  AddMark(editor.doc->GetPage(0), CRect(100, 100, 300, 200), kColours[0]);
  char szTitle[64];
  wsprintfA(szTitle, "queue-%lu-%lu", GetCurrentProcessId(), GetTickCount());
  editor.doc->SetTitle(szTitle);
  PrintAnswers answers;
  answers.toFile = false;
  testkit::DialogWatcher watcher([&](const testkit::SeenDialog& d) { return answers.Answer(d); });
  editor.frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  EXPECT_EQ(answers.prints, 1);
  testkit::WriteFile(testkit::JoinPath(testkit::TestOut(), "queue.txt"), szTitle);
}

}  // namespace
