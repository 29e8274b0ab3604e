/*
 * Holds the conversion schemes, one row per scheme, together with two child modules, the column
 * mappings and the print options, which are reopened for the current MainID after opening,
 * scrolling, cancelling and saving. SaveChanges writes the print options, the mappings and the
 * scheme in that order inside one transaction, and rolls all three back when any part has a
 * refused row. LoadScheme copies a located scheme and its mapping rows into a TFieldMap.
 * SaveColumnMapAs writes such a map back, either as an edit of the scheme with that name or as a
 * new row, and saves everything at once.
 */
#include "settings/db_convertschemes.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <unordered_map>

#include "exporters/textlayout_options.h"
#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "model/importwrapper.h"
#include "settings/db_columnmapping.h"
#include "settings/db_fieldhelpers.h"
#include "settings/db_printoptions.h"
#include "settings/db_sqliteconnection.h"
#include "settings/db_tabledefs.h"

namespace hnx {

namespace {

// Unit number under which this module's messages are registered; message 1 is the one
// CheckNameUnique displays.
constexpr int kUnit = 172;
// LocateScheme cuts search names to this length, the same size TABLENAME is declared with.
constexpr int kNameSize = 50;

// Runs once during static initialization of this unit, so the message exists before
// CheckNameUnique can display it.
const bool kRegistered = [] {
  ErrorSystem().RegisterMessage(
      kUnit, 1, ClassRef<TDBConvertSchemes>(),
      HNX_TEXT("Index violation: Presumably the name of a scheme is not unique."), mlError);
  return true;
}();

// Walks a record set without the owner's scroll handler and without
// repainting views, and returns to the row that was current.
class TQuietWalk {
 public:
  // The saved AfterScroll handler is removed for the walk; otherwise dstAfterScroll would reopen
  // both child modules on every row. BeginUpdate here is balanced by EndUpdate in the destructor,
  // and the bookmark stays 0 for a closed set.
  TQuietWalk(TDBAbstract& module) : module_(module), set_(module.RecordSet()) {
    afterScroll_ = std::move(set_.AfterScroll);
    set_.AfterScroll = nullptr;
    module_.BeginUpdate();
    bookmark_ = set_.Active() ? set_.GetBookmark() : 0;
  }
  // The row is restored before the handler is put back, so returning to the original row does not
  // fire it; a bookmark that is no longer valid leaves the set wherever the walk ended.
  ~TQuietWalk() {
    if (set_.Active() && set_.BookmarkValid(bookmark_)) set_.GotoBookmark(bookmark_);
    set_.AfterScroll = std::move(afterScroll_);
    module_.EndUpdate();
  }
  TQuietWalk(const TQuietWalk&) = delete;
  TQuietWalk& operator=(const TQuietWalk&) = delete;

 private:
  TDBAbstract& module_;
  TRecordSet& set_;
  TRecordSet::TEvent afterScroll_;
  TBookmark bookmark_ = 0;
};

// Rows with a pending change (an unposted edit counts).
int PendingRows(const TRecordSet& set) {
  // Example: one posted change in the delta plus an edit still in progress gives 2.
  int rows = static_cast<int>(set.Delta().size());
  if (set.State() == dsInsert || set.State() == dsEdit) ++rows;
  return rows;
}

std::string Text(const TRecordSet& set, const char* name) {
  return set.FieldByName(name).AsString();
}

// A failing rollback is only logged, so the caller sees the error that caused the rollback and not
// this one.
void RollBackQuietly(TDBSQLiteConnection& connection, const TObject* context) {
  try {
    connection.RollBack();
  } catch (const std::exception& e) {
    LogErrorObj(context, e.what());
  }
}

}  // namespace

// Both arrays are indexed by filter stage, and the same index pairs a name column with its
// parameter column; LoadScheme and SaveColumnMapAs walk them up to kFilterStageCount.
const char* const TDBConvertSchemes::kFilterNameColumns[8] = {
    "LFREADNAME",    "LFPROCESSNAME", "LFWRITENAME",     "WFREADNAME",
    "WFPROCESSNAME", "WFWRITENAME",   "SPLITFILTERNAME", "WFMaterialName"};
const char* const TDBConvertSchemes::kFilterParamColumns[8] = {
    "LFREADPARAMS",    "LFPROCESSPARAMS", "LFWRITEPARAMS",     "WFREADPARAMS",
    "WFPROCESSPARAMS", "WFWRITEPARAMS",   "SPLITFILTERPARAMS", "WFMaterialNameParams"};

std::vector<TFieldDef> TDBConvertSchemes::FieldList() {
  using namespace fields;
  TFieldDef name = Str("TABLENAME", kNameSize, HNX_TEXT("Scheme name"));
  // SaveColumnMapAs relies on this: a row appended without a name fails when it is posted.
  name.Required = true;
  return {
      Id("MainID"),
      Hidden(Int("REFID")),
      Str("EXPORTTYPE", 50),
      Str("TABLETYPE", 50, HNX_TEXT("Filetype (source)")),
      Int("TABLEINDEX", HNX_TEXT("Indexvalue")),
      Int("HEADERROW", HNX_TEXT("Head line")),
      Int("COLUMNCOUNT", HNX_TEXT("Columns")),
      Str("DEFAULTKABEL", 255, HNX_TEXT("Template wire")),
      name,
      Str("LFREADNAME", 50, HNX_TEXT("Filter: Read list")),
      Str("LFREADPARAMS", 255, HNX_TEXT("Filter: Read list (parameter)")),
      Str("LFPROCESSNAME", 50, HNX_TEXT("Filter: Edit list")),
      Str("LFPROCESSPARAMS", 255, HNX_TEXT("Filter: Edit list (param)")),
      Str("LFWRITENAME", 50),
      Str("LFWRITEPARAMS", 255),
      Str("SPLITFILTERNAME", 50),
      Str("SPLITFILTERPARAMS", 255),
      Str("WFREADNAME", 50),
      Str("WFREADPARAMS", 255),
      Str("WFPROCESSNAME", 50),
      Str("WFPROCESSPARAMS", 255),
      Str("WFWRITENAME", 50),
      Str("WFWRITEPARAMS", 255),
      Int("TreeMode"),
      Int("SeqStop"),
      Int("Multiplier"),
      Int("MaxSequence"),
      Small("MaterialnameGeneration", HNX_TEXT("Mat.-Creat"), 8),
      Str("WFMaterialNameParams", 255),
      Str("WFMaterialName", 255),
      Int("NumInsulations"),
      Int("OuterStripAndSlit"),
  };
}

// The two children share this module's connection. The AfterScroll lambda captures this, which is
// why the destructor clears it.
TDBConvertSchemes::TDBConvertSchemes(TDBSQLiteConnection& connection)
    : TDBJoinedModule(connection),
      mappings_(std::make_unique<TDBColumnmapping>(connection)),
      printOptions_(std::make_unique<TDBPrintOptions>(connection)) {
  Name = "DBConvertSchemes";
  RecordSet().Name = "dst";
  Provider().QueryText = "select * from convertschemes;";
  SetFields(FieldList());
  RecordSet().SetKeyField("MainID");
  // Matches the fallback of 50 that MaxSequence uses for a null value.
  Defaults.push_back("MaxSequence=50");
  AutoApply = true;
  RecordSet().AfterScroll = [this](TRecordSet& ds) { dstAfterScroll(ds); };
}

TDBConvertSchemes::~TDBConvertSchemes() {
  RecordSet().AfterScroll = nullptr;
}

bool TDBConvertSchemes::IsTableCurrent(TDBSQLiteConnection& connection) const {
  return hnx::IsTableCurrent(connection, GetBaseTable4ID());
}

void TDBConvertSchemes::CreateSQLTable(TDBSQLiteConnection& connection) {
  hnx::CreateSQLTable(connection, GetBaseTable4ID());
}

// ------------------------------------------------------------------ slots

void TDBConvertSchemes::SetDefaults(TRecordSet& dataset) {
  TDBJoinedModule::SetDefaults(dataset);
  // A scheme has its ID from the start: its children are written with it.
  NextInsertID = Connection().GetNextID(GetBaseTable4ID(), 1, true);
  dataset.FieldByName("MainID").SetAsInteger(NextInsertID);
}

void TDBConvertSchemes::dstAfterOpen(TRecordSet& dataset) {
  TDBJoinedModule::dstAfterOpen(dataset);
  OpenChildren();
}

void TDBConvertSchemes::dstAfterScroll(TRecordSet&) {
  OpenChildren();
}

void TDBConvertSchemes::dstBeforeDelete(TRecordSet& dataset) {
  // Replaces the base handler: the overview asks before it deletes. The
  // children's deletes wait for the save of the scheme's own delete.
  const int64_t id = dataset.FieldByName("MainID").AsInteger();
  // A child is reopened only when it points to another scheme or is closed, so one already open
  // for this scheme keeps its state.
  if (mappings_->ParentID() != id || !mappings_->RecordSet().Active()) mappings_->OpenForScheme(id);
  if (printOptions_->ParentID() != id || !printOptions_->RecordSet().Active())
    printOptions_->OpenForScheme(id);
  mappings_->DeletePending();
  printOptions_->DeletePending();
}

void TDBConvertSchemes::dstAfterPost(TRecordSet& dataset) {
  // While SaveChanges runs, the base handler is skipped and only the counts event fires;
  // SaveChanges posts the open edit itself and applies all parts afterwards.
  if (saving_) {
    FireCountsChanged();
    return;
  }
  TDBJoinedModule::dstAfterPost(dataset);
}

void TDBConvertSchemes::BeforeApplyHook() {
  CheckInsertedIDs();
}

// After the check, NextInsertID goes back to -1, so the next SetDefaults fetches a fresh ID.
void TDBConvertSchemes::ReserveJoinedIDs() {
  CheckInsertedIDs();
  NextInsertID = -1;
}

// Reads each pending insert's new values by the MainID column index; a null or -1 there means the
// row did not get its ID from SetDefaults.
void TDBConvertSchemes::CheckInsertedIDs() {
  TRecordSet& set = RecordSet();
  const int id = set.FieldByName("MainID").Index();
  for (const auto& entry : set.Delta()) {
    if (entry.kind != ukInsert) continue;
    const TFieldValue& v = set.DeltaNewValues(entry.bookmark).at(static_cast<size_t>(id));
    if (IsNullValue(v) || (std::holds_alternative<int64_t>(v) && std::get<int64_t>(v) == -1))
      throw std::runtime_error(
          "Unzul\xE4ssige Verwendung von \"Insert\" --> Derzeit nur via SaveColumnMapAs");
  }
}

// ------------------------------------------------------------------ helpers

int64_t TDBConvertSchemes::CurrentID() const {
  const TRecordSet& set = RecordSet();
  // An empty set in insert state still answers the new row's ID, which SaveColumnMapAs needs right
  // after Append.
  if (!set.Active() || (set.IsEmpty() && set.State() != dsInsert)) return -1;
  return set.FieldByName("MainID").AsInteger();
}

void TDBConvertSchemes::OpenChildren() {
  const int64_t id = CurrentID();
  // With no current scheme, both children are closed so they show nothing from a previous scheme.
  if (id < 0) {
    mappings_->RecordSet().Close();
    printOptions_->RecordSet().Close();
    return;
  }
  mappings_->OpenForScheme(id);
  printOptions_->OpenForScheme(id);
}

// Example: "  Wires  " is trimmed to "Wires" before it is searched.
bool TDBConvertSchemes::LocateScheme(const std::string& name) {
  std::string key = Trim(name);
  if (key.size() > kNameSize) key.resize(kNameSize);
  return RecordSet().Locate("TABLENAME", {key}, TLocateOptions{true, false});
}

void TDBConvertSchemes::CancelAll() {
  CancelChanges();
  // Reopening brings the children back in line with whichever row is current after the cancel.
  OpenChildren();
}

// Collects the names of inserted and edited rows, counts every name in the set, and aborts with
// message 1 when a changed name occurs more than once. Both sides are trimmed and passed through
// FoldTextCp1252, so they are compared in the same form. A changed row counts its own name once;
// example: two rows that both trim to "A" give a count of 2 and the abort.
void TDBConvertSchemes::CheckNameUnique() {
  TRecordSet& set = RecordSet();
  const size_t nameIndex = static_cast<size_t>(set.FieldByName("TABLENAME").Index());
  std::vector<std::string> changed;
  for (const auto& entry : set.Delta())
    if (entry.kind != ukDelete)
      changed.push_back(
          FoldTextCp1252(Trim(ValueToText(set.DeltaNewValues(entry.bookmark).at(nameIndex)))));
  // With only deletes pending, there is no name to check and the walk is skipped.
  if (changed.empty()) return;
  std::unordered_map<std::string, int> names;
  {
    TQuietWalk walk(*this);
    for (set.First(); !set.Eof(); set.Next()) ++names[FoldTextCp1252(Trim(Text(set, "TABLENAME")))];
  }
  for (const std::string& name : changed)
    if (names[name] > 1) ErrorSystem().DisplayMessageAbort(kUnit, 1, std::string(), this);
}

// ------------------------------------------------------------------ saving

bool TDBConvertSchemes::SaveChanges(bool force) {
  // Re-entry guard: calls made while a save is running, for example from SaveColumnMapAs or from
  // post handlers, return at once.
  if (saving_) return true;
  TFlagGuard saving(saving_, true);
  TRecordSet& set = RecordSet();
  if (set.State() == dsEdit || set.State() == dsInsert) set.Post();
  // The children are tied to the single CurrentID, so at most one scheme row may be pending;
  // example: edits to two schemes make this throw.
  if (PendingRows(set) > 1) throw std::runtime_error("Zu viele ge\xE4nderte Druckschemata");

  const int64_t id = CurrentID();
  // Children get the current scheme's ID before their changes are counted and applied.
  printOptions_->AssignParent(id);
  mappings_->AssignParent(id);
  // With nothing pending anywhere, no transaction is opened and no state events fire.
  if (ChangeCount() == 0 && printOptions_->ChangeCount() == 0 && mappings_->ChangeCount() == 0)
    return true;
  // Confirmation is asked only for an unforced save with a handler set; a refusal discards all
  // pending changes and still returns true.
  bool go = force || !OnConfirmSave;
  if (!go) OnConfirmSave(this, go);
  if (!go) {
    CancelAll();
    return true;
  }
  CheckNameUnique();

  // Kind 1, phase 0: the save is starting. Phase 2 is fired only after a successful save.
  FireStateChange(1, 0);
  BeginUpdate();
  StartTime = std::chrono::system_clock::now();
  TDBSQLiteConnection& connection = Connection();
  // Print options and mappings are applied before the scheme. The loop stops at the first part
  // whose ApplyJoined returns more than zero, and that part's LastUpdateError becomes the failure
  // text.
  TDBJoinedModule* const parts[] = {printOptions_.get(), mappings_.get(), this};
  // Applied rows are kept per part and accepted only after the commit, so after a rollback all
  // deltas stay pending.
  TRecordSetProvider::TAppliedRows applied[3];
  try {
    connection.StartTransaction();
    std::string failure;
    try {
      for (int i = 0; i < 3 && failure.empty(); ++i)
        if (parts[i]->ApplyJoined(applied[i]) > 0) failure = parts[i]->LastUpdateError;
      if (failure.empty()) connection.Commit();
    } catch (...) {
      RollBackQuietly(connection, this);
      UpdateFailed = true;
      throw;
    }
    // A refused row is reported as EIAppError 1000 with the part's own message appended; the
    // pending changes of all three parts remain.
    if (!failure.empty()) {
      RollBackQuietly(connection, this);
      UpdateFailed = true;
      LastUpdateError = failure;
      throw EIAppError(
          this,
          Translate("Save Error!\r\nMaybe the item number is not unique\r\nor data has been "
                    "changed by another user!\r\n") +
              "\r\n" + failure,
          1000);
    }
    UpdateFailed = false;
    for (int i = 0; i < 3; ++i) parts[i]->AcceptJoined(applied[i]);
    {
      // The guard clears RefreshingAfterSave again even if the refresh throws.
      TFlagGuard refreshing(RefreshingAfterSave, true);
      set.Refresh();
    }
    // The refresh can change the current row, so the children are reopened for it.
    OpenChildren();
    EndTime = std::chrono::system_clock::now();
    LogDetailObj(this, "Batch-Update: Start: " + FormatDateTime("hh:nn:ss:zzz", StartTime) +
                           "Ende : " + FormatDateTime("hh:nn:ss:zzz", EndTime));
  } catch (...) {
    // Balances BeginUpdate on every failure path; the phase-2 state event is not fired then.
    EndUpdate();
    throw;
  }
  EndUpdate();
  FireStateChange(1, 2);
  LastUpdateError.clear();
  return true;
}

// ------------------------------------------------------------------ schemes

void TDBConvertSchemes::GetAllSchemeNames(std::vector<std::string>& target) {
  // The list is cleared first, so a closed or empty set yields an empty list; names come in the
  // set's current order.
  target.clear();
  TRecordSet& set = RecordSet();
  if (!set.Active() || set.IsEmpty()) return;
  LogEnterObj(this, "GetAllSchemeNames");
  {
    TQuietWalk walk(*this);
    for (set.First(); !set.Eof(); set.Next()) target.push_back(Text(set, "TABLENAME"));
  }
  LogLeaveObj(this, "GetAllSchemeNames");
}

// Counts the rows whose TABLEINDEX equals either hash and, when a file type is given, whose
// TABLETYPE matches it. firstName is set only from the first match and is left unchanged when the
// count is 0. Example: three matches return 3, with the name of the first in set order.
int TDBConvertSchemes::DetectHeaderByHash(int32_t hashA, uint16_t hashB, std::string& firstName,
                                          const std::string& fileType) {
  LogEnterObj(this, "DetectHeaderByHash");
  int count = 0;
  TRecordSet& set = RecordSet();
  if (set.Active() && !set.IsEmpty()) {
    TQuietWalk walk(*this);
    const TField& index = set.FieldByName("TABLEINDEX");
    for (set.First(); !set.Eof(); set.Next()) {
      // A null TABLEINDEX never matches, not even a hash of 0.
      if (index.IsNull()) continue;
      const int64_t stored = index.AsInteger();
      if (stored != hashA && stored != hashB) continue;
      if (!fileType.empty() && Text(set, "TABLETYPE") != fileType) continue;
      if (count++ == 0) firstName = Text(set, "TABLENAME");
    }
  }
  LogLeaveObj(this, "DetectHeaderByHash, Result = " + std::to_string(count));
  return count;
}

// Reads the current row, with nulls taken as the given defaults. SeqStop is reduced to 0 or 1, and
// NumInsulations is at least 1; example: a stored 0 or a null both give 1.
void TDBConvertSchemes::ReadJobOptions(TImportList& jobOptions) const {
  using fields::IntOr;
  const TRecordSet& set = RecordSet();
  jobOptions.Sequence = static_cast<int32_t>(IntOr(set.FieldByName("TreeMode"), 0));
  jobOptions.SequentialStop = IntOr(set.FieldByName("SeqStop"), 0) != 0 ? 1 : 0;
  jobOptions.Multiplier = static_cast<uint8_t>(IntOr(set.FieldByName("Multiplier"), 0));
  jobOptions.NumInsulations =
      std::max<int32_t>(1, static_cast<int32_t>(IntOr(set.FieldByName("NumInsulations"), 1)));
  jobOptions.OuterStripAndSlit = IntOr(set.FieldByName("OuterStripAndSlit"), 0) != 0;
}

int32_t TDBConvertSchemes::MaxSequence() const {
  // A null MaxSequence gives 50, the same value new rows get from Defaults.
  return static_cast<int32_t>(fields::IntOr(RecordSet().FieldByName("MaxSequence"), 50));
}

// Answers for the print options of the scheme the children were last opened for.
bool TDBConvertSchemes::CheckPositions() {
  TTextLayoutOptions options;
  printOptions_->ReadLayoutOptions(options);
  return options.CheckPositions;
}

bool TDBConvertSchemes::UseStandardLayout() {
  TTextLayoutOptions options;
  printOptions_->ReadLayoutOptions(options);
  return options.UseStdLayout;
}

// Returns false for a blank name or a scheme that is not found; in the second case a given
// jobOptions gets Sequence 1 and nothing else. On success the map is cleared and refilled, with
// null HEADERROW giving -1, null TABLEINDEX 0 and null SRCFIELDNO -1. The children are then opened
// for the located scheme.
bool TDBConvertSchemes::LoadScheme(const std::string& name, TFieldMap& map, TImportList* jobOptions,
                                   int32_t& maxSequence, TTextLayoutOptions* layoutOptions) {
  using fields::IntOr;
  if (Trim(name).empty()) return false;
  if (!RecordSet().Active() || !LocateScheme(name)) {
    if (jobOptions) jobOptions->Sequence = 1;
    LogErrorObj(
        this,
        "#3420 - Konverterschema nicht in der Datenbank gefunden, wieso wird hier exakt eine "
        "Eigenschaft gesetzt?");
    return false;
  }
  const TRecordSet& set = RecordSet();
  map.Clear();
  map.HeaderRow = static_cast<int32_t>(IntOr(set.FieldByName("HEADERROW"), -1));
  map.SchemeName = Text(set, "TABLENAME");
  map.HeaderHash = static_cast<int32_t>(IntOr(set.FieldByName("TABLEINDEX"), 0));
  for (int stage = 0; stage < kFilterStageCount; ++stage) {
    map.FilterDef(stage).ClassName = Text(set, kFilterNameColumns[stage]);
    map.FilterDef(stage).Parameters = Text(set, kFilterParamColumns[stage]);
  }
  if (jobOptions) ReadJobOptions(*jobOptions);
  maxSequence = MaxSequence();

  const int64_t id = CurrentID();
  mappings_->OpenForScheme(id);
  TRecordSet& rows = mappings_->RecordSet();
  for (rows.First(); !rows.Eof(); rows.Next())
    map.AddMapping(Text(rows, "SRCFIELD"), Text(rows, "DESTFIELD"),
                   static_cast<int32_t>(IntOr(rows.FieldByName("SRCFIELDNO"), -1)),
                   Text(rows, "columnfilter"));
  printOptions_->OpenForScheme(id);
  if (layoutOptions) printOptions_->ReadLayoutOptions(*layoutOptions);
  return true;
}

// An existing scheme with the trimmed name is edited; otherwise a new row is appended and gets its
// ID from SetDefaults. Scheme fields, mapping rows and print options are all set first, then
// written by one forced save.
void TDBConvertSchemes::SaveColumnMapAs(const std::string& name, int32_t columnCount,
                                        const std::string& exportType, const std::string& fileType,
                                        int32_t maxSequence, const TImportList* jobOptions,
                                        const TTextLayoutOptions* layoutOptions,
                                        const TFieldMap& map) {
  TRecordSet& set = RecordSet();
  if (!set.Active()) set.Open();
  try {
    // One save at the end writes the whole scheme.
    TFlagGuard noAutoApply(AutoApply, false);
    const std::string trimmed = Trim(name);
    if (!trimmed.empty() && LocateScheme(trimmed)) {
      set.Edit();
    } else {
      set.Append();
      // Left null without a name, so the post fails with the required-field error.
      if (!trimmed.empty()) set.FieldByName("TABLENAME").SetAsString(trimmed);
    }
    // Read after Edit or Append, so a new row answers the ID reserved by SetDefaults.
    const int64_t id = CurrentID();
    auto put = [&](const char* field, int64_t value) {
      set.FieldByName(field).SetAsInteger(value);
    };
    set.FieldByName("EXPORTTYPE").SetAsString(exportType);
    // Without jobOptions, the tree, stop, multiplier, insulation and strip fields keep their
    // stored or default values.
    if (jobOptions) {
      put("TreeMode", jobOptions->Sequence);
      put("SeqStop", jobOptions->SequentialStop != 0 ? 1 : 0);
      put("Multiplier", jobOptions->Multiplier);
      put("NumInsulations", jobOptions->NumInsulations);
      put("OuterStripAndSlit", jobOptions->OuterStripAndSlit ? 1 : 0);
    }
    put("MaxSequence", maxSequence);
    put("HEADERROW", map.HeaderRow);
    put("COLUMNCOUNT", columnCount);
    put("TABLEINDEX", map.HeaderHash);
    set.FieldByName("TABLETYPE").SetAsString(fileType);
    for (int stage = 0; stage < kFilterStageCount; ++stage) {
      set.FieldByName(kFilterNameColumns[stage]).SetAsString(map.FilterDef(stage).ClassName);
      set.FieldByName(kFilterParamColumns[stage]).SetAsString(map.FilterDef(stage).Parameters);
    }
    set.Post();

    mappings_->OpenForScheme(id);
    // The scheme's old mapping rows are deleted, so after the save its mappings are exactly the
    // map's list.
    mappings_->DeletePending();
    TRecordSet& rows = mappings_->RecordSet();
    for (int i = 0; i < map.MappingCount(); ++i) {
      const TFieldMapping& mapping = map.Mapping(i);
      rows.Append();
      rows.FieldByName("RefID").SetAsInteger(id);
      rows.FieldByName("SRCFIELD").SetAsString(mapping.SourceName);
      rows.FieldByName("SRCFIELDNO").SetAsInteger(mapping.ColumnIndex);
      rows.FieldByName("DESTFIELD").SetAsString(mapping.TargetName);
      rows.FieldByName("columnfilter").SetAsString(mapping.SubstitutionList);
      rows.Post();
    }
    printOptions_->OpenForScheme(id);
    if (layoutOptions) printOptions_->WriteLayoutOptions(*layoutOptions);
    // Forced, so no confirmation is asked; AutoApply is still off here because the guard ends only
    // with the try block.
    SaveChanges(true);
  } catch (...) {
    // The caller still has the map; a half-stored scheme must not stay pending.
    CancelAll();
    throw;
  }
}

}  // namespace hnx
