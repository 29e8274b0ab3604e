// The one migration run: opens the settings database in the data directory,
// creates the tables that are missing and copies the old XML settings files
// into them, all inside one transaction: afterwards the database holds either
// every row of the old files or nothing of this run.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "foundation/hnx_object.h"

namespace hnx::migration {

class TMigrationConnection;
class TDBAbstractCDS;
class TDBMachines;
class TDBConvertSchemes;
class TDBFontSettings;
class Tcontactsmodule;

// The database can not be had: the program shows Text under Caption and ends
// with ExitCode (-2 path invalid, -1 connection failed), logging Reason.
class EMigrationTerminate : public std::runtime_error {
 public:
  EMigrationTerminate(int exitCode, std::string text, std::string caption, std::string reason)
      : std::runtime_error(text),
        exitCode_(exitCode),
        caption_(std::move(caption)),
        reason_(std::move(reason)) {}
  int ExitCode() const { return exitCode_; }
  const std::string& Caption() const { return caption_; }
  const std::string& Reason() const { return reason_; }

 private:
  int exitCode_;
  std::string caption_;
  std::string reason_;
};

// What a run did.
struct TMigrationResult {
  // The tables already held rows: nothing was copied.
  bool AlreadyMigrated = false;
  // The machine a first start of the main program had created was replaced.
  bool ReplacedFirstStartMachine = false;
  // Rows inserted per table, in the order of the copy.
  std::vector<std::pair<std::string, int>> RowsPerTable;
};

class TAppDatabaseConverter : public TObject {
 public:
  static constexpr const char* kDatabaseFileName = "hnx.sqb";

  // dataDirectory ends with "/"; the database, the old files and the
  // scripts (<table>.sql, <table>_insert.sql) live there.
  explicit TAppDatabaseConverter(std::string dataDirectory);
  ~TAppDatabaseConverter() override;
  TAppDatabaseConverter(const TAppDatabaseConverter&) = delete;
  TAppDatabaseConverter& operator=(const TAppDatabaseConverter&) = delete;

  const std::string& DataDirectory() const { return dataDirectory_; }
  std::string DatabasePath() const { return dataDirectory_ + kDatabaseFileName; }
  // nullptr before Connect (and after a run that removed the file it created).
  TMigrationConnection* Connection() const { return connection_.get(); }

  // Connect, PrepareTables and CopyAllData in one transaction. Raises
  // EMigrationTerminate when the database can not be opened, and
  // std::runtime_error with the text for the user when preparing or copying
  // failed; the database then holds nothing of this run (a file this run
  // created is removed again).
  TMigrationResult ConvertAll();

  // Opens the database; a missing file is created.
  void Connect();
  // Creates the missing tables (machines, fontsettings, crimpcontacts,
  // convertschemes with columnmappings and prtoptions) at structure 1000 and
  // saves each creation script as <table>.sql.
  void PrepareTables();
  // Copies the old files table by table. Nothing is copied when the tables
  // already hold rows; the lone default machine of a first start of the main
  // program does not count and is replaced by the old machines. A failing
  // table is named in the exception, after all tables were tried.
  TMigrationResult CopyAllData();

 private:
  void CreateSQLTable(TDBAbstractCDS& module, const std::string& table);
  bool TablesHoldRows();
  // What a first start of the main program leaves in the tables: one machine
  // with the default name and nothing else. Such a database counts as empty.
  bool HoldsOnlyFirstStartMachine();
  void Abandon();

  std::string dataDirectory_;
  std::unique_ptr<TMigrationConnection> connection_;
  bool createdDatabase_ = false;
  std::unique_ptr<TDBMachines> machines_;
  std::unique_ptr<TDBConvertSchemes> schemes_;
  std::unique_ptr<TDBFontSettings> fonts_;
  std::unique_ptr<Tcontactsmodule> contacts_;
};

}  // namespace hnx::migration
