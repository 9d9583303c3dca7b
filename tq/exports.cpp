// The exported functions: each passes its arguments to the process's one session
// and returns its answer unchanged. 16-bit arguments are taken from the low half of
// their slot.
#include "scan_module.h"
#include "tq/tq_api.h"

namespace {

// The answer of every export when the session object could not be made.
const int kNoSession = kTqNotAvailable;

// Instance makes the session on its first use, so whichever export the host calls first pays for
// the set-up. The pointer can be null, and each caller below tests it before using it.
TScanModule* Module() { return TScanModule::Instance(); }

// Calls one operation of the session, or answers `fallback` when there is none.
template <typename R, typename... Params, typename... Args>
R Forward(R (TScanModule::*operation)(Params...), R fallback, Args... args) {
  // Held in a local so that the null test and the call use the same pointer from one Instance
  // call.
  TScanModule* module = Module();
  // R is deduced from both the member's return type and `fallback`, so the two must match exactly
  // or the call does not compile. Params comes from the member's signature and Args from the
  // values passed, which is why each argument is cast to the type the member declares. That cast
  // converts numbers but not pointers to unrelated types.
  return module ? (module->*operation)(static_cast<Params>(args)...) : fallback;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  // The loader's lock is held here: the session is made at the first export call.
  if (reason == DLL_PROCESS_ATTACH) {
    // Only process attach and detach are handled here, so the notifications for each thread's
    // start and end are switched off.
    DisableThreadLibraryCalls(instance);
    // Stored during attach, before a host can reach any export, so the handle is already there
    // when the first call makes the session.
    TScanModule::SetModuleInstance(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    // On detach, `reserved` is non-null when the process is terminating and null when the library
    // is unloaded by FreeLibrary or its load failed. Only in the second case may anything be
    // released.
    TScanModule::ReleaseAtUnload(reserved != nullptr);
  }
  // A FALSE on attach would make the load fail; for the other reasons the system ignores the
  // value.
  return TRUE;
}

extern "C" {

BOOL WINAPI tqIsTWAINAvailable() { return Forward(&TScanModule::IsTWAINAvailable, FALSE); }

// FALSE without a session tells the host's message loop that the message was not the source's, so
// the loop goes on to translate and dispatch it itself.
BOOL WINAPI tqIsDSEvent(MSG* message) { return Forward(&TScanModule::IsDSEvent, FALSE, message); }

int WINAPI tqSelectDS(HWND window) { return Forward(&TScanModule::SelectDS, kNoSession, window); }

int WINAPI tqOpenDS(HWND window, const char* appName) { return Forward(&TScanModule::OpenDS, kNoSession, window, appName); }

// The order of open, enable, disable and close is not checked at this level; the session keeps its
// own state, and its result is the host's only sign of a refusal.
int WINAPI tqEnableDS(BOOL showUI, BOOL modalUI) { return Forward(&TScanModule::EnableDS, kNoSession, showUI, modalUI); }

int WINAPI tqDisableDS() { return Forward(&TScanModule::DisableDS, kNoSession); }

int WINAPI tqCloseDS() { return Forward(&TScanModule::CloseDS, kNoSession); }

// This answer is a TWAIN return code, not one of the kTq results. The fallback is cast because R
// must be TW_UINT16; kNoSession would turn into 65535 in that type.
TW_UINT16 WINAPI tqCapNegotiate(TW_UINT16 msg, TW_CAPABILITY* cap) { return Forward(&TScanModule::CapNegotiate, static_cast<TW_UINT16>(TWRC_FAILURE), msg, cap); }

BOOL WINAPI tqFindDataSource(HWND window, char* name) { return Forward(&TScanModule::FindDataSource, FALSE, window, name); }

// Without a session nothing is written through the pointer, here and in the other getters, so a
// host must check the result before it reads the output.
int WINAPI tqGetXferMech(WORD* mechanismFlag) { return Forward(&TScanModule::GetXferMech, kNoSession, mechanismFlag); }

// The cast keeps the sixteen bits and changes only how they are read: 0x0004 stays 4, while 0x8000
// arrives as -32768. The other WORD setters below do the same.
int WINAPI tqSetXferMech(WORD mechanismFlag) { return Forward(&TScanModule::SetXferMech, kNoSession, static_cast<TW_INT16>(mechanismFlag)); }

int WINAPI tqGetXferCount(short* count) { return Forward(&TScanModule::GetXferCount, kNoSession, count); }

// No length travels with `name`, so the host must supply a buffer large enough for the product
// name and its NUL.
int WINAPI tqGetDSProductName(char* name) { return Forward(&TScanModule::GetDSProductName, kNoSession, name); }

int WINAPI tqGetPendingCount(short* count) { return Forward(&TScanModule::GetPendingCount, kNoSession, count); }

// Written out because Forward needs a fallback value, which a void function does not have. The
// request only sets flags, and it also clears the cancel-all flag, so calling this after
// tqCancelAllXfer while that request is still pending narrows it to one transfer.
void WINAPI tqCancelThisXfer() {
  if (TScanModule* module = Module()) module->CancelThisXfer();
}

// Sets both cancel flags, since cancelling everything includes the current transfer.
void WINAPI tqCancelAllXfer() {
  if (TScanModule* module = Module()) module->CancelAllXfer();
}

// Answers the previous setting, so a host can put it back later. Without a session the answer is
// TRUE and the new value is not kept.
BOOL WINAPI tqSetOneFileOnly(BOOL oneFileOnly) { return Forward(&TScanModule::SwapOneFileOnly, TRUE, oneFileOnly); }

int WINAPI tqIsADFAvailable(int* available) { return Forward(&TScanModule::IsADFAvailable, kNoSession, available); }

int WINAPI tqIsADFPaperLoaded(int* loaded) { return Forward(&TScanModule::IsADFPaperLoaded, kNoSession, loaded); }

// Same member as tqIsADFPaperLoaded, so the two exports answer alike and a change to that member
// affects both.
int WINAPI tqIsPaperLoaded(int* loaded) { return Forward(&TScanModule::IsADFPaperLoaded, kNoSession, loaded); }

int WINAPI tqGetADFEnable(int* enabled) { return Forward(&TScanModule::GetADFEnable, kNoSession, enabled); }

// The int goes on as given and is not reduced to 0 or 1 first.
int WINAPI tqSetADFEnable(int enable) { return Forward(&TScanModule::SetADFEnable, kNoSession, enable); }

// The ends of the host's scale come with each call; nothing here remembers them or checks their
// order.
int WINAPI tqGetBrightness(short* value, short minRange, short maxRange) { return Forward(&TScanModule::GetBrightness, kNoSession, value, minRange, maxRange); }

int WINAPI tqSetBrightness(short value, short minRange, short maxRange) { return Forward(&TScanModule::SetBrightness, kNoSession, value, minRange, maxRange); }

int WINAPI tqGetContrast(short* value, short minRange, short maxRange) { return Forward(&TScanModule::GetContrast, kNoSession, value, minRange, maxRange); }

int WINAPI tqSetContrast(short value, short minRange, short maxRange) { return Forward(&TScanModule::SetContrast, kNoSession, value, minRange, maxRange); }

int WINAPI tqGetHighlight(short* value, short minRange, short maxRange) { return Forward(&TScanModule::GetHighlight, kNoSession, value, minRange, maxRange); }

int WINAPI tqSetHighlight(short value, short minRange, short maxRange) { return Forward(&TScanModule::SetHighlight, kNoSession, value, minRange, maxRange); }

int WINAPI tqGetShadow(short* value, short minRange, short maxRange) { return Forward(&TScanModule::GetShadow, kNoSession, value, minRange, maxRange); }

int WINAPI tqSetShadow(short value, short minRange, short maxRange) { return Forward(&TScanModule::SetShadow, kNoSession, value, minRange, maxRange); }

int WINAPI tqGetGamma(double* gamma) { return Forward(&TScanModule::GetGamma, kNoSession, gamma); }

int WINAPI tqSetGamma(double gamma) { return Forward(&TScanModule::SetGamma, kNoSession, gamma); }

int WINAPI tqGetUnit(WORD* unitFlag) { return Forward(&TScanModule::GetUnit, kNoSession, unitFlag); }

int WINAPI tqGetMaxArea(double* width, double* height) { return Forward(&TScanModule::GetMaxArea, kNoSession, width, height); }

int WINAPI tqGetPixelFlavor(BOOL* chocolate) { return Forward(&TScanModule::GetPixelFlavor, kNoSession, chocolate); }

int WINAPI tqGetPixelType(WORD* pixelTypeFlag) { return Forward(&TScanModule::GetPixelType, kNoSession, pixelTypeFlag); }

int WINAPI tqSetPixelType(WORD pixelTypeFlag) { return Forward(&TScanModule::SetPixelType, kNoSession, static_cast<TW_INT16>(pixelTypeFlag)); }

int WINAPI tqGetSupportedPixelType(WORD* pixelTypeMask) { return Forward(&TScanModule::GetSupportedPixelType, kNoSession, pixelTypeMask); }

int WINAPI tqSetSupportedPixelType(WORD pixelTypeMask) { return Forward(&TScanModule::SetSupportedPixelType, kNoSession, static_cast<TW_INT16>(pixelTypeMask)); }

int WINAPI tqGetPaperSize(WORD* paperSizeFlag) { return Forward(&TScanModule::GetPaperSize, kNoSession, paperSizeFlag); }

int WINAPI tqSetPaperSize(WORD paperSizeFlag) { return Forward(&TScanModule::SetPaperSize, kNoSession, static_cast<TW_INT16>(paperSizeFlag)); }

int WINAPI tqGetSupportedPaperSize(WORD* paperSizeMask) { return Forward(&TScanModule::GetSupportedPaperSize, kNoSession, paperSizeMask); }

// A mask using bit 15 reaches the member as a negative number, so widening it there extends the
// sign: 0x8000 becomes 0xFFFF8000.
int WINAPI tqSetSupportedPaperSize(WORD paperSizeMask) { return Forward(&TScanModule::SetSupportedPaperSize, kNoSession, static_cast<TW_INT16>(paperSizeMask)); }

int WINAPI tqGetXResolution(short* current, short* minimum, short* maximum) { return Forward(&TScanModule::GetXResolution, kNoSession, current, minimum, maximum); }

// A signed 16-bit value carries at most 32767; a host that passes 40000 is heard as -25536.
int WINAPI tqSetXResolution(short dpi) { return Forward(&TScanModule::SetXResolution, kNoSession, dpi); }

int WINAPI tqGetYResolution(short* current, short* minimum, short* maximum) { return Forward(&TScanModule::GetYResolution, kNoSession, current, minimum, maximum); }

int WINAPI tqSetYResolution(short dpi) { return Forward(&TScanModule::SetYResolution, kNoSession, dpi); }

// Returns an int rather than a BOOL: the no-session answer is -1, which a plain truth test would
// take for a yes.
int WINAPI tqIsThisDPIAvailable(short xDpi, short yDpi) { return Forward(&TScanModule::IsThisDPIAvailable, kNoSession, xDpi, yDpi); }

int WINAPI tqGetXScale(double* current, double* lowest, double* highest) { return Forward(&TScanModule::GetXScale, kNoSession, current, lowest, highest); }

int WINAPI tqSetXScale(double scale) { return Forward(&TScanModule::SetXScale, kNoSession, scale); }

int WINAPI tqGetYScale(double* current, double* lowest, double* highest) { return Forward(&TScanModule::GetYScale, kNoSession, current, lowest, highest); }

int WINAPI tqSetYScale(double scale) { return Forward(&TScanModule::SetYScale, kNoSession, scale); }

// The four doubles are edges in the order left, top, right, bottom, not a position and a size.
// They share one type, so the compiler will not notice a swapped pair.
int WINAPI tqSetImageLayout(double left, double top, double right, double bottom, WORD unitFlag) { return Forward(&TScanModule::SetImageLayout, kNoSession, left, top, right, bottom, static_cast<TW_INT16>(unitFlag)); }

int WINAPI tqGetDSPalette(BYTE* palette) { return Forward(&TScanModule::GetDSPalette, kNoSession, palette); }

int WINAPI tqSetThreshold(short value, short minRange, short maxRange) { return Forward(&TScanModule::SetThreshold, kNoSession, value, minRange, maxRange); }

int WINAPI tqSetIndicatorEnable(int enable) { return Forward(&TScanModule::SetIndicatorEnable, kNoSession, enable); }

int WINAPI tqSetBitDepth(WORD bitDepth) { return Forward(&TScanModule::SetBitDepth, kNoSession, static_cast<TW_INT16>(bitDepth)); }

int WINAPI tqSetUnit(WORD unit) { return Forward(&TScanModule::SetUnit, kNoSession, static_cast<TW_INT16>(unit)); }

int WINAPI tqGetMemXferSize(DWORD* minimum, DWORD* maximum, DWORD* preferred) {
  // Forward's static_cast cannot turn a DWORD pointer into a pointer to another integer type, so
  // the conversion is made here. Both types are 32 bits wide, and the session writes straight into
  // the host's variables.
  return Forward(&TScanModule::GetMemXferSize, kNoSession, reinterpret_cast<TW_UINT32*>(minimum),
                 reinterpret_cast<TW_UINT32*>(maximum), reinterpret_cast<TW_UINT32*>(preferred));
}

// Answers 1 when the source is enabled for scanning to files, else 0.
int WINAPI tqVimbleScan(HWND window, const char* appName, ScanToFileSettings* settings) {
  // The fallback is FALSE, not kNoSession, because the answer is a yes or no and -1 would read as
  // enabled. The settings go on as const, so the host's own record is not written through this
  // pointer.
  return Forward(&TScanModule::VimbleScan, FALSE, window, appName, static_cast<const ScanToFileSettings*>(settings));
}

}  // extern "C"
