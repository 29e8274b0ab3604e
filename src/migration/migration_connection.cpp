/*
 * Adds the migration's checks and message texts to the shared SQLite settings connection.
 * GetNextID rejects a transaction flag that contradicts the current transaction state before it
 * hands the request to the base class. RegisterMigrationMessages stores this connection's own
 * message texts in the error system, keyed to TMigrationConnection, and a static flag makes a
 * second call do nothing.
 */
#include "migration/migration_connection.h"

#include "foundation/hnx_errorsystem.h"

namespace hnx::migration {

int TMigrationConnection::GetNextID(const std::string& table, int count, bool ownTransaction) {
  // ownTransaction must be the opposite of InTransaction(): true only with no transaction open,
  // false only inside one. For example, false with no open transaction matches here and fails.
  if (ownTransaction == InTransaction()) {
    // The base check logs its error line first; the throw below follows in every case.
    CheckTransactionState("TDBServerConnection.GetNextID", ownTransaction);
    throw EAssertionFailed(std::string("TDBServerConnection.GetNextID: ") +
                           (ownTransaction ? "TransAct=True & InTransaction"
                                           : "TransAct=False & InTransaction = False"));
  }
  // Only a consistent request reaches the base allocator, with its flag unchanged.
  return TDBSQLiteConnection::GetNextID(table, count, ownTransaction);
}

void RegisterMigrationMessages() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Entries registered later come first in the lookup, and only a migration
  // connection matches them: the main program's texts stay for its own.
  THnxErrorSystem& es = ErrorSystem();
  const TClassRef owner = ClassRef<TMigrationConnection>();
  // Messages 1 and 2 share this one text.
  const char* const sequence = "F\xFCr Tabelle %s kann keine neue Sequenznummer erzeugt werden!";
  es.RegisterMessage(120, 1, owner, sequence, mlError);
  es.RegisterMessage(120, 2, owner, sequence, mlError);
  es.RegisterMessage(
      120, 5, owner,
      "Fehler beim Aktualisieren der Datenbank-Strukturinfo. Das Programm wird beendet\r\n\r\n%s",
      mlError);
  es.RegisterMessage(120, 6, owner, "Achtung! Update der Datenbank hat nicht geklappt!", mlError);
  es.RegisterMessage(
      120, 7, owner,
      "GetCountSternchen hat falsche Anzahl S\xE4tze (%d) oder Felder (%d)  bekommen", mlError);
  es.RegisterMessage(120, 8, owner,
                     "\"Rollback\" bei verschachtelten Transaktionen nicht m\xF6glich!", mlError);
  es.RegisterMessage(120, 9, owner,
                     "FATAL PROGRAMMING ERROR! Database already \"connected\" in Designer!",
                     mlError);
}

}  // namespace hnx::migration
