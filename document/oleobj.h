// Objects of other programs on a page: the drawing object that places an
// embedded item, and the item (the framework's client item) that talks to the
// item's server. The two point at each other; the object owns the item. The
// pair keeps the page rectangle in step with the server's natural size
// (extent), draws the item with a border showing its state and runs its verbs.
#pragma once

#include "dtpobj.h"
#include "framework.h"

class CDtpClientItem;

// The clipboard format of drawing objects ("Cardwright Object"), registered
// when the program starts. The copy commands put object lists under it; an
// embedded item put on the clipboard by itself offers its own record under it.
extern const CLIPFORMAT ObjectClipFormat;

class COleObj : public CDtpObj {
  DECLARE_SERIAL(COleObj)
 public:
  COleObj();
  explicit COleObj(const CRect& rect);
  // Deletes the item.
  ~COleObj() override;

  // The object record, then the type word, the extent and the item as an
  // object reference (normally a back reference into the document's item
  // list). A record without an item, or naming one another object owns, fails
  // the load.
  void Serialize(CArchive& ar) override;
  // The item drawn into the rectangle; with bBorder a tracker around it showing
  // its state (dotted for a link; hatched while open or active with its tools).
  void Draw(CDC* pDC, CDtpViewBase* pView, BOOL bBorder) override;
  // Runs the item's verb for the view: opening it in its own window while Ctrl
  // is held, else its primary verb. TRUE.
  BOOL OnOpen(CDtpViewBase* pView, BOOL bNewObject) override;
  // A new object on the same rectangle (extent not known yet) with a copy of
  // the item and the same line and fill styles. When the item cannot be copied,
  // nothing is made and the COleException is passed on.
  CDtpObj* Clone(CDtpPage* pPage) override;
  // An item active in place moves its window along; the view repaints the old
  // and the new place.
  void InvalidateMove(CDtpViewBase* pView, BOOL bFlag) override;

  // The document whose item list the object's item belongs to.
  COleDocument* GetOleDocument() const;

  WORD m_wOleType;                 // written as 0, skipped when read
  CDtpClientItem* m_pClientItem;   // owned
  CSize m_extent;                  // HIMETRIC as last seen; (0, 0) until known

 protected:
  // TRUE while Ctrl is held.
  virtual BOOL IsCtrlDown() const;
};

class CDtpClientItem : public COleClientItem {
  DECLARE_SERIAL(CDtpClientItem)
 public:
  CDtpClientItem(COleDocument* pContainer, COleObj* pOwner);
  ~CDtpClientItem() override;

  // Takes over the server's extent: the first time (no extent known) the
  // rectangle gets the extent's size in page units; afterwards the rectangle
  // is scaled by the change, unless the item is active in place. FALSE when the
  // server gives no size or the same one.
  BOOL UpdateExtent();

  void OnChange(OLE_NOTIFICATION nCode, DWORD dwParam) override;
  // The owner's rectangle in the active view's client units (sized from the
  // server's extent first when it is empty).
  void OnGetItemPosition(CRect& rPosition) override;
  // The server moved or sized the item in place: the owner follows.
  BOOL OnChangeItemPosition(const CRect& rectPos) override;
  // One item active in place per view: another one there is closed first. The
  // view then selects the owner alone.
  void OnActivate() override;
  // The item's record (the framework's).
  void Serialize(CArchive& ar) override;
  // A data source with the item's record (written without a document, so its
  // data goes along) under ObjectClipFormat, then the framework's standard
  // formats. A failure deletes the data source and is passed on.
  COleDataSource* OnGetClipboardData(BOOL bIncludeLink, LPPOINT lpOffset, LPSIZE lpSize) override;
  // An item counts for the document while its object lives: on a page, or
  // held by the undo history while the program runs. One read from a file
  // that no object names is an orphan: neither loaded nor written again.
  BOOL IsReferenced() const override { return m_pOwner != nullptr; }

  COleObj* m_pOwner;

 protected:
  CDtpClientItem();

 private:
  CDtpViewBase* ActiveDtpView() const;
};
