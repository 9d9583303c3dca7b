// Command bar, status bar and hints. The bars are not built yet; the status
// text requests are kept so that the menu hints have somewhere to go.
#include "glenvo.h"

namespace {
int statusTextId = 0;
}

void RegisterBarClasses(HINSTANCE) {}
void CreateBars(HWND) {}
void LayoutBars(HWND) {}
void SetStatusText(int stringId) { statusTextId = stringId; }
void ShowBusy(int stringId) {
  SetStatusText(stringId);
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
}
void EndBusy() { SetCursor(LoadCursor(nullptr, IDC_ARROW)); }
void CreateHintPopup(HWND) {}
void HideHint() {}
void TrackHint() {}
