// jpgcodec.dll: the JPEG image file plug-in, over the system's imaging component.
#include <windows.h>

#include <string.h>

#include "raster_wic.h"

namespace fio {

namespace {

const int kJpegSubformats[] = {0};
// What the plug-in writes: quality 75, the JPEG library's own default and the
// usual one for pictures sent by mail. The system's encoder is asked for it
// in so many words, so that the file is the same on every system.
constexpr int kJpegQuality = 75;

uint16_t Big16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// What the frame header (SOF) says.
struct Frame {
  bool found = false;
  int precision = 0;
  int width = 0;
  int height = 0;
  int components = 0;
};

bool IsFrameMarker(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the segments up to the start of the scan: the frame header, the
// resolution of a JFIF segment (none when it gives only an aspect ratio) and
// where the coded data begin. A segment running past the end of the file ends
// the walk.
void ReadSegments(const PictureFile& file, RasterHeader& header, Frame& frame) {
  if (SeekFile(file.handle, file.start + 2, FILE_BEGIN) < 0) return;
  FileSource in(file.handle);
  uint64_t at = 2;
  uint8_t pair[2];  // the bytes at `at` and after it
  if (!in.ok() || !in.Read(pair, 2)) return;
  while (at + 4 <= file.size && pair[0] == 0xFF) {
    const uint8_t marker = pair[1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      pair[0] = pair[1];
      if (!in.Read(pair + 1, 1)) return;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      if (!in.Read(pair, 2)) return;
      continue;
    }
    uint8_t lengthBytes[2];
    if (!in.Read(lengthBytes, 2)) return;
    const size_t length = Big16(lengthBytes);
    if (length < 2 || at + 2 + length > file.size) return;
    size_t rest = length - 2;
    uint8_t body[12];
    if (marker == 0xE0 && length >= 16) {
      if (!in.Read(body, sizeof body)) return;
      rest -= sizeof body;
      if (memcmp(body, "JFIF", 5) == 0) {
        const int units = body[7];
        const int x = Big16(body + 8), y = Big16(body + 10);
        if (units == 1) {
          header.xResolution = x;
          header.yResolution = y;
        } else if (units == 2) {  // dots per centimetre
          header.xResolution = static_cast<int>(x * 2.54 + 0.5);
          header.yResolution = static_cast<int>(y * 2.54 + 0.5);
        }
      }
    } else if (IsFrameMarker(marker) && !frame.found && length >= 8) {
      if (!in.Read(body, 6)) return;
      rest -= 6;
      frame.found = true;
      frame.precision = body[0];
      frame.height = Big16(body + 1);
      frame.width = Big16(body + 3);
      frame.components = body[5];
    }
    if (!in.Skip(rest)) return;
    at += 2 + length;
    if (marker == 0xDA) {
      header.pixelOffset = static_cast<uint32_t>(at);
      return;
    }
    if (!in.Read(pair, 2)) return;
  }
}

// The header from the file's own segments: the system's decoder learns a
// frame's size only by decoding the whole picture. A picture is delivered as
// the decoder gives its rows: grey with 8 bits and a grey table, colour (and
// the four channels of a printer's picture) with 24.
int ReadHeader(const PictureFile& file, RasterHeader& header) {
  Frame frame;
  ReadSegments(file, header, frame);
  if (!frame.found) return IMG_ERR_FORMAT;
  if (frame.precision != 8) return IMG_ERR_SUBTYPE;
  if (frame.width == 0 || frame.height == 0 ||
      static_cast<int64_t>(frame.width) * frame.height > imaging::kMaxPixels)
    return IMG_ERR_INVALID_SIZE;
  header.width = frame.width;
  header.height = frame.height;
  switch (frame.components) {
    case 1:
      header.bits = 8;
      for (int i = 0; i < 256; ++i) {
        const uint8_t v = static_cast<uint8_t>(i);
        header.palette.push_back(RGBQUAD{v, v, v, 0});
      }
      return IMG_SUCCESS;
    case 3:
    case 4:
      header.bits = 24;
      return IMG_SUCCESS;
    default:
      return IMG_ERR_SUBTYPE;
  }
}

bool Recognise(const uint8_t* head, size_t size) {
  return size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

int Encode(const imaging::RowsView& picture, const SaveRequest& request, HANDLE file) {
  imaging::EncodeOptions options;
  options.dpiX = request.xResolution;
  options.dpiY = request.yResolution;
  options.jpegQuality = kJpegQuality;
  return EncodeWic(picture, IMG_FORMAT_JPEG, options, file);
}

}  // namespace

const PluginTraits kPluginTraits = {
    0,
    kJpegSubformats,
    1,
    {{'J', 'P', 'G'}, 1, 1, 0, 0, 0x3F, "jpgcodec.dll", 2, 910},
};

const RasterFormat kRasterFormat = {ReadHeader, ReadWicPixels, Recognise, Encode};

}  // namespace fio

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
