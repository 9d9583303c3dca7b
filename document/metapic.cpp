/*
 * Loads Windows metafiles, rewrites their geometry records and plays them into a rectangle. The
 * loading constructor finds the picture in a shared list, a file or the pack, and normalises its
 * records once so that the window starts at (0, 0) with positive extents. SetRotation then builds
 * a working metafile by a scaling pass and, for a non-zero angle, a turning pass; Draw enumerates
 * that one, or the base while none has been built. SetDisplaySize and ToggleFlip merely record
 * state, so SetRotation has to follow them before the change shows. m_nEditMode selects what a
 * pass does to a record, and the base metafile is never edited after loading because several
 * pictures may share it.
 */
#include "metapic.h"

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <utility>

#include "clippack.h"
#include "geometry.h"
#include "metarecords.h"
#include "shapes.h"
#include "suite/win32_kit.h"

IMPLEMENT_DYNAMIC(CMetaFileCacheEntry, CObject)
// Kind tests ask for the metafile source itself, never for the picture base.
IMPLEMENT_DYNAMIC(CMetaFile, CObject)

CObList* CMetaFile::s_pCache = nullptr;
// Passed with s_pCache to JoinSharedCache and LeaveSharedCache, so each constructor must register
// exactly once to match the destructor.
int CMetaFile::s_nLive = 0;

namespace {

constexpr DWORD kPlaceableKey = 0x9AC6CDD7;
constexpr DWORD kPlaceableHeader = 22;
constexpr DWORD kMetaHeader = metarecords::kHeaderBytes;
constexpr DWORD kRecordHead = metarecords::kRecordHeadWords;

constexpr WORD kSetMapMode = META_SETMAPMODE, kSetWindowOrg = META_SETWINDOWORG, kSetWindowExt = META_SETWINDOWEXT,
               kSetViewportOrg = META_SETVIEWPORTORG, kSetViewportExt = META_SETVIEWPORTEXT,
               kCreatePen = META_CREATEPENINDIRECT, kCreateBrush = META_CREATEBRUSHINDIRECT, kPolygon = META_POLYGON,
               kPolyline = META_POLYLINE, kIntersectClip = META_INTERSECTCLIPRECT, kEllipse = META_ELLIPSE,
               kRectangle = META_RECTANGLE, kPolyPolygon = META_POLYPOLYGON;

const char kFormatError[] = "This file not standard placeable metafile! \n Or file format error!";
const char kReadError[] = "Unable to read metafile bits";

WORD Word(const BYTE* p) { return (WORD)(p[0] | (p[1] << 8)); }
DWORD Dword(const BYTE* p) { return Word(p) | ((DWORD)Word(p + 2) << 16); }

// Records that draw text or bitmaps. EditRecord leaves their contents alone and just sets
// m_bRasterOnly.
BOOL IsRasterRecord(WORD function) {
  switch (function) {
    case META_TEXTOUT: case META_PATBLT: case META_BITBLT: case META_DIBBITBLT: case META_EXTTEXTOUT:
    case META_STRETCHBLT: case META_DIBSTRETCHBLT: case META_STRETCHDIB:
      return TRUE;
    default:
      return FALSE;
  }
}

void SetPair(WORD* params, int x, int y) {
  // Origins and extents are stored y first.
  params[0] = (WORD)(short)y;
  params[1] = (WORD)(short)x;
}

// 60 % of the way to white, as the Shading option lightens.
BYTE Lighten(BYTE x) { return (BYTE)(x + (6 * (255 - x)) / 10); }

// MFC's print preview uses a CDC whose output and attribute handles differ; on an ordinary DC the
// two are the same.
BOOL IsPreviewDC(const CDC* pDC) {
  return pDC->m_hAttribDC != nullptr && pDC->m_hDC != nullptr && pDC->m_hAttribDC != pDC->m_hDC;
}

}  // namespace

BOOL IsSoundMetafileBits(const BYTE* bits, DWORD size) { return metarecords::IsPlayableMetafile(bits, size); }

// The entry takes ownership of the handle. The count starts at 1 for the picture that creates the
// entry, so that picture must not add itself again.
CMetaFileCacheEntry::CMetaFileCacheEntry(LPCSTR lpszName, HMETAFILE hMetaFile, int nWidth, int nHeight)
    : m_strName(lpszName), m_hMetaFile(hMetaFile), m_nWidth(nWidth), m_nHeight(nHeight), m_nRefCount(1) {}

CMetaFileCacheEntry::~CMetaFileCacheEntry() {
  if (m_hMetaFile != nullptr) DeleteMetaFile(m_hMetaFile);
}

// Both constructors call this before anything else, because the cache list is read straight
// afterwards.
void CMetaFile::Register() { JoinSharedCache(s_pCache, s_nLive); }

// Shared by both constructors so that they start from the same state. A prepared width of 0 means
// that nothing has been built yet, which makes the first SetRotation build.
#define METAFILE_DEFAULT_FIELDS                                                                                  \
  m_hWorking(nullptr), m_hOwn(nullptr), m_pBase(nullptr), m_nWidth(DefaultObjectSize),                       \
      m_nHeight(DefaultObjectSize), m_nOriginX(0), m_nOriginY(0), m_bStretch(TRUE), m_nEditMode(kEditTurn),   \
      m_nEditAngle(0), m_centre(), m_turnedBounds(), m_target(), m_nDisplayWidth(0), m_nDisplayHeight(0),     \
      m_nPreparedWidth(0), m_nPreparedHeight(0), m_nPreparedAngle(0), m_xScale(1), m_yScale(1),               \
      m_pDrawDC(nullptr), m_pPlayer(nullptr), m_nScaledWidth(0), m_nScaledHeight(0)

// On failure m_pBase stays null, and IsLoaded reports that. On success it points either at the
// handle inside a cache entry or at m_hOwn, and the destructor relies on this difference to decide
// who deletes the metafile.
CMetaFile::CMetaFile(LPCSTR lpszName, int nLoadOption, BOOL bCacheable)
    : METAFILE_DEFAULT_FIELDS, m_nLoadOption(nLoadOption), m_bFlipped(FALSE), m_nExtentSignX(1),
      m_nExtentSignY(1), m_bRasterOnly(FALSE), m_bCacheable(bCacheable) {
  Register();
  if (lpszName == nullptr) return;
  // The search runs even when bCacheable is FALSE: that flag decides whether a newly loaded
  // metafile is added, not whether an existing one is used. Cached records are already normalised,
  // so a hit skips the edit pass.
  for (POSITION pos = s_pCache->GetHeadPosition(); pos != nullptr;) {
    CMetaFileCacheEntry* entry = static_cast<CMetaFileCacheEntry*>(s_pCache->GetNext(pos));
    if (entry->m_strName == lpszName) {
      m_pBase = &entry->m_hMetaFile;
      m_nWidth = entry->m_nWidth;
      m_nHeight = entry->m_nHeight;
      ++entry->m_nRefCount;
      return;
    }
  }

  HMETAFILE loaded = nullptr;
  // The probe just tells whether the name opens as a file. The pack is tried when it does not; a
  // file that opens but turns out malformed is not looked up there.
  HANDLE probe = CreateFileA(lpszName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    loaded = ReadPlaceableFile(lpszName);
  } else {
    CString folder = ProgramFolder();
    CMetaFilePack pack(folder + "PACKCWM.DAT", folder + "CWMIDX.DAT");
    loaded = pack.LoadMetaFile(lpszName);
  }
  if (loaded == nullptr) return;

  // The normalising pass must precede caching: it may replace m_nWidth and m_nHeight with the
  // window extent, and the entry stores those sizes for later pictures.
  m_nEditMode = kEditNormalize;
  if (!EditRecords(&loaded)) {
    // A failed EditRecords leaves the handle as it was, so it is still owned here and has to be
    // deleted.
    if (loaded != nullptr) DeleteMetaFile(loaded);
    return;
  }
  if (bCacheable) {
    CMetaFileCacheEntry* entry = new CMetaFileCacheEntry(lpszName, loaded, m_nWidth, m_nHeight);
    s_pCache->AddHead(entry);
    m_pBase = &entry->m_hMetaFile;
  } else {
    m_hOwn = loaded;
    m_pBase = &m_hOwn;
  }
}

// The working metafile and the prepared size and angle are not taken over, so the copy shows the
// unturned base until its own SetRotation runs.
CMetaFile::CMetaFile(const CMetaFile& other)
    : CImage(), METAFILE_DEFAULT_FIELDS, m_nLoadOption(other.m_nLoadOption), m_bFlipped(other.m_bFlipped),
      m_nExtentSignX(other.m_nExtentSignX), m_nExtentSignY(other.m_nExtentSignY),
      m_bRasterOnly(other.m_bRasterOnly), m_bCacheable(other.m_bCacheable) {
  Register();
  m_nWidth = other.m_nWidth;
  m_nHeight = other.m_nHeight;
  m_nDisplayWidth = other.m_nDisplayWidth;
  m_nDisplayHeight = other.m_nDisplayHeight;
  if (other.m_pBase == nullptr) return;
  CMetaFileCacheEntry* entry = EntryHolding(*other.m_pBase, nullptr);
  if (entry != nullptr) {
    ++entry->m_nRefCount;
    m_pBase = other.m_pBase;
  } else {
    // The other's metafile is its own and dies with it: this copy keeps one of its own.
    m_hOwn = CopyMetaFileA(*other.m_pBase, nullptr);
    if (m_hOwn != nullptr) m_pBase = &m_hOwn;
  }
}

#undef METAFILE_DEFAULT_FIELDS

// Finds the entry by handle, not by name; null means that the metafile is not shared. The position
// is saved before GetNext, which moves pos on to the next element.
CMetaFileCacheEntry* CMetaFile::EntryHolding(HMETAFILE hMetaFile, POSITION* pPosition) const {
  if (s_pCache == nullptr || hMetaFile == nullptr) return nullptr;
  for (POSITION pos = s_pCache->GetHeadPosition(); pos != nullptr;) {
    POSITION at = pos;
    CMetaFileCacheEntry* entry = static_cast<CMetaFileCacheEntry*>(s_pCache->GetNext(pos));
    if (entry->m_hMetaFile == hMetaFile) {
      if (pPosition != nullptr) *pPosition = at;
      return entry;
    }
  }
  return nullptr;
}

// m_hWorking may be the base handle itself, when no rewriting was needed. Deleting it then would
// destroy a metafile that other pictures may share.
void CMetaFile::DeleteWorking() {
  if (m_hWorking != nullptr && m_hWorking != BaseMetaFile()) DeleteMetaFile(m_hWorking);
  m_hWorking = nullptr;
}

CMetaFile::~CMetaFile() {
  // Must come first: the comparison in DeleteWorking reads the base handle through m_pBase, which
  // may lie inside the cache entry given up below.
  DeleteWorking();
  POSITION at = nullptr;
  CMetaFileCacheEntry* entry = m_pBase != nullptr ? EntryHolding(*m_pBase, &at) : nullptr;
  LeaveSharedCache(s_pCache, s_nLive, entry, at);
  if (m_pBase == &m_hOwn && m_hOwn != nullptr) DeleteMetaFile(m_hOwn);
}

// Accepts a file with or without the 22-byte placeable header. The returned handle belongs to the
// caller. A positive box in the header also sets m_nWidth and m_nHeight, which the normalising
// pass may replace later.
HMETAFILE CMetaFile::ReadPlaceableFile(LPCSTR lpszPath) {
  suite::ScopedHandle file(CreateFileA(lpszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) return nullptr;
  // Returns the number of bytes read, 0 on failure. A read past the end of the file gives a short
  // count, so callers compare the result with what they asked for.
  auto readAt = [&](DWORD offset, void* buffer, DWORD count) -> DWORD {
    if (SetFilePointer(file.get(), (LONG)offset, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return 0;
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, count, &got, nullptr)) return 0;
    return got;
  };

  BYTE head[kPlaceableHeader];
  if (readAt(0, head, sizeof head) < sizeof head) {
    AfxMessageBox(kFormatError, MB_ICONERROR);
    return nullptr;
  }
  DWORD start = 0;
  if (Dword(head) == kPlaceableKey) {
    // The box holds signed 16-bit left, top, right and bottom from offset 6. The casts keep
    // negative edges: left -100 and right 300 give a width of 400.
    const int width = (short)Word(head + 10) - (short)Word(head + 6);
    const int height = (short)Word(head + 12) - (short)Word(head + 8);
    // An empty box says nothing about the picture; its window extent will.
    if (width > 0 && height > 0) {
      m_nWidth = width;
      m_nHeight = height;
    }
    start = kPlaceableHeader;
  }
  BYTE meta[kMetaHeader];
  if (readAt(start, meta, sizeof meta) < sizeof meta) {
    AfxMessageBox(kFormatError, MB_ICONERROR);
    return nullptr;
  }
  const DWORD fileSize = GetFileSize(file.get(), nullptr);
  // The header gives the size in 16-bit words, so 500 means 1000 bytes. The 64-bit product cannot
  // wrap, and the header read above proves that start lies within the file, so the subtraction
  // below cannot wrap either. Once the test passes, bytes fits a DWORD.
  const unsigned long long bytes = (unsigned long long)Dword(meta + 6) * 2;
  if (fileSize == INVALID_FILE_SIZE || bytes > fileSize - start) {
    AfxMessageBox(kReadError, MB_ICONERROR);
    return nullptr;
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)(bytes ? bytes : 1));
  if (block == nullptr) return GetMetaFileA(lpszPath);
  BYTE* bits = static_cast<BYTE*>(GlobalLock(block));
  HMETAFILE result = nullptr;
  if (bits != nullptr) {
    if (readAt(start, bits, (DWORD)bytes) != bytes) {
      AfxMessageBox(kReadError, MB_ICONERROR);
    } else if (!IsSoundMetafileBits(bits, (DWORD)bytes)) {
      AfxMessageBox(kFormatError, MB_ICONERROR);
    } else {
      // SetMetaFileBitsEx makes a metafile with its own copy of the data, so the block is freed on
      // success as well.
      result = SetMetaFileBitsEx((UINT)bytes, bits);
    }
    GlobalUnlock(block);
  }
  GlobalFree(block);
  return result;
}

// Edits a byte copy in place. No record changes length, so the same size serves for reading and
// writing. On FALSE the caller's handle is untouched and still valid; on TRUE the old metafile is
// gone and the handle names the new one.
BOOL CMetaFile::EditRecords(HMETAFILE* phMetaFile) {
  if (*phMetaFile == nullptr) return FALSE;
  UINT size = GetMetaFileBitsEx(*phMetaFile, 0, nullptr);
  if (size == 0) return FALSE;
  std::unique_ptr<BYTE[]> bits(new BYTE[size]);
  if (GetMetaFileBitsEx(*phMetaFile, size, bits.get()) != size) return FALSE;
  metarecords::MetaRecordWalker walker(bits.get(), size);
  while (walker.Next()) {
    BYTE* params = bits.get() + walker.ParamsAt();
    // The check has to come before EditRecord, which takes point counts from the record itself and
    // would otherwise run past its end.
    if (metarecords::CheckRecord(walker.Function(), params, walker.ParamWords(), walker.Header().objects) ==
        metarecords::RecordUse::kRefuse)
      return FALSE;
    EditRecord(walker.Function(), reinterpret_cast<WORD*>(params), (DWORD)walker.ParamWords());
  }
  if (!walker.Ended()) return FALSE;
  HMETAFILE edited = SetMetaFileBitsEx(size, bits.get());
  if (edited == nullptr) return FALSE;
  // Deleted after the replacement exists, so that a failure above still leaves the caller a usable
  // metafile.
  DeleteMetaFile(*phMetaFile);
  *phMetaFile = edited;
  return TRUE;
}

// Moves a point into the window that starts at (0, 0). With origin 100, x = 130 becomes 30; with a
// negative extent the axis runs the other way and x = 30 becomes 70. Results below 0 are clamped
// to 0.
void CMetaFile::NormalizePoint(short* x, short* y) const {
  int nx = *x, ny = *y;
  if (m_nOriginX != 0) nx = m_nExtentSignX < 0 ? m_nOriginX - nx : nx - m_nOriginX;
  if (nx < 0) nx = 0;
  if (m_nOriginY != 0) ny = m_nExtentSignY < 0 ? m_nOriginY - ny : ny - m_nOriginY;
  if (ny < 0) ny = 0;
  *x = (short)nx;
  *y = (short)ny;
}

// In stretch mode ScaleForDisplay leaves at least one of the two scales at 1, so one
// multiplication is enough. Products are cut toward zero, not rounded.
void CMetaFile::ScalePoint(short* x, short* y) const {
  if (m_bStretch) {
    if (m_xScale == 1)
      *y = (short)(int)(*y * m_yScale);
    else
      *x = (short)(int)(*x * m_xScale);
  } else {
    *x = (short)(int)(*x * m_xScale);
    *y = (short)(int)(*y * m_yScale);
  }
}

// Finds the points of a record, if it has any, then changes them by the current mode. In
// normalising mode the order of records matters: the origin and the extent signs are remembered
// from the window records and applied to the points that come after them.
BOOL CMetaFile::EditRecord(WORD function, WORD* params, DWORD words) {
  if (IsRasterRecord(function)) {
    m_bRasterOnly = TRUE;
    return TRUE;
  }
  ShortPoint* points = nullptr;
  DWORD count = 0;
  switch (function) {
    case kPolygon: case kPolyline:
      points = reinterpret_cast<ShortPoint*>(params + 1);
      count = params[0];
      break;
    case kPolyPolygon:
      // The layout is the number of polygons, one point count for each, then the points of them
      // all. Two polygons with 4 and 3 points put the points at params + 3, and count becomes 7.
      points = reinterpret_cast<ShortPoint*>(params + 1 + params[0]);
      for (DWORD i = 0; i < params[0]; ++i) count += params[1 + i];
      break;
    case kEllipse: case kRectangle:
      // Stored bottom, right, top, left: two points (right, bottom) and (left, top).
      points = reinterpret_cast<ShortPoint*>(params);
      count = 2;
      for (DWORD i = 0; i < 2; ++i) std::swap(points[i].x, points[i].y);
      break;
    default: break;
  }

  switch (m_nEditMode) {
    case kEditNormalize:
      if (function == kSetWindowOrg) {
        m_nOriginY = (short)params[0];
        m_nOriginX = (short)params[1];
        SetPair(params, 0, 0);
      } else if (function == kSetWindowExt) {
        // Extents of -400 by 300 are stored as 400 by 300, with the x sign kept as -1 for
        // NormalizePoint.
        const int ey = (short)params[0], ex = (short)params[1];
        m_nExtentSignX = ex <= 0 ? -1 : 1;
        m_nExtentSignY = ey <= 0 ? -1 : 1;
        SetPair(params, abs(ex), abs(ey));
        // A zero extent names no size: the picture keeps the size it has.
        if (ex != 0 && ey != 0) {
          m_nWidth = abs(ex);
          m_nHeight = abs(ey);
        }
      } else {
        for (DWORD i = 0; i < count; ++i) NormalizePoint(&points[i].x, &points[i].y);
      }
      break;
    case kEditScale:
      if (function == kSetWindowOrg) {
        SetPair(params, 0, 0);
      } else if (function == kSetWindowExt) {
        SetPair(params, m_target.right - m_target.left, m_target.bottom - m_target.top);
      } else if (function == kCreatePen) {
        // A pen that had a width keeps at least 1: width 3 at scale 0.2 gives 0.6, which is cut to
        // 0 and raised to 1. A width of 0 stays 0.
        for (int axis = 0; axis < 2; ++axis) {
          const short width = (short)params[1 + axis];
          short scaled = (short)(int)(width * (axis == 0 ? m_xScale : m_yScale));
          if (width != 0 && scaled == 0) scaled = 1;
          params[1 + axis] = (WORD)scaled;
        }
      } else if (count > 0) {
        for (DWORD i = 0; i < count; ++i) ScalePoint(&points[i].x, &points[i].y);
        // Mirroring follows scaling because m_centre is the middle of the scaled target.
        if (m_bFlipped) MirrorShortPoints(points, (int)count, m_centre, FALSE);
      }
      break;
    case kEditTurn:
      if (function == kSetWindowOrg) {
        SetPair(params, m_turnedBounds.left, m_turnedBounds.top);
      } else if (function == kSetWindowExt) {
        // These records can hold nothing but upright boxes, so turning their two corners would
        // give a different shape. They stay unturned here, and Play draws them at the prepared
        // angle.
        SetPair(params, m_turnedBounds.right - m_turnedBounds.left, m_turnedBounds.bottom - m_turnedBounds.top);
      } else if (count > 0 && function != kEllipse && function != kRectangle) {
        RotateShortPoints(points, (int)count, m_centre, m_nEditAngle);
      }
      break;
    default: break;
  }

  // Puts the coordinates back into the stored order after the swap above; Play reads them in that
  // order.
  if (function == kEllipse || function == kRectangle)
    for (DWORD i = 0; i < 2; ++i) std::swap(points[i].x, points[i].y);
  return TRUE;
}

// Gives the picture the proportions of the display before it is turned. Draw later stretches the
// window over the whole rectangle, and unequal stretching would skew a picture that is already
// turned. Sets the target, both scales and the centre, which the turning pass and Play use
// afterwards.
void CMetaFile::ScaleForDisplay(HMETAFILE* phWorking, BOOL bRewrite) {
  m_nScaledWidth = m_nDisplayWidth;
  m_nScaledHeight = m_nDisplayHeight;
  m_nEditMode = kEditScale;
  m_target = {0, 0, m_nWidth, m_nHeight};
  const double dw = m_nScaledWidth, dh = m_nScaledHeight, pw = m_nWidth, ph = m_nHeight;
  m_xScale = m_yScale = 1;
  const BOOL usable = dw > 0 && dh > 0 && pw > 0 && ph > 0;
  if (m_bStretch) {
    // A 100 by 100 picture shown at 200 by 100 gets a y scale of (100 * 100) / (200 * 100) = 0.5
    // and a target of 100 by 50, the same 2:1 shape as the display.
    if (usable && dh < dw) {
      m_yScale = (dh * pw) / (dw * ph);
      if (bRewrite) m_target.bottom = (int)(ph * m_yScale);
    } else if (usable && dh > dw) {
      m_xScale = (dw * ph) / (dh * pw);
      if (bRewrite) m_target.right = (int)(pw * m_xScale);
    }
  } else if (usable) {
    if (bRewrite) m_target = {0, 0, m_nScaledWidth, m_nScaledHeight};
    // Without stretching, the smaller ratio serves both axes, so the picture keeps its shape and
    // fits the display size.
    m_xScale = m_yScale = (dw / pw < dh / ph) ? dw / pw : dh / ph;
  }
  m_centre.x = m_target.right / 2;
  m_centre.y = m_target.bottom / 2;
  if (bRewrite) EditRecords(phWorking);
}

void CMetaFile::SetDisplaySize(RECT* pRect) {
  m_nDisplayWidth = pRect->right - pRect->left;
  m_nDisplayHeight = pRect->bottom - pRect->top;
}

void CMetaFile::ToggleFlip() {
  m_bFlipped = !m_bFlipped;
  // A zero prepared width makes the next SetRotation rebuild even if the angle and size are
  // unchanged.
  m_nPreparedWidth = m_nPreparedHeight = 0;
}

// Does nothing when the angle and size match the last preparation. Each rebuild starts from the
// base, not from the previous working copy, so rounding errors do not add up over repeated turns.
void CMetaFile::SetRotation(int nDegrees) {
  const BOOL sameSize = m_nDisplayWidth == m_nPreparedWidth && m_nDisplayHeight == m_nPreparedHeight;
  if (nDegrees == m_nPreparedAngle && sameSize && m_nPreparedWidth != 0) return;
  // A change of size alone needs no rebuild at multiples of 90 degrees: the sides stay parallel to
  // the axes, so stretching in Draw does not skew them.
  const BOOL rebuild = nDegrees != m_nPreparedAngle || m_nPreparedWidth == 0 || (!sameSize && nDegrees % 90 != 0);
  if (rebuild && m_pBase != nullptr) {
    DeleteWorking();
    if (nDegrees % 360 == 0 && !m_bFlipped) {
      m_hWorking = *m_pBase;
    } else {
      HMETAFILE copy = CopyMetaFileA(*m_pBase, nullptr);
      if (copy != nullptr) {
        ScaleForDisplay(&copy, TRUE);
        if (nDegrees != 0) {
          // The window becomes the bounding box of the turned target, so no corner falls outside
          // it. A 100 by 50 target turned by 90 degrees about (50, 25) spans x 25 to 75 and y -25
          // to 75: origin (25, -25), extent 50 by 100.
          POINT corners[4];
          GetRectCorners(m_target, corners);
          RotatePoints(corners, 4, m_centre, nDegrees);
          RECT bounds = {corners[0].x, corners[0].y, corners[0].x, corners[0].y};
          for (const POINT& c : corners) {
            bounds.left = c.x < bounds.left ? c.x : bounds.left;
            bounds.top = c.y < bounds.top ? c.y : bounds.top;
            bounds.right = c.x > bounds.right ? c.x : bounds.right;
            bounds.bottom = c.y > bounds.bottom ? c.y : bounds.bottom;
          }
          m_turnedBounds = bounds;
          m_nEditAngle = nDegrees;
          m_nEditMode = kEditTurn;
          EditRecords(&copy);
        }
        m_hWorking = copy;
      } else {
        m_hWorking = *m_pBase;
      }
    }
  }
  m_nPreparedWidth = m_nDisplayWidth;
  m_nPreparedHeight = m_nDisplayHeight;
  m_nPreparedAngle = nDegrees;
}

// Maps the metafile's window onto the rectangle's device coordinates and plays it record by
// record. SaveDC and RestoreDC enclose the mapping changes, so the caller's mapping returns
// afterwards.
void CMetaFile::Draw(CDC* pDC, RECT* pRect) {
  HMETAFILE playing = WorkingMetaFile();
  if (playing == nullptr) return;
  if (!m_bStretch && m_nWidth > 0 && m_nHeight > 0) {
    // A 200 by 100 picture in a 300 by 300 rectangle has ratios 1.5 and 3; the smaller one gives
    // 300 by 150.
    const double sx = (double)(pRect->right - pRect->left) / m_nWidth;
    const double sy = (double)(pRect->bottom - pRect->top) / m_nHeight;
    const double s = sx < sy ? sx : sy;
    AlignPictureRect(pRect, (int)(m_nWidth * s), (int)(m_nHeight * s), kAlignCentre);
  }
  RECT device = *pRect;
  pDC->LPtoDP(&device);
  HDC hdc = pDC->m_hDC;
  const int saved = SaveDC(hdc);
  SetMapMode(hdc, MM_ANISOTROPIC);
  SetViewportOrgEx(hdc, device.left, device.top, nullptr);
  SetViewportExtEx(hdc, device.right - device.left, device.bottom - device.top, nullptr);
  m_pDrawDC = pDC;
  if (IsPreviewDC(pDC)) m_nEditMode = kEditPreview;
  // The player lives on the stack for this enumeration and is shared by its records. m_pPlayer is
  // cleared afterwards because it would point at a dead object.
  metarecords::MetaRecordPlayer player;
  m_pPlayer = &player;
  EnumMetaFile(hdc, playing, &CMetaFile::PlayRecord, reinterpret_cast<LPARAM>(this));
  m_pPlayer = nullptr;
  RestoreDC(hdc, saved);
}

int CALLBACK CMetaFile::PlayRecord(HDC hdc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM data) {
  return reinterpret_cast<CMetaFile*>(data)->Play(hdc, table, record, objects);
}

// Returns 1 on each path, also for records left out, because 0 would make EnumMetaFile stop.
int CMetaFile::Play(HDC hdc, HANDLETABLE* table, METARECORD* record, int objects) {
  const DWORD words = record->rdSize >= kRecordHead ? record->rdSize - kRecordHead : 0;
  WORD* params = record->rdParm;
  const WORD function = record->rdFunction;
  // Nothing of a record the player leaves out.
  if (metarecords::CheckRecord(function, reinterpret_cast<const BYTE*>(params), words, (unsigned)objects) !=
      metarecords::RecordUse::kPlay)
    return 1;
  switch (function) {
    case kCreatePen: case kCreateBrush: {
      if (m_nLoadOption == 0) break;
      // The colours are changed in a copy, so the metafile itself keeps the original ones.
      const size_t bytes = (size_t)record->rdSize * 2;
      std::unique_ptr<BYTE[]> buffer(new BYTE[bytes]);
      memcpy(buffer.get(), record, bytes);
      METARECORD* copy = reinterpret_cast<METARECORD*>(buffer.get());
      // The colour takes two words, low word first: after style, width x and width y in a pen, and
      // after the style in a brush.
      const int at = function == kCreatePen ? 3 : 1;
      const COLORREF c = copy->rdParm[at] | ((DWORD)copy->rdParm[at + 1] << 16);
      // A channel of 100 becomes 100 + 930 / 10 = 193; 0 becomes 153 and 255 stays 255.
      const COLORREF light = PALETTERGB(Lighten(GetRValue(c)), Lighten(GetGValue(c)), Lighten(GetBValue(c)));
      copy->rdParm[at] = LOWORD(light);
      copy->rdParm[at + 1] = HIWORD(light);
      m_pPlayer->Play(hdc, table, copy, (UINT)objects);
      return 1;
    }
    case kRectangle: case kEllipse: {
      RECT r = {(short)params[3], (short)params[2], (short)params[1], (short)params[0]};
      metarecords::VisiblePen pen(hdc);
      if (function == kRectangle)
        DrawRectShape(hdc, &r, &m_centre, m_nPreparedAngle);
      else
        DrawEllipseShape(hdc, &r, &m_centre, m_nPreparedAngle);
      return 1;
    }
    // Draw has already set the mapping mode and viewport, and playing these records would override
    // it. Clip rectangles are skipped too: EditRecord does not rewrite them, so they would not
    // match a turned or scaled picture.
    case kSetMapMode: case kSetViewportOrg: case kSetViewportExt: case kIntersectClip:
      return 1;
    case kSetWindowOrg: case kSetWindowExt:
      if (m_nEditMode != kEditPreview || m_pDrawDC == nullptr) break;
      // Only the output handle, whose state Draw restores: the preview's
      // attribute handle keeps the page's mapping.
      if (function == kSetWindowOrg)
        SetWindowOrgEx(m_pDrawDC->m_hDC, (short)params[1], (short)params[0], nullptr);
      else
        SetWindowExtEx(m_pDrawDC->m_hDC, (short)params[1], (short)params[0], nullptr);
      return 1;
    default: break;
  }
  m_pPlayer->Play(hdc, table, record, (UINT)objects);
  return 1;
}
