// Small value types shared by the wire model and the conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace hnx {

// Answers of the conversion's decision points (events, stages, field mapping).
enum TResultCode : uint8_t {
  rcGoOn = 0,          // accept the wire, write the list, overwrite
  rcRetry = 1,         // try the step again (conversion error, invalid wire)
  rcAcceptAnyway = 2,  // keep an invalid wire; like rcGoOn everywhere else
  rcSkip = 4,          // skip this row, wire or list and go on
  rcStop = 5,          // stop the conversion now
  rcFinish = 6,        // stop reading or checking, keep what was processed
  rcNotReady = 7,      // start conditions missing
};

// A continuing code lets a loop go on with the current item.
constexpr bool IsContinuing(uint8_t code) { return code == rcGoOn || code == rcAcceptAnyway; }

// Hash of std::string keys that also finds std::string_view keys (unordered
// containers with std::equal_to<>), so lookups need no temporary string.
struct TKeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

// A number held as a count of hundredths (cross section in mm², diameter in mm).
class T100thMM {
 public:
  T100thMM() = default;
  explicit T100thMM(int32_t hundredths) : value_(hundredths) {}

  int32_t Value() const { return value_; }
  void SetValue(int32_t hundredths) { value_ = hundredths; }
  double AsNumber() const { return value_ / 100.0; }
  // Rounded to the nearest hundredth (ties to even), saturated at the 32-bit range.
  void SetAsNumber(double value);
  // The first number inside the text (NumberFromText); an empty text gives 0.
  void SetAsString(std::string_view text);
  // Two decimals with the program's decimal separator: 35 -> "0,35" / "0.35".
  std::string AsString() const;

  bool operator==(const T100thMM&) const = default;

 private:
  int32_t value_ = 0;
};

}  // namespace hnx
