/*
 * Gives the widget tests an application object that records message boxes, an off-screen bitmap
 * they can draw on and read back, and small file helpers. A canvas pairs a memory DC with a DIB
 * section, so what GDI draws through the DC lands in the memory that At reads.
 */
#include "prefs_testkit.h"

#include "testkit.h"

CToyApp& RecordingApp() {
  CToyApp& app = TheApp();
  app.m_bRecordBoxes = true;
  return app;
}

Canvas::Canvas(int cx, int cy, COLORREF crFill) : cx_(cx), cy_(cy) {
  BITMAPINFO bmi = {};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = cx;
  // The negative height makes the rows run top-down, so row y starts at bits_[y * cx_].
  bmi.bmiHeader.biHeight = -cy;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* pBits = nullptr;
  HDC screen = GetDC(nullptr);
  hdc_ = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  bitmap_ = CreateDIBSection(hdc_, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
  bits_ = static_cast<DWORD*>(pBits);
  old_ = SelectObject(hdc_, bitmap_);
  HBRUSH brush = CreateSolidBrush(crFill);
  RECT rc = {0, 0, cx, cy};
  FillRect(hdc_, &rc, brush);
  DeleteObject(brush);
}

Canvas::~Canvas() {
  // A bitmap must not be deleted while it is selected into a DC, so the earlier object goes back
  // first.
  SelectObject(hdc_, old_);
  DeleteObject(bitmap_);
  DeleteDC(hdc_);
}

COLORREF Canvas::At(int x, int y) const {
  // GDI may still hold drawing calls in its batch; without the flush the pixels could be out of
  // date.
  GdiFlush();
  if (x < 0 || y < 0 || x >= cx_ || y >= cy_ || bits_ == nullptr) return CLR_INVALID;
  DWORD px = bits_[y * cx_ + x];
  // The pixel is 0x00RRGGBB but a COLORREF is 0x00BBGGRR, so red and blue change places:
  // 0x00C80000 reads as RGB(200, 0, 0).
  return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

std::string Slurp(const std::string& path) { return testkit::ReadFile(path); }
bool Spill(const std::string& path, const std::string& bytes) { return testkit::WriteFile(path, bytes); }

std::string FreshFolder(const std::string& name) {
  std::string folder = testkit::JoinPath(testkit::TestOut(), name);
  CreateDirectoryA(folder.c_str(), nullptr);
  WIN32_FIND_DATAA data;
  HANDLE hFind = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (hFind != INVALID_HANDLE_VALUE) {
    do {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        std::string path = folder + "\\" + data.cFileName;
        // DeleteFileA fails on a read-only file, so the attributes are reset first.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(hFind, &data));
    FindClose(hFind);
  }
  return folder;
}
