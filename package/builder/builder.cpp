// The package builder: writes a self-showing package (viewer program, marker,
// command record, entries) from the packer settings file.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "builder_state.h"
#include "package/builder.h"
#include "package/selfshow.h"
#include "package/zipblocks.h"
#include "suite/win32_kit.h"

namespace builder {
char libraryFolder[MAX_PATH];
}

namespace {

using builder::libraryFolder;

// Kept between calls, as the last build left them.
char sourceFolder[MAX_PATH];
char outputPath[MAX_PATH];

const char kSection[] = "Parcelo";
const char kListSection[] = "Source Files";
const char kCouldNotOpen[] = "Could not open file";
const LONG kZipLevel = 5;
// Files are appended in blocks of this size: the archive is most of a package,
// and under Wine each read and write is a trip to the server.
const DWORD kAppendBlock = 1024 * 1024;
// More names than an archive can hold is a broken settings file, not a list.
const int kMaxListedFiles = 65535;

using Handle = suite::ScopedHandle;

// Notes the caller's current folder and puts it back when the build ends.
class CurrentFolderKeeper {
 public:
  CurrentFolderKeeper() {
    DWORD length = GetCurrentDirectoryA(MAX_PATH, folder_);
    if (length == 0 || length >= MAX_PATH) folder_[0] = 0;
  }
  ~CurrentFolderKeeper() {
    if (folder_[0]) SetCurrentDirectoryA(folder_);
  }

 private:
  char folder_[MAX_PATH];
};

std::string SettingsFile(LPCSTR settingsPath) {
  if (settingsPath && settingsPath[0]) return settingsPath;
  return std::string(libraryFolder) + "ZOVeru.ini";
}

std::string ReadSetting(const std::string& file, const char* section, const char* key) {
  char value[MAX_PATH] = {};
  GetPrivateProfileStringA(section, key, "", value, MAX_PATH, file.c_str());
  return value;
}

std::string FileNameOf(const std::string& path) {
  size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// "ZIP" and the last five digits of the thread's identifier, in the output's folder.
std::string TemporaryPath(const char* extension) {
  std::string output = outputPath;
  size_t cut = output.find_last_of("\\/:");
  std::string folder = cut == std::string::npos ? "" : output.substr(0, cut + 1);
  char name[32];
  std::snprintf(name, sizeof name, "ZIP%05lu.%s",
                static_cast<unsigned long>(GetCurrentThreadId() % 100000), extension);
  // Made absolute now: folder mode changes the current folder before zipping.
  char full[MAX_PATH];
  DWORD length = GetFullPathNameA((folder + name).c_str(), MAX_PATH, full, nullptr);
  return length > 0 && length < MAX_PATH ? std::string(full, length) : folder + name;
}

void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The caller's loop must still see its quit request.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

bool WriteAll(HANDLE out, const void* bytes, DWORD count) {
  DWORD written = 0;
  return WriteFile(out, bytes, count, &written, nullptr) && written == count;
}

bool WriteU16(HANDLE out, DWORD value) {
  unsigned char bytes[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
  return WriteAll(out, bytes, 2);
}

bool WriteU32(HANDLE out, DWORD value) {
  return WriteU16(out, value & 0xFFFF) && WriteU16(out, value >> 16);
}

// Opens a file to be packed; one that cannot be opened is named to the user.
Handle OpenToPack(const std::string& path) {
  Handle in(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!in.ok()) MessageBoxA(nullptr, path.c_str(), kCouldNotOpen, MB_OK);
  return in;
}

// The entry writer. The first file of an output is the viewer: it gets no
// header and is followed by the marker; every later file is an entry.
bool AppendFile(HANDLE out, const std::string& path, const std::string& entryName, DWORD flag) {
  Handle in = OpenToPack(path);
  if (!in.ok()) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(in.get(), &size) || size.QuadPart > 0xFFFFFFFFLL) return false;
  std::vector<char> buffer(size.QuadPart < kAppendBlock ? static_cast<size_t>(size.QuadPart) + 1 : kAppendBlock);

  LARGE_INTEGER zero = {}, position = {};
  if (!SetFilePointerEx(out, zero, &position, FILE_CURRENT)) return false;
  bool first = position.QuadPart == 0;
  if (!first) {
    if (entryName.size() >= package::kMaxEntryName) return false;
    if (!WriteU32(out, static_cast<DWORD>(size.QuadPart)) || !WriteU32(out, flag) ||
        !WriteU16(out, static_cast<DWORD>(entryName.size())) ||
        !WriteAll(out, entryName.data(), static_cast<DWORD>(entryName.size())))
      return false;
  }
  DWORD remaining = static_cast<DWORD>(size.QuadPart);
  while (remaining > 0) {
    DWORD chunk = remaining < kAppendBlock ? remaining : kAppendBlock;
    // Keeps the caller's windows alive while a large file is copied.
    if (chunk == kAppendBlock) PumpMessages();
    DWORD got = 0;
    if (!ReadFile(in.get(), buffer.data(), chunk, &got, nullptr) || got != chunk) return false;
    if (!WriteAll(out, buffer.data(), chunk)) return false;
    remaining -= chunk;
  }
  if (first) {
    unsigned char marker[package::kMarkerSize];
    package::BuildPackageMarker(marker);
    if (!WriteAll(out, marker, package::kMarkerSize)) return false;
  }
  return true;
}

bool WriteCommand(HANDLE out, const std::string& command) {
  return WriteU16(out, static_cast<DWORD>(command.size())) &&
         WriteAll(out, command.data(), static_cast<DWORD>(command.size()));
}

int WINAPI ZipProgress(LONG) { return 0; }

// Runs "pack.dll" from the library's folder on `names`; the zip layer's result.
int RunZip(const std::string& archive, const std::vector<std::string>& names, LONG singleFile,
           LONG recurse, LONG createNew) {
  std::string dll = std::string(libraryFolder) + "pack.dll";
  suite::Library pack(dll.c_str(), LOAD_WITH_ALTERED_SEARCH_PATH);
  GetZipDllVersionProc version = nullptr;
  ZipDllExecProc exec = nullptr;
  if (!pack.Bind("GetZipDllVersion", &version) || !pack.Bind("ZipDllExec", &exec)) {
    pack.Free();
    MessageBoxA(nullptr, dll.c_str(), kCouldNotOpen, MB_OK);
    return kPackNoSuchFile;
  }
  std::vector<unsigned char> storage(ZipParamsSize(names.size()));
  auto* block = reinterpret_cast<ZipParams*>(storage.data());
  block->version = version();
  block->callback = ZipProgress;
  block->level = kZipLevel;
  block->singleFile = singleFile;
  block->recurse = recurse;
  block->createNew = createNew;
  block->nameCount = static_cast<LONG>(names.size());
  block->archivePath = archive.c_str();
  block->layoutMark = kBlockLayoutMark;
  for (size_t i = 0; i < names.size(); ++i) block->names[i] = names[i].c_str();
  return exec(block);
}

// Reads SrcDir, DestDir and the list count into the library state.
int ReadPaths(const std::string& settings) {
  lstrcpynA(sourceFolder, ReadSetting(settings, kSection, "SrcDir").c_str(), MAX_PATH);
  lstrcpynA(outputPath, ReadSetting(settings, kSection, "DestDir").c_str(), MAX_PATH);
  size_t length = lstrlenA(sourceFolder);
  if (length > 0 && sourceFolder[length - 1] != '\\' && length + 1 < MAX_PATH)
    lstrcatA(sourceFolder, "\\");
  return static_cast<int>(GetPrivateProfileIntA(kListSection, "Source Files", 0, settings.c_str()));
}

// Names the first listed file that cannot be opened to the user, as the entry
// writer names the files it opens itself.
void ReportUnreadableFile(const std::vector<std::string>& files) {
  for (const std::string& file : files)
    if (!file.empty() && !OpenToPack(file).ok()) return;
}

std::vector<std::string> ListedFiles(const std::string& settings, int count) {
  std::vector<std::string> files;
  for (int i = 1; i <= count; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "file%d", i);
    files.push_back(ReadSetting(settings, kListSection, key));
  }
  return files;
}

// The 16-bit folder walk: folder records and file entries under short names.
bool WalkFolder(HANDLE out, const std::string& folder, const std::string& relative) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "*.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return true;
  bool ok = true;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    std::string shortName = found.cAlternateFileName[0] ? found.cAlternateFileName : name;
    // Any folder is walked, whatever further attribute bits it carries; a link
    // or junction is not followed.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
      std::string record = relative + shortName + "\\";
      if (record.size() >= package::kMaxEntryName || !WriteU32(out, 0) ||
          !WriteU16(out, static_cast<DWORD>(record.size())) ||
          !WriteAll(out, record.data(), static_cast<DWORD>(record.size()))) {
        ok = false;
      } else if (!WalkFolder(out, folder + name + "\\", record)) {
        MessageBoxA(nullptr, (folder + name).c_str(), "Can not open file", MB_OK);
        ok = false;
      }
    } else {
      ok = AppendFile(out, folder + name, relative + shortName, package::kEntryPlain);
    }
  } while (ok && FindNextFileA(search, &found));
  FindClose(search);
  return ok;
}

bool IsFolder(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The full path of `path` (folder mode changes the current folder), or "".
std::string FullPath(const char* path) {
  if (!path[0]) return std::string();
  char full[MAX_PATH];
  DWORD length = GetFullPathNameA(path, MAX_PATH, full, nullptr);
  return length > 0 && length < MAX_PATH ? std::string(full, length) : std::string();
}

int BuildPackage32(const std::string& settings, int zipOption) {
  int count = ReadPaths(settings);
  if (!sourceFolder[0] && count < 1) return 1;
  const std::string command = ReadSetting(settings, kSection, "CmdLine");
  const std::string archive = TemporaryPath("zip");
  const std::string target = FullPath(outputPath);
  if (target.empty()) return 0;

  // A package already there stays closed to every reader while the build runs,
  // so a folder build cannot pack it into its successor; one that another
  // program holds open cannot be replaced, and the build does not start.
  Handle previous(CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!previous.ok() && GetLastError() != ERROR_FILE_NOT_FOUND) return 0;

  // The package is written under a temporary name beside the output and takes
  // the output's place only once it is whole: a failed build leaves an earlier
  // package of that name as it was.
  suite::ReplacingFile replacing;
  if (!replacing.Begin(target.c_str(), "PKG")) return 0;
  Handle out(CreateFileA(replacing.path(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
  auto fail = [&]() {
    out.Close();
    replacing.Discard();
    return 0;
  };
  if (!out.ok()) return fail();
  if (!AppendFile(out.get(), std::string(libraryFolder) + "Pandor32.exe", "", package::kEntryPlain) ||
      !WriteCommand(out.get(), command) ||
      !AppendFile(out.get(), std::string(libraryFolder) + "unpack.dll", "unpack.dll",
                  package::kEntryPlain))
    return fail();

  std::vector<std::string> names;
  if (sourceFolder[0]) {
    // A folder that cannot be entered is an error, never "pack whatever folder
    // happens to be current".
    if (!SetCurrentDirectoryA(sourceFolder)) return fail();
    names.push_back("*.*");
  } else {
    if (count > kMaxListedFiles) return fail();
    names = ListedFiles(settings, count);
  }
  // The archive is created exclusively; when the zip layer fails it has removed
  // what it wrote, and an archive that was there before belongs to someone else.
  // A listed file the zip layer could not read is named to the user.
  if (RunZip(archive, names, zipOption, 1, 1) != kPackOk) {
    if (!sourceFolder[0]) ReportUnreadableFile(names);
    return fail();
  }
  bool appended =
      AppendFile(out.get(), archive, FileNameOf(archive), package::kEntryZipArchive);
  DeleteFileA(archive.c_str());
  // The last of the package may reach the disk only at its close: a close
  // that fails is a failed write.
  if (!appended || !out.Close()) return fail();
  previous.Close();
  if (!replacing.Commit(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  return 1;
}

int BuildPackage16(const std::string& settings) {
  int count = ReadPaths(settings);
  if (sourceFolder[0]) {
    if (!IsFolder(sourceFolder)) return 0;
    char shortForm[MAX_PATH];
    DWORD length = GetShortPathNameA(sourceFolder, shortForm, MAX_PATH);
    if (length > 0 && length < MAX_PATH) lstrcpyA(sourceFolder, shortForm);
  }
  if (!sourceFolder[0] && count < 1) return 0;
  if (!sourceFolder[0] && count > kMaxListedFiles) return 0;
  const std::string command = ReadSetting(settings, kSection, "CmdLine");
  const std::string temporary = TemporaryPath("exe");

  {
    Handle out(CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.ok()) return 0;
    bool ok = AppendFile(out.get(), std::string(libraryFolder) + "Pandor.exe", "",
                         package::kEntryPlain) &&
              WriteCommand(out.get(), command) &&
              AppendFile(out.get(), std::string(libraryFolder) + "lzexpand.dlx", "lzexpand.dlx",
                         package::kEntryPlain);
    if (ok && sourceFolder[0]) {
      ok = WalkFolder(out.get(), sourceFolder, "");
    } else if (ok) {
      for (const std::string& file : ListedFiles(settings, count)) {
        ok = AppendFile(out.get(), file, FileNameOf(file), package::kEntryPlain);
        if (!ok) break;
      }
    }
    if (ok) ok = out.Close();
    if (!ok) {
      out.Close();
      DeleteFileA(temporary.c_str());
      return 0;
    }
  }
  // The finished package goes out zipped, under the requested output name.
  int result = RunZip(outputPath, {temporary}, 0, 0, 0);
  DeleteFileA(temporary.c_str());
  return result == kPackOk ? 1 : 0;
}

}  // namespace

BINDORO_API int __cdecl MakeEXE32(LPCSTR settingsPath, int zipOption, int /*reserved*/) {
  CurrentFolderKeeper keeper;
  return BuildPackage32(SettingsFile(settingsPath), zipOption);
}

BINDORO_API int __cdecl MakeEXE(LPCSTR settingsPath) {
  CurrentFolderKeeper keeper;
  return BuildPackage16(SettingsFile(settingsPath));
}
