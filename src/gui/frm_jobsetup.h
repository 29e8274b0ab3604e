// The job options of a scheme on the scheme dialog: production kind,
// sequence stop, maximum per sequence, insulations, strip-and-slit and
// multiplier. The rules between the controls and the list header are the
// core's (settings/job_setup.h).
#pragma once

#include <QWidget>
#include <cstdint>

#include "gui/form_abstract.h"
#include "settings/job_setup.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace hnx {

class TImportList;

class TFrmJobSetup : public QWidget, public TFormAbstract {
  Q_OBJECT

 public:
  explicit TFrmJobSetup(QWidget* parent = nullptr);

  // WPCS-for-Kappa mode: multiplier and sequence stop disabled.
  void SetWpcsKappaMode(bool on);
  void LoadOptions(const TImportList& header, int32_t maxSequence);
  // Writes the controls into the header; answers the maximum per sequence.
  int32_t StoreOptions(TImportList& header) const;
  TJobSetupValues Values() const;

  QGroupBox* rbProductionKind;
  QRadioButton* rbKind[3];
  QCheckBox* cbStopOnSequence;
  QLabel* lbMaxSequence;
  QLineEdit* edMaxSequence;
  QLineEdit* edNumInsulations;
  QCheckBox* cbSlitWithStrip;
  QGroupBox* rgpMultiplier;
  QRadioButton* rbMultiplier[3];

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void KindChanged(int kind);
  void ApplyEnabling();
  QButtonGroup* kinds_;
  QButtonGroup* multipliers_;
  bool wpcsKappaMode_ = false;
};

}  // namespace hnx
