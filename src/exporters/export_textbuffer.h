// The text of a machine file, built in memory. Exporters append values and
// line ends here and hand the bytes to the file's TAtomicFile in one piece, so
// a file costs one write however many lines it has; a very long file is
// handed over in pieces of TAtomicFile::kWriteChunk, so memory stays bounded.
//
// Numbers are formatted without the process locale: the decimal separator is
// an argument, the digits those of FloatToStrF (hnx_format.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hnx {

class TAtomicFile;

class TTextBuffer {
 public:
  explicit TTextBuffer(std::string_view lineEnd = "\r\n") : lineEnd_(lineEnd) {}

  void Add(std::string_view text) { bytes_ += text; }
  void Add(char c) { bytes_ += c; }
  // Decimal, "-" for negatives.
  void AddInteger(int64_t value);
  // Fixed point with exactly `decimals` decimals, rounded as FloatToStrF does
  // (the value's 15-digit decimal, halves away from zero).
  void AddFixed(double value, int decimals, char decimalSeparator);
  void EndLine() { bytes_ += lineEnd_; }

  std::string_view Bytes() const { return bytes_; }
  size_t Size() const { return bytes_.size(); }
  bool Empty() const { return bytes_.empty(); }
  void Clear() { bytes_.clear(); }

  // Hands the bytes to the file once they fill a chunk; call between records.
  void FlushIfFull(TAtomicFile& file);
  // Hands all bytes to the file (before its Commit); the buffer is empty after.
  void FlushTo(TAtomicFile& file);

 private:
  std::string bytes_;
  std::string lineEnd_;
};

}  // namespace hnx
