// The Caption dialog: a caption's text, font and colour, one of 21 shapes and
// one of 17 preset effects or a custom one, with a preview that draws a sample
// caption from the current settings. Changing any single effect setting turns
// a preset into a custom effect starting from the preset's values.
#pragma once

#include "fontlist.h"
#include "framework.h"
#include "pickers.h"
#include "skin.h"

class CCaptionDlg;

// Draws "ABC" (or three Chinese characters in a Chinese character set) as a
// caption with the dialog's current settings.
class CCaptionPreview : public CStatic {
 public:
  ~CCaptionPreview() override;
  CCaptionDlg* m_pDialog = nullptr;

 protected:
  void OnPaint();
  DECLARE_MESSAGE_MAP()
};

class CCaptionDlg : public CSkinDialog {
 public:
  CCaptionDlg(CWnd* pParent, CFontList* pFontList = nullptr, const HGLOBAL* pSkin = nullptr);
  ~CCaptionDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  // Selects "Customize Effect" and makes the effect a custom one.
  void SwitchToCustom();

  enum { kCustomRow = 17 };

  int m_nFontColor, m_nBlendColor, m_nLastColor, m_nShadowColor, m_nOutlineColor;
  BOOL m_bOutline, m_bLastColor;
  int m_nShadowKind;
  int m_nBlendKind;
  CString m_strText;
  int m_nShadowPosition;
  int m_nEffect;
  int m_nShape;
  LOGFONTA m_logFont;
  int m_nDatePart;
  WORD m_wYear, m_wMonth;
  // The custom effect kept while a preset is chosen: blend kind, blend colour,
  // last colour, last colour flag, outline, shadow kind, shadow position,
  // outline colour and shadow colour.
  int m_savedCustom[9];
  BOOL m_bDesignMode;

  CCaptionPreview m_preview;
  CColorCombo m_faceColor, m_blendColor, m_lastColor, m_shadowColor, m_outlineColor;
  CComboBox m_faceCombo, m_sizeCombo, m_positionCombo;
  CListBox m_effectList, m_shapeList;
  CSkinButton m_groups[6];

 protected:
  void SaveCustom();
  void RestoreCustom();
  void ApplyEnableRules();
  void RepaintPreview();
  void OnEffectChange();
  // The date part, year and month, in the date attribute dialog.
  void OnAttribute();
  void OnShadowKind();
  void OnBlendKind();
  void OnOutline();
  void OnLastColor();
  void OnSettingChange();
  void OnShapeChange();
  void OnFaceChange();
  DECLARE_MESSAGE_MAP()

 private:
  CFontList* m_pFontList;
  CFontList* m_pOwnFontList;
};
