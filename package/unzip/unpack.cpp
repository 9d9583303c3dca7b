// "unpack.dll": unpacks one standard zip archive (stored or deflated members)
// into the current folder. The block's rules are in package/zipblocks.h.
//
// The whole central directory is read and every member name checked before
// the first file is written, so an archive with a name that leads outside the
// folder is refused as a whole.
#include <windows.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "package/selfshow.h"
#include "package/zipblocks.h"
#include "package/zipformat.h"

namespace {

const DWORD kBlock = 32768;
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
  uint32_t localOffset;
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
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Size(uint64_t* size) const {
    LARGE_INTEGER value;
    if (!GetFileSizeEx(handle_, &value)) return false;
    *size = static_cast<uint64_t>(value.QuadPart);
    return true;
  }
  // Reads exactly `count` bytes at `offset`.
  bool ReadAt(uint64_t offset, void* buffer, DWORD count) const {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    DWORD got = 0;
    return SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) &&
           ReadFile(handle_, buffer, count, &got, nullptr) && got == count;
  }
  bool Seek(uint64_t offset) const {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) != 0;
  }
  bool Read(void* buffer, DWORD count, DWORD* got) const {
    return ReadFile(handle_, buffer, count, got, nullptr) != 0;
  }

 private:
  HANDLE handle_;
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
int ReadDirectory(const ArchiveFile& archive, bool keepFolders, const std::string& base,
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

  std::vector<unsigned char> directory(directorySize ? directorySize : 1);
  if (directorySize && !archive.ReadAt(directoryOffset, directory.data(), directorySize))
    return kPackBadArchive;
  *directoryStart = directoryOffset;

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

// Creates every folder of `relative` below `base` (the last part too when
// `whole`). A link or junction on the way is refused.
int MakeFolders(const std::string& base, const std::string& relative, bool whole) {
  if (package::CrossesLink(base, relative + (whole ? "\\" : ""))) return kPackUnsafeName;
  size_t at = 0;
  for (;;) {
    size_t cut = relative.find('\\', at);
    if (cut == std::string::npos) {
      if (!whole) return kPackOk;
      cut = relative.size();
    }
    std::string folder = base + "\\" + relative.substr(0, cut);
    if (!CreateDirectoryA(folder.c_str(), nullptr)) {
      DWORD attributes = GetFileAttributesA(folder.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return kPackCannotWrite;
    }
    if (cut >= relative.size()) return kPackOk;
    at = cut + 1;
  }
}

// Copies or inflates one member's data into `out`, checking its sizes and CRC.
int UnpackData(const ArchiveFile& archive, const Member& member, uint64_t directoryStart,
               HANDLE out) {
  unsigned char local[kLocalHeaderSize];
  if (!archive.ReadAt(member.localOffset, local, kLocalHeaderSize) || U32(local) != zipformat::kLocalHeaderSignature)
    return kPackBadArchive;
  uint64_t dataStart = static_cast<uint64_t>(member.localOffset) + kLocalHeaderSize +
                       U16(local + 26) + U16(local + 28);
  if (dataStart + member.packedSize > directoryStart) return kPackBadArchive;
  if (member.method == 0 && member.packedSize != member.size) return kPackBadArchive;
  if (!archive.Seek(dataStart)) return kPackBadArchive;

  std::vector<unsigned char> input(kBlock), output(kBlock);
  z_stream stream = {};
  bool inflating = member.method == 8;
  if (inflating && inflateInit2(&stream, -MAX_WBITS) != Z_OK) return kPackCannotWrite;
  struct StreamEnd {
    z_stream* s;
    bool on;
    ~StreamEnd() {
      if (on) inflateEnd(s);
    }
  } streamEnd{&stream, inflating};

  uint32_t crc = crc32(0, nullptr, 0);
  uint64_t written = 0;
  uint32_t packedLeft = member.packedSize;
  auto emit = [&](const unsigned char* bytes, DWORD count) {
    // More output than the directory announced: a damaged or hostile archive.
    if (written + count > member.size) return false;
    DWORD done = 0;
    if (count && (!WriteFile(out, bytes, count, &done, nullptr) || done != count)) return false;
    crc = crc32(crc, bytes, count);
    written += count;
    return true;
  };
  auto readPacked = [&](DWORD* got) {
    DWORD want = packedLeft < kBlock ? packedLeft : kBlock;
    if (!archive.Read(input.data(), want, got) || *got != want) return false;
    packedLeft -= want;
    return true;
  };
  bool streamEnded = false;
  if (!inflating) {
    while (packedLeft > 0) {
      DWORD got = 0;
      if (!readPacked(&got) || !emit(input.data(), got)) return kPackBadArchive;
    }
    streamEnded = true;
  }
  while (!streamEnded) {
    if (stream.avail_in == 0) {
      DWORD got = 0;
      if (packedLeft == 0 || !readPacked(&got)) return kPackBadArchive;  // cut short
      stream.next_in = input.data();
      stream.avail_in = got;
    }
    stream.next_out = output.data();
    stream.avail_out = kBlock;
    int status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) return kPackBadArchive;
    if (!emit(output.data(), kBlock - stream.avail_out)) return kPackBadArchive;
    streamEnded = status == Z_STREAM_END;
  }
  if (inflating && !streamEnded) return kPackBadArchive;
  if (written != member.size || crc != member.crc) return kPackBadArchive;
  return kPackOk;
}

void StampFile(HANDLE file, const Member& member) {
  FILETIME local, stamp;
  if (DosDateTimeToFileTime(member.date, member.time, &local) &&
      LocalFileTimeToFileTime(&local, &stamp))
    SetFileTime(file, nullptr, nullptr, &stamp);
}

// Unpacks one file member into a new file beside its place, then moves it in,
// so a damaged member never leaves half a file and an existing one is either
// kept whole or replaced whole.
int UnpackFile(const ArchiveFile& archive, const Member& member, uint64_t directoryStart,
               const std::string& base, bool overwrite) {
  int result = MakeFolders(base, member.name, false);
  if (result != kPackOk) return result;
  std::string target = base + "\\" + member.name;
  if (target.size() >= MAX_PATH) return kPackCannotWrite;
  if (!overwrite && GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES)
    return kPackFileExists;
  std::string folder = target.substr(0, target.find_last_of('\\'));
  char temporary[MAX_PATH];
  if (!GetTempFileNameA(folder.c_str(), "unz", 0, temporary)) return kPackCannotWrite;
  HANDLE out = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    DeleteFileA(temporary);
    return kPackCannotWrite;
  }
  result = UnpackData(archive, member, directoryStart, out);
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

  LONG done = 0;
  int firstFailure = kPackOk;
  for (const Member& member : members) {
    int outcome = member.folder ? MakeFolders(base, member.name, true)
                                : UnpackFile(archive, member, directoryStart, base,
                                             block->overwrite != 0);
    if (outcome != kPackOk && firstFailure == kPackOk) firstFailure = outcome;
    // A kept file does not stop the rest; anything else does.
    if (outcome != kPackOk && outcome != kPackFileExists) break;
    if (block->callback) block->callback(++done);
  }
  return firstFailure;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
