// A Windows bitmap held in ordinary memory, read from and written to BMP files,
// and the static control that previews a picture as it would look on the desktop.
#pragma once

#include "framework.h"

class CDib : public CObject {
  DECLARE_SERIAL(CDib)
 public:
  CDib();
  ~CDib() override;

  // Replaces the content with the BMP file at the file's current position. On
  // failure the user is told ("Read error") and the object is left empty.
  BOOL LoadBmp(CFile& file);
  // The same without telling anyone: for readers that must not open a message box
  // (the slide show reads on its timer, where a box would take the activation
  // that ends a full-screen saver).
  BOOL LoadBmpQuietly(CFile& file);
  // Writes the content as a BMP file; on failure the user is told ("write error").
  BOOL SaveBmp(CFile& file);
  // Reads or writes the picture as a BMP file in the archive's file.
  void Serialize(CArchive& ar) override;

  CSize GetPictureSize() const;
  // Selects and realizes the palette; 0 (nothing done) without one.
  UINT ApplyPalette(CDC* pDC, BOOL bForceBackground);
  void ApplyPalette(HDC hDC, BOOL bForceBackground);
  // The whole picture stretched into the rectangle; FALSE when empty.
  BOOL Paint(HDC hDC, int x, int y, int cx, int cy);
  BOOL BuildPalette();
  void Free();

  const BITMAPINFOHEADER* GetInfoHeader() const { return reinterpret_cast<const BITMAPINFOHEADER*>(m_pHeader); }
  const BYTE* GetBits() const { return m_pBits; }
  DWORD GetBitsSize() const { return m_dwBitsSize; }
  int GetColorCount() const { return m_nColors; }
  HPALETTE GetPalette() const { return m_hPalette; }
  // Bytes of the header block: the info header, the colour table and anything the
  // file keeps between them and the pixels.
  DWORD GetHeaderSize() const { return m_dwHeaderSize; }

 protected:
  RGBQUAD* m_pColors;   // inside the header block, behind the info header
  BYTE* m_pBits;
  BYTE* m_pHeader;
  int m_bOwnHeader;
  int m_bOwnBits;
  DWORD m_dwBitsSize;
  int m_nColors;
  HPALETTE m_hPalette;
  DWORD m_dwHeaderSize;

 private:
  void ReadBmp(CFile& file);
};

// Display modes of the preview.
enum { DIBSTATIC_CENTRE = 0, DIBSTATIC_TILE = 1, DIBSTATIC_STRETCH = 2 };

class CDIBStatic : public CStatic {
  DECLARE_DYNAMIC(CDIBStatic)
 public:
  CDIBStatic();
  ~CDIBStatic() override;

  // Reads the picture and renders it once, scaled by the preview's size against
  // the screen's; paints nothing (callers call Redraw next).
  void LoadPicture(CFile& file, int nMode);
  void SetDisplayMode(int nMode) { m_nMode = nMode; }
  void ClearPicture();
  void Redraw();
  void DrawPicture(CDC* pDC);

  BOOL HasPicture() const { return m_hMemDC != nullptr; }
  CSize GetScaledSize() const { return CSize(m_nScaledWidth, m_nScaledHeight); }

  int m_nMode;
  CDib m_dib;
  int m_nScreenWidth;
  int m_nScreenHeight;
  int m_nClientWidth;
  int m_nClientHeight;

 protected:
  HDC m_hMemDC;
  HBITMAP m_hMemBitmap;
  HGDIOBJ m_hOldBitmap;
  int m_nScaledWidth;
  int m_nScaledHeight;

  void RefreshClientSize();
  void ReleaseOffscreen();
  void RealizeAndDraw();
  void OnPaint();
  BOOL OnQueryNewPalette();
  void OnPaletteChanged(CWnd* pFocusWnd);
  DECLARE_MESSAGE_MAP()
};
