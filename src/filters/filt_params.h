// Parameter texts of filters (string lists stored as one text, one entry per
// line, as the conversion schemes keep them) and the keys under which the
// filters' lists compare texts ignoring case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hnx {

// The lines of a text; CR LF, CR and LF end a line, and a line break at the
// end adds no empty line.
std::vector<std::string> ParamLines(std::string_view text);
// Every line followed by CR LF.
std::string JoinParamLines(const std::vector<std::string>& lines);
// The text after the first "=" of the first line whose part before it equals
// name ignoring case; false when no line has that name.
bool FindParamValue(const std::vector<std::string>& lines, std::string_view name,
                    std::string& value);

// The text with the letters of Windows-1252 upper-cased (a-z and the accented
// letters, so "grün" and "GRÜN" give the same key); other bytes unchanged.
std::string FilterKey(std::string_view text);

}  // namespace hnx
