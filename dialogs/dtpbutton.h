// Picture buttons of the gallery dialogs and the page status bar, and the one
// yellow tip window they share. While the mouse rests on a button the button
// holds the mouse capture and the tip shows the part of the button's caption
// after its last line feed; any key stroke of the thread takes the tip away.
#pragma once

#include "framework.h"

// Timer of the tip's first appearance, and its period.
enum { kBubbleTimer = 2010, kBubbleDelay = 100 };
// How long each tip display holds the thread before the tip is placed.
enum { kBubbleSettle = 200 };
// The frame's status-bar text message and its idle text.
enum { kSetMessageString = 0x362, kIdleMessage = 0xE001 };

class CBubble : public CWnd {
 public:
  CBubble();

  // Registers the window class and creates the shared font on first use, and
  // creates the hidden popup window.
  BOOL Create();
  // Shows `text` at (x, y) for tip id `id`: at once when a tip is already on
  // show in this hover sequence, else when the timer runs out.
  void Show(int x, int y, LPCSTR lpszText, UINT nID);
  void Hide();
  // Hides and starts a new hover sequence.
  void Reset();
  BOOL DestroyWindow() override;
  // The size the tip takes for `text` (the text's width plus borders by the
  // tip's height).
  CSize SizeFor(LPCSTR lpszText);

  static CString s_strClass;
  static int s_nHeight;
  static HFONT s_hFont;

  BOOL m_bCreated;
  BOOL m_bShowing;
  int m_nTimerState;  // 1 while the timer runs, -1 otherwise
  UINT m_nMessageId;
  HWND m_hWndOwner;   // receives the status texts

 protected:
  void Notify(WPARAM wParam);
  void OnPaint();
  LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
  void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()
};

class CDtpButton : public CButton {
 public:
  // Either picture name may be NULL; each picture is loaded from the
  // program's pictures when it is first drawn, and freed with the button.
  explicit CDtpButton(LPCSTR lpszNormal = nullptr, LPCSTR lpszPressed = nullptr);
  ~CDtpButton() override;
  CDtpButton(const CDtpButton&) = delete;
  CDtpButton& operator=(const CDtpButton&) = delete;

  // The button window; the tip window is made with the first tip shown. Pass
  // WS_CHILD | WS_VISIBLE | BS_OWNERDRAW.
  BOOL Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The pressed picture while the down flag is set, else the normal one.
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  // The tip id at a client point: the button's own id everywhere.
  virtual int TipHitTest(CPoint point);
  // The caption's part after its last line feed (the whole caption without one).
  CString TipText() const;

  // The pictures, read by their names at the first call (NULL when a file is
  // missing or unreadable, and not looked for again).
  HGLOBAL NormalPicture();
  HGLOBAL PressedPicture();

  HGLOBAL m_hNormal;
  HGLOBAL m_hPressed;
  int m_bDown;

  // The state the buttons share.
  static CBubble& Bubble();
  static HHOOK HookHandle();
  static int ButtonCount();
  static BOOL IsTracking();
  static int CurrentTipId();

 protected:
  void ShowTip();
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnCancelMode();
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CString m_strNormal, m_strPressed;  // the pictures not read yet
};
