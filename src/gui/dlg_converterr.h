// The conversion-error dialog "Conversion Error": where a value did not fit
// its field (line, column, the column's caption), the source row, the old
// value and an editable new value. Repeat (mrRetry) tries the field again
// with the new value, Don't apply (mrNo) skips the row, "so far and no
// further" (mrAll) keeps what was read, Cancel (mrCancel) stops. Created once
// when the windowed program starts; the new value stays from one error to
// the next.
#pragma once

#include <string>
#include <vector>

#include "gui/form_abstract.h"

class QLabel;
class QLineEdit;
class QTableWidget;

namespace hnx {

class TDlgConvertErr : public TDlgAbstract {
  Q_OBJECT

 public:
  static constexpr int kDesignedWidth = 738;
  static constexpr int kDesignedHeight = 408;

  explicit TDlgConvertErr(QWidget* parent = nullptr);

  // row and column are 0-based; the row's values and the columns' captions
  // fill the preview grid.
  void SetError(int row, int column, const std::vector<std::string>& rowValues,
                const std::vector<std::string>& captions, const std::string& oldValue,
                const std::string& columnCaption);
  std::string GetNewValue() const;

  QLabel *lbVarLine, *lbVarColumn, *lbVarTargetName;
  QTableWidget* sgDataPreview;
  QLineEdit *edOriginalValue, *edNewValue;
  QPushButton *btRepeat, *btDontApply, *btSoFar, *btCancel;

 private:
  int designedWidth_;
};

}  // namespace hnx
