// Copy, Cut and Paste of drawing objects through the clipboard format of
// their own: an archive of the objects' file records, so that a paste in this
// or another copy of the program recreates them exactly.
#include <memory>

#include "cmdundo.h"
#include "docres.h"
#include "dtpdoc.h"
#include "dtpview.h"
#include "editor_res.h"
#include "oleobj.h"

namespace {

// Whatever a paste read before it failed belongs to nobody.
void DeleteObjects(CObList& objects) {
  while (!objects.IsEmpty()) {
    auto* pObj = static_cast<CDtpObj*>(objects.RemoveHead());
    if (pObj == nullptr) continue;
    pObj->OnRemove();
    delete pObj;
  }
}

// The first object of the page at the pasted object's top-left corner.
BOOL PageHasObjectAt(CDtpPage* pPage, const CPoint& topLeft) {
  for (POSITION pos = pPage->m_objects.GetHeadPosition(); pos != nullptr;)
    if (static_cast<CDtpObj*>(pPage->m_objects.GetNext(pos))->m_rect.TopLeft() == topLeft) return TRUE;
  return FALSE;
}

// How far a paste onto the copied objects' own place moves the copies.
constexpr int kPasteOffset = 20;

}  // namespace

void CDtpView::ReportClipboardFailure(UINT nIDPrompt) { AfxMessageBox(nIDPrompt, MB_ICONEXCLAMATION); }

BOOL CDtpView::CopySelection() {
  CDtpPage* pPage = GetCurrentPage();
  if (pPage == nullptr || m_selection.IsEmpty()) return FALSE;
  // Page order, bottom to top, whatever order they were selected in.
  CObList objects(10);
  for (POSITION pos = pPage->m_objects.GetHeadPosition(); pos != nullptr;) {
    CObject* pObj = pPage->m_objects.GetNext(pos);
    if (IsSelected(static_cast<CDtpObj*>(pObj))) objects.AddTail(pObj);
  }
  HGLOBAL hData = nullptr;
  try {
    CSharedFile file(GMEM_MOVEABLE | GMEM_DDESHARE, 4096);
    CArchive ar(&file, CArchive::store, 4096);
    ar.m_pDocument = GetDocument();
    objects.Serialize(ar);
    ar.Close();
    hData = file.Detach();
  } catch (CException* e) {
    e->Delete();
  }
  if (hData == nullptr) {
    ReportClipboardFailure(IDP_COPY_FAILED);
    return FALSE;
  }
  auto* pSource = new COleDataSource;
  pSource->CacheGlobalData(ObjectClipFormat, hData);
  // One embedded object alone is offered to other programs as well, in the
  // standard formats of embedded objects.
  if (m_selection.GetCount() == 1) {
    auto* pOle = dynamic_cast<COleObj*>(static_cast<CDtpObj*>(m_selection.GetHead()));
    if (pOle != nullptr && pOle->m_pClientItem != nullptr) {
      try {
        pOle->m_pClientItem->GetClipboardData(pSource, FALSE, nullptr, nullptr);
      } catch (CException* e) {
        e->Delete();
        delete pSource;
        ReportClipboardFailure(IDP_COPY_FAILED);
        return FALSE;
      }
    }
  }
  if (!pSource->SetClipboard()) {
    delete pSource;
    ReportClipboardFailure(IDP_COPY_FAILED);
    return FALSE;
  }
  return TRUE;
}

void CDtpView::OnEditCopy() { CopySelection(); }

void CDtpView::OnEditCut() {
  // The objects leave the page only once the clipboard holds them.
  if (CopySelection()) DeleteSelection();
}

void CDtpView::OnUpdateEditPaste(CCmdUI* pCmdUI) {
  COleDataObject data;
  pCmdUI->Enable(GetCurrentPage() != nullptr && data.AttachClipboard() &&
                 (data.IsDataAvailable(ObjectClipFormat) || COleClientItem::CanCreateFromData(&data) ||
                  COleClientItem::CanCreateStaticFromData(&data)));
}

void CDtpView::OnEditPaste() {
  COleDataObject data;
  if (!data.AttachClipboard()) return;
  Select(nullptr);
  if (data.IsDataAvailable(ObjectClipFormat))
    PasteNative(&data);
  else
    PasteEmbedded(&data);
  if (CDtpDocument* pDoc = GetDocument()) pDoc->SetModifiedFlag(TRUE);
}

BOOL CDtpView::PasteEmbedded(COleDataObject* pDataObject) {
  CDtpPage* pPage = GetCurrentPage();
  CDtpDocument* pDoc = GetDocument();
  if (pPage == nullptr || pDoc == nullptr) return FALSE;
  CWaitCursor wait;
  // DefaultObjectSize, centred in the visible part of the page.
  CRect visible;
  GetClientRect(&visible);
  ClientToDocRect(visible);
  CPoint centre = visible.CenterPoint();
  CRect rect(centre.x - 75, centre.y - 75, centre.x + 75, centre.y + 75);
  auto* pObj = new COleObj(rect);
  auto* pItem = new CDtpClientItem(pDoc, pObj);
  pObj->m_pClientItem = pItem;
  // Embedded when the data names its server, else a static picture of it.
  if (!pItem->CreateFromData(pDataObject) && !pItem->CreateStaticFromData(pDataObject)) {
    delete pObj;  // and its item
    ReportClipboardFailure(IDP_FW_FAILED_TO_CREATE);
    return FALSE;
  }
  pPage->AddObject(pObj);
  m_selection.AddTail(pObj);
  CCommandUndo undo(pDoc, IDS_UNDO_PASTE, FALSE);
  undo.Add(new CAddDeleteAction(undo.ItemName(), &pPage->m_objects, pObj, -1, FALSE, kDisposeWithOnRemove));
  pItem->UpdateLink();
  pItem->UpdateExtent();
  InvalidateObject(pObj);
  return TRUE;
}

void CDtpView::OnInsertObject() {
  COleInsertDialog dlg(0, this);
  if (dlg.DoModal() != IDOK) return;
  InsertObject(dlg);
}

BOOL CDtpView::InsertObject(COleInsertDialog& dlg) {
  CDtpPage* pPage = GetCurrentPage();
  CDtpDocument* pDoc = GetDocument();
  if (pPage == nullptr || pDoc == nullptr) return FALSE;
  CWaitCursor wait;
  // The top-left corner of DefaultObjectSize centred in the visible part of
  // the page; the server's extent gives the size.
  CRect visible;
  GetClientRect(&visible);
  ClientToDocRect(visible);
  CPoint centre = visible.CenterPoint();
  CRect rect(centre.x - 75, centre.y - 75, centre.x - 75, centre.y - 75);
  auto* pObj = new COleObj(rect);
  auto* pItem = new CDtpClientItem(pDoc, pObj);
  pObj->m_pClientItem = pItem;
  if (!dlg.CreateItem(pItem)) {
    delete pObj;  // and its item
    ReportClipboardFailure(IDP_FW_FAILED_TO_CREATE);
    return FALSE;
  }
  pItem->UpdateExtent();
  // A server that gives no size gets the size of every new object.
  if (pObj->m_rect.IsRectEmpty()) {
    pObj->m_rect.right = pObj->m_rect.left + 150;
    pObj->m_rect.bottom = pObj->m_rect.top + 150;
  }
  pObj->m_rectSaved = pObj->m_rect;
  Select(nullptr);
  pPage->AddObject(pObj);
  m_selection.AddTail(pObj);
  CCommandUndo undo(pDoc, IDS_UNDO_ADD_OLE, FALSE);
  undo.Add(new CAddDeleteAction(undo.ItemName(), &pPage->m_objects, pObj, -1, FALSE, kDisposeWithOnRemove));
  pDoc->SetModifiedFlag(TRUE);
  InvalidateObject(pObj);
  // The server shows its new object for editing, in place where it can.
  pItem->DoVerb(OLEIVERB_SHOW, this);
  return TRUE;
}

BOOL CDtpView::PasteNative(COleDataObject* pDataObject) {
  CDtpPage* pPage = GetCurrentPage();
  CDtpDocument* pDoc = GetDocument();
  if (pPage == nullptr || pDoc == nullptr) return FALSE;
  std::unique_ptr<CFile> pFile(pDataObject->GetFileData(ObjectClipFormat));
  if (pFile == nullptr) return FALSE;

  // The bytes may come from any program: only drawing objects of known
  // classes are made, every count and length is checked against the bytes
  // there are, and nothing reaches the page unless all of it was read.
  CObList pasted(10);
  BOOL bRead = FALSE;
  try {
    CArchive ar(pFile.get(), CArchive::load, 4096);
    ar.m_pDocument = pDoc;
    pasted.SerializeOwned(ar, RUNTIME_CLASS(CDtpObj));
    ar.Close();
    // A null reference is no object to paste.
    bRead = pasted.Find(nullptr) == nullptr;
  } catch (CException* e) {
    e->Delete();
  }
  if (!bRead) {
    DeleteObjects(pasted);
    ReportClipboardFailure(IDP_PASTE_FAILED);
    return FALSE;
  }
  if (pasted.IsEmpty()) return TRUE;

  CUpdateBatch batch(this);
  // Pasted onto the copied objects' own place, the copies move aside.
  CDtpObj* pFirst = static_cast<CDtpObj*>(pasted.GetHead());
  if (PageHasObjectAt(pPage, pFirst->m_rect.TopLeft())) {
    for (POSITION pos = pasted.GetHeadPosition(); pos != nullptr;) {
      auto* pObj = static_cast<CDtpObj*>(pasted.GetNext(pos));
      CRect moved = pObj->m_rect;
      moved.OffsetRect(kPasteOffset, kPasteOffset);
      pObj->m_rectSaved = pObj->m_rect;
      pObj->MoveTo(moved, nullptr, FALSE);
      pObj->InvalidateMove(this, FALSE);
    }
  }

  CCommandUndo undo(pDoc, IDS_UNDO_PASTE, pasted.GetCount() > 1);
  while (!pasted.IsEmpty()) {
    auto* pObj = static_cast<CDtpObj*>(pasted.RemoveHead());
    undo.Add(new CAddDeleteAction(undo.ItemName(), &pPage->m_objects, pObj, -1, FALSE, kDisposeWithOnRemove));
    pPage->AddObject(pObj);
    m_selection.AddTail(pObj);
    InvalidateObject(pObj);
    // A label cell pasted onto a sheet is an ordinary picture there.
    if (g_nCurDocKind == kDocSticker)
      if (auto* pPicture = dynamic_cast<CPictureObj*>(pObj)) pPicture->ClearLabelCell();
  }
  undo.Commit();
  pDoc->SetModifiedFlag(TRUE);
  LayoutTexts();
  // The clipboard now holds the copies at their new place, so that the next
  // paste moves aside once more.
  CopySelection();
  return TRUE;
}
