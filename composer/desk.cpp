// The desk panel: six bitmap buttons down the left edge of the main window, and
// in their place a list of the templates, stamps, photos, frames or wallpapers
// of their folders, each entry a picture of its file. Choosing an entry puts
// the file into the card at once. Also the template preview, the reduced
// picture blitters and the card's drop shadow.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "compositor.h"
#include "fieldlist.h"
#include "glenvo.h"
#include "imagefile.h"
#include "resource.h"
#include "thumbs.h"

// A release on a button sets DeskMode and creates the list box, whose filling puts file names in
// as plain strings. Windows then asks for each visible entry by WM_DRAWITEM, and the name is
// joined to the mode's folder to find or make its picture. A selection change takes the same path
// to the file and loads it into Card, with an undo snapshot taken first. DeskMode is the shared
// state: painting, mouse handling, filling and applying read it, so it must be set before a list
// is filled. RegisterDeskClass has to run before CreateDeskPanel.
HWND DeskWindow = nullptr;
HWND DeskList = nullptr;
int DeskMode = kDeskButtons;
char CurrentTemplatePath[256];

namespace {

const char kDeskClass[] = "IMC_GELNVODESK10";
constexpr int kDeskId = 902;
// WM_DRAWITEM, WM_MEASUREITEM and WM_COMMAND are matched against this id, not against DeskList,
// because the list box already sends messages while its creation call is still running.
constexpr int kListId = 903;
// Serves as the list's top edge, the height of the header bitmap and the strip in which a click
// closes the list, so the three stay aligned.
constexpr int kHeaderHeight = 27;
constexpr int kItemHeight = 95;
constexpr int kButtonCount = 6;
// The largest side, in pixels, that ReductionStep lets a reduced frame or wallpaper have.
constexpr int kReducedSide = 96;
constexpr int kPhotoInset = 30;
constexpr COLORREF kSelectionColour = RGB(255, 64, 128);

// The button drawn in its hover look, or 0. While it is set and nothing is pressed, the desk holds
// the mouse capture.
int hoverButton = 0;
int pressedButton = 0;  // -1: a press is held with the pointer off every button
// The last chosen index of each list, with the mode as subscript. -1 means no selection, and slot
// 0 only catches modes outside 1 to 5.
int remembered[6] = {-1, -1, -1, -1, -1, -1};

// Buttons count from 1 and stand 28 pixels apart but are 27 high: button 1 covers y 2 to 28,
// button 2 covers 30 to 56. The single row between them belongs to neither, so ButtonAt returns 0
// there.
RECT ButtonRect(int i) { return {0, 2 + 28 * (i - 1), 110, 29 + 28 * (i - 1)}; }

int ButtonAt(int x, int y) {
  const POINT point = {x, y};
  for (int i = 1; i <= kButtonCount; ++i) {
    const RECT rect = ButtonRect(i);
    if (PtInRect(&rect, point)) return i;
  }
  return 0;
}

// Each value is a base to which the button number is added to get a bitmap resource: button 3 is
// 117 in its normal look, 137 pressed and 157 under the pointer.
enum Look { kNormalLook = 114, kPressedLook = 134, kHoverLook = 154 };

void DrawButton(HDC dc, int i, Look look) {
  const RECT rect = ButtonRect(i);
  DrawResourceBitmapCentred(dc, look + i, &rect);
}

// Draws at once, outside WM_PAINT, so a look changes as the pointer moves. The range test lets
// callers pass 0 or -1 for "no button" without checking first.
void DrawButtonNow(int i, Look look) {
  if (i < 1 || i > kButtonCount || !DeskWindow) return;
  HDC dc = GetDC(DeskWindow);
  DrawButton(dc, i, look);
  ReleaseDC(DeskWindow, dc);
}

const char* FolderOf(int mode) {
  switch (mode) {
    case kDeskTemplates: return Settings.cardPath;
    case kDeskStamps: return Settings.stampPath;
    case kDeskPhotos: return Settings.photoPath;
    case kDeskFrames: return Settings.framePath;
    case kDeskWallpapers: return Settings.wallPaperPath;
    default: return "";
  }
}

// The list entry's full name: its mode's folder and the entry's text.
bool EntryPath(HWND list, int index, int mode, char* path) {
  // LB_GETTEXT takes no buffer size, so the length is asked for first and a name that would not
  // fit is refused.
  const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, index, 0);
  if (length == LB_ERR || length >= MAX_PATH) return false;
  char name[MAX_PATH] = "";
  SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(name));
  const char* folder = FolderOf(mode);
  // Folder and name are joined with nothing between them, so the folder setting has to end in its
  // own separator. The callers' buffers hold 256 characters including the final zero, hence the
  // refusal at 256.
  if (std::strlen(folder) + std::strlen(name) >= 256) return false;
  std::snprintf(path, 256, "%s%s", folder, name);
  return true;
}

// ---- drawing pictures into the list ----

// A picture's pixels locked for one use.
class LockedPicture {
 public:
  explicit LockedPicture(HGLOBAL block) : block_(block) {
    if (block_) bytes_ = static_cast<const uint8_t*>(GlobalLock(block_));
    if (bytes_) size_ = GlobalSize(block_);
  }
  ~LockedPicture() {
    if (bytes_) GlobalUnlock(block_);
  }
  LockedPicture(const LockedPicture&) = delete;
  LockedPicture& operator=(const LockedPicture&) = delete;
  const uint8_t* bytes() const { return bytes_; }
  // False for a null or unlockable block whatever the count. Callers test it before touching
  // bytes(), since the sizes in an ImageDesc do not prove that the block is that large.
  bool Holds(size_t count) const { return bytes_ && size_ >= count; }

 private:
  HGLOBAL block_;
  const uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
};

// Draws rows (bottom row first) of a width x height picture at x, y.
void DrawRows(HDC dc, int x, int y, int width, int height, int bits, const void* rows) {
  // A BITMAPINFO wants its colour table directly after the header. Room for 256 entries serves
  // every depth up to 8 bits.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info;
  FillDibHeader(&info.header, width, height, bits, nullptr);
  SetDIBitsToDevice(dc, x, y, width, height, 0, 0, 0, height, rows, reinterpret_cast<BITMAPINFO*>(&info),
                    DIB_RGB_COLORS);
}

// Takes every step-th pixel of every step-th row, without averaging, and centres the result in
// rect. With step 4 a 300 pixel wide picture becomes 75 wide, and its column 10 comes from source
// column 40. Rows are bottom first in both source and result, so no flip is needed. A picture
// whose depth, stride or block size does not fit is left undrawn.
void DrawReduced(HDC dc, const RECT* rect, int step, HGLOBAL picture, const ImageDesc* desc, bool frame) {
  if (step < 1 || !picture || !desc) return;
  const int width = desc->width, height = desc->height;
  const int reducedWidth = width / step, reducedHeight = height / step;
  // A picture smaller than the step in either direction would reduce to nothing: 3 pixels at step
  // 4 give 0.
  if (reducedWidth <= 0 || reducedHeight <= 0) return;
  // In a rectangle 100 wide a picture of 75 starts (100 + 1 - 75) / 2 = 13 pixels in.
  const int x = rect->left + ((rect->right - rect->left) + 1 - reducedWidth) / 2;
  const int y = rect->top + ((rect->bottom - rect->top) + 1 - reducedHeight) / 2;
  const int sourceBytes = frame ? 4 : 3;
  LockedPicture source(picture);
  const size_t stride = desc->bytesPerLine;
  if (!source.Holds(stride * height)) return;
  // At full size the rows go to the device as they are, which is why 1 and 8 bit pictures are
  // accepted here but not for real reductions.
  if (step == 1 && !frame) {
    if (desc->bitsPerPixel != 1 && desc->bitsPerPixel != 8 && desc->bitsPerPixel != 24) return;
    // SetDIBitsToDevice assumes rows padded to 4 bytes. A 1 bit row 100 wide needs (100 + 31) / 32
    // * 4 = 16 bytes, and a shorter stride would make it read past the block.
    if (stride < (static_cast<size_t>(width) * desc->bitsPerPixel + 31) / 32 * 4) return;
    DrawRows(dc, x, y, width, height, desc->bitsPerPixel, source.bytes());
    return;
  }
  // The pixels are read as the depth says they are, and only inside the rows.
  if (desc->bitsPerPixel != (frame ? 32 : 24) || stride < static_cast<size_t>(width) * sourceBytes) return;
  // Rounds the row up to a multiple of 4 as a DIB requires: 75 pixels take 225 bytes, stored as
  // 228.
  const size_t outStride = (static_cast<size_t>(reducedWidth) * 3 + 3) & ~size_t(3);
  std::vector<uint8_t> out(outStride * reducedHeight);
  for (int r = 0; r < reducedHeight; ++r) {
    const uint8_t* row = source.bytes() + stride * static_cast<size_t>(r) * step;
    uint8_t* target = out.data() + outStride * r;
    for (int c = 0; c < reducedWidth; ++c) {
      const uint8_t* p = row + static_cast<size_t>(c) * step * sourceBytes;
      for (int k = 0; k < 3; ++k) {
        // The fourth byte of a frame pixel is its transparency, blended here against the white of
        // the list entry. A value of 100 stays 100 at transparency 0, becomes 178 at 128 and 255
        // at 255. The added 255 makes the shift by 8 reach the full 255, and the sum never exceeds
        // 65280, so the byte cannot overflow.
        target[c * 3 + k] = frame ? static_cast<uint8_t>((p[k] * (255 - p[3]) + 255 * p[3] + 255) >> 8) : p[k];
      }
    }
  }
  DrawRows(dc, x, y, reducedWidth, reducedHeight, 24, out.data());
}

// The smallest whole step that brings both sides to 96 or less, each division rounded up. For 300
// x 200 the sides ask for 4 and 3, so 4 is used and the result is 75 x 50. A side of 96 still
// gives 1, and 97 gives 2.
int ReductionStep(const ImageDesc& desc) {
  return std::max((desc.width + kReducedSide - 1) / kReducedSide, (desc.height + kReducedSide - 1) / kReducedSide);
}

// Releases both things a read can leave behind, the pixel block and the palette. Clearing the
// palette handle lets the same ImageDesc serve the next read without a second delete.
void FreeRead(HGLOBAL picture, ImageDesc* desc) {
  if (picture) GlobalFree(picture);
  if (desc->palette) DeleteObject(desc->palette);
  desc->palette = nullptr;
}

// The thumbnail of a template or photo: the one the index knows, else one made
// now and recorded. One that a full index cannot record is still made, to be
// drawn once and deleted (`unrecorded`). False when none can be had.
bool ThumbnailOf(int mode, const char* path, char* thumbPath, bool* unrecorded) {
  *unrecorded = false;
  // A known thumbnail is returned without opening the picture itself. Only the first drawing of a
  // file pays for decoding it.
  if (FindThumbnail(path, thumbPath)) return true;
  ImageDesc desc = {};
  HGLOBAL picture = nullptr;
  if (mode == kDeskTemplates) {
    int code = 0;
    picture = RenderTemplatePreview(MainWindow, path, &desc, TRUE, &code);
  } else {
    picture = ReadImageFile(MainWindow, path, &desc, FALSE, TRUE, FALSE);
  }
  if (!picture) return false;
  thumbPath[0] = '\0';
  const bool made = SaveThumbnail(&desc, picture, thumbPath, kThumbPhoto) != 0;
  FreeRead(picture, &desc);
  *unrecorded = made && AddThumbEntry(path, thumbPath) < 0;
  return made;
}

void DrawDeskItem(HWND, const DRAWITEMSTRUCT* item) {
  // An item number of -1 comes from an empty list box and names no entry to draw.
  if (item->CtlID != kListId || item->itemID == static_cast<UINT>(-1)) return;
  // A change of focus alone alters nothing in the entry, so it costs no redraw.
  if (!(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
  HDC dc = item->hDC;
  const RECT& rect = item->rcItem;
  // The action ODA_SELECT arrives on losing the selection as well as on gaining it. Filling the
  // whole entry white first removes the old selection bars.
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  char path[256];
  if (EntryPath(item->hwndItem, static_cast<int>(item->itemID), DeskMode, path)) {
    DrawElementEntry(dc, &rect, DeskMode, path);
  }
  if (item->itemState == ODS_SELECTED) DrawSelectionBars(dc, &rect);
}

// ---- filling the lists ----

void AddEntries(HWND list, const char* folder, const char* pattern, bool skipPlaceholder,
                const std::function<void(const char*)>& beforeAdd) {
  char search[MAX_PATH];
  if (std::snprintf(search, sizeof search, "%s%s", folder, pattern) >= static_cast<int>(sizeof search)) return;
  WIN32_FIND_DATAA found;
  HANDLE walk = FindFirstFileA(search, &found);
  if (walk == INVALID_HANDLE_VALUE) return;
  do {
    // In a do loop `continue` goes to the loop condition, so the search still advances to the next
    // file.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (skipPlaceholder && lstrcmpiA(found.cFileName, "phto1000.jpg") == 0) continue;
    if (beforeAdd) beforeAdd(found.cFileName);
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(found.cFileName));
    // While template thumbnails are being rebuilt the list keeps its redraw on, and each entry is
    // painted as soon as it is ready. The list has no sort style, so the entry just added is the
    // last one.
    if (beforeAdd && DeskMode == kDeskTemplates) {
      RECT entry;
      const LRESULT last = SendMessageA(list, LB_GETCOUNT, 0, 0) - 1;
      if (SendMessageA(list, LB_GETITEMRECT, last, reinterpret_cast<LPARAM>(&entry)) != LB_ERR) {
        InvalidateRect(list, &entry, TRUE);
        UpdateWindow(list);
      }
    }
  } while (FindNextFileA(walk, &found));
  FindClose(walk);
}

// Rebuilds the thumbnail that the index names for a file, once, on the first
// filling after installation.
void RefreshThumbnail(int mode, const char* folder, const char* name) {
  char path[256], thumb[256];
  if (std::strlen(folder) + std::strlen(name) >= sizeof path) return;
  std::snprintf(path, sizeof path, "%s%s", folder, name);
  // Files that the index does not know are left alone here. ThumbnailOf makes their thumbnails
  // when their entries are first drawn.
  if (!FindThumbnail(path, thumb)) return;
  ImageDesc desc = {};
  HGLOBAL picture = nullptr;
  if (mode == kDeskTemplates) {
    int code = 0;
    picture = RenderTemplatePreview(MainWindow, path, &desc, TRUE, &code);
  } else {
    picture = ReadImageFile(MainWindow, path, &desc, TRUE, TRUE, FALSE);
  }
  if (!picture) return;
  SaveThumbnail(&desc, picture, thumb, kThumbInPlace);
  FreeRead(picture, &desc);
}

// Ends every filling: turns redraw back on, restores the mode's remembered selection and clears
// the first-time flag. The flag is cleared both in memory and in the settings file, so the rebuild
// is not repeated in this run or the next. A null firstTime means the list has no thumbnails to
// rebuild.
void FinishFilling(HWND list, int* firstTime, const char* key) {
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  // A reference, so the clamp below also corrects the stored value. If 7 was remembered and 5
  // files remain, both the selection and the memory become 4; an empty list gives -1.
  int& chosen = remembered[DeskMode >= 1 && DeskMode <= 5 ? DeskMode : 0];
  if (chosen > count - 1) chosen = count - 1;
  // LB_SETCURSEL sends no LBN_SELCHANGE, so restoring the selection does not load the entry into
  // the card. An index of -1 clears the selection.
  SendMessageA(list, LB_SETCURSEL, chosen, 0);
  InvalidateRect(list, nullptr, TRUE);
  if (firstTime && *firstTime) {
    *firstTime = 0;
    char settings[MAX_PATH];
    lstrcpynA(settings, SettingsFile, sizeof settings);
    WritePrivateProfileStringA("CardInfo", key, "0", settings);
  }
}

// The kind is an index into the two tables, not a DeskMode value. Photos are missing from the
// tables because their list mixes several file types and has its own filler.
void FillElementList(HWND list, int kind) {
  static const char* const patterns[4] = {"*.CTP", "*.STP", "*.FRM", "*.WPR"};
  static const int modes[4] = {kDeskTemplates, kDeskStamps, kDeskFrames, kDeskWallpapers};
  if (kind < 0 || kind > 3) return;
  const int mode = modes[kind];
  // Rebuilding every template can take long, so redraw stays on and the list shows its progress.
  // In the other cases it is held back until FinishFilling, to avoid a repaint for each name.
  const bool rebuild = kind == 0 && Settings.cardThumb;
  if (!rebuild) SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  const char* folder = FolderOf(mode);
  std::function<void(const char*)> refresh;
  // Captures locals by reference, which holds because AddEntries has finished with the callback
  // before this function returns.
  if (rebuild) refresh = [&](const char* name) { RefreshThumbnail(mode, folder, name); };
  AddEntries(list, folder, patterns[kind], false, refresh);
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  FinishFilling(list, kind == 0 ? &Settings.cardThumb : nullptr, "CardThumb");
}

// The list runs type by type in the order of the patterns, not by name across all of them. The
// placeholder photo is left out. Unlike the template rebuild, a photo rebuild keeps redraw off
// until the end.
void FillPhotoList(HWND list) {
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  const char* folder = Settings.photoPath;
  std::function<void(const char*)> refresh;
  if (Settings.photoThumb) refresh = [&](const char* name) { RefreshThumbnail(kDeskPhotos, folder, name); };
  for (const char* pattern : {"*.BMP", "*.PCX", "*.JPG", "*.TIF"}) AddEntries(list, folder, pattern, true, refresh);
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  FinishFilling(list, &Settings.photoThumb, "PhotoThumb");
}

// The list leaves 2 pixels free at each side for the border lines that PaintDesk draws.
// LBS_HASSTRINGS makes the owner-drawn list keep the names EntryPath asks for, and LBS_NOTIFY
// makes it report selection changes.
void CreateDeskList(HWND desk) {
  RECT client;
  GetClientRect(desk, &client);
  DeskList = CreateWindowA("LISTBOX", nullptr,
                           WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 2,
                           kHeaderHeight, client.right - 4, client.bottom - kHeaderHeight, desk,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), AppInstance, nullptr);
}

void FillForMode(int mode) {
  switch (mode) {
    case kDeskTemplates:
      FillElementList(DeskList, 0);
      // The template in use takes precedence over the remembered index that FinishFilling has just
      // selected.
      if (CurrentTemplateItem >= 0) SendMessageA(DeskList, LB_SETCURSEL, CurrentTemplateItem, 0);
      break;
    case kDeskStamps: FillElementList(DeskList, 1); break;
    case kDeskPhotos: FillPhotoList(DeskList); break;
    case kDeskFrames: FillElementList(DeskList, 2); break;
    case kDeskWallpapers: FillElementList(DeskList, 3); break;
    default: break;
  }
}

// DeskMode goes back first, so that the repaint asked for at the end shows the buttons. DeskList
// has to become null because WM_SIZE and the refill functions take any other value for a live
// window.
void CloseDeskList() {
  DeskMode = kDeskButtons;
  if (DeskList) DestroyWindow(DeskList);
  DeskList = nullptr;
  InvalidateRect(DeskWindow, nullptr, TRUE);
}

// ---- the button mouse ----

void DeskButtonClick(HWND window, UINT message, int x, int y) {
  const int under = ButtonAt(x, y);
  switch (message) {
    case WM_MOUSEMOVE:
      if (pressedButton == 0) {
        if (under == hoverButton) return;
        if (hoverButton) DrawButtonNow(hoverButton, kNormalLook);
        if (under) {
          DrawButtonNow(under, kHoverLook);
          hoverButton = under;
          // Without the capture the desk would get no message once the pointer leaves its window,
          // and the hover look would stay.
          SetCapture(window);
        } else {
          hoverButton = 0;
          ReleaseCapture();
        }
      } else {
        if (under == pressedButton) return;
        if (pressedButton > 0) DrawButtonNow(pressedButton, kNormalLook);
        if (under) {
          pressedButton = under;
          DrawButtonNow(under, kPressedLook);
        } else {
          pressedButton = -1;
        }
      }
      break;
    case WM_LBUTTONDOWN:
      // A second press while one is held is ignored, so the held button and the capture keep
      // matching.
      if (pressedButton != 0) return;
      // Ends the hover state fully before a press begins; the capture it held is given up here and
      // taken afresh for the press.
      if (hoverButton) {
        DrawButtonNow(hoverButton, kNormalLook);
        ReleaseCapture();
        hoverButton = 0;
      }
      if (under) {
        pressedButton = under;
        DrawButtonNow(under, kPressedLook);
        SetCapture(window);
      }
      break;
    case WM_LBUTTONUP: {
      ClearSelection(0);
      if (pressedButton == 0) return;
      if (pressedButton > 0) {
        DrawButtonNow(pressedButton, kNormalLook);
        // Button numbers double as DeskMode values, so the order of the buttons on screen has to
        // match the mode constants.
        DeskMode = pressedButton;
      }
      ReleaseCapture();
      // The press ended off every button. DeskMode was not touched, so clearing the press is all
      // that remains.
      if (pressedButton == -1) {
        pressedButton = 0;
        return;
      }
      pressedButton = 0;
      if (DeskMode >= kDeskTemplates && DeskMode <= kDeskWallpapers) {
        CreateDeskList(window);
        FillForMode(DeskMode);
      } else if (DeskMode == kDeskAddText) {
        // Adding text opens a dialog instead of a list, and the mode falls back to the buttons
        // when it returns.
        ClearSelection(1);
        OpenTextSetupDialog();
        DeskMode = kDeskButtons;
      }
      InvalidateRect(window, nullptr, TRUE);
      UpdateWindow(window);
      break;
    }
    default:
      break;
  }
}

// ---- applying a chosen entry ----

void ApplyTemplate(const char* path) {
  lstrcpynA(CurrentTemplatePath, path, sizeof CurrentTemplatePath);
  // The photo stays: it is taken out of the card, so that the template's
  // reading does not free it, and put back afterwards.
  const bool keepPhoto = Card.photoImage != nullptr;
  HGLOBAL keptPhoto = Card.photoImage;
  ImageDesc keptDesc = Card.photoDesc;
  char keptPath[256];
  std::memcpy(keptPath, Card.photoPath, sizeof keptPath);
  if (keepPhoto) {
    // From here until the end keptPhoto and keptDesc are the only owners of the photo and its
    // palette. Clearing the card's handles also keeps them out of the undo snapshot taken next.
    Card.photoImage = nullptr;
    Card.photoDesc.palette = nullptr;
  }
  // The design's pictures and fields pass to the undo record before the
  // template replaces them.
  UndoSnapshot(33);
  const int result = ReadCardFile(MainWindow, path);
  if (result == kCardRead) {
    // The template's own photo would only be thrown away again.
    if (keepPhoto) Card.photoPath[0] = '\0';
    ReloadElementImages();
  } else {
    CancelUndoSnapshot();
    ShowMessageId(MainWindow, IDS_CANNOT_READ_CARD, path, MB_ICONHAND);
  }
  if (keepPhoto) {
    // A template that carries its own pictures may have put a photo into the card. It is freed
    // before the kept one takes its place, or its block and palette would be lost.
    if (Card.photoImage) GlobalFree(Card.photoImage);
    if (Card.photoDesc.palette) DeleteObject(Card.photoDesc.palette);
    Card.photoImage = keptPhoto;
    Card.photoDesc = keptDesc;
    std::memcpy(Card.photoPath, keptPath, sizeof Card.photoPath);
    const RECT& frame = Card.frameRect;
    if (result == kCardRead) {
      // The new template may have a frame of another size, so the kept photo is fitted afresh, 30
      // pixels inside each edge. A frame from 0,0 to 400,300 offers it the area from 30,30 to
      // 370,270. After a failed read the frame is not new and no fitting is done.
      FitRectKeepAspect(&Card.photoDesc, &Card.photoRect, frame.left + kPhotoInset, frame.top + kPhotoInset,
                        frame.right - kPhotoInset, frame.bottom - kPhotoInset);
    }
  }
  LayoutCanvas();
  RepaintCanvas();
  // The settings record only a template that was really read.
  if (result == kCardRead) WritePrivateProfileStringA("CardInfo", "Template", path, SettingsFile);
}

void ApplyDeskItem(HWND, int id, HWND, int notification) {
  // The list box reports other events through WM_COMMAND too; only a changed selection loads a
  // file.
  if (id != kListId || notification != LBN_SELCHANGE || !DeskList) return;
  ClearSelection(0);
  // The former undo record is dropped before the chosen mode's branch takes its own snapshot.
  DiscardUndo();
  const LRESULT index = SendMessageA(DeskList, LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) return;
  if (DeskMode >= 1 && DeskMode <= 5) remembered[DeskMode] = static_cast<int>(index);
  if (DeskMode == kDeskTemplates) CurrentTemplateItem = static_cast<int>(index);
  char path[256];
  if (!EntryPath(DeskList, static_cast<int>(index), DeskMode, path)) return;
  bool changed = false;
  switch (DeskMode) {
    case kDeskTemplates:
      ApplyTemplate(path);
      changed = true;
      break;
    case kDeskStamps: {
      UndoSnapshot(31);
      // The new stamp may have another size, so the old area is kept and both are repainted;
      // otherwise remains of a larger old stamp would stay on the canvas.
      const RECT before = Card.stampRect;
      changed = LoadStamp(nullptr, path) != FALSE;
      if (changed) {
        ApplyStampMaskRule();
        InvalidateAround(&before);
        InvalidateAround(&Card.stampRect);
        if (CanvasWindow) UpdateWindow(CanvasWindow);
      }
      break;
    }
    case kDeskPhotos:
      UndoSnapshot(32);
      changed = LoadPhoto(CanvasWindow, path) != FALSE;
      break;
    case kDeskFrames:
      UndoSnapshot(34);
      changed = LoadFrame(CanvasWindow, path, TRUE) != FALSE;
      break;
    case kDeskWallpapers:
      UndoSnapshot(35);
      changed = LoadWallpaper(MainWindow, path) != FALSE;
      break;
    default:
      break;
  }
  // The snapshot took the old picture out of the card for the undo record; a
  // choice that cannot be read gives it back, and the card stays as it was.
  if (changed) {
    cardModified = 1;
  } else if (DeskMode != kDeskTemplates) {
    CancelUndoSnapshot();
  }
  if (CanvasWindow) UpdateWindow(CanvasWindow);
}

void PaintDesk(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  // The add-text mode paints as buttons because it has no list, and the desk may have to repaint
  // while the text dialog is up.
  if (DeskMode == kDeskButtons || DeskMode == kDeskAddText) {
    for (int i = 1; i <= kButtonCount; ++i) {
      const RECT rect = ButtonRect(i);
      RECT meet;
      // Only buttons that touch the invalid area are drawn again.
      if (IntersectRect(&meet, &rect, &paint.rcPaint)) DrawButton(dc, i, kNormalLook);
    }
  } else {
    const RECT header = {0, 0, 110, kHeaderHeight};
    // The header bitmap follows from the mode: mode 1 shows resource 190, mode 2 shows 191.
    DrawResourceBitmapCentred(dc, 189 + DeskMode, &header);
    RECT client;
    GetClientRect(window, &client);
    // Draws one vertical line from below the header to the bottom. The old pen goes back into the
    // DC before the new one is deleted, since a selected pen cannot be deleted.
    auto line = [&](int x, COLORREF colour) {
      HPEN pen = CreatePen(PS_SOLID, 1, colour);
      HGDIOBJ old = SelectObject(dc, pen);
      MoveToEx(dc, x, kHeaderHeight, nullptr);
      LineTo(dc, x, client.bottom);
      SelectObject(dc, old);
      DeleteObject(pen);
    };
    line(1, RGB(0, 0, 0));
    line(client.right - 2, RGB(0, 0, 0));
    line(client.right - 1, RGB(128, 128, 128));
  }
  EndPaint(window, &paint);
}

LRESULT CALLBACK DeskWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Comes before the switch, so it sees every message, including those answered without reaching
  // DefWindowProcA.
  FinishPhotoSaveBefore(message);
  switch (message) {
    case WM_SIZE:
      // The first WM_SIZE arrives while the desk is being created, before there is a list to move.
      if (DeskList) {
        RECT client;
        GetClientRect(window, &client);
        MoveWindow(DeskList, 2, kHeaderHeight, client.right - 4, client.bottom - kHeaderHeight, TRUE);
      }
      return 0;
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(window, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
      return 1;
    }
    case WM_PAINT:
      PaintDesk(window);
      return 0;
    case WM_DRAWITEM:
      DrawDeskItem(window, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (measure->CtlID == kListId) measure->itemHeight = kItemHeight;
      return TRUE;
    }
    case WM_COMMAND:
      ApplyDeskItem(window, LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
      // With the mouse captured, coordinates can lie left of or above the desk. The signed cast
      // keeps -5 as -5; unsigned it would be 65531.
      const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
      if (DeskMode == kDeskButtons || DeskMode == kDeskAddText) {
        DeskButtonClick(window, message, x, y);
      } else if (message == WM_LBUTTONDOWN && y < kHeaderHeight) {
        CloseDeskList();
      }
      return 0;
    }
    case WM_RBUTTONDOWN:
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// ---- the template preview ----

// A photo pixel as blue, green, red at any of the photo depths.
struct PhotoReader {
  const uint8_t* bytes;
  size_t stride;
  int bits;
  PALETTEENTRY palette[256];
  // Row 0 is the picture's top row here, unlike in DrawReduced. The caller must keep column and
  // row inside the picture, as nothing is checked for each pixel.
  void Read(int column, int row, uint8_t* bgr) const {
    const uint8_t* line = bytes + stride * row;
    switch (bits) {
      case 24: std::memcpy(bgr, line + column * 3, 3); break;
      case 8: {
        const PALETTEENTRY& e = palette[line[column]];
        bgr[0] = e.peBlue, bgr[1] = e.peGreen, bgr[2] = e.peRed;
        break;
      }
      default: {
        // The leftmost pixel is the highest bit: column 10 is byte 1, mask 0x20. A set bit reads
        // as white, a clear one as black.
        const uint8_t level = (line[column / 8] & (0x80 >> (column % 8))) ? 255 : 0;
        bgr[0] = bgr[1] = bgr[2] = level;
        break;
      }
    }
  }
};

struct Preview {
  uint8_t* rows;  // bottom row first
  size_t stride;
  int width, height;
  // Takes card coordinates counted from the top and finds the pixel in the bottom-first rows: in a
  // preview 200 high, y 0 is stored row 199. Null means the point lies outside, which is how
  // stamps, photos and frames that reach over the card's edge are clipped.
  uint8_t* At(long x, long y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
    return rows + stride * (height - 1 - y) + x * 3;
  }
};

// Blends the stamp in at its own size, over the part that stamp and mask have in common. A mask
// byte is the stamp's weight: 255 puts the stamp there and 0 leaves the preview. A stamp value of
// 100 over 200 with weight 128 gives 150.
void PreviewStamp(const Preview& out, const RECT& place, HGLOBAL stampBlock, const ImageDesc& stamp,
                  HGLOBAL maskBlock, size_t maskStride, int maskWidth, int maskHeight) {
  LockedPicture picture(stampBlock), mask(maskBlock);
  const int width = std::min<int>(stamp.width, maskWidth), height = std::min<int>(stamp.height, maskHeight);
  if (stamp.bitsPerPixel != 24 || width <= 0 || height <= 0) return;
  // The last mask row is required only to its visible width, so a block that ends without the
  // final padding is still accepted.
  if (!picture.Holds(size_t(stamp.bytesPerLine) * stamp.height) || stamp.bytesPerLine < size_t(stamp.width) * 3 ||
      !mask.Holds(maskStride * (maskHeight - 1) + maskWidth)) {
    return;
  }
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      uint8_t* d = out.At(place.left + c, place.top + r);
      if (!d) continue;
      const uint8_t* s = picture.bytes() + size_t(stamp.bytesPerLine) * r + c * 3;
      const int a = mask.bytes()[maskStride * r + c];
      for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(std::min(255, (s[k] * a + d[k] * (255 - a) + 255) >> 8));
    }
  }
}

// Stretches the photo over the whole of `place` by taking the nearest lower source pixel. For a
// photo 600 wide shown 200 wide, column 10 reads source column 30 and column 199 reads 597, so the
// index stays below the width.
void PreviewPhoto(const Preview& out, const RECT& place, HGLOBAL photoBlock, const ImageDesc& photo) {
  LockedPicture picture(photoBlock);
  const int bits = photo.bitsPerPixel;
  const long rw = place.right - place.left, rh = place.bottom - place.top;
  if ((bits != 1 && bits != 8 && bits != 24) || photo.width == 0 || photo.height == 0 || rw <= 0 || rh <= 0) return;
  if (photo.bytesPerLine < (size_t(photo.width) * bits + 7) / 8 ||
      !picture.Holds(size_t(photo.bytesPerLine) * photo.height)) {
    return;
  }
  // The palette starts zeroed, so an 8 bit photo without a palette comes out black instead of
  // reading undefined colours.
  PhotoReader reader = {picture.bytes(), photo.bytesPerLine, bits, {}};
  if (bits == 8 && photo.palette) GetPaletteEntries(photo.palette, 0, 256, reader.palette);
  for (long j = 0; j < rh; ++j) {
    const int row = static_cast<int>(j * photo.height / rh);
    for (long i = 0; i < rw; ++i) {
      uint8_t* d = out.At(place.left + i, place.top + j);
      if (d) reader.Read(static_cast<int>(i * photo.width / rw), row, d);
    }
  }
}

// The frame over the preview: colours and transparency from one 4-byte picture
// (a frame file) or from the card's frame picture and frame mask.
void PreviewFrame(const Preview& out, const RECT& place, int width, int height, const uint8_t* colours,
                  size_t colourStride, int colourBytes, const uint8_t* weights, size_t weightStride, int weightBytes) {
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      uint8_t* d = out.At(place.left + c, place.top + r);
      if (!d) continue;
      const uint8_t* f = colours + colourStride * r + size_t(c) * colourBytes;
      const int t = weights[weightStride * r + size_t(c) * weightBytes];
      for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(std::min(255, (f[k] * (255 - t) + d[k] * t + 255) >> 8));
    }
  }
}

// The order of the blocks is the stacking order: wallpaper, stamp, photo, then the frame over all
// of them. A file that cannot be read, or has an unsuitable depth, leaves its layer out and the
// others are still drawn.
void PreviewNamedPictures(HWND owner, const Preview& out, const CardRecord& card, BOOL showStatus) {
  ImageDesc desc = {};
  if (card.wallpaperPath[0]) {
    HGLOBAL tile = ReadImageFile(owner, card.wallpaperPath, &desc, showStatus, FALSE, FALSE);
    LockedPicture rows(tile);
    if (rows.Holds(ImageBlockSize(desc)) && desc.bitsPerPixel == 24 && desc.bytesPerLine >= desc.width * 3) {
      TileWallpaper(out.rows, out.stride, out.width, out.height, rows.bytes(), desc, true);
    }
    FreeRead(tile, &desc);
  }
  if (card.stampPath[0]) {
    HGLOBAL stamp = ReadImageFile(owner, card.stampPath, &desc, showStatus, FALSE, FALSE);
    if (stamp) {
      ImageDesc maskDesc = {};
      // Stamps that are upright or square use mask 201, wider ones mask 200.
      HGLOBAL mask = LoadResourceMask(desc.width <= desc.height ? 201 : 200, &maskDesc);
      PreviewStamp(out, card.stampRect, stamp, desc, mask, (maskDesc.width + 3) & ~3, maskDesc.width, maskDesc.height);
      if (mask) GlobalFree(mask);
    }
    FreeRead(stamp, &desc);
  }
  if (card.photoPath[0]) {
    HGLOBAL photo = ReadImageFile(owner, card.photoPath, &desc, showStatus, FALSE, FALSE);
    if (photo) PreviewPhoto(out, card.photoRect, photo, desc);
    FreeRead(photo, &desc);
  }
  if (card.framePath[0]) {
    HGLOBAL frame = ReadImageFile(owner, card.framePath, &desc, showStatus, FALSE, FALSE);
    LockedPicture rows(frame);
    if (desc.bitsPerPixel == 32 && rows.Holds(ImageBlockSize(desc)) && desc.bytesPerLine >= desc.width * 4) {
      // Both pointers run through the same 4-byte pixels; starting 3 bytes in makes the weight
      // pointer hit the fourth byte of each.
      PreviewFrame(out, card.frameRect, desc.width, desc.height, rows.bytes(), desc.bytesPerLine, 4,
                   rows.bytes() + 3, desc.bytesPerLine, 4);
    }
    FreeRead(frame, &desc);
  }
}

void PreviewCarriedPictures(const Preview& out, CardFileContents& contents) {
  const CardRecord& card = contents.card;
  {
    LockedPicture canvas(card.wallpaperImage);
    const size_t stride = CanvasStride(card.width);
    // The carried wallpaper is already a full canvas of the card's size, top row first. It is
    // copied row by row in reverse order, with no tiling.
    if (canvas.Holds(stride * card.height)) {
      for (uint32_t y = 0; y < card.height; ++y) {
        std::memcpy(out.rows + out.stride * (card.height - 1 - y), canvas.bytes() + stride * y, stride);
      }
    }
  }
  // An empty stamp slot keeps its old size but has nothing to show.
  if (card.stampImage && card.stampMaskImage) {
    const int width = card.stampDesc.width;
    // The mask's rows are laid out by the stamp's width rounded up to 4: a stamp 50 wide has mask
    // rows of 52 bytes.
    PreviewStamp(out, card.stampRect, card.stampImage, card.stampDesc, card.stampMaskImage,
                 (static_cast<size_t>(width) + 3) & ~size_t(3), std::min<int>(width, card.stampMaskDesc.width),
                 card.stampMaskDesc.height);
  }
  if (card.photoImage) PreviewPhoto(out, card.photoRect, card.photoImage, card.photoDesc);
  if (card.frameImage && card.frameMaskImage) {
    LockedPicture colours(card.frameImage), weights(card.frameMaskImage);
    const ImageDesc& f = card.frameDesc;
    const ImageDesc& m = card.frameMaskDesc;
    // Colours and weights are separate pictures that may differ in size, so only the area both
    // cover is blended.
    const int width = std::min(f.width, m.width), height = std::min(f.height, m.height);
    if (width > 0 && height > 0 && f.bytesPerLine >= f.width * 3 && m.bytesPerLine >= m.width &&
        colours.Holds(ImageBlockSize(f)) && weights.Holds(ImageBlockSize(m))) {
      PreviewFrame(out, card.frameRect, width, height, colours.bytes(), f.bytesPerLine, 3, weights.bytes(),
                   m.bytesPerLine, 1);
    }
  }
  // Each field in its own solid colour, drawn black on white and taken back.
  const int width = out.width, height = out.height;
  // Rows of a monochrome device bitmap are padded to 2 bytes, not to 4 as in a DIB. A width of 100
  // gives 7 words, 14 bytes.
  const size_t maskStride = 2 * ((static_cast<size_t>(width) + 15) / 16);
  std::vector<uint8_t> bits(maskStride * height);
  HBITMAP bitmap = CreateBitmap(width, height, 1, 1, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  // Without the helper bitmap or DC the text is left out, but the pictures drawn so far stay in
  // the preview.
  if (!bitmap || !dc) {
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    return;
  }
  const RECT whole = {0, 0, width, height};
  // The loop variable is a copy on purpose: its colour is changed below, and the stored field must
  // keep its own. Later fields cover earlier ones.
  for (TextFieldRecord field : contents.fields) {
    if (!field.text) continue;
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The one bitmap serves all fields in turn, so the text of the field before is wiped first.
    FillRect(dc, &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const COLORREF colour = field.color;
    field.color = 0;
    DrawTextField(dc, &field);
    SelectObject(dc, old);
    GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data());
    for (int y = 0; y < height; ++y) {
      const uint8_t* line = bits.data() + maskStride * y;
      for (int x = 0; x < width; ++x) {
        // White is a set bit, so clear bits are the text. Only those take the field's colour, and
        // the pictures show through everywhere else.
        if (line[x / 8] & (0x80 >> (x % 8))) continue;
        uint8_t* d = out.At(x, y);
        d[0] = GetBValue(colour), d[1] = GetGValue(colour), d[2] = GetRValue(colour);
      }
    }
  }
  DeleteDC(dc);
  DeleteObject(bitmap);
}

}  // namespace

void DrawElementEntry(HDC dc, const RECT* rect, int mode, const char* path) {
  switch (mode) {
    case kDeskTemplates:
    case kDeskPhotos: {
      char thumb[256];
      bool unrecorded = false;
      if (ThumbnailOf(mode, path, thumb, &unrecorded)) {
        DrawThumbnailFile(dc, rect, thumb);
        // Without an index entry the file could not be found again, and each redraw would leave
        // one more behind.
        if (unrecorded) DeleteFileA(thumb);
      }
      break;
    }
    case kDeskStamps:
    case kDeskFrames:
    case kDeskWallpapers: {
      ImageDesc desc = {};
      HGLOBAL picture = ReadImageFile(MainWindow, path, &desc, FALSE, TRUE, FALSE);
      if (!picture) break;
      if (mode == kDeskStamps) {
        // Stamps are shown at their own size, while frames and wallpapers are reduced to fit the
        // entry.
        DrawReducedImage(dc, rect, 1, picture, &desc);
      } else if (mode == kDeskFrames) {
        DrawReducedFrame(dc, rect, ReductionStep(desc), picture, &desc);
      } else {
        DrawReducedImage(dc, rect, ReductionStep(desc), picture, &desc);
      }
      FreeRead(picture, &desc);
      break;
    }
    default:
      break;
  }
}

// Draws a frame 6 pixels thick inside the entry, over the picture. The bars overlap at the
// corners, which does not show in a solid colour.
void DrawSelectionBars(HDC dc, const RECT* rect) {
  HBRUSH brush = CreateSolidBrush(kSelectionColour);
  const RECT bars[4] = {{rect->left, rect->top, rect->right, rect->top + 6},
                        {rect->left, rect->bottom - 6, rect->right, rect->bottom},
                        {rect->left, rect->top, rect->left + 6, rect->bottom},
                        {rect->right - 6, rect->top, rect->right, rect->bottom}};
  for (const RECT& bar : bars) FillRect(dc, &bar, brush);
  DeleteObject(brush);
}

// Gives -1, the value for no selection, both for a list never used and for a mode that has no
// list.
int DeskRememberedSelection(int mode) { return mode >= 1 && mode <= 5 ? remembered[mode] : -1; }

void SetDeskRememberedSelection(int mode, int index) {
  if (mode >= 1 && mode <= 5) remembered[mode] = index;
}

// Does nothing unless the photo list is open, since opening it later fills it from the folder
// anyway.
void RefillDeskPhotoList() {
  if (DeskMode == kDeskPhotos && DeskList) FillPhotoList(DeskList);
}

void RepaintDeskTemplateEntry() {
  if (DeskMode != kDeskTemplates || !DeskList || CurrentTemplateItem < 0) return;
  RECT entry;
  // An index past the end of the list gives LB_ERR, and nothing is repainted.
  if (SendMessageA(DeskList, LB_GETITEMRECT, CurrentTemplateItem, reinterpret_cast<LPARAM>(&entry)) != LB_ERR) {
    InvalidateRect(DeskList, &entry, TRUE);
  }
}

void RegisterDeskClass(HINSTANCE instance) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DeskWndProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(instance, "CUR_FINGER");
  if (!windowClass.hCursor) windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kDeskClass;
  RegisterClassA(&windowClass);
}

void CreateDeskPanel(HWND parent) {
  RECT client;
  GetClientRect(parent, &client);
  DeskMode = kDeskButtons;
  hoverButton = pressedButton = 0;
  // Has to be cleared before the window is created: DeskWndProc already receives WM_SIZE during
  // that call and would move an old list.
  DeskList = nullptr;
  DeskWindow = CreateWindowA(kDeskClass, nullptr, WS_CHILD | WS_VISIBLE, 0, kCommandBarHeight, kDeskPanelWidth,
                             client.bottom - kBarsHeight, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kDeskId)), AppInstance, nullptr);
  if (DeskWindow) {
    ShowWindow(DeskWindow, SW_SHOW);
    UpdateWindow(DeskWindow);
  }
}

// Hiding shrinks the desk to nothing instead of changing its visible state, so a later call with
// another value of hide brings it back by size alone.
void LayoutDeskPanel(HWND parent, int hide) {
  if (!DeskWindow) return;
  if (hide == 1) {
    MoveWindow(DeskWindow, 0, 0, 0, 0, TRUE);
    return;
  }
  RECT client;
  GetClientRect(parent, &client);
  MoveWindow(DeskWindow, 0, kCommandBarHeight, kDeskPanelWidth, client.bottom - kBarsHeight, TRUE);
}

// Opens a list without the button mouse. A list already open is reused for the new mode, which
// works because entries have the same height in every mode. The mode is set before the filling, as
// the selection memory and the drawing depend on it.
void OpenDeskList(int mode) {
  if (!DeskWindow || mode < kDeskTemplates || mode > kDeskWallpapers) return;
  DeskMode = mode;
  if (!DeskList) {
    CreateDeskList(DeskWindow);
  } else {
    SendMessageA(DeskList, LB_RESETCONTENT, 0, 0);
  }
  FillForMode(mode);
  InvalidateRect(DeskWindow, nullptr, TRUE);
  UpdateWindow(DeskWindow);
}

// Returns a 24 bit picture at the card's full size, bottom row first, in a movable block that the
// caller must free. On null, `code` holds the reason. No palette is made, so the descriptor's
// stays null.
HGLOBAL RenderTemplatePreview(HWND owner, const char* path, ImageDesc* desc, BOOL showStatus, int* code) {
  CardFileContents contents;
  *code = ReadCardFileContents(path, &contents);
  if (*code != kCardRead) return nullptr;
  const CardRecord& card = contents.card;
  *desc = {};
  desc->width = static_cast<uint16_t>(card.width);
  desc->height = static_cast<uint16_t>(card.height);
  desc->bytesPerLine = static_cast<uint16_t>(CanvasStride(card.width));
  desc->bitsPerPixel = 24;
  desc->planes = 1;
  desc->resolution = DisplayLogPixelsX;
  // The card reader keeps cards within sizes whose rows fit a 16-bit count.
  if (CanvasStride(card.width) > 0xFFFF) {
    *code = kFileBadFormat;
    return nullptr;
  }
  const size_t size = ImageBlockSize(*desc);
  // The zeroed block makes every part that no picture covers black.
  HGLOBAL picture = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!picture) {
    *code = kFileCannotOpen;
    return nullptr;
  }
  Preview out = {static_cast<uint8_t*>(GlobalLock(picture)), desc->bytesPerLine, desc->width, desc->height};
  if (out.rows) {
    // A card file either carries its pictures inside or only names their files; the two kinds are
    // drawn by different functions.
    if (contents.carried) {
      PreviewCarriedPictures(out, contents);
    } else {
      PreviewNamedPictures(owner, out, card, showStatus);
    }
    GlobalUnlock(picture);
  }
  return picture;
}

// Expects 24 bit pixels for a real reduction; at step 1 it also takes 1 and 8 bit pictures.
void DrawReducedImage(HDC dc, const RECT* rect, int step, HGLOBAL picture, const ImageDesc* desc) {
  DrawReduced(dc, rect, step, picture, desc, false);
}

// Expects 32 bit pixels with transparency in the fourth byte, also at step 1.
void DrawReducedFrame(HDC dc, const RECT* rect, int step, HGLOBAL picture, const ImageDesc* desc) {
  DrawReduced(dc, rect, step, picture, desc, true);
}

void DrawThumbnailFile(HDC dc, const RECT* rect, const char* thumbPath) {
  HANDLE file = CreateFileA(thumbPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  // File header, info header and a full table of 256 colours, 1078 bytes together. The pixels are
  // read straight after them, so the file must have room for all 256 colours even at 1 or 4 bits.
  constexpr DWORD kPrefix = 14 + 40 + 1024;
  uint8_t prefix[kPrefix];
  DWORD got = 0;
  LARGE_INTEGER fileSize = {};
  const bool headerRead = GetFileSizeEx(file, &fileSize) && ReadFile(file, prefix, kPrefix, &got, nullptr) &&
                          got == kPrefix;
  BITMAPINFOHEADER header;
  // Copied out because the header starts at byte 14 of a byte array, where its fields need not be
  // aligned. Its values count only if headerRead holds, which `sane` tests first.
  std::memcpy(&header, prefix + 14, sizeof header);
  // Thumbnails are small 8-bit pictures; anything else in their place is not drawn.
  const long width = header.biWidth, height = header.biHeight;
  // The limits on depth and size keep the row arithmetic and the buffer small whatever the header
  // says. The positive height also rules out top-first bitmaps.
  const bool sane = headerRead && prefix[0] == 'B' && prefix[1] == 'M' && header.biSize == 40 &&
                    (header.biBitCount == 1 || header.biBitCount == 4 || header.biBitCount == 8) &&
                    header.biCompression == BI_RGB && width > 0 && height > 0 && width <= 1024 && height <= 1024;
  // Rows padded to 4 bytes: 90 pixels at 8 bits give (720 + 31) / 32 * 4 = 92.
  const size_t rowBytes = sane ? (static_cast<size_t>(width) * header.biBitCount + 31) / 32 * 4 : 0;
  std::vector<uint8_t> rows(sane ? rowBytes * height : 0);
  const bool rowsRead = sane && static_cast<uint64_t>(fileSize.QuadPart) >= kPrefix + rows.size() &&
                        ReadFile(file, rows.data(), static_cast<DWORD>(rows.size()), &got, nullptr) &&
                        got == rows.size();
  CloseHandle(file);
  if (!rowsRead) return;

  const int entries = 1 << header.biBitCount;
  const auto* table = reinterpret_cast<const RGBQUAD*>(prefix + 54);
  PALETTEENTRY colours[256] = {};
  // The two structures order their colours differently, blue first in the file and red first in a
  // palette, so the fields are moved one by one.
  for (int i = 0; i < entries; ++i) colours[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
  // Has the layout of a LOGPALETTE with room for 256 entries, as the Windows structure itself
  // declares only one.
  struct {
    WORD version, count;
    PALETTEENTRY entry[256];
  } logical = {0x300, static_cast<WORD>(entries), {}};
  std::memcpy(logical.entry, colours, sizeof colours);
  HPALETTE palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&logical));
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info;
  info.header = header;
  // Zero stands for the full number of colours of the depth, so the table copied below is used
  // whatever count the file gave.
  info.header.biClrUsed = 0;
  std::memcpy(info.colours, table, sizeof info.colours);
  // A thumbnail larger than the entry starts at its left or top edge instead of before it.
  const int x = std::max<int>(rect->left, rect->left + ((rect->right - rect->left) + 1 - width) / 2);
  const int y = std::max<int>(rect->top, rect->top + ((rect->bottom - rect->top) + 1 - height) / 2);
  HPALETTE old = palette ? SelectPalette(dc, palette, FALSE) : nullptr;
  if (palette) RealizePalette(dc);
  SetDIBitsToDevice(dc, x, y, width, height, 0, 0, 0, height, rows.data(), reinterpret_cast<BITMAPINFO*>(&info),
                    DIB_RGB_COLORS);
  if (palette) {
    // The palette must be out of the DC before it can be deleted.
    SelectPalette(dc, old, FALSE);
    DeleteObject(palette);
  }
}

// Draws four nested corner lines right of and below the card, from black next to it to light grey
// outside. For a card ending at 300,200 the first runs down at x 301 and back along y 201, the
// last at 304 and 204. Starting 3 pixels in from the top and left makes the shadow look displaced.
void DrawCardShadow(HDC dc, const RECT* card) {
  static const int levels[4] = {0, 128, 160, 192};
  for (int i = 0; i < 4; ++i) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(levels[i], levels[i], levels[i]));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, card->right + i + 1, card->top + 3, nullptr);
    LineTo(dc, card->right + i + 1, card->bottom + i + 1);
    LineTo(dc, card->left + 3, card->bottom + i + 1);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
}
