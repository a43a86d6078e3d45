#include "surface/ElementSurface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "core/Exceptions.h"
#include "geometry/Edge.h"
#include "surface/ListEdge2D.h"
#include "surface/ListSurfaceElement.h"

// --- TElementMarks -----------------------------------------------------------------

// A TIN of 10^7 nodes has 2 x 10^7 triangles: each byte here is 20 MB.
// The node list is held by number in the slots' tail, and the area
// contract is reached through AsBoundary rather than carried by each
// triangle, and the processing status is a number in the status table
// beside the packed marks, and the paint options come from the owning
// list: 128 bytes.
static_assert(sizeof(TElementSurface) <= 80, "the triangle object grew");

namespace {

// The bits of triangles holding more marks than fit in place: few ever do
// (a run uses nine), so one table for all, under one lock.
struct TElementMarksTable {
  std::mutex Lock;
  std::unordered_map<const TElementMarks*, std::unique_ptr<uint8_t[]>> Bits;
};

// Never destroyed: triangles freed at exit may still ask for it.
TElementMarksTable& MarksTable() {
  static auto* const table = new TElementMarksTable;
  return *table;
}

std::size_t MarkBytes(std::size_t Count) { return (Count + 7) / 8; }

}  // namespace

uint8_t* TElementMarks::Heap() const {
  TElementMarksTable& table = MarksTable();
  const std::lock_guard lock(table.Lock);
  return table.Bits.at(this).get();
}

void TElementMarks::FreeHeap() {
  if (!InTable()) return;
  TElementMarksTable& table = MarksTable();
  const std::lock_guard lock(table.Lock);
  table.Bits.erase(this);
}

void TElementMarks::assign(std::size_t Count, uint8_t Value) {
  if (Count > MaxMarks) throw EVesk(QStringLiteral("A triangle holds at most %1 marks.").arg(MaxMarks));
  std::unique_ptr<uint8_t[]> heap;
  if (Count > InlineMarks) heap = std::make_unique<uint8_t[]>(MarkBytes(Count));
  clear();
  uint8_t* bits = FBits;
  if (heap) {
    bits = heap.get();
    {
      TElementMarksTable& table = MarksTable();
      const std::lock_guard lock(table.Lock);
      table.Bits[this] = std::move(heap);
    }
    const auto count = static_cast<uint16_t>(Count);
    std::memcpy(FBits, &count, sizeof count);
    FState = static_cast<uint8_t>((FState & OwnerMask) | InTableCount);
  } else {
    FState = static_cast<uint8_t>((FState & OwnerMask) | Count);
  }
  // Whole bytes: the bits past the last mark are never read.
  std::fill(bits, bits + MarkBytes(Count), Value ? uint8_t(0xFF) : uint8_t(0));
}

bool operator==(const TElementMarks& A, const std::vector<uint8_t>& B) {
  if (A.size() != B.size()) return false;
  const uint8_t* bits = A.Bits();
  for (std::size_t i = 0; i < B.size(); ++i)
    if (TElementMarks::Bit(bits, i) != (B[i] != 0)) return false;
  return true;
}

// --- Node links

TElementSurface::~TElementSurface() {
  if (Detached()) std::fill(FNodes.begin(), FNodes.end(), nullptr);
}

void TElementSurface::AddToNodes() {
  for (TNode3D* node : FNodes)
    if (node) node->AddElement(this);
  SetDetached(false);
}

void TElementSurface::RemoveFromNodes() {
  for (TNode3D* node : FNodes)
    if (node) node->RemoveElement(this);
  SetDetached(true);
}

void TElementSurface::SetNode(int Index, TNode3D* Node) {
  TElement2D::SetNode(Index, Node);
  if (Node) SetDetached(false);
}

void TElementSurface::ClearNodes() {
  RemoveFromNodes();
  std::fill(FNodes.begin(), FNodes.end(), nullptr);
}

void TElementSurface::SetNodes(TNode3D* Node1, TNode3D* Node2, TNode3D* Node3) {
  TNode3D* const nodes[3] = {Node1, Node2, Node3};
  if (FNodes.size() < 3) SetNodeCount(3);
  for (std::size_t k = 0; k < 3; ++k) {
    nodes[k]->AddElement(this);
    FNodes[k] = nodes[k];
  }
  SetDetached(false);
}

void TElementSurface::SetNodesTriangulate(std::span<TNode3D* const> ANodes) {
  FNodes.assign(ANodes.begin(), ANodes.begin() + 3);
  AddToNodes();
}

void TElementSurface::SetNodeCount(int Value) {
  if (Value == FNodeCount) return;
  FNodes.resize(static_cast<std::size_t>(Value), nullptr);
  FNodeCount = Value;
}

void TElementSurface::Invalidate() {
  RemoveFromNodes();
  std::fill(FNodes.begin(), FNodes.end(), nullptr);
}

void TElementSurface::SetOrientation() {
  if (Orientation() == eoClockwise) std::swap(FNodes[1], FNodes[2]);
}

bool TElementSurface::HasNodes(std::span<TNode3D* const> Nodes) const {
  return std::all_of(Nodes.begin(), Nodes.end(), [this](const TNode3D* n) { return HasNode(n); });
}

bool TElementSurface::HasEdge(const TTwoDEdge& Edge) const {
  return HasNode(Edge.GetNode(0)) && HasNode(Edge.GetNode(1));
}

std::vector<TNodeSurface*> TElementSurface::EdgeNodes(int Index) const {
  if (Index < 0 || Index > 2) return {};
  return {GetNodeSurface(Index), GetNodeSurface(NextNodeIndex(Index))};
}

// --- Neighbours

TElementSurface* TElementSurface::EdgeNodesElement(std::span<TNode3D* const> EdgeNodes) const {
  return static_cast<TElementSurface*>(ConnectedEdgeElement(EdgeNodes[0], EdgeNodes[1]));
}

TElementSurface* TElementSurface::EdgeElement(int Index) const {
  if (Index < 0 || Index > 2) return nullptr;
  return static_cast<TElementSurface*>(ConnectedEdgeElement(Node(Index), Node(NextNodeIndex(Index))));
}

std::vector<TElementSurface*> TElementSurface::EdgeElements(int Index) {
  std::vector<TElementSurface*> result{this};
  if (TElementSurface* neighbour = EdgeElement(Index)) result.push_back(neighbour);
  return result;
}

std::vector<TElementSurface*> TElementSurface::BoundaryElements() const {
  std::vector<TElementSurface*> result;
  for (int i = 0; i < 3; ++i)
    if (TElementSurface* neighbour = EdgeElement(i)) result.push_back(neighbour);
  return result;
}

std::vector<TElementSurface*> TElementSurface::ConnectedElements() {
  std::vector<TElementSurface*> result{this};
  for (const TNode3D* node : FNodes)
    for (TNodeContainer* container : node->Elements) {
      auto* element = static_cast<TElementSurface*>(container);
      if (std::find(result.begin(), result.end(), element) == result.end()) result.push_back(element);
    }
  return result;
}

std::vector<TElementSurface*> TElementSurface::ConnectedElementsSpanRay(const TCoOrd& StartCoOrd,
                                                                        const TCoOrd& EndCoOrd) const {
  std::vector<TElementSurface*> result;
  for (TElement2D* element : TElement2D::ConnectedElementsSpanRay(StartCoOrd, EndCoOrd))
    result.push_back(static_cast<TElementSurface*>(element));
  return result;
}

// --- Geometry tests

bool TElementSurface::OnSide(TWhichSide Side, const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd) const {
  for (const TNode3D* node : FNodes) {
    const TWhichSide side = node->CoOrd.WhichSide(StartCoOrd, EndCoOrd, 1e-5);
    if (side != Side && side != wsOn) return false;
  }
  return true;
}

bool TElementSurface::BehindRadialFront(const TCoOrd& Origin, const TCoOrd& CoOrd) const {
  const float toPoint = Origin.Dist2DSqr(CoOrd);
  const TCircle circle = CircumCircle;
  const float toCentre = Origin.Dist2DSqr(circle.P());
  const double r = circle.R();
  return toPoint - toCentre > 1.05 * r * r;
}

namespace ElementSurfaceKinds {
inline bool IsCrest(const TNode3D* Node) { return dynamic_cast<const TNodeCrest*>(Node) != nullptr; }
inline bool IsToe(const TNode3D* Node) { return dynamic_cast<const TNodeToe*>(Node) != nullptr; }
}  // namespace ElementSurfaceKinds

bool TElementSurface::CrestNodes() const {
  return std::all_of(FNodes.begin(), FNodes.end(), ElementSurfaceKinds::IsCrest);
}
bool TElementSurface::HasCrestNode() const {
  return std::any_of(FNodes.begin(), FNodes.end(), ElementSurfaceKinds::IsCrest);
}
bool TElementSurface::HasToeNode() const { return std::any_of(FNodes.begin(), FNodes.end(), ElementSurfaceKinds::IsToe); }
bool TElementSurface::IsToeElement() const {
  return std::all_of(FNodes.begin(), FNodes.end(), ElementSurfaceKinds::IsToe);
}

// --- Deposition fill

bool TElementSurface::AssignDepositionVolume(const std::array<TCoOrd, 3>& Now, const std::array<TCoOrd, 3>& Before,
                                             std::vector<TFillResult>& FillArray) {
  for (TFillResult& band : FillArray) {
    const bool inside = std::all_of(Now.begin(), Now.end(), [&band](const TCoOrd& c) {
      return band.MinElevation <= c.z && c.z <= band.MaxElevation;
    });
    if (!inside) continue;
    std::array<TCoOrd, 3> delta = Now;
    for (int k = 0; k < 3; ++k) delta[k].z = Now[k].z - Before[k].z;
    const TTriangle rise(delta[0], delta[1], delta[2]);
    // A triangle that did not rise adds nothing (AssignFill's own test): a
    // beach assesses many, and their slope ratios are not worked out.
    if (std::fabs(rise.Volume()) <= 1e-12) return true;
    const TTriangle before(Before[0], Before[1], Before[2]);
    band.Data->AssignFill(before.RatioAreaSlope(), RatioAreaSlope(Now[0], Now[1], Now[2]), rise);
    return true;
  }
  return false;
}

namespace ElementSurfaceFill {

// The value at a plan point of the plane through three points, in double
// precision; exactly a corner's z at that corner.
double PlaneValue(const std::array<TCoOrd, 3>& P, double X, double Y) {
  const double ux = P[1].x - P[0].x, uy = P[1].y - P[0].y, vx = P[2].x - P[0].x, vy = P[2].y - P[0].y;
  const double dx = X - P[0].x, dy = Y - P[0].y;
  const double d = ux * vy - vx * uy;
  const double a = (dx * vy - vx * dy) / d, b = (ux * dy - dx * uy) / d;
  return P[0].z + a * (P[1].z - P[0].z) + b * (P[2].z - P[0].z);
}

}  // namespace ElementSurfaceFill

void TElementSurface::DepositionFillVolume(std::vector<TFillResult>& FillArray, bool /*SubtractCutFromFill*/) {
  DepositionFillVolume({NodeCoOrd(0), NodeCoOrd(1), NodeCoOrd(2)},
                       {Node(0)->PreRunCoOrd(), Node(1)->PreRunCoOrd(), Node(2)->PreRunCoOrd()}, FillArray);
}

void TElementSurface::DepositionFillVolume(const std::array<TCoOrd, 3>& Now, const std::array<TCoOrd, 3>& Before,
                                           std::vector<TFillResult>& FillArray) {
  if (AssignDepositionVolume(Now, Before, FillArray)) return;
  const TTriangle now(Now[0], Now[1], Now[2]);
  const TTriangle before(Before[0], Before[1], Before[2]);
  const double ratioBefore = before.SlopeArea() / before.PlanArea(), ratioNow = now.SlopeArea() / now.PlanArea();
  // The depth of the deposit is linear over the triangle: taken in double
  // precision from the nodes' rises, the pieces of all bands add up to the
  // triangle's whole fill, as the whole-triangle pass counts it.
  std::array<TCoOrd, 3> rise = Now;
  for (int k = 0; k < 3; ++k) rise[k].z = Now[k].z - Before[k].z;
  for (TFillResult& band : FillArray) {
    const TBandPolygon polygon = now.ElevationIntersections(band.MinElevation, band.MaxElevation);
    // The band part of a triangle is convex: a fan from its first corner.
    for (std::size_t k = 1; k + 1 < polygon.size(); ++k) {
      TCoOrd corners[3] = {polygon[0], polygon[k], polygon[k + 1]};
      for (TCoOrd& c : corners) c.z = ElementSurfaceFill::PlaneValue(rise, c.x, c.y);
      band.Data->AssignFillDeposition(ratioBefore, ratioNow, TTriangle(corners[0], corners[1], corners[2]));
    }
  }
}

// --- Copy, store

void TElementSurface::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, TListNode3D* NodeList) {
  TElement2D::StreamData(Action, Version, Stream, NodeList);
  if (Action != rwRead) return;
  // A stored record of other than three corners is no triangle: emptied, so
  // that the list drops it with the records that lack a node.
  if (NodeCount() != 3) ClearNodes();
}

TElementSurface* TElementSurface::Next() const {
  TData* next = TData::Next();
  if (!next) return nullptr;
  TElementSurface* element = AsSurfaceTriangle(next);
  if (!element)
    throw EVesk(QStringLiteral("Invalid class typecast: the next item of a surface triangle is not a surface triangle."));
  return element;
}

// --- Open edges and line walks

void TElementSurface::AddEdges(TTwoDEdgeList& Edges) const {
  Edges.Add(Node(0), Node(1), true);
  Edges.Add(Node(1), Node(2), true);
  Edges.Add(Node(2), Node(0), true);
}

std::unique_ptr<TTwoDEdgeList> TElementSurface::GetOpenEdges() const {
  auto edges = std::make_unique<TTwoDEdgeList>(true, eoAntiClockwise, NodeList());
  std::vector<const TNodeContainer*> visited;
  for (const TNode3D* node : FNodes)
    for (const TNodeContainer* container : node->Elements) {
      if (std::find(visited.begin(), visited.end(), container) != visited.end()) continue;
      visited.push_back(container);
      static_cast<const TElementSurface*>(container)->AddEdges(*edges);
    }
  for (int i = edges->Count() - 1; i >= 0; --i) {
    const TTwoDEdge* e = edges->Edge(i);
    if (!HasNode(e->GetNode(0)) || !HasNode(e->GetNode(1))) edges->DeleteIndexAndFree(i);
  }
  return edges;
}

bool TElementSurface::IsOpen() const {
  for (int i = 0; i < 3; ++i)
    if (IsBoundaryEdge(Node(i), Node(NextNodeIndex(i)))) return true;
  return false;
}

std::vector<TNode3D*> TElementSurface::GetClosestOpenEdge(const TCoOrd& CoOrd) const {
  const std::unique_ptr<TTwoDEdgeList> edges = GetOpenEdges();
  const TTwoDEdge* closest = edges->ClosestEdge(CoOrd);
  if (!closest) return {};
  return {closest->GetNode(0), closest->GetNode(1)};
}

TTwoDEdge* TElementSurface::NextEdgeNotInElement(TTwoDEdge* Edge) const {
  for (TTwoDEdge* e = Edge; e; e = e->Next())
    if (!HasEdge(*e)) return e;
  return nullptr;
}

bool TElementSurface::NodeInArea(const TTwoDEdgeList& Edges) const {
  for (int i = 0; i < NodeCount(); ++i)
    if (Edges.PointInArea(NodeCoOrd(i)) != ieOut) return true;
  return false;
}

std::unique_ptr<TListSurfaceElement> TElementSurface::GetElementsLine(std::span<const TCoOrd> LineCoOrds) {
  auto result = std::make_unique<TListSurfaceElement>();
  result->Add(this);
  if (Contains(LineCoOrds[1])) return result;
  // The set doubles as the queue: entries past Next are still to visit. A
  // hash of the taken triangles keeps a long line's walk linear.
  std::unordered_set<const TNodeContainer*> taken{this};
  for (std::size_t next = 0; next < result->Items.size(); ++next) {
    const TElementSurface* t = result->Items[next];
    for (const TNode3D* node : t->FNodes)
      for (TNodeContainer* container : node->Elements) {
        if (taken.contains(container)) continue;
        auto* x = static_cast<TElementSurface*>(container);
        if (x->IntersectLine(LineCoOrds)) {
          taken.insert(container);
          result->Items.push_back(x);
        }
      }
  }
  return result;
}

namespace ElementSurfaceLists {
void AppendElementList(std::vector<std::unique_ptr<TListSurfaceElement>>& Lists,
                       std::unique_ptr<TListSurfaceElement> List) {
  Lists.push_back(std::move(List));
}
void FreeElementLists(std::vector<std::unique_ptr<TListSurfaceElement>>& Lists) { Lists.clear(); }
}  // namespace ElementSurfaceLists
