// The wire preview "Wire Preview": the values of one wire, read-only, with
// Apply (mrYes), Don't apply (mrNo), Apply All (mrAll) and Cancel (mrCancel).
// Its "INVALID WIRE!" form shows a wire the exporter refused, on yellow.
// Created once when the windowed program starts and reused.
#pragma once

#include "gui/form_abstract.h"

class QLineEdit;

namespace hnx {

class TImportWire;

class TdlgShowWire : public TDlgAbstract {
  Q_OBJECT

 public:
  explicit TdlgShowWire(QWidget* parent = nullptr);

  // Fills the fields from the wire (the wire is not changed).
  void SetWire(const TImportWire& wire);
  // true: "Wire Preview" on the normal colour; false: "INVALID WIRE!" on yellow.
  void SetMode(bool valid);
  bool Valid() const { return valid_; }

  QLineEdit *edArticle, *edPosition, *edRearStrip, *edRearTear, *edLength, *edFrontTear,
      *edFrontStrip, *edMaterialnumber, *edMaterial, *edCrossSec, *edColor, *edTextSide2,
      *edTextCont, *edTextSide1;
  QPushButton *btApply, *btDontApply, *btApplyAll, *btCancel;

 private:
  bool valid_ = true;
};

}  // namespace hnx
