#include "metapic.h"

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <utility>

#include "clippack.h"
#include "geometry.h"
#include "shapes.h"

IMPLEMENT_DYNAMIC(CMetaFileCacheEntry, CObject)
// Kind tests ask for the metafile source itself, never for the picture base.
IMPLEMENT_DYNAMIC(CMetaFile, CObject)

CObList* CMetaFile::s_pCache = nullptr;
int CMetaFile::s_nLive = 0;

namespace {

constexpr DWORD kPlaceableKey = 0x9AC6CDD7;
constexpr DWORD kPlaceableHeader = 22;
constexpr DWORD kMetaHeader = 18;
constexpr DWORD kRecordHead = 3;  // words: size (2) and function (1)

constexpr WORD kSetMapMode = 0x103, kSetWindowOrg = 0x20B, kSetWindowExt = 0x20C, kSetViewportOrg = 0x20D,
               kSetViewportExt = 0x20E, kCreatePen = 0x2FA, kCreateBrush = 0x2FC, kPolygon = 0x324,
               kPolyline = 0x325, kIntersectClip = 0x416, kEllipse = 0x418, kRectangle = 0x41B,
               kPolyPolygon = 0x538;

const char kFormatError[] = "This file not standard placeable metafile! \n Or file format error!";
const char kReadError[] = "Unable to read metafile bits";

WORD Word(const BYTE* p) { return (WORD)(p[0] | (p[1] << 8)); }
DWORD Dword(const BYTE* p) { return Word(p) | ((DWORD)Word(p + 2) << 16); }

BOOL IsRasterRecord(WORD function) {
  switch (function) {
    case 0x521: case 0x61D: case 0x922: case 0x940: case 0xA32: case 0xB23: case 0xB41: case 0xF43:
      return TRUE;
    default:
      return FALSE;
  }
}

// TRUE when a record of the function carries every parameter its counts name.
BOOL ParamsFit(WORD function, const WORD* params, DWORD words) {
  switch (function) {
    case kSetWindowOrg: case kSetWindowExt: return words >= 2;
    case kCreatePen: return words >= 5;
    case kCreateBrush: return words >= 4;
    case kEllipse: case kRectangle: return words >= 4;
    case kPolygon: case kPolyline: return words >= 1 && (DWORD)params[0] <= (words - 1) / 2;
    case kPolyPolygon: {
      if (words < 1) return FALSE;
      DWORD polygons = params[0];
      if (polygons > words - 1) return FALSE;
      unsigned long long points = 0;
      for (DWORD i = 0; i < polygons; ++i) points += params[1 + i];
      return points <= (words - 1 - polygons) / 2;
    }
    default: return TRUE;
  }
}

// The records of metafile bits one by one; Next() is FALSE at the end record
// or at the first record that does not fit.
class RecordWalker {
 public:
  RecordWalker(BYTE* bits, DWORD size) : m_bits(bits), m_end(0), m_at(kMetaHeader), m_sound(FALSE) {
    if (size < kMetaHeader) return;
    WORD type = Word(bits), headerWords = Word(bits + 2);
    DWORD totalWords = Dword(bits + 6);
    if ((type != 1 && type != 2) || headerWords != kMetaHeader / 2) return;
    if (totalWords > size / 2 || totalWords < kMetaHeader / 2 + kRecordHead) return;
    m_end = totalWords * 2;
  }
  BOOL Next(WORD* function, WORD** params, DWORD* words) {
    if (m_end == 0 || m_at + kRecordHead * 2 > m_end) return FALSE;
    DWORD recordWords = Dword(m_bits + m_at);
    WORD fn = Word(m_bits + m_at + 4);
    if (recordWords < kRecordHead || recordWords > (m_end - m_at) / 2) return FALSE;
    if (fn == 0) {
      m_sound = TRUE;
      return FALSE;
    }
    *function = fn;
    *params = reinterpret_cast<WORD*>(m_bits + m_at + kRecordHead * 2);
    *words = recordWords - kRecordHead;
    m_at += recordWords * 2;
    return ParamsFit(fn, *params, *words);
  }
  BOOL Sound() const { return m_sound; }

 private:
  BYTE* m_bits;
  DWORD m_end, m_at;
  BOOL m_sound;
};

void SetPair(WORD* params, int x, int y) {
  // Origins and extents are stored y first.
  params[0] = (WORD)(short)y;
  params[1] = (WORD)(short)x;
}

// 60 % of the way to white, as the Shading option lightens.
BYTE Lighten(BYTE x) { return (BYTE)(x + (6 * (255 - x)) / 10); }

BOOL IsPreviewDC(const CDC* pDC) {
  return pDC->m_hAttribDC != nullptr && pDC->m_hDC != nullptr && pDC->m_hAttribDC != pDC->m_hDC;
}

}  // namespace

BOOL IsSoundMetafileBits(const BYTE* bits, DWORD size) {
  if (bits == nullptr) return FALSE;
  // The walker only reads the bits here.
  RecordWalker walker(const_cast<BYTE*>(bits), size);
  WORD function;
  WORD* params;
  DWORD words;
  while (walker.Next(&function, &params, &words)) {
  }
  return walker.Sound();
}

CMetaFileCacheEntry::CMetaFileCacheEntry(LPCSTR lpszName, HMETAFILE hMetaFile, int nWidth, int nHeight)
    : m_strName(lpszName), m_hMetaFile(hMetaFile), m_nWidth(nWidth), m_nHeight(nHeight), m_nRefCount(1) {}

CMetaFileCacheEntry::~CMetaFileCacheEntry() {
  if (m_hMetaFile != nullptr) DeleteMetaFile(m_hMetaFile);
}

void CMetaFile::Register() { JoinSharedCache(s_pCache, s_nLive); }

#define METAFILE_DEFAULT_FIELDS                                                                                  \
  m_hWorking(nullptr), m_hOwn(nullptr), m_pBase(nullptr), m_nWidth(DefaultObjectSize),                       \
      m_nHeight(DefaultObjectSize), m_nOriginX(0), m_nOriginY(0), m_bStretch(TRUE), m_nEditMode(kEditTurn),   \
      m_nEditAngle(0), m_centre(), m_turnedBounds(), m_target(), m_nDisplayWidth(0), m_nDisplayHeight(0),     \
      m_nPreparedWidth(0), m_nPreparedHeight(0), m_nPreparedAngle(0), m_xScale(1), m_yScale(1),               \
      m_pDrawDC(nullptr), m_nScaledWidth(0), m_nScaledHeight(0)

CMetaFile::CMetaFile(LPCSTR lpszName, int nLoadOption, BOOL bCacheable)
    : METAFILE_DEFAULT_FIELDS, m_nLoadOption(nLoadOption), m_bFlipped(FALSE), m_nExtentSignX(1),
      m_nExtentSignY(1), m_bRasterOnly(FALSE), m_bCacheable(bCacheable) {
  Register();
  if (lpszName == nullptr) return;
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

  m_nEditMode = kEditNormalize;
  if (!EditRecords(&loaded)) {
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

void CMetaFile::DeleteWorking() {
  if (m_hWorking != nullptr && m_hWorking != BaseMetaFile()) DeleteMetaFile(m_hWorking);
  m_hWorking = nullptr;
}

CMetaFile::~CMetaFile() {
  DeleteWorking();
  POSITION at = nullptr;
  CMetaFileCacheEntry* entry = m_pBase != nullptr ? EntryHolding(*m_pBase, &at) : nullptr;
  LeaveSharedCache(s_pCache, s_nLive, entry, at);
  if (m_pBase == &m_hOwn && m_hOwn != nullptr) DeleteMetaFile(m_hOwn);
}

HMETAFILE CMetaFile::ReadPlaceableFile(LPCSTR lpszPath) {
  HANDLE file = CreateFileA(lpszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  struct Closer {
    HANDLE h;
    ~Closer() { CloseHandle(h); }
  } closer{file};
  auto readAt = [&](DWORD offset, void* buffer, DWORD count) -> DWORD {
    if (SetFilePointer(file, (LONG)offset, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return 0;
    DWORD got = 0;
    if (!ReadFile(file, buffer, count, &got, nullptr)) return 0;
    return got;
  };

  BYTE head[kPlaceableHeader];
  if (readAt(0, head, sizeof head) < sizeof head) {
    AfxMessageBox(kFormatError, MB_ICONERROR);
    return nullptr;
  }
  DWORD start = 0;
  if (Dword(head) == kPlaceableKey) {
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
  const DWORD fileSize = GetFileSize(file, nullptr);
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
      result = SetMetaFileBitsEx((UINT)bytes, bits);
    }
    GlobalUnlock(block);
  }
  GlobalFree(block);
  return result;
}

BOOL CMetaFile::EditRecords(HMETAFILE* phMetaFile) {
  if (*phMetaFile == nullptr) return FALSE;
  UINT size = GetMetaFileBitsEx(*phMetaFile, 0, nullptr);
  if (size == 0) return FALSE;
  std::unique_ptr<BYTE[]> bits(new BYTE[size]);
  if (GetMetaFileBitsEx(*phMetaFile, size, bits.get()) != size) return FALSE;
  RecordWalker walker(bits.get(), size);
  WORD function;
  WORD* params;
  DWORD words;
  while (walker.Next(&function, &params, &words)) EditRecord(function, params, words);
  if (!walker.Sound()) return FALSE;
  HMETAFILE edited = SetMetaFileBitsEx(size, bits.get());
  if (edited == nullptr) return FALSE;
  DeleteMetaFile(*phMetaFile);
  *phMetaFile = edited;
  return TRUE;
}

void CMetaFile::NormalizePoint(short* x, short* y) const {
  int nx = *x, ny = *y;
  if (m_nOriginX != 0) nx = m_nExtentSignX < 0 ? m_nOriginX - nx : nx - m_nOriginX;
  if (nx < 0) nx = 0;
  if (m_nOriginY != 0) ny = m_nExtentSignY < 0 ? m_nOriginY - ny : ny - m_nOriginY;
  if (ny < 0) ny = 0;
  *x = (short)nx;
  *y = (short)ny;
}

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
        for (int axis = 0; axis < 2; ++axis) {
          const short width = (short)params[1 + axis];
          short scaled = (short)(int)(width * (axis == 0 ? m_xScale : m_yScale));
          if (width != 0 && scaled == 0) scaled = 1;
          params[1 + axis] = (WORD)scaled;
        }
      } else if (count > 0) {
        for (DWORD i = 0; i < count; ++i) ScalePoint(&points[i].x, &points[i].y);
        if (m_bFlipped) MirrorShortPoints(points, (int)count, m_centre, FALSE);
      }
      break;
    case kEditTurn:
      if (function == kSetWindowOrg) {
        SetPair(params, m_turnedBounds.left, m_turnedBounds.top);
      } else if (function == kSetWindowExt) {
        SetPair(params, m_turnedBounds.right - m_turnedBounds.left, m_turnedBounds.bottom - m_turnedBounds.top);
      } else if (count > 0 && function != kEllipse && function != kRectangle) {
        RotateShortPoints(points, (int)count, m_centre, m_nEditAngle);
      }
      break;
    default: break;
  }

  if (function == kEllipse || function == kRectangle)
    for (DWORD i = 0; i < 2; ++i) std::swap(points[i].x, points[i].y);
  return TRUE;
}

void CMetaFile::ScaleForDisplay(HMETAFILE* phWorking, BOOL bRewrite) {
  m_nScaledWidth = m_nDisplayWidth;
  m_nScaledHeight = m_nDisplayHeight;
  m_nEditMode = kEditScale;
  m_target = {0, 0, m_nWidth, m_nHeight};
  const double dw = m_nScaledWidth, dh = m_nScaledHeight, pw = m_nWidth, ph = m_nHeight;
  m_xScale = m_yScale = 1;
  const BOOL usable = dw > 0 && dh > 0 && pw > 0 && ph > 0;
  if (m_bStretch) {
    if (usable && dh < dw) {
      m_yScale = (dh * pw) / (dw * ph);
      if (bRewrite) m_target.bottom = (int)(ph * m_yScale);
    } else if (usable && dh > dw) {
      m_xScale = (dw * ph) / (dh * pw);
      if (bRewrite) m_target.right = (int)(pw * m_xScale);
    }
  } else if (usable) {
    if (bRewrite) m_target = {0, 0, m_nScaledWidth, m_nScaledHeight};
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
  m_nPreparedWidth = m_nPreparedHeight = 0;
}

void CMetaFile::SetRotation(int nDegrees) {
  const BOOL sameSize = m_nDisplayWidth == m_nPreparedWidth && m_nDisplayHeight == m_nPreparedHeight;
  if (nDegrees == m_nPreparedAngle && sameSize && m_nPreparedWidth != 0) return;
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

void CMetaFile::Draw(CDC* pDC, RECT* pRect) {
  HMETAFILE playing = WorkingMetaFile();
  if (playing == nullptr) return;
  if (!m_bStretch && m_nWidth > 0 && m_nHeight > 0) {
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
  EnumMetaFile(hdc, playing, &CMetaFile::PlayRecord, reinterpret_cast<LPARAM>(this));
  RestoreDC(hdc, saved);
}

int CALLBACK CMetaFile::PlayRecord(HDC hdc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM data) {
  return reinterpret_cast<CMetaFile*>(data)->Play(hdc, table, record, objects);
}

int CMetaFile::Play(HDC hdc, HANDLETABLE* table, METARECORD* record, int objects) {
  const DWORD words = record->rdSize >= kRecordHead ? record->rdSize - kRecordHead : 0;
  WORD* params = record->rdParm;
  const WORD function = record->rdFunction;
  if (!ParamsFit(function, params, words)) return 1;  // nothing of a record that does not fit
  switch (function) {
    case kCreatePen: case kCreateBrush: {
      if (m_nLoadOption == 0) break;
      const size_t bytes = (size_t)record->rdSize * 2;
      std::unique_ptr<BYTE[]> buffer(new BYTE[bytes]);
      memcpy(buffer.get(), record, bytes);
      METARECORD* copy = reinterpret_cast<METARECORD*>(buffer.get());
      const int at = function == kCreatePen ? 3 : 1;
      const COLORREF c = copy->rdParm[at] | ((DWORD)copy->rdParm[at + 1] << 16);
      const COLORREF light = PALETTERGB(Lighten(GetRValue(c)), Lighten(GetGValue(c)), Lighten(GetBValue(c)));
      copy->rdParm[at] = LOWORD(light);
      copy->rdParm[at + 1] = HIWORD(light);
      PlayMetaFileRecord(hdc, table, copy, (UINT)objects);
      return 1;
    }
    case kRectangle: case kEllipse: {
      RECT r = {(short)params[3], (short)params[2], (short)params[1], (short)params[0]};
      if (function == kRectangle)
        DrawRectShape(hdc, &r, &m_centre, m_nPreparedAngle);
      else
        DrawEllipseShape(hdc, &r, &m_centre, m_nPreparedAngle);
      return 1;
    }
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
  PlayMetaFileRecord(hdc, table, record, (UINT)objects);
  return 1;
}
