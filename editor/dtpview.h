// The editing view: one page of the document at a zoom, centred when it is
// smaller than the window, painted through an off-screen bitmap, with the
// selection of drawing objects and the mouse handed to the current tool.
#pragma once

#include <unordered_map>
#include <vector>

#include "docbase.h"
#include "dtppage.h"
#include "framework.h"
#include "oleobj.h"

class CDtpDocument;
class CDtpObj;
class CDtpPage;
class CDtpTool;
class CGraphPropertyDlg;

// Update hints of the document's views.
enum ViewHint { kHintAll = 0, kHintObject = 1, kHintTrackers = 2, kHintGeometry = 4 };

// Whether the object is of the named class or derived from it. The rules ask
// for classes that come with later parts of the program (texts, captions,
// embedded objects) by name, so that they hold before and after those exist.
BOOL IsOfClassNamed(const CObject* pObj, LPCSTR lpszClassName);

// Updates every item of a popup menu through pTarget's command-update
// handlers before the popup opens: an item that opens a nested popup through
// that popup's first item (without disabling it), an item nobody handles is
// disabled (the system's commands, 0xF000 and above, excepted).
void UpdatePopupMenuState(CCmdTarget* pTarget, CMenu* pPopup);

// The view's selection: the objects in the order they were selected, a list
// the commands and dialogs read, with an index beside it so that asking
// whether an object is selected, or taking one out, does not walk the list (a
// page may hold thousands of objects). Changes go through the members below,
// which keep both in step; the list's other changing members are not offered.
class CSelection : public CObList {
 public:
  BOOL Contains(const CObject* pObj) const { return m_index.count(pObj) != 0; }
  // Appends an object not yet selected; one already selected keeps its place.
  POSITION AddTail(CObject* pObj);
  void RemoveAll();
  // Takes the object out; FALSE when it was not selected.
  BOOL Remove(CObject* pObj);

 private:
  using CObList::AddHead;
  using CObList::InsertAfter;
  using CObList::InsertBefore;
  using CObList::RemoveAt;
  using CObList::RemoveHead;
  using CObList::RemoveTail;
  using CObList::SetAt;
  using CObList::Serialize;
  using CObList::SerializeOwned;

  std::unordered_map<const CObject*, POSITION> m_index;
};

class CDtpView : public CScrollView, public CDtpViewBase {
  DECLARE_DYNCREATE(CDtpView)
 public:
  CDtpView();
  ~CDtpView() override;

  CDtpDocument* GetDocument() const;

  // CDtpViewBase
  CDtpPage* GetCurrentPage() override;
  void DocToClientPoint(POINT& point) override;
  void ClientToDocRect(RECT& rect) override;
  CDC* GetPreparedDC() override;
  void ReleasePreparedDC(CDC* pDC) override;
  BOOL IsSelected(const CDtpObj* pObj) override;
  void InvalidateClientRect(const RECT& rect) override;
  void RemoveFromSelection(CDtpObj* pObj) override;
  void ClearSelection() override;
  const CObList* GetSelectionList() override { return &m_selection; }
  BOOL IsCutLineOn() override { return m_bCutLine; }

  void ClientToDocPoint(POINT& point);
  void DocToClientRect(RECT& rect);

  // Selection: without bAdd the old selection's trackers are erased and it is
  // emptied; a given object not yet selected is appended and its tracker drawn.
  void Select(CDtpObj* pObj, BOOL bAdd = FALSE);
  // Ends the editing of the item active in place in this view, if any (its
  // changes kept).
  void CloseInPlaceItem();
  // Every object of the page meeting the client rectangle.
  void SelectWithinRect(const RECT& rectClient, BOOL bAdd = FALSE);
  void Deselect(CDtpObj* pObj);
  void InvalidateObject(CDtpObj* pObj);
  // More than n objects selected and, in a sticker document, none locked.
  BOOL HasMovableSelection(int n);
  // FALSE for a backdrop or page-frame picture (any selected one when NULL).
  BOOL CanEditImages(CDtpObj* pObj);
  // The object's place in the current page's list; the count when absent.
  int GetObjectIndex(CDtpObj* pObj);
  void LayoutTexts();
  // The fitted zoom when fitting, then the scroll sizes.
  void ResetScrollSizes();
  // A fixed zoom (fitting off), or fitting; the window is repainted.
  void SetZoom(float fZoom);
  void SetFitAll();

  // ----- what the creating commands share
  // A new object of the class placed at the centre of the visible part of the
  // page (DefaultObjectSize), on top, selected alone; with bRecordUndo an
  // "Add Object" step. NULL when the class makes no drawing object or no page
  // is shown.
  CDtpObj* InsertNewObject(CRuntimeClass* pClass, BOOL bRecordUndo);
  // A new object of the class placed as InsertNewObject does, then opened
  // (its own dialog). Kept with an "Add Object" step when the dialog was
  // accepted; a cancelled dialog takes the object away again and leaves the
  // history as it was. The object, or NULL.
  CDtpObj* InsertAndOpen(CRuntimeClass* pClass);
  // The object already placed at list index nIndex (-1: on top) is opened as
  // a new object: accepted, an add step named nUndoNameId is recorded;
  // cancelled, the object leaves the page and is deleted. TRUE when accepted.
  BOOL OpenInserted(CDtpObj* pObj, UINT nUndoNameId, int nIndex);
  // The page's backdrop: its bottom object when that is a picture of frame
  // kind 1, else NULL.
  CDtpObj* FindBackdrop();
  // The page's first picture of frame kind 2 (the page frame), else NULL.
  CDtpObj* FindPageFrame();
  // Where a new page frame goes: directly above the page's first imported
  // picture (frame kind 3), else on top.
  int PageFrameSlot();
  // The Backdrop and Frame commands: the page's picture of that frame kind is
  // opened, or a new one covering the page is put in its slot and opened.
  void InsertPagePicture(int nFrameKind);
  // Sticker sheets: a label picture (a new one when none is given) cloned into
  // every cell of the label layout; the pictures laid out again after the
  // layout changed (surplus ones deleted, missing cells filled).
  void FillLabelCells(BOOL bGiven, CDtpObj* pPicture) override;
  void ArrangeLabelCells(CDtpObj* pCaptionPicture) override;

  // ----- selection by kind: the selection becomes the page's objects that match
  template <class Match>
  void SelectByKind(Match match);
  // The page's objects that match and are not yet selected are appended to the
  // selection in page order, their trackers drawn.
  template <class Match>
  void SelectMatching(Match match);

  // ----- the arrangement and attribute commands (also used by Cut and the label layout)
  void DeleteSelection();
  // Copies the selection to the clipboard in page order; FALSE when the
  // clipboard did not take it (the user has been told).
  BOOL CopySelection();
  // Objects of ObjectClipFormat from the data object onto the page; FALSE and
  // nothing pasted when the data is not sound.
  BOOL PasteNative(COleDataObject* pDataObject);
  // An embedded object (or a static picture) of whatever the data object
  // offers, DefaultObjectSize at the centre of the visible part of the page,
  // selected, with a "Paste" step; FALSE when no object could be made of it
  // (the user has been told).
  BOOL PasteEmbedded(COleDataObject* pDataObject);
  // The object the user chose in the Insert Object dialog, sized by its server
  // and placed at the centre of the visible part of the page, selected, with an
  // "Add OLE" step, then shown by its server; FALSE when the object could not
  // be made (the user has been told).
  BOOL InsertObject(COleInsertDialog& dlg);

  // While one lives, what the view is asked to invalidate is gathered and
  // handed to the window once, when the last one goes, and page units are
  // mapped to pixels with the mapping taken when the first one came: for the
  // commands that change many objects at once (each would otherwise ask the
  // window system once or twice an object). The mapping does not change
  // inside such a command.
  class CUpdateBatch {
   public:
    explicit CUpdateBatch(CDtpView* pView);
    ~CUpdateBatch();
    CUpdateBatch(const CUpdateBatch&) = delete;
    CUpdateBatch& operator=(const CUpdateBatch&) = delete;

   private:
    CDtpView* m_pView;
  };

  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  void OnInitialUpdate() override;
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  void OnBeginPrinting(CDC*, CPrintInfo*) override {}
  void OnEndPrinting(CDC*, CPrintInfo*) override {}
  // Printing: the page range (a poster's tiles), the print dialog, the
  // orientation of a card, and the printer's DC.
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  // One printed page: the cover or the inner half of a two-sided card, one
  // poster tile, or every page at its place on the sheet.
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView) override;

  CSelection m_selection;
  BOOL m_bActive;
  int m_nCurPage;
  float m_fZoom;
  BOOL m_bFitAll;
  BOOL m_bTwoSided;
  int m_nPrintPass;
  int m_nSplit;
  BOOL m_bSplitDoubled;
  BOOL m_bCutLine;
  int* m_pTileSelection;

 protected:
  // The view's mapping on a memory DC of its own (a window DC costs a trip to
  // the window system): prepared afresh for each conversion, or once for an
  // update batch.
  CDC& MappingDC();
  CDC m_dcMapping;
  int m_nBatches;               // update batches alive
  BOOL m_bBatchMapped;          // the mapping DC holds the open batch's mapping
  std::vector<CRect> m_invalid;  // what the open batch made invalid

  // The off-screen bitmap of a repaint; FALSE when there is no memory for it.
  virtual BOOL CreateOffscreenBitmap(CBitmap& bitmap, CDC* pDC, int cx, int cy);
  // Painting through the off-screen bitmap; FALSE when it could not be made.
  BOOL DrawBuffered(CDC* pDC, CPalette* pPalette, CDtpPage* pPage);
  void DrawPage(CDC* pDC, CDtpPage* pPage);
  void DrawSurroundings(CDC* pDC, CPalette* pPalette, CDtpPage* pPage);
  // The trackers of the selected objects the DC may paint.
  void DrawTrackers(CDC* pDC);
  // The trackers of the objects, their handle squares inverted in one pass.
  void DrawTrackersOf(CDC* pDC, const std::vector<CDtpObj*>& objects);
  void FreeTileSelection();
  // The mapping of a printing DC for the document kind and the print options.
  void PreparePrintingDC(CDC* pDC, CPrintInfo* pInfo);
  void PrintPosterTile(CDC* pDC, CPrintInfo* pInfo);
  // Print Option: the dialog, and the view's options from it on Close.
  void OnPrintOption();
  void OnUpdatePrintOption(CCmdUI* pCmdUI);

  // The tool that gets the mouse: only while the view is active, and for
  // everything but moves only while a page is on show. NULL otherwise.
  CDtpTool* MouseTool(BOOL bNeedPage);
  void OnButtonDown(UINT nFlags, CPoint point);
  void OnLButtonDown(UINT nFlags, CPoint point) { OnButtonDown(nFlags, point); }
  void OnRButtonDown(UINT nFlags, CPoint point) { OnButtonDown(nFlags, point); }
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnRButtonUp(UINT nFlags, CPoint point);
  void OnSize(UINT nType, int cx, int cy);
  void OnSetFocus(CWnd* pOldWnd);
  void OnCancelEdit();
  void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);

  // The context menu's popup for the selection and the document kind (the
  // caller destroys the menu it was taken from), and its tracking.
  CMenu* PrepareContextMenu(CMenu& menu);
  virtual void TrackContextMenu(CMenu* pPopup, CPoint ptScreen);
  // The Frame Attribute dialog, run modally.
  virtual INT_PTR RunGraphPropertyDialog(CGraphPropertyDlg& dialog);
  // A new picture of a frame kind for the page-picture and label-cell
  // commands (not on any page), or NULL while the program has no picture class.
  virtual CDtpObj* CreatePagePicture(int nFrameKind);
  // Tells the user that a clipboard command failed.
  virtual void ReportClipboardFailure(UINT nIDPrompt);

  // ----- the command table: one handler and one update rule per command
  // A command whose object class the program does not have yet: greyed.
  void OnUpdateNotBuilt(CCmdUI* pCmdUI);
  void OnUpdatePageExists(CCmdUI* pCmdUI);
  void OnUpdatePageHasObjects(CCmdUI* pCmdUI);
  void OnUpdateAnySelected(CCmdUI* pCmdUI);
  void OnUpdateOneSelected(CCmdUI* pCmdUI);
  void OnUpdateDeletable(CCmdUI* pCmdUI);
  void OnUpdateTurnable(CCmdUI* pCmdUI);
  void OnUpdateMirrorable(CCmdUI* pCmdUI);
  void OnUpdateAttributable(CCmdUI* pCmdUI);
  // The tool modes.
  void OnSelectMode();
  void OnUpdateSelectMode(CCmdUI* pCmdUI);
  void OnRotateMode();
  void OnUpdateRotateMode(CCmdUI* pCmdUI);
  // Creating commands.
  void OnInsertText();
  void OnInsertClipart();
  void OnInsertCaption();
  void OnFileImport();
  void OnInsertBackdrop();
  void OnInsertFrame();
  void OnUpdateInsertFrame(CCmdUI* pCmdUI);
  // Selection.
  void OnEditSelectAll();
  void OnSelectClipart();
  void OnSelectImport();
  void OnSelectText();
  void OnSelectCaption();
  // Undo and Redo.
  void OnEditUndo();
  void OnUpdateEditUndo(CCmdUI* pCmdUI);
  void OnEditRedo();
  void OnUpdateEditRedo(CCmdUI* pCmdUI);
  // Clipboard.
  void OnEditCopy();
  void OnEditCut();
  void OnEditPaste();
  void OnUpdateEditPaste(CCmdUI* pCmdUI);
  void OnInsertObject();
  // Arrangement and attributes.
  void OnEditDelete();
  void OnGroup();
  void OnUpdateGroup(CCmdUI* pCmdUI);
  void OnUngroup();
  void OnUpdateUngroup(CCmdUI* pCmdUI);
  void OnBringToFront();
  void OnSendToBack();
  void OnMoveUp();
  void OnMoveDown();
  void OnRotateLeft();
  void OnRotateRight();
  void OnMirrorHorizontal();
  void OnFlipVertical();
  void OnPatternLine();
  void OnOpenObject();
  // Zoom.
  void OnView100();
  void OnView200();
  void OnView50();
  void OnView25();
  void OnViewAll();
  void OnUpdateView100(CCmdUI* pCmdUI);
  void OnUpdateView200(CCmdUI* pCmdUI);
  void OnUpdateView50(CCmdUI* pCmdUI);
  void OnUpdateView25(CCmdUI* pCmdUI);
  void OnUpdateViewAll(CCmdUI* pCmdUI);
  // Pages.
  void OnNextPage();
  void OnUpdateNextPage(CCmdUI* pCmdUI);
  void OnPrevPage();
  void OnUpdatePrevPage(CCmdUI* pCmdUI);
  void OnFrontCover();
  void OnUpdateFrontCover(CCmdUI* pCmdUI);
  void OnInnerPage();
  void OnUpdateInnerPage(CCmdUI* pCmdUI);
  void OnBackCover();
  void OnUpdateBackCover(CCmdUI* pCmdUI);
  // The page-name pane: the name of the page on show.
  void OnPageIndicator() {}
  void OnUpdatePageIndicator(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

  // Shared steps of the commands.
  CDtpObj* FirstSelected() const;
  // Shows another page: the history is reset (nothing done on one page is
  // undone on another), the selection emptied, the view recomputed.
  void ChangePage(int nPage);
  // Before Undo and Redo: an item active in place is closed, for the step may
  // take its object off the page. After them: texts re-wrapped, selection
  // emptied, every view repainted.
  void BeforeHistoryStep();
  void AfterHistoryStep();
  // Puts a new object on the page at the visible centre and selects it alone.
  void PlaceNewObject(CDtpObj* pObj);
  // The quarter turns and the mirrors of every selected graphic object.
  void TurnSelection(int nDegrees);
  void MirrorSelection(BOOL bHorizontal);
  // Moves the one selected object in the page's stacking order.
  void Restack(int nHow);
  // The number of selected objects that Group takes.
  int CountGroupable();
};

template <class Match>
void CDtpView::SelectMatching(Match match) {
  CDtpPage* pPage = GetCurrentPage();
  if (pPage == nullptr) return;
  std::vector<CDtpObj*> added;
  for (POSITION pos = pPage->m_objects.GetHeadPosition(); pos != nullptr;) {
    CDtpObj* pObj = static_cast<CDtpObj*>(pPage->m_objects.GetNext(pos));
    if (!match(pObj) || m_selection.Contains(pObj)) continue;
    m_selection.AddTail(pObj);
    added.push_back(pObj);
  }
  CDC* pDC = GetPreparedDC();
  DrawTrackersOf(pDC, added);
  ReleasePreparedDC(pDC);
}

template <class Match>
void CDtpView::SelectByKind(Match match) {
  Select(nullptr);
  SelectMatching(match);
}
