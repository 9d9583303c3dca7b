// The dispatcher's dialogs: the send dialog, the source dialog, the old-style
// folder chooser and the note shown while saving or sending.
#pragma once

#include "framework.h"
#include "mailsystems.h"
#include "packrules.h"
#include "resource.h"
#include "skin.h"

// The small modeless note over a dialog ("Saving...", "Sending...").
class CPackProgressDlg : public CDialog {
 public:
  CPackProgressDlg(UINT nIDText, CWnd* pParentWnd);
  ~CPackProgressDlg() override;

 protected:
  BOOL OnInitDialog() override;
  CString m_strText;
};

// What the send and source dialogs hold of a send, filled before they open.
struct CPackChoices {
  CPackChoices();

  int m_nMailType;  // the source dialog passes it through unused
  CString m_strPackagePath;
  BOOL m_bFolderMode;
  CString m_strSourceFolder;
  CString m_strSingleFile;
  BOOL m_bLaunch;
  CString m_strCommand;
  BOOL m_bPack;

  void SetJob(const PackJob& job);
  PackJob Job() const;
};

// Choice of mail system (template 1000), and with 1001 a path to save the package to.
class CPackSendDlg : public CPackSkinDlg, public CPackChoices {
 public:
  CPackSendDlg(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}  // only the Send button's command sends
  void OnMailType(UINT nID);
  void OnBrowse();
  void OnSend();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL HasSaveField() const { return m_nTemplate == IDD_SEND_SAVE; }
  UINT m_nTemplate;
};

// What to send: a whole folder or one file, packed or not, and what to open after unpacking.
class CPackSourceDlg : public CPackSkinDlg, public CPackChoices {
 public:
  explicit CPackSourceDlg(CWnd* pParentWnd = nullptr);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnMode();
  void OnLaunch();
  void OnPack();
  void OnFolderKillFocus();
  void OnFileKillFocus();
  void OnCommandKillFocus();
  void OnBrowseFolder();
  void OnBrowseFile();
  void OnBrowseCommand();
  DECLARE_MESSAGE_MAP()

 private:
  void ApplyMode();
  void EnableOK();
};

// The old-style folder chooser: the framework's open-file dialog in the old layout
// with template 1003, where only the folder and drive lists are live.
class PDlgChooseDir : public CFileDialog {
 public:
  PDlgChooseDir(LPCSTR lpszStartFolder, LPCSTR lpszFilter, CWnd* pParentWnd);

  INT_PTR DoModal() override;
  CString m_strFolder;  // the chosen folder, ending with "\"

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  CString m_strStartFolder;
  CString m_strNotedFolder;
  BOOL m_bChosen;
};

// The folder part of `path`, up to and including its last "\".
CString FolderPart(const CString& path);
