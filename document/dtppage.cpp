#include "dtppage.h"

IMPLEMENT_SERIAL(CDtpPage, CObject, 0)

namespace {

// Turns a graphic object by 180 degrees about the page centre for the time it
// is drawn, and turns it back. Should drawing fail between the two, the guard
// still turns it back. In every case the object's rectangles and its angles
// (and those of the objects it holds) end exactly as they were before: a text
// keeps an angle of 360, so two half turns would leave a text at 0 at 360, and
// printing or exporting a sheet must never change the document.
class SheetTurn {
 public:
  SheetTurn(CDtpObj* pObj, CTurnableObj* pTurn, POINT centre)
      : m_pObj(pObj), m_pTurn(pTurn), m_centre(centre),
        m_rect(pObj->m_rect), m_saved(pObj->m_rectSaved), m_saved2(pObj->m_rectSaved2) {
    pTurn->SaveAngles(m_angles);
    try {
      m_pTurn->Rotate(m_centre, 180);
    } catch (...) {
      Restore();
      throw;
    }
    m_bTurned = true;
  }
  void TurnBack() {
    if (m_bTurned) {
      m_bTurned = false;
      m_pTurn->Rotate(m_centre, 180);
    }
    Restore();
  }
  ~SheetTurn() {
    try {
      TurnBack();
    } catch (...) {
      Restore();
    }
  }
  SheetTurn(const SheetTurn&) = delete;
  SheetTurn& operator=(const SheetTurn&) = delete;

 private:
  void Restore() {
    m_pObj->m_rect = m_rect;
    m_pObj->m_rectSaved = m_saved;
    m_pObj->m_rectSaved2 = m_saved2;
    size_t next = 0;
    m_pTurn->RestoreAngles(m_angles, next);
  }

  CDtpObj* m_pObj;
  CTurnableObj* m_pTurn;
  POINT m_centre;
  CRect m_rect, m_saved, m_saved2;
  std::vector<int> m_angles;
  bool m_bTurned = false;
};

// Puts a DC's state back however the drawing between ends.
class SavedDC {
 public:
  explicit SavedDC(HDC hDC) : m_hDC(hDC), m_nSaved(SaveDC(hDC)) {}
  ~SavedDC() { RestoreDC(m_hDC, m_nSaved); }
  SavedDC(const SavedDC&) = delete;
  SavedDC& operator=(const SavedDC&) = delete;

 private:
  HDC m_hDC;
  int m_nSaved;
};

// Reflects the DC's mapping on both axes about the page centre, so page point
// (x, y) lands where (width - x, height - y) would.
void ReflectAboutPage(HDC hDC, int nWidth, int nHeight) {
  XFORM reflect = {-1.0f, 0.0f, 0.0f, -1.0f, (FLOAT)nWidth, (FLOAT)nHeight};
  SetGraphicsMode(hDC, GM_ADVANCED);
  ModifyWorldTransform(hDC, &reflect, MWT_LEFTMULTIPLY);
}

}  // namespace

CDtpPage::CDtpPage() : CDtpPage(0, 0, CPoint(0, 0), FALSE) {}

CDtpPage::CDtpPage(int nWidth, int nHeight, CPoint origin, BOOL bUpsideDown)
    : m_wType(0), m_objects(10), m_ptOrigin(origin), m_bUpsideDown(bUpsideDown), m_pDocument(nullptr) {
  SetSize(nWidth, nHeight);
}

CDtpPage::~CDtpPage() { DeleteObjects(); }

void CDtpPage::SetSize(int nWidth, int nHeight) {
  m_nWidth = nWidth;
  m_nHeight = nHeight;
  m_ptCentre = CPoint(nWidth / 2, nHeight / 2);
}

void CDtpPage::AddObject(CDtpObj* pObj) {
  pObj->m_pDocument = m_pDocument;
  m_objects.AddTail(pObj);
  if (m_pDocument != nullptr) m_pDocument->MarkModified();
}

void CDtpPage::RemoveObject(CDtpObj* pObj) {
  POSITION pos = m_objects.Find(pObj);
  if (pos != nullptr) {
    RemoveObjectAt(pos);
  } else if (m_pDocument != nullptr) {
    m_pDocument->DropFromSelections(pObj);
    m_pDocument->MarkModified();
  }
}

void CDtpPage::RemoveObjectAt(POSITION pos) {
  auto* pObj = static_cast<CDtpObj*>(m_objects.GetAt(pos));
  if (m_pDocument != nullptr) m_pDocument->DropFromSelections(pObj);
  m_objects.RemoveAt(pos);
  if (m_pDocument != nullptr) m_pDocument->MarkModified();
}

void CDtpPage::DeleteObjects() {
  while (!m_objects.IsEmpty()) {
    CDtpObj* pObj = static_cast<CDtpObj*>(m_objects.RemoveTail());
    if (pObj == nullptr) continue;
    pObj->OnRemove();
    delete pObj;
  }
}

CDtpObj* CDtpPage::ObjectAt(CPoint point, CDtpObj* pPreferred) {
  CRect test(point.x, point.y, point.x + 1, point.y + 1);
  if (pPreferred != nullptr && pPreferred->Intersects(test)) {
    CPictureObj* pPicture = dynamic_cast<CPictureObj*>(pPreferred);
    if (pPicture == nullptr) return pPreferred;
    int kind = pPicture->GetFrameKind();
    // Backdrops and page frames get no priority: they cover the whole page.
    if (kind != 1 && kind != 2 && pPicture->HitTestPicture(point)) return pPreferred;
  }
  for (POSITION pos = m_objects.GetTailPosition(); pos != nullptr;) {
    CDtpObj* pObj = static_cast<CDtpObj*>(m_objects.GetPrev(pos));
    if (pObj == nullptr || !pObj->Intersects(test)) continue;
    CPictureObj* pPicture = dynamic_cast<CPictureObj*>(pObj);
    // A transparent pixel lets the search go on to the objects below.
    if (pPicture != nullptr && !pPicture->HitTestPicture(point)) continue;
    return pObj;
  }
  return nullptr;
}

void CDtpPage::Draw(CDC* pDC, CDtpViewBase* pView) {
  HDC hDC = pDC->m_hDC;
  IntersectClipRect(hDC, 0, 0, m_nWidth, m_nHeight);
  RECT box;
  GetClipBox(hDC, &box);
  CRect clip(box);
  for (POSITION pos = m_objects.GetHeadPosition(); pos != nullptr;) {
    CDtpObj* pObj = static_cast<CDtpObj*>(m_objects.GetNext(pos));
    if (pObj != nullptr && pObj->Intersects(clip)) pObj->Draw(pDC, pView, FALSE);
  }
}

void CDtpPage::DrawOnSheet(CDC* pDC, CDtpViewBase* pView) {
  HDC hDC = pDC->m_hDC;
  SavedDC state(hDC);
  OffsetWindowOrgEx(hDC, -m_ptOrigin.x, -m_ptOrigin.y, nullptr);

  POINT corners[2] = {{0, 0}, {m_nWidth, m_nHeight}};
  LPtoDP(hDC, corners, 2);
  CRect device(corners[0], corners[1]);
  device.NormalizeRect();
  device.InflateRect(2, 2);
  HRGN clip = CreateRectRgnIndirect(device);
  SelectClipRgn(hDC, clip);
  DeleteObject(clip);

  for (POSITION pos = m_objects.GetHeadPosition(); pos != nullptr;) {
    CDtpObj* pObj = static_cast<CDtpObj*>(m_objects.GetNext(pos));
    if (pObj == nullptr) continue;
    if (!m_bUpsideDown) {
      pObj->Draw(pDC, pView, FALSE);
      continue;
    }
    if (CTurnableObj* pTurn = dynamic_cast<CTurnableObj*>(pObj)) {
      SheetTurn turn(pObj, pTurn, m_ptCentre);
      pObj->Draw(pDC, pView, FALSE);
      turn.TurnBack();
    } else {
      SavedDC mapping(hDC);
      ReflectAboutPage(hDC, m_nWidth, m_nHeight);
      pObj->Draw(pDC, pView, FALSE);
    }
  }
  SelectClipRgn(hDC, nullptr);
}

void CDtpPage::LayoutTexts(CWnd* pWnd) {
  CLayoutPrinterDC printer;
  HWND hWnd = pWnd != nullptr ? pWnd->GetSafeHwnd() : nullptr;
  HDC hDC = printer.GetSafeHdc() != nullptr ? printer.GetSafeHdc() : GetDC(hWnd);
  if (hDC == nullptr) return;
  CDC dc;
  dc.Attach(hDC);
  dc.m_bPrinting = TRUE;
  SetMapMode(hDC, MM_ANISOTROPIC);
  LayoutTextsOnDC(&dc);
  dc.Detach();
  if (printer.GetSafeHdc() == nullptr) ReleaseDC(hWnd, hDC);
}

void CDtpPage::LayoutTextsOnDC(CDC* pDC) {
  for (POSITION pos = m_objects.GetHeadPosition(); pos != nullptr;) {
    CObject* pObj = m_objects.GetNext(pos);
    if (CTextLayoutObj* pText = dynamic_cast<CTextLayoutObj*>(pObj)) pText->LayoutTextsOn(pDC);
  }
}

void CDtpPage::Serialize(CArchive& ar) {
  CDtpDocBase* pDoc = CDtpDocBase::FromArchive(ar);
  if (ar.IsStoring()) {
    ar << (WORD)0 << m_nWidth << m_nHeight << (int)m_ptOrigin.x << (int)m_ptOrigin.y
       << (WORD)(m_bUpsideDown ? 1 : 0);
    m_objects.Serialize(ar);
    return;
  }
  m_pDocument = pDoc;
  WORD type, upsideDown;
  int width, height, x, y;
  ar >> type;
  if (pDoc != nullptr && pDoc->m_wVersion < kFirst32BitVersion) {
    WORD oldWidth, oldHeight;
    short oldX, oldY;
    ar >> oldWidth >> oldHeight >> oldX >> oldY;
    width = oldWidth;
    height = oldHeight;
    x = oldX;
    y = oldY;
  } else {
    ar >> width >> height >> x >> y;
  }
  ar >> upsideDown;
  m_ptOrigin = CPoint(x, y);
  m_bUpsideDown = upsideDown != 0;
  SetSize(width, height);
  // Every element must be a new drawing object: the page deletes what it holds.
  m_objects.SerializeOwned(ar, RUNTIME_CLASS(CDtpObj));
}
