/*
 * Builds a two-tab version dialog and fills it for each showing. The first tab holds the program
 * icon, product name, version, a rule and the selectable data directory; the second holds the
 * read-only acknowledgements. The constructor only lays out the widgets and leaves their texts
 * empty. Fill must run before each showing to set the product texts, the data path and the
 * credits.
 */
#include "gui/dlg_about.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "conversion/window_rules.h"
#include "gui/gui_icons.h"
#include "gui/gui_support.h"
#include "platform/os_versioninfo.h"

namespace hnx {

TDlgAboutBox::TDlgAboutBox(QWidget* parent) : TDlgAbstract(parent) {
  setObjectName("DlgAboutBox");
  TrCaption("Version information");
  // The tab widget is parented to the details panel here, but the vertical layout built further
  // down is what places it.
  pcAbout = new QTabWidget(PanDetails());
  pcAbout->setObjectName("pcAbout");

  auto* version = new QWidget;
  imgProgramIcon = new QLabel(version);
  imgProgramIcon->setObjectName("imgProgramIcon");
  imgProgramIcon->setPixmap(ProgramIcon().pixmap(64, 64));
  imgProgramIcon->setFixedSize(64, 64);
  ProductName = new QLabel(version);
  ProductName->setObjectName("ProductName");
  QFont big = ProductName->font();
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  ProductName->setFont(big);
  Version = new QLabel(version);
  Version->setObjectName("Version");
  auto* dataLabel = new QLabel(version);
  TrText(dataLabel, "Data directory:");
  lblDataPath = new QLabel(version);
  lblDataPath->setObjectName("lblDataPath");
  lblDataPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblDataPath->setWordWrap(true);
  auto* rule = new QFrame(version);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);
  auto* vg = new QGridLayout(version);
  // The icon spans rows 0 and 1 so the name and version stack beside it. Rows 2 to 4 span both
  // columns, and row 5 stretches so spare height goes below the path instead of between the rows.
  vg->addWidget(imgProgramIcon, 0, 0, 2, 1, Qt::AlignTop);
  vg->addWidget(ProductName, 0, 1);
  vg->addWidget(Version, 1, 1);
  vg->addWidget(rule, 2, 0, 1, 2);
  vg->addWidget(dataLabel, 3, 0, 1, 2);
  vg->addWidget(lblDataPath, 4, 0, 1, 2);
  vg->setColumnStretch(1, 1);
  vg->setRowStretch(5, 1);
  // The tab is added without a title, then titled by its index, so the indexes 0 and 1 depend on
  // this order of addTab calls.
  pcAbout->addTab(version, QString());
  TrTab(pcAbout, 0, "Version information");

  mmoCredits = new QPlainTextEdit;
  mmoCredits->setObjectName("mmoCredits");
  mmoCredits->setReadOnly(true);
  mmoCredits->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  pcAbout->addTab(mmoCredits, QString());
  TrTab(pcAbout, 1, "Acknowledgements");

  auto* layout = new QVBoxLayout(PanDetails());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pcAbout);
  OKButton = AddButton("OKButton", "OK", mrOk);
  SetDefaultButton(OKButton);
  FormCreate();
  // Client area 632 × 364 with a fixed border.
  setFixedSize(632, 364);
}

void TDlgAboutBox::Fill(const std::string& dataDirectory) {
  Version->setText(ToQt(GetVersionString(viProductVersion)));
  ProductName->setText(ToQt(GetVersionString(viProductName)));
  // fromStdString reads the path as UTF-8, as the header requires, while the product texts go
  // through ToQt.
  lblDataPath->setText(QString::fromStdString(dataDirectory));
  mmoCredits->clear();
  // Windows line ends become single newline characters, so "a\r\nb" is stored as "a\nb".
  mmoCredits->setPlainText(ToQt(AcknowledgementsText()).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

}  // namespace hnx
