// A gtest program that misbehaves on request, for the test of the test driver
// (check_driver.py). DRIVER_FIXTURE chooses what its second case does:
//   pass    nothing special             fail    fails
//   skip    skips itself                exit    ends the program with code 0
//   hold    writes "holding" into the test's folder and waits for ever
//   linger  passes, but the program does not end after its last case
//   leave   passes, leaving a copy of the program behind that waits for ever
//   crash   a thread of its own writes through a null pointer, out of gtest's reach
//   folder  fails unless DRIVER_FIXTURE_FOLDER, the folder it is given, reads as
//           DRIVER_FIXTURE_WANT
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "testkit.h"

namespace {

std::string Mode() { return testkit::Env("DRIVER_FIXTURE"); }

// Runs when the program ends, after gtest has written its results.
struct Lingers {
  ~Lingers() {
    if (Mode() == "linger") Sleep(INFINITE);
  }
} g_lingers;

TEST(Fixture, First) { SUCCEED(); }

TEST(Fixture, Second) {
  const std::string mode = Mode();
  if (mode == "fail") ADD_FAILURE() << "failed on request";
  if (mode == "skip") GTEST_SKIP() << "skipped on request";
  if (mode == "exit") ExitProcess(0);
  if (mode == "folder") {
    EXPECT_EQ(testkit::Env("DRIVER_FIXTURE_FOLDER"), testkit::Env("DRIVER_FIXTURE_WANT"));
  }
  if (mode == "leave") {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string line = std::string("\"") + self + "\" --gtest_filter=Fixture.Second";
    SetEnvironmentVariableA("DRIVER_FIXTURE", "hold");
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    ASSERT_TRUE(CreateProcessA(self, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started));
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    ASSERT_TRUE(testkit::WaitFor([] { return testkit::FileExists(testkit::JoinPath(testkit::TestOut(), "holding")); },
                                 60000, "the copy to be under way"));
  }
  if (mode == "crash") {
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
          *static_cast<volatile int*>(nullptr) = 1;
          return 0;
        },
        nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
  }
  if (mode == "hold") {
    testkit::WriteFile(testkit::JoinPath(testkit::TestOut(), "holding"), "");
    // Waits that go through the wineserver, as a test's waits for windows and
    // processes do: a program that only sleeps would not notice its end.
    for (;;) WaitForSingleObject(GetCurrentProcess(), 100);
  }
}

TEST(Fixture, Third) { SUCCEED(); }

}  // namespace
