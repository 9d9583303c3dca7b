// Capability containers: the FIX32 conversions, the readers' widened word and the
// builders' blocks, and containers from a source that do not hold what they claim.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "scan_module.h"

namespace {

// A container as a source would hand it over: a movable block with these bytes.
struct Container {
  TW_CAPABILITY cap = {};
  // An empty byte list still gets a block of one byte, because GlobalAlloc with GMEM_MOVEABLE and
  // size 0 yields a discarded object that cannot be locked.
  Container(TW_UINT16 conType, const std::vector<TW_UINT8>& bytes) {
    cap.Cap = ICAP_BRIGHTNESS;
    cap.ConType = conType;
    cap.hContainer = GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
    if (!bytes.empty()) std::memcpy(GlobalLock(cap.hContainer), bytes.data(), bytes.size());
    GlobalUnlock(cap.hContainer);
  }
  // The test owns the block and frees it here, so a reader must not free it, and a copied
  // Container would free it twice.
  ~Container() { GlobalFree(cap.hContainer); }
};

// Bytes go in one by one, low byte first, because the TWAIN structures are packed to 2 bytes: a
// 32-bit field follows the 16-bit item type at offset 2.
void Put16(std::vector<TW_UINT8>& bytes, TW_UINT16 value) {
  bytes.push_back(value & 0xff);
  bytes.push_back(value >> 8);
}
void Put32(std::vector<TW_UINT8>& bytes, TW_UINT32 value) {
  Put16(bytes, value & 0xffff);
  Put16(bytes, value >> 16);
}

std::vector<TW_UINT8> OneValue(TW_UINT16 type, TW_UINT32 item) {
  std::vector<TW_UINT8> bytes;
  Put16(bytes, type);
  Put32(bytes, item);
  return bytes;
}

// The items begin at byte 14, behind the type, count, current index and default index. They are
// laid down as 16 bits each whatever the type says, so a 32-bit item takes two entries.
std::vector<TW_UINT8> Enumeration(TW_UINT16 type, TW_UINT32 current, TW_UINT32 fallback,
                                  const std::vector<TW_UINT16>& items) {
  std::vector<TW_UINT8> bytes;
  Put16(bytes, type);
  Put32(bytes, static_cast<TW_UINT32>(items.size()));
  Put32(bytes, current);
  Put32(bytes, fallback);
  for (TW_UINT16 item : items) Put16(bytes, item);
  return bytes;
}

// Field order is minimum, maximum, step, default, current. Fewer than five fields make a block
// that ends early.
std::vector<TW_UINT8> Range(TW_UINT16 type, std::vector<TW_UINT32> fields) {
  std::vector<TW_UINT8> bytes;
  Put16(bytes, type);
  for (TW_UINT32 field : fields) Put32(bytes, field);
  return bytes;
}

TEST(Fix32, ConversionsBothWays) {
  struct Case {
    float value;
    TW_INT16 whole;
    TW_UINT16 frac;
  };
  // The results fit scaling by 65536, adding a half and cutting towards zero: -0.5 gives -32767,
  // that is Whole -1 and Frac 0x8001. The literal 2.9999999f is already 3 as a float.
  const Case cases[] = {
      {0.0f, 0, 0},          {1.5f, 1, 0x8000},    {2.0f, 2, 0},        {1200.0f, 1200, 0},
      {-0.5f, -1, 0x8001},   {-500.0f, -500, 1},   {2.9999999f, 3, 0},  {-1.5f, -2, 0x8001},
  };
  for (const Case& c : cases) {
    TW_FIX32 fix = FloatToFIX32(c.value);
    EXPECT_EQ(fix.Whole, c.whole) << c.value;
    EXPECT_EQ(fix.Frac, c.frac) << c.value;
  }
  EXPECT_DOUBLE_EQ(FIX32ToFloat({0, 1}), 1.0 / 65536);
  // Whole carries the sign and Frac is added to it: -1 + 65535/65536 is -1/65536.
  EXPECT_DOUBLE_EQ(FIX32ToFloat({-1, 0xffff}), -1.0 / 65536);
  EXPECT_DOUBLE_EQ(FIX32ToFloat({-2, 0x8000}), -1.5);
  EXPECT_NEAR(FIX32ToFloat(FloatToFIX32(-0.5f)), -0.499985, 1e-6);
}

TEST(Readers, WidenEachItemTypeWithoutSignExtension) {
  struct Case {
    TW_UINT16 type;
    TW_UINT32 item;  // as it lies in the container's 32-bit item field
    TW_UINT32 word;
  };
  // Small types are masked to their own width: the UINT8 keeps 0xc8, 200, and an INT16 of -1
  // becomes 65535, so a caller who wants the sign has to cast back.
  const Case cases[] = {
      {TWTY_INT16, 0xffffffff, 65535},     {TWTY_UINT8, 0xabcd00c8, 200},  {TWTY_INT8, 0xffffffff, 255},
      {TWTY_BOOL, 0x00010001, 1},          {TWTY_INT32, 0xfffffffe, 0xfffffffe},
      {TWTY_UINT32, 70000, 70000},
      // A FIX32 of -1.5 arrives as its four bytes: Whole low, Frac high.
      {TWTY_FIX32, 0x8000fffe, 0x8000fffe},
  };
  for (const Case& c : cases) {
    Container one(TWON_ONEVALUE, OneValue(c.type, c.item));
    TW_UINT32 word = 12345;
    EXPECT_EQ(ExtractOneValue(&one.cap, &word), 0) << c.type;
    EXPECT_EQ(word, c.word) << c.type;
  }
  Container fix(TWON_ONEVALUE, OneValue(TWTY_FIX32, 0x8000fffe));
  TW_UINT32 word = 0;
  // The word holds the FIX32's bytes and not a number, so it is copied into the structure: 0xfffe
  // is Whole -2 and 0x8000 is a Frac of one half, -1.5 together.
  ExtractOneValue(&fix.cap, &word);
  TW_FIX32 value;
  std::memcpy(&value, &word, 4);
  EXPECT_DOUBLE_EQ(FIX32ToFloat(value), -1.5);
}

TEST(Readers, EnumerationIndexesAndRangeSelectors) {
  Container list(TWON_ENUMERATION, Enumeration(TWTY_UINT16, 2, 0, {0, 1, 2}));
  TW_UINT32 word = 0;
  EXPECT_EQ(ExtractEnumerationCurrentValue(&list.cap, &word), 0);
  EXPECT_EQ(word, 2u);
  EXPECT_EQ(ExtractEnumerationDefaultValue(&list.cap, &word), 0);
  EXPECT_EQ(word, 0u);
  EXPECT_EQ(ExtractEnumerationItem(&list.cap, &word, 1), 0);
  EXPECT_EQ(word, 1u);
  EXPECT_EQ(ExtractEnumerationNumItems(&list.cap, &word), 0);
  EXPECT_EQ(word, 3u);

  Container range(TWON_RANGE, Range(TWTY_INT32, {10, 20, 2, 14, 16}));
  // Selectors -1 to -5 pick the fields in the order they lie in the block; the 7, which is none of
  // them, gives the current value, 16.
  const std::pair<TW_INT32, TW_UINT32> selectors[] = {{-1, 10}, {-2, 20}, {-3, 2}, {-4, 14}, {-5, 16}, {7, 16}};
  for (auto [selector, expected] : selectors) {
    EXPECT_EQ(ExtractRangeValue(&range.cap, &word, selector), 0);
    EXPECT_EQ(word, expected) << selector;
  }
}

TEST(Readers, RefuseWhatTheyCannotReadAndLeaveTheWordZero) {
  struct Case {
    const char* what;
    TW_UINT16 conType;
    std::vector<TW_UINT8> bytes;
    int (*read)(TW_CAPABILITY*, TW_UINT32*);
  };
  auto current = [](TW_CAPABILITY* cap, TW_UINT32* word) { return ExtractEnumerationCurrentValue(cap, word); };
  auto item5 = [](TW_CAPABILITY* cap, TW_UINT32* word) { return ExtractEnumerationItem(cap, word, 5); };
  auto negative = [](TW_CAPABILITY* cap, TW_UINT32* word) { return ExtractEnumerationItem(cap, word, -7); };
  auto maximum = [](TW_CAPABILITY* cap, TW_UINT32* word) { return ExtractRangeMaxValue(cap, word); };
  auto count = [](TW_CAPABILITY* cap, TW_UINT32* word) { return ExtractEnumerationNumItems(cap, word); };
  auto one = [](TW_CAPABILITY* cap, TW_UINT32* word) { return ExtractOneValue(cap, word); };
  // Index 0x3fffffff is below the claimed count. In 32-bit arithmetic its offset, 14 + 4 *
  // 0x3fffffff, wraps to 10 and would land inside this 18-byte block, so the reader has to check
  // against the real size without wrapping.
  std::vector<TW_UINT8> huge = Enumeration(TWTY_UINT32, 0x3fffffff, 0, {1, 0});
  huge[2] = huge[3] = huge[4] = huge[5] = 0xff;  // NumItems claims four thousand million
  const Case cases[] = {
      {"string item", TWON_ONEVALUE, OneValue(TWTY_STR32, 1), one},
      {"frame item", TWON_ONEVALUE, OneValue(TWTY_FRAME, 1), one},
      {"string enumeration count", TWON_ENUMERATION, Enumeration(TWTY_STR32, 0, 0, {1}), count},
      {"current index beyond the items", TWON_ENUMERATION, Enumeration(TWTY_UINT16, 9, 0, {1, 2}), current},
      {"index beyond the items", TWON_ENUMERATION, Enumeration(TWTY_UINT16, 0, 0, {1, 2}), item5},
      {"negative index", TWON_ENUMERATION, Enumeration(TWTY_UINT16, 0, 0, {1, 2}), negative},
      {"count larger than the block", TWON_ENUMERATION, huge, current},
      {"one value cut short", TWON_ONEVALUE, {4, 0, 1}, one},
      {"range cut short", TWON_RANGE, Range(TWTY_UINT16, {1}), maximum},
      {"empty block", TWON_ONEVALUE, {}, one},
  };
  for (const Case& c : cases) {
    Container container(c.conType, c.bytes);
    // Starts as something other than 0, so the zero afterwards must have been written by the
    // reader.
    TW_UINT32 word = 777;
    EXPECT_EQ(c.read(&container.cap, &word), 10) << c.what;
    EXPECT_EQ(word, 0u) << c.what;
  }
  TW_CAPABILITY none = {ICAP_BRIGHTNESS, TWON_ONEVALUE, nullptr};
  TW_UINT32 word = 5;
  EXPECT_EQ(ExtractOneValue(&none, &word), 10);
  EXPECT_EQ(word, 0u);
  EXPECT_EQ(ExtractRangeMinValue(&none, &word), 10);
  EXPECT_EQ(ExtractEnumerationNumItems(&none, &word), 10);
}

TEST(Builders, MakeTheBlocksASourceReads) {
  EXPECT_EQ(ItemTypeSize(TWTY_INT8), 1u);
  EXPECT_EQ(ItemTypeSize(TWTY_BOOL), 2u);
  EXPECT_EQ(ItemTypeSize(TWTY_FIX32), 4u);
  EXPECT_EQ(ItemTypeSize(TWTY_STR255), 4u);

  TW_CAPABILITY one = {ICAP_XFERMECH, TWON_DONTCARE16, nullptr};
  ASSERT_EQ(BuildupOneValue(&one, TWTY_BOOL, 1), 0);
  EXPECT_EQ(one.ConType, TWON_ONEVALUE);
  // Two bytes of type and four of item, without padding; a BOOL fills the low half and the upper
  // half is zero.
  ASSERT_EQ(GlobalSize(one.hContainer), 6u);
  const TW_UINT8 expectedOne[] = {TWTY_BOOL, 0, 1, 0, 0, 0};
  EXPECT_EQ(std::memcmp(GlobalLock(one.hContainer), expectedOne, 6), 0);
  GlobalUnlock(one.hContainer);
  GlobalFree(one.hContainer);

  const TW_UINT16 items[] = {0, 1, 2};
  TW_CAPABILITY list = {ICAP_PIXELTYPE, TWON_DONTCARE16, nullptr};
  ASSERT_EQ(BuildupEnumeration(&list, TWTY_UINT16, 3, 1, 0, items), 0);
  EXPECT_EQ(list.ConType, TWON_ENUMERATION);
  // 16 bytes of TW_ENUMERATION plus three 2-byte items. The arguments before the items are count
  // 3, current index 1 and default index 0, so reading the current value gives the item at index
  // 1.
  EXPECT_EQ(GlobalSize(list.hContainer), 22u);
  TW_UINT32 word = 0;
  EXPECT_EQ(ExtractEnumerationCurrentValue(&list, &word), 0);
  EXPECT_EQ(word, 1u);
  EXPECT_EQ(ExtractEnumerationItem(&list, &word, 2), 0);
  EXPECT_EQ(word, 2u);
  GlobalFree(list.hContainer);

  TW_CAPABILITY empty = {ICAP_PIXELTYPE, TWON_DONTCARE16, nullptr};
  // With a count of 0 the item pointer may be null; the block is the bare 16-byte structure and
  // its count reads back as 0.
  ASSERT_EQ(BuildupEnumeration(&empty, TWTY_UINT16, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(GlobalSize(empty.hContainer), 16u);
  EXPECT_EQ(ExtractEnumerationNumItems(&empty, &word), 0);
  EXPECT_EQ(word, 0u);
  GlobalFree(empty.hContainer);
}

}  // namespace
