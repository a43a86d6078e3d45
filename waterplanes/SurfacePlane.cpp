#include "waterplanes/SurfacePlane.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/IntervalShading.h"
#include "core/Stream.h"
#include "core/SysUtils.h"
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

TSurfacePlane::~TSurfacePlane() { FPlane.reset(); }

bool TSurfacePlane::Generate(double AMaxElevation, TElementSurface* SeedElement, ISurface3D* SurfaceModel) {
  if (!SeedElement || !SurfaceModel) return false;
  bool generated = false;
  // A callback that floods another terrain on this thread gets arrays of
  // its own.
  thread_local bool flooding = false;
  TFloodArrays own;
  TFloodArrays& arrays = flooding ? own : TFloodArrays::ForThread();
  const bool outer = !flooding;
  flooding = true;
  try {
    GeneratePlaneElements(AMaxElevation, SeedElement, SurfaceModel, arrays);
    if (!arrays.Reached.empty()) {
      CopyPlaneElements(arrays);
      SetElevationPlane(AMaxElevation);
      FElements->SetElevationPlaneMax(AMaxElevation);
      generated = true;
    }
  } catch (...) {
    if (outer) flooding = false;
    SeedElement->SetFlag(FlagPlaneSeed, true);
    throw;
  }
  if (outer) flooding = false;
  SeedElement->SetFlag(FlagPlaneSeed, true);
  return generated;
}

void TSurfacePlane::GeneratePlaneElements(double MaxElevation, TElementSurface* Seed, ISurface3D* Surface,
                                          TFloodArrays& Arrays) {
  // The flood needs a status record on every triangle it meets; making the
  // missing ones here keeps the clearing below from meeting none.
  Surface->GetElements()->InitialiseElementStatus();
  std::vector<TElementSurface*>& reached = Arrays.Reached;
  reached.clear();
  // The seed is reported first, and again when the walk enters it: it is
  // held once.
  const TFloodArrays::TElementEvent process = [this, &reached](TElementSurface* Element) {
    if (reached.empty() || Element != reached.front()) reached.push_back(Element);
    if (FOnSetPlaneElement) FOnSetPlaneElement(Element);
  };
  try {
    Arrays.Flood(*Surface->GetNodes(), *Surface->GetElements(), Seed, MaxElevation, FOnIsElementValid, process);
  } catch (...) {
    Surface->ClearElementStatus();
    throw;
  }
  Surface->ClearElementStatus();
}

void TSurfacePlane::CopyPlaneElements(TFloodArrays& Arrays) {
  // Terrain node -> plane node through the arrays' stamps: the terrain's
  // item numbers stay as they are.
  Arrays.CopyNodes(Arrays.Reached, Arrays.Copies, Arrays.Corners);
  std::vector<TNode3D*> copies(Arrays.Copies.size());
  for (std::size_t i = 0; i < copies.size(); ++i)
    copies[i] = static_cast<TNode3D*>(FNodes->Add(Arrays.Copies[i]->CoOrd));
  const std::vector<int32_t>& corners = Arrays.Corners;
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
  RebuildPlane();
}

void TSurfacePlane::RebuildPlane() {
  FElements->AssignTo(*FPlane->GetElements());
  FPlane->SetTrimElevation(FElevationPlane);
}

double TSurfacePlane::GetNextElevation(double Interval, double Elevation) const {
  if (SameValue(Elevation, FElevationPlane)) return Elevation + Interval;
  return std::min(FElevationPlane, Elevation + Interval);
}

void TSurfacePlane::SetIntervalDepths(int ValueIndex, float MinValue, float MaxValue) {
  FPlane->SetIntervalDepths(ValueIndex, MinValue, MaxValue);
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
  FPlane->AutoShade();
}

void TSurfacePlane::glSetData() {
  TSurface3D::glSetData();
  // The display keeps its depth values shown: its elevation buffer (the one
  // drawn) then takes their shading, the depth below the water.
  FPlane->glSetData();
}

void TSurfacePlane::InitialiseGraphics() {
  if (FNodes->GraphicsInitialised() && FElements->GraphicsInitialised()) return;
  TSurface3D::InitialiseGraphics();
  FPlane->InitialiseGraphics();
}

void TSurfacePlane::Render(const TGLUniforms& Uniforms) {
  if (FPlane && FPlane->GetElements()->GetVisible()) FPlane->Render(Uniforms);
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
