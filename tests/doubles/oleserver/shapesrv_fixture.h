// The shape server as tests use it: loaded from the build's bin folder (the
// module that OLE loads for the containers under test is this same one),
// registered in the test prefix, its hooks bound by name; and the other
// program that puts data on the clipboard.
#pragma once

#include <string>

#include "shapesrv.h"
#include "testkit.h"

class ShapeServer {
 public:
  ShapeServer() {
    module_ = LoadLibraryA(testkit::JoinPath(testkit::BinDir(), "ShapeSrv.dll").c_str());
    if (module_ == nullptr) return;
    auto registerServer = Bind<decltype(&DllRegisterServer)>("DllRegisterServer");
    Created = Bind<decltype(&ShapeServer_Created)>("ShapeServer_Created");
    Alive = Bind<decltype(&ShapeServer_Alive)>("ShapeServer_Alive");
    State = Bind<decltype(&ShapeServer_State)>("ShapeServer_State");
    Color = Bind<decltype(&ShapeServer_Color)>("ShapeServer_Color");
    GetExtent = Bind<decltype(&ShapeServer_GetExtent)>("ShapeServer_GetExtent");
    LastVerb = Bind<decltype(&ShapeServer_LastVerb)>("ShapeServer_LastVerb");
    Window = Bind<decltype(&ShapeServer_Window)>("ShapeServer_Window");
    Change = Bind<decltype(&ShapeServer_Change)>("ShapeServer_Change");
    RequestPosRect = Bind<decltype(&ShapeServer_RequestPosRect)>("ShapeServer_RequestPosRect");
    CopyToClipboard = Bind<decltype(&ShapeServer_CopyToClipboard)>("ShapeServer_CopyToClipboard");
    ready_ = registerServer != nullptr && registerServer() == S_OK && CopyToClipboard != nullptr;
  }
  ~ShapeServer() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  ShapeServer(const ShapeServer&) = delete;
  ShapeServer& operator=(const ShapeServer&) = delete;
  bool Ready() const { return ready_; }

  decltype(&ShapeServer_Created) Created = nullptr;
  decltype(&ShapeServer_Alive) Alive = nullptr;
  decltype(&ShapeServer_State) State = nullptr;
  decltype(&ShapeServer_Color) Color = nullptr;
  decltype(&ShapeServer_GetExtent) GetExtent = nullptr;
  decltype(&ShapeServer_LastVerb) LastVerb = nullptr;
  decltype(&ShapeServer_Window) Window = nullptr;
  decltype(&ShapeServer_Change) Change = nullptr;
  decltype(&ShapeServer_RequestPosRect) RequestPosRect = nullptr;
  decltype(&ShapeServer_CopyToClipboard) CopyToClipboard = nullptr;

 private:
  template <class F>
  F Bind(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }
  HMODULE module_ = nullptr;
  bool ready_ = false;
};

// Another program (cliphost) puts data on the clipboard and ends; TRUE when it
// reports that the clipboard holds it.
inline bool PutOnClipboardFromAnotherProgram(const std::string& args) {
  testkit::Process host;
  if (!host.Start(testkit::JoinPath(testkit::BinDir(), "cliphost.exe"), args)) return false;
  DWORD exitCode = 1;
  return host.WaitForExit(60000, &exitCode) && exitCode == 0;
}

// A bottom-up 24-bit BMP file of w x h pixels, the left half `left` and the
// right half `right`, at 100 pixels per inch.
inline std::string TwoColourBmp(int w, int h, COLORREF left, COLORREF right) {
  int stride = (w * 3 + 3) & ~3;
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + stride * h;
  info.biSize = sizeof info;
  info.biWidth = w;
  info.biHeight = h;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biXPelsPerMeter = info.biYPelsPerMeter = 3937;
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
  std::string row(stride, '\0');
  for (int x = 0; x < w; x++) {
    COLORREF c = x < w / 2 ? left : right;
    row[x * 3] = static_cast<char>(GetBValue(c));
    row[x * 3 + 1] = static_cast<char>(GetGValue(c));
    row[x * 3 + 2] = static_cast<char>(GetRValue(c));
  }
  for (int y = 0; y < h; y++) bytes += row;
  return bytes;
}
