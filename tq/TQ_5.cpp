// Unit, maximum scanning area, pixel flavor, pixel type and bit depth of the open
// source. Enumerated values reach the caller as flags, 1 shifted left by the value.
#include <string>
#include <vector>

#include "scan_module.h"
#include "trace.h"

// Translates between the enumerated values of TWAIN and the flags used by callers, and reports the
// scanning area in inches. Single values go through the shared get and set frame, while the
// supported pixel types use the enumeration helpers. GetMaxArea combines several requests: both
// physical sides, the unit they are expressed in and, for pixels, the resolution.
#define TQ_UNIT "TQ_5"

namespace {

const TW_UINT16 kPixelTypeCount = 9;  // TWPT_BW to TWPT_CIEXYZ
const TW_UINT16 kUnitCount = 6;       // TWUN_INCHES to TWUN_PIXELS

}  // namespace

// Unit 1, centimetres, becomes flag 2. A missing or unknown unit is reported as flag 1, inches.
int TScanModule::GetUnit(TW_UINT16* unitFlag) {
  return GetCapability(TQ_UNIT, "GetUnit", ICAP_UNITS, kAcceptOne | kAcceptEnumeration, [&](bool obtained, TW_UINT32 word) {
    // Only the low 16 bits count, read as signed, so 0xffff becomes -1 and falls back to inches.
    TW_INT16 unit = obtained ? static_cast<TW_INT16>(word & 0xffff) : 0;
    if (unitFlag) *unitFlag = unit >= 0 && unit < kUnitCount ? static_cast<TW_UINT16>(1 << unit) : 1;
  });
}

// Units per inch, so dividing a length by the factor gives inches. The argument is the flag, not
// the TWAIN value: centimetres are 2 here.
double UnitFactorOf(TW_UINT16 unitFlag) {
  switch (unitFlag) {
    case 2: return 2.54;
    case 4: return 6;
    case 8: return 72;
    case 16: return 1440;
    default: return 1;  // inches, and pixels, which are per inch already
  }
}

// Asks the source on each call. The preset flag makes the factor 1 if GetUnit does not write it.
double TScanModule::UnitFactor() {
  TW_UINT16 unitFlag = 1;
  GetUnit(&unitFlag);
  return UnitFactorOf(unitFlag);
}

int TScanModule::GetPixelFlavor(BOOL* chocolate) {
  return GetCapability(TQ_UNIT, "GetPixelFlavor", ICAP_PIXELFLAVOR, kAcceptOne | kAcceptEnumeration,
                       [&](bool obtained, TW_UINT32 word) {
                         // Value 0 is chocolate, which is also assumed when the source gives no
                         // value. SetPixelFlavor uses the same coding in reverse.
                         if (chocolate) *chocolate = !obtained || word == 0;
                       });
}

int TScanModule::SetPixelFlavor(BOOL chocolate) {
  return SetCapability(TQ_UNIT, "SetPixelFlavor", ICAP_PIXELFLAVOR, {TWTY_UINT16, TWTY_INT16, TWTY_BOOL}, chocolate ? 0 : 1);
}

int TScanModule::GetPixelType(TW_UINT16* flag) {
  return GetCapability(TQ_UNIT, "GetPixelType", ICAP_PIXELTYPE, kAcceptOne | kAcceptEnumeration,
                       [&](bool obtained, TW_UINT32 word) {
                         // The range check keeps the shift within the nine known types; anything
                         // else is reported as gray, flag 2.
                         TW_UINT32 type = obtained && word < kPixelTypeCount ? word : TWPT_GRAY;
                         if (flag) *flag = static_cast<TW_UINT16>(1u << type);
                       });
}

int TScanModule::SetPixelType(TW_INT16 flag) {
  // The flag must name exactly one type: 4 sends value 2, while a combination such as 6 sends
  // gray.
  return SetCapability(TQ_UNIT, "SetPixelType", ICAP_PIXELTYPE, {TWTY_UINT16, TWTY_INT16, TWTY_BOOL},
                       ValueOfFlag(flag, kPixelTypeCount, TWPT_GRAY), "BuildupOneValue return failure in TScanModule::");
}

int TScanModule::GetSupportedPixelType(TW_UINT16* mask) {
  TQ_TRACE("Coming TScanModule::GetSupportedPixelType");
  int result;
  if (PassGates("GetSupportedPixelType", &result)) {
    TW_UINT16 types = 0;
    bool answered = false;
    result = AskEnumerationFlags("GetSupportedPixelType", ICAP_PIXELTYPE, kPixelTypeCount, &types, &answered);
    // A failed request clears the mask, but a closed gate leaves the caller's variable untouched.
    if (mask) *mask = result == kTqSuccess ? types : 0;
  }
  TQ_TRACE("Leaving TScanModule::GetSupportedPixelType");
  return result;
}

int TScanModule::SetSupportedPixelType(TW_INT16 mask) {
  TQ_TRACE("Coming TScanModule::SetSupportedPixelType");
  int result;
  if (PassGates("SetSupportedPixelType", &result)) {
    TW_UINT16 current = 1u << TWPT_GRAY;
    // The current type has to be read before the new list is sent, because the list may change it.
    // Gray is restored if no type could be read.
    GetPixelType(&current);
    std::vector<TW_UINT16> types;
    for (TW_UINT16 value = 0; value < kPixelTypeCount; ++value)
      if (static_cast<TW_UINT16>(mask) & (1u << value)) types.push_back(value);
    // A mask of 7 sends the values 0, 1 and 2. The returned result is that of the list alone; the
    // outcome of restoring the type is not reported.
    result = SetEnumeration("SetSupportedPixelType", ICAP_PIXELTYPE, types);
    // Offering a new list must not change the type the host had chosen.
    SetPixelType(static_cast<TW_INT16>(current));
  }
  TQ_TRACE("Leaving TScanModule::SetSupportedPixelType");
  return result;
}

// The depth is sent as a plain number, not as a flag. Warnings from the set itself carry the name
// SetBitDepath, which matters when searching a log.
int TScanModule::SetBitDepth(TW_INT16 depth) {
  return SetCapability(TQ_UNIT, "SetBitDepth", ICAP_BITDEPTH, {TWTY_UINT16, TWTY_INT16, TWTY_BOOL},
                         static_cast<TW_UINT32>(static_cast<TW_INT32>(depth)),
                         "BuildupOneValue return failure in TScanModule::", "SetBitDepath");
}

int TScanModule::GetMaxArea(double* width, double* height) {
  TQ_TRACE("Coming TScanModule::GetMaxArea");
  int result;
  if (PassGates("GetMaxArea", &result)) {
    TW_UINT32 word = 0;
    bool obtained = false;
    double areaWidth = 8.0, areaHeight = 11.0;
    result = AskValue("GetMaxArea", ICAP_PHYSICALWIDTH, kAcceptOne, false, &word, &obtained);
    if (obtained) areaWidth = FIX32WordToFloat(word);
    if (result == kTqSuccess) {
      result = AskValue("GetMaxArea", ICAP_PHYSICALHEIGHT, kAcceptOne, false, &word, &obtained);
      if (obtained) areaHeight = FIX32WordToFloat(word);
    }
    // Both sides fall back together, so a width from the source is never paired with a default
    // height.
    if (result != kTqSuccess) {
      areaWidth = 8.0;
      areaHeight = 11.0;
    } else {
      TW_UINT16 unitFlag = 1;
      GetUnit(&unitFlag);
      TW_INT16 xDpi = 0, yDpi = 0, low = 0, high = 0;
      GetXResolution(&xDpi, &low, &high);
      if (unitFlag == 32) {
        // Pixels: each side by the resolution along it (a resolution of 0 leaves it).
        GetYResolution(&yDpi, &low, &high);
        // For example, 2550 pixels at 300 dpi give 8.5 inches.
        if (xDpi) areaWidth /= xDpi;
        if (yDpi) areaHeight /= yDpi;
      } else {
        // For example, 21.59 centimetres divided by 2.54 give 8.5 inches.
        areaWidth /= UnitFactorOf(unitFlag);
        areaHeight /= UnitFactorOf(unitFlag);
      }
    }
    if (width) *width = areaWidth;
    if (height) *height = areaHeight;
  }
  TQ_TRACE("Leaving TScanModule::GetMaxArea");
  return result;
}
