// Parcelo under Wine without its dialogs: the "query" report, direct sending
// with "set" through the real builder and bridge to the MAPI and Netscape
// doubles, and the messages that end a bad command line. check_dispatch.py then
// reads the reports, the settings files and the packages.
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
using dispatchtest::RunProgram;
using testing::ElementsAre;

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

std::string ComposerArgs(const Case& item, const char* type) {
  return "/d " + Quoted(item.source) + " /s crevlo.exe /cmd card0001.htm /set " + type;
}

// Mail systems installed for a report: which are there decides each case.
struct QueryCase {
  const char* name;  // check_dispatch.py knows the expected report by this name
  const char* args;
  dispatchtest::Bridge bridge;
  const char* mapi;  // WIN.INI [Mail] MAPI
  bool ccMail, netscape, eudora, eudoraLibrary;
};

const QueryCase kQueryCases[] = {
    {"query_all", "/query", dispatchtest::kWithBridge, "1", true, true, true, true},
    {"query_none_then_bad_switch", "/QUERY /X /S", dispatchtest::kWithBridge, "0", false, false, false,
     false},
    {"query_eudora_without_library", "-query", dispatchtest::kWithBridge, "0", false, false, true, false},
    {"query_no_bridge", "/d missing /query", dispatchtest::kNoBridge, "1", true, true, false, false},
};

TEST(Query, ReportOverStandInInstalls) {
  for (const QueryCase& item : kQueryCases) {
    SCOPED_TRACE(item.name);
    Case test(item.name, item.bridge);
    dispatchtest::MailInstalls installs(test, item.mapi, item.ccMail, item.netscape, item.eudora,
                                        item.eudoraLibrary);
    dispatchtest::Run run = RunProgram(test, item.args);
    EXPECT_TRUE(run.ended) << run.failure;
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(run.dialogs.empty()) << run.dialogs.front().text;
    EXPECT_TRUE(testkit::FileExists(test.App("Parcelo.ini")));
    // The report needs no folder: nothing was validated.
    EXPECT_FALSE(testkit::FileExists(test.Temp("Parcelo.ini")));
  }
}

// The composer's road with "set 1": the package in TEMP, its short path to
// Simple MAPI through the bridge, the cc:Mail key reset beside the bridge.
TEST(DirectSend, ComposerFolderToSimpleMapi) {
  Case test("set1_composer");
  WritePrivateProfileStringA("Mail", "IsSMILaunched", "1", test.App("CW20.INI").c_str());
  dispatchtest::Run run = RunProgram(test, ComposerArgs(test, "1"));
  ASSERT_TRUE(run.ended) << run.failure;
  EXPECT_TRUE(run.dialogs.empty()) << run.dialogs.front().text;
  std::string package = test.Temp("crevlo.exe");
  ASSERT_TRUE(testkit::FileExists(package));
  EXPECT_EQ(bridgetest::IniValue(test.App("CW20.INI"), "Mail", "IsSMILaunched"), "0");
  std::vector<std::string> mapi = bridgetest::ReadLines(testkit::JoinPath(test.root, "mapi.log"));
  ASSERT_EQ(mapi.size(), 3u);
  EXPECT_EQ(mapi[0].rfind("MAPILogon dll=MAPI32.DLL", 0), 0u) << mapi[0];
  EXPECT_NE(mapi[1].find("paths=\"" + dispatchtest::ShortPath(package) + "\""), std::string::npos)
      << mapi[1];
  // The bridge was told to finish: it logs off.
  EXPECT_EQ(mapi[2].rfind("MAPILogoff", 0), 0u) << mapi[2];
}

// "set 5" only saves: no bridge is loaded (the broken one beside the program
// would show its message), the coordination key stays as it was.
TEST(DirectSend, SaveOnlyLoadsNoBridge) {
  Case test("set5_save_only", dispatchtest::kBrokenBridge);
  WritePrivateProfileStringA("Mail", "IsSMILaunched", "1", test.App("CW20.INI").c_str());
  dispatchtest::Run run = RunProgram(test, ComposerArgs(test, "5"));
  ASSERT_TRUE(run.ended) << run.failure;
  EXPECT_TRUE(run.dialogs.empty()) << run.dialogs.front().text;
  EXPECT_TRUE(testkit::FileExists(test.Temp("crevlo.exe")));
  EXPECT_EQ(bridgetest::IniValue(test.App("CW20.INI"), "Mail", "IsSMILaunched"), "1");
  EXPECT_FALSE(testkit::FileExists(testkit::JoinPath(test.root, "mapi.log")));
}

TEST(DirectSend, SingleFileAsItIsGoesByItsShortPath) {
  Case test("set1_original_file");
  std::string file = testkit::JoinPath(test.source, "a picture with blanks.jpg");
  testkit::WriteFile(file, "picture");
  dispatchtest::Run run = RunProgram(test, "/f " + Quoted(file) + " /original /set 1");
  ASSERT_TRUE(run.ended) << run.failure;
  EXPECT_TRUE(run.dialogs.empty()) << run.dialogs.front().text;
  std::vector<std::string> mapi = bridgetest::ReadLines(testkit::JoinPath(test.root, "mapi.log"));
  ASSERT_GE(mapi.size(), 2u);
  std::string shortPath = dispatchtest::ShortPath(file);
  EXPECT_EQ(shortPath.find(' '), std::string::npos) << shortPath;
  EXPECT_NE(mapi[1].find("paths=\"" + shortPath + "\""), std::string::npos) << mapi[1];
  EXPECT_FALSE(testkit::FileExists(test.Temp("CLICKME.EXE")));
}

TEST(DirectSend, NetscapeComposeWithTheShortPath) {
  Case test("set3_netscape");
  std::string netscapeFolder = testkit::JoinPath(test.root, "Netscape Communicator");
  CreateDirectoryA(netscapeFolder.c_str(), nullptr);
  ASSERT_TRUE(bridgetest::CopyInto(bridgetest::DoublePath("Netscape.exe"), netscapeFolder, "Netscape.exe"));
  dispatchtest::AppPathsEntry entry("Netscape.exe", testkit::JoinPath(netscapeFolder, "Netscape.exe"));
  std::string log = testkit::JoinPath(test.root, "netscape.log");
  bridgetest::ScopedEnv logEnv("NETSCAPE_DOUBLE_LOG", log);
  std::string file = testkit::JoinPath(test.source, "card0001.htm");
  dispatchtest::Run run = RunProgram(test, "/f " + Quoted(file) + " /set 3");
  ASSERT_TRUE(run.ended) << run.failure;
  EXPECT_TRUE(run.dialogs.empty()) << run.dialogs.front().text;
  std::string package = test.Temp("CLICKME.EXE");
  ASSERT_TRUE(testkit::FileExists(package));
  testkit::WaitFor([&] { return !bridgetest::ReadLines(log).empty(); }, 60000, "the mail program's log");
  EXPECT_THAT(bridgetest::ReadLines(log),
              ElementsAre("run args=-compose -" + dispatchtest::ShortPath(package)));
}

// Failures that end a send, each with its message.
struct FailureCase {
  const char* name;
  dispatchtest::Bridge bridge;
  const char* mapiLogon;  // how the MAPI logon goes
  const char* mapiSend;   // what MAPISendDocuments returns
  bool missingOutputFolder;
  bool missingTemp;       // the temporary folder (where the settings go) is gone
  const char* type;
  std::vector<std::string> messages;
};

TEST(DirectSend, FailedHandOversShowTheirMessage) {
  const FailureCase cases[] = {
      // The bridge is gone: the user learns that nothing was sent.
      {"set1_no_bridge", dispatchtest::kNoBridge, "ok", "0", false, false, "1",
       {"File not found : Ketrix32.dll "}},
      {"set1_mapi_fails", dispatchtest::kWithBridge, "ok", "2", false, false, "1",
       {"Could not launch Microsoft Mail !!"}},
      // A cancelled logon sends nothing, and the user who cancelled is told nothing.
      {"set1_logon_cancelled", dispatchtest::kWithBridge, "cancel", "0", false, false, "1", {}},
      {"set2_no_ccmail", dispatchtest::kWithBridge, "ok", "0", false, false, "2",
       {"Could not launch cc::Mail !!"}},
      {"set3_no_netscape", dispatchtest::kWithBridge, "ok", "0", false, false, "3",
       {"Could not launch Netscape Mail !!"}},
      {"set1_cannot_write", dispatchtest::kWithBridge, "ok", "0", true, false, "1",
       {"Could not write file:%s !!"}},
      // Without its settings the builder has nothing to pack: no hand-over of a missing package.
      {"set1_no_settings", dispatchtest::kWithBridge, "ok", "0", false, true, "1",
       {"Could not write file:%t !!"}},
  };
  bridgetest::WinIni winIni;
  winIni.Remove("LotusMail", "program");
  winIni.Remove("MAIL", "SMI");
  for (const FailureCase& item : cases) {
    SCOPED_TRACE(item.name);
    Case test(item.name, item.bridge);
    bridgetest::ScopedEnv logon("MAPI_DOUBLE_LOGON", item.mapiLogon);
    bridgetest::ScopedEnv send("MAPI_DOUBLE_SEND", item.mapiSend);
    std::string package = testkit::JoinPath(test.root, "gone\\card.exe");
    std::string args = "/d " + Quoted(test.source) + " /set " + item.type;
    if (item.missingOutputFolder) args += " /s " + Quoted(package);
    if (item.missingTemp) {
      args += " /s " + Quoted(testkit::JoinPath(test.root, "card.exe"));
      RemoveDirectoryA(test.temp.c_str());
    }
    std::vector<std::string> messages = item.messages;
    for (std::string& message : messages) {
      size_t placeholder = message.find("%s");
      if (placeholder != std::string::npos) message.replace(placeholder, 2, package);
      placeholder = message.find("%t");
      if (placeholder != std::string::npos) message.replace(placeholder, 2, test.Temp("Parcelo.ini"));
    }
    dispatchtest::Run run = RunProgram(test, args);
    ASSERT_TRUE(run.ended) << run.failure;
    EXPECT_EQ(run.Texts(), messages);
    if (item.missingTemp) {
      EXPECT_FALSE(testkit::FileExists(testkit::JoinPath(test.root, "mapi.log")));
    }
  }
}

TEST(CommandLine, BadArgumentsEndWithTheirMessage) {
  Case test("bad_arguments");
  std::string missingFolder = testkit::JoinPath(test.root, "no such folder");
  std::string missingFile = testkit::JoinPath(test.source, "gone.htm");
  const struct {
    std::string args;
    std::string message;
  } cases[] = {
      {"/S crevlo.exe", "Parameter incorrect"},
      {"/d " + Quoted(test.source) + " /set card", "Parameter incorrect"},
      {"/d " + Quoted(missingFolder) + " /f " + Quoted(missingFile),
       "Directory : " + missingFolder + " not exist!"},
      {"/f " + Quoted(missingFile), "File : " + missingFile + " not exist!"},
      {"/set 3", "The specified file or path is not exist !!"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.args);
    dispatchtest::Run run = RunProgram(test, item.args);
    ASSERT_TRUE(run.ended) << run.failure;
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_THAT(run.Texts(), ElementsAre(item.message));
    EXPECT_FALSE(testkit::FileExists(test.Temp("Parcelo.ini")));
  }
}

}  // namespace
