// The one TWAIN session of a process: the source manager, the current data source,
// the session state and the registered messages through which the host hears of it.
#pragma once
#include <windows.h>

#include <initializer_list>
#include <vector>

#include <string>

#include "tq/scan_records.h"
#include "tq/tq_api.h"
#include "trace.h"
#include "twain/twain_types.h"

// Result codes of the library's operations besides the TWAIN condition codes.
enum : int {
  kTqSuccess = 0,
  kTqNotAvailable = -1,
  kTqDiskFull = -2,
  kTqFileError = -3,
  kTqSourceCancelled = -4,
  kTqHostCancelled = -5,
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

// A block of global memory, locked for as long as the object holds it.
class TGlobalBuffer {
 public:
  explicit TGlobalBuffer(DWORD size = 0);
  virtual ~TGlobalBuffer();
  TGlobalBuffer(const TGlobalBuffer&) = delete;
  TGlobalBuffer& operator=(const TGlobalBuffer&) = delete;

  void Allocate(DWORD size);
  void Free();
  BOOL IsValid() const { return handle && data; }
  BYTE* Data() const { return data; }
  DWORD Size() const { return size; }

 private:
  DWORD size;
  HGLOBAL handle;
  BYTE* data;
};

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
  int SetXferCount(TW_INT16 count);
  int GetDSProductName(char* name);
  int GetPendingCount(TW_INT16* count);
  int IsADFAvailable(int* available);
  int IsADFPaperLoaded(int* loaded);
  int GetADFEnable(int* enabled);
  int SetADFEnable(int enable);
  int SetIndicatorEnable(int enable);
  int SetThreshold(TW_INT16 value, TW_INT16 minRange, TW_INT16 maxRange);
  int GetBrightness(TW_INT16* value, TW_INT16 minRange, TW_INT16 maxRange);
  int SetBrightness(TW_INT16 value, TW_INT16 minRange, TW_INT16 maxRange);
  int GetContrast(TW_INT16* value, TW_INT16 minRange, TW_INT16 maxRange);
  int SetContrast(TW_INT16 value, TW_INT16 minRange, TW_INT16 maxRange);
  int GetHighlight(TW_INT16* value, TW_INT16 minRange, TW_INT16 maxRange);
  int SetHighlight(TW_INT16 value, TW_INT16 minRange, TW_INT16 maxRange);
  int GetShadow(TW_INT16* value, TW_INT16 minRange, TW_INT16 maxRange);
  int SetShadow(TW_INT16 value, TW_INT16 minRange, TW_INT16 maxRange);
  int GetGamma(double* gamma);
  int SetGamma(double gamma);
  int GetUnit(TW_UINT16* unitFlag);
  int SetUnit(TW_INT16 unit);
  int GetPixelFlavor(BOOL* chocolate);
  int SetPixelFlavor(BOOL chocolate);
  int GetPixelType(TW_UINT16* flag);
  int SetPixelType(TW_INT16 flag);
  int GetSupportedPixelType(TW_UINT16* mask);
  int SetSupportedPixelType(TW_INT16 mask);
  int SetBitDepth(TW_INT16 depth);
  int GetXScale(double* current, double* lowest, double* highest);
  int SetXScale(double scale);
  int GetYScale(double* current, double* lowest, double* highest);
  int SetYScale(double scale);
  int GetPaperSize(TW_UINT16* flag);
  int SetPaperSize(TW_INT16 flag);
  int GetSupportedPaperSize(TW_UINT16* mask);
  int SetSupportedPaperSize(TW_INT16 mask);
  int GetXResolution(TW_INT16* current, TW_INT16* minimum, TW_INT16* maximum);
  int SetXResolution(TW_INT16 dpi);
  int GetYResolution(TW_INT16* current, TW_INT16* minimum, TW_INT16* maximum);
  int SetYResolution(TW_INT16 dpi);
  int IsThisDPIAvailable(TW_INT16 xDpi, TW_INT16 yDpi);
  int GetMaxArea(double* width, double* height);

  // Transfers.
  void ProcessScanImage();
  void DoNativeXfer();
  void DoFileXfer();
  void DoMemXfer();
  TW_UINT32 ImageBytesPerRow(const TW_IMAGEINFO* info);
  int GetMemXferSize(TW_UINT32* minimum, TW_UINT32* maximum, TW_UINT32* preferred);
  int EndThisXfer(TW_INT16* pending);
  int EndAllXfer();
  void CancelThisXfer() { cancelThisXfer = TRUE; cancelAllXfer = FALSE; }
  void CancelAllXfer() { cancelThisXfer = TRUE; cancelAllXfer = TRUE; }
  int SetImageLayout(double left, double top, double right, double bottom, TW_INT16 unitFlag);
  int GetDSPalette(BYTE* table);
  BOOL SwapOneFileOnly(BOOL value) {
    BOOL previous = oneFileOnly;
    oneFileOnly = value;
    return previous;
  }

  // Scan to files.
  BOOL VimbleScan(HWND window, const char* appName, const ScanToFileSettings* settings);
  void ProcessVimbleScanImage();
  // Puts every value of a host's settings where a session can use it.
  static void RepairScanToFileSettings(ScanToFileSettings* settings);

  // The BMP writers of scan to file.
  int CheckDiskSpace(const char* name, const TW_IMAGEINFO* info);
  int WriteDIBHandleToFile(HANDLE dib, const char* name);
  TW_UINT32 ImageDataSize(const TW_IMAGEINFO* info);
  static TW_UINT32 PaletteSize(int depth);
  int WriteDIBHeader(HANDLE file, const TW_IMAGEINFO* info);
  // `data` holds `dataSize` bytes of the strip; the writers may lower the strip's Rows.
  int AppendBufferToFile(HANDLE file, const TW_IMAGEINFO* info, TW_IMAGEMEMXFER* strip, BYTE* data, TW_UINT32 dataSize);
  int BufferToFile(HANDLE file, const TW_IMAGEINFO* info, TW_IMAGEMEMXFER* strip, BYTE* data, TW_UINT32 dataSize);
  int BufferToFileForPlanar(HANDLE file, const TW_IMAGEINFO* info, TW_IMAGEMEMXFER* strip, BYTE* data,
                            TW_UINT32 dataSize);
  // The plane the next planar strip at the top of the image starts (0 red).
  void StartPlanarImage() { planePass = 2; }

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
  // Get attempts (MSG_GETCURRENT then MSG_GET, or the reverse with `getFirst`) until an
  // answer of an accepted kind: the widened word of a one-value item, of an
  // enumeration's current item or of a range's current value. `obtained` tells whether
  // any attempt gave a value; the result is that of the last attempt.
  enum Accept : unsigned { kAcceptOne = 1, kAcceptEnumeration = 2, kAcceptRange = 4 };
  int AskValue(const char* member, TW_UINT16 capId, unsigned accept, bool getFirst, TW_UINT32* value,
               bool* obtained);
  // Set attempts with a one-value container, one per item type, until one is accepted.
  int SetOneValue(const char* member, TW_UINT16 capId, std::initializer_list<TW_UINT16> itemTypes,
                  TW_UINT32 value, const char* buildFailure = nullptr, const char* refusedName = nullptr);
  // The whole frame of a setter of one value: trace lines of the member's unit, the
  // gates and the set attempts.
  int SetCapability(const char* unit, const char* member, TW_UINT16 capId, std::initializer_list<TW_UINT16> itemTypes,
                    TW_UINT32 value, const char* buildFailure = nullptr, const char* refusedName = nullptr);
  // Set attempts with an enumeration of 16-bit items.
  int SetEnumeration(const char* member, TW_UINT16 capId, const std::vector<TW_UINT16>& items);
  int ReadRange(const char* member, TW_UINT16 capId, double* minimum, double* maximum, double* step,
                double defaultMin, double defaultMax, double defaultStep);
  int SetOnScale(const char* member, TW_UINT16 capId, TW_INT16 value, TW_INT16 minRange, TW_INT16 maxRange,
                 double minimum, double maximum, double step, std::initializer_list<TW_UINT16> itemTypes);
  int GetOnScale(const char* member, TW_UINT16 capId, TW_INT16* value, TW_INT16 minRange, TW_INT16 maxRange,
                 double minimum, double maximum, TW_INT16 equalEnds);
  int GetScale(const char* member, TW_UINT16 capId, double* current, double* lowest, double* highest);
  // Reads a resolution in the source's unit; `currentWord` receives the current value's
  // FIX32 word as the source gave it.
  int ReadResolution(const char* member, TW_UINT16 capId, double* current, double* minimum, double* maximum,
                     TW_UINT32* currentWord, bool* obtained);
  int GetResolution(const char* member, TW_UINT16 capId, TW_INT16* current, TW_INT16* minimum, TW_INT16* maximum);
  int SetResolution(const char* member, TW_UINT16 capId, TW_INT16 dpi);
  // The whole frame of a getter of one value (MSG_GETCURRENT, then MSG_GET): trace
  // lines of the member's unit, the gates and the get attempts; `write(obtained, word)`
  // then gives the caller its output.
  template <typename Write>
  int GetCapability(const char* unit, const char* member, TW_UINT16 capId, unsigned accept, Write write) {
    tqtrace::Write(tqtrace::Level::kTrace, unit, __LINE__, std::string("Coming TScanModule::") + member);
    int result;
    if (PassGates(member, &result)) {
      TW_UINT32 word = 0;
      bool obtained = false;
      result = AskValue(member, capId, accept, false, &word, &obtained);
      write(obtained, word);
    }
    tqtrace::Write(tqtrace::Level::kTrace, unit, __LINE__, std::string("Leaving TScanModule::") + member);
    return result;
  }
  // One MSG_GET whose enumeration lists enumerated values: `flags` receives the flag of
  // each item below `count`; `answered` tells whether the source answered at all.
  int AskEnumerationFlags(const char* member, TW_UINT16 capId, TW_UINT32 count, TW_UINT16* flags, bool* answered);
  double UnitFactor();
  // The transfer frame shared by the native and file transfers; `fetch` takes one
  // image from the source and gives its status.
  template <typename Fetch>
  void RunXferLoop(const char* member, ScanImageInfo* record, TW_UINT16 mechanismFlag, void* transferBuffer,
                   Fetch fetch);
  void FillImageInfo(ScanImageInfo* record, const TW_IMAGEINFO& info);
  void SendCloseRequest(const char* member);
  // One strip of DoMemXfer in the buffer the library gave the source (not wherever
  // the answer says): row check, record and byte order.
  void PrepareStrip(TW_IMAGEMEMXFER* strip, BYTE* data, TW_UINT32 bufferSize);
  // Allocates a strip buffer of the first of these sizes that can be had.
  bool AllocateStripBuffer(TGlobalBuffer* buffer, std::initializer_list<TW_UINT32> sizes);
  // One image of a scan to files, by mechanism; each gives the image's result.
  // The result of a scan-to-file transfer the source did not complete.
  int FailedXfer(TW_UINT16 rc, const char* member);
  int VimbleScanDoNativeXfer(const char* name);
  int VimbleScanDoFileXfer(const char* name);
  int VimbleScanDoMemXfer(const char* name, const TW_IMAGEINFO* info);
  void EndScanToFileSession(const char* member);
  int AskMorePages();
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
  ScanToFileSettings scanToFileSettings;
  UINT msgCloseDSReq;
  UINT msgXferStart;
  UINT msgXferData;
  UINT msgXferEnd;
  UINT msgScanToFileGetName;
  UINT msgScanToFileXferEnd;
  UINT msgScanToFileDSClosed;
  BOOL oneFileOnly;
  int planePass;
};

// A widened container word read as a FIX32 (Whole in its low half), and a FIX32 as
// the word a one-value container carries.
double FIX32WordToFloat(TW_UINT32 word);
TW_UINT32 FIX32ToWord(TW_FIX32 value);

// The TWAIN value of a single flag (1 shifted left by the value, below `count`), else
// `fallback`.
TW_UINT32 ValueOfFlag(TW_INT16 flag, TW_UINT32 count, TW_UINT32 fallback);

// The number of source units in one inch, by the unit flag (1 for inches and pixels).
double UnitFactorOf(TW_UINT16 unitFlag);

// Copies at most `capacity` - 1 characters of a text that may lack its NUL (such as
// a TW_STR32 from a source) and ends the copy with a NUL.
void CopyBounded(char* target, size_t capacity, const char* source, size_t sourceCapacity);
