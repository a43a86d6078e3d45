/*
 * Keeps the lists a front works on: the edges and nodes of one generation, the outer edges left
 * behind and the open-edge entries. Edges write to their nodes when built and undo it when
 * destroyed, so the lifetime of an edge object is what keeps the node counters and connection
 * records right. Lists own their edges through unique_ptr, and moving an edge between lists leaves
 * its nodes untouched. Node run states are set through the node list, including the fall back to
 * rsNone when a generation is freed.
 */
#include "waterplanes/FrontEdge.h"

#include <algorithm>
#include <limits>

#include "geometry/Node3D.h"

// --- Edges

TEdgeFront::TEdgeFront(TNode3D* Node1, TNode3D* Node2) : TEdge(Node1, Node2) {
  ++Node1->EdgeConnections;
  ++Node2->EdgeConnections;
}

TEdgeFront::~TEdgeFront() {
  if (TNode3D* a = GetNode(0)) --a->EdgeConnections;
  if (TNode3D* b = GetNode(1)) --b->EdgeConnections;
}

TEdgeConnection::TEdgeConnection(TConnectionType AConnectionType, TNode3D* Node1, TNode3D* Node2)
    : TEdge(Node1, Node2), ConnectionType(AConnectionType) {
  // Recorded on both nodes, each naming the other; the destructor removes the same pair, so the
  // records last as long as the edge.
  Node1->RunData().AddEdgeConnection(Node2);
  Node2->RunData().AddEdgeConnection(Node1);
}

TEdgeConnection::~TEdgeConnection() {
  TNode3D* a = GetNode(0);
  TNode3D* b = GetNode(1);
  if (a && b) {
    a->RunData().RemoveEdgeConnection(b);
    b->RunData().RemoveEdgeConnection(a);
  }
}

bool TEdgeConnection::Intersection(const TNode3D* StartNode, const TNode3D* EndNode) const {
  const TNode3D* n1 = GetNode(0);
  const TNode3D* n2 = GetNode(1);
  // An edge that ends at one of StartNode's secondary nodes does not count as crossed, whatever
  // the geometry says.
  if (StartNode->HasRunData()) {
    const std::vector<TNode3D*>& secondary = StartNode->RunData().SecondaryNodes;
    if (std::find(secondary.begin(), secondary.end(), n1) != secondary.end() ||
        std::find(secondary.begin(), secondary.end(), n2) != secondary.end())
      return false;
  }
  // Two segments cross when each separates the other's ends. For an edge (0,0)-(2,0), the line
  // (1,-1)-(1,1) passes both tests; (5,-1)-(5,1) passes this one but has both edge nodes on one
  // side, so the answer is false.
  if (StartNode->WhichSide(*n1, *n2) == EndNode->WhichSide(*n1, *n2)) return false;
  return n1->WhichSide(*StartNode, *EndNode) != n2->WhichSide(*StartNode, *EndNode);
}

// --- Front nodes

bool TFrontNodes::Add(TNode3D* Node) {
  // The set decides membership and the vector keeps the order of arrival, which is the order of
  // the walk. Both must hold the same nodes. The vector may grow while a generation is walked, so
  // that loop goes by index.
  if (!FMembers.insert(Node).second) return false;
  FNodes.push_back(Node);
  return true;
}

void TFrontNodes::Remove(const TNode3D* Node) {
  // Once the set has held the node, the search below is sure to find it. Its run state stays as it
  // was, and Release no longer reaches it.
  if (FMembers.erase(Node) == 0) return;
  FNodes.erase(std::find(FNodes.begin(), FNodes.end(), Node));
}

void TFrontNodes::AddEdgeNodes(const TEdge& Edge) {
  Add(Edge.GetNode(0));
  Add(Edge.GetNode(1));
}

void TFrontNodes::SetSqrMinRaduis(const TCoOrd& CoOrd) {
  for (TNode3D* node : FNodes) {
    const double dx = node->CoOrd.x - CoOrd.x;
    const double dy = node->CoOrd.y - CoOrd.y;
    // Plan distance only: z takes no part, and the value stays squared.
    node->RunData().SqrOffset = static_cast<float>(dx * dx + dy * dy);
  }
}

double TFrontNodes::OffsetRadius() const {
  // The result is a squared offset despite the name, and 0 for two nodes or fewer.
  if (FNodes.size() <= 2) return 0;
  double least = std::numeric_limits<double>::infinity();
  for (const TNode3D* node : FNodes) least = std::min(least, node->RunData().SqrOffset);
  return least;
}

void TFrontNodes::SetNodeStatus() {
  // The factor applies to squared offsets, so it allows about 1.05 times the least distance. With
  // offsets 100, 108 and 121 the limit is 110: the first two become rsFront and the third
  // rsSuspended.
  const double limit = 1.1 * OffsetRadius();
  for (TNode3D* node : FNodes) node->RunState = node->RunData().SqrOffset <= limit ? rsFront : rsSuspended;
}

void TFrontNodes::Validate() {
  for (TNode3D* node : FNodes) node->RunState = rsFront;
}

void TFrontNodes::Release() {
  for (TNode3D* node : FNodes) node->RunState = rsNone;
}

// --- Boundary entries and outer edges

void TBoundaryDataList::AddData(TNode3D* Node, TEdgeFront* Edge) { FItems.push_back(std::make_unique<TBoundaryData>(Node, Edge)); }

void TBoundaryDataList::CullBoundaryNode(const TNode3D* Node) {
  // Takes out the first entry only; a node entered for several edges keeps its others.
  const auto found = std::find_if(FItems.begin(), FItems.end(), [Node](const auto& d) { return d->Node() == Node; });
  if (found != FItems.end()) FItems.erase(found);
}

std::unique_ptr<TBoundaryData> TBoundaryDataList::Take(int Index) {
  const auto at = FItems.begin() + Index;
  // The entry is moved out before the erase, which would otherwise destroy it. Index must lie
  // within the list.
  std::unique_ptr<TBoundaryData> taken = std::move(*at);
  FItems.erase(at);
  return taken;
}

TEdgeConnection* TFrontBoundaries::Add(std::unique_ptr<TEdgeConnection> Edge) {
  FItems.push_back(std::move(Edge));
  return FItems.back().get();
}

void TFrontBoundaries::TakeAll(TFrontBoundaries& Source) {
  // Without this test, appending to the list being iterated would invalidate the loop, and the
  // clear would then empty it.
  if (&Source == this) return;
  FItems.reserve(FItems.size() + Source.FItems.size());
  for (auto& edge : Source.FItems) FItems.push_back(std::move(edge));
  Source.FItems.clear();
}

void TFrontBoundaries::CullHangingEdges() {
  std::size_t i = 0;
  while (i < FItems.size()) {
    const TEdgeConnection* edge = FItems[i].get();
    // Erasing destroys the edge and removes its records from both nodes, so Hanging is asked
    // afresh for each edge. The index stays put after an erase because the next edge has moved
    // into its place. Other connection types are kept.
    if (edge->ConnectionType == ctConnection && (edge->GetNode(0)->Hanging() || edge->GetNode(1)->Hanging()))
      FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
}

bool TFrontBoundaries::Intersection(const TNode3D* StartNode, const TNode3D* EndNode) const {
  return std::any_of(FItems.begin(), FItems.end(),
                     [&](const auto& edge) { return edge->Intersection(StartNode, EndNode); });
}

// --- The edges of one generation

TListEdgeFront::~TListEdgeFront() {
  OuterBoundaryEdges.Clear();
  FrontNodes.Release();
  FEdges.clear();
}

TEdgeFront* TListEdgeFront::Add(std::unique_ptr<TEdgeFront> Edge) {
  FEdges.push_back(std::move(Edge));
  return FEdges.back().get();
}

void TListEdgeFront::AddBoundaryNodes() {
  // A node shared by two edges gets an entry for each. The entries are handed raw pointers to
  // edges that this list owns.
  for (const auto& edge : FEdges)
    for (int k = 0; k < 2; ++k)
      if (TNode3D* node = edge->GetNode(k); node->OpenEdge()) BoundaryNodes.AddData(node, edge.get());
}

void TListEdgeFront::AddOuterEdge(TConnectionType ConnectionType, TNode3D* Node1, TNode3D* Node2) {
  OuterBoundaryEdges.Add(std::make_unique<TEdgeConnection>(ConnectionType, Node1, Node2));
}

TEdgeFront* TListEdgeFront::GetConnectedEdge(const TNode3D* Node) const {
  for (const auto& edge : FEdges)
    if (edge->GetNode(0) == Node || edge->GetNode(1) == Node) return edge.get();
  return nullptr;
}

std::unique_ptr<TEdgeFront> TListEdgeFront::Remove(const TEdgeFront* Edge) {
  const auto found = std::find_if(FEdges.begin(), FEdges.end(), [Edge](const auto& e) { return e.get() == Edge; });
  if (found == FEdges.end()) return nullptr;
  // Both nodes leave the front even if other edges here still use them. The edge passes to the
  // caller, and the nodes' EdgeConnections drop only when the caller destroys it.
  FrontNodes.Remove(Edge->GetNode(0));
  FrontNodes.Remove(Edge->GetNode(1));
  std::unique_ptr<TEdgeFront> taken = std::move(*found);
  FEdges.erase(found);
  return taken;
}

bool TListEdgeFront::SetNodeStatus(const TCoOrd& CoOrd) {
  FrontNodes.SetSqrMinRaduis(CoOrd);
  // The offsets are refreshed even when the count is too small; run states are then left for the
  // caller to set.
  if (Count() < 4) return false;
  FrontNodes.SetNodeStatus();
  return true;
}
