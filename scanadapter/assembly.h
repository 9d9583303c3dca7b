// Turns the strips of a memory transfer into one packed DIB in movable global
// memory, which the host owns once the transfer end hands it over.
#pragma once
#include <windows.h>

#include <cstddef>
#include <vector>

#include "tq/scan_records.h"

namespace tqtwain {

// Strings of the adapter's message boxes.
enum : UINT {
  kMsgNoMemory = 39,
  kMsgNoCmyk = 40,
  kMsgNoSuppress = 41,
};

// What the assembly asks of the scanning library and of the user. A function the
// library lacks answers with a non-zero result.
class TransferServices {
 public:
  virtual ~TransferServices() = default;
  virtual int GetPixelFlavor(BOOL* chocolate) = 0;
  virtual int GetDSPalette(BYTE* palette) = 0;  // 256 entries of red, green, blue, unused
  virtual void CancelAllXfer() = 0;
  // A stop box with no caption over `owner`, the string `id` of the adapter as text.
  virtual void ShowStop(UINT id, HWND owner) = 0;
};

// Sizes of one DIB.
struct DibLayout {
  LONG width = 0, height = 0;
  int bitsPerPixel = 0;
  size_t rowSize = 0;
  int colors = 0;          // entries of the colour table
  size_t pixelBytes = 0;   // height x rowSize
  size_t HeaderBytes() const { return sizeof(BITMAPINFOHEADER) + 4 * static_cast<size_t>(colors); }
};

enum class LayoutFit { kOk, kBad, kTooLarge };

// The layout of a DIB of these extents: kBad for extents no image has, kTooLarge for
// one beyond what the adapter allocates.
LayoutFit MakeLayout(long long width, long long height, int bitsPerPixel, DibLayout* layout);

// One image at a time: the transfer start resets it, the strips fill it and the end
// hands the DIB over or discards it.
class ImageAssembly {
 public:
  explicit ImageAssembly(TransferServices& services) : services_(services) {}
  ~ImageAssembly();
  ImageAssembly(const ImageAssembly&) = delete;
  ImageAssembly& operator=(const ImageAssembly&) = delete;

  void OnXferStart(WPARAM wParam, const ScanImageInfo* info);
  BOOL OnXferData(const ScanStripInfo* strip);
  HGLOBAL OnXferEnd(WPARAM status, const ScanImageInfo* info);

  // What the assembly still holds between messages.
  size_t HeldStripBlocks() const { return strips_.size(); }
  bool HoldsImage() const { return dib_ != nullptr; }

 private:
  // A strip kept until the end of an image of unknown length: its description as
  // received (without the buffer pointer) and a copy of its bytes.
  struct StripRecord {
    ScanStripInfo info;
    size_t size;
    HGLOBAL data;
  };

  bool BeginKnownLengthImage(const ScanImageInfo& info);
  BOOL CopyStripIntoImage(const ScanStripInfo& strip);
  HGLOBAL FinishKnownLengthImage(WPARAM status, const ScanImageInfo* info);
  void ResetStripExtents(const ScanImageInfo& info);
  BOOL AppendStrip(const ScanStripInfo& strip);
  HGLOBAL AssembleStrips(WPARAM status, const ScanImageInfo* info);

  // Copies one strip's rows from `data` (`size` bytes) into the pixel rows of
  // `layout` at `pixels`; false when the strip claims more bytes than `size`.
  bool PlaceStrip(const ScanStripInfo& strip, const BYTE* data, size_t size, const DibLayout& layout,
                  BYTE* pixels, bool knownLength);
  // A locked DIB of these extents with its header and colour table written, its
  // pixel rows at `*pixels`; null (after telling the user when memory is short)
  // when the image cannot be held.
  HGLOBAL CreateDib(long long width, long long height, const ScanImageInfo& info, DibLayout* layout, BYTE** pixels);
  // Header and colour table at the start of `dib`.
  void WriteHeader(BYTE* dib, const DibLayout& layout, const ScanImageInfo& info);
  void DiscardImage();
  void DiscardStrips();
  void CancelTransfer();

  TransferServices& services_;
  BOOL chocolate_ = TRUE;
  bool knownLength_ = true;
  bool cancelled_ = false;  // the transfer was cancelled: no image until the next start
  DibLayout layout_;
  // Known length.
  HGLOBAL dib_ = nullptr;
  BYTE* pixels_ = nullptr;  // the locked DIB's pixel rows
  LONG rowsWritten_ = 0;
  int planeIndex_ = 3;
  // Unknown length.
  std::vector<StripRecord> strips_;
  long long extentWidth_ = 0, extentHeight_ = 0;
};

}  // namespace tqtwain
