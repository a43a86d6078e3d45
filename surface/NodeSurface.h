// The node of a terrain surface and the two marker kinds of embankment work,
// with the free operations on plain ordered arrays of 3D node references
// (working sets, the virtual surface, the node merge, vertex buffers).
//
// A surface node counts the break-line entries that hold it; a node on a
// break line must survive the node audit, since dropping it would leave the
// break line without its vertex.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Exceptions.h"
#include "geometry/Node3D.h"

class TStream;

class TNodeSurface : public TNode3D {
 public:
  using TNode3D::TNode3D;

  bool BreakLineNode() const { return BreakNodeCount > 0; }
  // The plain audit test, and never a break-line node.
  bool ValidAuditNode(bool AuditID) const override { return TNode3D::ValidAuditNode(AuditID) && !BreakLineNode(); }

  // The next item of the owning list; raises EVesk when it is another kind
  // of item.
  TNodeSurface* Next() const {
    TData* next = TData::Next();
    if (!next) return nullptr;
    auto* node = dynamic_cast<TNodeSurface*>(next);
    if (!node) throw EVesk(QStringLiteral("Invalid class typecast: the next item of a surface node is not a surface node."));
    return node;
  }
  TNodeSurface* Previous() const { return static_cast<TNodeSurface*>(TData::Previous()); }
  void SetNext(TNodeSurface* Value) { SetNextData(Value); }
  void SetPrevious(TNodeSurface* Value) { SetPreviousData(Value); }

  // Raised by one for every break-line entry that takes the node, lowered
  // when it lets it go.
  int32_t BreakNodeCount = 0;
};

// A node generated on the toe of an embankment.
class TNodeToe : public TNodeSurface {
 public:
  using TNodeSurface::TNodeSurface;
};

// A node on the crest of an embankment (a plain 3D node, not a surface node).
class TNodeCrest : public TNode3D {
 public:
  using TNode3D::TNode3D;
};

// Ordered arrays of node references; the arrays own none of the nodes.
namespace SurfaceNodeArray {

// Every node's data position to -1 (no index), in order.
void ClearDataPositions(const std::vector<TNode3D*>& List);
// The node within 0.01 in x and y of CoOrd, nullptr when none. List is
// sorted by ascending x and consumed by queries of rising x: nodes left
// behind (x below CoOrd.x - 0.01) are dropped from it as the scan passes.
TNode3D* NodeAtCoOrd(std::vector<TNode3D*>& List, const TCoOrd& CoOrd);
// Three Singles per node: x, y and the value of ValueIndex, relative to the
// drawing origin.
std::vector<float> glGetValueCoOrds(const std::vector<TNode3D*>& List, int ValueIndex);
std::vector<TNormalColour> glGetNodeNormalColours(const std::vector<TNode3D*>& List, int ValueIndex,
                                                  const TIntervalShading* IntervalData);
// The count (Int32), then each node's stored form; nothing without a stream.
void WriteNodes(const std::vector<TNode3D*>& List, TFileVersion Version, TStream* Stream);

}  // namespace SurfaceNodeArray
