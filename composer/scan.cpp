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
#include "suite/win32_kit.h"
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

// The scanning library while it is loaded; its exports are looked up at the
// moment of each call (null when the library is not loaded or lacks one).
suite::Library ScanModule;
char FoundSourceName[256];

bool LoadFromProgramFolder(suite::Library& library, const char* name) {
  char path[MAX_PATH];
  if (std::snprintf(path, sizeof path, "%s%s", ProgramFolder, name) >= static_cast<int>(sizeof path)) return false;
  return library.Load(path);
}

}  // namespace

BOOL LoadScanModule(HWND) {
  if (!ScanModule.ok()) LoadFromProgramFolder(ScanModule, kScanLibrary);
  return ScanModule.ok();
}

BOOL FreeScanModule(HWND) {
  ScanModule.Free();
  return TRUE;
}

void ScanSelectSource(HWND window) {
  if (auto select = ScanModule.Get<decltype(&tqSelectDS)>("tqSelectDS")) select(window);
}

BOOL ScanCloseSource() {
  if (auto close = ScanModule.Get<decltype(&tqCloseDS)>("tqCloseDS")) close();
  return TRUE;
}

void ScanDisableSource() {
  if (auto disable = ScanModule.Get<decltype(&tqDisableDS)>("tqDisableDS")) disable();
}

void ShutdownScanModule(HWND window) {
  ScanDisableSource();
  ScanCloseSource();
  FreeScanModule(window);
}

BOOL IsScanModuleLoaded() { return ScanModule.ok(); }

void WriteDefaultSource() {
  char windows[MAX_PATH];
  UINT length = GetWindowsDirectoryA(windows, sizeof windows);
  if (length == 0 || length + sizeof kCameraDataSource > sizeof windows) return;
  std::strcat(windows, kCameraDataSource);
  WriteProfileStringA("Twain", "Default Source", windows);
}

BOOL FindScanModuleSource() {
  auto find = ScanModule.Get<decltype(&tqFindDataSource)>("tqFindDataSource");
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
    // The scan is deleted once the photo file holds it, so that file is
    // written at once.
    copied = KeepAsPhoto(path, name) == kPhotoKept && FinishPhotoSave();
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
  suite::Library scanToFile;
  if (!LoadFromProgramFolder(scanToFile, kScanToFileLibrary)) return;
  // The scan-to-file library shows the only windows the user works in while it
  // scans; the composer's own thread waits inside the call.
  EnableWindow(MainWindow, FALSE);
  decltype(&TQScanToFile) scan;
  char target[256] = "";
  int result = -1;
  if (scanToFile.Bind(kScanToFileExport, &scan) && MakeTempImageName(target, 8)) result = scan(2, target, 1, MainWindow);
  scanToFile.Free();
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
