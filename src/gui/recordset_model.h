// A Qt table model over a record set (the cached rows of a dataset module),
// so grids show and edit a module's data without a second copy of it.
//
// Rows are the set's visible rows in its current order, columns its visible
// fields; headers are the display labels. Every cell is read from the set when
// it is painted (through the field's display text), and the set tells the
// model of every change through TRecordSetObserver, so sorting, locating,
// saving and refreshing in the module show at once. Boolean fields are check
// boxes.
//
// Editing (SetEditable) moves the set to the row, puts it into edit state,
// assigns the text through the field's OnSetText (or the check state) and
// posts; the module's rules (validation, AutoApply, delete confirmations)
// apply as for any other change. A failed edit cancels the row's edit and
// goes to OnEditError (default: the application's exception box).
//
// The record set must outlive the model. Main thread only.
#pragma once

#include <QAbstractTableModel>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "settings/recordset.h"

namespace hnx {

class TRecordSetModel : public QAbstractTableModel, private TRecordSetObserver {
  Q_OBJECT

 public:
  explicit TRecordSetModel(TRecordSet& set, QObject* parent = nullptr);
  ~TRecordSetModel() override;

  TRecordSet& RecordSet() const { return set_; }
  void SetEditable(bool editable) { editable_ = editable; }
  bool Editable() const { return editable_; }
  // The set's field index shown in a column, and back (-1 when hidden).
  int FieldOfColumn(int column) const;
  int ColumnOfField(const std::string& fieldName) const;
  // The row of the set's current record (-1 when the set is empty or closed).
  int CurrentRow() const;
  // Makes the row the set's current record (no-op outside the rows).
  void SetCurrentRow(int row);

  std::function<void(const std::exception&)> OnEditError;
  // A column title of its own instead of the field's display label (an
  // English original, translated when shown; kept by pointer).
  void SetColumnTitle(const std::string& fieldName, const char* english);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 signals:
  // The set's current record moved to this row (-1: none).
  void CurrentRowChanged(int row);

 private:
  void DataSetChanged(TRecordSet&) override;
  void ControlsEnabled(TRecordSet&) override;
  void CursorMoved(TRecordSet&) override;
  void Rebuild();

  TRecordSet& set_;
  std::vector<int> columns_;  // field index per column
  std::vector<std::pair<int, const char*>> titles_;  // field index, English title
  int rows_ = 0;
  bool editable_ = false;
};

}  // namespace hnx
