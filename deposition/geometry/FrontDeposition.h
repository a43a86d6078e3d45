// The fronts of a deposition beach. A wave (TFrontDepositionWave) spreads
// the beach as a radial front around its source, a node run (DepositionNode.h):
// every surface node it reaches is offered to the source, which raises it to
// the beach elevation at its chainage when that is above it. Where the ground
// rises above the beach the front stops; the nodes behind such an obstacle
// cannot be seen from the source. For them the wave hands a piece of its
// front to a ray (TFrontDepositionRay) whose source is a child node run at
// the corner where the line of sight bends, so chainage runs around the
// obstacle. A ray keeps to one side of the line from its parent's source
// through the corner, may hand pieces to rays of its own, and leaves barrier
// marks (TBarrierFront) so that its parent does not flood what it covered.
//
// Triangle marks: a front marks a triangle processed with its own source as
// the data object and enters a triangle only while it is not processed for
// that source; a barrier triangle is processed for every source and never
// entered.
//
// Rays run depth first inside the advance of the front that made them. The
// fronts waiting for their rays are kept on a list on the heap, not on the
// thread's stack, so rugged ground that nests rays deeply cannot overflow
// the worker's stack; the order of the work is that of nested calls. Run a
// wave through its own Run (TFront::Run would run its rays by nesting).
#pragma once

#include <memory>
#include <vector>

#include "deposition/geometry/BoundaryIndex.h"
#include "waterplanes/Front.h"

class TBarrierFront;
class TDepositionNodeRun;
class TFrontDepositionRay;

// A piece of front handed from one front to a new ray: the front edges taken
// over (they pass to the ray), their nodes, the node where the walk ended and
// the edge at which it found a node visible from the source.
class TInflectionEdgeData {
 public:
  TNode3D* Node() const { return FNode; }
  // Also adds the node to Nodes.
  void SetNode(TNode3D* Value);
  // The processor node of Node for wsOn when it has one; Node otherwise.
  TNode3D* SourceNode(TWhichSide Side) const;

  // nullptr when the walk found no visible node.
  TEdgeFront* Edge = nullptr;
  std::vector<std::unique_ptr<TEdgeFront>> Edges;
  TFrontNodes Nodes;

 private:
  TNode3D* FNode = nullptr;
};

class TFrontDepositionWave : public TFrontRadial {
 public:
  // The front over ASurface around the source ANode (not owned).
  TFrontDepositionWave(TDepositionNodeRun* ANode, ISurface3D* ASurface);
  // A root the wave set rsFront without listing it (the source refused it)
  // is left inactive, as every node a generation held.
  ~TFrontDepositionWave() override;

  // Runs the front and, depth first, every ray it hands pieces to.
  void Run();
  // A child node run of the source at SourceNode's position; nullptr for
  // nullptr.
  TDepositionNodeRun* GetChildNode(TNode3D* SourceNode);

  // --- Overrides of the front

  // False when either node's final source is this front's source.
  bool EdgeAvailable(TNode3D* Node1, TNode3D* Node2) override;
  // While the triangle is not processed for the source (OnIsElementValid is
  // not consulted).
  bool ElementValid(TElementSurface* Element) override;
  // The base collection of outer edges, then the inflections (and for a ray,
  // first its expansion).
  void CollectBoundaryEdges() override;
  // A node without beach data is offered to the source; it never joins the
  // front here.
  void ActivateNode(TNode3D* Node) override;
  // Processed for the source, then ElementProcessed.
  void SetElementProcessed(TElementSurface* Element) override;
  // The root is offered to the source (and listed when accepted), then the
  // base seeding.
  void SetRootNode(TNode3D* Node) override;
  // Joins Nodes when the source accepts it.
  bool UpdateNode(TNode3D* Node, TFrontNodes& Nodes) override;
  // The radial rule; a front whose centre has no plan position, and a node
  // whose offset is not a number, are never suspended (they would wait for
  // ever).
  void ValidateNodes() override;
  // The source's coordinate.
  TCoOrd GetCentre() override;

  // --- Added operations

  // Passed on to the parent front.
  virtual void ElementProcessed(TElementSurface* Element);
  // True; not called.
  virtual bool FrontAvailable() { return true; }
  // True; not called.
  virtual bool NodeValid() { return true; }

  // The source; not owned.
  TDepositionNodeRun* Node;
  // The front that made this one; nullptr for the first wave.
  TFrontDepositionWave* Parent = nullptr;

 protected:
  // A ray's expansion before the outer edges are collected: the child to
  // run, nullptr when none is due (always for a wave).
  virtual std::unique_ptr<TFrontDepositionWave> BeginExpansion() { return nullptr; }
  // After the expansion's child has run and been freed.
  virtual void EndExpansion() {}
  // The straight line from the source to Node crosses the outer edges
  // collected so far.
  bool Shadowed(const TNode3D* EndNode) { return FShadow.Intersection(EndNode); }

 private:
  enum TCollectStage : uint8_t { csNone, csExpansion, csAfterExpansion, csCollect, csInflections };

  // One step of the run: a child front to run to its end and free before
  // this one is stepped again, or nullptr when this front is done.
  std::unique_ptr<TFrontDepositionWave> Step();
  // The collection after an advance, resumed where it left off: a child to
  // run first, or nullptr when the collection is complete.
  std::unique_ptr<TFrontDepositionWave> ContinueCollection();
  // From the inflection index on: the ray of the first boundary node that
  // qualifies (taken out of the list with its piece of front), or nullptr.
  std::unique_ptr<TFrontDepositionWave> NextInflection();
  // The piece of front from a boundary node along the front while its nodes
  // stay shadowed.
  std::unique_ptr<TInflectionEdgeData> ExtractInflection(const TBoundaryData& Boundary);

  TFrontBoundaryIndex FShadow;
  bool FDriven = false;
  TCollectStage FStage = csNone;
  int FInflection = 0;
  // The piece and boundary entry of the ray that runs now.
  std::unique_ptr<TInflectionEdgeData> FPendingPiece;
  std::unique_ptr<TBoundaryData> FPendingBoundary;
};

class TFrontDepositionRay : public TFrontDepositionWave {
 public:
  // A ray with side AValidSide for the piece AInflectionData of AParent's
  // front: its source is a child node run at the piece's source node, its
  // front the piece's edges and nodes (the edges pass to the ray), and
  // unless the side is wsOn one barrier on itself and one on every ancestor
  // ray of the same side up to the first that is not.
  TFrontDepositionRay(TWhichSide AValidSide, TInflectionEdgeData& AInflectionData, TFrontDepositionWave* AParent);
  // Every barrier commits its triangles for the ray's source.
  ~TFrontDepositionRay() override;

  // The piece's edges join the front (owned from now on); its nodes become
  // rsFront front nodes.
  void AddInflectionData(TInflectionEdgeData& InflectionData);
  // A node on the valid side is offered to this ray's source, another to the
  // parent's; an accepted node joins Nodes either way.
  int UpdateNodeSide(bool SideValid, TNode3D* ANode, TFrontNodes& Nodes);
  // The side rule of an active ray (an inactive one uses the base rule):
  // -1 drops a side with both ends beyond the ray line.
  int UpdateEdgeNodes(TNode3D* Node1, TNode3D* Node2, TFrontNodes& Nodes) override;
  // Every barrier front takes the triangle; the parent is not told.
  void ElementProcessed(TElementSurface* Element) override;
  // wsRight for wsLeft, wsLeft for wsRight, else wsNone.
  TWhichSide InvalidSide() const;

  // An expansion ray is due at the next advance, from ExpandNode.
  bool Expand = false;
  TNode3D* ExpandNode = nullptr;
  // The front has been cut off against the ray line.
  bool Pinched = false;
  std::vector<std::unique_ptr<TBarrierFront>> BarrierFronts;
  // The parent front's source: the ray line runs from it to this ray's.
  TDepositionNodeRun* ParentNode;
  // False for side wsOn: the ray behaves as a plain wave.
  bool RayActive;
  TWhichSide ValidSide;

 protected:
  std::unique_ptr<TFrontDepositionWave> BeginExpansion() override;
  void EndExpansion() override;

 private:
  std::unique_ptr<TInflectionEdgeData> FExpansion;
};

// The triangles a ray entered near its ray line, on its valid side: when the
// ray is freed they are marked processed for the parent's source too, so
// the parent does not flood the area the ray covered.
class TBarrierFront {
 public:
  explicit TBarrierFront(TFrontDepositionRay* AFront) : Front(AFront) {}

  // A triangle spanning the ray line: for each of its nodes strictly on the
  // valid side, every triangle two node steps away that lies wholly on the
  // valid side or on the line is collected.
  void ProcessElement(TElementSurface* Element);
  // Every collected triangle processed for SourceNode is marked processed
  // for the ray's parent source.
  void CommitElements(TNode3D* SourceNode);

  // The triangles (not owned; an entry may repeat).
  std::vector<TElementSurface*> Elements;
  // The ray whose line and side are used; not owned.
  TFrontDepositionRay* Front;
};
