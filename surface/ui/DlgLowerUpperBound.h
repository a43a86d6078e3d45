// "Lower/Upper Bounds": a slope range with an open or closed end at each
// bound, entered into the dialog's own TBoundData. OK stores the entries
// and closes only when they make a range: a negative bound is offered as
// its size, a lower bound above the upper one is refused.
// TDlgLowerUpperBoundClipBrd adds "Copy Result to Clipboard" (the editor's
// slope analysis).
#pragma once

#include <QDialog>
#include <memory>

#include "surface/BoundData.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TNumberBox;

class TDlgLowerUpperBound : public QDialog {
 public:
  explicit TDlgLowerUpperBound(QWidget* AOwner);
  ~TDlgLowerUpperBound() override;

  // The controls from BoundData.
  void GetData();
  // The entries into BoundData as each step goes (a refused entry may
  // leave some of them stored); True when they make a range.
  bool SetData();
  void btnOkClick();

  std::unique_ptr<TBoundData> BoundData;

  QGroupBox* grpLowerBound;
  QRadioButton* rbLBGreater;
  QRadioButton* rbLBGreaterEqual;
  TNumberBox* edtLowerBound;
  QGroupBox* grpUpperBound;
  QRadioButton* rbUBLess;
  QRadioButton* rbUBLessEqual;
  TNumberBox* edtUpperBound;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

 protected:
  // The box's value; a negative one is offered as its size (Yes shows and
  // answers it, No refuses: False). Text that is no number is refused with
  // Invalid shown.
  bool BoundValue(TNumberBox& Box, const QString& Negative, const QString& Invalid, double& Value);
};

class TDlgLowerUpperBoundClipBrd : public TDlgLowerUpperBound {
 public:
  explicit TDlgLowerUpperBoundClipBrd(QWidget* AOwner);

  QCheckBox* chkCopyToClipboard;
};
