/*
 * Turns colour words into TColor values through one name table, and colours back into the
 * exporters' names through a second. ColorOfToken splits a text at delimiters, picks one word,
 * normalises it with ReplaceSonderzeichen and looks it up with ColorFromName. Both lookups are
 * linear and return the first match. A colour that has several words here has only one exporter
 * name.
 */
#include "foundation/hnx_colors.h"

#include <string>

#include "foundation/hnx_stringutils.h"

namespace hnx {

namespace {

struct TColorName {
  const char* name;
  TColor color;
};

// Searched in this order; the first match wins. There is no "BLUE" and no
// "GREY"; "LILA" is the colour the exporters call turquoise.
constexpr TColorName kColorNames[] = {
    {"BLAU", clBlue},      {"BRAUN", clBrown},   {"BROWN", clBrown},    {"GELB", clYellow},
    {"YELLOW", clYellow},  {"GRUEN", clGreen},   {"GREEN", clGreen},    {"GRAU", clGrey},
    {"GRAY", clGrey},      {"ORANGE", clOrange}, {"LILA", clTurquoise}, {"VIOLET", clViolet},
    {"VIOLETT", clViolet}, {"PINK", clPink},     {"ROSA", clPink},      {"ROT", clRed},
    {"RED", clRed},        {"SCHWARZ", clBlack}, {"BLACK", clBlack},    {"CZARNY", clBlack},
    {"NIEBIESKI", clBlue}, {"WEISS", clWhite},   {"WHITE", clWhite},    {"WEI\xDF", clWhite},
    {"BL", clBlue},        {"BR", clBrown},      {"GE", clYellow},      {"GN", clGreen},
    {"GR", clGrey},        {"RT", clRed},        {"SW", clBlack},       {"WS", clWhite},
};

struct TExporterName {
  TColor color;
  const char* name;
};

constexpr TExporterName kExporterNames[] = {
    {clBlack, "black"},   {clBrown, "brown"}, {clRed, "red"},   {clOrange, "orange"},
    {clYellow, "yellow"}, {clGreen, "green"}, {clBlue, "blue"}, {clViolet, "violet"},
    {clGrey, "grey"},     {clWhite, "white"}, {clPink, "pink"}, {clTurquoise, "turquoise"},
    {clBeige, "beige"},
};

bool IsDelimiter(char c) {
  return c == ' ' || c == '/' || c == '-' || c == '\\' || c == ':' || c == ',';
}

}  // namespace

TColor ColorFromName(std::string_view name) {
  for (const TColorName& entry : kColorNames) {
    // The whole word must match, so "ROTE" yields clNone.
    if (SameText(name, entry.name)) return entry.color;
  }
  return clNone;
}

TColor ColorOfToken(int index, std::string_view text) {
  if (index < 0) return clNone;
  // A delimiter at the start stands for an empty first token; runs of
  // delimiters separate like one.
  int current = 0;
  size_t pos = 0;
  // Example: for "/ROT", index 0 is the empty first token and gives clNone, while index 1 gives
  // ROT's colour.
  if (!text.empty() && IsDelimiter(text[0])) {
    if (index == 0) return clNone;
    current = 1;
  }
  while (pos < text.size()) {
    while (pos < text.size() && IsDelimiter(text[pos])) ++pos;
    if (pos >= text.size()) break;
    size_t end = pos;
    while (end < text.size() && !IsDelimiter(text[end])) ++end;
    if (current == index) return ColorFromName(ReplaceSonderzeichen(text.substr(pos, end - pos)));
    ++current;
    pos = end;
  }
  // An index beyond the last word gives clNone.
  return clNone;
}

const char* ExporterColorName(TColor color) {
  for (const TExporterName& entry : kExporterNames) {
    if (entry.color == color) return entry.name;
  }
  // clNone and any colour outside kExporterNames give an empty string.
  return "";
}

}  // namespace hnx
