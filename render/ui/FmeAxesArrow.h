// The frame that edits the orientation arrows of a 3D view: visibility and
// colour. In default mode it edits what new arrows start with instead; in
// either mode only what the user changed reaches the arrows.
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class TAxesArrow;
class TColourBox;

class TFmeAxesArrow : public QWidget {
 public:
  explicit TFmeAxesArrow(QWidget* Parent = nullptr);

  // Fills the controls from the shared defaults in default mode, otherwise
  // from the arrows; filling counts as no change.
  void GetData(TAxesArrow* Arrow);
  TAxesArrow* Arrows() const { return FArrows; }
  // Fills the controls from Value and edits it.
  void SetArrows(TAxesArrow* Value);
  bool DefaultData() const { return FDefaultData; }
  void SetDefaultData(bool Value) { FDefaultData = Value; }
  // The arrows back to visible and silver, and the controls with them.
  void Reset();
  // In default mode the controls become the shared defaults; then the
  // arrows take the visibility and the colour if the user changed them.
  void SetData();

  QLabel* lblColour;
  QCheckBox* chkVisible;
  TColourBox* clrColour;
  bool GettingData = false;
  bool VisibleChanged = false;
  bool ColourChanged = false;

 private:
  void chkVisibleClick();
  void clrColourChange();

  TAxesArrow* FArrows = nullptr;
  bool FDefaultData = false;
};
