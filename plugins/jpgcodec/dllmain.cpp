// jpgcodec.dll: the JPEG image file plug-in, over the system's imaging component.
#include <windows.h>

#include "raster_plugin.h"

namespace fio {

namespace {

const int kJpegSubformats[] = {0};

uint16_t Big16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Walks the segments up to the start of the scan: the resolution of a JFIF
// segment (none when it gives only an aspect ratio) and where the coded data begin.
void ReadSegments(const std::vector<uint8_t>& file, RasterFacts& facts) {
  size_t at = 2;
  while (at + 4 <= file.size() && file[at] == 0xFF) {
    uint8_t marker = file[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    size_t length = Big16(&file[at + 2]);
    if (length < 2 || at + 2 + length > file.size()) return;
    const uint8_t* body = &file[at + 4];
    if (marker == 0xE0 && length >= 16 && memcmp(body, "JFIF", 5) == 0) {
      int units = body[7];
      int x = Big16(body + 8), y = Big16(body + 10);
      if (units == 1) {
        facts.xResolution = x;
        facts.yResolution = y;
      } else if (units == 2) {  // dots per centimetre
        facts.xResolution = static_cast<int>(x * 2.54 + 0.5);
        facts.yResolution = static_cast<int>(y * 2.54 + 0.5);
      }
    }
    at += 2 + length;
    if (marker == 0xDA) {
      facts.pixelOffset = static_cast<uint32_t>(at);
      return;
    }
  }
}

int Decode(const std::vector<uint8_t>& file, imaging::Raster& raster, RasterFacts& facts) {
  imaging::DecodeOptions options;
  options.keepIndexes = true;  // a grey file comes out with 8 bits and a grey table
  int rc = imaging::WicDecode(file, raster, options);
  if (rc != IMG_SUCCESS) return rc;
  facts.bits = 24;
  ReadSegments(file, facts);
  return IMG_SUCCESS;
}

bool Recognise(const std::vector<uint8_t>& file) {
  return file.size() >= 3 && file[0] == 0xFF && file[1] == 0xD8 && file[2] == 0xFF;
}

int Encode(const ImgBitmap& bitmap, const SaveRequest& request, imaging::Writer& out) {
  imaging::EncodeOptions options;
  options.dpiX = request.xResolution;
  options.dpiY = request.yResolution;
  return imaging::WicEncode(bitmap, IMG_FORMAT_JPEG, 0, out, options);
}

}  // namespace

const PluginTraits kPluginTraits = {
    0,
    kJpegSubformats,
    1,
    {{'J', 'P', 'G'}, 1, 1, 0, 0, 0x3F, "jpgcodec.dll", 2, 910},
};

const RasterFormat kRasterFormat = {Decode, Recognise, Encode};

}  // namespace fio

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
