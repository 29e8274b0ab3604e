// Run-time formatting of message patterns with "%s", "%d", "%.2f" ... in the
// manner of the message texts: a placeholder that does not fit its argument
// raises EFormatError instead of printing garbage.
#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace hnx {

using TFormatArg = std::variant<int64_t, double, std::string>;
using TFormatArgs = std::vector<TFormatArg>;

class EFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Supported: %% and %[index:][-][width][.precision]type with the types
// d u x (integers), e f g n m (floats; n and m with thousands separators, m
// without a currency symbol), s (texts); p is not supported. Index, width and
// precision may be "*" (taken from the next integer argument). An integer
// argument is accepted for a float type; a float for d/u/x, a number for s, a
// text for a number type, a missing argument or an unknown type raise
// EFormatError. Floats use FormatSettings().DecimalSeparator. x is upper case;
// a negative integer in 32-bit range shows its 32-bit pattern for u and x.
std::string Format(std::string_view pattern, const TFormatArgs& args);

// Program-wide number and date format. Machines must not get a different file
// because the process locale changed, so exporters read these, never the locale.
struct TFormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  char DateSeparator = '.';
  // Pattern for FormatDateTime: d dd m mm mmm yy yyyy h hh n nn s ss z zzz,
  // "/" stands for DateSeparator, text in double quotes is copied.
  std::string ShortDateFormat = "dd/mm/yyyy";
};

// The settings in use; the first call takes the defaults from the process locale
// (LC_NUMERIC, LC_TIME of the environment). Tests and callers may assign.
TFormatSettings& FormatSettings();
// The settings derived from the process locale, as FormatSettings() starts with.
TFormatSettings LocaleFormatSettings();

// Float rendering shared by Format and the FloatToStr family. Values are taken
// as their 15-significant-digit decimal and rounded half away from zero, so
// 2.675 with two decimals gives "2.68" as the user typed it would suggest.
//   ffGeneral:  up to precision significant digits, shortest form; scientific
//               ("1.5E-7", "1E20") below 0.00001 or beyond precision integer digits;
//   ffExponent: precision significant digits, "E", sign, at least digits exponent digits;
//   ffFixed:    digits decimals;
//   ffNumber:   as ffFixed with thousands separators.
// NaN and infinities read "NAN", "INF", "-INF".
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber };
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        char decimalSeparator, char thousandSeparator = ',');

// Appending forms for writers that build a file in memory: the text of
// FloatToStrF(value, ffFixed, 18, decimals, decimalSeparator), and an integer
// in decimal ("-" for negatives), without a temporary string. Neither depends
// on the process locale.
void AppendFixed(std::string& out, double value, int decimals, char decimalSeparator);
void AppendInteger(std::string& out, int64_t value);

using TDateTime = std::chrono::system_clock::time_point;

// Local-time formatting with the pattern letters above; "nn" is minutes.
std::string FormatDateTime(std::string_view pattern, TDateTime when);
std::string FormatDateTime(std::string_view pattern);  // now

}  // namespace hnx
