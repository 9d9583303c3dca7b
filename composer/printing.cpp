// Printing. Not built yet.
#include "glenvo.h"

void ResetPrintDlg() {}
void PrinterSetup(HWND) {}
void PrintCard(HWND) {}
