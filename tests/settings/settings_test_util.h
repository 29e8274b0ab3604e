// Helpers of the settings tests: a settings database file in a temporary
// folder, at the oldest structure (as the migration creates it) or current.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "settings/db_sqliteconnection.h"
#include "settings/db_tabledefs.h"
#include "test_support.h"

namespace hnx::test {

inline std::unique_ptr<TDBSQLiteConnection> OpenConnection(const std::string& dir,
                                                           const std::string& name,
                                                           bool create = false) {
  auto c = std::make_unique<TDBSQLiteConnection>();
  c->SetDirectory(dir);
  c->SetDatabaseName(name);
  c->SetCreateIfMissing(create);
  c->SetConnected(true);
  return c;
}

// A fresh file with the tables the migration creates (structure 1000).
inline std::unique_ptr<TDBSQLiteConnection> CreateOldestDatabase(const std::string& dir,
                                                                 const std::string& name) {
  auto c = OpenConnection(dir, name, true);
  PrepareTables(*c);
  c->SetCreateIfMissing(false);
  return c;
}

inline std::unique_ptr<TDBSQLiteConnection> CreateCurrentDatabase(const std::string& dir,
                                                                  const std::string& name) {
  auto c = CreateOldestDatabase(dir, name);
  UpgradeDatabaseStructure(*c);
  return c;
}

// Column names of a table in table order.
inline std::vector<std::string> TableColumns(TDBSQLiteConnection& c, const std::string& table) {
  auto q = c.CreateQuery("select name from pragma_table_info(:t) order by cid");
  q->SetParam("t", table);
  q->Open();
  std::vector<std::string> names;
  for (q->First(); !q->Eof(); q->Next()) names.push_back(std::get<std::string>(q->Value(0)));
  return names;
}

inline TFieldValue QueryValue(TDBSQLiteConnection& c, const std::string& sql) {
  auto q = c.CreateQuery(sql);
  q->Open();
  return q->Eof() ? TFieldValue{} : q->Value(0);
}

inline int64_t QueryInt(TDBSQLiteConnection& c, const std::string& sql) {
  const TFieldValue v = QueryValue(c, sql);
  return std::holds_alternative<int64_t>(v) ? std::get<int64_t>(v) : -999;
}

// Log lines written since the mark (the test log is never opened, so it keeps them).
class LogCapture {
 public:
  LogCapture() : start_(Lines().size()) {}
  // text as the program's texts are (Windows-1252); the log holds it as UTF-8.
  bool Contains(const std::string& text) const {
    const std::string utf8 = MixedTextToUtf8(text);
    const auto lines = Lines();
    for (size_t i = start_; i < lines.size(); ++i)
      if (lines[i].find(utf8) != std::string::npos) return true;
    return false;
  }

 private:
  static std::vector<std::string> Lines() {
    TLogFile* log = LogFile();
    return log ? log->PendingLines() : std::vector<std::string>();
  }
  size_t start_;
};

}  // namespace hnx::test
