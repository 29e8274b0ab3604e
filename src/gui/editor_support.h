// Pieces the settings editors share: a grid that shows chosen columns of a
// record set with titles and widths of their own, and the red mark of a
// control whose entry was refused.
#pragma once

#include <initializer_list>

class QTableView;
class QWidget;

namespace hnx {

class TRecordSetModel;

struct TGridColumn {
  const char* Field;
  const char* Title;  // English original; nullptr: the field's display label
  int Width;
};

// Shows only these fields, in this order, with their titles and widths.
void ShowGridColumns(QTableView& grid, TRecordSetModel& model,
                     std::initializer_list<TGridColumn> columns);

// Colours the control's background red, or back to the window's colour.
void MarkInvalid(QWidget* control, bool invalid);
bool IsMarkedInvalid(const QWidget* control);

}  // namespace hnx
