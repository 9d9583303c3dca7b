// Printing: the print dialog, the information a print job carries from page to page,
// and the application's printer settings.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include "wnd/fwdlg.h"

class CPrintDialog : public CDialog {
  DECLARE_DYNAMIC(CPrintDialog)
 public:
  // bPrintSetupOnly: the printer set-up dialog instead of the print dialog.
  explicit CPrintDialog(BOOL bPrintSetupOnly,
                        DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                        PD_NOSELECTION,
                        CWnd* pParentWnd = nullptr);
  ~CPrintDialog() override;

  INT_PTR DoModal() override;
  // The default printer's settings without showing anything.
  BOOL GetDefaults();
  // A DC for the chosen printer; the dialog owns it (m_pd.hDC).
  HDC CreatePrinterDC();
  HDC GetPrinterDC() const { return m_pd.hDC; }
  CString GetDeviceName() const;
  LPDEVMODEA GetDevMode() const;  // locked; the caller unlocks m_pd.hDevMode
  int GetFromPage() const { return (m_pd.Flags & PD_PAGENUMS) ? m_pd.nFromPage : -1; }
  int GetToPage() const { return (m_pd.Flags & PD_PAGENUMS) ? m_pd.nToPage : -1; }
  BOOL PrintAll() const { return !PrintRange() && !PrintSelection(); }
  BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
  BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
  BOOL PrintToFile() const { return (m_pd.Flags & PD_PRINTTOFILE) != 0; }

  PRINTDLGA m_pd;
};

// What a print job carries from page to page. Pages count from 1.
struct CPrintInfo {
  CPrintInfo();
  ~CPrintInfo();
  CPrintInfo(const CPrintInfo&) = delete;
  CPrintInfo& operator=(const CPrintInfo&) = delete;

  void SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = (WORD)nMinPage; }
  void SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = (WORD)nMaxPage; }
  UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
  UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
  // The chosen range; all pages when the dialog chose no range.
  UINT GetFromPage() const;
  UINT GetToPage() const;

  CPrintDialog* m_pPD;
  BOOL m_bDirect;            // print with the default settings, no dialog
  BOOL m_bPreview;
  BOOL m_bContinuePrinting;  // OnPrepareDC may clear it to end the job early
  UINT m_nCurPage;
  UINT m_nNumPreviewPages;
  LPVOID m_lpUserData;
  CRect m_rectDraw;          // the printable area of the current page
  CString m_strPageDesc;
};

class CView;

// The print preview: one page at a time in place of the view, as it would print,
// with buttons to step between pages and to close.
class CPreviewView : public CWnd {
  DECLARE_DYNAMIC(CPreviewView)
 public:
  enum { idNext = 0xE7F1, idPrev = 0xE7F2, idClose = 0xE7F3 };
  CPreviewView(CView* pPrintView, CPrintInfo* pInfo);  // takes over pInfo
  ~CPreviewView() override;

  BOOL Create(CWnd* pParent);
  UINT GetCurrentPage() const { return m_pInfo->m_nCurPage; }
  // Moves to a page; FALSE (staying) when the view says there is no such page.
  BOOL SetCurrentPage(UINT nPage);
  void ClosePreview();
  CPrintInfo* GetPrintInfo() const { return m_pInfo; }
  // Where the sheet is shown in the window.
  CRect PageRect() const;

  void PostNcDestroy() override;  // the preview deletes itself

 protected:
  // The page as the printer would get it, recorded against the printer's DC.
  HENHMETAFILE RenderPage(UINT nPage);
  void OnPaint();
  void OnSize(UINT nType, int cx, int cy);
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnNext() { SetCurrentPage(m_pInfo->m_nCurPage + 1); }
  void OnPrev() {
    if (m_pInfo->m_nCurPage > m_pInfo->GetMinPage()) SetCurrentPage(m_pInfo->m_nCurPage - 1);
  }
  void OnClose() { ClosePreview(); }

  CView* m_pPrintView;
  CPrintInfo* m_pInfo;
  HENHMETAFILE m_hPage;
  CButton m_btnNext, m_btnPrev, m_btnClose;
  DECLARE_MESSAGE_MAP()
};
