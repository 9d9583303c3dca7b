// The JPEG, TIFF, PCX and Targa plug-ins loaded by name as the composer and the
// launcher load them: every export bound by name, Pillow's files read into the
// host's memory with their progress, positions and colours, pictures written
// back (decoded by Pillow in check_rastercodec.py), and malformed files against
// guarded targets.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fio/fio_api.h"
#include "plugin_host.h"
#include "testkit.h"

using namespace plugintest;

namespace {

const char* const kBmpFamilyExports[] = {"_fioEncodeImgExt@28", "_fioSavePaletteExt@12", "fioDecodeImg",
                                         "fioEncodeImg"};

struct FormatCase {
  const char* dll;
  const char* tag;
  const char* extension;
  uint32_t formatId;
  std::vector<int> subformats;  // accepted; the first is the initial one
};

const FormatCase kFormats[] = {
    {"jpgcodec.dll", "JPG", "jpg", 910, {0}},
    {"tifcodec.dll", "TIF", "tif", 911, {0, 4}},
    {"pcxcodec.dll", "PCX", "pcx", 912, {0}},
    {"tgacodec.dll", "TGA", "tga", 913, {0}},
};

struct RasterLibrary {
  explicit RasterLibrary(const std::string& dll) : lib(dll.c_str()) {}
  PluginLibrary lib;
};

struct Raster : RasterLibrary, PluginEntries {
  explicit Raster(const std::string& dll) : RasterLibrary(dll), PluginEntries(lib) {}
  FioDecodeImgProc decodeImg = lib.Get<FioDecodeImgProc>("fioDecodeImg");
  FioIsCorrectHeaderProc isCorrectHeader = lib.Get<FioIsCorrectHeaderProc>("fioIsCorrectHeader");
  FioSavePaletteProc savePalette = lib.Get<FioSavePaletteProc>("fioSavePalette");
};

std::string FixtureDir() { return testkit::Env("RASTER_FIXTURES"); }

std::string FixturePath(const std::string& name, const std::string& dll) {
  for (const FormatCase& f : kFormats)
    if (dll == f.dll) return testkit::JoinPath(FixtureDir(), name + "." + f.extension);
  return "";
}

// The delivered rows (bottom row first) as top-down RGB through the palette;
// rows of four bytes a pixel also give their fourth bytes top-down.
std::string RowsToRgb(const std::string& rows, int bits, int width, int height, int stride,
                      const std::string& palette, std::string* fourth = nullptr) {
  std::string rgb;
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* row = reinterpret_cast<const uint8_t*>(rows.data()) + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      if (bits >= 24) {
        int size = bits / 8;
        rgb += static_cast<char>(row[size * x + 2]);
        rgb += static_cast<char>(row[size * x + 1]);
        rgb += static_cast<char>(row[size * x]);
        if (bits == 32 && fourth) *fourth += static_cast<char>(row[4 * x + 3]);
        continue;
      }
      int index = bits == 8 ? row[x] : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15 : (row[x / 8] >> (7 - x % 8)) & 1;
      if (static_cast<size_t>(3 * index + 3) > palette.size()) return "index " + std::to_string(index) + " outside";
      rgb += palette.substr(3 * index, 3);
    }
  }
  return rgb;
}

// Largest difference of two byte strings of one length (-1 when the lengths differ).
int LargestDifference(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return -1;
  int most = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    int d = abs(static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i]));
    if (d > most) most = d;
  }
  return most;
}

DWORD FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0;
}

TEST(RasterExports, EveryNameIsBoundWithItsCapabilityAndSubformats) {
  for (const FormatCase& f : kFormats) {
    SCOPED_TRACE(f.dll);
    Raster plugin(f.dll);
    ASSERT_NE(plugin.lib.module(), nullptr) << f.dll << " did not load from the installed suite";
    for (const char* name : kCommonExports) EXPECT_NE(plugin.lib.Raw(name), nullptr) << name;
    for (const char* name : kBmpFamilyExports) EXPECT_NE(plugin.lib.Raw(name), nullptr) << name;
    EXPECT_EQ(plugin.lib.Raw("fioNeedSaveOption"), plugin.lib.Raw("fioNeedReadOption"));
    EXPECT_EQ(plugin.lib.Get<FioNoArgProc>("fioNeedSaveOption")(), 0);

    EXPECT_EQ(plugin.getSubformat(0), f.subformats.front());
    for (int accepted : f.subformats) EXPECT_EQ(plugin.setSubformat(accepted), 1) << accepted;
    EXPECT_EQ(plugin.getErrorCode(), 0);
    EXPECT_EQ(plugin.setSubformat(257), 0);
    EXPECT_EQ(plugin.getErrorCode(), kFioUnknownSubformat);
    EXPECT_EQ(plugin.getSubformat(0), f.subformats.back());

    uint8_t bytes[45];
    memset(bytes, 0xEE, sizeof bytes);
    EXPECT_EQ(plugin.getCap(reinterpret_cast<FioCapability*>(bytes)), 1);
    EXPECT_EQ(bytes[44], 0xEE);
    FioCapability cap;
    memcpy(&cap, bytes, sizeof cap);
    EXPECT_STREQ(cap.formatTag, f.tag);
    EXPECT_STREQ(cap.fileName, f.dll);
    EXPECT_EQ(cap.formatId, f.formatId);
  }
}

// Every fixture read as the composer reads it: the header with the palette, the
// rows into a zero-filled movable block with progress recorded. The picture is
// written back through the same plug-in for the Pillow checker.
TEST(RasterFixtures, ReadAsHostsReadAndWriteBack) {
  std::vector<std::string> names = ExpectNames(FixtureDir());
  ASSERT_GE(names.size(), 20u) << "fixtures missing in " << FixtureDir();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    auto expect = ReadExpect(testkit::JoinPath(FixtureDir(), name + ".expect"));
    const std::string dll = expect["plugin"];
    const std::string path = FixturePath(name, dll);
    Raster plugin(dll);
    ASSERT_NE(plugin.lib.module(), nullptr);
    EXPECT_EQ(plugin.isCorrectHeader(path.c_str()), 1);

    HostFile file(path, OF_READ);
    ASSERT_TRUE(file.ok());
    FioImageInfo info;
    memset(&info, 0xCC, sizeof info);
    ASSERT_EQ(plugin.readHeader(file.get(), &info, 1), std::stoi(expect["answer"]));
    const int width = info.width, height = info.height, stride = info.bytesPerLine;
    EXPECT_EQ(width, std::stoi(expect["width"]));
    EXPECT_EQ(height, std::stoi(expect["height"]));
    EXPECT_EQ(info.bitsPerPixel, std::stoi(expect["bitsPerPixel"]));
    EXPECT_EQ(stride, std::stoi(expect["bytesPerLine"]));
    EXPECT_EQ(info.xResolution, std::stoi(expect["xResolution"]));
    EXPECT_EQ(info.yResolution, std::stoi(expect["yResolution"]));
    EXPECT_EQ(info.trailer0, -1);
    EXPECT_EQ(info.trailer3, 1);
    std::string palette = FromHex(PaletteHex(info.palette));
    if (expect.count("colours")) {
      EXPECT_EQ(palette.size(), 3u * std::stoi(expect["colours"]));
    }
    if (info.bitsPerPixel == 24) {
      EXPECT_EQ(info.palette, nullptr);
    }
    if (expect.count("pixelOffset")) {
      EXPECT_EQ(file.Position(), static_cast<DWORD>(std::stoi(expect["pixelOffset"])));
    }

    // Rows of four bytes a pixel for an answer of 3, as the composer takes them.
    const int bits = info.bitsPerPixel == 24 && expect["answer"] == "3" ? 32 : info.bitsPerPixel;
    const size_t size = static_cast<size_t>(stride) * height;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    FioImageData data{};
    data.size = static_cast<uint32_t>(size);
    data.mode = kFioModeMemory;
    data.memory = block;
    ProgressCalls().clear();
    StopAt() = -1;
    EXPECT_EQ(plugin.setCallback(RecordProgress), RecordProgress);
    EXPECT_EQ(plugin.readDIBImg(file.get(), &data, 0), 1);
    EXPECT_EQ(file.Position(), FileSize(path)) << "the pixel read leaves the file after the picture";
    std::vector<ProgressCall> want{{0, height, 0}};
    for (int i = 0; i < height; ++i) want.emplace_back(0, height, i);
    want.emplace_back(0, height, height);
    want.emplace_back(0, height, height);
    EXPECT_EQ(ProgressCalls(), want);

    std::string rows(static_cast<const char*>(GlobalLock(block)), size);
    GlobalUnlock(block);
    std::string fourth;
    std::string rgb = RowsToRgb(rows, bits, width, height, stride, palette, &fourth);
    std::string wantRgb = FromHex(expect["rgb"]);
    int difference = LargestDifference(rgb, wantRgb);
    EXPECT_GE(difference, 0) << rgb;
    EXPECT_LE(difference, std::stoi(expect["tolerance"]));
    if (expect.count("alpha")) {
      EXPECT_EQ(Hex(fourth), expect["alpha"]);
    }
    // What the read delivered, for the recorded outputs (check_rastercodec.py).
    std::string delivered = "answer " + expect["answer"] + "\nsize " + std::to_string(width) + " " + std::to_string(height) + " " +
                            std::to_string(info.bitsPerPixel) + " " + std::to_string(stride) + "\ndpi " +
                            std::to_string(info.xResolution) + " " + std::to_string(info.yResolution) +
                            "\npalette " + PaletteHex(info.palette) + "\nrows ";
    testkit::WriteFile(testkit::JoinPath(testkit::TestOut(), "read_" + name + ".bin"), delivered + rows);

    // The callback served that read only.
    ProgressCalls().clear();
    FioImageInfo again;
    EXPECT_EQ(plugin.readHeader(file.get(), &again, 0), std::stoi(expect["answer"]));
    EXPECT_EQ(again.palette, nullptr);
    GuardedBuffer second(size);
    FioImageData secondData{};
    secondData.size = static_cast<uint32_t>(size);
    secondData.mode = kFioModeBuffer;
    secondData.buffer = second.data();
    EXPECT_EQ(plugin.readImg(file.get(), &secondData), 1);
    EXPECT_TRUE(ProgressCalls().empty());
    EXPECT_EQ(second.Contents(), rows);
    EXPECT_TRUE(second.GuardsIntact());

    // Written back as the composer saves; TIFF 1-bit pictures with subformat 4.
    if (bits != 32) {
      std::string ext = path.substr(path.size() - 3);
      std::string outName = "out_" + name;
      HostFile out(testkit::JoinPath(testkit::TestOut(), outName + "." + ext), OF_CREATE | OF_WRITE);
      ASSERT_TRUE(out.ok());
      int subformat = dll == "tifcodec.dll" && bits == 1 ? 4 : 0;
      EXPECT_EQ(plugin.saveHeader(out.get(), &info, info.palette != nullptr, subformat), 1);
      EXPECT_EQ(plugin.setCallback(RecordProgress), RecordProgress);
      ProgressCalls().clear();
      EXPECT_EQ(plugin.saveImg(out.get(), &data), 1);
      EXPECT_EQ(ProgressCalls(), want);
      // Lossy formats are checked against what was saved, within their tolerance.
      std::string saved = "width " + std::to_string(width) + "\nheight " + std::to_string(height) +
                          "\nbits " + std::to_string(bits) + "\nsubformat " + std::to_string(subformat) +
                          "\ntolerance " + (ext == "jpg" ? "48" : "0") + "\nrgb " + Hex(rgb) + "\n";
      testkit::WriteFile(testkit::JoinPath(testkit::TestOut(), outName + ".expect"), saved);
    }
    GlobalFree(block);
    if (info.palette) DeleteObject(info.palette);
  }
}

TEST(RasterProgress, StopEndsTheReadAndTheSave) {
  const std::string path = FixturePath("tga_24bit_rle", "tgacodec.dll");
  Raster plugin("tgacodec.dll");
  ProgressCalls().clear();
  StopAt() = 2;
  plugin.setCallback(RecordProgress);
  ReadOutcome read = ReadIntoGuarded(plugin, path, 4 * 92);
  EXPECT_EQ(read.header, 1);
  EXPECT_EQ(read.pixels, 0);
  std::vector<ProgressCall> stopped{{0, 4, 0}, {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 4}};
  EXPECT_EQ(ProgressCalls(), stopped);
  EXPECT_TRUE(read.guardsIntact);

  // A save stopped by the host writes nothing.
  FioImageInfo info{};
  info.width = 3;
  info.height = 4;
  info.bitsPerPixel = 24;
  info.bytesPerLine = 12;
  std::vector<uint8_t> rows(48, 0x40);
  FioImageData data{};
  data.size = 48;
  data.mode = kFioModeBuffer;
  data.buffer = rows.data();
  std::string target = testkit::JoinPath(testkit::TestOut(), "stopped.tga");
  {
    HostFile out(target, OF_CREATE | OF_WRITE);
    ASSERT_EQ(plugin.saveHeader(out.get(), &info, 0, 0), 1);
    ProgressCalls().clear();
    plugin.setCallback(RecordProgress);
    EXPECT_EQ(plugin.saveImg(out.get(), &data), 0);
    // Without a header save before it, a pixel save has nothing to write.
    EXPECT_EQ(plugin.saveImg(out.get(), &data), 0);
  }
  EXPECT_EQ(ProgressCalls(), stopped);
  EXPECT_EQ(FileSize(target), 0u);
  StopAt() = -1;
}

TEST(RasterPositions, PictureInsideALargerFileAndRowsForACallback) {
  // A PCX picture 100 bytes into a file: the header read stands at its pixel
  // data, the pixel read at the end.
  std::string pcx = testkit::ReadFile(FixturePath("pcx_24bit", "pcxcodec.dll"));
  std::string path = WriteTemp("inside.pcx", std::string(100, 'x') + pcx);
  Raster plugin("pcxcodec.dll");
  HostFile file(path, OF_READ);
  FioImageInfo info;
  ASSERT_EQ(plugin.readHeaderExt(file.get(), &info, 1, 100, 0), 1);
  EXPECT_EQ(file.Position(), 100u + 128);
  EXPECT_EQ(info.width, 17);
  GuardedBuffer target(info.bytesPerLine * info.height);
  FioImageData data{};
  data.size = static_cast<uint32_t>(target.size());
  data.mode = kFioModeBuffer;
  data.buffer = target.data();
  EXPECT_EQ(plugin.readDIBImgExt(file.get(), &data, 0, 0, 0), 1);
  EXPECT_EQ(file.Position(), pcx.size() + 100);

  // The rows handed to a callback come top row first: the last row of the block above.
  struct Collected {
    std::vector<int> indexes;
    std::string first;
  } collected;
  auto collect = [](void* row, INT_PTR user, int index, int) -> int {
    auto* c = reinterpret_cast<Collected*>(user);
    if (c->indexes.empty()) c->first.assign(static_cast<char*>(row), 52);
    c->indexes.push_back(index);
    return 0;
  };
  HostFile plain(FixturePath("pcx_24bit", "pcxcodec.dll"), OF_READ);
  EXPECT_EQ(plugin.decodeImg(plain.get(), 0, 0, static_cast<FioRowCallback>(collect),
                             reinterpret_cast<INT_PTR>(&collected), 0),
            1);
  EXPECT_EQ(collected.indexes, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(collected.first, target.Contents().substr(4 * 52, 52));

  // The palette of the file passed, and a second one apart from it.
  HostFile mapped(FixturePath("tga_mapped", "tgacodec.dll"), OF_READ);
  Raster tga("tgacodec.dll");
  HPALETTE first = tga.readPalette(mapped.get());
  HPALETTE second = tga.readPalette(mapped.get());
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(PaletteHex(first), PaletteHex(second));
  DeleteObject(first);
  DeleteObject(second);
  EXPECT_EQ(tga.readPalette(INVALID_HANDLE_VALUE), nullptr);
}

// The save side's checks: what a header save refuses, and a pixel block
// smaller than the picture it describes.
TEST(RasterSave, RefusedDescriptionsAndShortBlocks) {
  struct Case {
    const char* what;
    int width, height, bits, bytesPerLine;
  } const refused[] = {
      {"no width", 0, 4, 24, 12},  {"negative height", 4, -4, 24, 12}, {"16 bits", 4, 4, 16, 8},
      {"32 bits", 4, 4, 32, 16},   {"rows too short", 8, 2, 24, 20},
  };
  for (const FormatCase& f : kFormats) {
    SCOPED_TRACE(f.dll);
    Raster plugin(f.dll);
    std::string target = testkit::JoinPath(testkit::TestOut(), std::string("refused.") + f.extension);
    HostFile out(target, OF_CREATE | OF_WRITE);
    for (const Case& c : refused) {
      FioImageInfo info{};
      info.width = static_cast<uint16_t>(c.width);
      info.height = static_cast<uint16_t>(c.height);
      info.bitsPerPixel = static_cast<uint16_t>(c.bits);
      info.bytesPerLine = static_cast<uint16_t>(c.bytesPerLine);
      EXPECT_EQ(plugin.saveHeader(out.get(), &info, 0, 0), 0) << c.what;
    }
    FioImageInfo info{};
    info.width = 4;
    info.height = 4;
    info.bitsPerPixel = 24;
    info.bytesPerLine = 12;
    EXPECT_EQ(plugin.saveHeader(INVALID_HANDLE_VALUE, &info, 0, 0), 0);
    ASSERT_EQ(plugin.saveHeader(out.get(), &info, 0, 0), 1);
    std::vector<uint8_t> rows(47);
    FioImageData data{};
    data.size = 48;  // one byte more than the buffer: a memory block is bounded by its own size
    data.mode = kFioModeMemory;
    data.memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 47);
    EXPECT_EQ(plugin.saveImg(out.get(), &data), 0);
    GlobalFree(data.memory);
    EXPECT_EQ(FileSize(target), 0u);
  }
}

// Malformed files of each format: the header read or the pixel read fails and
// nothing is written outside the target the header asks for.
std::string Le16(int v) { return Bytes({v & 255, (v >> 8) & 255}); }

std::string PcxHeader(int width, int height, int bitsPerPlane, int planes, int lineBytes, int encoding = 1) {
  std::string h = Bytes({10, 5, encoding, bitsPerPlane}) + Le16(0) + Le16(0) + Le16(width - 1) +
                  Le16(height - 1) + Le16(72) + Le16(72) + std::string(48, '\0') + Bytes({0, planes}) +
                  Le16(lineBytes) + Le16(1);
  return h + std::string(128 - h.size(), '\0');
}

std::string TgaHeader(int type, int width, int height, int depth, int mapType = 0, int mapLength = 0,
                      int descriptor = 0) {
  return Bytes({0, mapType, type}) + Le16(0) + Le16(mapLength) + Bytes({mapType ? 24 : 0}) + Le16(0) +
         Le16(0) + Le16(width) + Le16(height) + Bytes({depth, descriptor});
}

// Malformed headers fail the header read; pixels that cannot be had (the
// header read never looks at them) fail the pixel read.
TEST(RasterMalformed, HandBuiltFilesFailCleanly) {
  struct Case {
    const char* what;
    const char* dll;
    std::string bytes;
    size_t target;  // bytes of the guarded target
    int header;     // expected answer of the header read
    bool untouched = false;  // the pixel read leaves the target as it was
  };
  const Case cases[] = {
      {"PCX right edge left of the left one", "pcxcodec.dll",
       Bytes({10, 5, 1, 8}) + Le16(10) + Le16(0) + Le16(2) + Le16(0) + std::string(120, '\0'), 64, 0},
      {"PCX line shorter than its pixels", "pcxcodec.dll", PcxHeader(40, 2, 8, 1, 20) + std::string(200, 'a'), 64,
       0},
      {"PCX unknown coding", "pcxcodec.dll", PcxHeader(4, 2, 8, 1, 4, 2) + std::string(8, 'a'), 16, 0},
      {"PCX run past the last line", "pcxcodec.dll", PcxHeader(4, 1, 8, 1, 4) + Bytes({0xC8, 7}), 8, 1},
      {"PCX huge picture, few bytes", "pcxcodec.dll", PcxHeader(30000, 30000, 8, 1, 30000) + Bytes({0xC1, 1}), 8,
       0},
      {"PCX 24 bits wider than a host row can be", "pcxcodec.dll",
       PcxHeader(11000, 1, 8, 3, 11000) + std::string(33000, '\x11'), 8, 0},
      {"PCX cut in the header", "pcxcodec.dll", PcxHeader(4, 2, 8, 1, 4).substr(0, 60), 16, 0},
      {"Targa of no width", "tgacodec.dll", TgaHeader(2, 0, 2, 24), 16, 0},
      {"Targa wider than the record carries", "tgacodec.dll", TgaHeader(3, 40000, 1, 8) + std::string(40000, 'a'),
       16, 0},
      {"Targa colour index outside its map", "tgacodec.dll",
       TgaHeader(1, 2, 1, 8, 1, 2) + std::string(6, '\x10') + Bytes({0, 5}), 4, 1},
      {"Targa run past the picture", "tgacodec.dll", TgaHeader(10, 2, 1, 24) + Bytes({0x85, 1, 2, 3}), 8, 1},
      {"Targa huge run-length picture, few bytes", "tgacodec.dll",
       TgaHeader(10, 20000, 20000, 32) + Bytes({0xFF, 1, 2, 3, 4}), 8, 0},
      {"Targa pixels cut short", "tgacodec.dll", TgaHeader(2, 4, 4, 24) + std::string(40, 'a'), 48, 1, true},
      {"Targa unknown type", "tgacodec.dll", TgaHeader(7, 2, 2, 24) + std::string(12, 'a'), 16, 0},
      {"JPEG of nothing but markers", "jpgcodec.dll", Bytes({0xFF, 0xD8, 0xFF, 0xD9}), 16, 0},
      {"JPEG frame header cut short", "jpgcodec.dll",
       Bytes({0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0, 16, 0, 16, 3}), 16, 0},
      {"TIFF directory past the end", "tifcodec.dll", Bytes({'I', 'I', 42, 0, 0, 0, 1, 0}), 16, 0},
      {"TIFF directory of no entries", "tifcodec.dll", Bytes({'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0}), 16, 0},
      {"an empty file", "tifcodec.dll", "", 16, 0},
      // Well-formed headers with a target smaller than the picture.
      {"PCX larger than the target", "pcxcodec.dll", PcxHeader(4, 4, 8, 1, 4) + std::string(16, '\x22'), 8, 1, true},
      {"Targa larger than the target", "tgacodec.dll", TgaHeader(2, 2, 2, 32, 0, 0, 8) + std::string(16, 'b'), 12,
       3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Raster plugin(c.dll);
    ReadOutcome out = ReadIntoGuarded(plugin, WriteTemp("bad.bin", c.bytes), c.target, 0x5A);
    EXPECT_EQ(out.header, c.header);
    EXPECT_EQ(out.pixels, 0);
    EXPECT_TRUE(out.guardsIntact);
    if (c.untouched) {
      EXPECT_EQ(out.rows, std::string(c.target, '\x5A')) << "the target is left alone";
    }
  }
  Raster tif("tifcodec.dll");
  FioImageInfo info;
  EXPECT_EQ(tif.readHeader(INVALID_HANDLE_VALUE, &info, 1), 0);
  EXPECT_EQ(tif.isCorrectHeader("Z:\\no\\such\\file.tif"), 0);
}

// A header read reads the header only: each fixture cut right after what its
// header needs (a Targa file's colour map, a JPEG file's segments up to its
// scan, a TIFF file's directory) still gives the whole header, and the file
// stands at the pixel data. The pixel read of it stays inside its target.
TEST(RasterHeader, AFileCutAfterItsHeaderGivesItsHeader) {
  int cut = 0;
  for (const std::string& name : ExpectNames(FixtureDir())) {
    SCOPED_TRACE(name);
    auto expect = ReadExpect(testkit::JoinPath(FixtureDir(), name + ".expect"));
    if (!expect.count("headerEnd")) continue;  // a TIFF file whose directory follows its pixels
    ++cut;
    const std::string path = FixturePath(name, expect["plugin"]);
    const std::string bytes = testkit::ReadFile(path);
    const size_t end = static_cast<size_t>(std::stoi(expect["headerEnd"]));
    ASSERT_LT(end, bytes.size());
    Raster plugin(expect["plugin"]);
    const std::string shortened = WriteTemp("header." + path.substr(path.size() - 3), bytes.substr(0, end));
    HostFile file(shortened, OF_READ);
    FioImageInfo info{};
    const int answer = plugin.readHeader(file.get(), &info, 1);
    EXPECT_EQ(answer, std::stoi(expect["answer"]));
    if (!answer) continue;
    EXPECT_EQ(info.width, std::stoi(expect["width"]));
    EXPECT_EQ(info.height, std::stoi(expect["height"]));
    EXPECT_EQ(info.bitsPerPixel, std::stoi(expect["bitsPerPixel"]));
    EXPECT_EQ(info.bytesPerLine, std::stoi(expect["bytesPerLine"]));
    EXPECT_EQ(info.xResolution, std::stoi(expect["xResolution"]));
    EXPECT_EQ(file.Position(), static_cast<DWORD>(std::stoi(expect["pixelOffset"])));
    if (expect.count("colours")) {
      EXPECT_EQ(FromHex(PaletteHex(info.palette)).size(), 3u * std::stoi(expect["colours"]));
    }
    if (info.palette) DeleteObject(info.palette);
    GuardedBuffer target(static_cast<size_t>(info.bytesPerLine) * info.height);
    FioImageData data{};
    data.size = static_cast<uint32_t>(target.size());
    data.mode = kFioModeBuffer;
    data.buffer = target.data();
    plugin.readImg(file.get(), &data);
    EXPECT_TRUE(target.GuardsIntact());
  }
  EXPECT_GE(cut, 20) << "fixtures with a header to cut after";
}

// Every prefix of each fixture and a run of byte changes: no crash, no write
// outside the target.
TEST(RasterMalformed, TruncatedAndChangedFixtures) {
  uint32_t seed = 4242;
  for (const std::string& name : ExpectNames(FixtureDir())) {
    SCOPED_TRACE(name);
    auto expect = ReadExpect(testkit::JoinPath(FixtureDir(), name + ".expect"));
    Raster plugin(expect["plugin"]);
    std::string bytes = testkit::ReadFile(FixturePath(name, expect["plugin"]));
    ASSERT_FALSE(bytes.empty());
    size_t size = static_cast<size_t>(std::stoi(expect["bytesPerLine"])) * std::stoi(expect["height"]);
    for (size_t cut = 0; cut < bytes.size(); cut += 1 + cut / 8) {
      ReadOutcome out = ReadIntoGuarded(plugin, WriteTemp("cut.bin", bytes.substr(0, cut)), size);
      EXPECT_TRUE(out.guardsIntact) << "cut at " << cut;
    }
    for (int round = 0; round < 60; ++round) {
      std::string changed = bytes;
      for (int n = 0; n < 3; ++n) {
        seed = seed * 1103515245 + 12345;
        // Most changes fall in the first bytes, where the headers are.
        size_t span = (seed & 1) ? changed.size() : (changed.size() < 200 ? changed.size() : 200);
        changed[(seed >> 8) % span] = static_cast<char>(seed >> 24);
      }
      ReadOutcome out = ReadIntoGuarded(plugin, WriteTemp("changed.bin", changed), size);
      EXPECT_TRUE(out.guardsIntact) << "round " << round;
    }
  }
}

}  // namespace
