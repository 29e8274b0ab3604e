// The program's exception family and the silent abort.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "foundation/hnx_object.h"

namespace hnx {

class EHnxError : public std::runtime_error {
 public:
  // An empty message becomes "hnx Program Error No. %.8x" with the number;
  // the origin class is the class name of origin, or "<unknown>".
  EHnxError(const TObject* origin, const std::string& message, int32_t number);
  EHnxError(const std::string& originClass, const std::string& message, int32_t number);

  int32_t ErrorNumber() const { return errorNumber_; }
  const std::string& OriginClass() const { return originClass_; }

 private:
  int32_t errorNumber_;
  std::string originClass_;
};

// A requested variant of an operation is not implemented (number -1).
class EIFeatureError : public EHnxError {
 public:
  EIFeatureError(const TObject* origin, const std::string& message)
      : EHnxError(origin, message, -1) {}
};

// A class failed to override an operation its base requires (number -2).
class EIHackError : public EHnxError {
 public:
  EIHackError(const TObject* origin, const std::string& message) : EHnxError(origin, message, -2) {}
};

class EIAppError : public EHnxError {
 public:
  using EHnxError::EHnxError;
};

class EIDBError : public EIAppError {
 public:
  using EIAppError::EIAppError;
};

// The standard conversion error (a text that is not a number where one is required).
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Ends the current operation after its message was shown; every caller lets it
// pass and the top level does not report it.
class SilentAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

}  // namespace hnx
