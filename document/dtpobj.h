// The base of every drawing object on a page: its rectangle, saved rectangles,
// line and fill styles and document, the virtual operations through which the
// view, the tools, printing, undo and the file reader handle objects without
// knowing their class, and the default behaviour of those operations.
#pragma once

#include <vector>

#include "docbase.h"
#include "dtpstyles.h"
#include "framework.h"

class CDtpObj : public CObject {
  DECLARE_SERIAL(CDtpObj)
 public:
  CDtpObj();
  explicit CDtpObj(const RECT* pRect);
  ~CDtpObj() override;

  // The object record: type word, rectangle, line style and fill style raw.
  void Serialize(CArchive& ar) override;
  virtual FillStyle* GetFillStyle() { return &m_fillStyle; }
  virtual LineStyle* GetLineStyle() { return &m_lineStyle; }
  virtual CRect* GetRect() { return &m_rect; }
  // pView is NULL when printing or exporting. The base draws nothing.
  virtual void Draw(CDC* pDC, CDtpViewBase* pView, BOOL bFlag);
  // Inverts the handle squares; drawing twice removes them.
  virtual void DrawTracker(CDC* pDC);
  // Appends the page points of the handle squares DrawTracker inverts, when
  // that is all it draws; FALSE (nothing appended) when it draws more. A view
  // marking many objects inverts all their squares in one pass.
  virtual BOOL GetTrackerPoints(std::vector<POINT>& points);
  virtual void MoveTo(const CRect& rect, CDtpViewBase* pView, BOOL bFlag);
  // Selected: the number of the handle under (x, y), else 0. Unselected: 1
  // inside the rectangle (right and bottom excluded), else 0.
  virtual int HitTest(int x, int y, CDtpViewBase* pView, BOOL bSelected);
  virtual BOOL Intersects(const CRect& rect);
  virtual void MoveHandleTo(int nHandle, CPoint point, CDtpViewBase* pView);
  virtual BOOL OnOpen(CDtpViewBase* pView, BOOL bNewObject);
  virtual void CopyAttributes(CDtpObj* pOther);
  // A new object like this one, added to pPage when one is given.
  virtual CDtpObj* Clone(CDtpPage* pPage);
  // Called just before an owner deletes the object.
  virtual void OnRemove();
  virtual int GetHandleCount();
  virtual CPoint GetHandle(CPoint* pPoint, int nHandle);
  virtual HCURSOR GetHandleCursor(int nHandle);
  virtual void SetLineStyle(const LineStyle& style);
  virtual void SetFillStyle(const FillStyle& style);
  // Repaints the saved place and the current one.
  virtual void InvalidateMove(CDtpViewBase* pView, BOOL bFlag);
  // The client pixels the object covers (with room for its handles when selected).
  virtual CRect GetInvalidRect(CRect* pRect, CDtpViewBase* pView);
  // A locked object is not moved, sized, rotated or mirrored by the user.
  virtual BOOL IsLocked();
  virtual int ReservedHook();

  // Asks every view of the document to repaint the object.
  void Invalidate();
  // Moves (never resizes) a rectangle lying wholly outside the page limits on an
  // axis back until it touches them.
  CRect ClampRectToPage(CDtpViewBase* pView, const CRect& rect);
  // Keeps a dragged edge from passing the far side of the page limits.
  void ClampHandlePoint(CDtpViewBase* pView, int nHandle, CPoint& point);
  // The view's current page, inset by 20 units; FALSE when the view shows none.
  BOOL GetPageLimits(CDtpViewBase* pView, CRect& limits);
  // A dotted XOR outline; drawing it twice restores the screen.
  static void DrawXorRect(CDC* pDC, const CRect& rect);

  WORD m_wType;
  LineStyle m_lineStyle;
  FillStyle m_fillStyle;
  CRect m_rect;        // may be unnormalised while an object is drawn or flipped
  CRect m_rectSaved;   // the place before the last move
  CRect m_rectSaved2;  // the rectangle when a resize drag began; not stored in files
  CDtpDocBase* m_pDocument;
};

// A pen for a line style and a brush for a fill style; the caller deletes them.
// Inverts a 7 x 7 pixel square centred on each page point: the handles of
// selected objects (the points are turned into pixels on the way).
void InvertHandleSquares(HDC hDC, std::vector<POINT>& points);
CPen* CreateStylePen(const LineStyle& style);
CBrush* CreateStyleBrush(const FillStyle& style);
