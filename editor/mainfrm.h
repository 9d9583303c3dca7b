// The editor's only top-level window: the window class a second start finds,
// the tool bar and page status bar trimmed to the application mode, the
// 256-colour palette every skinned window realises, the font family list, the
// background picture around the page and the mode's word in the title.
#pragma once

#include "framework.h"
#include "pagebar.h"

class CDtpView;

class CMainToolBar : public CToolBar {};

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  CMainFrame();
  ~CMainFrame() override;

  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  void RecalcLayout(BOOL bNotify = TRUE) override;
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;

  CDtpView* GetDtpView() const;
  CPalette* GetPalette() const { return m_pPalette; }
  HGLOBAL GetBackground() const { return m_hBackground; }
  CPageStatusBar& GetPageStatusBar() { return m_wndStatusBar; }

  CPalette* m_pPalette;
  HGLOBAL m_hBackground;  // "backgrnd.bmp", or NULL
  CMainToolBar m_wndToolBar;
  CPageStatusBar m_wndStatusBar;

 protected:
  int OnCreate(LPCREATESTRUCT lpcs);
  void OnDestroy();
  BOOL OnQueryNewPalette();
  void OnPaletteChanged(CWnd* pFocusWnd);
  // Realises the palette in the frame; TRUE when any colour changed.
  BOOL RealizeFramePalette(BOOL bBackground);
  void TrimMenus();
  // The palette made, and handed to the skinned windows (SetSkinPalette);
  // taken back and deleted.
  BOOL CreatePalette();
  void DropPalette();

  void ShowPage(int nPage);
  void OnFrontPage() { ShowPage(0); }
  void OnInnerPage() { ShowPage(1); }
  void OnBackPage() { ShowPage(2); }
  void UpdatePageButton(CCmdUI* pCmdUI, int nPage);
  void OnUpdateFrontPage(CCmdUI* pCmdUI) { UpdatePageButton(pCmdUI, 0); }
  void OnUpdateInnerPage(CCmdUI* pCmdUI) { UpdatePageButton(pCmdUI, 1); }
  void OnUpdateBackPage(CCmdUI* pCmdUI) { UpdatePageButton(pCmdUI, 2); }
  // View Toolbar: the tool bar shown or hidden.
  void OnViewToolbar();
  void OnUpdateViewToolbar(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};

