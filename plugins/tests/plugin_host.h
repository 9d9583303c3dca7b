// What the plug-in tests share: a plug-in loaded by file name from the installed
// suite and bound by export name, as the composer and the launcher do it; image
// files opened the way hosts open them; progress calls recorded.
#pragma once
#include <windows.h>

#include <stdint.h>

#include <initializer_list>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "fio/fio_api.h"
#include "testkit.h"

namespace plugintest {

// Loads a plug-in module, binds its exports to typed pointers and drives them through files,
// memory and callbacks that the test controls. PluginLibrary owns the module, so it must outlive
// any PluginEntries bound from it. ReadIntoGuarded joins the pieces: a HostFile goes to the header
// entry, then to the pixel entry, which writes into a GuardedBuffer. RecordProgress has no user
// argument, so it works through two process-wide statics, ProgressCalls and StopAt, which tests
// set before a read or save. The remaining helpers turn bytes, palettes and .expect files into
// strings that compare easily.
class PluginLibrary {
 public:
  // From the installed suite.
  explicit PluginLibrary(const char* fileName)
      : PluginLibrary(testkit::InstallDir(), fileName) {}
  PluginLibrary(const std::string& folder, const char* fileName) {
    // A failed load leaves module_ null. Raw then answers null for each name and the destructor
    // frees nothing, so a test checks module() before calling an entry.
    module_ = LoadLibraryA(testkit::JoinPath(folder, fileName).c_str());
  }
  ~PluginLibrary() {
    if (module_) FreeLibrary(module_);
  }
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;
  HMODULE module() const { return module_; }
  FARPROC Raw(const char* name) const { return module_ ? GetProcAddress(module_, name) : nullptr; }
  template <typename T>
  T Get(const char* name) const {
    // The cast is unchecked: T must match the export's real signature and calling convention. A
    // missing export comes back as a null pointer of type T.
    return reinterpret_cast<T>(Raw(name));
  }

 private:
  HMODULE module_ = nullptr;
};

// Export names both plug-ins have.
inline const char* const kCommonExports[] = {
    "fioReadPalette",    "fioReadHeader",     "fioReadImg",       "fioSavePalette",
    "fioSaveHeader",     "fioSaveImg",        "fioSaveData",      "fioIsCorrectHeader",
    "fioNeedSaveOption", "fioNeedReadOption", "fioSetSaveOption", "fioSetReadOption",
    "_fioGetError@0",    "fioReadDIBImg",     "fioSaveDIBImg",    "fioSetWaitingCallback",
    "fioSetSubformat",   "fioGetSubformat",   "fioGetCap",        "fioGetErrorCode",
    "fioReadDIBImgExt",  "fioSaveDIBImgExt",  "fioReadHeaderExt", "fioSaveHeaderExt",
};

// The entries both plug-ins have, bound by name.
struct PluginEntries {
  // Binding happens once, here, so lib must already be loaded. A class holding both needs the
  // library as an earlier base or member.
  explicit PluginEntries(const PluginLibrary& lib)
      : readHeader(lib.Get<FioReadHeaderProc>("fioReadHeader")),
        readHeaderExt(lib.Get<FioReadHeaderExtProc>("fioReadHeaderExt")),
        readPalette(lib.Get<FioReadPaletteProc>("fioReadPalette")),
        readImg(lib.Get<FioReadImgProc>("fioReadImg")),
        readDIBImg(lib.Get<FioReadDIBImgProc>("fioReadDIBImg")),
        readDIBImgExt(lib.Get<FioReadDIBImgExtProc>("fioReadDIBImgExt")),
        setCallback(lib.Get<FioSetWaitingCallbackProc>("fioSetWaitingCallback")),
        saveHeader(lib.Get<FioSaveHeaderProc>("fioSaveHeader")),
        saveImg(lib.Get<FioSaveImgProc>("fioSaveImg")),
        setSaveOption(lib.Get<FioIntArgProc>("fioSetSaveOption")),
        getError(lib.Get<FioNoArgProc>("_fioGetError@0")),
        getErrorCode(lib.Get<FioNoArgProc>("fioGetErrorCode")),
        setSubformat(lib.Get<FioIntArgProc>("fioSetSubformat")),
        getSubformat(lib.Get<FioIntArgProc>("fioGetSubformat")),
        getCap(lib.Get<FioGetCapProc>("fioGetCap")) {}
  FioReadHeaderProc readHeader;
  FioReadHeaderExtProc readHeaderExt;
  FioReadPaletteProc readPalette;
  FioReadImgProc readImg;
  FioReadDIBImgProc readDIBImg;
  FioReadDIBImgExtProc readDIBImgExt;
  FioSetWaitingCallbackProc setCallback;
  FioSaveHeaderProc saveHeader;
  FioSaveImgProc saveImg;
  FioIntArgProc setSaveOption;
  FioNoArgProc getError;
  FioNoArgProc getErrorCode;
  FioIntArgProc setSubformat;
  FioIntArgProc getSubformat;
  FioGetCapProc getCap;
};

// An open file as a host passes it: OpenFile's number widened to a handle.
class HostFile {
 public:
  HostFile(const std::string& path, UINT style) {
    OFSTRUCT of = {};
    of.cBytes = sizeof of;
    HFILE number = OpenFile(path.c_str(), &of, style);
    // OpenFile reports failure as the int -1. Going through the signed INT_PTR extends the sign,
    // so in a 64-bit build it still equals INVALID_HANDLE_VALUE, which ok() and the destructor
    // test for.
    handle_ = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(number));
  }
  ~HostFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  HANDLE get() const { return handle_; }
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  // A move of zero bytes from the current position changes nothing and returns the offset, here
  // its low 32 bits.
  DWORD Position() const { return SetFilePointer(handle_, 0, nullptr, FILE_CURRENT); }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

inline std::string WriteTemp(const std::string& name, const std::string& bytes) {
  std::string path = testkit::JoinPath(testkit::TestOut(), name);
  testkit::WriteFile(path, bytes);
  return path;
}

// Progress calls of the running test, in order.
using ProgressCall = std::tuple<int, int, int>;
// The static inside an inline function is one vector for the whole program. It keeps its calls
// until a test clears it.
inline std::vector<ProgressCall>& ProgressCalls() {
  static std::vector<ProgressCall> calls;
  return calls;
}
inline int& StopAt() {  // answer 1 from the step with this current value; -1 never
  static int stopAt = -1;
  return stopAt;
}
// WINAPI is part of the callback's type; in a 32-bit build another convention would unbalance the
// stack.
inline int WINAPI RecordProgress(int first, int last, int current) {
  // Recorded before answering, so the call that asks for the stop is in the list too. Only an
  // exact match answers 1: with StopAt() at 2, a later call with current 4 gets 0.
  ProgressCalls().emplace_back(first, last, current);
  return current == StopAt() ? 1 : 0;
}

// A target buffer with guard bytes on both sides.
class GuardedBuffer {
 public:
  static constexpr size_t kGuard = 64;
  static constexpr uint8_t kGuardByte = 0xA5;
  explicit GuardedBuffer(size_t size, uint8_t fill = 0)
      : bytes_(size + 2 * kGuard, kGuardByte), size_(size) {
    // Everything starts as guard bytes, then the middle is overwritten. For size 8 that is 136
    // bytes: guard 0 to 63, target 64 to 71, guard 72 to 135.
    std::fill(bytes_.begin() + kGuard, bytes_.begin() + kGuard + size, fill);
  }
  uint8_t* data() { return bytes_.data() + kGuard; }
  size_t size() const { return size_; }
  bool GuardsIntact() const {
    // One index walks both guards, so a changed byte up to 64 bytes before or after the target is
    // noticed.
    for (size_t i = 0; i < kGuard; ++i)
      if (bytes_[i] != kGuardByte || bytes_[kGuard + size_ + i] != kGuardByte) return false;
    return true;
  }
  std::string Contents() const {
    return std::string(reinterpret_cast<const char*>(bytes_.data() + kGuard), size_);
  }

 private:
  std::vector<uint8_t> bytes_;
  size_t size_;
};

// A fixture's <name>.expect: one "key value" a line.
inline std::map<std::string, std::string> ReadExpect(const std::string& path) {
  std::map<std::string, std::string> fields;
  std::string text = testkit::ReadFile(path);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // The last line may lack its newline; it then ends with the text.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    size_t space = line.find(' ');
    // Splits at the first space, so a value may contain more of them. Lines without a space are
    // skipped, and a repeated key keeps its last value.
    if (space != std::string::npos) fields[line.substr(0, space)] = line.substr(space + 1);
    at = end + 1;
  }
  return fields;
}

// Names of the fixtures in a folder that have a <name>.expect.
inline std::vector<std::string> ExpectNames(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(testkit::JoinPath(folder, "*.expect").c_str(), &found);
  // No match or no such folder gives an empty list, so a loop over it would pass without testing
  // anything unless the caller checks the count.
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = found.cFileName;
    // Seven is the length of ".expect": "tga_mapped.expect" has 17 characters and gives the 10 of
    // "tga_mapped".
    names.push_back(name.substr(0, name.size() - 7));
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

inline std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // Unsigned, because a negative char would shift to a negative index. 0xC8 gives "c8".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

inline std::string FromHex(const std::string& hex) {
  std::string out;
  // The bound i + 1 keeps to whole pairs: a lone last digit is dropped, and an empty string gives
  // an empty result.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

inline std::string PaletteHex(HPALETTE palette) {
  if (!palette) return "";
  WORD count = 0;
  // For a palette GetObject delivers just its entry count, as a WORD.
  GetObjectA(palette, sizeof count, &count);
  std::vector<PALETTEENTRY> entries(count);
  GetPaletteEntries(palette, 0, count, entries.data());
  std::string bytes;
  for (const PALETTEENTRY& e : entries) {
    // peFlags is left out, so each entry becomes three bytes, or six hex digits, in RGB order.
    bytes += static_cast<char>(e.peRed);
    bytes += static_cast<char>(e.peGreen);
    bytes += static_cast<char>(e.peBlue);
  }
  return Hex(bytes);
}

// A file read through the header and pixel entries into a guarded buffer (mode 3).
struct ReadOutcome {
  int header = 0;
  int pixels = 0;
  // True from the start, because a refused header returns before there is a buffer to check.
  bool guardsIntact = true;
  std::string rows;
  FioImageInfo info{};
};

inline ReadOutcome ReadIntoGuarded(const PluginEntries& plugin, const std::string& path,
                                   size_t size, uint8_t fill = 0, int wantPalette = 0) {
  ReadOutcome out;
  HostFile file(path, OF_READ);
  out.header = plugin.readHeader(file.get(), &out.info, wantPalette);
  // The palette is freed here, yet info.palette keeps the old handle value; callers must not use
  // it.
  if (out.info.palette && out.header) DeleteObject(out.info.palette);
  if (!out.header) return out;
  // The size comes from the caller and not from the header just read, so a test can offer a target
  // smaller than the picture.
  GuardedBuffer target(size, fill);
  FioImageData data{};
  data.size = static_cast<uint32_t>(size);
  data.mode = kFioModeBuffer;
  data.buffer = target.data();
  // No seek in between: the pixel entry gets the file where the header entry left it.
  out.pixels = plugin.readImg(file.get(), &data);
  out.guardsIntact = target.GuardsIntact();
  out.rows = target.Contents();
  return out;
}

}  // namespace plugintest
