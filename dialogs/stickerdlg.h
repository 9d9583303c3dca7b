// The Sticker Setting sheet: a label paper style picked from the paper list
// (or defined), portrait or landscape, and how the label picture sits in each
// cell. Its three pages hand the current style to each other as they are
// entered and left; OK gives the document its label layout.
#pragma once

#include "dtpdoc.h"
#include "framework.h"
#include "pagestyle.h"
#include "pickers.h"
#include "skin.h"
#include "stickimg.h"

class CStickerOpt;

// The rectangle of the paper in a preview of client size rcClient: portrait
// (bPortrait) fits the height, landscape the width, centred.
CRect FitPaperRect(const CRect& rcClient, const CPageStyle& style, BOOL bPortrait);
// Cell (nRow, nColumn), counted from 1, of the style inside the paper rectangle.
CRect GetPreviewCellRect(int nRow, int nColumn, const CRect& rcPaper, const CPageStyle& style);
// The sheet preview: the green field, the white paper and every cell in grey.
void DrawSheetPreview(CDC* pDC, const CRect& rcClient, const CPageStyle& style, BOOL bPortrait);

// A static that draws the sheet preview of a style it is pointed at.
class CSheetPreview : public CStatic {
 public:
  const CPageStyle* m_pStyle = nullptr;
  const int* m_pPortrait = nullptr;

 protected:
  void OnPaint();
  DECLARE_MESSAGE_MAP()
};

// A static that draws one label: the label picture in a rectangle of the
// cell's proportions, under an outline of the cell's shape.
class CLabelCellPreview : public CStatic {
 public:
  CStickerOpt* m_pSheet = nullptr;

 protected:
  void OnPaint();
  DECLARE_MESSAGE_MAP()
};

// A property page over the dialog skin's pattern, with transparent labels.
class CSkinPage : public CPropertyPage {
 public:
  explicit CSkinPage(UINT nIDTemplate) : CPropertyPage(nIDTemplate) {}
  CStickerOpt* Sheet() const;

 protected:
  void OnPaint();
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()
};

class CLabelPreviewPage : public CSkinPage {
 public:
  CLabelPreviewPage();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  void OnOK() override;
  // A style of the paper list (or the document's own layout for -1 or one
  // past the last) becomes the page's, turned for landscape.
  void SelectStyle(int nIndex);

  CObList* m_pPaperList = nullptr;
  CPageStyle m_style;
  int m_bPortrait;

 protected:
  void OnStyleChange();
  void OnOrientation();
  void FollowOrientation();
  void FillCombo();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_bStarted = FALSE;
  CSheetPreview m_sheetPreview;
  CLabelCellPreview m_labelPreview;
};

class CPageLayoutPage : public CSkinPage {
 public:
  CPageLayoutPage();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  void OnOK() override;
  void SelectStyle(int nIndex);
  // The controls into the page style; a value out of range is put back.
  void UpdateFromControls();
  void UpdateControls();

  CObList* m_pPaperList = nullptr;
  CPageStyle m_style;
  int m_bPortrait;

  enum { kEditTimer = 101 };

 protected:
  void OnEditChange();
  void OnEditChangeRange(UINT nID);
  void OnTimer(UINT_PTR nIDEvent);
  void OnCommitted();
  void OnCommittedRange(UINT nID);
  void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  void OnStyleChange();
  void OnStyleSave();
  void OnStyleSaveAs();
  void OnStyleDelete();
  void FillCombo(LPCSTR lpszSelect);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_bStarted = FALSE;
  BOOL m_bUpdating = FALSE;
  CSheetPreview m_sheetPreview;
  CSkinButton m_groups[3];
};

class CCellSettingPage : public CSkinPage {
 public:
  CCellSettingPage();
  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;

  int m_nFit;
  int m_nAlignment;
  BOOL m_bTransparent;
  BOOL m_bShowCaption;

 protected:
  void EnableControls();
  void OnShowCaption();
  void OnTransparent();
  void OnFit();
  void OnGridCell(UINT nID);
  void OnCaptionFont();
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  CLabelCellPreview m_cellPreview;
  CSkinButton m_groups[2];
  CBrush m_black;
  CBrush m_white;
};

class CStickerOpt : public CPropertySheet {
  DECLARE_DYNAMIC(CStickerOpt)
 public:
  CStickerOpt(BOOL bExistingLayout, LPCSTR lpszCaption, CWnd* pParent = nullptr, UINT iSelectPage = 0);
  ~CStickerOpt() override;

  // Chooses the label picture, then runs the sheet.
  INT_PTR DoModal() override;
  // The paper list file's styles appended to the list; TRUE when it then
  // holds one. A missing or empty file is reported.
  BOOL ReadPaperList();
  // paper.lst rewritten from the list; a failure is reported.
  BOOL WritePaperList();
  void ClearPaperList();
  CPageStyle* FindStyle(LPCSTR lpszName);
  // Where the single-label and cell previews draw one label inside an area.
  CRect FitCellRect(const CRect& rcArea) const;

  CString m_strListPath;  // made from the program's folder when empty
  CObList m_paperList;
  CPageStyle m_currentStyle;
  // The picture the Cell Setting page edits. With an existing layout it is a
  // working copy of the page's first label picture, which takes its settings
  // back only on OK.
  CStickImg* m_pLabel;
  CStickImg* m_pPageLabel;
  BOOL m_bOwnsLabel;
  BOOL m_bExistingLayout;
  // What the sheet works on: the document's label layout, the page whose
  // label picture an existing layout edits, and a pending list picture.
  CDtpDocument* m_pDocument;
  CDtpPage* m_pPage;
  CString m_strPendingPicture;

  CLabelPreviewPage m_previewPage;
  CPageLayoutPage m_layoutPage;
  CCellSettingPage m_cellPage;
};

class CStyleNameDlg : public CSkinDialog {
 public:
  CStyleNameDlg(CPageLayoutPage* pPage, const HGLOBAL* pSkin = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;

  CString m_strName;
  CPageLayoutPage* m_pPage;
};

// The sticker document's setting run: the sheet on the document, and on OK
// its pages made and every cell filled with the label picture. FALSE for Cancel.
BOOL RunStickerSetting(CDtpDocument* pDoc, CDtpPage* pPage, const CString& strPendingPicture, BOOL bDesignMode,
                       CWnd* pParent);
