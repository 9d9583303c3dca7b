// A straight line from the rectangle's top-left (the start) to its
// bottom-right (the end), with optional arrow heads. It turns and mirrors by
// moving its end points; its angle is only used while a turn is dragged.
#pragma once

#include "graphobj.h"

class CDrawLine : public CGraphObj {
  DECLARE_SERIAL(CDrawLine)
 public:
  enum : int { kArrowNone = 0, kArrowStart = 1, kArrowEnd = 2, kArrowBoth = 3 };

  CDrawLine();
  explicit CDrawLine(const RECT* pRect);

  void Serialize(CArchive& ar) override;
  void Draw(CDC* pDC, CDtpViewBase* pView, BOOL bFlag) override;
  void DrawTracker(CDC* pDC) override;
  BOOL GetTrackerPoints(std::vector<POINT>& points) override;
  void MoveTo(const CRect& rect, CDtpViewBase* pView, BOOL bFlag) override;
  BOOL Intersects(const CRect& rect) override;
  void MoveHandleTo(int nHandle, CPoint point, CDtpViewBase* pView) override;
  CDtpObj* Clone(CDtpPage* pPage) override;
  int GetHandleCount() override;
  CPoint GetHandle(CPoint* pPoint, int nHandle) override;
  HCURSOR GetHandleCursor(int nHandle) override;
  void RotateHandleTo(int nHandle, CPoint point, CDtpViewBase* pView) override;
  void Rotate(POINT about, int nDegrees) override;
  void Mirror(POINT centre, BOOL bHorizontal) override;

  // A filled head at the tip pointing away from the other point; returns where
  // the line should end instead (the middle of the head's base).
  virtual POINT DrawArrowHead(CDC* pDC, const POINT* pFrom, const POINT* pTip);
  virtual void DrawLine(CDC* pDC);
  // A wide line with its round pen ends cut off flat.
  virtual void DrawClippedSegment(CDC* pDC, const POINT* p1, const POINT* p2);

  // The base point and the two corners of an arrow head (no drawing); FALSE
  // when the points are equal.
  BOOL GetArrowHead(const POINT& from, const POINT& tip, POINT* pBase, POINT corners[2]) const;

  WORD m_wLineType;
  int m_nArrowEnds;
  BOOL m_bBallPoint;

 private:
  void DrawXorLine(CDC* pDC);
};
