// Save options of the GIF plug-in: the options file and where it lies, the
// option dialog, and the plug-in's message boxes.
#include <stdlib.h>
#include <string.h>

#include "gif_codec.h"

namespace gif {

namespace {

// Names the module whose strings, dialog and file path are used below. While it is null, Windows
// takes the running program instead, so SetPluginInstance has to come before LoadText,
// LocateOptionsFile or the dialog.
HINSTANCE g_instance = nullptr;

enum ControlId : int {
  kNonInterlace = 501,
  kInterlace = 502,
  kTransparent = 503,
  kIndexEdit = 505,
};

std::string Key(UINT id) { return LoadText(id, 32); }

}  // namespace

// One record for the whole plug-in, built on first use. Reading, writing and the dialog share it,
// so values set by a header call are still there for the image call that follows.
GifState& State() {
  static GifState state;
  return state;
}

HINSTANCE PluginInstance() { return g_instance; }
void SetPluginInstance(HINSTANCE instance) { g_instance = instance; }

std::string LoadText(UINT id, int bufferSize) {
  std::string text(static_cast<size_t>(bufferSize), '\0');
  // At most bufferSize - 1 characters arrive, cut if the resource is longer; a missing string
  // gives 0 and so an empty result.
  int length = LoadStringA(g_instance, id, &text[0], bufferSize);
  text.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return text;
}

std::string LocateOptionsFile() {
  std::string fileName = LoadText(kOptionsFileName, 32);
  char module[MAX_PATH] = {};
  DWORD length = GetModuleFileNameA(g_instance, module, MAX_PATH);
  // A length of MAX_PATH means the path was cut, so its folder cannot be relied on.
  if (length == 0 || length >= MAX_PATH) return fileName;
  char root[4] = {module[0], module[1], module[2], '\0'};
  // Options could not be written beside a module that runs from a CD.
  if (GetDriveTypeA(root) == DRIVE_CDROM) return fileName;
  std::string path(module, length);
  size_t slash = path.find_last_of('\\');
  path.resize(slash == std::string::npos ? 0 : slash + 1);
  path += fileName;
  return path.size() < MAX_PATH ? path : fileName;
}

void WriteOption(UINT keyId, const char* value) {
  WritePrivateProfileStringA(Key(kSection).c_str(), Key(keyId).c_str(), value,
                             LocateOptionsFile().c_str());
}

// The file wins over what the shared state holds, and a missing key counts as 0. Without
// transparency the index keeps its former value.
void LoadGifOptions() {
  GifState& state = State();
  std::string section = Key(kSection);
  std::string path = LocateOptionsFile();
  state.interlaceOption =
      GetPrivateProfileIntA(section.c_str(), Key(kCompressTypeKey).c_str(), 0, path.c_str()) != 0;
  state.isTransparent = static_cast<int>(
      GetPrivateProfileIntA(section.c_str(), Key(kIsTransparentKey).c_str(), 0, path.c_str()));
  if (state.isTransparent != 0) {
    state.transparentIndex = static_cast<uint8_t>(
        GetPrivateProfileIntA(section.c_str(), Key(kTransparentIndexKey).c_str(), 0, path.c_str()));
  }
}

void ShowPluginMessage(UINT id) {
  MessageBeep(MB_OK);
  std::string text = LoadText(id, 200);
  std::string title = LoadText(kMessageTitle, 80);
  // A null title makes Windows show its own default caption.
  MessageBoxA(nullptr, text.c_str(), title.empty() ? nullptr : title.c_str(),
              MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace gif

using gif::State;

extern "C" {

INT_PTR WINAPI fioWriteOptionDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  gif::GifState& state = State();
  switch (message) {
    case WM_INITDIALOG:
      CheckRadioButton(dialog, gif::kNonInterlace, gif::kInterlace,
                       state.interlaceOption ? gif::kInterlace : gif::kNonInterlace);
      CheckDlgButton(dialog, gif::kTransparent, state.isTransparent ? BST_CHECKED : BST_UNCHECKED);
      EnableWindow(GetDlgItem(dialog, gif::kIndexEdit), state.isTransparent != 0);
      SetDlgItemInt(dialog, gif::kIndexEdit, state.transparentIndex, FALSE);
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          state.interlaceOption = IsDlgButtonChecked(dialog, gif::kInterlace) == BST_CHECKED;
          gif::WriteOption(gif::kCompressTypeKey, state.interlaceOption ? "1" : "0");
          // The check box handler below has already put the tick into the state, so the box is not
          // asked again here. With no tick the stored index stays in the file.
          if (state.isTransparent) {
            gif::WriteOption(gif::kIsTransparentKey, "1");
            char typed[32] = {};
            GetDlgItemTextA(dialog, gif::kIndexEdit, typed, sizeof typed);
            // The number at the start of the text counts; the text is stored as typed.
            state.transparentIndex = static_cast<uint8_t>(strtol(typed, nullptr, 10));
            gif::WriteOption(gif::kTransparentIndexKey, typed);
          } else {
            gif::WriteOption(gif::kIsTransparentKey, "0");
          }
          EndDialog(dialog, IDOK);
          return 1;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return 1;
        case gif::kTransparent:
          state.isTransparent = IsDlgButtonChecked(dialog, gif::kTransparent) == BST_CHECKED;
          EnableWindow(GetDlgItem(dialog, gif::kIndexEdit), state.isTransparent != 0);
          return 1;
        default:
          return 1;
      }
    default:
      return 0;
  }
}

int WINAPI fioSetSaveOption(int) {
  gif::LoadGifOptions();
  INT_PTR result = DialogBoxParamA(gif::PluginInstance(), MAKEINTRESOURCEA(gif::kOptionDialog),
                                   GetActiveWindow(), fioWriteOptionDlg, 0);
  // The result is IDOK or IDCANCEL from EndDialog, or -1 when the dialog could not be created; the
  // narrowing keeps all three.
  return static_cast<int16_t>(result);
}

}  // extern "C"
