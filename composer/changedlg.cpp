// The Change dialog: a grid of the photos, stamps, frames or wallpapers of
// their folder laid over the canvas area; Change puts the chosen file into the
// card, Remove deletes a photo file and its thumbnail.
#include <cstdio>
#include <cstring>

#include "glenvo.h"
#include "resource.h"
#include "thumbs.h"

// Lets the user pick one file and loads it into the card. ChangeKind drives everything here: it
// selects the folder, search patterns, drawing mode and loader, so it must be set before the
// dialog opens and stay put until it closes. WM_INITDIALOG fits the window and fills the list with
// bare file names. Drawing and the buttons later join such a name to the folder again to get a
// full path. The chosen row number is handed back to the desk, which supplies it the next time the
// list is filled.
int ChangeKind = 0;

namespace {

// Used both as the column width and as the measured item size, so cells and columns stay in step.
constexpr int kEntrySide = 95;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 30;

// The desk list whose folder, drawing and remembered entry a kind shares.
int DeskModeOf(int kind) {
  // A kind outside 0 to 2 counts as wallpaper here and in FolderOf; the two switches must agree,
  // or entries would be drawn from the wrong folder.
  switch (kind) {
    case 0: return kDeskPhotos;
    case 1: return kDeskStamps;
    case 2: return kDeskFrames;
    default: return kDeskWallpapers;
  }
}

// Callers append a pattern or file name directly, so each setting must already end with its path
// separator.
const char* FolderOf(int kind) {
  switch (kind) {
    case 0: return Settings.photoPath;
    case 1: return Settings.stampPath;
    case 2: return Settings.framePath;
    default: return Settings.wallPaperPath;
  }
}

void AddFiles(HWND list, const char* pattern, bool skipPlaceholder) {
  char search[MAX_PATH];
  // snprintf returns the length it needed, so a result of at least the buffer size means the
  // pattern was cut off; such a search is skipped.
  if (std::snprintf(search, sizeof search, "%s%s", FolderOf(ChangeKind), pattern) >= static_cast<int>(sizeof search)) {
    return;
  }
  WIN32_FIND_DATAA found;
  HANDLE walk = FindFirstFileA(search, &found);
  if (walk == INVALID_HANDLE_VALUE) return;
  do {
    // In a do-while loop, continue jumps to the condition, so FindNextFileA still advances past
    // the skipped entry.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (skipPlaceholder && lstrcmpiA(found.cFileName, "phto1000.jpg") == 0) continue;
    // found is overwritten by the next match, so the list box has to keep its own copy of the
    // string.
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(found.cFileName));
  } while (FindNextFileA(walk, &found));
  FindClose(walk);
}

void FillList(HWND list) {
  // Redraw is off while rows are added to avoid repainting for each one; the InvalidateRect at the
  // end then paints the finished list once.
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  if (ChangeKind == 0) {
    for (const char* pattern : {"*.BMP", "*.PCX", "*.JPG", "*.TIF"}) AddFiles(list, pattern, true);
  } else {
    // Indexed by kind, so ChangeKind must be 1 to 3 here; slot 0 only keeps the positions aligned,
    // since photos took the other branch.
    static const char* const patterns[4] = {"", "*.STP", "*.FRM", "*.WPR"};
    AddFiles(list, patterns[ChangeKind], false);
  }
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  // Row 0 is the fallback. The remembered row replaces it only if it still exists: a remembered 7
  // in a list of 5 leaves row 0 selected.
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  const int remembered = DeskRememberedSelection(DeskModeOf(ChangeKind));
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  if (remembered >= 0 && remembered < count) SendMessageA(list, LB_SETCURSEL, remembered, 0);
  InvalidateRect(list, nullptr, TRUE);
}

// The selected entry's full name: the kind's folder and the entry's text.
bool SelectedPath(HWND list, int* index, char* name, char* path) {
  *index = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
  if (*index == LB_ERR) return false;
  const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, *index, 0);
  // The reported length excludes the terminator, so name must hold MAX_PATH characters for the
  // longest text accepted here.
  if (length == LB_ERR || length >= MAX_PATH) return false;
  SendMessageA(list, LB_GETTEXT, *index, reinterpret_cast<LPARAM>(name));
  const char* folder = FolderOf(ChangeKind);
  // Folder and name may total at most 255 characters, which leaves one for the terminator in the
  // 256-byte path buffers of both callers.
  if (std::strlen(folder) + std::strlen(name) >= 256) return false;
  std::snprintf(path, 256, "%s%s", folder, name);
  return true;
}

void Place(HWND dialog) {
  RECT client = {};
  if (MainWindow) GetClientRect(MainWindow, &client);
  POINT corner = {kDeskPanelWidth, kCommandBarHeight};
  // MoveWindow takes screen coordinates for a top-level window, so the canvas corner is converted
  // from the main window's client area first.
  if (MainWindow) ClientToScreen(MainWindow, &corner);
  MoveWindow(dialog, corner.x, corner.y, client.right - kDeskPanelWidth - 1, client.bottom - kBarsHeight, FALSE);
  RECT inside;
  GetClientRect(dialog, &inside);
  const int width = inside.right, height = inside.bottom;
  // The list ends at height - 36, two pixels above the buttons, which start at height - 34 and end
  // four pixels above the bottom edge.
  MoveWindow(GetDlgItem(dialog, IDC_CHANGE_LIST), 2, 2, width - 4, height - 38, FALSE);
  MoveWindow(GetDlgItem(dialog, IDOK), 4, height - 34, kButtonWidth, kButtonHeight, FALSE);
  MoveWindow(GetDlgItem(dialog, IDCANCEL), 85, height - 34, kButtonWidth, kButtonHeight, FALSE);
  HWND remove = GetDlgItem(dialog, IDC_CHANGE_REMOVE);
  MoveWindow(remove, 166, height - 34, kButtonWidth, kButtonHeight, FALSE);
  ShowWindow(remove, ChangeKind == 0 ? SW_SHOW : SW_HIDE);
}

void RemovePhoto(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_CHANGE_LIST);
  int index;
  char name[MAX_PATH] = "", path[256];
  if (!SelectedPath(list, &index, name, path)) return;
  // The row goes first; index and path were both taken beforehand, so the later steps no longer
  // need the list.
  SendMessageA(list, LB_DELETESTRING, index, 0);
  char thumb[256] = "";
  // The thumbnail is looked up by the photo's path before that photo is deleted.
  const bool haveThumb = FindThumbnail(path, thumb) != 0;
  DeleteFileA(path);
  // The index is read from a file: only a thumbnail file of the thumbnail
  // folder is deleted on its word.
  if (haveThumb && IsThumbnailFilePath(thumb)) DeleteFileA(thumb);
  RefillDeskPhotoList();
}

void Change(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_CHANGE_LIST);
  int index;
  char name[MAX_PATH] = "", path[256];
  if (SelectedPath(list, &index, name, path)) {
    const int mode = DeskModeOf(ChangeKind);
    switch (ChangeKind) {
      case 0:
        LoadPhoto(CanvasWindow, path);
        break;
      case 1: {
        // The old stamp stays until the new one has loaded.
        const RECT before = Card.stampRect;
        if (LoadStamp(MainWindow, path)) {
          ApplyStampMaskRule();
          // The new stamp may have another size or place, so both the old and the new rectangle
          // need repainting.
          InvalidateAround(&before);
          InvalidateAround(&Card.stampRect);
        }
        break;
      }
      case 2:
        LoadFrame(CanvasWindow, path, TRUE);
        break;
      default:
        LoadWallpaper(MainWindow, path);
        break;
    }
    // What is remembered is the row number, not the file name; FillList checks it against the row
    // count later.
    SetDeskRememberedSelection(mode, index);
    // Paints the invalidated canvas at once instead of waiting for the message loop.
    if (CanvasWindow) UpdateWindow(CanvasWindow);
  }
  // The result is 1 even when nothing was selected; only Cancel ends with 0.
  EndDialog(dialog, 1);
}

}  // namespace

INT_PTR CALLBACK ChangeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      Place(dialog);
      HWND list = GetDlgItem(dialog, IDC_CHANGE_LIST);
      SendMessageA(list, LB_SETCOLUMNWIDTH, kEntrySide, 0);
      FillList(list);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_CHANGE_LIST:
          if (HIWORD(wParam) == LBN_DBLCLK) Change(dialog);
          return TRUE;
        case IDOK:
          Change(dialog);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case IDC_CHANGE_REMOVE:
          if (ChangeKind == 0) RemovePhoto(dialog);
          return TRUE;
        default:
          return FALSE;
      }
    // Windows can send this before WM_INITDIALOG, so the answer must not depend on anything set up
    // there.
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (measure->CtlID != IDC_CHANGE_LIST) return FALSE;
      measure->itemWidth = kEntrySide;
      measure->itemHeight = kEntrySide;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlID != IDC_CHANGE_LIST) return FALSE;
      // An itemID of -1 means the list is empty, and a pure focus change needs no drawing; both
      // still count as handled.
      if (item->itemID == static_cast<UINT>(-1) || !(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return TRUE;
      FillRect(item->hDC, &item->rcItem, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      char name[MAX_PATH] = "", path[256];
      // The path is built from the row being drawn, not through SelectedPath, which knows only the
      // selected row.
      const LRESULT length = SendMessageA(item->hwndItem, LB_GETTEXTLEN, item->itemID, 0);
      if (length != LB_ERR && length < MAX_PATH) {
        SendMessageA(item->hwndItem, LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(name));
        const char* folder = FolderOf(ChangeKind);
        if (std::strlen(folder) + std::strlen(name) < sizeof path) {
          std::snprintf(path, sizeof path, "%s%s", folder, name);
          DrawElementEntry(item->hDC, &item->rcItem, DeskModeOf(ChangeKind), path);
        }
      }
      if (item->itemState == ODS_SELECTED) DrawSelectionBars(item->hDC, &item->rcItem);
      return TRUE;
    }
    default:
      return FALSE;
  }
}
