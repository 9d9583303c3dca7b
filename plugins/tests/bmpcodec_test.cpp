// bmpcodec.dll loaded by name like the composer and the launcher load it: every
// export bound by name, fixture files from Pillow, ImageMagick and hand-built
// bytes read into the host's memory, files written back (checked by Pillow in
// check_bmpcodec.py), run-length byte cases and malformed files against guarded
// targets.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "fio/fio_api.h"
#include "plugin_host.h"
#include "testkit.h"

using namespace plugintest;

namespace {

// Exported by bmpcodec only.
const char* const kBmpOnlyExports[] = {"_fioEncodeImgExt@28", "_fioSavePaletteExt@12",
                                       "fioDecodeImg", "fioEncodeImg"};

// Base first: the entries are bound from the library that the base loads.
struct BmpLibrary {
  PluginLibrary lib{"bmpcodec.dll"};
};

// The order of the bases matters: C++ builds them as listed, so lib exists when PluginEntries
// binds from it and when the three extra entries below are looked up. Swapping them would pass on
// a library object not yet constructed.
struct Bmp : BmpLibrary, PluginEntries {
  Bmp() : PluginEntries(lib) {}
  FioSaveDataProc saveData = lib.Get<FioSaveDataProc>("fioSaveData");
  FioDecodeImgProc decodeImg = lib.Get<FioDecodeImgProc>("fioDecodeImg");
  FioIsCorrectHeaderProc isCorrectHeader = lib.Get<FioIsCorrectHeaderProc>("fioIsCorrectHeader");
};

std::string FixtureDir() { return testkit::Env("BMP_FIXTURES"); }

std::vector<std::string> FixtureNames() { return ExpectNames(FixtureDir()); }

// --- BMP bytes for the byte cases --------------------------------------------------
void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
void Put32(std::string& s, uint32_t v) {
  // The low half goes first, so 2835 (0x0B13) becomes 13 0B 00 00. Signed values are cast by the
  // caller and keep their two's complement bits.
  Put16(s, static_cast<uint16_t>(v));
  Put16(s, static_cast<uint16_t>(v >> 16));
}

// The defaults describe a plain 8-bit picture, 4 by 1, with a full grey table. A test changes just
// the fields it is about, and a negative height means that the top row is stored first.
struct BmpLayout {
  int32_t width = 4;
  int32_t height = 1;
  uint16_t bits = 8;
  uint32_t compression = 0;
  uint32_t used = 0;
  // Changes only the size field in the file; BuildBmp writes 40 bytes of header whatever it says.
  uint32_t headerSize = 40;
  std::string table;      // raw colour table bytes; default: `colours` grey quads
  std::string pixels;
  int32_t offsetDelta = 0;  // added to the true pixel offset (a lying file header)
};

// Joins the 14-byte file header, 40 bytes of information header, the table and the pixels. Nothing
// is checked or corrected, so a test can ask for contradictory fields, and pixels must already
// hold the row padding or run-length codes.
std::string BuildBmp(const BmpLayout& layout) {
  std::string info;
  Put32(info, layout.headerSize);
  Put32(info, static_cast<uint32_t>(layout.width));
  Put32(info, static_cast<uint32_t>(layout.height));
  Put16(info, 1);
  Put16(info, layout.bits);
  Put32(info, layout.compression);
  Put32(info, 0);
  // 2835 pixels per metre is 72 dots per inch (2835 x 0.0254 = 72.009), the value that the start
  // offset test expects back.
  Put32(info, 2835);
  Put32(info, 2835);
  Put32(info, layout.used);
  Put32(info, 0);
  std::string table = layout.table;
  // An empty table is filled in only for depths up to 8. The colours used count shortens it for 8
  // bits alone: 20 gives 80 bytes, 0 gives 256 entries or 1024 bytes, while 4 bits always get 16
  // entries. A test that wants a damaged table must therefore pass at least one byte.
  if (table.empty() && layout.bits <= 8) {
    int colours = layout.bits == 8 ? (layout.used ? layout.used : 256) : 1 << layout.bits;
    for (int i = 0; i < colours; ++i) table += std::string{char(i), char(i), char(i), 0};
  }
  std::string file = "BM";
  // The true position of the pixels: 14 + 40 + 1024 = 1078 for a full 8-bit table. The file size
  // field is worked out from it, and offsetDelta falsifies only the offset field.
  uint32_t offset = 14 + 40 + static_cast<uint32_t>(table.size());
  Put32(file, offset + static_cast<uint32_t>(layout.pixels.size()));
  Put32(file, 0);
  Put32(file, offset + layout.offsetDelta);
  return file + info + table + layout.pixels;
}

// Fixes the helper's last argument at 1 for the tests here. The fill is zero unless a test has to
// tell untouched bytes from written ones.
ReadOutcome ReadIntoGuarded(Bmp& bmp, const std::string& path, size_t size, uint8_t fill = 0) {
  return plugintest::ReadIntoGuarded(bmp, path, size, fill, 1);
}

TEST(BmpExports, EveryNameIsBoundAndSharedBodiesAreOne) {
  Bmp bmp;
  // An assertion rather than an expectation, since the calls through bound entries further down
  // need a loaded library.
  ASSERT_NE(bmp.lib.module(), nullptr) << "bmpcodec.dll did not load from the installed suite";
  for (const char* name : kCommonExports) EXPECT_NE(bmp.lib.Raw(name), nullptr) << name;
  for (const char* name : kBmpOnlyExports) EXPECT_NE(bmp.lib.Raw(name), nullptr) << name;
  // Export names are matched in full, so the plain fioSavePaletteExt must be absent although its
  // decorated form, ending in @12, was found just above.
  for (const char* absent : {"fioWriteOptionDlg", "fioGetError", "fioSavePaletteExt"})
    EXPECT_EQ(bmp.lib.Raw(absent), nullptr) << absent;
  // Compares addresses, not behaviour: each pair has to lead to one and the same function. Giving
  // either name a body of its own would fail here even if both returned the same result.
  EXPECT_EQ(bmp.lib.Raw("fioNeedSaveOption"), bmp.lib.Raw("fioNeedReadOption"));
  EXPECT_EQ(bmp.lib.Raw("fioSetSaveOption"), bmp.lib.Raw("fioSetReadOption"));
  EXPECT_EQ(bmp.lib.Get<FioNoArgProc>("fioNeedReadOption")(), 0);
  EXPECT_EQ(bmp.lib.Get<FioIntArgProc>("fioSetSaveOption")(5), 0);
  EXPECT_EQ(bmp.lib.Get<FioNoArgProc>("fioEncodeImg")(), 1);
  EXPECT_EQ(bmp.getError(), 0);
}

TEST(BmpExports, SubformatRefusalIsRememberedAndCapabilityIs44Bytes) {
  Bmp bmp;
  // Expects 257 before any call has set a subformat, so it relies on starting from the plug-in's
  // initial state.
  EXPECT_EQ(bmp.getSubformat(0), 257);
  EXPECT_EQ(bmp.setSubformat(258), 0);
  EXPECT_EQ(bmp.getErrorCode(), kFioUnknownSubformat);
  EXPECT_EQ(bmp.getSubformat(0), 257);
  EXPECT_EQ(bmp.setSubformat(256), 1);
  EXPECT_EQ(bmp.getSubformat(0), 256);
  // The error code of the refused 258 is still there after 256 was accepted. A successful call
  // does not clear it.
  EXPECT_EQ(bmp.getErrorCode(), kFioUnknownSubformat);

  // One byte more than the 44 of the record. If the plug-in wrote a longer record, the 0xEE in the
  // last byte would be overwritten.
  uint8_t bytes[45];
  memset(bytes, 0xEE, sizeof bytes);
  EXPECT_EQ(bmp.getCap(reinterpret_cast<FioCapability*>(bytes)), 1);
  EXPECT_EQ(bytes[44], 0xEE);
  FioCapability cap;
  memcpy(&cap, bytes, sizeof cap);
  EXPECT_STREQ(cap.formatTag, "BMP");
  EXPECT_STREQ(cap.fileName, "bmpcodec.dll");
  EXPECT_EQ(cap.flags, 0x3F);
  EXPECT_EQ(cap.formatId, 900u);
  EXPECT_EQ(cap.constant0, 1u);
  EXPECT_EQ(cap.constant3, 2);
  EXPECT_EQ(cap.needSaveOption, 0u);
}

// Every fixture read as the composer reads it: header with palette, then the
// rows into a zero-filled movable block, with progress recorded. Depths the
// hosts save are written back through the plug-in for the Pillow checker.
TEST(BmpFixtures, ReadAsHostsReadAndWriteBack) {
  std::vector<std::string> names = FixtureNames();
  // Without a lower bound, a missing or half-filled fixture folder would let the loop below pass
  // with little or nothing tested.
  ASSERT_GE(names.size(), 15u) << "fixtures missing in " << FixtureDir();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Bmp bmp;
    auto expect = ReadExpect(testkit::JoinPath(FixtureDir(), name + ".expect"));
    HostFile file(testkit::JoinPath(FixtureDir(), name + ".bmp"), OF_READ);
    ASSERT_TRUE(file.ok());
    FioImageInfo info;
    // The record starts as 0xCC throughout, so a field that the plug-in leaves unset does not pass
    // as a zero.
    memset(&info, 0xCC, sizeof info);
    ASSERT_EQ(bmp.readHeader(file.get(), &info, 1), 1);
    EXPECT_EQ(info.typeCode, std::stoi(expect["typeCode"]));
    EXPECT_EQ(info.width, std::stoi(expect["width"]));
    EXPECT_EQ(info.height, std::stoi(expect["height"]));
    EXPECT_EQ(info.bytesPerLine, std::stoi(expect["bytesPerLine"]));
    EXPECT_EQ(info.bitsPerPixel, std::stoi(expect["bitsPerPixel"]));
    EXPECT_EQ(info.xResolution, std::stoi(expect["xResolution"]));
    EXPECT_EQ(info.yResolution, std::stoi(expect["yResolution"]));
    EXPECT_EQ(info.trailer0, -1);
    EXPECT_EQ(info.trailer1, -1);
    EXPECT_EQ(info.trailer2, 6);
    EXPECT_EQ(info.trailer3, 1);
    EXPECT_EQ(PaletteHex(info.palette), expect["palette"]);

    std::string rows = FromHex(expect["rows"]);
    // The block is as large as the expected rows and belongs to the test. The plug-in gets only
    // the handle, so the block must not be freed until the write-back at the end of the loop,
    // which uses it again.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, rows.size());
    FioImageData data{};
    data.size = static_cast<uint32_t>(rows.size());
    data.mode = kFioModeMemory;
    data.memory = block;
    ProgressCalls().clear();
    StopAt() = -1;
    // The entry answers with the callback now in force, not with the one before it.
    EXPECT_EQ(bmp.setCallback(RecordProgress), RecordProgress);
    EXPECT_EQ(bmp.readDIBImg(file.get(), &data, 0), 1);
    auto* got = static_cast<const char*>(GlobalLock(block));
    EXPECT_EQ(Hex(std::string(got, rows.size())), Hex(rows));
    GlobalUnlock(block);
    // The read leaves the file after the pixels it took: after the stored rows,
    // which end these files, or inside the run-length data.
    size_t stored = testkit::ReadFile(testkit::JoinPath(FixtureDir(), name + ".bmp")).size();
    if (name.find("rle") == std::string::npos) {
      EXPECT_EQ(file.Position(), stored);
    } else {
      // 54 is the file header and the information header together, so the read must have gone at
      // least into the table or the data. No exact end is demanded of run-length files.
      EXPECT_GT(file.Position(), 54u);
      EXPECT_LE(file.Position(), stored);
    }

    // Progress: (0, h, 0) at the start, the rows, then (0, h, h) twice.
    int h = info.height;
    auto& calls = ProgressCalls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), ProgressCall(0, h, 0));
    EXPECT_EQ(calls[calls.size() - 2], ProgressCall(0, h, h));
    EXPECT_EQ(calls.back(), ProgressCall(0, h, h));
    if (name.find("rle") == std::string::npos) {
      // An uncompressed file gives one call per row between the opening and the two closing ones,
      // h + 3 in all. For h = 2 the last numbers are 0, 0, 1, 2, 2.
      std::vector<ProgressCall> want{{0, h, 0}};
      for (int i = 0; i < h; ++i) want.emplace_back(0, h, i);
      want.emplace_back(0, h, h);
      want.emplace_back(0, h, h);
      EXPECT_EQ(calls, want);
    }
    // The callback served one read only.
    calls.clear();
    // The header is read again from the same handle, which now stands after the pixels, so
    // readHeader has to find the start by itself. No callback is set this time, and the list must
    // stay empty.
    FioImageInfo again;
    GuardedBuffer second(rows.size());
    FioImageData secondData{};
    secondData.size = static_cast<uint32_t>(rows.size());
    secondData.mode = kFioModeBuffer;
    secondData.buffer = second.data();
    EXPECT_EQ(bmp.readHeader(file.get(), &again, 0), 1);
    EXPECT_EQ(bmp.readDIBImg(file.get(), &secondData, 0), 1);
    EXPECT_TRUE(calls.empty());

    int bits = info.bitsPerPixel;
    // Other depths are read but not written back. The block and the info record from the read are
    // passed on unchanged, apart from the size, which is now taken from the header's own numbers.
    if (bits == 1 || bits == 4 || bits == 8 || bits == 24) {
      HostFile out(testkit::JoinPath(testkit::TestOut(), name + ".bmp"), OF_CREATE | OF_WRITE);
      ASSERT_TRUE(out.ok());
      EXPECT_EQ(bmp.saveHeader(out.get(), &info, info.palette != nullptr, 257), 1);
      data.size = info.bytesPerLine * info.height;
      EXPECT_EQ(bmp.saveImg(out.get(), &data), 1);
    }
    GlobalFree(block);
    // The palette was created for the caller, who has to delete it; otherwise each fixture would
    // leave a GDI object behind.
    if (info.palette) DeleteObject(info.palette);
  }
}

TEST(BmpHeader, CountsPositionsAndTheWhiteFirstTable) {
  Bmp bmp;
  // A 1-bit file 33 pixels wide has 8 bytes a line.
  BmpLayout layout;
  // 33 bits need two 32-bit units, (33 + 31) / 32 x 4 = 8, so two rows make the 16 pixel bytes
  // used throughout this test.
  layout.width = 33;
  layout.height = 2;
  layout.bits = 1;
  layout.table = Bytes({255, 255, 255, 0, 0, 0, 0, 0});
  layout.pixels = std::string(16, '\x0F');
  std::string whiteFirst = WriteTemp("white_first.bmp", BuildBmp(layout));
  layout.table = Bytes({0, 0, 0, 0, 255, 255, 255, 0});
  std::string blackFirst = WriteTemp("black_first.bmp", BuildBmp(layout));

  // Without the palette the table is not turned round and nor are the pixels.
  ReadOutcome plain = [&] {
    ReadOutcome out;
    HostFile file(whiteFirst, OF_READ);
    EXPECT_EQ(bmp.readHeader(file.get(), &out.info, 0), 1);
    EXPECT_EQ(out.info.palette, nullptr);
    EXPECT_EQ(out.info.bytesPerLine, 8);
    GuardedBuffer target(16);
    FioImageData data{};
    data.size = 16;
    data.mode = 7;  // any mode other than 1 and 2 is the caller's buffer
    data.buffer = target.data();
    out.pixels = bmp.readImg(file.get(), &data);
    out.rows = target.Contents();
    return out;
  }();
  EXPECT_EQ(plain.pixels, 1);
  EXPECT_EQ(plain.rows, std::string(16, '\x0F'));

  // With it: black-then-white and every pixel byte flipped, after a skip of 40.
  {
    HostFile file(whiteFirst, OF_READ);
    FioImageInfo info;
    ASSERT_EQ(bmp.readHeader(file.get(), &info, 1), 1);
    EXPECT_EQ(PaletteHex(info.palette), "000000ffffff");
    DeleteObject(info.palette);
    // 40 skipped bytes and 16 of pixels. The fill of 0x33 proves that the skipped part is left
    // alone, and 0x0F with every bit turned is the 0xF0 expected behind it.
    GuardedBuffer target(56, 0x33);
    FioImageData data{};
    data.size = 56;
    data.mode = kFioModeBuffer;
    data.buffer = target.data();
    EXPECT_EQ(bmp.readDIBImg(file.get(), &data, 40), 1);
    EXPECT_EQ(target.Contents(), std::string(40, '\x33') + std::string(16, '\xF0'));
    EXPECT_TRUE(target.GuardsIntact());
  }
  // A black-first file read after it is not inverted.
  EXPECT_EQ(ReadIntoGuarded(bmp, blackFirst, 16).rows, std::string(16, '\x0F'));

  // The raw copy to a second file (mode 2) inverts only the 1-bit white-first file.
  for (const auto& [path, want] : {std::pair<std::string, char>{whiteFirst, '\xF0'},
                                   std::pair<std::string, char>{blackFirst, '\x0F'}}) {
    HostFile file(path, OF_READ);
    FioImageInfo info;
    ASSERT_EQ(bmp.readHeader(file.get(), &info, 1), 1);
    DeleteObject(info.palette);
    std::string copyPath = testkit::JoinPath(testkit::TestOut(), "copy.raw");
    {
      HostFile copy(copyPath, OF_CREATE | OF_READWRITE);
      FioImageData data{};
      // Four bytes of skip come before the 16 of pixels. The copy starts empty, so nothing writes
      // those four, and they read back as zeros once the pixels land behind them.
      data.size = 16 + 4;
      data.mode = kFioModeFile;
      data.file = copy.get();
      EXPECT_EQ(bmp.readDIBImg(file.get(), &data, 4), 1);
    }
    EXPECT_EQ(testkit::ReadFile(copyPath), std::string(4, '\0') + std::string(16, want));
  }
}

// Whatever a read takes ahead, the file stands right after the pixels it
// delivered when it returns: here bytes that are not pixels follow them.
TEST(BmpPixels, ReadsLeaveTheFileRightAfterThePixels) {
  struct Case {
    const char* what;
    int32_t width, height;
    uint16_t bits;
    uint32_t compression;
    std::string pixels;
  } const cases[] = {
      {"8 bits, bottom row first", 5, 3, 8, 0, std::string(24, '\x07')},
      {"24 bits, top row first", 2, -3, 24, 0, std::string(24, '\x08')},
      {"16 bits", 3, 2, 16, 0, std::string(16, '\x09')},
      {"RLE8 up to its end-of-picture code", 4, 2, 8, 1, Bytes({4, 1, 0, 0, 4, 2, 0, 1})},
      {"rows of more than 64 KB", 30000, 5, 8, 0, std::string(150000, '\x0A')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bmp bmp;
    BmpLayout layout;
    layout.width = c.width;
    layout.height = c.height;
    layout.bits = c.bits;
    layout.compression = c.compression;
    layout.pixels = c.pixels;
    std::string image = BuildBmp(layout);
    // The 100 trailing bytes make reading ahead visible: a plug-in that did not move the file back
    // would end somewhere among them, or at the end of the file.
    HostFile file(WriteTemp("followed.bmp", image + std::string(100, 'j')), OF_READ);
    FioImageInfo info{};
    ASSERT_EQ(bmp.readHeader(file.get(), &info, 0), 1);
    // The size of the delivered rows, not the stored ones: 16 bits come out as 24. Three pixels
    // make 72 + 31 = 103 bits, and 103 / 32 x 4 = 12 bytes a row, where the file holds 8.
    size_t delivered = (c.bits == 16 ? 24 : c.bits) * static_cast<size_t>(c.width) + 31;
    // Uses the height from the info record, because the layout's own is -3 in the case with the
    // top row first and would spoil the unsigned product.
    delivered = delivered / 32 * 4 * info.height;
    std::vector<uint8_t> target(delivered);
    FioImageData data{};
    data.size = static_cast<uint32_t>(delivered);
    data.mode = kFioModeBuffer;
    data.buffer = target.data();
    EXPECT_EQ(bmp.readImg(file.get(), &data), 1);
    // Equals the length of the picture without the trailing bytes, so one byte too many or too few
    // is noticed.
    EXPECT_EQ(file.Position(), image.size());
  }
}

TEST(BmpHeader, TrueColourTablesAndSixteenBitPadding) {
  Bmp bmp;
  // A 24-bit file with colours used 4 hands those four entries out as a palette.
  BmpLayout layout;
  layout.width = 1;
  layout.bits = 24;
  layout.used = 4;
  // Table entries lie in the file as blue, green, red and a spare byte. The first one, 1, 2, 3, 0,
  // is therefore expected as 030201 in the palette.
  layout.table = Bytes({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0});
  layout.pixels = Bytes({9, 8, 7, 0});
  HostFile file(WriteTemp("true_colour_table.bmp", BuildBmp(layout)), OF_READ);
  FioImageInfo info{};
  ASSERT_EQ(bmp.readHeader(file.get(), &info, 1), 1);
  EXPECT_EQ(info.typeCode, kFioTrueColour);
  EXPECT_EQ(PaletteHex(info.palette), "0302010605040908070c0b0a");
  DeleteObject(info.palette);

  // 16-bit rows come out 24-bit; the row padding behind 3 x width is not written.
  std::string path = testkit::JoinPath(testkit::Env("BMP_FIXTURES"), "hand_16bit.bmp");
  // Three rows of 8 bytes, each with two pixels in 6 bytes and then 2 of padding. The fill of 0xEE
  // must survive in the padding.
  ReadOutcome out = ReadIntoGuarded(bmp, path, 3 * 8, 0xEE);
  ASSERT_EQ(out.pixels, 1);
  for (int row = 0; row < 3; ++row)
    EXPECT_EQ(out.rows.substr(row * 8 + 6, 2), "\xEE\xEE") << "row " << row;
  // The third row in memory: 0x7FFF has all fifteen colour bits set and gives ffffff. 0x001F has
  // only the five blue bits set, and as blue comes first in memory it gives ff0000.
  EXPECT_EQ(Hex(out.rows.substr(16, 6)), "ffffffff0000") << "0x7FFF and 0x001F";
}

TEST(BmpHeader, ReadPaletteAndStartOffsetAndProbe) {
  Bmp bmp;
  BmpLayout layout;
  layout.bits = 8;
  layout.used = 20;
  layout.pixels = std::string(4, '\x05');
  std::string image = BuildBmp(layout);
  // Foreign bytes in front of the picture: reading must begin at offset 100, and positions inside
  // the file must count from there.
  std::string path = WriteTemp("offset.bmp", std::string(100, 'x') + image);
  HostFile file(path, OF_READ);
  FioImageInfo info;
  ASSERT_EQ(bmp.readHeaderExt(file.get(), &info, 1, 100, 0), 1);
  EXPECT_EQ(info.xResolution, 72);
  EXPECT_EQ(PaletteHex(info.palette).size(), 20u * 6);
  DeleteObject(info.palette);
  // The file is left at the first pixel: 100 bytes in front, 14 + 40 of headers and 20 table
  // entries of 4 bytes, 234 in all.
  EXPECT_EQ(file.Position(), 100u + 14 + 40 + 80);

  std::string plainPath = WriteTemp("palette.bmp", image);
  HostFile plain(plainPath, OF_READ);
  HPALETTE first = bmp.readPalette(plain.get());
  // The second call gets the handle where the first one left it and must still find the table.
  // Each call returns a new palette, and the test deletes both.
  HPALETTE second = bmp.readPalette(plain.get());
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(PaletteHex(first), PaletteHex(second));
  DeleteObject(first);
  DeleteObject(second);

  struct ProbeCase {
    uint32_t headerSize;
    uint32_t compression;
    int answer;
  } probes[] = {{40, 0, 1}, {40, 1, 0}, {12, 0, 1}, {108, 0, 0}};
  // Only the header size and the compression field vary. Run-length data and a 108-byte header are
  // turned down by the probe, while sizes 40 and 12 without compression are accepted.
  for (const ProbeCase& probe : probes) {
    BmpLayout s;
    s.headerSize = probe.headerSize;
    s.compression = probe.compression;
    s.pixels = "abcd";
    EXPECT_EQ(bmp.isCorrectHeader(WriteTemp("probe.bmp", BuildBmp(s)).c_str()), probe.answer)
        << probe.headerSize << "/" << probe.compression;
  }
  EXPECT_EQ(bmp.isCorrectHeader("Z:\\no\\such\\file.bmp"), 0);
  FioImageInfo none;
  EXPECT_EQ(bmp.readHeader(INVALID_HANDLE_VALUE, &none, 1), 0);
}

// Run-length byte cases on a guarded target of exactly height x stride bytes,
// pre-filled with 0xEE so that untouched pixels show.
struct RleCase {
  const char* what;
  uint16_t bits;
  int width, height;
  std::string data;
  int result;
  std::string rows;  // expected target when the read succeeds
};

TEST(BmpRle, ByteCasesAndMalformedRuns) {
  const char E = '\xEE';
  // A pair is a count and a value. A count of 0 starts a code: 0 ends the row, 1 ends the picture,
  // 2 moves right and up by the next two bytes, and 3 or more announces that many literal pixels,
  // padded to an even number of bytes. Rows are expected in stored order, bottom row first.
  const RleCase cases[] = {
      {"RLE8 run then end of line", 8, 4, 1, Bytes({3, 0x41, 0, 0, 0, 1}), 1,
       Bytes({0x41, 0x41, 0x41}) + E},
      {"RLE8 literal skips its pad byte", 8, 4, 1, Bytes({0, 3, 0x10, 0x20, 0x30, 0, 0, 0, 0, 1}), 1,
       Bytes({0x10, 0x20, 0x30}) + E},
      {"RLE8 end of picture after the first row", 8, 4, 3, Bytes({4, 7, 0, 0, 0, 1}), 1,
       Bytes({7, 7, 7, 7}) + std::string(8, E)},
      {"RLE8 delta from column 2 of row 0 to column 5 of row 1", 8, 8, 2,
       Bytes({2, 1, 0, 2, 3, 1, 1, 9, 0, 1}), 1,
       Bytes({1, 1}) + std::string(6, E) + std::string(5, E) + Bytes({9, E, E})},
      {"RLE4 runs complete a pending nibble", 4, 8, 1, Bytes({5, 0x12, 2, 0x34, 0, 1}), 1,
       Bytes({0x12, 0x12, 0x13, 0x40})},
      {"RLE8 without end of picture after the last row", 8, 4, 1, Bytes({4, 2, 0, 0}), 1,
       Bytes({2, 2, 2, 2})},
      {"RLE8 run past the row", 8, 4, 2, Bytes({5, 1, 0, 1}), 0, ""},
      {"RLE8 literal past the row", 8, 4, 1, Bytes({0, 6, 1, 2, 3, 4, 5, 6, 0, 1}), 0, ""},
      {"RLE8 run after the last row", 8, 4, 1, Bytes({4, 1, 0, 0, 2, 1, 0, 1}), 0, ""},
      {"RLE8 delta below the picture", 8, 4, 2, Bytes({0, 2, 0, 3, 1, 1, 0, 1}), 0, ""},
      {"RLE8 delta past the row", 8, 4, 2, Bytes({0, 2, 5, 0, 0, 1}), 0, ""},
      {"RLE8 literal cut by the end of the file", 8, 8, 1, Bytes({0, 8, 1, 2, 3}), 0, ""},
      {"RLE8 data ending before the picture", 8, 4, 2, Bytes({4, 1, 0, 0}), 0, ""},
      {"RLE8 delta cut by the end of the file", 8, 4, 2, Bytes({0, 2, 1}), 0, ""},
      {"RLE4 run past the row's stored bytes", 4, 3, 1, Bytes({9, 0x11, 0, 1}), 0, ""},
      {"RLE4 run into the row's padding", 4, 3, 1, Bytes({8, 0x12, 0, 1}), 1,
       Bytes({0x12, 0x12, 0x12, 0x12})},
  };
  for (const RleCase& c : cases) {
    SCOPED_TRACE(c.what);
    Bmp bmp;
    BmpLayout layout;
    layout.width = c.width;
    layout.height = c.height;
    layout.bits = c.bits;
    layout.compression = c.bits == 8 ? 1 : 2;
    layout.pixels = c.data;
    // The row length decides the RLE4 limits: 3 pixels of 4 bits fill (12 + 31) / 32 x 4 = 4
    // bytes, which is room for 8 nibbles. A run of 8 therefore passes and a run of 9 is refused.
    size_t stride = (c.bits * c.width + 31) / 32 * 4;
    ReadOutcome out = ReadIntoGuarded(bmp, WriteTemp("rle.bmp", BuildBmp(layout)),
                                      stride * c.height, 0xEE);
    ASSERT_EQ(out.header, 1);
    EXPECT_EQ(out.pixels, c.result);
    EXPECT_TRUE(out.guardsIntact);
    // A refused read may already have written some rows, so the contents are compared only on
    // success. The guards are checked in both cases.
    if (c.result) {
      EXPECT_EQ(Hex(out.rows), Hex(c.rows));
    }
  }
}

TEST(BmpProgress, StopEndsAPlainReadButNotARunLengthRead) {
  BmpLayout plain;
  plain.height = 12;
  plain.pixels = std::string(48, '\x01');
  // Both files hold the same 12 rows of four pixels, so the difference in the result comes from
  // the coding alone.
  BmpLayout rle = plain;
  rle.compression = 1;
  rle.pixels.clear();
  for (int i = 0; i < 12; ++i) rle.pixels += Bytes({4, 1, 0, 0});
  rle.pixels += Bytes({0, 1});
  for (const auto& [layout, result] : {std::pair<BmpLayout, int>{plain, 0}, {rle, 1}}) {
    Bmp bmp;
    ProgressCalls().clear();
    // The stop comes part of the way through the 12 rows. The run-length read is expected to
    // finish regardless and return 1.
    StopAt() = 5;
    bmp.setCallback(RecordProgress);
    ReadOutcome out = ReadIntoGuarded(bmp, WriteTemp("stop.bmp", BuildBmp(layout)), 48);
    EXPECT_EQ(out.pixels, result);
    // The closing call comes even after a stop, so a host can always take its progress display
    // down.
    EXPECT_EQ(ProgressCalls().back(), ProgressCall(0, 12, 12));
    if (result == 0) {
      // Six rows of 4 bytes had been delivered before the stop took effect, and they stay in the
      // target.
      EXPECT_EQ(out.rows.substr(0, 24), std::string(24, '\x01'));
    }
    // The stop value is shared by the tests in this program and would otherwise cut short a later
    // read that records progress.
    StopAt() = -1;
  }
}

// Files that lie or end early: every read fails cleanly and nothing is written
// outside the target the header asks for.
TEST(BmpMalformed, FailuresLeaveTheGuardsAlone) {
  struct Case {
    const char* what;
    BmpLayout layout;
    int header;
    int internalError;  // after the pixel read; -1 not checked
  };
  // Starts each case from a valid 4 by 2 picture with 8 pixel bytes and lets the case damage one
  // thing, so a failure can be traced to that change.
  auto layout = [](auto change) {
    BmpLayout s;
    s.width = 4;
    s.height = 2;
    s.pixels = std::string(8, '\x02');
    change(s);
    return s;
  };
  // The number after the layout tells where the refusal falls: 0 for the header call, 1 when the
  // header is accepted and only the pixel read fails. Moving a check from one stage to the other
  // breaks these cases, even if the file is still refused.
  const Case cases[] = {
      {"pixel data cut inside a row", layout([](BmpLayout& s) { s.pixels.resize(5); }), 1, -1},
      {"pixel data cut after a row", layout([](BmpLayout& s) { s.pixels.resize(4); }), 1, 2},
      {"colours used above 256", layout([](BmpLayout& s) { s.used = 1000; }), 0, -1},
      {"width beyond 16 bits", layout([](BmpLayout& s) { s.width = 70000; }), 0, -1},
      {"height beyond 16 bits", layout([](BmpLayout& s) { s.height = -70000; }), 0, -1},
      {"negative width", layout([](BmpLayout& s) { s.width = -4; }), 0, -1},
      {"108-byte header", layout([](BmpLayout& s) { s.headerSize = 108; }), 0, -1},
      {"bit fields", layout([](BmpLayout& s) { s.bits = 16; s.compression = 3; }), 1, 4},
      {"RLE8 with 4 bits", layout([](BmpLayout& s) { s.bits = 4; s.compression = 1; }), 1, 4},
      {"pixel offset past the end", layout([](BmpLayout& s) { s.offsetDelta = 4000; }), 1, 2},
      {"table cut short", layout([](BmpLayout& s) { s.table = "abc"; s.pixels.clear(); }), 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bmp bmp;
    ReadOutcome out = ReadIntoGuarded(bmp, WriteTemp("bad.bmp", BuildBmp(c.layout)), 8);
    EXPECT_EQ(out.header, c.header);
    EXPECT_EQ(out.pixels, 0);
    EXPECT_TRUE(out.guardsIntact);
    if (c.internalError >= 0) {
      EXPECT_EQ(bmp.getError(), c.internalError);
    }
  }
  // Rows that hold no bytes (no width, or a bit count of 0): the pixel read
  // returns (it divided by the row length) and writes nothing.
  for (BmpLayout empty : {layout([](BmpLayout& s) { s.bits = 0; s.pixels.clear(); }),
                          layout([](BmpLayout& s) { s.width = 0; s.pixels.clear(); })}) {
    SCOPED_TRACE(empty.bits == 0 ? "bit count 0" : "width 0");
    Bmp bmp;
    // The result of the pixel read is left open here. What counts is that it returns and that all
    // 8 bytes keep their fill of 0x5A.
    ReadOutcome out = ReadIntoGuarded(bmp, WriteTemp("empty.bmp", BuildBmp(empty)), 8, 0x5A);
    ASSERT_EQ(out.header, 1);
    EXPECT_TRUE(out.guardsIntact);
    EXPECT_EQ(out.rows, std::string(8, '\x5A'));
  }
  // A header larger than the target: the read is refused, the target untouched.
  Bmp bmp;
  // 4 by 4 pixels need 16 bytes, and the target has 8. The zeros expected afterwards are the
  // default fill, so not even the rows that would have fitted may be written.
  BmpLayout big;
  big.width = 4;
  big.height = 4;
  big.pixels = std::string(16, '\x03');
  ReadOutcome out = ReadIntoGuarded(bmp, WriteTemp("big.bmp", BuildBmp(big)), 8);
  EXPECT_EQ(out.pixels, 0);
  EXPECT_EQ(out.rows, std::string(8, '\0'));
  EXPECT_TRUE(out.guardsIntact);
  // A core header file shorter than 54 bytes.
  std::string core = "BM" + std::string(12, '\0');
  // 12 bytes of core header behind the 14 of the file header: the size, then width, height, planes
  // and bits in 16 bits each. The file ends after 26 bytes.
  Put32(core, 12);
  Put16(core, 1);
  Put16(core, 1);
  Put16(core, 1);
  Put16(core, 24);
  EXPECT_EQ(ReadIntoGuarded(bmp, WriteTemp("core.bmp", core), 4).header, 0);
}

// Every prefix of a fixture and a run of byte flips: no crash, no write outside.
TEST(BmpMalformed, TruncatedAndFlippedFixtures) {
  // One object serves all rounds, so what a damaged file leaves in the plug-in's state is carried
  // into the next read as well.
  Bmp bmp;
  // A fixed seed repeats the same damage on each run, so the round number in a failure message is
  // enough to find it again.
  uint32_t seed = 12345;
  for (const char* name : {"magick_rle8", "hand_rle4", "hand_16bit", "hand_core_1bit"}) {
    SCOPED_TRACE(name);
    std::string bytes = testkit::ReadFile(testkit::JoinPath(FixtureDir(), std::string(name) + ".bmp"));
    ASSERT_FALSE(bytes.empty());
    auto expect = ReadExpect(testkit::JoinPath(FixtureDir(), std::string(name) + ".expect"));
    size_t size = FromHex(expect["rows"]).size();
    // The step grows with the length: every cut below 16 bytes, then every second one, and at 160
    // a step of 11. The headers are covered densely without a file being written for each byte of
    // the pixels.
    for (size_t cut = 0; cut < bytes.size(); cut += 1 + cut / 16) {
      ReadOutcome out = ReadIntoGuarded(bmp, WriteTemp("cut.bmp", bytes.substr(0, cut)), size);
      EXPECT_TRUE(out.guardsIntact) << "cut at " << cut;
    }
    for (int round = 0; round < 150; ++round) {
      std::string mutated = bytes;
      for (int flips = 0; flips < 3; ++flips) {
        // A linear congruential step that wraps at 32 bits. The position is taken from bit 8
        // upwards, because the lowest bits of such a sequence repeat quickly, and the new value
        // comes from the top byte.
        seed = seed * 1103515245 + 12345;
        mutated[(seed >> 8) % mutated.size()] = static_cast<char>(seed >> 24);
      }
      ReadOutcome out = ReadIntoGuarded(bmp, WriteTemp("flip.bmp", mutated), size);
      // Damage may hit a pixel and leave a valid picture, so neither success nor failure is
      // demanded, only that the guards hold.
      EXPECT_TRUE(out.guardsIntact) << "round " << round;
    }
  }
}

TEST(BmpSave, HeaderOffsetsChunkedWritesAndData) {
  Bmp bmp;
  std::string path = testkit::JoinPath(testkit::TestOut(), "save.bmp");
  struct OffsetCase {
    uint16_t bits;
    // The 54 header bytes plus 4 for each colour: 54 + 16 x 4 = 118, 54 + 2 x 4 = 62, 54 + 256 x 4
    // = 1078, and no table for 24 bits. No palette is passed, yet the table still takes its full
    // room.
    DWORD offset;
  } offsets[] = {{4, 118}, {24, 54}, {1, 62}, {8, 1078}};
  for (const OffsetCase& c : offsets) {
    HostFile out(path, OF_CREATE | OF_READWRITE);
    FioImageInfo info{};
    info.width = 3;
    info.height = 2;
    info.bitsPerPixel = c.bits;
    info.bytesPerLine = static_cast<uint16_t>((c.bits * 3 + 31) / 32 * 4);
    EXPECT_EQ(bmp.saveHeader(out.get(), &info, 0, 256), 1);
    EXPECT_EQ(out.Position(), c.offset) << c.bits;
    std::string written(54, '\0');
    SetFilePointer(out.get(), 0, nullptr, FILE_BEGIN);
    DWORD read = 0;
    ReadFile(out.get(), &written[0], 54, &read, nullptr);
    // The pixel offset is stored at byte 10, low byte first. Two bytes are enough, as the largest
    // value here is 1078.
    EXPECT_EQ(static_cast<uint8_t>(written[10]) | static_cast<uint8_t>(written[11]) << 8,
              static_cast<int>(c.offset));
    EXPECT_EQ(written.substr(38, 4), std::string(4, '\0')) << "resolution 0 stays 0";
  }

  // Twice 32768 bytes and 100 more: chunks of 32768, 32768, 100, steps 0, 16, 32.
  const size_t total = 2 * 32768 + 100;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, total);
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  for (size_t i = 0; i < total; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  std::string want(reinterpret_cast<char*>(bytes), total);
  GlobalUnlock(block);
  {
    HostFile out(path, OF_CREATE | OF_READWRITE);
    FioImageData data{};
    data.size = total;
    data.mode = kFioModeMemory;
    data.memory = block;
    ProgressCalls().clear();
    bmp.setCallback(RecordProgress);
    EXPECT_EQ(bmp.saveImg(out.get(), &data), 1);
    // The opening call, one before each chunk or at its end, and the closing one. The numbers
    // equal the bytes done divided by 2048: 32768 gives 16 and 65536 gives 32.
    std::vector<ProgressCall> steps{{0, 32, 0}, {0, 32, 0}, {0, 32, 16}, {0, 32, 32}, {0, 32, 32}};
    EXPECT_EQ(ProgressCalls(), steps);
    // The two numbers multiply to the byte count: 3 x 4 = 12, so the text is written only up to
    // the letter l.
    EXPECT_EQ(bmp.saveData(out.get(), "abcdefghijklmnop", 3, 4), 1);
    // A block smaller than the size the host claims is not read past its end.
    data.size = total + 4096;
    // The extra 4096 exceeds any small rounding of the block's size by Windows. The file
    // comparison below also shows that the refused call wrote nothing.
    EXPECT_EQ(bmp.saveImg(out.get(), &data), 0);
  }
  EXPECT_EQ(testkit::ReadFile(path), want + "abcdefghijkl");
  GlobalFree(block);
}

struct DecodedRows {
  std::vector<int> indexes;
  std::string firstRow;
};

int WINAPI CollectRow(void* row, INT_PTR user, int index, int) {
  auto* rows = reinterpret_cast<DecodedRows*>(user);
  // Copies four bytes, the row length of the picture in the test below. The length is given
  // because a row has no terminating zero, and the copy is needed because the pointer is the
  // plug-in's.
  if (rows->indexes.empty()) rows->firstRow.assign(static_cast<char*>(row), 4);
  rows->indexes.push_back(index);
  // With 0 as the answer the rows keep coming; the test below relies on receiving all three.
  return 0;
}

TEST(BmpDecode, RowCallbackGetsTheTopRowFirst) {
  Bmp bmp;
  BmpLayout layout;
  layout.height = 3;
  // Stored bottom row first, so the text ends with the top row. The callback must get top2 with
  // index 0, the reverse of the order in the file.
  layout.pixels = "bot0mid1top2";
  HostFile file(WriteTemp("decode.bmp", BuildBmp(layout)), OF_READ);
  DecodedRows rows;
  EXPECT_EQ(bmp.decodeImg(file.get(), 0, 0, CollectRow, reinterpret_cast<INT_PTR>(&rows), 0), 1);
  EXPECT_EQ(rows.indexes, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(rows.firstRow, "top2");
}

}  // namespace
