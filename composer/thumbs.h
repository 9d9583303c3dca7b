// Thumbnail cache: small 8-bit BMP pictures of templates, photos, frames and
// stamps, made once into the thumbnail folder and found again through the
// index file THUMBTAB.LIB in that folder.
#pragma once
#include <windows.h>

#include "card.h"

// Kinds of SaveThumbnail / MakeThumbDib / MakeThumbName. Kind 0 also says the
// source rows are top row first; every other kind means bottom row first.
enum ThumbKind : int {
  kThumbCard = 0,      // "~C" names
  kThumbPhoto = 1,     // "~P"
  kThumbFrame = 2,     // "~F"
  kThumbStamp = 3,     // "~S"
  kThumbInPlace = 99,  // rewrite the file named in the in/out argument
};

constexpr int kThumbMaxSide = 80;
constexpr int kThumbEntrySize = 513;
constexpr int kThumbIndexGrowth = 20;
constexpr int kThumbMaxEntries = 65520;

void LoadThumbIndex(const char* folder);
void SaveThumbIndex();
int ThumbIndexCount();
// 1 found (thumbPath gets up to 256 bytes), 0 not found.
int FindThumbnail(const char* sourcePath, char* thumbPath);
// A plain ".THM" file directly in the thumbnail folder.
BOOL IsThumbnailFilePath(const char* path);
// Index of the new entry, -1 when it cannot be kept.
int AddThumbEntry(const char* sourcePath, const char* thumbPath);
// thumbPath holds at least 256 bytes.
int SaveThumbnail(const ImageDesc* desc, HGLOBAL picture, char* thumbPath, int kind);
// The thumbnail of a picture file made from its rows at hand (bottom row
// first, as kinds 1 to 3 take them) and recorded in the index; a thumbnail the
// index cannot record is deleted again. 1 when recorded.
int RecordThumbnail(const char* sourcePath, const ImageDesc* desc, HGLOBAL picture, int kind);
int MakeThumbName(char* name, int kind);
int MakeTempImageName(char* name, int bitsPerPixel);
HGLOBAL MakeThumbDib(const ImageDesc* desc, HGLOBAL picture, int kind);
// The fixed thumbnail palette, RGBQUAD order.
const RGBQUAD* ThumbPalette();

// The thumbnail of a picture file for the desk lists: the one the index names
// (rewritten first when refresh is set), else one made now under a new name of
// the kind (photo, frame or stamp) and recorded. 1 with thumbPath filled, 0
// when none could be had.
int ThumbnailForImageFile(const char* sourcePath, int kind, BOOL refresh, char* thumbPath);
