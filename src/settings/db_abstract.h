// The dataset module bases: one module holds the cached rows of one settings
// table (dst), the provider between them and the database (dp), and the
// saving rules. Concrete modules give the table, the ID column, the query
// text and the field list.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/hnx_format.h"
#include "foundation/hnx_object.h"
#include "settings/recordset.h"

namespace hnx {

class TDBSQLiteConnection;

class TDBAbstract : public TComponent {
 public:
  using TConfirmEvent = std::function<void(TObject* sender, bool& goAhead)>;
  using TCountsChangedEvent = std::function<int(TObject* sender, int pendingChanges, int rowCount)>;
  // kind 0 open/refresh, 1 save; phase 0 before, 2 after.
  using TStateChangeEvent = std::function<void(TObject* sender, int kind, int phase)>;

  // The module uses the connection for its whole life; the connection must outlive it.
  explicit TDBAbstract(TDBSQLiteConnection& connection);
  ~TDBAbstract() override;
  TDBAbstract(const TDBAbstract&) = delete;
  TDBAbstract& operator=(const TDBAbstract&) = delete;

  TConfirmEvent OnConfirmSave;
  bool AutoApply = true;
  int BatchSize = 50;
  TDateTime StartTime{};
  TDateTime EndTime{};
  bool LocalMode = false;
  TConfirmEvent OnConfirmDelete;
  TCountsChangedEvent OnCountsChanged;
  TStateChangeEvent OnStateChange;
  uint8_t SortDirection = 1;
  std::string SortField;
  std::string LastUpdateError;
  uint8_t AccessMask = 65;
  std::string LocalFileName;
  // Name=Value lines given to every new row.
  std::vector<std::string> Defaults;
  bool RefreshingAfterSave = false;
  bool UpdateFailed = false;

  // Slots in the order of the module base.
  virtual void SetDefaults(TRecordSet& dataset);
  virtual void ValidateBeforePost(TRecordSet& dataset) {}
  virtual void dstBeforeRefresh(TRecordSet& dataset);
  virtual void dstAfterPost(TRecordSet& dataset);
  virtual void dpAfterApplyUpdates();
  virtual void dpUpdateError(int errorCode, const std::string& message);
  virtual void dpBeforeApplyUpdates();
  virtual void dstAfterRefresh(TRecordSet& dataset);
  virtual void dstBeforeOpen(TRecordSet& dataset);
  virtual void dstAfterOpen(TRecordSet& dataset);
  virtual void dstAfterDelete(TRecordSet& dataset);
  virtual void dstBeforeDelete(TRecordSet& dataset);
  virtual std::string GenerateInsertSQL(const std::vector<std::string>& fields) const;
  virtual std::string GenerateUpdateSQL(bool includeNulls,
                                        const std::vector<std::string>& fields) const;
  virtual std::string IndexFieldSuffix(const std::string& fieldName) const { return std::string(); }
  virtual int ChangeCount() const;
  virtual std::string ModuleName() const { return ClassName(); }
  virtual bool IsReadOnly() const { return dst_.ReadOnly(); }
  virtual std::string QuoteString(const std::string& text) const;
  virtual std::string NormalizeTableName(const std::string& name) const;
  TRecordSet& RecordSet() { return dst_; }
  const TRecordSet& RecordSet() const { return dst_; }
  virtual std::string GetFieldName4ID() const;
  TRecordSet& dst() { return dst_; }
  virtual std::string GetSortField() const { return SortField; }
  virtual void SetLocalMode(bool flag) { LocalMode = flag; }
  virtual void SetOnStateChange(TStateChangeEvent event) { OnStateChange = std::move(event); }
  virtual void BeforeSaveHook() {}
  virtual void BeforeApplyHook() {}
  virtual uint8_t GetAccessMask() const { return AccessMask; }
  virtual void SetAccessMask(uint8_t mask) { AccessMask = mask; }
  virtual int ModuleFormatVersion() const { return 1; }
  TDBSQLiteConnection& Connection() const { return connection_; }
  virtual void EndUpdate();
  virtual void CopyRecord(TRecordSet& source, TRecordSet& target);
  virtual void Append();
  // True when nothing is left to save. Raises EIAppError 1000 when the
  // database refused a row; the changes then stay pending.
  virtual bool SaveChanges(bool force);
  virtual void BeginUpdate();
  virtual void CopyFromStringlist(TRecordSet& set, const std::vector<std::string>& lines,
                                  bool post);
  virtual void OpenModule(bool databaseMode);
  virtual void ExportLines(std::vector<std::string>& target, char quote, char separator,
                           bool header);
  virtual void DeleteAll();
  virtual void DeleteCurrent();
  virtual void DuplicateCurrent();
  virtual void ForEachRecord(const std::function<void(TDBAbstract&)>& callback);
  // The callback clears its last argument to stop; the position is restored
  // only when the walk ran to the end. Answers whether it did.
  virtual bool ForEachRecordWhile(
      const std::string& value, bool withUpdate,
      const std::function<void(TDBAbstract&, const std::string&, bool&)>& callback);
  virtual void GotoNearestKey(const std::string& value);
  virtual bool LocateByID(int64_t id);
  virtual void Insert();
  virtual void LoadFromFile(const std::string& fileName);
  virtual void SaveToFile(const std::string& fileName);
  virtual void AfterLoadHook() {}
  virtual void Print();
  virtual std::string Record2String(const std::vector<std::string>& fieldNames, char quote,
                                    char separator) const;
  virtual std::string AllFieldsToText(bool captions, char separator, char quote) const;
  virtual void RefreshData();
  virtual void RefreshLookupFields() {}
  virtual void SortByField(const std::string& fieldName, uint8_t direction);
  virtual void ResetSort();
  virtual void SetAllFieldsReadOnly(bool flag);
  virtual void ApplyAccess(uint8_t value);
  virtual void CancelChanges();
  virtual void UndoLastChange();
  virtual void UndoFilter();

  // Name=Value lines of the current row (booleans as "0"/"1").
  static void RecordToStrings(const TRecordSet& set, std::vector<std::string>& lines);

 protected:
  // Field list of the module; display labels are translated here.
  void SetFields(std::vector<TFieldDef> defs);
  TRecordSetProvider& Provider() { return dp_; }
  // Called by the provider for each pending row before it is written.
  virtual void dpBeforeUpdateRecord(TRecordSetProvider::TDeltaRow& row, TUpdateKind kind) {}
  virtual void dpUpdateData(TRecordSet& set) {}
  virtual std::string dpGetTableName() const { return std::string(); }
  void FireCountsChanged();
  void FireStateChange(int kind, int phase);

 private:
  TDBSQLiteConnection& connection_;
  TRecordSet dst_;
  TRecordSetProvider dp_;
  bool transactionOpen_ = false;  // this module's apply opened a transaction
};

class TDBAbstractSimple : public TDBAbstract {
 public:
  explicit TDBAbstractSimple(TDBSQLiteConnection& connection);

  int64_t NextInsertID = -1;
  // Updates and deletes name every stored value in their condition, not only
  // the ID: a row that another program changed or deleted since it was read
  // is refused ("changed by another user") instead of being overwritten.
  bool WhereAllFields = false;

  std::string GetFieldName4ID() const override;
  void dpBeforeApplyUpdates() override;
  void BeforeApplyHook() override;
  virtual std::string GetBaseTable4ID() const;
  // Class-level structure operations (a temporary instance answers them).
  virtual bool IsTableCurrent(TDBSQLiteConnection& connection) const { return true; }
  virtual void CreateSQLTable(TDBSQLiteConnection& connection);
  virtual int GetTableID() const;

 protected:
  void dpBeforeUpdateRecord(TRecordSetProvider::TDeltaRow& row, TUpdateKind kind) override;
  void dpUpdateData(TRecordSet& set) override;
  std::string dpGetTableName() const override { return GetBaseTable4ID(); }
};

}  // namespace hnx
