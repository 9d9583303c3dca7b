// The drawing tools the view hands its mouse messages to: one per tool mode,
// found by the current mode. Tools register themselves when they are built.
#pragma once

#include "framework.h"

class CDtpObj;
class CDtpView;

class CDtpTool {
 public:
  explicit CDtpTool(int nMode);
  virtual ~CDtpTool();
  CDtpTool(const CDtpTool&) = delete;
  CDtpTool& operator=(const CDtpTool&) = delete;

  // The tool of a mode, or NULL when no tool serves it.
  static CDtpTool* FindTool(int nMode);
  // The current tool mode (0 select, 1 rotate).
  static int c_nMode;

  // Ends the view's in-place editing, captures the mouse for the view and
  // keeps the flags and the point as the down and last points.
  virtual void OnLButtonDown(CDtpView* pView, UINT nFlags, const CPoint& point);
  // Shift or Ctrl: the object under the point leaves the selection; else the
  // first selected object is opened.
  virtual void OnLButtonDblClk(CDtpView* pView, UINT nFlags, const CPoint& point);
  // A drag under way ends (even when the capture went elsewhere meanwhile, so
  // that what it changed is finished); the capture is released.
  virtual void OnLButtonUp(CDtpView* pView, UINT nFlags, const CPoint& point);
  virtual void OnMouseMove(CDtpView* pView, UINT nFlags, const CPoint& point);
  // Ends whatever the tool was doing, a drag as if the button went up (a
  // rubber band selecting nothing); back to select mode.
  virtual void OnCancel();

  int m_nMode;

  // Shared by the tools: where the button went down, where the mouse was last
  // (client pixels), and the flags of the button-down message.
  static CPoint c_ptDown;
  static CPoint c_ptLast;
  static UINT c_nDownFlags;
  // The view of the drag under way (between button down and up), else NULL.
  static CDtpView* c_pDragView;

 protected:
  // What every move, resize and turn needs: something selected, no locked
  // sticker cell among it, and the object is not a page picture.
  static BOOL CanChange(CDtpView* pView, CDtpObj* pObj);
  // The one selected object, or NULL when none or several are selected.
  static CDtpObj* SingleSelection(CDtpView* pView);
  // The pointer has gone further than the drag threshold from the down point.
  static BOOL PastDragThreshold(const CPoint& point);
  // What a press at page point p hits: a handle of the one selected object
  // (one that turns, with bTurning), else an object of the page, which is then
  // selected (added with Shift or Ctrl). Whatever is selected remembers its
  // place. bPermitted: the object may be changed.
  struct Press {
    CDtpObj* pObj;
    int nHandle;
    BOOL bPermitted;
  };
  static Press PressAt(CDtpView* pView, const CPoint& p, UINT nFlags, BOOL bTurning);
  // The cursor while no button is held: over a handle of the one selected
  // object nHandleCursor (0: the handle's own cursor), over a selected object
  // the movable cursor, else the arrow; nothing over a handle that is locked.
  static void SetHoverCursor(CDtpView* pView, const CPoint& point, UINT nHandleCursor);
  // Records the start of a move of the selection in the document's history.
  static void RecordMove(CDtpView* pView);
  // Moves every selected object by d page units.
  static void MoveSelectionBy(CDtpView* pView, const CSize& d);
  static void SetCursorResource(UINT nId);
  static void SetArrowCursor();

  // The tool's drag state is not idle.
  virtual BOOL IsDragging() const { return FALSE; }
  // Finishes the drag and returns to idle; bCancel: cut short, not released.
  virtual void EndDrag(CDtpView*, BOOL) {}
  // A drag in pView whose button-up never came ends before a new press.
  void EndStaleDrag(CDtpView* pView);
};

// Selecting, moving and resizing.
class CSelectTool : public CDtpTool {
 public:
  enum State { kIdle = 0, kBand = 1, kMovePending = 2, kMoving = 3, kResizePending = 4, kResizing = 5 };
  CSelectTool() : CDtpTool(0) {}
  void OnLButtonDown(CDtpView* pView, UINT nFlags, const CPoint& point) override;
  void OnMouseMove(CDtpView* pView, UINT nFlags, const CPoint& point) override;

  static int c_nState;
  static int c_nHandle;
  static CPoint c_ptLastDoc;

 protected:
  BOOL IsDragging() const override { return c_nState != kIdle; }
  void EndDrag(CDtpView* pView, BOOL bCancel) override;

 private:
  static void RecordResize(CDtpView* pView);
};

// Moving and turning by a handle.
class CRotateTool : public CDtpTool {
 public:
  enum State { kIdle = 0, kMovePending = 1, kMoving = 2, kRotatePending = 3, kRotating = 4 };
  CRotateTool() : CDtpTool(1) {}
  void OnLButtonDown(CDtpView* pView, UINT nFlags, const CPoint& point) override;
  void OnMouseMove(CDtpView* pView, UINT nFlags, const CPoint& point) override;

  static int c_nState;
  static int c_nHandle;
  static int c_nStartAngle;
  static CPoint c_ptCentre;
  static CPoint c_ptLastDoc;

 protected:
  BOOL IsDragging() const override { return c_nState != kIdle; }
  void EndDrag(CDtpView* pView, BOOL bCancel) override;

 private:
  static void FinishRotation(CDtpView* pView);
};

