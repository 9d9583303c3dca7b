// The common file dialog, explorer style, with the framework's hook: the object is
// attached to the dialog's child (the caller's child template, or an empty one) and
// hears the dialog's notifications through its virtual handlers.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <vector>

#include "wnd/fwdlg.h"

class CFileDialog : public CDialog {
  DECLARE_DYNAMIC(CFileDialog)
 public:
  // lpszFilter: "name|pattern|name|pattern||"; the bars become the dialog's NULs.
  // The dialog is explorer style unless OFN_EXPLORER is cleared from m_ofn.Flags.
  explicit CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr);

  // IDOK with the chosen file(s), IDCANCEL, or -1 when the dialog could not run.
  INT_PTR DoModal() override;

  // While the dialog runs: the current selection; afterwards: the chosen file.
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  CString GetFolderPath() const;
  // Files of a multiple selection (OFN_ALLOWMULTISELECT), after the dialog.
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& pos) const;

  OPENFILENAMEA m_ofn;
  BOOL m_bOpenFileDialog;

 protected:
  virtual void OnInitDone();
  virtual void OnFileNameChange();  // CDN_SELCHANGE
  virtual void OnFolderChange();    // CDN_FOLDERCHANGE
  virtual void OnTypeChange();      // CDN_TYPECHANGE
  // CDN_FILEOK: FALSE accepts the name, TRUE keeps the dialog open.
  virtual BOOL OnFileNameOK();
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  // OK and Cancel belong to the system's dialog (an old-style dialog's own buttons
  // reach the object first); overrides may end the dialog themselves instead.
  void OnOK() override { Default(); }
  void OnCancel() override { Default(); }
  // Explorer style (the default) or the old layout (OFN_EXPLORER cleared before
  // DoModal), where the object is attached to the dialog itself.
  BOOL IsExplorer() const { return (m_ofn.Flags & OFN_EXPLORER) != 0; }
  // The system's dialog paints its own controls (labels, places bar, tool bar)
  // in the system's colours, and the child lies under them: the application's
  // dialog background would show as a frame around each of them, so the child
  // keeps the system's colours too.
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

  CString m_strFilter;
  std::vector<char> m_szFileName;  // the dialog's file buffer (large for multiple files)
  char m_szFileTitle[MAX_PATH];
  friend UINT_PTR CALLBACK AfxFileDialogHook(HWND, UINT, WPARAM, LPARAM);
};

// The colour dialog.
class CColorDialog : public CDialog {
  DECLARE_DYNAMIC(CColorDialog)
 public:
  explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
  INT_PTR DoModal() override;
  COLORREF GetColor() const { return m_cc.rgbResult; }

  CHOOSECOLORA m_cc;
  COLORREF m_clrCustom[16];  // the dialog's custom colours, kept while the object lives
};
