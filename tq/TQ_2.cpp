// The data-source session: the manager opened and closed, a source selected, found
// by name, opened, enabled, disabled and closed, and the status of a failed call.
#include <cstring>
#include <string>

#include "scan_module.h"
#include "trace.h"

// Moves the TWAIN session between its states: manager loaded, manager open, source open, source
// enabled. OpenDSM, OpenDS and EnableDS go up, and DisableDS, CloseDS and CloseDSM come back down;
// they test state first and change it once the manager has accepted the call, so the order
// matters. OpenDS and CloseDS take the manager along, while SelectDS and FindDataSource open it
// for the length of one call. GetTWAINStatusCode turns a failure into a result, and parentWindow
// and dsIdentity are shared throughout.
#define TQ_UNIT "TQ_2"

namespace {

const char kDefaultProductName[] = "Ovex Scan Module";
// The hand-over of a found source to the next opening, in any process.
const char kHandOverSection[] = "Twain";
const char kHandOverKey[] = "DesireDS";

}  // namespace

int TScanModule::GetTWAINStatusCode(bool askManager) {
  TQ_TRACE("Coming TScanModule::GetTWAINStatusCode");
  int result;
  if (!IsTWAINAvailable()) {
    TQ_WARN("TWAIN is not available in TScanModule::GetTWAINStatusCode");
    result = kTqNotAvailable;
  } else {
    // A call the manager answered itself (the manager's own and the identity
    // triplets) has its condition with the manager, not with a source.
    TW_STATUS status = {};
    // A null destination puts the question to the manager. The condition belongs to the latest
    // failure, so callers ask straight after it, and while the manager is still open.
    if (Call(askManager ? nullptr : &dsIdentity, DG_CONTROL, DAT_STATUS, MSG_GET, &status) == TWRC_SUCCESS) {
      result = status.ConditionCode;
    } else {
      TQ_WARN("DSM_Entry returns failure in TScanModule::GetTWAINStatusCode");
      result = kTqBummer;
    }
  }
  TQ_TRACE("Leaving TScanModule::GetTWAINStatusCode");
  return result;
}

int TScanModule::OpenDSM(HWND window) {
  TQ_TRACE("Coming TScanModule::OpenDSM");
  int result = kTqSuccess;
  if (!IsTWAINAvailable()) {
    TQ_WARN("TWAIN is not available in TScanModule::OpenDSM");
    result = kTqNotAvailable;
  } else if (state == kStateManagerOpen) {
    // Already open counts as success, so callers need not check first. With a source open or
    // enabled the answer is a sequence error instead.
    TQ_WARN("Data Source Manager is already open in TScanModule::OpenDSM");
  } else if (state != kStateManagerLoaded) {
    TQ_WARN("Sequence error in TScanModule::OpenDSM");
    result = kTqSequenceError;
  } else if (Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window) == TWRC_SUCCESS) {
    state = kStateManagerOpen;
  } else {
    TQ_WARN("DSM_Entry returns failure in TScanModule::OpenDSM");
    result = GetTWAINStatusCode(true);
  }
  TQ_TRACE("Leaving TScanModule::OpenDSM");
  return result;
}

int TScanModule::CloseDSM(HWND window) {
  TQ_TRACE("Coming TScanModule::CloseDSM");
  int result = kTqSuccess;
  if (!IsTWAINAvailable()) {
    TQ_WARN("TWAIN is not available in TScanModule::CloseDSM");
    result = kTqNotAvailable;
  } else if (state == kStateManagerLoaded) {
    TQ_WARN("Data Source Manager is already closed in TScanModule::CloseDSM");
  } else if (state != kStateManagerOpen) {
    TQ_WARN("Sequence error in TScanModule::CloseDSM");
    result = kTqSequenceError;
  } else if (Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &window) == TWRC_SUCCESS) {
    state = kStateManagerLoaded;
    // The host's window is forgotten once the manager is closed, so code that must still reach the
    // host has to save the handle beforehand.
    parentWindow = GetDesktopWindow();
  } else {
    TQ_WARN("DSM_Entry returns failure in TScanModule::CloseDSM");
    result = GetTWAINStatusCode(true);
  }
  TQ_TRACE("Leaving TScanModule::CloseDSM");
  return result;
}

int TScanModule::SelectDS(HWND window) {
  TQ_TRACE("Coming TScanModule::SelectDS");
  int result;
  if (!IsTWAINAvailable()) {
    TQ_WARN("TWAIN is not available in TScanModule::SelectDS");
    result = kTqNotAvailable;
  } else {
    if (!window) {
      TQ_WARN("Invalid parent window handle in TScanModule::SelectDS");
      window = GetDesktopWindow();
    }
    result = OpenDSM(window);
    if (result != kTqSuccess) {
      TQ_WARN("OpenDSM returns failure in TScanModule::SelectDS");
    } else {
      // Reached after OpenDSM has succeeded, which it does not while a source is open, so the
      // identity of a source in use is not wiped here.
      std::memset(&dsIdentity, 0, sizeof dsIdentity);
      // The manager keeps the user's choice as its default source. That is how the choice reaches
      // OpenDS, which asks for the default when no name was handed over.
      TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &dsIdentity);
      if (rc == TWRC_CANCEL) {
        result = kTqUserCancelled;
      } else if (rc != TWRC_SUCCESS) {
        TQ_WARN("DSM_Entry returns failure in TScanModule::SelectDS");
        result = GetTWAINStatusCode(true);
      }
      CloseDSM(window);
    }
  }
  TQ_TRACE("Leaving TScanModule::SelectDS");
  return result;
}

BOOL TScanModule::FindDataSource(HWND window, char* name) {
  TQ_TRACE("Coming TScanModule::FindDataSource");
  BOOL found = FALSE;
  if (!IsTWAINAvailable()) {
    TQ_WARN("TWAIN is not available in TScanModule::FindDataSource");
  } else {
    if (!window) {
      TQ_WARN("Invalid parent window handle in TScanModule::FindDataSource");
      window = GetDesktopWindow();
    }
    if (OpenDSM(window) != kTqSuccess) {
      TQ_WARN("OpenDSM returns failure in TScanModule::FindDataSource");
    } else {
      std::memset(&dsIdentity, 0, sizeof dsIdentity);
      if (Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &dsIdentity) != TWRC_SUCCESS) {
        TQ_WARN("DSM_Entry returns failure in TScanModule::FindDataSource");
      } else {
        const char* text = name ? name : "";
        for (;;) {
          // A source's name need not end inside its field: read no further than it.
          char product[sizeof dsIdentity.ProductName];
          CopyBounded(product, sizeof product, dsIdentity.ProductName, sizeof dsIdentity.ProductName);
          // A case-sensitive part of the product name is enough, and the first source that fits
          // wins. A null or empty name therefore takes the first source listed.
          if (std::strstr(product, text)) {
            // The caller's text is replaced by the full product name, so its buffer needs room for
            // the whole field, not just for the text passed in.
            if (name) std::memcpy(name, product, std::strlen(product) + 1);
            WriteProfileStringA(kHandOverSection, kHandOverKey, product);
            found = TRUE;
            break;
          }
          if (Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &dsIdentity) != TWRC_SUCCESS) break;
        }
      }
    }
  }
  // The manager is closed again whatever happened.
  CloseDSM(window);
  TQ_TRACE(tqtrace::Answer("TScanModule::FindDataSource", found));
  TQ_TRACE("Leaving TScanModule::FindDataSource");
  return found;
}

int TScanModule::OpenDS(HWND window, const char* appName) {
  TQ_TRACE("Coming TScanModule::OpenDS");
  int result = kTqSuccess;
  if (!IsTWAINAvailable()) {
    TQ_WARN("TWAIN is not available in TScanModule::OpenDS");
    TQ_TRACE("Leaving TScanModule::OpenDS");
    return kTqNotAvailable;
  }
  parentWindow = window;
  if (!window) {
    TQ_WARN("Invalid parent window handle in TScanModule::OpenDS");
    parentWindow = GetDesktopWindow();
  }
  // An open source is kept together with its names, but the new parent window set above already
  // applies to it.
  if (state == kStateSourceOpen) {
    TQ_WARN("DS is already open in TScanModule::OpenDS");
    TQ_TRACE("Leaving TScanModule::OpenDS");
    return kTqSuccess;
  }
  const char* product = appName ? appName : kDefaultProductName;
  CopyBounded(appProductName, sizeof appProductName, product, sizeof appProductName);
  CopyBounded(appIdentity.ProductName, sizeof appIdentity.ProductName, appProductName, sizeof appProductName);

  result = OpenDSM(parentWindow);
  if (result != kTqSuccess) {
    TQ_WARN("OpenDSM returns failure in TScanModule::OpenDS");
    TQ_TRACE("Leaving TScanModule::OpenDS");
    return result;
  }
  char handedOver[sizeof dsIdentity.ProductName] = {};
  GetProfileStringA(kHandOverSection, kHandOverKey, "", handedOver, sizeof handedOver);
  std::memcpy(dsIdentity.ProductName, handedOver, sizeof handedOver);
  // An empty hand-over means that no search has succeeded since the last opening, so the manager
  // fills in its default source. Otherwise the product name copied above says which source to
  // open.
  if (lstrcmpiA(handedOver, "") == 0) Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &dsIdentity);
  TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &dsIdentity);
  // The hand-over serves one opening, whether it succeeded or not.
  WriteProfileStringA(kHandOverSection, kHandOverKey, "");
  if (rc != TWRC_SUCCESS) {
    TQ_WARN("DSM_Entry returns failure in TScanModule::OpenDS");
    // The condition has to be fetched before CloseDSM, since a closed manager can no longer
    // answer.
    result = GetTWAINStatusCode(true);
    CloseDSM(parentWindow);
  } else {
    // Set before the queries, so that CloseDS accepts the call if the brightness query reports an
    // operation error. That error alone undoes the opening; what the other queries return is
    // ignored.
    state = kStateSourceOpen;
    if (GetDSBrightnessRange() == TWCC_OPERATIONERROR) {
      CloseDS();
      CloseDSM(parentWindow);
      result = TWCC_OPERATIONERROR;
    } else {
      GetDSContrastRange();
      GetDSHighlightRange();
      GetDSShadowRange();
      GetDSThresholdRange();
      // Memory transfer is preset here; VimbleScan chooses the mechanism again before it enables
      // the source.
      SetXferMech(4);
    }
  }
  TQ_TRACE("Leaving TScanModule::OpenDS");
  return result;
}

int TScanModule::CloseDS() {
  TQ_TRACE("Coming TScanModule::CloseDS");
  int result = kTqSuccess;
  if (!IsTWAINAvailable()) {
    TQ_WARN("TWAIN is not available in TScanModule::CloseDS");
    result = kTqNotAvailable;
  } else if (state == kStateManagerOpen) {
    TQ_WARN("DS is already closed in TScanModule::CloseDS");
    // Closing a source includes closing the manager, so a call that finds just the manager open
    // still finishes that work and clears the identity.
    CloseDSM(parentWindow);
    std::memset(&dsIdentity, 0, sizeof dsIdentity);
  } else if (state != kStateSourceOpen) {
    TQ_WARN("Sequence error in TScanModule::CloseDS");
    result = kTqSequenceError;
  } else if (Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &dsIdentity) != TWRC_SUCCESS) {
    TQ_WARN("DSM_Entry returns failure in TScanModule::CloseDS");
    result = GetTWAINStatusCode(true);
  } else {
    // The state goes back first because CloseDSM refuses to work while it says that a source is
    // open. If MSG_CLOSEDS fails, state and identity stay as they are, so the close can be tried
    // again.
    state = kStateManagerOpen;
    CloseDSM(parentWindow);
    std::memset(&dsIdentity, 0, sizeof dsIdentity);
  }
  TQ_TRACE("Leaving TScanModule::CloseDS");
  return result;
}

int TScanModule::EnableDS(BOOL showUIArg, BOOL modalUI) {
  TQ_TRACE("Coming TScanModule::EnableDS");
  int result = kTqSuccess;
  if (!IsTWAINAvailable()) {
    TQ_WARN("TWAIN is not available in TScanModule::EnableDS");
    result = kTqNotAvailable;
  } else if (state == kStateSourceEnabled) {
    TQ_WARN("DS is already enabled in TScanModule::EnableDS");
  } else if (state != kStateSourceOpen) {
    TQ_WARN("Sequence error in TScanModule::EnableDS");
    result = kTqSequenceError;
  } else {
    showUI = showUIArg;
    TW_USERINTERFACE ui = {};
    // TW_BOOL has 16 bits, so a caller's true value needs a bit in the low half, as the results of
    // VimbleScan's comparisons have.
    ui.ShowUI = static_cast<TW_BOOL>(showUIArg & 0xffff);
    ui.ModalUI = static_cast<TW_BOOL>(modalUI & 0xffff);
    ui.hParent = parentWindow;
    // A modal source holds its parent window disabled; a host that gave no window
    // has the desktop as parent, and the desktop is never disabled.
    if (modalUI && parentWindow && parentWindow != GetDesktopWindow()) {
      TQ_TRACE("To disable parent window in TScanModule::EnableDS");
      // Kept apart from parentWindow, which OpenDS and CloseDSM change, so that the window enabled
      // again later is the one disabled here.
      disabledWindows.window = parentWindow;
      EnableWindow(parentWindow, FALSE);
      TQ_TRACE("Disable parent window OK in TScanModule::EnableDS");
      parentDisabled = TRUE;
    }
    TW_UINT16 rc = Call(&dsIdentity, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    if (rc == TWRC_SUCCESS) {
      state = kStateSourceEnabled;
    } else if (rc == TWRC_CHECKSTATUS) {
      TQ_WARN("DSM_Entry returns check condition in TScanModule::EnableDS");
      // With this code the source is enabled, though not quite as asked, for example because it
      // cannot work without its own window. Treating it as a failure would leave an enabled source
      // that DisableDS takes for disabled.
      state = kStateSourceEnabled;
    } else {
      TQ_WARN("DSM_Entry returns failure in TScanModule::EnableDS");
      result = GetTWAINStatusCode();
      // No source window came up, so the parent disabled above is given back at once; DisableDS
      // would not do it, as it finds the source merely open.
      if (parentDisabled) {
        parentDisabled = FALSE;
        EnableWindow(disabledWindows.window, TRUE);
      }
    }
  }
  TQ_TRACE("Leaving TScanModule::EnableDS");
  return result;
}

int TScanModule::DisableDS() {
  TQ_TRACE("Coming TScanModule::DisableDS");
  int result = kTqSuccess;
  if (!IsTWAINAvailable()) {
    TQ_WARN("TWAIN is not available in TScanModule::DisableDS");
    result = kTqNotAvailable;
  } else if (state == kStateSourceOpen) {
    TQ_WARN("DS is already disabled in TScanModule::DisableDS");
  } else if (state != kStateSourceEnabled) {
    TQ_WARN("Sequence error in TScanModule::DisableDS");
    result = kTqSequenceError;
  } else {
    TW_USERINTERFACE ui = {};
    ui.ShowUI = 0;
    ui.ModalUI = 1;
    ui.hParent = parentWindow;
    if (Call(&dsIdentity, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui) == TWRC_SUCCESS) {
      state = kStateSourceOpen;
    } else {
      TQ_WARN("DSM_Entry returns failure in TScanModule::DisableDS");
      result = GetTWAINStatusCode();
    }
    // A refused disable leaves the source enabled and its parent disabled.
    if (result == kTqSuccess && parentDisabled) {
      parentDisabled = FALSE;
      EnableWindow(disabledWindows.window, TRUE);
      std::memset(&disabledWindows, 0, sizeof disabledWindows);
    }
  }
  TQ_TRACE("Leaving TScanModule::DisableDS");
  return result;
}

// A window-enumeration callback for hosts: counts the enabled top-level windows
// while the cursor is NULL, else records and disables them.
BOOL WINAPI DisableWnds(HWND window, DisabledWindowList* list) {
  // TRUE keeps the enumeration going, so child windows and windows already disabled are passed
  // over, and a null list makes the whole run do nothing.
  if (!list || (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) || !IsWindowEnabled(window)) return TRUE;
  if (!list->cursor) {
    // The counting pass tells the host how many handles the array must hold before it sets cursor
    // to the array's start for the second pass.
    ++list->count;
  } else {
    *list->cursor++ = window;
    // cursor moves on with each handle and ends one past the last, so the host needs its own
    // pointer to the start to enable these windows again. Windows that were disabled before are
    // not in the list and stay so.
    EnableWindow(window, FALSE);
  }
  return TRUE;
}
