// The layer both image file plug-ins share: progress reporting through the
// host's callback, the error state, the subformat and capability queries, file
// routines over the host's open handle and the pixel block of a transfer.
#pragma once
#include <windows.h>

#include <stddef.h>
#include <stdint.h>

#include "fio/fio_api.h"
#include "suite/win32_kit.h"

namespace fio {

// What tells one plug-in from the other in the common entries.
struct PluginTraits {
  int initialSubformat;
  const int* acceptedSubformats;
  int acceptedCount;
  FioCapability capability;
};

// Defined once by each plug-in.
extern const PluginTraits kPluginTraits;

// State of the common layer, one set per loaded library.
struct CommonState {
  FioWaitingCallback waitingCallback = nullptr;
  int progressFirst = 0;
  int progressLast = 0;
  int lastErrorCode = 0;
  int internalError = kFioNoError;
  bool subformatSet = false;
  int subformat = 0;
};
CommonState& Common();

// Progress protocol: Begin calls (first, last, first); Step answers true to go on;
// End calls (first, last, last) and forgets the callback, which serves one operation.
void ProgressBegin(int first, int last);
bool ProgressStep(int current);
void ProgressEnd();

// File routines over the host's handle. ReadBlock and WriteBlock return the bytes
// moved; ReadBlock records kFioReadFailed when the call fails or reads nothing,
// WriteBlock kFioWriteFailed when the call fails or writes fewer bytes than asked.
DWORD ReadBlock(HANDLE file, void* buffer, DWORD count);
DWORD WriteBlock(HANDLE file, const void* buffer, DWORD count);
bool ReadExact(HANDLE file, void* buffer, DWORD count);
bool WriteExact(HANDLE file, const void* buffer, DWORD count);
LONG SeekFile(HANDLE file, LONG distance, DWORD method);  // -1 on failure
bool IsNoFile(HANDLE file);

// Little-endian fields of the file formats.
inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t Get32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

// A skip count travels in the low 16 bits of its slot, as a signed number.
inline int ShortArg(int value) { return static_cast<int16_t>(value & 0xFFFF); }

// The rows of a transfer in memory (mode 1 locked block, or the caller's buffer),
// with the number of bytes that may be touched from `rows` on.
class MemoryRows {
 public:
  // Mode 1: bounded by the block's own size; buffer mode: by `size`.
  bool Open(const FioImageData& image, int skip, bool memoryMode);
  uint8_t* rows() const { return rows_; }
  size_t capacity() const { return capacity_; }

 private:
  suite::LockedGlobal lock_;
  uint8_t* rows_ = nullptr;
  size_t capacity_ = 0;
};

// Builds a logical palette from red, green, blue triples (stride 3 or 4, with the
// order given); 0 for no entries or when the memory cannot be had.
HPALETTE CreatePaletteFrom(const uint8_t* entries, int count, int entryBytes, int redAt,
                           int greenAt, int blueAt);

}  // namespace fio
