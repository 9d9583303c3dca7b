// The undo history and its actions: ownership (checked with live-object
// counters), the depth-1 document history, whole steps of commands over many
// objects, and the Undo/Redo menu texts on a menu whose owner the test provides.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "docres.h"
#include "fakes.h"
#include "undo.h"

namespace {

// An action that writes its name into a shared log each time it is done.
struct TraceAction : CUndoAction {
  static int live;
  TraceAction(const char* name, std::vector<std::string>* log, BOOL ok = TRUE)
      : CUndoAction(name), log(log), ok(ok) {
    live++;
  }
  ~TraceAction() override { live--; }
  BOOL Do() override {
    if (log != nullptr) log->push_back((LPCSTR)m_strName);
    return ok;
  }
  std::vector<std::string>* log;
  BOOL ok;
};
int TraceAction::live = 0;

// A top-level window with an Edit menu holding the Undo and Redo items.
class MenuOwner {
 public:
  MenuOwner() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "UndoMenuOwnerTest";
    RegisterClassA(&wc);
    HMENU edit = CreatePopupMenu();
    AppendMenuA(edit, MF_STRING, ID_EDIT_UNDO, "&Undo\tCtrl+Z");
    AppendMenuA(edit, MF_STRING | MF_CHECKED, ID_EDIT_REDO, "&Redo\tShift+Ctrl+Z");
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, (UINT_PTR)edit, "&Edit");
    hwnd = CreateWindowA("UndoMenuOwnerTest", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, bar,
                         GetModuleHandleA(nullptr), nullptr);
  }
  ~MenuOwner() {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
  }
  std::string Text(UINT id) const {
    char text[256] = "";
    GetMenuStringA(GetMenu(hwnd), id, text, sizeof text, MF_BYCOMMAND);
    return text;
  }
  bool Enabled(UINT id) const { return (GetMenuState(GetMenu(hwnd), id, MF_BYCOMMAND) & MF_GRAYED) == 0; }
  bool Checked(UINT id) const { return (GetMenuState(GetMenu(hwnd), id, MF_BYCOMMAND) & MF_CHECKED) != 0; }
  HWND hwnd;
};

struct UndoTest : ::testing::Test {
  void SetUp() override {
    LoadUndoNames();
    TraceAction::live = 0;
    CountedObj::live = 0;
    CountedObj::removed = 0;
  }
  void TearDown() override {
    EXPECT_EQ(TraceAction::live, 0) << "an action leaked";
    EXPECT_EQ(CountedObj::live, 0) << "an object leaked";
  }
};

TEST_F(UndoTest, FixedNamesComeFromTheStringTable) {
  const char* want[] = {"Change Position", "Resize", "Move or Resize", "Rotate", "Mirror", "Pattern/Line",
                        "Change Year/Month"};
  for (int i = 0; i < kUndoNameCount; i++) EXPECT_STREQ(g_strUndoNames[i], want[i]);
}

TEST_F(UndoTest, MenuTextsFollowTheHistory) {
  MenuOwner owner;
  ASSERT_TRUE(IsWindow(owner.hwnd));
  std::vector<std::string> log;
  CUndoManager history(120);
  history.SetMenuOwner(owner.hwnd, ID_EDIT_UNDO, ID_EDIT_REDO);
  EXPECT_EQ(history.GetMenuOwner(), owner.hwnd);

  struct Step {
    const char* what;
    std::function<void()> act;
    const char* undoText;
    bool undoEnabled;
    const char* redoText;
    bool redoEnabled;
  };
  TraceAction* blocked = nullptr;
  const Step steps[] = {
      {"reset", [&] { history.Reset(); }, "&Undo \tCtrl+Z", false, "&Redo \tShift+Ctrl+Z", false},
      {"record Move", [&] { history.AddAction(new TraceAction("Move", &log), TRUE); },
       "&Undo Move\tCtrl+Z", true, "&Redo \tShift+Ctrl+Z", false},
      {"record unnamed", [&] { history.AddAction(new TraceAction("", &log), TRUE); },
       "&Undo \tCtrl+Z", true, "&Redo \tShift+Ctrl+Z", false},
      {"undo", [&] { EXPECT_TRUE(history.Undo()); }, "&Undo Move\tCtrl+Z", true, "&Redo \tShift+Ctrl+Z", true},
      {"undo again", [&] { EXPECT_TRUE(history.Undo()); }, "&Undo \tCtrl+Z", false,
       "&Redo Move\tShift+Ctrl+Z", true},
      {"redo", [&] { EXPECT_TRUE(history.Redo()); }, "&Undo Move\tCtrl+Z", true, "&Redo \tShift+Ctrl+Z", true},
      {"record one that cannot be undone",
       [&] {
         blocked = new TraceAction("Paste", &log);
         blocked->m_bUndoable = 0;
         history.AddAction(blocked, TRUE);
       },
       "Can't &Undo Paste", false, "&Redo \tShift+Ctrl+Z", false},
      {"its undo fails and changes nothing", [&] { EXPECT_FALSE(history.Undo()); }, "Can't &Undo Paste", false,
       "&Redo \tShift+Ctrl+Z", false},
      {"unnamed and not undoable",
       [&] {
         auto* a = new TraceAction("", &log);
         a->m_bUndoable = 0;
         history.AddAction(a, TRUE);
       },
       "Can't &Undo", false, "&Redo \tShift+Ctrl+Z", false},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(owner.Text(ID_EDIT_UNDO), s.undoText) << s.what;
    EXPECT_EQ(owner.Enabled(ID_EDIT_UNDO), s.undoEnabled) << s.what;
    EXPECT_EQ(history.m_bUndoEnabled, (BOOL)s.undoEnabled) << s.what;
    EXPECT_EQ(owner.Text(ID_EDIT_REDO), s.redoText) << s.what;
    EXPECT_EQ(owner.Enabled(ID_EDIT_REDO), s.redoEnabled) << s.what;
    EXPECT_EQ(history.m_bRedoEnabled, (BOOL)s.redoEnabled) << s.what;
  }
  EXPECT_TRUE(owner.Checked(ID_EDIT_REDO));  // the item's own state flags stay

  // A menu owner whose window is gone: nothing is written, nothing fails.
  DestroyWindow(owner.hwnd);
  history.AddAction(new TraceAction("Late", &log), TRUE);
  EXPECT_FALSE(history.m_bUndoEnabled);
}

TEST_F(UndoTest, TheDocumentKeepsOneStep) {
  std::vector<std::string> log;
  CUndoManager history(120);
  history.m_nMaxDepth = 1;  // as the document sets it
  history.AddAction(new TraceAction("first", &log), TRUE);
  history.AddAction(new TraceAction("second", &log), TRUE);
  EXPECT_EQ(TraceAction::live, 1);
  EXPECT_TRUE(history.Undo());
  EXPECT_FALSE(history.Undo());
  EXPECT_EQ(log, (std::vector<std::string>{"second"}));
  EXPECT_FALSE(history.CanUndo());
  EXPECT_TRUE(history.CanRedo());  // no position, the list not empty
  EXPECT_TRUE(history.Redo());
  EXPECT_FALSE(history.CanRedo());
  EXPECT_FALSE(history.Redo());

  // An action that refuses to be recorded stays the caller's.
  struct Refusing : TraceAction {
    using TraceAction::TraceAction;
    int CanRecord() override { return 0; }
  };
  Refusing refusing("refused", &log);
  EXPECT_EQ(history.AddAction(&refusing, TRUE), 0);
  auto* notRecorded = new TraceAction("kept", &log);
  EXPECT_EQ(history.AddAction(notRecorded, FALSE), 1);
  EXPECT_TRUE(history.CanUndo());
  delete notRecorded;
}

TEST_F(UndoTest, ADeepHistoryDropsItsOldestActions) {
  std::vector<std::string> log;
  CUndoManager history(120);
  for (int i = 0; i < 125; i++) history.AddAction(new TraceAction(std::to_string(i).c_str(), &log), TRUE);
  EXPECT_EQ(TraceAction::live, 120);
  int undone = 0;
  while (history.Undo()) undone++;
  EXPECT_EQ(undone, 120);
  EXPECT_EQ(log.front(), "124");
  EXPECT_EQ(log.back(), "5");
  // Undo back to the start, then record: everything that could be redone goes.
  history.AddAction(new TraceAction("new", &log), TRUE);
  EXPECT_EQ(TraceAction::live, 1);
  // Undo halfway, then record: the undone half goes.
  for (int i = 0; i < 10; i++) history.AddAction(new TraceAction("x", &log), TRUE);
  for (int i = 0; i < 4; i++) history.Undo();
  history.AddAction(new TraceAction("y", &log), TRUE);
  EXPECT_EQ(TraceAction::live, 8);
  EXPECT_FALSE(history.CanRedo());
  history.Reset();
  EXPECT_EQ(TraceAction::live, 0);
  EXPECT_FALSE(history.Undo());
}

TEST_F(UndoTest, CompoundStepsRunBackwardThenForward) {
  std::vector<std::string> log;
  CUndoManager document(1);
  auto* sub = new CUndoManager(120);
  for (int i = 0; i < 120; i++) sub->AddAction(new TraceAction(std::to_string(i).c_str(), &log), TRUE);
  document.AddAction(new CCompoundAction("Align", sub), TRUE);

  auto ordered = [](bool backward) {
    std::vector<std::string> want;
    for (int i = 0; i < 120; i++) want.push_back(std::to_string(backward ? 119 - i : i));
    return want;
  };
  EXPECT_TRUE(document.Undo());
  EXPECT_EQ(log, ordered(true));
  log.clear();
  EXPECT_TRUE(document.Redo());
  EXPECT_EQ(log, ordered(false));
  log.clear();
  EXPECT_TRUE(document.Undo());
  EXPECT_EQ(log, ordered(true));

  // A sub-action that cannot be undone stops the step and turns its direction.
  log.clear();
  auto* blocked = new CUndoManager(120);
  blocked->AddAction(new TraceAction("a", &log), TRUE);
  blocked->AddAction(new TraceAction("b", &log), TRUE);
  static_cast<TraceAction*>(blocked->m_actions.GetHead())->m_bUndoable = 0;
  CCompoundAction compound("Group", blocked);
  EXPECT_FALSE(compound.Do());
  EXPECT_EQ(log, (std::vector<std::string>{"b"}));
  EXPECT_EQ(compound.m_nDirection, 0);

  // Recording the next step deletes the compound with everything it held.
  document.AddAction(new TraceAction("next", &log), TRUE);
  EXPECT_EQ(TraceAction::live, 3);  // "next" and the two of the local compound
}

TEST_F(UndoTest, AHistoryDropsWholeStepsAndWhatCannotBeRedoneFirst) {
  std::vector<std::string> log;
  CUndoManager history(2);
  history.AddAction(new TraceAction("a", &log), TRUE);
  history.AddAction(new TraceAction("b", &log), TRUE);
  ASSERT_TRUE(history.Undo());
  // "b" can no longer be redone and goes; "a" still fits beside "c".
  history.AddAction(new TraceAction("c", &log), TRUE);
  EXPECT_EQ(TraceAction::live, 2);
  log.clear();
  while (history.Undo()) {
  }
  EXPECT_EQ(log, (std::vector<std::string>{"c", "a"}));
  history.Reset();
}

TEST_F(UndoTest, ACommandOverMoreObjectsThanTheDepthIsOneWholeStep) {
  // 300 objects deleted by one command into the document's one-step history.
  CUndoManager history(kUndoDepth);
  history.m_nMaxDepth = 1;
  CObList list;
  std::vector<CountedObj*> objects;
  for (int i = 0; i < 300; i++) {
    objects.push_back(new CountedObj(CRect(i, 0, i + 10, 10), i));
    list.AddTail(objects.back());
  }
  auto inOrder = [&] {
    std::vector<CountedObj*> now;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) now.push_back(static_cast<CountedObj*>(list.GetNext(pos)));
    return now == objects;
  };
  {
    CUndoStep step(&history, IDS_UNDO_DELETE, TRUE);
    EXPECT_TRUE(step.ItemName().IsEmpty());
    for (CountedObj* pObj : objects) {
      step.Add(new CAddDeleteAction("Delete", &list, pObj, 0, TRUE, kDisposeWithOnRemove));
      list.RemoveHead();
    }
    step.Commit();
  }
  ASSERT_EQ(history.m_actions.GetCount(), 1);
  auto* compound = dynamic_cast<CCompoundAction*>(history.m_actions.GetHead());
  ASSERT_NE(compound, nullptr);
  EXPECT_STREQ(compound->GetName(), "Delete");
  EXPECT_EQ(compound->m_pHistory->m_actions.GetCount(), 300);
  EXPECT_EQ(CountedObj::live, 300);

  EXPECT_TRUE(history.Undo());
  EXPECT_TRUE(inOrder());
  EXPECT_TRUE(history.Redo());
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_TRUE(history.Undo());
  EXPECT_TRUE(inOrder());
  // The next step drops the whole command; every object stays on the list.
  {
    CUndoStep step(&history, IDS_UNDO_MOVE, FALSE);
    EXPECT_STREQ(step.ItemName(), "Move");
    step.Add(new TraceAction("next", nullptr));
  }
  EXPECT_EQ(CountedObj::live, 300);
  EXPECT_EQ(CountedObj::removed, 0);
  EXPECT_TRUE(inOrder());

  // A compound never committed goes with its actions; with no history nothing is recorded.
  {
    CUndoStep step(&history, IDS_UNDO_DELETE, TRUE);
    step.Add(new TraceAction("dropped", nullptr));
  }
  {
    CUndoStep step(nullptr, IDS_UNDO_DELETE, TRUE);
    EXPECT_FALSE(step.IsRecording());
    step.Add(new TraceAction("nowhere", nullptr));
    step.Commit();
  }
  EXPECT_EQ(TraceAction::live, 1);
  history.Reset();
  while (!list.IsEmpty()) delete list.RemoveHead();
}

TEST_F(UndoTest, AddDeleteActionsOwnTheirObjectWhileItIsOff) {
  CObList list;
  auto* a = new CountedObj;
  auto* b = new CountedObj;
  list.AddTail(a);
  list.AddTail(b);
  {
    // A deletion recorded after the object was taken off: the action owns it.
    CUndoManager history(1);
    list.RemoveAt(list.Find(a));
    history.AddAction(new CAddDeleteAction("Delete", &list, a, 0, TRUE, kDisposeWithOnRemove), TRUE);
    EXPECT_TRUE(history.Undo());  // back at index 0
    EXPECT_EQ(list.GetHead(), a);
    EXPECT_TRUE(history.Redo());
    EXPECT_EQ(list.GetCount(), 1);
    // The next step drops the deletion, and the object with it (after OnRemove).
    history.AddAction(new CReorderAction(&list, b, 0), TRUE);
    EXPECT_EQ(CountedObj::live, 1);
    EXPECT_EQ(CountedObj::removed, 1);
  }

  // An added object that was undone is off the list: recording a new step deletes it.
  auto* added = new CountedObj;
  CUndoManager history(1);
  list.AddTail(added);
  history.AddAction(new CAddDeleteAction("Add Object", &list, added, 5, FALSE, kDisposeWithOnRemove), TRUE);
  EXPECT_TRUE(history.Undo());
  EXPECT_EQ(list.Find(added), nullptr);
  history.AddAction(new CReorderAction(&list, b, 0), TRUE);
  EXPECT_EQ(CountedObj::live, 1);
  EXPECT_EQ(CountedObj::removed, 2);

  // Disposal modes: 1 deletes without OnRemove, 2 leaves the object alone.
  auto* one = new CountedObj;
  auto* two = new CountedObj;
  delete new CAddDeleteAction("x", &list, one, 0, TRUE, kDisposeDelete);
  delete new CAddDeleteAction("x", &list, two, 0, TRUE, kDisposeLeave);
  EXPECT_EQ(CountedObj::live, 2);
  EXPECT_EQ(CountedObj::removed, 2);
  delete two;
  // An action whose object is on the list owns nothing.
  delete new CAddDeleteAction("x", &list, b, 0, FALSE, kDisposeWithOnRemove);
  EXPECT_EQ(CountedObj::live, 1);
  history.Reset();
  delete list.RemoveHead();
}

TEST_F(UndoTest, ReorderSwapsPositions) {
  CObList list;
  CountedObj objs[4];
  for (CountedObj& o : objs) list.AddTail(&o);
  auto order = [&] {
    std::string s;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
      s += (char)('a' + (static_cast<CountedObj*>(list.GetNext(pos)) - objs));
    return s;
  };
  CReorderAction toTop(&list, &objs[0], 99);  // past the end: on top
  EXPECT_STREQ(toTop.GetName(), "Change Position");
  toTop.Do();
  EXPECT_EQ(order(), "bcda");
  toTop.Do();
  EXPECT_EQ(order(), "abcd");
  CReorderAction down(&list, &objs[3], 1);
  down.Do();
  EXPECT_EQ(order(), "adbc");
  down.Do();
  EXPECT_EQ(order(), "abcd");
  CReorderAction negative(&list, &objs[1], -1);
  negative.Do();
  EXPECT_EQ(order(), "acdb");
  list.RemoveAll();
}

TEST_F(UndoTest, ObjectActionsSwapTheirState) {
  FakeDoc doc;
  auto* obj = new TurningObj(CRect(0, 0, 100, 50), 1);
  obj->m_pDocument = &doc;
  CUndoManager history(1);

  // Resize: the handle goes back to where it was, and forward again.
  obj->MoveHandleTo(7, CPoint(200, 80), nullptr);
  history.AddAction(new CResizeAction(obj, 7, 100, 50), TRUE);
  history.Undo();
  EXPECT_EQ(obj->m_rect, CRect(0, 0, 100, 50));
  history.Redo();
  EXPECT_EQ(obj->m_rect, CRect(0, 0, 200, 80));

  // Move or resize: rectangles swap, the rotation centre follows.
  CMoveResizeAction move(obj, CRect(10, 10, 30, 30), FALSE);
  EXPECT_STREQ(move.GetName(), "Move or Resize");
  move.Do();
  EXPECT_EQ(obj->m_rect, CRect(10, 10, 30, 30));
  EXPECT_EQ(obj->m_rectSaved, CRect(0, 0, 200, 80));
  EXPECT_EQ(obj->centre, CPoint(20, 20));
  move.Do();
  EXPECT_EQ(obj->m_rect, CRect(0, 0, 200, 80));

  // Rotate turns back by the stored angle and negates it; mirroring twice restores.
  CRotateAction rotate(obj, 5, 5, 30);
  rotate.Do();
  rotate.Do();
  EXPECT_EQ(obj->turns, (std::vector<int>{-30, 30}));
  CMirrorAction mirror(obj, 100, 0, TRUE);
  mirror.Do();
  EXPECT_EQ(obj->m_rect, CRect(0, 0, 200, 80));
  mirror.Do();
  EXPECT_EQ(obj->mirrors, 2);

  // Line and fill styles swap as whole records.
  LineStyle line = DefaultLineStyle();
  line.nPenStyle = kPenSolid;
  line.reserved[0] = 7;
  FillStyle fill = {kBrushPattern, 1, 2, 250, 1111};
  CLineFillAction lineFill(obj, fill, line, -1, 0);
  lineFill.Do();
  EXPECT_EQ(memcmp(obj->GetLineStyle(), &line, sizeof line), 0);
  EXPECT_EQ(memcmp(obj->GetFillStyle(), &fill, sizeof fill), 0);
  lineFill.Do();
  EXPECT_EQ(obj->GetLineStyle()->nPenStyle, kPenNull);

  // Attributes: the action owns one clone at a time.
  int before = CountedObj::live;
  {
    CAttributeAction attr(obj, "Text Attribute");
    EXPECT_EQ(CountedObj::live, before + 1);
    obj->tag = 2;
    attr.Do();
    EXPECT_EQ(obj->tag, 1);
    attr.Do();
    EXPECT_EQ(obj->tag, 2);
    EXPECT_EQ(CountedObj::live, before + 1);
  }
  EXPECT_EQ(CountedObj::live, before);

  // Year and month swap with the document's.
  CYearMonthAction yearMonth(&doc, 1999, 0);
  EXPECT_STREQ(yearMonth.GetName(), "Change Year/Month");
  yearMonth.Do();
  EXPECT_EQ(doc.year, 1999);
  EXPECT_EQ(doc.month, 0);
  yearMonth.Do();
  EXPECT_EQ(doc.year, 2026);
  EXPECT_EQ(doc.month, 11);

  history.Reset();
  delete obj;
}

}  // namespace
