// pcxcodec.dll: the PCX image file plug-in, over the imaging library's codec.
#include <windows.h>

#include "raster_plugin.h"

namespace fio {

namespace {

const int kPcxSubformats[] = {0};

// The 128-byte header at the picture's start; the file is left after it.
int ReadPcxHeader(const PictureFile& file, imaging::PcxHeader& h) {
  return ParseFixedHeader<imaging::kPcxHeaderBytes>(file.handle, imaging::PcxReadHeader, h);
}

int ReadHeader(const PictureFile& file, RasterHeader& header) {
  imaging::PcxHeader h;
  // Leaves the parsed fields in h; on failure the header record is still untouched.
  int rc = ReadPcxHeader(file, h);
  if (rc != IMG_SUCCESS) return rc;
  header.width = h.width();
  header.height = h.height();
  header.bits = h.depth();
  header.pixelOffset = imaging::kPcxHeaderBytes;
  header.xResolution = h.dpiX;
  header.yResolution = h.dpiY;
  if (header.bits == 24) return IMG_SUCCESS;
  // A 256-colour table lies at the end of the file.
  uint8_t tail[imaging::kPcxTableBytes];
  // The size test comes first, so that the seek back from the end cannot land inside the 128-byte
  // header of a short file. If any step fails, the palette is made without the tail.
  const bool haveTail = h.depth() == 8 && file.size >= imaging::kPcxHeaderBytes + sizeof tail &&
                        SeekFile(file.handle, file.start + static_cast<LONG>(file.size - sizeof tail), FILE_BEGIN) >= 0 &&
                        ReadExact(file.handle, tail, sizeof tail);
  header.palette = imaging::PcxPaletteOf(h, haveTail ? tail : nullptr);
  return IMG_SUCCESS;
}

// Parses the header again, because the decoder needs the PCX fields themselves and because this
// leaves the file at the first coded byte.
int ReadPixels(const PictureFile& file, const RasterHeader&, RowTarget& rows) {
  imaging::PcxHeader h;
  int rc = ReadPcxHeader(file, h);
  if (rc != IMG_SUCCESS) return rc;
  // Checked before the line buffer is allocated, so dimensions that the remaining bytes cannot fit
  // are refused early.
  if (!imaging::PcxFits(h, file.size - imaging::kPcxHeaderBytes)) return IMG_ERR_READ;
  FileSource in(file.handle, kPictureBuffer);
  if (!in.ok()) return IMG_ERR_NO_MEMORY;
  std::vector<uint8_t> line(h.lineBytes());
  imaging::PcxLines lines(h);
  for (int y = 0; y < h.height(); ++y) {
    // One line buffer serves every row: it is decoded, converted into the target row and then
    // overwritten. The decoder object lives across the rows, which lets Ended() judge the last run
    // after the loop.
    rc = lines.Next(in, line.data());
    if (rc != IMG_SUCCESS) return rc;
    imaging::PcxLineToRow(h, line.data(), rows.Row(y));
    // Asked after each row, so a target that fails stops the decoding at once.
    if (!rows.Delivered()) return IMG_ERR_READ;
  }
  return lines.Ended() ? IMG_SUCCESS : IMG_ERR_FORMAT;  // a run reaching past the last line
}

bool Recognise(const uint8_t* head, size_t size) { return BeginsWithHeader(head, size, imaging::PcxReadHeader); }

int Encode(const imaging::RowsView& picture, const SaveRequest& request, HANDLE file) {
  imaging::EncodeOptions options;
  options.dpiX = request.xResolution;
  options.dpiY = request.yResolution;
  return EncodeToFile(file, [&](imaging::ByteSink& out) { return imaging::PcxEncode(picture, out, options); });
}

}  // namespace

const PluginTraits kPluginTraits = {
    0,
    kPcxSubformats,
    1,
    {{'P', 'C', 'X'}, 1, 1, 0, 0, 0x3F, "pcxcodec.dll", 2, 912},
};

const RasterFormat kRasterFormat = {ReadHeader, ReadPixels, Recognise, Encode};

}  // namespace fio

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
