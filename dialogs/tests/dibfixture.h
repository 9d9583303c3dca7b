// Packed DIBs of known colours for the skin tests, and reading them back off
// the screen.
#pragma once
#include <windows.h>
#include <string.h>

#include <functional>

#include "screenshot.h"
#include "testkit.h"

// A 24-bit bottom-up packed DIB whose pixel (x, y) (from the top) is colour(x, y)
// as 0x00RRGGBB.
inline HGLOBAL MakeDib(int cx, int cy, const std::function<DWORD(int, int)>& colour) {
  int row = (cx * 3 + 3) / 4 * 4;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + (SIZE_T)row * cy);
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  auto* bih = reinterpret_cast<BITMAPINFOHEADER*>(p);
  bih->biSize = sizeof(BITMAPINFOHEADER);
  bih->biWidth = cx;
  bih->biHeight = cy;
  bih->biPlanes = 1;
  bih->biBitCount = 24;
  bih->biSizeImage = (DWORD)(row * cy);
  BYTE* bits = p + sizeof(BITMAPINFOHEADER);
  for (int y = 0; y < cy; y++) {
    BYTE* line = bits + (size_t)(cy - 1 - y) * row;
    for (int x = 0; x < cx; x++) {
      DWORD c = colour(x, y);
      line[x * 3] = (BYTE)c;
      line[x * 3 + 1] = (BYTE)(c >> 8);
      line[x * 3 + 2] = (BYTE)(c >> 16);
    }
  }
  GlobalUnlock(h);
  return h;
}

inline HGLOBAL SolidDib(int cx, int cy, DWORD colour) {
  return MakeDib(cx, cy, [colour](int, int) { return colour; });
}

// A block that is no bitmap at all.
inline HGLOBAL JunkBlock() {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
  memset(GlobalLock(h), 0xFF, 16);
  GlobalUnlock(h);
  return h;
}

// Dispatches the thread's messages for `ms` milliseconds.
inline void Pump(DWORD ms) { testkit::PumpMessages(ms); }

// A rectangle of one window in the client coordinates of another.
inline RECT RectIn(HWND hChild, HWND hParent) {
  RECT r;
  GetWindowRect(hChild, &r);
  MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}
