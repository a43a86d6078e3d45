// Deposition nodes: the surface node from which material is discharged
// (TDepositionNode, the stored form of deposition points and line nodes) and
// the working form of one deposition step (TDepositionNodeRun).
//
// A deposition vector makes a node run at its discharge coordinate; the run
// spreads the beach over the surface with a wave front and, behind
// obstacles, ray fronts (FrontDeposition.h), raising every node it reaches
// to the beach elevation of the material's complex profile at the node's
// chainage; it repeats the beach while the material's profiles iterate
// their slopes, then sums the fill of the triangles the beach touched into
// the elevation bands of the material's zones. Child node runs are the
// sources of the ray fronts; the chainage of a child continues from its
// parent, so chainage is measured along the path around obstacles.
//
// A node run works on the surface's nodes and triangles without locks, on
// its caller's thread; ForceLinearFall is one flag of the whole process, so
// node runs must not overlap, and no profile may be evaluated elsewhere
// while one runs.
//
// Between its beach runs a node run resets only what its last beach run
// touched (the nodes of the triangles its fronts entered, and its root),
// which leaves the surface as a reset of the whole surface would; its first
// beach run resets the whole surface, since what earlier work left on it is
// not known.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "deposition/inputs/BeachData.h"
#include "surface/FillData.h"
#include "surface/NodeSurface.h"
#include "waterplanes/Front.h"

class ISurface;
class TArrayMaterial;
class TComplexBeachData;
class TElementSurface;
class TListElementSurface;
class TListNodeSurface;
class TListRaiseElev;
class TListSurfaceElement;
class TMaterial;
class TVectorFill;
class TVectorSlopeArray;

// The node type of a deposition line node (stored as one byte).
enum TDepositionNodeType : uint8_t { dntNone, dntOpenEdge };

// The model inputs vector generation reads; references, not owned.
class TVecParams {
 public:
  TVecParams(TArrayMaterial* AMaterials, TListRaiseElev* ARaiseElevations, TVectorSlopeArray* ASideSlopes)
      : Materials(AMaterials), RaiseElevations(ARaiseElevations), SideSlopes(ASideSlopes) {}

  TArrayMaterial* Materials;
  TListRaiseElev* RaiseElevations;
  TVectorSlopeArray* SideSlopes;
};

class TDepositionNode : public TNodeSurface {
 public:
  // Enabled, order 1.0. (A subclass's SetEnabled is not reached from here:
  // it sets its own state in its constructor.)
  explicit TDepositionNode(TMaterial* AMaterial);
  // The same, with the working list of the triangles a run touches and the
  // deposition surface (neither owned).
  TDepositionNode(TMaterial* AMaterial, TListSurfaceElement* AAssessedElements, ISurface* ASurface);

  // "Deposition Node".
  QString Descriptor() const override;
  // The surface node's stored form (value array from 1.6, coordinate, tag,
  // code), then from 1.23 Enabled (1 byte) and DepositionOrder (Single).
  // Older files leave it enabled with order 1.0.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value) { FEnabled = Value; }
  float DepositionOrder() const { return FDepositionOrder; }
  void SetDepositionOrder(float Value) { FDepositionOrder = Value; }
  // The surface's triangle and node lists; nullptr without a surface.
  TListElementSurface* SurfaceElements() const;
  TListNodeSurface* SurfaceNodes() const;

  // The triangles a run touches (the caller's assess callback fills it);
  // not owned.
  TListSurfaceElement* AssessedElements = nullptr;
  // The deposition surface; not owned, not kept alive.
  ISurface* Surface = nullptr;
  // The discharged material; not owned.
  TMaterial* Material = nullptr;

 protected:
  bool FEnabled = true;
  float FDepositionOrder = 1.0f;
};

class TDepositionNodeRun : public TDepositionNode {
 public:
  // As for the node, with no children. The coordinate is the discharge
  // point in plan and, in z, the beach head.
  TDepositionNodeRun(TMaterial* AMaterial, TListSurfaceElement* AAssessedElements, ISurface* ASurface);
  // Frees the children with their own children.
  ~TDepositionNodeRun() override;

  // A child at NodeCoOrd (owned by this run): same material, list and
  // surface, this run's beach head, chainage this run's plus the plan
  // distance to NodeCoOrd, z the beach elevation at that chainage.
  TDepositionNodeRun* CreateChild(const TCoOrd& NodeCoOrd);
  // Offers a surface node to this source: True at once when the node's
  // final source is this run; otherwise the beach elevation at this run's
  // chainage plus the plan distance to the node, which raises the node and
  // makes this run its source when it is a number above the node.
  bool UpdateNodeRunData(TNode3D* ANode);
  // One beach over the surface from FlowSourceNode; the beach length: the
  // largest chainage reached, -infinity when no node was reached.
  double RunDeposition();
  // nullptr for an infinite length; else the material's zones of a beach of
  // that length below the run's z.
  std::unique_ptr<TComplexBeachData> GetBeachData(double BeachLength) const;
  // The deposition step of one vector: the profile iteration (the beach
  // zones go to VectorFill), then the fill of every assessed triangle into
  // the material's elevation bands at PondElevation; every triangle around
  // a node the beach raised is assessed (OnAssessElement), whether a front
  // entered it or not. The caller owns the
  // results' TFillData (FillDataArray::FreeFillResultData). When the run
  // ends, however it ends, ForceLinearFall is off again and no zone profile
  // points at the beach zones (they belong to VectorFill).
  std::vector<TFillResult> Run(double PondElevation, TVectorFill* VectorFill);

  void SetOnAssessElement(TFrontElementEvent Value) { FOnAssessElement = std::move(Value); }
  void SetOnProcessElement(TFrontElementEvent Value) { FOnProcessElement = std::move(Value); }
  const TFrontElementEvent& OnAssessElement() const { return FOnAssessElement; }
  const TFrontElementEvent& OnProcessElement() const { return FOnProcessElement; }

  // How the profile iteration of the last Run ended: pcConverged, or
  // pcNotConverging when the profiles gave up (the surface is then back at
  // its elevations before the run and the fill is zero: the caller reports
  // it). pcNotConverged before any Run.
  TProfileConverge Converge() const { return FConverge; }
  // The beach runs of the profile iteration of the last Run (the final run
  // with the master shapes not counted).
  int Iterations() const { return FIterations; }

  // A front is about to enter a triangle for this run or one of its
  // children: the triangle and its nodes join what the next reset covers,
  // each once.
  void TouchElement(TElementSurface* Element);
  // A node a front changed outside the triangles it entered (its root).
  void TouchNode(TNode3D* Node);
  // Every node's run data back to its elevation, no run state, and every
  // triangle without processed-for-source marks (barriers stay): the whole
  // surface the first time, afterwards what the last beach touched. Each
  // beach run starts with it.
  void ResetRunData();
  // z and final elevation back to the elevation before the run, on what the
  // last beach touched (elsewhere they are that already).
  void ResetPreRunElevations();

  // Elevation of the beach head.
  double BeachHeadElevation = 0;
  // Flow distance of this source from the discharge point.
  double Chainage = 0;
  // The sources of the ray fronts started from this source; owned.
  std::vector<std::unique_ptr<TDepositionNodeRun>> ChildNodes;
  // The surface node where the wave starts; not owned.
  TNode3D* FlowSourceNode = nullptr;
  // The source this one was made from; nullptr for a discharge point.
  TDepositionNodeRun* ParentNode = nullptr;

 private:
  // What the fronts of a run and its children touched; shared with the
  // children.
  struct TTouched {
    // Each triangle once: entered since the last reset.
    std::vector<TElementSurface*> Elements;
    // The nodes of those triangles, each about once, and the root.
    std::vector<TNode3D*> Nodes;
    // The next reset covers the whole surface.
    bool Whole = true;
  };

  // The largest chainage over the touched nodes that hold data.
  double MaxChainage() const;
  // Every triangle around a node the last beach moved is offered to
  // OnAssessElement, entered or not, so that the fill counts all the ground
  // the beach raised.
  void AssessRaisedElements();
  // The slope iteration and the final run with the master shapes.
  void ProfileIteration(TVectorFill* VectorFill);

  TFrontElementEvent FOnAssessElement;
  TFrontElementEvent FOnProcessElement;
  std::shared_ptr<TTouched> FTouched;
  TProfileConverge FConverge = pcNotConverged;
  int FIterations = 0;
  // The beach zones when Run is given no vector fill to hold them.
  std::unique_ptr<TComplexBeachData> FBeachData;
};
