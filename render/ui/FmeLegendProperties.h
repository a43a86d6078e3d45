// The frames of the legend page of a terrain view's settings: the legend's
// visibility, colour and transparency (TFmeLegendProperties), and one value
// bar's visibility, lines and size (TFmeValueBarProperties). Each change goes
// to the live object at once, then OnChange (when set) redraws the view.
// Filling the controls from the object is no change.
#pragma once

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QSpinBox;
class TColourBox;
class TLegend;
class TLegendValueBar;

class TFmeLegendProperties : public QWidget {
 public:
  explicit TFmeLegendProperties(QWidget* Parent = nullptr);

  TLegend* Legend() const { return FLegend; }
  // Keeps the legend and fills the controls: visibility, transparency in
  // per cent (rounded), colour.
  void SetLegend(TLegend* Value);

  QCheckBox* chkVisible;
  QLabel* lblColour;
  TColourBox* clrbxColour;
  QLabel* lblTransparency;
  QSpinBox* edtTransparency;
  QLabel* lblTransparencyPercent;
  std::function<void()> OnChange;

 private:
  void chkVisibleClick();
  void clrbxColourChange();
  void edtTransparencyChangeValue();
  void Changed();

  TLegend* FLegend = nullptr;
  bool FFilling = false;
};

class TFmeValueBarProperties : public QWidget {
 public:
  explicit TFmeValueBarProperties(QWidget* Parent = nullptr);

  TLegendValueBar* Bar() const { return FBar; }
  // Keeps the legend part and fills the controls from its bar: visibility,
  // height and width on the screen, line colour and width.
  void SetBar(TLegendValueBar* Value);

  QCheckBox* chkVisible;
  QLabel* lblLineColour;
  TColourBox* clrbxLineColour;
  QLabel* lblLineWidth;
  QSpinBox* edtLineWidth;
  QLabel* lblHeight;
  QSpinBox* edtHeight;
  QLabel* lblWidth;
  QSpinBox* edtWidth;
  std::function<void()> OnChange;

 private:
  void chkVisibleClick();
  void clrbxLineColourChange();
  void edtLineWidthChangeValue();
  void edtHeightChangeValue();
  void edtWidthChangeValue();
  void Changed();

  TLegendValueBar* FBar = nullptr;
  bool FFilling = false;
};
