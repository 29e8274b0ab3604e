/*
 * Builds the print layout panel over a TPrintSetupValues record, pictures_. Several options are
 * shown as pairs or triples of picture buttons stacked in one place: ShowPictures makes only the
 * one matching the record visible, and clicking it steps the record on, so the group acts as one
 * cycling switch. LoadOptions remembers the options object and loads the record and the edits from
 * it. Values combines pictures_ with the edits and toggles, and StoreOptions writes that back
 * through StorePrintSetup. Until LoadOptions, the panel shows the defaults from
 * SetPrintOptionDefaults.
 */
#include "gui/frm_prtoptions.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "exporters/textlayout_options.h"
#include "gui/gui_support.h"

namespace hnx {

namespace {

// The mask takes three digits, so a distance stays within 0 to 999.
QLineEdit* DistanceEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setInputMask("999");
  edit->setMaximumWidth(60);
  return edit;
}

// Separators are free text of up to ten characters.
QLineEdit* SeparatorEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setMaxLength(10);
  edit->setMaximumWidth(80);
  return edit;
}

}  // namespace

// The symbol text is fixed and not translated; only the hint is registered for translation.
QToolButton* TFrmPrtOptions::Picture(QWidget* parent, const char* name, const QString& text,
                                     const char* hint) {
  auto* picture = new QToolButton(parent);
  picture->setObjectName(name);
  picture->setText(text);
  picture->setAutoRaise(false);
  picture->setMinimumSize(120, 36);
  TrHint(picture, hint);
  return picture;
}

// Toggles are checkable and have a translated caption; a null hint registers no hint.
QToolButton* TFrmPrtOptions::Toggle(QWidget* parent, const char* name, const char* caption,
                                    const char* hint) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setCheckable(true);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  TrText(button, caption);
  if (hint) TrHint(button, hint);
  return button;
}

TFrmPrtOptions::TFrmPrtOptions(QWidget* parent) : QWidget(parent), TFormAbstract(static_cast<QWidget&>(*this)) {
  setObjectName("FrmPrtOptions");

  auto* gbDefault = new QGroupBox(this);
  TrText(gbDefault, "Default printlayout");
  btUseStandardLayout = Toggle(gbDefault, "btUseStandardLayout", "Use default printlayout", nullptr);
  // Down means the scheme's own settings; the caption says what up means.
  auto* dl = new QHBoxLayout(gbDefault);
  dl->addWidget(btUseStandardLayout);
  dl->addStretch(1);

  auto* gbPositions = new QGroupBox(this);
  TrText(gbPositions, "text positions and distances");
  edFrontPrint = DistanceEdit(gbPositions, "edFrontPrint");
  edContPrint1 = DistanceEdit(gbPositions, "edContPrint1");
  edContPrint2 = DistanceEdit(gbPositions, "edContPrint2");
  imgDruckpositionen = Picture(gbPositions, "imgDruckpositionen", "|<- cut", "Printing positions relative to cut");
  imgDruckpositionenRelativ = Picture(gbPositions, "imgDruckpositionenRelativ", "|<- strip",
                                      "Calculate printing distance relative to stripping");
  imgPrint1x = Picture(gbPositions, "imgPrint1x", "1 x", "Front and rear text: print once");
  imgPrint2x = Picture(gbPositions, "imgPrint2x", "2 x", "Front and rear text: print twice");
  imgPrint3x = Picture(gbPositions, "imgPrint3x", "3 x", "Front and rear text: print three times");
  // Key pictures have no text; an information icon is set on them further down.
  imgKeyPrintX = Picture(gbPositions, "imgKeyPrintX", QString(), "Use default printlayout");
  auto* pg = new QGridLayout(gbPositions);
  const char* const labels[] = {"Distance of first text [mm]", "Distance between texts [mm]",
                                "Distance of continuous texts [mm]"};
  QLineEdit* const edits[] = {edFrontPrint, edContPrint1, edContPrint2};
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLabel(gbPositions);
    TrText(label, labels[i]);
    label->setBuddy(edits[i]);
    pg->addWidget(label, i, 0);
    pg->addWidget(edits[i], i, 1);
  }
  // Both position pictures share cell (0,2) and the three count pictures share cell (1,2).
  // ShowPictures keeps one of each group visible, so each group reads as a single switch.
  pg->addWidget(imgDruckpositionen, 0, 2);
  pg->addWidget(imgDruckpositionenRelativ, 0, 2);
  pg->addWidget(imgPrint1x, 1, 2);
  pg->addWidget(imgPrint2x, 1, 2);
  pg->addWidget(imgPrint3x, 1, 2);
  pg->addWidget(imgKeyPrintX, 1, 3);

  auto* gbCheck = new QGroupBox(this);
  TrText(gbCheck, "Checking of print positions");
  imgPositionCheckOn = Picture(gbCheck, "imgPositionCheckOn", "check: on",
                               "Check if printing positions are valid and delete invalid texts automatically");
  imgPositionCheckOff = Picture(gbCheck, "imgPositionCheckOff", "check: off",
                                "Do not check if printing positions are valid");
  imgKeyCheckPositions = Picture(gbCheck, "imgKeyCheckPositions", QString(), "Use default printlayout");
  auto* cl = new QHBoxLayout(gbCheck);
  cl->addWidget(imgPositionCheckOn);
  cl->addWidget(imgPositionCheckOff);
  cl->addWidget(imgKeyCheckPositions);
  cl->addStretch(1);

  auto* gbOrientation = new QGroupBox(this);
  TrText(gbOrientation, "Text Orientation");
  cbFrontInv = Toggle(gbOrientation, "cbFrontInv", "Start 180\xB0", "Rotate text on wire start by 180\xB0");
  cbRearInv = Toggle(gbOrientation, "cbRearInv", "End 180\xB0", "Rotate text on wire end  by 180\xB0");
  cbContInv = Toggle(gbOrientation, "cbContInv", "Continuous 180\xB0", "Rotate continuous text by 180\xB0");
  cbAlternate = Toggle(gbOrientation, "cbAlternate", "Alternating", "Print continuous text alternating");
  auto* ol = new QHBoxLayout(gbOrientation);
  for (QToolButton* b : {cbFrontInv, cbRearInv, cbContInv, cbAlternate}) ol->addWidget(b);
  ol->addStretch(1);

  auto* gbEndText = new QGroupBox(this);
  TrText(gbEndText, "Front and rear text");
  imgText2eqText1 = Picture(gbEndText, "imgText2eqText1", "end = begin",
                            "If there is no text on wire end use text of wire begin");
  imgText2neqText1 = Picture(gbEndText, "imgText2neqText1", "end empty", "Accept empty text at end of wire");
  imgKeyText2eqText1 = Picture(gbEndText, "imgKeyText2eqText1", QString(), "Use default printlayout");
  auto* el = new QHBoxLayout(gbEndText);
  el->addWidget(imgText2eqText1);
  el->addWidget(imgText2neqText1);
  el->addWidget(imgKeyText2eqText1);
  el->addStretch(1);

  auto* gbSides = new QGroupBox(this);
  TrText(gbSides, "Concatanation of front and rear text");
  imgText2_Text1_RL = Picture(gbSides, "imgText2_Text1_RL", "T1 | T2",
                              "Front and rear text according to field assignment");
  imgText1plusText2_RL = Picture(gbSides, "imgText1plusText2_RL", "T1 <xx> T2",
                                 "Connect text 1 and text 2 with a separator  (e.g.: \"Pin A1\"<xx>\"Pin B2\")");
  imgText2plusText1_RL = Picture(gbSides, "imgText2plusText1_RL", "T2 <xx> T1",
                                 "Connect text 2 and text 1 with a separator (e.g.: \"Pin B2\"<xx>\"Pin A1\")");
  edSepAE = SeparatorEdit(gbSides, "edSepAE");
  auto* sl = new QHBoxLayout(gbSides);
  for (QWidget* w : {static_cast<QWidget*>(imgText2_Text1_RL), static_cast<QWidget*>(imgText1plusText2_RL),
                     static_cast<QWidget*>(imgText2plusText1_RL), static_cast<QWidget*>(edSepAE)})
    sl->addWidget(w);
  sl->addStretch(1);

  auto* gbCont = new QGroupBox(this);
  TrText(gbCont, "Concatenation of continuous text");
  imgText1_Text2_M = Picture(gbCont, "imgText1_Text2_M", "T1 | T2", "Choose continuous text according to assignment");
  imgText1plusText2_M = Picture(gbCont, "imgText1plusText2_M", "T1 <xx> T2",
                                "Connect text 1 and text 2 with a separator  (e.g.: \"Pin A1\"<xx>\"Pin B2\")");
  imgText2plusText1_M = Picture(gbCont, "imgText2plusText1_M", "T2 <xx> T1",
                                "Connect text 2 and text 1 with a separator (e.g.: \"Pin B2\"<xx>\"Pin A1\")");
  edSepM = SeparatorEdit(gbCont, "edSepM");
  auto* ml = new QHBoxLayout(gbCont);
  for (QWidget* w : {static_cast<QWidget*>(imgText1_Text2_M), static_cast<QWidget*>(imgText1plusText2_M),
                     static_cast<QWidget*>(imgText2plusText1_M), static_cast<QWidget*>(edSepM)})
    ml->addWidget(w);
  ml->addStretch(1);

  auto* layout = new QGridLayout(this);
  // The default and position groups span both columns; the continuous text group sits alone in
  // column 1 of row 4, and row 5 takes the extra height.
  layout->addWidget(gbDefault, 0, 0, 1, 2);
  layout->addWidget(gbPositions, 1, 0, 1, 2);
  layout->addWidget(gbCheck, 2, 0);
  layout->addWidget(gbOrientation, 2, 1);
  layout->addWidget(gbEndText, 3, 0);
  layout->addWidget(gbSides, 3, 1);
  layout->addWidget(gbCont, 4, 1);
  layout->setRowStretch(5, 1);

  // The key pictures say that the standard layout decides these values.
  for (QToolButton* key : {imgKeyPrintX, imgKeyText2eqText1, imgKeyCheckPositions}) {
    // The key pictures only mark values that the standard layout decides; clicking them changes
    // nothing.
    key->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    key->setMinimumSize(36, 36);
  }
  // cycle connects a picture so that its click applies change to pictures_ and then redraws.
  // change is generic, so each group can step its own field.
  auto cycle = [this](QToolButton* picture, auto change) {
    connect(picture, &QToolButton::clicked, this, [this, change] {
      change(pictures_);
      ShowPictures();
    });
  };
  for (QToolButton* p : {imgPrint1x, imgPrint2x, imgPrint3x})
    cycle(p, [this](TPrintSetupValues& v) {
      // NextPrintCount gives the count after the current one. ShowPictures shows the 1x picture
      // below 2, the 2x picture at 2, and the 3x picture at 3 or more.
      v.PrintCount = NextPrintCount(v.PrintCount);
      // The count is kept in the options at once.
      if (options_) options_->TextsPerEnd = v.PrintCount;
    });
  // Both pictures of a pair flip the same flag, so clicking the visible one shows the other.
  for (QToolButton* p : {imgText2eqText1, imgText2neqText1})
    cycle(p, [](TPrintSetupValues& v) { v.EndTextFromBegin = !v.EndTextFromBegin; });
  for (QToolButton* p : {imgPositionCheckOn, imgPositionCheckOff})
    cycle(p, [](TPrintSetupValues& v) { v.CheckPositions = !v.CheckPositions; });
  for (QToolButton* p : {imgDruckpositionen, imgDruckpositionenRelativ})
    cycle(p, [](TPrintSetupValues& v) { v.RelativeToStrip = !v.RelativeToStrip; });
  // NextComposition gives the next composition; the three pictures match field assignment, text 1
  // then text 2, and text 2 then text 1.
  for (QToolButton* p : {imgText2_Text1_RL, imgText1plusText2_RL, imgText2plusText1_RL})
    cycle(p, [](TPrintSetupValues& v) { v.SideComposition = NextComposition(v.SideComposition); });
  for (QToolButton* p : {imgText1_Text2_M, imgText1plusText2_M, imgText2plusText1_M})
    cycle(p, [](TPrintSetupValues& v) { v.ContinuousComposition = NextComposition(v.ContinuousComposition); });
  // OwnLayout is written into pictures_ at once, so the enabling in ShowPictures follows the
  // button; Values reads it from the button again.
  connect(btUseStandardLayout, &QToolButton::toggled, this, [this](bool down) {
    pictures_.OwnLayout = down;
    ShowPictures();
  });
  // The first record shown comes from default options while options_ is still null, so count
  // clicks before LoadOptions change only pictures_.
  FormCreate();
  TTextLayoutOptions defaults;
  defaults.SetPrintOptionDefaults();
  const TPrintSetupValues shown = LoadPrintSetup(defaults);
  pictures_ = shown;
  ShowPictures();
}

void TFrmPrtOptions::changeEvent(QEvent* event) {
  HandleLanguageChange(event);
  QWidget::changeEvent(event);
}

// Only pictures_ is read here; the edits and toggles are not consulted.
void TFrmPrtOptions::ShowPictures() {
  const TPrintSetupValues& v = pictures_;
  imgPrint1x->setVisible(v.PrintCount < 2);
  imgPrint2x->setVisible(v.PrintCount == 2);
  imgPrint3x->setVisible(v.PrintCount >= 3);
  imgText2eqText1->setVisible(v.EndTextFromBegin);
  imgText2neqText1->setVisible(!v.EndTextFromBegin);
  imgPositionCheckOn->setVisible(v.CheckPositions);
  imgPositionCheckOff->setVisible(!v.CheckPositions);
  imgDruckpositionen->setVisible(!v.RelativeToStrip);
  imgDruckpositionenRelativ->setVisible(v.RelativeToStrip);
  imgText2_Text1_RL->setVisible(v.SideComposition == cpFieldAssignment);
  imgText1plusText2_RL->setVisible(v.SideComposition == cpText1Text2);
  imgText2plusText1_RL->setVisible(v.SideComposition == cpText2Text1);
  edSepAE->setVisible(v.SepSidesVisible());
  imgText1_Text2_M->setVisible(v.ContinuousComposition == cpFieldAssignment);
  imgText1plusText2_M->setVisible(v.ContinuousComposition == cpText1Text2);
  imgText2plusText1_M->setVisible(v.ContinuousComposition == cpText2Text1);
  edSepM->setVisible(v.SepContinuousVisible());
  // The enabling rule.
  const bool enabled = v.LayoutPicturesEnabled();
  // When LayoutPicturesEnabled answers false, the count, end text and check pictures are disabled
  // and the key pictures appear beside them; the position and composition pictures stay enabled.
  for (QToolButton* p : {imgPrint1x, imgPrint2x, imgPrint3x, imgText2eqText1, imgText2neqText1,
                         imgPositionCheckOn, imgPositionCheckOff})
    p->setEnabled(enabled);
  for (QToolButton* key : {imgKeyPrintX, imgKeyText2eqText1, imgKeyCheckPositions}) key->setVisible(!enabled);
}

// Only a pointer is kept: the caller's options must outlive the panel's use of them by count
// clicks and StoreOptions.
void TFrmPrtOptions::LoadOptions(TTextLayoutOptions& options) {
  options_ = &options;
  const TPrintSetupValues v = LoadPrintSetup(options);
  pictures_ = v;
  edFrontPrint->setText(ToQt(v.FirstDistance));
  edContPrint1->setText(ToQt(v.TextGap));
  edContPrint2->setText(ToQt(v.ContinuousDistance));
  {
    // The blocker keeps the toggled handler from running ShowPictures on a half-loaded panel;
    // pictures_ already holds OwnLayout from v.
    const QSignalBlocker block(btUseStandardLayout);
    btUseStandardLayout->setChecked(v.OwnLayout);
  }
  cbFrontInv->setChecked(v.RotateFront);
  cbRearInv->setChecked(v.RotateRear);
  cbContInv->setChecked(v.RotateContinuous);
  cbAlternate->setChecked(v.Alternate);
  edSepAE->setText(ToQt(v.SepSides));
  edSepM->setText(ToQt(v.SepContinuous));
  ShowPictures();
}

TPrintSetupValues TFrmPrtOptions::Values() const {
  // Starts from pictures_ for the fields that pictures drive; every field with a control of its
  // own is overwritten from that control.
  TPrintSetupValues v = pictures_;
  v.FirstDistance = FromQt(edFrontPrint->text());
  v.TextGap = FromQt(edContPrint1->text());
  v.ContinuousDistance = FromQt(edContPrint2->text());
  v.OwnLayout = btUseStandardLayout->isChecked();
  v.RotateFront = cbFrontInv->isChecked();
  v.RotateRear = cbRearInv->isChecked();
  v.RotateContinuous = cbContInv->isChecked();
  v.Alternate = cbAlternate->isChecked();
  v.SepSides = FromQt(edSepAE->text());
  v.SepContinuous = FromQt(edSepM->text());
  return v;
}

// Does nothing until LoadOptions has given an options object.
void TFrmPrtOptions::StoreOptions() {
  if (options_) StorePrintSetup(Values(), *options_);
}

}  // namespace hnx
