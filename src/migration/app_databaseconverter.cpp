/*
 * Copies old XML settings files into the SQLite database. Connect opens the database file,
 * creating it if absent. PrepareTables creates missing tables, and CopyAllData loads each old file
 * into its module and inserts its rows, unless the tables already hold data. ConvertAll runs both
 * inside one transaction and commits once. On any failure, Abandon rolls back and deletes a
 * database file this run created. TStepTransaction lets each step own a transaction when it runs
 * alone and join the caller's otherwise.
 */
#include "migration/app_databaseconverter.h"

#include <unistd.h>

#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "migration/migration_connection.h"
#include "migration/migration_modules.h"
#include "settings/db_tabledefs.h"

namespace hnx::migration {

namespace {

constexpr const char* kSource = "TAppDatabaseConverter";

// The tables a run fills; rows in any of them mean the settings were copied before.
const char* const kFilledTables[] = {"machines",   "convertschemes", "columnmappings",
                                     "prtoptions", "fontsettings",   "crimpcontacts"};

// Opens a transaction of its own only when the caller holds none, so the
// steps can run alone or inside the one transaction of a whole run.
class TStepTransaction {
 public:
  // Owns a transaction only if none was open when it was created.
  explicit TStepTransaction(TDBSQLiteConnection& connection) : connection_(connection) {
    own_ = !connection_.InTransaction();
    if (own_) connection_.StartTransaction();
  }
  // Rolls back only its own uncommitted transaction, which happens when an exception leaves the
  // step. Errors are logged because a destructor must not throw.
  ~TStepTransaction() {
    if (!own_ || done_) return;
    try {
      connection_.RollBack();
    } catch (const std::exception& e) {
      LogError(kSource, e.what());
    }
  }
  TStepTransaction(const TStepTransaction&) = delete;
  TStepTransaction& operator=(const TStepTransaction&) = delete;
  // done_ is set even without ownership, so the destructor never touches a caller's transaction.
  void Commit() {
    done_ = true;
    if (own_) connection_.Commit();
  }

 private:
  TDBSQLiteConnection& connection_;
  bool own_ = false;
  bool done_ = false;
};

}  // namespace

// The trailing delimiter lets file names be appended directly, as in dataDirectory_ +
// "machines.xml".
TAppDatabaseConverter::TAppDatabaseConverter(std::string dataDirectory)
    : dataDirectory_(IncludeTrailingPathDelimiter(dataDirectory)) {}

// The modules are released first, before member destruction releases the connection they were
// built on.
TAppDatabaseConverter::~TAppDatabaseConverter() {
  machines_.reset();
  schemes_.reset();
  fonts_.reset();
  contacts_.reset();
}

void TAppDatabaseConverter::Connect() {
  // Repeated calls reuse the open connection.
  if (connection_) return;
  const std::string path = DatabasePath();
  LogLevel(llAlways, kSource, "Datenbankverbindung: " + path);
  const std::string invalidPath = "Ung\xFCltiger Pfad zur SQLite Datenbank!";
  // Here no installer provides the file, and the main program does not create
  // one while old settings files wait for this program: a missing file is created.
  const bool create = !FileIsPresent(path);
  // The directory must exist before a new file can be made; failure ends the run with code -2.
  if (create) {
    if (!ForceDirectories(dataDirectory_))
      throw EMigrationTerminate(-2, invalidPath + "\r\n\r\n" + path, "Fataler Fehler",
                                "DatabasePath invalid");
    LogLevel(llAlways, kSource, "Keine Datenbank vorhanden, sie wird angelegt: " + path);
  }
  LogDetail(kSource, "Erzeuge Datenbankverbindung zu SQLite Datenbank!");
  auto connection = std::make_unique<TMigrationConnection>();
  connection->SetDirectory(dataDirectory_);
  connection->SetDatabaseName(kDatabaseFileName);
  // The file is created only in the case decided above; an existing database is just opened.
  connection->SetCreateIfMissing(create);
  try {
    connection->SetConnected(true);
  } catch (const std::exception& e) {
    connection.reset();
    // A file this call created is deleted again, so a failed connect leaves no empty database. The
    // code is -2 for a new file and -1 for an existing one.
    if (create) {
      unlink(path.c_str());
      throw EMigrationTerminate(-2, invalidPath + "\r\n\r\n" + e.what(), "Fataler Fehler",
                                "DatabasePath invalid");
    }
    throw EMigrationTerminate(
        -1, e.what(), "Fehler beim Erzeugen der SQLite Verbindung",
        std::string("Fehler beim Erzeugen der SQLite-Komponenten ") + e.what());
  }
  // Cleared once connected, so a later reconnect of this connection never creates a file.
  connection->SetCreateIfMissing(false);
  connection_ = std::move(connection);
  // Remembered so Abandon knows whether to delete the file.
  createdDatabase_ = create;
}

void TAppDatabaseConverter::CreateSQLTable(TDBAbstractCDS& module, const std::string& table) {
  // A table without definition is a programming error and throws before any SQL runs.
  const TTableDef* def = FindTableDef(table);
  if (!def) throw std::logic_error("CreateSQLTable: keine Tabellendefinition f\xFCr " + table);
  CheckLayout(module.Layout(), *def);
  const std::string script = MigrationCreateScript(*def);
  // The table and each nested child table, fields of kind cfNested, get structure version 1000
  // before the script creates them.
  connection_->SetTableStructureVersion(table, 1000);
  for (const TCDSField& field : module.Layout())
    if (field.Kind == cfNested) connection_->SetTableStructureVersion(TableNameOf(field), 1000);
  // The script is written as <table>.sql in the data directory before it is executed.
  SaveScriptFile(dataDirectory_, table + ".sql", script);
  connection_->ExecSQL(script);
}

void TAppDatabaseConverter::PrepareTables() {
  Connect();
  LogDetail(kSource,
            "Datenbankstruktur wird gepr\xFC"
            "ft");
  TStepTransaction transaction(*connection_);
  connection_->EnsureSequenceTable();
  // Only missing tables are created; existing ones keep their structure.
  auto prepare = [&](std::unique_ptr<TDBAbstractCDS> module) {
    const std::string table = TableNameOf(*module);
    if (!connection_->CheckTableExists(table)) CreateSQLTable(*module, table);
  };
  prepare(std::make_unique<TDBMachines>(*connection_));
  prepare(std::make_unique<TDBFontSettings>(*connection_));
  prepare(std::make_unique<Tcontactsmodule>(*connection_));
  prepare(std::make_unique<TDBConvertSchemes>(*connection_));
  transaction.Commit();
}

// True as soon as any existing filled table has a row; missing tables count as empty.
bool TAppDatabaseConverter::TablesHoldRows() {
  for (const char* table : kFilledTables)
    if (connection_->CheckTableExists(table) &&
        connection_->GetCountSternchen(std::string("select count(*) from ") + table) > 0)
      return true;
  return false;
}

// True only if every other filled table is empty, and machines exists and holds exactly one row
// named "Standard", literally or translated.
bool TAppDatabaseConverter::HoldsOnlyFirstStartMachine() {
  for (const char* table : kFilledTables) {
    if (std::string(table) == "machines" || !connection_->CheckTableExists(table)) continue;
    if (connection_->GetCountSternchen(std::string("select count(*) from ") + table) > 0)
      return false;
  }
  if (!connection_->CheckTableExists("machines")) return false;
  auto query = connection_->CreateQuery("select MachineName from machines");
  query->Open();
  if (query->RecordCount() != 1) return false;
  const std::string name = Trim(ValueToText(query->Value(0)));
  return name == "Standard" || name == Translate("Standard");
}

TMigrationResult TAppDatabaseConverter::CopyAllData() {
  ForceDirectories(dataDirectory_);
  Connect();
  TStepTransaction transaction(*connection_);
  TMigrationResult result;
  // Checked before TablesHoldRows, whose check the lone default machine would otherwise pass, so
  // the copy would be skipped.
  if (HoldsOnlyFirstStartMachine()) {
    // The main program ran before this program: its default machine makes
    // way for the machines of the old files.
    LogWarn(kSource, "Nur die Maschine des ersten Programmstarts vorhanden, sie wird ersetzt");
    connection_->ExecSQL("delete from machines");
    result.ReplacedFirstStartMachine = true;
  } else if (TablesHoldRows()) {
    LogWarn(kSource, "Die Tabellen enthalten bereits Daten, es wird nichts kopiert");
    result.AlreadyMigrated = true;
    // Committed even though nothing changed, so the step's own transaction ends without a
    // rollback.
    transaction.Commit();
    return result;
  }
  // The modules are created once and reused by later calls.
  if (!machines_) {
    machines_ = std::make_unique<TDBMachines>(*connection_);
    schemes_ = std::make_unique<TDBConvertSchemes>(*connection_);
    fonts_ = std::make_unique<TDBFontSettings>(*connection_);
    contacts_ = std::make_unique<Tcontactsmodule>(*connection_);
  }
  struct TStep {
    TDBAbstractCDS* module;
    const char* word;  // the old file's name and the table's name in the error text
  };
  // The order decides which old files are read first. "crimpcontact" names the XML file, while the
  // rows go to the module's own table.
  const TStep steps[] = {{machines_.get(), "machines"},
                         {schemes_.get(), "convertschemes"},
                         {fonts_.get(), "fontsettings"},
                         {contacts_.get(), "crimpcontact"}};
  std::string failed;
  std::string details;
  for (const TStep& step : steps) {
    // A database that rolled the transaction back by itself takes no more rows.
    if (!failed.empty() && !connection_->SQLiteInTransaction()) {
      failed += std::string(step.word) + " ";
      continue;
    }
    TDBAbstractCDS& module = *step.module;
    module.ScriptDirectory = dataDirectory_;
    const std::string table = TableNameOf(module);
    try {
      module.LoadFromXmlFile(dataDirectory_ + step.word + ".xml");
      module.InsertAll(table);
      result.RowsPerTable.emplace_back(table, module.RecordSet().RecordCount());
      // The schemes module also reports the rows its child tables got: child 0 for columnmappings,
      // child 1 for prtoptions.
      if (&module == schemes_.get()) {
        result.RowsPerTable.emplace_back("columnmappings", schemes_->ChildRowsInserted(0));
        result.RowsPerTable.emplace_back("prtoptions", schemes_->ChildRowsInserted(1));
      }
    } catch (const SilentAbort&) {
      // A silent abort only names the step; no log line or detail text is added.
      failed += std::string(step.word) + " ";
    } catch (const std::exception& e) {
      LogError(kSource, std::string(step.word) + ": " + e.what());
      failed += std::string(step.word) + " ";
      details += std::string("\r\n") + step.word + ": " + e.what();
    }
  }
  // All steps run before this throw, so one message names every failed file. The step transaction
  // then rolls back if it is its own.
  if (!failed.empty())
    throw std::runtime_error(
        "Fehler, Datenbank \xF6"
        "ffnen: " +
        failed + ", mtError, [mbOK], 0" + details);
  // Tables a first start of the main program created already have the
  // columns of later structures: the copied rows get their values there.
  for (const char* table : {"machines", "convertschemes", "fontsettings", "crimpcontacts"})
    FillAddedColumns(*connection_, table);
  transaction.Commit();
  return result;
}

// Rolls back whatever transaction is open and, if this converter created the database file,
// deletes it. Rollback errors are logged so the caller's exception stays the one that propagates.
void TAppDatabaseConverter::Abandon() {
  if (!connection_) return;
  if (connection_->InTransaction()) {
    try {
      connection_->RollBack();
    } catch (const std::exception& e) {
      LogError(kSource, std::string("RollBack: ") + e.what());
    }
  }
  if (createdDatabase_) {
    // The modules use the connection: they go first.
    machines_.reset();
    schemes_.reset();
    fonts_.reset();
    contacts_.reset();
    connection_.reset();
    unlink(DatabasePath().c_str());
    createdDatabase_ = false;
    LogLevel(llAlways, kSource, "Angelegte Datenbank wieder entfernt: " + DatabasePath());
  }
}

// Opens the outer transaction itself, so the TStepTransaction objects in PrepareTables and
// CopyAllData join it, and one commit covers both.
TMigrationResult TAppDatabaseConverter::ConvertAll() {
  Connect();
  TMigrationResult result;
  connection_->StartTransaction();
  try {
    try {
      PrepareTables();
    } catch (const SilentAbort&) {
      // Any failure to create tables is rethrown with a message saying nothing was copied; a
      // silent abort becomes a message too.
      throw std::runtime_error(
          "Die Tabellen der Datenbank konnten nicht angelegt werden, es wurde nichts \xFC"
          "bernommen.");
    } catch (const std::exception& e) {
      throw std::runtime_error(
          std::string("Die Tabellen der Datenbank konnten nicht angelegt werden, es wurde "
                      "nichts \xFC"
                      "bernommen:\r\n") +
          e.what());
    }
    result = CopyAllData();
    connection_->Commit();
  } catch (...) {
    // Any failure, including CopyAllData's, rolls back and removes a newly created database before
    // rethrowing.
    Abandon();
    throw;
  }
  return result;
}

}  // namespace hnx::migration
