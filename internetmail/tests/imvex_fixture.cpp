/*
 * Gives the mail tests their surroundings: ini text beside the running program, an emptied
 * temporary folder, repeatable bytes and a started MFC. Two helpers wait by polling against a
 * deadline: one looks for a window of this process, the other dispatches the thread's messages so
 * that the EventRecorder's handlers can run. Those handlers and WaitForEnd meet in the finished
 * flag, which an error, a cancel or state 6 sets.
 */
#include "imvex_fixture.h"

#include <algorithm>

namespace imvextest {

std::string ProgramFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  // The + 1 keeps the backslash, so a file name can be appended directly.
  return folder.substr(0, folder.rfind('\\') + 1);
}

void WriteSettings(const std::string& text) { testkit::WriteFile(ProgramFolder() + "Imvex.ini", text); }

std::string UseFreshTempFolder(const std::string& name) {
  std::string folder = testkit::JoinPath(testkit::TestOut(), name);
  CreateDirectoryA(folder.c_str(), nullptr);
  // When the folder is left from an earlier run, CreateDirectoryA fails and this loop is what
  // makes it empty.
  for (const std::string& file : FilesIn(folder)) DeleteFileA(testkit::JoinPath(folder, file).c_str());
  SetEnvironmentVariableA("TMP", (folder + "\\").c_str());
  SetEnvironmentVariableA("TEMP", (folder + "\\").c_str());
  return folder;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(testkit::JoinPath(folder, "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

std::string Bytes(size_t count, unsigned seed) {
  std::string bytes(count, '\0');
  unsigned value = seed;
  for (size_t i = 0; i < count; ++i) {
    value = value * 1103515245u + 12345u;
    // The first 256 bytes count from 0 to 255, so longer data holds every byte value; the rest
    // depends only on the seed.
    bytes[i] = static_cast<char>(i < 256 ? i : (value >> 16) & 0xFF);
  }
  return bytes;
}

void StartApp() {
  static CWinApp theApp;
  static bool started = AfxWinInit(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOW);
  (void)started;
}

HWND FindOwnWindow(const std::string& title, DWORD timeoutMs) {
  timeoutMs = testkit::Ceiling(timeoutMs);  // a ceiling: generous
  DWORD start = GetTickCount();
  do {
    for (HWND window : testkit::TopLevelWindows(GetCurrentProcessId(), true))
      if (testkit::WindowText(window) == title) return window;
    Sleep(20);
  } while (GetTickCount() - start < timeoutMs);
  return nullptr;
}

void EventRecorder::OnDocInput(LPDISPATCH docInput) {
  CDocInput input;
  // AttachDispatch makes the wrapper release the pointer when it is destroyed; this extra
  // reference keeps the caller's own one intact.
  docInput->AddRef();
  input.AttachDispatch(docInput);
  progressStates.push_back(input.GetState());
  lastBytes = input.GetBytesTransferred();
}

void EventRecorder::OnError(short, const CString& description) {
  errors.push_back(static_cast<LPCSTR>(description));
  finished = true;
}

void EventRecorder::OnCancel() {
  ++cancels;
  finished = true;
}

void EventRecorder::OnStateChanged(short state) {
  states.push_back(state);
  if (state == 6) finished = true;
}

bool WaitForEnd(const EventRecorder& recorder, DWORD timeoutMs) {
  // A ceiling, not the time a send takes: generous, whatever the caller asked.
  timeoutMs = testkit::Ceiling(std::max<DWORD>(timeoutMs, 120000));
  DWORD start = GetTickCount();
  while (!recorder.finished) {
    if (GetTickCount() - start > timeoutMs) return false;
    // Wakes for a message or after 50 ms, so the time-out is checked even when nothing arrives.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  // The control raises the stop event right after an error: let it arrive.
  testkit::PumpMessages(50);
  return true;
}

}  // namespace imvextest
