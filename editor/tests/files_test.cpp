// The editor's document file dialogs and picture export, inside the test
// program with the editor's frame: Save As proposing the title with the kind's
// type and extension, keeping the name free of an extension when the type
// changes, exporting the sheet for picture names (check_files.py reads the
// pictures with Pillow), a failed export leaving the old file; the Open dialog
// listing the kind's files and showing the selected document's first page.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>

#include <functional>
#include <string>
#include <vector>

#include "appcore.h"
#include "docsave.h"
#include "drawrect.h"
#include "dtpapp.h"
#include "dtpdoc.h"
#include "dtppreview.h"
#include "dtpview.h"
#include "fileprint_res.h"
#include "mainfrm.h"
#include "testkit.h"
#include "view_harness.h"

namespace {

using viewharness::Editor;
using viewharness::PumpIdle;
using viewharness::TheApp;

std::string Out(const std::string& name) { return testkit::JoinPath(testkit::TestOut(), name); }

std::string Text(HWND hWnd) {
  char sz[MAX_PATH] = "";
  GetWindowTextA(hWnd, sz, MAX_PATH);
  return sz;
}

// The name field of a file dialog: a combo box or an edit, as the dialog has it.
HWND NameField(HWND hDlg) {
  HWND hField = GetDlgItem(hDlg, cmb13);
  return hField != nullptr ? hField : GetDlgItem(hDlg, edt1);
}

// The hook's child dialog (where the editor's template lies) of a file dialog.
HWND ChildOf(HWND hDlg) {
  for (HWND hChild = GetWindow(hDlg, GW_CHILD); hChild != nullptr; hChild = GetWindow(hChild, GW_HWNDNEXT))
    if (testkit::WindowClass(hChild) == "#32770") return hChild;
  return nullptr;
}

// The file list of a file dialog.
HWND FileList(HWND hDlg) {
  HWND hView = FindWindowExA(hDlg, nullptr, "SHELLDLL_DefView", nullptr);
  return hView != nullptr ? FindWindowExA(hView, nullptr, "SysListView32", nullptr) : nullptr;
}

std::vector<std::string> ListedNames(HWND hList) {
  std::vector<std::string> names;
  int count = (int)SendMessageA(hList, LVM_GETITEMCOUNT, 0, 0);
  for (int i = 0; i < count; i++) {
    char sz[MAX_PATH] = "";
    LVITEMA item = {};
    item.iSubItem = 0;
    item.pszText = sz;
    item.cchTextMax = MAX_PATH;
    SendMessageA(hList, LVM_GETITEMTEXTA, i, (LPARAM)&item);
    names.push_back(sz);
  }
  return names;
}

// Selects the list entry whose text starts with `name`, as a click would.
bool SelectListed(HWND hList, const std::string& name) {
  std::vector<std::string> names = ListedNames(hList);
  for (size_t i = 0; i < names.size(); i++) {
    if (names[i].compare(0, name.size(), name) != 0) continue;
    LVITEMA clear = {};
    clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(hList, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&clear);
    LVITEMA item = {};
    item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(hList, LVM_SETITEMSTATE, i, (LPARAM)&item);
    return true;
  }
  return false;
}

// Waits (from the watcher's thread) until the list shows at least `count` entries.
HWND WaitForList(HWND hDlg, size_t count) {
  for (int i = 0; i < 400; i++) {
    HWND hList = FileList(hDlg);
    if (hList != nullptr && ListedNames(hList).size() >= count) return hList;
    Sleep(25);
  }
  return FileList(hDlg);
}

// Runs a command of the editor while `script` handles the file dialog (from
// the watcher's thread; it returns the button to press). Other boxes are
// recorded and answered with OK.
std::vector<testkit::SeenDialog> RunFileDialog(Editor& editor, UINT nCommand,
                                               const std::function<int(HWND)>& script) {
  HWND hFileDialog = nullptr;
  testkit::DialogWatcher watcher([&](const testkit::SeenDialog& d) {
    if (hFileDialog == nullptr && NameField(d.hwnd) != nullptr && ChildOf(d.hwnd) != nullptr) {
      hFileDialog = d.hwnd;
      return script(d.hwnd);
    }
    return IDOK;
  });
  editor.frame->SendMessage(WM_COMMAND, nCommand);
  PumpIdle(30);
  EXPECT_NE(hFileDialog, nullptr);
  std::vector<testkit::SeenDialog> seen;
  for (const testkit::SeenDialog& d : watcher.Seen())
    if (d.hwnd != hFileDialog) seen.push_back(d);
  return seen;
}

void AddMark(CDtpPage* pPage, const CRect& rect, COLORREF colour) {
  auto* pRect = new CDrawRect(&rect, kShapeRectangle, 0, 0, 0.0f);
  pRect->m_lineStyle.nPenStyle = kPenNull;
  pRect->m_fillStyle.nBrushStyle = kBrushSolid;
  pRect->m_fillStyle.crBack = colour;
  pRect->m_fillStyle.nDrawMode = kDrawModeNormal;
  pPage->AddObject(pRect);
}

struct FilesTest : ::testing::Test {
  void SetUp() override { TheApp().m_strProjectsDir = testkit::TestOut().c_str(); }
};

TEST_F(FilesTest, SaveAsProposesTheTitleWithTheKindsTypeAndAddsItsExtension) {
  Editor editor(kModeCard);
  ASSERT_NE(editor.view, nullptr);
  std::string proposed, filter, afterTypeChange;
  RunFileDialog(editor, ID_FILE_SAVE_AS, [&](HWND hDlg) {
    proposed = Text(NameField(hDlg));
    filter = Text(GetDlgItem(hDlg, cmb1));
    // A name with the card extension, then the type chosen again: the name
    // loses its extension, so the type's own is added.
    SetWindowTextA(NameField(hDlg), "party.ETG");
    HWND hChild = ChildOf(hDlg);
    NMHDR notify = {hDlg, 0, (UINT)CDN_TYPECHANGE};
    SendMessageA(hChild, WM_NOTIFY, 0, (LPARAM)&notify);
    afterTypeChange = Text(NameField(hDlg));
    SetWindowTextA(NameField(hDlg), "birthday");
    return IDOK;
  });
  EXPECT_EQ(proposed, "Cardmain.ETG");
  EXPECT_EQ(filter, "Cards (*.etg)");
  EXPECT_EQ(afterTypeChange, "party");
  // A bare name gets the card extension; the document takes the file's name.
  EXPECT_TRUE(testkit::FileExists(Out("birthday.ETG")));
  EXPECT_EQ(editor.doc->GetPathName().CompareNoCase(Out("birthday.ETG").c_str()), 0) << editor.doc->GetPathName();
  EXPECT_FALSE(editor.doc->IsModified());
}

TEST_F(FilesTest, PictureNamesExportTheSheetAndLeaveTheDocumentAsItWas) {
  Editor editor(kModeCard);
  ASSERT_NE(editor.view, nullptr);
  // A red mark one inch in on the inside page (at its place on the sheet).
  CDtpPage* pInside = editor.doc->GetPage(1);
  AddMark(pInside, CRect(100, 100, 200, 150), RGB(255, 0, 0));
  editor.doc->SetModifiedFlag(TRUE);
  for (const char* name : {"sheet.bmp", "sheet.jpg"}) {
    RunFileDialog(editor, ID_FILE_SAVE_AS, [&](HWND hDlg) {
      SetWindowTextA(NameField(hDlg), name);
      return IDOK;
    });
    EXPECT_TRUE(testkit::FileExists(Out(name))) << name;
  }
  // A name handed to the save decides the same way, by its last three
  // letters: MYBMP needs no dot to be a BMP of the sheet.
  DeleteFileA(Out("MYBMP").c_str());
  EXPECT_TRUE(editor.doc->DoSave(Out("MYBMP").c_str(), TRUE));
  EXPECT_EQ(testkit::ReadFile(Out("MYBMP")).substr(0, 2), "BM");
  EXPECT_STREQ(editor.doc->GetPathName(), "");
  EXPECT_STREQ(editor.doc->GetTitle(), "Cardmain");
  EXPECT_TRUE(editor.doc->IsModified());
  // The other picture formats, by their extensions.
  for (const char* name : {"sheet.pcx", "sheet.tga", "sheet.tif", "sheet.eps"})
    EXPECT_TRUE(editor.doc->SaveAsImage(Out(name).c_str(), ExportFormatOfName(name))) << name;

  // The layout gallery's preview: page 0 in at most 120 x 120 pixels.
  EXPECT_TRUE(editor.doc->SavePreviewBitmap(Out("preview.bmp").c_str()));

  // An export that fails leaves the file it was to replace, and says why.
  const std::string old = "an older picture";
  ASSERT_TRUE(testkit::WriteFile(Out("old.bmp"), old));
  TheApp().WriteProfileInt("SaveBitmap", "BitsPerPixel", 7);
  std::vector<testkit::SeenDialog> seen = RunFileDialog(editor, ID_FILE_SAVE_AS, [&](HWND hDlg) {
    SetWindowTextA(NameField(hDlg), "old.bmp");
    return IDOK;
  });
  TheApp().WriteProfileString("SaveBitmap", "BitsPerPixel", nullptr);
  EXPECT_EQ(testkit::ReadFile(Out("old.bmp")), old);
  bool told = false;
  for (const testkit::SeenDialog& d : seen) told = told || d.text == "Invalid bits/pixel!";
  EXPECT_TRUE(told);

  // A landscape first page exports a landscape picture.
  g_nCurDocKind = kDocPoster;
  g_nCurDocSubKind = 1;
  editor.doc->DeletePages();
  editor.doc->CreatePagesForPrinter(FALSE);
  g_nCurDocSubKind = 0;
  ASSERT_GT(editor.doc->GetPage(0)->m_nWidth, editor.doc->GetPage(0)->m_nHeight);
  EXPECT_TRUE(editor.doc->SaveAsImage(Out("wide.bmp").c_str(), 6));
}

TEST_F(FilesTest, SavingADocumentWhoseNameEndsInAPictureTypeNeverOverwritesIt) {
  // A card file named like a picture: Save hands its own name to the save,
  // which exports for such a name. The document's file is held open, so the
  // picture cannot take its place: the save fails, says so, and the card file
  // stays as it was.
  const std::string path = Out("CARDBMP");
  std::string kept;
  {
    Editor editor(kModeCard);
    ASSERT_NE(editor.view, nullptr);
    AddMark(editor.doc->GetPage(0), CRect(10, 10, 60, 60), RGB(0, 0, 255));
    ASSERT_TRUE(editor.doc->OnSaveDocument(path.c_str()));
  }
  kept = testkit::ReadFile(path);
  ASSERT_FALSE(kept.empty());
  {
    Editor editor(kModeCard);
    ASSERT_NE(editor.view, nullptr);
    editor.doc->SetModifiedFlag(FALSE);
    auto* opened = dynamic_cast<CDtpDocument*>(TheApp().OpenDocumentFile(path.c_str()));
    ASSERT_NE(opened, nullptr);
    opened->SetModifiedFlag(TRUE);
    testkit::DialogWatcher watcher;
    EXPECT_FALSE(opened->DoFileSave());
    EXPECT_EQ(watcher.Seen().size(), 1u);
    EXPECT_TRUE(opened->IsModified());
  }
  EXPECT_EQ(testkit::ReadFile(path), kept);
}

TEST_F(FilesTest, OpenListsTheKindsFilesAndPreviewsTheSelectedFirstPage) {
  // Two cards (turned and upright) and a calendar, written by the editor, in a
  // folder of their own.
  const std::string folder = Out("open");
  CreateDirectoryA(folder.c_str(), nullptr);
  TheApp().m_strProjectsDir = folder.c_str();
  auto In = [&](const char* name) { return testkit::JoinPath(folder, name); };
  struct Made {
    const char* name;
    int kind, subKind;
  } made[] = {{"wide.ETG", kDocCard, 2}, {"tall.ETG", kDocCard, 0}, {"year.ETC", kDocCalendar, 0}};
  for (const Made& m : made) {
    CDtpDocument doc;
    doc.m_bAutoDelete = FALSE;
    ASSERT_TRUE(doc.OnNewDocument());
    g_nCurDocKind = m.kind;
    g_nCurDocSubKind = m.subKind;
    doc.CreatePagesForPrinter(FALSE);
    AddMark(doc.GetPage(0), CRect(20, 20, 120, 80), RGB(0, 0, 255));
    ASSERT_TRUE(doc.OnSaveDocument(In(m.name).c_str()));
  }
  g_nCurDocSubKind = 0;

  Editor editor(kModeCard);
  ASSERT_NE(editor.view, nullptr);
  std::vector<std::string> listed;
  std::string filter;
  RECT frame = {}, wide = {}, tall = {};
  bool previewed = false;
  RunFileDialog(editor, ID_FILE_OPEN, [&](HWND hDlg) {
    filter = Text(GetDlgItem(hDlg, cmb1));
    HWND hList = WaitForList(hDlg, 2);
    listed = ListedNames(hList);
    HWND hChild = ChildOf(hDlg);
    HWND hPane = GetDlgItem(hChild, AFX_IDW_PANE_FIRST);
    GetWindowRect(GetDlgItem(hChild, IDC_FILE_PREVIEW_FRAME), &frame);
    if (SelectListed(hList, "wide")) GetWindowRect(hPane, &wide);
    if (SelectListed(hList, "tall")) GetWindowRect(hPane, &tall);
    auto* pPane = dynamic_cast<CDtpPreview*>(CWnd::FromHandlePermanent(hPane));
    previewed = pPane != nullptr && pPane->GetDocument() != nullptr && pPane->GetDocument()->GetPageCount() == 3;
    return IDCANCEL;
  });
  EXPECT_EQ(filter, "Cards (*.etg)");
  EXPECT_EQ(listed.size(), 2u);
  for (const std::string& name : listed) EXPECT_NE(name.rfind("year", 0), 0u) << name;
  EXPECT_TRUE(previewed);
  // A wide page: as wide as the frame, centred from top to bottom.
  EXPECT_EQ(wide.left, frame.left);
  EXPECT_EQ(wide.right, frame.right);
  EXPECT_NEAR(wide.top - frame.top, frame.bottom - wide.bottom, 1);
  EXPECT_LT(wide.bottom - wide.top, frame.bottom - frame.top);
  // A high page: as tall as the frame, centred from side to side.
  EXPECT_EQ(tall.top, frame.top);
  EXPECT_EQ(tall.bottom, frame.bottom);
  EXPECT_NEAR(tall.left - frame.left, frame.right - tall.right, 1);
  EXPECT_LT(tall.right - tall.left, frame.right - frame.left);
  EXPECT_TRUE(editor.doc->GetPathName().IsEmpty());  // cancelled: nothing opened

  // A calendar typed in by name does not open in card mode.
  std::vector<testkit::SeenDialog> seen = RunFileDialog(editor, ID_FILE_OPEN, [&](HWND hDlg) {
    SetWindowTextA(NameField(hDlg), In("year.ETC").c_str());
    return IDOK;
  });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "Failed to open document.");
  EXPECT_EQ(editor.doc->GetPageCount(), 0);

  // The upright card does.
  RunFileDialog(editor, ID_FILE_OPEN, [&](HWND hDlg) {
    SetWindowTextA(NameField(hDlg), In("tall.ETG").c_str());
    return IDOK;
  });
  EXPECT_EQ(editor.doc->GetPageCount(), 3);
  EXPECT_STREQ(editor.doc->GetPathName(), In("tall.ETG").c_str());

  // With no kind chosen every file is listed.
  g_nCurDocKind = kDocNone;
  RunFileDialog(editor, ID_FILE_OPEN, [&](HWND hDlg) {
    filter = Text(GetDlgItem(hDlg, cmb1));
    listed = ListedNames(WaitForList(hDlg, 3));
    return IDCANCEL;
  });
  EXPECT_GE(listed.size(), 3u);
}

}  // namespace
