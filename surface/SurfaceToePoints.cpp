// Toe points: from a string (the crest of an embankment) rays run sideways
// on the toe side at the given slope until they meet the base surface. Each
// open end casts one ray, each segment one ray per spacing along it, and
// each corner one ray along the bisector (bending towards the toe side) or
// a fan round the corner (bending away). A toe is kept only when the part of
// the string nearest to it is the part it was cast from.
//
// A ray starts in the base triangle holding its origin (through the base's
// point index, among the triangles the string crosses) and walks from there
// across the triangles along its plan line, nearest first, until one meets
// it: its cost is what it crosses. The rays are laid out first, in the
// order their toes are added (what decides them does not depend on the toes
// added before), then all cast in one parallel loop into one slot each, and
// the toe nodes added in ray order on the calling thread: the result does
// not depend on the number of threads.
#include "surface/SurfaceToePoints.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <unordered_set>

#include "core/Parallel.h"
#include "core/SysUtils.h"
#include "geometry/Lines.h"
#include "geometry/ListNode3DLine.h"
#include "surface/NodeSurface.h"
#include "surface/Surface3D.h"
#include "surface/ToePointData.h"

namespace {

struct TToeRay {
  TCoOrd Origin;
  TVector3 Vector;
};

// The triangles a ray's walk has met, for one ray at a time on a thread:
// an open-addressed table emptied by a new stamp.
class TVisitedTriangles {
 public:
  // True when Triangle was not met before.
  bool Insert(const TElement2D* Triangle) {
    if (2 * (FCount + 1) > FSlots.size()) Grow();
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t i = Hash(Triangle) & mask;; i = (i + 1) & mask) {
      TSlot& slot = FSlots[i];
      if (slot.Stamp != FStamp) {
        slot = {Triangle, FStamp};
        ++FCount;
        return true;
      }
      if (slot.Triangle == Triangle) return false;
    }
  }
  void Clear() {
    ++FStamp;
    FCount = 0;
  }

 private:
  struct TSlot {
    const TElement2D* Triangle = nullptr;
    uint64_t Stamp = 0;
  };
  static std::size_t Hash(const TElement2D* Triangle) {
    const auto v = reinterpret_cast<std::uintptr_t>(Triangle) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(v >> 24);
  }
  void Grow() {
    std::vector<const TElement2D*> held;
    for (const TSlot& slot : FSlots)
      if (slot.Stamp == FStamp) held.push_back(slot.Triangle);
    FSlots.assign(std::max<std::size_t>(256, 2 * FSlots.size()), TSlot{});
    ++FStamp;
    FCount = 0;
    for (const TElement2D* triangle : held) Insert(triangle);
  }

  std::vector<TSlot> FSlots;
  std::size_t FCount = 0;
  uint64_t FStamp = 1;
};

class TToeGeneration {
 public:
  TToeGeneration(ISurface3D& ASurface, const TListElementSurface& ABase, TToePointData& AToeData)
      : Surface(ASurface), Base(ABase), ToeData(AToeData), Line(*AToeData.Line), Kept(*AToeData.Line) {
    if (ToeData.Elements) Crossed.insert(ToeData.Elements->Items.begin(), ToeData.Elements->Items.end());
  }

  // The rays in the order their toes are added: the start, then per node
  // its corner and the segment after it, then the end.
  void PlanStart();
  void PlanLine();
  void PlanEnd();
  // Every ray cast (in parallel, one slot each), then the toes added in ray
  // order on this thread.
  void Run();

 private:
  // Rays cast from the same part of the line and added the same way.
  struct TGroup {
    std::vector<TNode3D*> Nodes;  // the part cast from
    TNode3D* Corner = nullptr;    // a corner's toes go through ToePointAddNode
    std::size_t First = 0, Count = 0;
  };
  void PlanCorner(TNode3D* Prev, TNode3D* Node, TNode3D* Next);
  void PlanSegment(TNode3D* Start, TNode3D* End);
  void Plan(std::vector<TNode3D*> Nodes, TNode3D* Corner, const std::vector<TToeRay>& Rays);
  std::unique_ptr<TNodeToe> CreateNode(const TToeRay& Ray, const std::vector<TNode3D*>& Nodes) const;
  TCoOrd RayIntersect(const TRay3D& Ray) const;

  ISurface3D& Surface;
  const TListElementSurface& Base;
  TToePointData& ToeData;
  const TListNode3DLine& Line;
  SurfaceToePoints::TToeLineIndex Kept;
  std::unordered_set<const TElementSurface*> Crossed;
  std::vector<TGroup> Groups;
  std::vector<TToeRay> Rays;
};

// --- Ends, corners and segments

void TToeGeneration::Plan(std::vector<TNode3D*> Nodes, TNode3D* Corner, const std::vector<TToeRay>& GroupRays) {
  if (GroupRays.empty()) return;
  Groups.push_back({std::move(Nodes), Corner, Rays.size(), GroupRays.size()});
  Rays.insert(Rays.end(), GroupRays.begin(), GroupRays.end());
}

void TToeGeneration::PlanStart() {
  if (!ToeData.LineValid() || Line.Closed()) return;
  TNode3D* first = Line.BaseData();
  TNode3D* second = first->Next();
  Plan({first, second}, nullptr, {{first->CoOrd, ToeData.NormalVectorSlope(first->CoOrd, second->CoOrd)}});
}

void TToeGeneration::PlanEnd() {
  if (!ToeData.LineValid() || Line.Closed()) return;
  TNode3D* last = Line.FinalData();
  TNode3D* before = last->Previous();
  Plan({before, last}, nullptr, {{last->CoOrd, ToeData.NormalVectorSlope(before->CoOrd, last->CoOrd)}});
}

void TToeGeneration::PlanLine() {
  const double planLength = Line.PlanLength();
  for (TNode3D* node = Line.BaseData(); node; node = node->Next()) {
    TNode3D* next = Line.NextNode(node);
    if (!next) break;
    ToeData.SetSpacing(node->CoOrd, next->CoOrd, planLength);
    if (TNode3D* prev = Line.PreviousNode(node)) PlanCorner(prev, node, next);
    PlanSegment(node, next);
  }
}

void TToeGeneration::PlanCorner(TNode3D* Prev, TNode3D* Node, TNode3D* Next) {
  const TCoOrd &p = Prev->CoOrd, &n = Node->CoOrd, &x = Next->CoOrd;
  const double c = (n.x - p.x) * (x.y - p.y) - (n.y - p.y) * (x.x - p.x);
  const TWhichSide turn = std::fabs(c) <= 1e-5 ? wsOn : (c > 0 ? wsLeft : wsRight);
  const TVector3 in = ToeData.NormalVector(p, n);
  const TVector3 out = ToeData.NormalVector(n, x);
  const TCoOrd origin = ToeData.GetCoOrdElevation(n);
  std::vector<TToeRay> rays;
  if (turn == ToeData.Side) {
    // Towards the toe side: one ray along the bisector, falling at the slope
    // times the cosine of the half angle.
    TVector3 b = (in + out).Normalise();
    const double inLength = std::sqrt(in.SqrPlanLength()), bLength = std::sqrt(b.SqrPlanLength());
    b.z = inLength > 0 && bLength > 0 ? ToeData.Slope * in.DotProduct(b) / (inLength * bLength) : ToeData.Slope;
    rays.push_back({origin, b});
  } else if (turn == wsOn && in.DotProduct(out) > 0) {
    // Straight on: the fan's rays would all be one ray, each landing on the
    // same toe. One ray.
    TVector3 r = (in + out).Normalise();
    r.z = ToeData.Slope;
    rays.push_back({origin, r});
  } else {
    // Away from the toe side: a fan from the incoming normal to the outgoing
    // one. The height over this surface sets the arc; where this surface has
    // no triangle (a new embankment), the height over the base the rays go
    // to.
    double surfaceZ = static_cast<float>(Surface.GetElements()->Elevation(origin));
    if (std::isnan(surfaceZ)) surfaceZ = static_cast<float>(Base.Elevation(origin));
    const double dh = static_cast<float>(origin.z - surfaceZ);
    const int k = SurfaceToePoints::ObtuseToeIncrements(dh, in, out, ToeData);
    const TVector3 step = (1.0 / k) * (out - in);
    for (int i = 0; i <= k; ++i) {
      TVector3 r = (in + static_cast<double>(i) * step).Normalise();
      r.z = ToeData.Slope;
      rays.push_back({origin, r});
    }
  }
  Plan({Prev, Node, Next}, Node, rays);
}

void TToeGeneration::PlanSegment(TNode3D* Start, TNode3D* End) {
  if (!Start || !End) return;
  const TVector3 direction = TVector3::Create(Start->CoOrd, End->CoOrd).Normalise();
  TVector3 step = static_cast<double>(ToeData.Spacing()) * direction;
  TCoOrd p = Start->CoOrd;
  if (!std::isnan(ToeData.Elevation)) {
    p.z = ToeData.Elevation;
    step.z = 0;
  }
  const double length = Start->CoOrd.Dist2D(End->CoOrd);
  const double stepLength = step.Length();
  std::vector<TToeRay> rays;
  // A spacing that gives no step (no interpolation, a count of one) casts no
  // rays along the segment.
  if (stepLength > 0 && std::isfinite(stepLength)) {
    TVector3 vector = step.NormalVector(ToeData.Side).PlanVector().Normalise();
    vector.z = ToeData.Slope;
    for (double s = stepLength; length > s; s += stepLength) {
      p = p + step;
      rays.push_back({p, vector});
    }
  }
  Plan({Start, End}, nullptr, rays);
}

// --- Rays

void TToeGeneration::Run() {
  std::vector<std::size_t> group(Rays.size());
  for (std::size_t g = 0; g < Groups.size(); ++g)
    std::fill_n(group.begin() + static_cast<std::ptrdiff_t>(Groups[g].First), Groups[g].Count, g);
  // Each iteration writes its own slot only.
  std::vector<std::unique_ptr<TNodeToe>> toes(Rays.size());
  ParallelFor(0, static_cast<int64_t>(Rays.size()), [&](int64_t i) {
    const auto r = static_cast<std::size_t>(i);
    toes[r] = CreateNode(Rays[r], Groups[group[r]].Nodes);
  });
  for (const TGroup& g : Groups)
    for (std::size_t r = g.First; r < g.First + g.Count; ++r) {
      if (g.Corner) {
        Surface.ToePointAddNode(std::move(toes[r]), g.Corner, ToeData);
      } else if (toes[r]) {
        TNodeToe* node = toes[r].get();
        Surface.AddNode(std::move(toes[r]));
        ToeData.AddToeNode(node);
      }
    }
}

std::unique_ptr<TNodeToe> TToeGeneration::CreateNode(const TToeRay& Ray, const std::vector<TNode3D*>& Nodes) const {
  // A ray without a plan direction has no side to go to.
  if (!(Ray.Vector.SqrPlanLength() > 0)) return nullptr;
  const TCoOrd hit = RayIntersect(TRay3D(ToeData.RayDirection(), Ray.Origin, Ray.Vector));
  if (hit.IsNan()) return nullptr;
  // Kept only when the part of the string nearest the toe is the part it
  // was cast from.
  if (!Kept.Accepts(hit, Nodes)) return nullptr;
  return std::make_unique<TNodeToe>(hit);
}

TCoOrd TToeGeneration::RayIntersect(const TRay3D& Ray) const {
  const TCoOrd origin = Ray.Point;
  TElementSurface* start = Base.GetElementCoOrd(origin);
  if (!start || !Crossed.contains(start)) return TCoOrd::Invalid();
  const auto surfaceZ = static_cast<float>(start->Elevation(origin.x, origin.y));
  if (ToeData.Options && !ToeData.Options->ElevationValid(origin.z, surfaceZ)) return TCoOrd::Invalid();
  // Nearest first along the plan line through the origin: the triangles
  // round each one visited that the line spans, each once.
  const TCoOrd lineEnd = origin + Ray.Vector;
  thread_local std::vector<const TElement2D*> visit;
  thread_local TVisitedTriangles seen;
  visit.assign(1, start);
  seen.Clear();
  seen.Insert(start);
  for (std::size_t k = 0; k < visit.size(); ++k) {
    const TElement2D* element = visit[k];
    const TCoOrd hit = element->IntersectTwoDElement(Ray);
    if (!hit.IsNan()) return hit;
    for (int i = 0; i < 3; ++i) {
      const TNode3D* node = element->Node(i);
      if (!node) continue;
      for (TNodeContainer* container : node->Elements) {
        const auto* other = static_cast<const TElement2D*>(container);
        if (other == element || !seen.Insert(other)) continue;
        if (other->SpanRay(origin, lineEnd)) visit.push_back(other);
      }
    }
  }
  return TCoOrd::Invalid();
}

}  // namespace

// --- Which toes are kept

SurfaceToePoints::TToeLineIndex::TToeLineIndex(const TListNode3DLine& ALine) : Line(ALine) {
  TLocationLimits box;
  box.SetInfinity();
  double length = 0;
  for (TNode3D* a = Line.BaseData(); a; a = a->Next()) {
    TNode3D* b = Line.NextNode(a);
    if (!b) break;
    First.emplace(a, static_cast<int32_t>(Segments.size()));
    Segments.push_back({a, b, a->CoIncident(b->CoOrd, CoincidentEpsilon)});
    box.Minimum.SetMin(a->CoOrd);
    box.Maximum.SetMax(a->CoOrd);
    box.Minimum.SetMin(b->CoOrd);
    box.Maximum.SetMax(b->CoOrd);
    length += a->CoOrd.Dist2D(b->CoOrd);
  }
  if (Segments.empty() || !std::isfinite(box.Minimum.x + box.Minimum.y + box.Maximum.x + box.Maximum.y)) return;
  Origin = box.Minimum;
  const double extent = std::max(box.Maximum.x - box.Minimum.x, box.Maximum.y - box.Minimum.y);
  CellSize = std::max({length / static_cast<double>(Segments.size()), extent / 64, 1e-6});
  Columns = static_cast<int>((box.Maximum.x - Origin.x) / CellSize) + 1;
  Rows = static_cast<int>((box.Maximum.y - Origin.y) / CellSize) + 1;
  Cells.resize(static_cast<std::size_t>(Columns) * static_cast<std::size_t>(Rows));
  for (int32_t i = 0; i < static_cast<int32_t>(Segments.size()); ++i) {
    const TSegment& segment = Segments[static_cast<std::size_t>(i)];
    if (segment.Degenerate) continue;
    const TCoOrd &a = segment.A->CoOrd, &b = segment.B->CoOrd;
    for (int r = Row(std::min(a.y, b.y)); r <= Row(std::max(a.y, b.y)); ++r)
      for (int c = Column(std::min(a.x, b.x)); c <= Column(std::max(a.x, b.x)); ++c)
        Cells[static_cast<std::size_t>(r) * Columns + c].push_back(i);
  }
  Indexed = true;
}

bool SurfaceToePoints::TToeLineIndex::Accepts(const TCoOrd& Hit, const std::vector<TNode3D*>& Nodes) const {
  if (Indexed) {
    const auto own = [&](const TNode3D* Node) { return std::find(Nodes.begin(), Nodes.end(), Node) != Nodes.end(); };
    double reach = std::numeric_limits<double>::infinity();
    bool owned = false, degenerate = false;
    for (const TNode3D* node : Nodes) {
      const auto found = First.find(node);
      if (found == First.end()) continue;
      const TSegment& segment = Segments[static_cast<std::size_t>(found->second)];
      if (!own(segment.B)) continue;
      owned = true;
      degenerate = degenerate || segment.Degenerate;
      reach = std::min(reach, RuleDistance(Hit, segment.A->CoOrd, segment.B->CoOrd));
    }
    if (owned && !degenerate) {
      const double limit = reach + Margin;
      const int c0 = Column(Hit.x - limit), c1 = Column(Hit.x + limit);
      const int r0 = Row(Hit.y - limit), r1 = Row(Hit.y + limit);
      if (static_cast<int64_t>(c1 - c0 + 1) * (r1 - r0 + 1) <= MaxCells) {
        bool near = false;
        for (int r = r0; r <= r1 && !near; ++r)
          for (int c = c0; c <= c1 && !near; ++c)
            for (const int32_t i : Cells[static_cast<std::size_t>(r) * Columns + c]) {
              const TSegment& segment = Segments[static_cast<std::size_t>(i)];
              if (own(segment.A) && own(segment.B)) continue;
              if (PlanDistance(Hit, segment.A->CoOrd, segment.B->CoOrd) <= limit) {
                near = true;
                break;
              }
            }
        if (!near) return true;
      }
    }
  }
  // The whole rule.
  const TClosestEdge closest = Line.ClosestEdge(Hit);
  for (const TNode3D* node : closest.Nodes)
    if (std::find(Nodes.begin(), Nodes.end(), node) == Nodes.end()) return false;
  return true;
}

double SurfaceToePoints::TToeLineIndex::RuleDistance(const TCoOrd& P, const TCoOrd& A, const TCoOrd& B) {
  // To the foot of the perpendicular when it falls on the segment (its box,
  // or within 1e-4 of an end), else to the segment's start.
  const TVector3 u = TVector3::Create(A.ZeroZ(), B.ZeroZ()).Normalise();
  const double t = u.DotProduct(TVector3::Create(A.ZeroZ(), P.ZeroZ()));
  const TCoOrd foot{A.x + t * u.x, A.y + t * u.y, 0};
  const bool onSegment = (std::min(A.x, B.x) <= foot.x && foot.x <= std::max(A.x, B.x) && std::min(A.y, B.y) <= foot.y &&
                          foot.y <= std::max(A.y, B.y)) ||
                         A.Coincident2D(foot, CoincidentEpsilon) || B.Coincident2D(foot, CoincidentEpsilon);
  return onSegment ? P.Dist2D(foot) : P.Dist2D(A);
}

int SurfaceToePoints::TToeLineIndex::Column(double x) const {
  return std::clamp(static_cast<int>(std::floor((x - Origin.x) / CellSize)), 0, Columns - 1);
}

int SurfaceToePoints::TToeLineIndex::Row(double y) const {
  return std::clamp(static_cast<int>(std::floor((y - Origin.y) / CellSize)), 0, Rows - 1);
}

double SurfaceToePoints::TToeLineIndex::PlanDistance(const TCoOrd& P, const TCoOrd& A, const TCoOrd& B) {
  const double ex = B.x - A.x, ey = B.y - A.y;
  const double length = ex * ex + ey * ey;
  const double t = length > 0 ? std::clamp(((P.x - A.x) * ex + (P.y - A.y) * ey) / length, 0.0, 1.0) : 0.0;
  return std::hypot(A.x + t * ex - P.x, A.y + t * ey - P.y);
}

// --- The fan step count

int SurfaceToePoints::ObtuseToeIncrements(double HeightDifference, const TVector3& InNormal,
                                          const TVector3& OutNormal, const TToePointData& ToeData) {
  // The cosine of unit vectors can stray just past 1: clamped, so that a
  // straight corner has angle 0, not NaN.
  const double angle = std::acos(std::clamp(InNormal.CosAngle(OutNormal), -1.0, 1.0));
  double k;
  if (std::fabs(ToeData.Slope) <= ZeroSlope)
    k = angle / (std::numbers::pi / 18);
  else
    k = std::fabs(HeightDifference / ToeData.Slope) * angle / ToeData.Spacing();
  if (!std::isfinite(k)) return 3;
  k = std::min(k, static_cast<double>(MaxCornerSteps));
  return std::max<int>(3, static_cast<int>(Round(k)));
}

// --- ISurface3D

void ISurface3D::ToePointAddNode(std::unique_ptr<TNodeToe> ToeNode, TNode3D* /*LineNode*/, TToePointData& ToeData) {
  if (!ToeNode) return;
  TNodeToe* node = ToeNode.get();
  AddNode(std::move(ToeNode));
  ToeData.AddToeNode(node);
}

void ISurface3D::AddToeNodes(TToePointData& ToeData, const ISurface3D& BaseSurface) {
  // Rays need a line to start from and a side to go to.
  if (!ToeData.Valid() || !BaseSurface.GetElements()) return;
  const TListElementSurface& base = *BaseSurface.GetElements();
  std::unique_ptr<TListSurfaceElement> crossed;
  try {
    crossed = base.GetIntersectionElements(*ToeData.Line);
    ToeData.Elements = crossed.get();
    TToeGeneration generation(*this, base, ToeData);
    generation.PlanStart();
    generation.PlanLine();
    generation.PlanEnd();
    generation.Run();
  } catch (...) {
    ToeData.Finalise();
    throw;
  }
  ToeData.Finalise();
  if (GraphicsInitialised()) glSetData();
}
