#include "foundation/hnx_crc.h"

#include <array>

namespace hnx {

namespace {

constexpr std::array<uint32_t, 256> MakeCrc32Table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

constexpr std::array<uint16_t, 256> MakeCrc16Table() {
  std::array<uint16_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i << 8;
    for (int k = 0; k < 8; ++k) c = (c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1;
    table[i] = static_cast<uint16_t>(c);
  }
  return table;
}

// Both tables are built by the compiler, so a checksum taken from another
// module's static initialiser never meets an empty table.
constexpr std::array<uint32_t, 256> kCrc32Table = MakeCrc32Table();
constexpr std::array<uint16_t, 256> kCrc16Table = MakeCrc16Table();
static_assert(kCrc16Table[1] == 0x1021 && kCrc16Table[2] == 0x2042);

}  // namespace

uint32_t Crc32(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (char b : bytes) crc = kCrc32Table[(crc ^ static_cast<unsigned char>(b)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

uint16_t Crc16(std::string_view bytes) {
  uint16_t crc = 0;
  for (char b : bytes) {
    // The byte enters after the table step; stored hashes depend on this order.
    crc = static_cast<uint16_t>(kCrc16Table[crc >> 8] ^ ((crc << 8) & 0xFFFF) ^
                                static_cast<unsigned char>(b));
  }
  return crc;
}

}  // namespace hnx
