#include "foundation/hnx_crc.h"

#include <gtest/gtest.h>

#include <string>

namespace hnx {
namespace {

std::string AllBytes() {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  return all;
}

TEST(Crc32, MatchesZlib) {
  const std::pair<std::string, uint32_t> cases[] = {
      {"", 0},
      {"abc", 0x352441C2},
      {"123456789", 0xCBF43926},  // the standard check value
      {AllBytes(), 0x29058C73},   // zlib.crc32(bytes(range(256)))
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(Crc32(bytes), expected) << bytes;
}

TEST(Crc16, ByteEntersAfterTheTableStep) {
  EXPECT_EQ(Crc16(""), 0);
  EXPECT_EQ(Crc16("abc"), 0x1EE4);
  // Feeding the byte after the table step is the augmented form of the common
  // CRC-16 (XMODEM): two zero bytes appended give its check value.
  EXPECT_EQ(Crc16(std::string("123456789") + std::string(2, '\0')), 0x31C3);
  EXPECT_EQ(Crc16(std::string("abc") + std::string(2, '\0')), 0x9DD6);
}

}  // namespace
}  // namespace hnx
