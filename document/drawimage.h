// The picture frame of a page: a turnable frame that shows one picture, a
// raster file or a Windows metafile, through a picture source. The document
// stores only the picture's name and placement; the picture is opened again
// from the metafile pack or from disk whenever the frame is read. One class
// serves clip art, page backdrops, page frames and imported pictures, told
// apart by the frame kind; on label sheets a picture can be a locked cell.
#pragma once

#include "graphobj.h"
#include "imaging.h"
#include "picture.h"

// Roles of a picture frame.
enum FrameKind : int { kFrameClipArt = 0, kFrameBackdrop = 1, kFramePageFrame = 2, kFrameImport = 3 };
// Purposes of a picture besides an ordinary one.
enum PictureKind : int { kPictureDate = 5, kPictureCalendarGrid = 6 };
// Shapes of a label cell (the rectangle object's kinds).
constexpr int kLabelCellShapeCount = 3;  // 0 rectangle, 1 round rectangle, 2 ellipse

// The format code of metafile pictures.
constexpr int MetaFileFormatCode = IMG_FORMAT_WMF;

// The imaging library's file information; the frame reads only its format code.
typedef ImgFileInfo ImageSourceInfo;

// The metafile pack of the program folder.
extern const char kMetaPackData[];   // "PACKCWM.DAT"
extern const char kMetaPackIndex[];  // "CWMIDX.DAT"

// FALSE for a name that reaches a device rather than a file: the device
// namespace ("\\.\", "\\?\") or a reserved device name (CON, NUL, COM1, ...)
// as the file name. Names read from documents and settings pass here first.
BOOL IsOpenablePictureName(LPCSTR lpszName);

// How a picture name is opened: 1 when a source can be made (the info's format
// code then says which), 0 for an empty name, a negative imaging-library code
// otherwise (-10 when no such file exists). A name that is neither a member of
// the metafile pack nor an existing file is replaced by the program folder's
// file of the same file name, whether or not that exists.
int ResolveImageName(CString& name, ImageSourceInfo* pInfo);
// TRUE for a file that starts with a placeable metafile header with a sound
// checksum; the info's format code then becomes the metafile code.
BOOL IsPlaceableMetafile(LPCSTR lpszPath, ImageSourceInfo* pInfo);
// A loaded source for a resolved name, or NULL. A metafile holding text or
// bitmaps is given to the raster source instead.
CImage* CreateImageSource(CString& name, ImageSourceInfo* pInfo, int nLoadOption, BOOL bCacheable);

// The folder a chosen file lies in: the path up to its file name, without the
// backslash unless the folder is a drive root (C:\PIC\A.BMP gives C:\PIC,
// C:\A.BMP gives C:\).
CString ImportFolderOf(const CString& path, int nFileOffset);

class CDrawImage : public CGraphObj, public CPictureObj {
  DECLARE_SERIAL(CDrawImage)
 public:
  CDrawImage();
  CDrawImage(const RECT* pRect, BOOL bLabelCell, int nCellShape);
  // Opens the picture at once without keeping its name: callers that keep the
  // object set m_strName themselves; previews and thumbnails use it as it is.
  CDrawImage(const RECT* pRect, const CString& name, int nLoadOption, BOOL bLabelCell, int nCellShape,
             BOOL bCacheable);
  ~CDrawImage() override;

  // The record: version 3, or 4 with the label fields for a label cell. A
  // picture that cannot be opened leaves an empty frame that keeps its name.
  void Serialize(CArchive& ar) override;
  void Draw(CDC* pDC, CDtpViewBase* pView, BOOL bFlag) override;
  // Resizing by a handle; corner handles keep the proportions the frame had
  // when the drag began. Backdrops, page frames and label cells refuse it.
  void MoveHandleTo(int nHandle, CPoint point, CDtpViewBase* pView) override;
  // The picture chooser: the gallery or file dialog of the frame kind; TRUE
  // when a picture was chosen and applied.
  BOOL OnOpen(CDtpViewBase* pView, BOOL bNewObject) override;
  void CopyAttributes(CDtpObj* pOther) override;
  CDtpObj* Clone(CDtpPage* pPage) override;
  void InvalidateMove(CDtpViewBase* pView, BOOL bResized) override;
  BOOL IsLocked() override { return m_bLabelCell; }
  // The picture turns in place: a horizontal mirror is a vertical flip plus a half turn.
  void Mirror(POINT centre, BOOL bHorizontal) override;
  void DrawPlaceholder(CDC* pDC) override;

  // CPictureObj
  int GetFrameKind() const override { return m_nFrameKind; }
  BOOL HitTestPicture(POINT point) override;
  BOOL IsLabelCell() const override { return m_bLabelCell; }
  // A locked cell of the shape, outlined in silver; a chosen picture no
  // longer starts the clip-art gallery with the ratio kept.
  void SetLabelCell(int nCellShape) override;
  void ClearLabelCell() override { m_bLabelCell = FALSE; }

  // The picture turned and clipped to the frame; alignment 0..8 places a
  // picture that keeps its proportions (stretch off).
  virtual void DrawEx(CDC* pDC, CDtpViewBase* pView, BOOL bFlag, int nAlignment, BOOL bStretch);
  // Puts the named file into the frame, which keeps its centre and takes the
  // picture's proportions inside its old size. FALSE, and nothing changed, when
  // the file cannot be opened.
  virtual BOOL ImportPicture(const CString& name);

  // Galleries, thumbnails and previews: the picture alone, unturned.
  void DrawPreview(CDC* pDC, RECT* pRect, BOOL bStretch, int nAlignment);
  BOOL HitTestPicture(RECT* pRect, POINT* pPoint);
  static CImage* DuplicateImage(CImage* pSource);
  BOOL HasRasterSource() const;
  // What undoing a picture change puts back besides the attributes: the frame
  // the picture was shown in.
  void TakeFrameFrom(const CDrawImage& other);
  // A label picture's own fit setting (1 fills the cell, 0 keeps the
  // proportions), which decides how its raster picture is stretched; -1 here.
  virtual int LabelFit() const { return -1; }

  int m_nFrameKind;
  BOOL m_bGeometryChanged;
  int m_nRecordVersion;
  int m_nCellShape;
  BOOL m_bLabelCell;
  BOOL m_bMirrored;
  BOOL m_bFlipped;
  CImage* m_pImage;  // owned; NULL for an empty frame
  CString m_strName;
  CString m_strCategory;
  int m_nPictureKind;
  int m_nLoadOption;
  BOOL m_bFit;
  int m_nFilterIndex;
  // Caches of the turned outline, never stored.
  POINT m_outline[4];
  CRect m_rectOutlineBounds;
  CRect m_rectCached;
  int m_nCachedAngle;

 protected:
  void InitFields(BOOL bLabelCell, int nCellShape);
  void ClearCaches();
  // The new source of a chosen picture: mirror and flip follow the picture
  // when it is the same one again, and are dropped for another picture.
  void ReapplyPicture(const CString& oldName);
  // The frame reshaped to the picture's proportions, its top-left corner kept.
  void FitFrameToPicture();
  // The frame shows pSource from now on: the old picture is repainted away and
  // deleted, the frame fitted to the new one first when bFit.
  void TakeChosenPicture(CImage* pSource, BOOL bFit);
  // The three choosers behind OnOpen.
  BOOL ChooseBackdrop(CDtpViewBase* pView, BOOL bNewObject);
  BOOL ChooseClipArt(CDtpViewBase* pView, BOOL bNewObject);
  BOOL ChooseImportFile(CDtpViewBase* pView, BOOL bNewObject);
  // Copies what Clone and CopyAttributes share.
  void CopyPictureFields(const CDrawImage& src);
  // A new object made by Clone takes this picture's fields (the import filter
  // index stays its own).
  void FillClone(CDrawImage* pClone);
};

// The empty month grid a calendar-grid frame shows while it has no picture.
void DrawEmptyMonthGrid(CDC* pDC, const RECT& rect);
