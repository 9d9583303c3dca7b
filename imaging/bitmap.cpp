// Bitmap records, their pixel blocks, and the packing of decoded pictures into
// records at any depth (with the colour reduction that 8 bits or less needs).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "internal.h"

// Creates, copies, converts and frees bitmap records whose pixels live in separately allocated
// blocks, and moves pictures between those records and an in-memory raster. New blocks come from
// one allocator that enters them in a shared live set; copying, freeing and reading a record into
// a raster consult that set before touching the block. Raster rows run top to bottom while stored
// rows run bottom to top, so both conversions flip vertically. Going to 8 bits or less first
// settles a palette, then maps the pixels to its entries and packs the indexes. Functions that
// produce a record build it in a local one and assign the result only on success.
struct ImgPixelBlock {
  RGBQUAD palette[256];
  size_t size;
  uint8_t* bits;
};

namespace imaging {
namespace {

// Every pixel block the library handed out and that was not freed yet. A free
// of anything else is counted and refused, so a second free of a shared record
// never touches memory.
std::unordered_set<ImgPixelBlock*>& LiveBlocks() {
  // Built on the first call, so the set is ready even if another file's static initialiser
  // allocates a bitmap.
  static std::unordered_set<ImgPixelBlock*> blocks;
  return blocks;
}
int g_badFrees = 0;


// Validates, allocates and registers a zeroed block, then fills in the record. The record is not
// written on any failure path. Whatever it held before is overwritten without being freed, so
// callers pass a fresh record.
int AllocateBitmap(ImgBitmap* out, int width, int height, int bitsPerPixel) {
  // The sides are checked one by one and the area in 64 bits, so the product cannot overflow int
  // before it is compared with the limit.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      int64_t(width) * height > kMaxPixels)
    return IMG_ERR_INVALID_SIZE;
  if (!ValidDepth(bitsPerPixel)) return IMG_ERR_BITS_PER_PIXEL;
  int stride = StrideFor(width, bitsPerPixel);
  size_t size = size_t(stride) * size_t(height);
  ImgPixelBlock* block = new (std::nothrow) ImgPixelBlock;
  if (!block) return IMG_ERR_NO_MEMORY;
  // Zeroed memory is required: PackIndex only ORs bits in, and the padding at the end of each row
  // is never written afterwards.
  block->bits = static_cast<uint8_t*>(std::calloc(size, 1));
  if (!block->bits) {
    delete block;
    return IMG_ERR_NO_MEMORY;
  }
  std::memset(block->palette, 0, sizeof block->palette);
  block->size = size;
  LiveBlocks().insert(block);
  *out = ImgBitmap{};
  out->Width = width;
  out->Height = height;
  out->BitsPerPixel = bitsPerPixel;
  out->BytesPerLine = stride;
  out->Pixels = block;
  return IMG_SUCCESS;
}

// Row 0 is the first row in memory, which is the bottom of the picture; callers turn a top-down y
// into height - 1 - y.
uint8_t* MutableRow(ImgBitmap& bitmap, int storedRow) {
  return bitmap.Pixels->bits + size_t(storedRow) * size_t(bitmap.BytesPerLine);
}

// Nearest-colour lookup into a palette: exact colours first, else the palette
// entry closest to the colour's 5-5-5 cell, computed once per cell.
class PaletteMapper {
 public:
  // Keeps a reference to the palette, so the vector must outlive the mapper. The entry at
  // skipIndex is left out of the nearest search but can still be hit by its exact colour; -1 skips
  // nothing.
  PaletteMapper(const std::vector<RGBQUAD>& palette, int skipIndex = -1)
      : palette_(palette), skip_(skipIndex) {
    for (size_t i = 0; i < palette.size(); ++i) {
      uint32_t c = Rgb(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue);
      // emplace keeps the first entry, so a colour that occurs twice in the palette maps to its
      // lowest index.
      exact_.emplace(c & 0xFFFFFF, uint8_t(i));
    }
  }
  uint8_t Map(uint32_t color) {
    auto hit = exact_.find(color & 0xFFFFFF);
    if (hit != exact_.end()) return hit->second;
    // The table is allocated on the first inexact colour, so pictures whose colours are all in the
    // palette never pay for it. -1 marks a cell not computed yet.
    if (lut_.empty()) lut_.assign(32768, -1);
    // Five bits per channel, red on top: 0xFF8040 gives 31, 16 and 8, so cell 31 * 1024 + 16 * 32
    // + 8 = 32264. The first colour to reach a cell decides the answer for later inexact colours
    // in it.
    int cell = ((R(color) >> 3) << 10) | ((G(color) >> 3) << 5) | (B(color) >> 3);
    if (lut_[cell] < 0) lut_[cell] = Nearest(color);
    return uint8_t(lut_[cell]);
  }

 private:
  // Linear search that keeps the lower index on a tie. Returns 0 when there is no entry to
  // compare.
  int Nearest(uint32_t color) const {
    int best = 0;
    long bestDistance = -1;
    for (size_t i = 0; i < palette_.size(); ++i) {
      if (int(i) == skip_) continue;
      long dr = long(palette_[i].rgbRed) - R(color);
      long dg = long(palette_[i].rgbGreen) - G(color);
      long db = long(palette_[i].rgbBlue) - B(color);
      // Squared distance weighted by channel: a difference of 10 costs 300 in red, 400 in green
      // and 200 in blue.
      long d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
      if (bestDistance < 0 || d < bestDistance) {
        bestDistance = d;
        best = int(i);
      }
    }
    return best;
  }
  const std::vector<RGBQUAD>& palette_;
  int skip_;
  std::unordered_map<uint32_t, uint8_t> exact_;
  std::vector<int> lut_;
};

RGBQUAD Quad(uint32_t c) { return RGBQUAD{B(c), G(c), R(c), 0}; }

// Median cut over a 5-5-5 histogram: boxes of colour cells are split at the
// weighted median of their widest channel until there are enough of them.
std::vector<RGBQUAD> MedianCut(const Raster& raster, int colors, const std::vector<uint32_t>& skip) {
  struct Cell {
    uint32_t count = 0;
    // Sums of the full 8-bit channels, so the final averages are finer than the 5-bit cells. key
    // is filled in only for cells that are kept.
    uint64_t r = 0, g = 0, b = 0;
    int key[3];
  };
  std::vector<Cell> histogram(32768);
  size_t n = size_t(raster.width) * raster.height;
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = raster.ColorAt(i);
    if (std::find(skip.begin(), skip.end(), c & 0xFFFFFF) != skip.end()) continue;
    Cell& cell = histogram[((R(c) >> 3) << 10) | ((G(c) >> 3) << 5) | (B(c) >> 3)];
    cell.count++;
    cell.r += R(c);
    cell.g += G(c);
    cell.b += B(c);
  }
  std::vector<Cell> cells;
  for (int i = 0; i < 32768; ++i) {
    if (!histogram[i].count) continue;
    Cell c = histogram[i];
    // Takes the histogram index apart again: 32264 gives 31, 16 and 8.
    c.key[0] = i >> 10;
    c.key[1] = (i >> 5) & 31;
    c.key[2] = i & 31;
    cells.push_back(c);
  }
  struct Box {
    // Half-open range into cells. Splitting sorts only within a box's own range, so the other
    // boxes stay valid.
    size_t begin, end;
  };
  std::vector<Box> boxes;
  if (!cells.empty()) boxes.push_back({0, cells.size()});
  while (int(boxes.size()) < colors) {
    int pick = -1, pickChannel = 0, pickSpread = 0;
    for (size_t bi = 0; bi < boxes.size(); ++bi) {
      // A single cell cannot be split. Two different cells differ in at least one channel, so the
      // search finds nothing only when every box is down to one cell.
      if (boxes[bi].end - boxes[bi].begin < 2) continue;
      for (int ch = 0; ch < 3; ++ch) {
        int lo = 31, hi = 0;
        for (size_t i = boxes[bi].begin; i < boxes[bi].end; ++i) {
          lo = std::min(lo, cells[i].key[ch]);
          hi = std::max(hi, cells[i].key[ch]);
        }
        // The strict comparison lets the earlier box and the earlier channel win a tie.
        if (hi - lo > pickSpread) {
          pickSpread = hi - lo;
          pick = int(bi);
          pickChannel = ch;
        }
      }
    }
    if (pick < 0) break;
    Box box = boxes[pick];
    std::sort(cells.begin() + box.begin, cells.begin() + box.end,
              [pickChannel](const Cell& a, const Cell& b) { return a.key[pickChannel] < b.key[pickChannel]; });
    uint64_t total = 0, half = 0;
    for (size_t i = box.begin; i < box.end; ++i) total += cells[i].count;
    size_t split = box.begin + 1;
    // Stops before the last cell so that both halves keep at least one, which also keeps the
    // averages below from dividing by zero. With counts 5, 1, 1, 1 the total is 8 and the first
    // cell already reaches half, so the split falls after it.
    for (size_t i = box.begin; i < box.end - 1; ++i) {
      half += cells[i].count;
      split = i + 1;
      if (half * 2 >= total) break;
    }
    boxes[pick] = {box.begin, split};
    boxes.push_back({split, box.end});
  }
  std::vector<RGBQUAD> palette;
  for (const Box& box : boxes) {
    uint64_t count = 0, r = 0, g = 0, b = 0;
    for (size_t i = box.begin; i < box.end; ++i) {
      count += cells[i].count;
      r += cells[i].r;
      g += cells[i].g;
      b += cells[i].b;
    }
    palette.push_back(RGBQUAD{uint8_t(b / count), uint8_t(g / count), uint8_t(r / count), 0});
  }
  return palette;
}

// Sets one index in a row that must still be zero at that place, since the 4-bit and 1-bit cases
// OR into a shared byte. Writing a pixel twice would mix the two values.
void PackIndex(ImgBitmap& bitmap, int x, int storedRow, uint8_t value) {
  uint8_t* row = MutableRow(bitmap, storedRow);
  switch (bitmap.BitsPerPixel) {
    case 8:
      row[x] = value;
      break;
    case 4:
      // The even pixel takes the high nibble: x = 4 goes to the top of byte 2, x = 5 to the
      // bottom.
      row[x >> 1] |= uint8_t((value & 15) << ((x & 1) ? 0 : 4));
      break;
    case 1:
      // The leftmost pixel is the top bit: x = 10 sets 0x20 in byte 1.
      if (value & 1) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
      break;
  }
}

}  // namespace

int NewBitmap(ImgBitmap* out, int width, int height, int bitsPerPixel) {
  return AllocateBitmap(out, width, height, bitsPerPixel);
}
uint8_t* BitsOf(const ImgBitmap& bitmap) { return bitmap.Pixels->bits; }
RGBQUAD* PaletteSlots(const ImgBitmap& bitmap) { return bitmap.Pixels->palette; }

// Looks up only the pointer value and never reads through it, so a record whose block was already
// freed can be tested too.
bool IsLiveBitmap(const ImgBitmap* bitmap) {
  return bitmap && bitmap->Pixels && LiveBlocks().count(bitmap->Pixels) != 0;
}

bool ValidDepth(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32:
      return true;
  }
  return false;
}

int StrideFor(int width, int bitsPerPixel) {
  // Rounds the row up to whole 32-bit words. Five pixels at 24 bits are 120 bits, which become 4
  // words or 16 bytes; 33 pixels at 1 bit take 8 bytes.
  return int(((int64_t(width) * bitsPerPixel + 31) / 32) * 4);
}

// Fills one of the two pixel arrays, with index 0 or opaque black, and empties the other. The
// palette and the transparency fields are left alone, so the caller sets them.
int Raster::Allocate(int w, int h, bool asIndexed) {
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || int64_t(w) * h > kMaxPixels)
    return IMG_ERR_INVALID_SIZE;
  width = w;
  height = h;
  indexed = asIndexed;
  try {
    if (asIndexed) {
      index.assign(size_t(w) * h, 0);
      argb.clear();
    } else {
      argb.assign(size_t(w) * h, 0xFF000000u);
      index.clear();
    }
  } catch (const std::bad_alloc&) {
    return IMG_ERR_NO_MEMORY;
  }
  return IMG_SUCCESS;
}

void Raster::ToTrueColor() {
  if (!indexed) return;
  // The colours go to a separate vector because ColorAt still needs the indexes; the indexed flag
  // is cleared last for the same reason.
  std::vector<uint32_t> colors(size_t(width) * height);
  for (size_t i = 0; i < colors.size(); ++i) colors[i] = ColorAt(i);
  argb.swap(colors);
  index.clear();
  index.shrink_to_fit();
  indexed = false;
}

// Gathers count bytes across as many Peek windows as it takes. On false, the bytes before the end
// have already been copied and consumed.
bool ByteSource::Read(void* target, size_t count) {
  auto* out = static_cast<uint8_t*>(target);
  while (count > 0) {
    size_t available = 0;
    const uint8_t* bytes = Peek(&available);
    if (!bytes) return false;
    size_t take = available < count ? available : count;
    std::memcpy(out, bytes, take);
    Advance(take);
    out += take;
    count -= take;
  }
  return true;
}

const uint8_t* RowOf(const ImgBitmap& bitmap, int storedRow) {
  return bitmap.Pixels->bits + size_t(storedRow) * size_t(bitmap.BytesPerLine);
}

std::vector<RGBQUAD> PaletteOf(const ImgBitmap& bitmap) {
  // Clamped because the count sits in the public record while the block has exactly 256 slots.
  int count = std::min(std::max(bitmap.ColorCount, 0), 256);
  return std::vector<RGBQUAD>(bitmap.Pixels->palette, bitmap.Pixels->palette + count);
}

// The view borrows the block's bits, so it must not be used after the bitmap is freed; the palette
// is a copy.
RowsView ViewOf(const ImgBitmap& bitmap) {
  RowsView view;
  view.width = bitmap.Width;
  view.height = bitmap.Height;
  view.bits = bitmap.BitsPerPixel;
  view.stride = size_t(bitmap.BytesPerLine);
  view.bottom = bitmap.Pixels->bits;
  if (bitmap.BitsPerPixel <= 8) view.palette = PaletteOf(bitmap);
  view.hasTransparent = bitmap.HasTransparentColor != 0;
  view.transparent = bitmap.TransparentColor;
  return view;
}

// Tells a 32-bit picture that uses its fourth byte from one that leaves it zero throughout. The
// result is meant for AlphaRowForSave.
bool AnyAlpha(const RowsView& picture) {
  if (picture.bits != 32) return false;
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* row = picture.Row(y);
    for (int x = 0; x < picture.width; ++x)
      if (row[4 * x + 3]) return true;
  }
  return false;
}

// Expects a 32-bit picture, and room for 4 * width bytes in out. Without any alpha in the picture,
// pixels become opaque instead of vanishing; the transparent colour gets alpha 0 in either case.
void AlphaRowForSave(const RowsView& picture, int storedRow, bool anyAlpha, uint8_t* out) {
  const uint8_t* row = picture.Row(storedRow);
  const uint32_t key = FromColorRef(picture.transparent) & 0xFFFFFF;
  for (int x = 0; x < picture.width; ++x) {
    const uint8_t* p = row + 4 * x;
    uint8_t a = anyAlpha ? p[3] : 255;
    if (picture.hasTransparent && (Rgb(p[2], p[1], p[0]) & 0xFFFFFF) == key) a = 0;
    out[4 * x] = p[0];
    out[4 * x + 1] = p[1];
    out[4 * x + 2] = p[2];
    out[4 * x + 3] = a;
  }
}

int RasterFromBitmap(const ImgBitmap& bitmap, Raster& out) {
  if (!IsLiveBitmap(&bitmap)) return IMG_ERR_INVALID_BITMAP;
  bool indexed = bitmap.BitsPerPixel <= 8;
  int rc = out.Allocate(bitmap.Width, bitmap.Height, indexed);
  if (rc != IMG_SUCCESS) return rc;
  out.hasTransparent = bitmap.HasTransparentColor != 0;
  out.transparent = bitmap.TransparentColor;
  if (indexed) {
    out.palette = PaletteOf(bitmap);
    // Guarantees at least one entry, so that the highest valid index computed next is not
    // negative.
    if (out.palette.empty()) out.palette.push_back(RGBQUAD{0, 0, 0, 0});
  }
  uint8_t last = uint8_t(out.palette.size() - 1);
  for (int y = 0; y < bitmap.Height; ++y) {
    const uint8_t* row = RowOf(bitmap, bitmap.Height - 1 - y);
    size_t base = size_t(y) * bitmap.Width;
    for (int x = 0; x < bitmap.Width; ++x) {
      switch (bitmap.BitsPerPixel) {
        case 1:
          // Indexes beyond the palette are clamped to its last entry: with 10 colours, a stored 13
          // becomes 9. Later palette lookups therefore stay in range.
          out.index[base + x] = std::min<uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1, last);
          break;
        case 4:
          out.index[base + x] = std::min<uint8_t>((x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4, last);
          break;
        case 8:
          out.index[base + x] = std::min<uint8_t>(row[x], last);
          break;
        case 16:
          out.argb[base + x] = From555(row[2 * x] | (row[2 * x + 1] << 8));
          break;
        case 24:
          out.argb[base + x] = Rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
          break;
        case 32:
          out.argb[base + x] = (uint32_t(row[4 * x + 3]) << 24) | (uint32_t(row[4 * x + 2]) << 16) |
                               (uint32_t(row[4 * x + 1]) << 8) | row[4 * x];
          break;
      }
    }
  }
  return IMG_SUCCESS;
}

// A fixedPalette is used as given, cut to what the depth can hold. reserve names a colour that
// should get its own entry if the picture has to be reduced. Both matter only at 8 bits or less.
int BitmapFromRaster(const Raster& raster, int bitsPerPixel, ImgBitmap* out,
                     const std::vector<RGBQUAD>* fixedPalette, const uint32_t* reserve) {
  ImgBitmap made{};
  int rc = AllocateBitmap(&made, raster.width, raster.height, bitsPerPixel);
  if (rc != IMG_SUCCESS) return rc;
  made.HasTransparentColor = raster.hasTransparent;
  made.TransparentColor = raster.transparent;
  const size_t n = size_t(raster.width) * raster.height;
  try {
    if (bitsPerPixel <= 8) {
      const size_t maxColors = size_t(1) << bitsPerPixel;
      std::vector<RGBQUAD> palette;
      std::vector<uint8_t> indexes;
      if (fixedPalette) {
        palette.assign(fixedPalette->begin(),
                       fixedPalette->begin() + std::min(fixedPalette->size(), maxColors));
      } else if (raster.indexed && raster.palette.size() <= maxColors) {
        palette = raster.palette;
      } else {
        // Exact colours when few enough, else a median cut.
        std::unordered_map<uint32_t, uint8_t> seen;
        // Stops as soon as one colour too many is seen, for 8 bits at the 257th; the partial
        // palette is then replaced by the median cut.
        for (size_t i = 0; i < n && seen.size() <= maxColors; ++i) {
          uint32_t c = raster.ColorAt(i) & 0xFFFFFF;
          if (seen.emplace(c, uint8_t(seen.size())).second && seen.size() <= maxColors)
            palette.push_back(Quad(c));
        }
        if (seen.size() > maxColors) {
          std::vector<uint32_t> kept;
          if (raster.hasTransparent) kept.push_back(FromColorRef(raster.transparent) & 0xFFFFFF);
          if (reserve && (kept.empty() || kept[0] != (*reserve & 0xFFFFFF))) kept.push_back(*reserve & 0xFFFFFF);
          // The transparent colour was added first, so it survives the cut. At 1 bit with two kept
          // colours only that one stays, leaving one entry for the picture; at 8 bits both stay
          // and the median cut gets 254.
          if (kept.size() >= maxColors) kept.resize(maxColors - 1);
          palette = MedianCut(raster, int(maxColors - kept.size()), kept);
          for (uint32_t c : kept) palette.push_back(Quad(c));
        }
      }
      if (palette.empty()) palette.push_back(RGBQUAD{0, 0, 0, 0});
      // The transparent entry is kept out of nearest matching; otherwise a pixel of merely similar
      // colour would turn transparent.
      int keyIndex = -1;
      if (raster.hasTransparent) {
        uint32_t k = FromColorRef(raster.transparent) & 0xFFFFFF;
        for (size_t i = 0; i < palette.size(); ++i)
          if ((Rgb(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue) & 0xFFFFFF) == k)
            keyIndex = int(i);
      }
      // Here the raster's palette was taken over unchanged, so its indexes remain right and need
      // no colour matching.
      bool direct = !fixedPalette && raster.indexed && raster.palette.size() <= maxColors;
      PaletteMapper mapper(palette, keyIndex);
      std::vector<int> paletteMap;
      // Matches each palette entry once, rather than each pixel.
      if (raster.indexed && !direct) {
        for (const RGBQUAD& q : raster.palette) paletteMap.push_back(mapper.Map(Rgb(q.rgbRed, q.rgbGreen, q.rgbBlue)));
      }
      made.ColorCount = int(palette.size());
      std::copy(palette.begin(), palette.end(), made.Pixels->palette);
      for (int y = 0; y < raster.height; ++y) {
        int stored = raster.height - 1 - y;
        size_t base = size_t(y) * raster.width;
        for (int x = 0; x < raster.width; ++x) {
          uint8_t v;
          if (direct)
            v = raster.index[base + x];
          else if (raster.indexed)
            v = uint8_t(paletteMap[raster.index[base + x]]);
          else
            v = mapper.Map(raster.argb[base + x]);
          PackIndex(made, x, stored, v);
        }
      }
    } else {
      for (int y = 0; y < raster.height; ++y) {
        uint8_t* row = MutableRow(made, raster.height - 1 - y);
        size_t base = size_t(y) * raster.width;
        for (int x = 0; x < raster.width; ++x) {
          uint32_t c = raster.ColorAt(base + x);
          switch (bitsPerPixel) {
            case 16: {
              unsigned v = To555(c);
              // Low byte first, the order in which RasterFromBitmap reads it back.
              row[2 * x] = uint8_t(v);
              row[2 * x + 1] = uint8_t(v >> 8);
              break;
            }
            case 24:
              row[3 * x] = B(c);
              row[3 * x + 1] = G(c);
              row[3 * x + 2] = R(c);
              break;
            case 32:
              row[4 * x] = B(c);
              row[4 * x + 1] = G(c);
              row[4 * x + 2] = R(c);
              row[4 * x + 3] = uint8_t(c >> 24);
              break;
          }
        }
      }
    }
  } catch (const std::bad_alloc&) {
    // Vectors can throw after the block was registered, so it is released here; out has not been
    // touched yet.
    ImgFreeBitmap(&made);
    return IMG_ERR_NO_MEMORY;
  }
  *out = made;
  return IMG_SUCCESS;
}

// Replaces the masked pixels with one colour that no other pixel has and records it as the
// transparent colour. Works on argb, so an indexed raster has to be converted first, and the mask
// needs one flag per pixel.
void KeyTransparentPixels(Raster& raster, const std::vector<bool>& transparentMask) {
  // One flag per 24-bit colour. Only unmasked pixels mark theirs, since the masked ones are about
  // to lose their own.
  std::vector<bool> used(size_t(1) << 24);
  size_t n = raster.argb.size();
  size_t transparentCount = 0;
  for (size_t i = 0; i < n; ++i) {
    if (transparentMask[i])
      ++transparentCount;
    else
      used[raster.argb[i] & 0xFFFFFF] = true;
  }
  if (transparentCount == 0) return;
  // Magenta first: the usual key colour, and rare in photographs.
  uint32_t key = 0xFF00FF;
  for (uint32_t step = 0; step < (1u << 24); ++step) {
    // Counts up from 0xFF00FF to 0xFF0100 and onward, wrapping past 0xFFFFFF to 0, so that every
    // colour gets tried. Should all be used, the key stays magenta.
    uint32_t candidate = (0xFF00FF + step) & 0xFFFFFF;
    if (!used[candidate]) {
      key = candidate;
      break;
    }
  }
  for (size_t i = 0; i < n; ++i)
    if (transparentMask[i]) raster.argb[i] = key;  // alpha 0
  raster.hasTransparent = true;
  raster.transparent = ToColorRef(key);
}

void KeyClearAlpha(Raster& raster) {
  bool anyOpaque = false, anyClear = false;
  for (uint32_t c : raster.argb) {
    if (c >> 24) anyOpaque = true; else anyClear = true;
  }
  // Alpha that is zero everywhere is taken as unused, so the picture becomes opaque instead of
  // wholly transparent. In a mixed picture only pixels with alpha exactly 0 are keyed; partial
  // alpha stays as it is.
  if (!anyOpaque) {
    for (uint32_t& c : raster.argb) c |= 0xFF000000u;
  } else if (anyClear) {
    std::vector<bool> mask(raster.argb.size());
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = (raster.argb[i] >> 24) == 0;
    KeyTransparentPixels(raster, mask);
  }
}

}  // namespace imaging

using namespace imaging;

// Fills in the header only and allocates no pixels; zero sizes and depth 0 are accepted. The old
// contents are overwritten unread, so the record may be uninitialised, but a block it held is not
// freed.
int ImgInitBitmap(ImgBitmap* bitmap, int width, int height, int bitsPerPixel) {
  if (!bitmap) return IMG_ERR_INVALID_PARAMETER;
  *bitmap = ImgBitmap{};
  if (width < 0 || height < 0) return IMG_ERR_INVALID_SIZE;
  if (bitsPerPixel != 0 && !ValidDepth(bitsPerPixel)) return IMG_ERR_BITS_PER_PIXEL;
  bitmap->Width = width;
  bitmap->Height = height;
  bitmap->BitsPerPixel = bitsPerPixel;
  bitmap->BytesPerLine = bitsPerPixel ? StrideFor(width, bitsPerPixel) : 0;
  return IMG_SUCCESS;
}

// Clears the record even when its block is refused. A record without pixels is simply cleared and
// counts as success.
int ImgFreeBitmap(ImgBitmap* bitmap) {
  if (!bitmap) return IMG_ERR_INVALID_PARAMETER;
  int rc = IMG_SUCCESS;
  if (bitmap->Pixels) {
    auto it = LiveBlocks().find(bitmap->Pixels);
    if (it == LiveBlocks().end()) {
      ++g_badFrees;
      rc = IMG_ERR_INVALID_BITMAP;
    } else {
      std::free((*it)->bits);
      delete *it;
      LiveBlocks().erase(it);
    }
  }
  *bitmap = ImgBitmap{};
  return rc;
}

// The target's former block is not freed, so a target that owns pixels must be released first. On
// failure the target is left unchanged.
int ImgCopyBitmap(ImgBitmap* target, const ImgBitmap* source) {
  if (!target || !source) return IMG_ERR_INVALID_PARAMETER;
  if (!IsLiveBitmap(source)) return IMG_ERR_INVALID_BITMAP;
  ImgBitmap made{};
  int rc = AllocateBitmap(&made, source->Width, source->Height, source->BitsPerPixel);
  if (rc != IMG_SUCCESS) return rc;
  std::memcpy(made.Pixels->bits, source->Pixels->bits, made.Pixels->size);
  // Copies all 256 slots, including those beyond ColorCount.
  std::memcpy(made.Pixels->palette, source->Pixels->palette, sizeof made.Pixels->palette);
  made.ColorCount = source->ColorCount;
  made.HasTransparentColor = source->HasTransparentColor;
  made.TransparentColor = source->TransparentColor;
  *target = made;
  return IMG_SUCCESS;
}

int ImgCopyToTemporary(const ImgBitmap* bitmap, ImgBitmap* temporary) {
  return ImgCopyBitmap(temporary, bitmap);
}

int ImgConvertBack(ImgBitmap* bitmap, int reserved, const ImgBitmap* temporary, int flags) {
  (void)reserved;
  if (!bitmap || !temporary) return IMG_ERR_INVALID_PARAMETER;
  if (!IsLiveBitmap(temporary)) return IMG_ERR_INVALID_BITMAP;
  int depth = temporary->BitsPerPixel;
  // Bit 0 of flags asks for 24 bits in place of 16 or 32; other depths are copied as they are.
  if ((flags & 1) && (depth == 16 || depth == 32)) depth = 24;
  ImgBitmap made{};
  int rc;
  if (depth == temporary->BitsPerPixel) {
    rc = ImgCopyBitmap(&made, temporary);
  } else {
    Raster raster;
    rc = RasterFromBitmap(*temporary, raster);
    if (rc == IMG_SUCCESS) rc = BitmapFromRaster(raster, depth, &made);
  }
  if (rc != IMG_SUCCESS) return rc;
  // The old block goes only after the new one is complete, so a failed conversion leaves the
  // bitmap intact, and passing the same record as both arguments works. A distinct temporary keeps
  // its own block and still has to be freed.
  if (bitmap->Pixels) ImgFreeBitmap(bitmap);
  *bitmap = made;
  return IMG_SUCCESS;
}

int ImgLiveBitmapCount() { return int(LiveBlocks().size()); }
int ImgBadFreeCount() { return g_badFrees; }
