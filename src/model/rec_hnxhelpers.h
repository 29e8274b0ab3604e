// Header hashes by which a stored conversion scheme recognises the header of
// a source table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hnx {

class TRecHnxHelpers {
 public:
  // The lines joined, each followed by CR LF (the last one too).
  static std::string HeaderText(const std::vector<std::string>& lines);
  // CRC-32 of the text without blanks and tabs, upper-cased with the letters
  // of Windows-1252 ("L\xE4nge" and "L\xC4NGE" alike); stored as signed.
  static int32_t HeaderHash(std::string_view text);
  static int32_t HeaderHash(const std::vector<std::string>& lines) {
    return HeaderHash(HeaderText(lines));
  }
  // The same with only a-z upper-cased, as schemes stored by earlier versions
  // carry it; equal to HeaderHash for a header of ASCII letters.
  static int32_t AsciiHeaderHash(std::string_view text);
  // CRC-16 of the raw text, as older schemes carry it.
  static uint16_t LegacyHeaderHash(std::string_view text);
  static uint16_t LegacyHeaderHash(const std::vector<std::string>& lines) {
    return LegacyHeaderHash(HeaderText(lines));
  }
};

}  // namespace hnx
