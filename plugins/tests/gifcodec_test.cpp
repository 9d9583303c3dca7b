// gifcodec.dll loaded by name (a copy in the test's own folder, so that the
// options file it keeps beside itself is the test's): exports, Pillow-made GIFs
// decoded to Pillow's indexes, GIFs written through the plug-in (checked by Pillow
// and giflib in check_gifcodec.py), LZW byte cases, malformed streams against
// guarded targets, the option dialog driven on the display, the message boxes,
// the resources of every language, and the options file on a CD-ROM drive.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "fio/fio_api.h"
#include "plugin_host.h"
#include "testkit.h"

using namespace plugintest;

namespace {

std::string FixtureDir() { return testkit::Env("GIF_FIXTURES"); }

// A private copy of the installed plug-in in `folder`.
std::string CopyPlugin(const std::string& folder) {
  // The result is ignored on purpose of repetition: on a second run the folder is already there,
  // the call fails, and the copy below still has a place to go.
  CreateDirectoryA(folder.c_str(), nullptr);
  // FALSE lets the copy replace one left by an earlier run, so the tests load the plug-in that is
  // installed now.
  CopyFileA(testkit::JoinPath(testkit::InstallDir(), "gifcodec.dll").c_str(),
            testkit::JoinPath(folder, "gifcodec.dll").c_str(), FALSE);
  return folder;
}

// The static makes the copy happen once, on the first call. Later calls only return the path, so a
// Gif and OptionsFile() agree on the folder, and no copy is attempted over a library that is
// already loaded.
std::string PluginFolder() {
  static std::string folder = CopyPlugin(testkit::JoinPath(testkit::TestOut(), "plugin"));
  return folder;
}

// Base first: the entries are bound from the library that the member loads.
struct GifLibrary {
  explicit GifLibrary(const std::string& folder) : lib(folder, "gifcodec.dll") {}
  PluginLibrary lib;
};

// Base classes are built in the order they are listed, and before the members of the derived
// class. Were `lib` a plain member here, PluginEntries would bind its functions from a library not
// yet constructed.
struct Gif : GifLibrary, PluginEntries {
  explicit Gif(const std::string& folder = PluginFolder())
      : GifLibrary(folder), PluginEntries(lib) {}
};

// The full path matters to the profile calls that receive it: for a bare file name Windows looks
// in its own folder instead.
std::string OptionsFile(const std::string& folder = PluginFolder()) {
  return testkit::JoinPath(folder, "FIOALL.INI");
}

std::string Option(const char* key, const std::string& file = OptionsFile()) {
  char value[64] = {};
  GetPrivateProfileStringA("GIF", key, "<none>", value, sizeof value, file.c_str());
  return value;
}

// Deletes the file first, so a null `index` really means that no TRANSPARENT_INDEX key exists
// rather than one kept from an earlier case. A header read also writes to this file, so call this
// after such a read and before the save that depends on it.
void SetOptions(const char* compress, const char* transparent, const char* index) {
  DeleteFileA(OptionsFile().c_str());
  WritePrivateProfileStringA("GIF", "COMPRESS_TYPE", compress, OptionsFile().c_str());
  WritePrivateProfileStringA("GIF", "IS_TRANSPARENT", transparent, OptionsFile().c_str());
  if (index) WritePrivateProfileStringA("GIF", "TRANSPARENT_INDEX", index, OptionsFile().c_str());
}

// --- GIF bytes for the byte cases -----------------------------------------------
// A GIF with a 2^bits-entry global table and the given LZW data (sub-blocks added).
std::string BuildGif(int width, int height, int tableBits, int codeSize, const std::string& lzw,
                     uint8_t imageFlags = 0, bool terminate = true) {
  // Signature and screen descriptor take 6 + 7 = 13 bytes, so the global table starts at offset
  // 13. Tests that insert extensions or a local table count from there.
  std::string gif = "GIF89a";
  // Sizes are stored low byte first. In the flags byte 0x80 announces a global table and the low
  // three bits hold its size less one: tableBits 2 gives 0x81 and 4 entries, or 12 bytes.
  gif += Bytes({width & 255, width >> 8, height & 255, height >> 8, 0x80 | (tableBits - 1), 0, 0});
  for (int i = 0; i < (1 << tableBits); ++i) gif += Bytes({i, 255 - i, i / 2});
  gif += Bytes({0x2C, 0, 0, 0, 0, width & 255, width >> 8, height & 255, height >> 8, imageFlags});
  gif += static_cast<char>(codeSize);
  // A sub-block's length is a single byte, so 255 is the most it can hold. 300 bytes of data
  // become blocks of 255 and 45, and empty data adds no block, since a length of 0 would read as
  // the terminator.
  for (size_t at = 0; at < lzw.size(); at += 255) {
    std::string chunk = lzw.substr(at, 255);
    gif += static_cast<char>(chunk.size());
    gif += chunk;
  }
  // The 0 ends the sub-blocks and 0x3B is the file's trailer. Leaving out both makes a file that
  // stops in the middle of its data.
  if (terminate) gif += Bytes({0, 0x3B});
  return gif;
}

// Packs codes of the given widths, least significant bit first.
std::string PackCodes(const std::vector<std::pair<int, int>>& codes) {
  // Traced for the codes 4, 1, 1 in 3 bits and 5 in 4 bits: the first three give 4 + 8 + 64 = 76,
  // nine bits, so 0x4C goes out and one zero bit stays. The 5 then lands above that bit, making
  // 10, and is flushed as 0x0A. The caller chooses the widths and must widen them where a decoder
  // would.
  std::string out;
  uint32_t buffer = 0;
  int count = 0;
  for (auto [code, bits] : codes) {
    buffer |= static_cast<uint32_t>(code) << count;
    count += bits;
    while (count >= 8) {
      out += static_cast<char>(buffer & 255);
      buffer >>= 8;
      count -= 8;
    }
  }
  // The last partial byte goes out with its unused high bits zero.
  if (count) out += static_cast<char>(buffer & 255);
  return out;
}


// Pins down the exported names, both those that must exist and those that must not, and the fixed
// answers of the simple entries.
TEST(GifExports, CommonSetWithoutTheBmpOnlyEntries) {
  Gif gif;
  ASSERT_NE(gif.lib.module(), nullptr);
  for (const char* name : kCommonExports) EXPECT_NE(gif.lib.Raw(name), nullptr) << name;
  EXPECT_NE(gif.lib.Raw("fioWriteOptionDlg"), nullptr);
  for (const char* name : {"_fioEncodeImgExt@28", "_fioSavePaletteExt@12", "fioDecodeImg",
                           "fioEncodeImg"})
    EXPECT_EQ(gif.lib.Raw(name), nullptr) << name;
  // The two entries give the same answer below, yet they have to be separate functions.
  EXPECT_NE(gif.lib.Raw("fioNeedSaveOption"), gif.lib.Raw("fioNeedReadOption"));
  EXPECT_EQ(gif.lib.Get<FioNoArgProc>("fioNeedSaveOption")(), 1);
  EXPECT_EQ(gif.lib.Get<FioNoArgProc>("fioNeedReadOption")(), 1);
  EXPECT_EQ(gif.lib.Get<FioIntArgProc>("fioSetReadOption")(0), 0);
  EXPECT_EQ(gif.lib.Get<FioSavePaletteProc>("fioSavePalette")(INVALID_HANDLE_VALUE, nullptr), 1);
  EXPECT_EQ(gif.lib.Get<FioIsCorrectHeaderProc>("fioIsCorrectHeader")("nothing"), 1);
  EXPECT_EQ(gif.lib.Get<FioIntArgProc>("fioGetSubformat")(0), 1536);
  // 257 is refused and must leave the error code that the next line reads, so that check has to
  // follow directly, before the accepted 1536.
  EXPECT_EQ(gif.lib.Get<FioIntArgProc>("fioSetSubformat")(257), 0);
  EXPECT_EQ(gif.lib.Get<FioNoArgProc>("fioGetErrorCode")(), kFioUnknownSubformat);
  EXPECT_EQ(gif.lib.Get<FioIntArgProc>("fioSetSubformat")(1536), 1);
  FioCapability cap;
  EXPECT_EQ(gif.lib.Get<FioGetCapProc>("fioGetCap")(&cap), 1);
  EXPECT_STREQ(cap.formatTag, "GIF");
  EXPECT_STREQ(cap.fileName, "gifcodec.dll");
  EXPECT_EQ(cap.flags, 0x07);
  EXPECT_EQ(cap.needSaveOption, 1u);
  EXPECT_EQ(cap.formatId, 902u);
}

// Every Pillow-made fixture, each in a freshly loaded plug-in: the info record,
// the palette, the transparency written to the options file, the rows of a
// zero-filled movable block and the progress steps.
TEST(GifFixtures, DecodeToPillowsIndexes) {
  std::vector<std::string> names = ExpectNames(FixtureDir());
  // Without this an empty or wrong fixture folder would leave the loop with nothing to do and the
  // test would pass.
  ASSERT_GE(names.size(), 7u) << "fixtures missing in " << FixtureDir();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    auto expect = ReadExpect(testkit::JoinPath(FixtureDir(), name + ".expect"));
    // With the file gone, the transparency values checked below can only come from this header
    // read.
    DeleteFileA(OptionsFile().c_str());
    Gif gif;
    HostFile file(testkit::JoinPath(FixtureDir(), name + ".gif"), OF_READ);
    FioImageInfo info;
    // The 0xCC pattern shows which fields the plug-in fills: a field it leaves alone keeps
    // 0xCCCCCCCC, as trailer1 is expected to.
    memset(&info, 0xCC, sizeof info);
    ASSERT_EQ(gif.readHeader(file.get(), &info, 1), 1);
    EXPECT_EQ(info.typeCode, std::stoi(expect["typeCode"]));
    EXPECT_EQ(info.width, std::stoi(expect["width"]));
    EXPECT_EQ(info.height, std::stoi(expect["height"]));
    EXPECT_EQ(info.bytesPerLine, std::stoi(expect["bytesPerLine"]));
    EXPECT_EQ(info.bitsPerPixel, std::stoi(expect["bitsPerPixel"]));
    EXPECT_EQ(info.xResolution, 0);
    EXPECT_EQ(info.trailer0, -1);
    EXPECT_EQ(info.trailer1, static_cast<int32_t>(0xCCCCCCCC)) << "left as the caller had it";
    EXPECT_EQ(info.trailer2, 0);
    EXPECT_EQ(info.trailer3, 1);
    EXPECT_EQ(PaletteHex(info.palette), expect["palette"]);
    // The palette made by the header read belongs to the caller, who has to delete it.
    DeleteObject(info.palette);
    // A negative number in the fixture's description means no transparent colour. The index key is
    // then not checked, because the plug-in leaves it alone.
    int transparent = std::stoi(expect["transparent"]);
    EXPECT_EQ(Option("IS_TRANSPARENT"), transparent >= 0 ? "1" : "0");
    if (transparent >= 0) {
      EXPECT_EQ(Option("TRANSPARENT_INDEX"), std::to_string(transparent));
    }

    // The header read stands at the first data sub-block; the pixel read after
    // the last one, which holds the end code in these files, before the terminator.
    std::string bytes = testkit::ReadFile(testkit::JoinPath(FixtureDir(), name + ".gif"));
    // Walks the sub-blocks from where the header read stopped, jumping over each length byte and
    // its data: a length of 5 at offset 100 leads to offset 106. The walk ends on the zero length
    // byte, which the pixel read must leave unread.
    DWORD terminator = file.Position();
    while (terminator < bytes.size() && bytes[terminator] != 0)
      terminator += static_cast<uint8_t>(bytes[terminator]) + 1;

    std::string rows = FromHex(expect["rows"]);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, rows.size());
    FioImageData data{};
    data.mode = kFioModeMemory;
    data.memory = block;  // `size` left unset: the plug-in goes by the block
    // The recorded calls and the stop row are shared by the tests, so both are reset before the
    // callback is installed. A stop row of -1 lets the read run to its end.
    ProgressCalls().clear();
    StopAt() = -1;
    gif.setCallback(RecordProgress);
    EXPECT_EQ(gif.readDIBImg(file.get(), &data, 0), 1);
    EXPECT_EQ(file.Position(), terminator);
    auto* got = static_cast<const char*>(GlobalLock(block));
    EXPECT_EQ(Hex(std::string(got, rows.size())), Hex(rows));
    GlobalUnlock(block);
    GlobalFree(block);

    int last = info.height - 1;
    auto& calls = ProgressCalls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front(), ProgressCall(0, last, 0));
    EXPECT_EQ(calls.back(), ProgressCall(0, last, last));
    // Interlaced files deliver their rows out of order, so for them only the first and last calls
    // are compared.
    if (expect["interlaced"] == "0") {
      // The expected list has an opening call, one call for every fifth row from row 0, and a
      // closing call. With 12 rows the last values are 0, 0, 5, 10, 11: row 0 is reported twice,
      // and so is the last row when its number is a multiple of 5.
      std::vector<ProgressCall> want{{0, last, 0}};
      for (int r = 0; r <= last; r += 5) want.emplace_back(0, last, r);
      want.emplace_back(0, last, last);
      EXPECT_EQ(calls, want);
    }
  }
}

TEST(GifHeader, ExtensionsTablesAndTheOptionsFile) {
  // A file without a graphic control extension, read in a fresh library.
  {
    // Plants values that differ from what the file says, so that a flag rewritten to 0 and an
    // index left at 9 can both be seen.
    SetOptions("0", "1", "9");
    Gif gif;
    HostFile file(testkit::JoinPath(FixtureDir(), "two_colours.gif"), OF_READ);
    FioImageInfo info{};
    ASSERT_EQ(gif.readHeader(file.get(), &info, 0), 1);
    EXPECT_EQ(info.palette, nullptr) << "no palette asked for";
    EXPECT_EQ(info.typeCode, kFioFourBitPalette);
    EXPECT_EQ(info.bitsPerPixel, 4);
    EXPECT_EQ(Option("IS_TRANSPARENT"), "0");
    EXPECT_EQ(Option("TRANSPARENT_INDEX"), "9") << "the index key is not touched";
    // No file is given here, so the colours come from what the header read kept. Each call has to
    // make a new palette, hence the comparison of handles and the two deletes.
    HPALETTE first = gif.readPalette(nullptr);
    HPALETTE second = gif.readPalette(nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(PaletteHex(first), PaletteHex(second));
    EXPECT_EQ(PaletteHex(first),
              ReadExpect(testkit::JoinPath(FixtureDir(), "two_colours.expect"))["palette"]);
    DeleteObject(first);
    DeleteObject(second);
  }
  // Plain-text, unknown, comment and application extensions with several
  // sub-blocks before the image; a graphic control extension with index 7.
  {
    // Clear, six pixels of index 1, end. The first pixel adds no table entry, the next two add 6
    // and 7, which uses up the 3-bit codes, so from the fourth pixel on the codes are 4 bits wide.
    std::string image = BuildGif(3, 2, 2, 2, PackCodes({{4, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 4}, {1, 4}, {1, 4}, {5, 4}}));
    // The plain-text extension has a 12-byte block of its own, then sub-blocks of 2 and 1 bytes. A
    // reader that skips only the first block would take text for the next block's marker.
    std::string extensions = Bytes({0x21, 0x01, 12}) + std::string(12, 'p') + Bytes({2, 'a', 'b', 1, 'c', 0});
    extensions += Bytes({0x21, 0x77, 3, 1, 2, 3, 0});
    extensions += Bytes({0x21, 0xFE, 4, 'n', 'o', 't', 'e', 2, 'o', 'k', 0});
    extensions += Bytes({0x21, 0xFF, 11}) + "NETSCAPE2.0" + Bytes({3, 1, 0, 0, 0});
    // Flags 1 says a transparent index is present, two delay bytes follow, then the index 7 and
    // the terminator.
    extensions += Bytes({0x21, 0xF9, 4, 1, 0, 0, 7, 0});
    // 13 bytes of header and 12 of the 4-entry table put the extensions directly before the image
    // descriptor.
    image.insert(13 + 12, extensions);
    // The 100 filler bytes show that the header is read at the offset passed below and not at the
    // start of the file.
    std::string path = WriteTemp("extensions.gif", std::string(100, 'z') + image);
    Gif gif;
    HostFile file(path, OF_READ);
    FioImageInfo info{};
    ASSERT_EQ(gif.readHeaderExt(file.get(), &info, 1, 100, 0), 1);
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(Option("IS_TRANSPARENT"), "1");
    EXPECT_EQ(Option("TRANSPARENT_INDEX"), "7");
    DeleteObject(info.palette);
    // Keeps the place of the first data sub-block. The file pointer is then moved back to 0, so
    // the pixel read succeeds only if it goes by the offset it is given.
    DWORD position = file.Position();
    GuardedBuffer target(8);
    FioImageData data{};
    data.size = 8;
    data.mode = kFioModeBuffer;
    data.buffer = target.data();
    SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN);
    EXPECT_EQ(gif.readDIBImgExt(file.get(), &data, 0, static_cast<int>(position), 0), 1);
    // Three pixels of index 1 at 4 bits make the bytes 11 10, padded with zeros to 4 bytes, for
    // two rows.
    EXPECT_EQ(Hex(target.Contents()), "1110000011100000");
  }
  // A trailer before any image: result 1 and the size of the last image (0 here).
  {
    // The library is loaded anew because the size reported here is that of the last image read.
    // The 5 by 5 in the screen descriptor is not used for it.
    Gif gif;
    std::string trailer = "GIF89a" + Bytes({5, 0, 5, 0, 0, 0, 0, 0x3B});
    HostFile file(WriteTemp("trailer.gif", trailer), OF_READ);
    FioImageInfo info{};
    EXPECT_EQ(gif.readHeader(file.get(), &info, 1), 1);
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(info.height, 0);
    EXPECT_EQ(info.typeCode, kFioFourBitPalette);
    DeleteObject(info.palette);
  }
  // A 256-entry global table with a 16-entry local one: the local colours, 4 bits.
  {
    Gif gif;
    // Flags 0x83 announce a local table of 2^(3+1) = 16 entries. With code size 4 the clear code
    // is 16, the end code 17, and codes start at 5 bits.
    std::string image = BuildGif(2, 1, 8, 4, PackCodes({{16, 5}, {3, 5}, {3, 5}, {17, 5}}), 0x83);
    std::string local;
    for (int i = 0; i < 16; ++i) local += Bytes({200, i, 0});
    image.insert(13 + 768 + 10, local);  // after the descriptor, before the code size
    HostFile file(WriteTemp("local.gif", image), OF_READ);
    FioImageInfo info{};
    ASSERT_EQ(gif.readHeader(file.get(), &info, 1), 1);
    EXPECT_EQ(info.bitsPerPixel, 4);
    // The first two local colours are 200,0,0 and 200,1,0. The global table would have begun with
    // 00ff00, and its 256 entries would have made the text longer than the 16 checked next.
    EXPECT_EQ(PaletteHex(info.palette).substr(0, 12), "c80000c80100");
    EXPECT_EQ(PaletteHex(info.palette).size(), 16u * 6);
    DeleteObject(info.palette);
  }
}

TEST(GifHeader, MessagesForAMissingFileAndACutTable) {
  // The watcher has to be in place before the first failing read, because a message box does not
  // return to its caller until it is closed.
  testkit::DialogWatcher watcher;
  Gif gif;
  FioImageInfo info{};
  EXPECT_EQ(gif.readHeader(INVALID_HANDLE_VALUE, &info, 1), 0);
  // A 16-entry table needs 48 bytes and only 20 are left, so the read fails inside the table.
  std::string cut = BuildGif(4, 4, 4, 4, "").substr(0, 13 + 20);
  HostFile file(WriteTemp("cut_table.gif", cut), OF_READ);
  EXPECT_EQ(gif.readHeader(file.get(), &info, 1), 0);
  HostFile wrong(WriteTemp("gix.gif", "GIX89a" + std::string(40, '\0')), OF_READ);
  EXPECT_EQ(gif.readHeader(wrong.get(), &info, 1), 0);
  ASSERT_TRUE(watcher.WaitForCount(2, 5000));
  // Waiting for two boxes would not notice a third. The extra time gives a box for the wrong
  // signature the chance to appear before the count is checked.
  testkit::PumpMessages(300);
  auto seen = watcher.Seen();
  ASSERT_EQ(seen.size(), 2u) << "the wrong signature shows no message";
  EXPECT_EQ(seen[0].title, "File I/O DLL");
  EXPECT_EQ(seen[0].text, "Unpredictable eror!");
  EXPECT_EQ(seen[1].text, "Read file error!");
}

// LZW byte cases on a guarded buffer pre-filled with 0xEE.
struct LzwCase {
  const char* what;
  int width, height, tableBits, codeSize;
  std::string lzw;
  uint8_t flags;
  // False leaves off the terminator and the trailer, so that the file ends in the data.
  bool terminate;
  int result;
  std::string rows;  // hex of the target when the result is 1
};

TEST(GifDecode, LzwByteCasesAndBrokenStreams) {
  // With code size 2 the clear code is 4, the end code 5 and the first free code 6. A code equal
  // to the next free one is valid only when a string precedes it, so 6 right after a clear fails,
  // and so does 7 after a single pixel. The end code is required too: the case without one has
  // both its pixels and still expects 0.
  const LzwCase cases[] = {
      {"clear 1 1 end: two pixels of index 1", 2, 1, 1, 2, Bytes({0x4C, 0x0A}), 0, true, 1,
       "11000000"},
      {"8 wide, 2 rows: second image row stored first", 8, 2, 1, 2,
       PackCodes({{4, 3}, {0, 3}, {6, 3}, {7, 3}, {6, 4}, {1, 4}, {10, 4}, {11, 4}, {10, 4}, {5, 4}}), 0,
       true, 1, "1111111100000000"},
      {"interlaced height 2: row 0 then row 1", 1, 2, 1, 2,
       PackCodes({{4, 3}, {0, 3}, {1, 3}, {5, 3}}), 0x40, true, 1, "1000000000000000"},
      {"next-free code right after clear", 2, 1, 1, 2, PackCodes({{4, 3}, {6, 3}, {5, 3}}), 0,
       true, 0, ""},
      {"code above the next free code", 2, 1, 1, 2, PackCodes({{4, 3}, {1, 3}, {7, 3}, {5, 3}}),
       0, true, 0, ""},
      {"terminator before the end code", 2, 1, 1, 2, PackCodes({{4, 3}, {1, 3}, {1, 3}}), 0,
       true, 0, ""},
      {"file ends inside the data", 4, 4, 1, 2, PackCodes({{4, 3}, {1, 3}, {1, 3}}), 0, false, 0,
       ""},
      {"code size 1", 2, 1, 1, 1, Bytes({0x4C, 0x0A}), 0, true, 0, ""},
      {"code size 9", 2, 1, 1, 9, Bytes({0x4C, 0x0A}), 0, true, 0, ""},
      {"pixels past the last row are dropped", 1, 1, 1, 2,
       PackCodes({{4, 3}, {1, 3}, {1, 3}, {1, 3}, {5, 4}}), 0, true, 1, "10000000"},
  };
  for (const LzwCase& c : cases) {
    SCOPED_TRACE(c.what);
    Gif gif;
    std::string file = BuildGif(c.width, c.height, c.tableBits, c.codeSize, c.lzw, c.flags,
                                c.terminate);
    // Rows are 4 bits a pixel rounded up to 4 bytes: a width of 2 gives (8 + 31) / 32 * 4 = 4
    // bytes.
    size_t size = static_cast<size_t>((4 * c.width + 31) / 32 * 4) * c.height;
    // The 0xEE fill proves that the padding is written as well, since the expected rows have zeros
    // there.
    ReadOutcome out = ReadIntoGuarded(gif, WriteTemp("lzw.gif", file), size, 0xEE);
    ASSERT_EQ(out.header, 1);
    EXPECT_EQ(out.pixels, c.result);
    EXPECT_TRUE(out.guardsIntact);
    if (c.result == 1) {
      EXPECT_EQ(Hex(out.rows), c.rows);
    }
  }
}

TEST(GifDecode, TargetsModesAndTheStopRequest) {
  std::string noise = testkit::JoinPath(FixtureDir(), "noise_256.gif");
  auto expect = ReadExpect(testkit::JoinPath(FixtureDir(), "noise_256.expect"));
  std::string rows = FromHex(expect["rows"]);
  int stride = std::stoi(expect["bytesPerLine"]);
  int height = std::stoi(expect["height"]);
  // One loaded plug-in serves all the blocks below. Each opens the file again and reads the header
  // first, because that leaves the file at the first data sub-block, where the pixel read begins.
  Gif gif;
  // A movable block one row short: refused, nothing written.
  {
    HostFile file(noise, OF_READ);
    FioImageInfo info{};
    ASSERT_EQ(gif.readHeader(file.get(), &info, 0), 1);
    // The room is one row less than the picture needs while `size` claims enough, so the plug-in
    // must go by the block's real size to refuse.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, rows.size() - stride);
    FioImageData data{};
    data.size = static_cast<uint32_t>(rows.size());  // a size that lies
    data.mode = kFioModeMemory;
    data.memory = block;
    EXPECT_EQ(gif.readImg(file.get(), &data), 0);
    auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), rows.size() - stride),
              std::string(rows.size() - stride, '\0'));
    GlobalUnlock(block);
    GlobalFree(block);
  }
  // An unknown mode is refused.
  {
    HostFile file(noise, OF_READ);
    FioImageInfo info{};
    ASSERT_EQ(gif.readHeader(file.get(), &info, 0), 1);
    FioImageData data{};
    data.mode = 9;
    EXPECT_EQ(gif.readImg(file.get(), &data), 0);
  }
  // A second file: rows bottom first behind a skip of 10 bytes.
  {
    HostFile file(noise, OF_READ);
    FioImageInfo info{};
    ASSERT_EQ(gif.readHeader(file.get(), &info, 0), 1);
    std::string path = testkit::JoinPath(testkit::TestOut(), "rows.raw");
    {
      // The inner scope closes the target before it is read back below.
      HostFile target(path, OF_CREATE | OF_READWRITE);
      FioImageData data{};
      data.mode = kFioModeFile;
      data.file = target.get();
      EXPECT_EQ(gif.readDIBImg(file.get(), &data, 10), 1);
    }
    // The skipped bytes lie before anything was written and are expected to read as zeros.
    EXPECT_EQ(testkit::ReadFile(path), std::string(10, '\0') + rows);
  }
  // A second file that cannot be written: the read reports it.
  {
    HostFile file(noise, OF_READ);
    FioImageInfo info{};
    ASSERT_EQ(gif.readHeader(file.get(), &info, 0), 1);
    // The handle is opened for reading only, so writes through it fail.
    HostFile readOnly(WriteTemp("read_only.raw", "x"), OF_READ);
    FioImageData data{};
    data.mode = kFioModeFile;
    data.file = readOnly.get();
    EXPECT_EQ(gif.readDIBImg(file.get(), &data, 0), 0);
  }
  // Stop at row 5: result 0, image rows 0 to 5 delivered.
  {
    HostFile file(noise, OF_READ);
    FioImageInfo info{};
    ASSERT_EQ(gif.readHeader(file.get(), &info, 0), 1);
    GuardedBuffer target(rows.size());
    FioImageData data{};
    data.size = static_cast<uint32_t>(rows.size());
    data.mode = kFioModeBuffer;
    data.buffer = target.data();
    ProgressCalls().clear();
    // The stop applies to image rows counted from the top, so the request comes after six rows, 0
    // to 5.
    StopAt() = 5;
    gif.setCallback(RecordProgress);
    EXPECT_EQ(gif.readImg(file.get(), &data), 0);
    // Cleared at once, because the stop row is shared and would cut short later reads and saves.
    StopAt() = -1;
    // Rows are stored bottom first, so the six delivered rows lie at the end of the buffer. With
    // 20 rows they would start at 14 strides, and everything before must still be zero.
    size_t top = static_cast<size_t>(height - 6) * stride;
    EXPECT_EQ(Hex(target.Contents().substr(top)), Hex(rows.substr(top)));
    EXPECT_EQ(target.Contents().substr(0, top), std::string(top, '\0'));
    // The closing call with the last row is made even when the read was stopped.
    EXPECT_EQ(ProgressCalls().back(), ProgressCall(0, height - 1, height - 1));
  }
}

// Prefixes and byte flips of the fixtures: never a crash, never a write outside.
// Counts the plug-in's message boxes on this thread and keeps them from opening
// (a box on the display takes Wine about two seconds; their texts are checked above).
class BoxCounter {
 public:
  // Passing the current thread's id limits the hook to windows created on this thread, which is
  // where the plug-in is called.
  BoxCounter() { hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId()); }
  ~BoxCounter() { UnhookWindowsHookEx(hook_); }
  // The hook is a plain callback with no object passed to it, so the count is static. It is not
  // reset by a new BoxCounter.
  static int& Count() {
    static int count = 0;
    return count;
  }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
      const CREATESTRUCTA* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
      // The class may be given as a string or as a number in the pointer's place. Dialogs, message
      // boxes among them, use class 32770, written "#32770" as a string, and comparing a number as
      // a string would read a bad address.
      const char* name = create->lpszClass;
      bool dialog = IS_INTRESOURCE(name) ? reinterpret_cast<ULONG_PTR>(name) == 32770
                                         : strcmp(name, "#32770") == 0;
      // Only dialogs without a parent or owner are counted and blocked; the rest go on to the next
      // hook.
      if (dialog && !create->hwndParent) {
        ++Count();
        // A nonzero result makes Windows give up creating the window, so the message box call
        // returns without waiting for anyone.
        return 1;
      }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  HHOOK hook_;
};

TEST(GifDecode, TruncatedAndFuzzedFiles) {
  BoxCounter boxes;  // cut tables and descriptors raise message boxes
  // The fixed seed makes every run produce the same changes, so a round number in a failure can be
  // reproduced.
  uint32_t seed = 99;
  for (const char* name : {"sixteen_interlaced", "colours_256_transparent", "local_table"}) {
    SCOPED_TRACE(name);
    std::string bytes = testkit::ReadFile(testkit::JoinPath(FixtureDir(), std::string(name) + ".gif"));
    auto expect = ReadExpect(testkit::JoinPath(FixtureDir(), std::string(name) + ".expect"));
    // The target keeps the size of the intact picture. A changed header may declare a larger one,
    // and the guards show whether the plug-in then writes past the end.
    size_t size = FromHex(expect["rows"]).size();
    Gif gif;
    // The step grows with the offset (0, 7, 14, 22, 31 and so on), which cuts closely through the
    // header and tables and keeps the number of reads low for the data.
    for (size_t cut = 0; cut < bytes.size(); cut += 7 + cut / 8) {
      ReadOutcome out = ReadIntoGuarded(gif, WriteTemp("cut.gif", bytes.substr(0, cut)), size);
      EXPECT_TRUE(out.guardsIntact) << "cut at " << cut;
      EXPECT_EQ(out.pixels, 0) << "cut at " << cut;
    }
    // Only the guards are checked here, since a changed file may still decode properly. The same
    // loaded plug-in reads them all, so what one broken file leaves behind meets the next.
    for (int round = 0; round < 150; ++round) {
      std::string mutated = bytes;
      for (int flips = 0; flips < 2; ++flips) {
        seed = seed * 1103515245 + 12345;
        // Mostly the header and tables, sometimes the data.
        size_t span = round % 3 == 0 ? mutated.size() : (mutated.size() < 64 ? mutated.size() : 64);
        // The place comes from the bits above the lowest eight and the new value from the top
        // eight. The new byte can equal the old one, and both changes can hit the same place.
        mutated[(seed >> 8) % span] = static_cast<char>(seed >> 24);
      }
      ReadOutcome out = ReadIntoGuarded(gif, WriteTemp("fuzz.gif", mutated), size);
      EXPECT_TRUE(out.guardsIntact) << "round " << round;
    }
  }
  EXPECT_GT(BoxCounter::Count(), 0) << "cut tables are reported to the user";
}

// --- writing ----------------------------------------------------------------------
struct Picture {
  std::string name;
  // `bits` is the depth of the rows handed to the plug-in. It need not match `colours`: 8-bit rows
  // may come with a palette of 16 or 20 entries.
  int width, height, bits;
  uint16_t typeCode;
  int colours;          // palette entries
  std::vector<uint8_t> indexes;  // top row first
};

HPALETTE MakePalette(int colours) {
  // The structure has a 4-byte head and 4 bytes an entry, so 8 + 4 * colours leaves one entry
  // spare. CreatePalette makes its own copy, so the block may go when the function returns.
  std::vector<uint8_t> block(8 + 4 * colours);
  auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = static_cast<WORD>(colours);
  for (int i = 0; i < colours; ++i) {
    logical->palPalEntry[i].peRed = static_cast<BYTE>(i);
    logical->palPalEntry[i].peGreen = static_cast<BYTE>(255 - i);
    // The blue value wraps at 256: entry 37 gives 259, stored as 3.
    logical->palPalEntry[i].peBlue = static_cast<BYTE>((i * 7) & 255);
  }
  return CreatePalette(logical);
}

// Packs the indexes into the row layout used on both sides of the plug-in: bottom row first, each
// row padded with zeros to 4 bytes. 19 pixels at 1 bit take 4 bytes, 12 pixels at 4 bits take 8.
// Each index must fit in `bits`, or it would spill into its neighbour.
std::string DibRows(const Picture& p) {
  int stride = (p.bits * p.width + 31) / 32 * 4;
  std::string rows(static_cast<size_t>(stride) * p.height, '\0');
  for (int y = 0; y < p.height; ++y) {
    char* row = &rows[static_cast<size_t>(p.height - 1 - y) * stride];
    for (int x = 0; x < p.width; ++x) {
      uint8_t v = p.indexes[static_cast<size_t>(y) * p.width + x];
      if (p.bits == 8) row[x] = static_cast<char>(v);
      // The left pixel of a pair goes into the high half: x = 2 fills the top of byte 1 and x = 3
      // the bottom.
      if (p.bits == 4) row[x / 2] = static_cast<char>(row[x / 2] | v << (x % 2 ? 0 : 4));
      // The leftmost pixel is the highest bit: x = 10 lands in byte 1, shifted left by 5.
      if (p.bits == 1) row[x / 8] = static_cast<char>(row[x / 8] | v << (7 - x % 8));
    }
  }
  return rows;
}

// Writes a picture through the plug-in (mode 1) and its description for the checker.
int SavePicture(Gif& gif, const Picture& p, const std::string& file, int mode = kFioModeMemory) {
  std::string path = testkit::JoinPath(testkit::TestOut(), file);
  HostFile out(path, OF_CREATE | OF_READWRITE);
  FioImageInfo info{};
  info.typeCode = p.typeCode;
  info.width = static_cast<uint16_t>(p.width);
  info.height = static_cast<uint16_t>(p.height);
  info.bitsPerPixel = static_cast<uint16_t>(p.bits);
  info.bytesPerLine = static_cast<uint16_t>((p.bits * p.width + 31) / 32 * 4);
  info.palette = MakePalette(p.colours);
  int header = gif.saveHeader(out.get(), &info, 1, 1536);
  // Deleted before the pixels are saved, so the plug-in has to be done with the handle when the
  // header save returns.
  DeleteObject(info.palette);
  // A refused header ends here, before the description is written.
  if (!header) return 0;
  std::string rows = DibRows(p);
  FioImageData data{};
  data.size = static_cast<uint32_t>(rows.size());
  data.mode = static_cast<uint16_t>(mode);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, rows.size());
  memcpy(GlobalLock(block), rows.data(), rows.size());
  GlobalUnlock(block);
  // Both the block and the plain pointer are filled in, so the same record serves either mode and
  // an unknown mode too.
  data.memory = block;
  data.buffer = &rows[0];
  int result = gif.saveImg(out.get(), &data);
  GlobalFree(block);
  std::string indexes(p.indexes.begin(), p.indexes.end());
  // Cuts the four characters of ".gif" to name the description, so `file` must end in a
  // three-letter extension. It is written even when the pixel save failed, which is why callers
  // expecting failure delete it.
  testkit::WriteFile(path.substr(0, path.size() - 4) + ".expect",
                     "width " + std::to_string(p.width) + "\nheight " + std::to_string(p.height) +
                         "\ncolours " + std::to_string(p.colours) + "\nindexes " + Hex(indexes) +
                         "\n");
  return result;
}

// Without noise the index is x / 3 + y * 2, runs of three equal pixels that LZW packs well: x = 7,
// y = 2 gives 6. With noise it comes from the upper half of a seeded sequence, the same on each
// run, which fills the code table.
Picture Pattern(const std::string& name, int width, int height, int bits, int colours,
                uint32_t seed, bool noise) {
  Picture p{name, width, height, bits, 0, colours, {}};
  p.typeCode = bits == 1 ? kFioOneBit : bits == 4 ? kFioFourBitPalette : kFioEightBitPalette;
  int levels = 1 << bits;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245 + 12345;
      int v = noise ? static_cast<int>(seed >> 16) : (x / 3 + y * 2);
      // Limits the index to what both the depth and the palette allow: 8-bit rows with 20 colours
      // take v % 20, so no pixel points past the palette.
      p.indexes.push_back(static_cast<uint8_t>(v % (levels < colours ? levels : colours)));
    }
  return p;
}

std::string FileBytes(const std::string& name) {
  return testkit::ReadFile(testkit::JoinPath(testkit::TestOut(), name));
}

TEST(GifEncode, WrittenFilesDecodeToTheirIndexes) {
  struct SaveCase {
    Picture picture;
    // These three texts go into the options file as they are. A null index leaves the key out.
    const char* compress;
    const char* transparent;
    const char* index;
  };
  const SaveCase cases[] = {
      {Pattern("out_1bit", 19, 7, 1, 2, 1, false), "0", "0", nullptr},
      {Pattern("out_4bit", 12, 9, 4, 16, 2, false), "0", "1", "3"},
      {Pattern("out_4bit_interlaced", 10, 9, 4, 16, 3, true), "1", "0", nullptr},
      {Pattern("out_8bit", 33, 17, 8, 256, 4, false), "0", "1", "300"},
      {Pattern("out_8bit_interlaced", 40, 31, 8, 256, 5, true), "5", "0", nullptr},
      {Pattern("out_8bit_20colours", 9, 5, 8, 20, 6, false), "0", "0", nullptr},
      // 8-bit rows with a 16-entry palette are still read a byte a pixel.
      {Pattern("out_8bit_16colours", 11, 6, 8, 16, 13, true), "0", "0", nullptr},
      {Pattern("out_noise_large", 400, 300, 8, 256, 7, true), "0", "0", nullptr},
      {Pattern("out_noise_4bit", 300, 200, 4, 16, 8, true), "1", "0", nullptr},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.picture.name);
    // Set again for each picture, because reading the previous file back stored that file's
    // transparency over these options.
    SetOptions(c.compress, c.transparent, c.index);
    Gif gif;
    ProgressCalls().clear();
    gif.setCallback(RecordProgress);
    EXPECT_EQ(SavePicture(gif, c.picture, c.picture.name + ".gif"), 1);
    int last = c.picture.height - 1;
    EXPECT_EQ(ProgressCalls().front(), ProgressCall(0, last, 0));
    EXPECT_EQ(ProgressCalls().back(), ProgressCall(0, last, last));

    // The plug-in reads its own file back to the same indexes.
    Picture back = c.picture;
    // The plug-in reports 4 bits for tables of up to 16 entries and 8 bits above that, whatever
    // depth was saved. The expected rows are therefore packed anew: the 1-bit picture and the
    // 8-bit one with 16 colours both come back at 4 bits.
    back.bits = c.picture.colours <= 16 ? 4 : 8;
    std::string want = DibRows(back);
    ReadOutcome out = ReadIntoGuarded(gif, testkit::JoinPath(testkit::TestOut(), c.picture.name + ".gif"),
                                      want.size());
    EXPECT_EQ(out.pixels, 1);
    // Comparing inside EXPECT_TRUE keeps the rows, 120000 bytes for the largest picture, out of a
    // failure message.
    EXPECT_TRUE(out.rows == want) << "rows read back differ";
  }

  // Pixels crafted to crowd one probe sequence of a 5003-slot table (made by
  // make_gif_fixtures.py): the save ends, and the checker finds restarts only
  // with a full table.
  {
    std::string raw = testkit::ReadFile(testkit::JoinPath(FixtureDir(), "probe_exhaust.raw"));
    // The raw file holds rows of 100 one-byte pixels, and the height is worked out from its size,
    // so a remainder would lose pixels.
    ASSERT_EQ(raw.size() % 100, 0u);
    Picture crafted{"out_probe_exhaust", 100, static_cast<int>(raw.size() / 100), 8,
                    kFioEightBitPalette, 256, std::vector<uint8_t>(raw.begin(), raw.end())};
    SetOptions("0", "0", nullptr);
    Gif gif;
    EXPECT_EQ(SavePicture(gif, crafted, "out_probe_exhaust.gif"), 1);
    std::string want = DibRows(crafted);
    ReadOutcome out = ReadIntoGuarded(
        gif, testkit::JoinPath(testkit::TestOut(), "out_probe_exhaust.gif"), want.size());
    EXPECT_EQ(out.pixels, 1);
    EXPECT_TRUE(out.rows == want) << "rows read back differ";
  }

  // Header bytes: flags, table sizes, code size, the extension and the screen.
  std::string four = FileBytes("out_4bit.gif");
  EXPECT_EQ(four.substr(0, 6), "GIF89a");
  // 0x80 for the global table plus 3 for 2^(3+1) = 16 entries, which take 48 bytes. The extension
  // therefore starts at 13 + 48.
  EXPECT_EQ(static_cast<uint8_t>(four[10]), 0x83);
  EXPECT_EQ(Hex(four.substr(13 + 48, 8)), "21f9040100000300");
  EXPECT_EQ(Hex(four.substr(13 + 48 + 8, 11)), "2c00000000" "0c000900" "00" "04");
  std::string one = FileBytes("out_1bit.gif");
  EXPECT_EQ(static_cast<uint8_t>(one[10]), 0x80);
  // Two colours take 6 bytes of table. No extension follows, as transparency is off, and the code
  // size is 2, the smallest GIF allows even for 1-bit pictures.
  EXPECT_EQ(Hex(one.substr(13 + 6, 11)), "2c00000000" "13000700" "00" "02");
  std::string eight = FileBytes("out_8bit.gif");
  EXPECT_EQ(static_cast<uint8_t>(eight[10]), 0x87);
  // The index has one byte in the file, so 300 is stored as 300 - 256 = 44, or 2c.
  EXPECT_EQ(Hex(eight.substr(13 + 768, 8)), "21f9040100002c00") << "index 300 is used as 44";
  std::string padded = FileBytes("out_8bit_20colours.gif");
  EXPECT_EQ(static_cast<uint8_t>(padded[10]), 0x87);
  // 20 colours fill 60 of the 768 bytes, leaving 708 zeros.
  EXPECT_EQ(padded.substr(13 + 60, 708), std::string(708, '\0')) << "table padded to 256";
  EXPECT_EQ(static_cast<uint8_t>(padded[13 + 768]), 0x2C);
  std::string interlaced = FileBytes("out_4bit_interlaced.gif");
  EXPECT_EQ(static_cast<uint8_t>(interlaced[10]) & 0x40, 0);
  // Byte 9 of the image descriptor holds its flags, and 0x40 marks interlacing there. The same bit
  // in the screen flags means something else and must stay clear.
  EXPECT_EQ(static_cast<uint8_t>(interlaced[13 + 48 + 9]), 0x40);
}

TEST(GifEncode, ScreenModesAndFailures) {
  Gif gif;
  // After reading a larger file the written screen is still the picture, at 0,0.
  {
    // Leaves the size of a larger picture in the loaded plug-in, which the save after it must not
    // reuse.
    HostFile file(testkit::JoinPath(FixtureDir(), "colours_256_interlaced.gif"), OF_READ);
    FioImageInfo info{};
    ASSERT_EQ(gif.readHeader(file.get(), &info, 0), 1);
  }
  SetOptions("0", "0", nullptr);  // the read recorded the file's transparency
  Picture small = Pattern("out_after_read", 5, 3, 8, 256, 9, false);
  EXPECT_EQ(SavePicture(gif, small, "out_after_read.gif"), 1);
  std::string bytes = FileBytes("out_after_read.gif");
  // Width 5, height 3, flags 0x87 for 256 entries, then two zero bytes for background and aspect
  // ratio.
  EXPECT_EQ(Hex(bytes.substr(6, 7)), "0500030087" "0000");
  EXPECT_EQ(Hex(bytes.substr(13 + 768, 5)), "2c00000000");
  // The caller's buffer (mode 3) gives the same file as a movable block.
  EXPECT_EQ(SavePicture(gif, small, "out_buffer.gif", kFioModeBuffer), 1);
  EXPECT_EQ(FileBytes("out_buffer.gif"), bytes);
  // An unknown mode, an unknown type code and a block smaller than the rows fail.
  EXPECT_EQ(SavePicture(gif, small, "out_bad_mode.gif", 9), 0);
  Picture odd = small;
  odd.typeCode = 1;
  EXPECT_EQ(SavePicture(gif, odd, "out_bad_type.gif"), 0);
  {
    HostFile out(testkit::JoinPath(testkit::TestOut(), "out_short.gif"), OF_CREATE | OF_READWRITE);
    FioImageInfo info{};
    info.typeCode = kFioEightBitPalette;
    info.width = 64;
    info.height = 64;
    info.bitsPerPixel = 8;
    ASSERT_EQ(gif.saveHeader(out.get(), &info, 0, 0), 1);
    // 64 by 64 pixels at one byte each need 4096 bytes and the block has 640, so the save has to
    // fail on the block's real size.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64 * 10);
    FioImageData data{};
    data.mode = kFioModeMemory;
    data.memory = block;
    EXPECT_EQ(gif.saveImg(out.get(), &data), 0);
    GlobalFree(block);
    // A second file that ends early is reported, not padded with old rows.
    std::string source = WriteTemp("short_rows.raw", std::string(64 * 10, '\x01'));
    HostFile rows(source, OF_READ);
    // The header is saved again so that this attempt starts a new picture after the failed one.
    // Both go to the same file, whose contents are not looked at.
    ASSERT_EQ(gif.saveHeader(out.get(), &info, 0, 0), 1);
    data.mode = kFioModeFile;
    data.file = rows.get();
    EXPECT_EQ(gif.saveImg(out.get(), &data), 0);
  }
  // A stop request ends the save.
  {
    Picture tall = Pattern("out_stopped", 8, 40, 8, 256, 10, false);
    StopAt() = 10;
    ProgressCalls().clear();
    gif.setCallback(RecordProgress);
    EXPECT_EQ(SavePicture(gif, tall, "out_stopped.gif"), 0);
    StopAt() = -1;
    // Steps come every fifth row, the stop takes effect at row 10, and the closing call still
    // names the last row. Unlike a read, a save reports row 0 once.
    std::vector<ProgressCall> want{{0, 39, 0}, {0, 39, 5}, {0, 39, 10}, {0, 39, 39}};
    EXPECT_EQ(ProgressCalls(), want);
    // Removes the unfinished file and its description, so that the checker does not take them for
    // a finished picture.
    DeleteFileA(testkit::JoinPath(testkit::TestOut(), "out_stopped.gif").c_str());
    DeleteFileA(testkit::JoinPath(testkit::TestOut(), "out_stopped.expect").c_str());
  }
  for (const char* name : {"out_bad_mode", "out_bad_type"}) {
    DeleteFileA(testkit::JoinPath(testkit::TestOut(), std::string(name) + ".gif").c_str());
    DeleteFileA(testkit::JoinPath(testkit::TestOut(), std::string(name) + ".expect").c_str());
  }
}

// --- the option dialog --------------------------------------------------------------
struct DialogScript {
  bool clickTransparent = false;
  bool clickInterlace = false;
  const char* index = nullptr;
  int press = IDOK;
  // What the dialog showed when it opened.
  bool interlaceShown = false;
  bool transparentShown = false;
  bool indexEnabled = false;
  bool indexEnabledAfterClick = false;
  std::string indexShown;
};

// setSaveOption does not return while the dialog is open, so the work is done in the watcher's
// callback, and the value returned there is the button to press. The result is the plug-in's own:
// 1 after OK, 2 after Cancel.
int RunOptionDialog(DialogScript& script) {
  testkit::DialogWatcher watcher([&script](const testkit::SeenDialog& seen) {
    HWND dialog = seen.hwnd;
    // The opening state is read before any click changes it. Control 502 is the interlace box, 503
    // the transparency box and 505 the index field.
    script.interlaceShown = IsDlgButtonChecked(dialog, 502) == BST_CHECKED;
    script.transparentShown = IsDlgButtonChecked(dialog, 503) == BST_CHECKED;
    script.indexEnabled = IsWindowEnabled(GetDlgItem(dialog, 505)) != 0;
    char text[32] = {};
    GetDlgItemTextA(dialog, 505, text, sizeof text);
    script.indexShown = text;
    // BM_CLICK acts like a user's click, so the dialog is notified and can enable or disable the
    // index field. Setting the check mark directly would not tell it.
    if (script.clickTransparent) SendMessageA(GetDlgItem(dialog, 503), BM_CLICK, 0, 0);
    if (script.clickInterlace) SendMessageA(GetDlgItem(dialog, 502), BM_CLICK, 0, 0);
    script.indexEnabledAfterClick = IsWindowEnabled(GetDlgItem(dialog, 505)) != 0;
    if (script.index) SetDlgItemTextA(dialog, 505, script.index);
    return script.press;
  });
  Gif gif;
  int result = gif.setSaveOption(0);
  // Besides showing that one dialog opened, this guards the script's results: without a dialog
  // they would still be the defaults.
  EXPECT_EQ(watcher.Seen().size(), 1u);
  if (!watcher.Seen().empty()) {
    EXPECT_EQ(watcher.Seen()[0].title, "GIF Save Option");
  }
  return result;
}

TEST(GifOptions, DialogStoresWhatWasChosen) {
  // Transparency on with index 300, interlaced: 300 stored, 44 used.
  SetOptions("0", "0", nullptr);
  DialogScript first;
  first.clickTransparent = true;
  first.clickInterlace = true;
  first.index = "300";
  EXPECT_EQ(RunOptionDialog(first), 1);
  EXPECT_FALSE(first.interlaceShown);
  EXPECT_FALSE(first.indexEnabled);
  EXPECT_TRUE(first.indexEnabledAfterClick);
  EXPECT_EQ(Option("COMPRESS_TYPE"), "1");
  EXPECT_EQ(Option("IS_TRANSPARENT"), "1");
  EXPECT_EQ(Option("TRANSPARENT_INDEX"), "300");
  {
    Gif gif;
    EXPECT_EQ(SavePicture(gif, Pattern("out_dialog", 4, 2, 4, 16, 11, false), "out_dialog.gif"), 1);
    std::string bytes = FileBytes("out_dialog.gif");
    EXPECT_EQ(Hex(bytes.substr(13 + 48, 8)), "21f9040100002c00");
    // 13 bytes of header, 48 of table and 8 of extension lead to the image descriptor, whose byte
    // 9 has the interlace flag.
    EXPECT_EQ(static_cast<uint8_t>(bytes[13 + 48 + 8 + 9]), 0x40);
  }
  // The dialog opens with what is stored: 5 counts as interlaced, OK rewrites 1.
  SetOptions("5", "1", "7abc");
  DialogScript second;
  EXPECT_EQ(RunOptionDialog(second), 1);
  EXPECT_TRUE(second.interlaceShown);
  EXPECT_TRUE(second.transparentShown);
  EXPECT_TRUE(second.indexEnabled);
  EXPECT_EQ(second.indexShown, "7");
  EXPECT_EQ(Option("COMPRESS_TYPE"), "1");
  // Typing 7abc stores it and uses 7; abc uses 0.
  for (const auto& [typed, used] : {std::pair<const char*, const char*>{"7abc", "07"},
                                    {"abc", "00"}}) {
    SetOptions("0", "1", "1");
    DialogScript typing;
    typing.index = typed;
    EXPECT_EQ(RunOptionDialog(typing), 1);
    EXPECT_EQ(Option("TRANSPARENT_INDEX"), typed);
    Gif gif;
    EXPECT_EQ(SavePicture(gif, Pattern("out_typed", 4, 2, 4, 16, 12, false), "out_typed.gif"), 1);
    // Skips the extension's first three bytes, leaving the flags 01, two delay bytes, the index
    // and the terminator.
    EXPECT_EQ(Hex(FileBytes("out_typed.gif").substr(13 + 48 + 3, 5)), "010000" + std::string(used) + "00")
        << typed;
  }
  // Check box off: OK writes IS_TRANSPARENT 0 and leaves the index.
  SetOptions("1", "1", "12");
  DialogScript off;
  // The box opens checked because 1 is stored, so this click clears it.
  off.clickTransparent = true;
  EXPECT_EQ(RunOptionDialog(off), 1);
  EXPECT_EQ(Option("IS_TRANSPARENT"), "0");
  EXPECT_EQ(Option("TRANSPARENT_INDEX"), "12");
  // Cancel: 2, the file as it was.
  SetOptions("0", "1", "4");
  // Taken before the dialog opens and compared byte for byte, so even rewriting the same values in
  // another form would show.
  std::string before = testkit::ReadFile(OptionsFile());
  DialogScript cancel;
  cancel.clickTransparent = true;
  cancel.clickInterlace = true;
  cancel.index = "99";
  cancel.press = IDCANCEL;
  EXPECT_EQ(RunOptionDialog(cancel), 2);
  EXPECT_EQ(testkit::ReadFile(OptionsFile()), before);
  DeleteFileA(testkit::JoinPath(testkit::TestOut(), "out_typed.gif").c_str());
  DeleteFileA(testkit::JoinPath(testkit::TestOut(), "out_typed.expect").c_str());
}

// The string table and the option dialog in each language, with their own texts.
TEST(GifResources, EveryLanguageIsThere) {
  struct Language {
    WORD id;
    const wchar_t* title;
  } languages[] = {
      {1028, L"檔案 I/O DLL"}, {1031, L"Datei-E/A-DLL"},        {1033, L"File I/O DLL"},
      {1036, L"DLL d'E/S de fichiers"}, {1040, L"DLL di I/O file"}, {1041, L"ファイル I/O DLL"},
      {2070, L"DLL de E/S de ficheiros"}, {3082, L"DLL de E/S de archivos"},
  };
  Gif gif;
  HMODULE module = gif.lib.module();
  for (const Language& language : languages) {
    SCOPED_TRACE(language.id);
    EXPECT_NE(FindResourceExA(module, RT_DIALOG, MAKEINTRESOURCEA(500), language.id), nullptr);
    // String 100 is the fifth of the block that holds 96 to 111.
    HRSRC strings = FindResourceExA(module, RT_STRING, MAKEINTRESOURCEA(100 / 16 + 1), language.id);
    ASSERT_NE(strings, nullptr);
    auto* text = static_cast<const WCHAR*>(LockResource(LoadResource(module, strings)));
    // A string block holds 16 entries, each a length followed by that many characters with no
    // closing zero. An absent string is a lone 0 length, so adding 1 + length works for it too.
    // 100 % 16 = 4 entries are passed over.
    for (int skip = 0; skip < 100 % 16; ++skip) text += 1 + *text;
    EXPECT_EQ(std::wstring(text + 1, *text), std::wstring(language.title));
  }
}

// The options file lies beside the plug-in on a fixed disk and in the Windows
// folder when the plug-in runs from a CD-ROM. Runs in a prefix of its own in which
// the drive named by GIF_CDROM_DRIVE is declared a CD-ROM (run_cdrom_prefix).
TEST(GifCdrom, OptionsFileFollowsTheDriveType) {
  std::string drive = testkit::Env("GIF_CDROM_DRIVE");
  // An unset variable means an ordinary run, in which no drive is declared a CD-ROM.
  if (drive.empty()) GTEST_SKIP() << "runs in the CD-ROM prefix only";
  ASSERT_EQ(GetDriveTypeA((drive + "\\").c_str()), static_cast<UINT>(DRIVE_CDROM));
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  std::string windowsIni = testkit::JoinPath(windows, "FIOALL.INI");
  // Removes what an earlier run may have left, so that the values found there later come from this
  // plug-in.
  DeleteFileA(windowsIni.c_str());
  std::string transparent = testkit::JoinPath(FixtureDir(), "colours_256_transparent.gif");
  auto expect = ReadExpect(testkit::JoinPath(FixtureDir(), "colours_256_transparent.expect"));

  // Only the drive's declared type makes it a CD-ROM. It can be written here, so the missing
  // options file checked below shows a choice by type and not a failed write.
  std::string disc = CopyPlugin(drive + "\\Apps");
  {
    Gif gif(disc);
    ASSERT_NE(gif.lib.module(), nullptr);
    HostFile file(transparent, OF_READ);
    FioImageInfo info{};
    ASSERT_EQ(gif.readHeader(file.get(), &info, 0), 1);
  }
  EXPECT_FALSE(testkit::FileExists(OptionsFile(disc)));
  EXPECT_EQ(Option("IS_TRANSPARENT", windowsIni), "1");
  EXPECT_EQ(Option("TRANSPARENT_INDEX", windowsIni), expect["transparent"]);

  std::string fixed = CopyPlugin(testkit::JoinPath(testkit::TestOut(), "fixed"));
  // Checks the starting condition: the first two characters of the path, the drive letter and
  // colon, must name a fixed disk.
  ASSERT_EQ(GetDriveTypeA((fixed.substr(0, 2) + "\\").c_str()), static_cast<UINT>(DRIVE_FIXED));
  // Deleted again because the CD-ROM part has just created it; otherwise the last check would find
  // that one.
  DeleteFileA(windowsIni.c_str());
  {
    Gif gif(fixed);
    HostFile file(transparent, OF_READ);
    FioImageInfo info{};
    ASSERT_EQ(gif.readHeader(file.get(), &info, 0), 1);
  }
  EXPECT_EQ(Option("IS_TRANSPARENT", OptionsFile(fixed)), "1");
  EXPECT_FALSE(testkit::FileExists(windowsIni));
}

}  // namespace
