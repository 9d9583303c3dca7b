#include "settings.h"

#include <cstdio>

namespace tqtwain {

namespace {

const char kScannerSection[] = "Scanner Settings";
const char kButtonSection[] = "Scan Button";
const short kDpiByIndex[] = {800, 600, 400, 300, 200, 150, 100, 75};
const int kDefaultResolution = 6;
const WORD kMemoryTransfer = 4;
const WORD kUnitPixels = 32;

int ReadInt(const char* section, const char* key, int fallback, const std::string& path) {
  return static_cast<int>(GetPrivateProfileIntA(section, key, fallback, path.c_str()));
}

// A decimal as the settings tool writes it; an entry that holds no number keeps
// the default.
double ReadDecimal(const char* key, const char* fallback, const std::string& path) {
  char text[255] = {};
  GetPrivateProfileStringA(kScannerSection, key, fallback, text, sizeof text, path.c_str());
  float value = 0;
  if (std::sscanf(text, "%f", &value) != 1) std::sscanf(fallback, "%f", &value);
  return value;
}

}  // namespace

ScanSettings ReadScanSettings(const std::string& path, int settingsId) {
  ScanSettings settings;
  settings.suppressDialog = ReadSuppressDialog(path);
  // A mode beyond the flags of a 16-bit pixel type set, or a resolution index
  // beyond the table, has no meaning: the default stands.
  int mode = ReadInt(kScannerSection, "ScanMode", 0, path);
  settings.scanMode = mode >= 0 && mode < 16 ? mode : 0;
  int index = ReadInt(kScannerSection, "Resolution", kDefaultResolution, path);
  settings.dpi = kDpiByIndex[index >= 0 && index < 8 ? index : kDefaultResolution];
  settings.width = ReadDecimal("ScanWidth", "8.3", path);
  settings.height = ReadDecimal("ScanHeight", "11.7", path);
  const char* section = settingsId == kSavedSettingsId ? kScannerSection : kButtonSection;
  settings.brightness = static_cast<short>(ReadInt(section, "Brightness", 0, path));
  settings.contrast = static_cast<short>(ReadInt(section, "Contrast", 0, path));
  return settings;
}

BOOL ReadSuppressDialog(const std::string& path) {
  return ReadInt(kScannerSection, "SuppressTWAIN", 1, path) != 0;
}

bool WriteSuppressOff(const std::string& path) {
  return WritePrivateProfileStringA(kScannerSection, "SuppressTWAIN", "0", path.c_str()) != 0;
}

BOOL ApplyScanSettings(CapabilityServices& library, const ScanSettings& settings) {
  if (library.SetXferMech(kMemoryTransfer) != 0) return FALSE;
  // The document feeder is used exactly when it holds paper.
  int loaded = 0;
  if (library.IsADFPaperLoaded(&loaded) != 0) loaded = 0;
  library.SetADFEnable(loaded);
  if (library.SetPixelType(static_cast<WORD>(1u << settings.scanMode)) != 0) return FALSE;
  if (settings.scanMode != 0) library.SetBitDepth(8);
  if (library.SetXResolution(settings.dpi) != 0) return FALSE;
  if (library.SetYResolution(settings.dpi) != 0) return FALSE;
  if (library.SetImageLayout(0.0, 0.0, settings.width, settings.height, kUnitPixels) != 0) return FALSE;
  library.SetBrightness(settings.brightness, -100, 100);
  library.SetContrast(settings.contrast, -100, 100);
  return TRUE;
}

}  // namespace tqtwain
