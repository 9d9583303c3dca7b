#include "app.h"

#include <cstdlib>

#include "mailsystems.h"
#include "resource.h"

namespace {

CPackApp theApp;

// Until the dialogs are in, the templates run as plain dialog boxes.
INT_PTR CALLBACK PlainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    ::EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

}  // namespace

void MessageBoxFeedback::Message(UINT id, LPCSTR argument) {
  CString format;
  format.LoadString(id);
  CString text;
  if (argument != nullptr)
    text.Format(format, argument);
  else
    text = format;
  ::MessageBoxA(::GetActiveWindow(), text, "Parcelo", MB_OK);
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
  if (UINT error = ValidatePackagerOptions(options, argument)) {
    feedback.Message(error, argument);
    return FALSE;
  }
  BOOL nothingNamed = options.sourceFolder.IsEmpty() && options.singleFile.IsEmpty();
  if (options.direct) {
    if (nothingNamed)
      feedback.Message(IDS_PATH_MISSING);
    else
      SendDirectly(JobFromOptions(options), feedback);
    return FALSE;
  }
  if (options.ask || nothingNamed) {
    ShowSourceDialog(options);
    return FALSE;
  }
  if (!ProbeMailSystems().BridgeLoaded()) {
    feedback.Message(IDS_NO_BRIDGE);
    return FALSE;
  }
  ShowSendDialog(JobFromOptions(options), options.packageName.IsEmpty() ? IDD_SEND_SAVE : IDD_SEND);
  return FALSE;
}

void CPackApp::ShowSourceDialog(PackagerOptions& options) {
  ::DialogBoxParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SOURCE), nullptr,
                    PlainDialogProc, 0);
}

void CPackApp::ShowSendDialog(const PackJob& job, UINT templateId) {
  ::DialogBoxParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId), nullptr,
                    PlainDialogProc, 0);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  theApp.InitInstance();
  return 0;
}
