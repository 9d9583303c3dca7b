// The Print Option dialog: the poster split and its tile choice, cut lines,
// and two-sided card printing with its pass, for the editing view's print
// options, beside a preview of page 0 on which poster tiles are chosen.
#pragma once

#include "framework.h"
#include "pickers.h"
#include "skin.h"

class CDtpDocument;
class CDtpPreview;
class CDtpView;

// Sets the orientation of the printer settings a print dialog holds for the
// current document kind and the active view's two-sided and doubled-split
// options. FALSE when the dialog holds no settings.
BOOL ApplyDocumentOrientation(CPrintDialog* pPD);

class CPrintOptionDlg : public CSkinDialog {
 public:
  // pSkin: the skin pictures, NULL for the application's.
  explicit CPrintOptionDlg(CWnd* pParent = nullptr, const HGLOBAL* pSkin = nullptr);
  ~CPrintOptionDlg() override;

  // The controls of the document's kind shown, the preview pane on page 0's
  // proportions, the skinned buttons and group boxes.
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Close: the pane's tile choice goes to the active view, then the values
  // are read and the dialog ends with IDOK (the view applies them).
  void OnOK() override;
  // The values read from the controls, written into the active view with the
  // pane's tile choice; the views learn that the page geometry may have changed.
  void ApplyToView();

  CComboBox m_cbSplit;
  int m_nPass;        // 0 Inner Page, 1 Cover Page
  int m_nSplitIndex;  // position in SplitCountTable
  BOOL m_bTwoSided;
  BOOL m_bCutLine;
  CDtpDocument* m_pDocument;
  CDtpPreview* m_pPreview;
  CRect m_rcPreview;
  CSkinButton m_btnPosterGroup;
  CSkinButton m_btnCardGroup;

 protected:
  // The active view of the dialog's owner (the main frame), or NULL.
  CDtpView* ActiveView() const;
  void OnTwoSides();
  void OnSplitChange();
  // Print and Preview: the choices applied, the dialog closed, the command
  // handed to the main frame once the dialog is gone.
  void HandOver(UINT nCommand);
  void OnPrintNow() { HandOver(ID_FILE_PRINT); }
  void OnPreviewNow() { HandOver(ID_FILE_PRINT_PREVIEW); }
  void OnPaint();
  void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

// What the view takes from the dialog (its IDOK path and ApplyToView): the
// options, with the doubled-split flag and the printer orientation following
// a poster's split and a card's two-sidedness.
void ApplyPrintChoices(CDtpView* pView, BOOL bTwoSided, int nPass, int nSplitIndex, BOOL bCutLine);
