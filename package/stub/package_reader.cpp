#include "package_reader.h"

#include <cstring>
#include <vector>

#include "package/selfshow.h"
#include "package/zipblocks.h"
#include "suite/win32_kit.h"
#include "system_calls.h"

namespace viewer {

namespace {

using package::kCopyBlock;

// Entries are copied out in blocks of this size: the archive entry is most of
// the package, and under Wine each read and write is a trip to the server.
const DWORD kEntryBlock = 1024 * 1024;
using package::kMarkerSize;

using Handle = suite::ScopedHandle;

bool ReadExact(HANDLE file, void* buffer, DWORD count) {
  DWORD got = 0;
  return ReadFile(file, buffer, count, &got, nullptr) && got == count;
}

bool Skip(HANDLE file, DWORD count) {
  LARGE_INTEGER step;
  step.QuadPart = count;
  return SetFilePointerEx(file, step, nullptr, FILE_CURRENT) != 0;
}

LONGLONG Position(HANDLE file) {
  LARGE_INTEGER zero = {}, at = {};
  return SetFilePointerEx(file, zero, &at, FILE_CURRENT) ? at.QuadPart : -1;
}

// First position in buffer[0, lastStart] where the marker begins, or -1.
LONGLONG SearchWindow(const unsigned char* buffer, DWORD lastStart, const unsigned char* marker) {
  const unsigned char* at = buffer;
  const unsigned char* end = buffer + lastStart + 1;
  while (at < end) {
    at = static_cast<const unsigned char*>(std::memchr(at, marker[0], end - at));
    if (!at) return -1;
    if (std::memcmp(at, marker, kMarkerSize) == 0) return at - buffer;
    ++at;
  }
  return -1;
}

struct UnzipLibrary {
  HMODULE module = nullptr;
  std::string path;
  GetUnzDllVersionProc version = nullptr;
  UnzDllExecProc exec = nullptr;
};

int WINAPI UnzipProgress(LONG) { return 0; }

// Unpacks the archive at `path` into the current folder, keeping the files there.
void Unzip(const UnzipLibrary& unzip, const std::string& path) {
  UnzipParams block = {};
  block.version = unzip.version();
  block.callback = UnzipProgress;
  block.keepFolders = 1;
  block.overwrite = 0;
  block.archivePath = path.c_str();
  block.layoutMark = kBlockLayoutMark;
  unzip.exec(&block);
}

// The entry reader: one entry from the package's current position. False ends
// the reading (end of file, a short read, a refused name, an existing file).
bool ExtractPackageEntry(HANDLE package, const std::string& packagePath, const std::string& folder,
                         const UnzipLibrary* unzip) {
  unsigned char header[10];
  if (!ReadExact(package, header, sizeof header)) return false;
  DWORD dataSize = header[0] | (header[1] << 8) | (header[2] << 16) | (static_cast<DWORD>(header[3]) << 24);
  DWORD flag = header[4] | (header[5] << 8) | (header[6] << 16) | (static_cast<DWORD>(header[7]) << 24);
  short nameLength = static_cast<short>(header[8] | (header[9] << 8));
  if (nameLength < 0 || nameLength >= static_cast<short>(package::kMaxEntryName)) return false;
  std::string name(nameLength, '\0');
  if (nameLength > 0 && !ReadExact(package, &name[0], nameLength)) return false;

  // Only plain names inside the unpack folder are written; a package that
  // names anything else is not read further.
  if (!package::IsPlainRelativeName(name)) return false;
  std::string relative = package::WindowsName(name);
  if (package::CrossesLink(folder, relative)) return false;
  if (dataSize == 0 && relative.back() == '\\') {
    relative.pop_back();
    CreateDirectoryA((folder + "\\" + relative).c_str(), nullptr);
    return true;
  }
  if (relative.back() == '\\') return false;

  std::string target = folder + "\\" + relative;
  if (target.size() >= MAX_PATH) return false;
  LARGE_INTEGER size;
  LONGLONG at = Position(package);
  if (flag == package::kEntryZipArchive && unzip && at >= 0 && GetFileSizeEx(package, &size) &&
      size.QuadPart - at == dataSize) {
    // The archive that ends the package is unpacked where it lies, with no
    // copy of it written first; as with the copy, a file of its name that is
    // there already stops the reading.
    if (GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    Unzip(*unzip, packagePath);
    Skip(package, dataSize);
    return true;
  }
  bool copied = true;
  {
    Handle out(CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.ok()) {
      Skip(package, dataSize);
      return false;
    }
    std::vector<unsigned char> buffer(dataSize < kEntryBlock ? dataSize : kEntryBlock);
    DWORD remaining = dataSize;
    while (copied && remaining > 0) {
      DWORD chunk = remaining > kEntryBlock - 1 ? kEntryBlock : remaining;
      DWORD written = 0;
      copied = ReadExact(package, buffer.data(), chunk) &&
               WriteFile(out.get(), buffer.data(), chunk, &written, nullptr) && written == chunk;
      remaining -= chunk;
    }
  }
  if (!copied) {
    // A cut-off entry leaves no half file behind.
    DeleteFileA(target.c_str());
    return false;
  }
  if (flag == package::kEntryZipArchive && unzip) {
    Unzip(*unzip, target);
    DeleteFileA(target.c_str());
  }
  return true;
}

// Moves the carried "unpack.dll" to a fresh temporary name of the folder and
// loads it from there by its full path.
bool LoadUnzipLibrary(const std::string& folder, UnzipLibrary* unzip) {
  std::string carried = folder + "\\unpack.dll";
  char temporary[MAX_PATH];
  if (!GetTempFileNameA(folder.c_str(), "tmp", 0, temporary)) return false;
  DeleteFileA(temporary);
  std::string path = temporary;
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of('\\');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  path += ".DLL";
  if (!MoveFileA(carried.c_str(), path.c_str())) return false;
  unzip->path = path;
  unzip->module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  return suite::BindExport(unzip->module, "GetUnzDllVersion", &unzip->version) &&
         suite::BindExport(unzip->module, "UnzDllExec", &unzip->exec);
}

void ReleaseUnzipLibrary(UnzipLibrary* unzip) {
  if (unzip->module) FreeLibrary(unzip->module);
  if (!unzip->path.empty()) DeleteFileA(unzip->path.c_str());
  *unzip = UnzipLibrary();
}

}  // namespace

LONGLONG FindPackageMarker(HANDLE file) {
  unsigned char marker[kMarkerSize];
  package::BuildPackageMarker(marker);
  LARGE_INTEGER size;
  LARGE_INTEGER start = {};
  if (!GetFileSizeEx(file, &size) || !SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return -1;
  std::vector<unsigned char> window(kCopyBlock);
  LONGLONG remaining = size.QuadPart;
  LONGLONG windowStart = 0;
  // Windows overlap by 16 bytes, so a marker across their edge is seen whole
  // at the start of the next one.
  while (remaining >= kCopyBlock) {
    if (!ReadExact(file, window.data(), kCopyBlock)) return -1;
    LONGLONG found = SearchWindow(window.data(), kCopyBlock - kMarkerSize - 1, marker);
    if (found >= 0) {
      LARGE_INTEGER after;
      after.QuadPart = windowStart + found + kMarkerSize;
      SetFilePointerEx(file, after, nullptr, FILE_BEGIN);
      return after.QuadPart;
    }
    LARGE_INTEGER back;
    back.QuadPart = -static_cast<LONGLONG>(kMarkerSize);
    if (!SetFilePointerEx(file, back, nullptr, FILE_CURRENT)) return -1;
    windowStart += kCopyBlock - kMarkerSize;
    remaining -= kCopyBlock - kMarkerSize;
  }
  if (remaining >= kMarkerSize) {
    DWORD count = static_cast<DWORD>(remaining);
    if (!ReadExact(file, window.data(), count)) return -1;
    LONGLONG found = SearchWindow(window.data(), count - kMarkerSize, marker);
    if (found >= 0) {
      LARGE_INTEGER after;
      after.QuadPart = windowStart + found + kMarkerSize;
      SetFilePointerEx(file, after, nullptr, FILE_BEGIN);
      return after.QuadPart;
    }
  }
  return -1;
}

void ExtractPackage(const std::string& packagePath, const std::string& folder,
                    bool commandAsStored, std::string* command) {
  command->clear();
  Handle package(CreateFileA(packagePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!package.ok()) return;
  if (FindPackageMarker(package.get()) < 0) return;

  // The command length is unsigned and must fit in what the file still holds.
  unsigned char lengthBytes[2];
  if (!ReadExact(package.get(), lengthBytes, 2)) return;
  DWORD commandLength = lengthBytes[0] | (lengthBytes[1] << 8);
  LARGE_INTEGER size;
  LONGLONG at = Position(package.get());
  if (!GetFileSizeEx(package.get(), &size) || at < 0 || commandLength > size.QuadPart - at) return;
  if (commandLength > 0) {
    std::string text(commandLength, '\0');
    if (!ReadExact(package.get(), &text[0], commandLength)) return;
    *command = commandAsStored ? text : folder + "\\" + text;
  }

  // The carried unzip library is the one loaded, never a file that was there.
  DeleteFileA((folder + "\\unpack.dll").c_str());
  UnzipLibrary unzip;
  if (!ExtractPackageEntry(package.get(), packagePath, folder, nullptr) ||
      !LoadUnzipLibrary(folder, &unzip)) {
    ReleaseUnzipLibrary(&unzip);
    VIEWER_CALL("user32.dll", MessageBoxA)(nullptr, "Load DLL error !!", "Error", MB_OK);
    return;
  }
  while (ExtractPackageEntry(package.get(), packagePath, folder, &unzip)) {
  }
  ReleaseUnzipLibrary(&unzip);
}

}  // namespace viewer
