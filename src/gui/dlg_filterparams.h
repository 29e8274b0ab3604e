// The settings dialogs of the filters that have settings. Each loads the
// filter's parameter text and, on OK, stores its values back as the text the
// filter reads (filters/filter_settings.h). A value that cannot be stored
// (an empty or non-numeric number) is reported and the dialog stays open,
// so the parameter text changes only on a valid OK.
#pragma once

#include <memory>
#include <string>

#include "exporters/export_kappa.h"
#include "filters/filter_settings.h"
#include "foundation/hnx_errorsystem.h"
#include "gui/form_abstract.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace hnx {

// Base of the filter settings dialogs: OK stores, Cancel keeps the text.
class TDlgFilterParams : public TDlgAbstract {
  Q_OBJECT

 public:
  explicit TDlgFilterParams(QWidget* parent = nullptr);
  // Shows the values of the parameter text.
  virtual void LoadParams(const std::string& text) = 0;
  // The text of the shown values; false with the reason when one is invalid.
  virtual bool StoreParams(std::string& text, std::string& error) = 0;
  // After OK: the stored parameter text.
  const std::string& Parameters() const { return parameters_; }

  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

 protected:
  // Adds OK and Cancel and runs the common creation; call last.
  void FinishCreate();

 private:
  void OkClick();
  std::string parameters_;
};

// A text of the dialogs through the error system's display (message boxes in
// the program, recorded in tests); answers the modal result.
int ShowDialogMessage(const std::string& text, THnxMessageLevel level);

// The settings dialog of a filter class (by class name, case ignored); null
// for a class without one.
std::unique_ptr<TDlgFilterParams> CreateFilterParamsDialog(const std::string& className,
                                                           QWidget* parent = nullptr);

// One post-processing operator.
class TfrmKappaOperator : public QWidget, public TFormAbstract {
  Q_OBJECT

 public:
  explicit TfrmKappaOperator(QWidget* parent = nullptr);
  void ShowFields(const TOperatorFields& fields);
  TOperatorFields Fields() const;

  QComboBox* cbProcessing;
  QComboBox* cbFeedback;
  QLineEdit *edDistance, *edPulseTime, *edDelayTime, *edWaitTime;

 protected:
  void changeEvent(QEvent* event) override;
};

class TDlgKappaPostProc : public TDlgFilterParams {
  Q_OBJECT

 public:
  explicit TDlgKappaPostProc(QWidget* parent = nullptr);
  void LoadParams(const std::string& text) override;
  bool StoreParams(std::string& text, std::string& error) override;
  TfrmKappaOperator* frmOperator;
};

class TDlgTwoPostProcDevs : public TDlgFilterParams {
  Q_OBJECT

 public:
  explicit TDlgTwoPostProcDevs(QWidget* parent = nullptr);
  void LoadParams(const std::string& text) override;
  bool StoreParams(std::string& text, std::string& error) override;
  QLineEdit* edSwitchLength;
  TfrmKappaOperator* frmShort;
  TfrmKappaOperator* frmNormal;
};

class TDlgKappaPSMode : public TDlgFilterParams {
  Q_OBJECT

 public:
  explicit TDlgKappaPSMode(QWidget* parent = nullptr);
  void LoadParams(const std::string& text) override;
  bool StoreParams(std::string& text, std::string& error) override;
  QLineEdit *edMinUsageLimit, *edPartialStrip, *edPartialGap, *edHalfStrip;

 private:
  TKappaPSOptions record_;
};

class TDlgFiltCombineMaterialname : public TDlgFilterParams {
  Q_OBJECT

 public:
  explicit TDlgFiltCombineMaterialname(QWidget* parent = nullptr);
  void LoadParams(const std::string& text) override;
  bool StoreParams(std::string& text, std::string& error) override;
  QLineEdit *edDefaultMaterial, *edSeparator, *edDecimalSeparator, *edDefaultWireType, *edTrailingZeros;
};

class TDlgFilterParamsCombineColumns : public TDlgFilterParams {
  Q_OBJECT

 public:
  explicit TDlgFilterParamsCombineColumns(QWidget* parent = nullptr);
  void LoadParams(const std::string& text) override;
  bool StoreParams(std::string& text, std::string& error) override;
  QComboBox* cbTarget;     // the field that gets the combined text
  QPlainTextEdit* meElements;  // one element per line: a field identifier or a fixed text
  QComboBox* cbInsertField;    // inserts a field identifier as a new line
};

}  // namespace hnx
