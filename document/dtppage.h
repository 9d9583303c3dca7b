// One panel of the printed sheet: its size, its place on the sheet, whether it
// is printed turned over, and its drawing objects in stacking order (the first
// lies at the bottom and is drawn first, the last is on top and hit first).
#pragma once

#include "docbase.h"
#include "dtpobj.h"
#include "framework.h"

class CDtpPage : public CObject {
  DECLARE_SERIAL(CDtpPage)
 public:
  CDtpPage();  // size 0 at (0, 0), for the file reader
  CDtpPage(int nWidth, int nHeight, CPoint origin, BOOL bUpsideDown);
  // Deletes the objects still on the page, each after its OnRemove.
  ~CDtpPage() override;

  // Puts the object on top and gives it the page's document.
  void AddObject(CDtpObj* pObj);
  // Takes the object off the page (the caller owns it afterwards); the views
  // drop it from their selections first.
  void RemoveObject(CDtpObj* pObj);
  // The same for the object at a place of the page's list.
  void RemoveObjectAt(POSITION pos);
  // Deletes every object, from the top down, each after its OnRemove.
  void DeleteObjects();
  // The object under a page point: the preferred one (the selection) first,
  // then from the top down; a picture only where it is opaque.
  CDtpObj* ObjectAt(CPoint point, CDtpObj* pPreferred);
  // Screen and preview drawing: every object that meets the clip box.
  void Draw(CDC* pDC, CDtpViewBase* pView);
  // Drawing at the page's place on the sheet, turned by 180 degrees about the
  // page centre when the page is upside down.
  void DrawOnSheet(CDC* pDC, CDtpViewBase* pView);
  // Re-wraps the page's texts against the default printer (or the window's DC
  // when there is no printer).
  void LayoutTexts(CWnd* pWnd);
  void LayoutTextsOnDC(CDC* pDC);
  // The page record and the object list.
  void Serialize(CArchive& ar) override;

  void SetSize(int nWidth, int nHeight);

  WORD m_wType;
  CObList m_objects;
  int m_nWidth;
  int m_nHeight;
  CPoint m_ptOrigin;
  BOOL m_bUpsideDown;
  CPoint m_ptCentre;  // half the size: the pivot of the 180-degree turn
  CDtpDocBase* m_pDocument;
};
