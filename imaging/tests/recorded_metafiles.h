// Metafiles recorded through GDI, between them holding every kind of record
// the system writes: the imaging library's tests play them, and the metafile
// fuzz target starts from them.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace recorded {

// Records small metafiles in memory through GDI and hands their bytes back as strings. Each
// recorder opens its own metafile context, draws into it with objects it creates, and passes the
// closed metafile to Bits, which copies the bytes out and deletes the handle, so a caller owns
// nothing but strings. AllKinds runs the four recorders in a fixed order and records afresh on
// each call. Placeable stands apart: it works on bits that a caller already has and makes no GDI
// calls.
inline std::string Bits(HMETAFILE metafile) {
  UINT size = GetMetaFileBitsEx(metafile, 0, nullptr);
  std::string bits(size, '\0');
  if (size != 0) GetMetaFileBitsEx(metafile, size, &bits[0]);
  DeleteMetaFile(metafile);
  return bits;
}

// Appends the low 16 bits, low byte first, and drops the rest: 0xCDD7 goes in as D7 CD. A negative
// box side cast to unsigned therefore keeps its 16-bit two's complement form.
inline void Put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

// The placeable header (key, box, units an inch, checksum) in front of the bits.
inline std::string Placeable(const std::string& bits, int right, int bottom) {
  std::string head;
  Put16(head, 0xCDD7);
  Put16(head, 0x9AC6);
  // The handle word, zero in a file, is followed by left and top, so the box starts at the origin.
  Put16(head, 0);
  Put16(head, 0);
  Put16(head, 0);
  Put16(head, static_cast<unsigned>(right));
  Put16(head, static_cast<unsigned>(bottom));
  Put16(head, 1440);
  Put16(head, 0);
  Put16(head, 0);
  unsigned sum = 0;
  // XOR of the ten words so far, which is why it must come last. With right and bottom 0 it is
  // 0xCDD7 ^ 0x9AC6 ^ 0x05A0 = 0x52B1. The casts keep bytes from 0x80 up from being sign-extended
  // where char is signed.
  for (size_t i = 0; i < head.size(); i += 2) sum ^= static_cast<uint8_t>(head[i]) | (static_cast<uint8_t>(head[i + 1]) << 8);
  Put16(head, sum);
  return head + bits;
}

inline std::string Shapes() {
  HDC dc = CreateMetaFileA(nullptr);
  SetWindowOrgEx(dc, 10, 20, nullptr);
  // The negative width mirrors the x axis, so a player has to cope with extents of either sign.
  SetWindowExtEx(dc, -300, 200, nullptr);
  HPEN pen = CreatePen(PS_DASH, 3, RGB(200, 10, 10));
  HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 90, 200));
  SelectObject(dc, pen);
  SelectObject(dc, brush);
  // The points are in pentagram order, so the edges cross and the fill mode decides whether the
  // middle is filled.
  POINT star[5] = {{50, 0}, {80, 90}, {0, 35}, {100, 35}, {20, 90}};
  Polygon(dc, star, 5);
  Polyline(dc, star, 5);
  POINT two[8] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {60, 60}, {90, 60}, {90, 90}, {60, 90}};
  // Splits the eight points into two squares of four; the counts must add up to the points in the
  // array.
  INT counts[2] = {4, 4};
  PolyPolygon(dc, two, counts, 2);
  Rectangle(dc, 100, 10, 200, 80);
  Ellipse(dc, 120, 100, 280, 190);
  RoundRect(dc, 10, 120, 90, 190, 20, 20);
  // The last four numbers give the start and end radials. Here they sit at mid height on both
  // sides, which makes half an ellipse.
  Arc(dc, 150, 0, 250, 100, 150, 50, 250, 50);
  Pie(dc, 200, 100, 290, 190, 200, 150, 290, 150);
  Chord(dc, 0, 150, 60, 200, 0, 175, 60, 175);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 300, 200);
  SetPixel(dc, 5, 5, RGB(1, 2, 3));
  // Set after both polygon calls, so those are filled under the default ALTERNATE mode.
  SetPolyFillMode(dc, WINDING);
  SetROP2(dc, R2_XORPEN);
  FloodFill(dc, 150, 50, RGB(0, 0, 0));
  DeleteObject(SelectObject(dc, GetStockObject(BLACK_PEN)));
  DeleteObject(SelectObject(dc, GetStockObject(WHITE_BRUSH)));
  return Bits(CloseMetaFile(dc));
}

inline std::string Texts() {
  HDC dc = CreateMetaFileA(nullptr);
  SetWindowExtEx(dc, 400, 200, nullptr);
  LOGFONTA face = {};
  // A negative height asks for 40 units of character height, without the internal leading that a
  // positive cell height includes.
  face.lfHeight = -40;
  face.lfWeight = FW_BOLD;
  face.lfItalic = TRUE;
  lstrcpynA(face.lfFaceName, "Liberation Serif", LF_FACESIZE);
  HFONT font = CreateFontIndirectA(&face);
  SelectObject(dc, font);
  SetTextColor(dc, RGB(10, 120, 40));
  SetBkColor(dc, RGB(250, 250, 200));
  SetBkMode(dc, OPAQUE);
  SetTextAlign(dc, TA_BASELINE | TA_CENTER);
  SetTextCharacterExtra(dc, 2);
  TextOutA(dc, 200, 60, "Happy birthday", 14);
  RECT box = {10, 100, 390, 190};
  // One advance for each of the five characters, 150 units in all, used in place of the font's own
  // widths.
  INT widths[5] = {30, 30, 30, 30, 30};
  ExtTextOutA(dc, 20, 120, ETO_OPAQUE | ETO_CLIPPED, &box, "cards", 5, widths);
  // No box and no widths gives the short form of the record, and three characters make a string
  // that needs a padding byte to end on a whole word.
  ExtTextOutA(dc, 20, 160, 0, nullptr, "odd", 3, nullptr);
  SetTextJustification(dc, 10, 2);
  SetMapperFlags(dc, 1);
  DeleteObject(SelectObject(dc, GetStockObject(SYSTEM_FONT)));
  return Bits(CloseMetaFile(dc));
}

inline std::string Pictures() {
  HDC dc = CreateMetaFileA(nullptr);
  SetWindowExtEx(dc, 64, 64, nullptr);
  // Header, colour table and rows lie back to back, as a packed DIB must. Each 8-pixel row needs
  // one byte but takes a DWORD, since DIB rows end on 4-byte boundaries; 0xAA and 0x55 in turn
  // make a checkerboard.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
    DWORD rows[8];
  } mono = {{sizeof(BITMAPINFOHEADER), 8, 8, 1, 1, BI_RGB}, {{0, 0, 0, 0}, {255, 255, 255, 0}},
            {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
  // The size of the bits given: the system's recorder copies that many.
  BITMAPINFOHEADER colour = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 24, BI_RGB, 4 * 12};
  // Four pixels of 3 bytes make 12, already a multiple of 4, so the rows need no padding.
  BYTE pixels[4 * 12];
  for (int i = 0; i < 48; ++i) pixels[i] = static_cast<BYTE>(i * 5);
  StretchDIBits(dc, 0, 0, 32, 32, 0, 0, 4, 4, pixels, reinterpret_cast<BITMAPINFO*>(&colour), DIB_RGB_COLORS,
                SRCCOPY);
  SetDIBitsToDevice(dc, 32, 0, 4, 4, 0, 0, 0, 4, pixels, reinterpret_cast<BITMAPINFO*>(&colour), DIB_RGB_COLORS);
  HDC source = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(source, bitmap);
  // A bitmap created without bits has undefined contents; whitening it makes the recorded pixels
  // the same on every run.
  PatBlt(source, 0, 0, 8, 8, WHITENESS);
  BitBlt(dc, 0, 32, 8, 8, source, 0, 0, SRCCOPY);
  StretchBlt(dc, 8, 32, 24, 24, source, 0, 0, 8, 8, SRCINVERT);
  // BLACKNESS needs no source, so this records the form of the blit that carries no bitmap.
  BitBlt(dc, 40, 40, 8, 8, nullptr, 0, 0, BLACKNESS);
  // The bitmap has to leave the context before it can be deleted.
  SelectObject(source, old);
  DeleteObject(bitmap);
  DeleteDC(source);
  HBRUSH pattern = CreateDIBPatternBrushPt(&mono, DIB_RGB_COLORS);
  SelectObject(dc, pattern);
  PatBlt(dc, 32, 32, 32, 32, PATCOPY);
  SetStretchBltMode(dc, HALFTONE);
  DeleteObject(SelectObject(dc, GetStockObject(WHITE_BRUSH)));
  return Bits(CloseMetaFile(dc));
}

inline std::string RegionsAndPalettes() {
  HDC dc = CreateMetaFileA(nullptr);
  // Comes first because the extents are ignored in the fixed mapping modes.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 200, 200, nullptr);
  SetViewportExtEx(dc, 100, 100, nullptr);
  SetViewportOrgEx(dc, 3, 4, nullptr);
  OffsetWindowOrgEx(dc, 1, 1, nullptr);
  OffsetViewportOrgEx(dc, 1, 1, nullptr);
  ScaleWindowExtEx(dc, 2, 1, 2, 1, nullptr);
  ScaleViewportExtEx(dc, 1, 1, 1, 1, nullptr);
  // LOGPALETTE declares room for one entry only, so this struct repeats its layout with four.
  struct {
    WORD version, count;
    PALETTEENTRY entries[4];
  } table = {0x300, 4, {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {9, 9, 9, 0}}};
  HPALETTE palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&table));
  SelectPalette(dc, palette, FALSE);
  RealizePalette(dc);
  HRGN region = CreateRectRgn(10, 10, 120, 90);
  HRGN round = CreateEllipticRgn(50, 50, 190, 190);
  HRGN small = CreateRectRgn(140, 10, 190, 40);
  CombineRgn(region, region, round, RGN_OR);
  HBRUSH brush = CreateSolidBrush(RGB(0, 160, 0));
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(90, 0, 160));
  FillRgn(dc, round, brush);
  FrameRgn(dc, region, brush, 2, 3);
  InvertRgn(dc, small);
  SelectObject(dc, hatch);
  PaintRgn(dc, small);
  // Saves the unclipped state; RestoreDC(-1) below drops all four clipping steps at once.
  SaveDC(dc);
  SelectClipRgn(dc, region);
  ExcludeClipRect(dc, 20, 20, 40, 40);
  IntersectClipRect(dc, 0, 0, 100, 180);
  OffsetClipRgn(dc, 2, 2);
  Rectangle(dc, 0, 0, 200, 200);
  RestoreDC(dc, -1);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(hatch);
  DeleteObject(small);
  // sizeof counts the closing NUL too, so 10 bytes are recorded.
  const char note[] = "a comment";
  Escape(dc, MFCOMMENT, sizeof note, note, nullptr);
  DeleteObject(brush);
  DeleteObject(round);
  DeleteObject(region);
  DeleteObject(palette);
  return Bits(CloseMetaFile(dc));
}

inline std::vector<std::string> AllKinds() { return {Shapes(), Texts(), Pictures(), RegionsAndPalettes()}; }

}  // namespace recorded
