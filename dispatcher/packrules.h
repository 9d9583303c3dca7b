// What a send writes into the packer settings file, and the file itself.
#pragma once

#include "fwcore.h"

// The choices a send starts from: the send dialog's members, or the parsed
// command line for direct sending.
struct PackJob {
  int mailType = 0;
  CString packagePath;
  BOOL folderMode = TRUE;
  CString sourceFolder;
  CString singleFile;
  BOOL launch = FALSE;
  CString command;
  BOOL pack = TRUE;
};

// The values of one packer settings file.
struct PackerSettings {
  BOOL packing = TRUE;    // a package is built (else the single file goes as it is)
  int deleteAttach = -1;  // -1: the key is not written
  CString destDir;        // the package path (or the single file when not packing)
  BOOL folderMode = TRUE; // SrcDir, else the one-entry file list
  CString srcDir;
  CString singleFile;
  CString cmdLine;
};

// Packing is on in folder mode, else as the pack flag says.
BOOL PackingOn(const PackJob& job);
// The path the package is written to: temp\CLICKME.EXE for an empty path, and an
// ".EXE" extension in place of any other.
CString PackageFileName(const CString& packagePath);
// The text after the last "\".
CString FileNamePart(const CString& path);

// The send dialog's rules: a packed send without anything to launch opens the
// unpacked folder ("@CallExplorer").
PackerSettings SendDialogSettings(const PackJob& job);
// Direct sending ("set") and the source dialog's OK: no "@CallExplorer".
PackerSettings DirectSendSettings(const PackJob& job);

// %TEMP%\<program base name>.ini
CString PackerSettingsPath();
// Deletes the file, then writes the keys in their order: [Parcelo] DeleteAttach,
// DestDir, the folder keys, [Parcelo] CmdLine.
BOOL WritePackerSettings(const CString& path, const PackerSettings& settings);
// [Mail] IsSMILaunched = "0" in CW20.INI of `folder` (the bridge's coordination key).
BOOL ResetCoordinationKey(const CString& folder);
