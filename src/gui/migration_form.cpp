/*
 * The migration program's window: one button runs the database converter over the data directory
 * once, and a label below it shows the converter's summary or the error that stopped it.
 * RunMigrationWindow builds the application, fixes the numeric locale, creates the setup and sends
 * the error system's messages to message boxes. It then shows the form and runs the event loop.
 * The form is destroyed before the hook is removed and the setup is saved.
 */
#include "gui/migration_form.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <clocale>
#include <cstdlib>

#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "migration/migration_program.h"

namespace hnx {

namespace {

// Texts are Windows-1252; paths inside them keep the file system's UTF-8.
QString ToQt(const std::string& text) {
  return QString::fromStdString(MixedTextToUtf8(text));
}

// Only a confirmation yields a choice (mrYes or mrNo); every other level, including any not
// listed, shows a box and answers mrOk.
int ShowMessage(const std::string& text, THnxMessageLevel level) {
  QWidget* parent = QApplication::activeWindow();
  const QString title = QApplication::applicationDisplayName();
  switch (level) {
    case mlConfirmation:
      return QMessageBox::question(parent, title, ToQt(text)) == QMessageBox::Yes ? mrYes : mrNo;
    case mlWarning:
      QMessageBox::warning(parent, title, ToQt(text));
      break;
    case mlInformation:
      QMessageBox::information(parent, title, ToQt(text));
      break;
    default:
      // Levels other than the three named ones are shown as errors.
      QMessageBox::critical(parent, title, ToQt(text));
      break;
  }
  return mrOk;
}

}  // namespace

TForm1::TForm1(const std::string& dataDirectory, QWidget* parent)
    : QWidget(parent),
      converter_(std::make_unique<migration::TAppDatabaseConverter>(dataDirectory)) {
  setWindowTitle(
      ToQt("HNX Daten\xFC"
           "bernahme in SQLite Datenbank"));
  resize(410, 144);
  Button1 = new QPushButton(ToQt("Alte Daten \xFC"
                                 "bernehmen"),
                            this);
  Button1->setObjectName("Button1");
  QFont font = Button1->font();
  // Integer arithmetic: 10 pt becomes 15 pt, 9 pt becomes 13 pt.
  font.setPointSize(font.pointSize() * 3 / 2);
  Button1->setFont(font);
  Button1->setMinimumHeight(64);
  Result = new QLabel(this);
  Result->setObjectName("Result");
  Result->setWordWrap(true);
  Result->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Button1);
  layout->addWidget(Result);
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
}

TForm1::~TForm1() = default;

void TForm1::Button1Click() {
  // The button is never enabled again here, so one window runs the conversion at most once.
  Button1->setEnabled(false);
  // The same words the unattended run prints.
  try {
    Result->setText(ToQt(migration::SummaryText(converter_->ConvertAll())));
  } catch (const migration::EMigrationTerminate& e) {
    Result->setText(ToQt(e.Caption() + ": " + e.what()));
    QMessageBox::critical(this, ToQt(e.Caption()), ToQt(e.what()));
    LogError("TForm1", e.Reason());
    // The exit code becomes the return value of app.exec() in RunMigrationWindow.
    QApplication::exit(e.ExitCode());
  } catch (const SilentAbort&) {
    // The message was shown; the run copied nothing.
    Result->setText(ToQt(migration::kNothingCopiedText));
  } catch (const std::exception& e) {
    Result->setText(ToQt(e.what()));
    QMessageBox::critical(this, windowTitle(), ToQt(e.what()));
  }
}

// An empty value counts as unset; any one of the three non-empty is enough.
bool DisplayAvailable() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

int RunMigrationWindow(int& argc, char** argv) {
  QApplication app(argc, argv);
  // Numbers in the core are read with "." whatever the user's locale says.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationDisplayName("hnx_sqlite_migration");
  const std::string dataDirectory = migration::MigrationDataDirectory();
  migration::TMigrationSetup setup(dataDirectory);
  // Set after the setup exists, so its messages from then on appear as boxes.
  ErrorSystem().OnDisplay = ShowMessage;
  int code = 0;
  {
    TForm1 form(dataDirectory);
    form.show();
    code = app.exec();
  }
  // Messages raised while saving no longer go through ShowMessage.
  ErrorSystem().OnDisplay = nullptr;
  setup.Save();
  return code;
}

}  // namespace hnx
