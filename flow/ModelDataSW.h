// The data of one flow model: the terrain surface the flow runs on (one of
// the document's surfaces), the surface value that gives the initial
// depths, the default friction law and the friction areas overriding it,
// the boundary lists and the boundary lines placing them, and, for the
// finite-volume model, the time-integration scheme with the node and cell
// lists that hold the flow state. Stored in a fixed order with version
// gates, in the project file and in the flow result file's copy of it.
//
// Make it with TModelDataSWFV::Create, which selects the first surface of
// the document once everything exists.
#pragma once

#include <memory>

#include "flow/FDBoundary.h"
#include "flow/FDBoundaryLine.h"
#include "flow/ListUSWFV.h"
#include "flow/SWAreaFriction.h"
#include "flow/Sf2D.h"
#include "flow/Unsteady.h"
#include "surface/ArraySurface.h"
#include "waterplanes/ModelDataSurface.h"

class TFileVerify;
class TVerifyNode;

class TModelDataSW : public TModelDataSurface {
 public:
  // The value index of a model without surface values to start from.
  static constexpr int NoValue = -100;

  explicit TModelDataSW(TGetProjectionParams ProjectionParams) : TModelDataSurface(std::move(ProjectionParams)) {}

  // A Manning law; empty friction areas, boundary lists and boundary lines.
  void CreateData() override;
  // Takes the model off its surface, then frees the friction areas, the
  // boundary lines and the boundary lists.
  void FreeData() override;
  // The friction areas and the boundary lines, drawn by GLRender.
  void RenderAddData(IGLRender& GLRender) override;
  // No surfaces, a new Manning law, no areas, lists or lines.
  void ClearModelData() override;
  // Friction law, surface index (1.26), value index, friction areas,
  // boundary lists, boundary lines. False without a checker.
  bool StreamData(TModeRW Action, TFileVerify& FileVerify, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;

  TArraySurface* Surfaces() const { return FSurfaces; }
  // Keeps the array and selects its first surface (none without one).
  virtual void SetSurfaces(TArraySurface* Value);
  const ISurfacePtr& Surface() const { return FSurface; }
  // Nothing for the current surface. Otherwise the surface, the value index
  // it suggests, and the boundary lines emptied and bound to its nodes and
  // triangles.
  virtual void SetSurface(ISurfacePtr Value);
  // The surface's position among the document's surfaces, -1 for none.
  int SurfaceIndex() const;
  // The surface at that position; none outside the document's surfaces.
  void SetSurfaceIndex(int Value);
  int ValueIndex() const { return FValueIndex; }
  virtual void SetValueIndex(int Value) { FValueIndex = Value; }
  // The value index a surface suggests: the value its nodes show, else the
  // first value when they carry values, else NoValue.
  static int SuggestedValueIndex(const ISurfacePtr& Surface);
  TListNodeSurface* Nodes() const { return FSurface ? FSurface->GetNodesSurface() : nullptr; }
  TListElementSurface* Elements() const { return FSurface ? FSurface->GetElements() : nullptr; }

  // The law of the friction area at the point, else the default law.
  ISf2DPtr GetSF(const TCoOrd& CoOrd) const;
  // GetSF for many points: the areas indexed once.
  TFrictionFunction FrictionFunction() const;
  // Sorts the boundary lists, then lays the boundary lines onto the faces.
  void InitialiseBoundaries(TListEdgeFV& Edges);
  // When ASurface is the model's: the document's first remaining surface
  // (none when there is none) is selected as SetSurface selects it.
  void DeleteSurface(const ISurfacePtr& ASurface);
  // When both are the model's surface and value: no value (NoValue).
  void DeleteValue(const ISurfacePtr& ASurface, int AValueIndex);
  // "Surface" under Items: the surface's own checks, or "Surface undefined"
  // (2). The highest severity.
  int Verify(TSetSurfaceVerifyScope Scope, TVerifyNode& Items);
  virtual int VerifyData(TSetSurfaceVerifyScope Scope, TVerifyNode& Items);

  TArrayAreaFriction* AreaFriction() const { return FAreaFriction.get(); }
  TFDArrayListBoundary* Boundaries() const { return FBoundaries.get(); }
  TArrayFDBoundaryLine* BoundaryLines() const { return FBoundaryLines.get(); }
  const ISf2DPtr& Sf() const { return FSf; }
  void SetSf(ISf2DPtr Value) { FSf = std::move(Value); }

 protected:
  // The node list of the surface, or an empty one: the boundary lines and
  // the flow nodes are streamed against it.
  TListNodeSurface& StreamNodes() const;

  std::unique_ptr<TArrayAreaFriction> FAreaFriction;
  std::unique_ptr<TFDArrayListBoundary> FBoundaries;
  std::unique_ptr<TArrayFDBoundaryLine> FBoundaryLines;
  ISf2DPtr FSf;
  ISurfacePtr FSurface;
  TArraySurface* FSurfaces = nullptr;
  int FValueIndex = NoValue;

 private:
  std::unique_ptr<TListNodeSurface> FNoNodes;
};

class TModelDataSWFV : public TModelDataSW {
 public:
  explicit TModelDataSWFV(TGetProjectionParams ProjectionParams);
  ~TModelDataSWFV() override;

  // A model over the document's surfaces, its first surface selected.
  static std::shared_ptr<TModelDataSWFV> Create(TArraySurface* Surfaces, TGetProjectionParams ProjectionParams);

  // Adds the Euler scheme.
  void CreateData() override;
  void FreeData() override;
  // The base's fields, then the scheme (Int32), the flow nodes against the
  // surface's nodes and the cells' stored data.
  bool StreamData(TModeRW Action, TFileVerify& FileVerify, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;
  // Also moves the node list's result columns from the old surface's node
  // grid to the new one's, and gives the node list the new surface.
  void SetSurface(ISurfacePtr Value) override;
  // Also sets the nodes' depths from that value (0 and above).
  void SetValueIndex(int Value) override;
  void SetInititialDepth(int AValueIndex) { UNode.SetInitialDepth(AValueIndex); }
  // The node list fits itself to the surface first.
  int VerifyData(TSetSurfaceVerifyScope Scope, TVerifyNode& Items) override;

  // 0 Euler, 1 midpoint, 2 third order; -1 without a scheme.
  int UnsteadyModel() const { return Unsteady ? Unsteady->ModelType() : -1; }
  // 0 Euler, 2 third order, any other value the midpoint rule.
  void SetUnsteadyModel(int Value) { Unsteady = CreateUnsteady(Value); }

  // Declared in this order: the cells refer to the nodes.
  TListUSWNodeFV UNode;
  TListUSWElementFV UElement;
  IUnsteadyU2DPtr Unsteady;
};
