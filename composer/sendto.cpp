// Scanning and Send To. Not built yet.
#include "glenvo.h"

void OnScanCommand(int) {}
void SendCard(HWND) {}
