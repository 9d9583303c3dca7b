// The BMP file of a memory transfer: its headers and palette, the strips placed at
// their rows (chunky, or merged plane by plane), the row size of an image, and the
// memory transfer of a scan to files.
#include <cstring>
#include <string>

#include "file_io.h"
#include "scan_module.h"
#include "trace.h"

// Builds the BMP file of a memory transfer strip by strip. VimbleScanDoMemXfer gets a buffer, has
// WriteDIBHeader lay out the whole file with headers and palette, and passes strips to
// AppendBufferToFile until the source is done. That picks BufferToFile for chunky data or
// BufferToFileForPlanar for one colour plane at a time. Both seek to the strip's rows, so the file
// must have its full size first; planePass carries the current plane from strip to strip.
#define TQ_UNIT "TQ_11"

namespace {

const DWORD kWritePiece = 61440;
const DWORD kPlaneBlock = 262144;

TW_UINT32 NormalisedDepth(int depth) { return depth <= 1 ? 1 : depth <= 4 ? 4 : depth <= 8 ? 8 : 24; }

TW_UINT32 PixelOffset(const TW_IMAGEINFO* info) { return 54 + 4 * TScanModule::PaletteSize(info->BitsPerPixel); }

void Put16(BYTE* at, WORD value) { std::memcpy(at, &value, 2); }
void Put32(BYTE* at, DWORD value) { std::memcpy(at, &value, 4); }

// Rows change only when neither the strip's own row width nor the image's explains
// the byte count.
void CheckRows(TW_IMAGEMEMXFER* strip, TW_UINT32 rowSize) {
  // With 100 bytes per row, 50 rows and 3000 bytes written the figures disagree, and unless the
  // image's row size explains them Rows becomes 30. A zero BytesPerRow leaves Rows alone, which
  // also avoids the division.
  unsigned long long written = strip->BytesWritten;
  if (strip->BytesPerRow != 0 && static_cast<unsigned long long>(strip->BytesPerRow) * strip->Rows != written &&
      static_cast<unsigned long long>(rowSize) * strip->Rows != written)
    strip->Rows = strip->BytesWritten / strip->BytesPerRow;
}

// The strip rows that lie both in the strip's data and inside the picture.
TW_UINT32 UsableRows(const TW_IMAGEMEMXFER* strip, const TW_IMAGEINFO* info, TW_UINT32 dataSize) {
  if (strip->BytesPerRow == 0 || info->ImageLength <= 0) return 0;
  TW_UINT32 rows = strip->Rows;
  // Three limits apply: the rows reported, the whole rows the buffer can hold and the rows left
  // below YOffset. In an image of 1000 rows, a 16-row strip at row 990 yields 10; one that starts
  // past the end yields 0.
  if (rows > dataSize / strip->BytesPerRow) rows = dataSize / strip->BytesPerRow;
  TW_UINT32 length = static_cast<TW_UINT32>(info->ImageLength);
  TW_UINT32 below = strip->YOffset < length ? length - strip->YOffset : 0;
  return rows < below ? rows : below;
}

// The file position of image row `y` (0 at the top), `xBytes` into it.
unsigned long long RowPosition(const TW_IMAGEINFO* info, TW_UINT32 rowSize, TW_UINT32 y, unsigned long long xBytes) {
  // A BMP keeps its bottom row first. With 100 rows of 304 bytes at 24 bits, row 0 lies at 54 +
  // 304 * 99 = 30150 and row 99 at 54. y must be below ImageLength, which UsableRows ensures.
  return PixelOffset(info) + static_cast<unsigned long long>(rowSize) * (static_cast<TW_UINT32>(info->ImageLength) - 1 - y) +
         xBytes;
}

}  // namespace

TW_UINT32 TScanModule::ImageBytesPerRow(const TW_IMAGEINFO* info) {
  TQ_TRACE("Coming TScanModule::ImageBytesPerRow");
  TW_UINT32 bits = static_cast<TW_UINT32>(info->ImageWidth) * static_cast<TW_UINT32>(info->BitsPerPixel);
  // Bits round up to bytes and bytes to a multiple of 4, as BMP rows require: 101 pixels at 24
  // bits are 303 bytes and take 304.
  TW_UINT32 row = ((bits + 7) / 8 + 3) & ~3u;
  TQ_TRACE("Leaving TScanModule::ImageBytesPerRow");
  return row;
}

TW_UINT32 TScanModule::ImageDataSize(const TW_IMAGEINFO* info) {
  return ImageBytesPerRow(info) * static_cast<TW_UINT32>(info->ImageLength);
}

TW_UINT32 TScanModule::PaletteSize(int depth) { return depth <= 1 ? 2 : depth <= 4 ? 16 : depth <= 8 ? 256 : 0; }

int TScanModule::WriteDIBHeader(HANDLE file, const TW_IMAGEINFO* info) {
  TQ_TRACE("Coming TScanModule::WriteDIBHeader");
  // Every image starts with its red plane.
  StartPlanarImage();
  int result = kTqSuccess;
  TGlobalBuffer zeros(kWritePiece);
  TW_UINT32 entries = PaletteSize(info->BitsPerPixel);
  TW_UINT32 fileSize = ImageDataSize(info) + 4 * entries + 54;
  if (!zeros.IsValid()) {
    TQ_WARN("Low Memory in TScanModule::WriteDIBHeader");
    result = kTqLowMemory;
  } else {
    bool written = true;
    // The zeros give the file its final size, since strips come from the top while the top row
    // lies last in the file, and the planar merge reads rows back before they were ever filled.
    // Rows that no strip covers stay zero.
    for (TW_UINT32 left = fileSize; written && left > 0;) {
      DWORD piece = left < kWritePiece ? left : kWritePiece;
      written = tqfile::Write(file, zeros.Data(), piece);
      left -= piece;
    }
    // Fields not set below stay zero, which for compression means plain uncompressed rows, and for
    // the image size that it follows from width, height and depth.
    BYTE header[54] = {'B', 'M'};
    Put32(header + 2, fileSize);
    Put32(header + 10, PixelOffset(info));
    Put32(header + 14, 40);
    Put32(header + 18, static_cast<DWORD>(info->ImageWidth));
    Put32(header + 22, static_cast<DWORD>(info->ImageLength));
    Put16(header + 26, 1);
    Put16(header + 28, static_cast<WORD>(NormalisedDepth(info->BitsPerPixel)));
    // Pels per metre from the source's resolution, for inches and centimetres only.
    TW_UINT16 unit = 0;
    double perMetre = 0;
    if (GetUnit(&unit) == kTqSuccess) perMetre = unit == 1 ? 100 / 2.54 : unit == 2 ? 100 : 0;
    // A resolution of 300 at unit 1 gives 11811, and 118 at unit 2 gives 11800. With another unit
    // or a failed GetUnit the field is 0, which states no resolution.
    Put32(header + 38, static_cast<DWORD>(static_cast<LONG>(FIX32ToFloat(info->XResolution) * perMetre)));
    Put32(header + 42, static_cast<DWORD>(static_cast<LONG>(FIX32ToFloat(info->YResolution) * perMetre)));
    Put32(header + 46, entries);
    written = written && tqfile::SeekTo(file, 0) && tqfile::Write(file, header, sizeof header);
    BYTE palette[256 * 4] = {};
    if (info->PixelType == TWPT_BW) {
      // Entry 0 stays black and entry 1 becomes white. The fourth byte of an entry is reserved and
      // remains 0.
      std::memset(palette + 4, 255, 3);
    } else if (info->PixelType == TWPT_PALETTE) {
      // The source's entries are red, green, blue; the file's blue, green, red.
      // Entries the source does not give, or all when it gives none, are white.
      BYTE table[256 * 4];
      std::memset(table, 255, sizeof table);
      GetDSPalette(table);
      for (TW_UINT32 i = 0; i < 256; ++i) {
        palette[i * 4] = table[i * 4 + 2];
        palette[i * 4 + 1] = table[i * 4 + 1];
        palette[i * 4 + 2] = table[i * 4];
      }
    } else {
      for (TW_UINT32 i = 0; i < 256; ++i) palette[i * 4] = palette[i * 4 + 1] = palette[i * 4 + 2] = static_cast<BYTE>(i);
    }
    written = written && tqfile::SeekTo(file, 54);
    for (TW_UINT32 i = 0; written && i < entries; ++i) written = tqfile::Write(file, palette + i * 4, 4);
    if (!written) {
      TQ_WARN("_lwrite returns failure in TScanModule::WriteDIBHeader");
      result = kTqFileError;
    }
  }
  TQ_TRACE("Leaving TScanModule::WriteDIBHeader");
  return result;
}

int TScanModule::AppendBufferToFile(HANDLE file, const TW_IMAGEINFO* info, TW_IMAGEMEMXFER* strip, BYTE* data,
                                    TW_UINT32 dataSize) {
  // One sample per pixel covers black and white, grey and palette images. Three samples are taken
  // at 8 bits each; other layouts are refused with nothing written, which makes the transfer loop
  // stop.
  if (info->SamplesPerPixel == 1) return BufferToFile(file, info, strip, data, dataSize);
  if (info->SamplesPerPixel == 3 && info->BitsPerPixel == 24 && info->BitsPerSample[0] == 8 &&
      info->BitsPerSample[1] == 8 && info->BitsPerSample[2] == 8)
    return info->Planar ? BufferToFileForPlanar(file, info, strip, data, dataSize)
                        : BufferToFile(file, info, strip, data, dataSize);
  return kTqBummer;
}

int TScanModule::BufferToFile(HANDLE file, const TW_IMAGEINFO* info, TW_IMAGEMEMXFER* strip, BYTE* data,
                              TW_UINT32 dataSize) {
  TQ_TRACE("Coming TScanModule::BufferToFile");
  TW_UINT32 rowSize = ImageBytesPerRow(info);
  CheckRows(strip, rowSize);
  TW_UINT32 rows = UsableRows(strip, info, dataSize);
  if (info->BitsPerPixel == 24 && rows > 0) {
    TQ_TRACE("Reverse R,B data in TScanModule::BufferToFile");
    // The swap to the file's blue, green, red order works in place, so a strip must pass through
    // here just once. Bytes at the row's end that make no whole pixel are left as they are.
    TW_UINT32 pixels = strip->Columns < strip->BytesPerRow / 3 ? strip->Columns : strip->BytesPerRow / 3;
    for (TW_UINT32 r = 0; r < rows; ++r) {
      BYTE* pixel = data + static_cast<size_t>(r) * strip->BytesPerRow;
      for (TW_UINT32 k = 0; k < pixels; ++k, pixel += 3) {
        BYTE red = pixel[0];
        pixel[0] = pixel[2];
        pixel[2] = red;
      }
    }
  }
  // No row runs past the picture's bytes of its file row.
  unsigned long long xBytes = static_cast<unsigned long long>(strip->XOffset) * info->BitsPerPixel / 8;
  unsigned long long pictureBytes = (static_cast<unsigned long long>(info->ImageWidth) * info->BitsPerPixel + 7) / 8;
  TW_UINT32 count = 0;
  // With 303 picture bytes in a file row of 304 and strip rows of 304, 303 are written and the
  // padding stays zero. A strip that begins right of the picture has a count of 0 and succeeds
  // without writing.
  if (xBytes < pictureBytes)
    count = strip->BytesPerRow < pictureBytes - xBytes ? strip->BytesPerRow : static_cast<TW_UINT32>(pictureBytes - xBytes);
  int result = kTqSuccess;
  for (TW_UINT32 r = 0; count > 0 && r < rows; ++r) {
    if (!tqfile::SeekTo(file, RowPosition(info, rowSize, strip->YOffset + r, xBytes)) ||
        !tqfile::Write(file, data + static_cast<size_t>(r) * strip->BytesPerRow, count)) {
      TQ_WARN("_lwrite returns failure in TScanModule::BufferToFile");
      result = kTqFileError;
      break;
    }
  }
  TQ_TRACE("Leaving TScanModule::BufferToFile");
  return result;
}

int TScanModule::BufferToFileForPlanar(HANDLE file, const TW_IMAGEINFO* info, TW_IMAGEMEMXFER* strip, BYTE* data,
                                       TW_UINT32 dataSize) {
  TQ_TRACE("Coming TScanModule::BufferToFileForPlanar");
  // A strip at row 0 is taken as the start of the next plane, so a plane must bring exactly one
  // such strip. WriteDIBHeader resets the sequence for a new image.
  if (strip->YOffset == 0) {
    planePass = (planePass + 1) % 3;
    TQ_TRACE("Pass = " + std::to_string(planePass) + " in TScanModule::BufferToFileForPlanar");
  }
  TW_UINT32 rowSize = ImageBytesPerRow(info);
  CheckRows(strip, rowSize);
  TW_UINT32 rows = UsableRows(strip, info, dataSize);
  int result = kTqSuccess;
  if (rows > 0 && rowSize > 0) {
    // Rows are merged in batches to save file calls: at 7652 bytes per row, 262144 / 7652 gives
    // 34. A row longer than the block still gets a batch of one.
    TW_UINT32 blockRows = kPlaneBlock / rowSize ? kPlaneBlock / rowSize : 1;
    if (blockRows > rows) blockRows = rows;
    TGlobalBuffer block(blockRows * rowSize);
    if (!block.IsValid()) {
      TQ_WARN("Low Memory in TScanModule::BufferToFileForPlanar");
      result = kTqLowMemory;
    } else {
      // File pixels are blue, green, red, so pass 0 fills byte 2, pass 1 byte 1 and pass 2 byte 0.
      TW_UINT32 target = 2 - static_cast<TW_UINT32>(planePass);
      TW_UINT32 width = static_cast<TW_UINT32>(info->ImageWidth);
      TW_UINT32 columns = strip->XOffset < width ? width - strip->XOffset : 0;
      if (columns > strip->Columns) columns = strip->Columns;
      if (columns > strip->BytesPerRow) columns = strip->BytesPerRow;
      for (TW_UINT32 done = 0; result == kTqSuccess && done < rows;) {
        TW_UINT32 n = rows - done < blockRows ? rows - done : blockRows;
        // The batch's rows are whole file rows, the lowest image row first in the file.
        unsigned long long position = RowPosition(info, rowSize, strip->YOffset + done + n - 1, 0);
        // The rows are read back first because the bytes of the other planes lie between those set
        // here; writing without them would wipe the planes already merged.
        if (!tqfile::SeekTo(file, position) || !tqfile::Read(file, block.Data(), n * rowSize)) {
          TQ_WARN("_lread returns failure in TScanModule::BufferToFileForPlanar");
          result = kTqFileError;
          break;
        }
        for (TW_UINT32 j = 0; j < n; ++j) {
          const BYTE* source = data + static_cast<size_t>(done + j) * strip->BytesPerRow;
          // Strip rows run down the picture and file rows up, so row j goes to block row n - 1 -
          // j: in a batch of 34, row 0 lands in 33.
          BYTE* pixel = block.Data() + static_cast<size_t>(n - 1 - j) * rowSize + static_cast<size_t>(strip->XOffset) * 3;
          for (TW_UINT32 k = 0; k < columns; ++k) pixel[k * 3 + target] = source[k];
        }
        if (!tqfile::SeekTo(file, position) || !tqfile::Write(file, block.Data(), n * rowSize)) {
          TQ_WARN("_lwrite returns failure in TScanModule::BufferToFileForPlanar");
          result = kTqFileError;
        }
        done += n;
      }
    }
  }
  TQ_TRACE("Leaving TScanModule::BufferToFileForPlanar");
  return result;
}

int TScanModule::VimbleScanDoMemXfer(const char* name, const TW_IMAGEINFO* info) {
  TQ_TRACE("Coming TScanModule::VimbleScanDoMemXfer");
  TW_UINT32 minimum = 0, maximum = 0, preferred = 0;
  GetMemXferSize(&minimum, &maximum, &preferred);
  TGlobalBuffer buffer;
  int result = kTqSuccess;
  // The largest buffer the source takes; a maximum that cannot be had (some sources
  // say "no limit") falls back to the sizes it prefers.
  if (!AllocateStripBuffer(&buffer, {maximum, preferred, minimum})) {
    TQ_WARN("Low Memory in TScanModule::VimbleScanDoMemXfer");
    result = kTqLowMemory;
  } else {
    HANDLE file = tqfile::Create(name);
    if (file == INVALID_HANDLE_VALUE) {
      TQ_WARN("Create file error in TScanModule::VimbleScanDoMemXfer");
      result = kTqFileError;
    } else if ((result = WriteDIBHeader(file, info)) != kTqSuccess) {
      TQ_WARN("WriteDIBHeader returns failure in TScanModule::VimbleScanDoMemXfer");
    } else {
      TQ_TRACE("Do while-loop to get image data in TScanModule::VimbleScanDoMemXfer");
      for (;;) {
        // Set up afresh for each strip, because the source fills in the row, column and byte
        // counts and must find the full buffer length again.
        TW_IMAGEMEMXFER strip = {};
        strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        strip.Memory.Length = buffer.Size();
        strip.Memory.TheMem = buffer.Data();
        TW_UINT16 rc = Call(&dsIdentity, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
        if (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) {
          result = AppendBufferToFile(file, info, &strip, buffer.Data(), buffer.Size());
          // TWRC_XFERDONE comes with the last strip, whose data still has to be written, so the
          // test follows the append. A failed append also stops the loop, and the caller then ends
          // the transfer.
          if (result != kTqSuccess || rc == TWRC_XFERDONE) break;
        } else if (rc == TWRC_CANCEL) {
          TQ_WARN("Image xfer canceled in TScanModule::VimbleScanDoMemXfer");
          result = kTqSourceCancelled;
          break;
        } else {
          TQ_TRACE("Image xfer error in TScanModule::VimbleScanDoMemXfer");
          result = GetTWAINStatusCode();
          break;
        }
      }
    }
    // The handle must be closed before returning, as ProcessVimbleScanImage next renames or
    // deletes the file.
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  TQ_TRACE("Leaving TScanModule::VimbleScanDoMemXfer");
  return result;
}
