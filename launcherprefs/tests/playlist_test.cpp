// The playlist file as every reader sees it and as the dialogs and the launcher
// write it; the checker reads the written files as plain INI text.
#include <gtest/gtest.h>

#include <string>

#include "playlist.h"
#include "prefs_testkit.h"
#include "testkit.h"

namespace {

std::string Out(const std::string& name) { return testkit::JoinPath(testkit::TestOut(), name); }

std::string WriteIni(const std::string& name, const std::string& text) {
  std::string path = Out(name);
  Spill(path, text);
  return path;
}

// The order of the list is the order of the playlist: the first pair becomes the section File1.
std::vector<PlaylistItem> Items(std::initializer_list<std::pair<const char*, int>> entries) {
  std::vector<PlaylistItem> items;
  for (const auto& e : entries) {
    PlaylistItem item;
    item.strFileName = e.first;
    item.nEffect = e.second;
    items.push_back(item);
  }
  return items;
}

// Counts the temporary files the writers might leave behind. FindFirstFile already delivers the
// first match, so the count goes up before each further search; no match at all returns 0.
int TempFilesIn(const std::string& folder) {
  WIN32_FIND_DATAA data;
  HANDLE hFind = FindFirstFileA((folder + "\\tlz*.tmp").c_str(), &data);
  if (hFind == INVALID_HANDLE_VALUE) return 0;
  int n = 0;
  do n++;
  while (FindNextFileA(hFind, &data));
  FindClose(hFind);
  return n;
}

TEST(PlaylistRead, MissingFileReadsAsDefaults) {
  PlaylistSettings s = ReadPlaylist(Out("none.ini").c_str(), kSaverNameChars);
  EXPECT_EQ(s.nSpeed, 5);
  EXPECT_EQ(s.nStep, 1);
  EXPECT_TRUE(s.items.empty());
}

TEST(PlaylistRead, CountDecidesTheEntriesWhateverSectionsExist) {
  std::string path = WriteIni("partial.ini",
                              "[PlayFile]\r\nCount=3\r\nSpeed=8\r\nStep=4\r\n"
                              "[File1]\r\nfilename=a.bmp\r\nEffect=12\r\n"
                              "[File7]\r\nFileName=never.bmp\r\n");
  PlaylistSettings s = ReadPlaylist(path.c_str(), kDialogNameChars);
  EXPECT_EQ(s.nSpeed, 8);
  EXPECT_EQ(s.nStep, 4);
  // Three entries because Count says so. File2 and File3 do not exist and read as an empty name
  // with effect 0, and File7 lies beyond the count and is never looked at.
  ASSERT_EQ(s.items.size(), 3u);
  EXPECT_STREQ(s.items[0].strFileName, "a.bmp");  // key names match whatever their case
  EXPECT_EQ(s.items[0].nEffect, 12);
  EXPECT_STREQ(s.items[1].strFileName, "");
  EXPECT_EQ(s.items[1].nEffect, 0);
  EXPECT_STREQ(s.items[2].strFileName, "");
}

// Counts and names as a damaged or foreign file may hold them.
TEST(PlaylistRead, DamagedCountsAndLongNamesAreBounded) {
  struct Case {
    const char* count;
    size_t expected;
  } cases[] = {
      {"-5", 0}, {"abc", 0}, {"", 0}, {"2", 2}, {"99999999", (size_t)kMaxPlaylistEntries},
      {"4294967295", 0},  // reads as -1
  };
  for (const Case& c : cases) {
    std::string path = WriteIni("count.ini", std::string("[PlayFile]\r\nCount=") + c.count + "\r\n");
    // The clock starts after the file is written, so only the reading is timed. The limit is
    // generous and catches a reader that would really walk through 99999999 entries.
    DWORD start = GetTickCount();
    PlaylistSettings s = ReadPlaylist(path.c_str(), kSaverNameChars);
    EXPECT_EQ(s.items.size(), c.expected) << "Count=" << c.count;
    EXPECT_LT(GetTickCount() - start, 20000u) << "Count=" << c.count;
  }
  std::string longName(300, 'n');
  std::string path = WriteIni("long.ini", "[PlayFile]\r\nCount=1\r\n[File1]\r\nFileName=" + longName + "\r\n");
  // A name of 300 characters is cut, not refused. The two limits differ by one: 254 characters
  // with kDialogNameChars and 255 with kSaverNameChars.
  EXPECT_EQ(ReadPlaylist(path.c_str(), kDialogNameChars).items[0].strFileName.GetLength(), 254);
  EXPECT_EQ(ReadPlaylist(path.c_str(), kSaverNameChars).items[0].strFileName.GetLength(), 255);
}

TEST(PlaylistWrite, ShorterRewriteLeavesOldSectionsThatReadersIgnore) {
  std::string path = Out("rewrite.ini");
  // A file from an earlier run would otherwise bring its own sections and values into the result.
  DeleteFileA(path.c_str());
  ASSERT_TRUE(RewritePlaylist(path.c_str(), 3,
                              Items({{"a.bmp", 1}, {"b.bmp", 2}, {"c.bmp", 3}, {"d.bmp", 4}, {"e.bmp", 12}})));
  // Only File1 and File2 are written anew. The sections File3 to File5 stay, and Count=2 keeps
  // them out of sight.
  ASSERT_TRUE(RewritePlaylist(path.c_str(), 7, Items({{"e.bmp", 12}, {"a.bmp", 0}})));
  PlaylistSettings s = ReadPlaylist(path.c_str(), kDialogNameChars);
  EXPECT_EQ(s.nSpeed, 7);
  ASSERT_EQ(s.items.size(), 2u);
  EXPECT_STREQ(s.items[0].strFileName, "e.bmp");
  EXPECT_EQ(s.items[0].nEffect, 12);  // numbers without a name survive
  EXPECT_STREQ(s.items[1].strFileName, "a.bmp");
  // No temporary file may remain after a successful write either.
  EXPECT_EQ(TempFilesIn(testkit::TestOut()), 0);
}

TEST(PlaylistWrite, RewriteKeepsWhatItDoesNotOwn) {
  std::string path = WriteIni("keep.ini",
                              "[PlayFile]\r\nStep=3\r\nSpeed=1\r\nCount=1\r\n[File1]\r\nFilename=old.bmp\r\n"
                              "[Other]\r\nKey=Value\r\n");
  ASSERT_TRUE(RewritePlaylist(path.c_str(), 10, Items({{"new.bmp", 5}})));
  PlaylistSettings s = ReadPlaylist(path.c_str(), kSaverNameChars);
  // RewritePlaylist takes no step, so the 3 can only have come through from the old file.
  EXPECT_EQ(s.nStep, 3);
  EXPECT_EQ(s.nSpeed, 10);
  ASSERT_EQ(s.items.size(), 1u);
  EXPECT_STREQ(s.items[0].strFileName, "new.bmp");
}

TEST(PlaylistWrite, AppendAddsAfterTheLastEntry) {
  std::string path = Out("append.ini");
  DeleteFileA(path.c_str());
  // There is no file yet: the first append has to create it and count up from nothing.
  ASSERT_TRUE(AppendPlaylistEntry(path.c_str(), "first.bmp", 1));
  ASSERT_TRUE(AppendPlaylistEntry(path.c_str(), "second.bmp", 0));
  PlaylistSettings s = ReadPlaylist(path.c_str(), kSaverNameChars);
  ASSERT_EQ(s.items.size(), 2u);
  EXPECT_STREQ(s.items[1].strFileName, "second.bmp");
  EXPECT_EQ(s.items[0].nEffect, 1);

  // A count that no reader goes beyond takes no further entry.
  std::string full = WriteIni("full.ini", "[PlayFile]\r\nCount=10000\r\n");
  EXPECT_FALSE(AppendPlaylistEntry(full.c_str(), "more.bmp", 0));
  // Searched in the raw text, because a reader limits the count and could not tell 10000 from
  // 10001.
  EXPECT_NE(Slurp(full).find("Count=10000"), std::string::npos);
  EXPECT_EQ(TempFilesIn(testkit::TestOut()), 0);
}

TEST(PlaylistWrite, AFailedReplaceLeavesTheOldFile) {
  std::string path = WriteIni("locked.ini", "[PlayFile]\r\nCount=1\r\n[File1]\r\nFileName=kept.bmp\r\n");
  std::string before = Slurp(path);
  // Held open without sharing, the file cannot be replaced.
  HANDLE hHeld = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(hHeld, INVALID_HANDLE_VALUE);
  // The answer is kept and checked only after the handle is closed. While it is open, its share
  // mode of 0 would also stop Slurp from reading the file.
  BOOL bWritten = RewritePlaylist(path.c_str(), 2, Items({{"lost.bmp", 0}}));
  CloseHandle(hHeld);
  EXPECT_FALSE(bWritten);
  EXPECT_EQ(Slurp(path), before);
  // A failed replacement must clear away its temporary file as well.
  EXPECT_EQ(TempFilesIn(testkit::TestOut()), 0);
  // Fails for a different reason: the folder does not exist, so there is nowhere to write.
  EXPECT_FALSE(RewritePlaylist(Out("no\\such\\folder\\tlz.ini").c_str(), 2, Items({{"x.bmp", 0}})));
}

TEST(PictureFolder, ValuesEndWithOneBackslash) {
  EXPECT_STREQ(PictureFolderFromValue("C:\\Pictures"), "C:\\Pictures\\");
  EXPECT_STREQ(PictureFolderFromValue("C:\\Pictures\\"), "C:\\Pictures\\");
  // An empty and a null value both come out as a lone backslash, the same answer ReadPictureFolder
  // gives below when the value is absent.
  EXPECT_STREQ(PictureFolderFromValue(""), "\\");
  EXPECT_STREQ(PictureFolderFromValue(nullptr), "\\");
  CString strPlaylist = PlaylistFilePath();
  // The separator and the file name are eight characters together. The folder in front of them
  // depends on the machine and is not checked.
  EXPECT_EQ(strPlaylist.Right(8), CString("\\tlz.ini"));
}

TEST(PictureFolder, ReadFromTheInstalledValue) {
  HKEY hKey = nullptr;
  // Writing under HKEY_LOCAL_MACHINE normally needs an elevated process; without those rights the
  // test stops here, before it has changed anything.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quenlor\\TalvoShuttle", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  const char kValue[] = "C:\\Shuttle\\Inbox";
  // sizeof counts the terminating zero, which a REG_SZ value is expected to include; the calls
  // below add 1 to the string's length for the same reason.
  RegSetValueExA(hKey, "Inbox", 0, REG_SZ, (const BYTE*)kValue, sizeof(kValue));
  EXPECT_STREQ(ReadPictureFolder(), "C:\\Shuttle\\Inbox\\");
  // 3 + 252 = 255 characters, 256 bytes with the terminating zero. It must be read whole and still
  // get its backslash, which makes 256 characters.
  std::string longest = "C:\\" + std::string(252, 'p');
  RegSetValueExA(hKey, "Inbox", 0, REG_SZ, (const BYTE*)longest.c_str(), (DWORD)longest.size() + 1);
  EXPECT_STREQ(ReadPictureFolder(), (longest + "\\").c_str());
  // A longer value is not cut into another path.
  std::string longValue(400, 'x');
  RegSetValueExA(hKey, "Inbox", 0, REG_SZ, (const BYTE*)longValue.c_str(), (DWORD)longValue.size() + 1);
  EXPECT_STREQ(ReadPictureFolder(), "\\");
  RegDeleteValueA(hKey, "Inbox");
  // An absent value reads like an overlong one: a lone backslash.
  EXPECT_STREQ(ReadPictureFolder(), "\\");
  RegCloseKey(hKey);
  // Takes the key away again, so that later tests and runs do not find it.
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Quenlor\\TalvoShuttle");
}

// What the checker reads: a rewrite from five entries to two, and two appends.
TEST(PlaylistWrite, FilesForTheChecker) {
  // Only the success of the calls is tested here. The files stay in the output folder, where the
  // checker looks at their contents.
  std::string rewritten = Out("checked_rewrite.ini");
  DeleteFileA(rewritten.c_str());
  ASSERT_TRUE(RewritePlaylist(rewritten.c_str(), 4,
                              Items({{"p1.bmp", 1}, {"p2.bmp", 2}, {"p3.bmp", 3}, {"p4.bmp", 4}, {"p5.bmp", 5}})));
  // Five entries shrink to two, so the sections File3 to File5 are still in the text the checker
  // reads. The second name has a space and capitals, which have to arrive unchanged.
  ASSERT_TRUE(RewritePlaylist(rewritten.c_str(), 9, Items({{"p5.bmp", 14}, {"Mixed Case.bmp", 8}})));
  std::string appended = Out("checked_append.ini");
  DeleteFileA(appended.c_str());
  ASSERT_TRUE(AppendPlaylistEntry(appended.c_str(), "moved.bmp", 1));
  ASSERT_TRUE(AppendPlaylistEntry(appended.c_str(), "moved2.bmp", 0));
}

}  // namespace
