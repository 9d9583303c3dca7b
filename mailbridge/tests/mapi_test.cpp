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

const char kLogon[] =
    "MAPILogon dll=MAPI32.DLL ui=0 profile=(null) password=(null) flags=3 reserved=0 result=0 "
    "session=1";

std::string SendLine(const char* dll, const std::string& paths, int result = 0) {
  return std::string("MAPISendDocuments dll=") + dll + " ui=0 delimiter=\"^\" paths=\"" + paths +
         "\" names=(null) reserved=0 result=" + std::to_string(result);
}

std::string LogoffLine(const char* dll, int session, int result = 0) {
  return std::string("MAPILogoff dll=") + dll + " session=" + std::to_string(session) +
         " ui=0 flags=0 reserved=0 result=" + std::to_string(result);
}

bool Loaded(const char* module) { return GetModuleHandleA(module) != nullptr; }

class MapiSend : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = bridgetest::CaseFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    log_ = testkit::JoinPath(folder_, "mapi.log");
    env_.emplace_back(new ScopedEnv("MAPI_DOUBLE_LOG", log_));
  }
  std::vector<std::string> Log() const { return bridgetest::ReadLines(log_); }
  void Script(const char* name, const char* value) { env_.emplace_back(new ScopedEnv(name, value)); }
  // A stand-in Eudora folder with its program file and the MAPI double as its library.
  std::string MakeEudora(bool withLibrary) {
    std::string eudora = testkit::JoinPath(folder_, "Eudora");
    CreateDirectoryA(eudora.c_str(), nullptr);
    testkit::WriteFile(testkit::JoinPath(eudora, "Eudora.exe"), "MZ");
    if (withLibrary) {
      EXPECT_TRUE(bridgetest::CopyInto(bridgetest::DoublePath("MAPI32.DLL"), eudora, "eumapi32.dll"));
    }
    return testkit::JoinPath(eudora, "Eudora.exe");
  }

  std::string folder_, log_;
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
    EXPECT_EQ(bridge.Terminate(kSimpleMapi), 1);
    EXPECT_FALSE(Loaded("MAPI32.DLL"));
    EXPECT_EQ(bridge.Terminate(kSimpleMapi), 0) << "nothing left to terminate";
  }
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       kLogon,
                       SendLine("MAPI32.DLL", "C:\\OUT\\CARD.EXE^C:\\OUT\\NOTE.TXT"),
                       SendLine("MAPI32.DLL", "C:\\OUT\\SECOND.EXE"),
                       LogoffLine("MAPI32.DLL", 1),
                   }));
}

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
  EXPECT_EQ(bridge.Send(kSimpleMapi, "C:\\A.TXT"), 2);
  EXPECT_EQ(Log().back(), SendLine("MAPI32.DLL", "C:\\A.TXT", 2));
}

TEST_F(MapiSend, FailedLogoffLeavesNoStaleSession) {
  Bridge bridge(folder_);
  ASSERT_TRUE(bridge.Loaded());
  ASSERT_EQ(bridge.Send(kSimpleMapi, "C:\\A.TXT"), 0);
  {
    ScopedEnv fail("MAPI_DOUBLE_LOGOFF", "fail");
    EXPECT_EQ(bridge.Terminate(kSimpleMapi), 0);
  }
  EXPECT_FALSE(Loaded("MAPI32.DLL"));
  // A fresh library gets a fresh logon, and Terminate logs that session off.
  ASSERT_EQ(bridge.Send(kSimpleMapi, "C:\\B.TXT"), 0);
  EXPECT_EQ(bridge.Terminate(kSimpleMapi), 1);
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
  EXPECT_EQ(bridge.Terminate(mailbridge::kCcMail), 1);
  EXPECT_EQ(bridge.Terminate(3), 0);
  EXPECT_EQ(bridge.Terminate(kEudora), 0);
  EXPECT_EQ(bridge.Send(3, "C:\\A.TXT"), 1);
  EXPECT_EQ(bridge.Send(0, "C:\\A.TXT"), 1);
  EXPECT_EQ(bridge.Send(255, "C:\\A.TXT"), 1);
  EXPECT_EQ(bridge.LaunchMail(4), 0);
  EXPECT_FALSE(Loaded("MAPI32.DLL"));
  EXPECT_TRUE(Log().empty());
}

TEST_F(MapiSend, LoadMapiBindsOnlyACompleteLibrary) {
  Bridge bridge(folder_);
  ASSERT_TRUE(bridge.Loaded());
  EXPECT_EQ(bridge.LoadMapi("NOSUCH.DLL", "NOSUCH32.DLL"), 0);
  EXPECT_EQ(bridge.LoadMapi("MAPI.DLL", ""), 0);
  EXPECT_EQ(bridge.LoadMapi("MAPI.DLL", nullptr), 0);
  EXPECT_EQ(bridge.LoadMapi("", "comdlg32.dll"), 0) << "a library without the MAPI functions";
  EXPECT_EQ(bridge.LoadMapi("MAPI.DLL", "MAPI32.DLL"), 1);
  EXPECT_TRUE(Loaded("MAPI32.DLL"));
  EXPECT_EQ(bridge.Terminate(kSimpleMapi), 1) << "loaded, never logged on";
  EXPECT_FALSE(Loaded("MAPI32.DLL"));
  EXPECT_TRUE(Log().empty());
}

TEST_F(MapiSend, EudoraSendsThroughTheLibraryInItsProgramFolder) {
  std::string program = MakeEudora(true);
  bridgetest::EudoraInstall eudora(program);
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
    bridgetest::EudoraInstall bare("Eudora.exe");
    EXPECT_EQ(bridge.Send(kEudora, "C:\\A.TXT"), 1) << "no folder to load the library from";
    SetCurrentDirectoryA(current);
  }
  EXPECT_TRUE(Log().empty());
}

}  // namespace
