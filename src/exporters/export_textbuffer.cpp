/*
 * Forwards number formatting to the append helpers and passes the collected bytes to a TAtomicFile
 * in one Write, leaving the buffer empty for reuse.
 */
#include "exporters/export_textbuffer.h"

#include <utility>

#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_format.h"

namespace hnx {

void TTextBuffer::AddInteger(int64_t value) { AppendInteger(bytes_, value); }

void TTextBuffer::AddFixed(double value, int decimals, char decimalSeparator) {
  AppendFixed(bytes_, value, decimals, decimalSeparator);
}

void TTextBuffer::FlushIfFull(TAtomicFile& file) {
  if (bytes_.size() >= TAtomicFile::kWriteChunk) FlushTo(file);
}

void TTextBuffer::FlushTo(TAtomicFile& file) {
  if (bytes_.empty()) return;
  file.Write(std::move(bytes_));
  // A moved-from string has unspecified contents, so a fresh string is assigned to keep the buffer
  // empty, as FlushTo promises.
  bytes_ = std::string();
}

}  // namespace hnx
