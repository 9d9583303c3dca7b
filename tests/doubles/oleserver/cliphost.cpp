// Another program putting data on the clipboard, as users copy from programs
// beside the editor:
//   cliphost dib <file.bmp>              the picture of a BMP file as CF_DIB
//   cliphost shape <rrggbb> <cx> <cy>    a new shape of the shape server (beside
//                                        this program), flushed so that it
//                                        outlives the program
// Exit code 0 when the clipboard holds the data.
#include <windows.h>
#include <ole2.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "shapesrv.h"

namespace {

int PutDib(const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  DWORD size = GetFileSize(file, nullptr);
  if (size <= sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) || size > 64 * 1024 * 1024) {
    CloseHandle(file);
    return 3;
  }
  std::string bytes(size, '\0');
  DWORD nRead = 0;
  BOOL ok = ReadFile(file, &bytes[0], size, &nRead, nullptr);
  CloseHandle(file);
  if (!ok || nRead != size || bytes[0] != 'B' || bytes[1] != 'M') return 3;
  // The clipboard's DIB is the file without its file header.
  size_t nDib = size - sizeof(BITMAPFILEHEADER);
  HGLOBAL hDib = GlobalAlloc(GMEM_MOVEABLE, nDib);
  if (hDib == nullptr) return 4;
  memcpy(GlobalLock(hDib), bytes.data() + sizeof(BITMAPFILEHEADER), nDib);
  GlobalUnlock(hDib);
  // A window of its own owns the clipboard: opening it for no window makes
  // Wine wait seconds for a desktop this program never needs.
  HWND owner = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (!OpenClipboard(owner)) return 5;
  EmptyClipboard();
  bool bPut = SetClipboardData(CF_DIB, hDib) != nullptr;
  CloseClipboard();
  if (owner != nullptr) DestroyWindow(owner);
  return bPut ? 0 : 5;
}

int PutShape(const char* color, const char* cx, const char* cy) {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 2;
  std::string server(path, length);
  server = server.substr(0, server.find_last_of('\\') + 1) + "ShapeSrv.dll";
  HMODULE module = LoadLibraryA(server.c_str());
  if (module == nullptr) return 2;
  auto copy = reinterpret_cast<decltype(&ShapeServer_CopyToClipboard)>(
      reinterpret_cast<void*>(GetProcAddress(module, "ShapeServer_CopyToClipboard")));
  if (copy == nullptr || FAILED(OleInitialize(nullptr))) return 2;
  unsigned long rgb = strtoul(color, nullptr, 16);
  COLORREF colorref = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  int result = 5;
  if (copy(CLSID_SuiteShape, colorref, atol(cx), atol(cy)) && SUCCEEDED(OleFlushClipboard())) result = 0;
  OleUninitialize();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "dib") == 0) return PutDib(argv[2]);
  if (argc == 5 && strcmp(argv[1], "shape") == 0) return PutShape(argv[2], argv[3], argv[4]);
  fprintf(stderr, "usage: cliphost dib <file.bmp> | shape <rrggbb> <cx> <cy>\n");
  return 1;
}
