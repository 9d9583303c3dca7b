// Encapsulated PostScript, written only: one image at a point per pixel,
// indexed colours through an /Indexed colour space, 24 bits as DeviceRGB.
#include <cstdio>

#include "internal.h"

namespace imaging {

// Emits the PostScript header, then the colour space, the image dictionary and the pixels as hex
// text. The order is fixed: the image operator reads its samples from the file right behind
// itself, so nothing may come between the dictionary and the first row.
int EpsEncode(const ImgBitmap& bitmap, Writer& out) {
  const int depth = bitmap.BitsPerPixel;
  const int width = bitmap.Width, height = bitmap.Height;
  char line[256];
  out.Text("%!PS-Adobe-3.0 EPSF-3.0\n");
  std::snprintf(line, sizeof line, "%%%%BoundingBox: 0 0 %d %d\n", width, height);
  out.Text(line);
  out.Text("%%LanguageLevel: 2\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\ngsave\n");
  // An image fills the unit square, so it has to be scaled up by its size in pixels.
  std::snprintf(line, sizeof line, "%d %d scale\n", width, height);
  out.Text(line);
  static const char hex[] = "0123456789ABCDEF";
  auto hexBytes = [&](const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      out.U8(uint8_t(hex[p[i] >> 4]));
      out.U8(uint8_t(hex[p[i] & 15]));
      // Breaks after 36 bytes, or 72 digits; the filter skips white space.
      if (i % 36 == 35) out.U8('\n');
    }
  };
  if (depth <= 8) {
    std::vector<RGBQUAD> palette = PaletteOf(bitmap);
    // The colour space states its highest index, which an empty palette would make -1; one black
    // entry keeps it at 0.
    if (palette.empty()) palette.push_back(RGBQUAD{0, 0, 0, 0});
    std::snprintf(line, sizeof line, "[/Indexed /DeviceRGB %d <\n", int(palette.size()) - 1);
    out.Text(line);
    std::vector<uint8_t> rgb;
    for (const RGBQUAD& q : palette) {
      rgb.push_back(q.rgbRed);
      rgb.push_back(q.rgbGreen);
      rgb.push_back(q.rgbBlue);
    }
    hexBytes(rgb.data(), rgb.size());
    out.Text("\n>] setcolorspace\n");
    std::snprintf(line, sizeof line,
                  "<< /ImageType 1 /Width %d /Height %d /BitsPerComponent %d /Decode [0 %d]\n",
                  width, height, depth, (1 << depth) - 1);
  } else {
    out.Text("/DeviceRGB setcolorspace\n");
    std::snprintf(line, sizeof line,
                  "<< /ImageType 1 /Width %d /Height %d /BitsPerComponent 8 /Decode [0 1 0 1 0 1]\n",
                  width, height);
  }
  out.Text(line);
  // The negative height flips the vertical axis, so the first row sent lands at the top.
  std::snprintf(line, sizeof line,
                "/ImageMatrix [%d 0 0 -%d 0 %d] /DataSource currentfile /ASCIIHexDecode filter >> image\n",
                width, height, height);
  out.Text(line);
  // Rows top-down, each packed to whole bytes.
  const size_t rowBytes = (size_t(width) * depth + 7) / 8;
  // Stored 24-bit rows hold blue first and DeviceRGB wants red first, so those rows pass through
  // this buffer.
  std::vector<uint8_t> rgbRow(depth == 24 ? rowBytes : 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = RowOf(bitmap, height - 1 - y);
    if (depth == 24) {
      for (int x = 0; x < width; ++x) {
        rgbRow[3 * x] = row[3 * x + 2];
        rgbRow[3 * x + 1] = row[3 * x + 1];
        rgbRow[3 * x + 2] = row[3 * x];
      }
      row = rgbRow.data();
    }
    hexBytes(row, rowBytes);
    out.U8('\n');
  }
  // The closing angle bracket ends the hex data for the filter.
  out.Text(">\ngrestore\nshowpage\n%%Trailer\n%%EOF\n");
  return IMG_SUCCESS;
}

}  // namespace imaging
