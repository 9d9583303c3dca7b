// A program of the editor copied into a folder of the test's own under a name
// of its own, so that its profile ("<name>.INI" in the Windows folder, section
// "<name>") starts missing and belongs to the test alone.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "screenshot.h"
#include "testkit.h"

namespace editortest {

inline std::string Upper(std::string text) {
  for (char& ch : text) ch = (char)toupper((unsigned char)ch);
  return text;
}

// Asks the program's windows to close and waits for its end; its exit code.
inline DWORD CloseAndWait(testkit::Process& program) {
  program.CloseWindows();
  DWORD code = (DWORD)-1;
  EXPECT_TRUE(program.WaitForExit(15000, &code));
  return code;
}

// Copies the files of `from` that match `pattern` into `to` (with its backslash).
inline void CopyFiles(const std::string& from, const char* pattern, const std::string& to) {
  WIN32_FIND_DATAA data;
  HANDLE hFind = FindFirstFileA(testkit::JoinPath(from, pattern).c_str(), &data);
  if (hFind == INVALID_HANDLE_VALUE) return;
  do
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      CopyFileA(testkit::JoinPath(from, data.cFileName).c_str(), (to + data.cFileName).c_str(), FALSE);
  while (FindNextFileA(hFind, &data));
  FindClose(hFind);
}

struct InstalledCopy {
  // `source`: the program to copy; `name`: its name there, without ".exe";
  // with `withPictures` the installed suite's pictures (*.BMP) go along.
  InstalledCopy(const std::string& source, const std::string& name, const std::string& folder, bool withPictures)
      : name(name), prog(testkit::JoinPath(testkit::TestOut(), folder) + "\\"), exe(prog + name + ".exe") {
    CreateDirectoryA(prog.c_str(), nullptr);
    CopyFileA(source.c_str(), exe.c_str(), FALSE);
    if (withPictures) CopyFiles(testkit::InstallDir(), "*.BMP", prog);
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    profile = std::string(windows) + "\\" + name + ".INI";
    DeleteFileA(profile.c_str());
  }
  ~InstalledCopy() { DeleteFileA(profile.c_str()); }
  InstalledCopy(const InstalledCopy&) = delete;
  InstalledCopy& operator=(const InstalledCopy&) = delete;

  // The kit's configuration file beside the copy, and the ready-made layouts of
  // its Ready folder that match `pattern`.
  void CopyConfigAndLayouts(const char* pattern) const {
    CopyFileA(testkit::JoinPath(testkit::InstallDir(), "cardmain.CFG").c_str(), (prog + "cardmain.CFG").c_str(), FALSE);
    CreateDirectoryA((prog + "Ready").c_str(), nullptr);
    CopyFiles(testkit::JoinPath(testkit::InstallDir(), "Ready"), pattern, prog + "Ready\\");
  }

  // A profile setting, "<none>" when it is missing.
  std::string Setting(const char* key) const {
    char value[MAX_PATH] = "";
    GetPrivateProfileStringA(name.c_str(), key, "<none>", value, MAX_PATH, profile.c_str());
    return value;
  }

  std::string name;
  std::string prog;  // with its backslash
  std::string exe;
  std::string profile;
};

// Takes the ready-made layouts out of a configuration file, so that File New
// offers a blank page.
inline void DropLayouts(const std::string& config) {
  for (const char* section : {"RDMG", "RDMC", "RDMK", "RDMS"})
    WritePrivateProfileStringA(section, nullptr, nullptr, config.c_str());
}

// The control of a dialog with that id: the last child that has it (the
// galleries' own picture buttons come after the template's hidden ones of the
// same id).
inline HWND Control(HWND dialog, int id) {
  HWND found = nullptr;
  for (HWND h = GetWindow(dialog, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT))
    if (GetDlgCtrlID(h) == id) found = h;
  return found;
}

// The layout gallery of File New: the list of layouts (1004) beside the
// preview (1457; the clip-art gallery's template has a hidden one).
inline bool IsLayoutGallery(HWND dialog) {
  HWND preview = GetDlgItem(dialog, 1457);
  return GetDlgItem(dialog, 1004) != nullptr && preview != nullptr && IsWindowVisible(preview);
}

// A user who takes the layout the gallery offers (a blank page when it offers
// none) and answers everything else as careful users do.
inline int TakeTheLayout(const testkit::SeenDialog& dialog) {
  return IsLayoutGallery(dialog.hwnd) ? IDOK : testkit::DefaultAnswer(dialog);
}

// Waits until the watcher has answered the program's layout gallery and the
// gallery and its curtain are gone.
inline bool WaitForLayoutTaken(const testkit::DialogWatcher& watcher, DWORD pid, DWORD timeoutMs = 20000) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < timeoutMs; Sleep(50)) {
    bool answered = false;
    for (const testkit::SeenDialog& seen : watcher.Seen()) answered |= seen.pid == pid && seen.pressed == IDOK;
    if (!answered) continue;
    bool dialogs = false;
    for (HWND hwnd : testkit::TopLevelWindows(pid, true)) dialogs |= testkit::WindowClass(hwnd) == "#32770";
    if (!dialogs) return true;
  }
  return false;
}

// Starts the program without a card, so that it runs File New, and waits until
// the layout its gallery offers is taken: the main window, or nullptr (with the
// step that failed) when the program did not get there.
inline HWND StartWithTheLayout(testkit::Process& program, const std::string& exe, const char* windowClass) {
  testkit::DialogWatcher start(TakeTheLayout);
  if (!program.Start(exe)) {
    ADD_FAILURE() << "could not start " << exe;
    return nullptr;
  }
  start.Watch(program.Pid());
  HWND window = program.WaitForWindow(windowClass, 15000);
  if (window == nullptr) {
    ADD_FAILURE() << "no " << windowClass << " window";
    return nullptr;
  }
  if (!WaitForLayoutTaken(start, program.Pid())) {
    ADD_FAILURE() << "the layout gallery was not answered and gone";
    return nullptr;
  }
  return window;
}

// What a first run without a profile leaves in it at exit: the two folders,
// the import folder as the program folder and the projects folder without its
// backslash (there is no "Projects" folder beside the copy), and nothing else.
inline void ExpectFoldersWrittenAtExit(const InstalledCopy& app) {
  std::string folder = Upper(app.prog);
  EXPECT_EQ(app.Setting("Import"), folder);
  EXPECT_EQ(app.Setting("Projects"), folder.substr(0, folder.size() - 1));
  EXPECT_EQ(app.Setting("Libs"), "<none>");
}

// Waits until the watcher has seen n dialogs and the last of them has closed,
// so that the next command reaches the main window's own message loop.
inline bool SeenAndClosed(testkit::DialogWatcher& watcher, size_t n) {
  if (!watcher.WaitForCount(n, 20000)) return false;
  HWND last = watcher.Seen()[n - 1].hwnd;
  return testkit::WaitFor([last] { return !IsWindow(last); }, 15000, "the dialog to close");
}

// Waits until `view` shows a pixel of `colour`.
inline bool ShowsColour(HWND view, DWORD colour) {
  return testkit::WaitFor(
      [&] {
        for (DWORD p : shot::Capture(view).pixels)
          if (p == colour) return true;
        return false;
      },
      15000, "the colour in the view");
}

}  // namespace editortest
