// "unpack.dll": unpacks one standard zip archive (stored or deflated members)
// into the current folder. The block's rules are in package/zipblocks.h.
//
// The whole central directory is read and every member name checked before
// the first file is written, so an archive with a name that leads outside the
// folder is refused as a whole.
#include <windows.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "package/selfshow.h"
#include "package/zipblocks.h"
#include "package/zipformat.h"

namespace {

// Data is inflated and written in blocks of kBlock; the archive is read
// through a window of kWindow bytes, so the small members that follow one
// another cost no read of their own. Under Wine every call is a trip to the
// server, so large blocks keep the calls per member few.
const DWORD kBlock = 256 * 1024;
const DWORD kWindow = 1024 * 1024;
using zipformat::kCentralRecordSize;
using zipformat::kEndRecordSize;
using zipformat::kLocalHeaderSize;
using zipformat::kMaxComment;
constexpr auto U16 = &zipformat::ReadU16;
constexpr auto U32 = &zipformat::ReadU32;

struct Member {
  std::string name;  // as unpacked: "\" between folders, no trailing separator
  bool folder;
  uint32_t method;
  uint32_t crc;
  uint32_t packedSize;
  uint32_t size;
  uint64_t localOffset;  // in the file, past anything before the archive
  uint16_t time;
  uint16_t date;
};

class ArchiveFile {
 public:
  explicit ArchiveFile(const char* path)
      : handle_(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr)) {}
  ~ArchiveFile() {
    if (ok()) CloseHandle(handle_);
  }
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Size(uint64_t* size) const {
    LARGE_INTEGER value;
    if (!GetFileSizeEx(handle_, &value)) return false;
    *size = static_cast<uint64_t>(value.QuadPart);
    return true;
  }
  // Reads exactly `count` bytes at `offset`: from the window where it holds
  // them, straight into `buffer` when they are more than a window.
  bool ReadAt(uint64_t offset, void* buffer, DWORD count) {
    unsigned char* to = static_cast<unsigned char*>(buffer);
    while (count > 0) {
      if (offset >= windowStart_ && offset < windowStart_ + windowSize_) {
        DWORD skip = static_cast<DWORD>(offset - windowStart_);
        DWORD part = windowSize_ - skip < count ? windowSize_ - skip : count;
        std::memcpy(to, window_.data() + skip, part);
        to += part;
        offset += part;
        count -= part;
      } else if (count >= kWindow) {
        DWORD got = 0;
        return Seek(offset) && ReadFile(handle_, to, count, &got, nullptr) && got == count;
      } else {
        if (window_.empty()) window_.resize(kWindow);
        DWORD got = 0;
        windowSize_ = 0;
        if (!Seek(offset) || !ReadFile(handle_, window_.data(), kWindow, &got, nullptr) || got == 0)
          return false;
        windowStart_ = offset;
        windowSize_ = got;
      }
    }
    return true;
  }

 private:
  bool Seek(uint64_t offset) const {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) != 0;
  }

  HANDLE handle_;
  std::vector<unsigned char> window_;
  uint64_t windowStart_ = 0;
  DWORD windowSize_ = 0;
};

// True when every path unpacking `member` below `base` makes is short enough:
// the file itself under MAX_PATH, and every folder on its way short enough for
// the temporary file name that is taken in it (GetTempFileName wants 14
// characters of room).
bool PathsFit(const std::string& base, const Member& member) {
  size_t folderEnd = member.folder ? member.name.size() : member.name.find_last_of('\\');
  size_t folderLength = base.size() + (folderEnd == std::string::npos ? 0 : 1 + folderEnd);
  return folderLength <= MAX_PATH - 14 && base.size() + 1 + member.name.size() < MAX_PATH;
}

// Reads the end record and the central directory into `members`, and checks
// every name (safe, and short enough below `base`) before anything is written.
int ReadDirectory(ArchiveFile& archive, bool keepFolders, const std::string& base,
                  std::vector<Member>& members, uint64_t* directoryStart) {
  uint64_t fileSize = 0;
  if (!archive.Size(&fileSize) || fileSize < kEndRecordSize) return kPackBadArchive;
  if (fileSize > 0xFFFFFFFFull) return kPackTooLarge;
  DWORD tailSize = static_cast<DWORD>(
      fileSize < kEndRecordSize + kMaxComment ? fileSize : kEndRecordSize + kMaxComment);
  std::vector<unsigned char> tail(tailSize);
  uint64_t tailStart = fileSize - tailSize;
  if (!archive.ReadAt(tailStart, tail.data(), tailSize)) return kPackBadArchive;

  // The end record is the last signature whose comment reaches no further than the file.
  const unsigned char* end = nullptr;
  for (DWORD at = tailSize - kEndRecordSize + 1; at-- > 0;) {
    const unsigned char* p = tail.data() + at;
    if (U32(p) == zipformat::kEndRecordSignature && at + kEndRecordSize + U16(p + 20) <= tailSize) {
      end = p;
      break;
    }
  }
  if (!end) return kPackBadArchive;
  uint64_t endOffset = tailStart + static_cast<uint64_t>(end - tail.data());
  uint32_t disk = U16(end + 4), directoryDisk = U16(end + 6);
  uint32_t countHere = U16(end + 8), count = U16(end + 10);
  uint32_t directorySize = U32(end + 12), directoryOffset = U32(end + 16);
  if (disk != 0 || directoryDisk != 0 || countHere != count) return kPackBadArchive;
  if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF)
    return kPackTooLarge;  // zip64 archives are not read
  if (static_cast<uint64_t>(directoryOffset) + directorySize > endOffset) return kPackBadArchive;
  if (static_cast<uint64_t>(count) * kCentralRecordSize > directorySize) return kPackBadArchive;
  // An archive behind other data (a self-unpacking package hands over the
  // package itself) counts its offsets from its own start: the directory ends
  // where the end record begins, and the bytes before the archive are skipped.
  uint64_t lead = endOffset - directorySize - directoryOffset;

  std::vector<unsigned char> directory(directorySize ? directorySize : 1);
  if (directorySize && !archive.ReadAt(lead + directoryOffset, directory.data(), directorySize))
    return kPackBadArchive;
  *directoryStart = lead + directoryOffset;

  size_t at = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (directorySize - at < kCentralRecordSize) return kPackBadArchive;
    const unsigned char* p = directory.data() + at;
    if (U32(p) != zipformat::kCentralRecordSignature) return kPackBadArchive;
    uint32_t flags = U16(p + 8);
    uint32_t nameLength = U16(p + 28), extraLength = U16(p + 30), commentLength = U16(p + 32);
    size_t recordSize = kCentralRecordSize + nameLength + extraLength + commentLength;
    if (directorySize - at < recordSize) return kPackBadArchive;
    if (flags & 0x0001) return kPackBadArchive;  // encrypted members are not supported
    Member member;
    member.method = U16(p + 10);
    member.time = static_cast<uint16_t>(U16(p + 12));
    member.date = static_cast<uint16_t>(U16(p + 14));
    member.crc = U32(p + 16);
    member.packedSize = U32(p + 20);
    member.size = U32(p + 24);
    member.localOffset = U32(p + 42);
    if (member.method != 0 && member.method != 8) return kPackBadArchive;
    if (member.packedSize == 0xFFFFFFFF || member.size == 0xFFFFFFFF ||
        member.localOffset == 0xFFFFFFFF)
      return kPackTooLarge;
    if (member.localOffset >= directoryOffset) return kPackBadArchive;
    member.localOffset += lead;

    std::string name(reinterpret_cast<const char*>(p + kCentralRecordSize), nameLength);
    if (!package::IsPlainRelativeName(name)) return kPackUnsafeName;
    member.folder = package::IsNameSeparator(name.back());
    name = package::WindowsName(name);
    while (!name.empty() && name.back() == '\\') name.pop_back();
    if (!keepFolders) {
      if (member.folder) {
        at += recordSize;
        continue;
      }
      size_t cut = name.find_last_of('\\');
      if (cut != std::string::npos) name = name.substr(cut + 1);
    }
    if (member.folder && (member.size != 0 || member.packedSize != 0)) return kPackBadArchive;
    member.name = name;
    if (!PathsFit(base, member)) return kPackCannotWrite;
    members.push_back(member);
    at += recordSize;
  }
  return kPackOk;
}

std::string CurrentFolder() {
  char folder[MAX_PATH];
  DWORD length = GetCurrentDirectoryA(MAX_PATH, folder);
  if (length == 0 || length >= MAX_PATH) return std::string();
  std::string result(folder, length);
  while (!result.empty() && result.back() == '\\') result.pop_back();
  return result;
}

// The folders below the unpack folder, each made or looked at once per
// unpacking: a member's folders were checked with the first member that went
// through them, so the members after it cost no lookups for their folders.
// (Under Wine each lookup of a name not there yet reads the whole folder.)
class Folders {
 public:
  explicit Folders(const std::string& base) : base_(base) {}

  // Makes every folder of `relative` (the last part too when `whole`). A
  // folder that is there already must be a folder and no link or junction:
  // writing through a link could land outside the unpack folder.
  int Make(const std::string& relative, bool whole) {
    for (size_t i = 0; i <= relative.size(); ++i) {
      if (i < relative.size()) {
        if (IsDBCSLeadByte(static_cast<BYTE>(relative[i])) && i + 1 < relative.size()) {
          i++;
          continue;
        }
        if (relative[i] != '\\') continue;
      } else if (!whole) {
        break;
      }
      std::string folder = relative.substr(0, i);
      if (known_.count(folder)) continue;
      std::string path = base_ + "\\" + folder;
      if (!CreateDirectoryA(path.c_str(), nullptr)) {
        DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
          return kPackCannotWrite;
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return kPackUnsafeName;
      }
      known_.insert(folder);
    }
    return kPackOk;
  }

 private:
  std::string base_;
  std::set<std::string> known_;  // as the names spell them: another spelling is looked at again
};

// The members' data travels from an inflating thread to the caller's thread,
// which makes, writes and closes the files in the archive's order. Under Wine
// each file costs several trips to the server; inflating the next members
// meanwhile keeps the processor busy while the caller waits on them.
//
// Blocks of kBlock bytes go round between the two: the inflater fills free
// ones, the writer empties them. A member's data ends with a block marked
// last, carrying the member's outcome (sizes and CRC checked).
class Pipe {
 public:
  static const int kBlocks = 32;

  struct Block {
    std::vector<unsigned char> data;
    DWORD size = 0;
    bool last = false;
    int result = kPackOk;
  };

  Pipe() : blocks_(kBlocks) {
    for (Block& block : blocks_) block.data.resize(kBlock);
    InitializeSRWLock(&lock_);
    InitializeConditionVariable(&changed_);
  }

  // The inflater's side. Null when the writer stopped.
  Block* Free() {
    Block* block = nullptr;
    AcquireSRWLockExclusive(&lock_);
    while (!stopped_ && full_ == kBlocks) SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
    if (!stopped_) block = &blocks_[(first_ + full_) % kBlocks];
    ReleaseSRWLockExclusive(&lock_);
    return block;
  }
  void Send() { Move(+1); }

  // The writer's side: the oldest filled block, then Done() when it is written.
  Block& Next() {
    AcquireSRWLockExclusive(&lock_);
    while (full_ == 0) SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
    Block& block = blocks_[first_];
    ReleaseSRWLockExclusive(&lock_);
    return block;
  }
  void Done() { Move(-1); }
  // Passes over the rest of a member's data; its outcome.
  int Skip() {
    for (;;) {
      Block& block = Next();
      bool last = block.last;
      int result = block.result;
      Done();
      if (last) return result;
    }
  }
  void Stop() {
    AcquireSRWLockExclusive(&lock_);
    stopped_ = true;
    ReleaseSRWLockExclusive(&lock_);
    WakeAllConditionVariable(&changed_);
  }

 private:
  void Move(int step) {
    AcquireSRWLockExclusive(&lock_);
    if (step < 0) first_ = (first_ + 1) % kBlocks;
    full_ += step;
    ReleaseSRWLockExclusive(&lock_);
    WakeAllConditionVariable(&changed_);
  }

  std::vector<Block> blocks_;
  SRWLOCK lock_;
  CONDITION_VARIABLE changed_;
  int first_ = 0;  // the oldest filled block
  int full_ = 0;
  bool stopped_ = false;
};

// The inflating thread: every file member's data, in order, into the pipe.
class Inflater {
 public:
  Inflater(ArchiveFile& archive, const std::vector<Member>& members, uint64_t directoryStart, Pipe& pipe)
      : archive_(archive),
        members_(members),
        directoryStart_(directoryStart),
        pipe_(pipe),
        input_(kBlock),
        output_(kOutput) {}
  ~Inflater() {
    if (inflating_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  static DWORD WINAPI Run(void* self) {
    static_cast<Inflater*>(self)->RunMembers();
    return 0;
  }

 private:
  void RunMembers() {
    for (const Member& member : members_) {
      if (member.folder) continue;
      block_ = nullptr;
      int result = Unpack(member);
      // The member's last block carries its outcome; a failed member's data
      // may have stopped anywhere.
      if (!block_) {
        if (!(block_ = pipe_.Free())) return;
        block_->size = 0;
      }
      block_->last = true;
      block_->result = result;
      pipe_.Send();
    }
  }

  // Hands `count` bytes to the writer through the current block.
  bool Emit(const unsigned char* bytes, DWORD count) {
    while (count > 0) {
      if (!block_) {
        if (!(block_ = pipe_.Free())) return false;
        block_->size = 0;
        block_->last = false;
        block_->result = kPackOk;
      }
      DWORD part = kBlock - block_->size < count ? kBlock - block_->size : count;
      std::memcpy(block_->data.data() + block_->size, bytes, part);
      block_->size += part;
      bytes += part;
      count -= part;
      if (block_->size == kBlock) {
        pipe_.Send();
        block_ = nullptr;
      }
    }
    return true;
  }

  // Copies or inflates one member's data, checking its sizes and CRC.
  int Unpack(const Member& member) {
    unsigned char local[kLocalHeaderSize];
    if (!archive_.ReadAt(member.localOffset, local, kLocalHeaderSize) ||
        U32(local) != zipformat::kLocalHeaderSignature)
      return kPackBadArchive;
    uint64_t dataStart = static_cast<uint64_t>(member.localOffset) + kLocalHeaderSize +
                         U16(local + 26) + U16(local + 28);
    if (dataStart + member.packedSize > directoryStart_) return kPackBadArchive;
    if (member.method == 0 && member.packedSize != member.size) return kPackBadArchive;

    bool inflating = member.method == 8;
    if (inflating && !FreshStream()) return kPackCannotWrite;
    stream_.next_in = nullptr;  // nothing left over from the member before
    stream_.avail_in = 0;
    uint64_t readAt = dataStart;

    uint32_t crc = crc32(0, nullptr, 0);
    uint64_t written = 0;
    uint32_t packedLeft = member.packedSize;
    auto emit = [&](const unsigned char* bytes, DWORD count) {
      // More output than the directory announced: a damaged or hostile archive.
      if (written + count > member.size) return false;
      crc = crc32(crc, bytes, count);
      written += count;
      return Emit(bytes, count);
    };
    auto readPacked = [&](DWORD* got) {
      DWORD want = packedLeft < kBlock ? packedLeft : kBlock;
      if (!archive_.ReadAt(readAt, input_.data(), want)) return false;
      *got = want;
      readAt += want;
      packedLeft -= want;
      return true;
    };
    bool streamEnded = false;
    if (!inflating) {
      while (packedLeft > 0) {
        DWORD got = 0;
        if (!readPacked(&got) || !emit(input_.data(), got)) return kPackBadArchive;
      }
      streamEnded = true;
    }
    std::vector<unsigned char>& output = output_;
    while (!streamEnded) {
      if (stream_.avail_in == 0) {
        DWORD got = 0;
        if (packedLeft == 0 || !readPacked(&got)) return kPackBadArchive;  // cut short
        stream_.next_in = input_.data();
        stream_.avail_in = got;
      }
      stream_.next_out = output.data();
      stream_.avail_out = kOutput;
      int status = inflate(&stream_, Z_NO_FLUSH);
      if (status != Z_OK && status != Z_STREAM_END) return kPackBadArchive;
      if (!emit(output.data(), kOutput - stream_.avail_out)) return kPackBadArchive;
      streamEnded = status == Z_STREAM_END;
    }
    if (written != member.size || crc != member.crc) return kPackBadArchive;
    return kPackOk;
  }

  // A fresh inflater for the next member: one state, reset for each.
  bool FreshStream() {
    if (inflating_) return inflateReset(&stream_) == Z_OK;
    stream_ = z_stream();
    inflating_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK;
    return inflating_;
  }

  ArchiveFile& archive_;
  const std::vector<Member>& members_;
  uint64_t directoryStart_;
  Pipe& pipe_;
  static const DWORD kOutput = 64 * 1024;
  std::vector<unsigned char> input_, output_;
  Pipe::Block* block_ = nullptr;
  z_stream stream_ = {};
  bool inflating_ = false;
};

// Writes the member's data from the pipe into `out`; the member's outcome.
// A write that fails counts as a damaged member, as the data cannot be
// checked to its end.
int WriteData(Pipe& pipe, HANDLE out) {
  for (;;) {
    Pipe::Block& block = pipe.Next();
    DWORD done = 0;
    bool wrote = block.size == 0 || (WriteFile(out, block.data.data(), block.size, &done, nullptr) &&
                                      done == block.size);
    bool last = block.last;
    int result = block.result;
    pipe.Done();
    if (!wrote) return last ? kPackBadArchive : (pipe.Skip(), kPackBadArchive);
    if (last) return result;
  }
}

void StampFile(HANDLE file, const Member& member) {
  FILETIME local, stamp;
  if (DosDateTimeToFileTime(member.date, member.time, &local) &&
      LocalFileTimeToFileTime(&local, &stamp))
    SetFileTime(file, nullptr, nullptr, &stamp);
}

// Unpacks one file member. A file that is not there yet is created
// exclusively and written in place; a damaged member's file is removed again,
// so it never leaves half a file. An existing file is kept whole, or, when
// told to replace it, replaced whole: the member goes into a new file beside
// it that is then moved in. Every way through takes the member's data out of
// the pipe.
int UnpackFile(Pipe& pipe, const Member& member, const std::string& base, Folders& folders,
               bool overwrite) {
  int result = folders.Make(member.name, false);
  if (result != kPackOk) return pipe.Skip(), result;
  std::string target = base + "\\" + member.name;
  if (target.size() >= MAX_PATH) return pipe.Skip(), kPackCannotWrite;
  HANDLE created = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (created != INVALID_HANDLE_VALUE) {
    result = WriteData(pipe, created);
    if (result == kPackOk) StampFile(created, member);
    CloseHandle(created);
    if (result != kPackOk) DeleteFileA(target.c_str());
    return result;
  }
  DWORD error = GetLastError();
  if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
    return pipe.Skip(), kPackCannotWrite;
  if (!overwrite) return pipe.Skip(), kPackFileExists;
  std::string folder = target.substr(0, target.find_last_of('\\'));
  char temporary[MAX_PATH];
  if (!GetTempFileNameA(folder.c_str(), "unz", 0, temporary)) return pipe.Skip(), kPackCannotWrite;
  HANDLE out = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    DeleteFileA(temporary);
    return pipe.Skip(), kPackCannotWrite;
  }
  result = WriteData(pipe, out);
  if (result == kPackOk) StampFile(out, member);
  CloseHandle(out);
  if (result == kPackOk &&
      !MoveFileExA(temporary, target.c_str(), overwrite ? MOVEFILE_REPLACE_EXISTING : 0))
    result = GetLastError() == ERROR_ALREADY_EXISTS ? kPackFileExists : kPackCannotWrite;
  if (result != kPackOk) DeleteFileA(temporary);
  return result;
}

}  // namespace

extern "C" int GetUnzDllVersion(void) { return kPackDllVersion; }

extern "C" int UnzDllExec(UnzipParams* block) {
  if (!block || block->layoutMark != kBlockLayoutMark || !block->archivePath) return kPackBadBlock;
  ArchiveFile archive(block->archivePath);
  if (!archive.ok()) return kPackNoSuchFile;
  std::string base = CurrentFolder();
  if (base.empty()) return kPackCannotWrite;
  std::vector<Member> members;
  uint64_t directoryStart = 0;
  int result = ReadDirectory(archive, block->keepFolders != 0, base, members, &directoryStart);
  if (result != kPackOk) return result;

  // From here on only the inflating thread reads the archive.
  Pipe pipe;
  Inflater inflater(archive, members, directoryStart, pipe);
  HANDLE thread = CreateThread(nullptr, 0, Inflater::Run, &inflater, 0, nullptr);
  if (!thread) return kPackCannotWrite;

  Folders folders(base);
  LONG done = 0;
  int firstFailure = kPackOk;
  for (const Member& member : members) {
    int outcome = member.folder ? folders.Make(member.name, true)
                                : UnpackFile(pipe, member, base, folders, block->overwrite != 0);
    if (outcome != kPackOk && firstFailure == kPackOk) firstFailure = outcome;
    // A kept file does not stop the rest; anything else does.
    if (outcome != kPackOk && outcome != kPackFileExists) break;
    if (block->callback) block->callback(++done);
  }
  pipe.Stop();
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return firstFailure;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
