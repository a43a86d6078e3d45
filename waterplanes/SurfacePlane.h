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
// Generate changes the terrain (triangle status records, node run states,
// seed flag 8, and through the callbacks whatever they mark), so nothing
// else may use that terrain meanwhile. GetBoundary runs two tasks and waits
// for them. Drawing belongs to the UI thread.
#pragma once

#include <functional>
#include <memory>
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
  TListElementPlane* GetPlaneElementList() const override { return FElements; }
  double GetElevationPlane() const override { return FElevationPlane; }
  double GetElevationPlaneMax() const override { return FElements->ElevationPlaneMax(); }
  ISurface3DElevation* GetPlane() const override { return FPlane.get(); }
  TListElementSurface* GetPlaneElements() const override { return FPlane->GetElements(); }
  std::unique_ptr<TFillData> GetPlaneFill(double Elevation) const override;
  TListNode3D* GetPlaneNodes() const override { return FPlane->GetNodes(); }
  std::unique_ptr<TVolElevData> GetVolElevData(double Elevation) const override;
  void SetDepth(float Min, float Max) override;
  // The plane, every triangle and the node list (in single precision) take
  // Value; the display surface is made again at it.
  void SetElevationPlane(double Value) override;
  void SetElevationPlaneMax(double Value) override { FElements->SetElevationPlaneMax(Value); }
  void SetOnIsElementValid(TPlaneElementValid Value) override { FOnIsElementValid = std::move(Value); }
  void SetOnSetPlaneElement(TPlaneElementEvent Value) override { FOnSetPlaneElement = std::move(Value); }
  double Volume(double Elevation) const override;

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

 private:
  // The flood: the triangles reached, in order, each once (Arrays.Reached).
  void GeneratePlaneElements(double MaxElevation, TElementSurface* Seed, ISurface3D* Surface, TFloodArrays& Arrays);
  // The plane's own nodes (each shared terrain node once, in order of first
  // use) and triangles over them, from the flood's triangles.
  void CopyPlaneElements(TFloodArrays& Arrays);
  void RebuildPlane();

  double FElevationPlane = 0;
  TPlaneElementValid FOnIsElementValid;
  TPlaneElementEvent FOnSetPlaneElement;
  std::shared_ptr<TSurface3DElevation> FPlane;
};
