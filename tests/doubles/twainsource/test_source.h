// For test programs that scan in their own process: Wine's source manager where the
// scanning library looks for it, our test source where the manager finds it, its
// settings file, and no source handed over from an earlier test.
#pragma once
#include <windows.h>

#include <string>

#include "testkit.h"

namespace testsource {

inline std::string WindowsDir() {
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  return windows;
}

inline void Install() {
  std::string windows = WindowsDir();
  CopyFileA((windows + "\\system32\\twain_32.dll").c_str(), (windows + "\\TWAIN_32.DLL").c_str(), FALSE);
  CreateDirectoryA((windows + "\\twain_64").c_str(), nullptr);
  std::string ds = testkit::JoinPath(testkit::BinDir(), "sane.ds");
  std::string installed = windows + "\\twain_64\\sane.ds";
  // A source still loaded by a manager in this process is the same file already.
  if (testkit::ReadFile(installed) != testkit::ReadFile(ds)) CopyFileA(ds.c_str(), installed.c_str(), FALSE);
  WriteProfileStringA("Twain", "DesireDS", nullptr);
}

// The source's settings (sane.ini): its log, an image announced at every enable
// unless the settings announce something else, then the settings themselves.
inline bool Script(const std::string& log, const std::string& settings) {
  std::string announce = settings.find("Announce=") == std::string::npos ? "Announce=xferready\r\n" : "";
  return testkit::WriteFile(WindowsDir() + "\\twain_64\\sane.ini", "[Source]\r\nLog=" + log + "\r\n" + announce + settings);
}

}  // namespace testsource
