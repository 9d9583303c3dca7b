// Send To from the installed program to the mail system: a copy of the install
// (the composer, the dispatcher with the package builder and the bridge, the
// MAPI double as MAPI32.DLL beside them) sends its start card. The dispatcher's
// send dialog is confirmed, the package reaches the double, and the package
// unpacks itself to the two files of the hand-over folder. check_sendto.py
// reads the page, the picture and the package.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bridge_fixture.h"
#include "testkit.h"

namespace {

using testkit::JoinPath;

void CopyKitFolder(const std::string& to, const char* name) {
  const std::string from = JoinPath(testkit::InstallDir(), name);
  const std::string target = JoinPath(to, name);
  CreateDirectoryA(target.c_str(), nullptr);
  WIN32_FIND_DATAA found;
  HANDLE walk = FindFirstFileA((from + "\\*").c_str(), &found);
  if (walk == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    CopyFileA(JoinPath(from, found.cFileName).c_str(), JoinPath(target, found.cFileName).c_str(), FALSE);
  } while (FindNextFileA(walk, &found));
  FindClose(walk);
}

std::vector<std::string> Files(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE walk = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (walk == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(walk, &found));
  FindClose(walk);
  std::sort(names.begin(), names.end());
  return names;
}

std::string ShortPath(const std::string& path) {
  char shortPath[MAX_PATH] = {};
  DWORD length = GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::string(shortPath) : path;
}

// A visible dialog of another program than `except` (and this one) that holds
// control `id`.
HWND WaitForForeignDialog(int id, DWORD except, DWORD timeoutMs) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < testkit::Ceiling(timeoutMs); Sleep(50)) {
    for (HWND hwnd = GetTopWindow(nullptr); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(hwnd, &pid);
      if (pid == except || pid == GetCurrentProcessId() || !IsWindowVisible(hwnd)) continue;
      if (testkit::WindowClass(hwnd) == "#32770" && GetDlgItem(hwnd, id)) return hwnd;
    }
  }
  return nullptr;
}

TEST(GlenvoSendTo, TheStartCardReachesTheMailSystemAsASelfShowingPackage) {
  const std::string app = JoinPath(testkit::TestOut(), "installed");
  const std::string temp = JoinPath(testkit::TestOut(), "temp");
  const std::string handOver = JoinPath(app, "Temp");
  CreateDirectoryA(app.c_str(), nullptr);
  CreateDirectoryA(temp.c_str(), nullptr);
  for (const char* file : {"Glenvo.exe", "Glenvo.INI", "bmpcodec.dll", "jpgcodec.dll", "tifcodec.dll", "pcxcodec.dll",
                           "tgacodec.dll", "Parcelo.exe", "Bindoro32.dll", "Pandor32.exe", "pack.dll", "unpack.dll",
                           "Quenmail32.dll"}) {
    ASSERT_TRUE(bridgetest::CopyInto(JoinPath(testkit::InstallDir(), file), app, file)) << file;
  }
  ASSERT_TRUE(bridgetest::CopyInto(bridgetest::DoublePath("MAPI32.DLL"), app, "MAPI32.DLL"));
  for (const char* kit : {"Cards", "Stamps", "Photos", "Frames", "Wallpapers", "Temp", "Thumbs"}) CopyKitFolder(app, kit);
  ASSERT_TRUE(testkit::WriteFile(JoinPath(handOver, "from an earlier send.txt"), "old"));

  // Simple MAPI is the mail system there is; the programs started from here
  // inherit the temporary folder and the double's log.
  bridgetest::WinIni winIni;
  winIni.Set("Mail", "MAPI", "1");
  winIni.Remove("MAIL", "SMI");
  winIni.Remove("LotusMail", "program");
  const std::string mapiLog = JoinPath(testkit::TestOut(), "mapi.log");
  bridgetest::ScopedEnv tempEnv("TEMP", temp), tmpEnv("TMP", temp), logEnv("MAPI_DOUBLE_LOG", mapiLog);

  testkit::DialogWatcher watcher;
  testkit::Process glenvo;
  ASSERT_TRUE(glenvo.Start(JoinPath(app, "Glenvo.exe")));
  watcher.Watch(glenvo.Pid());
  HWND window = glenvo.WaitForWindow("IMC_GLENVO10", 20000);
  ASSERT_NE(window, nullptr);

  PostMessageA(window, WM_COMMAND, 117, 0);
  HWND send = WaitForForeignDialog(2000, glenvo.Pid(), 30000);
  ASSERT_NE(send, nullptr) << "the dispatcher's send dialog did not come";
  DWORD dispatcherPid = 0;
  GetWindowThreadProcessId(send, &dispatcherPid);
  HANDLE dispatcher = OpenProcess(SYNCHRONIZE, FALSE, dispatcherPid);
  ASSERT_NE(dispatcher, nullptr);
  // By now the hand-over folder holds what the dispatcher packs.
  EXPECT_EQ(Files(handOver), (std::vector<std::string>{"card0001.JPG", "card0001.htm"}));
  EXPECT_EQ(SendDlgItemMessageA(send, 2000, BM_GETCHECK, 0, 0), BST_CHECKED) << "Microsoft Mail is preselected";
  PostMessageA(send, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(send, IDOK)));
  const bool ended = WaitForSingleObject(dispatcher, testkit::Ceiling(60000)) == WAIT_OBJECT_0;
  CloseHandle(dispatcher);
  ASSERT_TRUE(ended) << "the dispatcher did not end";

  const std::string package = JoinPath(temp, "crevlo.exe");
  ASSERT_TRUE(testkit::FileExists(package));
  std::vector<std::string> mapi = bridgetest::ReadLines(mapiLog);
  ASSERT_EQ(mapi.size(), 3u);
  EXPECT_NE(mapi[1].find("MAPISendDocuments"), std::string::npos) << mapi[1];
  EXPECT_NE(mapi[1].find("paths=\"" + ShortPath(package) + "\""), std::string::npos) << mapi[1];

  // The recipient's side: the package unpacks the page and its picture.
  const std::string unpacked = JoinPath(testkit::TestOut(), "unpacked");
  testkit::Process viewer;
  ASSERT_TRUE(viewer.Start(package, "-s \"" + unpacked + "\"", testkit::TestOut()));
  DWORD code = 0;
  ASSERT_TRUE(viewer.WaitForExit(30000, &code));
  EXPECT_EQ(Files(unpacked), (std::vector<std::string>{"card0001.JPG", "card0001.htm"}));
  for (const char* name : {"card0001.htm", "card0001.JPG"}) {
    EXPECT_EQ(testkit::ReadFile(JoinPath(unpacked, name)), testkit::ReadFile(JoinPath(handOver, name))) << name;
  }

  glenvo.CloseWindows();
  ASSERT_TRUE(glenvo.WaitForExit(20000, &code));
  EXPECT_EQ(code, 0u);
  for (const testkit::SeenDialog& box : watcher.Seen()) ADD_FAILURE() << box.title << ": " << box.text;
}

}  // namespace
