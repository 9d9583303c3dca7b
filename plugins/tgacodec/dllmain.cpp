// tgacodec.dll: the Targa image file plug-in, over the imaging library's codec.
// A 32-bit picture is answered with 3 and delivered with four bytes a pixel,
// the fourth its transparency (255 = fully transparent), as the composer reads
// frames.
#include <windows.h>

#include "raster_plugin.h"

namespace fio {

namespace {

const int kTgaSubformats[] = {0};
constexpr size_t kHeaderBytes = 18;

int Decode(const std::vector<uint8_t>& file, imaging::Raster& raster, RasterFacts& facts) {
  imaging::Reader in(file.data(), file.size());
  imaging::DecodeOptions options;
  options.keepAlpha = true;
  int rc = imaging::TgaDecode(in, raster, options);
  if (rc != IMG_SUCCESS) return rc;
  // The decoder checked the header: its fields are there.
  const uint8_t idLength = file[0], mapType = file[1], imageType = file[2], depth = file[16];
  const uint32_t mapLength = file[5] | file[6] << 8;
  const uint32_t entryBytes = (file[7] + 7u) / 8;
  facts.bits = (imageType & 7) == 2 && depth == 32 ? 32 : 24;
  facts.pixelOffset = static_cast<uint32_t>(kHeaderBytes + idLength + (mapType == 1 ? mapLength * entryBytes : 0));
  return IMG_SUCCESS;
}

bool Recognise(const std::vector<uint8_t>& file) {
  imaging::Reader in(file.data(), file.size());
  imaging::FileFacts facts;
  return imaging::TgaInfo(in, facts) == IMG_SUCCESS;
}

// Colour-mapped with 8 bits, or true colour; 1-bit and 4-bit pictures are
// written colour-mapped.
int Encode(const ImgBitmap& bitmap, const SaveRequest&, imaging::Writer& out) {
  if (bitmap.BitsPerPixel != 1 && bitmap.BitsPerPixel != 4) return imaging::TgaEncode(bitmap, out);
  imaging::Raster raster;
  int rc = imaging::RasterFromBitmap(bitmap, raster);
  if (rc != IMG_SUCCESS) return rc;
  std::vector<RGBQUAD> palette = imaging::PaletteOf(bitmap);
  ImgBitmap mapped{};
  rc = imaging::BitmapFromRaster(raster, 8, &mapped, &palette);
  if (rc != IMG_SUCCESS) return rc;
  rc = imaging::TgaEncode(mapped, out);
  ImgFreeBitmap(&mapped);
  return rc;
}

}  // namespace

const PluginTraits kPluginTraits = {
    0,
    kTgaSubformats,
    1,
    {{'T', 'G', 'A'}, 1, 1, 0, 0, 0x3F, "tgacodec.dll", 2, 913},
};

const RasterFormat kRasterFormat = {Decode, Recognise, Encode};

}  // namespace fio

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
