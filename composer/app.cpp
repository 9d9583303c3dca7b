// Start-up, the message loop and the hand-over of a command-line file.
#include <cstdio>
#include <cstring>

#include "fieldlist.h"
#include "glenvo.h"
#include "resource.h"
#include "thumbs.h"

HINSTANCE AppInstance;
HWND MainWindow;
HMENU MainMenu;
HACCEL MainAccelerators;
HICON AppIcon;
char ProgramFolder[MAX_PATH];
char MessageCaption[20];
char UntitledName[64];
char CommandLinePath[256];
HPALETTE GrayPalette;
HBRUSH HintBrush;
int DisplayHorzRes, DisplayVertRes, DisplayLogPixelsX, DisplayLogPixelsY;

namespace {

const char kMainClass[] = "IMC_GLENVO10";
const char kMenuName[] = "IMACTUAL";
constexpr int kMainWidth = 640;
constexpr int kMainHeight = 480;

HPALETTE CreateGrayPalette() {
  PALETTEENTRY gray[256];
  FillGrayRamp(gray);
  return CreatePalette256(gray);
}

bool IsHintMessage(UINT message) {
  return (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK) || (message >= WM_KEYDOWN && message <= 0x108);
}

bool IsMainOrDescendant(HWND window) {
  return window && (window == MainWindow || IsChild(MainWindow, window));
}

}  // namespace

BOOL InitResources(HINSTANCE instance) {
  AppInstance = instance;
  LoadStringA(instance, IDS_CAPTION, MessageCaption, sizeof MessageCaption);
  LoadStringA(instance, IDS_UNTITLED, UntitledName, sizeof UntitledName);
  for (int i = 0; i < kColorCount; ++i) {
    LoadStringA(instance, IDS_COLOR_FIRST + i, ColorNames[i], sizeof ColorNames[i]);
  }
  if (SettingsFile[0] == '\0') {
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, sizeof program);
    lstrcpyA(ProgramFolder, program);
    char* slash = std::strrchr(ProgramFolder, '\\');
    if (slash) slash[1] = '\0';
    SetSettingsFileFromProgram(program);
  }
  AppIcon = LoadIconA(instance, "IMICON");
  MainMenu = LoadMenuA(instance, kMenuName);
  MainAccelerators = LoadAcceleratorsA(instance, kMenuName);
  ResetPrintDlg();
  char thumbPath[256];
  GetPrivateProfileStringA("CardInfo", "ThumbPath", "", thumbPath, 255, SettingsFile);
  // Like every folder setting, the thumbnail folder is found from the program
  // folder, not from whatever folder the program was started in.
  ResolveFolder(thumbPath);
  LoadThumbIndex(thumbPath);
  HDC info = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  if (info) {
    DisplayHorzRes = GetDeviceCaps(info, HORZRES);
    DisplayVertRes = GetDeviceCaps(info, VERTRES);
    DisplayLogPixelsX = GetDeviceCaps(info, LOGPIXELSX);
    DisplayLogPixelsY = GetDeviceCaps(info, LOGPIXELSY);
    DeleteDC(info);
  }
  return TRUE;
}

BOOL CreateMainWindow(HINSTANCE instance, int show) {
  RegisterCanvasClass(instance);
  RegisterBarClasses(instance);
  GrayPalette = CreateGrayPalette();

  WNDCLASSA windowClass = {};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = MainWndProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = AppIcon ? AppIcon : LoadIcon(nullptr, IDI_APPLICATION);
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  windowClass.lpszClassName = kMainClass;
  RegisterClassA(&windowClass);

  int x = (GetSystemMetrics(SM_CXSCREEN) - kMainWidth) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - kMainHeight) / 2;
  // Files dropped from the desktop are taken. The style is what the shell's
  // DragAcceptFiles sets; giving it here leaves the shell library unloaded
  // until a drop or a command needs it.
  MainWindow = CreateWindowExA(WS_EX_ACCEPTFILES, kMainClass, "", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, x, y,
                               kMainWidth, kMainHeight, nullptr, MainMenu, instance, nullptr);
  if (!MainWindow) {
    ShowMessageId(nullptr, IDS_CREATE_WINDOW_FAIL, nullptr, MB_ICONHAND);
    return FALSE;
  }
  ForgetFontList();  // read after the first paint, see the timer below
  CreateBars(MainWindow);
  CreateDeskPanel(MainWindow);
  CreateCanvas(MainWindow);
  LoadSettings();
  // The canvas was made before the start template gave the card its size.
  LayoutCanvas();
  ShowWindow(MainWindow, show);
  // A timer message comes only once no window of the program waits for its
  // paint, so the font list is read once the first paint is done.
  SetTimer(MainWindow, kFontListTimer, USER_TIMER_MINIMUM, nullptr);
  return TRUE;
}

BOOL PumpMessage(int* exitCode) {
  MSG message;
  // A photo's file still to be written is written once the card that shows
  // the photo is painted and nothing else waits.
  if (PhotoSavePending() && !PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) FinishPhotoSave();
  BOOL got = GetMessageA(&message, nullptr, 0, 0);
  if (got <= 0) {
    *exitCode = got == 0 ? static_cast<int>(message.wParam) : 0;
    return FALSE;
  }
  if (TextSetupDialog) {
    if (!IsDialogMessageA(TextSetupDialog, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  } else if (!TranslateAcceleratorA(MainWindow, MainAccelerators, &message)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  if (IsHintMessage(message.message)) HideHint();
  if (IsMainOrDescendant(GetActiveWindow())) TrackHint();
  return TRUE;
}

void FreeResources() {
  DiscardUndo();
  FreeFontList();
  if (GrayPalette) DeleteObject(GrayPalette);
  GrayPalette = nullptr;
  if (AppIcon) DestroyIcon(AppIcon);
  AppIcon = nullptr;
}

void OpenCommandLineFile() {
  GetPrivateProfileStringA("CardInfo", "CommandLine", "", CommandLinePath, 255, SettingsFile);
  // The profile reader drops one pair of enclosing quotes; a value written by
  // hand may still carry them.
  size_t length = std::strlen(CommandLinePath);
  if (length >= 2 && CommandLinePath[0] == '"' && CommandLinePath[length - 1] == '"') {
    std::memmove(CommandLinePath, CommandLinePath + 1, length - 2);
    CommandLinePath[length - 2] = '\0';
  }
  SetForegroundWindow(MainWindow);
  BringWindowToTop(MainWindow);
  SetActiveWindow(MainWindow);
  if (CommandLinePath[0] == '\0') return;

  if (IsCardFile(CommandLinePath)) {
    lstrcpynA(OpenPath, CommandLinePath, sizeof OpenPath);
    OnFileCommand(IDM_OPEN, 1);
    return;
  }
  BOOL isPicture = FALSE;
  if (ImportPictureAsPhoto(CommandLinePath, &isPicture) || isPicture) {
    CommandLinePath[0] = '\0';
    return;
  }
  // Neither a card nor a picture: the current card and its unsaved changes stay.
  CurrentTemplateItem = 0;
  MessageBoxA(MainWindow, "Could not read the imported type", "Vimble! Glenvo", MB_OK);
}
