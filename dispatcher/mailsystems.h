// Which mail systems the machine has, and the report of the "query" switch.
#pragma once

#include "fwcore.h"

// The dispatcher's mail types.
enum PackMailType {
  kMailNone = 0,
  kMailMicrosoft = 1,
  kMailCcMail = 2,
  kMailNetscape = 3,
  kMailEudora = 4,
  kMailSaveOnly = 5,
};

// The bridge beside this program, by its full path, so that nothing in the
// current folder (the user's source folder) or the search path can stand in.
CString BridgePath();

// The bridge's presence mask (bit 2 Simple MAPI, bit 1 cc:Mail, bit 4 Eudora);
// -1 when the bridge cannot be loaded or lacks the export.
int QueryMailSystems();

// Netscape's program from its App Paths entry, when that file exists; else "".
CString FindNetscape();
// TRUE when Eudora's program from its App Paths entry exists with "eumapi32.dll" beside it.
BOOL EudoraInstalled();

// What the send dialog offers.
struct MailSystems {
  int bridgeMask = -1;
  BOOL netscape = FALSE;
  BOOL eudora = FALSE;

  BOOL BridgeLoaded() const { return bridgeMask != -1; }
  BOOL Present(int mailType) const;
};
MailSystems ProbeMailSystems();

// Writes [Mail] count and 1 to 4 into the program's own path with "ini" in place
// of its last three characters. FALSE when nothing could be written.
BOOL WriteMailSystemReport(const MailSystems& systems);
BOOL WriteMailSystemReport(const MailSystems& systems, const CString& programPath);
