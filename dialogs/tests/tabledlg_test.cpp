// The Table Setting dialog and its Font Setting and Edit Item dialogs on real
// windows: the class lists of classinf.ini and their way back into the file,
// cells stamped and picked up by clicks in the preview, sizes checked and
// re-laid, the font attributes, and a modal run behind a table's open command
// whose result survives the table's record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docfile_fixtures.h"
#include "drawtable.h"
#include "fakes.h"
#include "objectdlgs.h"
#include "tabledlg.h"
#include "tabledlg_driving.h"
#include "tabledlg_res.h"
#include "testkit.h"

namespace {

using tabletest::ClickCell;
using tabletest::Texts;

CFontList& Fonts() {
  static CFontList list;
  return list;
}

// The class list file of a test; the first test's is read back by check_classinf.py.
std::string ClassFile(const char* name = "scratch.ini") { return testkit::JoinPath(testkit::TestOut(), name); }

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

std::string Text(HWND dialog, int id) {
  char text[512] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

std::vector<std::string> ComboRows(HWND dialog, int id) {
  std::vector<std::string> rows;
  HWND combo = GetDlgItem(dialog, id);
  int count = (int)SendMessageA(combo, CB_GETCOUNT, 0, 0);
  for (int i = 0; i < count; i++) {
    char text[256] = "";
    SendMessageA(combo, CB_GETLBTEXT, i, (LPARAM)text);
    rows.push_back(text);
  }
  return rows;
}

void Notify(HWND dialog, int id, int code) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)GetDlgItem(dialog, id));
}

void ChooseRow(HWND dialog, int id, int row) {
  SendMessageA(GetDlgItem(dialog, id), CB_SETCURSEL, row, 0);
  Notify(dialog, id, CBN_SELCHANGE);
}

void Type(HWND dialog, int id, const char* text) { SetDlgItemTextA(dialog, id, text); }

void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// A weekly timetable and the dialog on a working copy of it, shown modeless.
struct TableDialogFixture : ::testing::Test {
  CRect rect{0, 0, 700, 800};
  CDrawTable table{&rect, 7, 8};
  CDrawTable* copy = nullptr;
  CTableSettingDlg dlg{nullptr, &Fonts()};
  HWND hwnd = nullptr;

  std::string listFile = ClassFile();
  void Open(const char* classes) {
    ASSERT_TRUE(testkit::WriteFile(listFile, classes));
    table.FillHeaderCells();
    copy = static_cast<CDrawTable*>(table.Clone(nullptr));
    dlg.m_pCells = copy;
    dlg.m_nRows = 8;
    dlg.m_nColumns = 7;
    dlg.m_rcTable = rect;
    dlg.m_tableFont = table.m_defaultFont;
    dlg.m_strListPath = listFile.c_str();
    ASSERT_TRUE(dlg.Create(IDD_TABLE_SETTING));
    dlg.ShowWindow(SW_SHOW);
    dlg.UpdateWindow();
    hwnd = dlg.m_hWnd;
    Pump();
  }
  void TearDown() override {
    if (dlg.m_hWnd != nullptr) dlg.DestroyWindow();
    delete copy;
  }
};

TEST_F(TableDialogFixture, ClassListsComeFromTheFileAndEditedItemsGoBack) {
  listFile = ClassFile("classinf.ini");
  Open("[ClassInfo]\r\nSubjects=Math,English,Art\r\nTeachers=a,,b\r\n");
  EXPECT_EQ(ComboRows(hwnd, IDC_TABLE_CLASS), (std::vector<std::string>{"Subjects", "Teachers"}));
  EXPECT_EQ(ComboRows(hwnd, IDC_TABLE_ITEM), (std::vector<std::string>{"Math", "English", "Art"}));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(hwnd, IDC_TABLE_EDIT_CLASSES)));
  ChooseRow(hwnd, IDC_TABLE_CLASS, 1);
  EXPECT_EQ(ComboRows(hwnd, IDC_TABLE_ITEM), (std::vector<std::string>{"a", "", "b"}));
  // An item chosen is the text the next cell gets.
  ChooseRow(hwnd, IDC_TABLE_ITEM, 2);
  EXPECT_EQ(Text(hwnd, IDC_TABLE_ITEM_TEXT), "b");

  // Saving a class writes its items back as they were, the empty one included.
  dlg.SaveClassItems("Teachers", 1);
  char value[64] = "";
  GetPrivateProfileStringA("ClassInfo", "Teachers", "?", value, sizeof value, listFile.c_str());
  EXPECT_STREQ(value, "a,,b");

  // Edit Item: empty lines are dropped, a line of one blank is an item.
  ChooseRow(hwnd, IDC_TABLE_CLASS, 0);
  std::string shown;
  testkit::DialogWatcher watcher([&](const testkit::SeenDialog& seen) {
    if (seen.title != "Edit Item") return IDCANCEL;
    shown = Text(seen.hwnd, IDC_EDIT_ITEM_TEXT);
    Type(seen.hwnd, IDC_EDIT_ITEM_TEXT, "Math\r\n\r\n \r\nArt");
    return IDOK;
  });
  Click(hwnd, IDC_TABLE_EDIT_ITEMS);
  EXPECT_EQ(shown, "Math\r\nEnglish\r\nArt\r\n");
  EXPECT_EQ(ComboRows(hwnd, IDC_TABLE_ITEM), (std::vector<std::string>{"Math", " ", "Art"}));
  GetPrivateProfileStringA("ClassInfo", "Subjects", "?", value, sizeof value, listFile.c_str());
  EXPECT_STREQ(value, "Math, ,Art");  // check_classinf.py reads the file with configparser
}

TEST_F(TableDialogFixture, NoListFileLeavesTheItemButtonOff) {
  Open("; no classes here\r\n");
  EXPECT_TRUE(ComboRows(hwnd, IDC_TABLE_CLASS).empty());
  EXPECT_TRUE(ComboRows(hwnd, IDC_TABLE_ITEM).empty());
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hwnd, IDC_TABLE_EDIT_ITEMS)));
}

TEST_F(TableDialogFixture, ClicksStampEmptyCellsAndPickUpFilledOnes) {
  Open("[ClassInfo]\r\nSubjects=Math,English,Art\r\n");
  dlg.m_crCurrent = RGB(255, 0, 0);
  dlg.m_nHAlign = 2;
  lstrcpynA(dlg.m_currentFont.lfFaceName, "Liberation Serif", LF_FACESIZE);
  ChooseRow(hwnd, IDC_TABLE_ITEM, 0);
  ClickCell(hwnd, 1, 1, 8, 7);
  ClickCell(hwnd, 2, 3, 8, 7);
  ClickCell(hwnd, 4, 6, 8, 7);
  for (int cell : {1 * 7 + 1, 2 * 7 + 3, 4 * 7 + 6}) {
    EXPECT_STREQ(copy->GetCellText(cell), "Math") << cell;
    CellTextAttr* attr = copy->GetCellAttr(cell);
    ASSERT_NE(attr, nullptr);
    EXPECT_EQ(attr->crText, RGB(255, 0, 0));
    EXPECT_EQ(attr->nHAlign, 2);
    EXPECT_STREQ(attr->lf.lfFaceName, "Liberation Serif");
  }
  // A filled cell is picked up with its attributes; Clear Text empties it alone.
  ClickCell(hwnd, 0, 2, 8, 7);
  EXPECT_EQ(Text(hwnd, IDC_TABLE_ITEM_TEXT), "TUE");
  EXPECT_EQ(dlg.m_nCurrentCell, 2);
  EXPECT_EQ(dlg.m_nHAlign, 1);
  EXPECT_STREQ(dlg.m_currentFont.lfFaceName, "Arial");
  Click(hwnd, IDC_TABLE_CLEAR_TEXT);
  EXPECT_STREQ(copy->GetCellText(2), "");
  EXPECT_EQ(copy->GetCellAttr(2), nullptr);
  EXPECT_STREQ(copy->GetCellText(3), "WED");
  EXPECT_STREQ(copy->GetCellText(1 * 7 + 1), "Math");
  // The table the dialog was lent is the one changed; the original is not.
  EXPECT_STREQ(table.GetCellText(2), "TUE");
  Click(hwnd, IDC_TABLE_CLEAR_ALL);
  for (const std::string& text : Texts(*copy)) EXPECT_EQ(text, "");
  EXPECT_EQ(copy->CellCount(), 56);
}

TEST_F(TableDialogFixture, SizesOutsideOneTo32AreRefusedAndNewRowsGetHeaders) {
  Open("");
  struct Case {
    int id;
    const char* typed;
    const char* shown;
    int rows, columns;
  };
  const Case cases[] = {
      {IDC_TABLE_ROWS, "10", "10", 10, 7},  {IDC_TABLE_COLUMNS, "0", "7", 10, 7},
      {IDC_TABLE_COLUMNS, "33", "7", 10, 7}, {IDC_TABLE_ROWS, "abc", "10", 10, 7},
      {IDC_TABLE_COLUMNS, "32", "32", 10, 32},
  };
  for (const Case& c : cases) {
    Type(hwnd, c.id, c.typed);
    Notify(hwnd, c.id, EN_KILLFOCUS);
    EXPECT_EQ(Text(hwnd, c.id), c.shown) << c.typed;
    EXPECT_EQ(copy->m_nRows, c.rows) << c.typed;
    EXPECT_EQ(copy->m_nColumns, c.columns) << c.typed;
  }
  EXPECT_STREQ(copy->GetCellText(8 * 32), "8");
  EXPECT_STREQ(copy->GetCellText(9 * 32), "9");
  EXPECT_STREQ(copy->GetCellText(7), "SUN");
  // Clicks find their cell in the new grid.
  ClickCell(hwnd, 9, 31, 10, 32);
  EXPECT_EQ(dlg.m_nCurrentCell, 9 * 32 + 31);

  // Typing alone re-lays the table once the typing pauses.
  SetDlgItemTextA(hwnd, IDC_TABLE_ROWS, "12");
  for (DWORD start = GetTickCount(); copy->m_nRows != 12 && GetTickCount() - start < 20000; Sleep(20)) Pump();
  EXPECT_EQ(copy->m_nRows, 12);
  EXPECT_STREQ(copy->GetCellText(11 * 32), "11");
}

TEST_F(TableDialogFixture, FontSettingSetsWhatTheNextCellGets) {
  Open("");
  dlg.m_currentFont.lfWeight = 600;
  lstrcpynA(dlg.m_currentFont.lfFaceName, "No Such Face", LF_FACESIZE);
  Type(hwnd, IDC_TABLE_ITEM_TEXT, "Lunch");
  struct Seen {
    std::string face;
    bool bold = false;
  } seen;
  testkit::DialogWatcher watcher([&](const testkit::SeenDialog& d) {
    if (d.title != "Font Setting") return IDCANCEL;
    HWND h = d.hwnd;
    seen.face = Text(h, IDC_FS_FACE);
    seen.bold = IsDlgButtonChecked(h, IDC_FS_BOLD) == BST_CHECKED;
    Click(h, IDC_FS_BOLD);  // 600 shows bold; unchecked it is 400
    Click(h, IDC_FS_ITALIC);
    Click(h, IDC_FS_RIGHT);
    Click(h, IDC_FS_BOTTOM);
    ChooseRow(h, IDC_FS_COLOR, 4);
    Type(h, IDC_FS_SIZE, "12");
    Notify(h, IDC_FS_SIZE, CBN_EDITCHANGE);
    return IDOK;
  });
  Click(hwnd, IDC_TABLE_FONT);
  EXPECT_EQ(seen.face, "No Such Face");
  EXPECT_TRUE(seen.bold);
  EXPECT_EQ(dlg.m_currentFont.lfWeight, 400);
  EXPECT_EQ(dlg.m_currentFont.lfItalic, 1);
  EXPECT_EQ(dlg.m_currentFont.lfHeight, -12);
  EXPECT_STREQ(dlg.m_currentFont.lfFaceName, "No Such Face");
  EXPECT_EQ(dlg.m_nHAlign, 2);
  EXPECT_EQ(dlg.m_nVAlign, 2);
  EXPECT_EQ(dlg.m_nColorIndex, 4);
  EXPECT_EQ(dlg.m_crCurrent, StandardColors[4]);
  // The current cell took the text with the new attributes.
  EXPECT_STREQ(copy->GetCellText(0), "Lunch");
  ASSERT_NE(copy->GetCellAttr(0), nullptr);
  EXPECT_EQ(copy->GetCellAttr(0)->lf.lfHeight, -12);

  // A size that is no number is 0; Cancel changes nothing.
  watcher.SetAnswer([&](const testkit::SeenDialog& d) {
    Type(d.hwnd, IDC_FS_SIZE, "abc");
    Notify(d.hwnd, IDC_FS_SIZE, CBN_EDITCHANGE);
    return IDCANCEL;
  });
  Click(hwnd, IDC_TABLE_FONT);
  EXPECT_EQ(dlg.m_currentFont.lfHeight, -12);
  watcher.SetAnswer([&](const testkit::SeenDialog& d) {
    Type(d.hwnd, IDC_FS_SIZE, "abc");
    Notify(d.hwnd, IDC_FS_SIZE, CBN_EDITCHANGE);
    return IDOK;
  });
  Click(hwnd, IDC_TABLE_FONT);
  EXPECT_EQ(dlg.m_currentFont.lfHeight, 0);
}

TEST(TablePreviewPlace, TheTableKeepsItsProportionsInsideTheFrame) {
  struct Case {
    int w, h;
    CRect want;
  };
  const CRect frame(10, 20, 210, 120);  // 200 x 100
  const Case cases[] = {
      {400, 100, CRect(15, 46, 205, 93)},   // wide: a twentieth of the width off
      {100, 400, CRect(98, 22, 121, 117)},  // tall: a twentieth of the height off
      {400, 390, CRect(61, 22, 158, 117)},  // wider than high, yet too high for the frame's width
      {700, 800, CRect(68, 22, 151, 117)},  // near square in a wide frame: fitted by height
      {0, 0, CRect(15, 22, 205, 117)},      // no area: nothing divided by
      {100, 0, CRect(15, 22, 205, 117)},
  };
  for (const Case& c : cases) {
    CRect got = CTableSettingDlg::PreviewRect(frame, c.w, c.h);
    EXPECT_EQ(got, c.want) << c.w << " x " << c.h;
    EXPECT_GE(got.left, frame.left);
    EXPECT_LE(got.right, frame.right);
    EXPECT_GE(got.top, frame.top);
    EXPECT_LE(got.bottom, frame.bottom);
  }
}

TEST(TableSettingModal, OkFromTheOpenCommandChangesTheTableAndItsRecordKeepsIt) {
  SetObjectDialogs(EditorObjectDialogs());
  FakeDoc doc;
  CRect rect(100, 100, 800, 900);
  CDrawTable table(&rect, 7, 8);
  table.m_pDocument = &doc;
  table.FillHeaderCells();
  testkit::DialogWatcher watcher([&](const testkit::SeenDialog& d) {
    if (d.title != "Table Setting") return IDCANCEL;
    HWND h = d.hwnd;
    Type(h, IDC_TABLE_ROWS, "4");
    Type(h, IDC_TABLE_COLUMNS, "3");
    Notify(h, IDC_TABLE_COLUMNS, EN_KILLFOCUS);
    Click(h, IDC_TABLE_LINES_CROSS);
    Type(h, IDC_TABLE_ITEM_TEXT, "Art");
    ClickCell(h, 2, 2, 4, 3);
    ClickCell(h, 3, 1, 4, 3);
    return IDOK;
  });
  ASSERT_TRUE(table.OnOpen(nullptr, FALSE));
  EXPECT_EQ(table.m_nRows, 4);
  EXPECT_EQ(table.m_nColumns, 3);
  EXPECT_EQ(table.m_nLineStyle, 4);
  EXPECT_EQ(Texts(table),
            (std::vector<std::string>{"", "MON", "TUE", "1", "", "", "2", "", "Art", "3", "Art", ""}));
  EXPECT_GT(doc.modified, 0);

  // Stored and read again, the table is the same.
  std::string bytes = StoreRecord(table, doc.AsArchiveDocument());
  CDrawTable back;
  ASSERT_TRUE(LoadRecord(back, bytes, doc.AsArchiveDocument()));
  EXPECT_EQ(Texts(back), Texts(table));
  EXPECT_EQ(back.m_nLineStyle, 4);
  EXPECT_EQ(StoreRecord(back, doc.AsArchiveDocument()), bytes);

  // Cancel leaves the table as it was.
  watcher.SetAnswer([&](const testkit::SeenDialog& d) {
    Type(d.hwnd, IDC_TABLE_ROWS, "9");
    Notify(d.hwnd, IDC_TABLE_ROWS, EN_KILLFOCUS);
    return IDCANCEL;
  });
  EXPECT_FALSE(table.OnOpen(nullptr, FALSE));
  EXPECT_EQ(table.m_nRows, 4);
  EXPECT_EQ(StoreRecord(table, doc.AsArchiveDocument()), bytes);
  SetObjectDialogs(nullptr);
}

}  // namespace
