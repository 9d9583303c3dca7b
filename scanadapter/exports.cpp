// The adapter's exports: it binds the scanning library by name, runs one scanning
// session for its host and turns the transferred strips into packed DIBs.
#include <windows.h>

#include <string>

#include "assembly.h"
#include "resource.h"
#include "settings.h"
#include "suite/modal_owner.h"
#include "suite/win32_kit.h"
#include "tq/tq_api.h"
#include "tqtwain/tqtwain_api.h"

namespace {

HINSTANCE g_instance = nullptr;
HMODULE g_library = nullptr;  // the scanning library, held from TQTwain_Init to TQTwain_FreeTQDLL
BOOL g_suppress = TRUE;       // the current scan runs without the scanner's dialog

const char kProductName[] = "Quenlor Scan module";
const WORD kMemoryTransfer = 4;
const int kNotAvailable = 11;  // the scanning library's "out of sequence"
const int kUserCancelled = -6;
const int kCountUnknown = 9999;

std::string LoadText(UINT id) {
  char text[512] = {};
  LoadStringA(g_instance, id, text, sizeof text);
  return text;
}

// A function of the held library by its name in the string table; null when the
// library is not held or lacks it.
template <typename Function>
Function Bind(UINT nameId) {
  return suite::GetExport<Function>(g_library, LoadText(nameId).c_str());
}
#define TQ(name, id) Bind<decltype(&name)>(id)

// The adapter's own folder, with its backslash.
std::string AdapterFolder() {
  char path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameA(g_instance, path, MAX_PATH);
  std::string folder(path, length < MAX_PATH ? length : 0);
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

std::string SettingsFilePath() { return AdapterFolder() + "tqscan.ini"; }

// The scanning library named by the string table, in the adapter's folder.
std::string LibraryPath() { return AdapterFolder() + LoadText(IDS_TQ_LIBRARY); }

// The box is owned by the window the caller names (the focus or the window in
// front); when that is none, by this thread's window in front, which the box then
// keeps disabled until it is answered.
void ShowStopBox(UINT id, HWND owner) {
  if (owner == nullptr || !IsWindow(owner)) owner = suite::ThreadFrontWindow();
  MessageBoxA(owner, LoadText(id).c_str(), "", MB_OK | MB_ICONSTOP);
}

// The scanning library as the assembly and the settings see it.
class Library : public tqtwain::TransferServices, public tqtwain::CapabilityServices {
 public:
  int GetPixelFlavor(BOOL* chocolate) override { return Call(TQ(tqGetPixelFlavor, IDS_TQ_GETPIXELFLAVOR), chocolate); }
  int GetDSPalette(BYTE* palette) override { return Call(TQ(tqGetDSPalette, IDS_TQ_GETDSPALETTE), palette); }
  void CancelAllXfer() override {
    if (auto cancel = TQ(tqCancelAllXfer, IDS_TQ_CANCELALLXFER)) cancel();
  }
  void ShowStop(UINT id, HWND owner) override { ShowStopBox(id, owner); }

  int SetXferMech(WORD flag) override { return Call(TQ(tqSetXferMech, IDS_TQ_SETXFERMECH), flag); }
  int IsADFPaperLoaded(int* loaded) override { return Call(TQ(tqIsADFPaperLoaded, IDS_TQ_ISADFPAPERLOADED), loaded); }
  int SetADFEnable(int enable) override { return Call(TQ(tqSetADFEnable, IDS_TQ_SETADFENABLE), enable); }
  int SetPixelType(WORD flag) override { return Call(TQ(tqSetPixelType, IDS_TQ_SETPIXELTYPE), flag); }
  int SetBitDepth(WORD depth) override {
    return Call(suite::GetExport<decltype(&tqSetBitDepth)>(g_library, "tqSetBitDepth"), depth);
  }
  int SetXResolution(short dpi) override { return Call(TQ(tqSetXResolution, IDS_TQ_SETXRESOLUTION), dpi); }
  int SetYResolution(short dpi) override { return Call(TQ(tqSetYResolution, IDS_TQ_SETYRESOLUTION), dpi); }
  int SetImageLayout(double left, double top, double right, double bottom, WORD unit) override {
    return Call(TQ(tqSetImageLayout, IDS_TQ_SETIMAGELAYOUT), left, top, right, bottom, unit);
  }
  int SetBrightness(short value, short low, short high) override {
    return Call(TQ(tqSetBrightness, IDS_TQ_SETBRIGHTNESS), value, low, high);
  }
  int SetContrast(short value, short low, short high) override {
    return Call(TQ(tqSetContrast, IDS_TQ_SETCONTRAST), value, low, high);
  }

 private:
  template <typename Function, typename... Args>
  static int Call(Function function, Args... args) {
    return function ? function(args...) : kNotAvailable;
  }
};

Library g_calls;
tqtwain::ImageAssembly g_assembly(g_calls);

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_instance = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" {

BOOL TQTwain_Init() {
  // Every call takes one more reference; TQTwain_FreeTQDLL gives back one. The
  // library is the one beside the adapter, wherever the host program lies.
  std::string path = LibraryPath();
  HMODULE library = path.find('\\') != std::string::npos
                        ? LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)
                        : nullptr;
  if (library) g_library = library;
  auto available = TQ(tqIsTWAINAvailable, IDS_TQ_ISTWAINAVAILABLE);
  return library && available && available() ? TRUE : FALSE;
}

void TQTwain_Terminate() {
  auto disable = TQ(tqDisableDS, IDS_TQ_DISABLEDS);
  if (!disable) return;
  disable();
  if (auto close = TQ(tqCloseDS, IDS_TQ_CLOSEDS)) close();
}

BOOL TQTwain_SelectScanner(HWND parent) {
  if (!TQTwain_Init()) return FALSE;
  auto select = TQ(tqSelectDS, IDS_TQ_SELECTDS);
  if (!select) return TRUE;
  int result = select(parent);
  return result == 0 || result == kUserCancelled;
}

int TQTwain_StartToScanImage(HWND parent, int, BOOL modal, BOOL oneFileOnly) {
  if (!TQTwain_Init()) return kNotAvailable;
  if (auto oneFile = TQ(tqSetOneFileOnly, IDS_TQ_SETONEFILEONLY)) oneFile(oneFileOnly);
  auto open = TQ(tqOpenDS, IDS_TQ_OPENDS);
  if (!open) return kNotAvailable;
  int result = open(parent, kProductName);
  if (result != 0) return result;
  std::string settings = SettingsFilePath();
  g_suppress = tqtwain::ReadSuppressDialog(settings);
  if (!g_suppress) {
    auto mechanism = TQ(tqSetXferMech, IDS_TQ_SETXFERMECH);
    if (!mechanism || mechanism(kMemoryTransfer) != 0) return kNotAvailable;
  } else if (!TQTwain_NegotiateCAP(tqtwain::kSavedSettingsId)) {
    // The source cannot scan with the saved settings: it shows its dialog, now
    // and from now on.
    ShowStopBox(IDS_NO_SUPPRESS, GetFocus());
    g_suppress = FALSE;
    tqtwain::WriteSuppressOff(settings);
  }
  auto enable = TQ(tqEnableDS, IDS_TQ_ENABLEDS);
  if (!enable) return kNotAvailable;
  result = enable(!g_suppress, modal);
  if (result != 0) {
    if (auto close = TQ(tqCloseDS, IDS_TQ_CLOSEDS)) close();
  }
  return result;
}

BOOL TQTwain_GetDSProductName(char* name) {
  auto get = TQ(tqGetDSProductName, IDS_TQ_GETDSPRODUCTNAME);
  return get && get(name) == 0;
}

BOOL TQTwain_NegotiateCAP(int settingsId) {
  return tqtwain::ApplyScanSettings(g_calls, tqtwain::ReadScanSettings(SettingsFilePath(), settingsId));
}

BOOL TQTwain_IsDSEvent(MSG* message) {
  auto isEvent = TQ(tqIsDSEvent, IDS_TQ_ISDSEVENT);
  return isEvent && isEvent(message) ? TRUE : FALSE;
}

BOOL TQTwain_OnCloseDSReq(WPARAM, LPARAM) {
  int loaded = 0;
  if (auto paper = TQ(tqIsADFPaperLoaded, IDS_TQ_ISADFPAPERLOADED)) paper(&loaded);
  if (loaded && g_suppress) {
    // The next page in the feeder is scanned with the same settings.
    if (auto disable = TQ(tqDisableDS, IDS_TQ_DISABLEDS)) disable();
    g_calls.SetADFEnable(1);
    auto enable = TQ(tqEnableDS, IDS_TQ_ENABLEDS);
    if (enable && enable(FALSE, TRUE) == 0) return FALSE;
    // The source would not run again: the session is over.
    if (auto close = TQ(tqCloseDS, IDS_TQ_CLOSEDS)) close();
    return TRUE;
  }
  TQTwain_Terminate();
  return TRUE;
}

void TQTwain_OnXferStart(WPARAM wParam, ScanImageInfo* info) { g_assembly.OnXferStart(wParam, info); }

BOOL TQTwain_OnXferData(WPARAM, ScanStripInfo* strip) { return g_assembly.OnXferData(strip); }

HGLOBAL TQTwain_OnXferEnd(WPARAM status, ScanImageInfo* info) { return g_assembly.OnXferEnd(status, info); }

void TQTwain_CancelAllXfer() { g_calls.CancelAllXfer(); }

int TQTwain_GetXferCount() {
  auto pending = TQ(tqGetPendingCount, IDS_TQ_GETPENDINGCOUNT);
  short count = 0;
  return pending && pending(&count) == 0 ? count : kCountUnknown;
}

void TQTwain_FreeTQDLL() {
  if (!g_library) return;
  FreeLibrary(g_library);
  g_library = nullptr;
}

BOOL TQTwain_GetSupportedPaperSize(WORD* paperSizeMask) {
  if (!TQTwain_Init()) return FALSE;
  auto get = TQ(tqGetSupportedPaperSize, IDS_TQ_GETSUPPORTEDPAPERSIZE);
  return get && get(paperSizeMask) == 0;
}

}  // extern "C"
