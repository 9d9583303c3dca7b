// Property sheets: a tabbed dialog of pages, each page a dialog object of its own.
// The system's property sheet runs the sheet; the framework attaches the sheet and
// each page to their objects, so pages have message maps and data exchange, and
// OK applies the pages that were shown, in page order.
#pragma once

#include <vector>

#include "wnd/fwdlg.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
 public:
  CPropertyPage();
  explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
  explicit CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption = 0);

  // Marks the page changed (the sheet's Apply button comes alive) or unchanged.
  void SetModified(BOOL bChanged = TRUE);
  CPropertySheet* GetSheet() const { return m_pSheet; }

  // The page becomes current: TRUE lets it.
  virtual BOOL OnSetActive();
  // The page is left (or OK pressed): UpdateData(TRUE); FALSE keeps it current.
  virtual BOOL OnKillActive();
  // OK or Apply for a page that was shown: OnOK; FALSE keeps the sheet open.
  virtual BOOL OnApply();
  // Cancel for a page that was shown: OnCancel.
  virtual void OnReset();
  virtual BOOL OnQueryCancel();
  // Pages do not end the sheet: OK and Cancel of a page only record the outcome.
  void OnOK() override {}
  void OnCancel() override {}

  PROPSHEETPAGEA m_psp;
  CString m_strCaption;

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  CPropertySheet* m_pSheet;
  friend class CPropertySheet;
  friend INT_PTR CALLBACK AfxPropPageDlgProc(HWND, UINT, WPARAM, LPARAM);
};

class CPropertySheet : public CWnd {
  DECLARE_DYNAMIC(CPropertySheet)
 public:
  CPropertySheet();
  explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

  void AddPage(CPropertyPage* pPage);
  void RemovePage(CPropertyPage* pPage);
  void RemovePage(int nPage);
  int GetPageCount() const { return (int)m_pages.size(); }
  CPropertyPage* GetPage(int nPage) const { return m_pages[(size_t)nPage]; }
  int GetPageIndex(CPropertyPage* pPage) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  BOOL SetActivePage(int nPage);
  BOOL SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }
  void SetTitle(LPCSTR lpszText, UINT nStyle = 0);
  void PressButton(int nButton) { PostMessage(PSM_PRESSBUTTON, nButton); }
  void EndDialog(int nEndID);

  // Runs the sheet; IDOK when it ended with OK, IDCANCEL otherwise, -1 on failure.
  virtual INT_PTR DoModal();

  PROPSHEETHEADERA m_psh;

 protected:
  std::vector<CPropertyPage*> m_pages;
  CString m_strCaption;
  CWnd* m_pParentWnd;
  friend int CALLBACK AfxPropSheetCallback(HWND, UINT, LPARAM);
};
