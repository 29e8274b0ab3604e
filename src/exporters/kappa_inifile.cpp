/*
 * Writes INI text for the Kappa machine files through TWOIniFile and turns numbers to and from
 * text. Each Write call adds one key line into a byte buffer that grows by doubling, with a
 * section header first when the section differs from the last one written. Once the buffer reaches
 * TAtomicFile's write chunk it goes to the atomic file; Commit hands over the rest and commits. A
 * folder or write error caught in the constructor, Flush or Commit empties the buffer, drops the
 * file object and shows message 165. Whole numbers are written as integers, others with two
 * decimals and the configured decimal separator, with a direct path for whole hundredths.
 */
#include "exporters/kappa_inifile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_format.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"

namespace hnx {

namespace {

// Registers message 165 of unit 4 during static initialisation, so Fail can show it with the path
// and the error number.
const bool kRegistered = [] {
  ErrorSystem().RegisterMessage(165, 4, ClassRef<TWOIniFile>(),
                                "TWOIniFile: Writing file %s error %d occured", mlError);
  return true;
}();

// An error number for a failure that did not leave one in errno.
int ErrorOr(int error, int fallback) { return error != 0 ? error : fallback; }

// Tab is kept; other bytes below 0x20 and DEL count as control characters, while bytes from 0x80
// up, such as UTF-8 sequences, pass unchanged.
bool IsControlChar(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b < 0x20 && b != '\t') || b == 0x7F;
}

bool HasControlChar(std::string_view text) {
  for (const char c : text)
    if (IsControlChar(c)) return true;
  return false;
}

// The value with blanks for its control characters, logged.
std::string Cleaned(std::string_view section, std::string_view key, std::string_view value) {
  std::string cleaned(value);
  std::replace_if(cleaned.begin(), cleaned.end(), IsControlChar, ' ');
  // The warning is logged on every write of such a value and shows the value after replacement.
  LogWarn("TWOIniFile.WriteString", "Steuerzeichen im Wert von [" + std::string(section) + "] " +
                                        std::string(key) + " durch Leerzeichen ersetzt: " + cleaned);
  return cleaned;
}

// The longest text of an int64_t; the fixed-point texts formatted in place
// (below 10^13) are shorter.
constexpr size_t kNumberRoom = 20;
// The first text buffer of a writer, enough for a job of about a hundred
// items; it doubles as needed.
constexpr size_t kInitialRoom = 128 * 1024;

// Keys and most values are short: they are copied in two overlapping moves of
// a fixed size instead of a call into the C library for each.
char* PutBytes(char* out, std::string_view bytes) {
  // For 2 to 32 bytes, two moves of the largest size from 2, 4, 8 and 16 not above n overlap in
  // the middle and together cover every byte; for n = 10, bytes 0..7 and 2..9. The caller must
  // have reserved n bytes at out.
  const char* in = bytes.data();
  const size_t n = bytes.size();
  if (n > 32) {
    std::memcpy(out, in, n);
  } else if (n >= 16) {
    std::memcpy(out, in, 16);
    std::memcpy(out + n - 16, in + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(out, in, 8);
    std::memcpy(out + n - 8, in + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(out, in, 4);
    std::memcpy(out + n - 4, in + n - 4, 4);
  } else if (n >= 2) {
    std::memcpy(out, in, 2);
    std::memcpy(out + n - 2, in + n - 2, 2);
  } else if (n == 1) {
    *out = *in;
  }
  return out + n;
}

char* PutInteger(char* out, int64_t value) {
  // kNumberRoom bytes must be free at out; the callers reserve them as the value size through
  // BeginLine.
  return std::to_chars(out, out + kNumberRoom, value).ptr;
}

// AppendFixed(value, 2, separator) written in place for a value that is a
// whole number of hundredths below 10^13, as nearly every length is (the
// same test and digits as AppendFixed's own short way); nullptr, with nothing
// written, for any other value.
char* PutHundredths(char* out, double value, char separator) {
  // Trace: 12.5 gives 1250, and 1250 / 100 equals 12.5, so "12", the separator and "50" are
  // written. 0.125 gives 12.5, rounded to 13, and 0.13 differs from 0.125, so nullptr.
  const double product = value * 100;
  // The 1e15 bound keeps the value below 10^13, so sign, thirteen digits, separator and two digits
  // fit in kNumberRoom bytes.
  if (!(std::fabs(product) < 1e15)) return nullptr;  // NaN too
  const int64_t scaled = std::llround(product);
  if (static_cast<double>(scaled) / 100 != value) return nullptr;
  uint64_t magnitude = static_cast<uint64_t>(scaled);
  if (scaled < 0) {
    *out++ = '-';
    // Negating in unsigned arithmetic gives the magnitude without signed overflow.
    magnitude = uint64_t{0} - magnitude;
  }
  out = std::to_chars(out, out + kNumberRoom, magnitude / 100).ptr;
  const auto fraction = static_cast<unsigned>(magnitude % 100);
  out[0] = separator;
  out[1] = static_cast<char>('0' + fraction / 10);
  out[2] = static_cast<char>('0' + fraction % 10);
  return out + 3;
}

// A value WriteNumber writes as an integer.
bool IsWholeNumber(double value) {
  // The 9e15 bound stays inside the range where doubles hold every integer exactly, so the later
  // cast to int64_t keeps the value.
  return std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15;
}

}  // namespace

// ---------------------------------------------------------------------------
// TWOIniFile

TWOIniFile::TWOIniFile(std::string path, TDeferredSync* batch) : path_(std::move(path)) {
  // A missing folder is created with its parents; if it still does not exist, Fail gets the
  // filesystem error or, when that is 0, ENOTDIR.
  const std::string folder = ExtractFilePath(path_);
  if (!folder.empty() && !DirectoryExists(folder)) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!DirectoryExists(folder)) Fail(ErrorOr(ec.value(), ENOTDIR));
  }
  // A write error while the atomic file is opened ends in Fail, as later write errors do.
  try {
    file_ = batch ? std::make_unique<TAtomicFile>(path_, *batch) : std::make_unique<TAtomicFile>(path_);
  } catch (const EFileWriteError& e) {
    Fail(e.Error());
  }
}

TWOIniFile::~TWOIniFile() = default;

// Resetting file_ makes CheckOpen and Commit refuse any later use; the buffer is emptied before
// the message is shown.
void TWOIniFile::Fail(int error) {
  file_.reset();  // the temporary file goes
  text_.clear();
  used_ = 0;
  ErrorSystem().DisplayMessageFmtAbort(165, 4, {PathToText(path_), static_cast<int64_t>(error)},
                                       this);
}

void TWOIniFile::CheckOpen() const {
  if (!file_) throw std::logic_error("TWOIniFile: write after the file was committed");
}

// An empty buffer asking for 50 bytes gets 128 KiB; a full 128 KiB buffer gets 256 KiB. Shrinking
// to used_ first means the reallocation copies only the written bytes, not the unused tail.
void TWOIniFile::Grow(size_t size) {
  size_t length = std::max(text_.size() * 2, kInitialRoom);
  while (length - used_ < size) length *= 2;
  text_.resize(used_);  // only the written bytes move
  text_.resize(length);
}

// At least size bytes are free after the returned pointer; it holds only until the next growth,
// which may reallocate.
char* TWOIniFile::Room(size_t size) {
  if (text_.size() - used_ < size) Grow(size);
  return text_.data() + used_;
}

// The moved-from buffer is replaced by a new empty string afterwards, so the next Room starts
// again at kInitialRoom.
void TWOIniFile::Flush() {
  if (used_ == 0) return;
  text_.resize(used_);
  used_ = 0;
  try {
    file_->Write(std::move(text_));
  } catch (const EFileWriteError& e) {
    Fail(e.Error());
  }
  text_ = std::string();
}

char* TWOIniFile::PutKey(bool openSection, std::string_view section, std::string_view key,
                         size_t valueSize) {
  // Each header is preceded by an empty line, the first one too, so the file begins with CR LF.
  const size_t head = openSection ? section.size() + 6 : 0;  // CR LF "[" section "]" CR LF
  // The reservation covers header, key, '=', the caller's value size and the closing CR LF that
  // EndLine writes without checking room.
  char* out = Room(head + key.size() + 1 + valueSize + 2);
  if (openSection) {
    out = PutBytes(out, "\r\n[");
    out = PutBytes(out, section);
    out = PutBytes(out, "]\r\n");
  }
  out = PutBytes(out, key);
  *out++ = '=';
  return out;
}

char* TWOIniFile::BeginLine(std::string_view section, std::string_view key, size_t valueSize) {
  CheckOpen();
  // A header is written for the first line and whenever the section differs from the last one
  // written; returning to an earlier section repeats its header.
  const bool openSection = !anySection_ || section != lastSection_;
  char* out = PutKey(openSection, section, key, valueSize);
  if (openSection) {
    lastSection_ = section;
    anySection_ = true;
    sectionIsLast_ = false;  // known again at the next key-only write
  }
  return out;
}

char* TWOIniFile::BeginLine(std::string_view key, size_t valueSize) {
  // When section_ is known to be the section last written, the comparison and the header are
  // skipped; this path calls CheckOpen itself because it bypasses the other overload.
  if (sectionIsLast_) {
    CheckOpen();
    return PutKey(false, {}, key, valueSize);
  }
  char* out = BeginLine(section_, key, valueSize);
  sectionIsLast_ = true;
  return out;
}

// used_ is derived from the end pointer, so the line's bytes count only here; once a line takes
// the buffer to kWriteChunk or beyond, the buffer is flushed.
void TWOIniFile::EndLine(char* end) {
  end[0] = '\r';
  end[1] = '\n';
  used_ = static_cast<size_t>(end + 2 - text_.data());
  if (used_ >= TAtomicFile::kWriteChunk) Flush();
}

char* TWOIniFile::PutFixed(char* out, double value) {
  const char separator = FormatSettings().DecimalSeparator;
  if (char* end = PutHundredths(out, value, separator)) return end;
  std::string text;
  AppendFixed(text, value, 2, separator);
  // AppendFixed's text may exceed the kNumberRoom bytes reserved; setting used_ to the write
  // position makes Room keep the line's key part across a reallocation and return a pointer at the
  // same offset, with room for the text and CR LF.
  used_ = static_cast<size_t>(out - text_.data());  // the line's head stays where it is
  return PutBytes(Room(text.size() + 2), text);
}

char* TWOIniFile::PutNumber(char* out, double value) {
  return IsWholeNumber(value) ? PutInteger(out, static_cast<int64_t>(value)) : PutFixed(out, value);
}

void TWOIniFile::Section(std::string_view section) {
  section_ = section;
  sectionIsLast_ = false;
}

void TWOIniFile::WriteString(std::string_view section, std::string_view key,
                             std::string_view value) {
  if (HasControlChar(value)) {
    const std::string cleaned = Cleaned(section, key, value);
    EndLine(PutBytes(BeginLine(section, key, cleaned.size()), cleaned));
  } else {
    EndLine(PutBytes(BeginLine(section, key, value.size()), value));
  }
}

void TWOIniFile::WriteString(std::string_view key, std::string_view value) {
  if (HasControlChar(value)) {
    const std::string cleaned = Cleaned(section_, key, value);
    EndLine(PutBytes(BeginLine(key, cleaned.size()), cleaned));
  } else {
    EndLine(PutBytes(BeginLine(key, value.size()), value));
  }
}

void TWOIniFile::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
  EndLine(PutInteger(BeginLine(section, key, kNumberRoom), value));
}

void TWOIniFile::WriteInteger(std::string_view key, int64_t value) {
  EndLine(PutInteger(BeginLine(key, kNumberRoom), value));
}

void TWOIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  char* out = BeginLine(section, key, 1);
  *out = value ? '1' : '0';
  EndLine(out + 1);
}

void TWOIniFile::WriteBool(std::string_view key, bool value) {
  char* out = BeginLine(key, 1);
  *out = value ? '1' : '0';
  EndLine(out + 1);
}

void TWOIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  EndLine(PutFixed(BeginLine(section, key, kNumberRoom), value));
}

void TWOIniFile::WriteFloat(std::string_view key, double value) {
  EndLine(PutFixed(BeginLine(key, kNumberRoom), value));
}

void TWOIniFile::WriteNumber(std::string_view section, std::string_view key, double value) {
  EndLine(PutNumber(BeginLine(section, key, kNumberRoom), value));
}

void TWOIniFile::WriteNumber(std::string_view key, double value) {
  EndLine(PutNumber(BeginLine(key, kNumberRoom), value));
}

// A second Commit or any write afterwards throws std::logic_error; pending bytes are flushed
// before the atomic file commits.
void TWOIniFile::Commit() {
  if (!file_) throw std::logic_error("TWOIniFile: committed twice");
  Flush();
  try {
    file_->Commit();
  } catch (const EFileWriteError& e) {
    Fail(e.Error());
  }
  file_.reset();
}

std::string KappaFixedText(double value) {
  const char separator = FormatSettings().DecimalSeparator;
  char buffer[kNumberRoom];
  if (const char* end = PutHundredths(buffer, value, separator))
    return std::string(buffer, static_cast<size_t>(end - buffer));
  std::string text;
  AppendFixed(text, value, 2, separator);
  return text;
}

std::string KappaNumberText(double value) {
  // With separator '.', 3.0 gives "3" and 2.5 gives "2.50".
  if (IsWholeNumber(value)) return std::to_string(static_cast<int64_t>(value));
  return KappaFixedText(value);
}

double KappaTolerantNumber(std::string_view text, double defaultValue) {
  // Text without any digit, such as an empty or blank value, gives the default without parsing; a
  // conversion error also gives the default.
  if (text.find_first_of("0123456789") == std::string_view::npos) return defaultValue;
  try {
    return NumberFromText(text);
  } catch (const EConvertError&) {
    return defaultValue;
  } catch (const std::invalid_argument&) {
    return defaultValue;
  }
}

// ---------------------------------------------------------------------------
// TKappaIniFile

double TKappaIniFile::ReadFloat(std::string_view section, std::string_view ident,
                                double defaultValue) const {
  // A missing key reads as empty text and so yields defaultValue.
  return KappaTolerantNumber(ReadString(section, ident, {}), defaultValue);
}

}  // namespace hnx
