#include "deposition/geometry/ListEdgeDeposition.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <typeinfo>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/SysUtils.h"
#include "deposition/geometry/DepositionNodeLine.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "surface/ElementSurface.h"
#include "surface/ListElementSurface.h"
#include "surface/TriangleLocator.h"

namespace ListEdgeDepositionText {

constexpr TFileVersion kDepositionType = TFileVersion::Create(1, 2);
constexpr TFileVersion kNoPadding = TFileVersion::Create(1, 14);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();


void StreamVector(TModeRW Action, TStream& Stream, TVector3& V) {
  TCoOrd c(V.x, V.y, V.z);
  StreamCoOrd(Action, Stream, c);
  V = TVector3(c.x, c.y, c.z);
}

// The plan unit vector from A to B (z 0).
TVector3 PlanUnit(const TCoOrd& A, const TCoOrd& B) { return TVector3(B.x - A.x, B.y - A.y, 0).Normalise(); }

}  // namespace ListEdgeDepositionText


// --- Edge ------------------------------------------------------------------------------

TEdgeDeposition::TEdgeDeposition(TDepositionType ADepositionType, TDepositionVectorData* AVectorGenData)
    : TTwoDEdge(nullptr, nullptr), VectorGenData(AVectorGenData), DepositionType(ADepositionType) {}

TEdgeDeposition::~TEdgeDeposition() = default;

void TEdgeDeposition::Renew(TDepositionType Type, TDepositionVectorData* Data, bool KeepCorners) {
  DepositionType = Type;
  VectorGenData = Data;
  Marked = false;
  NormalVector = TVector3();
  Vector = TVector3();
  EdgeLimits = {};
  if (!KeepCorners) {
    Corner[0].reset();
    Corner[1].reset();
  }
  SetLimits();
}

TDepositionNodeLine* TEdgeDeposition::GetDepositionNode(int Index) const {
  // Asked for every edge a limit search tries: a line's own nodes answer
  // without the cast.
  TNode3D* node = GetNode(Index);
  if (node && typeid(*node) == typeid(TDepositionNodeLine)) return static_cast<TDepositionNodeLine*>(node);
  return dynamic_cast<TDepositionNodeLine*>(node);
}

void TEdgeDeposition::SetDepositionNode(int Index, TDepositionNodeLine* Node) { SetNode(Index, Node); }

TEdgeDeposition* TEdgeDeposition::PreviousEdge() const {
  if (TEdgeDeposition* previous = PreviousDeposition()) return previous;
  const auto* list = dynamic_cast<const TListEdgeDeposition*>(Parent());
  if (!list || !list->BaseData() || !list->FinalData()) return nullptr;
  if (list->BaseData()->GetNode(0) == list->FinalData()->GetNode(1)) return list->FinalData();
  return nullptr;
}

TEdgeDeposition* TEdgeDeposition::NextEdge() const {
  if (TEdgeDeposition* next = NextDeposition()) return next;
  const auto* list = dynamic_cast<const TListEdgeDeposition*>(Parent());
  if (!list || !list->BaseData() || !list->FinalData()) return nullptr;
  if (list->BaseData()->GetNode(0) == list->FinalData()->GetNode(1)) return list->BaseData();
  return nullptr;
}

TCoOrd TEdgeDeposition::GetSurfacePoint(int Index) const {
  if (Index != 0 && Index != 1) return TCoOrd(0, 0, 0);
  if (const TEdgeCorner* corner = Corner[static_cast<size_t>(Index)].get()) return corner->DepositionVector.SurfaceCoOrd;
  const TNode3D* node = GetNode(Index);
  return node ? node->CoOrd : TCoOrd(ListEdgeDepositionText::kNaN, ListEdgeDepositionText::kNaN, ListEdgeDepositionText::kNaN);
}

void TEdgeDeposition::SetNormalVector(TWhichSide Side) {
  const TVector3 v(Node1().x - Node0().x, Node1().y - Node0().y, 0);
  NormalVector = v.NormalVector(Side).Normalise();
}

TCoOrd TEdgeDeposition::VecNormalVecIntersect(const TCoOrd& P) const {
  const TCoOrd S0 = GetSurfacePoint(0), S1 = GetSurfacePoint(1);
  return NormalMeeting(P, NormalVector, Vector, S0, S1, TElement1D::PointsCoincident(S0, S1, 2));
}

TCoOrd TEdgeDeposition::NormalMeeting(const TCoOrd& P, const TVector3& n, const TVector3& v, const TCoOrd& S0,
                                      const TCoOrd& S1, bool Coincident) {
  const double det = n.y * v.x - n.x * v.y;
  if (std::fabs(det) <= 1e-12) return P;
  const double a = ((S0.y - P.y) * v.x + (P.x - S0.x) * v.y) / det;
  TCoOrd R(P.x + a * n.x, P.y + a * n.y, S0.z);
  if (Coincident) return R;
  // The surface line's elevation at R, extended past both surface points
  // (the signed distance along S0 -> S1, so a point before S0 lies below it
  // on a rising edge, not mirrored above it). Surface points one above the
  // other in plan give S0's elevation.
  const double dx = S1.x - S0.x, dy = S1.y - S0.y;
  const double length2 = dx * dx + dy * dy;
  if (length2 <= 1e-24) return R;
  const double t = ((R.x - S0.x) * dx + (R.y - S0.y) * dy) / length2;
  R.z = S0.z + t * (S1.z - S0.z);
  return R;
}

bool TEdgeDeposition::InSurfaceRange(const TCoOrd& P) const {
  return BetweenSurfacePoints(P, GetSurfacePoint(0), GetSurfacePoint(1));
}

bool TEdgeDeposition::BetweenSurfacePoints(const TCoOrd& P, const TCoOrd& S0, const TCoOrd& S1) {
  const double mx = S1.y - S0.y, my = -(S1.x - S0.x);
  auto side = [&P, mx, my](const TCoOrd& A) {
    const double c = (P.y - A.y) * mx - (P.x - A.x) * my;
    if (std::fabs(c) <= 1e-5) return wsOn;
    return c > 0 ? wsLeft : wsRight;
  };
  return side(S0) != side(S1);
}

TVectorSlope* TEdgeDeposition::InterpolateSideSlope() const {
  const TDepositionNodeLine* node = GetDepositionNode(0);
  return node ? node->FSideSlope : nullptr;
}

int TEdgeDeposition::IntervalCount() const {
  if (!VectorGenData) return 2;
  switch (VectorGenData->GenType) {
    case vgtInterval: {
      const double n = Length() / VectorGenData->Spacing;
      // A spacing of 0 or a length that is no number lays no interior vectors.
      if (!std::isfinite(n)) return 0;
      return static_cast<int>(std::min<int64_t>(Round(n), 1000000));
    }
    case vgtNoPoints:
      return VectorGenData->Count + 1;
  }
  return 2;
}

double TEdgeDeposition::Angle(const TEdgeDeposition* Edge) {
  if (!Edge) return 0;
  const double x = Edge->Vector.x, y = Edge->Vector.y;
  if (std::fabs(x) <= 1e-12) {
    if (std::fabs(y) <= 1e-12) return 0;
    return y > 0 ? std::numbers::pi / 2 : 3 * std::numbers::pi / 2;
  }
  const double a = std::atan2(y, x);
  return a < 0 ? a + 2 * std::numbers::pi : a;
}

bool TEdgeDeposition::CoOrdInRange(const TCoOrd& CoOrd) const {
  const TLocationLimits limits = GetLimits();
  return limits.Minimum.x <= CoOrd.x && CoOrd.x <= limits.Maximum.x && limits.Minimum.y <= CoOrd.y &&
         CoOrd.y <= limits.Maximum.y;
}

std::unique_ptr<TDepositionVectorSlope> TEdgeDeposition::InterpolateVector(TVectorType AVectorType, double Ratio,
                                                                           TListRaiseElev* RaiseElevations,
                                                                           TListEdgeDeposition* EdgeList,
                                                                           bool GenerateSurfaceIntersect,
                                                                           TListElementSurface* Elements) {
  TDepositionNodeLine* n0 = GetDepositionNode(0);
  TDepositionNodeLine* n1 = GetDepositionNode(1);
  if (!n0 || !n1 || !Elements || !EdgeList) return nullptr;
  const TCoOrd& A = EdgeLimits[0];
  const TCoOrd& B = EdgeLimits[1];
  const TCoOrd P(A.x + Ratio * (B.x - A.x), A.y + Ratio * (B.y - A.y), A.z + Ratio * (B.z - A.z));
  if (P.IsNan()) return nullptr;
  TElementSurface* T = Elements->GetElementCoOrd(P);
  if (!T) return nullptr;
  const double m0 = n0->MaxElevation(), m1 = n1->MaxElevation();
  // Its limit, set below, finds the end point.
  auto vector = std::make_unique<TDepositionVectorSlope>(
      EdgeList->DepositionSide(), EdgeList->VectorDirection(), AVectorType, DepositionType, P, NormalVector,
      n0->FSideSlope, n0->Material, n0->Materials(), GenerateSurfaceIntersect, T, this, m0 + (m1 - m0) * Ratio,
      false);
  const TEdgeCorner* c0 = Corner[0].get();
  const TEdgeCorner* c1 = Corner[1].get();
  if (RaiseElevations && c0 && c1)
    vector->RaiseElev =
        TRaiseElev::InterpolateRaiseElev(Ratio, c0->DepositionVector.RaiseElev, c1->DepositionVector.RaiseElev);
  const float orders[2] = {n0->DepositionOrder(), n1->DepositionOrder()};
  if (SameValue(orders[0], orders[1]))
    vector->SetOrder(orders[0]);
  else
    vector->OrderInterpolate(orders, EdgeLimits.data());
  vector->SetMinElevation();
  vector->SetVectorLimit(EdgeList, Elements);
  return vector;
}

std::unique_ptr<TDepositionVectorSlope> TEdgeDeposition::StartVector(TListRaiseElev* RaiseElevs,
                                                                     TListEdgeDeposition* EdgeList,
                                                                     bool SurfaceIntersect,
                                                                     TListElementSurface* Elements,
                                                                     bool LimitsFollow) {
  TEdgeDeposition* previous = PreviousEdge();
  if (!previous) return InterpolateVector(vtVectorBoundary, 0.0, RaiseElevs, EdgeList, SurfaceIntersect, Elements);
  TDepositionNodeLine* n0 = GetDepositionNode(0);
  if (!n0 || !Elements || !EdgeList || !Corner[0]) return nullptr;
  const TCoOrd P = GetSurfacePoint(0);
  // Where the corner's own walk met nothing, this vector's walk is that
  // walk again (from the node, along the corner vector, with the node's
  // template): its answer is known, and so is the triangle holding P.
  TElementSurface* T = nullptr;
  const bool repeat = SurfaceIntersect && n0->FSideSlope && n0->FSideSlope->Verify() &&
                      Corner[0]->RepeatsUnmetWalk(P, Corner[0]->Vector, n0->FSideSlope, T);
  // P is where the corner's walk met the terrain: the triangle it met
  // answers without the point index when it holds P inside.
  if (!repeat) T = P.IsNan() ? nullptr : Corner[0]->MetElement(P, Elements);
  if (!repeat && !T) T = P.IsNan() ? nullptr : Elements->GetElementCoOrd(P);
  if (!T) return nullptr;
  auto corner = std::make_unique<TVectorDepositionSlopeCorner>(
      EdgeList->DepositionSide(), EdgeList->VectorDirection(), vtVectorBoundary, P, Corner[0]->Vector,
      n0->FSideSlope, n0->Material, n0->Materials(), SurfaceIntersect && !repeat, T, previous, this,
      n0->MaxElevation(), !LimitsFollow);
  if (repeat) {
    // As the walk would have left it: the start where it stands, no meeting.
    TSideSlopeSurfaceIntersection none;
    none.Chainage = n0->FSideSlope->Chainage(P.z);
    none.CoOrd = P;
    corner->SetSurfaceMeeting(none);
    corner->TDepositionVector::SetMinElevation(static_cast<float>(corner->SurfaceCoOrd.z));
  }
  corner->RaiseElev = n0->FRaiseElev;
  corner->TDepositionVector::SetMinElevation(static_cast<float>(P.z));
  return corner;
}

std::unique_ptr<TDepositionVectorSlope> TEdgeDeposition::EndVector(TListRaiseElev* RaiseElevs,
                                                                   TListEdgeDeposition* EdgeList,
                                                                   bool SurfaceIntersect,
                                                                   TListElementSurface* Elements) {
  // Only the last edge of an open line has one (the list asked only then).
  if (NextDeposition()) return nullptr;
  const auto* list = dynamic_cast<const TListEdgeDeposition*>(Parent());
  const bool open = !list || !(list->BaseData() && list->FinalData() &&
                               list->BaseData()->GetNode(0) == list->FinalData()->GetNode(1));
  if (!open) return nullptr;
  return InterpolateVector(vtVectorBoundary, 1.0, RaiseElevs, EdgeList, SurfaceIntersect, Elements);
}

std::vector<std::unique_ptr<TDepositionVectorSlope>> TEdgeDeposition::GenerateVectors(TListRaiseElev* RaiseElevs,
                                                                                      TListEdgeDeposition* EdgeList,
                                                                                      bool SurfaceIntersect,
                                                                                      TListElementSurface* Elements) {
  std::vector<std::unique_ptr<TDepositionVectorSlope>> vectors;
  AppendVectors(vectors, RaiseElevs, EdgeList, SurfaceIntersect, Elements);
  return vectors;
}

void TEdgeDeposition::AppendVectors(std::vector<std::unique_ptr<TDepositionVectorSlope>>& Vectors,
                                    TListRaiseElev* RaiseElevs, TListEdgeDeposition* EdgeList,
                                    bool SurfaceIntersect, TListElementSurface* Elements, bool LimitsFollow) {
  const TDepositionNodeLine* n0 = GetDepositionNode(0);
  const TDepositionNodeLine* n1 = GetDepositionNode(1);
  if (auto start = StartVector(RaiseElevs, EdgeList, SurfaceIntersect, Elements, LimitsFollow)) {
    if (n0) start->SetOrder(n0->DepositionOrder());
    Vectors.push_back(std::move(start));
  }
  const int n = IntervalCount();
  for (int i = 1; i < n; ++i)
    if (auto v = InterpolateVector(vtVectorBoundary, static_cast<double>(i) / n, RaiseElevs, EdgeList,
                                   SurfaceIntersect, Elements))
      Vectors.push_back(std::move(v));
  if (auto end = EndVector(RaiseElevs, EdgeList, SurfaceIntersect, Elements)) {
    if (n1) end->SetOrder(n1->DepositionOrder());
    Vectors.push_back(std::move(end));
  }
}

void TEdgeDeposition::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, TListNode3D* NodeList) {
  TTwoDEdge::StreamData(Action, Version, Stream, NodeList);
  if (Action != rwWrite && Action != rwRead) return;
  if (Version >= ListEdgeDepositionText::kDepositionType) {
    if (Action == rwWrite) {
      Stream.WriteValue(DepositionType);
    } else {
      const auto type = Stream.ReadAs<uint8_t>();
      if (type > dtCentreLineEmbankment)
        throw EReadError(QStringLiteral("The stored deposition type %1 is not known.").arg(type));
      DepositionType = static_cast<TDepositionType>(type);
    }
  }
  ListEdgeDepositionText::StreamVector(Action, Stream, NormalVector);
  ListEdgeDepositionText::StreamVector(Action, Stream, Vector);
  StreamCoOrd(Action, Stream, EdgeLimits[0]);
  StreamCoOrd(Action, Stream, EdgeLimits[1]);
}

// --- Corner ----------------------------------------------------------------------------

TEdgeCorner::TEdgeCorner(TEdgeDeposition* AStartEdge, TEdgeDeposition* AEndEdge, TNode3D*)
    : FStartEdge(AStartEdge), FEndEdge(AEndEdge) {
  SetCornerVector();
}

TEdgeCorner::~TEdgeCorner() = default;

void TEdgeCorner::Renew(TEdgeDeposition* AStartEdge, TEdgeDeposition* AEndEdge) {
  FNode = nullptr;
  FWalk.reset();
  FStartEdge = AStartEdge;
  FEndEdge = AEndEdge;
  SetCornerVector();
  DepositionVector = TCornerVector();
}

void TEdgeCorner::SetStartEdge(TEdgeDeposition* Value) {
  FStartEdge = Value;
  SetCornerVector();
}

void TEdgeCorner::SetEndEdge(TEdgeDeposition* Value) {
  FEndEdge = Value;
  SetCornerVector();
}

void TEdgeCorner::SetCornerVector() {
  if (FStartEdge && FEndEdge) {
    const TVector3& ns = FStartEdge->NormalVector;
    const TVector3& ne = FEndEdge->NormalVector;
    if (std::fabs(ns.x) > 1e-12 || std::fabs(ns.y) > 1e-12) {
      const TVector3 w(ns.x + ne.x, ns.y + ne.y, 0);
      const double along = ns.DotProduct(w);
      // A hairpin bend (ne = -ns) leaves no bisector: the start edge's
      // normal stands in for it.
      if (std::fabs(along) > 1e-12) {
        Vector = w / along;
        return;
      }
    }
  }
  if (FStartEdge)
    Vector = FStartEdge->NormalVector;
  else if (FEndEdge)
    Vector = FEndEdge->NormalVector;
  else
    Vector = TVector3();
}

bool TEdgeCorner::TTemplateAnswers::Valid(const TVectorSlope* Slope) {
  if (Slope != FSlope) {
    FSlope = Slope;
    FValid = Slope && Slope->Verify();
  }
  return FValid;
}

void TEdgeCorner::SetDepositionNode(TDepositionNodeLine* Node, TVectorSlope* ASideSlope,
                                    const TTwoDEdgeList* ModelBoundary, TListElementSurface* Elements,
                                    TEdgeCorner* Twin, TTemplateAnswers* Templates) {
  if (!Node) return;
  FNode = Node;
  // The walk from the node depends on nothing else, and the rest of the
  // vector on the node, the template and the corner vector: the twin's
  // vector is the one this corner would make.
  if (ModelBoundary && Elements && Twin && Twin != this && Twin->GetNode(0) == Node &&
      Twin->DepositionVector.SideSlope == ASideSlope && Twin->Vector.x == Vector.x && Twin->Vector.y == Vector.y &&
      Twin->Vector.z == Vector.z) {
    DepositionVector = Twin->DepositionVector;
    FWalk = std::move(Twin->FWalk);
    return;
  }
  TCornerVector& v = DepositionVector;
  v = TCornerVector();
  v.SideSlope = ASideSlope;
  v.RaiseElev = Node->FRaiseElev;
  // A node in no triangle has no surface point: NaN, so no vector is
  // placed from it (a zero point would put vectors at the origin).
  v.SurfaceCoOrd = TCoOrd(ListEdgeDepositionText::kNaN, ListEdgeDepositionText::kNaN, ListEdgeDepositionText::kNaN);
  if (!ModelBoundary || !Elements) return;
  TElementSurface* element = Elements->GetElementCoOrd(Node->CoOrd);
  if (!element) return;
  if (ASideSlope && (Templates ? Templates->Valid(ASideSlope) : ASideSlope->Verify())) {
    // The walk a slope vector's SetSurfaceIntersection makes, with the
    // triangle it met kept.
    const TSideSlopeSurfaceIntersection hit = ASideSlope->GetSurfaceIntersection(Node->CoOrd, Vector, element);
    v.SurfaceCoOrd = hit.CoOrd;
    v.SurfaceIntersect = hit.IntersectSurface();
    if (!FWalk) FWalk = std::make_unique<TWalk>();
    FWalk->From = Node->CoOrd;
    FWalk->Direction = Vector;
    FWalk->Element = element;
    FWalk->MetElement = hit.Element;
    FWalk->MetStamp = hit.Element ? Elements->ChangeStamp() : 0;
  } else {
    // Without a valid template: the point of the triangle under the node.
    v.SurfaceCoOrd = TCoOrd(Node->CoOrd.x, Node->CoOrd.y, element->Elevation(Node->CoOrd.x, Node->CoOrd.y));
    v.SurfaceIntersect = true;
  }
}

TElementSurface* TEdgeCorner::MetElement(const TCoOrd& P, const TListElementSurface* Elements) const {
  if (!FWalk) return nullptr;
  TElementSurface* met = FWalk->MetElement;
  if (!met || !Elements || FWalk->MetStamp == 0 || FWalk->MetStamp != Elements->ChangeStamp()) return nullptr;
  if (met->NodeCount() != 3) return nullptr;
  TPlanTriangle corners;
  for (int k = 0; k < 3; ++k) {
    const TNode3D* node = met->GetNode(k);
    if (!node) return nullptr;
    corners.X[k] = node->CoOrd.x;
    corners.Y[k] = node->CoOrd.y;
  }
  return PlanPointInTriangle(P, corners) == ieIn ? met : nullptr;
}

bool TEdgeCorner::RepeatsUnmetWalk(const TCoOrd& From, const TVector3& Direction, const TVectorSlope* Slope,
                                   TElementSurface*& Element) const {
  // The same bits, not merely equal values (a signed zero walks alike but
  // would be kept as it came).
  const auto same = [](double A, double B) { return std::bit_cast<uint64_t>(A) == std::bit_cast<uint64_t>(B); };
  const auto samePoint = [&same](const TCoOrd& A, const TCoOrd& B) {
    return same(A.x, B.x) && same(A.y, B.y) && same(A.z, B.z);
  };
  const TCornerVector& v = DepositionVector;
  if (!FWalk || !FWalk->Element || v.SurfaceIntersect || !Slope || v.SideSlope != Slope) return false;
  if (!samePoint(From, FWalk->From) || !samePoint(v.SurfaceCoOrd, FWalk->From)) return false;
  if (!same(Direction.x, FWalk->Direction.x) || !same(Direction.y, FWalk->Direction.y) ||
      !same(Direction.z, FWalk->Direction.z))
    return false;
  Element = FWalk->Element;
  return true;
}

// --- Runs of edges for the limit search ---------------------------------------------
//
// The search tries edge E for a point P when the line from P along E's
// normal n meets E between its surface points (VecNormalVecIntersect, then
// InSurfaceRange). For a run of edges with mean normal m, each normal
// within angle a of m, inside a circle of radius r about c: P = Q + t n
// with Q on an edge, so |m.(P - c)| = h gives |t| <= (h + r) / cos a, and
// the offset across m, |m'.(P - c)|, is at most r + (h + r) tan a. A run
// whose bound leaves both of the search's points outside is passed over;
// the bound is padded far beyond the tests' tolerance (1e-5 over the
// edge's length) and rounding, and a run with an edge the bound cannot
// describe (no number, too short, its normal not across it) is always tried.

namespace ListEdgeDepositionText {
constexpr int kGroupRuns = 8;
constexpr int kRunEdges = 16;
constexpr int kPartEdges = 4;
}  // namespace ListEdgeDepositionText

TEdgeLimitIndex::TEdgeLimitIndex(const TListEdgeDeposition& List) {
  const int count = List.Count();
  Edges.reserve(static_cast<size_t>(count));
  Geometry.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    TEdgeDeposition* e = List.EdgeAt(i);
    Edges.push_back(e);
    TEdgeGeometry& g = Geometry.emplace_back();
    g.S0 = e->GetSurfacePoint(0);
    g.S1 = e->GetSurfacePoint(1);
    g.Normal = e->NormalVector;
    g.Vector = e->Vector;
    g.Coincident = TElement1D::PointsCoincident(g.S0, g.S1, 2);
    const TCoOrd &S0 = g.S0, &S1 = g.S1;
    const TVector3 &n = g.Normal, &v = g.Vector;
    const double dx = S1.x - S0.x, dy = S1.y - S0.y, length = std::hypot(dx, dy);
    g.Bounded = std::isfinite(S0.x) && std::isfinite(S0.y) && std::isfinite(S1.x) && std::isfinite(S1.y) &&
                std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(v.x) && std::isfinite(v.y) &&
                length >= 1e-3 && std::fabs(n.x * n.x + n.y * n.y - 1) <= 1e-9 &&
                // The edge's direction along its surface points and its
                // normal well across it.
                std::fabs(v.x * dy - v.y * dx) <= 1e-9 * length && v.x * dx + v.y * dy >= 0.5 * length &&
                std::fabs(n.y * v.x - n.x * v.y) >= 0.1;
    g.Band = g.Bounded ? 1e-5 / length : 0;
    if (g.Bounded) {
      // NormalMeeting's R = P + a n with a = ((P - S0) x v) / det and det =
      // n.y v.x - n.x v.y (at least 0.1 across, see above), so (R - S0).d
      // is linear in P - S0. A far wider margin than the rounding of either
      // form: a part in 10^9 of the coordinates times the terms' sizes.
      const double det = n.y * v.x - n.x * v.y, k = (n.x * dx + n.y * dy) / det;
      g.AlongX = dx + k * v.y;
      g.AlongY = dy - k * v.x;
      g.Length2 = dx * dx + dy * dy;
      const double lever = 1 + (std::fabs(v.x) + std::fabs(v.y)) / std::fabs(det);
      g.Slack = 1e-9 * lever * (std::fabs(dx) + std::fabs(dy) + std::fabs(g.AlongX) + std::fabs(g.AlongY));
      g.Scale = 1 + std::fabs(S0.x) + std::fabs(S0.y) + std::fabs(S1.x) + std::fabs(S1.y);
    }
  }
  // Runs of kRunEdges edges, each split in parts of kPartEdges: a run that
  // a point may reach is entered part by part.
  for (int first = 0; first < count; first += ListEdgeDepositionText::kRunEdges) {
    const int last = std::min(count, first + ListEdgeDepositionText::kRunEdges);
    TRun run = MakeRun(first, last);
    run.FirstPart = static_cast<int>(Parts.size());
    for (int part = first; part < last; part += ListEdgeDepositionText::kPartEdges)
      Parts.push_back(MakeRun(part, std::min(last, part + ListEdgeDepositionText::kPartEdges)));
    run.LastPart = static_cast<int>(Parts.size());
    Runs.push_back(run);
  }
  const int runs = static_cast<int>(Runs.size());
  for (int first = 0; first < runs; first += ListEdgeDepositionText::kGroupRuns) {
    const int last = std::min(runs, first + ListEdgeDepositionText::kGroupRuns);
    TRun group = MakeRun(Runs[static_cast<size_t>(first)].First, Runs[static_cast<size_t>(last - 1)].Last);
    group.FirstPart = first;
    group.LastPart = last;
    Groups.push_back(group);
  }
}

TEdgeLimitIndex::TRun TEdgeLimitIndex::MakeRun(int First, int Last) const {
  TRun run;
  run.First = First;
  run.Last = Last;
  bool bounded = true;
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0, nx = 0, ny = 0, band = 0;
  for (int i = run.First; i < run.Last && bounded; ++i) {
    const TEdgeGeometry& e = Geometry[static_cast<size_t>(i)];
    bounded = e.Bounded;
    if (!bounded) break;
    const TCoOrd &S0 = e.S0, &S1 = e.S1;
    x0 = std::min({x0, S0.x, S1.x}), x1 = std::max({x1, S0.x, S1.x});
    y0 = std::min({y0, S0.y, S1.y}), y1 = std::max({y1, S0.y, S1.y});
    nx += e.Normal.x, ny += e.Normal.y;
    band = std::max(band, e.Band);
  }
  const double norm = std::hypot(nx, ny);
  if (bounded && norm > 0) {
    run.NormalX = nx / norm, run.NormalY = ny / norm;
    run.CentreX = (x0 + x1) / 2, run.CentreY = (y0 + y1) / 2;
    double cosine = 1;
    for (int i = run.First; i < run.Last; ++i) {
      const TVector3& n = Geometry[static_cast<size_t>(i)].Normal;
      cosine = std::min(cosine, run.NormalX * n.x + run.NormalY * n.y);
    }
    cosine -= 1e-9;
    if (cosine >= 0.5) {
      run.Always = false;
      run.Tan = std::sqrt(std::max(0.0, 1 - cosine * cosine)) / cosine;
      run.Radius = std::hypot(x1 - x0, y1 - y0) / 2 + 2 * band + 1e-3;
      // Reaches' bound with its pad gathered: the run's terms once here,
      // the point's there.
      run.Reach = run.Radius + run.Radius * run.Tan + 1e-6 +
                  1e-9 * (std::fabs(run.CentreX) + std::fabs(run.CentreY) + run.Radius);
      run.Spread = run.Tan + 1e-9;
    }
  }
  return run;
}

// --- Edge list -------------------------------------------------------------------------

TListEdgeDeposition::TListEdgeDeposition(bool AClosed, TNodeOrientation AOrientation, TDepositionType ADepositionType,
                                         TDepositionVectorData* AVectorGenData, TListNode3D* ANodeList,
                                         TGetWhichSide AVectorDirection, TGetWhichSide ADepositionSide)
    : TTwoDEdgeList(AClosed, AOrientation, ANodeList),
      VectorGenData(AVectorGenData),
      FDepositionType(ADepositionType),
      FDepositionSide(std::move(ADepositionSide)),
      FVectorDirection(std::move(AVectorDirection)) {}

std::unique_ptr<TListData> TListEdgeDeposition::NewList() const {
  return std::make_unique<TListEdgeDeposition>(FClosed, FOrientation, FDepositionType, VectorGenData, FNodes,
                                               FVectorDirection, FDepositionSide);
}

std::unique_ptr<TData> TListEdgeDeposition::NewData() {
  return std::make_unique<TEdgeDeposition>(FDepositionType, VectorGenData);
}

TEdgeDeposition* TListEdgeDeposition::AddEdge(TNode3D* Node1, TNode3D* Node2, bool TestEdge) {
  return static_cast<TEdgeDeposition*>(TTwoDEdgeList::Add(Node1, Node2, TestEdge));
}

bool TListEdgeDeposition::UpstreamDeposition() const {
  const TWhichSide direction = VectorDirection();
  return direction != wsOn && direction == DepositionSide();
}

void TListEdgeDeposition::SetDepositionType(TDepositionType Value) {
  FDepositionType = Value;
  for (int i = 0; i < Count(); ++i) EdgeAt(i)->DepositionType = Value;
}

void TListEdgeDeposition::SetNormalVectors() {
  TWhichSide d = VectorDirection();
  if (d == wsOn || d == wsNone) d = DepositionSide();
  for (int i = 0; i < Count(); ++i) EdgeAt(i)->SetNormalVector(d);
}

const TTwoDEdgeList* TListEdgeDeposition::CornerBoundary(TListElementSurface* Elements) {
  const TTwoDEdgeList* boundary = Elements && Elements->Count() > 0 ? Elements->GetBoundaryEdgeList() : nullptr;
  return boundary && boundary->Count() > 0 ? boundary : nullptr;
}

void TListEdgeDeposition::SetCorners(TListElementSurface* Elements) {
  if (Elements) SetCorners(Elements, CornerBoundary(Elements));
}

void TListEdgeDeposition::SetCorners(TListElementSurface* Elements, const TTwoDEdgeList* Boundary) {
  if (!Elements) return;
  CornersSet = true;
  const TTwoDEdgeList* boundary = Boundary;
  // Consecutive edges meet at a corner made twice, once as the end of the
  // first and once as the start of the second: the second shares the
  // first's vector when their templates agree.
  const int count = Count();
  TEdgeCorner::TTemplateAnswers templates;
  for (int i = 0; i < count; ++i) {
    TEdgeDeposition* E = EdgeAt(i);
    TDepositionNodeLine* n0 = E->GetDepositionNode(0);
    TDepositionNodeLine* n1 = E->GetDepositionNode(1);
    TVectorSlope* slope = n0 ? n0->FSideSlope : nullptr;
    TEdgeCorner* before = i > 0 ? EdgeAt(i - 1)->Corner[1].get() : nullptr;
    TEdgeCorner* after = i == count - 1 && i > 0 ? EdgeAt(0)->Corner[0].get() : nullptr;
    // An edge made again in place keeps its corner objects, made as new.
    const auto corner = [](std::unique_ptr<TEdgeCorner>& Corner, TEdgeDeposition* Start, TEdgeDeposition* End,
                           TDepositionNodeLine* Node) {
      if (Corner)
        Corner->Renew(Start, End);
      else
        Corner = std::make_unique<TEdgeCorner>(Start, End, Node);
    };
    corner(E->Corner[0], E->PreviousEdge(), E, n0);
    E->Corner[0]->SetDepositionNode(n0, slope, boundary, Elements, before, &templates);
    corner(E->Corner[1], E, E->NextEdge(), n1);
    E->Corner[1]->SetDepositionNode(n1, slope, boundary, Elements, after, &templates);
    E->EdgeLimits = {E->GetSurfacePoint(0), E->GetSurfacePoint(1)};
    E->Vector = ListEdgeDepositionText::PlanUnit(E->EdgeLimits[0], E->EdgeLimits[1]);
  }
}

std::vector<std::unique_ptr<TDepositionVectorSlope>> TListEdgeDeposition::GenerateVectors(
    TListRaiseElev* RaiseElevs, TListElementSurface* Elements, bool LimitsFollow) {
  const TScopedLimitIndex index(this);
  std::vector<std::unique_ptr<TDepositionVectorSlope>> vectors;
  vectors.reserve(static_cast<size_t>(Count()) + 1);
  for (int i = 0; i < Count(); ++i) EdgeAt(i)->AppendVectors(vectors, RaiseElevs, this, true, Elements, LimitsFollow);
  ForgetCornerWalks();
  return vectors;
}

std::vector<std::unique_ptr<TDepositionVectorSlope>> TListEdgeDeposition::GetNodeVectors(
    TListRaiseElev* RaiseElevations, TListElementSurface* Elements) {
  const TScopedLimitIndex index(this);
  std::vector<std::unique_ptr<TDepositionVectorSlope>> vectors;
  for (int i = 0; i < Count(); ++i) {
    TEdgeDeposition* E = EdgeAt(i);
    if (auto start = E->StartVector(RaiseElevations, this, true, Elements)) vectors.push_back(std::move(start));
    if (auto end = E->EndVector(RaiseElevations, this, true, Elements)) vectors.push_back(std::move(end));
  }
  ForgetCornerWalks();
  return vectors;
}

void TListEdgeDeposition::ForgetCornerWalks() {
  for (int i = 0; i < Count(); ++i)
    for (const std::unique_ptr<TEdgeCorner>& corner : EdgeAt(i)->Corner)
      if (corner) corner->ForgetWalk();
}

double TListEdgeDeposition::MaximumElevation() const {
  if (Count() == 0) return 0;
  double maximum = -std::numeric_limits<double>::infinity();
  for (int i = 0; i < Count(); ++i)
    if (const TDepositionNodeLine* node = EdgeAt(i)->GetDepositionNode(0))
      maximum = std::max(maximum, node->MaxElevation());
  const TEdgeDeposition* last = FinalData();
  const bool closed = BaseData()->GetNode(0) == last->GetNode(1);
  if (!closed)
    if (const TDepositionNodeLine* node = last->GetDepositionNode(1)) maximum = std::max(maximum, node->MaxElevation());
  return maximum;
}

void TListEdgeDeposition::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, TListNode3D* NodeList,
                                     const IUpdateUIPtr& UpdateUI) {
  TTwoDEdgeList::StreamData(Action, Version, Stream, NodeList, UpdateUI);
  if (Action == rwWrite) {
    if (Version >= ListEdgeDepositionText::kDepositionType) Stream.WriteValue(FDepositionType);
    if (Version < ListEdgeDepositionText::kNoPadding) {
      Stream.WriteValue(uint8_t{1});
      Stream.WriteValue(uint8_t{1});
    }
    return;
  }
  if (Action != rwRead) return;
  if (Version >= ListEdgeDepositionText::kDepositionType) {
    const auto type = Stream.ReadAs<uint8_t>();
    if (type > dtCentreLineEmbankment)
      throw EReadError(QStringLiteral("The stored deposition type %1 is not known.").arg(type));
    FDepositionType = static_cast<TDepositionType>(type);
  }
  if (Version < ListEdgeDepositionText::kNoPadding) {
    Stream.ReadAs<uint8_t>();
    Stream.ReadAs<uint8_t>();
  }
}
