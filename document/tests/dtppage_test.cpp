// Pages: ownership of their objects, hit search, drawing on screen and on the
// sheet (with the 180-degree turn), text layout and the page record.
#include <gtest/gtest.h>

#include <memory>

#include "docfile_fixtures.h"
#include "drawgroup.h"
#include "drawrect.h"
#include "drawtext.h"
#include "fakes.h"

namespace {

// Exercises CDtpPage as owner, searcher and painter of its object list. Objects enter through
// AddObject, the list's order is the stacking order with the last on top, and the page deletes
// what it still holds when it goes. CountedObj reports lifetimes and the rectangles it was drawn
// at, PictureObj answers per point whether it is opaque, and Canvas shows where drawing landed.
// The fixture zeroes the shared counters, so a test can state exact totals.
struct PageTest : ::testing::Test {
  void SetUp() override {
    CountedObj::live = 0;
    CountedObj::removed = 0;
  }
};

TEST_F(PageTest, OwnsItsObjectsUntilTheyAreTakenOff) {
  FakeDoc doc;
  // Declared outside the inner scope so that it can outlive the page.
  CountedObj* kept = new CountedObj;
  {
    CDtpPage page(100, 50, CPoint(0, 0), FALSE);
    page.m_pDocument = &doc;
    EXPECT_EQ(page.m_ptCentre, CPoint(50, 25));
    CountedObj* a = new CountedObj;
    page.AddObject(a);
    page.AddObject(kept);
    page.AddObject(new CountedObj);
    EXPECT_EQ(a->m_pDocument, &doc);
    EXPECT_EQ(doc.modified, 3);
    EXPECT_EQ(page.m_objects.GetHead(), a);

    // RemoveObject hands the object back to the caller without deleting it or calling its
    // OnRemove, and the document is told to drop it. From here the test owns it, hence the delete
    // at the end.
    page.RemoveObject(kept);
    EXPECT_EQ(page.m_objects.GetCount(), 2);
    ASSERT_EQ(doc.dropped.size(), 1u);
    EXPECT_EQ(doc.dropped[0], kept);
    EXPECT_EQ(doc.modified, 4);
    // An object that is not on the page: only the modified mark.
    page.RemoveObject(kept);
    EXPECT_EQ(page.m_objects.GetCount(), 2);
    EXPECT_EQ(doc.modified, 5);
    EXPECT_EQ(CountedObj::live, 3);
  }
  // The page deleted what it still held, each after its OnRemove; the removed one lives.
  EXPECT_EQ(CountedObj::live, 1);
  EXPECT_EQ(CountedObj::removed, 2);
  delete kept;
}

TEST_F(PageTest, ObjectAtPrefersTheSelectionAndLooksThroughTransparentPixels) {
  CDtpPage page(1000, 1000, CPoint(0, 0), FALSE);
  auto* bottom = new CountedObj(CRect(0, 0, 500, 500));
  // The 1 marks this picture as a backdrop. It lies above bottom, so bottom is found by a click
  // only when it is the preferred object.
  auto* backdrop = new PictureObj(CRect(0, 0, 1000, 1000), 1, [](POINT) { return true; });
  auto* middle = new CountedObj(CRect(100, 100, 300, 300));
  // A picture opaque only left of x = 250.
  auto* picture = new PictureObj(CRect(200, 200, 400, 400), 0, [](POINT p) { return p.x < 250; });
  // The element type is spelled out because the pointers have different classes and a plain braced
  // list could not deduce one.
  for (CDtpObj* obj : std::initializer_list<CDtpObj*>{bottom, backdrop, middle, picture}) page.AddObject(obj);

  struct Case { const char* name; CPoint p; CDtpObj* preferred; CDtpObj* want; };
  // The search runs from the top down after trying the preferred object. At (260, 250) the picture
  // contains the point but is transparent there, since 260 is not below 250, and middle, reaching
  // to 300, takes it. A preferred object has to pass the same test, so a selected picture loses
  // the click at that point too.
  const Case cases[] = {
      {"top picture, opaque", {220, 250}, nullptr, picture},
      {"top picture, transparent: the object below", {260, 250}, nullptr, middle},
      {"transparent, nothing but the backdrop below", {350, 350}, nullptr, backdrop},
      {"right and bottom edges are outside", {300, 150}, nullptr, backdrop},
      {"left and top edges are inside", {100, 100}, nullptr, middle},
      {"the selection keeps the click", {150, 150}, bottom, bottom},
      {"a selected backdrop gets no priority", {150, 150}, backdrop, middle},
      {"a selected picture keeps it where opaque", {220, 250}, picture, picture},
      {"a selected picture where transparent", {260, 250}, picture, middle},
      {"a selection not under the point", {900, 900}, middle, backdrop},
      {"outside the page", {2000, 5}, nullptr, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(page.ObjectAt(c.p, c.preferred), c.want) << c.name;
}

TEST_F(PageTest, DrawSkipsObjectsOutsideTheClipBox) {
  CDtpPage page(200, 200, CPoint(0, 0), FALSE);
  auto* inside = new CountedObj(CRect(10, 10, 50, 50));
  auto* outside = new CountedObj(CRect(120, 120, 150, 150));
  // Starts at x = 250 on a page 200 wide, so it is beyond the page as well as the clip box.
  auto* offPage = new CountedObj(CRect(250, 0, 300, 20));
  page.AddObject(inside);
  page.AddObject(outside);
  page.AddObject(offPage);
  Canvas canvas(200, 200);
  IntersectClipRect(canvas.dc(), 0, 0, 100, 100);
  page.Draw(canvas.cdc(), nullptr);
  EXPECT_EQ(inside->drawnAt.size(), 1u);
  EXPECT_TRUE(outside->drawnAt.empty());
  EXPECT_TRUE(offPage->drawnAt.empty());
}

TEST_F(PageTest, DrawsAtItsPlaceOnTheSheetClippedToItself) {
  CDtpPage page(40, 30, CPoint(50, 20), FALSE);
  auto* obj = new CountedObj(CRect(0, 0, 10, 10));
  auto* spill = new CountedObj(CRect(35, 0, 60, 5));  // reaches past the page
  obj->onDraw = spill->onDraw = FillBlack;
  page.AddObject(obj);
  page.AddObject(spill);
  Canvas canvas(200, 100);
  page.DrawOnSheet(canvas.cdc(), nullptr);
  // The page origin (50, 20) is added to page coordinates, so the 10-unit square covers sheet
  // pixels 50 to 59 across and 20 to 29 down.
  EXPECT_EQ(canvas.At(50, 20), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(59, 29), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(60, 30), RGB(255, 255, 255));
  // The page ends at 50 + 40 = 90 and the margin adds columns 90 and 91. The second object would
  // reach 110 on the sheet but is cut off at 92.
  EXPECT_EQ(canvas.At(91, 22), RGB(0, 0, 0));    // within the 2-pixel margin
  EXPECT_EQ(canvas.At(92, 22), RGB(255, 255, 255));
  POINT origin;
  GetWindowOrgEx(canvas.dc(), &origin);
  EXPECT_EQ(origin.x, 0);  // the DC's state is back
  EXPECT_EQ(origin.y, 0);
}

TEST_F(PageTest, UpsideDownPagesTurnTheirObjectsAndRestoreThem) {
  CDtpPage page(100, 50, CPoint(0, 0), TRUE);
  auto* turning = new TurningObj(CRect(0, 0, 10, 10));
  // Values unrelated to m_rect, so that a turn which overwrites the saved rectangles without
  // restoring them shows.
  turning->m_rectSaved = CRect(1, 2, 3, 4);
  turning->m_rectSaved2 = CRect(5, 6, 7, 8);
  auto* plain = new CountedObj(CRect(0, 40, 20, 50));  // not a graphic object: the DC is reflected
  plain->onDraw = FillBlack;
  page.AddObject(turning);
  page.AddObject(plain);
  Canvas canvas(100, 50);
  page.DrawOnSheet(canvas.cdc(), nullptr);

  ASSERT_EQ(turning->drawnAt.size(), 1u);
  // Turning about the page centre maps x to 100 - x and y to 50 - y, so (0, 0, 10, 10) is drawn at
  // (90, 40, 100, 50). The second turn of 180 brings the object back after drawing.
  EXPECT_EQ(turning->drawnAt[0], CRect(90, 40, 100, 50));
  EXPECT_EQ(turning->turns, (std::vector<int>{180, 180}));
  EXPECT_EQ(turning->m_rect, CRect(0, 0, 10, 10));
  EXPECT_EQ(turning->m_rectSaved, CRect(1, 2, 3, 4));
  EXPECT_EQ(turning->m_rectSaved2, CRect(5, 6, 7, 8));
  // Page point (0, 40)-(20, 50) lands at (80, 0)-(100, 10).
  EXPECT_EQ(canvas.At(85, 5), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(5, 45), RGB(255, 255, 255));

  // A drawing that fails between the two turns still leaves the object as it was.
  turning->onDraw = [](HDC, CountedObj*) { throw std::runtime_error("drawing failed"); };
  EXPECT_THROW(page.DrawOnSheet(canvas.cdc(), nullptr), std::runtime_error);
  // Two turns from the first drawing and two from this one: the turn back has to run while the
  // exception is on its way out.
  EXPECT_EQ(turning->turns.size(), 4u);
  EXPECT_EQ(turning->m_rect, CRect(0, 0, 10, 10));
  EXPECT_EQ(turning->m_rectSaved, CRect(1, 2, 3, 4));
  EXPECT_EQ(turning->m_rectSaved2, CRect(5, 6, 7, 8));
}

TEST_F(PageTest, TurningForTheSheetChangesNoObjectsRecord) {
  // Printing and export draw upside-down pages this way: the document's bytes
  // must come out of it as they went in, for every angle a text can hold.
  CDtpPage page(400, 300, CPoint(0, 0), TRUE);
  std::vector<CDtpObj*> objects;
  // 0 and 360 look alike but are stored differently. Two turns of 180 could leave 0 as 360, or
  // reduce 360 to 0, and either would change the record.
  for (int angle : {0, 90, 180, 200, 359, 360}) {
    auto* text = new CDrawText(CRect(20, 30, 220, 90), FALSE, 0);
    text->m_strText = "Front";
    text->m_nAngle = angle;
    objects.push_back(text);
  }
  auto* shape = new CDrawRect(CRect(40, 50, 140, 120), kShapeRectangle, 0, 0, 0.0f);
  shape->m_nAngle = 30;
  objects.push_back(shape);
  auto* group = new CDrawGroup(CRect(10, 10, 300, 200));
  auto* inner = new CDrawText(CRect(10, 10, 110, 60), FALSE, 0);
  inner->m_strText = "Inside";
  // Children are turned along with their group, so their angles have to be restored as well; one
  // holds 0 and the other 360.
  group->AddChild(inner);
  auto* innerTurned = new CDrawText(CRect(100, 100, 300, 200), FALSE, 0);
  innerTurned->m_strText = "Turned";
  innerTurned->m_nAngle = 360;
  group->AddChild(innerTurned);
  objects.push_back(group);
  std::vector<std::string> before;
  for (CDtpObj* obj : objects) {
    page.AddObject(obj);
    // Taken before the layout call, so neither wrapping the texts nor drawing them may alter a
    // byte.
    before.push_back(StoreRecord(*obj, nullptr));
  }
  Canvas canvas(400, 300);
  page.LayoutTextsOnDC(canvas.cdc());
  // The second pass would expose a change that builds up from one drawing to the next.
  for (int pass = 0; pass < 2; pass++) page.DrawOnSheet(canvas.cdc(), nullptr);
  for (size_t i = 0; i < objects.size(); i++) EXPECT_EQ(StoreRecord(*objects[i], nullptr), before[i]) << "object " << i;
  EXPECT_EQ(inner->m_nAngle, 0);
  EXPECT_EQ(innerTurned->m_nAngle, 360);
}

// Combines a drawing object with the text layout interface, so the page has to find that interface
// on an object of a class it does not know. The plain CountedObj beside it has none and must be
// passed over.
struct TextObj : CountedObj, CTextLayoutObj {
  void LayoutTextsOn(CDC* pDC) override { dcs.push_back(pDC->m_hDC); }
  std::vector<HDC> dcs;
};

TEST_F(PageTest, LayoutTextsReachesTheTextObjects) {
  CDtpPage page(100, 100, CPoint(0, 0), FALSE);
  auto* text = new TextObj;
  page.AddObject(new CountedObj);
  page.AddObject(text);
  Canvas canvas(10, 10);
  page.LayoutTextsOnDC(canvas.cdc());
  ASSERT_EQ(text->dcs.size(), 1u);
  EXPECT_EQ(text->dcs[0], canvas.dc());
  page.LayoutTexts(CWnd::FromHandle(GetDesktopWindow()));  // the printer's DC, or the window's without one
  EXPECT_EQ(text->dcs.size(), 2u);
}

TEST_F(PageTest, PageRecordsInBothLayouts) {
  FakeDoc doc;
  CMemFile good;
  {
    CDtpPage page(827, 1169, CPoint(-10, 40), TRUE);
    CRect r(5, 6, 7, 8);
    page.AddObject(new CDtpObj(&r));
    page.AddObject(new CountedObj(r));  // written under its class, CDtpObj
    SerializeFor(doc, good, CArchive::store, page);
  }
  good.SeekToBegin();
  CDtpPage read;
  SerializeFor(doc, good, CArchive::load, read);
  EXPECT_EQ(read.m_nWidth, 827);
  EXPECT_EQ(read.m_nHeight, 1169);
  // Halves are cut to whole units: 827 / 2 gives 413 and 1169 / 2 gives 584.
  EXPECT_EQ(read.m_ptCentre, CPoint(413, 584));
  EXPECT_EQ(read.m_ptOrigin, CPoint(-10, 40));
  EXPECT_TRUE(read.m_bUpsideDown);
  EXPECT_EQ(read.m_pDocument, &doc);
  // Both objects come back as CDtpObj, and loading has to give them their document again.
  ASSERT_EQ(read.m_objects.GetCount(), 2);
  EXPECT_EQ(static_cast<CDtpObj*>(read.m_objects.GetTail())->m_pDocument, &doc);

  // The 16-bit page record: unsigned size, signed origin, an empty list.
  const BYTE old[] = {0, 0, 0x91, 0x04, 0x3B, 0x03, 0xF6, 0xFF, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00};
  CMemFile oldFile(const_cast<BYTE*>(old), sizeof old);
  doc.m_wVersion = 0x0100;
  CDtpPage converted;
  SerializeFor(doc, oldFile, CArchive::load, converted);
  EXPECT_EQ(converted.m_nWidth, 1169);
  EXPECT_EQ(converted.m_nHeight, 827);
  EXPECT_EQ(converted.m_ptOrigin, CPoint(-10, 5));
  EXPECT_TRUE(converted.m_bUpsideDown);
  EXPECT_EQ(converted.m_objects.GetCount(), 0);
}

}  // namespace
