// The exported functions: each passes its arguments to the process's one session
// and returns its answer unchanged. 16-bit arguments are taken from the low half of
// their slot.
#include "scan_module.h"
#include "tq/tq_api.h"

namespace {

// The answer of every export when the session object could not be made.
const int kNoSession = kTqNotAvailable;

TScanModule* Module() { return TScanModule::Instance(); }

int NotYet(const char* name) {
  TScanModule* module = Module();
  return module ? module->NotYetAvailable(name) : kNoSession;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  // The loader's lock is held here: the session is made at the first export call.
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    TScanModule::SetModuleInstance(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    TScanModule::ReleaseAtUnload(reserved != nullptr);
  }
  return TRUE;
}

extern "C" {

BOOL WINAPI tqIsTWAINAvailable() {
  TScanModule* module = Module();
  return module ? module->IsTWAINAvailable() : FALSE;
}

BOOL WINAPI tqIsDSEvent(MSG* message) {
  TScanModule* module = Module();
  return module ? module->IsDSEvent(message) : FALSE;
}

int WINAPI tqSelectDS(HWND window) {
  TScanModule* module = Module();
  return module ? module->SelectDS(window) : kNoSession;
}

int WINAPI tqOpenDS(HWND window, const char* appName) {
  TScanModule* module = Module();
  return module ? module->OpenDS(window, appName) : kNoSession;
}

int WINAPI tqEnableDS(BOOL showUI, BOOL modalUI) {
  TScanModule* module = Module();
  return module ? module->EnableDS(showUI, modalUI) : kNoSession;
}

int WINAPI tqDisableDS() {
  TScanModule* module = Module();
  return module ? module->DisableDS() : kNoSession;
}

int WINAPI tqCloseDS() {
  TScanModule* module = Module();
  return module ? module->CloseDS() : kNoSession;
}

TW_UINT16 WINAPI tqCapNegotiate(TW_UINT16 msg, TW_CAPABILITY* cap) {
  TScanModule* module = Module();
  return module ? module->CapNegotiate(msg, cap) : static_cast<TW_UINT16>(TWRC_FAILURE);
}

BOOL WINAPI tqFindDataSource(HWND window, char* name) {
  TScanModule* module = Module();
  return module ? module->FindDataSource(window, name) : FALSE;
}

int WINAPI tqGetXferMech(WORD* mechanismFlag) {
  TScanModule* module = Module();
  return module ? module->GetXferMech(mechanismFlag) : kNoSession;
}

int WINAPI tqSetXferMech(WORD mechanismFlag) {
  TScanModule* module = Module();
  return module ? module->SetXferMech(static_cast<TW_INT16>(mechanismFlag)) : kNoSession;
}

int WINAPI tqGetXferCount(short* count) {
  TScanModule* module = Module();
  return module ? module->GetXferCount(count) : kNoSession;
}

int WINAPI tqGetDSProductName(char* name) {
  TScanModule* module = Module();
  return module ? module->GetDSProductName(name) : kNoSession;
}

int WINAPI tqGetPendingCount(short* count) {
  TScanModule* module = Module();
  return module ? module->GetPendingCount(count) : kNoSession;
}

void WINAPI tqCancelThisXfer() {
  if (TScanModule* module = Module()) module->CancelThisXfer();
}

void WINAPI tqCancelAllXfer() {
  if (TScanModule* module = Module()) module->CancelAllXfer();
}

BOOL WINAPI tqSetOneFileOnly(BOOL oneFileOnly) {
  TScanModule* module = Module();
  return module ? module->SwapOneFileOnly(oneFileOnly) : TRUE;
}

// Capability and transfer operations this build of the library does not carry out:
// they pass the availability gate and report a failed call.
int WINAPI tqIsADFAvailable(int*) { return NotYet("IsADFAvailable"); }
int WINAPI tqIsADFPaperLoaded(int*) { return NotYet("IsADFPaperLoaded"); }
int WINAPI tqIsPaperLoaded(int*) { return NotYet("IsADFPaperLoaded"); }
int WINAPI tqGetADFEnable(int*) { return NotYet("GetADFEnable"); }
int WINAPI tqSetADFEnable(int) { return NotYet("SetADFEnable"); }
int WINAPI tqGetBrightness(short*, short, short) { return NotYet("GetBrightness"); }
int WINAPI tqSetBrightness(short, short, short) { return NotYet("SetBrightness"); }
int WINAPI tqGetContrast(short*, short, short) { return NotYet("GetContrast"); }
int WINAPI tqSetContrast(short, short, short) { return NotYet("SetContrast"); }
int WINAPI tqGetHighlight(short*, short, short) { return NotYet("GetHighlight"); }
int WINAPI tqSetHighlight(short, short, short) { return NotYet("SetHighlight"); }
int WINAPI tqGetShadow(short*, short, short) { return NotYet("GetShadow"); }
int WINAPI tqSetShadow(short, short, short) { return NotYet("SetShadow"); }
int WINAPI tqGetGamma(double*) { return NotYet("GetGamma"); }
int WINAPI tqSetGamma(double) { return NotYet("SetGamma"); }
int WINAPI tqGetUnit(WORD*) { return NotYet("GetUnit"); }
int WINAPI tqGetMaxArea(double*, double*) { return NotYet("GetMaxArea"); }
int WINAPI tqGetPixelFlavor(BOOL*) { return NotYet("GetPixelFlavor"); }
int WINAPI tqGetPixelType(WORD*) { return NotYet("GetPixelType"); }
int WINAPI tqSetPixelType(WORD) { return NotYet("SetPixelType"); }
int WINAPI tqGetSupportedPixelType(WORD*) { return NotYet("GetSupportedPixelType"); }
int WINAPI tqSetSupportedPixelType(WORD) { return NotYet("SetSupportedPixelType"); }
int WINAPI tqGetPaperSize(WORD*) { return NotYet("GetPaperSize"); }
int WINAPI tqSetPaperSize(WORD) { return NotYet("SetPaperSize"); }
int WINAPI tqGetSupportedPaperSize(WORD*) { return NotYet("GetSupportedPaperSize"); }
int WINAPI tqSetSupportedPaperSize(WORD) { return NotYet("SetSupportedPaperSize"); }
int WINAPI tqGetXResolution(short*, short*, short*) { return NotYet("GetXResolution"); }
int WINAPI tqSetXResolution(short) { return NotYet("SetXResolution"); }
int WINAPI tqGetYResolution(short*, short*, short*) { return NotYet("GetYResolution"); }
int WINAPI tqSetYResolution(short) { return NotYet("SetYResolution"); }
int WINAPI tqIsThisDPIAvailable(short, short) { return NotYet("IsThisDPIAvailable"); }
int WINAPI tqGetXScale(double*, double*, double*) { return NotYet("GetXScale"); }
int WINAPI tqSetXScale(double) { return NotYet("SetXScale"); }
int WINAPI tqGetYScale(double*, double*, double*) { return NotYet("GetYScale"); }
int WINAPI tqSetYScale(double) { return NotYet("SetYScale"); }
int WINAPI tqSetImageLayout(double, double, double, double, WORD) { return NotYet("SetImageLayout"); }
int WINAPI tqGetMemXferSize(DWORD*, DWORD*, DWORD*) { return NotYet("GetMemXferSize"); }
int WINAPI tqGetDSPalette(BYTE*) { return NotYet("GetDSPalette"); }
int WINAPI tqSetThreshold(short, short, short) { return NotYet("SetThreshold"); }
int WINAPI tqSetIndicatorEnable(int) { return NotYet("SetIndicatorEnable"); }
int WINAPI tqSetBitDepth(WORD) { return NotYet("SetBitDepth"); }
int WINAPI tqSetUnit(WORD) { return NotYet("SetUnit"); }

int WINAPI tqVimbleScan(HWND, const char*, ScanToFileSettings*) {
  // Scan to file answers 1 when started and 0 when not.
  return 0;
}

}  // extern "C"
