/*
 * Runs a target's cases one after another in one process and writes down what goes wrong. Main
 * reads the options into settings, builds each input with MakeInput and MutateOnce, and publishes
 * it in current before calling the target. OnFault, Watchdog and Report all go through
 * WriteFinding, which reads current, so a case's input and index must be set before its clock
 * starts. The fault handler and the watchdog compete for current.ending, so that the loser writes
 * nothing. GuardedBlock lists its inaccessible pages in guards, where OnFault looks to tell an
 * overrun from another crash.
 */
#include "fuzzkit.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <cstdlib>
#include <cstring>

namespace fuzz {

namespace {

// timeoutMs and maxSize are filled from the target in Main before the options are read, so the
// command line wins.
struct Settings {
  uint64_t seed = 1;
  // The end of the range, not how many to run: --start=100 --cases=150 runs cases 100 to 149.
  uint64_t cases = 10000;
  uint64_t start = 0;
  // Below zero the cases run; from zero up, Main writes that one case's input and stops.
  int64_t save = -1;
  DWORD timeoutMs = 0;
  size_t maxSize = 0;
  std::string out;
  std::string seeds;
  std::string arg;
  std::string input;  // a saved input run as case `start`, in place of the made one
};
Settings settings;

// What the fault handler and the watchdog need, set up before the first case so
// that neither has to allocate: the heap may be what broke.
struct Current {
  volatile LONG64 index = -1;
  // Tick count at which the running case began; 0 between cases, which keeps the watchdog quiet.
  volatile ULONGLONG startedAt = 0;
  // Borrowed from the case loop in Main, which sets it back to null before the string goes away.
  const std::string* input = nullptr;
  char findings[MAX_PATH] = {};
  char log[MAX_PATH] = {};
  char name[64] = {};
  HANDLE state = INVALID_HANDLE_VALUE;
  volatile LONG ending = 0;
};
Current current;

// The inaccessible pages behind the guarded blocks alive.
const size_t kMaxGuards = 64;
// The range is half open, and a start of 0 marks a free slot.
struct GuardRange {
  volatile uintptr_t start;
  volatile uintptr_t end;
};
GuardRange guards[kMaxGuards];
const size_t kPage = 4096;

std::string work;
std::map<std::string, uint64_t> counts;

void WriteRaw(const char* path, const void* bytes, DWORD count, bool append) {
  // FILE_APPEND_DATA without GENERIC_WRITE puts each write at the end of the file, so earlier log
  // lines stay; the other mode starts the file anew.
  HANDLE file = CreateFileA(path, append ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, bytes, count, &written, nullptr);
  CloseHandle(file);
}

// Writes the finding's input and text, and a line of the log; no allocation.
void WriteFinding(const char* kind, LONG64 index, const char* text) {
  char path[MAX_PATH + 64];
  // Two findings of one kind in one case share this name: the later replaces the files, while the
  // log keeps a line for each.
  wsprintfA(path, "%s\\%s-%lu.bin", current.findings, kind, static_cast<unsigned long>(index));
  if (current.input) WriteRaw(path, current.input->data(), static_cast<DWORD>(current.input->size()), false);
  wsprintfA(path, "%s\\%s-%lu.txt", current.findings, kind, static_cast<unsigned long>(index));
  WriteRaw(path, text, lstrlenA(text), false);
  // wsprintfA stores at most 1024 bytes, so this buffer holds the line whatever the length of
  // text.
  char line[1200];
  wsprintfA(line, "%lu %s %s\r\n", static_cast<unsigned long>(index), kind, text);
  WriteRaw(current.log, line, lstrlenA(line), true);
  // Also on the console, where scripts/fuzz shows it.
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD written = 0;
  // Goes straight to the handle, because text left in a stdio buffer would be lost when
  // TerminateProcess follows.
  if (out != nullptr && out != INVALID_HANDLE_VALUE) ::WriteFile(out, line, lstrlenA(line), &written, nullptr);
}

// Gives the address as module plus offset, which stays the same when the module loads elsewhere:
// 0x10001234 in a.dll loaded at 0x10000000 becomes "a.dll+0x1234". An address in no module, such
// as a jump through a bad pointer, is printed raw. The lookup takes no reference on the module, so
// there is none to give back.
void Describe(char* out, const void* address) {
  HMODULE module = nullptr;
  char name[MAX_PATH] = "?";
  if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<LPCSTR>(address), &module) &&
      GetModuleFileNameA(module, name, sizeof name)) {
    const char* base = std::strrchr(name, '\\');
    wsprintfA(out, "%s+0x%lx", base ? base + 1 : name,
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(module)));
  } else {
    wsprintfA(out, "%p", address);
  }
}

// The exchange lets one thread through. A second fault, even one raised while this handler is
// writing, finds ending already 1 and ends the process with no further finding.
LONG WINAPI OnFault(EXCEPTION_POINTERS* pointers) {
  if (InterlockedExchange(&current.ending, 1) != 0) TerminateProcess(GetCurrentProcess(), 3);
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  const char* kind = "crash";
  char access[64] = "";
  if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
    // For an access violation, element 1 holds the address touched and element 0 is 1 for a write.
    // With a guard page at 0x50000, a touch of 0x50000 is the first byte past the block and counts
    // as an overrun, while 0x51000 lies beyond the page and stays a crash.
    uintptr_t target = record->ExceptionInformation[1];
    for (const GuardRange& guard : guards) {
      if (guard.start != 0 && target >= guard.start && target < guard.end) kind = "overrun";
    }
    wsprintfA(access, " %s of %p", record->ExceptionInformation[0] == 1 ? "write" : "read",
              reinterpret_cast<void*>(target));
  }
  char where[MAX_PATH + 32];
  Describe(where, record->ExceptionAddress);
  char text[1024];
  wsprintfA(text, "%s: exception 0x%08lx at %s%s", current.name, record->ExceptionCode, where, access);
  WriteFinding(kind, current.index, text);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

// Looks every 100 ms, so a hang is written down slightly after its limit. A limit of 0 does not
// switch the check off: it reports a case as soon as one is seen to have run for a measurable
// time.
DWORD WINAPI Watchdog(void*) {
  for (;;) {
    Sleep(100);
    // Read once, so that the test for 0 and the subtraction use the same value even if the case
    // ends in between.
    ULONGLONG started = current.startedAt;
    if (started == 0 || GetTickCount64() - started <= settings.timeoutMs) continue;
    // The fault handler got there first and will end the process itself.
    if (InterlockedExchange(&current.ending, 1) != 0) return 0;
    char text[256];
    wsprintfA(text, "%s: the case had not returned after %lu ms", current.name, settings.timeoutMs);
    WriteFinding("hang", current.index, text);
    TerminateProcess(GetCurrentProcess(), 4);
  }
}

// Closes every dialog box of the cases' thread as it is activated: closing a
// message box answers OK (or Cancel), closing a dialog answers Cancel.
LRESULT CALLBACK CloseBoxes(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    HWND window = reinterpret_cast<HWND>(wParam);
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpA(name, "#32770") == 0) {
      // Posted, not sent: the window is still being activated inside this hook, and its own
      // message loop should take the close afterwards.
      PostMessageA(window, WM_CLOSE, 0, 0);
      Count("boxes closed");
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void MarkState(LONG64 index) {
  if (current.state == INVALID_HANDLE_VALUE) return;
  // Always 20 bytes, so a new mark covers the old one completely: case 7 becomes "7", a line end
  // and 17 spaces. The longest 32-bit number takes 12 with its line end.
  char text[32];
  int length = wsprintfA(text, "%lu\r\n", static_cast<unsigned long>(index));
  for (int i = length; i < 20; ++i) text[i] = ' ';
  LARGE_INTEGER zero = {};
  SetFilePointerEx(current.state, zero, nullptr, FILE_BEGIN);
  DWORD written = 0;
  ::WriteFile(current.state, text, 20, &written, nullptr);
}

// ---- mutation ----

const uint32_t kInteresting[] = {0,          1,          2,          0x7F,       0x80,       0xFF,
                                 0x100,      0x3FF,      0x400,      0x7FFF,     0x8000,     0xFFFF,
                                 0x10000,    0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 0x00FFFF03,
                                 0x10000000, 0x0FFFFFFF, 32767 + 1,  4096,       1000000,    0xFFFFFF00};

// A place in the input: often among its first or last 256 bytes, where the
// headers and directories are.
size_t Place(Rng& rng, size_t size) {
  // For 1000 bytes the three choices cover 0 to 255, 744 to 999 and 0 to 999. Below 257 bytes each
  // of them covers the whole input.
  if (size == 0) return 0;
  size_t edge = std::min<size_t>(size, 256);
  switch (rng.Below(3)) {
    case 0:
      return rng.Below(edge);
    case 1:
      return size - 1 - rng.Below(edge);
    default:
      return rng.Below(size);
  }
}

// Never lengthens the string; bytes that would fall past its end are dropped. Writing 0x1234 two
// bytes wide at the last byte stores 0x34, or 0x12 when big-endian.
void PutValue(std::string& s, size_t at, uint32_t value, int width, bool bigEndian) {
  for (int i = 0; i < width && at + i < s.size(); ++i) {
    int shift = bigEndian ? 8 * (width - 1 - i) : 8 * i;
    s[at + i] = static_cast<char>((value >> shift) & 0xFF);
  }
}

// Reads little-endian, with bytes past the end taken as 0, to match the PutValue call that stores
// the stepped number back.
uint32_t GetValue(const std::string& s, size_t at, int width) {
  uint32_t value = 0;
  for (int i = 0; i < width && at + i < s.size(); ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
  return value;
}

// Makes one random change in place. seeds must hold at least one entry, since case 8 indexes it
// without a check. An empty input passes through unchanged except in case 6, which can put bytes
// into it. The order of the rng calls is part of the result: one draw more or less changes what a
// case number stands for.
void MutateOnce(std::string& s, const std::vector<std::string>& seeds, Rng& rng, size_t maxSize) {
  switch (rng.Below(11)) {
    case 0:  // flip a bit
      if (!s.empty()) s[Place(rng, s.size())] ^= static_cast<char>(1 << rng.Below(8));
      break;
    case 1:  // a random byte
      if (!s.empty()) s[Place(rng, s.size())] = static_cast<char>(rng.Next());
      break;
    case 2: {  // an interesting value, 1, 2 or 4 bytes wide
      if (s.empty()) break;
      static const int widths[] = {1, 2, 4};
      int width = widths[rng.Below(3)];
      uint32_t value = kInteresting[rng.Below(sizeof kInteresting / sizeof kInteresting[0])];
      // Two's complement negation: 1 becomes 0xFFFFFFFF and 0x80 becomes 0xFFFFFF80.
      if (rng.OneIn(4)) value = ~value + 1;
      PutValue(s, Place(rng, s.size()), value, width, rng.OneIn(4));
      break;
    }
    case 3: {  // a small step up or down of a number
      if (s.empty()) break;
      int width = rng.OneIn(2) ? 2 : 4;
      size_t at = Place(rng, s.size());
      // From -16 to 16. The sum wraps, so a 2-byte 0 stepped by -1 is stored as 0xFFFF.
      int delta = static_cast<int>(rng.Below(33)) - 16;
      PutValue(s, at, GetValue(s, at, width) + static_cast<uint32_t>(delta), width, false);
      break;
    }
    case 4: {  // a piece taken out
      if (s.size() < 2) break;
      size_t at = Place(rng, s.size());
      // At most 16 bytes, or one time in four up to 4096, and never more than follow the chosen
      // place.
      size_t count = 1 + rng.Below(std::min<size_t>(s.size() - at, rng.OneIn(4) ? 4096 : 16));
      s.erase(at, count);
      break;
    }
    case 5: {  // a piece of the input repeated elsewhere
      if (s.empty() || s.size() >= maxSize) break;
      size_t from = rng.Below(s.size());
      size_t count = 1 + rng.Below(std::min<size_t>(s.size() - from, 256));
      std::string piece = s.substr(from, count);
      // The extra place is the end of the string: 10 bytes allow offsets 0 to 10, where 10
      // appends.
      s.insert(Place(rng, s.size() + 1), piece);
      break;
    }
    case 6: {  // random bytes put in
      if (s.size() >= maxSize) break;
      std::string piece(1 + rng.Below(16), '\0');
      for (char& c : piece) c = static_cast<char>(rng.Next());
      s.insert(Place(rng, s.size() + 1), piece);
      break;
    }
    case 7:  // cut short
      if (!s.empty()) s.resize(rng.Below(s.size()));
      break;
    case 8: {  // the head of this input, the tail of another seed
      const std::string& other = seeds[rng.Below(seeds.size())];
      if (s.empty() || other.empty()) break;
      size_t cut = rng.Below(s.size());
      size_t from = rng.Below(other.size());
      s = s.substr(0, cut) + other.substr(from);
      break;
    }
    case 9: {  // a piece copied over another
      if (s.size() < 2) break;
      size_t from = rng.Below(s.size());
      size_t to = Place(rng, s.size());
      // Bounded by what follows both places, so the replace keeps the length. The copy in piece
      // keeps overlapping ranges from mattering.
      size_t count = 1 + rng.Below(std::min<size_t>({s.size() - from, s.size() - to, 64}));
      std::string piece = s.substr(from, count);
      s.replace(to, count, piece);
      break;
    }
    default: {  // a run of one byte value
      if (s.empty()) break;
      size_t at = Place(rng, s.size());
      size_t count = 1 + rng.Below(std::min<size_t>(s.size() - at, 64));
      char value = rng.OneIn(2) ? static_cast<char>(0xFF) : static_cast<char>(rng.Next());
      s.replace(at, count, count, value);
      break;
    }
  }
  // The insertions test the size only beforehand and the splice not at all, so the limit is
  // enforced here after every change.
  if (s.size() > maxSize) s.resize(maxSize);
}

// Depends on nothing but the seed, the index, the seed inputs and maxSize, and not on the cases
// before it. That lets another process start in the middle, or rebuild case N for --save=N. The
// first indexes return the seeds untouched, even one longer than maxSize.
std::string MakeInput(uint64_t index, const std::vector<std::string>& seeds, size_t maxSize) {
  Rng rng(settings.seed * 0x9E3779B97F4A7C15ull ^ (index + 1) * 0xD1B54A32D192ED03ull);
  std::string input = seeds[rng.Below(seeds.size())];
  // Every seed also runs once as it is.
  if (index < seeds.size()) return seeds[index];
  // Usually 1 to 4 changes; one time in four the range is 1 to 16.
  unsigned rounds = 1 + static_cast<unsigned>(rng.Below(rng.OneIn(4) ? 16 : 4));
  for (unsigned i = 0; i < rounds; ++i) MutateOnce(input, seeds, rng, maxSize);
  return input;
}

bool Option(const char* argument, const char* name, std::string* value) {
  size_t length = std::strlen(name);
  // Asking for the '=' right after the name keeps "--seeds=x" from matching "--seed", so the order
  // of the tests in Main does not matter.
  if (std::strncmp(argument, name, length) != 0 || argument[length] != '=') return false;
  *value = argument + length + 1;
  return true;
}

}  // namespace

void DeleteTree(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      std::string path = folder + "\\" + name;
      // A directory that is a reparse point is not entered, so what lies behind a link keeps its
      // files.
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        DeleteTree(path);
      } else {
        // DeleteFileA refuses a read-only file.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

bool WriteInput(const std::string& path, const std::string& input) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // Empty input skips the write and leaves written at 0, which equals its size; a short write
  // counts as failure below.
  bool ok = input.empty() || WriteFile(file, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == input.size();
}

uint64_t Rng::Next() {
  // The step is odd, so the state visits all 2^64 values before it repeats; the lines below only
  // mix a copy of it.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// For 5000 bytes: two data pages and one guard page, with data_ at base_ + 8192 - 5000 = base_ +
// 3192. The block is flush with the guard, so data_ is only as aligned as the size allows, and a
// touch just before it may not fault. Size 0 gives a data_ that is the guard page itself.
GuardedBlock::GuardedBlock(size_t size) : size_(size) {
  size_t pages = (size + kPage - 1) / kPage;
  base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, (pages + 1) * kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (!base_) return;
  uint8_t* guard = base_ + pages * kPage;
  DWORD old = 0;
  VirtualProtect(guard, kPage, PAGE_NOACCESS, &old);
  data_ = guard - size;
  for (size_t i = 0; i < kMaxGuards; ++i) {
    if (guards[i].start == 0) {
      // end goes in before start, because a nonzero start is what makes OnFault use the range.
      // With all slots taken guardSlot_ stays 0, and an overrun is still caught but reported as a
      // crash.
      guards[i].end = reinterpret_cast<uintptr_t>(guard) + kPage;
      guards[i].start = reinterpret_cast<uintptr_t>(guard);
      guardSlot_ = i + 1;
      break;
    }
  }
}

GuardedBlock::~GuardedBlock() {
  if (guardSlot_) {
    guards[guardSlot_ - 1].start = 0;
    guards[guardSlot_ - 1].end = 0;
  }
  // MEM_RELEASE demands a size of 0 and frees data and guard pages together.
  if (base_) VirtualFree(base_, 0, MEM_RELEASE);
}

// Leaves current.ending alone and returns, so the case goes on and may report again.
void Report(const char* kind, const std::string& details) {
  std::string text = std::string(current.name) + ": " + details;
  WriteFinding(kind, current.index, text.c_str());
}

const std::string& WorkFolder() { return work; }

void Count(const char* what) { counts[what]++; }

std::string SeedFolder() { return settings.seeds; }

std::string Arg() { return settings.arg; }

std::vector<std::string> ReadSeedFiles(const std::string& folder, const char* pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  // The search order depends on the file system, and MakeInput picks seeds by position, so sorting
  // keeps case N the same.
  std::sort(names.begin(), names.end());
  std::vector<std::string> files;
  for (const std::string& name : names) {
    HANDLE file = CreateFileA((folder + "\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    LARGE_INTEGER size;
    std::string bytes;
    // A file of 64 MB or more, or one whose size cannot be read, still adds an empty entry; only a
    // file that does not open is left out.
    if (GetFileSizeEx(file, &size) && size.QuadPart < (64 << 20)) {
      bytes.resize(static_cast<size_t>(size.QuadPart));
      DWORD got = 0;
      if (!bytes.empty()) ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr);
      bytes.resize(got);
    }
    CloseHandle(file);
    files.push_back(bytes);
  }
  return files;
}

int Main(Target target) {
  settings.timeoutMs = target.timeoutMs;
  settings.maxSize = target.maxSize;
  for (int i = 1; i < __argc; ++i) {
    std::string value;
    const char* argument = __argv[i];
    if (Option(argument, "--out", &value)) {
      settings.out = value;
    } else if (Option(argument, "--seeds", &value)) {
      settings.seeds = value;
    } else if (Option(argument, "--arg", &value)) {
      settings.arg = value;
    } else if (Option(argument, "--cases", &value)) {
      settings.cases = std::strtoull(value.c_str(), nullptr, 10);
    } else if (Option(argument, "--start", &value)) {
      settings.start = std::strtoull(value.c_str(), nullptr, 10);
    } else if (Option(argument, "--seed", &value)) {
      settings.seed = std::strtoull(value.c_str(), nullptr, 10);
    } else if (Option(argument, "--timeout", &value)) {
      settings.timeoutMs = std::strtoul(value.c_str(), nullptr, 10);
    } else if (Option(argument, "--max-size", &value)) {
      settings.maxSize = std::strtoull(value.c_str(), nullptr, 10);
    } else if (Option(argument, "--input", &value)) {
      settings.input = value;
    } else if (Option(argument, "--save", &value)) {
      settings.save = std::strtoll(value.c_str(), nullptr, 10);
    } else {
      std::fprintf(stderr, "fuzz: unknown argument %s\n", argument);
      return 2;
    }
  }
  if (settings.out.empty()) {
    std::fprintf(stderr, "fuzz: --out=<folder> is needed\n");
    return 2;
  }
  CreateDirectoryA(settings.out.c_str(), nullptr);
  std::string findings = settings.out + "\\findings";
  CreateDirectoryA(findings.c_str(), nullptr);
  // Fixed copies, made before the handler and the watchdog exist, so neither has to build a path
  // later.
  lstrcpynA(current.findings, findings.c_str(), MAX_PATH);
  lstrcpynA(current.log, (settings.out + "\\findings.log").c_str(), MAX_PATH);
  lstrcpynA(current.name, target.name, sizeof current.name);
  work = settings.out + "\\work";
  // Emptied before target.seeds() runs, so seeds may be made in the work folder.
  DeleteTree(work);
  CreateDirectoryA(work.c_str(), nullptr);

  std::vector<std::string> seeds = target.seeds();
  // MakeInput and MutateOnce index the list without a check, so it must not be empty.
  if (seeds.empty()) seeds.push_back(std::string());
  std::string replayed;
  if (!settings.input.empty()) {
    std::string folder = settings.input.substr(0, settings.input.find_last_of('\\'));
    std::string name = settings.input.substr(settings.input.find_last_of('\\') + 1);
    // The file name serves as the search pattern, so a wildcard that matches several files is
    // refused below.
    std::vector<std::string> files = ReadSeedFiles(folder, name.c_str());
    if (files.size() != 1) {
      std::fprintf(stderr, "fuzz: cannot read %s\n", settings.input.c_str());
      return 2;
    }
    replayed = files[0];
    // Overrides --cases: with --start=42 the loop runs case 42 and no other.
    settings.cases = settings.start + 1;
  }

  // Only writes the input down as a "lost" finding; the case itself is not run.
  if (settings.save >= 0) {
    std::string input = MakeInput(static_cast<uint64_t>(settings.save), seeds, settings.maxSize);
    current.input = &input;
    current.index = settings.save;
    char text[256];
    wsprintfA(text, "%s: the process ended during this case without a report", target.name);
    WriteFinding("lost", settings.save, text);
    return 0;
  }

  // No box and no debugger for a fault: the handler reports it and ends the run.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(OnFault);
  current.state = CreateFileA((settings.out + "\\state").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  CloseHandle(CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr));

  if (target.closeBoxes) SetWindowsHookExA(WH_CBT, CloseBoxes, nullptr, GetCurrentThreadId());
  ULONGLONG began = GetTickCount64();
  for (uint64_t index = settings.start; index < settings.cases; ++index) {
    std::string input = settings.input.empty() ? MakeInput(index, seeds, settings.maxSize) : replayed;
    // Separate from the generator in MakeInput, so a replayed input with the same --seed and
    // --start meets the same choices.
    Rng rng(settings.seed ^ (index * 0xA24BAED4963EE407ull) ^ 0x5DEECE66Dull);
    // Marked before the run, so the file names the right case if the process dies inside it.
    MarkState(static_cast<LONG64>(index));
    current.input = &input;
    current.index = static_cast<LONG64>(index);
    // Set last, since a nonzero value lets the watchdog report the input and index above. After
    // the run it is cleared first for the same reason.
    current.startedAt = GetTickCount64();
    target.run(input, rng);
    current.startedAt = 0;
    current.input = nullptr;
  }
  // One past the last case, which tells a finished run from one that died in its last case.
  MarkState(static_cast<LONG64>(settings.cases));
  std::printf("fuzz %s: cases %llu to %llu done in %.1f s;", target.name,
              static_cast<unsigned long long>(settings.start), static_cast<unsigned long long>(settings.cases),
              (GetTickCount64() - began) / 1000.0);
  for (const auto& count : counts) std::printf(" %s %llu,", count.first.c_str(), static_cast<unsigned long long>(count.second));
  std::printf("\n");
  std::fflush(stdout);
  return 0;
}

}  // namespace fuzz
