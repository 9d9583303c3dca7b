/*
 * Turns the text of a profile section into settings with defaults filled in, and writes two of
 * them back. ReadDtpSettings drives the work: each value comes through ProfileStore, and the
 * folder helpers then decide whether it is kept or replaced by a place below the program folder.
 * The defaults are made by plain joining, so progDir must end with a backslash, as
 * ProgramFolderFromModule leaves it.
 */
#include "settings.h"

#include <math.h>
#include <stdlib.h>

namespace {

const char kConfigName[] = "cardmain.CFG";

bool Exists(const CString& path) {
  CFileStatus status;
  return CFile::GetStatus(path, status) != FALSE;
}

// Tests the length alone; whether the first character is a usable drive letter is left to
// DriveAvailable.
bool IsDriveRoot(const CString& path) { return path.GetLength() == 3; }

// A drive can be made current when its root answers; asking that way leaves
// the process's current drive alone.
bool DriveAvailable(char letter) {
  // Lower-case letters are refused, so callers upper-case the path first.
  if (letter < 'A' || letter > 'Z') return false;
  char root[4] = {letter, ':', '\\', '\0'};
  UINT type = GetDriveTypeA(root);
  // The root must also answer: a drive without a disk in it has a valid type but no attributes.
  return type != DRIVE_UNKNOWN && type != DRIVE_NO_ROOT_DIR && GetFileAttributesA(root) != INVALID_FILE_ATTRIBUTES;
}

CString WithBackslash(CString path) {
  if (path.IsEmpty() || path[path.GetLength() - 1] != '\\') path += '\\';
  return path;
}

CString LessOneBackslash(CString path) {
  if (!path.IsEmpty() && path[path.GetLength() - 1] == '\\') path = path.Left(path.GetLength() - 1);
  return path;
}

// A folder setting as Libs, Layout and Ready take it.
CString LibraryFolder(const ProfileStore& profile, LPCSTR key, const CString& fallback) {
  // A folder that is set but does not exist counts as not set. The fallback itself is not checked.
  CString folder = NormalizeFolder(profile.GetString(key));
  return folder.IsEmpty() ? fallback : folder;
}

}  // namespace

CString ProgramFolderFromModule(LPCSTR lpszModulePath) {
  CString path(lpszModulePath);
  path.MakeUpper();
  // Without a backslash ReverseFind gives -1, so Left(0) returns an empty folder.
  return path.Left(path.ReverseFind('\\') + 1);
}

CString NormalizeFolder(const CString& path) {
  if (path.IsEmpty()) return path;
  CString folder = path;
  folder.MakeUpper();
  if (IsDriveRoot(folder)) return DriveAvailable(folder[0]) ? folder : CString();
  folder = LessOneBackslash(folder);
  return Exists(folder) ? folder + "\\" : CString();
}

CString StripFolders(const CString& path) { return path.Mid(path.ReverseFind('\\') + 1); }

// Goes by the stored length, because the list holds NULs inside it. Empty names are dropped:
// "a\0\0b" adds "A" and "B".
void SplitNulList(CStringList& out, const CString& list) {
  int start = 0;
  int length = list.GetLength();
  while (start < length) {
    int end = start;
    while (end < length && list[end] != '\0') end++;
    if (end > start) {
      CString name = list.Mid(start, end - start);
      name.MakeUpper();
      out.AddTail(name);
    }
    start = end + 1;
  }
}

CString ProfileStore::GetString(LPCSTR key, LPCSTR def) const {
  CString value;
  // The buffer takes 1040 characters with the terminator; a longer value is cut off.
  DWORD got = GetPrivateProfileStringA(section, key, def, value.GetBuffer(MAX_PATH * 4), MAX_PATH * 4, file);
  value.ReleaseBuffer((int)got);
  return value;
}

int ProfileStore::GetInt(LPCSTR key, int def) const { return (int)GetPrivateProfileIntA(section, key, def, file); }

BOOL ProfileStore::WriteString(LPCSTR key, LPCSTR value) const {
  return WritePrivateProfileStringA(section, key, value, file);
}

float ParsePageFactor(const CString& text) {
  const char* begin = text;
  char* end = nullptr;
  double value = strtod(begin, &end);
  // When strtod reads no number it leaves end at begin. Text after a number is ignored, so "1.5x"
  // gives 1.5, while "0.05" is raised to 0.1 and "25" lowered to 10.
  if (end == begin || !isfinite(value) || value <= 0) return 1.0f;
  if (value < kMinPageFactor) return kMinPageFactor;
  if (value > kMaxPageFactor) return kMaxPageFactor;
  return (float)value;
}

CString ResolveConfigPath(const CString& progDir, const CString& configSetting) {
  CString path = progDir + kConfigName;
  if (!configSetting.IsEmpty()) {
    CString candidate = WithBackslash(configSetting) + kConfigName;
    if (Exists(candidate)) path = candidate;
  }
  return path;
}

DtpSettings ReadDtpSettings(const ProfileStore& profile, const CString& progDir) {
  DtpSettings s;
  s.configPath = ResolveConfigPath(progDir, profile.GetString("Config"));
  s.designMode = profile.GetInt("DesignMode", 0);
  s.libsDir = LibraryFolder(profile, "Libs", progDir + "Libs\\");
  s.layoutDir = LibraryFolder(profile, "Layout", progDir + "Layout\\");
  s.readyDir = LibraryFolder(profile, "Ready", progDir + "Ready\\");

  // Unlike the library folders, this one is kept without its trailing backslash: "C:\WORK\"
  // becomes "C:\WORK" and keeps its case. A drive root stays whole, since "D:" alone would mean
  // the current folder on that drive.
  CString projects = profile.GetString("Projects");
  bool accepted = false;
  if (IsDriveRoot(projects)) {
    projects.MakeUpper();
    accepted = DriveAvailable(projects[0]);
  } else if (!projects.IsEmpty()) {
    projects = LessOneBackslash(projects);
    accepted = Exists(projects);
  }
  if (!accepted) {
    CString own = progDir + "Projects";
    projects = Exists(own) ? own : LessOneBackslash(progDir);
  }
  s.projectsDir = projects;

  CString import = profile.GetString("Import");
  // Import is taken as it stands, with no check that the folder exists.
  s.importDir = import.IsEmpty() ? progDir : import;
  CString preview = profile.GetString("ImportPreview");
  s.importPreviewDir = preview.IsEmpty() ? progDir + "Import\\" : WithBackslash(preview);
  s.savePreview = profile.GetInt("SavePreview", 0);
  s.pageFactor = ParsePageFactor(profile.GetString("PageFactor"));
  return s;
}

// Stores the values in use, so a default chosen by ReadDtpSettings becomes an explicit entry
// unless it was changed meanwhile.
void WriteDtpSettingsBack(const ProfileStore& profile, const DtpSettings& settings) {
  profile.WriteString("Import", settings.importDir);
  profile.WriteString("Projects", settings.projectsDir);
}
