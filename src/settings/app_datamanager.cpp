/*
 * Gives the process one settings manager, created lazily by DataManager(). ConnectDatabase
 * resolves the data directory and opens the SQLite file, or creates it when it is missing or
 * empty, and falls back to read-only when the file cannot be written. It then checks or upgrades
 * the table structure. The dataset modules are built over that one connection by OpenModule and
 * OpenMachines, which call ConnectDatabase first, so opening any module connects on demand. Fatal
 * start-up failures show a message registered under unit 198 and end the program.
 */
#include "settings/app_datamanager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/syslog.h"
#include "platform/os_registry.h"
#include "platform/os_syspath.h"
#include "settings/db_convertschemes.h"
#include "settings/db_crimpcontact.h"
#include "settings/db_fontsettings.h"
#include "settings/db_keyvaluelist.h"
#include "settings/db_machines.h"
#include "settings/db_sqliteconnection.h"
#include "settings/db_tabledefs.h"

namespace hnx {

namespace {

// Every message here is registered and shown under this unit with a local number; numbers 1 to 4
// and 7 to 10 are registered.
constexpr int kUnit = 198;
constexpr const char* kSource = "TAppDataManager";
// Thrown to the caller when an old machines.xml lies in the data directory without a machines
// table, instead of creating or upgrading over it.
constexpr const char* kMigrationHint =
    "Umstellung der Datenbank notwendig / Change database engine: hnx_sqlite_migration";

// A file of zero bytes holds no settings: it is set up like a missing one
// (an interrupted first start or a copy that failed leaves such a file).
bool IsEmptyFile(const std::string& path) {
  struct stat st;
  // A failed stat (missing file) gives false, and so does a directory at that path; only a regular
  // file of size 0 counts as empty.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

// Registers the messages during static initialization; the bool exists only so the lambda runs
// once.
const bool kRegistered = [] {
  THnxErrorSystem& es = ErrorSystem();
  const TClassRef owner = ClassRef<TAppDataManager>();
  es.RegisterMessage(kUnit, 1, owner, HNX_TEXT("really delete this conversion scheme?"),
                     mlConfirmation);
  es.RegisterMessage(kUnit, 2, owner, HNX_TEXT("Really delete this font assignment?"),
                     mlConfirmation);
  es.RegisterMessage(kUnit, 3, owner, HNX_TEXT("Really delete this machine?"), mlConfirmation);
  es.RegisterMessage(kUnit, 4, owner, HNX_TEXT("Really delete this crimp contact?"),
                     mlConfirmation);
  es.RegisterMessage(kUnit, 7, owner,
                     HNX_TEXT("Incorrect database connection information!\r\n\r\n%s"), mlError);
  es.RegisterMessage(kUnit, 8, owner, HNX_TEXT("Error creating SQLite connection: %s"), mlError);
  es.RegisterMessage(
      kUnit, 9, owner,
      HNX_TEXT("Error while updating database structures, application will be terminated!"),
      mlError);
  es.RegisterMessage(
      kUnit, 10, owner,
      HNX_TEXT("The settings database can not be written:\r\n%s\r\n\r\nChanges of the "
               "settings can not be saved."),
      mlWarning);
  return true;
}();

// The holder is a function-local static, constructed on first use; DataManager fills it and
// ReleaseDataManager empties it.
std::unique_ptr<TAppDataManager>& Instance() {
  static std::unique_ptr<TAppDataManager> instance;
  return instance;
}

}  // namespace

TAppDataManager::TAppDataManager() = default;

// Each module was constructed from *connection_, so the modules are released first and the
// connection last.
TAppDataManager::~TAppDataManager() {
  KeyValueListInventory.reset();
  ConvertSchemes.reset();
  FontSettings.reset();
  CrimpContacts.reset();
  Machines.reset();
  connection_.reset();
}

void TAppDataManager::SetDataDirectory(const std::string& directory) {
  // An empty argument restores the default lookup; any other gets a trailing delimiter, e.g.
  // "/data/hnx" becomes "/data/hnx/".
  dataDirectory_ = directory.empty() ? directory : IncludeTrailingPathDelimiter(directory);
}

std::string TAppDataManager::DataDirectory() const {
  // Nothing is cached: while no directory is set, the registry value is read again on every call.
  if (!dataDirectory_.empty()) return dataDirectory_;
  const std::string program = ProgramName();
  const auto fromRegistry =
      ReadRegistryValue("Software\\hnx\\" + program, "databasepath", "HNX_DATABASEPATH");
  if (fromRegistry && !fromRegistry->empty()) return IncludeTrailingPathDelimiter(*fromRegistry);
  return IncludeTrailingPathDelimiter(
      GetSpecialFolder(fsAllUsers, fkDocuments, std::string(), false) + program);
}

std::string TAppDataManager::DatabaseFileName() const {
  // For a program named "hnx" this gives "hnx.sqb".
  return databaseFileName_.empty() ? ProgramName() + ".sqb" : databaseFileName_;
}

void TAppDataManager::EnsureDataDirectory() {
  ForceDirectories(DataDirectory());
}

bool TAppDataManager::CreateDatabase(const std::string& path) {
  LogLevel(llAlways, kSource,
           "Keine Einstellungsdatenbank vorhanden, sie wird neu angelegt: " + path);
  // The new connection is kept local until the tables exist, so a failure leaves connection_ null.
  auto connection = std::make_unique<TDBSQLiteConnection>();
  connection->SetDirectory(DataDirectory());
  connection->SetDatabaseName(DatabaseFileName());
  connection->SetBusyTimeout(BusyTimeout);
  connection->SetCreateIfMissing(true);
  try {
    connection->SetConnected(true);
    PrepareTables(*connection);
    // Cleared after creation, so reconnecting this connection later will not create a new empty
    // file.
    connection->SetCreateIfMissing(false);
    connection_ = std::move(connection);
    LogLevel(llAlways, kSource, "Neue Einstellungsdatenbank angelegt: " + path);
    return true;
  } catch (const std::exception& e) {
    // The connection is destroyed before its file is removed.
    connection.reset();
    // Only the file this start created is removed, so the next start tries again.
    unlink(path.c_str());
    LogError(kSource, std::string("Einstellungsdatenbank kann nicht angelegt werden: ") + e.what());
    ErrorSystem().DisplayMessageFmt(kUnit, 7, {path + "\r\n" + e.what()}, this);
    TerminateProgram(19807, "DatabasePath invalid");
  }
}

void TAppDataManager::ConnectDatabase() {
  // An existing connection is reused, so every module creation can call this without reopening the
  // file.
  if (connection_) return;
  const std::string path = DatabasePath();
  LogLevel(llAlways, kSource, "Datenbankverbindung: " + path);
  bool created = false;
  // A missing or zero-byte file leads to creation, unless old XML data is present, which must be
  // migrated first.
  if (!FileIsPresent(path) || IsEmptyFile(path)) {
    if (FileIsPresent(DataDirectory() + "machines.xml")) throw std::runtime_error(kMigrationHint);
    created = CreateDatabase(path);
  } else {
    LogDetail(kSource, "Erzeuge Datenbankverbindung zu SQLite Datenbank!");
    try {
      auto connection = std::make_unique<TDBSQLiteConnection>();
      connection->SetDirectory(DataDirectory());
      connection->SetDatabaseName(DatabaseFileName());
      connection->SetBusyTimeout(BusyTimeout);
      connection->SetConnected(true);
      connection_ = std::move(connection);
    } catch (const std::exception& e) {
      ErrorSystem().DisplayMessageFmt(kUnit, 8, {std::string(e.what())}, this);
      TerminateProgram(19808,
                       std::string("Fehler beim Erzeugen der SQLite-Komponenten") + e.what());
    }
  }
  std::string reason;
  if (!connection_->CanWrite(&reason)) {
    // Opened read-only, nothing can be changed by accident; saving reports why.
    connection_->SetConnected(false);
    connection_->SetReadOnly(true);
    connection_->SetConnected(true);
    LogWarn(kSource,
            "Einstellungsdatenbank ist schreibgesch\xFCtzt: " + path + " (" + reason + ")");
    ErrorSystem().DisplayMessageFmt(kUnit, 10, {path + "\r\n" + reason}, this);
  }
  // Runs for new, existing and read-only files alike, and only once connection_ is set.
  UpdateDatabaseStructure();
  // Only a newly created database gets its machines module opened here, after the structure update
  // has made its tables.
  if (created) OpenMachines(false);
}

void TAppDataManager::UpdateDatabaseStructure() {
  TDBSQLiteConnection& connection = *connection_;
  // Rolls back an open transaction first and only logs a rollback error, so the message shown
  // keeps the original reason; then shows message 9 and ends with exit code 1.
  auto fail = [&](const std::string& text) {
    if (connection.SQLiteInTransaction()) {
      try {
        connection.RollBack();
      } catch (const std::exception& e) {
        LogError(kSource, e.what());
      }
    }
    LogError(kSource, "UpdateDatabaseStructure: Programm wird beendet (bzw. nicht gestartet!)");
    ErrorSystem().DisplayMessage(kUnit, 9, text, this);
    TerminateProgram(1, "UpdateDatabaseStructure: " + text);
  };
  LogDetail(kSource,
            "Datenbankstruktur wird gepr\xFC"
            "ft");
  try {
    // A failure to provide the sequence table is fatal, just as a failed upgrade is.
    connection.EnsureSequenceTable();
  } catch (const std::exception& e) {
    fail(e.what());
  }
  // Checked outside the try blocks so the migration hint reaches the caller instead of being
  // turned into a termination by fail.
  if (!connection.CheckTableExists("machines") && FileIsPresent(DataDirectory() + "machines.xml"))
    throw std::runtime_error(kMigrationHint);
  try {
    // A current structure returns without touching the file.
    if (DatabaseStructureIsCurrent(connection)) return;
    UpgradeDatabaseStructure(connection);
  } catch (const std::exception& e) {
    fail(e.what());
  }
}

void TAppDataManager::OpenAll(bool connect) {
  // With connect false the modules still connect on demand through ConnectDatabase.
  if (connect) {
    EnsureDataDirectory();
    ConnectDatabase();
  }
  // Machines are opened first; refresh true makes modules that already exist reload their data.
  OpenMachines(true);
  OpenCrimpContacts(true);
  OpenFontSettings(true);
  OpenConvertSchemes(true);
  OpenKeyValueLists(true);
}

template <class TModule>
void TAppDataManager::OpenModule(std::unique_ptr<TModule>& module, bool refresh, int confirmLocal) {
  // An existing module is never recreated; without refresh the call does nothing.
  if (module) {
    if (refresh) module->RefreshData();
    return;
  }
  ConnectDatabase();
  auto created = std::make_unique<TModule>(*connection_);
  // confirmLocal is the number of the question shown, e.g. 4 asks "Really delete this crimp
  // contact?"; the delete is allowed only on Yes.
  created->OnConfirmDelete = [this, confirmLocal](TObject*, bool& allowed) {
    if (confirmLocal == 0) throw std::runtime_error("NOT YET!");
    allowed = ErrorSystem().DisplayMessage(kUnit, confirmLocal, std::string(), this) == mrYes;
  };
  // Stored before its record set opens; if Open throws, the module stays and a later call only
  // refreshes it.
  module = std::move(created);
  module->RecordSet().Open();
}

// The schemes module replaces its before-delete handler, so 198/1 is never
// asked; the font module refuses the default assignment "*" by itself.
void TAppDataManager::OpenConvertSchemes(bool refresh) {
  OpenModule(ConvertSchemes, refresh, 1);
}
void TAppDataManager::OpenFontSettings(bool refresh) {
  OpenModule(FontSettings, refresh, 2);
}
void TAppDataManager::OpenCrimpContacts(bool refresh) {
  OpenModule(CrimpContacts, refresh, 4);
}
// Deleting a whole substitution list is refused.
void TAppDataManager::OpenKeyValueLists(bool refresh) {
  OpenModule(KeyValueListInventory, refresh, 0);
}

// Kept apart from OpenModule because machines also need the new-machine values of the manager.
void TAppDataManager::OpenMachines(bool refresh) {
  if (Machines) {
    if (refresh) Machines->RefreshData();
    return;
  }
  ConnectDatabase();
  auto machines = std::make_unique<TDBMachines>(*connection_);
  machines->OnConfirmDelete = [this](TObject*, bool& allowed) {
    allowed = ErrorSystem().DisplayMessage(kUnit, 3, std::string(), this) == mrYes;
  };
  // These values are copied at creation, so later changes to the directory, mask or export class
  // do not reach an existing module.
  machines->NewMachineContext.DataDir = DataDirectory();
  machines->NewMachineContext.ProgramDir = ProgramDir();
  machines->NewMachineContext.DefaultFileMask = DefaultFileMask;
  machines->NewMachineContext.FirstExportClass = FirstExportClass;
  Machines = std::move(machines);
  Machines->RecordSet().Open();
}

TAppDataManager& DataManager() {
  auto& instance = Instance();
  // After ReleaseDataManager the next call builds a new manager with default settings; a data
  // directory set earlier is gone.
  if (!instance) instance = std::make_unique<TAppDataManager>();
  return *instance;
}

void ReleaseDataManager() {
  Instance().reset();
}

}  // namespace hnx
