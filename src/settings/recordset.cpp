/*
 * Keeps a table of rows in memory, with named typed fields, a cursor, an edit buffer and a change
 * log. Rows live in rows_ in natural order, and order_ holds the visible ones sorted by the active
 * index; the cursor indexes order_. Edit, Insert, Post, Delete and the undo methods change rows
 * and record each change in log_. Delta turns that log into work for
 * TRecordSetProvider::ApplyUpdates, which writes SQL through a connection and then calls
 * MergeChangeLog; Fetch and LoadFromBytes both fill rows through LoadRows. Observers hear of
 * cursor moves and data changes unless controls are disabled.
 */
#include "settings/recordset.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_stringutils.h"
#include "settings/db_sqliteconnection.h"

namespace hnx {

namespace {

// Lower-cases one single-byte character: ASCII capitals and the 0xC0..0xDE range other than 0xD7
// move up by 32, four further letters map through the switch, and every other byte comes back
// unchanged.
unsigned char FoldCp1252(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  switch (c) {
    case 0x8A:
      return 0x9A;  // S caron
    case 0x8C:
      return 0x9C;  // OE
    case 0x8E:
      return 0x9E;  // Z caron
    case 0x9F:
      return 0xFF;  // Y diaeresis
    default:
      return c;
  }
}

// Booleans count as numeric because Coerce stores them as the integers 0 or 1.
bool IsNumericType(TFieldType t) {
  return t == ftSmallint || t == ftInteger || t == ftFloat || t == ftBoolean;
}

// Strict number reading for field values: comma or point, nothing else around.
// Independent of the process locale: a toolkit that sets LC_NUMERIC from the
// environment (a comma locale) must not make "4.5" unreadable.
bool ParseDouble(const std::string& text, double& out) {
  std::string s = Trim(text);
  if (s.empty()) return false;
  // A comma becomes a point, so "4,5" reads as 4.5; "1,234.5" turns into "1.234.5" and fails
  // because parsing stops before the end.
  std::replace(s.begin(), s.end(), ',', '.');
  const char* first = s.data();
  const char* last = first + s.size();
  // from_chars accepts no leading plus, so one plus is skipped; "+-3" keeps its plus and fails.
  if (*first == '+' && s.size() > 1 && s[1] != '-') ++first;
  const auto result = std::from_chars(first, last, out, std::chars_format::general);
  // The whole text must be consumed and the result must be finite, so "4.5x", "inf" and "nan" are
  // all rejected.
  return result.ec == std::errc() && result.ptr == last && std::isfinite(out);
}

// Splits a ';' list, trims each name and drops empty ones: "a; ;b;" gives {"a", "b"}, and an empty
// string gives no names.
std::vector<std::string> SplitFields(const std::string& fields) {
  std::vector<std::string> names;
  size_t pos = 0;
  while (pos <= fields.size()) {
    const size_t next = fields.find(';', pos);
    std::string name =
        Trim(fields.substr(pos, next == std::string::npos ? std::string::npos : next - pos));
    if (!name.empty()) names.push_back(name);
    if (next == std::string::npos) break;
    pos = next + 1;
  }
  return names;
}

// Nulls sort before everything and equal each other, and two numbers compare as doubles. Any pair
// involving text compares as text, so integer 10 against text "9" yields -1 because "10" < "9".
int CompareValues(const TFieldValue& a, const TFieldValue& b, bool caseInsensitive) {
  const bool na = IsNullValue(a), nb = IsNullValue(b);
  if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
  const bool numA = !std::holds_alternative<std::string>(a);
  const bool numB = !std::holds_alternative<std::string>(b);
  if (numA && numB) {
    const double da = std::holds_alternative<int64_t>(a) ? static_cast<double>(std::get<int64_t>(a))
                                                         : std::get<double>(a);
    const double db = std::holds_alternative<int64_t>(b) ? static_cast<double>(std::get<int64_t>(b))
                                                         : std::get<double>(b);
    return da < db ? -1 : (da > db ? 1 : 0);
  }
  const std::string ta = ValueToText(a), tb = ValueToText(b);
  if (caseInsensitive) return CompareTextCp1252(ta, tb);
  return ta.compare(tb) < 0 ? -1 : (ta == tb ? 0 : 1);
}

}  // namespace

// Compares byte by byte after folding; on a common prefix the shorter text is smaller, so "ab"
// against "ABC" gives -1.
int CompareTextCp1252(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char ca = FoldCp1252(static_cast<unsigned char>(a[i]));
    const unsigned char cb = FoldCp1252(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string FoldTextCp1252(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = static_cast<char>(FoldCp1252(static_cast<unsigned char>(c)));
  return folded;
}

// Null gives an empty string, so an empty text and a null print alike.
std::string ValueToText(const TFieldValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) return FloatToPointStr(*d);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return std::string();
}

// ------------------------------------------------------------------- TField

TField::TField(TRecordSet& owner, int index, TFieldDef def)
    : owner_(owner), index_(index), def_(std::move(def)) {}

// An explicit width above zero wins; otherwise strings use their size and every other type uses
// 10.
int TField::DisplayWidth() const {
  if (def_.DisplayWidth > 0) return def_.DisplayWidth;
  return def_.DataType == ftString ? def_.Size : 10;
}

// Reads through CurrentValues, so during edit or insert this is the buffer, and while TextAt peeks
// it is the peeked row.
TFieldValue TField::Value() const {
  return owner_.CurrentValues().at(static_cast<size_t>(index_));
}

// Unlike Value, this ignores the edit buffer. A modified or deleted row returns its values from
// before the first change, an inserted row returns null, and an unchanged row returns its stored
// values.
TFieldValue TField::OldValue() const {
  const TRecordSet::TRow* row = owner_.CurrentRow();
  if (!row) return std::monostate{};
  if (row->status == usModified || row->status == usDeleted)
    return row->original.at(static_cast<size_t>(index_));
  if (row->status == usInserted) return std::monostate{};
  return row->values.at(static_cast<size_t>(index_));
}

bool TField::IsNull() const {
  return IsNullValue(Value());
}

std::string TField::AsString() const {
  return ValueToText(Value());
}

// Doubles and numeric text round half away from zero, so 2.5 gives 3. Null and blank text give 0;
// other unreadable text throws.
int64_t TField::AsInteger() const {
  const TFieldValue v = Value();
  if (const auto* i = std::get_if<int64_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return std::llround(*d);
  if (const auto* s = std::get_if<std::string>(&v)) {
    if (Trim(*s).empty()) return 0;
    double d = 0;
    if (!ParseDouble(*s, d)) throw EConvertError("'" + *s + "' is not a valid integer value");
    return std::llround(d);
  }
  return 0;
}

double TField::AsFloat() const {
  const TFieldValue v = Value();
  if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* s = std::get_if<std::string>(&v)) {
    if (Trim(*s).empty()) return 0;
    double d = 0;
    if (!ParseDouble(*s, d))
      throw EConvertError("'" + *s + "' is not a valid floating point value");
    return d;
  }
  return 0;
}

// Any text other than the four true words gives false, without the error Coerce raises for unknown
// text.
bool TField::AsBoolean() const {
  const TFieldValue v = Value();
  if (const auto* i = std::get_if<int64_t>(&v)) return *i != 0;
  if (const auto* d = std::get_if<double>(&v)) return *d != 0;
  if (const auto* s = std::get_if<std::string>(&v)) {
    const std::string t = LowerCase(Trim(*s));
    return t == "1" || t == "true" || t == "yes" || t == "-1";
  }
  return false;
}

// Converts a value to the field's type before it enters the edit buffer; null passes through
// unchanged. With Size 5, "abcdefg" becomes "abcde". For an integer field, text "4.0" becomes 4
// but "4.5" throws, while the double 4.5 rounds to 5.
TFieldValue TField::Coerce(const TFieldValue& value) const {
  if (IsNullValue(value)) return value;
  switch (def_.DataType) {
    case ftString: {
      std::string text = ValueToText(value);
      if (def_.Size > 0 && text.size() > static_cast<size_t>(def_.Size))
        text.resize(static_cast<size_t>(def_.Size));
      return text;
    }
    case ftBoolean: {
      if (const auto* s = std::get_if<std::string>(&value)) {
        const std::string t = LowerCase(Trim(*s));
        // Blank text clears a boolean rather than failing.
        if (t.empty()) return std::monostate{};
        if (t == "1" || t == "-1" || t == "true" || t == "yes") return int64_t{1};
        if (t == "0" || t == "false" || t == "no") return int64_t{0};
        throw EConvertError("'" + *s + "' is not a valid boolean value");
      }
      if (const auto* d = std::get_if<double>(&value)) return int64_t{*d != 0 ? 1 : 0};
      return int64_t{std::get<int64_t>(value) != 0 ? 1 : 0};
    }
    case ftSmallint:
    case ftInteger: {
      // Beyond the 64-bit range a conversion from double is undefined.
      constexpr double kIntegerLimit = 9223372036854775808.0;  // 2^63
      // The upper bound is exclusive because 2^63 itself does not fit in int64_t, while -2^63
      // does.
      const auto inRange = [&](double d) { return d >= -kIntegerLimit && d < kIntegerLimit; };
      int64_t result = 0;
      if (const auto* s = std::get_if<std::string>(&value)) {
        if (Trim(*s).empty()) return std::monostate{};
        double d = 0;
        if (!ParseDouble(*s, d) || d != std::floor(d) || !inRange(d))
          throw EConvertError("'" + *s + "' is not a valid integer value");
        result = static_cast<int64_t>(d);
      } else if (const auto* d = std::get_if<double>(&value)) {
        const double rounded = std::round(*d);
        if (!inRange(rounded))
          throw EConvertError("'" + FloatToPointStr(*d) + "' is not a valid integer value");
        result = static_cast<int64_t>(rounded);
      } else {
        result = std::get<int64_t>(value);
      }
      // The range check runs after conversion, so the double 4.6 against a maximum of 4 is tested
      // as 5 and rejected.
      if (def_.HasRange && (result < def_.MinValue || result > def_.MaxValue))
        throw EDatabaseError(FloatToPointStr(static_cast<double>(result)) +
                             " is not a valid value for field '" + DisplayLabel() +
                             "'. The allowed range is " + FloatToPointStr(def_.MinValue) + " to " +
                             FloatToPointStr(def_.MaxValue));
      return result;
    }
    case ftFloat: {
      double result = 0;
      if (const auto* s = std::get_if<std::string>(&value)) {
        if (Trim(*s).empty()) return std::monostate{};
        if (!ParseDouble(*s, result))
          throw EConvertError("'" + *s + "' is not a valid floating point value");
      } else if (const auto* i = std::get_if<int64_t>(&value)) {
        result = static_cast<double>(*i);
      } else {
        result = std::get<double>(value);
      }
      if (def_.HasRange && (result < def_.MinValue || result > def_.MaxValue))
        throw EDatabaseError(FloatToPointStr(result) + " is not a valid value for field '" +
                             DisplayLabel() + "'. The allowed range is " +
                             FloatToPointStr(def_.MinValue) + " to " +
                             FloatToPointStr(def_.MaxValue));
      return result;
    }
    default:
      return value;
  }
}

// Checks the state and the read-only flag, then stores the coerced value. Coerce throws before the
// buffer is written, so a rejected value leaves the old one in place. Setting modified_ makes
// CheckBrowse post rather than cancel.
void TField::SetValue(const TFieldValue& value) {
  owner_.CheckCanModify();
  if (def_.ReadOnly) throw EDatabaseError("Field '" + def_.Name + "' cannot be modified");
  owner_.EditBuffer().at(static_cast<size_t>(index_)) = Coerce(value);
  owner_.modified_ = true;
}

void TField::SetAsString(const std::string& text) {
  SetValue(text);
}
void TField::SetAsInteger(int64_t value) {
  SetValue(value);
}
void TField::SetAsFloat(double value) {
  SetValue(value);
}
void TField::SetAsBoolean(bool value) {
  SetValue(int64_t{value ? 1 : 0});
}
void TField::Clear() {
  SetValue(std::monostate{});
}

// An OnGetText handler replaces the plain text form; TextAt relies on this running against the
// peeked row.
std::string TField::Text() const {
  return OnGetText ? OnGetText(*this) : AsString();
}

void TField::SetText(const std::string& text) {
  if (OnSetText)
    OnSetText(*this, text);
  else
    SetAsString(text);
}

// --------------------------------------------------------------- TRecordSet

TRecordSet::TRecordSet() = default;
TRecordSet::~TRecordSet() = default;

// Fields can change only while the set is closed. Each field keeps its position in defs as its
// index into every row's value vector.
void TRecordSet::SetFieldDefs(const std::vector<TFieldDef>& defs) {
  if (Active()) throw EDatabaseError("Cannot change the fields of an open dataset");
  fields_.clear();
  for (size_t i = 0; i < defs.size(); ++i)
    fields_.push_back(std::make_unique<TField>(*this, static_cast<int>(i), defs[i]));
}

// Returns the first field whose name matches by SameText, or null; FieldByName throws instead of
// returning null.
TField* TRecordSet::FindField(const std::string& name) {
  for (auto& f : fields_)
    if (SameText(f->FieldName(), name)) return f.get();
  return nullptr;
}

const TField* TRecordSet::FindField(const std::string& name) const {
  for (const auto& f : fields_)
    if (SameText(f->FieldName(), name)) return f.get();
  return nullptr;
}

TField& TRecordSet::FieldByName(const std::string& name) {
  TField* f = FindField(name);
  if (!f) throw EDatabaseError(Name + ": Field '" + name + "' not found");
  return *f;
}

const TField& TRecordSet::FieldByName(const std::string& name) const {
  const TField* f = FindField(name);
  if (!f) throw EDatabaseError(Name + ": Field '" + name + "' not found");
  return *f;
}

// Does nothing if the set is already open. BeforeOpen runs before rows are fetched, and without a
// provider the set opens empty. The cursor goes to the first row with bof set, and eof is set only
// when there are no rows.
void TRecordSet::Open() {
  if (Active()) return;
  if (BeforeOpen) BeforeOpen(*this);
  if (provider_) {
    provider_->Fetch(*this);
  } else {
    ClearRows();
  }
  state_ = dsBrowse;
  RebuildOrder(0);
  SetCursor(0, false);
  bof_ = true;
  eof_ = order_.empty();
  Notify();
  if (AfterOpen) AfterOpen(*this);
}

// Opens the set empty by hiding the provider for the duration of Open. The provider is put back
// even when Open throws.
void TRecordSet::CreateDataSet() {
  if (Active()) Close();
  TRecordSetProvider* saved = provider_;
  provider_ = nullptr;
  try {
    Open();
  } catch (...) {
    provider_ = saved;
    throw;
  }
  provider_ = saved;
}

// Discards the rows, the change log, the edit buffer and any pending insert, so unapplied changes
// are lost.
void TRecordSet::Close() {
  if (!Active()) return;
  if (BeforeClose) BeforeClose(*this);
  ClearRows();
  buffer_.clear();
  insertRow_.reset();
  state_ = dsInactive;
  modified_ = false;
  Notify();
}

void TRecordSet::ClearRows() {
  rows_.clear();
  order_.clear();
  log_.clear();
  cursor_ = 0;
  eof_ = bof_ = true;
}

// CheckBrowse first posts or cancels a pending edit. Refreshing while unapplied changes remain in
// the log throws.
void TRecordSet::Refresh() {
  CheckActive();
  CheckBrowse();
  if (BeforeRefresh) BeforeRefresh(*this);
  if (!log_.empty()) throw EDatabaseError("Must apply updates before refreshing data");
  if (provider_) provider_->Fetch(*this);
  Notify();
  if (AfterRefresh) AfterRefresh(*this);
}

// Replaces all rows and clears the change log. When a key field is set, a new row whose key text
// matches an old row takes over that row's bookmark, each old bookmark at most once, so bookmarks
// and the cursor follow records across a reload. For example, if the cursor row with key "7" had
// bookmark 3, the reloaded row with key "7" gets 3 and RebuildOrder puts the cursor on it. Other
// rows get fresh bookmarks.
void TRecordSet::LoadRows(std::vector<std::vector<TFieldValue>> rows) {
  const TField* key = keyField_.empty() ? nullptr : FindField(keyField_);
  std::unordered_map<std::string, TBookmark> known;
  TBookmark current = 0;
  if (key) {
    for (const auto& row : rows_)
      known.emplace(ValueToText(row->values.at(static_cast<size_t>(key->Index()))), row->id);
    if (const TRow* r = CurrentRow()) current = r->id;
  }
  const int oldCursor = cursor_;
  rows_.clear();
  log_.clear();
  std::unordered_set<TBookmark> used;
  for (auto& values : rows) {
    auto row = std::make_unique<TRow>();
    // Pads short rows with nulls and cuts long ones, so each row has one value per field.
    values.resize(fields_.size());
    row->values = std::move(values);
    row->id = 0;
    if (key) {
      auto it = known.find(ValueToText(row->values.at(static_cast<size_t>(key->Index()))));
      if (it != known.end() && used.insert(it->second).second) row->id = it->second;
    }
    if (row->id == 0) row->id = nextId_++;
    rows_.push_back(std::move(row));
  }
  RebuildOrder(current);
  // With no key field, no current row, or the current record gone, the cursor stays at its old
  // position, clamped to the new row count.
  if (!current || !BookmarkValid(current)) {
    cursor_ = std::clamp(oldCursor, 0, std::max(0, RecordCount() - 1));
  }
  eof_ = bof_ = order_.empty();
}

// Searches all rows, including ones marked deleted, so log entries can still reach them.
TRecordSet::TRow* TRecordSet::FindRow(TBookmark id) const {
  for (const auto& row : rows_)
    if (row->id == id) return row.get();
  return nullptr;
}

// A row set by TextAt takes precedence over the cursor. Returns null when the cursor is empty or
// out of range.
TRecordSet::TRow* TRecordSet::CurrentRow() const {
  if (peekRow_) return const_cast<TRow*>(peekRow_);
  if (order_.empty() || cursor_ < 0 || cursor_ >= static_cast<int>(order_.size())) return nullptr;
  return order_[static_cast<size_t>(cursor_)];
}

// Sources are tried in order: the peeked row, then the edit buffer while editing or inserting,
// then the cursor row. With none of these, a per-thread vector of nulls sized to the field count
// is returned, refilled on each call.
const std::vector<TFieldValue>& TRecordSet::CurrentValues() const {
  if (peekRow_) return peekRow_->values;
  if (state_ == dsEdit || state_ == dsInsert) return buffer_;
  if (const TRow* row = CurrentRow()) return row->values;
  static thread_local std::vector<TFieldValue> empty;
  empty.assign(fields_.size(), std::monostate{});
  return empty;
}

std::vector<TFieldValue>& TRecordSet::EditBuffer() {
  return buffer_;
}

void TRecordSet::CheckActive() const {
  if (!Active()) throw EDatabaseError(Name + ": Cannot perform this operation on a closed dataset");
}

void TRecordSet::CheckCanModify() const {
  if (state_ != dsEdit && state_ != dsInsert)
    throw EDatabaseError(Name + ": Dataset not in edit or insert mode");
}

// Leaves edit or insert mode implicitly: a modified buffer is posted and an untouched one is
// cancelled. Navigation methods call this before moving.
void TRecordSet::CheckBrowse() {
  if (state_ == dsEdit || state_ == dsInsert) {
    if (modified_)
      Post();
    else
      Cancel();
  }
}

// Clamps into the visible rows: with 3 rows, pos 7 becomes 2 and -1 becomes 0. Only scroll moves
// fire AfterScroll, and observers hear CursorMoved unless controls are disabled.
void TRecordSet::SetCursor(int pos, bool scroll) {
  cursor_ = order_.empty() ? 0 : std::clamp(pos, 0, static_cast<int>(order_.size()) - 1);
  bof_ = eof_ = false;
  if (order_.empty()) bof_ = eof_ = true;
  if (scroll && AfterScroll) AfterScroll(*this);
  if (disableCount_ == 0)
    for (TRecordSetObserver* o : observers_) o->CursorMoved(*this);
}

// The cursor row is read through its field so an open edit buffer shows; other rows read their
// stored values.
TFieldValue TRecordSet::ValueAt(int pos, int field) const {
  if (pos < 0 || pos >= RecordCount()) throw EDatabaseError("Row position out of range");
  if (pos == cursor_) return Field(field).Value();
  return order_[static_cast<size_t>(pos)]->values.at(static_cast<size_t>(field));
}

// During the call, peekRow_ points at the requested row so OnGetText handlers that read other
// fields see that row. The TPeek destructor clears it again, even when a handler throws.
std::string TRecordSet::TextAt(int pos, int field) const {
  if (pos < 0 || pos >= RecordCount()) throw EDatabaseError("Row position out of range");
  if (pos == cursor_) return Field(field).Text();
  struct TPeek {
    const TRow*& slot;
    ~TPeek() { slot = nullptr; }
  } peek{peekRow_};
  peekRow_ = order_[static_cast<size_t>(pos)];
  return Field(field).Text();
}

// Record numbers are 1-based; out-of-range numbers clamp to the first or last row.
void TRecordSet::SetRecNo(int recNo) {
  CheckActive();
  CheckBrowse();
  SetCursor(recNo - 1, true);
}

// AfterScroll fires only after bof is set, so the handler sees it; SetCursor is told not to fire
// it.
void TRecordSet::First() {
  CheckActive();
  CheckBrowse();
  SetCursor(0, false);
  bof_ = true;
  if (AfterScroll) AfterScroll(*this);
}

void TRecordSet::Last() {
  CheckActive();
  CheckBrowse();
  SetCursor(RecordCount() - 1, false);
  eof_ = true;
  if (AfterScroll) AfterScroll(*this);
}

// At the last row the cursor stays put, eof is set and no AfterScroll fires.
void TRecordSet::Next() {
  CheckActive();
  CheckBrowse();
  if (cursor_ + 1 < RecordCount()) {
    SetCursor(cursor_ + 1, true);
  } else {
    eof_ = true;
  }
}

void TRecordSet::Prior() {
  CheckActive();
  CheckBrowse();
  if (cursor_ > 0) {
    SetCursor(cursor_ - 1, true);
  } else {
    bof_ = true;
  }
}

// Returns 0 when there is no current row; 0 is never a valid bookmark.
TBookmark TRecordSet::GetBookmark() const {
  const TRow* row = CurrentRow();
  return row ? row->id : 0;
}

// Only rows in the current order count, so a deleted row is not valid, and neither is an unchanged
// row while the change index is active.
bool TRecordSet::BookmarkValid(TBookmark bookmark) const {
  if (bookmark == 0) return false;
  for (const TRow* row : order_)
    if (row->id == bookmark) return true;
  return false;
}

void TRecordSet::GotoBookmark(TBookmark bookmark) {
  CheckActive();
  CheckBrowse();
  for (size_t i = 0; i < order_.size(); ++i) {
    if (order_[i]->id == bookmark) {
      SetCursor(static_cast<int>(i), true);
      return;
    }
  }
  throw EDatabaseError(Name + ": Record not found");
}

// On an empty set, Edit starts an append instead. Editing copies the current row's values into the
// buffer; the row itself changes only in Post.
void TRecordSet::Edit() {
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) return;
  if (readOnly_) throw EDatabaseError(Name + ": Cannot modify a read-only dataset");
  if (order_.empty()) {
    Append();
    return;
  }
  if (BeforeEdit) BeforeEdit(*this);
  buffer_ = CurrentRow()->values;
  state_ = dsEdit;
  modified_ = false;
}

// The pending row gets its bookmark now but joins rows_ only in Post. Appending places it at the
// end of both orders; inserting places it just before the current row in both natural and visible
// order.
void TRecordSet::BeginInsert(bool append) {
  CheckActive();
  CheckBrowse();
  if (readOnly_) throw EDatabaseError(Name + ": Cannot modify a read-only dataset");
  insertRow_ = std::make_unique<TRow>();
  insertRow_->id = nextId_++;
  insertRow_->status = usInserted;
  if (append || order_.empty()) {
    insertNaturalPos_ = rows_.size();
    insertOrderPos_ = RecordCount();
  } else {
    const TRow* current = CurrentRow();
    insertNaturalPos_ = 0;
    while (insertNaturalPos_ < rows_.size() && rows_[insertNaturalPos_].get() != current)
      ++insertNaturalPos_;
    insertOrderPos_ = cursor_;
  }
  buffer_.assign(fields_.size(), std::monostate{});
  state_ = dsInsert;
  // OnNewRecord runs in insert state so it can set defaults. modified_ is reset afterwards, so
  // defaults alone do not count as changes, and CheckBrowse would cancel such a record.
  if (OnNewRecord) OnNewRecord(*this);
  modified_ = false;
  if (AfterInsert) AfterInsert(*this);
}

void TRecordSet::Insert() {
  BeginInsert(false);
}
void TRecordSet::Append() {
  BeginInsert(true);
}

// Outside edit or insert this does nothing. A missing required value throws and leaves the set in
// its edit state.
void TRecordSet::Post() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  if (BeforePost) BeforePost(*this);
  for (const auto& f : fields_)
    if (f->Def().Required && IsNullValue(buffer_.at(static_cast<size_t>(f->Index()))))
      throw EDatabaseError("Field '" + f->DisplayLabel() + "' must have a value");
  TBookmark keep = 0;
  if (state_ == dsEdit) {
    TRow* row = CurrentRow();
    keep = row->id;
    // An edit that changes nothing leaves no log entry and keeps the row status.
    if (row->values != buffer_) {
      size_t pos = 0;
      while (rows_[pos].get() != row) ++pos;
      // The entry keeps the previous values and status so UndoLastChange can restore them.
      // original is filled only on the first change, so after two edits it still holds the values
      // from before any change.
      log_.push_back({row->id, ukModify, row->values, row->status, pos});
      if (row->status == usUnmodified) {
        row->original = row->values;
        row->status = usModified;
      }
      row->values = buffer_;
    }
  } else {
    TRow* row = insertRow_.get();
    keep = row->id;
    row->values = buffer_;
    log_.push_back({row->id, ukInsert, {}, usInserted, insertNaturalPos_});
    // The pending row moves into rows_ at its natural position, and RebuildOrder keeps its
    // bookmark as the cursor row.
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(insertNaturalPos_),
                 std::move(insertRow_));
  }
  state_ = dsBrowse;
  modified_ = false;
  buffer_.clear();
  RebuildOrder(keep);
  Notify();
  if (AfterPost) AfterPost(*this);
}

// Drops the edit buffer and any pending insert; stored rows are untouched.
void TRecordSet::Cancel() {
  if (state_ != dsEdit && state_ != dsInsert) return;
  insertRow_.reset();
  buffer_.clear();
  state_ = dsBrowse;
  modified_ = false;
  Notify();
  if (AfterCancel) AfterCancel(*this);
}

// In insert state, Delete just discards the pending row.
void TRecordSet::Delete() {
  CheckActive();
  if (state_ == dsInsert) {
    Cancel();
    return;
  }
  if (state_ == dsEdit) Cancel();
  if (order_.empty())
    throw EDatabaseError(Name + ": Cannot perform this operation on an empty dataset");
  if (readOnly_) throw EDatabaseError(Name + ": Cannot modify a read-only dataset");
  if (BeforeDelete) BeforeDelete(*this);
  TRow* row = CurrentRow();
  size_t pos = 0;
  while (rows_[pos].get() != row) ++pos;
  log_.push_back({row->id, ukDelete, row->values, row->status, pos});
  if (row->status == usUnmodified) row->original = row->values;
  // Rows are only marked deleted and stay in rows_, so undo and CancelUpdates can restore them;
  // MergeChangeLog removes them.
  row->status = usDeleted;
  const int oldCursor = cursor_;
  RebuildOrder(0);
  // The cursor keeps its position, so the following row moves under it; deleting the last row
  // moves the cursor back one.
  SetCursor(oldCursor, false);
  Notify();
  if (AfterDelete) AfterDelete(*this);
}

TUpdateStatus TRecordSet::UpdateStatus() const {
  if (state_ == dsInsert) return usInserted;
  const TRow* row = CurrentRow();
  return row ? row->status : usUnmodified;
}

// Removes every row inserted since the last merge, restores the original values of changed and
// deleted rows, and marks all rows unchanged. The cursor stays on its record if that record
// survives.
void TRecordSet::CancelUpdates() {
  if (state_ == dsEdit || state_ == dsInsert) Cancel();
  const TBookmark keep = GetBookmark();
  std::unordered_set<TBookmark> inserted;
  for (const TLogEntry& e : log_)
    if (e.kind == ukInsert) inserted.insert(e.row);
  rows_.erase(
      std::remove_if(rows_.begin(), rows_.end(),
                     [&](const std::unique_ptr<TRow>& r) { return inserted.count(r->id) > 0; }),
      rows_.end());
  for (auto& row : rows_) {
    if (row->status == usModified || row->status == usDeleted) row->values = row->original;
    row->status = usUnmodified;
    row->original.clear();
  }
  log_.clear();
  RebuildOrder(keep);
  Notify();
}

// Undoes only the newest log entry and returns false when the log is empty. For example, a row
// edited twice has two entries: one undo restores the values after the first edit with status
// modified, and a second undo restores the earlier values and status.
bool TRecordSet::UndoLastChange(bool followChange) {
  if (state_ == dsEdit || state_ == dsInsert) Cancel();
  if (log_.empty()) return false;
  const TLogEntry entry = log_.back();
  log_.pop_back();
  TBookmark keep = GetBookmark();
  if (entry.kind == ukInsert) {
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                               [&](const std::unique_ptr<TRow>& r) { return r->id == entry.row; }),
                rows_.end());
    // Removing the inserted cursor row leaves no record to keep, so the cursor keeps its position
    // instead.
    if (keep == entry.row) keep = 0;
  } else if (TRow* row = FindRow(entry.row)) {
    row->values = entry.before;
    row->status = entry.statusBefore;
    if (row->status == usUnmodified) row->original.clear();
    // With followChange the cursor moves to the restored row, so an undone delete brings the
    // cursor back onto that row.
    if (followChange) keep = row->id;
  }
  const int oldCursor = cursor_;
  RebuildOrder(keep);
  if (!keep) SetCursor(oldCursor, false);
  Notify();
  return true;
}

// Produces one entry per changed row, in the order of its first change. A row inserted and then
// deleted yields nothing, a row inserted and later modified yields only an insert, and a modified
// row yields a modify. For example, insert A, edit A, delete B gives {A insert, B delete}.
std::vector<TRecordSet::TDeltaEntry> TRecordSet::Delta() const {
  std::vector<TDeltaEntry> delta;
  std::unordered_set<TBookmark> seen;
  std::unordered_set<TBookmark> inserted;
  for (const TLogEntry& e : log_)
    if (e.kind == ukInsert) inserted.insert(e.row);
  for (const TLogEntry& e : log_) {
    if (!seen.insert(e.row).second) continue;
    const TRow* row = FindRow(e.row);
    if (!row) continue;
    const bool isNew = inserted.count(e.row) > 0;
    if (row->status == usDeleted) {
      if (!isNew) delta.push_back({row->id, ukDelete});
    } else if (isNew) {
      delta.push_back({row->id, ukInsert});
    } else if (row->status == usModified) {
      delta.push_back({row->id, ukModify});
    }
  }
  return delta;
}

const std::vector<TFieldValue>& TRecordSet::DeltaNewValues(TBookmark bookmark) const {
  const TRow* row = FindRow(bookmark);
  if (!row) throw EDatabaseError(Name + ": Record not found");
  return row->values;
}

// Modified and deleted rows return their pre-change values; inserted rows return their current
// values.
const std::vector<TFieldValue>& TRecordSet::DeltaOldValues(TBookmark bookmark) const {
  const TRow* row = FindRow(bookmark);
  if (!row) throw EDatabaseError(Name + ": Record not found");
  if (row->status == usModified || row->status == usDeleted) return row->original;
  return row->values;
}

// Commits the log as applied: deleted rows go, rows named in applied take those values, every row
// becomes unchanged and the log is cleared. Rows not named in applied keep their current values.
void TRecordSet::MergeChangeLog(
    const std::unordered_map<TBookmark, std::vector<TFieldValue>>& applied) {
  const TBookmark keep = GetBookmark();
  rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                             [](const std::unique_ptr<TRow>& r) { return r->status == usDeleted; }),
              rows_.end());
  for (auto& row : rows_) {
    auto it = applied.find(row->id);
    if (it != applied.end()) row->values = it->second;
    row->status = usUnmodified;
    row->original.clear();
  }
  log_.clear();
  const int oldCursor = cursor_;
  RebuildOrder(keep);
  if (!BookmarkValid(keep)) SetCursor(oldCursor, false);
  Notify();
}

void TRecordSet::MergeChangeLog() {
  MergeChangeLog({});
}

// Reserved names throw, and field names are resolved now, so an unknown field throws. An index
// with the same name is replaced; if that index was active, the set falls back to natural order
// because DeleteIndex clears the active name.
void TRecordSet::AddIndex(const std::string& name, const std::string& fields, bool caseInsensitive,
                          bool descending) {
  if (SameText(name, kDefaultOrder) || SameText(name, kChangeIndex))
    throw EDatabaseError(Name + ": Index name " + name + " is reserved");
  TIndex index;
  index.name = name;
  for (const std::string& field : SplitFields(fields))
    index.fields.push_back(FieldByName(field).Index());
  index.caseInsensitive = caseInsensitive;
  index.descending = descending;
  DeleteIndex(name);
  indexes_.push_back(std::move(index));
}

void TRecordSet::DeleteIndex(const std::string& name) {
  indexes_.erase(std::remove_if(indexes_.begin(), indexes_.end(),
                                [&](const TIndex& i) { return SameText(i.name, name); }),
                 indexes_.end());
  if (SameText(indexName_, name)) SetIndexName(std::string());
}

bool TRecordSet::HasIndex(const std::string& name) const {
  if (SameText(name, kDefaultOrder) || SameText(name, kChangeIndex)) return true;
  return std::any_of(indexes_.begin(), indexes_.end(),
                     [&](const TIndex& i) { return SameText(i.name, name); });
}

std::vector<std::string> TRecordSet::IndexNames() const {
  std::vector<std::string> names = {kDefaultOrder, kChangeIndex};
  for (const TIndex& i : indexes_) names.push_back(i.name);
  return names;
}

// An empty name and the default name both mean natural order; the change index name is kept. When
// the set is open, the rows are resorted and the cursor stays on its record.
void TRecordSet::SetIndexName(const std::string& name) {
  if (!name.empty() && !HasIndex(name))
    throw EDatabaseError(Name + ": Index '" + name + "' not found");
  indexName_ = SameText(name, kDefaultOrder) ? std::string() : name;
  if (Active()) {
    RebuildOrder(GetBookmark());
    Notify();
  }
}

// Fields are compared in listed order and the first difference decides; descending negates each
// result.
int TRecordSet::CompareRows(const TRow& a, const TRow& b, const TIndex& index) const {
  for (int f : index.fields) {
    const int c = CompareValues(a.values.at(static_cast<size_t>(f)),
                                b.values.at(static_cast<size_t>(f)), index.caseInsensitive);
    if (c != 0) return index.descending ? -c : c;
  }
  return 0;
}

// The change index shows only modified and inserted rows; every other order shows all rows that
// are not deleted. Because reserved names never get a TIndex, the change index stays in natural
// order. The stable sort keeps natural order among equal keys.
void TRecordSet::RebuildOrder(TBookmark keep) {
  order_.clear();
  if (SameText(indexName_, kChangeIndex)) {
    for (const auto& row : rows_)
      if (row->status == usModified || row->status == usInserted) order_.push_back(row.get());
  } else {
    for (const auto& row : rows_)
      if (row->status != usDeleted) order_.push_back(row.get());
  }
  const TIndex* index = nullptr;
  for (const TIndex& i : indexes_)
    if (SameText(i.name, indexName_)) index = &i;
  if (index) {
    std::stable_sort(order_.begin(), order_.end(),
                     [&](const TRow* a, const TRow* b) { return CompareRows(*a, *b, *index) < 0; });
  }
  // When keep is visible the cursor lands on it. Otherwise the cursor is clamped, and bof and eof
  // are set only for an empty order.
  if (keep) {
    for (size_t i = 0; i < order_.size(); ++i) {
      if (order_[i]->id == keep) {
        cursor_ = static_cast<int>(i);
        bof_ = eof_ = false;
        return;
      }
    }
  }
  cursor_ = order_.empty() ? 0 : std::clamp(cursor_, 0, static_cast<int>(order_.size()) - 1);
  if (order_.empty()) bof_ = eof_ = true;
}

// Scans the visible rows from the top and moves to the first match; null matches only null. A
// numeric field given a non-text value compares numerically, so integer 5 matches 5.0. Otherwise
// values compare as text, and with PartialKey only the length of the wanted text counts, so "Mil"
// finds "Miller".
bool TRecordSet::Locate(const std::string& fields, const std::vector<TFieldValue>& values,
                        TLocateOptions options) {
  CheckActive();
  CheckBrowse();
  std::vector<const TField*> keys;
  for (const std::string& name : SplitFields(fields)) keys.push_back(&FieldByName(name));
  if (keys.size() != values.size())
    throw EDatabaseError(Name + ": Locate needs one value per field");
  for (size_t r = 0; r < order_.size(); ++r) {
    bool match = true;
    for (size_t k = 0; k < keys.size() && match; ++k) {
      const TFieldValue& have = order_[r]->values.at(static_cast<size_t>(keys[k]->Index()));
      const TFieldValue& want = values[k];
      if (IsNullValue(want) || IsNullValue(have)) {
        match = IsNullValue(want) && IsNullValue(have);
      } else if (IsNumericType(keys[k]->DataType()) && !std::holds_alternative<std::string>(want)) {
        match = CompareValues(have, want, false) == 0;
      } else {
        std::string text = ValueToText(have);
        const std::string wanted = ValueToText(want);
        if (options.PartialKey && text.size() > wanted.size()) text.resize(wanted.size());
        match = options.CaseInsensitive ? CompareTextCp1252(text, wanted) == 0 : text == wanted;
      }
    }
    if (match) {
      SetCursor(static_cast<int>(r), true);
      return true;
    }
  }
  return false;
}

// Calls nest: only the first disable tells observers, and Notify and CursorMoved stay silent until
// the count returns to zero.
void TRecordSet::DisableControls() {
  if (disableCount_++ == 0)
    for (TRecordSetObserver* o : observers_) o->ControlsDisabled(*this);
}

// Extra calls are ignored. The last one tells observers and sends one DataSetChanged covering
// everything suppressed meanwhile.
void TRecordSet::EnableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ == 0) {
    for (TRecordSetObserver* o : observers_) o->ControlsEnabled(*this);
    Notify();
  }
}

void TRecordSet::AddObserver(TRecordSetObserver* observer) {
  observers_.push_back(observer);
}

void TRecordSet::RemoveObserver(TRecordSetObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void TRecordSet::Notify() {
  if (disableCount_ > 0) return;
  for (TRecordSetObserver* o : observers_) o->DataSetChanged(*this);
}

// Local file layout: "HNXRS1\n", field count, per field name/type/size, row
// count, per value a tag byte (0 null, 1 integer, 2 float, 3 text) and its bytes.
namespace {

constexpr char kMagic[] = "HNXRS1\n";

// Writes little-endian, so 258 becomes the bytes 2, 1 and six zeros.
void PutU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutText(std::string& out, const std::string& text) {
  PutU64(out, text.size());
  out += text;
}

// Reads the layout front to back, and each read checks the remaining length first, throwing on a
// short file. It holds a reference, so the bytes must outlive it.
class TReader {
 public:
  explicit TReader(const std::string& bytes) : bytes_(bytes) {}
  uint64_t U64() {
    Need(8);
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
      v |= static_cast<uint64_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
    pos_ += 8;
    return v;
  }
  std::string Text() {
    const uint64_t n = U64();
    Need(n);
    std::string t = bytes_.substr(pos_, n);
    pos_ += n;
    return t;
  }
  unsigned char Byte() {
    Need(1);
    return static_cast<unsigned char>(bytes_[pos_++]);
  }
  void Expect(const std::string& text) {
    Need(text.size());
    if (bytes_.compare(pos_, text.size(), text) != 0) throw EDatabaseError("Not a record set file");
    pos_ += text.size();
  }

 private:
  void Need(uint64_t n) const {
    // Compares against the remaining length by subtraction, so a huge length from a damaged file
    // cannot overflow pos_ + n.
    if (n > bytes_.size() - pos_) throw EDatabaseError("Record set file is truncated");
  }
  const std::string& bytes_;
  size_t pos_ = 0;
};

}  // namespace

// Writes the visible rows in current order, so deleted rows are left out, and under the change
// index only changed rows are written. An open edit buffer is not included, and doubles keep their
// exact bit pattern.
std::string TRecordSet::SaveToBytes() const {
  std::string out = kMagic;
  PutU64(out, fields_.size());
  for (const auto& f : fields_) {
    PutText(out, f->FieldName());
    PutU64(out, static_cast<uint64_t>(f->DataType()));
    PutU64(out, static_cast<uint64_t>(f->Size()));
  }
  PutU64(out, order_.size());
  for (const TRow* row : order_) {
    for (const TFieldValue& v : row->values) {
      if (const auto* i = std::get_if<int64_t>(&v)) {
        out += '\1';
        PutU64(out, static_cast<uint64_t>(*i));
      } else if (const auto* d = std::get_if<double>(&v)) {
        out += '\2';
        uint64_t bits = 0;
        std::memcpy(&bits, d, sizeof bits);
        PutU64(out, bits);
      } else if (const auto* s = std::get_if<std::string>(&v)) {
        out += '\3';
        PutText(out, *s);
      } else {
        out += '\0';
      }
    }
  }
  return out;
}

// Matches the file's fields to this set's fields by name: file fields without a match are read and
// dropped, and fields missing from the file stay null. The whole file is parsed before the set is
// touched, so a truncated or damaged file throws and leaves the rows as they were.
void TRecordSet::LoadFromBytes(const std::string& bytes) {
  TReader in(bytes);
  in.Expect(kMagic);
  const uint64_t fieldCount = in.U64();
  std::vector<int> target;
  for (uint64_t i = 0; i < fieldCount; ++i) {
    const std::string name = in.Text();
    // Stored type and size are skipped; values take the types their tags give.
    in.U64();
    in.U64();
    const TField* f = FindField(name);
    target.push_back(f ? f->Index() : -1);
  }
  const uint64_t rowCount = in.U64();
  std::vector<std::vector<TFieldValue>> rows;
  for (uint64_t r = 0; r < rowCount; ++r) {
    std::vector<TFieldValue> row(fields_.size());
    for (uint64_t i = 0; i < fieldCount; ++i) {
      TFieldValue v;
      switch (in.Byte()) {
        case 1:
          v = static_cast<int64_t>(in.U64());
          break;
        case 2: {
          const uint64_t bits = in.U64();
          double d = 0;
          std::memcpy(&d, &bits, sizeof d);
          v = d;
          break;
        }
        case 3:
          v = in.Text();
          break;
        case 0:
          break;
        default:
          throw EDatabaseError("Record set file is damaged");
      }
      if (target[i] >= 0) row[static_cast<size_t>(target[i])] = std::move(v);
    }
    rows.push_back(std::move(row));
  }
  if (state_ == dsEdit || state_ == dsInsert) Cancel();
  // A closed set is put in browse state here rather than opened, so BeforeOpen and AfterOpen do
  // not run.
  if (!Active()) state_ = dsBrowse;
  // LoadRows clears the change log and, with a key field, keeps the bookmarks of matching records.
  LoadRows(std::move(rows));
  Notify();
}

// -------------------------------------------------------- TRecordSetProvider

namespace {

// Chooses a type by substring of the declared column type, checking INT first. "VARCHAR(40)" gives
// a string of size 40, "TEXT" gives 255, "DOUBLE" gives a float, and anything else, such as
// "NUMERIC", gives a string of size 255.
TFieldType TypeOfDeclared(const std::string& declared, int& size) {
  const std::string t = UpperCase(declared);
  size = 0;
  if (t.find("INT") != std::string::npos) return ftInteger;
  if (t.find("CHAR") != std::string::npos || t.find("TEXT") != std::string::npos ||
      t.find("CLOB") != std::string::npos) {
    const size_t open = t.find('(');
    size = open == std::string::npos
               ? 255
               : StrToIntDef(t.substr(open + 1, t.find(')', open) - open - 1), 255);
    return ftString;
  }
  if (t.find("REAL") != std::string::npos || t.find("FLOA") != std::string::npos ||
      t.find("DOUB") != std::string::npos)
    return ftFloat;
  size = 255;
  return ftString;
}

// Unlike Coerce, this never throws: unreadable text becomes null, and booleans are kept as rounded
// whole numbers. Text "3.6" for an integer field becomes 4.
TFieldValue ValueForField(const TFieldDef& def, const TFieldValue& value) {
  if (IsNullValue(value)) return value;
  switch (def.DataType) {
    case ftString:
      return ValueToText(value);
    case ftSmallint:
    case ftInteger:
    case ftBoolean: {
      if (const auto* i = std::get_if<int64_t>(&value)) return *i;
      if (const auto* d = std::get_if<double>(&value))
        return static_cast<int64_t>(std::llround(*d));
      double d = 0;
      if (ParseDouble(std::get<std::string>(value), d))
        return static_cast<int64_t>(std::llround(d));
      return std::monostate{};
    }
    case ftFloat: {
      if (const auto* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
      if (const auto* d = std::get_if<double>(&value)) return *d;
      double d = 0;
      if (ParseDouble(std::get<std::string>(value), d)) return d;
      return std::monostate{};
    }
    default:
      return value;
  }
}

}  // namespace

TFieldValue TRecordSetProvider::TDeltaRow::NewValue(const std::string& field) const {
  return values_.at(static_cast<size_t>(set_.FieldByName(field).Index()));
}

TFieldValue TRecordSetProvider::TDeltaRow::OldValue(const std::string& field) const {
  const size_t i = static_cast<size_t>(set_.FieldByName(field).Index());
  // An old vector shorter than the field list yields null.
  return i < old_.size() ? old_[i] : TFieldValue{};
}

void TRecordSetProvider::TDeltaRow::SetNewValue(const std::string& field,
                                                const TFieldValue& value) {
  // Changes the copy that ApplyUpdates builds its SQL from and later merges into the set.
  values_.at(static_cast<size_t>(set_.FieldByName(field).Index())) = value;
}

// Runs QueryText; a set without fields first takes its field definitions from the query's columns.
// Every field must find a column of the same name, or this throws before any row is loaded. Values
// are then converted per field and handed to LoadRows.
void TRecordSetProvider::Fetch(TRecordSet& set) {
  auto query = connection_->CreateQuery(QueryText);
  query->Open();
  if (set.FieldCount() == 0) {
    std::vector<TFieldDef> defs;
    for (int c = 0; c < query->FieldCount(); ++c) {
      TFieldDef def;
      def.Name = query->FieldName(c);
      def.DataType = TypeOfDeclared(query->DeclaredType(c), def.Size);
      defs.push_back(def);
    }
    set.SetFieldDefs(defs);
  }
  std::vector<int> columnOf;
  for (int f = 0; f < set.FieldCount(); ++f) {
    const int column = query->FieldIndex(set.Field(f).FieldName());
    if (column < 0)
      throw EDatabaseError(set.Name + ": Field '" + set.Field(f).FieldName() +
                           "' not found in the table");
    columnOf.push_back(column);
  }
  std::vector<std::vector<TFieldValue>> rows;
  rows.reserve(static_cast<size_t>(query->RecordCount()));
  for (query->First(); !query->Eof(); query->Next()) {
    std::vector<TFieldValue> row;
    row.reserve(columnOf.size());
    for (int f = 0; f < set.FieldCount(); ++f)
      row.push_back(
          ValueForField(set.Field(f).Def(), query->Value(columnOf[static_cast<size_t>(f)])));
    rows.push_back(std::move(row));
  }
  set.LoadRows(std::move(rows));
}

// Writes each delta entry as one parameterised insert, update or delete on the table named by
// OnGetTableName. Rows are matched on the old values of the InWhere fields, using "is null" for
// null keys. Each failure is counted and passed to OnUpdateError, and the loop stops once errors
// exceed maxErrors, so with maxErrors 0 the first failure ends it.
int TRecordSetProvider::ApplyUpdates(TRecordSet& set, int maxErrors, TAppliedRows* keepPending) {
  const std::string table = OnGetTableName ? OnGetTableName() : std::string();
  if (table.empty()) throw EIDBError(this, "No table name for the changes of " + set.Name, -1);
  if (BeforeApplyUpdates) BeforeApplyUpdates();
  if (OnUpdateData) OnUpdateData(set);
  std::vector<int> keys;
  for (int f = 0; f < set.FieldCount(); ++f)
    if (set.Field(f).Def().InWhere) keys.push_back(f);

  int errors = 0;
  std::unordered_map<TBookmark, std::vector<TFieldValue>> applied;
  for (const TRecordSet::TDeltaEntry& entry : set.Delta()) {
    // Takes a copy, so BeforeUpdateRecord can change the values to be written without touching the
    // set.
    std::vector<TFieldValue> values = set.DeltaNewValues(entry.bookmark);
    const std::vector<TFieldValue>& old = set.DeltaOldValues(entry.bookmark);
    try {
      TDeltaRow row(set, values, old);
      if (BeforeUpdateRecord) BeforeUpdateRecord(row, entry.kind);
      if (keys.empty() && entry.kind != ukInsert)
        throw EIDBError(this, "No key field for the changes of table " + table, -1);
      std::string sql;
      std::vector<TFieldValue> params;
      auto addWhere = [&] {
        std::string where;
        for (int k : keys) {
          const TFieldValue& v = old.at(static_cast<size_t>(k));
          if (!where.empty()) where += " and ";
          if (IsNullValue(v)) {
            where += SqlIdentifier(set.Field(k).FieldName()) + " is null";
          } else {
            where += SqlIdentifier(set.Field(k).FieldName()) + " = ?";
            params.push_back(v);
          }
        }
        sql += " where " + where;
      };
      if (entry.kind == ukInsert) {
        std::string columns, marks;
        for (int f = 0; f < set.FieldCount(); ++f) {
          const TFieldValue& v = values[static_cast<size_t>(f)];
          // Inserts leave out null and non-InUpdate fields, so the table supplies those values.
          if (!set.Field(f).Def().InUpdate || IsNullValue(v)) continue;
          if (!columns.empty()) {
            columns += ", ";
            marks += ", ";
          }
          columns += SqlIdentifier(set.Field(f).FieldName());
          marks += "?";
          params.push_back(v);
        }
        sql = "insert into " + SqlIdentifier(table) + " (" + columns + ") values (" + marks + ")";
      } else if (entry.kind == ukModify) {
        std::string assignments;
        for (int f = 0; f < set.FieldCount(); ++f) {
          const size_t i = static_cast<size_t>(f);
          // Updates set only the changed InUpdate fields; when none changed, no SQL runs and the
          // row still counts as applied.
          if (!set.Field(f).Def().InUpdate || values[i] == old.at(i)) continue;
          if (!assignments.empty()) assignments += ", ";
          assignments += SqlIdentifier(set.Field(f).FieldName()) + " = ?";
          params.push_back(values[i]);
        }
        if (assignments.empty()) {
          applied[entry.bookmark] = std::move(values);
          continue;
        }
        sql = "update " + SqlIdentifier(table) + " set " + assignments;
        addWhere();
      } else {
        sql = "delete from " + SqlIdentifier(table);
        addWhere();
      }
      const int changed = connection_->ExecParams(sql, params);
      // An update or delete must hit exactly one row. Zero means the row was changed or removed
      // since it was read, and more than one means the key values match several rows.
      if (entry.kind != ukInsert && changed != 1)
        throw EIDBError(this, "Record not found or changed by another user", -1);
      applied[entry.bookmark] = std::move(values);
    } catch (const EDBSQLiteError& e) {
      ++errors;
      if (OnUpdateError) OnUpdateError(e.ResultCode(), e.what());
    } catch (const EDatabaseError& e) {
      ++errors;
      if (OnUpdateError) OnUpdateError(0, e.what());
    } catch (const EIDBError& e) {
      ++errors;
      if (OnUpdateError) OnUpdateError(0, e.what());
    }
    if (errors > maxErrors) break;
  }
  if (AfterApplyUpdates) AfterApplyUpdates();
  // With keepPending, the applied values are handed back and the set keeps its log; otherwise the
  // log is merged only when every entry succeeded.
  if (keepPending)
    *keepPending = std::move(applied);
  else if (errors == 0)
    set.MergeChangeLog(applied);
  return errors;
}

}  // namespace hnx
