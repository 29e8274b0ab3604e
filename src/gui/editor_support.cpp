#include "gui/editor_support.h"

#include <QHeaderView>
#include <QTableView>
#include <QVariant>
#include <algorithm>
#include <vector>

#include "gui/recordset_model.h"

namespace hnx {

void ShowGridColumns(QTableView& grid, TRecordSetModel& model,
                     std::initializer_list<TGridColumn> columns) {
  const std::vector<TGridColumn> list(columns);
  for (const TGridColumn& column : list)
    if (column.Title) model.SetColumnTitle(column.Field, column.Title);
  auto apply = [&grid, &model, list] {
    QHeaderView* header = grid.horizontalHeader();
    for (int c = 0; c < model.columnCount(); ++c) grid.setColumnHidden(c, true);
    int visual = 0;
    for (const TGridColumn& column : list) {
      const int c = model.ColumnOfField(column.Field);
      if (c < 0) continue;
      grid.setColumnHidden(c, false);
      const int from = header->visualIndex(c);
      if (from != visual) header->moveSection(from, visual);
      ++visual;
      // The title stays readable where the given width is too narrow for it.
      const QString title = model.headerData(c, Qt::Horizontal).toString();
      grid.setColumnWidth(
          c, std::max(column.Width, header->fontMetrics().horizontalAdvance(title) + 16));
    }
  };
  apply();
  // A reset of the model (a save, a refresh) gives the header its defaults again.
  QObject::connect(&model, &QAbstractItemModel::modelReset, &grid, apply);
}

void MarkInvalid(QWidget* control, bool invalid) {
  if (!control) return;
  control->setProperty("hnxInvalid", invalid);
  // The style sheet reaches line edits and the edit part of drop-downs alike.
  control->setStyleSheet(invalid ? QStringLiteral("background-color: red;") : QString());
}

bool IsMarkedInvalid(const QWidget* control) {
  return control && control->property("hnxInvalid").toBool();
}

}  // namespace hnx
