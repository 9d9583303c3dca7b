// Little-endian fields and RIFF chunks for building WAVE files byte by byte.
#pragma once

#include <windows.h>

#include <string>

namespace wavebytes {

inline std::string Le32(DWORD value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = (char)(value >> (8 * i));
  return bytes;
}

inline std::string Le16(WORD value) { return std::string{(char)value, (char)(value >> 8)}; }

// A chunk; an odd payload gets its pad byte.
inline std::string Chunk(const char* tag, const std::string& payload) {
  std::string chunk = std::string(tag, 4) + Le32((DWORD)payload.size()) + payload;
  if (payload.size() & 1) chunk += '\0';
  return chunk;
}

// A chunk whose size field says `size` whatever the payload holds.
inline std::string ChunkSized(const char* tag, DWORD size, const std::string& payload) {
  return std::string(tag, 4) + Le32(size) + payload;
}

inline std::string Riff(const std::string& body, const char* form = "WAVE") {
  return "RIFF" + Le32((DWORD)body.size() + 4) + std::string(form, 4) + body;
}

inline std::string GsmFormat(WORD extra = 2, WORD samplesPerBlock = 320) {
  return Le16(49) + Le16(1) + Le32(8000) + Le32(1625) + Le16(65) + Le16(0) + Le16(extra) +
         Le16(samplesPerBlock);
}

// The plain 16-byte record most 8-bit mono PCM files carry.
inline std::string Pcm16Format() {
  return Le16(1) + Le16(1) + Le32(8000) + Le32(8000) + Le16(1) + Le16(8);
}

}  // namespace wavebytes
