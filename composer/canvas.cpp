// The card canvas. Not built yet: the card is kept but not shown, and nothing
// on it can be selected but its text fields through the field list.
#include "glenvo.h"

HWND CanvasWindow = nullptr;

void RegisterCanvasClass(HINSTANCE) {}
void CreateCanvas(HWND) {}
void LayoutCanvas() {}
void RepaintCanvas() {}
BOOL IsPhotoSelected() { return FALSE; }
