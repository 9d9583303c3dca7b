// Shared by the internet mail sender's tests: the settings file beside the test
// program (the composer reads it from its module's folder), a private temporary
// folder, and a recorder of the SMTP control's events.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "smtpct.h"
#include "testkit.h"

namespace imvextest {

// The folder of the test program, ending with '\'.
std::string ProgramFolder();
// Writes Imvex.ini beside the test program.
void WriteSettings(const std::string& text);
// Points GetTempPath at a fresh, empty folder below the test's output and returns it.
std::string UseFreshTempFolder(const std::string& name);
// Names of the files in `folder`.
std::vector<std::string> FilesIn(const std::string& folder);
// Bytes as a test writes them into a fixture file.
std::string Bytes(size_t count, unsigned seed);

// Starts the framework once for dialogs run in the test program itself.
void StartApp();
// The visible top-level window of this process with the title; null on time-out.
HWND FindOwnWindow(const std::string& title, DWORD timeoutMs);

struct EventRecorder : CSmtpEventHandler {
  std::vector<long> progressStates;
  long lastBytes = 0;
  std::vector<std::string> errors;
  std::vector<short> states;
  int cancels = 0;
  bool finished = false;

  void OnDocInput(LPDISPATCH docInput) override;
  void OnError(short number, const CString& description) override;
  void OnCancel() override;
  void OnStateChanged(short state) override;
};

// Runs the thread's messages until the recorder saw the transfer end; false on time-out.
bool WaitForEnd(const EventRecorder& recorder, DWORD timeoutMs);

}  // namespace imvextest
