/*
 * Loads a bitmap, prepares a turned or flipped working bitmap from it and paints that into a
 * rectangle. The source pixels sit in a shared, reference-counted cache entry or in the object
 * itself; the working bitmap borrows them or is an owned copy. Callers set the display size first,
 * then the rotation, which rebuilds the working bitmap when needed, then draw. Hit testing undoes
 * the turn and flip to find the source pixel.
 */
#include "rasterpic.h"

#include <math.h>

#include "geometry.h"

IMPLEMENT_DYNAMIC(CBitmapCacheEntry, CObject)
// Kind tests ask for the raster source itself, never for the picture base.
IMPLEMENT_DYNAMIC(CLeadTool, CObject)

CObList* CLeadTool::s_pCache = nullptr;
int CLeadTool::s_nLive = 0;

namespace {

// The display modes of the imaging library for the screen and for printers.
constexpr int kDisplayScreen = 130;
constexpr int kDisplayPrint = 171;
constexpr int kPrintRich = 40;
constexpr int kPrintPoor = 33;
constexpr int kShadingAmount = 500;
constexpr COLORREF kCornerFill = 0xFFFFFF;

// The file's extension decides, not a folder or a name that merely holds the text.
BOOL HasExtension(LPCSTR lpszName, LPCSTR lpszUpperExtension) {
  // For D:\a.gif\cat the name becomes cat, which has no dot, so the answer is FALSE.
  CString name(lpszName);
  name = name.Mid(name.ReverseFind('\\') + 1);
  int dot = name.ReverseFind('.');
  if (dot < 0) return FALSE;
  CString extension = name.Mid(dot);
  extension.MakeUpper();
  return extension == lpszUpperExtension;
}

}  // namespace

// Takes over the caller's pixels, so the caller must give up its own hold on them. The count
// starts at 1 for the source that loaded them.
CBitmapCacheEntry::CBitmapCacheEntry(LPCSTR lpszName, const ImgBitmap& bitmap, int nLoadOption)
    : m_strName(lpszName), m_bitmap(bitmap), m_nLoadOption(nLoadOption), m_nRefCount(1) {}

CBitmapCacheEntry::~CBitmapCacheEntry() { ImgFreeBitmap(&m_bitmap); }

void CLeadTool::Register() { JoinSharedCache(s_pCache, s_nLive); }

CLeadTool::CLeadTool(LPCSTR lpszName, int nLoadOption, BOOL bCacheable)
    : m_fileInfo(), m_own(), m_working(), m_pSource(nullptr), m_nDisplayWidth(0), m_nDisplayHeight(0),
      m_nPreparedWidth(0), m_nPreparedHeight(0), m_nPreparedAngle(0), m_bStretch(TRUE), m_bLoaded(FALSE),
      m_bWorkingOwned(FALSE), m_nLoadOption(nLoadOption), m_bFlipped(FALSE), m_bCacheable(bCacheable) {
  // Joining precedes every return because the destructor leaves the cache even after a failed
  // load; it also creates the list searched below.
  Register();
  if (lpszName == nullptr) return;

  // The search ignores bCacheable, so a preview also shares an entry that is already there.
  for (POSITION pos = s_pCache->GetHeadPosition(); pos != nullptr;) {
    CBitmapCacheEntry* entry = static_cast<CBitmapCacheEntry*>(s_pCache->GetNext(pos));
    if (entry->m_strName == lpszName && entry->m_nLoadOption == nLoadOption) {
      m_pSource = &entry->m_bitmap;
      ++entry->m_nRefCount;
      m_working = *m_pSource;
      m_bLoaded = TRUE;
      return;
    }
  }

  ImgSetDisplayMode(kDisplayScreen, kDisplayScreen);
  if (ImgGetFileInfo(lpszName, &m_fileInfo, 0, nullptr) != IMG_SUCCESS) return;
  ImgInitBitmap(&m_own, m_fileInfo.Width, m_fileInfo.Height, m_fileInfo.BitsPerPixel);
  // GIF pictures are not shown.
  if (HasExtension(lpszName, ".GIF")) return;
  if (ImgLoadFile(lpszName, &m_own, m_fileInfo.BitsPerPixel, IMG_ORDER_BGR, nullptr) != IMG_SUCCESS) {
    ImgFreeBitmap(&m_own);
    m_own = ImgBitmap{};
    return;
  }
  // Shading precedes caching, so an entry holds shaded pixels and the load option must be part of
  // its key.
  if (nLoadOption != 0) ImgShade(&m_own, kShadingAmount);
  if ((m_own.BitsPerPixel == 16 || m_own.BitsPerPixel == 32) && HasExtension(lpszName, ".TGA")) {
    ImgBitmap temporary{};
    if (ImgCopyToTemporary(&m_own, &temporary) == IMG_SUCCESS) {
      ImgConvertBack(&m_own, 0, &temporary, 1);
      ImgFreeBitmap(&temporary);
    }
  }
  m_working = m_own;
  m_bLoaded = TRUE;
  if (bCacheable) {
    CBitmapCacheEntry* entry = new CBitmapCacheEntry(lpszName, m_own, nLoadOption);
    s_pCache->AddHead(entry);
    m_pSource = &entry->m_bitmap;
    m_own = ImgBitmap{};  // the entry owns the pixels now
  } else {
    m_pSource = &m_own;
  }
}

// The copy keeps the flip flag but starts with a plain working bitmap; the flip shows only after
// SetDisplaySize and SetRotation.
CLeadTool::CLeadTool(const CLeadTool& other)
    : CImage(), m_fileInfo(other.m_fileInfo), m_own(), m_working(), m_pSource(nullptr), m_nDisplayWidth(0),
      m_nDisplayHeight(0), m_nPreparedWidth(0), m_nPreparedHeight(0), m_nPreparedAngle(0), m_bStretch(TRUE),
      m_bLoaded(FALSE), m_bWorkingOwned(FALSE), m_nLoadOption(other.m_nLoadOption), m_bFlipped(other.m_bFlipped),
      m_bCacheable(other.m_bCacheable) {
  Register();
  if (other.m_pSource == nullptr) return;
  CBitmapCacheEntry* entry = EntryHolding(other.m_pSource, nullptr);
  if (entry != nullptr) {
    ++entry->m_nRefCount;
    m_pSource = other.m_pSource;
  } else {
    // The other's bitmap is its own and dies with it: this copy takes pixels of its own.
    if (ImgCopyBitmap(&m_own, other.m_pSource) != IMG_SUCCESS) {
      m_own = ImgBitmap{};
      return;
    }
    m_pSource = &m_own;
  }
  m_working = *m_pSource;
  m_bLoaded = TRUE;
}

// Matches the bitmap's address, not its contents; null means no entry holds it. The position is
// noted before GetNext moves on, since removal needs it.
CBitmapCacheEntry* CLeadTool::EntryHolding(const ImgBitmap* pBitmap, POSITION* pPosition) const {
  if (s_pCache == nullptr) return nullptr;
  for (POSITION pos = s_pCache->GetHeadPosition(); pos != nullptr;) {
    POSITION at = pos;
    CBitmapCacheEntry* entry = static_cast<CBitmapCacheEntry*>(s_pCache->GetNext(pos));
    if (&entry->m_bitmap == pBitmap && entry->m_nLoadOption == m_nLoadOption) {
      if (pPosition != nullptr) *pPosition = at;
      return entry;
    }
  }
  return nullptr;
}

void CLeadTool::FreeWorking() {
  // Without the flag the pixels are borrowed, and freeing them would take them from the source.
  if (m_bWorkingOwned) ImgFreeBitmap(&m_working);
  m_bWorkingOwned = FALSE;
  m_working = ImgBitmap{};
}

CLeadTool::~CLeadTool() {
  FreeWorking();
  POSITION at = nullptr;
  // The entry is looked up first, since leaving can delete it and the list. The last test only
  // compares addresses, so it works even when the entry is gone.
  CBitmapCacheEntry* entry = m_pSource != nullptr ? EntryHolding(m_pSource, &at) : nullptr;
  LeaveSharedCache(s_pCache, s_nLive, entry, at);
  if (m_pSource == &m_own) ImgFreeBitmap(&m_own);
}

void CLeadTool::SetDisplaySize(RECT* pRect) {
  m_nDisplayWidth = pRect->right - pRect->left;
  m_nDisplayHeight = pRect->bottom - pRect->top;
}

void CLeadTool::ToggleFlip() {
  m_bFlipped = (m_bFlipped != 1);
  // A prepared size of 0 makes the next SetRotation rebuild at an unchanged angle, provided a
  // display size is set.
  m_nPreparedWidth = m_nPreparedHeight = 0;
}

void CLeadTool::SetRotation(int nDegrees) {
  const BOOL sameSize = m_nDisplayWidth == m_nPreparedWidth && m_nDisplayHeight == m_nPreparedHeight;
  if (nDegrees == m_nPreparedAngle && sameSize) return;
  const BOOL rightAngle = nDegrees % 90 == 0;
  // At right angles a new size alone needs no rebuild, as painting stretches the bitmap. At 45
  // degrees it does, because the pixels were scaled to the frame before turning.
  const BOOL rebuild = nDegrees != m_nPreparedAngle || m_nPreparedWidth == 0 || (!sameSize && !rightAngle);
  if (rebuild && m_pSource != nullptr) {
    FreeWorking();
    if (nDegrees % 360 == 0 && !m_bFlipped) {
      m_working = *m_pSource;
    } else if (ImgCopyBitmap(&m_working, m_pSource) == IMG_SUCCESS) {
      m_bWorkingOwned = TRUE;
      BOOL done = TRUE;
      if (!rightAngle && m_nDisplayWidth > 0 && m_nDisplayHeight > 0)
        done = ImgResize(&m_working, m_nDisplayWidth, m_nDisplayHeight, IMG_RESIZE_SMOOTH) == IMG_SUCCESS;
      if (done && m_bFlipped) done = ImgFlip(&m_working) == IMG_SUCCESS;
      // The library's angle is in hundredths and runs the other way: 90 degrees counterclockwise
      // becomes 270 * 100 = 27000.
      if (done)
        done = ImgRotate(&m_working, (360 - nDegrees) * 100, IMG_ROTATE_GROW | IMG_ROTATE_SMOOTH, kCornerFill) ==
               IMG_SUCCESS;
      if (!done) {
        // A transform that failed half way leaves nothing worth painting: the
        // plain picture is shown instead.
        FreeWorking();
        m_working = *m_pSource;
      }
    } else {
      // No memory for the turned copy: the plain picture still paints.
      m_working = *m_pSource;
    }
  }
  // Recorded even after a fallback, so a failed transform is not repeated on every call with the
  // same angle and size.
  m_nPreparedWidth = m_nDisplayWidth;
  m_nPreparedHeight = m_nDisplayHeight;
  m_nPreparedAngle = nDegrees;
}

void CLeadTool::DrawAligned(CDC* pDC, RECT* pRect, int nAlignment) {
  if (!m_bLoaded || m_pSource == nullptr || m_working.Pixels == nullptr) return;
  HDC hdc = pDC->m_hDC;
  HPALETTE palette = ImgCreatePaintPalette(hdc, m_pSource);
  HPALETTE oldPalette = nullptr;
  if (palette != nullptr) {
    oldPalette = SelectPalette(hdc, palette, FALSE);
    RealizePalette(hdc);
  }

  // The smaller scale keeps the whole picture inside: 400 x 200 shown at 300 x 300 gives 0.75 and
  // 1.5, so 300 x 150. The caller's rectangle changes too.
  if (!m_bStretch && m_working.Width > 0 && m_working.Height > 0) {
    double s = (double)m_nDisplayWidth / m_working.Width;
    double sy = (double)m_nDisplayHeight / m_working.Height;
    if (sy < s) s = sy;
    AlignPictureRect(pRect, (int)(m_working.Width * s), (int)(m_working.Height * s), nAlignment);
  }

  RECT device = *pRect;
  pDC->LPtoDP(&device);
  const int saved = SaveDC(hdc);
  // The rectangle is in device pixels now, so equal window and viewport extents make the mapping
  // one to one; a zero extent is not valid and becomes 1.
  SetMapMode(hdc, MM_ANISOTROPIC);
  SetWindowOrgEx(hdc, 0, 0, nullptr);
  SetViewportOrgEx(hdc, 0, 0, nullptr);
  const int extentX = device.right - device.left, extentY = device.bottom - device.top;
  SetWindowExtEx(hdc, extentX != 0 ? extentX : 1, extentY != 0 ? extentY : 1, nullptr);
  SetViewportExtEx(hdc, extentX != 0 ? extentX : 1, extentY != 0 ? extentY : 1, nullptr);

  if (pDC->IsPrinting())
    ImgSetDisplayMode(kDisplayPrint, pDC->GetDeviceCaps(BITSPIXEL) > 2 ? kPrintRich : kPrintPoor);
  else
    ImgSetDisplayMode(kDisplayScreen, kDisplayScreen);
  if (ImgHasTransparentColor(&m_working))
    ImgPaintTransparent(hdc, &m_working, nullptr, nullptr, &device, nullptr, SRCCOPY);
  else
    ImgPaint(hdc, &m_working, nullptr, nullptr, &device, nullptr, SRCCOPY);
  RestoreDC(hdc, saved);

  // The state was saved with the new palette selected, so RestoreDC comes first; the old palette
  // then goes back before the new one is deleted.
  if (palette != nullptr) {
    SelectPalette(hdc, oldPalette, FALSE);
    DeleteObject(palette);
  }
}

BOOL CLeadTool::HitTestPixel(RECT* pRect, POINT* pPoint) {
  if (!m_bLoaded || m_pSource == nullptr || !ImgHasTransparentColor(&m_working)) return TRUE;
  POINT p = *pPoint;
  // Undoes SetRotation in reverse: the turn first, then the top-to-bottom flip.
  if (ReduceAngle(m_nPreparedAngle) != 0) RotatePoints(&p, 1, GetRectCenter(*pRect), -m_nPreparedAngle);
  if (m_bFlipped) p.y = pRect->top + pRect->bottom - p.y;
  const int width = pRect->right - pRect->left, height = pRect->bottom - pRect->top;
  if (width == 0 || height == 0) return FALSE;
  const float fx = (float)(p.x - pRect->left) / width;
  const float fy = (float)(p.y - pRect->top) / height;
  // The left and top edges miss; the right and bottom ones count. For a rectangle from 100 to 300
  // and a source 50 wide, x = 150 gives 0.25 and column 12.
  if (fx <= 0 || fy <= 0 || fx > 1 || fy > 1) return FALSE;
  int column = (int)(m_pSource->Width * fx);
  int row = (int)(m_pSource->Height * fy);
  // The right and bottom edges belong to the last column and row.
  if (column >= m_pSource->Width) column = m_pSource->Width - 1;
  if (row >= m_pSource->Height) row = m_pSource->Height - 1;
  ImgViewToBitmapPoint(m_pSource, IMG_VIEW_TOP_LEFT, &column, &row);
  return ImgIsPixelOpaque(m_pSource, row, column) != 0;
}
