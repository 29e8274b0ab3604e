// The four settings tables of the older versions as the migration reads them:
// machines, conversion schemes (with their column mappings and print options
// as nested tables), font assignments and crimp contacts. Each module knows
// the layout of its old file; the table it fills is named after its class.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "migration/db_abstractcds.h"

namespace hnx::migration {

class TDBMachines : public TDBAbstractCDS {
 public:
  explicit TDBMachines(TDBSQLiteConnection& connection);

  // The flags the oldest machines files lack; a file without one of them is
  // rewritten in the current layout (the original kept beside it as
  // machines.xml.bak) before its rows are taken.
  static const char* const kNewerFlags[5];

  void LoadFromXmlFile(const std::string& fileName) override;
  // Name of the copy of the original file the last rewrite made; empty when none.
  const std::string& BackupFileName() const { return backupFileName_; }

  static std::vector<TCDSField> FileLayout();

 protected:
  void LoadExistingFile(const std::string& fileName) override;
  // An empty set gets the machine "Standard".
  void AfterXmlLoad() override;

 private:
  // The newer flags a row lacks get the values of a new machine: 0, and 1 for
  // JobkeyDeleteStart; never NULL.
  static void SetNewerFlagDefaults(TRecordSet& set);

  std::string backupFileName_;
};

class TDBColumnmapping : public TDBAbstractCDS {
 public:
  explicit TDBColumnmapping(TDBSQLiteConnection& connection)
      : TDBAbstractCDS(connection, FileLayout(), true) {}
  static std::vector<TCDSField> FileLayout();
};

class TDBPrintOptions : public TDBAbstractCDS {
 public:
  explicit TDBPrintOptions(TDBSQLiteConnection& connection)
      : TDBAbstractCDS(connection, FileLayout(), true) {}
  static std::vector<TCDSField> FileLayout();
};

class TDBConvertSchemes : public TDBAbstractCDS {
 public:
  explicit TDBConvertSchemes(TDBSQLiteConnection& connection);
  ~TDBConvertSchemes() override;

  // Inserts the schemes and, after each, its column mappings and print
  // options, whose RefID is then set to the scheme's new ID. The IDs of each
  // table are reserved in one block.
  void InsertAll(const std::string& table, int64_t* nextId = nullptr) override;
  // Rows inserted by the last InsertAll into "columnmappings" and "prtoptions".
  int ChildRowsInserted(size_t child) const { return children_.at(child).inserted; }

  static std::vector<TCDSField> FileLayout();

 protected:
  void BeforeRowsInserted() override;
  void AfterRowInserted(int64_t id) override;

 private:
  struct TChild {
    size_t fieldIndex = 0;  // the nested-rows field in the layout
    std::string table;
    std::unique_ptr<TDBAbstractCDS> module;
    int64_t nextId = 0;
    int inserted = 0;
    std::string script;
  };
  std::vector<TChild> children_;
};

class TDBFontSettings : public TDBAbstractCDS {
 public:
  explicit TDBFontSettings(TDBSQLiteConnection& connection)
      : TDBAbstractCDS(connection, FileLayout()) {}
  static std::vector<TCDSField> FileLayout();
};

class Tcontactsmodule : public TDBAbstractCDS {
 public:
  explicit Tcontactsmodule(TDBSQLiteConnection& connection)
      : TDBAbstractCDS(connection, FileLayout()) {}
  static std::vector<TCDSField> FileLayout();
};

}  // namespace hnx::migration
