#include "waterplanes/SurfacePlane.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/IntervalShading.h"
#include "core/Stream.h"
#include "core/SysUtils.h"
#include "geometry/Node3D.h"
#include "geometry/NodeLinks.h"
#include "geometry/PolyLine.h"
#include "surface/ElementSurface.h"
#include "surface/FillData.h"
#include "surface/ListEdge2D.h"
#include "waterplanes/FloodArrays.h"
#include "waterplanes/VolElevCurve.h"

// --- The plane's node list

std::unique_ptr<TListData> TListNodePlane::NewList() const { return std::make_unique<TListNodePlane>(); }

std::vector<float> TListNodePlane::glGetCoOrds(int /*ValIndex*/) const {
  std::vector<float> coOrds;
  coOrds.reserve(3 * static_cast<std::size_t>(Count()));
  for (int i = 0; i < Count(); ++i) {
    const TCoOrd& p = GetNode(i)->CoOrd;
    coOrds.push_back(static_cast<float>(p.x));
    coOrds.push_back(static_cast<float>(p.y));
    coOrds.push_back(ElevationPlane);
  }
  return coOrds;
}

// --- The display surface

void TSurface3DElevation::SetTrimElevation(double Value) {
  TListNodeSurface* nodes = Nodes();
  nodes->ClearValues();
  double depth = -std::numeric_limits<double>::infinity();
  for (int i = 0; i < nodes->Count(); ++i) depth = std::max(depth, Value - nodes->GetNode(i)->CoOrd.z);
  const int index =
      nodes->ElevationsToValues(QStringLiteral("Base Surface"), {0.0f, static_cast<float>(depth)}, ColoursPlane);
  SetValueIndex(index);
  if (TIntervalShading* shading = nodes->ValueArray->GetIntervalData(index)) shading->Option = ioElevationDifference;
  TrimElev(elsAbove, Value);
  nodes->SetElevation(Value);
}

void TSurface3DElevation::InitialiseGraphics() {
  TSurface3DTin::InitialiseGraphics();
  Nodes()->SetVisible(false);
  if (!Elements()->Buffers.empty()) Elements()->Buffers[0]->SetVisible(false);
}

// --- The plane

TSurfacePlane::TSurfacePlane(std::vector<TColor> AColoursPlane)
    : FPlane(std::make_shared<TSurface3DElevation>(std::move(AColoursPlane))) {}

TSurfacePlane::~TSurfacePlane() {
  FPlane.reset();
  // The triangles go before their nodes and each would take itself out of
  // its corners' links one by one: the links go first, all at once.
  FNodes->ClearElementConnections();
}

bool TSurfacePlane::Generate(double AMaxElevation, TElementSurface* SeedElement, ISurface3D* SurfaceModel) {
  bool generated = false;
  Flood(AMaxElevation, SeedElement, SurfaceModel, [&](TFloodArrays& Arrays) {
    if (Arrays.Reached.empty()) return;
    CopyPlaneElements(Arrays);
    SetElevationPlane(AMaxElevation);
    FElements->SetElevationPlaneMax(AMaxElevation);
    generated = true;
  });
  return generated;
}

double TSurfacePlane::FloodVolume(double AMaxElevation, TElementSurface* SeedElement, ISurface3D* SurfaceModel) {
  double volume = 0;
  Flood(AMaxElevation, SeedElement, SurfaceModel, [&](TFloodArrays& Arrays) {
    if (!Arrays.Reached.empty()) volume = TListElementPlane::GetPlaneFill(Arrays.Reached, AMaxElevation)->Fill.Volume;
  });
  return volume;
}

void TSurfacePlane::Flood(double AMaxElevation, TElementSurface* SeedElement, ISurface3D* SurfaceModel,
                          const std::function<void(TFloodArrays& Arrays)>& Reached) {
  if (!SeedElement || !SurfaceModel) return;
  // A callback that floods another terrain on this thread gets arrays of
  // its own.
  thread_local bool flooding = false;
  TFloodArrays own;
  TFloodArrays& arrays = flooding ? own : TFloodArrays::ForThread();
  const bool outer = !flooding;
  flooding = true;
  try {
    GeneratePlaneElements(AMaxElevation, SeedElement, SurfaceModel, arrays);
    Reached(arrays);
  } catch (...) {
    if (outer) flooding = false;
    SeedElement->SetFlag(FlagPlaneSeed, true);
    throw;
  }
  if (outer) flooding = false;
  SeedElement->SetFlag(FlagPlaneSeed, true);
}

void TSurfacePlane::GeneratePlaneElements(double MaxElevation, TElementSurface* Seed, ISurface3D* Surface,
                                          TFloodArrays& Arrays) {
  std::vector<TElementSurface*>& reached = Arrays.Reached;
  reached.clear();
  // The seed is reported first, and again when the walk enters it: it is
  // held once.
  const TFloodArrays::TElementEvent process = [this, &reached](TElementSurface* Element) {
    if (reached.empty() || Element != reached.front()) reached.push_back(Element);
    if (FOnSetPlaneElement) FOnSetPlaneElement(Element);
  };
  // The flood only reads the triangles' statuses (barriers): nothing of them
  // is made or cleared, so a flood costs the water it reaches.
  Arrays.Flood(*Surface->GetNodes(), *Surface->GetElements(), Seed, MaxElevation, FOnIsElementValid, process);
}

void TSurfacePlane::CopyPlaneElements(TFloodArrays& Arrays) {
  // Terrain node -> plane node through the arrays' stamps: the terrain's
  // item numbers stay as they are.
  Arrays.CopyNodes(Arrays.Reached, Arrays.Copies, Arrays.Corners);
  const std::vector<int32_t>& corners = Arrays.Corners;
  // Each copy's links get room for all its triangles at once rather than
  // growing step by step as they join.
  std::vector<int32_t>& uses = Arrays.Uses;
  uses.assign(Arrays.Copies.size(), 0);
  for (const int32_t c : corners) ++uses[static_cast<std::size_t>(c)];
  std::vector<TNode3D*> copies(Arrays.Copies.size());
  for (std::size_t i = 0; i < copies.size(); ++i) {
    copies[i] = static_cast<TNode3D*>(FNodes->Add(Arrays.Copies[i]->CoOrd));
    TElementLinks& links = copies[i]->Elements;
    if (links.empty()) {
      links.resize(static_cast<std::size_t>(uses[i]));
      links.clear();
    }
  }
  const auto corner = [&](std::size_t Slot) { return copies[static_cast<std::size_t>(corners[Slot])]; };
  // Toggling each triangle's sides into the kept boundary searches and
  // erases in the boundary list as it goes; on an empty plane the sides it
  // would keep, in its order, come from the arrays instead.
  TTwoDEdgeList* boundary = FElements->BoundaryEdgeList.get();
  const bool update = FElements->UpdateBoundaryEdgeList;
  const bool flat = update && boundary && FElements->Count() == 0 && boundary->Count() == 0;
  if (flat) FElements->UpdateBoundaryEdgeList = false;
  std::vector<uint8_t>& named = Arrays.Named;
  named.clear();
  try {
    for (std::size_t t = 0; 3 * t < corners.size(); ++t) {
      const TElementSurface* element = FElements->Add(corner(3 * t), corner(3 * t + 1), corner(3 * t + 2));
      named.push_back(element->Valid() ? 1 : 0);
    }
  } catch (...) {
    FElements->UpdateBoundaryEdgeList = update;
    throw;
  }
  FElements->UpdateBoundaryEdgeList = update;
  if (!flat) return;
  Arrays.ToggledSides(corners, static_cast<int32_t>(copies.size()), named, Arrays.Sides);
  for (const int32_t slot : Arrays.Sides) {
    const auto s = static_cast<std::size_t>(slot);
    boundary->Add(corner(s), corner(3 * (s / 3) + (s % 3 == 2 ? 0 : s % 3 + 1)), false);
  }
}

std::unique_ptr<TListPolyLine> TSurfacePlane::GetBoundary() { return FElements->GetPlaneBoundary(); }

std::unique_ptr<TFillData> TSurfacePlane::GetPlaneFill(double Elevation) const {
  return FElements->GetPlaneFill(Elevation);
}

std::unique_ptr<TVolElevData> TSurfacePlane::GetVolElevData(double Elevation) const {
  auto point = std::make_unique<TVolElevData>();
  point->AssignFill(Elevation, *GetPlaneFill(Elevation));
  return point;
}

double TSurfacePlane::Volume(double Elevation) const { return GetPlaneFill(Elevation)->Fill.Volume; }

void TSurfacePlane::SetDepth(float Min, float Max) {
  if (!FPlane) return;
  if (TIntervalShading* shading = FNodes->GetIntervalData(-1)) {
    shading->SetStartElevation(Min);
    shading->SetEndElevation(Max);
  }
}

void TSurfacePlane::SetElevationPlane(double Value) {
  FElevationPlane = Value;
  FElements->SetElevationPlane(Value);
  FNodes->ElevationPlane = static_cast<float>(Value);
  FDisplayStale = true;
}

TSurface3DElevation* TSurfacePlane::Display() const {
  if (!FDisplayStale) return FPlane.get();
  // The copy finds each corner by its node's number. Where every node holds
  // its position already (as the flood's copy and a read leave them) the
  // plane is only read: a run may still be measuring ponds it has handed
  // to the window that draws them. Stale until made whole.
  TListElementSurface& shown = *FPlane->GetElements();
  bool numbered = true;
  for (int i = 0; i < FNodes->Count() && numbered; ++i) numbered = FNodes->Items(i)->DataIndex() == i;
  if (numbered) {
    shown.RemoveAll(nullptr);
    FNodes->AssignTo(*shown.Nodes());
    TListElement& triangles = shown;
    for (int i = 0; i < FElements->Count(); ++i) FElements->Element(i)->AssignTo(*shown.Nodes(), *triangles.Add());
  } else {
    FElements->AssignTo(shown);
  }
  FPlane->SetTrimElevation(FElevationPlane);
  FDisplayStale = false;
  return FPlane.get();
}

double TSurfacePlane::GetNextElevation(double Interval, double Elevation) const {
  if (SameValue(Elevation, FElevationPlane)) return Elevation + Interval;
  return std::min(FElevationPlane, Elevation + Interval);
}

void TSurfacePlane::SetIntervalDepths(int ValueIndex, float MinValue, float MaxValue) {
  Display()->SetIntervalDepths(ValueIndex, MinValue, MaxValue);
}

float TSurfacePlane::GetTransparency() const { return FPlane->GetTransparency(); }

void TSurfacePlane::SetTransparency(float Value) { FPlane->SetTransparency(Value); }

bool TSurfacePlane::GetVisible() const { return FPlane->GetElements()->GetVisible(); }

void TSurfacePlane::SetVisible(bool Value) {
  FElements->SetVisible(Value);
  FPlane->GetElements()->SetVisible(Value);
}

void TSurfacePlane::AutoShade() {
  TSurface3D::AutoShade();
  Display()->AutoShade();
}

void TSurfacePlane::glSetData() {
  TSurface3D::glSetData();
  // The display keeps its depth values shown: its elevation buffer (the one
  // drawn) then takes their shading, the depth below the water.
  Display()->glSetData();
}

void TSurfacePlane::InitialiseGraphics() {
  if (FNodes->GraphicsInitialised() && FElements->GraphicsInitialised()) return;
  TSurface3D::InitialiseGraphics();
  Display()->InitialiseGraphics();
}

void TSurfacePlane::Render(const TGLUniforms& Uniforms) {
  if (FPlane && FPlane->GetElements()->GetVisible()) Display()->Render(Uniforms);
}

void TSurfacePlane::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  if (Action != rwRead && Action != rwWrite) return;
  const bool visibleBytes = Version >= TFileVersion::Create(1, 24);
  if (Action == rwWrite) {
    Stream.WriteValue(FElements->ElevationPlaneMax());
    TSurface3D::StreamData(Action, Version, Stream, UpdateUI);
    if (visibleBytes) {
      Stream.WriteValue(FPlane->GetNodes()->GetVisible());
      Stream.WriteValue(FPlane->GetElements()->GetVisible());
    }
    return;
  }
  const auto elevation = Stream.ReadAs<double>();
  TSurface3D::StreamData(Action, Version, Stream, UpdateUI);
  SetElevationPlane(elevation);
  SetElevationPlaneMax(elevation);
  if (visibleBytes) {
    FPlane->GetNodes()->SetVisible(Stream.ReadAs<bool>());
    FPlane->GetElements()->SetVisible(Stream.ReadAs<bool>());
  } else {
    FPlane->GetElements()->SetVisible(FElements->GetVisible());
  }
}
