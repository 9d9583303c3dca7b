/*
 * Builds packages and zip archives in memory as byte strings, with fields that can be made to
 * disagree with the data. Zip makes an archive, Entry wraps it or plain data with a size, flag and
 * name, and Package joins entries behind a viewer, padding, marker and command. Pattern supplies
 * repeatable data, and Listing shows what a folder holds afterwards.
 */
#include "package_crafting.h"

#include <windows.h>
#include <zlib.h>

#include "package/zipformat.h"

namespace crafting {

std::string U16(uint32_t value) {
  std::string out;
  zipformat::PutU16(out, value);
  return out;
}

std::string U32(uint32_t value) {
  std::string out;
  zipformat::PutU32(out, value);
  return out;
}

// Sixteen bytes: the spaces at 0 and 8 and the closing zero at 15 all become 0xFF.
std::string Marker() {
  std::string marker = " Quenlor Viewer";
  marker.push_back('\0');
  volatile char flag = static_cast<char>(0xFF);
  marker[0] = marker[8] = marker[15] = flag;
  return marker;
}

// Name "a.txt" with data "hi" gives 4 + 4 + 2 + 5 + 2 = 17 bytes.
std::string Entry(const std::string& name, const std::string& data, uint32_t flag) {
  return U32(static_cast<uint32_t>(data.size())) + U32(flag) +
         U16(static_cast<uint32_t>(name.size())) + name + data;
}

std::string Package(const std::string& viewer, size_t padding, const std::string& command,
                    const std::string& entries) {
  return viewer + std::string(padding, '\0') + Marker() +
         U16(static_cast<uint32_t>(command.size())) + command + entries;
}

namespace {

std::string RawDeflate(const std::string& data) {
  z_stream stream = {};
  // Negative window bits leave out the zlib header and checksum, which zip members do not carry.
  deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // Room for the worst case lets a single Z_FINISH call complete the stream.
  std::string out(deflateBound(&stream, data.size()) + 16, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace

std::string Zip(const std::vector<ZipMember>& members) {
  std::string archive, directory;
  for (const ZipMember& member : members) {
    std::string packed = member.deflate ? RawDeflate(member.data) : member.data;
    uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(member.data.data()),
                         static_cast<uInt>(member.data.size())) ^ member.crcXor;
    uint32_t size = member.declaredSize >= 0 ? static_cast<uint32_t>(member.declaredSize)
                                             : static_cast<uint32_t>(member.data.size());
    // An override changes only the method number written; `deflate` alone decides how the bytes
    // are packed.
    uint16_t method = member.method != 0xFFFF ? member.method : (member.deflate ? 8 : 0);
    // These fields run in the same order in the local header and the central record, so a false
    // CRC or size appears in both.
    std::string common = U16(20) + U16(member.flags) + U16(method) + U16(0) + U16(0x21) +
                         U32(crc) + U32(static_cast<uint32_t>(packed.size())) + U32(size) +
                         U16(static_cast<uint32_t>(member.name.size()));
    // Must be taken before the member is appended, as the central record points at its local
    // header.
    uint32_t offset = static_cast<uint32_t>(archive.size());
    archive += U32(zipformat::kLocalHeaderSignature) + common + U16(0) + member.name + packed;
    directory += U32(zipformat::kCentralRecordSignature) + U16(20) + common + U16(0) + U16(0) + U16(0) + U16(0) +
                 U32(0) + U32(offset) + member.name;
  }
  uint32_t directoryOffset = static_cast<uint32_t>(archive.size());
  archive += directory;
  archive += U32(zipformat::kEndRecordSignature) + U16(0) + U16(0) + U16(static_cast<uint32_t>(members.size())) +
             U16(static_cast<uint32_t>(members.size())) +
             U32(static_cast<uint32_t>(directory.size())) + U32(directoryOffset) + U16(0);
  return archive;
}

std::string Pattern(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  unsigned state = seed;
  for (char& c : bytes) {
    // Unsigned wrap-around is intended. Seed 1 gives state 0x41C67EA6, so the first byte is 0xC6.
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 16);
  }
  return bytes;
}

// Sub-folders are named but not entered, and the order is the file system's. A folder that cannot
// be searched gives an empty list, just like an empty one.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

}  // namespace crafting
