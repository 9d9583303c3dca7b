// Dialogs: every kind of data exchange both ways, validation messages that keep the
// focus on the offending control, a modeless child dialog inside another dialog
// that gets its own OK and Cancel, and messages reflected to controls' objects.
#include <gtest/gtest.h>

#include <functional>

#include "testkit.h"
#include "wnd_test_res.h"
#include "wnd_testkit.h"

namespace {

// Every dialog test here runs a real modal dialog through DoModal and works on it from inside its
// message loop. OnInitDialog posts this message to its own dialog, so the step it triggers runs
// once initialization is over and the loop is turning. The step reads or changes controls, then
// ends the dialog directly or by posting an OK. Findings are stored in members or captured locals,
// and the assertions compare them after DoModal has returned.
const UINT WM_TEST_STEP = WM_APP + 1;

// Answers the framework's message boxes (captioned with the application's name)
// and leaves the test's own dialogs to the test.
int AnswerMessageBoxes(const testkit::SeenDialog& dialog) {
  return dialog.title == "Toy" ? IDOK : 0;
}

// Its members hold the values that go to the controls first, and two hooks let each test act at
// the right moment without a dialog class of its own. OnStep calls the hooks, picked by the wParam
// of WM_TEST_STEP: 0 after start-up, 1 after a refused OK.
class CExchangeDialog : public CDialog {
 public:
  CExchangeDialog() : CDialog(IDD_DDX) {}

  int m_nInt = 5;
  // Larger than the greatest signed int, 2147483647, so a conversion through int would show up as
  // a negative number.
  UINT m_nUInt = 4000000000u;
  float m_fFloat = 2.5f;
  CString m_strText = "hello";
  int m_nCheck = 1;
  // A zero-based position in the radio group, not a control ID: 2 is expected to check IDC_RADIO3.
  int m_nRadio = 2;
  int m_nList = 1;
  int m_nCombo = 2;
  CButton m_check;

  // Runs once the dialog is up (after OnInitDialog's exchange).
  std::function<void(CExchangeDialog*)> m_onShown;
  // Runs after an OK that validation refused.
  std::function<void(CExchangeDialog*)> m_onRefused;
  int m_nRefused = 0;

 protected:
  BOOL OnInitDialog() override {
    // The items have to be there before the base OnInitDialog runs its exchange, because that
    // exchange selects by index. With empty lists, indices 1 and 2 would select nothing.
    for (const char* item : {"red", "green", "blue"}) {
      SendDlgItemMessage(IDC_LIST, LB_ADDSTRING, 0, (LPARAM)item);
      SendDlgItemMessage(IDC_COMBO, CB_ADDSTRING, 0, (LPARAM)item);
    }
    CDialog::OnInitDialog();
    // Posted, not sent: the hook must wait until this function has returned and the modal loop is
    // fetching messages.
    PostMessage(WM_TEST_STEP, 0);
    return TRUE;
  }
  // The same calls serve both directions, and pDX says which. Each DDV_ line has to follow the
  // DDX_ line of its own control directly, since a failed check puts the focus on the control
  // exchanged last.
  void DoDataExchange(CDataExchange* pDX) override {
    // The check box appears twice: here it is tied to the object m_check, further down its state
    // is exchanged with m_nCheck.
    DDX_Control(pDX, IDC_CHECK, m_check);
    DDX_Text(pDX, IDC_INT, m_nInt);
    DDV_MinMaxInt(pDX, m_nInt, 1, 100);
    DDX_Text(pDX, IDC_UINT, m_nUInt);
    DDX_Text(pDX, IDC_FLOAT, m_fFloat);
    DDV_MinMaxFloat(pDX, m_fFloat, 0.0f, 10.0f);
    DDX_Text(pDX, IDC_TEXT, m_strText);
    DDV_MaxChars(pDX, m_strText, 20);
    DDX_Check(pDX, IDC_CHECK, m_nCheck);
    DDX_Radio(pDX, IDC_RADIO1, m_nRadio);
    DDX_LBIndex(pDX, IDC_LIST, m_nList);
    DDX_CBIndex(pDX, IDC_COMBO, m_nCombo);
  }
  // The base class ends the modal loop only when the exchange succeeds, which clears
  // WF_CONTINUEMODAL. If the flag is still set afterwards, validation refused the OK.
  void OnOK() override {
    CDialog::OnOK();
    if (m_nFlags & WF_CONTINUEMODAL) {
      m_nRefused++;
      // By the time this arrives the message box is closed and OnOK has returned, so the hook sees
      // the focus as the user would find it.
      PostMessage(WM_TEST_STEP, 1);
    }
  }
  LRESULT OnStep(WPARAM wParam, LPARAM) {
    auto& step = wParam == 0 ? m_onShown : m_onRefused;
    // With no hook set, the dialog ends with IDABORT. A test that expects no refusal then fails on
    // its DoModal result instead of waiting forever.
    if (step) step(this);
    else EndDialog(IDABORT);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CExchangeDialog, CDialog)
  ON_MESSAGE(WM_TEST_STEP, OnStep)
END_MESSAGE_MAP()

std::string ItemText(CWnd* pDlg, int nID) {
  CString str;
  pDlg->GetDlgItemText(nID, str);
  return std::string(str);
}

// The hook first reads what the members put into the controls, then gives each control a new value
// and presses OK. The locals are checked for the way out, the members for the way back.
TEST(DataExchange, EveryKindGoesToTheControlsAndBack) {
  TheApp();
  testkit::DialogWatcher watcher(AnswerMessageBoxes);
  CExchangeDialog dlg;
  std::string shownInt, shownUInt, shownFloat, shownText;
  // No successful reading is -1, so a hook that never ran can't pass for one that did.
  int shownCheck = -1, shownRadio = -1, shownList = -1, shownCombo = -1;
  bool subclassed = false;
  dlg.m_onShown = [&](CExchangeDialog* p) {
    shownInt = ItemText(p, IDC_INT);
    shownUInt = ItemText(p, IDC_UINT);
    shownFloat = ItemText(p, IDC_FLOAT);
    shownText = ItemText(p, IDC_TEXT);
    shownCheck = (int)p->IsDlgButtonChecked(IDC_CHECK);
    // This returns a control ID, whereas the member holds an index: m_nRadio = 2 should give
    // IDC_RADIO3 here.
    shownRadio = p->GetCheckedRadioButton(IDC_RADIO1, IDC_RADIO3);
    shownList = (int)p->SendDlgItemMessage(IDC_LIST, LB_GETCURSEL);
    shownCombo = (int)p->SendDlgItemMessage(IDC_COMBO, CB_GETCURSEL);
    // Only the permanent map is asked, because FromHandle would make up a temporary wrapper for a
    // control that has no object. Equality with &m_check shows that DDX_Control attached the
    // member itself.
    subclassed = CWnd::FromHandlePermanent(p->GetDlgItem(IDC_CHECK)->m_hWnd) == &p->m_check;

    // The blanks on both sides check that the parser accepts them and still yields 42.
    p->SetDlgItemText(IDC_INT, " 42 ");
    p->SetDlgItemText(IDC_UINT, "17");
    p->SetDlgItemText(IDC_FLOAT, "7.25");
    p->SetDlgItemText(IDC_TEXT, "changed");
    p->CheckDlgButton(IDC_CHECK, BST_UNCHECKED);
    p->CheckRadioButton(IDC_RADIO1, IDC_RADIO3, IDC_RADIO1);
    p->SendDlgItemMessage(IDC_LIST, LB_SETCURSEL, 2);
    p->SendDlgItemMessage(IDC_COMBO, CB_SETCURSEL, 0);
    // Goes through the queue so that OnOK runs after this hook has returned, not nested inside it.
    p->PostMessage(WM_COMMAND, IDOK);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(shownInt, "5");
  EXPECT_EQ(shownUInt, "4000000000");
  EXPECT_EQ(shownFloat, "2.5");
  EXPECT_EQ(shownText, "hello");
  EXPECT_EQ(shownCheck, BST_CHECKED);
  EXPECT_EQ(shownRadio, IDC_RADIO3);
  EXPECT_EQ(shownList, 1);
  EXPECT_EQ(shownCombo, 2);
  EXPECT_TRUE(subclassed);

  // From here on the members must hold what was typed. The first radio button comes back as index
  // 0, and list index 2 is the third item.
  EXPECT_EQ(dlg.m_nInt, 42);
  EXPECT_EQ(dlg.m_nUInt, 17u);
  EXPECT_FLOAT_EQ(dlg.m_fFloat, 7.25f);
  EXPECT_STREQ(dlg.m_strText, "changed");
  EXPECT_EQ(dlg.m_nCheck, 0);
  EXPECT_EQ(dlg.m_nRadio, 0);
  EXPECT_EQ(dlg.m_nList, 2);
  EXPECT_EQ(dlg.m_nCombo, 0);
  EXPECT_EQ(dlg.m_nRefused, 0);
  EXPECT_EQ(dlg.m_check.m_hWnd, nullptr);  // gone with the dialog
}

// One line of the validation tables: the bad text for a control, a value that passes, and the
// exact message expected.
struct BadInput {
  int nID;
  const char* text;
  const char* good;      // what the test puts back after the message
  const char* message;
};

// Runs the cases one after the other in one dialog: each refused OK checks the
// focus, puts a good value back and types the next case's bad one.
struct ValidationRun {
  explicit ValidationRun(std::vector<BadInput> list) : cases(std::move(list)) {}
  std::vector<BadInput> cases;
  size_t nCase = 0;
  // One entry is added for each refused OK, so index i belongs to cases[i] as long as every case
  // is refused exactly once.
  std::vector<bool> focusKept, allSelected;

  // The hooks capture this object by pointer, so it has to stay alive until DoModal has returned.
  void Attach(CExchangeDialog& dlg) {
    dlg.m_onShown = [this](CExchangeDialog* p) {
      p->SetDlgItemText(cases[0].nID, cases[0].text);
      // The focus is moved away on purpose. If it is on the edit control after the refusal, the
      // validation must have put it there.
      p->GetDlgItem(IDC_LIST)->SetFocus();
      p->PostMessage(WM_COMMAND, IDOK);
    };
    dlg.m_onRefused = [this](CExchangeDialog* p) {
      // nCase still names the case that has just been refused; it moves on only after the checks.
      const BadInput& bad = cases[nCase];
      HWND hEdit = p->GetDlgItem(bad.nID)->m_hWnd;
      focusKept.push_back(GetFocus() == hEdit);
      DWORD start = 0, end = 0;
      SendMessageA(hEdit, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
      // Everything is selected when the range runs from 0 to the text length. For the empty text
      // both ends are 0, which counts as well.
      allSelected.push_back(start == 0 && end == (DWORD)GetWindowTextLengthA(hEdit));
      // The good value has to go back before the next case starts, or the old mistake could refuse
      // the next OK again and be counted for the wrong case.
      p->SetDlgItemText(bad.nID, bad.good);
      if (++nCase < cases.size()) {
        p->SetDlgItemText(cases[nCase].nID, cases[nCase].text);
        p->GetDlgItem(IDC_LIST)->SetFocus();
      }
      // This also runs after the last case. By then every control holds a good value, so the OK
      // succeeds and ends the dialog.
      p->PostMessage(WM_COMMAND, IDOK);
    };
  }
};

TEST(DataValidation, OutOfRangeIntShowsTheRangeMessageAndKeepsTheFocus) {
  TheApp();
  testkit::DialogWatcher watcher(AnswerMessageBoxes);
  CExchangeDialog dlg;
  // 250 parses but exceeds the upper limit of 100, so the first OK is refused by the range check.
  // The second finds 42 and passes, which makes exactly one refusal.
  ValidationRun run({{IDC_INT, "250", "42", "Please enter an integer between 1 and 100."}});
  run.Attach(dlg);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_nRefused, 1);
  EXPECT_EQ(dlg.m_nInt, 42);
  ASSERT_EQ(run.focusKept.size(), 1u);
  EXPECT_TRUE(run.focusKept[0]);
  EXPECT_TRUE(run.allSelected[0]);
  // The watcher may have seen other dialogs too, so only boxes titled with the application's name
  // are counted.
  std::vector<std::string> boxes;
  for (const auto& seen : watcher.Seen())
    if (seen.title == "Toy") boxes.push_back(seen.text);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], run.cases[0].message);
}

TEST(DataValidation, EveryBadValueIsReportedWithItsMessageAndTheControlKeepsTheFocus) {
  CToyApp& app = TheApp();
  testkit::DialogWatcher watcher(AnswerMessageBoxes);
  CExchangeDialog dlg;
  // The cases cover both kinds of failure. "0" and "12.5" parse but fall outside 1 to 100 and 0 to
  // 10. "12x", "1,5" and the empty text don't parse. "99999999999" is too big for an int,
  // 4294967296 is one more than a 32-bit unsigned can hold, and 1e99 exceeds a float. The last
  // text has 21 characters against a limit of 20.
  ValidationRun run({
      {IDC_INT, "0", "42", "Please enter an integer between 1 and 100."},
      {IDC_INT, "12x", "42", "Please enter an integer."},
      {IDC_INT, "", "42", "Please enter an integer."},
      {IDC_INT, "99999999999", "42", "Please enter an integer."},
      {IDC_UINT, "-5", "5", "Please enter a positive integer."},
      {IDC_UINT, "4294967296", "5", "Please enter a positive integer."},
      {IDC_FLOAT, "12.5", "1.5", "Please enter a number between 0 and 10."},
      {IDC_FLOAT, "1,5", "1.5", "Please enter a number."},
      {IDC_FLOAT, "1e99", "1.5", "Please enter a number."},
      {IDC_TEXT, "twenty-one characters", "short", "Please enter no more than 20 characters."},
  });
  run.Attach(dlg);
  app.m_boxes.clear();
  // The application object records the message texts in order, which allows comparing them with
  // the cases by index. Recording is switched off before the first assertion, so a failure can't
  // leave it on for later tests.
  app.m_bRecordBoxes = true;
  INT_PTR nResult = dlg.DoModal();
  app.m_bRecordBoxes = false;
  ASSERT_EQ(nResult, IDOK);
  // The sizes are asserted first because the loop below indexes all three lists with the same i.
  ASSERT_EQ(app.m_boxes.size(), run.cases.size());
  ASSERT_EQ(run.focusKept.size(), run.cases.size());
  for (size_t i = 0; i < run.cases.size(); i++) {
    SCOPED_TRACE(run.cases[i].text);
    EXPECT_EQ(app.m_boxes[i], run.cases[i].message);
    EXPECT_TRUE(run.focusKept[i]);
    EXPECT_TRUE(run.allSelected[i]);
  }
  // Each member keeps the good value of the last case that touched its control.
  EXPECT_EQ(dlg.m_nInt, 42);
  EXPECT_EQ(dlg.m_nUInt, 5u);
  EXPECT_FLOAT_EQ(dlg.m_fFloat, 1.5f);
  EXPECT_STREQ(dlg.m_strText, "short");
}

// ----- a page inside a host dialog ---------------------------------------------------

class CPage : public CDialog {
 public:
  int m_nOK = 0, m_nCancel = 0;
  // Neither override calls the base class, so the page survives the first key and can still
  // receive the second.
  void OnOK() override { m_nOK++; }
  void OnCancel() override { m_nCancel++; }
};

// Creates the page during its own start-up and counts the OKs and Cancels that wrongly arrive
// here. Its overrides don't end the dialog, so a stray key shows up as a count.
class CHostDialog : public CDialog {
 public:
  CHostDialog() : CDialog(IDD_HOST) {}
  CPage m_page;
  int m_nOK = 0, m_nCancel = 0;
  bool m_bPageIsChild = false;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // The parent is a control of this dialog, which makes the page a grandchild. IsChild accepts
    // descendants at any depth, so the check below holds all the same.
    m_page.Create(IDD_PAGE, GetDlgItem(IDC_PAGEHOST));
    m_page.ShowWindow(SW_SHOW);
    m_bPageIsChild = (m_page.GetStyle() & WS_CHILD) && IsChild(&m_page);
    CWnd* pEdit = m_page.GetDlgItem(IDC_PAGEEDIT);
    pEdit->SetFocus();
    // Return and Escape become OK and Cancel while the message loop translates messages, so the
    // keys have to be posted; a sent message would skip that. The lParam holds a repeat count of 1
    // and the key's scan code, 0x1C and 0x01.
    pEdit->PostMessage(WM_KEYDOWN, VK_RETURN, 0x001C0001);
    pEdit->PostMessage(WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    // Posted messages keep their order within a thread, so the step comes after both keys.
    PostMessage(WM_TEST_STEP);
    // FALSE keeps the focus set above; TRUE would let Windows move it to a control of its own
    // choice.
    return FALSE;
  }
  void OnOK() override { m_nOK++; }
  void OnCancel() override { m_nCancel++; }
  LRESULT OnStep(WPARAM, LPARAM) {
    m_page.DestroyWindow();
    // Neither OK nor Cancel gives IDCLOSE, so this result proves that the dialog lasted until the
    // step.
    EndDialog(IDCLOSE);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHostDialog, CDialog)
  ON_MESSAGE(WM_TEST_STEP, OnStep)
END_MESSAGE_MAP()

TEST(ChildDialog, ReturnAndEscapeInAPageReachThePagesOwnOKAndCancel) {
  TheApp();
  testkit::DialogWatcher watcher(AnswerMessageBoxes);
  CHostDialog dlg;
  ASSERT_EQ(dlg.DoModal(), IDCLOSE);
  EXPECT_TRUE(dlg.m_bPageIsChild);
  EXPECT_EQ(dlg.m_page.m_nOK, 1);
  EXPECT_EQ(dlg.m_page.m_nCancel, 1);
  EXPECT_EQ(dlg.m_nOK, 0);
  EXPECT_EQ(dlg.m_nCancel, 0);
}

// ----- reflection and subclassing ------------------------------------------------------

class CDrawList : public CListBox {
 public:
  std::vector<UINT> m_drawn;
  int m_nMeasured = 0;
  // Windows sends WM_DRAWITEM to the parent, so a call here means that the framework passed it on
  // to the control's object. The plain green fill is what the test later looks for in a pixel.
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override {
    m_drawn.push_back(lpDIS->itemID);
    CDC::FromHandle(lpDIS->hDC)->FillSolidRect(&lpDIS->rcItem, RGB(0, 128, 0));
  }
  // Called as items are added, if the object is already attached by then. Three strings should
  // give exactly three calls.
  void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override {
    m_nMeasured++;
    lpMIS->itemHeight = 18;
  }
};

class CDrawCombo : public CComboBox {
 public:
  std::vector<UINT> m_drawn;
  int m_nMeasured = 0;
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override { m_drawn.push_back(lpDIS->itemID); }
  void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override {
    m_nMeasured++;
    lpMIS->itemHeight = 18;
  }
};

class CPaintedStatic : public CStatic {
 public:
  int m_nPaints = 0;

 protected:
  void OnPaint() {
    // The CPaintDC is needed even if nothing were drawn: it validates the window, without which
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    m_nPaints++;
    CRect rect;
    GetClientRect(&rect);
    dc.FillSolidRect(&rect, RGB(0, 0, 255));
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintedStatic, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

// A label that picks its own colours from the parent's WM_CTLCOLORSTATIC.
class CColorLabel : public CStatic {
 public:
  int m_nAsked = 0;
  // A member, because the control uses the returned brush after CtlColor has returned; a local one
  // would be destroyed too soon.
  CBrush m_brush{RGB(255, 0, 0)};

 protected:
  HBRUSH CtlColor(CDC* pDC, UINT nCtlColor) {
    m_nAsked += nCtlColor == CTLCOLOR_STATIC;
    // The brush fills the area around the text, this colour the area right behind it, so both have
    // to be red.
    pDC->SetBkColor(RGB(255, 0, 0));
    return m_brush;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColorLabel, CStatic)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

// A report list that sees its own item changes, and a button that handles its own click.
class CNotifyList : public CListCtrl {
 public:
  std::vector<int> m_changed;

 protected:
  // The list sends this to its parent, which offers it to the list first. Handling it here keeps
  // it from the parent's own handler.
  void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    m_changed.push_back(reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iItem);
    *pResult = 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNotifyList, CListCtrl)
  ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, OnItemChanged)
END_MESSAGE_MAP()

class CSelfClickButton : public CButton {
 public:
  int m_nClicked = 0;

 protected:
  void OnClicked() { m_nClicked++; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSelfClickButton, CButton)
  ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

const UINT g_msgPing = RegisterWindowMessageA("FwTestPing");

// Attaches an object to each control in one of two ways, DDX_Control or SubclassDlgItem. Its own
// handlers for the same notifications are there to show which ones still reach the parent.
class COwnerDrawDialog : public CDialog {
 public:
  COwnerDrawDialog() : CDialog(IDD_OWNERDRAW) {}
  CDrawList m_list;
  CDrawCombo m_combo;
  CPaintedStatic m_picture;
  CColorLabel m_label;
  CNotifyList m_report;
  CSelfClickButton m_button1;
  // CLR_INVALID is also what GetPixel returns on failure, so an unread pixel can't match an
  // expected colour.
  COLORREF m_listPixel = CLR_INVALID, m_picturePixel = CLR_INVALID, m_labelPixel = CLR_INVALID;
  COLORREF m_backgroundPixel = CLR_INVALID;
  std::vector<UINT> m_rangeClicks;  // buttons the dialog's range handler saw
  int m_nParentSawButton1 = 0;
  int m_nParentSawItemChange = 0;
  LRESULT m_pingResult = 0;
  bool m_bUnsubclassed = false;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, IDC_LIST, m_list);
    DDX_Control(pDX, IDC_COMBO, m_combo);
    DDX_Control(pDX, IDC_PICTURE, m_picture);
    DDX_Control(pDX, IDC_REPORT, m_report);
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    m_label.SubclassDlgItem(IDC_LABEL, this);
    m_button1.SubclassDlgItem(IDC_BUTTON1, this);
    // The strings are added only after the base OnInitDialog has attached the objects, or the
    // measure requests would find no object to go to.
    for (const char* item : {"one", "two", "three"}) {
      m_list.AddString(item);
      m_combo.AddString(item);
    }
    m_combo.SetCurSel(1);
    m_report.InsertColumn(0, "Name", LVCFMT_LEFT, 80);
    m_report.InsertItem(0, "first");
    m_report.InsertItem(1, "second");
    PostMessage(WM_TEST_STEP);
    return TRUE;
  }
  LRESULT OnStep(WPARAM, LPARAM) {
    // Paints the dialog and all its children at once, so that the pixels read below are final and
    // not waiting in the queue.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
    // The point lies within the first item, which MeasureItem made 18 pixels high.
    m_listPixel = CClientDC(&m_list).GetPixel(5, 5);
    m_picturePixel = CClientDC(&m_picture).GetPixel(5, 5);
    CRect rect;
    m_label.GetClientRect(&rect);
    m_labelPixel = CClientDC(&m_label).GetPixel(rect.right - 2, rect.bottom - 2);
    m_backgroundPixel = CClientDC(this).GetPixel(2, 2);

    // Inserting the rows may have caused notifications as well; only those of the selection below
    // should count. The dialog's own counter is not reset and so covers the inserts too.
    m_report.m_changed.clear();
    m_report.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    // BM_CLICK is sent, so each click has been delivered to its handler before the next one
    // starts.
    for (int nID : {IDC_BUTTON1, IDC_BUTTON2, IDC_BUTTON3}) GetDlgItem(nID)->SendMessage(BM_CLICK);
    m_pingResult = SendMessage(g_msgPing, 5, 6);
    // The handle is kept because UnsubclassWindow takes it away from the object. The control
    // itself lives on, but the permanent map must no longer know it.
    HWND hLabel = m_label.m_hWnd;
    m_bUnsubclassed = m_label.UnsubclassWindow() == hLabel && CWnd::FromHandlePermanent(hLabel) == nullptr;
    EndDialog(IDCANCEL);
    return 0;
  }
  void OnButton(UINT nID) { m_rangeClicks.push_back(nID); }
  void OnButton1() { m_nParentSawButton1++; }
  void OnReportChanged(NMHDR*, LRESULT*) { m_nParentSawItemChange++; }
  // With 5 and 6 this gives 5 * 10 + 6 = 56, which shows that both parameters and the result get
  // through.
  LRESULT OnPing(WPARAM wParam, LPARAM lParam) { return wParam * 10 + lParam; }
  DECLARE_MESSAGE_MAP()
};

// Button 1 matches both its own entry and the range. Neither may run for it, because the button's
// object takes the click first.
BEGIN_MESSAGE_MAP(COwnerDrawDialog, CDialog)
  ON_MESSAGE(WM_TEST_STEP, OnStep)
  ON_BN_CLICKED(IDC_BUTTON1, OnButton1)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_BUTTON1, IDC_BUTTON3, OnButton)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_REPORT, OnReportChanged)
  ON_REGISTERED_MESSAGE(g_msgPing, OnPing)
END_MESSAGE_MAP()

TEST(Reflection, OwnerDrawItemsAreDrawnByTheControlsObjectAndASubclassedStaticPaints) {
  TheApp();
  testkit::DialogWatcher watcher(AnswerMessageBoxes);
  COwnerDrawDialog dlg;
  ASSERT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_list.m_nMeasured, 3);
  EXPECT_FALSE(dlg.m_list.m_drawn.empty());
  EXPECT_EQ(dlg.m_listPixel, RGB(0, 128, 0));
  // A combo box may also ask for the height of its selection field, hence at least three and not
  // exactly three.
  EXPECT_GE(dlg.m_combo.m_nMeasured, 3);
  EXPECT_FALSE(dlg.m_combo.m_drawn.empty());
  EXPECT_GE(dlg.m_picture.m_nPaints, 1);
  EXPECT_EQ(dlg.m_picturePixel, RGB(0, 0, 255));
}

TEST(Reflection, ColoursNotificationsAndClicksGoToTheControlThatSentThem) {
  TheApp();
  testkit::DialogWatcher watcher(AnswerMessageBoxes);
  // Dialog backgrounds in the application's colour while the setting lasts.
  TheApp().SetDialogBkColor(RGB(0, 255, 255));
  COwnerDrawDialog dlg;
  INT_PTR nResult = dlg.DoModal();
  // The colour brush belongs to the module state, which outlives this test. It is released after
  // the dialog has gone and before any assertion can leave the test early.
  AFX_MODULE_STATE* pState = AfxGetModuleState();
  DeleteObject(pState->m_hDlgBkBrush);
  pState->m_hDlgBkBrush = nullptr;
  ASSERT_EQ(nResult, IDCANCEL);

  EXPECT_GE(dlg.m_label.m_nAsked, 1);
  EXPECT_EQ(dlg.m_labelPixel, RGB(255, 0, 0));
  EXPECT_EQ(dlg.m_backgroundPixel, RGB(0, 255, 255));
  // The list handled its own notification; the dialog's handler for it stayed quiet.
  EXPECT_FALSE(dlg.m_report.m_changed.empty());
  EXPECT_EQ(dlg.m_nParentSawItemChange, 0);
  // Button 1 handled its own click; the range handler got the other two.
  EXPECT_EQ(dlg.m_button1.m_nClicked, 1);
  EXPECT_EQ(dlg.m_nParentSawButton1, 0);
  EXPECT_EQ(dlg.m_rangeClicks, (std::vector<UINT>{IDC_BUTTON2, IDC_BUTTON3}));
  EXPECT_EQ(dlg.m_pingResult, 56);
  EXPECT_TRUE(dlg.m_bUnsubclassed);
}

}  // namespace
