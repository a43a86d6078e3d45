/*
 * Asks for a file version and builds the answer from two lists, major and minor. The radio buttons
 * act only through these lists: a preset selects entries and locks them, while the user defined
 * choice unlocks them. DataFileVersion therefore never looks at the buttons, and a new preset only
 * has to set the lists.
 */
#include "views/DlgDataFileVersion.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/ui/DialogButtons.h"

TDlgDataFileVersion::TDlgDataFileVersion(QWidget* AOwner) : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("Data File Version"));
  auto* layout = new QVBoxLayout(this);
  auto* choice = new QGroupBox(this);
  auto* choices = new QVBoxLayout(choice);
  // The four buttons share the group box as parent, which is what makes Qt treat them as
  // exclusive.
  rbVersion005 = new QRadioButton(QStringLiteral("<= Version 1.2.3.005"), choice);
  rbVersion255 = new QRadioButton(QStringLiteral("<= Version 1.2.3.255"), choice);
  rbVersion256 = new QRadioButton(QStringLiteral(">= Version 1.2.3.256"), choice);
  rbUserDefined = new QRadioButton(QStringLiteral("User Defined Data File Version"), choice);
  for (QRadioButton* b : {rbVersion005, rbVersion255, rbVersion256, rbUserDefined}) choices->addWidget(b);
  layout->addWidget(choice);

  // The version to write beside the program's own.
  auto* versions = new QGridLayout;
  versions->addWidget(new QLabel(QStringLiteral("Data File Major Version"), this), 0, 0);
  cbxMajorVersion = new QComboBox(this);
  cbxMajorVersion->addItem(QStringLiteral("1"));
  cbxMajorVersion->setToolTip(QStringLiteral("Data File Major Version"));
  versions->addWidget(cbxMajorVersion, 0, 1);
  versions->addWidget(new QLabel(QStringLiteral("Data File Minor Version"), this), 1, 0);
  cbxMinorVersion = new QComboBox(this);
  // Preset looks its number up by text, so each preset's minor version must be in this list. A
  // missing one would leave the list without a selection, and the minor would read as -1.
  cbxMinorVersion->addItems({QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"),
                             QStringLiteral("18")});
  cbxMinorVersion->setToolTip(QStringLiteral("Data File Minor Version"));
  versions->addWidget(cbxMinorVersion, 1, 1);
  auto* native = new QGroupBox(QStringLiteral("Native Data File Version"), this);
  auto* nativeLayout = new QGridLayout(native);
  nativeLayout->addWidget(new QLabel(QStringLiteral("Major Version:"), native), 0, 0);
  lblNativeMajor = new QLabel(native);
  nativeLayout->addWidget(lblNativeMajor, 0, 1);
  nativeLayout->addWidget(new QLabel(QStringLiteral("Minor Version:"), native), 1, 0);
  lblNativeMinor = new QLabel(native);
  nativeLayout->addWidget(lblNativeMinor, 1, 1);
  versions->addWidget(native, 0, 2, 2, 1);
  layout->addLayout(versions);

  AddOkCancelRow(this, layout, QStringLiteral("Ok"), btnOk, btnCancel);

  // The three presets answer 1.8, 1.9 and 1.10 in turn.
  connect(rbVersion005, &QRadioButton::clicked, this, [this] { Preset(8); });
  connect(rbVersion255, &QRadioButton::clicked, this, [this] { Preset(9); });
  connect(rbVersion256, &QRadioButton::clicked, this, [this] { Preset(10); });
  // Only unlocks the lists; they keep the last preset's entries as the starting point.
  connect(rbUserDefined, &QRadioButton::clicked, this, [this] {
    cbxMajorVersion->setEnabled(true);
    cbxMinorVersion->setEnabled(true);
  });
  lblNativeMajor->setText(QString::number(TFileVersion::CurrentMajor));
  lblNativeMinor->setText(QString::number(TFileVersion::CurrentMinor));
  rbVersion256->setChecked(true);
  rbVersion256->setFocus();
  // setChecked does not emit clicked, so the checked preset has to be applied by hand.
  Preset(10);
}

void TDlgDataFileVersion::Preset(int Minor) {
  cbxMajorVersion->setCurrentIndex(0);
  cbxMinorVersion->setCurrentIndex(cbxMinorVersion->findText(QString::number(Minor)));
  cbxMajorVersion->setEnabled(false);
  cbxMinorVersion->setEnabled(false);
}

TFileVersion TDlgDataFileVersion::DataFileVersion() const {
  bool majorOk = false, minorOk = false;
  const int major = cbxMajorVersion->currentText().toInt(&majorOk);
  const int minor = cbxMinorVersion->currentText().toInt(&minorOk);
  // An empty list text fails to convert, and the flag turns that into -1 where toInt alone would
  // give 0.
  return TFileVersion::Create(majorOk ? major : -1, minorOk ? minor : -1);
}

TFileVersion TDlgDataFileVersion::Execute(QWidget* AOwner) {
  TDlgDataFileVersion dialog(AOwner);
  // Closing the window also counts as a rejection and gives -1.-1, which the caller must test for
  // before writing.
  if (dialog.exec() != QDialog::Accepted) return TFileVersion::Create(-1, -1);
  return dialog.DataFileVersion();
}
