// Edit commands, clipboard and undo. Not built yet.
#include "glenvo.h"

void OnEditCommand(int) {}
BOOL HasUndoRecord() { return FALSE; }
