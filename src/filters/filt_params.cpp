/*
 * Splits and joins the CR LF parameter texts of filters, finds "Name=value" lines in them, and
 * builds the keys that the filter lists compare ignoring case.
 */
#include "filters/filt_params.h"

#include "foundation/hnx_stringutils.h"

namespace hnx {

std::vector<std::string> ParamLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    // A CR directly followed by LF counts as one break, so "a\r\nb" gives two lines and "a\r\rb"
    // gives three, with an empty middle one.
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

std::string JoinParamLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

bool FindParamValue(const std::vector<std::string>& lines, std::string_view name,
                    std::string& value) {
  for (const std::string& line : lines) {
    const size_t eq = line.find('=');
    // The first matching line wins, and its value is returned without trimming.
    if (eq != std::string::npos && SameText(std::string_view(line).substr(0, eq), name)) {
      value = line.substr(eq + 1);
      return true;
    }
  }
  return false;
}

std::string FilterKey(std::string_view text) { return UpperCaseCp1252(text); }

}  // namespace hnx
