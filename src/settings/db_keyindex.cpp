#include "settings/db_keyindex.h"

#include "foundation/hnx_stringutils.h"

namespace hnx {

TRecordSetKeyIndex::TRecordSetKeyIndex(TRecordSet& set, std::string field, bool trimValues)
    : set_(set), field_(std::move(field)), trimValues_(trimValues) {
  set_.AddObserver(this);
}

TRecordSetKeyIndex::~TRecordSetKeyIndex() {
  set_.RemoveObserver(this);
}

void TRecordSetKeyIndex::Rebuild() {
  recNo_.clear();
  valid_ = true;
  if (!set_.Active() || set_.IsEmpty()) return;
  const int current = set_.RecNo();
  // Walking must not look like browsing: the owner's scroll handler (which
  // reloads child tables) is kept out of it.
  TRecordSet::TEvent afterScroll = std::move(set_.AfterScroll);
  set_.AfterScroll = nullptr;
  try {
    const TField& field = set_.FieldByName(field_);
    int recNo = 1;
    for (set_.First(); !set_.Eof(); set_.Next(), ++recNo) {
      const std::string value = field.AsString();
      recNo_.emplace(FoldTextCp1252(trimValues_ ? Trim(value) : value), recNo);
    }
    set_.SetRecNo(current);
  } catch (...) {
    set_.AfterScroll = std::move(afterScroll);
    valid_ = false;
    throw;
  }
  set_.AfterScroll = std::move(afterScroll);
}

int TRecordSetKeyIndex::Find(std::string_view key) {
  if (!set_.Active()) return 0;
  if (set_.State() == dsEdit || set_.State() == dsInsert) {
    if (set_.Modified())
      set_.Post();
    else
      set_.Cancel();
  }
  // While the views are switched off the set holds back its change notices,
  // so the index cannot know whether it is current.
  if (!valid_ || set_.ControlsDisabled()) Rebuild();
  const auto it = recNo_.find(FoldTextCp1252(key));
  return it == recNo_.end() ? 0 : it->second;
}

bool TRecordSetKeyIndex::Locate(std::string_view key) {
  const int recNo = Find(key);
  if (recNo == 0) return false;
  set_.SetRecNo(recNo);
  return true;
}

bool TRecordSetKeyIndex::Contains(std::string_view key) {
  return Find(key) != 0;
}

}  // namespace hnx
