/*
 * Reads a BMP file into two heap blocks, one for everything between the file header and the pixels
 * and one for the pixels, and draws or saves the picture from them. Both loading calls go through
 * ReadBmp, which reports trouble by throwing; they turn that into a return value and an empty
 * object. The preview control renders the loaded picture once into a memory bitmap, scaled by the
 * ratio of control to screen, and later paints copy from that bitmap. A resized control therefore
 * keeps the old scale until the next load.
 */
#include "dib.h"

#include <new>

IMPLEMENT_SERIAL(CDib, CObject, 0)

namespace {

const WORD kBmpType = 0x4D42;  // "BM"
const DWORD kFileHeaderSize = 14;
const DWORD kInfoHeaderSize = 40;
const DWORD kBitfieldMasksSize = 12;

// Bytes of one uncompressed row: bit count x width, rounded up to whole DWORDs.
ULONGLONG RowBytes(ULONGLONG nBitCount, ULONGLONG nWidth) {
  ULONGLONG nBits = nBitCount * nWidth;
  // Five pixels of 24 bits are 120 bits: 3 whole DWORDs and 24 bits over, so 4 DWORDs or 16 bytes.
  return ((nBits >> 5) + ((nBits & 31) != 0 ? 1 : 0)) * 4;
}

// The colour-table entries a header announces.
int ColorsOf(const BITMAPINFOHEADER& bih) {
  // A stated count wins over the bit depth, so an 8-bit picture may carry only 16 entries. A count
  // too large for an int gives -1, which ReadBmp refuses.
  if (bih.biClrUsed != 0) return bih.biClrUsed > 0x7FFFFFFFu ? -1 : (int)bih.biClrUsed;
  switch (bih.biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

void ReadExactly(CFile& file, void* pBuf, DWORD nBytes) {
  // CFile::Read reports the end of the file by a short count, not by an exception, so the throw
  // here spares the callers a check of their own.
  if (file.Read(pBuf, nBytes) != nBytes) AfxThrowFileException(CFileException::endOfFile);
}

}  // namespace

CDib::CDib()
    : m_pColors(nullptr),
      m_pBits(nullptr),
      m_pHeader(nullptr),
      m_bOwnHeader(0),
      m_bOwnBits(0),
      m_dwBitsSize(0),
      m_nColors(0),
      m_hPalette(nullptr),
      m_dwHeaderSize(0) {}

CDib::~CDib() { Free(); }

// Deletes only the blocks the flags mark as owned. m_pColors points into the header block and is
// just reset. Everything returns to the constructor's state, so a second call does nothing.
void CDib::Free() {
  if (m_bOwnBits) delete[] m_pBits;
  if (m_bOwnHeader) delete[] m_pHeader;
  if (m_hPalette != nullptr) ::DeleteObject(m_hPalette);
  m_pColors = nullptr;
  m_pBits = nullptr;
  m_pHeader = nullptr;
  m_bOwnHeader = 0;
  m_bOwnBits = 0;
  m_dwBitsSize = 0;
  m_nColors = 0;
  m_hPalette = nullptr;
  m_dwHeaderSize = 0;
}

BOOL CDib::LoadBmp(CFile& file) {
  if (LoadBmpQuietly(file)) return TRUE;
  AfxMessageBox("Read error", MB_OK);
  return FALSE;
}

BOOL CDib::LoadBmpQuietly(CFile& file) {
  try {
    ReadBmp(file);
    return TRUE;
  } catch (CException* e) {
    // MFC throws its exceptions by pointer, and whoever catches one has to release it.
    e->Delete();
  } catch (std::bad_alloc&) {
  }
  // ReadBmp stores its pointers as it goes, so a failure halfway leaves a header or palette behind
  // that must be dropped here.
  Free();
  return FALSE;
}

// Every size in the headers is checked against the others and against what is
// left of the file before anything is allocated or drawn: a damaged or hostile
// file is refused, never read or painted past its end.
void CDib::ReadBmp(CFile& file) {
  Free();
  BYTE fileHeader[kFileHeaderSize];
  ReadExactly(file, fileHeader, kFileHeaderSize);
  WORD wType = (WORD)(fileHeader[0] | (fileHeader[1] << 8));
  // The offset is put together byte by byte, lowest first. Bytes 36 04 00 00 (hex) give 1078,
  // which is 14 + 40 + 256 * 4: the offset of an 8-bit picture with a full colour table.
  DWORD dwOffBits = (DWORD)fileHeader[10] | ((DWORD)fileHeader[11] << 8) | ((DWORD)fileHeader[12] << 16) |
                    ((DWORD)fileHeader[13] << 24);
  if (wType != kBmpType) AfxThrowFileException(CFileException::generic);
  // Keeps the subtraction below from wrapping and guarantees a header block of at least 40 bytes,
  // enough to be read as a BITMAPINFOHEADER.
  if (dwOffBits < kFileHeaderSize + kInfoHeaderSize) AfxThrowFileException(CFileException::generic);
  DWORD dwPosition = file.GetPosition();
  DWORD dwLength = file.GetLength();
  DWORD dwLeft = dwLength > dwPosition ? dwLength - dwPosition : 0;
  DWORD dwHeaderSize = dwOffBits - kFileHeaderSize;
  if (dwHeaderSize > dwLeft) AfxThrowFileException(CFileException::endOfFile);

  m_pHeader = new BYTE[dwHeaderSize];
  // Set before the read, so that Free releases the block if the read throws.
  m_bOwnHeader = 1;
  m_dwHeaderSize = dwHeaderSize;
  ReadExactly(file, m_pHeader, dwHeaderSize);
  dwLeft -= dwHeaderSize;

  const BITMAPINFOHEADER& bih = *reinterpret_cast<const BITMAPINFOHEADER*>(m_pHeader);
  if (bih.biSize != kInfoHeaderSize) AfxThrowFileException(CFileException::generic);
  // Rows are counted from the bottom: a picture without rows or columns, or with
  // its rows stored top first, is not one this reader knows.
  if (bih.biWidth <= 0 || bih.biHeight <= 0) AfxThrowFileException(CFileException::generic);

  int nColors = ColorsOf(bih);
  if (nColors < 0) AfxThrowFileException(CFileException::generic);
  ULONGLONG nTable = (ULONGLONG)nColors * sizeof(RGBQUAD);
  if (bih.biCompression == BI_BITFIELDS) nTable += kBitfieldMasksSize;
  // The table, and the masks if there are any, must lie inside the header block. With 256 colours
  // that takes 40 + 1024 = 1064 bytes. BuildPalette and SaveBmp rely on this when they read the
  // block without checks of their own.
  if (kInfoHeaderSize + nTable > dwHeaderSize) AfxThrowFileException(CFileException::generic);

  ULONGLONG nRows = RowBytes(bih.biBitCount, (ULONGLONG)bih.biWidth) * (ULONGLONG)bih.biHeight;
  // A header may leave its size field at zero, and the computed size then stands in. A stated size
  // below the computed one passes only for compressed data.
  ULONGLONG nBitsSize = bih.biSizeImage != 0 ? bih.biSizeImage : nRows;
  // Uncompressed rows are drawn straight from the block: it must hold them all.
  if ((bih.biCompression == BI_RGB || bih.biCompression == BI_BITFIELDS) && nBitsSize < nRows)
    AfxThrowFileException(CFileException::generic);
  // Since dwLeft is a DWORD, passing this test also means the size survives the cast below
  // unchanged.
  if (nBitsSize > dwLeft) AfxThrowFileException(CFileException::endOfFile);

  m_pColors = reinterpret_cast<RGBQUAD*>(m_pHeader + kInfoHeaderSize);
  m_nColors = nColors;
  m_dwBitsSize = (DWORD)nBitsSize;
  // Needs m_pColors and m_nColors, so it comes after both are set.
  if (m_nColors != 0) BuildPalette();

  m_pBits = new BYTE[m_dwBitsSize != 0 ? m_dwBitsSize : 1];
  m_bOwnBits = 1;
  // The header block ended exactly at the pixel offset, so the file already stands at the first
  // pixel byte.
  ReadExactly(file, m_pBits, m_dwBitsSize);
}

BOOL CDib::SaveBmp(CFile& file) {
  try {
    if (m_pHeader == nullptr || m_pBits == nullptr) AfxThrowFileException(CFileException::generic);
    // The colour table, and the three colour masks of a bit-field picture, which
    // its pixels cannot be read without.
    DWORD dwTable = (DWORD)m_nColors * sizeof(RGBQUAD);
    if (GetInfoHeader()->biCompression == BI_BITFIELDS) dwTable += kBitfieldMasksSize;
    // Recomputed, not kept from the loaded file: bytes that lay between the table and the pixels
    // are not written. A 24-bit picture without a table gets 54, one with bit-field masks 66.
    DWORD dwOffBits = kFileHeaderSize + kInfoHeaderSize + dwTable;
    BYTE fileHeader[kFileHeaderSize] = {'B', 'M'};
    fileHeader[10] = (BYTE)dwOffBits;
    fileHeader[11] = (BYTE)(dwOffBits >> 8);
    fileHeader[12] = (BYTE)(dwOffBits >> 16);
    fileHeader[13] = (BYTE)(dwOffBits >> 24);
    file.Write(fileHeader, kFileHeaderSize);
    file.Write(m_pHeader, kInfoHeaderSize + dwTable);
    file.Write(m_pBits, m_dwBitsSize);
    return TRUE;
  } catch (CException* e) {
    e->Delete();
  }
  AfxMessageBox("write error", MB_OK);
  return FALSE;
}

void CDib::Serialize(CArchive& ar) {
  // The picture bypasses the archive's buffer and uses the file directly. Without the flush, the
  // file position would not match what the archive has read or written so far.
  ar.Flush();
  if (ar.IsLoading())
    LoadBmp(*ar.GetFile());
  else
    SaveBmp(*ar.GetFile());
}

CSize CDib::GetPictureSize() const {
  if (m_pHeader == nullptr) return CSize(0, 0);
  return CSize(GetInfoHeader()->biWidth, GetInfoHeader()->biHeight);
}

UINT CDib::ApplyPalette(CDC* pDC, BOOL bForceBackground) {
  if (m_hPalette == nullptr || pDC == nullptr) return 0;
  ::SelectPalette(pDC->GetSafeHdc(), m_hPalette, bForceBackground);
  return ::RealizePalette(pDC->GetSafeHdc());
}

void CDib::ApplyPalette(HDC hDC, BOOL bForceBackground) {
  if (m_hPalette == nullptr) return;
  ::SelectPalette(hDC, m_hPalette, bForceBackground);
  ::RealizePalette(hDC);
}

// The palette is selected here but not realized; callers that need its colours call ApplyPalette
// first, as LoadPicture does. TRUE means there was a picture to draw, not that the drawing
// succeeded.
BOOL CDib::Paint(HDC hDC, int x, int y, int cx, int cy) {
  if (m_pHeader == nullptr || m_pBits == nullptr) return FALSE;
  if (m_hPalette != nullptr) ::SelectPalette(hDC, m_hPalette, TRUE);
  ::SetStretchBltMode(hDC, COLORONCOLOR);
  const BITMAPINFOHEADER* pbih = GetInfoHeader();
  ::StretchDIBits(hDC, x, y, cx, cy, 0, 0, pbih->biWidth, pbih->biHeight, m_pBits,
                  reinterpret_cast<const BITMAPINFO*>(m_pHeader), DIB_RGB_COLORS, SRCCOPY);
  return TRUE;
}

BOOL CDib::BuildPalette() {
  if (m_nColors == 0 || m_pColors == nullptr) return FALSE;
  if (m_hPalette != nullptr) {
    ::DeleteObject(m_hPalette);
    m_hPalette = nullptr;
  }
  // A logical palette counts its entries in a WORD; no display shows more than 256.
  int nEntries = m_nColors < 256 ? m_nColors : 256;
  // LOGPALETTE already contains one entry, so the block is one entry larger than needed.
  BYTE* pBlock = new BYTE[sizeof(LOGPALETTE) + nEntries * sizeof(PALETTEENTRY)];
  LOGPALETTE* pLogPal = reinterpret_cast<LOGPALETTE*>(pBlock);
  pLogPal->palVersion = 0x300;
  pLogPal->palNumEntries = (WORD)nEntries;
  for (int i = 0; i < nEntries; i++) {
    // Copied field by field because RGBQUAD stores blue first and PALETTEENTRY red first.
    pLogPal->palPalEntry[i].peRed = m_pColors[i].rgbRed;
    pLogPal->palPalEntry[i].peGreen = m_pColors[i].rgbGreen;
    pLogPal->palPalEntry[i].peBlue = m_pColors[i].rgbBlue;
    pLogPal->palPalEntry[i].peFlags = 0;
  }
  m_hPalette = ::CreatePalette(pLogPal);
  delete[] pBlock;
  return TRUE;
}

// ----- preview ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDIBStatic, CStatic)

BEGIN_MESSAGE_MAP(CDIBStatic, CStatic)
  ON_WM_PAINT()
  ON_WM_QUERYNEWPALETTE()
  ON_WM_PALETTECHANGED()
END_MESSAGE_MAP()

CDIBStatic::CDIBStatic()
    : m_nMode(DIBSTATIC_CENTRE),
      m_nScreenWidth(::GetSystemMetrics(SM_CXSCREEN)),
      m_nScreenHeight(::GetSystemMetrics(SM_CYSCREEN)),
      m_nClientWidth(0),
      m_nClientHeight(0),
      m_hMemDC(nullptr),
      m_hMemBitmap(nullptr),
      m_hOldBitmap(nullptr),
      m_nScaledWidth(0),
      m_nScaledHeight(0) {}

CDIBStatic::~CDIBStatic() { ReleaseOffscreen(); }

// The original bitmap goes back into the DC first, because a bitmap cannot be deleted properly
// while it is selected. Handles that were never created are skipped, so this also cleans up after
// a half-failed LoadPicture.
void CDIBStatic::ReleaseOffscreen() {
  if (m_hMemDC != nullptr) {
    ::SelectObject(m_hMemDC, m_hOldBitmap);
    ::DeleteDC(m_hMemDC);
  }
  if (m_hMemBitmap != nullptr) ::DeleteObject(m_hMemBitmap);
  m_hMemDC = nullptr;
  m_hMemBitmap = nullptr;
  m_hOldBitmap = nullptr;
}

void CDIBStatic::RefreshClientSize() {
  CRect rect(0, 0, 0, 0);
  // Without a window the size stays 0 x 0, and LoadPicture then renders nothing.
  if (m_hWnd != nullptr) GetClientRect(&rect);
  m_nClientWidth = rect.Width();
  m_nClientHeight = rect.Height();
}

void CDIBStatic::LoadPicture(CFile& file, int nMode) {
  // Must come before the load: the old memory DC still has the old picture's palette selected, and
  // loading deletes that palette.
  ReleaseOffscreen();
  RefreshClientSize();
  m_nScaledWidth = m_nScaledHeight = 0;
  if (m_dib.LoadBmp(file) && m_nScreenWidth > 0 && m_nScreenHeight > 0) {
    CSize size = m_dib.GetPictureSize();
    // On a screen 1920 wide, a picture 960 wide in a preview 192 wide becomes 960 * 192 / 1920 =
    // 96. The product is formed in 64 bits, before the division, so it neither overflows nor loses
    // precision.
    m_nScaledWidth = (int)((LONGLONG)size.cx * m_nClientWidth / m_nScreenWidth);
    m_nScaledHeight = (int)((LONGLONG)size.cy * m_nClientHeight / m_nScreenHeight);
  }
  // A very small picture can scale down to zero, as 5 * 192 / 1920 does; it then counts as no
  // picture.
  if (m_nScaledWidth > 0 && m_nScaledHeight > 0) {
    HDC hDC = ::GetDC(m_hWnd);
    m_hMemDC = ::CreateCompatibleDC(hDC);
    // Made from the window's DC: a new memory DC holds a monochrome bitmap, and one compatible
    // with it would be monochrome too.
    m_hMemBitmap = ::CreateCompatibleBitmap(hDC, m_nScaledWidth, m_nScaledHeight);
    ::ReleaseDC(m_hWnd, hDC);
    if (m_hMemDC == nullptr || m_hMemBitmap == nullptr) {
      // Both or neither: a non-null m_hMemDC tells HasPicture and DrawPicture that a rendered
      // picture exists.
      ReleaseOffscreen();
    } else {
      m_hOldBitmap = ::SelectObject(m_hMemDC, m_hMemBitmap);
      m_dib.ApplyPalette(m_hMemDC, FALSE);
      m_dib.Paint(m_hMemDC, 0, 0, m_nScaledWidth, m_nScaledHeight);
    }
  }
  m_nMode = nMode;
}

// Drops the rendered copy only; m_dib keeps its data, and the screen changes at the next draw.
void CDIBStatic::ClearPicture() { ReleaseOffscreen(); }

void CDIBStatic::Redraw() {
  if (m_hWnd == nullptr) return;
  CClientDC dc(this);
  DrawPicture(&dc);
}

void CDIBStatic::DrawPicture(CDC* pDC) {
  RefreshClientSize();
  HDC hDC = pDC->GetSafeHdc();
  RECT rcClient = {0, 0, m_nClientWidth, m_nClientHeight};
  HBRUSH hBackground = ::GetSysColorBrush(COLOR_BACKGROUND);
  if (m_hMemDC == nullptr || m_nMode < DIBSTATIC_CENTRE || m_nMode > DIBSTATIC_STRETCH) {
    ::FillRect(hDC, &rcClient, hBackground);
    return;
  }
  if (m_nMode == DIBSTATIC_CENTRE) {
    int cx, cy, xSrc, ySrc, xDst, yDst;
    // Each axis is handled alone. With a client width of 200 and a picture of 120, the picture
    // starts at 40; with a client width of 100, its middle 100 columns are shown, from source
    // column 10.
    if (m_nClientWidth < m_nScaledWidth) {
      cx = m_nClientWidth, xDst = 0, xSrc = (m_nScaledWidth - m_nClientWidth) / 2;
    } else {
      cx = m_nScaledWidth, xSrc = 0, xDst = (m_nClientWidth - m_nScaledWidth) / 2;
    }
    if (m_nClientHeight < m_nScaledHeight) {
      cy = m_nClientHeight, yDst = 0, ySrc = (m_nScaledHeight - m_nClientHeight) / 2;
    } else {
      cy = m_nScaledHeight, ySrc = 0, yDst = (m_nClientHeight - m_nScaledHeight) / 2;
    }
    if (cx < m_nClientWidth || cy < m_nClientHeight) ::FillRect(hDC, &rcClient, hBackground);
    ::BitBlt(hDC, xDst, yDst, cx, cy, m_hMemDC, xSrc, ySrc, SRCCOPY);
  } else if (m_nMode == DIBSTATIC_TILE) {
    m_dib.ApplyPalette(hDC, FALSE);
    // An upper bound, with the breaks below ending the loops at the edge: a client width of 200
    // and tiles of 60 give 261 / 60 = 4 columns. The divisors cannot be zero, since a memory DC
    // exists only for a scaled size above zero.
    int nColumns = (m_nClientWidth + m_nScaledWidth + 1) / m_nScaledWidth;
    int nRows = (m_nClientHeight + m_nScaledHeight + 1) / m_nScaledHeight;
    for (int j = 0; j < nRows; j++) {
      int y = j * m_nScaledHeight;
      if (y >= m_nClientHeight) break;
      int cy = m_nScaledHeight;
      if (y + cy > m_nClientHeight) cy = m_nClientHeight - y;
      for (int i = 0; i < nColumns; i++) {
        int x = i * m_nScaledWidth;
        if (x >= m_nClientWidth) break;
        int cx = m_nScaledWidth;
        // The last column is cut at the client edge: the fourth tile of 60 in a width of 200
        // starts at 180 and keeps 20.
        if (x + cx > m_nClientWidth) cx = m_nClientWidth - x;
        ::BitBlt(hDC, x, y, cx, cy, m_hMemDC, 0, 0, SRCCOPY);
      }
    }
  } else {
    ::SetStretchBltMode(hDC, COLORONCOLOR);
    ::StretchBlt(hDC, 0, 0, m_nClientWidth, m_nClientHeight, m_hMemDC, 0, 0, m_nScaledWidth, m_nScaledHeight,
                 SRCCOPY);
  }
}

void CDIBStatic::OnPaint() {
  CPaintDC dc(this);
  DrawPicture(&dc);
}

void CDIBStatic::RealizeAndDraw() {
  CClientDC dc(this);
  m_dib.ApplyPalette(&dc, FALSE);
  DrawPicture(&dc);
}

BOOL CDIBStatic::OnQueryNewPalette() {
  RealizeAndDraw();
  return (BOOL)Default();
}

void CDIBStatic::OnPaletteChanged(CWnd* pFocusWnd) {
  Default();
  // Realizing a palette in answer to this control's own change would send the message again,
  // without end.
  if (pFocusWnd != this) RealizeAndDraw();
}
