/*
 * Base of the dataset modules: a record set dst_ with provider dp_ over the shared SQLite
 * connection, whose events the constructor routes to overridable handlers. Posts and deletes feed
 * SaveChanges, which either saves at once (AutoApply) or collects up to BatchSize changes. It
 * applies them through the provider inside a transaction that dpBeforeApplyUpdates opens and
 * dpAfterApplyUpdates commits or rolls back, then refreshes without saving again.
 * TDBAbstractSimple numbers new rows from a block of sequence ids reserved per save. Several hooks
 * throw EIHackError until a subclass overrides them.
 */
#include "settings/db_abstract.h"

#include <chrono>

#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "settings/db_sqliteconnection.h"

namespace hnx {

namespace {

// Formats as hh:nn:ss:zzz; e.g. 3723456 ms gives 1 h, 2 min, 3 s and 456 ms, so "01:02:03:456".
std::string Elapsed(TDateTime start, TDateTime end) {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(end - start).count();
  const long long h = ms / 3600000, n = ms / 60000 % 60, s = ms / 1000 % 60, z = ms % 1000;
  return IntToStrZerofill(h, 2) + ":" + IntToStrZerofill(n, 2) + ":" + IntToStrZerofill(s, 2) +
         ":" + IntToStrZerofill(z, 3);
}

TDateTime Now() {
  return std::chrono::system_clock::now();
}

}  // namespace

// ---------------------------------------------------------------- TDBAbstract

TDBAbstract::TDBAbstract(TDBSQLiteConnection& connection)
    : connection_(connection), dp_(connection) {
  SortDirection = 1;
  SortField.clear();
  LocalFileName.clear();
  AutoApply = true;
  RefreshingAfterSave = false;
  BatchSize = 50;
  // Only a zero mask is replaced by the default.
  if (AccessMask == 0) AccessMask = 65;
  dst_.AfterInsert = [this](TRecordSet& ds) { SetDefaults(ds); };
  dst_.BeforePost = [this](TRecordSet& ds) { ValidateBeforePost(ds); };
  dst_.BeforeRefresh = [this](TRecordSet& ds) { dstBeforeRefresh(ds); };
  dst_.AfterPost = [this](TRecordSet& ds) { dstAfterPost(ds); };
  dst_.AfterRefresh = [this](TRecordSet& ds) { dstAfterRefresh(ds); };
  dst_.BeforeOpen = [this](TRecordSet& ds) { dstBeforeOpen(ds); };
  dst_.AfterOpen = [this](TRecordSet& ds) { dstAfterOpen(ds); };
  dst_.AfterDelete = [this](TRecordSet& ds) { dstAfterDelete(ds); };
  dst_.BeforeDelete = [this](TRecordSet& ds) { dstBeforeDelete(ds); };
  // The provider dp_ was constructed over the same connection as this module.
  dst_.SetProvider(&dp_);
  dp_.OnGetTableName = [this] { return dpGetTableName(); };
  dp_.BeforeApplyUpdates = [this] { dpBeforeApplyUpdates(); };
  dp_.AfterApplyUpdates = [this] { dpAfterApplyUpdates(); };
  dp_.OnUpdateError = [this](int code, const std::string& message) {
    dpUpdateError(code, message);
  };
  dp_.BeforeUpdateRecord = [this](TRecordSetProvider::TDeltaRow& row, TUpdateKind kind) {
    dpBeforeUpdateRecord(row, kind);
  };
  dp_.OnUpdateData = [this](TRecordSet& set) { dpUpdateData(set); };
}

TDBAbstract::~TDBAbstract() {
  // The record set's handlers point back here; nothing may call them now.
  dst_.AfterInsert = nullptr;
  dst_.BeforePost = dst_.BeforeRefresh = dst_.AfterPost = dst_.AfterRefresh = nullptr;
  dst_.BeforeOpen = dst_.AfterOpen = dst_.AfterDelete = dst_.BeforeDelete = nullptr;
  dst_.AfterScroll = nullptr;
}

void TDBAbstract::SetFields(std::vector<TFieldDef> defs) {
  // Only non-empty labels are translated; defs is a copy, so the caller's list is unchanged.
  for (TFieldDef& def : defs)
    if (!def.DisplayLabel.empty()) def.DisplayLabel = Translate(def.DisplayLabel);
  dst_.SetFieldDefs(defs);
}

void TDBAbstract::FireCountsChanged() {
  if (OnCountsChanged) OnCountsChanged(this, ChangeCount(), dst_.RecordCount());
}

void TDBAbstract::FireStateChange(int kind, int phase) {
  if (OnStateChange) OnStateChange(this, kind, phase);
}

void TDBAbstract::SetDefaults(TRecordSet& dataset) {
  // ID -1 marks a row not saved yet; defaults fill the row without posting it, so it stays in
  // insert state.
  dataset.FieldByName(GetFieldName4ID()).SetAsInteger(-1);
  LogDetailObj(this, "Neuer Datensatz eingef\xFCgt");
  CopyFromStringlist(dataset, Defaults, false);
}

void TDBAbstract::dstBeforeRefresh(TRecordSet&) {
  // A refresh that SaveChanges starts itself must not save again; any other refresh first saves
  // pending changes (unforced) so they are not discarded.
  if (RefreshingAfterSave) return;
  SaveChanges(false);
  FireStateChange(0, 0);
  StartTime = Now();
}

void TDBAbstract::dstAfterPost(TRecordSet&) {
  FireCountsChanged();
  // Without AutoApply changes collect: with BatchSize 50, the 49th post saves nothing and the 50th
  // saves all.
  if (AutoApply || ChangeCount() >= BatchSize) SaveChanges(true);
}

void TDBAbstract::dpBeforeApplyUpdates() {
  UpdateFailed = false;
  BeforeApplyHook();
  connection_.StartTransaction();
  // Tells SaveChanges to roll back if ApplyUpdates throws before dpAfterApplyUpdates runs.
  transactionOpen_ = true;
}

void TDBAbstract::dpAfterApplyUpdates() {
  transactionOpen_ = false;
  // One row error reported through dpUpdateError rolls back the whole batch.
  if (UpdateFailed)
    connection_.RollBack();
  else
    connection_.Commit();
}

void TDBAbstract::dpUpdateError(int errorCode, const std::string& message) {
  UpdateFailed = true;
  // Code 19 with message "m" gives "Error number:19\r\nm"; code 0 gives "\r\nm".
  LastUpdateError = (errorCode != 0 ? "Error number:" + std::to_string(errorCode) : std::string()) +
                    "\r\n" + message;
}

void TDBAbstract::dstAfterRefresh(TRecordSet&) {
  EndTime = Now();
  LogDetailObj(this, "DB-Refresh: " + Elapsed(StartTime, EndTime));
  FireStateChange(0, 2);
}

void TDBAbstract::dstBeforeOpen(TRecordSet&) {
  // The key field comes from GetFieldName4ID only when none is set; the base version throws
  // EIHackError, which is swallowed so such a module opens without a key field.
  if (dst_.KeyField().empty()) {
    try {
      dst_.SetKeyField(GetFieldName4ID());
    } catch (const EIHackError&) {
    }
  }
  connection_.KeepAlive();
  FireStateChange(0, 0);
  StartTime = Now();
}

void TDBAbstract::dstAfterOpen(TRecordSet&) {
  EndTime = Now();
  LogDetailObj(this, "DB-Open: " + Elapsed(StartTime, EndTime));
  FireStateChange(0, 2);
}

void TDBAbstract::dstAfterDelete(TRecordSet&) {
  FireCountsChanged();
  if (AutoApply) SaveChanges(true);
}

void TDBAbstract::dstBeforeDelete(TRecordSet&) {
  if (!OnConfirmDelete) return;
  bool allowed = true;
  OnConfirmDelete(this, allowed);
  // A refused confirmation throws out of the delete call.
  if (!allowed) throw SilentAbort();
}

std::string TDBAbstract::GenerateInsertSQL(const std::vector<std::string>& fields) const {
  return connection_.GenerateInsertSQL(dpGetTableName(), dst_, fields);
}

std::string TDBAbstract::GenerateUpdateSQL(bool includeNulls,
                                           const std::vector<std::string>& fields) const {
  return connection_.GenerateUpdateSQL(dpGetTableName(), includeNulls, dst_, fields);
}

// Pending cached changes plus one for the current row when it is a modified insert, a modified row
// still marked unmodified, or a row in edit without modification; e.g. 2 cached changes and a
// modified insert give 3.
int TDBAbstract::ChangeCount() const {
  int count = dst_.ChangeCount();
  const TDataSetState state = dst_.State();
  if ((dst_.Modified() && state == dsInsert) ||
      (dst_.Modified() && dst_.UpdateStatus() == usUnmodified) ||
      (state == dsEdit && !dst_.Modified()))
    ++count;
  return count;
}

std::string TDBAbstract::QuoteString(const std::string& text) const {
  return connection_.QuoteString(text);
}

std::string TDBAbstract::NormalizeTableName(const std::string& name) const {
  return connection_.NormalizeTableName(name);
}

std::string TDBAbstract::GetFieldName4ID() const {
  // The base has no ID field; SetDefaults and LocateByID call this, so they throw until a subclass
  // overrides it.
  throw EIHackError(this, "Methode GetFieldName4ID nicht ueberschrieben in " + ClassName());
}

void TDBAbstract::BeginUpdate() {
  dst_.DisableControls();
}

void TDBAbstract::EndUpdate() {
  dst_.EnableControls();
  FireCountsChanged();
}

void TDBAbstract::CopyRecord(TRecordSet& source, TRecordSet& target) {
  // The update pair is closed on every path, so controls are enabled again even when copying
  // throws.
  BeginUpdate();
  try {
    std::vector<std::string> lines;
    // The source values are captured as lines before Append moves the cursor, which lets source
    // and target be the same set.
    RecordToStrings(source, lines);
    target.Append();
    CopyFromStringlist(target, lines, true);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TDBAbstract::Append() {
  dst_.Append();
}
void TDBAbstract::Insert() {
  dst_.Insert();
}

bool TDBAbstract::SaveChanges(bool force) {
  if (!LocalMode) connection_.KeepAlive();
  // Nothing pending: true without saving.
  if (ChangeCount() == 0 && !dst_.Modified()) return true;
  if (dst_.State() == dsEdit || dst_.State() == dsInsert) {
    dst_.Post();  // with AutoApply the post saves by itself
    // With AutoApply the post may already have saved everything.
    if (ChangeCount() == 0) return true;
  }
  // The confirmation is asked only when not forced and a handler is set; a No drops all pending
  // changes and still answers true.
  bool go = force || !OnConfirmSave;
  if (!go) OnConfirmSave(this, go);
  if (!go) {
    CancelChanges();
    return true;
  }

  FireStateChange(1, 0);
  BeginUpdate();
  // Bookmark taken so the cursor returns to the same row after the refresh.
  const TBookmark current = dst_.GetBookmark();
  StartTime = Now();
  LastUpdateError.clear();
  bool result = false;
  try {
    if (LocalMode) {
      SaveToFile(LocalFileName);
      result = true;
    } else {
      BeforeSaveHook();
      try {
        Provider().ApplyUpdates(dst_, 0);
        // Success only when the provider left no pending changes.
        result = dst_.ChangeCount() == 0;
      } catch (...) {
        // Rolls back only a transaction that dpBeforeApplyUpdates opened and dpAfterApplyUpdates
        // did not close.
        if (transactionOpen_) {
          transactionOpen_ = false;
          try {
            connection_.RollBack();
          } catch (const std::exception& e) {
            LogErrorObj(this, e.what());
          }
        }
        if (LastUpdateError.empty()) {
          // Rethrown inside a try to read the message of the exception in flight when the provider
          // recorded no text.
          try {
            throw;
          } catch (const std::exception& e) {
            LastUpdateError = e.what();
          } catch (...) {
          }
        }
        UpdateFailed = true;
        throw;
      }
    }
    // A provider error sets UpdateFailed, so the save raises error 1000 with LastUpdateError
    // appended.
    if (!result || UpdateFailed)
      throw EIAppError(
          this,
          Translate("Save Error!\r\nMaybe the item number is not unique\r\nor data has been "
                    "changed by another user!\r\n") +
              "\r\n" + LastUpdateError,
          1000);
    if (dst_.BookmarkValid(current)) dst_.GotoBookmark(current);
    if (!LocalMode) {
      // Makes dstBeforeRefresh skip its own save; reset on every path.
      RefreshingAfterSave = true;
      try {
        dst_.Refresh();
      } catch (...) {
        RefreshingAfterSave = false;
        throw;
      }
      RefreshingAfterSave = false;
    }
    EndTime = Now();
    LogDetailObj(this, "Batch-Update: Start: " + FormatDateTime("hh:nn:ss:zzz", StartTime) +
                           "Ende : " + FormatDateTime("hh:nn:ss:zzz", EndTime));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  FireStateChange(1, 2);
  return result;
}

void TDBAbstract::CopyFromStringlist(TRecordSet& set, const std::vector<std::string>& lines,
                                     bool post) {
  // Each line is "Name=Value"; a line without '=' becomes a name with an empty value. Booleans are
  // true for "1" or "true" in any case. Unknown fields, read-only fields and failed assignments
  // are skipped.
  if (set.State() != dsEdit && set.State() != dsInsert) set.Edit();
  for (const std::string& line : lines) {
    const size_t eq = line.find('=');
    const std::string name = line.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    TField* field = set.FindField(name);
    if (!field) {
      LogWarnObj(this, "CopyFromStringlist: Feld " + name + " nicht vorhanden");
      continue;
    }
    if (field->ReadOnly()) continue;
    try {
      if (field->DataType() == ftBoolean)
        field->SetAsBoolean(value == "1" || SameText(value, "true"));
      else
        field->SetAsString(value);
    } catch (const std::exception&) {
      LogWarnObj(this, "CopyFromStringlist: Feld " + name + " Fehler bei Datenzuweisung");
    }
  }
  if (post) set.Post();
}

void TDBAbstract::RecordToStrings(const TRecordSet& set, std::vector<std::string>& lines) {
  for (int i = 0; i < set.FieldCount(); ++i) {
    const TField& f = set.Field(i);
    // Booleans as 1 and 0, the form CopyFromStringlist reads back.
    const std::string value =
        f.DataType() == ftBoolean ? (f.AsBoolean() ? "1" : "0") : f.AsString();
    lines.push_back(f.FieldName() + "=" + value);
  }
}

void TDBAbstract::OpenModule(bool databaseMode) {
  // Local mode is recorded before the refusal.
  LocalMode = !databaseMode;
  if (LocalMode)
    throw EIFeatureError(this, ClassName() + Translate(": Local mode not implemented yet!"));
  if (!dst_.Active()) dst_.Open();
}

void TDBAbstract::ExportLines(std::vector<std::string>& target, char quote, char separator,
                              bool header) {
  std::vector<std::string> names;
  for (int i = 0; i < dst_.FieldCount(); ++i) names.push_back(dst_.Field(i).FieldName());
  // The header line uses display labels, the record lines field texts.
  if (header) target.push_back(AllFieldsToText(true, separator, quote));
  ForEachRecord([&](TDBAbstract&) { target.push_back(Record2String(names, quote, separator)); });
}

void TDBAbstract::DeleteAll() {
  throw EIAppError(this, Translate("The function \"erase all\" not allowed for these data"), 1004);
}

void TDBAbstract::DeleteCurrent() {
  // An empty set is left alone.
  if (dst_.RecordCount() > 0) dst_.Delete();
}

void TDBAbstract::DuplicateCurrent() {
  CopyRecord(dst_, dst_);
}

void TDBAbstract::ForEachRecord(const std::function<void(TDBAbstract&)>& callback) {
  if (dst_.IsEmpty()) return;
  const TBookmark current = dst_.GetBookmark();
  for (dst_.First(); !dst_.Eof(); dst_.Next()) callback(*this);
  if (dst_.BookmarkValid(current)) dst_.GotoBookmark(current);
}

bool TDBAbstract::ForEachRecordWhile(
    const std::string& value, bool withUpdate,
    const std::function<void(TDBAbstract&, const std::string&, bool&)>& callback) {
  if (dst_.IsEmpty()) return true;
  if (withUpdate) BeginUpdate();
  bool goOn = true;
  try {
    const TBookmark current = dst_.GetBookmark();
    // The callback stops the walk by setting goOn false; the cursor then stays on that row and
    // false is returned.
    for (dst_.First(); !dst_.Eof() && goOn;) {
      callback(*this, value, goOn);
      if (goOn) dst_.Next();
    }
    if (goOn && dst_.BookmarkValid(current)) dst_.GotoBookmark(current);
  } catch (...) {
    if (withUpdate) EndUpdate();
    throw;
  }
  if (withUpdate) EndUpdate();
  return goOn;
}

void TDBAbstract::GotoNearestKey(const std::string&) {
  throw EIHackError(this, "GotoNearestKey nicht ueberschrieben!");
}

bool TDBAbstract::LocateByID(int64_t id) {
  return dst_.Locate(GetFieldName4ID(), {id});
}

void TDBAbstract::LoadFromFile(const std::string& fileName) {
  if (fileName.empty()) throw EIDBError(this, "Filename may not be empty string", -1);
  dst_.LoadFromBytes(ReadFileBytes(fileName));
  // A file load switches to local mode, so RefreshData no longer refreshes and SaveChanges writes
  // to LocalFileName.
  if (!LocalMode) {
    LogWarnObj(this, "Lokaler-Modus FALSE trotz laden von Platte, ich mach das mal...");
    LocalMode = true;
  }
  AfterLoadHook();
}

void TDBAbstract::SaveToFile(const std::string& fileName) {
  if (fileName.empty()) throw EIDBError(this, "Filename may not be empty string", -1);
  WriteFileAtomic(fileName, dst_.SaveToBytes());
}

void TDBAbstract::Print() {
  throw EIFeatureError(this, "Sorry, printing not possible");
}

std::string TDBAbstract::Record2String(const std::vector<std::string>& fieldNames, char quote,
                                       char separator) const {
  // A NUL quote character is refused.
  if (quote == '\0') throw EIAppError(this, "#0 not allowed as quote character!", -1);
  std::string text;
  for (const std::string& name : fieldNames) {
    const TField* f = dst_.FindField(name);
    if (!f) {
      LogWarnObj(this, "Record2String: Feld mit Bez. \"" + name + "\" nicht gefunden");
      continue;
    }
    std::string value = f->Text();
    const size_t width = static_cast<size_t>(std::max(0, f->DisplayWidth()));
    // Right-aligned to the display width: "7" with width 3 gives "  7"; every field, the last one
    // too, is followed by the separator.
    if (value.size() < width) value.insert(0, width - value.size(), ' ');
    text += QuoteText(quote, value);
    text += separator;
  }
  return text;
}

std::string TDBAbstract::AllFieldsToText(bool captions, char separator, char quote) const {
  if (quote == '\0') throw EIAppError(this, "#0 ist als Quoting-Zeichen nicht erlaubt!", -1);
  std::string text;
  for (int i = 0; i < dst_.FieldCount(); ++i) {
    const TField& f = dst_.Field(i);
    text += QuoteText(quote, captions ? f.DisplayLabel() : f.Text());
    text += separator;
  }
  return text;
}

void TDBAbstract::RefreshData() {
  // An inactive set is opened instead of refreshed; in local mode nothing is reloaded.
  if (!dst_.Active()) {
    dst_.Open();
    return;
  }
  if (LocalMode) return;
  dst_.Refresh();
}

void TDBAbstract::SortByField(const std::string& fieldName, uint8_t direction) {
  const TField* field = dst_.FindField(fieldName);
  if (!field) {
    LogErrorObj(this, Format(Translate("Can't sort for field %s!"), {fieldName}));
    throw SilentAbort();
  }
  BeginUpdate();
  try {
    const std::string key = field->FieldName();
    const std::string indexName = key + "Index";
    // 1 or 2 are taken as given; any other value toggles between 1 and 2 when the set is already
    // sorted by this field and starts at 1 otherwise, e.g. sorting Name twice with 0 gives 1, then
    // 2.
    if (direction == 1 || direction == 2) {
      SortDirection = direction;
    } else if (dst_.IndexName().rfind(indexName, 0) == 0) {
      SortDirection = SortDirection == 1 ? 2 : 1;
    } else {
      SortDirection = 1;
    }
    // Every index except the default order and the change index is dropped, so at most one sort
    // index exists.
    for (const std::string& name : dst_.IndexNames())
      if (name != TRecordSet::kDefaultOrder && name != TRecordSet::kChangeIndex)
        dst_.DeleteIndex(name);
    dst_.AddIndex(indexName, key + IndexFieldSuffix(key), true, SortDirection == 2);
    dst_.SetIndexName(indexName);
    SortField = key;
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TDBAbstract::ResetSort() {
  dst_.SetIndexName(TRecordSet::kDefaultOrder);
  SortField.clear();
}

void TDBAbstract::SetAllFieldsReadOnly(bool flag) {
  for (int i = 0; i < dst_.FieldCount(); ++i) dst_.Field(i).SetReadOnly(flag);
}

void TDBAbstract::ApplyAccess(uint8_t value) {
  // Writable when value shares a bit with 0x41 or with AccessMask; with the default mask 65 (also
  // 0x41), value 1 is writable and value 2 read-only.
  dst_.SetReadOnly(!((value & 0x41) != 0 || (value & AccessMask) != 0));
}

void TDBAbstract::CancelChanges() {
  BeginUpdate();
  dst_.CancelUpdates();
  EndUpdate();
}

void TDBAbstract::UndoLastChange() {
  dst_.UndoLastChange(true);
}

void TDBAbstract::UndoFilter() {
  throw EIFeatureError(this, "Undo FILTER noch nicht fettich!");
}

// ---------------------------------------------------------- TDBAbstractSimple

TDBAbstractSimple::TDBAbstractSimple(TDBSQLiteConnection& connection) : TDBAbstract(connection) {
  AutoApply = true;
}

std::string TDBAbstractSimple::GetFieldName4ID() const {
  throw EIHackError(this,
                    "GetFieldName4ID nicht \xFC"
                    "berschrieben");
}

std::string TDBAbstractSimple::GetBaseTable4ID() const {
  throw EIHackError(this, "Keine Implementation f\xFCr GetIDBase in Klasse " + ClassName());
}

int TDBAbstractSimple::GetTableID() const {
  throw EIHackError(this, "Keine Implementation f\xFCr GetTableID in Klasse " + ClassName());
}

void TDBAbstractSimple::CreateSQLTable(TDBSQLiteConnection& connection) {
  // Only checks that the table exists; a missing table throws.
  if (!connection.CheckTableExists(GetBaseTable4ID()))
    throw std::runtime_error(
        "CreateSQLTable (aConnection, GetBaseTable4ID) - Nicht implementiert!!!!");
}

void TDBAbstractSimple::dpBeforeApplyUpdates() {
  NextInsertID = -1;
  TDBAbstract::dpBeforeApplyUpdates();
}

void TDBAbstractSimple::BeforeApplyHook() {
  int inserted = 0;
  for (const auto& entry : RecordSet().Delta())
    if (entry.kind == ukInsert) ++inserted;
  // No inserts or local mode: no ids are reserved.
  if (inserted == 0 || LocalMode) {
    NextInsertID = -1;
    return;
  }
  // One block for all inserts of this save; if this returns 100 for 3 inserts, the rows get 100,
  // 101 and 102 in delta order.
  NextInsertID = Connection().GetNextID(GetBaseTable4ID(), inserted, true);
}

void TDBAbstractSimple::dpBeforeUpdateRecord(TRecordSetProvider::TDeltaRow& row, TUpdateKind kind) {
  if (kind != ukInsert) return;
  row.SetNewValue(GetFieldName4ID(), NextInsertID);
  ++NextInsertID;
}

void TDBAbstractSimple::dpUpdateData(TRecordSet& set) {
  const std::string id = GetFieldName4ID();
  for (int i = 0; i < set.FieldCount(); ++i) {
    TFieldDef& def = set.Field(i).Def();
    const bool isKey = SameText(def.Name, id);
    // The key is always in the WHERE clause and the update; other fields join the WHERE clause
    // only with WhereAllFields and when they are updated.
    def.InWhere = isKey || (WhereAllFields && def.InUpdate);
    def.InKey = isKey;
    if (isKey) def.InUpdate = true;
  }
}

}  // namespace hnx
