// What the bridge's tests share: a private copy of the installed bridge loaded
// into the test process, WIN.INI, registry and environment settings that undo
// themselves, and the mail-system doubles.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "mailbridge/mailbridge.h"

namespace bridgetest {

// A fresh folder under the test's output folder.
std::string CaseFolder(const std::string& name);
// A test double built into the build's bin\doubles folder.
std::string DoublePath(const char* file);
bool CopyInto(const std::string& from, const std::string& folder, const char* name);
// The lines of a text file (line ends dropped); empty when it does not exist.
std::vector<std::string> ReadLines(const std::string& path);
// A profile value of a private INI file, "(none)" when it is not there.
std::string IniValue(const std::string& file, const char* section, const char* key);

// The two builds of the bridge: the main one and the one with mapiMail_SendFiles.
enum class Build { kMain, kMapiMail };

// The installed Quenmail32.dll copied into `folder` and loaded from there, so its
// CW20.INI, CWMAIL.TXT and helper lie in a folder of the test's own. Unloaded
// (FreeLibrary) by the destructor, which also drops its mail library. Loaded()
// only when every export of its build is there.
class Bridge {
 public:
  explicit Bridge(const std::string& folder, Build build = Build::kMain);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  bool Loaded() const { return module_ != nullptr; }
  const std::string& Folder() const { return folder_; }
  std::string File(const char* name) const;

  int IsMailSystemExist() const { return isMailSystemExist_(); }
  // Sends a writable copy of `list`; `changed` gets the buffer as the bridge left it.
  int Send(BYTE type, const std::string& list, std::string* changed = nullptr) const;
  int MsMailSend(const std::string& list) const;
  int Terminate(BYTE type) const { return terminate_(type); }
  int LaunchMail(BYTE type) const { return launchMail_(type); }
  int LoadMapi(const char* library16, const char* library32) const {
    return loadMapi_(library16, library32);
  }
  // mapiMail_SendFiles of the second build, on a writable copy of `list`.
  int MapiMailSend(const std::string& list, const char* library32, const char* library16,
                   std::string* changed = nullptr) const;

 private:
  std::string folder_;
  HMODULE module_ = nullptr;
  decltype(&::IsMailSystemExist) isMailSystemExist_ = nullptr;
  decltype(&MailSvr_SendFiles) sendFiles_ = nullptr;
  decltype(&MailSvr_Terminate) terminate_ = nullptr;
  decltype(&MailSvr_LaunchMail) launchMail_ = nullptr;
  decltype(&msMail_SendFiles) msMailSendFiles_ = nullptr;
  decltype(&Load_MAPI) loadMapi_ = nullptr;
  decltype(&mapiMail_SendFiles) mapiMailSendFiles_ = nullptr;
};

// WIN.INI keys set for one test and put back afterwards.
class WinIni {
 public:
  WinIni() = default;
  ~WinIni();
  WinIni(const WinIni&) = delete;
  WinIni& operator=(const WinIni&) = delete;
  void Set(const char* section, const char* key, const std::string& value);
  void Remove(const char* section, const char* key);

 private:
  void Save(const char* section, const char* key);
  struct Saved {
    std::string section, key, value;
    bool existed;
  };
  std::vector<Saved> saved_;
};

// Eudora's App Paths entry (HKLM), removed again afterwards.
class EudoraInstall {
 public:
  explicit EudoraInstall(const std::string& programPath);
  ~EudoraInstall();
  EudoraInstall(const EudoraInstall&) = delete;
  EudoraInstall& operator=(const EudoraInstall&) = delete;
};

// An environment variable of the test process (and the programs it starts).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_, old_;
  bool existed_;
};

// A visible window shown in front, as the user's window is when a send starts.
// Hiding or destroying it costs seconds under Wine without a window manager, so
// UserWindow() is one window for the whole program, brought to the front again
// on every call.
HWND ShowWindowInFront(const char* title);
HWND UserWindow();

// Closes every running cc:Mail stand-in ("wmFrame" windows) and waits for its end.
void CloseCcMailServers();

}  // namespace bridgetest
