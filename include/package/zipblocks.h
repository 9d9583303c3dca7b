// Parameter blocks of the zip archiver "pack.dll" and the unzip library
// "unpack.dll". The package builder fills a ZipParams for every archive it has
// made; the viewer stub fills an UnzipParams for every archive it unpacks.
//
// Every field is 32 bits wide in the 32-bit build. In the 64-bit build the
// pointer fields (callback, archive path, member names) are 8 bytes wide and
// every later field moves along with them; the blocks are packed on 4 bytes so
// that no padding creeps in between.
#pragma once
#include <windows.h>

#include <cstddef>

extern "C" {

// Called by the libraries once per member written or unpacked, with the number
// of members done so far. The builder's and the stub's callbacks answer 0.
typedef int(WINAPI* PackCallback)(LONG membersDone);

#pragma pack(push, 4)

// "pack.dll": makes one zip archive (deflate) of the named files.
//
// Names are taken relative to the current folder. "*.*" (or any pattern with
// "*" or "?" in its last part) stands for the matching files of that folder,
// together with every sub-folder and its whole tree when `recurse` is 1; empty
// folders go in as folder members, so unpacking gives back the same tree. An
// empty name adds nothing. A name that does not exist is an error.
// A rooted name (drive, "\" or UNC) goes in under its file name alone; so does
// every name when `singleFile` is 1 (and then patterns take no sub-folders).
// The archive being written is never taken into itself.
struct ZipParams {
  LONG reserved0;          // 0
  LONG reserved4;          // 0
  LONG version;            // 8: what GetZipDllVersion answered
  PackCallback callback;   // 12: may be NULL
  LONG reserved16[11];     // 16..56: 0
  LONG level;              // 60: deflate level, 0 (stored) to 9; the builder passes 5
  LONG reserved64[2];      // 64..68: 0
  LONG singleFile;         // 72: 1 = one file is packed: members go in under their file names alone
  LONG recurse;            // 76: 1 = patterns take sub-folders and their trees
  LONG createNew;          // 80: 1 = the archive must not exist yet (created exclusively);
                           //     0 = an existing archive file is replaced
  LONG reserved84[9];      // 84..116: 0
  LONG nameCount;          // 120: number of entries in `names`
  LPCSTR archivePath;      // 124: the archive file to write
  LONG layoutMark;         // 128: kBlockLayoutMark; a block without it is refused
  LPCSTR names[1];         // 132: `nameCount` name pointers (the block is allocated to fit)
};

// "unpack.dll": unpacks one zip archive into the current folder.
//
// Every member name must be a plain relative name inside the current folder:
// an archive holding a name with "..", a drive, a rooted path, a ":" or a
// device name is refused as a whole and nothing is written. Folders on the way
// that are links or junctions are not followed.
struct UnzipParams {
  LONG reserved0;          // 0
  LONG reserved4;          // 0
  LONG version;            // 8: what GetUnzDllVersion answered
  PackCallback callback;   // 12: may be NULL
  LONG reserved16[10];     // 16..52: 0
  LONG keepFolders;        // 56: 1 = members keep their folders; 0 = all land in the current folder
  LONG reserved60;         // 60: 0
  LONG overwrite;          // 64: 1 = an existing file is replaced; 0 = it is kept and that member fails
  LPCSTR archivePath;      // 68: the archive to unpack
  LONG layoutMark;         // 72: kBlockLayoutMark
};

#pragma pack(pop)

// Results of ZipDllExec and UnzDllExec.
enum PackResult : int {
  kPackOk = 0,
  kPackBadBlock = 1,       // NULL block, wrong layout mark, bad count or level
  kPackNoSuchFile = 2,     // a named file or folder does not exist
  kPackCannotRead = 3,     // a file could not be opened or read
  kPackCannotWrite = 4,    // the archive or an unpacked file could not be written
  kPackArchiveExists = 5,  // createNew and the archive already exists (left untouched)
  kPackTooLarge = 6,       // a file of 4 GiB or more, or more than 65,535 members
  kPackBadArchive = 7,     // not a zip archive we can read, or damaged (CRC, sizes)
  kPackUnsafeName = 8,     // a member name leads outside the folder; nothing written
  kPackFileExists = 9,     // a member's file exists and overwrite is 0 (the rest unpacked)
};

const LONG kBlockLayoutMark = 7;
const LONG kPackDllVersion = 100;

// Exports of "pack.dll" and "unpack.dll" (plain C names).
typedef int (*GetZipDllVersionProc)(void);
typedef int (*ZipDllExecProc)(ZipParams* block);
typedef int (*GetUnzDllVersionProc)(void);
typedef int (*UnzDllExecProc)(UnzipParams* block);

}  // extern "C"

// Size of a ZipParams carrying `count` names.
inline size_t ZipParamsSize(size_t count) {
  return offsetof(ZipParams, names) + (count ? count : 1) * sizeof(LPCSTR);
}

#ifdef _WIN64
static_assert(offsetof(ZipParams, version) == 8, "zip block layout");
static_assert(offsetof(ZipParams, callback) == 12, "zip block layout");
static_assert(offsetof(ZipParams, level) == 64, "zip block layout");
static_assert(offsetof(ZipParams, singleFile) == 76, "zip block layout");
static_assert(offsetof(ZipParams, recurse) == 80, "zip block layout");
static_assert(offsetof(ZipParams, createNew) == 84, "zip block layout");
static_assert(offsetof(ZipParams, nameCount) == 124, "zip block layout");
static_assert(offsetof(ZipParams, archivePath) == 128, "zip block layout");
static_assert(offsetof(ZipParams, layoutMark) == 136, "zip block layout");
static_assert(offsetof(ZipParams, names) == 140, "zip block layout");
static_assert(sizeof(ZipParams) == 148, "zip block with one name");
static_assert(offsetof(UnzipParams, version) == 8, "unzip block layout");
static_assert(offsetof(UnzipParams, callback) == 12, "unzip block layout");
static_assert(offsetof(UnzipParams, keepFolders) == 60, "unzip block layout");
static_assert(offsetof(UnzipParams, overwrite) == 68, "unzip block layout");
static_assert(offsetof(UnzipParams, archivePath) == 72, "unzip block layout");
static_assert(offsetof(UnzipParams, layoutMark) == 80, "unzip block layout");
static_assert(sizeof(UnzipParams) == 84, "unzip block size");
#else
static_assert(offsetof(ZipParams, version) == 8, "zip block layout");
static_assert(offsetof(ZipParams, callback) == 12, "zip block layout");
static_assert(offsetof(ZipParams, level) == 60, "zip block layout");
static_assert(offsetof(ZipParams, singleFile) == 72, "zip block layout");
static_assert(offsetof(ZipParams, recurse) == 76, "zip block layout");
static_assert(offsetof(ZipParams, createNew) == 80, "zip block layout");
static_assert(offsetof(ZipParams, nameCount) == 120, "zip block layout");
static_assert(offsetof(ZipParams, archivePath) == 124, "zip block layout");
static_assert(offsetof(ZipParams, layoutMark) == 128, "zip block layout");
static_assert(offsetof(ZipParams, names) == 132, "zip block layout");
static_assert(sizeof(ZipParams) == 136, "zip block with one name");
static_assert(offsetof(UnzipParams, version) == 8, "unzip block layout");
static_assert(offsetof(UnzipParams, callback) == 12, "unzip block layout");
static_assert(offsetof(UnzipParams, keepFolders) == 56, "unzip block layout");
static_assert(offsetof(UnzipParams, overwrite) == 64, "unzip block layout");
static_assert(offsetof(UnzipParams, archivePath) == 68, "unzip block layout");
static_assert(offsetof(UnzipParams, layoutMark) == 72, "unzip block layout");
static_assert(sizeof(UnzipParams) == 76, "unzip block size");
#endif
