// The editor's profile settings and their folder rules: what start-up reads
// from the program's profile section and what shutdown writes back. Plain code,
// so the rules can be checked without a window.
#pragma once

#include "fwcore.h"

// The program folder: the module's full path, upper-cased, cut after its last
// backslash (so a folder whose name contains the program's name stays whole).
CString ProgramFolderFromModule(LPCSTR lpszModulePath);

// Empty stays empty; a drive root ("D:\") is kept when that drive is there; any
// other folder loses one trailing backslash and gets one back when it exists,
// else becomes empty. Upper-cased. The current drive is never changed.
CString NormalizeFolder(const CString& path);

// The text after the last backslash (the whole text when there is none).
CString StripFolders(const CString& path);

// Appends each NUL-separated name of list, upper-cased, to out.
void SplitNulList(CStringList& out, const CString& list);

// Where the profile settings live: a section of a private profile file (a file
// name without a folder lies in the Windows folder).
struct ProfileStore {
  CString file;     // "cardmain.INI"
  CString section;  // "cardmain"
  CString GetString(LPCSTR key, LPCSTR def = "") const;
  int GetInt(LPCSTR key, int def) const;
  BOOL WriteString(LPCSTR key, LPCSTR value) const;
};

// The settings start-up reads, with the defaults and rules applied.
struct DtpSettings {
  CString configPath;         // the configuration file to use
  int designMode = 0;
  CString libsDir, layoutDir, readyDir;  // each with a trailing backslash
  CString projectsDir;        // no trailing backslash unless a drive root
  CString importDir;
  CString importPreviewDir;   // always with a trailing backslash
  int savePreview = 0;
  float pageFactor = 1.0f;
};

// The smallest and largest print scale factor taken from the profile.
constexpr float kMinPageFactor = 0.1f;
constexpr float kMaxPageFactor = 10.0f;

// "PageFactor" text to a factor: a finite number above 0, limited to the range
// above; anything else (empty, not a number, 0, negative) gives 1.0.
float ParsePageFactor(const CString& text);

// The configuration file: progDir + "cardmain.CFG", or the one in the "Config"
// folder when that file exists.
CString ResolveConfigPath(const CString& progDir, const CString& configSetting);

// Reads every setting in start-up order (Config, DesignMode, Libs, Layout,
// Ready, Projects, Import, ImportPreview, SavePreview, PageFactor).
DtpSettings ReadDtpSettings(const ProfileStore& profile, const CString& progDir);

// What shutdown writes back: "Import" and "Projects", always.
void WriteDtpSettingsBack(const ProfileStore& profile, const DtpSettings& settings);
