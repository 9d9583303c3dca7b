// A library on the framework shows its own dialog and strings while a program with
// different resources under the same ids calls it; the program's resources stay
// current for the program.
#include <gtest/gtest.h>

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

TEST(ModuleState, LibraryWhoseStartUpRefusesDoesNotLoad) {
  SetEnvironmentVariableA("FW_TESTLIB_REFUSE", "1");
  HMODULE hLib = LoadLibraryA("fw_testlib.dll");
  SetEnvironmentVariableA("FW_TESTLIB_REFUSE", nullptr);
  EXPECT_EQ(hLib, nullptr);
  if (hLib != nullptr) FreeLibrary(hLib);
}

}  // namespace
