// hnx_sqlite_migration: copies the settings files of older versions into the
// settings database. "-start" (exactly so) runs unattended without a window;
// exit codes in migration/migration_program.h.
#include <cstring>
#include <iostream>

#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "migration/migration_connection.h"
#include "migration/migration_program.h"
#ifdef HNX_HAVE_GUI
#include "gui/migration_form.h"
#endif

int main(int argc, char** argv) {
  using namespace hnx::migration;
  // The log is never opened here: its lines stay in memory.
  hnx::CreateLogFile();
  try {
    InitMigrationProgram();
  } catch (const EAssertionFailed& e) {
    std::cerr << hnx::Cp1252ToUtf8(e.what()) << '\n';
    return kExitSelfCheck;
  }
  if (argc > 1 && std::strcmp(argv[1], "-start") == 0) return RunUnattended(std::cout, std::cerr);
#ifdef HNX_HAVE_GUI
  if (!hnx::DisplayAvailable()) {
    std::cerr << "hnx_sqlite_migration: no display for the window; \"-start\" runs the migration "
                 "without it.\n";
    return kExitNoWindow;
  }
  return hnx::RunMigrationWindow(argc, argv);
#else
  std::cerr << "hnx_sqlite_migration: built without its window; \"-start\" runs the migration "
               "without it.\n";
  return kExitNoWindow;
#endif
}
