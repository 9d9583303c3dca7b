// The picture sources of picture frames. A frame never paints pixels itself:
// it owns one source and asks it to prepare the picture for the frame's size,
// angle and flip, then to paint it into a rectangle.
#pragma once

#include "framework.h"

// Placement of a picture that keeps its proportions inside a larger rectangle.
enum PictureAlignment : int {
  kAlignTopLeft = 0, kAlignTopCentre, kAlignTopRight,
  kAlignMiddleLeft, kAlignCentre, kAlignMiddleRight,
  kAlignBottomLeft, kAlignBottomCentre, kAlignBottomRight
};

class CImage : public CObject {
  DECLARE_DYNAMIC(CImage)
 public:
  ~CImage() override = default;
  // Pictures are never archived: the frame stores the picture's name.
  void Serialize(CArchive&) override {}

  virtual void DrawAligned(CDC* pDC, RECT* pRect, int nAlignment) {}
  virtual void Draw(CDC* pDC, RECT* pRect) {}
  // Degrees, counterclockwise.
  virtual void SetRotation(int nDegrees) {}
  virtual void SetDisplaySize(RECT* pRect) {}
  virtual void ToggleFlip() {}
  virtual BOOL IsLoaded() { return TRUE; }
  virtual void SetStretch(BOOL bStretch) {}
  virtual int GetWidth() { return 0; }
  virtual int GetHeight() { return 0; }
  // Whether a click at the point of a picture painted into the rectangle hits it.
  virtual BOOL HitTestPixel(RECT* pRect, POINT* pPoint) { return TRUE; }

 protected:
  CImage() = default;
};

// The placement of a w x h picture inside rect (modified in place) by the alignment.
void AlignPictureRect(RECT* pRect, int nWidth, int nHeight, int nAlignment);
