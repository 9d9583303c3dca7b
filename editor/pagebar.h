// The page status bar: the message pane, the page-name pane and, in card mode,
// three picture buttons that show the front, inside and back page.
#pragma once

#include "dtpbutton.h"
#include "framework.h"

// A picture button with its tip (normal and pressed pictures). "Disabled" is
// the frame's view of the button: its page is showing or the document has no
// such page; such a button shows its pressed picture.
class CPageButton : public CDtpButton {
 public:
  CPageButton(LPCSTR lpszPicture, LPCSTR lpszPressed);

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void SetDisabled(BOOL bDisabled);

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
