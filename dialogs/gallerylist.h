// The picture list of the clip-art and backdrop galleries: an owner-drawn,
// multi-column list box whose cells show an 80 x 80 thumbnail over a caption.
// A thumbnail comes from a ready preview bitmap, the packed bitmap library or
// the picture file itself; for imported pictures the list makes a small
// preview file once and reads it from then on.
#pragma once

#include "framework.h"

// What a gallery tells its list at drawing time.
class CGalleryOwner {
 public:
  virtual ~CGalleryOwner() = default;
  // The category shown (a configuration-file section name).
  virtual CString GalleryCategory() const = 0;
  // The picture file or pack member of an item; FALSE for an item without one.
  virtual BOOL GalleryItemPath(int nItem, CString& path) const = 0;
  // The gallery's Shading toggle: thumbnails are lightened by a dot pattern.
  virtual BOOL GalleryShading() const = 0;
  // Backdrops fill the thumbnail square; clip art keeps its own size.
  virtual BOOL GalleryFillsThumbnails() const = 0;
};

// The preview bitmap name of a picture: upper case, with the file name's
// extension (from its first dot) replaced by ".BMP", or ".BMP" appended.
CString GalleryPreviewName(const CString& path);
// Makes the small preview of an imported picture: at most 80 x 80 with its
// proportions, 8 bits per pixel, as a BMP file. FALSE when the picture cannot
// be read (GIF pictures are not read) or the file cannot be written.
BOOL MakeImportPreview(LPCSTR lpszPicture, LPCSTR lpszPreview);

class CGalleryList : public CListBox {
 public:
  CGalleryList() = default;
  ~CGalleryList() override;

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  // Item heights and column widths are set by the galleries.
  void MeasureItem(LPMEASUREITEMSTRUCT) override {}
};
