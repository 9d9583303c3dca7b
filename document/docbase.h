// What pages, drawing objects and undo actions need of the document and of the
// editing view, as narrow interfaces. The document class and the editing view
// implement them; tests give small stand-ins.
#pragma once

#include <vector>

#include "framework.h"

class CDtpObj;
class CDtpPage;

class CDtpDocBase {
 public:
  CDtpDocBase();
  virtual ~CDtpDocBase();
  CDtpDocBase(const CDtpDocBase&) = delete;
  CDtpDocBase& operator=(const CDtpDocBase&) = delete;

  // The document whose records an archive is reading or writing, or NULL.
  static CDtpDocBase* FromArchive(const CArchive& ar);

  // The document as the archive's m_pDocument names it while the document's
  // records are read and written.
  virtual const void* GetArchiveDocument() const = 0;
  // Marks the document changed.
  virtual void MarkModified() = 0;
  // Asks every view to repaint: hint 0 everything, 1 one object's area (pHint),
  // 2 selection trackers, 4 the page geometry changed.
  virtual void UpdateViews(LPARAM lHint, CObject* pHint) = 0;
  // Every editing view drops the object from its selection without repainting.
  virtual void DropFromSelections(CDtpObj* pObj) = 0;
  // Swaps the calendar's year and month with *pYear, *pMonth and regenerates it.
  virtual void SetYearMonth(int* pYear, int* pMonth) = 0;

  // The format version of the file being read (the current one otherwise).
  WORD m_wVersion;
};

// The format version that is written; files below kFirst32BitVersion use the
// older 16-bit record layouts.
constexpr WORD kDocVersion = 0x0201;
constexpr WORD kFirst32BitVersion = 0x0200;

class CDtpViewBase {
 public:
  virtual ~CDtpViewBase() = default;
  // The page shown, or NULL.
  virtual CDtpPage* GetCurrentPage() = 0;
  // Page units to client pixels and back, with the view's mapping.
  virtual void DocToClientPoint(POINT& point) = 0;
  virtual void ClientToDocRect(RECT& rect) = 0;
  virtual void DocToClientRect(RECT& rect) {
    DocToClientPoint(reinterpret_cast<POINT*>(&rect)[0]);
    DocToClientPoint(reinterpret_cast<POINT*>(&rect)[1]);
  }
  // A client DC prepared with the view's mapping; give it back with ReleasePreparedDC.
  virtual CDC* GetPreparedDC() = 0;
  virtual void ReleasePreparedDC(CDC* pDC) = 0;
  virtual BOOL IsSelected(const CDtpObj* pObj) = 0;
  // Invalidates client pixels without erasing.
  virtual void InvalidateClientRect(const RECT& rect) = 0;
  // Drops one object, or every object, from the selection without repainting.
  virtual void RemoveFromSelection(CDtpObj* pObj) = 0;
  virtual void ClearSelection() = 0;
  // Without bAdd the selection is replaced; the object (when given) is added
  // and its tracker drawn. A view without a selection ignores it.
  virtual void Select(CDtpObj* /*pObj*/, BOOL /*bAdd*/) {}
  // The selected objects in selection order; NULL for a view without a selection.
  virtual const CObList* GetSelectionList() { return nullptr; }
  // The print option that prints the outlines of label cells.
  virtual BOOL IsCutLineOn() { return FALSE; }
  // Sticker sheets: a label picture (a new one when none is given) cloned into
  // every cell of the document's label layout, or the label pictures laid out
  // again after the layout changed. Views without label cells do nothing.
  virtual void FillLabelCells(BOOL bGiven, CDtpObj* pPicture) {}
  virtual void ArrangeLabelCells(CDtpObj* pCaptionPicture) {}
};

// Kinds of drawing object that pages and undo treat apart, as the classes that
// have them implement these.
class CTurnableObj {
 public:
  virtual ~CTurnableObj() = default;
  // Turns the object by whole degrees (counterclockwise) about a page point.
  virtual void Rotate(POINT centre, int nDegrees) = 0;
  // Mirrors about a vertical (bVertical) or horizontal axis through the centre.
  virtual void Mirror(POINT centre, BOOL bVertical) = 0;
  virtual void SetRotationCentre(POINT centre) = 0;
  // The angles of the object and of every object it holds, appended in one
  // fixed order, and put back in that order: what a turn and the turn back for
  // a printed sheet hand back exactly, whatever a turn does to an angle.
  virtual void SaveAngles(std::vector<int>& /*angles*/) const {}
  virtual void RestoreAngles(const std::vector<int>& /*angles*/, size_t& /*next*/) {}
};

class CPictureObj {
 public:
  virtual ~CPictureObj() = default;
  // 0 clip art, 1 page backdrop, 2 page frame, 3 imported picture.
  virtual int GetFrameKind() const = 0;
  // TRUE when the pixel under the page point is opaque.
  virtual BOOL HitTestPicture(POINT point) = 0;
  // A cell of a sticker sheet: locked against the user's moves, drawn in the
  // cell's shape (0 rectangle, 1 round rectangle, 2 ellipse).
  virtual BOOL IsLabelCell() const { return FALSE; }
  virtual void SetLabelCell(int nCellShape) {}
  // An ordinary picture again (pasted onto a sheet, for one).
  virtual void ClearLabelCell() {}
  // A label picture with a caption takes over another one's caption settings.
  virtual void CopyCaptionFrom(CPictureObj* pOther) {}
};

class CTextLayoutObj {
 public:
  virtual ~CTextLayoutObj() = default;
  // Re-wraps the object's text (or the texts among its children) on a printer-like DC.
  virtual void LayoutTextsOn(CDC* pDC) = 0;
};
