// cardmain itself, started as a program: the profile defaults without an INI
// and the two folder settings written at exit, a second start that brings the
// first forward and ends, the "/TYPE=" switch choosing the tool bar, the
// status panes and the title, with the page painted in the middle, and a
// document edited by the view's commands and saved (check_docfile.py decodes
// the saved file).
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <string.h>

#include <string>
#include <vector>

#include "docfile_json.h"
#include "dtpdoc.h"
#include "installed_copy.h"
#include "screenshot.h"
#include "testkit.h"

namespace {

const char kWindowClass[] = "Cardwright32";

using editortest::CloseAndWait;

// The editor copied with its pictures into a folder of its own as
// "cardedit.exe": its profile is "cardedit.INI" in the Windows folder.
struct Installed : editortest::InstalledCopy {
  Installed() : InstalledCopy(testkit::JoinPath(testkit::InstallDir(), "cardmain.exe"), "cardedit", "edit", true) {}
};

std::vector<HWND> EditorWindows() {
  std::vector<HWND> found;
  EnumWindows(
      [](HWND hWnd, LPARAM lParam) {
        if (testkit::WindowClass(hWnd) == kWindowClass) reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Waits until the window's title is set (the frame titles itself after its view).
std::string TitleOf(HWND hWnd) {
  std::string title;
  for (int i = 0; i < 100 && (title = testkit::WindowText(hWnd)).find(" - ") == std::string::npos; i++) Sleep(50);
  return title;
}

// Starts the editor with the arguments, its dialogs seen by the watcher; its
// main window, or NULL when it shows none.
HWND StartWatched(const Installed& app, const std::string& args, testkit::DialogWatcher& watcher,
                  testkit::Process& program) {
  if (!program.Start(app.exe, args)) return nullptr;
  watcher.Watch(program.Pid());
  return program.WaitForWindow(kWindowClass, 15000);
}

TEST(CardmainProgram, StartsWithTheDefaultsAndWritesTheFoldersAtExit) {
  Installed app;
  testkit::DialogWatcher watcher(editortest::TakeTheLayout);
  testkit::Process program;
  HWND window = StartWatched(app, "", watcher, program);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(editortest::WaitForLayoutTaken(watcher, program.Pid()));
  EXPECT_EQ(TitleOf(window), "Cardmain - Card");
  EXPECT_TRUE(IsZoomed(window));
  EXPECT_EQ(app.Setting("Import"), "<none>");  // nothing is written before exit
  EXPECT_EQ(CloseAndWait(program), 0u);
  editortest::ExpectFoldersWrittenAtExit(app);
}

TEST(CardmainProgram, ASecondStartBringsTheFirstForwardAndEnds) {
  Installed app;
  testkit::DialogWatcher watcher(editortest::TakeTheLayout);
  testkit::Process first;
  ASSERT_TRUE(first.Start(app.exe, "/TYPE=1"));
  watcher.Watch(first.Pid());
  HWND window = first.WaitForWindow(kWindowClass, 15000);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(editortest::WaitForLayoutTaken(watcher, first.Pid()));
  EXPECT_EQ(TitleOf(window), "Cardmain - Calendar");

  testkit::Process second;
  ASSERT_TRUE(second.Start(app.exe, "/TYPE=3"));
  DWORD code = 0;
  ASSERT_TRUE(second.WaitForExit(15000, &code));
  std::vector<HWND> windows = EditorWindows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0], window);
  EXPECT_EQ(testkit::WindowText(window), "Cardmain - Calendar");  // the second's mode is not passed on
  EXPECT_EQ(GetForegroundWindow(), window);
  EXPECT_EQ(app.Setting("Import"), "<none>");  // the second start wrote nothing
  EXPECT_EQ(CloseAndWait(first), 0u);
}

TEST(CardmainProgram, TheTypeSwitchChoosesToolsPanesAndTitle) {
  Installed app;
  struct Case {
    const char* args;
    const char* title;
    bool frameButton, calendarButton;
    int panes;
  } cases[] = {
      {"/TYPE=0", "Cardmain - Card", true, false, 6},
      {"/type=1", "Cardmain - Calendar", false, true, 1},
      {"/TYPE=2 /LST=C:\\nowhere.lst", "Cardmain - Sticker", false, false, 1},
      {"/TYPE=3", "Cardmain - Poster", false, false, 1},
  };
  // A sticker sheet starts with the Sticker Setting sheet: its one small label
  // leaves the page's middle white, and the sheet it filled is not saved.
  testkit::WriteFile(app.prog + "paper.lst", "1, Small, 297.0, 210.0, 10.0, 10.0, 1, 1, 20.0, 20.0, 0.0, 0.0, 0, 1, 0\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    testkit::Process program;
    testkit::DialogWatcher watcher([](const testkit::SeenDialog& d) {
      if (editortest::IsLayoutGallery(d.hwnd)) return IDOK;  // a blank page: the copy has no layouts
      for (const auto& button : d.buttons)
        if (button.first == IDNO) return IDNO;
      return testkit::DefaultAnswer(d);
    });
    HWND window = StartWatched(app, c.args, watcher, program);
    ASSERT_NE(window, nullptr);
    if (strstr(c.args, "TYPE=2") == nullptr) {
      ASSERT_TRUE(editortest::WaitForLayoutTaken(watcher, program.Pid()));
    }
    if (strstr(c.args, "TYPE=2") != nullptr) {
      ASSERT_TRUE(watcher.WaitForCount(1, 20000));
      EXPECT_EQ(watcher.Seen()[0].title, "Sticker Setting");
      for (DWORD start = GetTickCount(); IsWindow(watcher.Seen()[0].hwnd) && GetTickCount() - start < testkit::Ceiling(15000);) Sleep(50);
    }
    EXPECT_EQ(TitleOf(window), c.title);
    HWND toolbar = GetDlgItem(window, 0xE800);
    HWND status = GetDlgItem(window, 0xE801);
    HWND view = GetDlgItem(window, 0xE900);
    ASSERT_NE(toolbar, nullptr);
    ASSERT_NE(status, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0), 13);
    EXPECT_EQ(SendMessageA(toolbar, TB_COMMANDTOINDEX, 32790, 0), 0);
    EXPECT_EQ(SendMessageA(toolbar, TB_COMMANDTOINDEX, 32783, 0), 10);
    EXPECT_EQ(SendMessageA(toolbar, TB_COMMANDTOINDEX, 32774, 0) == 9, c.frameButton);
    EXPECT_EQ(SendMessageA(toolbar, TB_COMMANDTOINDEX, 32806, 0) == 12, c.calendarButton);
    EXPECT_EQ(SendMessageA(status, SB_GETPARTS, 0, 0), c.panes);
    HWND front = GetDlgItem(status, 129);
    ASSERT_NE(front, nullptr);
    RECT rect;
    GetWindowRect(front, &rect);
    EXPECT_EQ(rect.right - rect.left > 0, c.panes == 6);

    // The page: white in its one-pixel black frame, centred on the tiled surroundings.
    // Painted when two looks in a row see the same picture, the framed page in it.
    auto framed = [](const shot::Shot& shot) {
      if (shot.cx <= 2 || shot.cy <= 2 || shot.pixels.size() != (size_t)shot.cx * shot.cy) return false;
      shot::PageBox box = shot::FindPage(shot);
      DWORD outside = shot.At(box.left > 0 ? box.left - 1 : 0, shot.cy / 2);
      return shot.At(shot.cx / 2, shot.cy / 2) == shot::kWhite && box.left > 0 &&
             shot.At(box.left, shot.cy / 2) == shot::kBlack && shot.At(box.right, shot.cy / 2) == shot::kBlack &&
             shot.At(shot.cx / 2, box.top) == shot::kBlack && shot.At(shot.cx / 2, box.bottom) == shot::kBlack &&
             outside != shot::kWhite && outside != shot::kBlack;
    };
    shot::Shot s, before;
    ASSERT_TRUE(testkit::WaitFor([&] {
      before = s;
      s = shot::Capture(view);
      return s == before && framed(s);
    }, 60000, "the framed page to be painted"));
    shot::PageBox box = shot::FindPage(s);
    EXPECT_EQ(s.At(s.cx / 2, s.cy / 2), shot::kWhite);
    EXPECT_EQ(s.At(box.left, s.cy / 2), shot::kBlack);
    EXPECT_EQ(s.At(box.right, s.cy / 2), shot::kBlack);
    EXPECT_EQ(s.At(s.cx / 2, box.top), shot::kBlack);
    EXPECT_EQ(s.At(s.cx / 2, box.bottom), shot::kBlack);
    EXPECT_NEAR(box.left, s.cx - 1 - box.right, 2);
    EXPECT_NEAR(box.top, s.cy - 1 - box.bottom, 2);
    EXPECT_GT(box.left, 0);
    DWORD outside = s.At(box.left - 1, s.cy / 2);
    EXPECT_NE(outside, shot::kWhite);
    EXPECT_NE(outside, shot::kBlack);
    // A repaint leaves the same picture.
    RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_TRUE(testkit::WaitFor([&] { return shot::Capture(view) == s; }, 60000, "the same picture again"));
    EXPECT_EQ(CloseAndWait(program), 0u);
  }
}

// A card with three overlapping shapes on its front.
void FillCard(CDtpDocument& doc) {
  doc.m_nKind = kDocCard;
  doc.m_nPageWidth = 827;
  doc.m_nPageHeight = 1169;
  doc.m_strDescription = "Three shapes";
  for (int n = 0; n < 3; n++) {
    auto* page = new CDtpPage(400, 560, CPoint(n * 413, 0), n != 1);
    page->m_pDocument = &doc;
    doc.m_pages.AddTail(page);
  }
  const CRect rects[] = {{100, 100, 300, 250}, {200, 150, 400, 300}, {250, 200, 350, 330}};
  const int shapes[] = {kShapeRectangle, kShapeEllipse, kShapeStar};
  CDtpPage* front = doc.GetPage(0);
  for (int i = 0; i < 3; i++) {
    auto* shape = new CDrawRect(&rects[i], shapes[i], 20, 20, 0.25f);
    shape->m_fillStyle = FillStyle{kBrushSolid, RGB(40 * i, 100, 200), RGB(0, 0, 0), 0, kDrawModeNormal};
    front->AddObject(shape);
  }
}

TEST(CardmainProgram, CommandsGroupTurnUndoAndSaveTheDocument) {
  Installed app;
  std::string path = testkit::JoinPath(testkit::TestOut(), "grouped.crd");
  {
    CDtpDocument doc;
    ASSERT_TRUE(doc.OnNewDocument());
    FillCard(doc);
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
  }
  // What the saved file must hold: the three shapes grouped, the group's
  // children in the reverse of their page order, the turn taken back.
  {
    CDtpDocument want;
    ASSERT_TRUE(want.OnNewDocument());
    FillCard(want);
    CDtpPage* front = want.GetPage(0);
    CRect bounds(100, 100, 400, 330);
    auto* group = new CDrawGroup(&bounds);
    while (!front->m_objects.IsEmpty()) group->AddChild(static_cast<CDtpObj*>(front->m_objects.RemoveTail()));
    front->AddObject(group);
    testkit::WriteFile(path + ".json", DescribeDocument(want, "{}"));
  }

  testkit::DialogWatcher watcher;  // nothing should ask; whatever does is seen
  testkit::Process program;
  HWND window = StartWatched(app, "\"" + path + "\"", watcher, program);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(TitleOf(window), "grouped.crd - Card");
  // Select All, Group, Rotate Left, Undo, Save, as the menus and keys send them.
  for (UINT command : {0xE12Au, 32844u, 32938u, 0xE12Bu, 0xE103u}) PostMessageA(window, WM_COMMAND, command, 0);
  EXPECT_EQ(CloseAndWait(program), 0u);
  EXPECT_TRUE(watcher.Seen().empty());
}

// A card whose front holds more rectangles than the undo history is deep.
void FillManyRectangles(CDtpDocument& doc) {
  FillCard(doc);
  CDtpPage* front = doc.GetPage(0);
  front->DeleteObjects();
  for (int i = 0; i < kUndoDepth + 1; i++) {
    CRect rect(10 + (i % 11) * 35, 10 + (i / 11) * 45, 40 + (i % 11) * 35, 50 + (i / 11) * 45);
    auto* shape = new CDrawRect(&rect, kShapeRectangle, 20, 20, 0.25f);
    shape->m_fillStyle = FillStyle{kBrushSolid, RGB(2 * i, 100, 200), RGB(0, 0, 0), 0, kDrawModeNormal};
    front->AddObject(shape);
  }
}

TEST(CardmainProgram, CommandsOverMoreObjectsThanTheHistoryDepthAreUndoneWholeAndSaved) {
  // Select All, the command, Undo, Save: the file holds the card as it was and
  // the program ends cleanly (a group left holding children that were also
  // back on the page was freed twice at exit).
  const struct {
    const char* file;
    UINT command;
  } cases[] = {{"many_grouped.crd", 32844u /* Group */}, {"many_deleted.crd", 0xE120u /* Delete */}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Installed app;
    std::string path = testkit::JoinPath(testkit::TestOut(), c.file);
    {
      CDtpDocument doc;
      ASSERT_TRUE(doc.OnNewDocument());
      FillManyRectangles(doc);
      ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
      testkit::WriteFile(path + ".json", DescribeDocument(doc, "{}"));
    }
    testkit::DialogWatcher watcher;  // nothing should ask; whatever does is seen
    testkit::Process program;
    HWND window = StartWatched(app, "\"" + path + "\"", watcher, program);
    ASSERT_NE(window, nullptr);
    // Select All, the command, Undo, Save, as the menus and keys send them.
    for (UINT command : {0xE12Au, c.command, 0xE12Bu, 0xE103u}) PostMessageA(window, WM_COMMAND, command, 0);
    EXPECT_EQ(CloseAndWait(program), 0u);
    EXPECT_TRUE(watcher.Seen().empty());
  }
}

TEST(CardmainProgram, AModeOutsideTheFourEndsWithoutAWindow) {
  Installed app;
  for (const char* args : {"/TYPE=7", "/type=9", "/TYPE=", "/LST=C:\\list.lst", "/TYPE=-1"}) {
    SCOPED_TRACE(args);
    testkit::Process program;
    ASSERT_TRUE(program.Start(app.exe, args));
    DWORD code = 0;
    EXPECT_TRUE(program.WaitForExit(15000, &code));
    EXPECT_TRUE(EditorWindows().empty());
  }
}

}  // namespace
