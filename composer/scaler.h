// Resizing a packed DIB by a factor across and a factor down. Growing both ways
// interpolates and then smooths the picture's edges; everything else samples.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// Bytes of one pixel row: 1, 4, 8 and 24 bits a pixel, rows padded to 4 bytes;
// 0 for any other depth.
size_t RowBytes(int bitsPerPixel, size_t width);

// A new packed DIB (header, colour table, rows bottom first), or 0 for a zero
// handle, a factor not above 0, a depth other than 1, 8 or 24, a damaged source,
// a result too large to hold, or a failed allocation. The source stays the caller's.
HGLOBAL ScaleDib(HGLOBAL source, float factorX, float factorY);

// The steps of ScaleDib, open to the tests. Flag maps hold one byte a pixel,
// rows as long as the picture is wide; for 8 and 24 bits flag (x, y) stands for
// pixel (x + 1, y).
void ScaleBits1Nearest(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* target, int width,
                       int height);
void ScaleBitsBilinear(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* target, int width,
                       int height, int bytesPerPixel);
void BuildEdgeFlags(const uint8_t* source, int width, int height, int bytesPerPixel, uint8_t* flags);
void BitsToFlags(const uint8_t* source, int width, int height, uint8_t* flags);
void FlagsToBits(const uint8_t* flags, int width, int height, uint8_t* target);
void MagnifyFlags(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* target, int width, int height);
void SmoothFlaggedPixels(uint8_t* pixels, const uint8_t* flags, int width, int height, int bytesPerPixel);
