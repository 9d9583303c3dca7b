// The library object: construction, the source manager's loading and unloading,
// and the event filter of an enabled source.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "scan_module.h"
#include "suite/win32_kit.h"
#include "trace.h"

// Builds the single scan module object on first request, loads the TWAIN source manager from the
// Windows folder and filters the host's messages for an enabled source. The `state` field ties
// these together: it rises to manager loaded once library and entry point are both held, and
// unloading and the event filter test it before acting. The module handle must be set before the
// first Instance() call, because the constructor loads its strings from it. What a source reports
// through the filter ends in a transfer or in a registered message sent to the parent window.
#define TQ_UNIT "TQ_1"

namespace {

TScanModule* g_instance = nullptr;
HINSTANCE g_moduleInstance = nullptr;

const char kDefaultProductName[] = "Ovex Scan Module";
// Resource id of a printf format, which the constructor fills with the numbers 1 and 0.
const int kVersionString = 20001;
const int kManufacturerString = 20002;

}  // namespace

void TScanModule::SetModuleInstance(HINSTANCE instance) { g_moduleInstance = instance; }

// The first call also runs LoadTWAIN, through the constructor. Out of memory gives null instead of
// an exception, and the next call tries again.
TScanModule* TScanModule::Instance() {
  if (!g_instance) g_instance = new (std::nothrow) TScanModule(g_moduleInstance);
  return g_instance;
}

void TScanModule::ReleaseAtUnload(bool processEnding) {
  // While the process ends every thread and module is already gone or going: touch nothing.
  if (processEnding || !g_instance) return;
  delete g_instance;
  // A second release then returns at the check above instead of deleting twice.
  g_instance = nullptr;
}

TScanModule::TScanModule(HINSTANCE instance) {
  tqtrace::Setup();
  TQ_TRACE(std::string(9, ' ') + "<<<<< Start Scan Module Diagnostic >>>>>" + std::string(6, ' '));
  TQ_TRACE(std::string(15, ' ') + std::string(28, '~') + std::string(12, ' '));
  TQ_TRACE(std::string(55, ' '));
  TQ_TRACE("Coming TScanModule::TScanModule");

  std::memset(&appIdentity, 0, sizeof appIdentity);
  // The source manager writes the real id here when it is opened, so Call passes this same
  // structure each time.
  appIdentity.Id = 0;
  appIdentity.Version.MajorNum = 1;
  appIdentity.Version.MinorNum = 1;
  appIdentity.Version.Language = TWLG_USA;
  appIdentity.Version.Country = TWCY_USA;
  char text[256] = {};
  LoadStringA(instance, kVersionString, text, sizeof text);
  char info[300] = {};
  std::snprintf(info, sizeof info, text, 1, 0);
  CopyBounded(appIdentity.Version.Info, sizeof appIdentity.Version.Info, info, sizeof info);
  appIdentity.ProtocolMajor = 1;
  appIdentity.ProtocolMinor = 5;
  appIdentity.SupportedGroups = DG_CONTROL | DG_IMAGE;
  // The buffer still holds the version format; clearing it keeps that from passing as the
  // manufacturer if the next string is missing.
  text[0] = '\0';
  LoadStringA(instance, kManufacturerString, text, sizeof text);
  CopyBounded(appIdentity.Manufacturer, sizeof appIdentity.Manufacturer, text, sizeof text);
  CopyBounded(appIdentity.ProductFamily, sizeof appIdentity.ProductFamily, kDefaultProductName,
              sizeof kDefaultProductName);
  CopyBounded(appIdentity.ProductName, sizeof appIdentity.ProductName, kDefaultProductName,
              sizeof kDefaultProductName);

  std::memset(&dsIdentity, 0, sizeof dsIdentity);
  moduleInstance = instance;
  // State and both pointers must be set before LoadTWAIN at the end, which reads the pointers and
  // may raise the state.
  state = kStateNoManager;
  dsmLibrary = nullptr;
  dsmEntry = nullptr;
  showUI = TRUE;
  oneFileOnly = TRUE;
  parentDisabled = FALSE;
  cancelThisXfer = FALSE;
  cancelAllXfer = FALSE;
  std::memset(&disabledWindows, 0, sizeof disabledWindows);
  parentWindow = GetDesktopWindow();
  pendingCount = 9999;
  appProductName[0] = '\0';

  MinDSBrightnessRange = -1000, MaxDSBrightnessRange = 1000, BrightnessStepSize = 1;
  MinDSContrastRange = -1000, MaxDSContrastRange = 1000, ContrastStepSize = 1;
  MinDSHighlightRange = 0, MaxDSHighlightRange = 255, HighlightStepSize = 1;
  MinDSShadowRange = 0, MaxDSShadowRange = 255, ShadowStepSize = 1;
  MinDSThresholdRange = 0, MaxDSThresholdRange = 255, ThresholdStepSize = 1;

  xferMechFlag = 4;
  scanToFileActive = FALSE;
  std::memset(&scanToFileSettings, 0, sizeof scanToFileSettings);
  planePass = 2;
  RegisterMessages();
  // A failed load is only traced: the object stands without a manager, and IsTWAINAvailable tries
  // again later.
  LoadTWAIN();
  TQ_TRACE("Leaving TScanModule::TScanModule");
}

// Windows gives the same number for the same name in every program of the session, so a host finds
// these messages by registering identical names. Changing a name breaks that match.
void TScanModule::RegisterMessages() {
  msgCloseDSReq = RegisterWindowMessageA("ScanModule_CloseDSReq");
  msgXferStart = RegisterWindowMessageA("ScanModule_XferStart");
  msgXferData = RegisterWindowMessageA("ScanModule_XferData");
  msgXferEnd = RegisterWindowMessageA("ScanModule_XferEnd");
  if (!msgCloseDSReq || !msgXferStart || !msgXferData || !msgXferEnd)
    TQ_FATAL("RegisterWindowMessage fails, Scan Module may not work properly");
  msgScanToFileGetName = RegisterWindowMessageA("ScanModule_ScanToFileGetName");
  msgScanToFileXferEnd = RegisterWindowMessageA("ScanModule_ScanToFileXferEnd");
  msgScanToFileDSClosed = RegisterWindowMessageA("ScanModule_ScanToFileDSClosed");
  if (!msgScanToFileGetName || !msgScanToFileXferEnd || !msgScanToFileDSClosed)
    TQ_FATAL("RegisterWindowMessage fails, Scan Module may not work properly");
}

TScanModule::~TScanModule() {
  // Only reached from the loader's notification when the library is freed: no trace
  // lines (they are cross-process messages) and no TWAIN call. A manager loaded but
  // not opened is freed; an open session is left as it stands.
  if (state == kStateManagerLoaded && dsmLibrary) FreeLibrary(dsmLibrary);
  tqtrace::Teardown();
}

// Does nothing when already loaded. The outcome is left in the fields, not returned, so callers
// ask IsTWAINLoaded afterwards.
void TScanModule::LoadTWAIN() {
  TQ_TRACE("Coming TScanModule::LoadTWAIN");
  if (!IsTWAINLoaded()) {
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    // The folder takes at most 259 characters, the separator and file name 13 and the terminator
    // 1: 273 bytes, within the 276 here.
    char path[MAX_PATH + 16] = {};
    std::snprintf(path, sizeof path, "%s\\%s", windows, "TWAIN_32.DLL");
    dsmLibrary = LoadLibraryA(path);
    if (!dsmLibrary) {
      TQ_WARN("LoadLibrary fails in TScanModule::LoadTWAIN");
    } else {
      if (suite::BindExport(dsmLibrary, "DSM_Entry", &dsmEntry)) {
        state = kStateManagerLoaded;
      } else {
        TQ_WARN("GetProcAddress fails in TScanModule::LoadTWAIN");
        // The state has not risen, so UnloadTWAIN would never free this library; it has to go
        // here.
        FreeLibrary(dsmLibrary);
        dsmLibrary = nullptr;
      }
    }
  }
  TQ_TRACE("Leaving TScanModule::LoadTWAIN");
}

// Tests the pointers, not the state, so the answer stays TRUE while a session is open.
BOOL TScanModule::IsTWAINLoaded() {
  TQ_TRACE("Coming TScanModule::IsTWAINLoaded");
  BOOL loaded = dsmLibrary && dsmEntry;
  TQ_TRACE(tqtrace::Answer("TScanModule::IsTWAINLoaded", loaded));
  TQ_TRACE("Leaving TScanModule::IsTWAINLoaded");
  return loaded;
}

// Acts only in the exact state of loaded but not opened; with a session open, the library and the
// state stay untouched.
void TScanModule::UnloadTWAIN() {
  TQ_TRACE("Coming TScanModule::UnloadTWAIN");
  if (state == kStateManagerLoaded) {
    FreeLibrary(dsmLibrary);
    state = kStateNoManager;
    dsmLibrary = nullptr;
    dsmEntry = nullptr;
  }
  TQ_TRACE("Leaving TScanModule::UnloadTWAIN");
}

BOOL TScanModule::IsTWAINAvailable() {
  TQ_TRACE("Coming TScanModule::IsTWAINAvailable");
  BOOL available = IsTWAINLoaded();
  if (!available) {
    // A manager missing at the start is looked for again by every operation.
    LoadTWAIN();
    available = IsTWAINLoaded();
  }
  TQ_TRACE(tqtrace::Answer("TScanModule::IsTWAINAvailable", available));
  TQ_TRACE("Leaving TScanModule::IsTWAINAvailable");
  return available;
}

// Does not check the entry point: a manager must be loaded before any call.
TW_UINT16 TScanModule::Call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  return dsmEntry(&appIdentity, dest, dg, dat, msg, data);
}

// TRUE means the source consumed the message, and the host must not translate or dispatch it.
// Without an enabled source it returns FALSE before reaching the manager.
BOOL TScanModule::IsDSEvent(MSG* message) {
  if (state < kStateSourceEnabled || !message) return FALSE;
  TW_EVENT event = {};
  event.pEvent = message;
  event.TWMessage = MSG_NULL;
  TW_UINT16 rc = Call(&dsIdentity, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
  if (event.TWMessage == MSG_XFERREADY) {
    TQ_TRACE("Coming TScanModule::IsDSEvent capturing MSG_XFERREADY");
    if (scanToFileActive)
      ProcessVimbleScanImage();
    else
      ProcessScanImage();
    TQ_TRACE("Leaving TScanModule::IsDSEvent capturing MSG_XFERREADY");
  } else if (event.TWMessage == MSG_CLOSEDSREQ) {
    TQ_TRACE("Coming TScanModule::IsDSEvent capturing MSG_CLOSEDSREQ");
    if (scanToFileActive) {
      // A scan to files closes the source itself and tells the host it did.
      HWND host = parentWindow;
      DisableDS();
      CloseDS();
      // Cleared before the notice, because SendMessageA returns only after the host has handled
      // it, and a scan to files started from that handler would otherwise lose its flag.
      scanToFileActive = FALSE;
      SendMessageA(host, msgScanToFileDSClosed, 0, 0);
    } else {
      // A plain scan only passes the request on; the source is not closed here.
      SendMessageA(parentWindow, msgCloseDSReq, 0, 0);
    }
    TQ_TRACE("Leaving TScanModule::IsDSEvent capturing MSG_CLOSEDSREQ");
  }
  return rc == TWRC_DSEVENT;
}
