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
  // The water is copied as the flood reaches it.
  auto water = std::make_unique<TWater>();
  Flood(AMaxElevation, SeedElement, SurfaceModel, water.get(), [&](TFloodArrays& Arrays) {
    if (Arrays.Reached.empty()) return;
    // A new plane keeps the water until its lists are asked for; a plane
    // that holds triangles already takes the new ones at once, after them.
    const bool fresh = !FWater && FListsMade.load(std::memory_order_acquire) && FNodes->Count() == 0 &&
                       FElements->Count() == 0;
    if (fresh) {
      const std::lock_guard<std::mutex> lock(FListsLock);
      FWater = std::move(water);
      FListsMade.store(false, std::memory_order_release);
    } else {
      MakeLists();
      CopyPlaneElements(*water);
    }
    SetElevationPlane(AMaxElevation);
    FElements->SetElevationPlaneMax(AMaxElevation);
    generated = true;
  });
  return generated;
}

void TSurfacePlane::MakeLists() const {
  if (FListsMade.load(std::memory_order_acquire)) return;
  const std::lock_guard<std::mutex> lock(FListsLock);
  if (FListsMade.load(std::memory_order_relaxed)) return;
  // The triangles take the list's elevations as they are made.
  try {
    CopyPlaneElements(*FWater);
  } catch (...) {
    // What was made stays; the plane is its lists from now on.
    FListsMade.store(true, std::memory_order_release);
    throw;
  }
  FListsMade.store(true, std::memory_order_release);
}

void TSurfacePlane::DropWater() {
  const std::lock_guard<std::mutex> lock(FListsLock);
  FListsMade.store(true, std::memory_order_release);
  FWater.reset();
}

double TSurfacePlane::FloodVolume(double AMaxElevation, TElementSurface* SeedElement, ISurface3D* SurfaceModel) {
  double volume = 0;
  Flood(AMaxElevation, SeedElement, SurfaceModel, nullptr, [&](TFloodArrays& Arrays) {
    if (!Arrays.Reached.empty()) volume = TListElementPlane::GetPlaneFill(Arrays.Reached, AMaxElevation)->Fill.Volume;
  });
  return volume;
}

void TSurfacePlane::Flood(double AMaxElevation, TElementSurface* SeedElement, ISurface3D* SurfaceModel, TWater* Water,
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
    GeneratePlaneElements(AMaxElevation, SeedElement, SurfaceModel, arrays, Water);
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
                                          TFloodArrays& Arrays, TWater* Water) {
  std::vector<TElementSurface*>& reached = Arrays.Reached;
  reached.clear();
  // The seed is reported first, and again when the walk enters it: it is
  // held once. Terrain node -> plane node through the arrays' stamps: the
  // terrain's item numbers stay as they are.
  const TFloodArrays::TElementEvent process = [this, &reached, &Arrays, Water](TElementSurface* Element) {
    if (reached.empty() || Element != reached.front()) {
      reached.push_back(Element);
      if (Water) Arrays.CopyTriangle(Element, Water->Nodes, Water->Corners);
    }
    if (FOnSetPlaneElement) FOnSetPlaneElement(Element);
  };
  // The copy grows by the last one's size rather than doubling its way
  // there, and keeps no more than twice what it holds.
  if (Water) {
    Water->Corners.reserve(3 * Arrays.LastTriangles);
    Water->Nodes.reserve(Arrays.LastNodes);
  }
  // The flood only reads the triangles' statuses (barriers): nothing of them
  // is made or cleared, so a flood costs the water it reaches.
  Arrays.Flood(*Surface->GetNodes(), *Surface->GetElements(), Seed, MaxElevation, FOnIsElementValid, process);
  if (!Water) return;
  Arrays.LastTriangles = Water->Corners.size() / 3;
  Arrays.LastNodes = Water->Nodes.size();
  if (2 * Water->Corners.size() < Water->Corners.capacity()) Water->Corners.shrink_to_fit();
  if (2 * Water->Nodes.size() < Water->Nodes.capacity()) Water->Nodes.shrink_to_fit();
}

void TSurfacePlane::CopyPlaneElements(const TWater& Water) const {
  TFloodArrays arrays;
  const std::vector<int32_t>& corners = Water.Corners;
  // Each copy's links get room for all its triangles at once rather than
  // growing step by step as they join.
  std::vector<int32_t>& uses = arrays.Uses;
  uses.assign(Water.Nodes.size(), 0);
  for (const int32_t c : corners) ++uses[static_cast<std::size_t>(c)];
  std::vector<TNode3D*> copies(Water.Nodes.size());
  for (std::size_t i = 0; i < copies.size(); ++i) {
    copies[i] = static_cast<TNode3D*>(FNodes->Add(Water.Nodes[i]));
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
  std::vector<uint8_t>& named = arrays.Named;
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
  arrays.ToggledSides(corners, static_cast<int32_t>(copies.size()), named, arrays.Sides);
  for (const int32_t slot : arrays.Sides) {
    const auto s = static_cast<std::size_t>(slot);
    boundary->Add(corner(s), corner(3 * (s / 3) + (s % 3 == 2 ? 0 : s % 3 + 1)), false);
  }
}

std::unique_ptr<TListPolyLine> TSurfacePlane::GetBoundary() { return Elements()->GetPlaneBoundary(); }

std::unique_ptr<TFillData> TSurfacePlane::GetPlaneFill(double Elevation) const {
  if (const TWater* water = PendingWater()) return TListElementPlane::GetPlaneFill(water->Nodes, water->Corners, Elevation);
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
  MakeLists();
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
  MakeLists();
  TSurface3D::AutoShade();
  Display()->AutoShade();
}

void TSurfacePlane::glSetData() {
  MakeLists();
  TSurface3D::glSetData();
  // The display keeps its depth values shown: its elevation buffer (the one
  // drawn) then takes their shading, the depth below the water.
  Display()->glSetData();
}

void TSurfacePlane::InitialiseGraphics() {
  MakeLists();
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
    MakeLists();
    Stream.WriteValue(FElements->ElevationPlaneMax());
    TSurface3D::StreamData(Action, Version, Stream, UpdateUI);
    if (visibleBytes) {
      Stream.WriteValue(FPlane->GetNodes()->GetVisible());
      Stream.WriteValue(FPlane->GetElements()->GetVisible());
    }
    return;
  }
  const auto elevation = Stream.ReadAs<double>();
  DropWater();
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

// --- The surface's operations over the lists

int64_t TSurfacePlane::GetStreamDataCount() const {
  MakeLists();
  return TSurface3D::GetStreamDataCount();
}

void TSurfacePlane::AddNode(std::unique_ptr<TNode3D> Node) {
  MakeLists();
  TSurface3D::AddNode(std::move(Node));
}

void TSurfacePlane::AssignTo(ISurface3D& Surface) {
  MakeLists();
  TSurface3D::AssignTo(Surface);
}

void TSurfacePlane::ClearElementStatus() {
  MakeLists();
  TSurface3D::ClearElementStatus();
}

void TSurfacePlane::ClearIndices() {
  MakeLists();
  TSurface3D::ClearIndices();
}

TListElementSurface* TSurfacePlane::GetElements() const { return Elements(); }

TListNode3D* TSurfacePlane::GetNodes() const { return Nodes(); }

bool TSurfacePlane::HasElements() const {
  if (const TWater* water = PendingWater()) return !water->Corners.empty();
  return TSurface3D::HasElements();
}

bool TSurfacePlane::HasNodes() const {
  if (const TWater* water = PendingWater()) return !water->Nodes.empty();
  return TSurface3D::HasNodes();
}

TInElement TSurfacePlane::InArea(const TCoOrd& CoOrd) const {
  MakeLists();
  return TSurface3D::InArea(CoOrd);
}

bool TSurfacePlane::IsNull() const {
  if (const TWater* water = PendingWater()) return water->Nodes.empty();
  return TSurface3D::IsNull();
}

void TSurfacePlane::SetDataIndex() {
  MakeLists();
  TSurface3D::SetDataIndex();
}

void TSurfacePlane::SetValueIndex(int Value) {
  MakeLists();
  TSurface3D::SetValueIndex(Value);
}

TObjectArray TSurfacePlane::UndoRedoItems() const {
  MakeLists();
  return TSurface3D::UndoRedoItems();
}

void TSurfacePlane::DisposeMarkedNodesNoUndo(const TArrayBoolean& MarkedNodes, const IUpdateUIPtr& UpdateUI) {
  MakeLists();
  TSurface3D::DisposeMarkedNodesNoUndo(MarkedNodes, UpdateUI);
}

void TSurfacePlane::DisposeMarkedNodesUndo(const TOnUndo& OnUndo, TUndoList& UndoList, TUndoRedo* UndoRedo,
                                           const TArrayBoolean& MarkedNodes, const IUpdateUIPtr& UpdateUI) {
  MakeLists();
  TSurface3D::DisposeMarkedNodesUndo(OnUndo, UndoList, UndoRedo, MarkedNodes, UpdateUI);
}

void TSurfacePlane::XMLWrite(int Index, TXMLVesk& XML) {
  MakeLists();
  TSurface3D::XMLWrite(Index, XML);
}

void TSurfacePlane::XMLRead(TXMLVesk& XML, const IUpdateUIPtr& UpdateUI) {
  MakeLists();
  TSurface3D::XMLRead(XML, UpdateUI);
}

IDataCoOrd* TSurfacePlane::GetClosest(const TCoOrd& CoOrd) {
  MakeLists();
  return TSurface3D::GetClosest(CoOrd);
}

TClosestData TSurfacePlane::GetClosestSnap(const TCoOrd& CoOrd, TSnapData* Snap) {
  MakeLists();
  return TSurface3D::GetClosestSnap(CoOrd, Snap);
}

int TSurfacePlane::GetCount() const {
  if (const TWater* water = PendingWater()) return static_cast<int>(water->Nodes.size());
  return TSurface3D::GetCount();
}

TLocationLimits TSurfacePlane::RenderLimits(int Index) {
  MakeLists();
  return TSurface3D::RenderLimits(Index);
}

TLocationLimits TSurfacePlane::GetCoOrdLimits() {
  MakeLists();
  return TSurface3D::GetCoOrdLimits();
}

void TSurfacePlane::ExportDXF(TDXF& DXF) {
  MakeLists();
  TSurface3D::ExportDXF(DXF);
}

void TSurfacePlane::SetElements(TListElementPlane* Value) {
  MakeLists();
  TSurface3D::SetElements(Value);
}

void TSurfacePlane::SetNodes(TListNodePlane* Value) {
  MakeLists();
  TSurface3D::SetNodes(Value);
}
