// What the dispatcher's Wine tests share: a private copy of the installed
// dispatcher with the package builder, the bridge and the MAPI double beside it,
// a temporary folder of its own, and the run of one command line.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge_fixture.h"
#include "testkit.h"

namespace dispatchtest {

// Which of the installed files go beside the program.
enum Bridge { kWithBridge, kNoBridge, kBrokenBridge };

// <test output>\<name>\ with app\ (the program and its neighbours), temp\ (its
// TEMP and TMP) and source\ (a card folder: card0001.htm and card0001.jpg).
struct Case {
  explicit Case(const std::string& name, Bridge bridge = kWithBridge);

  std::string root, app, temp, source;
  std::string Program() const { return testkit::JoinPath(app, "Parcelo.exe"); }
  std::string App(const char* name) const { return testkit::JoinPath(app, name); }
  std::string Temp(const char* name) const { return testkit::JoinPath(temp, name); }
};

// The messages and dialogs the program showed, answered with the default button.
struct Run {
  bool ended = false;
  DWORD exitCode = 1;
  std::vector<testkit::SeenDialog> dialogs;
  std::string failure;  // why the run did not end, for the test's message
  std::vector<std::string> Texts() const;
};

// Starts the case's program with `args`, with the case's temporary folder and the
// MAPI double logging to <root>\mapi.log, and waits for its end.
Run RunProgram(const Case& item, const std::string& args, DWORD timeoutMs = 30000);

// The value at HKLM App Paths\<program>, removed again afterwards.
class AppPathsEntry {
 public:
  AppPathsEntry(const char* program, const std::string& path);
  ~AppPathsEntry();
  AppPathsEntry(const AppPathsEntry&) = delete;
  AppPathsEntry& operator=(const AppPathsEntry&) = delete;

 private:
  std::string key_;
};

// Stand-in installs of the mail systems for one case, undone at its end: WIN.INI
// [Mail] MAPI, cc:Mail's program with the helper double beside the dispatcher,
// Netscape's and Eudora's App Paths entries (Eudora with or without its MAPI library).
class MailInstalls {
 public:
  MailInstalls(const Case& item, const char* mapi, bool ccMail, bool netscape, bool eudora,
               bool eudoraLibrary = true);
  bridgetest::WinIni& WinIni() { return winIni_; }

 private:
  bridgetest::WinIni winIni_;
  bridgetest::ScopedEnv exist_, cwmailLog_;
  std::unique_ptr<AppPathsEntry> netscape_, eudora_;
};

std::string ShortPath(const std::string& path);

}  // namespace dispatchtest
