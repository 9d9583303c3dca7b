// The application's start-up and shutdown steps in a harness: defaults without
// a profile, a second copy that finds the first by its window class and leaves
// every setting alone, what exit writes back, the skin pictures, the picture
// loaders and the configuration wrappers.
#include <gtest/gtest.h>

#include <string>

#include "appcore.h"
#include "bmpfixture.h"
#include "testkit.h"

namespace {

std::string Upper(std::string text) {
  for (char& ch : text) ch = (char)toupper((unsigned char)ch);
  return text;
}

// A program folder of its own, with its profile file and, when asked, the
// installed kit's pictures and configuration file copied in.
struct Harness {
  explicit Harness(const std::string& name, bool withKit = false)
      : prog(testkit::JoinPath(testkit::TestOut(), name) + "\\"),
        module(prog + "cardmain.exe"),
        profile{CString((prog + "cardmain.INI").c_str()), "cardmain"} {
    CreateDirectoryA(prog.c_str(), nullptr);
    if (withKit) {
      for (const char* picture : kSkinBitmapNames)
        CopyFileA(testkit::JoinPath(testkit::InstallDir(), picture).c_str(), (prog + picture).c_str(), FALSE);
      CopyFileA(testkit::JoinPath(testkit::InstallDir(), "cardmain.CFG").c_str(), (prog + "cardmain.CFG").c_str(),
                FALSE);
    }
  }
  std::string prog;
  std::string module;
  ProfileStore profile;
};

// A plain window of the main window class, as a running copy shows it.
struct RunningCopy {
  RunningCopy() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kMainWindowClass;
    RegisterClassA(&wc);
    hwnd = CreateWindowA(kMainWindowClass, "Card", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
  }
  ~RunningCopy() {
    DestroyWindow(hwnd);
    UnregisterClassA(kMainWindowClass, GetModuleHandleA(nullptr));
  }
  HWND hwnd;
};

TEST(AppCore, StartsWithDefaultsAndWritesTwoSettingsAtExit) {
  Harness h("first", true);
  EXPECT_FALSE(CDtpAppCore::ActivateRunningCopy());
  {
    CDtpAppCore app;
    EXPECT_EQ(app.m_nMode, kModeNone);
    EXPECT_FALSE(app.IsCardMode());
    app.StartUp(h.module.c_str(), h.profile);
    std::string p = Upper(h.prog);
    EXPECT_STREQ(g_strProgDir, p.c_str());
    EXPECT_STREQ(g_strLibsDir, (p + "Libs\\").c_str());
    EXPECT_STREQ(g_strLayoutDir, (p + "Layout\\").c_str());
    EXPECT_STREQ(g_strReadyDir, (p + "Ready\\").c_str());
    EXPECT_STREQ(app.m_strConfigPath, (p + "cardmain.CFG").c_str());
    EXPECT_STREQ(app.m_strImportDir, p.c_str());
    EXPECT_FLOAT_EQ(app.m_fPageFactor, 1.0f);
    // Each skin picture waits for the first window that shows it.
    for (HGLOBAL skin : app.m_hSkin) EXPECT_EQ(skin, nullptr);
    HGLOBAL ok = app.SkinPicture(1);
    ASSERT_NE(ok, nullptr);
    for (int i = 0; i < kSkinBitmapCount; i++) EXPECT_EQ(app.m_hSkin[i] != nullptr, i == 1) << kSkinBitmapNames[i];
    EXPECT_EQ(app.SkinPicture(1), ok);  // read once
    for (int i = 0; i < kSkinBitmapCount; i++) EXPECT_NE(app.SkinPicture(i), nullptr) << kSkinBitmapNames[i];
    EXPECT_EQ(app.SkinPicture(-1), nullptr);
    EXPECT_EQ(app.SkinPicture(kSkinBitmapCount), nullptr);
    // The configuration file was read at once.
    EXPECT_STREQ(app.GetConfigString("ctgy", "CTGY_001"), "Backdrops");
    CString keys = app.GetConfigKeys("CTGY");
    CStringList names;
    SplitNulList(names, keys);
    ASSERT_EQ(names.GetCount(), 4);
    EXPECT_STREQ(names.GetHead(), "CTGY_002");  // the kit lists clip art first
    EXPECT_STREQ(names.GetTail(), "IMPORT");
    EXPECT_TRUE(app.GetConfigKeys("NOWHERE").IsEmpty());
    app.WriteConfigString("IMPORT", "scan.bmp", "My scan");
    app.m_strImportDir = "C:\\pictures";  // the last import
    app.ShutDown();
    EXPECT_EQ(app.m_pConfig, nullptr);
    for (HGLOBAL skin : app.m_hSkin) EXPECT_EQ(skin, nullptr);
  }
  EXPECT_STREQ(h.profile.GetString("Import"), "C:\\pictures");
  EXPECT_STREQ(h.profile.GetString("Projects"), Upper(h.prog.substr(0, h.prog.size() - 1)).c_str());
  EXPECT_STREQ(h.profile.GetString("Libs", "-"), "-");
  EXPECT_NE(testkit::ReadFile(h.prog + "cardmain.CFG").find("scan.bmp=My scan"), std::string::npos);
}

TEST(AppCore, ASecondCopyEndsWithoutTouchingTheSettings) {
  Harness h("second");
  h.profile.WriteString("Import", "D:\\mine");
  h.profile.WriteString("Projects", "D:\\work");
  std::string before = testkit::ReadFile(h.prog + "cardmain.INI");
  RunningCopy first;
  ASSERT_NE(first.hwnd, nullptr);
  {
    CDtpAppCore app;
    ASSERT_TRUE(CDtpAppCore::ActivateRunningCopy());
    EXPECT_TRUE(IsWindowVisible(first.hwnd));
    // The copy ends here; its application object goes without a start-up.
  }
  EXPECT_EQ(testkit::ReadFile(h.prog + "cardmain.INI"), before);
}

TEST(AppCore, MissingPicturesAndConfigurationAreNoError) {
  Harness h("bare");
  CDtpAppCore app;
  app.StartUp(h.module.c_str(), h.profile);
  for (int i = 0; i < kSkinBitmapCount; i++) EXPECT_EQ(app.SkinPicture(i), nullptr);
  EXPECT_TRUE(app.GetConfigString("CTGY", "CTGY_001").IsEmpty());
  app.ShutDown();
  // An unchanged configuration is not written.
  EXPECT_FALSE(testkit::FileExists(h.prog + "cardmain.CFG"));
}

TEST(AppCore, PictureFilesAreCheckedBeforeUse) {
  std::string folder = testkit::JoinPath(testkit::TestOut(), "bmps") + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string good = MakeBmp(5, 3, 24);
  struct Case { const char* name; std::string bytes; bool loads; };
  const Case cases[] = {
      {"good", good, true},
      {"core header, 1 bit", MakeBmp(9, 2, 1, 12), true},
      {"8 bit", MakeBmp(3, 3, 8), true},
      {"empty", "", false},
      {"not a BMP", "GIF89a" + std::string(60, '\0'), false},
      {"cut short", good.substr(0, good.size() - 1), false},
      {"header only", good.substr(0, 54), false},
      {"pixels offset past the end", PatchDword(good, 10, 100000), false},
      {"pixels offset inside the header", PatchDword(good, 10, 20), false},
      {"header size absurd", PatchDword(good, 14, 0x7FFFFFF0), false},
      {"zero width", PatchDword(good, 18, 0), false},
      {"negative width", PatchDword(good, 18, 0xFFFFFFFB), false},
      {"huge height", PatchDword(good, 22, 0x40000000), false},
      {"colour count absurd", PatchDword(MakeBmp(3, 3, 8), 46, 0x10000000), false},
      {"bit count 7", PatchDword(good, 28, 7), false},
  };
  for (const Case& c : cases) {
    std::string path = folder + "case.bmp";
    ASSERT_TRUE(testkit::WriteFile(path, c.bytes));
    HGLOBAL dib = LoadDibFile(path.c_str());
    EXPECT_EQ(dib != nullptr, c.loads) << c.name;
    if (dib != nullptr) {
      auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
      EXPECT_TRUE(header->biSize == 40 || header->biSize == 12) << c.name;
      GlobalUnlock(dib);
      GlobalFree(dib);
    }
  }
  EXPECT_EQ(LoadDibFile((folder + "missing.bmp").c_str()), nullptr);
}

// The width of a library picture, 0 when there is none.
LONG LibWidth(const char* name, const char* category) { return WidthOf(LoadLibBitmap(name, category)); }

TEST(AppCore, LibraryPicturesComeFromTheCategorysFolder) {
  Harness h("libs");
  CDtpAppCore app;
  app.StartUp(h.module.c_str(), h.profile);
  // The same name in four folders, told apart by width.
  struct Place { CString folder; int width; };
  const Place places[] = {{g_strProgDir, 1}, {g_strLibsDir, 2}, {g_strReadyDir, 3}, {g_strLayoutDir, 4}};
  for (const Place& p : places) {
    CreateDirectoryA(p.folder, nullptr);
    ASSERT_TRUE(testkit::WriteFile(std::string(p.folder) + "PIC.BMP", MakeBmp(p.width, 1, 24)));
  }
  struct Case { const char* category; int width; };
  const Case cases[] = {{nullptr, 1}, {"CTGY_001", 2}, {"ctgy_001", 1}, {"READY", 3},
                        {"LAYOUTS", 4}, {"LAYOU", 1}, {"CARDMAIN", 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(LibWidth("PIC.BMP", c.category), c.width) << (c.category ? c.category : "NULL");
  }
  EXPECT_EQ(LoadLibBitmap("NONE.BMP", "CTGY_001"), nullptr);

  // A folder's pack comes before its loose files: the program's own pack is
  // named after the category, the others' are "PREVIEW". A pack without the
  // name, or with a broken member, leaves the loose file.
  struct Pack { CString base; const char* member; std::string bytes; };
  const Pack packs[] = {{g_strProgDir + "CARDMAIN", "pic.bmp", MakeBmp(11, 1, 24)},
                        {g_strLibsDir + "PREVIEW", "PIC.BMP", MakeBmp(12, 1, 24)},
                        {g_strProgDir + "ctgy_001", "PIC.BMP", MakeBmp(13, 1, 24)},
                        {g_strReadyDir + "PREVIEW", "OTHER.BMP", MakeBmp(14, 1, 24)},
                        {g_strLayoutDir + "PREVIEW", "PIC.BMP", "MB" + MakeBmp(15, 1, 24).substr(2)}};
  for (const Pack& p : packs)
    WritePack(std::string(p.base) + ".BIX", std::string(p.base) + ".BPK", {{p.member, p.bytes}});
  const Case packed[] = {{nullptr, 11}, {"CARDMAIN", 11}, {"CTGY_001", 12}, {"ctgy_001", 13},
                         {"READY", 3},  {"LAYOUT", 4}};
  for (const Case& c : packed) {
    EXPECT_EQ(LibWidth("PIC.BMP", c.category), c.width) << (c.category ? c.category : "NULL");
  }
  EXPECT_EQ(LibWidth("other.bmp", "READY"), 14);
  EXPECT_EQ(TryLoadPackBitmap("NONE.BMP"), nullptr);
  app.ShutDown();
}

}  // namespace
