#include "trace.h"

#include <windows.h>

#include <cstring>

namespace tqtrace {
namespace {

// The viewer's window class, shared memory and message.
const char kViewerClass[] = "RuvDiagXprt32";
const char kViewerMapping[] = "RuvDiagXprt32File";
const UINT kViewerMessage = WM_USER + 0x1234;
// The line area at the start of the view, NUL included.
const size_t kLineArea = 1024;

HWND g_viewer = nullptr;
HANDLE g_mapping = nullptr;
char* g_view = nullptr;
int g_depth = 0;

std::string SwitchFile() {
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  return std::string(windows) + "\\DEBUGTQ.INI";
}

bool SwitchOn(const char* key) {
  return GetPrivateProfileIntA("Debug", key, 0, SwitchFile().c_str()) != 0;
}

// The view holds one line at a time: the viewer has taken it when SendMessage returns.
// A line longer than the area is cut to fit.
void Send(const std::string& line) {
  size_t length = line.size() < kLineArea - 1 ? line.size() : kLineArea - 1;
  std::memcpy(g_view, line.data(), length);
  g_view[length] = '\0';
  SendMessageA(g_viewer, kViewerMessage, 0, reinterpret_cast<LPARAM>(g_view));
}

}  // namespace

void Setup() {
  HWND viewer = FindWindowA(kViewerClass, nullptr);
  if (viewer && IsWindow(viewer)) {
    g_viewer = viewer;
    g_mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, kViewerMapping);
    if (g_mapping) {
      g_view = static_cast<char*>(MapViewOfFile(g_mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    }
  }
  std::string file = SwitchFile();
  if (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES ||
      static_cast<int>(GetPrivateProfileIntA("Debug", "Trace", -1, file.c_str())) == -1) {
    WritePrivateProfileStringA("Debug", "Trace", "1", file.c_str());
    WritePrivateProfileStringA("Debug", "Warning", "1", file.c_str());
  }
}

void Teardown() {
  if (g_view) UnmapViewOfFile(g_view);
  if (g_mapping) CloseHandle(g_mapping);
  g_view = nullptr;
  g_mapping = nullptr;
  g_viewer = nullptr;
}

void Write(Level level, const char* unit, int line, const std::string& text) {
  bool traceLevel = level == Level::kTrace;
  if (!SwitchOn(traceLevel ? "Trace" : "Warning") || !g_view) return;
  if (traceLevel && text.find("Coming") != std::string::npos) {
    // Three spacer lines set every outermost entry apart.
    if (g_depth == 0)
      for (int i = 0; i < 3; ++i) Send("    ");
    ++g_depth;
  }
  const char* word = level == Level::kTrace ? "Trace " : level == Level::kWarning ? "Warning " : "Fatal ";
  Send(std::string(word) + unit + " " + std::to_string(line) + ": [TQ] " + text);
  if (traceLevel && text.find("Leaving") != std::string::npos) --g_depth;
}

}  // namespace tqtrace
