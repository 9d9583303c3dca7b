// The "Send Internet Mail" dialog: sender, recipients, subject, text and the files
// to attach, sent through the SMTP control to the server named by the sender's
// domain, with a progress window while the control transfers.
#pragma once
#include "framework.h"
#include "smtpct.h"

// The message text: Tab and Enter are typed into it.
class CBodyEdit : public CEdit {
 protected:
  UINT OnGetDlgCode();
  DECLARE_MESSAGE_MAP()
};

// The progress window: modeless, owned by the send dialog while a transfer runs.
class CSendProgressDlg : public CDialog {
 public:
  CSendProgressDlg();
  CProgressCtrl m_progress;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  // Return and Escape would only hide the window while the transfer runs on:
  // Escape cancels the transfer as the send dialog's Cancel does, Return does nothing.
  void OnOK() override;
  void OnCancel() override;
};

class CSendMailDlg;

// Hands the SMTP control's events to the send dialog.
class CSendEventSink : public CSmtpEventHandler {
 public:
  explicit CSendEventSink(CSendMailDlg* pDlg) : m_pDlg(pDlg) {}
  void OnDocInput(LPDISPATCH docInput) override;
  void OnError(short number, const CString& description) override;
  void OnCancel() override;
  void OnStateChanged(short state) override;

 private:
  CSendMailDlg* m_pDlg;
};

class CSendMailDlg : public CDialog {
 public:
  CSendMailDlg();
  ~CSendMailDlg() override;

  CString m_strFrom;
  CString m_strTo;
  CString m_strCc;
  CString m_strSubject;
  CString m_strBody;
  CEdit m_fromEdit;
  CEdit m_toEdit;
  CBodyEdit m_bodyEdit;
  CEdit m_attachmentLine;
  CButton m_sendButton;
  CButton m_cancelButton;
  CButton m_mailToButton;
  CButton m_ccButton;
  CStringList m_attachments;
  int m_nFixedCount = 0;
  Csmtpct m_smtp;
  CSendEventSink m_sink{this};
  CString m_strServer;
  int m_bBusy = 0;
  int m_nTotalBytes = 0;
  CString m_strMailFile;
  CSendProgressDlg* m_pProgress = nullptr;

  // Appends the pieces of a host's file list ("a^b^c"); every piece counts.
  void AddMailFileList(const char* files);

  // Control events.
  void OnProgress(LPDISPATCH docInput);
  void OnControlError(const CString& description);
  void OnTransferStopped();
  void OnStateChanged(short state);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnChangeTo();
  void OnMailTo();
  void OnCc();
  void OnAttachment();
  void OnPreferences();
  void OnSend();
  LRESULT OnSendDone(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void UpdateAttachmentLine();
  void UpdateSendButton();
  void PickAddresses(CString& field);
  void ReturnToIdle();
};

// "name.ext" of every entry, joined with ", ".
CString MakeAttachmentLine(const CStringList& attachments);
// The SMTP server of a sender's address: what follows the first '@', without
// the brackets of an address literal; empty without '@'.
CString ServerOfSender(const CString& strFrom);
