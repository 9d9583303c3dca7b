// The bitmap skin of the send and source dialogs: a tiled background and tiled
// owner-drawn buttons, read from files beside the program.
#pragma once

#include "framework.h"

// The dialog class both skinned dialogs derive from: it loads the three skin
// files with the object, erases and colours with them, draws the buttons, refuses
// Close while busy and opens the read-me on command 2019.
class CPackSkinDlg : public CDialog {
 public:
  CPackSkinDlg(UINT nIDTemplate, CWnd* pParentWnd);
  ~CPackSkinDlg() override;

  BOOL m_bBusy;

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;

  BOOL HasBackground() const { return m_hBackground != nullptr; }
  // Repaints the dialog behind a control whose look depends on the background.
  void RepaintBehind(int nID);

  BOOL OnEraseBkgnd(CDC* pDC);
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  void OnReadme();
  DECLARE_MESSAGE_MAP()

 private:
  HBITMAP m_hBackground;   // "DLG_PAT.BMP"
  HBITMAP m_hButtonUp;     // "BTN_PATU.BMP"
  HBITMAP m_hButtonDown;   // "BTN_PATD.BMP"
};

// Covers `rect` of `pDC` with copies of `hBitmap` edge to edge from its top-left corner.
void TileBitmap(CDC* pDC, HBITMAP hBitmap, const RECT& rect);
