// The installed cardmain's front door under Xvfb: a start with the switches
// and a list file as the scanner button's launcher writes them places the
// handed picture into the chosen layout and into the next one made (read back
// from the saved calendars);
// the layout gallery lists the generated layouts with their thumbnails, its
// calendar category buttons change the list, and Open Template makes a new
// document from another layout.
#include <gtest/gtest.h>
#include <windows.h>

#include <dlgs.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "drawimage.h"
#include "drawtext.h"
#include "dtpdoc.h"
#include "card_files.h"
#include "installed_copy.h"
#include "screenshot.h"
#include "testkit.h"

using editortest::ShowsColour;

namespace {

const char kWindowClass[] = "Cardwright32";
const UINT kFileOpen = 0xE101;
const UINT kFileSave = 0xE103;
const UINT kFileSaveAs = 0xE104;
const UINT kOpenTemplate = 32790;

// The program beside the kit: configuration, pictures and the Ready folder.
struct Installed : editortest::InstalledCopy {
  Installed() : InstalledCopy(testkit::JoinPath(testkit::InstallDir(), "cardmain.exe"), "cardflow", "flow", true) {
    CopyConfigAndLayouts("*");
  }
};

std::string RowText(HWND list, int row) {
  wchar_t text[256] = L"";
  SendMessageW(list, LB_GETTEXT, row, (LPARAM)text);
  char narrow[256] = "";
  WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
  return narrow;
}

std::vector<std::string> Rows(HWND list) {
  std::vector<std::string> rows;
  int n = (int)SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) rows.push_back(RowText(list, i));
  return rows;
}

// Chooses a row of the gallery's list as a click does.
void ChooseRow(HWND gallery, int row) {
  HWND list = GetDlgItem(gallery, 1004);
  SendMessageW(list, LB_SETCURSEL, row, 0);
  SendMessageW(gallery, WM_COMMAND, MAKEWPARAM(1004, LBN_SELCHANGE), (LPARAM)list);
}

bool NoDialogs(DWORD pid) {
  for (HWND hwnd : testkit::TopLevelWindows(pid, true))
    if (testkit::WindowClass(hwnd) == "#32770") return false;
  return true;
}

bool WaitFor(std::function<bool()> done, DWORD timeoutMs = 20000) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < timeoutMs; Sleep(50))
    if (done()) return true;
  return false;
}

TEST(CardmainFlows, TheLaunchersListFilePutsThePictureIntoTheChosenLayout) {
  Installed app;
  const std::string folder = testkit::JoinPath(testkit::TestOut(), "scan lists");
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string photo = folder + "\\scan 0001.bmp";
  ASSERT_TRUE(testkit::WriteFile(photo, shot::BmpFile(64, 48, std::vector<DWORD>(64 * 48, 0xFFA000))));
  const std::string list = folder + "\\~ROVEZAD.LST";
  ASSERT_TRUE(testkit::WriteFile(list, "[TalvoShuttle]\r\n!" + folder + "\\missing.bmp\r\n!" + photo + "\r\n"));
  const std::string saved = testkit::JoinPath(testkit::TestOut(), "handed.etc");
  const std::string second = testkit::JoinPath(testkit::TestOut(), "handed again.etc");
  DeleteFileA(saved.c_str());
  DeleteFileA(second.c_str());

  std::mutex lock;
  std::vector<std::string> layouts;
  bool yearMonth = false;
  std::string saveAs = saved;
  testkit::DialogWatcher watcher([&](const testkit::SeenDialog& seen) {
    std::lock_guard<std::mutex> guard(lock);
    if (editortest::IsLayoutGallery(seen.hwnd)) {
      layouts = Rows(GetDlgItem(seen.hwnd, 1004));
      return IDOK;  // the layout it offers first
    }
    if (seen.title == "Calendar") {
      yearMonth = true;
      return IDOK;  // this month
    }
    if (seen.title == "Save As") {
      HWND name = GetDlgItem(seen.hwnd, cmb13);
      if (name == nullptr) name = GetDlgItem(seen.hwnd, edt1);
      SetWindowTextA(name, saveAs.c_str());
      return IDOK;
    }
    return testkit::DefaultAnswer(seen);
  });
  testkit::Process program;
  // In lower case and with the list's path quoted, as the launcher writes it.
  ASSERT_TRUE(program.Start(app.exe, "/type=1 /lst=\"" + list + "\""));
  watcher.Watch(program.Pid());
  HWND window = program.WaitForWindow(kWindowClass, 15000);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> guard(lock);
    return yearMonth && NoDialogs(program.Pid());
  }));
  {
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(layouts, (std::vector<std::string>{"Month Planner", "Wide Planner"}));
  }
  PostMessageA(window, WM_COMMAND, kFileSave, 0);
  ASSERT_TRUE(WaitFor([&] { return testkit::FileExists(saved) && NoDialogs(program.Pid()); }));
  // The picture stays handed over: the next document made from a layout
  // gets it as well.
  {
    std::lock_guard<std::mutex> guard(lock);
    yearMonth = false;
    saveAs = second;
  }
  PostMessageA(window, WM_COMMAND, kOpenTemplate, 0);
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> guard(lock);
    return yearMonth && NoDialogs(program.Pid());
  }));
  PostMessageA(window, WM_COMMAND, kFileSave, 0);
  ASSERT_TRUE(WaitFor([&] { return testkit::FileExists(second) && NoDialogs(program.Pid()); }));
  EXPECT_EQ(editortest::CloseAndWait(program), 0u);

  for (const std::string& file : {saved, second}) {
    SCOPED_TRACE(file);
    CDtpDocument doc;
    ASSERT_TRUE(doc.OnOpenDocument(file.c_str()));
    EXPECT_EQ(doc.m_nKind, kDocCalendar);
    CDtpPage* page = doc.GetPage(0);
    ASSERT_NE(page, nullptr);
    CDrawImage* frame = nullptr;
    for (POSITION p = page->m_objects.GetHeadPosition(); p != nullptr && frame == nullptr;)
      frame = dynamic_cast<CDrawImage*>(static_cast<CDtpObj*>(page->m_objects.GetNext(p)));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_nFrameKind, kFrameImport);
    EXPECT_STREQ(editortest::Upper((LPCSTR)frame->m_strName).c_str(), editortest::Upper(photo).c_str());
  }

  CDtpDocument doc;
  ASSERT_TRUE(doc.OnOpenDocument(saved.c_str()));
  CDtpPage* page = doc.GetPage(0);
  ASSERT_NE(page, nullptr);
  CDrawText* month = nullptr;
  for (POSITION p = page->m_objects.GetHeadPosition(); p != nullptr;) {
    CDtpObj* obj = static_cast<CDtpObj*>(page->m_objects.GetNext(p));
    if (auto* text = dynamic_cast<CDrawText*>(obj); text != nullptr && text->m_nKind == kTextMonthCalendar) month = text;
  }
  ASSERT_NE(month, nullptr);
  SYSTEMTIME today;
  GetLocalTime(&today);
  EXPECT_EQ(month->m_wYear, today.wYear);
  EXPECT_EQ(month->m_wMonth, today.wMonth);
}

TEST(CardmainFlows, TheGalleryShowsTheLayoutsAndOpenTemplateMakesANewDocument) {
  Installed app;
  std::mutex lock;
  int galleries = 0;
  std::vector<std::string> cards, planners, monthly, yearly;
  int thumbnailPixels = 0;
  std::string preselected;
  testkit::DialogWatcher watcher([&](const testkit::SeenDialog& seen) {
    std::lock_guard<std::mutex> guard(lock);
    if (!editortest::IsLayoutGallery(seen.hwnd)) return testkit::DefaultAnswer(seen);
    HWND list = GetDlgItem(seen.hwnd, 1004);
    if (galleries++ == 0) {
      cards = Rows(list);
      // The thumbnails: the layouts' pictures drawn in the list, which is
      // otherwise grey, white and black.
      for (DWORD start = GetTickCount(); thumbnailPixels <= 100 && GetTickCount() - start < testkit::Ceiling(10000); Sleep(100)) {
        thumbnailPixels = 0;
        for (DWORD c : shot::Capture(list).pixels) {
          const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
          if (!(r == g && g == b) && !(r == 0 && g == 0 && b == 255) && !(r == 255 && g == 0 && b == 0))
            thumbnailPixels++;
        }
      }
      return IDOK;  // Balloons
    }
    preselected = RowText(list, (int)SendMessageW(list, LB_GETCURSEL, 0, 0));
    ChooseRow(seen.hwnd, 1);  // Party
    return IDOK;
  });
  testkit::Process program;
  ASSERT_TRUE(program.Start(app.exe, ""));
  watcher.Watch(program.Pid());
  HWND window = program.WaitForWindow(kWindowClass, 15000);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> guard(lock);
    return galleries == 1 && NoDialogs(program.Pid());
  }));
  {
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(cards, (std::vector<std::string>{"Balloons", "Party", "Star Wishes", "Sunshine"}));
    EXPECT_GT(thumbnailPixels, 100);
  }
  HWND view = GetDlgItem(window, 0xE900);
  EXPECT_TRUE(ShowsColour(view, 0xFF00FF));  // the balloons card's caption
  PostMessageA(window, WM_COMMAND, kOpenTemplate, 0);
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> guard(lock);
    return galleries == 2 && NoDialogs(program.Pid());
  }));
  {
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(preselected, "Balloons");  // the layout the card came from
  }
  EXPECT_TRUE(ShowsColour(view, 0xC80000));  // the party card's caption
  EXPECT_EQ(editortest::CloseAndWait(program), 0u);

  // Calendars: one picture button per category; each shows its layouts.
  testkit::DialogWatcher calendars([&](const testkit::SeenDialog& seen) {
    if (!editortest::IsLayoutGallery(seen.hwnd)) return testkit::DefaultAnswer(seen);
    std::lock_guard<std::mutex> guard(lock);
    HWND list = GetDlgItem(seen.hwnd, 1004);
    planners = Rows(list);
    for (int id : {12, 13}) {
      HWND button = GetDlgItem(seen.hwnd, id);
      if (button == nullptr) continue;
      SendMessageW(button, BM_CLICK, 0, 0);
      (id == 12 ? monthly : yearly) = Rows(list);
    }
    return IDCANCEL;
  });
  testkit::Process calendar;
  ASSERT_TRUE(calendar.Start(app.exe, "/TYPE=1"));
  calendars.Watch(calendar.Pid());
  ASSERT_NE(calendar.WaitForWindow(kWindowClass, 15000), nullptr);
  ASSERT_TRUE(calendars.WaitForCount(1, 20000));
  ASSERT_TRUE(WaitFor([&] { return NoDialogs(calendar.Pid()); }));
  {
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(planners, (std::vector<std::string>{"Month Planner", "Wide Planner"}));
    EXPECT_EQ(monthly, (std::vector<std::string>{"Photo Month", "Wide Month", "Hearts Month"}));
    EXPECT_EQ(yearly, std::vector<std::string>{"Three Months"});
  }
  EXPECT_EQ(editortest::CloseAndWait(calendar), 0u);
}

// ---- outside pictures and posted commands

void Put16(std::string& s, unsigned v) {
  s += (char)(v & 0xFF);
  s += (char)((v >> 8) & 0xFF);
}

// A metafile of one record after its window extent, whose object table has
// one slot; placeable with its checksum right (the editor's own metafile
// source opens it) or wrong (the imaging library does).
std::string DamagedMetafile(WORD function, const std::vector<WORD>& params, bool checksumRight) {
  std::string records;
  auto record = [&](WORD fn, const std::vector<WORD>& words) {
    Put16(records, (unsigned)(3 + words.size()));
    Put16(records, 0);
    Put16(records, fn);
    for (WORD w : words) Put16(records, w);
  };
  record(0x20C, {100, 100});
  record(function, params);
  record(0, {});
  std::string bits;
  Put16(bits, 1); Put16(bits, 9); Put16(bits, 0x300);
  const unsigned words = (unsigned)((18 + records.size()) / 2);
  Put16(bits, words & 0xFFFF); Put16(bits, words >> 16);
  Put16(bits, 1);  // one object slot
  Put16(bits, 8); Put16(bits, 0); Put16(bits, 0);
  const WORD head[10] = {0xCDD7, 0x9AC6, 0, 0, 0, 100, 100, 1440, 0, 0};
  WORD sum = 0;
  std::string placeable;
  for (WORD w : head) {
    Put16(placeable, w);
    sum ^= w;
  }
  Put16(placeable, checksumRight ? sum : sum ^ 1);
  return placeable + bits + records;
}

// The editor survives a metafile whose records would take the system's
// player outside the file, handed over by the launcher's list file or named
// by a card's picture frame: the frame stays empty and the program runs on.
// A sound one shows.
TEST(CardmainFlows, ADamagedMetafileLeavesItsFrameEmpty) {
  Installed app;
  const std::string folder = testkit::JoinPath(testkit::TestOut(), "damaged");
  CreateDirectoryA(folder.c_str(), nullptr);
  const char kRefused[] = "This file not standard placeable metafile! \n Or file format error!";
  struct Case {
    const char* name;
    WORD function;
    std::vector<WORD> params;
    bool checksumRight;
    bool handedOver;  // else named by a card
    bool refused;     // the editor's own source says so; the imaging library's road is silent
  } cases[] = {
      {"palette slot past the table, clip art, handed over", 0x234, {0x7FFF}, true, true, true},
      {"bitmap brush, clip art, handed over", 0x2FC, {5, 0, 0, 0x1234}, true, true, true},
      {"palette slot past the table, picture, handed over", 0x234, {0x7FFF}, false, true, false},
      {"bitmap brush, clip art, in a card", 0x2FC, {5, 0, 0, 0x1234}, true, false, true},
      {"bitmap brush, picture, in a card", 0x2FC, {5, 0, 0, 0x1234}, false, false, false},
      // A word after the palette's slot: the picture is sound, and shows.
      {"palette record with a word after its slot, clip art, in a card", 0x234, {0, 0x7FFF}, true, false, false},
      {"palette record with a word after its slot, picture, handed over", 0x234, {0, 0x7FFF}, false, true, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string picture = folder + "\\damaged" + std::to_string(n++) + ".wmf";
    ASSERT_TRUE(testkit::WriteFile(picture, DamagedMetafile(c.function, c.params, c.checksumRight)));
    std::string args;
    if (c.handedOver) {
      const std::string list = folder + "\\HANDED.LST";
      ASSERT_TRUE(testkit::WriteFile(list, "[TalvoShuttle]\r\n!" + picture + "\r\n"));
      args = "/type=1 /lst=\"" + list + "\"";
    } else {
      const std::string card = folder + "\\framed.crd";
      const CRect place(100, 100, 500, 500);
      auto* frame = new CDrawImage(&place, FALSE, 0);
      frame->m_nFrameKind = kFrameImport;
      frame->m_strName = picture.c_str();
      editortest::SaveCard(card, {frame}, 827, 1169);
      args = "\"" + card + "\"";
    }
    std::mutex lock;
    std::vector<std::string> texts;
    testkit::DialogWatcher watcher([&](const testkit::SeenDialog& seen) {
      std::lock_guard<std::mutex> guard(lock);
      texts.push_back(seen.title == "Calendar" ? "<year and month>" : seen.text);
      return editortest::IsLayoutGallery(seen.hwnd) ? IDOK : testkit::DefaultAnswer(seen);
    });
    testkit::Process program;
    ASSERT_TRUE(program.Start(app.exe, args));
    watcher.Watch(program.Pid());
    HWND window = program.WaitForWindow(kWindowClass, 15000);
    ASSERT_NE(window, nullptr);
    // A new calendar's flow ends with its month.
    ASSERT_TRUE(WaitFor([&] {
      std::lock_guard<std::mutex> guard(lock);
      const bool ended = !c.handedOver || std::find(texts.begin(), texts.end(), "<year and month>") != texts.end();
      return ended && NoDialogs(program.Pid());
    }));
    // The page painted again, the frame in it, until two looks agree.
    HWND view = GetDlgItem(window, 0xE900);
    RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    shot::Shot look, before;
    EXPECT_TRUE(testkit::WaitFor([&] {
      before = look;
      look = shot::Capture(view);
      return look == before && !look.pixels.empty();
    }, 60000, "the page to be painted"));
    EXPECT_TRUE(program.Running());
    EXPECT_EQ(editortest::CloseAndWait(program), 0u);
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(std::find(texts.begin(), texts.end(), kRefused) != texts.end(), c.refused);
  }
}

// A flow that waits in a dialog or a message box refuses the file commands
// posted to the main window meanwhile: File Open while the box of a failed
// open is up, Save As while the Year/Month dialog of a new calendar is up.
TEST(CardmainFlows, FileCommandsPostedWhileAFlowWaitsAreRefused) {
  Installed app;
  const std::string broken = testkit::JoinPath(testkit::TestOut(), "broken.crd");
  ASSERT_TRUE(testkit::WriteFile(broken, "not a card at all"));
  struct Case {
    const char* name;
    const char* args;
    UINT first;             // the command that starts the flow, once the program is up (0: its start)
    const char* waitingIn;  // the text or title of the dialog the flow waits in
    UINT posted;
    const char* refused;    // the title of the dialog the posted command would show
  } cases[] = {
      {"File Open during a failed open", "", kFileOpen, "Failed to open document.", kFileOpen, "Open"},
      {"Save As during a new calendar's month", "/TYPE=1", 0, "Calendar", kFileSaveAs, "Save As"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mutex lock;
    std::vector<std::string> titles;
    bool posted = false;
    testkit::DialogWatcher watcher([&](const testkit::SeenDialog& dialog) {
      std::lock_guard<std::mutex> guard(lock);
      titles.push_back(dialog.title);
      if (!posted && (dialog.text == c.waitingIn || dialog.title == c.waitingIn)) {
        // Sent while the dialog is up, the command arrives through the
        // dialog's loop as a posted one does. A flow it starts would wait in
        // a dialog of its own: the watcher answers that one once the wait
        // here gives up.
        DWORD_PTR result = 0;
        SendMessageTimeoutA(FindWindowA(kWindowClass, nullptr), WM_COMMAND, c.posted, 0, SMTO_NORMAL,
                            testkit::Ceiling(5000), &result);
        posted = true;
      }
      if (editortest::IsLayoutGallery(dialog.hwnd)) return IDOK;
      if (dialog.title == "Open" && std::count(titles.begin(), titles.end(), "Open") == 1) {
        HWND name = GetDlgItem(dialog.hwnd, cmb13);
        if (name == nullptr) name = GetDlgItem(dialog.hwnd, edt1);
        SetWindowTextA(name, broken.c_str());
        return IDOK;
      }
      if (dialog.title == "Open" || dialog.title == "Save As") return IDCANCEL;
      return testkit::DefaultAnswer(dialog);
    });
    testkit::Process program;
    ASSERT_TRUE(program.Start(app.exe, c.args));
    watcher.Watch(program.Pid());
    HWND window = program.WaitForWindow(kWindowClass, 15000);
    ASSERT_NE(window, nullptr);
    if (c.first != 0) {
      ASSERT_TRUE(editortest::WaitForLayoutTaken(watcher, program.Pid()));
      PostMessageA(window, WM_COMMAND, c.first, 0);
    }
    ASSERT_TRUE(WaitFor([&] {
      std::lock_guard<std::mutex> guard(lock);
      return posted && NoDialogs(program.Pid());
    }));
    EXPECT_TRUE(program.Running());
    EXPECT_EQ(editortest::CloseAndWait(program), 0u);
    std::lock_guard<std::mutex> guard(lock);
    const int expected = c.first == kFileOpen ? 1 : 0;  // the flow's own Open dialog
    EXPECT_EQ(std::count(titles.begin(), titles.end(), c.refused), expected);
  }
}

}  // namespace
