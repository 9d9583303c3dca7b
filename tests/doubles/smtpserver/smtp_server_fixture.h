// Starts the recording SMTP server (bin\doubles\smtpserver.exe) for a test and
// stops it when the object goes.
#pragma once
#include <windows.h>

#include <cstdlib>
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
    for (int waited = 0; waited < 15000; waited += 50) {
      if (testkit::FileExists(portFile)) {
        port_ = std::atoi(testkit::ReadFile(portFile).c_str());
        return port_ > 0;
      }
      Sleep(50);
    }
    return false;
  }
  void Stop() {
    if (process_.Running()) {
      process_.Kill();
      process_.WaitForExit(5000);
    }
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
  std::string folder_;
  int port_ = 0;
};
