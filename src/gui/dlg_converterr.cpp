/*
 * Builds the "Conversion Error" dialog: a critical icon, a bold intro, three selectable labels for
 * line, column and field name, a two-row preview grid of the failing source row, and the old and
 * new value editors above four buttons that close with a modal result. The constructor creates
 * every widget, so it must run before SetError. SetError fills the labels from ConvertErrorTexts,
 * rebuilds the grid from the captions and row values, and resizes the width through
 * ConvertErrorDialogWidth starting from the width recorded at construction. GetNewValue reads the
 * new value back.
 */
#include "gui/dlg_converterr.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "conversion/window_rules.h"
#include "gui/gui_support.h"

namespace hnx {

TDlgConvertErr::TDlgConvertErr(QWidget* parent) : TDlgAbstract(parent) {
  setObjectName("DlgConvertErr");
  TrCaption("Conversion Error");
  resize(kDesignedWidth, kDesignedHeight);
  // Recorded once, so each SetError computes its width from the designed width and not from a
  // width an earlier error produced.
  designedWidth_ = width();

  auto* picture = new QLabel(this);
  picture->setObjectName("imgError");
  picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
  auto* intro = new QLabel(this);
  intro->setObjectName("lbIntro");
  TrText(intro, "An error occured during conversion:");
  QFont bold = intro->font();
  bold.setBold(true);
  intro->setFont(bold);
  // Value labels can be selected with the mouse, so the line, column and field name can be copied
  // out of the dialog.
  auto value = [this](const char* name) {
    auto* l = new QLabel(this);
    l->setObjectName(name);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
  };
  lbVarLine = value("lbVarLine");
  lbVarColumn = value("lbVarColumn");
  lbVarTargetName = value("lbVarTargetName");
  auto* where = new QGridLayout;
  // Each pair is an untranslated caption and its value label; the caption goes in column 0, the
  // value in the stretching column 1.
  const std::pair<const char*, QLabel*> rows[] = {
      {"Line", lbVarLine}, {"Column", lbVarColumn}, {"Fieldname in wire file", lbVarTargetName}};
  int r = 0;
  for (const auto& [english, label] : rows) {
    auto* caption = new QLabel(this);
    TrText(caption, english);
    where->addWidget(caption, r, 0);
    where->addWidget(label, r, 1);
    ++r;
  }
  where->setColumnStretch(1, 1);
  auto* top = new QGridLayout;
  // The icon spans both rows, so it sits beside the intro and the location grid together.
  top->addWidget(picture, 0, 0, 2, 1, Qt::AlignTop);
  top->addWidget(intro, 0, 1);
  top->addLayout(where, 1, 1);
  top->setColumnStretch(1, 1);

  // Row 0 holds the column captions and row 1 the source values; the column count is set per error
  // in SetError, since both headers are hidden.
  sgDataPreview = new QTableWidget(2, 0, this);
  sgDataPreview->setObjectName("sgDataPreview");
  sgDataPreview->horizontalHeader()->hide();
  sgDataPreview->verticalHeader()->hide();
  sgDataPreview->horizontalHeader()->setDefaultSectionSize(64);
  sgDataPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgDataPreview->setWordWrap(false);
  sgDataPreview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  sgDataPreview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Two rows and the scroll bar for wide tables, nothing more.
  sgDataPreview->setFixedHeight(2 * sgDataPreview->verticalHeader()->defaultSectionSize() +
                                sgDataPreview->horizontalScrollBar()->sizeHint().height() +
                                2 * sgDataPreview->frameWidth());

  edOriginalValue = new QLineEdit(this);
  edOriginalValue->setObjectName("edOriginalValue");
  edOriginalValue->setEnabled(false);
  KeepTextReadable(edOriginalValue);
  // Starts as "0" and is overwritten by SetError only when the texts ask for it, so a typed value
  // stays for the next error.
  edNewValue = new QLineEdit(QStringLiteral("0"), this);
  edNewValue->setObjectName("edNewValue");
  auto* values = new QGridLayout;
  auto* oldLabel = new QLabel(this);
  TrText(oldLabel, "old value:");
  oldLabel->setBuddy(edOriginalValue);
  auto* newLabel = new QLabel(this);
  TrText(newLabel, "new value:");
  newLabel->setBuddy(edNewValue);
  values->addWidget(oldLabel, 0, 0);
  values->addWidget(edOriginalValue, 0, 1);
  values->addWidget(newLabel, 1, 0);
  values->addWidget(edNewValue, 1, 1);

  auto* layout = new QVBoxLayout(PanDetails());
  layout->addLayout(top);
  layout->addWidget(sgDataPreview);
  layout->addLayout(values);

  btRepeat = AddButton("btRepeat", "Repeat", mrRetry);
  TrHint(btRepeat, "Repeats Conversion with the contents of field \"new value\"");
  btDontApply = AddButton("btDontApply", "&Don't apply", mrNo);
  TrHint(btDontApply, "Wire will be ignored and not importeted into output file.");
  btSoFar = AddButton("btSoFar", "&so far and no further", mrAll);
  TrHint(btSoFar, "Breaks Conversion at this point, however saves already converted wires.");
  btCancel = AddButton("btCancel", "Cancel", mrCancel);
  TrHint(btCancel, "The conversion will be completely stopped.");
  AddCancelButton(btDontApply);
  AddCancelButton(btCancel);
  FormCreate();
  // The content needs less than the designed height: no empty band above the buttons.
  resize(width(), std::min(height(), sizeHint().height()));
}

void TDlgConvertErr::SetError(int row, int column, const std::vector<std::string>& rowValues,
                              const std::vector<std::string>& captions,
                              const std::string& oldValue, const std::string& columnCaption) {
  const TConvertErrorTexts t = ConvertErrorTexts(row, column, columnCaption, oldValue);
  lbVarLine->setText(ToQt(t.Line));
  lbVarColumn->setText(ToQt(t.Column));
  lbVarTargetName->setText(ToQt(t.FieldName));
  edOriginalValue->setText(ToQt(t.OldValue));
  // Only when ConvertErrorTexts sets ReplaceNewValue does the edit take the old value; otherwise
  // the text from the previous error remains.
  if (t.ReplaceNewValue) edNewValue->setText(ToQt(oldValue));

  // The captions decide the column count: surplus row values are dropped and missing ones give
  // empty cells, e.g. 3 captions and 2 values leave the third value cell empty.
  const int columns = static_cast<int>(captions.size());
  sgDataPreview->clearContents();
  sgDataPreview->setColumnCount(columns);
  for (int c = 0; c < columns; ++c) {
    auto* caption = new QTableWidgetItem(ToQt(captions[c]));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    // The button colour and bold font make row 0 look like a header, because the real header is
    // hidden.
    caption->setBackground(palette().color(QPalette::Button));
    sgDataPreview->setItem(0, c, caption);
    sgDataPreview->setItem(1, c, new QTableWidgetItem(
                                     c < static_cast<int>(rowValues.size()) ? ToQt(rowValues[c]) : QString()));
  }
  // Every caption readable; the width rule below still counts in default columns.
  sgDataPreview->resizeColumnsToContents();
  // Each width is kept between 40 and 180 pixels, e.g. a content width of 250 becomes 180 and one
  // of 20 becomes 40.
  for (int c = 0; c < columns; ++c)
    sgDataPreview->setColumnWidth(c, std::clamp(sgDataPreview->columnWidth(c), 40, 180));
  // A column outside the captions, including -1, selects no cell and does not scroll.
  if (column >= 0 && column < columns) {
    sgDataPreview->setCurrentCell(1, column);
    sgDataPreview->scrollToItem(sgDataPreview->item(1, column));
  }
  // The width follows the column count, the 64-pixel default section size set in the constructor
  // and the designed width; the height stays.
  resize(ConvertErrorDialogWidth(columns, sgDataPreview->horizontalHeader()->defaultSectionSize(),
                                 designedWidth_),
         height());
}

std::string TDlgConvertErr::GetNewValue() const { return FromQt(edNewValue->text()); }

}  // namespace hnx
