// The scanner button launcher: global state of the one panel and the procedures
// that work on it. Plain procedures over process-wide state, as the panel has one
// window, one thread and one message loop.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "resource.h"

// ---------------------------------------------------------------------------
// Pictures read through the image file plug-ins.

// What the launcher keeps of a picture read through a plug-in.
struct ImageDescriptor {
  BYTE extensionClass = 0;
  int bytesPerLine = 0;
  int width = 0;
  int height = 0;
  BYTE valid = 0;
  BYTE bitsPerPixel = 0;
  int xResolution = 0;
  HPALETTE palette = nullptr;
};

// A BITMAPINFO with room for the largest colour table.
struct BitmapInfo256 {
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];
};

// 1 TIF, 2 PCX, 3 MSK/DWN/SLT/BMP, 4 JPG, 0 anything else.
int ClassifyImageExtension(const char* path);
// Checks that the picture can be read and fills `image`; tells the user why not.
BOOL ProbeImageByPlugin(const char* path, ImageDescriptor* image);
// Reads the whole picture into a movable global block (rows bottom first unless
// keepBottomUp is FALSE); null on any failure, silently.
HGLOBAL ReadImageByPlugin(const char* path, ImageDescriptor* image, BOOL keepBottomUp);
// A stop-icon message box from the string table; '$' in the text becomes `name`.
int ShowMessageWithName(HWND owner, UINT textId, const char* name, UINT type);
void FillBitmapInfo(BitmapInfo256* info, int width, int height, int bitsPerPixel, HPALETTE palette);
HBITMAP MakeButtonBitmap(HGLOBAL pixels, const ImageDescriptor& image);

// ---------------------------------------------------------------------------
// The application table.

const int kApplicationSlots = 7;

struct ApplicationEntry {
  char sectionName[33];
  char appFile[256];
  char iconPath[256];
  char appTips[259];
  RECT rect;
  int appOption;
  char appCommand[256];
  int appFormat;
  HBITMAP normal;
  HBITMAP pressed;
  HBITMAP hover;
};

struct ApplicationTable {
  ApplicationEntry slots[kApplicationSlots];
};

enum TargetKind { kTargetProgram, kTargetWallpaper, kTargetScreenSaver };

void LoadApplicationTable();
// Reads the [Applications] part of the settings file into `table` (bitmaps included).
void ReadApplicationTable(const char* settingsPath, ApplicationTable* table);
void FreeApplicationTable(ApplicationTable* table);
// "left, top, right, bottom"; an empty text gives an empty rectangle.
RECT ParseAppPosition(const char* text);
TargetKind TargetOf(const char* appFile);

// ---------------------------------------------------------------------------
// Scanning, dispatch and the list file.

BOOL LoadScanModule(HWND window);
BOOL FreeScanModule(HWND window);
void ProbeConfiguredSource();
BOOL FindSelectedSource(HWND parent);
void WriteDefaultSourceFromIni();
BOOL SelectConfiguredSource();
void ScanAndDispatch();
void DispatchScannedFile(const char* path);
// Both false when the name cannot be formed (no folder installed, name too long).
BOOL MakeScanFileName(char* out, size_t size);
BOOL GetListFileName(char* out, size_t size);
BOOL WriteImageListFile(const char* listPath, const char* picturePath);
// The "/lst=" argument that hands a list file to a program, in the form the page
// editor reads: the path in double quotes after the "=" when it holds a space.
std::string ListFileArgument(const std::string& listPath);
// What a program target gets after its AppCommand: the scanned file (option 0) or
// the list file naming it (option 1).
std::string DispatchParameters(const char* appCommand, int appOption, const std::string& argument);

// A list file as any program of the system reads it.
struct ImageList {
  std::string source;                 // between '[' and ']' of the first word; may be empty
  std::vector<std::string> pictures;  // full paths, in order
};
// `readerFolder` ends with a backslash. False when the file cannot be read.
bool ReadImageListFile(const char* listPath, const char* readerFolder, ImageList* list);
// The first listed picture that exists; empty when none does.
std::string FirstListedPicture(const ImageList& list);

// CreateProcess with a show command; false when the program could not be started.
bool StartProcess(const char* application, std::string commandLine, int show);
// Starts the program a button names with its arguments, without a command interpreter.
void StartTargetProgram(HWND owner, const char* appFile, const std::string& parameters);
// "\"text\"": one argument whatever spaces it holds.
std::string QuoteArgument(const std::string& text);

// ---------------------------------------------------------------------------
// Wallpaper and screen-saver targets.

void MakeUniquePictureName(const char* folder, const char* extension, char* out, size_t size);
void ResetPictureNameSequence();  // the run's first name again (tests)
std::string ReadInboxFolder();
void RunWallpaperTarget(const char* scannedPath);
void RunScreenSaverTarget(const char* scannedPath);
// The work after the dialogs: false when the picture could not be moved (wallpaper)
// or SYSTEM.INI could not be written (screen saver).
bool ApplyWallpaper(const char* scannedPath, const char* fileName, bool tile);
bool ApplyScreenSaver(const char* scannedPath, const char* fileName, int effect);
// Preview geometry: the factor and the preview rectangle centred in the frame.
// Every factor-th row and column of a top-down 4, 8 or 24-bit picture as a bottom-up
// DIB block of width x height; null when the sizes do not fit the picture.
HGLOBAL SamplePreview(const BYTE* topDownRows, const ImageDescriptor& image, int factor, int width, int height,
                      int* stride);
int PreviewFactor(int pictureWidth, int pictureHeight, const RECT& frame);
RECT PreviewRect(int pictureWidth, int pictureHeight, int factor, const RECT& frame);
RECT InitialSelection(const RECT& preview, int factor, int screenWidth, int screenHeight);
int SelectionHitZone(const RECT& selection, POINT point);
RECT DragSelection(const RECT& selection, int zone, POINT from, POINT to, const RECT& preview);

// ---------------------------------------------------------------------------
// The panel.

const int kPanelWidth = 640;
const int kPanelHeight = 490;
const int kNoTip = -1000;

// Tip codes.
const int kTipClose = -1, kTipMinimise = -2, kTipPreference = -3, kTipTitle = -4;
// Press states.
const int kPressIdle = 0, kPressOffButtons = -1, kPressClose = -2, kPressMinimise = -3,
          kPressPreference = -4, kPressMove = -5;

struct LauncherState {
  HINSTANCE instance = nullptr;
  char programFolder[MAX_PATH] = {};  // with its trailing backslash
  char settingsPath[MAX_PATH] = {};   // Talvowiz.ini beside the program
  int screenWidth = 0, screenHeight = 0;
  char caption[32] = {};
  HWND panel = nullptr;
  HICON icon = nullptr;
  HCURSOR arrow = nullptr, moveCursor = nullptr;
  HBITMAP skinTop = nullptr, skinMiddle = nullptr, skinBottom = nullptr;
  RECT closeZone{}, minimiseZone{}, preferenceZone{}, tipsZone{}, tipTextRect{};
  ApplicationTable table{};
  int pressState = 0;
  int hoverSlot = -1;
  int shownTip = kNoTip;
  RECT moveOutline{};
  POINT lastPoint{};
  int selectedApplication = -1;
  int tipsShown = 0;            // how many times a tip rolled up (tests)
  int droppedProbes = 0;        // names handed to the probe by the last drop (tests)
};
extern LauncherState g_launcher;

// Program path: notes the folder and the settings file name.
void SetProgramPath(const char* modulePath);
void InitLauncher(HINSTANCE instance);
BOOL RegisterPanelClasses();
HWND CreatePanel();
LRESULT CALLBACK PanelWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
int RunLauncher(HINSTANCE instance, int show);
