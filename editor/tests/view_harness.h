// The editor's frame and view inside a test program: the application object,
// a message pump that also runs idle work, and one frame of the editor made by
// File New in an application mode.
#pragma once

#include <gtest/gtest.h>

#include "appcore.h"
#include "dtpapp.h"
#include "dtpdoc.h"
#include "dtpview.h"
#include "editor_res.h"
#include "fontlist.h"
#include "mainfrm.h"
#include "testkit.h"

namespace viewharness {

class CViewTestApp : public CDtpApp {
 public:
  using CDtpApp::OnFileNew;
  // A new sticker document gets its page without the Sticker Setting sheet,
  // which the tests of the view do not answer.
  BOOL RunStickerSheet(CDtpDocument* pDoc, CDtpPage*) override {
    pDoc->CreatePagesForPrinter(m_bDesignMode);
    pDoc->UpdateAllViews(nullptr, kHintGeometry);
    return TRUE;
  }
};

inline CViewTestApp& TheApp() {
  static CViewTestApp app;
  static bool bInit = AfxWinInit(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOW);
  // OLE as the application starts it (the clipboard commands need it).
  static bool bOle = AfxOleInit();
  (void)bInit;
  (void)bOle;
  return app;
}

inline void PumpIdle(DWORD ms) {
  CViewTestApp& app = TheApp();
  DWORD end = GetTickCount() + ms;
  do {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (msg.message == WM_QUIT) {
        PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        continue;
      }
      app.PumpMessage();
    }
    LONG lCount = 0;
    while (app.OnIdle(lCount++)) {
    }
    Sleep(5);
  } while ((LONG)(GetTickCount() - end) < 0);
}

// One frame of the editor in an application mode, made by File New, with a view
// whose client area has the asked size.
class Editor {
 public:
  explicit Editor(int nMode, CRuntimeClass* pViewClass = RUNTIME_CLASS(CDtpView)) {
    CViewTestApp& app = TheApp();
    g_strProgDir = (testkit::InstallDir() + "\\").c_str();
    app.m_nMode = nMode;
    app.AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CDtpDocument), RUNTIME_CLASS(CMainFrame),
                                              pViewClass));
    app.OnFileNew();
    frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    if (frame == nullptr) return;
    view = frame->GetDtpView();
    doc = view != nullptr ? view->GetDocument() : nullptr;
    frame->SetForegroundWindow();
    PumpIdle(50);
  }
  ~Editor() {
    CViewTestApp& app = TheApp();
    if (doc != nullptr) doc->SetModifiedFlag(FALSE);
    if (app.m_pMainWnd != nullptr) app.m_pMainWnd->SendMessage(WM_CLOSE);
    app.AddDocTemplate(nullptr);
    PumpIdle(20);
    EXPECT_EQ(g_pFontList, nullptr);  // gone with the frame
  }
  // Makes the view's client area cx x cy pixels.
  void SizeView(int cx, int cy) {
    CRect frameRect, viewClient;
    frame->GetWindowRect(&frameRect);
    view->GetClientRect(&viewClient);
    frame->SetWindowPos(nullptr, 0, 0, frameRect.Width() + cx - viewClient.Width(),
                        frameRect.Height() + cy - viewClient.Height(), SWP_NOZORDER | SWP_NOMOVE);
    view->GetClientRect(&viewClient);
    // Scroll bars take their room too: one more turn settles them.
    if (viewClient.Width() != cx || viewClient.Height() != cy) {
      frame->GetWindowRect(&frameRect);
      frame->SetWindowPos(nullptr, 0, 0, frameRect.Width() + cx - viewClient.Width(),
                          frameRect.Height() + cy - viewClient.Height(), SWP_NOZORDER | SWP_NOMOVE);
    }
    PumpIdle(30);
  }
  CMainFrame* frame = nullptr;
  CDtpView* view = nullptr;
  CDtpDocument* doc = nullptr;
};

}  // namespace viewharness
