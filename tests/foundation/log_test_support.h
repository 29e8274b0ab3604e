// Reading log files back in the foundation tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/syslog.h"
#include "platform/os_syspath.h"
#include "test_support.h"

namespace hnx::test {

// The lines of a log file without their LF; a last line without LF is kept
// as it is, so a torn line shows.
inline std::vector<std::string> LogLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A line without its date-time and computer name: "[Detail]  source text".
inline std::string LineBody(const std::string& line) {
  const size_t prefix = std::string("dd-mm-yy hh:nn:ss:zzz ").size() + ComputerName().size() + 1;
  return line.size() >= prefix ? line.substr(prefix) : line;
}

inline std::vector<std::string> LogBodies(const std::string& path) {
  std::vector<std::string> bodies;
  for (const std::string& line : LogLines(ReadFile(path))) bodies.push_back(LineBody(line));
  return bodies;
}

// Points the process's log at a fresh file with every level on, and parks it
// (inactive, default level) afterwards.
class GlobalLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = LogFile();
    ASSERT_NE(log_, nullptr);
    log_->SetActive(false);
    log_->SetFileName(LogPath());
    log_->SetAppend(false);
    log_->SetLevel(llDetail);
    log_->SetIndentation(0);
    log_->SetActive(true);
    ASSERT_TRUE(log_->Active());
    // A line of its own, so no line of the test is taken as a repeat of an earlier one.
    LogDetail("test", ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    log_->SetActive(false);
    log_->SetLevel(4);
    log_->SetIndentation(0);
  }

  std::string LogPath() const { return dir_ / "global.log"; }
  std::vector<std::string> Bodies() const { return LogBodies(LogPath()); }
  // Bodies written after the first `skip` lines.
  std::vector<std::string> BodiesAfter(size_t skip) const {
    std::vector<std::string> all = Bodies();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(skip, all.size())),
                                    all.end());
  }

  TLogFile* log_ = nullptr;
  TempDir dir_;
};

}  // namespace hnx::test
