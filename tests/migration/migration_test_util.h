// Helpers of the migration tests: a data directory with old settings files
// from tests/data/migration, and a text dump of a settings database.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/hnx_fileutils.h"
#include "settings/db_sqliteconnection.h"
#include "test_support.h"

namespace hnx::test {

// A data directory; Put copies a fixture under the name the migration reads.
class MigrationDir {
 public:
  std::string Dir() const { return dir_.str() + "/"; }
  std::string Path(const std::string& name) const { return Dir() + name; }
  void Put(const std::string& fixture, const std::string& target) const {
    WriteFile(Path(target), ReadFile(DataPath("migration/" + fixture)));
  }
  void PutAll() const {
    for (const char* name :
         {"machines.xml", "convertschemes.xml", "fontsettings.xml", "crimpcontact.xml"})
      Put(name, name);
  }

 private:
  TempDir dir_;
};

// The settings database of the data directory; created empty when create is set.
inline std::unique_ptr<TDBSQLiteConnection> OpenDatabase(const std::string& dir,
                                                         bool create = false) {
  auto c = std::make_unique<TDBSQLiteConnection>();
  c->SetDirectory(dir);
  c->SetDatabaseName("hnx.sqb");
  c->SetCreateIfMissing(create);
  c->SetConnected(true);
  return c;
}

// A database on which preparing the tables fails: machines, fonts and
// contacts are created before the schemes' child table clashes with a view.
inline void CreateDatabaseThatRefusesTheTables(const std::string& dir) {
  OpenDatabase(dir, true)->ExecSQL("create view columnmappings as select 1 as x");
}

// Every table with its rows as text (tables by name, rows in stored order),
// the table and view definitions included.
inline std::string DumpDatabase(const std::string& dir) {
  auto c = OpenDatabase(dir);
  auto tables = c->CreateQuery("select name, sql from sqlite_master order by name");
  tables->Open();
  std::string dump;
  for (tables->First(); !tables->Eof(); tables->Next()) {
    const std::string name = ValueToText(tables->Value(0));
    dump += "## " + ValueToText(tables->Value(1)) + "\n";
    auto rows = c->CreateQuery("select * from " + SqlIdentifier(name) + " order by rowid");
    try {
      rows->Open();
    } catch (const std::exception&) {
      continue;  // an index or a view that can not be read
    }
    for (rows->First(); !rows->Eof(); rows->Next()) {
      for (int i = 0; i < rows->FieldCount(); ++i) dump += ValueToText(rows->Value(i)) + "|";
      dump += "\n";
    }
  }
  return dump;
}

inline int64_t CountRows(const std::string& dir, const std::string& table) {
  auto c = OpenDatabase(dir);
  auto q = c->CreateQuery("select count(*) from " + table);
  q->Open();
  return std::get<int64_t>(q->Value(0));
}

inline int64_t QueryCount(const std::string& dir, const std::string& sql) {
  auto c = OpenDatabase(dir);
  auto q = c->CreateQuery(sql);
  q->Open();
  return std::get<int64_t>(q->Value(0));
}

}  // namespace hnx::test
