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

// The shared caches of the picture sources: a list of entries, each with a
// reference count, that lives from the first live source to the last.
inline void JoinSharedCache(CObList*& pCache, int& nLive) {
  if (pCache == nullptr) pCache = new CObList(10);
  ++nLive;
}

// A source leaves: the last one deletes every entry and the list; otherwise
// the entry it used (when any, found at its position) loses a reference and is
// deleted at none. Entries own their pictures, so each goes exactly once.
template <class Entry>
void LeaveSharedCache(CObList*& pCache, int& nLive, Entry* pEntry, POSITION at) {
  if (--nLive <= 0) {
    nLive = 0;
    if (pCache == nullptr) return;
    for (POSITION pos = pCache->GetHeadPosition(); pos != nullptr;) delete pCache->GetNext(pos);
    pCache->RemoveAll();
    delete pCache;
    pCache = nullptr;
  } else if (pEntry != nullptr && --pEntry->m_nRefCount <= 0) {
    pCache->RemoveAt(at);
    delete pEntry;
  }
}
