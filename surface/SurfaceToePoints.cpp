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
// it: its cost is what it crosses. The rays of a segment, and of a corner's
// fan, are cast in parallel into one slot each and their toe nodes added in
// ray order on the calling thread, so the result does not depend on the
// number of threads.
#include "surface/SurfaceToePoints.h"

#include <algorithm>
#include <cmath>
#include <numbers>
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

class TToeGeneration {
 public:
  TToeGeneration(ISurface3D& ASurface, const TListElementSurface& ABase, TToePointData& AToeData)
      : Surface(ASurface), Base(ABase), ToeData(AToeData), Line(*AToeData.Line) {
    if (ToeData.Elements) Crossed.insert(ToeData.Elements->Items.begin(), ToeData.Elements->Items.end());
  }

  void AddStart();
  void AddEnd();
  void AddLine();

 private:
  void AddCorner(TNode3D* Prev, TNode3D* Node, TNode3D* Next);
  void AddSegment(TNode3D* Start, TNode3D* End);
  // One entry per ray, in order (nullptr where no toe was kept).
  std::vector<std::unique_ptr<TNodeToe>> Generate(const std::vector<TToeRay>& Rays,
                                                  const std::vector<TNode3D*>& Nodes) const;
  std::unique_ptr<TNodeToe> CreateNode(const TToeRay& Ray, const std::vector<TNode3D*>& Nodes) const;
  TCoOrd RayIntersect(const TRay3D& Ray) const;
  // A toe node of an end or a segment into the surface and ToeData.
  void AddToeNode(std::unique_ptr<TNodeToe> ToeNode) {
    if (!ToeNode) return;
    TNodeToe* node = ToeNode.get();
    Surface.AddNode(std::move(ToeNode));
    ToeData.AddToeNode(node);
  }

  ISurface3D& Surface;
  const TListElementSurface& Base;
  TToePointData& ToeData;
  const TListNode3DLine& Line;
  std::unordered_set<const TElementSurface*> Crossed;
};

// --- Ends, corners and segments

void TToeGeneration::AddStart() {
  if (!ToeData.LineValid() || Line.Closed()) return;
  TNode3D* first = Line.BaseData();
  TNode3D* second = first->Next();
  const std::vector<TNode3D*> nodes{first, second};
  AddToeNode(CreateNode({first->CoOrd, ToeData.NormalVectorSlope(first->CoOrd, second->CoOrd)}, nodes));
}

void TToeGeneration::AddEnd() {
  if (!ToeData.LineValid() || Line.Closed()) return;
  TNode3D* last = Line.FinalData();
  TNode3D* before = last->Previous();
  const std::vector<TNode3D*> nodes{before, last};
  AddToeNode(CreateNode({last->CoOrd, ToeData.NormalVectorSlope(before->CoOrd, last->CoOrd)}, nodes));
}

void TToeGeneration::AddLine() {
  const double planLength = Line.PlanLength();
  for (TNode3D* node = Line.BaseData(); node; node = node->Next()) {
    TNode3D* next = Line.NextNode(node);
    if (!next) break;
    ToeData.SetSpacing(node->CoOrd, next->CoOrd, planLength);
    if (TNode3D* prev = Line.PreviousNode(node)) AddCorner(prev, node, next);
    AddSegment(node, next);
  }
}

void TToeGeneration::AddCorner(TNode3D* Prev, TNode3D* Node, TNode3D* Next) {
  const TCoOrd &p = Prev->CoOrd, &n = Node->CoOrd, &x = Next->CoOrd;
  const double c = (n.x - p.x) * (x.y - p.y) - (n.y - p.y) * (x.x - p.x);
  const TWhichSide turn = std::fabs(c) <= 1e-5 ? wsOn : (c > 0 ? wsLeft : wsRight);
  const TVector3 in = ToeData.NormalVector(p, n);
  const TVector3 out = ToeData.NormalVector(n, x);
  const TCoOrd origin = ToeData.GetCoOrdElevation(n);
  const std::vector<TNode3D*> nodes{Prev, Node, Next};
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
  for (std::unique_ptr<TNodeToe>& toe : Generate(rays, nodes)) Surface.ToePointAddNode(std::move(toe), Node, ToeData);
}

void TToeGeneration::AddSegment(TNode3D* Start, TNode3D* End) {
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
  const std::vector<TNode3D*> nodes{Start, End};
  for (std::unique_ptr<TNodeToe>& toe : Generate(rays, nodes)) AddToeNode(std::move(toe));
}

// --- Rays

std::vector<std::unique_ptr<TNodeToe>> TToeGeneration::Generate(const std::vector<TToeRay>& Rays,
                                                                 const std::vector<TNode3D*>& Nodes) const {
  std::vector<std::unique_ptr<TNodeToe>> toes(Rays.size());
  if (Rays.size() == 1)
    toes[0] = CreateNode(Rays[0], Nodes);
  else
    ParallelFor(0, static_cast<int64_t>(Rays.size()),
                [&](int64_t i) { toes[static_cast<std::size_t>(i)] = CreateNode(Rays[static_cast<std::size_t>(i)], Nodes); });
  return toes;
}

std::unique_ptr<TNodeToe> TToeGeneration::CreateNode(const TToeRay& Ray, const std::vector<TNode3D*>& Nodes) const {
  // A ray without a plan direction has no side to go to.
  if (!(Ray.Vector.SqrPlanLength() > 0)) return nullptr;
  const TCoOrd hit = RayIntersect(TRay3D(ToeData.RayDirection(), Ray.Origin, Ray.Vector));
  if (hit.IsNan()) return nullptr;
  // Kept only when the part of the string nearest the toe is the part it
  // was cast from.
  const TClosestEdge closest = Line.ClosestEdge(hit);
  for (const TNode3D* node : closest.Nodes)
    if (std::find(Nodes.begin(), Nodes.end(), node) == Nodes.end()) return nullptr;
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
  std::vector<const TElement2D*> visit{start};
  std::unordered_set<const TElement2D*> seen{start};
  for (std::size_t k = 0; k < visit.size(); ++k) {
    const TElement2D* element = visit[k];
    const TCoOrd hit = element->IntersectTwoDElement(Ray);
    if (!hit.IsNan()) return hit;
    for (int i = 0; i < 3; ++i) {
      const TNode3D* node = element->Node(i);
      if (!node) continue;
      for (TNodeContainer* container : node->Elements) {
        const auto* other = static_cast<const TElement2D*>(container);
        if (other == element || !seen.insert(other).second) continue;
        if (other->SpanRay(origin, lineEnd)) visit.push_back(other);
      }
    }
  }
  return TCoOrd::Invalid();
}

}  // namespace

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
    generation.AddStart();
    generation.AddLine();
    generation.AddEnd();
  } catch (...) {
    ToeData.Finalise();
    throw;
  }
  ToeData.Finalise();
  if (GraphicsInitialised()) glSetData();
}
