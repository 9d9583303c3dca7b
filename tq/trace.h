// The diagnostic trace channel: lines handed one at a time to the outside viewer
// window through its shared memory, switched by DEBUGTQ.INI in the Windows folder.
#pragma once
#include <string>

namespace tqtrace {

enum class Level { kTrace, kWarning, kFatal };

// Finds the viewer and its shared memory, makes sure the switch file exists.
void Setup();
// Lets go of the viewer's shared memory; safe inside the loader's notifications.
void Teardown();
// One trace point: reads its switch and sends the line when it is on.
void Write(Level level, const char* unit, int line, const std::string& text);

// The words before the yes-or-no answer of an operation.
inline std::string Answer(const char* name, bool yes) {
  return std::string(name) + " returns " + (yes ? "TRUE" : "FALSE");
}

}  // namespace tqtrace

// Each source file names its unit (TQ_UNIT) before using these.
#define TQ_TRACE(text) ::tqtrace::Write(::tqtrace::Level::kTrace, TQ_UNIT, __LINE__, (text))
#define TQ_WARN(text) ::tqtrace::Write(::tqtrace::Level::kWarning, TQ_UNIT, __LINE__, (text))
#define TQ_FATAL(text) ::tqtrace::Write(::tqtrace::Level::kFatal, TQ_UNIT, __LINE__, (text))
