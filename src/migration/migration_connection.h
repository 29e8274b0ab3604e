// The settings connection as the migration program uses it: the shared
// SQLite connection with German message texts and with misuse of the
// transaction flag of GetNextID treated as a programming error.
#pragma once

#include <stdexcept>
#include <string>

#include "settings/db_sqliteconnection.h"

namespace hnx::migration {

// A check of the program's own consistency failed (the toolkit's assertion failure).
class EAssertionFailed : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class TMigrationConnection : public TDBSQLiteConnection {
 public:
  // Asking for an own transaction while one is open, or for none while none
  // is open, logs the error line of the shared connection and then raises
  // EAssertionFailed.
  int GetNextID(const std::string& table, int count, bool ownTransaction) override;
};

// Registers the connection's messages of unit 120 with their German texts for
// TMigrationConnection (once; later calls do nothing). Call before the error
// system is switched to the migration variant.
void RegisterMigrationMessages();

}  // namespace hnx::migration
