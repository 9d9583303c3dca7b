// The preference dialog as the launcher runs it: the library loaded, its export
// called, the dialog worked from a second thread. What the pages write lands in
// the registry, the playlist file, the picture folder and the settings file of the
// program that loaded the library (this test program's).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_script.h"
#include "suite/win32_kit.h"
#include "talvosetup/talvosetup_api.h"
#include "testkit.h"

using namespace dialogscript;

namespace {

const char kCaption[] = "TalvoShuttle Preference";
const char kDesktop[] = "Control Panel\\Desktop";
const char kInstalled[] = "Software\\Quenlor\\TalvoShuttle";

// Gives "<missing>" when the value is absent, is no REG_SZ or does not fit in 511 bytes with its
// final zero. A test can so tell a value that was never written from one written as an empty
// string.
std::string RegValue(const char* name) {
  char value[512] = "";
  DWORD size = sizeof value - 1;
  if (RegGetValueA(HKEY_CURRENT_USER, kDesktop, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
    return "<missing>";
  return value;
}

void SetRegValue(const char* name, const std::string& value) {
  // The size of REG_SZ data includes the final zero, hence the + 1.
  RegSetKeyValueA(HKEY_CURRENT_USER, kDesktop, name, REG_SZ, value.c_str(), (DWORD)value.size() + 1);
}

// Read from the file's text: the system's profile cache may still hold an older
// copy of a file that was replaced under it.
std::string Profile(const std::string& path, const std::string& section, const std::string& key) {
  // Walks the text line by line with the latest section header in current. Section and key names
  // match in any case, and the first match wins. Spaces around the equals sign are not trimmed, so
  // they would count as part of the key or the value.
  std::string text = testkit::ReadFile(path), current;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // A last line without a newline ends where the text ends; pos then lies past the end and the
    // loop stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    // With CR LF line ends the CR would otherwise stay at the end of the value and spoil the
    // comparison.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      // In "[File1]" the closing bracket is at index 6, so the 5 characters after the opening one
      // are kept.
      current = line.substr(1, line.find(']') - 1);
    } else if (lstrcmpiA(current.c_str(), section.c_str()) == 0) {
      size_t equals = line.find('=');
      if (equals != std::string::npos && lstrcmpiA(line.substr(0, equals).c_str(), key.c_str()) == 0)
        return line.substr(equals + 1);
    }
  }
  return "<missing>";
}

// The result points into boxes, so it holds only while that vector is neither changed nor
// destroyed.
const testkit::SeenDialog* FindBox(const std::vector<testkit::SeenDialog>& boxes, const std::string& title) {
  for (const auto& box : boxes)
    if (box.title == title) return &box;
  return nullptr;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The page is whatever window is the first child of control 1012 at the moment of the call. The
// scripts therefore call this again after SelectPage instead of keeping an earlier handle.
HWND Page(HWND hDlg) { return GetWindow(GetDlgItem(hDlg, 1012), GW_CHILD); }

// LB_SETCURSEL does not notify the parent, so LBN_SELCHANGE is sent by hand. Because it is sent
// and not posted, the dialog has handled it when this returns, and Page can be called right after.
void SelectPage(HWND hDlg, int page) {
  HWND hList = GetDlgItem(hDlg, 1000);
  SendMessageA(hList, LB_SETCURSEL, page, 0);
  SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(1000, LBN_SELCHANGE), (LPARAM)hList);
}

// Posted, so the script does not wait inside a message that may close the dialog. The high word of
// the WPARAM is 0, which is BN_CLICKED.
void Press(HWND hDlg, int id) { PostMessageA(hDlg, WM_COMMAND, id, (LPARAM)GetDlgItem(hDlg, id)); }

// Sets up what the dialog reads before each test: three pictures, the Inbox value, a playlist with
// one entry, no settings file, and a.bmp as the untiled wallpaper. A test works the dialog in a
// script passed to Show, and looks at the registry and the files once Show has returned.
class PreferenceDialog : public ::testing::Test {
 protected:
  std::string folder_;    // the picture folder, with its backslash
  std::string playlist_;  // tlz.ini
  std::string settings_;  // this program's settings file

  void SetUp() override {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    folder_ = testkit::JoinPath(testkit::TestOut(), "inbox") + "\\";
    CreateDirectoryA(folder_.c_str(), nullptr);
    // Each test starts from the same pictures.
    WIN32_FIND_DATAA found;
    HANDLE hFind = FindFirstFileA((folder_ + "*.bmp").c_str(), &found);
    if (hFind != INVALID_HANDLE_VALUE) {
      do DeleteFileA((folder_ + found.cFileName).c_str());
      while (FindNextFileA(hFind, &found));
      FindClose(hFind);
    }
    testkit::WriteFile(folder_ + "a.bmp", SolidBmp(8, 6, RGB(200, 0, 0)));
    testkit::WriteFile(folder_ + "b.bmp", SolidBmp(8, 6, RGB(0, 200, 0)));
    testkit::WriteFile(folder_ + "c.bmp", SolidBmp(8, 6, RGB(0, 0, 200)));
    // A directory whose name matches *.bmp, to show that the page lists files only. The loop above
    // leaves it in place, because DeleteFileA does not remove directories; on later runs this call
    // simply fails.
    CreateDirectoryA((folder_ + "folder.bmp").c_str(), nullptr);
    RegSetKeyValueA(HKEY_LOCAL_MACHINE, kInstalled, "Inbox", REG_SZ, folder_.c_str(), (DWORD)folder_.size() + 1);

    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    playlist_ = std::string(windows) + "\\tlz.ini";
    // Effect 7 differs from the 1 that newly added entries are expected to get, so a kept entry
    // can be told from one added again.
    testkit::WriteFile(playlist_, "[PlayFile]\r\nSpeed=12\r\nCount=1\r\n[File1]\r\nFileName=a.bmp\r\nEffect=7\r\n");

    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    settings_ = self;
    // Replaces the last three characters, so the program's name must have a three-letter
    // extension: "x.exe" becomes "x.ini".
    settings_.replace(settings_.size() - 3, 3, "ini");
    DeleteFileA(settings_.c_str());

    SetRegValue("Wallpaper", folder_ + "a.bmp");
    SetRegValue("TileWallpaper", "0");
  }

  void TearDown() override {
    DeleteFileA(settings_.c_str());
    DeleteFileA(playlist_.c_str());
  }

  // Runs the dialog through the export; false when it never showed.
  bool Show(const std::function<void(HWND)>& script) {
    std::string library = testkit::JoinPath(testkit::InstallDir(), "TalvoSetup.dll");
    // Stays in scope until the dialog has ended, since show points into this library.
    suite::Library module(library.c_str());
    decltype(&ShowTalvoSetupDlg) show;
    if (!module.Bind("ShowTalvoSetupDlg", &show)) return false;
    Runner runner(kCaption);
    bool shown = runner.Run(show, script);
    // Kept in the fixture because runner ends with this function, while the tests look at the
    // boxes afterwards. Each run replaces the boxes of the one before.
    boxes_ = runner.Boxes();
    return shown;
  }
  std::vector<testkit::SeenDialog> boxes_;

  // The playlist file holds exactly these entries (name, effect), in order.
  void ExpectEntries(const std::vector<std::pair<std::string, int>>& entries) {
    EXPECT_EQ(Profile(playlist_, "PlayFile", "Count"), std::to_string(entries.size()));
    for (size_t i = 0; i < entries.size(); i++) {
      // Sections are numbered from 1, so entries[0] is compared with [File1].
      std::string section = "File" + std::to_string(i + 1);
      EXPECT_EQ(Profile(playlist_, section, "FileName"), entries[i].first) << section;
      EXPECT_EQ(Profile(playlist_, section, "Effect"), std::to_string(entries[i].second)) << section;
    }
  }
};

TEST_F(PreferenceDialog, OpensOnTheWallpaperPageWithItsPicturesAndTheCurrentLayout) {
  std::vector<std::string> rows;
  int tile = -1, pageListRows = 0;
  ASSERT_TRUE(Show([&](HWND hDlg) {
    pageListRows = (int)SendMessageA(GetDlgItem(hDlg, 1000), LB_GETCOUNT, 0, 0);
    HWND hPage = Page(hDlg);
    HWND hList = GetDlgItem(hPage, 1033);
    for (int row = 0; row < RowCount(hList); row++) rows.push_back(RowText(hList, row));
    tile = (int)SendMessageA(GetDlgItem(hPage, 1034), BM_GETCHECK, 0, 0);
    Press(hDlg, IDCANCEL);
  }));
  EXPECT_EQ(pageListRows, 3);
  // Row 0 is the choice of no wallpaper; the directory folder.bmp has no row.
  EXPECT_EQ(rows, (std::vector<std::string>{"(None)", "a.bmp", "b.bmp", "c.bmp"}));
  EXPECT_EQ(tile, BST_UNCHECKED);
}

// Each case starts from its own wallpaper, untiled, works the page, applies, and compares both
// registry values. The cases that check radio button 1034 expect "1" for the tiling; the others
// keep the "0" they started with.
TEST_F(PreferenceDialog, WallpaperChoicesReachTheDesktopSettings) {
  struct Case {
    const char* name;
    std::string start;              // the desktop's wallpaper when the dialog opens
    std::function<void(HWND)> act;  // on the page
    const char* tile;
    std::string wallpaper;
    bool readError;                 // the preview's reader said so
  };
  std::string start = folder_ + "a.bmp";
  // A wallpaper the desktop shows but the preview cannot read.
  std::string photo = folder_ + "photo.jpg";
  // The literal holds zero bytes, so its length is given: 4 + 1 + 1 + 4 + 1 = 11. Without it the
  // string would end at the first zero.
  testkit::WriteFile(photo, std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11) + std::string(200, '\x55'));
  auto onlyTile = [](HWND hPage) { CheckRadio(hPage, 1034, 1034, 1035); };
  const std::vector<Case> cases = {
      {"a picture, tiled", start,
       [](HWND hPage) {
         HWND hList = GetDlgItem(hPage, 1033);
         SelectRows(hList, {FindRow(hList, "b.bmp")});
         CheckRadio(hPage, 1034, 1034, 1035);
       },
       "1", folder_ + "b.bmp", false},
      {"(None)", start, [](HWND hPage) { SelectRows(GetDlgItem(hPage, 1033), {0}); }, "0", "", false},
      {"a listed file that is no picture turns into (None)", start,
       [](HWND hPage) {
         HWND hList = GetDlgItem(hPage, 1033);
         SelectRows(hList, {FindRow(hList, "broken.bmp")});
       },
       "0", "", true},
      {"only the layout", start, onlyTile, "1", start, false},
      {"only the layout of a wallpaper the preview cannot read", photo, onlyTile, "1", photo, true},
      {"only the layout of a wallpaper that is gone", folder_ + "gone.bmp", onlyTile, "1", "", false},
  };
  // Must exist before the dialog opens, because its case looks the file up in the page's list. It
  // matches *.bmp, so the next SetUp removes it.
  testkit::WriteFile(folder_ + "broken.bmp", "BM but nothing more");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetRegValue("Wallpaper", c.start);
    SetRegValue("TileWallpaper", "0");
    ASSERT_TRUE(Show([&](HWND hDlg) {
      c.act(Page(hDlg));
      // Sent, so the settings are written before the posted Cancel is handled.
      SendMessageA(hDlg, WM_COMMAND, 1003, 0);  // Apply
      Press(hDlg, IDCANCEL);                    // what Apply wrote stays
    }));
    EXPECT_EQ(RegValue("TileWallpaper"), c.tile);
    EXPECT_EQ(RegValue("Wallpaper"), c.wallpaper);
    bool readError = false;
    // One such box is enough; how many there were is not checked.
    for (const auto& box : boxes_) readError = readError || box.text == "Read error";
    EXPECT_EQ(readError, c.readError);
  }
}

TEST_F(PreferenceDialog, ApplyingUntouchedWallpaperPageWritesNothing) {
  // With the value gone, even a write of the unchanged "0" would show, because it would create the
  // value again.
  RegDeleteKeyValueA(HKEY_CURRENT_USER, kDesktop, "TileWallpaper");
  ASSERT_TRUE(Show([&](HWND hDlg) {
    SendMessageA(hDlg, WM_COMMAND, 1003, 0);
    Press(hDlg, IDOK);
  }));
  EXPECT_EQ(RegValue("TileWallpaper"), "<missing>");
  EXPECT_EQ(RegValue("Wallpaper"), folder_ + "a.bmp");
}

// The tiling is chosen on the first page in both rounds. Going to page 1 applies it, so "1"
// outlives the Cancel; going to page 2 does not, so the Cancel leaves "0".
TEST_F(PreferenceDialog, LeavingThePageAppliesItExceptForTheDataSourcePage) {
  const struct {
    int target;
    const char* tile;
  } cases[] = {{1, "1"}, {2, "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    SetRegValue("TileWallpaper", "0");
    ASSERT_TRUE(Show([&](HWND hDlg) {
      CheckRadio(Page(hDlg), 1034, 1034, 1035);
      SelectPage(hDlg, c.target);
      Press(hDlg, IDCANCEL);
    }));
    EXPECT_EQ(RegValue("TileWallpaper"), c.tile);
  }
}

TEST_F(PreferenceDialog, ScreenSaverPageWritesThePlaylistAndRunsQueuedDeletionsOnlyWhenApplied) {
  for (int button : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(button);
    // The two rounds do the same work and differ only in the closing button, so the playlist and
    // c.bmp are put back before each.
    testkit::WriteFile(playlist_, "[PlayFile]\r\nSpeed=12\r\nCount=1\r\n[File1]\r\nFileName=a.bmp\r\nEffect=7\r\n");
    testkit::WriteFile(folder_ + "c.bmp", SolidBmp(8, 6, RGB(0, 0, 200)));
    int speed = -1;
    ASSERT_TRUE(Show([&](HWND hDlg) {
      SelectPage(hDlg, 1);
      HWND hPage = Page(hDlg);
      speed = (int)SendMessageA(GetDlgItem(hPage, 1014), TBM_GETPOS, 0, 0);
      HWND hFiles = GetDlgItem(hPage, 1017);
      SelectRows(hFiles, {FindRow(hFiles, "c.bmp")});
      PressDelete(hFiles);
      // The row goes only after the question has been answered. Waiting for that keeps the next
      // FindRow from working on a list that is still about to change.
      WaitFor([&] { return FindRow(hFiles, "c.bmp") < 0; });
      SelectRows(hFiles, {FindRow(hFiles, "b.bmp")});
      Click(hPage, 1021);  // ">"
      Press(hDlg, button);
    }));
    // The file says 12, but the slider stands at 10. OK writes that 10 back, while Cancel leaves
    // the 12 in the file.
    EXPECT_EQ(speed, 10);
    const testkit::SeenDialog* question = FindBox(boxes_, "Information");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text, "Do you want to delete the selected files?");
    if (button == IDCANCEL) {
      EXPECT_TRUE(Exists(folder_ + "c.bmp"));
      EXPECT_EQ(Profile(playlist_, "PlayFile", "Count"), "1");
      EXPECT_EQ(Profile(playlist_, "PlayFile", "Speed"), "12");
    } else {
      EXPECT_FALSE(Exists(folder_ + "c.bmp"));
      EXPECT_EQ(Profile(playlist_, "PlayFile", "Speed"), "10");
      // The entry that was already there keeps effect 7; the one added by the button gets 1.
      ExpectEntries({{"a.bmp", 7}, {"b.bmp", 1}});
    }
  }
}

TEST_F(PreferenceDialog, ScreenSaverPageMovesPicturesIntoAClearedPlaylist) {
  ASSERT_TRUE(Show([&](HWND hDlg) {
    SelectPage(hDlg, 1);
    HWND hPage = Page(hDlg);
    Click(hPage, 1023);  // "<<"
    Click(hPage, 1020);  // ">>"
    // A double-click on a row appends it; one beside the rows does nothing.
    HWND hFiles = GetDlgItem(hPage, 1017);
    for (int row : {FindRow(hFiles, "b.bmp"), -1}) {
      // The script runs in another thread but in the same process, so the page can read this
      // structure through its address.
      NMITEMACTIVATE click = {};
      click.hdr.hwndFrom = hFiles;
      click.hdr.idFrom = 1017;
      click.hdr.code = NM_DBLCLK;
      click.iItem = row;
      SendMessageA(hPage, WM_NOTIFY, 1017, (LPARAM)&click);
    }
    SendMessageA(hDlg, WM_COMMAND, 1003, 0);
    Press(hDlg, IDCANCEL);
  }));
  // "<<" emptied the playlist, so a.bmp returns with effect 1 and not its earlier 7. The first
  // three entries come from ">>", the fourth from the double-click on b.bmp; the click with row -1
  // added none.
  ExpectEntries({{"a.bmp", 1}, {"b.bmp", 1}, {"c.bmp", 1}, {"b.bmp", 1}});
}

// "SECOND" finds row 1 in spite of its case, and choosing row 2 writes "Third". "Gone" is not in
// the list, so row 0 is shown and OK writes "First". Without a file nothing is selected and OK
// writes no value.
TEST_F(PreferenceDialog, DataSourcePageChoosesAmongTheListedSources) {
  const struct {
    const char* name;
    const char* file;  // nullptr: no settings file
    int choose;        // -1: keep the selection
    const char* written;
    int shownSelection;
  } cases[] = {
      {"the listed value, any case", "[Twain]\r\nSelDataSource=SECOND\r\nCount=3\r\nDataSource1=First\r\n"
                                     "DataSource2=Second\r\nDataSource3=Third\r\n", 2, "Third", 1},
      {"an unlisted value", "[Twain]\r\nSelDataSource=Gone\r\nCount=2\r\nDataSource1=First\r\n"
                            "DataSource2=Second\r\n", -1, "First", 0},
      {"no settings file", nullptr, -1, "<missing>", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileA(settings_.c_str());
    if (c.file != nullptr) testkit::WriteFile(settings_, c.file);
    // LB_GETCURSEL gives an index or LB_ERR, which is -1, so -2 can only mean that the script did
    // not get that far.
    int shown = -2;
    ASSERT_TRUE(Show([&](HWND hDlg) {
      SelectPage(hDlg, 2);
      HWND hList = GetDlgItem(Page(hDlg), 1049);
      shown = (int)SendMessageA(hList, LB_GETCURSEL, 0, 0);
      if (c.choose >= 0) SendMessageA(hList, LB_SETCURSEL, c.choose, 0);
      Press(hDlg, IDOK);
    }));
    EXPECT_EQ(shown, c.shownSelection);
    EXPECT_EQ(Profile(settings_, "Twain", "SelDataSource"), c.written);
  }
}

TEST_F(PreferenceDialog, ReturnInAPageClosesAsOkAndEscapeAsCancel) {
  const struct {
    UINT key;
    const char* written;
  } cases[] = {{VK_RETURN, "Second"}, {VK_ESCAPE, "<missing>"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    testkit::WriteFile(settings_, "[Twain]\r\nCount=2\r\nDataSource1=First\r\nDataSource2=Second\r\n");
    bool closed = false;
    ASSERT_TRUE(Show([&](HWND hDlg) {
      SelectPage(hDlg, 2);
      HWND hList = GetDlgItem(Page(hDlg), 1049);
      SendMessageA(hList, LB_SETCURSEL, 1, 0);
      // Posted to the list inside the page, so it passes through the message loop like a typed
      // key. A sent message would go straight to the list's window procedure and miss any key
      // handling in the loop.
      PostMessageA(hList, WM_KEYDOWN, c.key, 1);
      // No button is pressed in this script, so the dialog can only have closed through the key.
      closed = WaitFor([&] { return !IsWindow(hDlg); });
    }));
    EXPECT_TRUE(closed);
    EXPECT_EQ(Profile(settings_, "Twain", "SelDataSource"), c.written);
  }
}

}  // namespace
