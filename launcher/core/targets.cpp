// The built-in targets: the scanned picture becomes the desktop wallpaper, or joins
// the screen saver's playlist. Each shows a dialog with a preview and a proposed
// name, moves the picture into the picture folder and changes the desktop settings.
#include <stdio.h>
#include <string.h>

#include <vector>

#include "launcher.h"
#include "playlist.h"

// Turns a scanned file into a desktop setting in two stages: a modal dialog collects the choices,
// then an apply step moves the file and writes the settings. The dialog works on a state object
// that lives on its caller's stack; opening it reads the picture, scales it by a whole factor and
// places preview and selection. Choices and the typed name pass to the apply step through
// file-level variables, and the dialog's result says whether to go on. The geometry helpers work
// on plain rectangles and touch no window.
std::string ReadInstallValue(const char* name);

namespace {

unsigned g_nameState = 1;  // never seeded: every run proposes the same names

// Kept for the run.
int g_displayChoice = IDC_CHOICE_FIRST;  // Tile
int g_effectChoice = IDC_CHOICE_FIRST;   // Normal
BOOL g_fitScreen = FALSE;
// Written only when OK is pressed, so it belongs to the current picture only after the dialog has
// returned a nonzero choice. A typed name longer than 254 characters is cut.
char g_lastFileName[255] = {};

const char kDesktopKey[] = "Control Panel\\Desktop";

// A linear congruential step in wrapping 32-bit arithmetic; bits 16 to 30 form the result, so it
// lies in 0 to 32767. From state 1 the new state is 2745024, and shifting by 16 gives 41, which
// MakeUniquePictureName writes as QZ_00029.
int NextNameNumber() {
  g_nameState = g_nameState * 214013u + 2531011u;
  return static_cast<int>((g_nameState >> 16) & 0x7FFF);
}

// Failures are silent: callers go on without the value. The key is created if it is missing.
void SetDesktopValue(const char* name, const char* value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  // The length of a REG_SZ value includes its terminating null, so "1" is stored as two bytes.
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(strlen(value) + 1));
  RegCloseKey(key);
}

void StartControlPanel(const char* page) {
  StartProcess(nullptr, std::string("rundll32.exe shell32.dll,Control_RunDLL Desk.cpl ") + page, SW_SHOWNORMAL);
}

// A bare file name: the typed name must not reach outside the picture folder.
bool IsBareFileName(const char* name) {
  // An empty name would make the target the folder itself, and the dot names contain no forbidden
  // character, so strpbrk alone would let them through. The colon also stops drive forms such as
  // "C:a.bmp".
  if (!name[0] || !strcmp(name, ".") || !strcmp(name, "..")) return false;
  return strpbrk(name, "\\/:*?\"<>|") == nullptr;
}

// ---------------------------------------------------------------------------
// The dialogs.

struct DialogState {
  int templateId = 0;
  const char* scannedPath = nullptr;
  ImageDescriptor image;
  // Owned by the dialog, like the preview bitmap and the image's palette; WM_DESTROY releases all
  // three.
  HGLOBAL pixels = nullptr;
  RECT frame{};
  // Picture pixels per preview pixel along each axis, at least 1. Sizes on screen are multiplied
  // by it to get picture sizes.
  int factor = 1;
  HBITMAP preview = nullptr;
  // In dialog client coordinates, with right and bottom just outside the picture. The selection
  // uses the same coordinates.
  RECT previewRect{};
  RECT selection{};
  // Zone number from SelectionHitZone while the button is held; 0 means no drag is running.
  int dragZone = 0;
  POINT dragFrom{};
};

// Returns a bitmap the caller must delete, or null when there is nothing to show. A very narrow
// picture can reach this with a width of 0 after the division by the factor.
HBITMAP BuildPreview(const DialogState& state, int previewWidth, int previewHeight) {
  const ImageDescriptor& image = state.image;
  if (!state.pixels || previewWidth <= 0 || previewHeight <= 0) return nullptr;
  const BYTE* source = static_cast<const BYTE*>(GlobalLock(state.pixels));
  if (!source) return nullptr;
  HBITMAP result = nullptr;
  int f = state.factor;
  if (image.bitsPerPixel == 1) {
    // A monochrome bitmap of the picture, stretched to the preview size.
    HBITMAP full = MakeButtonBitmap(state.pixels, image);
    HDC screen = GetDC(nullptr);
    HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
    result = CreateCompatibleBitmap(screen, previewWidth, previewHeight);
    HGDIOBJ oldFrom = SelectObject(from, full), oldTo = SelectObject(to, result);
    // The default mode combines dropped rows and columns with the kept ones, which would darken a
    // reduced monochrome page; this mode simply leaves them out.
    SetStretchBltMode(to, COLORONCOLOR);
    // The rows are top first here, so the picture is drawn upside up by flipping.
    StretchBlt(to, 0, previewHeight - 1, previewWidth, -previewHeight, from, 0, 0, image.width, image.height, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    ReleaseDC(nullptr, screen);
    if (full) DeleteObject(full);
  } else {
    // The copy keeps the bit depth and palette of the full picture; only size and stride change.
    // The palette still belongs to the original, so it is not released here.
    ImageDescriptor small = image;
    HGLOBAL block = SamplePreview(source, image, f, previewWidth, previewHeight, &small.bytesPerLine);
    if (block) {
      small.width = previewWidth;
      small.height = previewHeight;
      result = MakeButtonBitmap(block, small);
      GlobalFree(block);
    }
  }
  GlobalUnlock(state.pixels);
  return result;
}

// Inverting pen: drawing the same rectangle a second time removes it. A drag therefore calls this
// once with the old rectangle and once with the new one, and the selection must not change in
// between without that first call.
void DrawSelection(HWND dialog, const DialogState& state) {
  if (g_fitScreen) return;
  HDC dc = GetDC(dialog);
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  int oldRop = SetROP2(dc, R2_NOTXORPEN);
  Rectangle(dc, state.selection.left, state.selection.top, state.selection.right, state.selection.bottom);
  SetROP2(dc, oldRop);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  ReleaseDC(dialog, dc);
}

void ShowSelectionSize(HWND dialog, const DialogState& state) {
  SetDlgItemInt(dialog, IDC_SEL_WIDTH, (state.selection.right - state.selection.left) * state.factor, TRUE);
  SetDlgItemInt(dialog, IDC_SEL_HEIGHT, (state.selection.bottom - state.selection.top) * state.factor, TRUE);
}

void StartDialog(HWND dialog, DialogState* state) {
  RECT window;
  GetWindowRect(dialog, &window);
  int width = window.right - window.left, height = window.bottom - window.top;
  int free = g_launcher.screenHeight - height;
  // Places the dialog above the middle. With a 768 pixel screen and a 468 pixel dialog, 300 are
  // free, so the top is at 100 + 10 = 110.
  int y = free / 3 + (free >= 60 ? 10 : 0);
  SetWindowPos(dialog, nullptr, (g_launcher.screenWidth - width) / 2, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

  HWND frame = GetDlgItem(dialog, IDC_PICTURE_FRAME);
  GetWindowRect(frame, &state->frame);
  // A RECT is passed as two points, turning screen coordinates into the client coordinates used
  // for painting and mouse messages.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&state->frame), 2);
  state->pixels = ReadImageByPlugin(state->scannedPath, &state->image, FALSE);
  // If the picture cannot be read, the preview stays null and the mouse does nothing, but the
  // choices and the proposed name below are still filled in.
  if (state->pixels) {
    state->factor = PreviewFactor(state->image.width, state->image.height, state->frame);
    state->previewRect = PreviewRect(state->image.width, state->image.height, state->factor, state->frame);
    state->preview = BuildPreview(*state, state->previewRect.right - state->previewRect.left,
                                  state->previewRect.bottom - state->previewRect.top);
    state->selection = InitialSelection(state->previewRect, state->factor, g_launcher.screenWidth, g_launcher.screenHeight);
    ShowSelectionSize(dialog, *state);
  }
  CheckDlgButton(dialog, IDC_FIT_SCREEN, g_fitScreen ? BST_CHECKED : BST_UNCHECKED);
  int choice = state->templateId == IDD_WALLPAPER ? g_displayChoice : g_effectChoice;
  CheckRadioButton(dialog, IDC_CHOICE_FIRST, IDC_CHOICE_SECOND, choice);
  std::string folder = ReadInboxFolder();
  char name[64] = {};
  MakeUniquePictureName(folder.c_str(), "bmp", name, sizeof name);
  SetDlgItemTextA(dialog, IDC_FILE_NAME, name);
}

INT_PTR CALLBACK TargetDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores it; WM_DESTROY checks for that.
  DialogState* state = reinterpret_cast<DialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      // Stored before StartDialog runs, because setting up controls can send messages back into
      // this procedure.
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      StartDialog(dialog, reinterpret_cast<DialogState*>(lParam));
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(dialog, &paint);
      if (state->preview) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, state->preview);
        BitBlt(dc, state->previewRect.left, state->previewRect.top, state->previewRect.right - state->previewRect.left,
               state->previewRect.bottom - state->previewRect.top, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
      }
      EndPaint(dialog, &paint);
      // Drawn after the picture, which would otherwise cover the frame.
      if (state->preview) DrawSelection(dialog, *state);
      return TRUE;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
      if (g_fitScreen || !state->preview) return FALSE;
      // The casts keep the sign. During a capture the pointer can be left of or above the client
      // area: 0xFFFB must become -5, not 65531.
      POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      bool moveOnly = state->templateId == IDD_SCREENSAVER;
      int zone = SelectionHitZone(state->selection, point);
      // For the screen saver the selection can only be moved, so the edge zones are replaced by
      // one zone for the whole rectangle.
      if (moveOnly) zone = PtInRect(&state->selection, point) ? 1 : 0;
      if (message == WM_LBUTTONDOWN && zone != 0) {
        state->dragZone = zone;
        state->dragFrom = point;
        // Capture keeps the moves and the button release coming here when the pointer leaves the
        // dialog.
        SetCapture(dialog);
      } else if (message == WM_LBUTTONUP && state->dragZone) {
        state->dragZone = 0;
        ReleaseCapture();
      } else if (message == WM_MOUSEMOVE && state->dragZone) {
        DrawSelection(dialog, *state);
        state->selection = DragSelection(state->selection, state->dragZone, state->dragFrom, point, state->previewRect);
        // Moving adds the distance from the last point, so that point must advance each time or
        // earlier distances would be added again.
        state->dragFrom = point;
        DrawSelection(dialog, *state);
        if (state->dragZone >= 2) ShowSelectionSize(dialog, *state);
      } else if (message == WM_MOUSEMOVE) {
        LPCSTR cursor = IDC_ARROW;
        switch (zone) {
          case 1: SetCursor(g_launcher.moveCursor ? g_launcher.moveCursor : LoadCursor(nullptr, IDC_SIZEALL)); return TRUE;
          case 2: case 9: cursor = IDC_SIZENWSE; break;
          case 3: case 8: cursor = IDC_SIZENS; break;
          case 4: case 7: cursor = IDC_SIZENESW; break;
          case 5: case 6: cursor = IDC_SIZEWE; break;
        }
        SetCursor(LoadCursor(nullptr, cursor));
      }
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_CHOICE_FIRST:
        case IDC_CHOICE_SECOND:
          (state->templateId == IDD_WALLPAPER ? g_displayChoice : g_effectChoice) = LOWORD(wParam);
          return TRUE;
        case IDC_FIT_SCREEN:
          g_fitScreen = IsDlgButtonChecked(dialog, IDC_FIT_SCREEN) == BST_CHECKED;
          // Erases and repaints the picture area; DrawSelection then shows or omits the frame
          // according to the new setting.
          InvalidateRect(dialog, &state->frame, TRUE);
          return TRUE;
        // Radio and fit choices were stored when clicked and survive a cancel; only the file name
        // waits for OK.
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case IDOK:
          g_fitScreen = IsDlgButtonChecked(dialog, IDC_FIT_SCREEN) == BST_CHECKED;
          GetDlgItemTextA(dialog, IDC_FILE_NAME, g_lastFileName, sizeof g_lastFileName);
          // The screen saver's result is the radio id less 1000. RunScreenSaverTarget accepts 1
          // and 2 only, so the two ids must stay 1001 and 1002.
          EndDialog(dialog, state->templateId == IDD_WALLPAPER ? 1 : g_effectChoice - 1000);
          return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      if (state) {
        if (state->preview) DeleteObject(state->preview);
        if (state->pixels) GlobalFree(state->pixels);
        if (state->image.palette) DeleteObject(state->image.palette);
        state->preview = nullptr;
        state->pixels = nullptr;
        state->image.palette = nullptr;
      }
      return FALSE;
  }
  return FALSE;
}

INT_PTR RunTargetDialog(int templateId, const char* scannedPath) {
  DialogState state;
  state.templateId = templateId;
  state.scannedPath = scannedPath;
  return DialogBoxParamA(g_launcher.instance, MAKEINTRESOURCEA(templateId), g_launcher.panel, TargetDialogProc,
                         reinterpret_cast<LPARAM>(&state));
}

// Fills in the target path even when it returns false, so callers must go by the result. MoveFileA
// fails if the target exists, so a picture already there is not overwritten.
bool MoveIntoFolder(const char* scannedPath, const char* fileName, std::string* target) {
  *target = ReadInboxFolder() + fileName;
  if (!IsBareFileName(fileName) || target->size() >= MAX_PATH) return false;
  return MoveFileA(scannedPath, target->c_str()) != FALSE;
}

}  // namespace

void ResetPictureNameSequence() { g_nameState = 1; }

// Takes every factor-th pixel of every factor-th row, without averaging. The caller frees the
// returned block; null means unsuitable sizes, an unsupported depth or no memory.
HGLOBAL SamplePreview(const BYTE* topDownRows, const ImageDescriptor& image, int factor, int width, int height,
                      int* stride) {
  int bits = image.bitsPerPixel;
  // Checks the last pixel sampled, not the whole span: width 100 at factor 4 ends at column 396,
  // so the picture must be at least 397 wide.
  if (width <= 0 || height <= 0 || factor < 1 || (width - 1) * factor >= image.width ||
      (height - 1) * factor >= image.height || (bits != 4 && bits != 8 && bits != 24))
    return nullptr;
  *stride = (width * bits + 31) / 32 * 4;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(*stride) * height);
  BYTE* out = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
  if (!out) {
    if (block) GlobalFree(block);
    return nullptr;
  }
  for (int i = 0; i < height; ++i) {
    // The picture is top row first; the preview block is a bottom-up DIB.
    const BYTE* sourceRow = topDownRows + static_cast<SIZE_T>(i) * factor * image.bytesPerLine;
    BYTE* outRow = out + static_cast<SIZE_T>(height - 1 - i) * *stride;
    for (int j = 0; j < width; ++j) {
      int column = j * factor;
      if (bits == 24) {
        memcpy(outRow + j * 3, sourceRow + column * 3, 3);
      } else if (bits == 8) {
        outRow[j] = sourceRow[column];
      } else {
        // At 4 bits the even column sits in the high half of the byte. With factor 2, output pixel
        // 3 reads column 6, the high half of byte 3, and lands in the low half of output byte 1.
        BYTE nibble = (column & 1) ? (sourceRow[column / 2] & 0x0F) : (sourceRow[column / 2] >> 4);
        // Two pixels share a byte by OR, which relies on the block having been allocated zeroed.
        outRow[j / 2] |= (j & 1) ? nibble : static_cast<BYTE>(nibble << 4);
      }
    }
  }
  GlobalUnlock(block);
  return block;
}

// Draws numbers until a name is free. It only looks and creates nothing, so the later move can
// still fail. The folder must end in a backslash, since the name is appended directly.
void MakeUniquePictureName(const char* folder, const char* extension, char* out, size_t size) {
  for (;;) {
    snprintf(out, size, "QZ_%.5X.%s", NextNameNumber(), extension);
    std::string path = std::string(folder) + out;
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  }
}

std::string ReadInboxFolder() { return std::string(static_cast<LPCSTR>(ReadPictureFolder())); }

// Rounds both ratios up and takes the larger, so the reduced picture fits both ways. For 1700 x
// 1100 in a 200 x 200 frame the ratios are 9 and 6, so the factor is 9.
int PreviewFactor(int pictureWidth, int pictureHeight, const RECT& frame) {
  int frameWidth = frame.right - frame.left + 1, frameHeight = frame.bottom - frame.top + 1;
  if (frameWidth <= 0 || frameHeight <= 0) return 1;
  int byHeight = (pictureHeight + frameHeight - 1) / frameHeight;
  int byWidth = (pictureWidth + frameWidth - 1) / frameWidth;
  int factor = byHeight > byWidth ? byHeight : byWidth;
  return factor < 1 ? 1 : factor;
}

// Centres the reduced picture in the frame. With that 1700 x 1100 picture at factor 9 and a frame
// from 10 to 209 both ways, the size is 188 x 122, left is 16 and top is 49.
RECT PreviewRect(int pictureWidth, int pictureHeight, int factor, const RECT& frame) {
  int width = pictureWidth / factor, height = pictureHeight / factor;
  int frameHeight = frame.bottom - frame.top + 1;
  RECT rect;
  rect.left = frame.left + (frame.right - frame.left - width + 1) / 2;
  rect.top = frame.top + (frameHeight - height) / 2;
  rect.right = rect.left + width;
  rect.bottom = rect.top + height;
  return rect;
}

// Starts with a screen-sized area in the middle of the preview. A 1024 x 768 screen at factor 9
// becomes 113 x 85. Along an axis where the picture is smaller than the screen, the whole preview
// length is selected.
RECT InitialSelection(const RECT& preview, int factor, int screenWidth, int screenHeight) {
  int width = screenWidth / factor, height = screenHeight / factor;
  RECT rect = preview;
  if (preview.right - preview.left + 1 >= width) {
    rect.left = preview.left + (preview.right - preview.left - width + 1) / 2;
    rect.right = rect.left + width;
  }
  if (preview.bottom - preview.top + 1 >= height) {
    rect.top = preview.top + (preview.bottom - preview.top - height + 1) / 2;
    rect.bottom = rect.top + height;
  }
  return rect;
}

// Zones: 0 outside, 1 inside, 2 to 4 the top from left to right, 5 and 6 the left and right sides,
// 7 to 9 the bottom from left to right. Edges catch within 3 pixels, and right and bottom are
// tested first, so they win on a tiny selection.
int SelectionHitZone(const RECT& s, POINT p) {
  int horizontal = abs(p.x - s.right) <= 3 ? 2 : abs(p.x - s.left) <= 3 ? 1 : 0;   // 1 left, 2 right
  int vertical = abs(p.y - s.bottom) <= 3 ? 2 : abs(p.y - s.top) <= 3 ? 1 : 0;     // 1 top, 2 bottom
  static const int kZones[3][3] = {
      // vertical: none, top, bottom
      {0, 3, 8},  // horizontal none
      {5, 2, 7},  // left
      {6, 4, 9},  // right
  };
  int zone = kZones[horizontal][vertical];
  if (zone == 0 && PtInRect(&s, p)) return 1;
  return zone;
}

// Zone 1 shifts the rectangle and pushes it back inside the preview at its full size. The other
// zones ignore the starting point and put the dragged edge at the pointer.
RECT DragSelection(const RECT& selection, int zone, POINT from, POINT to, const RECT& preview) {
  const int kMinimum = 16;
  RECT s = selection;
  if (zone == 1) {
    OffsetRect(&s, to.x - from.x, to.y - from.y);
    if (s.left < preview.left) OffsetRect(&s, preview.left - s.left, 0);
    if (s.right > preview.right) OffsetRect(&s, preview.right - s.right, 0);
    if (s.top < preview.top) OffsetRect(&s, 0, preview.top - s.top);
    if (s.bottom > preview.bottom) OffsetRect(&s, 0, preview.bottom - s.bottom);
    return s;
  }
  auto minOf = [](LONG a, LONG b) { return a < b ? a : b; };
  auto maxOf = [](LONG a, LONG b) { return a > b ? a : b; };
  // The opposite edge stays fixed and 16 pixels are kept: with right at 167 and the pointer at
  // 160, left stops at 151. The preview limit is applied last, so it wins over the minimum.
  if (zone == 2 || zone == 5 || zone == 7) s.left = maxOf(preview.left, minOf(to.x, s.right - kMinimum));
  if (zone == 4 || zone == 6 || zone == 9) s.right = minOf(preview.right, maxOf(to.x, s.left + kMinimum));
  if (zone == 2 || zone == 3 || zone == 4) s.top = maxOf(preview.top, minOf(to.y, s.bottom - kMinimum));
  if (zone == 7 || zone == 8 || zone == 9) s.bottom = minOf(preview.bottom, maxOf(to.y, s.top + kMinimum));
  return s;
}

bool ApplyWallpaper(const char* scannedPath, const char* fileName, bool tile) {
  std::string target;
  // Nothing on the desktop changes unless the picture has reached its final place.
  if (!MoveIntoFolder(scannedPath, fileName, &target)) return false;
  // Must come before the next call, because Windows reads the tile setting when it applies the
  // wallpaper.
  SetDesktopValue("TileWallpaper", tile ? "1" : "0");
  SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(target.c_str()), SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
  StartControlPanel("@0,0");
  return true;
}

bool ApplyScreenSaver(const char* scannedPath, const char* fileName, int effect) {
  std::string target;
  // The entry is added whether or not the picture could be moved (the screen saver
  // passes over names it cannot find), but never a name that would leave the folder.
  MoveIntoFolder(scannedPath, fileName, &target);
  if (IsBareFileName(fileName)) AppendPlaylistEntry(PlaylistFilePath(), fileName, effect);
  // If the screen saver cannot be registered, it is not switched on either; the playlist entry
  // already added remains.
  if (!WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", "TalvoS~1.scr", "SYSTEM.INI")) return false;
  SetDesktopValue("ScreenSaveActive", "1");
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 1, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
  StartControlPanel("@0,1");
  return true;
}

void RunWallpaperTarget(const char* scannedPath) {
  // A cancelled dialog gives 0 and one that could not open gives -1; both leave the scanned file
  // where it is.
  if (RunTargetDialog(IDD_WALLPAPER, scannedPath) != 1) return;
  ApplyWallpaper(scannedPath, g_lastFileName, g_displayChoice == IDC_CHOICE_FIRST);
}

void RunScreenSaverTarget(const char* scannedPath) {
  INT_PTR result = RunTargetDialog(IDD_SCREENSAVER, scannedPath);
  if (result != 1 && result != 2) return;
  // The second radio choice becomes effect 1, the first effect 0.
  ApplyScreenSaver(scannedPath, g_lastFileName, result == 2 ? 1 : 0);
}
