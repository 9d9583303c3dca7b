// State and stages of the BMP plug-in: the header half (file header, bitmap
// header, colour table) and the pixel half (plain rows, 16/32-bit conversion,
// RLE8/RLE4 decoding, chunked writes and file-to-file copies).
#pragma once
#include <windows.h>

#include <stdint.h>

#include "fio_common.h"

namespace bmp {

// A bitmap header as the pixel stages use it: always the 40-byte form, with a
// top-down file's height made positive and its row order noted apart.
struct BmpHeader {
  BITMAPINFOHEADER info{};
  bool topDown = false;
};

// What one header read found out about the colour table.
struct TableFacts {
  bool isOneBit = false;
  bool invertPixels = false;  // a white-then-black table was turned to black-then-white
};

struct BmpState {
  BmpHeader currentHeader;   // of the last fioReadHeader / fioReadHeaderExt
  bool isOneBit = false;
  bool invertPixels = false;
};
BmpState& State();

constexpr int kTableEntries = 256;
constexpr int kTableBytes = kTableEntries * 4;

// Reads the file header (optional), the bitmap header and the colour table from
// the current position and leaves the file at the pixel data. `table` (1024
// bytes, blue-green-red-0 entries) may be null when the colours are not wanted.
bool ReadBmpHeader(HANDLE file, BmpHeader* header, uint8_t* table, TableFacts* facts);
int BmpColourCount(const BITMAPINFOHEADER& header);
uint16_t TypeCodeFromBitCount(int bitCount);
uint64_t RowStride(int bitCount, int width);

// Pixel rows of the current header into memory; false leaves what was delivered.
bool ReadBmpRows(HANDLE file, uint8_t* rows, size_t capacity);
// Copies `count` bytes from one open file to another in 4096-byte chunks.
bool CopyFileChunks(HANDLE target, HANDLE source, uint32_t count, bool invert);
bool WriteMemoryChunks(HANDLE file, const uint8_t* source, uint32_t count);

}  // namespace bmp
