#include "dtppreview.h"

#include "dtpdoc.h"
#include "printmath.h"
#include "skin.h"

IMPLEMENT_DYNAMIC(CDtpPreview, CView)

BEGIN_MESSAGE_MAP(CDtpPreview, CView)
  ON_WM_CREATE()
  ON_WM_MOUSEACTIVATE()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CDtpPreview::CDtpPreview(const RECT& rect, CWnd* pParent) : m_nSplit(0), m_pSelection(nullptr) {
  Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, rect, pParent, AFX_IDW_PANE_FIRST);
}

CDtpPreview::~CDtpPreview() { delete[] m_pSelection; }

CDtpDocument* CDtpPreview::GetDocument() const { return dynamic_cast<CDtpDocument*>(m_pDocument); }

void CDtpPreview::SetSplitCount(int n) {
  m_nSplit = n;
  delete[] m_pSelection;
  m_pSelection = n > 1 ? new int[n]() : nullptr;
}

void CDtpPreview::CopySelectionTo(int*& pSelection) const {
  delete[] pSelection;
  pSelection = nullptr;
  if (m_pSelection == nullptr) return;
  pSelection = new int[m_nSplit];
  for (int i = 0; i < m_nSplit; i++) pSelection[i] = m_pSelection[i];
}

CSize CDtpPreview::PageSize() const {
  CDtpDocument* pDoc = GetDocument();
  CDtpPage* pPage = pDoc != nullptr ? pDoc->GetPage(0) : nullptr;
  return pPage != nullptr ? CSize(pPage->m_nWidth, pPage->m_nHeight) : CSize(0, 0);
}

void CDtpPreview::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  CSize page = PageSize();
  if (GetDocument() == nullptr || page.cx <= 0 || page.cy <= 0) {
    CView::OnPrepareDC(pDC, pInfo);
    return;
  }
  CRect client;
  GetClientRect(&client);
  pDC->SetMapMode(MM_ANISOTROPIC);
  pDC->SetViewportExt(client.Width(), client.Height());
  pDC->SetWindowExt(page.cx, page.cy);
  pDC->SetViewportOrg(0, 0);
  pDC->SetWindowOrg(0, 0);
}

void CDtpPreview::OnDraw(CDC* pDC) {
  CDtpDocument* pDoc = GetDocument();
  CDtpPage* pPage = pDoc != nullptr ? pDoc->GetPage(0) : nullptr;
  if (pPage == nullptr) {
    // Nothing to show: an empty white pane.
    CRect client;
    GetClientRect(&client);
    ::FillRect(pDC->m_hDC, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    return;
  }
  HPALETTE hPalette = SkinPalette();
  HPALETTE hOldPalette =
      hPalette != nullptr ? ::SelectPalette(pDC->m_hDC, hPalette, ::GetActiveWindow() != m_hWnd) : nullptr;

  // The pane does not erase its background: the page paints all of it.
  CRect rectPage(0, 0, pPage->m_nWidth, pPage->m_nHeight);
  ::FillRect(pDC->m_hDC, &rectPage, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  int nSaved = pDC->SaveDC();
  pPage->Draw(pDC, nullptr);
  pDC->RestoreDC(nSaved);

  if (m_nSplit > 1) {
    CSize page(pPage->m_nWidth, pPage->m_nHeight);
    std::vector<int> xs, ys;
    PaneTileLines(m_nSplit, page, xs, ys);
    HPEN hPen = ::CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
    HGDIOBJ hOldPen = ::SelectObject(pDC->m_hDC, hPen);
    int nOldRop = pDC->SetROP2(R2_XORPEN);
    for (int x : xs) {
      pDC->MoveTo(x, 0);
      pDC->LineTo(x, page.cy);
    }
    for (int y : ys) {
      pDC->MoveTo(0, y);
      pDC->LineTo(page.cx, y);
    }
    pDC->SetROP2(nOldRop);
    ::SelectObject(pDC->m_hDC, hOldPen);
    ::DeleteObject(hPen);

    int nOldMode = ::SetBkMode(pDC->m_hDC, TRANSPARENT);
    COLORREF crOld = ::SetTextColor(pDC->m_hDC, RGB(255, 0, 0));
    HGDIOBJ hOldFont = ::SelectObject(pDC->m_hDC, ::GetStockObject(ANSI_VAR_FONT));
    for (const PaneTile& tile : PaneTiles(m_nSplit, page)) {
      char szNumber[16];
      wsprintfA(szNumber, "%d", tile.nNumber);
      CRect rect = tile.rect;
      ::DrawTextA(pDC->m_hDC, szNumber, -1, &rect, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
      if (m_pSelection != nullptr && m_pSelection[tile.nNumber - 1] != 0) ::InvertRect(pDC->m_hDC, &tile.rect);
    }
    ::SelectObject(pDC->m_hDC, hOldFont);
    ::SetTextColor(pDC->m_hDC, crOld);
    ::SetBkMode(pDC->m_hDC, nOldMode);
  }
  if (hOldPalette != nullptr) ::SelectPalette(pDC->m_hDC, hOldPalette, TRUE);
}

void CDtpPreview::OnLButtonDown(UINT, CPoint point) {
  if (m_nSplit > 1 && m_pSelection != nullptr) {
    CClientDC dc(this);
    OnPrepareDC(&dc);
    CPoint pagePoint = point;
    dc.DPtoLP(&pagePoint);
    CRect tile;
    int nEntry = PaneTileAt(m_nSplit, PageSize(), pagePoint, tile);
    if (nEntry >= 0) {
      m_pSelection[nEntry] = m_pSelection[nEntry] != 0 ? 0 : 1;
      dc.InvertRect(&tile);
    }
  }
  Default();
}
