// Wave formats, devices and voice files of the recorder.
#include "wavefile.h"

#include <mmreg.h>

#include <cstring>
#include <new>

namespace sonvel {

namespace {

// The layout of the voice files the recorder writes (little-endian throughout):
// RIFF header, "fmt " chunk (20 bytes for GSM 6.10, 18 for PCM), a "fact" chunk
// with the sample count, then the data chunk.
struct FileLayout {
  DWORD formatSize;     // the "fmt " chunk's size
  DWORD factValue;      // offset of the sample count
  DWORD dataHeader;     // offset of "data"
  DWORD dataStart;      // offset of the first data byte
  DWORD riffOverhead;   // RIFF size minus the data size
};

bool LayoutOf(int formatCode, FileLayout* layout) {
  if (formatCode == kFormatGsm610) {
    *layout = {20, 48, 52, 60, 52};
    return true;
  }
  if (formatCode == kFormatPcm) {
    *layout = {18, 46, 50, 58, 50};
    return true;
  }
  return false;
}

DWORD SampleCount(int formatCode, DWORD dataSize) {
  if (formatCode == kFormatGsm610) return dataSize / kGsmBlockAlign * kGsmSamplesPerBlock;
  return dataSize;  // 8-bit mono PCM: one byte a sample
}

void PutDword(BYTE* at, DWORD value) {
  at[0] = (BYTE)value;
  at[1] = (BYTE)(value >> 8);
  at[2] = (BYTE)(value >> 16);
  at[3] = (BYTE)(value >> 24);
}

DWORD GetDword(const BYTE* at) {
  return (DWORD)at[0] | ((DWORD)at[1] << 8) | ((DWORD)at[2] << 16) | ((DWORD)at[3] << 24);
}

// The standard coefficient pairs of Microsoft ADPCM.
const short kAdpcmCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0},    {192, 64},
                                        {240, 0}, {460, -208}, {392, -232}};

UINT Seek(HMMIO file, LONG offset) {
  return mmioSeek(file, offset, SEEK_SET) == offset ? kVoiceOk : kVoiceSeekFailed;
}

UINT Write(HMMIO file, const void* bytes, LONG count) {
  return mmioWrite(file, (const char*)bytes, count) == count ? kVoiceOk : kVoiceWriteFailed;
}

UINT WriteTagAndSize(HMMIO file, FOURCC tag, DWORD size) {
  BYTE header[8];
  PutDword(header, tag);
  PutDword(header + 4, size);
  return Write(file, header, sizeof header);
}

// The file's length; leaves the position at 0. -1 when it cannot be told.
LONGLONG FileLength(HMMIO file) {
  LONG end = mmioSeek(file, 0, SEEK_END);
  if (end < 0 || mmioSeek(file, 0, SEEK_SET) != 0) return -1;
  return end;
}

// Reads the chunk header at offset `at`, when the file holds all eight bytes of it.
bool ReadChunkHeader(HMMIO file, LONGLONG at, LONGLONG fileLength, MMCKINFO* chunk) {
  if (at + 8 > fileLength) return false;
  BYTE header[8];
  if (mmioSeek(file, (LONG)at, SEEK_SET) != at) return false;
  if (mmioRead(file, (HPSTR)header, sizeof header) != (LONG)sizeof header) return false;
  chunk->ckid = GetDword(header);
  chunk->cksize = GetDword(header + 4);
  chunk->fccType = 0;
  chunk->dwDataOffset = (DWORD)(at + 8);
  chunk->dwFlags = 0;
  return true;
}

// Finds the RIFF chunk of form "WAVE" at the start of the file and leaves the
// position at its first sub-chunk.
UINT FindWaveForm(HMMIO file, LONGLONG fileLength, MMCKINFO* riff) {
  if (!ReadChunkHeader(file, 0, fileLength, riff) || riff->ckid != FOURCC_RIFF || fileLength < 12)
    return MMIOERR_CHUNKNOTFOUND;
  BYTE form[4];
  if (mmioRead(file, (HPSTR)form, sizeof form) != (LONG)sizeof form) return MMIOERR_CANNOTREAD;
  riff->fccType = GetDword(form);
  if (riff->fccType != mmioFOURCC('W', 'A', 'V', 'E')) return MMIOERR_CHUNKNOTFOUND;
  return kVoiceOk;
}

// Walks the sub-chunks of the WAVE form from offset `from` for `tag`, each header and step checked
// against the file's length (a chunk size can point anywhere), and leaves the
// position at the found chunk's data. The walk ends at the end of the file
// rather than at the RIFF size, which some writers leave wrong.
UINT FindSubChunk(HMMIO file, LONGLONG fileLength, FOURCC tag, MMCKINFO* chunk, LONGLONG from = 12) {
  LONGLONG at = from;
  while (ReadChunkHeader(file, at, fileLength, chunk)) {
    if (chunk->ckid == tag) return kVoiceOk;
    // Chunks start on even offsets; the pad byte after an odd size is skipped.
    at = (LONGLONG)chunk->dwDataOffset + chunk->cksize + (chunk->cksize & 1);
  }
  return MMIOERR_CHUNKNOTFOUND;
}

bool ChunkFits(const MMCKINFO& chunk, LONGLONG fileLength) {
  return (LONGLONG)chunk.dwDataOffset + chunk.cksize <= fileLength;
}

UINT FindData(HMMIO file, MMCKINFO* data) {
  LONGLONG fileLength = FileLength(file);
  if (fileLength < 0) return kVoiceSeekFailed;
  MMCKINFO riff;
  UINT result = FindWaveForm(file, fileLength, &riff);
  if (result != kVoiceOk) return result;
  result = FindSubChunk(file, fileLength, mmioFOURCC('d', 'a', 't', 'a'), data);
  if (result != kVoiceOk) return result;
  if (!ChunkFits(*data, fileLength)) return MMIOERR_CANNOTREAD;
  if (mmioSeek(file, (LONG)data->dwDataOffset, SEEK_SET) != (LONG)data->dwDataOffset)
    return kVoiceSeekFailed;
  return kVoiceOk;
}

// Reads the format chunk's record, the file positioned at its start: at least
// the 16 bytes every wave format shares, then the extra-byte count (0 when a
// plain 16-byte PCM chunk has none) and the extra bytes it claims, which must
// lie inside the chunk.
UINT ReadFormatRecord(HMMIO file, DWORD chunkSize, VoiceFormat* format) {
  if (chunkSize < 16) return kVoiceCannotReadFormat;
  // Only the record and its extra bytes are used: a longer chunk is read no further.
  const DWORD kLongestRecord = sizeof(WAVEFORMATEX) + 0xFFFF;
  DWORD readSize = chunkSize < kLongestRecord ? chunkSize : kLongestRecord;
  std::vector<BYTE> block;
  try {
    block.assign(readSize < sizeof(WAVEFORMATEX) ? sizeof(WAVEFORMATEX) : readSize, 0);
  } catch (const std::bad_alloc&) {
    return kVoiceNoMemory;
  }
  if (mmioRead(file, (HPSTR)block.data(), (LONG)readSize) != (LONG)readSize) return kVoiceCannotReadFormat;
  WAVEFORMATEX* wfx = reinterpret_cast<WAVEFORMATEX*>(block.data());
  if (readSize < sizeof(WAVEFORMATEX)) wfx->cbSize = 0;
  DWORD recordSize = sizeof(WAVEFORMATEX) + wfx->cbSize;
  if (recordSize > block.size()) return kVoiceCannotReadFormat;
  block.resize(recordSize);
  format->bytes.swap(block);
  return kVoiceOk;
}

}  // namespace

bool BuildWaveFormat(int formatCode, VoiceFormat* format) {
  // Every format is mono at 8,000 samples a second.
  static const struct {
    int code;
    DWORD bytesPerSecond;
    WORD blockAlign, bitsPerSample, extraBytes;
  } kFormats[] = {
      {kFormatPcm, 8000, 1, 8, 0},
      {kFormatAdpcm, 4096, 256, 4, 32},
      {kFormatGsm610, kGsmBytesPerSecond, kGsmBlockAlign, 0, 2},
  };
  for (const auto& row : kFormats) {
    if (row.code != formatCode) continue;
    format->bytes.assign(sizeof(WAVEFORMATEX) + row.extraBytes, 0);
    WAVEFORMATEX* wfx = format->get();
    wfx->wFormatTag = (WORD)row.code;
    wfx->nChannels = 1;
    wfx->nSamplesPerSec = 8000;
    wfx->nAvgBytesPerSec = row.bytesPerSecond;
    wfx->nBlockAlign = row.blockAlign;
    wfx->wBitsPerSample = row.bitsPerSample;
    wfx->cbSize = row.extraBytes;
    BYTE* extra = format->bytes.data() + sizeof(WAVEFORMATEX);
    if (formatCode == kFormatGsm610) {
      WORD samplesPerBlock = kGsmSamplesPerBlock;
      memcpy(extra, &samplesPerBlock, 2);
    } else if (formatCode == kFormatAdpcm) {
      // Samples per block, the coefficient count and the seven standard
      // coefficient pairs, without which no codec accepts the record.
      WORD samplesPerBlock = (256 - 7) * 2 + 2;
      WORD coefficientCount = 7;
      memcpy(extra, &samplesPerBlock, 2);
      memcpy(extra + 2, &coefficientCount, 2);
      memcpy(extra + 4, kAdpcmCoefficients, sizeof kAdpcmCoefficients);
    }
    return true;
  }
  return false;
}

MMRESULT OpenWaveIn(HWAVEIN* device, int formatCode, HWND window, UINT deviceId,
                    DWORD_PTR instance, DWORD flags) {
  VoiceFormat format;
  if (!BuildWaveFormat(formatCode, &format)) return WAVERR_BADFORMAT;
  return waveInOpen(device, deviceId, format.get(), (DWORD_PTR)window, instance, flags);
}

MMRESULT OpenWaveOut(HWAVEOUT* device, const VoiceFormat& format, HWND window, UINT deviceId,
                     DWORD_PTR instance, DWORD flags) {
  if (format.bytes.size() < sizeof(WAVEFORMATEX)) return WAVERR_BADFORMAT;
  VoiceFormat record = format;
  if (record.get()->wFormatTag == WAVE_FORMAT_GSM610) {
    record.bytes.resize(sizeof(WAVEFORMATEX) + 2);
    record.get()->cbSize = 2;
    WORD samplesPerBlock = kGsmSamplesPerBlock;
    memcpy(record.bytes.data() + sizeof(WAVEFORMATEX), &samplesPerBlock, 2);
  }
  return waveOutOpen(device, deviceId, record.get(), (DWORD_PTR)window, instance, flags);
}

UINT CreateVoiceFile(const char* path, int formatCode, VoiceFileWriter* writer) {
  *writer = VoiceFileWriter();
  if (path == nullptr || *path == '\0') return kVoiceNoFileName;
  FileLayout layout;
  VoiceFormat format;
  if (!LayoutOf(formatCode, &layout) || !BuildWaveFormat(formatCode, &format))
    return ERROR_INVALID_PARAMETER;

  if (!writer->replacing.Begin(path, "snv")) return GetLastError();

  HMMIO file = mmioOpenA(const_cast<char*>(writer->replacing.path()), nullptr,
                         MMIO_CREATE | MMIO_READWRITE | MMIO_EXCLUSIVE);
  if (file == nullptr) {
    UINT error = GetLastError();
    *writer = VoiceFileWriter();  // the temporary goes with it
    return error != 0 ? error : (UINT)kVoiceCannotOpen;
  }
  writer->file = file;

  MMCKINFO riff = {};
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  UINT result = mmioCreateChunk(file, &riff, MMIO_CREATERIFF);
  if (result == kVoiceOk) result = mmioAscend(file, &riff, 0);
  if (result == kVoiceOk) result = Seek(file, 12);
  if (result == kVoiceOk) result = WriteTagAndSize(file, mmioFOURCC('f', 'm', 't', ' '), layout.formatSize);
  if (result == kVoiceOk) result = Write(file, format.bytes.data(), (LONG)layout.formatSize);
  if (result == kVoiceOk) result = WriteTagAndSize(file, mmioFOURCC('f', 'a', 'c', 't'), 4);
  if (result == kVoiceOk) {
    BYTE samples[4] = {0, 0, 0, 0};
    result = Write(file, samples, sizeof samples);
  }
  if (result == kVoiceOk) result = WriteTagAndSize(file, mmioFOURCC('d', 'a', 't', 'a'), 0);
  if (result != kVoiceOk) DiscardVoiceFile(writer);
  return result;
}

UINT WriteVoiceData(VoiceFileWriter* writer, const void* data, DWORD size, int formatCode) {
  FileLayout layout;
  if (writer->file == nullptr || !LayoutOf(formatCode, &layout)) return ERROR_INVALID_PARAMETER;
  // The RIFF size and one mmioWrite call must both hold the whole data.
  if ((ULONGLONG)size + layout.dataStart > 0x7FFFFFFF) return kVoiceWriteFailed;
  HMMIO file = writer->file;
  UINT result = Seek(file, (LONG)layout.dataHeader);
  if (result == kVoiceOk) result = WriteTagAndSize(file, mmioFOURCC('d', 'a', 't', 'a'), size);
  if (result == kVoiceOk) result = Seek(file, (LONG)layout.factValue);
  if (result == kVoiceOk) {
    BYTE samples[4];
    PutDword(samples, SampleCount(formatCode, size));
    result = Write(file, samples, sizeof samples);
  }
  if (result == kVoiceOk) result = Seek(file, (LONG)layout.dataStart);
  if (result == kVoiceOk && size > 0) result = Write(file, data, (LONG)size);
  if (result == kVoiceOk) result = Seek(file, 0);
  if (result == kVoiceOk) result = WriteTagAndSize(file, FOURCC_RIFF, size + layout.riffOverhead);
  if (result == kVoiceOk) {
    BYTE form[4];
    PutDword(form, mmioFOURCC('W', 'A', 'V', 'E'));
    result = Write(file, form, sizeof form);
  }
  return result;
}

UINT CommitVoiceFile(VoiceFileWriter* writer) {
  if (writer->file == nullptr) return ERROR_INVALID_PARAMETER;
  UINT result = mmioClose(writer->file, 0);
  writer->file = nullptr;
  if (result == kVoiceOk && !writer->replacing.Commit(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    result = GetLastError();
  *writer = VoiceFileWriter();  // a temporary not put in place is deleted
  return result;
}

void DiscardVoiceFile(VoiceFileWriter* writer) {
  if (writer->file != nullptr) mmioClose(writer->file, 0);
  *writer = VoiceFileWriter();  // deletes the temporary
}

UINT OpenVoiceFile(const char* path, DWORD mode, HMMIO* fileOut, VoiceFormat* format) {
  *fileOut = nullptr;
  if (path == nullptr || *path == '\0') return kVoiceNoFileName;
  char name[MAX_PATH];
  if (strlen(path) >= sizeof name) return kVoiceCannotOpen;
  strcpy(name, path);
  HMMIO file = mmioOpenA(name, nullptr, mode);
  if (file == nullptr) return kVoiceCannotOpen;

  UINT result = mmioSetBuffer(file, nullptr, kReadBufferSize, 0);
  LONGLONG fileLength = result == kVoiceOk ? FileLength(file) : 0;
  if (result == kVoiceOk && fileLength < 0) result = kVoiceSeekFailed;
  MMCKINFO riff, chunk;
  if (result == kVoiceOk) result = FindWaveForm(file, fileLength, &riff);
  if (result == kVoiceOk) result = FindSubChunk(file, fileLength, mmioFOURCC('f', 'm', 't', ' '), &chunk);
  if (result == kVoiceOk && !ChunkFits(chunk, fileLength)) result = kVoiceCannotReadFormat;
  if (result == kVoiceOk) result = ReadFormatRecord(file, chunk.cksize, format);
  if (result != kVoiceOk) {
    mmioClose(file, 0);
    return result;
  }
  *fileOut = file;
  return kVoiceOk;
}

DWORD GetVoiceDataSize(HMMIO file, UINT* result) {
  MMCKINFO data;
  *result = FindData(file, &data);
  return *result == kVoiceOk ? data.cksize : 0;
}

UINT SeekToVoiceData(HMMIO file) {
  MMCKINFO data;
  return FindData(file, &data);
}

bool IsWaveFile(const char* path) {
  if (path == nullptr || *path == '\0') return false;
  char name[MAX_PATH];
  if (strlen(path) >= sizeof name) return false;
  strcpy(name, path);
  HMMIO file = mmioOpenA(name, nullptr, MMIO_READ | MMIO_DENYNONE);
  if (file == nullptr) return false;
  LONGLONG fileLength = FileLength(file);
  MMCKINFO riff, format, data;
  // The data chunk is looked for after the format chunk, as a reader that
  // descends into "fmt " and ascends out of it before it looks for "data" finds it.
  bool isWave = fileLength >= 0 && FindWaveForm(file, fileLength, &riff) == kVoiceOk &&
                FindSubChunk(file, fileLength, mmioFOURCC('f', 'm', 't', ' '), &format) == kVoiceOk &&
                ChunkFits(format, fileLength) &&
                FindSubChunk(file, fileLength, mmioFOURCC('d', 'a', 't', 'a'), &data,
                             (LONGLONG)format.dwDataOffset + format.cksize + (format.cksize & 1)) == kVoiceOk;
  mmioClose(file, 0);
  return isWave;
}

}  // namespace sonvel
