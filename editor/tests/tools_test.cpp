// The drawing tools driven through the view with real mouse messages at page
// points: what they select, how they move, size and turn objects, what they
// record in the document's history (Undo must give back the exact place and
// angle), the drag threshold, rubber bands, locked sticker cells, objects that
// do not turn, cancelling and losing the capture, the tool commands and the
// cursors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "docres.h"
#include "drawgroup.h"
#include "drawline.h"
#include "drawpoly.h"
#include "drawrect.h"
#include "dtptool.h"
#include "undo.h"
#include "view_harness.h"

namespace {

using viewharness::Editor;
using viewharness::PumpIdle;
using viewharness::TheApp;

// A picture cell of a sticker sheet that the layout has locked.
class CLockedPicture : public CGraphObj, public CPictureObj {
 public:
  explicit CLockedPicture(const RECT* pRect) : CGraphObj(pRect) {}
  BOOL IsLocked() override { return TRUE; }
  int GetFrameKind() const override { return 3; }
  BOOL HitTestPicture(POINT) override { return TRUE; }
};

// An object that is not a graphic object, as an embedded item is: it moves
// but never turns.
class CPlainObj : public CDtpObj {
 public:
  explicit CPlainObj(const RECT* pRect) : CDtpObj(pRect) {}
  BOOL OnOpen(CDtpViewBase*, BOOL bNew) override {
    opened++;
    openedNew = bNew;
    return TRUE;
  }
  int opened = 0;
  BOOL openedNew = TRUE;
};

bool SameAngle(int a, int b) { return ((a - b) % 360 + 360) % 360 == 0; }

// The view's command-update handler results.
class CRecordingCmdUI : public CCmdUI {
 public:
  explicit CRecordingCmdUI(UINT nId) { m_nID = nId; }
  void Enable(BOOL bOn) override {
    CCmdUI::Enable(bOn);
    enabled = bOn;
  }
  void SetRadio(BOOL bOn) override { radio = bOn; }
  BOOL enabled = FALSE, radio = FALSE;
};

// One editor frame with a 1000 x 800 page at zoom 0.5, the tools in select mode
// and the mouse driven at page points (or client pixels).
class Tools : public testing::Test {
 protected:
  explicit Tools(int nMode = kModePoster) : editor(nMode) {}
  void SetUp() override {
    ASSERT_NE(editor.view, nullptr);
    view = editor.view;
    doc = editor.doc;
    page = view->GetCurrentPage();
    ASSERT_NE(page, nullptr);
    page->SetSize(1000, 800);
    // Half size: the whole page with room around it in the window.
    editor.SizeView(900, 700);
    view->SetZoom(0.5f);
    PumpIdle(20);
    ASSERT_TRUE(view->m_bActive);
    CDtpTool::c_nMode = 0;
    doc->m_undo.Reset();
  }
  void TearDown() override {
    ::ReleaseCapture();
    CDtpTool::c_nMode = 0;
  }

  template <class T>
  T* Add(T* pObj) {
    page->AddObject(pObj);
    return pObj;
  }
  CDrawRect* AddShape(const CRect& rect, int nShape = kShapeRectangle) {
    return Add(new CDrawRect(&rect, nShape, 20, 20, 0.25f));
  }

  CPoint Client(CPoint doc) {
    view->DocToClientPoint(doc);
    return doc;
  }
  CPoint Doc(CPoint client) {
    view->ClientToDocPoint(client);
    return client;
  }
  void Send(UINT msg, UINT flags, CPoint client) { view->SendMessage(msg, flags, MAKELPARAM(client.x, client.y)); }
  void DownAt(CPoint client, UINT flags = 0) { Send(WM_LBUTTONDOWN, MK_LBUTTON | flags, client); }
  void MoveTo(CPoint client, UINT flags = MK_LBUTTON) { Send(WM_MOUSEMOVE, flags, client); }
  void UpAt(CPoint client, UINT flags = 0) { Send(WM_LBUTTONUP, flags, client); }
  // Down at a client point, through each step, up at the last.
  void Drag(CPoint from, std::initializer_list<CPoint> steps, UINT flags = 0) {
    DownAt(from, flags);
    CPoint at = from;
    for (CPoint step : steps) MoveTo(at = step, MK_LBUTTON | flags);
    UpAt(at, flags);
  }
  void Click(CPoint client, UINT flags = 0) { Drag(client, {}, flags); }
  // The handle's client point.
  CPoint HandleAt(CDtpObj* pObj, int nHandle) { return Client(pObj->GetHandle(nullptr, nHandle)); }

  CUndoAction* LastAction() {
    CUndoManager& undo = doc->m_undo;
    return undo.m_posCurrent != nullptr ? static_cast<CUndoAction*>(undo.m_actions.GetAt(undo.m_posCurrent))
                                        : nullptr;
  }
  int ActionCount() { return (int)doc->m_undo.m_actions.GetCount(); }

  Editor editor;
  CDtpView* view = nullptr;
  CDtpDocument* doc = nullptr;
  CDtpPage* page = nullptr;
};

TEST_F(Tools, ToolsAreRegisteredByMode) {
  EXPECT_NE(dynamic_cast<CSelectTool*>(CDtpTool::FindTool(0)), nullptr);
  EXPECT_NE(dynamic_cast<CRotateTool*>(CDtpTool::FindTool(1)), nullptr);
  EXPECT_EQ(CDtpTool::FindTool(2), nullptr);
}

TEST_F(Tools, AClickSelectsAndRecordsNothing) {
  CDrawRect* a = AddShape(CRect(100, 100, 300, 250));
  CDrawRect* b = AddShape(CRect(500, 400, 700, 600));
  doc->SetModifiedFlag(FALSE);
  Click(Client(CPoint(200, 170)));
  EXPECT_TRUE(view->IsSelected(a));
  EXPECT_EQ(view->m_selection.GetCount(), 1);
  EXPECT_EQ(a->m_rect, CRect(100, 100, 300, 250));
  EXPECT_EQ(ActionCount(), 0);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(::GetCapture(), nullptr);  // released at button up

  // A plain click on another object replaces the selection; Shift and Ctrl add.
  Click(Client(CPoint(600, 500)));
  EXPECT_FALSE(view->IsSelected(a));
  EXPECT_TRUE(view->IsSelected(b));
  Click(Client(CPoint(200, 170)), MK_SHIFT);
  EXPECT_EQ(view->m_selection.GetCount(), 2);
  Click(Client(CPoint(600, 500)), MK_CONTROL);  // already selected: stays so
  EXPECT_EQ(view->m_selection.GetCount(), 2);

  // Shift-double-click takes the object under the pointer out of the selection.
  CPoint at = Client(CPoint(200, 170));
  Send(WM_LBUTTONDBLCLK, MK_LBUTTON | MK_SHIFT, at);
  UpAt(at, MK_SHIFT);
  EXPECT_FALSE(view->IsSelected(a));
  EXPECT_TRUE(view->IsSelected(b));
  EXPECT_EQ(ActionCount(), 0);
}

TEST_F(Tools, ADoubleClickOpensTheFirstSelectedObject) {
  CRect rect(100, 100, 300, 250);
  CPlainObj* pObj = Add(new CPlainObj(&rect));
  CPoint at = Client(CPoint(150, 150));
  Click(at);
  Send(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  UpAt(at);
  EXPECT_EQ(pObj->opened, 1);
  EXPECT_FALSE(pObj->openedNew);
  // On empty space the selection is gone by the double click: nothing opens.
  CPoint empty = Client(CPoint(800, 700));
  Click(empty);
  Send(WM_LBUTTONDBLCLK, MK_LBUTTON, empty);
  UpAt(empty);
  EXPECT_EQ(pObj->opened, 1);
}

TEST_F(Tools, AMoveStartsPastTwoPixelsAndFollowsTheWholeWay) {
  const CRect start(200, 200, 400, 350);
  CDrawRect* pObj = AddShape(start);
  const CPoint down = Client(CPoint(300, 280));
  struct Case {
    int dx, dy;
    bool moves;
  } cases[] = {{1, 0, false}, {2, 2, false}, {-2, 1, false}, {0, -2, false},
               {3, 0, true},  {0, -3, true}, {-3, 3, true},  {40, 25, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    doc->m_undo.Reset();
    doc->SetModifiedFlag(FALSE);
    CPoint to(down.x + c.dx, down.y + c.dy);
    // On the way the pointer wanders within the threshold first.
    Drag(down, {CPoint(down.x + (c.dx > 0) - (c.dx < 0), down.y), to});
    if (!c.moves) {
      EXPECT_EQ(pObj->m_rect, start);
      EXPECT_EQ(ActionCount(), 0);
      EXPECT_FALSE(doc->IsModified());
      continue;
    }
    CRect moved = start;
    moved.OffsetRect(Doc(to) - Doc(down));
    EXPECT_EQ(pObj->m_rect, moved);
    EXPECT_EQ(pObj->m_ptCentre, moved.CenterPoint());
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(ActionCount(), 1);
    EXPECT_NE(dynamic_cast<CMoveResizeAction*>(LastAction()), nullptr);
    EXPECT_TRUE(doc->m_undo.Undo());
    EXPECT_EQ(pObj->m_rect, start);
    EXPECT_TRUE(doc->m_undo.Redo());
    EXPECT_EQ(pObj->m_rect, moved);
    EXPECT_TRUE(doc->m_undo.Undo());
  }
}

TEST_F(Tools, MovingSeveralObjectsIsOneMoveInTheHistory) {
  CDrawRect* a = AddShape(CRect(100, 100, 200, 200));
  CDrawRect* b = AddShape(CRect(400, 300, 550, 420));
  CRect line(600, 100, 800, 160);
  CDrawLine* c = Add(new CDrawLine(&line));
  Click(Client(CPoint(150, 150)));
  Click(Client(CPoint(450, 350)), MK_SHIFT);
  Click(Client(CPoint(700, 130)), MK_CONTROL);
  ASSERT_EQ(view->m_selection.GetCount(), 3);
  CPoint down = Client(CPoint(450, 350)), to = down + CPoint(30, -20);
  Drag(down, {down + CPoint(1, 1), down + CPoint(10, -5), to});
  CSize d = Doc(to) - Doc(down);
  EXPECT_EQ(a->m_rect, CRect(100, 100, 200, 200) + CPoint(d));
  EXPECT_EQ(b->m_rect, CRect(400, 300, 550, 420) + CPoint(d));
  EXPECT_EQ(c->m_rect, line + CPoint(d));
  ASSERT_EQ(ActionCount(), 1);
  auto* pCompound = dynamic_cast<CCompoundAction*>(LastAction());
  ASSERT_NE(pCompound, nullptr);
  EXPECT_STREQ(pCompound->GetName(), "Move");
  EXPECT_EQ(pCompound->m_pHistory->m_actions.GetCount(), 3);
  ASSERT_TRUE(doc->m_undo.Undo());
  EXPECT_EQ(a->m_rect, CRect(100, 100, 200, 200));
  EXPECT_EQ(b->m_rect, CRect(400, 300, 550, 420));
  EXPECT_EQ(c->m_rect, line);
}

TEST_F(Tools, AnObjectDraggedOffThePageStaysWithinReach) {
  const CRect start(100, 100, 200, 180);
  CDrawRect* pObj = AddShape(start);
  // Far past the left and top edges of the page, still inside the window.
  CPoint down = Client(CPoint(150, 140));
  CRect client;
  view->GetClientRect(&client);
  Drag(down, {down + CPoint(-5, -5), CPoint(client.left + 1, client.top + 1)});
  CRect limits;
  ASSERT_TRUE(pObj->GetPageLimits(view, limits));
  CRect common;
  EXPECT_TRUE(common.IntersectRect(pObj->m_rect, limits) || pObj->m_rect.right == limits.left ||
              pObj->m_rect.bottom == limits.top)
      << pObj->m_rect.left << "," << pObj->m_rect.top;
  EXPECT_EQ(pObj->m_rect.Size(), start.Size());
  ASSERT_TRUE(doc->m_undo.Undo());
  EXPECT_EQ(pObj->m_rect, start);
}

TEST_F(Tools, RubberBandSelectsWhatItMeets) {
  CDrawRect* a = AddShape(CRect(100, 100, 200, 200));
  CDrawRect* b = AddShape(CRect(400, 100, 500, 200));
  CDrawRect* c = AddShape(CRect(100, 500, 200, 600));
  view->Select(c);
  // Without Shift the old selection goes first.
  Drag(Client(CPoint(50, 50)), {Client(CPoint(150, 120)), Client(CPoint(450, 150))});
  EXPECT_TRUE(view->IsSelected(a));
  EXPECT_TRUE(view->IsSelected(b));
  EXPECT_FALSE(view->IsSelected(c));
  // With Shift the band adds; backwards works as well.
  Drag(Client(CPoint(250, 650)), {Client(CPoint(150, 550))}, MK_SHIFT);
  EXPECT_EQ(view->m_selection.GetCount(), 3);
  // A click on empty space clears the selection; nothing is recorded.
  Click(Client(CPoint(800, 700)));
  EXPECT_TRUE(view->m_selection.IsEmpty());
  EXPECT_EQ(ActionCount(), 0);
}

TEST_F(Tools, ResizingRecordsByHandle) {
  // A corner handle: a move-and-resize; the adjusting handle: a handle resize.
  CDrawRect* pObj = AddShape(CRect(200, 200, 500, 400), kShapeTriangle);
  const CRect start = pObj->m_rect;
  Click(Client(CPoint(350, 300)));
  CPoint down = HandleAt(pObj, 3);  // top left
  ASSERT_EQ(pObj->HitTest(Doc(down).x, Doc(down).y, view, TRUE), 3);
  CPoint to = down + CPoint(-40, -30);
  Drag(down, {down + CPoint(-1, 0), to});
  CPoint corner = Doc(to);
  EXPECT_EQ(pObj->m_rect, CRect(corner.x, corner.y, start.right, start.bottom));
  EXPECT_EQ(pObj->m_rectSaved2, start);
  ASSERT_EQ(ActionCount(), 1);
  auto* pMove = dynamic_cast<CMoveResizeAction*>(LastAction());
  ASSERT_NE(pMove, nullptr);
  EXPECT_EQ(pMove->m_rect, start);
  CRect resized = pObj->m_rect;
  ASSERT_TRUE(doc->m_undo.Undo());
  EXPECT_EQ(pObj->m_rect, start);
  ASSERT_TRUE(doc->m_undo.Redo());
  EXPECT_EQ(pObj->m_rect, resized);

  CPoint adjust = pObj->GetHandle(nullptr, 9);
  down = Client(adjust);
  ASSERT_EQ(pObj->HitTest(Doc(down).x, Doc(down).y, view, TRUE), 9);
  float ratio = pObj->m_fRatio;
  Drag(down, {down + CPoint(0, 20)});
  EXPECT_NE(pObj->m_fRatio, ratio);
  EXPECT_EQ(pObj->m_rect, resized);
  ASSERT_EQ(ActionCount(), 1);  // the document keeps one step
  auto* pResize = dynamic_cast<CResizeAction*>(LastAction());
  ASSERT_NE(pResize, nullptr);
  EXPECT_EQ(pResize->m_nHandle, 9);
  EXPECT_EQ(pResize->m_point, adjust);

  ASSERT_TRUE(doc->m_undo.Undo());
  EXPECT_NEAR(pObj->m_fRatio, ratio, 0.01);
  EXPECT_EQ(pObj->m_rect, resized);

  // Every point of a poly is a handle: dragging one is a handle resize.
  CRect polyRect(600, 200, 800, 400);
  CDrawPoly* poly = Add(new CDrawPoly(&polyRect));
  const POINT points[] = {{600, 200}, {800, 250}, {650, 400}};
  poly->SetPoints(points, 3);
  poly->RecalcBounds();
  const CRect polyStart = poly->m_rect;
  Click(Client(CPoint(680, 260)));
  ASSERT_TRUE(view->IsSelected(poly));
  down = HandleAt(poly, 2);
  CPoint to2 = down + CPoint(30, 40);
  Drag(down, {to2});
  EXPECT_EQ(poly->GetHandle(nullptr, 2), Doc(to2));
  pResize = dynamic_cast<CResizeAction*>(LastAction());
  ASSERT_NE(pResize, nullptr);
  EXPECT_EQ(pResize->m_nHandle, 2);
  EXPECT_EQ(pResize->m_point, CPoint(800, 250));
  ASSERT_TRUE(doc->m_undo.Undo());
  EXPECT_EQ(poly->GetHandle(nullptr, 2), CPoint(800, 250));
  EXPECT_EQ(poly->m_rect, polyStart);
}

TEST_F(Tools, RotatingByAHandleIsUndoneExactly) {
  CDrawRect* shape = AddShape(CRect(200, 200, 400, 300));
  CRect lineRect(550, 200, 750, 260);
  CDrawLine* line = Add(new CDrawLine(&lineRect));
  CDrawGroup* group = Add(new CDrawGroup);
  CRect child1(150, 450, 250, 550), child2(300, 480, 420, 600);
  group->AddChild(new CDrawRect(&child1, kShapeEllipse, 0, 0, 0));
  group->AddChild(new CDrawRect(&child2, kShapeRectangle, 0, 0, 0));
  group->m_rect = CRect(150, 450, 420, 600);
  group->m_rectSaved = group->m_rect;
  group->m_ptCentre = group->m_rect.CenterPoint();

  CRect polyRect(600, 450, 800, 650);
  CDrawPoly* poly = Add(new CDrawPoly(&polyRect));
  const POINT points[] = {{600, 450}, {800, 500}, {650, 650}};
  poly->SetPoints(points, 3);
  poly->RecalcBounds();
  poly->m_ptCentre = poly->m_rect.CenterPoint();

  struct Case {
    CGraphObj* obj;
    CPoint body;  // a page point on the object
    int handle;
    bool byPoints;  // turns by moving its points, its angle stays 0
  } cases[] = {{shape, CPoint(300, 250), 1, false},
               {line, CPoint(650, 230), 2, true},
               {poly, CPoint(680, 510), 1, true},
               {group, CPoint(360, 540), 1, false}};
  for (const Case& k : cases) {
    CGraphObj* pObj = k.obj;
    SCOPED_TRACE(pObj->GetRuntimeClass()->m_lpszClassName);
    doc->m_undo.Reset();
    const CRect rect = pObj->m_rect;
    const int angle = pObj->m_nAngle;
    CPoint centre = rect.CenterPoint();
    Click(Client(k.body));
    ASSERT_TRUE(view->IsSelected(pObj));
    ASSERT_EQ(view->m_selection.GetCount(), 1);
    view->SendMessage(WM_COMMAND, ID_ROTATE_MODE);
    ASSERT_EQ(CDtpTool::c_nMode, 1);
    int nHandle = k.handle;
    CPoint down = HandleAt(pObj, nHandle);
    ASSERT_EQ(pObj->HitTest(Doc(down).x, Doc(down).y, view, TRUE), nHandle);
    // A quarter turn: the handle swings round the centre.
    CPoint c = Client(centre);
    CPoint to(c.x + (down.y - c.y), c.y - (down.x - c.x));
    Drag(down, {down + CPoint(2, -2), to});
    EXPECT_EQ(CDtpTool::c_nMode, 1);
    ASSERT_EQ(ActionCount(), 1);
    auto* pRotate = dynamic_cast<CRotateAction*>(LastAction());
    ASSERT_NE(pRotate, nullptr);
    EXPECT_EQ(pRotate->m_centre, CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
    int turn = ((pRotate->m_nDegrees % 360) + 360) % 360;
    EXPECT_LE(std::min(std::abs(turn - 90), std::abs(turn - 270)), 3) << pRotate->m_nDegrees;
    if (k.byPoints) {
      EXPECT_EQ(pObj->m_nAngle, 0);
      EXPECT_NE(pObj->GetHandle(nullptr, nHandle), Doc(down));
      EXPECT_LE(std::abs(pObj->m_rect.CenterPoint().x - centre.x), 2) << "turned about its centre";
    } else {
      EXPECT_EQ(SameAngle(pObj->m_nAngle, angle + pRotate->m_nDegrees), true) << pObj->m_nAngle;
      EXPECT_EQ(pObj->m_rect, rect);
    }
    CRect turnedRect = pObj->m_rect;
    int turnedAngle = pObj->m_nAngle;
    ASSERT_TRUE(doc->m_undo.Undo());
    EXPECT_TRUE(SameAngle(pObj->m_nAngle, angle)) << pObj->m_nAngle;
    if (k.byPoints) {
      // The points come back through the integer grid.
      CRect back = pObj->m_rect;
      EXPECT_LE(std::abs(back.left - rect.left) + std::abs(back.top - rect.top) + std::abs(back.right - rect.right) +
                    std::abs(back.bottom - rect.bottom),
                2);
    } else {
      EXPECT_EQ(pObj->m_rect, rect);
    }
    if (pObj == group) {
      CRect back = static_cast<CDtpObj*>(group->m_children.GetHead())->m_rect;
      EXPECT_LE(std::abs(back.left - child1.left) + std::abs(back.top - child1.top), 2);
      EXPECT_EQ(back.Size(), child1.Size());
    }
    ASSERT_TRUE(doc->m_undo.Redo());
    EXPECT_TRUE(SameAngle(pObj->m_nAngle, turnedAngle)) << pObj->m_nAngle;
    if (!k.byPoints) {
      EXPECT_EQ(pObj->m_rect, turnedRect);
    }
    ASSERT_TRUE(doc->m_undo.Undo());
    view->SendMessage(WM_COMMAND, ID_SELECT_MODE);
    ASSERT_EQ(CDtpTool::c_nMode, 0);
    view->Select(nullptr);
  }
}

TEST_F(Tools, RotateModeMovesBodiesAndLeavesOnEmptySpace) {
  CDrawRect* shape = AddShape(CRect(200, 200, 400, 300));
  CRect plainRect(500, 400, 650, 500);
  CPlainObj* plain = Add(new CPlainObj(&plainRect));
  Click(Client(CPoint(300, 250)));
  CDtpTool::c_nMode = 1;

  // Dragging the body moves it, recorded like the selection tool's move.
  CPoint down = Client(CPoint(300, 250)), to = down + CPoint(25, 15);
  Drag(down, {down + CPoint(2, 0), to});
  CRect moved(200, 200, 400, 300);
  moved.OffsetRect(Doc(to) - Doc(down));
  EXPECT_EQ(shape->m_rect, moved);
  EXPECT_EQ(shape->m_nAngle, 0);
  ASSERT_NE(dynamic_cast<CMoveResizeAction*>(LastAction()), nullptr);

  // An object that does not turn (as an embedded item): a press on its handle
  // starts a move, never a turn.
  Click(Client(CPoint(575, 450)));
  ASSERT_TRUE(view->IsSelected(plain));
  down = HandleAt(plain, 3) + CPoint(2, 2);  // top left, on the body
  CPoint handlePage = Doc(down);
  ASSERT_EQ(plain->HitTest(handlePage.x, handlePage.y, view, TRUE), 3);
  to = down + CPoint(-30, -10);
  Drag(down, {to});
  CRect plainMoved = plainRect;
  plainMoved.OffsetRect(Doc(to) - Doc(down));
  EXPECT_EQ(plain->m_rect, plainMoved);
  auto* pMove = dynamic_cast<CMoveResizeAction*>(LastAction());
  ASSERT_NE(pMove, nullptr);
  EXPECT_EQ(pMove->m_pObj, plain);
  EXPECT_EQ(CDtpTool::c_nMode, 1);

  // Shift on empty space keeps mode and selection; a plain click there leaves both.
  Click(Client(CPoint(900, 750)), MK_SHIFT);
  EXPECT_EQ(CDtpTool::c_nMode, 1);
  EXPECT_TRUE(view->IsSelected(plain));
  Click(Client(CPoint(900, 750)));
  EXPECT_EQ(CDtpTool::c_nMode, 0);
  EXPECT_TRUE(view->m_selection.IsEmpty());
}

class StickerTools : public Tools {
 protected:
  StickerTools() : Tools(kModeSticker) {}
};

TEST_F(StickerTools, ALockedCellIsOnlySelected) {
  ASSERT_EQ(g_nCurDocKind, (int)kDocSticker);
  CRect rect(200, 200, 400, 350);
  CLockedPicture* cell = Add(new CLockedPicture(&rect));
  CPoint body = Client(CPoint(300, 270));
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    CDtpTool::c_nMode = mode;
    view->Select(nullptr);
    Drag(body, {body + CPoint(5, 5), body + CPoint(60, 40)});
    EXPECT_TRUE(view->IsSelected(cell));
    CPoint handle = HandleAt(cell, 1);
    Drag(handle, {handle + CPoint(5, 5), handle + CPoint(60, 80)});
    EXPECT_EQ(cell->m_rect, rect);
    EXPECT_EQ(cell->m_rectSaved, rect);
    EXPECT_EQ(cell->m_nAngle, 0);
    EXPECT_EQ(ActionCount(), 0);
    EXPECT_EQ(CDtpTool::c_nMode, mode);
  }
  // Rotate mode is not offered for it.
  CRecordingCmdUI rotate(ID_ROTATE_MODE);
  rotate.DoUpdate(view, FALSE);
  EXPECT_FALSE(rotate.enabled);
}

TEST_F(Tools, CancelAndLostCaptureEndTheDragCleanly) {
  const CRect start(200, 200, 400, 300);
  CDrawRect* pObj = AddShape(start);
  Click(Client(CPoint(300, 250)));

  // Escape in the middle of a move: the object stays where it was dragged, the
  // move is in the history and Undo puts it back.
  CPoint down = Client(CPoint(300, 250)), to = down + CPoint(30, 30);
  DownAt(down);
  MoveTo(down + CPoint(5, 0));
  MoveTo(to);
  view->SendMessage(WM_COMMAND, ID_CANCEL_EDIT);
  EXPECT_EQ(::GetCapture(), nullptr);
  MoveTo(to + CPoint(50, 50));  // the button is still down, but the drag is over
  UpAt(to + CPoint(50, 50));
  CRect moved = start;
  moved.OffsetRect(Doc(to) - Doc(down));
  EXPECT_EQ(pObj->m_rect, moved);
  EXPECT_EQ(pObj->m_ptCentre, moved.CenterPoint());
  ASSERT_EQ(ActionCount(), 1);
  ASSERT_TRUE(doc->m_undo.Undo());
  EXPECT_EQ(pObj->m_rect, start);

  // The capture taken away in the middle of a resize: later moves change
  // nothing, the button-up still ends the drag, and Undo gives the start back.
  doc->m_undo.Reset();
  CPoint handle = HandleAt(pObj, 7);  // bottom right
  DownAt(handle);
  MoveTo(handle + CPoint(20, 10));
  ::ReleaseCapture();
  MoveTo(handle + CPoint(80, 80));
  UpAt(handle + CPoint(80, 80));
  CPoint corner = Doc(handle + CPoint(20, 10));
  EXPECT_EQ(pObj->m_rect, CRect(start.left, start.top, corner.x, corner.y));
  ASSERT_EQ(ActionCount(), 1);
  ASSERT_TRUE(doc->m_undo.Undo());
  EXPECT_EQ(pObj->m_rect, start);

  // A turn cut short by Escape is finished and recorded all the same.
  doc->m_undo.Reset();
  CDtpTool::c_nMode = 1;
  handle = HandleAt(pObj, 1);
  DownAt(handle);
  MoveTo(handle + CPoint(0, -60));
  int angle = pObj->m_nAngle;
  EXPECT_NE(angle, 0);
  view->SendMessage(WM_COMMAND, ID_CANCEL_EDIT);
  EXPECT_EQ(CDtpTool::c_nMode, 0);
  UpAt(handle + CPoint(0, -60));
  EXPECT_EQ(pObj->m_nAngle, angle);
  ASSERT_NE(dynamic_cast<CRotateAction*>(LastAction()), nullptr);
  ASSERT_TRUE(doc->m_undo.Undo());
  EXPECT_EQ(pObj->m_nAngle, 0);
  EXPECT_EQ(pObj->m_rect, start);
}

TEST_F(Tools, ModeCommandsAndTheirStates) {
  CRect plainRect(500, 400, 650, 500);
  CPlainObj* plain = Add(new CPlainObj(&plainRect));
  CDrawRect* shape = AddShape(CRect(100, 100, 300, 200));
  struct Expect {
    CDtpObj* selected;
    BOOL rotateEnabled;
  } cases[] = {{nullptr, FALSE}, {plain, FALSE}, {shape, TRUE}};
  for (const Expect& e : cases) {
    view->Select(e.selected);
    CRecordingCmdUI rotate(ID_ROTATE_MODE), select(ID_SELECT_MODE);
    rotate.DoUpdate(view, FALSE);
    select.DoUpdate(view, FALSE);
    EXPECT_EQ(rotate.enabled, e.rotateEnabled);
    EXPECT_TRUE(select.enabled);
    EXPECT_TRUE(select.radio);
    EXPECT_FALSE(rotate.radio);
  }
  view->SendMessage(WM_COMMAND, ID_ROTATE_MODE);
  EXPECT_EQ(CDtpTool::c_nMode, 1);
  CRecordingCmdUI rotate(ID_ROTATE_MODE), select(ID_SELECT_MODE);
  rotate.DoUpdate(view, FALSE);
  select.DoUpdate(view, FALSE);
  EXPECT_TRUE(rotate.radio);
  EXPECT_FALSE(select.radio);
  view->SendMessage(WM_COMMAND, ID_SELECT_MODE);
  EXPECT_EQ(CDtpTool::c_nMode, 0);
}

TEST_F(Tools, CursorsFollowWhatIsUnderThePointer) {
  CDrawRect* pObj = AddShape(CRect(200, 200, 400, 300));
  HCURSOR hArrow = ::LoadCursorA(nullptr, IDC_ARROW);
  HCURSOR hMovable = TheApp().LoadCursor(IDC_TOOL_MOVABLE);
  HCURSOR hTurn = TheApp().LoadCursor(IDC_TOOL_ROTATE);
  HCURSOR hMoving = TheApp().LoadCursor(IDC_TOOL_MOVING);
  ASSERT_NE(hMovable, nullptr);
  ASSERT_NE(hTurn, nullptr);
  ASSERT_NE(hMoving, nullptr);
  CPoint body = Client(CPoint(300, 250));
  MoveTo(body, 0);
  EXPECT_EQ(::GetCursor(), hArrow);  // not selected
  Click(body);
  MoveTo(body, 0);
  EXPECT_EQ(::GetCursor(), hMovable);
  MoveTo(HandleAt(pObj, 7), 0);
  EXPECT_EQ(::GetCursor(), pObj->GetHandleCursor(7));
  DownAt(body);
  EXPECT_EQ(::GetCursor(), hMoving);
  UpAt(body);
  CDtpTool::c_nMode = 1;
  MoveTo(HandleAt(pObj, 7), 0);
  EXPECT_EQ(::GetCursor(), hTurn);
  MoveTo(Client(CPoint(800, 700)), 0);
  EXPECT_EQ(::GetCursor(), hArrow);
}

}  // namespace
