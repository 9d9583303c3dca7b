// The file dialog's hook: the object hears the dialog start and the selection
// change, can read the selected path while the dialog runs, and gets the chosen
// file afterwards; its child keeps the system's colours.
#include <gtest/gtest.h>

#include <string>

#include "testkit.h"
#include "wnd_test_res.h"
#include "wnd_testkit.h"

#include <dlgs.h>

namespace {

const UINT WM_TEST_STEP = WM_APP + 1;

class CWatchedFileDialog : public CFileDialog {
 public:
  CWatchedFileDialog() : CFileDialog(TRUE, "toy", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "Toy Files (*.toy)|*.toy||") {}
  int m_nInitDone = 0;
  std::vector<std::string> m_selected;  // GetPathName at each selection change

 protected:
  void OnInitDone() override {
    m_nInitDone++;
    PostMessage(WM_TEST_STEP);
  }
  void OnFileNameChange() override { m_selected.push_back(std::string(GetPathName())); }
  LRESULT OnStep(WPARAM wParam, LPARAM) {
    HWND hDialog = ::GetParent(m_hWnd);
    if (wParam == 0) {
      // Select the first file in the dialog's list as a click would.
      HWND hView = FindWindowExA(hDialog, nullptr, "SHELLDLL_DefView", nullptr);
      HWND hList = hView != nullptr ? FindWindowExA(hView, nullptr, "SysListView32", nullptr) : nullptr;
      if (hList != nullptr) {
        LVITEMA item = {};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageA(hList, LVM_SETITEMSTATE, 0, (LPARAM)&item);
      }
      PostMessage(WM_TEST_STEP, 1);
    } else {
      ::PostMessageA(hDialog, WM_COMMAND, IDOK, 0);
    }
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CWatchedFileDialog, CFileDialog)
  ON_MESSAGE(WM_TEST_STEP, OnStep)
END_MESSAGE_MAP()

TEST(FileDialog, HookSeesTheSelectionChangeAndTheChosenFileComesBack) {
  TheApp();
  testkit::DialogWatcher watcher([](const testkit::SeenDialog& d) { return d.title == "Toy" ? IDOK : 0; });
  std::string folder = testkit::JoinPath(testkit::TestOut(), "picker");
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string file = testkit::JoinPath(folder, "only.toy");
  ASSERT_TRUE(testkit::WriteFile(file, "x"));

  CWatchedFileDialog dlg;
  dlg.m_ofn.lpstrInitialDir = folder.c_str();
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_nInitDone, 1);
  ASSERT_FALSE(dlg.m_selected.empty());
  EXPECT_EQ(dlg.m_selected.back(), file);
  EXPECT_EQ(std::string(dlg.GetPathName()), file);
  EXPECT_STREQ(dlg.GetFileName(), "only.toy");
  EXPECT_STREQ(dlg.GetFileExt(), "toy");
  EXPECT_STREQ(dlg.GetFileTitle(), "only");
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

}  // namespace

namespace {

TEST(ColorDialog, OkGivesBackTheColourItStartedWith) {
  TheApp();
  testkit::DialogWatcher watcher;  // presses OK
  CColorDialog dlg(RGB(12, 34, 56), CC_FULLOPEN);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetColor(), RGB(12, 34, 56));
  ASSERT_EQ(watcher.Seen().size(), 1u);
}

}  // namespace

namespace {

// A folder chooser on the old layout: OK takes the folder the lists stand in.
class CChooseFolder : public CFileDialog {
 public:
  CChooseFolder() : CFileDialog(TRUE, nullptr, nullptr, OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                                                         OFN_ENABLETEMPLATE, "All Files (*.*)|*.*||") {
    m_ofn.Flags &= ~OFN_EXPLORER;
    m_ofn.lpTemplateName = MAKEINTRESOURCEA(IDD_OLDSTYLE_BROWSE);
  }
  std::string m_folder;
  bool m_bAttached = false;

 protected:
  BOOL OnInitDialog() override {
    m_bAttached = m_hWnd != nullptr && GetDlgItem(1121) != nullptr;  // the dialog itself, not a child
    CFileDialog::OnInitDialog();
    PostMessage(WM_COMMAND, IDOK);
    return TRUE;
  }
  void OnOK() override {
    m_folder = std::string(GetFolderPath());
    ::EndDialog(m_hWnd, IDOK);
  }
};

TEST(FileDialog, OldLayoutWithATemplateChoosesAFolder) {
  TheApp();
  testkit::DialogWatcher watcher([](const testkit::SeenDialog& d) { return d.title == "Toy" ? IDOK : 0; });
  std::string folder = testkit::JoinPath(testkit::TestOut(), "chooser");
  CreateDirectoryA(folder.c_str(), nullptr);
  char szBefore[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, szBefore);
  CChooseFolder dlg;
  dlg.m_ofn.lpstrInitialDir = folder.c_str();
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(dlg.m_bAttached);
  EXPECT_EQ(CString(dlg.m_folder.c_str()).CompareNoCase(folder.c_str()), 0) << dlg.m_folder;
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  SetCurrentDirectoryA(szBefore);
}

}  // namespace

namespace {

// Asks the dialog's child what it paints its background and its labels with,
// while the application has a dialog background of its own, and cancels.
class CColourProbe : public CFileDialog {
 public:
  CColourProbe() : CFileDialog(TRUE) {}
  HBRUSH m_hDialogBrush = nullptr, m_hLabelBrush = nullptr;
  COLORREF m_crLabelBack = CLR_INVALID;

 protected:
  void OnInitDone() override {
    HWND hSystem = ::GetParent(m_hWnd);
    HWND hLabel = ::GetDlgItem(hSystem, stc3);  // "File name:", the system's own label
    HDC hDC = ::GetDC(m_hWnd);
    ::SetBkColor(hDC, RGB(1, 2, 3));
    m_hDialogBrush = (HBRUSH)::SendMessageA(m_hWnd, WM_CTLCOLORDLG, (WPARAM)hDC, (LPARAM)m_hWnd);
    m_hLabelBrush = (HBRUSH)::SendMessageA(m_hWnd, WM_CTLCOLORSTATIC, (WPARAM)hDC, (LPARAM)hLabel);
    m_crLabelBack = ::GetBkColor(hDC);
    ::ReleaseDC(m_hWnd, hDC);
    ::PostMessageA(hSystem, WM_COMMAND, IDCANCEL, 0);
  }
};

TEST(FileDialog, KeepsTheSystemsColoursUnderTheApplicationsDialogBackground) {
  TheApp();
  testkit::DialogWatcher watcher([](const testkit::SeenDialog&) { return 0; });
  TheApp().SetDialogBkColor(RGB(0, 255, 255));
  AFX_MODULE_STATE* pState = AfxGetModuleState();
  HBRUSH hAppBrush = pState->m_hDlgBkBrush;
  CColourProbe dlg;
  INT_PTR nResult = dlg.DoModal();
  DeleteObject(pState->m_hDlgBkBrush);
  pState->m_hDlgBkBrush = nullptr;
  ASSERT_EQ(nResult, IDCANCEL);
  ASSERT_NE(dlg.m_hDialogBrush, nullptr);
  EXPECT_NE(dlg.m_hDialogBrush, hAppBrush);
  EXPECT_NE(dlg.m_hLabelBrush, hAppBrush);
  EXPECT_NE(dlg.m_crLabelBack, RGB(0, 255, 255));
}

}  // namespace
