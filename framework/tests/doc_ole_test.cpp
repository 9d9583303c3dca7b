// Compound-file documents: the "Contents" stream (checked again by olefile after the
// run), the read-only fallback while another writer holds the file, a failed save
// back to the loaded file reverted, and a failed Save As over an existing file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testkit.h"
#include "wnd_testkit.h"

namespace {

// A document of one string and one number whose storing can be made to fail on demand. The switch
// is a plain member, so one document can fail a save and then succeed at the next.
class CCardDoc : public COleDocument {
 public:
  CString m_strText;
  int m_nValue = 0;
  bool m_bDiskFull = false;  // storing fails half-way, as on a full disk

  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << m_strText;
      // Thrown after the text has gone into the archive and before the number, so the save breaks
      // off with its data incomplete.
      if (m_bDiskFull) AfxThrowFileException(CFileException::diskFull);
      ar << m_nValue;
    } else {
      ar >> m_strText >> m_nValue;
    }
  }
  // Resets the data only; m_bDiskFull keeps whatever the test set.
  void DeleteContents() override {
    m_strText.Empty();
    m_nValue = 0;
  }
};

// The fields are filled after OnNewDocument, which in MFC calls DeleteContents and would blank
// them. m_bAutoDelete is off because the unique_ptr owns the document; closing it must not delete
// it too.
std::unique_ptr<CCardDoc> NewDoc(const char* text, int value) {
  auto pDoc = std::make_unique<CCardDoc>();
  pDoc->m_bAutoDelete = FALSE;
  EXPECT_TRUE(pDoc->OnNewDocument());
  pDoc->m_strText = text;
  pDoc->m_nValue = value;
  pDoc->SetModifiedFlag();
  return pDoc;
}

// Cuts at the last backslash: "C:\out\other.crd" gives "C:\out". A path without one comes back
// whole, since rfind then returns npos.
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('\\')); }


class CompoundDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AfxOleInit());
    CToyApp& app = TheApp();
    // Emptied for each test, so the comparisons with m_boxes count only the messages that test
    // caused.
    app.m_boxes.clear();
    app.m_bRecordBoxes = true;
  }
  void TearDown() override { TheApp().m_bRecordBoxes = false; }
  std::string Path(const char* name) { return testkit::JoinPath(testkit::TestOut(), name); }
};

TEST_F(CompoundDocument, SavedDocumentReadsBackAndStaysLockedAgainstWriters) {
  std::string path = Path("card.crd");  // the checker reads it with olefile
  auto pDoc = NewDoc("hello", 7);
  EXPECT_EQ(pDoc->m_lpRootStg, nullptr);  // no temporary storage until an item needs one
  ASSERT_TRUE(pDoc->DoSave(path.c_str()));
  EXPECT_FALSE(pDoc->IsModified());
  EXPECT_STREQ(pDoc->GetTitle(), "card.crd");
  // The open document keeps other writers out.
  HANDLE hWriter = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  // The attempt itself shares reading and writing, so a refusal can only come from how the
  // document holds the file.
  EXPECT_EQ(hWriter, INVALID_HANDLE_VALUE);
  if (hWriter != INVALID_HANDLE_VALUE) CloseHandle(hWriter);
  // Destroying the document lets go of the file; the reader below must get it with write access,
  // as its IsReadOnly check shows.
  pDoc.reset();

  CCardDoc reader;
  reader.m_bAutoDelete = FALSE;
  ASSERT_TRUE(reader.OnOpenDocument(path.c_str()));
  EXPECT_STREQ(reader.m_strText, "hello");
  EXPECT_EQ(reader.m_nValue, 7);
  EXPECT_FALSE(reader.IsReadOnly());
  EXPECT_FALSE(reader.IsModified());
  EXPECT_TRUE(TheApp().m_boxes.empty());
}

TEST_F(CompoundDocument, FileAnotherProgramWritesOpensReadOnly) {
  std::string path = Path("shared.crd");
  // The temporary document dies at the end of this statement, so its lock is gone before the
  // writer opens the file.
  ASSERT_TRUE(NewDoc("shared", 1)->DoSave(path.c_str()));
  HANDLE hWriter = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(hWriter, INVALID_HANDLE_VALUE);
  CCardDoc doc;
  doc.m_bAutoDelete = FALSE;
  EXPECT_TRUE(doc.OnOpenDocument(path.c_str()));
  EXPECT_TRUE(doc.IsReadOnly());
  EXPECT_STREQ(doc.m_strText, "shared");
  CloseHandle(hWriter);
}

TEST_F(CompoundDocument, FilesThatAreNotCompoundOrLackContentsDoNotOpen) {
  std::string plain = Path("plain.crd");
  ASSERT_TRUE(testkit::WriteFile(plain, "not a compound file"));
  std::string empty = Path("empty.crd");
  std::wstring wEmpty(empty.begin(), empty.end());
  IStorage* lpStorage = nullptr;
  // A valid compound file without a "Contents" stream. It is opened in direct mode, so no Commit
  // is needed, but exclusively, so it must be released before the document tries it.
  ASSERT_EQ(StgCreateDocfile(wEmpty.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &lpStorage),
            S_OK);
  lpStorage->Release();
  CCardDoc doc;
  doc.m_bAutoDelete = FALSE;
  EXPECT_FALSE(doc.OnOpenDocument(plain.c_str()));
  EXPECT_FALSE(doc.OnOpenDocument(Path("missing.crd").c_str()));
  EXPECT_FALSE(doc.OnOpenDocument(empty.c_str()));
  EXPECT_EQ(doc.m_lpRootStg, nullptr);
  // One message for each of the three failed opens.
  EXPECT_EQ(TheApp().m_boxes, (std::vector<std::string>(3, "Failed to open document.")));
}

TEST_F(CompoundDocument, FailedSavesLeaveTheFilesOnDiskAsTheyWere) {
  std::string loaded = Path("loaded.crd");
  std::string other = Path("other.crd");
  ASSERT_TRUE(NewDoc("first", 1)->DoSave(loaded.c_str()));
  ASSERT_TRUE(NewDoc("second", 2)->DoSave(other.c_str()));
  std::string loadedBytes = testkit::ReadFile(loaded);
  std::string otherBytes = testkit::ReadFile(other);
  ASSERT_FALSE(loadedBytes.empty());

  {
    CCardDoc doc;
    doc.m_bAutoDelete = FALSE;
    ASSERT_TRUE(doc.OnOpenDocument(loaded.c_str()));
    // OnOpenDocument in MFC leaves the path to its caller. Setting it makes the first save below
    // one back to the document's own file; FALSE keeps it off the recent file list.
    doc.SetPathName(loaded.c_str(), FALSE);
    doc.m_strText = "changed";
    doc.m_bDiskFull = true;
    EXPECT_FALSE(doc.OnSaveDocument(loaded.c_str()));  // back to the loaded file
    EXPECT_FALSE(doc.OnSaveDocument(other.c_str()));   // Save As over another file
    // The document still saves once the disk has room.
    doc.m_bDiskFull = false;
    EXPECT_TRUE(doc.OnSaveDocument(loaded.c_str()));
  }
  // Two failed saves give two messages; the third save succeeds and adds none.
  EXPECT_EQ(TheApp().m_boxes,
            (std::vector<std::string>{"Failed to save document.", "Failed to save document."}));
  EXPECT_EQ(testkit::ReadFile(other), otherBytes);
  EXPECT_EQ(CountTempFiles(FolderOf(other)), 0);
  // The saving document went out of scope above, so this one reads what reached the disk.
  CCardDoc reader;
  reader.m_bAutoDelete = FALSE;
  ASSERT_TRUE(reader.OnOpenDocument(loaded.c_str()));
  EXPECT_STREQ(reader.m_strText, "changed");
}

TEST_F(CompoundDocument, SaveOnAFullDiskLeavesTheFileItHoldsByteForByte) {
  const std::string disk = testkit::SmallDisk();
  if (disk.empty()) GTEST_SKIP() << "no small file system to fill (see tests/rig/smalldisk)";
  std::string path = testkit::JoinPath(disk, "card.crd");
  auto pDoc = NewDoc("first", 1);
  ASSERT_TRUE(pDoc->DoSave(path.c_str()));  // the document now holds that file
  const std::string before = testkit::ReadFile(path);
  ASSERT_FALSE(before.empty());
  // Contents that need many more sectors than the file has.
  pDoc->m_strText = CString(std::string(300000, 'x').c_str());
  pDoc->m_nValue = 2;
  pDoc->SetModifiedFlag();

  // Filled only after the first save, so that save has room and the larger one does not.
  const std::string filler = testkit::FillDisk(disk);
  ASSERT_FALSE(filler.empty());
  EXPECT_FALSE(pDoc->OnSaveDocument(path.c_str()));
  // Compared with == inside EXPECT_TRUE so that a failure prints the short message and not two
  // binary files.
  EXPECT_TRUE(testkit::ReadFile(path) == before) << "the file on disk changed";
  EXPECT_EQ(CountTempFiles(disk), 0);
  // A failed save must not clear the modified flag, or the user could close the document and lose
  // the changes.
  EXPECT_TRUE(pDoc->IsModified());

  // With room again the same document saves, and is still whole.
  ASSERT_TRUE(DeleteFileA(filler.c_str()));
  // Nothing is set again before this save, so it also shows that the failed one left the 300000
  // characters in memory intact.
  EXPECT_TRUE(pDoc->OnSaveDocument(path.c_str()));
  pDoc.reset();
  CCardDoc reader;
  reader.m_bAutoDelete = FALSE;
  ASSERT_TRUE(reader.OnOpenDocument(path.c_str()));
  EXPECT_EQ(reader.m_strText.GetLength(), 300000);
  EXPECT_EQ(reader.m_nValue, 2);
  EXPECT_EQ(TheApp().m_boxes, std::vector<std::string>{"Failed to save document."});
}

}  // namespace
