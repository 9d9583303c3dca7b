// The presence mask over stand-in installs of each mail system, and the hidden
// window the bridge keeps while it is loaded.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "bridge_fixture.h"
#include "testkit.h"

namespace {

using bridgetest::Bridge;
using bridgetest::Build;

enum class File { kNone, kPresent, kMissing };

struct DetectCase {
  const char* name;
  const char* mapi;         // WIN.INI [Mail] MAPI, nullptr: not set
  File eudora;              // App Paths entry naming a present or missing program
  const char* application;  // WIN.INI [LotusMail] Application, nullptr: not set
  File lotusProgram;        // WIN.INI [LotusMail] program (with arguments after a blank)
  bool frameWindow;         // a cc:Mail main window is open
  const char* helper;       // what CWMAIL.EXE /e says; nullptr: no helper
  int mask;
  int mapiMailMask;         // what the second build says
  bool probed;              // the main build started the helper with "/e"
  bool brokenMapi = false;  // MAPI32.DLL is there but fails to load
};

// The second build never asks the helper, tests no "notes", knows no Eudora and
// wants a MAPI32.DLL that loads.
const DetectCase kCases[] = {
    {"nothing", nullptr, File::kNone, nullptr, File::kNone, false, "1", 0, 0, false},
    {"mapi", "1", File::kNone, nullptr, File::kNone, false, nullptr, 2, 2, false},
    {"mapi_other_value", "7", File::kNone, nullptr, File::kNone, false, nullptr, 2, 2, false},
    {"mapi_off", "0", File::kNone, nullptr, File::kNone, false, nullptr, 0, 0, false},
    {"mapi_library_broken", "1", File::kNone, nullptr, File::kNone, false, nullptr, 2, 0, false, true},
    {"eudora", nullptr, File::kPresent, nullptr, File::kNone, false, nullptr, 4, 0, false},
    {"eudora_program_missing", nullptr, File::kMissing, nullptr, File::kNone, false, nullptr, 0, 0, false},
    {"ccmail", nullptr, File::kNone, nullptr, File::kPresent, false, "1", 1, 1, true},
    {"ccmail_helper_says_no", nullptr, File::kNone, nullptr, File::kPresent, false, "0", 0, 1, true},
    {"ccmail_without_helper", nullptr, File::kNone, nullptr, File::kPresent, false, nullptr, 0, 1, false},
    {"ccmail_program_missing", nullptr, File::kNone, nullptr, File::kMissing, false, "1", 0, 0, false},
    {"notes", nullptr, File::kNone, "NoTeS", File::kPresent, false, "1", 0, 1, false},
    {"other_application", nullptr, File::kNone, "cc:Mail", File::kPresent, false, "1", 1, 1, true},
    {"frame_window_open", nullptr, File::kNone, nullptr, File::kNone, true, "1", 1, 1, true},
    {"frame_window_with_notes", nullptr, File::kNone, "notes", File::kNone, true, "1", 1, 1, true},
    {"all", "1", File::kPresent, nullptr, File::kPresent, false, "1", 7, 3, true},
};

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(hwnd, msg, wp, lp);
}

void CheckDetection(const DetectCase& item, Build build) {
  bool mapiMail = build == Build::kMapiMail;
  std::string folder =
      bridgetest::CaseFolder(std::string(mapiMail ? "detect_mapimail_" : "detect_") + item.name);
  std::string log = testkit::JoinPath(folder, "cwmail.log");
  bridgetest::ScopedEnv logEnv("CWMAIL_DOUBLE_LOG", log);
  bridgetest::ScopedEnv existEnv("CWMAIL_DOUBLE_EXIST", item.helper ? item.helper : "1");
  bridgetest::ScopedEnv loadEnv("MAPI_DOUBLE_LOAD", item.brokenMapi ? "refuse" : "");
  bridgetest::WinIni winIni;
  // Wine's own WIN.INI says MAPI=1.
  if (item.mapi) winIni.Set("Mail", "MAPI", item.mapi);
  else winIni.Remove("Mail", "MAPI");
  if (item.application) winIni.Set("LotusMail", "Application", item.application);
  std::string present = testkit::JoinPath(folder, "WMAIL.EXE");
  testkit::WriteFile(present, "MZ");
  std::string missing = testkit::JoinPath(folder, "GONE.EXE");
  if (item.lotusProgram != File::kNone)
    winIni.Set("LotusMail", "program",
               (item.lotusProgram == File::kPresent ? present : missing) + " /min /x");
  std::unique_ptr<bridgetest::EudoraInstall> eudora;
  if (item.eudora != File::kNone)
    eudora.reset(new bridgetest::EudoraInstall(item.eudora == File::kPresent ? present : missing));
  if (item.helper) {
    ASSERT_TRUE(bridgetest::CopyInto(bridgetest::DoublePath("CWMAIL.EXE"), folder, "CWMAIL.EXE"));
  }
  HWND frame = nullptr;
  if (item.frameWindow) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = FrameProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "wmFrame";
    RegisterClassA(&windowClass);
    frame = CreateWindowA("wmFrame", "cc:Mail", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                          nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(frame, nullptr);
  }
  // A MAPI library already in the process would be handed out without loading.
  ASSERT_EQ(GetModuleHandleA("MAPI32.DLL"), nullptr);

  Bridge bridge(folder, build);
  ASSERT_TRUE(bridge.Loaded());
  EXPECT_EQ(bridge.IsMailSystemExist(), mapiMail ? item.mapiMailMask : item.mask);
  EXPECT_EQ(GetModuleHandleA("MAPI32.DLL"), nullptr) << "the presence test keeps no library";
  if (frame) DestroyWindow(frame);

  auto lines = bridgetest::ReadLines(log);
  if (item.probed && !mapiMail) {
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("run exe=" + bridge.File("CWMAIL.EXE") + " args=/e cwd=", 0), 0u)
        << lines[0];
    // The probe's answer stays for whoever looks next.
    EXPECT_EQ(bridgetest::IniValue(bridge.File("CWMAIL.TXT"), "Mail", "IsCCMailExist"),
              item.helper);
  } else {
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(testkit::FileExists(bridge.File("CWMAIL.TXT")));
  }
}

TEST(Detection, PresenceMaskOverStandInInstalls) {
  for (const DetectCase& item : kCases) {
    SCOPED_TRACE(item.name);
    CheckDetection(item, Build::kMain);
  }
}

TEST(Detection, SecondBuildPresenceMaskOverTheSameInstalls) {
  for (const DetectCase& item : kCases) {
    SCOPED_TRACE(item.name);
    CheckDetection(item, Build::kMapiMail);
  }
}

TEST(Detection, TheHiddenWindowLivesAsLongAsTheBridge) {
  std::string folder = bridgetest::CaseFolder("hidden_window");
  {
    Bridge bridge(folder);
    ASSERT_TRUE(bridge.Loaded());
    HWND hidden = FindWindowA("Ovexmail", nullptr);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_EQ(GetParent(hidden), nullptr);
    DWORD pid = 0;
    GetWindowThreadProcessId(hidden, &pid);
    EXPECT_EQ(pid, GetCurrentProcessId());
  }
  EXPECT_EQ(FindWindowA("Ovexmail", nullptr), nullptr);
  // A second load registers the class again.
  Bridge again(folder);
  EXPECT_TRUE(again.Loaded());
  EXPECT_NE(FindWindowA("Ovexmail", nullptr), nullptr);
}

}  // namespace
