// The shape object: one class for the 16 predefined shapes. Ten kinds have a
// ninth, adjusting handle that sets the ratio (or the round rectangle's corner).
#pragma once

#include "graphobj.h"

class CDrawRect : public CGraphObj {
  DECLARE_SERIAL(CDrawRect)
 public:
  CDrawRect();
  CDrawRect(const RECT* pRect, int nShape, int nCornerWidth, int nCornerHeight, float fRatio);

  void Serialize(CArchive& ar) override;
  void Draw(CDC* pDC, CDtpViewBase* pView, BOOL bFlag) override;
  void MoveHandleTo(int nHandle, CPoint point, CDtpViewBase* pView) override;
  CDtpObj* Clone(CDtpPage* pPage) override;
  int GetHandleCount() override;
  CPoint GetHandle(CPoint* pPoint, int nHandle) override;
  HCURSOR GetHandleCursor(int nHandle) override;
  void InvalidateMove(CDtpViewBase* pView, BOOL bResized) override;
  void Mirror(POINT centre, BOOL bHorizontal) override;

  // Draws the outline of the kind with the pen and brush selected.
  void DrawShape(CDC* pDC);
  BOOL HasAdjustHandle() const;

  WORD m_wRecordVersion;  // 0 in records without an orientation
  int m_nShape;
  CSize m_sizeCorner;
  float m_fRatio;
  int m_nOrientation;
};
