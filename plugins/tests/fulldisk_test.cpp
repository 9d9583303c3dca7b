// Saves through every image plug-in onto a disk that fills: the test runs under
// a limit on the size of the files it writes (run_file_limit), so a write that
// crosses the limit answers success with fewer bytes than asked, as a full disk
// does. Each plug-in must then fail the save and set its write error code.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "fio/fio_api.h"
#include "plugin_host.h"
#include "testkit.h"

using namespace plugintest;

namespace {

constexpr DWORD kLimit = 64 * 1024;  // what run_file_limit is given, in bytes
constexpr int kSide = 400;           // a noise picture of this size is larger than the limit

struct Save : PluginLibrary, PluginEntries {
  explicit Save(const char* dll) : PluginLibrary(dll), PluginEntries(static_cast<PluginLibrary&>(*this)) {}
  FioSaveHeaderExtProc saveHeaderExt = Get<FioSaveHeaderExtProc>("fioSaveHeaderExt");
};

HPALETTE Palette256() {
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = 256;
  for (int i = 0; i < 256; ++i)
    logical->palPalEntry[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), 0};
  return CreatePalette(logical);
}

struct Picture {
  FioImageInfo info{};
  std::vector<uint8_t> rows;
};

Picture Noise(int bits) {
  Picture p;
  p.info.typeCode = bits == 8 ? kFioEightBitPalette : kFioTrueColour;
  p.info.width = kSide;
  p.info.height = kSide;
  p.info.bitsPerPixel = static_cast<uint16_t>(bits);
  p.info.bytesPerLine = static_cast<uint16_t>((kSide * bits + 31) / 32 * 4);
  p.info.xResolution = p.info.yResolution = 96;
  p.rows.resize(static_cast<size_t>(p.info.bytesPerLine) * kSide);
  uint32_t seed = 99;
  for (uint8_t& b : p.rows) {
    seed = seed * 1664525 + 1013904223;
    b = static_cast<uint8_t>(seed >> 24);
  }
  return p;
}

// The limit is in force: a plain write across it comes back short, with success.
TEST(FullDisk, TheFileLimitShortensWrites) {
  HostFile file(testkit::JoinPath(testkit::TestOut(), "limit.bin"), OF_CREATE | OF_WRITE);
  std::vector<char> bytes(kLimit + 4096);
  DWORD done = 0;
  EXPECT_TRUE(WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr));
  EXPECT_EQ(done, kLimit) << "run this test through run_file_limit 64";
}

TEST(FullDisk, APixelSaveThatFillsTheDiskFailsWithTheWriteError) {
  struct Case {
    const char* dll;
    int bits;
  } const cases[] = {{"bmpcodec.dll", 24}, {"gifcodec.dll", 8},  {"jpgcodec.dll", 24},
                     {"tifcodec.dll", 24}, {"pcxcodec.dll", 24}, {"tgacodec.dll", 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dll);
    Save plugin(c.dll);
    ASSERT_NE(plugin.module(), nullptr);
    Picture picture = Noise(c.bits);
    HPALETTE palette = c.bits == 8 ? Palette256() : nullptr;
    picture.info.palette = palette;
    std::string path = testkit::JoinPath(testkit::TestOut(), std::string("full_") + c.dll + ".img");
    HostFile file(path, OF_CREATE | OF_WRITE);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(plugin.saveHeader(file.get(), &picture.info, palette != nullptr, 0), 1);
    FioImageData data{};
    data.size = static_cast<uint32_t>(picture.rows.size());
    data.mode = kFioModeBuffer;
    data.buffer = picture.rows.data();
    EXPECT_EQ(plugin.saveImg(file.get(), &data), 0);
    EXPECT_EQ(plugin.getError(), kFioWriteFailed);
    if (palette) DeleteObject(palette);
  }
}

// A header that crosses the limit is a failed header save with the same code.
TEST(FullDisk, AHeaderSaveThatFillsTheDiskFailsWithTheWriteError) {
  for (const char* dll : {"bmpcodec.dll", "gifcodec.dll"}) {
    SCOPED_TRACE(dll);
    Save plugin(dll);
    ASSERT_NE(plugin.module(), nullptr);
    Picture picture = Noise(8);
    HPALETTE palette = Palette256();
    picture.info.palette = palette;
    HostFile file(testkit::JoinPath(testkit::TestOut(), std::string("header_") + dll + ".img"),
                  OF_CREATE | OF_WRITE);
    EXPECT_EQ(plugin.saveHeaderExt(file.get(), &picture.info, 1, 0, kLimit - 5, 0), 0);
    EXPECT_EQ(plugin.getError(), kFioWriteFailed);
    DeleteObject(palette);
  }
}

}  // namespace
