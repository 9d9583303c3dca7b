// The one TWAIN session of a process: the source manager, the current data source,
// the session state and the registered messages through which the host hears of it.
#pragma once
#include <windows.h>

#include "tq/tq_api.h"
#include "twain/twain_types.h"

// Result codes of the library's operations besides the TWAIN condition codes.
enum : int {
  kTqSuccess = 0,
  kTqNotAvailable = -1,
  kTqUserCancelled = -6,
  kTqBummer = TWCC_BUMMER,
  kTqLowMemory = TWCC_LOWMEMORY,
  kTqBadValue = TWCC_BADVALUE,
  kTqSequenceError = TWCC_SEQERROR,
};

// Session states.
enum : int {
  kStateNoManager = 1,
  kStateManagerLoaded = 2,
  kStateManagerOpen = 3,
  kStateSourceOpen = 4,
  kStateSourceEnabled = 5,
};


// Container helpers shared by every capability accessor.
double FIX32ToFloat(TW_FIX32 value);
TW_FIX32 FloatToFIX32(float value);
TW_UINT32 ItemTypeSize(TW_UINT16 itemType);
int ExtractOneValue(TW_CAPABILITY* cap, TW_UINT32* value);
int ExtractEnumerationNumItems(TW_CAPABILITY* cap, TW_UINT32* value);
int ExtractEnumerationValue(TW_CAPABILITY* cap, TW_UINT32* value, TW_INT32 index);
int ExtractEnumerationItem(TW_CAPABILITY* cap, TW_UINT32* value, TW_INT32 index);
int ExtractEnumerationCurrentValue(TW_CAPABILITY* cap, TW_UINT32* value);
int ExtractEnumerationDefaultValue(TW_CAPABILITY* cap, TW_UINT32* value);
int ExtractRangeValue(TW_CAPABILITY* cap, TW_UINT32* value, TW_INT32 selector);
int ExtractRangeMinValue(TW_CAPABILITY* cap, TW_UINT32* value);
int ExtractRangeMaxValue(TW_CAPABILITY* cap, TW_UINT32* value);
int ExtractRangeStepSize(TW_CAPABILITY* cap, TW_UINT32* value);
int ExtractRangeDefaultValue(TW_CAPABILITY* cap, TW_UINT32* value);
int ExtractRangeCurrentValue(TW_CAPABILITY* cap, TW_UINT32* value);
int BuildupOneValue(TW_CAPABILITY* cap, TW_UINT16 itemType, TW_UINT32 item);
int BuildupEnumeration(TW_CAPABILITY* cap, TW_UINT16 itemType, TW_UINT32 count, TW_UINT32 currentIndex,
                       TW_UINT32 defaultIndex, const void* items);

class TScanModule {
 public:
  explicit TScanModule(HINSTANCE instance);
  // Runs when the library leaves the process: lets go of what is safe to let go of
  // inside the loader's notification, and of nothing while the process ends.
  virtual ~TScanModule();

  // The process's one instance, made at the first call that needs it (never inside
  // the loader's notifications: the manager is loaded and the viewer told then).
  static TScanModule* Instance();
  static void SetModuleInstance(HINSTANCE instance);
  static void ReleaseAtUnload(bool processEnding);

  void LoadTWAIN();
  BOOL IsTWAINLoaded();
  void UnloadTWAIN();
  BOOL IsTWAINAvailable();
  // The condition code of the last failed call: of the source, or of the manager
  // itself for calls the manager answers.
  int GetTWAINStatusCode(bool askManager = false);
  HINSTANCE GetModuleInstance() const { return moduleInstance; }

  // Session.
  int OpenDSM(HWND window);
  int CloseDSM(HWND window);
  int SelectDS(HWND window);
  BOOL FindDataSource(HWND window, char* name);
  int OpenDS(HWND window, const char* appName);
  int CloseDS();
  int EnableDS(BOOL showUI, BOOL modalUI);
  int DisableDS();
  BOOL IsDSEvent(MSG* message);

  // Capabilities.
  TW_UINT16 CapNegotiate(TW_UINT16 msg, TW_CAPABILITY* cap);
  int GetDSBrightnessRange();
  int GetDSContrastRange();
  int GetDSHighlightRange();
  int GetDSShadowRange();
  int GetDSThresholdRange();
  int GetXferMech(TW_UINT16* flag);
  int SetXferMech(TW_INT16 flag);
  int GetXferCount(TW_INT16* count);
  int GetDSProductName(char* name);
  int GetPendingCount(TW_INT16* count);

  // Transfers.
  int ProcessScanImage();
  void CancelThisXfer() { cancelThisXfer = TRUE; cancelAllXfer = FALSE; }
  void CancelAllXfer() { cancelThisXfer = TRUE; cancelAllXfer = TRUE; }
  BOOL SwapOneFileOnly(BOOL value) {
    BOOL previous = oneFileOnly;
    oneFileOnly = value;
    return previous;
  }
  // The gates of an operation that this library does not carry out yet.
  int NotYetAvailable(const char* name);

  int State() const { return state; }
  const TW_IDENTITY& AppIdentity() const { return appIdentity; }
  const TW_IDENTITY& DSIdentity() const { return dsIdentity; }

  // One get attempt of the capability frame: the answer's container, when the source
  // gave one (freed by the caller with GlobalFree).
  struct GetAnswer {
    int result = 0;
    TW_CAPABILITY cap = {};
  };

 private:
  // The availability and state gates of a capability accessor; false with the result
  // when one of them stops it.
  bool PassGates(const char* member, int* result);
  GetAnswer AskCapability(const char* member, TW_UINT16 capId, TW_UINT16 msg);
  // MSG_GETCURRENT, then MSG_GET: the current item of an enumeration or the item of a
  // one-value answer; `fallback` after every failed attempt.
  int AskCurrentValue(const char* member, TW_UINT16 capId, TW_UINT32 fallback, TW_UINT32* value);
  int SetOneValue(const char* member, TW_UINT16 capId, TW_UINT16 itemType, TW_UINT32 value);
  int ReadRange(const char* member, TW_UINT16 capId, double* minimum, double* maximum, double* step,
                double defaultMin, double defaultMax, double defaultStep);
  TW_UINT16 Call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  void RegisterMessages();

  TW_IDENTITY appIdentity;
  TW_IDENTITY dsIdentity;
  TW_UINT16 pendingCount;
  HINSTANCE moduleInstance;
  int state;
  HMODULE dsmLibrary;
  DSMENTRYPROC dsmEntry;
  BOOL showUI;
  BOOL parentDisabled;
  BOOL cancelThisXfer;
  BOOL cancelAllXfer;
  DisabledWindowList disabledWindows;
  HWND parentWindow;
  char appProductName[256];
  double MinDSBrightnessRange, MaxDSBrightnessRange, BrightnessStepSize;
  double MinDSContrastRange, MaxDSContrastRange, ContrastStepSize;
  double MinDSHighlightRange, MaxDSHighlightRange, HighlightStepSize;
  double MinDSShadowRange, MaxDSShadowRange, ShadowStepSize;
  double MinDSThresholdRange, MaxDSThresholdRange, ThresholdStepSize;
  TW_UINT16 xferMechFlag;
  BOOL scanToFileActive;
  UINT msgCloseDSReq;
  UINT msgXferStart;
  UINT msgXferData;
  UINT msgXferEnd;
  UINT msgScanToFileGetName;
  UINT msgScanToFileXferEnd;
  UINT msgScanToFileDSClosed;
  BOOL oneFileOnly;
};

// Copies at most `capacity` - 1 characters of a text that may lack its NUL (such as
// a TW_STR32 from a source) and ends the copy with a NUL.
void CopyBounded(char* target, size_t capacity, const char* source, size_t sourceCapacity);
