// "Coincident Coordinates": shows the shared x and y of a group of
// coincident nodes and their elevations, and lets the user pick the node to
// keep or a rule (average, lowest, highest) that the search then keeps
// applying. The form only reads the nodes: the caller applies the answer
// (and, for the average rule, writes the mean into the node it keeps).
#pragma once

#include <QDialog>
#include <vector>

#include "geometry/Node.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

class TFrmCoOrdCoincident : public QDialog {
 public:
  static constexpr int HelpContext = 216;

  TFrmCoOrdCoincident(QWidget* AOwner, const std::vector<TNode*>& NodeIndices, TSelectNode ASelectNode);

  const std::vector<TNode*>& Nodes() const { return FNodes; }
  // Shows the group (at least one node): its first node's x and y, one
  // line "z: ..." per node, the first line selected.
  void SetNodes(const std::vector<TNode*>& Value);
  TSelectNode SelectNode() const;
  void SetSelectNode(TSelectNode Value);
  // The position of the node to keep: -1 with no line selected (after
  // Cancel); by the rule, or the selected line for "User".
  int NodeIndex() const;
  // The node at NodeIndex; nullptr for -1.
  TNode* Node() const;
  // The node each rule keeps (the average rule keeps the default node).
  int GetAverage() const;
  int GetLowest() const;
  int GetMaximum() const;

  QLabel* lblInfo;
  QLabel* lblXCoOrdLabel;
  QLabel* lblXCoOrd;
  QLabel* lblYCoOrdLabel;
  QLabel* lblYCoOrd;
  QLabel* lblSelectNode;
  QListWidget* lbElevation;
  QGroupBox* grpSelectNode;
  QRadioButton* rbUserSelect;
  QRadioButton* rbAverageElevation;
  QRadioButton* rbLowestElevation;
  QRadioButton* rbHighestElevation;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void btnCancelClick();

  std::vector<TNode*> FNodes;
};

// Lets model code ask through the form (ChooseCoincidentNode); called once
// by the program at start-up.
void InstallCoincidentNodeChooser();
