// The scanner settings file beside the adapter (tqscan.ini) and how its settings
// are applied to an open source.
#pragma once
#include <windows.h>

#include <string>

namespace tqtwain {

// The id under which a host asks for the adapter's own saved settings.
const int kSavedSettingsId = 1000;

struct ScanSettings {
  BOOL suppressDialog = TRUE;
  int scanMode = 0;       // TWAIN pixel type
  short dpi = 100;        // both axes
  double width = 8.3f;    // right and bottom edges of the area, left and top being 0
  double height = 11.7f;
  short brightness = 0;   // -100 .. 100
  short contrast = 0;
};

// The settings of `path`; brightness and contrast come from the section of
// `settingsId`, everything else from [Scanner Settings].
ScanSettings ReadScanSettings(const std::string& path, int settingsId);
BOOL ReadSuppressDialog(const std::string& path);
// Later scans show the scanner's dialog: SuppressTWAIN becomes "0".
bool WriteSuppressOff(const std::string& path);

// What applying the settings asks of the scanning library; a function the library
// lacks answers with a non-zero result.
class CapabilityServices {
 public:
  virtual ~CapabilityServices() = default;
  virtual int SetXferMech(WORD mechanismFlag) = 0;
  virtual int IsADFPaperLoaded(int* loaded) = 0;
  virtual int SetADFEnable(int enable) = 0;
  virtual int SetPixelType(WORD pixelTypeFlag) = 0;
  virtual int SetBitDepth(WORD bitDepth) = 0;
  virtual int SetXResolution(short dpi) = 0;
  virtual int SetYResolution(short dpi) = 0;
  virtual int SetImageLayout(double left, double top, double right, double bottom, WORD unitFlag) = 0;
  virtual int SetBrightness(short value, short minimum, short maximum) = 0;
  virtual int SetContrast(short value, short minimum, short maximum) = 0;
};

// Applies `settings` to the open source; TRUE when every step that must succeed did.
BOOL ApplyScanSettings(CapabilityServices& library, const ScanSettings& settings);

}  // namespace tqtwain
