#include "waterplanes/ElementPlane.h"

#include <algorithm>
#include <cmath>

#include "core/IntervalShading.h"
#include "core/Parallel.h"
#include "core/SysUtils.h"
#include "exchange/GoogleEarthKML.h"
#include "geometry/PolyLine.h"

namespace {

constexpr TColor Aqua = 0xFFFF00;
constexpr TColor Navy = 0x800000;

}  // namespace

// --- The triangle

double TElementPlane::MaxDepth() const {
  const double z0 = NodeCoOrd(0).z, z1 = NodeCoOrd(1).z, z2 = NodeCoOrd(2).z;
  double m = z0 > z1 ? z0 : z1;
  if (!(m > z2)) m = z2;
  return ElevationPlane - m;
}

double TElementPlane::MinDepth() const {
  // The running least elevation is held as a Single: a lowest node at 100.1
  // under a plane at 200 gives 200 - Single(100.1).
  double m = static_cast<float>(NodeCoOrd(0).z);
  for (int i = 1; i < 3; ++i) {
    const double z = NodeCoOrd(i).z;
    if (!(z > m)) m = static_cast<float>(z);
  }
  return ElevationPlane - m;
}

// --- Render options

void TRenderOptionsElementPlane::Initialise() {
  TRenderOptionsElement::Initialise();
  Options.Exclude(epContour);
  IntervalData->SetIntervalCount(20);
  IntervalData->SetStartElevation(0.0f);
  IntervalData->SetStartColour(Aqua);
  IntervalData->SetEndElevation(20.0f);
  IntervalData->SetEndColour(Navy);
}

// --- The list

TListElementPlane::TListElementPlane(TListNode3D* ANodes) : TListElementSurface(ANodes) {
  // The base's constructor made the base's options and styles: C++ does not
  // reach this class's overrides from there.
  SetPaintOptions(CreatePaintOptions());
  if (ANodes)
    if (auto* nodeOptions = dynamic_cast<TRenderOptionsNode*>(ANodes->PaintOptions()))
      nodeOptions->IntervalData = ElementOptions()->IntervalData;
  CreateKMLStyles();
}

std::unique_ptr<TListData> TListElementPlane::NewList() const { return std::make_unique<TListElementPlane>(FNodes); }

std::unique_ptr<TData> TListElementPlane::NewData() {
  auto element = std::make_unique<TElementPlane>(FNodes);
  element->ElevationPlane = FElevationPlane;
  element->MaxElevationPlane = FElevationPlaneMax;
  element->SetPaintOptions(PaintOptions());
  return element;
}

std::unique_ptr<TRenderOptions> TListElementPlane::CreatePaintOptions() {
  return TRenderOptions::Create<TRenderOptionsElementPlane>();
}

void TListElementPlane::CreateKMLStyles() {
  KMLElementStyle = std::make_unique<TKMLPolygonStyle>(amAbsolute, 0x808080, 0x00FFFF);
  KMLBoundaryStyle = std::make_unique<TKMLPolygonStyle>(amClampToGround, 0xFF0000, 0xFF0000);
  KMLContourStyle = std::make_unique<TKMLContoursStyle>(amAbsolute, 0x808080, 0x0000FF, 1.0, 10.0);
}

TElementSurface* TListElementPlane::Add(TNode3D* Node1, TNode3D* Node2, TNode3D* Node3) {
  return TListElementSurface::Add(Node1, Node2, Node3);
}

void TListElementPlane::SetElevationPlane(double Value) {
  FElevationPlane = Value;
  for (TElementPlane* e = GetBaseData(); e; e = e->Next()) e->ElevationPlane = Value;
}

void TListElementPlane::SetElevationPlaneMax(double Value) {
  FElevationPlaneMax = Value;
  for (TElementPlane* e = GetBaseData(); e; e = e->Next()) e->MaxElevationPlane = Value;
}

double TListElementPlane::MaxPlaneDepth() const {
  double depth = 0;
  for (const TElementPlane* e = GetBaseData(); e; e = e->Next()) depth = std::max(depth, e->MaxDepth());
  return depth;
}

double TListElementPlane::MinPlaneDepth() const {
  const TElementPlane* e = GetBaseData();
  if (!e) return 0;
  double depth = e->MinDepth();
  for (e = e->Next(); e; e = e->Next()) {
    const double d = e->MinDepth();
    if (!(d > depth)) depth = d;
  }
  return depth;
}

std::unique_ptr<TListEdgeCoOrds> TListElementPlane::GetBoundaryEdges() const {
  const double elevation = FElevationPlane;
  std::vector<TSegmentCoOrds> shore;
  std::vector<TSegmentCoOrds> rim;
  // The shore line (where the water surface cuts the terrain) and the
  // submerged rim (open edges under water) are independent passes over the
  // triangles: one task each. Both only read.
  ParallelFor(0, 2, [&](int64_t Task) {
    if (Task == 0) {
      shore = GetElevationEdges(-1, elevation);
    } else {
      rim = GetElevationOpenEdges(elevation, [elevation](double z) { return z < elevation || SameValue(z, elevation); });
    }
  });
  auto edges = std::make_unique<TListEdgeCoOrds>();
  edges->AddEdgeCoOrds(shore);
  edges->AddEdgeCoOrds(rim);
  return edges;
}

std::unique_ptr<TListPolyLine> TListElementPlane::GetPlaneBoundary() const {
  std::unique_ptr<TListPolyLine> lines = GetBoundaryEdges()->GetPolyLines();
  if (!lines) lines = std::make_unique<TListPolyLine>();
  lines->SetInnerLines();
  return lines;
}

void TListElementPlane::AutoShade() {
  ElementOptions()->SetMinShading(MinPlaneDepth(), Aqua);
  ElementOptions()->SetMaxShading(MaxPlaneDepth(), Navy);
}

void TListElementPlane::ExportKML(int /*ValueIndex*/, TKMLDocument& KMLDoc, const IUpdateUIPtr& UpdateUI) {
  const std::unique_ptr<TListPolyLine> lines = GetBoundaryPolyLines(-1);
  if (lines) lines->ExportKML(UpdateUI, QString::fromLatin1(KMLText::ModelBoundary), *KMLBoundaryStyle, KMLDoc);
}
