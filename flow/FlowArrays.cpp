/*
 * Advances the flow through the stages of a time step on flat arrays rather than on the cell, face
 * and node objects. Load copies states, geometry and links out of the lists, and Stage then runs
 * gradients, limited face states, face fluxes, the drain limit, the integration and the node
 * states, in that order, as each pass reads what the ones before it wrote. The passes go over the
 * active lists in blocks on the pool, and a block writes only elements that belong to its own
 * items, so no locks are needed. Stage returns -1 or the index of a cell whose state cannot be
 * stored; RestoreStepStart then brings the step's starting states back. WriteBackCells and
 * WriteBackNodes hand the results to the objects.
 */
#include "flow/FlowArrays.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <unordered_map>

#include "core/Exceptions.h"
#include "flow/FVEdge.h"
#include "flow/FlowParallel.h"
#include "flow/ListUSWFV.h"
#include "flow/Riemann.h"
#include "flow/Sf2D.h"

namespace FlowArrays {

// Items per block of a pass: a pass does little per item, so a block is
// larger than the object loops' blocks.
constexpr int64_t Block = 2048;

// Drains weighs the outflow with the same two constants that Integrate multiplies the increment
// by; if one side changed alone, the drain limit would no longer fit the update.
constexpr float OneThird = static_cast<float>(1.0 / 3.0);
constexpr float TwoThirds = static_cast<float>(2.0 / 3.0);

// TUSW::Storable of the state (h, uh, vh), as a selection, so that a loop
// over states runs in vector registers.
inline bool Storable(float h, float uh, float vh) {
  // The discharge limit is the largest speed times the largest depth. The single & avoids
  // branches, and a comparison with a NaN is false, so a NaN in one component is enough to reject
  // the state.
  constexpr float q = static_cast<float>(TUSW::MaxSpeed) * TUSW::DepthLimit;
  return (std::fabs(h) <= TUSW::DepthLimit) & (std::fabs(uh) <= q) & (std::fabs(vh) <= q);
}

// The passes' bodies are inlined into their loops.
#define FLOW_INLINE __attribute__((always_inline))

// Body(k) for every index of Items, in blocks on the pool.
template <class TBody>
void ForEach(const std::vector<int32_t>& Items, const TBody& Body) {
  const int32_t* items = Items.data();
  FlowParallelForBlocks(static_cast<int64_t>(Items.size()), Block, [items, &Body](int64_t Begin, int64_t End, int64_t) {
    // Body gets the index into the full arrays, not the position in Items. Items must not hold an
    // index twice, or two blocks could write the same element.
    for (int64_t i = Begin; i < End; ++i) Body(items[i]);
  });
}

}  // namespace FlowArrays

// Assigning a fresh object also resets members that are added later, the active lists included.
void TFlowArrays::Clear() {
  *this = TFlowArrays();
}

// Faces are loaded before cells, because a cell's slots are taken from SecondSlot. An object's
// Index must equal its list position, since from here on indices stand in for pointers. On an
// exception the arrays stay partly filled and FLoaded is not set.
void TFlowArrays::Load(const TListUSWElementFV& Cells, const TListUSWNodeFV& Nodes, TScheme AScheme) {
  Clear();
  FScheme = AScheme;
  const TListEdgeFV& edges = Cells.Edges;
  const size_t cellCount = static_cast<size_t>(Cells.Count());
  const size_t faceCount = static_cast<size_t>(edges.Count());
  const size_t nodeCount = static_cast<size_t>(Nodes.Count());

  // A node's Index is its list position after the node list's set-up.
  const auto nodeIndex = [&](const TUSWNode* Node) -> int32_t {
    // The Index alone may be stale or come from another list; only the comparison with the node at
    // that position proves that it belongs to this list.
    const int index = Node ? static_cast<const TUSWNodeFV*>(Node)->Index : -1;
    if (index < 0 || static_cast<size_t>(index) >= nodeCount || Nodes.Items(index) != Node)
      throw EVesk(QStringLiteral("A flow cell or face names a node outside the node list."));
    return index;
  };
  const auto cellIndex = [&](const TUSWElementFV* Cell) -> int32_t {
    if (!Cell || Cell->Index < 0 || static_cast<size_t>(Cell->Index) >= cellCount || Cells.Items(Cell->Index) != Cell)
      throw EVesk(QStringLiteral("A flow face names a cell outside the cell list."));
    return Cell->Index;
  };

  // Faces: one flux slot each, and one more for the second side of a face
  // with boundary lists between two cells.
  FaceCell.resize(faceCount);
  FaceNode.resize(faceCount);
  FaceVector.resize(faceCount);
  FaceGeometry.resize(faceCount);
  FaceSide.assign(faceCount, {0, 0});
  FaceKind.resize(faceCount);
  FaceObject.resize(faceCount);
  SecondSlot.resize(faceCount);
  SecondWall.assign(faceCount, 0);
  FaceActive.assign(faceCount, 0);
  int32_t slots = static_cast<int32_t>(faceCount);
  for (size_t f = 0; f < faceCount; ++f) {
    TFVEdge& edge = *edges.Items(static_cast<int>(f));
    if (edge.Index != static_cast<int>(f)) throw EVesk(QStringLiteral("The flow faces are out of order."));
    const bool two = edge.ElementCount() == 2;
    FaceObject[f] = &edge;
    FaceCell[f] = {cellIndex(edge.UElement[0]), two ? cellIndex(edge.UElement[1]) : -1};
    FaceNode[f] = {nodeIndex(edge.UNode[0]), nodeIndex(edge.UNode[1])};
    FaceVector[f] = edge.Vector;
    FaceGeometry[f] = {edge.n, edge.L};
    // Written as a negation so that a length that is NaN also gives fkNone. The test comes first,
    // so a face that is too short carries nothing even if it has boundary lists.
    if (!(edge.L > 1e-4f))
      FaceKind[f] = fkNone;
    else if (!edge.Boundaries.empty())
      FaceKind[f] = fkListed;
    else
      FaceKind[f] = two ? fkInner : fkExtent;
    // The extra slots follow the face slots: with 10 faces of which 3 and 7 are listed between two
    // cells, those get slots 10 and 11. Elsewhere SecondSlot is the face's own slot, so a write
    // through it lands on the one flux both sides read.
    SecondSlot[f] = two && !edge.Boundaries.empty() ? slots++ : static_cast<int32_t>(f);
  }
  // The flux array can be sized only now, when the extra slots have been counted.
  Flux.assign(static_cast<size_t>(slots), TU2D{});

  // Cells.
  U.resize(cellCount);
  DeltaU.assign(cellCount, TU2Vector{});
  FaceU.assign(cellCount, {});
  DeltaUSqr.assign(cellCount, 0);
  CellFace.assign(cellCount, {-1, -1, -1});
  CellSlot.assign(cellCount, {NoSlot, NoSlot, NoSlot});
  Neighbours.assign(cellCount, TNeighbours{});
  FaceR.resize(cellCount);
  MinusAreaInv.resize(cellCount);
  AreaInv.resize(cellCount);
  EdgeAreaInv.resize(cellCount);
  gc.resize(cellCount);
  StepLength.resize(cellCount);
  hInit.resize(cellCount);
  Signal.assign(cellCount, 0);
  Drain.assign(cellCount, 1);
  StepStartU.assign(cellCount, TU2D{});
  Depth.resize(cellCount);
  // Euler needs no state from an earlier stage, and only the third-order scheme comes back to its
  // first increment. The passes test the scheme before they touch UInit or Ft.
  if (FScheme != TScheme::Euler) UInit.assign(cellCount, TU2DDouble{});
  if (FScheme == TScheme::ThirdOrder) Ft.assign(cellCount, TU2DDouble{});
  Law.resize(cellCount);
  CellActive.assign(cellCount, 0);
  // Cells that share a friction law share one entry of Laws. The entries are bare pointers, so the
  // cells must keep their laws for as long as these arrays are used.
  std::unordered_map<const ISf2D*, uint32_t> laws;
  const ISf2D* lastLaw = nullptr;
  uint32_t lastIndex = 0;
  for (size_t k = 0; k < cellCount; ++k) {
    const TUSWElementFV& cell = *Cells.Items(static_cast<int>(k));
    if (cell.Index != static_cast<int>(k)) throw EVesk(QStringLiteral("The flow cells are out of order."));
    U[k] = cell.U();
    Depth[k] = cell.Depth();
    hInit[k] = cell.hInit;
    MinusAreaInv[k] = -cell.AreaInv();
    AreaInv[k] = cell.AreaInv();
    EdgeAreaInv[k] = static_cast<float>(cell.EdgeAreaInv);
    gc[k] = cell.gc;
    StepLength[k] = cell.StepLength();
    FaceR[k] = cell.FaceR;
    TNeighbours& links = Neighbours[k];
    for (size_t i = 0; i < 3; ++i) {
      const TUSWElementFV::TEdgeEntry& entry = cell.Edge[i];
      if (!entry.Edge) continue;
      const int32_t f = entry.Edge->Index;
      if (f < 0 || static_cast<size_t>(f) >= faceCount || edges.Items(f) != entry.Edge)
        throw EVesk(QStringLiteral("A flow cell names a face outside the face list."));
      CellFace[k][i] = f;
      // The sign of the slot carries the side: the face's first cell adds the flux, the second
      // subtracts it. The complement is used because slot 0 has no negative: ~0 is -1, and slot 7
      // becomes -8, which ~ turns back into 7.
      CellSlot[k][i] = entry.Sign > 0 ? f : ~SecondSlot[static_cast<size_t>(f)];
      links.Faces |= static_cast<uint8_t>(1u << i);
      // Tells the face which of the cell's three limited face states is the one on this face, for
      // FaceFluxes to pick up.
      FaceSide[static_cast<size_t>(f)][entry.Sign > 0 ? 0 : 1] = static_cast<uint8_t>(i);
      links.Boundary |= !entry.Edge->Boundaries.empty();
    }
    // The neighbours are packed into the first Count entries, so entry i need not lie across side
    // i; which sides have a face is told by the bits of Faces.
    links.Count = static_cast<uint8_t>(cell.EdgeElementCount);
    for (int i = 0; i < cell.EdgeElementCount; ++i)
      links.Cell[static_cast<size_t>(i)] = cellIndex(cell.UEdgeElements[static_cast<size_t>(i)]);
    const ISf2D* law = cell.Sf2D.get();
    if (!law) throw EVesk(QStringLiteral("Triangle %1 of the surface has no friction law.").arg(k + 1));
    // Cells in a row often share a law, so the map is asked only when the law changes.
    if (law != lastLaw) {
      const auto [found, added] = laws.try_emplace(law, static_cast<uint32_t>(Laws.size()));
      if (added) Laws.push_back(law);
      lastLaw = law;
      lastIndex = found->second;
    }
    Law[k] = lastIndex;
  }

  // Nodes.
  NodeU.resize(nodeCount);
  StepStartNodeU.assign(nodeCount, TU2D{});
  // The cells of node j lie in NodeCell from NodeStart[j] up to, but not including, NodeStart[j +
  // 1]. Nodes with 2, 0 and 3 cells give 0, 2, 2, 5; the extra last entry closes the last node's
  // range.
  NodeStart.resize(nodeCount + 1);
  NodeActive.assign(nodeCount, 0);
  for (size_t j = 0; j < nodeCount; ++j) {
    const TUSWNodeFV& node = *Nodes.Items(static_cast<int>(j));
    NodeU[j] = node.U();
    NodeStart[j] = static_cast<int32_t>(NodeCell.size());
    const std::vector<float>& weights = node.Weights();
    for (size_t i = 0; i < node.UElement.size(); ++i) {
      NodeCell.push_back(cellIndex(node.UElement[i]));
      // A cell without a weight gets 0 and so adds nothing to the node; NodeCell and NodeWeight
      // must stay the same length.
      NodeWeight.push_back(i < weights.size() ? weights[i] : 0.0f);
    }
  }
  NodeStart[nodeCount] = static_cast<int32_t>(NodeCell.size());
  FLoaded = true;
}

// Takes only the node states again, without a new Load; links and weights stay as they were.
// Before a Load the array is empty and nothing is copied.
void TFlowArrays::LoadNodeStates(const TListUSWNodeFV& Nodes) {
  const size_t count = std::min(NodeU.size(), static_cast<size_t>(Nodes.Count()));
  for (size_t j = 0; j < count; ++j) NodeU[j] = Nodes.Items(static_cast<int>(j))->U();
}

// Only active cells are written, so the objects of the others keep the values they have. Geometry
// and links do not go back, as the passes do not change them.
void TFlowArrays::WriteBackCells(const TListUSWElementFV& Cells) const {
  FlowArrays::ForEach(ActiveCells, [this, &Cells](int32_t k) FLOW_INLINE {
    TUSWElementFV& cell = *Cells.Items(k);
    const TU2D& state = U[static_cast<size_t>(k)];
    cell.Seth(state.h);
    cell.Setuh(state.uh);
    cell.Setvh(state.vh);
    cell.SetDepth(Depth[static_cast<size_t>(k)]);
    cell.hInit = hInit[static_cast<size_t>(k)];
    cell.Signal = Signal[static_cast<size_t>(k)];
  });
}

void TFlowArrays::WriteBackNodes(const TListUSWNodeFV& Nodes) const {
  FlowArrays::ForEach(ActiveNodes, [this, &Nodes](int32_t j) FLOW_INLINE {
    TUSWNodeFV& node = *Nodes.Items(j);
    const TU2D& state = NodeU[static_cast<size_t>(j)];
    node.Seth(state.h);
    node.Setuh(state.uh);
    node.Setvh(state.vh);
  });
}

// ---------------------------------------------------------------------------
// The passes of a stage

void TFlowArrays::Gradients() {
  // Each face's gradient integral over its diamond, summed by each of its
  // cells (a face's integral is the same numbers from either side).
  FlowArrays::ForEach(ActiveCells, [this](int32_t k) FLOW_INLINE {
    const std::array<int32_t, 3>& cellFaces = CellFace[static_cast<size_t>(k)];
    TU2Vector sum;
    for (size_t i = 0; i < 3; ++i) {
      if (cellFaces[i] < 0) continue;
      const size_t f = static_cast<size_t>(cellFaces[i]);
      const std::array<int32_t, 2>& cells = FaceCell[f];
      const std::array<int32_t, 2>& nodes = FaceNode[f];
      // The cells and nodes are passed in the face's order, not as seen from this cell, so both
      // cells add identical numbers. Working the integral out twice keeps each block to its own
      // cells.
      sum = sum + TFVEdge::DiamondIntegral(NodeU[static_cast<size_t>(nodes[0])], NodeU[static_cast<size_t>(nodes[1])],
                                           U[static_cast<size_t>(cells[0])],
                                           cells[1] >= 0 ? &U[static_cast<size_t>(cells[1])] : nullptr, FaceVector[f]);
    }
    const TU2Vector gradient = sum * EdgeAreaInv[static_cast<size_t>(k)];
    DeltaU[static_cast<size_t>(k)] = gradient;
    // Kept beside the gradient so that LimitedGradients does not work it out again for each cell
    // that has this one as a neighbour.
    DeltaUSqr[static_cast<size_t>(k)] = gradient.SqrMagnitude();
  });
}

void TFlowArrays::LimitedGradients() {
  FlowArrays::ForEach(ActiveCells, [this](int32_t Cell) FLOW_INLINE {
    const size_t k = static_cast<size_t>(Cell);
    const TNeighbours& links = Neighbours[k];
    // Entries past links.Count stay zero, and the limiter gets all three: a cell with one
    // neighbour hands over one gradient and two zeros. Gradients must have finished for all active
    // cells before this pass reads them.
    std::array<TU2Vector, 3> neighbours{};
    std::array<float, 3> g{};
    for (size_t i = 0; i < links.Count; ++i) {
      const size_t neighbour = static_cast<size_t>(links.Cell[i]);
      neighbours[i] = DeltaU[neighbour];
      g[i] = DeltaUSqr[neighbour];
    }
    FaceU[k] = TUSWElementFV::LimitedFaceStates(U[k], neighbours, g, FaceR[k], links.Faces);
  });
}

void TFlowArrays::FaceFluxes(const TListEdgeFV& Edges) {
  // The gathered loop calls Harten's flux directly, so it serves only when that is the solver in
  // use; otherwise inner faces go through the face object like the rest.
  const bool harten = Edges.RiemannHarten() != nullptr;
  const int64_t count = static_cast<int64_t>(ActiveFaces.size());
  const int32_t* faces = ActiveFaces.data();
  FlowParallelForBlocks(count, FlowArrays::Block, [this, &Edges, harten, faces](int64_t Begin, int64_t End, int64_t) {
    // The faces go in chunks: the face states of a chunk's faces between
    // two cells are gathered, their HLL fluxes worked out in a loop of its
    // own (in vector registers), then stored; the other faces one by one.
    constexpr int64_t chunk = 64;
    alignas(16) float hL[chunk], uhL[chunk], vhL[chunk], hR[chunk], uhR[chunk], vhR[chunk], nx[chunk], ny[chunk],
        length[chunk], fh[chunk], fuh[chunk], fvh[chunk];
    int32_t inner[chunk];
    for (int64_t first = Begin; first < End; first += chunk) {
      const int64_t m = std::min(chunk, End - first);
      int64_t innerCount = 0;
      for (int64_t i = 0; i < m; ++i) {
        const size_t f = static_cast<size_t>(faces[first + i]);
        const std::array<int32_t, 2>& cells = FaceCell[f];
        const size_t c0 = static_cast<size_t>(cells[0]);
        const bool two = cells[1] >= 0;
        // The 0 is only a filler; it is not used as an index unless there is a second cell.
        const size_t c1 = two ? static_cast<size_t>(cells[1]) : 0;
        const size_t second = static_cast<size_t>(SecondSlot[f]);
        const TFaceKind kind = FaceKind[f];
        // A face with a cell outside the computation, or without a
        // direction, carries nothing.
        if (kind == fkNone || !CellActive[c0] || (two && !CellActive[c1])) {
          // Both slots are cleared, since Integrate would otherwise add the flux left there by an
          // earlier stage.
          Flux[f] = Flux[second] = TU2D{};
          SecondWall[f] = 0;
          continue;
        }
        const TFaceGeometry& geometry = FaceGeometry[f];
        const std::array<uint8_t, 2> side = FaceSide[f];
        const TU2D UL = FaceU[c0][side[0]];
        const TU2D UR = two ? FaceU[c1][side[1]] : TU2D{};
        if (kind == fkInner && harten) {
          const int64_t j = innerCount++;
          inner[j] = static_cast<int32_t>(f);
          hL[j] = UL.h, uhL[j] = UL.uh, vhL[j] = UL.vh;
          hR[j] = UR.h, uhR[j] = UR.uh, vhR[j] = UR.vh;
          nx[j] = geometry.n.x, ny[j] = geometry.n.y, length[j] = geometry.L;
          continue;
        }
        // Where the face has one slot, both flux arguments name the same element. The result tells
        // LimitDrains whether the second slot holds a flux of its own.
        SecondWall[f] = FaceObject[f]->Fluxes(Edges, UL, two ? &UR : nullptr, Flux[f], Flux[second]);
      }
      for (int64_t j = 0; j < innerCount; ++j) {
        const TU2D F = length[j] * TRiemannHarten::FaceFlux({nx[j], ny[j]}, {hL[j], uhL[j], vhL[j]}, {hR[j], uhR[j], vhR[j]});
        fh[j] = F.h, fuh[j] = F.uh, fvh[j] = F.vh;
      }
      // One store serves both cells, because an inner face's SecondSlot is the face itself; its
      // SecondWall stays 0 from Load.
      for (int64_t j = 0; j < innerCount; ++j) Flux[static_cast<size_t>(inner[j])] = {fh[j], fuh[j], fvh[j]};
    }
  });
}

// Finds for each active cell the share of its outflow that it can supply in this stage, and
// returns whether some share is below 1. With Euler, a depth of 0.1, an outflow of 2, an inverse
// area of 0.1 and Dt 1, the cell would lose 0.2 but holds 0.099999, so Drain becomes about 0.5.
bool TFlowArrays::Drains(int Iteration, double Dt) {
  const int64_t count = static_cast<int64_t>(ActiveCells.size());
  // The block count is rounded up: 5000 cells in blocks of 2048 give 3. Each block writes its own
  // flag.
  FBlockFlags.assign(static_cast<size_t>((count + FlowArrays::Block - 1) / FlowArrays::Block), 0);
  const int32_t* cells = ActiveCells.data();
  FlowParallelForBlocks(count, FlowArrays::Block, [this, cells, Iteration, Dt](int64_t Begin, int64_t End, int64_t Block) {
    bool any = false;
    for (int64_t i = Begin; i < End; ++i) {
      const size_t k = static_cast<size_t>(cells[i]);
      const std::array<int32_t, 3>& slots = CellSlot[k];
      // Reset first, because the early exits below would otherwise leave the share of an earlier
      // stage in force.
      Drain[k] = 1;
      float outflow = 0;
      for (size_t j = 0; j < 3; ++j) {
        const int32_t slot = slots[j];
        if (slot == NoSlot) continue;
        const float h = Flux[static_cast<size_t>(slot >= 0 ? slot : ~slot)].h;
        const float out = slot >= 0 ? h : -h;
        // Inflow is not set against the outflow, so the share holds even if the neighbours' fluxes
        // are cut as well.
        if (out > 0) outflow += out;
      }
      if (!(outflow > 0)) continue;
      const float depth = U[k].h;
      // The first stage starts from the cell's own depth and adds at most
      // the whole increment: a cell that holds the outflow of a full step
      // needs no more asking.
      if (Iteration == 0 && static_cast<double>(outflow) * AreaInv[k] * Dt <= depth * (1 - 1e-5)) continue;
      // Where the stage's update starts, and the share of the increment it
      // adds (as the integrators' StageBase give them).
      TStageBase base{depth, 1};
      // These must follow the updates in Integrate. The third-order scheme's last stage adds a
      // quarter of Ft plus three increments to UInit, so the base is UInit + 0.25 Ft and the
      // weight of the new increment 0.75.
      switch (FScheme) {
        case TScheme::Euler: break;
        case TScheme::Midpoint:
          base = Iteration == 0 ? TStageBase{depth, 0.5f} : TStageBase{static_cast<float>(UInit[k].h), 1};
          break;
        case TScheme::ThirdOrder:
          if (Iteration == 0)
            base = {depth, FlowArrays::OneThird};
          else if (Iteration == 1)
            base = {static_cast<float>(UInit[k].h), FlowArrays::TwoThirds};
          else
            base = {static_cast<float>(UInit[k].h + 0.25 * Ft[k].h), 0.75f};
          break;
      }
      const double drawn = static_cast<double>(outflow) * AreaInv[k] * Dt * base.Weight;
      // The small margin keeps rounding from taking the depth below zero. A base that is already
      // zero or negative holds nothing, and the share becomes 0.
      const double held = base.Depth > 0 ? base.Depth * (1 - 1e-5) : 0.0;
      if (drawn <= held) continue;
      // Here drawn is greater than held, which is at least 0, so the divisor is positive.
      Drain[k] = static_cast<float>(held / drawn);
      any = true;
    }
    FBlockFlags[static_cast<size_t>(Block)] = any;
  });
  return std::find(FBlockFlags.begin(), FBlockFlags.end(), 1) != FBlockFlags.end();
}

// Scales a face's whole flux, momentum included, by the share of the cell the water leaves. Since
// Drains counted no inflow, cutting one cell's outflow cannot overdraw its neighbour, and one pass
// is enough.
void TFlowArrays::LimitDrains() {
  FlowArrays::ForEach(ActiveFaces, [this](int32_t Face) FLOW_INLINE {
    const size_t f = static_cast<size_t>(Face);
    const TU2D F = Flux[f];
    const std::array<int32_t, 2>& cells = FaceCell[f];
    float share = 1;
    if (F.h > 0)
      share = Drain[static_cast<size_t>(cells[0])];
    else if (F.h < 0 && cells[1] >= 0 && !SecondWall[f])
      share = Drain[static_cast<size_t>(cells[1])];
    if (share < 1) {
      Flux[f] = share * F;
      // Without a wall on the second side both cells must see the same flux, or water would be
      // lost or made at the face.
      if (!SecondWall[f]) Flux[static_cast<size_t>(SecondSlot[f])] = Flux[f];
    }
  });
}

// Advances the active cells by one stage and returns the first cell with a state that cannot be
// stored, or -1. Stages must be called in order from 0, as the later ones build on the UInit and
// Ft that the first one keeps.
int32_t TFlowArrays::Integrate(int Iteration, double Dt) {
  const bool last = (FScheme == TScheme::Euler && Iteration == 0) || (FScheme == TScheme::Midpoint && Iteration == 1) ||
                    (FScheme == TScheme::ThirdOrder && Iteration == 2);
  if (Iteration == 0) {
    LawManningN.resize(Laws.size());
    for (size_t i = 0; i < Laws.size(); ++i) {
      const ISf2D& law = *Laws[i];
      // The exact type is asked for, since a class derived from Manning's law may compute friction
      // differently. NaN marks a law that must be asked through its object.
      LawManningN[i] = typeid(law) == typeid(TSf2DManning) ? static_cast<const TSf2DManning&>(law).n
                                                           : std::numeric_limits<float>::quiet_NaN();
    }
  }
  const int64_t count = static_cast<int64_t>(ActiveCells.size());
  const int32_t* cells = ActiveCells.data();
  FBlockCells.assign(static_cast<size_t>((count + FlowArrays::Block - 1) / FlowArrays::Block), -1);
  FlowParallelForBlocks(count, FlowArrays::Block, [this, cells, Iteration, Dt, last](int64_t Begin, int64_t End, int64_t Block) {
    // The cells go in chunks: the friction amounts and the signal speeds of
    // a chunk are worked out in loops of their own over its states, which
    // run in vector registers; the rest cell by cell.
    constexpr int64_t chunk = 64;
    alignas(16) float h[chunk], uh[chunk], vh[chunk], n[chunk], fx[chunk], fy[chunk], signal[chunk];
    const float dt = static_cast<float>(Dt);
    for (int64_t first = Begin; first < End; first += chunk) {
      const int64_t m = std::min(chunk, End - first);
      if (Iteration == 0) {
        for (int64_t j = 0; j < m; ++j) {
          const size_t k = static_cast<size_t>(cells[first + j]);
          // The step may yet go wrong: its start is kept.
          StepStartU[k] = U[k];
          h[j] = U[k].h;
          uh[j] = U[k].uh;
          vh[j] = U[k].vh;
          n[j] = LawManningN[Law[k]];
        }
        // Runs over all cells of the chunk without branches, even where n is NaN or the cell is
        // dry; those amounts are left unused below.
        for (int64_t j = 0; j < m; ++j) {
          const TU2D state{h[j], uh[j], vh[j]};
          const TU2D amount = TSf2D::ValidateAmount(
              static_cast<float>(FlowGravity * state.h) * TSf2DManning::Amount(n[j], dt, state), state);
          fx[j] = amount.uh;
          fy[j] = amount.vh;
        }
      }
      for (int64_t j = 0; j < m; ++j) {
        const size_t k = static_cast<size_t>(cells[first + j]);
        TU2D state = U[k];
        if (Iteration == 0) {
          // Friction comes off once per step, at the start of the first
          // stage; Manning's law itself from the chunk's amounts, which are
          // what the law's S and Validate give.
          TU2D friction;
          if (std::isnan(n[j]))
            friction = TUSWElementFV::FrictionAmount(*Laws[Law[k]], Dt, state);
          else if (state.h > 0 && (state.uh != 0 || state.vh != 0))
            friction = {0, fx[j], fy[j]};
          state = TUSW::CapVelocity(state - friction);
        }
        // The increment over Dt from the net outflow and the bed slope, in
        // Double; each scheme adds it to its state and rounds once.
        const std::array<int32_t, 3>& slots = CellSlot[k];
        // The net outflow: a slot below zero is decoded with ~ and its flux subtracted, because
        // the face counts it as leaving the other cell.
        TU2DDouble R;
        for (const int32_t slot : slots)
          if (slot != NoSlot)
            R = R + (slot >= 0 ? 1.0 : -1.0) * TU2DDouble(Flux[static_cast<size_t>(slot >= 0 ? slot : ~slot)]);
        const TU2DDouble increment = TUSWElementFV::Increment(R, MinusAreaInv[k], state.h * gc[k], Dt);
        // A later stage that starts from a state that ran dry starts the
        // rest of the step from rest (TSWCalcUnsteady).
        if (Iteration > 0 && FScheme != TScheme::Euler && !(state.h > TUSW::DryDepth)) {
          UInit[k] = TSWCalcUnsteady::AtRest(UInit[k]);
          if (FScheme == TScheme::ThirdOrder) Ft[k] = TSWCalcUnsteady::AtRest(Ft[k]);
        }
        // The state with the cell's depth in Double; the stage's state is its
        // sum with the increment, rounded once (TUSWElementFV::SetStepState).
        const TU2DDouble start{TUSWElementFV::DoubleDepth(Depth[k], state.h), state.uh, state.vh};
        TU2DDouble next;
        switch (FScheme) {
          case TScheme::Euler: next = start + increment; break;
          case TScheme::Midpoint:
            if (Iteration == 0) {
              // Kept after friction has come off, so later stages that restart from UInit do not
              // need to apply it again.
              UInit[k] = start;
              next = start + 0.5 * increment;
            } else {
              next = UInit[k] + increment;
            }
            break;
          case TScheme::ThirdOrder:
            if (Iteration == 0) {
              UInit[k] = start;
              Ft[k] = increment;
              // With an increment of 0.3 in every stage the three stages reach 0.1, 0.2 and (0.3 +
              // 0.9) / 4 = 0.3 above the start, so the last one lands on the full step.
              next = start + increment * FlowArrays::OneThird;
            } else if (Iteration == 1) {
              next = UInit[k] + increment * FlowArrays::TwoThirds;
            } else {
              next = UInit[k] + (Ft[k] + 3.0 * increment) * 0.25;
            }
            break;
        }
        state = TUSW::CapVelocity(next.Single());
        // The depth is also kept in Double, so that small increments add up: at a depth of 1000
        // neighbouring Single values lie about 0.00006 apart, and an increment of 0.00001 would
        // vanish each time.
        Depth[k] = next.h;
        U[k] = state;
        h[j] = state.h;
        uh[j] = state.uh;
        vh[j] = state.vh;
      }
      if (last) {
        // The signal speeds serve the choice of the next time step, so only the state that ends
        // the step needs them.
        for (int64_t j = 0; j < m; ++j) signal[j] = TUSWElementFV::SignalSpeed({h[j], uh[j], vh[j]});
        for (int64_t j = 0; j < m; ++j) Signal[static_cast<size_t>(cells[first + j])] = signal[j];
      }
      // A state no model can hold (not a number, infinite, or beyond the
      // limits of depth and discharge): the first such cell of the block
      // (the cells go in list order).
      bool invalid = false;
      // The whole chunk is tested without branches first; the search for the cell runs only after
      // a hit, and not again once the block has one.
      for (int64_t j = 0; j < m; ++j) invalid |= !FlowArrays::Storable(h[j], uh[j], vh[j]);
      if (invalid && FBlockCells[static_cast<size_t>(Block)] < 0)
        for (int64_t j = 0; j < m; ++j)
          if (!FlowArrays::Storable(h[j], uh[j], vh[j])) {
            FBlockCells[static_cast<size_t>(Block)] = cells[first + j];
            break;
          }
    }
  });
  // Taken in block order, so the cell reported does not depend on which worker finished first.
  for (const int32_t k : FBlockCells)
    if (k >= 0) return k;
  return -1;
}

// Sets each active node to the weighted sum of its cells' new states, so Integrate must have
// finished. The first stage saves the old node states before it overwrites them.
void TFlowArrays::NodeStates(int Iteration) {
  const bool first = Iteration == 0;
  FlowArrays::ForEach(ActiveNodes, [this, first](int32_t Node) FLOW_INLINE {
    const size_t j = static_cast<size_t>(Node);
    if (first) StepStartNodeU[j] = NodeU[j];
    // Capping each partial sum would make the state depend on the order of
    // the cells; the sum is capped once.
    TU2D sum;
    for (int32_t i = NodeStart[j]; i < NodeStart[j + 1]; ++i)
      sum = sum + NodeWeight[static_cast<size_t>(i)] * U[static_cast<size_t>(NodeCell[static_cast<size_t>(i)])];
    NodeU[j] = TUSW::CapVelocity(sum);
  });
  // Set only once the saved node states belong to the current step.
  FNodesKept |= first;
}

// If the first stage fails in Integrate, the nodes have not been changed and StepStartNodeU still
// holds an earlier step; FNodesKept keeps those old values from being copied in.
void TFlowArrays::RestoreStepStart() {
  FlowArrays::ForEach(ActiveCells, [this](int32_t k) FLOW_INLINE { U[static_cast<size_t>(k)] = StepStartU[static_cast<size_t>(k)]; });
  if (FNodesKept)
    FlowArrays::ForEach(ActiveNodes,
                        [this](int32_t j) FLOW_INLINE { NodeU[static_cast<size_t>(j)] = StepStartNodeU[static_cast<size_t>(j)]; });
  FNodesKept = false;
}

int32_t TFlowArrays::Stage(int Iteration, double Dt, const TListEdgeFV& Edges) {
  if (Iteration == 0) FNodesKept = false;
  Gradients();
  LimitedGradients();
  FaceFluxes(Edges);
  // A cell drained within the stage lets out only what it holds.
  if (Drains(Iteration, Dt)) LimitDrains();
  const int32_t invalid = Integrate(Iteration, Dt);
  // Leaves before NodeStates, so that an invalid cell does not spread into the nodes around it.
  if (invalid >= 0) return invalid;
  NodeStates(Iteration);
  return -1;
}

// ---------------------------------------------------------------------------
// Time step and queries

void TFlowArrays::UpdateSignals() {
  // Covers all cells, not just the active ones, as SmallestTimeDelta also reads the signals of
  // neighbours. Integrate refreshes only active cells.
  FlowParallelFor(static_cast<int64_t>(U.size()),
                  [this](int64_t k) { Signal[static_cast<size_t>(k)] = TUSWElementFV::SignalSpeed(U[static_cast<size_t>(k)]); });
}

// Returns the smallest step length over fastest signal among the active cells and notes the cell
// in LimitingCell. A length of 2 with an own signal of 4 and a neighbour's of 5 gives 0.4. Without
// a signal anywhere the result is infinity and LimitingCell is -1, which the caller must expect.
float TFlowArrays::SmallestTimeDelta() {
  const int64_t count = static_cast<int64_t>(ActiveCells.size());
  const size_t blocks = static_cast<size_t>((count + FlowArrays::Block - 1) / FlowArrays::Block);
  FBlockLimits.assign(blocks, std::numeric_limits<float>::infinity());
  FBlockCells.assign(blocks, -1);
  const int32_t* cells = ActiveCells.data();
  FlowParallelForBlocks(count, FlowArrays::Block, [this, cells](int64_t Begin, int64_t End, int64_t Block) {
    float smallest = std::numeric_limits<float>::infinity();
    int32_t limiting = -1;
    for (int64_t i = Begin; i < End; ++i) {
      const size_t k = static_cast<size_t>(cells[i]);
      const TNeighbours& links = Neighbours[k];
      // The cell's own signals count besides its neighbours'.
      float fastest = Signal[k];
      for (size_t j = 0; j < links.Count; ++j) fastest = std::max(fastest, Signal[static_cast<size_t>(links.Cell[j])]);
      // A cell without a signal around it sets no limit, and dividing by its zero is avoided.
      if (!(fastest > 0)) continue;
      const float limit = static_cast<float>(StepLength[k] / fastest);
      if (limit < smallest) smallest = limit, limiting = cells[i];
    }
    FBlockLimits[static_cast<size_t>(Block)] = smallest;
    FBlockCells[static_cast<size_t>(Block)] = limiting;
  });
  float smallest = std::numeric_limits<float>::infinity();
  LimitingCell = -1;
  // The strict comparison lets the earliest cell win a tie, whatever the order in which the blocks
  // ran.
  for (size_t b = 0; b < blocks; ++b)
    if (FBlockLimits[b] < smallest) smallest = FBlockLimits[b], LimitingCell = FBlockCells[b];
  return smallest;
}

// Makes the present depths the reference from which DeltaMax measures.
void TFlowArrays::SetHInit() {
  FlowArrays::ForEach(ActiveCells, [this](int32_t k) FLOW_INLINE { hInit[static_cast<size_t>(k)] = U[static_cast<size_t>(k)].h; });
}

// The largest depth change of an active cell since hInit was set, rise or fall alike; 0 when no
// cell is active.
float TFlowArrays::DeltaMax() const {
  float largest = 0;
  for (int32_t k : ActiveCells)
    largest = std::max(largest, std::fabs(static_cast<float>(static_cast<double>(U[static_cast<size_t>(k)].h) -
                                                             hInit[static_cast<size_t>(k)])));
  return largest;
}
