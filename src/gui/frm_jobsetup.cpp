/*
 * Builds the job options panel and maps it to and from a TJobSetupValues record. LoadOptions gets
 * the record from LoadJobSetup and sets the controls, Values reads them back, and StoreOptions
 * hands that record to StoreJobSetup. Clicking a production kind runs the record through
 * ChangeProductionKind, which may change the maximum per sequence shown. In WPCS-for-Kappa mode,
 * the maximum-per-sequence edit and its label follow the kind.
 */
#include "gui/frm_jobsetup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/gui_support.h"
#include "model/importwrapper.h"

namespace hnx {

TFrmJobSetup::TFrmJobSetup(QWidget* parent) : QWidget(parent), TFormAbstract(static_cast<QWidget&>(*this)) {
  setObjectName("FrmJobSetup");
  rbProductionKind = new QGroupBox(this);
  rbProductionKind->setObjectName("rbProductionKind");
  TrText(rbProductionKind, "ProductionKind");
  kinds_ = new QButtonGroup(this);
  auto* kl = new QVBoxLayout(rbProductionKind);
  // The order of these texts fixes the button ids 0, 1 and 2, which LoadOptions and Values use as
  // production kind numbers.
  static const char* const kKinds[] = {"Single wire", "Harness production", "Multilead production"};
  for (int i = 0; i < 3; ++i) {
    rbKind[i] = new QRadioButton(rbProductionKind);
    rbKind[i]->setObjectName(QString("rbKind%1").arg(i));
    TrText(rbKind[i], kKinds[i]);
    // Each id equals the array index, so checkedId maps straight back to rbKind.
    kinds_->addButton(rbKind[i], i);
    kl->addWidget(rbKind[i]);
  }
  // Harness production is the starting choice, matching the fallback in Values.
  rbKind[kHarnessProduction]->setChecked(true);

  cbStopOnSequence = new QCheckBox(this);
  cbStopOnSequence->setObjectName("cbStopOnSequence");
  TrText(cbStopOnSequence, "Sequence-Stop after article");
  edMaxSequence = new QLineEdit(this);
  edMaxSequence->setObjectName("edMaxSequence");
  edMaxSequence->setMaxLength(3);
  edMaxSequence->setMaximumWidth(60);
  // The validator admits only 0 to 999, in line with the three-character limit.
  edMaxSequence->setValidator(new QIntValidator(0, 999, edMaxSequence));
  TrHint(edMaxSequence, "Maximum number of wires per sequence");
  lbMaxSequence = new QLabel(this);
  TrText(lbMaxSequence, "Maximum number per sequence");
  lbMaxSequence->setBuddy(edMaxSequence);
  edNumInsulations = new QLineEdit(this);
  edNumInsulations->setObjectName("edNumInsulations");
  edNumInsulations->setMaxLength(3);
  edNumInsulations->setMaximumWidth(60);
  // Starts at 1 until LoadOptions sets the stored count.
  edNumInsulations->setText("1");
  auto* insulationsLabel = new QLabel(this);
  TrText(insulationsLabel, "Number of insulations");
  insulationsLabel->setBuddy(edNumInsulations);
  cbSlitWithStrip = new QCheckBox(this);
  cbSlitWithStrip->setObjectName("cbSlitWithStrip");
  TrText(cbSlitWithStrip, "Strip and slit the outer insulation");

  rgpMultiplier = new QGroupBox(this);
  rgpMultiplier->setObjectName("rgpMultiplier");
  TrText(rgpMultiplier, "multiplier");
  multipliers_ = new QButtonGroup(this);
  auto* ml = new QVBoxLayout(rgpMultiplier);
  static const char* const kMultipliers[] = {"no multiplier", "article multiplier", "global multiplier"};
  for (int i = 0; i < 3; ++i) {
    rbMultiplier[i] = new QRadioButton(rgpMultiplier);
    rbMultiplier[i]->setObjectName(QString("rbMultiplier%1").arg(i));
    TrText(rbMultiplier[i], kMultipliers[i]);
    multipliers_->addButton(rbMultiplier[i], i);
    ml->addWidget(rbMultiplier[i]);
  }
  // No multiplier is the starting choice, matching the fallback 0 in Values.
  rbMultiplier[0]->setChecked(true);

  auto* form = new QFormLayout;
  form->addRow(lbMaxSequence, edMaxSequence);
  form->addRow(insulationsLabel, edNumInsulations);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(rbProductionKind);
  layout->addWidget(cbStopOnSequence);
  layout->addLayout(form);
  layout->addWidget(cbSlitWithStrip);
  layout->addWidget(rgpMultiplier);
  layout->addStretch(1);

  // idClicked fires only on clicks, not on setChecked, so LoadOptions does not trigger
  // KindChanged.
  connect(kinds_, &QButtonGroup::idClicked, this, &TFrmJobSetup::KindChanged);
  FormCreate();
}

void TFrmJobSetup::changeEvent(QEvent* event) {
  HandleLanguageChange(event);
  QWidget::changeEvent(event);
}

// Disabling the group box disables its radio buttons with it; the kind-dependent enabling is then
// applied again.
void TFrmJobSetup::SetWpcsKappaMode(bool on) {
  wpcsKappaMode_ = on;
  rgpMultiplier->setEnabled(!on);
  cbStopOnSequence->setEnabled(!on);
  ApplyEnabling();
}

void TFrmJobSetup::LoadOptions(const TImportList& header, int32_t maxSequence) {
  const TJobSetupValues v = LoadJobSetup(header, maxSequence);
  // A kind or multiplier outside 0 to 2 leaves the current radio button checked, so the previous
  // choice stays on screen.
  if (v.ProductionKind >= 0 && v.ProductionKind < 3) rbKind[v.ProductionKind]->setChecked(true);
  cbStopOnSequence->setChecked(v.SequenceStop);
  if (v.MultiplierKind >= 0 && v.MultiplierKind < 3) rbMultiplier[v.MultiplierKind]->setChecked(true);
  cbSlitWithStrip->setChecked(v.StripAndSlit);
  edNumInsulations->setText(ToQt(v.NumInsulations));
  edMaxSequence->setText(ToQt(v.MaxSequence));
  ApplyEnabling();
}

TJobSetupValues TFrmJobSetup::Values() const {
  TJobSetupValues v;
  // With no button checked, checkedId is -1, which is answered as harness production; the
  // multiplier falls back to 0.
  v.ProductionKind = kinds_->checkedId() < 0 ? kHarnessProduction : kinds_->checkedId();
  v.SequenceStop = cbStopOnSequence->isChecked();
  v.MultiplierKind = multipliers_->checkedId() < 0 ? 0 : multipliers_->checkedId();
  v.NumInsulations = FromQt(edNumInsulations->text());
  v.StripAndSlit = cbSlitWithStrip->isChecked();
  v.MaxSequence = FromQt(edMaxSequence->text());
  return v;
}

int32_t TFrmJobSetup::StoreOptions(TImportList& header) const { return StoreJobSetup(Values(), header); }

// The current values go through ChangeProductionKind for the new kind, but only the maximum per
// sequence it produces is written back to the screen; its other changes stay in the local copy.
void TFrmJobSetup::KindChanged(int kind) {
  TJobSetupValues v = Values();
  ChangeProductionKind(v, kind);
  edMaxSequence->setText(ToQt(v.MaxSequence));
  ApplyEnabling();
}

// Outside WPCS-for-Kappa mode nothing changes here. In that mode, the edit and its label are
// enabled for every kind except single wire.
void TFrmJobSetup::ApplyEnabling() {
  if (!wpcsKappaMode_) return;
  const bool enabled = kinds_->checkedId() != kSingleWire;
  edMaxSequence->setEnabled(enabled);
  lbMaxSequence->setEnabled(enabled);
}

}  // namespace hnx
