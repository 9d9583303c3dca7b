// The editor's application object: start-up in its fixed order and the
// shutdown that writes two folder settings back.
#pragma once

#include "appcore.h"
#include "docsave.h"
#include "dtpapp_res.h"
#include "framework.h"
#include "skin.h"

class CDtpDocument;
class CLayoutDlg;
class CDtpPage;

class CDtpApp : public CWinApp, public CDtpAppCore, public CDtpAppLink {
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
  // Opens through the document template, takes the document's kind as the
  // kind of the next page build, places the pending list picture (not into a
  // sticker sheet) and turns the printer to the document's orientation.
  CDocument* OpenDocumentFile(LPCSTR lpszFileName) override;
  // Open Template starts a new-document flow as File New does.
  BOOL IsFileFlowCommand(UINT nID) const override;
  // The command line: "/TYPE=" sets the application mode and "/LST=" reads a
  // list file; TRUE when the line has switches. A line without switches writes
  // its existing files into "select.lst" in the program folder.
  BOOL ParseCommandLine();
  // The list file's first existing picture becomes the pending list picture.
  BOOL ReadListFile(const CString& path);

  // The document file dialogs, in the projects folder, listing the current
  // kind's files only (every file while no kind is chosen): Open with a
  // preview of the selected document's first page; Save As adding the kind's
  // extension to a name without one. FALSE when the user cancels.
  BOOL PromptOpenFileName(CString& strPath);
  BOOL PromptSaveFileName(LPSTR lpszPath) override;  // MAX_PATH characters

  // CDtpAppLink
  int GetAppMode() const override { return m_nMode; }
  HPALETTE GetFramePalette() override;

 protected:
  // The document template, the command line and the main window; FALSE when
  // there is no main window afterwards.
  virtual BOOL OpenMainWindow();
  // Help About: the About box, modal.
  void OnAppAbout();
  // File New: a new document of the application mode's kind, from the
  // layout the user chooses in the gallery (shown over a black curtain), or,
  // for stickers, laid out by the Sticker Setting sheet (OnFileNewSticker).
  void OnFileNew();
  // Open Template: the gallery preset to the current document's layout, then
  // a new document from the chosen one; for stickers the sheet re-lays the
  // current document out.
  void OnFileOpenTemplate();
  // The gallery and the copy of its choice into the document; FALSE when the
  // gallery was cancelled (the document stays empty).
  BOOL ChooseLayout(CDtpDocument* pDoc);
  // The chosen layout's pages and objects copied into the document (a blank
  // page without one); a calendar is then generated for this month.
  void ApplyLayoutTemplate(CDtpDocument* pDoc, const CLayoutDlg& gallery);
  // Runs the gallery modally; tests stand in for the user here.
  virtual INT_PTR RunLayoutGallery(CLayoutDlg& gallery);
  // File New in sticker mode: the Sticker Setting sheet on the new (or, after
  // Open Template, the current) document, which on OK gets its label pages.
  void OnFileNewSticker();
  // The sheet itself and what its OK does to the document; FALSE for Cancel.
  virtual BOOL RunStickerSheet(CDtpDocument* pDoc, CDtpPage* pPage);
  // File Open: the Open dialog, then the chosen document; the main window is
  // repainted when it does not open.
  void OnFileOpen();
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
