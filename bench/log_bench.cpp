// Cost of a log call: below the level mask it must cost only the mask test.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/syslog.h"

namespace {

using hnx::LogFile;

// Points the process's log at a scratch file with the given level, active.
class TScratchLog {
 public:
  explicit TScratchLog(uint32_t level) {
    std::string pattern = (std::filesystem::temp_directory_path() / "hnxbench-XXXXXX").string();
    // mkstemp fills in the XXXXXX of pattern in place and creates the file; only the name is kept,
    // so the descriptor is closed at once.
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) ::close(fd);
    path_ = pattern;
    hnx::TLogFile* log = LogFile();
    // The log is switched off first and on again last, around the change of file, append mode and
    // level; the process-wide log keeps this state until the destructor runs.
    log->SetActive(false);
    log->SetFileName(path_);
    log->SetAppend(false);
    log->SetLevel(level);
    log->SetActive(true);
  }
  // Switches the shared log off, sets level 4 and deletes the scratch file, so each benchmark's
  // own TScratchLog sets it up again from there.
  ~TScratchLog() {
    LogFile()->SetActive(false);
    LogFile()->SetLevel(4);
    std::remove(path_.c_str());
  }

 private:
  std::string path_;
};

// A typical per-wire detail line, as a caller would build it.
std::string WireText(int64_t i) {
  // i * 7 % 5000 varies the length: for i = 1000 it gives 7000 % 5000 = 2000.
  return "Wire " + std::to_string(i) + " cut length " + std::to_string(i * 7 % 5000) +
         " mm, material FLRY-B 0.35 BK";
}

void BM_SuppressedLogDetail(benchmark::State& state) {
  TScratchLog scratch(hnx::llWarn);
  // Literal text is passed and nothing is built, so this is the baseline for the other suppressed
  // cases.
  for (auto _ : state) hnx::LogDetail("TConverter", "Checking wire against the contact list");
}
BENCHMARK(BM_SuppressedLogDetail);

void BM_SuppressedCallerBuiltText(benchmark::State& state) {
  TScratchLog scratch(hnx::llWarn);
  int64_t i = 0;
  // WireText runs before LogDetail can test the level, so this times building a string that is
  // then dropped.
  for (auto _ : state) hnx::LogDetail("TConverter", WireText(++i));
}
BENCHMARK(BM_SuppressedCallerBuiltText);

void BM_SuppressedGuardedCallerText(benchmark::State& state) {
  TScratchLog scratch(hnx::llWarn);
  int64_t i = 0;
  for (auto _ : state) {
    ++i;
    // LogWanted is tested first, so WireText runs only when detail lines pass; i is counted
    // outside the test and kept alive, so the loop is not removed.
    if (hnx::LogWanted(hnx::llDetail)) hnx::LogDetail("TConverter", WireText(i));
  }
  benchmark::DoNotOptimize(i);
}
BENCHMARK(BM_SuppressedGuardedCallerText);

void BM_EnabledLineToFile(benchmark::State& state) {
  // At llDetail every line reaches the scratch file; SetItemsProcessed reports lines per second.
  TScratchLog scratch(hnx::llDetail);
  int64_t i = 0;
  for (auto _ : state) hnx::LogDetail("TConverter", WireText(++i));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EnabledLineToFile);

void BM_EnabledRepeatedLine(benchmark::State& state) {
  TScratchLog scratch(hnx::llDetail);
  // The text is built once, so only the write of an unchanged line is timed.
  const std::string text = WireText(1);
  for (auto _ : state) hnx::LogDetail("TConverter", text);
}
BENCHMARK(BM_EnabledRepeatedLine);

}  // namespace

BENCHMARK_MAIN();
