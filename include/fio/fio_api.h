// The entries of the image file plug-ins, declared once: the plug-ins define
// them against these prototypes, and hosts bind them by name to pointers of
// the same type, e.g.
//   decltype(&fioReadHeader) readHeader;
//   if (plugin.Bind("fioReadHeader", &readHeader)) ...   (suite::Library)
//
// A "file" is the handle the host opened (OpenFile's number widened to a
// handle); a short count travels in an int of which the low 16 bits count.
// Not every plug-in has every entry; each plug-in's export table says which it
// has and under which names and ordinals (some entries are exported twice, or
// under a decorated name).
#pragma once
#include <windows.h>

#include "fio/fio_records.h"

extern "C" {
HPALETTE WINAPI fioReadPalette(HANDLE file);
int WINAPI fioReadHeader(HANDLE file, FioImageInfo* info, int wantPalette);
int WINAPI fioReadImg(HANDLE file, FioImageData* image);
int WINAPI fioSavePalette(HANDLE file, HPALETTE palette);
int WINAPI fioSaveHeader(HANDLE file, const FioImageInfo* info, int withPalette, int subformat);
int WINAPI fioSaveImg(HANDLE file, const FioImageData* image);
int WINAPI fioSaveData(HANDLE file, const void* data, int countA, int countB);
int WINAPI fioIsCorrectHeader(const char* path);
int WINAPI fioNeedSaveOption();
int WINAPI fioNeedReadOption();
int WINAPI fioSetSaveOption(int option);
int WINAPI fioSetReadOption(int option);
int WINAPI fioEncodeImgExt(int, int, int, int, int, int, int);
int WINAPI fioGetError();  // exported as "_fioGetError@0"
int WINAPI fioSavePaletteExt(HANDLE file, HPALETTE palette, int startOffset);
int WINAPI fioReadDIBImg(HANDLE file, FioImageData* image, int skip);
int WINAPI fioSaveDIBImg(HANDLE file, const FioImageData* image, int skip);
FioWaitingCallback WINAPI fioSetWaitingCallback(FioWaitingCallback callback);
INT_PTR WINAPI fioWriteOptionDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int WINAPI fioSetSubformat(int subformat);
int WINAPI fioGetSubformat(int unused);
int WINAPI fioGetCap(FioCapability* capability);
int WINAPI fioDecodeImg(HANDLE file, int unused1, int unused2, FioRowCallback rowCallback,
                        INT_PTR user, int unused3);
int WINAPI fioEncodeImg(int, int, int, int, int);
int WINAPI fioGetErrorCode();
int WINAPI fioReadDIBImgExt(HANDLE file, FioImageData* image, int skip, int position, int unused);
int WINAPI fioSaveDIBImgExt(HANDLE file, const FioImageData* image, int skip, int position,
                            int unused);
int WINAPI fioReadHeaderExt(HANDLE file, FioImageInfo* info, int wantPalette, int startOffset,
                            int unused);
int WINAPI fioSaveHeaderExt(HANDLE file, const FioImageInfo* info, int withPalette,
                            int subformat, int startOffset, int unused);
}  // extern "C"

// Entry types as hosts bind them.
using FioReadPaletteProc = decltype(&fioReadPalette);
using FioReadHeaderProc = decltype(&fioReadHeader);
using FioReadImgProc = decltype(&fioReadImg);
using FioSavePaletteProc = decltype(&fioSavePalette);
using FioSaveHeaderProc = decltype(&fioSaveHeader);
using FioSaveImgProc = decltype(&fioSaveImg);
using FioSaveDataProc = decltype(&fioSaveData);
using FioIsCorrectHeaderProc = decltype(&fioIsCorrectHeader);
using FioNoArgProc = decltype(&fioGetErrorCode);    // every entry that takes nothing
using FioIntArgProc = decltype(&fioSetSubformat);   // every entry that takes one int
using FioSavePaletteExtProc = decltype(&fioSavePaletteExt);
using FioReadDIBImgProc = decltype(&fioReadDIBImg);
using FioSaveDIBImgProc = decltype(&fioSaveDIBImg);
using FioSetWaitingCallbackProc = decltype(&fioSetWaitingCallback);
using FioGetCapProc = decltype(&fioGetCap);
using FioDecodeImgProc = decltype(&fioDecodeImg);
using FioReadDIBImgExtProc = decltype(&fioReadDIBImgExt);
using FioSaveDIBImgExtProc = decltype(&fioSaveDIBImgExt);
using FioReadHeaderExtProc = decltype(&fioReadHeaderExt);
using FioSaveHeaderExtProc = decltype(&fioSaveHeaderExt);
