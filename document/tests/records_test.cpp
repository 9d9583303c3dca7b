// The file records of lines, poly objects, shapes and groups, in the current
// layout and the older 16-bit one, through pages and object references, and
// what malformed and truncated data does to them.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "drawgroup.h"
#include "drawline.h"
#include "drawpoly.h"
#include "drawrect.h"
#include "fakes.h"

// Shapes and groups that count their live instances, so that a failed load
// can be seen to leave nothing behind.
class CCountedRect : public CDrawRect {
  // The serial macros give the class a runtime name of its own, so the archive writes
  // "CCountedRect" into the stream and a load creates this counted type, not a plain CDrawRect.
  DECLARE_SERIAL(CCountedRect)
 public:
  // Goes up in the default constructor, which the archive also uses to create objects while
  // loading, and down in the destructor. Zero therefore means that every counted shape was
  // destroyed.
  static int live;
  CCountedRect() { live++; }
  ~CCountedRect() override { live--; }
};
IMPLEMENT_SERIAL(CCountedRect, CDrawRect, 0)
int CCountedRect::live = 0;

class CCountedGroup : public CDrawGroup {
  DECLARE_SERIAL(CCountedGroup)
 public:
  static int live;
  CCountedGroup() { live++; }
  ~CCountedGroup() override { live--; }
};
IMPLEMENT_SERIAL(CCountedGroup, CDrawGroup, 0)
int CCountedGroup::live = 0;

namespace {

// Little-endian bytes as the records hold them.
struct Bytes {
  std::string s;
  // Keeps only the low 16 bits, low byte first, so a negative number has to arrive as its two's
  // complement: 0xFFE2 is written as E2 FF and reads back as -30.
  Bytes& w(unsigned v) {
    s += (char)(v & 0xFF);
    s += (char)(v >> 8 & 0xFF);
    return *this;
  }
  // Low word first: 70000 is 0x00011170, which becomes the bytes 70 11 01 00.
  Bytes& d(unsigned v) { return w(v & 0xFFFF).w(v >> 16); }
  Bytes& f(float v) {
    unsigned bits;
    memcpy(&bits, &v, 4);
    return d(bits);
  }
  Bytes& raw(const void* p, size_t n) {
    s.append(static_cast<const char*>(p), n);
    return *this;
  }
  Bytes& text(const char* t) { return raw(t, strlen(t)); }
  // The object record of the current layout.
  Bytes& obj(const CDtpObj& o) {
    // A version word and four 32-bit edges make 18 bytes. The two style structs follow as raw
    // memory and bring the record to the 137 bytes that later tests use as kObj, so a change to
    // either struct's size or padding moves every offset there.
    w(0).d(o.m_rect.left).d(o.m_rect.top).d(o.m_rect.right).d(o.m_rect.bottom);
    return raw(&o.m_lineStyle, sizeof(LineStyle)).raw(&o.m_fillStyle, sizeof(FillStyle));
  }
  // The object record of files below version 2.0: 16-bit rectangle, 73-byte
  // line and 14-byte fill records.
  Bytes& oldObj(int l, int t, int r, int b) {
    w(0).w(l & 0xFFFF).w(t & 0xFFFF).w(r & 0xFFFF).w(b & 0xFFFF);
    // The fields before the padding take 2 + 2 + 2 + 4 = 10 bytes, and 63 zero bytes fill the line
    // record up to 73. The += yields a std::string and ends the chain, so the fill record starts
    // again from this object.
    w(0).w(2).w(2).d(RGB(1, 2, 3)).s += std::string(63, '\0');
    return w(0).d(RGB(255, 0, 0)).d(0).w(0).w(1110);
  }
};

std::string Store(FakeDoc& doc, CObject& record) {
  CMemFile file;
  {
    // The inner scope matters: the archive buffers its output and flushes it when destroyed.
    // Asking for the file length before that could miss the end of the record.
    CArchive ar(&file, CArchive::store);
    ar.m_pDocument = doc.AsArchiveDocument();
    record.Serialize(ar);
  }
  std::string out(file.GetLength(), '\0');
  file.SeekToBegin();
  file.Read(&out[0], (UINT)out.size());
  return out;
}

// Loads the bytes into the record; FALSE when the archive refused them.
bool Load(FakeDoc& doc, const std::string& bytes, CObject& record) {
  // CMemFile takes a pointer to writable bytes, hence the copy. It works directly on that buffer,
  // so the copy is declared first and outlives both the file and the archive.
  std::string copy = bytes;
  CMemFile file(reinterpret_cast<BYTE*>(copy.empty() ? nullptr : &copy[0]), (UINT)copy.size());
  CArchive ar(&file, CArchive::load);
  ar.m_pDocument = doc.AsArchiveDocument();
  try {
    record.Serialize(ar);
  } catch (CException* e) {
    // The kind of exception is read before Delete frees it. Any CException other than an archive
    // exception still returns false, but also fails the running test.
    bool archive = e->IsKindOf(RUNTIME_CLASS(CArchiveException));
    e->Delete();
    // Abort closes the archive without throwing, so leaving the function after a failed load
    // cannot raise a second exception.
    ar.Abort();
    EXPECT_TRUE(archive);
    return false;
  }
  return true;
}

TEST(Records, ShapeRecord) {
  FakeDoc doc;
  CRect rect(1, 2, 300, 400);
  CDrawRect shape(&rect, kShapeBalloon, 20, 10, 0.5f);
  shape.m_nAngle = -30;
  shape.m_nOrientation = 3;
  Bytes want;
  // After the object record come a zero word, the angle -30 as 0xFFE2, record version 1, the
  // shape, the 32-bit corner size, the ratio and the orientation. That is 22 bytes on top of the
  // object record.
  want.obj(shape).w(0).w(0xFFE2).w(1).w(14).d(20).d(10).f(0.5f).w(3);
  EXPECT_EQ(Store(doc, shape), want.s);

  CDrawRect back;
  ASSERT_TRUE(Load(doc, want.s, back));
  EXPECT_EQ(back.m_rect, rect);
  EXPECT_EQ(back.m_nAngle, -30);
  // The centre isn't in the record; it follows from the rectangle with integer division: (1 + 300)
  // / 2 = 150 and (2 + 400) / 2 = 201.
  EXPECT_EQ(back.m_ptCentre, CPoint(150, 201));
  EXPECT_EQ(back.m_nShape, kShapeBalloon);
  EXPECT_EQ(back.m_sizeCorner, CSize(20, 10));
  EXPECT_FLOAT_EQ(back.m_fRatio, 0.5f);
  EXPECT_EQ(back.m_nOrientation, 3);
  EXPECT_EQ(back.m_pDocument, &doc);

  // Record version 0 has no orientation.
  Bytes v0;
  v0.obj(shape).w(0).w(45).w(0).w(4).d(16).d(16).f(0.25f);
  CDrawRect noOrientation;
  // Starts at a value other than 0, so the check below shows that loading a version 0 record
  // resets the orientation and doesn't just leave it alone.
  noOrientation.m_nOrientation = 2;
  ASSERT_TRUE(Load(doc, v0.s, noOrientation));
  EXPECT_EQ(noOrientation.m_nOrientation, 0);
  EXPECT_EQ(noOrientation.m_nAngle, 45);

  // Older files: 16-bit corner and object record.
  Bytes old;
  old.oldObj(-10, 20, 100, -1).w(0).w(0xFFFF).w(1).w(1).w(0xFFF0).w(12).f(0.75f).w(1);
  // The document's version selects the layout when loading, so it changes only after the
  // current-layout checks above are done.
  doc.m_wVersion = 0x0100;
  CDrawRect converted;
  ASSERT_TRUE(Load(doc, old.s, converted));
  EXPECT_EQ(converted.m_rect, CRect(-10, 20, 100, -1));
  EXPECT_EQ(converted.m_nAngle, -1);
  EXPECT_EQ(converted.m_sizeCorner, CSize(-16, 12));
  EXPECT_EQ(converted.m_nOrientation, 1);
  EXPECT_EQ(converted.m_lineStyle.nWidth, 2);
  EXPECT_EQ(converted.m_fillStyle.crBack, RGB(255, 0, 0));
}

TEST(Records, LineAndPolyRecords) {
  FakeDoc doc;
  // The right edge lies left of the left edge. A line must keep this direction through the file,
  // so the rectangle has to come back without being normalised.
  CRect rect(10, 20, -30, 40);
  CDrawLine line(&rect);
  line.m_nArrowEnds = CDrawLine::kArrowBoth;
  line.m_bBallPoint = FALSE;
  Bytes want;
  want.obj(line).w(0).w(0).w(0).w(3).w(0);
  EXPECT_EQ(Store(doc, line), want.s);
  CDrawLine back;
  ASSERT_TRUE(Load(doc, want.s, back));
  EXPECT_EQ(back.m_rect, rect);
  EXPECT_EQ(back.m_nArrowEnds, 3);
  EXPECT_FALSE(back.m_bBallPoint);

  CDrawPoly poly;
  const POINT pts[3] = {{-5, 6}, {70000, -80000}, {0, 1}};
  poly.SetPoints(pts, 3);
  // The capacity is stored in the record as well, right after the point count, so it is set to a
  // known value for the expected bytes.
  poly.m_nCapacity = 3;
  poly.m_nKind = CDrawPoly::kPolyBezier;
  poly.RecalcBounds();
  Bytes pw;
  pw.obj(poly).w(0).w(0).w(0).w(2).w(3).w(3).d(-5).d(6).d(70000).d((unsigned)-80000).d(0).d(1);
  EXPECT_EQ(Store(doc, poly), pw.s);
  CDrawPoly pb;
  ASSERT_TRUE(Load(doc, pw.s, pb));
  ASSERT_EQ(pb.m_nPoints, 3);
  EXPECT_EQ(pb.m_nKind, 2);
  EXPECT_EQ(CPoint(pb.m_pPoints[1]), CPoint(70000, -80000));

  // A count beyond the capacity: the array holds every point read.
  Bytes over;
  // The last three words before the points are kind 1, count 3 and capacity 1. Three points
  // follow, so the loader has to make room by the count, not by the stored capacity.
  over.obj(poly).w(0).w(0).w(0).w(1).w(3).w(1).d(1).d(2).d(3).d(4).d(5).d(6);
  CDrawPoly grown;
  ASSERT_TRUE(Load(doc, over.s, grown));
  ASSERT_EQ(grown.m_nPoints, 3);
  EXPECT_GE(grown.m_nCapacity, 3);
  EXPECT_EQ(CPoint(grown.m_pPoints[2]), CPoint(5, 6));

  // Older files: 4-byte points, sign-extended.
  Bytes old;
  old.oldObj(0, 0, 10, 10).w(0).w(0).w(0).w(1).w(2).w(4).w(0xFFFE).w(3).w(7).w(0x8000);
  doc.m_wVersion = 0x0100;
  CDrawPoly converted;
  ASSERT_TRUE(Load(doc, old.s, converted));
  ASSERT_EQ(converted.m_nPoints, 2);
  EXPECT_EQ(converted.m_nCapacity, 4);
  EXPECT_EQ(CPoint(converted.m_pPoints[0]), CPoint(-2, 3));
  EXPECT_EQ(CPoint(converted.m_pPoints[1]), CPoint(7, -32768));
}

// A page holding a group of two shapes and a third shape: the shape class is
// described once and named by its index after that.
struct PageFixture {
  CDtpPage page{850, 1100, CPoint(-10, 20), TRUE};
  CDrawGroup* group;
  PageFixture() {
    CRect g(0, 0, 100, 100), a(0, 0, 50, 50), b(50, 50, 100, 100), c(200, 200, 300, 260);
    group = new CDrawGroup(&g);
    group->AddChild(new CDrawRect(&a, kShapeEllipse, 16, 16, 0.25f));
    group->AddChild(new CDrawRect(&b, kShapeStar, 16, 16, 0.25f));
    page.AddObject(group);
    page.AddObject(new CDrawRect(&c, kShapeCube, 8, 8, 0.5f));
  }
};

WORD WordAt(const std::string& s, size_t at) {
  // The BYTE casts stop sign extension where char is signed; without them a low byte of 0xFF would
  // turn the whole word into 0xFFFF.
  return (WORD)((BYTE)s[at] | (BYTE)s[at + 1] << 8);
}

TEST(Records, PagesGroupsAndSharedClasses) {
  FakeDoc doc;
  PageFixture f;
  std::string bytes = Store(doc, f.page);
  // A shape record is the 137-byte object record, 4 bytes for the zero word and angle, and 18 of
  // its own, 159 in all. The sum below then gives 38 bytes up to the end of the group's class
  // name, 181 up to its child list, and 679 for the page.
  const size_t kObj = 137, kRect = kObj + 4 + 18;
  ASSERT_EQ(bytes.size(), 20u + 2 + 2 + 2 + 2 + 10 + (kObj + 4 + 2) + 2 + 6 + 9 + 3 * kRect + 2 + 2);
  EXPECT_EQ(WordAt(bytes, 18), 1);  // upside down
  EXPECT_EQ(WordAt(bytes, 20), 2);  // two objects on the page
  EXPECT_EQ(WordAt(bytes, 22), 0xFFFF);
  EXPECT_EQ(WordAt(bytes, 24), 0);   // schema
  EXPECT_EQ(WordAt(bytes, 26), 10);
  EXPECT_EQ(bytes.substr(28, 10), "CDrawGroup");
  const size_t list = 38 + kObj + 4 + 2;
  EXPECT_EQ(WordAt(bytes, list), 2);
  EXPECT_EQ(WordAt(bytes, list + 2), 0xFFFF);
  EXPECT_EQ(bytes.substr(list + 8, 9), "CDrawRect");
  // Class CDrawGroup is index 1, the group 2, class CDrawRect 3.
  EXPECT_EQ(WordAt(bytes, list + 17 + kRect), 0x8003);
  EXPECT_EQ(WordAt(bytes, list + 17 + 2 * kRect + 2), 0x8003);

  CDtpPage back;
  ASSERT_TRUE(Load(doc, bytes, back));
  EXPECT_EQ(back.m_nWidth, 850);
  EXPECT_EQ(back.m_ptOrigin, CPoint(-10, 20));
  ASSERT_EQ(back.m_objects.GetCount(), 2);
  CDrawGroup* group = dynamic_cast<CDrawGroup*>((CObject*)back.m_objects.GetHead());
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->m_children.GetCount(), 2);
  EXPECT_EQ(static_cast<CDrawRect*>(group->m_children.GetTail())->m_nShape, kShapeStar);
  // Object for object the same: written again, the bytes are the same.
  EXPECT_EQ(Store(doc, back), bytes);

  // A page without objects ends with a count of 0.
  CDtpPage empty(100, 200, CPoint(0, 0), FALSE);
  Bytes want;
  want.w(0).d(100).d(200).d(0).d(0).w(0).w(0);
  EXPECT_EQ(Store(doc, empty), want.s);
}

TEST(Records, EveryClassRoundTripsThroughAPage) {
  FakeDoc doc;
  CDtpPage page(1169, 827, CPoint(5, 6), FALSE);
  CRect r(10, 20, 110, 220);
  CGraphObj* frame = new CGraphObj(&r);
  frame->m_nAngle = 300;
  frame->m_fillStyle = {kBrushPattern, RGB(1, 2, 3), RGB(4, 5, 6), 240, 1109};
  page.AddObject(frame);
  CDrawLine* line = new CDrawLine(&r);
  line->m_nArrowEnds = 1;
  page.AddObject(line);
  CDrawPoly* poly = new CDrawPoly(&r);
  const POINT pts[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
  poly->SetPoints(pts, 4);
  page.AddObject(poly);
  for (int kind = 0; kind < kShapeKindCount; kind++) page.AddObject(new CDrawRect(&r, kind, kind, 2 * kind, 0.1f * kind));
  CDrawGroup* group = new CDrawGroup(&r);
  // The group gets clones because the page already holds the originals. The archive would write a
  // pointer it has seen before as a reference, not as a second full record.
  group->AddChild(line->Clone(nullptr));
  group->AddChild(poly->Clone(nullptr));
  page.AddObject(group);
  std::string bytes = Store(doc, page);
  CDtpPage back;
  ASSERT_TRUE(Load(doc, bytes, back));
  EXPECT_EQ(back.m_objects.GetCount(), page.m_objects.GetCount());
  EXPECT_EQ(Store(doc, back), bytes);
  EXPECT_EQ(static_cast<CGraphObj*>((CObject*)back.m_objects.GetHead())->m_nAngle, 300);
}

TEST(Records, OldPageLayout) {
  // Version 1.0: WORD sizes (unsigned) and 16-bit origins (signed).
  FakeDoc doc;
  doc.m_wVersion = 0x0100;
  Bytes old;
  // Version word, width, height, origin, upside-down flag and object count. 40000 is above 32767
  // and would come back as -25536 if read as signed, while 0xFFF6 must be read as signed to give
  // -10.
  old.w(0).w(1169).w(40000).w(0xFFF6).w(3).w(0).w(1);
  old.w(0xFFFF).w(0).w(9).text("CDrawLine").oldObj(1, 2, 3, 4).w(0).w(0).w(0).w(2).w(1);
  CDtpPage page;
  ASSERT_TRUE(Load(doc, old.s, page));
  EXPECT_EQ(page.m_nWidth, 1169);
  EXPECT_EQ(page.m_nHeight, 40000);
  EXPECT_EQ(page.m_ptOrigin, CPoint(-10, 3));
  ASSERT_EQ(page.m_objects.GetCount(), 1);
  CDrawLine* line = static_cast<CDrawLine*>((CObject*)page.m_objects.GetHead());
  EXPECT_EQ(line->m_rect, CRect(1, 2, 3, 4));
  EXPECT_EQ(line->m_nArrowEnds, 2);
}

TEST(Records, MalformedAndTruncatedDataFailCleanly) {
  FakeDoc doc;
  // A page of counted objects: a group of two shapes, a poly and a shape.
  std::string good;
  {
    CDtpPage page(100, 100, CPoint(0, 0), FALSE);
    CRect r(0, 0, 10, 10);
    CCountedGroup* group = new CCountedGroup;
    group->m_rect = r;
    for (int i = 0; i < 2; i++) {
      CCountedRect* child = new CCountedRect;
      child->m_rect = r;
      group->AddChild(child);
    }
    page.AddObject(group);
    CDrawPoly* poly = new CDrawPoly(&r);
    const POINT pts[3] = {{1, 1}, {2, 2}, {3, 3}};
    poly->SetPoints(pts, 3);
    page.AddObject(poly);
    page.AddObject(new CCountedRect);
    good = Store(doc, page);
    page.DeleteObjects();
  }
  ASSERT_EQ(CCountedRect::live, 0);
  ASSERT_EQ(CCountedGroup::live, 0);
  {
    CDtpPage page;
    ASSERT_TRUE(Load(doc, good, page));
    EXPECT_EQ(CCountedRect::live, 3);
    EXPECT_EQ(CCountedGroup::live, 1);
  }
  ASSERT_EQ(CCountedRect::live, 0);

  // Every cut of the data.
  for (size_t cut = 0; cut < good.size(); cut++) {
    CDtpPage page;
    EXPECT_FALSE(Load(doc, good.substr(0, cut), page)) << cut;
    // A failed load may leave the objects read so far on the page. Once these are deleted,
    // anything still counted is an object that no page or group took over.
    page.DeleteObjects();
    ASSERT_EQ(CCountedRect::live, 0) << cut;
    ASSERT_EQ(CCountedGroup::live, 0) << cut;
  }

  // These offsets follow the stream: a new class costs 6 bytes (tag, schema, name length) plus its
  // name, and a known class costs a 2-byte tag. The asserts below check them against the real
  // bytes, so a layout change shows up here and not as a case that damages the wrong field.
  const size_t groupName = 28, groupRecord = 28 + 13;
  const size_t childList = groupRecord + 137 + 4 + 2;
  const size_t childName = childList + 8;
  const size_t secondChild = childName + 12 + 159;
  const size_t polyTag = secondChild + 2 + 159;
  const size_t polyCount = polyTag + 6 + 9 + 137 + 4 + 2 + 2;
  ASSERT_EQ(good.substr(groupName, 13), "CCountedGroup");
  ASSERT_EQ(good.substr(childName, 12), "CCountedRect");
  ASSERT_EQ(WordAt(good, secondChild), 0x8003);
  ASSERT_EQ(good.substr(polyTag + 6, 9), "CDrawPoly");
  ASSERT_EQ(WordAt(good, polyCount), 3);
  struct Case { const char* what; size_t at; std::string bytes; };
  const Case cases[] = {
      {"unknown class", childName, "CCountedRecX"},
      {"schema 1", childName - 4, std::string("\x01\x00", 2)},
      {"class not a drawing object", groupName - 2, std::string("\x06\x00", 2) + "CPoint"},
      {"child refers back to the group", secondChild, std::string("\x02\x00", 2)},
      {"child names a class never seen", secondChild, std::string("\x09\x80", 2)},
      {"child list claims many", childList, std::string("\xFF\xFF\xFF\xFF\xFF\x7F", 6)},
      {"poly claims more points than follow", polyCount, std::string("\xFF\xFF", 2)},
  };
  for (const Case& c : cases) {
    std::string bad = good;
    // Overwrites as many bytes as it inserts, so the data keeps its length and the load fails
    // because of the changed field, not because of a shift.
    bad.replace(c.at, c.bytes.size(), c.bytes);
    CDtpPage page;
    EXPECT_FALSE(Load(doc, bad, page)) << c.what;
    page.DeleteObjects();
    EXPECT_EQ(CCountedRect::live, 0) << c.what;
    EXPECT_EQ(CCountedGroup::live, 0) << c.what;
  }
}

}  // namespace
