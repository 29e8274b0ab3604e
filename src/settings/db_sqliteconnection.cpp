/*
 * Wraps one SQLite file as the settings database: opening with checks of the file, statements,
 * queries read wholly into memory, transactions with a nesting counter, and the per-table ID
 * sequences and structure versions in the sequenznummern table. Text goes to SQLite as UTF-8
 * (Cp1252ToUtf8) and comes back through TextFromDb. Every statement path calls KeepAlive first,
 * which reconnects on demand, so a connection closed by the idle timer reopens at the next access.
 * StartTransaction, Commit and RollBack must be paired: only the outermost level runs begin or
 * commit, while inner levels only move TransactionCount.
 */
#include "settings/db_sqliteconnection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "platform/os_syspath.h"

namespace hnx {

namespace {

// The ErrorSystem unit number; the DisplayMessage calls below pass it with the message numbers
// registered here.
constexpr int kUnit = 120;

// Runs once during static initialisation, so the messages are registered before any connection can
// raise them.
const bool kRegistered = [] {
  THnxErrorSystem& es = ErrorSystem();
  const TClassRef owner = ClassRef<TDBSQLiteConnection>();
  es.RegisterMessage(kUnit, 1, owner, HNX_TEXT("Can not create new sequence id for table %s!"),
                     mlError);
  es.RegisterMessage(kUnit, 2, owner, HNX_TEXT("Can not create new sequence id for table %s!"),
                     mlError);
  es.RegisterMessage(
      kUnit, 5, owner,
      HNX_TEXT("Error while updating database structures. Program will be terminated\r\n\r\n%s"),
      mlError);
  es.RegisterMessage(kUnit, 6, owner, HNX_TEXT("Database update failed!"), mlError);
  es.RegisterMessage(
      kUnit, 7, owner,
      HNX_TEXT("GetCountSternchen has received wrong amount of rows (%d) or columns (%d)"),
      mlError);
  es.RegisterMessage(kUnit, 8, owner,
                     HNX_TEXT("Database \"rollback\" not possible with nested transactions!"),
                     mlError);
  es.RegisterMessage(
      kUnit, 9, owner,
      HNX_TEXT("FATAL PROGRAMMING ERROR! Database already \"connected\" in Designer!"), mlError);
  return true;
}();

// Text read from the database: UTF-8 when it is valid UTF-8, otherwise the
// bytes as they are (files written by programs that stored Windows-1252).
std::string TextFromDb(const unsigned char* text, int bytes) {
  std::string_view raw(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
  if (IsValidUtf8(raw)) return Utf8ToCp1252(raw);
  return std::string(raw);
}

// Each row value keeps SQLite's storage class of that cell, not the declared column type. A null
// cell becomes monostate.
TFieldValue ColumnValue(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      return static_cast<int64_t>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, column);
    case SQLITE_TEXT:
      return TextFromDb(sqlite3_column_text(stmt, column), sqlite3_column_bytes(stmt, column));
    case SQLITE_BLOB: {
      const void* blob = sqlite3_column_blob(stmt, column);
      return std::string(static_cast<const char*>(blob), sqlite3_column_bytes(stmt, column));
    }
    default:
      return std::monostate{};
  }
}

// The setup calls below and GetCountSternchen rely on this mapping: monostate and any other
// alternative bind as NULL.
int BindValue(sqlite3_stmt* stmt, int index, const TFieldValue& value) {
  if (const auto* i = std::get_if<int64_t>(&value)) return sqlite3_bind_int64(stmt, index, *i);
  if (const auto* d = std::get_if<double>(&value)) return sqlite3_bind_double(stmt, index, *d);
  if (const auto* s = std::get_if<std::string>(&value)) {
    // SQLITE_TRANSIENT makes SQLite copy the text before the local utf8 string is destroyed.
    const std::string utf8 = Cp1252ToUtf8(*s);
    return sqlite3_bind_text(stmt, index, utf8.data(), static_cast<int>(utf8.size()),
                             SQLITE_TRANSIENT);
  }
  return sqlite3_bind_null(stmt, index);
}

// Owns one prepared statement for the length of a call.
class TStatement {
 public:
  TStatement() = default;
  // Finalizes on every exit, also when RaiseError throws; finalizing a null handle does nothing.
  ~TStatement() { sqlite3_finalize(stmt_); }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;
  sqlite3_stmt** Out() { return &stmt_; }
  sqlite3_stmt* Get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Shortens SQL for error texts. A multi-line statement keeps its first line plus " ...", and
// anything longer than 200 characters is cut with " ..." as well.
std::string FirstLine(const std::string& sql) {
  std::string s = Trim(sql);
  const size_t eol = s.find_first_of("\r\n");
  if (eol != std::string::npos) s = s.substr(0, eol) + " ...";
  if (s.size() > 200) s = s.substr(0, 200) + " ...";
  return s;
}

}  // namespace

std::string SqlIdentifier(const std::string& name) {
  return QuoteText('"', name);
}

// ---------------------------------------------------------------- TDBQuery

TDBQuery::TDBQuery(TDBSQLiteConnection& connection, std::string sql)
    : connection_(connection), sql_(std::move(sql)) {}

// Clears the parameters as well, so they must be set again after each SetSQL.
void TDBQuery::SetSQL(const std::string& sql) {
  Close();
  sql_ = sql;
  params_.clear();
}

// Names match ignoring case. A second SetParam for the same name replaces the value instead of
// adding an entry.
void TDBQuery::SetParam(const std::string& name, const TFieldValue& value) {
  for (auto& p : params_) {
    if (SameText(p.first, name)) {
      p.second = value;
      return;
    }
  }
  params_.emplace_back(name, value);
}

int TDBQuery::FieldIndex(const std::string& name) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (SameText(names_[i], name)) return static_cast<int>(i);
  return -1;
}

const TFieldValue& TDBQuery::Value(int column) const {
  // Also throws on a query with no rows, where row_ 0 is already past the end. A bad column index
  // throws from at().
  if (row_ >= rows_.size()) throw EDatabaseError("TDBQuery: no current row");
  return rows_[row_].at(static_cast<size_t>(column));
}

const TFieldValue& TDBQuery::Value(const std::string& name) const {
  const int i = FieldIndex(name);
  if (i < 0) throw EDatabaseError("Field '" + name + "' not found");
  return Value(i);
}

void TDBQuery::Close() {
  active_ = false;
  names_.clear();
  types_.clear();
  rows_.clear();
  row_ = 0;
}

// Reads the whole result into rows_ and finalizes the statement before returning, so no statement
// stays open between calls.
void TDBQuery::Open() {
  Close();
  connection_.KeepAlive();
  sqlite3* db = connection_.Handle();
  const std::string utf8 = Cp1252ToUtf8(sql_);
  TStatement stmt;
  int rc = sqlite3_prepare_v2(db, utf8.c_str(), static_cast<int>(utf8.size()), stmt.Out(), nullptr);
  if (rc != SQLITE_OK) connection_.RaiseError(rc, FirstLine(sql_));
  if (!stmt.Get()) throw EDBSQLiteError(this, "Empty statement", SQLITE_MISUSE);
  const int paramCount = sqlite3_bind_parameter_count(stmt.Get());
  for (int i = 1; i <= paramCount; ++i) {
    const char* raw = sqlite3_bind_parameter_name(stmt.Get(), i);
    // The first character is the prefix (":" here), which is skipped. ":varTablename" in the
    // sequence query becomes "varTablename" and matches SetParam("varTableName") because the
    // comparison ignores case.
    std::string name = raw ? raw + 1 : "";
    const TFieldValue* value = nullptr;
    for (const auto& p : params_)
      if (SameText(p.first, name)) value = &p.second;
    // Every parameter in the SQL needs a value; one left unset fails the open, not the step.
    if (!value) throw EDBSQLiteError(this, "Parameter '" + name + "' has no value", SQLITE_RANGE);
    rc = BindValue(stmt.Get(), i, *value);
    if (rc != SQLITE_OK) connection_.RaiseError(rc, FirstLine(sql_));
  }
  const int columns = sqlite3_column_count(stmt.Get());
  for (int c = 0; c < columns; ++c) {
    const char* n = sqlite3_column_name(stmt.Get(), c);
    const char* t = sqlite3_column_decltype(stmt.Get(), c);
    names_.push_back(n ? Utf8ToCp1252(n) : std::string());
    types_.push_back(t ? t : "");
  }
  while ((rc = sqlite3_step(stmt.Get())) == SQLITE_ROW) {
    std::vector<TFieldValue> row;
    row.reserve(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) row.push_back(ColumnValue(stmt.Get(), c));
    rows_.push_back(std::move(row));
  }
  // A step error drops the rows already read, so no partial result stays behind.
  if (rc != SQLITE_DONE) {
    rows_.clear();
    connection_.RaiseError(rc, FirstLine(sql_));
  }
  // sqlite3_changes reports the last insert, update or delete on this connection, so after a plain
  // select it can still hold an earlier statement's count.
  rowsAffected_ = sqlite3_changes(db);
  active_ = true;
  row_ = 0;
}

// Runs the statement with the same binding as Open and then discards its rows.
void TDBQuery::ExecSQL() {
  Open();
  Close();
}

// ------------------------------------------------- TDBAbstractServerConnection

TDBAbstractServerConnection::TDBAbstractServerConnection() {
  IdentifierQuote.clear();
}

TDBAbstractServerConnection::~TDBAbstractServerConnection() {
  OnConnectionChange = nullptr;
  OnBeforeConnect = nullptr;
}

std::string TDBAbstractServerConnection::QuoteLiteral(const std::string& text) const {
  return QuoteText('\'', text);
}

std::string TDBAbstractServerConnection::FormatSQLDate(TDateTime date) const {
  return FormatDateTime("yyyy\"-\"mm\"-\"dd", date);
}

std::string TDBAbstractServerConnection::FormatSQLDateTime(TDateTime dateTime) const {
  return FormatDateTime("yyyy\"-\"mm\"-\"dd hh:nn:ss:zzz", dateTime);
}

// Doubles each quote inside the name. With IdentifierQuote '"', the name a"b becomes "a""b". An
// empty IdentifierQuote returns the name unquoted.
std::string TDBAbstractServerConnection::QuoteIdentifier(const std::string& name) const {
  if (IdentifierQuote.empty()) return name;
  std::string out = IdentifierQuote;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name.compare(i, IdentifierQuote.size(), IdentifierQuote) == 0) out += IdentifierQuote;
    out += name[i];
  }
  out += IdentifierQuote;
  return out;
}

std::string TDBAbstractServerConnection::QuoteFieldName(const std::string& field) const {
  return QuoteIdentifier(field);
}

// Example: " Machines " becomes "machines". An empty name only logs and answers "", which callers
// such as CheckTableExists treat as not found.
std::string TDBAbstractServerConnection::NormalizeTableName(const std::string& name) const {
  if (name.empty()) {
    LogErrorObj(this, "Tabellenname darf nicht leer sein");
    return std::string();
  }
  if (name.find_first_of("'\"[") != std::string::npos)
    LogWarnObj(this, "Tabellenname ist irgenwie gequotet: " + name);
  return LowerCase(Trim(name));
}

namespace {

// Only SQLite's own "no such ..." answer means that a table or column is
// missing; a locked, damaged or unreadable file must not look like one that
// lacks it (the caller would then try to create what is there).
bool IsMissingObject(const std::exception& e, const char* what) {
  const auto* sqliteError = dynamic_cast<const EDBSQLiteError*>(&e);
  if (!sqliteError) return false;
  const std::string text = e.what();
  return sqliteError->PrimaryCode() == SQLITE_ERROR &&
         (text.rfind("no such table", 0) == 0 || (what && text.rfind(what, 0) == 0));
}

}  // namespace

// Any error other than SQLite's "no such table" answer is rethrown. An odd count result only logs
// a warning, and the table still counts as present.
bool TDBAbstractServerConnection::CheckTableExists(const std::string& table) {
  const std::string name = NormalizeTableName(table);
  if (name.empty()) return false;
  try {
    auto query = CreateQuery("Select Count(*) from " + QuoteIdentifier(name));
    query->Open();
    if (query->RecordCount() < 1 || query->FieldCount() < 1)
      LogWarnObj(this, "CheckTableExists: Tabelle \"" + table +
                           "\" RecordCount = " + std::to_string(query->RecordCount()) +
                           " FieldCount = " + std::to_string(query->FieldCount()));
    return true;
  } catch (const std::exception& e) {
    if (IsMissingObject(e, nullptr)) return false;
    throw;
  }
}

bool TDBAbstractServerConnection::FieldExists(const std::string& field, const std::string& table) {
  try {
    // "limit 0" reads no rows but still yields the column names that FieldIndex checks.
    auto query = CreateQuery("Select " + QuoteIdentifier(field) + " from " +
                             QuoteIdentifier(NormalizeTableName(table)) + " limit 0");
    query->Open();
    return query->FieldIndex(field) >= 0;
  } catch (const std::exception& e) {
    if (IsMissingObject(e, "no such column")) return false;
    throw;
  }
}

// Answers true only when the caller wants its own transaction and none is open, so the caller
// should start one. The two misuse cases are logged and answer false.
bool TDBAbstractServerConnection::CheckTransactionState(const std::string& context,
                                                        bool expectOwnTransaction) {
  if (!expectOwnTransaction) {
    if (!InTransaction()) {
      LogErrorObj(this, context + ": TransAct=False & InTransaction = False, das ist B\xD6SE!");
    }
    return false;
  }
  if (!InTransaction()) return true;
  LogErrorObj(this, context + ": TransAct=True & InTransaction, das sollte vermieden werden!!!");
  return false;
}

namespace {

// The text of a field value for a generated statement, or nullopt when the
// field's type is not one a statement can carry.
std::string LiteralOf(const TDBAbstractServerConnection& c, const TField& f) {
  // Float and boolean values go out as quoted text, booleans as '1' or '0'. Any other type throws
  // EIDBError, which both Generate methods replace with their own message.
  switch (f.DataType()) {
    case ftString:
      return c.QuoteLiteral(f.AsString());
    case ftFloat:
      return c.QuoteLiteral(f.AsString());
    case ftSmallint:
    case ftInteger:
      return std::to_string(f.AsInteger());
    case ftBoolean:
      return c.QuoteLiteral(f.AsBoolean() ? "1" : "0");
    default:
      throw EIDBError(&c, "Unhandled data type", -1);
  }
}

}  // namespace

// Fields that cannot be found are skipped with a warning, and null fields are left out. The answer
// is "" when no field remains.
std::string TDBAbstractServerConnection::GenerateInsertSQL(
    const std::string& table, const TRecordSet& record,
    const std::vector<std::string>& fields) const {
  std::string columns, values;
  for (const std::string& name : fields) {
    const TField* f = record.FindField(name);
    if (!f) {
      LogWarnObj(this, "InsertSQL: " + Format(Translate("Field '%s' not found"), {name}));
      continue;
    }
    if (f->IsNull()) continue;
    std::string literal;
    try {
      literal = LiteralOf(*this, *f);
    } catch (const EIDBError&) {
      throw EIDBError(this, std::string("Unhandled data type") + " in GenerateInsertSQL.AddField",
                      -1);
    }
    if (!columns.empty()) {
      columns += ", ";
      values += ", ";
    }
    columns += QuoteFieldName(f->FieldName());
    values += literal;
  }
  if (columns.empty()) return std::string();
  return "insert into " + table + "  (" + columns + ")" + "values (" + values + ");" + "\r\n";
}

std::string TDBAbstractServerConnection::GenerateUpdateSQL(
    const std::string& table, bool includeNulls, const TRecordSet& record,
    const std::vector<std::string>& fields) const {
  std::string pairs;
  for (const std::string& name : fields) {
    const TField* f = record.FindField(name);
    if (!f) {
      LogWarnObj(this, "UpdateSQL: " + Format(Translate("Field '%s' not found"), {name}));
      continue;
    }
    // Only fields marked InUpdate, visible and not read-only take part. Nulls become "Null" only
    // with includeNulls.
    if (!f->Def().InUpdate || f->ReadOnly() || !f->Def().Visible) continue;
    std::string value;
    if (f->IsNull()) {
      if (!includeNulls) continue;
      value = "Null";
    } else {
      try {
        value = LiteralOf(*this, *f);
      } catch (const EIDBError&) {
        throw EIDBError(this, std::string("GenerateUpdateSQL: ") + "Unhandled data type" + " ???",
                        -1);
      }
    }
    if (!pairs.empty()) pairs += ", ";
    pairs += QuoteFieldName(f->FieldName()) + " = " + value;
  }
  if (pairs.empty()) return std::string();
  // The text ends after the set list with a blank and has no where clause.
  return "update " + table + " set " + pairs + " ";
}

void TDBAbstractServerConnection::ConnectionTimerTimer() {
  // An interval of 0 turns the timer off for good. Otherwise it closes the connection only when no
  // counted transaction is open.
  if (ConnectionTimer.Interval == 0) {
    ConnectionTimer.Enabled = false;
    return;
  }
  if (!InTransaction()) DisconnectIfIdle();
}

// ---------------------------------------------------------- TDBSQLiteConnection

TDBSQLiteConnection::TDBSQLiteConnection() {
  DataModuleCreate();
}

TDBSQLiteConnection::~TDBSQLiteConnection() {
  OnConnectionChange = nullptr;
  if (db_) SetConnected(false);
}

void TDBSQLiteConnection::DataModuleCreate() {
  // A second call on an open connection aborts with message 9.
  if (db_) ErrorSystem().DisplayMessageAbort(kUnit, 9, std::string(), this);
  KeepClosed = false;
  TransactionCount = 0;
  std::string name = hnx::ComputerName();
  if (name.empty() || name == "LOCAL_MACHINE") name = "Localhost";
  // Blank or "LOCAL_MACHINE" names become "Localhost", and the result is cut to at most 15
  // characters.
  ComputerName = name.substr(0, 15);
  // Identifiers go into statements double-quoted; the fallback of unknown
  // double-quoted names to string literals is turned off at connect.
  IdentifierQuote = "\"";
  // Shared by GetNextID, CheckTableSequID and GetTableStructureVersion, which set its one
  // parameter before each open.
  querySequenznum_ = std::make_unique<TDBQuery>(
      *this, "select * from sequenznummern where TableName = :varTablename;");
  queryMaxRowId_ = std::make_unique<TDBQuery>(*this, "select max(nextid) from sequenznummern;");
  dsTemporary_ = std::make_unique<TDBQuery>(*this);
}

void TDBSQLiteConnection::SetDirectory(const std::string& directory) {
  directory_ = directory.empty() ? directory : IncludeTrailingPathDelimiter(directory);
}

void TDBSQLiteConnection::SetBusyTimeout(std::chrono::milliseconds timeout) {
  busyTimeout_ = timeout;
  // Applied at once when connected; otherwise it is applied at the next SetConnected(true).
  if (db_) sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout_.count()));
}

std::string TDBSQLiteConnection::GetDatabasePath() const {
  std::string name = fileName_;
  // Example: file name "settings" with directory "/data/" gives "/data/settings.sqb". A name
  // beginning with "/" ignores the directory.
  if (!name.empty() && ExtractFileExt(name).empty()) name += ".sqb";
  if (!name.empty() && name[0] == '/') return name;
  return directory_ + name;
}

std::string TDBSQLiteConnection::GetConnectionInfo() const {
  return std::string("TDBSQLiteConnection") + "SQLite " + sqlite3_libversion();
}

namespace {

uint32_t BigEndian(const unsigned char* bytes, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

bool FileHasContent(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

}  // namespace

// SQLite takes an empty file for a new database and reads a cut one until it
// meets the missing pages, so a damaged settings file would be filled with
// defaults or half read. Refused before SQLite sees it; an absent or
// unreadable file is left to SQLite's own message.
std::string TDBSQLiteConnection::CheckDatabaseFile(const std::string& path) {
  // Opened at its end so tellg gives the size. A file that cannot be opened answers "" and leaves
  // the message to sqlite3_open_v2.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return {};
  const std::streamoff size = file.tellg();
  const std::string head = "The settings database " + path;
  if (size == 0) return head + " is empty (0 bytes)";
  unsigned char header[100] = {};
  file.seekg(0);
  file.read(reinterpret_cast<char*>(header), sizeof header);
  // A file shorter than the 100-byte header, or without the SQLite magic text, is refused.
  if (size < static_cast<std::streamoff>(sizeof header) ||
      std::memcmp(header, "SQLite format 3", 16) != 0)
    return head + " is no SQLite database";
  // The page count in the header counts only when the header says it is
  // current; a journal or log beside the file may still hold the rest.
  const uint32_t pageSize = BigEndian(header + 16, 2) == 1 ? 65536 : BigEndian(header + 16, 2);
  const uint32_t pages = BigEndian(header + 28, 4);
  const bool countValid = pages != 0 && BigEndian(header + 24, 4) == BigEndian(header + 92, 4);
  if (countValid && !FileHasContent(path + "-journal") && !FileHasContent(path + "-wal")) {
    const auto expected = static_cast<std::streamoff>(pageSize) * pages;
    // Example: page size 4096 and 10 pages expect 40960 bytes, so a 32768-byte file answers
    // "truncated (32768 of 40960 bytes)".
    if (size < expected)
      return head + " is truncated (" + std::to_string(size) + " of " +
             std::to_string(expected) + " bytes)";
  }
  return {};
}

void TDBSQLiteConnection::SetConnected(bool value) {
  if (value == IsConnected()) return;
  if (!value) {
    // SQLite would roll an open transaction back on close anyway; doing it here lets the warning
    // record that it happened.
    if (SQLiteInTransaction()) {
      LogWarnObj(this,
                 "Offene Transaktion beim Schliessen wird zur\xFC"
                 "ckgesetzt");
      sqlite3_exec(db_, "rollback transaction", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
    TransactionCount = 0;
    AfterDisconnect();
    return;
  }
  if (OnBeforeConnect) OnBeforeConnect(this);
  const std::string path = GetDatabasePath();
  // An empty file is a new database only where creating one is asked for.
  struct stat info {};
  // Only a zero-length file that may be created passes the check below as a new database. A
  // read-only or no-create connection refuses it.
  const bool emptyToCreate = createIfMissing_ && !readOnly_ && stat(path.c_str(), &info) == 0 &&
                             info.st_size == 0;
  if (const std::string damage = CheckDatabaseFile(path); !damage.empty() && !emptyToCreate)
    throw EDBSQLiteError(this, damage + "; the file is left unchanged.", SQLITE_CORRUPT);
  int flags = readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  if (createIfMissing_ && !readOnly_) {
    // The new file is created here, exclusively: a link planted at its name in
    // the shared data directory is refused, not followed to create its target.
    struct stat st;
    // O_EXCL fails on an existing file, which is fine. Then only a symbolic link at the name stops
    // the open, and a plain existing file is opened by SQLite as usual.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0)
      ::close(fd);
    else if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
      throw EDBSQLiteError(
          this,
          "Can not create the settings database " + path + ": a symbolic link stands at its name",
          SQLITE_CANTOPEN);
    flags |= SQLITE_OPEN_CREATE;
  }
  flags |= SQLITE_OPEN_NOMUTEX;
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    const std::string reason =
        db ? Utf8ToCp1252(sqlite3_errmsg(db)) : std::string(sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    throw EDBSQLiteError(this, "Can not open the settings database " + path + ": " + reason, rc);
  }
  db_ = db;
  // Extended codes are on from here, which is why ErrorText and ExecSQLCode reduce codes with "&
  // 0xFF" before comparing.
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout_.count()));
  // With these off, a double-quoted name that is unknown is an error instead of silently becoming
  // a string literal.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  // SQLite reads the file only at the first statement: a file that is no
  // database, a damaged schema or a lock held by another program must fail
  // the opening, with its own reason, instead of the first later statement.
  const int probe =
      sqlite3_exec(db_, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
  if (probe != SQLITE_OK) {
    const std::string reason = ErrorText(probe);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw EDBSQLiteError(this, reason, probe);
  }
  TransactionCount = 0;
  AfterConnect();
}

void TDBSQLiteConnection::AfterConnect() {
  LastAccess = std::chrono::system_clock::now();
  // The idle timer starts only when an interval is set.
  ConnectionTimer.Enabled = ConnectionTimer.Interval != 0;
  if (OnConnectionChange) OnConnectionChange(this);
}

void TDBSQLiteConnection::AfterDisconnect() {
  if (OnConnectionChange) OnConnectionChange(this);
}

void TDBSQLiteConnection::SetKeepClosed(bool flag) {
  KeepClosed = flag;
  if (flag && IsConnected()) SetConnected(false);
}

void TDBSQLiteConnection::DisconnectIfIdle() {
  // SQLite's own state is checked too, so a transaction left open by a failed commit is not closed
  // underneath.
  if (!InTransaction() && !SQLiteInTransaction()) SetConnected(false);
}

void TDBSQLiteConnection::KeepAlive() {
  LastAccess = std::chrono::system_clock::now();
  if (!IsConnected()) SetConnected(true);
}

bool TDBSQLiteConnection::SQLiteInTransaction() const {
  return db_ && sqlite3_get_autocommit(db_) == 0;
}

bool TDBSQLiteConnection::CanWrite(std::string* reason) const {
  auto fail = [&](const std::string& why) {
    if (reason) *reason = why;
    return false;
  };
  const std::string path = GetDatabasePath();
  // The checks run from the cheapest to the file system. The directory must be writable too,
  // because SQLite creates its journal file beside the database.
  if (readOnly_) return fail("opened read-only");
  if (db_ && sqlite3_db_readonly(db_, "main") == 1) return fail("the file is opened read-only");
  if (access(path.c_str(), W_OK) != 0) return fail(path + ": " + std::strerror(errno));
  std::string dir = ExtractFilePath(path);
  if (dir.empty()) dir = ".";
  if (access(dir.c_str(), W_OK) != 0) return fail(dir + ": " + std::strerror(errno));
  return true;
}

std::string TDBSQLiteConnection::ErrorText(int rc) const {
  std::string message = db_ ? Utf8ToCp1252(sqlite3_errmsg(db_)) : std::string(sqlite3_errstr(rc));
  // Only the primary code selects the wording. For example, SQLITE_BUSY_SNAPSHOT also gives the
  // locked text with the wait time. Other codes keep SQLite's own message.
  switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "The settings database " + GetDatabasePath() +
             " is locked by another program; gave up after waiting " +
             std::to_string(busyTimeout_.count()) + " ms (" + message + ")";
    case SQLITE_READONLY:
      return "The settings database " + GetDatabasePath() + " can not be written (" + message + ")";
    case SQLITE_CORRUPT:
      return "The settings database " + GetDatabasePath() + " is damaged (" + message + ")";
    case SQLITE_NOTADB:
      return "The settings database " + GetDatabasePath() + " is no SQLite database (" + message +
             ")";
    default:
      return message;
  }
}

void TDBSQLiteConnection::RaiseError(int rc, const std::string& context) const {
  std::string text = ErrorText(rc);
  if (!context.empty()) text += "\r\nSQL: " + context;
  throw EDBSQLiteError(this, text, rc);
}

// Runs every statement in the text one after another. A statement is prepared from the remaining
// tail, and prepare_v2 gives back where the next one starts.
void TDBSQLiteConnection::RunStatements(const std::string& sqlUtf8) {
  const char* tail = sqlUtf8.c_str();
  const char* end = tail + sqlUtf8.size();
  while (tail < end) {
    TStatement stmt;
    const char* next = nullptr;
    int rc = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), stmt.Out(), &next);
    if (rc != SQLITE_OK) RaiseError(rc, FirstLine(Utf8ToCp1252(std::string(tail, end))));
    // A tail of only blanks or comments prepares to no statement and is skipped.
    if (stmt.Get()) {
      while ((rc = sqlite3_step(stmt.Get())) == SQLITE_ROW) {
      }
      if (rc != SQLITE_DONE) RaiseError(rc, FirstLine(Utf8ToCp1252(std::string(tail, next))));
    }
    // Stops when prepare makes no progress, so the loop cannot spin on an unparsable rest.
    if (!next || next == tail) break;
    tail = next;
  }
}

bool TDBSQLiteConnection::ExecSQL(const std::string& sql) {
  KeepAlive();
  RunStatements(Cp1252ToUtf8(sql));
  return true;
}

// Parameters are bound by position, the first vector element to "?" number 1. The answer is the
// number of rows changed.
int TDBSQLiteConnection::ExecParams(const std::string& sql,
                                    const std::vector<TFieldValue>& params) {
  KeepAlive();
  const std::string utf8 = Cp1252ToUtf8(sql);
  TStatement stmt;
  int rc =
      sqlite3_prepare_v2(db_, utf8.c_str(), static_cast<int>(utf8.size()), stmt.Out(), nullptr);
  if (rc != SQLITE_OK) RaiseError(rc, FirstLine(sql));
  for (size_t i = 0; i < params.size(); ++i) {
    rc = BindValue(stmt.Get(), static_cast<int>(i + 1), params[i]);
    if (rc != SQLITE_OK) RaiseError(rc, FirstLine(sql));
  }
  while ((rc = sqlite3_step(stmt.Get())) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) RaiseError(rc, FirstLine(sql));
  return sqlite3_changes(db_);
}

// Never throws for SQL errors: it answers the primary result code and leaves the message in
// lastErrorMessage_. A failed reconnect also ends up as a code.
int TDBSQLiteConnection::ExecSQLCode(const std::string& sql) {
  try {
    KeepAlive();
  } catch (const EDBSQLiteError& e) {
    lastErrorMessage_ = e.what();
    return e.PrimaryCode();
  }
  char* error = nullptr;
  const int rc = sqlite3_exec(db_, Cp1252ToUtf8(sql).c_str(), nullptr, nullptr, &error);
  lastErrorMessage_ = error ? Utf8ToCp1252(error) : std::string();
  sqlite3_free(error);
  return rc & 0xFF;
}

// All statements run in one transaction; the first failure rolls back the whole list and is
// rethrown.
void TDBSQLiteConnection::ExecSQLList(const std::vector<std::string>& list) {
  StartTransaction();
  try {
    for (const std::string& line : list) ExecSQL(line);
    Commit();
  } catch (const std::exception& e) {
    LogErrorObj(this, std::string("ExecSQLList: ") + e.what());
    RollBack();
    throw;
  }
}

std::unique_ptr<TDBQuery> TDBSQLiteConnection::CreateQuery(const std::string& sql) {
  return std::make_unique<TDBQuery>(*this, sql);
}

void TDBSQLiteConnection::EnsureSequenceTable() {
  if (!CheckTableExists(kSequenceTable))
    ExecSQL(
        "Create table sequenznummern( TableName char (50), NextID int default 0, "
        "StructureVersion int default 0)");
  // Written only when a name differs, so an up-to-date file stays untouched
  // (and a read-only one can still be opened).
  if (GetCountSternchen(
          "select count(*) from sequenznummern where TableName <> lower (TableName)") > 0)
    ExecSQL("Update sequenznummern set TableName = lower (TableName)");
}

void TDBSQLiteConnection::CreateNewField(const std::string& field, const std::string& table,
                                         const std::string& defaultValue,
                                         const std::string& sqlType) {
  if (FieldExists(field, table)) return;
  ExecSQL("alter table " + SqlIdentifier(table) + " add column " + SqlIdentifier(field) + " " +
          sqlType);
  // The column is checked again after the alter; if it is still missing the program aborts with
  // message 6.
  if (!FieldExists(field, table)) ErrorSystem().DisplayMessageAbort(kUnit, 6, std::string(), this);
  LogLevelObj(llAlways, this,
              "CreateNewField: Neues Feld \"" + field + "\" wurde erfolgreich angelegt!");
  TFieldValue fill;
  // CHAR types fill with the text. Other types fill with an integer only when the text
  // round-trips: "12" becomes 12, while "1.5" stays text because no integer prints as "1.5".
  if (UpperCase(sqlType).find("CHAR") != std::string::npos) {
    fill = defaultValue;
  } else {
    const int asInt = StrToIntDef(defaultValue, 0);
    if (std::to_string(asInt) == Trim(defaultValue))
      fill = static_cast<int64_t>(asInt);
    else
      fill = defaultValue;
  }
  // Sets the new column in every existing row, not only the rows added later.
  ExecParams("update " + SqlIdentifier(table) + " set " + SqlIdentifier(field) + " = ?", {fill});
  LogLevelObj(llAlways, this, "CreateNewField: Aktualisierung wurde erfolgreich durchgef\xFChrt!");
}

int TDBSQLiteConnection::GetCountSternchen(const std::string& sql) {
  dsTemporary_->SetSQL(sql);
  dsTemporary_->Open();
  const int rows = dsTemporary_->RecordCount();
  const int cols = dsTemporary_->FieldCount();
  // Anything other than exactly one row and one column aborts with message 7. A null result
  // answers 0.
  if (rows != 1 || cols != 1) {
    dsTemporary_->Close();
    ErrorSystem().DisplayMessageFmtAbort(kUnit, 7, {int64_t{rows}, int64_t{cols}}, this);
  }
  const TFieldValue v = dsTemporary_->Value(0);
  dsTemporary_->Close();
  if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<int>(*i);
  if (const auto* d = std::get_if<double>(&v)) return static_cast<int>(*d);
  if (const auto* s = std::get_if<std::string>(&v)) return StrToInt(*s);
  return 0;
}

int TDBSQLiteConnection::GetNextID(const std::string& table, int count, bool ownTransaction) {
  bool started = false;
  if (ownTransaction && !InTransaction()) {
    StartTransaction();
    started = true;
  } else if (ownTransaction) {
    LogErrorObj(this,
                "TDBServerConnection.GetNextID: TransAct=True & InTransaction, das sollte "
                "vermieden werden!!!");
  } else if (!InTransaction()) {
    LogErrorObj(
        this,
        "TDBServerConnection.GetNextID: TransAct=False & InTransaction = False, das ist B\xD6SE!");
  }
  const std::string name = LowerCase(table);
  try {
    // Adding count first, within the same transaction, reserves the whole range at once. Example:
    // NextID 1000 and count 3 store 1003 and answer 1001, so IDs 1001 to 1003 belong to the
    // caller.
    ExecParams("update \"sequenznummern\" set \"NextID\" = \"NextID\" + ? where \"TableName\" = ?",
               {int64_t{count}, name});
    querySequenznum_->SetParam("varTableName", name);
    querySequenznum_->Open();
    // A table without a sequence row changes nothing in the update above and aborts here with
    // message 2.
    if (querySequenznum_->RecordCount() != 1) {
      querySequenznum_->Close();
      ErrorSystem().DisplayMessageFmtAbort(kUnit, 2, {name}, this);
    }
    const TFieldValue v = querySequenznum_->Value("NextID");
    querySequenznum_->Close();
    const int64_t next = std::holds_alternative<int64_t>(v) ? std::get<int64_t>(v)
                         : std::holds_alternative<double>(v)
                             ? static_cast<int64_t>(std::get<double>(v))
                             : 0;
    if (started) Commit();
    return static_cast<int>(next - count + 1);
  } catch (const SilentAbort&) {
    if (started) RollBack();
    throw;
  } catch (const std::exception& e) {
    LogErrorObj(this, e.what());
    if (started) RollBack();
    throw;
  }
}

bool TDBSQLiteConnection::CheckTableSequID(const std::string& table, const std::string& idField,
                                           bool repair) {
  bool started = false;
  try {
    if (!InTransaction()) {
      StartTransaction();
      started = true;
    }
    const std::string name = LowerCase(table);
    querySequenznum_->SetParam("varTableName", name);
    querySequenznum_->Open();
    int64_t nextId = 0;
    // A missing sequence row counts as NextID 0, and an empty table as max ID 0, so both together
    // pass.
    if (querySequenznum_->RecordCount() >= 1) {
      const TFieldValue v = querySequenznum_->Value("NextID");
      if (const auto* i = std::get_if<int64_t>(&v)) nextId = *i;
    }
    querySequenznum_->Close();
    queryMaxRowId_->SetSQL("select max(" + SqlIdentifier(idField) + ") as MaxRowId from " +
                           SqlIdentifier(name));
    queryMaxRowId_->Open();
    int64_t maxId = 0;
    if (const auto* i = std::get_if<int64_t>(&queryMaxRowId_->Value(0))) maxId = *i;
    queryMaxRowId_->Close();
    const bool ok = nextId >= maxId;
    if (!ok) {
      LogErrorObj(this, "TDBServerConnection.CheckTableSequID: NextId (" + std::to_string(nextId) +
                            ") in Sequenznummern kleiner als max Rowid (" + std::to_string(maxId) +
                            ") f\xFCr Tabelle \"" + table + "\"");
      if (repair) {
        // The repair sets NextID to the current max ID. It must change exactly one row, or the
        // program aborts with message 1.
        const int changed = ExecParams(
            "update \"sequenznummern\" set \"NextID\" = ? where \"TableName\" = ?", {maxId, name});
        if (changed != 1) ErrorSystem().DisplayMessageFmtAbort(kUnit, 1, {name}, this);
      }
    }
    if (started) Commit();
    return ok;
  } catch (const std::exception& e) {
    LogErrorObj(this, e.what());
    if (started) {
      try {
        RollBack();
      } catch (const std::exception&) {
      }
    }
    return false;
  }
}

int TDBSQLiteConnection::GetTableStructureVersion(const std::string& table) {
  querySequenznum_->SetParam("varTableName", table);
  querySequenznum_->Open();
  // -1 means that the table has no sequence row; SetTableStructureVersion tests exactly this
  // value.
  if (querySequenznum_->RecordCount() != 1) {
    querySequenznum_->Close();
    LogWarnObj(this, "GetTableStructureVersion: Kein Eintrag f\xFCr Tabelle " + table);
    return -1;
  }
  try {
    const TFieldValue v = querySequenznum_->Value("StructureVersion");
    querySequenznum_->Close();
    if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<int>(*i);
    if (const auto* d = std::get_if<double>(&v)) return static_cast<int>(*d);
    if (const auto* s = std::get_if<std::string>(&v)) return StrToInt(*s);
    return 0;
  } catch (const std::exception& e) {
    querySequenznum_->Close();
    LogErrorObj(this, "GetTableStructureVersion: Exception bei Versionsabfrage f\xFCr " + table +
                          "\r\nMessage: " + e.what());
    CreateNewField("StructureVersion", kSequenceTable, "0", "integer");
    return 0;
  }
}

void TDBSQLiteConnection::SetTableStructureVersion(const std::string& table, int step) {
  try {
    if (GetTableStructureVersion(table) == -1) {
      // A new sequence row starts its IDs at NextID 1000.
      ExecParams(
          "insert into sequenznummern (TableName,StructureVersion,NextID) values (?, ?, 1000)",
          {table, int64_t{step}});
    } else {
      // The stored value is reduced modulo 1000 before step is added: a stored 2005 with step 3
      // gives 8.
      ExecParams(
          "update sequenznummern set StructureVersion = (\"StructureVersion\" % 1000 + ?) "
          "where TableName = ?",
          {int64_t{step}, table});
    }
    LogWarnObj(this, Format("Update Datenbankstruktur: Struktur-ID: %d f\xFCr Tabelle: %s",
                            {int64_t{step}, table}));
  } catch (const SilentAbort&) {
    throw;
  } catch (const std::exception& e) {
    ErrorSystem().DisplayMessageFmtAbort(kUnit, 5, {std::string(e.what())}, this);
  }
}

void TDBSQLiteConnection::ChangeTransactionCount(int delta) {
  KeepAlive();
  // A negative count is reset to 0 before the change is applied; a count above 1 is only logged.
  if (TransactionCount < 0) {
    LogWarnObj(this, "Transaction-Count < 0");
    TransactionCount = 0;
  } else if (TransactionCount > 1) {
    LogWarnObj(this, "Nested Transaction! Transaction-Count > 1");
  }
  TransactionCount += delta;
}

void TDBSQLiteConnection::StartTransaction() {
  try {
    KeepAlive();
    // Only the outermost start sends begin; nested starts only raise the counter.
    if (TransactionCount <= 0) {
      if (SQLiteInTransaction()) {
        // A transaction left open by a failed commit: its changes were reported.
        LogWarnObj(this,
                   "StartTransaction: offene Transaktion wird zur\xFC"
                   "ckgesetzt");
        RunStatements("rollback transaction");
      }
      // "immediate" takes the write lock at begin, so a lock held by another program fails here
      // instead of at the first write.
      RunStatements(IsExclusive() ? "begin exclusive transaction" : "begin immediate transaction");
    }
    ChangeTransactionCount(+1);
  } catch (const std::exception& e) {
    LogErrorObj(this, std::string("StartTransaction: ") + e.what());
    throw;
  }
}

void TDBSQLiteConnection::Commit() {
  try {
    // The counter is lowered first, and only the outermost commit reaches SQLite.
    ChangeTransactionCount(-1);
    if (TransactionCount < 1) RunStatements("commit transaction");
  } catch (const std::exception& e) {
    LogErrorObj(this, std::string("Commit: ") + e.what());
    // A commit refused while another program reads keeps the write lock:
    // nobody else could use the settings until this program ends. The
    // changes stay pending in the modules, so they can be saved again.
    if (TransactionCount < 1 && SQLiteInTransaction())
      sqlite3_exec(db_, "rollback transaction", nullptr, nullptr, nullptr);
    throw;
  }
}

void TDBSQLiteConnection::RollBack() {
  // Inside nested transactions a rollback aborts with message 8, because it would undo the outer
  // levels as well.
  if (TransactionCount > 1) ErrorSystem().DisplayMessageAbort(kUnit, 8, std::string(), this);
  try {
    if (SQLiteInTransaction())
      RunStatements("rollback transaction");
    else
      LogWarnObj(this, "RollBack: keine offene Transaktion");
    // The counter drops by one level only when it is positive, so a rollback without a counted
    // transaction leaves it at 0.
    if (TransactionCount > 0) ChangeTransactionCount(-1);
  } catch (const std::exception& e) {
    LogErrorObj(this, std::string("RollBack: ") + e.what());
    throw;
  }
}

bool TDBSQLiteConnection::CheckReadWrite() {
  try {
    // Each step runs only when the one before succeeded. If creating the check table fails for a
    // reason other than read-only (for example, it already exists), it is updated instead. The
    // answer is true for OK or SQLITE_NOTFOUND; thrown errors answer false.
    int rc = ExecSQLCode("Select count(*) from sequenznummern");
    if (rc == SQLITE_OK) {
      rc = ExecSQLCode("Create table temphnxcheckrw ( temphnxcheckrw int );");
      if (rc == SQLITE_OK)
        rc = ExecSQLCode("insert into temphnxcheckrw( temphnxcheckrw ) values ( 1 )");
      else if (rc != SQLITE_READONLY)
        rc = ExecSQLCode("update temphnxcheckrw set temphnxcheckrw = temphnxcheckrw + 1");
    }
    if (rc != SQLITE_OK) LogErrorObj(this, "SQLITE-Result Code: " + lastErrorMessage_);
    return rc == SQLITE_OK || rc == SQLITE_NOTFOUND;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace hnx
