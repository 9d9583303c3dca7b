// The recorder's wave formats, its wave devices and its voice files: RIFF WAVE
// files written in two steps (header while the recording starts, data when it
// ends) and read back for playback, all through the multimedia file I/O.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <string>
#include <vector>

#include "suite/win32_kit.h"

namespace sonvel {

// Format codes: the value is the format tag of the record they stand for.
enum : int {
  kFormatPcm = 1,
  kFormatAdpcm = 2,
  kFormatGsm610 = 49,
};

// GSM 6.10 at 8 kHz: 65-byte blocks of 320 samples, 1,625 bytes a second.
constexpr DWORD kGsmBlockAlign = 65;
constexpr DWORD kGsmSamplesPerBlock = 320;
constexpr DWORD kGsmBytesPerSecond = 1625;
// Three minutes of GSM 6.10: the most one recording holds.
constexpr DWORD kRecordCapacity = 292500;
// The reader's I/O buffer.
constexpr LONG kReadBufferSize = 19264;

// Result codes of the file routines; anything else is a multimedia file I/O
// error code or the system's last error.
enum : UINT {
  kVoiceOk = 0,
  kVoiceCannotOpen = 1000,
  kVoiceCannotReadFormat = 1001,
  kVoiceSeekFailed = 1002,
  kVoiceWriteFailed = 1004,
  kVoiceNoMemory = 1005,
  kVoiceNoFileName = 1006,
};

// A format record as a voice file holds it: the 18 bytes of WAVEFORMATEX
// followed by the cbSize extra bytes its format chunk carries.
struct VoiceFormat {
  std::vector<BYTE> bytes;
  const WAVEFORMATEX* get() const { return reinterpret_cast<const WAVEFORMATEX*>(bytes.data()); }
  WAVEFORMATEX* get() { return reinterpret_cast<WAVEFORMATEX*>(bytes.data()); }
};

// The record a format code stands for (codes 1, 2 and 49); false for any other.
bool BuildWaveFormat(int formatCode, VoiceFormat* format);

// Opens the wave input device with format `formatCode`. Any code but 1, 2 and
// 49 gives WAVERR_BADFORMAT and opens nothing.
MMRESULT OpenWaveIn(HWAVEIN* device, int formatCode, HWND window, UINT deviceId,
                    DWORD_PTR instance, DWORD flags);
// Opens the wave output device with a file's format; a GSM 6.10 record is
// completed with its samples per block first.
MMRESULT OpenWaveOut(HWAVEOUT* device, const VoiceFormat& format, HWND window, UINT deviceId,
                     DWORD_PTR instance, DWORD flags);

// A voice file being written. The header and data go to a temporary file beside
// the voice file, which replaces the voice file only once it is complete, so a
// failed recording never leaves a half-written file where the old one was.
struct VoiceFileWriter {
  HMMIO file = nullptr;
  suite::ReplacingFile replacing;  // the new file beside the voice file
};

// Creates the voice file for format 1 or 49 and writes its header (an empty
// data chunk); the file stays open for WriteVoiceData.
UINT CreateVoiceFile(const char* path, int formatCode, VoiceFileWriter* writer);
// Writes the data, its size and the sample count into the open file.
UINT WriteVoiceData(VoiceFileWriter* writer, const void* data, DWORD size, int formatCode);
// Closes the file and puts it in place of the voice file.
UINT CommitVoiceFile(VoiceFileWriter* writer);
// Closes the file and removes it; the voice file stays as it was.
void DiscardVoiceFile(VoiceFileWriter* writer);

// Opens a voice file for playback (mode: MMIO_READ or MMIO_READWRITE) and reads
// its format; on failure *file is null and the file closed.
UINT OpenVoiceFile(const char* path, DWORD mode, HMMIO* file, VoiceFormat* format);
// The size of the "data" chunk; 0 with *result set when it cannot be found or
// runs past the end of the file (MMIOERR_CHUNKNOTFOUND, MMIOERR_CANNOTREAD).
DWORD GetVoiceDataSize(HMMIO file, UINT* result);
// Positions the file at the first data byte.
UINT SeekToVoiceData(HMMIO file);

// True when the file is a RIFF WAVE file with a format chunk and a data chunk.
bool IsWaveFile(const char* path);

}  // namespace sonvel
