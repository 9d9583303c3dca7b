// Glenvo: the photo e-mail card composer. One copy runs per desktop; a second
// start hands its command line to the running copy and ends.
#include <cstring>

#include "glenvo.h"
#include "resource.h"

namespace {

// Blanks around the argument are no part of a path.
void TrimBlanks(char* text) {
  char* start = text;
  while (*start == ' ' || *start == '\t') ++start;
  size_t length = std::strlen(start);
  while (length > 0 && (start[length - 1] == ' ' || start[length - 1] == '\t')) --length;
  std::memmove(text, start, length);
  text[length] = '\0';
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR rawCommandLine, int show) {
  char commandLine[1024];
  lstrcpynA(commandLine, rawCommandLine ? rawCommandLine : "", sizeof commandLine);
  TrimBlanks(commandLine);

  HWND running = FindWindowA("IMC_GLENVO10", nullptr);
  if (running) {
    if (commandLine[0] != '\0') {
      char program[MAX_PATH];
      GetModuleFileNameA(nullptr, program, sizeof program);
      SetSettingsFileFromProgram(program);
      WritePrivateProfileStringA("CardInfo", "CommandLine", commandLine, SettingsFile);
      PostMessageA(running, WM_OPEN_COMMAND_LINE, 0, 0);
    }
    SetActiveWindow(running);
    BringWindowToTop(running);
    ShowWindow(running, SW_SHOWNORMAL);
    UpdateWindow(running);
    return 1;
  }

  if (!InitResources(instance) || !CreateMainWindow(instance, show)) return 0;
  HintBrush = CreateSolidBrush(RGB(255, 255, 223));
  CreateHintWindow(MainWindow);
  UpdateTitle(nullptr);

  // Written also when empty, so that a stale value never survives a start.
  WritePrivateProfileStringA("CardInfo", "CommandLine", commandLine, SettingsFile);
  if (commandLine[0] != '\0') SendMessageA(MainWindow, WM_OPEN_COMMAND_LINE, 0, 0);

  int exitCode = 0;
  while (PumpMessage(&exitCode)) {
  }
  DeleteObject(HintBrush);
  return exitCode & 0xFFFF;
}
