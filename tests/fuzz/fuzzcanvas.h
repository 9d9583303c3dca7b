// The fuzz targets' drawing surface: a 32-bit DIB section selected into a
// memory DC, seen through the framework's CDC as the drawing objects see it.
#pragma once

#include <windows.h>

#include "framework.h"

namespace fuzz {

class Canvas {
 public:
  Canvas(int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
    dc_ = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    cdc_.Attach(dc_);
  }
  ~Canvas() {
    cdc_.Detach();
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HDC dc() const { return dc_; }
  CDC* cdc() { return &cdc_; }

 private:
  HDC dc_;
  CDC cdc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

}  // namespace fuzz
