// The card canvas: the composed card at one card pixel per screen pixel, the
// text fields over it, and the mouse editing of fields, photo, frame and stamp.
// Selections and drag outlines are inverted pixels, so drawing one twice takes
// it away again; nothing is recomposed until a drag ends.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compositor.h"
#include "fieldlist.h"
#include "glenvo.h"
#include "resource.h"

// Shows the card and lets the mouse select, move and resize its parts. CanvasWndProc hands mouse
// messages to OnCanvasMouse; OnPress chooses the target and stores it in DragMode, OnDragStep
// moves an outline, and OnRelease commits the result and repaints. DragMode, PhotoSelected,
// SelectedField and CurrentField are shared by these steps and by PaintCanvas. Because outlines
// are inverted, the flags must agree with what is on screen: code that clears a flag first draws
// the same rectangle once more, unless a repaint covers it.
HWND CanvasWindow = nullptr;
// Holds a kDrag value or a code from HitTestFrame; 1 to 8 mean resizing the photo by that corner
// or edge.
int DragMode = kNoDrag;
BOOL PhotoSelected = FALSE;
POINT LastMousePoint;
// Where the frame or stamp stood at the press. OnRelease repaints this place and works out how far
// the frame has moved.
RECT DragStartRect;
POINT NewTextPoint;

namespace {

const char kCanvasClass[] = "IMC_GLENVOPAINT10";
constexpr int kHandleMargin = 5;
constexpr int kMinPhotoSide = 32;

// A device context on the canvas for one outline or handle step.
class CanvasDc {
 public:
  CanvasDc() : dc_(CanvasWindow ? GetDC(CanvasWindow) : nullptr) {}
  ~CanvasDc() {
    if (dc_) ReleaseDC(CanvasWindow, dc_);
  }
  // Not copyable, since a second owner would release the same DC twice.
  CanvasDc(const CanvasDc&) = delete;
  CanvasDc& operator=(const CanvasDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

void Outline(const RECT& rect) {
  CanvasDc dc;
  if (dc.get()) XorFrame(dc.get(), &rect);
}

void Handles(const RECT& rect) {
  CanvasDc dc;
  if (dc.get()) InvertCornerHandles(dc.get(), &rect);
}

// No erase is asked for, because PaintCanvas composes the card again over the area; erasing to
// white first would flicker.
void InvalidateGrown(const RECT& rect, int by) {
  if (!CanvasWindow) return;
  RECT grown = rect;
  InflateRect(&grown, by, by);
  InvalidateRect(CanvasWindow, &grown, FALSE);
}

// Right and bottom are outside, as with PtInRect: a rectangle from 10 to 20 holds 10 but not 20.
bool Inside(const RECT& rect, int x, int y) {
  return rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom;
}

// The frame mask byte under a card point; 0 where the card has no mask or the
// point lies outside it.
uint8_t FrameMaskAt(int x, int y) {
  const ImageDesc& desc = Card.frameMaskDesc;
  const long column = x - Card.frameRect.left, row = y - Card.frameRect.top;
  if (!Card.frameMaskImage || column < 0 || row < 0 || column >= desc.width || row >= desc.height) return 0;
  // One byte for a pixel, rows padded to bytesPerLine: row 2, column 7 with 100 bytes per line is
  // offset 207. The checks against the line length and the size of the memory block keep a
  // mismatched description from reading past the data.
  const size_t offset = static_cast<size_t>(row) * desc.bytesPerLine + static_cast<size_t>(column);
  if (column >= desc.bytesPerLine) return 0;
  const auto* mask = static_cast<const uint8_t*>(GlobalLock(Card.frameMaskImage));
  if (!mask) return 0;
  const uint8_t value = offset < GlobalSize(Card.frameMaskImage) ? mask[offset] : 0;
  GlobalUnlock(Card.frameMaskImage);
  return value;
}

// The photo counts as hit only where the mask byte is not 0. Elsewhere in the rectangle, and on a
// card without a mask, the click goes to the frame.
bool InPhotoWindow(int x, int y) { return Inside(Card.photoRect, x, y) && FrameMaskAt(x, y) != 0; }

// Takes the codes of HitTestFrame: 1 and 4 are the top left and bottom right corners, 2 and 3 the
// other diagonal, 5 and 6 the sides, 7 and 8 top and bottom, 99 the inside.
HCURSOR CursorForHit(int code) {
  switch (code) {
    case 1: case 4: return LoadCursor(nullptr, IDC_SIZENWSE);
    case 2: case 3: return LoadCursor(nullptr, IDC_SIZENESW);
    case 5: case 6: return LoadCursor(nullptr, IDC_SIZEWE);
    case 7: case 8: return LoadCursor(nullptr, IDC_SIZENS);
    case 99: return HandCursor();
    default: return LoadCursor(nullptr, IDC_ARROW);
  }
}

// Moves a rectangle by whole steps back onto the card: left before right, top
// before bottom, so a rectangle larger than the card ends on its far edges.
void ShiftOntoCard(RECT* rect) {
  // The limits are the last column and row. On a card 400 wide, a rectangle from 350 to 450 moves
  // by -51 to 299 to 399; its size is kept.
  const LONG right = static_cast<LONG>(Card.width) - 1, bottom = static_cast<LONG>(Card.height) - 1;
  if (rect->left < 0) OffsetRect(rect, -rect->left, 0);
  if (rect->right > right) OffsetRect(rect, right - rect->right, 0);
  if (rect->top < 0) OffsetRect(rect, 0, -rect->top);
  if (rect->bottom > bottom) OffsetRect(rect, 0, bottom - rect->bottom);
}

// Keeps the photo's size. If the photo is wider than the frame, the right edge wins: frame 100 to
// 200 and photo 90 to 230 go to 100 to 240 and then to 60 to 200.
void ShiftIntoFrame(RECT* rect) {
  const RECT& frame = Card.frameRect;
  if (rect->left < frame.left) OffsetRect(rect, frame.left - rect->left, 0);
  if (rect->right > frame.right) OffsetRect(rect, frame.right - rect->right, 0);
  if (rect->top < frame.top) OffsetRect(rect, 0, frame.top - rect->top);
  if (rect->bottom > frame.bottom) OffsetRect(rect, 0, frame.bottom - rect->bottom);
}

// The current text attributes take the picked field's style and colour.
void TakeFieldAttributes() {
  EnsureFontList();  // the start face's late look-up must not overwrite the field's
  CurrentTextFont = CurrentField.font;
  UpdateStyleChecks();
  SetColorIndexFromColor(CurrentField.color);
}

// An existing selection is tried first, then fields, photo, frame and stamp, so a selected part
// can be dragged even where another lies over it. The undo snapshot is taken here, before a step
// changes a rectangle.
void OnPress(HWND window, int x, int y) {
  if (DragMode != kNoDrag) return;
  LastMousePoint = {x, y};
  if (HasUndoRecord()) DiscardUndo();

  if (SelectedField != kNoField) {
    if (Inside(CurrentField.rect, x, y)) {
      DragMode = kDragField;
      UndoSnapshot(8);
      SetCapture(window);
      return;
    }
    // Takes the old outline away. The search goes on below, so the same press can pick another
    // part.
    Outline(CurrentField.rect);
    SelectedField = kNoField;
    if (TextSetupDialog) SetDlgItemTextA(TextSetupDialog, IDC_TEXT_EDIT, "");
  }
  if (PhotoSelected) {
    const int code = HitTestFrame(&Card.photoRect, x, y);
    if (code != 0) {
      // The handles are taken off for the drag and OnRelease draws them again; the outline stays
      // and is moved by OnDragStep.
      Handles(Card.photoRect);
      SetCapture(window);
      UndoSnapshot(30);
      SetCursor(CursorForHit(code));
      DragMode = code;
      return;
    }
    Handles(Card.photoRect);
    Outline(Card.photoRect);
    PhotoSelected = FALSE;
  }

  SelectedField = HitTestFields(x, y);
  if (SelectedField != kNoField) {
    GetField(SelectedField, &CurrentField);
    Outline(CurrentField.rect);
    DragMode = kDragField;
    SetCapture(window);
    if (TextSetupDialog) {
      ShowFieldText(TextSetupDialog, IDC_TEXT_EDIT, &CurrentField);
      SyncTextTools(&CurrentField);
    }
    TakeFieldAttributes();
    UndoSnapshot(8);
  } else if (InPhotoWindow(x, y)) {
    DragMode = kDragPhoto;
    // Only the outline is drawn here. The handles follow in OnRelease, which toggles them on for a
    // new selection and for a repeated drag alike.
    Outline(Card.photoRect);
    SetCapture(window);
    PhotoSelected = TRUE;
    UndoSnapshot(30);
  } else if (Inside(Card.frameRect, x, y) || Inside(Card.photoRect, x, y)) {
    DragMode = kDragFrame;
    Outline(Card.frameRect);
    SetCapture(window);
    DragStartRect = Card.frameRect;
    UndoSnapshot(28);
  } else if (Inside(Card.stampRect, x, y)) {
    DragMode = kDragStamp;
    Outline(Card.stampRect);
    SetCapture(window);
    DragStartRect = Card.stampRect;
    UndoSnapshot(29);
  } else if (TextSetupDialog) {
    NewTextPoint = {x, y};
  }
}

// A corner code moves two edges, an edge code one. The frame limit is applied first and the
// minimum side last, so the minimum wins: with frame left 100 and photo right 200, x = 50 gives
// left 100 and x = 190 gives 168.
void ResizePhoto(int code, int x, int y) {
  RECT& photo = Card.photoRect;
  const RECT& frame = Card.frameRect;
  const bool left = code == 1 || code == 2 || code == 5;
  const bool right = code == 3 || code == 4 || code == 6;
  const bool top = code == 1 || code == 3 || code == 7;
  const bool bottom = code == 2 || code == 4 || code == 8;
  if (left) photo.left = std::min<LONG>(std::max<LONG>(x, frame.left), photo.right - kMinPhotoSide);
  if (top) photo.top = std::min<LONG>(std::max<LONG>(y, frame.top), photo.bottom - kMinPhotoSide);
  if (right) photo.right = std::max<LONG>(std::min<LONG>(x, frame.right), photo.left + kMinPhotoSide);
  if (bottom) photo.bottom = std::max<LONG>(std::min<LONG>(y, frame.bottom), photo.top + kMinPhotoSide);
}

void OnDragStep(int x, int y) {
  RECT* moved = nullptr;
  switch (DragMode) {
    case kDragStamp: moved = &Card.stampRect; break;
    case kDragFrame: moved = &Card.frameRect; break;
    case kDragField: moved = &CurrentField.rect; break;
    case kDragPhoto: moved = &Card.photoRect; break;
    default: break;
  }
  if (DragMode >= 1 && DragMode <= 8) {
    // The outline must be removed with the old rectangle and drawn with the new one; changing the
    // rectangle in between is what makes the inverted pixels cancel.
    Outline(Card.photoRect);
    ResizePhoto(DragMode, x, y);
    Outline(Card.photoRect);
    return;
  }
  if (!moved) return;
  Outline(*moved);
  // Moves by the distance since the last step. LastMousePoint follows the cursor even when the
  // rectangle is stopped at a limit, so it moves back as soon as the cursor turns round.
  OffsetRect(moved, x - LastMousePoint.x, y - LastMousePoint.y);
  if (DragMode == kDragPhoto) {
    ShiftIntoFrame(moved);
  } else {
    ShiftOntoCard(moved);
  }
  Outline(*moved);
  LastMousePoint = {x, y};
}

// Follows the order of OnPress: while something is selected, the cursor reports on that alone.
void OnIdleMove(int x, int y) {
  HCURSOR cursor;
  if (PhotoSelected) {
    cursor = CursorForHit(HitTestFrame(&Card.photoRect, x, y));
  } else if (SelectedField != kNoField) {
    cursor = Inside(CurrentField.rect, x, y) ? HandCursor() : LoadCursor(nullptr, IDC_ARROW);
  } else {
    const bool over = Inside(Card.photoRect, x, y) || Inside(Card.frameRect, x, y) ||
                      Inside(Card.stampRect, x, y) || HitTestFields(x, y) != kNoField;
    cursor = over ? HandCursor() : LoadCursor(nullptr, IDC_ARROW);
  }
  SetCursor(cursor);
}

void OnRelease() {
  if (DragMode == kNoDrag) return;
  switch (DragMode) {
    case kDragStamp:
      Outline(Card.stampRect);
      InvalidateGrown(DragStartRect, 2);
      InvalidateGrown(Card.stampRect, 2);
      break;
    case kDragFrame:
      Outline(Card.frameRect);
      // The photo moves with its frame: a frame going from left 100 to 130 takes a photo from 110
      // to 140.
      OffsetRect(&Card.photoRect, Card.frameRect.left - DragStartRect.left, Card.frameRect.top - DragStartRect.top);
      InvalidateGrown(DragStartRect, 2);
      InvalidateGrown(Card.frameRect, 2);
      break;
    case kDragField: {
      TextFieldRecord stored = {};
      // The drag changed only CurrentField. The stored record still has the old place, which is
      // needed for repainting and is lost once SetField writes the new one.
      GetField(SelectedField, &stored);
      InvalidateGrown(stored.rect, 8);
      SetField(SelectedField, &CurrentField);
      InvalidateGrown(CurrentField.rect, 8);
      break;
    }
    default:  // the photo moved or resized
      // Draws the handles left out during the drag. The repaint is clipped to the frame, so
      // whatever part of them reaches beyond it comes from this call.
      Handles(Card.photoRect);
      InvalidateGrown(Card.frameRect, 0);
      break;
  }
  if (CanvasWindow) UpdateWindow(CanvasWindow);
  ReleaseCapture();
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  DragMode = kNoDrag;
  cardModified = 1;
}

// The first click of the pair has already gone through OnPress, which selected and outlined the
// field. A further outline here would remove that one.
void OnDoubleClick(int x, int y) {
  SelectedField = HitTestFields(x, y);
  if (SelectedField != kNoField) {
    GetField(SelectedField, &CurrentField);
    EnsureFontList();
    CurrentTextFont = CurrentField.font;
    if (OpenTextSetupDialog()) {
      ShowFieldText(TextSetupDialog, IDC_TEXT_EDIT, &CurrentField);
      SyncTextTools(&CurrentField);
      SetFocus(GetDlgItem(TextSetupDialog, IDC_TEXT_EDIT));
    }
    UpdateStyleChecks();
    SetColorIndexFromColor(CurrentField.color);
    return;
  }
  // Chooses the desk list for the part under the cursor, in the same order as OnPress; a point on
  // none of them opens the wallpapers.
  int list = kDeskWallpapers;
  if (InPhotoWindow(x, y)) {
    list = kDeskPhotos;
  } else if (Inside(Card.frameRect, x, y) || Inside(Card.photoRect, x, y)) {
    list = kDeskFrames;
  } else if (Inside(Card.stampRect, x, y)) {
    list = kDeskStamps;
  }
  ClearSelection(0);
  OpenDeskList(list);
}

}  // namespace

HCURSOR HandCursor() {
  HCURSOR hand = LoadCursorA(AppInstance, MAKEINTRESOURCEA(10));
  return hand ? hand : LoadCursor(nullptr, IDC_ARROW);
}

void RegisterCanvasClass(HINSTANCE instance) {
  WNDCLASSA windowClass = {};
  // Without CS_DBLCLKS, WM_LBUTTONDBLCLK would not arrive and OnDoubleClick would not run.
  windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  windowClass.lpfnWndProc = CanvasWndProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = kCanvasClass;
  RegisterClassA(&windowClass);
  RegisterDeskClass(instance);
}

// Centres the card in the space beside the desk panel and between the bars. With 500 free pixels a
// card of 400 starts 50 right of the panel's end; a card of 600 gives -50 and starts beneath the
// panel.
POINT CanvasPlace(int clientWidth, int clientHeight) {
  const int width = static_cast<int>(Card.width), height = static_cast<int>(Card.height);
  return {kDeskPanelWidth + ((clientWidth - kDeskPanelWidth - 1) - width) / 2,
          ((clientHeight - kBarsHeight) - height) / 2 + kCommandBarHeight};
}

void CreateCanvas(HWND parent) {
  RECT client;
  GetClientRect(parent, &client);
  const POINT place = CanvasPlace(client.right, client.bottom);
  DragMode = kNoDrag;
  PhotoSelected = FALSE;
  NewTextPoint = {0, 0};
  CanvasWindow = CreateWindowA(kCanvasClass, nullptr, WS_CHILD | WS_VISIBLE, place.x, place.y,
                               static_cast<int>(Card.width), static_cast<int>(Card.height), parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCanvasId)), AppInstance, nullptr);
  if (CanvasWindow) {
    ShowWindow(CanvasWindow, SW_SHOW);
    UpdateWindow(CanvasWindow);
  }
}

void LayoutCanvas() {
  if (!CanvasWindow || !MainWindow) return;
  RECT client;
  GetClientRect(MainWindow, &client);
  const POINT place = CanvasPlace(client.right, client.bottom);
  MoveWindow(CanvasWindow, place.x, place.y, static_cast<int>(Card.width), static_cast<int>(Card.height), TRUE);
  // The shadow and the frame around the card follow it.
  InvalidateRect(MainWindow, nullptr, TRUE);
}

// UpdateWindow paints before returning, so the caller can rely on the new picture being on screen.
void RepaintCanvas() {
  if (!CanvasWindow) return;
  InvalidateRect(CanvasWindow, nullptr, FALSE);
  UpdateWindow(CanvasWindow);
}

BOOL IsPhotoSelected() { return PhotoSelected; }

void PaintCanvas(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  // A card without a photo composes like one with a 24-bit photo: frame over
  // wallpaper, and the placeholder in the photo's place.
  const int bits = Card.photoImage ? Card.photoDesc.bitsPerPixel : 24;
  switch (bits) {
    case 1: ComposeScreen1(window, dc, &Card); break;
    case 8: ComposeScreen8(window, dc, &Card); break;
    case 24: ComposeScreen24(window, dc, &Card); break;
    default: break;
  }
  DrawAllFields(dc);
  // Selections come last, because they invert the finished picture. The paint DC is clipped to the
  // invalid area, so pixels outside it, which still carry their outline, are not inverted a second
  // time.
  if (PhotoSelected) {
    XorFrame(dc, &Card.photoRect);
    InvertCornerHandles(dc, &Card.photoRect);
  } else if (SelectedField != kNoField) {
    XorFrame(dc, &CurrentField.rect);
  }
  EndPaint(window, &paint);
}

// Returns 1 to 4 for the corners top left, bottom left, top right and bottom right, 5 to 8 for
// left, right, top and bottom, 99 inside and 0 for a miss. Corners are tested first, since they
// also lie on edges. A corner at x = 100 takes 95 to 104.
int HitTestFrame(const RECT* rect, int x, int y) {
  const POINT corners[4] = {{rect->left, rect->top}, {rect->left, rect->bottom}, {rect->right, rect->top},
                            {rect->right, rect->bottom}};
  for (int i = 0; i < 4; ++i) {
    const POINT c = corners[i];
    if (c.x - kHandleMargin <= x && x < c.x + kHandleMargin && c.y - kHandleMargin <= y && y < c.y + kHandleMargin) {
      return i + 1;
    }
  }
  if (std::abs(x - rect->left) < kHandleMargin) return 5;
  if (std::abs(x - rect->right) < kHandleMargin) return 6;
  if (std::abs(y - rect->top) < kHandleMargin) return 7;
  if (std::abs(y - rect->bottom) < kHandleMargin) return 8;
  return Inside(*rect, x, y) ? 99 : 0;
}

void OnCanvasMouse(HWND window, UINT message, WPARAM, int x, int y) {
  switch (message) {
    case WM_LBUTTONDOWN:
      OnPress(window, x, y);
      break;
    case WM_MOUSEMOVE:
      if (DragMode == kNoDrag) {
        OnIdleMove(x, y);
      } else {
        OnDragStep(x, y);
      }
      break;
    case WM_LBUTTONUP:
      OnRelease();
      break;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick(x, y);
      break;
    default:
      break;
  }
}

// Mode 1 clears the photo's selection, 2 the field's, and other values both. The marks are removed
// by inverting them again, so they must be on screen when this is called.
void ClearSelection(int mode) {
  if (mode != 2 && PhotoSelected) {
    Handles(Card.photoRect);
    Outline(Card.photoRect);
    PhotoSelected = FALSE;
  }
  if (mode != 1 && SelectedField != kNoField) {
    Outline(CurrentField.rect);
    SelectedField = kNoField;
  }
}

LRESULT CALLBACK CanvasWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  FinishPhotoSaveBefore(message);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDBLCLK:
      // The sign must be kept: with the mouse captured, a drag beyond the left or top edge gives
      // negative positions.
      OnCanvasMouse(window, message, wParam, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      return 0;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_SETCURSOR:
      // The default handling that follows sets the class arrow, and the mouse move after it lets
      // OnIdleMove choose the proper shape. Neither interferes in a drag, when the capture stops
      // this message.
      SetStatusText(window, IDS_CANVAS_STATUS, TRUE);
      break;
    case WM_SETFOCUS:
      // A click on the card would otherwise take the keyboard from the text dialog; sending the
      // focus back lets typing go on.
      if (TextSetupDialog) SetFocus(GetDlgItem(TextSetupDialog, IDC_TEXT_EDIT));
      return 0;
    case WM_PAINT:
      PaintCanvas(window);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
