// Text tools: the font list, the Text Setting dialog and the Text menu.
// Only what start-up and the menus need is here so far.
#include "glenvo.h"

HWND TextSetupDialog = nullptr;

void InitFontList() {}
void FreeFontList() {}
// The face set-up completes the character set and pitch of a face from the
// font list; without the list the face name stands alone.
void LookupFace(LOGFONTA*) {}
void OnTextCommand(int) {}
void RepaintTextToolbar() {}
