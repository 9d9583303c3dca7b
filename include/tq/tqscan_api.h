// The scan-to-file library TQScan.dll: one call scans one page into a BMP file.
// Hosts load it by name and bind the export with its type (suite/win32_kit.h):
//   decltype(&TQScanToFile) scan;
//   if (library.Bind("TQScanToFile", &scan)) ...
#pragma once
#include <windows.h>

extern "C" {
// Scans one page with the TWAIN source the scanning library opens, into `path` (a
// full path of at most 255 characters), while the caller's thread waits and its
// window `owner` stays disabled. `pixelTypeFlag` asks for the pixels (1 black and
// white, 2 grey, 4 RGB; the suite passes 2), `showSourceUI` for the source's own
// dialog (the suite passes 1). Answers 0 when a BMP file stands at `path`; any other
// value means no new file was written there.
int WINAPI TQScanToFile(int pixelTypeFlag, const char* path, int showSourceUI, HWND owner);
}
