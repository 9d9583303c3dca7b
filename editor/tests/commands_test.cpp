// The view's command table driven through the frame as menus and keys drive
// it: every arrangement and attribute command undone and redone to the exact
// bytes of the page, the update rules of every command for each selection and
// document kind, grouping order and ownership, Undo and Redo by their keys,
// pages, zoom, the context menu, the creating commands' mechanics (insert at
// the visible centre, cancelled dialogs, backdrop and page-frame slots, label
// cells), and the frame's start-up show command, tool bar and status bar.
#include <algorithm>
#include <map>
#include <set>

#include "commands_fixture.h"
#include "drawtext.h"
#include "drawtitle.h"
#include "editor_res.h"
#include "objdialogs.h"
#include "mainfrm.h"
#include "pagestyle.h"
#include "screenshot.h"

namespace commandtest {

namespace {

using viewharness::Editor;
using viewharness::PumpIdle;
using viewharness::TheApp;

// Five objects of every kind that turns: a rectangle, a line with an arrow, a
// polygon, a turned ellipse overlapping them, and a rectangle far away.
struct Fixture {
  CDrawRect* a;
  CDrawLine* b;
  CDrawPoly* c;
  CDrawRect* d;
  CDrawRect* e;
};

Fixture Fill(CDtpPage* page) {
  Fixture f;
  CRect ra(100, 100, 300, 250);
  f.a = new CDrawRect(&ra, kShapeRectangle, 20, 20, 0.25f);
  f.a->m_fillStyle = FillStyle{kBrushSolid, RGB(255, 0, 0), RGB(0, 0, 0), 0, kDrawModeNormal};
  f.a->m_lineStyle.nWidth = 3;
  f.a->m_lineStyle.crColor = RGB(0, 0, 255);
  CRect rb(200, 150, 420, 300);
  f.b = new CDrawLine(&rb);
  f.b->m_lineStyle.nPenStyle = kPenSolid;
  f.b->m_lineStyle.nWidth = 2;
  f.b->m_nArrowEnds = CDrawLine::kArrowEnd;
  f.c = new CDrawPoly;
  const POINT points[] = {{150, 200}, {260, 180}, {330, 260}, {240, 330}, {160, 300}};
  f.c->SetPoints(points, 5);
  f.c->RecalcBounds();
  f.c->m_ptCentre = f.c->m_rect.CenterPoint();
  CRect rd(250, 200, 381, 331);
  f.d = new CDrawRect(&rd, kShapeTriangle, 20, 20, 0.3f);
  f.d->m_nAngle = 30;
  f.d->m_fillStyle = FillStyle{kBrushPattern, RGB(255, 255, 0), RGB(0, 128, 0), 235, kDrawModeNormal};
  CRect re(650, 600, 761, 700);
  f.e = new CDrawRect(&re, kShapeEllipse, 20, 20, 0.25f);
  for (CDtpObj* pObj : std::initializer_list<CDtpObj*>{f.a, f.b, f.c, f.d, f.e}) page->AddObject(pObj);
  return f;
}

class Arrangement : public Commands {};

TEST_F(Arrangement, EveryCommandIsTakenBackByOneUndoToTheSameBytes) {
  struct Case {
    const char* name;
    UINT command;
    std::function<std::vector<CDtpObj*>(Fixture&)> select;
    std::function<void(Commands*, Fixture&)> prepare;
  };
  auto objs = [](std::initializer_list<CDtpObj*> list) { return std::vector<CDtpObj*>(list); };
  auto topmost = [this](Fixture&) { return std::vector<CDtpObj*>{static_cast<CDtpObj*>(page->m_objects.GetTail())}; };
  auto groupABC = [](Commands* t, Fixture& f) {
    t->SelectOnly({f.a, f.b, f.c});
    t->frame->SendMessage(WM_COMMAND, ID_GROUP);
  };
  const Case cases[] = {
      {"delete one", ID_EDIT_CLEAR, [&](Fixture& f) { return objs({f.a}); }, nullptr},
      {"delete several, selected out of page order", ID_EDIT_CLEAR, [&](Fixture& f) { return objs({f.c, f.a, f.e}); },
       nullptr},
      {"cut", ID_EDIT_CUT, [&](Fixture& f) { return objs({f.b, f.d}); }, nullptr},
      {"group", ID_GROUP, [&](Fixture& f) { return objs({f.c, f.a, f.b}); }, nullptr},
      {"ungroup", ID_UNGROUP, topmost, groupABC},
      {"bring to front", ID_BRING_TO_FRONT, [&](Fixture& f) { return objs({f.a}); }, nullptr},
      {"send to back", ID_SEND_TO_BACK, [&](Fixture& f) { return objs({f.d}); }, nullptr},
      {"move up", ID_MOVE_UP, [&](Fixture& f) { return objs({f.a}); }, nullptr},
      {"move down", ID_MOVE_DOWN, [&](Fixture& f) { return objs({f.d}); }, nullptr},
      {"rotate left, several", ID_ROTATE_LEFT, [&](Fixture& f) { return objs({f.a, f.b, f.c, f.d}); }, nullptr},
      {"rotate right", ID_ROTATE_RIGHT, [&](Fixture& f) { return objs({f.d}); }, nullptr},
      {"rotate a group", ID_ROTATE_LEFT, topmost, groupABC},
      {"mirror, several", ID_MIRROR_HORIZONTAL, [&](Fixture& f) { return objs({f.d, f.a, f.b, f.c}); }, nullptr},
      {"flip", ID_FLIP_VERTICAL, [&](Fixture& f) { return objs({f.b, f.c}); }, nullptr},
      {"pattern and line, several", ID_PATTERN_LINE, [&](Fixture& f) { return objs({f.a, f.b, f.d}); },
       [](Commands* t, Fixture&) {
         t->view->answerDialog = [](CGraphPropertyDlg& dialog) {
           dialog.m_nPattern = 5;
           dialog.m_nForeColor = 9;
           dialog.m_nBackColor = 12;
           dialog.m_nLineColor = 1;
           dialog.m_nWidth = 8;
           dialog.m_nLineEnd = 3;
           dialog.m_bBallPoint = 0;
           return (INT_PTR)IDOK;
         };
       }},
      {"paste", ID_EDIT_PASTE, [&](Fixture& f) { return objs({f.e}); },
       [](Commands* t, Fixture& f) {
         t->SelectOnly({f.b, f.c});
         t->frame->SendMessage(WM_COMMAND, ID_EDIT_COPY);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearPage();
    Fixture f = Fill(page);
    view->Select(nullptr);
    view->answerDialog = nullptr;
    if (c.prepare) c.prepare(this, f);
    std::vector<CDtpObj*> selection = c.select(f);
    if (!selection.empty()) {
      view->Select(nullptr);
      for (CDtpObj* pObj : selection) view->Select(pObj, TRUE);
    }
    doc->m_undo.Reset();
    std::string before = PageBytes();
    ASSERT_TRUE(State(c.command).enabled);
    Command(c.command);
    std::string after = PageBytes();
    EXPECT_NE(after, before) << "the command changed nothing";
    ASSERT_TRUE(State(ID_EDIT_UNDO).enabled);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(PageBytes(), before);
    EXPECT_FALSE(State(ID_EDIT_UNDO).enabled);
    ASSERT_TRUE(State(ID_EDIT_REDO).enabled);
    Command(ID_EDIT_REDO);
    EXPECT_EQ(PageBytes(), after);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(PageBytes(), before);
    EXPECT_TRUE(view->m_selection.IsEmpty());
  }
}

TEST_F(Arrangement, GroupingPutsTheChildrenInReverseAndUngroupingPutsThemBackThere) {
  Fixture f = Fill(page);
  f.d->m_nAngle = 0;
  SelectOnly({f.d, f.a, f.b});  // A, B, D in page order
  Command(ID_GROUP);
  ASSERT_EQ(page->m_objects.GetCount(), 3);
  auto* group = dynamic_cast<CDrawGroup*>(ObjectAt(2));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(Objects(page->m_objects), (std::vector<CDtpObj*>{f.c, f.e, group}));
  EXPECT_EQ(Objects(group->m_children), (std::vector<CDtpObj*>{f.d, f.b, f.a}));
  EXPECT_EQ(group->m_rect, CRect(100, 100, 420, 331));  // the children's bounds
  EXPECT_EQ(group->m_ptCentre, CPoint(260, 215));
  EXPECT_EQ(Objects(view->m_selection), std::vector<CDtpObj*>{group});
  CUndoAction* pAction = CurrentAction();
  ASSERT_NE(pAction, nullptr);
  EXPECT_STREQ(pAction->GetName(), "Group");
  EXPECT_NE(dynamic_cast<CCompoundAction*>(pAction), nullptr);

  // Ungrouped where the group lay: its children bottom to top in its list's order.
  Command(ID_UNGROUP);
  EXPECT_EQ(Objects(page->m_objects), (std::vector<CDtpObj*>{f.c, f.e, f.d, f.b, f.a}));
  EXPECT_EQ(Objects(view->m_selection), (std::vector<CDtpObj*>{f.d, f.b, f.a}));
  EXPECT_STREQ(CurrentAction()->GetName(), "Ungroup");

  // A turned child widens the bounds by its turned outline.
  SelectOnly({f.c, f.e});
  f.e->m_nAngle = 45;
  Command(ID_GROUP);
  CRect turned = f.e->m_rect;
  f.e->GetRotatedBounds(&turned);
  auto* second = dynamic_cast<CDrawGroup*>(page->m_objects.GetTail());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->m_rect.right, turned.right);
  EXPECT_EQ(second->m_rect.bottom, turned.bottom);
}

TEST_F(Arrangement, GroupNeedsTwoObjectsThatGoIntoAGroup) {
  Fixture f = Fill(page);
  auto* cell = Add(new CTestPicture(CRect(500, 100, 600, 200), 0));
  cell->SetLabelCell(0);
  std::string before = PageBytes();
  const struct {
    const char* name;
    std::vector<CDtpObj*> selection;
  } cases[] = {
      {"nothing", {}},
      {"one object", {f.a}},
      {"one object and a locked cell", {f.a, cell}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view->Select(nullptr);
    for (CDtpObj* pObj : c.selection) view->Select(pObj, TRUE);
    EXPECT_FALSE(State(ID_GROUP).enabled);
    view->OnCmdMsg(ID_GROUP, CN_COMMAND, nullptr, nullptr);  // even called directly
    EXPECT_EQ(PageBytes(), before);
    EXPECT_FALSE(doc->m_undo.CanUndo());
  }
  // With two: the locked cell stays on the page, out of the group.
  SelectOnly({f.a, cell, f.b});
  ASSERT_TRUE(State(ID_GROUP).enabled);
  Command(ID_GROUP);
  auto* group = dynamic_cast<CDrawGroup*>(page->m_objects.GetTail());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->m_children.GetCount(), 2);
  EXPECT_NE(page->m_objects.Find(cell), nullptr);
}

TEST_F(Arrangement, NothingIsOwnedTwiceWhenTheHistoryLetsGroupingGo) {
  // Each state a grouping step can be in when the history drops it: the
  // objects on the page (and inside groups on it) must all survive, and all
  // go with the page, none twice.
  const struct {
    const char* name;
    std::vector<UINT> commands;
  } cases[] = {
      {"group done", {ID_GROUP}},
      {"group undone", {ID_GROUP, ID_EDIT_UNDO}},
      {"group redone", {ID_GROUP, ID_EDIT_UNDO, ID_EDIT_REDO}},
      {"ungroup done", {ID_GROUP, ID_UNGROUP}},
      {"ungroup undone", {ID_GROUP, ID_UNGROUP, ID_EDIT_UNDO}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearPage();
    ASSERT_EQ(CCountedRect::live, 0);
    std::vector<CCountedRect*> rects;
    for (int i = 0; i < 3; i++) rects.push_back(Add(new CCountedRect(CRect(100 + 50 * i, 100, 200 + 50 * i, 200))));
    for (UINT nCommand : c.commands) {
      if (nCommand == ID_GROUP) SelectOnly({rects[0], rects[1], rects[2]});
      if (nCommand == ID_UNGROUP) view->Select(static_cast<CDtpObj*>(page->m_objects.GetTail()));
      Command(nCommand);
    }
    std::string before = PageBytes();
    doc->m_undo.Reset();  // the history lets the step go
    EXPECT_EQ(CCountedRect::live, 3);
    EXPECT_EQ(PageBytes(), before);
    // A new step (which drops the old one from the one-step history) as well.
    for (UINT nCommand : c.commands) {
      if (nCommand == ID_EDIT_UNDO || nCommand == ID_EDIT_REDO) continue;
      if (nCommand == ID_GROUP) {
        view->Select(nullptr);
        Command(ID_EDIT_SELECT_ALL);
      }
      if (nCommand == ID_UNGROUP) view->Select(static_cast<CDtpObj*>(page->m_objects.GetTail()));
      if (State(nCommand).enabled) Command(nCommand);
    }
    Command(ID_EDIT_SELECT_ALL);
    Command(ID_ROTATE_LEFT);
    EXPECT_EQ(CCountedRect::live, 3);
    ClearPage();
    EXPECT_EQ(CCountedRect::live, 0) << "left alive";
  }
}

TEST_F(Arrangement, StackingFollowsOverlapsAndLockedCells) {
  // Page order, bottom to top: cell (locked), a, b (overlaps a), c (apart), d (overlaps a).
  auto* cell = Add(new CTestPicture(CRect(0, 0, 1000, 800), 0));
  cell->SetLabelCell(0);
  CDrawRect* a = AddShape(CRect(100, 100, 200, 200));
  CDrawRect* b = AddShape(CRect(150, 150, 250, 250));
  CDrawRect* c = AddShape(CRect(600, 600, 700, 700));
  CDrawRect* d = AddShape(CRect(180, 120, 260, 180));
  const struct {
    const char* name;
    CDtpObj* obj;
    UINT command;
    std::vector<CDtpObj*> order;
  } cases[] = {
      {"up past the next overlapping one", a, ID_MOVE_UP, {cell, b, a, c, d}},
      {"down below the nearest overlapping one", d, ID_MOVE_DOWN, {cell, a, d, b, c}},
      {"down with nothing overlapping below", c, ID_MOVE_DOWN, {cell, a, b, c, d}},
      {"up with nothing overlapping above", d, ID_MOVE_UP, {cell, a, b, c, d}},
      {"to back stays over the locked cell", d, ID_SEND_TO_BACK, {cell, d, a, b, c}},
      {"to front", a, ID_BRING_TO_FRONT, {cell, b, c, d, a}},
      {"a locked cell does not move", cell, ID_BRING_TO_FRONT, {cell, a, b, c, d}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    page->m_objects.RemoveAll();
    for (CDtpObj* pObj : std::initializer_list<CDtpObj*>{cell, a, b, c, d}) page->m_objects.AddTail(pObj);
    SelectOnly({k.obj});
    Command(k.command);
    EXPECT_EQ(Objects(page->m_objects), k.order);
    if (k.obj != cell) {
      EXPECT_STREQ(CurrentAction()->GetName(), "Change Position");
    }
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Objects(page->m_objects), (std::vector<CDtpObj*>{cell, a, b, c, d}));
  }
}

TEST_F(Arrangement, TurnsAndMirrorsOfSeveralObjectsAreOneStep) {
  Fixture f = Fill(page);
  const struct {
    UINT command;
    const char* name;
  } cases[] = {{ID_ROTATE_LEFT, "Rotate"}, {ID_ROTATE_RIGHT, "Rotate"}, {ID_MIRROR_HORIZONTAL, "Mirror"},
               {ID_FLIP_VERTICAL, "Mirror"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    SelectOnly({f.a, f.d});
    Command(c.command);
    EXPECT_STREQ(CurrentAction()->GetName(), c.name);
    EXPECT_NE(dynamic_cast<CCompoundAction*>(CurrentAction()), nullptr);
    SelectOnly({f.a});
    Command(c.command);
    EXPECT_EQ(dynamic_cast<CCompoundAction*>(CurrentAction()), nullptr);
  }
  // Rotate left twice, undo, undo (redo in between not needed): the first
  // place and angle come back one step at a time.
  int angle = f.d->m_nAngle;
  CRect rect = f.d->m_rect;
  SelectOnly({f.d});
  Command(ID_ROTATE_LEFT);
  EXPECT_EQ(f.d->m_nAngle, (angle + 90) % 360);
  Command(ID_ROTATE_LEFT);
  EXPECT_EQ(f.d->m_nAngle, (angle + 180) % 360);
  Command(ID_EDIT_UNDO);
  EXPECT_EQ(f.d->m_nAngle, (angle + 90) % 360);
  EXPECT_EQ(f.d->m_rect, rect);
}

TEST_F(Arrangement, PatternAndLineFillsTheDialogFromTheFirstObjectAndAppliesItToAll) {
  Fixture f = Fill(page);
  f.a->m_lineStyle.nWidth = 35;  // shown as the widest row
  const COLORREF odd = RGB(1, 2, 3);
  f.a->m_fillStyle.crFore = odd;  // not a standard colour: the custom slot
  view->answerDialog = [&](CGraphPropertyDlg& dialog) {
    EXPECT_EQ(dialog.m_nPattern, 0 + FindFillPatternIndex(kBrushSolid, 0));  // solid: not in the list
    EXPECT_EQ(dialog.m_nBackColor, 9);  // red
    EXPECT_EQ(dialog.m_nForeColor, kCustomColorSlot);
    EXPECT_EQ(StandardColors[kCustomColorSlot], odd);
    EXPECT_EQ(dialog.m_nLineColor, 12);  // blue
    EXPECT_EQ(dialog.m_nWidth, 20);
    EXPECT_EQ(dialog.m_nLineEnd, -1);
    EXPECT_FALSE(dialog.m_bNoFill);
    dialog.m_nWidth = 0;
    dialog.m_nLineColor = 4;
    return (INT_PTR)IDOK;
  };
  SelectOnly({f.a, f.b});
  Command(ID_PATTERN_LINE);
  EXPECT_EQ(view->dialogsRun, 1);
  // No pattern was picked: the solid fill stays solid, with the chosen colours.
  EXPECT_EQ(f.a->m_fillStyle.nBrushStyle, kBrushSolid);
  EXPECT_EQ(f.a->m_lineStyle.nPenStyle, kPenNull);
  EXPECT_EQ(f.a->m_lineStyle.nWidth, 0);
  EXPECT_EQ(f.b->m_lineStyle.nPenStyle, kPenNull);
  EXPECT_EQ(f.b->m_lineStyle.crColor, StandardColors[4]);
  // A rectangle first: the line keeps its arrow ends.
  EXPECT_EQ(f.b->m_nArrowEnds, CDrawLine::kArrowEnd);

  // Objects without an interior open the dialog without fill controls.
  const struct {
    const char* name;
    CDtpObj* first;
    BOOL noFill;
    int lineEnd;
  } kinds[] = {
      {"line", f.b, TRUE, CDrawLine::kArrowEnd},
      {"polygon", f.c, FALSE, -1},
      {"triangle", f.d, FALSE, -1},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    view->answerDialog = [&](CGraphPropertyDlg& dialog) {
      EXPECT_EQ(dialog.m_bNoFill, k.noFill);
      EXPECT_EQ(dialog.m_nLineEnd, k.lineEnd);
      return (INT_PTR)IDCANCEL;
    };
    std::string before = PageBytes();
    SelectOnly({k.first});
    Command(ID_PATTERN_LINE);
    EXPECT_EQ(PageBytes(), before);  // cancelled: nothing changes
  }
  f.c->m_nKind = CDrawPoly::kPolyline;
  f.d->m_nShape = kShapeArc;
  for (CDtpObj* first : std::initializer_list<CDtpObj*>{f.c, f.d}) {
    SCOPED_TRACE(first->GetRuntimeClass()->m_lpszClassName);
    view->answerDialog = [](CGraphPropertyDlg& dialog) {
      EXPECT_TRUE(dialog.m_bNoFill);
      return (INT_PTR)IDCANCEL;
    };
    SelectOnly({first});
    Command(ID_PATTERN_LINE);
  }

  // Opening a graphic object (double click, Open) asks for the same command.
  view->answerDialog = nullptr;
  int runs = view->dialogsRun;
  SelectOnly({f.e});
  Command(ID_OPEN_OBJECT);
  EXPECT_EQ(view->dialogsRun, runs + 1);
}

TEST_F(Arrangement, ThePatternLineDialogItselfAppliesTheUsersChoice) {
  Fixture f = Fill(page);
  view->realDialog = TRUE;
  testkit::DialogWatcher watcher([](const testkit::SeenDialog& seen) {
    if (seen.title != "Frame Attribute") return IDCANCEL;
    // The widest border, the first pattern.
    SendDlgItemMessageA(seen.hwnd, IDC_GP_LINE_WIDTH, CB_SETCURSEL, 20, 0);
    SendMessageA(seen.hwnd, WM_COMMAND, MAKEWPARAM(IDC_GP_LINE_WIDTH, CBN_SELCHANGE),
                 (LPARAM)GetDlgItem(seen.hwnd, IDC_GP_LINE_WIDTH));
    SendDlgItemMessageA(seen.hwnd, IDC_GP_PATTERN, LB_SETCURSEL, 1, 0);
    return IDOK;
  });
  SelectOnly({f.e});
  Command(ID_PATTERN_LINE);
  ASSERT_TRUE(watcher.WaitForCount(1, 20000));
  EXPECT_EQ(f.e->m_lineStyle.nPenStyle, kPenSolid);
  EXPECT_EQ(f.e->m_lineStyle.nWidth, 20);
  EXPECT_EQ(f.e->m_lineStyle.nWidthY, 20);
  EXPECT_EQ(f.e->m_fillStyle.nBrushStyle, kBrushPattern);
  EXPECT_EQ(f.e->m_fillStyle.nHatch, kFirstPatternId);
  EXPECT_STREQ(CurrentAction()->GetName(), "Pattern/Line");
}

TEST_F(Arrangement, CommandsOverMoreObjectsThanTheHistoryDepthAreOneStepToTheByte) {
  // More objects than a history is deep: each command is still one step, taken
  // back and done again to the exact bytes, and nothing is owned twice.
  constexpr int kObjects = kUndoDepth + 30;
  auto fillMany = [this] {
    for (int i = 0; i < kObjects; i++) {
      CRect cell(40 + (i % 15) * 62, 40 + (i / 15) * 72, 90 + (i % 15) * 62, 100 + (i / 15) * 72);
      if (i % 4 == 3) {
        auto* line = Add(new CDrawLine(&cell));
        line->m_lineStyle.nPenStyle = kPenSolid;
        line->m_nArrowEnds = CDrawLine::kArrowEnd;
      } else {
        auto* shape = Add(new CCountedRect(cell));
        shape->m_nShape = i % 4 == 1 ? kShapeEllipse : kShapeRectangle;
        shape->m_fillStyle = FillStyle{kBrushSolid, RGB(i % 256, 80, 160), RGB(0, 0, 0), 0, kDrawModeNormal};
      }
    }
  };
  // A drag of the whole selection by the first object, as the mouse makes it.
  auto dragSelection = [this] {
    CPoint from = ObjectAt(0)->m_rect.CenterPoint(), to = from + CPoint(40, 30);
    view->DocToClientPoint(from);
    view->DocToClientPoint(to);
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  };
  auto selectAll = [this] {
    view->Select(nullptr);
    Command(ID_EDIT_SELECT_ALL);
  };
  auto groupAll = [&] {
    selectAll();
    Command(ID_GROUP);
  };
  const struct {
    const char* name;
    std::function<void()> prepare;  // before the selection and the bytes
    std::function<void()> act;
  } cases[] = {
      {"delete", nullptr, [&] { Command(ID_EDIT_CLEAR); }},
      {"cut", nullptr, [&] { Command(ID_EDIT_CUT); }},
      {"group", nullptr, [&] { Command(ID_GROUP); }},
      {"ungroup", groupAll, [&] { Command(ID_UNGROUP); }},
      {"paste", [&] { selectAll(); Command(ID_EDIT_COPY); }, [&] { Command(ID_EDIT_PASTE); }},
      {"move", nullptr, dragSelection},
      {"rotate left", nullptr, [&] { Command(ID_ROTATE_LEFT); }},
      {"rotate right", nullptr, [&] { Command(ID_ROTATE_RIGHT); }},
      {"mirror", nullptr, [&] { Command(ID_MIRROR_HORIZONTAL); }},
      {"flip", nullptr, [&] { Command(ID_FLIP_VERTICAL); }},
      {"pattern and line", nullptr, [&] {
         view->answerDialog = [](CGraphPropertyDlg& dialog) {
           dialog.m_nPattern = 5;
           dialog.m_nForeColor = 9;
           dialog.m_nLineColor = 1;
           dialog.m_nWidth = 8;
           dialog.m_nLineEnd = 3;
           return (INT_PTR)IDOK;
         };
         Command(ID_PATTERN_LINE);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearPage();
    ASSERT_EQ(CCountedRect::live, 0);
    fillMany();
    view->answerDialog = nullptr;
    if (c.prepare) c.prepare();
    selectAll();
    doc->m_undo.Reset();
    std::string before = PageBytes();
    int onPage = CCountedRect::live;
    c.act();
    std::string after = PageBytes();
    EXPECT_NE(after, before) << "the command changed nothing";
    ASSERT_EQ(doc->m_undo.m_actions.GetCount(), 1);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(PageBytes(), before);
    Command(ID_EDIT_REDO);
    EXPECT_EQ(PageBytes(), after);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(PageBytes(), before);
    // The next step lets this one go: what is on the page stays there, once.
    selectAll();
    Command(ID_ROTATE_LEFT);
    EXPECT_EQ(CCountedRect::live, onPage);
    ClearPage();
    EXPECT_EQ(CCountedRect::live, 0) << "left alive";
  }
}

// ----- update rules ------------------------------------------------------------------------

class Rules : public testing::Test {};

TEST_F(Rules, EachCommandForEachSelectionAndDocumentKind) {
  // Selections: E nothing, S one rectangle, M two rectangles, L a locked label
  // cell, G a group. Each string gives the enabled state in that order, for
  // the other kinds and for a sticker sheet.
  const struct {
    UINT id;
    const char* other;
    const char* sticker;
  } rows[] = {
      {ID_EDIT_CLEAR, "01111", "01101"},
      {ID_EDIT_CUT, "01111", "01101"},
      {ID_EDIT_COPY, "01111", "01111"},
      {ID_EDIT_SELECT_ALL, "11111", "11111"},
      {ID_GROUP, "00100", "00100"},
      {ID_UNGROUP, "00001", "00001"},
      {ID_BRING_TO_FRONT, "01011", "01011"},
      {ID_SEND_TO_BACK, "01011", "01011"},
      {ID_MOVE_UP, "01011", "01011"},
      {ID_MOVE_DOWN, "01011", "01011"},
      {ID_ROTATE_LEFT, "01101", "01101"},
      {ID_ROTATE_RIGHT, "01101", "01101"},
      {ID_ROTATE_MODE, "01101", "01101"},
      {ID_MIRROR_HORIZONTAL, "01110", "01110"},
      {ID_FLIP_VERTICAL, "01110", "01110"},
      {ID_PATTERN_LINE, "01110", "01110"},
      {ID_OPEN_OBJECT, "01110", "01110"},
      {ID_SELECT_MODE, "11111", "11111"},
      {ID_EDIT_UNDO, "00000", "00000"},
      {ID_EDIT_REDO, "00000", "00000"},
      {ID_EDIT_PASTE, "00000", "00000"},
      // Pictures, texts and captions: on any page, whatever is selected
      // (page frames: below).
      {ID_INSERT_CLIPART, "11111", "11111"},
      {ID_FILE_IMPORT, "11111", "11111"},
      {ID_INSERT_BACKDROP, "11111", "11111"},
      {ID_INSERT_TEXT, "11111", "11111"},
      {ID_INSERT_CAPTION, "11111", "11111"},
      {ID_SELECT_CLIPART, "11111", "11111"},
      {ID_SELECT_IMPORT, "11111", "11111"},
      {ID_SELECT_TEXT, "11111", "11111"},
      {ID_SELECT_CAPTION, "11111", "11111"},
      // Print and Print Preview have no rule of their own (Print Option's is
      // tested with its dialog).
      {ID_FILE_PRINT, "11111", "11111"},
      {ID_FILE_PRINT_PREVIEW, "11111", "11111"},
  };
  // Per kind, and the page commands (Next, Previous, Front, Inner, Back) on page 0.
  const struct {
    int mode;
    int kind;
    const char* pages;
  } kinds[] = {
      {kModeCard, kDocCard, "10111"},  // three panels
      {kModeCalendar, kDocCalendar, "00100"},
      {kModeSticker, kDocSticker, "00100"},
      {kModePoster, kDocPoster, "00100"},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(testing::Message() << "kind " << k.kind);
    Editor editor(k.mode, RUNTIME_CLASS(CCommandTestView));
    ASSERT_NE(editor.view, nullptr);
    ASSERT_EQ(g_nCurDocKind, k.kind);
    CDtpView* view = editor.view;
    CDtpPage* page = view->GetCurrentPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(testkit::OpenClipboardWhenFree());
    EmptyClipboard();
    CloseClipboard();
    CRect r1(10, 10, 100, 100), r2(200, 10, 300, 100), r3(10, 200, 100, 300), r4(200, 200, 300, 300);
    auto* s1 = new CDrawRect(&r1, kShapeRectangle, 0, 0, 0.25f);
    auto* s2 = new CDrawRect(&r2, kShapeRectangle, 0, 0, 0.25f);
    auto* cell = new CTestPicture(r3, 0);
    cell->SetLabelCell(0);
    auto* group = new CDrawGroup(&r4);
    CRect r5(210, 210, 250, 250);
    group->AddChild(new CDrawRect(&r5, kShapeRectangle, 0, 0, 0.25f));
    for (CDtpObj* pObj : std::initializer_list<CDtpObj*>{s1, s2, cell, group}) page->AddObject(pObj);
    const std::vector<std::vector<CDtpObj*>> selections = {{}, {s1}, {s1, s2}, {cell}, {group}};
    editor.doc->m_undo.Reset();
    for (size_t n = 0; n < selections.size(); n++) {
      view->Select(nullptr);
      for (CDtpObj* pObj : selections[n]) view->Select(pObj, TRUE);
      for (const auto& row : rows) {
        const char* want = k.kind == kDocSticker ? row.sticker : row.other;
        EXPECT_EQ(UpdateOf(editor.frame, row.id).enabled, want[n] == '1')
            << "command " << row.id << ", selection " << "ESMLG"[n];
      }
    }
    const UINT pageCommands[] = {ID_NEXT_PAGE, ID_PREV_PAGE, ID_FRONT_COVER, ID_INNER_PAGE, ID_BACK_COVER};
    for (int i = 0; i < 5; i++)
      EXPECT_EQ(UpdateOf(editor.frame, pageCommands[i]).enabled, k.pages[i] == '1') << pageCommands[i];
    EXPECT_EQ(UpdateOf(editor.frame, ID_FRONT_COVER).checked, 1);
    EXPECT_EQ(UpdateOf(editor.frame, ID_INNER_PAGE).checked, 0);
    // Page frames belong to cards.
    EXPECT_EQ(UpdateOf(editor.frame, ID_INSERT_FRAME).enabled, k.kind == kDocCard);
    // An empty page: only what needs no object.
    view->Select(nullptr);
    page->DeleteObjects();
    EXPECT_FALSE(UpdateOf(editor.frame, ID_EDIT_SELECT_ALL).enabled);
    EXPECT_FALSE(UpdateOf(editor.frame, ID_SELECT_CLIPART).enabled);
    EXPECT_FALSE(UpdateOf(editor.frame, ID_SELECT_IMPORT).enabled);
    EXPECT_FALSE(UpdateOf(editor.frame, ID_SELECT_TEXT).enabled);
    EXPECT_FALSE(UpdateOf(editor.frame, ID_SELECT_CAPTION).enabled);
    EXPECT_TRUE(UpdateOf(editor.frame, ID_SELECT_MODE).enabled);
    EXPECT_TRUE(UpdateOf(editor.frame, ID_INSERT_CLIPART).enabled);
    EXPECT_TRUE(UpdateOf(editor.frame, ID_INSERT_TEXT).enabled);
    EXPECT_TRUE(UpdateOf(editor.frame, ID_INSERT_CAPTION).enabled);
  }
}

TEST_F(Rules, DisabledCommandsDoNothingEvenFromTheirKeys) {
  Editor editor(kModePoster, RUNTIME_CLASS(CCommandTestView));
  ASSERT_NE(editor.view, nullptr);
  CDtpPage* page = editor.view->GetCurrentPage();
  CRect r(10, 10, 100, 100);
  auto* cell = new CTestPicture(r, 0);
  cell->SetLabelCell(0);
  page->AddObject(cell);
  editor.view->Select(cell);
  editor.doc->m_undo.Reset();
  int angle = cell->m_nAngle;
  editor.frame->SendMessage(WM_COMMAND, ID_ROTATE_LEFT);
  EXPECT_EQ(cell->m_nAngle, angle);
  EXPECT_FALSE(editor.doc->m_undo.CanUndo());
}

// ----- Undo and Redo as the user reaches them -----------------------------------------------

class UndoRedo : public Commands {
 protected:
  // A key of the frame's accelerator table, as the message loop hands it over.
  void Key(UINT vk, bool shift) {
    BYTE keys[256];
    GetKeyboardState(keys);
    BYTE saved[256];
    memcpy(saved, keys, sizeof keys);
    keys[VK_CONTROL] = 0x80;
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    MSG msg = {view->m_hWnd, WM_KEYDOWN, vk, 1};
    BOOL bTranslated = frame->PreTranslateMessage(&msg);
    SetKeyboardState(saved);
    EXPECT_TRUE(bTranslated) << vk;
    PumpIdle(0);
  }
  CString MenuText(UINT nId) {
    char text[128] = "";
    GetMenuStringA(::GetMenu(frame->m_hWnd), nId, text, sizeof text, MF_BYCOMMAND);
    return text;
  }
  UINT MenuState(UINT nId) { return GetMenuState(::GetMenu(frame->m_hWnd), nId, MF_BYCOMMAND); }
};

TEST_F(UndoRedo, TheKeysAndMenuItemsNameAndTakeTheStep) {
  CDrawRect* a = AddShape(CRect(100, 100, 200, 200));
  CDrawRect* b = AddShape(CRect(150, 150, 250, 250));
  EXPECT_FALSE(State(ID_EDIT_UNDO).enabled);
  SelectOnly({a, b});
  Command(ID_GROUP);
  EXPECT_STREQ(MenuText(ID_EDIT_UNDO), "&Undo Group\tCtrl+Z");
  EXPECT_FALSE(MenuState(ID_EDIT_UNDO) & MF_GRAYED);
  std::string grouped = PageBytes();

  Key('Z', false);  // Ctrl+Z
  EXPECT_EQ(page->m_objects.GetCount(), 2);
  EXPECT_STREQ(MenuText(ID_EDIT_REDO), "&Redo Group\tShift+Ctrl+Z");
  EXPECT_FALSE(State(ID_EDIT_UNDO).enabled);
  EXPECT_TRUE(State(ID_EDIT_REDO).enabled);
  // Undo with nothing to undo: a key press that does nothing.
  std::string ungrouped = PageBytes();
  Key('Z', false);
  EXPECT_EQ(PageBytes(), ungrouped);

  Key('Z', true);  // Ctrl+Shift+Z
  EXPECT_EQ(PageBytes(), grouped);
  EXPECT_TRUE(view->m_selection.IsEmpty());

  // The menu's own command, as the Edit menu sends it.
  frame->SendMessage(WM_INITMENUPOPUP, (WPARAM)::GetSubMenu(::GetMenu(frame->m_hWnd), 1), 1);
  EXPECT_FALSE(MenuState(ID_EDIT_UNDO) & MF_GRAYED);
  EXPECT_TRUE(MenuState(ID_EDIT_REDO) & MF_GRAYED);
  Command(ID_EDIT_UNDO);
  EXPECT_EQ(PageBytes(), ungrouped);
}

// ----- pages and zoom ----------------------------------------------------------------------------

class CardCommands : public Commands {
 protected:
  CardCommands() : Commands(kModeCard) {}
};

TEST_F(CardCommands, PagesChangeWithTheirCommandsAndForgetTheHistory) {
  ASSERT_EQ(doc->GetPageCount(), 3);
  CDrawRect* a = AddShape(CRect(10, 10, 50, 50));
  SelectOnly({a});
  Command(ID_ROTATE_LEFT);
  ASSERT_TRUE(doc->m_undo.CanUndo());
  const struct {
    UINT command;
    int page;
    const char* indicator;
  } steps[] = {
      {ID_NEXT_PAGE, 1, "Inner Page"}, {ID_NEXT_PAGE, 2, "Back Cover"}, {ID_NEXT_PAGE, 2, "Back Cover"},
      {ID_FRONT_COVER, 0, "Front Cover"}, {ID_PREV_PAGE, 0, "Front Cover"}, {ID_BACK_COVER, 2, "Back Cover"},
      {ID_INNER_PAGE, 1, "Inner Page"}, {ID_PREV_PAGE, 0, "Front Cover"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.command);
    Command(step.command);
    EXPECT_EQ(view->m_nCurPage, step.page);
    EXPECT_FALSE(doc->m_undo.CanUndo());
    EXPECT_TRUE(view->m_selection.IsEmpty());
    EXPECT_STREQ(State(ID_INDICATOR_PAGE).text, step.indicator);
  }
  // A fourth page is named as the front.
  view->m_nCurPage = 3;
  EXPECT_STREQ(State(ID_INDICATOR_PAGE).text, "Front Cover");
  view->m_nCurPage = 0;
  // Going to the page on show changes nothing, not even the history.
  SelectOnly({a});
  Command(ID_ROTATE_LEFT);
  Command(ID_FRONT_COVER);
  EXPECT_TRUE(doc->m_undo.CanUndo());
}

TEST_F(Commands, ZoomCommandsSetTheirRadioMark) {
  const struct {
    UINT command;
    float zoom;
  } zooms[] = {{ID_VIEW_100, 1.0f}, {ID_VIEW_200, 2.0f}, {ID_VIEW_50, 0.5f}, {ID_VIEW_25, 0.25f}};
  for (const auto& z : zooms) {
    Command(z.command);
    EXPECT_FLOAT_EQ(view->m_fZoom, z.zoom);
    EXPECT_FALSE(view->m_bFitAll);
    for (const auto& other : zooms) EXPECT_EQ(State(other.command).checked, other.command == z.command ? 1 : 0);
    EXPECT_EQ(State(ID_VIEW_ALL).checked, 0);
  }
  Command(ID_VIEW_ALL);
  EXPECT_TRUE(view->m_bFitAll);
  EXPECT_EQ(State(ID_VIEW_ALL).checked, 1);
  EXPECT_EQ(State(ID_VIEW_100).checked, 0);
}

TEST_F(Commands, SelectAllAddsToTheSelectionInPageOrder) {
  CDrawRect* a = AddShape(CRect(10, 10, 50, 50));
  CDrawRect* b = AddShape(CRect(60, 10, 90, 50));
  CDrawRect* c = AddShape(CRect(110, 10, 150, 50));
  SelectOnly({c});
  Command(ID_EDIT_SELECT_ALL);
  EXPECT_EQ(Objects(view->m_selection), (std::vector<CDtpObj*>{c, a, b}));
  // Selection by kind takes only pictures of its frame kind, in page order.
  auto* clip = Add(new CTestPicture(CRect(300, 300, 400, 400), 0));
  auto* photo = Add(new CTestPicture(CRect(500, 300, 600, 400), 3));
  auto* clip2 = Add(new CTestPicture(CRect(700, 300, 800, 400), 0));
  view->SelectByKind([](CDtpObj* pObj) {
    auto* p = dynamic_cast<CPictureObj*>(pObj);
    return p != nullptr && p->GetFrameKind() == 0;
  });
  EXPECT_EQ(Objects(view->m_selection), (std::vector<CDtpObj*>{clip, clip2}));

  // The commands of the Select menu: each kind in page order, a month
  // calendar not among the texts.
  CRect r(300, 500, 400, 600);
  auto* text = Add(new CDrawText(&r, FALSE, 0));
  auto* calendar = Add(new CDrawText(&r, TRUE, 0));
  auto* caption = Add(new CDrawTitle(&r));
  auto* text2 = Add(new CDrawText(&r, FALSE, 0));
  ASSERT_EQ(calendar->m_nKind, kTextMonthCalendar);
  const struct {
    UINT id;
    std::vector<CDtpObj*> selected;
  } kinds[] = {
      {ID_SELECT_TEXT, {text, text2}},
      {ID_SELECT_CAPTION, {caption}},
      {ID_SELECT_CLIPART, {clip, clip2}},
      {ID_SELECT_IMPORT, {photo}},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.id);
    SelectOnly({a, calendar});
    Command(k.id);
    EXPECT_EQ(Objects(view->m_selection), k.selected);
  }
}

// ----- the context menu ----------------------------------------------------------------------------

TEST_F(Commands, TheRightButtonOffersTheMenuOfTheSelectionAndTheKind) {
  CDrawRect* a = AddShape(CRect(100, 100, 300, 300));
  auto click = [&](CPoint docPoint) {
    view->DocToClientPoint(docPoint);
    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(docPoint.x, docPoint.y));
    view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(docPoint.x, docPoint.y));
  };
  auto ids = [&]() {
    std::vector<UINT> out;
    for (auto& item : view->contextItems) out.push_back(item.first);
    return out;
  };
  auto enabled = [&](UINT id) {
    for (auto& item : view->contextItems)
      if (item.first == id) return item.second;
    ADD_FAILURE() << "no item " << id;
    return FALSE;
  };
  // On an object: it is selected (as a left click would) and the Object menu comes.
  click(CPoint(200, 200));
  EXPECT_EQ(view->contextShown, 1);
  EXPECT_TRUE(view->IsSelected(a));
  std::vector<UINT> objectMenu = {ID_OPEN_OBJECT,   0, ID_BRING_TO_FRONT, ID_SEND_TO_BACK, ID_MOVE_UP,
                                  ID_MOVE_DOWN,     0, ID_EDIT_CLEAR,     ID_EDIT_CUT,     ID_EDIT_COPY,
                                  0,                ID_SELECT_MODE,       ID_ROTATE_MODE,  0,
                                  ID_ROTATE_LEFT,   ID_ROTATE_RIGHT,      ID_MIRROR_HORIZONTAL, ID_FLIP_VERTICAL};
  EXPECT_EQ(ids(), objectMenu);
  EXPECT_TRUE(enabled(ID_EDIT_CLEAR));
  EXPECT_TRUE(enabled(ID_ROTATE_LEFT));

  // On the empty page of a poster: no covers, no page frame; Paste greyed with an empty clipboard.
  ASSERT_TRUE(testkit::OpenClipboardWhenFree());
  EmptyClipboard();
  CloseClipboard();
  click(CPoint(800, 700));
  EXPECT_TRUE(view->m_selection.IsEmpty());
  ASSERT_EQ(view->contextItems.size(), 3u);
  EXPECT_EQ(view->contextItems[0].first, (UINT)ID_EDIT_PASTE);
  EXPECT_FALSE(enabled(ID_EDIT_PASTE));
  EXPECT_TRUE(enabled(ID_EDIT_SELECT_ALL));
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_CONTEXT_MENU));
  CMenu* pNone = view->PrepareContextMenu(menu);
  ASSERT_NE(pNone, nullptr);
  CMenu* pInsert = pNone->GetSubMenu(2);
  ASSERT_NE(pInsert, nullptr);
  EXPECT_EQ(pInsert->GetMenuItemCount(), 4u);
  EXPECT_EQ(pInsert->GetMenuState(ID_INSERT_FRAME, MF_BYCOMMAND), (UINT)-1);
  // Captions, texts, clip art and backdrops can all be inserted.
  UpdatePopupMenuState(view, pInsert);
  for (UINT i = 0; i < pInsert->GetMenuItemCount(); i++)
    EXPECT_FALSE(pInsert->GetMenuState(i, MF_BYPOSITION) & MF_GRAYED) << pInsert->GetMenuItemID((int)i);

  // In rotate mode too; in no other mode.
  CDtpTool::c_nMode = 1;
  click(CPoint(800, 700));
  EXPECT_EQ(view->contextShown, 3);
}

TEST_F(CardCommands, TheCardsContextMenuHasCoversAndTheFrame) {
  view->Select(nullptr);
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_CONTEXT_MENU));
  CMenu* pNone = view->PrepareContextMenu(menu);
  ASSERT_NE(pNone, nullptr);
  ASSERT_EQ(pNone->GetMenuItemCount(), 7u);
  EXPECT_EQ(pNone->GetMenuItemID(0), (UINT)ID_FRONT_COVER);
  EXPECT_EQ(pNone->GetSubMenu(6)->GetMenuItemCount(), 5u);
  UpdatePopupMenuState(view, pNone);
  EXPECT_FALSE(pNone->GetMenuState(0, MF_BYPOSITION) & MF_GRAYED);  // the front cover is on show
  EXPECT_TRUE(pNone->GetMenuState(0, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_FALSE(pNone->GetMenuState(6, MF_BYPOSITION) & MF_GRAYED);  // a popup is never greyed for want of a handler
}

// ----- what the creating commands share --------------------------------------------------------------

TEST_F(Commands, ANewObjectGoesToTheMiddleOfWhatIsVisible) {
  view->SetZoom(2.0f);
  view->ScrollToPosition(CPoint(100000, 100000));  // the bottom right
  PumpIdle(10);
  CRect client;
  view->GetClientRect(&client);
  view->ClientToDocRect(client);
  CPoint centre = client.CenterPoint();

  // An earlier step stays undoable whatever the insertion does.
  CDrawRect* a = AddShape(CRect(10, 10, 50, 50));
  SelectOnly({a});
  Command(ID_ROTATE_LEFT);
  std::string before = PageBytes();
  CDialogObj::accept = FALSE;
  CDialogObj::opened = 0;
  EXPECT_EQ(view->InsertAndOpen(RUNTIME_CLASS(CDialogObj)), nullptr);
  EXPECT_EQ(CDialogObj::opened, 1);
  EXPECT_EQ(PageBytes(), before);
  EXPECT_STREQ(CurrentAction()->GetName(), "Rotate");
  EXPECT_TRUE(view->m_selection.IsEmpty());

  CDialogObj::accept = TRUE;
  CDtpObj* pNew = view->InsertAndOpen(RUNTIME_CLASS(CDialogObj));
  ASSERT_NE(pNew, nullptr);
  EXPECT_EQ(pNew->m_rect, CRect(centre.x - 75, centre.y - 75, centre.x + 75, centre.y + 75));
  EXPECT_EQ(pNew->m_rect.CenterPoint(), centre);
  EXPECT_GT(centre.x, page->m_nWidth / 2);  // not the page's middle
  EXPECT_EQ(page->m_objects.GetTail(), pNew);
  EXPECT_EQ(Objects(view->m_selection), std::vector<CDtpObj*>{pNew});
  EXPECT_STREQ(CurrentAction()->GetName(), "Add Object");
  Command(ID_EDIT_UNDO);
  EXPECT_EQ(PageBytes(), before);
  // Without a class that makes drawing objects: nothing.
  EXPECT_EQ(view->InsertNewObject(RUNTIME_CLASS(CDtpPage), TRUE), nullptr);
}

// The Text and Caption dialogs as a user answers them: what each was opened
// with, and the text, alignment, effect and shape chosen.
struct AnsweredDialogs : CObjectDialogs {
  AnsweredDialogs() { SetObjectDialogs(this); }
  ~AnsweredDialogs() override { SetObjectDialogs(nullptr); }
  BOOL EditText(CWnd* pParent, TextDialogData& data) override {
    runs.push_back("Text " + std::string(data.strText));
    parent = pParent;
    if (!accept) return FALSE;
    data.strText = "Many happy returns";
    data.nHAlign = 1;
    return TRUE;
  }
  BOOL EditCaption(CWnd* pParent, CaptionDialogData& data) override {
    runs.push_back("Caption " + std::string(data.strText));
    parent = pParent;
    if (!accept) return FALSE;
    data.strText = "Cheers";
    data.nEffect = 3;
    data.nShape = 6;
    return TRUE;
  }
  BOOL accept = TRUE;
  std::vector<std::string> runs;
  CWnd* parent = nullptr;
};

TEST_F(Commands, TextsAndCaptionsAreInsertedThroughTheirDialogs) {
  AnsweredDialogs dialogs;
  // An earlier step stays undoable whatever the insertions do.
  CDrawRect* a = AddShape(CRect(10, 10, 50, 50));
  SelectOnly({a});
  Command(ID_ROTATE_LEFT);
  CUndoAction* rotate = CurrentAction();
  const std::string before = PageBytes();

  // Cancelled: nothing stays, the history is as it was.
  dialogs.accept = FALSE;
  for (UINT id : {ID_INSERT_TEXT, ID_INSERT_CAPTION}) {
    SCOPED_TRACE(id);
    Command(id);
    EXPECT_EQ(PageBytes(), before);
    EXPECT_EQ(CurrentAction(), rotate);
    EXPECT_TRUE(view->m_selection.IsEmpty());
  }
  EXPECT_EQ(dialogs.runs, (std::vector<std::string>{"Text ", "Caption "}));
  EXPECT_EQ(dialogs.parent, view);

  // Accepted: the object with the dialog's values, in the middle of what is
  // visible, selected, and one "Add Object" step.
  dialogs.accept = TRUE;
  CRect client;
  view->GetClientRect(&client);
  view->ClientToDocRect(client);
  const CPoint centre = client.CenterPoint();
  Command(ID_INSERT_TEXT);
  auto* text = dynamic_cast<CDrawText*>(page->m_objects.GetTail());
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->m_strText, "Many happy returns");
  EXPECT_EQ(text->m_nHAlign, 1);
  EXPECT_EQ(text->m_nKind, kTextPlain);
  EXPECT_EQ(text->m_rect, CRect(centre.x - 75, centre.y - 75, centre.x + 75, centre.y + 75));
  EXPECT_FALSE(text->m_lines.IsEmpty());  // wrapped for the view
  EXPECT_EQ(Objects(view->m_selection), std::vector<CDtpObj*>{text});
  EXPECT_STREQ(CurrentAction()->GetName(), "Add Object");
  // The insertion is one step back and forth.
  const std::string withText = PageBytes();
  Command(ID_EDIT_UNDO);
  EXPECT_EQ(PageBytes(), before);
  Command(ID_EDIT_REDO);
  EXPECT_EQ(PageBytes(), withText);

  Command(ID_INSERT_CAPTION);
  auto* caption = dynamic_cast<CDrawTitle*>(page->m_objects.GetTail());
  ASSERT_NE(caption, nullptr);
  EXPECT_STREQ(caption->m_strText, "Cheers");
  EXPECT_EQ(caption->m_nEffectStyle, 3);
  EXPECT_EQ(caption->m_nShape, 6);
  EXPECT_EQ(caption->m_effect.nDirection, CaptionPresets[3].nDirection);
  EXPECT_EQ(caption->m_rect, text->m_rect);
  EXPECT_EQ(Objects(view->m_selection), std::vector<CDtpObj*>{caption});
  EXPECT_STREQ(CurrentAction()->GetName(), "Add Object");
  const std::string withCaption = PageBytes();
  Command(ID_EDIT_UNDO);
  EXPECT_EQ(PageBytes(), withText);
  Command(ID_EDIT_REDO);
  EXPECT_EQ(PageBytes(), withCaption);

  // Open on a text that is there: its dialog starts from its values, and the
  // change is a step of its own.
  dialogs.runs.clear();
  Command(ID_SELECT_TEXT);
  ASSERT_TRUE(State(ID_OPEN_OBJECT).enabled);
  Command(ID_OPEN_OBJECT);
  Command(ID_SELECT_CAPTION);
  ASSERT_TRUE(State(ID_OPEN_OBJECT).enabled);
  Command(ID_OPEN_OBJECT);
  EXPECT_EQ(dialogs.runs, (std::vector<std::string>{"Text Many happy returns", "Caption Cheers"}));
  EXPECT_STREQ(CurrentAction()->GetName(), "Caption Attribute");
}

TEST_F(CardCommands, BackdropAndFrameTakeTheirSlotsOnThePage) {
  view->picturesAvailable = TRUE;
  auto* photo1 = Add(new CTestPicture(CRect(10, 10, 100, 100), 3));
  CDrawRect* shape = AddShape(CRect(10, 10, 100, 100));
  auto* photo2 = Add(new CTestPicture(CRect(10, 10, 100, 100), 3));

  // A new backdrop goes under everything and covers the page; opened as new.
  view->InsertPagePicture(1);
  ASSERT_EQ(view->pictures.size(), 1u);
  CTestPicture* backdrop = view->pictures[0];
  EXPECT_EQ(page->m_objects.GetHead(), backdrop);
  EXPECT_EQ(backdrop->m_rect, CRect(0, 0, page->m_nWidth, page->m_nHeight));
  EXPECT_EQ(backdrop->opened, std::vector<BOOL>{TRUE});
  EXPECT_STREQ(CurrentAction()->GetName(), "Add Backdrop");
  // The second Backdrop command reopens it.
  view->InsertPagePicture(1);
  EXPECT_EQ(view->pictures.size(), 1u);
  EXPECT_EQ(backdrop->opened, (std::vector<BOOL>{TRUE, FALSE}));
  // Moved up by the user it is not found: a second one goes under everything.
  page->m_objects.RemoveHead();
  page->m_objects.AddTail(backdrop);
  view->InsertPagePicture(1);
  EXPECT_EQ(view->pictures.size(), 2u);
  EXPECT_EQ(page->m_objects.GetHead(), view->pictures[1]);

  // A page frame: directly above the lowest photo.
  view->InsertPagePicture(2);
  ASSERT_EQ(view->pictures.size(), 3u);
  CTestPicture* pageFrame = view->pictures[2];
  EXPECT_EQ(Objects(page->m_objects),
            (std::vector<CDtpObj*>{view->pictures[1], photo1, pageFrame, shape, photo2, backdrop}));
  EXPECT_STREQ(CurrentAction()->GetName(), "Add Frame");

  // A cancelled gallery takes the new picture away and leaves the history as it was.
  page->RemoveObject(pageFrame);
  doc->m_undo.Reset();  // its add step pointed at it
  delete pageFrame;
  std::string before = PageBytes();
  CUndoAction* pLast = CurrentAction();
  int live = CTestPicture::live;
  view->refusePictures = TRUE;
  view->InsertPagePicture(2);
  EXPECT_EQ(view->pictures.size(), 4u);
  EXPECT_EQ(CTestPicture::live, live);  // made and deleted again
  EXPECT_EQ(PageBytes(), before);
  EXPECT_EQ(CurrentAction(), pLast);
  EXPECT_TRUE(view->m_selection.IsEmpty());
}

TEST_F(Commands, LabelCellsFillTheSheetAndFollowItsLayout) {
  CPageStyle& layout = doc->m_labelLayout;
  layout.m_nRows = 3;
  layout.m_nColumns = 4;
  layout.m_fTopMargin = 10.0f;
  layout.m_fLeftMargin = 5.0f;
  layout.m_fCellWidth = 40.0f;
  layout.m_fCellHeight = 30.0f;
  layout.m_fRowGap = 2.0f;
  layout.m_fColumnGap = 3.0f;
  layout.m_nCellShape = 2;
  auto cells = [&]() {
    std::vector<CTestPicture*> out;
    for (CDtpObj* pObj : Objects(page->m_objects))
      if (auto* p = dynamic_cast<CTestPicture*>(pObj))
        if (p->IsLabelCell()) out.push_back(p);
    return out;
  };
  // From a new picture: the picture itself in the first cell and eleven clones.
  view->picturesAvailable = TRUE;
  view->FillLabelCells(FALSE, nullptr);
  std::vector<CTestPicture*> sheet = cells();
  ASSERT_EQ(sheet.size(), 12u);
  EXPECT_EQ(sheet[0], view->pictures[0]);
  EXPECT_EQ(sheet[0]->opened, std::vector<BOOL>{TRUE});
  for (int n = 0; n < 12; n++) {
    EXPECT_EQ(sheet[n]->m_rect, layout.GetCellRect(n / 4, n % 4)) << n;
    EXPECT_EQ(sheet[n]->m_nCellShape, 2);
  }
  EXPECT_EQ(sheet[5]->m_rect.left, (int)((40.0f + 3.0f) * 1 * 3.937008 + 5.0f * 3.937008));

  // A smaller layout: the surplus pictures go, the backdrop covers the page.
  auto* backdrop = Add(new CTestPicture(CRect(5, 5, 50, 50), 1));
  layout.m_nRows = 2;
  layout.m_nColumns = 2;
  view->ArrangeLabelCells(nullptr);
  sheet = cells();
  ASSERT_EQ(sheet.size(), 4u);
  EXPECT_EQ(sheet[3]->m_rect, layout.GetCellRect(1, 1));
  EXPECT_EQ(backdrop->m_rect, CRect(0, 0, page->m_nWidth, page->m_nHeight));
  EXPECT_FALSE(doc->m_undo.CanUndo());
  // A larger one: the last placed picture is cloned into the new cells, with
  // the caption of the given picture everywhere.
  layout.m_nRows = 2;
  layout.m_nColumns = 3;
  CTestPicture caption(CRect(0, 0, 1, 1), 0);
  caption.m_strCaption = "Jam";
  view->ArrangeLabelCells(&caption);
  sheet = cells();
  ASSERT_EQ(sheet.size(), 6u);
  EXPECT_EQ(sheet[5]->m_rect, layout.GetCellRect(1, 2));
  for (CTestPicture* p : sheet) EXPECT_STREQ(p->m_strCaption, "Jam");
  // A layout no sheet can have fills nothing and deletes nothing.
  layout.m_nRows = 0;
  view->FillLabelCells(TRUE, sheet[0]);
  EXPECT_EQ(cells().size(), 6u);
}

// ----- the frame -------------------------------------------------------------------------------------

TEST(MainFrameStart, ButtonsShowTheirPicturesAndTheStatusBarItsIdleText) {
  Editor editor(kModeCard, RUNTIME_CLASS(CCommandTestView));
  ASSERT_NE(editor.frame, nullptr);
  EXPECT_STREQ(editor.frame->GetPageStatusBar().GetPaneText(0), "Ready");
  EXPECT_STREQ(editor.frame->GetPageStatusBar().GetPaneText(1), "Front Cover");
  // Every button, greyed or not, shows a picture: more than its face inside.
  CToolBar& bar = editor.frame->m_wndToolBar;
  bar.UpdateWindow();
  PumpIdle(30);
  shot::Shot s = shot::Capture(bar.m_hWnd);
  ASSERT_GT(s.cx, 0);
  int buttons = 0;
  for (int i = 0; i < bar.GetCount(); i++) {
    if (bar.GetItemID(i) == ID_SEPARATOR) continue;
    buttons++;
    CRect r;
    bar.GetItemRect(i, &r);
    std::set<DWORD> colours;
    for (int y = r.top + 4; y < r.bottom - 4; y++)
      for (int x = r.left + 4; x < r.right - 4; x++) colours.insert(s.At(x, y));
    EXPECT_GE(colours.size(), 2u) << "button " << i << " (" << bar.GetItemID(i) << ") is blank";
  }
  EXPECT_EQ(buttons, 9);  // a card has no Calendar button
}

TEST(MainFrameStart, NewOpenAndCloseKeepTheFrameMaximised) {
  Editor editor(kModeCard, RUNTIME_CLASS(CCommandTestView));
  ASSERT_NE(editor.frame, nullptr);
  editor.frame->ShowWindow(SW_SHOWMAXIMIZED);
  PumpIdle(20);
  ASSERT_TRUE(editor.frame->IsZoomed());
  std::string path = testkit::JoinPath(testkit::TestOut(), "kept.crd");
  ASSERT_TRUE(editor.doc->OnSaveDocument(path.c_str()));
  editor.doc->SetModifiedFlag(FALSE);
  TheApp().OnFileNew();
  PumpIdle(20);
  EXPECT_TRUE(editor.frame->IsZoomed()) << "after New";
  ASSERT_NE(TheApp().OpenDocumentFile(path.c_str()), nullptr);
  PumpIdle(20);
  EXPECT_TRUE(editor.frame->IsZoomed()) << "after Open";
  editor.doc->SetModifiedFlag(FALSE);
  editor.frame->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
  PumpIdle(20);
  EXPECT_TRUE(editor.frame->IsZoomed()) << "after Close";
  editor.frame->ShowWindow(SW_MINIMIZE);
  TheApp().OnFileNew();
  PumpIdle(20);
  EXPECT_FALSE(editor.frame->IsIconic());  // a minimised frame comes back
}

}  // namespace
}  // namespace commandtest
