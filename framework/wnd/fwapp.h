// The application object: start-up and end, the message loop with idle-time
// command updates, accelerators, the profile file and the recent-file list.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include "wnd/fwdlg.h"

class CRecentFileList;
class CDocTemplate;
class CPrintDialog;

class CWinApp : public CCmdTarget {
  DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(LPCSTR lpszAppName = nullptr);
  ~CWinApp() override;

  // Start-up: FALSE ends the program (or fails the library's loading) at once.
  virtual BOOL InitInstance();
  // End: the return value is the program's exit code.
  virtual int ExitInstance();
  // The message loop; returns ExitInstance's value after WM_QUIT.
  virtual int Run();
  // Idle work after the queue empties: command updates at lCount 0, temporary
  // objects freed at 1; TRUE asks for another turn.
  virtual BOOL OnIdle(LONG lCount);
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual BOOL PumpMessage();
  virtual BOOL IsIdleMessage(MSG* pMsg);
  virtual int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt);
  // Through the document template; NULL when the file did not open.
  virtual CDocument* OpenDocumentFile(LPCSTR lpszFileName);
  // Commands that start an open, save or new-document flow (see CFileFlow):
  // File New, Open, Close, Save, Save As and the recent files.
  virtual BOOL IsFileFlowCommand(UINT nID) const;
  // The application owns the template from now on.
  void AddDocTemplate(CDocTemplate* pTemplate);
  CDocTemplate* m_pDocTemplate = nullptr;

  // The application's printer: its settings, lent to every print dialog and kept
  // from one print job to the next.
  BOOL GetPrinterDeviceDefaults(PRINTDLGA* pPrintDlg);
  virtual INT_PTR DoPrintDialog(CPrintDialog* pPD);
  HGLOBAL m_hDevMode = nullptr;
  HGLOBAL m_hDevNames = nullptr;

  // Shell open: the main window answers DDE for this program (application name:
  // the program's file title, topic "system") and takes [open("path")] and
  // [print("path")]; RegisterShellFileTypes writes the template's file type with
  // those commands for the current user (HKCU\Software\Classes).
  void EnableShellOpen();
  void RegisterShellFileTypes(BOOL bCompat = FALSE);
  // One DDE command; FALSE when it is not understood or fails.
  virtual BOOL OnDDECommand(LPSTR lpszCommand);
  ATOM m_atomApp = 0;
  ATOM m_atomSystemTopic = 0;
  virtual void AddToRecentFileList(LPCSTR lpszPathName);
  virtual CWnd* GetMainWnd() { return m_pMainWnd; }

  // The private profile file: "<program>.INI" in the Windows folder unless set.
  UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
  BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);
  CString GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
  BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);

  // Reads the recent-file list (nMaxMRU entries) from the profile.
  void LoadStdProfileSettings(UINT nMaxMRU = 4);
  void SaveStdProfileSettings();
  // Colours of dialog backgrounds and of their static texts from now on.
  void SetDialogBkColor(COLORREF clrCtlBk = RGB(192, 192, 192), COLORREF clrCtlText = RGB(0, 0, 0));

  HCURSOR LoadCursor(LPCSTR lpszResourceName) const;
  HCURSOR LoadCursor(UINT nIDResource) const { return LoadCursor(MAKEINTRESOURCEA(nIDResource)); }
  HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) const { return ::LoadCursorA(nullptr, lpszCursorName); }
  HICON LoadIcon(LPCSTR lpszResourceName) const;
  HICON LoadIcon(UINT nIDResource) const { return LoadIcon(MAKEINTRESOURCEA(nIDResource)); }
  HICON LoadStandardIcon(LPCSTR lpszIconName) const { return ::LoadIconA(nullptr, lpszIconName); }
  void DoWaitCursor(int nCode);  // 1 on, -1 off, 0 restore

  LPCSTR m_pszAppName;
  LPCSTR m_pszExeName;
  LPCSTR m_pszProfileName;
  LPCSTR m_pszHelpFilePath;
  HINSTANCE m_hInstance;
  HINSTANCE m_hPrevInstance;
  LPSTR m_lpCmdLine;
  int m_nCmdShow;
  CWnd* m_pMainWnd;
  MSG m_msgCur;
  CRecentFileList* m_pRecentFileList;
  int m_nWaitCursorCount;
  HCURSOR m_hcurWaitCursorRestore;

 protected:
  void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
  BOOL OnOpenRecentFile(UINT nID);
  void OnAppExit();
  void OnFileNew();
  void OnFileOpen();
  void OnFilePrintSetup();
  DECLARE_MESSAGE_MAP()

 private:
  CString m_strAppName, m_strExeName, m_strProfileName;
  friend BOOL AfxWinInit(HINSTANCE, HINSTANCE, LPSTR, int);
  friend void AfxInitModuleApp(CWinApp*);
};

// One open, save or new-document flow at a time. A flow waits in dialogs and
// message boxes whose message loops would hand it a command posted meanwhile
// (File Open once more, Save As): while one flow runs, another is refused.
class CFileFlow {
 public:
  CFileFlow() : m_bStarted(!s_bRunning) { s_bRunning = TRUE; }
  ~CFileFlow() {
    if (m_bStarted) s_bRunning = FALSE;
  }
  CFileFlow(const CFileFlow&) = delete;
  CFileFlow& operator=(const CFileFlow&) = delete;
  // FALSE: another flow runs, and this one must not start.
  BOOL IsStarted() const { return m_bStarted; }
  static BOOL IsRunning() { return s_bRunning; }

 private:
  BOOL m_bStarted;
  static BOOL s_bRunning;
};

// Recent files, shown as numbered items in place of the menu item ID_FILE_MRU_FILE1.
class CRecentFileList {
 public:
  CRecentFileList(UINT nStart, LPCSTR lpszSection, LPCSTR lpszEntryFormat, int nSize,
                  int nMaxDispLen = 40);
  virtual ~CRecentFileList();

  int GetSize() const { return m_nSize; }
  CString& operator[](int nIndex) { return m_arrNames[nIndex]; }
  // Puts the file first (moving it up when already listed, compared without case).
  virtual void Add(LPCSTR lpszPathName);
  virtual void Remove(int nIndex);
  virtual void UpdateMenu(CCmdUI* pCmdUI);
  virtual void ReadList();
  virtual void WriteList();

  int m_nSize;
  CString* m_arrNames;
  CString m_strSectionName;
  CString m_strEntryFormat;
  UINT m_nStart;
  int m_nMaxDisplayLength;
};

// Start-up of the program's application object (called by the framework's WinMain).
BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
LPCSTR AfxGetAppName();

// Message boxes captioned with the application's name, owned by the active
// top-level window of the program.
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The text from the current resource module's string table.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
// Tells the user of an exception that no handler reported: out of memory, a
// file that could not be read or written, or an unexpected failure.
void AfxReportException(const CException* e);
