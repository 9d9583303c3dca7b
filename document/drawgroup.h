// Several drawing objects bound into one. The group owns its children: they
// are deleted by OnRemove (which the owner calls before deleting the group).
#pragma once

#include "graphobj.h"

class CDrawGroup : public CGraphObj, public CTextLayoutObj {
  DECLARE_SERIAL(CDrawGroup)
 public:
  CDrawGroup();
  explicit CDrawGroup(const RECT* pRect);
  ~CDrawGroup() override;

  void Serialize(CArchive& ar) override;
  void Draw(CDC* pDC, CDtpViewBase* pView, BOOL bFlag) override;
  void DrawTracker(CDC* pDC) override;
  BOOL GetTrackerPoints(std::vector<POINT>&) override { return FALSE; }  // the outline too
  BOOL Intersects(const CRect& rect) override;
  // Proportional resize by the corner handles, into the tracking rectangle.
  void MoveHandleTo(int nHandle, CPoint point, CDtpViewBase* pView) override;
  CDtpObj* Clone(CDtpPage* pPage) override;
  void OnRemove() override;
  void InvalidateMove(CDtpViewBase* pView, BOOL bResized) override;
  void RotateHandleTo(int nHandle, CPoint point, CDtpViewBase* pView) override;
  void Rotate(POINT about, int nDegrees) override;
  void Mirror(POINT centre, BOOL bHorizontal) override;
  void SaveAngles(std::vector<int>& angles) const override;
  void RestoreAngles(const std::vector<int>& angles, size_t& next) override;
  void LayoutTextsOn(CDC* pDC) override { LayoutTexts(pDC); }

  virtual void SetChildrenFillStyle(const FillStyle* pStyle);
  // The fill the children share; fields on which they differ hold 999. The
  // record is shared by the program; NULL-free: it is left as it was when no
  // child has a fill.
  virtual FillStyle* GetCommonFillStyle();

  // Carries the change of the frame from the saved rectangle to the rectangle
  // over to every child (a move, or a resize that scales them).
  void ApplyFrameToChildren(CDtpViewBase* pView, BOOL bResized);
  void LayoutTexts(CDC* pDC);
  // Appends a child; the group owns it from then on.
  void AddChild(CDtpObj* pObj);

  WORD m_wGroupType;
  CObList m_children;

 private:
  void DeleteChildren();
};

// The record GetCommonFillStyle fills.
extern FillStyle g_commonFillStyle;
constexpr int kFillDiffers = 999;
