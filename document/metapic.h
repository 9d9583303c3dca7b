// Metafile pictures: vector clip art from placeable WMF files or from the
// metafile pack. A device context cannot turn a metafile, so the picture is
// turned and stretched by rewriting the geometry records of a private copy;
// rectangles and ellipses are drawn by the shape routines while it plays.
#pragma once

#include <vector>

#include "picture.h"

namespace metarecords {
class MetaRecordPlayer;
}

// One shared metafile. Deleting the entry deletes the metafile.
class CMetaFileCacheEntry : public CObject {
  DECLARE_DYNAMIC(CMetaFileCacheEntry)
 public:
  CMetaFileCacheEntry(LPCSTR lpszName, HMETAFILE hMetaFile, int nWidth, int nHeight);
  ~CMetaFileCacheEntry() override;

  CString m_strName;
  HMETAFILE m_hMetaFile;
  int m_nWidth;
  int m_nHeight;
  int m_nRefCount;
};

// The default size of a new object, in page units.
constexpr int DefaultObjectSize = 150;

// What the record editor does to the records it meets.
enum MetaEditMode : int { kEditTurn = 0, kEditScale = 2, kEditPreview = 3, kEditNormalize = 5 };

class CMetaFile : public CImage {
  DECLARE_DYNAMIC(CMetaFile)
 public:
  // nLoadOption non-zero: shaded (lightened) pens and brushes. bCacheable: a
  // loaded metafile goes into the shared cache.
  CMetaFile(LPCSTR lpszName, int nLoadOption, BOOL bCacheable);
  // Shares the other's metafile.
  explicit CMetaFile(const CMetaFile& other);
  ~CMetaFile() override;

  void DrawAligned(CDC* pDC, RECT* pRect, int) override { Draw(pDC, pRect); }
  void Draw(CDC* pDC, RECT* pRect) override;
  void SetRotation(int nDegrees) override;
  void SetDisplaySize(RECT* pRect) override;
  void ToggleFlip() override;
  BOOL IsLoaded() override { return m_pBase != nullptr; }
  void SetStretch(BOOL bStretch) override { m_bStretch = bStretch; }
  int GetWidth() override { return m_nWidth; }
  int GetHeight() override { return m_nHeight; }

  // Set when the metafile holds text or bitmaps, which only the raster source shows.
  BOOL IsRasterOnly() const { return m_bRasterOnly; }
  HMETAFILE WorkingMetaFile() const { return m_hWorking != nullptr ? m_hWorking : BaseMetaFile(); }

  // A placeable (or plain) metafile file, its records checked; NULL after a
  // message to the user when it is short or malformed.
  HMETAFILE ReadPlaceableFile(LPCSTR lpszPath);

  static CObList* CacheList() { return s_pCache; }
  static int LiveCount() { return s_nLive; }

 protected:
  HMETAFILE m_hWorking;
  HMETAFILE m_hOwn;
  HMETAFILE* m_pBase;
  int m_nWidth;
  int m_nHeight;
  int m_nOriginX;
  int m_nOriginY;
  BOOL m_bStretch;
  int m_nEditMode;
  int m_nEditAngle;
  POINT m_centre;
  RECT m_turnedBounds;
  RECT m_target;
  int m_nDisplayWidth;
  int m_nDisplayHeight;
  int m_nPreparedWidth;
  int m_nPreparedHeight;
  int m_nPreparedAngle;
  double m_xScale;
  double m_yScale;
  CDC* m_pDrawDC;
  metarecords::MetaRecordPlayer* m_pPlayer;  // while Draw plays the metafile
  int m_nScaledWidth;
  int m_nScaledHeight;
  int m_nLoadOption;
  BOOL m_bFlipped;
  int m_nExtentSignX;
  int m_nExtentSignY;
  BOOL m_bRasterOnly;
  BOOL m_bCacheable;

 private:
  HMETAFILE BaseMetaFile() const { return m_pBase != nullptr ? *m_pBase : nullptr; }
  void Register();
  // Rewrites the records of the metafile by the edit mode; the handle is
  // replaced by one holding the edited records. FALSE when the records are unsound.
  BOOL EditRecords(HMETAFILE* phMetaFile);
  BOOL EditRecord(WORD function, WORD* params, DWORD paramWords);
  void NormalizePoint(short* x, short* y) const;
  void ScalePoint(short* x, short* y) const;
  void ScaleForDisplay(HMETAFILE* phWorking, BOOL bRewrite);
  void DeleteWorking();
  CMetaFileCacheEntry* EntryHolding(HMETAFILE hMetaFile, POSITION* pPosition) const;
  static int CALLBACK PlayRecord(HDC hdc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM data);
  int Play(HDC hdc, HANDLETABLE* table, METARECORD* record, int objects);

  static CObList* s_pCache;
  static int s_nLive;
};

// TRUE when the bytes are a metafile (header, then records that all lie inside
// the size the header gives, ending with the end record) none of whose records
// holds less than playback reads of it.
BOOL IsSoundMetafileBits(const BYTE* bits, DWORD size);
