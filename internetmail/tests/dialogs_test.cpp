// The address book, the attachments dialog and the send dialog as a user works
// them: a driver thread finds the dialog, selects, types and clicks while the
// test's thread runs it modally. The send dialog is reached through the
// library's export, with the recording SMTP server on the port the control uses;
// check_dialogs.py reads what the server recorded.
#include <gtest/gtest.h>
#include <ole2.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "addrbook.h"
#include "imvex_fixture.h"
#include "senddlg.h"
#include "settings.h"
#include "smtp_server_fixture.h"

using namespace imvextest;

namespace {

// Polls every 20 ms. The unsigned subtraction stays right when the tick count wraps to 0.
bool WaitGone(HWND window, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  while (IsWindow(window)) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(20);
  }
  return true;
}

// Sent, so the handler has finished when this returns and its effects can be checked at once. A
// button that opens a modal dialog would block the driver thread here; PostClick is for those and
// for buttons that end the dialog.
void Click(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}
void PostClick(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

// A click on a line of a multiple-selection list: the line toggles and the list
// tells its dialog.
void ToggleLine(HWND dialog, int listId, int index) {
  HWND list = GetDlgItem(dialog, listId);
  // LB_GETSEL gives a positive value for a selected line, 0 for an unselected one and -1 for a bad
  // index, which counts as unselected here.
  BOOL selected = SendMessageA(list, LB_GETSEL, index, 0) > 0;
  SendMessageA(list, LB_SETSEL, !selected, index);
  // LB_SETSEL does not notify the parent, so the selection change a real click would cause is sent
  // by hand.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE), (LPARAM)list);
}

void Type(HWND edit, const std::string& text) {
  // Selecting everything first makes the text replace the old contents. EM_REPLACESEL raises the
  // edit control's change notification as typing does, which a dialog needs in order to update its
  // buttons.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

std::vector<std::string> Lines(HWND list) {
  std::vector<std::string> lines;
  int count = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < count; ++i) {
    // LB_GETTEXT takes no buffer size, so a line has to fit in 511 characters plus the terminator.
    char text[512] = {};
    SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    lines.push_back(text);
  }
  return lines;
}

int FocusedId(HWND window) {
  // GetFocus sees only the calling thread's windows, and this runs on the driver thread, so the
  // focus is asked from the thread that owns the window. The call fails unless the structure's
  // size is filled in.
  GUITHREADINFO info = {sizeof info};
  GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
  return GetDlgCtrlID(info.hwndFocus);
}

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

std::vector<std::string> ToVector(const CStringList& list) {
  std::vector<std::string> items;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) items.push_back((LPCSTR)list.GetNext(pos));
  return items;
}

std::string Ini(const std::string& path, const char* section, const char* key) {
  char buffer[512] = {};
  // The default tells an absent key from one that is present but empty; tests compare with
  // "<missing>" to show that nothing was saved.
  GetPrivateProfileStringA(section, key, "<missing>", buffer, sizeof buffer, path.c_str());
  return buffer;
}

// Runs `dialog` modally on this thread while `drive` works the window titled `title`.
INT_PTR RunDriven(CDialog& dialog, const char* title, const std::function<void(HWND)>& drive) {
  StartApp();
  // The driver has to start before DoModal, which returns only when the dialog ends; FindOwnWindow
  // covers the time until the window appears. Ending the dialog is up to `drive`. Capturing by
  // reference is sound because the thread is joined before this function returns.
  std::thread driver([&] {
    HWND window = FindOwnWindow(title, 15000);
    if (window == nullptr) {
      ADD_FAILURE() << "no window " << title;
      return;
    }
    drive(window);
  });
  INT_PTR result = dialog.DoModal();
  driver.join();
  return result;
}

// ---------------------------------------------------------------------------
// The address book in Imvex.ini

TEST(AddressBookFile, DamagedCountsReadSafely) {
  // The length of the list follows UserNumber, not the keys found: with a count of 3 and User2
  // absent the result is "a@x", "", "c@x", so later entries keep their places. A count that is
  // missing, unreadable, zero or negative gives no list at all, even if User1 exists.
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> expected;  // {"<none>"}: no list
  } cases[] = {
      {"missing section", "[General]\r\nSender=a@b\r\n", {"<none>"}},
      {"zero", "[Address Book]\r\nUserNumber=0\r\nUser1=x@y\r\n", {"<none>"}},
      {"negative", "[Address Book]\r\nUserNumber=-5\r\nUser1=x@y\r\n", {"<none>"}},
      {"not a number", "[Address Book]\r\nUserNumber=many\r\nUser1=x@y\r\n", {"<none>"}},
      {"a key missing", "[Address Book]\r\nUserNumber=3\r\nUser1=a@x\r\nUser3=c@x\r\n", {"a@x", "", "c@x"}},
      {"fewer than counted", "[Address Book]\r\nUserNumber=2\r\nUser1=a@x\r\n", {"a@x", ""}},
  };
  for (const Case& c : cases) {
    std::string path = testkit::JoinPath(testkit::TestOut(), "book_read.ini");
    testkit::WriteFile(path, c.text);
    CMailSettings settings(path.c_str());
    std::unique_ptr<CStringList> book(settings.GetAddressBook());
    std::vector<std::string> got = book ? ToVector(*book) : std::vector<std::string>{"<none>"};
    EXPECT_EQ(got, c.expected) << c.name;
  }
  // A huge count stops at the limit instead of reading for ever.
  std::string path = testkit::JoinPath(testkit::TestOut(), "book_huge.ini");
  testkit::WriteFile(path, "[Address Book]\r\nUserNumber=2000000000\r\nUser1=a@x\r\n");
  CMailSettings settings(path.c_str());
  DWORD start = GetTickCount();
  std::unique_ptr<CStringList> book(settings.GetAddressBook());
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->GetHead(), "a@x");
  // The count in the file is two billion, so the list must be cut at 10000 entries or fewer, and
  // within 20 seconds. The first address still has to come through.
  EXPECT_LE(book->GetCount(), 10000);
  EXPECT_LT(GetTickCount() - start, 20000u);
}

TEST(AddressBookFile, WritingGoesThroughACopyAndKeepsTheRest) {
  std::string folder = testkit::JoinPath(testkit::TestOut(), "book_write");
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string path = testkit::JoinPath(folder, "Imvex.ini");
  // The address book sits between two other sections, so the checks below show that replacing it
  // leaves the text before and after it alone. It shrinks from three users to one.
  testkit::WriteFile(path, "[General]\r\nSender=me@x\r\n[Address Book]\r\nUserNumber=3\r\nUser1=a\r\nUser2=b\r\n"
                           "User3=c\r\n[MIME Type]\r\ngif=image/gif\r\n");
  CMailSettings settings(path.c_str());
  CStringList one;
  one.AddTail("dora@example.com");
  EXPECT_TRUE(settings.SetAddressBook(one));
  EXPECT_EQ(Ini(path, "Address Book", "UserNumber"), "1");
  EXPECT_EQ(Ini(path, "Address Book", "User1"), "dora@example.com");
  EXPECT_EQ(Ini(path, "General", "Sender"), "me@x");
  EXPECT_EQ(Ini(path, "MIME Type", "gif"), "image/gif");
  // An empty list is a valid book: it writes a count of 0 rather than leaving the old count of 1
  // behind.
  EXPECT_TRUE(settings.SetAddressBook(CStringList()));
  EXPECT_EQ(Ini(path, "Address Book", "UserNumber"), "0");
  // Nothing of the temporary copy is left beside the file.
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"Imvex.ini"});

  // A folder that is not there: no file is written and the caller hears so.
  CMailSettings nowhere(testkit::JoinPath(folder, "missing\\Imvex.ini").c_str());
  EXPECT_FALSE(nowhere.SetAddressBook(one));
}

// ---------------------------------------------------------------------------
// The address book dialog

TEST(AddressBookDialog, NewAddressesAreTypedOnTheBlankLineAndChosenWithOk) {
  // The dialog's code is linked into the test program, so the settings it reads and writes lie in
  // the program's folder, not in the installed library's.
  WriteSettings("[Address Book]\r\nUserNumber=0\r\n");
  std::string ini = ProgramFolder() + "Imvex.ini";
  std::vector<std::string> log;
  CAddressBookDlg dlg;
  INT_PTR result = RunDriven(dlg, "Address Book", [&](HWND window) {
    HWND list = GetDlgItem(window, 1007);
    log.push_back("lines " + std::to_string(Lines(list).size()) + " ok " + std::to_string(Enabled(window, 1023)));
    ToggleLine(window, 1007, 0);  // arms the blank line
    log.push_back("armed ok " + std::to_string(Enabled(window, 1023)));
    for (const char* address : {"  ann@example.com ", "bob@example.com", "   "}) {
      // The blank line is the last one, so its index moves from 0 to 1 to 2 as addresses are
      // added. It is already selected from the arming click, or from the previous round, and
      // clicking it again opens the editor.
      ToggleLine(window, 1007, (int)Lines(list).size() - 1);  // opens the editor
      HWND editor = GetDlgItem(list, 1011);
      if (editor == nullptr || !IsWindowVisible(editor)) {
        log.push_back("no editor");
        return;
      }
      Type(editor, address);
      SendMessageA(editor, WM_KEYDOWN, VK_RETURN, 0);  // Enter hands the focus to the list
      Sleep(50);
    }
    std::vector<std::string> lines = Lines(list);
    log.push_back("lines " + std::to_string(lines.size()) + " " + lines[0] + "|" + lines[1] + "|" + lines[2]);
    log.push_back("blank selected " + std::to_string(SendMessageA(list, LB_GETSEL, 2, 0) > 0));
    // The second address is selected before the first, yet the result is expected in list order.
    ToggleLine(window, 1007, 1);
    ToggleLine(window, 1007, 0);
    log.push_back("ok " + std::to_string(Enabled(window, 1023)));
    // OK ends the dialog, so the click is posted rather than waited for.
    PostClick(window, 1023);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(log, (std::vector<std::string>{"lines 1 ok 0", "armed ok 0",
                                           "lines 3 ann@example.com|bob@example.com|", "blank selected 1", "ok 1"}));
  ASSERT_NE(dlg.m_pSelected, nullptr);
  EXPECT_EQ(ToVector(*dlg.m_pSelected), (std::vector<std::string>{"ann@example.com", "bob@example.com"}));
  // The blank line is not counted in the saved book.
  EXPECT_EQ(Ini(ini, "Address Book", "UserNumber"), "2");
  EXPECT_EQ(Ini(ini, "Address Book", "User2"), "bob@example.com");
}

TEST(AddressBookDialog, DelRemovesOnlyAddressesAndCancelKeepsIt) {
  WriteSettings("[Address Book]\r\nUserNumber=3\r\nUser1=a@x\r\nUser2=b@x\r\nUser3=c@x\r\n");
  std::string ini = ProgramFolder() + "Imvex.ini";
  std::vector<std::string> log;
  CAddressBookDlg dlg;
  INT_PTR result = RunDriven(dlg, "Address Book", [&](HWND window) {
    HWND list = GetDlgItem(window, 1007);
    ToggleLine(window, 1007, 0);
    ToggleLine(window, 1007, 2);
    // Selecting the blank line together with two addresses must not remove it: of four lines, b@x
    // and the blank one remain. No address is selected afterwards, so OK is disabled.
    ToggleLine(window, 1007, 3);  // the blank line among the selection
    Click(window, 1009);
    std::vector<std::string> lines = Lines(list);
    log.push_back(std::to_string(lines.size()) + " " + lines[0] + " ok " + std::to_string(Enabled(window, 1023)));
    // Del writes the file at once. The remaining address moves up from User2 to User1, and the
    // count drops to 1.
    log.push_back("file " + Ini(ini, "Address Book", "UserNumber") + " " + Ini(ini, "Address Book", "User1"));
    ToggleLine(window, 1007, 0);
    Click(window, 1009);
    log.push_back("lines " + std::to_string(Lines(list).size()) + " file " + Ini(ini, "Address Book", "UserNumber"));
    // Cancel comes after the last address has been deleted. It does not bring the addresses back,
    // as the file already says 0; it only leaves m_pSelected null.
    PostClick(window, IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(log, (std::vector<std::string>{"2 b@x ok 0", "file 1 b@x", "lines 1 file 0"}));
  EXPECT_EQ(dlg.m_pSelected, nullptr);
}

// The pictures of the Add and Del buttons as the installed library carries them,
// for check_dialogs.py to compare with what the generator draws.
TEST(AddressBookButtons, TheLibraryCarriesEightPictures) {
  // Loaded as a data file, the library gives access to its resources without its code being run.
  HMODULE library = LoadLibraryExA(testkit::JoinPath(testkit::InstallDir(), "Imvex.dll").c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(library, nullptr);
  std::string folder = testkit::JoinPath(testkit::TestOut(), "buttons");
  CreateDirectoryA(folder.c_str(), nullptr);
  const struct {
    int id;
    const char* name;
  } pictures[] = {{152, "add_normal"}, {156, "add_pressed"}, {153, "add_focused"}, {157, "add_disabled"},
                  {154, "del_normal"}, {159, "del_pressed"}, {155, "del_focused"}, {158, "del_disabled"}};
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.name);
    HRSRC found = FindResourceA(library, MAKEINTRESOURCEA(picture.id), MAKEINTRESOURCEA(2));  // RT_BITMAP
    ASSERT_NE(found, nullptr);
    DWORD size = SizeofResource(library, found);
    // The bytes belong to the loaded module and need no freeing of their own, but they are valid
    // only until FreeLibrary, so each picture is written out inside the loop.
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(library, found)));
    ASSERT_NE(bytes, nullptr);
    // The size is checked before the header is read through the cast pointer.
    ASSERT_GE(size, sizeof(BITMAPINFOHEADER));
    const BITMAPINFOHEADER* header = reinterpret_cast<const BITMAPINFOHEADER*>(bytes);
    EXPECT_EQ(header->biWidth, 22);
    EXPECT_EQ(header->biHeight, 20);
    // A bitmap resource starts directly at its BITMAPINFOHEADER, without the file header of a
    // .bmp, hence the .dib extension.
    testkit::WriteFile(testkit::JoinPath(folder, std::string(picture.name) + ".dib"), std::string(bytes, size));
  }
  FreeLibrary(library);
}

// ---------------------------------------------------------------------------
// The attachments dialog

TEST(AttachmentsDialog, HostFilesCannotBeDeletedAndDeletionsOutliveCancel) {
  CStringList attachments;
  for (const char* path : {"C:\\host\\one.jpg", "C:\\host\\two.htm", "C:\\mine\\added.txt"}) attachments.AddTail(path);
  std::vector<std::string> log;
  CAttachmentsDlg dlg;
  // The first two entries count as the host's; those after them were added by the user and may be
  // deleted.
  dlg.m_nFixedCount = 2;
  dlg.m_pAttachments = &attachments;
  INT_PTR result = RunDriven(dlg, "Attachments", [&](HWND window) {
    log.push_back("delete " + std::to_string(Enabled(window, 4)) + " ok " + std::to_string(Enabled(window, 1)));
    ToggleLine(window, 1009, 2);
    log.push_back("added selected " + std::to_string(Enabled(window, 4)));
    // One host file in the selection disables Delete for the whole selection, even though the
    // added file could be deleted on its own. Taking the host file out again enables the button
    // for the click below.
    ToggleLine(window, 1009, 1);
    log.push_back("with a host file " + std::to_string(Enabled(window, 4)));
    ToggleLine(window, 1009, 1);
    Click(window, 4);
    log.push_back("lines " + std::to_string(Lines(GetDlgItem(window, 1009)).size()));
    PostClick(window, IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(log, (std::vector<std::string>{"delete 0 ok 1", "added selected 1", "with a host file 0", "lines 2"}));
  // The dialog works directly on the caller's list, so the deletion is visible here although the
  // dialog ended with Cancel.
  EXPECT_EQ(ToVector(attachments), (std::vector<std::string>{"C:\\host\\one.jpg", "C:\\host\\two.htm"}));
}

TEST(AttachmentsDialog, AttachFilesAppendsTheChosenFiles) {
  std::string folder = testkit::JoinPath(testkit::TestOut(), "attach");
  CreateDirectoryA(folder.c_str(), nullptr);
  testkit::WriteFile(testkit::JoinPath(folder, "a.txt"), "a");
  testkit::WriteFile(testkit::JoinPath(folder, "b.txt"), "b");
  CStringList attachments;
  attachments.AddTail("C:\\host\\one.jpg");
  std::vector<std::string> log;
  CAttachmentsDlg dlg;
  dlg.m_nFixedCount = 1;
  dlg.m_pAttachments = &attachments;
  INT_PTR result = RunDriven(dlg, "Attachments", [&](HWND window) {
    // Posted, because the button opens a modal file dialog and a sent click would hold the driver
    // until that dialog closed.
    PostClick(window, 3);
    HWND open = FindOwnWindow("Open", 10000);
    if (open == nullptr) {
      log.push_back("no open dialog");
      PostClick(window, IDCANCEL);
      return;
    }
    // The folder first, then both names in it.
    HWND name = GetDlgItem(open, 0x47C);  // the file name box
    // Depending on its style, the common file dialog has a combo box or a plain edit box for the
    // name.
    if (name == nullptr) name = GetDlgItem(open, 0x480);
    // OK on a folder name does not close the file dialog but moves it into that folder. The short
    // names entered next are then resolved there.
    SetWindowTextA(name, folder.c_str());
    SendMessageA(open, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(open, IDOK));
    Sleep(300);
    // Several files are given as quoted names separated by a space.
    SetWindowTextA(name, "\"a.txt\" \"b.txt\"");
    SendMessageA(open, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(open, IDOK));
    WaitGone(open, 60000);
    // The dialog adds the chosen files once the open dialog has returned.
    testkit::WaitFor([&] { return Lines(GetDlgItem(window, 1009)).size() == 3; }, 60000, "three attachments");
    std::vector<std::string> lines = Lines(GetDlgItem(window, 1009));
    log.push_back(std::to_string(lines.size()));
    PostClick(window, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(log, (std::vector<std::string>{"3"}));
  // New files go after the host's entry, in the order chosen and with their full paths.
  EXPECT_EQ(ToVector(attachments),
            (std::vector<std::string>{"C:\\host\\one.jpg", testkit::JoinPath(folder, "a.txt"),
                                      testkit::JoinPath(folder, "b.txt")}));
}

// ---------------------------------------------------------------------------
// Pieces of the send dialog

TEST(SendDialogParts, SenderDomainNamesTheServer) {
  struct Case {
    const char* from;
    const char* server;
  } cases[] = {{"me@example.com", "example.com"}, {"me@[10.0.0.1]", "10.0.0.1"}, {"no-at-sign", ""},
               {"a@b@c", "b@c"},                  {"me@", ""},                    {"me@[", "["},
               {"me@[]", ""}};
  for (const Case& c : cases) EXPECT_STREQ(ServerOfSender(c.from), c.server) << c.from;
}

TEST(SendDialogParts, MailFileListSplitsAtEveryCaret) {
  // Empty pieces are kept: "x.txt^^y" gives three entries and "^" gives two empty ones. An empty
  // string is one empty entry, while a null pointer, tested at the end, gives none. The attachment
  // line shows only what follows the last backslash, and blanks are not trimmed.
  struct Case {
    const char* files;
    std::vector<std::string> entries;
    const char* line;
  } cases[] = {
      {"C:\\a\\one.jpg^D:\\b\\two.htm", {"C:\\a\\one.jpg", "D:\\b\\two.htm"}, "one.jpg, two.htm"},
      {"", {""}, ""},
      {"x.txt^^y", {"x.txt", "", "y"}, "x.txt, , y"},
      {"^", {"", ""}, ", "},
      {" C:\\sp ace\\f.txt ", {" C:\\sp ace\\f.txt "}, "f.txt "},
  };
  for (const Case& c : cases) {
    CSendMailDlg dlg;
    dlg.AddMailFileList(c.files);
    EXPECT_EQ(ToVector(dlg.m_attachments), c.entries) << c.files;
    // Each entry that comes from the host's string counts as fixed, the empty ones included.
    EXPECT_EQ(dlg.m_nFixedCount, (int)c.entries.size()) << c.files;
    EXPECT_STREQ(MakeAttachmentLine(dlg.m_attachments), c.line) << c.files;
  }
  CSendMailDlg none;
  none.AddMailFileList(nullptr);
  EXPECT_TRUE(none.m_attachments.IsEmpty());
  EXPECT_EQ(none.m_nFixedCount, 0);
}

// ---------------------------------------------------------------------------
// The export, with the send dialog driven and the recording server on port 25

const char kLibrarySettings[] =
    "[General]\r\nTabStops=16\r\nTextMIMEType=text/plain\r\nTextCharSet=US ASCII\r\nTextEncoding=7bit\r\n"
    "AtchEncoding=base64\r\n"
    "[Address Book]\r\nUserNumber=2\r\nUser1=ann@example.com\r\nUser2=bob@example.com\r\n"
    "[MIME Type]\r\njpg=image/jpeg\r\ntxt=text/plain\r\n"
    "[Charset]\r\nUS ASCII=us-ascii\r\n";

// Loads the installed library and calls its export as a host program would. Each test runs with
// its own settings in the library's Imvex.ini, and the earlier contents are put back afterwards.
// The replacement has no Sender key, so a Sender found later was set by the test or saved by the
// dialog.
class SendFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ini_ = testkit::JoinPath(testkit::InstallDir(), "Imvex.ini");
    saved_ = testkit::ReadFile(ini_);
    testkit::WriteFile(ini_, kLibrarySettings);
    library_ = LoadLibraryA(testkit::JoinPath(testkit::InstallDir(), "Imvex.dll").c_str());
    ASSERT_NE(library_, nullptr) << GetLastError();
    send_ = reinterpret_cast<BOOL(*)(const char*)>(GetProcAddress(library_, "InternetMail_SendFiles"));
    ASSERT_NE(send_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped at a failed assertion, so the library may not have
    // been loaded.
    if (library_ != nullptr) FreeLibrary(library_);
    testkit::WriteFile(ini_, saved_);
  }

  std::string CaseFolder(const char* name) {
    std::string folder = testkit::JoinPath(testkit::TestOut(), name);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
  }

  // The recording server of one case, on the port the dialog's control uses;
  // why it could not start is in whyNot_.
  bool StartServer(const std::string& folder, const std::string& options = "") {
    return server_.StartOnPort25(testkit::JoinPath(folder, "server"), options, &whyNot_);
  }

  // Calls the export while `drive` works the send dialog; message boxes are
  // answered with OK and kept in `boxes`.
  BOOL SendDriven(const char* files, const std::function<void(HWND)>& drive,
                  std::vector<testkit::SeenDialog>* boxes = nullptr) {
    answered_ = 0;
    // Windows with the library's own titles get the answer 0 and are left to the driver; other
    // boxes are counted and given the default answer. The driver cannot do that itself, since it
    // may be waiting on a sent click while a box is open.
    testkit::DialogWatcher watcher([this](const testkit::SeenDialog& seen) {
      for (const char* own : {"Send Internet Mail", "Sending Message...", "Progress window", "Address Book"})
        if (seen.title == own) return 0;
      ++answered_;
      return testkit::DefaultAnswer(seen);
    });
    std::thread driver([&] {
      HWND window = FindOwnWindow("Send Internet Mail", 15000);
      if (window == nullptr) {
        ADD_FAILURE() << "no send dialog";
        return;
      }
      drive(window);
    });
    // The export blocks this thread until the send dialog ends, so the clicks have to come from
    // the driver thread.
    BOOL result = send_(files);
    driver.join();
    // Only windows that had a button pressed are passed on, which leaves out the library's own
    // dialogs.
    if (boxes != nullptr)
      for (const testkit::SeenDialog& seen : watcher.Seen())
        if (seen.pressed != 0) boxes->push_back(seen);
    return result;
  }

  std::string Sender() { return Ini(ini_, "General", "Sender"); }

  std::string ini_;
  std::string saved_;
  HMODULE library_ = nullptr;
  BOOL (*send_)(const char*) = nullptr;
  SmtpServerDouble server_;
  std::string whyNot_;
  // Atomic because it is increased in the watcher's callback and read from the driver thread while
  // the send is still going on.
  std::atomic<int> answered_{0};  // message boxes answered during SendDriven
};

void FillAndSend(HWND window, const char* from, const char* to, const char* subject, const char* body) {
  Type(GetDlgItem(window, 132), from);
  Type(GetDlgItem(window, 131), to);
  Type(GetDlgItem(window, 134), subject);
  Type(GetDlgItem(window, 135), body);
  // Returns when the Send handler does, which is not the end of the transfer: the transfer goes on
  // while the dialog's thread handles messages.
  Click(window, 1022);
}

TEST_F(SendFilesTest, MessageWithTheHostsFilesReachesTheServer) {
  std::string folder = CaseFolder("sendfiles");
  std::string photo = testkit::JoinPath(folder, "photo.jpg");
  std::string note = testkit::JoinPath(folder, "note.txt");
  testkit::WriteFile(photo, Bytes(3000, 7));
  testkit::WriteFile(note, "A note.\r\n");
  // This file is named to the host but never created. It still appears in the attachment line, and
  // the message has to go out without an error box.
  std::string missing = testkit::JoinPath(folder, "gone.bin");
  // Port 25 may be taken or forbidden on the machine; the test is then skipped, not failed.
  if (!StartServer(folder)) GTEST_SKIP() << whyNot_;
  std::string files = photo + "^" + note + "^" + missing;
  // A remembered sender fills From, so the focus starts in To (131). Without one it starts in From
  // (132), as the cancel test checks.
  WritePrivateProfileStringA("General", "Sender", "old@127.0.0.1", ini_.c_str());
  // A temporary folder of its own lets the last check show that no message file was left behind.
  std::string temp = UseFreshTempFolder("sendfiles_tmp");
  std::vector<std::string> log;
  std::vector<testkit::SeenDialog> boxes;
  BOOL result = SendDriven(files.c_str(), [&](HWND window) {
    log.push_back("line " + testkit::WindowText(GetDlgItem(window, 137)));
    log.push_back("from " + testkit::WindowText(GetDlgItem(window, 132)) + " focus " +
                  std::to_string(FocusedId(window)));
    log.push_back("send " + std::to_string(Enabled(window, 1022)));
    // Blanks alone do not count as a recipient, so Send stays disabled.
    Type(GetDlgItem(window, 131), "   ");
    log.push_back("blanks " + std::to_string(Enabled(window, 1022)));
    Type(GetDlgItem(window, 131), "carl@example.com");
    // Mail To: both addresses of the book are appended after ", ".
    PostClick(window, 1010);
    HWND book = FindOwnWindow("Address Book", 10000);
    if (book == nullptr) {
      log.push_back("no address book");
      return;
    }
    ToggleLine(book, 1007, 0);
    ToggleLine(book, 1007, 1);
    PostClick(book, 1023);
    WaitGone(book, 60000);
    // The book's window is gone before the send dialog has taken over its addresses, so the text
    // of To is waited for as well.
    testkit::WaitFor([&] { return testkit::WindowText(GetDlgItem(window, 131)) != "carl@example.com"; }, 60000,
                     "the book's addresses in To");
    log.push_back("to " + testkit::WindowText(GetDlgItem(window, 131)));
    // No closing click follows: the completed send ends the dialog, and the export returns TRUE.
    FillAndSend(window, "me@127.0.0.1", testkit::WindowText(GetDlgItem(window, 131)).c_str(), "Pictures",
                "Hello,\r\nhere they are.\r\n");
  }, &boxes);
  EXPECT_TRUE(result);
  EXPECT_EQ(log, (std::vector<std::string>{"line photo.jpg, note.txt, gone.bin",
                                           "from old@127.0.0.1 focus 131", "send 0", "blanks 0",
                                           "to carl@example.com, ann@example.com, bob@example.com"}));
  EXPECT_TRUE(boxes.empty()) << boxes.size() << " " << (boxes.empty() ? "" : boxes[0].text);
  EXPECT_TRUE(server_.HasMessage(1));
  // The message must arrive once, not twice.
  EXPECT_FALSE(server_.HasMessage(2));
  EXPECT_EQ(Sender(), "me@127.0.0.1");
  // The message file the composer wrote went with the completed send.
  EXPECT_EQ(FilesIn(temp), std::vector<std::string>{});
}

TEST_F(SendFilesTest, CancelSendsNothingAndReturnsFalse) {
  std::string folder = CaseFolder("cancel");
  if (!StartServer(folder)) GTEST_SKIP() << whyNot_;
  std::vector<std::string> log;
  // A null file list is accepted and leaves the attachment line empty.
  BOOL result = SendDriven(nullptr, [&](HWND window) {
    log.push_back("line [" + testkit::WindowText(GetDlgItem(window, 137)) + "] focus " +
                  std::to_string(FocusedId(window)));
    Type(GetDlgItem(window, 131), "ann@example.com");
    PostClick(window, IDCANCEL);
  });
  EXPECT_FALSE(result);
  EXPECT_EQ(log, (std::vector<std::string>{"line [] focus 132"}));
  // Gives a message sent by mistake time to reach the server before its absence is checked.
  Sleep(200);
  EXPECT_FALSE(server_.HasMessage(1));
  // Cancel does not store a sender either.
  EXPECT_EQ(Sender(), "<missing>");
}

TEST_F(SendFilesTest, SenderWithoutDomainIsRefusedBeforeAnythingIsSent) {
  std::string folder = CaseFolder("nodomain");
  if (!StartServer(folder)) GTEST_SKIP() << whyNot_;
  std::vector<testkit::SeenDialog> boxes;
  BOOL result = SendDriven(nullptr, [&](HWND window) {
    // Without an '@' no server can be derived from the sender, so the send stops at a message box.
    // The dialog stays open after it, which is why Cancel has to follow.
    FillAndSend(window, "me.example.com", "ann@example.com", "Hi", "Text");
    PostClick(window, IDCANCEL);
  }, &boxes);
  EXPECT_FALSE(result);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The SMTP server has not been specified yet.");
  EXPECT_FALSE(server_.HasMessage(1));
  EXPECT_EQ(Sender(), "<missing>");
}

TEST_F(SendFilesTest, ServerRefusalIsShownAndTheDialogStaysOpen) {
  std::string folder = CaseFolder("refused");
  // The server answers the recipient command with 550, so the failure comes in the middle of the
  // conversation, after the connection has been made.
  if (!StartServer(folder, "--reply RCPT=550")) GTEST_SKIP() << whyNot_;
  std::vector<testkit::SeenDialog> boxes;
  std::vector<std::string> log;
  BOOL result = SendDriven(nullptr, [&](HWND window) {
    FillAndSend(window, "me@127.0.0.1", "nobody@example.com", "Hi", "Text");
    // The error box comes and goes; the dialog is idle again and can be cancelled.
    testkit::WaitFor([&] {
      // The count is tested first because the buttons may look idle before the error box has
      // appeared. The window itself has to be enabled again too, as an open box disables it.
      return answered_ > 0 && IsWindowEnabled(window) && Enabled(window, 1022) && Enabled(window, IDCANCEL);
    }, 60000, "the error box to come and go");
    log.push_back("open " + std::to_string(IsWindow(window) != FALSE) + " send " +
                  std::to_string(Enabled(window, 1022)) + " cancel " + std::to_string(Enabled(window, IDCANCEL)));
    PostClick(window, IDCANCEL);
  }, &boxes);
  EXPECT_FALSE(result);
  EXPECT_EQ(log, (std::vector<std::string>{"open 1 send 1 cancel 1"}));
  ASSERT_GE(boxes.size(), 1u);
  // The box has to show the server's own reply code.
  EXPECT_NE(boxes[0].text.find("550"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(boxes[0].text.substr(boxes[0].text.size() - 2), "\r\n");
  EXPECT_FALSE(server_.HasMessage(1));
  // The sender is remembered although the send failed, unlike in the test before, where no server
  // could be found and nothing was stored.
  EXPECT_EQ(Sender(), "me@127.0.0.1");
}

// The host calls the export from a thread that has no main window of the
// framework's: the address book is still modal to the send dialog, which stays
// disabled while the book is open (a second click on Mail To: cannot open a second
// book, and the send dialog cannot end behind the book's back).
TEST_F(SendFilesTest, AddressBookIsModalToTheSendDialog) {
  std::vector<std::string> log;
  BOOL result = SendDriven(nullptr, [&](HWND window) {
    // Posted, since a sent click would not return while the book is open, and the driver has to
    // look at both windows during that time.
    PostClick(window, 1010);
    HWND book = FindOwnWindow("Address Book", 10000);
    if (book == nullptr) {
      log.push_back("no address book");
      PostClick(window, IDCANCEL);
      return;
    }
    log.push_back("owner " + std::to_string(GetWindow(book, GW_OWNER) == window) + " send dialog enabled " +
                  std::to_string(IsWindowEnabled(window) != FALSE));
    PostClick(book, IDCANCEL);
    WaitGone(book, 60000);
    // The send dialog's state is polled here, so the check does not depend on how soon it is
    // enabled after the book's window is gone.
    testkit::WaitFor([&] { return IsWindowEnabled(window) != FALSE; }, 60000, "the send dialog enabled again");
    log.push_back("after the book: enabled " + std::to_string(IsWindowEnabled(window) != FALSE));
    PostClick(window, IDCANCEL);
  });
  EXPECT_FALSE(result);
  EXPECT_EQ(log, (std::vector<std::string>{"owner 1 send dialog enabled 0", "after the book: enabled 1"}));
}

// Escape in the progress window while the transfer runs cancels the transfer, as
// the send dialog's Cancel does: the window goes, the dialog is idle again and
// nothing was sent.
TEST_F(SendFilesTest, EscapeInTheProgressWindowCancelsTheTransfer) {
  std::string folder = CaseFolder("escape");
  // The --mute option keeps the transfer from completing, so the progress window is still there
  // when Escape is sent.
  if (!StartServer(folder, "--mute")) GTEST_SKIP() << whyNot_;
  std::vector<std::string> log;
  std::vector<testkit::SeenDialog> boxes;
  BOOL result = SendDriven(nullptr, [&](HWND window) {
    FillAndSend(window, "me@127.0.0.1", "ann@example.com", "Hi", "Text");
    HWND progress = FindOwnWindow("Sending Message...", 15000);
    if (progress == nullptr) {
      log.push_back("no progress window");
      PostClick(window, IDCANCEL);
      return;
    }
    // While the transfer runs, the send dialog's own Cancel button is disabled, which leaves
    // Escape in the progress window as the way out tested here.
    log.push_back("busy: cancel " + std::to_string(Enabled(window, IDCANCEL)));
    PostMessageA(progress, WM_KEYDOWN, VK_ESCAPE, 0);
    // Both buttons have to be enabled again, not just the progress window gone, before the dialog
    // counts as idle.
    bool idle = testkit::WaitFor([&] {
      return !IsWindow(progress) && Enabled(window, IDCANCEL) && Enabled(window, 1022);
    }, 60000, "the dialog to be idle again");
    log.push_back("idle " + std::to_string(idle) + " progress window " + std::to_string(IsWindow(progress) != FALSE));
    // Cancel ends an idle dialog; a busy one takes it as the transfer's cancel first.
    for (DWORD start = GetTickCount(); IsWindow(window) && GetTickCount() - start < testkit::Ceiling(30000);) {
      PostClick(window, IDCANCEL);
      WaitGone(window, 2000);
    }
  }, &boxes);
  EXPECT_FALSE(result);
  EXPECT_EQ(log, (std::vector<std::string>{"busy: cancel 0", "idle 1 progress window 0"}));
  // Cancelling is the user's own choice, so no error box may appear for it.
  EXPECT_TRUE(boxes.empty()) << boxes.size() << " " << (boxes.empty() ? "" : boxes[0].text);
  EXPECT_FALSE(server_.HasMessage(1));
}

}  // namespace
