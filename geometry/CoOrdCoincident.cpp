/*
 * Settles which node of a coincident group is kept, answering a position in the group or -1.
 * SelectIndex is the way in: a group whose elevations agree falls to the default node, otherwise
 * the rule picks the method. The user rule goes through ChooseCoincidentNode to one chooser shared
 * by the program, and may end in AverageIndex, which changes a node's z.
 */
#include "geometry/CoOrdCoincident.h"

#include <cmath>
#include <utility>

#include "core/Platform.h"

namespace CoOrdCoincidentChooser {

TCoincidentNodeChooser& Installed() {
  static TCoincidentNodeChooser chooser;
  return chooser;
}

// Whether z replaces the running extreme Held: a number always replaces NaN.
bool Replaces(double z, double Held, bool Lower) {
  if (std::isnan(z)) return false;
  if (std::isnan(Held)) return true;
  return Lower ? z < Held : z > Held;
}

}  // namespace CoOrdCoincidentChooser

TCoincidentNodeChooser SetCoincidentNodeChooser(TCoincidentNodeChooser Chooser) {
  return std::exchange(CoOrdCoincidentChooser::Installed(), std::move(Chooser));
}

int ChooseCoincidentNode(const std::vector<TNode*>& Nodes, TSelectNode& SelectNode) {
  // Works on a copy, so a chooser that installs another while it runs does not destroy itself.
  const TCoincidentNodeChooser chooser = CoOrdCoincidentChooser::Installed();
  if (!chooser || Nodes.empty()) return -1;
  int answer = -1;
  TSelectNode mode = SelectNode;
  // The lambda writes to locals by reference, so this relies on Synchronize returning after the
  // chooser has run.
  Platform().Synchronize([&] { answer = chooser(Nodes, mode); });
  SelectNode = mode;
  return answer;
}

int TNodeGroup::DefaultIndex() const {
  for (size_t i = 0; i < Nodes.size(); ++i)
    if (Nodes[i]->IsListDefault()) return static_cast<int>(i);
  return 0;
}

bool TNodeGroup::SameElevation() const {
  if (Nodes.empty()) return true;
  // Each z is held against the first, not against its neighbours: 1.000, 1.008 and 0.992 agree,
  // though the last two differ by 0.016.
  const double first = Nodes.front()->CoOrd.z;
  for (const TNode* node : Nodes)
    if (!SameValue(node->CoOrd.z, first, 0.01)) return false;
  return true;
}

int TNodeGroup::AverageIndex() {
  if (Nodes.empty()) return -1;
  double sum = 0;
  int count = 0;
  for (const TNode* node : Nodes)
    if (!std::isnan(node->CoOrd.z)) {
      sum += node->CoOrd.z;
      ++count;
    }
  const int kept = DefaultIndex();
  // Elevations 2, NaN and 4 give 6 / 2 = 3; with no numeric z the kept node stays as it was.
  if (count > 0) Nodes[static_cast<size_t>(kept)]->CoOrd.z = sum / count;
  return kept;
}

int TNodeGroup::LowestIndex() const {
  if (Nodes.empty()) return -1;
  int answer = DefaultIndex();
  double held = Nodes[static_cast<size_t>(answer)]->CoOrd.z;
  for (size_t i = 0; i < Nodes.size(); ++i)
    if (CoOrdCoincidentChooser::Replaces(Nodes[i]->CoOrd.z, held, true)) {
      answer = static_cast<int>(i);
      held = Nodes[i]->CoOrd.z;
    }
  return answer;
}

int TNodeGroup::HighestIndex() const {
  if (Nodes.empty()) return -1;
  int answer = DefaultIndex();
  double held = Nodes[static_cast<size_t>(answer)]->CoOrd.z;
  for (size_t i = 0; i < Nodes.size(); ++i)
    if (CoOrdCoincidentChooser::Replaces(Nodes[i]->CoOrd.z, held, false)) {
      answer = static_cast<int>(i);
      held = Nodes[i]->CoOrd.z;
    }
  return answer;
}

int TNodeGroup::SelectIndex(TSelectNode& SelectNode) {
  if (Nodes.empty()) return -1;
  if (SameElevation()) return DefaultIndex();
  switch (SelectNode) {
    case snUser: return UserSelectIndex(SelectNode);
    case snAverage: return AverageIndex();
    case snLowest: return LowestIndex();
    case snHigest: return HighestIndex();
  }
  return -1;
}

int TNodeGroup::UserSelectIndex(TSelectNode& SelectNode) {
  const int answer = ChooseCoincidentNode(Nodes, SelectNode);
  if (answer < 0 || answer >= static_cast<int>(Nodes.size())) return -1;
  // Tested after the chooser has run, so a switch to the average rule in the dialog overrides the
  // position picked.
  if (SelectNode == snAverage) return AverageIndex();
  return answer;
}
