// The page status bar: the message pane, the page-name pane and, in card mode,
// three picture buttons that show the front, inside and back page.
#pragma once

#include "framework.h"

// A button drawn from a pair of packed-DIB pictures (normal and pressed); the
// pictures are loaded by name from the program's pictures and freed with the
// button. "Disabled" is the frame's view of the button: its page is showing or
// the document has no such page.
class CPageButton : public CButton {
 public:
  CPageButton(LPCSTR lpszPicture, LPCSTR lpszPressed);
  ~CPageButton() override;
  CPageButton(const CPageButton&) = delete;
  CPageButton& operator=(const CPageButton&) = delete;

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void SetDisabled(BOOL bDisabled);

  HGLOBAL m_hPicture;
  HGLOBAL m_hPressed;
  BOOL m_bDisabled;
};

class CPageStatusBar : public CStatusBar {
 public:
  CPageStatusBar();

  BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);
  // The three buttons, shown (the view is active) or hidden.
  void ShowPageButtons(BOOL bShow);
  CPageButton* ButtonOf(UINT nID);

  CPageButton m_front;
  CPageButton m_inside;
  CPageButton m_back;

 protected:
  void OnSize(UINT nType, int cx, int cy);
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  // A click on a page button goes to the frame as its command.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()
};
