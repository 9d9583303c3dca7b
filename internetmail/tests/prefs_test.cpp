// The Preferences sheet as a user works it: a driver thread finds the sheet, types,
// clicks and confirms while the test's thread runs the sheet modally; the settings
// file is read afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "imvex_fixture.h"
#include "prefs.h"
#include "settings.h"

using namespace imvextest;

namespace {

std::string Text(HWND window) { return testkit::WindowText(window); }

// The list view copies the cell into this thread's buffer, which works across threads because both
// belong to one process. Text beyond 255 characters is cut off.
std::string Cell(HWND table, int row, int column) {
  char text[256] = {};
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(table, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  return text;
}

void SelectRow(HWND table, int row) {
  LVITEMA item = {};
  // Only the bits named in the mask change. Setting the selected state notifies the page just as a
  // click on the row would, and the tests rely on that to move the edits to another row.
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(table, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

// Typing replaces the edit's text the way a user's keys do (the edit is modified).
void Type(HWND edit, const char* text) {
  // The range 0 to -1 selects the whole text, so the replacement below leaves nothing of the old
  // content.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
}

// Runs the sheet while `drive` works it from another thread; `drive` gets the
// sheet window and its log, and ends the sheet itself.
INT_PTR RunSheet(const std::function<void(HWND, std::vector<std::string>&)>& drive,
                 std::vector<std::string>* log) {
  // MFC has to be running before the sheet is created, and on the thread that will run it.
  StartApp();
  // The driver starts before the sheet exists and polls for it, because ShowMailPreferences
  // returns only after the sheet has closed.
  std::thread driver([&] {
    HWND sheet = FindOwnWindow("Preferences", 15000);
    if (sheet == nullptr) {
      log->push_back("no sheet");
      return;
    }
    drive(sheet, *log);
  });
  INT_PTR result = ShowMailPreferences();
  // The driver writes to the caller's log and uses captured references; joining first means the
  // log is complete and no longer shared when the caller reads it.
  driver.join();
  return result;
}

HWND CurrentPage(HWND sheet) { return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }

std::vector<std::string> Keys(const char* section) {
  char buffer[4096] = {};
  // A null key name asks for all key names of the section. They come back one after another, each
  // ended by a zero, with an empty name closing the list: html, zip and png arrive as
  // "html\0zip\0png\0\0". A section without keys gives an empty vector.
  GetPrivateProfileStringA(section, nullptr, "", buffer, sizeof buffer, (ProgramFolder() + "Imvex.ini").c_str());
  std::vector<std::string> keys;
  for (const char* key = buffer; *key; key += strlen(key) + 1) keys.push_back(key);
  return keys;
}

std::string General(const char* key) {
  char buffer[256] = {};
  // The default text lets a test tell an absent key from one that is present but empty.
  GetPrivateProfileStringA("General", key, "<missing>", buffer, sizeof buffer, (ProgramFolder() + "Imvex.ini").c_str());
  return buffer;
}

TEST(Preferences, CharsetPageShowsTheSettingsAndOkWritesThem) {
  // The section holds two names that differ only in case, at index 1 and index 2, so a lookup that
  // ignored case would select index 1 instead of 2.
  WriteSettings("[General]\r\nTextCharSet=latin\r\n[Charset]\r\nUS ASCII=us-ascii\r\nLatin=iso-8859-1\r\n"
                "latin=iso-8859-1\r\n");
  std::vector<std::string> log;
  INT_PTR result = RunSheet(
      [](HWND sheet, std::vector<std::string>& log) {
        HWND page = CurrentPage(sheet);
        HWND charsets = GetDlgItem(page, 1020);
        HWND encodings = GetDlgItem(page, 1021);
        log.push_back("charset " + std::to_string(SendMessageA(charsets, CB_GETCURSEL, 0, 0)) + " of " +
                      std::to_string(SendMessageA(charsets, CB_GETCOUNT, 0, 0)));
        log.push_back("encoding " + std::to_string(SendMessageA(encodings, CB_GETCURSEL, 0, 0)));
        SendMessageA(charsets, CB_SETCURSEL, 1, 0);
        // Posted, so that the driver does not wait inside the sheet's own closing; the modal loop
        // takes the message when it is ready.
        PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
      },
      &log);
  EXPECT_EQ(result, IDOK);
  // Case matters: "latin" is the third name; no TextEncoding shows "None".
  EXPECT_EQ(log, (std::vector<std::string>{"charset 2 of 3", "encoding 0"}));
  // The driver selected index 1, which is "Latin". The encoding was never touched, yet OK writes
  // the shown default as "7bit".
  EXPECT_EQ(General("TextCharSet"), "Latin");
  EXPECT_EQ(General("TextEncoding"), "7bit");

  // An unknown character set selects the first; base64 shows "Base 64"; Cancel writes nothing.
  WriteSettings("[General]\r\nTextCharSet=Klingon\r\nTextEncoding=base64\r\n[Charset]\r\nUS ASCII=us-ascii\r\n"
                "Latin=iso-8859-1\r\n");
  log.clear();
  result = RunSheet(
      [](HWND sheet, std::vector<std::string>& log) {
        HWND page = CurrentPage(sheet);
        log.push_back("charset " + std::to_string(SendMessageA(GetDlgItem(page, 1020), CB_GETCURSEL, 0, 0)));
        log.push_back("encoding " + Text(GetDlgItem(page, 1021)));
        // Changes a value before cancelling; without this change, an unchanged file would prove
        // nothing about Cancel.
        SendMessageA(GetDlgItem(page, 1021), CB_SETCURSEL, 0, 0);
        PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
      },
      &log);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(log, (std::vector<std::string>{"charset 0", "encoding Base 64"}));
  EXPECT_EQ(General("TextCharSet"), "Klingon");
  EXPECT_EQ(General("TextEncoding"), "base64");
}

// New Type with a dotted extension, an extension typed over, Remove, then OK: the
// section holds exactly the remaining rows in table order.
TEST(Preferences, MimeTypePageEditsTheTable) {
  WriteSettings("[MIME Type]\r\ngif=image/gif\r\nhtm=text/html\r\nzip=application/zip\r\n");
  std::vector<std::string> log;
  INT_PTR result = RunSheet(
      [](HWND sheet, std::vector<std::string>& log) {
        // Sent rather than posted: the second page must be current before CurrentPage is asked, or
        // the handle would be that of the character set page. Control numbers are per page, so
        // 1020 is a combo box there and the extension edit here.
        SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
        HWND page = CurrentPage(sheet);
        HWND table = GetDlgItem(page, 1018);
        HWND typeEdit = GetDlgItem(page, 1019);
        HWND extensionEdit = GetDlgItem(page, 1020);
        log.push_back("start " + std::to_string(SendMessageA(table, LVM_GETITEMCOUNT, 0, 0)) + " " + Text(typeEdit) +
                      " " + Text(extensionEdit));

        // Posted because the button opens a modal box: a sent click would return only after that
        // box had closed, and the driver is the one who has to close it.
        PostMessageA(GetDlgItem(page, 3), BM_CLICK, 0, 0);
        HWND newType = FindOwnWindow("New MIME Type", 10000);
        if (newType == nullptr) {
          log.push_back("no New MIME Type dialog");
          // The sheet still has to be ended here, or ShowMailPreferences would not return and the
          // test would hang.
          PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
          return;
        }
        HWND ok = GetDlgItem(newType, IDOK);
        // Logged three times: with both fields empty, with the type only, and with both filled. OK
        // is enabled only in the last case.
        log.push_back(std::string("ok ") + (IsWindowEnabled(ok) ? "on" : "off"));
        Type(GetDlgItem(newType, 1021), "image/png");
        log.push_back(std::string("ok ") + (IsWindowEnabled(ok) ? "on" : "off"));
        Type(GetDlgItem(newType, 1022), ".png");
        log.push_back(std::string("ok ") + (IsWindowEnabled(ok) ? "on" : "off"));
        SendMessageA(ok, BM_CLICK, 0, 0);
        // The box may outlive the click for a moment, so the table is read only once its window is
        // gone.
        testkit::WaitFor([&] { return !IsWindow(newType); }, 60000, "the New MIME Type box to close");
        // The three rows from the file are 0 to 2, so the new one is row 3. It is stored without
        // the dot, and both edits show it as the current row.
        log.push_back("added " + Cell(table, 3, 0) + " " + Cell(table, 3, 1) + " " + Text(typeEdit) + " " +
                      Text(extensionEdit));

        SelectRow(table, 1);
        Type(extensionEdit, ".html");
        // The edit drops the typed dot at once, but the cell still says "htm": an edited value
        // reaches the table only when the selection leaves the row.
        log.push_back("typed " + Text(extensionEdit) + " cell " + Cell(table, 1, 1));
        SelectRow(table, 0);
        log.push_back("moved cell " + Cell(table, 1, 1));
        // Removes row 0, gif, and leaves 3 of 4 rows. The click is sent, so the count and the
        // edits below are read after the removal. The selection passes to the html row.
        SendMessageA(GetDlgItem(page, 4), BM_CLICK, 0, 0);
        log.push_back("removed " + std::to_string(SendMessageA(table, LVM_GETITEMCOUNT, 0, 0)) + " " +
                      Text(typeEdit) + " " + Text(extensionEdit));
        PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
      },
      &log);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(log, (std::vector<std::string>{"start 3 image/gif gif", "ok off", "ok off", "ok on",
                                           "added image/png png image/png png", "typed html cell htm",
                                           "moved cell html", "removed 3 text/html html"}));
  // The rows were gif, htm, zip and png; gif was removed and htm renamed in place, which leaves
  // this order.
  EXPECT_EQ(Keys("MIME Type"), (std::vector<std::string>{"html", "zip", "png"}));
  // Built after the sheet has closed, so the lookups see what OK wrote and not a state from
  // before.
  CMailSettings settings;
  EXPECT_STREQ(settings.GetMimeType("png"), "image/png");
  EXPECT_STREQ(settings.GetMimeType("html"), "text/html");
}

TEST(Preferences, AnEmptyMimeTableHasRemoveDisabledAndTypingChangesNothing) {
  // The file has no MIME Type section at all, so the page starts with no row to select or remove.
  WriteSettings("[General]\r\nSender=me@example.com\r\n");
  std::vector<std::string> log;
  INT_PTR result = RunSheet(
      [](HWND sheet, std::vector<std::string>& log) {
        SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
        HWND page = CurrentPage(sheet);
        log.push_back("rows " + std::to_string(SendMessageA(GetDlgItem(page, 1018), LVM_GETITEMCOUNT, 0, 0)));
        log.push_back(std::string("remove ") + (IsWindowEnabled(GetDlgItem(page, 4)) ? "on" : "off"));
        // With no row selected, the typed text belongs to nothing: it must neither add a row now
        // nor create a key when OK is pressed.
        Type(GetDlgItem(page, 1019), "text/plain");
        Type(GetDlgItem(page, 1020), "txt");
        log.push_back("rows " + std::to_string(SendMessageA(GetDlgItem(page, 1018), LVM_GETITEMCOUNT, 0, 0)));
        PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
      },
      &log);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(log, (std::vector<std::string>{"rows 0", "remove off", "rows 0"}));
  EXPECT_TRUE(Keys("MIME Type").empty());
  // OK rewrites settings of its own pages, and the unrelated sender has to survive that.
  EXPECT_EQ(General("Sender"), "me@example.com");
}

}  // namespace
