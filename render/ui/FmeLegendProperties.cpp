/*
 * Two settings frames that copy a live object's values into controls and write each edit straight
 * back. SetLegend or SetBar stores the pointer and fills the controls while FFilling is set. The
 * control signals run the same handlers during filling as for user edits, and the handlers return
 * early as long as the flag stands. Outside filling, a handler writes its one value to the object
 * and then calls Changed, which passes on to OnChange when that is set. The frames do not own the
 * objects, so a caller must set another pointer or nullptr before the object is freed.
 */
#include "render/ui/FmeLegendProperties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <cmath>

#include "core/SysUtils.h"
#include "core/ui/ColourBox.h"
#include "render/Legend.h"
#include "render/ValueBar.h"

namespace FmeLegendPropertiesFilling {
// Sets a flag for as long as the controls are being filled.
class TFilling {
 public:
  // The destructor clears the flag on each way out of the filling block, including an exception.
  // It sets False rather than the former value, so two fillings on one flag must not be nested.
  explicit TFilling(bool& AFlag) : FFlag(AFlag) { FFlag = true; }
  ~TFilling() { FFlag = false; }
  TFilling(const TFilling&) = delete;
  TFilling& operator=(const TFilling&) = delete;

 private:
  bool& FFlag;
};

// The range is set before the caller connects any signal, so a minimum of 1, which lifts the
// initial 0, triggers no handler.
QSpinBox* NewSpinBox(QWidget* Parent, int Min, int Max) {
  auto* box = new QSpinBox(Parent);
  box->setRange(Min, Max);
  box->setAlignment(Qt::AlignRight);
  return box;
}
}  // namespace FmeLegendPropertiesFilling

TFmeLegendProperties::TFmeLegendProperties(QWidget* Parent) : QWidget(Parent) {
  chkVisible = new QCheckBox(QStringLiteral("Visible"), this);
  lblColour = new QLabel(QStringLiteral("Colour"), this);
  clrbxColour = new TColourBox(this);
  lblTransparency = new QLabel(QStringLiteral("Transparency"), this);
  edtTransparency = FmeLegendPropertiesFilling::NewSpinBox(this, 0, 100);
  lblTransparencyPercent = new QLabel(QStringLiteral("%"), this);
  lblColour->setBuddy(clrbxColour);
  lblTransparency->setBuddy(edtTransparency);
  auto* layout = new QGridLayout(this);
  layout->addWidget(chkVisible, 0, 0, 1, 3);
  layout->addWidget(lblColour, 1, 0);
  layout->addWidget(clrbxColour, 1, 1, 1, 2);
  layout->addWidget(lblTransparency, 2, 0);
  layout->addWidget(edtTransparency, 2, 1);
  layout->addWidget(lblTransparencyPercent, 2, 2);
  layout->setColumnStretch(1, 1);
  connect(chkVisible, &QCheckBox::toggled, this, [this] { chkVisibleClick(); });
  // Choosing another entry emits both signals, and choosing the current entry again emits
  // activated alone. clrbxColourChange therefore compares colours first, so that one choice gives
  // one change.
  for (auto signal : {&QComboBox::currentIndexChanged, &QComboBox::activated})
    connect(clrbxColour, signal, this, [this] { clrbxColourChange(); });
  connect(edtTransparency, &QSpinBox::valueChanged, this, [this] { edtTransparencyChangeValue(); });
}

void TFmeLegendProperties::SetLegend(TLegend* Value) {
  FLegend = Value;
  // Without a legend the controls keep their last contents, and the handlers do nothing because
  // FLegend is null.
  if (!FLegend) return;
  FmeLegendPropertiesFilling::TFilling filling(FFilling);
  chkVisible->setChecked(FLegend->GetVisible());
  // Rounding matters because the stored float can lie just below the whole per cent: 0.29f times
  // 100 is about 28.999999, which a plain cast would show as 28. FFilling keeps the rounded figure
  // out of the legend, so 0.256 shows as 26 but stays 0.256 until the user edits it.
  edtTransparency->setValue(static_cast<int>(Round(static_cast<double>(FLegend->GetTransparency()) * 100)));
  clrbxColour->SetSelected(FLegend->GetColour());
}

void TFmeLegendProperties::Changed() {
  if (OnChange) OnChange();
}

void TFmeLegendProperties::chkVisibleClick() {
  if (FFilling || !FLegend) return;
  FLegend->SetVisible(chkVisible->isChecked());
  Changed();
}

void TFmeLegendProperties::clrbxColourChange() {
  if (FFilling || !FLegend || FLegend->GetColour() == clrbxColour->Selected()) return;
  FLegend->SetColour(clrbxColour->Selected());
  Changed();
}

// The per cent goes back as a fraction, so 35 becomes 0.35. By Qt's default a spin box reports
// while the user types: entering 25 first sets 0.02, then 0.25, with a Changed call for each.
void TFmeLegendProperties::edtTransparencyChangeValue() {
  if (FFilling || !FLegend) return;
  FLegend->SetTransparency(static_cast<float>(edtTransparency->value()) / 100.0f);
  Changed();
}

// ---------------------------------------------------------------------------

TFmeValueBarProperties::TFmeValueBarProperties(QWidget* Parent) : QWidget(Parent) {
  using FmeLegendPropertiesFilling::NewSpinBox;
  chkVisible = new QCheckBox(QStringLiteral("Visible"), this);
  lblLineColour = new QLabel(QStringLiteral("Line Colour"), this);
  clrbxLineColour = new TColourBox(this);
  lblLineWidth = new QLabel(QStringLiteral("Line Width"), this);
  edtLineWidth = NewSpinBox(this, 0, 15);
  lblHeight = new QLabel(QStringLiteral("Height"), this);
  edtHeight = NewSpinBox(this, 1, 10000);
  lblWidth = new QLabel(QStringLiteral("Width"), this);
  edtWidth = NewSpinBox(this, 1, 10000);
  lblLineColour->setBuddy(clrbxLineColour);
  lblLineWidth->setBuddy(edtLineWidth);
  lblHeight->setBuddy(edtHeight);
  lblWidth->setBuddy(edtWidth);
  auto* layout = new QGridLayout(this);
  layout->addWidget(chkVisible, 0, 0, 1, 2);
  layout->addWidget(lblLineColour, 1, 0);
  layout->addWidget(clrbxLineColour, 1, 1);
  layout->addWidget(lblLineWidth, 2, 0);
  layout->addWidget(edtLineWidth, 2, 1);
  layout->addWidget(lblHeight, 3, 0);
  layout->addWidget(edtHeight, 3, 1);
  layout->addWidget(lblWidth, 4, 0);
  layout->addWidget(edtWidth, 4, 1);
  layout->setColumnStretch(1, 1);
  connect(chkVisible, &QCheckBox::toggled, this, [this] { chkVisibleClick(); });
  for (auto signal : {&QComboBox::currentIndexChanged, &QComboBox::activated})
    connect(clrbxLineColour, signal, this, [this] { clrbxLineColourChange(); });
  connect(edtLineWidth, &QSpinBox::valueChanged, this, [this] { edtLineWidthChangeValue(); });
  connect(edtHeight, &QSpinBox::valueChanged, this, [this] { edtHeightChangeValue(); });
  connect(edtWidth, &QSpinBox::valueChanged, this, [this] { edtWidthChangeValue(); });
}

// The part is kept even when it has no bar; the controls are then left as they were. Values
// outside a box's range are clamped in the box only: a bar of width 0 shows 1, yet keeps 0 because
// the handlers are silent during filling.
void TFmeValueBarProperties::SetBar(TLegendValueBar* Value) {
  FBar = Value;
  TValueBar* bar = FBar ? FBar->ValueBar() : nullptr;
  if (!bar) return;
  FmeLegendPropertiesFilling::TFilling filling(FFilling);
  chkVisible->setChecked(FBar->GetVisible());
  edtHeight->setValue(bar->Height());
  edtWidth->setValue(bar->Width());
  clrbxLineColour->SetSelected(bar->Lines.Colour);
  edtLineWidth->setValue(bar->Lines.Width);
}

void TFmeValueBarProperties::Changed() {
  if (OnChange) OnChange();
}

// Visibility belongs to the legend part and not to its bar, so this handler needs only FBar.
void TFmeValueBarProperties::chkVisibleClick() {
  if (FFilling || !FBar) return;
  FBar->SetVisible(chkVisible->isChecked());
  Changed();
}

void TFmeValueBarProperties::clrbxLineColourChange() {
  // The bar is fetched anew on each change instead of being kept from SetBar, so the handler
  // follows whatever bar the part holds now, or none.
  TValueBar* bar = FBar ? FBar->ValueBar() : nullptr;
  if (FFilling || !bar || bar->Lines.Colour == clrbxLineColour->Selected()) return;
  bar->Lines.Colour = clrbxLineColour->Selected();
  Changed();
}

void TFmeValueBarProperties::edtLineWidthChangeValue() {
  TValueBar* bar = FBar ? FBar->ValueBar() : nullptr;
  if (FFilling || !bar) return;
  bar->Lines.Width = edtLineWidth->value();
  Changed();
}

void TFmeValueBarProperties::edtHeightChangeValue() {
  TValueBar* bar = FBar ? FBar->ValueBar() : nullptr;
  if (FFilling || !bar) return;
  bar->SetHeight(edtHeight->value());
  Changed();
}

void TFmeValueBarProperties::edtWidthChangeValue() {
  TValueBar* bar = FBar ? FBar->ValueBar() : nullptr;
  if (FFilling || !bar) return;
  bar->SetWidth(edtWidth->value());
  Changed();
}
