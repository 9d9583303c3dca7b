// Copy, Cut and Paste of drawing objects through the clipboard: the exact
// bytes of the private format (also decoded by check_docfile.py), pasting in
// another document and on the same page, one Undo for a paste of several
// objects, Cut that waits for the clipboard, and clipboard bytes from anywhere
// (every truncation and a table of altered records) refused without a crash,
// a leak or a change to the page or the history.
#include <stdio.h>

#include "commands_fixture.h"
#include "docfile_fixtures.h"
#include "docfile_json.h"
#include "editor_res.h"
#include "testkit.h"

namespace commandtest {
namespace {

using viewharness::Editor;
using viewharness::PumpIdle;

std::string ClipboardBytes() {
  std::string out;
  if (!testkit::OpenClipboardWhenFree()) return out;
  HANDLE hData = GetClipboardData(ObjectClipFormat);
  if (hData != nullptr) {
    const char* p = static_cast<const char*>(GlobalLock(hData));
    if (p != nullptr) out.assign(p, GlobalSize(hData));
    GlobalUnlock(hData);
  }
  CloseClipboard();
  return out;
}

// Puts bytes on the clipboard under the drawing objects' format, as another
// program might.
void PutOnClipboard(const std::string& bytes) {
  ASSERT_TRUE(testkit::OpenClipboardWhenFree());
  EmptyClipboard();
  HGLOBAL hData = GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
  memcpy(GlobalLock(hData), bytes.data(), bytes.size());
  GlobalUnlock(hData);
  SetClipboardData(ObjectClipFormat, hData);
  CloseClipboard();
}

// The start of a record of the rectangle family, field by field as the file
// format gives it.
Bytes& ShapeRecord(Bytes& b, const CDrawRect& r) {
  b.w(0).d(r.m_rect.left).d(r.m_rect.top).d(r.m_rect.right).d(r.m_rect.bottom);
  b.s.append(reinterpret_cast<const char*>(&r.m_lineStyle), 99);
  b.s.append(reinterpret_cast<const char*>(&r.m_fillStyle), 20);
  b.w(0).w((unsigned)(short)r.m_nAngle);
  b.w(1).w((unsigned)r.m_nShape).d(r.m_sizeCorner.cx).d(r.m_sizeCorner.cy).f(r.m_fRatio).w((unsigned)r.m_nOrientation);
  return b;
}

void WriteFile(const std::string& name, const std::string& bytes) {
  if (const char* out = getenv("SUITE_TESTOUT")) {
    std::string path = std::string(out) + "\\" + name;
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
  }
}

class Clipboard : public Commands {
 protected:
  std::string ObjectBytes(CDtpObj* pObj) {
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      ar.m_pDocument = doc;
      pObj->Serialize(ar);
    }
    std::string out(file.GetLength(), '\0');
    file.SeekToBegin();
    if (!out.empty()) file.Read(&out[0], (UINT)out.size());
    return out;
  }
};

TEST_F(Clipboard, TwoRectanglesGoAsTheirFileRecordsInPageOrder) {
  CDrawRect* a = AddShape(CRect(100, 120, 300, 250), kShapeRoundRect);
  a->m_fillStyle = FillStyle{kBrushPattern, RGB(255, 255, 0), RGB(0, 0, 128), 240, kDrawModeNormal};
  a->m_lineStyle.nWidth = 4;
  a->m_lineStyle.crColor = RGB(200, 0, 0);
  CDrawRect* b = AddShape(CRect(-40, 500, 10, 620), kShapeStar);
  b->m_nAngle = 315;
  b->m_fRatio = 0.6f;
  b->m_nOrientation = 3;
  SelectOnly({b, a});  // selected top first
  ASSERT_TRUE(State(ID_EDIT_COPY).enabled);
  Command(ID_EDIT_COPY);

  Bytes want;
  want.w(2).newClass("CDrawRect");
  ShapeRecord(want, *a);
  want.w(0x8001);  // the class of index 1 again; the first object took index 2
  ShapeRecord(want, *b);
  std::string got = ClipboardBytes();
  ASSERT_GE(got.size(), want.s.size());
  EXPECT_EQ(got.substr(0, want.s.size()), want.s);
  EXPECT_EQ(got.size() % 4096, 0u) << "the block grows in steps of 4096 bytes";
  EXPECT_TRUE(State(ID_EDIT_PASTE).enabled);

  // The decoder reads the same objects from the block.
  WriteFile("two_rects.clip", got);
  CObList objects;
  objects.AddTail(a);
  objects.AddTail(b);
  WriteFile("two_rects.clip.json", "{\"record_of_class\": {}, \"objects\": " + DescribeObjects(objects) + "}\n");
}

TEST_F(Clipboard, PastedInAnotherDocumentTheObjectsComeBackAsTheyWere) {
  std::vector<std::string> copied;
  {
    CRect r(50, 60, 150, 160);
    auto* rect = Add(new CCountedRect(r));
    auto* group = Add(new CDrawGroup(&r));
    CRect r2(70, 80, 110, 120);
    group->AddChild(new CCountedRect(r2));
    group->AddChild(new CDrawRect(&r2, kShapeEllipse, 0, 0, 0.5f));
    auto* poly = Add(new CDrawPoly);
    const POINT points[] = {{10, 10}, {90, 30}, {40, 95}};
    poly->SetPoints(points, 3);
    poly->RecalcBounds();
    Command(ID_EDIT_SELECT_ALL);
    Command(ID_EDIT_COPY);
    for (CDtpObj* pObj : std::initializer_list<CDtpObj*>{rect, group, poly}) copied.push_back(ObjectBytes(pObj));
  }
  // Another document: the first one's objects are gone, the clipboard keeps their bytes.
  doc->SetModifiedFlag(FALSE);
  viewharness::TheApp().OnFileNew();
  PumpIdle(20);
  EXPECT_EQ(CCountedRect::live, 0);
  page = view->GetCurrentPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->m_objects.IsEmpty());

  ASSERT_TRUE(State(ID_EDIT_PASTE).enabled);
  Command(ID_EDIT_PASTE);
  ASSERT_EQ(page->m_objects.GetCount(), 3);
  EXPECT_EQ(CCountedRect::live, 2);
  std::vector<CDtpObj*> pasted = Objects(page->m_objects);
  for (size_t i = 0; i < pasted.size(); i++) EXPECT_EQ(ObjectBytes(pasted[i]), copied[i]) << i;  // no offset
  EXPECT_EQ(Objects(view->m_selection), pasted);
  EXPECT_EQ(pasted[0]->m_pDocument, static_cast<CDtpDocBase*>(doc));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_STREQ(CurrentAction()->GetName(), "Paste");

  // Onto the same place again: the copies move aside by (20, 20), and once more.
  Command(ID_EDIT_PASTE);
  ASSERT_EQ(page->m_objects.GetCount(), 6);
  std::vector<CDtpObj*> second = Objects(page->m_objects);
  EXPECT_EQ(second[3]->m_rect, pasted[0]->m_rect + CPoint(20, 20));
  auto* poly2 = dynamic_cast<CDrawPoly*>(second[5]);
  ASSERT_NE(poly2, nullptr);
  EXPECT_EQ(CPoint(poly2->m_pPoints[1]), CPoint(110, 50));  // the points move with the rectangle
  auto* group2 = dynamic_cast<CDrawGroup*>(second[4]);
  ASSERT_NE(group2, nullptr);
  EXPECT_EQ(static_cast<CDtpObj*>(group2->m_children.GetHead())->m_rect, CRect(90, 100, 130, 140));
  Command(ID_EDIT_PASTE);
  ASSERT_EQ(page->m_objects.GetCount(), 9);
  EXPECT_EQ(static_cast<CDtpObj*>(ObjectAt(6))->m_rect, pasted[0]->m_rect + CPoint(40, 40));

  // One Undo takes a paste of several objects back; nothing leaks.
  std::string beforeLast = PageBytes();
  Command(ID_EDIT_UNDO);
  EXPECT_EQ(page->m_objects.GetCount(), 6);
  Command(ID_EDIT_REDO);
  EXPECT_EQ(page->m_objects.GetCount(), 9);
  EXPECT_EQ(PageBytes(), beforeLast);
  Command(ID_EDIT_UNDO);
  doc->m_undo.Reset();  // the undone paste's objects go with the step
  EXPECT_EQ(CCountedRect::live, 4);
  ClearPage();
  EXPECT_EQ(CCountedRect::live, 0);
}

// Holds the clipboard open from another thread, as a busy program would.
class BusyClipboard {
 public:
  BusyClipboard() {
    m_opened = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_thread = CreateThread(nullptr, 0, Hold, this, 0, nullptr);
    WaitForSingleObject(m_opened, testkit::Ceiling(10000));
  }
  ~BusyClipboard() {
    SetEvent(m_release);
    WaitForSingleObject(m_thread, testkit::Ceiling(10000));
    for (HANDLE h : {m_thread, m_opened, m_release}) CloseHandle(h);
  }
  BOOL held = FALSE;

 private:
  static DWORD WINAPI Hold(void* p) {
    auto* self = static_cast<BusyClipboard*>(p);
    self->held = static_cast<bool>(testkit::OpenClipboardWhenFree());
    SetEvent(self->m_opened);
    WaitForSingleObject(self->m_release, testkit::Ceiling(10000));
    if (self->held) CloseClipboard();
    return 0;
  }
  HANDLE m_opened, m_release, m_thread;
};

TEST_F(Clipboard, CutRemovesOnlyWhatTheClipboardTook) {
  CDrawRect* a = AddShape(CRect(100, 100, 200, 200));
  CDrawRect* b = AddShape(CRect(300, 100, 400, 200));
  SelectOnly({b});
  Command(ID_ROTATE_LEFT);  // an earlier step, which a failed Cut must leave
  CUndoAction* pEarlier = CurrentAction();
  SelectOnly({a});
  std::string before = PageBytes();
  {
    BusyClipboard busy;
    ASSERT_TRUE(busy.held);
    Command(ID_EDIT_CUT);
  }
  EXPECT_EQ(view->failures, std::vector<UINT>{IDP_COPY_FAILED});
  EXPECT_EQ(PageBytes(), before);
  EXPECT_EQ(CurrentAction(), pEarlier);
  EXPECT_TRUE(view->IsSelected(a));

  Command(ID_EDIT_CUT);
  EXPECT_EQ(view->failures.size(), 1u);
  EXPECT_EQ(Objects(page->m_objects), std::vector<CDtpObj*>{b});
  EXPECT_STREQ(CurrentAction()->GetName(), "Delete");
  Command(ID_EDIT_PASTE);
  ASSERT_EQ(page->m_objects.GetCount(), 2);
  EXPECT_EQ(static_cast<CDtpObj*>(page->m_objects.GetTail())->m_rect, CRect(100, 100, 200, 200));
}

// A sound record of three objects (the second a group of two), in parts that
// the altered cases below recombine.
struct Record {
  Bytes count, first, group, third;
  std::string All() const { return count.s + first.s + group.s + third.s; }
};

Record SoundRecord(CDtpDocument* doc) {
  auto store = [doc](CObject& obj, CArchive& ar) {
    ar.m_pDocument = doc;
    ar.WriteObject(&obj);
  };
  CRect r(10, 10, 60, 60);
  CCountedRect first(r);
  CDrawGroup group(&r);
  group.AddChild(new CCountedRect(r));
  group.AddChild(new CCountedRect(r));
  CDrawPoly third;
  const POINT points[] = {{1, 2}, {30, 4}, {5, 60}};
  third.SetPoints(points, 3);
  third.RecalcBounds();
  CMemFile file;
  std::vector<DWORD> ends;
  {
    CArchive ar(&file, CArchive::store);
    ar.m_pDocument = doc;
    ar.WriteCount(3);
    ar.Flush();
    ends.push_back(file.GetLength());
    for (CObject* pObj : std::initializer_list<CObject*>{&first, &group, &third}) {
      store(*pObj, ar);
      ar.Flush();
      ends.push_back(file.GetLength());
    }
  }
  group.OnRemove();
  std::string bytes(file.GetLength(), '\0');
  file.SeekToBegin();
  file.Read(&bytes[0], (UINT)bytes.size());
  Record record;
  record.count.s = bytes.substr(0, ends[0]);
  record.first.s = bytes.substr(ends[0], ends[1] - ends[0]);
  record.group.s = bytes.substr(ends[1], ends[2] - ends[1]);
  record.third.s = bytes.substr(ends[2]);
  return record;
}

TEST_F(Clipboard, BytesFromAnywhereAreReadWholeOrNotAtAll) {
  CDrawRect* mine = AddShape(CRect(500, 500, 600, 600));
  SelectOnly({mine});
  Command(ID_ROTATE_LEFT);
  CUndoAction* pEarlier = CurrentAction();
  std::string before = PageBytes();
  Record sound = SoundRecord(doc);
  ASSERT_EQ(CCountedRect::live, 0);

  // The sound record is pasted whole, and goes whole.
  PutOnClipboard(sound.All());
  Command(ID_EDIT_PASTE);
  ASSERT_TRUE(view->failures.empty());
  ASSERT_EQ(page->m_objects.GetCount(), 4);
  EXPECT_EQ(CCountedRect::live, 3);
  Command(ID_EDIT_UNDO);
  doc->m_undo.Reset();
  EXPECT_EQ(CCountedRect::live, 0);
  SelectOnly({mine});
  Command(ID_ROTATE_RIGHT);
  Command(ID_EDIT_UNDO);
  Command(ID_EDIT_REDO);
  pEarlier = CurrentAction();
  before = PageBytes();

  auto expectRefused = [&](const std::string& bytes, const std::string& what) {
    SCOPED_TRACE(what);
    size_t failures = view->failures.size();
    PutOnClipboard(bytes);
    Command(ID_EDIT_PASTE);
    EXPECT_EQ(view->failures.size(), failures + 1) << "not refused";
    EXPECT_EQ(PageBytes(), before);
    EXPECT_EQ(CurrentAction(), pEarlier);
    EXPECT_TRUE(view->m_selection.IsEmpty());
    EXPECT_EQ(CCountedRect::live, 0) << "objects read before the fault were kept";
  };

  // Every truncation of the sound record.
  std::string all = sound.All();
  for (size_t n = 0; n < all.size(); n++) expectRefused(all.substr(0, n), "the first " + std::to_string(n) + " bytes");

  Bytes hugeCount;
  hugeCount.w(0xFFFF).d(0x7FFFFFFF);
  Bytes nullFirst;
  nullFirst.w(3).w(0);
  Bytes unknown;
  unknown.w(1).newClass("CNoSuchClass");
  Bytes page;
  page.w(1).newClass("CDtpPage").w(0).d(10).d(10).d(0).d(0).w(0).w(0);
  Bytes schema;
  schema.w(1).w(0xFFFF).w(1).w(12).text("CCountedRect");
  Bytes backRef;
  backRef.w(1).w(2);
  Bytes badClassTag;
  badClassTag.w(1).w(0x8005);
  Bytes objectAsClass;
  objectAsClass.w(1).w(0x8002);  // index 2 is the first object, not a class
  Bytes longClassName;
  longClassName.w(1).w(0xFFFF).w(0).w(0xFFFF).text("CDrawRect");
  Bytes hugePoly;
  {
    // A polygon that claims 65535 points and holds none.
    CDrawPoly poly;
    std::string rec;
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      ar.m_pDocument = doc;
      ar.WriteCount(1);
      ar.WriteObject(&poly);
    }
    rec.resize(file.GetLength());
    file.SeekToBegin();
    file.Read(&rec[0], (UINT)rec.size());
    // The empty polygon's record ends in kind, count and capacity.
    rec.replace(rec.size() - 4, 4, std::string("\xFF\xFF\xFF\xFF", 4));
    hugePoly.s = rec;
  }
  Bytes hugeChildren;
  hugeChildren.s = sound.count.s;
  {
    // The group's child count (the last WORD before its first child's class tag) made huge.
    std::string group = sound.group.s;
    // Each child: the class tag of CCountedRect again and a record as long as the first object's.
    size_t children = 2 * (2 + sound.first.s.size() - 18);
    ASSERT_GT(group.size(), children + 2);
    size_t countAt = group.size() - children - 2;
    ASSERT_EQ(group.substr(countAt, 4), std::string("\x02\x00\x01\x80", 4));
    group.replace(countAt, 2, std::string("\xFF\x7F", 2));
    hugeChildren.s += sound.first.s + group + sound.third.s;
  }
  Bytes repeated;
  // The third element names the first object again instead of a new one.
  repeated.s = sound.count.s + sound.first.s + sound.group.s;
  repeated.w(2);

  const struct {
    const char* what;
    std::string bytes;
  } altered[] = {
      {"a count far beyond the bytes", hugeCount.s + sound.first.s},
      {"a null object", nullFirst.s + sound.first.s + sound.group.s + sound.third.s},
      {"an unknown class", unknown.s + std::string(200, '\0')},
      {"a class that is no drawing object", page.s},
      {"a schema the program does not have", schema.s + sound.first.s.substr(18)},
      {"a reference to an object never read", backRef.s},
      {"a class index never given", badClassTag.s + std::string(200, '\0')},
      {"an object's index as a class", sound.count.s + sound.first.s + objectAsClass.s.substr(2) + std::string(200, '\0')},
      {"a class name longer than the bytes", longClassName.s},
      {"a polygon with more points than bytes", hugePoly.s},
      {"a group with more children than bytes", hugeChildren.s},
      {"the same object twice", repeated.s},
  };
  for (const auto& c : altered) expectRefused(c.bytes, c.what);
}

TEST_F(Clipboard, ARefusedPasteTellsTheUser) {
  view->realMessages = TRUE;
  testkit::DialogWatcher watcher;
  PutOnClipboard(std::string("\x05\x00\xFF\xFF", 4));
  Command(ID_EDIT_PASTE);
  ASSERT_TRUE(watcher.WaitForCount(1, 20000));
  EXPECT_EQ(watcher.Seen()[0].text, "The Clipboard's objects cannot be read; nothing was pasted.");
  EXPECT_TRUE(page->m_objects.IsEmpty());
}

}  // namespace
}  // namespace commandtest
