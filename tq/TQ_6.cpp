// The transfer mechanism and the transfer count of the open source.
#include <string>

#include "scan_module.h"
#include "trace.h"

#define TQ_UNIT "TQ_6"

namespace {

TW_UINT16 MechanismFlag(TW_UINT32 value) { return value == TWSX_NATIVE ? 1 : value == TWSX_FILE ? 2 : 4; }

}  // namespace

int TScanModule::GetXferMech(TW_UINT16* flag) {
  TQ_TRACE("Coming TScanModule::GetXferMech");
  int result;
  if (PassGates("GetXferMech", &result)) {
    TW_UINT32 value = TWSX_MEMORY;
    result = AskCurrentValue("GetXferMech", ICAP_XFERMECH, TWSX_MEMORY, &value);
    if (flag) *flag = MechanismFlag(value);
  }
  TQ_TRACE("Leaving TScanModule::GetXferMech");
  return result;
}

int TScanModule::SetXferMech(TW_INT16 flag) {
  TQ_TRACE("Coming TScanModule::SetXferMech");
  int result;
  if (PassGates("SetXferMech", &result)) {
    TW_UINT32 value = flag == 1 ? TWSX_NATIVE : flag == 2 ? TWSX_FILE : TWSX_MEMORY;
    for (TW_UINT16 itemType : {TWTY_UINT16, TWTY_INT16, TWTY_BOOL}) {
      result = SetOneValue("SetXferMech", ICAP_XFERMECH, itemType, value);
      if (result == kTqSuccess) break;
    }
  }
  TQ_TRACE("Leaving TScanModule::SetXferMech");
  return result;
}

int TScanModule::GetXferCount(TW_INT16* count) {
  TQ_TRACE("Coming TScanModule::GetXferCount");
  int result;
  if (PassGates("GetXferCount", &result)) {
    TW_UINT32 value = 1;
    result = AskCurrentValue("GetXferCount", CAP_XFERCOUNT, 1, &value);
    if (count) *count = static_cast<TW_INT16>(value & 0xffff);
  }
  TQ_TRACE("Leaving TScanModule::GetXferCount");
  return result;
}
