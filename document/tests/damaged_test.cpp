// Damaged and hostile document files, spelt out byte by byte: what the reader
// refuses as a whole, and the sizes it bounds before the drawing code hands
// them to GDI.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <limits>
#include <string>
#include <vector>

#include "docfile_fixtures.h"
#include "drawgroup.h"
#include "drawline.h"
#include "drawpoly.h"
#include "drawrect.h"
#include "dtpdoc.h"
#include "fakes.h"

// A shape that counts its live instances, so that a refused group can be seen
// to leave none of its children behind.
class CCountedShape : public CDrawRect {
  DECLARE_SERIAL(CCountedShape)
 public:
  static int live;
  CCountedShape() { live++; }
  ~CCountedShape() override { live--; }
};
IMPLEMENT_SERIAL(CCountedShape, CDrawRect, 0)
int CCountedShape::live = 0;

namespace {

// The record part every rotatable object starts with: type word, rectangle,
// the 99-byte line style, the 20-byte fill style, graph type word and angle.
Bytes GraphHead(const RECT& r, int penStyle, int width, int angle = 0, const FillStyle& fill = {kBrushSolid, RGB(255, 255, 0), 0, 0, kDrawModeNormal}) {
  Bytes b;
  b.w(0).d(r.left).d(r.top).d(r.right).d(r.bottom);
  b.d(penStyle).d(width).d(1).d(RGB(0, 0, 128)).d(kPenInsideFrame);
  for (int i = 0; i < 79; i++) b.b(0);
  b.d(fill.nBrushStyle).d(fill.crBack).d(fill.crFore).d(fill.nHatch).d(fill.nDrawMode);
  b.w(0).w(angle);
  return b;
}

// A rectangle shape: its class (new, or the index of its class) and record.
std::string Shape(const char* newClass, unsigned classIndex, int width, const RECT& r = {100, 100, 300, 200}) {
  Bytes b;
  if (newClass != nullptr)
    b.newClass(newClass);
  else
    b.w(0x8000 | classIndex);
  b.text(GraphHead(r, kPenSolid, width).s).w(1).w(kShapeRectangle).d(16).d(16).f(0.25f).w(0);
  return b.s;
}

std::string Line(int width) {
  Bytes b;
  b.newClass("CDrawLine").text(GraphHead({50, 300, 500, 350}, kPenSolid, width).s).w(0).w(3).w(1);
  return b.s;
}

std::string Poly(int width) {
  Bytes b;
  b.newClass("CDrawPoly").text(GraphHead({10, 10, 400, 300}, kPenSolid, width).s);
  b.w(0).w(CDrawPoly::kPolygon).w(3).w(3).d(10).d(10).d(400).d(50).d(200).d(300);
  return b.s;
}

// A group holding `count` children spelt out in `children`.
std::string Group(unsigned count, const std::string& children) {
  Bytes b;
  b.newClass("CDrawGroup").text(GraphHead({0, 0, 500, 500}, kPenNull, 1).s).w(0).w(count).text(children);
  return b.s;
}

// A card of one page (class CDtpPage index 1, the page 2) with `count` objects.
std::string Card(unsigned count, const std::string& objects) {
  Bytes f;
  f.d(0).w(0x0201).d(1169).d(827).w(kDocCard).w(0).str("").d(0);
  f.w(1).newClass("CDtpPage").w(0).d(1169).d(827).d(0).d(0).w(0).w(count).text(objects);
  return f.s;
}

bool Load(CDtpDocument& doc, const std::string& bytes) { return LoadRecord(doc, bytes, &doc); }

// The editing view at a zoom (the viewport extent for a window extent of 100:
// 96 is 100 %), unscrolled, every object selected.
struct ZoomedView : FakeView {
  explicit ZoomedView(CDtpPage* page, int viewport) : FakeView(page), viewport(viewport) {}
  void DocToClientPoint(POINT& p) override {
    p.x = (LONG)((long long)p.x * viewport / 100);
    p.y = (LONG)((long long)p.y * viewport / 100);
  }
  void ClientToDocRect(RECT& r) override {
    r.left = (LONG)((long long)r.left * 100 / viewport);
    r.top = (LONG)((long long)r.top * 100 / viewport);
    r.right = (LONG)((long long)r.right * 100 / viewport);
    r.bottom = (LONG)((long long)r.bottom * 100 / viewport);
  }
  BOOL IsSelected(const CDtpObj*) override { return TRUE; }
  int viewport;
};

// Draws the document's first page as the editing view does at 100 % and at
// its largest zoom (16 times), and as printing does (no view); false when that
// had not returned within the ceiling.
bool PaintsWithin(CDtpDocument& doc, DWORD ceilingMs) {
  return testkit::FinishesWithin(ceilingMs, [&doc] {
    CDtpPage* page = doc.GetPage(0);
    for (int viewport : {96, 1536}) {
      Canvas canvas(640, 480);
      HDC dc = canvas.dc();
      SetMapMode(dc, MM_ANISOTROPIC);
      SetWindowExtEx(dc, 100, 100, nullptr);
      SetViewportExtEx(dc, viewport, viewport, nullptr);
      ZoomedView view(page, viewport);
      page->Draw(canvas.cdc(), &view);
      page->Draw(canvas.cdc(), nullptr);
    }
  });
}

TEST(DamagedDocument, GroupWithANullChildIsRefusedAndLeavesNothing) {
  // A child the reader cannot make: an unknown class after the null reference.
  const std::string unknown = Bytes().newClass("CNoSuchShape").d(0).d(0).s;
  struct Case {
    const char* what;
    std::string group;
  } cases[] = {
      {"only a null child", Group(1, Bytes().w(0).s)},
      {"a null child, then an unknown class", Group(2, Bytes().w(0).s + unknown)},
      {"a shape, then a null child", Group(2, Shape("CCountedShape", 0, 1) + Bytes().w(0).s)},
      {"a null child between two shapes",
       Group(3, Shape("CCountedShape", 0, 1) + Bytes().w(0).s + Shape(nullptr, 5, 1))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CCountedShape::live = 0;
    {
      CDtpDocument doc;
      EXPECT_FALSE(Load(doc, Card(1, c.group)));
      EXPECT_EQ(CCountedShape::live, 0);
      // What closing the document (and File > Exit) does.
      doc.DeleteContents();
    }
    EXPECT_EQ(CCountedShape::live, 0);
  }
  // The same group without the null reference is read whole.
  CCountedShape::live = 0;
  {
    CDtpDocument doc;
    ASSERT_TRUE(Load(doc, Card(1, Group(2, Shape("CCountedShape", 0, 1) + Shape(nullptr, 5, 1)))));
    ASSERT_EQ(doc.GetPageCount(), 1);
    auto* group = dynamic_cast<CDrawGroup*>(doc.GetPage(0)->m_objects.GetHead());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->m_children.GetCount(), 2);
    EXPECT_EQ(CCountedShape::live, 2);
    doc.DeleteContents();
  }
  EXPECT_EQ(CCountedShape::live, 0);
}

TEST(DamagedDocument, LineWidthsAreBoundedBeforeTheyAreDrawn) {
  // Widths past the widest a file may give (1000 units, ten inches: the
  // program itself gives 0 to 20) are read as that width, negative ones as no
  // width; the rest stay.
  struct Case {
    int stored;
    int read;
  } cases[] = {{0x00FFFF03, 1000}, {-16777213, 0}, {268435456, 1000}, {32767, 1000}, {1001, 1000},
               {-1, 0},            {0, 0},         {1, 1},           {20, 20},      {1000, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    CDtpDocument doc;
    ASSERT_TRUE(Load(doc, Card(3, Shape("CDrawRect", 0, c.stored) + Line(c.stored) + Poly(c.stored))));
    ASSERT_EQ(doc.GetPageCount(), 1);
    const CObList& objects = doc.GetPage(0)->m_objects;
    for (POSITION pos = objects.GetHeadPosition(); pos != nullptr;) {
      auto* obj = static_cast<CDtpObj*>(objects.GetNext(pos));
      EXPECT_EQ(obj->m_lineStyle.nWidth, c.read) << obj->GetRuntimeClass()->m_lpszClassName;
      // The rest of the record is kept as it was.
      EXPECT_EQ(obj->m_lineStyle.nWidthY, 1);
      EXPECT_EQ(obj->m_lineStyle.crColor, RGB(0, 0, 128));
    }
    // Painting returns; with the widths as stored it stayed inside GDI.
    EXPECT_TRUE(PaintsWithin(doc, 60000)) << "painting did not return";
  }
}

TEST(DamagedDocument, CoordinatesAreBoundedBeforeTheyAreDrawn) {
  // Far beyond any page (the largest are a few thousand units), outlines kept
  // GDI busy for minutes: rectangles and points are read within
  // -100000..100000, and shape measures derived from a ratio stay finite.
  const int huge = 268435476;
  const FillStyle pattern = {kBrushPattern, RGB(1, 2, 3), RGB(4, 5, 6), 240, 1109};
  auto frame = [&](const RECT& r, int angle) {
    return Bytes().newClass("CGraphObj").text(GraphHead(r, kPenSolid, 5, angle, pattern).s).s;
  };
  auto shape = [](const RECT& r, int kind, int cx, int cy, float ratio) {
    return Bytes().newClass("CDrawRect").text(GraphHead(r, kPenSolid, 5, 30).s).w(1).w(kind).d(cx).d(cy).f(ratio).w(0).s;
  };
  auto bezier = [](std::vector<POINT> points) {
    Bytes b;
    b.newClass("CDrawPoly").text(GraphHead({10, 20, 110, 220}, kPenSolid, 1).s);
    b.w(0).w(CDrawPoly::kPolyBezier).w((unsigned)points.size()).w((unsigned)points.size());
    for (const POINT& p : points) b.d(p.x).d(p.y);
    return b.s;
  };
  // Edges from far corner to far corner, through the page, many times over.
  auto edges = [](int kind, int count) {
    Bytes b;
    b.newClass("CDrawPoly").text(GraphHead({10, 20, 110, 220}, kPenSolid, 1).s);
    b.w(0).w(kind).w(count).w(count);
    for (int i = 0; i < count; i++) {
      const int m = kMaxCoordinate;
      POINT p = i % 4 == 0 ? POINT{m, m} : i % 4 == 1 ? POINT{-m, 7 * i} : i % 4 == 2 ? POINT{3 * i, -m} : POINT{0, 0};
      b.d(p.x).d(p.y);
    }
    return b.s;
  };
  auto polygon = [&](int count) { return edges(CDrawPoly::kPolygon, count); };
  auto polyline = [&](int count) { return edges(CDrawPoly::kPolyline, count); };
  struct Case {
    const char* what;
    std::string object;
  } cases[] = {
      {"a turned frame far below the page", frame({10, 20, 110, huge}, 300)},
      {"a frame wider than any page", frame({-huge, 20, huge, 220}, 45)},
      {"a curve through far points", bezier({{1, -1162167806}, {-1162167622, -1162167622}, {-1162167622, 5},
                                              {7, 8}, {90, 90}, {200, 10}, {15, 400}})},
      {"a trapezoid of an absurd ratio", shape({10, 10, 300, 300}, kShapeTrapezoid, 16, 16, 1.0e30f)},
      {"a cross of no ratio at all", shape({10, 10, 300, 300}, kShapeCross, 16, 16, std::numeric_limits<float>::quiet_NaN())},
      {"a round rectangle of absurd corners", shape({10, 10, 300, 300}, kShapeRoundRect, 0x7FFFFFFF, -0x7FFFFFFF, 0.25f)},
      {"a balloon of absurd corners", shape({10, 10, 300, 300}, kShapeBalloon, huge, huge, 0.25f)},
      // Outlines reaching far off the page in the widest pen, turned: their
      // pens were widened along all of it, seconds each at the largest zoom.
      {"turned round rectangles of far corners in the widest pen", [&] {
         std::string objects;
         for (int angle : {5, 40, 95, 130, 185, 220, 275, 310}) {
           Bytes b;
           objects.empty() ? b.newClass("CDrawRect") : b.w(0x8000 | 5);  // the class read with the first
           objects += b.text(GraphHead({10, 20, 110, 220}, kPenSolid, huge, angle).s)
                          .w(1).w(kShapeRoundRect).d(0).d(huge).f(0.0f).w(0).s;
         }
         return Group(8, objects);
       }()},
      // Combined with what lies beneath, off screen: the bitmap for that
      // covers what can show, not the whole object.
      {"a wide frame of a combining draw mode",
       Bytes().newClass("CGraphObj").text(GraphHead({10, 20, 110, 220}, kPenSolid, 65536, 0, {kBrushSolid, 0, 0, 0, 0}).s).s},
      {"a frame of a combining draw mode wider than any page", frame({-huge, -huge, huge, huge}, 0)},
      {"a polygon of many long edges", polygon(400)},
      {"a polyline of many long edges", polyline(400)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDtpDocument doc;
    ASSERT_TRUE(Load(doc, Card(1, c.object)));
    auto* obj = static_cast<CDtpObj*>(doc.GetPage(0)->m_objects.GetHead());
    for (LONG v : {obj->m_rect.left, obj->m_rect.top, obj->m_rect.right, obj->m_rect.bottom}) {
      EXPECT_LE(v, kMaxCoordinate);
      EXPECT_GE(v, -kMaxCoordinate);
    }
    if (auto* poly = dynamic_cast<CDrawPoly*>(obj)) {
      for (int i = 0; i < poly->m_nPoints; i++) {
        EXPECT_LE(abs(poly->m_pPoints[i].x), kMaxCoordinate);
        EXPECT_LE(abs(poly->m_pPoints[i].y), kMaxCoordinate);
      }
    }
    if (auto* rect = dynamic_cast<CDrawRect*>(obj)) {
      EXPECT_LE(abs(rect->m_sizeCorner.cx), kMaxCoordinate);
      EXPECT_LE(abs(rect->m_sizeCorner.cy), kMaxCoordinate);
    }
    EXPECT_TRUE(PaintsWithin(doc, 30000)) << "painting did not return";
  }
  // Coordinates within the bounds are read as they are.
  CDtpDocument doc;
  ASSERT_TRUE(Load(doc, Card(1, frame({-kMaxCoordinate, -5, kMaxCoordinate, 99999}, 0))));
  EXPECT_EQ(static_cast<CDtpObj*>(doc.GetPage(0)->m_objects.GetHead())->m_rect,
            CRect(-kMaxCoordinate, -5, kMaxCoordinate, 99999));
}

}  // namespace
