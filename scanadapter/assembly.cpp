/*
 * Builds a bottom-up DIB from the strips of a scan, by one of two routes that the start record
 * selects. With a known length the DIB is allocated at once and each strip is copied straight into
 * it. With an unknown length the strips are kept as copies while the extents grow, and the DIB is
 * built from them at the end. Both routes share CreateDib for the block and PlaceStrip for the
 * pixels. Calls come in the order start, data, end; a cancel drops everything held and refuses
 * further strips until the next accepted start.
 */
#include "assembly.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tqtwain {

namespace {

// The largest DIB the adapter builds; a larger image counts as more than memory
// holds, whatever the address space would allow.
const unsigned long long kMaxDibBytes = 0x7ff00000ull;
const long long kMaxExtent = 0x7fffffffLL;
const long kLengthUnknown = -1;
const WORD kPixelTypeBw = 1, kPixelTypeGrey = 2, kPixelTypePalette = 8, kPixelTypeCmyk = 32;
// Zero-filled memory matters: pixels that no strip covers, and colour tables that WriteHeader
// leaves alone, stay zero.
const UINT kBlockFlags = GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE;

// The image fields a strip record repeats.
ScanImageInfo ImageOf(const ScanStripInfo& strip) {
  // Only the shared leading bytes are copied; the fields after them stay zero.
  ScanImageInfo info = {};
  std::memcpy(&info, strip.image, kScanImageInfoCommon);
  return info;
}

// Dots per inch divided by 0.0254, in integers. The added 177 rounds up once the remainder reaches
// 77: 300 dpi leaves 6 and gives 11811, 150 dpi leaves 130 and gives 5906.
LONG PixelsPerMetre(short dpi) { return (static_cast<LONG>(dpi) * 10000 + 177) / 254; }

// An extent as the records give it: the value, or 0 when the source does not know it.
long long Extent(long value) { return value == kLengthUnknown ? 0 : value; }

// Null means there is nothing to read, and `*size` is then left unset.
const BYTE* StripData(const ScanStripInfo& strip, size_t* size) {
  auto* buffer = static_cast<const ScanTransferBuffer*>(strip.transferBuffer);
  if (!buffer || !buffer->memory.data || buffer->memory.size == 0) return nullptr;
  *size = buffer->memory.size;
  return static_cast<const BYTE*>(buffer->memory.data);
}

// A DIB block of `layout`, zero-filled and locked at `*base`; null when memory is short.
HGLOBAL AllocateDib(const DibLayout& layout, BYTE** base) {
  HGLOBAL dib = GlobalAlloc(kBlockFlags, layout.HeaderBytes() + layout.pixelBytes);
  *base = dib ? static_cast<BYTE*>(GlobalLock(dib)) : nullptr;
  if (*base) return dib;
  if (dib) GlobalFree(dib);
  return nullptr;
}

}  // namespace

LayoutFit MakeLayout(long long width, long long height, int bitsPerPixel, DibLayout* layout) {
  if (width < 0 || height < 0 || width > kMaxExtent || height > kMaxExtent || bitsPerPixel <= 0 ||
      bitsPerPixel > 64)
    return LayoutFit::kBad;
  // Rows are padded to four bytes: 37 pixels of 24 bits are 888 bits, or 111 bytes, and give 112.
  unsigned long long row = (static_cast<unsigned long long>(width) * bitsPerPixel + 31) / 32 * 4;
  // A zero width gives a zero row, skips the division and passes as an empty layout.
  if (row > kMaxDibBytes || (row && static_cast<unsigned long long>(height) > kMaxDibBytes / row))
    return LayoutFit::kTooLarge;
  layout->width = static_cast<LONG>(width);
  layout->height = static_cast<LONG>(height);
  layout->bitsPerPixel = bitsPerPixel;
  layout->rowSize = static_cast<size_t>(row);
  // Depths between the table sizes take the next larger one, so 2 bits get 16 entries; above 8
  // bits there is no table.
  layout->colors = bitsPerPixel <= 1 ? 2 : bitsPerPixel <= 4 ? 16 : bitsPerPixel <= 8 ? 256 : 0;
  layout->pixelBytes = static_cast<size_t>(row * height);
  // The earlier check covered the pixels alone; this one adds header and colour table. The layout
  // is already filled in when it fails.
  if (layout->pixelBytes + layout->HeaderBytes() > kMaxDibBytes) return LayoutFit::kTooLarge;
  return LayoutFit::kOk;
}

ImageAssembly::~ImageAssembly() {
  DiscardImage();
  DiscardStrips();
}

void ImageAssembly::OnXferStart(WPARAM wParam, const ScanImageInfo* info) {
  // A refused start changes nothing, so an image in progress goes on.
  if (wParam != 0 || !info) return;
  // Whatever an earlier image left behind goes; its end never came.
  DiscardImage();
  DiscardStrips();
  knownLength_ = true;
  cancelled_ = false;
  if (info->pixelTypeFlag == kPixelTypeCmyk) {
    services_.ShowStop(kMsgNoCmyk, GetForegroundWindow());
    CancelTransfer();
    return;
  }
  BOOL chocolate = TRUE;
  // When the library gives no answer, the flavour of the previous image stays in force, at first
  // TRUE.
  if (services_.GetPixelFlavor(&chocolate) == 0) chocolate_ = chocolate ? TRUE : FALSE;
  knownLength_ = info->imageLength != kLengthUnknown;
  if (knownLength_)
    BeginKnownLengthImage(*info);
  else
    ResetStripExtents(*info);
}

BOOL ImageAssembly::OnXferData(const ScanStripInfo* strip) {
  if (cancelled_) return FALSE;
  if (!strip) {
    CancelTransfer();
    return FALSE;
  }
  return knownLength_ ? CopyStripIntoImage(*strip) : AppendStrip(*strip);
}

HGLOBAL ImageAssembly::OnXferEnd(WPARAM status, const ScanImageInfo* info) {
  // The forced status sends either route into its discarding branch, whatever the source reports.
  if (cancelled_) status = 1;
  return knownLength_ ? FinishKnownLengthImage(status, info) : AssembleStrips(status, info);
}

bool ImageAssembly::BeginKnownLengthImage(const ScanImageInfo& info) {
  rowsWritten_ = 0;
  // One above the last byte of a pixel; the first planar strip at the origin steps it down to 2.
  planeIndex_ = 3;
  dib_ = CreateDib(Extent(info.imageWidth), Extent(info.imageLength), info, &layout_, &pixels_);
  if (!dib_) {
    CancelTransfer();
    return false;
  }
  return true;
}

BOOL ImageAssembly::CopyStripIntoImage(const ScanStripInfo& strip) {
  size_t size = 0;
  const BYTE* data = StripData(strip, &size);
  if (!data || !dib_ || !PlaceStrip(strip, data, size, layout_, pixels_, true)) {
    CancelTransfer();
    return FALSE;
  }
  return TRUE;
}

HGLOBAL ImageAssembly::FinishKnownLengthImage(WPARAM status, const ScanImageInfo* info) {
  // No block is held after a cancel, or if no start came before this end.
  if (!dib_) return nullptr;
  if (status != 0) {
    DiscardImage();
    return nullptr;
  }
  // The end record has the last word on the extents, as long as the image it
  // describes lies within the block the start allocated.
  DibLayout end;
  if (info && MakeLayout(Extent(info->imageWidth), Extent(info->imageLength), layout_.bitsPerPixel, &end) ==
                  LayoutFit::kOk &&
      end.pixelBytes <= layout_.pixelBytes) {
    // `pixels_` lies just past header and colour table, so stepping back by their size reaches the
    // start of the block.
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(pixels_ - layout_.HeaderBytes());
    header->biWidth = end.width;
    header->biHeight = end.height;
  }
  HGLOBAL dib = dib_;
  GlobalUnlock(dib);
  // The caller owns the block from here; clearing the members keeps the next start or the
  // destructor from freeing it.
  dib_ = nullptr;
  pixels_ = nullptr;
  return dib;
}

void ImageAssembly::ResetStripExtents(const ScanImageInfo& info) {
  // The declared width is a lower bound that strips can only raise; an unknown extent starts at 0.
  extentWidth_ = std::max(0LL, Extent(info.imageWidth));
  extentHeight_ = std::max(0LL, Extent(info.imageLength));
}

BOOL ImageAssembly::AppendStrip(const ScanStripInfo& strip) {
  size_t size = 0;
  const BYTE* data = StripData(strip, &size);
  // Added in 64 bits, so a large offset plus a large count is caught by the limit instead of
  // wrapping.
  long long right = static_cast<long long>(strip.xOffset) + strip.columns;
  long long bottom = static_cast<long long>(strip.yOffset) + strip.rows;
  if (!data || right > kMaxExtent || bottom > kMaxExtent) {
    CancelTransfer();
    return FALSE;
  }
  // A tile at x 100 with 50 columns raises the width to at least 150.
  extentWidth_ = std::max(extentWidth_, right);
  extentHeight_ = std::max(extentHeight_, bottom);
  HGLOBAL block = GlobalAlloc(kBlockFlags, size);
  void* copy = block ? GlobalLock(block) : nullptr;
  bool kept = false;
  if (copy) {
    std::memcpy(copy, data, size);
    GlobalUnlock(block);
    StripRecord record = {strip, size, block};
    // The record outlives this call and relies on its own copy, so the source's pointer is
    // dropped.
    record.info.transferBuffer = nullptr;
    try {
      strips_.push_back(record);
      kept = true;
    } catch (const std::bad_alloc&) {
    }
  }
  if (!kept) {
    // A block that did not reach `strips_` has no other owner and must be freed here.
    if (block) GlobalFree(block);
    services_.ShowStop(kMsgNoMemory, GetFocus());
    CancelTransfer();
    return FALSE;
  }
  return TRUE;
}

HGLOBAL ImageAssembly::AssembleStrips(WPARAM status, const ScanImageInfo* info) {
  if (status != 0 || !info) {
    DiscardStrips();
    return nullptr;
  }
  DibLayout layout;
  BYTE* pixels = nullptr;
  // The extents are those gathered from the strips; depth, resolution and pixel type come from the
  // end record.
  HGLOBAL dib = CreateDib(extentWidth_, extentHeight_, *info, &layout, &pixels);
  if (!dib) {
    DiscardStrips();
    return nullptr;
  }
  planeIndex_ = 3;
  rowsWritten_ = 0;
  bool placed = true;
  // Strips are replayed in order of arrival, which the plane counting in PlaceStrip depends on.
  // Each block is freed once placed, and its handle cleared so that DiscardStrips does not free it
  // again.
  for (StripRecord& record : strips_) {
    auto* data = static_cast<const BYTE*>(record.data ? GlobalLock(record.data) : nullptr);
    if (!data) {
      services_.ShowStop(kMsgNoMemory, GetFocus());
      placed = false;
      break;
    }
    placed = PlaceStrip(record.info, data, record.size, layout, pixels, false);
    GlobalUnlock(record.data);
    GlobalFree(record.data);
    record.data = nullptr;
    if (!placed) break;
  }
  DiscardStrips();
  GlobalUnlock(dib);
  if (!placed) {
    GlobalFree(dib);
    return nullptr;
  }
  return dib;
}

bool ImageAssembly::PlaceStrip(const ScanStripInfo& strip, const BYTE* data, size_t size, const DibLayout& layout,
                               BYTE* pixels, bool knownLength) {
  const unsigned long long rows = strip.rows, columns = strip.columns;
  const unsigned long long width = layout.width, height = layout.height, rowSize = layout.rowSize;
  const unsigned long long x = strip.xOffset, y = strip.yOffset;
  // Also keeps the division by `rows` below from meeting zero.
  if (rows == 0) return true;
  if (ImageOf(strip).planar) {
    // Three 8-bit planes, red first: each lands on its own byte of the 3-byte pixels.
    if (x == 0 && y == 0 && planeIndex_ >= 0) --planeIndex_;
    if (columns && rows > size / columns) return false;
    // Strips at the origin step the index through 2, 1 and 0, the red, green and blue bytes of a
    // pixel. A fourth brings it to -1, and such data is ignored without failing the transfer.
    if (planeIndex_ < 0) return true;
    // Whole 3-byte pixels that fit in a row. This bounds the writes when the layout is shallower
    // than 24 bits: a 100-byte row takes 33.
    unsigned long long slots = rowSize / 3;
    unsigned long long count = x < std::min(width, slots) ? std::min(columns, std::min(width, slots) - x) : 0;
    for (unsigned long long r = 0; r < rows; ++r) {
      if (rowsWritten_ >= 3LL * layout.height || y + r >= height) break;
      // DIB rows run bottom-up: with height 10, image row 0 goes to memory row 9.
      BYTE* target = pixels + (height - 1 - (y + r)) * rowSize + x * 3 + planeIndex_;
      const BYTE* source = data + r * columns;
      for (unsigned long long k = 0; k < count; ++k) target[3 * k] = source[k];
      ++rowsWritten_;
    }
    return true;
  }
  const unsigned long long bits = static_cast<unsigned long long>(layout.bitsPerPixel);
  // With a known length the source's byte count gives the row distance. Otherwise it follows from
  // the columns: 37 columns of 1 bit take 5 bytes, or 8 after the rounding for `dibReady`.
  unsigned long long stride = knownLength ? strip.bytesWritten / rows : (bits * columns + 7) / 8;
  if (strip.dibReady) stride = (stride + 3) & ~3ull;
  unsigned long long xByte = bits * x / 8;
  unsigned long long copy = 0;
  if (knownLength)
    copy = x < width ? (bits * std::min(columns, width - x) + 7) / 8 : 0;
  else
    copy = stride;
  // Clipping at the row's end keeps a wide strip or its padding out of the neighbouring row.
  copy = xByte < rowSize ? std::min(copy, rowSize - xByte) : 0;
  if (copy == 0) return true;
  // The last row needs only `copy` bytes, not a full stride: 3 rows at stride 8 with 5 bytes
  // copied need 2 * 8 + 5 = 21.
  if (copy > size || (stride && rows - 1 > (size - copy) / stride)) return false;
  // Rows below the image are dropped; tiles side by side each bring their rows.
  for (unsigned long long r = 0; r < rows && y + r < height; ++r)
    std::memcpy(pixels + (height - 1 - (y + r)) * rowSize + xByte, data + r * stride, static_cast<size_t>(copy));
  return true;
}

HGLOBAL ImageAssembly::CreateDib(long long width, long long height, const ScanImageInfo& info, DibLayout* layout,
                                 BYTE** pixels) {
  LayoutFit fit = MakeLayout(width, height, info.bitsPerPixel, layout);
  // Impossible extents fail without a message; an image that is too large is reported below as
  // short memory.
  if (fit == LayoutFit::kBad) return nullptr;
  BYTE* base = nullptr;
  HGLOBAL dib = fit == LayoutFit::kOk ? AllocateDib(*layout, &base) : nullptr;
  if (!dib) {
    services_.ShowStop(kMsgNoMemory, GetFocus());
    return nullptr;
  }
  WriteHeader(base, *layout, info);
  *pixels = base + layout->HeaderBytes();
  return dib;
}

void ImageAssembly::WriteHeader(BYTE* dib, const DibLayout& layout, const ScanImageInfo& info) {
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof header;
  header.biWidth = layout.width;
  header.biHeight = layout.height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(layout.bitsPerPixel);
  header.biCompression = BI_RGB;
  header.biXPelsPerMeter = PixelsPerMetre(info.xDpi);
  header.biYPelsPerMeter = PixelsPerMetre(info.yDpi);
  std::memcpy(dib, &header, sizeof header);
  auto* table = reinterpret_cast<RGBQUAD*>(dib + sizeof header);
  const int n = layout.colors;
  if (n == 0) return;
  if (info.pixelTypeFlag == kPixelTypeBw) {
    // With chocolate set, bit 0 is black and bit 1 white; otherwise the two are swapped.
    BYTE first = chocolate_ ? 0 : 255;
    table[0] = {first, first, first, 0};
    table[1] = {static_cast<BYTE>(255 - first), static_cast<BYTE>(255 - first), static_cast<BYTE>(255 - first), 0};
  } else if (info.pixelTypeFlag == kPixelTypeGrey) {
    // At 8 bits the step is 1 and the levels run from 0 to 255; at 4 bits it is 16 and they run
    // from 0 to 240.
    int step = 256 >> layout.bitsPerPixel;
    for (int k = 0; k < n; ++k) {
      BYTE level = static_cast<BYTE>(k * step);
      table[k] = {level, level, level, 0};
    }
  } else if (info.pixelTypeFlag == kPixelTypePalette) {
    BYTE palette[1024] = {};
    services_.GetDSPalette(palette);
    // The library's entries begin with red while RGBQUAD begins with blue, so the bytes are
    // reversed. If the call leaves the buffer untouched, every entry is black.
    for (int k = 0; k < n; ++k) table[k] = {palette[4 * k + 2], palette[4 * k + 1], palette[4 * k], 0};
  }
}

void ImageAssembly::DiscardImage() {
  // The block stays locked for as long as `dib_` is set, so one unlock comes before the free.
  // Repeated calls do nothing.
  if (!dib_) return;
  GlobalUnlock(dib_);
  GlobalFree(dib_);
  dib_ = nullptr;
  pixels_ = nullptr;
}

void ImageAssembly::DiscardStrips() {
  for (StripRecord& record : strips_)
    if (record.data) GlobalFree(record.data);
  strips_.clear();
}

void ImageAssembly::CancelTransfer() {
  // Set before the library is told, so a strip delivered from within CancelAllXfer would already
  // be refused.
  cancelled_ = true;
  DiscardImage();
  DiscardStrips();
  services_.CancelAllXfer();
}

}  // namespace tqtwain
