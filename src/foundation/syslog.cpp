#include "foundation/syslog.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_format.h"
#include "foundation/hnx_stringutils.h"
#include "platform/os_env.h"
#include "platform/os_syspath.h"
#include "platform/os_versioninfo.h"

namespace hnx {

namespace {

constexpr std::string_view kLogSource = "TLogFile     ";
constexpr size_t kMaxSourceLength = 255;
// A log that reached this size starts again empty at the next program start.
constexpr int64_t kAppendLimit = 1000000;

std::string SystemErrorText(int err) { return std::strerror(err); }

// The program file for the start line. The log is created before any other
// module's static data is initialised, so ProgramPath(), which keeps its value
// in such data, must not be asked yet; nothing can have overridden it by then.
std::string ExecutablePath() {
  char buffer[PATH_MAX + 1];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, PATH_MAX);
  return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

// "[" + inner + "]", built by appending (GCC 12 warns falsely on "[" + string&& at -O3).
std::string Bracketed(std::string_view inner) {
  std::string tag;
  tag.reserve(inner.size() + 2);
  tag += '[';
  tag += inner;
  tag += ']';
  return tag;
}

// Writes all bytes, retrying after interruptions and short writes. With
// O_APPEND every call lands at the current end of the file, so a whole line in
// one call never interleaves with another process's line.
bool WriteAll(int fd, std::string_view bytes, int& err) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    if (n == 0) {
      err = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// One formatted log line (time, computer, level, indentation, source, text)
// appended to the text.
void AppendLogLine(std::string& line, std::string_view computer, int indent, uint32_t level,
                   std::string_view source, bool addLineEnd, std::string_view text);

}  // namespace

std::string_view LogLevelMark(uint32_t level) {
  switch (level & 63u) {
    case llAlways: return "[Always]";
    case llError: return "[Error ]";
    case llAssert: return "[Assert]";
    case llWarn: return "[Warn  ]";
    case llInfo: return "[Info  ]";
    case llDetail: return "[Detail]";
    default: return "[??????]";
  }
}

TLogFile::TLogFile() {
  computerName_ = ComputerName();
  debugOutput_ = GetEnvVar("HNX_DEBUG_OUTPUT").has_value();
  Log(llAlways, kLogSource, "=== Start logging " + FormatDateTime("dd.mm.yyyy hh:nn:ss") + " ===");
  Log(llAlways, "Windows      ", OperatingSystemText());
  Log(llAlways, "Application  ", GetVersionString(viProductName));
  Log(llAlways, "Produktversion", ProductVersion());
  Log(llAlways, "Dateiversion ", FileVersion());
  Log(llAlways, "Dateipfad    ", ExecutablePath());
  Log(llAlways, "Compiler     ", CompilerText());
}

TLogFile::~TLogFile() {
  Log(llAlways, kLogSource, "== Stop logging " + FormatDateTime("dd.mm.yyyy hh:nn:ss") + " ===");
  Close();
}

void TLogFile::Warn(std::string_view source, std::string_view text) { Log(llWarn, source, text); }
void TLogFile::Assert(std::string_view source, std::string_view text) {
  Log(llAssert, source, text);
}
void TLogFile::AssertTrue(bool condition, std::string_view source, std::string_view text) {
  if (!condition) Log(llAssert, source, text);
}
void TLogFile::Detail(const TObject* obj, std::string_view text) { Log(llDetail, obj, text); }
void TLogFile::Detail(std::string_view source, std::string_view text) {
  Log(llDetail, source, text);
}
void TLogFile::Error(std::string_view source, std::string_view text) {
  Log(llError, source, text);
}
void TLogFile::Info(std::string_view source, std::string_view text) { Log(llInfo, source, text); }
void TLogFile::Warn(const TObject* obj, std::string_view text) { Log(llWarn, obj, text); }
void TLogFile::Assert(const TObject* obj, std::string_view text) { Log(llAssert, obj, text); }
void TLogFile::Error(const TObject* obj, std::string_view text) { Log(llError, obj, text); }
void TLogFile::Info(const TObject* obj, std::string_view text) { Log(llInfo, obj, text); }

void TLogFile::Log(uint32_t level, std::string_view source, std::string_view text) {
  if (!Wants(level)) return;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  LogLocked(level, source, text);
}

void TLogFile::Log(uint32_t level, const TObject* obj, std::string_view text) {
  if (!Wants(level)) return;
  Log(level, ObjectTag(obj), text);
}

void TLogFile::LogIf(bool condition, uint32_t level, std::string_view source,
                     std::string_view text) {
  if (condition) Log(level, source, text);
}

void TLogFile::LogLocked(uint32_t level, std::string_view source, std::string_view text) {
  if (source.size() > kMaxSourceLength) source = source.substr(0, kMaxSourceLength);
  if (text == lastText_ && source == lastSource_ && text.find("<Leave ") == std::string_view::npos) {
    ++repeatCount_;
    return;
  }
  if (repeatCount_ > 0) {
    const int count = repeatCount_;
    repeatCount_ = 0;
    const std::string repeatSource = lastSource_;
    const std::string repeatLine = " --- Last message repeated " + std::to_string(count) +
                                   (count == 1 ? " time ---" : " times ---");
    if (Wants(llAlways)) LogLocked(llAlways, repeatSource, repeatLine);
  }
  const bool urgent = (level & (llDetail | llInfo)) == 0;
  if (!debugOutput_ && active_ && fd_ >= 0 && batchDepth_ > 0) {
    // Collected for the next write: formatted in place, no line of its own.
    if (unwritten_.empty()) unwritten_.reserve(kBatchBytes + 4096);
    AppendLogLine(unwritten_, computerName_, indent_.load(std::memory_order_relaxed), level, source,
                  true, text);
    if (urgent || unwritten_.size() >= kBatchBytes ||
        std::chrono::steady_clock::now() - lastFlush_ >= kBatchMaxAge)
      FlushLocked();
  } else {
    const std::string line = FormatLine(level, source, true, text);
    DebugOutput(line);
    WriteFormatted(line, urgent);
  }
  lastText_.assign(text);
  lastSource_.assign(source);
}

namespace {

// FormatDateTime("dd-mm-yy hh:nn:ss:zzz") of now; the part up to the seconds
// is formatted once a second, as a conversion logs a line per wire.
void AppendLineTime(std::string& line) {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const auto secs = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
  const int millis = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - secs).count());
  // Plain characters, not a std::string: the stop line is logged by a static
  // destructor, after the thread's own objects are gone.
  thread_local int64_t cachedSecond = INT64_MIN;
  thread_local char cachedPrefix[64];
  thread_local size_t cachedLength = 0;
  if (secs.count() != cachedSecond) {
    const std::string prefix = FormatDateTime("dd-mm-yy hh:nn:ss:", TDateTime(secs));
    cachedLength = std::min(prefix.size(), sizeof cachedPrefix);
    std::memcpy(cachedPrefix, prefix.data(), cachedLength);
    cachedSecond = secs.count();
  }
  line.append(cachedPrefix, cachedLength);
  line += static_cast<char>('0' + millis / 100);
  line += static_cast<char>('0' + millis / 10 % 10);
  line += static_cast<char>('0' + millis % 10);
}

// MixedTextToUtf8 of the text, with CR and LF shown as "<CR>" and "<LF>" when
// markBreaks; ASCII stretches are copied as they are.
void AppendLogText(std::string& out, std::string_view text, bool markBreaks) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size()) {
      const auto b = static_cast<unsigned char>(text[end]);
      if (b >= 0x80 || (markBreaks && (b == '\r' || b == '\n'))) break;
      ++end;
    }
    out.append(text.data() + pos, end - pos);
    if (end == text.size()) break;
    if (text[end] == '\r' || text[end] == '\n') {
      out += text[end] == '\r' ? "<CR>" : "<LF>";
      pos = end + 1;
      continue;
    }
    // A UTF-8 sequence or a Windows-1252 letter consists of bytes from 0x80 only.
    size_t high = end;
    while (high < text.size() && static_cast<unsigned char>(text[high]) >= 0x80) ++high;
    out += MixedTextToUtf8(text.substr(end, high - end));
    pos = high;
  }
}

}  // namespace

namespace {

void AppendLogLine(std::string& line, std::string_view computer, int indent, uint32_t level,
                   std::string_view source, bool addLineEnd, std::string_view text) {
  if (source.size() > kMaxSourceLength) source = source.substr(0, kMaxSourceLength);
  line.reserve(line.size() + 32 + computer.size() + indent + source.size() + text.size() + 16);
  AppendLineTime(line);
  line += ' ';
  line += computer;
  line += ' ';
  line += LogLevelMark(level);
  line += ' ';
  line.append(static_cast<size_t>(indent), ' ');
  line += ' ';
  AppendLogText(line, source, false);
  line += ' ';
  // The file is read with the tools of this platform: UTF-8, LF line ends.
  AppendLogText(line, text, true);
  if (addLineEnd) line += '\n';
}

}  // namespace

std::string TLogFile::FormatLine(uint32_t level, std::string_view source, bool addLineEnd,
                                 std::string_view text) {
  std::string line;
  AppendLogLine(line, computerName_, indent_.load(std::memory_order_relaxed), level, source,
                addLineEnd, text);
  return line;
}

void TLogFile::WriteFormatted(const std::string& line, bool urgent) {
  if (!active_ || fd_ < 0) {
    pending_.push_back(line);
    return;
  }
  if (batchDepth_ > 0 || !unwritten_.empty()) {
    if (unwritten_.empty()) unwritten_.reserve(kBatchBytes + 4096);
    unwritten_ += line;
    if (batchDepth_ == 0 || urgent || unwritten_.size() >= kBatchBytes ||
        std::chrono::steady_clock::now() - lastFlush_ >= kBatchMaxAge)
      FlushLocked();
    return;
  }
  int err = 0;
  if (!WriteAll(fd_, line, err)) {
    DebugOutput("Exception in Append2LogFile \"" + line + "\":" + SystemErrorText(err) + "\n");
  }
}

void TLogFile::FlushLocked() {
  lastFlush_ = std::chrono::steady_clock::now();
  if (unwritten_.empty() || fd_ < 0) return;
  int err = 0;
  // Whole lines in one call: another process's lines land before or after them.
  if (!WriteAll(fd_, unwritten_, err))
    DebugOutput("Exception in Append2LogFile: " + SystemErrorText(err) + "\n");
  unwritten_.clear();
}

void TLogFile::Flush() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  FlushLocked();
}

void TLogFile::BeginBatch() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (batchDepth_++ == 0) lastFlush_ = std::chrono::steady_clock::now();
}

void TLogFile::EndBatch() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (batchDepth_ > 0 && --batchDepth_ == 0) FlushLocked();
}

TLogBatch::TLogBatch() : log_(LogFile()) {
  if (log_) log_->BeginBatch();
}

TLogBatch::~TLogBatch() {
  // The log may have been replaced meanwhile (tests); only the one begun ends.
  if (log_ && LogFile() == log_) log_->EndBatch();
}

void TLogFile::DebugOutput(std::string_view text) const {
  if (!debugOutput_) return;
  int err = 0;
  WriteAll(STDERR_FILENO, text, err);
}

std::string TLogFile::DefaultFileName() {
  // The program's folder is not writable here; the log goes to the user's
  // state folder instead, under the program's name.
  std::string base = GetEnvVarDef("XDG_STATE_HOME", "");
  if (base.empty()) base = GetEnvVarDef("HOME", "/tmp") + "/.local/state";
  const std::string folder = IncludeTrailingPathDelimiter(base) + ProgramName() + "/";
  ForceDirectories(folder);
  return folder + ProgramName() + "__" + computerName_ + "__" + ".ilog";
}

void TLogFile::Open() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  FlushLocked();
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (fileName_.empty()) {
    fileName_ = DefaultFileName();
    Warn(Bracketed(ClassNameOf(typeid(*this))), "Using Default-Filename");
  }
  // The log folder may be shared by several users: a link planted at the
  // log's name is never followed, and the file is emptied only through its
  // own descriptor, never by opening a name with O_TRUNC.
  fd_ = ::open(fileName_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
               0666);
  int err = fd_ < 0 ? errno : 0;
  struct stat st {};
  if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
    err = EINVAL;  // a pipe in the log's place: someone else would read the lines
    ::close(fd_);
    fd_ = -1;
  }
  if (fd_ < 0) {
    if (!append_ || err == ENOENT) {
      append_ = true;
      Detail(kLogSource,
             "Protokolldatei kann nicht (neu) erstellt werden, schalte auf \"DoAppend\"-Modus");
    }
    active_ = false;
    const std::string reason =
        err == ELOOP    ? fileName_ + " is a symbolic link, which the log does not follow"
        : err == EINVAL ? fileName_ + " is a pipe, not a file"
                        : SystemErrorText(err);
    Error(kLogSource, "Protokolldatei kann nicht geoeffnet werden: " + reason);
    return;
  }
  // A second name of the file (hard link) would be emptied with it.
  if (!append_ && S_ISREG(st.st_mode) && st.st_size > 0 &&
      (st.st_nlink > 1 || ::ftruncate(fd_, 0) != 0)) {
    append_ = true;
    Detail(kLogSource,
           "Protokolldatei kann nicht (neu) erstellt werden, schalte auf \"DoAppend\"-Modus");
  }
  if (active_) {
    std::vector<std::string> lines;
    lines.swap(pending_);
    for (const std::string& line : lines) WriteFormatted(line);
  }
}

void TLogFile::Close() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  FlushLocked();
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

std::string TLogFile::FileName() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return fileName_;
}

void TLogFile::SetFileName(const std::string& name) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!fileName_.empty() && active_)
    throw std::logic_error("Dateiname des Logfiles kann nur bei geschlossener Datei geaendert werden");
  fileName_ = name;
}

void TLogFile::SetActive(bool active) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (active == active_) return;
  active_ = active;
  if (active)
    Open();
  else
    Close();
}

void TLogFile::SetAppend(bool append) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (active_) throw std::logic_error("DoAppend kann nur bei geschlossener Log-Datei gerufen werden");
  append_ = append;
}

void TLogFile::SetLevel(uint32_t level) {
  uint32_t mask = 0;
  while (mask < level) mask = (mask << 1) | 1u;
  mask_.store(mask, std::memory_order_relaxed);
}

int TLogFile::Indentation() const { return indent_.load(std::memory_order_relaxed); }

void TLogFile::SetIndentation(int chars) {
  indent_.store(chars < 0 ? 0 : chars, std::memory_order_relaxed);
}

void TLogFile::ChangeIndentation(int delta) {
  int current = indent_.load(std::memory_order_relaxed);
  int next;
  do {
    next = current + delta < 0 ? 0 : current + delta;
  } while (!indent_.compare_exchange_weak(current, next, std::memory_order_relaxed));
}

std::vector<std::string> TLogFile::PendingLines() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return pending_;
}

// --- the one log -----------------------------------------------------------

namespace {

std::atomic<TLogFile*> theLog{nullptr};
std::mutex lifetimeLock;

// The log exists before any other module initialises (they register messages
// and log their names while doing so) and is freed after all of them. Its
// constructor therefore uses no other module's namespace-scope data.
struct TLogLifetime {
  TLogLifetime() { CreateLogFile(); }
  ~TLogLifetime() { ReleaseLogFile(); }
};
TLogLifetime logLifetime __attribute__((init_priority(101)));

}  // namespace

TLogFile* LogFile() { return theLog.load(std::memory_order_acquire); }

TLogFile& CreateLogFile() {
  {
    std::lock_guard<std::mutex> guard(lifetimeLock);
    if (TLogFile* log = theLog.load()) return *log;
    theLog.store(new TLogFile(), std::memory_order_release);
    // A child of fork() must not write the parent's collected lines a second
    // time: they are written before the fork.
    static const bool forkHandler = [] {
      pthread_atfork([] { if (TLogFile* log = LogFile()) log->Flush(); }, nullptr, nullptr);
      return true;
    }();
    (void)forkHandler;
  }
  LogUnitInit("syslog (Done)");
  return *LogFile();
}

void ReleaseLogFile() {
  std::lock_guard<std::mutex> guard(lifetimeLock);
  std::unique_ptr<TLogFile> log(theLog.exchange(nullptr));
}

// --- free functions ----------------------------------------------------------

void LogLevel(uint32_t level, std::string_view source, std::string_view text) {
  TLogFile* log = LogFile();
  if (log && log->Wants(level)) log->Log(level, source, text);
}

void LogLevelObj(uint32_t level, const TObject* obj, std::string_view text) {
  TLogFile* log = LogFile();
  if (log && log->Wants(level)) log->Log(level, ObjectTag(obj), text);
}

void LogDetail(std::string_view source, std::string_view text) { LogLevel(llDetail, source, text); }
void LogInfo(std::string_view source, std::string_view text) { LogLevel(llInfo, source, text); }
void LogError(std::string_view source, std::string_view text) { LogLevel(llError, source, text); }
void LogWarn(std::string_view source, std::string_view text) { LogLevel(llWarn, source, text); }
void LogAssert(std::string_view source, std::string_view text) {
  LogLevel(llAssert, source, text);
}
void LogDetailObj(const TObject* obj, std::string_view text) { LogLevelObj(llDetail, obj, text); }
void LogErrorObj(const TObject* obj, std::string_view text) { LogLevelObj(llError, obj, text); }
void LogWarnObj(const TObject* obj, std::string_view text) { LogLevelObj(llWarn, obj, text); }
void LogInfoObj(const TObject* obj, std::string_view text) { LogLevelObj(llInfo, obj, text); }

void LogEnter(std::string_view name) {
  TLogFile* log = LogFile();
  if (!log) return;
  if (log->Wants(llDetail)) log->Log(llDetail, "", "<Enter " + std::string(name) + ">");
  log->ChangeIndentation(2);
}

void LogLeave(std::string_view name) {
  TLogFile* log = LogFile();
  if (!log) return;
  log->ChangeIndentation(-2);
  if (log->Wants(llDetail))
    log->Log(llDetail, "", name.empty() ? std::string("<Leave>") : "<Leave " + std::string(name) + ">");
}

void LogEnterObj(const TObject* obj, std::string_view name) {
  TLogFile* log = LogFile();
  if (!log) return;
  if (!log->Wants(llDetail)) {
    LogEnter(name);  // keeps the indentation without building the tag
    return;
  }
  LogEnter(ObjectTag(obj) + ":" + std::string(name));
}

void LogLeaveObj(const TObject* obj, std::string_view name) {
  TLogFile* log = LogFile();
  if (!log) return;
  if (!log->Wants(llDetail)) {
    LogLeave(name);
    return;
  }
  LogLeave(ObjectTag(obj) + ":" + std::string(name));
}

void LogUnitInit(std::string_view unitName) {
  LogLevel(llAlways, "runtime-init", "Unit-initialization : " + std::string(unitName));
}

std::string ObjectTag(const TObject* obj) {
  if (!obj) return "[NIL]";
  if (const auto* component = dynamic_cast<const TComponent*>(obj))
    return Bracketed(obj->ClassName() + ":" + component->Name);
  return Bracketed(obj->ClassName());
}

void TerminateProgram(int exitCode, const std::string& reason) {
  LogError("", "Terminating program with ExitCode " + std::to_string(exitCode) +
                   " Reason: " + reason);
  std::exit(exitCode);
}

void SetupApplicationLog(const std::string& programName) {
  TLogFile* log = LogFile();
  if (!log) return;
  const std::string base = GetSpecialFolder(fsAllUsers, fkAppData, "", true);
  if (base.empty()) return;
  const std::string folder = IncludeTrailingPathDelimiter(base) + programName;
  if (!DirectoryExists(folder) && !ForceDirectories(folder)) return;
  log->SetActive(false);
  const std::string fileName = folder + "/" + programName + ".log";
  log->SetFileName(fileName);
  log->SetAppend(FileSizeOf(fileName) < kAppendLimit);
  log->SetLevel(llDetail);
  log->SetActive(true);
}

std::string CopyLogToDesktop() {
  TLogFile* log = LogFile();
  if (!log) return std::string();
  const std::string target = GetSpecialFolder(fsCurrentUser, fkDesktop, "", true) + "harnex_" +
                             FormatDateTime("yyyy_mm_dd_hh_nn_ss_zzz") + ".log";
  bool copied = false;
  if (log->Active()) {
    log->SetActive(false);
    copied = CopyFileTo(log->FileName(), target, false);
    // The file already holds this run's lines: re-opening must not empty it.
    log->SetAppend(true);
    log->SetActive(true);
  } else {
    // Written straight from the pending lines, which stay for the real log file.
    const std::vector<std::string> lines = log->PendingLines();
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd >= 0) {
      copied = true;
      int err = 0;
      for (const std::string& line : lines) copied = copied && WriteAll(fd, line, err);
      copied = (::close(fd) == 0) && copied;
    }
  }
  if (!copied) {
    LogError(kLogSource, "Protokolldatei kann nicht kopiert werden nach: " + target);
    return std::string();
  }
  return target;
}

}  // namespace hnx
