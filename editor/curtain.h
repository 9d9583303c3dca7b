// The black full-screen curtain behind the layout gallery of File New: a
// window that covers the desktop while the gallery runs, never takes the
// focus, and keeps the main frame's palette realised.
#pragma once

#include "flows_res.h"
#include "framework.h"

class CBackdropWnd : public CDialog {
 public:
  // Created at once, hidden and disabled, without a parent.
  CBackdropWnd();
  ~CBackdropWnd() override;

  // Covers the whole screen.
  BOOL OnInitDialog() override;

 protected:
  void OnPaint();
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  BOOL OnQueryNewPalette();
  // Closing the curtain is its owner's business.
  void OnCancel() override {}
  void OnOK() override {}
  DECLARE_MESSAGE_MAP()
};
