// Scanning straight into BMP files: the session started in one call, one image per
// MSG_XFERREADY written under the name the host gives, the disk-space check and the
// writer of native images.
#include <cstdio>
#include <cstring>
#include <string>

#include "file_io.h"
#include "scan_module.h"
#include "trace.h"

// Runs scans whose images go to BMP files named by the host. VimbleScan repairs a copy of the
// host's settings, opens and sets up the source and enables it. For an image that is ready,
// ProcessVimbleScanImage asks the host window for a name, checks the image, lets one of three
// transfers fill a temporary file beside the target, renames it and reports the result. It then
// ends the transfer and may close the session. The calls share scanToFileSettings,
// scanToFileActive and parentWindow, so a session must be started before an image is processed.
#define TQ_UNIT "TQ_10"

namespace {

const int kErrorCaption = 20004;
const int kInvalidPixelType = 20005;
const int kMorePages = 20006;
const DWORD kWritePiece = 61440;
// An image may need this much more than the drive says is free.
const unsigned long long kDiskSlack = 131072;

bool IsSupportedImage(const TW_IMAGEINFO& info) {
  // Type and depth must agree: grey at 4 bits is refused although a palette image at 4 bits
  // passes. The depths let through are 1, 4, 8 and 24, the ones the BMP header and palette sizes
  // are built for.
  switch (info.PixelType) {
    case TWPT_BW: return info.BitsPerPixel == 1;
    case TWPT_GRAY: return info.BitsPerPixel == 8;
    case TWPT_PALETTE: return info.BitsPerPixel == 4 || info.BitsPerPixel == 8;
    case TWPT_RGB: return info.BitsPerPixel == 24;
    default: return false;
  }
}

// A whole BMP of this image fits the format's 32-bit sizes.
bool FitsOneFile(const TW_IMAGEINFO& info) {
  // The sum is made in 64 bits so that an oversized image exceeds the limit and can be compared
  // with it, where 32 bits would wrap to a small number.
  unsigned long long row = ((static_cast<unsigned long long>(info.ImageWidth) * info.BitsPerPixel + 7) / 8 + 3) & ~3ull;
  // 54 bytes are the two BMP headers and 1024 a palette of 256 entries. The full palette is
  // counted at any depth, so the test errs on the strict side.
  return row * static_cast<unsigned long long>(info.ImageLength) + 54 + 1024 <= 0xffffffffull;
}

// A scale whose ends are the wrong way round becomes the default one.
void RepairScale(short* value, short* low, short* high, short defaultLow, short defaultHigh, short defaultValue) {
  // Equal ends count as wrong too, so a scale left at zero gets the defaults. The value is
  // replaced with its ends because it had a meaning on the old scale alone.
  if (*low >= *high) {
    *low = defaultLow;
    *high = defaultHigh;
    *value = defaultValue;
  }
}

// A name of its own in the folder of `name`, so that the finished file can take
// the place of an older one in one rename. Empty when none can be made.
std::string TemporaryNameBeside(const char* name) {
  std::string folder(name);
  // The colon counts as a separator so that a drive-relative name such as C:scan.bmp keeps its C:
  // in front. Without a separator the folder is empty and the file lands in the current directory,
  // like the target.
  size_t slash = folder.find_last_of("\\/:");
  folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  for (unsigned attempt = 0; attempt < 64; ++attempt) {
    char leaf[16];
    std::snprintf(leaf, sizeof leaf, "~tq%04X.tmp", static_cast<unsigned>((GetTickCount() + attempt * 7919u) & 0xffff));
    std::string candidate = folder + leaf;
    if (candidate.size() >= MAX_PATH) return std::string();
    // CREATE_NEW tests for the name and takes it in one step, so two scans at once cannot get the
    // same file. The empty file stays to hold the name; the caller has to rename or delete it.
    HANDLE file = CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return candidate;
    }
    // A name already in use is worth another try. Other errors, such as a missing folder, would
    // meet the next name as well.
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
  }
  return std::string();
}

}  // namespace

void TScanModule::RepairScanToFileSettings(ScanToFileSettings* settings) {
  ScanToFileSettings& s = *settings;
  if (s.selector != 1 && s.selector != 2) s.selector = 1;
  if (s.resolution <= 0) s.resolution = 100;
  if (s.pixelTypeFlag != 1 && s.pixelTypeFlag != 2 && s.pixelTypeFlag != 4) {
    s.pixelTypeFlag = 2;
    s.showSourceUI = 1;
  }
  RepairScale(&s.brightness, &s.brightnessMin, &s.brightnessMax, -1000, 1000, 0);
  // A value off its scale goes to the middle: with ends -1000 and 600, a brightness of 900 becomes
  // -200. This comes after RepairScale because a value cannot be judged by ends that are reversed.
  if (s.brightness < s.brightnessMin || s.brightness > s.brightnessMax)
    s.brightness = static_cast<short>((s.brightnessMin + s.brightnessMax) / 2);
  RepairScale(&s.contrast, &s.contrastMin, &s.contrastMax, -1000, 1000, 0);
  if (s.contrast < s.contrastMin || s.contrast > s.contrastMax)
    s.contrast = static_cast<short>((s.contrastMin + s.contrastMax) / 2);
  RepairScale(&s.highlight, &s.highlightMin, &s.highlightMax, 0, 255, 255);
  // Highlight falls back to the top of its scale and shadow to the bottom, which leaves the tonal
  // range uncut; a middle value would cut into it.
  if (s.highlight < s.highlightMin || s.highlight > s.highlightMax) s.highlight = s.highlightMax;
  RepairScale(&s.shadow, &s.shadowMin, &s.shadowMax, 0, 255, 0);
  if (s.shadow < s.shadowMin || s.shadow > s.shadowMax) s.shadow = s.shadowMin;
}

BOOL TScanModule::VimbleScan(HWND window, const char* appName, const ScanToFileSettings* settings) {
  TQ_TRACE("Coming TScanModule::VimbleScan");
  if (state == kStateSourceEnabled) {
    // A session under way keeps its settings and its routing.
    TQ_WARN("Sequence error in TScanModule::VimbleScan");
    TQ_TRACE("Leaving TScanModule::VimbleScan");
    return FALSE;
  }
  // The repairs below do not show in the host's structure, because they are made on this copy. It
  // also serves the images later: ProcessVimbleScanImage reads multiPage, feederEnable and
  // showSourceUI from it.
  scanToFileSettings = settings ? *settings : DefaultScanToFileSettings();
  TQ_TRACE("Processing some settings in TScanModule::VimbleScan");
  RepairScanToFileSettings(&scanToFileSettings);
  ScanToFileSettings& s = scanToFileSettings;
  // Until the source is enabled, images go the ordinary way: a session that does not
  // start leaves no later session routed to files.
  scanToFileActive = FALSE;
  BOOL started = FALSE;
  if (OpenDS(window, appName) != kTqSuccess) {
    TQ_WARN("OpenDS returns failure in TScanModule::VimbleScan");
  } else {
    // A refused pixel type or resolution does not stop the start: the source's window is shown
    // instead, so that the user can set it there. As s refers to the member, the change outlasts
    // this call.
    if (SetPixelType(s.pixelTypeFlag) != kTqSuccess) {
      TQ_WARN("SetPixelType returns failure in TScanModule::VimbleScan");
      s.showSourceUI = 1;
    }
    if (SetXResolution(s.resolution) != kTqSuccess || SetYResolution(s.resolution) != kTqSuccess) {
      TQ_WARN("Resolution setting return failure in TScanModule::VimbleScan");
      s.showSourceUI = 1;
    }
    // The results of these four calls and the two after them are ignored, so a source that lacks
    // such a control still scans.
    SetBrightness(s.brightness, s.brightnessMin, s.brightnessMax);
    SetContrast(s.contrast, s.contrastMin, s.contrastMax);
    SetHighlight(s.highlight, s.highlightMin, s.highlightMax);
    SetShadow(s.shadow, s.shadowMin, s.shadowMax);
    SetXferCount(s.multiPage ? -1 : 1);
    SetADFEnable(s.feederEnable);
    TQ_TRACE("Set Xfer Mech in TScanModule::VimbleScan");
    // Memory first, then file, then native; with none the source stays open.
    if (SetXferMech(4) == kTqSuccess || SetXferMech(2) == kTqSuccess || SetXferMech(1) == kTqSuccess) {
      if (EnableDS(s.showSourceUI != 0, s.modalUI != 0) != kTqSuccess) {
        TQ_WARN("EnableDS returns failure in TScanModule::VimbleScan");
        // After a refused enable the source is merely open, so DisableDS finds nothing to do and
        // reports success. CloseDS then closes the source and, through CloseDSM, the manager.
        DisableDS();
        CloseDS();
      } else {
        started = TRUE;
      }
    }
  }
  scanToFileActive = started;
  TQ_TRACE("Leaving TScanModule::VimbleScan");
  return started;
}

void TScanModule::EndScanToFileSession(const char* member) {
  // Closing the manager puts the desktop in place of the host's window.
  HWND host = parentWindow;
  EndAllXfer();
  DisableDS();
  CloseDS();
  // Cleared before the message goes out, because SendMessageA runs the host's handler before it
  // returns, and that handler may start another session.
  scanToFileActive = FALSE;
  TQ_TRACE(std::string("Send WM_SCANTOFILEDSCLOSED in TScanModule::") + member);
  SendMessageA(host, msgScanToFileDSClosed, 0, 0);
}

int TScanModule::AskMorePages() {
  char text[256] = {};
  LoadStringA(moduleInstance, kMorePages, text, sizeof text);
  return MessageBoxA(GetFocus(), text, appProductName, MB_YESNO | MB_TASKMODAL);
}

void TScanModule::ProcessVimbleScanImage() {
  TQ_TRACE("Coming TScanModule::ProcessVimbleScanImage");
  const char* member = xferMechFlag == 1 ? "VimbleScanDoNativeXfer"
                       : xferMechFlag == 2 ? "VimbleScanDoFileXfer"
                                           : "VimbleScanDoMemXfer";
  const std::string in = std::string(" in TScanModule::") + member;
  char name[256] = {};
  TQ_TRACE("Send TQ_SCANTOFILEGETNAME to get file name" + in);
  // SendMessageA waits while the host writes the name straight into this buffer, which has room
  // for 255 characters and a terminator. The last byte is zeroed afterwards in case the host
  // filled the buffer to its end.
  SendMessageA(parentWindow, msgScanToFileGetName, 0, reinterpret_cast<LPARAM>(name));
  name[sizeof name - 1] = '\0';

  int result = kTqSuccess;
  TW_IMAGEINFO info = {};
  // No branch returns early: the host must hear of the end and the source must be told that the
  // image is finished, even when nothing was transferred.
  if (Call(&dsIdentity, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) {
    TQ_WARN("MSG_GET DAT_IMAGEINFO error" + in);
    result = kTqBummer;
  } else if (info.ImageWidth <= 0 || info.ImageLength <= 0) {
    // The BMP header and the file size are worked out before the first strip arrives, so a length
    // the source does not know yet cannot be handled.
    TQ_WARN("Cannot support unknown length or height" + in);
    result = kTqBummer;
  } else if (!IsSupportedImage(info)) {
    TQ_WARN("Invalid pixel type" + in);
    char text[256] = {}, caption[256] = {};
    LoadStringA(moduleInstance, kInvalidPixelType, text, sizeof text);
    LoadStringA(moduleInstance, kErrorCaption, caption, sizeof caption);
    MessageBoxA(GetFocus(), text, caption, MB_OK | MB_TASKMODAL);
    result = kTqBummer;
  } else if (!FitsOneFile(info)) {
    TQ_WARN("Cannot support unknown length or height" + in);
    result = kTqBummer;
  } else {
    // The image goes to a file of its own first: the file of that name, if any,
    // stays as it was until the new one is complete.
    std::string temporary = name[0] ? TemporaryNameBeside(name) : std::string();
    // A host that gave no name gets kTqFileError without a transfer. CheckDiskSpace also shows
    // that the file can be created before the source is asked for the image.
    result = temporary.empty() ? static_cast<int>(kTqFileError) : CheckDiskSpace(temporary.c_str(), &info);
    if (result != kTqSuccess) {
      TQ_WARN("CheckDiskSpace returns failure" + in);
    } else if (xferMechFlag == 1) {
      result = VimbleScanDoNativeXfer(temporary.c_str());
    } else if (xferMechFlag == 2) {
      result = VimbleScanDoFileXfer(temporary.c_str());
    } else {
      result = VimbleScanDoMemXfer(temporary.c_str(), &info);
    }
    // The rename stays inside one folder, so no data is copied. If it fails, for example because
    // the target is open elsewhere, a good transfer still ends as kTqFileError.
    if (result == kTqSuccess && !MoveFileExA(temporary.c_str(), name, MOVEFILE_REPLACE_EXISTING)) {
      TQ_WARN("Create file error" + in);
      result = kTqFileError;
    }
    if (result != kTqSuccess && !temporary.empty()) DeleteFileA(temporary.c_str());
  }
  TQ_TRACE("Send WM_SCANTOFILEXFEREND to AP" + in);
  // Sent after failures too, so the host gets one end message for each name it was asked for. The
  // cast through LONG_PTR keeps the sign of a negative result where WPARAM is wider than int.
  SendMessageA(parentWindow, msgScanToFileXferEnd, static_cast<WPARAM>(static_cast<LONG_PTR>(result)), 0);

  TW_INT16 pending = 0;
  EndThisXfer(&pending);
  bool ends;
  if (!scanToFileSettings.multiPage) {
    ends = true;
  } else if (pending == 0) {
    ends = false;
  } else {
    int loaded = 0;
    ends = !(scanToFileSettings.feederEnable && IsADFPaperLoaded(&loaded) == kTqSuccess && loaded) &&
           AskMorePages() == IDNO;
  }
  if (ends || !scanToFileSettings.showSourceUI) EndScanToFileSession(member);
  TQ_TRACE("Leaving TScanModule::ProcessVimbleScanImage");
}

// Must follow the failed call directly: the condition fetched at the end belongs to the latest
// failure, and another call to the source could replace it. A cancel needs no such question.
int TScanModule::FailedXfer(TW_UINT16 rc, const char* member) {
  if (rc == TWRC_CANCEL) {
    TQ_WARN(std::string("Image xfer canceled in TScanModule::") + member);
    return kTqSourceCancelled;
  }
  TQ_WARN(std::string("Image xfer error in TScanModule::") + member);
  return GetTWAINStatusCode();
}

int TScanModule::VimbleScanDoNativeXfer(const char* name) {
  TQ_TRACE("Coming TScanModule::VimbleScanDoNativeXfer");
  TQ_TRACE("MSG_GET DAT_IMAGENATIVEXFER in TScanModule::VimbleScanDoNativeXfer");
  TW_HANDLE dib = nullptr;
  // With TWRC_XFERDONE the DIB passes into this code's ownership, so it is freed below whether or
  // not it could be written. A null handle in spite of success becomes a file error.
  TW_UINT16 rc = Call(&dsIdentity, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
  int result;
  if (rc == TWRC_XFERDONE) {
    result = dib ? WriteDIBHandleToFile(dib, name) : static_cast<int>(kTqFileError);
    if (dib) GlobalFree(dib);
  } else {
    result = FailedXfer(rc, "VimbleScanDoNativeXfer");
  }
  TQ_TRACE("Leaving TScanModule::VimbleScanDoNativeXfer");
  return result;
}

int TScanModule::VimbleScanDoFileXfer(const char* name) {
  TQ_TRACE("Coming TScanModule::VimbleScanDoFileXfer");
  TQ_TRACE("MSG_SET DAT_SETUPFILEXFER in TScanModule::VimbleScanDoFileXfer");
  TW_SETUPFILEXFER setup = {};
  CopyBounded(setup.FileName, sizeof setup.FileName, name, sizeof setup.FileName);
  setup.Format = TWFF_BMP;
  int result;
  if (Call(&dsIdentity, DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup) != TWRC_SUCCESS) {
    TQ_WARN("MSG_SET DAT_SETUPFILEXFER error in TScanModule::VimbleScanDoFileXfer");
    result = GetTWAINStatusCode();
  } else {
    TQ_TRACE("MSG_GET DAT_IMAGEFILEXFER in TScanModule::VimbleScanDoFileXfer");
    // The source writes the file by itself. This call has no data argument; the name and format
    // come from the setup above, which must have succeeded.
    TW_UINT16 rc = Call(&dsIdentity, DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
    result = rc == TWRC_XFERDONE ? static_cast<int>(kTqSuccess) : FailedXfer(rc, "VimbleScanDoFileXfer");
  }
  TQ_TRACE("Leaving TScanModule::VimbleScanDoFileXfer");
  return result;
}

int TScanModule::CheckDiskSpace(const char* name, const TW_IMAGEINFO* info) {
  TQ_TRACE("Coming TScanModule::CheckDiskSpace");
  int result = kTqSuccess;
  HANDLE file = tqfile::Create(name);
  if (file == INVALID_HANDLE_VALUE) {
    TQ_WARN("Create file error in TScanModule::CheckDiskSpace");
    result = kTqFileError;
  } else {
    char root[4] = {};
    std::strncpy(root, name, 3);
    unsigned long long needed = static_cast<unsigned long long>(ImageBytesPerRow(info)) *
                                static_cast<TW_UINT32>(info->ImageLength > 0 ? info->ImageLength : 0);
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    // A drive that cannot be asked (a share, a relative name) passes.
    if (GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)) {
      // Widened before multiplying: 8 sectors of 512 bytes and 2,000,000 free clusters make
      // 8,192,000,000 bytes, more than 32 bits hold.
      unsigned long long available = static_cast<unsigned long long>(sectorsPerCluster) * bytesPerSector * freeClusters;
      if (needed > available + kDiskSlack) {
        TQ_WARN("Disk space is not enough in TScanModule::CheckDiskSpace");
        result = kTqDiskFull;
      }
    }
    CloseHandle(file);
  }
  TQ_TRACE("Leaving TScanModule::CheckDiskSpace");
  return result;
}

int TScanModule::WriteDIBHandleToFile(HANDLE dib, const char* name) {
  TQ_TRACE("Coming TScanModule::WriteDIBHandleToFile");
  int result = kTqSuccess;
  HANDLE file = tqfile::Create(name);
  if (file == INVALID_HANDLE_VALUE) {
    TQ_WARN("Create file error in TScanModule::WriteDIBHandleToFile");
    TQ_TRACE("Leaving TScanModule::WriteDIBHandleToFile");
    return kTqFileError;
  }
  const BYTE* block = static_cast<const BYTE*>(GlobalLock(dib));
  // GlobalSize can exceed the size asked for at allocation, so it serves as an upper bound and the
  // real size is worked out from the header. A block that cannot be locked counts as 0 and fails
  // the header test.
  unsigned long long blockSize = block ? GlobalSize(dib) : 0;
  BITMAPINFOHEADER header = {};
  if (blockSize >= sizeof header) std::memcpy(&header, block, sizeof header);
  // The DIB's own header describes its size; no byte past the block is read.
  unsigned long long headerSize = header.biSize >= sizeof header && header.biSize <= blockSize ? header.biSize : 0;
  if (headerSize == 0 || blockSize > 0xffffffffull - 14) {
    TQ_WARN("Error in _lwrite in TScanModule::WriteDIBHandleToFile");
    result = kTqFileError;
  } else {
    unsigned long long entries = header.biClrUsed ? header.biClrUsed : header.biBitCount <= 8 ? 1ull << header.biBitCount : 0;
    unsigned long long width = header.biWidth < 0 ? 0 - static_cast<long long>(header.biWidth) : header.biWidth;
    // A negative height marks a top-down DIB and its magnitude is needed here. Widening first lets
    // even the lowest 32-bit value be negated.
    unsigned long long height = header.biHeight < 0 ? 0 - static_cast<long long>(header.biHeight) : header.biHeight;
    unsigned long long rowSize = ((width * header.biBitCount + 7) / 8 + 3) & ~3ull;
    // Uncompressed sizes are computed because biSizeImage may be zero for BI_RGB. Compressed rows
    // have no fixed length, so there the header's figure is used.
    unsigned long long pixels = header.biCompression == BI_RGB || header.biCompression == BI_BITFIELDS
                                    ? rowSize * height
                                    : header.biSizeImage;
    // After a plain 40-byte header the three 4-byte colour masks stand on their own and push the
    // pixels back; longer headers hold them inside.
    unsigned long long masks = header.biCompression == BI_BITFIELDS && headerSize == sizeof header ? 12 : 0;
    unsigned long long offBits = 14 + headerSize + masks + 4 * entries;
    // offBits includes the 14-byte file header and dibSize does not. An 8-bit DIB of 100 by 50 has
    // 1024 palette bytes and 5000 of pixels: offBits is 1078, dibSize 6064 and the file 6078
    // bytes.
    unsigned long long dibSize = offBits - 14 + pixels;
    // A header that claims more than the block holds is cut to the block, and the pixel offset is
    // then kept within the file.
    if (dibSize > blockSize) dibSize = blockSize;
    if (offBits > 14 + dibSize) offBits = 14 + dibSize;
    BYTE fileHeader[14] = {'B', 'M'};
    DWORD fileSize = static_cast<DWORD>(dibSize + 14);
    DWORD offset = static_cast<DWORD>(offBits);
    std::memcpy(fileHeader + 2, &fileSize, 4);
    std::memcpy(fileHeader + 10, &offset, 4);
    bool written = tqfile::Write(file, fileHeader, sizeof fileHeader);
    for (unsigned long long at = 0; written && at < dibSize;) {
      DWORD piece = dibSize - at < kWritePiece ? static_cast<DWORD>(dibSize - at) : kWritePiece;
      written = tqfile::Write(file, block + at, piece);
      at += piece;
    }
    if (!written) {
      TQ_WARN("Error in _lwrite in TScanModule::WriteDIBHandleToFile");
      result = kTqFileError;
    }
  }
  if (block) GlobalUnlock(dib);
  CloseHandle(file);
  TQ_TRACE("Leaving TScanModule::WriteDIBHandleToFile");
  return result;
}
