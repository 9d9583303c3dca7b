// The document's page plans by kind, sub-kind and design mode (with a printer
// source the test provides), print orientations, label paper, year and month,
// and the ownership of pages, objects and undo actions.
#include <gtest/gtest.h>
#include <math.h>

#include "doccore.h"
#include "fakes.h"

namespace {

// Checks the document core without a real printer or views. CreatePages takes the kind and
// sub-kind from two globals, so a test sets g_nCurDocKind and g_nCurDocSubKind first, then calls
// it and reads the pages back. Tables of cases cover page plans and print orientations; the other
// tests follow label paper, undo of the calendar month, and object lifetimes through the static
// counters in CountedObj. DocTest clears those counters before a test and the globals after it, so
// nothing carries over.
struct TestDoc : CDtpDocCore {
  const void* GetArchiveDocument() const override { return this; }
  void MarkModified() override { modified++; }
  void UpdateViews(LPARAM, CObject*) override {}
  void DropFromSelections(CDtpObj*) override {}
  int modified = 0;
};

// Acts as a printer with or without default settings. The orientation starts at -1 so that a
// SetOrientation call that never came can be told from a real value.
struct FakePrinter : CPrinterSettingsSource {
  explicit FakePrinter(BOOL has) : has(has) {}
  BOOL FetchDefaults() override { return has; }
  void SetOrientation(short n) override { orientation = n; }
  BOOL has;
  short orientation = -1;
};

struct DocTest : ::testing::Test {
  void SetUp() override {
    CountedObj::live = 0;
    CountedObj::removed = 0;
    LoadUndoNames();
  }
  void TearDown() override {
    g_nCurDocKind = kDocNone;
    g_nCurDocSubKind = 0;
  }
};

TEST_F(DocTest, NewDocumentsStartAsA4Portrait) {
  TestDoc doc;
  EXPECT_EQ(doc.m_nKind, kDocNone);
  // A4 is 827 x 1169 hundredths of an inch; taking the margins of 25 and 50 from both sides leaves
  // 827 - 50 = 777 and 1169 - 100 = 1069.
  EXPECT_EQ(doc.GetPrintableSize(), CSize(777, 1069));
  EXPECT_EQ(doc.m_undo.m_nMaxDepth, 1);
  EXPECT_EQ(doc.m_wVersion, 0x0201);
  SYSTEMTIME today;
  GetLocalTime(&today);
  EXPECT_EQ(doc.m_nCalendarYear, today.wYear);
  EXPECT_EQ(doc.m_nCalendarMonth, today.wMonth - 1);
  EXPECT_EQ(doc.GetPage(0), nullptr);
  EXPECT_EQ(doc.GetPage(-1), nullptr);
}

TEST_F(DocTest, CreatePagesByKindSubKindAndDesignMode) {
  // Printable 777 x 1069 with margins 25 and 50: halves 388 and 534.
  struct Case {
    const char* name;
    int kind, subKind;
    BOOL design;
    std::vector<PageSpec> pages;
    short orientation;
  };
  // A card half loses one margin: 388 - 25 = 363 and 534 - 50 = 484, and the far half starts at
  // 388 + 25 = 413 and 534 + 50 = 584. A page that spans both halves is 363 + 50 + 363 = 776. The
  // landscape cards use the same numbers with the axes exchanged.
  const Case cases[] = {
      {"card 0", 2, 0, FALSE,
       {{{363, 484}, {0, 0}, TRUE}, {{363, 484}, {413, 584}, FALSE}, {{363, 484}, {413, 0}, TRUE}},
       kOrientPortrait},
      {"card 1", 2, 1, FALSE,
       {{{363, 484}, {0, 0}, TRUE}, {{776, 484}, {0, 584}, FALSE}, {{363, 484}, {413, 0}, TRUE}},
       kOrientPortrait},
      {"card 2", 2, 2, FALSE,
       {{{484, 363}, {0, 0}, TRUE}, {{484, 363}, {584, 413}, FALSE}, {{484, 363}, {0, 413}, FALSE}},
       kOrientLandscape},
      {"card 3", 2, 3, FALSE,
       {{{484, 363}, {0, 0}, TRUE}, {{484, 776}, {584, 0}, FALSE}, {{484, 363}, {0, 413}, FALSE}},
       kOrientLandscape},
      {"card 5 has no pages", 2, 5, FALSE, {}, -1},
      {"card -1 has no pages", 2, -1, TRUE, {}, -1},
      {"design card 0", 2, 0, TRUE, {{{363, 484}, {0, 0}, FALSE}}, kOrientPortrait},
      {"design card 3", 2, 3, TRUE, {{{484, 776}, {0, 0}, FALSE}}, kOrientLandscape},
      {"calendar 0", 5, 0, FALSE, {{{777, 1069}, {0, 0}, FALSE}}, kOrientPortrait},
      {"calendar 1", 5, 1, FALSE, {{{1069, 777}, {0, 0}, FALSE}}, kOrientLandscape},
      {"calendar 2", 5, 2, TRUE, {{{777, 1069}, {0, 0}, FALSE}}, kOrientPortrait},
      {"calendar 3", 5, 3, FALSE, {{{1069, 777}, {0, 0}, FALSE}}, kOrientLandscape},
      {"poster 0", 1, 0, FALSE, {{{777, 1069}, {0, 0}, FALSE}}, kOrientPortrait},
      {"poster 1", 1, 1, FALSE, {{{1069, 777}, {0, 0}, FALSE}}, kOrientLandscape},
      {"sticker 1", 7, 1, FALSE, {{{1069, 777}, {0, 0}, FALSE}}, kOrientLandscape},
      {"sticker 2", 7, 2, FALSE, {{{777, 1069}, {0, 0}, FALSE}}, kOrientPortrait},
      {"stationery", 3, 0, FALSE, {}, -1},
      {"no kind", 0, 0, FALSE, {}, -1},
  };
  for (const Case& c : cases) {
    for (BOOL printerHasSettings : {TRUE, FALSE}) {
      TestDoc doc;
      doc.m_strDescription = "old";
      g_nCurDocKind = c.kind;
      g_nCurDocSubKind = c.subKind;
      FakePrinter printer(printerHasSettings);
      doc.CreatePages(&printer, c.design);
      EXPECT_EQ(doc.m_nKind, c.kind) << c.name;
      EXPECT_EQ(doc.m_nSubKind, c.subKind) << c.name;
      EXPECT_TRUE(doc.m_strDescription.IsEmpty()) << c.name;
      // Asserted, not just expected, because the loop below indexes c.pages with the document's
      // page count.
      ASSERT_EQ(doc.GetPageCount(), (int)c.pages.size()) << c.name;
      for (int i = 0; i < doc.GetPageCount(); i++) {
        CDtpPage* page = doc.GetPage(i);
        EXPECT_EQ(CSize(page->m_nWidth, page->m_nHeight), c.pages[i].size) << c.name << " page " << i;
        EXPECT_EQ(page->m_ptOrigin, c.pages[i].origin) << c.name << " page " << i;
        EXPECT_EQ(page->m_bUpsideDown, c.pages[i].bUpsideDown) << c.name << " page " << i;
        EXPECT_EQ(page->m_ptCentre, CPoint(page->m_nWidth / 2, page->m_nHeight / 2)) << c.name;
        EXPECT_EQ(page->m_pDocument, &doc) << c.name;
      }
      // A kind without pages expects -1 even from a printer with settings, and a printer without
      // settings must not be given an orientation.
      EXPECT_EQ(printer.orientation, printerHasSettings ? c.orientation : -1) << c.name;
      EXPECT_EQ(doc.CanChangeYearMonth(), c.kind == kDocCalendar) << c.name;
    }
  }
}

// Two-sided printing turns a card's orientation and splitDoubled turns a poster's: poster 0 is
// portrait, but landscape once split. Calendar 5/3 stays landscape with both options set.
TEST_F(DocTest, PrintOrientationFollowsKindAndPrintOptions) {
  struct Case { int kind, subKind; BOOL twoSided, splitDoubled; short want; };
  const Case cases[] = {
      {2, 0, FALSE, FALSE, kOrientPortrait},  {2, 2, FALSE, FALSE, kOrientLandscape},
      {2, 3, TRUE, FALSE, kOrientPortrait},   {2, 1, TRUE, FALSE, kOrientLandscape},
      {1, 0, FALSE, FALSE, kOrientPortrait},  {1, 1, FALSE, FALSE, kOrientLandscape},
      {1, 0, FALSE, TRUE, kOrientLandscape},  {1, 1, FALSE, TRUE, kOrientPortrait},
      {5, 1, FALSE, FALSE, kOrientLandscape}, {5, 3, TRUE, TRUE, kOrientLandscape},
      {5, 2, FALSE, FALSE, kOrientPortrait},  {7, 1, FALSE, FALSE, kOrientLandscape},
      {7, 3, FALSE, FALSE, kOrientPortrait},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DocumentOrientation(c.kind, c.subKind, c.twoSided, c.splitDoubled), c.want)
        << c.kind << "/" << c.subKind << " " << c.twoSided << c.splitDoubled;
}

// Paper comes in millimetres and is cut down to whole hundredths of an inch: 210 / 25.4 * 100 =
// 826.8 gives 826, and 297 gives 1169. The page already made is resized along with the document,
// and its centre moves to 826 / 2 = 413 and 1169 / 2 = 584.
TEST_F(DocTest, LabelPaperMustBeASaneSize) {
  TestDoc doc;
  g_nCurDocKind = kDocSticker;
  doc.CreatePages(nullptr, FALSE);
  // Starts as TRUE so that the FALSE expected below can only come from the call, which reports
  // whether a layout was set before it.
  BOOL wasSet = TRUE;
  ASSERT_TRUE(doc.ApplyLabelPaper(210.0f, 297.0f, &wasSet));
  EXPECT_FALSE(wasSet);
  EXPECT_TRUE(doc.m_bLabelLayoutSet);
  EXPECT_EQ(doc.m_nPageWidth, 826);
  EXPECT_EQ(doc.m_nPageHeight, 1169);
  EXPECT_EQ(doc.m_nMarginX, 0);
  EXPECT_EQ(doc.m_nMarginY, 0);
  EXPECT_EQ(doc.GetPage(0)->m_nWidth, 826);
  EXPECT_EQ(doc.GetPage(0)->m_ptCentre, CPoint(413, 584));
  // The layout is set by now, so wasSet turns TRUE; 100 mm becomes 393 and 50.5 mm becomes 198,
  // the size the refused papers below must leave in place.
  ASSERT_TRUE(doc.ApplyLabelPaper(100.0f, 50.5f, &wasSet));
  EXPECT_TRUE(wasSet);
  EXPECT_EQ(doc.GetPage(0)->m_nHeight, 198);

  // A test such as width <= 0 would not catch the NaN, because comparisons with it are false.
  const float bad[][2] = {{NAN, 297}, {210, INFINITY}, {0, 297}, {-210, 297}, {210, 1e30f}, {0.5f, 10}};
  for (const auto& paper : bad) {
    EXPECT_FALSE(doc.ApplyLabelPaper(paper[0], paper[1], &wasSet)) << paper[0] << " x " << paper[1];
    EXPECT_EQ(doc.m_nPageWidth, 393);
    EXPECT_EQ(doc.m_nPageHeight, 198);
  }
  // A later document made without a template keeps the label paper.
  doc.DeletePages();
  doc.CreatePages(nullptr, FALSE);
  EXPECT_EQ(doc.GetPage(0)->m_nWidth, 393);
}

TEST_F(DocTest, YearMonthSwapsThroughTheHistory) {
  TestDoc doc;
  g_nCurDocKind = kDocCalendar;
  doc.CreatePages(nullptr, FALSE);
  doc.m_nCalendarYear = 2026;
  doc.m_nCalendarMonth = 11;
  // The command changed the calendar to March 2027 and recorded the former month.
  doc.m_nCalendarYear = 2027;
  doc.m_nCalendarMonth = 2;
  // The action is given the former values and trades them with the document's, so after Undo it
  // holds the new month, ready for Redo. Months count from 0: 11 is December and 2 is March.
  doc.m_undo.AddAction(new CYearMonthAction(&doc, 2026, 11), TRUE);
  EXPECT_TRUE(doc.m_undo.Undo());
  EXPECT_EQ(doc.m_nCalendarYear, 2026);
  EXPECT_EQ(doc.m_nCalendarMonth, 11);
  EXPECT_FALSE(doc.m_bReplay);
  EXPECT_TRUE(doc.m_undo.Redo());
  EXPECT_EQ(doc.m_nCalendarYear, 2027);
  EXPECT_EQ(doc.m_nCalendarMonth, 2);
  EXPECT_TRUE(doc.CanChangeYearMonth());
  doc.DeletePages();
  EXPECT_FALSE(doc.CanChangeYearMonth());
}

TEST_F(DocTest, TheDocumentOwnsPagesObjectsAndHistory) {
  {
    TestDoc doc;
    g_nCurDocKind = kDocCard;
    doc.CreatePages(nullptr, FALSE);
    for (int i = 0; i < 3; i++) {
      doc.GetPage(i)->AddObject(new CountedObj);
      doc.GetPage(i)->AddObject(new CountedObj);
    }
    // A deleted object the history owns, and an attribute clone.
    CDtpPage* page = doc.GetPage(1);
    auto* deleted = static_cast<CountedObj*>(page->m_objects.GetTail());
    // Takes the object off the page without freeing it; the delete action below becomes its owner.
    page->RemoveObject(deleted);
    auto* compound = new CUndoManager(120);
    compound->AddAction(new CAddDeleteAction("Delete", &page->m_objects, deleted, 1, TRUE, kDisposeWithOnRemove),
                        TRUE);
    compound->AddAction(new CAttributeAction(static_cast<CDtpObj*>(page->m_objects.GetHead()), "Text Attribute"),
                        TRUE);
    doc.m_undo.AddAction(new CCompoundAction("Delete", compound), TRUE);
    // Three pages with two objects make 6, the deleted one among them, and the attribute action's
    // clone of the head object makes 7.
    EXPECT_EQ(CountedObj::live, 7);
    doc.DeletePages();
    EXPECT_EQ(CountedObj::live, 0);
    EXPECT_EQ(CountedObj::removed, 7);
    EXPECT_EQ(doc.GetPageCount(), 0);
    EXPECT_FALSE(doc.m_undo.CanUndo());

    doc.CreatePages(nullptr, FALSE);
    doc.GetPage(2)->AddObject(new CountedObj);
    doc.m_undo.AddAction(new CMoveResizeAction(static_cast<CDtpObj*>(doc.GetPage(2)->m_objects.GetHead()),
                                               CRect(0, 0, 5, 5), FALSE),
                         TRUE);
  }
  EXPECT_EQ(CountedObj::live, 0);  // the destructor freed the rest, once each
  // The 7 from DeletePages and the 1 added later; a second removal of an object would push the
  // count past 8.
  EXPECT_EQ(CountedObj::removed, 8);
}

}  // namespace
