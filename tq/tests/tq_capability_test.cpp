// Capability exports of the scanning library against the test source, through Wine's
// source manager: each case scripts the source's answers, calls one export and checks
// what it returns and what the source received (container, item type, FIX32 bytes).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../../tests/doubles/twainsource/test_source.h"
#include "testkit.h"
#include "tq/tq_api.h"

namespace {

using testsource::WindowsDir;

// A FIX32 as the source logs it, "whole:frac", made as the library makes one.
std::string Fix(double value) {
  // Half a step is added and the cast cuts towards zero, so 2.2 gives 144179 ("2:13107"), while a
  // negative whole number ends one step high: -1000 becomes -65535999, which prints as "-1000:1".
  int32_t scaled = static_cast<int32_t>(static_cast<double>(static_cast<float>(value)) * 65536.0 + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%d:%u", static_cast<int16_t>(scaled >> 16), static_cast<unsigned>(scaled & 0xffff));
  return text;
}

// The exports are called through pointers filled in at run time. Taking the types from the header
// makes a call that does not fit the declaration fail to compile.
struct Exports {
  decltype(&tqOpenDS) openDS;
  decltype(&tqCloseDS) closeDS;
  decltype(&tqGetBrightness) getBrightness;
  decltype(&tqSetBrightness) setBrightness;
  decltype(&tqGetContrast) getContrast;
  decltype(&tqSetContrast) setContrast;
  decltype(&tqGetHighlight) getHighlight;
  decltype(&tqSetHighlight) setHighlight;
  decltype(&tqGetShadow) getShadow;
  decltype(&tqSetShadow) setShadow;
  decltype(&tqSetThreshold) setThreshold;
  decltype(&tqGetGamma) getGamma;
  decltype(&tqSetGamma) setGamma;
  decltype(&tqIsADFAvailable) isADFAvailable;
  decltype(&tqIsADFPaperLoaded) isADFPaperLoaded;
  decltype(&tqIsPaperLoaded) isPaperLoaded;
  decltype(&tqGetADFEnable) getADFEnable;
  decltype(&tqSetADFEnable) setADFEnable;
  decltype(&tqSetIndicatorEnable) setIndicatorEnable;
  decltype(&tqGetDSProductName) getDSProductName;
  decltype(&tqGetPendingCount) getPendingCount;
  decltype(&tqGetUnit) getUnit;
  decltype(&tqSetUnit) setUnit;
  decltype(&tqGetPixelFlavor) getPixelFlavor;
  decltype(&tqGetPixelType) getPixelType;
  decltype(&tqSetPixelType) setPixelType;
  decltype(&tqGetSupportedPixelType) getSupportedPixelType;
  decltype(&tqSetSupportedPixelType) setSupportedPixelType;
  decltype(&tqSetBitDepth) setBitDepth;
  decltype(&tqGetXScale) getXScale;
  decltype(&tqSetXScale) setXScale;
  decltype(&tqGetYScale) getYScale;
  decltype(&tqGetXferMech) getXferMech;
  decltype(&tqSetXferMech) setXferMech;
  decltype(&tqGetXferCount) getXferCount;
  decltype(&tqGetPaperSize) getPaperSize;
  decltype(&tqSetPaperSize) setPaperSize;
  decltype(&tqGetSupportedPaperSize) getSupportedPaperSize;
  decltype(&tqSetSupportedPaperSize) setSupportedPaperSize;
  decltype(&tqGetXResolution) getXResolution;
  decltype(&tqSetXResolution) setXResolution;
  decltype(&tqIsThisDPIAvailable) isThisDPIAvailable;
  decltype(&tqGetMaxArea) getMaxArea;
  decltype(&tqSetImageLayout) setImageLayout;
  decltype(&tqGetDSPalette) getDSPalette;
  decltype(&tqCapNegotiate) capNegotiate;
};

// The library handle, window and export table are static and serve the whole suite, while the
// source is opened and closed around each test. Tests steer the source through the ini and judge
// it by the log.
class Capabilities : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tq_ = testsource::LoadInstalledLibrary("TQ.dll");
    ASSERT_NE(tq_, nullptr);
#define BIND(field, name) TESTSOURCE_BIND(tq_, x_.field, name)
    BIND(openDS, tqOpenDS); BIND(closeDS, tqCloseDS);
    BIND(getBrightness, tqGetBrightness); BIND(setBrightness, tqSetBrightness);
    BIND(getContrast, tqGetContrast); BIND(setContrast, tqSetContrast);
    BIND(getHighlight, tqGetHighlight); BIND(setHighlight, tqSetHighlight);
    BIND(getShadow, tqGetShadow); BIND(setShadow, tqSetShadow); BIND(setThreshold, tqSetThreshold);
    BIND(getGamma, tqGetGamma); BIND(setGamma, tqSetGamma);
    BIND(isADFAvailable, tqIsADFAvailable); BIND(isADFPaperLoaded, tqIsADFPaperLoaded);
    BIND(isPaperLoaded, tqIsPaperLoaded); BIND(getADFEnable, tqGetADFEnable); BIND(setADFEnable, tqSetADFEnable);
    BIND(setIndicatorEnable, tqSetIndicatorEnable); BIND(getDSProductName, tqGetDSProductName);
    BIND(getPendingCount, tqGetPendingCount);
    BIND(getUnit, tqGetUnit); BIND(setUnit, tqSetUnit); BIND(getPixelFlavor, tqGetPixelFlavor);
    BIND(getPixelType, tqGetPixelType); BIND(setPixelType, tqSetPixelType);
    BIND(getSupportedPixelType, tqGetSupportedPixelType); BIND(setSupportedPixelType, tqSetSupportedPixelType);
    BIND(setBitDepth, tqSetBitDepth); BIND(getXScale, tqGetXScale); BIND(setXScale, tqSetXScale);
    BIND(getYScale, tqGetYScale);
    BIND(getXferMech, tqGetXferMech); BIND(setXferMech, tqSetXferMech); BIND(getXferCount, tqGetXferCount);
    BIND(getPaperSize, tqGetPaperSize); BIND(setPaperSize, tqSetPaperSize);
    BIND(getSupportedPaperSize, tqGetSupportedPaperSize); BIND(setSupportedPaperSize, tqSetSupportedPaperSize);
    BIND(getXResolution, tqGetXResolution); BIND(setXResolution, tqSetXResolution);
    BIND(isThisDPIAvailable, tqIsThisDPIAvailable); BIND(getMaxArea, tqGetMaxArea);
    BIND(setImageLayout, tqSetImageLayout); BIND(getDSPalette, tqGetDSPalette); BIND(capNegotiate, tqCapNegotiate);
#undef BIND
    window_ = CreateWindowA("STATIC", "capabilities", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }

  // The ini has to be written before openDS, because the source is scripted from it and the
  // library asks for the adjustment ranges while opening.
  void SetUp() override {
    log_ = testkit::JoinPath(testkit::TestOut(), "source.log");
    testkit::WriteFile(Ini(), "[Source]\r\nLog=" + log_ + "\r\n");
    ASSERT_EQ(x_.openDS(window_, "Capabilities"), 0);
  }
  // Expects an open source, which is why tests that close it open it again before they end.
  void TearDown() override { x_.closeDS(); }

  static std::string Ini() { return WindowsDir() + "\\twain_64\\sane.ini"; }
  // Scripts one key of a capability's section ("Cap 0x1101").
  static void Script(TW_UINT16 cap, const char* key, const std::string& value) {
    char section[32];
    std::snprintf(section, sizeof section, "Cap 0x%04X", cap);
    WritePrivateProfileStringA(section, key, value.c_str(), Ini().c_str());
  }
  // Needed after scripting an adjustment's range, which the library keeps from opening. The ASSERT
  // here returns from this helper alone; the calling test goes on.
  static void Reopen() {
    x_.closeDS();
    ASSERT_EQ(x_.openDS(window_, "Capabilities"), 0);
  }

  // The lines the source logged while `call` ran.
  std::vector<std::string> Received(const std::function<void()>& call) {
    // The log's length is the mark: what lies beyond it afterwards was caused by the call. The log
    // must not be started anew in between, as substr throws when the mark is past the end.
    size_t before = testkit::ReadFile(log_).size();
    call();
    std::vector<std::string> lines;
    std::istringstream in(testkit::ReadFile(log_).substr(before));
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  // The SET lines among them, from " con=" on.
  std::vector<std::string> Sets(const std::function<void()>& call) {
    std::vector<std::string> sets;
    // Questions are dropped and the text before "cap=" is cut off. A SET line without "cap=" would
    // make substr throw, so layout calls, whose lines carry "frame=", go through Received instead.
    for (const std::string& line : Received(call))
      if (line.find("/SET ") != std::string::npos) sets.push_back(line.substr(line.find("cap=")));
    return sets;
  }

  static inline HMODULE tq_ = nullptr;
  static inline HWND window_ = nullptr;
  static inline Exports x_ = {};
  std::string log_;
};

// The expected values fit counting steps from the source's minimum and rounding a half up.
// Contrast 37 lies 137 above the minimum, 13.7 steps of 10, so 14 steps are taken and -100 + 140 =
// 40 is sent.
TEST_F(Capabilities, AdjustmentsMapTheCallersScaleOntoTheSourceRange) {
  struct Case {
    TW_UINT16 cap;
    const char* range;  // the source's range, read when it is opened
    // The caller's value and the ends of the caller's own scale. A value outside them is not
    // clamped: -150 on -100 to 100 lies 500 below the minimum of -1000, which rounds to -499 and
    // gives -1499.
    short value, low, high;
    double sent;
  };
  const Case cases[] = {
      {ICAP_BRIGHTNESS, "range FIX32 -1000 1000 1 0 0", 50, -100, 100, 500},
      {ICAP_BRIGHTNESS, "range FIX32 -1000 1000 1 0 0", -100, -100, 100, -1000},
      {ICAP_BRIGHTNESS, "range FIX32 -1000 1000 1 0 0", 100, -100, 100, 1000},
      {ICAP_BRIGHTNESS, "range FIX32 -1000 1000 1 0 0", -150, -100, 100, -1499},
      {ICAP_CONTRAST, "range FIX32 -100 100 10 0 0", 37, -100, 100, 40},
      {ICAP_CONTRAST, "range FIX32 -100 100 10 0 0", -37, -100, 100, -40},
      {ICAP_HIGHLIGHT, "range FIX32 0 255 1 0 0", 33, 0, 100, 84},
      {ICAP_SHADOW, "enum FIX32 0 0 : 0 128 255", 50, 0, 100, 128},
      // An empty enumeration keeps the defaults (-1000 to 1000 for brightness).
      {ICAP_BRIGHTNESS, "enum FIX32 0 0 :", 100, -100, 100, 1000},
      // A range that is one point keeps the defaults too.
      {ICAP_THRESHOLD, "range FIX32 7 7 1 7 7", 255, 0, 255, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    Script(c.cap, "Get", c.range);
    // The range has to be in the ini before the source is opened again, or the setter would still
    // work with the range read earlier.
    Reopen();
    std::vector<std::string> sets = Sets([&] {
      int result = c.cap == ICAP_BRIGHTNESS ? x_.setBrightness(c.value, c.low, c.high)
                   : c.cap == ICAP_CONTRAST ? x_.setContrast(c.value, c.low, c.high)
                   : c.cap == ICAP_HIGHLIGHT ? x_.setHighlight(c.value, c.low, c.high)
                   : c.cap == ICAP_SHADOW   ? x_.setShadow(c.value, c.low, c.high)
                                            : x_.setThreshold(c.value, c.low, c.high);
      EXPECT_EQ(result, 0);
    });
    char expected[64];
    // con=5 is a one-value container and type=7 a FIX32; the size is 6 bytes, two for the type and
    // four for the item.
    std::snprintf(expected, sizeof expected, "cap=0x%04X con=5 type=7 size=6 value=", c.cap);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0], expected + Fix(c.sent));
    Script(c.cap, "Get", "");
  }
  // A source that fails with TWCC_OPERATIONERROR on its brightness range is closed again.
  Script(ICAP_BRIGHTNESS, "Get", "refuse 5");
  Script(ICAP_BRIGHTNESS, "GetCurrent", "refuse 5");
  x_.closeDS();
  EXPECT_EQ(x_.openDS(window_, "Capabilities"), 5);
  // 11 is TWAIN's sequence error: the failed opening has left no source to close.
  EXPECT_EQ(x_.closeDS(), 11);
  Script(ICAP_BRIGHTNESS, "Get", "");
  Script(ICAP_BRIGHTNESS, "GetCurrent", "");
  ASSERT_EQ(x_.openDS(window_, "Capabilities"), 0);
}

// Mapping back adds a half to the final number and cuts towards zero, unlike the setter, which
// rounds from the minimum. 500 gives 50.5, cut to 50; -500 gives -49.5, cut to -49; so -100 is
// sent as -1000 and reads back as -99.
TEST_F(Capabilities, AdjustmentGettersMapBackAndFallBack) {
  struct Case {
    // A readable answer to GetCurrent is enough by itself. When it cannot be read as one value, as
    // with the array, Get is used instead, and the 200 that ends the range gives 20.
    const char* current;
    const char* get;
    short expected;
    int result;
  };
  // Brightness keeps its default range -1000 to 1000; the caller's scale is -100 to 100.
  const Case cases[] = {
      {"one FIX32 500", "", 50, 0},
      {"one FIX32 1000", "", 100, 0},
      {"one FIX32 -500", "", -49, 0},
      {"one FIX32 -1000", "", -99, 0},
      {"enum FIX32 1 0 : 0 250", "", 25, 0},
      {"array FIX32 1 2", "range FIX32 -1000 1000 1 0 200", 20, 0},
      {"refuse 13", "refuse 13", 0, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    Script(ICAP_BRIGHTNESS, "GetCurrent", c.current);
    Script(ICAP_BRIGHTNESS, "Get", c.get);
    short value = 1234;
    EXPECT_EQ(x_.getBrightness(&value, -100, 100), c.result);
    EXPECT_EQ(value, c.expected);
  }
  short value = 0;
  Script(ICAP_HIGHLIGHT, "Get", "refuse 13");
  EXPECT_EQ(x_.getHighlight(&value, 0, 255), 13);
  EXPECT_EQ(value, 127);  // the midpoint
  Script(ICAP_HIGHLIGHT, "Get", "one INT16 40");
  EXPECT_EQ(x_.getHighlight(&value, 0, 255), 0);
  EXPECT_EQ(value, 40);
  // A scale whose ends are equal has no width to divide by, so the call is refused with 10, the
  // bad-value code, yet it still writes a result: 255 for highlight and 0 for shadow.
  EXPECT_EQ(x_.getHighlight(&value, 5, 5), 10);
  EXPECT_EQ(value, 255);
  EXPECT_EQ(x_.getShadow(&value, 5, 5), 10);
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(Sets([&] { EXPECT_EQ(x_.setShadow(1, 5, 5), 10); }).empty());

  // Gamma: one value only, 2.2 when none; set as FIX32.
  double gamma = 0;
  EXPECT_EQ(x_.getGamma(&gamma), 13);
  EXPECT_DOUBLE_EQ(gamma, 2.2);
  Script(ICAP_GAMMA, "Get", "one FIX32 1.5");
  EXPECT_EQ(x_.getGamma(&gamma), 0);
  EXPECT_DOUBLE_EQ(gamma, 1.5);
  auto sets = Sets([&] { EXPECT_EQ(x_.setGamma(2.2), 0); });
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0], "cap=0x1108 con=5 type=7 size=6 value=2:13107");

  // Contrast tries FIX32, then INT8 twice.
  Script(ICAP_CONTRAST, "Set", "1,13");
  // The condition code comes back once the three tries are refused. The caller's 50 maps to 500,
  // which FIX32 carries in full; INT8 keeps just the low byte, 0xF4, which reads as -12.
  sets = Sets([&] { EXPECT_EQ(x_.setContrast(50, -100, 100), 13); });
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_NE(sets[0].find("type=7"), std::string::npos);
  EXPECT_NE(sets[1].find("type=0 size=6 value=-12"), std::string::npos) << sets[1];  // 500 as INT8
  EXPECT_NE(sets[2].find("type=0"), std::string::npos);
}

TEST_F(Capabilities, FeederAndIndicatorFlags) {
  int flag = 7;
  EXPECT_EQ(x_.isADFPaperLoaded(&flag), 13);
  EXPECT_EQ(flag, 0);
  Script(CAP_FEEDERLOADED, "Get", "one BOOL 1");
  EXPECT_EQ(x_.isADFPaperLoaded(&flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(x_.isPaperLoaded(&flag), 0);
  EXPECT_EQ(flag, 1);
  Script(CAP_FEEDERENABLED, "Get", "enum BOOL 0 0 : 1");
  // This getter wants a one-value container: an enumeration gets 10 and a flag of 0, although its
  // current item is 1.
  EXPECT_EQ(x_.isADFAvailable(&flag), 10);
  EXPECT_EQ(flag, 0);
  Script(CAP_FEEDERENABLED, "Get", "one UINT32 70000");
  EXPECT_EQ(x_.getADFEnable(&flag), 0);
  EXPECT_EQ(flag, 70000);  // passed on, not reduced to 0 or 1

  Script(CAP_FEEDERENABLED, "SetTypes", "4");
  // The source takes UINT16 alone here, so the BOOL try is refused and the same value goes out
  // again as UINT16. The caller sees just the final success.
  auto sets = Sets([&] { EXPECT_EQ(x_.setADFEnable(1), 0); });
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0], "cap=0x1002 con=5 type=6 size=6 value=1");
  EXPECT_EQ(sets[1], "cap=0x1002 con=5 type=4 size=6 value=1");
  sets = Sets([&] { EXPECT_EQ(x_.setIndicatorEnable(0), 0); });
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0], "cap=0x100B con=5 type=6 size=6 value=0");

  char name[34] = "x";
  EXPECT_EQ(x_.getDSProductName(name), 0);
  EXPECT_STREQ(name, "Test Flatbed A");
  short pending = 5;
  EXPECT_EQ(x_.getPendingCount(&pending), 11);  // not enabled
  EXPECT_EQ(pending, 5);
}

TEST_F(Capabilities, UnitsPixelTypesAndBitDepthAsFlags) {
  struct UnitCase {
    const char* answer;
    WORD flag;
    int result;
  };
  // The flag is 1 << code: centimetres (1) give 2, pixels (5) give 32, and the enumeration's item
  // at index 2, code 3, gives 8. Code 6 falls back to inches with result 0, while a refusal or a
  // range gives inches with an error.
  const UnitCase units[] = {
      {"one UINT16 1", 2, 0}, {"one UINT16 5", 32, 0}, {"one UINT16 6", 1, 0},
      {"enum UINT16 2 0 : 0 1 3", 8, 0}, {"refuse 13", 1, 13}, {"range UINT16 0 5 1 0 2", 1, 10},
  };
  for (const UnitCase& c : units) {
    Script(ICAP_UNITS, "Get", c.answer);
    WORD flag = 0;
    EXPECT_EQ(x_.getUnit(&flag), c.result) << c.answer;
    EXPECT_EQ(flag, c.flag) << c.answer;
  }
  Script(ICAP_UNITS, "Get", "");
  // The setter takes the TWAIN value itself: 2 asks for picas.
  auto sets = Sets([&] { EXPECT_EQ(x_.setUnit(2), 0); });
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0], "cap=0x0102 con=5 type=4 size=6 value=2");

  // The flag is the reverse of the TWAIN code, where 0 is chocolate and 1 vanilla; without an
  // answer chocolate is assumed.
  BOOL chocolate = 5;
  EXPECT_EQ(x_.getPixelFlavor(&chocolate), 13);
  EXPECT_EQ(chocolate, 1);
  Script(ICAP_PIXELFLAVOR, "Get", "one UINT16 1");
  EXPECT_EQ(x_.getPixelFlavor(&chocolate), 0);
  EXPECT_EQ(chocolate, 0);

  // Code 2 becomes 1 << 2 = 4 and code 8 becomes 0x100. A 9 has no flag of its own and comes back
  // as grey, code 1 and flag 2, still with result 0.
  const std::pair<const char*, WORD> types[] = {{"one UINT16 2", 4}, {"one UINT16 9", 2}, {"enum UINT16 1 0 : 0 8", 0x100}};
  for (auto [answer, flag] : types) {
    Script(ICAP_PIXELTYPE, "Get", answer);
    WORD got = 0;
    EXPECT_EQ(x_.getPixelType(&got), 0) << answer;
    EXPECT_EQ(got, flag) << answer;
  }
  // The setter needs a single known bit and sends its position: 0x100 is bit 8. Two bits (0x6), no
  // bit, or a bit past 8 (0x200) send 1, grey, instead of giving an error.
  const std::pair<WORD, int> setTypes[] = {{0x100, 8}, {0x4, 2}, {0x6, 1}, {0x200, 1}, {0, 1}, {0xffff, 1}};
  for (auto [flag, value] : setTypes) {
    sets = Sets([&] { EXPECT_EQ(x_.setPixelType(flag), 0); });
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0], "cap=0x0101 con=5 type=4 size=6 value=" + std::to_string(value)) << flag;
  }

  Script(ICAP_PIXELTYPE, "Get", "enum UINT16 0 0 : 0 2 9");
  WORD mask = 0;
  EXPECT_EQ(x_.getSupportedPixelType(&mask), 0);
  EXPECT_EQ(mask, 5);
  // An enumeration that claims four thousand million items is read as far as it goes.
  Script(ICAP_PIXELTYPE, "ClaimItems", "4000000000");
  // The clock covers two readers of a list: the pixel-type getter and the shadow range read during
  // Reopen. A loop over the claimed count would run far past five seconds or leave the block.
  DWORD start = GetTickCount();
  EXPECT_EQ(x_.getSupportedPixelType(&mask), 0);
  EXPECT_EQ(mask, 5);
  Script(ICAP_SHADOW, "Get", "enum FIX32 0 0 : 10 250");
  Script(ICAP_SHADOW, "ClaimItems", "4000000000");
  Reopen();
  EXPECT_LT(GetTickCount() - start, 5000u);
  Script(ICAP_PIXELTYPE, "ClaimItems", "");
  // One value is no list, hence 10 and an empty mask below; the 2 also serves as the current type
  // that setSupportedPixelType puts back.
  Script(ICAP_PIXELTYPE, "Get", "one UINT16 2");
  EXPECT_EQ(x_.getSupportedPixelType(&mask), 10);
  EXPECT_EQ(mask, 0);
  // The list goes out, then the type that was current comes back.
  sets = Sets([&] { EXPECT_EQ(x_.setSupportedPixelType(0x205), 0); });
  // 0x205 has bits 0, 2 and 9, of which 9 is dropped. The size is 16 bytes of TW_ENUMERATION plus
  // two 2-byte items, 20 in all.
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0], "cap=0x0101 con=4 type=4 size=20 count=2 current=0 default=0 items=0,2");
  EXPECT_EQ(sets[1], "cap=0x0101 con=5 type=4 size=6 value=2");
  sets = Sets([&] { EXPECT_EQ(x_.setSupportedPixelType(0), 0); });
  EXPECT_EQ(sets[0], "cap=0x0101 con=4 type=4 size=16 count=0 current=0 default=0 items=");

  sets = Sets([&] { EXPECT_EQ(x_.setBitDepth(8), 0); });
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0], "cap=0x112B con=5 type=4 size=6 value=8");
}

TEST_F(Capabilities, ScalingMechanismAndCount) {
  double current = 0, lowest = 0, highest = 0;
  Script(ICAP_XSCALING, "Get", "range FIX32 0.5 4 0.5 1 1");
  EXPECT_EQ(x_.getXScale(&current, &lowest, &highest), 0);
  EXPECT_EQ(current, 1.0);
  EXPECT_EQ(lowest, 0.5);
  EXPECT_EQ(highest, 4.0);
  Script(ICAP_YSCALING, "Get", "array FIX32 1 2");
  Script(ICAP_YSCALING, "GetCurrent", "one FIX32 2");
  EXPECT_EQ(x_.getYScale(&current, &lowest, &highest), 0);
  EXPECT_EQ(current + lowest + highest, 6.0);
  Script(ICAP_XSCALING, "Get", "refuse 13");
  EXPECT_EQ(x_.getXScale(&current, &lowest, &highest), 13);
  EXPECT_EQ(current + lowest + highest, 3.0);
  auto sets = Sets([&] { EXPECT_EQ(x_.setXScale(1.5), 0); });
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0], "cap=0x1124 con=5 type=7 size=6 value=1:32768");

  // The flag is 1 << code: memory, 2, gives 4 and file, 1, gives 2. Code 3 gives 4 as well, memory
  // being the fallback.
  WORD mechanism = 0;
  EXPECT_EQ(x_.getXferMech(&mechanism), 0);
  EXPECT_EQ(mechanism, 4);  // opening asked for memory
  Script(ICAP_XFERMECH, "GetCurrent", "one UINT16 1");
  EXPECT_EQ(x_.getXferMech(&mechanism), 0);
  EXPECT_EQ(mechanism, 2);
  Script(ICAP_XFERMECH, "GetCurrent", "enum UINT16 1 0 : 0 3");
  EXPECT_EQ(x_.getXferMech(&mechanism), 0);
  EXPECT_EQ(mechanism, 4);
  Script(ICAP_XFERMECH, "GetCurrent", "");
  Script(ICAP_XFERMECH, "SetTypes", "1");
  // Flag 8 would be code 3, which the setter replaces with memory, 2. SetTypes lets in INT16
  // alone, so the UINT16 try is refused and a second follows.
  sets = Sets([&] { EXPECT_EQ(x_.setXferMech(8), 0); });
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0], "cap=0x0103 con=5 type=4 size=6 value=2");
  EXPECT_EQ(sets[1], "cap=0x0103 con=5 type=1 size=6 value=2");

  // Straight negotiation: the TWAIN return code, the container the caller's.
  TW_CAPABILITY cap = {ICAP_XFERMECH, TWON_DONTCARE16, nullptr};
  // The caller's TW_CAPABILITY is filled in directly: on success ConType and hContainer are set,
  // and the caller must free the block.
  EXPECT_EQ(x_.capNegotiate(MSG_GET, &cap), TWRC_SUCCESS);
  EXPECT_EQ(cap.ConType, TWON_ONEVALUE);
  GlobalFree(cap.hContainer);
  TW_CAPABILITY unknown = {ICAP_GAMMA, TWON_DONTCARE16, nullptr};
  EXPECT_EQ(x_.capNegotiate(MSG_GET, &unknown), TWRC_FAILURE);

  short count = 0;
  EXPECT_EQ(x_.getXferCount(&count), 13);
  EXPECT_EQ(count, 1);
  Script(CAP_XFERCOUNT, "Get", "one INT16 -1");
  EXPECT_EQ(x_.getXferCount(&count), 0);
  EXPECT_EQ(count, -1);
}

TEST_F(Capabilities, PaperSizesBothWays) {
  WORD flag = 0;
  Script(ICAP_SUPPORTEDSIZES, "Get", "one UINT16 1");
  EXPECT_EQ(x_.getPaperSize(&flag), 0);
  EXPECT_EQ(flag, 2);
  Script(ICAP_SUPPORTEDSIZES, "Get", "one UINT16 11");
  EXPECT_EQ(x_.getPaperSize(&flag), 0);
  EXPECT_EQ(flag, 1);
  // Sizes are flags of one bit: 8 is bit 3 and 256 is bit 8. Two bits (6) or a bit past 8 (512)
  // send 0, TWAIN's code for no fixed size, without an error.
  const std::pair<WORD, int> sizes[] = {{8, 3}, {6, 0}, {512, 0}, {256, 8}};
  for (auto [size, value] : sizes) {
    auto sets = Sets([&] { EXPECT_EQ(x_.setPaperSize(size), 0); });
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0], "cap=0x1122 con=5 type=4 size=6 value=" + std::to_string(value));
  }
  Script(ICAP_SUPPORTEDSIZES, "Get", "enum UINT16 0 0 : 1 3 7 9");
  WORD mask = 0;
  EXPECT_EQ(x_.getSupportedPaperSize(&mask), 0);
  // Codes 1, 3 and 7 give 2 + 8 + 128, and 9 falls into bit 0, which makes 139. The pixel-type
  // mask drops such a code instead.
  EXPECT_EQ(mask, 139);
  // Going out, bits 0 and 9 are left out of the list, so just code 3 remains and the block is 16 +
  // 2 bytes. With bit 0 alone the list is empty.
  auto sets = Sets([&] { EXPECT_EQ(x_.setSupportedPaperSize(1 + 8 + 512), 0); });
  EXPECT_EQ(sets[0], "cap=0x1122 con=4 type=4 size=18 count=1 current=0 default=0 items=3");
  sets = Sets([&] { EXPECT_EQ(x_.setSupportedPaperSize(1), 0); });
  EXPECT_EQ(sets[0], "cap=0x1122 con=4 type=4 size=16 count=0 current=0 default=0 items=");

  // Without a source the manager refuses; the answer is its condition, not 11.
  x_.closeDS();
  mask = 0;
  // With no source open this getter returns the manager's code and writes a mask of 1, while
  // getPaperSize gives 11 and leaves the flag alone.
  int result = x_.getSupportedPaperSize(&mask);
  EXPECT_NE(result, 11);
  EXPECT_GT(result, 0);
  EXPECT_EQ(mask, 1);
  flag = 77;
  EXPECT_EQ(x_.getPaperSize(&flag), 11);
  EXPECT_EQ(flag, 77);
  ASSERT_EQ(x_.openDS(window_, "Capabilities"), 0);
}

TEST_F(Capabilities, ResolutionsInDotsPerInch) {
  struct Case {
    const char* unit;
    const char* answer;
    short current, minimum, maximum;
  };
  // Per-centimetre values are multiplied by 2.54 and then cut: 118.125 gives 300.04, so 300, and
  // 20 gives 50.8, so 50. Cutting also turns 299.6 into 299. A refusal gives 100 three times.
  const Case cases[] = {
      {"", "range FIX32 50 1200 1 300 300", 300, 50, 1200},
      {"one UINT16 1", "range FIX32 20 472.5 1 118.125 118.125", 300, 50, 1200},
      {"", "enum FIX32 2 0 : 75 150 300 600", 300, 75, 600},
      {"", "one UINT16 300", 300, 300, 300},
      {"", "one FIX32 299.6", 299, 299, 299},
      {"", "refuse 13", 100, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Script(ICAP_UNITS, "Get", c.unit);
    Script(ICAP_XRESOLUTION, "Get", c.answer);
    short current = 0, minimum = 0, maximum = 0;
    x_.getXResolution(&current, &minimum, &maximum);
    EXPECT_EQ(current, c.current);
    EXPECT_EQ(minimum, c.minimum);
    EXPECT_EQ(maximum, c.maximum);
  }
  Script(ICAP_UNITS, "Get", "one UINT16 1");
  auto sets = Sets([&] { EXPECT_EQ(x_.setXResolution(300), 0); });
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0], "cap=0x1118 con=5 type=7 size=6 value=" + Fix(300 / 2.54));
  Script(ICAP_UNITS, "Get", "");

  // The probe puts back exactly what it read; refused values leave the source as it was.
  Script(ICAP_XRESOLUTION, "Get", "one FIX32 299.6");
  Script(ICAP_YRESOLUTION, "Get", "one FIX32 150");
  Script(ICAP_XRESOLUTION, "RefuseValues", "600:0");
  // The probe sets the horizontal value first. When that is refused it does not try the vertical
  // one, but writes back both readings.
  sets = Sets([&] { EXPECT_EQ(x_.isThisDPIAvailable(600, 600), 10); });
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_EQ(sets[0], "cap=0x1118 con=5 type=7 size=6 value=600:0");
  // The fraction must survive: restoring the 299 that getXResolution reports would change the
  // source.
  EXPECT_EQ(sets[1], "cap=0x1118 con=5 type=7 size=6 value=" + Fix(299.6));
  EXPECT_EQ(sets[2], "cap=0x1119 con=5 type=7 size=6 value=150:0");
  Script(ICAP_XRESOLUTION, "RefuseValues", "");
  // A source that answers no resolution question gets nothing written back.
  Script(ICAP_XRESOLUTION, "Get", "refuse 13");
  Script(ICAP_YRESOLUTION, "Get", "refuse 13");
  sets = Sets([&] { EXPECT_EQ(x_.isThisDPIAvailable(600, 400), 0); });
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0], "cap=0x1118 con=5 type=7 size=6 value=600:0");
  EXPECT_EQ(sets[1], "cap=0x1119 con=5 type=7 size=6 value=400:0");
}

TEST_F(Capabilities, MaximumAreaInInches) {
  struct Case {
    const char* unit;
    const char* width;
    const char* height;
    const char* xResolution;
    const char* yResolution;
    double expectedWidth, expectedHeight;
    int result;
  };
  // Points are divided by 72: 612 gives 8.5. Pixels are divided by the resolution of their own
  // axis: 1650 / 150 is 11. If the width fails, the results are the default 8 by 11 and the
  // scripted height of 14 plays no part.
  const Case cases[] = {
      {"one UINT16 3", "one FIX32 612", "one FIX32 792", "", "", 8.5, 11.0, 0},
      {"one UINT16 1", "one FIX32 21.59", "one FIX32 27.94", "", "", 21.59 / 2.54, 27.94 / 2.54, 0},
      {"one UINT16 5", "one FIX32 2550", "one FIX32 3300", "one FIX32 300", "one FIX32 300", 8.5, 11.0, 0},
      // The height in pixels goes by the vertical resolution.
      {"one UINT16 5", "one FIX32 2550", "one FIX32 1650", "one FIX32 300", "one FIX32 150", 8.5, 11.0, 0},
      {"", "refuse 13", "one FIX32 14", "", "", 8.0, 11.0, 13},
      {"", "enum FIX32 0 0 : 8", "one FIX32 14", "", "", 8.0, 11.0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.width) + " x " + c.height);
    Script(ICAP_UNITS, "Get", c.unit);
    Script(ICAP_PHYSICALWIDTH, "Get", c.width);
    Script(ICAP_PHYSICALHEIGHT, "Get", c.height);
    Script(ICAP_XRESOLUTION, "Get", c.xResolution);
    Script(ICAP_YRESOLUTION, "Get", c.yResolution);
    double width = 0, height = 0;
    std::vector<std::string> asked = Received([&] { EXPECT_EQ(x_.getMaxArea(&width, &height), c.result); });
    EXPECT_NEAR(width, c.expectedWidth, 1e-4);
    EXPECT_NEAR(height, c.expectedHeight, 1e-4);
    // 0x1112 is the physical height: once the width has failed, it must not be asked for.
    if (c.result != 0) {
      for (const std::string& line : asked) EXPECT_EQ(line.find("cap=0x1112"), std::string::npos) << line;
    }
  }
  // The height still answers Get with the 14 of the last case; refusing GetCurrent shows that the
  // area is read through Get.
  Script(ICAP_PHYSICALHEIGHT, "GetCurrent", "refuse 13");
  Script(ICAP_PHYSICALWIDTH, "Get", "one FIX32 8.5");
  Script(ICAP_UNITS, "Get", "");
  double width = 0, height = 0;
  EXPECT_EQ(x_.getMaxArea(&width, &height), 0);
  EXPECT_EQ(height, 14.0);
}

TEST_F(Capabilities, ImageLayoutGoesInTheSourcesUnit) {
  struct Case {
    const char* sourceUnit;
    double left, top, right, bottom;
    // The caller's unit in the flag form that getUnit returns: 1 inches, 2 centimetres, 8 points,
    // 32 pixels.
    WORD unit;
    double sent[4];
    const char* resolution = "one FIX32 300";
  };
  // Worked through inches, 2550 pixels at 300 dpi are 8.5 inches, and times 72 that is 612 points.
  // The dpi comes from the source's own resolution, 4.1666667 per point times 72.
  const Case cases[] = {
      // Inches to a source in centimetres.
      {"one UINT16 1", 0, 0, 8.5, 11, 1, {0, 0, 21.59, 27.94}},
      // Centimetres to a source in inches are converted, not passed as inches.
      {"", 0, 0, 21.59, 27.94, 2, {0, 0, 8.5, 11}},
      {"", 1, 2, 612, 792, 8, {1 / 72.0, 2 / 72.0, 8.5, 11}},
      // Inches and pixels to a source in inches pass unchanged.
      {"", 0, 0, 8.3, 11.7, 1, {0, 0, 8.3, 11.7}},
      {"", 0, 0, 8.3, 11.7, 32, {0, 0, 8.3, 11.7}},
      // Pixels at 300 dpi to a source in points (which tells 300 dpi as 300/72 per point).
      {"one UINT16 3", 0, 0, 2550, 3300, 32, {0, 0, 612, 792}, "one FIX32 4.1666667"},
      // Pixels to a source in pixels pass unchanged.
      {"one UINT16 5", 10, 20, 2550, 3300, 32, {10, 20, 2550, 3300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.right) + " unit " + std::to_string(c.unit));
    Script(ICAP_UNITS, "Get", c.sourceUnit);
    Script(ICAP_XRESOLUTION, "Get", c.resolution);
    Script(ICAP_YRESOLUTION, "Get", c.resolution);
    // Stays empty if no layout is sent, which fails the comparison. The 22 characters cut off are
    // the prefix that rfind tests for at position 0.
    std::string frame;
    for (const std::string& line : Received([&] {
           EXPECT_EQ(x_.setImageLayout(c.left, c.top, c.right, c.bottom, c.unit), 0);
         }))
      if (line.rfind("IMAGE/IMAGELAYOUT/SET ", 0) == 0) frame = line.substr(22);
    EXPECT_EQ(frame, "frame=" + Fix(c.sent[0]) + "," + Fix(c.sent[1]) + "," + Fix(c.sent[2]) + "," + Fix(c.sent[3]));
  }
}

TEST_F(Capabilities, PaletteOfTheSource) {
  BYTE table[1024];
  WritePrivateProfileStringA("Image", "PaletteColors", "16", Ini().c_str());
  EXPECT_EQ(x_.getDSPalette(table), 0);
  // The bytes checked fit an entry i of i, 255 - i, i / 2 and a zero: entry 15 is 15, 240, 7, 0.
  // Entries past the 16 colours are filled with white.
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[1], 255);
  EXPECT_EQ(table[15 * 4], 15);
  EXPECT_EQ(table[15 * 4 + 1], 240);
  EXPECT_EQ(table[15 * 4 + 2], 7);
  EXPECT_EQ(table[15 * 4 + 3], 0);
  EXPECT_EQ(table[16 * 4], 255);
  EXPECT_EQ(table[255 * 4 + 2], 255);
  // More than 256 colours: refused, every entry white.
  WritePrivateProfileStringA("Image", "PaletteColors", "300", Ini().c_str());
  EXPECT_EQ(x_.getDSPalette(table), 10);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(table[i * 4] + table[i * 4 + 1] + table[i * 4 + 2], 765) << i;
  }
  // The count is still 300 here, so the source's refusal has to win over the check on the count.
  WritePrivateProfileStringA("Image", "PaletteRefuse", "9", Ini().c_str());
  EXPECT_EQ(x_.getDSPalette(table), 9);
}

}  // namespace
