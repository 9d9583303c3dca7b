// The records of a standard zip archive as the packer writes them, the
// unpacker reads them and the package tests craft them: signatures, fixed
// sizes, and the little-endian fields they are made of.
#pragma once

#include <cstdint>
#include <string>

namespace zipformat {

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralRecordSignature = 0x02014b50;
constexpr uint32_t kEndRecordSignature = 0x06054b50;

// Fixed parts, before the name, extra field and comment that follow them.
constexpr uint32_t kLocalHeaderSize = 30;
constexpr uint32_t kCentralRecordSize = 46;
constexpr uint32_t kEndRecordSize = 22;
constexpr uint32_t kMaxComment = 65535;  // the end record's comment length is 16 bits

inline uint32_t ReadU16(const unsigned char* p) { return p[0] | (p[1] << 8); }
inline uint32_t ReadU32(const unsigned char* p) {
  return ReadU16(p) | (static_cast<uint32_t>(ReadU16(p + 2)) << 16);
}

inline void PutU16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
inline void PutU32(std::string& out, uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

}  // namespace zipformat
