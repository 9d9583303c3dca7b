// Parcelo's application object: its start-up does all the work and ends the program.
#pragma once

#include "framework.h"
#include "handover.h"
#include "options.h"

// Messages in the framework's standard message box.
class MessageBoxFeedback : public PackFeedback {
 public:
  void Message(UINT id, LPCSTR argument = nullptr) override;
};

// The send's choices from the parsed command line.
PackJob JobFromOptions(const PackagerOptions& options);

class CPackApp : public CWinApp {
 public:
  CPackApp();
  // Parses, checks and runs the mode the command line chooses; always FALSE,
  // so no message loop runs after it.
  BOOL InitInstance() override;

 private:
  void RunSourceDialog(const PackJob& job);
  void RunSendDialog(const PackJob& job, UINT nIDTemplate);
};
