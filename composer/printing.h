// Printing the card on one page: the printer's dialogs on one kept record, the
// page size in device pixels, and the page itself with a Printing dialog that
// lets the user cancel while the page is sent.
#pragma once
#include <windows.h>
#include <commdlg.h>

extern PRINTDLGA PrintDialog;
extern int pageWidth, pageHeight;
extern int printAborted;
extern int printError;
extern HWND PrintingDialog;

HDC GetPrinterDC();
// Sets pageWidth and pageHeight for the device and the settings it was made with.
void SetPageSize(HDC dc, const DEVMODEA* mode);
void PaperSizeInPixels(int paper, int resolutionX, int resolutionY, int* width, int* height, int printableWidth,
                       int printableHeight, int orientation);
// The page calls, replaceable so that a test can make a page fail as a
// printer that runs out of memory or paper does.
struct PageCalls {
  int(WINAPI* startPage)(HDC);
  int(WINAPI* endPage)(HDC);
};
extern PageCalls PrinterPages;
BOOL StartPrinting(HDC dc, const char* outputFile = nullptr);
void EndPrinting(HDC dc);
BOOL CALLBACK PrintAbortProc(HDC dc, int error);
INT_PTR CALLBACK PrintingDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The page of PrintCard on a device context whose page size is set; a file
// name sends the document there instead of to the printer.
void PrintCardOn(HDC dc, const char* outputFile = nullptr);
