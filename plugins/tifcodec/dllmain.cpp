// tifcodec.dll: the TIFF image file plug-in, over the system's imaging component.
#include <windows.h>
#include <wincodec.h>

#include "raster_plugin.h"

namespace fio {

namespace {

// 0: the encoder's choice; 4: a 1-bit picture is coded as a CCITT Group 4 fax
// (pictures of other depths are saved as with 0).
const int kTiffSubformats[] = {0, 4};
constexpr int kGroup4Subformat = 4;
constexpr uint32_t kFileHeaderBytes = 8;

int Decode(const std::vector<uint8_t>& file, imaging::Raster& raster, RasterFacts& facts) {
  imaging::DecodeOptions options;
  options.keepIndexes = true;
  int rc = imaging::WicDecode(file, raster, options);
  if (rc != IMG_SUCCESS) return rc;
  facts.bits = 24;
  facts.pixelOffset = kFileHeaderBytes;
  facts.xResolution = raster.dpiX;
  facts.yResolution = raster.dpiY;
  return IMG_SUCCESS;
}

bool Recognise(const std::vector<uint8_t>& file) {
  return file.size() >= 4 && ((file[0] == 'I' && file[1] == 'I' && file[2] == 42 && file[3] == 0) ||
                              (file[0] == 'M' && file[1] == 'M' && file[2] == 0 && file[3] == 42));
}

int Encode(const ImgBitmap& bitmap, const SaveRequest& request, imaging::Writer& out) {
  imaging::EncodeOptions options;
  options.dpiX = request.xResolution;
  options.dpiY = request.yResolution;
  options.bilevel = true;
  if (request.subformat == kGroup4Subformat && bitmap.BitsPerPixel == 1)
    options.tiffCompression = WICTiffCompressionCCITT4;
  return imaging::WicEncode(bitmap, IMG_FORMAT_TIFF, 0, out, options);
}

}  // namespace

const PluginTraits kPluginTraits = {
    0,
    kTiffSubformats,
    2,
    {{'T', 'I', 'F'}, 1, 1, 0, 0, 0x3F, "tifcodec.dll", 2, 911},
};

const RasterFormat kRasterFormat = {Decode, Recognise, Encode};

}  // namespace fio

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
