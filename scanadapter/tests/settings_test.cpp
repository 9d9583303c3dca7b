// The scanner settings file: what each kind of file asks of the source, in order,
// which failures end the negotiation, and the one key the adapter writes back
// (check_ini.py reads the written files again with Python's configparser).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "fake_library.h"
#include "settings.h"
#include "testkit.h"

namespace {

using tqtwain_test::FakeLibrary;

// Writes small settings files into the test output folder, has the adapter read them and apply
// them to a FakeLibrary, then compares the logged calls with the expected list. The comparison
// covers order as well as values, because the log is one sequence. A second group of cases makes
// chosen calls fail and looks at where the log stops. The last test leaves the negotiation aside
// and checks reading and clearing the suppress flag in the file itself.
std::string Ini(const std::string& name) { return testkit::JoinPath(testkit::TestOut(), name); }

// Calls of a negotiation with the default area, brightness and contrast.
std::vector<std::string> Defaults(const std::string& pixel, const std::string& dpi, bool depth = false) {
  // The fake reports no paper unless told otherwise, hence "adf 0".
  std::vector<std::string> calls = {"mech 4", "paper?", "adf 0", "pixel " + pixel};
  // The depth request is expected only for the grey and colour pixel types, 2 and 4, and sits
  // between the pixel type and the resolution. Defaults("2", "100", true) therefore gives ten
  // calls, and the same without depth gives nine.
  if (depth) calls.push_back("depth 8");
  calls.insert(calls.end(), {"xres " + dpi, "yres " + dpi, "layout 0.00 0.00 8.30 11.70 32",
                             "brightness 0 -100 100", "contrast 0 -100 100"});
  return calls;
}

TEST(ScanSettings, EachFileAsksTheSourceForItsSettingsInOrder) {
  struct Case {
    const char* name;
    const char* file;  // nullptr: no file at all
    // Selects where brightness and contrast come from: 5 takes them from [Scan Button], 1000 from
    // [Scanner Settings]. Scan mode and resolution come from [Scanner Settings] with either.
    int id;
    std::vector<std::string> calls;
  };
  // Resolution is an index, not a dpi value: 0 gives 800, 3 gives 300, 4 gives 200 and 7 gives 75,
  // while 12 and -1 fall back to 100. ScanMode 1 and 2 become pixel types 2 and 4, and 40 falls
  // back to 1. A number with trailing text still counts, so "5.5cm" is 5.50, but "wide" leaves the
  // default width of 8.30.
  const Case cases[] = {
      {"no file", nullptr, 1000, Defaults("1", "100")},
      {"grey", "[Scanner Settings]\r\nScanMode=1\r\n", 1000, Defaults("2", "100", true)},
      {"colour", "[Scanner Settings]\r\nScanMode=2\r\n", 1000, Defaults("4", "100", true)},
      {"300 dpi", "[Scanner Settings]\r\nResolution=3\r\n", 1000, Defaults("1", "300")},
      {"800 dpi", "[Scanner Settings]\r\nResolution=0\r\n", 1000, Defaults("1", "800")},
      {"75 dpi", "[Scanner Settings]\r\nResolution=7\r\n", 1000, Defaults("1", "75")},
      {"index beyond the table", "[Scanner Settings]\r\nResolution=12\r\n", 1000, Defaults("1", "100")},
      {"negative index", "[Scanner Settings]\r\nResolution=-1\r\n", 1000, Defaults("1", "100")},
      {"mode beyond the pixel types", "[Scanner Settings]\r\nScanMode=40\r\n", 1000, Defaults("1", "100")},
      {"area", "[Scanner Settings]\r\nScanWidth=4.25\r\nScanHeight=5.5cm\r\n", 1000,
       {"mech 4", "paper?", "adf 0", "pixel 1", "xres 100", "yres 100", "layout 0.00 0.00 4.25 5.50 32",
        "brightness 0 -100 100", "contrast 0 -100 100"}},
      {"area that holds no number", "[Scanner Settings]\r\nScanWidth=wide\r\nScanHeight=\r\n", 1000,
       Defaults("1", "100")},
      {"saved brightness and contrast",
       "[Scanner Settings]\r\nBrightness=-40\r\nContrast=25\r\n[Scan Button]\r\nBrightness=70\r\nContrast=-5\r\n", 1000,
       {"mech 4", "paper?", "adf 0", "pixel 1", "xres 100", "yres 100", "layout 0.00 0.00 8.30 11.70 32",
        "brightness -40 -100 100", "contrast 25 -100 100"}},
      {"the scan button's brightness and contrast, the rest saved",
       "[Scanner Settings]\r\nScanMode=2\r\nResolution=4\r\nBrightness=-40\r\nContrast=25\r\n"
       "[Scan Button]\r\nScanMode=1\r\nResolution=0\r\nBrightness=70\r\nContrast=-5\r\n",
       5,
       {"mech 4", "paper?", "adf 0", "pixel 4", "depth 8", "xres 200", "yres 200", "layout 0.00 0.00 8.30 11.70 32",
        "brightness 70 -100 100", "contrast -5 -100 100"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Ini("read.ini");
    // All cases share one path, so a file left by an earlier case or run would otherwise be read
    // by the "no file" case.
    DeleteFileA(path.c_str());
    if (c.file) {
      ASSERT_TRUE(testkit::WriteFile(path, c.file));
    }
    FakeLibrary library;
    // Unusable values in the file must not fail the negotiation; they are replaced by defaults and
    // the result stays TRUE.
    EXPECT_TRUE(tqtwain::ApplyScanSettings(library, tqtwain::ReadScanSettings(path, c.id)));
    EXPECT_EQ(library.calls, c.calls);
  }
}

TEST(ScanSettings, RequiredStepsEndTheNegotiationOthersDoNot) {
  struct Case {
    std::vector<std::string> refuse;
    BOOL applied;
    // The fake logs a call before refusing it, so when a required step fails the last entry is
    // that very step. When only optional steps fail, the log runs through to contrast.
    const char* lastCall;
  };
  const Case cases[] = {
      {{"mech"}, FALSE, "mech 4"},
      {{"pixel"}, FALSE, "pixel 2"},
      {{"xres"}, FALSE, "xres 100"},
      {{"yres"}, FALSE, "yres 100"},
      {{"layout"}, FALSE, "layout 0.00 0.00 8.30 11.70 32"},
      {{"paper?", "adf", "depth", "brightness", "contrast"}, TRUE, "contrast 0 -100 100"},
  };
  // Grey mode is needed here because the default mode never asks for a bit depth, and refusing
  // "depth" would then prove nothing.
  std::string path = Ini("grey.ini");
  ASSERT_TRUE(testkit::WriteFile(path, "[Scanner Settings]\r\nScanMode=1\r\n"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refuse[0]);
    FakeLibrary library;
    library.refuse = c.refuse;
    EXPECT_EQ(tqtwain::ApplyScanSettings(library, tqtwain::ReadScanSettings(path, 1000)), c.applied);
    EXPECT_EQ(library.calls.back(), c.lastCall);
  }
  // The feeder is switched on exactly when it holds paper.
  FakeLibrary library;
  library.paperLoaded = 1;
  tqtwain::ApplyScanSettings(library, tqtwain::ReadScanSettings(path, 1000));
  // Index 2 follows "mech 4" and "paper?", the two calls that come before the feeder switch.
  EXPECT_EQ(library.calls[2], "adf 1");
}

TEST(ScanSettings, SuppressFlagIsReadAndTurnedOffInPlace) {
  // With no file to read, the flag counts as on.
  EXPECT_TRUE(tqtwain::ReadSuppressDialog(Ini("missing.ini")));
  std::string off = Ini("off.ini");
  ASSERT_TRUE(testkit::WriteFile(off, "[Scanner Settings]\r\nSuppressTWAIN=0\r\n"));
  EXPECT_FALSE(tqtwain::ReadSuppressDialog(off));

  // A file the settings tool wrote keeps everything else; a missing one is made.
  std::string kept = Ini("kept.ini");
  ASSERT_TRUE(testkit::WriteFile(kept,
                                 "; written by the scan settings tool\r\n[Scanner Settings]\r\nSuppressTWAIN=1\r\n"
                                 "ScanMode=2\r\nResolution=3\r\nScanWidth=8.5\r\n[Scan Button]\r\nBrightness=12\r\n"
                                 "[Tool]\r\nWindow=10,10\r\n"));
  // Confirms the flag starts on, so the FALSE after the write can only come from the write.
  EXPECT_TRUE(tqtwain::ReadSuppressDialog(kept));
  EXPECT_TRUE(tqtwain::WriteSuppressOff(kept));
  EXPECT_FALSE(tqtwain::ReadSuppressDialog(kept));
  // Each line is section, key and value separated by bars, listing the keys that must survive
  // along with the changed one.
  ASSERT_TRUE(testkit::WriteFile(Ini("kept.ini.expect"),
                                 "Scanner Settings|SuppressTWAIN|0\nScanner Settings|ScanMode|2\n"
                                 "Scanner Settings|Resolution|3\nScanner Settings|ScanWidth|8.5\n"
                                 "Scan Button|Brightness|12\nTool|Window|10,10\n"));
  std::string made = Ini("made.ini");
  // Removes what an earlier run left, so the write has to create the file.
  DeleteFileA(made.c_str());
  EXPECT_TRUE(tqtwain::WriteSuppressOff(made));
  ASSERT_TRUE(testkit::WriteFile(Ini("made.ini.expect"), "Scanner Settings|SuppressTWAIN|0\n"));
}

}  // namespace
