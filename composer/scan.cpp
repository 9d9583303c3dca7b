// Scanning a photo into the card and choosing the scanner. The composer drives
// no TWAIN session itself: it asks the scanning library for a few things, one
// operation at a time, and scans through the scan-to-file library, which
// writes the picture to a file that becomes the card's photo. Both libraries
// are loaded from the program folder by their full path, so that no library of
// the same name elsewhere on the search path is taken in their place.
#include <cstdio>
#include <cstring>

#include "glenvo.h"
#include "imagefile.h"
#include "resource.h"
#include "thumbs.h"
#include "tq/tq_api.h"
#include "tq/tqscan_api.h"

namespace {

const char kScanLibrary[] = "tq.dll";
const char kScanToFileLibrary[] = "TQScan.dll";
const char kScanToFileExport[] = "TQScanToFile";
// The source whose camera data source becomes the TWAIN default before a scan.
const char kScanModuleSource[] = "Quenlor ScanModule";
const char kCameraDataSource[] = "\\Twain_32\\Duvenix\\Mrx407.DS";

HMODULE ScanModule = nullptr;
int ScanModuleLoaded = 0;
char FoundSourceName[256];

HMODULE LoadFromProgramFolder(const char* name) {
  char path[MAX_PATH];
  if (std::snprintf(path, sizeof path, "%s%s", ProgramFolder, name) >= static_cast<int>(sizeof path)) return nullptr;
  return LoadLibraryA(path);
}

// An export of the scanning library, looked up at the moment of the call;
// null when the library is not loaded or lacks it.
template <typename Proc>
Proc ScanExport(const char* name) {
  if (!ScanModuleLoaded) return nullptr;
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(ScanModule, name)));
}

}  // namespace

BOOL LoadScanModule(HWND) {
  if (!ScanModuleLoaded) {
    ScanModule = LoadFromProgramFolder(kScanLibrary);
    ScanModuleLoaded = reinterpret_cast<UINT_PTR>(ScanModule) > 32 ? 1 : 0;
  }
  return ScanModuleLoaded;
}

BOOL FreeScanModule(HWND) {
  if (reinterpret_cast<UINT_PTR>(ScanModule) > 32 && FreeLibrary(ScanModule)) {
    ScanModule = nullptr;
    ScanModuleLoaded = 0;
  }
  return !ScanModuleLoaded;
}

void ScanSelectSource(HWND window) {
  if (auto select = ScanExport<decltype(&tqSelectDS)>("tqSelectDS")) select(window);
}

BOOL ScanCloseSource() {
  if (auto close = ScanExport<decltype(&tqCloseDS)>("tqCloseDS")) close();
  return TRUE;
}

void ScanDisableSource() {
  if (auto disable = ScanExport<decltype(&tqDisableDS)>("tqDisableDS")) disable();
}

void ShutdownScanModule(HWND window) {
  ScanDisableSource();
  ScanCloseSource();
  FreeScanModule(window);
}

BOOL IsScanModuleLoaded() { return ScanModuleLoaded; }

void WriteDefaultSource() {
  char windows[MAX_PATH];
  UINT length = GetWindowsDirectoryA(windows, sizeof windows);
  if (length == 0 || length + sizeof kCameraDataSource > sizeof windows) return;
  std::strcat(windows, kCameraDataSource);
  WriteProfileStringA("Twain", "Default Source", windows);
}

BOOL FindScanModuleSource() {
  auto find = ScanExport<decltype(&tqFindDataSource)>("tqFindDataSource");
  if (!find) return FALSE;
  // The library copies the source's full product name back into the buffer.
  char name[sizeof FoundSourceName] = {};
  lstrcpyA(name, kScanModuleSource);
  if (!find(MainWindow, name)) return FALSE;
  lstrcpynA(FoundSourceName, name, sizeof FoundSourceName);
  WriteDefaultSource();
  return TRUE;
}

void ImportScannedPhoto(const char* path) {
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return;
  bool copied = false;
  if (IsImageFile(path)) {
    char name[256];
    copied = KeepAsPhoto(path, name) == kPhotoKept;
    if (copied) cardModified = 1;
  }
  if (copied) {
    DeleteFileA(path);
    if (DeskMode == kDeskPhotos && DeskList) OpenDeskList(kDeskPhotos);
  } else {
    // The scan is the user's only copy of the picture: it stays where the
    // scanner put it.
    ShowMessageId(MainWindow, IDS_SCAN_KEPT, path, MB_ICONEXCLAMATION);
  }
}

void AcquirePhoto() {
  if (QuerySaveChanges() == 2) return;
  if (LoadScanModule(MainWindow)) {
    FindScanModuleSource();
    FreeScanModule(MainWindow);
  }
  HMODULE scanToFile = LoadFromProgramFolder(kScanToFileLibrary);
  if (!scanToFile) return;
  // The scan-to-file library shows the only windows the user works in while it
  // scans; the composer's own thread waits inside the call.
  EnableWindow(MainWindow, FALSE);
  auto scan = reinterpret_cast<decltype(&TQScanToFile)>(
      reinterpret_cast<void*>(GetProcAddress(scanToFile, kScanToFileExport)));
  char target[256] = "";
  int result = -1;
  if (scan && MakeTempImageName(target, 8)) result = scan(2, target, 1, MainWindow);
  FreeLibrary(scanToFile);
  EnableWindow(MainWindow, TRUE);
  if (result == 0) {
    ImportScannedPhoto(target);
  } else if (target[0]) {
    // A failed scan may still have left part of a file behind.
    DeleteFileA(target);
  }
}

void OnScanCommand(int id) {
  switch (id) {
    case IDM_ACQUIRE:
      AcquirePhoto();
      break;
    case IDM_SELECT_SOURCE:
      if (LoadScanModule(MainWindow)) {
        ScanSelectSource(MainWindow);
        FreeScanModule(MainWindow);
      }
      break;
    default:
      break;
  }
}
