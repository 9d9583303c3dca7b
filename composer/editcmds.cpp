// Edit commands, clipboard and undo. The one-level undo record comes with the
// edit commands; until then the canvas and the desk take their snapshots here
// and nothing is kept, so there is never anything to undo.
#include "glenvo.h"

void OnEditCommand(int) {}
BOOL HasUndoRecord() { return FALSE; }
void UndoSnapshot(int) {}
void DiscardUndo() {}
