/*
 * Runs the migration program around one conversion. It finds and creates the data directory,
 * self-checks the number and text helpers at start-up, updates the file mask in hnx.ini and builds
 * the summary text. RunUnattended ties these together: it reads the settings, sends the error
 * system's messages to the error stream, converts, prints the summary and maps each caught
 * exception kind to an exit code. It then saves the settings and puts back the previous display
 * handler. InitMigrationProgram must come first; its guard turns every later call into a no-op.
 */
#include "migration/migration_program.h"

#include <cmath>
#include <ostream>
#include <stdexcept>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_inifile.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "migration/migration_connection.h"
#include "platform/os_registry.h"
#include "platform/os_syspath.h"

namespace hnx::migration {

namespace {

constexpr const char* kSource = "hnx_sqlite_migration";

// Logs an assertion and raises EAssertionFailed naming the check when ok is false;
// InitMigrationProgram does not catch it, so a failed check ends start-up.
void Expect(bool ok, const std::string& what) {
  if (ok) return;
  LogAssert(kSource, "Selbsttest: " + what);
  throw EAssertionFailed("Selbsttest fehlgeschlagen: " + what);
}

// The tolerance is relative to b, but absolute for |b| below 1: Same(0, 1e-13) holds because
// max(1, 0) = 1 makes the limit 1e-12.
bool Same(double a, double b) {
  return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b));
}

}  // namespace

const char* const kAlreadyMigratedText =
    "Die Tabellen der Datenbank enthalten bereits Einstellungen. Die alten Daten wurden schon \xFC"
    "bernommen; es wurde nichts kopiert.";

const char* const kNothingCopiedText =
    "Es wurde nichts \xFC"
    "bernommen.";

std::string MigrationDataDirectory() {
  const auto fromRegistry =
      ReadRegistryValue("Software\\hnx\\hnx", "databasepath", "HNX_DATABASEPATH");
  // The registry value is used only when it is present and non-empty; an empty value falls back to
  // "hnx" in the common documents folder.
  const std::string dir =
      fromRegistry && !fromRegistry->empty()
          ? IncludeTrailingPathDelimiter(*fromRegistry)
          : IncludeTrailingPathDelimiter(
                GetSpecialFolder(fsAllUsers, fkDocuments, std::string(), false) + "hnx");
  ForceDirectories(dir);
  return dir;
}

// Each row pairs an input with the value the helper must return; the cases cover mixed separators,
// thousands groups, a trailing minus that still yields 3.25, and non-numeric text giving 0.
void CheckNumberAndTextHelpers() {
  const struct {
    const char* text;
    double expected;
  } floats[] = {{"a5..46", 5.46},
                {"5.,46", 5.46},
                {"5.46", 5.46},
                {"5,47", 5.47},
                {"174,523.20", 174523.2},
                {"174.555,20", 174555.2},
                {"-3,25", -3.25},
                {"3,25-", 3.25},
                {"7", 7},
                {"", 0},
                {"abc", 0}};
  for (const auto& c : floats)
    Expect(Same(HnxStrToFloat(c.text), c.expected),
           std::string("HnxStrToFloat(\"") + c.text + "\")");
  // Round trip: the text FloatToStr produces must read back as -5.19.
  Expect(Same(HnxStrToFloat(FloatToStr(-5.19)), -5.19), "HnxStrToFloat(FloatToStr(-5.19))");
  // A 256-character input must raise; the check fails if HnxStrToFloat returns normally.
  bool raised = false;
  try {
    HnxStrToFloat(std::string(256, '1'));
  } catch (const std::exception&) {
    raised = true;
  }
  Expect(raised, "HnxStrToFloat mit 256 Zeichen");
  const struct {
    const char* text;
    double expected;
  } numbers[] = {{"8,01 mm", 8.01},   {"mm 8,01 mm", 8.01}, {"mm 8,01mm", 8.01},
                 {"mm8,01 mm", 8.01}, {"mm mm", 0},         {"8,mm 00 mm", 8}};
  for (const auto& c : numbers)
    Expect(Same(NumberFromText(c.text), c.expected),
           std::string("NumberFromText(\"") + c.text + "\")");
  Expect(ReplaceSonderzeichen("\xC4"
                              "12\xE4"
                              "34\xDC\xF6"
                              "56?\xDF"
                              "0") == "Ae12ae34Ueoe56?ss0",
         "ReplaceSonderzeichen");
  // DeletChars drops every occurrence of each character in the first argument, so an input made
  // only of them gives empty text.
  Expect(DeletChars(" =", "1 234=") == "1234", "DeletChars(\"1 234=\")");
  Expect(DeletChars(" =", " 1= 234=") == "1234", "DeletChars(\" 1= 234=\")");
  Expect(DeletChars(" =", "=").empty(), "DeletChars(\"=\")");
}

void InitMigrationProgram() {
  // done is set before the self-check, so a second call after a failed check returns without
  // checking again.
  static bool done = false;
  if (done) return;
  RegisterMigrationMessages();
  ErrorSystem().MigrationVariant = true;
  done = true;
  CheckNumberAndTextHelpers();
}

// Matches in the upper-cased copy but copies from mask, which needs both to have the same length;
// text outside the matches keeps its case. "Data (*.xls;*.xlsx)" becomes "Data
// (*.xls;*.xlsm;*.xlsx)".
std::string UpdatedFileMask(const std::string& mask) {
  const std::string upper = UpperCase(mask);
  const std::string old = "*.XLS;*.XLSX";
  if (upper.find(old) == std::string::npos || upper.find("*.XLSM") != std::string::npos)
    return mask;
  std::string result;
  size_t from = 0;
  // from marks the end of the previous match; each pass appends the text between matches plus the
  // new pattern, and the tail after the last match is added on return.
  for (size_t pos = upper.find(old); pos != std::string::npos; pos = upper.find(old, from)) {
    result += mask.substr(from, pos - from) + "*.xls;*.xlsm;*.xlsx";
    from = pos + old.size();
  }
  return result + mask.substr(from);
}

TMigrationSetup::TMigrationSetup(const std::string& dataDirectory)
    : fileName_(IncludeTrailingPathDelimiter(dataDirectory) + "hnx.ini") {
  try {
    const TIniFile ini(fileName_);
    // Without the key, defaultFileMask_ stays empty and changed_ false, so Save writes nothing; a
    // read error is only logged.
    if (!ini.ValueExists("Enhanced", "DefaultFileMask")) return;
    const std::string read = ini.ReadString("Enhanced", "DefaultFileMask", std::string());
    defaultFileMask_ = UpdatedFileMask(read);
    // changed_ is true only when UpdatedFileMask altered the value, so Save leaves a current file
    // untouched.
    changed_ = defaultFileMask_ != read;
  } catch (const std::exception& e) {
    LogError(kSource,
             std::string("Error on loading initialization file!\r") + fileName_ + ": " + e.what());
  }
}

void TMigrationSetup::Save() {
  if (!changed_) return;
  try {
    TIniFile ini(fileName_);
    ini.WriteString("Enhanced", "DefaultFileMask", defaultFileMask_);
    ini.UpdateFile();
    // Cleared only after the file was written, so after a failed save a later Save tries again.
    changed_ = false;
  } catch (const std::exception& e) {
    LogError(kSource, fileName_ + " nicht gespeichert: " + e.what());
  }
}

std::string SummaryText(const TMigrationResult& result) {
  if (result.AlreadyMigrated) return kAlreadyMigratedText;
  std::string text =
      "Alte Daten \xFC"
      "bernommen:";
  // The first entry is preceded by a space, the others by a comma: pairs (a, 3) and (b, 0) append
  // " a 3, b 0".
  for (size_t i = 0; i < result.RowsPerTable.size(); ++i)
    text += (i ? ", " : " ") + result.RowsPerTable[i].first + " " +
            std::to_string(result.RowsPerTable[i].second);
  if (result.ReplacedFirstStartMachine)
    text += " (statt der Maschine \"Standard\" des ersten Programmstarts)";
  return text;
}

int RunUnattended(std::ostream& out, std::ostream& err) {
  const std::string dataDirectory = MigrationDataDirectory();
  TMigrationSetup setup(dataDirectory);
  THnxErrorSystem& es = ErrorSystem();
  // The previous handler is kept and restored after the run, including after each caught
  // exception.
  const auto savedDisplay = es.OnDisplay;
  // A confirmation is answered No and every other level Ok, so no message waits for input.
  es.OnDisplay = [&err](const std::string& text, THnxMessageLevel level) {
    err << Cp1252ToUtf8(text) << '\n';
    return level == mlConfirmation ? mrNo : mrOk;
  };
  int code = kExitOk;
  try {
    TAppDatabaseConverter converter(dataDirectory);
    const TMigrationResult result = converter.ConvertAll();
    (result.AlreadyMigrated ? err : out) << Cp1252ToUtf8(SummaryText(result)) << '\n';
  } catch (const EMigrationTerminate& e) {
    // A terminating error brings its own exit code; caption and text go to err, the reason to the
    // log.
    err << Cp1252ToUtf8(e.Caption()) << ": " << Cp1252ToUtf8(e.what()) << '\n';
    LogError(kSource, e.Reason());
    code = e.ExitCode();
  } catch (const SilentAbort&) {
    // A silent abort prints nothing here and maps to kExitRunFailed like any other std::exception.
    code = kExitRunFailed;
  } catch (const std::exception& e) {
    err << Cp1252ToUtf8(e.what()) << '\n';
    code = kExitRunFailed;
  }
  // Saved whatever the outcome, so the file-mask update is kept even when the conversion failed or
  // had already been done.
  setup.Save();
  es.OnDisplay = savedDisplay;
  return code;
}

}  // namespace hnx::migration
