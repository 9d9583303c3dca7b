/*
 * Places an OLE item of another program on a page and keeps the page object and the item in
 * agreement. The two point at each other, and destroying either one breaks the link. Server
 * notifications arrive through OnChange and OnChangeItemPosition, which adjust the owner's
 * rectangle and extent and repaint it; moves made on the page go the other way through
 * InvalidateMove. Rectangles are kept in page units and extents in HIMETRIC, with view client
 * units used where the framework asks for them.
 */
#include "oleobj.h"

#include <climits>

#include "dtppage.h"

// Registered before the application starts, as every copy of the program
// must name the format alike.
const CLIPFORMAT ObjectClipFormat = (CLIPFORMAT)::RegisterClipboardFormatA("Cardwright Object");

// MFC writes the class name and schema number into the archive and checks them on loading, so
// renaming a class or changing its number makes stored documents unreadable.
IMPLEMENT_SERIAL(COleObj, CDtpObj, 0)
IMPLEMENT_SERIAL(CDtpClientItem, COleClientItem, 0)

namespace {

// HIMETRIC (0.01 mm) to page units (0.01 inch).
int HimetricToPage(LONG n) { return MulDiv(n, 10, 254); }

// left + width * newExtent / oldExtent, or FALSE when that is no sane size
// (a stored extent read from a file may be anything).
BOOL ScaleEdge(LONG& edge, LONG origin, LONG width, LONG newExtent, LONG oldExtent) {
  // The product is taken in 64 bits, as two LONGs can overflow 32. With origin 100, width 200 and
  // an extent going from 2000 to 3000, scaled is 300 and the edge becomes 400. The old extent must
  // not be zero; the edge is written only on success.
  long long scaled = (long long)width * newExtent / oldExtent;
  long long result = origin + scaled;
  if (scaled <= 0 || result > INT_MAX || result < INT_MIN) return FALSE;
  edge = (LONG)result;
  return TRUE;
}

}  // namespace

// ----- COleObj ---------------------------------------------------------------------------

COleObj::COleObj() : m_wOleType(0), m_pClientItem(nullptr), m_extent(0, 0) {}

COleObj::COleObj(const CRect& rect) : CDtpObj(&rect), m_wOleType(0), m_pClientItem(nullptr), m_extent(0, 0) {}

// The pointer is cleared before the delete, so the item's destructor finds nothing to reset in an
// object that is going away.
COleObj::~COleObj() {
  CDtpClientItem* pItem = m_pClientItem;
  m_pClientItem = nullptr;
  delete pItem;
}

// The object's own document comes first; an object without one falls back on the document of its
// item.
COleDocument* COleObj::GetOleDocument() const {
  if (COleDocument* pDoc = dynamic_cast<COleDocument*>(m_pDocument)) return pDoc;
  return m_pClientItem != nullptr ? m_pClientItem->GetDocument() : nullptr;
}

void COleObj::Serialize(CArchive& ar) {
  CDtpObj::Serialize(ar);
  if (ar.IsStoring()) {
    ar << WORD(0) << (int)m_extent.cx << (int)m_extent.cy;
    ar << static_cast<CObject*>(m_pClientItem);
    return;
  }
  // The fields must be read in the order they are stored. The type word is read only to move past
  // it, and m_wOleType keeps its value.
  WORD wType = 0;
  int cx = 0, cy = 0;
  ar >> wType >> cx >> cy;
  m_extent = CSize(cx, cy);
  // ReadObject checks the stored class against the one given, which is what makes the static_cast
  // below valid.
  CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CDtpClientItem));
  auto* pItem = static_cast<CDtpClientItem*>(pObject);
  // An embedded object is its item: without one there is nothing to draw or
  // run. One item, one owner: a second object naming the same item would
  // delete it twice.
  if (pItem == nullptr || pItem->m_pOwner != nullptr)
    AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
  m_pClientItem = pItem;
  pItem->m_pOwner = this;
}

void COleObj::Draw(CDC* pDC, CDtpViewBase*, BOOL bBorder) {
  if (m_pClientItem == nullptr) return;
  m_pClientItem->Draw(pDC, &m_rect);
  if (!bBorder) return;
  // CRectTracker draws in device units, so a copy of the rectangle is converted and m_rect stays
  // in page units.
  CRect rect = m_rect;
  ::LPtoDP(pDC->m_hDC, reinterpret_cast<POINT*>(&rect), 2);
  CRectTracker tracker(&rect, m_pClientItem->GetType() == OT_LINK ? CRectTracker::dottedLine
                                                                   : CRectTracker::solidLine);
  UINT nState = m_pClientItem->GetItemState();
  if (nState == COleClientItem::openState || nState == COleClientItem::activeUIState)
    tracker.m_nStyle |= CRectTracker::hatchInside;
  tracker.Draw(pDC);
}

BOOL COleObj::IsCtrlDown() const { return ::GetKeyState(VK_CONTROL) < 0; }

BOOL COleObj::OnOpen(CDtpViewBase* pView, BOOL) {
  if (m_pClientItem == nullptr) return TRUE;
  CWaitCursor wait;
  m_pClientItem->DoVerb(IsCtrlDown() ? OLEIVERB_OPEN : OLEIVERB_PRIMARY, dynamic_cast<CView*>(pView));
  return TRUE;
}

CDtpObj* COleObj::Clone(CDtpPage* pPage) {
  CWaitCursor wait;
  auto* pClone = new COleObj(m_rect);
  // The new item is tied to the clone before it is filled, so that on failure one delete disposes
  // of both. The clone joins the page only after the copy has succeeded, and no page ever holds a
  // half-made object.
  pClone->m_pClientItem = new CDtpClientItem(GetOleDocument(), pClone);
  if (m_pClientItem == nullptr || !pClone->m_pClientItem->CreateCloneFrom(m_pClientItem)) {
    delete pClone;  // and its item
    AfxThrowOleException(E_FAIL);
  }
  pClone->m_lineStyle = m_lineStyle;
  pClone->m_fillStyle = m_fillStyle;
  if (pPage != nullptr) pPage->AddObject(pClone);
  return pClone;
}

void COleObj::InvalidateMove(CDtpViewBase* pView, BOOL bFlag) {
  if (m_pClientItem != nullptr && m_pClientItem->IsInPlaceActive()) {
    // Without a view given, the item's own active view supplies the conversion to client units.
    CDtpViewBase* pItemView = pView != nullptr ? pView : dynamic_cast<CDtpViewBase*>(m_pClientItem->GetActiveView());
    if (pItemView != nullptr) {
      CRect rect = m_rect;
      pItemView->DocToClientRect(rect);
      m_pClientItem->SetItemRects(&rect);
    }
  }
  CDtpObj::InvalidateMove(pView, bFlag);
}

// ----- CDtpClientItem --------------------------------------------------------------------

CDtpClientItem::CDtpClientItem() : m_pOwner(nullptr) {}

CDtpClientItem::CDtpClientItem(COleDocument* pContainer, COleObj* pOwner)
    : COleClientItem(pContainer), m_pOwner(pOwner) {}

CDtpClientItem::~CDtpClientItem() {
  // The owner's pointer is reset only if it still names this item, so an owner that has already
  // let go is not changed.
  if (m_pOwner != nullptr && m_pOwner->m_pClientItem == this) m_pOwner->m_pClientItem = nullptr;
}

CDtpViewBase* CDtpClientItem::ActiveDtpView() const { return dynamic_cast<CDtpViewBase*>(GetActiveView()); }

// The result tells whether a new extent was stored, not whether the rectangle changed: for an item
// active in place the extent is taken over and the rectangle stays.
BOOL CDtpClientItem::UpdateExtent() {
  if (m_pOwner == nullptr) return FALSE;
  CSize size;
  if (!GetExtent(&size, (DVASPECT)m_dwDrawAspect)) return FALSE;
  // A server that gives no size gives nothing to take over.
  if (size.cx <= 0 || size.cy <= 0) return FALSE;
  CSize& stored = m_pOwner->m_extent;
  if (size == stored) return FALSE;
  CRect& rect = m_pOwner->m_rect;
  m_pOwner->Invalidate();  // the old place, in case the object shrinks
  // Either part of the stored extent unknown (or nonsense from a file): the
  // first time, the rectangle takes the extent's size.
  BOOL bFirst = stored.cx <= 0 || stored.cy <= 0;
  // Both edges are worked out on a copy, so the rectangle never ends up scaled in one direction
  // only. If either fails, the size is taken as if for the first time.
  if (!bFirst && !IsInPlaceActive()) {
    CRect scaled = rect;
    if (ScaleEdge(scaled.right, rect.left, rect.right - rect.left, size.cx, stored.cx) &&
        ScaleEdge(scaled.bottom, rect.top, rect.bottom - rect.top, size.cy, stored.cy))
      rect = scaled;
    else
      bFirst = TRUE;
  }
  // An extent 5080 wide gives 5080 * 10 / 254 = 200 page units. The top left corner stays where it
  // is.
  if (bFirst) {
    rect.right = rect.left + HimetricToPage(size.cx);
    rect.bottom = rect.top + HimetricToPage(size.cy);
  }
  stored = size;
  m_pOwner->Invalidate();
  return TRUE;
}

void CDtpClientItem::OnChange(OLE_NOTIFICATION nCode, DWORD dwParam) {
  COleClientItem::OnChange(nCode, dwParam);
  if (m_pOwner == nullptr) return;
  switch (nCode) {
    case OLE_CHANGED:
      // The result is ignored because the content may have changed at the same size, which needs a
      // repaint too.
      UpdateExtent();
      m_pOwner->Invalidate();
      break;
    case OLE_CHANGED_STATE:
    case OLE_CHANGED_ASPECT:
      m_pOwner->Invalidate();
      break;
    default:
      break;
  }
}

void CDtpClientItem::OnGetItemPosition(CRect& rPosition) {
  // Without an owner the position stays empty; without an active page view it stays in page units.
  rPosition.SetRectEmpty();
  if (m_pOwner == nullptr) return;
  if (m_pOwner->m_rect.IsRectEmpty()) UpdateExtent();
  rPosition = m_pOwner->m_rect;
  if (CDtpViewBase* pView = ActiveDtpView()) pView->DocToClientRect(rPosition);
}

BOOL CDtpClientItem::OnChangeItemPosition(const CRect& rectPos) {
  CDtpViewBase* pView = ActiveDtpView();
  if (m_pOwner != nullptr && pView != nullptr) {
    CRect rect = rectPos;
    pView->ClientToDocRect(rect);
    // An unchanged rectangle neither repaints nor marks the document modified. Otherwise the
    // object is invalidated before and after the assignment, to cover the old and the new place.
    if (rect != m_pOwner->m_rect) {
      m_pOwner->Invalidate();
      m_pOwner->m_rect = rect;
      // The server's size for the new place, taken as it is (no rescaling).
      CSize size;
      if (GetExtent(&size, (DVASPECT)m_dwDrawAspect) && size.cx > 0 && size.cy > 0) m_pOwner->m_extent = size;
      m_pOwner->Invalidate();
      if (GetDocument() != nullptr) GetDocument()->SetModifiedFlag(TRUE);
    }
  }
  return COleClientItem::OnChangeItemPosition(rectPos);
}

void CDtpClientItem::OnActivate() {
  CView* pView = GetActiveView();
  COleDocument* pDoc = GetDocument();
  COleClientItem* pOther = pDoc != nullptr ? pDoc->GetInPlaceActiveItem(pView) : nullptr;
  // The other item is closed before the base class activates this one, so the two are not active
  // together.
  if (pOther != nullptr && pOther != this) pOther->Close();
  COleClientItem::OnActivate();
  if (CDtpViewBase* pDtpView = ActiveDtpView())
    if (m_pOwner != nullptr) pDtpView->Select(m_pOwner, FALSE);
}

void CDtpClientItem::Serialize(CArchive& ar) { COleClientItem::Serialize(ar); }

COleDataSource* CDtpClientItem::OnGetClipboardData(BOOL bIncludeLink, LPPOINT lpOffset, LPSIZE lpSize) {
  auto* pDataSource = new COleDataSource;
  try {
    CSharedFile file(GMEM_MOVEABLE | GMEM_DDESHARE, 4096);
    CArchive ar(&file, CArchive::store, 4096);
    Serialize(ar);
    // Closing flushes the archive's buffer into the file; without it the end of the record could
    // be missing from the detached memory. Detach then gives up the memory block, so the file's
    // destructor does not free what the data source now holds.
    ar.Close();
    pDataSource->CacheGlobalData(ObjectClipFormat, file.Detach());
    GetClipboardData(pDataSource, bIncludeLink, lpOffset, lpSize);
  } catch (...) {
    delete pDataSource;
    throw;
  }
  return pDataSource;
}
