// tifcodec.dll: the TIFF image file plug-in, over the system's imaging component.
#include <windows.h>
#include <wincodec.h>

#include "raster_wic.h"

namespace fio {

namespace {

// 0: the encoder's choice; 4: a 1-bit picture is coded as a CCITT Group 4 fax
// (pictures of other depths are saved as with 0).
const int kTiffSubformats[] = {0, 4};
constexpr int kGroup4Subformat = 4;
constexpr uint32_t kFileHeaderBytes = 8;

int ReadHeader(const PictureFile& file, RasterHeader& header) {
  int rc = ReadWicHeader(file, header);
  header.pixelOffset = kFileHeaderBytes;
  return rc;
}

bool Recognise(const uint8_t* head, size_t size) {
  return size >= 4 && ((head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) ||
                       (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42));
}

int Encode(const imaging::RowsView& picture, const SaveRequest& request, HANDLE file) {
  imaging::EncodeOptions options;
  options.dpiX = request.xResolution;
  options.dpiY = request.yResolution;
  options.bilevel = true;
  if (request.subformat == kGroup4Subformat && picture.bits == 1) options.tiffCompression = WICTiffCompressionCCITT4;
  return EncodeWic(picture, IMG_FORMAT_TIFF, options, file);
}

}  // namespace

const PluginTraits kPluginTraits = {
    0,
    kTiffSubformats,
    2,
    {{'T', 'I', 'F'}, 1, 1, 0, 0, 0x3F, "tifcodec.dll", 2, 911},
};

const RasterFormat kRasterFormat = {ReadHeader, ReadWicPixels, Recognise, Encode};

}  // namespace fio

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
