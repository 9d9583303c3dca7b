// Voice files written and read back, the wave formats and devices, and the WAVE
// reader and check against a table of malformed files.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>

#include <cstring>
#include <string>
#include <vector>

#include "testkit.h"
#include "wavebytes.h"
#include "wavefile.h"

using namespace sonvel;
using namespace wavebytes;

namespace {

// Deterministic bytes standing for recorded GSM blocks.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  DWORD seed = 12345;
  // The seed is a DWORD, so the product wraps modulo 2^32 by definition and each run gives the
  // same bytes. The byte comes from bits 16 to 23, because the lowest bits of such a generator
  // repeat after a few steps. A shorter pattern is a prefix of a longer one.
  for (char& byte : bytes) {
    seed = seed * 1103515245 + 12345;
    byte = (char)(seed >> 16);
  }
  return bytes;
}

std::string OutPath(const std::string& name) { return testkit::JoinPath(testkit::TestOut(), name); }

// Counts the entries of a folder that are not directories, so "." and ".." drop out. A folder that
// cannot be searched counts as 0, the same as an empty one.
int FilesIn(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  int count = 0;
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return count;
}

// Runs the full create, write, commit sequence and returns the bytes then found on disk. The
// checks are EXPECT because gtest's ASSERT macros need a function returning void; a failed step is
// reported and the next one still runs.
std::string WriteVoice(const std::string& path, int code, const std::string& data) {
  VoiceFileWriter writer;
  EXPECT_EQ(CreateVoiceFile(path.c_str(), code, &writer), kVoiceOk);
  EXPECT_NE(writer.file, nullptr);
  EXPECT_EQ(WriteVoiceData(&writer, data.data(), (DWORD)data.size(), code), kVoiceOk);
  EXPECT_EQ(CommitVoiceFile(&writer), kVoiceOk);
  return testkit::ReadFile(path);
}

// ----- writing ---------------------------------------------------------------

TEST(VoiceFileWrite, GsmFilesHaveTheRecorderLayout) {
  struct Case {
    const char* name;
    DWORD dataSize;
  } cases[] = {
      {"gsm_60s.wav", 1625 * 60},  // the sox checker decodes this one
      {"gsm_empty.wav", 0},
      {"gsm_full.wav", kRecordCapacity},
      {"gsm_odd.wav", 131},  // not whole blocks: the sample count rounds down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string data = Pattern(c.dataSize);
    std::string file = WriteVoice(OutPath(c.name), kFormatGsm610, data);
    // The header is 60 bytes: 12 for RIFF and the form, 28 for "fmt ", 12 for "fact" and 8 for the
    // data header. The RIFF size leaves out its own first 8 bytes, hence dataSize + 52. The
    // division comes first so that only whole blocks count: 131 / 65 * 320 is 2 * 320 = 640
    // samples.
    std::string expected = "RIFF" + Le32(c.dataSize + 52) + "WAVE" + "fmt " + Le32(20) + GsmFormat() +
                           "fact" + Le32(4) + Le32(c.dataSize / 65 * 320) + "data" + Le32(c.dataSize);
    // Must stop the test on a mismatch, since substr(60) below throws on a file shorter than 60
    // bytes.
    ASSERT_EQ(file.size(), 60u + c.dataSize);
    EXPECT_EQ(file.substr(0, 60), expected);
    EXPECT_TRUE(file.substr(60) == data);
  }
  // The figures a one-minute recording must give.
  std::string minute = testkit::ReadFile(OutPath("gsm_60s.wav"));
  // 60 seconds at 1625 bytes are 97500 bytes of data, plus the 60-byte header. They make 1500
  // blocks of 320 samples, the 480000 stored in "fact" at offset 48.
  EXPECT_EQ(minute.size(), 97560u);
  EXPECT_EQ(minute.substr(4, 4), Le32(97552));
  EXPECT_EQ(minute.substr(48, 4), Le32(480000));
}

TEST(VoiceFileWrite, PcmFilesHaveTheShorterFormatChunk) {
  std::string data = Pattern(8000);
  std::string file = WriteVoice(OutPath("pcm_1s.wav"), kFormatPcm, data);
  // The format record is 18 bytes here, the 16 of Pcm16Format and a zero cbSize, which makes the
  // header 58 bytes and the RIFF size 8000 + 50. With one byte per sample, the "fact" count equals
  // the data size.
  std::string expected = "RIFF" + Le32(8050) + "WAVE" + "fmt " + Le32(18) + Pcm16Format() + Le16(0) +
                         "fact" + Le32(4) + Le32(8000) + "data" + Le32(8000);
  ASSERT_EQ(file.size(), 58u + 8000);
  EXPECT_EQ(file.substr(0, 58), expected);
  EXPECT_TRUE(file.substr(58) == data);
}

TEST(VoiceFileWrite, TheOldFileStaysUntilTheNewOneIsComplete) {
  std::string folder = OutPath("replace");
  // CreateDirectoryA fails on a folder that already exists, so this test needs an output folder
  // without a "replace" left from an earlier run.
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  std::string path = folder + "\\note.wav";
  ASSERT_TRUE(testkit::WriteFile(path, "previous note"));

  // Given up half-way: the previous file is untouched and nothing is left beside it.
  VoiceFileWriter writer;
  ASSERT_EQ(CreateVoiceFile(path.c_str(), kFormatGsm610, &writer), kVoiceOk);
  EXPECT_EQ(testkit::ReadFile(path), "previous note");
  DiscardVoiceFile(&writer);
  EXPECT_EQ(testkit::ReadFile(path), "previous note");
  // The count covers the whole folder, so a temporary file under whatever name would make it 2.
  EXPECT_EQ(FilesIn(folder), 1);

  // Completed: the new recording takes its place, again with nothing left over.
  std::string data = Pattern(650);
  // The same writer is used again, so DiscardVoiceFile has to leave it fit for another
  // CreateVoiceFile.
  ASSERT_EQ(CreateVoiceFile(path.c_str(), kFormatGsm610, &writer), kVoiceOk);
  ASSERT_EQ(WriteVoiceData(&writer, data.data(), (DWORD)data.size(), kFormatGsm610), kVoiceOk);
  // Even with all the data written, the old note is still what a reader sees; only the commit may
  // replace it.
  EXPECT_EQ(testkit::ReadFile(path), "previous note");
  ASSERT_EQ(CommitVoiceFile(&writer), kVoiceOk);
  // Ten 65-byte blocks and the 60-byte header.
  EXPECT_EQ(testkit::ReadFile(path).size(), 710u);
  EXPECT_EQ(FilesIn(folder), 1);
}

TEST(VoiceFileWrite, FailuresReturnCodesAndNoFile) {
  VoiceFileWriter writer;
  EXPECT_EQ(CreateVoiceFile(nullptr, kFormatGsm610, &writer), kVoiceNoFileName);
  EXPECT_EQ(CreateVoiceFile("", kFormatGsm610, &writer), kVoiceNoFileName);
  EXPECT_EQ(writer.file, nullptr);

  std::string missing = OutPath("no such folder\\note.wav");
  EXPECT_NE(CreateVoiceFile(missing.c_str(), kFormatGsm610, &writer), kVoiceOk);
  EXPECT_EQ(writer.file, nullptr);
  EXPECT_FALSE(testkit::FileExists(missing));

  // The writer knows GSM 6.10 and PCM only.
  std::string adpcm = OutPath("adpcm.wav");
  EXPECT_NE(CreateVoiceFile(adpcm.c_str(), kFormatAdpcm, &writer), kVoiceOk);
  EXPECT_EQ(writer.file, nullptr);
  // A refused format must not leave an empty file behind either.
  EXPECT_FALSE(testkit::FileExists(adpcm));
}

// ----- reading ---------------------------------------------------------------

TEST(VoiceFileRead, ReadsBackWhatWasWritten) {
  for (int code : {kFormatGsm610, kFormatPcm}) {
    SCOPED_TRACE(code);
    std::string path = OutPath("readback" + std::to_string(code) + ".wav");
    // 1300 bytes are 20 whole GSM blocks, and also a valid length for 8-bit PCM, so one pattern
    // serves both formats.
    std::string data = Pattern(1300);
    WriteVoice(path, code, data);

    HMMIO file = nullptr;
    VoiceFormat format;
    ASSERT_EQ(OpenVoiceFile(path.c_str(), MMIO_READ, &file, &format), kVoiceOk);
    VoiceFormat built;
    ASSERT_TRUE(BuildWaveFormat(code, &built));
    // Compares the whole record, extra bytes included, with the one built from the code.
    EXPECT_EQ(format.bytes, built.bytes);
    UINT result = 1;
    EXPECT_EQ(GetVoiceDataSize(file, &result), 1300u);
    EXPECT_EQ(result, kVoiceOk);
    // The read below relies on this seek to start at the first data byte, past the headers.
    ASSERT_EQ(SeekToVoiceData(file), kVoiceOk);
    std::string read(1300, '\0');
    EXPECT_EQ(mmioRead(file, &read[0], 1300), 1300);
    EXPECT_TRUE(read == data);
    mmioClose(file, 0);
    EXPECT_TRUE(IsWaveFile(path.c_str()));
  }
}

enum Open { kOpens, kBadFormat, kNotFound };

// One file and what each reader function must make of it. isWave is checked for every row and is
// independent of open: a format chunk that is too short passes IsWaveFile but cannot be opened.
// The last three fields count only for kOpens and are zero filler in the other rows.
struct Malformed {
  const char* name;
  std::string bytes;
  bool isWave;
  Open open;          // what OpenVoiceFile gives
  UINT dataResult;    // GetVoiceDataSize's result when the file opens
  DWORD dataSize;
  WORD extraBytes;    // the format's cbSize as read
};

std::vector<Malformed> MalformedFiles() {
  const std::string fmt = Chunk("fmt ", GsmFormat());
  // 640 samples match the 130 data bytes below: two blocks of 320.
  const std::string fact = Chunk("fact", Le32(640));
  const std::string data = Chunk("data", Pattern(130));
  // The sizes are chosen for 32-bit arithmetic. A chunk of 0xFFFFFFFF bytes plus its pad byte
  // wraps to 0, which would make the next chunk seem reachable; 0xFFFFFFF8 is -8 when signed and
  // cancels the 8-byte header, which would lead back to the same chunk. Both must end as not
  // found. GsmFormat(40) claims 18 + 40 bytes in a chunk of 20, and the file cut at 30 holds 10 of
  // the 20 format bytes.
  return {
      {"well formed", Riff(fmt + fact + data), true, kOpens, kVoiceOk, 130, 2},
      {"16-byte PCM format", Riff(Chunk("fmt ", Pcm16Format()) + data), true, kOpens, kVoiceOk, 130, 0},
      // No WAVE file to IsWave, which looks for the data after the format, but
      // playback finds both.
      {"data before format", Riff(data + fmt), false, kOpens, kVoiceOk, 130, 2},
      {"data before and after format", Riff(data + fmt + fact + data), true, kOpens, kVoiceOk, 130, 2},
      {"odd chunk padded", Riff(Chunk("LIST", "abc") + fmt + data), true, kOpens, kVoiceOk, 130, 2},
      {"RIFF size zero", "RIFF" + Le32(0) + "WAVE" + fmt + data, true, kOpens, kVoiceOk, 130, 2},
      {"empty file", "", false, kNotFound, 0, 0, 0},
      {"RIFF header only", "RIFF" + Le32(4), false, kNotFound, 0, 0, 0},
      {"cut in the form", "RIFF" + Le32(4) + "WA", false, kNotFound, 0, 0, 0},
      {"other form", Riff(fmt + data, "AVI "), false, kNotFound, 0, 0, 0},
      {"big-endian RIFX", "RIFX" + Riff(fmt + data).substr(4), false, kNotFound, 0, 0, 0},
      {"not RIFF at all", "MThd" + Pattern(200), false, kNotFound, 0, 0, 0},
      {"no data chunk", Riff(fmt + fact), false, kOpens, MMIOERR_CHUNKNOTFOUND, 0, 2},
      {"no format chunk", Riff(fact + data), false, kNotFound, 0, 0, 0},
      {"format chunk too short", Riff(Chunk("fmt ", Pattern(8)) + data), true, kBadFormat, 0, 0, 0},
      {"format size past the end", Riff(ChunkSized("fmt ", 0xFFFFFFF0u, GsmFormat()) + data), false,
       kBadFormat, 0, 0, 0},
      {"file ends in the format", Riff(fmt).substr(0, 30), false, kBadFormat, 0, 0, 0},
      {"extra bytes past the chunk", Riff(Chunk("fmt ", GsmFormat(40)) + data), true, kBadFormat, 0, 0, 0},
      {"data size past the end", Riff(fmt + ChunkSized("data", 1000000, Pattern(130))), true, kOpens,
       MMIOERR_CANNOTREAD, 0, 2},
      {"data header cut", Riff(fmt) + "data", false, kOpens, MMIOERR_CHUNKNOTFOUND, 0, 2},
      {"huge chunk before the format", Riff(ChunkSized("junk", 0x7FFFFFF0u, "") + fmt + data), false,
       kNotFound, 0, 0, 0},
      {"chunk size wrapping around", Riff(ChunkSized("junk", 0xFFFFFFFFu, "") + fmt + data), false,
       kNotFound, 0, 0, 0},
      {"chunk size pointing back", Riff(ChunkSized("junk", 0xFFFFFFF8u, "") + fmt + data), false,
       kNotFound, 0, 0, 0},
  };
}

TEST(VoiceFileRead, MalformedFilesAreRefusedWithTheirCodes) {
  int index = 0;
  for (const Malformed& m : MalformedFiles()) {
    SCOPED_TRACE(m.name);
    std::string path = OutPath("malformed" + std::to_string(index++) + ".wav");
    ASSERT_TRUE(testkit::WriteFile(path, m.bytes));
    EXPECT_EQ(IsWaveFile(path.c_str()), m.isWave);

    HMMIO file = nullptr;
    VoiceFormat format;
    UINT result = OpenVoiceFile(path.c_str(), MMIO_READ, &file, &format);
    // A refused file must leave the handle null, so there is nothing to close before the next row.
    if (m.open != kOpens) {
      EXPECT_EQ(file, nullptr);
      if (m.open == kBadFormat) { EXPECT_EQ(result, kVoiceCannotReadFormat); }
      else EXPECT_EQ(result, (UINT)MMIOERR_CHUNKNOTFOUND);
      continue;
    }
    ASSERT_EQ(result, kVoiceOk);
    ASSERT_NE(file, nullptr);
    // The record has at least the 18 bytes of a WAVEFORMATEX even when the chunk held 16, as in
    // the plain PCM row, so cbSize can be read and is 0 there.
    ASSERT_EQ(format.bytes.size(), sizeof(WAVEFORMATEX) + m.extraBytes);
    EXPECT_EQ(format.get()->cbSize, m.extraBytes);
    // The result must be stored on failure too, and the size is then 0: a chunk claiming 1000000
    // bytes but holding 130 gives neither number.
    UINT dataResult = 12345;
    EXPECT_EQ(GetVoiceDataSize(file, &dataResult), m.dataSize);
    EXPECT_EQ(dataResult, m.dataResult);
    mmioClose(file, 0);
  }
}

TEST(VoiceFileRead, MissingFilesAndNames) {
  HMMIO file = nullptr;
  VoiceFormat format;
  std::string missing = OutPath("missing.wav");
  EXPECT_EQ(OpenVoiceFile(missing.c_str(), MMIO_READ, &file, &format), kVoiceCannotOpen);
  EXPECT_EQ(OpenVoiceFile("", MMIO_READ, &file, &format), kVoiceNoFileName);
  // Holds for both failed opens above: neither may touch the handle.
  EXPECT_EQ(file, nullptr);
  EXPECT_FALSE(IsWaveFile(missing.c_str()));
  EXPECT_FALSE(IsWaveFile(""));
  EXPECT_FALSE(IsWaveFile(nullptr));
  EXPECT_FALSE(IsWaveFile(testkit::TestOut().c_str()));  // a folder
  // Longer than MAX_PATH (260), so the name must be turned down without overrunning a path buffer.
  std::string longName(400, 'a');
  EXPECT_FALSE(IsWaveFile(longName.c_str()));
}

// ----- formats and devices ---------------------------------------------------

TEST(WaveFormats, TheThreeCodesAndNoOther) {
  // The rates follow from the blocks at 8000 samples a second. GSM 6.10 packs 320 samples in 65
  // bytes: 8000 / 320 * 65 = 1625. ADPCM packs 500 samples in 256 bytes: 16 blocks a second, 4096
  // bytes.
  struct Case {
    int code;
    WORD tag;
    DWORD bytesPerSecond;
    WORD blockAlign, bits, extra;
  } cases[] = {{1, 1, 8000, 1, 8, 0}, {2, 2, 4096, 256, 4, 32}, {49, 49, 1625, 65, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    VoiceFormat format;
    ASSERT_TRUE(BuildWaveFormat(c.code, &format));
    const WAVEFORMATEX* wfx = format.get();
    EXPECT_EQ(wfx->wFormatTag, c.tag);
    EXPECT_EQ(wfx->nChannels, 1);
    EXPECT_EQ(wfx->nSamplesPerSec, 8000u);
    EXPECT_EQ(wfx->nAvgBytesPerSec, c.bytesPerSecond);
    EXPECT_EQ(wfx->nBlockAlign, c.blockAlign);
    EXPECT_EQ(wfx->wBitsPerSample, c.bits);
    EXPECT_EQ(wfx->cbSize, c.extra);
    EXPECT_EQ(format.bytes.size(), sizeof(WAVEFORMATEX) + c.extra);
  }
  // Zero, a negative code and the direct neighbours of valid ones.
  for (int code : {0, 3, 48, 50, -1}) {
    SCOPED_TRACE(code);
    // A made-up handle that is only compared, never used: a refused code must leave the caller's
    // variable as it was.
    HWAVEIN device = (HWAVEIN)(INT_PTR)0x1234;
    EXPECT_EQ(OpenWaveIn(&device, code, nullptr, WAVE_MAPPER, 0, CALLBACK_NULL), (MMRESULT)WAVERR_BADFORMAT);
    EXPECT_EQ(device, (HWAVEIN)(INT_PTR)0x1234);  // nothing opened
  }
}

// The system's wave mapper and GSM 6.10 codec take the recorder's formats.
TEST(WaveDevices, GsmInputAndOutputOpen) {
  // Needs a machine with a recording device; without one the test fails rather than being skipped.
  ASSERT_GE(waveInGetNumDevs(), 1u);
  HWAVEIN input = nullptr;
  ASSERT_EQ(OpenWaveIn(&input, kFormatGsm610, nullptr, WAVE_MAPPER, 0, CALLBACK_NULL), (MMRESULT)MMSYSERR_NOERROR);
  waveInClose(input);

  // A record read from a file whose extra bytes were lost is completed for GSM 6.10.
  VoiceFormat format;
  ASSERT_TRUE(BuildWaveFormat(kFormatGsm610, &format));
  // Cuts the 20-byte record to 18, losing the samples-per-block field, and the next line sets
  // cbSize to match. OpenWaveOut has to supply both again for the codec to accept it.
  format.bytes.resize(sizeof(WAVEFORMATEX));
  format.get()->cbSize = 0;
  HWAVEOUT output = nullptr;
  ASSERT_EQ(OpenWaveOut(&output, format, nullptr, WAVE_MAPPER, 0, CALLBACK_NULL), (MMRESULT)MMSYSERR_NOERROR);
  waveOutClose(output);

  // Other formats go to the device as the file gave them.
  ASSERT_TRUE(BuildWaveFormat(kFormatPcm, &format));
  ASSERT_EQ(OpenWaveOut(&output, format, nullptr, WAVE_MAPPER, 0, CALLBACK_NULL), (MMRESULT)MMSYSERR_NOERROR);
  waveOutClose(output);
  format.get()->wFormatTag = 0x7777;  // no codec knows it
  EXPECT_NE(OpenWaveOut(&output, format, nullptr, WAVE_MAPPER, 0, CALLBACK_NULL), (MMRESULT)MMSYSERR_NOERROR);
  // A record that was never filled in must give WAVERR_BADFORMAT itself, while the unknown tag
  // above may fail with any error.
  VoiceFormat empty;
  EXPECT_EQ(OpenWaveOut(&output, empty, nullptr, WAVE_MAPPER, 0, CALLBACK_NULL), (MMRESULT)WAVERR_BADFORMAT);
}

}  // namespace
