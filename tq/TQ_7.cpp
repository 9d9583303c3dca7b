// Scaling, the transfer count setting, the unit setting, ending transfers, the
// scanning frame and the source's palette.
#include <cstring>
#include <string>

#include "scan_module.h"
#include "trace.h"

// Handles scaling, transfer count, unit, the scanning frame, the palette and the strip buffer
// sizes, and ends transfers. Scaling, count and unit use the shared capability helpers, while the
// other methods send their own request to dsIdentity through Call and turn a failure into a result
// with GetTWAINStatusCode straight afterwards. After a failed request the getters still fill their
// outputs with usable defaults, on which the memory transfer loop relies. SetImageLayout draws on
// GetUnit and the resolution getters to convert the frame into the source's unit.
#define TQ_UNIT "TQ_7"

// MSG_GETCURRENT is the second attempt when MSG_GET fails or brings a container that can't be read
// here. If both fail the outputs become 1.0; if PassGates refuses, they are left untouched.
int TScanModule::GetScale(const char* member, TW_UINT16 capId, double* current, double* lowest, double* highest) {
  TQ_TRACE(std::string("Coming TScanModule::") + member);
  int result;
  if (PassGates(member, &result)) {
    double values[3] = {1.0, 1.0, 1.0};
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT}) {
      values[0] = values[1] = values[2] = 1.0;
      GetAnswer answer = AskCapability(member, capId, msg);
      result = answer.result;
      if (result != kTqSuccess) continue;
      TW_UINT32 word = 0;
      if (answer.cap.ConType == TWON_RANGE) {
        ExtractRangeCurrentValue(&answer.cap, &word);
        values[0] = FIX32WordToFloat(word);
        ExtractRangeMinValue(&answer.cap, &word);
        values[1] = FIX32WordToFloat(word);
        ExtractRangeMaxValue(&answer.cap, &word);
        values[2] = FIX32WordToFloat(word);
      } else if (answer.cap.ConType == TWON_ENUMERATION || answer.cap.ConType == TWON_ONEVALUE) {
        if (answer.cap.ConType == TWON_ENUMERATION)
          ExtractEnumerationCurrentValue(&answer.cap, &word);
        else
          ExtractOneValue(&answer.cap, &word);
        // Only the current item of an enumeration is used: a list of 0.5, 1 and 2 standing at 1
        // reports 1 three times, whereas ReadResolution searches its list for the bounds.
        values[0] = values[1] = values[2] = FIX32WordToFloat(word);
      } else {
        TQ_WARN(std::string("Invalid container type in TScanModule::") + member);
        // A result other than success keeps the loop from stopping, so the other message gets its
        // turn.
        result = kTqBadValue;
      }
      // Freed for an unreadable container too, before the next request replaces answer.
      GlobalFree(answer.cap.hContainer);
      if (result == kTqSuccess) break;
    }
    if (current) *current = values[0];
    if (lowest) *lowest = values[1];
    if (highest) *highest = values[2];
  }
  TQ_TRACE(std::string("Leaving TScanModule::") + member);
  return result;
}

int TScanModule::GetXScale(double* current, double* lowest, double* highest) {
  return GetScale("GetXScale", ICAP_XSCALING, current, lowest, highest);
}
int TScanModule::GetYScale(double* current, double* lowest, double* highest) {
  return GetScale("GetYScale", ICAP_YSCALING, current, lowest, highest);
}

int TScanModule::SetXScale(double scale) {
  // FIX32 has a signed whole part and a fraction in 65536ths: a scale of 1.5 becomes whole 1,
  // fraction 32768.
  return SetCapability(TQ_UNIT, "SetXScale", ICAP_XSCALING, {TWTY_FIX32}, FIX32ToWord(FloatToFIX32(static_cast<float>(scale))));
}

int TScanModule::SetYScale(double scale) {
  return SetCapability(TQ_UNIT, "SetYScale", ICAP_YSCALING, {TWTY_FIX32}, FIX32ToWord(FloatToFIX32(static_cast<float>(scale))));
}

int TScanModule::SetXferCount(TW_INT16 count) {
  // Going through TW_INT32 keeps the sign: -1 becomes 0xFFFFFFFF, whose low half still reads as -1
  // in a 16-bit item.
  return SetCapability(TQ_UNIT, "SetXferCount", CAP_XFERCOUNT, {TWTY_INT16, TWTY_UINT16, TWTY_BOOL},
                         static_cast<TW_UINT32>(static_cast<TW_INT32>(count)));
}

int TScanModule::SetUnit(TW_INT16 unit) {
  // The number goes out unchanged as the ICAP_UNITS value, unlike the one-bit unit flags that
  // SetImageLayout takes.
  return SetCapability(TQ_UNIT, "SetUnit", ICAP_UNITS, {TWTY_UINT16}, static_cast<TW_UINT32>(static_cast<TW_INT32>(unit)));
}

int TScanModule::EndThisXfer(TW_INT16* pending) {
  TQ_TRACE("Coming TScanModule::EndThisXfer");
  int result = kTqSuccess;
  // Cleared before anything can fail, so a loop that runs until pending is 0 ends when the request
  // fails.
  if (pending) *pending = 0;
  if (!IsTWAINAvailable()) {
    TQ_WARN("TWAIN is not available in TScanModule::EndThisXfer");
    result = kTqNotAvailable;
  } else {
    TW_PENDINGXFERS transfers = {};
    if (Call(&dsIdentity, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &transfers) == TWRC_SUCCESS) {
      // 65535 (more, count unknown) arrives as -1 and keeps the transfer loops going.
      if (pending) *pending = static_cast<TW_INT16>(transfers.Count);
    } else {
      TQ_WARN("DSM_Entry returns failure in TScanModule::EndThisXfer");
      result = GetTWAINStatusCode();
    }
  }
  TQ_TRACE("Leaving TScanModule::EndThisXfer");
  return result;
}

// MSG_RESET discards the images still waiting, while MSG_ENDXFER closes just the current one. The
// transfer loops therefore call EndThisXfer first and this afterwards when the host cancels
// everything.
int TScanModule::EndAllXfer() {
  TQ_TRACE("Coming TScanModule::EndAllXfer");
  int result = kTqSuccess;
  if (!IsTWAINAvailable()) {
    TQ_WARN("TWAIN is not available in TScanModule::EndAllXfer");
    result = kTqNotAvailable;
  } else {
    TW_PENDINGXFERS transfers = {};
    if (Call(&dsIdentity, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &transfers) != TWRC_SUCCESS) {
      TQ_WARN("DSM_Entry returns failure in TScanModule::EndAllXfer");
      result = GetTWAINStatusCode();
    }
  }
  TQ_TRACE("Leaving TScanModule::EndAllXfer");
  return result;
}

int TScanModule::SetImageLayout(double left, double top, double right, double bottom, TW_INT16 unitFlag) {
  TQ_TRACE("Coming TScanModule::SetImageLayout");
  int result;
  if (PassGates("SetImageLayout", &result)) {
    // The caller's unit: units per inch, or for pixels the current resolution.
    double xDivisor = 1, yDivisor = 1;
    if (unitFlag == 1 || unitFlag == 2 || unitFlag == 4 || unitFlag == 8 || unitFlag == 16) {
      xDivisor = yDivisor = UnitFactorOf(static_cast<TW_UINT16>(unitFlag));
    } else if (unitFlag == 32) {
      // The zeros remain if a getter is refused at its gate; the divisor is then 0, which the
      // range check on the scales catches.
      TW_INT16 xDpi = 0, yDpi = 0, low = 0, high = 0;
      GetXResolution(&xDpi, &low, &high);
      GetYResolution(&yDpi, &low, &high);
      xDivisor = xDpi;
      yDivisor = yDpi;
    }
    TW_UINT16 sourceUnit = 1;
    GetUnit(&sourceUnit);
    // The scale is the source's units per inch divided by the caller's. For pixels at 300 dpi and
    // a source in centimetres it is 2.54 / 300, so an edge at 600 pixels lands at 5.08.
    double xScale = 1, yScale = 1;
    if (sourceUnit == 2 || sourceUnit == 4 || sourceUnit == 8 || sourceUnit == 16) {
      xScale = UnitFactorOf(sourceUnit) / xDivisor;
      yScale = UnitFactorOf(sourceUnit) / yDivisor;
    } else if (sourceUnit == 32) {
      TW_INT16 xDpi = 0, yDpi = 0, low = 0, high = 0;
      GetXResolution(&xDpi, &low, &high);
      GetYResolution(&yDpi, &low, &high);
      xScale = xDpi / xDivisor;
      yScale = yDpi / yDivisor;
    } else if (sourceUnit == 1 && unitFlag != 1 && unitFlag != 32 && xDivisor != 1) {
      // A source working in inches gets a frame given in centimetres, picas, points
      // or twips in inches; inches and pixels go as they are.
      xScale = 1 / xDivisor;
      // With a caller in centimetres this is 1 / 2.54, so 5.08 becomes 2 inches.
      yScale = 1 / yDivisor;
    }
    // A resolution of 0 would give no usable frame: the values then go unconverted.
    if (!(xScale > 0 && xScale < 1e9)) xScale = 1;
    // The negated form also catches NaN, which 0 / 0 gives when both sides are in pixels and the
    // resolution is 0; a comparison written the other way round would let it through.
    if (!(yScale > 0 && yScale < 1e9)) yScale = 1;
    TW_IMAGELAYOUT layout = {};
    layout.Frame.Left = FloatToFIX32(static_cast<float>(left * xScale));
    layout.Frame.Top = FloatToFIX32(static_cast<float>(top * yScale));
    layout.Frame.Right = FloatToFIX32(static_cast<float>(right * xScale));
    layout.Frame.Bottom = FloatToFIX32(static_cast<float>(bottom * yScale));
    if (Call(&dsIdentity, DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout) != TWRC_SUCCESS) {
      TQ_WARN("DSM_Entry returns failure in TScanModule::SetImageLayout");
      result = GetTWAINStatusCode();
    }
  }
  TQ_TRACE("Leaving TScanModule::SetImageLayout");
  return result;
}

// table is null or has room for 1024 bytes, 256 entries of four. With null the source is still
// asked and just the result comes back.
int TScanModule::GetDSPalette(BYTE* table) {
  TQ_TRACE("Coming TScanModule::GetDSPalette");
  int result;
  if (PassGates("GetDSPalette", &result)) {
    TW_PALETTE8 palette = {};
    TW_UINT16 rc = Call(&dsIdentity, DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette);
    // Filled before rc is looked at, so after a failure, and beyond the colours the source
    // delivers, the entries are white with a fourth byte of 0.
    for (int i = 0; table && i < 256; ++i) {
      table[i * 4] = table[i * 4 + 1] = table[i * 4 + 2] = 255;
      table[i * 4 + 3] = 0;
    }
    if (rc != TWRC_SUCCESS) {
      TQ_WARN("DSM_Entry returns failure in TScanModule::GetDSPalette");
      result = GetTWAINStatusCode();
    } else if (palette.NumColors > 256) {
      TQ_WARN("Bad Value, palette.NumColors > 256, in TScanModule::GetDSPalette");
      result = kTqBadValue;
    } else {
      // The channels are copied in the source's order. With 16 colours, entries 16 to 255 keep the
      // white set above.
      for (int i = 0; table && i < palette.NumColors; ++i) {
        table[i * 4] = palette.Colors[i].Channel1;
        table[i * 4 + 1] = palette.Colors[i].Channel2;
        table[i * 4 + 2] = palette.Colors[i].Channel3;
      }
    }
  }
  TQ_TRACE("Leaving TScanModule::GetDSPalette");
  return result;
}

int TScanModule::GetMemXferSize(TW_UINT32* minimum, TW_UINT32* maximum, TW_UINT32* preferred) {
  TQ_TRACE("Coming TScanModule::GetMemXferSize");
  int result;
  if (PassGates("GetMemXferSize", &result)) {
    const TW_UINT32 kFallback = 65536;
    TW_SETUPMEMXFER sizes = {};
    if (Call(&dsIdentity, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &sizes) != TWRC_SUCCESS) {
      TQ_WARN("DSM_Entry returns failure in TScanModule::GetMemXferSize");
      result = GetTWAINStatusCode();
      // DoMemXfer ignores the result and works with the sizes alone, so a failed request must
      // still leave sizes that can be allocated.
      sizes.MinBufSize = sizes.MaxBufSize = sizes.Preferred = kFallback;
    } else {
      if (sizes.MinBufSize == 0) {
        TQ_WARN("min == 0, Adjust it in TScanModule::GetMemXferSize");
        sizes.MinBufSize = kFallback;
      }
      if (sizes.MaxBufSize == 0) {
        TQ_WARN("max == 0, Adjust it in TScanModule::GetMemXferSize");
        sizes.MaxBufSize = kFallback;
      }
      // Checked after the zero bounds are replaced, since it compares against them. With 4096 to
      // 65536 allowed, a preferred size of 100000 becomes 4096.
      if (sizes.Preferred < sizes.MinBufSize || sizes.Preferred > sizes.MaxBufSize || sizes.Preferred == 0) {
        TQ_WARN("illegal preferred size, Adjust it in TScanModule::GetMemXferSize");
        sizes.Preferred = sizes.MinBufSize;
      }
    }
    if (minimum) *minimum = sizes.MinBufSize;
    if (maximum) *maximum = sizes.MaxBufSize;
    if (preferred) *preferred = sizes.Preferred;
    TQ_TRACE("Mem Xfer Size min = " + std::to_string(sizes.MinBufSize) + " max = " + std::to_string(sizes.MaxBufSize) +
             "preferred = " + std::to_string(sizes.Preferred) + " in TScanModule::GetMemXferSize");
  }
  TQ_TRACE("Leaving TScanModule::GetMemXferSize");
  return result;
}
