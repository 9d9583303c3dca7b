#include "dispatch_fixture.h"

#include "bridge_fixture.h"

namespace dispatchtest {

namespace {

// Quenmail32.dll is left out of this list because the Bridge argument decides whether the case
// gets it, and in what state.
const char* const kInstalled[] = {"Parcelo.exe", "Bindoro32.dll", "Pandor32.exe", "pack.dll",
                                  "unpack.dll"};

}  // namespace

Case::Case(const std::string& name, Bridge bridge) {
  root = bridgetest::CaseFolder(name);
  app = testkit::JoinPath(root, "app");
  temp = testkit::JoinPath(root, "temp");
  source = testkit::JoinPath(root, "source");
  for (const std::string& folder : {app, temp, source}) CreateDirectoryA(folder.c_str(), nullptr);
  for (const char* file : kInstalled)
    bridgetest::CopyInto(testkit::JoinPath(testkit::InstallDir(), file), app, file);
  if (bridge == kWithBridge)
    bridgetest::CopyInto(testkit::JoinPath(testkit::InstallDir(), "Quenmail32.dll"), app, "Quenmail32.dll");
  // The file is there under the library's name but is no loadable image, so loading it fails
  // differently from kNoBridge, where no file is found.
  if (bridge == kBrokenBridge) testkit::WriteFile(App("Quenmail32.dll"), "MZ not a library");
  bridgetest::CopyInto(bridgetest::DoublePath("MAPI32.DLL"), app, "MAPI32.DLL");
  testkit::WriteFile(testkit::JoinPath(source, "card0001.htm"),
                     "<html><body><img src=\"card0001.jpg\"></body></html>\r\n");
  testkit::WriteFile(testkit::JoinPath(source, "card0001.jpg"), std::string(70000, '\x5a') + "picture");
}

std::vector<std::string> Run::Texts() const {
  std::vector<std::string> texts;
  for (const testkit::SeenDialog& dialog : dialogs) texts.push_back(dialog.text);
  return texts;
}

Run RunProgram(const Case& item, const std::string& args, DWORD timeoutMs) {
  // A child process receives its environment when it is created, so these variables have to be set
  // before Start.
  bridgetest::ScopedEnv temp("TEMP", item.temp);
  bridgetest::ScopedEnv tmp("TMP", item.temp);
  bridgetest::ScopedEnv log("MAPI_DOUBLE_LOG", testkit::JoinPath(item.root, "mapi.log"));
  testkit::DialogWatcher watcher;
  Run run;
  testkit::Process process;
  if (!process.Start(item.Program(), args)) {
    run.failure = "could not start " + item.Program() + " (error " + std::to_string(process.StartError()) + ")";
    return run;
  }
  watcher.Watch(process.Pid());
  run.ended = process.WaitForExit(timeoutMs, &run.exitCode);
  if (!run.ended) {
    run.failure = "still running after " + std::to_string(timeoutMs) + " ms";
    process.Kill();
  }
  // Dialogs are kept by process id, so one shown by another program, such as a mail double, does
  // not count as the program's own. This also runs after a timeout, so the messages seen until
  // then are not lost.
  for (const testkit::SeenDialog& dialog : watcher.Seen())
    if (dialog.pid == process.Pid()) run.dialogs.push_back(dialog);
  return run;
}

AppPathsEntry::AppPathsEntry(const char* program, const std::string& path)
    : key_(std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + program) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return;
  // A null value name writes the key's default value, which is where App Paths holds the program's
  // full path. The size includes the terminating null, as REG_SZ data requires.
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                 static_cast<DWORD>(path.size() + 1));
  RegCloseKey(key);
}

AppPathsEntry::~AppPathsEntry() { RegDeleteKeyA(HKEY_LOCAL_MACHINE, key_.c_str()); }

MailInstalls::MailInstalls(const Case& item, const char* mapi, bool ccMail, bool netscape, bool eudora,
                           bool eudoraLibrary)
    : exist_("CWMAIL_DOUBLE_EXIST", "1"),
      cwmailLog_("CWMAIL_DOUBLE_LOG", testkit::JoinPath(item.root, "cwmail.log")) {
  winIni_.Set("Mail", "MAPI", mapi);
  winIni_.Remove("MAIL", "SMI");
  std::string lotus = testkit::JoinPath(item.root, "WMAIL.EXE");
  testkit::WriteFile(lotus, "MZ");
  if (ccMail) {
    winIni_.Set("LotusMail", "program", lotus);
    bridgetest::CopyInto(bridgetest::DoublePath("CWMAIL.EXE"), item.app, "CWMAIL.EXE");
  } else {
    winIni_.Remove("LotusMail", "program");
  }
  if (netscape) netscape_.reset(new AppPathsEntry("Netscape.exe", bridgetest::DoublePath("Netscape.exe")));
  std::string folder = testkit::JoinPath(item.root, "Eudora");
  // Eudora's folder and program are written in any case; it is the App Paths entry below that
  // depends on the eudora flag.
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string program = testkit::JoinPath(folder, "Eudora.exe");
  testkit::WriteFile(program, "MZ");
  if (eudoraLibrary) testkit::WriteFile(testkit::JoinPath(folder, "eumapi32.dll"), "MZ");
  if (eudora) eudora_.reset(new AppPathsEntry("Eudora.exe", program));
}

std::string ShortPath(const std::string& path) {
  char shortPath[MAX_PATH] = {};
  DWORD length = GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
  // GetShortPathNameA returns 0 on failure and the needed size when the buffer is too small; both
  // cases fall back to the path as given.
  return length > 0 && length < MAX_PATH ? std::string(shortPath) : path;
}

}  // namespace dispatchtest
