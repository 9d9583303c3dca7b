// The widgets on real list controls in a window of the framework: the picture
// file list queueing deletions and renames and telling the playlist, the playlist's
// texts, effect chooser, row dragging and keys, the full-row drawing and the page list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channelist.h"
#include "iconlistbox.h"
#include "lists.h"
#include "prefs_testkit.h"
#include "testkit.h"

namespace {

const UINT kPlaylistId = 1001;
const UINT kFileListId = 1002;

// Two real list views, subclassed by the widgets, sit side by side in one host window. The helpers
// act as the user and the system would: they send notifications to the host, keys and mouse
// messages to the lists, and pump messages where work may have been posted.
class WidgetsTest : public ::testing::Test {
 protected:
  CWnd host_;
  CFileList files_;
  CChanneList playlist_;
  std::string folder_;  // with its final backslash
  int answer_ = IDYES;  // what the user answers the question
  // Presses the button in answer_ if the box has one, otherwise the default. The answer is read
  // when the box appears, so a test sets answer_ before the action that brings up the question.
  // Declared after answer_, the watcher is also destroyed before it.
  testkit::DialogWatcher watcher_{[this](const testkit::SeenDialog& box) {
    for (const auto& button : box.buttons)
      if (button.first == answer_) return answer_;
    return testkit::DefaultAnswer(box);
  }};

  void SetUp() override {
    // The application object outlives a single test, so boxes left by an earlier one are dropped.
    RecordingApp().m_boxes.clear();
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    ASSERT_TRUE(host_.CreateEx(0, AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1)),
                               "preferences", WS_POPUP | WS_VISIBLE, 0, 0, 640, 320, nullptr, 0));
    // Both lists at the same height, so that a row's place in one is a row's place
    // in the other.
    HWND hList = CreateWindowExA(0, WC_LISTVIEWA, "",
                                 WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_OWNERDRAWFIXED |
                                     LVS_SHOWSELALWAYS,
                                 10, 10, 300, 200, host_.m_hWnd, (HMENU)(UINT_PTR)kPlaylistId, nullptr, nullptr);
    ASSERT_TRUE(playlist_.SubclassWindow(hList));
    // The chooser and drawing tests count on these widths of 150 and 120 pixels; change them
    // together.
    playlist_.InsertColumn(0, "Picture", LVCFMT_LEFT, 150);
    playlist_.InsertColumn(1, "Effect", LVCFMT_LEFT, 120);
    HWND hFiles = CreateWindowExA(0, WC_LISTVIEWA, "",
                                  WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_EDITLABELS | LVS_SHOWSELALWAYS,
                                  320, 10, 300, 200, host_.m_hWnd, (HMENU)(UINT_PTR)kFileListId, nullptr, nullptr);
    ASSERT_TRUE(files_.SubclassWindow(hFiles));
    files_.InsertColumn(0, "File", LVCFMT_LEFT, 200);
    folder_ = FreshFolder("pictures") + "\\";
    files_.SetFolder(folder_.c_str());
    // Links the two lists: deletions and renames made in the file list are passed on to this
    // playlist.
    files_.SetPlaylist(&playlist_);
    PumpApp(30);
  }

  void TearDown() override {
    // A test may already have destroyed a list, so the handles are checked. The lists go before
    // the host, which would otherwise destroy them as its children.
    if (playlist_.m_hWnd != nullptr) playlist_.DestroyWindow();
    if (files_.m_hWnd != nullptr) files_.DestroyWindow();
    host_.DestroyWindow();
    PumpApp(10);
  }

  // Each file's content is its own first name, so a test can still tell after some renames which
  // file it is looking at.
  void AddFiles(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      Spill(folder_ + name, name);
      files_.InsertItem(files_.GetItemCount(), name);
    }
  }
  void AddEntries(std::initializer_list<std::pair<const char*, int>> entries) {
    for (const auto& e : entries) {
      // The record is handed over to the list and is not deleted here.
      PlaylistItem* pItem = new PlaylistItem;
      pItem->strFileName = e.first;
      pItem->nEffect = e.second;
      playlist_.AddEntry(playlist_.GetItemCount(), pItem);
    }
  }
  static std::vector<std::string> Rows(const CListCtrl& list, int column = 0) {
    std::vector<std::string> rows;
    for (int i = 0; i < list.GetItemCount(); i++) rows.push_back((LPCSTR)list.GetItemText(i, column));
    return rows;
  }
  // Each row's record names what the row shows.
  void ExpectRecordsMatchRows() {
    for (int i = 0; i < playlist_.GetItemCount(); i++) {
      ASSERT_NE(playlist_.GetEntry(i), nullptr) << i;
      EXPECT_STREQ(playlist_.GetEntry(i)->strFileName, playlist_.GetItemText(i, 0)) << i;
    }
  }
  static void Select(CListCtrl& list, std::initializer_list<int> rows) {
    // Clears every row first, so that exactly the given rows end up selected.
    for (int i = 0; i < list.GetItemCount(); i++) list.SetItemState(i, 0, LVIS_SELECTED);
    for (int i : rows) list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
  }
  static bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

  // A notification from the list, as the list control sends it to its parent.
  void Notify(CListCtrl& list, NMHDR* pHdr, UINT nCode) {
    // The header is the first member of each structure passed here, so the receiver can cast its
    // address back to the full structure. SendMessage returns only after the notification has been
    // handled, so the caller's local structure lives long enough.
    pHdr->hwndFrom = list.m_hWnd;
    pHdr->idFrom = list.GetDlgCtrlID();
    pHdr->code = nCode;
    host_.SendMessage(WM_NOTIFY, pHdr->idFrom, (LPARAM)pHdr);
  }
  // The end of a label edit as the list control reports it.
  void EndLabelEdit(CListCtrl& list, int nItem, int nSubItem, LPCSTR lpszText) {
    NMLVDISPINFOA info = {};
    info.item.mask = LVIF_TEXT;
    info.item.iItem = nItem;
    info.item.iSubItem = nSubItem;
    // A null text is how a list view reports a cancelled edit. The cast only satisfies the
    // structure's non-const field.
    info.item.pszText = const_cast<LPSTR>(lpszText);
    Notify(list, &info.hdr, LVN_ENDLABELEDITA);
  }
  // Renames a row through the list's own label editor.
  void EditLabel(int nItem, LPCSTR lpszText, UINT nKey = VK_RETURN) {
    // A list view opens its label editor only while it has the focus.
    files_.SetFocus();
    CEdit* pEdit = files_.EditLabel(nItem);
    ASSERT_NE(pEdit, nullptr);
    pEdit->SetWindowText(lpszText);
    // Return takes the new text and Escape drops it.
    pEdit->SendMessage(WM_KEYDOWN, nKey, 0);
    PumpApp(20);
  }

  // Starts at the row's left edge and adds the widths of the columns before the wanted one. For
  // column 1 that is left + 150 + 120 / 2, or 210 pixels into the row. The point is in the
  // playlist's client coordinates.
  CPoint CellCentre(int nRow, int nColumn) {
    CRect rc;
    playlist_.GetItemRect(nRow, &rc, LVIR_BOUNDS);
    int x = rc.left;
    for (int i = 0; i < nColumn; i++) x += playlist_.GetColumnWidth(i);
    return CPoint(x + playlist_.GetColumnWidth(nColumn) / 2, (rc.top + rc.bottom) / 2);
  }
  // Sends just the notification that follows a click; no mouse message reaches the list itself.
  void Click(int nRow, int nColumn) {
    NMITEMACTIVATE info = {};
    info.iItem = nRow;
    info.iSubItem = nColumn;
    info.ptAction = CellCentre(nRow, nColumn);
    Notify(playlist_, &info.hdr, NM_CLICK);
  }
  // Looks the chooser up among the playlist's children on each call, so the result is null while
  // none is open. A handle kept from an earlier choice does not stand for the next one.
  HWND Chooser() { return ::GetDlgItem(playlist_.m_hWnd, kEffectChooserId); }
  int EffectOf(int nRow) { return playlist_.GetEntry(nRow)->nEffect; }

  // A drag of row `nRow` released at `pt` (client coordinates of the playlist).
  void Drag(int nRow, CPoint pt) {
    // The drag starts with the notification, and the mouse messages then go directly to the
    // playlist, as they would under mouse capture even for points outside its client area. The
    // release must end both the drag and the capture.
    NMLISTVIEW info = {};
    info.iItem = nRow;
    info.ptAction = CellCentre(nRow, 0);
    Notify(playlist_, &info.hdr, LVN_BEGINDRAG);
    ASSERT_TRUE(playlist_.IsDragging());
    playlist_.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    playlist_.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    EXPECT_FALSE(playlist_.IsDragging());
    EXPECT_NE(::GetCapture(), playlist_.m_hWnd);
  }
  int RowTop(int nRow) {
    CRect rc;
    playlist_.GetItemRect(nRow, &rc, LVIR_BOUNDS);
    return rc.top;
  }
};

using Names = std::vector<std::string>;

// ----- picture file list ----------------------------------------------------------

TEST_F(WidgetsTest, DeleteAsksEvenWithoutASelection) {
  AddFiles({"a.bmp", "b.bmp"});
  // No row is selected, yet the question comes; answering Yes then removes nothing and queues
  // nothing.
  files_.SendMessage(WM_KEYUP, VK_DELETE, 0);
  auto seen = watcher_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "Information");
  EXPECT_EQ(seen[0].text, "Do you want to delete the selected files?");
  EXPECT_EQ(seen[0].pressed, IDYES);
  EXPECT_EQ(Rows(files_), (Names{"a.bmp", "b.bmp"}));
  EXPECT_TRUE(files_.GetQueue().empty());
}

TEST_F(WidgetsTest, DeletionsWaitForApplyAndReachThePlaylist) {
  AddFiles({"a.bmp", "B.bmp", "c.bmp"});
  // The playlist spells the names in other cases and holds a.bmp twice, so a match that minds case
  // or stops at the first hit would leave rows behind.
  AddEntries({{"A.BMP", 1}, {"c.bmp", 2}, {"b.bmp", 0}, {"a.bmp", 3}});
  Select(files_, {0, 1});
  answer_ = IDNO;
  files_.SendMessage(WM_KEYUP, VK_DELETE, 0);
  EXPECT_EQ(Rows(files_).size(), 3u);
  EXPECT_TRUE(files_.GetQueue().empty());

  answer_ = IDYES;
  files_.SendMessage(WM_KEYUP, VK_DELETE, 0);
  EXPECT_EQ(Rows(files_), (Names{"c.bmp"}));
  EXPECT_EQ(Rows(playlist_), (Names{"c.bmp"}));  // every row naming a deleted file, whatever its case
  ExpectRecordsMatchRows();
  const auto& queue = files_.GetQueue();
  ASSERT_EQ(queue.size(), 2u);
  // The selected rows are queued from the bottom up: B.bmp in row 1, then a.bmp in row 0. Removing
  // the lower row first leaves the index of the upper one valid.
  EXPECT_STREQ(queue[0].strSource, (folder_ + "B.bmp").c_str());
  EXPECT_EQ(queue[0].nKind, FileOperation::kDelete);
  EXPECT_STREQ(queue[1].strSource, (folder_ + "a.bmp").c_str());
  EXPECT_TRUE(Exists(folder_ + "a.bmp"));  // nothing happens before the settings apply
  files_.RunQueuedOperations();
  EXPECT_FALSE(Exists(folder_ + "a.bmp"));
  EXPECT_FALSE(Exists(folder_ + "B.bmp"));
  EXPECT_TRUE(Exists(folder_ + "c.bmp"));
  EXPECT_TRUE(files_.GetQueue().empty());
}

TEST_F(WidgetsTest, RenamesRunInTheOrderTheyWereMade) {
  AddFiles({"A.bmp", "other.bmp"});
  AddEntries({{"a.bmp", 4}, {"other.bmp", 0}});
  EditLabel(0, "B.bmp");
  EditLabel(0, "C.bmp");
  EditLabel(0, "D.bmp", VK_ESCAPE);  // cancelled: nothing queued
  EXPECT_EQ(Rows(files_)[0], "C.bmp");
  EXPECT_EQ(Rows(playlist_), (Names{"C.bmp", "other.bmp"}));
  ExpectRecordsMatchRows();
  // The rename changes the name in the playlist's record and leaves its effect alone.
  EXPECT_EQ(EffectOf(0), 4);
  const auto& queue = files_.GetQueue();
  ASSERT_EQ(queue.size(), 2u);
  EXPECT_STREQ(queue[0].strSource, (folder_ + "A.bmp").c_str());
  EXPECT_STREQ(queue[0].strTarget, (folder_ + "B.bmp").c_str());
  // The second rename starts from the first one's target, which does not exist on disk yet. Run
  // the other way round, it would find no B.bmp to rename.
  EXPECT_STREQ(queue[1].strSource, (folder_ + "B.bmp").c_str());
  EXPECT_STREQ(queue[1].strTarget, (folder_ + "C.bmp").c_str());
  EXPECT_TRUE(Exists(folder_ + "A.bmp"));
  files_.RunQueuedOperations();
  EXPECT_FALSE(Exists(folder_ + "A.bmp"));
  // The content is the name AddFiles wrote, so this is the file that began as A.bmp.
  EXPECT_EQ(Slurp(folder_ + "C.bmp"), "A.bmp");
}

TEST_F(WidgetsTest, AListThatIsNeverAppliedChangesNoFile) {
  AddFiles({"A.bmp", "B.bmp"});
  EditLabel(0, "renamed.bmp");
  Select(files_, {1});
  files_.SendMessage(WM_KEYUP, VK_DELETE, 0);
  // One rename and one deletion are waiting at this point; destroying the list must drop both
  // without running them.
  EXPECT_EQ(files_.GetQueue().size(), 2u);
  files_.DestroyWindow();  // the dialog was cancelled
  EXPECT_TRUE(Exists(folder_ + "A.bmp"));
  EXPECT_TRUE(Exists(folder_ + "B.bmp"));
  EXPECT_FALSE(Exists(folder_ + "renamed.bmp"));
}

// Names that would reach outside the picture folder are refused, and the user is told.
TEST_F(WidgetsTest, NamesOutsideThePictureFolderAreRefused) {
  // A real file next to the picture folder, so that "..\outside\victim.bmp" would have something
  // to hit if it were accepted.
  std::string outside = FreshFolder("outside") + "\\victim.bmp";
  Spill(outside, "keep me");
  AddFiles({"a.bmp"});
  AddEntries({{"a.bmp", 2}});
  const char* names[] = {"..\\victim.bmp", "..\\outside\\victim.bmp", "sub\\x.bmp", "sub/x.bmp", "C:x.bmp",
                         "Z:\\tmp\\x.bmp",   "..",                     ".",          ""};
  size_t nBoxes = 0;
  for (const char* name : names) {
    // Goes in as a finished edit, without the label editor, so each name reaches the check exactly
    // as written.
    EndLabelEdit(files_, 0, 0, name);
    EXPECT_TRUE(files_.GetQueue().empty()) << name;
    EXPECT_EQ(Rows(files_)[0], "a.bmp") << name;
    EXPECT_EQ(Rows(playlist_)[0], "a.bmp") << name;
    // The running count demands exactly one more box for each name, which catches a missing box as
    // well as a second one.
    ASSERT_EQ(watcher_.Seen().size(), ++nBoxes) << name;
    EXPECT_EQ(watcher_.Seen().back().text, "Please enter a file name without \\, / or :.") << name;
  }
  EXPECT_TRUE(Exists(folder_ + "a.bmp"));

  // A row naming a file elsewhere is not deleted either.
  files_.InsertItem(1, "..\\outside\\victim.bmp");
  Select(files_, {1});
  files_.SendMessage(WM_KEYUP, VK_DELETE, 0);
  EXPECT_TRUE(files_.GetQueue().empty());
  files_.RunQueuedOperations();
  EXPECT_EQ(Slurp(outside), "keep me");
  EXPECT_TRUE(IsPlainFileName("photo 1.bmp"));
  // Two dots inside a name are harmless; the table above has "." and ".." refused as whole names.
  EXPECT_TRUE(IsPlainFileName("a..b.bmp"));
  EXPECT_FALSE(IsPlainFileName(nullptr));
}

TEST_F(WidgetsTest, ACancelledEditChangesNothing) {
  AddFiles({"a.bmp"});
  // Null means cancelled and passes without a word, unlike the empty string, which counts as a bad
  // name and brings up a box.
  EndLabelEdit(files_, 0, 0, nullptr);
  EXPECT_TRUE(files_.GetQueue().empty());
  EXPECT_TRUE(watcher_.Seen().empty());
}

// ----- playlist --------------------------------------------------------------------

TEST_F(WidgetsTest, RowsShowTheirRecordsOnDemand) {
  struct Case {
    int effect;
    const char* shown;
  } cases[] = {{0, "Still"},  {1, "Push from bottom"}, {2, "Push from top"},    {3, "Push from right"},
               {4, "Push from left"}, {5, "Cover from bottom"}, {6, "Cover from top"}, {7, "Cover from right"},
               {8, "Cover from left"}, {9, "Still"},     {12, "Still"},         {14, "Still"},
               {99, "Still"}, {-1, "Still"}};
  for (const Case& c : cases) {
    // Both columns are read back through the list's item text, while the record holds only a file
    // name and an effect number.
    PlaylistItem* pItem = new PlaylistItem;
    pItem->strFileName.Format("effect%d.bmp", c.effect);
    pItem->nEffect = c.effect;
    int nRow = playlist_.AddEntry(playlist_.GetItemCount(), pItem);
    EXPECT_STREQ(playlist_.GetItemText(nRow, 1), c.shown) << c.effect;
    EXPECT_STREQ(playlist_.GetItemText(nRow, 0), pItem->strFileName) << c.effect;
  }
  // No more than the list's buffer is filled.
  char szSmall[4] = "xxx";
  // The buffer of 4 bytes takes three characters and the final zero, and the count returned leaves
  // out the zero: "Push from bottom" becomes "Pus" and 3.
  EXPECT_EQ(playlist_.GetItemText(1, 1, szSmall, sizeof(szSmall)), 3);
  EXPECT_STREQ(szSmall, "Pus");
  // Rows go in where they are asked to.
  PlaylistItem* pFirst = new PlaylistItem;
  pFirst->strFileName = "first.bmp";
  EXPECT_EQ(playlist_.AddEntry(0, pFirst), 0);
  EXPECT_STREQ(playlist_.GetItemText(0, 0), "first.bmp");
}

TEST_F(WidgetsTest, DeletedAndRenamedFilesReachEveryRowNamingThem) {
  AddEntries({{"pic.BMP", 1}, {"keep.bmp", 2}, {"Pic.bmp", 3}, {"old.bmp", 4}, {"OLD.BMP", 5}});
  // These three messages lack a name: the deletion its only one, the first rename the old name,
  // the second the new one. Each must leave the rows as they are.
  playlist_.SendMessage(UM_FILEDELETED, 0);
  playlist_.SendMessage(UM_FILERENAMED, (WPARAM) "x.bmp", 0);
  playlist_.SendMessage(UM_FILERENAMED, 0, (LPARAM) "old.bmp");
  EXPECT_EQ(playlist_.GetItemCount(), 5);

  EXPECT_EQ(playlist_.SendMessage(UM_FILEDELETED, (WPARAM) "PIC.bmp"), 0);
  EXPECT_EQ(Rows(playlist_), (Names{"keep.bmp", "old.bmp", "OLD.BMP"}));
  // The new name travels in WPARAM and the old one in LPARAM. Both spellings of the old name are
  // matched, and the rows take the new name exactly as sent.
  EXPECT_EQ(playlist_.SendMessage(UM_FILERENAMED, (WPARAM) "new.bmp", (LPARAM) "Old.Bmp"), 0);
  EXPECT_EQ(Rows(playlist_), (Names{"keep.bmp", "new.bmp", "new.bmp"}));
  ExpectRecordsMatchRows();
  EXPECT_EQ(EffectOf(1), 4);
  EXPECT_EQ(EffectOf(2), 5);
}

TEST_F(WidgetsTest, DeleteKeyRemovesTheSelectedRowsWithoutAsking) {
  AddEntries({{"a.bmp", 0}, {"b.bmp", 1}, {"c.bmp", 2}, {"d.bmp", 3}});
  Select(playlist_, {0, 2});
  playlist_.SendMessage(WM_KEYUP, VK_DELETE, 0);
  // Rows 0 and 2 must go. Removing row 0 first and then using index 2 unchanged would take d.bmp
  // in place of c.bmp.
  EXPECT_EQ(Rows(playlist_), (Names{"b.bmp", "d.bmp"}));
  ExpectRecordsMatchRows();
  EXPECT_TRUE(watcher_.Seen().empty());
}

TEST_F(WidgetsTest, TheEffectChooserSetsTheRowsEffect) {
  AddEntries({{"a.bmp", 0}, {"b.bmp", 3}, {"c.bmp", 12}});
  Click(1, 1);
  HWND hChooser = Chooser();
  ASSERT_NE(hChooser, nullptr);
  EXPECT_EQ(::GetFocus(), hChooser);
  // The rows of the chooser stand for effects 0 to 8 in order, so the row index is the effect
  // number: effect 3 selects row 3, and row 8 is "Cover from left".
  EXPECT_EQ(::SendMessageA(hChooser, CB_GETCOUNT, 0, 0), 9);
  EXPECT_EQ(::SendMessageA(hChooser, CB_GETCURSEL, 0, 0), 3);
  char szName[64] = "";
  ::SendMessageA(hChooser, CB_GETLBTEXT, 8, (LPARAM)szName);
  EXPECT_STREQ(szName, "Cover from left");
  // It lies over the effect cell, a little inside it.
  CRect rcChooser;
  ::GetWindowRect(hChooser, &rcChooser);
  // GetWindowRect gives screen coordinates and GetItemRect client ones, so they are brought
  // together before comparing.
  playlist_.ScreenToClient(&rcChooser);
  CRect rcRow;
  playlist_.GetItemRect(1, &rcRow, LVIR_BOUNDS);
  // The first column is 150 wide, so the chooser starts 154 pixels from the row's left edge; from
  // the second column's 120 it takes 117.
  EXPECT_EQ(rcChooser.left, rcRow.left + 150 + 4);
  EXPECT_EQ(rcChooser.top, rcRow.top - 2);
  EXPECT_EQ(rcChooser.Width(), 120 - 3);

  ::SendMessageA(hChooser, CB_SETCURSEL, 8, 0);
  playlist_.SetFocus();  // the chooser loses the focus: the edit ends
  EXPECT_EQ(EffectOf(1), 8);
  EXPECT_STREQ(playlist_.GetItemText(1, 1), "Cover from left");
  // The effect is checked as soon as the focus has moved, but the window only after pumping, which
  // leaves room for a destruction that waits in the message queue.
  PumpApp(30);
  EXPECT_FALSE(::IsWindow(hChooser));

  Click(1, 1);
  ::SendMessageA(Chooser(), CB_SETCURSEL, 0, 0);
  playlist_.SetFocus();
  // Row 0 is a real choice and must be stored, not mistaken for no selection.
  EXPECT_EQ(EffectOf(1), 0);
  PumpApp(30);

  // An effect without a name: no selection, and closing without a choice keeps it.
  Click(2, 1);
  ASSERT_NE(Chooser(), nullptr);
  EXPECT_EQ(::SendMessageA(Chooser(), CB_GETCURSEL, 0, 0), CB_ERR);
  playlist_.SetFocus();
  EXPECT_EQ(EffectOf(2), 12);
  EXPECT_STREQ(playlist_.GetItemText(2, 1), "");
  PumpApp(30);

  // A click on the name column opens nothing.
  Click(0, 0);
  EXPECT_EQ(Chooser(), nullptr);
}

TEST_F(WidgetsTest, EscapeCancelsWhileReturnAndClosingTheListChoose) {
  AddEntries({{"a.bmp", 3}, {"b.bmp", 1}});
  Click(0, 1);
  HWND hChooser = Chooser();
  ASSERT_NE(hChooser, nullptr);
  ::SendMessageA(hChooser, CB_SETCURSEL, 5, 0);
  // Keys come through the program's message loop, as the dialog's would.
  ::PostMessageA(hChooser, WM_KEYDOWN, VK_ESCAPE, 0);
  PumpApp(50);
  EXPECT_EQ(::GetFocus(), playlist_.m_hWnd);
  // Closing moves the focus back to the list, which in other cases stores the choice. After Escape
  // the chosen 5 must be dropped all the same, and the effect stays 3.
  EXPECT_EQ(EffectOf(0), 3);
  EXPECT_STREQ(playlist_.GetItemText(0, 1), "Push from right");
  EXPECT_FALSE(::IsWindow(hChooser));

  Click(1, 1);
  // Each click makes a new chooser, so its handle is fetched again.
  hChooser = Chooser();
  ASSERT_NE(hChooser, nullptr);
  ::SendMessageA(hChooser, CB_SETCURSEL, 6, 0);
  ::PostMessageA(hChooser, WM_KEYDOWN, VK_RETURN, 0);
  PumpApp(50);
  EXPECT_EQ(EffectOf(1), 6);
  EXPECT_FALSE(::IsWindow(hChooser));

  // Closing the drop-down part ends the choice too.
  Click(1, 1);
  hChooser = Chooser();
  ASSERT_NE(hChooser, nullptr);
  ::SendMessageA(hChooser, CB_SHOWDROPDOWN, TRUE, 0);
  ::SendMessageA(hChooser, CB_SETCURSEL, 7, 0);
  ::SendMessageA(hChooser, CB_SHOWDROPDOWN, FALSE, 0);
  PumpApp(50);
  EXPECT_EQ(EffectOf(1), 7);
  EXPECT_FALSE(::IsWindow(hChooser));
}

TEST_F(WidgetsTest, ScrollingEndsAnOpenChoice) {
  AddEntries({{"a.bmp", 0}, {"b.bmp", 0}});
  Click(0, 1);
  ASSERT_NE(Chooser(), nullptr);
  ::SendMessageA(Chooser(), CB_SETCURSEL, 2, 0);
  playlist_.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  // No messages are pumped in between: the choice has to be stored by the time the scroll message
  // returns.
  EXPECT_EQ(EffectOf(0), 2);
  PumpApp(30);
  Click(1, 1);
  ::SendMessageA(Chooser(), CB_SETCURSEL, 4, 0);
  playlist_.SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
  // Horizontal scrolling must end a choice in the same way, since it too would move the cell away
  // from under the chooser.
  EXPECT_EQ(EffectOf(1), 4);
}

TEST_F(WidgetsTest, NoChooserWhereNoCellCanShowIt) {
  AddEntries({{"a.bmp", 0}});
  CStringList choices;
  choices.AddTail(CString("Still"));
  EXPECT_EQ(playlist_.OpenEffectChooser(5, 1, &choices, 0), nullptr);   // no such row
  EXPECT_EQ(playlist_.OpenEffectChooser(-1, 1, &choices, 0), nullptr);
  EXPECT_EQ(playlist_.OpenEffectChooser(0, 2, &choices, 0), nullptr);   // no such column
  playlist_.SetColumnWidth(1, 9);
  EXPECT_EQ(playlist_.OpenEffectChooser(0, 1, &choices, 0), nullptr);   // too narrow
  // None of the refused calls may leave a window behind.
  EXPECT_EQ(Chooser(), nullptr);
}

TEST_F(WidgetsTest, DraggingReordersRows) {
  AddEntries({{"A.bmp", 1}, {"B.bmp", 2}, {"C.bmp", 3}});
  // Onto row 2: in before it.
  Drag(0, CPoint(20, RowTop(2) - 9));
  // The release point is 9 pixels above the top of row 2 and still counts as row 2, so the place
  // tested lies somewhat below the pointer. A.bmp goes in before C.bmp and ends in row 1, not 2,
  // because its old row above is taken away.
  EXPECT_EQ(Rows(playlist_), (Names{"B.bmp", "A.bmp", "C.bmp"}));
  ExpectRecordsMatchRows();
  EXPECT_EQ(EffectOf(1), 1);
  EXPECT_STREQ(playlist_.GetItemText(1, 1), "Push from bottom");
  // Below the last row: to the end.
  Drag(0, CPoint(20, RowTop(2) + 40));
  // There is no row under the point, so B.bmp moves from the top to the end and the other two move
  // up.
  EXPECT_EQ(Rows(playlist_), (Names{"A.bmp", "C.bmp", "B.bmp"}));
  ExpectRecordsMatchRows();
  // Upwards onto row 0, released on its upper half (above it lies the header,
  // which is no list).
  ASSERT_GT(RowTop(1) - RowTop(0), 12);
  Drag(2, CPoint(20, RowTop(0) + 1));
  // Going upwards, the old place lies below the new one, so B.bmp lands exactly in row 0 and the
  // others move down by one.
  EXPECT_EQ(Rows(playlist_), (Names{"B.bmp", "A.bmp", "C.bmp"}));
  ExpectRecordsMatchRows();
}

TEST_F(WidgetsTest, ReleaseOverThePictureListStillReordersThePlaylist) {
  AddEntries({{"A.bmp", 1}, {"B.bmp", 2}, {"C.bmp", 3}});
  // The file list lies 310 pixels to the right at the same height: the position
  // kept in its coordinates is hit-tested on the playlist.
  CPoint pt(310 + 15, RowTop(2) - 9);
  CPoint ptScreen = pt;
  playlist_.ClientToScreen(&ptScreen);
  // Makes sure the point is really over the file list. The lists start at 10 and 320 in the host,
  // so x 325 in the playlist is about x 15 in the file list.
  ASSERT_EQ(::WindowFromPoint(ptScreen), files_.m_hWnd);
  Drag(0, pt);
  EXPECT_EQ(Rows(playlist_), (Names{"B.bmp", "A.bmp", "C.bmp"}));
  ExpectRecordsMatchRows();
}

TEST_F(WidgetsTest, ReleaseOutsideAnyListMovesNothing) {
  AddEntries({{"A.bmp", 1}, {"B.bmp", 2}, {"C.bmp", 3}});
  CPoint pt(20, 250);  // the window's own background, below both lists
  CPoint ptScreen = pt;
  playlist_.ClientToScreen(&ptScreen);
  // The lists end at 210 in the host, and y 250 in the playlist is about 260 there, still within
  // the host's height of 320.
  ASSERT_EQ(::WindowFromPoint(ptScreen), host_.m_hWnd);
  Drag(0, pt);
  EXPECT_EQ(Rows(playlist_), (Names{"A.bmp", "B.bmp", "C.bmp"}));
}

// ----- drawing -------------------------------------------------------------------------

TEST(ShortenToFit, CutsFromTheEndAndKeepsOneCharacter) {
  Canvas canvas(10, 10, RGB(255, 255, 255));
  // Text widths depend on the font selected into the DC, so the test's own measuring uses this
  // same DC.
  HGDIOBJ hOld = SelectObject(canvas.Dc(), GetStockObject(DEFAULT_GUI_FONT));
  CDC* pDC = canvas.Cdc();
  auto width = [&](const CString& s) {
    SIZE size = {0, 0};
    GetTextExtentPoint32A(canvas.Dc(), s, s.GetLength(), &size);
    return (int)size.cx;
  };
  CString strLong = "A rather long picture name.bmp";
  EXPECT_STREQ(ShortenToFit(pDC, "", 0, 4), "");
  EXPECT_STREQ(ShortenToFit(pDC, "short", 1000, 4), "short");
  int nExact = width("short") + 4;
  // The last argument is a margin taken off the width. The text and its 4 pixels fill the space
  // exactly, and an exact fit must not be shortened.
  EXPECT_STREQ(ShortenToFit(pDC, "short", nExact, 4), "short");
  CString strCut = ShortenToFit(pDC, strLong, 80, 12);
  ASSERT_GT(strCut.GetLength(), 4);
  EXPECT_EQ(strCut.Right(3), CString("..."));
  CString strKept = strCut.Left(strCut.GetLength() - 3);
  // What is left before the dots must be the unchanged start of the long name.
  EXPECT_EQ(strLong.Left(strKept.GetLength()), strKept);
  EXPECT_LE(width(strKept) + width("...") + 12, 80 + width("x"));  // the ellipsis is measured with its zero
  // Nothing fits into one pixel, yet the first character stays, so a row never shows dots alone.
  EXPECT_STREQ(ShortenToFit(pDC, "W", 1, 4), "W...");
  EXPECT_STREQ(ShortenToFit(pDC, "WWWW", 1, 4), "W...");
  SelectObject(canvas.Dc(), hOld);
}

TEST_F(WidgetsTest, RowsAreHighlightedAcrossTheirWholeWidth) {
  AddEntries({{"a.bmp", 0}, {"b.bmp", 0}});
  CRect rcClient;
  playlist_.GetClientRect(&rcClient);
  auto drawRow = [&](int nRow) {
    // The canvas has the size of the list's client area, so the row's rectangle can be used
    // unchanged. A pixel that DrawItem leaves alone still reads RGB(1, 2, 3) and so does not pass
    // for a drawn background.
    Canvas canvas(rcClient.Width(), rcClient.Height(), RGB(1, 2, 3));
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_LISTVIEW;
    dis.itemID = nRow;
    dis.hwndItem = playlist_.m_hWnd;
    dis.hDC = canvas.Dc();
    playlist_.GetItemRect(nRow, &dis.rcItem, LVIR_BOUNDS);
    playlist_.DrawItem(&dis);
    // Far right in the effect column, clear of text and focus rectangle.
    return canvas.At(150 + 120 - 10, (dis.rcItem.top + dis.rcItem.bottom) / 2);
  };
  COLORREF crHighlight = GetSysColor(COLOR_HIGHLIGHT), crWindow = GetSysColor(COLOR_WINDOW);
  Select(playlist_, {0});
  playlist_.SetFocus();
  EXPECT_EQ(drawRow(0), crHighlight);
  EXPECT_EQ(drawRow(1), crWindow);
  host_.SetFocus();
  EXPECT_EQ(drawRow(0), crHighlight);  // the list keeps its selection visible
  // Without this style, and with the focus on the host, the selected row must look like any other.
  playlist_.ModifyStyle(LVS_SHOWSELALWAYS, 0);
  EXPECT_EQ(drawRow(0), crWindow);
  // The drop mark highlights row 1 although it is not selected and the list has no focus.
  playlist_.SetItemState(1, LVIS_DROPHILITED, LVIS_DROPHILITED);
  EXPECT_EQ(drawRow(1), crHighlight);
}

// ----- page list -------------------------------------------------------------------------

TEST_F(WidgetsTest, PageListDrawsIconAndNameInFixedRows) {
  CIconListBox pages;
  ASSERT_TRUE(pages.Create(WS_CHILD | WS_VISIBLE | LBS_SORT | LBS_OWNERDRAWVARIABLE | LBS_NOTIFY,
                           CRect(10, 220, 200, 310), &host_, 1010));
  // Create was asked for sorting and variable row heights. The widget must have replaced those
  // styles, so that rows stay in the order they were added and share one height.
  DWORD dwStyle = pages.GetStyle();
  EXPECT_TRUE(dwStyle & LBS_OWNERDRAWFIXED);
  EXPECT_FALSE(dwStyle & (LBS_SORT | LBS_OWNERDRAWVARIABLE));
  // Allocated with new because the list frees the record together with its row; the test never
  // deletes it.
  IconListItem* pFirst = new IconListItem;
  lstrcpyA(pFirst->szName, "Scanner");
  pFirst->hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  IconListItem* pSecond = new IconListItem;
  lstrcpyA(pSecond->szName, "Screen Saver");
  EXPECT_EQ(pages.AddItem(pFirst), 0);
  EXPECT_EQ(pages.AddItem(pSecond), 1);
  EXPECT_EQ(pages.GetItemHeight(0), 32);
  EXPECT_EQ(pages.GetItemDataPtr(1), pSecond);

  Canvas canvas(200, 40, RGB(1, 2, 3));
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_LISTBOX;
  dis.itemID = 1;
  dis.itemState = ODS_SELECTED;
  dis.hDC = canvas.Dc();
  dis.rcItem = {0, 0, 190, 32};
  dis.itemData = (ULONG_PTR)pSecond;
  pages.DrawItem(&dis);
  // The point lies near the right end of the 190 pixel row, away from the icon and the name, so it
  // shows the row's background.
  EXPECT_EQ(canvas.At(185, 2), GetSysColor(COLOR_HIGHLIGHT));
  // Owner-draw list boxes use an item number of -1 when there is no item to draw, as with an empty
  // list. The itemData still set here must then be ignored, which the fresh canvas proves by
  // staying unpainted.
  dis.itemID = (UINT)-1;
  Canvas untouched(200, 40, RGB(1, 2, 3));
  dis.hDC = untouched.Dc();
  pages.DrawItem(&dis);
  EXPECT_EQ(untouched.At(185, 2), RGB(1, 2, 3));
  // Row 0 holds pFirst, so that pointer must not be used from here on; pSecond moves up and is the
  // one row left.
  pages.DeleteString(0);  // frees the record
  EXPECT_EQ(pages.GetCount(), 1);
  pages.DestroyWindow();
}

}  // namespace
