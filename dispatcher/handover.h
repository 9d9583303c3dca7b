// Building the package and handing it to the chosen mail system.
#pragma once

#include "packrules.h"

// How the send reports to the user: messages from the string table, and the
// note window shown while the package is saved or sent.
class PackFeedback {
 public:
  virtual ~PackFeedback() = default;
  // Shows string `id`, its "%s" replaced by `argument`.
  virtual void Message(UINT id, LPCSTR argument = nullptr) = 0;
  virtual void ShowNote(UINT id) {}
  virtual void HideNote() {}
};

// Hands `file` to the bridge (types 1, 2 and 4) or to Netscape (type 3); other
// types hand nothing over. FALSE when nothing was handed over.
BOOL DeliverAttachment(int mailType, const CString& file, PackFeedback& feedback);

// The send dialog's Send action after its own set-up: writes the settings,
// resets the coordination key, builds and hands over. FALSE when the package
// could not be built (the dialog then closes with Cancel).
BOOL SendFromDialog(const PackJob& job, PackFeedback& feedback);
// Sending for the "set" switch, without any window.
void SendDirectly(const PackJob& job, PackFeedback& feedback);
// The source dialog's OK: the settings file for the send dialog that follows.
void WriteSourceSettings(const PackJob& job);
