// The scanner button's road into the page editor, end to end: the launcher's
// button scans through the scripted TWAIN test source, writes its list file and
// starts the installed cardmain with "/type=" and "/lst="; the editor's layout
// gallery is answered from outside, the card saved, and the saved card read
// back: the scanned picture sits in the layout's picture frame.
#include <gtest/gtest.h>
#include <windows.h>

#include <dlgs.h>

#include <mutex>
#include <string>

#include "../../tests/doubles/twainsource/test_source.h"
#include "drawimage.h"
#include "dtpdoc.h"
#include "fixture.h"
#include "installed_copy.h"

using namespace launchertest;

namespace {

const char kWindowClass[] = "Cardwright32";

std::string Out(const std::string& name) { return testkit::JoinPath(testkit::TestOut(), name); }

// The editor beside its kit: configuration, pictures and the Ready folder.
struct Editor : editortest::InstalledCopy {
  Editor() : InstalledCopy(testkit::JoinPath(testkit::InstallDir(), "cardmain.exe"), "cardscan", "editor", true) {
    CopyConfigAndLayouts("*.ET?");
  }
};

// Gives 0 until a window of the editor's class exists. The launcher started the process, so its
// window is the test's way to find it.
DWORD EditorProcess() {
  HWND window = FindWindowA(kWindowClass, nullptr);
  DWORD pid = 0;
  if (window != nullptr) GetWindowThreadProcessId(window, &pid);
  return pid;
}

// Polls about every 50 ms and keeps this thread's messages flowing meanwhile, as the panel lives
// here. The unsigned tick difference stays right when the counter wraps.
bool WaitFor(std::function<bool()> done, DWORD timeoutMs = 30000) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < timeoutMs; testkit::PumpMessages(50))
    if (done()) return true;
  return false;
}

TEST(ScanRoad, TheScannedPictureArrivesInTheEditorsLayout) {
  testsource::Install();
  Editor editor;
  PrepareProgramFolder();
  SetDllDirectoryA(testkit::InstallDir().c_str());
  // The list folder has a space in its name, so the path behind "/lst=" has to survive one on the
  // command line.
  const std::string install = Out("install"), temp = Out("install\\Temp\\"), lists = Out("scan lists");
  CreateDirectoryA(install.c_str(), nullptr);
  CreateDirectoryA(temp.c_str(), nullptr);
  CreateDirectoryA(Out("inbox").c_str(), nullptr);
  CreateDirectoryA(lists.c_str(), nullptr);
  SetInstallValue("Path", install);
  SetInstallValue("Inbox", Out("inbox"));
  WritePrivateProfileStringA("Directory", "TempDir", lists.c_str(), "QUENLOR.INI");
  ASSERT_TRUE(testsource::Script(Out("source.log"), "[Image]\r\nWidth=40\r\nHeight=30\r\nPixelType=2\r\n"));
  testkit::WriteFile(ProgramFolder() + "Appinfo\\B.BMP", SolidBmp(100, 100, 90, 90, 90));
  const std::string ini = "[Applications]\r\nCount=1\r\nApp1=card\r\n[card]\r\nAppOption=1\r\nAppCommand=/type=0\r\n"
                          "IconFile=B.BMP\r\nAppFile=" + editor.exe +
                          "\r\nAppTips=tip\r\nAppPosition=10,30,110,130\r\n"
                          "[Twain]\r\nSelDataSource=Test Flatbed A\r\nCount=1\r\n"
                          "DataSource1=Test Flatbed A\r\nDriver1=flatbed.ds\r\n";
  HWND panel = CreateTestPanel(ini);
  ASSERT_NE(panel, nullptr);
  const std::string saved = Out("scanned.etg");
  // A card left from an earlier run would end the wait for the saved file at once.
  DeleteFileA(saved.c_str());

  // gallery is set in the watcher's callback and read by the wait further down, both under this
  // lock.
  std::mutex lock;
  bool gallery = false;
  testkit::DialogWatcher watcher([&](const testkit::SeenDialog& seen) {
    std::lock_guard<std::mutex> guard(lock);
    if (editortest::IsLayoutGallery(seen.hwnd)) {
      gallery = true;
      return IDOK;  // the first card layout, with its photo frame
    }
    if (seen.title == "Save As") {
      // The file name field is the combo box cmb13 in newer common dialogs and the plain edit edt1
      // in older ones.
      HWND name = GetDlgItem(seen.hwnd, cmb13);
      if (name == nullptr) name = GetDlgItem(seen.hwnd, edt1);
      SetWindowTextA(name, saved.c_str());
      return IDOK;
    }
    return testkit::DefaultAnswer(seen);
  });
  g_launcher.selectedApplication = 0;
  ScanAndDispatch();
  const std::string picture = temp + "SCAN0001.BMP";
  EXPECT_TRUE(testkit::FileExists(picture));

  DWORD pid = 0;
  ASSERT_TRUE(WaitFor([&] { return (pid = EditorProcess()) != 0; }));
  // From here the watcher answers the editor's dialogs too; without it the gallery would stay open
  // and the wait below would run out.
  watcher.Watch(pid);
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
  // The flag is set before the gallery has closed, so the wait also needs every dialog (window
  // class #32770) of the process to be gone before the save command goes out.
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> guard(lock);
    if (!gallery) return false;
    for (HWND hwnd : testkit::TopLevelWindows(pid, true))
      if (testkit::WindowClass(hwnd) == "#32770") return false;
    return true;
  }));
  HWND window = FindWindowA(kWindowClass, nullptr);
  // Posted, because a sent command would not return until Save As had closed.
  PostMessageA(window, WM_COMMAND, 0xE103, 0);  // File Save: Save As for a new card
  ASSERT_TRUE(WaitFor([&] { return testkit::FileExists(saved); }));
  PostMessageA(window, WM_CLOSE, 0, 0);
  if (process != nullptr) {
    // The editor has to be gone before the card is read back, and a hanging one must not outlive
    // the test.
    if (WaitForSingleObject(process, 20000) != WAIT_OBJECT_0) TerminateProcess(process, 1);
    CloseHandle(process);
  }
  SetDllDirectoryA(nullptr);
  DestroyWindow(panel);

  CDtpDocument doc;
  ASSERT_TRUE(doc.OnOpenDocument(saved.c_str()));
  EXPECT_EQ(doc.m_nKind, kDocCard);
  CDtpPage* page = doc.GetPage(0);
  ASSERT_NE(page, nullptr);
  CDrawImage* photo = nullptr;
  // Stops at the first picture object; the cast gives null for objects of other kinds.
  for (POSITION p = page->m_objects.GetHeadPosition(); p != nullptr && photo == nullptr;)
    photo = dynamic_cast<CDrawImage*>(static_cast<CDtpObj*>(page->m_objects.GetNext(p)));
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(photo->m_nFrameKind, kFrameImport);
  EXPECT_EQ(lstrcmpiA(photo->m_strName, picture.c_str()), 0) << (LPCSTR)photo->m_strName;
}

}  // namespace
