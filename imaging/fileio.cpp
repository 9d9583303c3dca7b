// Reading and writing picture files: the format is told by the file's own
// bytes, never by its name; a save goes to a temporary file beside the target
// that replaces the old file only once it is complete.
#include <cstring>
#include <new>

#include "internal.h"
#include "suite/win32_kit.h"

using namespace imaging;

namespace {

// Whole files are read at once; nothing this library reads is bigger than this.
constexpr DWORD kMaxFileBytes = 512u * 1024 * 1024;

// An empty file is read successfully as zero bytes and is refused later, when no format matches.
// After the file is open, errors are kept in rc so that each path reaches CloseHandle.
int ReadWholeFile(const char* path, std::vector<uint8_t>& bytes) {
  if (!path || !*path) return IMG_ERR_INVALID_FILENAME;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Must be read straight after the failed open, before another system call can replace it.
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return IMG_ERR_FILE_NOT_FOUND;
    if (error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME) return IMG_ERR_INVALID_FILENAME;
    return IMG_ERR_OPEN;
  }
  LARGE_INTEGER size{};
  int rc = IMG_SUCCESS;
  if (!GetFileSizeEx(file, &size)) {
    rc = IMG_ERR_READ;
  } else if (size.QuadPart > kMaxFileBytes) {
    // The limit is tested before the size is narrowed, so the casts to size_t and DWORD below
    // cannot cut it off.
    rc = IMG_ERR_NO_MEMORY;
  } else {
    try {
      bytes.resize(size_t(size.QuadPart));
    } catch (const std::bad_alloc&) {
      rc = IMG_ERR_NO_MEMORY;
    }
    DWORD got = 0;
    // A short read is an error too, for instance when another program shortens the file after its
    // size was taken; sharing for writing allows that.
    if (rc == IMG_SUCCESS && !bytes.empty() &&
        (!ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr) || got != bytes.size()))
      rc = IMG_ERR_READ;
  }
  CloseHandle(file);
  return rc;
}

// The length is passed in because some signatures contain a zero byte, which would end a string
// comparison early. It is checked first, so a short file simply does not match.
bool StartsWith(const std::vector<uint8_t>& b, const char* magic, size_t n) {
  return b.size() >= n && std::memcmp(b.data(), magic, n) == 0;
}

// The format a file's leading bytes announce; Targa has no signature and is
// tried last, by the plausibility of its header.
int DetectFormat(const std::vector<uint8_t>& b) {
  if (StartsWith(b, "BM", 2)) return IMG_FORMAT_BMP;
  if (StartsWith(b, "GIF87a", 6) || StartsWith(b, "GIF89a", 6)) return IMG_FORMAT_GIF;
  if (StartsWith(b, "\xFF\xD8\xFF", 3)) return IMG_FORMAT_JPEG;
  if (StartsWith(b, "II*\0", 4) || StartsWith(b, "MM\0*", 4)) return IMG_FORMAT_TIFF;
  if (StartsWith(b, "\xD7\xCD\xC6\x9A", 4)) return IMG_FORMAT_WMF;
  // A metafile without the placeable header: type 1 or 2, nine header words, version 0x100 to
  // 0x300, as in 01 00 09 00 00 03. This has to precede the Targa test, where a third byte of 9 is
  // also a valid type.
  if (b.size() >= 18 && (b[0] == 1 || b[0] == 2) && b[1] == 0 && b[2] == 9 && b[3] == 0 &&
      (b[4] | (b[5] << 8)) >= 0x100 && (b[4] | (b[5] << 8)) <= 0x300)
    return IMG_FORMAT_WMF;
  if (b.size() >= 128 && b[0] == 0x0A && b[1] <= 5 && b[2] <= 1) return IMG_FORMAT_PCX;
  if (b.size() >= 18) {
    uint8_t mapType = b[1], type = b[2], depth = b[16];
    bool typeOk = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    bool depthOk = depth == 1 || depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    if (mapType <= 1 && typeOk && depthOk) return IMG_FORMAT_TGA;
  }
  // Zero means that nothing matched; Examine relies on it, so no format constant may be zero.
  return 0;
}

// GIF is answered here although Decode refuses it, so ImgGetFileInfo can describe a GIF that
// ImgLoadFile will not open.
int Facts(int format, const std::vector<uint8_t>& bytes, FileFacts& facts) {
  Reader in(bytes.data(), bytes.size());
  switch (format) {
    case IMG_FORMAT_BMP: return BmpInfo(in, facts);
    case IMG_FORMAT_TGA: return TgaInfo(in, facts);
    case IMG_FORMAT_PCX: return PcxInfo(in, facts);
    case IMG_FORMAT_GIF: return GifInfo(in, facts);
    case IMG_FORMAT_WMF: return WmfInfo(in, facts);
    case IMG_FORMAT_JPEG:
    case IMG_FORMAT_TIFF: return WicInfo(bytes, facts);
  }
  return IMG_ERR_FORMAT;
}

int Decode(int format, const std::vector<uint8_t>& bytes, Raster& raster) {
  Reader in(bytes.data(), bytes.size());
  // Picture sizes come from the file and may ask for more memory than there is; the exception
  // becomes an error code here, before it can reach the library's callers.
  try {
    switch (format) {
      case IMG_FORMAT_BMP: return BmpDecode(in, raster);
      case IMG_FORMAT_TGA: return TgaDecode(in, raster);
      case IMG_FORMAT_PCX: return PcxDecode(in, raster);
      case IMG_FORMAT_WMF: return WmfDecode(bytes, raster);
      case IMG_FORMAT_JPEG:
      case IMG_FORMAT_TIFF: return WicDecode(bytes, raster);
      case IMG_FORMAT_GIF: return IMG_ERR_NOT_AVAILABLE;
    }
  } catch (const std::bad_alloc&) {
    return IMG_ERR_NO_MEMORY;
  }
  return IMG_ERR_FORMAT;
}

// The inner block ends the life of the file handle before Commit, since the temporary file must be
// closed before it can take the target's place.
int WriteReplacing(const char* path, const std::vector<uint8_t>& bytes) {
  suite::ReplacingFile replacing;
  if (!replacing.Begin(path, "img")) return IMG_ERR_OPEN;
  bool ok;
  {
    suite::ScopedHandle file = suite::CreateForWriting(replacing.path());
    if (!file.ok()) return IMG_ERR_OPEN;
    DWORD written = 0;
    ok = bytes.empty() ||
         (WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size());
    // Close stands first so that it also runs after a failed write, and its own failure counts,
    // because a write error may only show up then.
    ok = file.Close() && ok;
  }
  if (!ok || !replacing.Commit()) return IMG_ERR_WRITE;
  return IMG_SUCCESS;
}

// Reads a picture file and tells its format and size.
int Examine(const char* path, std::vector<uint8_t>& bytes, int& format, FileFacts& facts) {
  int rc = ReadWholeFile(path, bytes);
  if (rc != IMG_SUCCESS) return rc;
  format = DetectFormat(bytes);
  if (!format) return IMG_ERR_FORMAT;
  return Facts(format, bytes, facts);
}

}  // namespace

namespace imaging {

// Gives the nearest depth the format is written in, or an error code, which ImgSaveFile recognises
// by its being negative. A 4-bit picture becomes 8-bit in Targa, a 16-bit one 24-bit in TIFF, PCX
// and EPS, and JPEG is always 24-bit. Formats that are not listed cannot be saved.
int SaveDepthFor(int format, int bitsPerPixel) {
  if (!ValidDepth(bitsPerPixel)) return IMG_ERR_BITS_PER_PIXEL;
  switch (format) {
    case IMG_FORMAT_BMP:
      return bitsPerPixel;
    case IMG_FORMAT_TGA:
      return bitsPerPixel < 8 ? 8 : bitsPerPixel;
    case IMG_FORMAT_PCX:
    case IMG_FORMAT_EPS:
      return bitsPerPixel > 8 ? 24 : bitsPerPixel;
    case IMG_FORMAT_TIFF:
      return bitsPerPixel == 16 ? 24 : bitsPerPixel;
    case IMG_FORMAT_JPEG:
      return 24;
  }
  return IMG_ERR_NOT_AVAILABLE;
}

}  // namespace imaging

// Reads the whole file, not just its header. The result is cleared first, so after a failure the
// caller finds zeros and no leftovers from an earlier call.
int ImgGetFileInfo(const char* path, ImgFileInfo* info, UINT flags, void* reserved) {
  (void)flags;
  (void)reserved;
  if (!info) return IMG_ERR_INVALID_PARAMETER;
  *info = ImgFileInfo{};
  std::vector<uint8_t> bytes;
  int format = 0;
  FileFacts facts;
  int rc = Examine(path, bytes, format, facts);
  if (rc != IMG_SUCCESS) return rc;
  info->Format = format;
  info->Width = facts.width;
  info->Height = facts.height;
  info->BitsPerPixel = facts.bitsPerPixel;
  info->FileSize = DWORD(bytes.size());
  return IMG_SUCCESS;
}

// A depth of 0 keeps the one found in the file. The caller's struct is written only on success,
// and a bitmap it already holds is overwritten without being freed, so it must be released
// beforehand.
int ImgLoadFile(const char* path, ImgBitmap* bitmap, int bitsPerPixel, int order, void* reserved) {
  (void)reserved;
  if (!bitmap) return IMG_ERR_INVALID_PARAMETER;
  if (order != IMG_ORDER_BGR) return IMG_ERR_INVALID_PARAMETER;
  if (bitsPerPixel != 0 && !ValidDepth(bitsPerPixel)) return IMG_ERR_BITS_PER_PIXEL;
  std::vector<uint8_t> bytes;
  int format = 0;
  FileFacts facts;
  int rc = Examine(path, bytes, format, facts);
  if (rc != IMG_SUCCESS) return rc;
  Raster raster;
  rc = Decode(format, bytes, raster);
  if (rc != IMG_SUCCESS) return rc;
  // The file's bytes are no longer needed once decoded. They are released before the bitmap is
  // allocated to lower the peak memory use; clear alone would keep the buffer.
  bytes.clear();
  bytes.shrink_to_fit();
  int depth = bitsPerPixel ? bitsPerPixel : facts.bitsPerPixel;
  ImgBitmap made{};
  try {
    rc = BitmapFromRaster(raster, depth, &made);
  } catch (const std::bad_alloc&) {
    rc = IMG_ERR_NO_MEMORY;
  }
  if (rc != IMG_SUCCESS) return rc;
  *bitmap = made;
  return IMG_SUCCESS;
}

// A depth of 0 means the bitmap's own. Everything is encoded in memory before the disk is touched,
// so a failed conversion or encoding leaves an existing file alone.
int ImgSaveFile(const char* path, const ImgBitmap* bitmap, int format, int bitsPerPixel, int qFactor,
                UINT flags) {
  (void)flags;
  if (!path || !*path) return IMG_ERR_INVALID_FILENAME;
  if (!IsLiveBitmap(bitmap)) return IMG_ERR_INVALID_BITMAP;
  // Accepts 0 and 2 to 255; 1 is refused. The value is passed on only for JPEG and TIFF, but it is
  // checked for every format.
  if (qFactor < 0 || qFactor > 255 || (qFactor != 0 && qFactor < 2)) return IMG_ERR_QFACTOR;
  int depth = SaveDepthFor(format, bitsPerPixel ? bitsPerPixel : bitmap->BitsPerPixel);
  if (depth < 0) return depth;
  ImgBitmap converted{};
  const ImgBitmap* source = bitmap;
  int rc = IMG_SUCCESS;
  // The encoders take the depth from the bitmap they are given, so a different depth needs a
  // converted copy, made by way of a raster. The caller's bitmap is not changed.
  if (depth != bitmap->BitsPerPixel) {
    Raster raster;
    try {
      rc = RasterFromBitmap(*bitmap, raster);
      if (rc == IMG_SUCCESS) rc = BitmapFromRaster(raster, depth, &converted);
    } catch (const std::bad_alloc&) {
      rc = IMG_ERR_NO_MEMORY;
    }
    if (rc != IMG_SUCCESS) return rc;
    source = &converted;
  }
  Writer out;
  try {
    switch (format) {
      case IMG_FORMAT_BMP: rc = BmpEncode(*source, out); break;
      case IMG_FORMAT_TGA: rc = TgaEncode(ViewOf(*source), out); break;
      case IMG_FORMAT_PCX: rc = PcxEncode(ViewOf(*source), out); break;
      case IMG_FORMAT_EPS: rc = EpsEncode(*source, out); break;
      case IMG_FORMAT_JPEG:
      case IMG_FORMAT_TIFF: rc = WicEncode(*source, format, qFactor, out); break;
      default: rc = IMG_ERR_NOT_AVAILABLE; break;
    }
  } catch (const std::bad_alloc&) {
    rc = IMG_ERR_NO_MEMORY;
  }
  // Frees only the converted copy, which has pixels only if a conversion took place. It must come
  // after encoding, because source may point to it, and before the error return, or a failed
  // encoding would leak it.
  if (converted.Pixels) ImgFreeBitmap(&converted);
  if (rc != IMG_SUCCESS) return rc;
  return WriteReplacing(path, out.bytes);
}
