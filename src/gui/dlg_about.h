// The version dialog "Version information": product, version, the data
// directory and the acknowledgements. Created at first use and kept.
#pragma once

#include <string>

#include "gui/form_abstract.h"

class QLabel;
class QPlainTextEdit;
class QTabWidget;

namespace hnx {

class TDlgAboutBox : public TDlgAbstract {
  Q_OBJECT

 public:
  explicit TDlgAboutBox(QWidget* parent = nullptr);

  // Fills the dialog for one showing; the data directory is a path (UTF-8).
  void Fill(const std::string& dataDirectory);

  QPushButton* OKButton;
  QTabWidget* pcAbout;
  QLabel *imgProgramIcon, *ProductName, *Version, *lblDataPath;
  QPlainTextEdit* mmoCredits;
};

}  // namespace hnx
