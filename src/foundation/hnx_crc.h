#pragma once

#include <cstdint>
#include <string_view>

namespace hnx {

// Standard reflected CRC-32 as zlib computes it ("abc" -> 352441C2).
uint32_t Crc32(std::string_view bytes);
// The non-reflected CRC-16 (poly 1021) with the byte entering after the table
// step ("abc" -> 1EE4).
uint16_t Crc16(std::string_view bytes);

}  // namespace hnx
