// The choice of a stored conversion scheme when a conversion starts. It
// stands in for the conversion-scheme editor until that is part of the
// program: it says so, offers every stored scheme (the one recognised by the
// table's header first) and answers the chosen name.
#pragma once

#include <string>
#include <vector>

#include "gui/form_abstract.h"

class QComboBox;
class QLabel;

namespace hnx {

class TDlgSchemeChoice : public TDlgAbstract {
  Q_OBJECT

 public:
  explicit TDlgSchemeChoice(QWidget* parent = nullptr);

  // Names (Windows-1252) offered, and the one selected first.
  void SetSchemes(const std::vector<std::string>& names, const std::string& selected);
  std::string ChosenScheme() const;

  QLabel* lbNote;
  QComboBox* cbSchemes;
  QPushButton *btOK, *btCancel;
};

}  // namespace hnx
