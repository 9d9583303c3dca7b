// The scanning library end to end under Wine: a host program loads TQ.dll and works
// a session against Wine's source manager with our test source (or a scripted
// manager where Wine's cannot fail as needed), with the trace viewer stand-in
// receiving the trace. Every test puts the prefix into the state it needs.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testkit.h"
#include "twain/twain_types.h"

namespace {

std::string WindowsDir() {
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  return windows;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& wanted) {
  for (const std::string& line : lines)
    if (line.find(wanted) != std::string::npos) return true;
  return false;
}

// A trace line without its source line number: "Trace TQ_1: [TQ] Coming ...".
std::string WithoutLineNumber(const std::string& line) {
  static const std::regex number("^(Trace|Warning|Fatal) (\\S+) \\d+: \\[TQ\\] ");
  return std::regex_replace(line, number, "$1 $2: [TQ] ");
}

enum class Manager { kWine, kScripted, kNoEntry, kMissing };

class TqSession : public ::testing::Test {
 protected:
  void SetUp() override {
    TakeManagerFromTheWindowsFolder();
    UseManager(Manager::kWine);
    WriteProfileStringA("Twain", "DesireDS", nullptr);
    SetSwitches("1", "1");
    InstallSource("");
  }
  void TearDown() override {
    if (viewer_.Running()) {
      viewer_.CloseWindows();
      viewer_.WaitForExit(5000);
    }
    UseManager(Manager::kWine);
    DeleteFileA((WindowsDir() + "\\twainmgr.ini").c_str());
    WriteProfileStringA("Twain", "DesireDS", nullptr);
  }

  // Wine would take its own TWAIN_32.DLL in place of whichever file lies in the
  // Windows folder; the host takes that file, as on Windows (Wine's copy there still
  // stands for Wine's own).
  static void TakeManagerFromTheWindowsFolder() {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\tq_host.exe\\DllOverrides", 0,
                              nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char order[] = "native,builtin";
    RegSetValueExA(key, "twain_32", 0, REG_SZ, reinterpret_cast<const BYTE*>(order), sizeof order);
    RegCloseKey(key);
  }

  // Puts the manager the library loads from the Windows folder in place; Wine's own
  // always comes back from the system folder.
  static void UseManager(Manager manager) {
    std::string target = WindowsDir() + "\\TWAIN_32.DLL";
    std::string source;
    switch (manager) {
      case Manager::kWine: source = WindowsDir() + "\\system32\\twain_32.dll"; break;
      case Manager::kScripted: source = testkit::JoinPath(testkit::BinDir(), "twainmanager\\TWAIN_32.DLL"); break;
      case Manager::kNoEntry: source = testkit::JoinPath(testkit::BinDir(), "twainmanager-noentry\\TWAIN_32.DLL"); break;
      case Manager::kMissing: break;
    }
    if (source.empty())
      DeleteFileA(target.c_str());
    else
      ASSERT_TRUE(CopyFileA(source.c_str(), target.c_str(), FALSE)) << source << " error " << GetLastError();
  }

  // Our test source, where Wine's manager finds it, with its settings.
  void InstallSource(const std::string& settings) {
    std::string folder = WindowsDir() + "\\twain_64";
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string ds = testkit::JoinPath(testkit::BinDir(), "sane.ds");
    // A source still loaded by a manager in this process is the same file already.
    std::string installed = folder + "\\sane.ds";
    if (testkit::ReadFile(installed) != testkit::ReadFile(ds)) {
      ASSERT_TRUE(CopyFileA(ds.c_str(), installed.c_str(), FALSE)) << ds << " error " << GetLastError();
    }
    sourceLog_ = testkit::JoinPath(testkit::TestOut(), "source-" + std::to_string(++runs_) + ".log");
    ASSERT_TRUE(testkit::WriteFile(folder + "\\sane.ini", "[Source]\r\nLog=" + sourceLog_ + "\r\n" + settings));
  }

  void ScriptManager(const std::string& settings) {
    managerLog_ = testkit::JoinPath(testkit::TestOut(), "manager-" + std::to_string(++runs_) + ".log");
    ASSERT_TRUE(testkit::WriteFile(WindowsDir() + "\\twainmgr.ini",
                                   "[Manager]\r\nLog=" + managerLog_ + "\r\n" + settings));
    UseManager(Manager::kScripted);
  }

  static void SetSwitches(const char* trace, const char* warning) {
    std::string file = WindowsDir() + "\\DEBUGTQ.INI";
    WritePrivateProfileStringA("Debug", "Trace", trace, file.c_str());
    WritePrivateProfileStringA("Debug", "Warning", warning, file.c_str());
  }

  void StartViewer() {
    viewerLog_ = testkit::JoinPath(testkit::TestOut(), "viewer-" + std::to_string(++runs_) + ".log");
    ASSERT_TRUE(viewer_.Start(testkit::JoinPath(testkit::BinDir(), "traceviewer.exe"), "\"" + viewerLog_ + "\""));
    ASSERT_NE(viewer_.WaitForWindow("RuvDiagXprt32", 10000), nullptr);
  }

  std::vector<std::string> ViewerLines() const { return Lines(testkit::ReadFile(viewerLog_)); }
  std::vector<std::string> SourceLines() const { return Lines(testkit::ReadFile(sourceLog_)); }
  std::vector<std::string> ManagerLines() const { return Lines(testkit::ReadFile(managerLog_)); }

  // Runs the host with these steps; the watcher (if any) answers its dialogs.
  std::vector<std::string> RunHost(const std::string& steps, testkit::DialogWatcher* watcher = nullptr) {
    std::string log = testkit::JoinPath(testkit::TestOut(), "host-" + std::to_string(++runs_) + ".log");
    testkit::Process host;
    EXPECT_TRUE(host.Start(testkit::JoinPath(testkit::BinDir(), "tq_host.exe"), "\"" + log + "\" " + steps));
    if (watcher) watcher->Watch(host.Pid());
    DWORD code = 1;
    if (!host.WaitForExit(30000, &code)) {
      host.Kill();
      ADD_FAILURE() << "host did not end: " << steps;
    }
    std::vector<std::string> lines = Lines(testkit::ReadFile(log));
    EXPECT_EQ(code, 0u) << testkit::ReadFile(log);
    EXPECT_TRUE(!lines.empty() && lines.back() == "done") << testkit::ReadFile(log);
    // Room for every line a test looks at, also when the host stopped early.
    lines.resize(lines.size() + 16);
    return lines;
  }

  testkit::Process viewer_;
  std::string viewerLog_, sourceLog_, managerLog_;
  static inline int runs_ = 0;  // numbers every log of the program run
};

TEST_F(TqSession, FirstCallSendsBannersAndNestedLinesAndMakesTheSwitchFile) {
  std::string switches = WindowsDir() + "\\DEBUGTQ.INI";
  DeleteFileA(switches.c_str());
  StartViewer();
  auto host = RunHost("avail");
  EXPECT_EQ(host[0], "tqIsTWAINAvailable 1");

  EXPECT_EQ(GetPrivateProfileIntA("Debug", "Trace", -1, switches.c_str()), 1u);
  EXPECT_EQ(GetPrivateProfileIntA("Debug", "Warning", -1, switches.c_str()), 1u);

  const std::string spacer = "    ";
  const std::string t1 = "Trace TQ_1: [TQ] ";
  std::vector<std::string> expected = {
      t1 + std::string(9, ' ') + "<<<<< Start Scan Module Diagnostic >>>>>" + std::string(6, ' '),
      t1 + std::string(15, ' ') + std::string(28, '~') + std::string(12, ' '),
      t1 + std::string(55, ' '),
      spacer, spacer, spacer,
      t1 + "Coming TScanModule::TScanModule",
      t1 + "Coming TScanModule::LoadTWAIN",
      t1 + "Coming TScanModule::IsTWAINLoaded",
      t1 + "TScanModule::IsTWAINLoaded returns FALSE",
      t1 + "Leaving TScanModule::IsTWAINLoaded",
      t1 + "Leaving TScanModule::LoadTWAIN",
      t1 + "Leaving TScanModule::TScanModule",
      spacer, spacer, spacer,
      t1 + "Coming TScanModule::IsTWAINAvailable",
      t1 + "Coming TScanModule::IsTWAINLoaded",
      t1 + "TScanModule::IsTWAINLoaded returns TRUE",
      t1 + "Leaving TScanModule::IsTWAINLoaded",
      t1 + "TScanModule::IsTWAINAvailable returns TRUE",
      t1 + "Leaving TScanModule::IsTWAINAvailable",
  };
  std::vector<std::string> seen;
  for (const std::string& line : ViewerLines()) seen.push_back(WithoutLineNumber(line));
  EXPECT_EQ(seen, expected);
}

TEST_F(TqSession, TraceSwitchOffStopsTraceLinesButNotWarnings) {
  SetSwitches("0", "1");
  StartViewer();
  RunHost("findnull:NoSuchSource");
  auto lines = ViewerLines();
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    EXPECT_EQ(line.rfind("Warning ", 0), 0u) << line;
  }
  EXPECT_TRUE(Contains(lines, "Invalid parent window handle in TScanModule::FindDataSource"));

  SetSwitches("0", "0");
  size_t before = ViewerLines().size();
  RunHost("findnull:NoSuchSource");
  EXPECT_EQ(ViewerLines().size(), before);
}

TEST_F(TqSession, WithoutTheManagerEveryExportAnswersNotAvailable) {
  UseManager(Manager::kMissing);
  auto host = RunHost("avail exports onefile:0 onefile:1");
  EXPECT_EQ(host[0], "tqIsTWAINAvailable 0");
  int exports = 0;
  for (const std::string& line : host) {
    if (line.rfind("export ", 0) != 0) continue;
    ++exports;
    std::string name = line.substr(7, line.rfind(' ') - 7);
    long long result = std::stoll(line.substr(line.rfind(' ') + 1));
    long long expected = name == "tqFindDataSource" || name == "tqIsDSEvent" || name == "tqVimbleScan" ? 0
                         : name == "tqCapNegotiate"                                                     ? 1
                                                                                                        : -1;
    EXPECT_EQ(result, expected) << name;
  }
  EXPECT_EQ(exports, 56);
  EXPECT_TRUE(Contains(host, "tqSetOneFileOnly 1"));
  EXPECT_TRUE(Contains(host, "tqSetOneFileOnly 0"));

  // A manager without its entry point is not available either; the real one is.
  UseManager(Manager::kNoEntry);
  EXPECT_EQ(RunHost("avail")[0], "tqIsTWAINAvailable 0");
  UseManager(Manager::kWine);
  EXPECT_EQ(RunHost("avail")[0], "tqIsTWAINAvailable 1");
}

TEST_F(TqSession, SelectSourceDialogIsAnsweredWithOkAndCancel) {
  {
    testkit::DialogWatcher watcher([](const testkit::SeenDialog&) { return IDOK; });
    auto host = RunHost("select product", &watcher);
    EXPECT_EQ(host[0], "tqSelectDS 0");
    ASSERT_GE(watcher.Seen().size(), 1u);
  }
  {
    testkit::DialogWatcher watcher([](const testkit::SeenDialog&) { return IDCANCEL; });
    auto host = RunHost("select open", &watcher);
    EXPECT_EQ(host[0], "tqSelectDS -6");
    // The manager was closed again: the session opens a source from state 2.
    EXPECT_EQ(host[1], "tqOpenDS 0");
    ASSERT_GE(watcher.Seen().size(), 1u);
    EXPECT_EQ(watcher.Seen()[0].pressed, IDCANCEL);
  }
}

TEST_F(TqSession, FoundSourceIsHandedOverToTheNextOpeningInAnotherProcess) {
  InstallSource("Identities=Test Flatbed A|Quenlor ScanModule 2.1|Test Sheetfeeder C\r\n");
  auto finder = RunHost("find:ScanModule key find:scanmodule find: key");
  EXPECT_EQ(finder[0], "tqFindDataSource 1 name=Quenlor ScanModule 2.1");
  EXPECT_EQ(finder[1], "DesireDS=Quenlor ScanModule 2.1");
  // The search is case-sensitive; an empty text takes the first source.
  EXPECT_EQ(finder[2], "tqFindDataSource 0 name=scanmodule");
  EXPECT_EQ(finder[3], "tqFindDataSource 1 name=Test Flatbed A");
  WriteProfileStringA("Twain", "DesireDS", "Quenlor ScanModule 2.1");

  auto opener = RunHost("\"open:Card Composer\" key product close product");
  EXPECT_EQ(opener[0], "tqOpenDS 0");
  EXPECT_EQ(opener[1], "DesireDS=");
  EXPECT_EQ(opener[2], "tqGetDSProductName 0 name=Quenlor ScanModule 2.1");
  EXPECT_EQ(opener[3], "tqCloseDS 0");
  EXPECT_EQ(opener[4], "tqGetDSProductName 0 name=");
  auto source = SourceLines();
  EXPECT_TRUE(Contains(source, "CONTROL/IDENTITY/OPENDS name=Quenlor ScanModule 2.1 app=Card Composer"));
  EXPECT_TRUE(Contains(source, "application version=1.1 language=13 country=1 info=Versi\xf3n 1.00 protocol=1.5 "
                               "groups=3 maker=Ovex Data Systems Inc. family=Ovex Scan Module"));
  // Opening asks for memory transfers.
  EXPECT_TRUE(Contains(source, "CONTROL/CAPABILITY/SET cap=0x0103 con=5 type=4 size=6 value=2"));
  EXPECT_TRUE(Contains(source, "CONTROL/IDENTITY/CLOSEDS"));
}

TEST_F(TqSession, OpenWithoutNameOrWindowUsesTheLibraryNameAndDefaultSource) {
  auto host = RunHost("opennull opennull product enable:1,1 disable close");
  EXPECT_EQ(host[0], "tqOpenDS 0");
  EXPECT_EQ(host[1], "tqOpenDS 0");  // already open
  EXPECT_EQ(host[2], "tqGetDSProductName 0 name=Test Flatbed A");
  // With no host window the source's parent is the desktop, which stays enabled.
  EXPECT_EQ(host[3], "tqEnableDS 0 parent enabled desktop enabled");
  EXPECT_EQ(host[4], "tqDisableDS 0 parent enabled");
  EXPECT_EQ(host[5], "tqCloseDS 0");
  auto source = SourceLines();
  EXPECT_TRUE(Contains(source, "OPENDS name=Test Flatbed A app=Ovex Scan Module"));
  EXPECT_TRUE(Contains(source, "ENABLEDS show=1 modal=1 parent=desktop"));
}

TEST_F(TqSession, ModalEnableRoutesSourceEventsToTheHost) {
  InstallSource("Announce=xferready,closedsreq\r\n[Image]\r\nWidth=8\r\nHeight=2\r\n");
  StartViewer();
  // With the source's dialog shown and more than one file wanted, the library asks
  // for no close after the image; the source's own request comes through.
  auto host = RunHost("open:Host onefile:0 enable:1,1 enable:1,1 loop:10000 close disable close close");
  EXPECT_EQ(host[0], "tqOpenDS 0");
  EXPECT_EQ(host[1], "tqSetOneFileOnly 1");
  EXPECT_EQ(host[2], "tqEnableDS 0 parent disabled desktop enabled");
  EXPECT_EQ(host[3], "tqEnableDS 0 parent disabled desktop enabled");  // already enabled
  EXPECT_EQ(host[4].rfind("received ScanModule_XferStart wParam=0 lParam=", 0), 0u) << host[4];
  EXPECT_EQ(host[5].rfind("received ScanModule_XferData wParam=0 lParam=", 0), 0u) << host[5];
  EXPECT_EQ(host[6].rfind("received ScanModule_XferEnd wParam=0 lParam=", 0), 0u) << host[6];
  EXPECT_EQ(host[7], "received ScanModule_CloseDSReq wParam=0 lParam=0");
  // The manager wakes the loop with a window message and a thread message; both are
  // the source's, so the filter claims them.
  EXPECT_EQ(host[8].rfind("loop claimed window=", 0), 0u) << host[8];
  EXPECT_EQ(host[8].find("window=0 "), std::string::npos) << host[8];
  EXPECT_NE(host[8].find("close requested"), std::string::npos);
  EXPECT_EQ(host[9], "tqCloseDS 11");  // still enabled
  EXPECT_EQ(host[10], "tqDisableDS 0 parent enabled");
  EXPECT_EQ(host[11], "tqCloseDS 0");
  EXPECT_EQ(host[12], "tqCloseDS 11");  // nothing open any more

  auto source = SourceLines();
  EXPECT_TRUE(Contains(source, "ENABLEDS show=1 modal=1 parent=window"));
  EXPECT_TRUE(Contains(source, "announce XFERREADY rc=0"));
  std::vector<std::string> trace;
  for (const std::string& line : ViewerLines()) trace.push_back(WithoutLineNumber(line));
  EXPECT_TRUE(Contains(trace, "Trace TQ_1: [TQ] Coming TScanModule::IsDSEvent capturing MSG_XFERREADY"));
  EXPECT_TRUE(Contains(trace, "Trace TQ_1: [TQ] Leaving TScanModule::IsDSEvent capturing MSG_XFERREADY"));
  EXPECT_TRUE(Contains(trace, "Trace TQ_1: [TQ] Coming TScanModule::IsDSEvent capturing MSG_CLOSEDSREQ"));
  EXPECT_TRUE(Contains(trace, "Warning TQ_2: [TQ] DS is already enabled in TScanModule::EnableDS"));
}

TEST_F(TqSession, DisableWndsCountsThenDisablesEnabledTopLevelWindows) {
  auto host = RunHost("disablewnds");
  EXPECT_EQ(host[0], "DisableWnds count=1 parent enabled");
  EXPECT_EQ(host[1], "DisableWnds answer=1 recorded=1 host first parent disabled");
}

TEST_F(TqSession, SourceAnswersToEnableAndDisable) {
  // A check-status answer counts as enabled.
  InstallSource("Enable=2\r\n");
  auto checked = RunHost("open enable:0,0 disable close");
  EXPECT_EQ(checked[1], "tqEnableDS 0 parent enabled desktop enabled");
  EXPECT_EQ(checked[2], "tqDisableDS 0 parent enabled");

  // A refused enable gives the source's condition and enables the parent again.
  InstallSource("Enable=1,5\r\n");
  auto refused = RunHost("open enable:1,1 disable close");
  EXPECT_EQ(refused[1], "tqEnableDS 5 parent enabled desktop enabled");
  EXPECT_EQ(refused[2], "tqDisableDS 0 parent enabled");  // never enabled: already disabled
  EXPECT_EQ(refused[3], "tqCloseDS 0");

  // A refused disable leaves the source enabled and the parent disabled.
  InstallSource("Disable=1,9\r\n");
  auto stuck = RunHost("open enable:1,1 disable close");
  EXPECT_EQ(stuck[2], "tqDisableDS 9 parent disabled");
  EXPECT_EQ(stuck[3], "tqCloseDS 11");
}

TEST_F(TqSession, ManagerFailuresReportTheManagersCondition) {
  // The manager refuses to open; its own status holds the reason, a source has none.
  ScriptManager("Sources=Alpha|Beta\r\nOPENDSM=1,4\r\nSourceStatus=1\r\n");
  auto host = RunHost("select find:Alpha open");
  EXPECT_EQ(host[0], "tqSelectDS 4");
  EXPECT_EQ(host[1], "tqFindDataSource 0 name=Alpha");
  EXPECT_EQ(host[2], "tqOpenDS 4");
  for (const std::string& line : ManagerLines()) {
    if (line.find("dat=0x8 ") != std::string::npos) {
      EXPECT_EQ(line.rfind("dest=manager", 0), 0u) << line;
    }
  }

  // The status query itself fails: 1.
  ScriptManager("Sources=Alpha|Beta\r\nOPENDSM=1,4\r\nManagerStatus=1\r\n");
  EXPECT_EQ(RunHost("select")[0], "tqSelectDS 1");

  // A handed-over source that is not installed: the manager's condition, the key
  // cleared and the manager closed again.
  ScriptManager("Sources=Alpha|Beta\r\n");
  WriteProfileStringA("Twain", "DesireDS", "Gamma");
  auto missing = RunHost("open key close");
  EXPECT_EQ(missing[0], "tqOpenDS 3");
  EXPECT_EQ(missing[1], "DesireDS=");
  EXPECT_EQ(missing[2], "tqCloseDS 11");
  EXPECT_TRUE(Contains(ManagerLines(), "dat=0x4 msg=0x302"));
}

TEST_F(TqSession, ProductNamesAreCutToTheirField) {
  // The application's name goes to the manager in a 34-byte field.
  auto host = RunHost("open:" + std::string(60, 'N') + " close");
  EXPECT_EQ(host[0], "tqOpenDS 0");
  EXPECT_TRUE(Contains(SourceLines(), "app=" + std::string(33, 'N')));
  EXPECT_FALSE(Contains(SourceLines(), "app=" + std::string(34, 'N')));

  // A source whose name fills its field without an ending NUL comes back as 33
  // characters and a NUL.
  ScriptManager("Sources=" + std::string(40, 'S') + "\r\n");
  auto found = RunHost("find:SSS key");
  EXPECT_EQ(found[0], "tqFindDataSource 1 name=" + std::string(33, 'S'));
  EXPECT_EQ(found[1], "DesireDS=" + std::string(33, 'S'));
}

// The test source itself, driven straight through Wine's manager: the pictures it
// delivers are the fixed function of (x, y) its settings describe.
class TestSource : public TqSession {
 protected:
  void Open() {
    manager_ = LoadLibraryA((WindowsDir() + "\\TWAIN_32.DLL").c_str());
    ASSERT_NE(manager_, nullptr);
    entry_ = reinterpret_cast<DSMENTRYPROC>(GetProcAddress(manager_, "DSM_Entry"));
    ASSERT_NE(entry_, nullptr);
    window_ = CreateWindowA("STATIC", "source test", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    std::strcpy(app_.ProductName, "Source test");
    app_.ProtocolMajor = 1;
    app_.SupportedGroups = DG_CONTROL | DG_IMAGE;
    ASSERT_EQ(entry_(&app_, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window_), TWRC_SUCCESS);
    ASSERT_EQ(entry_(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_), TWRC_SUCCESS);
  }
  void Close() {
    entry_(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_);
    entry_(&app_, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &window_);
  }
  TW_UINT16 Image(TW_UINT16 dat, void* data) { return entry_(&app_, &source_, DG_IMAGE, dat, MSG_GET, data); }
  void SetMechanism(TW_UINT16 mechanism) {
    TW_CAPABILITY cap = {ICAP_XFERMECH, TWON_ONEVALUE, GlobalAlloc(GMEM_MOVEABLE, sizeof(TW_ONEVALUE))};
    TW_ONEVALUE value = {TWTY_UINT16, mechanism};
    std::memcpy(GlobalLock(cap.hContainer), &value, sizeof value);
    GlobalUnlock(cap.hContainer);
    EXPECT_EQ(entry_(&app_, &source_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap), TWRC_SUCCESS);
    GlobalFree(cap.hContainer);
  }
  static TW_UINT8 Sample(int x, int y, int channel) { return static_cast<TW_UINT8>(7 * x + 13 * y + 50 * channel); }

  HMODULE manager_ = nullptr;
  DSMENTRYPROC entry_ = nullptr;
  HWND window_ = nullptr;
  TW_IDENTITY app_ = {};
  TW_IDENTITY source_ = {};
};

TEST_F(TestSource, DeliversPlanarMemoryStripsAndStopsWhereToldTo) {
  InstallSource("[Image]\r\nWidth=21\r\nHeight=10\r\nPixelType=2\r\nPlanar=1\r\nStripRows=4\r\n");
  Open();
  TW_IMAGEINFO info = {};
  ASSERT_EQ(Image(DAT_IMAGEINFO, &info), TWRC_SUCCESS);
  EXPECT_EQ(info.ImageWidth, 21);
  EXPECT_EQ(info.ImageLength, 10);
  EXPECT_EQ(info.BitsPerPixel, 24);
  EXPECT_EQ(info.Planar, 1);
  std::vector<TW_UINT8> buffer(4096);
  std::vector<TW_UINT8> picture(21 * 10 * 3);
  TW_UINT16 rc;
  int strips = 0, plane = 0;
  do {
    TW_IMAGEMEMXFER strip = {};
    strip.Memory = {TWMF_APPOWNS | TWMF_POINTER, static_cast<TW_UINT32>(buffer.size()), buffer.data()};
    rc = Image(DAT_IMAGEMEMXFER, &strip);
    ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) << rc;
    ASSERT_EQ(strip.BytesPerRow, 21u);
    ASSERT_LE(strip.Rows, 4u);
    for (TW_UINT32 row = 0; row < strip.Rows; ++row)
      for (int x = 0; x < 21; ++x) picture[((strip.YOffset + row) * 21 + x) * 3 + plane] = buffer[row * 21 + x];
    ++strips;
    if (strip.YOffset + strip.Rows == 10) ++plane;
  } while (rc == TWRC_SUCCESS);
  EXPECT_EQ(strips, 9);  // three planes of 4 + 4 + 2 rows
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 21; ++x)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(picture[(y * 21 + x) * 3 + c], Sample(x, y, c)) << x << "," << y;
  Close();

  InstallSource("[Image]\r\nHeight=40\r\nStripRows=8\r\nCancelAtStrip=2\r\nLengthUnknown=1\r\n");
  Open();
  ASSERT_EQ(Image(DAT_IMAGEINFO, &info), TWRC_SUCCESS);
  EXPECT_EQ(info.ImageLength, -1);
  TW_IMAGEMEMXFER strip = {};
  strip.Memory = {TWMF_APPOWNS | TWMF_POINTER, static_cast<TW_UINT32>(buffer.size()), buffer.data()};
  EXPECT_EQ(Image(DAT_IMAGEMEMXFER, &strip), TWRC_SUCCESS);
  EXPECT_EQ(Image(DAT_IMAGEMEMXFER, &strip), TWRC_CANCEL);
  Close();
}

TEST_F(TestSource, DeliversNativeAndFileImages) {
  InstallSource("[Image]\r\nWidth=17\r\nHeight=5\r\nPixelType=1\r\n");
  Open();
  SetMechanism(TWSX_NATIVE);
  TW_HANDLE dib = nullptr;
  ASSERT_EQ(Image(DAT_IMAGENATIVEXFER, &dib), TWRC_XFERDONE);
  ASSERT_NE(dib, nullptr);
  auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
  EXPECT_EQ(header->biWidth, 17);
  EXPECT_EQ(header->biHeight, 5);
  EXPECT_EQ(header->biBitCount, 8);
  const TW_UINT8* pixels = reinterpret_cast<const TW_UINT8*>(header + 1) + 256 * 4;
  // Bottom-up rows of 20 bytes.
  EXPECT_EQ(pixels[20 * 4 + 3], Sample(3, 0, 0));
  EXPECT_EQ(pixels[0 + 16], Sample(16, 4, 0));
  GlobalUnlock(dib);
  GlobalFree(dib);
  Close();

  InstallSource("[Image]\r\nWidth=17\r\nHeight=9\r\nPixelType=0\r\n");
  Open();
  std::string file = testkit::JoinPath(testkit::TestOut(), "scan.bmp");
  TW_SETUPFILEXFER setup = {};
  std::strcpy(setup.FileName, file.c_str());
  setup.Format = TWFF_BMP;
  ASSERT_EQ(entry_(&app_, &source_, DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
  ASSERT_EQ(entry_(&app_, &source_, DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
  std::string bmp = testkit::ReadFile(file);
  ASSERT_GT(bmp.size(), 62u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  // 1-bit rows of 4 bytes, bottom-up after the two-colour table; x / 8 + y / 8 even is white.
  const unsigned char* rows = reinterpret_cast<const unsigned char*>(bmp.data()) + 14 + 40 + 8;
  EXPECT_EQ(rows[4 * 8 + 0], 0xff);  // row 0: x 0..7 white
  EXPECT_EQ(rows[4 * 8 + 1], 0x00);  // row 0: x 8..15 black
  EXPECT_EQ(rows[0], 0x00);          // row 8: x 0..7 black
  Close();
}

}  // namespace
