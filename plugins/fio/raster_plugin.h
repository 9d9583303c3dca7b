// The plug-ins that stand in for the outside JPEG, TIFF, PCX and Targa ones:
// one set of entries over the imaging library's codecs, each plug-in giving its
// format's decoder and encoder.
//
// A header read takes the whole picture from the file and decodes it, so that a
// file the codec cannot read is refused there, where every host looks at the
// answer (the hosts never check the pixel read's). It leaves the file where the
// format's pixel data begin. The pixel read delivers the decoded rows and leaves
// the file after the picture. A header save only checks and keeps the picture's
// description; the pixel save encodes and writes the whole file from where the
// header save left it, since these formats cannot write their headers apart
// from the pixels.
#pragma once
#include <windows.h>

#include <stdint.h>

#include <vector>

#include "fio_common.h"
#include "imaging.h"
#include "internal.h"

namespace fio {

// What a format's decoder tells besides the pixels.
struct RasterFacts {
  // Bits per pixel the rows are delivered with: 1, 4 or 8 (palette indexes) or
  // 24; 32 for pictures with a transparency byte (answered with 3).
  int bits = 0;
  // Bytes from the start of the picture to its pixel data.
  uint32_t pixelOffset = 0;
  int xResolution = 0;
  int yResolution = 0;
};

// What a save asks of an encoder: the host's subformat and resolutions.
struct SaveRequest {
  int subformat = 0;
  int xResolution = 0;
  int yResolution = 0;
};

struct RasterFormat {
  // Decodes a whole picture held in memory; IMG_SUCCESS or an imaging error.
  int (*decode)(const std::vector<uint8_t>& file, imaging::Raster& raster, RasterFacts& facts);
  // Whether the bytes begin like a picture of the format the decoder takes.
  bool (*recognise)(const std::vector<uint8_t>& file);
  // Encodes a picture of 1, 4, 8 or 24 bits; IMG_SUCCESS or an imaging error.
  int (*encode)(const ImgBitmap& bitmap, const SaveRequest& request, imaging::Writer& out);
};

// Defined once by each of these plug-ins.
extern const RasterFormat kRasterFormat;

}  // namespace fio
