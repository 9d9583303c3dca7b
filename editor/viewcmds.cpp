// The view's command table: every command of the menus, tool bar, keys and
// context menu that the view carries, with its update rule, and the commands
// of tool modes, creation, selection, undo, zoom and pages. The arrangement
// and attribute commands are in arrange.cpp, the clipboard in viewclip.cpp.
#include <string.h>

#include "cmdundo.h"
#include "docres.h"
#include "drawgroup.h"
#include "drawimage.h"
#include "drawtext.h"
#include "drawtitle.h"
#include "dtpdoc.h"
#include "dtptool.h"
#include "dtpview.h"
#include "editor_res.h"
#include "graphobj.h"
#include "pagestyle.h"

// Routes the view's messages and commands to their handlers and pairs most commands with a rule
// that enables or marks the menu item. The handlers share the current page, the selection list and
// the document's undo history. A creating command puts its object on the page and selects it, then
// opens it; the undo step is recorded only if opening succeeds, otherwise the object is taken off
// and deleted. The selection and the undo steps hold plain object pointers, so whatever removes
// objects or changes the page also clears the selection or resets the history. The last functions
// trim the context menu and run the update rules for its popups.
BEGIN_MESSAGE_MAP(CDtpView, CScrollView)
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_RBUTTONUP()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_INITMENUPOPUP()
  ON_COMMAND(ID_CANCEL_EDIT, OnCancelEdit)
  // Tool modes.
  ON_COMMAND(ID_SELECT_MODE, OnSelectMode)
  ON_UPDATE_COMMAND_UI(ID_SELECT_MODE, OnUpdateSelectMode)
  ON_COMMAND(ID_ROTATE_MODE, OnRotateMode)
  ON_UPDATE_COMMAND_UI(ID_ROTATE_MODE, OnUpdateRotateMode)
  // Creating commands.
  ON_COMMAND(ID_INSERT_TEXT, OnInsertText)
  ON_UPDATE_COMMAND_UI(ID_INSERT_TEXT, OnUpdatePageExists)
  ON_COMMAND(ID_INSERT_CLIPART, OnInsertClipart)
  ON_UPDATE_COMMAND_UI(ID_INSERT_CLIPART, OnUpdatePageExists)
  ON_COMMAND(ID_INSERT_CAPTION, OnInsertCaption)
  ON_UPDATE_COMMAND_UI(ID_INSERT_CAPTION, OnUpdatePageExists)
  ON_COMMAND(ID_FILE_IMPORT, OnFileImport)
  ON_UPDATE_COMMAND_UI(ID_FILE_IMPORT, OnUpdatePageExists)
  ON_COMMAND(ID_INSERT_BACKDROP, OnInsertBackdrop)
  ON_UPDATE_COMMAND_UI(ID_INSERT_BACKDROP, OnUpdatePageExists)
  ON_COMMAND(ID_INSERT_FRAME, OnInsertFrame)
  ON_UPDATE_COMMAND_UI(ID_INSERT_FRAME, OnUpdateInsertFrame)
  // Edit.
  ON_COMMAND(ID_EDIT_CLEAR, OnEditDelete)
  ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR, OnUpdateDeletable)
  ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
  ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateAnySelected)
  ON_COMMAND(ID_EDIT_CUT, OnEditCut)
  ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateDeletable)
  ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
  ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateEditPaste)
  ON_COMMAND(ID_INSERT_OBJECT, OnInsertObject)
  ON_UPDATE_COMMAND_UI(ID_INSERT_OBJECT, OnUpdatePageExists)
  ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
  ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, OnUpdatePageHasObjects)
  ON_COMMAND(ID_SELECT_CLIPART, OnSelectClipart)
  ON_UPDATE_COMMAND_UI(ID_SELECT_CLIPART, OnUpdatePageHasObjects)
  ON_COMMAND(ID_SELECT_IMPORT, OnSelectImport)
  ON_UPDATE_COMMAND_UI(ID_SELECT_IMPORT, OnUpdatePageHasObjects)
  ON_COMMAND(ID_SELECT_TEXT, OnSelectText)
  ON_UPDATE_COMMAND_UI(ID_SELECT_TEXT, OnUpdatePageHasObjects)
  ON_COMMAND(ID_SELECT_CAPTION, OnSelectCaption)
  ON_UPDATE_COMMAND_UI(ID_SELECT_CAPTION, OnUpdatePageHasObjects)
  ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
  ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
  ON_COMMAND(ID_EDIT_REDO, OnEditRedo)
  ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateEditRedo)
  // Arrangement and attributes.
  ON_COMMAND(ID_GROUP, OnGroup)
  ON_UPDATE_COMMAND_UI(ID_GROUP, OnUpdateGroup)
  ON_COMMAND(ID_UNGROUP, OnUngroup)
  ON_UPDATE_COMMAND_UI(ID_UNGROUP, OnUpdateUngroup)
  ON_COMMAND(ID_BRING_TO_FRONT, OnBringToFront)
  ON_UPDATE_COMMAND_UI(ID_BRING_TO_FRONT, OnUpdateOneSelected)
  ON_COMMAND(ID_SEND_TO_BACK, OnSendToBack)
  ON_UPDATE_COMMAND_UI(ID_SEND_TO_BACK, OnUpdateOneSelected)
  ON_COMMAND(ID_MOVE_UP, OnMoveUp)
  ON_UPDATE_COMMAND_UI(ID_MOVE_UP, OnUpdateOneSelected)
  ON_COMMAND(ID_MOVE_DOWN, OnMoveDown)
  ON_UPDATE_COMMAND_UI(ID_MOVE_DOWN, OnUpdateOneSelected)
  ON_COMMAND(ID_ROTATE_LEFT, OnRotateLeft)
  ON_UPDATE_COMMAND_UI(ID_ROTATE_LEFT, OnUpdateTurnable)
  ON_COMMAND(ID_ROTATE_RIGHT, OnRotateRight)
  ON_UPDATE_COMMAND_UI(ID_ROTATE_RIGHT, OnUpdateTurnable)
  ON_COMMAND(ID_MIRROR_HORIZONTAL, OnMirrorHorizontal)
  ON_UPDATE_COMMAND_UI(ID_MIRROR_HORIZONTAL, OnUpdateMirrorable)
  ON_COMMAND(ID_FLIP_VERTICAL, OnFlipVertical)
  ON_UPDATE_COMMAND_UI(ID_FLIP_VERTICAL, OnUpdateMirrorable)
  ON_COMMAND(ID_PATTERN_LINE, OnPatternLine)
  ON_UPDATE_COMMAND_UI(ID_PATTERN_LINE, OnUpdateAttributable)
  ON_COMMAND(ID_OPEN_OBJECT, OnOpenObject)
  ON_UPDATE_COMMAND_UI(ID_OPEN_OBJECT, OnUpdateAttributable)
  // Zoom.
  ON_COMMAND(ID_VIEW_100, OnView100)
  ON_UPDATE_COMMAND_UI(ID_VIEW_100, OnUpdateView100)
  ON_COMMAND(ID_VIEW_200, OnView200)
  ON_UPDATE_COMMAND_UI(ID_VIEW_200, OnUpdateView200)
  ON_COMMAND(ID_VIEW_50, OnView50)
  ON_UPDATE_COMMAND_UI(ID_VIEW_50, OnUpdateView50)
  ON_COMMAND(ID_VIEW_25, OnView25)
  ON_UPDATE_COMMAND_UI(ID_VIEW_25, OnUpdateView25)
  ON_COMMAND(ID_VIEW_ALL, OnViewAll)
  ON_UPDATE_COMMAND_UI(ID_VIEW_ALL, OnUpdateViewAll)
  // Pages.
  ON_COMMAND(ID_NEXT_PAGE, OnNextPage)
  ON_UPDATE_COMMAND_UI(ID_NEXT_PAGE, OnUpdateNextPage)
  ON_COMMAND(ID_PREV_PAGE, OnPrevPage)
  ON_UPDATE_COMMAND_UI(ID_PREV_PAGE, OnUpdatePrevPage)
  ON_COMMAND(ID_FRONT_COVER, OnFrontCover)
  ON_UPDATE_COMMAND_UI(ID_FRONT_COVER, OnUpdateFrontCover)
  ON_COMMAND(ID_INNER_PAGE, OnInnerPage)
  ON_UPDATE_COMMAND_UI(ID_INNER_PAGE, OnUpdateInnerPage)
  ON_COMMAND(ID_BACK_COVER, OnBackCover)
  ON_UPDATE_COMMAND_UI(ID_BACK_COVER, OnUpdateBackCover)
  ON_COMMAND(ID_INDICATOR_PAGE, OnPageIndicator)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_PAGE, OnUpdatePageIndicator)
  // Print and Print Preview are the framework's commands, always offered; the
  // view supplies their steps (dtpprint.cpp).
  ON_COMMAND(ID_FILE_PRINT_OPTION, OnPrintOption)
  ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_OPTION, OnUpdatePrintOption)
END_MESSAGE_MAP()

namespace {

// The picture's frame kind, or -1 for null and for objects that are no pictures, so that comparing
// with 0 (clip art), 1 (backdrop), 2 (page frame) or 3 (import) simply fails for them.
int FrameKindOf(CObject* pObj) {
  auto* pPicture = dynamic_cast<CPictureObj*>(pObj);
  return pPicture != nullptr ? pPicture->GetFrameKind() : -1;
}

}  // namespace

// Walks the MFC runtime class chain from the object's own class to its root, so an object of a
// derived class matches its base's name too. The names are compared exactly, including case.
BOOL IsOfClassNamed(const CObject* pObj, LPCSTR lpszClassName) {
  if (pObj == nullptr) return FALSE;
  for (const CRuntimeClass* pClass = pObj->GetRuntimeClass(); pClass != nullptr; pClass = pClass->m_pBaseClass)
    if (strcmp(pClass->m_lpszClassName, lpszClassName) == 0) return TRUE;
  return FALSE;
}

// ----- shared rules ---------------------------------------------------------------------

CDtpObj* CDtpView::FirstSelected() const {
  // Rules and commands that concern one object take the head of the selection, even when several
  // are selected; null when nothing is.
  return m_selection.IsEmpty() ? nullptr : static_cast<CDtpObj*>(m_selection.GetHead());
}

void CDtpView::OnUpdateNotBuilt(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

void CDtpView::OnUpdatePageExists(CCmdUI* pCmdUI) { pCmdUI->Enable(GetCurrentPage() != nullptr); }

void CDtpView::OnUpdatePageHasObjects(CCmdUI* pCmdUI) {
  CDtpPage* pPage = GetCurrentPage();
  pCmdUI->Enable(pPage != nullptr && !pPage->m_objects.IsEmpty());
}

void CDtpView::OnUpdateAnySelected(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_selection.IsEmpty()); }

void CDtpView::OnUpdateOneSelected(CCmdUI* pCmdUI) { pCmdUI->Enable(m_selection.GetCount() == 1); }

void CDtpView::OnUpdateDeletable(CCmdUI* pCmdUI) { pCmdUI->Enable(HasMovableSelection(0)); }

// Looks at the first selected object only. The null test must come first, because the later terms
// call methods with the pointer or pass it on.
void CDtpView::OnUpdateTurnable(CCmdUI* pCmdUI) {
  CDtpObj* pFirst = FirstSelected();
  pCmdUI->Enable(pFirst != nullptr && CanEditImages(pFirst) && dynamic_cast<CGraphObj*>(pFirst) != nullptr &&
                 !pFirst->IsLocked());
}

// Needs no null test of its own: the cast of a null pointer yields null, which already disables
// the item. Texts, titles and groups are graph objects that this command leaves out.
void CDtpView::OnUpdateMirrorable(CCmdUI* pCmdUI) {
  CDtpObj* pFirst = FirstSelected();
  pCmdUI->Enable(dynamic_cast<CGraphObj*>(pFirst) != nullptr && !IsOfClassNamed(pFirst, "CDrawText") &&
                 !IsOfClassNamed(pFirst, "CDrawTitle") && dynamic_cast<CDrawGroup*>(pFirst) == nullptr);
}

void CDtpView::OnUpdateAttributable(CCmdUI* pCmdUI) {
  CDtpObj* pFirst = FirstSelected();
  pCmdUI->Enable(dynamic_cast<CGraphObj*>(pFirst) != nullptr && dynamic_cast<CDrawGroup*>(pFirst) == nullptr);
}

// Embedded objects and locked ones cannot join a group, so they are not counted. With three
// objects selected, one of them locked, the result is 2 and Group stays enabled.
int CDtpView::CountGroupable() {
  int n = 0;
  for (POSITION pos = m_selection.GetHeadPosition(); pos != nullptr;) {
    CDtpObj* pObj = static_cast<CDtpObj*>(m_selection.GetNext(pos));
    if (!IsOfClassNamed(pObj, "COleObj") && !pObj->IsLocked()) n++;
  }
  return n;
}

void CDtpView::OnUpdateGroup(CCmdUI* pCmdUI) { pCmdUI->Enable(CountGroupable() >= 2); }

// One group anywhere in the selection is enough; the loop ends at the first one found.
void CDtpView::OnUpdateUngroup(CCmdUI* pCmdUI) {
  BOOL bAny = FALSE;
  for (POSITION pos = m_selection.GetHeadPosition(); pos != nullptr && !bAny;)
    bAny = dynamic_cast<CDrawGroup*>(m_selection.GetNext(pos)) != nullptr;
  pCmdUI->Enable(bAny);
}

// ----- tool modes --------------------------------------------------------------------------

void CDtpView::OnSelectMode() { CDtpTool::c_nMode = 0; }

// The mode is a static member of the tool class, so there is one mode for all views, and each view
// marks the same item.
void CDtpView::OnUpdateSelectMode(CCmdUI* pCmdUI) {
  pCmdUI->Enable(GetCurrentPage() != nullptr);
  pCmdUI->SetRadio(CDtpTool::c_nMode == 0);
}

void CDtpView::OnRotateMode() { CDtpTool::c_nMode = 1; }

void CDtpView::OnUpdateRotateMode(CCmdUI* pCmdUI) {
  // Enabling and marking are independent: while rotate mode is on and nothing turnable is
  // selected, the item is marked but disabled.
  OnUpdateTurnable(pCmdUI);
  pCmdUI->SetRadio(CDtpTool::c_nMode == 1);
}

// ----- creating objects ----------------------------------------------------------------------

void CDtpView::PlaceNewObject(CDtpObj* pObj) {
  // The page is used without a test here; callers must have made sure there is a current one.
  CDtpPage* pPage = GetCurrentPage();
  pPage->AddObject(pObj);
  CRect client;
  GetClientRect(&client);
  // The client area is in window pixels. Converted to page coordinates, its centre follows the
  // scroll position and the zoom, so the object appears where the user is looking.
  ClientToDocRect(client);
  CPoint centre = client.CenterPoint();
  // A square around that centre. If the default size were 150 and the centre (400, 300), it would
  // run from (325, 225) to (475, 375).
  CRect rect(centre.x - kDefaultObjectSize / 2, centre.y - kDefaultObjectSize / 2, centre.x + kDefaultObjectSize / 2,
             centre.y + kDefaultObjectSize / 2);
  // Both rectangles start out equal, so the saved one does not describe a place the object never
  // had.
  pObj->m_rectSaved = rect;
  pObj->m_rect = rect;
  // A turnable object keeps its rotation centre apart from its rectangle, so it has to be set
  // whenever the rectangle is assigned directly, as here.
  if (auto* pTurn = dynamic_cast<CTurnableObj*>(pObj)) pTurn->SetRotationCentre(rect.CenterPoint());
  pObj->InvalidateMove(this, TRUE);
  Select(pObj);
}

// Creates an object by its runtime class and places it on the current page. Pass FALSE for
// bRecordUndo when OpenInserted follows, since that records the step itself; with TRUE the same
// insertion would be in the history twice.
CDtpObj* CDtpView::InsertNewObject(CRuntimeClass* pClass, BOOL bRecordUndo) {
  CDtpPage* pPage = GetCurrentPage();
  if (pPage == nullptr || pClass == nullptr) return nullptr;
  // Yields null when the class does not support dynamic creation; the test below then covers both
  // that case and an object of a foreign class.
  CObject* pNew = pClass->CreateObject();
  CDtpObj* pObj = dynamic_cast<CDtpObj*>(pNew);
  if (pObj == nullptr) {
    // Deletes through the original pointer, because the cast one is null here. When nothing was
    // created this does nothing.
    delete pNew;
    return nullptr;
  }
  PlaceNewObject(pObj);
  if (bRecordUndo) {
    CCommandUndo undo(GetDocument(), IDS_UNDO_ADD_OBJECT, FALSE);
    undo.Add(new CAddDeleteAction(undo.ItemName(), &pPage->m_objects, pObj, -1, FALSE, kDisposeWithOnRemove));
  }
  return pObj;
}

// Opens an object that is already on the page and settles its fate: TRUE means it stays and its
// insertion can be undone, FALSE after a refused opening means it has been deleted and the
// caller's pointer is dead. nIndex is the object's place in the page's list for the undo step, or
// -1 where the caller has no particular place.
BOOL CDtpView::OpenInserted(CDtpObj* pObj, UINT nUndoNameId, int nIndex) {
  CDtpPage* pPage = GetCurrentPage();
  if (pPage == nullptr || pObj == nullptr) return FALSE;
  if (pObj->OnOpen(this, TRUE)) {
    // Recorded only now: a dialog the user cancelled leaves the history as it was.
    CCommandUndo undo(GetDocument(), nUndoNameId, FALSE);
    undo.Add(new CAddDeleteAction(undo.ItemName(), &pPage->m_objects, pObj, nIndex, FALSE, kDisposeWithOnRemove));
    return TRUE;
  }
  // The order matters from here on: the object's area is invalidated while the object still
  // exists, and it leaves the page's list before it is deleted, or the list would keep a dangling
  // pointer.
  InvalidateObject(pObj);
  pPage->RemoveObject(pObj);
  pObj->OnRemove();
  delete pObj;
  pPage->LayoutTexts(this);
  // Placing the object selected it, so the selection still points to the deleted object. It must
  // be emptied before the views are told to update.
  m_selection.RemoveAll();
  if (CDtpDocument* pDoc = GetDocument()) pDoc->UpdateAllViews(nullptr, kHintAll);
  return FALSE;
}

// Returns null after a cancelled dialog, because OpenInserted has then deleted the object.
CDtpObj* CDtpView::InsertAndOpen(CRuntimeClass* pClass) {
  CDtpObj* pObj = InsertNewObject(pClass, FALSE);
  if (pObj == nullptr) return nullptr;
  return OpenInserted(pObj, IDS_UNDO_ADD_OBJECT, -1) ? pObj : nullptr;
}

void CDtpView::OnInsertText() { InsertAndOpen(RUNTIME_CLASS(CDrawText)); }

void CDtpView::OnInsertClipart() { InsertAndOpen(RUNTIME_CLASS(CDrawImage)); }

void CDtpView::OnInsertCaption() { InsertAndOpen(RUNTIME_CLASS(CDrawTitle)); }

void CDtpView::OnFileImport() {
  // An imported picture: the frame kind decides which dialog opening runs.
  CDrawImage* pPicture = dynamic_cast<CDrawImage*>(InsertNewObject(RUNTIME_CLASS(CDrawImage), FALSE));
  if (pPicture == nullptr) return;
  // Has to be set before OpenInserted, which calls the object's OnOpen.
  pPicture->m_nFrameKind = kFrameImport;
  OpenInserted(pPicture, IDS_UNDO_ADD_OBJECT, -1);
}

// The context menu follows the same rule: PrepareContextMenu removes this command for documents
// other than cards.
void CDtpView::OnUpdateInsertFrame(CCmdUI* pCmdUI) {
  pCmdUI->Enable(GetCurrentPage() != nullptr && g_nCurDocKind == kDocCard);
}

// The picture is not on any page yet; the caller owns it until it has put it into a page's list.
CDtpObj* CDtpView::CreatePagePicture(int nFrameKind) {
  CDrawImage* pPicture = new CDrawImage(nullptr, FALSE, 0);
  pPicture->m_nFrameKind = nFrameKind;
  // Page frames are chosen from the clip-art gallery's frame category.
  if (nFrameKind == kFramePageFrame) pPicture->m_strCategory = "CTGY_003";
  return pPicture;
}

// Only the bottom object can be the backdrop, which is where InsertPagePicture puts it. A picture
// of that kind higher up is not found.
CDtpObj* CDtpView::FindBackdrop() {
  CDtpPage* pPage = GetCurrentPage();
  if (pPage == nullptr || pPage->m_objects.IsEmpty()) return nullptr;
  CObject* pBottom = pPage->m_objects.GetHead();
  return FrameKindOf(pBottom) == 1 ? static_cast<CDtpObj*>(pBottom) : nullptr;
}

// Unlike the backdrop, the page frame may lie at any depth, so the whole list is searched from the
// bottom up.
CDtpObj* CDtpView::FindPageFrame() {
  CDtpPage* pPage = GetCurrentPage();
  if (pPage == nullptr) return nullptr;
  for (POSITION pos = pPage->m_objects.GetHeadPosition(); pos != nullptr;) {
    CObject* pObj = pPage->m_objects.GetNext(pos);
    if (FrameKindOf(pObj) == 2) return static_cast<CDtpObj*>(pObj);
  }
  return nullptr;
}

// The list index at which a new page frame goes in: just above the lowest imported picture, or on
// top of everything when there is none. With kinds 1, 3, 0 from the bottom up, the match is at
// index 1 and the result is 2, so the frame lands between the import and the clip art.
int CDtpView::PageFrameSlot() {
  CDtpPage* pPage = GetCurrentPage();
  if (pPage == nullptr) return 0;
  int n = 0;
  for (POSITION pos = pPage->m_objects.GetHeadPosition(); pos != nullptr; n++)
    if (FrameKindOf(pPage->m_objects.GetNext(pos)) == 3) return n + 1;
  return pPage->m_objects.GetCount();
}

// A page gets one backdrop or frame through this command: if one is found, it is selected and
// opened again instead of adding a second.
void CDtpView::InsertPagePicture(int nFrameKind) {
  CDtpPage* pPage = GetCurrentPage();
  CDtpDocument* pDoc = GetDocument();
  if (pPage == nullptr || pDoc == nullptr) return;
  CDtpObj* pExisting = nFrameKind == 1 ? FindBackdrop() : FindPageFrame();
  if (pExisting != nullptr) {
    Select(pExisting);
    // FALSE here, as against TRUE in OpenInserted, tells the object that it is not being opened as
    // a new one. The result is not needed, since the object stays either way.
    pExisting->OnOpen(this, FALSE);
    return;
  }
  CDtpObj* pPicture = CreatePagePicture(nFrameKind);
  if (pPicture == nullptr) return;
  // The picture goes straight into the list at a chosen depth, not through AddObject, so this
  // method sets its document pointer and the modified flag itself.
  pPicture->m_pDocument = pDoc;
  pPicture->m_rect = pPicture->m_rectSaved = CRect(0, 0, pPage->m_nWidth, pPage->m_nHeight);
  int nIndex = nFrameKind == 1 ? 0 : PageFrameSlot();
  // FindIndex gives null for an index past the end. That happens for a backdrop on an empty page
  // and when PageFrameSlot returns the object count; the picture is then appended.
  POSITION at = pPage->m_objects.FindIndex(nIndex);
  if (at != nullptr)
    pPage->m_objects.InsertBefore(at, pPicture);
  else
    pPage->m_objects.AddTail(pPicture);
  pPicture->InvalidateMove(this, TRUE);
  pDoc->SetModifiedFlag(TRUE);
  Select(pPicture);
  // Passes the same index on, so that the undo step knows the picture's depth. The picture may be
  // deleted when this returns, so nothing may use it afterwards.
  OpenInserted(pPicture, nFrameKind == 1 ? IDS_UNDO_ADD_BACKDROP : IDS_UNDO_ADD_FRAME, nIndex);
}

void CDtpView::OnInsertBackdrop() { InsertPagePicture(1); }

void CDtpView::OnInsertFrame() { InsertPagePicture(2); }

// ----- label cells ----------------------------------------------------------------------------

namespace {

// Cells are numbered from 0 along the rows. With 3 columns, cell 7 is row 2, column 1. The layout
// must have at least one column; callers ask only for cells below the usable count.
CRect CellRect(const CPageStyle& layout, int nCell) {
  return layout.GetCellRect(nCell / layout.m_nColumns, nCell % layout.m_nColumns);
}

}  // namespace

// Puts a picture into every usable cell of the label sheet. With bGiven the passed picture serves
// as the pattern; without it, pPicture is ignored and a new picture is created, placed and opened
// first.
void CDtpView::FillLabelCells(BOOL bGiven, CDtpObj* pPicture) {
  CDtpPage* pPage = GetCurrentPage();
  CDtpDocument* pDoc = GetDocument();
  if (pPage == nullptr || pDoc == nullptr) return;
  const CPageStyle& layout = pDoc->m_labelLayout;
  int nCells = layout.UsableCellCount();
  if (!bGiven) {
    pPicture = CreatePagePicture(0);
    if (pPicture == nullptr) return;
    PlaceNewObject(pPicture);
  }
  auto* pLabel = dynamic_cast<CPictureObj*>(pPicture);
  if (pLabel == nullptr || nCells == 0) return;
  pPicture->m_pDocument = pDoc;
  // The cell shape is set before the picture is opened and cloned, so both work with a picture
  // that is already a label cell.
  pLabel->SetLabelCell(layout.UsableCellShape());
  if (!bGiven && !pPicture->OnOpen(this, TRUE)) InvalidateObject(pPicture);
  for (int n = 0; n < nCells; n++) {
    // A new picture takes cell 0 itself, while a given one stays where it is. For 6 cells that
    // makes 5 clones in the first case and 6 in the second.
    CDtpObj* pCell = n == 0 && !bGiven ? pPicture : pPicture->Clone(pPage);
    pCell->MoveTo(CellRect(layout, n), nullptr, FALSE);
  }
}

// Fits the label pictures on the page to the current sheet layout, taking them in page order. With
// 6 usable cells, 8 pictures lose the last 2, and 4 pictures are completed by 2 clones of the last
// one placed. A caption picture, if given, passes its caption on to the others; null leaves their
// captions alone.
void CDtpView::ArrangeLabelCells(CDtpObj* pCaptionPicture) {
  CDtpPage* pPage = GetCurrentPage();
  CDtpDocument* pDoc = GetDocument();
  if (pPage == nullptr || pDoc == nullptr) return;
  const CPageStyle& layout = pDoc->m_labelLayout;
  int nCells = layout.UsableCellCount();
  auto* pCaption = dynamic_cast<CPictureObj*>(pCaptionPicture);
  int n = 0;
  BOOL bSurplus = FALSE;
  CDtpObj* pLastPlaced = nullptr;
  for (POSITION pos = pPage->m_objects.GetHeadPosition(); pos != nullptr;) {
    CDtpObj* pObj = static_cast<CDtpObj*>(pPage->m_objects.GetNext(pos));
    auto* pPicture = dynamic_cast<CPictureObj*>(pObj);
    if (pPicture == nullptr) continue;
    if (pPicture->IsLabelCell()) {
      if (n < nCells) {
        pPicture->SetLabelCell(layout.UsableCellShape());
        if (pCaption != nullptr && pCaption != pPicture) pPicture->CopyCaptionFrom(pCaption);
        pObj->MoveTo(CellRect(layout, n), nullptr, FALSE);
        pLastPlaced = pObj;
      } else {
        // The old selection is dropped once, at the first surplus picture, so that it ends up
        // holding the surplus and nothing else. Deletion waits until after the loop, because the
        // page's list is still being walked.
        if (!bSurplus) Select(nullptr);
        bSurplus = TRUE;
        m_selection.AddTail(pObj);
      }
      // Surplus pictures are counted too, so after a surplus n is above the cell count and the
      // cloning loop below does not run.
      n++;
    } else if (pPicture->GetFrameKind() == 1) {
      // The backdrop covers the whole page, so it is fitted to the page's size again.
      pObj->MoveTo(CRect(0, 0, pPage->m_nWidth, pPage->m_nHeight), nullptr, FALSE);
    }
  }
  if (bSurplus) {
    DeleteSelection();
    // Removing surplus pictures cannot be undone: the history is emptied after the deletion,
    // together with any steps that refer to the deleted objects.
    pDoc->m_undo.Reset();
  }
  // Without a single label cell on the page there is nothing to clone, and the remaining cells
  // stay empty.
  for (; n < nCells && pLastPlaced != nullptr; n++) {
    pLastPlaced->Clone(pPage)->MoveTo(CellRect(layout, n), nullptr, FALSE);
    pDoc->m_undo.Reset();
  }
}

// ----- selection ---------------------------------------------------------------------------------

void CDtpView::OnEditSelectAll() {
  SelectMatching([](CDtpObj*) { return true; });
}

void CDtpView::OnSelectClipart() {
  SelectByKind([](CDtpObj* pObj) { return FrameKindOf(pObj) == 0; });
}

void CDtpView::OnSelectImport() {
  SelectByKind([](CDtpObj* pObj) { return FrameKindOf(pObj) == 3; });
}

void CDtpView::OnSelectText() {
  // A month calendar is a text too, but it is not what the user writes.
  SelectByKind([](CDtpObj* pObj) {
    auto* pText = dynamic_cast<CDrawText*>(pObj);
    return pText != nullptr && pText->m_nKind != kTextMonthCalendar;
  });
}

void CDtpView::OnSelectCaption() {
  SelectByKind([](CDtpObj* pObj) { return dynamic_cast<CDrawTitle*>(pObj) != nullptr; });
}

// ----- undo and redo -------------------------------------------------------------------------------

void CDtpView::BeforeHistoryStep() {
  // The step may take the object off the page: its server's window must not
  // stay behind in the view.
  CloseInPlaceItem();
}

// An undo or redo step may have removed selected objects, so the selection is emptied before any
// view updates. The null sender makes this view update along with the others.
void CDtpView::AfterHistoryStep() {
  if (CDtpPage* pPage = GetCurrentPage()) pPage->LayoutTexts(this);
  m_selection.RemoveAll();
  if (CDtpDocument* pDoc = GetDocument()) pDoc->UpdateAllViews(nullptr, kHintAll);
}

void CDtpView::OnEditUndo() {
  CDtpDocument* pDoc = GetDocument();
  if (pDoc == nullptr) return;
  BeforeHistoryStep();
  // Lives until the end of the method, so it spans both the step and the layout and updates that
  // follow it. The in-place item is closed before it begins.
  CUpdateBatch batch(this);
  pDoc->Undo(nullptr);
  AfterHistoryStep();
}

void CDtpView::OnUpdateEditUndo(CCmdUI* pCmdUI) {
  CDtpDocument* pDoc = GetDocument();
  pCmdUI->Enable(pDoc != nullptr && pDoc->m_undo.CanUndo());
}

void CDtpView::OnEditRedo() {
  CDtpDocument* pDoc = GetDocument();
  // With nothing to redo the method leaves early, so the in-place item stays open and the
  // selection is kept.
  if (pDoc == nullptr || !pDoc->m_undo.CanRedo()) return;
  BeforeHistoryStep();
  CUpdateBatch batch(this);
  pDoc->m_undo.Redo();
  AfterHistoryStep();
}

void CDtpView::OnUpdateEditRedo(CCmdUI* pCmdUI) {
  CDtpDocument* pDoc = GetDocument();
  pCmdUI->Enable(pDoc != nullptr && pDoc->m_undo.CanRedo());
}

// ----- zoom ------------------------------------------------------------------------------------------

void CDtpView::OnView100() { SetZoom(1.0f); }
void CDtpView::OnView200() { SetZoom(2.0f); }
void CDtpView::OnView50() { SetZoom(0.5f); }
void CDtpView::OnView25() { SetZoom(0.25f); }
void CDtpView::OnViewAll() { SetFitAll(); }
// Comparing floats for equality works here because 1, 2, 0.5 and 0.25 are exact in binary and are
// the very values the commands pass on. While the page is fitted no fixed step is marked, even if
// the fitted zoom happens to be 1.
void CDtpView::OnUpdateView100(CCmdUI* pCmdUI) { pCmdUI->SetRadio(!m_bFitAll && m_fZoom == 1.0f); }
void CDtpView::OnUpdateView200(CCmdUI* pCmdUI) { pCmdUI->SetRadio(!m_bFitAll && m_fZoom == 2.0f); }
void CDtpView::OnUpdateView50(CCmdUI* pCmdUI) { pCmdUI->SetRadio(!m_bFitAll && m_fZoom == 0.5f); }
void CDtpView::OnUpdateView25(CCmdUI* pCmdUI) { pCmdUI->SetRadio(!m_bFitAll && m_fZoom == 0.25f); }
void CDtpView::OnUpdateViewAll(CCmdUI* pCmdUI) { pCmdUI->SetRadio(m_bFitAll); }

// ----- pages --------------------------------------------------------------------------------------------

void CDtpView::ChangePage(int nPage) {
  // Moves to another page without checking nPage; the callers have to keep it within the document.
  CDtpDocument* pDoc = GetDocument();
  if (pDoc == nullptr) return;
  // Undo steps hold a pointer to the object list of the page they were made on, while undo lays
  // out and redraws the current page. The history therefore does not outlive a page change.
  pDoc->m_undo.Reset();
  m_nCurPage = nPage;
  // The selected objects belong to the page just left. The selection is cleared, and the scroll
  // sizes are set for the new page, before the view is updated.
  m_selection.RemoveAll();
  ResetScrollSizes();
  OnUpdate(nullptr, kHintAll, nullptr);
}

namespace {
// Gives 0 without a document. The test for a next page then compares with -1, which no page index
// from 0 up is below.
int PageCountOf(CDtpView* pView) {
  CDtpDocument* pDoc = pView->GetDocument();
  return pDoc != nullptr ? pDoc->GetPageCount() : 0;
}
}  // namespace

void CDtpView::OnNextPage() {
  // Page indexes start at 0: with 4 pages the last index is 3, and from there the command does
  // nothing.
  if (m_nCurPage < PageCountOf(this) - 1) ChangePage(m_nCurPage + 1);
}

void CDtpView::OnUpdateNextPage(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nCurPage < PageCountOf(this) - 1); }

void CDtpView::OnPrevPage() {
  if (m_nCurPage > 0) ChangePage(m_nCurPage - 1);
}

void CDtpView::OnUpdatePrevPage(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nCurPage > 0); }

void CDtpView::OnFrontCover() {
  if (m_nCurPage != 0) ChangePage(0);
}

void CDtpView::OnUpdateFrontCover(CCmdUI* pCmdUI) {
  BOOL bEnable = PageCountOf(this) >= 1;
  pCmdUI->Enable(bEnable);
  pCmdUI->SetRadio(bEnable && m_nCurPage == 0);
}

void CDtpView::OnInnerPage() {
  // Inner Page is the page at index 1. The page count is not tested here; the update rule offers
  // the command only from two pages on. A negative current page means there is none to leave.
  if (m_nCurPage >= 0 && m_nCurPage != 1) ChangePage(1);
}

void CDtpView::OnUpdateInnerPage(CCmdUI* pCmdUI) {
  BOOL bEnable = PageCountOf(this) >= 2;
  pCmdUI->Enable(bEnable);
  pCmdUI->SetRadio(bEnable && m_nCurPage == 1);
}

void CDtpView::OnBackCover() {
  // Back Cover is the page at index 2, so its update rule asks for at least three pages.
  if (m_nCurPage >= 0 && m_nCurPage != 2) ChangePage(2);
}

void CDtpView::OnUpdateBackCover(CCmdUI* pCmdUI) {
  BOOL bEnable = PageCountOf(this) >= 3;
  pCmdUI->Enable(bEnable);
  pCmdUI->SetRadio(bEnable && m_nCurPage == 2);
}

void CDtpView::OnUpdatePageIndicator(CCmdUI* pCmdUI) {
  // Enabled on every page, because a disabled pane of an MFC status bar shows no text.
  pCmdUI->Enable(TRUE);
  CString strText;
  if (m_nCurPage == 1)
    strText = "Inner Page";
  else if (m_nCurPage == 2)
    strText = "Back Cover";
  else
    strText.LoadString(ID_INDICATOR_PAGE);
  pCmdUI->SetText(strText);
}

// ----- the context menu -----------------------------------------------------------------------------------

namespace {
// Positions of the two popups within the context menu resource; they must match its order.
enum { kObjectPopup = 0, kNonePopup = 1 };
}  // namespace

// Picks the popup for the current selection and, for documents other than cards, removes items
// from it. It changes the menu it is given, so each call needs a freshly loaded one: a second call
// on the same menu would remove four more items. The result may be null if the menu lacks the
// popup.
CMenu* CDtpView::PrepareContextMenu(CMenu& menu) {
  if (!m_selection.IsEmpty()) return menu.GetSubMenu(kObjectPopup);
  CMenu* pPopup = menu.GetSubMenu(kNonePopup);
  if (pPopup == nullptr || g_nCurDocKind == kDocCard) return pPopup;
  // Only cards have covers and a page frame.
  for (int nPos = (int)pPopup->GetMenuItemCount() - 1; nPos >= 0; nPos--) {
    // The command sits in a nested popup, whose position is not assumed: each nested popup is
    // tried, and where the command is absent the call changes nothing.
    if (CMenu* pInsert = pPopup->GetSubMenu(nPos)) pInsert->DeleteMenu(ID_INSERT_FRAME, MF_BYCOMMAND);
  }
  // Position 0 every time, because the remaining items move up after each deletion; this removes
  // the first four.
  for (int i = 0; i < 4; i++) pPopup->DeleteMenu(0, MF_BYPOSITION);
  return pPopup;
}

void CDtpView::TrackContextMenu(CMenu* pPopup, CPoint ptScreen) {
  // The view is the menu's owner, so the chosen command and the message for an opening nested
  // popup both come to it, the latter to OnInitMenuPopup. The popup must not be null.
  pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, ptScreen.x, ptScreen.y, this);
}

// Runs the update rule of each item in a popup, as an MFC frame window does for its own menus. A
// popup owned by the view does not get this from the frame, so its items would otherwise keep the
// state they have in the resource.
void UpdatePopupMenuState(CCmdTarget* pTarget, CMenu* pPopup) {
  CCmdUI state;
  state.m_pMenu = pPopup;
  state.m_nIndexMax = pPopup->GetMenuItemCount();
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
    state.m_nID = pPopup->GetMenuItemID((int)state.m_nIndex);
    if (state.m_nID == 0) continue;  // a separator
    state.m_pSubMenu = nullptr;
    // GetMenuItemID returns -1 for an item that opens a nested popup.
    if (state.m_nID == (UINT)-1) {
      // A nested popup stands for its first item; it is never disabled for want of a handler.
      CMenu* pSub = pPopup->GetSubMenu((int)state.m_nIndex);
      if (pSub == nullptr) continue;
      UINT nFirst = pSub->GetMenuItemID(0);
      // A nested popup that is empty, or starts with a separator or a further popup, has no
      // command to stand for it and is left as it is.
      if (nFirst == 0 || nFirst == (UINT)-1) continue;
      state.m_pSubMenu = pSub;
      state.m_nID = nFirst;
      state.DoUpdate(pTarget, FALSE);
    } else {
      // Commands without a handler are disabled, except for identifiers from 0xF000 up, the range
      // of the Windows system commands.
      state.DoUpdate(pTarget, state.m_nID < 0xF000);
    }
    // A handler that took items away: carry on after what it left.
    UINT nCount = pPopup->GetMenuItemCount();
    // Steps back by the number of items removed, then past items with the identifier just handled.
    // If the handler at index 5 takes 2 of 10 items away, the index goes to 3 and the scan resumes
    // from there, so that items which moved up are not skipped.
    if (nCount < state.m_nIndexMax) {
      state.m_nIndex -= (state.m_nIndexMax - nCount);
      while (state.m_nIndex < nCount && pPopup->GetMenuItemID((int)state.m_nIndex) == state.m_nID) state.m_nIndex++;
    }
    // Taken over even when the count has grown, so that items added by a handler are updated too.
    state.m_nIndexMax = nCount;
  }
}

void CDtpView::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu) {
  // The context menu's nested popup (Insert) opens: its items are the view's commands.
  if (!bSysMenu && pPopupMenu != nullptr) UpdatePopupMenuState(this, pPopupMenu);
  // Hands the message on to the default processing with its original parameters.
  Default();
}
