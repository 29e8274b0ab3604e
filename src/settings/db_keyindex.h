// A hash index over one text field of a record set, for the lookups that run
// once per wire (contacts, font keys, substitution lists): the first row in
// the current order whose value equals a key, letters compared as
// CompareTextCp1252 compares them. The index is rebuilt on the first lookup
// after the set told its observers of a change.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "settings/recordset.h"

namespace hnx {

class TRecordSetKeyIndex : private TRecordSetObserver {
 public:
  // The set must outlive the index. With trimValues the stored values are
  // trimmed before they are compared (keys are compared as given).
  TRecordSetKeyIndex(TRecordSet& set, std::string field, bool trimValues);
  ~TRecordSetKeyIndex() override;
  TRecordSetKeyIndex(const TRecordSetKeyIndex&) = delete;
  TRecordSetKeyIndex& operator=(const TRecordSetKeyIndex&) = delete;

  // Makes the matching row current; false (cursor unchanged) when there is
  // none. A row in edit or insert state is posted first, as a locate does.
  bool Locate(std::string_view key);
  // Whether a row matches; the cursor stays.
  bool Contains(std::string_view key);

 private:
  void DataSetChanged(TRecordSet&) override { valid_ = false; }
  // Position (1-based) of the matching row, 0 when none.
  int Find(std::string_view key);
  void Rebuild();

  TRecordSet& set_;
  std::string field_;
  bool trimValues_;
  bool valid_ = false;
  std::unordered_map<std::string, int> recNo_;
};

}  // namespace hnx
