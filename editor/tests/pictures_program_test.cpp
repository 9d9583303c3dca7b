// Pictures in the installed cardmain: a card holding an imported picture
// turned by a quarter, opened from the command line, is shown as the picture
// file turned that way; picture frames opened with a double click run the
// clip-art gallery (with the kit's categories), the backdrop gallery and the
// import dialog, and the gallery's Import adds the file to the "Import"
// category with its small preview; each gallery's picture buttons show their
// installed pictures whole. check_pictures.py compares the turned view
// with ImageMagick's rotation of the file, decodes the saved cards and reads
// the configuration file and the preview.
#include <gtest/gtest.h>
#include <windows.h>

#include <dlgs.h>

#include <mutex>
#include <string>
#include <vector>

#include "drawimage.h"
#include "editor_res.h"
#include "dtppage.h"
#include "dtpdoc.h"
#include "card_files.h"
#include "installed_copy.h"
#include "screenshot.h"
#include "testkit.h"

namespace {

const char kWindowClass[] = "Cardwright32";
using editortest::CloseAndWait;
using editortest::SaveCard;

struct Installed : editortest::InstalledCopy {
  Installed() : InstalledCopy(testkit::JoinPath(testkit::InstallDir(), "cardmain.exe"), "cardpics", "pics", true) {
    // The kit beside the program: its configuration file with the gallery
    // categories, the clip-art and thumbnail packs, the import-preview folder.
    for (const char* name : {"cardmain.CFG", "PACKCWM.DAT", "CWMIDX.DAT", "PACKBMP.DAT", "BMPIDX.DAT"})
      CopyFileA(testkit::JoinPath(testkit::InstallDir(), name).c_str(), (prog + name).c_str(), FALSE);
    // No ready-made layouts: File New gives a blank card.
    editortest::DropLayouts(prog + "cardmain.CFG");
    CreateDirectoryA((prog + "Import").c_str(), nullptr);
  }
};

// Four coloured quarters with a black mark in the top-left one and a white one
// in the bottom-right one, so every turn and flip looks different.
DWORD Quarters(int x, int y) {
  if (x >= 20 && x < 60 && y >= 20 && y < 50) return 0x000000;
  if (x >= 240 && x < 280 && y >= 150 && y < 180) return 0xFFFFFF;
  if (y < 100) return x < 150 ? 0xFF0000 : 0x00C000;
  return x < 150 ? 0x0000FF : 0xFFD000;
}

bool Saturated(DWORD p) {
  int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  int hi = r > g ? (r > b ? r : b) : (g > b ? g : b);
  int lo = r < g ? (r < b ? r : b) : (g < b ? g : b);
  return hi - lo > 150;
}

TEST(CardmainPictures, AQuarterTurnShowsTheFileTurnedThatWay) {
  Installed app;
  const std::string source = testkit::JoinPath(testkit::TestOut(), "quarters.bmp");
  std::vector<DWORD> pixels;
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 300; x++) pixels.push_back(Quarters(x, y));
  ASSERT_TRUE(testkit::WriteFile(source, shot::BmpFile(300, 200, pixels)));

  // A card whose one page holds the picture turned by 90 degrees.
  const std::string card = testkit::JoinPath(testkit::TestOut(), "turned.crd");
  {
    CDtpDocument doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.m_nKind = 2;
    doc.m_nPageWidth = 1169;
    doc.m_nPageHeight = 827;
    CDtpPage* page = new CDtpPage(1169, 827, CPoint(0, 0), FALSE);
    page->m_pDocument = &doc;
    doc.m_pages.AddTail(page);
    CRect frame(100, 100, 400, 300);
    CDrawImage* picture = new CDrawImage(&frame, FALSE, 0);
    picture->m_strName = source.c_str();
    picture->m_nFrameKind = kFrameImport;
    picture->m_nAngle = 90;
    page->AddObject(picture);
    ASSERT_TRUE(doc.OnSaveDocument(card.c_str()));
  }

  testkit::Process program;
  ASSERT_TRUE(program.Start(app.exe, card));
  HWND window = program.WaitForWindow(kWindowClass, 15000);
  ASSERT_NE(window, nullptr);
  HWND view = GetDlgItem(window, 0xE900);
  ASSERT_NE(view, nullptr);
  // Wait for the picture to be painted, and the view still: the bounding box of
  // its colours. The frame may still be taking its size when it is first painted.
  shot::Shot s, before;
  int left = 0, top = 0, right = -1, bottom = -1;
  for (DWORD start = GetTickCount(); GetTickCount() - start < testkit::Ceiling(20000); Sleep(100)) {
    s = shot::Capture(view);
    const bool same = s == before;
    before = s;
    if (!same) continue;
    left = s.cx, top = s.cy, right = -1, bottom = -1;
    for (int y = 0; y < s.cy; y++)
      for (int x = 0; x < s.cx; x++)
        if (Saturated(s.At(x, y))) {
          if (x < left) left = x;
          if (x > right) right = x;
          if (y < top) top = y;
          if (y > bottom) bottom = y;
        }
    if (right > left + 50 && bottom > top + 50) break;
  }
  ASSERT_GT(right, left + 50);
  ASSERT_GT(bottom, top + 50);
  // Turned, the 300 x 200 picture stands upright: taller than wide.
  const int width = right - left + 1, height = bottom - top + 1;
  EXPECT_NEAR((double)height / width, 1.5, 0.05);
  std::vector<DWORD> crop;
  for (int y = top; y <= bottom; y++)
    for (int x = left; x <= right; x++) crop.push_back(s.At(x, y));
  ASSERT_TRUE(testkit::WriteFile(testkit::JoinPath(testkit::TestOut(), "view_turned.bmp"), shot::BmpFile(width, height, crop)));
  EXPECT_EQ(CloseAndWait(program), 0u);
}

CDrawImage* Frame(const CRect& rect, int kind, const char* category = "") {
  CDrawImage* frame = new CDrawImage(&rect, FALSE, 0);
  frame->m_nFrameKind = kind;
  frame->m_strCategory = category;
  return frame;
}

// A card of an empty backdrop over the page and an empty clip-art frame at
// (100, 100)-(400, 400): double clicks there open the two galleries.
std::string SaveGalleriesCard(const char* name) {
  const std::string card = testkit::JoinPath(testkit::TestOut(), name);
  SaveCard(card, {Frame(CRect(0, 0, 1169, 827), kFrameBackdrop, "CTGY_001"),
                  Frame(CRect(100, 100, 400, 400), kFrameClipArt, "CTGY_002")});
  return card;
}

// The rows of a list or combo box of the editor's process. Texts cross the
// process boundary as wide strings, whatever the two sides use.
std::string RowText(HWND control, UINT message, int row) {
  wchar_t text[256] = L"";
  SendMessageW(control, message, row, (LPARAM)text);
  char narrow[256] = "";
  WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
  return narrow;
}

std::vector<std::string> Rows(HWND control, bool list) {
  std::vector<std::string> rows;
  int count = (int)SendMessageA(control, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
  for (int i = 0; i < count; i++) rows.push_back(RowText(control, list ? LB_GETTEXT : CB_GETLBTEXT, i));
  return rows;
}

using editortest::Control;

void Command(HWND dialog, int id, int code, bool post = false) {
  WPARAM wParam = MAKEWPARAM(id, code);
  LPARAM lParam = (LPARAM)Control(dialog, id);
  if (post)
    PostMessageA(dialog, WM_COMMAND, wParam, lParam);
  else
    SendMessageA(dialog, WM_COMMAND, wParam, lParam);
}

void ChooseRow(HWND dialog, int row) {
  SendMessageA(Control(dialog, 1004), LB_SETCURSEL, row, 0);
  Command(dialog, 1004, LBN_SELCHANGE);
}

bool IsGallery(const testkit::SeenDialog& seen) { return Control(seen.hwnd, 1004) != nullptr; }

// The editor running a card, its view, and where the page lies in the view.
struct Editor {
  Editor(const Installed& app, const std::string& card) {
    // Without a card the program starts with File New and its layout gallery.
    testkit::DialogWatcher start(editortest::TakeTheLayout);
    EXPECT_TRUE(program.Start(app.exe, card));
    if (card.empty()) start.Watch(program.Pid());
    window = program.WaitForWindow(kWindowClass, 15000);
    if (window == nullptr) return;
    if (card.empty()) {
      EXPECT_TRUE(editortest::WaitForLayoutTaken(start, program.Pid()));
    }
    view = GetDlgItem(window, 0xE900);
    // The page's black frame, once it is painted and still: the frame may still
    // be taking its size when the page is first painted.
    shot::Shot before;
    for (DWORD start = GetTickCount(); GetTickCount() - start < testkit::Ceiling(15000); Sleep(100)) {
      shot::Shot s = shot::Capture(view);
      const bool same = s == before;
      before = s;
      if (s.cx == 0 || !same) continue;
      page = shot::FindPage(s);
      if (page.right - page.left > 200 && s.At(page.left, s.cy / 2) == shot::kBlack) break;
    }
  }
  ~Editor() {
    if (program.Running()) program.Kill();
  }
  // A page point in the view's client pixels.
  POINT Client(int x, int y) const {
    POINT p = {page.left + (int)((long long)x * (page.right - page.left) / 1169),
               page.top + (int)((long long)y * (page.bottom - page.top) / 827)};
    return p;
  }
  // A double click with the selection tool: the object under it is chosen and opened.
  void DoubleClick(int x, int y) const {
    POINT p = Client(x, y);
    LPARAM at = MAKELPARAM(p.x, p.y);
    PostMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(view, WM_LBUTTONUP, 0, at);
    PostMessageA(view, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageA(view, WM_LBUTTONUP, 0, at);
  }
  // Saves with the File Save command and waits for the file to change.
  bool Save(const std::string& path) const {
    WIN32_FILE_ATTRIBUTE_DATA before = {}, after = {};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &before);
    PostMessageA(window, WM_COMMAND, 0xE103, 0);
    for (DWORD start = GetTickCount(); GetTickCount() - start < testkit::Ceiling(15000); Sleep(100)) {
      if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &after) &&
          CompareFileTime(&after.ftLastWriteTime, &before.ftLastWriteTime) != 0)
        return true;
    }
    return false;
  }
  // Whether the view shows a colour somewhere.
  bool Shows(DWORD colour) const {
    shot::Shot s = shot::Capture(view);
    for (DWORD p : s.pixels)
      if (p == colour) return true;
    return false;
  }
  bool WaitToShow(DWORD colour) const {
    for (DWORD start = GetTickCount(); GetTickCount() - start < testkit::Ceiling(15000); Sleep(100))
      if (Shows(colour)) return true;
    return false;
  }

  testkit::Process program;
  HWND window = nullptr;
  HWND view = nullptr;
  shot::PageBox page = {0, 0, 0, 0};
};

// Waits until the watcher has seen n dialogs.
bool Seen(testkit::DialogWatcher& watcher, size_t n) { return watcher.WaitForCount(n, 20000); }

TEST(CardmainPictures, TheGalleriesListTheKitAndPlaceTheirChoice) {
  Installed app;
  const std::string card = SaveGalleriesCard("galleries.crd");
  Editor editor(app, card);
  ASSERT_NE(editor.window, nullptr);

  std::mutex lock;
  std::vector<std::string> categories, pictures, backdrops;
  testkit::DialogWatcher watcher([&](const testkit::SeenDialog& seen) {
    if (!IsGallery(seen)) return IDCANCEL;
    std::lock_guard<std::mutex> guard(lock);
    HWND combo = Control(seen.hwnd, 1003);
    if (IsWindowVisible(combo)) {
      // The clip-art gallery: the frame's category, then Heart.
      categories = Rows(combo, false);
      pictures = Rows(Control(seen.hwnd, 1004), true);
      ChooseRow(seen.hwnd, 1);
    } else {
      // The backdrop gallery: Blank and the category's pictures; Sky, shaded.
      backdrops = Rows(Control(seen.hwnd, 1004), true);
      ChooseRow(seen.hwnd, 1);
      Command(seen.hwnd, 1007, BN_CLICKED);
    }
    return IDOK;
  });
  watcher.Watch(editor.program.Pid());

  editor.DoubleClick(250, 250);
  ASSERT_TRUE(Seen(watcher, 1));
  EXPECT_TRUE(editor.WaitToShow(0xDC0028));  // the heart's red
  editor.DoubleClick(1000, 700);
  ASSERT_TRUE(Seen(watcher, 2));
  {
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(categories, (std::vector<std::string>{"Clip Art", "Backdrops", "Frames", "Imported Pictures"}));
    EXPECT_EQ(pictures, (std::vector<std::string>{"Sun", "Heart", "Star", "Tree"}));
    EXPECT_EQ(backdrops, (std::vector<std::string>{"Blank", "Sky", "Paper", "Dots"}));
  }
  ASSERT_TRUE(editor.Save(card));
  EXPECT_EQ(CloseAndWait(editor.program), 0u);
  ASSERT_TRUE(testkit::WriteFile(testkit::JoinPath(testkit::TestOut(), "galleries.expect"),
                                 "CDrawImage SKY.BMP CTGY_001 1\nCDrawImage HEART.CWM CTGY_002 0\n"));
}

TEST(CardmainPictures, ImportsThroughTheFrameAndThroughTheGallery) {
  Installed app;
  const std::string pics = testkit::JoinPath(testkit::TestOut(), "photos");
  CreateDirectoryA(pics.c_str(), nullptr);
  std::vector<DWORD> pixels;
  for (int y = 0; y < 100; y++)
    for (int x = 0; x < 400; x++) pixels.push_back(x < 200 ? 0x00C000 : 0xFF00FF);
  const std::string band = pics + "\\Band.bmp";
  ASSERT_TRUE(testkit::WriteFile(band, shot::BmpFile(400, 100, pixels)));
  pixels.clear();
  for (int y = 0; y < 300; y++)
    for (int x = 0; x < 150; x++) pixels.push_back(0x0080FF);
  const std::string tower = pics + "\\Tower.bmp";
  ASSERT_TRUE(testkit::WriteFile(tower, shot::BmpFile(150, 300, pixels)));

  const std::string card = testkit::JoinPath(testkit::TestOut(), "imports.crd");
  SaveCard(card, {Frame(CRect(100, 100, 300, 300), kFrameImport), Frame(CRect(600, 100, 900, 400), kFrameClipArt,
                                                                        "CTGY_002")});
  Editor editor(app, card);
  ASSERT_NE(editor.window, nullptr);

  std::mutex lock;
  HWND gallery = nullptr;
  int opens = 0;
  testkit::DialogWatcher watcher([&](const testkit::SeenDialog& seen) {
    if (seen.title == "Open") {
      std::lock_guard<std::mutex> guard(lock);
      SetDlgItemTextA(seen.hwnd, cmb13, opens++ == 0 ? band.c_str() : tower.c_str());
      return IDOK;
    }
    if (!IsGallery(seen)) return IDCANCEL;
    std::lock_guard<std::mutex> guard(lock);
    gallery = seen.hwnd;
    // Import runs its own dialog: the click is posted so the watcher can answer it.
    Command(seen.hwnd, 1016, BN_CLICKED, true);
    return 0;
  });
  watcher.Watch(editor.program.Pid());

  // The import frame runs the file dialog; the picture goes in, reshaped.
  editor.DoubleClick(200, 200);
  ASSERT_TRUE(Seen(watcher, 1));
  EXPECT_TRUE(editor.WaitToShow(0x00C000));

  // The clip-art gallery's Import: the file lands in the Import category,
  // whose list draws its small preview into the import-preview folder.
  editor.DoubleClick(750, 250);
  ASSERT_TRUE(Seen(watcher, 3));
  const std::string preview = app.prog + "Import\\TOWER.BMP";
  bool made = false;
  for (DWORD start = GetTickCount(); !made && GetTickCount() - start < testkit::Ceiling(15000); Sleep(100))
    made = testkit::FileExists(preview);
  EXPECT_TRUE(made);
  HWND chosen;
  {
    std::lock_guard<std::mutex> guard(lock);
    chosen = gallery;
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(Rows(Control(chosen, 1004), true), std::vector<std::string>{"Tower"});
    HWND combo = Control(chosen, 1003);
    EXPECT_EQ(RowText(combo, CB_GETLBTEXT, (int)SendMessageA(combo, CB_GETCURSEL, 0, 0)), "Imported Pictures");
  }
  PostMessageA(chosen, WM_COMMAND, IDOK, (LPARAM)Control(chosen, IDOK));
  EXPECT_TRUE(editor.WaitToShow(0x0080FF));
  ASSERT_TRUE(editor.Save(card));
  EXPECT_EQ(CloseAndWait(editor.program), 0u);
  ASSERT_TRUE(CopyFileA(preview.c_str(), testkit::JoinPath(testkit::TestOut(), "import_preview.bmp").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA((app.prog + "cardmain.CFG").c_str(),
                        testkit::JoinPath(testkit::TestOut(), "imports.CFG").c_str(), FALSE));
  ASSERT_TRUE(testkit::WriteFile(testkit::JoinPath(testkit::TestOut(), "imports.expect"),
                                 "CDrawImage " + band + " - 0\nCDrawImage " + tower + " IMPORT 0\n"));
  ASSERT_TRUE(
      testkit::WriteFile(testkit::JoinPath(testkit::TestOut(), "import_preview.expect"), tower + " Tower 150 300\n"));
}

// A gallery's picture buttons are their pictures' size and show them whole:
// the screen at each button is the installed picture, pixel for pixel (a
// picture larger than its button would be cut off and spill beside it, a
// smaller one would leave part of the button bare).
std::vector<std::string> ButtonsNotTheirPictures(HWND gallery) {
  struct Face {
    int id;
    const char* picture;
  };
  std::vector<std::string> faults;
  for (const Face& face : {Face{IDOK, "OK"}, Face{IDCANCEL, "CANCEL"}, Face{1007, "SHADING"}, Face{1016, "IMPORT"}}) {
    HWND button = Control(gallery, face.id);
    if (button == nullptr || !IsWindowVisible(button)) continue;
    shot::Shot picture = shot::ReadBmp(testkit::ReadFile(testkit::JoinPath(testkit::InstallDir(), std::string(face.picture) + ".BMP")));
    RECT rect;
    GetWindowRect(button, &rect);
    if (picture.cx != rect.right - rect.left || picture.cy != rect.bottom - rect.top) {
      faults.push_back(std::string(face.picture) + ": button " + std::to_string(rect.right - rect.left) + " x " +
                       std::to_string(rect.bottom - rect.top) + ", picture " + std::to_string(picture.cx) + " x " +
                       std::to_string(picture.cy));
      continue;
    }
    size_t differ = 0;
    testkit::WaitFor(
        [&] {
          shot::Shot screen = shot::CaptureScreen(rect);
          differ = 0;
          for (size_t i = 0; i < screen.pixels.size() && i < picture.pixels.size(); i++)
            differ += screen.pixels[i] != picture.pixels[i];
          return screen.pixels.size() == picture.pixels.size() && differ == 0;
        },
        15000, std::string(face.picture) + " painted on its button");
    if (differ != 0) faults.push_back(std::string(face.picture) + ": " + std::to_string(differ) + " pixels differ");
  }
  return faults;
}

TEST(CardmainPictures, GalleryButtonsAreTheirPicturesWhole) {
  Installed app;
  const std::string card = SaveGalleriesCard("buttons.crd");
  Editor editor(app, card);
  ASSERT_NE(editor.window, nullptr);
  std::mutex lock;
  std::vector<std::string> faults;
  int galleries = 0;
  testkit::DialogWatcher watcher([&](const testkit::SeenDialog& seen) {
    if (!IsGallery(seen)) return testkit::DefaultAnswer(seen);
    std::vector<std::string> found = ButtonsNotTheirPictures(seen.hwnd);
    std::lock_guard<std::mutex> guard(lock);
    galleries++;
    for (const std::string& fault : found) faults.push_back(seen.title + " " + fault);
    return IDCANCEL;
  });
  watcher.Watch(editor.program.Pid());
  editor.DoubleClick(250, 250);   // the clip-art gallery
  ASSERT_TRUE(editortest::SeenAndClosed(watcher, 1));
  editor.DoubleClick(1000, 700);  // the backdrop gallery
  ASSERT_TRUE(editortest::SeenAndClosed(watcher, 2));
  PostMessageA(editor.window, WM_COMMAND, ID_FILE_OPEN_TEMPLATE, 0);  // the layout gallery
  ASSERT_TRUE(editortest::SeenAndClosed(watcher, 3));
  {
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(galleries, 3);
    EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);
  }
  EXPECT_EQ(CloseAndWait(editor.program), 0u);
}

TEST(CardmainPictures, TheInsertCommandsRunTheGalleriesAndTheImportDialog) {
  Installed app;
  const std::string photo = testkit::JoinPath(testkit::TestOut(), "Stripes.bmp");
  std::vector<DWORD> pixels;
  for (int y = 0; y < 120; y++)
    for (int x = 0; x < 160; x++) pixels.push_back(y < 60 ? 0x40E0D0 : 0x8000FF);
  ASSERT_TRUE(testkit::WriteFile(photo, shot::BmpFile(160, 120, pixels)));
  const std::string card = testkit::JoinPath(testkit::TestOut(), "inserted.crd");
  DeleteFileA(card.c_str());

  Editor editor(app, "");
  ASSERT_NE(editor.window, nullptr);
  std::mutex lock;
  int galleries = 0;
  testkit::DialogWatcher watcher([&](const testkit::SeenDialog& seen) {
    std::lock_guard<std::mutex> guard(lock);
    if (seen.title == "Open") {
      SetDlgItemTextA(seen.hwnd, cmb13, photo.c_str());
      return IDOK;
    }
    if (seen.title == "Save As") {
      SetDlgItemTextA(seen.hwnd, cmb13, card.c_str());
      return IDOK;
    }
    if (!IsGallery(seen)) return IDCANCEL;
    switch (galleries++) {
      case 0: return IDCANCEL;  // the first clip art is cancelled: no object stays
      case 1: ChooseRow(seen.hwnd, 0); return IDOK;  // Sun
      default: ChooseRow(seen.hwnd, 3); return IDOK;  // the backdrop Dots
    }
  });
  watcher.Watch(editor.program.Pid());
  PostMessageA(editor.window, WM_COMMAND, ID_INSERT_CLIPART, 0);
  ASSERT_TRUE(Seen(watcher, 1));
  PostMessageA(editor.window, WM_COMMAND, ID_INSERT_CLIPART, 0);
  ASSERT_TRUE(Seen(watcher, 2));
  EXPECT_TRUE(editor.WaitToShow(0xFFC800));  // the sun's rays
  PostMessageA(editor.window, WM_COMMAND, ID_FILE_IMPORT, 0);
  ASSERT_TRUE(Seen(watcher, 3));
  EXPECT_TRUE(editor.WaitToShow(0x40E0D0));
  PostMessageA(editor.window, WM_COMMAND, ID_INSERT_BACKDROP, 0);
  ASSERT_TRUE(Seen(watcher, 4));
  EXPECT_TRUE(editor.WaitToShow(0xC8283C));  // the backdrop's dots
  PostMessageA(editor.window, WM_COMMAND, 0xE103, 0);  // File Save of a new card: Save As
  ASSERT_TRUE(Seen(watcher, 5));
  for (DWORD start = GetTickCount(); !testkit::FileExists(card) && GetTickCount() - start < testkit::Ceiling(15000);) Sleep(100);
  ASSERT_TRUE(testkit::FileExists(card));
  EXPECT_EQ(CloseAndWait(editor.program), 0u);
  // The backdrop lies under the clip art and the photo, which follow in the
  // order they came.
  ASSERT_TRUE(testkit::WriteFile(testkit::JoinPath(testkit::TestOut(), "inserted.expect"),
                                 "CDrawImage DOTS.BMP CTGY_001 0\nCDrawImage SUN.CWM CTGY_002 0\n"
                                 "CDrawImage " + photo + " - 0\n"));
}

}  // namespace
