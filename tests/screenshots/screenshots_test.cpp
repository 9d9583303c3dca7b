// Pictures of the programs as a user first meets them, taken from the
// installed suite: the layout gallery of a fresh start of the editor, the
// editor with the card taken from it, its Print Option dialog and clip-art
// gallery, and the card composer with its start card. Each is read off the
// screen once it is painted and still, into <name>.bmp in the test's folder;
// make_pngs.py turns them into the PNGs the README shows, and
// scripts/screenshots copies those into docs/screenshots/.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>

#include "editor_res.h"
#include "installed_copy.h"
#include "screenshot.h"
#include "testkit.h"

namespace {

const char kEditorClass[] = "Cardwright32";
const char kComposerClass[] = "IMC_GLENVO10";

// Reads `take` off the screen until two readings in a row agree and `ready`
// holds for them; writes it as <name>.bmp. False when it never settled.
bool SaveWhenStill(const std::string& name, const std::function<shot::Shot()>& take,
                   const std::function<bool(const shot::Shot&)>& ready = nullptr) {
  shot::Shot last, now;
  for (DWORD start = GetTickCount(); GetTickCount() - start < testkit::Ceiling(20000); Sleep(150)) {
    now = take();
    const bool still = now.cx > 0 && now == last;
    last = now;
    if (still && (!ready || ready(now))) {
      return testkit::WriteFile(testkit::JoinPath(testkit::TestOut(), name + ".bmp"),
                                shot::BmpFile(now.cx, now.cy, now.pixels));
    }
  }
  ADD_FAILURE() << name << " was not painted and still within the time limit";
  return false;
}

// How many pixels of the shot have colour (red, green and blue apart), as
// pictures have and bare window faces do not.
int ColouredPixels(const shot::Shot& s) {
  int count = 0;
  for (DWORD p : s.pixels) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    const int hi = std::max(r, std::max(g, b)), lo = std::min(r, std::min(g, b));
    count += hi - lo > 60;
  }
  return count;
}

// The clip-art gallery shows its category box; the layout gallery hides its own.
bool IsClipArtGallery(HWND dialog) {
  using editortest::Control;
  return Control(dialog, 1004) != nullptr && IsWindowVisible(Control(dialog, 1003));
}

// A user who leaves the card unsaved at the end, and answers the rest as
// careful users do.
int LeaveUnsaved(const testkit::SeenDialog& seen) {
  for (const auto& button : seen.buttons)
    if (button.first == IDNO) return IDNO;
  return testkit::DefaultAnswer(seen);
}

// The editor copied with its whole kit: configuration, ready-made layouts,
// clip art and thumbnails.
struct Editor : editortest::InstalledCopy {
  Editor() : InstalledCopy(testkit::JoinPath(testkit::InstallDir(), "cardmain.exe"), "cardshots", "editor", true) {
    CopyConfigAndLayouts("*");
    editortest::CopyFiles(testkit::InstallDir(), "*.DAT", prog);
  }
};

// Whether the program shows no dialog (the layout gallery's curtain is one too).
bool NoDialogs(DWORD pid) {
  for (HWND hwnd : testkit::TopLevelWindows(pid, true))
    if (testkit::WindowClass(hwnd) == "#32770") return false;
  return true;
}

TEST(Screenshots, TheEditorItsGalleriesAndADialog) {
  Editor app;
  std::mutex lock;
  int layouts = 0, options = 0, clipArt = 0;
  testkit::DialogWatcher watcher([&](const testkit::SeenDialog& seen) {
    std::lock_guard<std::mutex> guard(lock);
    auto whole = [&seen] { return shot::CaptureWindow(seen.hwnd); };
    if (editortest::IsLayoutGallery(seen.hwnd)) {
      // The thumbnails and the preview of the first layout are in.
      SaveWhenStill("layout_gallery", whole, [](const shot::Shot& s) { return ColouredPixels(s) > 2000; });
      layouts++;
      return IDOK;
    }
    if (seen.title == "Print Option") {
      SaveWhenStill("print_option", whole, [](const shot::Shot& s) { return ColouredPixels(s) > 500; });
      options++;
      return IDOK;
    }
    if (IsClipArtGallery(seen.hwnd)) {
      SaveWhenStill("clipart_gallery", whole, [](const shot::Shot& s) { return ColouredPixels(s) > 5000; });
      clipArt++;
      return IDCANCEL;
    }
    return LeaveUnsaved(seen);
  });
  testkit::Process program;
  ASSERT_TRUE(program.Start(app.exe));
  watcher.Watch(program.Pid());
  HWND window = program.WaitForWindow(kEditorClass, 15000);
  ASSERT_NE(window, nullptr);
  // Each dialog answered and gone before the next command, which would
  // otherwise run inside its modal loop.
  auto answered = [&](const int& counter) {
    return testkit::WaitFor(
        [&] {
          std::lock_guard<std::mutex> guard(lock);
          return counter == 1 && NoDialogs(program.Pid());
        },
        30000, "the dialog answered and gone");
  };
  ASSERT_TRUE(answered(layouts));
  // The first layout's card, its caption's magenta on the page.
  SaveWhenStill("editor_card", [window] { return shot::CaptureWindow(window); }, [](const shot::Shot& s) {
    for (DWORD p : s.pixels)
      if (p == 0xFF00FF) return true;
    return false;
  });
  PostMessageA(window, WM_COMMAND, ID_FILE_PRINT_OPTION, 0);
  ASSERT_TRUE(answered(options));
  PostMessageA(window, WM_COMMAND, ID_INSERT_CLIPART, 0);
  ASSERT_TRUE(answered(clipArt));
  EXPECT_EQ(editortest::CloseAndWait(program), 0u);
}

TEST(Screenshots, TheComposerWithItsStartCard) {
  const std::string folder = testkit::JoinPath(testkit::TestOut(), "composer") + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  editortest::CopyFiles(testkit::InstallDir(), "Glenvo.*", folder);
  editortest::CopyFiles(testkit::InstallDir(), "*codec.dll", folder);
  for (const char* kit : {"Cards", "Stamps", "Photos", "Frames", "Wallpapers", "Temp", "Thumbs"}) {
    CreateDirectoryA((folder + kit).c_str(), nullptr);
    editortest::CopyFiles(testkit::JoinPath(testkit::InstallDir(), kit), "*", folder + kit + "\\");
  }
  testkit::DialogWatcher watcher;
  testkit::Process program;
  ASSERT_TRUE(program.Start(folder + "Glenvo.exe"));
  watcher.Watch(program.Pid());
  HWND window = program.WaitForWindow(kComposerClass, 20000);
  ASSERT_NE(window, nullptr);
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  HWND canvas = GetDlgItem(window, 900);
  ASSERT_NE(canvas, nullptr);
  SaveWhenStill("composer", [window] { return shot::CaptureWindow(window); },
                [canvas](const shot::Shot&) { return ColouredPixels(shot::Capture(canvas)) > 5000; });
  EXPECT_TRUE(watcher.Seen().empty());
  EXPECT_EQ(editortest::CloseAndWait(program), 0u);
}

}  // namespace
