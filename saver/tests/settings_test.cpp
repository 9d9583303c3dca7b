// The screen saver's settings dialog: nothing is written before OK, and OK writes
// what the next opening shows.
#include <gtest/gtest.h>

#include <string>

#include "../../launcherprefs/tests/dialog_script.h"
#include "prefs_testkit.h"
#include "setupdlg.h"
#include "testkit.h"

using namespace dialogscript;

namespace {

const char kCaption[] = "Talvo Screen Saver Setup";

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::string> Rows(HWND hList) {
  std::vector<std::string> rows;
  for (int row = 0; row < RowCount(hList); row++) rows.push_back(RowText(hList, row));
  return rows;
}

// Each test starts with a fresh inbox of two pictures, the registry value naming that folder and a
// two-entry playlist at speed 4. In the dialog, control 1001 lists the playlist, 1017 the folder's
// files, and 1014 is the speed slider.
class SettingsDialog : public ::testing::Test {
 protected:
  std::string folder_;
  std::string playlist_;
  const std::string original_ =
      "[PlayFile]\r\nSpeed=4\r\nCount=2\r\n[File1]\r\nFilename=a.bmp\r\nEffect=3\r\n"
      "[File2]\r\nFilename=b.bmp\r\nEffect=9\r\n";

  void SetUp() override {
    RecordingApp();
    // The list view and trackbar classes must be registered before a dialog holding such controls
    // can be created.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    folder_ = FreshFolder("inbox") + "\\";
    Spill(folder_ + "a.bmp", SolidBmp(6, 4, RGB(10, 200, 10)));
    Spill(folder_ + "b.bmp", SolidBmp(6, 4, RGB(200, 10, 10)));
    RegSetKeyValueA(HKEY_LOCAL_MACHINE, "Software\\Quenlor\\TalvoShuttle", "Inbox", REG_SZ, folder_.c_str(),
                    (DWORD)folder_.size() + 1);
    playlist_ = (LPCSTR)PlaylistFilePath();
    Spill(playlist_, original_);
  }
  void TearDown() override { DeleteFileA(playlist_.c_str()); }

  // Each call builds a new CSlideSetupDlg, so a later opening cannot draw on the members of an
  // earlier one. The script has to end by posting IDOK or IDCANCEL, because DoModal returns only
  // once the dialog closes.
  bool Show(const std::function<void(HWND)>& script) {
    Runner runner(kCaption);
    return runner.Run(
        [] {
          CSlideSetupDlg dlg;
          dlg.DoModal();
        },
        script);
  }
};

TEST_F(SettingsDialog, CancelDropsRenamesAndLeavesThePlaylistAlone) {
  ASSERT_TRUE(Show([&](HWND hDlg) {
    HWND hFiles = GetDlgItem(hDlg, 1017);
    int row = FindRow(hFiles, "a.bmp");
    // The end of a label edit, as the list reports it to the dialog.
    NMLVDISPINFOA info = {};
    info.hdr.hwndFrom = hFiles;
    info.hdr.idFrom = 1017;
    info.hdr.code = LVN_ENDLABELEDITA;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = row;
    // Non-null text reports an accepted edit; a null pointer here would mean the edit was
    // abandoned.
    info.item.pszText = const_cast<char*>("z.bmp");
    SendMessageA(hDlg, WM_NOTIFY, 1017, (LPARAM)&info);
    SendMessageA(GetDlgItem(hDlg, 1014), TBM_SETPOS, TRUE, 9);
    Click(hDlg, 1023);  // "<<"
    // Posted rather than sent, so the script does not wait inside the call that closes the dialog.
    PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
  }));
  EXPECT_TRUE(Exists(folder_ + "a.bmp"));
  EXPECT_FALSE(Exists(folder_ + "z.bmp"));
  // Comparing the whole text also catches a rewrite that keeps the values but changes the layout.
  EXPECT_EQ(testkit::ReadFile(playlist_), original_);
}

TEST_F(SettingsDialog, OkWritesWhatTheNextOpeningShows) {
  std::vector<std::string> shown;
  int speed = -1;
  ASSERT_TRUE(Show([&](HWND hDlg) {
    shown = Rows(GetDlgItem(hDlg, 1001));
    speed = (int)SendMessageA(GetDlgItem(hDlg, 1014), TBM_GETPOS, 0, 0);
    Click(hDlg, 1023);  // "<<": every row gone
    SendMessageA(GetDlgItem(hDlg, 1014), TBM_SETPOS, TRUE, 7);
    PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_EQ(shown, (std::vector<std::string>{"a.bmp", "b.bmp"}));
  EXPECT_EQ(speed, 4);
  std::string written = testkit::ReadFile(playlist_);
  EXPECT_NE(written.find("Count=0"), std::string::npos) << written;
  EXPECT_NE(written.find("[File2]"), std::string::npos) << "old entry sections stay: " << written;

  // The second opening has to go by Count=0: [File2] is still in the file, yet no row may appear.
  // It then adds b.bmp, so this OK stores a list of one.
  ASSERT_TRUE(Show([&](HWND hDlg) {
    shown = Rows(GetDlgItem(hDlg, 1001));
    speed = (int)SendMessageA(GetDlgItem(hDlg, 1014), TBM_GETPOS, 0, 0);
    HWND hFiles = GetDlgItem(hDlg, 1017);
    SelectRows(hFiles, {FindRow(hFiles, "b.bmp")});
    Click(hDlg, 1021);  // ">"
    PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(speed, 7);
  ASSERT_TRUE(Show([&](HWND hDlg) {
    shown = Rows(GetDlgItem(hDlg, 1001));
    PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
  }));
  // Only the newly added entry may show, not the leftover second section, which also names b.bmp.
  EXPECT_EQ(shown, (std::vector<std::string>{"b.bmp"}));
}

}  // namespace
