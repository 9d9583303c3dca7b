// Sending through Simple MAPI and Eudora's library, against the recording MAPI
// double: MAPI32.DLL beside this program (WINEDLLOVERRIDES=mapi32=n) and
// eumapi32.dll in a stand-in Eudora folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge_fixture.h"
#include "testkit.h"

namespace {

using bridgetest::Bridge;
using bridgetest::ScopedEnv;
using mailbridge::kEudora;
using mailbridge::kNothingSent;
using mailbridge::kSimpleMapi;

// The log is compared as whole strings, so a change to any argument of the logon call fails the
// tests that use this line. A library that was unloaded and loaded again starts over at session=1,
// so the same line also serves for a second logon.
const char kLogon[] =
    "MAPILogon dll=MAPI32.DLL ui=0 profile=(null) password=(null) flags=3 reserved=0 result=0 "
    "session=1";

// `paths` is the list as the library receives it, with the blanks already turned into carets.
// `result` is what the double was scripted to answer, for example 2 for a refused send.
std::string SendLine(const char* dll, const std::string& paths, int result = 0) {
  return std::string("MAPISendDocuments dll=") + dll + " ui=0 delimiter=\"^\" paths=\"" + paths +
         "\" names=(null) reserved=0 result=" + std::to_string(result);
}

// Expected line for the end of a session; a scripted logoff failure is logged too, with its
// non-zero result.
std::string LogoffLine(const char* dll, int session, int result = 0) {
  return std::string("MAPILogoff dll=") + dll + " session=" + std::to_string(session) +
         " ui=0 flags=0 reserved=0 result=" + std::to_string(result);
}

// GetModuleHandleA adds no reference, so asking cannot itself keep a library in the process. A
// full path tells apart two copies that a bare file name could confuse.
bool Loaded(const char* module) { return GetModuleHandleA(module) != nullptr; }

// Gives each test its own folder and log. The bridge under test is a local of the test body, so it
// unloads before the fixture's variables go, and whatever the double logs during unloading still
// reaches the test's log.
class MapiSend : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = bridgetest::CaseFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    log_ = testkit::JoinPath(folder_, "mapi.log");
    env_.emplace_back(new ScopedEnv("MAPI_DOUBLE_LOG", log_));
  }
  // Reads the file anew on each call, so the answer holds the lines written up to that moment;
  // where it is called in a test matters.
  std::vector<std::string> Log() const { return bridgetest::ReadLines(log_); }
  // The value holds for the rest of the test. Tests that want it for a single call put a ScopedEnv
  // in a block of their own instead.
  void Script(const char* name, const char* value) { env_.emplace_back(new ScopedEnv(name, value)); }
  // A stand-in Eudora folder with its program file and the MAPI double as its library.
  std::string MakeEudora(bool withLibrary) {
    std::string eudora = testkit::JoinPath(folder_, "Eudora");
    CreateDirectoryA(eudora.c_str(), nullptr);
    // Two bytes are enough because the program is never started here: only its path counts, as the
    // App Paths entry that leads to the library's folder.
    testkit::WriteFile(testkit::JoinPath(eudora, "Eudora.exe"), "MZ");
    if (withLibrary) {
      // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and cannot
      // stand in a function that returns a string.
      EXPECT_TRUE(bridgetest::CopyInto(bridgetest::DoublePath("MAPI32.DLL"), eudora, "eumapi32.dll"));
    }
    return testkit::JoinPath(eudora, "Eudora.exe");
  }

  std::string folder_, log_;
  // Held by pointer so that growth of the vector moves only the pointers and no scope ends early.
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

TEST_F(MapiSend, LogsOnOnceSendsWithCaretsAndLogsOffAtTerminate) {
  {
    Bridge bridge(folder_);
    ASSERT_TRUE(bridge.Loaded());
    std::string changed;
    EXPECT_EQ(bridge.Send(kSimpleMapi, "C:\\OUT\\CARD.EXE C:\\OUT\\NOTE.TXT", &changed), 0);
    EXPECT_EQ(changed, "C:\\OUT\\CARD.EXE^C:\\OUT\\NOTE.TXT") << "the caller's buffer is changed";
    EXPECT_TRUE(Loaded("MAPI32.DLL")) << "kept from the first send";
    // The second send reuses the session: no second logon interface.
    EXPECT_EQ(bridge.MsMailSend("C:\\OUT\\SECOND.EXE"), 0);
    // Terminate answers 1 when it had a library to let go; it logs the session off and then
    // unloads, so the second call finds nothing and answers 0.
    EXPECT_EQ(bridge.Terminate(kSimpleMapi), 1);
    EXPECT_FALSE(Loaded("MAPI32.DLL"));
    EXPECT_EQ(bridge.Terminate(kSimpleMapi), 0) << "nothing left to terminate";
  }
  // Read after the bridge is gone, so a second logoff during unloading would show up as an extra
  // line.
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       kLogon,
                       SendLine("MAPI32.DLL", "C:\\OUT\\CARD.EXE^C:\\OUT\\NOTE.TXT"),
                       SendLine("MAPI32.DLL", "C:\\OUT\\SECOND.EXE"),
                       LogoffLine("MAPI32.DLL", 1),
                   }));
}

// From the second character on, each blank becomes one caret. Two blanks give "^^", a leading
// blank stays a blank, and carets already present pass through. An empty list is still handed to
// the library, and its result is returned.
TEST_F(MapiSend, BlanksAfterTheFirstCharacterBecomeCarets) {
  const struct {
    const char* list;
    const char* sent;
  } cases[] = {
      {"C:\\A.TXT", "C:\\A.TXT"},
      {"C:\\A.TXT C:\\B.TXT C:\\C.TXT", "C:\\A.TXT^C:\\B.TXT^C:\\C.TXT"},
      {" C:\\A.TXT", " C:\\A.TXT"},
      {"C:\\A.TXT  C:\\B.TXT", "C:\\A.TXT^^C:\\B.TXT"},
      {"C:\\A.TXT^C:\\B.TXT", "C:\\A.TXT^C:\\B.TXT"},
      {"", ""},
  };
  Bridge bridge(folder_);
  ASSERT_TRUE(bridge.Loaded());
  // One bridge serves all the cases, so there is a single logon, followed by one send line for
  // each case.
  std::vector<std::string> expected = {kLogon};
  for (const auto& item : cases) {
    std::string changed;
    EXPECT_EQ(bridge.Send(kSimpleMapi, item.list, &changed), 0) << item.list;
    EXPECT_EQ(changed, item.sent);
    expected.push_back(SendLine("MAPI32.DLL", item.sent));
  }
  EXPECT_EQ(Log(), expected);
}

TEST_F(MapiSend, CancelledOrFailedLogonSendsNothingAndHoldsNoSession) {
  Bridge bridge(folder_);
  ASSERT_TRUE(bridge.Loaded());
  {
    // The block limits the scripted answer to one send. The double logs result 1 for a cancel and
    // 3 for a failure, but the main build answers kNothingSent to both, so its caller cannot tell
    // them apart.
    ScopedEnv cancel("MAPI_DOUBLE_LOGON", "cancel");
    EXPECT_EQ(bridge.Send(kSimpleMapi, "C:\\A.TXT"), kNothingSent);
  }
  {
    ScopedEnv fail("MAPI_DOUBLE_LOGON", "fail");
    EXPECT_EQ(bridge.Send(kSimpleMapi, "C:\\A.TXT"), kNothingSent);
  }
  EXPECT_EQ(bridge.Send(kSimpleMapi, "C:\\A.TXT"), 0) << "logs on again";
  const char* logonFailed =
      "MAPILogon dll=MAPI32.DLL ui=0 profile=(null) password=(null) flags=3 reserved=0 result=";
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       std::string(logonFailed) + "1 session=0",
                       std::string(logonFailed) + "3 session=0",
                       kLogon,
                       SendLine("MAPI32.DLL", "C:\\A.TXT"),
                   }));
}

TEST_F(MapiSend, SendFailureGivesTheMapiResult) {
  Script("MAPI_DOUBLE_SEND", "2");
  Bridge bridge(folder_);
  ASSERT_TRUE(bridge.Loaded());
  // The main build passes the library's own send result on unchanged; the second build turns the
  // same refusal into 0.
  EXPECT_EQ(bridge.Send(kSimpleMapi, "C:\\A.TXT"), 2);
  EXPECT_EQ(Log().back(), SendLine("MAPI32.DLL", "C:\\A.TXT", 2));
}

TEST_F(MapiSend, FailedLogoffLeavesNoStaleSession) {
  Bridge bridge(folder_);
  ASSERT_TRUE(bridge.Loaded());
  ASSERT_EQ(bridge.Send(kSimpleMapi, "C:\\A.TXT"), 0);
  {
    ScopedEnv fail("MAPI_DOUBLE_LOGOFF", "fail");
    // The answer is 0 because the logoff failed, yet the library is unloaded all the same. Keeping
    // the old session number would make the next send skip its logon in a freshly loaded library.
    EXPECT_EQ(bridge.Terminate(kSimpleMapi), 0);
  }
  EXPECT_FALSE(Loaded("MAPI32.DLL"));
  // A fresh library gets a fresh logon, and Terminate logs that session off.
  ASSERT_EQ(bridge.Send(kSimpleMapi, "C:\\B.TXT"), 0);
  EXPECT_EQ(bridge.Terminate(kSimpleMapi), 1);
  // Both sessions are number 1, so the order of the lines, not the number, shows that a new logon
  // came between them.
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       kLogon,
                       SendLine("MAPI32.DLL", "C:\\A.TXT"),
                       LogoffLine("MAPI32.DLL", 1, 2),
                       kLogon,
                       SendLine("MAPI32.DLL", "C:\\B.TXT"),
                       LogoffLine("MAPI32.DLL", 1),
                   }));
}

TEST_F(MapiSend, TypesWithoutMapiLeaveItAlone) {
  Bridge bridge(folder_);
  ASSERT_TRUE(bridge.Loaded());
  // cc:Mail answers 1 even though nothing was sent, while types the bridge does not handle answer
  // 0.
  EXPECT_EQ(bridge.Terminate(mailbridge::kCcMail), 1);
  EXPECT_EQ(bridge.Terminate(3), 0);
  EXPECT_EQ(bridge.Terminate(kEudora), 0);
  // For Send the main build answers 1 to an unknown type, which here means failure; the second
  // build answers 0 to the same types.
  EXPECT_EQ(bridge.Send(3, "C:\\A.TXT"), 1);
  EXPECT_EQ(bridge.Send(0, "C:\\A.TXT"), 1);
  EXPECT_EQ(bridge.Send(255, "C:\\A.TXT"), 1);
  EXPECT_EQ(bridge.LaunchMail(4), 0);
  EXPECT_FALSE(Loaded("MAPI32.DLL"));
  EXPECT_TRUE(Log().empty());
}

// The 32-bit name, the second argument, decides the outcome. An empty, null or unknown name fails,
// and so does comdlg32.dll, which exists but lacks the needed functions.
TEST_F(MapiSend, LoadMapiBindsOnlyACompleteLibrary) {
  Bridge bridge(folder_);
  ASSERT_TRUE(bridge.Loaded());
  EXPECT_EQ(bridge.LoadMapi("NOSUCH.DLL", "NOSUCH32.DLL"), 0);
  EXPECT_EQ(bridge.LoadMapi("MAPI.DLL", ""), 0);
  EXPECT_EQ(bridge.LoadMapi("MAPI.DLL", nullptr), 0);
  EXPECT_EQ(bridge.LoadMapi("", "comdlg32.dll"), 0) << "a library without the MAPI functions";
  EXPECT_EQ(bridge.LoadMapi("MAPI.DLL", "MAPI32.DLL"), 1);
  EXPECT_TRUE(Loaded("MAPI32.DLL"));
  // Loading alone is enough for Terminate to answer 1. With no session open there is no logoff
  // call, so the log stays empty.
  EXPECT_EQ(bridge.Terminate(kSimpleMapi), 1) << "loaded, never logged on";
  EXPECT_FALSE(Loaded("MAPI32.DLL"));
  EXPECT_TRUE(Log().empty());
}

TEST_F(MapiSend, EudoraSendsThroughTheLibraryInItsProgramFolder) {
  std::string program = MakeEudora(true);
  bridgetest::EudoraInstall eudora(program);
  // Checked by full path, so that only the copy beside the registered program counts.
  std::string library = testkit::JoinPath(folder_, "Eudora\\eumapi32.dll");
  {
    Bridge bridge(folder_);
    ASSERT_TRUE(bridge.Loaded());
    EXPECT_EQ(bridge.Send(kEudora, "C:\\OUT\\CARD.EXE"), 0);
    EXPECT_TRUE(Loaded(library.c_str()));
    EXPECT_FALSE(Loaded("MAPI32.DLL"));
    EXPECT_EQ(bridge.Terminate(kEudora), 1);
    EXPECT_FALSE(Loaded(library.c_str()));
  }
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "MAPILogon dll=eumapi32.dll ui=0 profile=(null) password=(null) flags=3 "
                       "reserved=0 result=0 session=1",
                       SendLine("eumapi32.dll", "C:\\OUT\\CARD.EXE"),
                       LogoffLine("eumapi32.dll", 1),
                   }));
}

// Both types drive a library with the same functions, so a bridge that only asked whether some
// library was loaded would send Eudora's mail through MAPI32.DLL. Each change of type must log off
// and unload first.
TEST_F(MapiSend, EudoraNeverReusesTheMapiLibraryOfAnEarlierSend) {
  std::string program = MakeEudora(true);
  bridgetest::EudoraInstall eudora(program);
  Bridge bridge(folder_);
  ASSERT_TRUE(bridge.Loaded());
  ASSERT_EQ(bridge.Send(kSimpleMapi, "C:\\A.TXT"), 0);
  EXPECT_EQ(bridge.Send(kEudora, "C:\\B.TXT"), 0);
  EXPECT_FALSE(Loaded("MAPI32.DLL")) << "its session ended with it";
  EXPECT_EQ(bridge.Send(kSimpleMapi, "C:\\C.TXT"), 0);
  EXPECT_EQ(bridge.Terminate(kSimpleMapi), 1);
  std::vector<std::string> log = Log();
  // Three sessions of three lines each: logon, send, logoff. The logoff at index 2 comes before
  // the Eudora logon at index 3, which shows the old session ends first.
  ASSERT_EQ(log.size(), 9u);
  EXPECT_EQ(log[1], SendLine("MAPI32.DLL", "C:\\A.TXT"));
  EXPECT_EQ(log[2], LogoffLine("MAPI32.DLL", 1));
  EXPECT_EQ(log[3].rfind("MAPILogon dll=eumapi32.dll ", 0), 0u) << log[3];
  EXPECT_EQ(log[4], SendLine("eumapi32.dll", "C:\\B.TXT"));
  EXPECT_EQ(log[5], LogoffLine("eumapi32.dll", 1));
  EXPECT_EQ(log[6], kLogon);
  EXPECT_EQ(log[7], SendLine("MAPI32.DLL", "C:\\C.TXT"));
  EXPECT_EQ(log[8], LogoffLine("MAPI32.DLL", 1));
}

TEST_F(MapiSend, EudoraWithoutItsEntryOrItsLibrary) {
  Bridge bridge(folder_);
  ASSERT_TRUE(bridge.Loaded());
  // The two failures differ: without an App Paths entry the answer is kNothingSent, but an entry
  // whose folder lacks the library gives 1.
  EXPECT_EQ(bridge.Send(kEudora, "C:\\A.TXT"), kNothingSent) << "no App Paths entry";
  {
    bridgetest::EudoraInstall eudora(MakeEudora(false));
    EXPECT_EQ(bridge.Send(kEudora, "C:\\A.TXT"), 1) << "a missing library is a failure";
  }
  {
    // Not even from the current folder, which is the folder being mailed.
    ASSERT_TRUE(bridgetest::CopyInto(bridgetest::DoublePath("MAPI32.DLL"), folder_, "eumapi32.dll"));
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    SetCurrentDirectoryA(folder_.c_str());
    // The entry has no folder part. A plain load by name could find the eumapi32.dll just copied
    // into the current folder, so the bridge has to refuse before loading.
    bridgetest::EudoraInstall bare("Eudora.exe");
    EXPECT_EQ(bridge.Send(kEudora, "C:\\A.TXT"), 1) << "no folder to load the library from";
    // The current folder belongs to the whole process, so it is put back for later tests. The
    // check above is an EXPECT, so this line runs even when it fails.
    SetCurrentDirectoryA(current);
  }
  EXPECT_TRUE(Log().empty());
}

// The second build: mapiMail_SendFiles names its library, and its MAPI sends
// answer 1 when sent and 0 otherwise.

TEST_F(MapiSend, SecondBuildSendsThroughTheNamedLibrary) {
  std::string named = testkit::JoinPath(folder_, "named");
  CreateDirectoryA(named.c_str(), nullptr);
  // The copy gets another file name because the double logs the name it was loaded under, which
  // tells its lines from those of MAPI32.DLL.
  ASSERT_TRUE(bridgetest::CopyInto(bridgetest::DoublePath("MAPI32.DLL"), named, "MAPIX32.DLL"));
  std::string library = testkit::JoinPath(named, "MAPIX32.DLL");
  {
    Bridge bridge(folder_, bridgetest::Build::kMapiMail);
    ASSERT_TRUE(bridge.Loaded());
    std::string changed;
    // The 32-bit name comes before the 16-bit one here, the reverse of LoadMapi.
    EXPECT_EQ(bridge.MapiMailSend("C:\\OUT\\CARD.EXE C:\\OUT\\NOTE.TXT", library.c_str(),
                                  "MAPIX.DLL", &changed),
              1);
    EXPECT_EQ(changed, "C:\\OUT\\CARD.EXE^C:\\OUT\\NOTE.TXT");
    EXPECT_TRUE(Loaded(library.c_str()));
    EXPECT_EQ(bridge.MapiMailSend("C:\\OUT\\SECOND.EXE", library.c_str(), nullptr), 1)
        << "the same library keeps its session";
    // Type 2 goes through the system's MAPI32.DLL: the named library goes first.
    EXPECT_EQ(bridge.Send(kSimpleMapi, "C:\\OUT\\THIRD.EXE"), 1);
    EXPECT_FALSE(Loaded(library.c_str()));
    // An unknown type must not disturb the MAPI session that is open; the next line checks that
    // its library is still loaded.
    EXPECT_EQ(bridge.Terminate(kEudora), 0) << "a type this build does not know";
    EXPECT_TRUE(Loaded("MAPI32.DLL"));
    EXPECT_EQ(bridge.Terminate(kSimpleMapi), 1);
    EXPECT_FALSE(Loaded("MAPI32.DLL"));
  }
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "MAPILogon dll=MAPIX32.DLL ui=0 profile=(null) password=(null) flags=3 "
                       "reserved=0 result=0 session=1",
                       SendLine("MAPIX32.DLL", "C:\\OUT\\CARD.EXE^C:\\OUT\\NOTE.TXT"),
                       SendLine("MAPIX32.DLL", "C:\\OUT\\SECOND.EXE"),
                       LogoffLine("MAPIX32.DLL", 1),
                       kLogon,
                       SendLine("MAPI32.DLL", "C:\\OUT\\THIRD.EXE"),
                       LogoffLine("MAPI32.DLL", 1),
                   }));
}

TEST_F(MapiSend, SecondBuildAnswersZeroWhenNothingWentOut) {
  const struct {
    const char* name;
    const char* logon;  // MAPI_DOUBLE_LOGON
    const char* send;   // MAPI_DOUBLE_SEND
    const char* library32;
    bool throughType2;  // MailSvr_SendFiles(2) rather than mapiMail_SendFiles
    const char* logged; // the start of the last line the double logged; nullptr: none
  } cases[] = {
      {"logon cancelled", "cancel", "", "MAPI32.DLL", false, "MAPILogon dll=MAPI32.DLL"},
      {"logon failed", "fail", "", "MAPI32.DLL", false, "MAPILogon dll=MAPI32.DLL"},
      {"logon cancelled, type 2", "cancel", "", nullptr, true, "MAPILogon dll=MAPI32.DLL"},
      {"send refused", "", "2", "MAPI32.DLL", false, "MAPISendDocuments dll=MAPI32.DLL"},
      {"send refused, type 2", "", "2", nullptr, true, "MAPISendDocuments dll=MAPI32.DLL"},
      {"no such library", "", "", "NOSUCH32.DLL", false, nullptr},
      {"no library named", "", "", "", false, nullptr},
      {"no library name", "", "", nullptr, false, nullptr},
      {"not a MAPI library", "", "", "comdlg32.dll", false, nullptr},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    // The cases share one log file. Without this, a case that expects no lines would see those of
    // the case before it.
    DeleteFileA(log_.c_str());
    ScopedEnv logon("MAPI_DOUBLE_LOGON", item.logon);
    ScopedEnv send("MAPI_DOUBLE_SEND", item.send);
    // Created after the scripted values and so destroyed before them: each case starts with no
    // session left from the last one.
    Bridge bridge(folder_, bridgetest::Build::kMapiMail);
    ASSERT_TRUE(bridge.Loaded());
    int result = item.throughType2 ? bridge.Send(kSimpleMapi, "C:\\A.TXT")
                                   : bridge.MapiMailSend("C:\\A.TXT", item.library32, "MAPI.DLL");
    EXPECT_EQ(result, 0);
    // Taken while the bridge is still loaded, so nothing logged during unloading can become the
    // last line.
    std::vector<std::string> log = Log();
    if (item.logged) {
      ASSERT_FALSE(log.empty());
      EXPECT_EQ(log.back().rfind(item.logged, 0), 0u) << log.back();
    } else {
      EXPECT_TRUE(log.empty());
    }
  }
  // A failed logon holds no session: the next send logs on again.
  Bridge bridge(folder_, bridgetest::Build::kMapiMail);
  ASSERT_TRUE(bridge.Loaded());
  {
    ScopedEnv cancel("MAPI_DOUBLE_LOGON", "cancel");
    ASSERT_EQ(bridge.MapiMailSend("C:\\A.TXT", "MAPI32.DLL", "MAPI.DLL"), 0);
  }
  // Drops the line of the cancelled logon, so the comparison below sees only the new logon and its
  // send.
  DeleteFileA(log_.c_str());
  EXPECT_EQ(bridge.MapiMailSend("C:\\B.TXT", "MAPI32.DLL", "MAPI.DLL"), 1);
  EXPECT_EQ(Log(), (std::vector<std::string>{kLogon, SendLine("MAPI32.DLL", "C:\\B.TXT")}));
}

TEST_F(MapiSend, SecondBuildKnowsOnlyCcMailAndMapi) {
  // The installation is complete, so a 0 for Eudora below comes from the build not knowing the
  // type and not from a missing entry or library.
  bridgetest::EudoraInstall eudora(MakeEudora(true));
  bridgetest::WinIni winIni;
  winIni.Set("MAIL", "SMI", "1");  // cc:Mail through the helper, read at load
  Bridge bridge(folder_, bridgetest::Build::kMapiMail);
  ASSERT_TRUE(bridge.Loaded());
  for (BYTE type : {BYTE(0), BYTE(3), kEudora, BYTE(8), BYTE(255)}) {
    // A BYTE would be printed as a character, so it is widened to show the number.
    SCOPED_TRACE(static_cast<int>(type));
    EXPECT_EQ(bridge.Send(type, "C:\\A.TXT"), 0);
    EXPECT_EQ(bridge.Terminate(type), 0);
  }
  EXPECT_EQ(bridge.Terminate(mailbridge::kCcMail), 1);
  // cc:Mail keeps the send results of the main build: a hand-off under way is 131.
  WritePrivateProfileStringA("Mail", "IsSMILaunched", "1", bridge.File("CW20.INI").c_str());
  // The flag written just above marks a hand-off as under way, so this send stops before it writes
  // CWMAIL.TXT.
  EXPECT_EQ(bridge.Send(mailbridge::kCcMail, "C:\\A.TXT"), kNothingSent);
  EXPECT_FALSE(testkit::FileExists(bridge.File("CWMAIL.TXT")));
  EXPECT_FALSE(Loaded("MAPI32.DLL"));
  EXPECT_TRUE(Log().empty()) << "Eudora's library was never touched";
}

}  // namespace
