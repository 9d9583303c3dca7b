// The card's pictures: wallpaper, stamp, frame and photo, each loaded from a
// picture file into the current card, checked for its depth and placed.
//
// A loader replaces the card's picture only once the new one is read and
// checked, so a file that cannot be had leaves the card as it was.
#include <algorithm>
#include <cstring>

#include "compositor.h"
#include "fieldlist.h"
#include "glenvo.h"
#include "imagefile.h"
#include "resource.h"
#include "thumbs.h"

namespace {

constexpr int kPhotoInset = 30;

const char kPhotoDepthMessage[] = "The photo must be ture color!, please try again";

void Refused(HWND owner, const char* text) { MessageBoxA(owner, text, "Vimble! Glenvo", MB_OK); }

void FreePicture(HGLOBAL* block, ImageDesc* desc = nullptr) {
  if (*block) GlobalFree(*block);
  *block = nullptr;
  if (desc && desc->palette) DeleteObject(desc->palette);
  if (desc) desc->palette = nullptr;
}

// A path the card's 256-byte path fields can hold.
bool FitsPathField(const char* path) { return path && std::strlen(path) < 256; }

void Repaint(HWND owner, const RECT& rect, int grow) {
  if (!owner || !CanvasWindow) return;
  RECT grown = rect;
  InflateRect(&grown, grow, grow);
  InvalidateRect(CanvasWindow, &grown, FALSE);
}

// Reads a picture file top row first, as the loaders keep them.
HGLOBAL ReadElement(HWND readerOwner, const char* path, ImageDesc* desc) {
  if (!FitsPathField(path)) return nullptr;
  *desc = {};
  return ReadImageFile(readerOwner, path, desc, TRUE, FALSE);
}

}  // namespace

void FreeElementImages() {
  for (HGLOBAL* block : {&Card.wallpaperImage, &Card.stampImage, &Card.stampMaskImage, &Card.photoImage,
                         &Card.frameImage, &Card.frameMaskImage}) {
    if (*block) GlobalFree(*block);
    *block = nullptr;
  }
  if (Card.photoDesc.palette) DeleteObject(Card.photoDesc.palette);
  Card.photoDesc.palette = nullptr;
}

void FitRectKeepAspect(const ImageDesc* picture, RECT* result, LONG left, LONG top, LONG right, LONG bottom) {
  const LONG rw = right - left + 1, rh = bottom - top + 1;
  *result = {left, top, right, bottom};
  // An area of no size or a picture of no size has no aspect to keep.
  if (rw <= 0 || rh <= 0 || picture->width == 0 || picture->height == 0) return;
  const float sx = static_cast<float>(picture->width) / static_cast<float>(rw);
  const float sy = static_cast<float>(picture->height) / static_cast<float>(rh);
  if (sx > sy) {
    const float height = static_cast<float>(picture->height) / sx;
    result->top = top + static_cast<LONG>((static_cast<float>(rh) - height) / 2);
    result->bottom = result->top + static_cast<LONG>(height);
  } else {
    const float width = static_cast<float>(picture->width) / sy;
    result->left = left + static_cast<LONG>((static_cast<float>(rw) - width) / 2);
    result->right = result->left + static_cast<LONG>(width);
  }
}

void TileWallpaper(uint8_t* outRows, size_t outStride, uint32_t width, uint32_t height, const uint8_t* tile,
                   const ImageDesc& tileDesc, bool bottomFirst) {
  const size_t tileRowBytes = static_cast<size_t>(tileDesc.width) * 3;
  const size_t cardRowBytes = static_cast<size_t>(width) * 3;
  if (tileRowBytes == 0 || tileDesc.height == 0) return;
  for (uint32_t k = 0; k < height; ++k) {  // k counts card rows from the bottom
    const uint8_t* tileRow = tile + static_cast<size_t>(tileDesc.height - 1 - k % tileDesc.height) * tileDesc.bytesPerLine;
    uint8_t* row = outRows + (bottomFirst ? k : height - 1 - k) * outStride;
    for (size_t x = 0; x < cardRowBytes; x += tileRowBytes) {
      std::memcpy(row + x, tileRow, std::min(tileRowBytes, cardRowBytes - x));
    }
  }
}

namespace {

// The photo slot takes a picture (rows top first) with the path of its file,
// fitted into the frame.
void TakePhoto(HWND owner, const char* path, HGLOBAL picture, const ImageDesc& desc) {
  FreePicture(&Card.photoImage, &Card.photoDesc);
  lstrcpynA(Card.photoPath, path, sizeof Card.photoPath);
  Card.photoImage = picture;
  Card.photoDesc = desc;
  const RECT& frame = Card.frameRect;
  FitRectKeepAspect(&desc, &Card.photoRect, frame.left + kPhotoInset, frame.top + kPhotoInset,
                    frame.right - kPhotoInset, frame.bottom - kPhotoInset);
  Repaint(owner, Card.frameRect, 5);
}

}  // namespace

BOOL LoadPhoto(HWND owner, const char* path) {
  ImageDesc desc;
  HGLOBAL picture = ReadElement(owner, path, &desc);
  if (!picture) return FALSE;
  if (desc.bitsPerPixel != 1 && desc.bitsPerPixel != 8 && desc.bitsPerPixel != 24) {
    FreePicture(&picture, &desc);
    Refused(owner, kPhotoDepthMessage);
    return FALSE;
  }
  TakePhoto(owner, path, picture, desc);
  return TRUE;
}

BOOL LoadStamp(HWND owner, const char* path) {
  ImageDesc desc;
  HGLOBAL picture = ReadElement(MainWindow, path, &desc);
  if (!picture) return FALSE;
  if (desc.bitsPerPixel != 24) {
    FreePicture(&picture, &desc);
    Refused(owner, kPhotoDepthMessage);
    return FALSE;
  }
  FreePicture(&Card.stampImage);
  lstrcpynA(Card.stampPath, path, sizeof Card.stampPath);
  Card.stampDesc = desc;
  Card.stampImage = picture;
  Repaint(owner, Card.stampRect, 16);
  RECT& stamp = Card.stampRect;
  const LONG cx = (stamp.left + stamp.right) / 2, cy = (stamp.top + stamp.bottom) / 2;
  stamp.left = cx - desc.width / 2;
  stamp.top = cy - desc.height / 2;
  stamp.right = stamp.left + desc.width;
  stamp.bottom = stamp.top + desc.height;
  ClampRectToCard(&stamp);
  Repaint(owner, stamp, 16);
  return TRUE;
}

void ApplyStampMaskRule() {
  FreePicture(&Card.stampMaskImage);
  Card.stampMaskImage = LoadResourceMask(StampMaskResourceFor(Card.stampRect), &Card.stampMaskDesc);
}

BOOL LoadFrame(HWND owner, const char* path, BOOL fitPhoto) {
  ImageDesc desc;
  HGLOBAL picture = ReadElement(owner, path, &desc);
  if (!picture) return FALSE;
  if (desc.bitsPerPixel != 32) {
    FreePicture(&picture, &desc);
    Refused(owner, "The Frame must be ture color!, please try again");
    return FALSE;
  }
  const int width = desc.width, height = desc.height;
  ImageDesc frameDesc = desc, maskDesc = desc;
  frameDesc.bytesPerLine = static_cast<uint16_t>((width * 3 + 3) & ~3);
  frameDesc.bitsPerPixel = 24;
  frameDesc.palette = nullptr;
  maskDesc.bytesPerLine = static_cast<uint16_t>((width + 7) & ~7);
  maskDesc.bitsPerPixel = 8;
  maskDesc.palette = nullptr;
  HGLOBAL frame = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ImageBlockSize(frameDesc));
  HGLOBAL mask = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ImageBlockSize(maskDesc));
  const auto* source = static_cast<const uint8_t*>(GlobalLock(picture));
  auto* colours = frame ? static_cast<uint8_t*>(GlobalLock(frame)) : nullptr;
  auto* weights = mask ? static_cast<uint8_t*>(GlobalLock(mask)) : nullptr;
  const bool split = source && colours && weights;
  if (split) {
    for (int r = 0; r < height; ++r) {
      const uint8_t* in = source + static_cast<size_t>(r) * desc.bytesPerLine;
      uint8_t* out = colours + static_cast<size_t>(r) * frameDesc.bytesPerLine;
      uint8_t* alpha = weights + static_cast<size_t>(r) * maskDesc.bytesPerLine;
      for (int c = 0; c < width; ++c) {
        std::memcpy(out + c * 3, in + c * 4, 3);
        alpha[c] = in[c * 4 + 3];
      }
    }
  }
  if (source) GlobalUnlock(picture);
  if (colours) GlobalUnlock(frame);
  if (weights) GlobalUnlock(mask);
  FreePicture(&picture, &desc);
  if (!split) {
    // Out of memory: the card keeps the frame it had.
    if (frame) GlobalFree(frame);
    if (mask) GlobalFree(mask);
    return FALSE;
  }
  FreePicture(&Card.frameImage);
  FreePicture(&Card.frameMaskImage);
  lstrcpynA(Card.framePath, path, sizeof Card.framePath);
  Card.frameImage = frame;
  Card.frameMaskImage = mask;
  Card.frameDesc = frameDesc;
  Card.frameMaskDesc = maskDesc;

  RECT& rect = Card.frameRect;
  const LONG dx = (width - (rect.right - rect.left + 1)) / 2;
  const LONG dy = (height - (rect.bottom - rect.top + 1)) / 2;
  Repaint(owner, rect, 5);
  rect.left -= dx;
  rect.top -= dy;
  rect.right = rect.left + width - 1;
  rect.bottom = rect.top + height - 1;
  // The frame goes onto the card before the photo is fitted into it, so that
  // the photo ends inside the frame where it shows.
  ClampRectToCard(&rect);
  if (fitPhoto) {
    FitRectKeepAspect(&Card.photoDesc, &Card.photoRect, rect.left + kPhotoInset, rect.top + kPhotoInset,
                      rect.right - kPhotoInset, rect.bottom - kPhotoInset);
  }
  Repaint(owner, rect, 0);
  return TRUE;
}

BOOL LoadWallpaper(HWND owner, const char* path) {
  ImageDesc tileDesc;
  HGLOBAL tile = ReadElement(MainWindow, path, &tileDesc);
  if (!tile) return FALSE;
  if (tileDesc.bitsPerPixel != 24) {
    FreePicture(&tile, &tileDesc);
    Refused(owner, "The wallpaper must be ture color!, please try again");
    return FALSE;
  }
  const size_t stride = CanvasStride(Card.width);
  const size_t size = stride * Card.height;
  HGLOBAL background = Card.wallpaperImage;
  if (!background || GlobalSize(background) < size) {
    background = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size ? size : 1);
  }
  auto* rows = background ? static_cast<uint8_t*>(GlobalLock(background)) : nullptr;
  const auto* tileRows = static_cast<const uint8_t*>(GlobalLock(tile));
  if (rows && tileRows) TileWallpaper(rows, stride, Card.width, Card.height, tileRows, tileDesc, false);
  if (tileRows) GlobalUnlock(tile);
  if (rows) GlobalUnlock(background);
  FreePicture(&tile);
  if (!rows || !tileRows) {
    if (background && background != Card.wallpaperImage) GlobalFree(background);
    if (tileDesc.palette) DeleteObject(tileDesc.palette);
    return FALSE;
  }
  if (background != Card.wallpaperImage) FreePicture(&Card.wallpaperImage);
  Card.wallpaperImage = background;
  if (Card.wallpaperTile.palette) DeleteObject(Card.wallpaperTile.palette);
  lstrcpynA(Card.wallpaperPath, path, sizeof Card.wallpaperPath);
  Card.wallpaperTile = tileDesc;
  if (owner && CanvasWindow) InvalidateRect(CanvasWindow, nullptr, FALSE);
  return TRUE;
}

// A card file either carries its pictures or names them. Every picture the card
// lacks after reading comes from its path: all of them for a file that names
// them, and those a card was saved without while their files could not be had.
void ReloadElementImages() {
  if (!Card.wallpaperImage && Card.wallpaperPath[0]) LoadWallpaper(nullptr, Card.wallpaperPath);
  if (!Card.stampImage && Card.stampPath[0] && LoadStamp(nullptr, Card.stampPath)) ApplyStampMaskRule();
  if (!Card.photoImage && Card.photoPath[0]) LoadPhoto(nullptr, Card.photoPath);
  if (!Card.frameImage && Card.framePath[0]) LoadFrame(nullptr, Card.framePath, FALSE);
}

namespace {

// A photo taken from outside whose file is still to be written. The card shows
// it as soon as it is read; its file is written when the composer next has
// nothing to do, or before anything acts on the card, so that the user does
// not wait for the encoder to see the photo. Until the file is written the
// photo the card had before is kept, to go back to when the file cannot be
// written.
struct PendingPhoto {
  bool pending = false;
  char name[256] = "";
  HGLOBAL picture = nullptr;  // the card's photo, rows top row first
  ImageDesc desc = {};        // its descriptor (the palette is the card's)
  HGLOBAL earlier = nullptr;  // the card's photo before, with all that placed it
  ImageDesc earlierDesc = {};
  char earlierPath[sizeof Card.photoPath] = "";
  RECT earlierRect = {};
  int earlierModified = 0;
};

PendingPhoto Pending;

// The photo file of a depth: TIFF for 1 bit a pixel, BMP for 8, JPEG for 24.
int PhotoFileType(int bits) { return bits == 1 ? kTiffType : bits == 8 ? kBmpType : kJpegType; }

// The card goes back to the photo it had before the one whose file could not
// be written.
void RestoreEarlierPhoto() {
  FreePicture(&Card.photoImage, &Card.photoDesc);
  Card.photoImage = Pending.earlier;
  Card.photoDesc = Pending.earlierDesc;
  lstrcpynA(Card.photoPath, Pending.earlierPath, sizeof Card.photoPath);
  Card.photoRect = Pending.earlierRect;
  cardModified = Pending.earlierModified;
  Pending.earlier = nullptr;
  Pending.earlierDesc.palette = nullptr;
  Repaint(CanvasWindow, Card.frameRect, 5);
}

}  // namespace

BOOL PhotoSavePending() { return Pending.pending ? TRUE : FALSE; }

BOOL FinishPhotoSave() {
  if (!Pending.pending) return TRUE;
  Pending.pending = false;
  // Everything that replaces or frees the card's photo finishes this save
  // first, so the card's photo is still the one to be written.
  const bool ours = Card.photoImage == Pending.picture;
  const size_t size = ImageBlockSize(Pending.desc);
  BOOL saved = FALSE;
  if (ours && size != 0 && GlobalSize(Pending.picture) >= size) {
    // The plug-ins take rows bottom row first.
    FlipRows(Pending.picture, Pending.desc.bytesPerLine, Pending.desc.height);
    const int bits = Pending.desc.bitsPerPixel;
    saved = SaveImageFile(Pending.name, PhotoFileType(bits), bits == 1 ? 4 : 0, &Pending.desc, Pending.picture);
    FlipRows(Pending.picture, Pending.desc.bytesPerLine, Pending.desc.height);
  }
  Pending.picture = nullptr;
  if (saved) {
    FreePicture(&Pending.earlier, &Pending.earlierDesc);
    return TRUE;
  }
  ShowMessageId(MainWindow, IDS_CANNOT_CREATE, Pending.name, MB_ICONHAND);
  if (ours) RestoreEarlierPhoto();
  FreePicture(&Pending.earlier, &Pending.earlierDesc);
  return FALSE;
}

void FinishPhotoSaveBefore(UINT message) {
  switch (message) {
    case WM_COMMAND:
    case WM_CLOSE:
    case WM_DESTROY:
    case WM_QUERYENDSESSION:
    case WM_ENDSESSION:
    case WM_DROPFILES:
    case WM_OPEN_COMMAND_LINE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_CHAR:
      FinishPhotoSave();
      break;
    default:
      break;
  }
}

int KeepAsPhoto(const char* path, char* name) {
  name[0] = '\0';
  // A photo taken before is written first, in the order they came.
  FinishPhotoSave();
  ImageDesc desc = {};
  // Rows bottom row first, as the plug-ins give them and take them back.
  HGLOBAL picture = ReadImageFile(MainWindow, path, &desc, TRUE, TRUE);
  const int bits = desc.bitsPerPixel;
  if (!picture || (bits != 24 && bits != 8 && bits != 1)) {
    FreePicture(&picture, &desc);
    return kPhotoUnread;
  }
  const size_t size = ImageBlockSize(desc);
  if (size == 0 || GlobalSize(picture) < size || !MakeTempImageName(name, bits)) {
    FreePicture(&picture, &desc);
    ShowMessageId(MainWindow, IDS_CANNOT_CREATE, name[0] ? name : Settings.photoPath, MB_ICONHAND);
    name[0] = '\0';
    return kPhotoUnsaved;
  }
  // The card takes the rows read as the photo of the file to be written:
  // reading that file back would only decode the same picture again. For the
  // same reason the photo list that shows the new file gets its thumbnail
  // from these rows.
  if (DeskMode == kDeskPhotos) RecordThumbnail(name, &desc, picture, kThumbPhoto);
  FlipRows(picture, desc.bytesPerLine, desc.height);
  desc.fileType = static_cast<uint8_t>(PluginIndexFromExt(name));
  Pending.earlier = Card.photoImage;
  Pending.earlierDesc = Card.photoDesc;
  lstrcpynA(Pending.earlierPath, Card.photoPath, sizeof Pending.earlierPath);
  Pending.earlierRect = Card.photoRect;
  Pending.earlierModified = cardModified;
  Card.photoImage = nullptr;
  Card.photoDesc.palette = nullptr;
  TakePhoto(CanvasWindow, name, picture, desc);
  lstrcpynA(Pending.name, name, sizeof Pending.name);
  Pending.picture = picture;
  Pending.desc = desc;
  Pending.pending = true;
  return kPhotoKept;
}

BOOL ImportPictureAsPhoto(const char* path, BOOL* isPicture) {
  *isPicture = FALSE;
  if (!IsImageFile(path)) return FALSE;
  *isPicture = TRUE;
  char name[256];
  const int kept = KeepAsPhoto(path, name);
  if (kept == kPhotoUnread) MessageBoxA(MainWindow, "Could not read the imported image file!", "Vimble! Glenvo", MB_OK);
  CommandLinePath[0] = '\0';
  if (kept != kPhotoKept) return FALSE;
  cardModified = 1;
  return TRUE;
}
