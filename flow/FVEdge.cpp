/*
 * Builds the faces of the flow mesh and works out the flux through each. The constructor fixes a
 * face's geometry; SetEDotNL then hands the cell states at the face to Fluxes, which chooses
 * between a laid boundary, the default boundary and the solver. The list runs such steps over its
 * active faces, and LimitDrain has to follow SetEDotNL because it scales the fluxes left there.
 * The list also stores the default boundary with the model.
 */
#include "flow/FVEdge.h"

#include <cmath>

#include "core/Exceptions.h"
#include "core/FileVerify.h"
#include "core/Parallel.h"
#include "core/Stream.h"
#include "flow/FDBoundary.h"
#include "flow/FlowParallel.h"
#include "geometry/Node3D.h"
#include "surface/ElementSurface.h"

namespace FVEdge {

const TFileVersion DefaultBoundaryVersion = TFileVersion::Create(1, 26);

// The plan area of the triangle A, B, C, relative to A.
double PlanArea(const TCoOrd& A, const TCoOrd& B, const TCoOrd& C) {
  // Half the cross product of AB and AC without its sign, so the order of the points does not
  // matter: (0, 0), (4, 0), (0, 3) give |4 * 3 - 0 * 0| / 2 = 6.
  const double ux = B.x - A.x, uy = B.y - A.y, vx = C.x - A.x, vy = C.y - A.y;
  return std::fabs(ux * vy - uy * vx) / 2;
}

}  // namespace FVEdge

// ---------------------------------------------------------------------------
// TFVEdge

TFVEdge::TFVEdge(const std::array<TNode3D*, 2>& ANodes, const std::array<TUSWNode*, 2>& UNodes,
                 const std::vector<const TElementSurface*>& Elements, const std::vector<TUSWElementFV*>& UElements)
    : UNode(UNodes), Nodes(ANodes), UElementCount(static_cast<int>(std::min<size_t>(UElements.size(), 2))) {
  // Elements and UElements run in parallel: entry i of both stands for the same cell. Entries
  // after the second are ignored.
  for (int i = 0; i < UElementCount; ++i) UElement[static_cast<size_t>(i)] = UElements[static_cast<size_t>(i)];
  const TCoOrd& N0 = Nodes[0]->CoOrd;
  const TCoOrd& N1 = Nodes[1]->CoOrd;
  std::array<TCoOrd, 2> centroids{};
  for (int i = 0; i < UElementCount; ++i) centroids[static_cast<size_t>(i)] = Elements[static_cast<size_t>(i)]->Centroid();
  if (UElementCount == 2) {
    Vector = {TVector2::Create(N0, N1), TVector2::Create(centroids[0], centroids[1]), TVector2{}};
  } else {
    // Each side stands opposite the point whose state DiamondIntegral multiplies it by: C to N1
    // opposite N0, N1 to N0 opposite C, N0 to C opposite N1. Changing the order here would break
    // that pairing.
    const TCoOrd& C = centroids[0];
    Vector = {TVector2::Create(C, N1), TVector2::Create(N1, N0), TVector2::Create(N0, C)};
  }
  const TCoOrd m{0.5 * (N0.x + N1.x), 0.5 * (N0.y + N1.y), 0.5 * (N0.z + N1.z)};
  double area = 0;
  for (int i = 0; i < UElementCount; ++i) {
    r[static_cast<size_t>(i)] = TVector2::Create(centroids[static_cast<size_t>(i)], m);
    area += static_cast<float>(FVEdge::PlanArea(N0, N1, centroids[static_cast<size_t>(i)]));
  }
  Area = static_cast<float>(area);
  t = TVector2::Create(N0, N1);
  L = t.Length();
  // Too short a face has no dependable direction, so t becomes invalid while L keeps the real
  // length, which SetEDotNL tests.
  t = L <= 1e-4f ? TVector2::Invalid() : t * static_cast<float>(1.0 / L);
  // The tangent turned a quarter clockwise: t = (1, 0) gives n = (0, -1), away from a first cell
  // on the left of N0 to N1.
  n = {t.y, -t.x};
}

std::array<TCoOrd, 2> TFVEdge::CoOrds() const { return {Nodes[0]->CoOrd, Nodes[1]->CoOrd}; }

void TFVEdge::SetEDotNL(const TListEdgeFV& List) {
  const TUSWElementFV* first = UElement[0];
  const TUSWElementFV* second = UElementCount == 2 ? UElement[1] : nullptr;
  // A face without a direction (shorter than 1e-4) carries nothing; nor
  // does one with a cell outside the computation.
  if (!first->Active || (second && !second->Active) || !(L > 1e-4f)) {
    // Both fluxes and the flag are reset, since values from an earlier step would otherwise
    // remain. With h at 0, LimitDrain leaves the face alone.
    EDotNL = EDotNLSecond = TU2D{};
    FSecondWall = false;
    return;
  }
  const TU2D UR = second ? second->UVec(r[1]) : TU2D{};
  FSecondWall = Fluxes(List, first->UVec(r[0]), second ? &UR : nullptr, EDotNL, EDotNLSecond);
}

bool TFVEdge::Fluxes(const TListEdgeFV& List, const TU2D& UL, const TU2D* UR, TU2D& First, TU2D& Second) const {
  const TSWBoundary* boundary = nullptr;
  // The first list with a record at BoundaryTime wins, so the order in which lists were laid
  // decides; a list without one passes the face on to the next.
  for (const TListFDBoundary* list : Boundaries)
    if ((boundary = list->Active(List.BoundaryTime))) break;
  TU2D flux;
  if (boundary) {
    flux = boundary->EDotN(n, t, UL);
  } else if (!UR) {
    flux = List.BoundaryDefault().EDotN(n, t, UL);
  } else if (List.RiemannHarten()) {
    flux = TRiemannHarten::FaceFlux(n, UL, *UR);
  } else {
    flux = List.Riemann().EDotN(n, {TUHR::Create(UL, UElement[0]), TUHR::Create(*UR, UElement[1])});
  }
  // The flux so far is per unit length; L makes it the flux of the whole face.
  First = L * flux;
  // A boundary on a face between two cells acts on the first cell; it must
  // not feed or drain the second (which could be drained below zero), so
  // the second meets a wall there: the wall's flux out of the second cell,
  // turned round.
  const bool wall = boundary && UR;
  if (wall) {
    const TVector2 nBack{-n.x, -n.y}, tBack{-t.x, -t.y};
    // The wall's flux is worked out along nBack, out of the second cell; Neg turns it back to the
    // direction of n, in which Second is given.
    Second = L * List.Wall().EDotN(nBack, tBack, *UR).Neg();
  } else {
    Second = First;
  }
  return wall;
}

// ---------------------------------------------------------------------------
// TListEdgeFV

TListEdgeFV::TListEdgeFV()
    : FBoundaryDefault(TSWBoundary::GetBoundary(swbNoFlow)),
      FWall(TSWBoundary::GetBoundary(swbNoFlow)),
      FRiemann(std::make_unique<TRiemannHarten>()) {
  // The static cast holds because the solver was made as a TRiemannHarten just above.
  FRiemannHarten = static_cast<const TRiemannHarten*>(FRiemann.get());
}

TListEdgeFV::~TListEdgeFV() = default;

void TListEdgeFV::SetBoundaryDefaultType(int Value) {
  // The new boundary starts afresh: data set on the former default goes with it.
  if (std::unique_ptr<TSWBoundary> boundary = TSWBoundary::GetBoundary(Value)) FBoundaryDefault = std::move(boundary);
}

void TListEdgeFV::SetRiemann(std::unique_ptr<TRiemann> Value) {
  if (!Value) return;
  FRiemann = std::move(Value);
  // Renewed with each solver, as the old pointer would refer to a destroyed object. Null for
  // another kind sends Fluxes through the virtual call.
  FRiemannHarten = dynamic_cast<const TRiemannHarten*>(FRiemann.get());
}

namespace FVEdge {

// Asks for the states a face reads: its cells' and its nodes'.
void PrefetchStates(const TFVEdge& Edge) {
  for (int i = 0; i < Edge.ElementCount(); ++i) FlowPrefetch(Edge.UElement[static_cast<size_t>(i)], 64);
  for (const TUSWNode* node : Edge.UNode) FlowPrefetch(node, 32);
}

}  // namespace FVEdge

void TListEdgeFV::SetDeltaU() {
  FlowParallelForItems(
      Active.data(), static_cast<int64_t>(Active.size()), [](TFVEdge& Edge) { Edge.SetDeltaUArea(); },
      FVEdge::PrefetchStates, [](const TFVEdge& Edge) { FlowPrefetch(&Edge, sizeof(TFVEdge)); });
}

void TListEdgeFV::SetEDotNL() {
  FlowParallelForItems(
      Active.data(), static_cast<int64_t>(Active.size()), [this](TFVEdge& Edge) { Edge.SetEDotNL(*this); },
      FVEdge::PrefetchStates, [](const TFVEdge& Edge) { FlowPrefetch(&Edge, sizeof(TFVEdge)); });
}

void TListEdgeFV::LimitDrain() {
  // Each call scales the stored flux again, so it belongs once after each SetEDotNL: an h flux of
  // 2 with a drain share of 0.25 becomes 0.5, and a second call would make it 0.125.
  TFVEdge* const* edges = Active.data();
  FlowParallelFor(static_cast<int64_t>(Active.size()), [edges](int64_t i) { edges[i]->LimitDrain(); });
}

void TListEdgeFV::Finalise() {
  // Both vectors point into the arena, so they are emptied before it is cleared.
  Active.clear();
  FItems.clear();
  FArena.Clear();
}

bool TListEdgeFV::BoundaryDelta() const {
  for (const TFVEdge* edge : Active)
    if (edge->OnBoundary()) return true;
  return false;
}

void TListEdgeFV::StreamData(TModeRW Action, const TFileVerify& FileVerify, TStream& Stream) {
  if (Action != rwRead && Action != rwWrite) return;
  // Older files have no such entry; nothing is read and the present default stays.
  if (FileVerify.Version < FVEdge::DefaultBoundaryVersion) return;
  if (Action == rwRead) {
    const auto type = Stream.ReadAs<int32_t>();
    std::unique_ptr<TSWBoundary> boundary = TSWBoundary::GetBoundary(type);
    if (!boundary)
      throw EReadError(QStringLiteral("The file holds a default flow boundary of an unknown type (%1); "
                                      "boundary types run from %2 to %3.")
                           .arg(type)
                           .arg(int{swbFlux})
                           .arg(int{swbSuperCritical}));
    // The data goes into the new boundary first, so if reading throws, the present default is
    // kept.
    boundary->StreamData(rwRead, FileVerify.Version, Stream);
    FBoundaryDefault = std::move(boundary);
  } else {
    Stream.WriteValue(static_cast<int32_t>(FBoundaryDefault->BoundaryType()));
    FBoundaryDefault->StreamData(rwWrite, FileVerify.Version, Stream);
  }
}
