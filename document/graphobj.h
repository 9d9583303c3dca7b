// The drawing object that turns: an angle in whole degrees and a rotation
// centre on top of the drawing-object base. Its outline is its rectangle turned
// by the angle about the rectangle's centre; handles, cursors, hit regions and
// repaint areas follow that outline.
#pragma once

#include "dtpobj.h"
#include "geometry.h"
#include "shapes.h"

// The view's Pattern/Line command, which opening a graphic object sends.
constexpr UINT kPatternLineCommand = 32788;

class CGraphObj : public CDtpObj, public CTurnableObj {
  DECLARE_SERIAL(CGraphObj)
 public:
  CGraphObj();
  explicit CGraphObj(const RECT* pRect);

  // The object record, then the type word and the angle's low 16 bits.
  void Serialize(CArchive& ar) override;
  // The rectangle filled and outlined with the styles, turned.
  void Draw(CDC* pDC, CDtpViewBase* pView, BOOL bFlag) override;
  void DrawTracker(CDC* pDC) override;
  // FALSE for a frame without a line, whose outline DrawTracker shows too.
  BOOL GetTrackerPoints(std::vector<POINT>& points) override;
  void MoveTo(const CRect& rect, CDtpViewBase* pView, BOOL bCheckLock) override;
  BOOL Intersects(const CRect& rect) override;
  // Resizes the tracking rectangle (m_rectSaved) in the object's unturned frame.
  void MoveHandleTo(int nHandle, CPoint point, CDtpViewBase* pView) override;
  // The view's Pattern/Line command edits the object's fill and line.
  BOOL OnOpen(CDtpViewBase* pView, BOOL bNewObject) override;
  void CopyAttributes(CDtpObj* pOther) override;
  CDtpObj* Clone(CDtpPage* pPage) override;
  CPoint GetHandle(CPoint* pPoint, int nHandle) override;
  HCURSOR GetHandleCursor(int nHandle) override;
  void InvalidateMove(CDtpViewBase* pView, BOOL bResized) override;
  CRect GetInvalidRect(CRect* pRect, CDtpViewBase* pView) override;

  // The segment p1-p2 thickened by half the line width and one unit to each
  // side; the caller deletes the region. pDC is only used with bToDevice.
  virtual HRGN CreateLineRegion(CDC* pDC, const POINT* p1, const POINT* p2, BOOL bToDevice);
  // Turning by dragging handle nHandle to the point: the angle grows by the
  // difference of the two directions seen from the centre.
  virtual void RotateHandleTo(int nHandle, CPoint point, CDtpViewBase* pView);
  // Turns the object about a page point; the frame keeps its size.
  void Rotate(POINT about, int nDegrees) override;
  // bHorizontal: x is mirrored (about a vertical axis). Nothing here.
  void Mirror(POINT centre, BOOL bHorizontal) override;
  void SetRotationCentre(POINT centre) override { m_ptCentre = centre; }
  void SaveAngles(std::vector<int>& angles) const override { angles.push_back(m_nAngle); }
  void RestoreAngles(const std::vector<int>& angles, size_t& next) override {
    if (next < angles.size()) m_nAngle = angles[next++];
  }
  // Ends a resize: the tracking rectangle becomes the rectangle, placed so that
  // the turned object stays where the user saw it.
  virtual void RecenterRotation();
  // An empty frame: a pattern brush inside the rectangle.
  virtual void DrawPlaceholder(CDC* pDC);

  // A dotted XOR outline of the rectangle turned about the centre.
  static void DrawRotatedOutline(CDC* pDC, const RECT* pRect, const POINT* pCentre, int nAngle);
  // The bounding box of the rectangle turned by the angle about its centre.
  void GetRotatedBounds(RECT* pRect) const;

  WORD m_wGraphType;
  int m_nAngle;
  CPoint m_ptCentre;

 protected:
  // Selects the styles' pen and brush and the fill's colours; Restore undoes it.
  struct StyleSelection {
    HDC hDC;
    HGDIOBJ oldPen, oldBrush;
    CPen* pen;
    CBrush* brush;
    COLORREF oldText, oldBack;
  };
  StyleSelection SelectStyles(HDC hDC);
  static void RestoreStyles(const StyleSelection& s);
  // Turns the frame's outline about c by the handle drag (XOR feedback with a
  // view, repaints without one).
  void TurnOutlineByHandle(int nHandle, CPoint point, CDtpViewBase* pView, POINT c);
  // Turn feedback of objects that turn by moving their points: shows the
  // object turned by the drag with drawOutline, then restore() puts the stored
  // geometry back, so only the angle keeps the drag.
  template <class Restore, class DrawOutline>
  void PreviewTurnByHandle(int nHandle, CPoint point, CDtpViewBase* pView, Restore restore, DrawOutline drawOutline) {
    POINT c = GetRectCenter(m_rect);
    CPoint handle = GetHandle(nullptr, nHandle);
    int turn = GetLineAngle(c.x, c.y, point.x, point.y) - GetLineAngle(c.x, c.y, handle.x, handle.y);
    CDC* pDC = pView != nullptr ? pView->GetPreparedDC() : nullptr;
    if (pDC != nullptr) {
      Rotate(c, m_nAngle);
      drawOutline(pDC);
      restore();
      m_nAngle = turn;
      Rotate(c, m_nAngle);
      drawOutline(pDC);
      pView->ReleasePreparedDC(pDC);
    } else {
      RepaintWithoutView();
      m_nAngle = turn;
      Rotate(c, m_nAngle);
      RepaintWithoutView();
    }
    restore();
    MarkDocumentModified();
  }
  // Stores a resize's tracking rectangle, with XOR feedback turned about c.
  void SetTrackingRect(const CRect& rect, CDtpViewBase* pView, POINT c);
  // With a view, invalidates the saved place and the current one.
  void InvalidateSavedAndCurrent(CDtpViewBase* pView);
  // The document repaints the object (used where there is no view).
  void RepaintWithoutView() { Invalidate(); }
  void MarkDocumentModified() {
    if (m_pDocument != nullptr) m_pDocument->MarkModified();
  }
};

// A rectangle normalised.
CRect NormalizedRect(const RECT& rect);
// The bounding box of points.
CRect BoundsOfPoints(const POINT* pPoints, int nCount);
// A floating value rounded half away from zero.
long long RoundHalfAway(double v);
