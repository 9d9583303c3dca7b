// Byte-level writers for hand-made packages and zip archives, so the tests can
// give the viewer and the unzip library input no builder would write; and the
// folder listing their checks compare before and after.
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

// `size` bytes of a fixed pseudo-random sequence: the same seed, the same bytes.
std::string Pattern(size_t size, unsigned seed);

// The names in a Windows folder, "." and ".." left out.
std::vector<std::string> Listing(const std::string& folder);

}  // namespace crafting
