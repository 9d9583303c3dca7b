// A library on the framework shows its own dialog and strings while a program with
// different resources under the same ids calls it; the program's resources stay
// current for the program.
#include <gtest/gtest.h>

#include <thread>

#include "testkit.h"
#include "wnd_shared_dialog.h"
#include "wnd_testkit.h"

namespace {


template <class F>
F Export(HMODULE hLib, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(hLib, name)));
}

TEST(ModuleState, LibrarysDialogAndStringsComeFromTheLibraryAndTheProgramsStayCurrent) {
  TheApp();
  testkit::DialogWatcher watcher;
  HMODULE hLib = LoadLibraryA("fw_testlib.dll");
  ASSERT_NE(hLib, nullptr);
  EXPECT_TRUE(Export<BOOL (*)()>(hLib, "TestLibStarted")());
  EXPECT_EQ(Export<HINSTANCE (*)()>(hLib, "TestLibResourceHandle")(), (HINSTANCE)hLib);

  EXPECT_EQ(Export<int (*)()>(hLib, "TestLibShowDialog")(), IDOK);
  EXPECT_EQ(Export<int (*)()>(hLib, "TestLibMessageBox")(), IDOK);

  // The program's own dialog and string under the same ids, after the library ran.
  EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleA(nullptr));
  CString str;
  str.LoadString(IDS_SHARED);
  EXPECT_STREQ(str, "Program string");
  CSharedDialog dlg;
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(AfxGetApp(), &TheApp());

  auto seen = watcher.Seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].title, "Library dialog");
  ASSERT_FALSE(seen[0].statics.empty());
  EXPECT_EQ(seen[0].statics[0], "Library string");
  EXPECT_EQ(seen[1].title, "Library");  // the library's application names its boxes
  EXPECT_EQ(seen[1].text, "Library string");
  EXPECT_EQ(seen[2].title, "Program dialog");
  ASSERT_FALSE(seen[2].statics.empty());
  EXPECT_EQ(seen[2].statics[0], "Program string");
  FreeLibrary(hLib);
}

// A library's dialog shown without a parent, for a host whose windows are not the
// library's main window: it is owned by the host's window in front, which stays
// disabled while the dialog runs, whether that window is active or the activation
// went to another program.
TEST(ModuleState, LibrarysDialogWithoutParentIsModalToTheHostsWindow) {
  TheApp();
  HMODULE hLib = LoadLibraryA("fw_testlib.dll");
  ASSERT_NE(hLib, nullptr);
  auto show = Export<int (*)()>(hLib, "TestLibShowDialog");
  const struct {
    const char* what;
    bool otherInFront;
  } cases[] = {{"host active", false}, {"another thread's window in front", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HWND hHost = CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(hHost, nullptr);
    SetForegroundWindow(hHost);
    SetActiveWindow(hHost);
    // A window of another thread takes the activation: this thread has no active
    // window left, only its host in front.
    HANDLE hOtherDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE hOtherShown = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread other;
    if (c.otherInFront) {
      other = std::thread([&] {
        HWND hOther = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 300, 10, 100, 50, nullptr,
                                      nullptr, nullptr, nullptr);
        SetForegroundWindow(hOther);
        SetActiveWindow(hOther);
        SetEvent(hOtherShown);
        while (MsgWaitForMultipleObjects(1, &hOtherDone, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
          MSG msg;
          while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        }
        DestroyWindow(hOther);
      });
      WaitForSingleObject(hOtherShown, testkit::Ceiling(10000));
      for (int i = 0; i < 100 && GetActiveWindow() != nullptr; i++) testkit::PumpMessages(20);
      EXPECT_EQ(GetActiveWindow(), nullptr) << "the activation stayed with this thread";
    }
    HWND hOwner = nullptr;
    BOOL bHostEnabled = TRUE;
    testkit::DialogWatcher watcher([&](const testkit::SeenDialog& seen) {
      hOwner = GetWindow(seen.hwnd, GW_OWNER);
      bHostEnabled = IsWindowEnabled(hHost);
      return testkit::DefaultAnswer(seen);
    });
    EXPECT_EQ(show(), IDOK);
    EXPECT_EQ(hOwner, hHost);
    EXPECT_FALSE(bHostEnabled);
    EXPECT_TRUE(IsWindowEnabled(hHost)) << "enabled again when the dialog ended";
    SetEvent(hOtherDone);
    if (other.joinable()) other.join();
    CloseHandle(hOtherDone);
    CloseHandle(hOtherShown);
    DestroyWindow(hHost);
  }
  FreeLibrary(hLib);
}

TEST(ModuleState, LibraryWhoseStartUpRefusesDoesNotLoad) {
  SetEnvironmentVariableA("FW_TESTLIB_REFUSE", "1");
  HMODULE hLib = LoadLibraryA("fw_testlib.dll");
  SetEnvironmentVariableA("FW_TESTLIB_REFUSE", nullptr);
  EXPECT_EQ(hLib, nullptr);
  if (hLib != nullptr) FreeLibrary(hLib);
}

}  // namespace
