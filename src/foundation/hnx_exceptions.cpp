/*
 * Builds the program's base exception: the object constructor resolves the origin's class name and
 * delegates to the string constructor, which replaces an empty message with the numbered default
 * text and an empty class with "<unknown>".
 */
#include "foundation/hnx_exceptions.h"

#include <cstdio>

namespace hnx {

namespace {

std::string MessageOrNumber(const std::string& message, int32_t number) {
  if (!message.empty()) return message;
  // At least eight upper-case hex digits of the 32-bit pattern: -1 reads FFFFFFFF.
  char text[48];
  std::snprintf(text, sizeof text, "hnx Program Error No. %.8X", static_cast<uint32_t>(number));
  return text;
}

}  // namespace

// A null origin passes an empty class name, which the delegated constructor turns into
// "<unknown>".
EHnxError::EHnxError(const TObject* origin, const std::string& message, int32_t number)
    : EHnxError(origin ? origin->ClassName() : std::string(), message, number) {}

EHnxError::EHnxError(const std::string& originClass, const std::string& message, int32_t number)
    : std::runtime_error(MessageOrNumber(message, number)),
      errorNumber_(number),
      originClass_(originClass.empty() ? "<unknown>" : originClass) {}

}  // namespace hnx
