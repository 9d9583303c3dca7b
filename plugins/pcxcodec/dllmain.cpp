// pcxcodec.dll: the PCX image file plug-in, over the imaging library's codec.
#include <windows.h>

#include "raster_plugin.h"

namespace fio {

namespace {

const int kPcxSubformats[] = {0};
constexpr uint32_t kHeaderBytes = 128;

int Decode(const std::vector<uint8_t>& file, imaging::Raster& raster, RasterFacts& facts) {
  imaging::Reader in(file.data(), file.size());
  int rc = imaging::PcxDecode(in, raster);
  if (rc != IMG_SUCCESS) return rc;
  facts.bits = 24;
  facts.pixelOffset = kHeaderBytes;
  facts.xResolution = raster.dpiX;
  facts.yResolution = raster.dpiY;
  return IMG_SUCCESS;
}

bool Recognise(const std::vector<uint8_t>& file) {
  imaging::Reader in(file.data(), file.size());
  imaging::FileFacts facts;
  return imaging::PcxInfo(in, facts) == IMG_SUCCESS;
}

int Encode(const ImgBitmap& bitmap, const SaveRequest& request, imaging::Writer& out) {
  imaging::EncodeOptions options;
  options.dpiX = request.xResolution;
  options.dpiY = request.yResolution;
  return imaging::PcxEncode(bitmap, out, options);
}

}  // namespace

const PluginTraits kPluginTraits = {
    0,
    kPcxSubformats,
    1,
    {{'P', 'C', 'X'}, 1, 1, 0, 0, 0x3F, "pcxcodec.dll", 2, 912},
};

const RasterFormat kRasterFormat = {Decode, Recognise, Encode};

}  // namespace fio

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
