// The plug-in side of the codec benchmark: one round of every row, timed inside
// the process from opening the file to closing it. A GIF is decoded and encoded
// through gifcodec.dll as a host does it; a BMP is read and written through
// bmpcodec.dll, each beside one ReadFile or WriteFile of the same bytes. JPEG and
// TIFF files go through jpgcodec.dll and tifcodec.dll, each beside the system's
// imaging component alone decoding the same file straight into 24-bit rows or
// encoding it from them (the floor under any plug-in over it); PCX and Targa
// files through pcxcodec.dll and tgacodec.dll. Reads go into memory already
// filled once, on both sides. Prints "sample <row> ours|peer <ms>" lines.
//
//   bench_codecs.exe <folder of the plug-ins> <folder of the inputs> <work folder>
//   bench_codecs.exe memory <plug-in> <file>   peak memory of one read, in MB
//   bench_codecs.exe memory wic <file>         the same for the imaging component alone
#include <windows.h>
#include <objbase.h>
#include <psapi.h>
#include <wincodec.h>

#include <stdint.h>
#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "fio/fio_api.h"
#include "../benchkit.h"

using benchkit::Now;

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

// ---- the imaging component alone, the floor under the JPEG and TIFF plug-ins ----

template <class T>
struct Com {
  T* p = nullptr;
  ~Com() {
    if (p) p->Release();
  }
  T** operator&() { return &p; }
  T* operator->() const { return p; }
};

void Check(HRESULT hr, const std::string& what) {
  if (FAILED(hr)) Fail(what + " failed");
}

std::wstring Wide(const std::string& path) { return std::wstring(path.begin(), path.end()); }

// An object of the imaging component made by its class: the factory, and a
// format's decoder or encoder as the plug-ins make them.
template <class T>
void Create(const CLSID& kind, const IID& interfaceId, Com<T>& object, const char* what) {
  Check(CoCreateInstance(kind, nullptr, CLSCTX_INPROC_SERVER, interfaceId, reinterpret_cast<void**>(&object)), what);
}

// The component's own stream over a file.
void OpenStream(Com<IWICImagingFactory>& factory, Com<IWICStream>& stream, const std::string& path, DWORD access) {
  Create(CLSID_WICImagingFactory, IID_IWICImagingFactory, factory, "factory");
  Check(factory->CreateStream(&stream), "stream");
  Check(stream->InitializeFromFilename(Wide(path).c_str(), access), "file " + path);
}

// The file straight into 24-bit rows of the host's stride, in one CopyPixels
// (through the system's converter when the frame has another layout).
double WicDecode(const std::string& path, const CLSID& decoderKind, std::vector<uint8_t>& rows) {
  double start = Now();
  Com<IWICImagingFactory> factory;
  Com<IWICStream> stream;
  OpenStream(factory, stream, path, GENERIC_READ);
  Com<IWICBitmapDecoder> decoder;
  Create(decoderKind, IID_IWICBitmapDecoder, decoder, "decoder");
  Check(decoder->Initialize(stream.p, WICDecodeMetadataCacheOnDemand), "decoder of " + path);
  Com<IWICBitmapFrameDecode> frame;
  Check(decoder->GetFrame(0, &frame), "frame");
  UINT width = 0, height = 0;
  Check(frame->GetSize(&width, &height), "size");
  WICPixelFormatGUID format{};
  Check(frame->GetPixelFormat(&format), "format");
  const UINT stride = (width * 3 + 3) & ~3u;
  if (rows.size() < size_t(stride) * height) rows.assign(size_t(stride) * height, 1);
  if (format == GUID_WICPixelFormat24bppBGR) {
    Check(frame->CopyPixels(nullptr, stride, UINT(rows.size()), rows.data()), "pixels");
  } else {
    Com<IWICFormatConverter> converter;
    Check(factory->CreateFormatConverter(&converter), "converter");
    Check(converter->Initialize(frame.p, GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                WICBitmapPaletteTypeCustom),
          "conversion");
    Check(converter->CopyPixels(nullptr, stride, UINT(rows.size()), rows.data()), "pixels");
  }
  return Now() - start;
}

// 24-bit rows into a new file in one WritePixels, quality 0.75 for JPEG.
double WicEncode(const std::string& path, const CLSID& encoderKind, int width, int height,
                 const std::vector<uint8_t>& rows) {
  double start = Now();
  Com<IWICImagingFactory> factory;
  Com<IWICStream> stream;
  OpenStream(factory, stream, path, GENERIC_WRITE);
  Com<IWICBitmapEncoder> encoder;
  Create(encoderKind, IID_IWICBitmapEncoder, encoder, "encoder");
  Check(encoder->Initialize(stream.p, WICBitmapEncoderNoCache), "encoder start");
  Com<IWICBitmapFrameEncode> frame;
  Com<IPropertyBag2> options;
  Check(encoder->CreateNewFrame(&frame, &options), "frame");
  if (encoderKind == CLSID_WICJpegEncoder) {
    PROPBAG2 name{};
    name.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_R4;
    value.fltVal = 0.75f;
    options->Write(1, &name, &value);
  }
  Check(frame->Initialize(options.p), "frame start");
  Check(frame->SetSize(UINT(width), UINT(height)), "frame size");
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  Check(frame->SetPixelFormat(&format), "frame format");
  const UINT stride = (UINT(width) * 3 + 3) & ~3u;
  Check(frame->WritePixels(UINT(height), stride, stride * UINT(height), const_cast<BYTE*>(rows.data())), "rows");
  Check(frame->Commit(), "frame commit");
  Check(encoder->Commit(), "commit");
  return Now() - start;
}

// ---- peak memory of one read ----

double MegaBytes(SIZE_T bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// The rise of the process's peak working set over its set before the read:
// what a host holding the picture needs for the read, its own block included.
int MeasureMemory(const std::string& reader, const std::string& path) {
  PROCESS_MEMORY_COUNTERS before{}, after{};
  std::unique_ptr<Plugin> plugin;
  if (reader != "wic") plugin.reset(new Plugin(reader));
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
  if (plugin) {
    HANDLE file = OpenForHost(path, OF_READ);
    FioImageInfo info{};
    if (!plugin->readHeader(file, &info, 1)) Fail("header of " + path);
    size_t size = static_cast<size_t>(info.bytesPerLine) * info.height;
    HGLOBAL rows = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    FioImageData data{};
    data.size = static_cast<uint32_t>(size);
    data.mode = kFioModeMemory;
    data.memory = rows;
    if (!rows || !plugin->readDIBImg(file, &data, 0)) Fail("pixels of " + path);
    CloseHandle(file);
  } else {
    std::vector<uint8_t> rows;
    const bool jpeg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
    WicDecode(path, jpeg ? CLSID_WICJpegDecoder : CLSID_WICTiffDecoder, rows);
  }
  GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
  printf("%.1f\n", MegaBytes(after.PeakWorkingSetSize - before.WorkingSetSize));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "memory") return MeasureMemory(argv[2], argv[3]);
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

  // JPEG and TIFF, each beside the imaging component alone on the same picture.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  struct SystemCase {
    const char* dll;
    const char* input;
    const char* decodeRow;
    const char* encodeRow;  // null: no encode row
    const char* output;
    CLSID decoder;
    CLSID encoder;
  } const systemCases[] = {
      {"jpgcodec.dll", "photo.jpg", "jpeg-decode", "jpeg-encode", "photo_ours.jpg", CLSID_WICJpegDecoder,
       CLSID_WICJpegEncoder},
      {"tifcodec.dll", "photo.tif", "tiff-decode", "tiff-encode", "photo_ours.tif", CLSID_WICTiffDecoder,
       CLSID_WICTiffEncoder},
      {"tifcodec.dll", "photo_lzw.tif", "tiff-decode-lzw", nullptr, nullptr, CLSID_WICTiffDecoder,
       CLSID_WICTiffEncoder},
  };
  std::vector<uint8_t> floorRows;
  for (const SystemCase& c : systemCases) {
    Plugin plugin(plugins + "\\" + c.dll);
    Read read = ReadPicture(plugin, inputs + c.input);
    WicDecode(inputs + c.input, c.decoder, floorRows);
    Sample(c.decodeRow, "ours", read.ms);
    Sample(c.decodeRow, "peer", WicDecode(inputs + c.input, c.decoder, floorRows));
    if (c.encodeRow) {
      SavePicture(plugin, read, work + c.output);
      Sample(c.encodeRow, "ours", SavePicture(plugin, read, work + c.output));
      std::string floorOutput = work + "floor_" + c.output;
      WicEncode(floorOutput, c.encoder, read.info.width, read.info.height, floorRows);
      Sample(c.encodeRow, "peer", WicEncode(floorOutput, c.encoder, read.info.width, read.info.height, floorRows));
    }
    Release(read);
  }

  // PCX and Targa, against Pillow (bench_pillow.py).
  for (const char* format : {"pcx", "tga"}) {
    Plugin plugin(plugins + "\\" + format + "codec.dll");
    Read read = ReadPicture(plugin, inputs + "photo." + format);
    Sample((std::string(format) + "-decode").c_str(), "ours", read.ms);
    std::string target = work + "photo_ours." + format;
    SavePicture(plugin, read, target);
    Sample((std::string(format) + "-encode").c_str(), "ours", SavePicture(plugin, read, target));
    Release(read);
  }
  return 0;
}
