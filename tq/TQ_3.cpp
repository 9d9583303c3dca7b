// The ranges the open source accepts for brightness, contrast, highlight, shadow
// and threshold, read right after it is opened.
#include <string>

#include "scan_module.h"
#include "trace.h"

// Asks the open source for the limits and step of five image settings and keeps them in members of
// TScanModule. The public methods pass a capability, three members and defaults to ReadRange,
// which negotiates through AskCapability and frees the returned container. SetOnScale and
// GetOnScale later compute with these members, so a range has to be read before values are scaled
// by it.
#define TQ_UNIT "TQ_3"


// Without TWAIN the three outputs stay untouched. Past that check they are set to the defaults
// first, so a sequence error or a refused request still leaves usable numbers.
int TScanModule::ReadRange(const char* member, TW_UINT16 capId, double* minimum, double* maximum, double* step,
                           double defaultMin, double defaultMax, double defaultStep) {
  // `member` is the capability's word, as in "Brightness".
  std::string name = std::string("GetDS") + member + "Range";
  TQ_TRACE("Coming TScanModule::" + name);
  if (!IsTWAINAvailable()) {
    TQ_WARN("TWAIN is not available in TScanModule::" + name);
    TQ_TRACE("Leaving TScanModule::" + name);
    return kTqNotAvailable;
  }
  *minimum = defaultMin;
  *maximum = defaultMax;
  *step = defaultStep;
  if (state < kStateSourceOpen) {
    TQ_WARN("Sequence error in TScanModule::" + name);
    TQ_TRACE("Leaving TScanModule::" + name);
    return kTqSequenceError;
  }
  int result = kTqSuccess;
  // MSG_GETCURRENT is the second try, made when MSG_GET is refused or answers in an unusable
  // container. The result is that of the last attempt.
  for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT}) {
    GetAnswer answer = AskCapability(name.c_str(), capId, msg);
    result = answer.result;
    if (result != kTqSuccess) continue;
    bool accepted = true;
    TW_UINT32 word = 0;
    if (answer.cap.ConType == TWON_RANGE) {
      ExtractRangeMinValue(&answer.cap, &word);
      *minimum = FIX32WordToFloat(word);
      ExtractRangeMaxValue(&answer.cap, &word);
      *maximum = FIX32WordToFloat(word);
      ExtractRangeStepSize(&answer.cap, &word);
      *step = FIX32WordToFloat(word);
    } else if (answer.cap.ConType == TWON_ENUMERATION) {
      TW_UINT32 count = 0;
      ExtractEnumerationNumItems(&answer.cap, &count);
      // An enumeration without (readable) items leaves the defaults.
      double lowest = 99999999, highest = -99999999;
      for (TW_UINT32 i = 0; i < count; ++i) {
        // A count larger than the container ends at its last item.
        if (ExtractEnumerationItem(&answer.cap, &word, static_cast<TW_INT32>(i)) != kTqSuccess) break;
        double value = FIX32WordToFloat(word);
        if (value < lowest) lowest = value;
        if (value > highest) highest = value;
      }
      // The starting bounds are reversed, so this holds only once an item has been read. Items 50,
      // 10 and 30 give 10 to 50, and the step keeps its default.
      if (lowest <= highest) {
        *minimum = lowest;
        *maximum = highest;
      }
    } else if (answer.cap.ConType != TWON_ONEVALUE) {
      // A single value does not get here: it is accepted, but carries no range and leaves the
      // defaults.
      TQ_WARN("Invalid container type in TScanModule::" + name);
      result = kTqBadValue;
      accepted = false;
    }
    if (answer.cap.hContainer) GlobalFree(answer.cap.hContainer);
    if (accepted) break;
  }
  // GetOnScale divides by maximum minus minimum, so equal ends cannot be kept. A brightness range
  // of 0 to 0 becomes -1000 to 1000, reported with kTqBadValue.
  if (*minimum == *maximum) {
    TQ_WARN(std::string("MinDS") + member + "Range == MaxDS" + member + "Range in TScanModule::" + name);
    *minimum = defaultMin;
    *maximum = defaultMax;
    result = kTqBadValue;
  }
  // SetOnScale divides by the step. Replacing a zero does not change the result code.
  if (*step == 0) {
    TQ_WARN(std::string(member) + "StepSize == 0 in TScanModule::" + name);
    *step = 1;
  }
  TQ_TRACE("Leaving TScanModule::" + name);
  return result;
}

int TScanModule::GetDSBrightnessRange() {
  return ReadRange("Brightness", ICAP_BRIGHTNESS, &MinDSBrightnessRange, &MaxDSBrightnessRange,
                   &BrightnessStepSize, -1000, 1000, 1);
}
int TScanModule::GetDSContrastRange() {
  return ReadRange("Contrast", ICAP_CONTRAST, &MinDSContrastRange, &MaxDSContrastRange, &ContrastStepSize,
                   -1000, 1000, 1);
}
int TScanModule::GetDSHighlightRange() {
  return ReadRange("Highlight", ICAP_HIGHLIGHT, &MinDSHighlightRange, &MaxDSHighlightRange,
                   &HighlightStepSize, 0, 255, 1);
}
int TScanModule::GetDSShadowRange() {
  return ReadRange("Shadow", ICAP_SHADOW, &MinDSShadowRange, &MaxDSShadowRange, &ShadowStepSize, 0, 255, 1);
}
int TScanModule::GetDSThresholdRange() {
  return ReadRange("Threshold", ICAP_THRESHOLD, &MinDSThresholdRange, &MaxDSThresholdRange,
                   &ThresholdStepSize, 0, 255, 1);
}
