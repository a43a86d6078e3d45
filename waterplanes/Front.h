// The advancing front: visits the triangles of a surface outward from a
// seed, one generation at a time, and calls back for every triangle and node
// it reaches. Which triangles it may enter, which nodes join the front and
// what happens on the way are decided by callbacks and by the virtual
// operations that subclasses override: the water plane floods with
// TFrontNodesProcess, the deposition fronts derive from TFrontRadial.
//
// A front keeps its progress on the surface's own objects: each node's run
// state (rsFront while active; rsSuspended held back by the radial rule;
// rsNone again when the generation list that held it is freed) and each
// triangle's processed status, which the owner clears afterwards. Every
// triangle it meets needs a status record; a front makes a missing one. Only
// one front works on a surface at a time, on its caller's thread; nested
// fronts run to completion inside their parent's advance.
//
// Calling order: construct, optionally SetEvents, seed with SetSeedElement or
// SetRootNodeValue, Run, destroy.
#pragma once

#include <functional>
#include <memory>

#include "geometry/Node3D.h"
#include "waterplanes/FrontEdge.h"

class ISurface3D;
class TElementSurface;
class TNode3D;
struct TCoOrd;

using TFrontElementValid = std::function<bool(TElementSurface* Element)>;
using TFrontElementEvent = std::function<void(TElementSurface* Element)>;
using TFrontNodeEvent = std::function<void(TNode3D* Node)>;
using TFrontNodeValid = std::function<bool(TNode3D* Node)>;

class TFront {
 public:
  // Surface is not kept alive by the front.
  explicit TFront(ISurface3D* ASurface);
  // Frees the outer edges and the generations (their front nodes fall back
  // to rsNone).
  virtual ~TFront();
  TFront(const TFront&) = delete;
  TFront& operator=(const TFront&) = delete;

  ISurface3D* Surface() const { return FSurface; }
  // Each may be empty.
  void SetEvents(TFrontNodeEvent ProcessNode, TFrontElementEvent AssessElement, TFrontElementEvent ProcessElement);
  // Seeds the current generation from one triangle: nothing when ElementValid
  // refuses it; otherwise assessed, marked processed, its three sides added,
  // then reported to OnProcessElement.
  void SetSeedElement(TElementSurface* Element);
  // The root node (through the virtual SetRootNode).
  void SetRootNodeValue(TNode3D* Node) { SetRootNode(Node); }
  TNode3D* RootNode() const { return FRootNode; }
  // Generation after generation while the current generation has a front
  // node: carries the edges whose two nodes are suspended, processes every
  // front node (nodes activated meanwhile join the same walk), then
  // advances.
  void Run();

  // --- Virtual operations, in the order subclasses know them

  // FrontEdges' open-edge nodes.
  virtual void AddBoundaryNodes();
  // Not called by any front here: False.
  virtual bool EdgeAvailable(TNode3D* Node1, TNode3D* Node2);
  // False for a processed triangle; else OnIsElementValid (True without it).
  virtual bool ElementValid(TElementSurface* Element);
  // Not called by any front here: False.
  virtual bool FrontStopped();
  // The previous generation's outer edges, less the hanging connections,
  // move to BoundaryEdges.
  virtual void CollectBoundaryEdges();
  // An inactive node joins the current generation's front nodes as rsFront.
  virtual void ActivateNode(TNode3D* Node);
  // Only for an rsFront node: every triangle of the node in stored order
  // goes through ProcessElement.
  virtual void ProcessFrontNode(TNode3D* Node);
  // ProcessFrontNode; not called by any front here.
  virtual void ProcessNode(TNode3D* Node);
  // The triangle becomes a barrier (processed for every front).
  virtual void SetElementProcessed(TElementSurface* Element);
  // Nothing for nullptr; otherwise the node becomes rsFront (listed in no
  // generation), every triangle of it seeds the current generation, then
  // ValidateNodes.
  virtual void SetRootNode(TNode3D* Node);
  // UpdateNode of each node: how many Nodes accepted (0, 1 or 2; a
  // subclass may answer -1 to drop the side).
  virtual int UpdateEdgeNodes(TNode3D* Node1, TNode3D* Node2, TFrontNodes& Nodes);
  // Adds the node (once) and accepts it.
  virtual bool UpdateNode(TNode3D* Node, TFrontNodes& Nodes);
  // Every front node of the current generation becomes rsFront.
  virtual void ValidateNodes();

  TFrontElementValid OnIsElementValid;
  TFrontElementEvent OnAssessElement;
  TFrontElementEvent OnProcessElement;
  TFrontNodeEvent OnProcessNode;

 protected:
  // Node is the front node through which Element was reached.
  void ProcessElement(TNode3D* Node, TElementSurface* Element);
  // One side of an entered triangle: activates both nodes when one is
  // active; otherwise the accepted count decides an outer edge or a front
  // edge in List.
  void AddEdge(TNode3D* Node1, TNode3D* Node2, TListEdgeFront& List);
  // Next becomes current, current previous, the old previous is freed; then
  // ValidateNodes, AddBoundaryNodes, CollectBoundaryEdges.
  void Advance();
  // The walk of one generation, before its advance: the edges whose two
  // nodes are suspended are carried into the next generation, then every
  // front node is processed (nodes activated meanwhile join the walk).
  void WalkGeneration();

  ISurface3D* FSurface;
  TFrontBoundaries BoundaryEdges;
  std::unique_ptr<TListEdgeFront> FrontEdges;
  std::unique_ptr<TListEdgeFront> NextFrontEdges;
  std::unique_ptr<TListEdgeFront> PreviousFrontEdges;
  TNode3D* FRootNode = nullptr;
};

// The node-validated flood: a node joins the front only when OnIsNodeValid
// accepts it, so the front spreads through the valid nodes connected to the
// root through accepted triangles.
class TFrontNodesProcess : public TFront {
 public:
  using TFront::TFront;
  // The root the flood set rsFront goes back to the state it had before, as
  // the listed nodes fall back to rsNone, so a later flood may pass it.
  ~TFrontNodesProcess() override;

  // Stores the callbacks; when ElementValid accepts the seed it is reported
  // to AProcessElement (not marked), and its first valid node in node order
  // becomes the root and the flood runs from it. No valid node, or no node
  // test: nothing runs.
  void ProcessFront(TElementSurface* SeedElement, TFrontNodeValid AIsNodeValid, TFrontElementValid AOnIsElementValid,
                    TFrontElementEvent AProcessElement);

  // Only an inactive node that OnIsNodeValid accepts (none without it).
  void ActivateNode(TNode3D* Node) override;
  // Only a node that OnIsNodeValid accepts joins Nodes.
  bool UpdateNode(TNode3D* Node, TFrontNodes& Nodes) override;

  TFrontNodeValid OnIsNodeValid;

 private:
  bool NodeValid(TNode3D* Node) const { return OnIsNodeValid && OnIsNodeValid(Node); }

  TRunState FRootState = rsNone;
};

// The front kept near a circle about its centre: after each advance only
// the nearest front nodes stay active and the far side waits.
class TFrontRadial : public TFront {
 public:
  using TFront::TFront;

  // Squared plan offsets from GetCentre onto every front node (in single
  // precision); with 4 front edges or more a node within 1.1 times the least
  // squared offset stays rsFront and the others are suspended; with fewer,
  // every front node is rsFront.
  void ValidateNodes() override;
  virtual TCoOrd GetCentre() = 0;
};
