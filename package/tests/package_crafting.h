// Byte-level writers for hand-made packages and zip archives, so the tests can
// give the viewer and the unzip library input no builder would write.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace crafting {

std::string U16(uint32_t value);
std::string U32(uint32_t value);

// The 16 marker bytes (0xFF "Quenlor" 0xFF "Viewer" 0xFF).
std::string Marker();

// One package entry: data size, flag, name length, name, data.
std::string Entry(const std::string& name, const std::string& data, uint32_t flag = 0);

// Viewer program bytes, `padding` zero bytes, marker, command record, entries.
std::string Package(const std::string& viewer, size_t padding, const std::string& command,
                    const std::string& entries);

struct ZipMember {
  std::string name;
  std::string data;
  bool deflate = false;
  uint32_t crcXor = 0;          // spoils the stored CRC
  int64_t declaredSize = -1;    // announced size in place of the real one
  uint16_t flags = 0;
  uint16_t method = 0xFFFF;     // forced method number (0xFFFF: stored or deflate)
};

// A zip archive of the members (local headers, data, central directory, end record).
std::string Zip(const std::vector<ZipMember>& members);

}  // namespace crafting
