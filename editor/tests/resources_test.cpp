// cardmain.exe carries the fill patterns, the document's texts and the imaging
// library's messages, and the kit beside it has every skin picture, and
// gallery thumbnails that show what their clip art draws.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "screenshot.h"
#include "testkit.h"

namespace {

TEST(CardmainKit, ProgramResourcesAndSkinPictures) {
  std::string exe = testkit::JoinPath(testkit::InstallDir(), "cardmain.exe");
  HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr) << exe;
  for (int id = 228; id <= 265; id++) {
    HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(id));
    ASSERT_NE(bitmap, nullptr) << id;
    BITMAP info = {};
    GetObjectA(bitmap, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 8) << id;
    EXPECT_EQ(info.bmHeight, 8) << id;
    EXPECT_EQ(info.bmBitsPixel, 1) << id;
    DeleteObject(bitmap);
  }
  struct Text { UINT id; const char* text; };
  for (const Text& t : {Text{100, "OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
                        Text{61699, "Save changes to %1?"}, Text{33166, "&Undo"}, Text{33174, "Change Year/Month"}, Text{33196, "Table Attribute"},
                        Text{33100, "Not enough memory available!"}}) {
    char text[256] = "";
    LoadStringA(module, t.id, text, sizeof text);
    EXPECT_STREQ(text, t.text) << t.id;
  }
  FreeLibrary(module);

  const char* pictures[] = {"PATTERN", "OK", "CANCEL", "HELP", "SETUP", "YRMONTH", "CALATTR", "NETWORK", "PRINT",
                            "PREVIEW", "IMPORT", "SHADING", "SAVE", "SAVEAS", "FONT", "DELETE"};
  for (const char* name : pictures) {
    for (std::string file : {std::string(name), std::string(name) + "D"}) {
      if (file == "PATTERND") continue;
      std::string path = testkit::JoinPath(testkit::InstallDir(), file + ".BMP");
      std::string bytes = testkit::ReadFile(path);
      ASSERT_GT(bytes.size(), 54u) << path;
      EXPECT_EQ(bytes.substr(0, 2), "BM") << path;
    }
  }
  EXPECT_TRUE(testkit::FileExists(testkit::JoinPath(testkit::InstallDir(), "cardmain.CFG")));
}

// The members of an installed pack (an index of 24-byte records: a name of up
// to 16 bytes, the member's offset and length in the data file), by name.
std::map<std::string, std::string> PackMembers(const char* index, const char* data) {
  const std::string names = testkit::ReadFile(testkit::JoinPath(testkit::InstallDir(), index));
  const std::string bytes = testkit::ReadFile(testkit::JoinPath(testkit::InstallDir(), data));
  std::map<std::string, std::string> members;
  for (size_t at = 0; at + 24 <= names.size(); at += 24) {
    std::string name = names.substr(at, 16);
    name.resize(strnlen(name.c_str(), 16));
    auto word = [&names](size_t i) {
      return (size_t)(unsigned char)names[i] | (size_t)(unsigned char)names[i + 1] << 8 |
             (size_t)(unsigned char)names[i + 2] << 16 | (size_t)(unsigned char)names[i + 3] << 24;
    };
    const size_t offset = word(at + 16), length = word(at + 20);
    if (offset <= bytes.size() && length <= bytes.size() - offset) members[name] = bytes.substr(offset, length);
  }
  return members;
}

// A metafile member (its 4-byte mark, then the metafile) played on white into
// a picture of the given size.
shot::Shot PlayedMember(const std::string& member, int cx, int cy) {
  shot::Shot s;
  if (member.size() <= 4) return s;
  HMETAFILE hMeta = SetMetaFileBitsEx((UINT)(member.size() - 4), reinterpret_cast<const BYTE*>(member.data() + 4));
  if (hMeta == nullptr) return s;
  shot::DrawShot(cx, cy, [&](HDC hDC) {
    RECT all = {0, 0, cx, cy};
    FillRect(hDC, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    SetMapMode(hDC, MM_ANISOTROPIC);
    SetViewportExtEx(hDC, cx, cy, nullptr);
    PlayMetaFile(hDC, hMeta);
  }, &s);
  DeleteMetaFile(hMeta);
  return s;
}

TEST(CardmainKit, ClipArtThumbnailsShowWhatTheirPicturesDraw) {
  const std::map<std::string, std::string> pictures = PackMembers("CWMIDX.DAT", "PACKCWM.DAT");
  const std::map<std::string, std::string> thumbnails = PackMembers("BMPIDX.DAT", "PACKBMP.DAT");
  ASSERT_FALSE(pictures.empty());
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.first);
    const std::string stem = picture.first.substr(0, picture.first.find('.'));
    auto thumbnail = thumbnails.find(stem + ".BMP");
    ASSERT_NE(thumbnail, thumbnails.end()) << "no thumbnail";
    shot::Shot small = shot::ReadBmp(thumbnail->second);
    ASSERT_GT(small.cx, 0);
    EXPECT_LE(small.cx, 80);
    EXPECT_LE(small.cy, 80);
    // The picture as the editor's metafile player draws it at the
    // thumbnail's size looks the same: blocks of 4 x 4 pixels alike in their
    // mean colour, so that smoothed and hard edges count alike.
    shot::Shot played = PlayedMember(picture.second, small.cx, small.cy);
    ASSERT_EQ(played.pixels.size(), small.pixels.size());
    int blocks = 0, unlike = 0;
    for (int by = 0; by < small.cy; by += 4)
      for (int bx = 0; bx < small.cx; bx += 4) {
        int sums[2][3] = {}, count = 0;
        for (int y = by; y < by + 4 && y < small.cy; y++)
          for (int x = bx; x < bx + 4 && x < small.cx; x++, count++)
            for (int c = 0; c < 3; c++) {
              sums[0][c] += (small.At(x, y) >> (8 * c)) & 0xFF;
              sums[1][c] += (played.At(x, y) >> (8 * c)) & 0xFF;
            }
        int distance = 0;
        for (int c = 0; c < 3; c++) distance += abs(sums[0][c] - sums[1][c]) / count;
        blocks++;
        unlike += distance > 120;
      }
    EXPECT_LT(unlike, blocks / 10) << unlike << " of " << blocks << " blocks differ";
  }
}

}  // namespace
