/*
 * Converts between latitude/longitude and grid coordinates in two small windows built on one base.
 * The base constructor tries to create the converter and keeps either it or the reason for its
 * failure, so a window opens in both cases. Each calculation first asks HaveUTM, then sets the
 * zone from the spin box, converts and writes the result labels. Angles are degrees on screen and
 * radians in the converter.
 */
#include "forms/surface/FrmUTM.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/Exceptions.h"
#include "core/Platform.h"
#include "core/SysUtils.h"
#include "core/ui/NumberBox.h"
#include "exchange/MapProjectionData.h"
#include "exchange/UTM.h"

namespace {

TNumberBox* UTMNumberBox(QWidget* Parent) {
  auto* box = new TNumberBox(Parent);
  box->SetDecimals(3);
  box->SetValue(0);
  return box;
}

}  // namespace

// The window deletes itself when closed, so it must be created with new and not on the stack.
TFrmUTMBase::TFrmUTMBase(QWidget* AOwner, TProjectionData* AProjectionData)
    : QDialog(AOwner, Qt::Tool | Qt::WindowStaysOnTopHint), ProjectionData(AProjectionData) {
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  // A failure to set up the converter is kept as text instead of leaving the constructor; HaveUTM
  // reports it at the first calculation.
  try {
    if (ProjectionData) FUTM = std::make_unique<TUTM>(nullptr, ProjectionData->ProjectionParams());
    else FUTMError = QStringLiteral("No map projection is set.");
  } catch (const EVesk& E) {
    FUTMError = E.Message();
  }
  edtZone = new QSpinBox(this);
  // The range is set before the value because a spin box starts with 0 to 99 and would turn a zone
  // of -33 into 0.
  edtZone->setRange(-60, 60);
  edtZone->setValue(ProjectionData ? ProjectionData->Zone : 1);
  btnCalculate = new QPushButton(QStringLiteral("Calculate"), this);
  // The virtual call happens at the click, when the derived window and its boxes are complete.
  connect(btnCalculate, &QPushButton::clicked, this, [this] { btnCalculateClick(); });
}

// Defined here because the header only declares TUTM, and unique_ptr needs the full type to delete
// it.
TFrmUTMBase::~TFrmUTMBase() = default;

bool TFrmUTMBase::HaveUTM() {
  if (FUTM) return true;
  // The fallback text covers an exception that carried no message.
  ShowError(FUTMError.isEmpty() ? QStringLiteral("No map projection is set.") : FUTMError);
  return false;
}

namespace {

// Input group over the output group, "Calculate" at the foot.
void LayOut(QDialog* Form, const QList<QPair<QString, QWidget*>>& Inputs, const QList<QPair<QString, QLabel*>>& Outputs,
            QPushButton* Calculate) {
  // Giving the form as parent installs this as its layout. Adding the rows moves the boxes and
  // labels from the form into their group boxes.
  auto* layout = new QVBoxLayout(Form);
  auto* input = new QGroupBox(QStringLiteral("Input"), Form);
  auto* inputForm = new QFormLayout(input);
  for (const auto& [caption, box] : Inputs) inputForm->addRow(caption, box);
  layout->addWidget(input);
  auto* output = new QGroupBox(QStringLiteral("Output"), Form);
  auto* outputForm = new QFormLayout(output);
  for (const auto& [caption, label] : Outputs) {
    // The outputs read 0 until the first calculation, and their text can be selected for copying.
    label->setText(QStringLiteral("0"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumWidth(140);
    outputForm->addRow(caption, label);
  }
  layout->addWidget(output);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(Calculate);
  layout->addLayout(row);
}

}  // namespace

TFrmUTMCoOrd::TFrmUTMCoOrd(QWidget* AOwner, TProjectionData* AProjectionData) : TFrmUTMBase(AOwner, AProjectionData) {
  setWindowTitle(QStringLiteral("UTM Coordinate"));
  edtLongitude = UTMNumberBox(this);
  edtLattitude = UTMNumberBox(this);
  lblXCoOrdValue = new QLabel(this);
  lblYCoOrdValue = new QLabel(this);
  LayOut(this,
         {{QStringLiteral("Zone"), edtZone},
          {QStringLiteral("Longitude"), edtLongitude},
          {QStringLiteral("Lattitude"), edtLattitude}},
         {{QStringLiteral("X"), lblXCoOrdValue}, {QStringLiteral("Y"), lblYCoOrdValue}}, btnCalculate);
}

void TFrmUTMCoOrd::btnCalculateClick() {
  if (!HaveUTM()) return;
  // Set at each click, since the zone may have been changed since the last one.
  UTM()->SetZone(edtZone->value());
  // Latitude goes first, although the window lists longitude first. Both are turned into radians:
  // 45 degrees becomes about 0.7854.
  const TCoOrd c = UTM()->GetCoOrd({edtLattitude->Value() * DegToRad, edtLongitude->Value() * DegToRad});
  lblXCoOrdValue->setText(FormatFloat(QStringLiteral("#,##0.000"), c.x));
  lblYCoOrdValue->setText(FormatFloat(QStringLiteral("#,##0.000"), c.y));
}

TFrmUTMLatLong::TFrmUTMLatLong(QWidget* AOwner, TProjectionData* AProjectionData)
    : TFrmUTMBase(AOwner, AProjectionData) {
  setWindowTitle(QStringLiteral("Get Lattitude/Longitude"));
  edtXCoOrd = UTMNumberBox(this);
  edtYCoOrd = UTMNumberBox(this);
  lblLongitudeValue = new QLabel(this);
  lblLattitudeValue = new QLabel(this);
  LayOut(this,
         {{QStringLiteral("Zone"), edtZone}, {QStringLiteral("X"), edtXCoOrd}, {QStringLiteral("Y"), edtYCoOrd}},
         {{QStringLiteral("Longitude"), lblLongitudeValue}, {QStringLiteral("Lattitude"), lblLattitudeValue}},
         btnCalculate);
}

void TFrmUTMLatLong::btnCalculateClick() {
  if (!HaveUTM()) return;
  UTM()->SetZone(edtZone->value());
  // The conversion needs only x and y, so z is passed as 0. The angles come back in radians and
  // are shown in degrees.
  const TMapLatLong ll = UTM()->GetLatLong(TCoOrd(edtXCoOrd->Value(), edtYCoOrd->Value(), 0));
  lblLongitudeValue->setText(FormatFloat(QStringLiteral("#,##0.0000"), ll.Long * RadToDeg));
  lblLattitudeValue->setText(FormatFloat(QStringLiteral("#,##0.0000"), ll.Lat * RadToDeg));
}
