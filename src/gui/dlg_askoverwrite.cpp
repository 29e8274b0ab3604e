/*
 * Builds the overwrite question: a question icon beside a word-wrapped label, and five buttons
 * that each end the modal run with their own result. SetQuestion replaces the label text before or
 * during a showing, and showEvent puts the focus on Yes every time the dialog appears.
 */
#include "gui/dlg_askoverwrite.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "gui/gui_support.h"

namespace hnx {

TdlgAskOverwrite::TdlgAskOverwrite(QWidget* parent) : TDlgAbstract(parent) {
  setObjectName("dlgAskOverwrite");
  TrCaption("Please confirm before overwriting");
  resize(565, 229);
  auto* picture = new QLabel(PanDetails());
  picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(40, 40));
  lbQuestion = new QLabel(QStringLiteral("?"), PanDetails());
  lbQuestion->setObjectName("lbQuestion");
  lbQuestion->setWordWrap(true);
  lbQuestion->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  auto* layout = new QHBoxLayout(PanDetails());
  layout->addWidget(picture, 0, Qt::AlignVCenter);
  layout->addWidget(lbQuestion, 1);

  // Yes is the default button; No and Stop are also registered as cancel buttons.
  btYes = AddButton("btYes", "Yes", mrYes);
  btNo = AddButton("btNo", "&No", mrNo);
  btEveryTime = AddButton("btEveryTime", "&Every time", mrAll);
  TrHint(btEveryTime, "Imports all wires without further question");
  btNever = AddButton("btNever", "Never", mrNoToAll);
  btStop = AddButton("btStop", "Stop", mrCancel);
  TrHint(btStop, "Stops Conversion at tis point");
  SetDefaultButton(btYes);
  AddCancelButton(btNo);
  AddCancelButton(btStop);
  FormCreate();
}

void TdlgAskOverwrite::SetQuestion(const std::string& text) {
  QString question = ToQt(text);
  question.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  lbQuestion->setText(question);
  // repaint paints the new question at once, without waiting for the event loop.
  lbQuestion->repaint();
}

void TdlgAskOverwrite::showEvent(QShowEvent* event) {
  TDlgAbstract::showEvent(event);
  // Focus is set after the base showEvent, so it replaces whatever focus the base chose, at every
  // showing and not just the first.
  btYes->setFocus();
}

}  // namespace hnx
