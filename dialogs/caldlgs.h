// The calendar dialogs. Year/Month asks for a year and a starting month; the
// date attribute dialog sets which date part a text or caption shows; Calendar
// Attribute edits a month calendar's look on a live preview; Planner Calendar
// edits the texts of single days. They only edit their members: the caller
// fills them, runs DoModal and takes them back after OK.
#pragma once

#include "drawtext.h"
#include "fontlist.h"
#include "framework.h"
#include "pickers.h"
#include "skin.h"

class CYearMonthDlg : public CSkinDialog {
 public:
  explicit CYearMonthDlg(CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;

  CListBox m_months;
  int m_nResultMonth;  // 0-based, after OK
  int m_nYear;
  BOOL m_bYearly;      // the month list is disabled
  int m_nInitYear;     // -1: this year
  int m_nInitMonth;    // 0-based; -1: this month
  int m_nMode;
  CSkinButton m_groupYear, m_groupMonth;

 protected:
  void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  DECLARE_MESSAGE_MAP()
};

// The date part (0..9) of a text or caption, the seven calendar switches and
// the year and month (1..12).
class CCalTextAttrDlg : public CDialog {
 public:
  explicit CCalTextAttrDlg(CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // The switches from and to calendar flags.
  void SetFlags(WORD wFlags);
  WORD GetFlags() const;

  int m_nDatePart;
  BOOL m_bDynamicRow, m_bLunar, m_bHideMonth, m_bHideWeek, m_bPlanner, m_bMonth, m_bWeek;
  WORD m_wYear;
  WORD m_wMonth;

 protected:
  void OnYearMonth();
  void ShowYearMonth();
  DECLARE_MESSAGE_MAP()
};

class CCalendarAttrDlg : public CSkinDialog {
 public:
  explicit CCalendarAttrDlg(CWnd* pParent = nullptr, CFontList* pFontList = nullptr);
  ~CCalendarAttrDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  BOOL m_bLunar, m_bMonth, m_bWeek, m_bPlanner;
  int m_nColorIndex;
  COLORREF m_crText;
  WORD m_wYear, m_wMonth;
  WORD m_wFlags;
  BOOL m_bAutoScaling;
  int m_nSize;
  int m_nWeekNameStyle;
  int m_nGridStyle;
  BOOL m_bFromPlanner;
  LOGFONTA m_logFont;
  WeekendColors m_weekend;

  CComboBox m_weekStyle, m_target, m_faceCombo, m_sizeCombo;
  CColorCombo m_colorCombo;
  CMonthPreview m_preview;
  CSkinButton m_groups[4];

 protected:
  void Refresh();
  void OnAutoScaling();
  void OnWeek();
  void OnMonth();
  void OnGrid(UINT nID);
  void OnWeekStyle();
  void OnTarget();
  void OnColor();
  void OnFace();
  void OnBold();
  void OnItalic();
  void OnUnderline();
  DECLARE_MESSAGE_MAP()

 private:
  CFontList* m_pFontList;
  CFontList* m_pOwnFontList;
};

class CPlannerDlg : public CSkinDialog {
 public:
  explicit CPlannerDlg(CWnd* pParent = nullptr, CFontList* pFontList = nullptr);
  ~CPlannerDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  // Keeps what was typed for the current day (creating the arrays on first use).
  void StoreCurrentDay();
  // Makes the day the current one, its text and attributes shown.
  void SelectDay(int nDay);

  int m_nDay;
  CString m_strText;
  int m_nColorIndex;
  int m_nHAlign;
  int m_nVAlign;
  COLORREF m_crText;
  LOGFONTA m_calendarFont;
  LOGFONTA m_dayFont;
  WORD m_wYear, m_wMonth, m_wFlags;
  CStringArray* m_pDayTexts;
  CellTextAttr** m_pDayAttrs;
  WeekendColors m_weekend;
  int m_nWeekNameStyle;
  int m_nGridStyle;

  CComboBox m_faceCombo, m_sizeCombo;
  CColorCombo m_colorCombo;
  CMonthPreview m_preview;
  CSkinButton m_groupHorizontal, m_groupVertical;

 protected:
  void ShowDayFont();
  void ShowHeight();
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnHAlign(UINT nID);
  void OnVAlign(UINT nID);
  void OnBold();
  void OnItalic();
  void OnUnderline();
  void OnStrikeOut();
  void OnFace();
  void OnSize();
  void OnSizeEdit();
  void OnClearText();
  void OnClearAll();
  void OnAttributes();
  DECLARE_MESSAGE_MAP()

 private:
  CFontList* m_pFontList;
  CFontList* m_pOwnFontList;
};
