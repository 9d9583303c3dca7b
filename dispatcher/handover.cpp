/*
 * Carries out a send once the choices are made. SendFromDialog and SendDirectly turn the job into
 * settings, let Prepare write them and build the package when packing is on, and then pass the
 * result to DeliverAttachment. That picks the bridge library or a Netscape command line by mail
 * type. The builder reads its instructions from the settings file, so the file has to be written
 * before it runs. Problems are reported through the PackFeedback given by the caller.
 */
#include "handover.h"

#include <vector>

#include "mailbridge/mailbridge.h"
#include "mailsystems.h"
#include "options.h"
#include "package/builder.h"
#include "resource.h"
#include "suite/win32_kit.h"

namespace {

// The short form of `path`, which carries no blanks; the path itself when the
// system has none.
CString ShortPath(const CString& path) {
  char shortPath[MAX_PATH + 1] = {};
  DWORD length = ::GetShortPathNameA(path, shortPath, sizeof shortPath);
  // 0 means the call failed, for example because the file does not exist; 261 or more means the
  // buffer was too small. Either way the long path is used.
  if (length == 0 || length >= sizeof shortPath) return path;
  return shortPath;
}

BYTE BridgeType(int mailType) {
  switch (mailType) {
    case kMailMicrosoft:
      return mailbridge::kSimpleMapi;
    case kMailCcMail:
      return mailbridge::kCcMail;
    case kMailEudora:
      return mailbridge::kEudora;
    default:
      // 0 stands for a type the bridge does not serve; HandOverToBridge then gives up without a
      // message.
      return 0;
  }
}

UINT SendFailureMessage(int mailType) {
  switch (mailType) {
    case kMailMicrosoft:
      return IDS_NO_MSMAIL;
    case kMailCcMail:
      return IDS_NO_CCMAIL;
    default:
      // Eudora is the one bridge type left for the default. A new bridge type needs its own case
      // here, in BridgeType and in UsesBridge.
      return IDS_NO_EUDORA;
  }
}

BOOL HandOverToBridge(int mailType, const CString& file, PackFeedback& feedback) {
  BYTE bridgeType = BridgeType(mailType);
  if (bridgeType == 0) return FALSE;
  suite::Library bridge(BridgePath());
  if (!bridge.ok()) {
    // Closing silently would look as if the mail had gone.
    feedback.Message(IDS_NO_BRIDGE);
    return FALSE;
  }
  decltype(&MailSvr_SendFiles) sendFiles;
  decltype(&MailSvr_Terminate) terminate;
  if (!bridge.Bind(mailbridge::kMailSvrSendFiles, &sendFiles) ||
      !bridge.Bind(mailbridge::kMailSvrTerminate, &terminate)) {
    bridge.Free();
    feedback.Message(IDS_BRIDGE_VERSION, mailbridge::kLibraryFile);
    return FALSE;
  }
  // The bridge changes the list in place, so it gets a copy of its own.
  CString list = ShortPath(file);
  // The extra 1 takes the terminating null along: "C:\A.EXE" has 8 characters and fills 9 bytes.
  std::vector<char> buffer(static_cast<LPCSTR>(list), static_cast<LPCSTR>(list) + list.GetLength() + 1);
  int result = sendFiles(bridgeType, buffer.data());
  // A send that ended with nothing sent also counts as handed over, so it shows no failure message
  // and is followed by terminate.
  BOOL handedOver = result == mailbridge::kHandedOver || result == mailbridge::kNothingSent;
  if (handedOver)
    terminate(bridgeType);
  else
    feedback.Message(SendFailureMessage(mailType));
  return handedOver;
}

BOOL StartNetscapeCompose(const CString& file, PackFeedback& feedback) {
  CString netscape = FindNetscape();
  if (netscape.IsEmpty()) {
    feedback.Message(IDS_NO_NETSCAPE);
    return FALSE;
  }
  // The program's path is quoted because it may contain blanks; the file is not, so it goes in its
  // short form.
  CString commandLine = "\"" + netscape + "\" -compose -" + ShortPath(file);
  std::vector<char> buffer(static_cast<LPCSTR>(commandLine),
                           static_cast<LPCSTR>(commandLine) + commandLine.GetLength() + 1);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process = {};
  // The program is named apart from its arguments, so nothing else on the way can start.
  if (::CreateProcessA(netscape, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process)) {
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  return TRUE;
}

BOOL UsesBridge(int mailType) {
  return mailType == kMailMicrosoft || mailType == kMailCcMail || mailType == kMailEudora;
}

// Settings written and the coordination key reset; the package built when packing.
// FALSE when the builder failed (its message has been shown).
BOOL Prepare(const PackerSettings& settings, const PackJob& job, PackFeedback& feedback,
             BOOL withNote) {
  CString settingsPath = PackerSettingsPath();
  if (!WritePackerSettings(settingsPath, settings)) {
    // The builder would find nothing to pack and report success.
    feedback.Message(IDS_CANNOT_WRITE, settingsPath);
    return FALSE;
  }
  // Saving only involves no mail system, so the key is left alone.
  if (job.mailType != kMailSaveOnly) ResetCoordinationKey(ProgramFolder());
  if (!settings.packing) return TRUE;
  if (withNote) feedback.ShowNote(IDS_SAVING);
  // The second argument is 0 for a folder and 1 for a single file. A result of 0 is the builder's
  // failure.
  int built = MakeEXE32(settingsPath, job.folderMode ? 0 : 1, 1);
  if (withNote) feedback.HideNote();
  if (built == 0) {
    feedback.Message(IDS_CANNOT_WRITE, settings.destDir);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

BOOL DeliverAttachment(int mailType, const CString& file, PackFeedback& feedback) {
  if (UsesBridge(mailType)) return HandOverToBridge(mailType, file, feedback);
  if (mailType == kMailNetscape) return StartNetscapeCompose(file, feedback);
  // Saving only ends here: the package is already built, and nothing is delivered or reported.
  return FALSE;
}

BOOL SendFromDialog(const PackJob& job, PackFeedback& feedback) {
  PackerSettings settings = SendDialogSettings(job);
  // Only a failure in Prepare makes the result FALSE, and with it the dialog's IDCANCEL; the
  // outcome of the delivery is not part of it.
  if (!Prepare(settings, job, feedback, TRUE)) return FALSE;
  if (UsesBridge(job.mailType)) {
    feedback.ShowNote(IDS_SENDING);
    // destDir, despite its name, is what is passed on as the file to attach.
    DeliverAttachment(job.mailType, settings.destDir, feedback);
    feedback.HideNote();
  } else {
    DeliverAttachment(job.mailType, settings.destDir, feedback);
  }
  return TRUE;
}

void SendDirectly(const PackJob& job, PackFeedback& feedback) {
  PackerSettings settings = DirectSendSettings(job);
  // The same steps as from the dialog, but with the direct settings and without notes.
  if (!Prepare(settings, job, feedback, FALSE)) return;
  DeliverAttachment(job.mailType, settings.destDir, feedback);
}

void WriteSourceSettings(const PackJob& job) {
  PackerSettings settings = DirectSendSettings(job);
  // Set after DirectSendSettings, whose own value it replaces.
  settings.deleteAttach = -1;
  WritePackerSettings(PackerSettingsPath(), settings);
}
