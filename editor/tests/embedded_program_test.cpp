// Embedded objects in the installed cardmain: a new card gets an object of the
// shape server (registered by the test) through Insert Object and the
// system's dialog, shown by its server in place, drawn by the view once its
// editing ends, and saved; started again on the saved card, the view draws it
// and a double click runs its verb, the server's window in the view again.
// check_inserted.py reads the saved card with olefile.
#include <gtest/gtest.h>
#include <windows.h>

#include <dlgs.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/fwresid.h"
#include "editor_res.h"
#include "installed_copy.h"
#include "screenshot.h"
#include "shapesrv_fixture.h"
#include "testkit.h"

namespace {

const char kWindowClass[] = "Cardwright32";
const char kInPlaceClass[] = "SuiteShapeServerInPlace";
const DWORD kShapeBlue = 0x0080FF;  // a new shape's colour, RGB(0, 128, 255) as 0xRRGGBB
using editortest::CloseAndWait;
using editortest::SeenAndClosed;
using editortest::ShowsColour;

struct Installed : editortest::InstalledCopy {
  Installed() : InstalledCopy(testkit::JoinPath(testkit::InstallDir(), "cardmain.exe"), "cardole", "embedded", true) {}
};

// The middle of the area of the colour in the view's client area, or (-1, -1).
POINT MiddleOf(HWND view, DWORD colour) {
  shot::Shot s = shot::Capture(view);
  RECT area = {s.cx, s.cy, -1, -1};
  for (int y = 0; y < s.cy; y++)
    for (int x = 0; x < s.cx; x++)
      if (s.At(x, y) == colour) {
        area.left = std::min<LONG>(area.left, x);
        area.top = std::min<LONG>(area.top, y);
        area.right = std::max<LONG>(area.right, x);
        area.bottom = std::max<LONG>(area.bottom, y);
      }
  if (area.right < 0) return {-1, -1};
  return {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
}

// The server's in-place window inside the view, waited for to come (or to go).
HWND InPlaceWindow(HWND view, bool present) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < testkit::Ceiling(15000); Sleep(50)) {
    HWND found = FindWindowExA(view, nullptr, kInPlaceClass, nullptr);
    if ((found != nullptr) == present) return found;
  }
  return present ? nullptr : FindWindowExA(view, nullptr, kInPlaceClass, nullptr);
}

// The user picks the shape server's class in the Insert Object dialog.
int AnswerInsert(const testkit::SeenDialog& seen, const std::string& card) {
  if (seen.title == "Insert Object") {
    HWND list = FindWindowExA(seen.hwnd, nullptr, "ListBox", nullptr);
    LRESULT row = SendMessageA(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "Suite Test Shape");
    if (row == LB_ERR) return IDCANCEL;
    SendMessageA(list, LB_SETCURSEL, row, 0);
    SendMessageA(seen.hwnd, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE), (LPARAM)list);
    return IDOK;
  }
  if (seen.title == "Save As") {
    SetDlgItemTextA(seen.hwnd, cmb13, card.c_str());
    return IDOK;
  }
  return IDCANCEL;
}

std::vector<std::string> Titles(const testkit::DialogWatcher& watcher) {
  std::vector<std::string> titles;
  for (const auto& seen : watcher.Seen()) titles.push_back(seen.title);
  return titles;
}

TEST(CardmainEmbedded, AnObjectInsertedSavedOpenedAgainAndRunWithItsVerb) {
  ShapeServer server;  // registered where the build put it
  ASSERT_TRUE(server.Ready());
  Installed app;
  const std::string card = testkit::JoinPath(testkit::TestOut(), "inserted.crd");
  DeleteFileA(card.c_str());

  {
    testkit::Process program;
    // A start without a card runs File New: the layout the gallery offers.
    HWND window = editortest::StartWithTheLayout(program, app.exe, kWindowClass);
    ASSERT_NE(window, nullptr);
    HWND view = GetDlgItem(window, 0xE900);
    ASSERT_NE(view, nullptr);
    testkit::DialogWatcher watcher([&](const testkit::SeenDialog& seen) { return AnswerInsert(seen, card); });
    watcher.Watch(program.Pid());
    PostMessageA(window, WM_COMMAND, ID_INSERT_OBJECT, 0);
    ASSERT_TRUE(SeenAndClosed(watcher, 1));
    // The server shows its new object in place, in the view.
    HWND inPlace = InPlaceWindow(view, true);
    ASSERT_NE(inPlace, nullptr);
    // Its editing ended, the view draws the object itself.
    PostMessageA(window, WM_COMMAND, ID_CANCEL_EDIT, 0);
    EXPECT_EQ(InPlaceWindow(view, false), nullptr);
    EXPECT_TRUE(ShowsColour(view, kShapeBlue));
    PostMessageA(window, WM_COMMAND, ID_FILE_SAVE, 0);
    ASSERT_TRUE(SeenAndClosed(watcher, 2));
    ASSERT_TRUE(testkit::WaitFor([&] { return testkit::FileExists(card); }, 15000, "the saved file"));
    EXPECT_EQ(CloseAndWait(program), 0u);
    EXPECT_EQ(Titles(watcher), (std::vector<std::string>{"Insert Object", "Save As"}));
  }

  {
    testkit::Process program;
    ASSERT_TRUE(program.Start(app.exe, "\"" + card + "\""));
    HWND window = program.WaitForWindow(kWindowClass, 15000);
    ASSERT_NE(window, nullptr);
    HWND view = GetDlgItem(window, 0xE900);
    ASSERT_NE(view, nullptr);
    testkit::DialogWatcher watcher;
    watcher.Watch(program.Pid());
    // Drawn as it was saved, and nothing of the server's in the view yet.
    EXPECT_TRUE(ShowsColour(view, kShapeBlue));
    EXPECT_EQ(FindWindowExA(view, nullptr, kInPlaceClass, nullptr), nullptr);
    // A double click on it runs its primary verb: the server edits it in place.
    POINT at = MiddleOf(view, kShapeBlue);
    ASSERT_GE(at.x, 0);
    LPARAM where = MAKELPARAM(at.x, at.y);
    PostMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageA(view, WM_LBUTTONUP, 0, where);
    PostMessageA(view, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
    PostMessageA(view, WM_LBUTTONUP, 0, where);
    EXPECT_NE(InPlaceWindow(view, true), nullptr);
    PostMessageA(window, WM_COMMAND, ID_CANCEL_EDIT, 0);
    EXPECT_EQ(InPlaceWindow(view, false), nullptr);
    EXPECT_EQ(CloseAndWait(program), 0u);
    EXPECT_TRUE(watcher.Seen().empty()) << watcher.Seen()[0].title << ": " << watcher.Seen()[0].text;
  }
}

}  // namespace
