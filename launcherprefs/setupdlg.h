// The launcher's preference dialog: a list of pages at the left, one page at a
// time at the right. A page writes its settings only when it gets UM_APPLY.
#pragma once

#include "dib.h"
#include "framework.h"
#include "iconlistbox.h"
#include "slidelists.h"
#include "talvosetup/talvosetup_api.h"

class CTalvoSetupApp : public CWinApp {
 public:
  CTalvoSetupApp() : CWinApp("TalvoSetup") {}
};

// Sends a command to the preference dialog hosting the page.
void SendToPreferenceDialog(CWnd* pPage, UINT nCommand);

// A page hosted in the preference dialog: Return and Escape go to the dialog
// (the page's parent is the host control, the dialog its parent).
class CPreferencePage : public CDialog {
 public:
  explicit CPreferencePage(UINT nIDTemplate) : CDialog(nIDTemplate) {}
  void OnOK() override;
  void OnCancel() override;
};

class CWpSetup : public CPreferencePage {
 public:
  CWpSetup();

  BOOL OnInitDialog() override;

  CString m_strFolder;
  char m_szWallpaper[256];
  bool m_bChanged;
  int m_nTile;  // 1 tile, 0 centre
  CFile m_file;
  int m_nChosen;  // -1 the wallpaper found at start, 0 "(None)", n the picture of row n
  CDIBStatic m_preview;

 protected:
  CString m_strStartWallpaper;
  // Opens and previews the picture: FALSE (preview cleared) when the file cannot be
  // opened; *pbPicture tells whether it held a picture the preview could read.
  BOOL LoadPreview(LPCSTR lpszPath, BOOL* pbPicture);
  void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  void OnTile();
  void OnCenter();
  LRESULT OnApply(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

class CScrsetup : public CSlideListsDialog {
 public:
  CScrsetup();
  void OnOK() override;
  void OnCancel() override;

 protected:
  LRESULT OnApply(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

class CScanner : public CPreferencePage {
 public:
  CScanner();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  LRESULT SaveSelection(WPARAM wParam = 0, LPARAM lParam = 0);

  CListBox m_sources;

 protected:
  DECLARE_MESSAGE_MAP()
};

// "<path of the program that loaded the library>" with its last three characters
// replaced by "ini".
LPCSTR ScannerSettingsPath();

class CTalvoSetupDlg : public CDialog {
 public:
  CTalvoSetupDlg();
  ~CTalvoSetupDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  CDialog* m_pPage;
  int m_nPage;  // 0 Wallpaper, 1 Screen Saver, 2 Data Source
  CIconListBox m_pages;

 protected:
  void ShowPage(int nPage);
  void DropPage();
  void OnSelChangePages();
  void OnApply();
  DECLARE_MESSAGE_MAP()
};
