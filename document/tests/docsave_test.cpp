// Opening and saving the document: the open rule by application mode, the
// read-only open of a file another program writes, Save that writes back only
// where it can, the name Save As proposes, which names export a picture, and
// failed saves that leave existing files as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "docsave.h"
#include "dtpdoc.h"
#include "fakes.h"
#include "imaging.h"
#include "testkit.h"

namespace {

// The document as the editor's application would drive it: a mode for the
// open rule and a Save As prompt that answers with a given name.
class CTestDoc : public CDtpDocument {
 public:
  int mode = -1;
  std::string answer;  // empty: the prompt is cancelled
  std::vector<std::string> prompts;
  int GetAppMode() override { return mode; }
  BOOL PromptSaveFileName(LPSTR lpszPath) override {
    prompts.push_back(lpszPath);
    if (answer.empty()) return FALSE;
    lstrcpynA(lpszPath, answer.c_str(), MAX_PATH);
    return TRUE;
  }
};

// An object whose record cannot be written: the disk is full.
struct FailingObj : CountedObj {
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL);
    CountedObj::Serialize(ar);
  }
};

class CEnableUI : public CCmdUI {
 public:
  explicit CEnableUI(UINT nID) { m_nID = nID; }
  void Enable(BOOL bOn) override {
    CCmdUI::Enable(bOn);
    enabled = bOn;
  }
  BOOL enabled = TRUE;
};

std::string Out(const char* name) { return testkit::JoinPath(testkit::TestOut(), name); }

// A document of a kind written to a file, with one object on its first page
// when it has one.
void WriteDocument(const std::string& path, int nKind, int nSubKind = 0) {
  CTestDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  g_nCurDocKind = nKind;
  g_nCurDocSubKind = nSubKind;
  doc.CreatePagesForPrinter(FALSE);
  doc.m_nKind = nKind;
  if (CDtpPage* pPage = doc.GetPage(0)) pPage->AddObject(new CountedObj(CRect(10, 10, 60, 60)));
  ASSERT_TRUE(doc.OnSaveDocument(path.c_str())) << path;
}

struct DocSaveTest : ::testing::Test {
  void SetUp() override {
    CountedObj::live = 0;
    LoadUndoNames();
  }
  void TearDown() override {
    g_nCurDocKind = kDocNone;
    g_nCurDocSubKind = 0;
    EXPECT_EQ(CountedObj::live, 0);
  }
};

TEST(OpenRule, KindsOpenInTheirOwnModeOrWhenNoModeIsSet) {
  // Modes -1 (none), 0 card, 1 calendar, 2 sticker, 3 poster.
  struct Case {
    int kind;
    bool opens[5];
  } cases[] = {
      {kDocNone, {false, false, false, false, false}},   {kDocPoster, {true, false, false, false, true}},
      {kDocCard, {true, true, false, false, false}},     {kDocStationery, {false, false, false, false, false}},
      {kDocEnvelope, {false, false, false, false, false}}, {kDocCalendar, {true, false, true, false, false}},
      {kDocBusinessCard, {false, false, false, false, false}}, {kDocSticker, {true, false, false, true, false}},
      {kDocTable, {false, false, false, false, false}},  {9, {false, false, false, false, false}},
      {-1, {false, false, false, false, false}},
  };
  for (const Case& c : cases)
    for (int mode = -1; mode <= 3; mode++)
      EXPECT_EQ(KindOpensInMode(c.kind, mode) != FALSE, c.opens[mode + 1]) << "kind " << c.kind << " mode " << mode;
  EXPECT_FALSE(KindOpensInMode(kDocCard, 4));  // a mode the editor does not have
}

TEST(SaveName, SaveAsProposesTheTitleUpToItsFirstSeparatorWithTheKindsExtension) {
  struct Case {
    const char* title;
    int kind;
    int result;
    const char* name;
  } cases[] = {
      {"Cardmain", kDocCard, kProposeName, "Cardmain.ETG"},
      {"My card#2", kDocCard, kProposeName, "My.ETG"},
      {"Sale#1", kDocPoster, kProposeName, "Sale.ETS"},
      {"2027%draft", kDocCalendar, kProposeName, "2027.ETC"},
      {"labels;old", kDocSticker, kProposeName, "labels.ETK"},
      {"a/b", kDocCard, kProposeName, "a.ETG"},
      {"a\\b", kDocCard, kProposeName, "a.ETG"},
      {" leading", kDocCard, kProposeName, ".ETG"},
      {"Old", kDocStationery, kProposeName, "Old.ETL"},
      {"Old", kDocTable, kProposeName, "Old.ETT"},
      {"Nothing", kDocNone, kProposeNothing, ""},
      {"Strange", 9, kProposeInvalidKind, ""},
  };
  for (const Case& c : cases) {
    CString name;
    EXPECT_EQ(ProposeSaveName(c.title, c.kind, name), c.result) << c.title;
    if (c.result == kProposeName) {
      EXPECT_STREQ(name, c.name) << c.title;
    }
  }
}

TEST(SaveName, TheLastThreeCharactersChooseThePicture) {
  struct Case {
    const char* name;
    int format;
  } cases[] = {
      {"C:\\out\\sheet.bmp", IMG_FORMAT_BMP}, {"sheet.BMP", IMG_FORMAT_BMP},   {"sheet.Jpg", IMG_FORMAT_JPEG},
      {"sheet.eps", IMG_FORMAT_EPS},          {"sheet.pcx", IMG_FORMAT_PCX},   {"sheet.tga", IMG_FORMAT_TGA},
      {"sheet.tif", IMG_FORMAT_TIFF},         {"sheet.tiff", 0},               {"sheet.jpeg", 0},
      {"MYBMP", IMG_FORMAT_BMP},              {"C:\\out\\cardjpg", IMG_FORMAT_JPEG}, {"bmp", IMG_FORMAT_BMP},
      {"C:\\pics.bmp\\card", 0},              {"card.bmp.ETG", 0},             {"sheet.", 0},
      {"sheet.gif", 0},                       {"x.b", 0},                      {"mp", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ExportFormatOfName(c.name), c.format) << c.name;
  // The table is searched for the exact upper-case extension.
  EXPECT_EQ(FindImageFormat("BMP"), 0);
  EXPECT_EQ(FindImageFormat("TIF"), 5);
  EXPECT_EQ(FindImageFormat("bmp"), 6);
  EXPECT_EQ(FindImageFormat(""), 6);
}

TEST_F(DocSaveTest, AKindTheModeDoesNotOpenFailsAndLeavesAnEmptyDocumentWithAStorage) {
  std::string card = Out("card.ETG"), sticker = Out("labels.ETK"), table = Out("table.ETT");
  WriteDocument(card, kDocCard);
  WriteDocument(sticker, kDocSticker);
  WriteDocument(table, kDocTable);

  testkit::DialogWatcher watcher;
  struct Case {
    const std::string& path;
    int mode;
    bool opens;
  } cases[] = {{card, 0, true}, {card, -1, true}, {card, 3, false}, {sticker, 0, false},
               {sticker, -1, true}, {sticker, 2, true}, {table, -1, false}, {table, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " in mode " + std::to_string(c.mode));
    CTestDoc doc;
    doc.mode = c.mode;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.OnOpenDocument(c.path.c_str()) != FALSE, c.opens);
    if (c.opens) {
      EXPECT_GT(doc.GetPageCount(), 0);
      EXPECT_FALSE(doc.IsModified());
      continue;
    }
    EXPECT_EQ(doc.GetPageCount(), 0);
    EXPECT_TRUE(doc.IsModified());  // emptied: the template makes it a new document
    // Something inserted now still has a storage to live in.
    COleClientItem item(&doc);
    EXPECT_NE(item.GetItemStorage(), nullptr);
  }
  // Documents nobody shows fail quietly.
  EXPECT_TRUE(watcher.Seen().empty());

  // One that is shown says so.
  CTestDoc shown;
  shown.m_bAutoDelete = FALSE;  // it lives on the stack
  shown.mode = 0;
  CShownView view;
  shown.AddView(&view);
  EXPECT_FALSE(shown.OnOpenDocument(sticker.c_str()));
  ASSERT_TRUE(watcher.WaitForCount(1, 20000));
  EXPECT_EQ(watcher.Seen()[0].text, "Failed to open document.");
  shown.RemoveView(&view);
}

// The other program: holds a file open for writing until told to let go.
TEST(DocHolder, HoldsTheFileForWriting) {
  std::string path = testkit::Env("DOCSAVE_HOLD");
  if (path.empty()) GTEST_SKIP() << "run by FileAnotherProgramWritesOpensReadOnly";
  HANDLE hFile = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
  testkit::WriteFile(path + ".held", "1");
  for (int i = 0; i < 1200 && !testkit::FileExists(path + ".release"); i++) Sleep(50);
  CloseHandle(hFile);
}

TEST_F(DocSaveTest, AFileAnotherProgramWritesOpensReadOnlyWithSaveDisabled) {
  if (!testkit::Env("DOCSAVE_HOLD").empty()) GTEST_SKIP();
  std::string path = Out("held.ETG");
  WriteDocument(path, kDocCard);
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  SetEnvironmentVariableA("DOCSAVE_HOLD", path.c_str());
  testkit::Process holder;
  ASSERT_TRUE(holder.Start(self, "--gtest_filter=DocHolder.*"));
  SetEnvironmentVariableA("DOCSAVE_HOLD", nullptr);
  for (int i = 0; i < 1200 && !testkit::FileExists(path + ".held"); i++) Sleep(50);
  ASSERT_TRUE(testkit::FileExists(path + ".held"));

  CTestDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
  doc.SetPathName(path.c_str(), FALSE);
  EXPECT_TRUE(doc.m_bReadOnly);
  EXPECT_EQ(doc.GetPageCount(), 3);
  CEnableUI save(ID_FILE_SAVE), saveAs(ID_FILE_SAVE_AS);
  EXPECT_TRUE(doc.OnCmdMsg(ID_FILE_SAVE, CN_UPDATE_COMMAND_UI, &save, nullptr));
  EXPECT_FALSE(save.enabled);
  doc.OnCmdMsg(ID_FILE_SAVE_AS, CN_UPDATE_COMMAND_UI, &saveAs, nullptr);
  EXPECT_TRUE(saveAs.enabled);

  // Save (as on leaving with changes) asks for a new name and writes there.
  std::string copy = Out("copy.ETG");
  doc.answer = copy;
  EXPECT_TRUE(doc.DoFileSave());
  ASSERT_EQ(doc.prompts.size(), 1u);
  EXPECT_EQ(doc.prompts[0], path);
  EXPECT_FALSE(doc.m_bReadOnly);
  EXPECT_STREQ(doc.GetPathName(), copy.c_str());

  testkit::WriteFile(path + ".release", "1");
  DWORD code = 1;
  EXPECT_TRUE(holder.WaitForExit(60000, &code));
  EXPECT_EQ(code, 0u);
}

TEST_F(DocSaveTest, SaveWritesBackOnlyToAFileThatExistsAndIsNotReadOnly) {
  std::string path = Out("back.ETG");
  WriteDocument(path, kDocCard);
  CTestDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
  doc.SetPathName(path.c_str(), FALSE);

  // Writable (and held by the document itself): in place, no question.
  doc.GetPage(0)->AddObject(new CountedObj(CRect(100, 100, 200, 200)));
  EXPECT_TRUE(doc.DoFileSave());
  EXPECT_TRUE(doc.prompts.empty());
  EXPECT_FALSE(doc.IsModified());

  // Read-only attribute: Save As, here cancelled.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(doc.DoFileSave());
  EXPECT_EQ(doc.prompts.size(), 1u);
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);

  // The file is gone: Save As with the old name proposed.
  CTestDoc other;
  ASSERT_TRUE(other.OnNewDocument());
  other.SetPathName(Out("gone.ETG").c_str(), FALSE);
  g_nCurDocKind = kDocCard;
  other.CreatePagesForPrinter(FALSE);
  EXPECT_FALSE(other.DoFileSave());
  ASSERT_EQ(other.prompts.size(), 1u);
  EXPECT_EQ(other.prompts[0], Out("gone.ETG"));

  // A name handed to the save decides as a typed one does: ending in a picture
  // type's letters, it gets a picture of the sheet, and the document keeps its
  // name.
  std::string named = Out("named.bmp");
  EXPECT_TRUE(other.DoSave(named.c_str(), TRUE));
  EXPECT_EQ(testkit::ReadFile(named).substr(0, 2), "BM");
  EXPECT_STREQ(other.GetPathName(), Out("gone.ETG").c_str());

  // After Close there is nothing to save and nothing is asked.
  CTestDoc closed;
  ASSERT_TRUE(closed.OnNewDocument());
  closed.SetTitle("");
  EXPECT_FALSE(closed.DoFileSave());
  EXPECT_FALSE(closed.DoSave(nullptr, TRUE));
  EXPECT_TRUE(closed.prompts.empty());

  // An untitled card proposes its title with the card extension.
  CTestDoc untitled;
  ASSERT_TRUE(untitled.OnNewDocument());
  untitled.SetTitle("My card#2");
  untitled.CreatePagesForPrinter(FALSE);
  EXPECT_FALSE(untitled.DoSave(nullptr, TRUE));
  ASSERT_EQ(untitled.prompts.size(), 1u);
  EXPECT_EQ(untitled.prompts[0], "My.ETG");
}

// The names in a folder, sorted.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE hFind = FindFirstFileA(testkit::JoinPath(folder, "*").c_str(), &found);
  if (hFind == INVALID_HANDLE_VALUE) return names;
  do {
    if (strcmp(found.cFileName, ".") != 0 && strcmp(found.cFileName, "..") != 0) names.push_back(found.cFileName);
  } while (FindNextFileA(hFind, &found));
  FindClose(hFind);
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(DocSaveTest, ASaveThatDoesNotFitOnTheDiskFailsAndLosesNothing) {
  const std::string disk = testkit::SmallDisk();
  if (disk.empty()) GTEST_SKIP() << "no small file system to fill (see tests/rig/smalldisk)";
  const std::string own = testkit::JoinPath(disk, "card.ETG");
  const std::string other = testkit::JoinPath(disk, "other.ETG");
  // A card of about 124 KB. With a few KB free the system's compound-file
  // code, writing to the disk, ended the program.
  const size_t kDescription = 124 * 1024;
  const struct {
    const char* what;
    DWORD free;
    bool backToItsFile;  // Save; else Save As over another card
  } cases[] = {
      {"Save, 4 KB free", 4096, true},
      {"Save As over another card, 4 KB free", 4096, false},
      {"Save, 64 KB free", 65536, true},
      {"Save As over another card, no room at all", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : Listing(disk))
      if (name != "small-disk") DeleteFileA(testkit::JoinPath(disk, name).c_str());
    WriteDocument(own, kDocCard);
    WriteDocument(other, kDocCard);
    const std::string ownBefore = testkit::ReadFile(own), otherBefore = testkit::ReadFile(other);
    {
      CTestDoc doc;
      ASSERT_TRUE(doc.OnNewDocument());
      ASSERT_TRUE(doc.OnOpenDocument(own.c_str()));
      doc.SetPathName(own.c_str(), FALSE);
      doc.m_strDescription = CString(std::string(kDescription, 'd').c_str());
      doc.SetModifiedFlag();
      doc.answer = other;
      const std::string filler = testkit::FillDisk(disk, c.free);
      ASSERT_FALSE(filler.empty());
      const std::vector<std::string> listed = Listing(disk);
      {
        testkit::DialogWatcher watcher;
        EXPECT_FALSE(c.backToItsFile ? doc.DoFileSave() : doc.DoSave(nullptr, TRUE));
        ASSERT_TRUE(watcher.WaitForCount(1, 20000));
        EXPECT_EQ(watcher.Seen()[0].text, "Failed to save document.");
      }
      // Both cards as they were, no temporary beside them, the document as it was.
      EXPECT_TRUE(testkit::ReadFile(own) == ownBefore) << "the card on disk changed";
      EXPECT_TRUE(testkit::ReadFile(other) == otherBefore) << "the other card changed";
      EXPECT_EQ(Listing(disk), listed);
      EXPECT_TRUE(doc.IsModified());
      EXPECT_STREQ(doc.GetPathName(), own.c_str());
      EXPECT_FALSE(doc.m_bReadOnly);
      EXPECT_NE(doc.m_lpRootStg, nullptr);

      // With room again the same document saves.
      ASSERT_TRUE(DeleteFileA(filler.c_str()));
      EXPECT_TRUE(c.backToItsFile ? doc.DoFileSave() : doc.DoSave(nullptr, TRUE));
      EXPECT_FALSE(doc.IsModified());
    }
    CTestDoc reader;
    ASSERT_TRUE(reader.OnNewDocument());
    ASSERT_TRUE(reader.OnOpenDocument((c.backToItsFile ? own : other).c_str()));
    EXPECT_EQ((size_t)reader.m_strDescription.GetLength(), kDescription);
  }
}

TEST_F(DocSaveTest, AFailedSaveLeavesTheFileItWasToReplaceAndCreatesNone) {
  std::string path = Out("existing.ETG");
  const std::string old = "the old file's bytes";
  ASSERT_TRUE(testkit::WriteFile(path, old));

  testkit::DialogWatcher watcher;
  CTestDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  g_nCurDocKind = kDocCard;
  doc.CreatePagesForPrinter(FALSE);
  doc.GetPage(0)->AddObject(new FailingObj);
  doc.answer = path;
  EXPECT_FALSE(doc.DoSave(nullptr, TRUE));
  EXPECT_EQ(testkit::ReadFile(path), old);
  EXPECT_STREQ(doc.GetPathName(), "");

  std::string fresh = Out("fresh.ETG");
  doc.answer = fresh;
  EXPECT_FALSE(doc.DoSave(nullptr, TRUE));
  EXPECT_FALSE(testkit::FileExists(fresh));

  // A sound document over a read-only file (Save As asked to replace it): the
  // file stays as it was, read-only (the system's move lets it through under
  // Wine run as root).
  std::string locked = Out("locked.ETG");
  WriteDocument(locked, kDocCard);
  const std::string lockedBytes = testkit::ReadFile(locked);
  ASSERT_TRUE(SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY));
  CTestDoc sound;
  ASSERT_TRUE(sound.OnNewDocument());
  sound.CreatePagesForPrinter(FALSE);
  sound.SetModifiedFlag();
  sound.answer = locked;
  EXPECT_FALSE(sound.DoSave(nullptr, TRUE));
  EXPECT_TRUE(testkit::ReadFile(locked) == lockedBytes) << "the read-only file changed";
  EXPECT_EQ(GetFileAttributesA(locked.c_str()) & FILE_ATTRIBUTE_READONLY, DWORD(FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(sound.IsModified());
  EXPECT_STREQ(sound.GetPathName(), "");
  SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);

  ASSERT_TRUE(watcher.WaitForCount(3, 20000));
  for (const testkit::SeenDialog& seen : watcher.Seen()) EXPECT_EQ(seen.text, "Failed to save document.");

  // Nothing else was left in the folder either.
  WIN32_FIND_DATAA found;
  HANDLE hFind = FindFirstFileA(Out("*.tmp").c_str(), &found);
  EXPECT_EQ(hFind, INVALID_HANDLE_VALUE);
  if (hFind != INVALID_HANDLE_VALUE) FindClose(hFind);
}

}  // namespace
