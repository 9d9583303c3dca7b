// A window's client area as it is on the screen, and where the editor's page
// lies in it: shared by the view and program tests.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace shot {

constexpr DWORD kWhite = 0xFFFFFF, kBlack = 0x000000, kGrey = 0x808080;

// Pixels as 0x00RRGGBB, rows from the top.
struct Shot {
  int cx = 0, cy = 0;
  std::vector<DWORD> pixels;
  DWORD At(int x, int y) const { return pixels[(size_t)y * cx + x]; }
  bool operator==(const Shot& o) const { return cx == o.cx && cy == o.cy && pixels == o.pixels; }
};

// What `draw` paints into a 32-bit picture of cx x cy pixels, read into *pShot.
inline void DrawShot(int cx, int cy, const std::function<void(HDC)>& draw, Shot* pShot) {
  *pShot = Shot();
  HDC hMem = ::CreateCompatibleDC(nullptr);
  BITMAPINFO bmi = {};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = cx;
  bmi.bmiHeader.biHeight = -cy;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  void* pBits = nullptr;
  HBITMAP hBitmap = ::CreateDIBSection(hMem, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
  if (hBitmap != nullptr) {
    HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
    draw(hMem);
    ::GdiFlush();
    const DWORD* p = static_cast<const DWORD*>(pBits);
    pShot->cx = cx;
    pShot->cy = cy;
    pShot->pixels.assign(p, p + (size_t)cx * cy);
    for (DWORD& px : pShot->pixels) px &= 0xFFFFFF;
    ::SelectObject(hMem, hOld);
    ::DeleteObject(hBitmap);
  }
  ::DeleteDC(hMem);
}

// Copies a rectangle of the screen (screen coordinates): a window of another
// process paints there where this process cannot read its own DC.
inline Shot CaptureScreen(const RECT& rect) {
  Shot s;
  const int cx = rect.right - rect.left, cy = rect.bottom - rect.top;
  if (cx <= 0 || cy <= 0) return s;
  HDC hScreen = ::GetDC(nullptr);
  DrawShot(cx, cy, [&](HDC hMem) { ::BitBlt(hMem, 0, 0, cx, cy, hScreen, rect.left, rect.top, SRCCOPY); }, &s);
  ::ReleaseDC(nullptr, hScreen);
  return s;
}

// The client area of any window, of this process or another.
inline Shot Capture(HWND hWnd) {
  RECT rect;
  ::GetClientRect(hWnd, &rect);
  ::MapWindowPoints(hWnd, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return CaptureScreen(rect);
}

// A whole window, its frame and caption included, as far as it is on the
// screen (a maximised window's frame lies beyond the screen's edges).
inline Shot CaptureWindow(HWND hWnd) {
  RECT window, screen = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}, shown;
  ::GetWindowRect(hWnd, &window);
  if (!::IntersectRect(&shown, &window, &screen)) return Shot();
  return CaptureScreen(shown);
}

// A 24-bit BMP file of the pixels (0x00RRGGBB, rows from the top).
inline std::string BmpFile(int width, int height, const std::vector<DWORD>& pixels) {
  const int stride = (width * 3 + 3) & ~3;
  std::string s(54 + (size_t)stride * height, '\0');
  auto put32 = [&s](size_t at, unsigned v) {
    for (int i = 0; i < 4; i++) s[at + i] = (char)(v >> (8 * i));
  };
  s[0] = 'B';
  s[1] = 'M';
  put32(2, (unsigned)s.size());
  put32(10, 54);
  put32(14, 40);
  put32(18, (unsigned)width);
  put32(22, (unsigned)height);
  s[26] = 1;
  s[28] = 24;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      DWORD p = pixels[(size_t)y * width + x];
      size_t at = 54 + (size_t)(height - 1 - y) * stride + (size_t)x * 3;
      s[at] = (char)(p & 0xFF);
      s[at + 1] = (char)((p >> 8) & 0xFF);
      s[at + 2] = (char)((p >> 16) & 0xFF);
    }
  return s;
}

// The pixels of a 24-bit BMP file (as BmpFile writes and the kit's pictures
// are), or an empty shot for any other file.
inline Shot ReadBmp(const std::string& bytes) {
  auto at32 = [&bytes](size_t i) {
    return (long)((unsigned char)bytes[i] | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2] << 16 |
                  (unsigned long)(unsigned char)bytes[i + 3] << 24);
  };
  if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0 || bytes[28] != 24 || bytes[29] != 0) return Shot();
  const long offset = at32(10), width = at32(18), rawHeight = at32(22);
  const long height = rawHeight < 0 ? -rawHeight : rawHeight;
  const long stride = (width * 3 + 3) & ~3L;
  if (width <= 0 || height <= 0 || width > 0x4000 || height > 0x4000 || offset < 54 ||
      (unsigned long)offset + (unsigned long)(stride * height) > bytes.size())
    return Shot();
  Shot s;
  s.cx = (int)width;
  s.cy = (int)height;
  s.pixels.resize((size_t)width * height);
  for (long y = 0; y < height; y++) {
    const long row = rawHeight < 0 ? y : height - 1 - y;
    for (long x = 0; x < width; x++) {
      size_t at = (size_t)(offset + row * stride + x * 3);
      s.pixels[(size_t)y * width + x] = (DWORD)(unsigned char)bytes[at] | (DWORD)(unsigned char)bytes[at + 1] << 8 |
                                        (DWORD)(unsigned char)bytes[at + 2] << 16;
    }
  }
  return s;
}

// The page's black frame: the first pixels that are not white, going out from
// the centre of the shot along its middle row and column.
struct PageBox {
  int left, top, right, bottom;
};

inline PageBox FindPage(const Shot& s) {
  int cx = s.cx / 2, cy = s.cy / 2;
  PageBox box = {cx, cy, cx, cy};
  while (box.left > 0 && s.At(box.left, cy) == kWhite) box.left--;
  while (box.right < s.cx - 1 && s.At(box.right, cy) == kWhite) box.right++;
  while (box.top > 0 && s.At(cx, box.top) == kWhite) box.top--;
  while (box.bottom < s.cy - 1 && s.At(cx, box.bottom) == kWhite) box.bottom++;
  return box;
}

}  // namespace shot
