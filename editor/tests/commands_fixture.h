// The view's commands driven as the menus and keys drive them: an editor frame
// whose view answers the Frame Attribute dialog, the clipboard's failure
// messages, the context menu and the page-picture factory as a test says,
// objects that count themselves, and the page's bytes as the file stores them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cmdundo.h"
#include "docres.h"
#include "drawgroup.h"
#include "drawline.h"
#include "drawpoly.h"
#include "drawrect.h"
#include "dtptool.h"
#include "graphprop.h"
#include "undo.h"
#include "view_harness.h"

namespace commandtest {

// A shape that counts its live instances, so that ownership can be seen.
class CCountedRect : public CDrawRect {
  DECLARE_SERIAL(CCountedRect)
 public:
  static int live;
  CCountedRect() { live++; }
  explicit CCountedRect(const CRect& rect) : CDrawRect(&rect, kShapeRectangle, 16, 16, 0.25f) { live++; }
  ~CCountedRect() override { live--; }
  CDtpObj* Clone(CDtpPage* pPage) override {
    auto* pClone = new CCountedRect(m_rect);
    pClone->m_lineStyle = m_lineStyle;
    pClone->m_fillStyle = m_fillStyle;
    if (pPage != nullptr) pPage->AddObject(pClone);
    return pClone;
  }
};

// A picture of a frame kind; a label cell of a sticker sheet is locked.
class CTestPicture : public CDrawRect, public CPictureObj {
  DECLARE_SERIAL(CTestPicture)
 public:
  static int live;
  CTestPicture() : CTestPicture(CRect(0, 0, 10, 10), 0) {}
  CTestPicture(const CRect& rect, int nFrameKind) : CDrawRect(&rect, kShapeRectangle, 16, 16, 0.25f), m_nKind(nFrameKind) {
    live++;
  }
  ~CTestPicture() override { live--; }
  int GetFrameKind() const override { return m_nKind; }
  BOOL HitTestPicture(POINT) override { return TRUE; }
  BOOL IsLabelCell() const override { return m_bCell; }
  void SetLabelCell(int nShape) override {
    m_bCell = TRUE;
    m_nCellShape = nShape;
  }
  void ClearLabelCell() override { m_bCell = FALSE; }
  void CopyCaptionFrom(CPictureObj* pOther) override { m_strCaption = static_cast<CTestPicture*>(pOther)->m_strCaption; }
  BOOL IsLocked() override { return m_bCell; }
  BOOL OnOpen(CDtpViewBase*, BOOL bNew) override {
    opened.push_back(bNew);
    return acceptOpen;
  }
  CDtpObj* Clone(CDtpPage* pPage) override {
    auto* pClone = new CTestPicture(m_rect, m_nKind);
    pClone->m_bCell = m_bCell;
    pClone->m_nCellShape = m_nCellShape;
    pClone->m_strCaption = m_strCaption;
    if (pPage != nullptr) pPage->AddObject(pClone);
    return pClone;
  }
  int m_nKind;
  BOOL m_bCell = FALSE;
  int m_nCellShape = -1;
  CString m_strCaption;
  std::vector<BOOL> opened;
  BOOL acceptOpen = TRUE;
};

// An object whose dialog the test answers.
class CDialogObj : public CDrawRect {
  DECLARE_DYNCREATE(CDialogObj)
 public:
  static BOOL accept;
  static int opened;
  BOOL OnOpen(CDtpViewBase*, BOOL) override {
    opened++;
    return accept;
  }
};

// The view with its dialogs and messages answered by the test.
class CCommandTestView : public CDtpView {
  DECLARE_DYNCREATE(CCommandTestView)
 public:
  using CDtpView::PrepareContextMenu;
  // What the Frame Attribute dialog answers (nothing: IDCANCEL); the dialog
  // as the command filled it is kept.
  std::function<INT_PTR(CGraphPropertyDlg&)> answerDialog;
  CGraphPropertyDlg* lastDialog = nullptr;
  int dialogsRun = 0;
  std::vector<UINT> failures;
  BOOL realDialog = FALSE;  // run the real dialog (a watcher answers it)
  BOOL realMessages = FALSE;
  std::vector<std::pair<UINT, BOOL>> contextItems;  // id and enabled state of the tracked popup
  int contextShown = 0;
  // The page-picture factory: frame kinds the program can make, as the
  // picture objects will.
  BOOL picturesAvailable = FALSE;
  BOOL refusePictures = FALSE;  // the new pictures' dialogs are cancelled
  std::vector<CTestPicture*> pictures;

 protected:
  INT_PTR RunGraphPropertyDialog(CGraphPropertyDlg& dialog) override {
    dialogsRun++;
    if (realDialog) return CDtpView::RunGraphPropertyDialog(dialog);
    INT_PTR result = answerDialog ? answerDialog(dialog) : IDCANCEL;
    return result;
  }
  void ReportClipboardFailure(UINT nIDPrompt) override {
    failures.push_back(nIDPrompt);
    if (realMessages) CDtpView::ReportClipboardFailure(nIDPrompt);
  }
  void TrackContextMenu(CMenu* pPopup, CPoint) override {
    contextShown++;
    contextItems.clear();
    for (UINT i = 0; i < pPopup->GetMenuItemCount(); i++) {
      UINT nState = pPopup->GetMenuState(i, MF_BYPOSITION);
      contextItems.push_back({pPopup->GetMenuItemID((int)i), (nState & (MF_GRAYED | MF_DISABLED)) == 0});
    }
  }
  CDtpObj* CreatePagePicture(int nFrameKind) override {
    if (!picturesAvailable) return nullptr;
    auto* pPicture = new CTestPicture(CRect(0, 0, 10, 10), nFrameKind);
    pPicture->acceptOpen = !refusePictures;
    pictures.push_back(pPicture);
    return pPicture;
  }
};

// The command-update handler's answer for a command, as a menu or a button gets it.
class CRecordingCmdUI : public CCmdUI {
 public:
  explicit CRecordingCmdUI(UINT nId) { m_nID = nId; }
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    enabled = bOn;
  }
  void SetCheck(int nCheck) override { checked = nCheck; }
  void SetRadio(BOOL bOn) override { checked = bOn; }
  void SetText(LPCSTR lpszText) override { text = lpszText; }
  BOOL enabled = TRUE;  // a command nobody greys is enabled
  int checked = -1;
  CString text;
};

inline CRecordingCmdUI UpdateOf(CFrameWnd* pFrame, UINT nId) {
  CRecordingCmdUI state(nId);
  state.DoUpdate(pFrame, TRUE);
  return state;
}

// An editor frame (poster mode unless asked) with a test view, a 1000 x 800
// page at half size and an empty history.
class Commands : public testing::Test {
 public:
  explicit Commands(int nMode = kModePoster) : editor(nMode, RUNTIME_CLASS(CCommandTestView)) {}
  void SetUp() override {
    ASSERT_NE(editor.view, nullptr);
    view = static_cast<CCommandTestView*>(editor.view);
    doc = editor.doc;
    frame = editor.frame;
    page = view->GetCurrentPage();
    ASSERT_NE(page, nullptr);
    page->SetSize(1000, 800);
    editor.SizeView(900, 700);
    view->SetZoom(0.5f);
    viewharness::PumpIdle(20);
    CDtpTool::c_nMode = 0;
    LoadUndoNames();  // as the application's start-up does
    doc->m_undo.Reset();
    CCountedRect::live = 0;
    CTestPicture::live = 0;
  }
  void TearDown() override {
    ::ReleaseCapture();
    CDtpTool::c_nMode = 0;
  }

  // A menu command or key, as the frame receives it.
  void Command(UINT nId) {
    frame->SendMessage(WM_COMMAND, nId);
    viewharness::PumpIdle(0);
  }
  CRecordingCmdUI State(UINT nId) { return UpdateOf(frame, nId); }

  template <class T>
  T* Add(T* pObj) {
    page->AddObject(pObj);
    return pObj;
  }
  CDrawRect* AddShape(const CRect& rect, int nShape = kShapeRectangle) {
    return Add(new CDrawRect(&rect, nShape, 20, 20, 0.25f));
  }
  // Every object gone, the history empty (the selection first: it points at them).
  void ClearPage() {
    view->m_selection.RemoveAll();
    page->DeleteObjects();
    doc->m_undo.Reset();
  }
  void SelectOnly(std::initializer_list<CDtpObj*> objects) {
    view->Select(nullptr);
    for (CDtpObj* pObj : objects) view->Select(pObj, TRUE);
  }
  CDtpObj* ObjectAt(int n) {
    POSITION pos = page->m_objects.FindIndex(n);
    return pos != nullptr ? static_cast<CDtpObj*>(page->m_objects.GetAt(pos)) : nullptr;
  }
  std::vector<CDtpObj*> Objects(const CObList& list) {
    std::vector<CDtpObj*> out;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) out.push_back(static_cast<CDtpObj*>(list.GetNext(pos)));
    return out;
  }
  // The page's record and objects as the document file stores them.
  std::string PageBytes() {
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      ar.m_pDocument = doc;
      page->Serialize(ar);
    }
    std::string out(file.GetLength(), '\0');
    file.SeekToBegin();
    if (!out.empty()) file.Read(&out[0], (UINT)out.size());
    return out;
  }
  CUndoAction* CurrentAction() {
    CUndoManager& undo = doc->m_undo;
    return undo.m_posCurrent != nullptr ? static_cast<CUndoAction*>(undo.m_actions.GetAt(undo.m_posCurrent)) : nullptr;
  }

  viewharness::Editor editor;
  CCommandTestView* view = nullptr;
  CDtpDocument* doc = nullptr;
  CMainFrame* frame = nullptr;
  CDtpPage* page = nullptr;
};

}  // namespace commandtest
