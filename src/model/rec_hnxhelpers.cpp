/*
 * Builds the header text from caption lines and derives the three hashes a stored scheme may
 * carry: CRC-32 of the blank-free text, upper-cased in two ways, and CRC-16 of the raw text.
 */
#include "model/rec_hnxhelpers.h"

#include "foundation/hnx_crc.h"
#include "foundation/hnx_stringutils.h"

namespace hnx {

std::string TRecHnxHelpers::HeaderText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

namespace {

// Only spaces and tabs go; the CR LF after each caption stays in the hashed text.
std::string WithoutBlanks(std::string_view text) {
  std::string packed;
  packed.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\t') packed += c;
  return packed;
}

}  // namespace

int32_t TRecHnxHelpers::HeaderHash(std::string_view text) {
  return static_cast<int32_t>(Crc32(UpperCaseCp1252(WithoutBlanks(text))));
}

int32_t TRecHnxHelpers::AsciiHeaderHash(std::string_view text) {
  return static_cast<int32_t>(Crc32(UpperCase(WithoutBlanks(text))));
}

uint16_t TRecHnxHelpers::LegacyHeaderHash(std::string_view text) { return Crc16(text); }

}  // namespace hnx
