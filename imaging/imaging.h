// The editor's raster imaging library: bitmaps, file formats, transforms,
// palettes and painting. Results are 1 for success or a negative error code
// (IMG_ERR_*); LoadImagingErrorText turns a code into the user's message.
#pragma once

#include <windows.h>

#include <string>

// Result codes. The texts live in the string table of imaging.rc.
enum {
  IMG_SUCCESS = 1,
  IMG_ERR_NO_MEMORY = -1,
  IMG_ERR_INVALID_BITMAP = -2,
  IMG_ERR_SEEK = -4,
  IMG_ERR_WRITE = -5,
  IMG_ERR_READ = -7,
  IMG_ERR_INVALID_FILENAME = -8,
  IMG_ERR_FORMAT = -9,
  IMG_ERR_FILE_NOT_FOUND = -10,
  IMG_ERR_INVALID_SIZE = -11,
  IMG_ERR_SUBTYPE = -12,
  IMG_ERR_INVALID_PARAMETER = -13,
  IMG_ERR_OPEN = -14,
  IMG_ERR_COMPRESSION = -15,
  IMG_ERR_NOT_AVAILABLE = -16,
  IMG_ERR_QFACTOR = -21,
  IMG_ERR_INVALID_COMPRESSION = -23,
  IMG_ERR_BITS_PER_PIXEL = -27,
};

// File format codes.
enum {
  IMG_FORMAT_PCX = 1,
  IMG_FORMAT_GIF = 2,   // recognised, never loaded
  IMG_FORMAT_TIFF = 3,
  IMG_FORMAT_TGA = 4,
  IMG_FORMAT_BMP = 6,
  IMG_FORMAT_JPEG = 10,
  IMG_FORMAT_WMF = 15,  // placeable or plain Windows metafile, rendered to pixels
  IMG_FORMAT_EPS = 16,  // save only
};

// Flags of ImgResize and ImgRotate.
enum {
  IMG_RESIZE_SMOOTH = 2,     // area average when shrinking, linear when enlarging
  IMG_ROTATE_GROW = 1,       // the canvas grows to hold the whole turned picture
  IMG_ROTATE_SMOOTH = 2,     // bilinear sampling for angles off the right angles
};

// The one colour order the library keeps (rows bottom-up, blue-green-red, as in a DIB).
enum { IMG_ORDER_BGR = 1 };
// Point perspectives of ImgViewToBitmapPoint.
enum { IMG_VIEW_TOP_LEFT = 0 };

struct ImgPixelBlock;  // owned by the library; shared by every plain copy of a record

// A bitmap. Plain data: copying the record shares its pixels, and exactly one
// of the copies is handed to ImgFreeBitmap.
struct ImgBitmap {
  int Width;
  int Height;
  int BitsPerPixel;         // 1, 4, 8, 16 (5-5-5), 24 or 32
  int BytesPerLine;         // rows are DWORD aligned and stored bottom-up
  int ColorCount;           // palette entries in use (up to 256) for 1, 4 and 8 bits
  BOOL HasTransparentColor; // set by a loader that found transparency declared in the file
  COLORREF TransparentColor;
  ImgPixelBlock* Pixels;    // NULL: the record holds no pixels
};

struct ImgFileInfo {
  int Format;        // IMG_FORMAT_*
  int Width;
  int Height;
  int BitsPerPixel;  // depth the file stores, as one of the library's depths
  DWORD FileSize;
};

// Files. ImgLoadFile fills the record (an initialised one, or one freed
// before) with new pixels; bitsPerPixel 0 keeps the file's depth, 8 bits or
// less reduces the colours to a palette. ImgSaveFile writes through a temporary
// file beside the target, taking the next richer depth where the format lacks
// the one asked for; qFactor (JPEG only) is 2..255, lower is better, 0 = default.
int ImgGetFileInfo(const char* path, ImgFileInfo* info, UINT flags = 0, void* reserved = nullptr);
int ImgLoadFile(const char* path, ImgBitmap* bitmap, int bitsPerPixel, int order = IMG_ORDER_BGR,
                void* reserved = nullptr);
int ImgSaveFile(const char* path, const ImgBitmap* bitmap, int format, int bitsPerPixel, int qFactor,
                UINT flags = 0);

// Records.
int ImgInitBitmap(ImgBitmap* bitmap, int width, int height, int bitsPerPixel);
int ImgFreeBitmap(ImgBitmap* bitmap);
int ImgCopyBitmap(ImgBitmap* target, const ImgBitmap* source);
int ImgCopyToTemporary(const ImgBitmap* bitmap, ImgBitmap* temporary);
// Rebuilds bitmap from temporary (the temporary stays the caller's to free).
// flags 1: bring 16 and 32 bits to 24 for display; transparency is kept.
int ImgConvertBack(ImgBitmap* bitmap, int reserved, const ImgBitmap* temporary, int flags);
int ImgFromDeviceBitmap(HBITMAP deviceBitmap, ImgBitmap* bitmap, HPALETTE palette);

// Transforms, in place. Resize and rotate give the record new pixels and free
// its old ones: plain copies of it must not be used afterwards.
int ImgResize(ImgBitmap* bitmap, int width, int height, int flags);
int ImgFlip(ImgBitmap* bitmap);
int ImgRotate(ImgBitmap* bitmap, int hundredthsClockwise, int flags, COLORREF fill);
// Lightens every colour: 500 (the editor's Shading) moves each channel 60 % of
// the way toward white, x + 6 * (255 - x) / 10; amounts are 1..1000.
int ImgShade(ImgBitmap* bitmap, int amount);

// Palettes and painting.
int ImgGetFixedPalette(RGBQUAD* palette, int bitsPerPixel);
int ImgSetDisplayMode(int mode, int value);
void ImgGetDisplayMode(int* mode, int* value);
HPALETTE ImgCreatePaintPalette(HDC dc, const ImgBitmap* bitmap);
int ImgPaint(HDC dc, const ImgBitmap* bitmap, const RECT* source, const RECT* sourceClip,
             const RECT* destination, const RECT* destinationClip, DWORD rop);
int ImgPaintTransparent(HDC dc, const ImgBitmap* bitmap, const RECT* source,
                        const RECT* sourceClip, const RECT* destination,
                        const RECT* destinationClip, DWORD rop);

// Hit testing. Rows count from the top in the view, from the bottom in the bitmap.
int ImgHasTransparentColor(const ImgBitmap* bitmap);
int ImgViewToBitmapPoint(const ImgBitmap* bitmap, int viewPerspective, int* column, int* row);
int ImgIsPixelOpaque(const ImgBitmap* bitmap, int row, int column);

// Messages.
UINT ImagingErrorStringId(int code);
std::string LoadImagingErrorText(int code);

// Bitmaps whose pixels are allocated and not yet freed, and frees of a record
// whose pixels were already freed (or never allocated by the library).
int ImgLiveBitmapCount();
int ImgBadFreeCount();
