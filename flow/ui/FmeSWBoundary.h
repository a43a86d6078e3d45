// The boundary picker used while boundary lines are drawn: the model's
// boundary lists by number and description, with the chosen list's type.
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class TFDArrayListBoundary;
class TListFDBoundary;

class TFmeSWBoundary : public QWidget {
 public:
  explicit TFmeSWBoundary(QWidget* Parent = nullptr);

  TFDArrayListBoundary* Boundaries() const { return FBoundaries; }
  // Lists the array's boundary lists; without one the list is emptied and
  // disabled.
  void SetBoundaries(TFDArrayListBoundary* Value);
  // The chosen list; nullptr when none is chosen.
  TListFDBoundary* Boundary() const;
  // Chooses the list and shows its type; nullptr chooses none.
  void SetBoundary(TListFDBoundary* Value);

  QLabel* lblBoundary;
  QComboBox* cbxBoundaries;
  QLabel* lblBoundaryType;

 private:
  void cbxBoundariesChange();

  TFDArrayListBoundary* FBoundaries = nullptr;
};
