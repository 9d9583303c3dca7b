// The scripted plug-in: see fakecodec.h.
#include "fakecodec.h"

#include <cstring>

namespace {
// Answers codec calls from one script record and notes the arguments there, so a test sets the
// answers before the host runs and reads the counts afterwards. Image bytes follow a fixed pattern
// and saves write fixed text, whatever the file holds. A callback, once set, lasts until pixels
// have been read or saved.
FakeCodecScript script = {};
FioWaitingCallback callback = nullptr;
}  // namespace

extern "C" {

__declspec(dllexport) FakeCodecScript* WINAPI fakeScript() { return &script; }

__declspec(dllexport) int WINAPI fioReadHeader(HANDLE, FioImageInfo* info, int) {
  ++script.headerReads;
  *info = script.header;
  info->palette = nullptr;
  return script.headerAnswer;
}

__declspec(dllexport) FioWaitingCallback WINAPI fioSetWaitingCallback(FioWaitingCallback next) {
  callback = next;
  return next;
}

__declspec(dllexport) int WINAPI fioReadDIBImg(HANDLE, FioImageData* image, int) {
  ++script.pixelReads;
  script.readSize = image->size;
  script.readBlockSize = GlobalSize(image->memory);
  // The pattern written below is i * 7 cut to eight bits: byte 36 holds 252, byte 37 holds 3.
  auto* bytes = static_cast<uint8_t*>(GlobalLock(image->memory));
  if (!bytes) return 0;
  // Fills exactly the count it was told, as a real plug-in does.
  for (uint32_t i = 0; i < image->size; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  GlobalUnlock(image->memory);
  if (callback) {
    // Both ends count: 8 steps make 9 calls, and 0 steps still make one.
    for (int step = 0; step <= script.progressSteps; ++step) {
      ++script.progressCalls;
      if (callback(0, script.progressSteps, step) != 0) ++script.nonZeroAnswers;
    }
  }
  // Dropped here so that a later read without progress does not call this one's callback.
  callback = nullptr;
  return 1;
}

__declspec(dllexport) int WINAPI fioSaveHeader(HANDLE file, const FioImageInfo* info, int withPalette, int subformat) {
  script.savedHeader = *info;
  script.savedWithPalette = withPalette;
  script.savedSubformat = subformat;
  DWORD written = 0;
  WriteFile(file, "FAKE", 4, &written, nullptr);
  return script.saveHeaderAnswer;
}

__declspec(dllexport) int WINAPI fioSavePalette(HANDLE, HPALETTE) { return 1; }

__declspec(dllexport) int WINAPI fioSaveImg(HANDLE file, const FioImageData* image) {
  script.savedSize = image->size;
  std::memset(script.savedStart, 0, sizeof script.savedStart);
  if (const auto* bytes = static_cast<const uint8_t*>(GlobalLock(image->memory))) {
    // Keeps at most 32 bytes; a shorter image leaves the zeros set above behind it.
    std::memcpy(script.savedStart, bytes, image->size < sizeof script.savedStart ? image->size : sizeof script.savedStart);
    GlobalUnlock(image->memory);
  }
  DWORD written = 0;
  WriteFile(file, "DATA", 4, &written, nullptr);
  callback = nullptr;
  return script.saveImgAnswer;
}

}  // extern "C"
