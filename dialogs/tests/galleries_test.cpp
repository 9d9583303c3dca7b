// The clip-art and backdrop galleries on real windows over a configuration
// file of the test's own: categories, the chosen key, Blank, Shading, the
// page-frame layout and Import into the "Import" category; the gallery list's
// cells and thumbnails drawn into a bitmap, with the import previews it makes
// (checked again by check_previews.py with Pillow); and the import dialog's
// preview of the selected file.
#include <gtest/gtest.h>

#include <windows.h>

#include <commdlg.h>
#include <dlgs.h>
#include <string.h>

#include <functional>
#include <string>

#include "appcore.h"
#include "bmpfixture.h"
#include "dibfixture.h"
#include "drawimage.h"
#include "fakes.h"
#include "galleries.h"
#include "galleries_res.h"
#include "importdlg.h"
#include "objectdlgs.h"
#include "skin.h"

// Rectangles in failure messages.
inline void PrintTo(const CRect& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

// COLORREF keeps red in the low byte, as Canvas::At returns it. Screen captures use 0x00RRGGBB
// instead, so kRed here is 0x0000FF but reads 0xFF0000 in a shot.
constexpr COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0),
                   kBlue = RGB(0, 0, 255), kCellGrey = RGB(192, 192, 192);

std::string Out(const std::string& name) { return testkit::JoinPath(testkit::TestOut(), name); }

// The result ends in a backslash, so file names are appended directly. A folder that already
// exists makes CreateDirectoryA fail, which is ignored, so files of an earlier run may still be in
// it.
std::string Folder(const char* name) {
  std::string folder = Out(name) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

std::string ExeFolder() {
  char module[MAX_PATH];
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  // The + 1 keeps the last backslash in the folder name.
  return std::string(module, strrchr(module, '\\') + 1);
}

// Takes a 24-bit file from MakeBmp and overwrites its pixels with colour(x, y), where y counts
// from the top.
std::string Bmp24(int width, int height, const std::function<COLORREF(int, int)>& colour) {
  std::string s = MakeBmp(width, height, 24);
  // Bitmap rows are padded to four bytes: 30 pixels take 90 bytes and a stride of 92.
  const int stride = (width * 3 + 3) & ~3;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      COLORREF c = colour(x, y);
      // The pixels follow 54 bytes of headers (14 + 40), bottom row first. In a 300 x 200 picture
      // the stride is 900, so the top left pixel lies at 54 + 199 * 900 = 179154.
      size_t at = 54 + (size_t)(height - 1 - y) * stride + (size_t)x * 3;
      // Each pixel is stored blue, green, red.
      s[at] = (char)GetBValue(c);
      s[at + 1] = (char)GetGValue(c);
      s[at + 2] = (char)GetRValue(c);
    }
  return s;
}

std::string Solid(int width, int height, COLORREF colour) {
  return Bmp24(width, height, [colour](int, int) { return colour; });
}

// [CTGY] gives each category key its title, and the section named after the key lists picture file
// and caption. The keys mix upper and lower case, while the tests expect the galleries to hand
// back upper-case names.
const char kConfig[] =
    "[CTGY]\r\nctgy_001=Backdrops\r\nctgy_002=Clip Art\r\nctgy_003=Frames\r\nimport=Imported Pictures\r\n\r\n"
    "[CTGY_001]\r\nSKY.BMP=Sky\r\npaper.bmp=Paper\r\n\r\n"
    "[CTGY_002]\r\nSUN.CWM=Sun\r\nHEART.CWM=Heart\r\nmoon.cwm=Moon\r\n\r\n"
    "[CTGY_003]\r\nFRAME1.CWM=Plain Frame\r\n\r\n"
    "[IMPORT]\r\n\r\n";

// The application the galleries read: a configuration file in the test's
// folder, the import-preview and library folders there too.
struct GalleryApp : CWinApp, CDtpAppCore {
  // Writes the file before CIniFile loads it, so every GalleryApp starts from the text it is
  // given, even when an earlier test left a changed file behind.
  explicit GalleryApp(const char* config = kConfig) : CWinApp("galleries") {
    std::string folder = Folder("app");
    configPath = folder + "cardmain.CFG";
    EXPECT_TRUE(testkit::WriteFile(configPath, config));
    m_pConfig = new CIniFile(configPath.c_str());
    m_pConfig->Load();
    m_strImportPreviewDir = Folder("previews").c_str();
    // The folder of the last import. The import test expects it to be replaced by the folder of
    // the picture chosen.
    m_strImportDir = "C:\\";
    g_strLibsDir = Folder("libs").c_str();
  }
  std::string configPath;
};

// The control of a gallery with that id: the last child that has it (the
// gallery's own picture buttons come after the template's hidden ones).
HWND Control(HWND dialog, int id) {
  HWND found = nullptr;
  // Walks the direct children in z-order and doesn't stop at a match, so a later one replaces an
  // earlier one.
  for (HWND h = ::GetWindow(dialog, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
    if (::GetDlgCtrlID(h) == id) found = h;
  return found;
}

// What a control tells its gallery when the user works it.
void Notify(HWND dialog, int id, int code, bool post = false) {
  WPARAM wParam = MAKEWPARAM(id, code);
  LPARAM lParam = (LPARAM)Control(dialog, id);
  // A posted notice is handled once the dialog's message loop runs again, after the caller has
  // returned. The double clicks that close a modal gallery go this way; the others are handled
  // before Notify returns.
  if (post)
    ::PostMessageA(dialog, WM_COMMAND, wParam, lParam);
  else
    ::SendMessageA(dialog, WM_COMMAND, wParam, lParam);
}

// Keeps a modeless gallery on the screen for the life of this object. It holds only a reference,
// so the dialog must be declared before it and outlive it.
template <class Dialog>
struct Shown {
  Dialog& dlg;
  Shown(Dialog& d, UINT id) : dlg(d) {
    EXPECT_TRUE(dlg.Create(id));
    dlg.ShowWindow(SW_SHOW);
    dlg.UpdateWindow();
    // Gives the window time to handle its pending messages before the test looks at it.
    Pump(50);
  }
  ~Shown() { dlg.DestroyWindow(); }
  HWND Item(int id) const { return Control(dlg.m_hWnd, id); }
  void Notify(int id, int code) { ::SendMessageA(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)Item(id)); }
  // LB_SETCURSEL and CB_SETCURSEL don't notify the parent, so the change has to be reported by
  // hand, as a user's click would do it.
  void SelectRow(int id, int row, bool list) {
    ::SendMessageA(Item(id), list ? LB_SETCURSEL : CB_SETCURSEL, row, 0);
    Notify(id, list ? LBN_SELCHANGE : CBN_SELCHANGE);
  }
  void Click(int id) { ::SendMessageA(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)Item(id)); }
  // Reads the rows back as text, in the order shown. The buffer takes captions of up to 255
  // characters.
  std::vector<std::string> Rows(int id, bool list) const {
    std::vector<std::string> rows;
    // A control that doesn't exist counts as 0 rows, so it reads like an empty one.
    int count = (int)::SendMessageA(Item(id), list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; i++) {
      char text[256] = "";
      ::SendMessageA(Item(id), list ? LB_GETTEXT : CB_GETLBTEXT, i, (LPARAM)text);
      rows.push_back(text);
    }
    return rows;
  }
  int Selection(int id, bool list) const {
    return (int)::SendMessageA(Item(id), list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
  }
  // The rectangle in the dialog's client coordinates, so expectations don't depend on where the
  // window stands.
  CRect Place(int id) const {
    CRect r;
    ::GetWindowRect(Item(id), &r);
    ::MapWindowPoints(nullptr, dlg.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
};

using Rows = std::vector<std::string>;

TEST(ClipArtGallery, ListsTheCategoriesAndPicksTheFramesPicture) {
  GalleryApp app;
  CImageDlg dlg;
  dlg.m_strCategory = "ctgy_002";
  // Both the key and the name are given in lower case here; the gallery must still find them and
  // return them as HEART.CWM and CTGY_002.
  dlg.m_strName = "heart.cwm";
  dlg.m_bKeepProportions = TRUE;
  Shown<CImageDlg> shown(dlg, IDD_CLIPART_GALLERY);
  EXPECT_EQ(shown.Rows(IDC_GALLERY_CATEGORY, false), (Rows{"Backdrops", "Clip Art", "Frames", "Imported Pictures"}));
  EXPECT_EQ(shown.Selection(IDC_GALLERY_CATEGORY, false), 1);
  EXPECT_EQ(shown.Rows(IDC_GALLERY_LIST, true), (Rows{"Sun", "Heart", "Moon"}));
  EXPECT_EQ(shown.Selection(IDC_GALLERY_LIST, true), 1);
  EXPECT_STREQ(dlg.m_strName, "HEART.CWM");
  EXPECT_STREQ(dlg.m_strCategory, "CTGY_002");

  // The fixed layout: the dialog, the list and the picture buttons.
  CRect window;
  dlg.GetWindowRect(&window);
  // The whole window in pixels, with its borders. The places below are relative to the client
  // area.
  EXPECT_EQ(window.Size(), CSize(426, 456));
  EXPECT_EQ(shown.Place(IDC_GALLERY_LIST), CRect(30, 40, 388, 390));
  EXPECT_EQ(shown.Place(IDC_GALLERY_SHADING), CRect(32, 396, 85, 449));
  EXPECT_EQ(shown.Place(IDC_GALLERY_IMPORT), CRect(124, 396, 177, 449));
  EXPECT_EQ(shown.Place(IDOK), CRect(226, 396, 279, 449));
  EXPECT_EQ(shown.Place(IDCANCEL), CRect(326, 396, 379, 449));
  EXPECT_TRUE(::IsWindowVisible(shown.Item(IDC_GALLERY_IMPORT)));
  EXPECT_TRUE(::IsWindowVisible(shown.Item(IDC_GALLERY_CATEGORY)));
  // The same height as the cell that DrawCell paints.
  EXPECT_EQ(::SendMessageA(shown.Item(IDC_GALLERY_LIST), LB_GETITEMHEIGHT, 0, 0), 107);

  // A picture chosen in the list, then another category: its first picture.
  shown.SelectRow(IDC_GALLERY_LIST, 2, true);
  EXPECT_STREQ(dlg.m_strName, "MOON.CWM");
  // The new category doesn't have MOON.CWM, so the choice falls to row 0.
  shown.SelectRow(IDC_GALLERY_CATEGORY, 0, false);
  EXPECT_EQ(shown.Rows(IDC_GALLERY_LIST, true), (Rows{"Sky", "Paper"}));
  EXPECT_EQ(shown.Selection(IDC_GALLERY_LIST, true), 0);
  EXPECT_STREQ(dlg.m_strName, "SKY.BMP");
  EXPECT_STREQ(dlg.m_strCategory, "CTGY_001");
  // The hidden check box carries the ratio through the dialog.
  ASSERT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(dlg.m_bKeepProportions, TRUE);
}

TEST(ClipArtGallery, APageFrameShowsItsOneCategoryWithoutImport) {
  GalleryApp app;
  CImageDlg dlg;
  // This kind hides the category box and Import, and with one button fewer OK moves left, from x =
  // 226 to 182.
  dlg.m_nFrameKind = kFramePageFrame;
  dlg.m_strCategory = "CTGY_003";
  Shown<CImageDlg> shown(dlg, IDD_CLIPART_GALLERY);
  EXPECT_FALSE(::IsWindowVisible(shown.Item(IDC_GALLERY_CATEGORY)));
  EXPECT_FALSE(::IsWindowVisible(shown.Item(IDC_GALLERY_IMPORT)));
  EXPECT_EQ(shown.Place(IDOK), CRect(182, 396, 235, 449));
  EXPECT_EQ(shown.Rows(IDC_GALLERY_LIST, true), (Rows{"Plain Frame"}));
  // No name was set beforehand, so the first picture of the category is chosen.
  EXPECT_STREQ(dlg.m_strName, "FRAME1.CWM");
}

// Each row gives a configuration and the caller's choice, then the lists and the name expected.
// The name is replaced by the first picture of the list that opens; when that list is empty, the
// caller's name stays as it was.
TEST(ClipArtGallery, MissingCategoriesAndPictures) {
  struct Case {
    const char* what;
    const char* config;
    const char* category;
    const char* name;
    Rows categories, pictures;
    const char* chosen;
  } cases[] = {
      {"no categories: the caller's choice stays", "[OTHER]\r\nx=y\r\n", "CTGY_002", "sun.cwm", {}, {}, "sun.cwm"},
      {"an unknown category opens the first", kConfig, "CTGY_404", "SUN.CWM", {"Backdrops", "Clip Art", "Frames",
       "Imported Pictures"}, {"Sky", "Paper"}, "SKY.BMP"},
      {"a name not in the category chooses its first", kConfig, "CTGY_002", "STAR.CWM",
       {"Backdrops", "Clip Art", "Frames", "Imported Pictures"}, {"Sun", "Heart", "Moon"}, "SUN.CWM"},
      {"an empty category lists nothing", kConfig, "IMPORT", "X", {"Backdrops", "Clip Art", "Frames",
       "Imported Pictures"}, {}, "X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new application per row, since the rows differ in their configuration file.
    GalleryApp app(c.config);
    CImageDlg dlg;
    dlg.m_strCategory = c.category;
    dlg.m_strName = c.name;
    Shown<CImageDlg> shown(dlg, IDD_CLIPART_GALLERY);
    EXPECT_EQ(shown.Rows(IDC_GALLERY_CATEGORY, false), c.categories);
    EXPECT_EQ(shown.Rows(IDC_GALLERY_LIST, true), c.pictures);
    EXPECT_STREQ(dlg.m_strName, c.chosen);
  }
}

TEST(ClipArtGallery, ShadingTwiceComesBack) {
  GalleryApp app;
  CImageDlg dlg;
  dlg.m_strCategory = "CTGY_002";
  Shown<CImageDlg> shown(dlg, IDD_CLIPART_GALLERY);
  EXPECT_FALSE(dlg.m_bShading);
  shown.Click(IDC_GALLERY_SHADING);
  EXPECT_TRUE(dlg.m_bShading);
  // m_bShading is what the user chose and m_bShadingShown what the list last painted, so both must
  // agree after each click.
  EXPECT_TRUE(dlg.m_bShadingShown);  // the list was painted for it
  shown.Click(IDC_GALLERY_SHADING);
  EXPECT_FALSE(dlg.m_bShading);
  EXPECT_FALSE(dlg.m_bShadingShown);
}

// Answers the common Open dialog by typing a file name and pressing Open.
int TypeFileAndOpen(const testkit::SeenDialog& seen, const std::string& path) {
  // The value returned is the button the watcher presses; 0 presses none and leaves other dialogs
  // alone.
  if (seen.title != "Open") return 0;
  // The explorer dialog's file-name box (a combo box; the old layout's edit box).
  if (!::SetDlgItemTextA(seen.hwnd, cmb13, path.c_str())) ::SetDlgItemTextA(seen.hwnd, edt1, path.c_str());
  return IDOK;
}

TEST(ClipArtGallery, ImportAddsThePictureToTheImportCategory) {
  GalleryApp app;
  std::string pics = Folder("pics");
  std::string sun = pics + "Sun.bmp";
  // Red in the left half, blue in the right.
  ASSERT_TRUE(testkit::WriteFile(sun, Bmp24(300, 200, [](int x, int) { return x < 150 ? kRed : kBlue; })));
  CImageDlg dlg;
  dlg.m_strCategory = "CTGY_002";
  Shown<CImageDlg> shown(dlg, IDD_CLIPART_GALLERY);
  // Must exist before the click: Click sends its message and comes back only after the modal Open
  // dialog has closed.
  testkit::DialogWatcher watcher([&sun](const testkit::SeenDialog& seen) { return TypeFileAndOpen(seen, sun); });
  shown.Click(IDC_GALLERY_IMPORT);
  ASSERT_FALSE(watcher.Seen().empty());

  std::string upper = sun;
  for (char& ch : upper) ch = (char)toupper((unsigned char)ch);
  EXPECT_STRCASEEQ(dlg.m_strName, sun.c_str());
  EXPECT_STREQ(dlg.m_strCategory, "IMPORT");
  // Row 3 is "Imported Pictures", the fourth entry of [CTGY].
  EXPECT_EQ(shown.Selection(IDC_GALLERY_CATEGORY, false), 3);
  EXPECT_EQ(shown.Rows(IDC_GALLERY_LIST, true), (Rows{"Sun"}));
  EXPECT_EQ(shown.Selection(IDC_GALLERY_LIST, true), 0);
  // The folder is remembered without its trailing backslash, hence the substr.
  EXPECT_STRCASEEQ(app.m_strImportDir, pics.substr(0, pics.size() - 1).c_str());
  EXPECT_STREQ(app.GetConfigString("Import", sun.c_str()), "Sun");

  // Drawing the new entry made its small preview in the import-preview folder.
  shown.dlg.m_list.Invalidate();
  // UpdateWindow paints the invalidated list at once, so the preview file can be checked on the
  // next line.
  shown.dlg.m_list.UpdateWindow();
  EXPECT_TRUE(testkit::FileExists(Out("previews\\SUN.BMP")));
  // The configuration file, written back when the application ends, lists it.
  delete app.m_pConfig;
  app.m_pConfig = nullptr;
  std::string written = testkit::ReadFile(app.configPath);
  EXPECT_NE(written.find("[IMPORT]"), std::string::npos);
  std::string line = sun + "=Sun";
  // Both sides are put in lower case, so the search doesn't depend on the case in which keys are
  // written.
  for (char& ch : written) ch = (char)tolower((unsigned char)ch);
  for (char& ch : line) ch = (char)tolower((unsigned char)ch);
  EXPECT_NE(written.find(line), std::string::npos) << written;
}

// Blank takes row 0 and pushes the pictures down by one, so Paper, second in its section, is row
// 2. A chosen Blank is returned as an empty name.
TEST(BackdropGallery, OpensOnThePresetCategoryWithBlankFirst) {
  struct Case {
    const char* category;
    const char* name;
    Rows pictures;
    int selection;
    const char* chosen;
  } cases[] = {
      {"", "paper.BMP", {"Blank", "Sky", "Paper"}, 2, "PAPER.BMP"},  // CTGY_001, the name in any case
      {"CTGY_002", "", {"Blank", "Sun", "Heart", "Moon"}, 0, ""},
      {"ctgy_002", "SUN.CWM", {"Blank", "Sky", "Paper"}, 0, ""},  // compared as written: the first category
      {"IMPORT", "", {"Blank"}, -1, ""},  // nothing to choose: OK gives no picture
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    GalleryApp app;
    // The globals are the gallery's input, so they are set before the dialog is made.
    g_strBackdropCategory = c.category;
    g_strBackdropName = c.name;
    g_bBackdropShading = TRUE;
    CBackdropDlg dlg;
    Shown<CBackdropDlg> shown(dlg, IDD_BACKDROP_GALLERY);
    // The backdrop gallery has no visible category box; the preset key alone decides which
    // pictures are listed.
    EXPECT_FALSE(::IsWindowVisible(shown.Item(IDC_GALLERY_CATEGORY)));
    EXPECT_EQ(shown.Rows(IDC_GALLERY_LIST, true), c.pictures);
    EXPECT_EQ(shown.Selection(IDC_GALLERY_LIST, true), c.selection);
    EXPECT_STREQ(dlg.m_strPicture, c.chosen);
    EXPECT_TRUE(dlg.m_bShading);
    EXPECT_EQ(shown.Place(IDOK), CRect(182, 396, 235, 449));
  }
}

TEST(BackdropGallery, OkDoubleClickAndCancelThroughTheGlobals) {
  GalleryApp app;
  CObjectDialogs* dialogs = EditorObjectDialogs();
  struct Case {
    const char* what;
    // Runs inside the watcher while the modal gallery is open. It returns the button to press, or
    // 0 when the action closes the gallery by itself.
    std::function<int(HWND)> act;  // what the user does in the gallery; the button then pressed
    BOOL ok;
    const char* name;
    const char* category;
    BOOL shading;
  } cases[] = {
      {"OK on a picture", [](HWND h) {
         ::SendDlgItemMessageA(h, IDC_GALLERY_LIST, LB_SETCURSEL, 1, 0);
         Notify(h, IDC_GALLERY_LIST, LBN_SELCHANGE);
         return IDOK;
       }, TRUE, "SKY.BMP", "CTGY_001", FALSE},
      {"Blank", [](HWND h) {
         ::SendDlgItemMessageA(h, IDC_GALLERY_LIST, LB_SETCURSEL, 0, 0);
         Notify(h, IDC_GALLERY_LIST, LBN_SELCHANGE);
         return IDOK;
       }, TRUE, "", "CTGY_001", FALSE},
      {"Shading three times, then a double click", [](HWND h) {
         // Starting from FALSE, three clicks give TRUE, FALSE, TRUE, so shading ends switched on.
         for (int i = 0; i < 3; i++) Notify(h, IDC_GALLERY_SHADING, BN_CLICKED);
         ::SendDlgItemMessageA(h, IDC_GALLERY_LIST, LB_SETCURSEL, 2, 0);
         Notify(h, IDC_GALLERY_LIST, LBN_SELCHANGE);
         // Posted, because the double click ends the dialog and the action should return first.
         Notify(h, IDC_GALLERY_LIST, LBN_DBLCLK, true);
         return 0;
       }, TRUE, "PAPER.BMP", "CTGY_001", TRUE},
      {"Cancel", [](HWND) { return IDCANCEL; }, FALSE, "DOTS.BMP", "CTGY_009", FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset for each case, as OK overwrites them. CTGY_009 isn't in the configuration, so the
    // gallery opens the first category and OK returns CTGY_001; Cancel must leave all three values
    // untouched.
    g_strBackdropName = "DOTS.BMP";
    g_strBackdropCategory = "CTGY_009";
    g_bBackdropShading = FALSE;
    // Installed before ChooseBackdrop, which returns only after the gallery has closed.
    testkit::DialogWatcher watcher([&c](const testkit::SeenDialog& seen) { return c.act(seen.hwnd); });
    EXPECT_EQ(dialogs->ChooseBackdrop(nullptr), c.ok);
    EXPECT_STREQ(g_strBackdropName, c.name);
    EXPECT_STREQ(g_strBackdropCategory, c.category);
    EXPECT_EQ(g_bBackdropShading, c.shading);
  }
}

TEST(ClipArtGallery, RunsModallyForThePictureFrames) {
  GalleryApp app;
  // Serves as both input and output: the choice made in the gallery replaces the values set here.
  ClipArtDialogData data;
  data.strName = "sun.cwm";
  data.strCategory = "CTGY_002";
  data.bKeepProportions = TRUE;
  testkit::DialogWatcher watcher([](const testkit::SeenDialog& seen) {
    ::SendDlgItemMessageA(seen.hwnd, IDC_GALLERY_LIST, LB_SETCURSEL, 1, 0);
    // No LBN_SELCHANGE is sent for the row set above, yet HEART.CWM must come back, so the gallery
    // has to pick up the current row without it.
    Notify(seen.hwnd, IDC_GALLERY_SHADING, BN_CLICKED);
    Notify(seen.hwnd, IDC_GALLERY_LIST, LBN_DBLCLK, true);
    return 0;
  });
  ASSERT_TRUE(EditorObjectDialogs()->ChooseClipArt(nullptr, data));
  EXPECT_STREQ(data.strName, "HEART.CWM");
  EXPECT_STREQ(data.strCategory, "CTGY_002");
  EXPECT_TRUE(data.bShading);
  EXPECT_TRUE(data.bKeepProportions);
}

// ---------------------------------------------------------------- the list's cells

// Draws item n of the shown gallery's list into a canvas of one cell.
void DrawCell(CGalleryList& list, Canvas& canvas, int item, bool selected) {
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_LISTBOX;
  dis.itemID = (UINT)item;
  dis.itemState = selected ? ODS_SELECTED : 0;
  dis.hwndItem = list.m_hWnd;
  dis.hDC = canvas.dc();
  // The cell starts at the canvas origin, so the pixel positions in the tests are cell
  // coordinates.
  dis.rcItem = {0, 0, 118, 107};
  list.DrawItem(&dis);
}

// Counts the pixels that match exactly; the right and bottom edges of the area are left out.
int Count(const Canvas& canvas, const RECT& area, COLORREF colour) {
  int n = 0;
  for (int y = area.top; y < area.bottom; y++)
    for (int x = area.left; x < area.right; x++) n += canvas.At(x, y) == colour;
  return n;
}

// The thumbnail square of a 118 x 107 cell, inside its one-pixel border.
const RECT kThumbnail = {20, 8, 98, 86};

// Puts a small picture pack beside the executable and removes it at the end. That folder isn't the
// test's own, so files left there would still be found by later tests.
struct PackBeside {
  PackBeside() {
    WritePack(ExeFolder() + "BMPIDX.DAT", ExeFolder() + "PACKBMP.DAT",
              {{"SUN.BMP", Solid(40, 20, kGreen)}, {"SKY.BMP", Solid(16, 12, kBlue)}});
  }
  ~PackBeside() {
    DeleteFileA((ExeFolder() + "BMPIDX.DAT").c_str());
    DeleteFileA((ExeFolder() + "PACKBMP.DAT").c_str());
  }
};

TEST(GalleryList, CellsAndThumbnails) {
  GalleryApp app;
  PackBeside pack;
  // A preview in the library folder for the second picture; the third has none.
  ASSERT_TRUE(testkit::WriteFile(Out("libs\\HEART.BMP"), Solid(20, 20, kRed)));
  CImageDlg dlg;
  dlg.m_strCategory = "CTGY_002";
  Shown<CImageDlg> shown(dlg, IDD_CLIPART_GALLERY);
  {
    // The pack's thumbnail at its own size in the middle; a grey cell and a plain caption.
    Canvas canvas(118, 107);
    DrawCell(dlg.m_list, canvas, 0, false);
    // The 40 x 20 picture is centred in the 78-pixel square, covering about x 39 to 79 and y 37 to
    // 57. The point (59, 47) is therefore green, and (25, 15) is in the square but outside the
    // picture.
    EXPECT_EQ(canvas.At(59, 47), kGreen);
    EXPECT_EQ(canvas.At(25, 15), kWhite);
    // Left of the thumbnail, which starts at x = 20, so this is the cell's own background.
    EXPECT_EQ(canvas.At(10, 60), kCellGrey);
    // The strip from y = 87 to 102 holds the caption. Counting pixels there tells the text colour
    // without depending on the shapes of the letters.
    EXPECT_EQ(Count(canvas, {0, 87, 118, 102}, kRed), 0);
    EXPECT_GT(Count(canvas, {0, 87, 118, 102}, RGB(0, 0, 0)), 10);
  }
  {
    // Chosen: a blue cell and a red caption; the library folder's preview.
    Canvas canvas(118, 107);
    DrawCell(dlg.m_list, canvas, 1, true);
    EXPECT_EQ(canvas.At(10, 60), kBlue);
    EXPECT_GT(Count(canvas, {0, 87, 118, 102}, kRed), 10);
    EXPECT_EQ(canvas.At(59, 47), kRed);
    // In the square but outside the 20 x 20 preview, which isn't enlarged.
    EXPECT_EQ(canvas.At(40, 20), kWhite);
  }
  {
    // No preview and no picture: an empty white square.
    Canvas canvas(118, 107);
    DrawCell(dlg.m_list, canvas, 2, false);
    // Every pixel of the square must be white: 78 * 78 = 6084.
    EXPECT_EQ(Count(canvas, {20, 8, 98, 86}, kWhite), 78 * 78);
  }
  {
    // Shading: white dots over the thumbnail.
    shown.Click(IDC_GALLERY_SHADING);
    Canvas canvas(118, 107);
    DrawCell(dlg.m_list, canvas, 0, false);
    // An area of 38 x 18 just within the green picture, so any pixel in it that isn't green comes
    // from the dots.
    int green = Count(canvas, {40, 38, 78, 56}, kGreen);
    EXPECT_GT(green, 0);
    // Fewer than all 684 pixels, but more than none: the dots cover only part of the picture.
    EXPECT_LT(green, 38 * 18);
  }
}

TEST(GalleryList, BackdropThumbnailsFillTheSquareAndBlankIsEmpty) {
  GalleryApp app;
  PackBeside pack;
  g_strBackdropCategory = "CTGY_001";
  g_strBackdropName = "";
  g_bBackdropShading = FALSE;
  CBackdropDlg dlg;
  Shown<CBackdropDlg> shown(dlg, IDD_BACKDROP_GALLERY);
  Canvas blank(118, 107);
  // Row 0 is Blank, so no picture belongs to it.
  DrawCell(dlg.m_list, blank, 0, true);
  EXPECT_EQ(Count(blank, {20, 8, 98, 86}, kWhite), 78 * 78);
  EXPECT_GT(Count(blank, {0, 87, 118, 102}, kRed), 10);  // "Blank", chosen
  Canvas sky(118, 107);
  DrawCell(dlg.m_list, sky, 1, false);
  // SKY.BMP is only 16 x 12, yet it must fill the whole square, unlike the clip art, which keeps
  // its size.
  EXPECT_EQ(Count(sky, kThumbnail, kBlue), 78 * 78);  // the square inside its white border
}

TEST(GalleryList, PreviewNames) {
  struct Case {
    const char* path;
    const char* preview;
  } cases[] = {{"C:\\Photos\\Cat.jpg", "C:\\PHOTOS\\CAT.BMP"},
               {"a.b.tif", "A.BMP"},
               {"NOEXT", "NOEXT.BMP"},
               {"C:\\My.Pics\\dog.tga", "C:\\MY.PICS\\DOG.BMP"},
               {"SUN.CWM", "SUN.BMP"}};
  // The name is put in upper case and cut at the first dot after the last backslash: "a.b.tif"
  // gives A.BMP, while the dot in "My.Pics" is left alone.
  for (const Case& c : cases) EXPECT_STREQ(GalleryPreviewName(c.path), c.preview) << c.path;
}

TEST(GalleryList, ImportPreviewsAreMadeOnceAndUsedAfterwards) {
  std::string pics = Folder("imports");
  // Because of that cut, the preview of a.b.bmp is called A.BMP.
  const std::string wide = pics + "Cat.bmp", tall = pics + "a.b.bmp", gif = pics + "anim.gif";
  ASSERT_TRUE(testkit::WriteFile(wide, Bmp24(300, 200, [](int x, int) { return x < 150 ? kRed : kBlue; })));
  ASSERT_TRUE(testkit::WriteFile(tall, Solid(100, 400, kGreen)));
  // The length is passed because the data has zero bytes, which would end an ordinary C string.
  ASSERT_TRUE(testkit::WriteFile(gif, std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                                                  "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
                                                  35)));
  std::string config = std::string(kConfig) + "";
  // The 10 characters replaced are "[IMPORT]" and its line end, so the three pictures land
  // directly under the section's heading.
  config.replace(config.find("[IMPORT]\r\n"), 10,
                 "[IMPORT]\r\n" + wide + "=Cat\r\n" + tall + "=Tall\r\n" + gif + "=Anim\r\n");
  GalleryApp app(config.c_str());
  CImageDlg dlg;
  dlg.m_strCategory = "IMPORT";
  Shown<CImageDlg> shown(dlg, IDD_CLIPART_GALLERY);
  ASSERT_EQ(shown.Rows(IDC_GALLERY_LIST, true), (Rows{"Cat", "Tall", "Anim"}));
  // Drawing a cell is what makes its preview, so each item is drawn once before the files are
  // checked.
  for (int item = 0; item < 3; item++) {
    Canvas canvas(118, 107);
    DrawCell(dlg.m_list, canvas, item, false);
  }
  const std::string catPreview = Out("previews\\CAT.BMP"), tallPreview = Out("previews\\A.BMP");
  ASSERT_TRUE(testkit::FileExists(catPreview));
  ASSERT_TRUE(testkit::FileExists(tallPreview));
  EXPECT_FALSE(testkit::FileExists(Out("previews\\ANIM.BMP")));  // GIF pictures are not read
  // A preview file, once there, is what the cell shows (here: replaced by a yellow one).
  ASSERT_TRUE(testkit::WriteFile(catPreview, Solid(30, 30, RGB(255, 255, 0))));
  Canvas canvas(118, 107);
  DrawCell(dlg.m_list, canvas, 0, false);
  EXPECT_EQ(canvas.At(59, 47), RGB(255, 255, 0));
  // Previews made afresh for the checker: wide and tall, from their pictures.
  DeleteFileA(catPreview.c_str());
  ASSERT_TRUE(MakeImportPreview(wide.c_str(), catPreview.c_str()));
  // One line per preview: its file name, the size of the source picture and the colours in it.
  ASSERT_TRUE(testkit::WriteFile(Out("previews.txt"), "CAT.BMP 300 200 red,blue\nA.BMP 100 400 green\n"));
}

// ---------------------------------------------------------------- the import dialog

// The child template of an Open dialog (the one holding the preview frame).
HWND PreviewChild(HWND dialog) {
  // Looks for the child window that has a control 1009; the result is null when there is none.
  for (HWND h = ::GetWindow(dialog, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
    if (::GetDlgItem(h, 1009) != nullptr) return h;
  return nullptr;
}

// Types the file name and tells the child template the selection changed, as
// the dialog does when the user picks a file; then captures the preview frame.
shot::Shot SelectAndCapture(HWND dialog, const char* name, COLORREF centre) {
  HWND child = PreviewChild(dialog);
  // An empty shot has no width, so the callers' checks on frame.cx fail instead of reading pixels.
  if (child == nullptr) return shot::Shot();
  ::SetDlgItemTextA(dialog, cmb13, name);
  OFNOTIFYA notify = {};
  notify.hdr.hwndFrom = dialog;
  // The message goes straight to the child window, with only the sender and the code filled in.
  notify.hdr.code = CDN_SELCHANGE;
  ::SendMessageA(child, WM_NOTIFY, 0, (LPARAM)&notify);
  HWND frame = ::GetDlgItem(child, 1009);
  shot::Shot shot;
  // Tries up to 40 times, 50 ms apart, about two seconds, until the centre has the expected
  // colour. After that the last capture is returned as it is, and the caller's expectations
  // decide.
  for (int i = 0; i < 40; i++) {
    ::UpdateWindow(child);
    shot = shot::Capture(frame);
    // Rebuilds the COLORREF as 0x00RRGGBB to match the shot: kRed becomes 0xFF0000.
    if (shot.cx > 0 && shot.At(shot.cx / 2, shot.cy / 2) == (DWORD)(GetRValue(centre) << 16 | GetGValue(centre) << 8 |
                                                                    GetBValue(centre)))
      break;
    Sleep(50);
  }
  return shot;
}

TEST(ImportDialog, ShowsTheSelectedPictureWithItsProportions) {
  std::string pics = Folder("import");
  const std::string band = pics + "band.bmp";
  ASSERT_TRUE(testkit::WriteFile(band, Solid(400, 100, kRed)));
  ImportDialogData data;
  data.strFolder = pics.substr(0, pics.size() - 1).c_str();
  // The filter index and the picture kind must come back from the dialog unchanged.
  data.nFilterIndex = 2;
  data.nPictureKind = 6;
  shot::Shot frame;
  testkit::DialogWatcher watcher([&](const testkit::SeenDialog& seen) {
    // Other dialogs are left alone; only the Open dialog is captured and confirmed.
    if (seen.title != "Open") return 0;
    frame = SelectAndCapture(seen.hwnd, "band.bmp", kRed);
    return IDOK;
  });
  ASSERT_TRUE(RunImportDialog(nullptr, data));
  EXPECT_STRCASEEQ(data.strPath, band.c_str());
  // The offset at which the file name starts within the path. As pics ends in a backslash, it
  // equals the length of pics.
  EXPECT_EQ(data.nFileOffset, (int)pics.size());
  EXPECT_EQ(data.nFilterIndex, 2);
  EXPECT_EQ(data.nPictureKind, 6);
  // The picture centred with its proportions: a red band across a white frame.
  ASSERT_GT(frame.cx, 20);
  ASSERT_GT(frame.cy, 20);
  const int cx = frame.cx / 2, cy = frame.cy / 2;
  EXPECT_EQ(frame.At(cx, cy), 0xFF0000u);
  // The picture is 4 to 1, so fitted to the frame's width it is a quarter as high: near the top
  // and bottom edges the frame stays white, while the left edge of the middle row is red.
  EXPECT_EQ(frame.At(cx, 3), 0xFFFFFFu);
  EXPECT_EQ(frame.At(cx, frame.cy - 4), 0xFFFFFFu);
  EXPECT_EQ(frame.At(4, cy), 0xFF0000u);
}

TEST(ImportDialog, AFileNoSourceShowsStaysWhiteButCanBeChosen) {
  std::string pics = Folder("importgif");
  const std::string gif = pics + "anim.gif";
  ASSERT_TRUE(testkit::WriteFile(gif, std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                                                  "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
                                                  35)));
  ImportDialogData data;
  data.strFolder = pics.substr(0, pics.size() - 1).c_str();
  shot::Shot frame;
  testkit::DialogWatcher watcher([&](const testkit::SeenDialog& seen) {
    if (seen.title != "Open") return 0;
    frame = SelectAndCapture(seen.hwnd, "anim.gif", kWhite);
    return IDOK;
  });
  // The dialog must still accept the file, although no preview can be drawn for it.
  ASSERT_TRUE(RunImportDialog(nullptr, data));
  EXPECT_STRCASEEQ(data.strPath, gif.c_str());
  ASSERT_GT(frame.cx, 20);
  // Starts two pixels in to leave out the frame's border, then checks every remaining pixel.
  for (int y = 2; y < frame.cy - 2; y++)
    for (int x = 2; x < frame.cx - 2; x++) ASSERT_EQ(frame.At(x, y), 0xFFFFFFu) << x << "," << y;
}

}  // namespace
