/*
 * Does the program's whole work inside InitInstance. The parsed command line leads to a mail
 * system report, a direct send without dialogs, the source dialog or the send dialog, tried in
 * that order. The last three start from the PackJob made by JobFromOptions, and RunSourceDialog
 * passes the job as edited by the user on to RunSendDialog.
 */
#include "app.h"

#include <cstdlib>

#include "dialogs.h"
#include "mailsystems.h"
#include "resource.h"

CPackApp theApp;

void MessageBoxFeedback::Message(UINT id, LPCSTR argument) {
  CString strFormat;
  strFormat.LoadString(id);
  CString strText;
  // Only a message with an argument goes through Format; without one the text is shown as loaded,
  // so a percent sign in it stays plain text.
  if (argument != nullptr)
    strText.Format(strFormat, argument);
  else
    strText = strFormat;
  AfxMessageBox(strText);
}

PackJob JobFromOptions(const PackagerOptions& options) {
  PackJob job;
  job.mailType = options.mailType;
  job.packagePath = options.packageName;
  job.folderMode = options.FolderMode();
  job.sourceFolder = options.sourceFolder;
  job.singleFile = options.singleFile;
  job.launch = options.Launch();
  job.command = options.command;
  job.pack = options.pack;
  return job;
}

CPackApp::CPackApp() : CWinApp("Parcelo") {}

BOOL CPackApp::InitInstance() {
  MessageBoxFeedback feedback;
  PackagerOptions options;
  if (UINT error = ParsePackagerCommandLine(__argc, __argv, options)) {
    feedback.Message(error);
    return FALSE;
  }
  if (options.query) {
    WriteMailSystemReport(ProbeMailSystems());
    return FALSE;
  }
  CString argument;
  // The check also fills `argument`, the text to be put into its message.
  if (UINT error = ValidatePackagerOptions(options, argument)) {
    feedback.Message(error, argument);
    return FALSE;
  }
  // With neither folder nor file there is nothing to send: a direct send reports it, while
  // otherwise the source dialog opens as if it had been asked for.
  BOOL bNothingNamed = options.sourceFolder.IsEmpty() && options.singleFile.IsEmpty();
  if (options.direct) {
    if (bNothingNamed)
      feedback.Message(IDS_PATH_MISSING);
    else
      SendDirectly(JobFromOptions(options), feedback);
    return FALSE;
  }
  if (options.ask || bNothingNamed) {
    RunSourceDialog(JobFromOptions(options));
    return FALSE;
  }
  if (!ProbeMailSystems().BridgeLoaded()) {
    feedback.Message(IDS_NO_BRIDGE);
    return FALSE;
  }
  // A package name on the command line settles the path, so the template without the save field is
  // used; with no name the user gets the field.
  RunSendDialog(JobFromOptions(options), options.packageName.IsEmpty() ? IDD_SEND_SAVE : IDD_SEND);
  return FALSE;
}

void CPackApp::RunSourceDialog(const PackJob& job) {
  CPackSourceDlg source;
  source.SetJob(job);
  m_pMainWnd = &source;
  INT_PTR nResult = source.DoModal();
  m_pMainWnd = nullptr;
  if (nResult != IDOK) return;
  if (!ProbeMailSystems().BridgeLoaded()) {
    MessageBoxFeedback().Message(IDS_NO_BRIDGE);
    return;
  }
  // Here the template follows the pack choice made in the dialog, not the package name.
  RunSendDialog(source.Job(), source.m_bPack ? IDD_SEND_SAVE : IDD_SEND);
}

void CPackApp::RunSendDialog(const PackJob& job, UINT nIDTemplate) {
  CPackSendDlg send(nIDTemplate);
  send.SetJob(job);
  m_pMainWnd = &send;
  send.DoModal();
  m_pMainWnd = nullptr;
}
