// Transforms done in place on a record: resize, flip, rotate and shading.
// Each builds the new pixels first and swaps them in only when all went well.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "internal.h"

using namespace imaging;

namespace {

// Replaces the record's pixels by the raster's, at the record's depth; a
// palette picture keeps its palette (plus the fill colour when there is room).
int Replace(ImgBitmap* bitmap, const Raster& raster, bool keepPalette, const uint32_t* extraColor = nullptr) {
  // The new bitmap is built here on the side, so a failure leaves the caller's record as it was.
  ImgBitmap made{};
  int rc;
  if (bitmap->BitsPerPixel <= 8 && keepPalette) {
    std::vector<RGBQUAD> palette = PaletteOf(*bitmap);
    // True when there is no extra colour, which also keeps the loop below from dereferencing the
    // null pointer.
    bool present = !extraColor;
    for (const RGBQUAD& q : palette)
      present = present || (Rgb(q.rgbRed, q.rgbGreen, q.rgbBlue) & 0xFFFFFF) == (*extraColor & 0xFFFFFF);
    // Room means fewer entries than the depth can index: a 4-bit picture with 16 colours is full,
    // one with 15 takes the fill colour as its last entry.
    if (!present && palette.size() < (size_t(1) << bitmap->BitsPerPixel)) {
      palette.push_back(RGBQUAD{B(*extraColor), G(*extraColor), R(*extraColor), 0});
      present = true;
    }
    // A full palette without the fill colour is chosen anew, the fill colour kept exact.
    rc = present ? BitmapFromRaster(raster, bitmap->BitsPerPixel, &made, &palette)
                 : BitmapFromRaster(raster, bitmap->BitsPerPixel, &made, nullptr, extraColor);
  } else {
    rc = BitmapFromRaster(raster, bitmap->BitsPerPixel, &made);
  }
  if (rc != IMG_SUCCESS) return rc;
  // The old pixels go only after the new ones exist; the plain copy then hands what made holds to
  // the record, so made must not be freed here.
  ImgFreeBitmap(bitmap);
  *bitmap = made;
  return IMG_SUCCESS;
}

// One axis of a resampling: for each output position, the source positions and weights.
struct Taps {
  // For output position i, the sources are first[i] up to first[i] + count[i] - 1, all inside the
  // picture.
  std::vector<int> first, count;
  std::vector<float> weights;  // count[i] weights from offset[i]
  std::vector<size_t> offset;
};

// Builds the table for one axis, so that ImgResize can treat columns and rows alike. Both sizes
// must be above zero. The weights for each output position add up to 1, apart from float rounding.
Taps MakeTaps(int from, int to, bool smooth) {
  Taps t;
  const double scale = double(from) / to;
  for (int i = 0; i < to; ++i) {
    t.offset.push_back(t.weights.size());
    if (!smooth) {
      // Takes the source pixel under the centre of the output pixel: from 4 to 2 the scale is 2,
      // which picks pixels 1 and 3. The min keeps rounding from stepping past the last pixel.
      t.first.push_back(std::min(from - 1, int((i + 0.5) * scale)));
      t.count.push_back(1);
      t.weights.push_back(1.0f);
    } else if (scale > 1.0) {  // shrinking: the average of the covered source pixels
      // From 5 to 2 the scale is 2.5, so output 0 covers 0 to 2.5: pixels 0, 1 and 2 with weights
      // 0.4, 0.4 and 0.2. The min on b guards against hi rounding to just above the end.
      double lo = i * scale, hi = (i + 1) * scale;
      int a = int(lo), b = std::min(from, int(std::ceil(hi)));
      t.first.push_back(a);
      t.count.push_back(b - a);
      for (int j = a; j < b; ++j) {
        double w = std::min(hi, double(j + 1)) - std::max(lo, double(j));
        t.weights.push_back(float(w / scale));
      }
    } else {  // enlarging: linear between the two nearest source pixels
      // Converts between pixel centres. From 2 to 4, output 1 lands on 0.25 and mixes pixels 0 and
      // 1 as 0.75 and 0.25. An unchanged size also comes here and gets weight 1 on its own pixel.
      double centre = (i + 0.5) * scale - 0.5;
      int a = int(std::floor(centre));
      double frac = centre - a;
      int a0 = std::clamp(a, 0, from - 1), a1 = std::clamp(a + 1, 0, from - 1);
      t.first.push_back(a0);
      t.count.push_back(a1 - a0 + 1);
      // At the borders both neighbours clamp to the same pixel, as for output 0 at -0.25, so one
      // full weight replaces the pair.
      if (a1 == a0) {
        t.weights.push_back(1.0f);
      } else {
        t.weights.push_back(float(1.0 - frac));
        t.weights.push_back(float(frac));
      }
    }
  }
  return t;
}

// Rounds to nearest and clamps before narrowing, since the cast to a byte would wrap.
uint8_t Clamp8(float v) { return uint8_t(std::clamp(int(v + 0.5f), 0, 255)); }

// A weighted mix of colours in which the transparent colour takes no part: a
// result mostly made of it stays that colour, so smoothing leaves no fringe of it.
struct Blend {
  float sum[4] = {0, 0, 0, 0};  // blue, green, red, alpha, weighted
  float opaque = 0, clear = 0;   // weights of ordinary and of transparent samples
  // A transparent sample adds its weight to clear and nothing to the colour sums.
  void Add(uint32_t c, float w, bool transparent) {
    if (transparent) {
      clear += w;
      return;
    }
    sum[0] += w * B(c);
    sum[1] += w * G(c);
    sum[2] += w * R(c);
    sum[3] += w * (c >> 24);
    opaque += w;
  }
  // Merges a partial mix still undivided, so a horizontal and a vertical pass give the same
  // weighting as one pass over the whole area.
  void Add(const Blend& part, float w) {
    for (int ch = 0; ch < 4; ++ch) sum[ch] += w * part.sum[ch];
    opaque += w * part.opaque;
    clear += w * part.clear;
  }
  uint32_t Result(uint32_t key) const {
    // The first test also prevents a division by zero. With weights 0.4 opaque and 0.6 clear the
    // key comes back; at 0.5 each the ordinary colour wins, at full strength because the sums are
    // divided by opaque alone.
    if (opaque <= 0 || clear > opaque) return key;
    return (uint32_t(Clamp8(sum[3] / opaque)) << 24) | (uint32_t(Clamp8(sum[2] / opaque)) << 16) |
           (uint32_t(Clamp8(sum[1] / opaque)) << 8) | Clamp8(sum[0] / opaque);
  }
};

}  // namespace

// Resizes by nearest pixel or, with IMG_RESIZE_SMOOTH, by weighted mixing. The record changes only
// in the final Replace, so every error return before it leaves the picture alone.
int ImgResize(ImgBitmap* bitmap, int width, int height, int flags) {
  if (!IsLiveBitmap(bitmap)) return IMG_ERR_INVALID_BITMAP;
  // The product is taken in 64 bits so that it cannot wrap before the comparison.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || int64_t(width) * height > kMaxPixels)
    return IMG_ERR_INVALID_SIZE;
  try {
    Raster source;
    int rc = RasterFromBitmap(*bitmap, source);
    if (rc != IMG_SUCCESS) return rc;
    const bool smooth = (flags & IMG_RESIZE_SMOOTH) != 0;
    Raster target;
    // Indexes can be copied but not averaged, so smoothing a palette picture needs a true-colour
    // target that Replace brings back to the palette.
    rc = target.Allocate(width, height, source.indexed && !smooth);
    if (rc != IMG_SUCCESS) return rc;
    target.palette = source.palette;
    target.hasTransparent = source.hasTransparent;
    target.transparent = source.transparent;
    Taps across = MakeTaps(source.width, width, smooth), down = MakeTaps(source.height, height, smooth);
    if (target.indexed) {
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          target.index[size_t(y) * width + x] = source.index[size_t(down.first[y]) * source.width + across.first[x]];
      return Replace(bitmap, target, true);
    }
    source.ToTrueColor();
    // Horizontal pass, then the vertical pass into the target.
    const bool keyed = source.hasTransparent;
    // Only the low 24 bits are compared, so the alpha byte never keeps a pixel from matching the
    // transparent colour.
    const uint32_t key = FromColorRef(source.transparent) & 0xFFFFFF;
    // Holds one unrounded mix for each target column and source row, so rounding happens once, in
    // Result. True-colour pictures resized without smoothing pass through here as well, with a
    // single weight of 1 on each axis.
    std::vector<Blend> mid(size_t(width) * source.height);
    for (int y = 0; y < source.height; ++y) {
      const uint32_t* row = &source.argb[size_t(y) * source.width];
      for (int x = 0; x < width; ++x) {
        Blend& out = mid[size_t(y) * width + x];
        for (int k = 0; k < across.count[x]; ++k) {
          uint32_t c = row[across.first[x] + k];
          out.Add(c, across.weights[across.offset[x] + k], keyed && (c & 0xFFFFFF) == key);
        }
      }
    }
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        Blend out;
        for (int k = 0; k < down.count[y]; ++k)
          out.Add(mid[size_t(down.first[y] + k) * width + x], down.weights[down.offset[y] + k]);
        target.argb[size_t(y) * width + x] = out.Result(key);
      }
    return Replace(bitmap, target, true);
  } catch (const std::bad_alloc&) {
    return IMG_ERR_NO_MEMORY;
  }
}

// Turns the picture upside down by swapping whole stored rows, padding included, so it works at
// any depth and never touches the palette.
int ImgFlip(ImgBitmap* bitmap) {
  if (!IsLiveBitmap(bitmap)) return IMG_ERR_INVALID_BITMAP;
  uint8_t* bits = BitsOf(*bitmap);
  const size_t stride = size_t(bitmap->BytesPerLine);
  std::vector<uint8_t> swap(stride);
  // Stops when the two meet, which leaves the middle row of an odd height in place.
  for (int top = 0, bottom = bitmap->Height - 1; top < bottom; ++top, --bottom) {
    std::memcpy(swap.data(), bits + top * stride, stride);
    std::memcpy(bits + top * stride, bits + bottom * stride, stride);
    std::memcpy(bits + bottom * stride, swap.data(), stride);
  }
  return IMG_SUCCESS;
}

// Turns the picture by an angle in hundredths of a degree. Right angles copy pixels one to one;
// other angles look up a source position for each target pixel, so the target has no holes.
int ImgRotate(ImgBitmap* bitmap, int hundredthsClockwise, int flags, COLORREF fill) {
  if (!IsLiveBitmap(bitmap)) return IMG_ERR_INVALID_BITMAP;
  // The remainder of a negative number is negative in C++, so a turn is added before the second
  // remainder: -9000 becomes 27000, and 36000 becomes 0.
  const int angle = ((hundredthsClockwise % 36000) + 36000) % 36000;
  if (angle == 0) return IMG_SUCCESS;
  try {
    Raster source;
    int rc = RasterFromBitmap(*bitmap, source);
    if (rc != IMG_SUCCESS) return rc;
    const int w = source.width, h = source.height;
    if (angle % 9000 == 0) {
      // Right angles move pixels exactly, palette indexes included.
      const int quarter = angle / 9000;
      Raster target;
      rc = target.Allocate(quarter == 2 ? w : h, quarter == 2 ? h : w, source.indexed);
      if (rc != IMG_SUCCESS) return rc;
      target.palette = source.palette;
      target.hasTransparent = source.hasTransparent;
      target.transparent = source.transparent;
      for (int y = 0; y < target.height; ++y)
        for (int x = 0; x < target.width; ++x) {
          int sx, sy;
          // Maps target back to source. In a picture 3 wide and 2 high, target (0,0) comes from
          // source (0,1) for one quarter, (2,1) for two and (2,0) for three; the last branch can
          // only be three, as zero returned earlier.
          if (quarter == 1) { sx = y; sy = h - 1 - x; }
          else if (quarter == 2) { sx = w - 1 - x; sy = h - 1 - y; }
          else { sx = w - 1 - y; sy = x; }
          size_t from = size_t(sy) * w + sx, to = size_t(y) * target.width + x;
          if (source.indexed) target.index[to] = source.index[from];
          else target.argb[to] = source.argb[from];
        }
      return Replace(bitmap, target, true);
    }
    source.ToTrueColor();
    const double radians = angle / 100.0 * 3.14159265358979323846 / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    int tw = w, th = h;
    if (flags & IMG_ROTATE_GROW) {
      // The sides of the box around the turned picture: 100 by 50 at 45 degrees gives 106 by 106.
      // Without the flag the size stays and the corners are cut off.
      tw = std::max(1, int(std::lround(w * std::fabs(c) + h * std::fabs(s))));
      th = std::max(1, int(std::lround(w * std::fabs(s) + h * std::fabs(c))));
    }
    Raster target;
    rc = target.Allocate(tw, th, false);
    if (rc != IMG_SUCCESS) return rc;
    target.hasTransparent = source.hasTransparent;
    target.transparent = source.transparent;
    const uint32_t fillColor = FromColorRef(fill);
    const bool smooth = (flags & IMG_ROTATE_SMOOTH) != 0;
    const bool keyed = source.hasTransparent;
    const uint32_t key = FromColorRef(source.transparent) & 0xFFFFFF;
    // Positions outside the source read as the fill colour, so smoothed edges fade into it.
    auto sample = [&](int x, int y) { return (x < 0 || y < 0 || x >= w || y >= h) ? fillColor : source.argb[size_t(y) * w + x]; };
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x) {
        // Back from the target to the source: turn the other way about the centres.
        double dx = x + 0.5 - tw / 2.0, dy = y + 0.5 - th / 2.0;
        // Adding 0.5 measures from pixel centres and the final -0.5 returns to pixel indexes;
        // without the pair the picture would shift by half a pixel.
        double sx = dx * c + dy * s + w / 2.0 - 0.5, sy = -dx * s + dy * c + h / 2.0 - 0.5;
        uint32_t out;
        if (!smooth) {
          out = sample(int(std::floor(sx + 0.5)), int(std::floor(sy + 0.5)));
        } else {
          int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
          double fx = sx - x0, fy = sy - y0;
          // At x0 = -1 or w - 1 one of the two columns is still inside, so only positions beyond
          // these skip the mix; rows work the same way.
          if (x0 < -1 || y0 < -1 || x0 >= w || y0 >= h) {
            out = fillColor;
          } else {
            uint32_t p[4] = {sample(x0, y0), sample(x0 + 1, y0), sample(x0, y0 + 1), sample(x0 + 1, y0 + 1)};
            // Bilinear weights that add up to 1: fx 0.25 and fy 0.5 give 0.375, 0.125, 0.375 and
            // 0.125.
            float wt[4] = {float((1 - fx) * (1 - fy)), float(fx * (1 - fy)), float((1 - fx) * fy), float(fx * fy)};
            Blend blend;
            for (int k = 0; k < 4; ++k) blend.Add(p[k], wt[k], keyed && (p[k] & 0xFFFFFF) == key);
            out = blend.Result(key);
          }
        }
        target.argb[size_t(y) * tw + x] = out;
      }
    // Passes the fill colour so that a palette picture can show it exactly; the right-angle path
    // uncovers no area and has no need of it.
    return Replace(bitmap, target, true, &fillColor);
  } catch (const std::bad_alloc&) {
    return IMG_ERR_NO_MEMORY;
  }
}

// Lightens the colours directly in the record's own memory, without a raster or Replace, so the
// parameter checks have to come before the first write.
int ImgShade(ImgBitmap* bitmap, int amount) {
  if (!IsLiveBitmap(bitmap)) return IMG_ERR_INVALID_BITMAP;
  if (amount < 1 || amount > 1000) return IMG_ERR_INVALID_PARAMETER;
  // 500 gives x + 6 * (255 - x) / 10, the same lightening as shaded metafile pens.
  auto light = [amount](uint8_t x) { return uint8_t(std::min(255, x + amount * 6 * (255 - x) / 5000)); };
  const uint32_t key = FromColorRef(bitmap->TransparentColor) & 0xFFFFFF;
  auto isKey = [&](uint8_t r, uint8_t g, uint8_t b) {
    return bitmap->HasTransparentColor && (Rgb(r, g, b) & 0xFFFFFF) == key;
  };
  if (bitmap->BitsPerPixel <= 8) {
    RGBQUAD* palette = PaletteSlots(*bitmap);
    // Changing the palette recolours every pixel that uses it, so the pixel rows need no pass.
    for (int i = 0; i < bitmap->ColorCount; ++i) {
      RGBQUAD& q = palette[i];
      // The transparent entry must keep its exact colour, or it would no longer match
      // TransparentColor.
      if (isKey(q.rgbRed, q.rgbGreen, q.rgbBlue)) continue;
      q = RGBQUAD{light(q.rgbBlue), light(q.rgbGreen), light(q.rgbRed), 0};
    }
    return IMG_SUCCESS;
  }
  for (int y = 0; y < bitmap->Height; ++y) {
    uint8_t* row = BitsOf(*bitmap) + size_t(y) * bitmap->BytesPerLine;
    for (int x = 0; x < bitmap->Width; ++x) {
      if (bitmap->BitsPerPixel == 16) {
        // The pixel is two bytes, low byte first, widened to 8 bits a channel so that the key test
        // and the lightening work as at other depths.
        uint32_t c = From555(row[2 * x] | (row[2 * x + 1] << 8));
        if (isKey(R(c), G(c), B(c))) continue;
        unsigned v = To555(Rgb(light(R(c)), light(G(c)), light(B(c))));
        row[2 * x] = uint8_t(v);
        row[2 * x + 1] = uint8_t(v >> 8);
      } else {
        // Blue comes first in memory. At 32 bits the fourth byte is left as it was.
        uint8_t* p = row + x * (bitmap->BitsPerPixel / 8);
        if (isKey(p[2], p[1], p[0])) continue;
        p[0] = light(p[0]);
        p[1] = light(p[1]);
        p[2] = light(p[2]);
      }
    }
  }
  return IMG_SUCCESS;
}
