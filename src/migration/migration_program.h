// What the migration program does around one run: where its data directory
// is, the start-up self-check, the update of the settings file, the texts it
// shows, and the unattended run with its exit codes. The windowed program
// (src/gui) and the entry point (src/app) build on these.
#pragma once

#include <iosfwd>
#include <string>

#include "migration/app_databaseconverter.h"

namespace hnx::migration {

// Exit codes of hnx_sqlite_migration (the shell sees the low 8 bits: -1
// arrives as 255, -2 as 254).
enum TMigrationExitCode {
  kExitOk = 0,             // copied, or nothing to copy because the tables already hold rows
  kExitRunFailed = 1,      // preparing or copying failed; the database holds nothing of the run
  kExitNoWindow = 2,       // the window can not be shown (no display, or built without it)
  kExitSelfCheck = 3,      // the start-up self-check failed
  kExitConnection = -1,    // the database could not be opened
  kExitDatabasePath = -2,  // the database file could not be had at its path
};

// The data directory with a trailing "/": the registry value "databasepath"
// of "Software\hnx\hnx" (HNX_DATABASEPATH), else "hnx" in the common
// documents folder. Created when missing.
std::string MigrationDataDirectory();

// Checks the number readers and text helpers against their documented
// examples; raises EAssertionFailed naming the first that differs.
void CheckNumberAndTextHelpers();

// Once per process, before anything else: the German messages of the
// connection, the error system's migration variant, the self-check.
void InitMigrationProgram();

// The settings file hnx.ini of the data directory: read at start, written
// back at the end. An old file mask "*.xls;*.xlsx" without "*.xlsm" becomes
// "*.xls;*.xlsm;*.xlsx"; every other value is written as it was read, so
// only that key changes.
class TMigrationSetup {
 public:
  explicit TMigrationSetup(const std::string& dataDirectory);
  const std::string& DefaultFileMask() const { return defaultFileMask_; }
  // Writes the file when a value changed; a failure is logged.
  void Save();

 private:
  std::string fileName_;
  std::string defaultFileMask_;
  bool changed_ = false;
};

// The mask with every "*.xls;*.xlsx" (ignoring case) replaced by
// "*.xls;*.xlsm;*.xlsx" when it lacks "*.xlsm"; otherwise unchanged.
std::string UpdatedFileMask(const std::string& mask);

// Texts the program shows (Windows-1252).
extern const char* const kAlreadyMigratedText;
// After a run that stopped on a message: nothing of it is in the database.
extern const char* const kNothingCopiedText;
std::string SummaryText(const TMigrationResult& result);

// The unattended run ("-start"): no window; messages go to err, the summary
// to out (both UTF-8). Answers the exit code.
int RunUnattended(std::ostream& out, std::ostream& err);

}  // namespace hnx::migration
