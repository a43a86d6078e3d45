// The run-control frame: the control type and its value. It edits the
// control it is given (not a copy); a change of type makes a new control of
// that type. Also the Run Control page of the flow settings.
#pragma once

#include <QWidget>

#include "flow/NMRunControl.h"

class QComboBox;
class QLabel;
class TNumberBox;

class TFmeRunControl : public QWidget {
 public:
  explicit TFmeRunControl(QWidget* Parent = nullptr);

  // NumericalMethod := NM, then RunControl := RC.
  void Initialise(const INMRunControlPtr& RC, INumericalMethodDynamic* NM);
  const INMRunControlPtr& RunControl() const { return FRunControl; }
  // Keeps the control, selects its type and shows its value.
  void SetRunControl(const INMRunControlPtr& Value);
  // A new control of the chosen type, with its default value.
  void cbxControlTypeChange();
  // The value box holds a value the control can take (a number of at least
  // 0; a whole number for iterations); otherwise says so and answers False.
  bool VerifyData();
  // Copies the value box into the control.
  void SetDataValues();

  QLabel* lblControlType;
  QComboBox* cbxControlType;
  QLabel* lblValue;
  TNumberBox* edtValue;
  INumericalMethodDynamic* NumericalMethod = nullptr;

 private:
  void ShowValue();

  INMRunControlPtr FRunControl;
};
