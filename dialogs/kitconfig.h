#pragma once

// The kit's configuration as the gallery dialogs read it: a section's keys and a
// key's value, empty where no editor application runs (a test host of its own).

#include "appcore.h"

namespace kitconfig {

inline CDtpAppCore* AppCore() { return dynamic_cast<CDtpAppCore*>(AfxGetApp()); }

inline CString ConfigKeys(const CString& section) {
  CDtpAppCore* pCore = AppCore();
  return pCore != nullptr ? pCore->GetConfigKeys(section) : CString();
}

inline CString ConfigString(const CString& section, const CString& key) {
  CDtpAppCore* pCore = AppCore();
  return pCore != nullptr ? pCore->GetConfigString(section, key) : CString();
}

// The n-th string of a list, empty past its end (or for a negative n).
inline CString NthString(const CStringList& list, int n) {
  POSITION pos = n >= 0 ? list.FindIndex(n) : nullptr;
  return pos != nullptr ? list.GetAt(pos) : CString();
}

}  // namespace kitconfig
