// The road into the editor: the list file another program hands over (its
// lines, lengths and paths), the select list of plain arguments, the placing
// of the handed picture, and File New and Open Template with the layout
// gallery answered by the test, inside the test program with the editor's
// frame and the installed Ready folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "appcore.h"
#include "calendar.h"
#include "calmonth.h"
#include "drawimage.h"
#include "drawtext.h"
#include "drawtitle.h"
#include "dtpapp.h"
#include "dtpdoc.h"
#include "layoutdlg.h"
#include "listfile.h"
#include "objdialogs.h"
#include "screenshot.h"
#include "testkit.h"
#include "view_harness.h"

namespace {

using viewharness::Editor;
using viewharness::TheApp;

// Names a path in the test output folder. The tests share that folder, so a file a test leaves
// there can still be present in a later run.
std::string Out(const std::string& name) { return testkit::JoinPath(testkit::TestOut(), name); }

// A 4 x 4 24-bit picture of one colour.
void WriteBmp(const std::string& path) {
  // The ASSERT returns from this helper alone, so after a failed write the calling test carries on
  // and fails at its own checks.
  ASSERT_TRUE(testkit::WriteFile(path, shot::BmpFile(4, 4, std::vector<DWORD>(16, 0x0000C8))));
}

// The installed Ready folder is where the gallery's layouts lie.
struct ReadyFolder {
  // The member initialiser saves the old folder before the body overwrites the global. The
  // trailing backslash is added because JoinPath's result ends at "Ready".
  ReadyFolder() : saved(g_strReadyDir) { g_strReadyDir = (testkit::JoinPath(testkit::InstallDir(), "Ready") + "\\").c_str(); }
  ~ReadyFolder() { g_strReadyDir = saved; }
  CString saved;
};

// The gallery answered by the test for the life of the object.
struct GalleryAnswer {
  // Editor makes its first document while it is being constructed, so a test has to create this
  // object before its Editor.
  explicit GalleryAnswer(std::function<INT_PTR(CLayoutDlg&)> answer) { TheApp().runGallery = answer; }
  ~GalleryAnswer() {
    // Puts back a plain IDOK answer, not the one that was set before. When one of these objects is
    // nested inside another, the outer answer is therefore gone once the inner object ends.
    // Replacing it also drops a lambda that holds references to the test's locals.
    TheApp().runGallery = [](CLayoutDlg&) { return (INT_PTR)IDOK; };
  }
};

// The lambda copies the two pointers, not the characters, so the strings passed in must outlive
// it. String literals do.
std::function<INT_PTR(CLayoutDlg&)> Choose(const char* category, const char* layout) {
  return [=](CLayoutDlg& gallery) {
    gallery.m_strCategory = category;
    gallery.m_strTemplate = layout;
    return (INT_PTR)IDOK;
  };
}

// A Year/Month dialog that takes what it is offered (this month when nothing).
struct TodayDialogs : CObjectDialogs {
  BOOL EditText(CWnd*, TextDialogData&) override { return FALSE; }
  BOOL EditCaption(CWnd*, CaptionDialogData&) override { return FALSE; }
  BOOL AskYearMonth(CWnd*, YearMonthDialogData& data) override {
    asked++;
    SYSTEMTIME today;
    GetLocalTime(&today);
    // A negative year or month means the caller has nothing to offer. Months count from 0 here
    // while SYSTEMTIME counts from 1, so February arrives as wMonth 2 and is stored as 1.
    if (data.nYear < 0) data.nYear = today.wYear;
    if (data.nMonth < 0) data.nMonth = today.wMonth - 1;
    // A set year overrides whatever was offered, and month is then taken as it stands, from 0:
    // 2027 with 1 is February 2027.
    if (year > 0) data.nYear = year, data.nMonth = month;
    return TRUE;
  }
  // Counts the calls, so a test can tell a layout that asked for its month from one that was
  // restored without asking.
  int asked = 0;
  int year = 0, month = 0;  // the user's choice, when set
};

// Hands a picture over for the life of the object. Emptying the string at the end keeps the
// picture out of the documents of later tests.
struct PendingPicture {
  explicit PendingPicture(const CString& path) { TheApp().m_strListImage = path; }
  ~PendingPicture() { TheApp().m_strListImage.Empty(); }
};

// Collects the page's objects of type T, or of a class derived from it, in list order; tests index
// the result, so that order matters. The page keeps the objects, and the pointers are good only
// until it is laid out again.
template <class T>
std::vector<T*> ObjectsOf(CDtpPage* page) {
  std::vector<T*> found;
  for (POSITION p = page->m_objects.GetHeadPosition(); p != nullptr;)
    if (T* obj = dynamic_cast<T*>(static_cast<CDtpObj*>(page->m_objects.GetNext(p)))) found.push_back(obj);
  return found;
}

TEST(ListFile, TheFirstExistingPictureOfTheLines) {
  const std::string dir = Out("lists");
  CreateDirectoryA(dir.c_str(), nullptr);
  CreateDirectoryA((dir + "\\rel").c_str(), nullptr);
  const std::string a = dir + "\\a.bmp", b = dir + "\\rel\\b.bmp";
  WriteBmp(a);
  WriteBmp(b);
  const std::string missing = dir + "\\missing.bmp";
  // A path of exactly 258 characters: its line is the longest there may be.
  std::string longest = dir + "\\" + std::string(250 - dir.size(), 'n') + ".bmp";
  // The folder, a backslash, the n's and ".bmp" come to 255 characters whatever the folder's
  // length, as long as that is at most 250. Padding with three x's gives 258, and the leading "!"
  // makes a line of 259.
  longest.resize(258, 'x');
  WriteBmp(longest);
  ASSERT_EQ(longest.size(), 258u);
  // Ends in a backslash because the leading ".\" of a list line is replaced by this folder:
  // ".\rel\b.bmp" must come back as exactly the path in b.
  const CString progDir = (dir + "\\").c_str();

  // In the long-line cases "!" and 258 z's fill the first piece of 259, so the next piece begins
  // at the second "!" and names a, ahead of b on the following line. With 600 z's the pieces hold
  // 259, 259 and 83 characters, and the search goes on to b.
  struct Case {
    const char* name;
    std::string content;
    bool found;
    std::string picture;
  } cases[] = {
      {"as the launcher writes it", "[TalvoShuttle]\r\n!" + a + "\r\n", true, a},
      {"a missing picture, then one", "[TalvoShuttle]\r\n!" + missing + "\r\n!" + a + "\r\n", true, a},
      {"relative to the program", "[TalvoShuttle]\r\n!.\\rel\\b.bmp\r\n", true, b},
      {"other lines are skipped", "a.bmp\r\n\r\n" + a + "\r\n!" + b, true, b},
      {"a folder is no picture", "!" + dir + "\r\n!" + a + "\r\n", true, a},
      {"the longest line", "!" + longest + "\r\n", true, longest},
      // Longer lines are read in pieces of 259 characters, each a line.
      {"the first piece of a longer line", "!" + longest + "y\r\n", true, longest},
      {"the rest of a long line is a line of its own",
       "!" + std::string(258, 'z') + "!" + a + "\r\n!" + b + "\r\n", true, a},
      {"pieces that name nothing", "!" + std::string(600, 'z') + "\r\n!" + b + "\r\n", true, b},
      {"nothing that exists", "[TalvoShuttle]\r\n!" + missing + "\r\n!.\r\n!.\\\r\n", false, ""},
      {"empty", "", false, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string list = dir + "\\list" + std::to_string(n++) + ".lst";
    ASSERT_TRUE(testkit::WriteFile(list, c.content));
    // A marker value: when nothing is found, the output string must be left as the caller had it.
    CString picture = "unchanged";
    EXPECT_EQ(ReadImageListFile(list.c_str(), progDir, picture) != FALSE, c.found);
    EXPECT_STREQ(picture, c.found ? c.picture.c_str() : "unchanged");
  }
  CString picture = "unchanged";
  EXPECT_FALSE(ReadImageListFile((dir + "\\none.lst").c_str(), progDir, picture));
  EXPECT_FALSE(ReadImageListFile("", progDir, picture));
  EXPECT_STREQ(picture, "unchanged");
}

TEST(ListFile, ExistenceOfLongPathsAndTheSelectList) {
  const std::string dir = Out("select");
  CreateDirectoryA(dir.c_str(), nullptr);
  // A file deeper than the ANSI calls reach.
  std::wstring deep = L"\\\\?\\" + std::wstring(dir.begin(), dir.end());
  std::string deepAnsi = dir;
  // Three levels of 101 characters each go past the 260 of MAX_PATH. They are made one at a time
  // because CreateDirectoryW creates just the last part of a path. Its result is not checked,
  // since the folders may remain from an earlier run; the CreateFileW below shows whether they
  // exist.
  for (int i = 0; i < 3; i++) {
    deep += L"\\" + std::wstring(100, L'd');
    deepAnsi += "\\" + std::string(100, 'd');
    CreateDirectoryW(deep.c_str(), nullptr);
  }
  HANDLE h = CreateFileW((deep + L"\\p.bmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE(IsExistingFile((deepAnsi + "\\p.bmp").c_str()));
  EXPECT_FALSE(IsExistingFile((deepAnsi + "\\q.bmp").c_str()));
  EXPECT_FALSE(IsExistingFile(deepAnsi.c_str()));  // a folder
  EXPECT_FALSE(IsExistingFile(""));
  EXPECT_FALSE(IsExistingFile(nullptr));

  const std::string a = dir + "\\A.BMP", b = dir + "\\B.BMP";
  WriteBmp(a);
  WriteBmp(b);
  const CString progDir = (dir + "\\").c_str();
  CString line = (a + " " + dir + "\\MISSING.BMP " + b).c_str();
  // The result counts the pictures written, so the missing one in the middle is left out and does
  // not end the scan.
  EXPECT_EQ(WriteSelectList(line, progDir), 2);
  EXPECT_EQ(testkit::ReadFile(dir + "\\select.lst"), "!" + a + "\r\n!" + b + "\r\n");
  // select.lst still exists from the call above, so this checks that a run without pictures
  // removes the old list as well as writing none.
  EXPECT_EQ(WriteSelectList((dir + "\\MISSING.BMP").c_str(), progDir), 0);
  EXPECT_FALSE(IsExistingFile((dir + "\\select.lst").c_str()));  // no list without pictures
}

TEST(ListFile, ThePictureGoesIntoTheFirstPictureFrame) {
  const std::string picture = Out("placed.bmp");
  WriteBmp(picture);
  // The smallest document core that PlaceListPicture can work on, with no view or frame window
  // behind it.
  struct Doc : CDtpDocCore {
    const void* GetArchiveDocument() const override { return this; }
    void MarkModified() override {}
    void UpdateViews(LPARAM, CObject*) override {}
    void DropFromSelections(CDtpObj*) override {}
  } doc;
  EXPECT_FALSE(PlaceListPicture(&doc, picture.c_str()));  // no page
  auto* page = new CDtpPage(800, 600, CPoint(0, 0), FALSE);
  page->m_pDocument = &doc;
  doc.m_pages.AddTail(page);
  // Appends a frame of the given kind to the page. The order of these calls decides which frame
  // counts as the first.
  auto frame = [&](int kind) {
    const CRect rect(10, 10, 200, 200);
    auto* image = new CDrawImage(&rect, FALSE, 0);
    image->m_nFrameKind = kind;
    page->AddObject(image);
    return image;
  };
  CDrawImage* backdrop = frame(kFrameBackdrop);
  CDrawImage* pageFrame = frame(kFramePageFrame);
  EXPECT_FALSE(PlaceListPicture(&doc, picture.c_str()));  // backdrops and page frames only
  EXPECT_TRUE(backdrop->m_strName.IsEmpty());
  CDrawImage* clipArt = frame(0);
  CDrawImage* photo = frame(kFrameImport);
  // A picture that does not exist must leave the frame as it was, its kind included.
  EXPECT_FALSE(PlaceListPicture(&doc, Out("not-there.bmp").c_str()));
  EXPECT_EQ(clipArt->m_nFrameKind, 0);
  EXPECT_TRUE(PlaceListPicture(&doc, picture.c_str()));
  // The clip art frame comes before the photo frame, so it takes the picture and changes from kind
  // 0 to an import frame. The later frame stays empty.
  EXPECT_EQ(clipArt->m_nFrameKind, kFrameImport);
  EXPECT_STREQ(clipArt->m_strName, picture.c_str());
  EXPECT_TRUE(photo->m_strName.IsEmpty());
  EXPECT_TRUE(pageFrame->m_strName.IsEmpty());
}

TEST(NewDocument, ACancelledGalleryLeavesAnEmptyDocument) {
  GalleryAnswer cancel([](CLayoutDlg&) { return (INT_PTR)IDCANCEL; });
  const std::string picture = Out("kept.bmp");
  WriteBmp(picture);
  PendingPicture pending(picture.c_str());
  Editor editor(kModeCard);
  ASSERT_NE(editor.doc, nullptr);
  EXPECT_EQ(editor.doc->m_nKind, 0);
  EXPECT_EQ(editor.doc->GetPageCount(), 0);
  // Cancelling does not use the picture up; it waits for the next document that has a layout.
  EXPECT_STREQ(TheApp().m_strListImage, picture.c_str());  // still pending
}

TEST(NewDocument, ACalendarLayoutShowsThisMonth) {
  ReadyFolder ready;
  TodayDialogs dialogs;
  // Must be set before the Editor, whose first document already asks for the month. It is cleared
  // right after, ahead of the ASSERTs, so an early return cannot leave the global pointing at a
  // dead local.
  SetObjectDialogs(&dialogs);
  GalleryAnswer answer(Choose("CAL_002", "MONTHLY.ETC"));
  Editor editor(kModeCalendar);
  SetObjectDialogs(nullptr);
  ASSERT_NE(editor.doc, nullptr);
  CDtpDocument* doc = editor.doc;
  EXPECT_EQ(doc->m_nKind, kDocCalendar);
  EXPECT_EQ(g_nCurDocKind, kDocCalendar);
  ASSERT_EQ(doc->GetPageCount(), 1);
  EXPECT_EQ(dialogs.asked, 1);
  SYSTEMTIME today;
  GetLocalTime(&today);
  EXPECT_EQ(doc->m_nCalendarYear, today.wYear);
  // The document counts months from 0, while GetDaysInMonth and FormatMonth below take them from
  // 1.
  EXPECT_EQ(doc->m_nCalendarMonth, today.wMonth - 1);
  CDtpPage* page = doc->GetPage(0);
  int numbers = 0;
  // Texts of kind 4 are the day numbers, one for each day; the comparison adds 1 for each match.
  for (CDrawText* text : ObjectsOf<CDrawText>(page)) numbers += text->m_nKind == 4;
  EXPECT_EQ(numbers, GetDaysInMonth(today.wYear, today.wMonth));
  std::vector<CDrawTitle*> captions = ObjectsOf<CDrawTitle>(page);
  ASSERT_EQ(captions.size(), 2u);
  char year[8];
  wsprintfA(year, "%d", today.wYear);
  EXPECT_STREQ(captions[0]->m_strText, year);
  EXPECT_STREQ(captions[1]->m_strText, FormatMonth(today.wMonth, 2));
  // A new document: nothing to save, nothing to undo.
  EXPECT_FALSE(doc->IsModified());
  EXPECT_FALSE(doc->m_undo.CanUndo());
  EXPECT_STREQ(doc->m_strTemplate, "MONTHLY.ETC");

  // Open Template offers the layout the document came from; Cancel keeps it.
  CString presetCategory, presetLayout;
  {
    GalleryAnswer look([&](CLayoutDlg& gallery) {
      presetCategory = gallery.m_strCategory;
      presetLayout = gallery.m_strTemplate;
      return (INT_PTR)IDCANCEL;
    });
    // The inner answer cancels, so this call just records what the gallery was preset with.
    TheApp().OnFileOpenTemplate();
  }
  EXPECT_STREQ(presetCategory, "CAL_002");
  EXPECT_STREQ(presetLayout, "MONTHLY.ETC");
  EXPECT_EQ(editor.doc->GetPageCount(), 1);
  // Two texts for each day and seven more: a month of 31 days has 69. The same total after Cancel
  // shows that the page was kept.
  EXPECT_EQ((int)ObjectsOf<CDrawText>(editor.doc->GetPage(0)).size(), numbers * 2 + 7);

  // Year/Month from the menu lays February 2027 out; Undo brings this month back.
  SetObjectDialogs(&dialogs);
  dialogs.year = 2027;
  dialogs.month = 1;
  // SendMessage returns after the command has run, so the new layout can be checked at once.
  editor.frame->SendMessage(WM_COMMAND, ID_YEAR_MONTH);
  // Fetches the page and its objects anew on each call, because both the new layout and Undo
  // change what is on it.
  auto dayNumbers = [&] {
    int n = 0;
    for (CDrawText* text : ObjectsOf<CDrawText>(editor.doc->GetPage(0))) n += text->m_nKind == 4;
    return n;
  };
  EXPECT_EQ(dialogs.asked, 2);
  EXPECT_EQ(dayNumbers(), 28);
  EXPECT_STREQ(ObjectsOf<CDrawTitle>(editor.doc->GetPage(0))[1]->m_strText, "February");
  EXPECT_TRUE(editor.doc->IsModified());
  ASSERT_TRUE(editor.doc->m_undo.Undo());
  // Undo restores the old month from its record, without asking for a month again.
  EXPECT_EQ(dialogs.asked, 2);
  EXPECT_EQ(dayNumbers(), numbers);
  SetObjectDialogs(nullptr);
}

TEST(NewDocument, TheHandedPictureGoesIntoEveryLaterDocument) {
  ReadyFolder ready;
  const std::string picture = Out("handed.bmp");
  WriteBmp(picture);
  GalleryAnswer answer(Choose("CARD_001", "PARTY.ETG"));
  Editor editor(kModeCard);
  ASSERT_NE(editor.doc, nullptr);
  // The party card's page 0: a backdrop, then the frame the picture goes into.
  auto handedFrame = [&](CDtpDocument* doc) -> CDrawImage* {
    // Returns null unless the page has exactly two images with the backdrop first, so a changed
    // layout fails the ASSERTs instead of checking the wrong frame.
    std::vector<CDrawImage*> images = ObjectsOf<CDrawImage>(doc->GetPage(0));
    return images.size() == 2 && images[0]->m_nFrameKind == kFrameBackdrop ? images[1] : nullptr;
  };
  ASSERT_NE(handedFrame(editor.doc), nullptr);
  EXPECT_TRUE(handedFrame(editor.doc)->m_strName.IsEmpty());
  // A card saved before anything was handed over.
  const std::string saved = Out("unhanded.etg");
  // Saved before the picture is handed over, so the frame in the file is empty and a picture seen
  // after opening it can only have been placed then.
  ASSERT_TRUE(editor.doc->OnSaveDocument(saved.c_str()));
  const std::string savedBytes = testkit::ReadFile(saved);

  PendingPicture pending(picture.c_str());
  // Two rounds, because a picture used up by the first new document would still pass a single one.
  for (int n = 1; n <= 2; n++) {
    SCOPED_TRACE(n);
    // With the flag cleared, File New has no changes to ask about saving.
    editor.doc->SetModifiedFlag(FALSE);
    TheApp().OnFileNew();
    CDrawImage* frame = handedFrame(editor.doc);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_nFrameKind, kFrameImport);
    EXPECT_STREQ(frame->m_strName, picture.c_str());
    EXPECT_FALSE(editor.doc->IsModified());
    EXPECT_STREQ(TheApp().m_strListImage, picture.c_str());  // still pending
  }

  // An opened card shows it too, without becoming a change of its file.
  editor.doc->SetModifiedFlag(FALSE);
  auto* opened = dynamic_cast<CDtpDocument*>(TheApp().OpenDocumentFile(saved.c_str()));
  ASSERT_NE(opened, nullptr);
  CDrawImage* frame = handedFrame(opened);
  ASSERT_NE(frame, nullptr);
  EXPECT_STREQ(frame->m_strName, picture.c_str());
  EXPECT_FALSE(opened->IsModified());
  // The picture is placed in the open document alone; the file on disk keeps its bytes.
  EXPECT_EQ(testkit::ReadFile(saved), savedBytes);
}

}  // namespace
