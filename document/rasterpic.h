// Raster pictures, loaded, turned and painted through the imaging library.
// Bitmaps are shared: every raster source that opens the same file name with
// the same load option uses one bitmap from a process-wide cache.
#pragma once

#include "imaging.h"
#include "picture.h"

// One shared bitmap. Deleting the entry frees the bitmap.
class CBitmapCacheEntry : public CObject {
  DECLARE_DYNAMIC(CBitmapCacheEntry)
 public:
  CBitmapCacheEntry(LPCSTR lpszName, const ImgBitmap& bitmap, int nLoadOption);
  ~CBitmapCacheEntry() override;

  CString m_strName;
  ImgBitmap m_bitmap;
  int m_nLoadOption;
  int m_nRefCount;
};

class CLeadTool : public CImage {
  DECLARE_DYNAMIC(CLeadTool)
 public:
  // nLoadOption non-zero: the shaded (lightened) look. bCacheable: a freshly
  // loaded bitmap goes into the shared cache (page pictures); previews load
  // their own.
  CLeadTool(LPCSTR lpszName, int nLoadOption, BOOL bCacheable);
  // Shares the other's picture.
  explicit CLeadTool(const CLeadTool& other);
  ~CLeadTool() override;

  void DrawAligned(CDC* pDC, RECT* pRect, int nAlignment) override;
  void Draw(CDC* pDC, RECT* pRect) override { DrawAligned(pDC, pRect, kAlignCentre); }
  void SetRotation(int nDegrees) override;
  void SetDisplaySize(RECT* pRect) override;
  void ToggleFlip() override;
  BOOL IsLoaded() override { return m_bLoaded; }
  void SetStretch(BOOL bStretch) override { m_bStretch = bStretch; }
  int GetWidth() override { return m_pSource != nullptr ? m_pSource->Width : 0; }
  int GetHeight() override { return m_pSource != nullptr ? m_pSource->Height : 0; }
  BOOL HitTestPixel(RECT* pRect, POINT* pPoint) override;

  // What is painted (for the frame's own checks and the tests).
  const ImgBitmap& WorkingBitmap() const { return m_working; }
  BOOL IsFlipped() const { return m_bFlipped; }

  // The shared bitmaps and the live raster sources.
  static CObList* CacheList() { return s_pCache; }
  static int LiveCount() { return s_nLive; }

 protected:
  ImgFileInfo m_fileInfo;
  ImgBitmap m_own;
  ImgBitmap m_working;
  ImgBitmap* m_pSource;
  int m_nDisplayWidth;
  int m_nDisplayHeight;
  int m_nPreparedWidth;
  int m_nPreparedHeight;
  int m_nPreparedAngle;
  BOOL m_bStretch;
  BOOL m_bLoaded;
  BOOL m_bWorkingOwned;
  int m_nLoadOption;
  BOOL m_bFlipped;
  BOOL m_bCacheable;

 private:
  void Register();
  void FreeWorking();
  CBitmapCacheEntry* EntryHolding(const ImgBitmap* pBitmap, POSITION* pPosition) const;

  static CObList* s_pCache;
  static int s_nLive;
};
