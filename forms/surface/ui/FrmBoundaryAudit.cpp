/*
 * Lets the user set a length limit and an angle limit, each with a check box that switches it on,
 * and writes them into an audit record owned by the caller. The constructor loads the last entries
 * from the settings file and the destructor saves them, so they survive a Cancel too. The audit
 * record is touched just on OK: accept checks the ticked entries first, then calls SetData, then
 * closes. Angles are in degrees in the box and the file but in radians in the record.
 */
#include "forms/surface/ui/FrmBoundaryAudit.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "core/Platform.h"
#include "core/VeskIniFile.h"
#include "core/ui/DialogButtons.h"
#include "core/ui/NumberBox.h"
#include "surface/BoundaryAuditData.h"

namespace {

const QString kAuditSection = QStringLiteral("General");

}  // namespace

TFrmBoundaryAudit::TFrmBoundaryAudit(TBoundaryAuditData* AAuditData, QWidget* AOwner)
    : QDialog(AOwner), FAuditData(AAuditData) {
  setWindowTitle(QStringLiteral("Boundary Audit Data"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  chkLength = new QCheckBox(QStringLiteral("Maximum boundary length"), this);
  lblLength = new QLabel(QStringLiteral("Maximum Boundary Length"), this);
  edtLength = new TNumberBox(this);
  edtLength->SetDecimals(1);
  chkAngle = new QCheckBox(QStringLiteral("Minimum Angle"), this);
  lblAngle = new QLabel(QStringLiteral("Minimum Angle"), this);
  edtAngle = new TNumberBox(this);
  edtAngle->SetDecimals(1);
  lblLength->setBuddy(edtLength);
  lblAngle->setBuddy(edtAngle);
  grid->addWidget(chkLength, 0, 0, 1, 2);
  grid->addWidget(lblLength, 1, 0);
  grid->addWidget(edtLength, 1, 1);
  grid->addWidget(chkAngle, 2, 0, 1, 2);
  grid->addWidget(lblAngle, 3, 0);
  grid->addWidget(edtAngle, 3, 1);
  layout->addLayout(grid);
  AddOkCancelRow(this, layout, QStringLiteral("Ok"), btnOk, btnCancel);
  connect(chkLength, &QCheckBox::toggled, this, [this] { UpdateControls(); });
  connect(chkAngle, &QCheckBox::toggled, this, [this] { UpdateControls(); });

  TVeskIniFile ini(IniFileName());
  chkLength->setChecked(ini.ReadBool(kAuditSection, QStringLiteral("AuditLength"), true));
  edtLength->SetValue(ini.ReadFloat(kAuditSection, QStringLiteral("Length"), 10, MinLengthLimit, MaxLengthLimit));
  chkAngle->setChecked(ini.ReadBool(kAuditSection, QStringLiteral("AuditAngle"), true));
  edtAngle->SetValue(ini.ReadFloat(kAuditSection, QStringLiteral("Angle"), 15));
  // Needed besides the connections above: toggled fires on a change of state, so a box that starts
  // unticked and is read as unticked emits nothing, and its fields would stay enabled.
  UpdateControls();
}

// The child controls still exist while this body runs, so their entries can be read. A box whose
// value is NaN is skipped, which leaves the number stored earlier in place. The catch matters
// because an exception that leaves a destructor ends the program.
TFrmBoundaryAudit::~TFrmBoundaryAudit() {
  // A settings folder that cannot be written loses the entries, not the form.
  try {
    TVeskIniFile ini(IniFileName());
    ini.WriteBool(kAuditSection, QStringLiteral("AuditLength"), chkLength->isChecked());
    if (!std::isnan(edtLength->Value())) ini.WriteFloat(kAuditSection, QStringLiteral("Length"), edtLength->Value());
    ini.WriteBool(kAuditSection, QStringLiteral("AuditAngle"), chkAngle->isChecked());
    if (!std::isnan(edtAngle->Value())) ini.WriteFloat(kAuditSection, QStringLiteral("Angle"), edtAngle->Value());
  } catch (const std::exception&) {
  }
}

bool TFrmBoundaryAudit::Execute(TBoundaryAuditData& AuditData, QWidget* AOwner) {
  // The form is destroyed on return, so its entries are already saved when the caller sees the
  // result.
  TFrmBoundaryAudit form(&AuditData, AOwner ? AOwner : QApplication::activeWindow());
  return form.exec() == QDialog::Accepted;
}

void TFrmBoundaryAudit::UpdateControls() {
  lblLength->setEnabled(chkLength->isChecked());
  edtLength->setEnabled(chkLength->isChecked());
  lblAngle->setEnabled(chkAngle->isChecked());
  edtAngle->setEnabled(chkAngle->isChecked());
}

double TFrmBoundaryAudit::MaxLength() const { return edtLength->Value(); }

// Degrees to radians: 15 in the box gives about 0.2618.
double TFrmBoundaryAudit::MinAngle() const { return edtAngle->Value() * std::numbers::pi / 180; }

bool TFrmBoundaryAudit::SetMaxLength() const { return chkLength->isChecked(); }

bool TFrmBoundaryAudit::SetMinAngle() const { return chkAngle->isChecked(); }

void TFrmBoundaryAudit::SetData() {
  FAuditData->SetAuditMaxAngle(SetMinAngle());
  FAuditData->MinAngle = MinAngle();
  FAuditData->SetAuditMinLength(SetMaxLength());
  FAuditData->MinLength = MaxLength();
}

void TFrmBoundaryAudit::accept() {
  if (chkLength->isChecked()) {
    const double length = edtLength->Value();
    // Written as a negated range test so that NaN is refused too, since comparisons with NaN are
    // false. 0.05 is refused, while 0.1 itself passes.
    if (!(length >= MinLengthLimit && length <= MaxLengthLimit)) {
      ShowError(QStringLiteral("The maximum boundary length must lie between 0.1 and 1E30."));
      edtLength->setFocus();
      edtLength->selectAll();
      return;
    }
  }
  // An unticked limit is not checked, so a bad entry in a disabled box cannot block OK.
  if (chkAngle->isChecked() && !VerifyNumberBox(*edtAngle)) return;
  // Comes after both checks, so a refused OK leaves the caller's record as it was.
  SetData();
  QDialog::accept();
}
