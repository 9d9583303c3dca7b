// The editor's application object: start-up in its fixed order and the
// shutdown that writes two folder settings back.
#pragma once

#include "appcore.h"
#include "dtpapp_res.h"
#include "framework.h"
#include "skin.h"

class CDtpApp : public CWinApp, public CDtpAppCore {
 public:
  CDtpApp();

  // A running copy is brought forward and this one ends; otherwise the dialog
  // colours, OLE, the recent-file list, the skin pictures, the configuration
  // file, the profile settings and the undo names, then the document template,
  // the command line and the main window.
  BOOL InitInstance() override;
  // "Import" and "Projects" written back, the configuration file saved when
  // changed, the skin pictures freed.
  int ExitInstance() override;
  // Opens through the document template and takes the document's kind as the
  // kind of the next page build.
  CDocument* OpenDocumentFile(LPCSTR lpszFileName) override;
  // The "/TYPE=" switch of the command line; TRUE when the line has switches.
  BOOL ParseCommandLine();

 protected:
  // The document template, the command line and the main window; FALSE when
  // there is no main window afterwards.
  virtual BOOL OpenMainWindow();
  // Help About: the About box, modal.
  void OnAppAbout();
  // File New: a new document of the application mode's kind with its pages.
  void OnFileNew();
  DECLARE_MESSAGE_MAP()
};

// The About box: skinned, centred, its OK button as large as the OK skin
// picture when there is one (keeping its top-left corner).
class CAboutDlg : public CSkinDialog {
 public:
  // pSkin: the skin pictures, NULL for the application's.
  explicit CAboutDlg(const HGLOBAL* pSkin = nullptr, CWnd* pParent = nullptr);
  BOOL OnInitDialog() override;
};
