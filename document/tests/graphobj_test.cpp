// Rotatable objects: the frame, lines with arrow heads, poly objects, shapes
// with their adjusting handle, and groups.
#include <gtest/gtest.h>

#include <vector>

#include "drawgroup.h"
#include "drawline.h"
#include "drawpoly.h"
#include "drawrect.h"
#include "fakes.h"

namespace {

TEST(GraphObj, TurnedHandlesCursorsAndHits) {
  CRect rect(0, 0, 100, 100);
  CGraphObj obj(&rect);
  EXPECT_EQ(obj.m_ptCentre, CPoint(50, 50));
  EXPECT_EQ(obj.GetHandle(nullptr, 2), CPoint(50, 0));
  obj.m_nAngle = 90;  // counterclockwise: the top handle goes to the left
  EXPECT_EQ(obj.GetHandle(nullptr, 2), CPoint(0, 50));
  EXPECT_EQ(obj.GetHandle(nullptr, 8), CPoint(50, 0));
  EXPECT_EQ(obj.GetHandleCursor(2), LoadCursorA(nullptr, IDC_SIZEWE));
  EXPECT_EQ(obj.GetHandleCursor(8), LoadCursorA(nullptr, IDC_SIZENS));

  // Turned by 45 degrees the square is a diamond: the corners of its bounding
  // box lie outside it. No view is needed.
  obj.m_nAngle = 45;
  EXPECT_FALSE(obj.Intersects(CRect(-18, -18, -15, -15)));
  EXPECT_TRUE(obj.Intersects(CRect(45, -18, 55, -15)));
  EXPECT_TRUE(obj.Intersects(CRect(60, 60, 40, 40)));  // unnormalised
  EXPECT_FALSE(obj.Intersects(CRect(300, 300, 310, 310)));
  CRect bounds = rect;
  obj.GetRotatedBounds(&bounds);
  EXPECT_EQ(bounds, CRect(-21, -21, 121, 121));
}

TEST(GraphObj, RotateResizeAndRecentre) {
  CRect rect(0, 0, 100, 50);
  CGraphObj obj(&rect);
  obj.Rotate(POINT{50, 25}, 90);  // about its own centre: only the angle changes
  EXPECT_EQ(obj.m_nAngle, 90);
  EXPECT_EQ(obj.m_rect, rect);
  obj.Rotate(POINT{0, 0}, -180);
  EXPECT_EQ(obj.m_nAngle, 270);
  EXPECT_EQ(obj.m_ptCentre, CPoint(-50, -25));
  EXPECT_EQ(obj.m_rect, CRect(-100, -50, 0, 0));
  EXPECT_EQ(obj.m_rectSaved, rect);

  // Resizing works on the tracking rectangle; a side keeps 4 units from the
  // opposite one.
  CGraphObj frame(&rect);
  frame.m_rectSaved = rect;
  frame.MoveHandleTo(7, CPoint(-500, -500), nullptr);
  EXPECT_EQ(frame.m_rectSaved, CRect(0, 0, 4, 4));
  frame.MoveHandleTo(3, CPoint(-10, -20), nullptr);
  EXPECT_EQ(frame.m_rectSaved, CRect(-10, -20, 100, 50));
  frame.RecenterRotation();
  EXPECT_EQ(frame.m_rect, CRect(-10, -20, 100, 50));

  // A square turned by 90 degrees and made twice as tall: on the page it
  // grows to the right from where it stood, so its unturned frame moves.
  CRect square(0, 0, 100, 100);
  CGraphObj turned(&square);
  turned.m_nAngle = 90;
  turned.m_rectSaved = CRect(0, 0, 100, 200);
  turned.RecenterRotation();
  EXPECT_EQ(turned.m_rect, CRect(50, -50, 150, 150));
  EXPECT_EQ(turned.m_rectSaved, square);
}

TEST(GraphObj, RecordsAttributesAndClones) {
  CRect rect(10, 10, 30, 40);
  CGraphObj obj(&rect);
  obj.m_nAngle = 33;
  obj.m_lineStyle.nWidth = 7;
  CDtpPage page;
  CDtpObj* clone = obj.Clone(&page);
  ASSERT_EQ(page.m_objects.GetCount(), 1);
  EXPECT_EQ(static_cast<CGraphObj*>(clone)->m_nAngle, 33);
  EXPECT_EQ(clone->m_lineStyle.nWidth, 7);
  CGraphObj other;
  other.CopyAttributes(&obj);
  EXPECT_EQ(other.m_nAngle, 33);
  EXPECT_EQ(other.m_rect, CRect(0, 0, 0, 0));
}

TEST(DrawLine, ArrowHeads) {
  CRect rect(100, 100, 200, 100);
  CDrawLine line(&rect);
  EXPECT_EQ(line.m_lineStyle.nPenStyle, kPenSolid);
  POINT base, corners[2];
  ASSERT_TRUE(line.GetArrowHead(POINT{100, 100}, POINT{200, 100}, &base, corners));
  EXPECT_EQ(CPoint(base), CPoint(186, 100));
  EXPECT_EQ(CPoint(corners[0]), CPoint(186, 104));
  EXPECT_EQ(CPoint(corners[1]), CPoint(186, 96));
  // A wider line gets a longer head: 2 x width + 12.
  line.m_lineStyle.nWidth = 5;
  ASSERT_TRUE(line.GetArrowHead(POINT{100, 100}, POINT{200, 100}, &base, corners));
  EXPECT_EQ(base.x, 178);
  // Equal points: no head, the other point comes back.
  EXPECT_FALSE(line.GetArrowHead(POINT{5, 5}, POINT{5, 5}, &base, corners));

  // Drawn: the head covers the tip; the line stops at the base.
  line.m_lineStyle.nWidth = 1;
  line.m_nArrowEnds = CDrawLine::kArrowEnd;
  Canvas canvas(240, 200);
  line.Draw(canvas.cdc(), nullptr, FALSE);
  EXPECT_EQ(canvas.At(195, 100), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(190, 102), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(150, 100), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(150, 103), RGB(255, 255, 255));

  // A zero-length line with arrows draws no heads.
  CRect dot(50, 50, 50, 50);
  CDrawLine zero(&dot);
  zero.m_nArrowEnds = CDrawLine::kArrowBoth;
  canvas.Fill(RGB(255, 255, 255));
  zero.Draw(canvas.cdc(), nullptr, FALSE);
  EXPECT_EQ(canvas.At(45, 50), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(55, 50), RGB(255, 255, 255));
}

TEST(DrawLine, WideEndsFlatOrRound) {
  CRect rect(40, 50, 100, 50);
  for (BOOL ball : {TRUE, FALSE}) {
    CDrawLine line(&rect);
    line.m_lineStyle.nWidth = 9;
    line.m_bBallPoint = ball;
    Canvas canvas(160, 100);
    line.Draw(canvas.cdc(), nullptr, FALSE);
    // The round pen end reaches past the end point; the clipped one does not.
    EXPECT_EQ(canvas.At(36, 50), ball ? RGB(0, 0, 0) : RGB(255, 255, 255)) << ball;
    EXPECT_EQ(canvas.At(70, 52), RGB(0, 0, 0)) << ball;
  }
}

TEST(DrawLine, TurnMirrorHandlesAndHits) {
  CRect rect(0, 40, 100, 60);
  CDrawLine line(&rect);
  line.Rotate(POINT{50, 50}, 90);
  EXPECT_EQ(line.m_rect, CRect(40, 100, 60, 0));
  EXPECT_EQ(line.m_nAngle, 0);
  EXPECT_EQ(line.m_rectSaved, rect);
  line.Mirror(POINT{0, 0}, TRUE);
  EXPECT_EQ(line.m_rect, CRect(-40, 100, -60, 0));
  EXPECT_EQ(line.GetHandleCount(), 2);
  EXPECT_EQ(line.GetHandle(nullptr, 1), CPoint(-40, 100));
  EXPECT_EQ(line.GetHandle(nullptr, 2), CPoint(-60, 0));

  // Hits near the segment only, in page units, without any view.
  CRect flat(0, 0, 100, 0);
  CDrawLine h(&flat);
  EXPECT_TRUE(h.Intersects(CRect(50, 4, 52, 6)));
  EXPECT_FALSE(h.Intersects(CRect(50, 8, 52, 10)));
  CRect diagonal(0, 0, 100, 100);
  CDrawLine d(&diagonal);
  EXPECT_TRUE(d.Intersects(CRect(50, 50, 51, 51)));
  EXPECT_FALSE(d.Intersects(CRect(80, 10, 85, 15)));

  // The turn feedback leaves the end points as they were.
  FakeDoc doc;
  d.m_pDocument = &doc;
  d.RotateHandleTo(2, CPoint(50, 150), nullptr);
  EXPECT_EQ(d.m_rect, diagonal);
  EXPECT_EQ(d.m_nAngle, GetLineAngle(50, 50, 50, 150) - GetLineAngle(50, 50, 100, 100));
  EXPECT_GT(doc.modified, 0);
}

TEST(DrawPoly, PointsBoundsAndBezier) {
  EXPECT_EQ(CDrawPoly::BezierPointCount(5), 4);
  EXPECT_EQ(CDrawPoly::BezierPointCount(7), 7);
  EXPECT_EQ(CDrawPoly::BezierPointCount(3), 1);
  EXPECT_EQ(CDrawPoly::BezierPointCount(0), 0);

  CDrawPoly poly;
  EXPECT_EQ(poly.GetPointsBounds(), CRect(INT_MAX, INT_MAX, INT_MIN, INT_MIN));
  EXPECT_FALSE(poly.RecalcBounds());
  const POINT pts[4] = {{10, 10}, {50, 0}, {60, 40}, {0, 30}};
  poly.SetPoints(pts, 4);
  EXPECT_TRUE(poly.RecalcBounds());
  EXPECT_EQ(poly.m_rect, CRect(0, 0, 60, 40));
  EXPECT_EQ(poly.GetHandleCount(), 4);
  EXPECT_EQ(poly.GetHandle(nullptr, 3), CPoint(60, 40));
  EXPECT_EQ(poly.GetHandleCursor(1), LoadCursorA(nullptr, IDC_CROSS));

  // Moving translates the points by the top-left offset; the size stays.
  poly.MoveTo(CRect(100, 200, 130, 220), nullptr, FALSE);
  EXPECT_EQ(CPoint(poly.m_pPoints[0]), CPoint(110, 210));
  EXPECT_EQ(poly.GetPointsBounds(), CRect(100, 200, 160, 240));

  // A dragged point without a view: the rectangle follows when the move ends.
  poly.MoveHandleTo(2, CPoint(300, 190), nullptr);
  EXPECT_EQ(poly.m_rect, CRect(100, 200, 130, 220));
  poly.InvalidateMove(nullptr, FALSE);
  EXPECT_EQ(poly.m_rect, CRect(100, 190, 300, 240));

  poly.Rotate(POINT{0, 0}, 180);
  EXPECT_EQ(poly.m_rect, CRect(-300, -240, -100, -190));
  poly.Mirror(POINT{0, 0}, FALSE);
  EXPECT_EQ(poly.m_rect, CRect(-300, 190, -100, 240));
  EXPECT_EQ(poly.m_nAngle, 0);

  CDrawPoly* clone = static_cast<CDrawPoly*>(poly.Clone(nullptr));
  ASSERT_EQ(clone->m_nPoints, 4);
  EXPECT_NE(clone->m_pPoints, poly.m_pPoints);
  EXPECT_EQ(CPoint(clone->m_pPoints[3]), CPoint(poly.m_pPoints[3]));
  delete clone;
}

TEST(DrawPoly, HitsAndTwoPointLines) {
  const POINT tri[3] = {{0, 0}, {100, 0}, {0, 100}};
  CDrawPoly poly;
  poly.SetPoints(tri, 3);
  poly.RecalcBounds();
  EXPECT_TRUE(poly.Intersects(CRect(10, 10, 12, 12)));
  EXPECT_FALSE(poly.Intersects(CRect(80, 80, 90, 90)));
  // Two points hit-test like a line of the poly's width.
  const POINT seg[2] = {{0, 50}, {100, 50}};
  poly.SetPoints(seg, 2);
  EXPECT_TRUE(poly.Intersects(CRect(40, 50, 42, 52)));
  EXPECT_FALSE(poly.Intersects(CRect(40, 53, 42, 55)));
}

TEST(DrawPoly, EveryPointThatCanBeDraggedShowsItsHandle) {
  // More points than any fixed handle table: each one a square of its own.
  std::vector<POINT> points;
  for (int i = 0; i < 24; i++) points.push_back(POINT{10 + 12 * i, i % 2 == 0 ? 10 : 30});
  CDrawPoly poly;
  poly.SetPoints(points.data(), (int)points.size());
  poly.RecalcBounds();
  ASSERT_EQ(poly.GetHandleCount(), 24);
  Canvas canvas(320, 40);
  poly.DrawTracker(canvas.cdc());
  for (const POINT& p : points) {
    EXPECT_EQ(canvas.At(p.x, p.y), RGB(0, 0, 0)) << p.x;  // white inverted
    EXPECT_EQ(canvas.At(p.x + 3, p.y + 3), RGB(0, 0, 0)) << p.x;
    EXPECT_EQ(canvas.At(p.x + 4, p.y), RGB(255, 255, 255)) << p.x;
  }
  // Twice: gone again.
  poly.DrawTracker(canvas.cdc());
  for (const POINT& p : points) EXPECT_EQ(canvas.At(p.x, p.y), RGB(255, 255, 255)) << p.x;
}

TEST(DrawRect, AdjustingHandle) {
  const CRect frame(0, 0, 100, 80);
  struct Case { int kind, orientation, count; CPoint handle9; };
  const Case cases[] = {
      {kShapeRectangle, 0, 8, {}},         {kShapeEllipse, 0, 8, {}},          {kShapeArc, 0, 8, {}},
      {kShapeDiamond, 0, 8, {}},           {kShapeHexagon, 0, 8, {}},          {kShapeStar, 0, 8, {}},
      {kShapeRoundRect, 0, 9, {92, 72}},   {kShapeTriangle, 0, 9, {97, 20}},   {kShapeTrapezoid, 0, 9, {97, 20}},
      {kShapeParallelogram, 0, 9, {25, 3}}, {kShapeParallelogram, 1, 9, {25, 77}},
      {kShapeOctagon, 0, 9, {25, 3}},      {kShapeCross, 2, 9, {25, 3}},       {kShapeCube, 0, 9, {25, 3}},
      {kShapeCube, 1, 9, {25, 77}},        {kShapeArrow, 3, 9, {25, 3}},       {kShapeArrow, 2, 9, {25, 77}},
      {kShapePentagon, 0, 9, {75, 77}},    {kShapeBalloon, 0, 9, {97, 60}},    {kShapeBalloon, 2, 9, {3, 60}},
  };
  for (const Case& c : cases) {
    CDrawRect shape(&frame, c.kind, 16, 16, 0.25f);
    shape.m_nOrientation = c.orientation;
    EXPECT_EQ(shape.GetHandleCount(), c.count) << c.kind;
    if (c.count == 9) {
      EXPECT_EQ(shape.GetHandle(nullptr, 9), c.handle9) << c.kind << "/" << c.orientation;
      EXPECT_EQ(shape.GetHandleCursor(9), LoadCursorA(nullptr, IDC_SIZEALL)) << c.kind;
    }
  }
  // Turned with the shape.
  CDrawRect turned(&frame, kShapeTriangle, 16, 16, 0.25f);
  turned.m_nAngle = 180;
  EXPECT_EQ(turned.GetHandle(nullptr, 9), CPoint(3, 60));

  // A round rectangle shrunk below its corner: asking for the handle brings the
  // corner back inside the bottom-right quarter.
  CRect small(0, 0, 10, 10);
  CDrawRect round(&small, kShapeRoundRect, 16, 16, 0.25f);
  EXPECT_EQ(round.GetHandle(nullptr, 9), CPoint(6, 6));
  EXPECT_EQ(round.m_sizeCorner, CSize(8, 8));
}

TEST(DrawRect, RatioFromTheAdjustingHandle) {
  const CRect frame(0, 0, 100, 80);
  struct Case { int kind; CPoint to; float ratio; };
  const Case cases[] = {
      {kShapeTriangle, {97, 80}, 1.0f},  {kShapeTriangle, {97, 500}, 1.0f}, {kShapeTriangle, {97, 40}, 0.5f},
      {kShapeTrapezoid, {0, -9}, 0.0f},  {kShapeParallelogram, {60, 3}, 0.6f}, {kShapeArrow, {150, 3}, 1.0f},
      {kShapeOctagon, {90, 3}, 0.5f},    {kShapeCube, {10, 3}, 0.1f},       {kShapePentagon, {70, 0}, 0.3f},
      {kShapeBalloon, {97, 20}, 0.75f},
  };
  FakeDoc doc;
  for (const Case& c : cases) {
    CDrawRect shape(&frame, c.kind, 16, 16, 0.25f);
    shape.m_pDocument = &doc;
    shape.MoveHandleTo(9, c.to, nullptr);
    EXPECT_FLOAT_EQ(shape.m_fRatio, c.ratio) << c.kind;
    EXPECT_EQ(shape.m_rect, frame);
  }
  CDrawRect round(&frame, kShapeRoundRect, 16, 16, 0.25f);
  round.MoveHandleTo(9, CPoint(0, 0), nullptr);  // kept in the bottom-right quarter
  EXPECT_EQ(round.m_sizeCorner, CSize(2 * (100 - 51), 2 * (80 - 41)));
  // A frame without height has no ratio: it stays.
  CRect flat(0, 0, 100, 0);
  CDrawRect line(&flat, kShapeTriangle, 16, 16, 0.25f);
  line.MoveHandleTo(9, CPoint(97, 50), nullptr);
  EXPECT_FLOAT_EQ(line.m_fRatio, 0.25f);
}

TEST(DrawRect, MirrorByOrientationAndHalfTurns) {
  const CRect frame(0, 0, 100, 80);
  CDrawRect tri(&frame, kShapeTriangle, 16, 16, 0.25f);
  tri.Mirror(POINT{999, 999}, TRUE);
  EXPECT_EQ(tri.m_nAngle, 180);
  EXPECT_FLOAT_EQ(tri.m_fRatio, 0.75f);
  EXPECT_EQ(tri.m_nOrientation, 1);
  EXPECT_EQ(tri.m_rect, frame);
  tri.Mirror(POINT{0, 0}, TRUE);
  EXPECT_EQ(tri.m_nAngle, 0);
  EXPECT_FLOAT_EQ(tri.m_fRatio, 0.25f);
  EXPECT_EQ(tri.m_nOrientation, 0);

  CDrawRect star(&frame, kShapeStar, 16, 16, 0.25f);
  star.Mirror(POINT{0, 0}, FALSE);
  EXPECT_EQ(star.m_nAngle, 180);
  EXPECT_EQ(star.m_nOrientation, 2);
  star.Mirror(POINT{0, 0}, TRUE);
  EXPECT_EQ(star.m_nAngle, 180);
  EXPECT_EQ(star.m_nOrientation, 3);

  CDrawRect shape;
  EXPECT_EQ(shape.m_sizeCorner, CSize(16, 16));
  EXPECT_FLOAT_EQ(shape.m_fRatio, 0.25f);
  EXPECT_EQ(shape.m_lineStyle.nPenStyle, kPenSolid);
}

TEST(DrawRect, DrawsItsKindWithTheStyles) {
  CRect frame(10, 10, 90, 70);
  CDrawRect shape(&frame, kShapeEllipse, 16, 16, 0.25f);
  shape.m_fillStyle = {kBrushSolid, RGB(255, 0, 0), RGB(0, 0, 0), 0, kDrawModeNormal};
  Canvas canvas(100, 80);
  shape.Draw(canvas.cdc(), nullptr, FALSE);
  EXPECT_EQ(canvas.At(50, 40), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(12, 12), RGB(255, 255, 255));  // outside the ellipse
  EXPECT_EQ(canvas.At(10, 40), RGB(0, 0, 0));        // the outline
}

TEST(GraphObj, DrawModesCombineWithTheBackground) {
  // A frame filled black in "and" mode darkens; in "or" mode (1111) black adds
  // nothing to a lighter background. The draw mode needs a view.
  struct OneToOne : FakeView {
    void DocToClientPoint(POINT&) override {}
  } view;
  for (int mode : {(int)kDrawModeNormal, 1109, 1111}) {
    Canvas canvas(60, 60);
    canvas.Fill(RGB(0, 0, 255));
    CRect frame(10, 10, 50, 50);
    CGraphObj obj(&frame);
    obj.m_fillStyle = {kBrushSolid, RGB(255, 0, 0), RGB(0, 0, 0), 0, mode};
    obj.Draw(canvas.cdc(), &view, FALSE);
    COLORREF want = mode == kDrawModeNormal ? RGB(255, 0, 0) : mode == 1109 ? RGB(0, 0, 0) : RGB(255, 0, 255);
    EXPECT_EQ(canvas.At(30, 30), want) << mode;
    EXPECT_EQ(canvas.At(5, 5), RGB(0, 0, 255)) << mode;
  }
}

// A group of a shape, a line, a poly object and a nested group.
struct GroupFixture {
  CDrawGroup* group;
  CDrawRect* shape;
  CDrawLine* line;
  CDrawPoly* poly;
  CDrawGroup* inner;
  CDrawRect* innerShape;
  GroupFixture() {
    CRect g(0, 0, 200, 100);
    group = new CDrawGroup(&g);
    CRect s(0, 0, 100, 50), l(100, 50, 200, 100), in(150, 0, 200, 50);
    shape = new CDrawRect(&s, kShapeRectangle, 16, 16, 0.25f);
    line = new CDrawLine(&l);
    poly = new CDrawPoly;
    const POINT pts[3] = {{0, 100}, {50, 60}, {100, 100}};
    poly->SetPoints(pts, 3);
    poly->RecalcBounds();
    inner = new CDrawGroup(&in);
    innerShape = new CDrawRect(&in, kShapeEllipse, 16, 16, 0.25f);
    inner->AddChild(innerShape);
    for (CDtpObj* p : {(CDtpObj*)shape, (CDtpObj*)line, (CDtpObj*)poly, (CDtpObj*)inner}) group->AddChild(p);
  }
  ~GroupFixture() {
    group->OnRemove();
    delete group;
  }
};

TEST(DrawGroup, MoveCarriesEveryChild) {
  GroupFixture f;
  f.group->m_rectSaved = f.group->m_rect;
  f.group->m_rect.OffsetRect(10, 5);
  f.group->InvalidateMove(nullptr, FALSE);
  EXPECT_EQ(f.shape->m_rect, CRect(10, 5, 110, 55));
  EXPECT_EQ(f.shape->m_rectSaved, CRect(0, 0, 100, 50));
  EXPECT_EQ(f.line->m_rect, CRect(110, 55, 210, 105));
  EXPECT_EQ(CPoint(f.poly->m_pPoints[1]), CPoint(60, 65));
  EXPECT_EQ(f.poly->m_rect, CRect(10, 65, 110, 105));
  EXPECT_EQ(f.inner->m_rect, CRect(160, 5, 210, 55));
  EXPECT_EQ(f.innerShape->m_rect, CRect(160, 5, 210, 55));
  EXPECT_EQ(f.group->m_ptCentre, CPoint(110, 55));
}

TEST(DrawGroup, ProportionalResize) {
  GroupFixture f;
  f.group->m_rectSaved = f.group->m_rect;
  f.group->MoveHandleTo(7, CPoint(300, 0), nullptr);  // the y of the point is not used
  EXPECT_EQ(f.group->m_rectSaved, CRect(0, 0, 300, 150));
  f.group->InvalidateMove(nullptr, TRUE);
  EXPECT_EQ(f.group->m_rect, CRect(0, 0, 300, 150));
  EXPECT_EQ(f.shape->m_rect, CRect(0, 0, 150, 75));
  EXPECT_EQ(f.line->m_rect, CRect(150, 75, 300, 150));
  EXPECT_EQ(CPoint(f.poly->m_pPoints[1]), CPoint(75, 90));
  EXPECT_EQ(f.inner->m_rect, CRect(225, 0, 300, 75));
  EXPECT_EQ(f.innerShape->m_rect, CRect(225, 0, 300, 75));

  // Never narrower than 16 units; edge handles do nothing.
  f.group->m_rectSaved = f.group->m_rect;
  f.group->MoveHandleTo(3, CPoint(1000, 0), nullptr);
  EXPECT_EQ(f.group->m_rectSaved.Width(), 16);
  CRect before = f.group->m_rectSaved;
  f.group->MoveHandleTo(2, CPoint(5, 5), nullptr);
  EXPECT_EQ(f.group->m_rectSaved, before);
}

TEST(DrawGroup, ZeroSizedFrameResizesWithoutDividingByZero) {
  CRect flat(0, 10, 0, 10);
  CDrawGroup group(&flat);
  CRect childRect(0, 10, 0, 10);
  group.AddChild(new CDrawRect(&childRect, kShapeRectangle, 16, 16, 0.25f));
  group.m_rectSaved = flat;
  group.MoveHandleTo(7, CPoint(100, 0), nullptr);
  EXPECT_EQ(group.m_rectSaved, CRect(0, 10, 100, 10));
  group.InvalidateMove(nullptr, TRUE);
  CDtpObj* child = static_cast<CDtpObj*>(group.m_children.GetHead());
  EXPECT_EQ(child->m_rect, CRect(0, 10, 0, 10));
  group.OnRemove();
}

TEST(DrawGroup, TurnMirrorCloneAndFill) {
  GroupFixture f;
  f.group->Rotate(POINT{100, 50}, 90);
  EXPECT_EQ(f.group->m_nAngle, 90);
  EXPECT_EQ(f.group->m_rect, CRect(0, 0, 200, 100));
  EXPECT_EQ(f.shape->m_nAngle, 90);
  EXPECT_EQ(f.shape->m_ptCentre, CPoint(75, 100));
  EXPECT_EQ(f.line->m_rect, CRect(100, 50, 150, -50));
  EXPECT_EQ(f.innerShape->m_nAngle, 90);

  GroupFixture m;
  m.group->Mirror(POINT{0, 0}, TRUE);
  EXPECT_EQ(m.line->m_rect, CRect(-100, 50, -200, 100));
  EXPECT_EQ(m.group->m_rect, CRect(-200, 0, 0, 100));
  EXPECT_EQ(CPoint(m.poly->m_pPoints[1]), CPoint(-50, 60));

  // A clone owns clones of the children and leaves only itself on the page.
  CDtpPage page;
  CDrawGroup* clone = static_cast<CDrawGroup*>(m.group->Clone(&page));
  ASSERT_EQ(page.m_objects.GetCount(), 1);
  EXPECT_EQ(page.m_objects.GetHead(), clone);
  ASSERT_EQ(clone->m_children.GetCount(), 4);
  EXPECT_NE(clone->m_children.GetHead(), m.shape);

  m.shape->m_fillStyle.crFore = RGB(1, 2, 3);
  m.poly->m_fillStyle.crFore = RGB(4, 5, 6);
  m.line->m_fillStyle.nBrushStyle = kBrushSolid;  // lines do not count
  FillStyle* common = m.group->GetCommonFillStyle();
  EXPECT_EQ(common->crFore, (COLORREF)kFillDiffers);
  EXPECT_EQ(common->nBrushStyle, kBrushNone);
  EXPECT_EQ(common->crBack, RGB(255, 255, 255));
  FillStyle red = {kBrushSolid, RGB(255, 0, 0), 0, 0, kDrawModeNormal};
  m.group->SetChildrenFillStyle(&red);
  EXPECT_EQ(m.inner->m_fillStyle.crBack, RGB(255, 0, 0));
  EXPECT_NE(m.innerShape->m_fillStyle.crBack, RGB(255, 0, 0));
}

}  // namespace
