// "Set Slope": the node of a string from which a slope is applied, and the
// slope.
#pragma once

#include <QDialog>
#include <functional>

class QPushButton;
class TData;
class TFmeDataIndex;
class TFmeValue;
class TListData;

class TDlgSetSlope : public QDialog {
 public:
  // Which items count as nodes; the default takes every located item.
  using TIsNode = std::function<bool(const TData*)>;

  TDlgSetSlope(TListData* DataList, QWidget* AOwner, TIsNode IsNode = {});

  // The chosen item when it is a node, else nullptr.
  TData* Node();
  // The slope box's value; NaN without a number.
  double Slope() const;
  // A node is chosen and the slope box holds a number.
  bool Verify();

  QPushButton* OkButton;
  QPushButton* CancelButton;
  TFmeValue* SlopeFme;
  TFmeDataIndex* DataFme;

 private:
  // Closes with OK only when the entries pass Verify.
  void OkButtonClick();

  TIsNode FIsNode;
};
