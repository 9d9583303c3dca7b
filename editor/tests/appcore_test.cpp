// The application's start-up and shutdown steps in a harness: defaults without
// a profile, a second copy that finds the first by its window class and leaves
// every setting alone, what exit writes back, the skin pictures, the picture
// loaders and the configuration wrappers.
#include <gtest/gtest.h>

#include <string>

#include "appcore.h"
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
    for (int i = 0; i < kSkinBitmapCount; i++) EXPECT_NE(app.m_hSkin[i], nullptr) << kSkinBitmapNames[i];
    // The configuration file was read at once.
    EXPECT_STREQ(app.GetConfigString("ctgy", "CTGY_001"), "Backdrops");
    CString keys = app.GetConfigKeys("CTGY");
    CStringList names;
    SplitNulList(names, keys);
    ASSERT_EQ(names.GetCount(), 4);
    EXPECT_STREQ(names.GetHead(), "CTGY_001");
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
  for (HGLOBAL skin : app.m_hSkin) EXPECT_EQ(skin, nullptr);
  EXPECT_TRUE(app.GetConfigString("CTGY", "CTGY_001").IsEmpty());
  app.ShutDown();
  // An unchanged configuration is not written.
  EXPECT_FALSE(testkit::FileExists(h.prog + "cardmain.CFG"));
}

std::string Bmp(int width, int height, int bits, int headerSize = 40) {
  int colours = bits <= 8 ? 1 << bits : 0;
  int entry = headerSize == 12 ? 3 : 4;
  int row = (width * bits + 31) / 32 * 4;
  int offset = 14 + headerSize + colours * entry;
  std::string f(offset + row * height, '\0');
  auto put32 = [&](int at, unsigned v) { for (int i = 0; i < 4; i++) f[at + i] = (char)(v >> (8 * i)); };
  auto put16 = [&](int at, unsigned v) { f[at] = (char)v; f[at + 1] = (char)(v >> 8); };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, (unsigned)f.size());
  put32(10, (unsigned)offset);
  put32(14, (unsigned)headerSize);
  if (headerSize == 12) {
    put16(18, width);
    put16(20, height);
    put16(22, 1);
    put16(24, bits);
  } else {
    put32(18, width);
    put32(22, height);
    put16(26, 1);
    put16(28, bits);
  }
  return f;
}

TEST(AppCore, PictureFilesAreCheckedBeforeUse) {
  std::string folder = testkit::JoinPath(testkit::TestOut(), "bmps") + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string good = Bmp(5, 3, 24);
  struct Case { const char* name; std::string bytes; bool loads; };
  auto patched = [](std::string f, int at, unsigned v) {
    for (int i = 0; i < 4; i++) f[at + i] = (char)(v >> (8 * i));
    return f;
  };
  const Case cases[] = {
      {"good", good, true},
      {"core header, 1 bit", Bmp(9, 2, 1, 12), true},
      {"8 bit", Bmp(3, 3, 8), true},
      {"empty", "", false},
      {"not a BMP", "GIF89a" + std::string(60, '\0'), false},
      {"cut short", good.substr(0, good.size() - 1), false},
      {"header only", good.substr(0, 54), false},
      {"pixels offset past the end", patched(good, 10, 100000), false},
      {"pixels offset inside the header", patched(good, 10, 20), false},
      {"header size absurd", patched(good, 14, 0x7FFFFFF0), false},
      {"zero width", patched(good, 18, 0), false},
      {"negative width", patched(good, 18, 0xFFFFFFFB), false},
      {"huge height", patched(good, 22, 0x40000000), false},
      {"colour count absurd", patched(Bmp(3, 3, 8), 46, 0x10000000), false},
      {"bit count 7", patched(good, 28, 7), false},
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

TEST(AppCore, LibraryPicturesComeFromTheCategorysFolder) {
  Harness h("libs");
  CDtpAppCore app;
  app.StartUp(h.module.c_str(), h.profile);
  // The same name in four folders, told apart by width.
  struct Place { CString folder; int width; };
  const Place places[] = {{g_strProgDir, 1}, {g_strLibsDir, 2}, {g_strReadyDir, 3}, {g_strLayoutDir, 4}};
  for (const Place& p : places) {
    CreateDirectoryA(p.folder, nullptr);
    ASSERT_TRUE(testkit::WriteFile(std::string(p.folder) + "PIC.BMP", Bmp(p.width, 1, 24)));
  }
  struct Case { const char* category; int width; };
  const Case cases[] = {{nullptr, 1}, {"CTGY_001", 2}, {"ctgy_001", 1}, {"READY", 3},
                        {"LAYOUTS", 4}, {"LAYOU", 1}, {"CARDMAIN", 1}};
  for (const Case& c : cases) {
    HGLOBAL dib = LoadLibBitmap("PIC.BMP", c.category);
    ASSERT_NE(dib, nullptr) << (c.category ? c.category : "NULL");
    EXPECT_EQ(static_cast<BITMAPINFOHEADER*>(GlobalLock(dib))->biWidth, c.width)
        << (c.category ? c.category : "NULL");
    GlobalUnlock(dib);
    GlobalFree(dib);
  }
  EXPECT_EQ(LoadLibBitmap("NONE.BMP", "CTGY_001"), nullptr);
  app.ShutDown();
}

}  // namespace
