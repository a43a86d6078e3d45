// "Line Colour/Style": edits a pen in place (colour, style, width) and calls
// the caller's change procedure after each change, so the view redraws
// while the dialog is open. There is no Cancel: closing leaves the pen as
// it was last set.
#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TColourBox;
class TPen;

class TDlgEditPen : public QDialog {
 public:
  // Widths a pen takes from the dialog.
  static constexpr int MinWidth = 1;
  static constexpr int MaxWidth = 15;

  // APen is not owned; AOnChange may be empty.
  TDlgEditPen(QWidget* AOwner, TPen* APen, std::function<void()> AOnChange);

  TPen* Pen() const { return FPen; }
  // Fills the controls from the pen. A style without an entry in the list
  // (the frame and user styles) shows no entry.
  void SetPen(TPen* Value);
  void SetOnChange(std::function<void()> Value) { FOnChange = std::move(Value); }
  // Within MinWidth to MaxWidth, rounded (halves to even).
  static int ClampedWidth(double Value);

  QLabel* lblColour;
  TColourBox* colbxPen;
  QLabel* lblStyle;
  QComboBox* cbxStyle;
  QLabel* lblWidth;
  QSpinBox* edtWidth;
  QPushButton* btnOk;

 protected:
  bool eventFilter(QObject* Object, QEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

 private:
  void colbxPenChange();
  void cbxStyleChange(int Index);
  void edtWidthChange();
  void edtWidthExit();
  void DoChange();

  TPen* FPen = nullptr;
  std::function<void()> FOnChange;
  bool FFilling = false;
};
