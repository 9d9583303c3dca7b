// Starts the recording SMTP server (bin\doubles\smtpserver.exe) for a test and
// stops it when the object goes. It listens on a free port of the system's choice,
// which no other test or rig on the machine can have at the same time.
#pragma once
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "testkit.h"

class SmtpServerDouble {
 public:
  // `folder` receives the recorded messages; `options` as the server takes them.
  bool Start(const std::string& folder, const std::string& options = "") {
    folder_ = folder;
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string portFile = testkit::JoinPath(folder, "port.txt");
    DeleteFileA(portFile.c_str());
    std::string exe = testkit::JoinPath(testkit::JoinPath(testkit::BinDir(), "doubles"), "smtpserver.exe");
    std::string args = "--folder \"" + folder + "\" --port-file \"" + portFile + "\"";
    if (!options.empty()) args += " " + options;
    if (!process_.Start(exe, args)) return false;
    // Until it takes connections, or has ended (it could not listen).
    testkit::WaitFor([&] { return testkit::FileExists(portFile) || !process_.Running(); }, 60000,
                     "the SMTP double to listen");
    if (!testkit::FileExists(portFile)) return false;
    port_ = std::atoi(testkit::ReadFile(portFile).c_str());
    return port_ > 0;
  }
  // The server on port 25 itself, for what only speaks to the standard port. Port
  // 25 is the machine's: a lock shared by every rig on it lets one test at a time
  // have it, and the others wait their turn. False, with the reason in `whyNot`,
  // when it stays taken.
  bool StartOnPort25(const std::string& folder, const std::string& options, std::string* whyNot) {
    port25_.reset(new testkit::MachineLock("smtp-port-25"));
    if (!port25_->Acquire(60000)) {
      *whyNot = "port 25 is in use by " + port25_->Holder();
      return false;
    }
    if (!Start(folder, "--port 25 " + options)) {
      *whyNot = "port 25 is taken by a program outside the suite, or binding it needs privileges";
      return false;
    }
    return true;
  }
  void Stop() {
    if (process_.Running()) {
      process_.Kill();
      process_.WaitForExit(5000);
    }
    port25_.reset();
  }
  ~SmtpServerDouble() { Stop(); }
  int Port() const { return port_; }
  // The recorded message number `n` (1-based) and its envelope; empty when missing.
  std::string Message(int n) const { return testkit::ReadFile(Recorded(n, ".eml")); }
  std::string Envelope(int n) const { return testkit::ReadFile(Recorded(n, ".env")); }
  bool HasMessage(int n) const { return testkit::FileExists(Recorded(n, ".eml")); }

 private:
  std::string Recorded(int n, const char* suffix) const {
    char name[32];
    wsprintfA(name, "message%04d%s", n, suffix);
    return testkit::JoinPath(folder_, name);
  }
  testkit::Process process_;
  std::unique_ptr<testkit::MachineLock> port25_;
  std::string folder_;
  int port_ = 0;
};
