// cc:Mail: the hand-off to the helper program through CW20.INI and CWMAIL.TXT,
// and the send through the DDE service of the cc:Mail stand-in, with its
// connection retries.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bridge_fixture.h"
#include "testkit.h"

namespace {

using bridgetest::Bridge;
using bridgetest::ScopedEnv;
using bridgetest::WinIni;
using mailbridge::kCcMail;
using mailbridge::kNothingSent;

// Valid only while a test runs. The suite's name is not included, so tests of the same name in two
// suites would share a folder.
std::string TestName() {
  return ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// ---- the helper program --------------------------------------------------

class HelperSend : public ::testing::Test {
 protected:
  // Sets everything up before a test builds its Bridge. The log's path goes through the
  // environment, which the helper inherits when it is started.
  void SetUp() override {
    folder_ = bridgetest::CaseFolder(TestName());
    log_ = testkit::JoinPath(folder_, "cwmail.log");
    logEnv_.reset(new ScopedEnv("CWMAIL_DOUBLE_LOG", log_));
    winIni_.Set("MAIL", "SMI", "1");  // read when the bridge loads
  }
  std::vector<std::string> Log() const { return bridgetest::ReadLines(log_); }
  std::string Coordination(const Bridge& bridge, const char* key) const {
    return bridgetest::IniValue(bridge.File("CW20.INI"), "Mail", key);
  }

  // Fixture members outlive the Bridge that a test body declares, so the settings are put back
  // only after the library has been unloaded.
  std::string folder_, log_;
  std::unique_ptr<ScopedEnv> logEnv_;
  WinIni winIni_;
};

TEST_F(HelperSend, HandsTheListOverInCwmailTxt) {
  // A blank in the bridge's folder still reaches the helper as one argument.
  std::string home = testkit::JoinPath(folder_, "mail bridge");
  CreateDirectoryA(home.c_str(), nullptr);
  ASSERT_TRUE(bridgetest::CopyInto(bridgetest::DoublePath("CWMAIL.EXE"), home, "CWMAIL.EXE"));
  std::string copy = testkit::JoinPath(folder_, "seen.txt");
  // The helper's own copy is the only way to see the hand-off file, which is gone by the time Send
  // returns.
  ScopedEnv copyEnv("CWMAIL_DOUBLE_COPY", copy);
  Bridge bridge(home);
  ASSERT_TRUE(bridge.Loaded());
  // An earlier, longer hand-off file is replaced, not overwritten in part.
  testkit::WriteFile(bridge.File("CWMAIL.TXT"), std::string(300, 'x') + "\r\n");
  const std::string list = "C:\\OUT\\CARD.EXE^C:\\OUT\\NOTE.TXT";
  std::string changed;
  EXPECT_EQ(bridge.Send(kCcMail, list, &changed), 0);
  EXPECT_EQ(changed, list) << "the list is handed over as it came";
  EXPECT_EQ(testkit::ReadFile(copy), list) << "the whole file, no line end";
  EXPECT_FALSE(testkit::FileExists(bridge.File("CWMAIL.TXT"))) << "deleted after the helper ended";
  EXPECT_EQ(Coordination(bridge, "IsSMILaunched"), "0") << "reset by the helper";
  auto log = Log();
  ASSERT_EQ(log.size(), 2u);
  // rfind with position 0 tests for a prefix, so the working folder after "cwd=" is left open.
  EXPECT_EQ(log[0].rfind("run exe=" + bridge.File("CWMAIL.EXE") + " args=\"" +
                             bridge.File("CWMAIL.TXT") + "\" cwd=",
                         0),
            0u)
      << log[0];
  EXPECT_EQ(log[1], "handoff launched=1 list=" + list);
}

// One number is followed all the way: the double takes 17 from its environment, and it must show
// up both as SMIStatus in CW20.INI and as the result of Send.
TEST_F(HelperSend, TheHelpersStatusIsTheResult) {
  ASSERT_TRUE(bridgetest::CopyInto(bridgetest::DoublePath("CWMAIL.EXE"), folder_, "CWMAIL.EXE"));
  ScopedEnv status("CWMAIL_DOUBLE_STATUS", "17");
  Bridge bridge(folder_);
  ASSERT_TRUE(bridge.Loaded());
  EXPECT_EQ(bridge.Send(kCcMail, "C:\\A.TXT"), 17);
  EXPECT_EQ(Coordination(bridge, "SMIStatus"), "17");
}

// A timer callback gets no pointer of the caller's, so the count is global. The callback runs only
// when someone dispatches this thread's messages, which here has to be the bridge's wait. The
// third tick ends the timer and posts the quit that the test looks for.
int g_ticks = 0;
void CALLBACK CountTick(HWND, UINT, UINT_PTR id, DWORD) {
  if (++g_ticks == 3) {
    KillTimer(nullptr, id);
    PostQuitMessage(9);
  }
}

TEST_F(HelperSend, CallersWindowsRunWhileTheHelperRuns) {
  ASSERT_TRUE(bridgetest::CopyInto(bridgetest::DoublePath("CWMAIL.EXE"), folder_, "CWMAIL.EXE"));
  // Three ticks of 100 ms need about 300 ms, well inside the helper's 1500 ms.
  ScopedEnv sleep("CWMAIL_DOUBLE_SLEEP", "1500");
  Bridge bridge(folder_);
  ASSERT_TRUE(bridge.Loaded());
  g_ticks = 0;
  SetTimer(nullptr, 0, 100, CountTick);
  EXPECT_EQ(bridge.Send(kCcMail, "C:\\A.TXT"), 0);
  EXPECT_EQ(g_ticks, 3) << "the caller's timer ran during the hand-off";
  // A quit seen during the wait is the caller's: it is still there afterwards.
  MSG msg;
  // PM_REMOVE also takes the quit off the queue, so it cannot end a message loop in a later test.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 9u);
}

// The helper is in place, so the empty log shows that the send was refused and not that the helper
// was missing. The flag is written after the library has loaded, so Send has to look at it on each
// call.
TEST_F(HelperSend, AHandOffUnderWayGives131AndWritesNothing) {
  ASSERT_TRUE(bridgetest::CopyInto(bridgetest::DoublePath("CWMAIL.EXE"), folder_, "CWMAIL.EXE"));
  Bridge bridge(folder_);
  ASSERT_TRUE(bridge.Loaded());
  WritePrivateProfileStringA("Mail", "IsSMILaunched", "1", bridge.File("CW20.INI").c_str());
  EXPECT_EQ(bridge.Send(kCcMail, "C:\\A.TXT"), kNothingSent);
  EXPECT_FALSE(testkit::FileExists(bridge.File("CWMAIL.TXT")));
  EXPECT_EQ(Coordination(bridge, "IsSMILaunched"), "1");
  EXPECT_TRUE(Log().empty());
  // Any other value is no hand-off under way.
  WritePrivateProfileStringA("Mail", "IsSMILaunched", "2", bridge.File("CW20.INI").c_str());
  EXPECT_EQ(bridge.Send(kCcMail, "C:\\A.TXT"), 0);
}

// With no helper to reset IsSMILaunched, the bridge itself must put it back to 0 and delete
// CWMAIL.TXT; a flag left at 1 would make the next send look like a hand-off under way.
TEST_F(HelperSend, NoHelperFailsAndClearsTheHandOff) {
  Bridge bridge(folder_);
  ASSERT_TRUE(bridge.Loaded());
  EXPECT_EQ(bridge.Send(kCcMail, "C:\\A.TXT"), 1);
  EXPECT_EQ(Coordination(bridge, "IsSMILaunched"), "0");
  EXPECT_FALSE(testkit::FileExists(bridge.File("CWMAIL.TXT")));
}

// Where CWMAIL.EXE is looked for: the bridge's folder, then the system's path;
// never the current folder, which is the folder being mailed.
TEST_F(HelperSend, HelperIsFoundBesideTheBridgeThenOnThePathNeverInTheCurrentFolder) {
  // The values are bits in the order of the folders array: bit 1 << i puts a copy into folders[i].
  // For "path_and_current" copies is 2 | 4 = 6, so folders 1 and 2 get the helper and the one in
  // folder 1 must run.
  enum Where { kBridge = 1, kPath = 2, kCurrent = 4 };
  const struct {
    const char* name;
    int copies;
    int ran;  // 0: none started
  } cases[] = {
      {"bridge", kBridge, kBridge},
      {"path", kPath, kPath},
      {"current", kCurrent, 0},
      {"bridge_and_path", kBridge | kPath, kBridge},
      {"path_and_current", kPath | kCurrent, kPath},
      {"all", kBridge | kPath | kCurrent, kBridge},
  };
  // The current folder belongs to the whole process, so it is kept here and put back after each
  // case.
  char current[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, current);
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    std::string base = bridgetest::CaseFolder(std::string("lookup_") + item.name);
    std::string folders[3];
    const char* names[3] = {"bridge", "path", "current"};
    for (int i = 0; i < 3; ++i) {
      folders[i] = testkit::JoinPath(base, names[i]);
      CreateDirectoryA(folders[i].c_str(), nullptr);
      if (item.copies & (1 << i)) {
        ASSERT_TRUE(bridgetest::CopyInto(bridgetest::DoublePath("CWMAIL.EXE"), folders[i], "CWMAIL.EXE"));
      }
    }
    std::string log = testkit::JoinPath(base, "cwmail.log");
    ScopedEnv logEnv("CWMAIL_DOUBLE_LOG", log);
    // The leading "." names the current folder on the path as well, so the "current" case also
    // shows that a path entry does not let the helper be taken from there.
    ScopedEnv path("PATH", ".;" + folders[1] + ";" + testkit::Env("PATH"));
    SetCurrentDirectoryA(folders[2].c_str());
    {
      // Each case loads its own copy, since the lookup starts from the folder the library lies in.
      Bridge bridge(folders[0]);
      ASSERT_TRUE(bridge.Loaded());
      EXPECT_EQ(bridge.Send(kCcMail, "C:\\A.TXT"), item.ran ? 0 : 1);
    }
    SetCurrentDirectoryA(current);
    auto lines = bridgetest::ReadLines(log);
    if (!item.ran) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    // The table never expects the copy in the current folder to run, so only folders 0 and 1 can
    // come up here.
    int index = item.ran == kBridge ? 0 : 1;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("run exe=" + testkit::JoinPath(folders[index], "CWMAIL.EXE") + " ", 0), 0u)
        << lines[0];
  }
}

// ---- the DDE service -----------------------------------------------------

// cc:Mail's program in WIN.INI is the stand-in server, logging to the case folder.
class DdeSend : public ::testing::Test {
 protected:
  // Closes leftover servers first: one still running would answer with the environment it was
  // started with, not with this test's. The user window gives the bridge a steady foreground
  // window, as its connection wait ends when that window goes. SMI "0" selects the DDE route,
  // where HelperSend uses "1".
  void SetUp() override {
    bridgetest::CloseCcMailServers();
    bridgetest::UserWindow();
    folder_ = bridgetest::CaseFolder(TestName());
    log_ = testkit::JoinPath(folder_, "server.log");
    winIni_.Set("MAIL", "SMI", "0");
  }
  void TearDown() override { bridgetest::CloseCcMailServers(); }
  // Scripts the server (by its environment) and names it as cc:Mail's program.
  void UseServer(std::vector<std::pair<const char*, std::string>> script = {}) {
    // Puts the previous script's variables back before new ones are saved, so a setting such as
    // CCMAIL_SERVER_NEVER does not carry over. A program gets its environment when it starts, so
    // this has to come before the send that starts the server.
    env_.clear();
    script.emplace_back("CCMAIL_SERVER_LOG", log_);
    for (const auto& setting : script) env_.emplace_back(new ScopedEnv(setting.first, setting.second));
    winIni_.Set("LotusMail", "program", bridgetest::DoublePath("ccmail_server.exe") + " /x");
  }
  // What the server saw, once each of the `starts` programs the bridge started has
  // come up (a start while cc:Mail runs ends at once) and the server has ended.
  std::vector<std::string> ServerLog(int starts) {
    // A start leaves either a "started ..." line, from a server that stays, or "second start",
    // from one that found cc:Mail running. Both count, so two sends that share one server still
    // make two starts.
    EXPECT_TRUE(testkit::WaitFor([&] {
      int seen = 0;
      for (const auto& line : bridgetest::ReadLines(log_))
        if (line.rfind("started ", 0) == 0 || line == "second start") ++seen;
      return seen >= starts;
    }, 60000, std::to_string(starts) + " start(s) of the cc:Mail double"));
    // Ends the server before the log is read, so that its last lines are in.
    bridgetest::CloseCcMailServers();
    return bridgetest::ReadLines(log_);
  }
  // Paths(2) gives C:\OUT\F1.TXT^C:\OUT\F2.TXT, with no separator after the last path.
  static std::string Paths(int count) {
    std::string list;
    for (int i = 1; i <= count; ++i) list += (i > 1 ? "^" : "") + std::string("C:\\OUT\\F") + std::to_string(i) + ".TXT";
    return list;
  }
  // The log lines expected for one conversation over Paths(count). Without `send` the conversation
  // still ends in a disconnect, but no message goes out.
  static std::vector<std::string> Commands(int count, bool send) {
    std::vector<std::string> lines = {"connect WMAIL SendMail", "execute NewMessage"};
    for (int i = 1; i <= count; ++i)
      lines.push_back("execute AttachFile C:\\OUT\\F" + std::to_string(i) + ".TXT");
    if (send) lines.push_back("execute Send");
    lines.push_back("disconnect");
    return lines;
  }

  std::string folder_, log_;
  WinIni winIni_;
  // Held by pointer because a ScopedEnv can be neither copied nor moved, which a growing vector
  // would need.
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

// Drops the lines that start with `prefix`. Used for lines such as "second start", whose place
// among the others is not fixed because another process writes them.
std::vector<std::string> Without(std::vector<std::string> lines, const std::string& prefix) {
  std::vector<std::string> kept;
  for (auto& line : lines)
    if (line.rfind(prefix, 0) != 0) kept.push_back(line);
  return kept;
}

TEST_F(DdeSend, NewMessageOneAttachPerFileThenSend) {
  UseServer();
  Bridge bridge(folder_);
  ASSERT_TRUE(bridge.Loaded());
  std::string changed;
  EXPECT_EQ(bridge.Send(kCcMail, Paths(2), &changed), 0);
  // The separator is overwritten in place, so the list keeps its length and the null can be
  // compared inside the string.
  EXPECT_EQ(changed, std::string("C:\\OUT\\F1.TXT") + '\0' + "C:\\OUT\\F2.TXT")
      << "each ^ becomes the end of a path";
  // The next send initialises DDE again; cc:Mail, started again, is already running.
  EXPECT_EQ(bridge.Send(kCcMail, Paths(1)), 0);
  auto log = ServerLog(2);
  ASSERT_GE(log.size(), 2u);
  // 7 is SW_SHOWMINNOACTIVE.
  EXPECT_EQ(log[0], "started args=/x show=7") << "the whole program value, minimised, not activated";
  EXPECT_EQ(log[1], "answering");
  std::vector<std::string> expected = Commands(2, true);
  for (const auto& line : Commands(1, true)) expected.push_back(line);
  EXPECT_EQ(Without(std::vector<std::string>(log.begin() + 2, log.end()), "second start"), expected);
  EXPECT_EQ(std::count(log.begin(), log.end(), "second start"), 1);
}

TEST_F(DdeSend, NineteenAttachmentsAtMost) {
  UseServer();
  Bridge bridge(folder_);
  ASSERT_TRUE(bridge.Loaded());
  EXPECT_EQ(bridge.Send(kCcMail, Paths(19)), 0);
  EXPECT_EQ(bridge.Send(kCcMail, Paths(20)), 1) << "20 paths: 19 attached, nothing sent";
  // The first conversation has 23 lines (connect, NewMessage, 19 attachments, Send, disconnect).
  // The second has 22: the same without Send, because the twentieth path makes the send fail after
  // 19 have been attached.
  std::vector<std::string> expected = Commands(19, true);
  for (const auto& line : Commands(19, false)) expected.push_back(line);
  EXPECT_EQ(Without(Without(Without(ServerLog(2), "started"), "answering"), "second start"), expected);
}

// A refused command ends the conversation where it stands: with NewMessage refused no file is
// attached, and in both cases the bridge still disconnects.
TEST_F(DdeSend, RefusedCommandsFail) {
  const struct {
    const char* refused;
    std::vector<std::string> commands;
  } cases[] = {
      {"NewMessage", {"connect WMAIL SendMail", "execute NewMessage", "disconnect"}},
      {"Send",
       {"connect WMAIL SendMail", "execute NewMessage", "execute AttachFile C:\\OUT\\F1.TXT",
        "execute Send", "disconnect"}},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.refused);
    // Otherwise the start logged by the previous case would satisfy ServerLog(1) at once. That
    // server has ended by now, so the file is free.
    DeleteFileA(log_.c_str());
    UseServer({{"CCMAIL_SERVER_REFUSE", item.refused}});
    Bridge bridge(folder_);
    ASSERT_TRUE(bridge.Loaded());
    EXPECT_EQ(bridge.Send(kCcMail, Paths(1)), 1);
    EXPECT_EQ(Without(Without(ServerLog(1), "started"), "answering"), item.commands);
  }
}

// Covers both ways to have no server: no program value at all, and a value that names a missing
// file.
TEST_F(DdeSend, NoProgramFails) {
  Bridge bridge(folder_);
  ASSERT_TRUE(bridge.Loaded());
  EXPECT_EQ(bridge.Send(kCcMail, Paths(1)), 1) << "no [LotusMail] program";
  winIni_.Set("LotusMail", "program", testkit::JoinPath(folder_, "NOSUCH.EXE"));
  EXPECT_EQ(bridge.Send(kCcMail, Paths(1)), 1);
}

TEST_F(DdeSend, RetriesUntilCcMailAnswers) {
  UseServer({{"CCMAIL_SERVER_LATE", "2000"}});
  Bridge bridge(folder_);
  ASSERT_TRUE(bridge.Loaded());
  DWORD start = GetTickCount();
  EXPECT_EQ(bridge.Send(kCcMail, Paths(1)), 0);
  // Unsigned subtraction stays right even if the tick count wraps around during the send.
  DWORD took = GetTickCount() - start;
  // The server does not answer earlier than this, so a shorter time would mean the bridge had not
  // waited for it.
  EXPECT_GE(took, 2000u);
  EXPECT_LT(took, testkit::Ceiling(60000));  // the retries got through, not a wait without end
  EXPECT_EQ(Without(ServerLog(1), "started"),
            (std::vector<std::string>{"answering", "connect WMAIL SendMail", "execute NewMessage",
                                      "execute AttachFile C:\\OUT\\F1.TXT", "execute Send",
                                      "disconnect"}));
}

// What the test does from inside the bridge's connection wait.
struct DuringWait {
  // Carries the test's data to the timer callback. reentered starts at -1, which shows that the
  // callback never ran; front is null when the test wants a quit message instead.
  const Bridge* bridge = nullptr;
  HWND front = nullptr;
  bool quit = false;
  int reentered = -1;
};
DuringWait g_during;

// Runs inside the first Send, from the bridge's own message handling. The timer is killed first so
// that it fires once, even if the nested Send handles messages too.
void CALLBACK ActDuringWait(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  g_during.reentered = g_during.bridge->Send(kCcMail, "C:\\OUT\\OTHER.TXT");
  if (g_during.quit) PostQuitMessage(5);
  else ShowWindow(g_during.front, SW_HIDE);  // the user has moved on
}

// Sends one file while, `afterMs` into the wait, the test tries a second send and
// then hides `front`, or posts a quit message when there is no `front`.
int SendWhileWaiting(const Bridge& bridge, HWND front, UINT afterMs) {
  // Starts from a clean state, so a result left by an earlier test cannot pass for this one's.
  g_during = DuringWait();
  g_during.bridge = &bridge;
  g_during.front = front;
  g_during.quit = front == nullptr;
  SetTimer(nullptr, 0, afterMs, ActDuringWait);
  return bridge.Send(kCcMail, "C:\\OUT\\F1.TXT");
}

TEST_F(DdeSend, WaitIsAbandonedWhenTheFrontWindowGoes) {
  UseServer({{"CCMAIL_SERVER_NEVER", "1"}});
  HWND front = bridgetest::ShowWindowInFront("moves on");
  // The wait is tied to the foreground window, so hiding this one only proves something if it
  // really was in front.
  ASSERT_EQ(GetForegroundWindow(), front);
  Bridge bridge(folder_);
  ASSERT_TRUE(bridge.Loaded());
  DWORD start = GetTickCount();
  EXPECT_EQ(SendWhileWaiting(bridge, front, 2000), 1);
  // Returning sooner would mean the send had failed before the window was hidden.
  EXPECT_GE(GetTickCount() - start, 2000u);
  EXPECT_EQ(g_during.reentered, 1) << "no second send while one waits";
  DestroyWindow(front);
  // Only the start is logged: no answer and no connection, so neither send reached the server.
  EXPECT_EQ(ServerLog(1), std::vector<std::string>{"started args=/x show=7"});
}

TEST_F(DdeSend, QuitDuringTheWaitAbandonsItAndReachesTheCaller) {
  UseServer({{"CCMAIL_SERVER_NEVER", "1"}});
  Bridge bridge(folder_);
  ASSERT_TRUE(bridge.Loaded());
  EXPECT_EQ(SendWhileWaiting(bridge, nullptr, 500), 1);
  EXPECT_EQ(g_during.reentered, 1);
  MSG msg;
  // Taking the quit off the queue matters here as well: left there, it could abandon the send at
  // the end of this test.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 5u);
  // The wait is over: a new send connects once cc:Mail answers.
  EXPECT_EQ(ServerLog(1), std::vector<std::string>{"started args=/x show=7"});
  // Removes the first server's start line. UseServer() then drops CCMAIL_SERVER_NEVER, so the
  // server started by the next send does answer.
  DeleteFileA(log_.c_str());
  UseServer();
  EXPECT_EQ(bridge.Send(kCcMail, Paths(1)), 0);
}

TEST_F(DdeSend, LaunchMailStartsTheMailPrograms) {
  UseServer({{"CCMAIL_SERVER_NEVER", "1"}});
  Bridge bridge(folder_);
  ASSERT_TRUE(bridge.Loaded());
  // LaunchMail reports the other way round from Send: 1 when a program was started, 0 when not.
  EXPECT_EQ(bridge.LaunchMail(kCcMail), 1);
  EXPECT_EQ(ServerLog(1), std::vector<std::string>{"started args=/x show=7"});
  winIni_.Set("LotusMail", "program", "");
  EXPECT_EQ(bridge.LaunchMail(kCcMail), 0);

  // Microsoft Mail is msmail.exe in the Windows folder.
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  std::string msmail = testkit::JoinPath(windows, "msmail.exe");
  // Needs a Windows folder with no msmail.exe in it; the copy made below is deleted again before
  // the test ends.
  EXPECT_EQ(bridge.LaunchMail(mailbridge::kSimpleMapi), 0) << "not installed";
  std::string runLog = testkit::JoinPath(folder_, "msmail.log");
  ScopedEnv logEnv("CWMAIL_DOUBLE_LOG", runLog);
  // The helper's double stands in for Microsoft Mail, as it logs its own path and arguments.
  ASSERT_TRUE(CopyFileA(bridgetest::DoublePath("CWMAIL.EXE").c_str(), msmail.c_str(), FALSE));
  EXPECT_EQ(bridge.LaunchMail(mailbridge::kSimpleMapi), 1);
  testkit::WaitFor([&] { return !bridgetest::ReadLines(runLog).empty(); }, 60000, "the mail program's run");
  // Windows refuses to delete the file of a running program, so the first delete that works shows
  // that the program has ended, and it cleans up as well.
  testkit::WaitFor([&] { return DeleteFileA(msmail.c_str()) != FALSE; }, 60000, "the mail program to end");
  EXPECT_FALSE(testkit::FileExists(msmail));
  auto lines = bridgetest::ReadLines(runLog);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("run exe=" + msmail + " args= cwd=", 0), 0u) << lines[0];
}

}  // namespace
