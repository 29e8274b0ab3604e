/*
 * Builds the input box and runs it modally for ShowInputBox. OK goes through OkClick, where the
 * optional Validator decides whether the box may close; the validator runs guarded, so an
 * exception counts as a refusal. The comment band is hidden when its text is empty at show time.
 */
#include "gui/dlg_inputbox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/gui_support.h"

namespace hnx {

TDlgInputBox::TDlgInputBox(QWidget* parent) : TDlgAbstract(parent) {
  setObjectName("DlgInputBox");
  TrCaption("Input");
  resize(392, 219);
  lbComment = new QLabel(PanDetails());
  lbComment->setObjectName("lbComment");
  lbComment->setWordWrap(true);
  lbComment->setMinimumSize(316, 66);
  lbComment->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lbPrompt = new QLabel(PanDetails());
  lbPrompt->setObjectName("lbPrompt");
  edValue = new QLineEdit(PanDetails());
  edValue->setObjectName("edValue");
  lbPrompt->setBuddy(edValue);
  auto* layout = new QVBoxLayout(PanDetails());
  layout->addWidget(lbComment, 1);
  layout->addWidget(lbPrompt);
  layout->addWidget(edValue);
  layout->addStretch(0);

  // mrNone keeps OK from closing the box by itself, so only OkClick closes it.
  btOK = AddButton("btOK", "OK", mrNone);
  btCancel = AddButton("btCancel", "Cancel", mrCancel);
  SetDefaultButton(btOK);
  AddCancelButton(btCancel);
  connect(btOK, &QPushButton::clicked, this, &TDlgInputBox::OkClick);
  FormCreate();
}

void TDlgInputBox::showEvent(QShowEvent* event) {
  // Without a comment its band would stay empty.
  const bool comment = !lbComment->text().isEmpty();
  lbComment->setVisible(comment);
  if (!comment) {
    layout()->activate();
    // After hiding the comment the height shrinks to the size hint, so no empty band remains; the
    // width is kept.
    resize(width(), sizeHint().height());
  }
  TDlgAbstract::showEvent(event);
}

void TDlgInputBox::OkClick() {
  bool mayClose = true;
  if (Validator) {
    bool answered = false;
    RunGuarded("TDlgInputBox", [&] {
      Validator(FromQt(edValue->text()), mayClose);
      answered = true;
    });
    // A validator that failed has not allowed anything.
    mayClose = mayClose && answered;
  }
  if (mayClose) CloseWith(mrOk);
}

bool ShowInputBox(const std::string& caption, const std::string& comment,
                  const std::string& prompt, std::string& value, int maxLength,
                  const TInputValidator& validator, QWidget* parent) {
  TDlgInputBox dialog(parent);
  dialog.Validator = validator;
  dialog.setWindowTitle(ToQt(caption));
  dialog.lbPrompt->setText(ToQt(prompt));
  dialog.lbComment->setText(ToQt(comment));
  dialog.edValue->setText(ToQt(value));
  // 0 or a negative maxLength keeps the edit's default limit.
  if (maxLength > 0) dialog.edValue->setMaxLength(maxLength);
  if (dialog.ShowModal() != mrOk) return false;
  // value changes only after OK; on Cancel the caller's text is untouched.
  value = FromQt(dialog.edValue->text());
  return true;
}

}  // namespace hnx
