/*
 * Edits a run control through a type box and one number box whose caption, format and meaning
 * follow the type. SetRunControl and cbxControlTypeChange both replace the held control and end in
 * ShowValue, which sets up the number box. Typing changes only the box. The caller is expected to
 * call VerifyData and then SetDataValues to bring the number into the control, and to fetch it
 * with RunControl, since a change of type replaces the object.
 */
#include "flow/ui/FmeRunControl.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Platform.h"
#include "core/ui/NumberBox.h"

TFmeRunControl::TFmeRunControl(QWidget* Parent) : QWidget(Parent) {
  lblControlType = new QLabel(QStringLiteral("Control Type"), this);
  lblControlType->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  cbxControlType = new QComboBox(this);
  // The item index is the control type; a location control is not offered.
  cbxControlType->addItems({QStringLiteral("Maximum Time"), QStringLiteral("Maximum Iterations"),
                            QStringLiteral("Maximum Change"), QStringLiteral("Model Extent")});
  cbxControlType->setCurrentIndex(0);
  lblValue = new QLabel(QStringLiteral("Control Value"), this);
  lblValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  edtValue = new TNumberBox(this);
  edtValue->SetDisplayFormat(QStringLiteral("0.00"));
  lblControlType->setBuddy(cbxControlType);
  lblValue->setBuddy(edtValue);

  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(lblControlType, 0, 0);
  layout->addWidget(cbxControlType, 0, 1);
  layout->addWidget(lblValue, 1, 0);
  layout->addWidget(edtValue, 1, 1);
  layout->setColumnStretch(1, 1);

  // Connected after the first selection, so construction creates no control and FRunControl stays
  // empty until one is set or a type is picked.
  connect(cbxControlType, &QComboBox::currentIndexChanged, this, [this] { cbxControlTypeChange(); });
}

void TFmeRunControl::Initialise(const INMRunControlPtr& RC, INumericalMethodDynamic* NM) {
  // Stored first, because ShowValue reads the current time or iteration from it.
  NumericalMethod = NM;
  SetRunControl(RC);
}

void TFmeRunControl::SetRunControl(const INMRunControlPtr& Value) {
  FRunControl = Value;
  {
    // Without the blocker, selecting the type would run cbxControlTypeChange and replace the given
    // control with a new one holding default values.
    const QSignalBlocker blocker(cbxControlType);
    // No control, or a type beyond the listed ones, leaves the box without a selection; the
    // control itself is still kept.
    cbxControlType->setCurrentIndex(Value && Value->ControlType() < cbxControlType->count() ? Value->ControlType()
                                                                                           : -1);
  }
  ShowValue();
}

void TFmeRunControl::cbxControlTypeChange() {
  const int type = cbxControlType->currentIndex();
  if (type < 0) return;
  FRunControl = TNMRunControl::GetRunControl(type, NumericalMethod);
  ShowValue();
}

void TFmeRunControl::ShowValue() {
  const int type = FRunControl ? FRunControl->ControlType() : -1;
  const bool shown = type == TNMRunControl::ctMaxTime || type == TNMRunControl::ctIterationMax ||
                     type == TNMRunControl::ctMaxChange;
  // Model Extent has no number to enter, so caption and box are hidden for it, as they are without
  // a control.
  lblValue->setVisible(shown);
  edtValue->setVisible(shown);
  // A run stopped by its time or iteration count shows where it stands, so
  // the user enters a larger value to go on.
  if (auto* time = dynamic_cast<TNMRunControlMaxTime*>(FRunControl.get())) {
    lblValue->setText(QStringLiteral("Time"));
    edtValue->SetDisplayFormat(QStringLiteral("#,##0.00"));
    const double now = NumericalMethod ? NumericalMethod->GetTime() : 0.0;
    // With a limit of 60 and the model at 75 the box shows 75; at 20 it shows 60. The control
    // keeps its 60 until SetDataValues.
    edtValue->SetValue(std::max(now, static_cast<double>(time->Time)));
  } else if (auto* iterations = dynamic_cast<TNMRunControlIterationMax*>(FRunControl.get())) {
    lblValue->setText(QStringLiteral("Iterations"));
    edtValue->SetDisplayFormat(QStringLiteral("0"));
    const int now = NumericalMethod ? NumericalMethod->GetIteration() : 0;
    edtValue->SetValue(std::max(now, iterations->IterationMax));
  } else if (auto* change = dynamic_cast<TNMRunControlMaxChange*>(FRunControl.get())) {
    lblValue->setText(QStringLiteral("Delta"));
    edtValue->SetDisplayFormat(QStringLiteral("0.00E+00"));
    edtValue->SetValue(change->Delta);
  }
}

bool TFmeRunControl::VerifyData() {
  const int type = FRunControl ? FRunControl->ControlType() : -1;
  const double value = edtValue->Value();
  // Rejects NaN and infinity as well as negative numbers. The upper bounds below match the types
  // SetDataValues converts to, float or 32-bit integer. An iteration count of 2.5 is refused, and
  // types without a number box pass untested.
  const bool number = std::isfinite(value) && value >= 0;
  QString message;
  if (type == TNMRunControl::ctMaxTime && !(number && value <= std::numeric_limits<float>::max()))
    message = QStringLiteral("Please enter a time of at least 0.");
  else if (type == TNMRunControl::ctIterationMax &&
           !(number && value == std::floor(value) && value <= std::numeric_limits<int32_t>::max()))
    message = QStringLiteral("Please enter a whole number of iterations of at least 0.");
  else if (type == TNMRunControl::ctMaxChange && !(number && value <= std::numeric_limits<float>::max()))
    message = QStringLiteral("Please enter a change of at least 0.");
  if (message.isEmpty()) return true;
  ShowError(message);
  edtValue->setFocus();
  return false;
}

// Time and change are converted without a check, so VerifyData should have accepted the box first.
void TFmeRunControl::SetDataValues() {
  if (auto* time = dynamic_cast<TNMRunControlMaxTime*>(FRunControl.get())) {
    time->Time = static_cast<float>(edtValue->Value());
  } else if (auto* iterations = dynamic_cast<TNMRunControlIterationMax*>(FRunControl.get())) {
    const double value = edtValue->Value();
    // A count that is not finite leaves the control as it was. Others are rounded and held in
    // range before the cast, which is undefined for a double outside int32_t: 12.4 becomes 12 and
    // -3 becomes 0.
    if (std::isfinite(value))
      iterations->IterationMax = static_cast<int32_t>(
          std::clamp(std::nearbyint(value), 0.0, static_cast<double>(std::numeric_limits<int32_t>::max())));
  } else if (auto* change = dynamic_cast<TNMRunControlMaxChange*>(FRunControl.get())) {
    change->Delta = static_cast<float>(edtValue->Value());
  }
}
