// The cached record set under every dataset module: typed fields, the rows of
// one query, a change log with the old values, a cursor with bookmarks,
// in-memory sort indexes and the browse/edit/insert states. It knows no SQL;
// TRecordSetProvider fills it from the database and writes its pending changes
// back. Nothing here depends on a window toolkit: a view attaches through
// TRecordSetObserver.
//
// Texts are Windows-1252 byte strings like every text of the core.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "foundation/hnx_object.h"

namespace hnx {

class TDBSQLiteConnection;
class TRecordSet;

enum TFieldType { ftUnknown, ftString, ftSmallint, ftInteger, ftFloat, ftBoolean };

// Null, integer, floating value or text.
using TFieldValue = std::variant<std::monostate, int64_t, double, std::string>;

inline bool IsNullValue(const TFieldValue& v) {
  return std::holds_alternative<std::monostate>(v);
}
// Text form of a value: "" for null, integers in decimal, floats in their
// shortest form with "." as separator.
std::string ValueToText(const TFieldValue& v);

struct TFieldDef {
  std::string Name;
  TFieldType DataType = ftString;
  int Size = 0;  // strings: the most bytes a value keeps
  std::string DisplayLabel;
  int DisplayWidth = 0;  // 0: the size for strings, 10 otherwise
  bool Required = false;
  bool ReadOnly = false;
  bool Visible = true;
  // Allowed range of a numeric field; checked when a value is set.
  bool HasRange = false;
  double MinValue = 0;
  double MaxValue = 0;
  // Provider flags: written by updates, compared in the WHERE clause, part of the key.
  bool InUpdate = true;
  bool InWhere = false;
  bool InKey = false;
};

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum TUpdateKind { ukModify, ukInsert, ukDelete };

using TBookmark = uint64_t;  // 0: none

// Errors of the record set itself (wrong state, unknown field, bad value).
class EDatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One column of a record set. Reads give the current row (the edit buffer
// while editing); writes need the edit or insert state.
class TField {
 public:
  TField(TRecordSet& owner, int index, TFieldDef def);
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  const TFieldDef& Def() const { return def_; }
  TFieldDef& Def() { return def_; }
  const std::string& FieldName() const { return def_.Name; }
  TFieldType DataType() const { return def_.DataType; }
  int Index() const { return index_; }
  int Size() const { return def_.Size; }
  int DisplayWidth() const;
  std::string DisplayLabel() const {
    return def_.DisplayLabel.empty() ? def_.Name : def_.DisplayLabel;
  }
  bool ReadOnly() const { return def_.ReadOnly; }
  void SetReadOnly(bool value) { def_.ReadOnly = value; }

  bool IsNull() const;
  TFieldValue Value() const;
  // The value before the pending change of the row (the stored value).
  TFieldValue OldValue() const;
  std::string AsString() const;
  int64_t AsInteger() const;  // null: 0; a text that is no number raises EConvertError
  double AsFloat() const;
  bool AsBoolean() const;  // numbers: not 0; texts: "1", "true", "yes" (any case)

  void SetValue(const TFieldValue& value);
  void SetAsString(const std::string& text);  // "" on a numeric field stores null
  void SetAsInteger(int64_t value);
  void SetAsFloat(double value);
  void SetAsBoolean(bool value);
  void Clear();

  // Display text and its setter; a module may replace them (code fields, paths).
  std::function<std::string(const TField&)> OnGetText;
  std::function<void(TField&, const std::string&)> OnSetText;
  std::string Text() const;
  void SetText(const std::string& text);

 private:
  TFieldValue Coerce(const TFieldValue& value) const;

  TRecordSet& owner_;
  int index_;
  TFieldDef def_;
};

// A view over a record set (a table model of the windowed program) hears of changes here.
class TRecordSetObserver {
 public:
  virtual ~TRecordSetObserver() = default;
  virtual void DataSetChanged(TRecordSet&) {}    // rows, order or values changed
  virtual void ControlsDisabled(TRecordSet&) {}  // first DisableControls
  virtual void ControlsEnabled(TRecordSet&) {}   // last EnableControls
  // The current row changed (not told while the controls are disabled).
  virtual void CursorMoved(TRecordSet&) {}
};

struct TLocateOptions {
  bool CaseInsensitive = false;
  bool PartialKey = false;
};

class TRecordSet : public TComponent {
 public:
  using TEvent = std::function<void(TRecordSet&)>;

  TRecordSet();
  ~TRecordSet() override;
  TRecordSet(const TRecordSet&) = delete;
  TRecordSet& operator=(const TRecordSet&) = delete;

  // --- fields ---
  // Replaces the field list; only while inactive.
  void SetFieldDefs(const std::vector<TFieldDef>& defs);
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField& Field(int index) { return *fields_.at(index); }
  const TField& Field(int index) const { return *fields_.at(index); }
  TField* FindField(const std::string& name);  // ignoring case
  const TField* FindField(const std::string& name) const;
  TField& FieldByName(const std::string& name);  // raises EDatabaseError "Field 'x' not found"
  const TField& FieldByName(const std::string& name) const;

  // --- opening ---
  // Without provider: an empty set of the field list (the client dataset's CreateDataSet).
  void SetProvider(class TRecordSetProvider* provider) { provider_ = provider; }
  TRecordSetProvider* Provider() const { return provider_; }
  void Open();
  void CreateDataSet();
  void Close();
  bool Active() const { return state_ != dsInactive; }
  // Re-reads from the provider; pending changes must have been saved or cancelled.
  void Refresh();
  // Loader interface for the provider: replaces all rows (change log cleared).
  // A row keeps its bookmark when a row with the same key value was there before.
  void LoadRows(std::vector<std::vector<TFieldValue>> rows);

  TDataSetState State() const { return state_; }
  bool Modified() const { return modified_; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  // Field whose value identifies a row across re-reads (the provider's key).
  void SetKeyField(const std::string& name) { keyField_ = name; }
  const std::string& KeyField() const { return keyField_; }

  // --- navigation (over the visible rows in the current order) ---
  int RecordCount() const { return static_cast<int>(order_.size()); }
  bool IsEmpty() const { return order_.empty(); }
  int RecNo() const { return order_.empty() ? 0 : cursor_ + 1; }  // 1-based, 0 when empty
  void SetRecNo(int recNo);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  void First();
  void Last();
  void Next();
  void Prior();
  // The current row's 0-based position in the order; 0 when empty.
  int CurrentPos() const { return cursor_; }
  // Reading any visible row without moving the cursor (views paint every row).
  // pos is 0-based in the current order; the current row answers from its
  // edit buffer. TextAt goes through the field's OnGetText as if the row were
  // current. No event fires.
  TFieldValue ValueAt(int pos, int field) const;
  std::string TextAt(int pos, int field) const;
  TBookmark GetBookmark() const;
  bool BookmarkValid(TBookmark bookmark) const;
  void GotoBookmark(TBookmark bookmark);  // raises for an invalid bookmark

  // --- editing ---
  void Edit();
  void Insert();  // before the current row
  void Append();  // after the last row
  void Post();
  void Cancel();
  void Delete();

  // --- change log ---
  // One entry per posted change or delete.
  int ChangeCount() const { return static_cast<int>(log_.size()); }
  TUpdateStatus UpdateStatus() const;  // of the current row
  void CancelUpdates();                // discards every pending change
  bool UndoLastChange(bool followChange);
  // Pending rows in the order of their first change: what an apply writes.
  struct TDeltaEntry {
    TBookmark bookmark;
    TUpdateKind kind;
  };
  std::vector<TDeltaEntry> Delta() const;
  const std::vector<TFieldValue>& DeltaNewValues(TBookmark bookmark) const;
  const std::vector<TFieldValue>& DeltaOldValues(TBookmark bookmark) const;
  // Accepts the given new values of every pending row: the changes are now
  // the stored state (the client dataset's reconcile after a good apply).
  void MergeChangeLog(const std::unordered_map<TBookmark, std::vector<TFieldValue>>& applied);
  void MergeChangeLog();

  // --- order ---
  static constexpr const char* kDefaultOrder = "DEFAULT_ORDER";
  static constexpr const char* kChangeIndex = "CHANGEINDEX";
  // Fields separated by ";"; strings compare ignoring case when asked.
  void AddIndex(const std::string& name, const std::string& fields, bool caseInsensitive,
                bool descending);
  void DeleteIndex(const std::string& name);
  bool HasIndex(const std::string& name) const;
  std::vector<std::string> IndexNames() const;
  const std::string& IndexName() const { return indexName_; }
  void SetIndexName(const std::string& name);  // "" = DEFAULT_ORDER

  // --- search ---
  // Fields separated by ";", one value per field; the found row becomes current.
  bool Locate(const std::string& fields, const std::vector<TFieldValue>& values,
              TLocateOptions options = {});

  // --- local file ---
  // The visible rows with the field list, in a private binary layout; loading
  // needs the same field names and leaves no pending change.
  std::string SaveToBytes() const;
  void LoadFromBytes(const std::string& bytes);

  // --- views ---
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }
  void AddObserver(TRecordSetObserver* observer);
  void RemoveObserver(TRecordSetObserver* observer);

  // --- events (wired by the owning module) ---
  TEvent BeforeOpen, AfterOpen, BeforeRefresh, AfterRefresh, BeforeClose;
  TEvent OnNewRecord, AfterInsert, BeforeEdit, BeforePost, AfterPost, AfterCancel;
  TEvent BeforeDelete, AfterDelete, AfterScroll;

 private:
  friend class TField;
  struct TRow {
    TBookmark id = 0;
    std::vector<TFieldValue> values;    // current values
    std::vector<TFieldValue> original;  // as stored (valid for modified/deleted rows)
    TUpdateStatus status = usUnmodified;
  };
  struct TLogEntry {
    TBookmark row;
    TUpdateKind kind;
    std::vector<TFieldValue> before;  // values before this change
    TUpdateStatus statusBefore;
    size_t naturalPos;  // position in rows_ (for undoing a delete)
  };
  struct TIndex {
    std::string name;
    std::vector<int> fields;
    bool caseInsensitive = false;
    bool descending = false;
  };

  TRow* FindRow(TBookmark id) const;
  TRow* CurrentRow() const;
  const std::vector<TFieldValue>& CurrentValues() const;
  std::vector<TFieldValue>& EditBuffer();
  void CheckActive() const;
  void CheckBrowse();
  void CheckCanModify() const;
  void RebuildOrder(TBookmark keep);
  void SetCursor(int pos, bool scroll);
  void Notify();
  int CompareRows(const TRow& a, const TRow& b, const TIndex& index) const;
  void BeginInsert(bool append);
  void ClearRows();

  std::vector<std::unique_ptr<TField>> fields_;
  TRecordSetProvider* provider_ = nullptr;
  std::vector<std::unique_ptr<TRow>> rows_;  // natural order, deleted rows included
  std::vector<TRow*> order_;                 // visible rows in the current order
  std::vector<TLogEntry> log_;
  std::vector<TIndex> indexes_;
  std::string indexName_;
  std::string keyField_;
  TDataSetState state_ = dsInactive;
  int cursor_ = 0;
  bool eof_ = true;
  bool bof_ = true;
  bool modified_ = false;
  bool readOnly_ = false;
  TBookmark nextId_ = 1;
  // Edit/insert buffer and the position an inserted row takes.
  std::vector<TFieldValue> buffer_;
  std::unique_ptr<TRow> insertRow_;
  size_t insertNaturalPos_ = 0;
  int insertOrderPos_ = 0;
  int disableCount_ = 0;
  std::vector<TRecordSetObserver*> observers_;
  // The row TextAt reads while it borrows the current-row accessors.
  mutable const TRow* peekRow_ = nullptr;
};

// Between a record set and the database: runs the query text to fill the set,
// and writes its pending rows as one prepared INSERT, UPDATE or DELETE per row,
// keyed by the fields flagged InWhere (the ID column). It starts no transaction
// of its own: the hooks below let the owner open and close it.
class TRecordSetProvider : public TObject {
 public:
  // Access to one pending row during an apply; changes go to the values written.
  class TDeltaRow {
   public:
    TDeltaRow(TRecordSet& set, std::vector<TFieldValue>& values,
              const std::vector<TFieldValue>& old)
        : set_(set), values_(values), old_(old) {}
    TFieldValue NewValue(const std::string& field) const;
    TFieldValue OldValue(const std::string& field) const;
    void SetNewValue(const std::string& field, const TFieldValue& value);

   private:
    TRecordSet& set_;
    std::vector<TFieldValue>& values_;
    const std::vector<TFieldValue>& old_;
  };

  explicit TRecordSetProvider(TDBSQLiteConnection& connection) : connection_(&connection) {}

  TDBSQLiteConnection& Connection() const { return *connection_; }
  // The statement that fills the set; the program's own text only.
  std::string QueryText;
  // Table the changes go to; asked for at each apply.
  std::function<std::string()> OnGetTableName;

  std::function<void()> BeforeApplyUpdates;
  std::function<void()> AfterApplyUpdates;
  std::function<void(TDeltaRow&, TUpdateKind)> BeforeUpdateRecord;
  // Error code of the database (0 when none) and its text.
  std::function<void(int code, const std::string& message)> OnUpdateError;
  // Called once per apply before the rows are written, to adjust the key flags.
  std::function<void(TRecordSet&)> OnUpdateData;

  // Fills the set with the rows of QueryText. Fields missing from the set's
  // field list are taken from the result's columns when the list is empty.
  void Fetch(TRecordSet& set);
  // Written values of the pending rows, by bookmark (for MergeChangeLog).
  using TAppliedRows = std::unordered_map<TBookmark, std::vector<TFieldValue>>;
  // Writes the pending rows, stopping after more than maxErrors errors. The
  // set takes the written values only when no row failed and
  // AfterApplyUpdates returned normally. Answers the number of failed rows.
  // With keepPending the set keeps its change log and the written values go
  // there instead, for an owner that commits several sets in one transaction
  // and merges them only after the commit.
  int ApplyUpdates(TRecordSet& set, int maxErrors, TAppliedRows* keepPending = nullptr);

 private:
  TDBSQLiteConnection* connection_;
};

// Case-insensitive comparison of Windows-1252 texts (letters with accents too).
int CompareTextCp1252(const std::string& a, const std::string& b);
// The text with every letter folded as CompareTextCp1252 folds it: two texts
// compare equal there exactly when their folded forms are equal (hash keys).
std::string FoldTextCp1252(std::string_view text);

}  // namespace hnx
