/*
 * Lets a scheme and its child modules write their pending rows inside one transaction that the
 * caller holds open. A joined apply runs while joined_ is set, so the before and after hooks
 * neither start nor end a transaction. They only reserve IDs for the inserted rows inside it. The
 * caller calls ApplyJoined, commits or rolls back, and only after a commit calls AcceptJoined to
 * merge the written values. TDBSchemeChild adds loading by scheme, re-pointing RefID and deletion
 * that can be left pending.
 */
#include "settings/db_schemechild.h"

#include "settings/db_sqliteconnection.h"

namespace hnx {

// ----------------------------------------------------------- TDBJoinedModule

int TDBJoinedModule::ApplyJoined(TRecordSetProvider::TAppliedRows& applied) {
  applied.clear();
  LastUpdateError.clear();
  if (!RecordSet().Active()) return 0;
  // The guard resets joined_ even when ApplyUpdates throws, so a later stand-alone save takes the
  // normal path again.
  TFlagGuard joined(joined_, true);
  return Provider().ApplyUpdates(RecordSet(), 0, &applied);
}

void TDBJoinedModule::AcceptJoined(const TRecordSetProvider::TAppliedRows& applied) {
  if (RecordSet().Active()) RecordSet().MergeChangeLog(applied);
}

void TDBJoinedModule::dpBeforeApplyUpdates() {
  if (!joined_) {
    TDBAbstractSimple::dpBeforeApplyUpdates();
    return;
  }
  // The owner holds the transaction open; nothing is started here.
  UpdateFailed = false;
  NextInsertID = -1;
  ReserveJoinedIDs();
}

void TDBJoinedModule::dpAfterApplyUpdates() {
  // The owner commits or rolls back the whole.
  if (!joined_) TDBAbstractSimple::dpAfterApplyUpdates();
}

void TDBJoinedModule::ReserveJoinedIDs() {
  int inserted = 0;
  for (const auto& entry : RecordSet().Delta())
    if (entry.kind == ukInsert) ++inserted;
  // Example: 3 pending inserts reserve three IDs in a row, NextInsertID being the first. With no
  // insert, no sequence row is touched.
  NextInsertID = inserted == 0 ? -1 : Connection().GetNextID(GetBaseTable4ID(), inserted, false);
}

// ------------------------------------------------------------ TDBSchemeChild

TDBSchemeChild::TDBSchemeChild(TDBSQLiteConnection& connection) : TDBJoinedModule(connection) {
  AutoApply = false;
}

void TDBSchemeChild::OpenForScheme(int64_t schemeId) {
  parentID_ = schemeId;
  TRecordSet& set = RecordSet();
  // Closing first drops the pending changes before the query is replaced.
  set.Close();
  Provider().QueryText =
      "select * from " + GetBaseTable4ID() + " where " + "RefID" + " = " + std::to_string(schemeId);
  set.Open();
}

void TDBSchemeChild::AssignParent(int64_t schemeId) {
  parentID_ = schemeId;
  TRecordSet& set = RecordSet();
  if (!set.Active() || set.IsEmpty()) return;
  const TBookmark current = set.GetBookmark();
  for (set.First(); !set.Eof(); set.Next()) {
    TField& ref = set.FieldByName("RefID");
    // Only rows whose RefID is null or differs are edited, so rows that already match create no
    // pending change.
    if (!ref.IsNull() && ref.AsInteger() == schemeId) continue;
    set.Edit();
    ref.SetAsInteger(schemeId);
    set.Post();
  }
  // The cursor returns to its earlier row when that row still exists.
  if (set.BookmarkValid(current)) set.GotoBookmark(current);
}

void TDBSchemeChild::DeleteRows(bool saveEach) {
  // AutoApply is restored after the loop. With saveEach true each delete is saved through
  // dstAfterPost's normal path.
  TFlagGuard autoApply(AutoApply, saveEach);
  TRecordSet& set = RecordSet();
  // Always deletes the first row until the set is empty, so the cursor moving after a delete
  // cannot skip rows.
  while (set.Active() && !set.IsEmpty()) {
    set.First();
    set.Delete();
  }
}

void TDBSchemeChild::dstAfterPost(TRecordSet& dataset) {
  // A batch save here would write part of a scheme on its own.
  if (AutoApply) {
    TDBJoinedModule::dstAfterPost(dataset);
    return;
  }
  // With AutoApply off no save runs; only the count listeners are told.
  FireCountsChanged();
}

}  // namespace hnx
