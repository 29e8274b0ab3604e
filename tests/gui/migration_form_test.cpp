// The migration window: a click says what it did, in the words the unattended
// run prints.
#include "gui/migration_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "foundation/hnx_stringutils.h"
#include "migration/migration_program.h"
#include "test_support.h"

namespace hnx {
namespace {

using test::TempDir;

// The test program's own main made the application.
QApplication& App() { return *static_cast<QApplication*>(QCoreApplication::instance()); }

// Clicks the button once and answers the line below it; an error box that
// the click opens is closed.
std::string Click(TForm1& form) {
  QTimer::singleShot(0, [] {
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  form.findChild<QPushButton*>("Button1")->click();
  EXPECT_FALSE(form.findChild<QPushButton*>("Button1")->isEnabled());
  return Utf8ToCp1252(form.findChild<QLabel*>("Result")->text().toStdString());
}

void PutOldFiles(const TempDir& dir) {
  for (const char* name : {"machines.xml", "convertschemes.xml", "fontsettings.xml", "crimpcontact.xml"})
    test::WriteFile(dir / name, test::ReadFile(test::DataPath(std::string("migration/") + name)));
}

TEST(MigrationWindow, AClickSaysWhatItDid) {
  App();
  migration::InitMigrationProgram();
  TempDir dir;
  PutOldFiles(dir);
  {
    TForm1 form(dir.str() + "/");
    const std::string said = Click(form);
    EXPECT_EQ(said.rfind("Alte Daten \xFC" "bernommen: machines 2, convertschemes 2", 0), 0u) << said;
  }
  {
    TForm1 again(dir.str() + "/");
    EXPECT_EQ(Click(again), migration::kAlreadyMigratedText);
  }
  // An old file that can not be read: the error, and nothing copied.
  TempDir broken;
  test::WriteFile(broken / "machines.xml", "<DATAPACKET");
  TForm1 failing(broken.str() + "/");
  const std::string said = Click(failing);
  EXPECT_NE(said.find("machines"), std::string::npos) << said;
  EXPECT_NE(said.find("Fehler"), std::string::npos) << said;
}

}  // namespace
}  // namespace hnx
