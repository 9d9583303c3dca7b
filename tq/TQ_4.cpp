// Capability negotiation with the open source and the common frame of the
// capability accessors; the product name of the current source.
#include <string>

#include "scan_module.h"
#include "trace.h"

#define TQ_UNIT "TQ_4"

TW_UINT16 TScanModule::CapNegotiate(TW_UINT16 msg, TW_CAPABILITY* cap) {
  TQ_TRACE("Coming TScanModule::CapNegotiate");
  TW_UINT16 rc;
  if (!IsTWAINAvailable()) {
    TQ_WARN("TWAIN is not available in TScanModule::CapNegotiate");
    rc = TWRC_FAILURE;
  } else {
    rc = Call(&dsIdentity, DG_CONTROL, DAT_CAPABILITY, msg, cap);
    if (rc == TWRC_SUCCESS && msg == MSG_SET && cap && cap->Cap == ICAP_XFERMECH) {
      TQ_TRACE("Especially processing MSG_SET/ICAP_XFERMECH in TScanModule::CapNegotiate");
      TW_UINT32 value = 2;
      if (cap->ConType == TWON_ENUMERATION)
        ExtractEnumerationCurrentValue(cap, &value);
      else if (cap->ConType == TWON_ONEVALUE)
        ExtractOneValue(cap, &value);
      xferMechFlag = value == TWSX_NATIVE ? 1 : value == TWSX_FILE ? 2 : 4;
    }
  }
  TQ_TRACE("Leaving TScanModule::CapNegotiate");
  return rc;
}

TScanModule::GetAnswer TScanModule::AskCapability(const char* member, TW_UINT16 capId, TW_UINT16 msg) {
  GetAnswer answer;
  answer.cap.Cap = capId;
  answer.cap.ConType = TWON_DONTCARE16;
  answer.cap.hContainer = nullptr;
  if (CapNegotiate(msg, &answer.cap) != TWRC_SUCCESS) {
    TQ_WARN(std::string("CapNegotiate returns failure in TScanModule::") + member);
    answer.result = GetTWAINStatusCode();
    answer.cap.hContainer = nullptr;
  }
  return answer;
}

int TScanModule::SetOneValue(const char* member, TW_UINT16 capId, TW_UINT16 itemType, TW_UINT32 value) {
  TW_CAPABILITY cap = {};
  cap.Cap = capId;
  int built = BuildupOneValue(&cap, itemType, value);
  if (built != kTqSuccess) {
    TQ_WARN(std::string("BuildupOneValue returns failure in TScanModule::") + member);
    return built;
  }
  int result = kTqSuccess;
  if (CapNegotiate(MSG_SET, &cap) != TWRC_SUCCESS) {
    TQ_WARN(std::string("CapNegotiate returns failure in TScanModule::") + member);
    result = GetTWAINStatusCode();
  }
  GlobalFree(cap.hContainer);
  return result;
}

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

int TScanModule::NotYetAvailable(const char* name) {
  if (!IsTWAINAvailable()) {
    TQ_WARN(std::string("TWAIN is not available in TScanModule::") + name);
    return kTqNotAvailable;
  }
  return kTqBummer;
}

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

int TScanModule::AskCurrentValue(const char* member, TW_UINT16 capId, TW_UINT32 fallback, TW_UINT32* value) {
  int result = kTqSuccess;
  for (TW_UINT16 msg : {MSG_GETCURRENT, MSG_GET}) {
    GetAnswer answer = AskCapability(member, capId, msg);
    result = answer.result;
    *value = fallback;
    if (result != kTqSuccess) continue;
    if (answer.cap.ConType == TWON_ENUMERATION) {
      ExtractEnumerationCurrentValue(&answer.cap, value);
    } else if (answer.cap.ConType == TWON_ONEVALUE) {
      ExtractOneValue(&answer.cap, value);
    } else {
      TQ_WARN(std::string("Invalid container type in TScanModule::") + member);
      result = kTqBadValue;
    }
    GlobalFree(answer.cap.hContainer);
    if (result == kTqSuccess) break;
  }
  if (result != kTqSuccess) *value = fallback;
  return result;
}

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
