// The surfaces of a tailings project. Each is a TIN that also holds what a
// deposition run needs and makes on it: the run settings, the vector lists a
// run works through, the results of all raises, the embankment results and
// the node values keeping the pre-run elevations. The surface array knows
// which surface runs deposit on (the deposition surface).
//
// During a run the deposition surface's nodes are raised in place; the
// value set at DepositionResults->SurfaceValueIndex keeps their elevations
// from before the run, from which a stored raise is shown again.
#pragma once

#include <memory>
#include <vector>

#include "deposition/geometry/ListDepositionVector.h"
#include "deposition/inputs/ArrayEmbankmentFill.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/SettingsTDRun.h"
#include "surface/ArraySurface.h"
#include "surface/ListSurfaceElement.h"
#include "surface/Surface.h"

class IProgressBar;
class TDepositionArrays;
class TNodeRunArrays;
class TListDepositionNodePoint;
class TMaterial;
class TVecParams;

class TSurfaceDeposition : public TSurface {
 public:
  // VecParams (not owned) is the model's bundle; the results are made over
  // its materials.
  explicit TSurfaceDeposition(TVecParams* AVecParams);
  ~TSurfaceDeposition() override;

  // --- Results

  // Every raise and embankment result gone, the pond triangles and the
  // active ponds let go; no active raise and no pre-run value set (the set
  // stays among the nodes' values). The nodes go back to their pre-run
  // elevations first: without the results nothing else keeps the ground
  // they were deposited on.
  void ClearDepositionResults();
  bool HasDepositionResults() const;
  bool HasEmbankmentResults() const;
  std::vector<std::vector<ISurfacePtr>> GetEmbankments() const;
  int MaxEmbankmentIndex() const;
  void SetEmbankmentRenderIndex(int Value);
  // The outline of the triangles that carry deposition: those with a node
  // showing a value (the caller's).
  std::unique_ptr<TTwoDEdgeList> GetDepositionEdgeList() const;
  bool UsesMaterial(const TMaterial* Material) const;
  void RunFill();

  // --- Elevations before and during a run

  // A node value set "Deposition Surface" of the elevations now, shaded over
  // 0 .. the vectors' elevation span; it becomes the results' pre-run value
  // set and the value shown by the nodes and triangles. The set of results
  // cleared since goes first while it is still the last set (a run again
  // adds no set at each start).
  void InitialiseRunValueArray();
  // After results were read into a project: the pre-run value set they name
  // is shown; a project saved before its run holds none, and its elevations
  // now are those the run started from, which become the set.
  void BindRunValueArray();
  // The results' pre-run value set is one of the nodes' value sets.
  bool HasPreRunElevations() const;
  // Every node back to its pre-run elevation (nothing without that set),
  // those that came after the set first given theirs (GiveNodesGround).
  void SetPreRunElevations();
  // A node made while the results' pre-run set exists holds no value there
  // (NaN, NodeMade): it came after the run, and has no elevation from before
  // it. Each such node gets the ground where it lies: the plane, at its
  // plan position, of the triangle there through its corners' pre-run
  // elevations (a triangle whose corners all hold one); off every such
  // triangle (off the terrain), where no run deposited, its own elevation.
  // Done before the set is read (the pre-run elevations set, the surface
  // written, triangulated or merged); nothing without a pre-run set.
  void GiveNodesGround();
  // The ground the results were deposited on: at a plan point, the plane of
  // its triangle's corners at their pre-run elevations (NaN outside the
  // terrain), and the lowest pre-run elevation; the surface as it stands
  // without a pre-run value set.
  double GroundElevation(const TCoOrd& CoOrd) const;
  double GroundElevationMin() const;
  // The elevations of a stored raise: every node back to its pre-run
  // elevation, then the nodes inside SurfaceModel take its elevations (a
  // coinciding node its node's, the others its triangles'). Nodes outside it
  // keep their pre-run elevations.
  void SetDTMElevations(const IUpdateUIPtr& UpdateUI, ISurface* SurfaceModel);
  // Every generated embankment whose last stage has a surface with nodes and
  // triangles is merged into this surface: node elevations, then its nodes
  // into the triangulation, then its break lines copied and constrained.
  void MergeEmbankments(const IUpdateUIPtr& UpdateStatus);
  // The bar's range VectorCount x LiftStartIndex .. VectorCount x
  // LiftEndIndex (set in the order that never puts the minimum above the
  // maximum), position at the minimum.
  static void SetRunProgressBar(int VectorCount, int LiftStartIndex, int LiftEndIndex, IProgressBar& ProgressBar);

  // --- Overrides

  // The base test, and not the pre-run value set.
  bool ValueIndexValid(int Index) const override;
  // The base deletion; a set below the pre-run one moves its index down.
  bool DeleteValue(int Index) override;
  // A deleted triangle leaves the pond triangles.
  void DataDeleted(IData* Data) override;
  // A node made while the results' pre-run set exists holds no value there.
  void NodeMade(TNode3D* Node) override;
  // The nodes given their ground (GiveNodesGround) before the surface is
  // written, triangulated or merged, then the base.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;
  void Triangulate(const IUpdateUIPtr& UpdateUI) override;
  void Merge(TMergeType MergeType, ISurface* SurfaceModel, const IUpdateUIPtr& UpdateUI) override;
  // Vectors and pond triangles let go, results removed, then the base.
  void DisposeData() override;
  bool HasRenderData(const IRender* Data) const override;
  void InitialiseGraphics() override;
  void Render(const TGLUniforms& Uniforms) override;

  TSettingsTDRun* RunOptions() const { return FRunOptions.get(); }
  // The surface in flat arrays for the runs over it: made empty, loaded by
  // the first run and kept, so that the next run (a manual run's next raise,
  // a run again after a reset) reads again only what changed.
  TDepositionArrays& RunArrays();
  // The node runs over those arrays, kept with them (nullptr until a run
  // makes it, and after a run that failed). Only a run uses it.
  std::unique_ptr<TNodeRunArrays> RunEngine;

  // Not owned.
  TVecParams* VecParams;
  std::unique_ptr<TArrayEmbankmentFill> EmbankmentResults;
  std::unique_ptr<TListRaiseFill> DepositionResults;
  // Triangles of this surface (references only).
  std::unique_ptr<TListSurfaceElement> PondElements;
  // The vector lists of a run (references only).
  std::unique_ptr<TListDepositionVectors> Vectors;

 private:
  std::unique_ptr<TSettingsTDRun> FRunOptions;
  std::unique_ptr<TDepositionArrays> FRunArrays;
  // The pre-run value set of the results cleared last, while it stays the
  // last set of the nodes: the next run's set takes its place instead of
  // joining it (-1: none).
  int FClearedRunValues = -1;
};

using TSurfaceDepositionPtr = std::shared_ptr<TSurfaceDeposition>;

class TArraySurfaceDeposition : public TArraySurface {
 public:
  TArraySurfaceDeposition(TListDepositionNodePoint* ADepositionNodes, TVecParams* AVecParams);

  // The base removal. The deposition surface stays the same surface: a
  // surface removed before it moves the index down; the deposition surface
  // itself removed leaves the index at most at the new last surface.
  void Remove(int Index) override;
  using TArraySurface::Remove;
  // A new deposition surface.
  ISurfacePtr NewSurface() const override;
  // No deposition surface.
  void RemoveAll() override;
  // The base addition; the first surface becomes the deposition surface.
  ISurfacePtr Add() override;
  using TArraySurface::Add;
  void AddRead(const ISurfacePtr& Surface) override;
  IListDataEdit* AddNew(int ListType) override;
  bool ReadDataArray(TModeRW Action, int Count, TFileVersion Version, TStream& Stream,
                     const IUpdateUIPtr& UpdateUI) override;
  // Moving the surfaces keeps the deposition surface the same surface.
  void MoveDown() override;
  void MoveUp() override;

  void ClearDepositionResults();
  // nullptr for an index outside the array or another kind of surface.
  TSurfaceDeposition* GetSurfaceModel(int Index) const;
  TSurfaceDeposition* SurfaceTD() const { return GetSurfaceModel(SurfaceTDIndex); }
  std::shared_ptr<TSurfaceDeposition> SurfaceTDPtr() const;

  TListDepositionNodePoint* DepositionNodes;
  TVecParams* VecParams;
  int32_t SurfaceTDIndex = -1;
};
