// Which node of a group of coincident nodes survives: the rules (keep the
// node the user picks, the lowest, the highest, or one node holding the
// average elevation) over a plain group of nodes, and the hook through which
// model code asks the user ("Coincident Coordinates", geometry/ui).
//
// The node kept by default is the first that belongs to an element (3D
// nodes), else the group's first. The lowest and highest rules start from
// that node, so ties keep it and an extreme anywhere in the group, its first
// node included, is found. The average rule writes the mean of the numeric
// elevations into the node it keeps, once per group.
#pragma once

#include <functional>
#include <vector>

#include "geometry/Node.h"

class TNodeGroup {
 public:
  TNodeGroup() = default;
  explicit TNodeGroup(std::vector<TNode*> ANodes) : Nodes(std::move(ANodes)) {}

  // The position of the first node whose IsListDefault holds, else 0.
  int DefaultIndex() const;
  // Every z agrees with the first node's within 0.01.
  bool SameElevation() const;
  // Writes the mean of the numeric z values into the default node (when
  // there is one) and answers its position; -1 for an empty group.
  int AverageIndex();
  // The node with the least (greatest) z, starting from the default node
  // and replacing it only on a strictly smaller (greater) z; a NaN z is
  // replaced by any number. -1 for an empty group.
  int LowestIndex() const;
  int HighestIndex() const;
  // -1 for an empty group; the default node when the elevations agree;
  // otherwise by the rule. SelectNode becomes the rule the user chose when
  // asked.
  int SelectIndex(TSelectNode& SelectNode);
  // Asks the user (ChooseCoincidentNode); with the average rule chosen the
  // mean is written as AverageIndex does. -1 when the user cancels.
  int UserSelectIndex(TSelectNode& SelectNode);

  std::vector<TNode*> Nodes;
};

// Shows the group (at least one node) and the rule in force; answers the
// position of the node to keep, or -1 when the user cancels, and leaves the
// rule the user selected in SelectNode. The answer for the average rule is
// the default node; the caller writes the mean.
using TCoincidentNodeChooser = std::function<int(const std::vector<TNode*>& Nodes, TSelectNode& SelectNode)>;
// Installs the chooser (the program installs the form at start-up) and
// answers the one it replaces.
TCoincidentNodeChooser SetCoincidentNodeChooser(TCoincidentNodeChooser Chooser);
// Runs the installed chooser on the UI thread; -1 without one, as a dialog
// nobody answers commits to nothing.
int ChooseCoincidentNode(const std::vector<TNode*>& Nodes, TSelectNode& SelectNode);
