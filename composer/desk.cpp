// The desk panel with the element lists. Not built yet.
#include "glenvo.h"

void CreateDeskPanel(HWND) {}
void LayoutDeskPanel(HWND) {}
void DrawCardShadow(HDC) {}
