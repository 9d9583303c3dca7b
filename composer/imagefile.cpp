// The image plug-in host. Every probe, read and save loads the plug-in of the
// file's type, binds its exports by name, uses them once and frees it again.
#include "imagefile.h"

#include <cstring>
#include <vector>

#include "fio/fio_api.h"
#include "suite/win32_kit.h"
#include "glenvo.h"
#include "resource.h"

namespace {

// Hands open picture files to a codec library chosen by type, and answers size and palette
// questions about packed DIBs. The extension gives a type code, and the code indexes this table,
// whose order must match the type codes, with slot 0 unused. ReadImageFile keeps the busy display
// and the error message, while ReadInto checks the header before it allocates a block and asks for
// pixels. Saving goes to a temporary file first. A palette that a read or probe hands back in the
// descriptor is the caller's to delete.
const char* const kPluginFiles[] = {nullptr, "tifcodec.DLL", "pcxcodec.DLL", "bmpcodec.DLL", "jpgcodec.DLL",
                                    "tgacodec.DLL"};

// A plug-in library for the length of one operation; not loaded when the
// plug-in's file is missing. Its entries are bound by name with their types.
class Plugin : public suite::Library {
 public:
  // The constructor reports nothing when it gives up. The operations find out through Bind, so
  // they test each Bind result before they call an entry.
  explicit Plugin(int fileType) {
    char path[MAX_PATH];
    if (!ImagePluginPath(fileType, path, sizeof path)) return;
    OFSTRUCT of = {};
    if (OpenFile(path, &of, OF_EXIST) == HFILE_ERROR) return;
    Load(path);
  }
};

// A picture file opened the way the plug-ins expect it: OpenFile's number
// widened to a handle.
suite::ScopedHandle OpenPictureFile(const char* path, UINT style) {
  OFSTRUCT of = {};
  // HFILE_ERROR is -1, and going through INT_PTR keeps the sign, so a failed open becomes
  // INVALID_HANDLE_VALUE on 64-bit Windows as well.
  return suite::ScopedHandle(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(OpenFile(path, &of, style))));
}

// Ends the busy state on every way out of an operation that showed it.
class BusyScope {
 public:
  // Status id 0 means the operation runs silently. The choice is stored so that the destructor
  // ends just a busy state that this object began.
  explicit BusyScope(int statusId) : shown_(statusId != 0) {
    if (shown_) ShowBusy(statusId);
  }
  ~BusyScope() {
    if (shown_) EndBusy();
  }

 private:
  bool shown_;
};

// True for a folder as well, since folders have attributes too; the open that follows decides
// whether the path can be used.
bool FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// Bytes a row needs at least for its width and depth.
DWORD MinimumRowBytes(int width, int bitsPerPixel) {
  // Rounds up to whole bytes without padding to a 4-byte boundary: 10 pixels at 1 bit give (10 +
  // 7) / 8 = 2. The product is formed in 64 bits so that it cannot overflow before the division.
  return static_cast<DWORD>((static_cast<unsigned long long>(width) * bitsPerPixel + 7) / 8);
}

// Returns 0 with the block in *result, -1 for a plug-in that cannot be used, or a message id. The
// descriptor is filled along the way, so its sizes may have changed even when the read fails.
int ReadInto(const char* path, int fileType, ImageDesc* desc, BOOL showProgress, BOOL keepBottomUp, HGLOBAL* result) {
  // Declared before the file handle, so the handle is closed first and the library is released
  // last, after its final call.
  Plugin plugin(fileType);
  FioReadHeaderProc readHeader;
  FioReadDIBImgProc readPixels;
  FioSetWaitingCallbackProc setCallback;
  if (!plugin.Bind("fioReadHeader", &readHeader) || !plugin.Bind("fioReadDIBImg", &readPixels) ||
      !plugin.Bind("fioSetWaitingCallback", &setCallback)) {
    return -1;  // silent: the caller keeps what it had
  }
  if (!FileExists(path)) return kFileMissing;
  suite::ScopedHandle file = OpenPictureFile(path, OF_READ | OF_SHARE_DENY_WRITE);
  if (!file.ok()) return kFileCannotOpen;

  FioImageInfo info = {};
  int answer = readHeader(file.get(), &info, TRUE);
  if (!answer) return IDS_BAD_FORMAT;
  // The header's 16-bit sizes are signed numbers to the host.
  const int width = static_cast<int16_t>(info.width);
  // A stored height of 40000 reads here as -25536 and is refused by the range test below, so
  // accepted sizes stay within 1 to 32767.
  const int height = static_cast<int16_t>(info.height);
  const int rowBytes = static_cast<int16_t>(info.bytesPerLine);
  const int bits = info.bitsPerPixel;
  // Until the palette is handed over in the descriptor it belongs to this function, so the failure
  // paths below call this before they return.
  auto dropPalette = [&] {
    if (info.palette) DeleteObject(info.palette);
    info.palette = nullptr;
  };
  // Depths 1, 8 and 24 pass. A 4-bit picture is refused here although SaveImageFile has type codes
  // for that depth.
  if (width <= 0 || height <= 0 || rowBytes <= 0 || bits < 1 || bits > 24 || (bits != 1 && bits != 8 && bits != 24)) {
    dropPalette();
    return IDS_DEPTH_NOT_SUPPORTED;
  }
  desc->width = static_cast<uint16_t>(width);
  desc->height = static_cast<uint16_t>(height);
  if (answer == 3) {
    // Answer 3 makes the block 32 bits deep whatever depth the header gave, so the row size is
    // worked out from the width instead of taken from the header.
    desc->bitsPerPixel = 32;
    desc->bytesPerLine = static_cast<uint16_t>(width * 4);
    // The descriptor keeps row bytes in 16 bits. A width of 16383 gives 65532 and fits; 16384
    // gives 65536, which would be stored as 0.
    if (width * 4 > 0xFFFF) {
      dropPalette();
      return IDS_BAD_FORMAT;
    }
  } else {
    desc->bitsPerPixel = static_cast<uint8_t>(bits);
    desc->bytesPerLine = static_cast<uint16_t>(rowBytes);
  }
  // Rows shorter than their pixels would leave every later reader of the
  // block short of bytes.
  if (desc->bytesPerLine < MinimumRowBytes(width, desc->bitsPerPixel)) {
    dropPalette();
    return IDS_BAD_FORMAT;
  }
  desc->planes = 1;
  // A header without a resolution gets 300, so later users of the descriptor do not meet a zero
  // from this path.
  desc->resolution = info.xResolution ? info.xResolution : 300;
  desc->palette = info.palette;

  if (showProgress) setCallback(ProgressToStatus);
  // Widened before multiplying. The largest accepted product, 65532 x 32767, still fits the 32-bit
  // size field filled in below.
  const size_t size = static_cast<size_t>(desc->bytesPerLine) * desc->height;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!block) {
    dropPalette();
    // The descriptor already holds this palette, so it is cleared along with the deletion;
    // otherwise the caller would be left with a dead handle.
    desc->palette = nullptr;
    return IDS_NOT_ENOUGH_MEMORY;
  }
  FioImageData data = {};
  data.size = static_cast<uint32_t>(size);
  data.mode = kFioModeMemory;
  data.memory = block;
  // A plug-in that could not deliver every row leaves the block part empty;
  // such a picture is not taken.
  if (!readPixels(file.get(), &data, 0)) {
    GlobalFree(block);
    dropPalette();
    desc->palette = nullptr;
    return IDS_BAD_FORMAT;
  }
  // The pixels arrive bottom row first, so the flip is what gives callers the top row first.
  // Callers that want the delivered order pass keepBottomUp.
  if (!keepBottomUp) FlipRows(block, desc->bytesPerLine, desc->height);
  *result = block;
  return 0;
}

}  // namespace

void FlipRows(HGLOBAL block, size_t rowBytes, int height) {
  auto* rows = static_cast<uint8_t*>(GlobalLock(block));
  if (!rows) return;
  std::vector<uint8_t> spare(rowBytes);
  // Swaps from both ends towards the middle. With 5 rows it runs twice, swapping 0 with 4 and 1
  // with 3, and row 2 stays where it is.
  for (int i = 0; i < height / 2; ++i) {
    uint8_t* top = rows + rowBytes * i;
    uint8_t* bottom = rows + rowBytes * (height - 1 - i);
    std::memcpy(spare.data(), top, rowBytes);
    std::memcpy(top, bottom, rowBytes);
    std::memcpy(bottom, spare.data(), rowBytes);
  }
  GlobalUnlock(block);
}

int PluginIndexFromExt(const char* path) {
  if (!path) return kNoImageType;
  const char* dot = std::strrchr(path, '.');
  // A name with no dot, or a path whose sole dot is its first character, has no usable extension.
  if (!dot || dot == path) return kNoImageType;
  const char* extension = dot + 1;
  struct Known {
    const char* extension;
    int type;
  } const known[] = {{"TIF", kTiffType}, {"PCX", kPcxType},   {"BMP", kBmpType},  {"WPR", kBmpType},
                     {"STP", kBmpType},  {"MSK", kBmpType},   {"JPG", kJpegType}, {"TGA", kTargaType},
                     {"FRM", kTargaType}};
  for (const Known& k : known) {
    // The comparison ignores case, so "tif" and "TIF" give the same type. Several extensions may
    // share a plug-in, as WPR, STP and MSK do with BMP.
    if (lstrcmpiA(extension, k.extension) == 0) return k.type;
  }
  return kNoImageType;
}

HGLOBAL ReadImageFile(HWND owner, const char* path, ImageDesc* desc, BOOL showProgress, BOOL keepBottomUp,
                      BOOL report) {
  int code = 0;
  HGLOBAL block = nullptr;
  {
    // The inner block ends the busy state before a message box can appear. The early return for an
    // unusable plug-in ends it too, through the destructor.
    BusyScope busy(showProgress ? (Settings.photoThumb ? IDS_MAKING_PHOTO_THUMB : IDM_OPEN) : 0);
    int fileType = PluginIndexFromExt(path);
    desc->fileType = static_cast<uint8_t>(fileType);
    if (fileType < kTiffType || fileType > kTargaType) {
      code = kFileBadFormat;
    } else {
      code = ReadInto(path, fileType, desc, showProgress, keepBottomUp, &block);
      if (code < 0) return nullptr;  // plug-in missing or incomplete
    }
  }
  if (code != 0) {
    if (report) ShowMessageId(owner, code, path, MB_ICONHAND);
    return nullptr;
  }
  return block;
}

BOOL SaveImageFile(const char* path, int fileType, int subformat, const ImageDesc* desc, HGLOBAL block) {
  BusyScope busy(IDS_SAVE_IMAGE);
  // Targa can be read but not saved, so the range ends one type earlier than in ReadImageFile.
  // This refusal shows a message; the later failures just return FALSE.
  if (fileType < kTiffType || fileType > kJpegType) {
    ShowMessageId(MainWindow, kFileBadFormat, path, MB_ICONHAND);
    return FALSE;
  }
  Plugin plugin(fileType);
  FioSaveHeaderProc saveHeader;
  FioSavePaletteProc savePalette;
  FioSaveImgProc savePixels;
  FioSetWaitingCallbackProc setCallback;
  if (!plugin.Bind("fioSaveHeader", &saveHeader) || !plugin.Bind("fioSavePalette", &savePalette) ||
      !plugin.Bind("fioSaveImg", &savePixels) || !plugin.Bind("fioSetWaitingCallback", &setCallback)) {
    return FALSE;
  }
  const size_t size = static_cast<size_t>(desc->bytesPerLine) * desc->height;
  // The plug-in reads the whole block; a block shorter than its descriptor
  // says would be read past its end.
  if (!block || size == 0 || GlobalSize(block) < size ||
      desc->bytesPerLine < MinimumRowBytes(desc->width, desc->bitsPerPixel)) {
    return FALSE;
  }

  // Written beside the target and put in its place only when complete, so a
  // failed save leaves the old picture as it was.
  char temporary[MAX_PATH + 8];
  // Leaves room for the four added characters and the closing NUL: a path of 255 characters
  // passes, one of 256 is refused.
  if (lstrlenA(path) + 4 >= MAX_PATH) return FALSE;
  lstrcpyA(temporary, path);
  lstrcatA(temporary, ".$$$");
  bool written = false;
  {
    // The handle lives in this inner block so that the file is closed before the move below, which
    // would fail on a file still held open.
    suite::ScopedHandle file = OpenPictureFile(temporary, OF_CREATE | OF_WRITE);
    if (!file.ok()) return FALSE;
    FioImageInfo info = {};
    switch (desc->bitsPerPixel) {
      case 1: info.typeCode = kFioOneBit; break;
      case 24: info.typeCode = kFioTrueColour; break;
      // At 4 and 8 bits the type code also tells whether a palette goes with the picture; at 1 and
      // 24 bits the depth alone decides.
      case 4: info.typeCode = desc->palette ? kFioFourBitPalette : kFioFourBitNoPalette; break;
      case 8: info.typeCode = desc->palette ? kFioEightBitPalette : kFioEightBitNoPalette; break;
      default: info.typeCode = desc->bitsPerPixel; break;
    }
    info.width = desc->width;
    info.height = desc->height;
    info.bytesPerLine = desc->bytesPerLine;
    info.bitsPerPixel = desc->bitsPerPixel;
    info.xResolution = static_cast<uint16_t>(desc->resolution);
    info.yResolution = static_cast<uint16_t>(desc->resolution);
    info.reserved0 = 0;
    info.palette = desc->palette;
    written = saveHeader(file.get(), &info, desc->palette != nullptr, subformat) != 0;
    setCallback(ProgressToStatus);
    FioImageData data = {};
    data.size = static_cast<uint32_t>(size);
    data.mode = kFioModeMemory;
    data.memory = block;
    // Pixels are written only after a good header. Either failure leaves the flag false, and the
    // temporary file is then deleted.
    if (written) written = savePixels(file.get(), &data) != 0;
  }
  if (!written || !MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(temporary);
    return FALSE;
  }
  return TRUE;
}

// Reads just the header and leaves the descriptor alone on failure. Sizes and depth are passed on
// unchecked, and a missing resolution stays 0, unlike in ReadInto. Targa files are not probed.
BOOL ProbeImageFile(const char* path, ImageDesc* desc) {
  int fileType = PluginIndexFromExt(path);
  if (fileType < kTiffType || fileType > kJpegType) return FALSE;
  Plugin plugin(fileType);
  FioReadHeaderProc readHeader;
  if (!plugin.Bind("fioReadHeader", &readHeader)) return FALSE;
  if (!FileExists(path)) return FALSE;
  suite::ScopedHandle file = OpenPictureFile(path, OF_READ | OF_SHARE_DENY_WRITE);
  if (!file.ok()) return FALSE;
  FioImageInfo info = {};
  if (!readHeader(file.get(), &info, TRUE)) return FALSE;
  desc->fileType = static_cast<uint8_t>(fileType);
  desc->bytesPerLine = info.bytesPerLine;
  desc->width = info.width;
  desc->height = info.height;
  desc->planes = 1;
  desc->bitsPerPixel = static_cast<uint8_t>(info.bitsPerPixel);
  desc->resolution = info.xResolution;
  desc->palette = info.palette;
  return TRUE;
}

BOOL IsImageFile(const char* path) {
  ImageDesc desc = {};
  if (!ProbeImageFile(path, &desc)) return FALSE;
  // The probe handed over the palette, and this function needs just the depth, so the palette is
  // deleted here.
  if (desc.palette) DeleteObject(desc.palette);
  return desc.bitsPerPixel == 1 || desc.bitsPerPixel == 8 || desc.bitsPerPixel == 24;
}

int WINAPI ProgressToStatus(int first, int last, int current) {
  // An empty range would divide by zero below.
  if (last == first) return 0;
  // With first 0, last 480 and current 120 this gives 12000 / 480 = 25. The 64-bit arithmetic
  // keeps the multiplication by 100 from overflowing for large ranges.
  long long percent = (static_cast<long long>(current) - first) * 100 / (static_cast<long long>(last) - first);
  ShowProgress(static_cast<int>(percent));
  return 0;
}

// ---- packed DIBs ----

WORD DibNumColors(const void* header) {
  const auto* info = static_cast<const BITMAPINFOHEADER*>(header);
  WORD bits;
  // The size field comes first in both header kinds, so it can be read before the kind is known.
  // The old core header has no colour count, so its depth alone decides.
  if (info->biSize == sizeof(BITMAPCOREHEADER)) {
    bits = static_cast<const BITMAPCOREHEADER*>(header)->bcBitCount;
  } else {
    // A stated colour count wins over the depth: an 8-bit DIB that says 16 has 16 table entries,
    // not 256.
    if (info->biClrUsed != 0) return static_cast<WORD>(info->biClrUsed);
    bits = info->biBitCount;
  }
  switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

WORD PaletteSize(const void* header) {
  const auto* info = static_cast<const BITMAPINFOHEADER*>(header);
  // Core headers use 3-byte colour entries and the later ones 4-byte entries, so a full 8-bit
  // table takes 768 or 1024 bytes.
  return static_cast<WORD>(DibNumColors(header) * (info->biSize == sizeof(BITMAPCOREHEADER) ? 3 : 4));
}

BOOL DibInfo(HGLOBAL dib, BITMAPINFOHEADER* header) {
  if (!dib) return FALSE;
  std::memset(header, 0, sizeof *header);
  const void* bytes = GlobalLock(dib);
  if (!bytes) return FALSE;
  size_t available = GlobalSize(dib);
  // Copies no more than the block holds; the rest of the header keeps the zeros set above.
  std::memcpy(header, bytes, available < sizeof *header ? available : sizeof *header);
  GlobalUnlock(dib);
  if (header->biSize == sizeof(BITMAPINFOHEADER)) {
    if (header->biSizeImage == 0) {
      // DIB rows are padded to 4 bytes. At width 10 and 24 bits, (240 + 31) / 32 is 8, so a row
      // takes 32 bytes, which is then multiplied by the height.
      header->biSizeImage = static_cast<DWORD>(
          ((static_cast<long long>(header->biWidth) * header->biBitCount + 31) / 32 * 4) * header->biHeight);
    }
    if (header->biClrUsed == 0) header->biClrUsed = DibNumColors(header);
  }
  return TRUE;
}

BOOL ImagePluginPath(int fileType, char* path, size_t size) {
  // Also keeps the empty slot 0 of the table from reaching strlen.
  if (fileType < kTiffType || fileType > kTargaType) return FALSE;
  const size_t length = std::strlen(ProgramFolder) + std::strlen(kPluginFiles[fileType]);
  // The length excludes the closing NUL, so a length equal to the buffer size is already too long.
  // The two parts are joined as they are, so the folder must bring its own trailing separator.
  if (length >= size || length >= MAX_PATH) return FALSE;
  lstrcpyA(path, ProgramFolder);
  lstrcatA(path, kPluginFiles[fileType]);
  return TRUE;
}
