// Parcelo's send and source dialogs on the test display: what the send dialog
// preselects and enables over stand-in installs, with full, partial and no skin
// files; fields that refuse a bad value; Close refused while a send is busy;
// Send reaching the MAPI double; "Save only" asking before it replaces a file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "bridge_fixture.h"
#include "dispatch_fixture.h"
#include "testkit.h"

namespace {

using dispatchtest::Case;
using dispatchtest::MailInstalls;
using testing::ElementsAre;

// Three clearly different colours, so that a single pixel read from the screen tells which bitmap
// was painted there.
const COLORREF kPattern = RGB(0x20, 0x80, 0x40);
const COLORREF kButtonUp = RGB(0xF0, 0xD0, 0x60);
const COLORREF kButtonDown = RGB(0x60, 0x40, 0x10);

// A 24-bit, 8 x 8 bitmap file of one colour.
std::string SolidBitmap(COLORREF colour) {
  // Bitmap rows are padded to a multiple of four bytes; 8 pixels of 3 bytes make 24, so no padding
  // is needed and the image takes 192 bytes.
  const int side = 8, rowBytes = side * 3, imageBytes = rowBytes * side;
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  file.bfType = 0x4D42;
  // The pixels follow the two headers directly: 14 + 40 bytes give an offset of 54, and with the
  // 192 image bytes a file size of 246.
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + imageBytes;
  info.biSize = sizeof info;
  info.biWidth = side;
  info.biHeight = side;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biSizeImage = imageBytes;
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
  // A 24-bit pixel is stored blue first, then green, then red. The order of the rows does not
  // matter, because the pixels are alike.
  for (int i = 0; i < side * side; ++i) {
    bytes += static_cast<char>(GetBValue(colour));
    bytes += static_cast<char>(GetGValue(colour));
    bytes += static_cast<char>(GetRValue(colour));
  }
  return bytes;
}

// The dispatcher started with a command line; message boxes (captioned with the
// program's name) get the answer the test gives, its own dialogs are left alone.
class Session {
 public:
  // The environment entries are members, so they are set up before the body starts the program,
  // which inherits them. The Case is kept by reference and must outlive the session.
  Session(const Case& item, const std::string& args, testkit::DialogAnswer answer = testkit::DefaultAnswer)
      : item_(item),
        temp_("TEMP", item.temp),
        tmp_("TMP", item.temp),
        log_("MAPI_DOUBLE_LOG", testkit::JoinPath(item.root, "mapi.log")),
        watcher_([answer](const testkit::SeenDialog& seen) { return seen.title == "Parcelo" ? answer(seen) : 0; }) {
    started_ = process_.Start(item.Program(), args);
    // The watcher needs the process id, so it can begin only after a successful start.
    if (started_) watcher_.Watch(process_.Pid());
  }
  ~Session() {
    // A failed ASSERT leaves a test early with the program still open; killing it here keeps it
    // from lingering into the next test.
    if (started_ && !process_.WaitForExit(100)) process_.Kill();
  }

  bool Started() const { return started_; }
  // The program's visible dialog that holds control `id`.
  HWND WaitForDialog(int id, DWORD timeoutMs = 20000) const {
    // The time is counted in sleeps of 50 ms, so a timeout of 50 means exactly one look at the
    // windows.
    for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
      for (HWND hwnd : testkit::TopLevelWindows(process_.Pid(), true))
        if (testkit::WindowClass(hwnd) == "#32770" && GetDlgItem(hwnd, id) != nullptr) return hwnd;
      Sleep(50);
    }
    return nullptr;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    // The watcher may also have seen the program's own dialogs; the caption filter keeps them out
    // of the counts the tests compare.
    for (const testkit::SeenDialog& seen : watcher_.Seen())
      if (seen.title == "Parcelo") texts.push_back(seen.text);
    return texts;
  }
  bool WaitForMessages(size_t count) const {
    // `count` is the total since the session began, not the number of new messages, so a test that
    // expects several raises it step by step.
    return testkit::WaitFor([&] { return Messages().size() >= count; }, 60000, "the program's messages");
  }
  bool WaitForExit(DWORD timeoutMs = 30000) { return process_.WaitForExit(timeoutMs); }

 private:
  const Case& item_;
  bridgetest::ScopedEnv temp_, tmp_, log_;
  testkit::DialogWatcher watcher_;
  testkit::Process process_;
  bool started_ = false;
};

void Click(HWND dialog, int id) {
  // Posted, not sent: the handler may open a message box or run a whole send, and a sent message
  // would block the test until that ended. Callers therefore wait for the effect of the click.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Checks radio `id` among `first`..`last` and tells the dialog, as a click does.
void ChooseRadio(HWND dialog, int first, int last, int id) {
  // BM_SETCHECK neither clears the other buttons of the group nor notifies the dialog. With 2000
  // to 2004 and id 2004, the first four are cleared and the last is checked; the click afterwards
  // makes the dialog react.
  for (int button = first; button <= last; ++button)
    SendDlgItemMessageA(dialog, button, BM_SETCHECK, button == id ? BST_CHECKED : BST_UNCHECKED, 0);
  Click(dialog, id);
}

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
bool Checked(HWND dialog, int id) { return SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
bool OwnerDrawn(HWND dialog, int id) {
  return (GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW;
}
std::string Text(HWND dialog, int id) { return testkit::WindowText(GetDlgItem(dialog, id)); }

// The colour on the screen at a point of `hwnd`'s client area.
COLORREF ScreenPixel(HWND hwnd, int x, int y) {
  // The pixel comes from the screen itself and not from the window's own DC, so the point has to
  // be visible and already painted when this is called.
  POINT point = {x, y};
  ClientToScreen(hwnd, &point);
  HDC screen = GetDC(nullptr);
  COLORREF colour = GetPixel(screen, point.x, point.y);
  ReleaseDC(nullptr, screen);
  return colour;
}

std::string ComposerArgs(const Case& item) {
  // The package name has no backslash, so the program puts it into its temporary folder; the tests
  // look for it at Temp("crevlo.exe").
  return "/d \"" + item.source + "\" /s crevlo.exe /cmd card0001.htm";
}

// One row of the table: the skin files to create, the mail systems to set up and what the dialog
// should show. enabled[i] belongs to the radio button with id 2000 + i.
struct SkinCase {
  const char* name;
  bool background, buttonUp, buttonDown;
  bool mapi, ccMail, eudora;
  int selected;  // 0: none
  bool enabled[4];
};

TEST(SendDialog, PreselectsAndSkinsOverStandInInstalls) {
  // In the three rows with a mail system, the enabled button with the lowest id is expected to be
  // selected. The second row has the background but one of the two button bitmaps, so the ground
  // is skinned while the buttons are plain.
  const SkinCase cases[] = {
      {"full_skin_mapi_eudora", true, true, true, true, false, true, 2000, {true, false, false, true}},
      {"no_btn_patd_ccmail_eudora", true, true, false, false, true, true, 2001, {false, true, false, true}},
      {"no_skin_eudora_only", false, false, false, false, false, true, 2003, {false, false, false, true}},
      {"no_skin_nothing", false, false, false, false, false, false, 0, {false, false, false, false}},
  };
  for (const SkinCase& item : cases) {
    SCOPED_TRACE(item.name);
    Case test(std::string("dialog_") + item.name);
    // The skin files must be there before the session starts, because the dialog loads them in its
    // constructor.
    if (item.background) testkit::WriteFile(test.App("DLG_PAT.BMP"), SolidBitmap(kPattern));
    if (item.buttonUp) testkit::WriteFile(test.App("BTN_PATU.BMP"), SolidBitmap(kButtonUp));
    if (item.buttonDown) testkit::WriteFile(test.App("BTN_PATD.BMP"), SolidBitmap(kButtonDown));
    MailInstalls installs(test, item.mapi ? "1" : "0", item.ccMail, false, item.eudora);
    Session session(test, ComposerArgs(test));
    ASSERT_TRUE(session.Started());
    HWND dialog = session.WaitForDialog(2000);
    ASSERT_NE(dialog, nullptr);
    // Gives the dialog time to finish its set-up and painting before its states and pixels are
    // read.
    testkit::PumpMessages(300);
    EXPECT_EQ(GetDlgItem(dialog, 2004), nullptr) << "a package name was given: template 1000";
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Enabled(dialog, 2000 + i), item.enabled[i]) << 2000 + i;
      EXPECT_EQ(Checked(dialog, 2000 + i), item.selected == 2000 + i) << 2000 + i;
    }
    EXPECT_EQ(Enabled(dialog, IDOK), item.selected != 0);
    if (item.selected == 0) {
      ASSERT_TRUE(session.WaitForMessages(1));
      EXPECT_THAT(session.Messages(),
                  ElementsAre("Please install Microsoft Mail, CC Mail, Nescape Mail or Eudora at first."));
    }
    // One button bitmap alone is not enough: OnInitDialog then turns the drawn buttons into plain
    // push buttons, which changes the style read here.
    bool skinnedButtons = item.buttonUp && item.buttonDown;
    EXPECT_EQ(OwnerDrawn(dialog, IDOK), skinnedButtons);
    EXPECT_EQ(OwnerDrawn(dialog, IDCANCEL), skinnedButtons);
    // Tiling starts at the client area's top-left corner, so point (1, 1) lies in the first 8 x 8
    // tile.
    COLORREF ground = ScreenPixel(dialog, 1, 1);
    if (item.background) {
      EXPECT_EQ(ground, kPattern);
    } else {
      EXPECT_NE(ground, kPattern);
    }
    if (skinnedButtons) {
      // The 3-D edges take up pixels 0 and 1, so (4, 4) lies inside them, and it is near the
      // corner, away from the centred caption.
      EXPECT_EQ(ScreenPixel(GetDlgItem(dialog, IDCANCEL), 4, 4), kButtonUp);
    }
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    EXPECT_TRUE(session.WaitForExit());
    // Closing the dialog without Send must not build a package.
    EXPECT_FALSE(testkit::FileExists(test.Temp("crevlo.exe")));
  }
}

TEST(SendDialog, SendReachesSimpleMapi) {
  Case test("dialog_send_mapi");
  MailInstalls installs(test, "1", false, false, false);
  Session session(test, ComposerArgs(test));
  HWND dialog = session.WaitForDialog(2000);
  ASSERT_NE(dialog, nullptr);
  // The test relies on the preselection: it clicks Send without choosing a mail system itself.
  ASSERT_TRUE(Checked(dialog, 2000));
  Click(dialog, IDOK);
  // The files are read after the program has ended, when nothing can still be writing them.
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_TRUE(session.Messages().empty());
  std::string package = test.Temp("crevlo.exe");
  ASSERT_TRUE(testkit::FileExists(package));
  std::vector<std::string> mapi = bridgetest::ReadLines(testkit::JoinPath(test.root, "mapi.log"));
  // The log must have exactly three lines; the second, mapi[1], is the one that carries the
  // attachment path. The ASSERT guards the index.
  ASSERT_EQ(mapi.size(), 3u);
  EXPECT_NE(mapi[1].find("paths=\"" + dispatchtest::ShortPath(package) + "\""), std::string::npos) << mapi[1];
  // The send dialog's own settings: the folder package opens the card page.
  EXPECT_EQ(bridgetest::IniValue(test.Temp("Parcelo.ini"), "Parcelo", "CmdLine"), "card0001.htm");
  // A folder is packed and the mail type is not "save only", so SendDialogSettings sets
  // deleteAttach to 1.
  EXPECT_EQ(bridgetest::IniValue(test.Temp("Parcelo.ini"), "Parcelo", "DeleteAttach"), "1");
}

// The cc:Mail helper takes its time (until the test lets it end); the bridge keeps
// the dialog's messages running meanwhile, and Close must not end the dialog under
// the send.
TEST(SendDialog, CloseIsRefusedWhileBusy) {
  Case test("dialog_busy");
  MailInstalls installs(test, "0", true, false, false);
  installs.WinIni().Set("MAIL", "SMI", "1");
  std::string release = testkit::JoinPath(test.root, "release");
  // Set before the session starts, so that the program and the helper it runs inherit it. So far
  // `release` is just a path; the file is written further down to let the helper end.
  bridgetest::ScopedEnv hold("CWMAIL_DOUBLE_HOLD", release);
  Session session(test, ComposerArgs(test));
  HWND dialog = session.WaitForDialog(2000);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(Checked(dialog, 2001));
  Click(dialog, IDOK);
  // A note saying "Saving..." while the package is made, then another saying "Sending...".
  HWND note = nullptr;
  ASSERT_TRUE(testkit::WaitFor([&] {
    // A timeout of 50 looks once and returns, so each round of WaitFor fetches the note again. A
    // handle kept from the "Saving..." note would be stale once the second note replaces it.
    note = session.WaitForDialog(2030, 50);
    return note != nullptr && Text(note, 2030) == "Sending...";
  }, 60000, "a note saying Sending..."));
  // Disabling a window stops mouse and keyboard input but not messages sent to it, so the two
  // messages below still reach the dialog and test its own refusal to close.
  EXPECT_FALSE(IsWindowEnabled(dialog));
  // Sent, not posted: each has been handled when the call returns.
  DWORD_PTR ignored = 0;
  // The timeout keeps a dialog that has stopped answering from hanging the test.
  SendMessageTimeoutA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                      reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)), SMTO_NORMAL, 30000, &ignored);
  SendMessageTimeoutA(dialog, WM_CLOSE, 0, 0, SMTO_NORMAL, 30000, &ignored);
  EXPECT_TRUE(IsWindow(dialog) && IsWindowVisible(dialog)) << "the dialog closed during the send";
  // The file's appearance is the signal, so its content can be empty. From here on the send can
  // finish and the program end by itself.
  testkit::WriteFile(release, "");
  ASSERT_TRUE(session.WaitForExit(60000));
  std::vector<std::string> cwmail = bridgetest::ReadLines(testkit::JoinPath(test.root, "cwmail.log"));
  bool handedOff = false;
  // rfind with position 0 can match at the start of the line alone, so this is a prefix test.
  for (const std::string& line : cwmail) handedOff = handedOff || line.rfind("handoff", 0) == 0;
  EXPECT_TRUE(handedOff);
  EXPECT_TRUE(session.Messages().empty());
}

TEST(SendDialog, SaveOnlyFieldFollowsPackingAndAsksBeforeReplacing) {
  Case test("dialog_save_only");
  MailInstalls installs(test, "1", false, false, false);
  std::string file = testkit::JoinPath(test.source, "card0001.htm");
  {
    // A single file sent as it is: there is no package to save.
    Session session(test, "/f \"" + file + "\" /original");
    HWND dialog = session.WaitForDialog(2004);
    ASSERT_NE(dialog, nullptr);
    ChooseRadio(dialog, 2000, 2004, 2004);
    testkit::PumpMessages(300);
    EXPECT_TRUE(Checked(dialog, 2004));
    EXPECT_FALSE(Enabled(dialog, 2005));
    EXPECT_FALSE(Enabled(dialog, 2006));
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    // The first program must be gone before the second one starts, since both use the temporary
    // folder of the same Case.
    EXPECT_TRUE(session.WaitForExit());
  }
  std::string target = testkit::JoinPath(test.root, "saved.exe");
  testkit::WriteFile(target, "the user's own file");
  // The callback holds a reference to this variable, so changing it later changes the reply to the
  // next box. It is declared before the session so that it outlives the watcher.
  int answer = IDNO;
  Session session(test, "/d \"" + test.source + "\"", [&answer](const testkit::SeenDialog&) { return answer; });
  HWND dialog = session.WaitForDialog(2004);
  ASSERT_NE(dialog, nullptr);
  // No package name was given, so the field shows the default that PackageFileName returns for an
  // empty path.
  EXPECT_EQ(Text(dialog, 2005), test.Temp("CLICKME.EXE"));
  ChooseRadio(dialog, 2000, 2004, 2004);
  // The dialog is the program's: what the click changes shows once it has been handled.
  EXPECT_TRUE(testkit::WaitFor([&] { return Enabled(dialog, 2005) && Enabled(dialog, 2006); }, 60000,
                               "the package fields to be enabled"));
  SetDlgItemTextA(dialog, 2005, target.c_str());
  Click(dialog, IDOK);
  ASSERT_TRUE(session.WaitForMessages(1));
  EXPECT_THAT(session.Messages(), ElementsAre(target + " already exists.\nDo you want to replace it?"));
  // Leaves time for a wrong reaction to show: after No, the dialog has to stay open and the file
  // has to keep its content.
  testkit::PumpMessages(500);
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_EQ(testkit::ReadFile(target), "the user's own file");
  answer = IDYES;
  Click(dialog, IDOK);
  ASSERT_TRUE(session.WaitForExit());
  // The total includes the question answered with No, so one more question makes two.
  EXPECT_EQ(session.Messages().size(), 2u);
  // Windows programs begin with "MZ", so the user's text has been replaced by a package.
  EXPECT_EQ(testkit::ReadFile(target).substr(0, 2), "MZ");
  // Saving only hands nothing over.
  EXPECT_FALSE(testkit::FileExists(testkit::JoinPath(test.root, "mapi.log")));
}

TEST(SourceDialog, NoArgumentsAskForAFolder) {
  Case test("dialog_no_arguments");
  Session session(test, "");
  HWND dialog = session.WaitForDialog(2007);
  ASSERT_NE(dialog, nullptr);
  // With neither a folder nor a file, FolderMode() is TRUE, hence the folder choice.
  EXPECT_TRUE(Checked(dialog, 2007));
  EXPECT_EQ(Text(dialog, 2009), "");
  EXPECT_EQ(Text(dialog, 2011), "");
  EXPECT_FALSE(Enabled(dialog, IDOK));
  EXPECT_FALSE(Enabled(dialog, 2014)) << "nothing to launch yet";
  PostMessageA(dialog, WM_CLOSE, 0, 0);
  EXPECT_TRUE(session.WaitForExit());
  EXPECT_TRUE(session.Messages().empty());
}

// The folder chooser: the old-style lists, where only folders and drives are live.
TEST(SourceDialog, FolderChooserTakesTheFolderItShows) {
  Case test("dialog_chooser");
  Session session(test, "/ask /d \"" + test.source + "\"");
  HWND dialog = session.WaitForDialog(2007);
  ASSERT_NE(dialog, nullptr);
  Click(dialog, 2010);
  // The chooser is a top-level window of the same process and is told apart from the source dialog
  // by a control that it alone holds.
  HWND chooser = session.WaitForDialog(1121);
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(testkit::WindowText(chooser), "Browse");
  EXPECT_FALSE(Enabled(chooser, 1120)) << "the file list is only shown";
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(chooser, 1040)));
  // Up one level, as a double click on "[..]" does, then OK.
  HWND folders = GetDlgItem(chooser, 1121);
  // LB_SETCURSEL selects the first row without notifying the chooser, so the double click is
  // posted separately.
  SendMessageA(folders, LB_SETCURSEL, 0, 0);
  PostMessageA(chooser, WM_COMMAND, MAKEWPARAM(1121, LBN_DBLCLK), reinterpret_cast<LPARAM>(folders));
  testkit::PumpMessages(500);
  Click(chooser, IDOK);
  EXPECT_TRUE(testkit::WaitFor([&] { return !IsWindow(chooser); }, 60000, "the chooser to close"));
  // The source folder lies directly under the Case's root, so one level up is the root, shown with
  // a closing backslash.
  EXPECT_TRUE(testkit::WaitFor([&] { return Text(dialog, 2009) == test.root + "\\"; }, 60000, "the folder chosen"))
      << Text(dialog, 2009);
  PostMessageA(dialog, WM_CLOSE, 0, 0);
  EXPECT_TRUE(session.WaitForExit());
}

// Leaving a field checks it: a bad value brings its message and the old value back.
TEST(SourceDialog, FieldsRefuseBadValuesWhenLeft) {
  Case test("dialog_source");
  MailInstalls installs(test, "1", false, false, false);
  // This file exists, so the third bad value is refused for where it lies and not for being
  // missing.
  std::string outside = testkit::JoinPath(test.root, "outside.exe");
  testkit::WriteFile(outside, "MZ");
  // The command line names the folder without a backslash; validation adds one, and the field
  // shows that form.
  std::string folder = test.source + "\\";
  Session session(test, "/ask /d \"" + test.source + "\" /cmd card0001.htm");
  HWND dialog = session.WaitForDialog(2007);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(Checked(dialog, 2007));
  EXPECT_EQ(Text(dialog, 2009), folder);
  // A source folder together with a command makes Launch() true.
  EXPECT_TRUE(Checked(dialog, 2013));
  EXPECT_TRUE(Checked(dialog, 2016));
  EXPECT_FALSE(Enabled(dialog, 2016)) << "a folder is always packed";
  EXPECT_FALSE(Enabled(dialog, 2011));
  EXPECT_TRUE(Enabled(dialog, IDOK));
  const struct {
    int field;
    std::string typed;
    std::string message;
    std::string restored;
  } cases[] = {
      {2009, testkit::JoinPath(test.root, "no such folder"), "The specified file or path is not exist !!", folder},
      {2014, testkit::JoinPath(test.source, "gone.exe"), "The specified file or path is not exist !!",
       "card0001.htm"},
      {2014, outside, "The launched application must exist in source directory !!", "card0001.htm"},
  };
  // Counts the messages expected so far: the three rows wait for totals of 1, 2 and 3.
  size_t seen = 0;
  for (const auto& item : cases) {
    SCOPED_TRACE(item.typed);
    SetDlgItemTextA(dialog, item.field, item.typed.c_str());
    // Setting the text from outside moves no focus, so the notification is posted by hand. A sent
    // one would not return until the message box was answered.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(item.field, EN_KILLFOCUS),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, item.field)));
    ASSERT_TRUE(session.WaitForMessages(++seen));
    EXPECT_EQ(session.Messages().back(), item.message);
    // The old value may come back after the box has closed, so it is waited for and not read at
    // once.
    EXPECT_TRUE(testkit::WaitFor([&] { return Text(dialog, item.field) == item.restored; }, 60000, "the old value"))
        << Text(dialog, item.field);
  }
  // A good command inside the folder is taken; switching to file mode needs a file.
  std::string inside = testkit::JoinPath(test.source, "card0001.jpg");
  SetDlgItemTextA(dialog, 2014, inside.c_str());
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(2014, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 2014)));
  ChooseRadio(dialog, 2007, 2008, 2008);
  EXPECT_TRUE(testkit::WaitFor([&] {
    // No file is named yet, so OK is off; packing becomes a free choice again, and launching does
    // not apply to a single file.
    return !Enabled(dialog, IDOK) && Enabled(dialog, 2016) && !Enabled(dialog, 2013);
  }, 60000, "file mode's fields"));
  // Posted messages are handled in order, so the command was checked before file mode showed; an
  // unchanged total means that it was accepted.
  EXPECT_EQ(session.Messages().size(), seen);
  PostMessageA(dialog, WM_CLOSE, 0, 0);
  EXPECT_TRUE(session.WaitForExit());
}

}  // namespace
