// tgacodec.dll: the Targa image file plug-in, over the imaging library's codec.
// A 32-bit picture is answered with 3 and delivered with four bytes a pixel,
// the fourth its transparency (255 = fully transparent), as the composer reads
// frames.
#include <windows.h>

#include <string.h>

#include "raster_plugin.h"

namespace fio {

namespace {

const int kTgaSubformats[] = {0};

// The 18-byte header at the picture's start; the file is left after it.
int ReadTgaHeader(const PictureFile& file, imaging::TgaHeader& h) {
  return ParseFixedHeader<imaging::kTgaHeaderBytes>(file.handle, imaging::TgaReadHeader, h);
}

// The colour map after the identification field; the file is left after it.
bool ReadMap(const PictureFile& file, const imaging::TgaHeader& h, std::vector<uint8_t>& map) {
  map.resize(h.mapBytes());
  return file.size >= imaging::kTgaHeaderBytes + h.idLength + map.size() &&
         SeekFile(file.handle, h.idLength, FILE_CURRENT) >= 0 &&
         ReadExact(file.handle, map.data(), static_cast<DWORD>(map.size()));
}

uint32_t PixelsStart(const imaging::TgaHeader& h) {
  return static_cast<uint32_t>(imaging::kTgaHeaderBytes + h.idLength + h.mapBytes());
}

int ReadHeader(const PictureFile& file, RasterHeader& header) {
  imaging::TgaHeader h;
  int rc = ReadTgaHeader(file, h);
  if (rc != IMG_SUCCESS) return rc;
  header.width = h.width;
  header.height = h.height;
  header.bits = h.kind() != 2 ? 8 : (h.depth == 32 ? 32 : 24);
  header.pixelOffset = PixelsStart(h);
  if (header.bits == 8) {
    std::vector<uint8_t> map;
    if (!ReadMap(file, h, map)) return IMG_ERR_READ;
    header.palette = imaging::TgaPaletteOf(h, map.data());
  }
  return IMG_SUCCESS;
}

// One file row into a delivered row: palette indexes, blue-green-red, or
// blue-green-red and the transparency (the file's alpha the other way round).
bool PlaceRow(const imaging::TgaHeader& h, const uint8_t* pixels, int bits, uint8_t* row) {
  const int width = h.width, pixelBytes = h.pixelBytes();
  const bool reversed = h.rightToLeft();
  if (bits == 24 && pixelBytes == 3 && !reversed) {
    memcpy(row, pixels, static_cast<size_t>(width) * 3);
    return true;
  }
  for (int column = 0; column < width; ++column) {
    const int x = reversed ? width - 1 - column : column;
    const uint8_t* p = pixels + static_cast<size_t>(column) * pixelBytes;
    if (bits == 8) {
      if (h.kind() == 1 && (p[0] < h.mapFirst || p[0] - h.mapFirst >= h.mapLength)) return false;
      row[x] = static_cast<uint8_t>(h.kind() == 1 ? p[0] - h.mapFirst : p[0]);
      continue;
    }
    const uint32_t c = imaging::TgaColour(h, p);
    uint8_t* out = row + static_cast<size_t>(x) * (bits / 8);
    out[0] = imaging::B(c);
    out[1] = imaging::G(c);
    out[2] = imaging::R(c);
    if (bits == 32) out[3] = static_cast<uint8_t>(255 - (c >> 24));
  }
  return true;
}

// Uncompressed rows stored bottom row first without padding are the host's
// rows byte for byte: bands of them go from the file straight into place.
int ReadHostRows(const PictureFile& file, const imaging::TgaHeader& h, RowTarget& rows) {
  FileSource in(file.handle);
  if (!in.ok()) return IMG_ERR_NO_MEMORY;
  const int height = h.height;
  const int bandRows = rows.stride() >= kPictureBuffer ? 1 : static_cast<int>(kPictureBuffer / rows.stride());
  for (int fileRow = 0; fileRow < height; fileRow += bandRows) {
    const int count = height - fileRow < bandRows ? height - fileRow : bandRows;
    if (!in.ReadStraight(rows.Band(height - fileRow - count, count), static_cast<size_t>(count) * rows.stride()))
      return IMG_ERR_READ;
    for (int i = 0; i < count; ++i)
      if (!rows.Delivered()) return IMG_ERR_READ;
  }
  return IMG_SUCCESS;
}

int ReadPixels(const PictureFile& file, const RasterHeader& header, RowTarget& rows) {
  imaging::TgaHeader h;
  int rc = ReadTgaHeader(file, h);
  if (rc != IMG_SUCCESS) return rc;
  const uint32_t start = PixelsStart(h);
  if (file.size < start || !imaging::TgaFits(h, file.size - start)) return IMG_ERR_READ;
  if (SeekFile(file.handle, file.start + static_cast<LONG>(start), FILE_BEGIN) < 0) return IMG_ERR_READ;
  // Rows of three bytes a pixel from left to right are read where they go.
  const bool inPlace = header.bits == 24 && h.pixelBytes() == 3 && !h.rightToLeft();
  if (inPlace && !h.rle() && !h.topDown() && rows.Packed()) return ReadHostRows(file, h, rows);
  FileSource in(file.handle, kPictureBuffer);
  if (!in.ok()) return IMG_ERR_NO_MEMORY;
  imaging::TgaRows fileRows(h);
  std::vector<uint8_t> pixels(inPlace ? 0 : static_cast<size_t>(h.width) * h.pixelBytes());
  for (int fileRow = 0; fileRow < h.height; ++fileRow) {
    uint8_t* row = rows.Row(h.topDown() ? fileRow : h.height - 1 - fileRow);
    rc = fileRows.Next(in, inPlace ? row : pixels.data());
    if (rc != IMG_SUCCESS) return rc;
    if (!inPlace && !PlaceRow(h, pixels.data(), header.bits, row)) return IMG_ERR_FORMAT;
    if (!rows.Delivered()) return IMG_ERR_READ;
  }
  return IMG_SUCCESS;
}

bool Recognise(const uint8_t* head, size_t size) { return BeginsWithHeader(head, size, imaging::TgaReadHeader); }

// Colour-mapped with 8 bits, or true colour; 1-bit and 4-bit pictures are
// written colour-mapped.
int Encode(const imaging::RowsView& picture, const SaveRequest&, HANDLE file) {
  return EncodeToFile(file, [&](imaging::ByteSink& out) { return imaging::TgaEncode(picture, out); });
}

}  // namespace

const PluginTraits kPluginTraits = {
    0,
    kTgaSubformats,
    1,
    {{'T', 'G', 'A'}, 1, 1, 0, 0, 0x3F, "tgacodec.dll", 2, 913},
};

const RasterFormat kRasterFormat = {ReadHeader, ReadPixels, Recognise, Encode};

}  // namespace fio

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
