// The plug-in side of the codec benchmark: one round of every row, timed inside
// the process from opening the file to closing it. A GIF is decoded and encoded
// through gifcodec.dll as a host does it; a BMP is read and written through
// bmpcodec.dll, each beside one ReadFile or WriteFile of the same bytes. Reads
// go into memory already filled once, on both sides. Prints
// "sample <row> ours|peer <ms>" lines.
//
//   bench_codecs.exe <folder of the plug-ins> <folder of the inputs> <work folder>
#include <windows.h>

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "fio/fio_api.h"

#include "../bench_clock.h"

namespace {

void Sample(const char* row, const char* side, double ms) { printf("sample %s %s %.3f\n", row, side, ms); }

[[noreturn]] void Fail(const std::string& what) {
  fprintf(stderr, "bench_codecs: %s\n", what.c_str());
  exit(1);
}

HANDLE OpenForHost(const std::string& path, UINT style) {
  OFSTRUCT of = {};
  of.cBytes = sizeof of;
  HFILE number = OpenFile(path.c_str(), &of, style);
  if (number == HFILE_ERROR) Fail("cannot open " + path);
  return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(number));
}

struct Plugin {
  HMODULE module = nullptr;
  FioReadHeaderProc readHeader = nullptr;
  FioReadDIBImgProc readDIBImg = nullptr;
  FioSaveHeaderProc saveHeader = nullptr;
  FioSaveImgProc saveImg = nullptr;
  explicit Plugin(const std::string& path) {
    module = LoadLibraryA(path.c_str());
    if (!module) Fail("cannot load " + path);
    readHeader = reinterpret_cast<FioReadHeaderProc>(GetProcAddress(module, "fioReadHeader"));
    readDIBImg = reinterpret_cast<FioReadDIBImgProc>(GetProcAddress(module, "fioReadDIBImg"));
    saveHeader = reinterpret_cast<FioSaveHeaderProc>(GetProcAddress(module, "fioSaveHeader"));
    saveImg = reinterpret_cast<FioSaveImgProc>(GetProcAddress(module, "fioSaveImg"));
  }
  ~Plugin() { FreeLibrary(module); }
};

// A picture read as the composer reads it: header with palette, then the rows
// into the host's block. The block is allocated and filled by an untimed read
// first: the host's allocation is not the plug-in's work, and memory the
// process has not written yet would time the system's page faults instead.
struct Read {
  FioImageInfo info{};
  HGLOBAL rows = nullptr;
  double ms = 0;
};

double ReadInto(const Plugin& plugin, const std::string& path, Read& read, size_t size) {
  double start = Now();
  HANDLE file = OpenForHost(path, OF_READ);
  if (read.info.palette) DeleteObject(read.info.palette);
  if (!plugin.readHeader(file, &read.info, 1)) Fail("header of " + path);
  FioImageData data{};
  data.size = static_cast<uint32_t>(size);
  data.mode = kFioModeMemory;
  data.memory = read.rows;
  if (!plugin.readDIBImg(file, &data, 0)) Fail("pixels of " + path);
  CloseHandle(file);
  return Now() - start;
}

Read ReadPicture(const Plugin& plugin, const std::string& path) {
  Read read;
  HANDLE probe = OpenForHost(path, OF_READ);
  if (!plugin.readHeader(probe, &read.info, 0)) Fail("header of " + path);
  CloseHandle(probe);
  size_t size = static_cast<size_t>(read.info.bytesPerLine) * read.info.height;
  read.rows = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!read.rows) Fail("no memory");
  ReadInto(plugin, path, read, size);
  read.ms = ReadInto(plugin, path, read, size);
  return read;
}

double SavePicture(const Plugin& plugin, const Read& picture, const std::string& path) {
  double start = Now();
  HANDLE file = OpenForHost(path, OF_CREATE | OF_WRITE);
  if (!plugin.saveHeader(file, &picture.info, picture.info.palette != nullptr, 0)) Fail("header save " + path);
  FioImageData data{};
  data.size = static_cast<uint32_t>(picture.info.bytesPerLine) * picture.info.height;
  data.mode = kFioModeMemory;
  data.memory = picture.rows;
  if (!plugin.saveImg(file, &data)) Fail("pixel save " + path);
  CloseHandle(file);
  return Now() - start;
}

void Release(Read& read) {
  if (read.info.palette) DeleteObject(read.info.palette);
  GlobalFree(read.rows);
  read = Read{};
}

DWORD SizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) Fail("no " + path);
  return data.nFileSizeLow;
}

// One ReadFile of the file's bytes into a block like the host's, as the peer of
// a read; the block is filled once before, as on the plug-in's side.
double PlainRead(const std::string& path) {
  DWORD size = SizeOf(path);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!block) Fail("no memory");
  void* bytes = GlobalLock(block);
  double ms = 0;
  for (int pass = 0; pass < 2; ++pass) {
    double start = Now();
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD done = 0;
    if (!ReadFile(file, bytes, size, &done, nullptr) || done != size) Fail("plain read " + path);
    CloseHandle(file);
    ms = Now() - start;
  }
  GlobalUnlock(block);
  GlobalFree(block);
  return ms;
}

// One WriteFile of as many bytes as the plug-in wrote, the second of two: the
// first brings the memory and the file's blocks in, as the plug-in's first save does.
double PlainWrite(const std::string& path, const std::vector<char>& bytes) {
  double ms = 0;
  for (int pass = 0; pass < 2; ++pass) {
    double start = Now();
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD done = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) || done != bytes.size())
      Fail("plain write " + path);
    CloseHandle(file);
    ms = Now() - start;
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) Fail("usage: bench_codecs <plug-in folder> <input folder> <work folder>");
  const std::string plugins = argv[1], inputs = std::string(argv[2]) + "\\", work = std::string(argv[3]) + "\\";
  Plugin gif(plugins + "\\gifcodec.dll");
  Plugin bmp(plugins + "\\bmpcodec.dll");

  for (const char* name : {"photo", "noise"}) {
    Read read = ReadPicture(gif, inputs + name + ".gif");
    Sample((std::string("gif-decode-") + name).c_str(), "ours", read.ms);
    double ms = SavePicture(gif, read, work + name + "_ours.gif");
    Sample((std::string("gif-encode-") + name).c_str(), "ours", ms);
    Release(read);
  }

  for (const char* depth : {"24", "8"}) {
    std::string source = inputs + "photo" + depth + ".bmp";
    std::string row = std::string("bmp-read-") + depth;
    Read read = ReadPicture(bmp, source);
    Sample(row.c_str(), "ours", read.ms);
    Sample(row.c_str(), "peer", PlainRead(source));

    row = std::string("bmp-write-") + depth;
    std::string target = work + "photo" + depth + "_ours.bmp";
    SavePicture(bmp, read, target);
    Sample(row.c_str(), "ours", SavePicture(bmp, read, target));
    std::vector<char> bytes(SizeOf(target), 'x');
    Sample(row.c_str(), "peer", PlainWrite(work + "photo" + depth + "_peer.bmp", bytes));
    Release(read);
  }
  return 0;
}
