// The bases of every form of the windowed program.
//
// TFormAbstract is what every form shares (the main window and all dialogs):
// its texts come from English originals through the catalogue of the current
// language and follow a language switch at run time, it scales to the
// screen's resolution, and its access value decides which edits it enables.
// It is a mix-in beside the Qt widget class, so a dialog stays a QDialog and
// the main window a QMainWindow.
//
// TDlgAbstract is the dialog base: two panels, panDetails (the content) over
// panButtons (the buttons), a caption, centred on the main window, and modal
// results as the conversion driver reads them (mrOk, mrCancel, ... from
// foundation/hnx_errorsystem.h): every button made with AddButton closes the
// dialog with its result, the close box answers mrCancel, Escape the first
// cancel button's result.
//
// A subclass builds its controls in its constructor (into PanDetails() and
// with AddButton), registers the English original of every visible text with
// TrText / TrHint / TrTab / TrCaption (string literals: they are kept by
// pointer), and calls FormCreate() last. Texts that depend on state go into an
// override of RetranslateUi (calling the base). A dialog whose caller shows a
// text of its own (an already translated caption) sets it after FormCreate.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <vector>

class QEvent;
class QHBoxLayout;
class QPushButton;
class QTabWidget;
class QWidget;

namespace hnx {

class THnxHelpSystem;

class TFormAbstract {
 public:
  virtual ~TFormAbstract() = default;
  TFormAbstract(const TFormAbstract&) = delete;
  TFormAbstract& operator=(const TFormAbstract&) = delete;

  uint16_t AccessValue() const { return accessValue_; }
  // Stores the value and enables every edit, combo box, check box and radio
  // button of the form exactly when the value has one of the bits 0x49.
  virtual void SetAccess(uint16_t value);

  // F1 on any form asks this help viewer (with the form's HelpContext); the
  // main window sets it for its lifetime. Null: F1 does nothing.
  static void SetHelpViewer(THnxHelpSystem* viewer);
  static THnxHelpSystem* HelpViewer();
  int HelpContext = 0;

  // The main window: dialogs centre on it. Set by the main window.
  static void SetMainWindow(QWidget* window);
  static QWidget* MainWindow();

 protected:
  explicit TFormAbstract(QWidget& form) : form_(form) {}

  // The common creation: the texts through the catalogue, the F1 help, then
  // ScaleForDPI. Call at the end of the subclass's constructor.
  void FormCreate();
  // Translated texts, set at creation and after every language switch. The
  // text goes where the object shows it: a label's, button's or action's
  // text, a group box's or menu's title; a hint becomes tool tip and status tip.
  void TrText(QObject* object, const char* english);
  void TrHint(QObject* object, const char* english);
  void TrTab(QTabWidget* tabs, int index, const char* english);
  void TrCaption(const char* english);
  // Sets every registered text through the catalogue of the current language.
  virtual void RetranslateUi();
  // Grows the form for a screen above 96 dots per inch (see ScaleUpForDpi).
  virtual void ScaleForDPI();
  // For the subclass's changeEvent: true when the event was a language switch
  // (the texts are then set again).
  bool HandleLanguageChange(QEvent* event);

  QWidget& Form() const { return form_; }

 private:
  enum class TTextKind { Text, Hint, Tab, Caption };
  struct TTrText {
    QPointer<QObject> object;
    TTextKind kind;
    int index;
    const char* english;
  };

  QWidget& form_;
  uint16_t accessValue_ = 0;
  std::vector<TTrText> texts_;
};

class TDlgAbstract : public QDialog, public TFormAbstract {
  Q_OBJECT

 public:
  explicit TDlgAbstract(QWidget* parent = nullptr);
  ~TDlgAbstract() override;

  // Shows the dialog modally; answers its modal result.
  int ShowModal();

  QWidget* PanDetails() const { return panDetails_; }
  QWidget* PanButtons() const { return panButtons_; }

  // The modal result the last closing gave.
  int ModalResult() const { return result(); }

 protected:
  // A button in panButtons with its translated caption that closes the dialog
  // with the modal result (mrNone: it closes nothing; connect it yourself).
  // Buttons line up right-aligned in the order they are added unless alignLeft.
  QPushButton* AddButton(const char* objectName, const char* english, int modalResult,
                         bool alignLeft = false);
  // The button answering Enter.
  void SetDefaultButton(QPushButton* button);
  // A cancel button: the first one also answers Escape.
  void AddCancelButton(QPushButton* button);
  // A button that closes the dialog with its modal result, as AddButton's do.
  void CloseWith(int modalResult) { done(modalResult); }

  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Escape: the first cancel button's result, else mrCancel.
  void reject() override;

 private:
  void CenterOnMainWindow();

  QWidget* panDetails_ = nullptr;
  QWidget* panButtons_ = nullptr;
  QHBoxLayout* buttonLayout_ = nullptr;
  int leftButtons_ = 0;
  std::vector<QPushButton*> cancelButtons_;
};

// A dialog with OK (default, mrOk) and Cancel (cancel button, mrCancel) and an
// access value that starts at 0: until the caller sets a value with one of the
// bits 0x49, its edits are disabled (a read-only look at the data).
class TDlgAbstractOkCancel : public TDlgAbstract {
  Q_OBJECT

 public:
  explicit TDlgAbstractOkCancel(QWidget* parent = nullptr);

  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

 protected:
  // The OkCancel part of the creation: the common one, then access 0.
  // Subclasses call it last instead of FormCreate.
  void OkCancelFormCreate();
};

}  // namespace hnx
