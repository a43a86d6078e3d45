#include "waterplanes/ElementPlane.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/IntervalShading.h"
#include "core/Parallel.h"
#include "core/SysUtils.h"
#include "exchange/GoogleEarthKML.h"
#include "geometry/PolyLine.h"
#include "geometry/VolumeArea.h"
#include "surface/FillData.h"
#include "surface/ListEdge2D.h"
#include "surface/TriangleWalk.h"

namespace {

constexpr TColor Aqua = 0xFFFF00;
constexpr TColor Navy = 0x800000;

// A plane triangle's corners copied out of its nodes, with its slope-to-plan
// area ratio.
struct TPlaneCorners {
  TCoOrd Corner[3];
  double RatioAreaSlope = 1;
};

// The running sums of a fill, field by field as TFillData holds them, kept
// in registers through a pass.
struct TFillSums {
  TVolumeArea Cut, Fill;
  double AreaSlopeBase = 0, AreaSlopeModel = 0;

  // TFillData::AssignFill of the triangle A, B, C (a slope ratio of 1 for
  // the water surface), with TTriangle's volume and plan area.
  void AssignFill(double Ratio, const TCoOrd& A, const TCoOrd& B, const TCoOrd& C) {
    const double ux = B.x - A.x, uy = B.y - A.y, vx = C.x - A.x, vy = C.y - A.y;
    const double area = 0.5 * std::fabs(ux * vy - uy * vx);
    const double volume = area * (A.z + B.z + C.z) / 3;
    if (std::fabs(volume) <= 1e-12) return;
    TVolumeArea& part = volume > 0 ? Fill : Cut;
    part.Volume += std::fabs(volume);
    part.AreaPlan += area;
    part.AreaSlopeBase += Ratio * area;
    part.AreaSlopeModel += area;
    AreaSlopeBase += Ratio * area;
    AreaSlopeModel += area;
  }
  // TFillData::Add.
  void Add(const TFillSums& Part) {
    Cut = Cut + Part.Cut;
    Fill = Fill + Part.Fill;
    AreaSlopeBase += Part.AreaSlopeBase;
    AreaSlopeModel += Part.AreaSlopeModel;
  }
  std::unique_ptr<TFillData> Data() const {
    auto data = std::make_unique<TFillData>();
    data->Cut = Cut;
    data->Fill = Fill;
    data->AreaSlopeBase = AreaSlopeBase;
    data->AreaSlopeModel = AreaSlopeModel;
    return data;
  }
};

// One triangle's water at Elevation added to Fill: the arithmetic of
// TElement2D::PlaneFillVolume (the part summed on its own, then added),
// without a record on the heap per triangle.
inline void AddPlaneFill(const TPlaneCorners& T, double Elevation, TFillSums& Fill) {
  const double z0 = T.Corner[0].z, z1 = T.Corner[1].z, z2 = T.Corner[2].z;
  const bool below = Elevation >= z0 && Elevation >= z1 && Elevation >= z2;
  // Wholly above the water: no part (PlaneFillVolume's empty record adds
  // nothing but zeros).
  if (!below && !(Elevation > z0 || Elevation > z1 || Elevation > z2)) return;
  TCoOrd depth[3];
  for (int i = 0; i < 3; ++i) depth[i] = {T.Corner[i].x, T.Corner[i].y, Elevation - T.Corner[i].z};
  TFillSums part;
  if (below) {
    part.AssignFill(T.RatioAreaSlope, depth[0], depth[1], depth[2]);
  } else {
    TCoOrd polygon[4];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
      const TCoOrd& p = depth[i];
      const TCoOrd& q = depth[TElement2D::NextNodeIndex(i)];
      if (p.z < 0 && q.z < 0) continue;
      if (p.z >= 0) polygon[n++] = p;
      if (p.z < 0 || q.z < 0) {
        const double f = p.z / (p.z - q.z);
        polygon[n++] = {p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f, 0};
      }
    }
    for (int k = 1; k + 1 < n; ++k) part.AssignFill(T.RatioAreaSlope, polygon[0], polygon[k], polygon[k + 1]);
  }
  Fill.Add(part);
}

TPlaneCorners CornersOf(const TElement2D& E) {
  TPlaneCorners t;
  for (int i = 0; i < 3; ++i) t.Corner[i] = E.NodeCoOrd(i);
  t.RatioAreaSlope = E.RatioAreaSlope();
  return t;
}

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

std::unique_ptr<TFillData> TListElementPlane::GetPlaneFill(double Elevation) const {
  TFillSums fill;
  TriangleWalk::ForEach(
      0, static_cast<std::size_t>(Count()), [this](std::size_t i) { return PlaneElement(static_cast<int>(i)); },
      [&](std::size_t, const TElement2D& e) { AddPlaneFill(CornersOf(e), Elevation, fill); });
  return fill.Data();
}

std::unique_ptr<TFillData> TListElementPlane::GetPlaneFill(const std::vector<TElementSurface*>& Triangles,
                                                           double Elevation) {
  TFillSums fill;
  TriangleWalk::ForEach(
      0, Triangles.size(), [&Triangles](std::size_t i) { return Triangles[i]; },
      [&](std::size_t, const TElement2D& e) { AddPlaneFill(CornersOf(e), Elevation, fill); });
  return fill.Data();
}

std::unique_ptr<TFillData> TListElementPlane::GetPlaneFill(const std::vector<TCoOrd>& Nodes,
                                                           const std::vector<int32_t>& Corners, double Elevation) {
  TFillSums fill;
  TPlaneCorners t;
  for (std::size_t s = 0; s + 2 < Corners.size(); s += 3) {
    for (std::size_t i = 0; i < 3; ++i) t.Corner[i] = Nodes[static_cast<std::size_t>(Corners[s + i])];
    t.RatioAreaSlope = TElement2D::RatioAreaSlope(t.Corner[0], t.Corner[1], t.Corner[2]);
    AddPlaneFill(t, Elevation, fill);
  }
  return fill.Data();
}

std::vector<double> TListElementPlane::GetLowestCorners() const {
  std::vector<double> lowest(static_cast<std::size_t>(Count()));
  TriangleWalk::ForEach(
      0, lowest.size(), [this](std::size_t i) { return PlaneElement(static_cast<int>(i)); },
      [&](std::size_t i, const TElement2D& e) {
        lowest[i] = std::fmin(std::fmin(e.NodeCoOrd(0).z, e.NodeCoOrd(1).z), e.NodeCoOrd(2).z);
      });
  return lowest;
}

std::unique_ptr<TFillData> TListElementPlane::GetPlaneFill(const std::vector<double>& Lowest, double Elevation,
                                                           std::vector<int32_t>& Wet) const {
  // A triangle whose every corner stands at or above the level adds
  // nothing (a part of no volume adds no area either): the work is that of
  // the triangles under water, in list order.
  Wet.clear();
  for (std::size_t i = 0; i < Lowest.size(); ++i)
    if (Elevation > Lowest[i]) Wet.push_back(static_cast<int32_t>(i));
  TFillSums fill;
  TriangleWalk::ForEach(
      0, Wet.size(), [this, &Wet](std::size_t k) { return PlaneElement(Wet[k]); },
      [&](std::size_t, const TElement2D& e) { AddPlaneFill(CornersOf(e), Elevation, fill); });
  return fill.Data();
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
  const auto under = [elevation](double z) { return z < elevation || SameValue(z, elevation); };
  std::vector<TSegmentCoOrds> shore;
  std::vector<TSegmentCoOrds> rim;
  // The shore line (where the water surface cuts the terrain) and the
  // submerged rim (open edges under water) are independent passes over the
  // triangles: one task each. Both only read. A triangle wholly on one side
  // of the level has no shore, and an edge with both ends above it no rim,
  // so those skip the segment work (and the rim its search for a
  // neighbour); the segments of the others are those of the triangles' own
  // passes, in the same order.
  ParallelFor(0, 2, [&](int64_t Task) {
    const auto at = [this](std::size_t i) { return static_cast<const TElement2D*>(Items(static_cast<int>(i))); };
    const std::size_t count = static_cast<std::size_t>(Count());
    if (Task == 0) {
      TContourSegments segments;
      TriangleWalk::ForEach(0, count, at, [&](std::size_t, const TElement2D& e) {
        const double z0 = e.NodeCoOrd(0).z, z1 = e.NodeCoOrd(1).z, z2 = e.NodeCoOrd(2).z;
        const bool low = z0 <= elevation || z1 <= elevation || z2 <= elevation;
        const bool high = z0 >= elevation || z1 >= elevation || z2 >= elevation;
        if (!low || !high) return;
        e.ContourSegments(-1, elevation, segments);
        shore.insert(shore.end(), segments.begin(), segments.end());
      });
    } else {
      const auto rimOf = [&](const TElement2D& e, int i) {
        const TNode3D* na = e.Node(i);
        const TNode3D* nb = e.Node(TElement2D::NextNodeIndex(i));
        const TCoOrd &a = na->CoOrd, &b = nb->CoOrd;
        const bool validA = under(a.z), validB = under(b.z);
        if (!validA && !validB) return;
        if (!e.IsBoundaryEdge(na, nb)) return;
        if (validA && validB) {
          rim.push_back({a, b});
        } else if (validA) {
          const double t = (elevation - a.z) / (b.z - a.z);
          rim.push_back({a, a + t * (b - a)});
        } else {
          const double t = (elevation - b.z) / (a.z - b.z);
          rim.push_back({b + t * (a - b), b});
        }
      };
      // Only an edge of the boundary list can be open: its triangles' edges
      // in list and edge order, found through the edges' nodes. A list
      // without a kept boundary, or a triangle not where its index says,
      // asks every edge instead.
      std::vector<int64_t> open;
      if (!OpenEdgeSlots(open)) {
        TriangleWalk::ForEach(0, count, at, [&](std::size_t, const TElement2D& e) {
          for (int i = 0; i < 3; ++i) rimOf(e, i);
        });
      } else {
        for (const int64_t slot : open) rimOf(*at(static_cast<std::size_t>(slot / 3)), static_cast<int>(slot % 3));
      }
    }
  });
  auto edges = std::make_unique<TListEdgeCoOrds>();
  edges->AddEdgeCoOrds(shore);
  edges->AddEdgeCoOrds(rim);
  return edges;
}

bool TListElementPlane::OpenEdgeSlots(std::vector<int64_t>& Slots) const {
  Slots.clear();
  if (!BoundaryEdgeList || !UpdateBoundaryEdgeList) return false;
  for (int i = 0; i < BoundaryEdgeList->Count(); ++i) {
    const TTwoDEdge* edge = BoundaryEdgeList->Edge(i);
    const TNode3D* a = edge->GetNode(0);
    const TNode3D* b = edge->GetNode(1);
    if (!a || !b) return false;
    for (const TNodeContainer* holder : a->Elements) {
      if (holder->Parent() != this) continue;
      const auto* e = static_cast<const TElement2D*>(holder);
      const int index = e->DataIndex();
      if (index < 0 || index >= Count() || Items(index) != e) return false;
      for (int k = 0; k < 3; ++k) {
        const TNode3D* p = e->Node(k);
        const TNode3D* q = e->Node(TElement2D::NextNodeIndex(k));
        if ((p == a && q == b) || (p == b && q == a)) Slots.push_back(3 * int64_t{index} + k);
      }
    }
  }
  std::sort(Slots.begin(), Slots.end());
  Slots.erase(std::unique(Slots.begin(), Slots.end()), Slots.end());
  return true;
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
