// Fuzz target for an image file plug-in, whichever it is: the DLL named by
// --arg=<path> is loaded and bound by export name as the hosts do, and each
// input goes through every reading entry it has (header check by path, header,
// palette, pixels in buffer and memory modes with and without a skip, row
// decoding), into targets that end at a guard page. Seeds are the files of the
// --seeds folder.
#include <windows.h>

#include <cstdio>
#include <string>

#include "fio/fio_api.h"
#include "fuzzkit.h"

namespace {

struct Plugin {
  HMODULE module = nullptr;
  FioIsCorrectHeaderProc isCorrectHeader = nullptr;
  FioReadHeaderProc readHeader = nullptr;
  FioReadHeaderExtProc readHeaderExt = nullptr;
  FioReadPaletteProc readPalette = nullptr;
  FioReadImgProc readImg = nullptr;
  FioReadDIBImgProc readDIBImg = nullptr;
  FioReadDIBImgExtProc readDIBImgExt = nullptr;
  FioDecodeImgProc decodeImg = nullptr;
  FioSetWaitingCallbackProc setCallback = nullptr;

  template <typename T>
  void Bind(T* entry, const char* name) {
    *entry = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  }
  bool Load(const std::string& path) {
    module = LoadLibraryA(path.c_str());
    if (!module) return false;
    Bind(&isCorrectHeader, "fioIsCorrectHeader");
    Bind(&readHeader, "fioReadHeader");
    Bind(&readHeaderExt, "fioReadHeaderExt");
    Bind(&readPalette, "fioReadPalette");
    Bind(&readImg, "fioReadImg");
    Bind(&readDIBImg, "fioReadDIBImg");
    Bind(&readDIBImgExt, "fioReadDIBImgExt");
    Bind(&decodeImg, "fioDecodeImg");
    Bind(&setCallback, "fioSetWaitingCallback");
    return readHeader != nullptr;
  }
};
Plugin plugin;

int WINAPI Progress(int, int, int) { return 0; }
int WINAPI Row(void* row, INT_PTR, int, int) {
  // The first byte of every row handed over must be readable.
  volatile uint8_t first = *static_cast<uint8_t*>(row);
  (void)first;
  return 0;
}

// An open file as the hosts pass it: OpenFile's number widened to a handle.
class HostFile {
 public:
  explicit HostFile(const std::string& path) {
    OFSTRUCT of = {};
    of.cBytes = sizeof of;
    handle_ = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(OpenFile(path.c_str(), &of, OF_READ)));
  }
  ~HostFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Rewind() const { SetFilePointer(handle_, 0, nullptr, FILE_BEGIN); }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

const size_t kLargest = 64 << 20;  // bigger pictures are not worth a case

// Reads the header, then the pixels with one of the reading entries.
void ReadPicture(const HostFile& file, fuzz::Rng& rng) {
  FioImageInfo info = {};
  file.Rewind();
  int wantPalette = static_cast<int>(rng.Below(2));
  int header = plugin.readHeaderExt && rng.OneIn(4) ? plugin.readHeaderExt(file.get(), &info, wantPalette, 0, 0)
                                                     : plugin.readHeader(file.get(), &info, wantPalette);
  if (info.palette) DeleteObject(info.palette);
  if (!header) return;
  fuzz::Count("headers read");
  size_t need = static_cast<size_t>(info.bytesPerLine) * info.height;
  size_t size = need;
  switch (rng.Below(6)) {
    case 0:  // too small by a little or by much: the reader must refuse or stop in time
      size = need > 0 ? rng.Below(need) : 0;
      break;
    case 1:
      size = need + rng.Below(64);
      break;
    default:
      break;
  }
  int skip = rng.OneIn(5) ? static_cast<int>(rng.Below(64)) : 0;
  size += skip;
  if (size > kLargest) return;

  FioImageData data = {};
  data.size = static_cast<uint32_t>(size);
  if (rng.OneIn(5)) {
    // Memory mode: a global block the plug-in locks (its end is checked by its size).
    data.mode = kFioModeMemory;
    data.memory = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (!data.memory) return;
  } else {
    data.mode = kFioModeBuffer;
  }
  fuzz::GuardedBlock target(size);
  data.buffer = target.data();
  // One of the pixel entries the plug-in has; the plain one takes no skip.
  int pixels = 0;
  int entries[3];
  int count = 0;
  if (plugin.readImg && skip == 0) entries[count++] = 0;
  if (plugin.readDIBImg) entries[count++] = 1;
  if (plugin.readDIBImgExt) entries[count++] = 2;
  if (count == 0) {
    if (data.memory) GlobalFree(data.memory);
    return;
  }
  switch (entries[rng.Below(count)]) {
    case 0:
      pixels = plugin.readImg(file.get(), &data);
      break;
    case 1:
      pixels = plugin.readDIBImg(file.get(), &data, skip);
      break;
    default:
      pixels = plugin.readDIBImgExt(file.get(), &data, skip, 0, 0);
      break;
  }
  if (pixels) fuzz::Count(size - skip >= need ? "pictures read" : "pictures read into a short target");
  if (data.memory) GlobalFree(data.memory);
}

void RunCase(const std::string& input, fuzz::Rng& rng) {
  std::string path = fuzz::WorkFolder() + "\\case.img";
  if (!fuzz::WriteInput(path, input)) return;
  if (plugin.isCorrectHeader) plugin.isCorrectHeader(path.c_str());
  HostFile file(path);
  if (!file.ok()) return;
  ReadPicture(file, rng);
  if (rng.OneIn(3)) ReadPicture(file, rng);
  if (plugin.readPalette) {
    file.Rewind();
    HPALETTE palette = plugin.readPalette(file.get());
    if (palette) DeleteObject(palette);
  }
  if (plugin.decodeImg && rng.OneIn(2)) {
    file.Rewind();
    plugin.decodeImg(file.get(), 0, 0, Row, 0, 0);
  }
}

}  // namespace

int main() {
  fuzz::Target target;
  target.name = "plugin";
  target.seeds = [] {
    if (!plugin.Load(fuzz::Arg())) {
      fprintf(stderr, "fuzz_plugin: cannot load %s as a plug-in\n", fuzz::Arg().c_str());
      ExitProcess(2);
    }
    if (plugin.setCallback) plugin.setCallback(Progress);
    return fuzz::ReadSeedFiles(fuzz::SeedFolder(), "*");
  };
  target.run = RunCase;
  target.maxSize = 4 << 20;
  return fuzz::Main(target);
}
