// A polygon, polyline or Bezier curve through a list of points; every point is
// a handle. Its rectangle is the bounding box of its points.
#pragma once

#include "graphobj.h"

class CDrawPoly : public CGraphObj {
  DECLARE_SERIAL(CDrawPoly)
 public:
  enum : int { kPolygon = 0, kPolyline = 1, kPolyBezier = 2 };

  CDrawPoly();
  explicit CDrawPoly(const RECT* pRect);
  ~CDrawPoly() override;

  void Serialize(CArchive& ar) override;
  void Draw(CDC* pDC, CDtpViewBase* pView, BOOL bFlag) override;
  void MoveTo(const CRect& rect, CDtpViewBase* pView, BOOL bFlag) override;
  BOOL Intersects(const CRect& rect) override;
  void MoveHandleTo(int nHandle, CPoint point, CDtpViewBase* pView) override;
  CDtpObj* Clone(CDtpPage* pPage) override;
  int GetHandleCount() override;
  CPoint GetHandle(CPoint* pPoint, int nHandle) override;
  HCURSOR GetHandleCursor(int nHandle) override;
  void InvalidateMove(CDtpViewBase* pView, BOOL bFlag) override;
  void RotateHandleTo(int nHandle, CPoint point, CDtpViewBase* pView) override;
  void Rotate(POINT about, int nDegrees) override;
  void Mirror(POINT centre, BOOL bHorizontal) override;

  // The kind's outline as dotted XOR feedback.
  virtual void DrawOutline(CDC* pDC);
  // The bounding box of the points; an inverted empty box without points.
  virtual CRect GetPointsBounds();
  // The points' bounding box becomes the rectangle; TRUE when it changed.
  BOOL RecalcBounds();

  // Replaces the points (the capacity grows to the count when needed).
  void SetPoints(const POINT* pPoints, int nCount);
  // The number of points a Bezier curve draws: whole segments only.
  static int BezierPointCount(int nCount);

  WORD m_wPolyType;
  int m_nKind;
  int m_nPoints;
  int m_nCapacity;
  POINT* m_pPoints;

 private:
  void DrawKind(HDC hDC);
  void Allocate(int nCapacity);
};
