// The TWAIN scan adapter TQTwain.dll: what a host program binds by name, with
// the type of these prototypes. The functions use the C calling convention.
//
// A host scans like this:
//   1. optionally TQTwain_SelectScanner(window);
//   2. TQTwain_StartToScanImage(window, 0, modal, oneFileOnly), stopping on a non-zero result;
//   3. while the source runs, passes every message of its loop to TQTwain_IsDSEvent
//      first and dispatches it only when that answers FALSE;
//   4. forwards the scanning library's registered messages from the window of step 2:
//      "ScanModule_XferStart" to TQTwain_OnXferStart, "ScanModule_XferData" to
//      TQTwain_OnXferData, "ScanModule_XferEnd" to TQTwain_OnXferEnd (whose result is
//      the image, a packed DIB the host then owns and frees) and "ScanModule_CloseDSReq"
//      to TQTwain_OnCloseDSReq (the session is over when it answers TRUE);
//   5. TQTwain_Terminate to end a session early, TQTwain_FreeTQDLL when done scanning.
#pragma once
#include <windows.h>

#include "tq/scan_records.h"

extern "C" {
BOOL TQTwain_Init();
void TQTwain_Terminate();
BOOL TQTwain_SelectScanner(HWND parent);
int TQTwain_StartToScanImage(HWND parent, int unused, BOOL modal, BOOL oneFileOnly);
BOOL TQTwain_GetDSProductName(char* name);  // at least 34 bytes
BOOL TQTwain_NegotiateCAP(int settingsId);  // 1000: the adapter's saved settings
BOOL TQTwain_IsDSEvent(MSG* message);
BOOL TQTwain_OnCloseDSReq(WPARAM wParam, LPARAM lParam);
void TQTwain_OnXferStart(WPARAM wParam, ScanImageInfo* info);
BOOL TQTwain_OnXferData(WPARAM wParam, ScanStripInfo* strip);
HGLOBAL TQTwain_OnXferEnd(WPARAM status, ScanImageInfo* info);
void TQTwain_CancelAllXfer();
int TQTwain_GetXferCount();  // a signed 16-bit count, or 9999
void TQTwain_FreeTQDLL();
BOOL TQTwain_GetSupportedPaperSize(WORD* paperSizeMask);
}
