// The card file and the text field list, in process: card files made by the
// Python writer load with the right fields, files we write reload equal (and
// are parsed again by the checker), and malformed files load nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "fieldlist.h"
#include "glenvo.h"
#include "testkit.h"
#include "testsupport.h"

namespace {

std::string Fixture(const std::string& name) { return testkit::JoinPath(FixtureDir(), name); }

// The result of CreateDirectoryA is ignored because the folder exists from the second call on. It
// makes one level only, so the test output folder has to be there already.
std::string WrittenDir() {
  std::string dir = testkit::JoinPath(testkit::TestOut(), "written");
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

// Returns bare names, in the order the system lists them, or an empty vector when nothing matches.
// The pattern "*" also yields "." and "..", so a folder holding one file counts as 3.
std::vector<std::string> FilesIn(const std::string& folder, const char* pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE walk = FindFirstFileA(testkit::JoinPath(folder, pattern).c_str(), &found);
  if (walk == INVALID_HANDLE_VALUE) return names;
  // FindFirstFileA has already filled in the first entry, so it is taken before FindNextFileA
  // overwrites it.
  do names.push_back(found.cFileName);
  while (FindNextFileA(walk, &found));
  FindClose(walk);
  return names;
}

class CardFileTest : public ::testing::Test {
 protected:
  // Card and FieldList are globals of the process. Resetting them here keeps one test's card from
  // reaching the next.
  void SetUp() override {
    InitComposerForTest();
    ASSERT_FALSE(FixtureDir().empty()) << "run with --fixtures=<folder>";
    ResetCard();
  }
};

// "odd" holds what the program never writes but reads as it is: alignments
// without a button, an inverted field rectangle, the largest font sizes, and
// strings filling their whole fields (all but their last character kept).
const char* const kGoodCards[] = {"full", "photo24", "bare", "widetile", "many", "odd"};

TEST_F(CardFileTest, CardsFromTheWriterLoadWithTheirFields) {
  // "misaligned" is loaded here but is not in kGoodCards, so it has no write and reload check
  // below.
  for (const char* name : {"full", "photo24", "bare", "widetile", "many", "odd", "misaligned"}) {
    SCOPED_TRACE(name);
    ResetCard();
    int result = ReadCardFile(nullptr, Fixture(std::string(name) + ".GLV").c_str());
    // The dump includes the result code, so one comparison with the expected text covers both the
    // outcome of the read and the fields.
    EXPECT_EQ(DumpCard(result), testkit::ReadFile(Fixture(std::string(name) + ".expected")));
  }
  // 45 fields leave the list as adding them one by one does: room for 60.
  EXPECT_EQ(ReadCardFile(nullptr, Fixture("many.GLV").c_str()), kCardRead);
  EXPECT_EQ(FieldList.count, 45u);
  // The list grows by 20 when an added field fills it: the 20th makes 40 and the 40th makes 60, so
  // 45 fields leave 60.
  EXPECT_EQ(FieldList.capacity, 60u);
  // An index, not a count: the 45th field is entry 44.
  EXPECT_EQ(FieldList.last, 44);
}

TEST_F(CardFileTest, WrittenCardsReloadEqual) {
  for (const char* name : kGoodCards) {
    SCOPED_TRACE(name);
    // There is no reset before this read, so from the second round on it also has to replace the
    // card left by the round before.
    ASSERT_EQ(ReadCardFile(nullptr, Fixture(std::string(name) + ".GLV").c_str()), kCardRead);
    std::string loaded = DumpCard(kCardRead);
    std::string written = testkit::JoinPath(WrittenDir(), std::string(name) + ".GLV");
    ASSERT_TRUE(OutputCardFile(nullptr, written.c_str()));
    // Emptying the card first makes sure that the second dump comes from the written file and not
    // from what the first read left in memory.
    ResetCard();
    ASSERT_EQ(ReadCardFile(nullptr, written.c_str()), kCardRead);
    EXPECT_EQ(DumpCard(kCardRead), loaded);
  }
}

TEST_F(CardFileTest, InstalledStartTemplateLoads) {
  std::string start = testkit::JoinPath(testkit::InstallDir(), "Cards\\GREETING.CTP");
  ASSERT_EQ(ReadCardFile(nullptr, start.c_str()), kCardRead);
  EXPECT_EQ(Card.width, 500u);
  EXPECT_EQ(Card.height, 352u);
  EXPECT_NE(Card.wallpaperImage, nullptr);
  EXPECT_NE(Card.stampImage, nullptr);
  EXPECT_NE(Card.stampMaskImage, nullptr);
  EXPECT_STREQ(Card.wallpaperPath, "C:\\Kit\\Wallpapers\\SKY.WPR");
  // Asserted, not expected: GetField leaves the record alone for an index outside the list, and
  // the text handle locked below would then be null.
  ASSERT_EQ(FieldList.count, 1u);
  TextFieldRecord greeting = {};
  GetField(0, &greeting);
  // The text is held in a global memory block, so the record has only a handle. The pointer is
  // good until the GlobalUnlock below.
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(greeting.text)), "Greetings!");
  GlobalUnlock(greeting.text);
}

TEST_F(CardFileTest, AddedFieldIsStoredWithThePictures) {
  ASSERT_EQ(ReadCardFile(nullptr, Fixture("full.GLV").c_str()), kCardRead);
  AddTextField("FIELD4", {"added", "two lines"}, {1, 2, 30, 40});
  std::string written = testkit::JoinPath(WrittenDir(), "full_plus.GLV");
  ASSERT_TRUE(OutputCardFile(nullptr, written.c_str()));
  ResetCard();
  ASSERT_EQ(ReadCardFile(nullptr, written.c_str()), kCardRead);
  EXPECT_EQ(FieldList.count, 3u);  // the two text fields of the fixture and the new one
  TextFieldRecord added = {};
  // New fields go to the end: the fixture's two fields are entries 0 and 1, so the added one comes
  // back as entry 2.
  GetField(2, &added);
  EXPECT_STREQ(added.name, "FIELD4");
  EXPECT_EQ(added.lineCount, 2);
  EXPECT_NE(Card.wallpaperImage, nullptr);
  EXPECT_NE(Card.photoImage, nullptr);
  EXPECT_NE(Card.photoDesc.palette, nullptr);
}

TEST_F(CardFileTest, MalformedFilesGive802AndLoadNothing) {
  // A good card is loaded first so that the last comparison can show that a rejected file leaves
  // the current card as it was.
  ASSERT_EQ(ReadCardFile(nullptr, Fixture("full.GLV").c_str()), kCardRead);
  std::string before = DumpCard(kCardRead);
  std::vector<std::string> names = FilesIn(Fixture("malformed"), "*.GLV");
  // FilesIn gives an empty list for a folder that is absent, and the loop would then pass without
  // checking anything.
  ASSERT_GE(names.size(), 20u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadCardFile(nullptr, testkit::JoinPath(Fixture("malformed"), name).c_str()), kFileBadFormat);
  }
  // kCardRead is passed although the last read failed: the result code is part of the dump, and
  // only the card's contents are being compared.
  EXPECT_EQ(DumpCard(kCardRead), before);
}

TEST_F(CardFileTest, EveryTruncatedFileGives802) {
  std::string bytes = testkit::ReadFile(Fixture("full.GLV"));
  ASSERT_GT(bytes.size(), 1600u);
  // The card in memory is a different one from the file being cut, so fields taken over from a
  // partly read file would show in the dump.
  ASSERT_EQ(ReadCardFile(nullptr, Fixture("photo24.GLV").c_str()), kCardRead);
  std::string before = DumpCard(kCardRead);
  std::string cut = testkit::JoinPath(testkit::TestOut(), "cut.GLV");
  // Steps of 97 bytes run from 0 to 1649 and on to 1746, from where steps of 13 go through the
  // rest more finely.
  for (size_t length = 0; length < bytes.size(); length += (length < 1700 ? 97 : 13)) {
    ASSERT_TRUE(testkit::WriteFile(cut, bytes.substr(0, length)));
    ASSERT_EQ(ReadCardFile(nullptr, cut.c_str()), kFileBadFormat) << "length " << length;
  }
  // The loop's steps may pass over the length that lacks just the last byte, so that one is tried
  // by itself.
  ASSERT_TRUE(testkit::WriteFile(cut, bytes.substr(0, bytes.size() - 1)));
  EXPECT_EQ(ReadCardFile(nullptr, cut.c_str()), kFileBadFormat);
  EXPECT_EQ(DumpCard(kCardRead), before);
}

TEST_F(CardFileTest, MissingLockedAndForeignFiles) {
  std::string missing = testkit::JoinPath(testkit::TestOut(), "no such card.GLV");
  EXPECT_EQ(ReadCardFile(nullptr, missing.c_str()), kFileMissing);
  EXPECT_FALSE(IsCardFile(missing.c_str()));

  std::string locked = testkit::JoinPath(testkit::TestOut(), "locked.GLV");
  ASSERT_TRUE(testkit::WriteFile(locked, testkit::ReadFile(Fixture("bare.GLV"))));
  // Share mode 0 refuses every other open while this handle lives, which tells a file that cannot
  // be opened from one that is missing.
  HANDLE holder = CreateFileA(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadCardFile(nullptr, locked.c_str()), kFileCannotOpen);
  CloseHandle(holder);

  // The first byte decides, whatever the extension.
  std::string renamed = testkit::JoinPath(testkit::TestOut(), "card.txt");
  ASSERT_TRUE(testkit::WriteFile(renamed, testkit::ReadFile(Fixture("bare.GLV"))));
  EXPECT_TRUE(IsCardFile(renamed.c_str()));
  EXPECT_EQ(ReadCardFile(nullptr, renamed.c_str()), kCardRead);
  std::string picture = testkit::JoinPath(testkit::TestOut(), "picture.GLV");
  // The name has the card extension but the content starts with another byte, the reverse of the
  // case above.
  ASSERT_TRUE(testkit::WriteFile(picture, "BM not a card"));
  EXPECT_FALSE(IsCardFile(picture.c_str()));
  EXPECT_EQ(ReadCardFile(nullptr, picture.c_str()), kFileBadFormat);
}

TEST_F(CardFileTest, FailedWriteReportsAndKeepsTheOldFile) {
  // Each of the three failed writes below raises a message. The watcher collects them in order,
  // and they are compared at the end.
  testkit::DialogWatcher watcher;
  ASSERT_EQ(ReadCardFile(nullptr, Fixture("full.GLV").c_str()), kCardRead);
  std::string folder = testkit::JoinPath(testkit::TestOut(), "busy");
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string target = testkit::JoinPath(folder, "kept.GLV");
  ASSERT_TRUE(testkit::WriteFile(target, "old card"));
  // Another program holds the old card open without sharing: it cannot be replaced.
  HANDLE holder = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(OutputCardFile(nullptr, target.c_str()));
  CloseHandle(holder);
  EXPECT_TRUE(testkit::ReadFile(target) == "old card");
  // A count of 3 also shows that the failed write left no temporary file beside the old card.
  EXPECT_EQ(FilesIn(folder, "*").size(), 3u) << "only . .. and the old card";

  // Nor can a read-only card, which Save As offers to replace (the system's
  // move lets it through under Wine run as root).
  ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(OutputCardFile(nullptr, target.c_str()));
  EXPECT_TRUE(testkit::ReadFile(target) == "old card");
  EXPECT_EQ(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_READONLY, DWORD(FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(FilesIn(folder, "*").size(), 3u) << "only . .. and the old card";
  // The attribute is cleared so that a later run using the same output folder can write this file
  // again.
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);

  std::string nowhere = testkit::JoinPath(testkit::TestOut(), "no folder\\card.GLV");
  EXPECT_FALSE(OutputCardFile(nullptr, nowhere.c_str()));
  // Asserted before the list is indexed: with fewer than three dialogs seen, the lines below would
  // read past its end.
  ASSERT_TRUE(watcher.WaitForCount(3, 5000));
  std::vector<testkit::SeenDialog> seen = watcher.Seen();
  EXPECT_EQ(seen[0].text, "Can not create " + target + " file!");
  EXPECT_EQ(seen[0].title, "Vimble! Glenvo");
  EXPECT_EQ(seen[1].text, "Can not create " + target + " file!");
  EXPECT_EQ(seen[2].text, "Can not create " + nowhere + " file!");
}

// RerootPath works in place on a 256-byte buffer. What follows the last backslash, slash or drive
// colon is put behind the new folder; an empty name or ".." gives an empty path.
TEST(CardPaths, RerootKeepsOnlyTheFileName) {
  struct Case {
    const char* stored;
    const char* expected;
  } cases[] = {
      {"C:\\Other\\Photos\\sun.JPG", "F:\\Kit\\sun.JPG"},
      {"sun.JPG", "F:\\Kit\\sun.JPG"},
      {"", ""},
      {"..\\..\\Windows\\win.ini", "F:\\Kit\\win.ini"},
      {"D:evil.BMP", "F:\\Kit\\evil.BMP"},
      {"/unix/style/pic.BMP", "F:\\Kit\\pic.BMP"},
      {"C:\\Photos\\..", ""},
      {"C:\\Photos\\", ""},
  };
  for (const Case& c : cases) {
    char path[256];
    lstrcpyA(path, c.stored);
    RerootPath("F:\\Kit\\", path);
    EXPECT_STREQ(path, c.expected) << c.stored;
  }
  // A folder and name too long for the path field leave no path rather than a cut one.
  std::string longFolder(240, 'f');
  // With the backslash the folder is 241 characters and the name has 27. The 268 together do not
  // fit in 255 characters and a terminator.
  longFolder += "\\";
  char path[256] = "C:\\x\\a-rather-long-file-name.BMP";
  RerootPath(longFolder.c_str(), path);
  EXPECT_STREQ(path, "");
}

// The rectangle is moved, never resized, and its right and bottom may reach 99 and 49, the last
// column and row. For example 90..110 moves left by 11 to 79..99, and 45..55 moves up by 6 to
// 39..49.
TEST(CardPaths, ClampMovesRectanglesIntoTheCard) {
  Card.width = 100;
  Card.height = 50;
  struct Case {
    RECT in, out;
  } cases[] = {
      {{10, 10, 20, 20}, {10, 10, 20, 20}},
      {{-5, 10, 15, 20}, {0, 10, 20, 20}},
      {{90, 10, 110, 20}, {79, 10, 99, 20}},
      {{10, -3, 20, 7}, {10, 0, 20, 10}},
      {{10, 45, 20, 55}, {10, 39, 20, 49}},
      {{-10, -10, 200, 100}, {-111, -61, 99, 49}},  // larger than the card: flush right and bottom
  };
  for (const Case& c : cases) {
    RECT rect = c.in;
    ClampRectToCard(&rect);
    EXPECT_TRUE(EqualRect(&rect, &c.out)) << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
  }
}

// Unlike CardFileTest, these tests build their fields in memory and do not ask for a fixtures
// folder.
class FieldListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitComposerForTest();
    ResetCard();
  }
  // Sets the flag in the list's own block. The entry stays where it is, so the count and the
  // indices of the other fields do not change.
  static void MarkDeleted(uint16_t index) {
    auto* entries = static_cast<FieldListEntry*>(GlobalLock(FieldList.entries));
    entries[index].flags |= kFieldDeleted;
    GlobalUnlock(FieldList.entries);
  }
};

TEST_F(FieldListTest, GrowsByTwentyKeepingIndices) {
  for (int i = 0; i < 60; ++i) {
    EXPECT_EQ(AddTextField("", {"x"}, {i, 0, i + 1, 1}), i);
    // The list never stays full: the field with i = 19 is the 20th and already brings the capacity
    // to 40, and the 60th brings it to 80.
    uint32_t expected = i < 19 ? 20 : i < 39 ? 40 : i < 59 ? 60 : 80;
    EXPECT_EQ(FieldList.capacity, expected) << "after field " << i;
  }
  TextFieldRecord field = {};
  // Field 25 was added at capacity 40 and has been through the growth to 60 and to 80. Its left
  // edge still equals its index.
  GetField(25, &field);
  EXPECT_EQ(field.rect.left, 25);
  EXPECT_EQ(FieldList.first, 0);
  EXPECT_EQ(FieldList.last, 59);
}

TEST_F(FieldListTest, NamesCountDeletedEntries) {
  TextFieldRecord field = {};
  for (int i = 0; i < 3; ++i) {
    InitField(&field, 'A');
    AddField(&field);
  }
  MarkDeleted(1);
  InitField(&field, 'A');
  // The number is the count of entries plus one, deleted ones included. Counting only the two live
  // fields would give FIELD3 again, which is taken.
  EXPECT_STREQ(field.name, "FIELD4");
  InitField(&field, 'X');
  EXPECT_STREQ(field.name, "FIELD4");
}

// Right and bottom edges are exclusive: x = 49 is inside the field 10..50 and x = 50 is not.
TEST_F(FieldListTest, HitTestEdgesDeletedAndOverlap) {
  AddTextField("under", {"a"}, {10, 10, 50, 30});
  AddTextField("over", {"b"}, {20, 20, 60, 40});
  struct Case {
    int x, y;
    uint16_t expected;
  } cases[] = {
      {10, 10, 0}, {49, 29, 0}, {50, 15, kNoField}, {15, 30, kNoField},
      {25, 25, 0},  // overlap: the field added first wins
      {55, 35, 1}, {60, 35, kNoField}, {0, 0, kNoField},
  };
  for (const Case& c : cases) EXPECT_EQ(HitTestFields(c.x, c.y), c.expected) << c.x << "," << c.y;
  MarkDeleted(0);
  // With the first field deleted, the overlap belongs to the second. The next point lay in the
  // first field alone and now hits nothing.
  EXPECT_EQ(HitTestFields(25, 25), 1);
  EXPECT_EQ(HitTestFields(12, 12), kNoField);
}

TEST_F(FieldListTest, GetAndSetOutsideTheListChangeNothing) {
  AddTextField("only", {"a"}, {1, 2, 3, 4});
  TextFieldRecord probe = {};
  lstrcpyA(probe.name, "probe");
  // The two indices are the "no field" value and the first one past the end, which must not append
  // an entry either.
  for (uint16_t index : {kNoField, static_cast<uint16_t>(FieldList.count)}) {
    GetField(index, &probe);
    EXPECT_STREQ(probe.name, "probe");
    SetField(index, &probe);
  }
  TextFieldRecord stored = {};
  GetField(0, &stored);
  EXPECT_STREQ(stored.name, "only");
  EXPECT_EQ(FieldList.count, 1u);
}

TEST_F(FieldListTest, NewFieldsTakeTheCurrentAttributes) {
  ResetTextToolFont();
  lstrcpyA(CurrentTextFont.lfFaceName, "Arial");
  CurrentTextFont.lfHeight = 30;
  CurrentColorIndex = 9;
  CurrentAlignment = 2;
  TextFieldRecord field;
  // The fill pattern shows which members InitField writes: whatever still reads 0x5A afterwards
  // was left alone.
  std::memset(&field, 0x5A, sizeof field);
  InitField(&field, 'A');
  EXPECT_EQ(field.color, 0x0000FFu);
  EXPECT_EQ(field.align, 2);
  EXPECT_EQ(field.font.lfHeight, 30);
  EXPECT_EQ(field.font.lfQuality, PROOF_QUALITY);
  EXPECT_EQ(field.text, nullptr);
  EXPECT_TRUE(IsRectEmpty(&field.rect));
  EXPECT_EQ(field.lineCount, 0x5A5A) << "line counts are the caller's";

  TextFieldRecord other;
  std::memset(&other, 0x5A, sizeof other);
  InitField(&other, 'Q');
  // For this type only the type itself is stored; the name and the rectangle keep the fill
  // pattern.
  EXPECT_EQ(other.type, 'Q');
  EXPECT_EQ(other.name[0], 0x5A);
  EXPECT_EQ(other.rect.left, 0x5A5A5A5A);
}

TEST_F(FieldListTest, ColourIndexFollowsOnlyTableColours) {
  CurrentColorIndex = 3;
  // This colour is not in the table, so the current index stays at 3 instead of moving to a near
  // match.
  SetColorIndexFromColor(RGB(1, 2, 3));
  EXPECT_EQ(CurrentColorIndex, 3);
  SetColorIndexFromColor(RGB(255, 255, 255));
  EXPECT_EQ(CurrentColorIndex, 15);
  EXPECT_STREQ(ColorNames[15], "white");
  EXPECT_STREQ(ColorNames[4], "Navy");
}

}  // namespace
