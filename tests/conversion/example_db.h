// The settings of the quick-start example (examples/example-settings.sql) in a
// test's settings database, and the example wire list.
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include "test_support.h"

namespace hnx::test {

inline std::string ExamplePath(const std::string& file) {
  return ::hnx::test::TestDataDir() + "/../../examples/" + file;
}

// Runs SQL on a database file no connection of the program holds open.
inline void ExecSqlFile(const std::string& dbFile, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(dbFile.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    const std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + dbFile + ": " + reason);
  }
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string reason = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error("SQL failed on " + dbFile + ": " + reason);
}

// The example machine writes to outDir (with a trailing "/").
inline void ApplyExampleSettings(const std::string& dbFile, const std::string& outDir) {
  std::string sql = ReadFile(ExamplePath("example-settings.sql"));
  for (size_t at; (at = sql.find("@OUTDIR@")) != std::string::npos;) sql.replace(at, 8, outDir);
  ExecSqlFile(dbFile, sql);
}

}  // namespace hnx::test
