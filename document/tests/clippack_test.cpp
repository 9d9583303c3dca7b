// The packed clip-art libraries: bitmap packs and the metafile pack built by
// the test, looked up by name, and a table of broken indexes and members.
#include <gtest/gtest.h>

#include "bmpfixture.h"

namespace {

std::string Folder(const char* name) {
  std::string folder = testkit::JoinPath(testkit::TestOut(), name) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

TEST(BitmapPack, MembersAreFoundByNameInAnyCase) {
  std::string base = Folder("names") + "SKIN";
  // Two records and two stray bytes: the stray bytes are no record.
  WritePack(base + ".BIX", base + ".BPK", {{"ok.bmp", MakeBmp(3, 2, 24)}, {"Dup.Bmp", MakeBmp(5, 1, 8)}}, "xx");
  ASSERT_EQ(testkit::ReadFile(base + ".BIX").size(), 50u);
  EXPECT_EQ(WidthOf(LoadNamedPackBitmap(base.c_str(), "OK.BMP")), 3);
  EXPECT_EQ(WidthOf(LoadNamedPackBitmap(base.c_str(), "ok.bmp")), 3);
  EXPECT_EQ(WidthOf(LoadNamedPackBitmap(base.c_str(), "DUP.BMP")), 5);
  EXPECT_EQ(LoadNamedPackBitmap(base.c_str(), "OK"), nullptr);
  EXPECT_EQ(LoadNamedPackBitmap(base.c_str(), ""), nullptr);
  EXPECT_EQ(LoadNamedPackBitmap(base.c_str(), nullptr), nullptr);
  EXPECT_EQ(LoadNamedPackBitmap((base + "X").c_str(), "OK.BMP"), nullptr);

  // The DIB is the file's header, colour table and pixels without the file header.
  std::string file = MakeBmp(5, 1, 8);
  file[14 + 40 + 4 * 7] = 0x55;      // colour 7
  file[file.size() - 4] = 0x07;      // the first pixel
  std::string same = Folder("same") + "ONE";
  WritePack(same + ".BIX", same + ".BPK", {{"A", MakeBmp(1, 1, 24)}, {"A", file}, {"B", file}});
  EXPECT_EQ(WidthOf(LoadNamedPackBitmap(same.c_str(), "a")), 1);  // the first of two records wins
  HGLOBAL dib = LoadNamedPackBitmap(same.c_str(), "B");
  ASSERT_NE(dib, nullptr);
  ASSERT_GE(GlobalSize(dib), file.size() - 14);
  EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(dib)), file.size() - 14), file.substr(14));
  GlobalUnlock(dib);
  GlobalFree(dib);

  // Only one of the two files: nothing.
  DeleteFileA((same + ".BPK").c_str());
  EXPECT_EQ(LoadNamedPackBitmap(same.c_str(), "B"), nullptr);
}

TEST(BitmapPack, BrokenIndexesAndMembersGiveNothing) {
  std::string base = Folder("broken") + "PACK";
  const std::string good = MakeBmp(4, 4, 24);
  const long long size = (long long)good.size();
  struct Case {
    const char* what;
    PackMember member;
    bool loads;
  } cases[] = {
      {"sound member", {"M", good}, true},
      {"member cut short by its length", {"M", good, -1, size - 1}, false},
      {"length of the file header only", {"M", good, -1, 14}, false},
      {"length below the file header", {"M", good, -1, 13}, false},
      {"zero length", {"M", good, -1, 0}, false},
      {"length past the data file", {"M", good, -1, size + 1}, false},
      {"huge length", {"M", good, -1, 0xFFFFFFFF}, false},
      {"offset past the data file", {"M", good, size + 10, size}, false},
      {"offset at the end", {"M", good, size, 0}, false},
      {"huge offset", {"M", good, 0xFFFFFFF0, 0x20}, false},
      {"offset and length that wrap", {"M", good, 16, 0xFFFFFFF8}, false},
      {"not \"BM\"", {"M", "MB" + good.substr(2)}, false},
      {"pixels offset past the member", {"M", PatchDword(good, 10, 0x7FFFFFFF)}, false},
      {"absurd header size", {"M", PatchDword(good, 14, 0xFFFFFFFF)}, false},
      {"sixteen-letter name", {"ABCDEFGHIJKLMNOP", good}, true},
  };
  for (const Case& c : cases) {
    WritePack(base + ".BIX", base + ".BPK", {c.member});
    EXPECT_EQ(LoadNamedPackBitmap(base.c_str(), c.member.name.c_str()) != nullptr, c.loads) << c.what;
  }
  // A name longer than a record holds is never found.
  WritePack(base + ".BIX", base + ".BPK", {{"ABCDEFGHIJKLMNOP", good}});
  EXPECT_EQ(LoadNamedPackBitmap(base.c_str(), "ABCDEFGHIJKLMNOPQ"), nullptr);
  // An empty index or data file.
  WritePack(base + ".BIX", base + ".BPK", {});
  EXPECT_EQ(LoadNamedPackBitmap(base.c_str(), "M"), nullptr);
}

TEST(BitmapPack, AnIndexTooLargeToHoldIsReported) {
  std::string base = Folder("large") + "BIG";
  WritePack(base + ".BIX", base + ".BPK", {{"M", MakeBmp(2, 2, 24)}});
  HANDLE index = CreateFileA((base + ".BIX").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(index, INVALID_HANDLE_VALUE);
  SetFilePointer(index, (LONG)kMaxPackIndex + 24, nullptr, FILE_BEGIN);
  ASSERT_TRUE(SetEndOfFile(index));
  CloseHandle(index);

  testkit::DialogWatcher watcher;
  EXPECT_EQ(LoadNamedPackBitmap(base.c_str(), "M"), nullptr);
  ASSERT_EQ(watcher.Seen().size(), 1u);
  EXPECT_EQ(watcher.Seen()[0].title, "Memory not enough");
  EXPECT_EQ(watcher.Seen()[0].text, "Memory not enough, can't open any image file!");
  DeleteFileA((base + ".BIX").c_str());
}

TEST(BitmapPack, TheDefaultPackLiesBesideTheProgram) {
  char module[MAX_PATH];
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string folder(module, strrchr(module, '\\') + 1);
  EXPECT_EQ(LoadPackBitmap("PATTERN.BMP"), nullptr);  // no pack there yet
  WritePack(folder + "BMPIDX.DAT", folder + "PACKBMP.DAT", {{"pattern.bmp", MakeBmp(6, 2, 4)}});
  EXPECT_EQ(WidthOf(LoadPackBitmap("PATTERN.BMP")), 6);
  DeleteFileA((folder + "BMPIDX.DAT").c_str());
  DeleteFileA((folder + "PACKBMP.DAT").c_str());
}

TEST(DibFile, ReadsAWholeBmpFileFromItsStart) {
  std::string path = Folder("dibfile") + "one.bmp";
  ASSERT_TRUE(testkit::WriteFile(path, MakeBmp(7, 3, 1)));
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite));
  EXPECT_EQ(WidthOf(ReadDibFile(&file)), 7);
  file.Seek(1, CFile::begin);  // the file's length counts from its start
  EXPECT_EQ(ReadDibFile(&file), nullptr);
}

// A metafile of one black rectangle over (2, 2)-(8, 8), as the pack stores it
// (without the mark).
std::string RectangleMetafile() {
  HDC dc = CreateMetaFileA(nullptr);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Rectangle(dc, 2, 2, 8, 8);
  HMETAFILE mf = CloseMetaFile(dc);
  UINT size = GetMetaFileBitsEx(mf, 0, nullptr);
  std::string bits(size, '\0');
  GetMetaFileBitsEx(mf, size, &bits[0]);
  DeleteMetaFile(mf);
  return bits;
}

const std::string kMark("\x12\x34\x56\x78", 4);

// The colour at (5, 5) after playing the metafile on a white 10 x 10 bitmap.
COLORREF PlayedCentre(HMETAFILE mf) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 10, 10);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  PatBlt(dc, 0, 0, 10, 10, WHITENESS);
  PlayMetaFile(dc, mf);
  COLORREF centre = GetPixel(dc, 5, 5);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return centre;
}

TEST(MetaFilePack, MembersWithTheMarkLoadAndPlay) {
  std::string folder = Folder("metapack");
  const std::string bits = RectangleMetafile();
  WritePack(folder + "CWMIDX.DAT", folder + "PACKCWM.DAT",
            {{"box.cwm", kMark + bits}, {"NOMARK", bits}, {"OTHER", kMark + bits}});
  CMetaFilePack pack((folder + "PACKCWM.DAT").c_str(), (folder + "CWMIDX.DAT").c_str());
  ASSERT_TRUE(pack.IsUsable());
  EXPECT_EQ(pack.FindMember("BOX.CWM"), bits.size());
  EXPECT_EQ(pack.FindMember("NOMARK"), 0u);
  EXPECT_EQ(pack.FindMember("MISSING"), 0u);
  EXPECT_EQ(pack.LoadMetaFile("NOMARK"), nullptr);
  // The second lookup starts from the member found last.
  EXPECT_EQ(pack.FindMember("OTHER"), bits.size());
  HMETAFILE mf = pack.LoadMetaFile("Box.Cwm");
  ASSERT_NE(mf, nullptr);
  EXPECT_EQ(GetMetaFileBitsEx(mf, 0, nullptr), bits.size());
  EXPECT_EQ(PlayedCentre(mf), RGB(0, 0, 0));
  DeleteMetaFile(mf);
}

TEST(MetaFilePack, APackMissingOneFileFailsQuietly) {
  std::string folder = Folder("halfpack");
  WritePack(folder + "CWMIDX.DAT", folder + "PACKCWM.DAT", {{"BOX", kMark + RectangleMetafile()}});
  DeleteFileA((folder + "PACKCWM.DAT").c_str());
  {
    CMetaFilePack pack((folder + "PACKCWM.DAT").c_str(), (folder + "CWMIDX.DAT").c_str());
    EXPECT_FALSE(pack.IsUsable());
    EXPECT_EQ(pack.FindMember("BOX"), 0u);
    EXPECT_EQ(pack.LoadMetaFile("BOX"), nullptr);
  }
  // The index was let go again: it can be replaced at once.
  EXPECT_TRUE(DeleteFileA((folder + "CWMIDX.DAT").c_str()));
  ASSERT_TRUE(testkit::WriteFile(folder + "PACKCWM.DAT", kMark + RectangleMetafile()));
  {
    CMetaFilePack pack((folder + "PACKCWM.DAT").c_str(), (folder + "CWMIDX.DAT").c_str());
    EXPECT_FALSE(pack.IsUsable());
  }
  EXPECT_TRUE(DeleteFileA((folder + "PACKCWM.DAT").c_str()));
}

TEST(MetaFilePack, BrokenMembersAreNotFoundOrNotLoaded) {
  std::string folder = Folder("brokenmeta");
  const std::string bits = RectangleMetafile();
  const std::string member = kMark + bits;
  const long long size = (long long)member.size();
  std::string noEnd = bits.substr(0, bits.size() - 6);                          // the end record dropped
  std::string zeroRecord = PatchDword(bits, 18, 0);                             // a record of no length
  std::string longRecord = PatchDword(bits, 18, 0x7FFFFFFF);                    // a record past the end
  std::string sizeTooLarge = PatchDword(bits, 6, (unsigned)bits.size());        // header claims twice the bytes
  struct Case {
    const char* what;
    PackMember member;
    DWORD found;  // FindMember's answer
    bool loads;
  } cases[] = {
      {"sound member", {"M", member}, (DWORD)bits.size(), true},
      {"zero length", {"M", member, -1, 0}, 0, false},
      {"length of the mark only", {"M", member, -1, 4}, 0, false},
      {"length below the mark", {"M", member, -1, 3}, 0, false},
      {"length past the data file", {"M", member, -1, size + 1}, 0, false},
      {"huge length", {"M", member, -1, 0xFFFFFFFF}, 0, false},
      {"offset past the data file", {"M", member, size + 1, 8}, 0, false},
      {"huge offset", {"M", member, 0xFFFFFFF0, 8}, 0, false},
      {"length cut into the metafile", {"M", member, -1, size - 8}, (DWORD)bits.size() - 8, false},
      {"bits that are no metafile", {"M", kMark + std::string(40, 'x')}, 40, false},
      {"no end record", {"M", kMark + noEnd}, (DWORD)noEnd.size(), false},
      {"record of no length", {"M", kMark + zeroRecord}, (DWORD)bits.size(), false},
      {"record past the end", {"M", kMark + longRecord}, (DWORD)bits.size(), false},
      {"header size past the bits", {"M", kMark + sizeTooLarge}, (DWORD)bits.size(), false},
  };
  for (const Case& c : cases) {
    WritePack(folder + "CWMIDX.DAT", folder + "PACKCWM.DAT", {c.member});
    CMetaFilePack pack((folder + "PACKCWM.DAT").c_str(), (folder + "CWMIDX.DAT").c_str());
    ASSERT_TRUE(pack.IsUsable()) << c.what;
    EXPECT_EQ(pack.FindMember("M"), c.found) << c.what;
    HMETAFILE mf = pack.LoadMetaFile("M");
    EXPECT_EQ(mf != nullptr, c.loads) << c.what;
    if (mf != nullptr) DeleteMetaFile(mf);
  }
}

// ---------------------------------------------------------------- packs the asset script builds

std::string AssetFolder(const char* relative) {
  return testkit::JoinPath(testkit::BinDir(), "..\\assets\\editor\\") + relative;
}

TEST(ScriptBuiltPacks, BitmapPackEdgeCases) {
  struct Case {
    const char* pack;
    const char* member;
    LONG width;  // 0: no picture
  } cases[] = {
      {"lowercase", "SMALL.BMP", 6},        // the index holds "small.bmp"
      {"lowercase", "other.bmp", 3},        // the second of two records in a 50-byte index
      {"lowercase", "xx", 0},               // the index's last 2 bytes are no record
      {"short", "SMALL.BMP", 0},            // shorter than its real size
      {"notbm", "SMALL.BMP", 0},            // no "BM"
      {"outside", "PAST", 0},               // beyond the data file
      {"outside", "WRAP", 0},               // offset plus length wraps
      {"outside", "HUGE", 0},
      {"outside", "ABCDEFGHIJKLMNOP", 6},   // a name filling all 16 bytes
      {"outside", "ABCDEFGHIJKLMNOPQ", 0},  // compared within the 16 bytes only
      {"outside", "ABCDEFGHIJKLMNO", 0},
      {"outside", "BADINFO", 0},            // a bitmap header that is no bitmap
      {"outside", "NOPIXELS", 0},           // a header whose pixels are missing
  };
  for (const Case& c : cases) {
    std::string base = AssetFolder("packtests\\") + c.pack + "\\PACK";
    EXPECT_EQ(WidthOf(LoadNamedPackBitmap(base.c_str(), c.member)), c.width) << c.pack << " " << c.member;
  }
  EXPECT_EQ(testkit::ReadFile(AssetFolder("packtests\\lowercase\\PACK.BIX")).size(), 50u);
}

TEST(ScriptBuiltPacks, MetafilePackEdgeCases) {
  struct Case {
    const char* pack;
    const char* member;
    bool found;
    bool loads;
  } cases[] = {
      {"metafiles", "SUN.CWM", true, true},
      {"metafiles", "TREE.CWM", true, true},   // the index holds "tree.cwm"
      {"metafiles", "NOMARK.CWM", false, false},  // no mark: not found though the name matches
      {"indexonly", "SUN.CWM", false, false},  // the data file is missing
      {"brokenmeta", "LONG.CWM", true, false},  // a record past the end
      {"brokenmeta", "CUT.CWM", true, false},   // no end record
      {"brokenmeta", "EMPTY.CWM", false, false},  // the mark and nothing else
  };
  for (const Case& c : cases) {
    std::string folder = AssetFolder("packtests\\") + c.pack + "\\";
    CMetaFilePack pack((folder + "PACKCWM.DAT").c_str(), (folder + "CWMIDX.DAT").c_str());
    EXPECT_EQ(pack.FindMember(c.member) != 0, c.found) << c.pack << " " << c.member;
    HMETAFILE mf = pack.LoadMetaFile(c.member);
    EXPECT_EQ(mf != nullptr, c.loads) << c.pack << " " << c.member;
    if (mf != nullptr) DeleteMetaFile(mf);
  }
}

TEST(ScriptBuiltPacks, TheInstalledClipArtAndThumbnailsLoad) {
  // The kit's default bitmap pack is read beside the program: put it there.
  char module[MAX_PATH];
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string exeFolder(module, strrchr(module, '\\') + 1);
  for (const char* name : {"BMPIDX.DAT", "PACKBMP.DAT"}) {
    std::string from = AssetFolder(("clipart\\" + std::string(name)).c_str());
    ASSERT_TRUE(CopyFileA(from.c_str(), (exeFolder + name).c_str(), FALSE));
  }
  std::string folder = AssetFolder("clipart\\");
  CMetaFilePack pack((folder + "PACKCWM.DAT").c_str(), (folder + "CWMIDX.DAT").c_str());
  for (const char* key : {"SUN.CWM", "HEART.CWM", "STAR.CWM", "TREE.CWM", "FRAME1.CWM", "FRAME2.CWM"}) {
    HMETAFILE mf = pack.LoadMetaFile(key);
    EXPECT_NE(mf, nullptr) << key;
    if (mf != nullptr) DeleteMetaFile(mf);
    std::string thumb = std::string(key, (size_t)(strchr(key, '.') - key)) + ".BMP";
    LONG width = WidthOf(LoadPackBitmap(thumb.c_str()));
    EXPECT_GT(width, 0) << thumb;
    EXPECT_LE(width, 80) << thumb;
  }
  for (const char* key : {"SKY.BMP", "PAPER.BMP", "DOTS.BMP"}) {
    EXPECT_EQ(WidthOf(LoadPackBitmap(key)), 80) << key;
    CFile file;
    ASSERT_TRUE(file.Open((folder + key).c_str(), CFile::modeRead | CFile::shareDenyWrite)) << key;
    EXPECT_EQ(WidthOf(ReadDibFile(&file)), 240) << key;
  }
  DeleteFileA((exeFolder + "BMPIDX.DAT").c_str());
  DeleteFileA((exeFolder + "PACKBMP.DAT").c_str());
}

}  // namespace
