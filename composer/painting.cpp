// Painting routines over the program's bitmap resources.
#include "glenvo.h"

namespace {

template <typename Draw>
BOOL WithResourceBitmap(HDC dc, int bitmapId, Draw draw) {
  HBITMAP bitmap = LoadBitmapA(AppInstance, MAKEINTRESOURCEA(bitmapId));
  if (!bitmap) return FALSE;
  BITMAP info;
  GetObjectA(bitmap, sizeof info, &info);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  draw(memory, info.bmWidth, info.bmHeight);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
  return TRUE;
}

}  // namespace

BOOL DrawResourceBitmapCentred(HDC dc, int bitmapId, const RECT* cell) {
  return WithResourceBitmap(dc, bitmapId, [&](HDC memory, int width, int height) {
    int x = cell->left + (cell->right - cell->left - width) / 2;
    int y = cell->top + (cell->bottom - cell->top - height) / 2;
    BitBlt(dc, x, y, width, height, memory, 0, 0, SRCCOPY);
  });
}

BOOL TileResourceBitmap(HDC dc, int bitmapId, const RECT* area) {
  return WithResourceBitmap(dc, bitmapId, [&](HDC memory, int width, int height) {
    if (width <= 0 || height <= 0) return;
    for (int y = area->top; y < area->bottom; y += height) {
      for (int x = area->left; x < area->right; x += width) BitBlt(dc, x, y, width, height, memory, 0, 0, SRCCOPY);
    }
  });
}

HPALETTE CreatePalette256(const PALETTEENTRY* entries) {
  struct {
    WORD version;
    WORD count;
    PALETTEENTRY entry[256];
  } logical;
  logical.version = 0x300;
  logical.count = 256;
  for (int i = 0; i < 256; ++i) logical.entry[i] = entries[i];
  return CreatePalette(reinterpret_cast<LOGPALETTE*>(&logical));
}

void FillGrayRamp(PALETTEENTRY* entries) {
  for (int i = 0; i < 256; ++i) entries[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
}
