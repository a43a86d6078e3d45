// The two small range dialogs of the stage-capacity graph's settings: a
// minimum and a maximum as numbers ("Min/Max Value") or as dates ("Date").
// Each asks modally and answers the two values in order, smaller first, or
// nothing when the user cancels. A range without width is not taken: "Ok"
// then says so and the dialog stays open.
#pragma once

#include <QDialog>
#include <array>
#include <vector>

class QDateEdit;
class QLabel;
class QPushButton;
class TNumberBox;

class TDlgMinMaxValue : public QDialog {
 public:
  TDlgMinMaxValue(QWidget* AOwner, const std::array<double, 2>& AMinMaxValues);

  // [smaller, larger] on "Ok"; empty on "Cancel" or closing.
  static std::vector<double> ValueRange(const std::array<double, 2>& AMinMaxValues, QWidget* AOwner);

  // The two boxes, smaller first; checks them and refuses ("Ok" stays open)
  // a box that holds no number or two equal values.
  bool CanConfirm();
  std::array<double, 2> MinMaxValues() const;

  QLabel* lblMinValue;
  QLabel* lblMaxValue;
  TNumberBox* edtMinValue;
  TNumberBox* edtMaxValue;
  QPushButton* btnOk;
  QPushButton* btnCancel;

 protected:
  void done(int Result) override;
};

class TDlgMinMaxDate : public QDialog {
 public:
  // The values are dates (days since 30 December 1899); their times are
  // dropped.
  TDlgMinMaxDate(QWidget* AOwner, const std::array<double, 2>& AMinMaxDates);

  // [earlier, later] as picked (no time) on "Ok"; empty on "Cancel" or
  // closing.
  static std::vector<double> DateRange(const std::array<double, 2>& AMinMaxDates, QWidget* AOwner);

  // Refuses ("Ok" stays open) the same date twice.
  bool CanConfirm();
  std::array<double, 2> MinMaxDates() const;

  QLabel* lblMinValue;
  QLabel* lblMaxValue;
  QDateEdit* edtMinValue;
  QDateEdit* edtMaxValue;
  QPushButton* btnOk;
  QPushButton* btnCancel;

 protected:
  void done(int Result) override;
};
