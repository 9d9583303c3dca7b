// The Text dialog: a text's content, font, colour and alignments, in its full
// layout (opened by a text object) or a reduced font-and-colour layout. It
// only edits its members: the caller fills them and reads them after OK.
#pragma once

#include "fontlist.h"
#include "framework.h"
#include "pickers.h"
#include "skin.h"

class CTextDlg : public CSkinDialog {
 public:
  // pFontList: the families offered (the main frame's list when NULL, or a
  // list of the display's fonts made for the dialog when there is none).
  CTextDlg(CWnd* pParent, BOOL bLayout, CFontList* pFontList = nullptr, const HGLOBAL* pSkin = nullptr);
  ~CTextDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // The size typed into the size field is at most this many points.
  enum { kMaxFontSize = 1638 };

  CString m_strText;
  int m_nHAlign;
  int m_nVAlign;
  int m_nColorIndex;
  BOOL m_bAdjustFontSize;
  LOGFONTA m_logFont;
  int m_nKind;
  int m_nCalFlags;
  WORD m_wYear;
  WORD m_wMonth;
  BOOL m_bLayout;
  // The Attribute button, which edits the date part, year, month and calendar
  // flags, is offered in design mode.
  BOOL m_bDesignMode;

  CFontPreview m_sample;
  CColorCombo m_colorCombo;
  CComboBox m_faceCombo;
  CComboBox m_sizeCombo;
  CEdit m_edit;
  CSkinButton m_groupHorizontal;
  CSkinButton m_groupVertical;

 protected:
  void RepaintSample();
  void OnColorChange();
  void OnFaceChange();
  void OnSizeChange();
  void OnSizeEdit();
  void OnBold();
  void OnItalic();
  void OnUnderline();
  void OnStrikeOut();
  void OnAttribute();
  DECLARE_MESSAGE_MAP()

 private:
  CFontList* m_pFontList;
  CFontList* m_pOwnFontList;
};
