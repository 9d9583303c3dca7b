// Fuzz target for the editor's document reader: each input is a "Contents"
// stream (the archive a document file holds), read from memory that ends at a
// guard page. A document that loads is painted as the editing view paints it
// (100 % and the largest zoom, pages turned over too), its objects are hit,
// traced and cloned, and it is written back: the bytes written must load
// again. Seeds are documents made here with every drawing class (texts,
// captions, month calendars, tables and picture frames among them), in the
// current layout and the older 16-bit one.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "drawgroup.h"
#include "drawimage.h"
#include "drawline.h"
#include "drawpoly.h"
#include "drawrect.h"
#include "drawtable.h"
#include "drawtext.h"
#include "drawtitle.h"
#include "dtpdoc.h"
#include "fuzzcanvas.h"
#include "fuzzkit.h"

namespace {

using fuzz::Canvas;

// The editing view as the objects see it: page units to client pixels at a
// zoom (96 pixels an inch), scrolled; its DC is a memory DC with that mapping.
class View : public CDtpViewBase {
 public:
  View(CDtpPage* page, int viewport, POINT scroll, bool selected)
      : page_(page), viewport_(viewport), scroll_(scroll), selected_(selected) {}
  CDtpPage* GetCurrentPage() override { return page_; }
  void DocToClientPoint(POINT& p) override {
    p.x = static_cast<LONG>(static_cast<long long>(p.x) * viewport_ / 100 - scroll_.x);
    p.y = static_cast<LONG>(static_cast<long long>(p.y) * viewport_ / 100 - scroll_.y);
  }
  void ClientToDocRect(RECT& r) override {
    r.left = static_cast<LONG>((static_cast<long long>(r.left) + scroll_.x) * 100 / viewport_);
    r.right = static_cast<LONG>((static_cast<long long>(r.right) + scroll_.x) * 100 / viewport_);
    r.top = static_cast<LONG>((static_cast<long long>(r.top) + scroll_.y) * 100 / viewport_);
    r.bottom = static_cast<LONG>((static_cast<long long>(r.bottom) + scroll_.y) * 100 / viewport_);
  }
  CDC* GetPreparedDC() override {
    CDC* dc = new CDC;
    dc->CreateCompatibleDC(nullptr);
    Prepare(dc->m_hDC);
    return dc;
  }
  void ReleasePreparedDC(CDC* dc) override { delete dc; }
  BOOL IsSelected(const CDtpObj*) override { return selected_; }
  void InvalidateClientRect(const RECT&) override {}
  void RemoveFromSelection(CDtpObj*) override {}
  void ClearSelection() override {}
  void Prepare(HDC dc) const {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 100, 100, nullptr);
    SetViewportExtEx(dc, viewport_, viewport_, nullptr);
    SetViewportOrgEx(dc, -scroll_.x, -scroll_.y, nullptr);
  }

 private:
  CDtpPage* page_;
  int viewport_;
  POINT scroll_;
  bool selected_;
};

std::string Store(CDtpDocument& doc) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar.m_pDocument = &doc;
    doc.Serialize(ar);
  }
  std::string out(static_cast<size_t>(file.GetLength()), '\0');
  file.SeekToBegin();
  if (!out.empty()) file.Read(&out[0], static_cast<UINT>(out.size()));
  return out;
}

// Reads `bytes` into `doc`; false when the reader refused them. Any exception
// other than the archive's (or the refusal of a newer version) is a finding.
bool Load(CDtpDocument& doc, const uint8_t* bytes, size_t size, const char* what) {
  CMemFile file(const_cast<BYTE*>(bytes), static_cast<UINT>(size));
  CArchive ar(&file, CArchive::load);
  ar.m_pDocument = &doc;
  try {
    doc.Serialize(ar);
  } catch (CException* e) {
    if (!e->IsKindOf(RUNTIME_CLASS(CArchiveException)) && !e->IsKindOf(RUNTIME_CLASS(CUserException)))
      fuzz::Report("exception", std::string(what) + ": " + e->GetRuntimeClass()->m_lpszClassName);
    e->Delete();
    ar.Abort();
    return false;
  } catch (...) {
    fuzz::Report("exception", std::string(what) + ": not a framework exception");
    ar.Abort();
    return false;
  }
  return true;
}

// ---- seeds ----

void AddObjects(CDtpPage* page, CDtpPage* other) {
  CRect r(10, 20, 110, 220);
  CGraphObj* frame = new CGraphObj(&r);
  frame->m_nAngle = 300;
  frame->m_fillStyle = {kBrushPattern, RGB(1, 2, 3), RGB(4, 5, 6), 240, 1109};
  frame->m_lineStyle.nPenStyle = kPenSolid;
  frame->m_lineStyle.nWidth = 5;
  page->AddObject(frame);
  CDrawLine* line = new CDrawLine(&r);
  line->m_nArrowEnds = 3;
  line->m_bBallPoint = 0;
  line->m_lineStyle.nWidth = 8;
  page->AddObject(line);
  CDrawPoly* poly = new CDrawPoly(&r);
  const POINT pts[7] = {{1, 2}, {300, 4}, {5, 600}, {7, 8}, {90, 90}, {200, 10}, {15, 400}};
  poly->SetPoints(pts, 7);
  poly->m_nKind = CDrawPoly::kPolyBezier;
  other->AddObject(poly);
  for (int kind = 0; kind < kShapeKindCount; kind++) {
    CRect place(20 + 30 * kind, 40 + 10 * kind, 160 + 30 * kind, 200 + 15 * kind);
    CDrawRect* shape = new CDrawRect(&place, kind, kind, 2 * kind + 4, 0.1f * kind);
    shape->m_nAngle = 37 * kind;
    shape->m_nOrientation = kind % 4;
    shape->m_fillStyle.nBrushStyle = kind % 4;
    shape->m_fillStyle.nHatch = kind % 4 == 2 ? kind % 6 : 228 + kind;
    shape->m_fillStyle.nDrawMode = kDrawModeFirst + kind % 4;
    shape->m_lineStyle.nPenStyle = kind % 2 ? kPenSolid : kPenNull;
    (kind % 2 ? page : other)->AddObject(shape);
  }
  // Texts, a caption, a month planner, a table and picture frames (their
  // pictures missing: the frames stay empty).
  CDrawText* text = new CDrawText(&r, FALSE, 0);
  text->m_strText = "Many happy returns\r\nof the day";
  text->m_strLayout = text->m_strText;
  text->m_nAngle = 20;
  page->AddObject(text);
  CRect wide(30, 500, 700, 800);
  CDrawTitle* caption = new CDrawTitle(&wide);
  CaptionAttr attr;
  attr.strText = "Birthday";
  attr.font = {};
  lstrcpynA(attr.font.lfFaceName, "Liberation Serif", LF_FACESIZE);
  attr.crFace = RGB(200, 0, 0);
  attr.nEffectStyle = 12;
  attr.effect = CaptionPresets[12];
  attr.nShape = 5;
  caption->SetAttributes(attr);
  page->AddObject(caption);
  CDrawText* month = new CDrawText(&wide, TRUE, 0x0001 | 0x0002 | 0x0008 | kCalPlanner);
  month->m_wYear = 2026;
  month->m_wMonth = 2;
  month->m_pDayTexts = new CStringArray;
  month->m_pDayTexts->SetSize(32);
  month->m_pDayTexts->SetAt(14, "Dinner");
  other->AddObject(month);
  CDrawTable* table = new CDrawTable(&wide, 3, 2);
  table->SetCell(0, "Mon", nullptr);
  table->SetCell(4, "Room 12", nullptr);
  table->m_nAngle = 15;
  other->AddObject(table);
  CDrawImage* picture = new CDrawImage(&r, FALSE, 0);
  picture->m_strName = "NOSUCH.WMF";
  picture->m_nFrameKind = kFrameImport;
  other->AddObject(picture);
  CDrawImage* day = new CDrawImage(&wide, FALSE, 0);
  day->m_nPictureKind = kPictureCalendarGrid;
  page->AddObject(day);
  CDrawGroup* group = new CDrawGroup(&r);
  group->AddChild(line->Clone(nullptr));
  group->AddChild(poly->Clone(nullptr));
  CDrawGroup* inner = new CDrawGroup(&r);
  inner->AddChild(new CDrawRect(&r, kShapeStar, 16, 16, 0.4f));
  group->AddChild(inner);
  other->AddObject(group);
}

std::string CardSeed(int kind, bool sticker) {
  CDtpDocument doc;
  doc.m_nKind = kind;
  doc.m_nSubKind = 3;
  doc.m_nPageWidth = 1169;
  doc.m_nPageHeight = 827;
  doc.m_strDescription = "Birthday card";
  if (sticker) {
    CPageStyle& s = doc.m_labelLayout;
    s.m_strName = "A4 Label";
    s.m_nRows = 8;
    s.m_nColumns = 3;
    s.m_fPaperWidth = 210.0f;
    s.m_fPaperHeight = 297.0f;
    s.m_fTopMargin = 10.0f;
    s.m_fLeftMargin = 5.0f;
    s.m_fCellWidth = 66.7f;
    s.m_fCellHeight = 33.9f;
    s.m_fColumnGap = 2.5f;
    doc.m_bLabelLayoutSet = TRUE;
  }
  CDtpPage* front = new CDtpPage(1169, 827, CPoint(0, 0), FALSE);
  CDtpPage* back = new CDtpPage(1169, 827, CPoint(-10, 5), TRUE);
  front->m_pDocument = back->m_pDocument = &doc;
  doc.m_pages.AddTail(front);
  doc.m_pages.AddTail(back);
  AddObjects(front, back);
  std::string bytes = Store(doc);
  doc.DeleteContents();
  return bytes;
}

// Little-endian bytes, for the document of the older layout spelt out by hand.
struct Bytes {
  std::string s;
  Bytes& b(unsigned v) {
    s += static_cast<char>(v & 0xFF);
    return *this;
  }
  Bytes& w(unsigned v) { return b(v).b(v >> 8); }
  Bytes& d(unsigned v) { return w(v & 0xFFFF).w(v >> 16); }
  Bytes& f(float v) {
    unsigned bits;
    std::memcpy(&bits, &v, sizeof bits);
    return d(bits);
  }
  Bytes& text(const std::string& t) {
    s += t;
    return *this;
  }
  Bytes& newClass(const char* name) {
    return w(0xFFFF).w(0).w(static_cast<unsigned>(std::strlen(name))).text(name);
  }
  // The older object record: type, 16-bit rectangle, 73-byte line record,
  // 14-byte fill record; then the graph type and angle.
  Bytes& oldGraphHead(short l, short t, short r, short bottom, unsigned width) {
    w(0).w(l).w(t).w(r).w(bottom);
    w(kPenSolid).w(width).w(1).d(RGB(9, 8, 7));
    for (int i = 0; i < 63; i++) b(0);
    w(kBrushHatched).d(RGB(200, 0, 0)).d(RGB(0, 0, 200)).w(HS_DIAGCROSS).w(kDrawModeNormal);
    return w(0).w(45);
  }
};

std::string OldLayoutSeed() {
  Bytes f;
  f.d(0).w(0x0100).w(1169).w(827).w(2).w(1).b(4).text("note").d(0);
  f.w(1).newClass("CDtpPage").w(0).w(1169).w(827).w(0xFFF6).w(5).w(1);
  f.w(4);
  f.newClass("CDrawRect").oldGraphHead(10, 10, 300, 200, 3).w(1).w(kShapeRoundRect).w(20).w(30).f(0.25f).w(1);
  f.newClass("CDrawPoly").oldGraphHead(0, 0, 100, 100, 2).w(0).w(CDrawPoly::kPolygon).w(3).w(4);
  f.w(10).w(10).w(90).w(20).w(50).w(80);
  f.newClass("CDrawLine").oldGraphHead(5, 5, 400, 300, 6).w(0).w(2).w(0);
  f.newClass("CDrawGroup").oldGraphHead(0, 0, 500, 500, 1).w(0).w(1);
  f.w(0x8000 | 3).oldGraphHead(1, 1, 50, 50, 1).w(0).w(kShapeEllipse).w(16).w(16).f(0.5f);
  return f.s;
}

std::vector<std::string> Seeds() {
  return {CardSeed(kDocCard, false), CardSeed(kDocSticker, true), CardSeed(kDocPoster, false), OldLayoutSeed()};
}

// ---- a case ----

void Paint(CDtpDocument& doc, fuzz::Rng& rng) {
  for (int n = 0; n < doc.GetPageCount(); n++) {
    CDtpPage* page = doc.GetPage(n);
    if (page == nullptr) continue;
    // The editing view at 100 % and at its largest zoom; printing and export
    // draw without a view.
    for (int viewport : {96, 1536}) {
      Canvas canvas(320, 240);
      View view(page, viewport, {static_cast<LONG>(rng.Below(400)), static_cast<LONG>(rng.Below(400))}, rng.OneIn(2));
      view.Prepare(canvas.dc());
      page->Draw(canvas.cdc(), &view);
      page->DrawOnSheet(canvas.cdc(), nullptr);
    }
  }
}

void Handle(CDtpDocument& doc, fuzz::Rng& rng) {
  Canvas canvas(200, 200);
  for (int n = 0; n < doc.GetPageCount(); n++) {
    CDtpPage* page = doc.GetPage(n);
    if (page == nullptr) continue;
    View view(page, rng.OneIn(2) ? 96 : 1536, {0, 0}, true);
    view.Prepare(canvas.dc());
    CPoint probe(static_cast<int>(rng.Below(1200)), static_cast<int>(rng.Below(900)));
    page->ObjectAt(probe, nullptr);
    for (POSITION pos = page->m_objects.GetHeadPosition(); pos != nullptr;) {
      CDtpObj* obj = static_cast<CDtpObj*>(page->m_objects.GetNext(pos));
      if (obj == nullptr) continue;
      obj->HitTest(probe.x, probe.y, nullptr, FALSE);
      obj->HitTest(probe.x, probe.y, &view, TRUE);
      obj->Intersects(CRect(probe, CSize(10, 10)));
      int handles = obj->GetHandleCount();
      for (int h = 1; h <= handles && h <= 16; h++) {
        obj->GetHandle(nullptr, h);
        obj->GetHandleCursor(h);
      }
      obj->DrawTracker(canvas.cdc());
      obj->GetInvalidRect(nullptr, nullptr);
      obj->GetInvalidRect(nullptr, &view);
      CDtpObj* clone = obj->Clone(nullptr);
      if (clone != nullptr) {
        clone->OnRemove();
        delete clone;
      }
    }
  }
}

void RunCase(const std::string& input, fuzz::Rng& rng) {
  fuzz::GuardedBlock bytes(input.size());
  if (!input.empty()) std::memcpy(bytes.data(), input.data(), input.size());
  CDtpDocument doc;
  if (Load(doc, bytes.data(), input.size(), "reading")) {
    fuzz::Count("documents read");
    Paint(doc, rng);
    Handle(doc, rng);
    // What was read is written back, and what was written reads again.
    std::string stored = Store(doc);
    CDtpDocument again;
    fuzz::GuardedBlock copy(stored.size());
    if (!stored.empty()) std::memcpy(copy.data(), stored.data(), stored.size());
    if (!Load(again, copy.data(), stored.size(), "reading what was written"))
      fuzz::Report("roundtrip", "a document that loaded was written in a form that does not load");
    again.DeleteContents();
  }
  doc.DeleteContents();
}

}  // namespace

int main() {
  fuzz::Target target;
  target.name = "document";
  target.seeds = Seeds;
  target.run = RunCase;
  target.maxSize = 256 << 10;
  return fuzz::Main(target);
}
