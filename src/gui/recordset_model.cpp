/*
 * Implements the table model over a record set. Rebuild caches the visible field indexes as
 * columns and the row count, and every cell, header and flag is then read from the set through
 * those caches. Edits go through setData, which moves the set to the row, edits, posts and
 * rebuilds; a failure cancels the edit and goes to OnEditError or RunGuarded. The set's observer
 * callbacks reset the whole model on data changes and repaint only the vertical header on cursor
 * moves, emitting CurrentRowChanged each time.
 */
#include "gui/recordset_model.h"

#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_stringutils.h"
#include "gui/gui_support.h"

namespace hnx {

TRecordSetModel::TRecordSetModel(TRecordSet& set, QObject* parent)
    : QAbstractTableModel(parent), set_(set) {
  // The caches are filled before the model registers as an observer, so the first notification
  // already finds them built.
  Rebuild();
  set_.AddObserver(this);
}

// Unregistering here stops the set from calling back into a destroyed model.
TRecordSetModel::~TRecordSetModel() { set_.RemoveObserver(this); }

void TRecordSetModel::Rebuild() {
  columns_.clear();
  // Hidden fields get no column, so column and field numbers differ once one is hidden: with field
  // 1 of three hidden, columns_ is {0, 2}.
  for (int i = 0; i < set_.FieldCount(); ++i)
    if (set_.Field(i).Def().Visible) columns_.push_back(i);
  // A closed set has zero rows whatever RecordCount answers.
  rows_ = set_.Active() ? set_.RecordCount() : 0;
}

int TRecordSetModel::FieldOfColumn(int column) const {
  return column >= 0 && column < static_cast<int>(columns_.size()) ? columns_[column] : -1;
}

int TRecordSetModel::ColumnOfField(const std::string& fieldName) const {
  const TField* field = set_.FindField(fieldName);
  if (!field) return -1;
  for (size_t c = 0; c < columns_.size(); ++c)
    if (columns_[c] == field->Index()) return static_cast<int>(c);
  return -1;
}

int TRecordSetModel::CurrentRow() const {
  // Rows are zero-based while SetRecNo is one-based: row 0 is record 1.
  return set_.Active() && !set_.IsEmpty() ? set_.CurrentPos() : -1;
}

void TRecordSetModel::SetCurrentRow(int row) {
  // Nothing happens in any state but dsBrowse, so the cursor is not moved away from a pending
  // change.
  if (row < 0 || row >= rows_ || row == CurrentRow() || set_.State() != dsBrowse) return;
  set_.SetRecNo(row + 1);
}

int TRecordSetModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the root has children.
  return parent.isValid() ? 0 : rows_;
}

int TRecordSetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TRecordSetModel::data(const QModelIndex& index, int role) const {
  // Both the cached count and the set's live count are checked, so a paint between a change and
  // the next Rebuild cannot read past the set.
  if (!index.isValid() || index.row() >= rows_ || index.row() >= set_.RecordCount()) return {};
  const int field = FieldOfColumn(index.column());
  if (field < 0) return {};
  const TField& def = set_.Field(field);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      // Boolean fields show no text; their value comes through CheckStateRole.
      if (def.DataType() == ftBoolean) return {};
      return ToQt(set_.TextAt(index.row(), field));
    case Qt::CheckStateRole: {
      if (def.DataType() != ftBoolean) return {};
      const TFieldValue value = set_.ValueAt(index.row(), field);
      bool on = false;
      // The value may be held as integer, double or text; any nonzero number, or text "1", "true"
      // or "yes", is checked, everything else unchecked.
      if (const int64_t* i = std::get_if<int64_t>(&value)) on = *i != 0;
      if (const double* d = std::get_if<double>(&value)) on = *d != 0;
      if (const std::string* t = std::get_if<std::string>(&value))
        on = *t == "1" || SameText(*t, "true") || SameText(*t, "yes");
      return on ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole:
      if (def.DataType() == ftInteger || def.DataType() == ftSmallint || def.DataType() == ftFloat)
        return int(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    default:
      return {};
  }
}

QVariant TRecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // The vertical header marks only the current row, with a triangle.
  if (orientation == Qt::Vertical) return section == CurrentRow() ? QStringLiteral("\u25B6") : QString();
  const int field = FieldOfColumn(section);
  if (field < 0) return {};
  // Titles from SetColumnTitle win over the display label and are translated on each call.
  for (const auto& [index, english] : titles_)
    if (index == field) return Tr(english);
  return ToQt(set_.Field(field).DisplayLabel());
}

void TRecordSetModel::SetColumnTitle(const std::string& fieldName, const char* english) {
  const TField* field = set_.FindField(fieldName);
  if (!field) return;
  // Kept by field index, so the title follows its field when hiding other fields shifts the
  // columns.
  titles_.emplace_back(field->Index(), english);
  const int column = ColumnOfField(fieldName);
  if (column >= 0) emit headerDataChanged(Qt::Horizontal, column, column);
}

Qt::ItemFlags TRecordSetModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const int field = FieldOfColumn(index.column());
  // Booleans become checkable instead of text-editable.
  if (editable_ && field >= 0 && !set_.ReadOnly() && !set_.Field(field).ReadOnly())
    f |= set_.Field(field).DataType() == ftBoolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
  return f;
}

bool TRecordSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const int field = FieldOfColumn(index.column());
  // Going through flags applies the same rules to programmatic calls as to the view.
  if (!editable_ || field < 0 || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
    return false;
  const bool check = role == Qt::CheckStateRole;
  if (!check && role != Qt::EditRole) return false;
  try {
    // When the set is already editing or inserting, neither step runs and the value goes to its
    // current record.
    if (set_.State() == dsBrowse) set_.SetRecNo(index.row() + 1);
    if (set_.State() == dsBrowse) set_.Edit();
    TField& target = set_.Field(field);
    if (check)
      target.SetAsBoolean(value.toInt() == Qt::Checked);
    else
      target.SetText(FromQt(value.toString()));
    // Posting applies the module's rules; a rejection throws into the handlers below.
    set_.Post();
  } catch (const SilentAbort&) {
    if (set_.State() == dsEdit) set_.Cancel();
    return false;
  } catch (const std::exception& e) {
    if (set_.State() == dsEdit) set_.Cancel();
    if (OnEditError)
      OnEditError(e);
    else
      RunGuarded("TRecordSetModel", [&] { throw; });
    return false;
  }
  // Posting can change rows or visibility, so the caches are rebuilt before the whole row is
  // repainted.
  Rebuild();
  emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
  return true;
}

void TRecordSetModel::DataSetChanged(TRecordSet&) {
  // A full reset, since rows and columns may both have changed.
  beginResetModel();
  Rebuild();
  endResetModel();
  emit CurrentRowChanged(CurrentRow());
}

void TRecordSetModel::ControlsEnabled(TRecordSet& set) { DataSetChanged(set); }

void TRecordSetModel::CursorMoved(TRecordSet&) {
  // Only the row arrow moves, so cells are not repainted.
  if (rows_ > 0) emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
  emit CurrentRowChanged(CurrentRow());
}

}  // namespace hnx
