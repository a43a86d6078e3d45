/*
 * Spreads a front over triangles by passing their sides through AddEdge, which either widens the
 * generation being walked or fills the next one. Seeds go into the current generation, triangles
 * entered during the walk into the next, and Advance shifts the lists along until the current one
 * has no front node. Progress lives in the nodes' run states and the triangles' processed marks,
 * so the order of freeing, validating and collecting matters. The flood and the radial front steer
 * this through the virtual node steps.
 */
#include "waterplanes/Front.h"

#include "geometry/Node3D.h"
#include "surface/ElementSurface.h"

namespace {

TElementSurface* AsTriangle(TNodeContainer* Element) { return dynamic_cast<TElementSurface*>(Element); }

}  // namespace

TFront::TFront(ISurface3D* ASurface)
    : FSurface(ASurface),
      FrontEdges(std::make_unique<TListEdgeFront>()),
      NextFrontEdges(std::make_unique<TListEdgeFront>()) {}

// Freeing a generation sets only its listed nodes to rsNone. A root that sits in no list keeps its
// state here, which is why TFrontNodesProcess restores it itself.
TFront::~TFront() {
  BoundaryEdges.Clear();
  NextFrontEdges.reset();
  PreviousFrontEdges.reset();
  FrontEdges.reset();
}

void TFront::SetEvents(TFrontNodeEvent ProcessNode, TFrontElementEvent AssessElement,
                       TFrontElementEvent ProcessElement) {
  OnProcessNode = std::move(ProcessNode);
  OnAssessElement = std::move(AssessElement);
  OnProcessElement = std::move(ProcessElement);
}

void TFront::SetSeedElement(TElementSurface* Element) {
  if (!Element || !ElementValid(Element)) return;
  if (OnAssessElement) OnAssessElement(Element);
  SetElementProcessed(Element);
  // The sides go into the current generation, not the next, because Run starts by walking
  // FrontEdges.
  for (int i = 0; i < 3; ++i) AddEdge(Element->Node(i), Element->Node(TElement2D::NextNodeIndex(i)), *FrontEdges);
  if (OnProcessElement) OnProcessElement(Element);
}

void TFront::Run() {
  // A front of a single node goes on as well: that node may lead on to the
  // rest of the ground (a flood whose first ring holds one wet node).
  while (FrontEdges->FrontNodes.Count() > 0) {
    WalkGeneration();
    Advance();
  }
}

void TFront::WalkGeneration() {
  for (int i = 0; i < FrontEdges->Count(); ++i) {
    const TEdgeFront* edge = (*FrontEdges)[i];
    TNode3D* a = edge->GetNode(0);
    TNode3D* b = edge->GetNode(1);
    if (a->RunState == rsSuspended && b->RunState == rsSuspended) {
      // Listing the pair again keeps it in view of the coming ValidateNodes; otherwise it would
      // drop out once its old list is freed.
      NextFrontEdges->Add(a, b);
      NextFrontEdges->FrontNodes.Add(a);
      NextFrontEdges->FrontNodes.Add(b);
    }
  }
  // Nodes activated during the walk join it: the length is read afresh.
  for (int i = 0; i < FrontEdges->FrontNodes.Count(); ++i) {
    TNode3D* node = FrontEdges->FrontNodes[i];
    ProcessFrontNode(node);
    if (OnProcessNode) OnProcessNode(node);
  }
}

void TFront::AddBoundaryNodes() { FrontEdges->AddBoundaryNodes(); }

bool TFront::EdgeAvailable(TNode3D* /*Node1*/, TNode3D* /*Node2*/) { return false; }

bool TFront::ElementValid(TElementSurface* Element) {
  Element->ElementStatus.Make();
  if (Element->IsProcessed(nullptr)) return false;
  return OnIsElementValid ? OnIsElementValid(Element) : true;
}

bool TFront::FrontStopped() { return false; }

void TFront::CollectBoundaryEdges() {
  if (!PreviousFrontEdges) return;
  PreviousFrontEdges->OuterBoundaryEdges.CullHangingEdges();
  // Moved out now because this generation is freed at the next Advance, and its outer edges would
  // go with it.
  BoundaryEdges.TakeAll(PreviousFrontEdges->OuterBoundaryEdges);
}

void TFront::ActivateNode(TNode3D* Node) {
  if (!Node->Inactive()) return;
  FrontEdges->FrontNodes.Add(Node);
  Node->RunState = rsFront;
}

void TFront::ProcessFrontNode(TNode3D* Node) {
  if (Node->RunState != rsFront) return;
  // ProcessElement only marks triangles and adds to the front; the node's
  // triangle array stays as it is.
  for (std::size_t k = 0; k < Node->Elements.size(); ++k)
    if (TElementSurface* element = AsTriangle(Node->Elements[k])) ProcessElement(Node, element);
}

void TFront::ProcessNode(TNode3D* Node) { ProcessFrontNode(Node); }

void TFront::SetElementProcessed(TElementSurface* Element) { Element->SetProcessed(nullptr); }

void TFront::SetRootNode(TNode3D* Node) {
  if (!Node) return;
  FRootNode = Node;
  // The root is active before its triangles are seeded, so its sides take AddEdge's activating
  // branch. For a triangle root, A, B with A and B inactive and acceptable, side root-A activates
  // A, A-B activates B and B-root changes nothing: two front nodes, no edge.
  Node->RunState = rsFront;
  for (std::size_t k = 0; k < Node->Elements.size(); ++k)
    if (TElementSurface* element = AsTriangle(Node->Elements[k])) SetSeedElement(element);
  // UpdateNode lists nodes without touching their run state; until they are marked rsFront,
  // ProcessFrontNode skips them.
  ValidateNodes();
}

int TFront::UpdateEdgeNodes(TNode3D* Node1, TNode3D* Node2, TFrontNodes& Nodes) {
  int accepted = UpdateNode(Node1, Nodes) ? 1 : 0;
  if (UpdateNode(Node2, Nodes)) ++accepted;
  return accepted;
}

bool TFront::UpdateNode(TNode3D* Node, TFrontNodes& Nodes) {
  Nodes.Add(Node);
  return true;
}

void TFront::ValidateNodes() { FrontEdges->FrontNodes.Validate(); }

void TFront::ProcessElement(TNode3D* Node, TElementSurface* Element) {
  // Comes before the validity test, so refused triangles are assessed too; SetSeedElement assesses
  // only accepted ones.
  if (OnAssessElement) OnAssessElement(Element);
  if (!ElementValid(Element)) return;
  SetElementProcessed(Element);
  for (int i = 0; i < 3; ++i) {
    TNode3D* a = Element->Node(i);
    TNode3D* b = Element->Node(TElement2D::NextNodeIndex(i));
    a->RunData().ProcessorNode = Node;
    b->RunData().ProcessorNode = Node;
    AddEdge(a, b, *NextFrontEdges);
  }
  if (OnProcessElement) OnProcessElement(Element);
}

void TFront::AddEdge(TNode3D* Node1, TNode3D* Node2, TListEdgeFront& List) {
  // Activation adds to FrontEdges whatever List is, so these nodes are walked in the current
  // generation and the side is recorded nowhere.
  if (!Node1->Inactive() || !Node2->Inactive()) {
    ActivateNode(Node1);
    ActivateNode(Node2);
    return;
  }
  // An accepted node is already in List when the count comes back. With Node1 accepted and Node2
  // refused the count is 1: Node1 joins that front and the side becomes an outer ctConnection
  // edge.
  switch (UpdateEdgeNodes(Node1, Node2, List.FrontNodes)) {
    case 0:
      List.AddOuterEdge(ctBoundary, Node1, Node2);
      break;
    case 1:
      List.AddOuterEdge(ctConnection, Node1, Node2);
      break;
    case 2:
      List.Add(Node1, Node2);
      break;
    default:
      break;
  }
}

void TFront::Advance() {
  // This assignment frees the old previous generation, whose nodes fall to rsNone even if a newer
  // list holds them too, so ValidateNodes must come after it. Generation 1 is freed when
  // generation 3 becomes current.
  PreviousFrontEdges = std::move(FrontEdges);
  FrontEdges = std::move(NextFrontEdges);
  NextFrontEdges = std::make_unique<TListEdgeFront>();
  ValidateNodes();
  AddBoundaryNodes();
  CollectBoundaryEdges();
}

// --- The flood

TFrontNodesProcess::~TFrontNodesProcess() {
  if (FRootNode && FRootNode->RunState == rsFront) FRootNode->RunState = FRootState;
}

void TFrontNodesProcess::ProcessFront(TElementSurface* SeedElement, TFrontNodeValid AIsNodeValid,
                                      TFrontElementValid AOnIsElementValid, TFrontElementEvent AProcessElement) {
  OnIsNodeValid = std::move(AIsNodeValid);
  OnIsElementValid = std::move(AOnIsElementValid);
  OnProcessElement = std::move(AProcessElement);
  // The seed is tested but not marked, so it can pass again among the root's triangles and be
  // reported a second time.
  if (!SeedElement || !ElementValid(SeedElement)) return;
  if (OnProcessElement) OnProcessElement(SeedElement);
  TNode3D* root = nullptr;
  for (int i = 0; i < 3 && !root; ++i)
    if (NodeValid(SeedElement->Node(i))) root = SeedElement->Node(i);
  if (!root) return;
  // Saved before SetRootNodeValue overwrites it with rsFront; the destructor puts it back.
  FRootState = root->RunState;
  SetRootNodeValue(root);
  Run();
}

void TFrontNodesProcess::ActivateNode(TNode3D* Node) {
  if (Node->Inactive() && NodeValid(Node)) TFront::ActivateNode(Node);
}

bool TFrontNodesProcess::UpdateNode(TNode3D* Node, TFrontNodes& Nodes) {
  if (!NodeValid(Node)) return false;
  Nodes.Add(Node);
  return true;
}

// --- The radial front

void TFrontRadial::ValidateNodes() {
  const TCoOrd centre = GetCentre();
  // False means the offsets were written but no run state was chosen, so the base rule activates
  // the whole list.
  if (!FrontEdges->SetNodeStatus(centre)) TFront::ValidateNodes();
}
