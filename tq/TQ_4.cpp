// Capability negotiation with the open source and the common frame of the
// capability accessors; feeder, indicators, product name, pending count and the
// image adjustments.
#include <string>

#include "scan_module.h"
#include "trace.h"

// Carries capability requests between the accessors and the open source. An accessor passes the
// availability and state gates, then a get goes through AskCapability and a set through
// SetOneValue or SetEnumeration, all of which end in CapNegotiate. Values travel as 32-bit words
// inside global memory containers, which the code that asked or built them frees after use. The
// image adjustments add a linear mapping between the caller's scale and the range members of the
// source, so those members must be filled before the mapping is used.
#define TQ_UNIT "TQ_4"

// Returns a TWAIN return code, not one of the kTq results; callers turn a failure into a result
// with GetTWAINStatusCode. The container in cap is not freed here and remains the caller's.
TW_UINT16 TScanModule::CapNegotiate(TW_UINT16 msg, TW_CAPABILITY* cap) {
  TQ_TRACE("Coming TScanModule::CapNegotiate");
  TW_UINT16 rc;
  if (!IsTWAINAvailable()) {
    TQ_WARN("TWAIN is not available in TScanModule::CapNegotiate");
    rc = TWRC_FAILURE;
  } else {
    rc = Call(&dsIdentity, DG_CONTROL, DAT_CAPABILITY, msg, cap);
    // xferMechFlag follows the source only after it has accepted the new mechanism, so a refused
    // set leaves the flag as it was. The container is still readable here because callers free it
    // after this method returns.
    if (rc == TWRC_SUCCESS && msg == MSG_SET && cap && cap->Cap == ICAP_XFERMECH) {
      TQ_TRACE("Especially processing MSG_SET/ICAP_XFERMECH in TScanModule::CapNegotiate");
      TW_UINT32 value = 2;
      if (cap->ConType == TWON_ENUMERATION)
        ExtractEnumerationCurrentValue(cap, &value);
      else if (cap->ConType == TWON_ONEVALUE)
        ExtractOneValue(cap, &value);
      // The flag is 1 shifted left by the mechanism: native 0 gives 1, file 1 gives 2, and other
      // values give 4. The preset value of 2 makes an unexpected container type end at 4 as well.
      xferMechFlag = value == TWSX_NATIVE ? 1 : value == TWSX_FILE ? 2 : 4;
    }
  }
  TQ_TRACE("Leaving TScanModule::CapNegotiate");
  return rc;
}

// Writes *result on each path, so callers may leave it uninitialised and return it directly when
// the gate is closed. Availability is tested before state, so a missing TWAIN is reported as such
// and not as a sequence error.
bool TScanModule::PassGates(const char* member, int* result) {
  if (!IsTWAINAvailable()) {
    TQ_WARN(std::string("TWAIN is not available in TScanModule::") + member);
    *result = kTqNotAvailable;
    return false;
  }
  if (state < kStateSourceOpen) {
    TQ_WARN(std::string("Sequence error in TScanModule::") + member);
    *result = kTqSequenceError;
    return false;
  }
  *result = kTqSuccess;
  return true;
}

// On success the container in the answer belongs to the caller, who must release it with
// GlobalFree. The don't-care container type leaves the choice of form to the source, which is why
// callers check ConType before extracting.
TScanModule::GetAnswer TScanModule::AskCapability(const char* member, TW_UINT16 capId, TW_UINT16 msg) {
  GetAnswer answer;
  answer.cap.Cap = capId;
  answer.cap.ConType = TWON_DONTCARE16;
  answer.cap.hContainer = nullptr;
  if (CapNegotiate(msg, &answer.cap) != TWRC_SUCCESS) {
    TQ_WARN(std::string("CapNegotiate returns failure in TScanModule::") + member);
    // Without an open source the manager itself refused.
    answer.result = GetTWAINStatusCode(state < kStateSourceOpen);
    // After a failure the handle is cleared, so a caller that skips a failed answer has nothing to
    // free.
    answer.cap.hContainer = nullptr;
  }
  return answer;
}

// Gets one word, trying both the current value and the full get. The accept bits limit which
// container types count as an answer. When neither try succeeds, *value is 0, *obtained is false
// and the result is that of the second try.
int TScanModule::AskValue(const char* member, TW_UINT16 capId, unsigned accept, bool getFirst, TW_UINT32* value,
                          bool* obtained) {
  int result = kTqSuccess;
  *obtained = false;
  *value = 0;
  // getFirst changes only the order; the other message is still the fallback.
  const TW_UINT16 order[2] = {getFirst ? MSG_GET : MSG_GETCURRENT, getFirst ? MSG_GETCURRENT : MSG_GET};
  for (TW_UINT16 msg : order) {
    GetAnswer answer = AskCapability(member, capId, msg);
    result = answer.result;
    if (result != kTqSuccess) continue;
    TW_UINT16 kind = answer.cap.ConType;
    if (kind == TWON_ONEVALUE && (accept & kAcceptOne)) {
      ExtractOneValue(&answer.cap, value);
    } else if (kind == TWON_ENUMERATION && (accept & kAcceptEnumeration)) {
      ExtractEnumerationCurrentValue(&answer.cap, value);
    } else if (kind == TWON_RANGE && (accept & kAcceptRange)) {
      ExtractRangeCurrentValue(&answer.cap, value);
    } else {
      // A container outside the accept bits fails this try only. With kAcceptOne alone, a range
      // returned for MSG_GETCURRENT sets kTqBadValue, and MSG_GET may still supply a single value.
      TQ_WARN(std::string("Invalid container type in TScanModule::") + member);
      result = kTqBadValue;
    }
    // The value has already been copied into a plain word, so the container can go whether it was
    // accepted or not, before the next try replaces the answer.
    GlobalFree(answer.cap.hContainer);
    if (result == kTqSuccess) {
      *obtained = true;
      break;
    }
  }
  return result;
}

// Offers the same word under each item type in turn until the source accepts one, since sources
// differ in the type they take. The result is that of the last type tried; an empty list sends
// nothing and returns success. buildFailure replaces the wording of the build warning, and
// refusedName replaces the member name in both warnings.
int TScanModule::SetOneValue(const char* member, TW_UINT16 capId, std::initializer_list<TW_UINT16> itemTypes,
                             TW_UINT32 value, const char* buildFailure, const char* refusedName) {
  int result = kTqSuccess;
  for (TW_UINT16 itemType : itemTypes) {
    TW_CAPABILITY cap = {};
    cap.Cap = capId;
    result = BuildupOneValue(&cap, itemType, value);
    if (result != kTqSuccess) {
      TQ_WARN(std::string(buildFailure ? buildFailure : "BuildupOneValue returns failure in TScanModule::") +
              (refusedName ? refusedName : member));
      continue;
    }
    if (CapNegotiate(MSG_SET, &cap) != TWRC_SUCCESS) {
      TQ_WARN(std::string("CapNegotiate returns failure in TScanModule::") + (refusedName ? refusedName : member));
      // The TWAIN condition code belongs to the latest failed operation, so it is fetched before
      // the next item type is negotiated.
      result = GetTWAINStatusCode();
    }
    GlobalFree(cap.hContainer);
    if (result == kTqSuccess) break;
  }
  return result;
}

// Complete body of a simple setter: trace, gates, set, trace. It calls tqtrace::Write directly
// because the unit shown in the log has to be that of the accessor, which may live in another
// file.
int TScanModule::SetCapability(const char* unit, const char* member, TW_UINT16 capId,
                               std::initializer_list<TW_UINT16> itemTypes, TW_UINT32 value, const char* buildFailure,
                               const char* refusedName) {
  tqtrace::Write(tqtrace::Level::kTrace, unit, __LINE__, std::string("Coming TScanModule::") + member);
  int result;
  if (PassGates(member, &result)) result = SetOneValue(member, capId, itemTypes, value, buildFailure, refusedName);
  tqtrace::Write(tqtrace::Level::kTrace, unit, __LINE__, std::string("Leaving TScanModule::") + member);
  return result;
}

// Inverse of the flag form 1 << value. With a count of 9, flag 4 gives 2, while 0, negative
// numbers, combinations such as 3 and flags beyond the count give the fallback.
TW_UINT32 ValueOfFlag(TW_INT16 flag, TW_UINT32 count, TW_UINT32 fallback) {
  for (TW_UINT32 value = 0; value < count; ++value)
    if (flag > 0 && static_cast<TW_UINT16>(flag) == (1u << value)) return value;
  return fallback;
}

// Collects the offered values as a bit mask, so items 0, 1 and 2 give 7. *answered tells a refusal
// by the source from an answer in the wrong container, which also returns an error but leaves
// *answered true.
int TScanModule::AskEnumerationFlags(const char* member, TW_UINT16 capId, TW_UINT32 count, TW_UINT16* flags,
                                     bool* answered) {
  *flags = 0;
  GetAnswer answer = AskCapability(member, capId, MSG_GET);
  *answered = answer.result == kTqSuccess;
  if (!*answered) return answer.result;
  int result = kTqSuccess;
  if (answer.cap.ConType == TWON_ENUMERATION) {
    TW_UINT32 items = 0, item = 0;
    ExtractEnumerationNumItems(&answer.cap, &items);
    for (TW_UINT32 i = 0; i < items; ++i) {
      // A count larger than the container ends at its last item.
      if (ExtractEnumerationItem(&answer.cap, &item, static_cast<TW_INT32>(i)) != kTqSuccess) break;
      // Values at or above count are dropped, which also keeps the shift within the 16-bit mask
      // for the counts in use.
      if (item < count) *flags |= static_cast<TW_UINT16>(1u << item);
    }
  } else {
    TQ_WARN(std::string("Invalid container type in TScanModule::") + member);
    result = kTqBadValue;
  }
  GlobalFree(answer.cap.hContainer);
  return result;
}

// The container is built anew for each item type, because its type is fixed when it is built. The
// first type the source accepts ends the loop; otherwise the last error is returned.
int TScanModule::SetEnumeration(const char* member, TW_UINT16 capId, const std::vector<TW_UINT16>& items) {
  int result = kTqSuccess;
  for (TW_UINT16 itemType : {TWTY_UINT16, TWTY_INT16, TWTY_BOOL}) {
    TW_CAPABILITY cap = {};
    cap.Cap = capId;
    result = BuildupEnumeration(&cap, itemType, static_cast<TW_UINT32>(items.size()), 0, 0, items.data());
    if (result != kTqSuccess) {
      TQ_WARN(std::string("BuildupEnumeration returns failure in TScanModule::") + member);
      continue;
    }
    if (CapNegotiate(MSG_SET, &cap) != TWRC_SUCCESS) {
      TQ_WARN(std::string("CapNegotiate returns failure in TScanModule::") + member);
      result = GetTWAINStatusCode();
    }
    GlobalFree(cap.hContainer);
    if (result == kTqSuccess) break;
  }
  return result;
}

// Reads the stored identity, so no source has to be open and nothing is negotiated. The buffer
// must hold as many bytes as dsIdentity.ProductName, since that size is passed as its capacity. A
// null name copies nothing and still succeeds.
int TScanModule::GetDSProductName(char* name) {
  TQ_TRACE("Coming TScanModule::GetDSProductName");
  int result = kTqSuccess;
  if (!IsTWAINAvailable()) {
    TQ_WARN("TWAIN is not available in TScanModule::GetDSProductName");
    result = kTqNotAvailable;
  } else if (name) {
    CopyBounded(name, sizeof dsIdentity.ProductName, dsIdentity.ProductName, sizeof dsIdentity.ProductName);
  }
  TQ_TRACE("Leaving TScanModule::GetDSProductName");
  return result;
}

// Reports the stored count without asking the source. It needs a later state than the capability
// accessors, an enabled source, and leaves *count untouched on an error.
int TScanModule::GetPendingCount(TW_INT16* count) {
  TQ_TRACE("Coming TScanModule::GetPendingCount");
  int result = kTqSuccess;
  if (!IsTWAINAvailable()) {
    TQ_WARN("TWAIN is not available in TScanModule::GetPendingCount");
    result = kTqNotAvailable;
  } else if (state < kStateSourceEnabled) {
    TQ_WARN("Sequence error in TScanModule::GetPendingCount");
    result = kTqSequenceError;
  } else if (count) {
    *count = static_cast<TW_INT16>(pendingCount);
  }
  TQ_TRACE("Leaving TScanModule::GetPendingCount");
  return result;
}

// Feeder and indicators.

int TScanModule::IsADFAvailable(int* available) {
  return GetCapability(TQ_UNIT, "IsADFAvailable", CAP_FEEDERENABLED, kAcceptOne, [&](bool obtained, TW_UINT32 word) {
    if (available) *available = obtained ? static_cast<int>(word) : 0;
  });
}

int TScanModule::IsADFPaperLoaded(int* loaded) {
  // A zero in *loaded can mean an empty feeder or no answer from the source, so the returned
  // result has to be checked too.
  return GetCapability(TQ_UNIT, "IsADFPaperLoaded", CAP_FEEDERLOADED, kAcceptOne, [&](bool obtained, TW_UINT32 word) {
    if (loaded) *loaded = obtained ? static_cast<int>(word) : 0;
  });
}

int TScanModule::GetADFEnable(int* enabled) {
  return GetCapability(TQ_UNIT, "GetADFEnable", CAP_FEEDERENABLED, kAcceptOne, [&](bool obtained, TW_UINT32 word) {
    if (enabled) *enabled = obtained ? static_cast<int>(word) : 0;
  });
}

int TScanModule::SetADFEnable(int enable) {
  // The boolean type is offered first, and the 16-bit integer types serve sources that refuse it.
  return SetCapability(TQ_UNIT, "SetADFEnable", CAP_FEEDERENABLED, {TWTY_BOOL, TWTY_UINT16, TWTY_INT16},
                         static_cast<TW_UINT32>(enable));
}

int TScanModule::SetIndicatorEnable(int enable) {
  return SetCapability(TQ_UNIT, "SetIndicatorEnable", CAP_INDICATORS, {TWTY_BOOL, TWTY_UINT16, TWTY_INT16},
                         static_cast<TW_UINT32>(enable));
}

// Image adjustments on the caller's scale.

int TScanModule::SetOnScale(const char* member, TW_UINT16 capId, TW_INT16 value, TW_INT16 minRange,
                            TW_INT16 maxRange, double minimum, double maximum, double step,
                            std::initializer_list<TW_UINT16> itemTypes) {
  TQ_TRACE(std::string("Coming TScanModule::") + member);
  int result;
  if (PassGates(member, &result)) {
    // Equal ends would make span zero in the division below, so nothing is sent.
    if (minRange == maxRange) {
      // The contrast setter has always worded its warning so.
      TQ_WARN(std::string(capId == ICAP_CONTRAST ? "Bas" : "Bad") + " range setting, minRange == maxRange, in TScanModule::" +
              member);
      result = kTqBadValue;
    } else {
      // Worked case: 25 on a scale of 0 to 100, with a source range of -1000 to 1000, gives the
      // target -500. With a step of 300 that is 500 / 300 + 0.5, cut to 2 steps, and -400 is sent.
      TW_INT32 offset = static_cast<TW_INT32>(value) - minRange;
      TW_INT32 span = static_cast<TW_INT32>(maxRange) - minRange;
      double target = minimum + (offset * 1.0 / span) * (maximum - minimum);
      // Truncated toward zero, so a negative count of steps is rounded up.
      TW_INT16 steps = static_cast<TW_INT16>(static_cast<TW_INT32>((target - minimum) / step + 0.5));
      double sent = steps * step + minimum;
      result = kTqSuccess;
      for (TW_UINT16 itemType : itemTypes) {
        // A FIX32 item keeps the fraction while the integer types lose it: 12.75 is sent as 12.75
        // or as 12.
        TW_UINT32 item = itemType == TWTY_FIX32 ? FIX32ToWord(FloatToFIX32(static_cast<float>(sent)))
                                                : static_cast<TW_UINT32>(static_cast<TW_INT32>(sent));
        // The types are passed one at a time because the word is encoded differently for each,
        // whereas SetOneValue uses one word for its whole list.
        result = SetOneValue(member, capId, {itemType}, item,
                             capId == ICAP_SHADOW ? "BuildupOneValue return failure in TScanModule::" : nullptr);
        if (result == kTqSuccess) break;
      }
    }
  }
  TQ_TRACE(std::string("Leaving TScanModule::") + member);
  return result;
}

// Reverse mapping of SetOnScale, from the source's range to the caller's scale. equalEnds is what
// the caller receives when its own scale has no width.
int TScanModule::GetOnScale(const char* member, TW_UINT16 capId, TW_INT16* value, TW_INT16 minRange,
                            TW_INT16 maxRange, double minimum, double maximum, TW_INT16 equalEnds) {
  TQ_TRACE(std::string("Coming TScanModule::") + member);
  int result;
  if (PassGates(member, &result)) {
    if (minRange == maxRange) {
      TQ_WARN(std::string("Bad range setting, minRange == maxRange, in TScanModule::") + member);
      if (value) *value = equalEnds;
      result = kTqBadValue;
    } else {
      TW_UINT32 word = 0;
      bool obtained = false;
      result = AskValue(member, capId, kAcceptOne | kAcceptEnumeration | kAcceptRange, false, &word, &obtained);
      // The middle of the scale stands in when the source gives no value, 127 for 0 to 255; the
      // error result is returned with it.
      TW_INT16 output = static_cast<TW_INT16>((static_cast<TW_INT32>(minRange) + maxRange) / 2);
      if (obtained) {
        double current = FIX32WordToFloat(word);
        // Worked case: a current value of -500 in -1000 to 1000 lies a quarter of the way up, so
        // on a scale of 0 to 100 this is 25.5, cut to 25.
        double mapped = (current - minimum) * 1.0 / (maximum - minimum) * (static_cast<TW_INT32>(maxRange) - minRange) +
                        minRange + 0.5;
        output = static_cast<TW_INT16>(static_cast<TW_INT32>(mapped));
      }
      if (value) *value = output;
    }
  }
  TQ_TRACE(std::string("Leaving TScanModule::") + member);
  return result;
}

// The range and step come from members filled by GetDSThresholdRange, not from a fresh request;
// the other adjustments depend on their own range methods in the same way.
int TScanModule::SetThreshold(TW_INT16 value, TW_INT16 minRange, TW_INT16 maxRange) {
  return SetOnScale("SetThreshold", ICAP_THRESHOLD, value, minRange, maxRange, MinDSThresholdRange,
                    MaxDSThresholdRange, ThresholdStepSize, {TWTY_FIX32});
}
int TScanModule::SetBrightness(TW_INT16 value, TW_INT16 minRange, TW_INT16 maxRange) {
  return SetOnScale("SetBrightness", ICAP_BRIGHTNESS, value, minRange, maxRange, MinDSBrightnessRange,
                    MaxDSBrightnessRange, BrightnessStepSize, {TWTY_FIX32});
}
int TScanModule::SetContrast(TW_INT16 value, TW_INT16 minRange, TW_INT16 maxRange) {
  // When the source refuses the FIX32 item, the value is offered again as an integer.
  return SetOnScale("SetContrast", ICAP_CONTRAST, value, minRange, maxRange, MinDSContrastRange, MaxDSContrastRange,
                    ContrastStepSize, {TWTY_FIX32, TWTY_INT8, TWTY_INT8});
}
int TScanModule::SetHighlight(TW_INT16 value, TW_INT16 minRange, TW_INT16 maxRange) {
  return SetOnScale("SetHighlight", ICAP_HIGHLIGHT, value, minRange, maxRange, MinDSHighlightRange,
                    MaxDSHighlightRange, HighlightStepSize, {TWTY_FIX32, TWTY_INT8, TWTY_INT8});
}
int TScanModule::SetShadow(TW_INT16 value, TW_INT16 minRange, TW_INT16 maxRange) {
  return SetOnScale("SetShadow", ICAP_SHADOW, value, minRange, maxRange, MinDSShadowRange, MaxDSShadowRange,
                    ShadowStepSize, {TWTY_FIX32, TWTY_INT8, TWTY_INT8});
}
int TScanModule::GetBrightness(TW_INT16* value, TW_INT16 minRange, TW_INT16 maxRange) {
  return GetOnScale("GetBrightness", ICAP_BRIGHTNESS, value, minRange, maxRange, MinDSBrightnessRange,
                    MaxDSBrightnessRange, 0);
}
int TScanModule::GetContrast(TW_INT16* value, TW_INT16 minRange, TW_INT16 maxRange) {
  return GetOnScale("GetContrast", ICAP_CONTRAST, value, minRange, maxRange, MinDSContrastRange, MaxDSContrastRange,
                    0);
}
int TScanModule::GetHighlight(TW_INT16* value, TW_INT16 minRange, TW_INT16 maxRange) {
  // On a scale without width highlight reports 255, where the other getters report 0.
  return GetOnScale("GetHighlight", ICAP_HIGHLIGHT, value, minRange, maxRange, MinDSHighlightRange,
                    MaxDSHighlightRange, 255);
}
int TScanModule::GetShadow(TW_INT16* value, TW_INT16 minRange, TW_INT16 maxRange) {
  return GetOnScale("GetShadow", ICAP_SHADOW, value, minRange, maxRange, MinDSShadowRange, MaxDSShadowRange, 0);
}

// Gives 2.2 when the source supplies no value.
int TScanModule::GetGamma(double* gamma) {
  return GetCapability(TQ_UNIT, "GetGamma", ICAP_GAMMA, kAcceptOne, [&](bool obtained, TW_UINT32 word) {
    if (gamma) *gamma = obtained ? FIX32WordToFloat(word) : 2.2;
  });
}

int TScanModule::SetGamma(double gamma) {
  // Only FIX32 is offered, since an integer item would lose the fraction of a gamma such as 2.2.
  return SetCapability(TQ_UNIT, "SetGamma", ICAP_GAMMA, {TWTY_FIX32}, FIX32ToWord(FloatToFIX32(static_cast<float>(gamma))));
}
