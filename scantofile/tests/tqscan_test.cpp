// TQScanToFile as the card composer and the launcher call it: (2, path, 1, their
// window), with their window disabled and their thread waiting inside the call.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "../../tests/doubles/twainsource/test_source.h"
#include "testkit.h"
#include "tq/tqscan_api.h"

namespace {


class TQScan : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testsource::Install();
  }

  void SetUp() override {
    library_ = LoadLibraryA(testkit::JoinPath(testkit::InstallDir(), "TQScan.dll").c_str());
    ASSERT_NE(library_, nullptr);
    scan_ = reinterpret_cast<decltype(&TQScanToFile)>(GetProcAddress(library_, "TQScanToFile"));
    ASSERT_NE(scan_, nullptr);
    // Never shown: other tests on the same desktop look at which window is in front.
    window_ = CreateWindowA("STATIC", "Card composer", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                            nullptr, nullptr);
    log_ = testkit::JoinPath(testkit::TestOut(), "source.log");
    DeleteFileA(log_.c_str());
  }
  void TearDown() override {
    DestroyWindow(window_);
    FreeLibrary(library_);
  }

  void Source(const std::string& settings) {
    ASSERT_TRUE(testsource::Script(log_, settings));
  }
  // As the suite's programs do: the window disabled for the whole call.
  int Scan(const std::string& path) {
    EnableWindow(window_, FALSE);
    int result = scan_(2, path.c_str(), 1, window_);
    EnableWindow(window_, TRUE);
    return result;
  }
  std::string SourceLog() const { return testkit::ReadFile(log_); }

  HMODULE library_ = nullptr;
  decltype(&TQScanToFile) scan_ = nullptr;
  HWND window_ = nullptr;
  std::string log_;
};

TEST_F(TQScan, ScansOnePageIntoTheFile) {
  std::string path = testkit::JoinPath(testkit::TestOut(), "scanned.bmp");
  Source("Images=2\r\n[Image]\r\nWidth=33\r\nHeight=17\r\nPixelType=1\r\n");
  EXPECT_EQ(Scan(path), 0);
  EXPECT_EQ(testkit::ReadFile(path).substr(0, 2), "BM");
  testkit::WriteFile(path + ".json", "{\"width\": 33, \"height\": 17, \"type\": 1, \"bits\": 8}");
  std::string log = SourceLog();
  EXPECT_NE(log.find("CAPABILITY/SET cap=0x0101 con=5 type=4 size=6 value=1"), std::string::npos);  // grey
  EXPECT_NE(log.find("USERINTERFACE/ENABLEDS show=1 modal=1 parent=window"), std::string::npos);
  // One page: the rest of the batch is dropped and the source closed.
  EXPECT_NE(log.find("CONTROL/PENDINGXFERS/RESET"), std::string::npos);
  EXPECT_NE(log.find("CONTROL/IDENTITY/CLOSEDS"), std::string::npos);

  // A second scan in the same process works the same way.
  std::string again = testkit::JoinPath(testkit::TestOut(), "again.bmp");
  EXPECT_EQ(Scan(again), 0);
  EXPECT_TRUE(testkit::FileExists(again));
}

TEST_F(TQScan, CancelledOrImpossibleScansLeaveNoFile) {
  struct Case {
    const char* what;
    const char* source;
  } cases[] = {
      {"source cancels", "[Image]\r\nPixelType=1\r\nStripRows=4\r\nCancelAtStrip=2\r\n"},
      {"user closes the source's dialog", "Announce=closedsreq\r\n"},
      {"source cannot be enabled", "Enable=1,5\r\n"},
      {"source takes no mechanism", "[Cap 0x0103]\r\nRefuseValues=2,1,0\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = testkit::JoinPath(testkit::TestOut(), "none.bmp");
    Source(c.source);
    EXPECT_NE(Scan(path), 0);
    EXPECT_FALSE(testkit::FileExists(path));
    // The source is closed again, whatever happened.
    std::string log = SourceLog();
    EXPECT_NE(log.find("CONTROL/IDENTITY/CLOSEDS", log.find("CONTROL/IDENTITY/OPENDS")), std::string::npos);
    DeleteFileA(log_.c_str());
  }
  EXPECT_EQ(scan_(2, nullptr, 1, window_), -3);
  EXPECT_EQ(scan_(2, std::string(300, 'x').c_str(), 1, window_), -3);
}

}  // namespace
