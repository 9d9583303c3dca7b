// Document files: the "Contents" stream of a compound file written and read by
// the framework's save and open, its exact bytes, the version gate, and what
// truncated files do.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "docres.h"
#include "drawgroup.h"
#include "drawline.h"
#include "drawpoly.h"
#include "drawrect.h"
#include "dtpdoc.h"
#include "fakes.h"
#include "testkit.h"

// A line that counts its live instances, so that a failed load can be seen to
// leave nothing behind.
class CCountedLine : public CDrawLine {
  DECLARE_SERIAL(CCountedLine)
 public:
  static int live;
  CCountedLine() { live++; }
  ~CCountedLine() override { live--; }
};
IMPLEMENT_SERIAL(CCountedLine, CDrawLine, 0)
int CCountedLine::live = 0;

namespace {

struct Bytes {
  std::string s;
  Bytes& b(unsigned v) {
    s += (char)(v & 0xFF);
    return *this;
  }
  Bytes& w(unsigned v) { return b(v).b(v >> 8); }
  Bytes& d(unsigned v) { return w(v & 0xFFFF).w(v >> 16); }
  Bytes& text(const std::string& t) {
    s += t;
    return *this;
  }
  // A new class's first object: the class tag, schema 0 and the name.
  Bytes& newClass(const char* name) { return w(0xFFFF).w(0).w((unsigned)strlen(name)).text(name); }
};

std::string TempFile(const char* name) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  std::string path = std::string(dir) + "docfile_" + std::to_string(GetCurrentProcessId()) + "_" + name;
  DeleteFileA(path.c_str());
  return path;
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// A compound file holding only a "Contents" stream of the given bytes.
void WriteCompound(const std::string& path, const std::string& contents) {
  IStorage* stg = nullptr;
  ASSERT_TRUE(SUCCEEDED(StgCreateDocfile(Wide(path).c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg)));
  IStream* stm = nullptr;
  ASSERT_TRUE(SUCCEEDED(stg->CreateStream(L"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stm)));
  ULONG written = 0;
  stm->Write(contents.data(), (ULONG)contents.size(), &written);
  EXPECT_EQ(written, contents.size());
  stm->Release();
  stg->Commit(STGC_DEFAULT);
  stg->Release();
}

std::string ReadContents(const std::string& path) {
  IStorage* stg = nullptr;
  if (FAILED(StgOpenStorage(Wide(path).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg))) return "";
  IStream* stm = nullptr;
  std::string out;
  if (SUCCEEDED(stg->OpenStream(L"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stm))) {
    char buf[4096];
    ULONG n = 0;
    while (SUCCEEDED(stm->Read(buf, sizeof buf, &n)) && n > 0) out.append(buf, n);
    stm->Release();
  }
  stg->Release();
  return out;
}

// One record (or the whole document) as it is written.
std::string Store(CDtpDocument& doc, CObject& record) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar.m_pDocument = &doc;
    record.Serialize(ar);
  }
  std::string out(file.GetLength(), '\0');
  file.SeekToBegin();
  file.Read(&out[0], (UINT)out.size());
  return out;
}

// Reads the document from the bytes; FALSE when the archive refused them.
bool Load(CDtpDocument& doc, const std::string& bytes) {
  std::string copy = bytes;
  CMemFile file(reinterpret_cast<BYTE*>(copy.empty() ? nullptr : &copy[0]), (UINT)copy.size());
  CArchive ar(&file, CArchive::load);
  ar.m_pDocument = &doc;
  try {
    doc.Serialize(ar);
  } catch (CException* e) {
    EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CArchiveException)));
    e->Delete();
    ar.Abort();
    return false;
  }
  return true;
}

struct DocFileTest : ::testing::Test {
  void SetUp() override {
    LoadUndoNames();
    CCountedLine::live = 0;
  }
  void TearDown() override { EXPECT_EQ(CCountedLine::live, 0); }

  // A card of two pages holding every drawing class, a shape of every kind
  // and a group, some on each page.
  static void Fill(CDtpDocument& doc) {
    doc.m_nKind = kDocCard;
    doc.m_nSubKind = 3;
    doc.m_nPageWidth = 1169;
    doc.m_nPageHeight = 827;
    doc.m_strDescription = "Birthday card";
    CDtpPage* front = new CDtpPage(1169, 827, CPoint(0, 0), FALSE);
    CDtpPage* back = new CDtpPage(1169, 827, CPoint(-10, 5), TRUE);
    front->m_pDocument = back->m_pDocument = &doc;
    doc.m_pages.AddTail(front);
    doc.m_pages.AddTail(back);
    CRect r(10, 20, 110, 220);
    CGraphObj* frame = new CGraphObj(&r);
    frame->m_nAngle = 300;
    frame->m_fillStyle = {kBrushPattern, RGB(1, 2, 3), RGB(4, 5, 6), 240, 1109};
    front->AddObject(frame);
    CDrawLine* line = new CCountedLine;
    line->m_rect = r;
    line->m_nArrowEnds = 3;
    front->AddObject(line);
    CDrawPoly* poly = new CDrawPoly(&r);
    const POINT pts[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    poly->SetPoints(pts, 4);
    poly->m_nKind = CDrawPoly::kPolyBezier;
    back->AddObject(poly);
    for (int kind = 0; kind < kShapeKindCount; kind++)
      (kind % 2 ? front : back)->AddObject(new CDrawRect(&r, kind, kind, 2 * kind, 0.1f * kind));
    CDrawGroup* group = new CDrawGroup(&r);
    group->AddChild(line->Clone(nullptr));
    group->AddChild(poly->Clone(nullptr));
    back->AddObject(group);
  }

  // Same pages with the same objects, each of the same class with the same record.
  static void ExpectSameContents(CDtpDocument& want, CDtpDocument& got) {
    EXPECT_EQ(got.m_nKind, want.m_nKind);
    EXPECT_EQ(got.m_nSubKind, want.m_nSubKind);
    EXPECT_EQ(got.m_nPageWidth, want.m_nPageWidth);
    EXPECT_EQ(got.m_nPageHeight, want.m_nPageHeight);
    EXPECT_STREQ(got.m_strDescription, want.m_strDescription);
    ASSERT_EQ(got.GetPageCount(), want.GetPageCount());
    for (int n = 0; n < want.GetPageCount(); n++) {
      CDtpPage* a = want.GetPage(n);
      CDtpPage* b = got.GetPage(n);
      EXPECT_EQ(b->m_pDocument, static_cast<CDtpDocBase*>(&got));
      EXPECT_EQ(b->m_ptCentre, CPoint(a->m_nWidth / 2, a->m_nHeight / 2));
      ASSERT_EQ(b->m_objects.GetCount(), a->m_objects.GetCount()) << n;
      POSITION pa = a->m_objects.GetHeadPosition(), pb = b->m_objects.GetHeadPosition();
      while (pa != nullptr) {
        CDtpObj* oa = static_cast<CDtpObj*>(a->m_objects.GetNext(pa));
        CDtpObj* ob = static_cast<CDtpObj*>(b->m_objects.GetNext(pb));
        EXPECT_STREQ(ob->GetRuntimeClass()->m_lpszClassName, oa->GetRuntimeClass()->m_lpszClassName);
        EXPECT_EQ(ob->m_pDocument, static_cast<CDtpDocBase*>(&got));
        EXPECT_EQ(Store(got, *ob), Store(want, *oa));
      }
    }
  }
};

TEST_F(DocFileTest, SavedCompoundFileReopensObjectForObject) {
  std::string path = TempFile("card.crd");
  CDtpDocument want;
  Fill(want);
  {
    // The saved document keeps its file open: read it once it is gone.
    CDtpDocument doc;
    ASSERT_TRUE(doc.OnNewDocument());
    Fill(doc);
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    EXPECT_EQ(doc.m_wVersion, kDocVersion);
  }
  std::string contents = ReadContents(path);
  Bytes head;
  head.d(0).w(0x0201).d(1169).d(827).w(kDocCard).w(3).b(13).text("Birthday card").d(0).w(2).newClass("CDtpPage");
  ASSERT_GT(contents.size(), head.s.size());
  EXPECT_EQ(contents.substr(0, head.s.size()), head.s);
  EXPECT_EQ(contents, Store(want, want));
  {
    CDtpDocument reopened;
    ASSERT_TRUE(reopened.OnNewDocument());
    ASSERT_TRUE(reopened.OnOpenDocument(path.c_str()));
    EXPECT_EQ(reopened.m_wVersion, kDocVersion);
    EXPECT_FALSE(reopened.IsModified());
    ExpectSameContents(want, reopened);
  }
  // The checker reads the file with tools of its own.
  if (const char* out = getenv("SUITE_TESTOUT"))
    EXPECT_TRUE(CopyFileA(path.c_str(), (std::string(out) + "\\card.crd").c_str(), FALSE));
  EXPECT_TRUE(DeleteFileA(path.c_str()));
}

TEST_F(DocFileTest, HeaderBytes) {
  CDtpDocument doc;
  ASSERT_TRUE(doc.OnNewDocument());
  doc.m_nKind = kDocPoster;
  doc.m_nSubKind = 1;
  doc.m_nPageWidth = 850;
  doc.m_nPageHeight = 1100;
  doc.m_dwReserved = 77;  // read, never written back
  // No embedded items, an empty description, no pages.
  Bytes empty;
  empty.d(0).w(0x0201).d(850).d(1100).w(1).w(1).b(0).d(0).w(0);
  EXPECT_EQ(Store(doc, doc), empty.s);

  // A 300-character description takes the long length form; a page without
  // objects writes an empty list.
  std::string longText(300, 'x');
  doc.m_strDescription = longText.c_str();
  CDtpPage* page = new CDtpPage(850, 1100, CPoint(0, 0), FALSE);
  page->m_pDocument = &doc;
  doc.m_pages.AddTail(page);
  Bytes one;
  one.d(0).w(0x0201).d(850).d(1100).w(1).w(1).b(0xFF).w(300).text(longText).d(0).w(1);
  one.newClass("CDtpPage").w(0).d(850).d(1100).d(0).d(0).w(0).w(0);
  EXPECT_EQ(Store(doc, doc), one.s);

  CDtpDocument back;
  ASSERT_TRUE(Load(back, one.s));
  EXPECT_STREQ(back.m_strDescription, longText.c_str());
  EXPECT_EQ(back.GetPageCount(), 1);
}

// The header as a file of the given version holds it, with one page (old or
// current layout) whose origin is (-10, 5).
std::string HandMade(WORD version, WORD kind = kDocCard) {
  bool old = version < 0x0200;
  Bytes f;
  f.d(0).w(version);
  if (old)
    f.w(1169).w(40000);
  else
    f.d(1169).d(40000);
  f.w(kind).w(2).b(4).text("note").d(9).w(1).newClass("CDtpPage").w(0);
  if (old)
    f.w(1169).w(40000).w(0xFFF6).w(5);
  else
    f.d(1169).d(40000).d((unsigned)-10).d(5);
  f.w(1).w(0);
  return f.s;
}

TEST_F(DocFileTest, VersionTable) {
  testkit::DialogWatcher watcher([](const testkit::SeenDialog&) { return IDOK; });
  struct Case {
    WORD version;
    bool loads;
  };
  const Case cases[] = {{0x0100, true}, {0x01FF, true}, {0x0201, true}, {0x02FF, true}, {0x0300, false}, {0xFF01, false}};
  std::string path = TempFile("version.crd");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    WriteCompound(path, HandMade(c.version));
    size_t seenBefore = watcher.Seen().size();
    CDtpDocument doc;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.OnOpenDocument(path.c_str()), c.loads ? TRUE : FALSE);
    EXPECT_EQ(doc.m_wVersion, kDocVersion);
    std::vector<testkit::SeenDialog> seen = watcher.Seen();
    if (c.loads) {
      EXPECT_EQ(seen.size(), seenBefore);
      EXPECT_EQ(doc.m_nPageWidth, 1169);
      EXPECT_EQ(doc.m_nPageHeight, 40000);  // unsigned in the old layout
      EXPECT_EQ(doc.m_nKind, kDocCard);
      EXPECT_EQ(doc.m_nSubKind, 2);
      EXPECT_STREQ(doc.m_strDescription, "note");
      ASSERT_EQ(doc.GetPageCount(), 1);
      EXPECT_EQ(doc.GetPage(0)->m_ptOrigin, CPoint(-10, 5));
      EXPECT_TRUE(doc.GetPage(0)->m_bUpsideDown);
    } else {
      // Only the version message: the open says nothing more.
      ASSERT_EQ(seen.size(), seenBefore + 1);
      EXPECT_EQ(seen.back().text, "Incorrect file version");
      EXPECT_EQ(doc.GetPageCount(), 0);
    }
  }
  DeleteFileA(path.c_str());

  // The version read is what the records consult, and it is put back even
  // when reading fails half-way.
  CDtpDocument doc;
  std::string old = HandMade(0x0100);
  EXPECT_FALSE(Load(doc, old.substr(0, old.size() - 1)));
  EXPECT_EQ(doc.m_wVersion, kDocVersion);
  doc.DeleteContents();
  // Sticker label layouts are not read yet: refused, not misread.
  EXPECT_FALSE(Load(doc, HandMade(0x0201, kDocSticker)));
  EXPECT_EQ(doc.m_wVersion, kDocVersion);
  EXPECT_EQ(doc.GetPageCount(), 0);
}

TEST_F(DocFileTest, TruncatedFilesFailWithoutLeaks) {
  std::string good;
  {
    CDtpDocument doc;
    Fill(doc);
    good = Store(doc, doc);
  }
  ASSERT_EQ(CCountedLine::live, 0);
  {
    CDtpDocument doc;
    ASSERT_TRUE(Load(doc, good));
    EXPECT_EQ(CCountedLine::live, 1);
  }
  for (size_t cut = 0; cut < good.size(); cut++) {
    CDtpDocument doc;
    EXPECT_FALSE(Load(doc, good.substr(0, cut))) << cut;
    doc.DeleteContents();
    ASSERT_EQ(CCountedLine::live, 0) << cut;
  }

  // Through the framework's open: a failed open, one message, nothing kept.
  std::string path = TempFile("cut.crd");
  WriteCompound(path, good.substr(0, good.size() / 2));
  testkit::DialogWatcher watcher([](const testkit::SeenDialog&) { return IDOK; });
  CDtpDocument doc;
  ASSERT_TRUE(doc.OnNewDocument());
  EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));
  EXPECT_EQ(watcher.Seen().size(), 1u);
  EXPECT_EQ(doc.GetPageCount(), 0);
  EXPECT_EQ(CCountedLine::live, 0);
  DeleteFileA(path.c_str());
}

}  // namespace
