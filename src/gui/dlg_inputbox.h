// The input box: one line of text with a comment above it, OK and Cancel.
// A validator decides whether OK may close the box (it shows its own
// messages); Cancel and the close box always close it.
#pragma once

#include <functional>
#include <string>

#include "gui/form_abstract.h"

class QLabel;
class QLineEdit;

namespace hnx {

// The validator: the entered text (Windows-1252) and, in/out, whether the
// dialog may close.
using TInputValidator = std::function<void(const std::string& text, bool& mayClose)>;

class TDlgInputBox : public TDlgAbstract {
  Q_OBJECT

 public:
  explicit TDlgInputBox(QWidget* parent = nullptr);

  QLabel* lbComment = nullptr;
  QLabel* lbPrompt = nullptr;
  QLineEdit* edValue = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

  TInputValidator Validator;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OkClick();
};

// Shows the input box: caption, comment and prompt are shown as given
// (already translated), the edit starts with value and takes at most
// maxLength characters. True when confirmed; only then value becomes the
// entered text.
bool ShowInputBox(const std::string& caption, const std::string& comment,
                  const std::string& prompt, std::string& value, int maxLength,
                  const TInputValidator& validator = nullptr, QWidget* parent = nullptr);

}  // namespace hnx
