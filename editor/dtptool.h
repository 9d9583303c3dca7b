// The drawing tools the view hands its mouse messages to: one per tool mode,
// found by the current mode. Tools register themselves when they are built.
#pragma once

#include "framework.h"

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

  virtual void OnLButtonDown(CDtpView* pView, UINT nFlags, const CPoint& point) {}
  virtual void OnLButtonDblClk(CDtpView* pView, UINT nFlags, const CPoint& point) {}
  virtual void OnLButtonUp(CDtpView* pView, UINT nFlags, const CPoint& point) {}
  virtual void OnMouseMove(CDtpView* pView, UINT nFlags, const CPoint& point) {}
  // Ends whatever the tool was doing; back to select mode.
  virtual void OnCancel() { c_nMode = 0; }

  int m_nMode;
};
