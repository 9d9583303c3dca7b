// Labels and tables in the installed cardmain. Started in sticker mode, the
// Sticker Setting sheet comes up on the new document; a label paper chosen on
// its Preview page, looked at on Page Layout and the cell settings changed on
// Cell Setting give a sheet of label pictures, one per cell, that is saved as
// an .ETK file. The saved file opened again holds the layout and the pictures
// at their cells. A card holding a timetable is opened, the table changed in
// its Table Setting dialog and saved; opened again it holds the change.
// check_docfile.py decodes both files with olefile.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <dlgs.h>

#include <mutex>
#include <string>
#include <vector>

#include "card_files.h"
#include "docfile_json.h"
#include "drawtable.h"
#include "dtpdoc.h"
#include "installed_copy.h"
#include "stickerdlg_res.h"
#include "tabledlg_driving.h"
#include "tabledlg_res.h"
#include "stickimg.h"
#include "testkit.h"

namespace {

using tabletest::ClickCell;
using tabletest::Texts;

const char kWindowClass[] = "Cardwright32";
using editortest::CloseAndWait;
using editortest::SeenAndClosed;

const char kPaperList[] =
    "1, A4 Label, 297.0, 210.0,  10.0,   5.0, 8, 3,  33.9,  66.7,   0.0,   2.5, 0, 1, 0\r\n"
    "2, Labels 3x4, 297.0, 210.0,  10.0,  10.0, 4, 3,  65.0,  60.0,   4.0,   5.0, 1, 1, 0\r\n";

struct Installed : editortest::InstalledCopy {
  Installed() : InstalledCopy(testkit::JoinPath(testkit::InstallDir(), "cardmain.exe"), "cardstick", "stickers", true) {
    testkit::WriteFile(prog + "paper.lst", kPaperList);
  }
};

void Notify(HWND dialog, int id, int code) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)GetDlgItem(dialog, id));
}

void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

void ChooseRow(HWND dialog, int id, int row) {
  SendMessageA(GetDlgItem(dialog, id), CB_SETCURSEL, row, 0);
  Notify(dialog, id, CBN_SELCHANGE);
}

HWND CurrentPage(HWND sheet) { return (HWND)SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0); }

TEST(CardmainStickers, TheSheetLaysOutOneLabelPerCellAndTheSheetIsSavedAndOpenedAgain) {
  Installed app;
  const std::string etk = testkit::JoinPath(testkit::TestOut(), "sticker.etk");
  DeleteFileA(etk.c_str());

  std::mutex lock;
  struct Shown {
    std::string rows, columns, name, top;
    bool a4 = false, round = false;
  } layout;
  {
    testkit::Process program;
    testkit::DialogWatcher watcher([&](const testkit::SeenDialog& seen) {
      HWND d = seen.hwnd;
      if (seen.title == "Sticker Setting") {
        // Preview: the second paper style.
        ChooseRow(CurrentPage(d), IDC_STYLE_COMBO, 1);
        // Page Layout shows it.
        SendMessageA(d, PSM_SETCURSEL, 1, 0);
        HWND page = CurrentPage(d);
        {
          std::lock_guard<std::mutex> guard(lock);
          layout.rows = testkit::WindowText(GetDlgItem(page, IDC_ROWS));
          layout.columns = testkit::WindowText(GetDlgItem(page, IDC_COLUMNS));
          layout.top = testkit::WindowText(GetDlgItem(page, IDC_TOP_MARGIN));
          layout.name = testkit::WindowText(GetDlgItem(page, IDC_STYLE_NAME_SHOWN));
          layout.a4 = IsDlgButtonChecked(page, IDC_PAPER_A4) == BST_CHECKED;
          layout.round = IsDlgButtonChecked(page, IDC_SHAPE_ROUND) == BST_CHECKED;
        }
        // Cell Setting: a caption under each picture, no trimming, aligned top centre.
        SendMessageA(d, PSM_SETCURSEL, 2, 0);
        page = CurrentPage(d);
        Click(page, IDC_SHOW_CAPTION);
        Click(page, IDC_FIT_NO_TRIM);
        Notify(page, IDC_ALIGN_GRID_FIRST + 1, STN_CLICKED);
        return IDOK;
      }
      if (seen.title == "Save As") {
        SetDlgItemTextA(d, cmb13, etk.c_str());
        return IDOK;
      }
      return IDCANCEL;
    });
    ASSERT_TRUE(program.Start(app.exe, "/TYPE=2"));
    watcher.Watch(program.Pid());
    HWND window = program.WaitForWindow(kWindowClass, 20000);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(SeenAndClosed(watcher, 1));
    PostMessageA(window, WM_COMMAND, ID_FILE_SAVE, 0);
    ASSERT_TRUE(SeenAndClosed(watcher, 2));
    ASSERT_TRUE(testkit::WaitFor([&] { return testkit::FileExists(etk); }, 15000, "the saved file"));
    EXPECT_EQ(CloseAndWait(program), 0u);
    std::vector<std::string> titles;
    for (const auto& seen : watcher.Seen()) titles.push_back(seen.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Sticker Setting", "Save As"}));
  }
  {
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(layout.rows, "4");
    EXPECT_EQ(layout.columns, "3");
    EXPECT_EQ(layout.top, "10");
    EXPECT_EQ(layout.name, "Labels 3x4");
    EXPECT_TRUE(layout.a4);
    EXPECT_TRUE(layout.round);
  }

  // The saved sheet as this program's library reads it.
  CDtpDocument doc;
  ASSERT_TRUE(doc.OnOpenDocument(etk.c_str()));
  EXPECT_EQ(doc.m_nKind, kDocSticker);
  const CPageStyle& s = doc.m_labelLayout;
  EXPECT_STREQ(s.m_strName, "Labels 3x4");
  EXPECT_EQ(s.m_nRows, 4);
  EXPECT_EQ(s.m_nColumns, 3);
  EXPECT_EQ(s.m_nCellShape, 1);
  EXPECT_EQ(s.m_fPaperWidth, 210.0f);
  EXPECT_EQ(s.m_fPaperHeight, 297.0f);
  EXPECT_EQ(s.m_fCellWidth, 60.0f);
  EXPECT_EQ(s.m_fRowGap, 4.0f);
  ASSERT_GE(doc.GetPageCount(), 1);
  CObList& objects = doc.GetPage(0)->m_objects;
  ASSERT_EQ(objects.GetCount(), 12);
  int n = 0;
  for (POSITION pos = objects.GetHeadPosition(); pos != nullptr; n++) {
    auto* label = dynamic_cast<CStickImg*>(objects.GetNext(pos));
    ASSERT_NE(label, nullptr) << n;
    EXPECT_TRUE(label->IsLabelCell()) << n;
    EXPECT_EQ(label->m_nCellShape, 1) << n;
    EXPECT_EQ(label->m_nShowCaption, 1) << n;
    EXPECT_EQ(label->m_nFit, 0) << n;
    EXPECT_EQ(label->m_nAlignment, 1) << n;
    CRect want = s.GetCellRect(n / 3, n % 3);
    EXPECT_EQ(CRect(label->m_rect), want) << n;
  }
  ASSERT_TRUE(testkit::WriteFile(etk + ".json", DescribeDocument(doc, "{}")));
}

TEST(CardmainTables, TheTableSettingDialogChangesATableThatIsSavedAndOpenedAgain) {
  Installed app;
  const std::string card = testkit::JoinPath(testkit::TestOut(), "timetable.crd");
  const CRect place(100, 100, 700, 900);
  auto* written = new CDrawTable(&place, 7, 8);
  written->FillHeaderCells();
  editortest::SaveCard(card, {written}, 827, 1169);
  const std::string before = testkit::ReadFile(card);

  testkit::DialogWatcher watcher([](const testkit::SeenDialog& d) {
    if (d.title != "Table Setting") return IDCANCEL;
    HWND h = d.hwnd;
    SetDlgItemTextA(h, IDC_TABLE_ROWS, "4");
    SetDlgItemTextA(h, IDC_TABLE_COLUMNS, "3");
    Notify(h, IDC_TABLE_COLUMNS, EN_KILLFOCUS);
    Click(h, IDC_TABLE_LINES_CROSS);
    SetDlgItemTextA(h, IDC_TABLE_ITEM_TEXT, "Art");
    ClickCell(h, 2, 2, 4, 3);
    ClickCell(h, 3, 1, 4, 3);
    return IDOK;
  });
  testkit::Process program;
  ASSERT_TRUE(program.Start(app.exe, "\"" + card + "\""));
  watcher.Watch(program.Pid());
  HWND window = program.WaitForWindow(kWindowClass, 15000);
  ASSERT_NE(window, nullptr);
  PostMessageA(window, WM_COMMAND, 0xE12A, 0);  // Select All
  PostMessageA(window, WM_COMMAND, 32795, 0);   // Open Object
  ASSERT_TRUE(SeenAndClosed(watcher, 1));
  PostMessageA(window, WM_COMMAND, ID_FILE_SAVE, 0);
  for (DWORD start = GetTickCount(); testkit::ReadFile(card) == before && GetTickCount() - start < testkit::Ceiling(15000);) Sleep(100);
  EXPECT_EQ(CloseAndWait(program), 0u);
  EXPECT_EQ(watcher.Seen().size(), 1u);

  CDtpDocument doc;
  ASSERT_TRUE(doc.OnOpenDocument(card.c_str()));
  ASSERT_GE(doc.GetPageCount(), 1);
  ASSERT_EQ(doc.GetPage(0)->m_objects.GetCount(), 1);
  auto* table = dynamic_cast<CDrawTable*>(doc.GetPage(0)->m_objects.GetHead());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->m_nRows, 4);
  EXPECT_EQ(table->m_nColumns, 3);
  EXPECT_EQ(table->m_nLineStyle, 4);
  EXPECT_EQ(Texts(*table), (std::vector<std::string>{"", "MON", "TUE", "1", "", "", "2", "", "Art", "3", "Art", ""}));
  // check_docfile.py finds the same table in the file.
  ASSERT_TRUE(testkit::WriteFile(card + ".json", DescribeDocument(doc, "{}")));
}

}  // namespace
