/*
 * Edits the parameters of a friction law in place, writing to the law as the user types.
 * SetFriction takes the law and shows it through GetData; from then on each text change runs
 * StoreManning or StoreBingham. These test the law's actual class, so a box that does not apply to
 * it changes nothing. FLoading separates filling the boxes from typing in them.
 */
#include "flow/ui/FmeSWFriction.h"

#include <QGridLayout>
#include <QLabel>
#include <algorithm>
#include <cmath>

#include "core/ui/NumberBox.h"

namespace {

constexpr double ManningLow = 0.0001, ManningHigh = 1.5;
constexpr double DensityHigh = 5000, ViscosityHigh = 1.0e7, YieldStressHigh = 1.0e7;

}  // namespace

TFmeSWFriction::TFmeSWFriction(QWidget* Parent) : QWidget(Parent) {
  auto* layout = new QGridLayout(this);
  auto row = [this, layout](int Row, const QString& Caption, const QString& Unit, const QString& Format, int Decimals,
                            QLabel*& Label, TNumberBox*& Box, QLabel** UnitLabel) {
    Label = new QLabel(Caption, this);
    Box = new TNumberBox(this);
    Box->setAlignment(Qt::AlignRight);
    Box->SetDecimals(Decimals);
    Box->SetDisplayFormat(Format);
    Label->setBuddy(Box);
    layout->addWidget(Label, Row, 0);
    layout->addWidget(Box, Row, 1);
    // Manning's n has no unit, so its row passes nullptr and leaves the third column empty.
    if (UnitLabel) {
      *UnitLabel = new QLabel(Unit, this);
      layout->addWidget(*UnitLabel, Row, 2);
    }
  };
  row(0, QStringLiteral("Manning's n"), QString(), QStringLiteral("#,##0.00##"), 4, lblManning, edtManning, nullptr);
  row(1, QStringLiteral("Density"), QStringLiteral("kg/m³"), QStringLiteral("#,##0.##"), 2, lblDensity, edtDensity,
      &lblDensityUnit);
  edtDensity->setMaxLength(10);
  row(2, QStringLiteral("Dynamic Viscosity"), QStringLiteral("Pa⋅s"), QStringLiteral("#,##0.0###########"), 12,
      lblViscosity, edtViscosity, &lblViscosityUnit);
  row(3, QStringLiteral("Yield Stress"), QStringLiteral("Pa"), QStringLiteral("#,##0.##"), 2, lblYieldStress,
      edtYieldStress, &lblYieldStressUnit);
  layout->setRowStretch(4, 1);
  connect(edtManning, &QLineEdit::textChanged, this, [this] { StoreManning(); });
  for (TNumberBox* box : {edtDensity, edtViscosity, edtYieldStress})
    connect(box, &QLineEdit::textChanged, this, [this] { StoreBingham(); });
  SetFriction(nullptr);
}

void TFmeSWFriction::SetFriction(const ISf2DPtr& Value) {
  FFriction = Value;
  // Only the Bingham rows are switched; the Manning row stays visible for every law.
  const bool bingham = dynamic_cast<TSf2DBingham*>(Value.get()) != nullptr;
  for (QWidget* w : std::initializer_list<QWidget*>{lblDensity, edtDensity, lblDensityUnit, lblViscosity, edtViscosity,
                                                    lblViscosityUnit, lblYieldStress, edtYieldStress,
                                                    lblYieldStressUnit})
    w->setVisible(bingham);
  GetData();
}

void TFmeSWFriction::GetData() {
  // textChanged also fires when code sets a box. Without the flag, setting the viscosity would run
  // StoreBingham, which would write the density and yield stress still shown from the previous law
  // into the new one.
  FLoading = true;
  if (auto* manning = dynamic_cast<TSf2DManning*>(FFriction.get())) edtManning->SetValue(manning->n);
  if (auto* bingham = dynamic_cast<TSf2DBingham*>(FFriction.get())) {
    edtViscosity->SetValue(bingham->mu);
    edtDensity->SetValue(bingham->rho);
    edtYieldStress->SetValue(bingham->Ty);
  }
  FLoading = false;
}

// Limits the stored number, not the text: an n of 2 is stored as 1.5 and 0 as 0.0001, while the
// box keeps what was typed. NaN is passed on so that the callers can skip it.
double TFmeSWFriction::Bounded(const TNumberBox& Box, double Low, double High) {
  const double value = Box.Value();
  return std::isnan(value) ? value : std::clamp(value, Low, High);
}

void TFmeSWFriction::StoreManning() {
  if (FLoading) return;
  const double n = Bounded(*edtManning, ManningLow, ManningHigh);
  if (auto* manning = dynamic_cast<TSf2DManning*>(FFriction.get()); manning && !std::isnan(n)) manning->n = float(n);
}

void TFmeSWFriction::StoreBingham() {
  if (FLoading) return;
  auto* bingham = dynamic_cast<TSf2DBingham*>(FFriction.get());
  if (!bingham) return;
  const double rho = Bounded(*edtDensity, 0, DensityHigh);
  const double mu = Bounded(*edtViscosity, 0, ViscosityHigh);
  const double ty = Bounded(*edtYieldStress, 0, YieldStressHigh);
  // Each parameter is tested by itself, so one unreadable box keeps its old value without holding
  // back the others.
  if (!std::isnan(rho)) bingham->rho = float(rho);
  if (!std::isnan(mu)) bingham->mu = float(mu);
  if (!std::isnan(ty)) bingham->Ty = float(ty);
}

// Both may be called whatever the law is, and without a law neither does anything.
void TFmeSWFriction::SetData() {
  StoreManning();
  StoreBingham();
}
