// Stand-ins for the document and the editing view, objects that count
// themselves, and a small bitmap to draw on.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "docbase.h"
#include "dtpobj.h"
#include "dtppage.h"
#include "testkit.h"

// Records what objects and pages ask of their document.
struct FakeDoc : CDtpDocBase {
    void MarkModified() override { modified++; }
  void UpdateViews(LPARAM lHint, CObject* pHint) override { updates.push_back({lHint, pHint}); }
  void DropFromSelections(CDtpObj* pObj) override { dropped.push_back(pObj); }
  void SetYearMonth(int* pYear, int* pMonth) override {
    std::swap(*pYear, year);
    std::swap(*pMonth, month);
  }
  // The framework document the archive names while this document's records pass:
  // any address unique to this stand-in.
  CDocument* AsArchiveDocument() { return reinterpret_cast<CDocument*>(&key); }
  const void* GetArchiveDocument() const override { return &key; }
  char key = 0;

  int modified = 0;
  std::vector<std::pair<LPARAM, CObject*>> updates;
  std::vector<CDtpObj*> dropped;
  int year = 2026, month = 11;
};

// Writes or reads one record (an object's or a page's) through an archive
// that names the document, as the document's own serialization does.
template <class Record>
void SerializeFor(FakeDoc& doc, CFile& file, UINT mode, Record& record) {
  CArchive ar(&file, mode);
  ar.m_pDocument = doc.AsArchiveDocument();
  record.Serialize(ar);
}

// A view showing one page at half size (two page units to a pixel), scrolled
// by (5, 7) pixels; its DC is a memory DC.
struct FakeView : CDtpViewBase {
  explicit FakeView(CDtpPage* pPage = nullptr) : page(pPage) {}
  CDtpPage* GetCurrentPage() override { return page; }
  void DocToClientPoint(POINT& p) override {
    p.x = p.x / 2 - 5;
    p.y = p.y / 2 - 7;
  }
  void ClientToDocRect(RECT& r) override {
    r.left = (r.left + 5) * 2;
    r.right = (r.right + 5) * 2;
    r.top = (r.top + 7) * 2;
    r.bottom = (r.bottom + 7) * 2;
  }
  CDC* GetPreparedDC() override {
    preparedDCs++;
    CDC* pDC = new CDC;
    pDC->CreateCompatibleDC(nullptr);
    return pDC;
  }
  void ReleasePreparedDC(CDC* pDC) override { delete pDC; }
  BOOL IsSelected(const CDtpObj* pObj) override { return pObj == selected; }
  void InvalidateClientRect(const RECT& rect) override { invalidated.push_back(CRect(rect)); }
  void RemoveFromSelection(CDtpObj* pObj) override {
    if (selected == pObj) selected = nullptr;
  }
  void ClearSelection() override { selected = nullptr; }
  void Select(CDtpObj* pObj, BOOL bAdd) override {
    if (!bAdd || pObj != nullptr) selected = pObj;
  }

  CDtpPage* page;
  const CDtpObj* selected = nullptr;
  int preparedDCs = 0;
  std::vector<CRect> invalidated;
};

// A view without a window: a document with one counts as shown, so its failed
// opens are reported to the user. Documents that hold one on the stack clear
// m_bAutoDelete.
class CShownView : public CView {
 public:
  void OnDraw(CDC*) override {}
  void PostNcDestroy() override {}
};

// An object that counts the live instances of its kind and its OnRemove calls,
// and records where it was drawn.
struct CountedObj : CDtpObj {
  static int live;
  static int removed;
  explicit CountedObj(const CRect& rect = CRect(0, 0, 10, 10), int tag = 0) : CDtpObj(&rect), tag(tag) { live++; }
  ~CountedObj() override { live--; }
  void OnRemove() override { removed++; }
  CDtpObj* Clone(CDtpPage* pPage) override {
    CountedObj* pClone = new CountedObj(m_rect, tag);
    pClone->m_lineStyle = m_lineStyle;
    pClone->m_fillStyle = m_fillStyle;
    if (pPage != nullptr) pPage->AddObject(pClone);
    return pClone;
  }
  void CopyAttributes(CDtpObj* pOther) override { tag = static_cast<CountedObj*>(pOther)->tag; }
  void Draw(CDC* pDC, CDtpViewBase*, BOOL) override {
    drawnAt.push_back(m_rect);
    if (onDraw) onDraw(pDC->m_hDC, this);
  }
  int tag;
  std::vector<CRect> drawnAt;
  std::function<void(HDC, CountedObj*)> onDraw;
};

// A graphic object that turns: by 180 degrees its rectangle is reflected
// through the centre (left and right, top and bottom swap places).
struct TurningObj : CountedObj, CTurnableObj {
  using CountedObj::CountedObj;
  void Rotate(POINT c, int nDegrees) override {
    turns.push_back(nDegrees);
    if (nDegrees % 360 == 180 || nDegrees % 360 == -180)
      m_rect = CRect(2 * c.x - m_rect.right, 2 * c.y - m_rect.bottom, 2 * c.x - m_rect.left, 2 * c.y - m_rect.top);
    // Turning moves the saved places as well; the page must put them back.
    m_rectSaved.OffsetRect(1, 1);
    m_rectSaved2.OffsetRect(1, 1);
  }
  void Mirror(POINT c, BOOL bVertical) override {
    mirrors++;
    if (bVertical)
      m_rect = CRect(2 * c.x - m_rect.right, m_rect.top, 2 * c.x - m_rect.left, m_rect.bottom);
    else
      m_rect = CRect(m_rect.left, 2 * c.y - m_rect.bottom, m_rect.right, 2 * c.y - m_rect.top);
  }
  void SetRotationCentre(POINT c) override { centre = c; }
  std::vector<int> turns;
  int mirrors = 0;
  CPoint centre;
};

// A picture with a frame kind whose opaque pixels a predicate gives.
struct PictureObj : CountedObj, CPictureObj {
  PictureObj(const CRect& rect, int kind, std::function<bool(POINT)> opaque)
      : CountedObj(rect), kind(kind), opaque(std::move(opaque)) {}
  int GetFrameKind() const override { return kind; }
  BOOL HitTestPicture(POINT p) override { return opaque(p); }
  int kind;
  std::function<bool(POINT)> opaque;
};

// A 32-bit top-down DIB section selected into a memory DC, white at first.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    cdc_.Attach(dc_);
    Fill(RGB(255, 255, 255));
  }
  ~Canvas() {
    cdc_.Detach();
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HDC dc() const { return dc_; }
  CDC* cdc() { return &cdc_; }
  void Fill(COLORREF colour) {
    GdiFlush();
    for (int i = 0; i < width_ * height_; i++)
      bits_[i] = (DWORD)GetBValue(colour) | (DWORD)GetGValue(colour) << 8 | (DWORD)GetRValue(colour) << 16;
  }
  COLORREF At(int x, int y) const {
    GdiFlush();
    DWORD v = bits_[y * width_ + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  std::vector<DWORD> Pixels() const {
    GdiFlush();
    return std::vector<DWORD>(bits_, bits_ + width_ * height_);
  }

 private:
  int width_, height_;
  HDC dc_;
  CDC cdc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  DWORD* bits_ = nullptr;
};

// Fills the object's rectangle black: what a drawing object does, in short.
inline void FillBlack(HDC hDC, CountedObj* pObj) {
  CRect r = pObj->m_rect;
  r.NormalizeRect();
  FillRect(hDC, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
}
