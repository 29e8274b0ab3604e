// What the conversion schemes module and its two child modules (column
// mappings, print options) share: their pending rows can be written inside
// one transaction that the schemes module opens, so a scheme is stored or
// deleted with its children as a whole or not at all.
#pragma once

#include <cstdint>
#include <string>

#include "settings/db_abstract.h"

namespace hnx {

// Sets a flag for the lifetime of the guard and restores it, also on an exception.
class TFlagGuard {
 public:
  TFlagGuard(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
  ~TFlagGuard() { flag_ = saved_; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

class TDBJoinedModule : public TDBAbstractSimple {
 public:
  using TDBAbstractSimple::TDBAbstractSimple;

  // Writes the pending rows inside the transaction the caller holds open;
  // inserted rows get IDs reserved inside that transaction, so a rollback
  // returns them as well. The set keeps its pending rows; the values written
  // go to `applied`. Answers the number of rows that failed (the error text
  // in LastUpdateError).
  int ApplyJoined(TRecordSetProvider::TAppliedRows& applied);
  // After the caller committed: the set takes the written values and has no
  // pending change left.
  void AcceptJoined(const TRecordSetProvider::TAppliedRows& applied);

 protected:
  void dpBeforeApplyUpdates() override;
  void dpAfterApplyUpdates() override;
  // IDs for the inserted rows of a joined apply.
  virtual void ReserveJoinedIDs();
  bool Joined() const { return joined_; }

 private:
  bool joined_ = false;
};

// Rows that belong to one conversion scheme through their RefID. They are
// saved by the scheme (AutoApply off, no batch save of their own).
class TDBSchemeChild : public TDBJoinedModule {
 public:
  explicit TDBSchemeChild(TDBSQLiteConnection& connection);

  // MainID of the scheme whose rows are loaded; -1 before the first open.
  int64_t ParentID() const { return parentID_; }

  // Loads the rows of that scheme (pending changes of the set are dropped).
  void OpenForScheme(int64_t schemeId);
  // Remembers the ID and sets RefID of every loaded row that differs.
  void AssignParent(int64_t schemeId);
  // Deletes every loaded row, saving after each delete.
  void DeleteAll() override { DeleteRows(true); }
  // Deletes every loaded row and leaves the deletes pending for the scheme's save.
  void DeletePending() { DeleteRows(false); }

  void dstAfterPost(TRecordSet& dataset) override;

 private:
  void DeleteRows(bool saveEach);

  int64_t parentID_ = -1;
};

}  // namespace hnx
