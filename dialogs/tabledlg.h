// The Table Setting dialog and the two small dialogs it opens. The Table
// Setting dialog edits a table's dimensions, its line style and the text and
// text attributes of each cell; it works on the cell arrays of a working copy
// of the table that the caller lends it. Cell texts can be picked from item
// lists kept by class in "classinf.ini" beside the program.
#pragma once

#include <vector>

#include "drawtable.h"
#include "fontlist.h"
#include "framework.h"
#include "pickers.h"
#include "skin.h"

// The table as the dialog shows it, drawn at the table's proportions by a
// private table that borrows the working copy's cell arrays for one paint.
class CTablePreview : public CStatic {
 public:
  CTablePreview();
  ~CTablePreview() override;
  // A click at a point of the dialog's client area: sets the hit flag and,
  // on a cell, the selected cell. TRUE when a cell was hit.
  BOOL HitCell(CPoint point);

  int m_nSelected;
  BOOL m_bHit;
  CPoint m_ptOrigin;  // the control's top-left corner in the dialog's client area
  CDrawTable* m_pCells;  // the working copy (not owned)
  CRect m_rcTable;       // the table's rectangle in page units
  LOGFONTA m_tableFont;
  COLORREF m_crTable;

 protected:
  void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  CDrawTable* m_pTable;
};

// The preview's frame: a green field with a black outline.
class CTableFrame : public CStatic {
 protected:
  void OnPaint();
  DECLARE_MESSAGE_MAP()
};

class CTableSettingDlg : public CSkinDialog {
 public:
  explicit CTableSettingDlg(CWnd* pParent, CFontList* pFontList = nullptr, const HGLOBAL* pSkin = nullptr);
  ~CTableSettingDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  // The edit's text and the current attributes into a cell (-1: the current one).
  void StoreCellText(int nCell);
  // After a click on a cell of the preview: a filled cell is picked up for
  // editing, any other gets the edit's text.
  void SelectCell();
  // Rows and columns from the controls (a value outside 1..32 is put back),
  // the working copy re-laid for them, the line style taken.
  void UpdateSizes();
  void RefreshPreview();
  void LoadClassInfo();
  void FillItemList(int nClass);
  void SaveClassItems(const CString& name, int nClass);
  // The Font Setting dialog on the current attributes; the current cell gets
  // them on OK.
  void OnFont();
  // Where the preview control sits in the frame: the frame's client size and
  // the table's size give the width and height taken off, centred.
  static CRect PreviewRect(const CRect& rcFrameClient, int nTableWidth, int nTableHeight);

  int m_nRows;
  int m_nColumns;
  int m_nLineStyle;
  int m_nReservedOption;
  int m_nCurrentCell;
  CString m_strCurrentText;
  int m_nColorIndex;
  int m_nHAlign;
  int m_nVAlign;
  COLORREF m_crCurrent;
  LOGFONTA m_currentFont;
  LOGFONTA m_tableFont;
  COLORREF m_crTable;
  RECT m_rcTable;
  CDrawTable* m_pCells;
  // classinf.ini; made from the program's folder when empty.
  CString m_strListPath;
  CStringArray m_classNames;
  std::vector<CStringList*> m_classItems;
  CFontList* m_pFontList;

  CTablePreview m_preview;
  CTableFrame m_frame;

  enum { kMaxCells = kMaxTableCells, kSizeTimer = 101, kMaxCellText = 254 };

 protected:
  void OnSizeChanged();
  void OnTimer(UINT_PTR nIDEvent);
  void OnSizeCommitted();
  void OnLineStyle(UINT nID);
  void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  void OnClearText();
  void OnClearAll();
  void OnClassChange();
  void OnItemChange();
  void OnEditItems();
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void ClearClasses();
  CString EditText();
  CSkinButton m_groups[4];
};

class CFontSettingDlg : public CSkinDialog {
 public:
  explicit CFontSettingDlg(CTableSettingDlg* pParent, const HGLOBAL* pSkin = nullptr);
  ~CFontSettingDlg() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  int m_nColorIndex;
  int m_nHAlign;
  int m_nVAlign;
  COLORREF m_crColor;
  LOGFONTA m_logFont;

 protected:
  void ShowHeight();
  void OnColorChange();
  void OnFaceChange();
  void OnSizeChange();
  void OnSizeEdit();
  void OnBold();
  void OnItalic();
  void OnUnderline();
  void OnStrikeOut();
  DECLARE_MESSAGE_MAP()

 private:
  CTableSettingDlg* m_pTableDlg;
  CFontList* m_pFontList;
  CFontList* m_pOwnFontList;
  CColorCombo m_colorCombo;
  CComboBox m_faceCombo;
  CComboBox m_sizeCombo;
  CSkinButton m_groups[3];
};

class CEditItemDlg : public CSkinDialog {
 public:
  // The items of the class selected in the Table Setting dialog (none: an
  // empty list of the dialog's own).
  explicit CEditItemDlg(CTableSettingDlg* pParent, const HGLOBAL* pSkin = nullptr);
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  CString m_strText;
  CStringList* m_pItems;

 private:
  CStringList m_noItems;
};
