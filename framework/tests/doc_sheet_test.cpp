// Property sheets: OK applies the pages that were shown, in page order, and only
// those; leaving a page with a bad value keeps it current; Cancel applies nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit.h"
#include "wnd_test_res.h"
#include "wnd_testkit.h"

namespace {

// Runs a modal property sheet from inside its own message loop. The first page carries a script
// and posts itself one message per step; the handler does that step's action and posts the next,
// so the tests need nobody at the screen. The three pages write to one shared log, and the tests
// compare it, the result of DoModal and the recorded message boxes with what they expect.
const UINT WM_TEST_STEP = WM_APP + 1;

class CNumberPage : public CPropertyPage {
 public:
  CNumberPage(UINT nIDTemplate, std::string name, std::vector<std::string>* pLog)
      : CPropertyPage(nIDTemplate), m_name(std::move(name)), m_pLog(pLog) {}

  int m_nValue = 5;
  std::vector<int> m_script;  // steps the first page drives the sheet with

 protected:
  BOOL OnInitDialog() override {
    m_pLog->push_back("init " + m_name);
    CPropertyPage::OnInitDialog();
    // Posted, not sent, so step 0 runs after this handler has returned. A page without a script
    // posts nothing.
    if (!m_script.empty()) PostMessage(WM_TEST_STEP, 0);
    return TRUE;
  }
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_INT, m_nValue);
    DDV_MinMaxInt(pDX, m_nValue, 1, 100);
  }
  void OnOK() override { m_pLog->push_back("ok " + m_name); }
  void OnCancel() override { m_pLog->push_back("cancel " + m_name); }
  LRESULT OnStep(WPARAM wParam, LPARAM) {
    size_t nStep = wParam;
    if (nStep >= m_script.size()) return 0;
    CPropertySheet* pSheet = GetSheet();
    int nAction = m_script[nStep];
    // Zero and up is a page index, negative numbers are the other actions: {2, -1} shows the third
    // page, then presses OK.
    if (nAction >= 0) {
      pSheet->SetActivePage(nAction);
    } else if (nAction == -1) {
      pSheet->PressButton(PSBTN_OK);
    } else if (nAction == -2) {
      pSheet->PressButton(PSBTN_CANCEL);
    } else if (nAction == -3) {
      SetDlgItemText(IDC_INT, "500");
    } else if (nAction == -4) {
      m_pLog->push_back("active " + std::to_string(pSheet->GetActiveIndex()));
    } else if (nAction == -5) {
      SetDlgItemText(IDC_INT, "50");
    }
    PostMessage(WM_TEST_STEP, nStep + 1);
    return 0;
  }
  DECLARE_MESSAGE_MAP()

 private:
  std::string m_name;
  std::vector<std::string>* m_pLog;
};

BEGIN_MESSAGE_MAP(CNumberPage, CPropertyPage)
  ON_MESSAGE(WM_TEST_STEP, OnStep)
END_MESSAGE_MAP()

int LeaveSheetsAlone(const testkit::SeenDialog& dialog) { return dialog.title == "Toy" ? IDOK : 0; }

struct SheetRun {
  std::vector<std::string> log;
  CNumberPage alpha{IDD_SHEET_A, "alpha", &log};
  CNumberPage beta{IDD_SHEET_B, "beta", &log};
  CNumberPage gamma{IDD_SHEET_C, "gamma", &log};
  INT_PTR Run(std::vector<int> script) {
    // Only alpha drives, since the sheet shows it first; the other pages are initialised only when
    // shown.
    alpha.m_script = std::move(script);
    CPropertySheet sheet("Settings");
    sheet.AddPage(&alpha);
    sheet.AddPage(&beta);
    sheet.AddPage(&gamma);
    return sheet.DoModal();
  }
};

TEST(Sheets, OkAppliesTheVisitedPagesInPageOrderAndOnlyThose) {
  TheApp();
  testkit::DialogWatcher watcher(LeaveSheetsAlone);
  SheetRun run;
  // Visit the third page, then OK.
  ASSERT_EQ(run.Run({2, -1}), IDOK);
  // Beta never became active, so it has neither an init nor an ok entry.
  EXPECT_EQ(run.log, (std::vector<std::string>{"init alpha", "init gamma", "ok alpha", "ok gamma"}));
}

TEST(Sheets, BadValueKeepsItsPageAndCancelAppliesNothing) {
  CToyApp& app = TheApp();
  testkit::DialogWatcher watcher(LeaveSheetsAlone);
  SheetRun run;
  app.m_boxes.clear();
  app.m_bRecordBoxes = true;
  // A value out of range, an attempt to leave the page, then Cancel.
  INT_PTR nResult = run.Run({-3, 1, -4, -2});
  app.m_bRecordBoxes = false;
  ASSERT_EQ(nResult, IDCANCEL);
  // 500 fails the check against 1 to 100, so the move to page 1 is refused: the active index stays
  // 0 and beta is never initialised.
  EXPECT_EQ(run.log, (std::vector<std::string>{"init alpha", "active 0", "cancel alpha"}));
  EXPECT_EQ(app.m_boxes, (std::vector<std::string>{"Please enter an integer between 1 and 100."}));
}

}  // namespace
