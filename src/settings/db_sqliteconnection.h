// The one connection to the settings database: opening the SQLite file, the
// sequence table with its ID counters and structure versions, nested
// transactions, and the helpers the dataset modules and the upgrade use.
//
// Every value that does not come from the program's own code goes into SQL as
// a bound parameter; table and column names come only from the program's
// constants and are quoted as SQLite identifiers. Texts are stored as UTF-8 and
// handed out as Windows-1252; a stored text that is not valid UTF-8 is taken
// as Windows-1252 as it is.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_format.h"
#include "foundation/hnx_object.h"
#include "settings/recordset.h"

struct sqlite3;

namespace hnx {

class TDBSQLiteConnection;

// SQLite rejected a statement or could not open the file. ResultCode() is
// SQLite's (extended) result code.
class EDBSQLiteError : public EIDBError {
 public:
  EDBSQLiteError(const TObject* origin, const std::string& message, int resultCode)
      : EIDBError(origin, message, resultCode), resultCode_(resultCode) {}
  int ResultCode() const { return resultCode_; }
  int PrimaryCode() const { return resultCode_ & 0xFF; }

 private:
  int resultCode_;
};

// SQL text of an identifier: in double quotes, inner double quotes doubled.
// The connection turns off SQLite's fallback of double-quoted strings to
// literals, so a quoted name is always a name.
std::string SqlIdentifier(const std::string& name);

// A statement with named parameters (":name", matched ignoring case) that
// fetches all its rows at Open, so the cursor moves both ways and no SQLite
// statement outlives the call. Values are Windows-1252 texts, integers, floats or null.
class TDBQuery : public TComponent {
 public:
  explicit TDBQuery(TDBSQLiteConnection& connection, std::string sql = std::string());
  TDBQuery(const TDBQuery&) = delete;
  TDBQuery& operator=(const TDBQuery&) = delete;

  void SetSQL(const std::string& sql);  // closes and forgets the parameters
  const std::string& SQL() const { return sql_; }
  void SetParam(const std::string& name, const TFieldValue& value);
  void ClearParams() { params_.clear(); }

  void Open();     // raises EDBSQLiteError
  void ExecSQL();  // a statement without rows; raises EDBSQLiteError
  void Close();
  bool Active() const { return active_; }
  int RowsAffected() const { return rowsAffected_; }

  int RecordCount() const { return static_cast<int>(rows_.size()); }
  int FieldCount() const { return static_cast<int>(names_.size()); }
  const std::string& FieldName(int column) const { return names_.at(column); }
  const std::string& DeclaredType(int column) const { return types_.at(column); }
  int FieldIndex(const std::string& name) const;  // -1 when absent; ignoring case
  bool Eof() const { return row_ >= rows_.size(); }
  void First() { row_ = 0; }
  void Next() {
    if (row_ < rows_.size()) ++row_;
  }
  const TFieldValue& Value(int column) const;  // of the current row
  const TFieldValue& Value(const std::string& name) const;

 private:
  TDBSQLiteConnection& connection_;
  std::string sql_;
  std::vector<std::pair<std::string, TFieldValue>> params_;
  bool active_ = false;
  int rowsAffected_ = 0;
  std::vector<std::string> names_;
  std::vector<std::string> types_;
  std::vector<std::vector<TFieldValue>> rows_;
  size_t row_ = 0;
  friend class TDBSQLiteConnection;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// The abstract server connection: the operations every database connection
// offers, with the few that have a body of their own here.
class TDBAbstractServerConnection : public TComponent {
 public:
  struct TConnectionTimer {
    int Interval = 0;  // milliseconds; 0 = the idle close never runs
    bool Enabled = false;
  };

  TDBAbstractServerConnection();
  ~TDBAbstractServerConnection() override;
  TDBAbstractServerConnection(const TDBAbstractServerConnection&) = delete;
  TDBAbstractServerConnection& operator=(const TDBAbstractServerConnection&) = delete;

  TNotifyEvent OnConnectionChange;
  TNotifyEvent OnBeforeConnect;
  std::string IdentifierQuote;
  TConnectionTimer ConnectionTimer;

  virtual bool IsConnected() const = 0;
  virtual void SetConnected(bool value) = 0;
  virtual std::string GetDatabasePath() const = 0;
  virtual void SetDatabaseName(const std::string& name) = 0;
  virtual bool IsExclusive() const = 0;
  virtual void SetExclusive(bool flag) = 0;
  virtual bool IsLocal() const = 0;
  virtual std::string GetConnectionInfo() const = 0;
  virtual bool InTransaction() const = 0;
  virtual std::string QuoteLiteral(const std::string& text) const;
  virtual std::string FormatSQLDate(TDateTime date) const;
  virtual std::string FormatSQLDateTime(TDateTime dateTime) const;
  virtual void SetKeepClosed(bool flag) = 0;
  virtual void DisconnectIfIdle() = 0;
  virtual bool CheckReadWrite() { return true; }
  virtual void EnsureSequenceTable() = 0;
  virtual bool CheckTableExists(const std::string& table);
  virtual bool FieldExists(const std::string& field, const std::string& table);
  virtual bool CheckTransactionState(const std::string& context, bool expectOwnTransaction);
  virtual std::unique_ptr<TDBQuery> CreateQuery(const std::string& sql) = 0;
  virtual void CreateNewField(const std::string& field, const std::string& table,
                              const std::string& defaultValue, const std::string& sqlType) = 0;
  virtual bool ExecSQL(const std::string& sql) = 0;
  virtual void ExecSQLList(const std::vector<std::string>& list) = 0;
  // Statements as text from the current row of a record set; nothing executes them.
  virtual std::string GenerateUpdateSQL(const std::string& table, bool includeNulls,
                                        const TRecordSet& record,
                                        const std::vector<std::string>& fields) const;
  virtual std::string GenerateInsertSQL(const std::string& table, const TRecordSet& record,
                                        const std::vector<std::string>& fields) const;
  virtual int GetCountSternchen(const std::string& sql) = 0;
  virtual int GetNextID(const std::string& table, int count, bool ownTransaction) = 0;
  virtual bool CheckTableSequID(const std::string& table, const std::string& idField, bool repair) {
    return true;
  }
  virtual int GetTableStructureVersion(const std::string& table) = 0;
  virtual void SetTableStructureVersion(const std::string& table, int step) = 0;
  virtual std::string QuoteString(const std::string& text) const { return QuoteLiteral(text); }
  virtual std::string QuoteFieldName(const std::string& field) const;
  virtual std::string QuoteIdentifier(const std::string& name) const;
  virtual std::string NormalizeTableName(const std::string& name) const;
  virtual void Commit() = 0;
  virtual void RollBack() = 0;
  virtual void StartTransaction() = 0;
  virtual void KeepAlive() = 0;

  void ConnectionTimerTimer();
};

// The SQLite connection. One per process in the main program (owned by the
// data manager); tests and the migration may open more on other files.
class TDBSQLiteConnection : public TDBAbstractServerConnection {
 public:
  static constexpr const char* kSequenceTable = "sequenznummern";
  static constexpr const char* kCheckRWTable = "temphnxcheckrw";

  TDBSQLiteConnection();
  ~TDBSQLiteConnection() override;

  // The file is given as folder and name; its default extension is ".sqb".
  void SetDirectory(const std::string& directory);
  const std::string& Directory() const { return directory_; }
  // Open the file read-only: nothing can be written through this connection.
  void SetReadOnly(bool value) { readOnly_ = value; }
  bool ReadOnly() const { return readOnly_; }
  // Create the file when opening and it is missing (first start only); a
  // symbolic link at the file's name is then refused, not followed.
  void SetCreateIfMissing(bool value) { createIfMissing_ = value; }
  // How long a statement waits for a database locked by another process
  // before it fails with a clear error.
  void SetBusyTimeout(std::chrono::milliseconds timeout);
  std::chrono::milliseconds BusyTimeout() const { return busyTimeout_; }

  bool IsConnected() const override { return db_ != nullptr; }
  // Opening refuses a file that is empty (unless creating is asked for), not
  // SQLite or shorter than its header says (EDBSQLiteError, the file untouched).
  void SetConnected(bool value) override;
  // Why the file at path is no usable database; empty when it looks whole.
  static std::string CheckDatabaseFile(const std::string& path);
  std::string GetDatabasePath() const override;
  void SetDatabaseName(const std::string& name) override { fileName_ = name; }
  bool IsExclusive() const override { return transactionType_ == "EXCLUSIVE"; }
  void SetExclusive(bool flag) override { transactionType_ = flag ? "EXCLUSIVE" : "DEFAULT"; }
  bool IsLocal() const override { return true; }
  std::string GetConnectionInfo() const override;
  bool InTransaction() const override { return TransactionCount > 0; }
  void SetKeepClosed(bool flag) override;
  void DisconnectIfIdle() override;
  bool CheckReadWrite() override;
  void EnsureSequenceTable() override;
  std::unique_ptr<TDBQuery> CreateQuery(const std::string& sql) override;
  void CreateNewField(const std::string& field, const std::string& table,
                      const std::string& defaultValue, const std::string& sqlType) override;
  bool ExecSQL(const std::string& sql) override;
  void ExecSQLList(const std::vector<std::string>& list) override;
  int GetCountSternchen(const std::string& sql) override;
  int GetNextID(const std::string& table, int count, bool ownTransaction) override;
  bool CheckTableSequID(const std::string& table, const std::string& idField, bool repair) override;
  int GetTableStructureVersion(const std::string& table) override;
  void SetTableStructureVersion(const std::string& table, int step) override;
  void Commit() override;
  void RollBack() override;
  void StartTransaction() override;
  void KeepAlive() override;

  // Runs one statement with bound parameters; raises EDBSQLiteError.
  // Answers the number of rows changed.
  int ExecParams(const std::string& sql, const std::vector<TFieldValue>& params);
  // Runs statements without raising; answers SQLite's result code. The text
  // of the last failure is in LastErrorMessage().
  int ExecSQLCode(const std::string& sql);
  const std::string& LastErrorMessage() const { return lastErrorMessage_; }
  // True when SQLite holds an open transaction on this connection.
  bool SQLiteInTransaction() const;
  // Whether the open file can be written (file, its folder for the journal,
  // the open mode); the reason in system words when not. Writes nothing.
  bool CanWrite(std::string* reason = nullptr) const;
  sqlite3* Handle() const { return db_; }

  bool KeepClosed = false;
  std::string ComputerName;
  int TransactionCount = 0;
  TDateTime LastAccess{};

 private:
  friend class TDBQuery;
  void DataModuleCreate();
  void AfterConnect();
  void AfterDisconnect();
  void ChangeTransactionCount(int delta);
  // Raises EDBSQLiteError for rc with the connection's error text, explaining
  // a locked or read-only database.
  [[noreturn]] void RaiseError(int rc, const std::string& context) const;
  std::string ErrorText(int rc) const;
  void RunStatements(const std::string& sqlUtf8);

  sqlite3* db_ = nullptr;
  std::string directory_;
  std::string fileName_;
  std::string transactionType_ = "DEFAULT";
  bool readOnly_ = false;
  bool createIfMissing_ = false;
  std::chrono::milliseconds busyTimeout_{5000};
  std::string lastErrorMessage_;
  std::unique_ptr<TDBQuery> querySequenznum_;
  std::unique_ptr<TDBQuery> queryMaxRowId_;
  std::unique_ptr<TDBQuery> dsTemporary_;
};

}  // namespace hnx
