// The data manager: opens the settings database (creating it on the first
// start), brings its structure up to date and owns the dataset modules of the
// main program. One per process, reached through DataManager().
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "foundation/hnx_object.h"

namespace hnx {

class TDBSQLiteConnection;
class TDBMachines;
class TDBConvertSchemes;
class TDBFontSettings;
class TDBCrimpContact;
class TDBKeyvalueListInventory;

class TAppDataManager : public TObject {
 public:
  TAppDataManager();
  ~TAppDataManager() override;
  TAppDataManager(const TAppDataManager&) = delete;
  TAppDataManager& operator=(const TAppDataManager&) = delete;

  // The data directory of the program setup; until one is set, the default:
  // the registry value "databasepath" (HNX_DATABASEPATH), else the program's
  // folder in the common documents. Always ends with "/".
  void SetDataDirectory(const std::string& directory);
  std::string DataDirectory() const;
  // File name of the settings database; the program's name + ".sqb" until set.
  void SetDatabaseFileName(const std::string& name) { databaseFileName_ = name; }
  std::string DatabaseFileName() const;
  std::string DatabasePath() const { return DataDirectory() + DatabaseFileName(); }
  // Values of a new machine that the program setup and the export registry know.
  std::string DefaultFileMask;
  std::function<std::string()> FirstExportClass;
  // How long opening and every statement wait for a database locked by
  // another program before they fail with that reason.
  std::chrono::milliseconds BusyTimeout{5000};

  // The connection; nullptr before ConnectDatabase.
  TDBSQLiteConnection* Connection() const { return connection_.get(); }
  // Owned modules, created on first need.
  std::unique_ptr<TDBConvertSchemes> ConvertSchemes;
  std::unique_ptr<TDBMachines> Machines;
  std::unique_ptr<TDBFontSettings> FontSettings;
  std::unique_ptr<TDBCrimpContact> CrimpContacts;
  std::unique_ptr<TDBKeyvalueListInventory> KeyValueListInventory;

  void EnsureDataDirectory();
  // Opens the database. A missing or empty (zero-byte) file is created with
  // every table and the machine "Standard" (first start); a file that cannot
  // be written is opened read-only after a warning. Ends the program (exit
  // codes 19807, 19808, 1) when the database can not be had: 19808 with the
  // reason when the file is locked, damaged or no SQLite database.
  void ConnectDatabase();
  void OpenAll(bool connect);
  void OpenMachines(bool refresh);
  void OpenCrimpContacts(bool refresh);
  void OpenFontSettings(bool refresh);
  void OpenConvertSchemes(bool refresh);
  void OpenKeyValueLists(bool refresh);
  // The start-up check and upgrade; ends the program with exit code 1 when
  // an upgrade step fails (the file is then left as it was).
  void UpdateDatabaseStructure();

 private:
  bool CreateDatabase(const std::string& path);
  // Creates the module on first need with its delete confirmation and opens it;
  // refreshes an existing one when asked.
  template <class TModule>
  void OpenModule(std::unique_ptr<TModule>& module, bool refresh, int confirmLocal);

  std::string dataDirectory_;
  std::string databaseFileName_;
  std::unique_ptr<TDBSQLiteConnection> connection_;
};

// The one data manager, created on first call.
TAppDataManager& DataManager();
// Frees the data manager with its modules and connection.
void ReleaseDataManager();

}  // namespace hnx
