/*
 * Edits arrows in two stages: the controls are filled from the arrows or the shared defaults, and
 * nothing is written back until SetData is called. In between, the handlers only note which
 * control the user changed, and GettingData keeps them quiet while the code itself does the
 * filling. SetDefaultData must come before the filling, because the mode decides the source.
 */
#include "render/ui/FmeAxesArrow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

#include "core/ui/ColourBox.h"
#include "render/AxesArrow.h"

namespace {
// Sets a flag for as long as the controls are being filled.
class TFmeAxesArrowFilling {
 public:
  explicit TFmeAxesArrowFilling(bool& AFlag) : FFlag(AFlag) { FFlag = true; }
  // Clears the flag on every way out of the scope. It sets false rather than the earlier value, so
  // two of these must not be nested on one flag.
  ~TFmeAxesArrowFilling() { FFlag = false; }
  TFmeAxesArrowFilling(const TFmeAxesArrowFilling&) = delete;
  TFmeAxesArrowFilling& operator=(const TFmeAxesArrowFilling&) = delete;

 private:
  bool& FFlag;
};
}  // namespace

TFmeAxesArrow::TFmeAxesArrow(QWidget* Parent) : QWidget(Parent) {
  auto* layout = new QGridLayout(this);
  chkVisible = new QCheckBox(QStringLiteral("Visible"), this);
  lblColour = new QLabel(QStringLiteral("Colour"), this);
  clrColour = new TColourBox(this);
  lblColour->setBuddy(clrColour);
  layout->addWidget(chkVisible, 0, 0, 1, 2);
  layout->addWidget(lblColour, 1, 0);
  layout->addWidget(clrColour, 1, 1);
  layout->setColumnStretch(1, 1);
  layout->setRowStretch(2, 1);
  connect(chkVisible, &QCheckBox::toggled, this, [this] { chkVisibleClick(); });
  connect(clrColour, &QComboBox::currentIndexChanged, this, [this] { clrColourChange(); });
}

// Default mode takes precedence over Arrow. Outside it, a nullptr leaves the controls as they are.
void TFmeAxesArrow::GetData(TAxesArrow* Arrow) {
  TFmeAxesArrowFilling filling(GettingData);
  if (FDefaultData) {
    chkVisible->setChecked(TAxesArrowParams::DefaultVisible);
    clrColour->SetSelected(TAxesArrowParams::DefaultColour);
  } else if (Arrow) {
    chkVisible->setChecked(Arrow->Visible());
    clrColour->SetSelected(Arrow->Colour());
  }
}

void TFmeAxesArrow::SetArrows(TAxesArrow* Value) {
  GetData(Value);
  // Kept in default mode too, although the controls then show the defaults; SetData can still
  // write to these arrows. The frame does not own them.
  FArrows = Value;
}

void TFmeAxesArrow::Reset() {
  TFmeAxesArrowFilling filling(GettingData);
  if (FArrows) {
    FArrows->Reset();
    // Read back from the arrows, so the controls show what the reset really produced.
    chkVisible->setChecked(FArrows->Visible());
    clrColour->SetSelected(FArrows->Colour());
  } else {
    TAxesArrowParams::Reset();
  }
}

void TFmeAxesArrow::SetData() {
  if (FDefaultData) {
    TAxesArrowParams::DefaultVisible = chkVisible->isChecked();
    TAxesArrowParams::DefaultColour = clrColour->Selected();
  }
  if (!FArrows) return;
  // If the user changed only the visibility, the colour of the arrows is left alone, even where
  // the box shows another one, as it may in default mode.
  if (VisibleChanged) FArrows->SetVisible(chkVisible->isChecked());
  if (ColourChanged) FArrows->SetColour(clrColour->Selected());
}

void TFmeAxesArrow::chkVisibleClick() {
  if (!GettingData) VisibleChanged = true;
}

void TFmeAxesArrow::clrColourChange() {
  if (!GettingData) ColourChanged = true;
}
