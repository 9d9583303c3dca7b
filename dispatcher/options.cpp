#include "options.h"

#include <cstdlib>
#include <cstring>

#include "resource.h"

namespace {

// The switch rules in the order they are tried; the first that matches decides.
// Because they compare prefixes, "setup" counts as "set" and "source" as "s".
enum class Switch { kSet, kAsk, kQuery, kOriginal, kFolder, kFile, kPackage, kCommand, kNone };

Switch ClassifySwitch(const char* text) {
  if (_strnicmp(text, "set", 3) == 0) return Switch::kSet;
  if (_strnicmp(text, "ask", 3) == 0) return Switch::kAsk;
  if (_strnicmp(text, "query", 5) == 0) return Switch::kQuery;
  if (_strnicmp(text, "original", 8) == 0) return Switch::kOriginal;
  if (text[0] == 'd') return Switch::kFolder;
  if (text[0] == 'f') return Switch::kFile;
  if (text[0] == 's') return Switch::kPackage;
  if (_strnicmp(text, "cmd", 3) == 0) return Switch::kCommand;
  return Switch::kNone;
}

// The mail type of "set": a decimal number, nothing else.
bool ParseMailType(const char* text, int& type) {
  if (*text == '\0' || std::strlen(text) > 9) return false;
  for (const char* c = text; *c; ++c)
    if (*c < '0' || *c > '9') return false;
  type = std::atoi(text);
  return true;
}

bool FileExists(const CString& path) {
  return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

CString WithBackslash(const CString& folder) {
  if (folder.IsEmpty() || folder[folder.GetLength() - 1] == '\\') return folder;
  return folder + '\\';
}

CString TempFolder() {
  char path[MAX_PATH + 1] = {};
  DWORD length = ::GetTempPathA(sizeof path, path);
  if (length == 0 || length >= sizeof path) path[0] = '\0';
  return WithBackslash(path);
}

CString ProgramFolder() {
  char path[MAX_PATH + 1] = {};
  DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return ".\\";
  CString file(path);
  int slash = file.ReverseFind('\\');
  if (slash < 0) return ".\\";
  return file.Left(slash + 1);
}

UINT ParsePackagerCommandLine(int argc, const char* const* argv, PackagerOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] != '-' && arg[0] != '/') continue;
    Switch kind = ClassifySwitch(arg + 1);
    switch (kind) {
      case Switch::kNone:
        return IDS_BAD_PARAMETER;
      case Switch::kAsk:
        options.ask = TRUE;
        continue;
      case Switch::kQuery:
        // The rest of the command line is not examined.
        options.query = TRUE;
        return 0;
      case Switch::kOriginal:
        options.pack = FALSE;
        continue;
      default:
        break;
    }
    // The remaining switches take the next argument; as the last argument they are ignored.
    if (i + 1 >= argc) break;
    const char* value = argv[++i];
    if (std::strlen(value) > static_cast<size_t>(kMaxOptionText)) return IDS_BAD_PARAMETER;
    switch (kind) {
      case Switch::kSet:
        if (!ParseMailType(value, options.mailType)) return IDS_BAD_PARAMETER;
        options.direct = TRUE;
        break;
      case Switch::kFolder:
        options.sourceFolder = value;
        break;
      case Switch::kFile:
        options.singleFile = value;
        break;
      case Switch::kPackage:
        options.packageName = value;
        break;
      case Switch::kCommand:
        options.command = value;
        break;
      default:
        break;
    }
  }
  return 0;
}

UINT ValidatePackagerOptions(PackagerOptions& options, CString& argument) {
  if (!options.sourceFolder.IsEmpty() && !::SetCurrentDirectoryA(options.sourceFolder)) {
    argument = options.sourceFolder;
    return IDS_FOLDER_MISSING;
  }
  if (!options.singleFile.IsEmpty() && !FileExists(options.singleFile)) {
    argument = options.singleFile;
    return IDS_FILE_MISSING;
  }
  if (!options.packageName.IsEmpty() && options.packageName.Find('\\') < 0)
    options.packageName = TempFolder() + options.packageName;
  if (!options.sourceFolder.IsEmpty()) {
    options.sourceFolder = WithBackslash(options.sourceFolder);
    options.pack = TRUE;
  } else if (!options.singleFile.IsEmpty()) {
    // A single file is sent as it is: there is nothing to open after unpacking.
    options.command.Empty();
  }
  return 0;
}
