#include "exporters/kappa_inifile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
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

  static std::atomic<unsigned> counter{0};
  const std::string name = ExtractFileName(path_);
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temp_ = folder + "." + name + ".tmp" + std::to_string(::getpid()) + "-" +
            std::to_string(counter++);
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    const int error = errno;
    temp_.clear();  // not ours: nothing to remove
    Fail(error);
  }
  // A replaced job keeps the permissions it had.
  struct stat st;
  if (::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd_, st.st_mode & 07777);
  buffer_.reserve(kFlushSize + 512);
}

TWOIniFile::~TWOIniFile() { Discard(); }

void TWOIniFile::Discard() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  buffer_.clear();
}

void TWOIniFile::Fail(int error) {
  Discard();
  ErrorSystem().DisplayMessageFmtAbort(165, 4, {path_, static_cast<int64_t>(error)}, this);
}

void TWOIniFile::Flush() {
  const char* data = buffer_.data();
  size_t size = buffer_.size();
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    if (written == 0) Fail(ENOSPC);
    data += written;
    size -= static_cast<size_t>(written);
  }
  buffer_.clear();
}

void TWOIniFile::WriteLine(std::string_view section, std::string_view key, std::string_view value) {
  if (fd_ < 0) throw std::logic_error("TWOIniFile: write after the file was committed");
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
  if (value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos) {
    WriteLine(section, key, value);
    return;
  }
  std::string cleaned(value);
  for (char& c : cleaned)
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  LogWarn("TWOIniFile.WriteString", "Zeilenumbruch im Wert von [" + std::string(section) + "] " +
                                        std::string(key) + " durch Leerzeichen ersetzt: " + cleaned);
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
  if (fd_ < 0) throw std::logic_error("TWOIniFile: committed twice");
  Flush();
  if (::fsync(fd_) != 0) Fail(errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail(errno);
  if (::rename(temp_.c_str(), path_.c_str()) != 0) Fail(errno);
  temp_.clear();
  // The rename itself is durable once the folder is.
  const std::string folder = ExtractFilePath(path_);
  const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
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
