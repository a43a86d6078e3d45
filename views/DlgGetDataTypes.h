// "Data Types": the base of the dialogs that ask which kinds of data an
// operation applies to. Descendants put one check box per kind on the page
// DataTypesTabSheet and answer the chosen kinds in DataTypes.
#pragma once

#include <QDialog>
#include <bitset>

class QPushButton;
class QTabWidget;

class TDlgGetDataTypes : public QDialog {
 public:
  static constexpr int HelpContext = 56;
  using TDataTypes = std::bitset<256>;

  explicit TDlgGetDataTypes(QWidget* AOwner);

  // The chosen kinds; none here.
  virtual TDataTypes DataTypes() const { return {}; }
  // Checks or clears every check box placed directly on the page.
  void btnSelectAllClick();
  void btnClearAllClick();

  QTabWidget* PageControl;
  QWidget* DataTypesTabSheet;
  QPushButton* btnSelectAll;
  QPushButton* btnClearAll;
  QPushButton* OkButton;
  QPushButton* CancelButton;
  QPushButton* HelpButton;
};
