// Small holders for the Win32 resources every program and library of the suite
// uses: a kernel handle, a file search, a global-memory block (owned, locked for
// a scope, or both), a loaded library whose exports are bound with the type of their declared
// prototype, and a file written beside its target and then moved over it.
//
// Header-only, so that each module carries its own copy and no library of the
// suite depends on another for them.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace suite {

// A kernel handle closed when the holder goes. Both of the system's "no handle"
// values count as empty.
class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() { Close(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.Release()) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  bool ok() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }
  HANDLE Release() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }
  void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
    Close();
    handle_ = handle;
  }
  // Closes now; false when the close itself fails (a write the system could
  // not complete shows there).
  bool Close() {
    bool closed = true;
    if (ok()) closed = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// A FindFirstFile search, closed when the holder goes.
class ScopedFind {
 public:
  explicit ScopedFind(HANDLE search) : search_(search) {}
  ~ScopedFind() {
    if (ok()) FindClose(search_);
  }
  ScopedFind(const ScopedFind&) = delete;
  ScopedFind& operator=(const ScopedFind&) = delete;

  bool ok() const { return search_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return search_; }

 private:
  HANDLE search_;
};

// Opens a file the usual ways; the holder is empty when the open fails.
inline ScopedHandle OpenForReading(const char* path, DWORD share = FILE_SHARE_READ,
                                   DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  return ScopedHandle(CreateFileA(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, flags, nullptr));
}
inline ScopedHandle CreateForWriting(const char* path, DWORD share = 0) {
  return ScopedHandle(
      CreateFileA(path, GENERIC_WRITE, share, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A global-memory block locked for as long as the holder lives (or until
// Unlock). It never frees the block.
class LockedGlobal {
 public:
  LockedGlobal() = default;
  explicit LockedGlobal(HGLOBAL block) { Lock(block); }
  ~LockedGlobal() { Unlock(); }
  LockedGlobal(const LockedGlobal&) = delete;
  LockedGlobal& operator=(const LockedGlobal&) = delete;

  // Locks `block` (letting go of any block held before); null when there is
  // no block or it cannot be locked.
  uint8_t* Lock(HGLOBAL block) {
    Unlock();
    if (!block) return nullptr;
    data_ = static_cast<uint8_t*>(GlobalLock(block));
    if (data_) {
      block_ = block;
      size_ = GlobalSize(block);
    }
    return data_;
  }
  void Unlock() {
    if (block_) GlobalUnlock(block_);
    block_ = nullptr;
    data_ = nullptr;
    size_ = 0;
  }

  bool ok() const { return data_ != nullptr; }
  uint8_t* data() const { return data_; }
  // The block's own size, which may be more than was asked for it.
  size_t size() const { return size_; }
  HGLOBAL block() const { return block_; }

 private:
  HGLOBAL block_ = nullptr;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// A global-memory block owned by the holder and freed when it goes, unless it
// was handed on with Release.
class OwnedGlobal {
 public:
  OwnedGlobal() = default;
  explicit OwnedGlobal(HGLOBAL block) : block_(block) {}
  OwnedGlobal(size_t bytes, UINT flags) : block_(GlobalAlloc(flags, bytes)) {}
  ~OwnedGlobal() { Reset(); }
  OwnedGlobal(const OwnedGlobal&) = delete;
  OwnedGlobal& operator=(const OwnedGlobal&) = delete;
  OwnedGlobal(OwnedGlobal&& other) noexcept : block_(other.Release()) {}
  OwnedGlobal& operator=(OwnedGlobal&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  explicit operator bool() const { return block_ != nullptr; }
  HGLOBAL get() const { return block_; }
  HGLOBAL Release() {
    HGLOBAL block = block_;
    block_ = nullptr;
    return block;
  }
  void Reset(HGLOBAL block = nullptr) {
    if (block_) GlobalFree(block_);
    block_ = block;
  }

 private:
  HGLOBAL block_ = nullptr;
};

// A movable block of the holder's own for one piece of work, locked for as long
// as the holder lives (the lock goes before the block is freed). Asked for no
// bytes, it still has one, so that an empty piece of work is no failure.
class OwnedLockedGlobal {
 public:
  explicit OwnedLockedGlobal(size_t bytes, UINT flags = GMEM_MOVEABLE)
      : block_(bytes ? bytes : 1, flags), lock_(block_.get()) {}
  uint8_t* get() const { return lock_.data(); }
  explicit operator bool() const { return lock_.ok(); }

 private:
  OwnedGlobal block_;
  LockedGlobal lock_;
};

// The export `name` of a loaded module as a pointer of type `Entry` (the
// type of its declared prototype), null when the module or the export is
// missing. For a module whose holder is not a Library (one kept loaded past
// the holder's scope on purpose); a Library binds its own exports.
template <typename Entry>
Entry GetExport(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}
template <typename Entry>
bool BindExport(HMODULE module, const char* name, Entry* entry) {
  *entry = GetExport<Entry>(module, name);
  return *entry != nullptr;
}

// A library loaded for as long as the holder lives. Exports are bound to
// pointers of the type of their declared prototype:
//   decltype(&fioReadHeader) readHeader;
//   if (library.Bind("fioReadHeader", &readHeader)) ...
class Library {
 public:
  Library() = default;
  explicit Library(const char* path, DWORD flags = 0) { Load(path, flags); }
  ~Library() { Free(); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // `flags` as LoadLibraryEx takes them (LOAD_WITH_ALTERED_SEARCH_PATH: the
  // library's own dependencies are looked for beside it).
  bool Load(const char* path, DWORD flags = 0) {
    Free();
    module_ = LoadLibraryExA(path, nullptr, flags);
    return module_ != nullptr;
  }
  void Free() {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
  }
  bool ok() const { return module_ != nullptr; }
  HMODULE get() const { return module_; }

  // The export as a pointer of type `Entry`, null when the library or the
  // export is missing.
  template <typename Entry>
  Entry Get(const char* name) const {
    return GetExport<Entry>(module_, name);
  }
  template <typename Entry>
  bool Bind(const char* name, Entry* entry) const {
    return BindExport(module_, name, entry);
  }

 private:
  HMODULE module_ = nullptr;
};

// The folder a temporary file for `path` goes in: the path up to its last
// separator (kept), "X:." for a bare name on a drive, "." for a bare name.
inline std::string FolderBeside(const char* path) {
  std::string text(path ? path : "");
  size_t slash = text.find_last_of("\\/");
  if (slash != std::string::npos) return text.substr(0, slash + 1);
  if (text.size() >= 2 && text[1] == ':') return text.substr(0, 2) + ".";
  return ".";
}

// A file that exists and carries the read-only attribute.
inline bool IsReadOnlyFile(const char* path) {
  DWORD attributes = GetFileAttributesA(path ? path : "");
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         (attributes & FILE_ATTRIBUTE_READONLY);
}

// Write beside, then replace: a temporary file made in the target's folder
// (so that the move stays on one volume), written by the caller and moved over
// the target by Commit. A failure on the way leaves the target as it was, and
// a temporary that is never committed is deleted. A read-only target is never
// replaced: the system's own move does not always refuse it (under Wine run as
// root it goes through), so the attribute is honoured here, for every program.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile() { Discard(); }
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // A replace can be handed on (kept in a record that lives across calls); the
  // one it replaces is given up first.
  ReplacingFile(ReplacingFile&& other) noexcept
      : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)) {
    other.temporary_.clear();
  }
  ReplacingFile& operator=(ReplacingFile&& other) noexcept {
    if (this != &other) {
      Discard();
      target_ = std::move(other.target_);
      temporary_ = std::move(other.temporary_);
      other.temporary_.clear();
    }
    return *this;
  }

  // Makes the (empty) temporary file, its name from `prefix`; false, with the
  // system's last error, when the folder takes no new file or the target is
  // read-only (ERROR_ACCESS_DENIED).
  bool Begin(const char* target, const char* prefix) {
    Discard();
    target_ = target ? target : "";
    if (RefuseReadOnlyTarget()) return false;
    char temporary[MAX_PATH];
    if (!GetTempFileNameA(FolderBeside(target).c_str(), prefix, 0, temporary)) return false;
    temporary_ = temporary;
    return true;
  }
  // Starts the temporary as a copy of the target, when there is one.
  bool CopyTarget() const {
    if (GetFileAttributesA(target_.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    return CopyFileA(target_.c_str(), temporary_.c_str(), FALSE) != 0;
  }
  const char* path() const { return temporary_.c_str(); }
  const char* target() const { return target_.c_str(); }
  bool started() const { return !temporary_.empty(); }

  // Moves the temporary over the target; on failure the temporary is deleted
  // and the system's last error says why.
  bool Commit(DWORD moveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) {
    if (temporary_.empty()) return false;
    // The attribute may have been set while the temporary was written.
    if (RefuseReadOnlyTarget() || !MoveFileExA(temporary_.c_str(), target_.c_str(), moveFlags)) {
      DWORD error = GetLastError();
      Discard();
      SetLastError(error);
      return false;
    }
    temporary_.clear();
    return true;
  }
  void Discard() {
    if (!temporary_.empty()) DeleteFileA(temporary_.c_str());
    temporary_.clear();
  }

 private:
  bool RefuseReadOnlyTarget() const {
    if (!IsReadOnlyFile(target_.c_str())) return false;
    SetLastError(ERROR_ACCESS_DENIED);
    return true;
  }

  std::string target_;
  std::string temporary_;
};

}  // namespace suite
