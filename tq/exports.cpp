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

int WINAPI tqIsADFAvailable(int* available) {
  TScanModule* module = Module();
  return module ? module->IsADFAvailable(available) : kNoSession;
}

int WINAPI tqIsADFPaperLoaded(int* loaded) {
  TScanModule* module = Module();
  return module ? module->IsADFPaperLoaded(loaded) : kNoSession;
}

int WINAPI tqIsPaperLoaded(int* loaded) {
  TScanModule* module = Module();
  return module ? module->IsADFPaperLoaded(loaded) : kNoSession;
}

int WINAPI tqGetADFEnable(int* enabled) {
  TScanModule* module = Module();
  return module ? module->GetADFEnable(enabled) : kNoSession;
}

int WINAPI tqSetADFEnable(int enable) {
  TScanModule* module = Module();
  return module ? module->SetADFEnable(enable) : kNoSession;
}

int WINAPI tqGetBrightness(short* value, short minRange, short maxRange) {
  TScanModule* module = Module();
  return module ? module->GetBrightness(value, minRange, maxRange) : kNoSession;
}

int WINAPI tqSetBrightness(short value, short minRange, short maxRange) {
  TScanModule* module = Module();
  return module ? module->SetBrightness(value, minRange, maxRange) : kNoSession;
}

int WINAPI tqGetContrast(short* value, short minRange, short maxRange) {
  TScanModule* module = Module();
  return module ? module->GetContrast(value, minRange, maxRange) : kNoSession;
}

int WINAPI tqSetContrast(short value, short minRange, short maxRange) {
  TScanModule* module = Module();
  return module ? module->SetContrast(value, minRange, maxRange) : kNoSession;
}

int WINAPI tqGetHighlight(short* value, short minRange, short maxRange) {
  TScanModule* module = Module();
  return module ? module->GetHighlight(value, minRange, maxRange) : kNoSession;
}

int WINAPI tqSetHighlight(short value, short minRange, short maxRange) {
  TScanModule* module = Module();
  return module ? module->SetHighlight(value, minRange, maxRange) : kNoSession;
}

int WINAPI tqGetShadow(short* value, short minRange, short maxRange) {
  TScanModule* module = Module();
  return module ? module->GetShadow(value, minRange, maxRange) : kNoSession;
}

int WINAPI tqSetShadow(short value, short minRange, short maxRange) {
  TScanModule* module = Module();
  return module ? module->SetShadow(value, minRange, maxRange) : kNoSession;
}

int WINAPI tqGetGamma(double* gamma) {
  TScanModule* module = Module();
  return module ? module->GetGamma(gamma) : kNoSession;
}

int WINAPI tqSetGamma(double gamma) {
  TScanModule* module = Module();
  return module ? module->SetGamma(gamma) : kNoSession;
}

int WINAPI tqGetUnit(WORD* unitFlag) {
  TScanModule* module = Module();
  return module ? module->GetUnit(unitFlag) : kNoSession;
}

int WINAPI tqGetMaxArea(double* width, double* height) {
  TScanModule* module = Module();
  return module ? module->GetMaxArea(width, height) : kNoSession;
}

int WINAPI tqGetPixelFlavor(BOOL* chocolate) {
  TScanModule* module = Module();
  return module ? module->GetPixelFlavor(chocolate) : kNoSession;
}

int WINAPI tqGetPixelType(WORD* pixelTypeFlag) {
  TScanModule* module = Module();
  return module ? module->GetPixelType(pixelTypeFlag) : kNoSession;
}

int WINAPI tqSetPixelType(WORD pixelTypeFlag) {
  TScanModule* module = Module();
  return module ? module->SetPixelType(static_cast<TW_INT16>(pixelTypeFlag)) : kNoSession;
}

int WINAPI tqGetSupportedPixelType(WORD* pixelTypeMask) {
  TScanModule* module = Module();
  return module ? module->GetSupportedPixelType(pixelTypeMask) : kNoSession;
}

int WINAPI tqSetSupportedPixelType(WORD pixelTypeMask) {
  TScanModule* module = Module();
  return module ? module->SetSupportedPixelType(static_cast<TW_INT16>(pixelTypeMask)) : kNoSession;
}

int WINAPI tqGetPaperSize(WORD* paperSizeFlag) {
  TScanModule* module = Module();
  return module ? module->GetPaperSize(paperSizeFlag) : kNoSession;
}

int WINAPI tqSetPaperSize(WORD paperSizeFlag) {
  TScanModule* module = Module();
  return module ? module->SetPaperSize(static_cast<TW_INT16>(paperSizeFlag)) : kNoSession;
}

int WINAPI tqGetSupportedPaperSize(WORD* paperSizeMask) {
  TScanModule* module = Module();
  return module ? module->GetSupportedPaperSize(paperSizeMask) : kNoSession;
}

int WINAPI tqSetSupportedPaperSize(WORD paperSizeMask) {
  TScanModule* module = Module();
  return module ? module->SetSupportedPaperSize(static_cast<TW_INT16>(paperSizeMask)) : kNoSession;
}

int WINAPI tqGetXResolution(short* current, short* minimum, short* maximum) {
  TScanModule* module = Module();
  return module ? module->GetXResolution(current, minimum, maximum) : kNoSession;
}

int WINAPI tqSetXResolution(short dpi) {
  TScanModule* module = Module();
  return module ? module->SetXResolution(dpi) : kNoSession;
}

int WINAPI tqGetYResolution(short* current, short* minimum, short* maximum) {
  TScanModule* module = Module();
  return module ? module->GetYResolution(current, minimum, maximum) : kNoSession;
}

int WINAPI tqSetYResolution(short dpi) {
  TScanModule* module = Module();
  return module ? module->SetYResolution(dpi) : kNoSession;
}

int WINAPI tqIsThisDPIAvailable(short xDpi, short yDpi) {
  TScanModule* module = Module();
  return module ? module->IsThisDPIAvailable(xDpi, yDpi) : kNoSession;
}

int WINAPI tqGetXScale(double* current, double* lowest, double* highest) {
  TScanModule* module = Module();
  return module ? module->GetXScale(current, lowest, highest) : kNoSession;
}

int WINAPI tqSetXScale(double scale) {
  TScanModule* module = Module();
  return module ? module->SetXScale(scale) : kNoSession;
}

int WINAPI tqGetYScale(double* current, double* lowest, double* highest) {
  TScanModule* module = Module();
  return module ? module->GetYScale(current, lowest, highest) : kNoSession;
}

int WINAPI tqSetYScale(double scale) {
  TScanModule* module = Module();
  return module ? module->SetYScale(scale) : kNoSession;
}

int WINAPI tqSetImageLayout(double left, double top, double right, double bottom, WORD unitFlag) {
  TScanModule* module = Module();
  return module ? module->SetImageLayout(left, top, right, bottom, static_cast<TW_INT16>(unitFlag)) : kNoSession;
}

int WINAPI tqGetDSPalette(BYTE* palette) {
  TScanModule* module = Module();
  return module ? module->GetDSPalette(palette) : kNoSession;
}

int WINAPI tqSetThreshold(short value, short minRange, short maxRange) {
  TScanModule* module = Module();
  return module ? module->SetThreshold(value, minRange, maxRange) : kNoSession;
}

int WINAPI tqSetIndicatorEnable(int enable) {
  TScanModule* module = Module();
  return module ? module->SetIndicatorEnable(enable) : kNoSession;
}

int WINAPI tqSetBitDepth(WORD bitDepth) {
  TScanModule* module = Module();
  return module ? module->SetBitDepth(static_cast<TW_INT16>(bitDepth)) : kNoSession;
}

int WINAPI tqSetUnit(WORD unit) {
  TScanModule* module = Module();
  return module ? module->SetUnit(static_cast<TW_INT16>(unit)) : kNoSession;
}

// Transfers this build of the library does not carry out: they pass the availability
// gate and report a failed call.
int WINAPI tqGetMemXferSize(DWORD*, DWORD*, DWORD*) { return NotYet("GetMemXferSize"); }

int WINAPI tqVimbleScan(HWND, const char*, ScanToFileSettings*) {
  // Scan to file answers 1 when started and 0 when not.
  return 0;
}

}  // extern "C"
