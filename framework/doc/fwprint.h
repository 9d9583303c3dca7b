// Printing: the print dialog, the information a print job carries from page to page,
// and the application's printer settings.
#pragma once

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
