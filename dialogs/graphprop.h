// The Frame Attribute dialog: fill pattern and its two colours, line colour
// and width, and for lines the line ends and the ball point, with a live
// preview. It only edits indices into the colour and pattern tables; the
// Pattern/Line command fills it from the first selected object and applies
// the result.
#pragma once

#include "framework.h"
#include "graphprop_res.h"
#include "pickers.h"
#include "skin.h"

// The fill colours of the dialog's BackColor list: the standard colours with
// a custom slot (16) of their own.
extern COLORREF FillBackColors[17];

// The widths the Width list offers, "0" to "5" mm in quarters; row n is a pen
// of n page units.
enum { kLineWidthRows = 21 };

class CGraphPropertyDlg : public CSkinDialog {
 public:
  explicit CGraphPropertyDlg(CWnd* pParent = nullptr);

  int m_nBackColor;   // 0..16 into FillBackColors
  int m_nForeColor;   // 0..16 into StandardColors
  int m_nPattern;     // 0..38 into FillPatternList; -1 when the fill is none of them
  int m_nLineEnd;     // 0 none, 1 start, 2 end, 3 both; -1: not a line
  int m_nLineColor;   // 0..16 into StandardColors
  int m_bBallPoint;
  int m_nWidth;       // 0..20, the Width row
  BOOL m_bNoFill;     // the object has no interior: the fill controls are off
  CRect m_rcPreview;  // the preview's place in the dialog's client area

  // Paints the preview of the current choice into rect (the preview's client
  // area) on pDC.
  void PaintPreview(CDC* pDC, const CRect& rect);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // The colour dialog of the "Others..." rows: TRUE and the colour when the
  // user chose one.
  virtual BOOL ChooseCustomColor(COLORREF* pColor);

  void OnLineColorChange();
  void OnForeColorChange();
  void OnBackColorChange();
  void OnPatternChange();
  void OnWidthChange();
  DECLARE_MESSAGE_MAP()

  // A colour list's selection changed: the "Others..." row asks for the custom
  // colour (into slot 16 of pTable); a cancelled choice puts the list back on
  // the row it showed before.
  void ColorChanged(CColorCombo& combo, int nMember, COLORREF* pTable);
  void InvalidatePreview();

  // The preview static, painted by the dialog.
  class CPreviewPane : public CStatic {
   public:
    CGraphPropertyDlg* m_pOwner = nullptr;
    ~CPreviewPane() override;

   protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()
  };

  CColorCombo m_foreColors, m_backColors, m_lineColors;
  CPatternList m_patterns;
  CLineList m_lineEnds;
  CSkinButton m_groups[4];
  CPreviewPane m_preview;
};
