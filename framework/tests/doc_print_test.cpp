// The print loop: three pages through the rig's PDF printer into a file chosen in
// the print-to-file prompt (Ghostscript counts them after the run), a range given
// backwards printed backwards, and the application's printer settings used by the
// next job; the layout printer's context lent to text layout.
#include <gtest/gtest.h>
#include <windows.h>

#include <winspool.h>

#include <string>
#include <vector>

#include "testkit.h"
#include "wnd_test_res.h"
#include "wnd_testkit.h"

namespace {

class CPrintDoc : public CDocument {
  DECLARE_DYNCREATE(CPrintDoc)
};
IMPLEMENT_DYNCREATE(CPrintDoc, CDocument)

class CPrintView : public CView {
  DECLARE_DYNCREATE(CPrintView)
 public:
  bool m_bBackwards = false;
  std::vector<UINT> m_printed;       // pages in the order OnPrint saw them
  std::vector<UINT> m_prepared;      // pages in the order OnPrepareDC saw them
  CSize m_pageSize;
  void OnDraw(CDC*) override {}

 protected:
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override {
    pInfo->SetMaxPage(3);
    if (!DoPreparePrinting(pInfo)) return FALSE;
    // As a user ticking "Print to file" and typing a range.
    pInfo->m_pPD->m_pd.Flags |= PD_PRINTTOFILE;
    if (m_bBackwards) {
      pInfo->m_pPD->m_pd.Flags |= PD_PAGENUMS;
      pInfo->m_pPD->m_pd.nFromPage = 3;
      pInfo->m_pPD->m_pd.nToPage = 1;
    }
    return TRUE;
  }
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) override {
    CView::OnPrepareDC(pDC, pInfo);
    if (pInfo != nullptr) m_prepared.push_back(pInfo->m_nCurPage);
  }
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override {
    m_printed.push_back(pInfo->m_nCurPage);
    m_pageSize = CSize(pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
    CString strText;
    strText.Format("Page %u", pInfo->m_nCurPage);
    pDC->TextOut(300, 300, strText);
    pDC->Rectangle(200, 200, 1200, 800);
  }
};
IMPLEMENT_DYNCREATE(CPrintView, CView)

// Answers the print-to-file prompt with the next file name; leaves the progress
// dialog and the program's own windows alone.
struct PrintAnswers {
  std::vector<std::string> outputs;
  size_t next = 0;
  int Answer(const testkit::SeenDialog& dialog) {
    if (dialog.title == "Toy") return IDOK;
    if (dialog.title != "Print to File") return 0;
    // A file left by an earlier run: the prompt's own question whether to replace it.
    if (GetDlgItem(dialog.hwnd, 0x47C) == nullptr && GetDlgItem(dialog.hwnd, 0x480) == nullptr) return IDYES;
    if (next >= outputs.size()) return 0;
    const std::string& output = outputs[next++];
    // The name field: a combo box (cmb13) or an edit (edt1), as the dialog has it.
    SetDlgItemTextA(dialog.hwnd, 0x47C, output.c_str());
    SetDlgItemTextA(dialog.hwnd, 0x480, output.c_str());
    return IDOK;
  }
};

TEST(Printing, PagesGoToTheChosenFileInOrderAndBackwardsWhenTheRangeIsBackwards) {
  CToyApp& app = TheApp();
  ASSERT_EQ(app.m_pMainWnd, nullptr);
  PrintAnswers answers;
  answers.outputs = {testkit::JoinPath(testkit::TestOut(), "three.ps"),
                     testkit::JoinPath(testkit::TestOut(), "backwards.ps")};
  testkit::DialogWatcher watcher([&](const testkit::SeenDialog& d) { return answers.Answer(d); });
  app.AddDocTemplate(new CSingleDocTemplate(IDR_PRINTDOC, RUNTIME_CLASS(CPrintDoc), RUNTIME_CLASS(CFrameWnd),
                                            RUNTIME_CLASS(CPrintView)));
  ASSERT_NE(app.OpenDocumentFile(nullptr), nullptr);
  auto* pFrame = static_cast<CFrameWnd*>(app.m_pMainWnd);
  auto* pView = static_cast<CPrintView*>(pFrame->GetActiveView());
  ASSERT_NE(pView, nullptr);

  pFrame->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
  EXPECT_EQ(pView->m_printed, (std::vector<UINT>{1, 2, 3}));
  // Before and after StartPage for every page.
  EXPECT_EQ(pView->m_prepared, (std::vector<UINT>{1, 1, 2, 2, 3, 3}));
  EXPECT_LT(pView->m_pageSize.cx, pView->m_pageSize.cy);  // the default: portrait
  EXPECT_TRUE(testkit::FileExists(answers.outputs[0]));

  // The application's printer settings turned to landscape: the next job uses them.
  ASSERT_NE(app.m_hDevMode, nullptr);
  auto* pDevMode = static_cast<DEVMODEA*>(GlobalLock(app.m_hDevMode));
  ASSERT_NE(pDevMode, nullptr);
  pDevMode->dmFields |= DM_ORIENTATION;
  pDevMode->dmOrientation = DMORIENT_LANDSCAPE;
  GlobalUnlock(app.m_hDevMode);

  pView->m_printed.clear();
  pView->m_bBackwards = true;
  pFrame->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
  EXPECT_EQ(pView->m_printed, (std::vector<UINT>{3, 2, 1}));
  EXPECT_GT(pView->m_pageSize.cx, pView->m_pageSize.cy);
  EXPECT_TRUE(testkit::FileExists(answers.outputs[1]));

  // Print preview: one page at a time in place of the view.
  pView->m_printed.clear();
  pFrame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
  CPreviewView* pPreview = nullptr;
  for (HWND hChild = GetTopWindow(pFrame->m_hWnd); hChild != nullptr && pPreview == nullptr;
       hChild = GetWindow(hChild, GW_HWNDNEXT))
    pPreview = dynamic_cast<CPreviewView*>(CWnd::FromHandlePermanent(hChild));
  ASSERT_NE(pPreview, nullptr);
  EXPECT_FALSE(pView->IsWindowVisible());
  EXPECT_EQ(pPreview->GetCurrentPage(), 1u);
  for (UINT nID : {CPreviewView::idNext, CPreviewView::idNext, CPreviewView::idNext, CPreviewView::idPrev})
    pPreview->SendMessage(WM_COMMAND, nID);
  EXPECT_EQ(pPreview->GetCurrentPage(), 2u);
  EXPECT_EQ(pView->m_printed, (std::vector<UINT>{1, 2, 3, 2}));  // no page after the last
  // The sheet shows white, with the page's rectangle where it would print.
  pPreview->UpdateWindow();
  CRect page = pPreview->PageRect();
  ASSERT_FALSE(page.IsRectEmpty());
  EXPECT_GT(page.Width(), page.Height());  // the landscape settings
  CClientDC dc(pPreview);
  EXPECT_EQ(dc.GetPixel(page.left + 2, page.top + 2), RGB(255, 255, 255));
  HDC hPrinter = pPreview->GetPrintInfo()->m_pPD->m_pd.hDC;
  int x = page.left + MulDiv(200, page.Width(), GetDeviceCaps(hPrinter, HORZRES));
  int y = page.top + MulDiv(200, page.Height(), GetDeviceCaps(hPrinter, VERTRES));
  bool bDark = false;
  for (int dy = -2; dy <= 2; dy++)
    for (int dx = -2; dx <= 2; dx++) bDark = bDark || dc.GetPixel(x + dx, y + dy) == RGB(0, 0, 0);
  EXPECT_TRUE(bDark);
  pPreview->SendMessage(WM_COMMAND, CPreviewView::idClose);
  EXPECT_TRUE(pView->IsWindowVisible());
  EXPECT_EQ(pFrame->GetActiveView(), pView);

  GlobalFree(app.m_hDevMode);
  GlobalFree(app.m_hDevNames);
  app.m_hDevMode = app.m_hDevNames = nullptr;
  EXPECT_TRUE(CloseMainFrameAndTemplate());
}

// The layout context: made on the worker, kept from one borrow to the next with
// the state each borrow set given back, measuring text as a printer DC made on
// the spot does, and made again after a release.
TEST(LayoutPrinter, MadeOnTheWorkerKeptAndLentWithItsStateGivenBack) {
  char name[512];
  DWORD size = sizeof name;
  ASSERT_TRUE(GetDefaultPrinterA(name, &size)) << "the rig's printer";
  HDC fresh = CreateDCA("WINSPOOL", name, nullptr, nullptr);
  ASSERT_NE(fresh, nullptr);
  LOGFONTA face = {};
  face.lfHeight = -120;
  lstrcpyA(face.lfFaceName, "Arial");
  HFONT font = CreateFontIndirectA(&face);
  const char kText[] = "Happy birthday, dear friend";
  auto extent = [&](HDC dc) {
    HGDIOBJ old = SelectObject(dc, font);
    SIZE measured = {};
    GetTextExtentPoint32A(dc, kText, lstrlenA(kText), &measured);
    SelectObject(dc, old);
    return measured;
  };
  const SIZE expected = extent(fresh);
  DeleteDC(fresh);

  AfxReleaseLayoutPrinterDC();
  AfxPrepareLayoutPrinterDC();
  HDC first = nullptr;
  {
    CLayoutPrinterDC borrowed;
    first = borrowed.GetSafeHdc();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetDeviceCaps(first, TECHNOLOGY), DT_RASPRINTER);
    SIZE measured = extent(first);
    EXPECT_EQ(measured.cx, expected.cx);
    EXPECT_EQ(measured.cy, expected.cy);
    SetMapMode(first, MM_ANISOTROPIC);
    SelectObject(first, font);
  }
  {
    CLayoutPrinterDC again;
    EXPECT_EQ(again.GetSafeHdc(), first) << "kept";
    EXPECT_EQ(GetMapMode(again.GetSafeHdc()), MM_TEXT);
    EXPECT_NE(GetCurrentObject(again.GetSafeHdc(), OBJ_FONT), font);
    // A borrow inside a borrow on the same thread (a layout that lays out a
    // group's texts) gets the same context.
    CLayoutPrinterDC inner;
    EXPECT_EQ(inner.GetSafeHdc(), first);
  }
  AfxReleaseLayoutPrinterDC();
  {
    CLayoutPrinterDC remade;
    ASSERT_NE(remade.GetSafeHdc(), nullptr);
    SIZE measured = extent(remade.GetSafeHdc());
    EXPECT_EQ(measured.cx, expected.cx);
  }
  AfxReleaseLayoutPrinterDC();
  DeleteObject(font);
}

}  // namespace
