#include "exporters/kappa_inifile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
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

const bool kRegistered = [] {
  ErrorSystem().RegisterMessage(165, 4, ClassRef<TWOIniFile>(),
                                "TWOIniFile: Writing file %s error %d occured", mlError);
  return true;
}();

constexpr size_t kFlushSize = 64 * 1024;

// An error number for a failure that did not leave one in errno.
int ErrorOr(int error, int fallback) { return error != 0 ? error : fallback; }

bool IsControlChar(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b < 0x20 && b != '\t') || b == 0x7F;
}

}  // namespace

// ---------------------------------------------------------------------------
// TWOIniFile

TWOIniFile::TWOIniFile(std::string path) : path_(std::move(path)) {
  const std::string folder = ExtractFilePath(path_);
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!DirectoryExists(folder)) Fail(ErrorOr(ec.value(), ENOTDIR));
  }
  try {
    file_ = std::make_unique<TAtomicFile>(path_);
  } catch (const EFileWriteError& e) {
    Fail(e.Error());
  }
  buffer_.reserve(kFlushSize + 512);
}

TWOIniFile::~TWOIniFile() = default;

void TWOIniFile::Fail(int error) {
  file_.reset();  // the temporary file goes
  buffer_.clear();
  ErrorSystem().DisplayMessageFmtAbort(165, 4, {PathToText(path_), static_cast<int64_t>(error)},
                                       this);
}

void TWOIniFile::Flush() {
  try {
    file_->Write(buffer_);
  } catch (const EFileWriteError& e) {
    Fail(e.Error());
  }
  buffer_.clear();
}

void TWOIniFile::WriteLine(std::string_view section, std::string_view key, std::string_view value) {
  if (!file_) throw std::logic_error("TWOIniFile: write after the file was committed");
  if (!anySection_ || section != lastSection_) {
    buffer_ += "\r\n[";
    buffer_ += section;
    buffer_ += "]\r\n";
    lastSection_ = section;
    anySection_ = true;
  }
  buffer_ += key;
  buffer_ += '=';
  buffer_ += value;
  buffer_ += "\r\n";
  if (buffer_.size() >= kFlushSize) Flush();
}

void TWOIniFile::WriteString(std::string_view section, std::string_view key,
                             std::string_view value) {
  if (std::find_if(value.begin(), value.end(), IsControlChar) == value.end()) {
    WriteLine(section, key, value);
    return;
  }
  std::string cleaned(value);
  std::replace_if(cleaned.begin(), cleaned.end(), IsControlChar, ' ');
  LogWarn("TWOIniFile.WriteString", "Steuerzeichen im Wert von [" + std::string(section) + "] " +
                                        std::string(key) +
                                        " durch Leerzeichen ersetzt: " + cleaned);
  WriteLine(section, key, cleaned);
}

void TWOIniFile::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
  WriteLine(section, key, std::to_string(value));
}

void TWOIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteLine(section, key, value ? "1" : "0");
}

void TWOIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  WriteLine(section, key, KappaFixedText(value));
}

void TWOIniFile::WriteNumber(std::string_view section, std::string_view key, double value) {
  WriteLine(section, key, KappaNumberText(value));
}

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
  return FloatToStrF(value, ffFixed, 18, 2, FormatSettings().DecimalSeparator);
}

std::string KappaNumberText(double value) {
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15)
    return std::to_string(static_cast<int64_t>(value));
  return KappaFixedText(value);
}

double KappaTolerantNumber(std::string_view text, double defaultValue) {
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
  return KappaTolerantNumber(ReadString(section, ident, {}), defaultValue);
}

}  // namespace hnx
