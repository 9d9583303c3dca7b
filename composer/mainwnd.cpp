// The main window: commands by id range, the File menu, save prompts, dropped
// files, the title, message boxes by string id and the menu states.

#include <cstdio>
#include <cstring>

#include "fieldlist.h"
#include "glenvo.h"
#include "resource.h"

// Runs the main window: MainWndProc takes the messages and passes commands to OnCommand, which
// picks a handler by id range. File commands meet in OnFileCommand, whether they come from the
// menu, a dropped card or a save prompt. Opening reads its path from OpenPath, which the dialog or
// the caller fills beforehand, and CurrentFilePath follows after a successful read or save. This
// flag records unsaved changes: taking in a photo sets it, a good save or open clears it, and the
// prompts before opening or closing depend on it.
int cardModified = 0;
// Empty while the card has no file, and then Save turns into Save As. It changes after the read or
// save has succeeded, so a failure keeps the former path.
char CurrentFilePath[256];
// Carries the path into OpenCard. With the command-line flag set no dialog runs, so the caller
// must have put the path here first, as OnDropFiles does.
char OpenPath[256];
// Empty means no remembered folder, and the dialog then gets no starting folder from here.
char DialogFolder[128];
// Counts from 0, while the dialog counts filters from 1, hence the +1 and -1 where it is passed.
// Entry 0 stands for cards; a later entry makes OpenCard load the file as a photo.
int OpenFilterIndex = 0;
int MenuHintId = IDS_HINT_MENU_CLOSED;

namespace {

constexpr int kFrameTop = 44;
constexpr int kFrameBottomMargin = 17;
// Side of one square frame cell in pixels. Corners and edges share it, so the frame needs at least
// two cells in each direction.
constexpr int kFrameTile = 10;
constexpr int kMinTrackWidth = 640;
constexpr int kMinTrackHeight = 480;

// The process's current folder, put back after a file dialog: the folder the
// dialog left current is remembered as the next dialog's starting folder.
class CurrentFolderKeeper {
 public:
  CurrentFolderKeeper() { saved_ = GetCurrentDirectoryA(sizeof folder_, folder_) != 0; }
  ~CurrentFolderKeeper() {
    if (saved_) SetCurrentDirectoryA(folder_);
  }
  // Call this while the keeper is still alive: its destructor puts the old folder back, and the
  // dialog's folder can no longer be asked for after that.
  void RememberDialogFolder() {
    char now[MAX_PATH];
    DWORD length = GetCurrentDirectoryA(sizeof now, now);
    // A folder too long for the remembered buffer is not remembered at all.
    if (length > 0 && length < sizeof DialogFolder) {
      lstrcpyA(DialogFolder, now);
    } else {
      DialogFolder[0] = '\0';
    }
  }

 private:
  char folder_[MAX_PATH];
  bool saved_;
};

// Filter strings end with their separator, which stands for every NUL.
void LoadFilter(UINT id, char* filter, int size) {
  // One place is held back for the second NUL that ends a filter list, so the write at
  // filter[length] stays inside the buffer.
  int length = LoadStringA(AppInstance, id, filter, size - 1);
  if (length <= 0) {
    // Two NULs form an empty filter list, which the dialog can still read.
    filter[0] = filter[1] = '\0';
    return;
  }
  // The resource's last character names the separator. With '|', "A|*.A|" becomes "A" and "*.A",
  // and the NUL added after the loop closes the list.
  char separator = filter[length - 1];
  for (int i = 0; i < length; ++i) {
    if (filter[i] == separator) filter[i] = '\0';
  }
  filter[length] = '\0';
}

// Leaves the path and the modified flag alone; callers update them after a true result.
bool SaveCardTo(const char* path) {
  ShowBusy(IDS_SAVING);
  BOOL saved = OutputCardFile(MainWindow, path);
  EndBusy();
  return saved != FALSE;
}

int OpenCard(int fromCommandLine) {
  // Answer 2 means cancelled, or that the save did not go through. Both 0 and 1 let the opening go
  // on.
  if (QuerySaveChanges() == 2) return 0;
  // Lives until the function returns, so the folder is put back on the early returns as well.
  CurrentFolderKeeper folderKeeper;
  if (!fromCommandLine) {
    OPENFILENAMEA dialog;
    if (!SetupFileDialog(MainWindow, 0, &dialog, OpenPath) || !GetOpenFileNameA(&dialog)) return 0;
    CurrentTemplateItem = -1;
    folderKeeper.RememberDialogFolder();
    OpenFilterIndex = dialog.nFilterIndex > 0 ? static_cast<int>(dialog.nFilterIndex) - 1 : 0;
    if (OpenFilterIndex != 0) {
      // A photo goes into the current card instead of replacing it, so the card's path stays and
      // the card counts as modified.
      if (LoadPhoto(CanvasWindow, OpenPath)) cardModified = 1;
      LayoutCanvas();
      RepaintCanvas();
      RepaintTextToolbar();
      return 1;
    }
  }
  // The reader replaces the card only when the whole file was good; a file it
  // refuses leaves the current card, its path, its changes and its Undo as
  // they were. What the undo record keeps belongs to the card being replaced:
  // it goes just before that card does.
  if (ReadCardFile(MainWindow, OpenPath, DiscardUndo) != kCardRead) {
    // Nothing of the current card has been changed here yet, so returning is enough. The path
    // fills the placeholder in the message.
    ShowMessageId(MainWindow, IDS_CANNOT_READ_CARD, OpenPath, MB_ICONHAND);
    return 0;
  }
  lstrcpynA(CurrentFilePath, OpenPath, sizeof CurrentFilePath);
  CurrentTemplateItem = -1;
  // The selection referred to the replaced card, so it is dropped before the new card is laid out
  // and painted.
  ClearSelection(0);
  ReloadElementImages();
  UpdateTitle(CurrentFilePath);
  cardModified = 0;
  LayoutCanvas();
  RepaintCanvas();
  RepaintTextToolbar();
  return 1;
}

int SaveCardAs() {
  // A separate buffer, so that a cancelled dialog or a failed save leaves CurrentFilePath
  // untouched.
  char target[256];
  OPENFILENAMEA dialog;
  {
    // The inner block puts the process's folder back before the card is written.
    CurrentFolderKeeper folderKeeper;
    if (!SetupFileDialog(MainWindow, 2, &dialog, target) || !GetSaveFileNameA(&dialog)) return 0;
    folderKeeper.RememberDialogFolder();
  }
  RepaintTextToolbar();
  if (!SaveCardTo(target)) return 0;
  lstrcpynA(CurrentFilePath, target, sizeof CurrentFilePath);
  UpdateTitle(CurrentFilePath);
  cardModified = 0;
  return 1;
}

// Asks about unsaved changes before the window goes; FALSE keeps it open.
bool ConfirmClose() {
  // Unlike QuerySaveChanges, answering No here leaves the modified flag set, since the window is
  // about to go.
  if (!cardModified) return true;
  switch (ShowMessageId(MainWindow, IDS_SAVE_PROMPT, nullptr, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      // A cancelled or failed Save As returns 0, which keeps the window open and the changes with
      // it.
      return OnFileCommand(IDM_SAVE_AS, 0) != 0;
    case IDNO:
      return true;
    default:
      return false;
  }
}

void SetItem(HMENU popup, int id, bool enabled) {
  EnableMenuItem(popup, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
}

bool SelectedFieldFont(LOGFONTA* font) {
  // The font is left unwritten when no field is selected, so callers must test the result before
  // they look at it.
  if (SelectedField == kNoField) return false;
  TextFieldRecord field = {};
  GetField(SelectedField, &field);
  *font = field.font;
  return true;
}

bool SelectedFieldHasText() {
  if (SelectedField == kNoField) return false;
  TextFieldRecord field = {};
  GetField(SelectedField, &field);
  return field.text != nullptr;
}

bool TwainManagerFound() {
  OFSTRUCT found = {};
  // OF_EXIST opens the file and closes it again, so no handle is left over. A bare file name makes
  // OpenFile search the standard folders and the PATH.
  return OpenFile("TWAIN_32.DLL", &found, OF_EXIST) != HFILE_ERROR;
}

bool ClipboardOffers(UINT format) {
  // Fails while another window holds the clipboard open; the paste command is then greyed as if
  // the format were absent.
  if (!OpenClipboard(MainWindow)) return false;
  bool offered = IsClipboardFormatAvailable(format) != 0;
  CloseClipboard();
  return offered;
}

void OnMenuSelect(UINT item, UINT flags, HMENU menu) {
  int id;
  if (flags == 0xFFFF && !menu) {
    // Flags of 0xFFFF with no menu handle are how Windows says that the menu has closed.
    id = IDS_HINT_MENU_CLOSED;
  } else if (flags & MF_SYSMENU) {
    id = (flags & MF_POPUP) ? IDS_HINT_SYSTEM_POPUP : static_cast<int>(item);
  } else if ((flags & MF_POPUP) && item < 7) {
    // For an entry that opens a popup, Windows passes its position instead of a command id, so
    // position 2 takes the third string counted from the first popup hint.
    id = IDS_HINT_POPUP_FIRST + static_cast<int>(item);
  } else {
    id = static_cast<int>(item);
  }
  MenuHintId = id;
  SetStatusText(MainWindow, id, TRUE);
}

void PaintWorkAreaFrame(HWND window, HDC dc) {
  RECT client;
  GetClientRect(window, &client);
  int left = kDeskPanelWidth + 1, top = kFrameTop;
  int right = client.right - 1, bottom = client.bottom - kFrameBottomMargin;
  // Without room for two corner cells each way the whole painting is skipped, the card's shadow
  // included.
  if (right - left < 2 * kFrameTile || bottom - top < 2 * kFrameTile) return;
  auto tile = [&](int id, int x, int y) {
    RECT cell = {x, y, x + kFrameTile, y + kFrameTile};
    DrawResourceBitmapCentred(dc, id, &cell);
  };
  int lastX = right - kFrameTile, lastY = bottom - kFrameTile;
  // The edges between the corners: the rows, then the columns, as many cells
  // as start before the far corner.
  auto edge = [&](int id, int x, int y, bool across, int count) {
    RECT cell = {x, y, x + kFrameTile, y + kFrameTile};
    DrawResourceBitmapCentredAlong(dc, id, &cell, across ? kFrameTile : 0, across ? 0 : kFrameTile, count);
  };
  // Rounds up, so the last cell may run under the far corner. With left 0 and right 95, lastX is
  // 85 and (75 + 9) / 10 gives 8 cells, starting at 10 to 80.
  const int acrossCount = (lastX - (left + kFrameTile) + kFrameTile - 1) / kFrameTile;
  const int downCount = (lastY - (top + kFrameTile) + kFrameTile - 1) / kFrameTile;
  edge(386, left + kFrameTile, top, true, acrossCount);
  edge(387, left + kFrameTile, lastY, true, acrossCount);
  edge(381, left, top + kFrameTile, false, downCount);
  edge(384, lastX, top + kFrameTile, false, downCount);
  // Corners are drawn after the edges because they cover the part of an edge's last cell that
  // reaches into them.
  tile(380, left, top);
  tile(383, lastX, top);
  tile(382, left, lastY);
  tile(385, lastX, lastY);
  if (CanvasWindow) {
    RECT card;
    GetWindowRect(CanvasWindow, &card);
    // The canvas rectangle comes in screen coordinates; mapping its two corner points brings it
    // into this window's client area, where the drawing happens.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&card), 2);
    // A window rectangle's right and bottom lie one pixel outside it, so this makes them the
    // card's last column and row.
    card.right -= 1;
    card.bottom -= 1;
    DrawCardShadow(dc, &card);
  }
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      RECT box;
      GetWindowRect(dialog, &box);
      int width = box.right - box.left, height = box.bottom - box.top;
      int freeHeight = GetSystemMetrics(SM_CYSCREEN) - height;
      // Places the box above the middle. On a screen 1080 high, a box of 300 leaves 780, so y is
      // 260 + 10 = 270.
      int y = freeHeight / 3 + (freeHeight >= 60 ? 10 : 0);
      SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 1);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

int ShowMessageId(HWND owner, UINT stringId, const char* argument, UINT flags) {
  char text[100];
  // A missing string still produces a message box, with a fixed text.
  if (LoadStringA(AppInstance, stringId, text, sizeof text) <= 0) lstrcpyA(text, "Error!");
  char message[100 + MAX_PATH];
  // Just the first dollar sign is replaced, and only when an argument was given. Without one the
  // text is shown as loaded, dollar sign included.
  const char* dollar = argument ? std::strchr(text, '$') : nullptr;
  if (dollar) {
    // The loaded text is passed as data and not as the format, so a percent sign in it does no
    // harm. An overlong argument is cut to the buffer.
    std::snprintf(message, sizeof message, "%.*s%s%s", static_cast<int>(dollar - text), text, argument, dollar + 1);
  } else {
    lstrcpyA(message, text);
  }
  return MessageBoxA(owner, message, MessageCaption, flags);
}

void UpdateTitle(const char* path) {
  const char* name = UntitledName;
  if (path && path[0] != '\0') {
    const char* slash = std::strrchr(path, '\\');
    // Keeps what follows the last backslash: "C:\Cards\May.glv" shows as "May.glv". A null or
    // empty path shows the untitled name.
    name = slash ? slash + 1 : path;
  }
  char title[400];
  std::snprintf(title, sizeof title, "%s - %s", MessageCaption, name);
  SetWindowTextA(MainWindow, title);
}

BOOL SetupFileDialog(HWND owner, int mode, OPENFILENAMEA* dialog, char* fileBuffer) {
  // The dialog keeps pointers to the filter and title while it runs.
  static char openFilter[256], saveFilter[256], openTitle[64], saveTitle[64];
  std::memset(dialog, 0, sizeof *dialog);
  dialog->lStructSize = sizeof *dialog;
  // Cleared because the dialog would otherwise offer the buffer's old content as the initial file
  // name.
  fileBuffer[0] = '\0';
  dialog->lpstrFile = fileBuffer;
  // Both callers must therefore pass a buffer of at least 256 characters, as OpenPath and
  // SaveCardAs's target are.
  dialog->nMaxFile = 256;
  dialog->lpstrInitialDir = DialogFolder[0] ? DialogFolder : nullptr;
  if (mode == 0) {
    LoadFilter(IDS_OPEN_FILTER, openFilter, sizeof openFilter);
    LoadStringA(AppInstance, IDS_OPEN_TITLE, openTitle, sizeof openTitle);
    dialog->hwndOwner = owner;
    dialog->lpstrFilter = openFilter;
    dialog->nFilterIndex = OpenFilterIndex + 1;
    dialog->lpstrTitle = openTitle;
    dialog->Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  } else {
    LoadFilter(IDS_SAVE_FILTER, saveFilter, sizeof saveFilter);
    LoadStringA(AppInstance, IDS_SAVE_TITLE, saveTitle, sizeof saveTitle);
    dialog->hwndOwner = MainWindow;
    dialog->lpstrFilter = saveFilter;
    dialog->nFilterIndex = 1;
    dialog->lpstrTitle = saveTitle;
    dialog->Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE;
    // Appended by the dialog when the user types a name without an extension.
    dialog->lpstrDefExt = "GLV";
  }
  return TRUE;
}

// Returns 1 when there is nothing to save or the save succeeded, 0 when the changes are given up,
// and 2 when the calling action must stop.
int QuerySaveChanges() {
  if (!cardModified) return 1;
  switch (ShowMessageId(MainWindow, IDS_SAVE_PROMPT, nullptr, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      // A Save As that is cancelled or fails keeps the changes and stops
      // whatever asked.
      return OnFileCommand(IDM_SAVE_AS, 0) ? 1 : 2;
    case IDNO:
      // Clearing the flag keeps later steps from asking about the same changes again.
      cardModified = 0;
      return 0;
    default:
      return 2;
  }
}

// For opening and saving, 0 means cancelled or failed, and the save prompts rely on that.
// Printing, sending and exit return 1 whatever came of them.
int OnFileCommand(int id, int fromCommandLine) {
  switch (id) {
    case IDM_OPEN:
      return OpenCard(fromCommandLine);
    case IDM_SAVE:
      if (CurrentFilePath[0] == '\0') return SaveCardAs();
      if (!SaveCardTo(CurrentFilePath)) return 0;
      cardModified = 0;
      return 1;
    case IDM_SAVE_AS:
      return SaveCardAs();
    case IDM_PRINTER_SETUP:
      PrinterSetup(MainWindow);
      return 1;
    case IDM_PRINT:
      PrintCard(MainWindow);
      return 1;
    case IDM_EXIT:
      // Sent as a message so that leaving by the menu passes the same save question as closing the
      // window.
      SendMessageA(MainWindow, WM_CLOSE, 0, 0);
      return 1;
    case IDM_SEND_TO:
      SendCard(MainWindow);
      return 1;
    default:
      return 0;
  }
}

void OnCommand(int id, HWND, int) {
  if (id == IDM_CLOSE_TEXT_DIALOG) {
    if (TextSetupDialog) DestroyWindow(TextSetupDialog);
  } else if (id >= 108 && id <= 110) {
    // Ids 108 to 110 also lie inside the file range tested next, so this test has to come first.
    OnScanCommand(id);
  } else if (id >= 100 && id <= 117) {
    OnFileCommand(id, 0);
  } else if (id >= 120 && id <= 136) {
    OnEditCommand(id);
  } else if (id >= 160 && id <= 166) {
    OnTextCommand(id);
  } else if (id == IDM_ABOUT) {
    DialogBoxFromId(MainWindow, IDD_ABOUT, AboutDlgProc);
  }
}

BOOL QueryMenuState(int action) {
  switch (action) {
    case kActionAcquire: {
      char source[128] = "";
      GetProfileStringA("TWAIN", "Default Source", "", source, sizeof source);
      // Acquiring needs both a default source named in the TWAIN profile section and the manager
      // library; choosing a source needs just the library.
      return source[0] != '\0' && TwainManagerFound();
    }
    case kActionUndo:
      return HasUndoRecord();
    case kActionSelectionA:
    case kActionSelectionB:
      // Cut, Copy and Clear need something to act on: a selected field that has text, or a
      // selected photo whose image is present.
      return SelectedFieldHasText() || (IsPhotoSelected() && Card.photoImage != nullptr);
    case kActionClipboardDib:
      return ClipboardOffers(CF_DIB);
    case kActionClipboardText:
      return ClipboardOffers(CF_TEXT);
    case kActionSelectSource:
      return TwainManagerFound();
    default:
      return TRUE;
  }
}

// The index is the popup's position in the menu bar, so the cases must follow the order of the
// menus. It runs each time a popup is about to open.
void UpdateMenuState(HMENU popup, int index) {
  switch (index) {
    case 0:
      for (int id : {IDM_OPEN, IDM_SAVE, IDM_SAVE_AS, IDM_PRINT, IDM_EXIT}) SetItem(popup, id, true);
      SetItem(popup, IDM_ACQUIRE, QueryMenuState(kActionAcquire));
      SetItem(popup, IDM_SELECT_SOURCE, QueryMenuState(kActionSelectSource));
      SetItem(popup, IDM_SEND_TO, TRUE);
      break;
    case 1: {
      SetItem(popup, IDM_UNDO, QueryMenuState(kActionUndo));
      bool selection = QueryMenuState(kActionSelectionA);
      for (int id : {IDM_CUT, IDM_COPY, IDM_CLEAR}) SetItem(popup, id, selection);
      SetItem(popup, IDM_PASTE_PHOTO, QueryMenuState(kActionClipboardDib));
      SetItem(popup, IDM_PASTE_TEXT, QueryMenuState(kActionClipboardText));
      for (int id = 125; id <= 136; ++id) {
        // Paste Text lies inside this id range; skipping it keeps the state that the clipboard
        // test has just given it.
        if (id != IDM_PASTE_TEXT) SetItem(popup, id, TRUE);
      }
      break;
    }
    case 2: {
      // Greyed while the text dialog is open, so a second one cannot be started from the menu.
      SetItem(popup, IDM_ADD_TEXT, TextSetupDialog == nullptr);
      LOGFONTA font;
      bool selected = SelectedFieldFont(&font);
      // The font holds no values without a selected field, so the selection test must stand first
      // in this expression and in those below.
      bool plain = selected && font.lfWeight == FW_NORMAL && !font.lfItalic && !font.lfUnderline;
      // The font commands stop at heights 8 and 72: at 8 Reduce is greyed, at 72 Enlarge is.
      SetItem(popup, IDM_REDUCE_FONT, selected && font.lfHeight > 8);
      SetItem(popup, IDM_ENLARGE_FONT, selected && font.lfHeight < 72);
      SetItem(popup, IDM_REGULAR, selected && !plain);
      for (int id : {IDM_BOLD, IDM_ITALIC, IDM_UNDERLINE}) SetItem(popup, id, selected);
      break;
    }
    default:
      break;
  }
}

INT_PTR DialogBoxFromId(HWND owner, int dialogId, DLGPROC procedure) {
  return DialogBoxParamA(AppInstance, MAKEINTRESOURCEA(dialogId), owner, procedure, 0);
}

void OnDropFiles(HDROP drop) {
  char dropped[MAX_PATH + 1] = "";
  // Index 0 takes the first file of a drop; further files are ignored. The name is copied before
  // DragFinish frees the drop's memory.
  UINT length = DragQueryFileA(drop, 0, dropped, sizeof dropped);
  DragFinish(drop);
  if (length == 0 || length >= MAX_PATH) return;
  if (dropped[0] == '"' && length >= 2) {
    // Takes off the first and last characters. A quoted C:\A.GLV has 10 characters, so 8 are moved
    // down and the NUL goes to index 8. memmove is needed because the two ranges overlap.
    std::memmove(dropped, dropped + 1, length - 2);
    dropped[length - 2] = '\0';
  }
  if (IsCardFile(dropped)) {
    if (std::strlen(dropped) >= sizeof OpenPath) return;  // too long for a card path
    lstrcpyA(OpenPath, dropped);
    // The flag 1 skips the dialog, so OpenCard reads the path just copied, after the usual
    // question about unsaved changes.
    OnFileCommand(IDM_OPEN, 1);
  } else {
    if (LoadPhoto(CanvasWindow, dropped)) cardModified = 1;
  }
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Runs ahead of the switch, so it sees each message before a handler below can act on it.
  FinishPhotoSaveBefore(message);
  switch (message) {
    case WM_CREATE:
    case WM_MOVE:
      return 0;
    case WM_SIZE:
      // A minimized window has no client area to arrange, so the bars, desk panel and canvas keep
      // their last layout.
      if (wParam != SIZE_MINIMIZED) {
        LayoutBars(window, static_cast<int>(wParam));
        LayoutDeskPanel(window);
        LayoutCanvas();
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      PaintWorkAreaFrame(window, dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(window, &client);
      // Returning 1 tells Windows the background is done. If the tiling fails, the default
      // procedure erases it instead.
      if (TileResourceBitmap(reinterpret_cast<HDC>(wParam), 211, &client)) return 1;
      break;
    }
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize.x = kMinTrackWidth;
      info->ptMinTrackSize.y = kMinTrackHeight;
      return 0;
    }
    case WM_CLOSE:
      if (ConfirmClose()) DestroyWindow(window);
      return 0;
    case WM_ENDSESSION:
      if (cardModified) {
        int answer = ShowMessageId(window, IDS_SAVE_PROMPT, nullptr, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) return 0;
        if (answer == IDYES) OnFileCommand(IDM_SAVE_AS, 0);
      }
      if (wParam) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      SaveSettings();
      FreeResources();
      MainWindow = nullptr;
      PostQuitMessage(0);
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
      return 0;
    case WM_INITMENUPOPUP:
      // A nonzero high word marks the system menu, whose entries are not this program's to set.
      if (!HIWORD(lParam)) UpdateMenuState(reinterpret_cast<HMENU>(wParam), LOWORD(lParam));
      return 0;
    case WM_MENUSELECT:
      OnMenuSelect(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
      return 0;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_OPEN_COMMAND_LINE:
      OpenCommandLineFile();
      return 0;
    case WM_TIMER:
      if (wParam == kFontListTimer) {
        // Windows timers repeat, so this one is stopped before the font list is prepared, which
        // makes it run once.
        KillTimer(window, kFontListTimer);
        EnsureFontList();
        return 0;
      }
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
