// Program-wide state and the procedures of the card composer.
#pragma once
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

#include <cstdint>
#include <initializer_list>

#include "card.h"

// ---- settings file and start-up ----

// [CardInfo] of Glenvo.INI.
struct CardInfoSettings {
  int cardThumb;
  int photoThumb;
  char stampPath[256];
  char photoPath[256];
  char framePath[256];
  char cardPath[256];
  char wallPaperPath[256];
  char tempPath[256];
  char templatePath[256];
  char thumbPath[256];
};
extern CardInfoSettings Settings;

extern HINSTANCE AppInstance;
extern HWND MainWindow;
extern HMENU MainMenu;
extern HACCEL MainAccelerators;
extern char ProgramFolder[MAX_PATH];  // ends with a backslash
extern char SettingsFile[MAX_PATH];   // Glenvo.INI beside the program
extern char MessageCaption[20];
extern char UntitledName[64];
extern char CommandLinePath[256];
extern int CurrentTemplateItem;  // item of the desk's template list, -1 none
extern HPALETTE GrayPalette;
extern HBRUSH HintBrush;
extern int DisplayHorzRes, DisplayVertRes, DisplayLogPixelsX, DisplayLogPixelsY;

// Setting ids of [Status] and [TextTool].
enum StatusSetting {
  kSettingToolbar = 2,
  kSettingFont = 4,
  kSettingSize = 5,
  kSettingBold = 6,
  kSettingItalic = 7,
  kSettingUnderline = 8,
  kSettingAlignment = 12,
  kSettingTextColor = 26,
  kSettingToolTip = 210,
};

void ReplaceExtension(char* path, const char* extension);
// A folder setting relative to the program folder becomes a full path, in place
// (a 256-byte buffer).
void ResolveFolder(char* folder);
void SetSettingsFileFromProgram(const char* programPath);
BOOL ReadStatusSetting(int id, int* value);
BOOL ReadStatusSettingText(int id, char* text, int size);
void WriteStatusSetting(int id, const char* text);
void LoadCardInfo();
void LoadSettings();
void SaveSettings();
void ResetTextToolFont();

BOOL InitResources(HINSTANCE instance);
BOOL CreateMainWindow(HINSTANCE instance, int show);
BOOL PumpMessage(int* exitCode);
void FreeResources();
void OpenCommandLineFile();

// ---- main window ----

extern int cardModified;
extern char CurrentFilePath[256];
extern char OpenPath[256];
extern char DialogFolder[128];
extern int OpenFilterIndex;
extern int MenuHintId;

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void OnCommand(int id, HWND control, int notification);
int OnFileCommand(int id, int fromCommandLine);
int QuerySaveChanges();
void UpdateTitle(const char* path);
int ShowMessageId(HWND owner, UINT stringId, const char* argument, UINT flags);
BOOL SetupFileDialog(HWND owner, int mode, OPENFILENAMEA* dialog, char* fileBuffer);
BOOL QueryMenuState(int action);
void UpdateMenuState(HMENU popup, int index);
INT_PTR DialogBoxFromId(HWND owner, int dialogId, DLGPROC procedure);
void OnDropFiles(HDROP drop);

// Action codes of QueryMenuState.
enum MenuAction {
  kActionAcquire = 7,
  kActionUndo = 9,
  kActionSelectionA = 10,
  kActionSelectionB = 11,
  kActionClipboardDib = 12,
  kActionClipboardText = 13,
  kActionSelectSource = 20,
};

// ---- parts of the composer that the window calls into ----
// Command bar, status bar and hints.
extern HWND CommandBar;
extern HWND StatusBar;
extern HWND HintWindow;
extern int ShownHintId;  // string id of the hint on show, 0 none
void RegisterBarClasses(HINSTANCE instance);
void CreateCommandBar(HWND parent);
void CreateStatusBar(HWND parent);
void CreateBars(HWND parent);  // both bars
void LayoutBars(HWND parent, int sizeType);
void SetStatusText(HWND window, int stringId, BOOL draw);
void ShowBusy(int stringId);
void EndBusy();
void ShowProgress(int percent);
// The percentage the status bar shows, -1 for none.
int ShownPercent();
void CreateHintWindow(HWND parent);
void HideHint();
void TrackHint();
// A command bar button is held down.
BOOL CommandButtonHeld();
// Style 0 or 3 raised, 2 sunken, anything else flat.
void DrawBitmapButton(HDC dc, HBITMAP bitmap, int style, const RECT* rect);
// Desk panel.
constexpr int kDeskPanelWidth = 110;
constexpr int kCommandBarHeight = 43;
constexpr int kBarsHeight = 61;  // command bar and status bar together
// Desk modes: 0 the buttons, 1 to 5 the lists of templates, stamps, photos,
// frames and wallpapers.
enum DeskMode { kDeskButtons = 0, kDeskTemplates = 1, kDeskStamps = 2, kDeskPhotos = 3, kDeskFrames = 4,
                kDeskWallpapers = 5, kDeskAddText = 6 };
extern HWND DeskWindow;
extern HWND DeskList;
extern int DeskMode;
extern char CurrentTemplatePath[256];
void RegisterDeskClass(HINSTANCE instance);
void CreateDeskPanel(HWND parent);
void LayoutDeskPanel(HWND parent, int hide = 0);
// Makes `mode` the desk's list, creating or emptying the list and filling it.
void OpenDeskList(int mode);
void DrawCardShadow(HDC dc, const RECT* card);
// A template or card file drawn into a 24-bit picture (rows bottom first);
// 0 with *code set to 800, 801 or 802 when the file cannot be drawn.
HGLOBAL RenderTemplatePreview(HWND owner, const char* path, ImageDesc* desc, BOOL showStatus, int* code);
void DrawReducedImage(HDC dc, const RECT* rect, int step, HGLOBAL picture, const ImageDesc* desc);
void DrawReducedFrame(HDC dc, const RECT* rect, int step, HGLOBAL picture, const ImageDesc* desc);
void DrawThumbnailFile(HDC dc, const RECT* rect, const char* thumbPath);
// The picture of one file of a desk list's kind (mode), as its entries show it.
void DrawElementEntry(HDC dc, const RECT* rect, int mode, const char* path);
// The four bars around a chosen entry.
void DrawSelectionBars(HDC dc, const RECT* rect);
// The remembered entry of a list, shared with the Change dialog; -1 none.
int DeskRememberedSelection(int mode);
void SetDeskRememberedSelection(int mode, int index);
// Fills the desk's photo list again when it is shown.
void RefillDeskPhotoList();
// Repaints the current template's entry when the template list is shown.
void RepaintDeskTemplateEntry();
// Canvas.
constexpr int kCanvasId = 900;
// Drag modes: 1 to 8 a photo resize by that handle, and these.
enum DragModes { kNoDrag = 0, kDragStamp = 66, kDragFrame = 77, kDragField = 88, kDragPhoto = 99 };
extern HWND CanvasWindow;
extern int DragMode;
extern BOOL PhotoSelected;
extern POINT LastMousePoint;
extern RECT DragStartRect;
extern POINT NewTextPoint;
void RegisterCanvasClass(HINSTANCE instance);
void CreateCanvas(HWND parent);
void LayoutCanvas();
void RepaintCanvas();
BOOL IsPhotoSelected();
// Where the canvas goes in a main window client area of that size.
POINT CanvasPlace(int clientWidth, int clientHeight);
LRESULT CALLBACK CanvasWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PaintCanvas(HWND window);
void OnCanvasMouse(HWND window, UINT message, WPARAM keys, int x, int y);
int HitTestFrame(const RECT* rect, int x, int y);
void ClearSelection(int mode);
// The open hand of the canvas (cursor resource 10).
HCURSOR HandCursor();
// Card elements.
void FreeElementImages();
// Loads the elements whose path is set but whose picture the card lacks.
void ReloadElementImages();
BOOL LoadPhoto(HWND owner, const char* path);
BOOL LoadStamp(HWND owner, const char* path);
BOOL LoadFrame(HWND owner, const char* path, BOOL fitPhoto);
BOOL LoadWallpaper(HWND owner, const char* path);
void ApplyStampMaskRule();
void FitRectKeepAspect(const ImageDesc* picture, RECT* result, LONG left, LONG top, LONG right, LONG bottom);
// Tiles a picture (rows top first) over card rows from the bottom-left corner.
// outRows are top first unless bottomFirst.
void TileWallpaper(uint8_t* outRows, size_t outStride, uint32_t width, uint32_t height, const uint8_t* tile,
                   const ImageDesc& tileDesc, bool bottomFirst);
BOOL ImportPictureAsPhoto(const char* path, BOOL* isPicture);
// A picture from outside (the command line, a scan) read once and made the
// card's photo, to be written as a photo file of its own under a new "~S" name
// of its depth in the photo folder (TIFF for 1, BMP for 8, JPEG for 24 bits a
// pixel); name (256 bytes) gets that name. The file is written by
// FinishPhotoSave, which the message loop calls once everything is painted and
// nothing waits.
enum PhotoKeeping { kPhotoKept, kPhotoUnread, kPhotoUnsaved };
int KeepAsPhoto(const char* path, char* name);
// Writes the file of a photo KeepAsPhoto took; TRUE when it is written or none
// waits. A file that cannot be written is reported and the card goes back to
// the photo it had.
BOOL FinishPhotoSave();
BOOL PhotoSavePending();
// Finishes a waiting photo file before a message that acts on the card or ends
// the program (commands, clicks, keys, dropped files, closing).
void FinishPhotoSaveBefore(UINT message);
// Text tools.
extern HWND TextSetupDialog;
// One installed face of the font list.
struct FontEntry {
  DWORD type;  // font type bits: 1 raster, 4 TrueType
  char face[LF_FACESIZE];
  BYTE pitchAndFamily;
  BYTE charSet;
};
constexpr int kMaxFonts = 256;
BOOL InitFontList();
// Reads the list unless it was read already. Every reader of the list below
// calls it, so the list may be left unread until it is first needed.
void EnsureFontList();
// The main window's timer that reads the list after the first paint.
constexpr UINT_PTR kFontListTimer = 1002;
// The settings' face takes its character set and pitch from the list: at once
// when the list was read, else when it is.
void LookupStartFace();
// Leaves the list empty (until InitFontList).
void FreeFontList();
// Leaves the list to be read again at its next use.
void ForgetFontList();
int FontListCount();
BOOL GetFontListEntry(int index, FontEntry* entry);
// Item of the face chosen for the font, which takes that face's character set
// and pitch (the first face when its own is not listed); -1 with no faces.
int FillFaceList(HWND list, BOOL isCombo, LOGFONTA* font);
void SelectFace(HWND list, BOOL isCombo, LOGFONTA* font);
void LookupFace(LOGFONTA* font);
void FillSizeList(HWND combo);
void SelectSize(HWND combo, LONG size);
void FillColorList(HWND combo, int index);
void SyncTextTools(const TextFieldRecord* record);
void UpdateStyleChecks();
// Codes of ApplyTextAttribute.
enum TextAttribute {
  kAttrFace = 3, kAttrSize = 4, kAttrWeight = 5, kAttrItalic = 6, kAttrUnderline = 7, kAttrColor = 14,
  kAttrStyle = 20, kAttrSmaller = 21, kAttrLarger = 22, kAttrAlign = 24,
};
void ApplyTextAttribute(uint16_t index, int code);
void OnTextCommand(int id);
void ShowFieldText(HWND dialog, int editId, const TextFieldRecord* record);
// Opens the Text Setting dialog when it is closed; the focus goes to its edit field.
BOOL OpenTextSetupDialog();
INT_PTR CALLBACK TextSetupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TextToolWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void RepaintTextToolbar();
// Edit commands and undo.
struct FieldListState;
void OnEditCommand(int id);
BOOL HasUndoRecord();
int UndoKind();
void UndoSnapshot(int kind);
void UndoRestore();
void DiscardUndo();
// The change a snapshot was taken for did not happen: the pictures it took go
// back to the card, and there is nothing to undo.
void CancelUndoSnapshot();
BOOL CopyFieldTextToClipboard();
BOOL CopyPhotoToClipboard();
BOOL PastePhoto();
BOOL PasteText();
void DeleteSelection();
void CopyFieldList(FieldListState* target, const FieldListState* source);
// A packed DIB from outside (the clipboard) as a photo, rows top first, after
// every size in it was checked against the block; FALSE for anything else.
BOOL PhotoFromDib(const void* dib, size_t size, HGLOBAL* picture, ImageDesc* desc);
// The Change dialog.
extern int ChangeKind;  // 0 photo, 1 stamp, 2 frame, 3 wallpaper
// Ends with 1 after Change (also with nothing chosen), 0 after Exit.
INT_PTR CALLBACK ChangeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Printing.
void ResetPrintDlg();
void PrinterSetup(HWND owner);
void PrintCard(HWND owner);
// Scanning and Send To.
void OnScanCommand(int id);
void SendCard(HWND owner);
// Send To's paths live in buffers of this size.
constexpr size_t kHandOverPathSize = 256;
// How the dispatcher is started; a test puts its own in place.
using DispatcherStartProc = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
extern DispatcherStartProc StartDispatcher;
// The short form of [CardInfo] TempPath, ending with a backslash; FALSE after
// a message when it is not set, not a folder, or a folder the program keeps
// other files in.
BOOL HandOverFolder(char* shortFolder);
// "Parcelo.EXE" in the hand-over folder's parent; FALSE when it has none.
BOOL DispatcherPath(const char* shortFolder, char* program);
void DispatcherCommandLine(const char* shortFolder, char* commandLine, size_t size);
// Deletes the files (not the sub-folders) of a folder given with its backslash.
void EmptyTempFolder(const char* folder);
// Saves the picture (rows bottom first) as JPEG beside the page and writes the
// page; 1, or 0 after the failure was reported.
int OutputCardPage(const char* pagePath, const ImageDesc* desc, HGLOBAL picture);
// Scanning: the scanning library and the scan-to-file library, each loaded
// from the program folder for one operation.
BOOL LoadScanModule(HWND window);
BOOL FreeScanModule(HWND window);
void ScanSelectSource(HWND window);
BOOL ScanCloseSource();
void ScanDisableSource();
void ShutdownScanModule(HWND window);
BOOL IsScanModuleLoaded();
BOOL FindScanModuleSource();
void WriteDefaultSource();
void AcquirePhoto();
// Makes a scanned picture file the card's photo through a copy of its own in
// the photo folder; the scanned file is deleted once that copy is saved, and
// kept, with a message, when it is not.
void ImportScannedPhoto(const char* path);
// Painting routines.
BOOL DrawResourceBitmapCentred(HDC dc, int bitmapId, const RECT* cell);
// The same, in count cells: the first, and each next one moved by (dx, dy).
BOOL DrawResourceBitmapCentredAlong(HDC dc, int bitmapId, const RECT* first, int dx, int dy, int count);
BOOL TileResourceBitmap(HDC dc, int bitmapId, const RECT* area);
// The greyed look of a button whose command is still to come.
// The screen fonts of the bars and the placeholder: height in pixels.
HFONT CreateScreenFont(int height, int weight, const char* face);
HFONT CreateFieldFont(const LOGFONTA* font);          // font height in points
void DrawTextField(HDC dc, TextFieldRecord* record);    // may widen the record
void DrawAllFields(HDC dc);
void FitFieldToText(HDC dc, TextFieldRecord* record);
void XorFrame(HDC dc, const RECT* rect);
void InvalidateAround(const RECT* rect);
void Delay(DWORD milliseconds);
void Pause(DWORD milliseconds);
HPALETTE CreatePalette256(const PALETTEENTRY* entries);  // a 256-entry logical palette
void FillGrayRamp(PALETTEENTRY* entries);                // entry i = (i, i, i), flags 0
