/*
 * Looks pictures up by name in an index file and reads the matching byte range out of a separate
 * data file. Both kinds of pack share the index reader and the range check. Bitmap members then
 * pass the BMP signature test and are repacked as a DIB, while metafile members must start with a
 * four-byte mark and pass a record check before a metafile is made. A metafile lookup has to
 * succeed before its bits are read, because it leaves their position and length in the pack
 * object.
 */
#include "clippack.h"

#include "dib.h"
#include "metarecords.h"

#include <string.h>

#include <memory>

#include "suite/win32_kit.h"

IMPLEMENT_DYNAMIC(CMetaFilePack, CFile)

namespace {

DWORD ReadDword(const BYTE* p) { return (DWORD)p[0] | (DWORD)p[1] << 8 | (DWORD)p[2] << 16 | (DWORD)p[3] << 24; }
WORD ReadWord(const BYTE* p) { return (WORD)(p[0] | p[1] << 8); }

constexpr DWORD kBmpFileHeader = 14;

// The index of a pack held in memory, whole records only.
struct PackIndex {
  // Owns the memory that entries points into, so a record returned by Find is valid only while
  // this object lives.
  std::unique_ptr<suite::OwnedLockedGlobal> block;
  const ClipPackIndexEntry* entries = nullptr;
  DWORD count = 0;

  // FALSE when the index cannot be held in memory.
  BOOL Read(CFile& file) {
    DWORD length = file.GetLength();
    if (length > kMaxPackIndex) return FALSE;
    // Drops a partial record at the end: an index of 50 bytes is read as 48, giving two records.
    length -= length % sizeof(ClipPackIndexEntry);
    block.reset(new suite::OwnedLockedGlobal(length, GMEM_MOVEABLE | GMEM_ZEROINIT));
    BYTE* bytes = block->get();
    if (bytes == nullptr) return FALSE;
    file.SeekToBegin();
    // Counting from the bytes really read keeps Find within the filled part of the block if the
    // read comes up short.
    count = file.Read(bytes, length) / sizeof(ClipPackIndexEntry);
    entries = reinterpret_cast<const ClipPackIndexEntry*>(bytes);
    return TRUE;
  }

  // The first record of that name (any case), or NULL.
  const ClipPackIndexEntry* Find(LPCSTR lpszName) const {
    for (DWORD i = 0; i < count; i++) {
      // One byte longer than the field, so a name that fills all 16 bytes still gets a terminator
      // before the comparison.
      char name[sizeof entries[i].name + 1];
      memcpy(name, entries[i].name, sizeof entries[i].name);
      name[sizeof entries[i].name] = '\0';
      if (lstrcmpiA(name, lpszName) == 0) return &entries[i];
    }
    return nullptr;
  }
};

// TRUE when the member lies inside the data file, at least `minimum` and at
// most `maximum` bytes long.
BOOL MemberFits(const ClipPackIndexEntry& entry, DWORD dataLength, DWORD minimum, DWORD maximum) {
  // The offset is compared with the data length before the subtraction, which therefore cannot
  // wrap. With 100 bytes of data, offset 90 and length 20, the last test is 20 <= 10 and the
  // member is refused. The LONG_MAX limit keeps the later cast to LONG for Seek from turning
  // negative.
  return entry.length >= minimum && entry.length <= maximum && entry.offset <= (DWORD)LONG_MAX &&
         entry.offset <= dataLength && entry.length <= dataLength - entry.offset;
}

void ReportIndexTooLarge() {
  MessageBoxA(GetActiveWindow(), "Memory not enough, can't open any image file!", "Memory not enough",
              MB_ICONINFORMATION);
}

// A member of a bitmap pack, or NULL.
HGLOBAL LoadBitmapMember(LPCSTR lpszIndexPath, LPCSTR lpszDataPath, LPCSTR lpszName) {
  if (lpszName == nullptr || *lpszName == '\0') return nullptr;
  CString name(lpszName);
  name.MakeUpper();
  CFile index, data;
  if (!index.Open(lpszIndexPath, CFile::modeRead | CFile::shareDenyWrite)) return nullptr;
  if (!data.Open(lpszDataPath, CFile::modeRead | CFile::shareDenyWrite)) return nullptr;

  PackIndex records;
  if (!records.Read(index)) {
    ReportIndexTooLarge();
    return nullptr;
  }
  const ClipPackIndexEntry* entry = records.Find(name);
  if (entry == nullptr || !MemberFits(*entry, data.GetLength(), kBmpFileHeader, kMaxPackPicture)) return nullptr;

  data.Seek((LONG)entry->offset, CFile::begin);
  std::unique_ptr<BYTE[]> bytes(new BYTE[entry->length]);
  // 0x4D42 is "BM" read as a little-endian word; testing it first avoids reading the rest of a
  // member that is no bitmap.
  if (data.Read(bytes.get(), kBmpFileHeader) != kBmpFileHeader || ReadWord(bytes.get()) != 0x4D42) return nullptr;
  const DWORD rest = entry->length - kBmpFileHeader;
  if (data.Read(bytes.get() + kBmpFileHeader, rest) != rest) return nullptr;
  return PackedDibFromBmp(bytes.get(), entry->length);
}

}  // namespace

CString ProgramFolder() {
  char module[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, module, MAX_PATH);
  // A result equal to the buffer size means the path was cut off, so it is treated as unknown.
  if (length == 0 || length >= MAX_PATH) return CString();
  char* slash = strrchr(module, '\\');
  if (slash == nullptr) return CString();
  slash[1] = '\0';
  return CString(module);
}

HGLOBAL PackedDibFromBmp(const BYTE* data, DWORD size) {
  if (size < kBmpFileHeader || size > kMaxPackPicture || data[0] != 'B' || data[1] != 'M') return nullptr;
  DWORD bitsOffset = ReadDword(data + 10);
  const BYTE* info = data + kBmpFileHeader;
  DibLayout layout;
  if (!DibReadHeader(info, size - kBmpFileHeader, &layout)) return nullptr;
  // Held in 64 bits so that the sums below cannot wrap as 32-bit ones could.
  ULONGLONG headBytes = layout.headerBytes, bitsBytes = layout.pixelBytes;
  // The pixels may start later than the colour table ends, but not earlier. Any gap is left out of
  // the copy: with 40 header bytes and pixels at file offset 70, the 16 bytes between are skipped
  // and the pixels land at offset 40 of the block.
  if (bitsOffset < kBmpFileHeader + headBytes || bitsOffset > size || bitsBytes > size - bitsOffset ||
      headBytes + bitsBytes > kMaxPackPicture)
    return nullptr;

  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, (SIZE_T)(headBytes + bitsBytes));
  if (dib == nullptr) return nullptr;
  BYTE* out = static_cast<BYTE*>(GlobalLock(dib));
  if (out == nullptr) {
    GlobalFree(dib);
    return nullptr;
  }
  memcpy(out, info, (size_t)headBytes);
  memcpy(out + headBytes, data + bitsOffset, (size_t)bitsBytes);
  GlobalUnlock(dib);
  return dib;
}

HGLOBAL ReadDibFile(CFile* pFile) {
  DWORD size = pFile->GetLength();
  if (size < kBmpFileHeader || size > kMaxPackPicture) return nullptr;
  std::unique_ptr<BYTE[]> bytes(new BYTE[size]);
  if (pFile->Read(bytes.get(), kBmpFileHeader) != kBmpFileHeader || ReadWord(bytes.get()) != 0x4D42) return nullptr;
  const DWORD rest = size - kBmpFileHeader;
  if (pFile->Read(bytes.get() + kBmpFileHeader, rest) != rest) return nullptr;
  return PackedDibFromBmp(bytes.get(), size);
}

HGLOBAL LoadPackBitmap(LPCSTR lpszName) {
  CString folder = ProgramFolder();
  return LoadBitmapMember(folder + "BMPIDX.DAT", folder + "PACKBMP.DAT", lpszName);
}

HGLOBAL LoadNamedPackBitmap(LPCSTR lpszBase, LPCSTR lpszName) {
  CString base(lpszBase);
  return LoadBitmapMember(base + ".BIX", base + ".BPK", lpszName);
}

CMetaFilePack::CMetaFilePack(LPCSTR lpszDataPath, LPCSTR lpszIndexPath)
    : m_bUsable(FALSE), m_dwBitsStart(0), m_dwBitsLength(0) {
  BOOL dataOpen = Open(lpszDataPath, modeRead | shareDenyWrite);
  BOOL indexOpen = m_index.Open(lpszIndexPath, modeRead | shareDenyWrite);
  m_bUsable = dataOpen && indexOpen;
  if (!m_bUsable) {
    // A pack with only one file open is no use, so that file is closed here; the destructor then
    // has nothing to close unless both opened.
    if (dataOpen) Abort();
    if (indexOpen) m_index.Abort();
  }
}

CMetaFilePack::~CMetaFilePack() {
  if (m_bUsable) {
    Abort();
    m_index.Abort();
  }
}

DWORD CMetaFilePack::FindMember(LPCSTR lpszName) {
  if (!m_bUsable || lpszName == nullptr) return 0;
  PackIndex records;
  // An index that memory cannot hold counts as one without the name.
  if (!records.Read(m_index)) return 0;
  const ClipPackIndexEntry* entry = records.Find(lpszName);
  if (entry == nullptr || !MemberFits(*entry, GetLength(), sizeof(DWORD), kMaxPackPicture)) return 0;
  Seek((LONG)entry->offset, begin);
  BYTE mark[4];
  if (Read(mark, sizeof mark) != sizeof mark || ReadDword(mark) != MetaPackMagic) return 0;
  // Set only once the mark has matched; a failed lookup leaves the previous values. A member at
  // offset 100 with length 60 has its bits at 104, 56 bytes long.
  m_dwBitsStart = entry->offset + sizeof(DWORD);
  m_dwBitsLength = entry->length - sizeof(DWORD);
  return m_dwBitsLength;
}

HMETAFILE CMetaFilePack::LoadMetaFile(LPCSTR lpszName) {
  // Zero also covers a member that is nothing but its mark, and stops stale positions from an
  // earlier lookup being used.
  if (FindMember(lpszName) == 0) return nullptr;
  Seek((LONG)m_dwBitsStart, begin);
  suite::OwnedLockedGlobal block(m_dwBitsLength, GMEM_MOVEABLE | GMEM_ZEROINIT);
  BYTE* bits = block.get();
  if (bits == nullptr) return nullptr;
  // The count really read, not the expected length, goes to both the check and the metafile call.
  UINT got = Read(bits, m_dwBitsLength);
  if (!metarecords::IsPlayableMetafile(bits, got)) return nullptr;
  return SetMetaFileBitsEx(got, bits);
}
