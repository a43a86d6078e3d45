/*
 * Runs the shallow-water model over its triangles and nodes: one list holds the cells, the other
 * the nodes, and each step works on flat arrays copied from both. DataInitialise makes the cells,
 * InitialiseEdges links them through faces, Initialise loads the arrays and the first active set,
 * and Run then advances one step at a time. The active set grows with the water, by a ring of
 * neighbours at a time. After a step the objects lag behind the arrays, so two flags record which
 * side is newer. Node methods that read states call FetchStates first, and those that change them
 * also call StatesChanged, so that the next Run reloads them.
 */
#include "flow/ListUSWFV.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "core/Exceptions.h"
#include "core/FileData.h"
#include "core/FileVerify.h"
#include "core/Stream.h"
#include "core/StreamData.h"
#include "flow/FlowParallel.h"
#include "geometry/ListNode3D.h"
#include "surface/ListElementSurface.h"

namespace ListUSWFV {

// The first version whose model stream holds node states. For older files
// TListUSWNodeFV::StreamData makes fresh nodes and reads nothing.
const TFileVersion NodeDataVersion = TFileVersion::Create(1, 26);
// The first version that stores the edges; results also carry the two maxima from this version on.
const TFileVersion EdgeDataVersion = TFileVersion::Create(1, 27);
// The time step of a model in which no cell has a limit.
constexpr float NoLimitTimeDelta = 1e-5f;
// The least a stored node takes: its state with a Single depth.
constexpr int64_t MinStoredNodeSize = 12;

// Raises EReadError, the message starting with What, unless the node's
// state and maxima are states a model may hold and the maxima's times are
// numbers.
void CheckStoredNode(const TUSWNode& Node, const QString& What) {
  // The state and both records go through the same test, and Which tells the user which of them
  // failed. The discharge limit in the message is the product of the greatest speed and the
  // greatest depth.
  const auto check = [&](const TU2D& U, const QString& Which) {
    if (TUSW::Storable(U)) return;
    throw EReadError(QStringLiteral("%1 holds %2 of depth %3 m and discharges %4 and %5 m²/s; depths lie within "
                                    "%6 m of 0, discharges within %7 m²/s.")
                         .arg(What, Which)
                         .arg(static_cast<double>(U.h))
                         .arg(static_cast<double>(U.uh))
                         .arg(static_cast<double>(U.vh))
                         .arg(static_cast<double>(TUSW::DepthLimit))
                         .arg(TUSW::MaxSpeed * TUSW::DepthLimit));
  };
  check(Node.U(), QStringLiteral("a state"));
  check(Node.MaxDepth.U, QStringLiteral("a greatest-depth record"));
  check(Node.MaxVel.U, QStringLiteral("a greatest-speed record"));
  // Storable looks at a state alone, so the times of the maxima need their own test for NaN and
  // infinity.
  for (const float time : {Node.MaxDepth.Time, Node.MaxVel.Time})
    if (!std::isfinite(time))
      throw EReadError(QStringLiteral("%1 holds a maximum at the time %2, which is not a number.")
                           .arg(What)
                           .arg(static_cast<double>(time)));
}

// The order is that of the cases in DataToString: a heading's position is the DataIndex of its
// value, so a new column has to be added in both places.
const QStringList& Headings() {
  static const QStringList headings = {QStringLiteral("Depth"),      QStringLiteral("X Velocity"),
                                       QStringLiteral("Y Velocity"), QStringLiteral("Velocity"),
                                       QStringLiteral("Flux"),       QStringLiteral("Froude No."),
                                       QStringLiteral("Max Depth"),  QStringLiteral("Max Velocity")};
  return headings;
}

}  // namespace ListUSWFV

// ---------------------------------------------------------------------------
// TListUSWElementFV

TListUSWElementFV::TListUSWElementFV(bool, TListUSWNodeFV* AUNode) : TObjectList<TUSWElementFV>(false), UNode(AUNode) {
  // The node list keeps a pointer back to this run, through which FetchStates and StatesChanged
  // reach the arrays.
  if (UNode) UNode->FRun = this;
}

TListUSWElementFV::~TListUSWElementFV() {
  // Another cell list may have been attached to the same nodes since; its link then stays.
  if (UNode && UNode->FRun == this) UNode->FRun = nullptr;
  // The faces point at the cells: they go first.
  Edges.Finalise();
  // The list holds plain pointers to cells that FCells stores, so it is emptied before the storage
  // goes.
  Clear();
  FCells.Clear();
}

namespace ListUSWFV {

// Sorts the items appended behind From by Before and merges them with those
// before.
template <class T, class TBefore>
void SortAppended(std::vector<T>& Items, size_t From, const TBefore& Before) {
  // Nothing was appended, and the items are already in order.
  if (From >= Items.size()) return;
  // The items before From must already be sorted. With 2, 5, 9 held and 7, 3 appended, From is 3:
  // the tail is sorted to 3, 7 and the merge gives 2, 3, 5, 7, 9. Only the new part is sorted,
  // which is cheap when a step adds few items.
  const auto middle = Items.begin() + static_cast<std::ptrdiff_t>(From);
  std::sort(middle, Items.end(), Before);
  std::inplace_merge(Items.begin(), middle, Items.end(), Before);
}

// For the index lists of the arrays, whose items are the sort keys themselves.
template <class T>
void SortAppended(std::vector<T>& Items, size_t From) {
  SortAppended(Items, From, std::less<T>());
}

}  // namespace ListUSWFV

// The arguments are the lengths of the active lists before items were appended. Each list exists
// twice, as pointers and as indices, and both are sorted by the same key, so position i names the
// same item in both.
void TListUSWElementFV::SortActive(size_t Cells, size_t Faces, size_t Nodes) {
  const auto byIndex = [](const auto* A, const auto* B) { return A->Index < B->Index; };
  ListUSWFV::SortAppended(Active, Cells, byIndex);
  ListUSWFV::SortAppended(Edges.Active, Faces, byIndex);
  ListUSWFV::SortAppended(UNode->Active, Nodes, byIndex);
  ListUSWFV::SortAppended(FArrays.ActiveCells, Cells);
  ListUSWFV::SortAppended(FArrays.ActiveFaces, Faces);
  ListUSWFV::SortAppended(FArrays.ActiveNodes, Nodes);
}

void TListUSWElementFV::DataInitialise(IUnsteadyU2DPtr UnsteadyU2D, const TFrictionFunction& Friction,
                                       const TListElementSurface& Elements) {
  // Drops the cells, faces and arrays of an earlier set-up first; the node states of that run are
  // saved to the nodes on the way.
  DataFinalise();
  const int count = Elements.Count();
  FCells.Reserve(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    const TElementSurface* triangle = Elements.GetElement(k);
    ISf2DPtr law = Friction ? Friction(triangle->Centroid()) : nullptr;
    // A missing friction function and a function that gives no law for the centroid both end here.
    // The scheme is set only after the loop, so a set-up that raises leaves Unsteady null, which
    // Initialise then refuses.
    if (!law) throw EVesk(QStringLiteral("Triangle %1 of the surface has no friction law.").arg(k + 1));
    TUSWElementFV* cell = FCells.New(std::move(law));
    // The index is the cell's position in the list and in every cell array, and the sort key of
    // the active cells.
    cell->Index = k;
    Add(cell);
  }
  Unsteady = std::move(UnsteadyU2D);
}

void TListUSWElementFV::InitialiseEdges(const TListUSWNodeFV& UNodes, const ISurface3D& Surface) {
  const TListElementSurface* elements = Surface.GetElements();
  const int count = elements ? elements->Count() : 0;
  // Cells and triangles are paired by position below, so a surface changed since DataInitialise
  // must be refused here.
  if (count != Count())
    throw EVesk(QStringLiteral("The flow model has %1 cells but its surface %2 triangles.").arg(Count()).arg(count));
  // A face per side, each inner side made once: about 1.5 a triangle, at
  // most 3.
  Edges.Reserve(3 * static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) Items(k)->Initialise(UNodes, *this, *elements->GetElement(k));
}

// Makes cell k active together with its faces and nodes, in the arrays and in the objects. The new
// items go to the ends of the lists, so the caller has to run SortActive afterwards with the
// lengths from before.
void TListUSWElementFV::AddActive(int32_t k) {
  TFlowArrays& arrays = FArrays;
  // Cells share neighbours, so the same cell is often asked for more than once; the flag keeps it
  // in the lists once.
  if (arrays.CellActive[static_cast<size_t>(k)]) return;
  TUSWElementFV& cell = *Items(k);
  arrays.CellActive[static_cast<size_t>(k)] = 1;
  arrays.ActiveCells.push_back(k);
  cell.Active = true;
  Active.push_back(&cell);
  // Until it has added its neighbours, the cell waits in FPending, where SetTimeDelta looks at it
  // after each step.
  if (!cell.Added) FPending.push_back(k);
  for (size_t i = 0; i < 3; ++i) {
    const int32_t f = arrays.CellFace[static_cast<size_t>(k)][i];
    // A negative index means the cell has no face there, and a face shared with an active
    // neighbour is already listed.
    if (f < 0 || arrays.FaceActive[static_cast<size_t>(f)]) continue;
    arrays.FaceActive[static_cast<size_t>(f)] = 1;
    arrays.ActiveFaces.push_back(f);
    TFVEdge* edge = Edges.Items(f);
    edge->Active = true;
    Edges.Active.push_back(edge);
  }
  for (TUSWNode* node : cell.UNode) {
    if (!node) continue;
    auto& flowNode = *static_cast<TUSWNodeFV*>(node);
    const int32_t j = flowNode.Index;
    // A node belongs to several cells; the first one to become active lists it.
    if (arrays.NodeActive[static_cast<size_t>(j)]) continue;
    arrays.NodeActive[static_cast<size_t>(j)] = 1;
    arrays.ActiveNodes.push_back(j);
    UNode->AddActive(flowNode);
  }
}

void TListUSWElementFV::AddActiveEdgeElements(int32_t k) {
  const TFlowArrays::TNeighbours& links = FArrays.Neighbours[static_cast<size_t>(k)];
  // Only the first Count entries of Cell are neighbours; the rest hold -1, which AddActive must
  // not get.
  for (size_t i = 0; i < links.Count; ++i) AddActive(links.Cell[i]);
}

namespace ListUSWFV {

// The scheme of a run's arrays.
TFlowArrays::TScheme ArrayScheme(const IUnsteadyU2D* Unsteady) {
  // A dynamic_cast of a null pointer gives null, so a missing scheme falls through the three tests
  // to its own message.
  if (dynamic_cast<const TSWUnsteadyEuler*>(Unsteady)) return TFlowArrays::TScheme::Euler;
  if (dynamic_cast<const TSWUnsteadyRK2*>(Unsteady)) return TFlowArrays::TScheme::Midpoint;
  if (dynamic_cast<const TSWUnsteadyRK3*>(Unsteady)) return TFlowArrays::TScheme::ThirdOrder;
  if (!Unsteady) throw EVesk(QStringLiteral("The flow model has no time integration scheme."));
  throw EVesk(QStringLiteral("The flow model's time integration scheme is none of Euler, midpoint and third order."));
}

}  // namespace ListUSWFV

void TListUSWElementFV::Initialise() {
  // Found before anything is changed, so a missing or unknown scheme raises with the active sets
  // and cells as they were.
  const TFlowArrays::TScheme scheme = ListUSWFV::ArrayScheme(Unsteady.get());
  // The active sets start empty, whatever an earlier run left.
  Active.clear();
  FPending.clear();
  Edges.Active.clear();
  for (int i = 0; i < Edges.Count(); ++i) Edges.Items(i)->Active = false;
  UNode->Active.clear();
  for (TUSWNodeFV* node : *UNode) node->Active = false;
  for (int k = 0; k < Count(); ++k) {
    TUSWElementFV& cell = *Items(k);
    cell.hInit = cell.h();
    cell.Active = false;
    cell.Added = false;
    cell.Calc = Unsteady->GetCalc(cell);
    // With Euler a cell's share is its own C, with the other schemes 1. It is set before Load,
    // which copies what the stages read.
    cell.HeightShare = scheme == TFlowArrays::TScheme::Euler ? cell.C : 1.0f;
  }
  FArrays.Load(*this, *UNode, scheme);
  // The arrays have just been filled from the objects, so neither side is newer.
  FCellsBehind = FNodesBehind = FNodesChanged = false;
  // Reads the arrays, so it has to follow Load.
  CheckStartStates();
  for (int32_t k = 0; k < Count(); ++k) {
    if (!FArrays.Spreads(k)) continue;
    AddActive(k);
    AddActiveEdgeElements(k);
    // AddActive has just put k into FPending, since Added was still false. Setting it now makes
    // SetTimeDelta drop the entry instead of adding the same neighbours again. A neighbour that
    // does not spread itself stays pending.
    Items(k)->Added = true;
  }
  // The lists started empty, so everything in them counts as appended.
  SortActive(0, 0, 0);
  // A run starts from the time step its own start state allows, not from
  // the last step of an earlier run.
  FArrays.UpdateSignals();
  // The cell objects get their signal speeds too, so that they agree with the arrays before the
  // first step.
  FlowParallelFor(Count(), [this](int64_t k) { Items(static_cast<int>(k))->Signal = FArrays.Signal[static_cast<size_t>(k)]; });
  const float limit = FArrays.SmallestTimeDelta();
  // An infinite limit means that no active cell restricts the step, for example on a dry model
  // without boundaries; a small fixed step is used then.
  TimeDelta = std::isinf(limit) ? ListUSWFV::NoLimitTimeDelta : limit;
  TimeDeltaCell = FArrays.LimitingCell;
}

void TListUSWElementFV::CheckStartStates() const {
  // The nodes first: the cells start from them, and they are what the user
  // sets.
  const auto check = [](const TU2D& U, const QString& What) {
    if (TUSW::Storable(U)) return;
    throw EVesk(QStringLiteral("The flow run cannot start: %1 holds a depth of %2 m with discharges %3 and %4 m²/s. "
                               "A depth must be a number within %5 m of 0, a discharge within %6 m²/s.")
                    .arg(What)
                    .arg(static_cast<double>(U.h))
                    .arg(static_cast<double>(U.uh))
                    .arg(static_cast<double>(U.vh))
                    .arg(static_cast<double>(TUSW::DepthLimit))
                    .arg(TUSW::MaxSpeed * TUSW::DepthLimit));
  };
  // Positions count from 0, the numbers shown to the user from 1.
  for (size_t j = 0; j < FArrays.NodeU.size(); ++j) check(FArrays.NodeU[j], QStringLiteral("node %1").arg(j + 1));
  for (size_t k = 0; k < FArrays.U.size(); ++k) check(FArrays.U[k], QStringLiteral("triangle %1").arg(k + 1));
}

// Brings the objects up to the arrays. Each flag is cleared once its part is copied, so repeated
// calls between two steps cost nothing.
void TListUSWElementFV::WriteBack() const {
  if (FCellsBehind) {
    FArrays.WriteBackCells(*this);
    FCellsBehind = false;
  }
  WriteBackNodes();
}

float TListUSWElementFV::Depth(int k) const {
  // Reads one depth straight from the arrays, which spares a caller that wants a few cells the
  // copying of all active ones.
  if (FCellsBehind && k >= 0 && k < FArrays.CellCount()) return FArrays.U[static_cast<size_t>(k)].h;
  return Items(k)->h();
}

void TListUSWElementFV::WriteBackNodes() const {
  if (!FNodesBehind) return;
  FArrays.WriteBackNodes(*UNode);
  FNodesBehind = false;
}

double TListUSWElementFV::Volume() const {
  // The volume is summed over the cell objects, so they must hold the latest states.
  WriteBack();
  double volume = 0;
  for (const TUSWElementFV* cell : *this) volume += cell->Volume();
  return volume;
}

void TListUSWElementFV::SetHInit() {
  if (!FArrays.Loaded()) return;
  // Changes hInit in the arrays only; the flag lets WriteBack carry it to the cells.
  FArrays.SetHInit();
  FCellsBehind = true;
}

namespace ListUSWFV {

// The prefetch helpers only ask for memory ahead of its use. They change no result, and their
// sizes are a matter of speed.
void PrefetchCell(const TUSWElementFV& Cell) { FlowPrefetch(&Cell, sizeof(TUSWElementFV)); }

// What a cell's stage reads besides itself: its faces' gradient integrals
// and fluxes, its neighbours' gradients, its integrator.
void PrefetchFaces(const TUSWElementFV& Cell) {
  // A cell at the limit of its arrays may lack a face, and such an entry has no flux to ask for.
  for (const TUSWElementFV::TEdgeEntry& e : Cell.Edge)
    if (e.Edge) FlowPrefetch(e.Flux, 16);
}
void PrefetchGradients(const TUSWElementFV& Cell) {
  // Only the first EdgeElementCount entries are neighbours.
  for (int i = 0; i < Cell.EdgeElementCount; ++i)
    FlowPrefetch(&Cell.UEdgeElements[static_cast<size_t>(i)]->DeltaU(), sizeof(TU2Vector));
}
// Serves both SetDrain and Integrate, which read the face fluxes and the cell's integrator.
void PrefetchIntegration(const TUSWElementFV& Cell) {
  PrefetchFaces(Cell);
  FlowPrefetch(Cell.Calc.get(), 64);
}

}  // namespace ListUSWFV

// This pass and the three after it work on the cell objects, one pass per call, whereas Run steps
// the arrays. Each has to be finished for all active cells before the next, because cells read
// what their neighbours wrote in the pass before.
void TListUSWElementFV::SetDeltaU() {
  FlowParallelForItems(
      Active.data(), static_cast<int64_t>(Active.size()), [](TUSWElementFV& Cell) { Cell.SetDeltaU(); },
      [](const TUSWElementFV& Cell) {
        for (const TUSWElementFV::TEdgeEntry& e : Cell.Edge)
          if (e.Edge) FlowPrefetch(&e.Edge->DeltaUArea, sizeof(TU2Vector));
      },
      ListUSWFV::PrefetchCell);
}

void TListUSWElementFV::SetDeltaULim() {
  FlowParallelForItems(
      Active.data(), static_cast<int64_t>(Active.size()), [](TUSWElementFV& Cell) { Cell.SetDeltaULim(); },
      ListUSWFV::PrefetchGradients, ListUSWFV::PrefetchCell);
}

bool TListUSWElementFV::SetDrain(int Iteration, double Dt) {
  const int64_t count = static_cast<int64_t>(Active.size());
  // One flag per block of 256 cells, so threads do not write to a shared result: 600 active cells
  // give 3 blocks, the last with 88.
  FDrains.assign(static_cast<size_t>(FlowParallelBlocks(count)), 0);
  TUSWElementFV* const* cells = Active.data();
  uint8_t* drains = FDrains.data();
  FlowParallelForBlocks(count, [cells, drains, Iteration, Dt](int64_t Begin, int64_t End, int64_t Block) {
    bool any = false;
    // The inner loop gets at most one block of items and therefore runs on the calling thread,
    // which is why it may write to the local any. The |= does not short-circuit, so SetDrain runs
    // for every cell even after one has drained.
    FlowParallelForItems(
        cells + Begin, End - Begin, [&any, Iteration, Dt](TUSWElementFV& Cell) { any |= Cell.SetDrain(Iteration, Dt); },
        ListUSWFV::PrefetchIntegration, ListUSWFV::PrefetchCell);
    drains[Block] = any;
  });
  // True if at least one active cell drains in this stage.
  return std::find(FDrains.begin(), FDrains.end(), 1) != FDrains.end();
}

void TListUSWElementFV::Integrate(int Iteration, double Dt) {
  TUSWElementFV* const* cells = Active.data();
  // After the last stage each cell keeps the signal speed of its new state
  // for the time step.
  const bool last = Unsteady && Iteration == Unsteady->Stages() - 1;
  FlowParallelForItems(
      cells, static_cast<int64_t>(Active.size()),
      [Iteration, Dt, last](TUSWElementFV& Cell) {
        Cell.DoIteration(Iteration, Dt);
        if (last) Cell.UpdateSignal();
      },
      ListUSWFV::PrefetchIntegration, ListUSWFV::PrefetchCell);
}

void TListUSWElementFV::Run(double Dt, double Time) {
  // Without Initialise, or after Finalise, there is nothing to step; the caller still gets a
  // usable time step.
  if (!FArrays.Loaded()) {
    TimeDelta = ListUSWFV::NoLimitTimeDelta;
    return;
  }
  // Nodes were edited since the last step. This must come before the first stage, which reads the
  // node states from the arrays.
  if (FNodesChanged) {
    FArrays.LoadNodeStates(*UNode);
    FNodesChanged = false;
  }
  // Time is the middle of the step, as the start computed below shows: Time 10.5 with Dt 1 covers
  // 10 to 11 s. The boundaries are taken at that middle time in all stages.
  Edges.BoundaryTime = static_cast<float>(Time);
  const int stages = Unsteady->Stages();
  for (int i = 0; i < stages; ++i) {
    const int32_t invalid = FArrays.Stage(i, Dt, Edges);
    if (invalid < 0) continue;
    // Copied before the restore, which overwrites the state the message reports.
    const TU2D bad = FArrays.U[static_cast<size_t>(invalid)];
    FArrays.RestoreStepStart();
    // The restored states are in the arrays only, so the objects still have to fetch them.
    FCellsBehind = FNodesBehind = true;
    const double start = Time - 0.5 * Dt;
    throw EVesk(QStringLiteral("The flow run stops at %1 s: in the step to %2 s the water on triangle %3 became "
                               "invalid (depth %4 m, discharges %5 and %6 m²/s). The model keeps its state of %1 s.")
                    .arg(start, 0, 'g', 9)
                    .arg(start + Dt, 0, 'g', 9)
                    .arg(invalid + 1)
                    .arg(static_cast<double>(bad.h))
                    .arg(static_cast<double>(bad.uh))
                    .arg(static_cast<double>(bad.vh)));
  }
  FCellsBehind = FNodesBehind = true;
  // Follows the last stage, as both the next time step and the spreading of the active set depend
  // on the new states.
  SetTimeDelta();
}

void TListUSWElementFV::SetTimeDelta() {
  if (!FArrays.Loaded()) {
    TimeDelta = ListUSWFV::NoLimitTimeDelta;
    return;
  }
  // Taken before the active set grows, so cells added below first count towards the limit after
  // the next step.
  TimeDelta = FArrays.SmallestTimeDelta();
  TimeDeltaCell = FArrays.LimitingCell;
  // The lengths of the sorted parts, kept for SortActive before anything is appended.
  const size_t cells = Active.size(), faces = Edges.Active.size(), nodes = UNode->Active.size();
  // The cells that became active before this pass, in the order they did;
  // those that spread now add their neighbours (appended behind them, so
  // not visited here), the others wait.
  const size_t pending = FPending.size();
  std::vector<int32_t> waiting;
  // AddActive appends to FPending while this loop runs and may move its storage, so the loop goes
  // by index and copies k instead of holding an iterator.
  for (size_t i = 0; i < pending; ++i) {
    const int32_t k = FPending[i];
    TUSWElementFV& cell = *Items(k);
    // Cells that spread in Initialise are still listed although their neighbours are active; they
    // leave the list here.
    if (cell.Added) continue;
    if (FArrays.Spreads(k)) {
      AddActiveEdgeElements(k);
      cell.Added = true;
    } else {
      waiting.push_back(k);
    }
  }
  // Keeps the cells that did not spread and those added in this pass. If 10, 11 and 12 are pending
  // and only 11 spreads, adding cell 20, the list becomes 10, 12, 20.
  waiting.insert(waiting.end(), FPending.begin() + static_cast<std::ptrdiff_t>(pending), FPending.end());
  FPending = std::move(waiting);
  SortActive(cells, faces, nodes);
  // Replaced last, after LimitingCell has been taken from the same search.
  if (std::isinf(TimeDelta)) TimeDelta = ListUSWFV::NoLimitTimeDelta;
}

float TListUSWElementFV::DeltaMax() const {
  // Without arrays the cell objects hold the only states, and the active ones are searched
  // instead.
  if (FArrays.Loaded()) return FArrays.DeltaMax();
  float largest = 0;
  for (const TUSWElementFV* cell : Active) largest = std::max(largest, cell->hDelta());
  return largest;
}

void TListUSWElementFV::Finalise() {
  // Must precede Clear, which would otherwise discard the states of the last step. The cells
  // themselves stay, unlike in DataFinalise.
  WriteBack();
  FArrays.Clear();
  Active.clear();
  FPending.clear();
  Edges.Finalise();
  FlowParallelFor(Count(), [this](int64_t i) { Items(static_cast<int>(i))->Finalise(); });
}

void TListUSWElementFV::DataFinalise() {
  // The nodes outlive this call and need their latest states. The cells are about to be removed,
  // so theirs are not copied back.
  WriteBackNodes();
  FArrays.Clear();
  FCellsBehind = FNodesBehind = false;
  Active.clear();
  FPending.clear();
  Edges.Finalise();
  Clear();
  FCells.Clear();
  Unsteady = nullptr;
}

void TListUSWElementFV::Reset() {
  WriteBackNodes();
  FArrays.Clear();
  // The cell states in the arrays are dropped on purpose: every cell is set to zero below, and a
  // later write-back must not undo that.
  FCellsBehind = false;
  Active.clear();
  FPending.clear();
  for (TUSWElementFV* cell : *this) cell->SetU(TU2D{});
}

void TListUSWElementFV::StreamData(TModeRW Action, const TFileVerify& FileVerify, TStream& Stream) {
  // Older files hold no edge data, so nothing may be read for them. The cell states are not part
  // of this stream.
  if (FileVerify.Version >= ListUSWFV::EdgeDataVersion) Edges.StreamData(Action, FileVerify, Stream);
}

// ---------------------------------------------------------------------------
// TListUSWNodeFV

TListUSWNodeFV::TListUSWNodeFV(bool AOwnsObjects)
    : TIObjectList<TUSWNodeFV>(AOwnsObjects), DataFormat(std::make_unique<TGeneralDoubleFormat>(true)) {}

TListUSWNodeFV::~TListUSWNodeFV() = default;

TListNode3D* TListUSWNodeFV::SurfaceNodes() const { return FSurface ? FSurface->GetNodes() : nullptr; }

// Without a run the nodes hold the only states and there is nothing to fetch.
void TListUSWNodeFV::FetchStates() const {
  if (FRun) FRun->WriteBackNodes();
}

// The next Run reloads the states of the nodes as a whole, not just the edited one. FetchStates
// must therefore come before an edit: otherwise the reload would replace the other nodes' newer
// states by old ones, and a later write-back could overwrite the edit.
void TListUSWNodeFV::StatesChanged() {
  if (FRun) FRun->FNodesChanged = true;
}

void TListUSWNodeFV::SetSurface(ISurface3DPtr Value) {
  FSurface = std::move(Value);
  const TListNode3D* nodes = SurfaceNodes();
  // The nodes are made anew, so the states of the former surface are gone.
  UNodeCreate(nodes ? nodes->Count() : 0);
}

void TListUSWNodeFV::SetValueIndex(int Value) {
  FValueIndex = Value;
  SetInitialDepth(Value);
}

void TListUSWNodeFV::UNodeCreate(int Count) {
  // The active list points at the nodes that Clear removes, so it is emptied first.
  Active.clear();
  Clear();
  if (!SurfaceNodes()) return;
  for (int i = 0; i < Count; ++i) TObjectList<TUSWNodeFV>::Add(new TUSWNodeFV(i));
}

// Fits the list to the surface by adding or removing nodes at its end; the nodes that stay keep
// their states. Without a surface the list is left as it is.
void TListUSWNodeFV::Validate() {
  const TListNode3D* nodes = SurfaceNodes();
  if (!nodes) return;
  while (Count() < nodes->Count()) Add();
  while (Count() > nodes->Count()) TObjectList<TUSWNodeFV>::Delete(Count() - 1);
}

void TListUSWNodeFV::AddActive(TUSWNodeFV& Node) {
  // The flag keeps a node from being listed twice.
  if (Node.Active) return;
  Active.push_back(&Node);
  Node.Active = true;
}

void TListUSWNodeFV::Initialise(const TListUSWElementFV& UElement, const ISurface3D& Surface) {
  Active.clear();
  const TListNode3D* nodes = Surface.GetNodes();
  const int count = nodes ? nodes->Count() : 0;
  // Nodes are matched to the surface by position, so the counts have to agree.
  if (count != Count())
    throw EVesk(QStringLiteral("The flow model has %1 nodes but its surface %2.").arg(Count()).arg(count));
  for (int k = 0; k < count; ++k) {
    TUSWNodeFV& node = *Items(k);
    // AddActive of the cell list uses this index for the node arrays, so it must equal the
    // position here.
    node.Index = k;
    node.Active = false;
    node.Initialise(UElement, *nodes->GetNode(k));
  }
}

void TListUSWNodeFV::SetU() {
  TUSWNodeFV* const* nodes = Active.data();
  FlowParallelForItems(
      nodes, static_cast<int64_t>(Active.size()), [](TUSWNodeFV& Node) { Node.SetU(); },
      [](const TUSWNodeFV& Node) {
        for (const TUSWElementFV* cell : Node.UElement) FlowPrefetch(cell, 32);
      },
      [](const TUSWNodeFV& Node) {
        FlowPrefetch(&Node, sizeof(TUSWNodeFV));
        FlowPrefetch(Node.UElement.data(), 64);
        FlowPrefetch(Node.Weights().data(), 32);
      });
}

void TListUSWNodeFV::SetMaxValues() {
  // The maxima are kept in the node objects and compared with their states, so those must be
  // current.
  FetchStates();
  TUSWNodeFV* const* nodes = Active.data();
  FlowParallelFor(static_cast<int64_t>(Active.size()), [nodes](int64_t i) { nodes[i]->SetMaxValues(); });
}

void TListUSWNodeFV::SetActiveElevations() {
  TListNode3D* surfaceNodes = SurfaceNodes();
  if (!surfaceNodes) return;
  FetchStates();
  TUSWNodeFV* const* nodes = Active.data();
  const int surfaceCount = surfaceNodes->Count();
  FlowParallelFor(static_cast<int64_t>(Active.size()), [nodes, surfaceNodes, surfaceCount](int64_t i) {
    const TUSWNodeFV& node = *nodes[i];
    if (node.Index < 0 || node.Index >= surfaceCount) return;
    // A negative or NaN depth fails the comparison and counts as 0, which puts the surface at the
    // bed. A bed at 102.5 with 0.3 of water gives 102.8.
    const double depth = node.h() > 0 ? node.h() : 0.0;
    surfaceNodes->GetNode(node.Index)->CoOrd.z = static_cast<float>(node.Elev + depth);
  });
}

void TListUSWNodeFV::SetDepthBase() {
  FetchStates();
  for (TUSWNodeFV* node : *this) node->H0 = node->h();
}

void TListUSWNodeFV::InitialiseResults() {
  // Fetched first so that no write-back is left over that could overwrite the fresh nodes later.
  FetchStates();
  StatesChanged();
  FlowParallelFor(Count(), [this](int64_t i) { Items(static_cast<int>(i))->InitialiseResults(); });
}

void TListUSWNodeFV::Finalise() {
  for (TUSWNodeFV* node : *this) node->Active = false;
  Active.clear();
}

void TListUSWNodeFV::Reset() {
  FetchStates();
  StatesChanged();
  Active.clear();
  for (TUSWNodeFV* node : *this) node->SetU(TU2D{});
}

void TListUSWNodeFV::SetElev(const TListNode3D& Nodes) {
  // The lists may differ in length while a model is being read; only the nodes both have are set.
  const int count = std::min(Count(), Nodes.Count());
  for (int k = 0; k < count; ++k) Items(k)->SetElev(*Nodes.GetNode(k));
}

void TListUSWNodeFV::SetInitialCondition(const TInitialCondition& IC) {
  TListNode3D* nodes = SurfaceNodes();
  if (!nodes) return;
  // The entries first follow the surface's nodes, so that every node the
  // condition meets has one.
  FetchStates();
  StatesChanged();
  Validate();
  // A negative depth stands for a condition without a depth, and the surface's value column is
  // then left alone.
  const bool depthGiven = IC.HUV.h >= 0;
  for (int k = 0; k < nodes->Count(); ++k) {
    TNode3D& surfaceNode = *nodes->GetNode(k);
    if (!surfaceNode.HasMarkedCondition(IC.MC)) continue;
    Items(k)->SetHUV(IC.HUV);
    // The column holds the elevation less the depth: 105 with a depth of 2 stores 103, from which
    // SetInitialDepth gets 105 - 103 = 2 back.
    if (depthGiven && FValueIndex >= 0)
      surfaceNode.SetValue(FValueIndex, static_cast<float>(surfaceNode.CoOrd.z - IC.HUV.h));
  }
}

void TListUSWNodeFV::SetInitialDepth(int AValueIndex) {
  FetchStates();
  StatesChanged();
  // Gives the list as many nodes as the surface, so that the loop below can use k for both.
  Validate();
  if (AValueIndex < 0) return;
  const TListNode3D* nodes = SurfaceNodes();
  if (!nodes) return;
  for (int k = 0; k < Count(); ++k) {
    const TNode3D& surfaceNode = *nodes->GetNode(k);
    const float value = surfaceNode.GetValue(AValueIndex);
    TUSWNodeFV& node = *Items(k);
    // NaN marks a surface node without a value, which starts dry and at rest.
    if (std::isnan(value))
      node.SetU(TU2D{});
    else
      node.Seth(static_cast<float>(surfaceNode.CoOrd.z - value));
  }
}

float TListUSWNodeFV::MaxFlowDepth() const {
  FetchStates();
  float largest = 0;
  for (const TUSWNodeFV* node : *this) largest = std::max(largest, node->h());
  return largest;
}

float TListUSWNodeFV::MaxFlux() const {
  FetchStates();
  float largest = 0;
  // The squares are compared and a single root is taken at the end.
  for (const TUSWNodeFV* node : *this)
    if (node->Wet()) largest = std::max(largest, node->SqrFlux());
  return static_cast<float>(std::sqrt(static_cast<double>(largest)));
}

float TListUSWNodeFV::AveVelocity() const {
  FetchStates();
  double flux = 0, depth = 0;
  for (const TUSWNodeFV* node : *this)
    if (node->Wet()) {
      // Weighted by depth: 2 m at 1 m/s and 1 m at 4 m/s give (2 + 4) / 3 = 2 m/s. With next to no
      // water in total the answer is 0 instead of a division by almost nothing.
      flux += static_cast<double>(node->V()) * node->h();
      depth += node->h();
    }
  return std::fabs(depth) <= 1e-4 ? 0.0f : static_cast<float>(flux / depth);
}

void TListUSWNodeFV::StreamData(TModeRW Action, const TListNode3D& Nodes, const TFileVerify& FileVerify,
                                TStream& Stream) {
  if (Action != rwRead && Action != rwWrite) return;
  // When reading, this also settles a write-back still due, which would otherwise land on the
  // nodes about to be read.
  FetchStates();
  if (Action == rwRead) {
    StatesChanged();
    if (FileVerify.Version < ListUSWFV::NodeDataVersion) {
      UNodeCreate(Nodes.Count());
    } else {
      const auto count = Stream.ReadAs<int32_t>();
      // The count comes from the file, so it is checked against the least size of a node before
      // any node is created.
      CheckStoredCount(Stream, count, ListUSWFV::MinStoredNodeSize, QStringLiteral("flow node"));
      // The stored nodes are kept whether or not a surface is set yet;
      // Validate then fits them to the surface's nodes.
      Active.clear();
      Clear();
      for (int i = 0; i < count; ++i) TObjectList<TUSWNodeFV>::Add(new TUSWNodeFV(i));
      for (int i = 0; i < count; ++i) {
        TUSWNodeFV& node = *Items(i);
        node.StreamData(rwRead, Stream);
        ListUSWFV::CheckStoredNode(node, QStringLiteral("The flow model data is damaged: flow node %1").arg(i + 1));
      }
      Validate();
    }
  } else if (FileVerify.Version >= ListUSWFV::NodeDataVersion) {
    // The count written is that of the surface's nodes, if there is a surface.
    Validate();
    Stream.WriteValue(static_cast<int32_t>(Count()));
    for (TUSWNodeFV* node : *this) node->StreamData(rwWrite, Stream);
  }
  // The bed elevations come from the given nodes after reading as well as after writing, whatever
  // the file version.
  SetElev(Nodes);
}

void TListUSWNodeFV::WriteResults(const TFileVerify& FileVerify, TStream& Stream) {
  FetchStates();
  const int64_t start = Stream.Position();
  // A placeholder: the number of wet nodes is known only after the loop. With nodes 1 and 3 wet,
  // the two entries follow it and the 0 is then replaced by 2.
  Stream.WriteValue(int32_t{0});
  int32_t count = 0;
  for (int k = 0; k < Count(); ++k) {
    TUSWNodeFV& node = *Items(k);
    if (!(node.h() > 0)) continue;
    Stream.WriteValue(static_cast<int32_t>(k));
    node.WriteResults(FileVerify, Stream);
    ++count;
  }
  const int64_t end = Stream.Position();
  Stream.SetPosition(start);
  Stream.WriteValue(count);
  // Back behind the last entry, so that whatever is written next does not overwrite the results.
  Stream.SetPosition(end);
}

// Reads and checks the entries without touching a node, so a damaged result raises before the
// model has changed. ApplyResults does the changing.
TListUSWNodeFV::TStoredResults TListUSWNodeFV::ParseResults(const TFileVerify& FileVerify, TStream& Stream) const {
  const auto count = Stream.ReadAs<int32_t>();
  // Each entry: the position, the state (a Double depth before 1.27), and
  // from 1.27 the two maxima with their times.
  const bool maxima = FileVerify.Version >= ListUSWFV::EdgeDataVersion;
  const bool wideDepth = FileVerifier->Version < ListUSWFV::EdgeDataVersion;
  const int64_t entrySize = 4 + (wideDepth ? 16 : 12) + (maxima ? 2 * (4 + (wideDepth ? 16 : 12)) : 0);
  CheckStoredCount(Stream, count, entrySize, QStringLiteral("flow node result"));
  TStoredResults results;
  results.reserve(static_cast<size_t>(count));
  // Marks the nodes already named, so a second entry for one is found without a search.
  std::vector<uint8_t> given(static_cast<size_t>(Count()), 0);
  for (int32_t i = 0; i < count; ++i) {
    const auto k = Stream.ReadAs<int32_t>();
    if (k < 0 || k >= Count())
      throw EReadError(QStringLiteral("The data is corrupt: a result names flow node %1 of %2.").arg(k).arg(Count()));
    if (given[static_cast<size_t>(k)])
      throw EReadError(QStringLiteral("The flow result is damaged: it gives flow node %1 twice.").arg(k + 1));
    given[static_cast<size_t>(k)] = 1;
    TUSWNode node;
    node.ReadResults(FileVerify, Stream);
    const QString entry = QStringLiteral("The flow result is damaged: its flow node %1").arg(k + 1);
    // Only wet nodes are stored.
    if (!(node.h() > 0))
      throw EReadError(QStringLiteral("%1 has a depth of %2 m; a stored result holds wet nodes only.")
                           .arg(entry)
                           .arg(static_cast<double>(node.h())));
    // The test for a wet node lets an infinite or absurdly large depth through; this one refuses
    // it and also checks the discharges and maxima.
    ListUSWFV::CheckStoredNode(node, entry);
    results.push_back({k, node.U(), node.MaxDepth, node.MaxVel});
  }
  return results;
}

void TListUSWNodeFV::ApplyResults(const TStoredResults& Results) {
  // Comes first because dry nodes are not stored: a node without an entry keeps what this call
  // gives it.
  InitialiseResults();
  for (const TStoredResult& result : Results) {
    // The position was checked against this list by ParseResults, so the list must not shrink
    // between the two calls.
    TUSWNodeFV& node = *Items(result.Node);
    node.Seth(result.U.h);
    node.Setuh(result.U.uh);
    node.Setvh(result.U.vh);
    node.MaxDepth = result.MaxDepth;
    node.MaxVel = result.MaxVel;
  }
}

void TListUSWNodeFV::ReadResults(const TFileVerify& FileVerify, TStream& Stream) {
  // The parse is complete before the first node is changed.
  ApplyResults(ParseResults(FileVerify, Stream));
}

// --- The grid extension

void TListUSWNodeFV::Add() { TObjectList<TUSWNodeFV>::Add(new TUSWNodeFV(Count())); }

bool TListUSWNodeFV::Insert(int Index) {
  if (Index < 0 || Index > Count()) return false;
  TObjectList<TUSWNodeFV>::Insert(Index, new TUSWNodeFV(Index));
  // The nodes behind the new one have moved up by one, and their indices follow.
  for (int k = Index + 1; k < Count(); ++k) Items(k)->Index = k;
  return true;
}

void TListUSWNodeFV::Delete(int64_t Index) {
  if (Index < 0 || Index >= Count()) return;
  TUSWNodeFV* node = Items(static_cast<int>(Index));
  // The active list must let go of the node before the node is removed.
  Active.erase(std::remove(Active.begin(), Active.end(), node), Active.end());
  TObjectList<TUSWNodeFV>::Delete(static_cast<int>(Index));
}

void TListUSWNodeFV::Move(int64_t CurIndex, int64_t NewIndex) {
  if (CurIndex < 0 || CurIndex >= Count() || NewIndex < 0 || NewIndex >= Count() || CurIndex == NewIndex) return;
  TUSWNodeFV* node = Extract(static_cast<int>(CurIndex));
  TObjectList<TUSWNodeFV>::Insert(static_cast<int>(NewIndex), node);
}

void TListUSWNodeFV::SetItemIndex(int Index, int ItemIndex) {
  if (Index >= 0 && Index < Count()) Items(Index)->Index = ItemIndex;
}

void TListUSWNodeFV::SortIndex() {
  std::vector<TUSWNodeFV*> nodes;
  while (Count() > 0) nodes.push_back(Extract(Count() - 1));
  // The nodes were taken from the end, which avoids moving the rest each time; reversing restores
  // their order, so that the stable sort keeps nodes with equal indices as they stood.
  std::reverse(nodes.begin(), nodes.end());
  std::stable_sort(nodes.begin(), nodes.end(), [](const TUSWNodeFV* a, const TUSWNodeFV* b) { return a->Index < b->Index; });
  for (TUSWNodeFV* node : nodes) TObjectList<TUSWNodeFV>::Add(node);
}

void TListUSWNodeFV::RemoveAll(const TIndexValid&) {
  Active.clear();
  Clear();
}

QStringList TListUSWNodeFV::DataHeadings() const { return ListUSWFV::Headings(); }

QString TListUSWNodeFV::GetDataHeading(int Index) const {
  // An index outside the columns gives an empty heading.
  return Index >= 0 && Index < FieldCount() ? ListUSWFV::Headings()[Index] : QString();
}

QString TListUSWNodeFV::DataToString(int RecordNumber, int DataIndex) {
  // Records count from 1, so record 1 is the node at position 0.
  if (RecordNumber < 1 || RecordNumber > Count()) return QString();
  FetchStates();
  const TUSWNodeFV& node = *Items(RecordNumber - 1);
  double value;
  switch (DataIndex) {
    case 0: value = node.h(); break;
    case 1: value = node.Vx(); break;
    case 2: value = node.Vy(); break;
    case 3: value = node.V(); break;
    case 4: value = node.Flux(); break;
    case 5: value = node.FroudeNo(); break;
    case 6: value = node.MaxDepth.U.h; break;
    case 7: value = TUSWNode::RecordedSpeed(node.MaxVel.U); break;
    default: return QString();
  }
  return DataFormat->GetString(value);
}

QString TListUSWNodeFV::DataString(int Index) {
  QString row;
  // Each value is preceded by a tab, the first one included; the record number is one more than
  // the position.
  for (int column = 0; column < FieldCount(); ++column) row += QLatin1Char('\t') + DataToString(Index + 1, column);
  return row;
}

void TListUSWNodeFV::StringToData(int RecordNumber, int DataIndex, const QString& Text) {
  if (RecordNumber < 1 || RecordNumber > Count()) return;
  const int e = RecordNumber - 1;
  FetchStates();
  StatesChanged();
  TUSWNodeFV& node = *Items(e);
  switch (DataIndex) {
    case 0: {
      const double typed = DataFormat->GetValue(Text);
      // A negative or NaN entry becomes 0.
      const float a = typed > 0 ? static_cast<float>(typed) : 0.0f;
      if (node.h() > 0 && a != 0) {
        // Scaling the discharges with the depth keeps the velocity: at 2 m and 4 m²/s, a typed
        // depth of 1 gives the ratio 0.5 and 2 m²/s, still 2 m/s. This needs the old depth, so
        // Seth comes after it.
        const double ratio = static_cast<double>(a) / node.h();
        node.Setuh(static_cast<float>(node.uh() * ratio));
        node.Setvh(static_cast<float>(node.vh() * ratio));
      } else {
        // A node that was dry has no velocity to keep, and one that becomes dry must not carry a
        // discharge.
        node.Setuh(0);
        node.Setvh(0);
      }
      node.Seth(a);
      TListNode3D* nodes = SurfaceNodes();
      if (FValueIndex >= 0 && nodes && e < nodes->Count()) {
        TNode3D& surfaceNode = *nodes->GetNode(e);
        // Keeps the value column in step with the typed depth, in the form SetInitialDepth reads.
        surfaceNode.SetValue(FValueIndex, static_cast<float>(surfaceNode.CoOrd.z - a));
      }
      break;
    }
    // The user types a velocity but the node stores a discharge, so it is multiplied by the depth;
    // on a node of depth 0 a finite velocity gives 0.
    case 1: node.Setuh(static_cast<float>(DataFormat->GetValue(Text) * node.h())); break;
    case 2: node.Setvh(static_cast<float>(DataFormat->GetValue(Text) * node.h())); break;
    // The remaining columns are derived or recorded values and cannot be typed in.
    default: break;
  }
}
