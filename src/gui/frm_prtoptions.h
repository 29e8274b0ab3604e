// The print options of a scheme on the scheme dialog. Each group of pictures
// shows exactly one picture; a click switches to the next. The rules between
// the controls and the layout options are the core's (settings/print_setup.h).
#pragma once

#include <QWidget>

#include "gui/form_abstract.h"
#include "settings/print_setup.h"

class QGroupBox;
class QLineEdit;
class QToolButton;

namespace hnx {

class TTextLayoutOptions;

class TFrmPrtOptions : public QWidget, public TFormAbstract {
  Q_OBJECT

 public:
  explicit TFrmPrtOptions(QWidget* parent = nullptr);

  // Remembers the options object (not owned) and shows it.
  void LoadOptions(TTextLayoutOptions& options);
  // Writes the controls into the remembered options object.
  void StoreOptions();
  TPrintSetupValues Values() const;

  QLineEdit *edFrontPrint, *edContPrint1, *edContPrint2;
  QLineEdit *edSepAE, *edSepM;
  QToolButton *cbFrontInv, *cbRearInv, *cbContInv, *cbAlternate, *btUseStandardLayout;
  QToolButton *imgPrint1x, *imgPrint2x, *imgPrint3x;
  QToolButton *imgText2eqText1, *imgText2neqText1;
  QToolButton *imgText2_Text1_RL, *imgText1plusText2_RL, *imgText2plusText1_RL;
  QToolButton *imgText1_Text2_M, *imgText1plusText2_M, *imgText2plusText1_M;
  QToolButton *imgPositionCheckOn, *imgPositionCheckOff;
  QToolButton *imgDruckpositionen, *imgDruckpositionenRelativ;
  QToolButton *imgKeyPrintX, *imgKeyText2eqText1, *imgKeyCheckPositions;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QToolButton* Picture(QWidget* parent, const char* name, const QString& text, const char* hint);
  QToolButton* Toggle(QWidget* parent, const char* name, const char* caption, const char* hint);
  // Shows the pictures of the state; the enabling rule.
  void ShowPictures();

  TPrintSetupValues pictures_;  // the picture states (the edits and toggles are read directly)
  TTextLayoutOptions* options_ = nullptr;
};

}  // namespace hnx
