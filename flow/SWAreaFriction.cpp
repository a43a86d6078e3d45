#include "flow/SWAreaFriction.h"

#include <algorithm>
#include <cmath>

#include "core/Exceptions.h"
#include "core/SysUtils.h"
#include "geometry/EdgeRayTest.h"

TSWAreaFriction::TSWAreaFriction() : Friction(std::make_shared<TSf2DManning>()) {}

void TSWAreaFriction::SetFrictionModel(int Value) {
  if (Value == FrictionModel()) return;
  if (Value == 0)
    Friction = std::make_shared<TSf2DManning>();
  else if (Value == 1)
    Friction = std::make_shared<TSf2DBingham>();
  else
    Friction.reset();
}

void TSWAreaFriction::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream,
                                 const IUpdateUIPtr& UpdateUI) {
  if (Action != rwRead && Action != rwWrite) return;
  TNodeListArea::StreamData(Action, Version, Stream, UpdateUI);
  if (Action == rwWrite) {
    Stream.WriteValue(static_cast<int32_t>(FrictionModel()));
  } else {
    // A node off the plan (NaN, infinite or beyond the coordinate range) is
    // refused with the string's own nodes. Only -1 (no law), 0 and 1 are
    // written: the parameters of another code's law cannot be read, and the
    // areas after it would be read from the wrong bytes.
    const int32_t model = Stream.ReadAs<int32_t>();
    CheckStoredFrictionModel(model, QStringLiteral("a friction area"));
    SetFrictionModel(model);
  }
  if (Friction) Friction->StreamData(Action, Stream);
}

void CheckStoredFrictionModel(int32_t Model, const QString& Owner) {
  if (Model < -1 || Model > 1)
    throw EReadError(QStringLiteral("The data is damaged: %1 names friction law %2; the laws are 0 (Manning) and 1 "
                                    "(Bingham), or -1 for none.")
                         .arg(Owner)
                         .arg(Model));
}

std::unique_ptr<TSWAreaFriction> TArrayAreaFriction::CreateList(int) { return std::make_unique<TSWAreaFriction>(); }

ISf2DPtr TArrayAreaFriction::GetSf(const TCoOrd& CoOrd) const {
  for (int i = Count() - 1; i >= 0; --i) {
    const TSWAreaFriction* area = GetDataArray(i);
    if (area && area->PointInArea(CoOrd) != ieOut) return area->Friction;
  }
  return nullptr;
}

TAreaFrictionIndex::TAreaFrictionIndex(const TArrayAreaFriction& Areas) {
  FAreas.reserve(static_cast<size_t>(Areas.Count()));
  for (int i = 0; i < Areas.Count(); ++i) {
    const TSWAreaFriction* source = Areas.GetDataArray(i);
    TArea area{};
    area.Law = source ? source->Friction : nullptr;
    // A polygon of fewer than three nodes holds no point: no band; nor does
    // one with a node off the plan (not a finite coordinate).
    bool placed = source && source->Count() > 2;
    if (placed)
      for (const TNode3D* node = source->BaseData(); node; node = node->Next())
        placed &= std::isfinite(node->CoOrd.x) && std::isfinite(node->CoOrd.y);
    if (placed) {
      for (const TNode3D* node = source->BaseData(); node; node = node->Next())
        area.Points.push_back({node->CoOrd.x, node->CoOrd.y});
      area.XMin = area.YMin = INFINITY;
      area.XMax = area.YMax = -INFINITY;
      for (const T2DCoOrd& p : area.Points) {
        area.XMin = std::min(area.XMin, p.x);
        area.XMax = std::max(area.XMax, p.x);
        area.YMin = std::min(area.YMin, p.y);
        area.YMax = std::max(area.YMax, p.y);
      }
      // The exact test allows a relative 1e-12 on each comparison: the box
      // and the bands are widened far beyond that.
      const double scale = std::max({1.0, std::fabs(area.XMin), std::fabs(area.XMax), std::fabs(area.YMin),
                                     std::fabs(area.YMax)});
      const double margin = scale * 1e-9;
      area.XMin -= margin;
      area.XMax += margin;
      area.YMin -= margin;
      area.YMax += margin;
      const size_t edges = area.Points.size();
      area.Bands = static_cast<int>(std::clamp<size_t>(edges / 4, 1, 4096));
      area.BandY0 = area.YMin;
      area.BandHeight = (area.YMax - area.YMin) / area.Bands;
      if (!(area.BandHeight > 0)) {
        area.Bands = 1;
        area.BandHeight = 1;
      }
      const auto band = [&](double y) { return Band(area, y); };
      std::vector<std::vector<uint32_t>> bands(static_cast<size_t>(area.Bands));
      for (size_t j = 0; j < edges; ++j) {
        const T2DCoOrd& a = area.Points[j];
        const T2DCoOrd& b = area.Points[(j + 1) % edges];
        const int from = band(std::min(a.y, b.y) - margin), to = band(std::max(a.y, b.y) + margin);
        for (int k = from; k <= to; ++k) bands[static_cast<size_t>(k)].push_back(static_cast<uint32_t>(j));
      }
      area.BandStart.push_back(0);
      for (const auto& b : bands) {
        area.BandEdges.insert(area.BandEdges.end(), b.begin(), b.end());
        area.BandStart.push_back(static_cast<uint32_t>(area.BandEdges.size()));
      }
    }
    FAreas.push_back(std::move(area));
  }
}

int TAreaFrictionIndex::Band(const TArea& Area, double Y) {
  // Compared before the conversion: a quotient beyond the int range (or
  // not a number) has no int.
  const double b = std::floor((Y - Area.BandY0) / Area.BandHeight);
  if (!(b > 0)) return 0;
  if (!(b < Area.Bands - 1)) return Area.Bands - 1;
  return static_cast<int>(b);
}

// The polygon test of the node string (inside, on the boundary, outside),
// over the edges of the point's band only: every edge that can put the
// point on the boundary or cross its ray to the right spans its y.
TInElement TAreaFrictionIndex::Locate(const TArea& Area, const TCoOrd& P) {
  if (Area.Bands == 0 || !(P.x >= Area.XMin && P.x <= Area.XMax && P.y >= Area.YMin && P.y <= Area.YMax))
    return ieOut;
  const int b = Band(Area, P.y);
  const size_t edges = Area.Points.size();
  int crossings = 0;
  for (uint32_t k = Area.BandStart[static_cast<size_t>(b)]; k < Area.BandStart[static_cast<size_t>(b) + 1]; ++k) {
    const uint32_t j = Area.BandEdges[k];
    const T2DCoOrd& A = Area.Points[j];
    const T2DCoOrd& B = Area.Points[(j + 1) % edges];
    const TInElement edge = EdgeRayTest(A, B, P);
    if (edge == ieBoundary) return ieBoundary;
    if (edge == ieIn) ++crossings;
  }
  return (crossings & 1) != 0 ? ieIn : ieOut;
}

ISf2DPtr TAreaFrictionIndex::GetSf(const TCoOrd& CoOrd) const {
  for (auto area = FAreas.rbegin(); area != FAreas.rend(); ++area)
    if (Locate(*area, CoOrd) != ieOut) return area->Law;
  return nullptr;
}
