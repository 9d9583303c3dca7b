// The exported functions of the TWAIN scanning library TQ.dll. Hosts load the
// library by name and bind these with their type (suite/win32_kit.h), for example
//   decltype(&tqOpenDS) openDS;
//   if (tq.Bind("tqOpenDS", &openDS)) ...
// 16-bit arguments travel in a full argument slot, of which the low half is read.
#pragma once
#include <windows.h>

#include "tq/scan_records.h"
#include "twain/twain_types.h"

#pragma pack(push, 2)
// A caller's record for DisableWnds: the window a modal enable disabled, then the
// count of enabled top-level windows, or the cursor into an array that receives them.
struct DisabledWindowList {
  HWND window;
  WORD count;
  HWND* cursor;
};
#pragma pack(pop)
static_assert(sizeof(DisabledWindowList) == 2 + 2 * sizeof(void*), "DisabledWindowList");

extern "C" {
BOOL WINAPI tqIsTWAINAvailable();
BOOL WINAPI tqIsDSEvent(MSG* message);
int WINAPI tqSelectDS(HWND window);
int WINAPI tqOpenDS(HWND window, const char* appName);
int WINAPI tqEnableDS(BOOL showUI, BOOL modalUI);
int WINAPI tqDisableDS();
int WINAPI tqCloseDS();
TW_UINT16 WINAPI tqCapNegotiate(TW_UINT16 msg, TW_CAPABILITY* cap);
int WINAPI tqIsADFAvailable(int* available);
int WINAPI tqIsADFPaperLoaded(int* loaded);
int WINAPI tqIsPaperLoaded(int* loaded);
int WINAPI tqGetADFEnable(int* enabled);
int WINAPI tqSetADFEnable(int enable);
int WINAPI tqGetBrightness(short* value, short minRange, short maxRange);
int WINAPI tqSetBrightness(short value, short minRange, short maxRange);
int WINAPI tqGetContrast(short* value, short minRange, short maxRange);
int WINAPI tqSetContrast(short value, short minRange, short maxRange);
int WINAPI tqGetHighlight(short* value, short minRange, short maxRange);
int WINAPI tqSetHighlight(short value, short minRange, short maxRange);
int WINAPI tqGetShadow(short* value, short minRange, short maxRange);
int WINAPI tqSetShadow(short value, short minRange, short maxRange);
int WINAPI tqGetGamma(double* gamma);
int WINAPI tqSetGamma(double gamma);
int WINAPI tqGetUnit(WORD* unitFlag);
int WINAPI tqGetMaxArea(double* width, double* height);
int WINAPI tqGetPixelFlavor(BOOL* chocolate);
int WINAPI tqGetPixelType(WORD* pixelTypeFlag);
int WINAPI tqSetPixelType(WORD pixelTypeFlag);
int WINAPI tqGetSupportedPixelType(WORD* pixelTypeMask);
int WINAPI tqSetSupportedPixelType(WORD pixelTypeMask);
int WINAPI tqGetPaperSize(WORD* paperSizeFlag);
int WINAPI tqSetPaperSize(WORD paperSizeFlag);
int WINAPI tqGetSupportedPaperSize(WORD* paperSizeMask);
int WINAPI tqSetSupportedPaperSize(WORD paperSizeMask);
int WINAPI tqGetXferMech(WORD* mechanismFlag);
int WINAPI tqSetXferMech(WORD mechanismFlag);
int WINAPI tqGetXResolution(short* current, short* minimum, short* maximum);
int WINAPI tqSetXResolution(short dpi);
int WINAPI tqGetYResolution(short* current, short* minimum, short* maximum);
int WINAPI tqSetYResolution(short dpi);
int WINAPI tqIsThisDPIAvailable(short xDpi, short yDpi);
int WINAPI tqGetXScale(double* current, double* lowest, double* highest);
int WINAPI tqSetXScale(double scale);
int WINAPI tqGetYScale(double* current, double* lowest, double* highest);
int WINAPI tqSetYScale(double scale);
void WINAPI tqCancelThisXfer();
void WINAPI tqCancelAllXfer();
int WINAPI tqSetImageLayout(double left, double top, double right, double bottom, WORD unitFlag);
int WINAPI tqGetMemXferSize(DWORD* minimum, DWORD* maximum, DWORD* preferred);
int WINAPI tqGetDSPalette(BYTE* palette);
int WINAPI tqVimbleScan(HWND window, const char* appName, ScanToFileSettings* settings);
int WINAPI tqGetXferCount(short* count);
int WINAPI tqGetDSProductName(char* name);
int WINAPI tqGetPendingCount(short* count);
int WINAPI tqSetThreshold(short value, short minRange, short maxRange);
int WINAPI tqSetIndicatorEnable(int enable);
int WINAPI tqSetBitDepth(WORD bitDepth);
int WINAPI tqSetUnit(WORD unit);
BOOL WINAPI tqFindDataSource(HWND window, char* name);
BOOL WINAPI DisableWnds(HWND window, DisabledWindowList* list);
BOOL WINAPI tqSetOneFileOnly(BOOL oneFileOnly);
}
