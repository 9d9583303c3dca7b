// Packed clip-art libraries: one data file holding many pictures back to back
// and one index file naming them. Bitmap packs hold whole BMP files and give
// packed DIBs; the metafile pack holds the vector clip art of picture frames.
// The program only reads them.
#pragma once

#include "framework.h"

// One index record, 24 bytes, records back to back without a header.
#pragma pack(push, 1)
struct ClipPackIndexEntry {
  char name[16];  // NUL-terminated within the 16 bytes (or filling them)
  DWORD offset;   // of the member in the data file
  DWORD length;   // of the member, in bytes
};
#pragma pack(pop)
static_assert(sizeof(ClipPackIndexEntry) == 24, "index records are 24 bytes");

// The mark in front of every metafile member (bytes 12 34 56 78).
constexpr DWORD MetaPackMagic = 0x78563412;

// The largest picture the readers take; skins, thumbnails and clip art are far smaller.
constexpr DWORD kMaxPackPicture = 64u << 20;
// The largest index held in memory (over two million names); a larger one
// counts as one that memory cannot hold.
constexpr DWORD kMaxPackIndex = 48u << 20;

// The program's own folder, with its backslash (empty when unknown): the
// default packs lie beside the program.
CString ProgramFolder();

// A packed DIB (header, colour table, pixels) in movable global memory that
// the caller frees, made from a whole BMP file's bytes; NULL unless the bytes
// are a sound BMP file whose header, colour table and pixels all lie inside them.
HGLOBAL PackedDibFromBmp(const BYTE* data, DWORD size);

// A whole BMP file read from an open file's current position (its length
// taken as the picture's size); NULL when it is not a sound BMP file or is
// shorter than its length. File errors throw CFileException.
HGLOBAL ReadDibFile(CFile* pFile);

// A member of the default bitmap pack ("BMPIDX.DAT" and "PACKBMP.DAT" in the
// program folder) as a packed DIB, or NULL. Names match without regard to
// case. File errors throw CFileException.
HGLOBAL LoadPackBitmap(LPCSTR lpszName);
// The same from the pack base + ".BIX" (index) and base + ".BPK" (data).
HGLOBAL LoadNamedPackBitmap(LPCSTR lpszBase, LPCSTR lpszName);

// The metafile pack: the data file, with the index beside it. Usable only when
// both files opened.
class CMetaFilePack : public CFile {
  DECLARE_DYNAMIC(CMetaFilePack)
 public:
  CMetaFilePack(LPCSTR lpszDataPath, LPCSTR lpszIndexPath);
  ~CMetaFilePack() override;

  BOOL IsUsable() const { return m_bUsable; }
  // The length of the member's metafile bits (without the mark), or 0 when the
  // pack is not usable, has no such member, or the member lacks the mark.
  DWORD FindMember(LPCSTR lpszName);
  // The member as a metafile, or NULL.
  HMETAFILE LoadMetaFile(LPCSTR lpszName);

 protected:
  CFile m_index;
  BOOL m_bUsable;
  DWORD m_dwBitsStart;   // of the last member found
  DWORD m_dwBitsLength;
};
