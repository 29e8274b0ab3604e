#pragma once

#include <cstdint>
#include <string_view>

namespace hnx {

// red + 256 * green + 65536 * blue
using TColor = uint32_t;
constexpr TColor clNone = 0x8000000F;  // no colour

constexpr TColor clBlack = 0x000000, clBrown = 0x004080, clRed = 0x0000FF, clOrange = 0x0080FF,
                 clYellow = 0x00FFFF, clGreen = 0x00FF00, clBlue = 0xFF0000,
                 clViolet = 0xFF0080, clGrey = 0xA4A0A0, clWhite = 0xFFFFFF, clPink = 0xFF80FF,
                 clTurquoise = 0xFF00FF, clBeige = 0xC0FFFF;

TColor ColorFromName(std::string_view name);
// Colour of the index-th colour word (0 = first) of a text such as "ROT/BLAU".
TColor ColorOfToken(int index, std::string_view text);
// The exporters' name of a known colour ("black", "red", ...), empty otherwise.
const char* ExporterColorName(TColor color);

}  // namespace hnx
