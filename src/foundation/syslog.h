// The process-wide diagnostic log and the free logging functions.
//
// Every logging function does nothing while no log exists. A line below the
// level mask costs one relaxed atomic load: test LogWanted() before building
// an expensive text.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/hnx_object.h"

namespace hnx {

enum TLogLevelBits : uint32_t {
  llAlways = 1,
  llError = 2,
  llAssert = 4,
  llWarn = 8,
  llInfo = 16,
  llDetail = 32,
};

// "[Always]", "[Error ]", ... ; "[??????]" for any other value.
std::string_view LogLevelMark(uint32_t level);

class TLogFile {
 public:
  TLogFile();  // writes the start lines (pending until the file opens)
  virtual ~TLogFile();  // writes the stop line, closes
  TLogFile(const TLogFile&) = delete;
  TLogFile& operator=(const TLogFile&) = delete;

  virtual void Warn(std::string_view source, std::string_view text);
  virtual void Assert(std::string_view source, std::string_view text);
  virtual void AssertTrue(bool condition, std::string_view source, std::string_view text);
  virtual void Detail(const TObject* obj, std::string_view text);
  virtual void Detail(std::string_view source, std::string_view text);
  virtual void Error(std::string_view source, std::string_view text);
  virtual void Info(std::string_view source, std::string_view text);
  virtual void Warn(const TObject* obj, std::string_view text);
  virtual void Assert(const TObject* obj, std::string_view text);
  virtual void Error(const TObject* obj, std::string_view text);
  virtual void Info(const TObject* obj, std::string_view text);
  virtual void Log(uint32_t level, std::string_view source, std::string_view text);
  virtual void Log(uint32_t level, const TObject* obj, std::string_view text);
  virtual void LogIf(bool condition, uint32_t level, std::string_view source, std::string_view text);
  virtual std::string FormatLine(uint32_t level, std::string_view source, bool addLineEnd,
                                 std::string_view text);
  virtual void Open();
  virtual void Close();

  void SetFileName(const std::string& name);  // throws while active
  std::string FileName() const;
  void SetActive(bool active);
  bool Active() const { return active_.load(); }
  void SetAppend(bool append);  // throws while active
  bool Append() const { return append_; }
  // Stores the smallest 2^k-1 >= level as the mask.
  void SetLevel(uint32_t level);
  uint32_t Mask() const { return mask_.load(std::memory_order_relaxed); }
  bool Wants(uint32_t level) const { return (level & Mask()) != 0; }
  int Indentation() const;
  void SetIndentation(int chars);

  // Lines held while the file is not open (copy, for tests and diagnostics).
  std::vector<std::string> PendingLines() const;

  // Between BeginBatch and EndBatch (nested calls count) lines are collected
  // and written in large pieces: when a warning, error or Always line comes,
  // when the buffer is full, when the last write is kBatchMaxAge old, and at
  // EndBatch, Close and Flush. A run of many Detail lines (one per wire) so
  // costs a write call per buffer, not per line; a process killed meanwhile
  // loses at most the Detail and Info lines of that last fraction of a second.
  void BeginBatch();
  void EndBatch();
  void Flush();
  static constexpr size_t kBatchBytes = 64 * 1024;
  static constexpr std::chrono::milliseconds kBatchMaxAge{200};

 private:
  friend void LogEnter(std::string_view);
  friend void LogLeave(std::string_view);
  // Moves the indentation by delta characters, never below zero.
  void ChangeIndentation(int delta);
  // Log() after the mask test, with the lock held.
  void LogLocked(uint32_t level, std::string_view source, std::string_view text);
  // urgent: written at once even inside a batch.
  void WriteFormatted(const std::string& line, bool urgent = true);
  void FlushLocked();
  void DebugOutput(std::string_view text) const;
  std::string DefaultFileName();

  mutable std::recursive_mutex lock_;
  std::atomic<int> indent_{0};
  std::atomic<bool> active_{false};
  std::atomic<uint32_t> mask_{7};
  int fd_ = -1;
  bool append_ = false;
  bool debugOutput_ = false;
  std::string computerName_;
  std::string fileName_;
  std::vector<std::string> pending_;
  std::string lastText_;
  std::string lastSource_;
  int repeatCount_ = 0;
  int batchDepth_ = 0;
  std::string unwritten_;  // collected lines of a batch
  std::chrono::steady_clock::time_point lastFlush_;
};

// Batches the log's lines for its lifetime (see TLogFile::BeginBatch).
class TLogBatch {
 public:
  TLogBatch();
  ~TLogBatch();
  TLogBatch(const TLogBatch&) = delete;
  TLogBatch& operator=(const TLogBatch&) = delete;

 private:
  TLogFile* log_;
};

// The one log; nullptr when none exists (before creation or after ReleaseLogFile).
TLogFile* LogFile();
// Creates the log if it does not exist yet (program start).
TLogFile& CreateLogFile();
// Frees the log with its stop line (program end).
void ReleaseLogFile();

inline bool LogWanted(uint32_t level) {
  TLogFile* log = LogFile();
  return log && log->Wants(level);
}

void LogDetail(std::string_view source, std::string_view text);
void LogInfo(std::string_view source, std::string_view text);
void LogError(std::string_view source, std::string_view text);
void LogWarn(std::string_view source, std::string_view text);
void LogAssert(std::string_view source, std::string_view text);
void LogLevel(uint32_t level, std::string_view source, std::string_view text);
void LogDetailObj(const TObject* obj, std::string_view text);
void LogErrorObj(const TObject* obj, std::string_view text);
void LogWarnObj(const TObject* obj, std::string_view text);
void LogInfoObj(const TObject* obj, std::string_view text);
void LogLevelObj(uint32_t level, const TObject* obj, std::string_view text);
void LogEnter(std::string_view name);
void LogLeave(std::string_view name);
void LogEnterObj(const TObject* obj, std::string_view name);  // tag + ":" + name
void LogLeaveObj(const TObject* obj, std::string_view name);
void LogUnitInit(std::string_view unitName);
// "[Class:Name]" for a component, "[Class]" for other objects, "[NIL]" for none.
std::string ObjectTag(const TObject* obj);

// Logs the Error line and ends the process through exit(), so static
// destructors (and the log's stop line) still run. The system hands the parent
// only the low 8 bits of the code: -1 arrives as 255.
[[noreturn]] void TerminateProgram(int exitCode, const std::string& reason);

// Application set-up of the log: <all-users app data>/<program>/<program>.log,
// append below 1,000,000 bytes, level 32, active. Without a usable folder the
// log stays as it is and keeps its lines in memory.
void SetupApplicationLog(const std::string& programName);
// Copies the log to <desktop>/harnex_<yyyy_mm_dd_hh_nn_ss_zzz>.log; returns the
// target, or an empty text when there is no log or the copy failed. An active
// log goes on appending to its file afterwards.
std::string CopyLogToDesktop();

}  // namespace hnx
