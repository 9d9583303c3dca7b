/*
 * Shows one picture in a turnable page frame and keeps its source in step with that frame. A name
 * goes through ResolveImageName, which may rewrite it and sets the format code, then through
 * CreateImageSource, which makes the metafile or raster source the frame owns as m_pImage. DrawEx
 * turns the frame's corners, clips to them and lets the source draw inside their bounds. That
 * outline is cached between draws; mirroring, copying and importing clear the cache and hand the
 * frame to the source again. Without a source, DrawEx falls back to a placeholder, a month grid or
 * the plain base frame.
 */
#include "drawimage.h"

#include <string.h>

#include <memory>

#include "clippack.h"
#include "drawrect.h"
#include "dtppage.h"
#include "metapic.h"
#include "rasterpic.h"

// The schema number stays 0 because Serialize tells record layouts apart by its own version word;
// another number would make MFC refuse records stored under 0.
IMPLEMENT_SERIAL(CDrawImage, CGraphObj, 0)

const char kMetaPackData[] = "PACKCWM.DAT";
const char kMetaPackIndex[] = "CWMIDX.DAT";

namespace {

// Bitmaps of the program: the markers of empty frames and the page frame's band.
constexpr int kClipArtMarker = 161;  // 23 x 21
constexpr int kImportMarker = 175;   // 24 x 24
constexpr int kBandPattern = 244;    // 8 x 8

constexpr COLORREF kLabelCellLine = RGB(192, 192, 192);
constexpr DWORD kPlaceableKey = 0x9AC6CDD7;
constexpr int kPlaceableHeaderBytes = 22;

// A path whose attributes cannot be read counts as missing, and a folder does not count as a file.
BOOL FileExists(LPCSTR lpszPath) {
  DWORD attributes = GetFileAttributesA(lpszPath);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The text after the last backslash (the whole text without one).
CString FileNamePart(const CString& path) { return path.Mid(path.ReverseFind('\\') + 1); }

// Works on its own copy, cut at the first dot rather than the last, so "nul.tar.gz" becomes "NUL"
// and matches. Blanks go after the cut, which turns "COM1 .bmp" into "COM1".
BOOL IsReservedDeviceName(CString name) {
  // Windows ignores an extension and trailing blanks and dots after a device name.
  int dot = name.Find('.');
  if (dot >= 0) name = name.Left(dot);
  name.TrimRight(" ");
  name.MakeUpper();
  static const char* const kFixed[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  for (const char* fixed : kFixed)
    if (name == fixed) return TRUE;
  // The length test keeps "COM10" an ordinary name, and the digit test does the same for "COM0".
  if (name.GetLength() == 4 && (name.Left(3) == "COM" || name.Left(3) == "LPT") && name[3] >= '1' && name[3] <= '9')
    return TRUE;
  return FALSE;
}

// The product is formed in 64 bits, so two large LONGs cannot overflow it. The fraction is
// dropped: 100 * 2 / 3 gives 66, where MulDiv would round to 67. A zero divisor gives 0.
LONG TruncatedMulDiv(LONG a, LONG b, LONG c) { return c == 0 ? 0 : (LONG)((long long)a * b / c); }

}  // namespace

BOOL IsOpenablePictureName(LPCSTR lpszName) {
  if (lpszName == nullptr) return FALSE;
  CString name(lpszName);
  // Slashes are turned first so that "//./COM1" meets the same prefix test as its backslash form.
  name.Replace('/', '\\');
  if (name.Left(4) == "\\\\.\\" || name.Left(4) == "\\\\?\\") return FALSE;
  // A device name in the last part of a path opens the device, wherever the
  // folder points.
  int colon = name.ReverseFind(':');
  // A colon behind the last backslash belongs to a drive-relative name: "C:NUL" leaves "NUL" to
  // test. In "C:\PIC\A.BMP" the colon comes earlier, so the text after the last backslash is
  // taken.
  CString last = FileNamePart(colon > name.ReverseFind('\\') ? name.Mid(colon + 1) : name);
  return !IsReservedDeviceName(last);
}

BOOL IsPlaceableMetafile(LPCSTR lpszPath, ImageSourceInfo* pInfo) {
  // Sharing both reading and writing lets the header be read while another program holds the file
  // open.
  HANDLE file = CreateFileA(lpszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  BYTE header[kPlaceableHeaderBytes];
  DWORD got = 0;
  BOOL read = ReadFile(file, header, sizeof header, &got, nullptr);
  CloseHandle(file);
  if (!read || got != sizeof header) return FALSE;
  // The key is put together from single bytes, lowest first, so neither the alignment nor the
  // padding of a header structure matters.
  DWORD key = (DWORD)header[0] | (DWORD)header[1] << 8 | (DWORD)header[2] << 16 | (DWORD)header[3] << 24;
  if (key != kPlaceableKey) return FALSE;
  WORD sum = 0;
  // The checksum is the XOR of the first ten 16-bit words, bytes 0 to 19, and must equal the word
  // at byte 20. The caller's info is written only after both tests pass.
  for (int i = 0; i < 10; i++) sum ^= (WORD)(header[2 * i] | header[2 * i + 1] << 8);
  if (sum != (WORD)(header[20] | header[21] << 8)) return FALSE;
  if (pInfo != nullptr) pInfo->Format = MetaFileFormatCode;
  return TRUE;
}

// The search order is pack member, file as named, then program folder, so a pack member wins over
// a disk file of the same name. Callers must test for exactly 1, because failures come back as
// zero or negative codes.
int ResolveImageName(CString& name, ImageSourceInfo* pInfo) {
  if (name.IsEmpty()) return 0;
  if (!IsOpenablePictureName(name)) return IMG_ERR_INVALID_FILENAME;
  CString folder = ProgramFolder();
  {
    // The inner block ends the pack object's life before the search goes on to the disk.
    CMetaFilePack pack(folder + kMetaPackData, folder + kMetaPackIndex);
    if (pack.FindMember(name) != 0) {
      pInfo->Format = MetaFileFormatCode;
      return 1;
    }
  }
  if (!FileExists(name)) {
    // For a missing "D:\OLD\CAT.BMP" this tries CAT.BMP beside the program. The folder text is
    // joined without a separator, so ProgramFolder has to supply the trailing backslash.
    name = folder + FileNamePart(name);
    if (!FileExists(name)) return IMG_ERR_FILE_NOT_FOUND;
  }
  // Placeable metafiles are recognised here first, which gives them the metafile code without
  // asking the imaging library.
  if (IsPlaceableMetafile(name, pInfo)) return 1;
  return ImgGetFileInfo(name, pInfo, 0, nullptr);
}

// The name must already be resolved and the format code set, since that code alone picks the class
// tried first. The caller owns the returned source.
CImage* CreateImageSource(CString& name, ImageSourceInfo* pInfo, int nLoadOption, BOOL bCacheable) {
  CImage* pSource;
  if (pInfo->Format == MetaFileFormatCode) {
    CMetaFile* pMeta = new CMetaFile(name, nLoadOption, bCacheable);
    // Only an opened metafile can tell what it holds, so it is loaded first and given up again
    // when the raster source has to take over.
    if (pMeta->IsRasterOnly()) {
      // Text and bitmaps in a metafile cannot be turned record by record.
      delete pMeta;
      pSource = new CLeadTool(name, nLoadOption, bCacheable);
    } else {
      pSource = pMeta;
    }
  } else {
    pSource = new CLeadTool(name, nLoadOption, bCacheable);
  }
  if (!pSource->IsLoaded()) {
    delete pSource;
    return nullptr;
  }
  return pSource;
}

CString ImportFolderOf(const CString& path, int nFileOffset) {
  int n = nFileOffset;
  if (n < 0) n = 0;
  if (n > path.GetLength()) n = path.GetLength();
  // With C:\PIC\A.BMP and offset 7, the character before the offset is a backslash and n drops to
  // 6. With C:\A.BMP and offset 3 the test n > 3 fails, so the root keeps its backslash.
  if (n > 3 && path[n - 1] == '\\') n--;
  return path.Left(n);
}

// ---- construction

CDrawImage::CDrawImage() : CDrawImage(nullptr, FALSE, 0) {}

CDrawImage::CDrawImage(const RECT* pRect, BOOL bLabelCell, int nCellShape) : CGraphObj(pRect) {
  InitFields(bLabelCell, nCellShape);
}

CDrawImage::CDrawImage(const RECT* pRect, const CString& name, int nLoadOption, BOOL bLabelCell, int nCellShape,
                       BOOL bCacheable)
    : CGraphObj(pRect) {
  InitFields(bLabelCell, nCellShape);
  m_nLoadOption = nLoadOption;
  // ResolveImageName may rewrite the name it is given, so it gets a copy. If resolving or loading
  // fails, the frame simply stays empty.
  CString copy = name;
  ImageSourceInfo info = {};
  if (ResolveImageName(copy, &info) == 1) m_pImage = CreateImageSource(copy, &info, nLoadOption, bCacheable);
}

void CDrawImage::InitFields(BOOL bLabelCell, int nCellShape) {
  m_nFrameKind = kFrameClipArt;
  m_bGeometryChanged = FALSE;
  m_nRecordVersion = 4;
  m_nCellShape = nCellShape;
  m_bLabelCell = bLabelCell;
  m_bMirrored = FALSE;
  m_bFlipped = FALSE;
  // Set without deleting, which is right only during construction; on a frame already in use this
  // would leak the source.
  m_pImage = nullptr;
  m_nPictureKind = 0;
  m_nLoadOption = 0;
  m_bFit = !bLabelCell;
  m_nFilterIndex = 0;
  memset(m_outline, 0, sizeof m_outline);
  m_rectOutlineBounds.SetRectEmpty();
  ClearCaches();
  if (bLabelCell) {
    m_lineStyle.nPenStyle = kPenSolid;
    m_lineStyle.crColor = kLabelCellLine;
  }
  m_fillStyle.nBrushStyle = kBrushNone;
}

CDrawImage::~CDrawImage() { delete m_pImage; }

// A null m_rectCached is the mark DrawEx looks for: the next draw then rebuilds the outline and
// passes the angle to the source. The old outline points may stay, as they are overwritten before
// use.
void CDrawImage::ClearCaches() {
  m_rectCached.SetRectEmpty();
  m_nCachedAngle = 0;
}

void CDrawImage::SetLabelCell(int nCellShape) {
  m_bLabelCell = TRUE;
  m_nCellShape = nCellShape;
  m_lineStyle.nPenStyle = kPenSolid;
  m_lineStyle.crColor = kLabelCellLine;
  m_bFit = FALSE;
}

BOOL CDrawImage::HasRasterSource() const { return dynamic_cast<CLeadTool*>(m_pImage) != nullptr; }

// Copies through the concrete class, because the copy constructors belong to the two source types.
// A copy that did not load is deleted and reported as null, like an empty source; otherwise the
// caller owns the result.
CImage* CDrawImage::DuplicateImage(CImage* pSource) {
  if (pSource == nullptr) return nullptr;
  CImage* pCopy = nullptr;
  if (CMetaFile* pMeta = dynamic_cast<CMetaFile*>(pSource))
    pCopy = new CMetaFile(*pMeta);
  else if (CLeadTool* pRaster = dynamic_cast<CLeadTool*>(pSource))
    pCopy = new CLeadTool(*pRaster);
  if (pCopy != nullptr && !pCopy->IsLoaded()) {
    delete pCopy;
    pCopy = nullptr;
  }
  return pCopy;
}

// ---- the record

void CDrawImage::Serialize(CArchive& ar) {
  CGraphObj::Serialize(ar);
  if (ar.IsStoring()) {
    // Ordinary frames are written as version 3 and so carry no label fields. The reader below must
    // take the fields in exactly this order.
    WORD version = m_bLabelCell ? (WORD)m_nRecordVersion : (WORD)3;
    ar << version << m_strName << (WORD)m_bMirrored << (WORD)m_bFlipped << (WORD)m_nPictureKind
       << (WORD)m_nFrameKind << m_strCategory << (WORD)m_nLoadOption;
    if (version >= 4) ar << (WORD)m_bLabelCell << (WORD)m_nCellShape;
    return;
  }
  WORD version, mirrored, flipped, pictureKind;
  ar >> version >> m_strName >> mirrored >> flipped >> pictureKind;
  m_bMirrored = mirrored;
  m_bFlipped = flipped;
  m_nPictureKind = pictureKind;
  WORD value;
  // Each version adds fields to the one before. A version 1 record ends after the frame kind, so
  // category and load option keep the values the object already has.
  if (version >= 1) {
    ar >> value;
    m_nFrameKind = value;
  }
  if (version >= 2) ar >> m_strCategory;
  if (version >= 3) {
    ar >> value;
    m_nLoadOption = value;
  }
  m_bLabelCell = FALSE;
  m_nCellShape = 0;
  if (version >= 4) {
    WORD labelCell, cellShape;
    ar >> labelCell >> cellShape;
    // The shape picks a drawer: anything else is a damaged record.
    if (cellShape >= kLabelCellShapeCount) AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
    // Assigned only after the range check, so a rejected shape never reaches the drawing code.
    // WORD is unsigned, which is why no test for negative values is needed.
    m_bLabelCell = labelCell;
    m_nCellShape = cellShape;
  }

  ClearCaches();
  // The object may already hold a source. Clearing the pointer right after the delete keeps a
  // failed reopening from leaving it dangling.
  delete m_pImage;
  m_pImage = nullptr;
  // The name is resolved on a copy, so a fallback path found on this machine does not replace the
  // stored name.
  CString copy = m_strName;
  ImageSourceInfo info = {};
  if (ResolveImageName(copy, &info) == 1) m_pImage = CreateImageSource(copy, &info, m_nLoadOption, TRUE);
  if (m_pImage != nullptr) {
    // A picture both flipped and mirrored toggles twice and ends upright. That is correct, because
    // Mirror puts the half turn of a horizontal mirror into m_nAngle, not into the source.
    if (m_bFlipped) m_pImage->ToggleFlip();
    if (m_bMirrored) m_pImage->ToggleFlip();
    m_pImage->SetDisplaySize(&m_rect);
  }
  m_bFit = FALSE;
}

// ---- drawing

void CDrawImage::Draw(CDC* pDC, CDtpViewBase* pView, BOOL bFlag) { DrawEx(pDC, pView, bFlag, kAlignCentre, TRUE); }

// Paints from back to front: cell fill or base frame, then the picture, then the cell's outline.
// The order keeps the picture from covering the outline.
void CDrawImage::DrawEx(CDC* pDC, CDtpViewBase* pView, BOOL bFlag, int nAlignment, BOOL bStretch) {
  const BOOL printing = pDC->IsPrinting();
  // Empty frames differ on paper: the month grid and the backdrop are still drawn, while
  // placeholders appear only on screen. An empty label cell goes on below, because its shape must
  // still be painted.
  if (m_pImage == nullptr && !m_bLabelCell) {
    if (m_nPictureKind == kPictureCalendarGrid)
      DrawEmptyMonthGrid(pDC, NormalizedRect(m_rect));
    else if (m_nFrameKind == kFrameBackdrop)
      CGraphObj::Draw(pDC, pView, bFlag);
    else if (!printing)
      DrawPlaceholder(pDC);
    return;
  }

  std::unique_ptr<CDrawRect> cell;
  if (m_bLabelCell) {
    // The cell's own shape paints its fill under the picture.
    CRect r = NormalizedRect(m_rect);
    // The corner radius is a third of the shorter side: a 90 by 60 cell gets 20.
    int radius = (r.Width() < r.Height() ? r.Width() : r.Height()) / 3;
    cell.reset(new CDrawRect(&r, m_nCellShape, radius, radius, 0.25f));
    cell->m_lineStyle = m_lineStyle;
    cell->m_fillStyle = m_fillStyle;
    // The first pass fills without an edge; the outline follows at the end with the pen chosen
    // there.
    cell->m_lineStyle.nPenStyle = kPenNull;
    cell->Draw(pDC, pView, bFlag);
  } else {
    CGraphObj::Draw(pDC, pView, bFlag);
  }

  if (m_pImage != nullptr) {
    HDC hDC = pDC->m_hDC;
    const int saved = SaveDC(hDC);
    BOOL fresh = FALSE;
    // The cached outline is reused only if size and angle are unchanged and no rebuild was asked
    // for. The null test is needed as well, since a frame of zero size would otherwise match a
    // cleared cache.
    if (m_rect.Width() == m_rectCached.Width() && m_rect.Height() == m_rectCached.Height() &&
        !m_rectCached.IsRectNull() && m_nAngle == m_nCachedAngle && !m_bGeometryChanged) {
      // The frame only moved: the outline moves with it.
      const int dx = m_rect.left - m_rectCached.left, dy = m_rect.top - m_rectCached.top;
      for (POINT& p : m_outline) {
        p.x += dx;
        p.y += dy;
      }
      m_rectOutlineBounds.OffsetRect(dx, dy);
      m_rectCached = m_rect;
    } else {
      GetRectCorners(m_rect, m_outline);
      RotatePoints(m_outline, 4, GetRectCenter(m_rect), m_nAngle);
      m_rectOutlineBounds = BoundsOfPoints(m_outline, 4);
      m_rectCached = m_rect;
      m_bGeometryChanged = FALSE;
      fresh = TRUE;
    }
    m_nCachedAngle = m_nAngle;

    // Clipped to the turned frame, inside what the DC already clips to.
    POINT device[4];
    memcpy(device, m_outline, sizeof device);
    // GDI regions are in device units, so the corners are converted on a copy and the cached
    // outline stays in page units.
    pDC->LPtoDP(device, 4);
    HRGN outline = CreatePolygonRgn(device, 4, WINDING);
    if (outline != nullptr) {
      // The DC takes a copy of the region, so it can be deleted at once. RGN_AND narrows the
      // existing clip instead of replacing it.
      ExtSelectClipRgn(hDC, outline, RGN_AND);
      DeleteObject(outline);
    }

    if (fresh) m_pImage->SetRotation(m_nAngle);
    RECT bounds = m_rectOutlineBounds;
    if (HasRasterSource()) {
      BOOL stretch = bStretch;
      int fit = LabelFit();
      // A label's own fit setting overrides bStretch: 0 keeps the proportions, 1 fills the bounds.
      // With -1 the caller's choice stands, and if that is to stretch, the source keeps the
      // stretch and size it was last given.
      if (fit >= 0) {
        stretch = fit;
        m_pImage->SetStretch(stretch);
        m_pImage->SetDisplaySize(&bounds);
      }
      if (!stretch) {
        m_pImage->SetStretch(FALSE);
        m_pImage->SetDisplaySize(&bounds);
      }
      m_pImage->DrawAligned(pDC, &bounds, nAlignment);
    } else {
      m_pImage->Draw(pDC, &bounds);
    }
    // Also takes the picture's clip off again, which would otherwise cut the cell outline drawn
    // next.
    RestoreDC(hDC, saved);
  }

  if (cell) {
    // The cell's outline on top of the picture; on paper only when cut lines are asked for.
    cell->m_fillStyle.nBrushStyle = kBrushNone;
    // Printing without a view counts as no cut lines.
    if (printing && (pView == nullptr || !pView->IsCutLineOn()))
      cell->m_lineStyle.nPenStyle = kPenNull;
    else
      cell->m_lineStyle = m_lineStyle;
    cell->Draw(pDC, pView, bFlag);
  }
}

// The rectangle serves both as clip region, in device units, and as picture area, in logical
// units, so the DC's mapping must make the two agree. The anisotropic mode stays set afterwards.
void CDrawImage::DrawPreview(CDC* pDC, RECT* pRect, BOOL bStretch, int nAlignment) {
  if (m_pImage == nullptr) return;
  HDC hDC = pDC->m_hDC;
  SetMapMode(hDC, MM_ANISOTROPIC);
  HRGN clip = CreateRectRgnIndirect(pRect);
  SelectClipRgn(hDC, clip);
  if (clip != nullptr) DeleteObject(clip);
  RECT rect = *pRect;
  m_pImage->SetStretch(bStretch);
  m_pImage->SetDisplaySize(&rect);
  m_pImage->SetRotation(0);
  m_pImage->DrawAligned(pDC, &rect, nAlignment);
  // The source is shared with DrawEx, which does not switch stretching on by itself in the
  // ordinary case, so it is switched back on here.
  m_pImage->SetStretch(TRUE);
  SelectClipRgn(hDC, nullptr);
}

void CDrawImage::DrawPlaceholder(CDC* pDC) {
  HDC hDC = pDC->m_hDC;
  if (m_nFrameKind == kFramePageFrame) {
    // A band of the shading pattern inside the border, as wide as half a new object.
    CRect outer = NormalizedRect(m_rect);
    outer.left += 1;
    outer.InflateRect(-2, -2);
    CRect inner = NormalizedRect(m_rect);
    inner.InflateRect(-kDefaultObjectSize / 2, -kDefaultObjectSize / 2);
    // The outer edge lies 3 units in from the left and 2 from the other sides: a 200 by 100 frame
    // at the origin gives 3, 2, 198, 98. A frame too small for that draws nothing.
    if (outer.left >= outer.right || outer.top >= outer.bottom) return;
    pDC->LPtoDP(&outer);
    // A mapping whose y axis points up swaps top and bottom in the conversion, so the sides are
    // put in order again.
    outer.NormalizeRect();
    HRGN band = CreateRectRgnIndirect(&outer);
    if (band == nullptr) return;
    // If the frame is too small to leave a hole, the band fills the whole outer area.
    if (inner.left < inner.right && inner.top < inner.bottom) {
      pDC->LPtoDP(&inner);
      inner.NormalizeRect();
      HRGN hole = CreateRectRgnIndirect(&inner);
      if (hole != nullptr) {
        CombineRgn(band, band, hole, RGN_DIFF);
        DeleteObject(hole);
      }
    }
    HBITMAP pattern = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kBandPattern));
    HBRUSH brush = pattern != nullptr ? CreatePatternBrush(pattern) : nullptr;
    if (brush != nullptr) {
      // The region is in device units: fill it with device units as the mapping.
      const int saved = SaveDC(hDC);
      SetMapMode(hDC, MM_TEXT);
      SetWindowOrgEx(hDC, 0, 0, nullptr);
      SetViewportOrgEx(hDC, 0, 0, nullptr);
      FillRgn(hDC, band, brush);
      RestoreDC(hDC, saved);
      DeleteObject(brush);
    }
    if (pattern != nullptr) DeleteObject(pattern);
    DeleteObject(band);
    return;
  }

  CGraphObj::DrawPlaceholder(pDC);
  const int markerId = m_nFrameKind == kFrameImport ? kImportMarker : kClipArtMarker;
  HBITMAP marker = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(markerId));
  if (marker == nullptr) return;
  BITMAP info = {};
  GetObjectA(marker, sizeof info, &info);
  POINT centre = m_ptCentre;
  // The centre must be converted while the page mapping is still in force; after the switch to
  // MM_TEXT it would land elsewhere.
  pDC->LPtoDP(&centre, 1);
  const int saved = SaveDC(hDC);
  SetMapMode(hDC, MM_TEXT);
  SetWindowOrgEx(hDC, 0, 0, nullptr);
  SetViewportOrgEx(hDC, 0, 0, nullptr);
  HDC memory = CreateCompatibleDC(hDC);
  if (memory != nullptr) {
    HGDIOBJ old = SelectObject(memory, marker);
    // Centred with whole pixels: the 23 by 21 marker starts 11 left of and 10 above the centre.
    BitBlt(hDC, centre.x - info.bmWidth / 2, centre.y - info.bmHeight / 2, info.bmWidth, info.bmHeight, memory, 0, 0,
           SRCCOPY);
    // The marker has to leave the memory DC first, as GDI does not delete a bitmap that is still
    // selected.
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  RestoreDC(hDC, saved);
  DeleteObject(marker);
}

void DrawEmptyMonthGrid(CDC* pDC, const RECT& rect) {
  HDC hDC = pDC->m_hDC;
  const int left = rect.left, top = rect.top, right = rect.right;
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  const int header = h / 19;
  const int rowHeight = (18 * (h / 19)) / 6;
  const int columnWidth = w / 7;
  const int px = columnWidth / 10, py = rowHeight / 10;
  const int innerWidth = columnWidth - 2 * px;
  const int third = (rowHeight - 2 * py) / 3;
  // Built from the rounded parts, so it can fall short of rowHeight: for a height of 361, header
  // is 19, rowHeight 57, py 5 and third 15, which gives a step of 55.
  const int rowStep = 3 * third + 2 * py;
  HGDIOBJ oldPen = SelectObject(hDC, GetStockObject(BLACK_PEN));
  MoveToEx(hDC, left, top, nullptr);
  LineTo(hDC, right, top);
  MoveToEx(hDC, left, top + header, nullptr);
  LineTo(hDC, right, top + header);
  for (int k = 0; k <= 7; k++) {
    MoveToEx(hDC, left + k * columnWidth, top, nullptr);
    LineTo(hDC, left + k * columnWidth, top + header);
  }
  const int weekTop = top + header + py;
  for (int r = 0; r < 7; r++) {
    MoveToEx(hDC, left, weekTop + r * rowStep, nullptr);
    LineTo(hDC, right, weekTop + r * rowStep);
  }
  for (int k = 0; k <= 7; k++) {
    // The sum equals columnWidth, so these verticals continue those of the header strip.
    const int x = left + k * (innerWidth + 2 * px);
    MoveToEx(hDC, x, weekTop, nullptr);
    LineTo(hDC, x, weekTop + 6 * rowStep);
  }
  SelectObject(hDC, oldPen);
}

BOOL CDrawImage::HitTestPicture(RECT* pRect, POINT* pPoint) {
  // An empty frame counts as hit anywhere, so it can still be picked without pixels to test.
  if (m_pImage == nullptr) return TRUE;
  return m_pImage->HitTestPixel(pRect, pPoint);
}

BOOL CDrawImage::HitTestPicture(POINT point) {
  CRect rect = NormalizedRect(m_rect);
  return HitTestPicture(&rect, &point);
}

// ---- editing

void CDrawImage::Mirror(POINT, BOOL bHorizontal) {
  if (bHorizontal) {
    const int turned = m_nAngle + 180;
    // Keeps an angle of 0 to 359 in that range: 90 becomes 270, and 270 becomes 90.
    m_nAngle = turned > 359 ? m_nAngle - 180 : turned;
  }
  if (m_pImage != nullptr) m_pImage->ToggleFlip();
  if (bHorizontal)
    m_bMirrored = m_bMirrored ? FALSE : TRUE;
  else
    m_bFlipped = m_bFlipped ? FALSE : TRUE;
  ClearCaches();
  if (m_pImage != nullptr) m_pImage->SetDisplaySize(&m_rect);
}

void CDrawImage::MoveHandleTo(int nHandle, CPoint point, CDtpViewBase* pView) {
  if (m_nFrameKind == kFrameBackdrop || m_nFrameKind == kFramePageFrame || IsLocked()) return;
  POINT c = GetRectCenter(m_rect);
  POINT turned = point;
  // The pointer is turned back by the frame's angle, so it can be compared with the sides of the
  // unturned m_rect.
  RotatePoints(&turned, 1, c, -m_nAngle);
  CPoint p(turned);
  CRect limits = m_rect;
  limits.DeflateRect(1, 1);
  ClampHandlePoint(pView, nHandle, p);
  CRect frame = m_rect;
  // Corner drags keep the proportions of the frame as the drag began.
  int w = m_rectSaved2.Width(), h = m_rectSaved2.Height();
  if (w <= 0 || h <= 0) {
    w = m_rect.Width();
    h = m_rect.Height();
  }
  const BOOL proportional = w > 0 && h > 0;
  const int gap = kMinHandleExtent;
  switch (nHandle) {
    // The side handles 2, 4, 6 and 8 move one side each and stop a minimum gap short of the
    // opposite one, so the frame cannot turn inside out.
    case 2: frame.top = p.y < limits.bottom - gap ? p.y : limits.bottom - gap; break;
    case 4: frame.left = p.x < limits.right - gap ? p.x : limits.right - gap; break;
    case 6: frame.bottom = p.y > limits.top + gap ? p.y : limits.top + gap; break;
    case 8: frame.right = p.x > limits.left + gap ? p.x : limits.left + gap; break;
    // At a corner only the pointer's x counts and the height follows from the width: if the drag
    // began at 200 by 100, a width of 300 gives a height of 150.
    case 1:
      frame.right = p.x > limits.left + gap ? p.x : limits.left + gap;
      if (proportional) frame.top = frame.bottom - MulDiv(frame.Width(), h, w);
      break;
    case 3:
      frame.left = p.x < limits.right - gap ? p.x : limits.right - gap;
      if (proportional) frame.top = frame.bottom - MulDiv(frame.Width(), h, w);
      break;
    case 5:
      frame.left = p.x < limits.right - gap ? p.x : limits.right - gap;
      if (proportional) frame.bottom = frame.top + MulDiv(frame.Width(), h, w);
      break;
    case 7:
      frame.right = p.x > limits.left + gap ? p.x : limits.left + gap;
      if (proportional) frame.bottom = frame.top + MulDiv(frame.Width(), h, w);
      break;
    default:
      return;
  }
  if (pView != nullptr) frame = ClampRectToPage(pView, frame);
  // Passes the centre from before the resize, the same point the pointer was turned about.
  SetTrackingRect(frame, pView, c);
}

void CDrawImage::InvalidateMove(CDtpViewBase* pView, BOOL bResized) {
  if (bResized) RecenterRotation();
  CGraphObj::InvalidateMove(pView, bResized);
  // The source gets the frame last, after recentring and the base class have done their work on
  // it.
  if (m_pImage != nullptr) m_pImage->SetDisplaySize(&m_rect);
}

// Leaves out the source, the frame rectangle and the label fields, which the callers set
// themselves.
void CDrawImage::CopyPictureFields(const CDrawImage& src) {
  m_lineStyle = src.m_lineStyle;
  m_fillStyle = src.m_fillStyle;
  m_nAngle = src.m_nAngle;
  m_bMirrored = src.m_bMirrored;
  m_bFlipped = src.m_bFlipped;
  m_nFrameKind = src.m_nFrameKind;
  m_nPictureKind = src.m_nPictureKind;
  m_strCategory = src.m_strCategory;
  m_nLoadOption = src.m_nLoadOption;
  m_bFit = src.m_bFit;
  m_strName = src.m_strName;
  ClearCaches();
}

void CDrawImage::CopyAttributes(CDtpObj* pOther) {
  CDrawImage* pSource = dynamic_cast<CDrawImage*>(pOther);
  // Copying from itself must stop here: the source would be deleted below and then duplicated from
  // the freed pointer.
  if (pSource == nullptr || pSource == this) return;
  CopyPictureFields(*pSource);
  m_bLabelCell = pSource->m_bLabelCell;
  m_nCellShape = pSource->m_nCellShape;
  m_ptCentre = GetRectCenter(m_rect);
  delete m_pImage;
  m_pImage = nullptr;
  if (!m_strName.IsEmpty()) m_pImage = DuplicateImage(pSource->m_pImage);
  if (m_pImage != nullptr) m_pImage->SetDisplaySize(&m_rect);
}

CDtpObj* CDrawImage::Clone(CDtpPage* pPage) {
  CDrawImage* pClone = new CDrawImage(&m_rect, FALSE, 0);
  FillClone(pClone);
  // The page receives the clone only once it is filled. Without a page, the caller holds the only
  // pointer to it.
  if (pPage != nullptr) pPage->AddObject(pClone);
  return pClone;
}

void CDrawImage::FillClone(CDrawImage* pClone) {
  pClone->CopyPictureFields(*this);
  pClone->m_ptCentre = m_ptCentre;
  // The clone needs its own copy, because each frame deletes its source in the destructor.
  pClone->m_pImage = DuplicateImage(m_pImage);
  if (pClone->m_pImage != nullptr) pClone->m_pImage->SetDisplaySize(&pClone->m_rect);
  pClone->m_bLabelCell = m_bLabelCell;
  pClone->m_nCellShape = m_nCellShape;
}

void CDrawImage::TakeFrameFrom(const CDrawImage& other) {
  if (m_rect == other.m_rect && m_ptCentre == other.m_ptCentre) return;
  // Called while m_rect still holds the old place, so that the area being left is repainted.
  Invalidate();
  m_rect = other.m_rect;
  m_rectSaved = m_rect;
  m_ptCentre = other.m_ptCentre;
  ClearCaches();
  if (m_pImage != nullptr) m_pImage->SetDisplaySize(&m_rect);
}

// Needs a loaded picture. The longer side leads and is raised to the default size if smaller: a
// 400 by 300 picture in a frame left 200 wide gets a height of 150. A square picture goes by its
// height.
void CDrawImage::FitFrameToPicture() {
  const LONG w = m_pImage->GetWidth(), h = m_pImage->GetHeight();
  if (w <= 0 || h <= 0) return;
  CRect& r = m_rect;
  if (w > h) {
    if (r.right - r.left < kDefaultObjectSize) r.right = r.left + kDefaultObjectSize;
    r.bottom = r.top + TruncatedMulDiv(r.right - r.left, h, w);
  } else {
    if (r.bottom - r.top < kDefaultObjectSize) r.bottom = r.top + kDefaultObjectSize;
    r.right = r.left + TruncatedMulDiv(r.bottom - r.top, w, h);
  }
}

// m_strName must already hold the new name and m_pImage the new source. Case is ignored in the
// comparison. For another picture the mirror's half turn is taken back, so 270 becomes 90; for the
// same one, the fresh source is flipped again.
void CDrawImage::ReapplyPicture(const CString& oldName) {
  CString before = oldName, after = m_strName;
  before.MakeUpper();
  after.MakeUpper();
  if (before != after) {
    if (m_bMirrored) {
      m_bMirrored = FALSE;
      m_nAngle = (m_nAngle + 180) % 360;
    }
    m_bFlipped = FALSE;
  } else if (m_pImage != nullptr) {
    if (m_bFlipped) m_pImage->ToggleFlip();
    if (m_bMirrored) m_pImage->ToggleFlip();
  }
}

BOOL CDrawImage::ImportPicture(const CString& name) {
  CString path = name;
  ImageSourceInfo info = {};
  if (ResolveImageName(path, &info) != 1) return FALSE;
  // The new source is made before the old one is deleted, so a failure up to here leaves the frame
  // as it was.
  CImage* pSource = CreateImageSource(path, &info, m_nLoadOption, TRUE);
  if (pSource == nullptr) return FALSE;
  delete m_pImage;
  m_pImage = nullptr;
  Invalidate();

  // The picture fits inside the old frame, centred on it.
  const CRect old = m_rect;
  CRect r = m_rect;
  const LONG w = pSource->GetWidth(), h = pSource->GetHeight();
  const LONG frameW = r.right - r.left, frameH = r.bottom - r.top;
  if (w > 0 && h > 0 && frameW != 0 && frameH != 0) {
    // The tighter direction decides. A 400 by 200 picture in a 100 by 100 frame compares 4 with 2,
    // keeps the width and gets a height of 50; the shift below then moves it down by 25.
    if ((float)w / (float)frameW > (float)h / (float)frameH)
      r.bottom = r.top + TruncatedMulDiv(frameW, h, w);
    else
      r.right = r.left + TruncatedMulDiv(frameH, w, h);
  }
  const POINT oldCentre = GetRectCenter(old), newCentre = GetRectCenter(r);
  r.OffsetRect(oldCentre.x - newCentre.x, oldCentre.y - newCentre.y);

  m_rect = r;
  m_rectSaved = r;
  m_ptCentre = GetRectCenter(r);
  pSource->SetDisplaySize(&m_rect);
  m_pImage = pSource;
  // Keeps the name as given, not the path it was resolved to.
  m_strName = name;
  m_strCategory = "IMPORT";
  if (m_bMirrored) {
    m_bMirrored = FALSE;
    m_nAngle = (m_nAngle + 180) % 360;
  }
  m_bFlipped = FALSE;
  m_bGeometryChanged = TRUE;
  ClearCaches();
  Invalidate();
  return TRUE;
}
