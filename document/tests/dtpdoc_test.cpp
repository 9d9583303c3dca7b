// The document class on the framework: new documents, pages for the printer,
// Close with its save prompt, and the document an archive names.
#include <gtest/gtest.h>

#include "dtpdoc.h"
#include "fakes.h"
#include "testkit.h"

namespace {

// Each test takes one CDtpDocument from OnNewDocument through added pages and an object to a reset
// or a close, and checks what remains of it. The fixture clears the CountedObj counters and makes
// kDocCard the current kind, then puts kDocNone back. TearDown runs after the test's local
// document is destroyed, so a CountedObj still counted there was leaked by the document or its
// pages.
struct DtpDocTest : ::testing::Test {
  void SetUp() override {
    CountedObj::live = 0;
    CountedObj::removed = 0;
    LoadUndoNames();
    g_nCurDocKind = kDocCard;
    g_nCurDocSubKind = 0;
  }
  void TearDown() override {
    g_nCurDocKind = kDocNone;
    EXPECT_EQ(CountedObj::live, 0);
  }
};

TEST_F(DtpDocTest, NewDocumentsAreEmptyCompoundFilesOfNoKind) {
  CDtpDocument doc;
  ASSERT_TRUE(doc.OnNewDocument());
  // The temporary compound file waits for the first item that needs it.
  EXPECT_EQ(doc.m_lpRootStg, nullptr);
  {
    COleClientItem item(&doc);
    EXPECT_NE(item.GetItemStorage(), nullptr);
    EXPECT_NE(doc.m_lpRootStg, nullptr);
  }
  EXPECT_EQ(doc.m_nKind, kDocNone);
  doc.CreatePagesForPrinter(FALSE);
  ASSERT_EQ(doc.GetPageCount(), 3);
  doc.GetPage(1)->AddObject(new CountedObj);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(static_cast<CDtpObj*>(doc.GetPage(1)->m_objects.GetHead())->m_pDocument,
            static_cast<CDtpDocBase*>(&doc));

  BOOL wasSet = FALSE;
  // Paper, version and read-only flag are moved off their defaults so that the second
  // OnNewDocument has something to reset. The paper width is the exception: 100 mm at 100 page
  // units an inch is 393.7, kept as 393.
  ASSERT_TRUE(doc.ApplyLabelPaper(100.0f, 200.0f, &wasSet));
  doc.m_wVersion = 0x0100;
  doc.m_bReadOnly = TRUE;
  ASSERT_TRUE(doc.OnNewDocument());
  EXPECT_EQ(doc.GetPageCount(), 0);
  EXPECT_EQ(CountedObj::live, 0);
  EXPECT_EQ(CountedObj::removed, 1);
  EXPECT_EQ(doc.m_wVersion, kDocVersion);
  EXPECT_FALSE(doc.m_bReadOnly);
  EXPECT_FALSE(doc.m_bLabelLayoutSet);
  EXPECT_EQ(doc.m_nPageWidth, 393);  // the paper stays for the next document

  CMemFile file;
  CArchive ar(&file, CArchive::store);
  ar.m_pDocument = &doc;
  EXPECT_EQ(CDtpDocBase::FromArchive(ar), static_cast<CDtpDocBase*>(&doc));
  ar.m_pDocument = nullptr;
  EXPECT_EQ(CDtpDocBase::FromArchive(ar), nullptr);
  // Abort closes the archive without flushing it to the file.
  ar.Abort();
}

TEST_F(DtpDocTest, CloseAsksToSaveThenLeavesAnEmptyDocument) {
  CDtpDocument doc;
  ASSERT_TRUE(doc.OnNewDocument());
  doc.CreatePagesForPrinter(FALSE);
  doc.GetPage(0)->AddObject(new CountedObj);
  doc.SetTitle("Birthday");

  testkit::DialogWatcher watcher([](const testkit::SeenDialog&) { return IDCANCEL; });
  EXPECT_TRUE(doc.OnCmdMsg(ID_FILE_CLOSE, CN_COMMAND, nullptr, nullptr));
  ASSERT_EQ(watcher.Seen().size(), 1u);
  EXPECT_EQ(watcher.Seen()[0].text, "Save changes to Birthday?");
  EXPECT_EQ(doc.GetPageCount(), 3);  // cancelled: nothing changed
  EXPECT_EQ(doc.m_nKind, kDocCard);

  // IDNO drops the changes and lets the close go on, where IDCANCEL stopped it. Seen accumulates,
  // so 2 here counts both questions, and a count still at 2 further down proves that no third one
  // was asked.
  watcher.SetAnswer([](const testkit::SeenDialog&) { return IDNO; });
  EXPECT_TRUE(doc.OnCmdMsg(ID_FILE_CLOSE, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(watcher.Seen().size(), 2u);
  EXPECT_EQ(doc.GetPageCount(), 0);
  EXPECT_EQ(doc.m_nKind, kDocNone);
  EXPECT_STREQ(doc.GetTitle(), "");
  EXPECT_FALSE(doc.CanChangeYearMonth());

  // An unchanged document closes without a question.
  doc.SetModifiedFlag(FALSE);
  EXPECT_TRUE(doc.OnCmdMsg(ID_FILE_CLOSE, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(watcher.Seen().size(), 2u);
}

}  // namespace
