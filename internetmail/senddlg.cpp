/*
 * Takes a message from the input fields to the finished transfer. OnSend derives the server from
 * the sender's address and hands the message to a composer; after that the control's events,
 * forwarded by the sink, drive the dialog. Document events open and move the progress window, and
 * a state change ends the transfer. m_bBusy joins these paths: it is set when a transfer starts,
 * cleared by ReturnToIdle, and decides what Cancel and late events do.
 */
#include "senddlg.h"

#include "addrbook.h"
#include "composer.h"
#include "prefs.h"
#include "resource.h"
#include "settings.h"

namespace {

// Posted by the completion event; the dialog ends when it is handled.
const UINT WM_SEND_DONE = WM_USER + 1000;

}  // namespace

CString MakeAttachmentLine(const CStringList& attachments) {
  CString line;
  BOOL bFirst = TRUE;
  for (POSITION pos = attachments.GetHeadPosition(); pos != nullptr;) {
    const CString& path = attachments.GetNext(pos);
    // Starts at -1 so that a path without separators is kept whole by Mid(0). In "C:\a\b.txt" the
    // last separator is at 4, and Mid(5) gives "b.txt".
    int nCut = -1;
    for (int i = 0; i < path.GetLength(); ++i)
      if (path[i] == '\\' || path[i] == '/' || path[i] == ':') nCut = i;
    // The flag, not an empty line, decides on the comma, so an entry with an empty name still gets
    // its place.
    if (!bFirst) line += ", ";
    line += path.Mid(nCut + 1);
    bFirst = FALSE;
  }
  return line;
}

CString ServerOfSender(const CString& strFrom) {
  int nAt = strFrom.Find('@');
  if (nAt < 0) return CString();
  CString server = strFrom.Mid(nAt + 1);
  int nLength = server.GetLength();
  // "user@[host]" gives "host". The length test keeps the indexing off an empty server, as in
  // "user@".
  if (nLength >= 2 && server[0] == '[' && server[nLength - 1] == ']') server = server.Mid(1, nLength - 2);
  return server;
}

// ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBodyEdit, CEdit)
  ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

UINT CBodyEdit::OnGetDlgCode() { return DLGC_WANTTAB | DLGC_WANTALLKEYS; }

CSendProgressDlg::CSendProgressDlg() : CDialog(IDD_SEND_PROGRESS) {}

void CSendProgressDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SEND_PROGRESS_BAR, m_progress);
}

void CSendProgressDlg::OnOK() {}

// Sends the command straight to the send dialog, so it arrives although that dialog's own Cancel
// button is disabled during a transfer.
void CSendProgressDlg::OnCancel() {
  CWnd* pSendDlg = GetParent();
  if (pSendDlg != nullptr) pSendDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
}

// ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSendMailDlg, CDialog)
  ON_EN_CHANGE(IDC_TO_EDIT, OnChangeTo)
  ON_BN_CLICKED(IDC_MAIL_TO, OnMailTo)
  ON_BN_CLICKED(IDC_CC_BUTTON, OnCc)
  ON_BN_CLICKED(IDC_ATTACHMENT_BUTTON, OnAttachment)
  ON_BN_CLICKED(IDC_PREFERENCES_BUTTON, OnPreferences)
  ON_BN_CLICKED(IDC_SEND, OnSend)
  ON_MESSAGE(WM_SEND_DONE, OnSendDone)
END_MESSAGE_MAP()

CSendMailDlg::CSendMailDlg() : CDialog(IDD_SEND_MAIL), m_attachments(10) {}

// A progress window is still here if the dialog goes away before ReturnToIdle has run; the window
// must go before its object.
CSendMailDlg::~CSendMailDlg() {
  if (m_pProgress != nullptr) {
    m_pProgress->DestroyWindow();
    delete m_pProgress;
  }
}

// Empty pieces are entries too: "a^^b" adds three and raises m_nFixedCount by three.
void CSendMailDlg::AddMailFileList(const char* files) {
  if (files == nullptr) return;
  const char* piece = files;
  for (;;) {
    const char* end = strchr(piece, '^');
    if (end == nullptr) {
      m_attachments.AddTail(CString(piece));
      ++m_nFixedCount;
      break;
    }
    m_attachments.AddTail(CString(piece, (int)(end - piece)));
    ++m_nFixedCount;
    piece = end + 1;
  }
}

void CSendMailDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_FROM_EDIT, m_fromEdit);
  DDX_Control(pDX, IDC_TO_EDIT, m_toEdit);
  DDX_Control(pDX, IDC_BODY_EDIT, m_bodyEdit);
  DDX_Control(pDX, IDC_ATTACHMENT_LINE, m_attachmentLine);
  DDX_Control(pDX, IDC_SEND, m_sendButton);
  DDX_Control(pDX, IDCANCEL, m_cancelButton);
  DDX_Control(pDX, IDC_MAIL_TO, m_mailToButton);
  DDX_Control(pDX, IDC_CC_BUTTON, m_ccButton);
  DDX_Text(pDX, IDC_FROM_EDIT, m_strFrom);
  DDX_Text(pDX, IDC_TO_EDIT, m_strTo);
  DDX_Text(pDX, IDC_CC_EDIT, m_strCc);
  DDX_Text(pDX, IDC_SUBJECT_EDIT, m_strSubject);
  DDX_Text(pDX, IDC_BODY_EDIT, m_strBody);
}

BOOL CSendMailDlg::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches the control members used below.
  CDialog::OnInitDialog();
  m_smtp.CreateControl(this, IDC_SMTP_CONTROL, &m_sink);
  CenterWindow();
  m_bBusy = 0;
  m_sendButton.EnableWindow(FALSE);
  UpdateAttachmentLine();

  CMailSettings settings;
  int tabStop = settings.GetTabStops();
  // With a single stop the edit control repeats this distance, in dialog units, along the whole
  // line.
  m_bodyEdit.SendMessage(EM_SETTABSTOPS, 1, (LPARAM)&tabStop);
  CString sender = settings.GetSender();
  m_fromEdit.SetWindowText(sender);
  m_strServer = ServerOfSender(sender);
  if (!sender.IsEmpty()) {
    m_toEdit.SetFocus();
    // FALSE tells the dialog manager that the focus has been set here; TRUE would let it move the
    // focus to its default control.
    return FALSE;
  }
  return TRUE;
}

void CSendMailDlg::UpdateAttachmentLine() { m_attachmentLine.SetWindowText(MakeAttachmentLine(m_attachments)); }

// Trims a copy, so the field keeps its text; a To field of blanks leaves Send disabled.
void CSendMailDlg::UpdateSendButton() {
  CString to;
  m_toEdit.GetWindowText(to);
  to.TrimLeft();
  to.TrimRight();
  m_sendButton.EnableWindow(!to.IsEmpty());
}

void CSendMailDlg::OnChangeTo() { UpdateSendButton(); }

void CSendMailDlg::PickAddresses(CString& field) {
  // Brings the typed text of all fields into the members first; otherwise UpdateData(FALSE) below
  // would put older text back.
  UpdateData(TRUE);
  CAddressBookDlg dlg;
  if (dlg.DoModal() != IDOK) return;
  if (dlg.m_pSelected != nullptr) {
    BOOL bFirst = TRUE;
    for (POSITION pos = dlg.m_pSelected->GetHeadPosition(); pos != nullptr;) {
      // The first pick is parted from text already in the field, later ones from each other: "a"
      // with picks b and c becomes "a, b, c", an empty field "b, c".
      if (!field.IsEmpty() && bFirst) field += ", ";
      else if (!bFirst) field += ", ";
      field += dlg.m_pSelected->GetNext(pos);
      bFirst = FALSE;
    }
    dlg.m_pSelected->RemoveAll();
  }
  UpdateData(FALSE);
}

void CSendMailDlg::OnMailTo() {
  PickAddresses(m_strTo);
  // MFC holds back control notifications during UpdateData, so OnChangeTo does not run for the
  // picked addresses.
  UpdateSendButton();
}

void CSendMailDlg::OnCc() { PickAddresses(m_strCc); }

void CSendMailDlg::OnAttachment() {
  CAttachmentsDlg dlg;
  dlg.m_nFixedCount = m_nFixedCount;
  // The dialog gets the list itself, not a copy.
  dlg.m_pAttachments = &m_attachments;
  if (dlg.DoModal() == IDOK) UpdateAttachmentLine();
}

void CSendMailDlg::OnPreferences() { ShowMailPreferences(); }

void CSendMailDlg::OnSend() {
  UpdateData(TRUE);
  CString from;
  m_fromEdit.GetWindowText(from);
  // Derived again because the sender may have been edited since OnInitDialog.
  m_strServer = ServerOfSender(from);
  if (m_strServer.IsEmpty()) {
    CString text;
    text.LoadString(IDS_NO_SMTP_SERVER);
    MessageBox(text, nullptr, MB_ICONINFORMATION);
    return;
  }
  CMailSettings settings;
  // Saved before the transfer, so the address is filled in next time even if sending fails.
  settings.SetSender(from);

  m_smtp.SetRemoteHost(m_strServer);
  CDocInput input;
  input.AttachDispatch(m_smtp.GetDocInput());
  CDocHeaders* pHeaders = new CDocHeaders;
  pHeaders->AttachDispatch(input.GetHeaders());
  CSmtpMailComposer* pComposer = new CSmtpMailComposer(pHeaders, &m_smtp);
  pComposer->SetHeaders(m_strTo, m_strFrom, m_strCc, m_strSubject, m_strServer);
  pComposer->SetBody(m_strBody);
  pComposer->SetAttachments(m_attachments);
  int nTotal = 0;
  pComposer->Send(nTotal);
  // OnProgress divides by this total to get the percentage.
  m_nTotalBytes = nTotal;
  // The file name outlives the composer so that OnStateChanged or OnCancel can delete the file.
  if (!m_attachments.IsEmpty())
    m_strMailFile = pComposer->GetMailFile();
  else
    m_strMailFile.Empty();
  delete pComposer;
}

void CSendEventSink::OnDocInput(LPDISPATCH docInput) { m_pDlg->OnProgress(docInput); }
void CSendEventSink::OnError(short, const CString& description) { m_pDlg->OnControlError(description); }
void CSendEventSink::OnCancel() { m_pDlg->OnTransferStopped(); }
void CSendEventSink::OnStateChanged(short state) { m_pDlg->OnStateChanged(state); }

void CSendMailDlg::OnProgress(LPDISPATCH docInput) {
  if (docInput == nullptr) return;
  CDocInput input;
  // The event only lends the pointer; this reference balances the one the wrapper releases when it
  // is destroyed.
  docInput->AddRef();
  input.AttachDispatch(docInput);
  long state = input.GetState();
  if (state == 1) {
    m_bBusy = 1;
    m_sendButton.EnableWindow(FALSE);
    m_cancelButton.EnableWindow(FALSE);
    if (m_pProgress == nullptr) {
      m_pProgress = new CSendProgressDlg;
      // As parent, this dialog receives the cancel command from the progress window.
      m_pProgress->Create(IDD_SEND_PROGRESS, this);
    }
    CString caption;
    caption.LoadString(IDS_SENDING_MESSAGE);
    m_pProgress->SetWindowText(caption);
    m_pProgress->CenterWindow();
    m_pProgress->ShowWindow(SW_SHOW);
    m_pProgress->m_progress.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    m_pProgress->m_progress.SendMessage(PBM_SETPOS, 0);
  } else if (state == 3) {
    // A message of no bytes at all counts as done at once.
    long done = input.GetBytesTransferred();
    // The product needs 64 bits: 30,000,000 bytes times 100 exceeds a 32-bit int. 50,000 of
    // 200,000 bytes gives 25.
    int pos = m_nTotalBytes > 0 ? (int)((long long)done * 100 / m_nTotalBytes) : 100;
    if (m_pProgress != nullptr) m_pProgress->m_progress.SendMessage(PBM_SETPOS, pos);
  }
}

void CSendMailDlg::ReturnToIdle() {
  m_bBusy = 0;
  m_sendButton.EnableWindow(TRUE);
  m_cancelButton.EnableWindow(TRUE);
  if (m_pProgress != nullptr) {
    m_pProgress->DestroyWindow();
    delete m_pProgress;
    // Lets the next transfer create a new window and keeps the destructor from deleting this one
    // again.
    m_pProgress = nullptr;
  }
}

void CSendMailDlg::OnStateChanged(short state) {
  // ReturnToIdle clears m_bBusy, so a repeated state 6 neither deletes the file nor posts again.
  if (state != 6 || !m_bBusy) return;
  ReturnToIdle();
  if (!m_strMailFile.IsEmpty()) DeleteFileA(m_strMailFile);
  // Posted, not handled here, so the control's event call returns before the dialog closes.
  PostMessage(WM_SEND_DONE);
}

void CSendMailDlg::OnTransferStopped() {
  if (m_bBusy) ReturnToIdle();
}

void CSendMailDlg::OnControlError(const CString& description) {
  MessageBox(description + "\r\n", "", MB_OK);
  // An error outside a transfer is only shown; in either case the dialog stays open with its
  // fields.
  if (m_bBusy) ReturnToIdle();
}

void CSendMailDlg::OnCancel() {
  if (!m_bBusy) {
    if (!m_strMailFile.IsEmpty()) DeleteFileA(m_strMailFile);
    EndDialog(IDCANCEL);
    return;
  }
  // During a transfer this only asks the control to stop. The dialog stays open, and the control's
  // cancel event brings it back to idle through OnTransferStopped.
  if (m_smtp.GetBusy()) m_smtp.Cancel();
}

LRESULT CSendMailDlg::OnSendDone(WPARAM, LPARAM) {
  // A cancel event raised by this call changes nothing, since m_bBusy is already 0.
  m_smtp.Cancel();
  EndDialog(IDOK);
  return 0;
}
