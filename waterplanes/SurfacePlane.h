// A water plane: a pond, the horizontal water surface at an elevation,
// flooded over a terrain TIN from one seed triangle. TSurfacePlane holds its
// own copies of the triangles the water reached and of their nodes, answers
// plan area, slope area and volume at any elevation, gives the outline of the
// water, stores itself in project, result and pond/dam files, and owns a
// display surface that shows the water: the flooded triangles cut at the
// plane elevation, laid flat on it and shaded by depth.
//
// Generate floods once, on a new plane: the triangles stored are exactly
// those reached at the generation elevation (ElevationPlaneMax), whatever
// the plane elevation is moved to later. Areas and volumes at an elevation
// count every stored triangle's part below it. After Generate the plane
// refers to nothing of the terrain, and the terrain's node and triangle lists
// keep their indices.
//
// Generate changes the terrain (node run states, seed flag 8, and through
// the callbacks whatever they mark; triangle statuses are only read, for
// barriers), so nothing else may use that terrain meanwhile. GetBoundary
// runs two tasks and waits for them. Drawing belongs to the UI thread; the
// display surface is made on its first read after the level moved, from
// the plane's own lists, which it only reads while the plane's nodes hold
// their positions (as a flood's copy and a read leave them).
//
// A new plane's flood keeps the water as flat arrays (the nodes'
// coordinates and three corners per triangle); the node and triangle lists
// are made from them, once, when something first asks for the lists (every
// operation of the surface and of the lists goes through them). Most planes
// (a run's trial ponds) are only measured: GetPlaneFill, Volume and
// GetVolElevData answer from the arrays, to the bit, until the lists are
// made. The lists are made under a lock: a run may measure a pond it has
// handed to the window while the window draws it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/Vars.h"
#include "geometry/ListNode3D.h"
#include "surface/Surface3D.h"
#include "waterplanes/ElementPlane.h"

class TFillData;
class TFloodArrays;
class TListPolyLine;
class TVolElevData;

using TPlaneElementValid = std::function<bool(TElementSurface* Element)>;
using TPlaneElementEvent = std::function<void(TElementSurface* Element)>;

// The flag of a terrain triangle that marks a seed already flooded from.
constexpr int FlagPlaneSeed = 8;

// The plane's nodes: drawn on the water surface, not at their own elevation.
class TListNodePlane : public TListNode3D {
 public:
  std::unique_ptr<TListData> NewList() const override;
  // x, y and ElevationPlane per node.
  std::vector<float> glGetCoOrds(int ValIndex) const override;

  float ElevationPlane = 0;
};

// The display surface's one addition to a surface.
class ISurface3DElevation : public virtual ISurface3D {
 public:
  // The surface becomes the water at Value: depth values named "Base
  // Surface" shaded from 0 to the greatest depth, the triangles cut at Value
  // with the parts above it removed, every node laid at Value.
  virtual void SetTrimElevation(double Value) = 0;
};

using ISurface3DElevationPtr = std::shared_ptr<ISurface3DElevation>;

class TSurface3DElevation : public TSurface3DTin, public ISurface3DElevation {
 public:
  explicit TSurface3DElevation(std::vector<TColor> AColoursPlane) : ColoursPlane(std::move(AColoursPlane)) {}

  void SetTrimElevation(double Value) override;
  // The inherited buffers; then the nodes are hidden and only the
  // elevation fill is drawn (the value buffer hidden).
  void InitialiseGraphics() override;

  std::vector<TColor> ColoursPlane;
};

class ISurfacePlane : public virtual ISurface3D {
 public:
  // Floods the terrain from SeedElement up to AMaxElevation; True when some
  // triangle was reached. Nothing for a nil seed; otherwise the seed's flag
  // 8 is set whatever happens.
  virtual bool Generate(double AMaxElevation, TElementSurface* SeedElement, ISurface3D* SurfaceModel) = 0;
  // The outline of the water (the caller's), islands as holes.
  virtual std::unique_ptr<TListPolyLine> GetBoundary() = 0;
  virtual TListElementPlane* GetPlaneElementList() const = 0;
  virtual double GetElevationPlane() const = 0;
  virtual double GetElevationPlaneMax() const = 0;
  virtual ISurface3DElevation* GetPlane() const = 0;
  virtual TListElementSurface* GetPlaneElements() const = 0;
  // The stored triangles' fill against a level at Elevation (the caller's):
  // Fill holds the wetted plan area, basin slope area, water-surface area
  // and the water volume.
  virtual std::unique_ptr<TFillData> GetPlaneFill(double Elevation) const = 0;
  virtual TListNode3D* GetPlaneNodes() const = 0;
  // The volume-elevation point at Elevation (the caller's).
  virtual std::unique_ptr<TVolElevData> GetVolElevData(double Elevation) const = 0;
  virtual void SetDepth(float Min, float Max) = 0;
  virtual void SetElevationPlane(double Value) = 0;
  virtual void SetElevationPlaneMax(double Value) = 0;
  virtual void SetOnIsElementValid(TPlaneElementValid Value) = 0;
  virtual void SetOnSetPlaneElement(TPlaneElementEvent Value) = 0;
  virtual double Volume(double Elevation) const = 0;
};

using ISurfacePlanePtr = std::shared_ptr<ISurfacePlane>;

class TSurfacePlane : public TSurface3D<TListNodePlane, TListElementPlane>, public virtual ISurfacePlane {
 public:
  // An empty plane (elevation 0) with its display surface in the colours of
  // the depth shading.
  explicit TSurfacePlane(std::vector<TColor> AColoursPlane);
  ~TSurfacePlane() override;

  // --- ISurfacePlane

  bool Generate(double AMaxElevation, TElementSurface* SeedElement, ISurface3D* SurfaceModel) override;
  std::unique_ptr<TListPolyLine> GetBoundary() override;
  TListElementPlane* GetPlaneElementList() const override { return Elements(); }
  double GetElevationPlane() const override { return FElevationPlane; }
  double GetElevationPlaneMax() const override { return FElements->ElevationPlaneMax(); }
  ISurface3DElevation* GetPlane() const override { return Display(); }
  TListElementSurface* GetPlaneElements() const override { return Display()->GetElements(); }
  std::unique_ptr<TFillData> GetPlaneFill(double Elevation) const override;
  TListNode3D* GetPlaneNodes() const override { return Display()->GetNodes(); }
  std::unique_ptr<TVolElevData> GetVolElevData(double Elevation) const override;
  void SetDepth(float Min, float Max) override;
  // The plane, every triangle and the node list (in single precision) take
  // Value; the display surface is made again at it when next read.
  void SetElevationPlane(double Value) override;
  void SetElevationPlaneMax(double Value) override { FElements->SetElevationPlaneMax(Value); }
  void SetOnIsElementValid(TPlaneElementValid Value) override { FOnIsElementValid = std::move(Value); }
  void SetOnSetPlaneElement(TPlaneElementEvent Value) override { FOnSetPlaneElement = std::move(Value); }
  double Volume(double Elevation) const override;

  // --- The surface's operations, each over the lists made first

  TListElementPlane* Elements() const {
    MakeLists();
    return FElements;
  }
  TListNodePlane* Nodes() const {
    MakeLists();
    return FNodes;
  }
  double MaxDepth(double Elevation) const {
    MakeLists();
    return TSurface3D::MaxDepth(Elevation);
  }
  int64_t GetStreamDataCount() const override;
  void AddNode(std::unique_ptr<TNode3D> Node) override;
  void AssignTo(ISurface3D& Surface) override;
  void ClearElementStatus() override;
  void ClearIndices() override;
  TListElementSurface* GetElements() const override;
  TListNode3D* GetNodes() const override;
  bool HasElements() const override;
  bool HasNodes() const override;
  TInElement InArea(const TCoOrd& CoOrd) const override;
  bool IsNull() const override;
  void SetDataIndex() override;
  void SetValueIndex(int Value) override;
  TObjectArray UndoRedoItems() const override;
  void DisposeMarkedNodesNoUndo(const TArrayBoolean& MarkedNodes, const IUpdateUIPtr& UpdateUI) override;
  void DisposeMarkedNodesUndo(const TOnUndo& OnUndo, TUndoList& UndoList, TUndoRedo* UndoRedo,
                              const TArrayBoolean& MarkedNodes, const IUpdateUIPtr& UpdateUI) override;
  void XMLWrite(int Index, TXMLVesk& XML) override;
  void XMLRead(TXMLVesk& XML, const IUpdateUIPtr& UpdateUI) override;
  IDataCoOrd* GetClosest(const TCoOrd& CoOrd) override;
  TClosestData GetClosestSnap(const TCoOrd& CoOrd, TSnapData* Snap) override;
  int GetCount() const override;
  TLocationLimits RenderLimits(int Index) override;
  TLocationLimits GetCoOrdLimits() override;
  void ExportDXF(TDXF& DXF) override;
  void SetElements(TListElementPlane* Value) override;
  void SetNodes(TListNodePlane* Value) override;

  // Floods as Generate does (the same triangles reported, the seed flagged)
  // but keeps nothing: the volume the plane Generate makes would hold at
  // AMaxElevation, to the bit (0 when nothing is reached). The plane is
  // left as it was.
  double FloodVolume(double AMaxElevation, TElementSurface* SeedElement, ISurface3D* SurfaceModel);

  // The next elevation of a stepping by Interval from Elevation: a step
  // that starts at the plane elevation (default tolerance) goes Interval
  // beyond it; any other stops at the plane elevation at most.
  double GetNextElevation(double Interval, double Elevation) const;

  // Passed on to the display surface.
  void SetIntervalDepths(int ValueIndex, float MinValue, float MaxValue) override;

  // --- The display surface stands for the plane

  float GetTransparency() const override;
  void SetTransparency(float Value) override;
  bool GetVisible() const override;
  void SetVisible(bool Value) override;
  void AutoShade();
  void glSetData() override;
  void InitialiseGraphics() override;
  void Render(const TGLUniforms& Uniforms) override;

  // ElevationPlaneMax (Double), the node list, the triangle list, then from
  // 1.24 the display node list's and triangle list's visible bytes. A read
  // plane stands at its generation elevation, display rebuilt.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;

  double ElevationPlane() const { return FElevationPlane; }

 protected:
  // The lists made from the flood's water when they are not made yet; every
  // reader of FNodes and FElements calls it first.
  void MakeLists() const;

 private:
  // The water a flood reached: each terrain node once, in order of first
  // use, and three corners per triangle (indices into Nodes), in the order
  // the flood reached the triangles.
  struct TWater {
    std::vector<TCoOrd> Nodes;
    std::vector<int32_t> Corners;
  };

  // The flood from SeedElement on the calling thread's arrays (its own
  // where a callback floods again), then Reached(Arrays); the seed flagged
  // whatever happens. Nothing without a seed or a terrain.
  void Flood(double AMaxElevation, TElementSurface* SeedElement, ISurface3D* SurfaceModel, TWater* Water,
             const std::function<void(TFloodArrays& Arrays)>& Reached);
  // The flood: the triangles reached, in order, each once (Arrays.Reached),
  // and with Water their copy.
  void GeneratePlaneElements(double MaxElevation, TElementSurface* Seed, ISurface3D* Surface, TFloodArrays& Arrays,
                             TWater* Water);
  // The plane's own nodes and triangles over them added from Water.
  void CopyPlaneElements(const TWater& Water) const;

  // The lists stand for the plane from now on, as they are (they are about
  // to be replaced): the water is let go without being made into them.
  void DropWater();
  // The water held while the lists are not made; nullptr once they are.
  const TWater* PendingWater() const { return FListsMade.load(std::memory_order_acquire) ? nullptr : FWater.get(); }
  // The display surface, made again first if the plane or its level moved
  // since it was made: most planes (a run's trial ponds, a curve's) are
  // never shown, and the display is the plane's triangles once more, cut.
  TSurface3DElevation* Display() const;

  double FElevationPlane = 0;
  // The flood's water, kept once the lists are made from it (a reader that
  // found them not made yet may still be reading it).
  std::unique_ptr<const TWater> FWater;
  mutable std::atomic<bool> FListsMade{true};
  mutable std::mutex FListsLock;
  mutable bool FDisplayStale = false;
  TPlaneElementValid FOnIsElementValid;
  TPlaneElementEvent FOnSetPlaneElement;
  std::shared_ptr<TSurface3DElevation> FPlane;
};
