// Paper size, transfer mechanism and count, and resolution of the open source.
#include <string>
#include <vector>

#include "scan_module.h"
#include "trace.h"

// Translates between the host's flags and a TWAIN source's capability values for transfer
// mechanism, transfer count, paper size and resolution. The simple getters and setters hand a
// converter or a list of item types to GetCapability and SetCapability, while the paper size mask
// and the resolutions do their own gate checks first. ReadResolution works in the source's own
// unit; GetResolution multiplies its values by UnitFactor to reach dots per inch, and
// SetResolution divides by it. IsThisDPIAvailable builds on these: it keeps the raw words, tries
// the new pair, then writes the old words back.
#define TQ_UNIT "TQ_6"

namespace {

// One bit per mechanism: native is 1, file is 2, and anything else, unknown values included, reads
// as memory transfer, 4.
TW_UINT16 MechanismFlag(TW_UINT32 value) { return value == TWSX_NATIVE ? 1 : value == TWSX_FILE ? 2 : 4; }

const TW_UINT32 kPaperSizeCount = 9;  // TWSS_NONE to size 8
// Reported while nothing has been read. It counts as a value in the source's unit, so
// GetResolution still multiplies it by the unit factor.
const double kUnreadResolution = 100;

}  // namespace

int TScanModule::GetXferMech(TW_UINT16* flag) {
  return GetCapability(TQ_UNIT, "GetXferMech", ICAP_XFERMECH, kAcceptOne | kAcceptEnumeration,
                       [&](bool obtained, TW_UINT32 word) {
                         if (flag) *flag = MechanismFlag(obtained ? word : TWSX_MEMORY);
                       });
}

int TScanModule::SetXferMech(TW_INT16 flag) {
  // Flags other than 1 and 2, zero and negatives included, ask for memory transfer.
  TW_UINT32 value = flag == 1 ? TWSX_NATIVE : flag == 2 ? TWSX_FILE : TWSX_MEMORY;
  return SetCapability(TQ_UNIT, "SetXferMech", ICAP_XFERMECH, {TWTY_UINT16, TWTY_INT16, TWTY_BOOL}, value);
}

int TScanModule::GetXferCount(TW_INT16* count) {
  return GetCapability(TQ_UNIT, "GetXferCount", CAP_XFERCOUNT, kAcceptOne | kAcceptEnumeration,
                       [&](bool obtained, TW_UINT32 word) {
                         // The low 16 bits are read as signed, so a word of 0xFFFF gives -1,
                         // TWAIN's value for as many images as there are.
                         if (count) *count = obtained ? static_cast<TW_INT16>(word & 0xffff) : 1;
                       });
}

int TScanModule::GetPaperSize(TW_UINT16* flag) {
  return GetCapability(TQ_UNIT, "GetPaperSize", ICAP_SUPPORTEDSIZES, kAcceptOne | kAcceptEnumeration,
                       [&](bool obtained, TW_UINT32 word) {
                         // The flag is the bit whose number is the size: word 3 gives 1 << 3 = 8.
                         // A word of 9 or more falls back to size 0, which has the same flag, 1,
                         // as TWSS_NONE.
                         TW_UINT32 size = obtained && word < kPaperSizeCount ? word : 0;
                         if (flag) *flag = static_cast<TW_UINT16>(1u << size);
                       });
}

int TScanModule::SetPaperSize(TW_INT16 flag) {
  TW_UINT32 size = ValueOfFlag(flag, kPaperSizeCount, 0);
  return SetCapability(TQ_UNIT, "SetPaperSize", ICAP_SUPPORTEDSIZES, {TWTY_UINT16, TWTY_INT16, TWTY_BOOL}, size);
}

int TScanModule::GetSupportedPaperSize(TW_UINT16* mask) {
  TQ_TRACE("Coming TScanModule::GetSupportedPaperSize");
  int result = kTqSuccess;
  if (!IsTWAINAvailable()) {
    TQ_WARN("TWAIN is not available in TScanModule::GetSupportedPaperSize");
    // On this path *mask keeps what the caller had in it.
    result = kTqNotAvailable;
  } else {
    // Asked in every state: without a source the manager's refusal comes back.
    TW_UINT16 flags = 0;
    // Separates two failures: an answer in the wrong kind of container gives a mask of 0, no
    // answer at all gives 1. On success, flags of 0x0A become 0x0B.
    bool answered = false;
    result = AskEnumerationFlags("GetSupportedPaperSize", ICAP_SUPPORTEDSIZES, kPaperSizeCount, &flags, &answered);
    // Flag 1 always, unless the answer was of another kind.
    TW_UINT16 sizes = result == kTqSuccess ? static_cast<TW_UINT16>(1 | flags) : answered ? 0 : 1;
    if (mask) *mask = sizes;
  }
  TQ_TRACE("Leaving TScanModule::GetSupportedPaperSize");
  return result;
}

int TScanModule::SetSupportedPaperSize(TW_INT16 mask) {
  TQ_TRACE("Coming TScanModule::SetSupportedPaperSize");
  int result;
  if (PassGates("SetSupportedPaperSize", &result)) {
    std::vector<TW_UINT16> sizes;
    // Bit n asks for size n, so a mask of 0x0A gives sizes 1 and 3. Bit 0 is passed over; a mask
    // of 0 or 1 therefore hands SetEnumeration an empty list.
    for (TW_UINT16 value = 1; value < kPaperSizeCount; ++value)
      if (static_cast<TW_UINT16>(mask) & (1u << value)) sizes.push_back(value);
    result = SetEnumeration("SetSupportedPaperSize", ICAP_SUPPORTEDSIZES, sizes);
  }
  TQ_TRACE("Leaving TScanModule::SetSupportedPaperSize");
  return result;
}

// Asks with MSG_GET and, if that gives nothing usable, again with MSG_GETCURRENT; the result is
// that of the last request made. *currentWord receives the raw FIX32 bits so that they can be
// written back without rounding, and it counts only when *obtained is true.
int TScanModule::ReadResolution(const char* member, TW_UINT16 capId, double* current, double* minimum,
                                double* maximum, TW_UINT32* currentWord, bool* obtained) {
  int result = kTqSuccess;
  *obtained = false;
  for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT}) {
    *current = *minimum = *maximum = kUnreadResolution;
    GetAnswer answer = AskCapability(member, capId, msg);
    result = answer.result;
    if (result != kTqSuccess) continue;
    TW_UINT32 word = 0;
    if (answer.cap.ConType == TWON_ONEVALUE) {
      // A single value serves as its own minimum and maximum.
      ExtractOneValue(&answer.cap, &word);
      *current = *minimum = *maximum = FIX32WordToFloat(word);
      *currentWord = word;
      *obtained = true;
    } else if (answer.cap.ConType == TWON_RANGE) {
      ExtractRangeCurrentValue(&answer.cap, currentWord);
      *current = FIX32WordToFloat(*currentWord);
      ExtractRangeMinValue(&answer.cap, &word);
      *minimum = FIX32WordToFloat(word);
      ExtractRangeMaxValue(&answer.cap, &word);
      *maximum = FIX32WordToFloat(word);
      *obtained = true;
    } else if (answer.cap.ConType == TWON_ENUMERATION) {
      TW_UINT32 count = 0;
      ExtractEnumerationNumItems(&answer.cap, &count);
      // An enumeration without its current item tells nothing usable.
      if (count > 0 && ExtractEnumerationCurrentValue(&answer.cap, currentWord) == kTqSuccess) {
        *current = FIX32WordToFloat(*currentWord);
        // The items need not be sorted, so the whole list is searched: 300, 75, 150 gives 75 and
        // 300. Item 0 must replace the preset 100, or a list of 200 and 300 would report a minimum
        // of 100.
        for (TW_UINT32 i = 0; i < count; ++i) {
          // A count larger than the container ends at its last item.
          if (ExtractEnumerationItem(&answer.cap, &word, static_cast<TW_INT32>(i)) != kTqSuccess) break;
          double value = FIX32WordToFloat(word);
          if (i == 0 || value < *minimum) *minimum = value;
          if (i == 0 || value > *maximum) *maximum = value;
        }
        *obtained = true;
      }
    }
    if (!*obtained) {
      TQ_WARN(std::string("Invalid container type in TScanModule::") + member);
      // This also covers an enumeration that is empty or has no current item. On the first pass
      // the loop goes on to MSG_GETCURRENT, whose outcome replaces this result.
      result = kTqBadValue;
      *current = *minimum = *maximum = kUnreadResolution;
    }
    // The container of a successful get belongs to the application, so it is freed on both passes,
    // before leaving the loop or asking again.
    GlobalFree(answer.cap.hContainer);
    if (*obtained) break;
  }
  return result;
}

int TScanModule::GetResolution(const char* member, TW_UINT16 capId, TW_INT16* current, TW_INT16* minimum,
                               TW_INT16* maximum) {
  TQ_TRACE(std::string("Coming TScanModule::") + member);
  int result;
  if (PassGates(member, &result)) {
    double values[3];
    TW_UINT32 word = 0;
    bool obtained = false;
    result = ReadResolution(member, capId, &values[0], &values[1], &values[2], &word, &obtained);
    double factor = UnitFactor();
    TW_INT16* outputs[3] = {current, minimum, maximum};
    // The outputs are written even after a failed read, as 100 times the factor. The cast drops
    // the fraction: 118.11 per centimetre times 2.54 is 299.999 and gives 299.
    for (int i = 0; i < 3; ++i)
      if (outputs[i]) *outputs[i] = static_cast<TW_INT16>(static_cast<TW_INT32>(values[i] * factor));
  }
  TQ_TRACE(std::string("Leaving TScanModule::") + member);
  return result;
}

int TScanModule::SetResolution(const char* member, TW_UINT16 capId, TW_INT16 dpi) {
  TQ_TRACE(std::string("Coming TScanModule::") + member);
  int result;
  if (PassGates(member, &result)) {
    // The inverse of the multiplication in GetResolution: with a factor of 2.54, 300 dpi is sent
    // as about 118.11.
    double perUnit = dpi / UnitFactor();
    result = SetOneValue(member, capId, {TWTY_FIX32}, FIX32ToWord(FloatToFIX32(static_cast<float>(perUnit))));
  }
  TQ_TRACE(std::string("Leaving TScanModule::") + member);
  return result;
}

int TScanModule::GetXResolution(TW_INT16* current, TW_INT16* minimum, TW_INT16* maximum) {
  return GetResolution("GetXResolution", ICAP_XRESOLUTION, current, minimum, maximum);
}
int TScanModule::GetYResolution(TW_INT16* current, TW_INT16* minimum, TW_INT16* maximum) {
  return GetResolution("GetYResolution", ICAP_YRESOLUTION, current, minimum, maximum);
}
int TScanModule::SetXResolution(TW_INT16 dpi) { return SetResolution("SetXResolution", ICAP_XRESOLUTION, dpi); }
int TScanModule::SetYResolution(TW_INT16 dpi) { return SetResolution("SetYResolution", ICAP_YRESOLUTION, dpi); }

int TScanModule::IsThisDPIAvailable(TW_INT16 xDpi, TW_INT16 yDpi) {
  TQ_TRACE("Coming TScanModule::IsThisDPIAvailable");
  int result;
  if (!IsTWAINAvailable()) {
    TQ_WARN("TWAIN is not available in TScanModule::IsThisDPIAvailable");
    result = kTqNotAvailable;
  } else {
    // The current values are kept as the source gave them and put back exactly;
    // one that could not be read is not written back at all.
    double current, minimum, maximum;
    TW_UINT32 xWord = 0, yWord = 0;
    bool xRead = false, yRead = false;
    // Below this state both read flags stay false, so nothing is written back and the result comes
    // from SetXResolution.
    if (state >= kStateSourceOpen) {
      ReadResolution("IsThisDPIAvailable", ICAP_XRESOLUTION, &current, &minimum, &maximum, &xWord, &xRead);
      ReadResolution("IsThisDPIAvailable", ICAP_YRESOLUTION, &current, &minimum, &maximum, &yWord, &yRead);
    }
    // Y is tried only after X was accepted, so success means that the source took both values.
    result = SetXResolution(xDpi);
    if (result != kTqSuccess) {
      TQ_WARN("SetXResolution returns failure in TScanModule::IsThisDPIAvailable");
    } else {
      result = SetYResolution(yDpi);
      if (result != kTqSuccess) TQ_WARN("SetYResolution returns failure in TScanModule::IsThisDPIAvailable");
    }
    // Restoring runs whatever the trial gave, because X may already be changed when Y is refused.
    // The results are dropped so that the caller gets the trial's outcome.
    if (xRead) SetOneValue("IsThisDPIAvailable", ICAP_XRESOLUTION, {TWTY_FIX32}, xWord);
    if (yRead) SetOneValue("IsThisDPIAvailable", ICAP_YRESOLUTION, {TWTY_FIX32}, yWord);
  }
  TQ_TRACE("Leaving TScanModule::IsThisDPIAvailable");
  return result;
}
