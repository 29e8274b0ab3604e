// The overwrite question "Please confirm before overwriting": Yes (mrYes),
// No (mrNo, also Escape), Every time (mrAll), Never (mrNoToAll), Stop
// (mrCancel, also the close box). Created once when the windowed program
// starts and reused.
#pragma once

#include <string>

#include "gui/form_abstract.h"

class QLabel;

namespace hnx {

class TdlgAskOverwrite : public TDlgAbstract {
  Q_OBJECT

 public:
  explicit TdlgAskOverwrite(QWidget* parent = nullptr);

  // The question (Windows-1252), shown at once.
  void SetQuestion(const std::string& text);

  QLabel* lbQuestion;
  QPushButton *btYes, *btNo, *btEveryTime, *btNever, *btStop;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace hnx
