// Parcelo's command line: what to send, how to pack it and whether to ask.
#pragma once

#include "fwcore.h"

// Text values of the command line are at most this long; the packer settings
// file and the package builder read them back with buffers of MAX_PATH.
constexpr int kMaxOptionText = MAX_PATH - 1;

// The parsed command line.
struct PackagerOptions {
  CString singleFile;    // "f"
  CString sourceFolder;  // "d"; ends with "\" after validation
  CString packageName;   // "s"; a full path after validation
  CString command;       // "cmd": what the package opens after unpacking
  int mailType = 0;      // "set": the mail type for direct sending
  BOOL pack = TRUE;      // "original" clears it; a source folder sets it again
  BOOL ask = FALSE;      // "ask": show the source dialog first
  BOOL query = FALSE;    // "query": write the mail-system report and end
  BOOL direct = FALSE;   // "set": send without any window

  // 1 with a source folder, 0 with only a single file, 1 with neither.
  BOOL FolderMode() const { return !sourceFolder.IsEmpty() || singleFile.IsEmpty(); }
  // Something to open after unpacking: a source folder and a command.
  BOOL Launch() const { return !sourceFolder.IsEmpty() && !command.IsEmpty(); }
};

// Parses argv[1] .. argv[argc - 1] into `options`. Result: 0, or the string id of
// the message to show before ending (IDS_BAD_PARAMETER). "query" ends the parse.
UINT ParsePackagerCommandLine(int argc, const char* const* argv, PackagerOptions& options);

// Checks the named folder and file and completes the paths. Result: 0, or the
// string id of the message to show (its "%s" is `argument`) before ending.
// The source folder becomes the current folder.
UINT ValidatePackagerOptions(PackagerOptions& options, CString& argument);

// The system's temporary folder, ending with "\".
CString TempFolder();
// The folder of this program's file, ending with "\" ("." when it has none).
CString ProgramFolder();
// `folder` with a "\" added when it lacks one (an empty folder stays empty).
CString WithBackslash(const CString& folder);
