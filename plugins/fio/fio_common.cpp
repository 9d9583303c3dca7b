/*
 * Gives a plug-in its file access, progress reports, row memory and palette building, and answers
 * the exported calls that do not depend on the image format. Common() holds one shared state: the
 * read and write helpers note failures there, and fioGetError hands that note to the host.
 * Progress runs from ProgressBegin through ProgressStep to ProgressEnd, with the callback set
 * beforehand by fioSetWaitingCallback. What is particular to a plug-in, such as its accepted
 * subformats, comes from kPluginTraits.
 */
#include "fio_common.h"

#include <string.h>

namespace fio {

CommonState& Common() {
  static CommonState state;
  return state;
}

void ProgressBegin(int first, int last) {
  CommonState& state = Common();
  state.progressFirst = first;
  state.progressLast = last;
  if (state.waitingCallback) state.waitingCallback(first, last, first);
}

// False means the host's callback answered non-zero and wants the job stopped; without a callback
// the job goes on.
bool ProgressStep(int current) {
  CommonState& state = Common();
  if (!state.waitingCallback) return true;
  return state.waitingCallback(state.progressFirst, state.progressLast, current) == 0;
}

// Reports the last value even when the job failed, then drops the callback, so the host has to set
// it again before the next job.
void ProgressEnd() {
  CommonState& state = Common();
  if (state.waitingCallback)
    state.waitingCallback(state.progressFirst, state.progressLast, state.progressLast);
  state.waitingCallback = nullptr;
}

// Reading nothing at the end of the file counts as a failure. A short but non-empty read notes no
// error here; ReadExact still turns it into false.
DWORD ReadBlock(HANDLE file, void* buffer, DWORD count) {
  DWORD done = 0;
  if (!ReadFile(file, buffer, count, &done, nullptr) || (done == 0 && count != 0)) {
    Common().internalError = kFioReadFailed;
    return done;
  }
  return done;
}

// A disk that fills can take part of a write and answer success: any count
// short of the one asked for is a failed write.
DWORD WriteBlock(HANDLE file, const void* buffer, DWORD count) {
  DWORD done = 0;
  if (!WriteFile(file, buffer, count, &done, nullptr) || done != count)
    Common().internalError = kFioWriteFailed;
  return done;
}

bool ReadExact(HANDLE file, void* buffer, DWORD count) {
  if (count == 0) return true;
  return ReadBlock(file, buffer, count) == count;
}

bool WriteExact(HANDLE file, const void* buffer, DWORD count) {
  if (count == 0) return true;
  return WriteBlock(file, buffer, count) == count;
}

LONG SeekFile(HANDLE file, LONG distance, DWORD method) {
  DWORD position = SetFilePointer(file, distance, nullptr, method);
  // 0xFFFFFFFF can also be the low half of a valid position, so the last error decides.
  if (position == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return -1;
  return static_cast<LONG>(position);
}

bool IsNoFile(HANDLE file) { return file == INVALID_HANDLE_VALUE; }

// A skip equal to the available size passes with a capacity of 0; 1000 bytes with a skip of 40
// leave 960.
bool MemoryRows::Open(const FioImageData& image, int skip, bool memoryMode) {
  if (skip < 0) return false;
  size_t available = 0;
  uint8_t* start = nullptr;
  if (memoryMode) {
    start = lock_.Lock(image.memory);
    available = lock_.size();
  } else {
    start = static_cast<uint8_t*>(image.buffer);
    available = image.size;
  }
  if (!start || available < static_cast<size_t>(skip)) return false;
  rows_ = start + skip;
  capacity_ = available - skip;
  return true;
}

HPALETTE CreatePaletteFrom(const uint8_t* entries, int count, int entryBytes, int redAt,
                           int greenAt, int blueAt) {
  if (count <= 0) return nullptr;
  suite::OwnedLockedGlobal block(8 + 4 * static_cast<size_t>(count));
  if (!block) return nullptr;
  auto* logical = reinterpret_cast<LOGPALETTE*>(block.get());
  logical->palVersion = 0x300;
  logical->palNumEntries = static_cast<WORD>(count);
  for (int i = 0; i < count; ++i) {
    const uint8_t* entry = entries + i * entryBytes;
    logical->palPalEntry[i].peRed = entry[redAt];
    logical->palPalEntry[i].peGreen = entry[greenAt];
    logical->palPalEntry[i].peBlue = entry[blueAt];
    logical->palPalEntry[i].peFlags = 0;
  }
  return CreatePalette(logical);
}

}  // namespace fio

using fio::Common;
using fio::kPluginTraits;

// The entries both plug-ins share word for word.
extern "C" {

FioWaitingCallback WINAPI fioSetWaitingCallback(FioWaitingCallback callback) {
  Common().waitingCallback = callback;
  return callback;
}

int WINAPI fioSetSubformat(int subformat) {
  for (int i = 0; i < kPluginTraits.acceptedCount; ++i) {
    if (kPluginTraits.acceptedSubformats[i] == subformat) {
      Common().subformat = subformat;
      Common().subformatSet = true;
      return 1;
    }
  }
  Common().lastErrorCode = kFioUnknownSubformat;
  return 0;
}

int WINAPI fioGetSubformat(int) {
  return Common().subformatSet ? Common().subformat : kPluginTraits.initialSubformat;
}

int WINAPI fioGetCap(FioCapability* capability) {
  if (capability) memcpy(capability, &kPluginTraits.capability, sizeof(FioCapability));
  return 1;
}

// Only negative codes reach the host; anything else is reported as 0.
int WINAPI fioGetErrorCode() { return Common().lastErrorCode < 0 ? Common().lastErrorCode : 0; }

int WINAPI fioGetError() { return Common().internalError; }

int WINAPI fioSetReadOption(int) { return 0; }

}  // extern "C"
