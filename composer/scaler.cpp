// The image scaler used by printing to bring the card picture to the printer's
// resolution. Every step is linear in the size of the picture it writes.
#include "scaler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "imagefile.h"

namespace {

// Largest result accepted: its bytes must fit the header's 32-bit size member
// and the flag maps beside it must stay allocatable.
constexpr double kMaxSide = 65536;
// The side limit alone is not enough: 40000 by 40000 pixels passes it, yet takes 1.6 billion bytes
// at 8 bits a pixel. This second limit of 1 GiB covers header, colour table and rows together.
constexpr size_t kMaxResultBytes = 0x40000000;

// Brings an index into 0 to limit - 1, so limit has to be at least 1; ScaleDib turns away pictures
// without width or height before it gets here.
inline int Clamp(int value, int limit) { return value < 0 ? 0 : (value >= limit ? limit - 1 : value); }

// The magnifier's work for one corner: the block of the current cell, the
// value it draws and the map it draws into.
struct Magnifier {
  // One byte a pixel, rows of exactly `width` bytes without padding. The map belongs to the
  // caller.
  uint8_t* map;
  int width, height;
  // S and T are the whole-number sizes of one cell's block across and down; the h and q members
  // are offsets into that block derived from them, q being one shorter for even sizes above 2.
  int S, T, hS, hT, qS, qT;
  // Bounds of the current block in map pixels, all four inclusive; MagnifyFlags resets them for
  // each cell.
  int left, top, right, bottom;
  // 1 while filling, 0 while cutting a corner out of a filled block.
  uint8_t value;

  // Points outside the map are dropped. Offsets become -1 when a block is one pixel wide or high,
  // so a figure can step outside its block.
  void Put(int x, int y) const {
    if (x >= 0 && y >= 0 && x < width && y < height) map[static_cast<size_t>(y) * width + x] = value;
  }
  // Both ends are drawn and may come in either order, which lets Figure run from its slanted line
  // to the edge on the left or on the right.
  void Run(int y, int fromX, int toX) const {
    if (fromX > toX) std::swap(fromX, toX);
    for (int x = fromX; x <= toX; ++x) Put(x, y);
  }
  // Corner 0 top left, 1 top right, 2 bottom right, 3 bottom left.
  void Figure(int corner, int a, int b, int c, int d) const {
    // Draws a filled triangle in one corner of the block. (a, b) and (c, d) are the ends of its
    // slanted side, counted inwards from that corner, a and c across, b and d down. Mirroring them
    // here lets callers use the same numbers for all four corners.
    const bool rightSide = corner == 1 || corner == 2, lower = corner >= 2;
    const int px = rightSide ? right - a : left + a, qx = rightSide ? right - c : left + c;
    const int py = lower ? bottom - b : top + b, qy = lower ? bottom - d : top + d;
    // Equal columns or equal rows leave a plain line, or a single pixel when both agree, as with
    // blocks of 2 by 2 where the half offsets are 0.
    if (px == qx) {
      for (int y = std::min(py, qy); y <= std::max(py, qy); ++y) Put(px, y);
      return;
    }
    if (py == qy) {
      Run(py, px, qx);
      return;
    }
    // The outermost column of the two ends; each run goes from the slanted line to this column,
    // which makes the figure solid.
    const int edge = rightSide ? std::max(px, qx) : std::min(px, qx);
    int x = px, y = py;
    const int ex = std::abs(qx - px), ey = std::abs(qy - py);
    const int sx = qx > px ? 1 : -1, sy = qy > py ? 1 : -1;
    // Bresenham along the longer axis.
    const bool steep = ey > ex;
    const int major = steep ? ey : ex, minor = steep ? ex : ey;
    // With offsets (2, 0) and (0, 2) in the top left corner, major and minor are both 2 and the
    // error starts at 2, so every step also moves down a row: the runs are 3, 2 and 1 pixels long.
    int error = 2 * minor - major;
    for (int i = 0; i <= major; ++i) {
      Run(y, x, edge);
      if (error >= 0) {
        if (steep) x += sx;
        else y += sy;
        error -= 2 * major;
      }
      error += 2 * minor;
      if (steep) y += sy;
      else x += sx;
    }
  }
};

// Gives -1 for 1, 0 for 2 and 3, 1 for 4 and 5, 2 for 6 and 7. Two such cuts from opposite ends of
// one side therefore never meet.
int HalfOffset(int factor) { return factor % 2 == 0 ? factor / 2 - 1 : (factor - 3) / 2; }

}  // namespace

// Ten pixels take 4, 8, 12 and 32 bytes at 1, 4, 8 and 24 bits. The division comes before the
// multiplication by 4 because it does the rounding up to whole 32-bit units.
size_t RowBytes(int bitsPerPixel, size_t width) {
  switch (bitsPerPixel) {
    case 1: return (width + 31) / 32 * 4;
    case 4: return (width + 7) / 8 * 4;
    case 8: return (width + 3) / 4 * 4;
    case 24: return (3 * width + 3) / 4 * 4;
    default: return 0;
  }
}

// Takes for each target pixel the source pixel at the truncated position: from 100 columns to 64
// the ratio is 1.5625, so column 3 reads source column 4.
void ScaleBits1Nearest(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* target, int width,
                       int height) {
  const float rx = static_cast<float>(sourceWidth) / width, ry = static_cast<float>(sourceHeight) / height;
  // The target row is width / 8 bytes, which equals the padded row only when width is a multiple
  // of 32. ScaleDib widens the picture to such a multiple first.
  const size_t sourceStride = RowBytes(1, sourceWidth), stride = static_cast<size_t>(width) / 8;
  // Source columns once for the whole picture.
  std::vector<int> column(width);
  for (int x = 0; x < width; ++x) column[x] = Clamp(static_cast<int>(x * static_cast<double>(rx)), sourceWidth);
  for (int y = 0; y < height; ++y) {
    const uint8_t* line = source + sourceStride * Clamp(static_cast<int>(y * static_cast<double>(ry)), sourceHeight);
    uint8_t* out = target + stride * y;
    uint8_t collected = 0;
    for (int x = 0; x < width; ++x) {
      const int c = column[x];
      // The highest bit of a byte is its leftmost pixel, in the source as in the target.
      if (line[c / 8] & (0x80 >> (c % 8))) collected |= 0x80 >> (x % 8);
      // A byte is stored only once its eighth pixel is in, so a width that is no multiple of 8
      // would lose its last pixels.
      if (x % 8 == 7) {
        out[x / 8] = collected;
        collected = 0;
      }
    }
  }
}

void ScaleBitsBilinear(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* target, int width,
                       int height, int bytesPerPixel) {
  const int bits = bytesPerPixel * 8;
  const size_t sourceStride = RowBytes(bits, sourceWidth), stride = RowBytes(bits, width);
  const float rx = static_cast<float>(sourceWidth) / width, ry = static_cast<float>(sourceHeight) / height;
  // Blending needs growth in both directions; this is the same condition as `grows` in ScaleDib,
  // which decides whether edges are smoothed afterwards.
  const bool interpolate = rx < 1 && ry < 1;
  // Positions are kept as a left and a right column and an upper and a lower
  // row; a source narrower or lower than two pixels repeats its last one.
  int leftColumn = 0, rightColumn = 1, upperRow = 0, lowerRow = 1;
  // Weights of the left and right column and of the upper and lower row; each pair adds up to 1.
  float wx0 = 0.5f, wx1 = 0.5f, wy0 = 0.5f, wy1 = 0.5f;
  for (int y = 0; y < height; ++y) {
    int k = 0;
    uint8_t* out = target + stride * y;
    for (int x = 0; x < width; ++x) {
      const uint8_t* upper = source + sourceStride * Clamp(upperRow, sourceHeight);
      const uint8_t* lower = source + sourceStride * Clamp(lowerRow, sourceHeight);
      const size_t l = static_cast<size_t>(Clamp(leftColumn, sourceWidth)) * bytesPerPixel;
      const size_t r = static_cast<size_t>(Clamp(rightColumn, sourceWidth)) * bytesPerPixel;
      for (int b = 0; b < bytesPerPixel; ++b) {
        // The four neighbours are weighted by the product of their column and row weights; the
        // added half turns the truncating cast into rounding.
        const long double sum = static_cast<long double>(upper[l + b]) * wx0 * wy0 +
                                static_cast<long double>(upper[r + b]) * wx1 * wy0 +
                                static_cast<long double>(lower[r + b]) * wx1 * wy1 +
                                static_cast<long double>(lower[l + b]) * wx0 * wy1 + 0.5L;
        out[static_cast<size_t>(x) * bytesPerPixel + b] = sum < 255 ? static_cast<uint8_t>(sum) : 255;
      }
      if (interpolate) {
        // Moves on for the next pixel, after the current one is drawn. From 4 columns to 8 the
        // step is 0.5: the first pixel mixes columns 0 and 1 equally, then the weight reaches 1,
        // the pair moves to 1 and 2 and the weight drops to 0.
        const long double next = static_cast<long double>(wx1) + rx;
        wx1 = static_cast<float>(next);
        if (next >= 1) {
          // k counts the moves in this row and keeps the right column on the source. With 4
          // columns it stops at the pair 2 and 3; the next overflow joins both at column 3, which
          // then repeats to the end of the row.
          if (k < sourceWidth - 2) {
            ++leftColumn, ++rightColumn, ++k;
          } else {
            leftColumn = rightColumn;
          }
          wx1 = wx1 - 1;
        }
        wx0 = 1 - wx1;
      } else {
        // The product is formed in 64 bits because two large sides multiplied would overflow an
        // int.
        leftColumn = rightColumn = static_cast<int>(static_cast<long long>(x) * sourceWidth / width);
        upperRow = lowerRow = static_cast<int>(static_cast<long long>(y) * sourceHeight / height);
        wx1 = wy1 = 1;
        wx0 = wy0 = 0;
      }
    }
    // Sets rows and weights for the row that follows; the first row uses the starting values
    // above. The column pair goes back to 0 and 1 here, but wx0 and wx1 run on.
    const long double q = static_cast<long double>(y) * sourceHeight / height;
    const int row = static_cast<int>(q);
    const float fy = static_cast<float>(q);
    leftColumn = 0, rightColumn = 1, upperRow = row;
    lowerRow = static_cast<int>(fy) < sourceHeight - 1 ? row + 1 : row;
    wy1 = fy - std::floor(fy);
    wy0 = 1 - wy1;
  }
}

// Flags a pixel that differs strongly from its four direct neighbours. It only ever sets flags, so
// the map must be zeroed beforehand.
void BuildEdgeFlags(const uint8_t* source, int width, int height, int bytesPerPixel, uint8_t* flags) {
  const size_t stride = RowBytes(bytesPerPixel * 8, width);
  // One channel counts three times, so a grey edge meets the same threshold at 8 as at 24 bits: a
  // value of 100 among neighbours of 75 differs by 100, which gives 300 and is flagged.
  const int weight = bytesPerPixel == 1 ? 3 : 1;
  for (int y = 1; y <= height - 2; ++y) {
    const uint8_t *above = source + stride * (y - 1), *line = source + stride * y, *below = source + stride * (y + 1);
    for (int x = 1; x <= width - 3; ++x) {
      int total = 0;
      for (int b = 0; b < bytesPerPixel; ++b) {
        // The byte tested belongs to pixel x + 1, hence the loop's end at width - 3: its right
        // neighbour is then the last pixel of the row.
        const size_t c = static_cast<size_t>(x + 1) * bytesPerPixel + b;
        const int left = line[c - bytesPerPixel], right = line[c + bytesPerPixel];
        total += std::abs(left + right + above[c] + below[c] - 4 * line[c]);
      }
      if (total * weight >= 300) flags[static_cast<size_t>(y) * width + x] = 1;
    }
  }
}

void BitsToFlags(const uint8_t* source, int width, int height, uint8_t* flags) {
  const size_t stride = RowBytes(1, width);
  // The two outermost rows and columns stay unflagged, matching MagnifyFlags, which reads
  // neighbours up to two cells away and draws no block for those cells.
  for (int y = 2; y <= height - 3; ++y)
    for (int x = 2; x <= width - 3; ++x)
      if (source[stride * y + x / 8] & (0x80 >> (x % 8))) flags[static_cast<size_t>(y) * width + x] = 1;
}

// Any non-zero flag becomes a set bit. As in ScaleBits1Nearest, rows are width / 8 bytes, so the
// width must already fill whole 32-bit units.
void FlagsToBits(const uint8_t* flags, int width, int height, uint8_t* target) {
  const size_t stride = static_cast<size_t>(width) / 8;
  for (int y = 0; y < height; ++y) {
    const uint8_t* line = flags + static_cast<size_t>(y) * width;
    uint8_t* out = target + stride * y;
    uint8_t collected = 0;
    for (int x = 0; x < width; ++x) {
      if (line[x]) collected |= 0x80 >> (x % 8);
      if (x % 8 == 7) {
        out[x / 8] = collected;
        collected = 0;
      }
    }
  }
}

// Turns each set flag into a block and reshapes block corners by the neighbouring flags, so that
// slanted edges do not come out as stairs. The target has to be zeroed and at least as large as
// the source both ways, or the block size becomes 0.
void MagnifyFlags(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* target, int width, int height) {
  Magnifier m = {};
  m.map = target;
  m.width = width;
  m.height = height;
  m.S = width / sourceWidth;
  m.T = height / sourceHeight;
  m.hS = HalfOffset(m.S);
  m.hT = HalfOffset(m.T);
  // A block of 8 gives hS 3 and qS 2; a block of 7 gives 2 for both.
  m.qS = m.S % 2 == 0 && m.S > 2 ? m.hS - 1 : m.hS;
  m.qT = m.T % 2 == 0 && m.T > 2 ? m.hT - 1 : m.hT;
  const int S = m.S, T = m.T, hS = m.hS, hT = m.hT, qS = m.qS, qT = m.qT;
  // Direction from the cell towards each corner, in Figure's corner order. Every pattern below is
  // written with dx and dy, so one test serves all four corners.
  static const int kCornerX[4] = {-1, 1, 1, -1}, kCornerY[4] = {-1, -1, 1, 1};
  for (int x = 2; x < sourceWidth - 2; ++x) {
    for (int y = 2; y < sourceHeight - 2; ++y) {
      // Reads the flag i columns and j rows from the current cell. Offsets up to 2 stay inside the
      // map because of the loop bounds.
      auto M = [&](int i, int j) { return source[static_cast<size_t>(y + j) * sourceWidth + (x + i)]; };
      m.left = x * S, m.right = x * S + S - 1, m.top = y * T, m.bottom = y * T + T - 1;
      if (M(0, 0)) {
        m.value = 1;
        // The whole block is filled first and its corners are cleared afterwards; the other order
        // would fill the cuts again.
        for (int row = m.top; row <= m.bottom; ++row) m.Run(row, m.left, m.right);
        m.value = 0;
        for (int corner = 0; corner < 4; ++corner) {
          const int dx = kCornerX[corner], dy = kCornerY[corner];
          // A corner is cut only if all three cells touching it are clear; otherwise the cut would
          // open a gap between joined blocks.
          if (M(dx, 0) || M(0, dy) || M(dx, dy)) continue;
          // Compares the two cells diagonal to the neighbouring corners. If just one is set, the
          // cut is stretched along one side to follow that slope; if both or neither are, it is
          // even, 3, 2 and 1 pixels for blocks of 6 by 6.
          const int t = M(-dx, dy) - M(dx, -dy);
          if (t < 0) m.Figure(corner, S - 2, 0, 0, hT);
          else if (t == 0) m.Figure(corner, hS, 0, 0, hT);
          else m.Figure(corner, hS, 0, 0, T - 2);
        }
      } else {
        m.value = 1;
        for (int corner = 0; corner < 4; ++corner) {
          const int dx = kCornerX[corner], dy = kCornerY[corner];
          // A clear cell gets a corner filled only where the two cells beside that corner are both
          // set, that is in the inner angle of a step. The first pattern that matches below
          // decides the shape; if none does, the corner stays empty.
          if (!M(dx, 0) || !M(0, dy)) continue;
          if (!M(0, -dy) && !M(0, -2 * dy) && !M(dx, -2 * dy) && M(dx, -dy) && M(2 * dx, -2 * dy))
            m.Figure(corner, hS, 0, 0, T - 2);
          else if (!M(-dx, 0) && !M(-2 * dx, 0) && !M(-2 * dx, dy) && M(-dx, dy) && M(-2 * dx, 2 * dy))
            m.Figure(corner, 0, hS, T - 2, 0);
          else if (!M(-dx, 0) && !M(-dx, dy) && M(-dx, 2 * dy))
            m.Figure(corner, qS, 0, 0, qT);
          else if (!M(0, -dy) && !M(dx, -dy) && M(2 * dx, -dy))
            m.Figure(corner, qS, 0, 0, qT);
          else if (!M(-dx, 0) && !M(-dx, dy) && !M(0, -dy) && !M(dx, -dy))
            m.Figure(corner, qS, 0, 0, qT);
          else if (!M(-dx, 0) && !M(-dx, dy) && !M(-dx, 2 * dy))
            m.Figure(corner, hS, 0, 0, T - 2);
          else if (!M(0, -dy) && !M(dx, -dy) && !M(2 * dx, -dy))
            m.Figure(corner, 0, hS, T - 2, 0);
        }
      }
    }
  }
}

// Replaces pixel x + 1 of each flagged position by the mean of its four diagonal neighbours,
// fractions dropped.
void SmoothFlaggedPixels(uint8_t* pixels, const uint8_t* flags, int width, int height, int bytesPerPixel) {
  // Below this size no pixel has all four diagonal neighbours, and the row copy needs at least one
  // row.
  if (width < 4 || height < 3) return;
  const size_t stride = RowBytes(bytesPerPixel * 8, width);
  // The row above as it was before the pass, and the current one.
  std::vector<uint8_t> above(pixels, pixels + stride), current(stride);
  for (int y = 1; y <= height - 2; ++y) {
    uint8_t* line = pixels + stride * y;
    const uint8_t* below = line + stride;
    // Copied before the row is changed: the next row must read these old values, so the result of
    // a pass does not depend on the rows already done.
    std::memcpy(current.data(), line, stride);
    const uint8_t* flagLine = flags + static_cast<size_t>(y) * width;
    for (int x = 1; x <= width - 3; ++x) {
      if (!flagLine[x]) continue;
      // l is the byte of pixel x and r that of pixel x + 2, the two sides of the pixel being
      // replaced.
      const size_t l = static_cast<size_t>(x) * bytesPerPixel, r = l + 2 * bytesPerPixel;
      for (int b = 0; b < bytesPerPixel; ++b)
        line[l + bytesPerPixel + b] =
            static_cast<uint8_t>((above[l + b] + above[r + b] + below[l + b] + below[r + b]) / 4);
    }
    above.swap(current);
  }
}

HGLOBAL ScaleDib(HGLOBAL source, float factorX, float factorY) {
  // Written as a negated comparison so that a factor that is not a number is refused too.
  if (!source || !(factorX > 0) || !(factorY > 0)) return nullptr;
  const size_t available = GlobalSize(source);
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(source));
  if (!bytes) return nullptr;
  HGLOBAL result = nullptr;
  // Runs once; each break leads to the unlocking of the source at the end.
  do {
    if (available < sizeof(BITMAPINFOHEADER)) break;
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, sizeof header);
    const int bits = header.biBitCount;
    if (header.biSize != sizeof header || (bits != 1 && bits != 8 && bits != 24)) break;
    // Rows stored top first have a negative height and are refused here. The colour count is
    // limited before PaletteSize works with the header.
    if (header.biWidth <= 0 || header.biHeight <= 0 || header.biClrUsed > 256) break;
    const int sourceWidth = header.biWidth, sourceHeight = header.biHeight;
    const size_t headerSize = header.biSize + PaletteSize(&header);
    const size_t sourceStride = RowBytes(bits, sourceWidth);
    // The size is tested before the subtraction, which would wrap around, and the rows are checked
    // by division so that no product can overflow.
    if (sourceStride == 0 || available < headerSize ||
        (available - headerSize) / sourceStride < static_cast<size_t>(sourceHeight))
      break;

    const double wide = std::floor(sourceWidth * static_cast<double>(factorX) + 0.5);
    const double high = std::floor(sourceHeight * static_cast<double>(factorY) + 0.5);
    // The range is checked while the sides are still doubles, since converting a value outside
    // int's range is undefined.
    if (!(wide >= 1 && high >= 1 && wide <= kMaxSide && high <= kMaxSide)) break;
    int width = static_cast<int>(wide);
    const int height = static_cast<int>(high);
    const size_t stride = RowBytes(bits, width);
    if (stride * height > kMaxResultBytes - headerSize) break;

    result = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, headerSize + stride * height);
    if (!result) break;
    auto* target = static_cast<uint8_t*>(GlobalLock(result));
    // Header and colour table are taken over whole; only height, image size and width are changed
    // below.
    std::memcpy(target, bytes, headerSize);
    auto* newHeader = reinterpret_cast<BITMAPINFOHEADER*>(target);
    newHeader->biHeight = height;
    newHeader->biSizeImage = static_cast<DWORD>(stride * height);
    // The width fills whole rows, so the loops below need no padding of their own.
    width = static_cast<int>(bits == 1 ? stride * 8 : (bits == 8 ? stride : stride / 3));
    newHeader->biWidth = width;
    // Compared after the widening: a 1-bit picture 100 wide with factor 1 across becomes 128 wide
    // and so counts as growing across.
    const bool grows = width > sourceWidth && height > sourceHeight;
    const uint8_t* sourceBits = bytes + headerSize;
    uint8_t* targetBits = target + headerSize;

    std::vector<uint8_t> sourceFlags, flags;
    if (grows) {
      try {
        sourceFlags.assign(static_cast<size_t>(sourceWidth) * sourceHeight, 0);
        flags.assign(static_cast<size_t>(width) * height, 0);
      } catch (const std::bad_alloc&) {
        // The result is released here because the break skips the unlocking below; the caller then
        // gets 0.
        GlobalUnlock(result);
        GlobalFree(result);
        result = nullptr;
        break;
      }
    }
    if (bits == 1) {
      if (grows) {
        BitsToFlags(sourceBits, sourceWidth, sourceHeight, sourceFlags.data());
        MagnifyFlags(sourceFlags.data(), sourceWidth, sourceHeight, flags.data(), width, height);
        FlagsToBits(flags.data(), width, height, targetBits);
      } else {
        ScaleBits1Nearest(sourceBits, sourceWidth, sourceHeight, targetBits, width, height);
      }
    } else {
      const int bytesPerPixel = bits / 8;
      if (grows) {
        // Edges are found in the source and magnified to the target's size, ready to guide the
        // smoothing once the blended pixels are written.
        BuildEdgeFlags(sourceBits, sourceWidth, sourceHeight, bytesPerPixel, sourceFlags.data());
        MagnifyFlags(sourceFlags.data(), sourceWidth, sourceHeight, flags.data(), width, height);
      }
      ScaleBitsBilinear(sourceBits, sourceWidth, sourceHeight, targetBits, width, height, bytesPerPixel);
      // Each pass works on the result of the one before, so the flagged pixels get softer three
      // times while all others keep their blended value.
      if (grows)
        for (int pass = 0; pass < 3; ++pass)
          SmoothFlaggedPixels(targetBits, flags.data(), width, height, bytesPerPixel);
    }
    GlobalUnlock(result);
  } while (false);
  GlobalUnlock(source);
  return result;
}
