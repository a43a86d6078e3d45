/*
 * Spreads a front of edges across a triangulated surface from a source node and sends child rays
 * into the parts the source cannot see. After each generation a wave collects its boundary; a
 * shadowed stretch is cut out and given to a ray whose own source is a child node at the corner of
 * the line of sight. Collection is a resumable state machine, so Run can drive nested rays from a
 * list instead of by recursion. A ray takes nodes on its valid side for itself and offers the
 * others to its parent. While it runs its barriers gather triangles, and its destructor marks them
 * for the earlier sources, so a ray must be freed before its parent goes on.
 */
#include "deposition/geometry/FrontDeposition.h"

#include <algorithm>
#include <cmath>

#include "deposition/geometry/DepositionNode.h"
#include "geometry/Node3D.h"
#include "surface/ElementSurface.h"

namespace FrontDepositionText {

TElementSurface* AsTriangle(TNodeContainer* Element) { return dynamic_cast<TElementSurface*>(Element); }

bool Holds(const std::vector<TNode3D*>& Nodes, const TNode3D* Node) {
  return std::find(Nodes.begin(), Nodes.end(), Node) != Nodes.end();
}

}  // namespace FrontDepositionText

// --- A piece of front

void TInflectionEdgeData::SetNode(TNode3D* Value) {
  // Nodes keeps every node set so far, while FNode is only the latest, so after a walk FNode is
  // where it ended. A null clears FNode and leaves Nodes alone.
  FNode = Value;
  if (Value) Nodes.Add(Value);
}

TNode3D* TInflectionEdgeData::SourceNode(TWhichSide Side) const {
  // Only a ray without a side starts from the node's ProcessorNode, if it has one; a sided ray
  // starts from the node itself.
  if (Side == wsOn && FNode && FNode->HasRunData() && FNode->RunData().ProcessorNode) return FNode->RunData().ProcessorNode;
  return FNode;
}

// --- The wave

TFrontDepositionWave::TFrontDepositionWave(TDepositionNodeRun* ANode, ISurface3D* ASurface)
    : TFrontRadial(ASurface), Node(ANode), FShadow(BoundaryEdges, ANode) {}

TFrontDepositionWave::~TFrontDepositionWave() {
  // A listed root falls back with its generation; one the source refused
  // was set rsFront by the seeding alone.
  if (FRootNode) FRootNode->RunState = rsNone;
}

void TFrontDepositionWave::Run() {
  // The fronts waiting for a ray, innermost last. Each is run to its end and
  // freed (which commits its barriers and releases its nodes) before the
  // front that made it goes on, innermost first also when a step fails.
  std::vector<std::unique_ptr<TFrontDepositionWave>> waiting;
  // The order in which a vector destroys its elements is not specified, hence the explicit pops.
  // Being declared after waiting, this guard is destroyed before it.
  struct TUnwind {
    std::vector<std::unique_ptr<TFrontDepositionWave>>& Fronts;
    ~TUnwind() {
      while (!Fronts.empty()) Fronts.pop_back();
    }
  } unwind{waiting};
  // Makes CollectBoundaryEdges only set the stage and return, so that rays come out through Step.
  FDriven = true;
  TFrontDepositionWave* front = this;
  for (;;) {
    // If this front yields A and A yields B, waiting is A, B. When B has no more to do it is
    // popped and A steps again; when A ends, waiting is empty and this front resumes.
    if (std::unique_ptr<TFrontDepositionWave> child = front->Step()) {
      child->FDriven = true;
      front = child.get();
      waiting.push_back(std::move(child));
      continue;
    }
    if (waiting.empty()) break;
    waiting.pop_back();
    front = waiting.empty() ? this : waiting.back().get();
  }
}

// Answers the next ray to be run, or nullptr once the front has no nodes left. FStage remembers
// where a collection stopped, so a call after a ray resumes there before another generation is
// walked.
std::unique_ptr<TFrontDepositionWave> TFrontDepositionWave::Step() {
  for (;;) {
    if (FStage != csNone) {
      if (std::unique_ptr<TFrontDepositionWave> child = ContinueCollection()) return child;
      continue;
    }
    // A front of a single node goes on, as every front does.
    if (FrontEdges->FrontNodes.Count() == 0) return nullptr;
    WalkGeneration();
    Advance();
  }
}

void TFrontDepositionWave::CollectBoundaryEdges() {
  FStage = csExpansion;
  if (FDriven) return;
  // Run by the plain front engine: the rays nest on the stack.
  while (std::unique_ptr<TFrontDepositionWave> child = ContinueCollection()) child->Run();
}

// The stage is left at the point to resume from whenever a ray is returned. EndExpansion is
// therefore reached only if BeginExpansion gave a ray, and only after that ray has been freed.
std::unique_ptr<TFrontDepositionWave> TFrontDepositionWave::ContinueCollection() {
  for (;;) {
    switch (FStage) {
      case csExpansion:
        if (std::unique_ptr<TFrontDepositionWave> child = BeginExpansion()) {
          FStage = csAfterExpansion;
          return child;
        }
        FStage = csCollect;
        break;
      case csAfterExpansion:
        EndExpansion();
        FStage = csCollect;
        break;
      case csCollect:
        TFront::CollectBoundaryEdges();
        FInflection = 0;
        FStage = csInflections;
        break;
      case csInflections: {
        // The ray of the last inflection has run and been freed.
        FPendingPiece.reset();
        FPendingBoundary.reset();
        if (std::unique_ptr<TFrontDepositionWave> child = NextInflection()) return child;
        FStage = csNone;
        return nullptr;
      }
      case csNone:
        return nullptr;
    }
  }
}

std::unique_ptr<TFrontDepositionWave> TFrontDepositionWave::NextInflection() {
  TBoundaryDataList& boundary = FrontEdges->BoundaryNodes;
  while (FInflection < boundary.Count()) {
    const TBoundaryData& b = *boundary[FInflection];
    TNode3D* node = b.Node();
    // A ray's UpdateEdgeNodes records its ParentNode in SecondaryNodes. A node carrying this
    // wave's source there is not treated as shadowed, so it starts no further ray.
    const bool secondary =
        node->HasRunData() && FrontDepositionText::Holds(node->RunData().SecondaryNodes, Node);
    const bool shadowed = !secondary && Shadowed(node);
    // With a single edge left, both ends must be shadowed; one visible end keeps the edge in this
    // front.
    if (shadowed && (FrontEdges->Count() > 1 || Shadowed(b.Edge()->Companion(node)))) {
      // The entry leaves the list; the index stays on the entry after it.
      FPendingBoundary = boundary.Take(FInflection);
      FPendingPiece = ExtractInflection(*FPendingBoundary);
      // The side is that of the boundary node, seen along the line from this source to the corner.
      // Without a visible corner, Edge is null and the ray runs with no side to keep to.
      const TWhichSide side =
          FPendingPiece->Edge ? FPendingBoundary->Node()->WhichSide(*Node, *FPendingPiece->Node()) : wsOn;
      auto ray = std::make_unique<TFrontDepositionRay>(side, *FPendingPiece, this);
      ray->SetEvents(OnProcessNode, OnAssessElement, OnProcessElement);
      return ray;
    }
    ++FInflection;
  }
  return nullptr;
}

// Moves edges out of the front, starting at the boundary node, until a visible node is met. With B
// and C shadowed and D visible, edges BC and CD move to the piece, B and C leave the front nodes,
// and D becomes the piece's node.
std::unique_ptr<TInflectionEdgeData> TFrontDepositionWave::ExtractInflection(const TBoundaryData& Boundary) {
  auto piece = std::make_unique<TInflectionEdgeData>();
  piece->SetNode(Boundary.Node());
  TEdgeFront* edge = Boundary.Edge();
  while (edge) {
    FrontEdges->FrontNodes.Remove(piece->Node());
    piece->SetNode(edge->Companion(piece->Node()));
    std::unique_ptr<TEdgeFront> taken = FrontEdges->Remove(edge);
    // An edge no longer in the front (no walk leads to one) ends the walk.
    if (!taken || !piece->Node()) break;
    piece->Edges.push_back(std::move(taken));
    if (!Shadowed(piece->Node())) {
      // Visible from the source: the corner of the line of sight.
      piece->Edge = edge;
      break;
    }
    FrontEdges->BoundaryNodes.CullBoundaryNode(piece->Node());
    edge = FrontEdges->GetConnectedEdge(piece->Node());
  }
  return piece;
}

TDepositionNodeRun* TFrontDepositionWave::GetChildNode(TNode3D* SourceNode) {
  return SourceNode ? Node->CreateChild(SourceNode->CoOrd) : nullptr;
}

// Refuses an edge when either end already has its final data from this source.
bool TFrontDepositionWave::EdgeAvailable(TNode3D* Node1, TNode3D* Node2) {
  const auto fromSource = [this](TNode3D* N) { return N->HasRunData() && N->RunData().FinalData.SourceNode == Node; };
  return !fromSource(Node1) && !fromSource(Node2);
}

bool TFrontDepositionWave::ElementValid(TElementSurface* Element) {
  // The status must exist before IsProcessed is asked; CommitElements, which makes none, tests for
  // it first.
  Element->ElementStatus.Make();
  return !Element->IsProcessed(Node);
}

void TFrontDepositionWave::ActivateNode(TNode3D* ANode) {
  if (!ANode->RunData().FinalData.DataSet) Node->UpdateNodeRunData(ANode);
}

void TFrontDepositionWave::SetElementProcessed(TElementSurface* Element) {
  Node->TouchElement(Element);
  Element->SetProcessed(Node);
  ElementProcessed(Element);
}

void TFrontDepositionWave::SetRootNode(TNode3D* ANode) {
  if (!ANode) return;
  Node->TouchNode(ANode);
  UpdateNode(ANode, FrontEdges->FrontNodes);
  TFrontRadial::SetRootNode(ANode);
}

// A node joins Nodes only when the source accepts it, and UpdateEdgeNodes counts on that answer.
bool TFrontDepositionWave::UpdateNode(TNode3D* ANode, TFrontNodes& Nodes) {
  if (!Node->UpdateNodeRunData(ANode)) return false;
  Nodes.Add(ANode);
  return true;
}

void TFrontDepositionWave::ValidateNodes() {
  const TCoOrd centre = GetCentre();
  if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) {
    TFront::ValidateNodes();
    return;
  }
  TFrontRadial::ValidateNodes();
  // NaN fails every ordered comparison, so nodes without a usable offset are put on the front
  // explicitly, after the radial pass.
  for (TNode3D* node : FrontEdges->FrontNodes.Nodes())
    if (std::isnan(node->RunData().SqrOffset)) node->RunState = rsFront;
}

TCoOrd TFrontDepositionWave::GetCentre() { return Node->CoOrd; }

void TFrontDepositionWave::ElementProcessed(TElementSurface* Element) {
  if (Parent) Parent->ElementProcessed(Element);
}

// --- The ray

TFrontDepositionRay::TFrontDepositionRay(TWhichSide AValidSide, TInflectionEdgeData& AInflectionData,
                                         TFrontDepositionWave* AParent)
    : TFrontDepositionWave(AParent->GetChildNode(AInflectionData.SourceNode(AValidSide)), AParent->Surface()),
      ParentNode(AParent->Node),
      RayActive(AValidSide != wsOn),
      ValidSide(AValidSide) {
  Parent = AParent;
  AddInflectionData(AInflectionData);
  if (ValidSide == wsOn) return;
  BarrierFronts.push_back(std::make_unique<TBarrierFront>(this));
  // Adds a barrier for each ancestor in an unbroken run of rays on the same side. A left ray under
  // a left ray under a right ray gets two: its own and its left parent's.
  for (TFrontDepositionWave* front = AParent; front; front = front->Parent) {
    auto* ray = dynamic_cast<TFrontDepositionRay*>(front);
    if (!ray || ray->ValidSide != ValidSide) break;
    BarrierFronts.push_back(std::make_unique<TBarrierFront>(ray));
  }
}

TFrontDepositionRay::~TFrontDepositionRay() {
  // Barriers point at ancestor fronts, which must therefore outlive this ray; Run frees the
  // innermost first.
  for (const auto& barrier : BarrierFronts) barrier->CommitElements(Node);
}

void TFrontDepositionRay::AddInflectionData(TInflectionEdgeData& InflectionData) {
  for (auto& edge : InflectionData.Edges) FrontEdges->Add(std::move(edge));
  InflectionData.Edges.clear();
  for (TNode3D* node : InflectionData.Nodes.Nodes()) {
    node->RunState = rsFront;
    FrontEdges->FrontNodes.Add(node);
  }
}

// A node beyond the line is offered to the parent's source, yet if accepted it is listed in this
// ray's Nodes. The 1 or 0 lets the caller add up both ends.
int TFrontDepositionRay::UpdateNodeSide(bool SideValid, TNode3D* ANode, TFrontNodes& Nodes) {
  const bool accepted = SideValid ? UpdateNode(ANode, Nodes) : Parent->UpdateNode(ANode, Nodes);
  return accepted ? 1 : 0;
}

int TFrontDepositionRay::UpdateEdgeNodes(TNode3D* Node1, TNode3D* Node2, TFrontNodes& Nodes) {
  if (!RayActive) return TFrontDepositionWave::UpdateEdgeNodes(Node1, Node2, Nodes);
  const auto valid = [this](const TNode3D* N) {
    const TWhichSide side = N->WhichSide(*ParentNode, *Node);
    return side == ValidSide || side == wsOn;
  };
  const bool valid1 = valid(Node1), valid2 = valid(Node2);
  // -1 means the edge lies wholly outside the ray, as distinct from 0, where neither end was
  // accepted.
  if (!valid1 && !valid2) return -1;
  const int accepted1 = UpdateNodeSide(valid1, Node1, Nodes);
  const int accepted2 = UpdateNodeSide(valid2, Node2, Nodes);
  const int accepted = accepted1 + accepted2;
  if (accepted == 0 && (!valid1 || !valid2)) Pinched = true;
  if (accepted == 1 && ((!valid1 && accepted1 == 0) || (!valid2 && accepted2 == 0))) Pinched = true;
  if (valid1 != valid2) {
    if (valid1 && accepted1)
      Node1->RunData().SecondaryNodes.push_back(ParentNode);
    else if (accepted2)
      Node2->RunData().SecondaryNodes.push_back(ParentNode);
    // With both ends accepted, neither test above can have set Pinched in this call, so it dates
    // from an earlier edge: the front was pinched and has now opened again. The next collection
    // then starts an expansion ray from ExpandNode.
    if (Pinched && accepted == 2) {
      Expand = true;
      ExpandNode = valid1 ? Node1 : Node2;
    }
  }
  return accepted;
}

void TFrontDepositionRay::ElementProcessed(TElementSurface* Element) {
  // Not passed on to Parent, since the barriers already cover the ancestors on the same side.
  for (const auto& barrier : BarrierFronts) barrier->ProcessElement(Element);
}

TWhichSide TFrontDepositionRay::InvalidSide() const {
  switch (ValidSide) {
    case wsLeft:
      return wsRight;
    case wsRight:
      return wsLeft;
    default:
      return wsNone;
  }
}

std::unique_ptr<TFrontDepositionWave> TFrontDepositionRay::BeginExpansion() {
  if (!Expand) return nullptr;
  FExpansion = std::make_unique<TInflectionEdgeData>();
  const int count = FrontEdges->Count();
  for (int i = 0; i < count; ++i) {
    const TEdgeFront* edge = (*FrontEdges)[i];
    if (edge->GetNode(0) != ExpandNode && edge->GetNode(1) != ExpandNode) continue;
    FExpansion->Nodes.AddEdgeNodes(*edge);
    // Copies are made because the ray takes ownership of the edges it is given, and this front
    // must keep its own.
    FExpansion->Edges.push_back(std::make_unique<TEdgeFront>(edge->GetNode(0), edge->GetNode(1)));
  }
  FExpansion->SetNode(ExpandNode);
  FrontEdges->BoundaryNodes.CullBoundaryNode(ExpandNode);
  // Facing the opposite side, the expansion ray finds no matching ancestor and holds just its own
  // barrier.
  auto ray = std::make_unique<TFrontDepositionRay>(InvalidSide(), *FExpansion, this);
  ray->SetEvents(OnProcessNode, OnAssessElement, OnProcessElement);
  return ray;
}

void TFrontDepositionRay::EndExpansion() {
  FExpansion.reset();
  // Both flags must be cleared, or the next collection would start the same expansion again.
  Pinched = false;
  Expand = false;
  // Freeing the expansion ray released its front nodes, some of them this
  // ray's.
  ValidateNodes();
}

// --- Barriers

void TBarrierFront::ProcessElement(TElementSurface* Element) {
  // For an element spanning the line from the parent source to the ray's source, takes its nodes
  // on the valid side and gathers triangles on that side up to two steps around them. A triangle
  // can be listed more than once.
  const TCoOrd& start = Front->ParentNode->CoOrd;
  const TCoOrd& end = Front->Node->CoOrd;
  if (!Element->SpanRay(start, end)) return;
  for (int i = 0; i < 3; ++i) {
    TNode3D* node = Element->Node(i);
    if (node->WhichSide(start, end) != Front->ValidSide) continue;
    for (TNodeContainer* around : node->Elements) {
      const TElementSurface* t1 = FrontDepositionText::AsTriangle(around);
      if (!t1) continue;
      for (int j = 0; j < 3; ++j)
        for (TNodeContainer* next : t1->Node(j)->Elements)
          if (TElementSurface* t2 = FrontDepositionText::AsTriangle(next); t2 && t2->OnSide(Front->ValidSide, start, end))
            Elements.push_back(t2);
    }
  }
}

void TBarrierFront::CommitElements(TNode3D* SourceNode) {
  // Whether the ray's source processed an element is tested here and not when it was listed, as
  // that may happen later. Those marked are then refused by ElementValid in a wave working from
  // ParentNode.
  for (TElementSurface* element : Elements)
    if (element->ElementStatus && element->IsProcessed(SourceNode)) element->SetProcessed(Front->ParentNode);
}
