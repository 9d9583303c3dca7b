// The card's pictures: wallpaper, stamp, frame and photo.
#include "fieldlist.h"
#include "glenvo.h"

void FreeElementImages() {
  for (HGLOBAL* block : {&Card.wallpaperImage, &Card.stampImage, &Card.stampMaskImage, &Card.photoImage,
                         &Card.frameImage, &Card.frameMaskImage}) {
    if (*block) GlobalFree(*block);
    *block = nullptr;
  }
  if (Card.photoDesc.palette) DeleteObject(Card.photoDesc.palette);
  Card.photoDesc.palette = nullptr;
}

// Loading pictures from files goes through the image plug-ins, which the
// composer does not host yet: a card keeps the pictures its file holds, and a
// picture offered as the photo is not taken.
void ReloadElementImages() {}

BOOL LoadPhoto(const char*) { return FALSE; }

BOOL ImportPictureAsPhoto(const char*, BOOL* isPicture) {
  *isPicture = FALSE;
  return FALSE;
}
