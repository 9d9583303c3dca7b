// Starts the recording SMTP server (bin\doubles\smtpserver.exe) for a test and
// stops it when the object goes. It listens on a free port of the system's choice,
// which no other test or rig on the machine can have at the same time.
#pragma once
#include <windows.h>

#include <cstdio>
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
    std::string exe = testkit::JoinPath(testkit::JoinPath(testkit::BinDir(), "doubles"), "smtpserver.exe");
    std::string args = "--folder \"" + folder + "\" --port-file \"" + portFile + "\"";
    if (!options.empty()) args += " " + options;
    // A busy machine has now and then failed a start: it is tried again, saying why.
    for (int attempt = 1; attempt <= 3; ++attempt) {
      if (StartOnce(exe, args, portFile)) return true;
      EndProcess();
      std::fprintf(stderr, "smtp double: start %d of 3 failed: %s\n", attempt, failure_.c_str());
    }
    return false;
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
    EndProcess();
    port25_.reset();
  }
  ~SmtpServerDouble() { Stop(); }
  int Port() const { return port_; }
  // The recorded message number `n` (1-based) and its envelope; empty when missing.
  std::string Message(int n) const { return testkit::ReadFile(Recorded(n, ".eml")); }
  std::string Envelope(int n) const { return testkit::ReadFile(Recorded(n, ".env")); }
  bool HasMessage(int n) const { return testkit::FileExists(Recorded(n, ".eml")); }

 private:
  void EndProcess() {
    if (process_ && process_->Running()) {
      process_->Kill();
      process_->WaitForExit(5000);
    }
  }
  bool StartOnce(const std::string& exe, const std::string& args, const std::string& portFile) {
    DeleteFileA(portFile.c_str());
    process_ = std::make_unique<testkit::Process>();
    if (!process_->Start(exe, args)) {
      failure_ = "could not be started, error " + std::to_string(process_->StartError());
      return false;
    }
    // Until it takes connections, or has ended (it could not listen).
    testkit::WaitFor([&] { return testkit::FileExists(portFile) || !process_->Running(); }, 60000,
                     "the SMTP double to listen");
    if (!testkit::FileExists(portFile)) {
      DWORD code = 0;
      failure_ = process_->WaitForExit(0, &code) ? "ended with code " + std::to_string(code) : "not listening";
      return false;
    }
    port_ = std::atoi(testkit::ReadFile(portFile).c_str());
    return port_ > 0;
  }
  std::string Recorded(int n, const char* suffix) const {
    char name[32];
    wsprintfA(name, "message%04d%s", n, suffix);
    return testkit::JoinPath(folder_, name);
  }
  std::unique_ptr<testkit::Process> process_;
  std::string failure_;
  std::unique_ptr<testkit::MachineLock> port25_;
  std::string folder_;
  int port_ = 0;
};
