/*
 * Renders message patterns, floating-point numbers and local date-times as text under one
 * program-wide set of format settings. Format runs a small pattern parser (TFormatter) that
 * consumes typed arguments in order and hands float placeholders to FloatToStrF. FloatToStrF first
 * tries an exact integer-scaled path for fixed and general output; otherwise it converts the
 * double to a 15-digit decimal (TDecimal) and rounds and lays it out through Fixed, Scientific or
 * General. FormatSettings builds the shared settings from the environment's locale on its first
 * call, and Format's float types and FormatDateTime read them on every call, so later assignments
 * to them change later output.
 */
#include "foundation/hnx_format.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "foundation/hnx_stringutils.h"
#include "platform/os_env.h"

namespace hnx {

namespace {

// ---------------------------------------------------------------------------
// Numbers that are whole hundredths (or another power of ten) of a unit, as
// nearly every length and quantity of a wire list is: when the double nearest
// to n / 10^decimals is the value itself and |n| < 10^15, the value's
// 15-significant-digit decimal is n / 10^decimals exactly (its distance to it,
// at most half a unit in the last place, is less than half a unit of the
// fifteenth digit), so the text follows from n without rounding. Anything
// else goes the long way through TDecimal.

constexpr double kPowersOf10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr int kMaxFastDecimals = 9;
constexpr double kMaxFastScaled = 1e15;

// Sets scaled to value times 10^decimals, rounded to the nearest integer, and returns true only if
// dividing back gives the same double. For example, 2.5 with 2 decimals gives 250 and 250 / 100 ==
// 2.5, so it is true; 0.30000000000000004 gives 30, but 30 / 100 is 0.3, so it is false.
bool ScaledExactly(double value, int decimals, int64_t& scaled) {
  if (decimals < 0 || decimals > kMaxFastDecimals) return false;
  const double power = kPowersOf10[decimals];
  const double product = value * power;
  // The bound also keeps scaled far inside int64_t and below 10^15, which the exactness argument
  // above relies on.
  if (!(std::fabs(product) < kMaxFastScaled)) return false;  // NaN too
  scaled = std::llround(product);
  return static_cast<double>(scaled) / power == value;
}

// Counts decimal digits, with zero counting as one digit; 12345 gives 5.
int DecimalDigits(uint64_t n) {
  int count = 1;
  while (n >= 10) {
    n /= 10;
    ++count;
  }
  return count;
}

// n / 10^decimals with exactly `decimals` decimals (none and no separator for 0).
void AppendScaledFixed(std::string& out, int64_t scaled, int decimals, char decimalSeparator) {
  if (scaled < 0) out += '-';
  const uint64_t magnitude =
      scaled < 0 ? uint64_t{0} - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  const auto power = static_cast<uint64_t>(kPowersOf10[decimals]);
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude / power).ptr;
  out.append(buffer, end);
  if (decimals == 0) return;
  out += decimalSeparator;
  // Fraction digits are filled in from the right, so leading zeros stay: scaled 5 with 2 decimals
  // gives "0" then "05", which is "0.05".
  uint64_t fraction = magnitude % power;
  char digits[kMaxFastDecimals];
  for (int i = decimals - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  out.append(digits, static_cast<size_t>(decimals));
}

// ---------------------------------------------------------------------------
// Decimal form of a double: value = 0.digits * 10^exponent, no trailing zeros.

struct TDecimal {
  bool negative = false;
  std::string digits;  // empty for zero
  // With digits "12345" and exponent 3 the value is 123.45; 0.05 is digits "5" with exponent -1.
  int exponent = 0;
};

// Resetting the exponent gives zero a single form, empty digits with exponent 0, which Fixed,
// Scientific and General test through digits.empty().
void StripTrailingZeros(TDecimal& d) {
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.exponent = 0;
}

// "%.14e" yields d.dddddddddddddde±XX: the lead digit is taken, the point is skipped and the 14
// digits are read up to 'e'. For 123.45, "1.23450000000000e+02" gives exponent 2 + 1 = 3 and
// digits "12345" after stripping.
TDecimal ToDecimal(double value) {
  TDecimal d;
  if (value == 0) return d;
  d.negative = value < 0;
  char text[40];
  // 15 significant digits: what a double holds as a decimal number.
  std::snprintf(text, sizeof text, "%.14e", std::fabs(value));
  d.digits.push_back(text[0]);
  const char* p = text + 2;
  while (*p >= '0' && *p <= '9') d.digits.push_back(*p++);
  d.exponent = std::atoi(p + 1) + 1;
  StripTrailingZeros(d);
  return d;
}

// Keeps the first `keep` digits, rounding half away from zero.
void RoundAt(TDecimal& d, int keep) {
  if (keep >= static_cast<int>(d.digits.size())) return;
  // A negative keep means the kept place lies above the first digit, so the value rounds to zero:
  // 0.0004 with 2 decimals is digits "4", exponent -3, keep -1.
  if (keep < 0) {
    d.digits.clear();
    d.exponent = 0;
    return;
  }
  // With keep 0 the carry adds a new digit: 0.006 with 2 decimals (digits "6", exponent -2)
  // becomes "1" with exponent -1, which is 0.01.
  const bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (up) {
    // The carry runs through nines: "9996" with exponent 0 and keep 3 becomes "1000" with exponent
    // 1, which strips to "1", the value 1.
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exponent;
    } else {
      ++d.digits[i];
    }
  }
  StripTrailingZeros(d);
}

// Positions outside the stored digits read as '0', so the layouts can pad on both sides without
// bounds checks.
char DigitAt(const TDecimal& d, int index) {
  return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[index] : '0';
}

// A separator goes before each position whose remaining digit count is a multiple of three:
// "1234567" with '.' gives "1.234.567". A separator of 0 leaves the text ungrouped.
std::string GroupThousands(const std::string& integerPart, char separator) {
  if (!separator) return integerPart;
  std::string out;
  const size_t n = integerPart.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out.push_back(separator);
    out.push_back(integerPart[i]);
  }
  return out;
}

// (-5, forceSign true, 3 digits) gives "-005"; (20, false, 0) gives "20".
std::string ExponentText(int exponent, bool forceSign, int minDigits) {
  std::string digits = std::to_string(std::abs(exponent));
  if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, minDigits - digits.size(), '0');
  if (exponent < 0) return "-" + digits;
  return forceSign ? "+" + digits : digits;
}

// Rounding at exponent + decimals keeps exactly the digits up to the last decimal. 1234.567 with 2
// decimals becomes "123457", so the result is "1234.57". The integer part is read after rounding
// because a carry can raise the exponent.
std::string Fixed(TDecimal d, int decimals, char decimalSeparator, char thousandSeparator) {
  RoundAt(d, d.exponent + decimals);
  std::string integerPart;
  if (d.exponent <= 0) {
    integerPart = "0";
  } else {
    for (int i = 0; i < d.exponent; ++i) integerPart.push_back(DigitAt(d, i));
  }
  // The minus sign is dropped when rounding left zero, so -0.001 with 2 decimals gives "0.00".
  std::string out = (d.negative && !d.digits.empty()) ? "-" : "";
  out += GroupThousands(integerPart, thousandSeparator);
  if (decimals > 0) {
    out.push_back(decimalSeparator);
    for (int k = 0; k < decimals; ++k) out.push_back(DigitAt(d, d.exponent + k));
  }
  return out;
}

// Callers round first. The output has one digit before the separator and mantissaDigits - 1 after
// it, and the exponent is reduced by one to suit the d.ddd form. Zero shows exponent 0.
std::string Scientific(const TDecimal& d, int mantissaDigits, char decimalSeparator, bool forceSign,
                       int minExponentDigits) {
  std::string out = d.negative && !d.digits.empty() ? "-" : "";
  out.push_back(DigitAt(d, 0));
  if (mantissaDigits > 1) {
    out.push_back(decimalSeparator);
    for (int i = 1; i < mantissaDigits; ++i) out.push_back(DigitAt(d, i));
  }
  out.push_back('E');
  out += ExponentText(d.digits.empty() ? 0 : d.exponent - 1, forceSign, minExponentDigits);
  return out;
}

// Chooses scientific form when there are more integer digits than the precision or the value is
// below 0.00001. For 1.5e-7 (digits "15", exponent -6) this gives "1.5E-7"; 0.00001 (exponent -4)
// stays "0.00001".
std::string General(TDecimal d, int precision, char decimalSeparator, int minExponentDigits) {
  if (precision < 1) precision = 1;
  RoundAt(d, precision);
  if (d.digits.empty()) return "0";
  const int count = static_cast<int>(d.digits.size());
  if (d.exponent > precision || d.exponent < -4) {
    return Scientific(d, count, decimalSeparator, false, minExponentDigits);
  }
  std::string out = d.negative ? "-" : "";
  // Leading zeros come from the negative exponent: digits "123" with exponent -1 give "0.0123".
  if (d.exponent <= 0) {
    out += "0";
    out.push_back(decimalSeparator);
    out.append(-d.exponent, '0');
    out += d.digits;
    return out;
  }
  // Trailing integer zeros come from DigitAt: digits "12" with exponent 4 give "1200".
  for (int i = 0; i < d.exponent; ++i) out.push_back(DigitAt(d, i));
  if (count > d.exponent) {
    out.push_back(decimalSeparator);
    out.append(d.digits, d.exponent, std::string::npos);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Format

[[noreturn]] void Incompatible(std::string_view pattern) {
  throw EFormatError("Format '" + std::string(pattern) + "' invalid or incompatible with argument");
}

[[noreturn]] void NoArgument(std::string_view pattern) {
  throw EFormatError("No argument for format '" + std::string(pattern) + "'");
}

// A one-shot parser. pos_ walks the pattern and argIndex_ names the next argument; both only move
// forward, except that an explicit "index:" resets argIndex_. It keeps references, so the pattern
// and the arguments must outlive it.
class TFormatter {
 public:
  TFormatter(std::string_view pattern, const TFormatArgs& args) : pattern_(pattern), args_(args) {}

  std::string Run() {
    std::string out;
    out.reserve(pattern_.size() + 16);
    while (pos_ < pattern_.size()) {
      const char c = pattern_[pos_++];
      if (c != '%') {
        out.push_back(c);
        continue;
      }
      // A lone '%' at the end of the pattern is an error.
      if (pos_ >= pattern_.size()) Incompatible(pattern_);
      if (pattern_[pos_] == '%') {
        out.push_back('%');
        ++pos_;
        continue;
      }
      out += Placeholder();
    }
    return out;
  }

 private:
  // Every call consumes one argument, including the arguments taken for "*".
  const TFormatArg& NextArg() {
    if (argIndex_ >= args_.size()) NoArgument(pattern_);
    return args_[argIndex_++];
  }

  int64_t NextIntArg() {
    const TFormatArg& arg = NextArg();
    if (!std::holds_alternative<int64_t>(arg)) Incompatible(pattern_);
    return std::get<int64_t>(arg);
  }

  // Digits or "*"; -1 when neither is there.
  int ReadNumber() {
    if (pos_ < pattern_.size() && pattern_[pos_] == '*') {
      ++pos_;
      const int64_t v = NextIntArg();
      // Values from "*" and from digits are both clamped to 0..100000, so huge widths can neither
      // overflow an int nor request vast padding.
      return v < 0 ? 0 : static_cast<int>(std::min<int64_t>(v, 100000));
    }
    if (pos_ >= pattern_.size() || pattern_[pos_] < '0' || pattern_[pos_] > '9') return -1;
    int64_t v = 0;
    while (pos_ < pattern_.size() && pattern_[pos_] >= '0' && pattern_[pos_] <= '9') {
      v = std::min<int64_t>(v * 10 + (pattern_[pos_++] - '0'), 100000);
    }
    return static_cast<int>(v);
  }

  // A leading number followed by ':' is an argument index and is not the width. For example,
  // "%1:-8.3f" reads argument 1, left-aligned, width 8, precision 3, and later placeholders
  // continue from there.
  std::string Placeholder() {
    int number = ReadNumber();
    if (pos_ < pattern_.size() && pattern_[pos_] == ':') {
      ++pos_;
      argIndex_ = number < 0 ? 0 : static_cast<size_t>(number);
      number = -1;
    }
    bool left = false;
    if (number < 0) {
      if (pos_ < pattern_.size() && pattern_[pos_] == '-') {
        left = true;
        ++pos_;
      }
      number = ReadNumber();
    }
    const int width = number;
    int precision = -1;
    if (pos_ < pattern_.size() && pattern_[pos_] == '.') {
      ++pos_;
      precision = ReadNumber();
      // "%.f" means precision 0.
      if (precision < 0) precision = 0;
    }
    if (pos_ >= pattern_.size()) Incompatible(pattern_);
    char type = pattern_[pos_++];
    // Type letters are case-insensitive.
    if (type >= 'A' && type <= 'Z') type = static_cast<char>(type - 'A' + 'a');

    std::string text;
    switch (type) {
      case 'd':
      case 'u':
      case 'x':
        text = IntegerText(type, precision);
        break;
      case 'e':
      case 'f':
      case 'g':
      case 'n':
      case 'm':
        text = FloatText(type, precision);
        break;
      case 's': {
        const TFormatArg& arg = NextArg();
        if (!std::holds_alternative<std::string>(arg)) Incompatible(pattern_);
        const std::string& s = std::get<std::string>(arg);
        text = precision >= 0 && static_cast<size_t>(precision) < s.size() ? s.substr(0, precision)
                                                                           : s;
        break;
      }
      default:
        Incompatible(pattern_);
    }
    // Width only pads with spaces and never cuts text; precision is what truncates "s".
    if (width > 0 && text.size() < static_cast<size_t>(width)) {
      const size_t pad = width - text.size();
      if (left) {
        text.append(pad, ' ');
      } else {
        text.insert(0, pad, ' ');
      }
    }
    return text;
  }

  // "d" is signed. For "u" and "x", a negative value within int32 range prints its 32-bit pattern
  // (-1 gives "4294967295" or "FFFFFFFF"). Precision zero-pads after the sign: "%.4d" of -42 gives
  // "-0042".
  std::string IntegerText(char type, int precision) {
    const int64_t value = NextIntArg();
    bool negative = false;
    uint64_t magnitude;
    if (type == 'd') {
      negative = value < 0;
      magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    } else if (value < 0 && value >= INT32_MIN) {
      magnitude = static_cast<uint32_t>(value);
    } else {
      magnitude = static_cast<uint64_t>(value);
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, type == 'x' ? "%llX" : "%llu",
                  static_cast<unsigned long long>(magnitude));
    std::string digits = buf;
    if (precision > 0 && digits.size() < static_cast<size_t>(precision)) {
      digits.insert(0, precision - digits.size(), '0');
    }
    return negative ? "-" + digits : digits;
  }

  // Defaults: "e" uses 15 significant digits with a three-digit exponent, "f" uses 2 decimals, "g"
  // uses 15 digits, and "n"/"m" use 2 decimals with grouping. The 18 passed for "f" and "n" is the
  // integer-digit limit beyond which FloatToStrF switches to general form.
  std::string FloatText(char type, int precision) {
    const TFormatArg& arg = NextArg();
    double value;
    if (std::holds_alternative<double>(arg)) {
      value = std::get<double>(arg);
    } else if (std::holds_alternative<int64_t>(arg)) {
      value = static_cast<double>(std::get<int64_t>(arg));
    } else {
      Incompatible(pattern_);
    }
    const TFormatSettings& fs = FormatSettings();
    switch (type) {
      case 'e':
        return FloatToStrF(value, ffExponent, precision < 0 ? 15 : precision, 3,
                           fs.DecimalSeparator);
      case 'f':
        return FloatToStrF(value, ffFixed, 18, precision < 0 ? 2 : precision, fs.DecimalSeparator);
      case 'g':
        return FloatToStrF(value, ffGeneral, precision < 0 ? 15 : precision, 0,
                           fs.DecimalSeparator);
      default:  // n, m
        return FloatToStrF(value, ffNumber, 18, precision < 0 ? 2 : precision, fs.DecimalSeparator,
                           fs.ThousandSeparator);
    }
  }

  std::string_view pattern_;
  const TFormatArgs& args_;
  size_t pos_ = 0;
  size_t argIndex_ = 0;
};

// ---------------------------------------------------------------------------
// Locale defaults

// The locale name in effect for a category, by the POSIX precedence.
std::string LocaleNameFor(const char* category) {
  // LC_ALL wins over the category, which wins over LANG; an empty variable counts as unset.
  for (const char* name : {"LC_ALL", category, "LANG"}) {
    const std::string value = GetEnvVarDef(name, "");
    if (!value.empty()) return value;
  }
  return "C";
}

// "C", "POSIX" and "C.<codeset>" keep the built-in defaults without loading a locale.
bool IsPosixLocale(const std::string& name) {
  return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

// One Windows-1252 character from a locale's text, 0 when it has none.
char SingleChar(const char* localeText, bool utf8) {
  std::string text = localeText ? localeText : "";
  if (utf8) {
    // Narrow and ordinary no-break spaces both become the Windows-1252 one.
    if (text == "\xE2\x80\xAF" || text == "\xE2\x80\x89") text = "\xC2\xA0";
    text = Utf8ToCp1252(text);
  }
  // Anything other than exactly one byte, or "?", yields 0 so the caller keeps its default.
  return text.size() == 1 && text != "?" ? text[0] : 0;
}

// strftime's date pattern as ours: "%d.%m.%Y" -> "dd/mm/yyyy" with separator ".".
void ApplyDateFormat(std::string dateFormat, TFormatSettings& fs) {
  size_t at;
  while ((at = dateFormat.find("%D")) != std::string::npos) dateFormat.replace(at, 2, "%m/%d/%y");
  while ((at = dateFormat.find("%F")) != std::string::npos) dateFormat.replace(at, 2, "%Y-%m-%d");
  std::string pattern;
  char separator = 0;
  for (size_t i = 0; i < dateFormat.size(); ++i) {
    const char c = dateFormat[i];
    if (c == '%' && i + 1 < dateFormat.size()) {
      char spec = dateFormat[++i];
      bool unpadded = false;  // glibc's "%-d" as in "%-d.%-m.%Y"
      // Flags are skipped; only '-' is recorded.
      while (std::string_view("-_0^#").find(spec) != std::string_view::npos &&
             i + 1 < dateFormat.size()) {
        unpadded = unpadded || spec == '-';
        spec = dateFormat[++i];
      }
      // The E and O modifiers are skipped as well, so "%Od" reads like "%d".
      if ((spec == 'E' || spec == 'O') && i + 1 < dateFormat.size()) spec = dateFormat[++i];
      switch (spec) {
        case 'd':
          pattern += unpadded ? "d" : "dd";
          break;
        case 'e':
          pattern += "d";
          break;
        case 'm':
          pattern += unpadded ? "m" : "mm";
          break;
        case 'b':
        case 'h':
          pattern += "mmm";
          break;
        case 'y':
          pattern += "yy";
          break;
        case 'Y':
          pattern += "yyyy";
          break;
        default:
          break;  // weekday names and the like are left out
      }
    } else if ((c & 0x80) == 0 && !std::isalnum(static_cast<unsigned char>(c)) && c != ' ') {
      if (!separator) separator = c;
      pattern.push_back(c == separator ? '/' : c);
    } else if (c != ' ' || !pattern.empty()) {
      pattern.push_back(c);
    }
  }
  // Day, month and year are all required.
  if (pattern.find('d') == std::string::npos || pattern.find('m') == std::string::npos ||
      pattern.find('y') == std::string::npos) {
    return;  // nothing usable: keep the defaults
  }
  fs.ShortDateFormat = pattern;
  if (separator) fs.DateSeparator = separator;
}

// ---------------------------------------------------------------------------
// FormatDateTime

const char* const kMonthShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthLong[] = {"January",   "February", "March",    "April",
                                  "May",       "June",     "July",     "August",
                                  "September", "October",  "November", "December"};
const char* const kDayShort[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kDayLong[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                "Thursday", "Friday", "Saturday"};

// Zero-pads to width but never truncates: (5, 2) gives "05" and (2024, 2) gives "2024".
std::string Padded(int value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), '0');
  return text;
}

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Walks the pattern in runs of one letter, ignoring case, copies quoted text and turns '/' into
// DateSeparator. depth allows ShortDateFormat to be expanded only once, so a "ddddd" inside it
// adds nothing.
void AppendDateTime(std::string& out, std::string_view pattern, const std::tm& tm, int millis,
                    int depth) {
  const TFormatSettings& fs = FormatSettings();
  bool afterHour = false;  // "m" right after an hour means minutes
  size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    const char lc = Lower(c);
    if (c == '"' || c == '\'') {
      const size_t end = pattern.find(c, i + 1);
      const size_t stop = end == std::string_view::npos ? pattern.size() : end;
      out.append(pattern.substr(i + 1, stop - i - 1));
      i = end == std::string_view::npos ? pattern.size() : end + 1;
      continue;
    }
    if (c == '/') {
      out.push_back(fs.DateSeparator);
      ++i;
      continue;
    }
    size_t run = 1;
    while (i + run < pattern.size() && Lower(pattern[i + run]) == lc) ++run;
    const auto number = [run](int value) {  // "h" 7, "hh" 07
      return run == 1 ? std::to_string(value) : Padded(value, 2);
    };
    switch (lc) {
      case 'd':
        if (run <= 2)
          out += number(tm.tm_mday);
        else if (run == 3)
          out += kDayShort[tm.tm_wday];
        else if (run == 4)
          out += kDayLong[tm.tm_wday];
        else if (depth == 0)
          AppendDateTime(out, fs.ShortDateFormat, tm, millis, depth + 1);
        break;
      case 'm':
        // "m" or "mm" right after an hour run (with only literal text between) are minutes, so
        // "hh:mm" gives minutes while "dd/mm" gives the month.
        if (afterHour && run <= 2)
          out += number(tm.tm_min);
        else if (run <= 2)
          out += number(tm.tm_mon + 1);
        else if (run == 3)
          out += kMonthShort[tm.tm_mon];
        else
          out += kMonthLong[tm.tm_mon];
        break;
      case 'y':
        // "y" and "yy" both give two digits; three or more give four.
        out += run <= 2 ? Padded((tm.tm_year + 1900) % 100, 2) : Padded(tm.tm_year + 1900, 4);
        break;
      case 'h':
        out += number(tm.tm_hour);
        break;
      case 'n':
        out += number(tm.tm_min);
        break;
      case 's':
        out += number(tm.tm_sec);
        break;
      case 'z':
        // "z" and "zz" give unpadded milliseconds; "zzz" gives three digits.
        out += run < 3 ? std::to_string(millis) : Padded(millis, 3);
        break;
      default:
        // Characters that are not pattern letters (':', spaces, other letters) are copied as they
        // stand.
        out.append(pattern.substr(i, run));
        i += run;
        continue;  // literal text keeps an hour's hold on a following "m"
    }
    afterHour = lc == 'h';
    i += run;
  }
}

}  // namespace

// NaN and infinities return first; precision is raised to at least 1 and digits to at least 0.
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        char decimalSeparator, char thousandSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (precision < 1) precision = 1;
  if (digits < 0) digits = 0;
  int64_t scaled;
  // The exact path for ffFixed is taken only when the integer part fits in precision digits: 12.5
  // with 2 digits gives scaled 1250, which is "12.50".
  if (format == ffFixed && ScaledExactly(value, digits, scaled) &&
      DecimalDigits(static_cast<uint64_t>(std::llabs(scaled)) /
                    static_cast<uint64_t>(kPowersOf10[digits])) <= precision) {
    std::string out;
    AppendScaledFixed(out, scaled, digits, decimalSeparator);
    return out;
  }
  // The general fast path works in hundredths and drops trailing fraction zeros: 12.50 becomes 125
  // with 1 decimal, which is "12.5", and 3.00 becomes "3". All scaled digits must fit in
  // precision; otherwise the long way rounds.
  if (format == ffGeneral && ScaledExactly(value, 2, scaled) &&
      DecimalDigits(static_cast<uint64_t>(std::llabs(scaled))) <= precision) {
    // The shortest form: trailing zeros of the fraction dropped.
    if (scaled == 0) return "0";
    int decimals = 2;
    while (decimals > 0 && scaled % 10 == 0) {
      scaled /= 10;
      --decimals;
    }
    std::string out;
    AppendScaledFixed(out, scaled, decimals, decimalSeparator);
    return out;
  }
  const TDecimal d = ToDecimal(value);
  switch (format) {
    case ffGeneral:
      return General(d, precision, decimalSeparator, digits);
    case ffExponent: {
      // Rounded on a copy because d is const.
      TDecimal r = d;
      RoundAt(r, precision);
      return Scientific(r, precision, decimalSeparator, true, digits);
    }
    case ffFixed:
    case ffNumber:
      // More integer digits than precision switches to general form with 15 digits and no
      // grouping: 1e20 with precision 18 gives "1E20".
      if (d.exponent > precision) return General(d, 15, decimalSeparator, 0);
      return Fixed(d, digits, decimalSeparator, format == ffNumber ? thousandSeparator : 0);
  }
  return {};
}

void AppendFixed(std::string& out, double value, int decimals, char decimalSeparator) {
  int64_t scaled;
  // scaled stays below 10^15, so this path gives the same text as FloatToStrF with precision 18.
  if (decimals >= 0 && ScaledExactly(value, decimals, scaled)) {
    AppendScaledFixed(out, scaled, decimals, decimalSeparator);
    return;
  }
  out += FloatToStrF(value, ffFixed, 18, decimals, decimalSeparator);
}

void AppendInteger(std::string& out, int64_t value) {
  char buffer[24];
  // An int64_t needs at most 20 characters, which fits the 24-byte buffer.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

std::string Format(std::string_view pattern, const TFormatArgs& args) {
  return TFormatter(pattern, args).Run();
}

// Starts from the struct defaults and overrides only what a non-POSIX locale that loads provides.
// The texts from nl_langinfo_l are copied into std::string before freelocale.
TFormatSettings LocaleFormatSettings() {
  TFormatSettings fs;
  const std::string numericName = LocaleNameFor("LC_NUMERIC");
  const std::string timeName = LocaleNameFor("LC_TIME");
  if (!IsPosixLocale(numericName)) {
    if (locale_t loc = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, numericName.c_str(), nullptr)) {
      // Only a codeset named exactly "UTF-8" is converted.
      const bool utf8 = std::string(nl_langinfo_l(CODESET, loc)) == "UTF-8";
      if (const char radix = SingleChar(nl_langinfo_l(RADIXCHAR, loc), utf8)) {
        fs.DecimalSeparator = radix;
      }
      const char thousands = SingleChar(nl_langinfo_l(THOUSEP, loc), utf8);
      // When the locale gives no usable grouping character, or gives the decimal one, the opposite
      // of the decimal separator is used, so the two never match.
      if (thousands && thousands != fs.DecimalSeparator) {
        fs.ThousandSeparator = thousands;
      } else {
        fs.ThousandSeparator = fs.DecimalSeparator == ',' ? '.' : ',';
      }
      freelocale(loc);
    }
  }
  if (!IsPosixLocale(timeName)) {
    if (locale_t loc = newlocale(LC_TIME_MASK, timeName.c_str(), nullptr)) {
      ApplyDateFormat(nl_langinfo_l(D_FMT, loc), fs);
      freelocale(loc);
    }
  }
  return fs;
}

TFormatSettings& FormatSettings() {
  // Built on the first call only; the reference lets assignments carry over to all later calls.
  static TFormatSettings settings = LocaleFormatSettings();
  return settings;
}

std::string FormatDateTime(std::string_view pattern, TDateTime when) {
  const auto sinceEpoch = when.time_since_epoch();
  // floor rather than truncation keeps the milliseconds non-negative before the epoch: -0.5 s
  // gives second -1 and 500 ms.
  const auto secs = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
  const int millis = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - secs).count());
  const std::time_t t = static_cast<std::time_t>(secs.count());
  std::tm tm{};
  localtime_r(&t, &tm);
  std::string out;
  AppendDateTime(out, pattern, tm, millis, 0);
  return out;
}

std::string FormatDateTime(std::string_view pattern) {
  // Formats the current system time.
  return FormatDateTime(pattern, std::chrono::system_clock::now());
}

}  // namespace hnx
