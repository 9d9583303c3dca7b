// Document files: the "Contents" stream of a compound file written and read by
// the framework's save and open, its exact bytes, the version gate, and what
// truncated files do.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <limits>
#include <string>

#include "docfile_fixtures.h"
#include "docfile_json.h"
#include "docres.h"
#include "drawgroup.h"
#include "drawimage.h"
#include "drawline.h"
#include "drawpoly.h"
#include "drawrect.h"
#include "drawtext.h"
#include "drawtitle.h"
#include "dtpdoc.h"
#include "stickimg.h"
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
std::string Store(CDtpDocument& doc, CObject& record) { return StoreRecord(record, &doc); }

// Reads the document from the bytes; FALSE when the archive refused them.
bool Load(CDtpDocument& doc, const std::string& bytes) { return LoadRecord(doc, bytes, &doc); }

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
    // A text, a calendar text with a planner day, and two captions, one of
    // them a month title with its date fields.
    CRect t(100, 100, 600, 300);
    CDrawText* text = new CDrawText(&t, FALSE, 0);
    text->m_strText = "Many happy\r\nreturns";
    text->m_crText = RGB(0, 0, 128);
    text->m_nHAlign = 1;
    text->m_nVAlign = 2;
    text->m_nAngle = 10;
    front->AddObject(text);
    CDrawText* calendar = new CDrawText(&t, TRUE, 0x1003);
    calendar->m_wYear = 2026;
    calendar->m_wMonth = 11;
    calendar->m_pDayTexts = new CStringArray;
    calendar->m_pDayTexts->SetSize(32);
    calendar->m_pDayAttrs = new CellTextAttr*[32]();
    calendar->m_pDayTexts->SetAt(7, "Birthday");
    calendar->m_pDayAttrs[7] = new CellTextAttr{RGB(255, 0, 0), 1, 1, text->m_logFont};
    back->AddObject(calendar);
    CDrawTitle* caption = new CDrawTitle(&t);
    CaptionAttr attr = {"Cheers", caption->m_logFont, RGB(0, 128, 0), 12, {}, 7};
    caption->SetAttributes(attr);
    front->AddObject(caption);
    CDrawTitle* month = new CDrawTitle(&t);
    month->m_nDateKind = 8;
    month->m_wYear = 2026;
    month->m_wMonth = 11;
    month->SetText("November");
    back->AddObject(month);
    // Pictures whose files are not there: an imported photo turned and
    // mirrored, a clip-art member, and an empty backdrop under everything.
    CRect p(50, 60, 350, 260);
    CDrawImage* photo = new CDrawImage(&p, FALSE, 0);
    photo->m_strName = "C:\\Photos\\Beach.jpg";
    photo->m_strCategory = "IMPORT";
    photo->m_nFrameKind = 3;
    photo->m_nAngle = 90;
    photo->m_bMirrored = TRUE;
    photo->m_nPictureKind = 5;
    front->AddObject(photo);
    CDrawImage* clip = new CDrawImage(&p, FALSE, 0);
    clip->m_strName = "ROSE.CWM";
    clip->m_strCategory = "CTGY_002";
    clip->m_nLoadOption = 1;
    clip->m_bFlipped = TRUE;
    back->AddObject(clip);
    CRect all(0, 0, 1169, 827);
    CDrawImage* backdrop = new CDrawImage(&all, FALSE, 0);
    backdrop->m_nFrameKind = 1;
    front->m_objects.AddHead(backdrop);
    backdrop->m_pDocument = &doc;
  }

  // A landscape sticker sheet: the A4 label layout turned, its first row of
  // cells drawn as ellipses.
  static void FillSticker(CDtpDocument& doc) {
    doc.m_nKind = kDocSticker;
    doc.m_nSubKind = 1;
    doc.m_bLabelLayoutSet = TRUE;
    MakeA4Label(doc.m_labelLayout);
    doc.m_labelLayout.Transpose();
    doc.m_labelLayout.m_nOrientation = 0;
    doc.m_labelLayout.m_nCellShape = 2;
    doc.m_labelLayout.m_strName = "Current Setting";
    doc.m_nPageWidth = 1169;
    doc.m_nPageHeight = 826;
    doc.m_strDescription = "Jam jars";
    CDtpPage* sheet = new CDtpPage(1169, 826, CPoint(0, 0), FALSE);
    sheet->m_pDocument = &doc;
    doc.m_pages.AddTail(sheet);
    for (int column = 0; column < doc.m_labelLayout.m_nColumns; column++) {
      CRect cell = doc.m_labelLayout.GetCellRect(0, column);
      sheet->AddObject(new CDrawRect(&cell, kShapeEllipse, 16, 16, 0.25f));
    }
    // Label cells of the second row: a default label picture, one with its
    // caption set, and a plain picture marked as a cell.
    CRect cell = doc.m_labelLayout.GetCellRect(1, 0);
    sheet->AddObject(new CStickImg(&cell, TRUE, 2));
    cell = doc.m_labelLayout.GetCellRect(1, 1);
    CStickImg* label = new CStickImg(&cell, TRUE, 1);
    label->m_strName = "Jam.bmp";
    label->m_strCaption = "Strawberry 2026";
    label->m_nShowCaption = 1;
    label->m_nFit = 0;
    label->m_nAlignment = 7;
    label->m_nCaptionColor = 16;
    label->m_nTransparentCaption = 1;
    label->m_captionFont.lfWeight = 700;
    label->m_strExtraText = "batch 4";
    sheet->AddObject(label);
    cell = doc.m_labelLayout.GetCellRect(1, 2);
    CDrawImage* plain = new CDrawImage(&cell, FALSE, 0);
    plain->SetLabelCell(0);
    sheet->AddObject(plain);
  }

  // Same pages with the same objects, each of the same class with the same record.
  static void ExpectSameContents(CDtpDocument& want, CDtpDocument& got) {
    EXPECT_EQ(got.m_bLabelLayoutSet, want.m_bLabelLayoutSet);
    EXPECT_FALSE(got.m_labelLayout.Differs(want.m_labelLayout));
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

void WriteExpectations(CDtpDocument& doc, const std::string& path) {
  // A test class that keeps the line record of its base.
  std::string out = DescribeDocument(doc, "{\"CCountedLine\": \"CDrawLine\"}");
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  fwrite(out.data(), 1, out.size(), file);
  fclose(file);
}

// Saves the document that fill makes as a compound file, checks how its
// Contents stream begins and that it reopens object for object, and leaves the
// file with the values the checker must decode from it.
void SaveAndReopen(void (*fill)(CDtpDocument&), const char* name, const std::string& head) {
  std::string path = TempFile(name);
  CDtpDocument want;
  fill(want);
  {
    // The saved document keeps its file open: read it once it is gone.
    CDtpDocument doc;
    ASSERT_TRUE(doc.OnNewDocument());
    fill(doc);
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    EXPECT_EQ(doc.m_wVersion, kDocVersion);
  }
  std::string contents = ReadContents(path);
  ASSERT_GT(contents.size(), head.size());
  EXPECT_EQ(contents.substr(0, head.size()), head);
  EXPECT_EQ(contents, Store(want, want));
  {
    CDtpDocument reopened;
    ASSERT_TRUE(reopened.OnNewDocument());
    ASSERT_TRUE(reopened.OnOpenDocument(path.c_str()));
    EXPECT_EQ(reopened.m_wVersion, kDocVersion);
    EXPECT_FALSE(reopened.IsModified());
    DocFileTest::ExpectSameContents(want, reopened);
  }
  if (const char* out = getenv("SUITE_TESTOUT")) {
    std::string target = std::string(out) + "\\" + name;
    EXPECT_TRUE(CopyFileA(path.c_str(), target.c_str(), FALSE));
    WriteExpectations(want, target + ".json");
  }
  EXPECT_TRUE(DeleteFileA(path.c_str()));
}

TEST_F(DocFileTest, SavedCompoundFileReopensObjectForObject) {
  Bytes head;
  head.d(0).w(0x0201).d(1169).d(827).w(kDocCard).w(3).str("Birthday card").d(0).w(2).newClass("CDtpPage");
  SaveAndReopen(Fill, "card.crd", head.s);
}

TEST_F(DocFileTest, StickerDocumentCarriesItsLabelLayout) {
  // The header ends with the turned layout record, then the page list.
  Bytes head;
  head.d(0).w(0x0201).d(1169).d(826).w(kDocSticker).w(1).str("Jam jars").d(0);
  head.f(297.0f).f(210.0f).f(5.0f).f(10.0f).f(33.9f).f(66.7f).f(2.5f).f(0.0f).d(3).d(8).d(2).d(0).str("Current Setting");
  head.w(1).newClass("CDtpPage");
  SaveAndReopen(FillSticker, "sticker.etk", head.s);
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
std::string HandMade(WORD version, WORD kind = kDocCard, const std::string& labelLayout = "") {
  bool old = version < 0x0200;
  Bytes f;
  f.d(0).w(version);
  if (old)
    f.w(1169).w(40000);
  else
    f.d(1169).d(40000);
  f.w(kind).w(2).b(4).text("note").d(9).text(labelLayout).w(1).newClass("CDtpPage").w(0);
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
}

TEST_F(DocFileTest, StickerHeadersOfBothLayouts) {
  CPageStyle want;
  MakeA4Label(want);
  for (WORD version : {(WORD)0x0100, (WORD)0x0201}) {
    SCOPED_TRACE(version);
    CDtpDocument doc;
    // Kept: the file does not store them.
    doc.m_labelLayout.m_nId = 12;
    doc.m_labelLayout.m_nOrientation = 0;
    ASSERT_TRUE(Load(doc, HandMade(version, kDocSticker, A4LabelRecord())));
    EXPECT_EQ(doc.m_nKind, kDocSticker);
    EXPECT_TRUE(doc.m_bLabelLayoutSet);
    EXPECT_FALSE(doc.m_labelLayout.Differs(want));
    EXPECT_EQ(doc.m_labelLayout.m_nId, 12);
    EXPECT_EQ(doc.m_labelLayout.m_nOrientation, 0);
    // The page list follows the layout record.
    ASSERT_EQ(doc.GetPageCount(), 1);
    EXPECT_EQ(doc.GetPage(0)->m_ptOrigin, CPoint(-10, 5));
  }
  // Other kinds carry no layout and leave the flag alone.
  CDtpDocument card;
  ASSERT_TRUE(Load(card, HandMade(0x0201, kDocCard)));
  EXPECT_FALSE(card.m_bLabelLayoutSet);
}

TEST_F(DocFileTest, BadStickerHeadersChangeNothing) {
  const std::string good = A4LabelRecord();
  auto withSize = [&good](int field, float value) {
    std::string bytes = good;
    memcpy(&bytes[field * 4], &value, sizeof value);
    return bytes;
  };
  struct Case {
    const char* what;
    std::string layout;
  };
  const Case cases[] = {
      {"paper width NaN", withSize(0, std::numeric_limits<float>::quiet_NaN())},
      {"paper height infinite", withSize(1, std::numeric_limits<float>::infinity())},
      {"top margin negative", withSize(2, -1.0f)},
      {"cell width huge", withSize(4, 1.0e30f)},
      {"column gap past the limit", withSize(7, 2001.0f)},
      {"cut in the sizes", good.substr(0, 10)},
      {"cut in the name", good.substr(0, good.size() - 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDtpDocument doc;
    doc.m_nKind = kDocPoster;
    doc.m_nPageWidth = 850;
    doc.m_nPageHeight = 1100;
    doc.m_strDescription = "before";
    MakeA4Label(doc.m_labelLayout);
    CPageStyle before;
    before.Copy(doc.m_labelLayout);
    std::string file = HandMade(0x0201, kDocSticker, c.layout);
    // A cut record is the end of the file.
    if (c.layout.size() < good.size()) file = file.substr(0, file.find(c.layout) + c.layout.size());
    EXPECT_FALSE(Load(doc, file));
    EXPECT_EQ(doc.m_wVersion, kDocVersion);
    EXPECT_EQ(doc.m_nKind, kDocPoster);
    EXPECT_EQ(doc.m_nPageWidth, 850);
    EXPECT_EQ(doc.m_nPageHeight, 1100);
    EXPECT_STREQ(doc.m_strDescription, "before");
    EXPECT_FALSE(doc.m_bLabelLayoutSet);
    EXPECT_FALSE(doc.m_labelLayout.Differs(before));
    EXPECT_EQ(doc.GetPageCount(), 0);
  }

  // Through the framework's open: a failed open with one message.
  std::string path = TempFile("nan.etk");
  WriteCompound(path, HandMade(0x0201, kDocSticker, cases[0].layout));
  testkit::DialogWatcher watcher([](const testkit::SeenDialog&) { return IDOK; });
  CDtpDocument doc;
  doc.m_bAutoDelete = FALSE;
  CShownView view;  // a document on show reports its failed open
  doc.AddView(&view);
  ASSERT_TRUE(doc.OnNewDocument());
  EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));
  EXPECT_EQ(watcher.Seen().size(), 1u);
  EXPECT_FALSE(doc.m_bLabelLayoutSet);
  EXPECT_EQ(doc.GetPageCount(), 0);
  DeleteFileA(path.c_str());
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
  doc.m_bAutoDelete = FALSE;
  CShownView view;  // a document on show reports its failed open
  doc.AddView(&view);
  ASSERT_TRUE(doc.OnNewDocument());
  EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));
  EXPECT_EQ(watcher.Seen().size(), 1u);
  EXPECT_EQ(doc.GetPageCount(), 0);
  EXPECT_EQ(CCountedLine::live, 0);
  DeleteFileA(path.c_str());
}

}  // namespace
