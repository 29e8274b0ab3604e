/*
 * Converts T100thMM between its count of hundredths and numbers or text.
 */
#include "model/basetype.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "foundation/hnx_format.h"
#include "foundation/hnx_stringutils.h"

namespace hnx {

void T100thMM::SetAsNumber(double value) {
  const double hundredths = std::nearbyint(value * 100.0);  // default rounding: ties to even
  // NaN gives 0 and values at or past the int32 limits saturate, so the cast below only sees
  // in-range values.
  if (std::isnan(hundredths)) {
    value_ = 0;
  } else if (hundredths >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    value_ = std::numeric_limits<int32_t>::max();
  } else if (hundredths <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    value_ = std::numeric_limits<int32_t>::min();
  } else {
    value_ = static_cast<int32_t>(hundredths);
  }
}

void T100thMM::SetAsString(std::string_view text) {
  SetAsNumber(text.empty() ? 0.0 : NumberFromText(text));
}

std::string T100thMM::AsString() const {
  // Widened to 64 bits so negating INT32_MIN cannot overflow; -5 gives magnitude 5 and "-0",
  // separator, "05".
  const int64_t v = value_;
  const int64_t magnitude = v < 0 ? -v : v;
  std::string result = v < 0 ? "-" : "";
  result += std::to_string(magnitude / 100);
  result += FormatSettings().DecimalSeparator;
  const int64_t cents = magnitude % 100;
  result += static_cast<char>('0' + cents / 10);
  result += static_cast<char>('0' + cents % 10);
  return result;
}

}  // namespace hnx
