// The transfers of ready images, their records shared with the host, and the
// dispatcher that picks a transfer by the source's mechanism.
#include <cstring>
#include <string>

#include "scan_module.h"
#include "trace.h"

// Moves ready images from the source to the host, one image per pass of a loop that runs until
// nothing is pending. ProcessScanImage picks the loop: native and file transfers share
// RunXferLoop, and memory transfers have their own because they arrive in strips. A pass reads the
// image information into a static record, announces it, fetches the image unless the host
// cancelled, reports the status and ends the transfer. SendMessageA returns after the host has
// handled the message, so cancel flags and buffers it set can be read on the next line.
// TGlobalBuffer owns the strip memory when the host supplies none.
#define TQ_UNIT "TQ_8"

namespace {

// The records whose addresses the host receives; they live as long as the library.
ScanImageInfo g_nativeInfo;
ScanImageInfo g_fileInfo;
ScanImageInfo g_memoryInfo;
ScanStripInfo g_stripInfo;
// One buffer record serves the three mechanisms, so transfers must not overlap.
ScanTransferBuffer g_transferBuffer;

const TW_UINT16 kPixelTypeCount = 9;  // TWPT_BW to TWPT_CIEXYZ

// The flags of TWPT_BW, TWPT_GRAY, TWPT_RGB and TWPT_PALETTE, the types whose rows PrepareStrip
// compares with a DIB row.
bool IsPlainPixelType(WORD flag) { return flag == 1 || flag == 2 || flag == 4 || flag == 8; }

// The resolution as whole dots per inch, or -1 when that does not fit the record.
short DotsPerInch(TW_FIX32 resolution, double factor) {
  double dpi = FIX32ToFloat(resolution) * factor;
  // The range test comes first because converting a double that long long can't hold is undefined.
  // A value of 40000 has low 16 bits that read as -25536, so it is reported as -1.
  long long whole = dpi > -1e15 && dpi < 1e15 ? static_cast<long long>(dpi) : 0;
  short low = static_cast<short>(static_cast<unsigned short>(whole & 0xffff));
  return low < 0 ? -1 : low;
}

}  // namespace

// The members must be empty before Allocate runs, because it asks IsValid about them.
TGlobalBuffer::TGlobalBuffer(DWORD bytes) : size(0), handle(nullptr), data(nullptr) { Allocate(bytes); }

TGlobalBuffer::~TGlobalBuffer() { Free(); }

// May be called again on a filled buffer, whose old block is released first. Zero bytes or a
// failed allocation leaves the buffer empty, and size is set last, once the memory is locked.
void TGlobalBuffer::Allocate(DWORD bytes) {
  if (IsValid()) Free();
  if (bytes == 0) return;
  handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!handle) return;
  // A moveable block has no fixed address until it is locked; the lock is held until Free so that
  // data stays valid.
  data = static_cast<BYTE*>(GlobalLock(handle));
  if (!data) {
    Free();
    return;
  }
  size = bytes;
}

void TGlobalBuffer::Free() {
  if (!handle) return;
  if (data) GlobalUnlock(handle);
  GlobalFree(handle);
  // Clearing the handle makes a second call do nothing, which matters when the destructor follows
  // an explicit Free, as in DoMemXfer.
  handle = nullptr;
  data = nullptr;
  size = 0;
}

void TScanModule::FillImageInfo(ScanImageInfo* record, const TW_IMAGEINFO& info) {
  // Flag 1, inches, holds if GetUnit leaves the variable alone. The factor brings resolutions
  // given per centimetre or another unit to dots per inch.
  TW_UINT16 unit = 1;
  GetUnit(&unit);
  double factor = UnitFactorOf(unit);
  record->xDpi = DotsPerInch(info.XResolution, factor);
  record->yDpi = DotsPerInch(info.YResolution, factor);
  record->imageWidth = info.ImageWidth;
  record->imageLength = info.ImageLength;
  record->samplesPerPixel = info.SamplesPerPixel;
  std::memcpy(record->bitsPerSample, info.BitsPerSample, sizeof record->bitsPerSample);
  record->bitsPerPixel = info.BitsPerPixel;
  // Going through the unsigned type keeps the upper half of the DWORD clear whatever the sign of
  // Planar.
  record->planar = static_cast<DWORD>(static_cast<TW_UINT16>(info.Planar));
  // A pixel type outside the table leaves the flag of the image before.
  if (info.PixelType >= 0 && info.PixelType < kPixelTypeCount)
    record->pixelTypeFlag = static_cast<WORD>(1u << info.PixelType);
  record->compression = info.Compression;
}

void TScanModule::SendCloseRequest(const char* member) {
  // The request is left out only when showUI is set and oneFileOnly is not.
  if (!showUI || oneFileOnly) {
    TQ_TRACE(std::string("Send WM_CLOSEDSREQ in TScanModule::") + member);
    SendMessageA(parentWindow, msgCloseDSReq, 0, 0);
  }
}

// The frame shared by native and file transfers; fetch does the actual transfer and returns a
// status. If the image information can't be read the host hears nothing of that image, yet the
// transfer is still ended so that the loop can move on.
template <typename Fetch>
void TScanModule::RunXferLoop(const char* member, ScanImageInfo* record, TW_UINT16 mechanismFlag,
                              void* transferBuffer, Fetch fetch) {
  const std::string in = std::string(" in TScanModule::") + member;
  TQ_TRACE(std::string("Coming TScanModule::") + member);
  TW_INT16 pending = 0;
  do {
    // Cleared before the start message, because the host sets these flags while handling it and a
    // cancel from the image before must not carry over.
    cancelThisXfer = cancelAllXfer = FALSE;
    TW_IMAGEINFO info = {};
    if (Call(&dsIdentity, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) {
      TQ_WARN("Error in get DAT_IMAGEINFO" + in);
    } else {
      FillImageInfo(record, info);
      record->mechanismFlag = mechanismFlag;
      // Set anew for each image, so a pointer the host stored here for the previous one isn't used
      // again.
      record->transferBuffer = transferBuffer;
      TQ_TRACE("Send WM_XFERSTART" + in);
      SendMessageA(parentWindow, msgXferStart, 0, reinterpret_cast<LPARAM>(record));
      int status;
      if (cancelThisXfer || cancelAllXfer) {
        TQ_WARN("AP cancel image xfer" + in);
        status = kTqHostCancelled;
      } else {
        status = fetch();
        if (status == kTqSourceCancelled)
          TQ_WARN("Image xfer canceled" + in);
        else if (status != kTqSuccess)
          TQ_WARN("Image xfer error" + in);
      }
      // Sent after a cancel or an error as well, so each start message gets its end message. The
      // cast through LONG_PTR keeps a negative status negative in 64 bits.
      SendMessageA(parentWindow, msgXferEnd, static_cast<WPARAM>(static_cast<LONG_PTR>(status)),
                   reinterpret_cast<LPARAM>(record));
    }
    EndThisXfer(&pending);
    // Tested after the end message, so the host can still stop the series while handling that one.
    if (cancelAllXfer) {
      EndAllXfer();
      break;
    }
  } while (pending != 0);
  SendCloseRequest(member);
  TQ_TRACE(std::string("Leaving TScanModule::") + member);
}

void TScanModule::DoNativeXfer() {
  RunXferLoop("DoNativeXfer", &g_nativeInfo, 1, nullptr, [this]() {
    TQ_TRACE("MSG_GET DAT_IMAGENATIVEXFER in TScanModule::DoNativeXfer");
    // Cleared so that a handle from the image before can't be mistaken for this one's.
    g_transferBuffer.nativeHandle = nullptr;
    TW_UINT16 rc = Call(&dsIdentity, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &g_transferBuffer.nativeHandle);
    if (rc == TWRC_XFERDONE) {
      HANDLE dib = g_transferBuffer.nativeHandle;
      // The host named a place for the handle: the DIB is the host's from now on.
      if (g_nativeInfo.transferBuffer)
        *static_cast<HANDLE*>(g_nativeInfo.transferBuffer) = dib;
      else if (dib)
        GlobalFree(dib);
      return static_cast<int>(kTqSuccess);
    }
    // A cancel has its own return code; the status code is fetched only for real failures.
    return rc == TWRC_CANCEL ? static_cast<int>(kTqSourceCancelled) : GetTWAINStatusCode();
  });
}

void TScanModule::DoFileXfer() {
  RunXferLoop("DoFileXfer", &g_fileInfo, 2, &g_transferBuffer, [this]() {
    TQ_TRACE("MSG_SET DAT_SETUPFILEXFER in TScanModule::DoFileXfer");
    TW_SETUPFILEXFER setup = {};
    // The host's text as it stands, up to its NUL or 255 characters.
    CopyBounded(setup.FileName, sizeof setup.FileName, g_transferBuffer.fileName, sizeof g_transferBuffer.fileName);
    setup.Format = TWFF_BMP;
    if (Call(&dsIdentity, DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup) != TWRC_SUCCESS) {
      TQ_WARN("MSG_SET DAT_SETUPFILEXFER error in TScanModule::DoFileXfer");
      return GetTWAINStatusCode();
    }
    TQ_TRACE("Get image by DAT_IMAGEFILEXFER");
    // A file transfer carries no data argument: the name and format set just before tell the
    // source where to write.
    TW_UINT16 rc = Call(&dsIdentity, DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
    if (rc == TWRC_XFERDONE) return static_cast<int>(kTqSuccess);
    return rc == TWRC_CANCEL ? static_cast<int>(kTqSourceCancelled) : GetTWAINStatusCode();
  });
}

// Tries the sizes in the order given and stops at the first that can be allocated. DoMemXfer
// passes preferred, minimum, maximum, so a failed preferred size is followed by the smallest one.
bool TScanModule::AllocateStripBuffer(TGlobalBuffer* buffer, std::initializer_list<TW_UINT32> sizes) {
  for (TW_UINT32 size : sizes) {
    buffer->Allocate(size);
    if (buffer->IsValid()) return true;
  }
  return false;
}

// Describes one strip in g_stripInfo and puts its pixels into DIB byte order in place. data and
// bufferSize must be the buffer that was handed to the source for this strip, since the bounds
// below are taken from them.
void TScanModule::PrepareStrip(TW_IMAGEMEMXFER* strip, BYTE* data, TW_UINT32 bufferSize) {
  TW_IMAGEINFO layout = {};
  layout.ImageWidth = g_memoryInfo.imageWidth;
  layout.BitsPerPixel = g_memoryInfo.bitsPerPixel;
  TW_UINT32 dibRow = ImageBytesPerRow(&layout);
  bool plain = g_memoryInfo.compression == TWCP_NONE && IsPlainPixelType(g_memoryInfo.pixelTypeFlag);
  // For plain images the row count is worked out again when the sizes disagree: 10 rows of 303
  // bytes with 2424 bytes written become 2424 / 303 = 8 rows. The products are taken in 64 bits so
  // that large claims don't wrap round and match by chance.
  TW_UINT32 rows = strip->Rows;
  if (plain && strip->BytesPerRow != 0 &&
      (static_cast<unsigned long long>(strip->BytesPerRow) * rows != strip->BytesWritten ||
       static_cast<unsigned long long>(dibRow) * rows != strip->BytesWritten)) {
    rows = strip->BytesWritten / strip->BytesPerRow;
    TQ_WARN("not 4-byte align in TScanModule::DoMemXfer");
  }
  // Whatever the source claims, the strip lies inside the buffer it was given.
  TW_UINT32 bytesWritten = strip->BytesWritten < bufferSize ? strip->BytesWritten : bufferSize;
  TW_UINT32 bytesPerRow = strip->BytesPerRow < bufferSize ? strip->BytesPerRow : bufferSize;
  // The clamped row length is used here, so rows times bytesPerRow can't exceed the buffer; a row
  // length of 0 gives no rows.
  TW_UINT32 fittingRows = bytesPerRow ? bufferSize / bytesPerRow : 0;
  if (rows > fittingRows) rows = fittingRows;
  // TWAIN gives -1 for a length not known in advance, and then there is no lower edge to clip to.
  // Otherwise a strip at offset 950 of 1000 keeps at most 50 rows, and one past the end keeps
  // none.
  if (g_memoryInfo.imageLength > 0) {
    TW_UINT32 length = static_cast<TW_UINT32>(g_memoryInfo.imageLength);
    TW_UINT32 below = strip->YOffset < length ? length - strip->YOffset : 0;
    if (rows > below) rows = below;
  }
  TW_UINT32 columns = strip->Columns;
  if (g_memoryInfo.imageWidth > 0) {
    TW_UINT32 width = static_cast<TW_UINT32>(g_memoryInfo.imageWidth);
    TW_UINT32 right = strip->XOffset < width ? width - strip->XOffset : 0;
    if (columns > right) columns = right;
  }
  // Copies the leading part that the two records have in common; the strip's own values are set
  // after it.
  std::memcpy(g_stripInfo.image, &g_memoryInfo, kScanImageInfoCommon);
  g_stripInfo.bytesPerRow = bytesPerRow;
  g_stripInfo.columns = columns;
  g_stripInfo.rows = rows;
  g_stripInfo.xOffset = strip->XOffset;
  g_stripInfo.yOffset = strip->YOffset;
  g_stripInfo.bytesWritten = bytesWritten;
  // True only for an uncompressed plain image whose row length already equals the DIB row length.
  g_stripInfo.dibReady = plain && bytesPerRow == dibRow;
  g_stripInfo.transferBuffer = &g_transferBuffer;

  // In compressed or planar data neighbouring bytes don't form one pixel, so the swapping below
  // would scramble them.
  if (g_memoryInfo.compression != TWCP_NONE || g_memoryInfo.planar != 0) return;
  TW_UINT32 pixelBytes = 0;
  if (g_memoryInfo.pixelTypeFlag == 4 && g_memoryInfo.bitsPerPixel == 24) {
    TQ_TRACE("Swap R,G data in TScanModuke::DoMemXfer");
    pixelBytes = 3;
  } else if (g_memoryInfo.pixelTypeFlag == 4 && g_memoryInfo.bitsPerPixel == 48) {
    TQ_TRACE("Swap R,G data in TScanModuke::DoMemXfer");
    pixelBytes = 6;
  } else if (g_memoryInfo.pixelTypeFlag == 2 && g_memoryInfo.bitsPerPixel == 16) {
    TQ_TRACE("Swap hi-byte & lo-byte data in TScanModuke::DoMemXfer");
    pixelBytes = 2;
  }
  if (pixelBytes == 0) return;
  // A row holds no more pixels than its bytes do.
  TW_UINT32 pixels = columns < bytesPerRow / pixelBytes ? columns : bytesPerRow / pixelBytes;
  for (TW_UINT32 r = 0; r < rows; ++r) {
    BYTE* pixel = data + static_cast<size_t>(r) * bytesPerRow;
    for (TW_UINT32 k = 0; k < pixels; ++k, pixel += pixelBytes)
      for (TW_UINT32 a = 0, b = pixelBytes - 1; a < b; ++a, --b) {
        BYTE swap = pixel[a];
        pixel[a] = pixel[b];
        pixel[b] = swap;
      }
  }
}

void TScanModule::DoMemXfer() {
  TQ_TRACE("Coming TScanModule::DoMemXfer");
  pendingCount = 9999;
  TGlobalBuffer library;
  TW_INT16 pending = 0;
  do {
    TW_UINT32 minimum = 0, maximum = 0, preferred = 0;
    // The result isn't looked at: a failed request still yields usable sizes, and zeros left by a
    // refused gate end in the low memory status below.
    GetMemXferSize(&minimum, &maximum, &preferred);
    cancelThisXfer = cancelAllXfer = FALSE;
    bool started = false;
    int status = kTqSuccess;
    TW_IMAGEINFO info = {};
    if (Call(&dsIdentity, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) {
      TQ_WARN("Error in get DAT_IMAGEINFO in TScanModule::DoMemXfer");
    } else {
      FillImageInfo(&g_memoryInfo, info);
      g_memoryInfo.mechanismFlag = 4;
      g_memoryInfo.transferBuffer = &g_transferBuffer;
      // Forgets the buffer of the previous image, so the test after the start message sees only
      // what the host names for this one.
      g_transferBuffer.memory.size = 0;
      g_transferBuffer.memory.data = nullptr;
      TQ_TRACE("Send WM_XFERSTART in TScanModule::DoMemXfer");
      SendMessageA(parentWindow, msgXferStart, 0, reinterpret_cast<LPARAM>(&g_memoryInfo));
      // Remembers that the start message went out, so that the end message is sent for this image
      // and for no other.
      started = true;
      if (cancelThisXfer || cancelAllXfer) {
        TQ_WARN("AP cancel image xfer in TScanModule::DoMemXfer");
        status = kTqHostCancelled;
      } else {
        TQ_TRACE("Process memory buffer in TScanModule::DoMemXfer");
        TW_UINT32 size = g_transferBuffer.memory.size;
        void* data = g_transferBuffer.memory.data;
        if (!size || !data) {
          if (AllocateStripBuffer(&library, {preferred, minimum, maximum})) {
            // The library's buffer is also entered in the shared record, so the host can find the
            // data there and later strips go on using it.
            size = g_transferBuffer.memory.size = library.Size();
            data = g_transferBuffer.memory.data = library.Data();
          } else {
            TQ_WARN("Low Memory in TScanModule::DoMemXfer");
            status = kTqLowMemory;
            // A size of 0 skips the strip loop, while the end message still reports the status.
            size = 0;
          }
        }
        if (size) {
          TQ_TRACE("Memory buffer size = " + std::to_string(size) + " in TScanModule::DoMemXfer");
          TQ_TRACE("Do while-loop to get image data in TScanModule::DoMemXfer");
        }
        while (size) {
          TW_IMAGEMEMXFER strip = {};
          // Tells the source that the application owns the memory and that TheMem is a plain
          // pointer, not a handle.
          strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
          strip.Memory.Length = size;
          strip.Memory.TheMem = data;
          TQ_TRACE("MSG_GET DAT_IMAGEMEMXFER in TScanModule::DoMemXfer");
          TW_UINT16 rc = Call(&dsIdentity, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
          if (rc == TWRC_CANCEL) {
            TQ_WARN("image xfer canceled in TScanModule::DoMemXfer");
            status = kTqSourceCancelled;
            break;
          }
          if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) {
            TQ_WARN("Image xfer error in TScanModule::DoMemXfer");
            status = GetTWAINStatusCode();
            break;
          }
          PrepareStrip(&strip, static_cast<BYTE*>(data), size);
          TQ_TRACE("Send WM_XFERDATA in TScanModule::DoMemXfer");
          SendMessageA(parentWindow, msgXferData, 0, reinterpret_cast<LPARAM>(&g_stripInfo));
          if (cancelThisXfer || cancelAllXfer) {
            status = kTqHostCancelled;
            break;
          }
          // Tested after the strip is sent, because the last strip arrives together with
          // TWRC_XFERDONE and would otherwise be lost.
          if (rc == TWRC_XFERDONE) break;
          // The host may have named another buffer for the next strip.
          if (g_transferBuffer.memory.size && g_transferBuffer.memory.data) {
            // If the host cleared either field, the library's buffer takes over, allocated now if
            // it wasn't needed before.
            size = g_transferBuffer.memory.size;
            data = g_transferBuffer.memory.data;
          } else if (library.IsValid() || AllocateStripBuffer(&library, {preferred, minimum, maximum})) {
            size = library.Size();
            data = library.Data();
          } else {
            TQ_WARN("Low Memory in TScanModule::DoMemXfer");
            status = kTqLowMemory;
            break;
          }
        }
      }
    }
    // Here the transfer is ended before the end message, the reverse of RunXferLoop, so that
    // pendingCount is already right when the host handles it.
    EndThisXfer(&pending);
    // The real count stands here only until the end message returns; outside that span the field
    // holds 9999. A pending value of -1 is stored as 65535.
    pendingCount = static_cast<TW_UINT16>(pending);
    if (started)
      SendMessageA(parentWindow, msgXferEnd, static_cast<WPARAM>(static_cast<LONG_PTR>(status)),
                   reinterpret_cast<LPARAM>(&g_memoryInfo));
    pendingCount = 9999;
    if (cancelAllXfer) {
      EndAllXfer();
      break;
    }
  } while (pending != 0);
  if (!showUI || oneFileOnly) {
    TQ_TRACE("Send TQ_CLOSEDSREQ in TScanModule::DoMemXfer");
    SendMessageA(parentWindow, msgCloseDSReq, 0, 0);
  }
  // Released after the last message, so the strip memory stays valid as long as the host is being
  // called.
  library.Free();
  TQ_TRACE("Leaving TScanModule::DoMemXfer");
}

void TScanModule::ProcessScanImage() {
  TQ_TRACE("Coming TScanModule::ProcessScanImage");
  // Memory transfer remains the choice if GetXferMech doesn't write the variable.
  TW_UINT16 mechanism = 4;
  GetXferMech(&mechanism);
  if (mechanism == 1)
    DoNativeXfer();
  else if (mechanism == 2)
    DoFileXfer();
  else
    DoMemXfer();
  TQ_TRACE("Leaving TScanModule::ProcessScanImage");
}
