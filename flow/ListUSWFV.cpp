#include "flow/ListUSWFV.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "core/Exceptions.h"
#include "core/FileVerify.h"
#include "core/Stream.h"
#include "core/StreamData.h"
#include "flow/FlowParallel.h"
#include "geometry/ListNode3D.h"
#include "surface/ListElementSurface.h"

namespace ListUSWFV {

const TFileVersion NodeDataVersion = TFileVersion::Create(1, 26);
const TFileVersion EdgeDataVersion = TFileVersion::Create(1, 27);
// The time step of a model in which no cell has a limit.
constexpr float NoLimitTimeDelta = 1e-5f;
// The least a stored node takes: its state with a Single depth.
constexpr int64_t MinStoredNodeSize = 12;
// The least a node of a result record takes: its position and state.
constexpr int64_t MinStoredResultSize = 4 + 12;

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

TListUSWElementFV::TListUSWElementFV(bool, TListUSWNodeFV* AUNode) : TObjectList<TUSWElementFV>(false), UNode(AUNode) {}

TListUSWElementFV::~TListUSWElementFV() {
  // The faces point at the cells: they go first.
  Edges.Finalise();
  Clear();
  FCells.Clear();
}

namespace ListUSWFV {

// Sorts the items appended behind From into memory order and merges them
// with those before.
template <class T>
void SortAppended(std::vector<T*>& Items, size_t From) {
  if (From >= Items.size()) return;
  const auto middle = Items.begin() + static_cast<std::ptrdiff_t>(From);
  const auto before = [](const T* A, const T* B) { return std::less<const T*>()(A, B); };
  std::sort(middle, Items.end(), before);
  std::inplace_merge(Items.begin(), middle, Items.end(), before);
}

}  // namespace ListUSWFV

void TListUSWElementFV::SortActive(size_t Cells, size_t Faces, size_t Nodes) {
  ListUSWFV::SortAppended(Active, Cells);
  ListUSWFV::SortAppended(Edges.Active, Faces);
  ListUSWFV::SortAppended(UNode->Active, Nodes);
}

void TListUSWElementFV::DataInitialise(IUnsteadyU2DPtr UnsteadyU2D, const TFrictionFunction& Friction,
                                       const TListElementSurface& Elements) {
  DataFinalise();
  const int count = Elements.Count();
  FCells.Reserve(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    const TElementSurface* triangle = Elements.GetElement(k);
    ISf2DPtr law = Friction ? Friction(triangle->Centroid()) : nullptr;
    if (!law) throw EVesk(QStringLiteral("Triangle %1 of the surface has no friction law.").arg(k + 1));
    Add(FCells.New(std::move(law)));
  }
  Unsteady = std::move(UnsteadyU2D);
}

void TListUSWElementFV::InitialiseEdges(const TListUSWNodeFV& UNodes, const ISurface3D& Surface) {
  const TListElementSurface* elements = Surface.GetElements();
  const int count = elements ? elements->Count() : 0;
  if (count != Count())
    throw EVesk(QStringLiteral("The flow model has %1 cells but its surface %2 triangles.").arg(Count()).arg(count));
  // A face per side, each inner side made once: about 1.5 a triangle, at
  // most 3.
  Edges.Reserve(3 * static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) Items(k)->Initialise(UNodes, *this, *elements->GetElement(k));
}

void TListUSWElementFV::AddActive(TUSWElementFV& Cell) {
  if (Cell.Active) return;
  Active.push_back(&Cell);
  Cell.Active = true;
  if (!Cell.Added) FPending.push_back(&Cell);
  for (const TUSWElementFV::TEdgeEntry& entry : Cell.Edge)
    if (entry.Edge && !entry.Edge->Active) {
      Edges.Active.push_back(entry.Edge);
      entry.Edge->Active = true;
    }
  for (TUSWNode* node : Cell.UNode)
    if (node && !node->Active) UNode->AddActive(*static_cast<TUSWNodeFV*>(node));
}

void TListUSWElementFV::AddActiveEdgeElements(TUSWElementFV& Cell) {
  for (int i = 0; i < Cell.EdgeElementCount; ++i) {
    TUSWElementFV& neighbour = *Cell.UEdgeElements[static_cast<size_t>(i)];
    if (!neighbour.Active) AddActive(neighbour);
  }
}

namespace ListUSWFV {

// A cell adds its neighbours once it is wet or has a boundary on a face.
bool Spreads(const TUSWElementFV& Cell) {
  if (Cell.h() > 0) return true;
  for (const TUSWElementFV::TEdgeEntry& entry : Cell.Edge)
    if (entry.Edge && !entry.Edge->Boundaries.empty()) return true;
  return false;
}

}  // namespace ListUSWFV

void TListUSWElementFV::Initialise() {
  Active.clear();
  FPending.clear();
  const size_t faces = Edges.Active.size(), nodes = UNode->Active.size();
  for (int k = 0; k < Count(); ++k) {
    TUSWElementFV& cell = *Items(k);
    cell.hInit = cell.h();
    cell.Calc = Unsteady ? Unsteady->GetCalc(cell) : nullptr;
    if (!cell.Calc) throw EVesk(QStringLiteral("The flow model has no time integration scheme."));
    if (!cell.Added && ListUSWFV::Spreads(cell)) {
      AddActive(cell);
      AddActiveEdgeElements(cell);
      cell.Added = true;
    }
  }
  SortActive(0, faces, nodes);
  // A run starts from the time step its own start state allows, not from
  // the last step of an earlier run.
  FlowParallelFor(Count(), [this](int64_t k) { Items(static_cast<int>(k))->UpdateSignal(); });
  const float limit = SmallestTimeDelta(Active.size());
  TimeDelta = std::isinf(limit) ? ListUSWFV::NoLimitTimeDelta : limit;
}

double TListUSWElementFV::Volume() const {
  double volume = 0;
  for (const TUSWElementFV* cell : *this) volume += cell->Volume();
  return volume;
}

void TListUSWElementFV::SetHInit() {
  TUSWElementFV* const* cells = Active.data();
  FlowParallelFor(static_cast<int64_t>(Active.size()), [cells](int64_t i) { cells[i]->hInit = cells[i]->h(); });
}

namespace ListUSWFV {

void PrefetchCell(const TUSWElementFV& Cell) { FlowPrefetch(&Cell, sizeof(TUSWElementFV)); }

// What a cell's stage reads besides itself: its faces' gradient integrals
// and fluxes, its neighbours' gradients, its integrator.
void PrefetchFaces(const TUSWElementFV& Cell) {
  for (const TUSWElementFV::TEdgeEntry& e : Cell.Edge)
    if (e.Edge) FlowPrefetch(e.Flux, 16);
}
void PrefetchGradients(const TUSWElementFV& Cell) {
  for (int i = 0; i < Cell.EdgeElementCount; ++i)
    FlowPrefetch(&Cell.UEdgeElements[static_cast<size_t>(i)]->DeltaU(), sizeof(TU2Vector));
}
void PrefetchIntegration(const TUSWElementFV& Cell) {
  PrefetchFaces(Cell);
  FlowPrefetch(Cell.Calc.get(), 64);
}

}  // namespace ListUSWFV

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
  FDrains.assign(static_cast<size_t>(FlowParallelBlocks(count)), 0);
  TUSWElementFV* const* cells = Active.data();
  uint8_t* drains = FDrains.data();
  FlowParallelForBlocks(count, [cells, drains, Iteration, Dt](int64_t Begin, int64_t End, int64_t Block) {
    bool any = false;
    FlowParallelForItems(
        cells + Begin, End - Begin, [&any, Iteration, Dt](TUSWElementFV& Cell) { any |= Cell.SetDrain(Iteration, Dt); },
        ListUSWFV::PrefetchIntegration, ListUSWFV::PrefetchCell);
    drains[Block] = any;
  });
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
  Edges.BoundaryTime = static_cast<float>(Time);
  const int stages = Unsteady ? Unsteady->Stages() : 0;
  for (int i = 0; i < stages; ++i) {
    Edges.SetDeltaU();
    SetDeltaU();
    SetDeltaULim();
    Edges.SetEDotNL();
    // A cell drained within the stage lets out only what it holds.
    if (SetDrain(i, Dt)) Edges.LimitDrain();
    Integrate(i, Dt);
    UNode->SetU();
  }
  SetTimeDelta();
}

float TListUSWElementFV::SmallestTimeDelta(size_t Count) {
  const int64_t count = static_cast<int64_t>(Count);
  FLimits.assign(static_cast<size_t>(FlowParallelBlocks(count)), std::numeric_limits<float>::infinity());
  TUSWElementFV* const* cells = Active.data();
  float* limits = FLimits.data();
  FlowParallelForBlocks(count, [cells, limits](int64_t Begin, int64_t End, int64_t Block) {
    float smallest = std::numeric_limits<float>::infinity();
    FlowParallelForItems(
        cells + Begin, End - Begin,
        [&smallest](TUSWElementFV& Cell) {
          const float limit = static_cast<float>(Cell.SignalTimeDelta());
          if (limit < smallest) smallest = limit;
        },
        [](const TUSWElementFV& Cell) {
          for (int i = 0; i < Cell.EdgeElementCount; ++i) FlowPrefetch(&Cell.UEdgeElements[static_cast<size_t>(i)]->Signal, 4);
        },
        ListUSWFV::PrefetchCell);
    limits[Block] = smallest;
  });
  float smallest = std::numeric_limits<float>::infinity();
  for (float limit : FLimits)
    if (limit < smallest) smallest = limit;
  return smallest;
}

void TListUSWElementFV::SetTimeDelta() {
  TimeDelta = SmallestTimeDelta(Active.size());
  const size_t cells = Active.size(), faces = Edges.Active.size(), nodes = UNode->Active.size();
  // The cells that became active before this pass, in the order they did;
  // those that spread now add their neighbours (appended behind them, so
  // not visited here), the others wait.
  const size_t pending = FPending.size();
  std::vector<TUSWElementFV*> waiting;
  for (size_t i = 0; i < pending; ++i) {
    TUSWElementFV& cell = *FPending[i];
    if (cell.Added) continue;
    if (ListUSWFV::Spreads(cell)) {
      AddActiveEdgeElements(cell);
      cell.Added = true;
    } else {
      waiting.push_back(&cell);
    }
  }
  waiting.insert(waiting.end(), FPending.begin() + static_cast<std::ptrdiff_t>(pending), FPending.end());
  FPending = std::move(waiting);
  SortActive(cells, faces, nodes);
  if (std::isinf(TimeDelta)) TimeDelta = ListUSWFV::NoLimitTimeDelta;
}

float TListUSWElementFV::DeltaMax() const {
  float largest = 0;
  for (const TUSWElementFV* cell : Active) largest = std::max(largest, cell->hDelta());
  return largest;
}

void TListUSWElementFV::Finalise() {
  Active.clear();
  FPending.clear();
  Edges.Finalise();
  FlowParallelFor(Count(), [this](int64_t i) { Items(static_cast<int>(i))->Finalise(); });
}

void TListUSWElementFV::DataFinalise() {
  Active.clear();
  FPending.clear();
  Edges.Finalise();
  Clear();
  FCells.Clear();
  Unsteady = nullptr;
}

void TListUSWElementFV::Reset() {
  Active.clear();
  FPending.clear();
  for (TUSWElementFV* cell : *this) cell->SetU(TU2D{});
}

void TListUSWElementFV::StreamData(TModeRW Action, const TFileVerify& FileVerify, TStream& Stream) {
  if (FileVerify.Version >= ListUSWFV::EdgeDataVersion) Edges.StreamData(Action, FileVerify, Stream);
}

// ---------------------------------------------------------------------------
// TListUSWNodeFV

TListUSWNodeFV::TListUSWNodeFV(bool AOwnsObjects)
    : TIObjectList<TUSWNodeFV>(AOwnsObjects), DataFormat(std::make_unique<TGeneralDoubleFormat>(true)) {}

TListUSWNodeFV::~TListUSWNodeFV() = default;

TListNode3D* TListUSWNodeFV::SurfaceNodes() const { return FSurface ? FSurface->GetNodes() : nullptr; }

void TListUSWNodeFV::SetSurface(ISurface3DPtr Value) {
  FSurface = std::move(Value);
  const TListNode3D* nodes = SurfaceNodes();
  UNodeCreate(nodes ? nodes->Count() : 0);
}

void TListUSWNodeFV::SetValueIndex(int Value) {
  FValueIndex = Value;
  SetInitialDepth(Value);
}

void TListUSWNodeFV::UNodeCreate(int Count) {
  Active.clear();
  Clear();
  if (!SurfaceNodes()) return;
  for (int i = 0; i < Count; ++i) TObjectList<TUSWNodeFV>::Add(new TUSWNodeFV(i));
}

void TListUSWNodeFV::Validate() {
  const TListNode3D* nodes = SurfaceNodes();
  if (!nodes) return;
  while (Count() < nodes->Count()) Add();
  while (Count() > nodes->Count()) TObjectList<TUSWNodeFV>::Delete(Count() - 1);
}

void TListUSWNodeFV::AddActive(TUSWNodeFV& Node) {
  if (Node.Active) return;
  Active.push_back(&Node);
  Node.Active = true;
}

void TListUSWNodeFV::Initialise(const TListUSWElementFV& UElement, const ISurface3D& Surface) {
  Active.clear();
  const TListNode3D* nodes = Surface.GetNodes();
  const int count = nodes ? nodes->Count() : 0;
  if (count != Count())
    throw EVesk(QStringLiteral("The flow model has %1 nodes but its surface %2.").arg(Count()).arg(count));
  for (int k = 0; k < count; ++k) {
    TUSWNodeFV& node = *Items(k);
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
  TUSWNodeFV* const* nodes = Active.data();
  FlowParallelFor(static_cast<int64_t>(Active.size()), [nodes](int64_t i) { nodes[i]->SetMaxValues(); });
}

void TListUSWNodeFV::SetActiveElevations() {
  TListNode3D* surfaceNodes = SurfaceNodes();
  if (!surfaceNodes) return;
  TUSWNodeFV* const* nodes = Active.data();
  const int surfaceCount = surfaceNodes->Count();
  FlowParallelFor(static_cast<int64_t>(Active.size()), [nodes, surfaceNodes, surfaceCount](int64_t i) {
    const TUSWNodeFV& node = *nodes[i];
    if (node.Index < 0 || node.Index >= surfaceCount) return;
    const double depth = node.h() > 0 ? node.h() : 0.0;
    surfaceNodes->GetNode(node.Index)->CoOrd.z = static_cast<float>(node.Elev + depth);
  });
}

void TListUSWNodeFV::InitialiseResults() {
  FlowParallelFor(Count(), [this](int64_t i) { Items(static_cast<int>(i))->InitialiseResults(); });
}

void TListUSWNodeFV::Finalise() {
  for (TUSWNodeFV* node : *this) node->Active = false;
  Active.clear();
}

void TListUSWNodeFV::Reset() {
  Active.clear();
  for (TUSWNodeFV* node : *this) node->SetU(TU2D{});
}

void TListUSWNodeFV::SetElev(const TListNode3D& Nodes) {
  const int count = std::min(Count(), Nodes.Count());
  for (int k = 0; k < count; ++k) Items(k)->SetElev(*Nodes.GetNode(k));
}

void TListUSWNodeFV::SetInitialCondition(const TInitialCondition& IC) {
  TListNode3D* nodes = SurfaceNodes();
  if (!nodes) return;
  // The entries first follow the surface's nodes, so that every node the
  // condition meets has one.
  Validate();
  const bool depthGiven = IC.HUV.h >= 0;
  for (int k = 0; k < nodes->Count(); ++k) {
    TNode3D& surfaceNode = *nodes->GetNode(k);
    if (!surfaceNode.HasMarkedCondition(IC.MC)) continue;
    Items(k)->SetHUV(IC.HUV);
    if (depthGiven && FValueIndex >= 0)
      surfaceNode.SetValue(FValueIndex, static_cast<float>(surfaceNode.CoOrd.z - IC.HUV.h));
  }
}

void TListUSWNodeFV::SetInitialDepth(int AValueIndex) {
  Validate();
  if (AValueIndex < 0) return;
  const TListNode3D* nodes = SurfaceNodes();
  if (!nodes) return;
  for (int k = 0; k < Count(); ++k) {
    const TNode3D& surfaceNode = *nodes->GetNode(k);
    const float value = surfaceNode.GetValue(AValueIndex);
    TUSWNodeFV& node = *Items(k);
    if (std::isnan(value))
      node.SetU(TU2D{});
    else
      node.Seth(static_cast<float>(surfaceNode.CoOrd.z - value));
  }
}

float TListUSWNodeFV::MaxFlowDepth() const {
  float largest = 0;
  for (const TUSWNodeFV* node : *this) largest = std::max(largest, node->h());
  return largest;
}

float TListUSWNodeFV::MaxFlux() const {
  float largest = 0;
  for (const TUSWNodeFV* node : *this)
    if (node->Wet()) largest = std::max(largest, node->SqrFlux());
  return static_cast<float>(std::sqrt(static_cast<double>(largest)));
}

float TListUSWNodeFV::AveVelocity() const {
  double flux = 0, depth = 0;
  for (const TUSWNodeFV* node : *this)
    if (node->Wet()) {
      flux += static_cast<double>(node->V()) * node->h();
      depth += node->h();
    }
  return std::fabs(depth) <= 1e-4 ? 0.0f : static_cast<float>(flux / depth);
}

void TListUSWNodeFV::StreamData(TModeRW Action, const TListNode3D& Nodes, const TFileVerify& FileVerify,
                                TStream& Stream) {
  if (Action != rwRead && Action != rwWrite) return;
  if (Action == rwRead) {
    if (FileVerify.Version < ListUSWFV::NodeDataVersion) {
      UNodeCreate(Nodes.Count());
    } else {
      const auto count = Stream.ReadAs<int32_t>();
      CheckStoredCount(Stream, count, ListUSWFV::MinStoredNodeSize, QStringLiteral("flow node"));
      // The stored nodes are kept whether or not a surface is set yet;
      // Validate then fits them to the surface's nodes.
      Active.clear();
      Clear();
      for (int i = 0; i < count; ++i) TObjectList<TUSWNodeFV>::Add(new TUSWNodeFV(i));
      for (TUSWNodeFV* node : *this) node->StreamData(rwRead, Stream);
      Validate();
    }
  } else if (FileVerify.Version >= ListUSWFV::NodeDataVersion) {
    Validate();
    Stream.WriteValue(static_cast<int32_t>(Count()));
    for (TUSWNodeFV* node : *this) node->StreamData(rwWrite, Stream);
  }
  SetElev(Nodes);
}

void TListUSWNodeFV::WriteResults(const TFileVerify& FileVerify, TStream& Stream) {
  const int64_t start = Stream.Position();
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
  Stream.SetPosition(end);
}

void TListUSWNodeFV::ReadResults(const TFileVerify& FileVerify, TStream& Stream) {
  InitialiseResults();
  const auto count = Stream.ReadAs<int32_t>();
  CheckStoredCount(Stream, count, ListUSWFV::MinStoredResultSize, QStringLiteral("flow node result"));
  for (int32_t i = 0; i < count; ++i) {
    const auto k = Stream.ReadAs<int32_t>();
    if (k < 0 || k >= Count())
      throw EReadError(QStringLiteral("The data is corrupt: a result names flow node %1 of %2.").arg(k).arg(Count()));
    Items(k)->ReadResults(FileVerify, Stream);
  }
}

// --- The grid extension

void TListUSWNodeFV::Add() { TObjectList<TUSWNodeFV>::Add(new TUSWNodeFV(Count())); }

bool TListUSWNodeFV::Insert(int Index) {
  if (Index < 0 || Index > Count()) return false;
  TObjectList<TUSWNodeFV>::Insert(Index, new TUSWNodeFV(Index));
  for (int k = Index + 1; k < Count(); ++k) Items(k)->Index = k;
  return true;
}

void TListUSWNodeFV::Delete(int64_t Index) {
  if (Index < 0 || Index >= Count()) return;
  TUSWNodeFV* node = Items(static_cast<int>(Index));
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
  return Index >= 0 && Index < FieldCount() ? ListUSWFV::Headings()[Index] : QString();
}

QString TListUSWNodeFV::DataToString(int RecordNumber, int DataIndex) {
  if (RecordNumber < 1 || RecordNumber > Count()) return QString();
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
  for (int column = 0; column < FieldCount(); ++column) row += QLatin1Char('\t') + DataToString(Index + 1, column);
  return row;
}

void TListUSWNodeFV::StringToData(int RecordNumber, int DataIndex, const QString& Text) {
  if (RecordNumber < 1 || RecordNumber > Count()) return;
  const int e = RecordNumber - 1;
  TUSWNodeFV& node = *Items(e);
  switch (DataIndex) {
    case 0: {
      const double typed = DataFormat->GetValue(Text);
      const float a = typed > 0 ? static_cast<float>(typed) : 0.0f;
      if (node.h() > 0 && a != 0) {
        const double ratio = static_cast<double>(a) / node.h();
        node.Setuh(static_cast<float>(node.uh() * ratio));
        node.Setvh(static_cast<float>(node.vh() * ratio));
      } else {
        node.Setuh(0);
        node.Setvh(0);
      }
      node.Seth(a);
      TListNode3D* nodes = SurfaceNodes();
      if (FValueIndex >= 0 && nodes && e < nodes->Count()) {
        TNode3D& surfaceNode = *nodes->GetNode(e);
        surfaceNode.SetValue(FValueIndex, static_cast<float>(surfaceNode.CoOrd.z - a));
      }
      break;
    }
    case 1: node.Setuh(static_cast<float>(DataFormat->GetValue(Text) * node.h())); break;
    case 2: node.Setvh(static_cast<float>(DataFormat->GetValue(Text) * node.h())); break;
    default: break;
  }
}
