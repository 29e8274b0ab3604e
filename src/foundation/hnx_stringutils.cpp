/*
 * Converts numbers and texts held as Windows-1252 byte strings: tolerant and strict number
 * parsing, tokenizing, character replacement, quoting, case mapping, trimming, and conversion to
 * and from UTF-8. Helpers in the anonymous namespace do the shared work. TrimView and ParseInt32
 * serve StrToInt, StrToIntDef, TryStrToInt and HnxStrToFloat, while DecodeUtf8, AppendUtf8 and the
 * kCp1252High table serve the UTF-8 conversions. No state lasts between calls: results are
 * returned, or written only through reference arguments such as pos, value and list.
 */
#include "foundation/hnx_stringutils.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>

#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_format.h"

namespace hnx {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
// The unsigned cast keeps bytes from 0x80 out, so accented Windows-1252 letters are never trimmed;
// tab, CR, LF and NUL count as blanks.
bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

std::string_view TrimView(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlankOrControl(text[begin])) ++begin;
  while (end > begin && IsBlankOrControl(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

[[noreturn]] void NotAnInteger(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

// Optional sign and digits only, within 32 bits; value untouched on failure.
bool ParseInt32(std::string_view text, int& value) {
  size_t i = 0;
  bool negative = false;
  // An empty text, or a sign with no digits after it, fails at the next check.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
    v = v * 10 + (text[i] - '0');
    // The cap is INT32_MAX + 1 so that "-2147483648" gets through the loop; it also stops long
    // digit runs before int64 could overflow. "2147483648" passes here and is then rejected below
    // because it is not negative.
    if (v > int64_t{INT32_MAX} + 1) return false;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  value = static_cast<int>(v);
  return true;
}

bool InSet(std::string_view set, char c) {
  return set.find(c) != std::string_view::npos;
}

char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Code points of the Windows-1252 bytes 80..9F. The five bytes the code page
// leaves undefined keep their own value (U+0081 ...), so a round trip loses nothing.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// One code point from pos; false (pos moved by one) for an invalid sequence.
bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& cp) {
  // Requires pos < text.size(), because the first byte is read unchecked; every caller loops while
  // that holds.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(pos);
  size_t length;
  char32_t min;
  if (b0 < 0x80) {
    cp = b0;
    ++pos;
    return true;
  } else if ((b0 & 0xE0) == 0xC0) {
    length = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return false;
  }
  // A sequence cut off by the end of the text is invalid, and only its first byte is consumed.
  if (pos + length > text.size()) {
    ++pos;
    return false;
  }
  for (size_t i = 1; i < length; ++i) {
    const unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return false;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // min rejects overlong forms, for example C0 80, which decodes to 0 but needs at least 0x80.
  // Surrogates and values above U+10FFFF are rejected too.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return false;
  }
  pos += length;
  return true;
}

// Writes at most three bytes; its only caller passes a byte value or a kCp1252High entry, all
// below 0x10000.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

// Example "1.234,56": the scan stops at ',' so i = 6, the head "1.234" keeps the digits "1234",
// and "1234.560" parses to 1234.56. Any other separator in the head is dropped in the same way.
double HnxStrToFloat(std::string_view text, int defaultValue) {
  // The length is checked before trimming, so surrounding blanks count toward the 256.
  if (text.size() >= 256) {
    throw std::invalid_argument("Text too long for the conversion to a number (" +
                                std::to_string(text.size()) + " characters, at most 255)");
  }
  const std::string_view t = TrimView(text);
  size_t digitCount = 0;
  for (char c : t) digitCount += IsDigit(c);
  // A text with no digit at all, empty included, gives the default.
  if (digitCount == 0) return defaultValue;

  // Right to left over digits and "-": their digits are the fractional part.
  size_t i = t.size();
  while (i > 0 && (IsDigit(t[i - 1]) || t[i - 1] == '-')) --i;
  // i == 0 means only digits and '-' remain. "12-3" fails and gives the default; "99999999999" and
  // "-99999999999" have no '-' after the first character, so they raise.
  if (i == 0) {
    int value;
    if (!ParseInt32(t, value)) {
      // A plain number too large for 32 bits is an error, not the default.
      if (t.find('-', 1) == std::string_view::npos) NotAnInteger(t);
      return defaultValue;
    }
    return value;
  }

  // t[i - 1] is the decimal separator; every digit before it forms the integer part.
  const std::string_view head = t.substr(0, i - 1);
  std::string integer;
  bool negative = false;
  for (char c : head) {
    if (IsDigit(c)) integer.push_back(c);
    negative = negative || c == '-';
  }
  // Leading zeros are dropped so the length check counts only significant digits; an empty or
  // all-zero head becomes "0", so ",5" gives 0.5.
  const size_t firstNonZero = integer.find_first_not_of('0');
  integer = firstNonZero == std::string::npos ? "0" : integer.substr(firstNonZero);
  // More than 10 digits cannot fit in 32 bits, and checking that first keeps stoll from
  // overflowing. The message shows only the digits, not the whole text.
  if (integer.size() > 10 || std::stoll(integer) > INT32_MAX) NotAnInteger(integer);

  std::string number = integer + ".";
  // Only digits after the separator are kept; a '-' there is dropped.
  for (char c : t.substr(i)) {
    if (IsDigit(c)) number.push_back(c);
  }
  // "12," becomes "12.0"; elsewhere the extra trailing zero leaves the value unchanged.
  number.push_back('0');  // a separator with no digits after it
  double value = 0;
  // from_chars always reads '.', whatever the locale, which matches the text built above.
  std::from_chars(number.data(), number.data() + number.size(), value);
  return negative ? -value : value;
}

// Example "Länge 12,5 mm" gives "12,5", so 12.5. A run of only "-" or "," has no digit and yields
// 0.
double NumberFromText(std::string_view text) {
  const auto inRun = [](char c) { return IsDigit(c) || c == ',' || c == '-' || c == '.'; };
  size_t begin = 0;
  while (begin < text.size() && !inRun(text[begin])) ++begin;
  size_t end = begin;
  while (end < text.size() && inRun(text[end])) ++end;
  if (begin == end) return 0;
  return HnxStrToFloat(text.substr(begin, end - begin), 0);
}

std::string NextToken(std::string_view text, char separator, size_t& pos) {
  if (pos >= text.size()) return {};
  const size_t end = text.find(separator, pos);
  const size_t stop = end == std::string_view::npos ? text.size() : end;
  std::string token(text.substr(pos, stop - pos));
  // With no separator left, pos becomes size + 1, and the next call returns empty.
  pos = stop + 1;
  return token;
}

// Appends without clearing list. "a,,b" gives "a", "", "b"; a trailing separator adds no empty
// last token, and an empty text adds nothing.
void HnxSplit(std::string_view text, char separator, std::vector<std::string>& list) {
  size_t pos = 0;
  while (pos < text.size()) list.push_back(NextToken(text, separator, pos));
}

std::string FloatToPointStr(double value) {
  return FloatToStrF(value, ffGeneral, 15, 0, '.');
}

std::string FloatToStr(double value) {
  return FloatToStrF(value, ffGeneral, 15, 0, FormatSettings().DecimalSeparator);
}

std::string ReplaceChars(std::string_view charSet, std::string_view text, char replacement,
                         bool controlCharsToo) {
  std::string out(text);
  for (char& c : out) {
    if (InSet(charSet, c) || (controlCharsToo && static_cast<unsigned char>(c) < 32)) {
      c = replacement;
    }
  }
  return out;
}

std::string ReplaceSonderzeichen(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    switch (static_cast<unsigned char>(c)) {
      case 0xE4:
        out += "ae";
        break;
      case 0xF6:
        out += "oe";
        break;
      case 0xFC:
        out += "ue";
        break;
      case 0xC4:
        out += "Ae";
        break;
      case 0xD6:
        out += "Oe";
        break;
      case 0xDC:
        out += "Ue";
        break;
      case 0xDF:
        out += "ss";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string DeletChars(std::string_view charSet, std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (!InSet(charSet, c)) out.push_back(c);
  }
  return out;
}

bool ConsistsOf(std::string_view text, std::string_view charSet) {
  for (char c : text) {
    if (!InSet(charSet, c)) return false;
  }
  return true;
}

bool IsDigitsOnly(std::string_view text) {
  return ConsistsOf(text, "0123456789");
}

// Each quote inside is doubled: with ' as quote, a'b becomes 'a''b'.
std::string QuoteText(char quote, std::string_view text) {
  std::string out(1, quote);
  for (char c : text) {
    out.push_back(c);
    if (c == quote) out.push_back(quote);
  }
  out.push_back(quote);
  return out;
}

std::string UnquoteText(std::string_view text, char quote) {
  // A lone quote character passes both checks and also gives an empty result.
  if (text.empty() || (text.size() == 2 && text[0] == quote && text[1] == quote)) return {};
  if (text.front() != quote || text.back() != quote) return std::string(text);
  // Standard de-quoting: up to the first single quote, doubled quotes made single.
  std::string out;
  // Everything after the first single quote is dropped: 'ab'cd' gives ab.
  size_t i = 1;
  while (i < text.size()) {
    if (text[i] == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote) {
        out.push_back(quote);
        i += 2;
        continue;
      }
      break;
    }
    out.push_back(text[i++]);
  }
  return out;
}

std::string ValidFileName(std::string_view text, char replacement, bool allowBackslashes,
                          bool allowPoints, bool allowCommas) {
  std::string forbidden = "/:*?\"<>|";
  if (!allowBackslashes) forbidden.push_back('\\');
  if (!allowPoints) forbidden.push_back('.');
  if (!allowCommas) forbidden.push_back(',');
  // A forbidden replacement would leave forbidden characters in the result, and so would a control
  // character, since those are replaced too.
  if (InSet(forbidden, replacement) || static_cast<unsigned char>(replacement) < 32) {
    throw std::invalid_argument(
        "In einem Dateinamen soll ein ung\xFC"
        "ltiges Zeichen durch ein anderes ung\xFC"
        "ltiges ersetzt werden!");
  }
  return ReplaceChars(forbidden, text, replacement, true);
}

// The width counts the sign: (-5, 4) gives "-005". A number already as long as width or longer is
// returned unchanged.
std::string IntToStrZerofill(long long number, int width) {
  std::string digits = std::to_string(number);
  if (static_cast<int>(digits.size()) >= width) return digits;
  const size_t signLength = number < 0 ? 1 : 0;
  digits.insert(signLength, width - digits.size(), '0');
  return digits;
}

std::string RemoveNulChars(std::string_view text) {
  // The explicit length is needed because a view built from "\0" alone would be empty.
  return DeletChars(std::string_view("\0", 1), text);
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

std::string UpperCaseCp1252(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    // E0..FE map down by 0x20, and F7 is skipped because it is no letter. DF is below the range
    // and so stays.
    if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7))
      c = static_cast<char>(b - 0x20);
    else if (b == 0x9A || b == 0x9C || b == 0x9E)  // š œ ž
      c = static_cast<char>(b - 0x10);
    else if (b == 0xFF)  // ÿ
      c = static_cast<char>(0x9F);
  }
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

// Texts of different length are never equal; only ASCII letters compare without case.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

std::string Trim(std::string_view text) {
  return std::string(TrimView(text));
}

std::string TrimLeft(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size() && IsBlankOrControl(text[begin])) ++begin;
  return std::string(text.substr(begin));
}

std::string TrimRight(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && IsBlankOrControl(text[end - 1])) --end;
  return std::string(text.substr(0, end));
}

int StrToInt(std::string_view text) {
  int value;
  // The error message shows the text untrimmed.
  if (!ParseInt32(TrimView(text), value)) NotAnInteger(text);
  return value;
}

int StrToIntDef(std::string_view text, int defaultValue) {
  int value;
  return ParseInt32(TrimView(text), value) ? value : defaultValue;
}

bool TryStrToInt(std::string_view text, int& value) {
  return ParseInt32(TrimView(text), value);
}

// Bytes A0..FF equal their code points, so only 80..9F need the table. The reserve guesses one
// extra byte per eight.
std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    AppendUtf8(out, b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : char32_t{b});
  }
  return out;
}

bool NextUtf8CodePoint(std::string_view text, size_t& pos, char32_t& cp) {
  return DecodeUtf8(text, pos, cp);
}

bool Cp1252FromCodePoint(char32_t cp, char& out) {
  // Code points 80..9F fall through to the table search, so U+0081 maps back to byte 0x81.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
    out = static_cast<char>(cp);
    return true;
  }
  for (int i = 0; i < 32; ++i) {
    if (kCp1252High[i] == cp) {
      out = static_cast<char>(0x80 + i);
      return true;
    }
  }
  return false;
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp;
    char mapped = '?';
    // mapped stays '?' when a byte fails to decode, giving one '?' per bad byte, and also when the
    // code page has no byte for the code point, because out is then left untouched.
    if (DecodeUtf8(text, pos, cp)) Cp1252FromCodePoint(cp, mapped);
    out.push_back(mapped);
  }
  return out;
}

// An empty text counts as valid.
bool IsValidUtf8(std::string_view text) {
  size_t pos = 0;
  char32_t cp;
  while (pos < text.size()) {
    if (!DecodeUtf8(text, pos, cp)) return false;
  }
  return true;
}

}  // namespace hnx
