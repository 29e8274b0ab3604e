/*
 * Implements the form bases. TFormAbstract keeps a list of registered English texts, each tied by
 * a guarded pointer to the object that shows it, and RetranslateUi pushes each text through Tr
 * into the place where that kind of text belongs. FormCreate runs that pass once, wires F1 to the
 * shared help viewer and scales the form. TDlgAbstract builds the details and button panels, turns
 * each added button into a closer with its modal result, and routes Escape and the close box to a
 * cancel result. The help viewer and the main window are file-level statics that every form
 * shares.
 */
#include "gui/form_abstract.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include "conversion/window_rules.h"
#include "foundation/hnx_helpsys.h"
#include "gui/gui_support.h"

namespace hnx {

namespace {

// Shared by every form and null until SetHelpViewer is called; the F1 handler reads it at press
// time, so forms made earlier still get help once it is set.
THnxHelpSystem* helpViewer = nullptr;
// A QPointer, so MainWindow answers null after the main window is destroyed instead of a dangling
// pointer.
QPointer<QWidget> mainWindow;

// The casts are tried in order and the first match wins; an object of none of these kinds is left
// unchanged, so a text registered for it has no effect.
void SetObjectText(QObject* object, const QString& text) {
  if (auto* label = qobject_cast<QLabel*>(object))
    label->setText(text);
  else if (auto* button = qobject_cast<QAbstractButton*>(object))
    button->setText(text);
  else if (auto* group = qobject_cast<QGroupBox*>(object))
    group->setTitle(text);
  else if (auto* menu = qobject_cast<QMenu*>(object))
    menu->setTitle(text);
  else if (auto* action = qobject_cast<QAction*>(object))
    action->setText(text);
  else if (auto* edit = qobject_cast<QLineEdit*>(object))
    edit->setText(text);
}

// Widgets and actions both get the hint twice, as tool tip and as status tip; any other object is
// ignored.
void SetObjectHint(QObject* object, const QString& hint) {
  if (auto* widget = qobject_cast<QWidget*>(object)) {
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
  } else if (auto* action = qobject_cast<QAction*>(object)) {
    action->setToolTip(hint);
    action->setStatusTip(hint);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TFormAbstract

void TFormAbstract::SetAccess(uint16_t value) {
  // The value is stored even when the form has no inputs. findChildren searches recursively, so
  // inputs inside group boxes and panels are reached; only the four input kinds below are touched,
  // and buttons, labels and tables keep their own enabling.
  accessValue_ = value;
  const bool enabled = AccessEnablesEdits(value);
  for (QWidget* child : form_.findChildren<QWidget*>()) {
    if (qobject_cast<QLineEdit*>(child) || qobject_cast<QComboBox*>(child) ||
        qobject_cast<QCheckBox*>(child) || qobject_cast<QRadioButton*>(child))
      child->setEnabled(enabled);
  }
}

void TFormAbstract::SetHelpViewer(THnxHelpSystem* viewer) { helpViewer = viewer; }
THnxHelpSystem* TFormAbstract::HelpViewer() { return helpViewer; }
void TFormAbstract::SetMainWindow(QWidget* window) { mainWindow = window; }
QWidget* TFormAbstract::MainWindow() { return mainWindow; }

// RetranslateUi runs before ScaleForDPI, so the texts are in place before the size is read. The
// shortcut has window context, so F1 works from any focused child of the form.
void TFormAbstract::FormCreate() {
  RetranslateUi();
  auto* help = new QShortcut(QKeySequence::HelpContents, &form_);
  help->setContext(Qt::WindowShortcut);
  // The viewer is fetched at each press rather than captured, so a viewer set or cleared later
  // takes effect.
  QObject::connect(help, &QShortcut::activated, &form_, [this] {
    if (THnxHelpSystem* viewer = HelpViewer())
      RunGuarded("TFormAbstract.Help", [&] { viewer->DisplayHelpByContext(HelpContext, {}); });
  });
  ScaleForDPI();
}

void TFormAbstract::TrText(QObject* object, const char* english) {
  texts_.push_back({object, TTextKind::Text, 0, english});
}
void TFormAbstract::TrHint(QObject* object, const char* english) {
  texts_.push_back({object, TTextKind::Hint, 0, english});
}
void TFormAbstract::TrTab(QTabWidget* tabs, int index, const char* english) {
  texts_.push_back({tabs, TTextKind::Tab, index, english});
}
// Only one caption entry exists: a later call replaces the English of the one already registered.
// For example, TDlgAbstract registers "DlgAbstract" and a subclass's TrCaption overwrites it
// instead of adding a second title.
void TFormAbstract::TrCaption(const char* english) {
  for (TTrText& t : texts_) {
    if (t.kind == TTextKind::Caption) {
      t.english = english;
      return;
    }
  }
  texts_.push_back({&form_, TTextKind::Caption, 0, english});
}

void TFormAbstract::RetranslateUi() {
  for (const TTrText& t : texts_) {
    // An object deleted since registration leaves a null QPointer and is skipped.
    if (!t.object) continue;
    const QString text = Tr(t.english);
    switch (t.kind) {
      case TTextKind::Text: SetObjectText(t.object, text); break;
      case TTextKind::Hint: SetObjectHint(t.object, text); break;
      // The casts hold because Tab entries come only from TrTab with a QTabWidget, and Caption
      // entries only from TrCaption with the form itself.
      case TTextKind::Tab: static_cast<QTabWidget*>(t.object.data())->setTabText(t.index, text); break;
      case TTextKind::Caption: static_cast<QWidget*>(t.object.data())->setWindowTitle(text); break;
    }
  }
}

// Each axis is scaled by ScaleUpForDpi with its own logical DPI. With no screen, or when neither
// dimension changes, the form is not resized.
void TFormAbstract::ScaleForDPI() {
  const QScreen* screen = form_.screen();
  if (!screen) return;
  const int dpiY = qRound(screen->logicalDotsPerInchY());
  const int dpiX = qRound(screen->logicalDotsPerInchX());
  const QSize designed = form_.size();
  const int height = ScaleUpForDpi(designed.height(), dpiY);
  const int width = ScaleUpForDpi(designed.width(), dpiX);
  if (height == designed.height() && width == designed.width()) return;
  form_.resize(width, height);
}

// Answers false for every other event; the callers still pass each event on to the Qt base
// handler.
bool TFormAbstract::HandleLanguageChange(QEvent* event) {
  if (event->type() != QEvent::LanguageChange) return false;
  RetranslateUi();
  return true;
}

// ---------------------------------------------------------------------------
// TDlgAbstract

TDlgAbstract::TDlgAbstract(QWidget* parent)
    : QDialog(parent ? parent : TFormAbstract::MainWindow()), TFormAbstract(static_cast<QWidget&>(*this)) {
  // A null parent falls back to the main window. The details panel gets stretch 1, so extra height
  // goes to the content and not to the button row. The caption placeholder registered here is
  // replaced by a subclass's TrCaption.
  setModal(true);
  panDetails_ = new QWidget(this);
  panDetails_->setObjectName("panDetails");
  panButtons_ = new QWidget(this);
  panButtons_->setObjectName("panButtons");
  buttonLayout_ = new QHBoxLayout(panButtons_);
  buttonLayout_->setContentsMargins(0, 0, 0, 0);
  // The stretch starts at index 0: right-aligned buttons are appended after it, and left-aligned
  // ones are inserted before it at leftButtons_.
  buttonLayout_->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panDetails_, 1);
  layout->addWidget(panButtons_);
  TrCaption("DlgAbstract");
}

TDlgAbstract::~TDlgAbstract() = default;

int TDlgAbstract::ShowModal() { return exec(); }

QPushButton* TDlgAbstract::AddButton(const char* objectName, const char* english, int modalResult,
                                     bool alignLeft) {
  auto* button = new QPushButton(panButtons_);
  button->setObjectName(objectName);
  // With autoDefault off, Enter does not go to whichever button has the focus; only
  // SetDefaultButton turns it back on.
  button->setAutoDefault(false);
  // Left buttons take the next left slot, the first at 0 and the second at 1, so they keep their
  // adding order ahead of the stretch.
  TrText(button, english);
  if (alignLeft)
    buttonLayout_->insertWidget(leftButtons_++, button);
  else
    buttonLayout_->addWidget(button);
  // done() ends exec, so ShowModal returns this result; with mrNone the click is left to the
  // subclass.
  if (modalResult != mrNone)
    connect(button, &QPushButton::clicked, this, [this, modalResult] { done(modalResult); });
  return button;
}

void TDlgAbstract::SetDefaultButton(QPushButton* button) {
  button->setDefault(true);
  button->setAutoDefault(true);
}

// Kept in adding order; reject tries them in that order.
void TDlgAbstract::AddCancelButton(QPushButton* button) { cancelButtons_.push_back(button); }

void TDlgAbstract::changeEvent(QEvent* event) {
  HandleLanguageChange(event);
  QDialog::changeEvent(event);
}

void TDlgAbstract::closeEvent(QCloseEvent* event) {
  // The close box answers Cancel, whatever the cancel buttons say.
  if (isVisible()) done(mrCancel);
  // The isVisible check keeps done from running on a dialog already closed; the event is always
  // accepted, so the window closes.
  event->accept();
}

void TDlgAbstract::showEvent(QShowEvent* event) {
  CenterOnMainWindow();
  QDialog::showEvent(event);
}

// The first cancel button that is visible and enabled is clicked, so its own handlers and modal
// result apply. Hidden or disabled ones are passed over, and with none left Escape gives mrCancel.
void TDlgAbstract::reject() {
  for (QPushButton* button : cancelButtons_) {
    if (button && button->isVisible() && button->isEnabled()) {
      button->click();
      return;
    }
  }
  done(mrCancel);
}

// Anchor order: the main window if it is visible and is not this dialog, else the parent; if
// neither is visible, the screen's available area. A 400x300 dialog over an 800x600 frame at
// (100,100) moves to about (300,250).
void TDlgAbstract::CenterOnMainWindow() {
  const QWidget* anchor = TFormAbstract::MainWindow();
  if (!anchor || anchor == this || !anchor->isVisible()) anchor = parentWidget();
  QRect area;
  if (anchor && anchor->isVisible())
    area = anchor->frameGeometry();
  else if (const QScreen* s = screen())
    area = s->availableGeometry();
  // An invalid area (no visible anchor and no screen) leaves the position unchanged.
  if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
}

// ---------------------------------------------------------------------------
// TDlgAbstractOkCancel

TDlgAbstractOkCancel::TDlgAbstractOkCancel(QWidget* parent) : TDlgAbstract(parent) {
  // OK becomes the Enter default, and Cancel becomes the button that reject clicks on Escape.
  btOK = AddButton("btOK", "OK", mrOk);
  btCancel = AddButton("btCancel", "Cancel", mrCancel);
  SetDefaultButton(btOK);
  AddCancelButton(btCancel);
}

// Access is reset to 0 after FormCreate, so AccessEnablesEdits(0) decides the first state of the
// edits until the caller sets another value.
void TDlgAbstractOkCancel::OkCancelFormCreate() {
  FormCreate();
  SetAccess(0);
}

}  // namespace hnx
