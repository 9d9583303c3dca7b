// Packed DIBs: one global memory block holding a bitmap header (core or info),
// its colour table and its pixel rows, as read from a BMP file without the
// file header. The dialogs' skins, the tool bars and the view's surroundings
// are painted from them.
#pragma once

#include <windows.h>

// What the painting code needs of a packed DIB's header, read by the header's
// own size: 12 is a core header, 40 and more an info header (BI_BITFIELDS masks
// of a 40-byte header counted before the colour table).
struct DibLayout {
  LONG width = 0;
  LONG height = 0;          // rows; negative for a top-down bitmap
  WORD bitCount = 0;
  DWORD compression = BI_RGB;
  DWORD colours = 0;        // colour-table entries
  DWORD headerBytes = 0;    // header plus masks plus colour table: where the pixels start
  DWORD pixelBytes = 0;     // bytes of pixels the header asks for (0 when compressed and unsized)
  bool core = false;
};

// Reads the header at the start of a `size`-byte block; false when the header
// or its colour table do not fit in the block, or its values make no bitmap
// (zero or absurd sizes, an unknown bit count or compression). The pixels may
// lie elsewhere, as in a BMP file.
bool DibReadHeader(const void* block, SIZE_T size, DibLayout* layout);
// The same for a packed DIB, whose pixels must follow in the block.
bool DibReadLayout(const void* block, SIZE_T size, DibLayout* layout);

// Colour-table entries of the header: an info header's used-colour count when
// set, else 2, 16 or 256 for 1, 4 or 8 bits; 0 for deeper bitmaps.
WORD DibNumColors(const void* header);
// Width and height from the info header's 32-bit or the core header's 16-bit fields.
LONG DibWidth(const void* header);
LONG DibHeight(const void* header);

// Paints `src` of the bitmap into `dest`: copied when the sizes agree,
// stretched otherwise. 0 for a NULL handle or a block that fails the header
// checks; otherwise the GDI result.
int DibPaint(HDC hdc, const RECT* dest, HGLOBAL hDib, const RECT* src, HPALETTE hPal);
// Tiles the whole bitmap from (0, 0) over `area` up to its right and bottom;
// the last column and row are squeezed into what is left. Tiles outside the
// DC's clipping are left out. The result of the last GDI call (nonzero when
// the clipping left out every tile), 0 for a NULL or bad handle.
int DibTile(HDC hdc, const RECT* area, HGLOBAL hDib, HPALETTE hPal);
