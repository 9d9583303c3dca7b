// Pandor32: the viewer at the head of every self-showing package. It unpacks
// what follows its own bytes into a folder and runs the package's command.
#include <windows.h>
#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "package_reader.h"
#include "resource.h"
#include "system_calls.h"

namespace {

const DWORD kInputIdleWait = 60000;

struct Options {
  bool chooseFolder = false;
  bool commandAsStored = false;
  bool folderGiven = false;
  std::string folder;
};

std::string LoadText(UINT id) {
  char text[1024] = {};
  VIEWER_CALL("user32.dll", LoadStringA)(GetModuleHandleA(nullptr), id, text, sizeof text);
  return text;
}

// False when the help box was asked for (the program then ends).
bool ParseCommandLine(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if ((argument[0] != '-' && argument[0] != '/') || !argument[1]) continue;
    switch (std::tolower(static_cast<unsigned char>(argument[1]))) {
      case '?':
        VIEWER_CALL("user32.dll", MessageBoxA)(nullptr, LoadText(IDS_OPTION_HELP).c_str(), LoadText(IDS_OPTION_CAPTION).c_str(),
                    MB_OK);
        return false;
      case 'd':
        options->chooseFolder = true;
        break;
      case 's':
        if (i + 1 < argc) {
          options->folder = argv[++i];
          options->folderGiven = true;
        }
        break;
      case 'u':
        options->commandAsStored = true;
        break;
      default:  // "k" and anything else: no effect
        break;
    }
  }
  return true;
}

std::string FullPath(const std::string& path) {
  char full[MAX_PATH];
  DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) return std::string();
  std::string result(full, length);
  while (result.size() > 3 && result.back() == '\\') result.pop_back();
  return result;
}

// Makes `folder` and the folders on its way; failures show at SetCurrentDirectory.
void MakeFolder(const std::string& folder) {
  for (size_t at = folder.find_first_of("\\/", 3); at != std::string::npos;
       at = folder.find_first_of("\\/", at + 1))
    CreateDirectoryA(folder.substr(0, at).c_str(), nullptr);
  CreateDirectoryA(folder.c_str(), nullptr);
}

// Empties and removes a folder. Links and junctions are removed themselves,
// never followed. Sub-folders whose names begin with "." are kept (and with
// them the folder). False only when a file could not be deleted.
bool DeleteFolderTree(const std::string& folder) {
  DWORD attributes = GetFileAttributesA(folder.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return RemoveDirectoryA(folder.c_str()) || DeleteFileA(folder.c_str());
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*.*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string path = folder + "\\" + found.cFileName;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (found.cFileName[0] == '.') continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
          RemoveDirectoryA(path.c_str());
        else
          DeleteFolderTree(path);
        continue;
      }
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!DeleteFileA(path.c_str())) {
        FindClose(search);
        return false;
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
  return true;
}

// TEMP (else TMP, else the Windows folder's "Temp") with "\~Parcyn", emptied.
std::string DefaultFolder() {
  char value[MAX_PATH];
  std::string base;
  DWORD length = GetEnvironmentVariableA("TEMP", value, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) length = GetEnvironmentVariableA("TMP", value, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    base.assign(value, length);
    if (!base.empty() && base.back() == '\\') base.pop_back();
  } else {
    length = GetWindowsDirectoryA(value, MAX_PATH);
    base = std::string(value, length < MAX_PATH ? length : 0) + "\\Temp";
  }
  std::string folder = base + "\\~Parcyn";
  if (GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES && !DeleteFolderTree(folder)) {
    std::string text = "Could not delete directory : " + folder;
    VIEWER_CALL("user32.dll", MessageBoxA)(nullptr, text.c_str(), "Error", MB_OK);
  }
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// The folder chooser: the system's open-file dialog, narrowed to folders.
char chosenFolder[MAX_PATH];

UINT_PTR CALLBACK FolderChooserHook(HWND page, UINT message, WPARAM wParam, LPARAM) {
  HWND box = VIEWER_CALL("user32.dll", GetParent)(page);
  switch (message) {
    case WM_INITDIALOG: {
      // The dialog's own file name, type, help, read-only, OK and Cancel controls.
      static const int kHidden[] = {1090, 1152, 1038, 1040, 1089, 1136, IDOK, IDCANCEL};
      for (int id : kHidden) VIEWER_CALL("user32.dll", SendMessageA)(box, CDM_HIDECONTROL, id, 0);
      chosenFolder[0] = 0;
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        if (VIEWER_CALL("user32.dll", SendMessageA)(box, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(chosenFolder)) <= 0)
          chosenFolder[0] = 0;
        VIEWER_CALL("user32.dll", PostMessageA)(box, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        chosenFolder[0] = 0;
        VIEWER_CALL("user32.dll", PostMessageA)(box, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// The chosen folder, or "" when the dialog was cancelled.
std::string ChooseFolder() {
  std::string title = LoadText(IDS_SELECT_FOLDER);
  char file[MAX_PATH] = {};
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = VIEWER_CALL("user32.dll", GetDesktopWindow)();
  dialog.hInstance = GetModuleHandleA(nullptr);
  // "|" cannot occur in a file name, so the list shows folders only.
  dialog.lpstrFilter = "Folders\0|\0";
  dialog.lpstrFile = file;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrTitle = title.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
  dialog.lpfnHook = FolderChooserHook;
  dialog.lpTemplateName = MAKEINTRESOURCEA(IDD_FOLDER_CHOOSER);
  chosenFolder[0] = 0;
  VIEWER_CALL("comdlg32.dll", GetOpenFileNameA)(&dialog);
  return chosenFolder;
}

bool SameFile(const std::string& a, const std::string& b) {
  char longA[MAX_PATH] = {}, longB[MAX_PATH] = {};
  if (!GetLongPathNameA(a.c_str(), longA, MAX_PATH)) lstrcpynA(longA, a.c_str(), MAX_PATH);
  if (!GetLongPathNameA(b.c_str(), longB, MAX_PATH)) lstrcpynA(longB, b.c_str(), MAX_PATH);
  return lstrcmpiA(longA, longB) == 0;
}

void RunPackageCommand(const std::string& command, const std::string& folder, bool asStored) {
  size_t slash = command.find_last_of("\\/");
  std::string file = slash == std::string::npos ? command : command.substr(slash + 1);
  std::string name = file.substr(0, file.find_last_of('.'));
  if (name == "@CallExplorer") {
    VIEWER_CALL("shell32.dll", ShellExecuteA)(nullptr, nullptr, folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return;
  }
  // Always started by its full path: the command names a file of the package.
  std::string full = asStored ? FullPath(command) : command;
  if (full.empty() || full.size() >= MAX_PATH) return;

  char program[MAX_PATH] = {};
  INT_PTR found = reinterpret_cast<INT_PTR>(VIEWER_CALL("shell32.dll", FindExecutableA)(full.c_str(), folder.c_str(), program));
  // A program is its own "associated program"; it is started as a process.
  bool associated = found > 32 && !SameFile(program, full);
  if (!associated) {
    std::string line = "\"" + full + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE,
                       CREATE_DEFAULT_ERROR_MODE | CREATE_NEW_PROCESS_GROUP | NORMAL_PRIORITY_CLASS,
                       nullptr, folder.c_str(), &startup, &process)) {
      VIEWER_CALL("user32.dll", WaitForInputIdle)(process.hProcess, kInputIdleWait);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
      return;
    }
  }
  if (reinterpret_cast<INT_PTR>(VIEWER_CALL("shell32.dll", ShellExecuteA)(nullptr, "play", full.c_str(), nullptr,
                                              folder.c_str(), SW_SHOWDEFAULT)) <= 32)
    VIEWER_CALL("shell32.dll", ShellExecuteA)(nullptr, "open", full.c_str(), nullptr, folder.c_str(), SW_SHOWDEFAULT);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  Options options;
  if (!ParseCommandLine(__argc, __argv, &options)) return 0;

  char ownPath[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, ownPath, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  char startFolder[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, startFolder);

  std::string folder;
  if (options.folderGiven) {
    folder = FullPath(options.folder);
    if (folder.empty()) folder = options.folder;
    MakeFolder(folder);
  } else if (options.chooseFolder) {
    folder = ChooseFolder();
    if (folder.empty()) return 1;
  } else {
    folder = DefaultFolder();
  }
  if (folder.size() >= MAX_PATH || !SetCurrentDirectoryA(folder.c_str())) {
    VIEWER_CALL("user32.dll", MessageBoxA)(nullptr, LoadText(IDS_CANNOT_CREATE_FOLDER).c_str(), folder.c_str(),
                MB_OK | MB_ICONWARNING);
    return 1;
  }
  std::string command;
  viewer::ExtractPackage(ownPath, folder, options.commandAsStored, &command);
  if (!command.empty()) {
    // The shell wants COM for what it starts.
    VIEWER_CALL("ole32.dll", CoInitializeEx)(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    RunPackageCommand(command, folder, options.commandAsStored);
    VIEWER_CALL("ole32.dll", CoUninitialize)();
  }
  SetCurrentDirectoryA(startFolder);
  return 1;
}
