// The built program hnx_sqlite_migration, run as a user or a script would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_inifile.h"
#include "foundation/hnx_stringutils.h"
#include "migration/migration_program.h"
#include "migration_test_util.h"

namespace hnx {
namespace {

using test::MigrationDir;
using test::ReadFile;

struct TRun {
  // Stays -1000 when the program did not end through exit, for instance when a signal ended it.
  int exitCode = -1000;  // as the shell sees it
  std::string out;
  std::string err;
};

// Runs the program without a display, the data directory given by the
// environment; the output goes through files in the data directory's parent.
TRun RunProgram(const std::string& dataDir, const std::string& argument) {
  test::TempDir outputs;
  // The program is taken from the build directory, not found through PATH.
  const std::string program = ::hnx::test::BinaryDir() + "/src/app/hnx_sqlite_migration";
  // The display variables are removed so no window can open. Paths are put in single quotes but
  // the argument is not, so an empty argument passes nothing.
  const std::string command =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HNX_DATABASEPATH='" + dataDir + "' '" +
      program + "' " + argument + " > '" + outputs / "out" + "' 2> '" + outputs / "err" + "'";
  const int status = std::system(command.c_str());
  TRun run;
  // Only a normal exit sets the code, which the shell sees as 0 to 255.
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  run.out = ReadFile(outputs / "out");
  run.err = ReadFile(outputs / "err");
  return run;
}

TEST(MigrationProgram, StartRunsUnattendedOnceAndTheSecondRunSaysSo) {
  MigrationDir dir;
  dir.PutAll();
  // The ini has CRLF lines and an uppercase *.XLS in the mask. The run must rewrite the mask while
  // keeping the other keys.
  test::WriteFile(dir.Path("hnx.ini"),
                  "[harnex]\r\nLanguageID=2057\r\n[Enhanced]\r\nDefaultFileMask=Excel "
                  "(*.xls;*.xlsx)|*.XLS;*.xlsx|"
                  "Alle Dateien|*.*\r\nAllowCommaFName=1\r\n");
  const TRun first = RunProgram(dir.Dir(), "-start");
  EXPECT_EQ(first.exitCode, 0) << first.err;
  // The summary line is UTF-8 and counts rows per table, including nested tables such as
  // columnmappings.
  EXPECT_EQ(first.out,
            "Alte Daten \xC3\xBC"
            "bernommen: machines 2, convertschemes 2, columnmappings 4, prtoptions 1, "
            "fontsettings 2, crimpcontacts 3\n");
  EXPECT_EQ(test::CountRows(dir.Dir(), "machines"), 2);
  const TIniFile ini(dir.Path("hnx.ini"));
  EXPECT_EQ(ini.ReadString("Enhanced", "DefaultFileMask", ""),
            "Excel (*.xls;*.xlsm;*.xlsx)|*.xls;*.xlsm;*.xlsx|Alle Dateien|*.*");
  EXPECT_EQ(ini.ReadString("harnex", "LanguageID", ""), "2057");
  EXPECT_EQ(ini.ReadString("Enhanced", "AllowCommaFName", ""), "1");

  // The second run must report on stderr that the data were already migrated and leave every table
  // as the first run left it.
  const std::string before = test::DumpDatabase(dir.Dir());
  const TRun second = RunProgram(dir.Dir(), "-start");
  EXPECT_EQ(second.exitCode, 0);
  // The text is stored in single-byte form and compared after conversion to UTF-8.
  EXPECT_NE(second.err.find(Cp1252ToUtf8(migration::kAlreadyMigratedText)), std::string::npos)
      << second.err;
  EXPECT_EQ(test::DumpDatabase(dir.Dir()), before);
}

TEST(MigrationProgram, ArgumentInCapitalsDoesNotStartTheUnattendedMode) {
  MigrationDir dir;
  dir.PutAll();
  // Only the exact lowercase -start runs unattended; the other spellings and no argument try to
  // open the window.
  for (const char* argument : {"-START", "-Start", "start", ""}) {
    const TRun run = RunProgram(dir.Dir(), argument);
    // Without a display the window can not open, and nothing else runs.
    EXPECT_EQ(run.exitCode, migration::kExitNoWindow) << argument;
    EXPECT_NE(run.err.find("\"-start\""), std::string::npos) << run.err;
    EXPECT_FALSE(FileIsPresent(dir.Path("hnx.sqb"))) << argument;
  }
}

TEST(MigrationProgram, ExitCodesOfFailures) {
  // Preparing the tables fails: reported, nothing kept.
  MigrationDir dir;
  dir.PutAll();
  // The database refuses the tables, so the run fails and the database dump must match the one
  // taken before.
  test::CreateDatabaseThatRefusesTheTables(dir.Dir());
  const std::string before = test::DumpDatabase(dir.Dir());
  const TRun prepare = RunProgram(dir.Dir(), "-start");
  EXPECT_EQ(prepare.exitCode, migration::kExitRunFailed);
  EXPECT_NE(prepare.err.find("Die Tabellen der Datenbank konnten nicht angelegt werden"),
            std::string::npos)
      << prepare.err;
  EXPECT_EQ(test::DumpDatabase(dir.Dir()), before);

  // A data directory that can not exist: -2 arrives as 254.
  const TRun path = RunProgram(dir.Path("machines.xml") + "/sub", "-start");
  EXPECT_EQ(path.exitCode, 254);
  EXPECT_NE(path.err.find("Fataler Fehler: Ung\xC3\xBCltiger Pfad zur SQLite Datenbank!"),
            std::string::npos)
      << path.err;
}

}  // namespace
}  // namespace hnx
