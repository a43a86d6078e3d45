#include "waterplanes/SurfacePlane.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "core/IntervalShading.h"
#include "core/Stream.h"
#include "core/SysUtils.h"
#include "geometry/PolyLine.h"
#include "surface/FillData.h"
#include "waterplanes/Front.h"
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
  try {
    TListSurfaceElement reached;
    reached.SetDuplicateCheck(true);
    GeneratePlaneElements(AMaxElevation, SeedElement, SurfaceModel, reached);
    if (reached.Count() > 0) {
      CopyPlaneElements(reached);
      SetElevationPlane(AMaxElevation);
      FElements->SetElevationPlaneMax(AMaxElevation);
      generated = true;
    }
  } catch (...) {
    SeedElement->SetFlag(FlagPlaneSeed, true);
    throw;
  }
  SeedElement->SetFlag(FlagPlaneSeed, true);
  return generated;
}

void TSurfacePlane::GeneratePlaneElements(double MaxElevation, TElementSurface* Seed, ISurface3D* Surface,
                                          TListSurfaceElement& Elements) {
  // The front needs a status record on every triangle it meets; making the
  // missing ones here keeps the clearing below from meeting none.
  Surface->GetElements()->InitialiseElementStatus();
  const auto nodeValid = [MaxElevation](TNode3D* Node) { return Node->CoOrd.z <= MaxElevation; };
  const auto process = [this, &Elements](TElementSurface* Element) {
    Elements.Add(Element);
    if (FOnSetPlaneElement) FOnSetPlaneElement(Element);
  };
  try {
    TFrontNodesProcess front(Surface);
    front.ProcessFront(Seed, nodeValid, FOnIsElementValid, process);
  } catch (...) {
    Surface->ClearElementStatus();
    throw;
  }
  Surface->ClearElementStatus();
}

void TSurfacePlane::CopyPlaneElements(const TListSurfaceElement& Elements) {
  // Terrain node -> plane node, through a hash rather than the terrain's
  // item indices, which stay as they are.
  std::unordered_map<const TNode3D*, TNode3D*> copies;
  copies.reserve(static_cast<std::size_t>(Elements.Count()));
  for (const TElementSurface* element : Elements.Items)
    for (int k = 0; k < 3; ++k) {
      const TNode3D* node = element->Node(k);
      if (copies.count(node)) continue;
      copies.emplace(node, static_cast<TNode3D*>(FNodes->Add(node->CoOrd)));
    }
  for (const TElementSurface* element : Elements.Items)
    FElements->Add(copies.at(element->Node(0)), copies.at(element->Node(1)), copies.at(element->Node(2)));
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
