// Small building blocks of dialogs that ask for one number or one item of a
// list: a labelled number box, and a labelled choice of the data numbers
// 1 ... n of a list.
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class TData;
class TListData;
class TNumberBox;

class TFmeValue : public QWidget {
 public:
  explicit TFmeValue(QWidget* Parent = nullptr);

  // The number box's value; NaN when it holds no number.
  double Value() const;

  QLabel* ValueLabel;
  TNumberBox* edtValue;
};

class TFmeDataIndex : public QWidget {
 public:
  explicit TFmeDataIndex(QWidget* Parent = nullptr);

  TListData* DataList() const { return FDataList; }
  // Offers "1" ... the list's count; "1" is chosen when the list has items.
  void SetDataList(TListData* Value);
  // The chosen data number: 0 for an empty list, a number that is not an
  // integer (with an error box) or 0 itself. A negative number selects 1 and
  // one beyond the list selects the last, each with an error box that says so.
  int DataNo();
  // The item of that number (from 1); nullptr for 0.
  TData* Data();

  QComboBox* cbxData;
  QLabel* lblData;

 private:
  TListData* FDataList = nullptr;
};
