// cardmain.exe carries the fill patterns, the document's texts and the imaging
// library's messages, and the kit beside it has every skin picture.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
