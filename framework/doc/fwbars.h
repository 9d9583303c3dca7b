// Control bars along a frame's edges; the status bar with its panes, whose texts and
// states come from command-update handlers while the program is idle.
#pragma once

#include <vector>

#include "wnd/fwctrl.h"

#define AFX_IDW_STATUS_BAR 0xE801
// Bar styles: the side a bar lies on, the sides it may dock to, and its behaviour.
#define CBRS_ALIGN_LEFT 0x1000
#define CBRS_ALIGN_TOP 0x2000
#define CBRS_ALIGN_RIGHT 0x4000
#define CBRS_ALIGN_BOTTOM 0x8000
#define CBRS_ALIGN_ANY 0xF000
#define CBRS_LEFT CBRS_ALIGN_LEFT
#define CBRS_TOP CBRS_ALIGN_TOP
#define CBRS_RIGHT CBRS_ALIGN_RIGHT
#define CBRS_BOTTOM CBRS_ALIGN_BOTTOM
#define CBRS_TOOLTIPS 0x0010
#define CBRS_FLYBY 0x0020
#define CBRS_FLOAT_MULTI 0x0040
#define CBRS_SIZE_DYNAMIC 0x0400
#define CBRS_BORDER_BOTTOM 0x0800
// Where DockControlBar puts a bar (0: the first side the bar may dock to).
#define AFX_IDW_DOCKBAR_TOP 0xE81B
#define AFX_IDW_DOCKBAR_LEFT 0xE81C
#define AFX_IDW_DOCKBAR_RIGHT 0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81E
// Pane styles of a status bar.
#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS 0x0100
#define SBPS_POPOUT 0x0200
#define SBPS_OWNERDRAW 0x1000
#define SBPS_DISABLED 0x04000000
#define SBPS_STRETCH 0x08000000

class CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)
 public:
  CControlBar();
  // Runs the command-update handlers of the bar's items through pTarget's route.
  virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;
  // The bar's height (a top or bottom bar) for the frame's layout.
  virtual int CalcHeight();
  DWORD GetBarStyle() const { return m_dwBarStyle; }
  void SetBarStyle(DWORD dwStyle) { m_dwBarStyle = dwStyle; }
  // The sides (CBRS_ALIGN_*) the bar may be docked to.
  void EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY; }
  BOOL IsFloating() const { return m_pFloatWnd != nullptr; }
  // The side changed (top and bottom lay out a row, left and right a column).
  virtual void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) {}

  DWORD m_dwBarStyle;
  DWORD m_dwDockStyle;
  CFrameWnd* m_pDockSite;  // the frame the bar belongs to, docked or floating
  CWnd* m_pFloatWnd;       // the small window it floats in, or NULL

 protected:
  // Whether a press at this client point picks the bar up (a bar that may dock is
  // dragged by any point that is not one of its items).
  virtual BOOL IsDragHandle(CPoint point) { return TRUE; }
  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  // Dragging the bar: pressed on a handle, moved at least the system's drag
  // distance, released where it docks or floats.
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnCaptureChanged(CWnd* pWnd);
  BOOL m_bDragging = FALSE;
  CPoint m_ptGrab;  // where the bar was picked up, in its client coordinates
  DECLARE_MESSAGE_MAP()
};

class CStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CStatusBar)
 public:
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
  // One pane per id, its width from the string of that id (ID_SEPARATOR: a pane
  // that takes the rest of the width).
  BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);

  int CommandToIndex(UINT nIDFind) const;
  UINT GetItemID(int nIndex) const;
  void GetItemRect(int nIndex, LPRECT lpRect) const;
  void GetPaneText(int nIndex, CString& rString) const;
  CString GetPaneText(int nIndex) const;
  BOOL SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate = TRUE);
  void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
  void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
  UINT GetPaneStyle(int nIndex) const;
  void SetPaneStyle(int nIndex, UINT nStyle);

  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  int CalcHeight() override;

 protected:
  struct Pane {
    UINT nID;
    UINT nStyle;
    int cxText;
    CString strText;
  };
  std::vector<Pane> m_panes;
  void UpdateParts();
  void ShowPaneText(int nIndex);
  void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};

#define AFX_IDW_TOOLBAR 0xE800
// The resource type of a tool bar's layout: WORD version (1), WORD button width,
// WORD button height, WORD count, then the command id of each item (0: a separator).
#define RT_TOOLBAR MAKEINTRESOURCEA(241)

// A row of picture buttons along the top of the frame, from a tool bar resource and
// the bitmap of the same id; tooltips come from the second line of each command's string.
class CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)
 public:
  ~CToolBar() override;
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
  // FALSE when the resource is missing or malformed, or its bitmap is missing.
  BOOL LoadToolBar(UINT nIDResource);
  BOOL SetButtons(const UINT* lpIDArray, int nIDCount);

  int GetCount() const { return (int)SendMessage(TB_BUTTONCOUNT); }
  int CommandToIndex(UINT nIDFind) const { return (int)SendMessage(TB_COMMANDTOINDEX, nIDFind); }
  UINT GetItemID(int nIndex) const;
  void GetItemRect(int nIndex, LPRECT lpRect) const { SendMessage(TB_GETITEMRECT, nIndex, (LPARAM)lpRect); }
  void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
  void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
  UINT GetButtonStyle(int nIndex) const;
  void SetButtonStyle(int nIndex, UINT nStyle);

  // Button and picture sizes; the pictures of a bitmap resource in place of the
  // others. The resource's table colours black, dark grey, light grey and white
  // become the system's button colours, light grey being the buttons' face, so
  // that a greyed button is drawn from its picture's shape.
  void SetSizes(SIZE sizeButton, SIZE sizeImage);
  BOOL LoadBitmap(UINT nIDResource);

  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  int CalcHeight() override;
  // The width a bar on the left or right needs.
  int CalcWidth();
  void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) override;

 protected:
  // Buttons are pressed, not dragged; the bar's free space and its separators drag it.
  BOOL IsDragHandle(CPoint point) override;
  CSize m_sizeImage;
  HIMAGELIST m_hImageList = nullptr;  // the pictures LoadBitmap gave the bar
};
