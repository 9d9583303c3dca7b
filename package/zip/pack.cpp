// "pack.dll": writes one standard zip archive (deflate) of the files named in a
// ZipParams block. The block's rules are in package/zipblocks.h.
#include <windows.h>
#include <shlwapi.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "package/zipblocks.h"
#include "package/zipformat.h"
#include "suite/win32_kit.h"

namespace {

// Files are read in blocks of this size; the archive is written through a
// buffer of kOutBlock. Under Wine every call is a trip to the server, so large
// blocks keep the calls per member few.
const DWORD kBlock = 256 * 1024;
const DWORD kOutBlock = 1024 * 1024;
// Data is deflated in steps of this size, each followed by the choice of the
// means for the next.
const DWORD kStep = 64 * 1024;
// Room kept in the buffer for a member's header and its first block deflated,
// so that a member stored after all is taken back before any of it is written.
const DWORD kFirstBlockRoom = kBlock + kBlock / 16 + 16384;
const size_t kMaxMembers = 65535;  // no zip64 records: the count field is 16 bits
// A stretch of data whose deflated form saves less than this share of it (in
// 1/1000) is packed by Huffman codes alone: photos and packed files give
// nothing to the search for repeats, which costs most of deflate's time.
const uLong kSearchPaysPerMille = 30;

struct ArchiveError {
  int code;
};

using zipformat::PutU16;
using zipformat::PutU32;

bool IsRooted(const std::string& name) {
  return (!name.empty() && (name[0] == '\\' || name[0] == '/')) ||
         (name.size() >= 2 && name[1] == ':');
}

std::string LastPart(const std::string& name) {
  size_t cut = name.find_last_of("\\/:");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// A relative name without "." or ".." steps may keep its folders in the
// archive; any other name keeps only its last part.
bool KeepsFolders(const std::string& name) {
  if (IsRooted(name)) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string ZipName(std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

struct DosStamp {
  uint16_t time = 0;
  uint16_t date = (1 << 5) | 1;  // 1 January 1980
};

DosStamp StampOf(const FILETIME& written) {
  DosStamp stamp;
  FILETIME local;
  WORD date = 0, time = 0;
  if (FileTimeToLocalFileTime(&written, &local) && FileTimeToDosDateTime(&local, &date, &time)) {
    stamp.date = date;
    stamp.time = time;
  }
  return stamp;
}

struct CentralEntry {
  std::string name;
  uint16_t method;
  DosStamp stamp;
  uint32_t crc;
  uint32_t packedSize;
  uint32_t size;
  uint32_t attributes;
  uint32_t offset;
};

// Which file a handle or a path stands for, so that the archive is never
// taken into itself, under whatever name the walk meets it.
struct FileIdentity {
  bool known = false;
  BY_HANDLE_FILE_INFORMATION info = {};

  void Of(HANDLE file) { known = GetFileInformationByHandle(file, &info) != 0; }
  void Of(const std::string& path) {
    suite::ScopedHandle probe(CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    known = probe.ok() && GetFileInformationByHandle(probe.get(), &info);
  }
  bool Is(const BY_HANDLE_FILE_INFORMATION& other) const {
    return known && other.dwVolumeSerialNumber == info.dwVolumeSerialNumber &&
           other.nFileIndexHigh == info.nFileIndexHigh && other.nFileIndexLow == info.nFileIndexLow;
  }
  // What a folder listing says of a file can rule it out without a query.
  bool MayBe(const WIN32_FIND_DATAA& listed) const {
    return known && listed.nFileSizeHigh == info.nFileSizeHigh && listed.nFileSizeLow == info.nFileSizeLow &&
           CompareFileTime(&listed.ftLastWriteTime, &info.ftLastWriteTime) == 0;
  }
};

class ZipWriter {
 public:
  // `replaced`, when not empty, is the archive the new one will replace: it is
  // not taken in either.
  ZipWriter(HANDLE archive, const std::string& replaced, int level, PackCallback callback)
      : archive_(archive), level_(level), callback_(callback), buffer_(kBlock), pending_(kOutBlock) {
    written_.Of(archive);
    if (!replaced.empty()) replaced_.Of(replaced);
    // One deflate state for the whole archive, reset for every member: setting
    // one up and freeing it for each small file cost more than its data.
    if (level_ != 0) {
      if (deflateInit2(&stream_, level_, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ArchiveError{kPackCannotWrite};
      haveStream_ = true;
    }
  }
  ~ZipWriter() {
    if (haveStream_) deflateEnd(&stream_);
  }
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  void AddFolder(const std::string& storedName, const FILETIME& written) {
    CentralEntry entry{ZipName(storedName) + "/", 0, StampOf(written), 0, 0, 0,
                       FILE_ATTRIBUTE_DIRECTORY, 0};
    WriteLocalHeader(entry);
    Finish(entry);
  }

  // Adds one file; false when the file is the archive itself (the one written
  // or the one it replaces) and was skipped. `listed` is what the folder
  // listing said of a file found by a walk: its size, attributes and time are
  // taken from there, sparing a query per file (under Wine that query asks the
  // mount manager for the volume).
  bool AddFile(const std::string& diskPath, const std::string& storedName,
               const WIN32_FIND_DATAA* listed = nullptr) {
    suite::ScopedHandle file(CreateFileA(diskPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.ok()) {
      DWORD error = GetLastError();
      // The archive is open for writing, so reading it fails on sharing; a
      // handle without access still tells whether this is that file.
      if (error == ERROR_SHARING_VIOLATION && IsTheArchive(diskPath)) return false;
      throw ArchiveError{error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                             ? kPackNoSuchFile
                             : kPackCannotRead};
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    if (listed) {
      // The archive being written cannot be opened here (its handle shares no
      // writing); the one it replaces can, and is asked about only when the
      // listing matches it.
      if (replaced_.MayBe(*listed) && GetFileInformationByHandle(file.get(), &info) && replaced_.Is(info))
        return false;
      info.dwFileAttributes = listed->dwFileAttributes;
      info.ftLastWriteTime = listed->ftLastWriteTime;
      info.nFileSizeHigh = listed->nFileSizeHigh;
      info.nFileSizeLow = listed->nFileSizeLow;
    } else {
      if (!GetFileInformationByHandle(file.get(), &info)) throw ArchiveError{kPackCannotRead};
      if (written_.Is(info) || replaced_.Is(info)) return false;
    }
    if (info.nFileSizeHigh != 0 || info.nFileSizeLow == 0xFFFFFFFF) throw ArchiveError{kPackTooLarge};

    CentralEntry entry{ZipName(storedName), static_cast<uint16_t>(level_ == 0 ? 0 : 8),
                       StampOf(info.ftLastWriteTime), 0, 0, 0,
                       info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                                FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE),
                       0};
    Reserve(zipformat::kLocalHeaderSize + entry.name.size() + kFirstBlockRoom);
    WriteLocalHeader(entry);
    CopyData(file.get(), entry);
    PatchLocalHeader(entry);
    Finish(entry);
    return true;
  }

  void WriteDirectory() {
    uint64_t start = offset_;
    std::string central;
    for (const CentralEntry& entry : entries_) {
      PutU32(central, zipformat::kCentralRecordSignature);
      PutU16(central, 20);  // made by: MS-DOS attributes, zip 2.0
      PutU16(central, 20);  // needed to extract
      PutU16(central, 0);
      PutU16(central, entry.method);
      PutU16(central, entry.stamp.time);
      PutU16(central, entry.stamp.date);
      PutU32(central, entry.crc);
      PutU32(central, entry.packedSize);
      PutU32(central, entry.size);
      PutU16(central, static_cast<uint32_t>(entry.name.size()));
      PutU16(central, 0);  // extra field
      PutU16(central, 0);  // comment
      PutU16(central, 0);  // disk
      PutU16(central, 0);  // internal attributes
      PutU32(central, entry.attributes);
      PutU32(central, entry.offset);
      central += entry.name;
    }
    Write(central);
    std::string end;
    PutU32(end, zipformat::kEndRecordSignature);
    PutU16(end, 0);
    PutU16(end, 0);
    PutU16(end, static_cast<uint32_t>(entries_.size()));
    PutU16(end, static_cast<uint32_t>(entries_.size()));
    PutU32(end, static_cast<uint32_t>(central.size()));
    PutU32(end, static_cast<uint32_t>(start));
    PutU16(end, 0);
    Write(end);
    Flush();
  }

 private:
  bool IsTheArchive(const std::string& path) const {
    FileIdentity found;
    found.Of(path);
    return found.known && written_.Is(found.info);
  }

  void WriteLocalHeader(CentralEntry& entry) {
    if (entries_.size() >= kMaxMembers) throw ArchiveError{kPackTooLarge};
    entry.offset = static_cast<uint32_t>(offset_);
    std::string header;
    PutU32(header, zipformat::kLocalHeaderSignature);
    PutU16(header, 20);
    PutU16(header, 0);
    PutU16(header, entry.method);
    PutU16(header, entry.stamp.time);
    PutU16(header, entry.stamp.date);
    PutU32(header, 0);  // CRC and sizes are filled in once the data is written
    PutU32(header, 0);
    PutU32(header, 0);
    PutU16(header, static_cast<uint32_t>(entry.name.size()));
    PutU16(header, 0);
    header += entry.name;
    Write(header);
  }

  void PatchLocalHeader(const CentralEntry& entry) {
    std::string fields;
    PutU16(fields, entry.method);
    PutU16(fields, entry.stamp.time);
    PutU16(fields, entry.stamp.date);
    PutU32(fields, entry.crc);
    PutU32(fields, entry.packedSize);
    PutU32(fields, entry.size);
    uint64_t at = static_cast<uint64_t>(entry.offset) + 8;
    // Still in the buffer (every member smaller than it): mended there.
    if (at >= flushed_) {
      memcpy(&pending_[static_cast<size_t>(at - flushed_)], fields.data(), fields.size());
      return;
    }
    Flush();
    LARGE_INTEGER to, end;
    to.QuadPart = static_cast<LONGLONG>(at);
    end.QuadPart = static_cast<LONGLONG>(offset_);
    DWORD written = 0;
    if (!SetFilePointerEx(archive_, to, nullptr, FILE_BEGIN) ||
        !WriteFile(archive_, fields.data(), static_cast<DWORD>(fields.size()), &written, nullptr) ||
        written != fields.size() || !SetFilePointerEx(archive_, end, nullptr, FILE_BEGIN))
      throw ArchiveError{kPackCannotWrite};
  }

  void Finish(const CentralEntry& entry) {
    entries_.push_back(entry);
    if (callback_) callback_(static_cast<LONG>(entries_.size()));
  }

  // Copies or deflates the file's data into the archive. A read shorter than
  // the block is the end of the file: no further read is made to find it.
  //
  // Deflating, each step of kStep bytes shows whether searching for repeats
  // pays on the data (see kSearchPaysPerMille), and the next step is packed
  // accordingly, so that a file that changes its kind midway is packed by the
  // means that suit each part. A member whose first block does not shrink at
  // all is stored: zip stores a file that deflate does not make smaller, and
  // the first block tells that of a packed file (photos shrink a little).
  void CopyData(HANDLE file, CentralEntry& entry) {
    bool deflating = entry.method == 8;
    if (deflating) StartMember();
    const uint64_t dataStart = offset_;
    uint32_t crc = crc32(0, nullptr, 0);
    uint64_t size = 0, packedSize = 0;
    for (bool first = true;; first = false) {
      DWORD got = 0;
      if (!ReadFile(file, buffer_.data(), kBlock, &got, nullptr)) throw ArchiveError{kPackCannotRead};
      size += got;
      if (size >= 0xFFFFFFFFull) throw ArchiveError{kPackTooLarge};
      crc = crc32(crc, buffer_.data(), got);
      bool last = got < kBlock;
      if (deflating) {
        uint64_t packed = 0;
        DWORD at = 0;
        do {
          DWORD step = got - at < kStep ? got - at : kStep;
          bool end = last && at + step == got;
          uint64_t part = Deflate(buffer_.data() + at, step, end);
          if (!end) ChooseSearch(part, step);
          packed += part;
          at += step;
        } while (at < got);
        if (first && packed >= got && Unwrite(dataStart)) {
          entry.method = 0;
          deflating = false;
        } else {
          packedSize += packed;
        }
      }
      if (!deflating) {
        Write(buffer_.data(), got);
        packedSize += got;
      }
      if (packedSize >= 0xFFFFFFFFull) throw ArchiveError{kPackTooLarge};
      if (last) break;
    }
    entry.crc = crc;
    entry.size = static_cast<uint32_t>(size);
    entry.packedSize = static_cast<uint32_t>(packedSize);
  }

  // Every member starts with a fresh deflate state that searches for repeats.
  void StartMember() {
    if (deflateReset(&stream_) != Z_OK) throw ArchiveError{kPackCannotWrite};
    SetSearch(true);
  }

  void SetSearch(bool search) {
    if (search == searching_) return;
    // The stream ends its block before the change; it is given room for that,
    // though the block was ended already.
    Reserve(4096);
    size_t room = kOutBlock - used_;
    stream_.next_in = nullptr;
    stream_.avail_in = 0;
    stream_.next_out = &pending_[used_];
    stream_.avail_out = static_cast<uInt>(room);
    if (deflateParams(&stream_, level_, search ? Z_DEFAULT_STRATEGY : Z_HUFFMAN_ONLY) != Z_OK)
      throw ArchiveError{kPackCannotWrite};
    Produced(room - stream_.avail_out);
    searching_ = search;
  }

  // After a stretch deflated with the search: Huffman codes alone when it saved
  // too little. After one packed by Huffman codes alone: the search again when
  // even they saved a tenth, a sign of data with structure.
  void ChooseSearch(uint64_t packed, DWORD raw) {
    if (raw == 0) return;
    uint64_t saved = packed < raw ? raw - packed : 0;
    if (searching_)
      SetSearch(saved * 1000 >= uint64_t(raw) * kSearchPaysPerMille);
    else
      SetSearch(saved * 10 >= raw);
  }

  // Deflates `count` bytes into the archive's buffer, ending the stream when
  // `last`, else the deflate block, so that what was written so far stands for
  // all of them; the bytes written.
  uint64_t Deflate(unsigned char* bytes, DWORD count, bool last) {
    stream_.next_in = bytes;
    stream_.avail_in = count;
    uint64_t written = 0;
    int status;
    do {
      Reserve(4096);
      size_t room = kOutBlock - used_;
      stream_.next_out = &pending_[used_];
      stream_.avail_out = static_cast<uInt>(room);
      status = deflate(&stream_, last ? Z_FINISH : Z_BLOCK);
      if (status == Z_STREAM_ERROR) throw ArchiveError{kPackCannotWrite};
      size_t produced = room - stream_.avail_out;
      Produced(produced);
      written += produced;
    } while (stream_.avail_out == 0 || (last && status != Z_STREAM_END));
    return written;
  }

  // Takes back what was put in the buffer since `start`, when none of it has
  // been written to the file yet.
  bool Unwrite(uint64_t start) {
    if (start < flushed_) return false;
    used_ = static_cast<size_t>(start - flushed_);
    offset_ = start;
    return true;
  }

  // Makes room for `count` more bytes in the buffer.
  void Reserve(size_t count) {
    if (kOutBlock - used_ < count) Flush();
  }

  void Produced(size_t count) {
    used_ += count;
    Advance(count);
  }

  void Write(const std::string& bytes) { Write(bytes.data(), bytes.size()); }

  void Write(const void* bytes, size_t count) {
    if (count == 0) return;
    const char* from = static_cast<const char*>(bytes);
    while (count > 0) {
      if (used_ == kOutBlock) Flush();
      size_t part = kOutBlock - used_;
      if (part > count) part = count;
      memcpy(&pending_[used_], from, part);
      used_ += part;
      Advance(part);
      from += part;
      count -= part;
    }
  }

  // Counts bytes put into the buffer; the archive stays below 4 GiB.
  void Advance(size_t count) {
    offset_ += count;
    if (offset_ >= 0xFFFFFFFFull) throw ArchiveError{kPackTooLarge};
  }

  void Flush() {
    if (used_ == 0) return;
    DWORD written = 0;
    if (!WriteFile(archive_, pending_.data(), static_cast<DWORD>(used_), &written, nullptr) ||
        written != used_)
      throw ArchiveError{kPackCannotWrite};
    flushed_ += written;
    used_ = 0;
  }

  HANDLE archive_;
  int level_;
  PackCallback callback_;
  FileIdentity written_;
  FileIdentity replaced_;
  std::vector<unsigned char> buffer_;
  std::vector<unsigned char> pending_;  // archive bytes not written yet: used_ of them,
  size_t used_ = 0;                     // from offset flushed_ of the archive
  uint64_t flushed_ = 0;
  z_stream stream_ = {};
  bool haveStream_ = false;
  bool searching_ = true;  // the stream's strategy: searching for repeats, or Huffman codes alone
  std::vector<CentralEntry> entries_;
  uint64_t offset_ = 0;      // archive bytes so far, buffered ones included
};

bool HasPattern(const std::string& name) {
  return LastPart(name).find_first_of("*?") != std::string::npos;
}

std::string JoinName(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  char last = folder.back();
  return (last == '\\' || last == '/' || last == ':') ? folder + name : folder + "\\" + name;
}

struct Walk {
  ZipWriter& writer;
  bool recurse;
};

// Adds the files of `folder` matching `pattern` and, when recursing, every
// sub-folder with its whole tree. Links and junctions are not followed.
void AddFolderContents(Walk& walk, const std::string& folder, const std::string& stored,
                       const std::string& pattern) {
  WIN32_FIND_DATAA found;
  suite::ScopedFind search(FindFirstFileA(JoinName(folder.empty() ? "." : folder, "*").c_str(), &found));
  if (!search.ok()) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return;
    throw ArchiveError{error == ERROR_PATH_NOT_FOUND ? kPackNoSuchFile : kPackCannotRead};
  }
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    std::string diskPath = JoinName(folder, name);
    std::string storedName = stored.empty() ? name : stored + "/" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!walk.recurse || (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
      walk.writer.AddFolder(storedName, found.ftLastWriteTime);
      AddFolderContents(walk, diskPath, storedName, pattern);
    } else if (PathMatchSpecA(name.c_str(), pattern.c_str())) {
      walk.writer.AddFile(diskPath, storedName, &found);
    }
  } while (FindNextFileA(search.get(), &found));
}

void AddName(ZipWriter& writer, const std::string& name, bool singleFile, bool recurse) {
  if (name.empty()) return;
  Walk walk{writer, recurse && !singleFile};
  if (HasPattern(name)) {
    size_t cut = name.find_last_of("\\/:");
    std::string folder = cut == std::string::npos ? "" : name.substr(0, cut + (name[cut] == ':'));
    std::string stored = (!singleFile && KeepsFolders(folder)) ? ZipName(folder) : "";
    while (!stored.empty() && stored.back() == '/') stored.pop_back();
    AddFolderContents(walk, folder, stored, LastPart(name));
    return;
  }
  DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) throw ArchiveError{kPackNoSuchFile};
  std::string stored = (!singleFile && KeepsFolders(name)) ? ZipName(name) : LastPart(name);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    while (!stored.empty() && stored.back() == '/') stored.pop_back();
    if (stored.empty()) stored = LastPart(name);
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data);
    if (!stored.empty()) writer.AddFolder(stored, data.ftLastWriteTime);
    Walk tree{writer, !singleFile};
    AddFolderContents(tree, name, stored, "*");
    return;
  }
  writer.AddFile(name, stored);
}

// Writes the archive through `target` (an open, empty file); `replaced` is
// the archive it is to replace, or "".
int WriteArchive(HANDLE target, const std::string& replaced, const ZipParams* block) {
  try {
    ZipWriter writer(target, replaced, block->level, block->callback);
    for (LONG i = 0; i < block->nameCount; ++i) {
      const char* name = block->names[i];
      AddName(writer, name ? name : "", block->singleFile != 0, block->recurse != 0);
    }
    writer.WriteDirectory();
    return kPackOk;
  } catch (const ArchiveError& error) {
    return error.code;
  }
}

// The last of the archive's writes may only fail when its file is closed: an
// archive whose close fails is not whole.
int CloseArchive(suite::ScopedHandle& archive, int result) {
  bool closed = archive.Close();
  return result == kPackOk && !closed ? kPackCannotWrite : result;
}

}  // namespace

extern "C" int GetZipDllVersion(void) { return kPackDllVersion; }

extern "C" int ZipDllExec(ZipParams* block) {
  if (!block || block->layoutMark != kBlockLayoutMark || !block->archivePath ||
      !block->archivePath[0] || block->nameCount < 0 ||
      static_cast<size_t>(block->nameCount) > kMaxMembers || block->level < 0 || block->level > 9)
    return kPackBadBlock;
  const std::string archivePath = block->archivePath;

  if (block->createNew) {
    // Created exclusively: an archive of that name belongs to someone else.
    suite::ScopedHandle archive(CreateFileA(archivePath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!archive.ok())
      return GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS
                 ? kPackArchiveExists
                 : kPackCannotWrite;
    int result = CloseArchive(archive, WriteArchive(archive.get(), "", block));
    if (result != kPackOk) DeleteFileA(archivePath.c_str());
    return result;
  }

  // Replacing an archive: write a new file beside it and swap it in at the end,
  // so a failure leaves the old archive as it was.
  suite::ReplacingFile replacing;
  if (!replacing.Begin(archivePath.c_str(), "zip")) return kPackCannotWrite;
  suite::ScopedHandle archive(CreateFileA(replacing.path(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                          TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!archive.ok()) return kPackCannotWrite;
  int result = CloseArchive(archive, WriteArchive(archive.get(), archivePath, block));
  if (result == kPackOk && !replacing.Commit(MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
    result = kPackCannotWrite;
  return result;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
