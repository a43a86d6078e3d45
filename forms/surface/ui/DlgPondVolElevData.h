// "Pond": the seed point, maximum elevation and curve interval of the pond
// wizard, and what to do with the pond afterwards (boundary strings, the
// curve to the clipboard, the curve window). Shown modeless over the
// editor, which waits for its result (mrOk or mrCancel); it hides while
// the user picks the seed in the view. Its four choices live in the
// default settings file, section "Pond": read when it is made, written
// when it goes, after OK or Cancel.
#pragma once

#include <QDialog>
#include <functional>

#include "core/Vars.h"

class QCheckBox;
class QPushButton;
class TNumberBox;

class TDlgPondVolElevData : public QDialog {
 public:
  // A pick in the view from a prompt; an invalid point when cancelled.
  using TGetInitCoOrd = std::function<TCoOrd(const QString& Prompt)>;

  TDlgPondVolElevData(QWidget* AOwner, const TCoOrd& APoint, TGetInitCoOrd AGetInitCoOrd);
  ~TDlgPondVolElevData() override;

  static const QString Section;

  // The seed: x, y and its surface elevation shown in the X, Y and maximum
  // elevation boxes.
  void SetPoint(const TCoOrd& Value);
  const TCoOrd& Point() const { return FPoint; }
  // The X and Y boxes with the maximum elevation as z.
  TCoOrd CoOrd() const;
  double MaxElevation() const;
  double Interval() const;

  // "Select Point": hidden while the pick waits, shown again afterwards.
  void btnSelectPointClick();
  // The checks of OK; the dialog ends with mrOk only when they pass.
  void btnOkClick();

  TNumberBox* edtXCoOrd;
  TNumberBox* edtYCoOrd;
  TNumberBox* edtMaxElevation;
  TNumberBox* edtInterval;
  QPushButton* btnSelectPoint;
  QCheckBox* chkGenerateBoundaryStrings;
  QCheckBox* chkViewCurve;
  QCheckBox* chkCopyToClipboard;
  QPushButton* btnOk;
  QPushButton* btnHelp;
  QPushButton* btnCancel;

 protected:
  // A close without a result is a Cancel; the dialog only hides (its caller
  // frees it).
  void closeEvent(QCloseEvent* Event) override;
  void reject() override;

 private:
  TCoOrd FPoint;
  TGetInitCoOrd FGetInitCoOrd;
};
