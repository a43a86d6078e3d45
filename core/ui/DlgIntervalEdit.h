// "Shading": edits one interval shading in place. Each committed elevation
// and each colour choice goes straight into the shading and redraws the
// views through the invalidate-view callback; there is no Cancel. Enter or
// Tab commit the elevation being typed (Enter then keeps the dialog open),
// Escape puts the shading's value back into it.
#pragma once

#include <QDialog>
#include <functional>

#include "core/IntervalShading.h"

class QLabel;
class QPushButton;
class TColourBox;
class TNumberBox;

class TDlgIntervalEdit : public QDialog {
 public:
  static constexpr int HelpContext = 126;
  // No help viewer is installed: Help closes the dialog with this result.
  static constexpr int HelpResult = 9;

  // The elevation button is offered only with AZRange, the data range of
  // value AValueIndex. The shading is not owned.
  TDlgIntervalEdit(QWidget* AOwner, int AValueIndex, const QString& Descriptor, TZRange AZRange,
                   TIntervalShading* AIntervalData, std::function<void()> AInvalidateView);

  std::function<void()> OnInvalidateView;

  // OK stores the elevations only when both boxes hold numbers; otherwise an
  // error is shown and the faulty box takes the focus.
  bool VerifyData();

  QLabel* lblValueMin;
  QLabel* lblColourMin;
  QLabel* lblValueMax;
  QLabel* lblColourMax;
  TNumberBox* edtStartElev;
  TNumberBox* edtEndElev;
  TColourBox* colbxStartCol;
  TColourBox* colbxEndCol;
  QPushButton* btnOk;
  QPushButton* btnHelp;
  QPushButton* btnElev;

  TIntervalShading* IntervalData;
  int ValueIndex;
  TZRange ZRange;
  bool StartElevationChanged = false;
  bool EndElevationChanged = false;

 protected:
  bool eventFilter(QObject* Object, QEvent* Event) override;

 private:
  void btnOkClick();
  void btnElevClick();
  void colbxStartColChange();
  void colbxEndColChange();
  // Stores a changed elevation edit into the shading; True when one was.
  bool CommitEdit(TNumberBox* Edit);
  void InvalidateView();
};

// Lets TIntervalShading::Edit of model code show the dialog modally over the
// active window. Called once by the program at start-up.
void InstallIntervalShadingEditor();
