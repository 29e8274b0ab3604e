// Numbers and texts as they come in customer wire lists. All texts are
// Windows-1252 byte strings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hnx {

// The tolerant number reader: the last character that is neither a digit nor
// "-" is the decimal separator. Texts of 256 characters or more raise
// std::invalid_argument; an integer part outside 32 bits raises EConvertError.
double HnxStrToFloat(std::string_view text, int defaultValue = 0);
// The first number inside a text (run of digits , - .), 0 when none.
double NumberFromText(std::string_view text);
// Characters from pos (0-based) to the next separator; pos moves behind it.
// pos beyond the end: empty result, pos unchanged.
std::string NextToken(std::string_view text, char separator, size_t& pos);
void HnxSplit(std::string_view text, char separator, std::vector<std::string>& list);

// Shortest general form, up to 15 significant digits, "." as separator.
std::string FloatToPointStr(double value);
// General form (up to 15 significant digits) with FormatSettings().DecimalSeparator.
std::string FloatToStr(double value);
std::string ReplaceChars(std::string_view charSet, std::string_view text, char replacement,
                         bool controlCharsToo = false);
std::string ReplaceSonderzeichen(std::string_view text);
std::string DeletChars(std::string_view charSet, std::string_view text);
bool ConsistsOf(std::string_view text, std::string_view charSet);
bool IsDigitsOnly(std::string_view text);
std::string QuoteText(char quote, std::string_view text);
std::string UnquoteText(std::string_view text, char quote);
// Throws std::invalid_argument when the replacement is itself forbidden.
std::string ValidFileName(std::string_view text, char replacement, bool allowBackslashes,
                          bool allowPoints, bool allowCommas);
std::string IntToStrZerofill(long long number, int width);
std::string RemoveNulChars(std::string_view text);

// ASCII-only helpers (bytes >= 0x80 are left alone, as the Windows-1252 texts need).
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);
// Every letter of Windows-1252 upper-cased: a-z and the accented letters
// ("grün" -> "GRÜN"); "ß" has no capital and stays.
std::string UpperCaseCp1252(std::string_view text);
// Blanks and control characters (<= 0x20) removed at both ends / one end.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
// Short texts of records are cut at 255 bytes.
inline std::string ShortText(std::string_view text) {
  return std::string(text.substr(0, text.size() < 255 ? text.size() : 255));
}
// Strict decimal integer (optional sign, digits, surrounding blanks allowed);
// raises EConvertError otherwise.
int StrToInt(std::string_view text);
// As StrToInt, but the default instead of raising.
int StrToIntDef(std::string_view text, int defaultValue);
// As StrToInt; false (value untouched) instead of raising.
bool TryStrToInt(std::string_view text, int& value);

// Windows-1252 <-> UTF-8, for the edges (files that are UTF-8, SQLite, Qt).
std::string Cp1252ToUtf8(std::string_view text);
// Characters without a Windows-1252 form become "?".
std::string Utf8ToCp1252(std::string_view text);
bool IsValidUtf8(std::string_view text);
// One code point of UTF-8 text from pos; false (pos moved by one byte) for a
// byte that starts no valid sequence.
bool NextUtf8CodePoint(std::string_view text, size_t& pos, char32_t& cp);
// The Windows-1252 byte of a code point; false when the code page has none.
bool Cp1252FromCodePoint(char32_t cp, char& out);

}  // namespace hnx
