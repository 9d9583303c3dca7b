// Printing through the rig's PDF printer and the Print Option dialog, inside
// the test program with the editor's frame and view. Every print job goes
// through the print dialog (answered as a user would: print to file, all pages
// or the selection) into a PostScript file; print.json tells check_print.py
// which coloured marks each page must show and where, and Ghostscript renders
// the pages for it.
#include <gtest/gtest.h>

#include <windows.h>
#include <dlgs.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "appcore.h"
#include "docfile_fixtures.h"
#include "drawrect.h"
#include "drawtext.h"
#include "dtpapp.h"
#include "dtpdoc.h"
#include "dtppreview.h"
#include "dtpview.h"
#include "editor_res.h"
#include "fileprint_res.h"
#include "mainfrm.h"
#include "printmath.h"
#include "printopt.h"
#include "screenshot.h"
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

// Rebuild, then the size of page 0.
CSize RebuiltPage(Editor& editor, int nSubKind) {
  Rebuild(editor, nSubKind);
  CDtpPage* pPage = editor.doc->GetPage(0);
  return pPage != nullptr ? CSize(pPage->m_nWidth, pPage->m_nHeight) : CSize(0, 0);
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

    // Tiles 2 and 4 of nine chosen: the Selection prints those two. The chosen
    // tiles have already made the poster two pages long, so All prints pages 1
    // and 2, that is tiles 1 and 2.
    delete[] editor.view->m_pTileSelection;
    editor.view->m_pTileSelection = new int[9]{0, 1, 0, 1, 0, 0, 0, 0, 0};
    ASSERT_TRUE(PrintToFile(editor, "chosen.ps", true));
    Expectations().push_back(
        {"chosen.ps", "landscape", "[" + CentredMark(kColours[1]) + ", " + CentredMark(kColours[3]) + "]"});
    ASSERT_TRUE(PrintToFile(editor, "all.ps", false));
    Expectations().push_back(
        {"all.ps", "landscape", "[" + CentredMark(kColours[0]) + ", " + CentredMark(kColours[1]) + "]"});
    // Without a choice of tiles All prints every tile again.
    delete[] editor.view->m_pTileSelection;
    editor.view->m_pTileSelection = new int[9]{};
    ASSERT_TRUE(PrintToFile(editor, "every.ps", false));
    Expectations().push_back({"every.ps", "landscape", pages});
  }
  WriteExpectations();
}

TEST(Printing, PrintingAndExportingUpsideDownPagesChangeNoByteOfTheDocument) {
  // A folded card: its front and back print turned over, and with them the
  // texts on them, at angles 0 and 360 among others.
  Editor editor(kModeCard);
  ASSERT_NE(editor.view, nullptr);
  ASSERT_TRUE(editor.doc->GetPage(0)->m_bUpsideDown);
  int n = 0;
  for (int page : {0, 2})
    for (int angle : {0, 90, 360}) {
      auto* pText = new CDrawText(CRect(20, 20 + 60 * n, 200, 70 + 60 * n), FALSE, 0);
      pText->m_strText = "Turned over";
      pText->m_nAngle = angle;
      editor.doc->GetPage(page)->AddObject(pText);
      n++;
    }
  AddMark(editor.doc->GetPage(2), CRect(50, 300, 150, 350), kColours[2]);
  LayoutDocumentTexts(editor.doc, editor.view);
  const std::string saved = StoreRecord(*editor.doc, editor.doc);
  ASSERT_TRUE(PrintToFile(editor, "turned.ps", false));
  EXPECT_TRUE(StoreRecord(*editor.doc, editor.doc) == saved) << "printing changed the document";
  EXPECT_TRUE(editor.doc->SaveAsImage(testkit::JoinPath(testkit::TestOut(), "turned.bmp").c_str(), 6));
  EXPECT_TRUE(StoreRecord(*editor.doc, editor.doc) == saved) << "exporting changed the document";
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

  // The inner pass: the inside alone, as large as the paper allows. The
  // printer's settings say portrait: printing turns the paper, for the DC the
  // print dialog has already made too.
  ApplyPrintChoices(editor.view, TRUE, 0, 0, FALSE);
  {
    auto* pDevMode = static_cast<DEVMODEA*>(GlobalLock(TheApp().m_hDevMode));
    pDevMode->dmOrientation = DMORIENT_PORTRAIT;
    GlobalUnlock(TheApp().m_hDevMode);
  }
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

TEST(Printing, ThePreviewShowsThePagesAsTheyPrint) {
  Editor editor(kModePoster);
  ASSERT_NE(editor.view, nullptr);
  MarkGrid(editor.doc->GetPage(0), 2, 2);
  ApplyPrintChoices(editor.view, FALSE, 0, SplitIndexOf(4), FALSE);
  delete[] editor.view->m_pTileSelection;
  editor.view->m_pTileSelection = new int[4]{0, 0, 1, 1};
  editor.frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
  CPreviewView* pPreview = nullptr;
  for (HWND hChild = GetTopWindow(editor.frame->m_hWnd); hChild != nullptr && pPreview == nullptr;
       hChild = GetWindow(hChild, GW_HWNDNEXT))
    pPreview = dynamic_cast<CPreviewView*>(CWnd::FromHandlePermanent(hChild));
  ASSERT_NE(pPreview, nullptr);
  EXPECT_FALSE(editor.view->IsWindowVisible());
  // The chosen tiles only, one page at a time.
  CPrintInfo* pInfo = pPreview->GetPrintInfo();
  EXPECT_TRUE(pInfo->m_pPD->PrintSelection());
  EXPECT_EQ(pInfo->GetMaxPage(), 2u);
  EXPECT_EQ(pInfo->m_nNumPreviewPages, 1u);
  EXPECT_STREQ(pInfo->m_strPageDesc, "Page %u\nPages %u-%u\n");
  for (int i = 0; i < 3; i++) pPreview->SendMessage(WM_COMMAND, CPreviewView::idNext);
  EXPECT_EQ(pPreview->GetCurrentPage(), 2u);
  pPreview->UpdateWindow();
  PumpIdle(20);
  // Page 2 is tile 4, the lower-right quarter, enlarged to the sheet: its
  // mark in the middle.
  CRect sheet = pPreview->PageRect();
  ASSERT_FALSE(sheet.IsRectEmpty());
  CClientDC dc(pPreview);
  EXPECT_EQ(dc.GetPixel(sheet.CenterPoint()), kColours[3]);
  EXPECT_EQ(dc.GetPixel(sheet.left + 3, sheet.top + 3), RGB(255, 255, 255));
  pPreview->SendMessage(WM_COMMAND, CPreviewView::idClose);
  PumpIdle(20);
  EXPECT_TRUE(editor.view->IsWindowVisible());
  EXPECT_EQ(editor.frame->GetActiveView(), editor.view);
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

// ----- the Print Option dialog ------------------------------------------------------

struct ControlState {
  bool visible, enabled;
};

ControlState StateOf(HWND hDlg, int nID) {
  HWND hCtrl = GetDlgItem(hDlg, nID);
  return {hCtrl != nullptr && IsWindowVisible(hCtrl) != FALSE, hCtrl != nullptr && IsWindowEnabled(hCtrl) != FALSE};
}

// Runs the Print Option dialog of the editor's view; `script` acts on it (from
// the watcher's thread) and returns the button to press.
void RunPrintOption(Editor& editor, const std::function<int(HWND)>& script) {
  int runs = 0;
  PrintAnswers printing;
  printing.cancel = true;
  testkit::DialogWatcher watcher([&](const testkit::SeenDialog& d) {
    if (d.title == "Print Option") {
      runs++;
      return script(d.hwnd);
    }
    return printing.Answer(d);
  });
  editor.frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_OPTION);
  PumpIdle(20);
  EXPECT_EQ(runs, 1);
}

// A click on the preview pane at a page point.
void ClickPane(HWND hDlg, CSize page, CPoint point) {
  HWND hPane = GetDlgItem(hDlg, AFX_IDW_PANE_FIRST);
  RECT client;
  GetClientRect(hPane, &client);
  LPARAM lParam = MAKELPARAM(MulDiv(point.x, client.right, page.cx), MulDiv(point.y, client.bottom, page.cy));
  SendMessageA(hPane, WM_LBUTTONDOWN, MK_LBUTTON, lParam);
  SendMessageA(hPane, WM_LBUTTONUP, 0, lParam);
}

COLORREF PanePixel(HWND hDlg, CSize page, CPoint point) {
  HWND hPane = GetDlgItem(hDlg, AFX_IDW_PANE_FIRST);
  RECT client;
  GetClientRect(hPane, &client);
  HDC hDC = GetDC(hPane);
  COLORREF colour = GetPixel(hDC, MulDiv(point.x, client.right, page.cx), MulDiv(point.y, client.bottom, page.cy));
  ReleaseDC(hPane, hDC);
  return colour;
}

void ChooseSplit(HWND hDlg, int nIndex) {
  HWND hCombo = GetDlgItem(hDlg, IDC_SPLIT);
  SendMessageA(hCombo, CB_SETCURSEL, nIndex, 0);
  SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_SPLIT, CBN_SELCHANGE), (LPARAM)hCombo);
}

class CRecordingCmdUI : public CCmdUI {
 public:
  explicit CRecordingCmdUI(UINT nId) { m_nID = nId; }
  void Enable(BOOL bOn) override {
    CCmdUI::Enable(bOn);
    enabled = bOn;
  }
  BOOL enabled = TRUE;
};

TEST(PrintOption, EachKindShowsItsOwnControlsBesideItsFirstPage) {
  const int ids[] = {IDC_CUT_LINE, IDC_TWO_SIDES, IDC_SPLIT, IDC_SPLIT_LABEL, IDC_CARD_GROUP, IDC_INNER_PAGE,
                     IDC_COVER_PAGE, IDC_POSTER_GROUP, IDC_PREVIEW_AREA, IDOK, IDC_PRINT_NOW};
  struct Case {
    int mode;
    // Per id above: 'E' shown and enabled, 'D' shown and disabled, '-' hidden.
    const char* states;
  } cases[] = {
      {kModePoster, "E-EE---EEEE"},
      {kModeCard, "-E--EDD-EEE"},
      {kModeSticker, "E-------EEE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    Editor editor(c.mode);
    ASSERT_NE(editor.view, nullptr);
    CDtpPage* pPage = editor.doc->GetPage(0);
    std::string seen;
    double paneRatio = 0;
    bool paneInFrame = false;
    RunPrintOption(editor, [&](HWND hDlg) {
      for (int id : ids) {
        ControlState state = StateOf(hDlg, id);
        seen += !state.visible ? '-' : state.enabled ? 'E' : 'D';
      }
      RECT pane, frame;
      GetWindowRect(GetDlgItem(hDlg, AFX_IDW_PANE_FIRST), &pane);
      GetWindowRect(GetDlgItem(hDlg, IDC_PREVIEW_AREA), &frame);
      paneRatio = double(pane.right - pane.left) / (pane.bottom - pane.top);
      paneInFrame = pane.left >= frame.left && pane.right <= frame.right && pane.top >= frame.top &&
                    pane.bottom <= frame.bottom;
      return IDCANCEL;
    });
    EXPECT_EQ(seen, c.states);
    // The pane has page 0's proportions, inside the frame.
    EXPECT_NEAR(paneRatio, double(pPage->m_nWidth) / pPage->m_nHeight, 0.03);
    EXPECT_TRUE(paneInFrame);
  }

  // Offered while a page exists, except for calendars.
  Editor calendar(kModeCalendar);
  CRecordingCmdUI option(ID_FILE_PRINT_OPTION);
  calendar.view->OnCmdMsg(ID_FILE_PRINT_OPTION, CN_UPDATE_COMMAND_UI, &option, nullptr);
  EXPECT_FALSE(option.enabled);
  g_nCurDocKind = kDocCard;
  CRecordingCmdUI card(ID_FILE_PRINT_OPTION);
  calendar.view->OnCmdMsg(ID_FILE_PRINT_OPTION, CN_UPDATE_COMMAND_UI, &card, nullptr);
  EXPECT_TRUE(card.enabled);
  calendar.doc->DeletePages();
  CRecordingCmdUI empty(ID_FILE_PRINT_OPTION);
  calendar.view->OnCmdMsg(ID_FILE_PRINT_OPTION, CN_UPDATE_COMMAND_UI, &empty, nullptr);
  EXPECT_FALSE(empty.enabled);
}

TEST(PrintOption, TwoSidedPrintingOffersItsPassesAndTurnsTheCard) {
  Editor editor(kModeCard);
  ASSERT_NE(editor.view, nullptr);
  ControlState inner{}, cover{};
  bool innerChecked = false;
  RunPrintOption(editor, [&](HWND hDlg) {
    HWND hCheck = GetDlgItem(hDlg, IDC_TWO_SIDES);
    SendMessageA(hCheck, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_TWO_SIDES, BN_CLICKED), (LPARAM)hCheck);
    inner = StateOf(hDlg, IDC_INNER_PAGE);
    cover = StateOf(hDlg, IDC_COVER_PAGE);
    innerChecked = IsDlgButtonChecked(hDlg, IDC_INNER_PAGE) == BST_CHECKED;
    return IDOK;
  });
  EXPECT_TRUE(inner.enabled);
  EXPECT_TRUE(cover.enabled);
  EXPECT_TRUE(innerChecked);
  EXPECT_TRUE(editor.view->m_bTwoSided);
  EXPECT_EQ(editor.view->m_nPrintPass, 0);
  EXPECT_EQ(AppOrientation(), DMORIENT_LANDSCAPE);

  // The cover pass chosen, then dropped with the close box: nothing changes.
  RunPrintOption(editor, [&](HWND hDlg) {
    inner = StateOf(hDlg, IDC_INNER_PAGE);
    CheckRadioButton(hDlg, IDC_INNER_PAGE, IDC_COVER_PAGE, IDC_COVER_PAGE);
    return IDCANCEL;
  });
  EXPECT_TRUE(inner.enabled);  // two-sided already: the passes come enabled
  EXPECT_EQ(editor.view->m_nPrintPass, 0);

  // Two-sided off again: the card's paper turns back.
  RunPrintOption(editor, [&](HWND hDlg) {
    HWND hCheck = GetDlgItem(hDlg, IDC_TWO_SIDES);
    SendMessageA(hCheck, BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_TWO_SIDES, BN_CLICKED), (LPARAM)hCheck);
    inner = StateOf(hDlg, IDC_INNER_PAGE);
    return IDOK;
  });
  EXPECT_FALSE(inner.enabled);
  EXPECT_FALSE(editor.view->m_bTwoSided);
  EXPECT_EQ(AppOrientation(), DMORIENT_PORTRAIT);
}

TEST(PrintOption, PosterTilesAreChosenOnThePreviewAndTheSplitTurnsThePaper) {
  Editor editor(kModePoster);
  ASSERT_NE(editor.view, nullptr);
  const CSize page = RebuiltPage(editor, 1);  // landscape
  ASSERT_GT(page.cx, page.cy);
  EXPECT_EQ(AppOrientation(), DMORIENT_LANDSCAPE);

  // 8: k x 2k tiles, the paper turned.
  RunPrintOption(editor, [&](HWND hDlg) {
    ChooseSplit(hDlg, SplitIndexOf(8));
    return IDOK;
  });
  EXPECT_EQ(editor.view->m_nSplit, 8);
  EXPECT_TRUE(editor.view->m_bSplitDoubled);
  EXPECT_EQ(AppOrientation(), DMORIENT_PORTRAIT);

  // 9, with tile 5 clicked twice and tiles 2 and 4 once: the paper turns back.
  const int tw = page.cx / 3, th = page.cy / 3;
  auto centre = [&](int tile) { return CPoint(((tile - 1) % 3) * tw + tw / 2, ((tile - 1) / 3) * th + th / 2); };
  auto corner = [&](int tile) { return CPoint(((tile - 1) % 3) * tw + tw / 4, ((tile - 1) / 3) * th + th / 4); };
  COLORREF before = 0, after = 0;
  std::vector<int> startChoice;
  RunPrintOption(editor, [&](HWND hDlg) {
    EXPECT_EQ(SendDlgItemMessageA(hDlg, IDC_SPLIT, CB_GETCURSEL, 0, 0), SplitIndexOf(8));
    ChooseSplit(hDlg, SplitIndexOf(9));
    auto* pPane = dynamic_cast<CDtpPreview*>(CWnd::FromHandlePermanent(GetDlgItem(hDlg, AFX_IDW_PANE_FIRST)));
    if (pPane != nullptr && pPane->m_pSelection != nullptr)
      startChoice.assign(pPane->m_pSelection, pPane->m_pSelection + pPane->m_nSplit);
    UpdateWindow(GetDlgItem(hDlg, AFX_IDW_PANE_FIRST));
    before = PanePixel(hDlg, page, corner(2));
    ClickPane(hDlg, page, centre(5));
    ClickPane(hDlg, page, centre(5));
    ClickPane(hDlg, page, centre(2));
    ClickPane(hDlg, page, centre(4));
    after = PanePixel(hDlg, page, corner(2));
    return IDOK;
  });
  EXPECT_EQ(startChoice, std::vector<int>(9, 0));
  EXPECT_EQ(before, RGB(255, 255, 255));
  EXPECT_EQ(after, RGB(0, 0, 0));  // a chosen tile shows inverted
  EXPECT_EQ(editor.view->m_nSplit, 9);
  EXPECT_FALSE(editor.view->m_bSplitDoubled);
  EXPECT_EQ(AppOrientation(), DMORIENT_LANDSCAPE);
  ASSERT_NE(editor.view->m_pTileSelection, nullptr);
  EXPECT_EQ(std::vector<int>(editor.view->m_pTileSelection, editor.view->m_pTileSelection + 9),
            (std::vector<int>{0, 1, 0, 1, 0, 0, 0, 0, 0}));

  // The choice starts empty each time; one tile clicked twice leaves a choice
  // of nothing, and the print dialog then does not propose the selection.
  RunPrintOption(editor, [&](HWND hDlg) {
    ClickPane(hDlg, page, centre(5));
    ClickPane(hDlg, page, centre(5));
    return IDOK;
  });
  ASSERT_NE(editor.view->m_pTileSelection, nullptr);
  EXPECT_EQ(std::vector<int>(editor.view->m_pTileSelection, editor.view->m_pTileSelection + 9),
            std::vector<int>(9, 0));
  PrintAnswers answers;
  answers.cancel = true;
  {
    testkit::DialogWatcher watcher([&](const testkit::SeenDialog& d) { return answers.Answer(d); });
    editor.frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  }
  EXPECT_EQ(answers.prints, 1);
  EXPECT_FALSE(answers.sawSelectionPreset);

  // Print hands the choice over and opens the print dialog with the selection
  // proposed, once the options are gone.
  PrintAnswers printing;
  printing.cancel = true;
  int options = 0;
  {
    testkit::DialogWatcher watcher([&](const testkit::SeenDialog& d) {
      if (d.title != "Print Option") return printing.Answer(d);
      options++;
      ClickPane(d.hwnd, page, centre(3));
      return IDC_PRINT_NOW;
    });
    editor.frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_OPTION);
    for (int i = 0; i < 400 && printing.prints == 0; i++) PumpIdle(25);
  }
  EXPECT_EQ(options, 1);
  EXPECT_EQ(printing.prints, 1);
  EXPECT_TRUE(printing.sawSelectionPreset);
  EXPECT_EQ(editor.view->m_pTileSelection[2], 1);
}

// The tile numbers of the preview pane as the screen shows them: set in the
// pane's own pixels, so they are read at any split, and red with a white rim,
// so they stand out on a tile in the red of a poster's title as on paper.
TEST(PrintOption, TileNumbersAreReadableOnEveryTile) {
  Editor editor(kModePoster);
  ASSERT_NE(editor.view, nullptr);
  const CSize page = RebuiltPage(editor, 0);  // portrait
  ASSERT_GT(page.cy, page.cx);
  const DWORD kTitleRed = 0xC80000;
  AddMark(editor.doc->GetPage(0), CRect(0, 0, page.cx / 2, page.cy / 2), RGB(0xC8, 0, 0));
  auto ink = [](DWORD p) { return (p >> 16) >= 240 && ((p >> 8) & 0xFF) <= 40 && (p & 0xFF) <= 40; };

  struct Case {
    int split;
    int lowest;  // pixels the smallest number is high at least
  } cases[] = {{4, 16}, {25, 10}, {100, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.split);
    std::vector<int> heights;
    int touching = 0;
    RunPrintOption(editor, [&](HWND hDlg) {
      ChooseSplit(hDlg, SplitIndexOf(c.split));
      HWND hPane = GetDlgItem(hDlg, AFX_IDW_PANE_FIRST);
      RedrawWindow(hPane, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      // The pane as the screen shows it once painted with the new split: two
      // readings alike, with the tile lines' black on the white paper.
      shot::Shot s, before;
      testkit::WaitFor(
          [&] {
            before = s;
            s = shot::Capture(hPane);
            return s.cx > 0 && s == before && std::count(s.pixels.begin(), s.pixels.end(), shot::kBlack) > s.cy;
          },
          15000, "the pane painted with its tiles");
      if (s.cx == 0) return IDCANCEL;
      testkit::WriteFile(testkit::JoinPath(testkit::TestOut(), "tiles_" + std::to_string(c.split) + ".bmp"),
                         shot::BmpFile(s.cx, s.cy, s.pixels));
      for (const PaneTile& tile : PaneTiles(c.split, page)) {
        // The tile in pane pixels, inside its lines.
        const int left = MulDiv(tile.rect.left, s.cx, page.cx) + 1, right = MulDiv(tile.rect.right, s.cx, page.cx) - 1;
        const int top = MulDiv(tile.rect.top, s.cy, page.cy) + 1, bottom = MulDiv(tile.rect.bottom, s.cy, page.cy) - 1;
        int first = -1, last = -1;
        for (int y = top; y < bottom && y < s.cy; y++)
          for (int x = left; x < right && x < s.cx; x++) {
            if (!ink(s.At(x, y))) continue;
            if (first < 0) first = y;
            last = y;
            for (int dy = -1; dy <= 1; dy++)
              for (int dx = -1; dx <= 1; dx++) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < s.cx && ny < s.cy && s.At(nx, ny) == kTitleRed) touching++;
              }
          }
        heights.push_back(first < 0 ? 0 : last - first + 1);
      }
      return IDCANCEL;
    });
    ASSERT_EQ(heights.size(), (size_t)c.split);
    EXPECT_GE(*std::min_element(heights.begin(), heights.end()), c.lowest)
        << "number heights " << testing::PrintToString(heights);
    EXPECT_EQ(touching, 0) << "ink pixels of a number touch the red tile";
  }
}

}  // namespace
