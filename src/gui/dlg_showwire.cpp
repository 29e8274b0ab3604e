/*
 * Shows one imported wire for confirmation during a conversion. The constructor builds fourteen
 * read-only line edits in a header and three groups, plus four buttons that end the dialog with
 * mrYes, mrNo, mrAll or mrCancel. SetWire fills the edits from the texts formatted by
 * WirePreviewTexts. SetMode switches the caption and the panel colour between a normal preview and
 * an invalid wire; the constructor starts in valid mode.
 */
#include "gui/dlg_showwire.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "conversion/window_rules.h"
#include "gui/gui_support.h"

namespace hnx {

TdlgShowWire::TdlgShowWire(QWidget* parent) : TDlgAbstract(parent) {
  setObjectName("dlgShowWire");
  resize(425, 450);
  // Every edit is disabled, so the preview cannot be changed, and each one is passed to
  // KeepTextReadable.
  auto edit = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setEnabled(false);
    KeepTextReadable(e);
    return e;
  };
  auto label = [this](const char* english, QWidget* buddy) {
    auto* l = new QLabel(this);
    TrText(l, english);
    l->setBuddy(buddy);
    return l;
  };
  edArticle = edit("edArticle");
  edPosition = edit("edPosition");
  edRearStrip = edit("edRearStrip");
  edRearTear = edit("edRearTear");
  edLength = edit("edLength");
  edFrontTear = edit("edFrontTear");
  edFrontStrip = edit("edFrontStrip");
  edMaterialnumber = edit("edMaterialnumber");
  edMaterial = edit("edMaterial");
  edCrossSec = edit("edCrossSec");
  edColor = edit("edColor");
  edTextSide2 = edit("edTextSide2");
  edTextCont = edit("edTextCont");
  edTextSide1 = edit("edTextSide1");

  auto* head = new QGridLayout;
  head->addWidget(label("Article No.", edArticle), 0, 0);
  head->addWidget(edArticle, 0, 1);
  head->addWidget(label("Position No.", edPosition), 1, 0);
  head->addWidget(edPosition, 1, 1);

  auto* processing = new QGroupBox(this);
  processing->setObjectName("gbProcessing");
  TrText(processing, "Processing Data");
  auto* pg = new QGridLayout(processing);
  // The side-2 row shows strip and then tear, while the side-1 row shows tear and then strip; the
  // total length spans both value columns.
  pg->addWidget(label("Strip. Side 2 [mm]", edRearStrip), 0, 0);
  pg->addWidget(edRearStrip, 0, 1);
  pg->addWidget(edRearTear, 0, 2);
  pg->addWidget(label("Total Length [mm]", edLength), 1, 0);
  pg->addWidget(edLength, 1, 1, 1, 2);
  pg->addWidget(label("Strip. Side 1 [mm]", edFrontTear), 2, 0);
  pg->addWidget(edFrontTear, 2, 1);
  pg->addWidget(edFrontStrip, 2, 2);

  auto* material = new QGroupBox(this);
  material->setObjectName("gbMaterial");
  TrText(material, "Material");
  auto* mg = new QGridLayout(material);
  mg->addWidget(label("Material-Number", edMaterialnumber), 0, 0);
  mg->addWidget(edMaterialnumber, 0, 1);
  mg->addWidget(label("Wiretype", edMaterial), 1, 0);
  mg->addWidget(edMaterial, 1, 1);
  mg->addWidget(label("Cross section", edCrossSec), 2, 0);
  mg->addWidget(edCrossSec, 2, 1);
  mg->addWidget(label("Colour", edColor), 3, 0);
  mg->addWidget(edColor, 3, 1);

  auto* printing = new QGroupBox(this);
  printing->setObjectName("gbPrinting");
  TrText(printing, "Printing");
  auto* prg = new QGridLayout(printing);
  prg->addWidget(label("Printing Side 2", edTextSide2), 0, 0);
  prg->addWidget(edTextSide2, 0, 1);
  prg->addWidget(label("Continuous printing", edTextCont), 1, 0);
  prg->addWidget(edTextCont, 1, 1);
  prg->addWidget(label("Printing Side 1", edTextSide1), 2, 0);
  prg->addWidget(edTextSide1, 2, 1);

  auto* layout = new QVBoxLayout(PanDetails());
  layout->addLayout(head);
  layout->addWidget(processing);
  layout->addWidget(material);
  layout->addWidget(printing);
  layout->addStretch(1);
  // Needed so that the Window colour set in SetMode is actually painted behind the panel.
  PanDetails()->setAutoFillBackground(true);

  // Apply is the default button. Both "Don't apply" and Cancel are registered as cancel buttons,
  // while their results still differ (mrNo versus mrCancel).
  btApply = AddButton("btApply", "&Apply", mrYes);
  btDontApply = AddButton("btDontApply", "&Don't apply", mrNo);
  btApplyAll = AddButton("btApplyAll", "A&pply All", mrAll);
  TrHint(btApplyAll, "Imports all wires without further question");
  btCancel = AddButton("btCancel", "C&ancel", mrCancel);
  TrHint(btCancel, "Stops Conversion at tis point");
  SetDefaultButton(btApply);
  AddCancelButton(btDontApply);
  AddCancelButton(btCancel);
  FormCreate();
  // Runs last so that a new dialog starts with the normal caption and colour.
  SetMode(true);
}

// Each edit gets its text with the cursor at position 0, so a long text shows its start. SetWire
// leaves the mode unchanged, so an invalid wire needs its own SetMode(false).
void TdlgShowWire::SetWire(const TImportWire& wire) {
  const TWirePreviewTexts t = WirePreviewTexts(wire);
  const std::pair<QLineEdit*, const std::string*> fields[] = {
      {edArticle, &t.Article},         {edPosition, &t.Position},   {edRearStrip, &t.RearStrip},
      {edRearTear, &t.RearTear},       {edLength, &t.Length},       {edFrontTear, &t.FrontTear},
      {edFrontStrip, &t.FrontStrip},   {edMaterialnumber, &t.MaterialNumber},
      {edMaterial, &t.Material},       {edCrossSec, &t.CrossSection}, {edColor, &t.Color},
      {edTextSide2, &t.TextSide2},     {edTextCont, &t.TextCont},   {edTextSide1, &t.TextSide1}};
  for (const auto& [edit, text] : fields) {
    edit->setText(ToQt(*text));
    edit->setCursorPosition(0);
  }
}

void TdlgShowWire::SetMode(bool valid) {
  valid_ = valid;
  // Sets both the translated caption and the window title. The panel turns yellow for an invalid
  // wire and takes the dialog's Button colour for a valid one.
  TrCaption(valid ? "Wire Preview" : "INVALID WIRE!");
  setWindowTitle(Tr(valid ? "Wire Preview" : "INVALID WIRE!"));
  QPalette palette = PanDetails()->palette();
  palette.setColor(QPalette::Window, valid ? this->palette().color(QPalette::Button) : QColor(Qt::yellow));
  PanDetails()->setPalette(palette);
}

}  // namespace hnx
