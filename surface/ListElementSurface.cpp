#include "surface/ListElementSurface.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#include "core/Exceptions.h"
#include "core/HugePages.h"
#include "core/IntervalShading.h"
#include "core/Parallel.h"
#include "core/Stream.h"
#include "core/UpdateUI.h"
#include "exchange/GoogleEarthKML.h"
#include "geometry/ListNode3DLine.h"
#include "geometry/PolyLine.h"
#include "surface/NodePlanOrder.h"
#include "surface/NodeSurface.h"
#include "surface/Predicates.h"
#include "surface/SurfaceRecordSink.h"
#include "surface/SwapDiagonal.h"
#include "surface/TinMeshCache.h"
#include "surface/TriangleCorners.h"
#include "surface/TriangleWalk.h"
#include "surface/UndoSurface.h"
#include "surface/UndoSurfaceElementList.h"

namespace ListElementSurfaceDetail {

void CheckElementIndex(int64_t Index, int Count) {
  if (Index < 0 || Index >= Count) throw std::out_of_range("Argument out of range: triangle index");
}

// A triangle leaving the list lays its edges bare the other way round, as
// the neighbours across them run them (the free edges' direction).
void ToggleOut(TTwoDEdgeList& Boundary, const TElementSurface& Element) {
  for (int k = 0; k < 3; ++k) Boundary.Add(Element.Node(TElement2D::NextNodeIndex(k)), Element.Node(k), true);
}

// The single-precision value of pi/60: the shape check's threshold.
constexpr float MinimumElementAngle = 0.05235987901687622f;

}  // namespace ListElementSurfaceDetail

using namespace ListElementSurfaceDetail;

// --- Construction

namespace {

// One counter for every list: a list made where another stood never takes
// up that one's stamps.
uint64_t NextChangeStamp() {
  static std::atomic<uint64_t> stamps{0};
  return stamps.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

TListElementSurface::TListElementSurface(TListNode3D* ANodes)
    : TListElement(ANodes), FChangeStamp(NextChangeStamp()) {
  if (ANodes)
    if (auto* nodeOptions = dynamic_cast<TRenderOptionsNode*>(ANodes->PaintOptions()))
      nodeOptions->IntervalData = ElementOptions()->IntervalData;
  CreateKMLStyles();
  BoundaryEdgeList = std::make_unique<TTwoDEdgeList>(true, eoAntiClockwise, ANodes);
}

TListElementSurface::~TListElementSurface() {
  Buffers.clear();
  BoundaryEdgeList.reset();
  // The triangles unlink themselves from the nodes as they go.
  TListData::RemoveAll(nullptr);
}

void TListElementSurface::CreateKMLStyles() {
  KMLElementStyle = std::make_unique<TKMLPolygonStyle>(amAbsolute, 0x808080, 0x00FFFF);
  KMLBoundaryStyle = std::make_unique<TKMLPolygonStyle>(amClampToGround, 0x0000FF, 0x0000FF);
  KMLContourStyle = std::make_unique<TKMLContoursStyle>(amClampToGround, 0x808080, 0x0000FF, 1.0, 10.0);
}

std::unique_ptr<TListData> TListElementSurface::NewList() const { return std::make_unique<TListElementSurface>(FNodes); }

std::unique_ptr<TData> TListElementSurface::NewData() {
  auto element = std::make_unique<TElementSurface>(FNodes);
  element->SetPaintOptions(PaintOptions());
  return element;
}

void TListElementSurface::ElementIndexOutOfRange() {
  throw std::out_of_range("Argument out of range: triangle index");
}

TElementSurface* TListElementSurface::GetActive() const {
  const int index = ActiveIndex();
  if (index < 0 || index >= Count()) return nullptr;
  auto* element = dynamic_cast<TElementSurface*>(Items(index));
  if (!element) throw EVesk(QStringLiteral("Invalid class typecast: the active item is not a surface triangle."));
  return element;
}

void TListElementSurface::SetActive(TElementSurface* Value) { SetActiveIndex(Value ? IndexOf(Value) : -1); }

void TListElementSurface::Initialise() { ElementOptions()->IntervalData->Initialise(); }

int TListElementSurface::IndexOfElement(const TElementSurface* Element) const {
  const int index = IndexOf(Element);
  CheckElementIndex(index, Count());
  return index;
}

// --- Adding, deleting

TElementSurface* TListElementSurface::Add(TNode3D* Node1, TNode3D* Node2, TNode3D* Node3) {
  LocatorReset();
  auto* element = static_cast<TElementSurface*>(TListData::Add());
  element->SetNodes(Node1, Node2, Node3);
  ToggleBoundaryEdges(element);
  return element;
}

void TListElementSurface::Insert(int Index, IData* Data) {
  LocatorReset();
  TListElement::Insert(Index, Data);
  auto* element = static_cast<TElementSurface*>(Items(Index));
  element->AddToNodes();
  AddBoundaryEdges(element);
}

void TListElementSurface::Delete(int64_t Index) {
  CheckElementIndex(Index, Count());
  LocatorReset();
  auto* element = static_cast<TElementSurface*>(Items(static_cast<int>(Index)));
  if (BoundaryEdgeList && element->Valid()) ToggleOut(*BoundaryEdgeList, *element);
  element->RemoveFromNodes();
  TListElement::Delete(Index);
}

void TListElementSurface::DeleteIndexAndFree(int Index) {
  CheckElementIndex(Index, Count());
  LocatorReset();
  const auto* element = static_cast<TElementSurface*>(Items(Index));
  if (UpdateBoundaryEdgeList && BoundaryEdgeList && element->Valid()) ToggleOut(*BoundaryEdgeList, *element);
  TListElement::DeleteIndexAndFree(Index);
}

void TListElementSurface::DeleteElements(const TListSurfaceElement& Elements) {
  for (int i = 0; i < Elements.Count(); ++i) DeleteIndexAndFree(IndexOfElement(Elements[i]));
}

void TListElementSurface::DisposeChecked(const TArrayBoolean& DataChecked) {
  LocatorReset();
  BoundaryEdgeList.reset();
  if (FNodes) FNodes->ClearElementConnections();
  TListElement::DisposeChecked(DataChecked);
  SetNodeConnections();
  GenerateBoundary();
}

void TListElementSurface::DisposeMarkedElements(const TArrayBoolean& Marked) {
  LocatorReset();
  for (int i = std::min(Count(), static_cast<int>(Marked.size())) - 1; i >= 0; --i)
    if (Marked[static_cast<std::size_t>(i)]) DeleteIndexAndFree(i);
  GenerateBoundary();
}

void TListElementSurface::DisposeMarkedData(TUndoList* UndoList, TUndoRedo* UndoRedo, const TArrayBoolean& MarkedData) {
  LocatorReset();
  if (UndoList) {
    UndoList->Push(TUndoSurfaceElementsMarked::TakeOut(*this, MarkedData));
    return;
  }
  TListElement::DisposeMarkedData(UndoList, UndoRedo, MarkedData);
  GenerateBoundary();
}

void TListElementSurface::BoundaryAfterBulk(const TTakenItems& Elements, bool Out) {
  if (!BoundaryEdgeList) return;
  // A toggle searches the boundary list and shifts it: worth it only for a
  // few triangles beside the whole list, which making it again visits.
  const std::size_t toggles = Elements.size() * (static_cast<std::size_t>(BoundaryEdgeList->Count()) + 16);
  if (toggles > static_cast<std::size_t>(Count()) + Elements.size()) {
    GenerateBoundary();
    return;
  }
  for (const TTakenItem& item : Elements) {
    const auto* element = static_cast<const TElementSurface*>(item.Data);
    if (!element->Valid()) continue;
    if (Out)
      ToggleOut(*BoundaryEdgeList, *element);
    else
      AddBoundaryEdges(element);
  }
}

void TListElementSurface::Sort(const TDataComparer& AComparer) {
  LocatorReset();
  TListElement::Sort(AComparer);
}

void TListElementSurface::DisposeElevStatus(TElevStatus ElevStatus, double Elevation) {
  DisposeData([this, ElevStatus, Elevation](int i) { return Element(i)->ElevStatus(Elevation) == ElevStatus; });
}

void TListElementSurface::RemoveAll(const TIndexValid& Valid) {
  // Valid judges triangle indices; the boundary edges are not triangles, so
  // the boundary is rebuilt from the triangles left instead of filtered.
  LocatorReset();
  const bool hadBoundary = BoundaryEdgeList != nullptr;
  if (!Valid && FNodes) {
    // Every triangle goes: the nodes' lists are emptied in one pass and each
    // triangle's slots cleared, so that freeing them visits no node (one
    // search of a node's list per corner otherwise).
    FNodes->ClearElementConnections();
    ParallelFor(0, Count(), [this](int64_t i) {
      auto* element = static_cast<TElementSurface*>(Items(static_cast<int>(i)));
      for (int k = 0; k < element->NodeCount(); ++k) element->PutNode(k, nullptr);
    });
  }
  TListElement::RemoveAll(Valid);
  if (hadBoundary) GenerateBoundary();
}

void TListElementSurface::RemoveList(TElementSurface*& BaseElement, const std::vector<TElementSurface*>& ElementList) {
  const auto member = [&ElementList](const TElementSurface* e) {
    return std::find(ElementList.begin(), ElementList.end(), e) != ElementList.end();
  };
  while (BaseElement && member(BaseElement)) BaseElement = BaseElement->Next();
  for (TElementSurface* element : ElementList) DeleteIndexAndFree(IndexOfElement(element));
}

// A triangle with a missing corner (a stored one naming no node) has no
// edges to toggle.
void TListElementSurface::AddBoundaryEdges(const TElementSurface* Element) {
  if (Element && BoundaryEdgeList && Element->Valid()) BoundaryEdgeList->AddElement(*Element);
}

void TListElementSurface::ToggleBoundaryEdges(const TElementSurface* Element) {
  if (UpdateBoundaryEdgeList && BoundaryEdgeList && Element && Element->Valid()) BoundaryEdgeList->AddElement(*Element);
}

// --- Node links and geometry upkeep

void TListElementSurface::SetNodeConnections() {
  for (int i = 0; i < Count(); ++i) static_cast<TElementSurface*>(Items(i))->AddToNodes();
}

void TListElementSurface::ClearNodeConnections() {
  if (FNodes) FNodes->ClearElementConnections();
}

void TListElementSurface::ResetNodeConnections() {
  ClearNodeConnections();
  SetNodeConnections();
}

void TListElementSurface::SetCircumCircles() {
  // The circles follow the corners by themselves; what was located on the
  // old corners goes.
  LocatorReset();
}

void TListElementSurface::CoOrdsChanged() {
  LocatorReset();
  ParallelFor(0, Count(), [this](int64_t i) { Element(static_cast<int>(i))->SetLimits(); });
  SetCircumCircles();
  if (GraphicsInitialised()) glSetData();  // contours with the rest
}

bool TListElementSurface::SwapDiagonal(TTwoDEdge* Edge) {
  LocatorReset();
  TSwapDiagonal swap(Edge);
  return swap.Swap();
}

// --- Undo

std::shared_ptr<TUndoDataList> TListElementSurface::GetUndoDelete(int Index, const TOnUndo& OnUndo) {
  TElementSurface* element = GetElement(Index);
  return std::make_shared<TUndoSurfaceElementListDelete>(Index, element, this, OnUndo);
}

TUndoPtr TListElementSurface::GetUndoAddTriNodes(const std::array<TNode3D*, 3>& Nodes, const TOnUndo& OnUndo) {
  TElementSurface* element = Add(Nodes[0], Nodes[1], Nodes[2]);
  element->SetOrientation();
  return std::make_shared<TUndoSurfaceElementListInsert>(Count() - 1, element, this, OnUndo);
}

// --- Stream

void TListElementSurface::StreamKMLStyles(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (Version < TFileVersion::Create(1, 19)) return;
  KMLContourStyle->StreamData(Action, Version, Stream);
  KMLBoundaryStyle->StreamData(Action, Version, Stream);
  KMLElementStyle->StreamData(Action, Version, Stream);
}

void TListElementSurface::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, TListNode3D* NodeList,
                                     const IUpdateUIPtr& UpdateUI) {
  StreamKMLStyles(Action, Version, Stream);
  const bool visibleByte = Version >= TFileVersion::Create(1, 2);
  const bool edgeBlock = Version >= TFileVersion::Create(1, 4);
  if (Action == rwWrite) {
    // Triangles lacking a corner (a node left the list under them) are left
    // out of the stream, which would name node 0 for the corner and drop them
    // on reading; the model keeps them: a save changes nothing.
    if (visibleByte) Stream.WriteValue(GetVisible());
    if (edgeBlock) {
      if (!BoundaryEdgeList) GenerateBoundary();
      BoundaryEdgeList->TListElement::StreamData(rwWrite, Version, Stream, NodeList, nullptr);
    }
    Stream.WriteValue(static_cast<int32_t>(ValidCount()));
    for (int i = 0; i < Count(); ++i) {
      if (!Element(i)->Valid()) continue;
      Element(i)->StreamData(rwWrite, Version, Stream, NodeList);
      // One step a triangle, as the node list steps one a node: the writer's
      // range is their count, not the stream's bytes.
      if (UpdateUI) UpdateUI->StepProgress();
    }
    PaintOptions()->StreamData(rwWrite, Version, Stream);
    return;
  }
  RemoveAll(nullptr);
  if (visibleByte) SetVisible(Stream.ReadAs<bool>());
  if (!BoundaryEdgeList) BoundaryEdgeList = std::make_unique<TTwoDEdgeList>(true, eoAntiClockwise, FNodes);
  if (edgeBlock) BoundaryEdgeList->TListElement::StreamData(rwRead, Version, Stream, NodeList, nullptr);
  try {
    ReadData(Version, Stream, UpdateUI);
  } catch (...) {
    DeleteInvalid();
    throw;
  }
  // The triangles linked themselves to their nodes as they read them, and
  // ReadData gave each its box and circle and dropped the damaged ones.
  DeleteInvalid();
  PaintOptions()->StreamData(rwRead, Version, Stream);
  // The stored boundary must be the triangles' free edges, each once: one
  // naming other nodes would keep them after they leave (a node deleted
  // with its triangles drops only the edges of its triangles). Made again
  // from the triangles when it is not (and when some were dropped).
  if (!edgeBlock || FLastReadDropped.Count() > 0 || !BoundaryFollowsTriangles()) GenerateBoundary();
  FReadFreeEdges.reset();
}

bool TListElementSurface::BoundaryFollowsTriangles() const {
  if (!BoundaryEdgeList) return false;
  if (FReadFreeEdges && FNodes) {
    // Just read: the free edges are known by node position.
    const std::vector<uint64_t>& free = *FReadFreeEdges;
    if (static_cast<std::size_t>(BoundaryEdgeList->Count()) != free.size()) return false;
    std::vector<uint64_t> stored;
    stored.reserve(free.size());
    const auto positionOf = [this](const TNode3D* Node) {
      const int at = Node ? Node->DataIndex() : -1;
      return at >= 0 && at < FNodes->Count() && FNodes->Items(at) == Node ? at : -1;
    };
    for (int i = 0; i < BoundaryEdgeList->Count(); ++i) {
      const TTwoDEdge* edge = BoundaryEdgeList->Edge(i);
      const int a = positionOf(edge->GetNode(0)), b = positionOf(edge->GetNode(1));
      if (a < 0 || b < 0) return false;
      stored.push_back(IndexedEdgeKey(a, b));
    }
    std::sort(stored.begin(), stored.end());
    return stored == free;
  }
  using TPair = std::pair<const TNode3D*, const TNode3D*>;
  struct TPairHash {
    std::size_t operator()(const TPair& Pair) const {
      return std::hash<const TNode3D*>()(Pair.first) * 0x9E3779B97F4A7C15ull ^ std::hash<const TNode3D*>()(Pair.second);
    }
  };
  const auto key = [](const TNode3D* A, const TNode3D* B) { return A < B ? TPair(A, B) : TPair(B, A); };
  std::unordered_map<TPair, int, TPairHash> edges;
  edges.reserve(3 * static_cast<std::size_t>(Count()));
  for (int i = 0; i < Count(); ++i) {
    const TElement* e = Element(i);
    if (e->NodeCount() != 3 || !e->Valid()) continue;
    for (int k = 0; k < 3; ++k) ++edges[key(e->GetNode(k), e->GetNode((k + 1) % 3))];
  }
  std::size_t free = 0;
  for (const auto& [pair, count] : edges) free += count == 1 ? 1 : 0;
  if (static_cast<std::size_t>(BoundaryEdgeList->Count()) != free) return false;
  std::unordered_map<TPair, int, TPairHash> stored;
  stored.reserve(free);
  for (int i = 0; i < BoundaryEdgeList->Count(); ++i) {
    const TTwoDEdge* edge = BoundaryEdgeList->Edge(i);
    const auto found = edges.find(key(edge->GetNode(0), edge->GetNode(1)));
    if (found == edges.end() || found->second != 1 || ++stored[found->first] > 1) return false;
  }
  return true;
}

QString TListElementSurface::TReadDropped::Text() const {
  QStringList parts;
  if (NoNode > 0) parts << QStringLiteral("%1 naming a node that is not in the file").arg(NoNode);
  if (RepeatedNode > 0) parts << QStringLiteral("%1 naming one node twice").arg(RepeatedNode);
  if (Duplicate > 0) parts << QStringLiteral("%1 repeating the corners of another triangle").arg(Duplicate);
  if (Folded > 0) parts << QStringLiteral("%1 on an edge two other triangles share").arg(Folded);
  if (parts.isEmpty()) return {};
  return QStringLiteral("%1 damaged triangle(s) were left out: %2.").arg(Count()).arg(parts.join(QStringLiteral(", ")));
}

int TListElementSurface::ReadData(TFileVersion, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  LocatorReset();
  const int32_t count = Stream.ReadAs<int32_t>();
  if (ISurfaceRecordSink* sink = TSurfaceRecordsScope::Sink()) {
    // The records as the loop below reads them, handed over.
    sink->TrianglesBegin(dynamic_cast<const TListNodeSurface*>(FNodes), count);
    for (int32_t i = 0; i < count; ++i) {
      if (Stream.Position() >= Stream.Size()) throw EReadError(QStringLiteral("Corrupt Data File"));
      const auto corners = Stream.ReadAs<int32_t>();
      CheckStoredCount(Stream, corners, sizeof(int32_t), QStringLiteral("element nodes"));
      if (corners == 3) {
        int32_t stored[3];
        Stream.ReadBuffer(stored, sizeof stored);
        sink->Triangle(corners, stored);
      } else {
        Stream.Seek(int64_t{corners} * 4, TSeekOrigin::soCurrent);
        sink->Triangle(corners, nullptr);
      }
      if (UpdateUI && (i & 255) == 0) UpdateUI->SetProgress(Stream.Position());
    }
    sink->TrianglesEnd();
    return count;
  }
  // The boundary is not toggled while reading (the stored one, or a
  // generated one, replaces it).
  const bool update = UpdateBoundaryEdgeList;
  UpdateBoundaryEdgeList = false;
  FLastReadDropped = {};
  FReadFreeEdges.reset();
  const int first = Count();
  // The records' corners as node positions first (-1: none), then the
  // triangles made from them at once (also when the read fails: the
  // triangles read so far stay).
  const int32_t nodeCount = FNodes ? FNodes->Count() : 0;
  const auto position = [nodeCount](int32_t Stored) { return Stored >= 1 && Stored <= nodeCount ? Stored - 1 : -1; };
  std::vector<TReadCorners> records;
  // Each record takes at least 4 bytes: no more room than the stream can fill.
  records.reserve(static_cast<std::size_t>(std::clamp<int64_t>(count, 0, Stream.BytesLeft() / 16 + 1)));
  try {
    for (int32_t i = 0; i < count; ++i) {
      if (Stream.Position() >= Stream.Size()) throw EReadError(QStringLiteral("Corrupt Data File"));
      // A record cut short counts as one naming no node.
      records.push_back({-1, -1, -1});
      const auto corners = Stream.ReadAs<int32_t>();
      CheckStoredCount(Stream, corners, sizeof(int32_t), QStringLiteral("element nodes"));
      if (corners == 3) {
        int32_t stored[3];
        Stream.ReadBuffer(stored, sizeof stored);
        records.back() = {position(stored[0]), position(stored[1]), position(stored[2])};
      } else {
        // Other than three corners is no triangle: dropped with the records
        // that lack a node.
        for (int32_t k = 0; k < corners; ++k) (void)Stream.ReadAs<int32_t>();
      }
      if (UpdateUI && (i & 255) == 0) UpdateUI->SetProgress(Stream.Position());
    }
    if (UpdateUI) UpdateUI->SetProgress(Stream.Position());
  } catch (...) {
    UpdateBoundaryEdgeList = update;
    MakeReadTriangles(records, first);
    throw;
  }
  UpdateBoundaryEdgeList = update;
  MakeReadTriangles(records, first);
  return count;
}

void TListElementSurface::MakeReadTriangles(std::span<const TReadCorners> Records, int First) {
  // Every record must be a triangle of three distinct nodes of the list
  // that no triangle before it has, on edges that no two triangles before it
  // share: a corner named twice, a second copy of a triangle or a fold over a
  // shared edge leaves the node links, edges and boundary inconsistent, and
  // later edits (a node deleted with its triangles) then reach freed ones.
  const std::size_t count = Records.size();
  if (count == 0 || !FNodes) return;
  const auto nodeCount = static_cast<std::size_t>(FNodes->Count());
  // The nodes in list order. Their objects are not touched here: the reader
  // lays them out in plan order, so the triangles, whose order follows the
  // plan too, find their corners near those of the triangles before them.
  std::vector<TNode3D*> nodes;
  ResizeOnHugePages(nodes, nodeCount);
  for (std::size_t n = 0; n < nodeCount; ++n) nodes[n] = FNodes->GetNode(static_cast<int>(n));
  std::vector<uint8_t> drop(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const TReadCorners& c = Records[i];
    if (c[0] < 0 || c[1] < 0 || c[2] < 0) {
      ++FLastReadDropped.NoNode;
      drop[i] = 1;
    } else if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) {
      ++FLastReadDropped.RepeatedNode;
      drop[i] = 1;
    }
  }
  // All the records checked at once; only a file with copies or folds
  // (or triangles already in the list) takes them one by one.
  // The records are filed under their corners once: the check reads the
  // filing, and the node links are made from it.
  TIndexedCornerFiling filing;
  TIndexedCornerCheck check;
  check.Sound = First == 0;
  if (check.Sound) {
    filing = FileIndexedCorners(Records, drop, nodeCount);
    check = CheckIndexedCorners(Records, filing);
  }
  if (!check.Sound) {
    TTriangleCorners made;
    made.Reserve(static_cast<std::size_t>(First) + count);
    for (int i = 0; i < First; ++i)
      if (Element(i)->NodeCount() == 3 && Element(i)->Valid())
        made.Add(Element(i)->GetNode(0), Element(i)->GetNode(1), Element(i)->GetNode(2));
    for (std::size_t i = 0; i < count; ++i) {
      if (drop[i]) continue;
      const TNode3D *a = nodes[static_cast<std::size_t>(Records[i][0])], *b = nodes[static_cast<std::size_t>(Records[i][1])],
                    *c = nodes[static_cast<std::size_t>(Records[i][2])];
      if (made.Made(a, b, c)) {
        ++FLastReadDropped.Duplicate;
        drop[i] = 1;
      } else if (made.Folds(a, b, c)) {
        ++FLastReadDropped.Folded;
        drop[i] = 1;
      } else {
        made.Add(a, b, c);
      }
    }
    // Filed again without the records now dropped.
    filing = {};
    filing = FileIndexedCorners(Records, drop, nodeCount);
  } else if (FLastReadDropped.Count() == 0) {
    FReadFreeEdges = std::move(check.FreeEdges);
  }
  // The kept records, in order.
  std::vector<uint32_t> kept;
  kept.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    if (!drop[i]) kept.push_back(static_cast<uint32_t>(i));
  const auto made = static_cast<int64_t>(kept.size());
  // The objects in parallel chunks, each chunk's
  // blocks taken at once (side by side in memory, in list order). A list
  // of another kind of triangle (a water plane's) makes its own through
  // NewData: its code reads fields a plain triangle does not have.
  const std::unique_ptr<TData> probe = NewData();
  const bool plain = probe && typeid(*probe) == typeid(TElementSurface);
  std::vector<std::unique_ptr<TData>> items(kept.size());
  ParallelForChunks(0, made, [&](int64_t Begin, int64_t End) {
    std::vector<void*> blocks(plain ? static_cast<std::size_t>(End - Begin) : 0);
    if (plain) BlockPool::AllocateBatch(sizeof(TElementSurface), blocks);
    // The corners' entries in the node array are fetched ReadAhead steps
    // ahead.
    constexpr int64_t ReadAhead = 8;
    const auto record = [&](int64_t j) -> const TReadCorners& { return Records[kept[static_cast<std::size_t>(j)]]; };
    for (int64_t j = Begin; j < End; ++j) {
      if (j + ReadAhead < End)
        for (const int32_t n : record(j + ReadAhead)) __builtin_prefetch(&nodes[static_cast<std::size_t>(n)]);
      TElementSurface* element;
      if (plain) {
        element = new (blocks[static_cast<std::size_t>(j - Begin)]) TElementSurface(FNodes);
        items[static_cast<std::size_t>(j)].reset(element);
      } else {
        items[static_cast<std::size_t>(j)] = NewData();
        element = static_cast<TElementSurface*>(items[static_cast<std::size_t>(j)].get());
      }
      const TReadCorners& c = record(j);
      TNode3D* const corners[3] = {nodes[static_cast<std::size_t>(c[0])], nodes[static_cast<std::size_t>(c[1])],
                                   nodes[static_cast<std::size_t>(c[2])]};
      for (int k = 0; k < 3; ++k) element->PutNode(k, corners[k]);
    }
  });
  // The new triangles follow those the list had: kept record j is
  // triangle base + j.
  const int32_t base = Count();
  TListData::AddRange(items);
  // Emptied by the list: its array goes before the links are made.
  std::vector<std::unique_ptr<TData>>().swap(items);
  // Each node's new triangles after those it had, in list order (the
  // filing's record order), handed over chunk by chunk of nodes, the nodes
  // in the order the triangles first reach them (the order their objects
  // lie in, near enough).
  std::vector<int32_t> listIndex;
  if (kept.size() != count) {
    listIndex.assign(count, -1);
    for (std::size_t j = 0; j < kept.size(); ++j) listIndex[kept[j]] = base + static_cast<int32_t>(j);
  }
  const auto triangleOf = [&](int32_t Record) {
    return static_cast<TElementSurface*>(Items(listIndex.empty() ? base + Record : listIndex[static_cast<std::size_t>(Record)]));
  };
  const std::vector<uint32_t>& offsets = filing.Offsets;
  const std::vector<uint32_t>& reached = filing.Reached;
  const int32_t* const filed = filing.Filed.get();
  ParallelForChunks(0, static_cast<int64_t>(reached.size()), [&](int64_t Begin, int64_t End) {
    std::vector<TElementLinks*> links;
    std::vector<uint32_t> from{0};
    std::vector<TNodeContainer*> chunk;
    std::size_t size = 0;
    for (int64_t r = Begin; r < End; ++r)
      size += offsets[reached[static_cast<std::size_t>(r)] + 1] - offsets[reached[static_cast<std::size_t>(r)]];
    chunk.reserve(size);
    // Each node's links are fetched a few nodes ahead.
    constexpr int64_t LinkAhead = 4;
    for (int64_t r = Begin; r < End; ++r) {
      if (r + 2 * LinkAhead < End) __builtin_prefetch(&nodes[reached[static_cast<std::size_t>(r + 2 * LinkAhead)]]);
      if (r + LinkAhead < End) __builtin_prefetch(&nodes[reached[static_cast<std::size_t>(r + LinkAhead)]]->Elements);
      const std::size_t n = reached[static_cast<std::size_t>(r)];
      const uint32_t a = offsets[n], b = offsets[n + 1];
      TElementLinks& had = nodes[n]->Elements;
      links.push_back(&had);
      chunk.insert(chunk.end(), had.begin(), had.end());
      for (uint32_t k = a; k < b; ++k) chunk.push_back(triangleOf(filed[k]));
      from.push_back(static_cast<uint32_t>(chunk.size()));
    }
    TElementLinks::AssignMany(links, from, chunk);
  });
}

// --- Check

TErrorElementShape TListElementSurface::GetErrorsShape(int ListIndex) const {
  // The angles in parallel; the messages then in list order, so that a check
  // reads the same from one run to the next.
  std::vector<uint8_t> bad(static_cast<std::size_t>(Count()), 0);
  ParallelFor(0, Count(), [this, &bad](int64_t i) {
    bad[static_cast<std::size_t>(i)] = static_cast<TElement2D*>(Items(static_cast<int>(i)))->MinAngle() < MinimumElementAngle;
  });
  TErrorElementShape result;
  for (int i = 0; i < Count(); ++i) {
    if (!bad[static_cast<std::size_t>(i)]) continue;
    const TElement* element = Element(i);
    int positions[3];
    for (int k = 0; k < 3; ++k) positions[k] = FNodes ? FNodes->IndexOf(element->GetNode(k)) : -1;
    result.Add(QStringLiteral("Invalid Element Shape - Nodes: %1, %2, %3").arg(positions[0] + 1).arg(positions[1] + 1).arg(positions[2] + 1),
               TDataNavigate(positions[0], ListIndex, 100));
  }
  return result;
}

int TListElementSurface::Verify(TSetSurfaceVerifyScope Options, int ListIndex, TVerifyNode& TreeNode) {
  TVerifyNode& node = TreeNode.AddChild(QStringLiteral("Elements"));
  int result = VerifyImageValid;
  if (Count() == 0) {
    TVerifyNode& empty = node.AddChild(QStringLiteral("No Elements are defined"));
    empty.SetImages(VerifyImageError);
    empty.Data = std::make_shared<TDataNavigate>(-1, ListIndex, 100);
    result = VerifyImageError;
  }
  if (Options.Contains(svsElementShape)) {
    const TErrorElementShape errors = GetErrorsShape(ListIndex);
    for (int i = 0; i < errors.Count(); ++i) {
      TVerifyNode& child = node.AddChild(errors.Error[static_cast<std::size_t>(i)]);
      child.SetImages(VerifyImageError);
      child.Data = std::make_shared<TDataNavigate>(errors.Navigate[static_cast<std::size_t>(i)]);
    }
    if (errors.Count() > 0) result = VerifyImageError;
  }
  node.SetImages(result);
  return result;
}

// --- Flags and processing status

namespace {

// Action on each triangle's marks in list order, a chunk at a time: over a
// survey-scale list the pass waits on memory, one triangle object after
// another, so the marks a few triangles ahead are fetched meanwhile.
template <typename TAction>
void ForEachMarks(const TListElementSurface& List, TAction Action) {
  constexpr int64_t Ahead = 16;
  ParallelForChunks(0, List.Count(), [&List, &Action](int64_t Begin, int64_t End) {
    for (int64_t i = Begin; i < End; ++i) {
      if (i + Ahead < End) __builtin_prefetch(&static_cast<TElementSurface*>(List.Items(static_cast<int>(i + Ahead)))->Flag, 1);
      Action(static_cast<TElementSurface*>(List.Items(static_cast<int>(i)))->Flag);
    }
  });
}

}  // namespace

void TListElementSurface::InitialiseFlags(int FlagCount, bool FlagValue) {
  const auto count = static_cast<std::size_t>(std::max(FlagCount, 0));
  const uint8_t value = FlagValue ? 1 : 0;
  ForEachMarks(*this, [count, value](TElementMarks& Marks) { Marks.assign(count, value); });
}

void TListElementSurface::FinaliseFlags() {
  // Each triangle's own marks (the table of long ones takes its lock).
  ForEachMarks(*this, [](TElementMarks& Marks) { Marks.clear(); });
}

void TListElementSurface::SetFlagValue(int FlagIndex, bool Value) {
  for (int i = 0; i < Count(); ++i) static_cast<TElementSurface*>(Items(i))->SetFlagVal(FlagIndex, Value);
}

std::unique_ptr<TListSurfaceElement> TListElementSurface::GetElementsFlagSet(int Index) const {
  auto set = std::make_unique<TListSurfaceElement>();
  for (int i = 0; i < Count(); ++i) {
    auto* element = static_cast<TElementSurface*>(Items(i));
    if (element->GetFlagVal(Index)) set->Add(element);
  }
  return set;
}

namespace {

// Each triangle's status handle, a batch at a time (the table takes one
// lock per batch rather than per triangle).
template <typename TAction>
void ForEachStatusBatch(const TListElementSurface& List, TAction Action) {
  constexpr int Batch = 1024;
  TElementStatusHandle* handles[Batch];
  for (int first = 0; first < List.Count(); first += Batch) {
    const int last = std::min(List.Count(), first + Batch);
    for (int i = first; i < last; ++i) handles[i - first] = &static_cast<TElementSurface*>(List.Items(i))->ElementStatus;
    Action(std::span<TElementStatusHandle* const>(handles, static_cast<std::size_t>(last - first)));
  }
}

}  // namespace

void TListElementSurface::InitialiseElementStatus() {
  ForEachStatusBatch(*this, TElementStatusHandle::MakeEach);
}

void TListElementSurface::FinaliseElementStatus() {
  // No status held anywhere (a run over the arrays gives them to its
  // barriers alone, so one without barriers holds none): no triangle of
  // the list has one to give back, and none is read.
  if (TElementStatusTable::Live() == 0) return;
  ForEachStatusBatch(*this, TElementStatusHandle::ResetEach);
}

void TListElementSurface::ClearElementStatus() {
  for (int i = 0; i < Count(); ++i)
    if (TElementStatus* status = static_cast<TElementSurface*>(Items(i))->ElementStatus.get()) status->Clear();
}

void TListElementSurface::ClearElementStatusData() {
  for (int i = 0; i < Count(); ++i)
    if (TElementStatus* status = static_cast<TElementSurface*>(Items(i))->ElementStatus.get()) status->ClearData(nullptr);
}

void TListElementSurface::ClearProcessedData() {
  for (int i = 0; i < Count(); ++i) {
    TElementStatus* status = static_cast<TElementSurface*>(Items(i))->ElementStatus.get();
    if (status && status->ProcessedType == ptData) status->ClearProcessedData();
  }
}

// --- Boundary

std::unique_ptr<TTwoDEdgeList> TListElementSurface::GenerateBoundaryEdges() const {
  auto edges = std::make_unique<TTwoDEdgeList>(true, eoAntiClockwise, FNodes);
  for (int i = 0; i < Count(); ++i) {
    const auto* element = static_cast<const TElementSurface*>(Items(i));
    for (int k = 0; k < 3; ++k) {
      TNode3D* a = element->GetNode(k);
      TNode3D* b = element->GetNode(k == 2 ? 0 : k + 1);
      if (element->IsBoundaryEdge(a, b)) edges->Add(a, b, false);
    }
  }
  edges->SetClosed(edges->Count() > 0);
  return edges;
}

void TListElementSurface::GenerateBoundary() { BoundaryEdgeList = GenerateBoundaryEdges(); }

TTwoDEdgeList* TListElementSurface::GetBoundaryEdgeList() {
  GenerateBoundary();
  return BoundaryEdgeList.get();
}

const TTwoDEdgeList* TListElementSurface::Outline() const {
  if (Count() == 0) return nullptr;
  const std::lock_guard lock(FLocatorLock);
  const uint64_t stamp = ChangeStamp();
  if (!FOutline || FOutlineStamp != stamp) {
    FOutline = GenerateBoundaryEdges();
    FOutlineStamp = stamp;
  }
  return FOutline.get();
}

std::unique_ptr<TTwoDEdgeList> TListElementSurface::GetEdgeList() {
  if (BoundaryEdgeList && BoundaryEdgeList->Count() > 0) return BoundaryEdgeList->CopyEdgeList();
  return GenerateBoundaryEdges();
}

std::vector<TNode3D*> TListElementSurface::BoundaryNodes() {
  // The edges come in triangle order, not loop order: each loop is followed
  // from an unused edge to the edge that starts where it ends.
  const std::unique_ptr<TTwoDEdgeList> edges = GetEdgeList();
  const int n = edges->Count();
  std::vector<TNode3D*> nodes;
  nodes.reserve(static_cast<std::size_t>(n));
  std::unordered_multimap<const TNode3D*, int> byStart;
  byStart.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) byStart.emplace(edges->Edge(i)->GetNode(0), i);
  std::vector<uint8_t> used(static_cast<std::size_t>(n), 0);
  for (int first = 0; first < n; ++first) {
    for (int i = first; i >= 0 && !used[static_cast<std::size_t>(i)];) {
      used[static_cast<std::size_t>(i)] = 1;
      const TTwoDEdge* e = edges->Edge(i);
      nodes.push_back(e->GetNode(0));
      i = -1;
      const auto range = byStart.equal_range(e->GetNode(1));
      for (auto it = range.first; it != range.second; ++it)
        if (!used[static_cast<std::size_t>(it->second)]) {
          i = it->second;
          break;
        }
    }
  }
  return nodes;
}

std::vector<TElementSurface*> TListElementSurface::GetBoundaryElements() const {
  std::vector<TElementSurface*> result;
  for (int i = 0; i < Count(); ++i) {
    auto* element = static_cast<TElementSurface*>(Items(i));
    if (element->IsBoundaryElement()) result.push_back(element);
  }
  return result;
}

std::unique_ptr<TListPolyLine> TListElementSurface::GetBoundaryPolyLines(int /*ValueIndex*/) const {
  return BoundaryEdgeList ? BoundaryEdgeList->GetPolyLines() : nullptr;
}

namespace ListElementSurfaceDetail {

// Its shown value differs from its elevation by more than 0.01. (A node
// that shows its elevation is no value node, although it answers
// IsValueNode(-1).)
bool ShowsValue(const TNode3D* Node) { return std::fabs(Node->GetValueDelta(Node->PaintValueIndex())) > 0.01f; }

}  // namespace ListElementSurfaceDetail

bool TListElementSurface::IsValueElement(const TElementSurface& Element) {
  return ShowsValue(Element.GetNode(0)) || ShowsValue(Element.GetNode(1)) || ShowsValue(Element.GetNode(2));
}

std::unique_ptr<TListSurfaceElement> TListElementSurface::GetValueElements() const {
  auto set = std::make_unique<TListSurfaceElement>();
  for (int i = 0; i < Count(); ++i) {
    auto* element = static_cast<TElementSurface*>(Items(i));
    if (IsValueElement(*element)) set->Add(element);
  }
  return set;
}

std::unique_ptr<TTwoDEdgeList> TListElementSurface::GetValueBoundary(int /*ValueIndex*/) const {
  auto edges = std::make_unique<TTwoDEdgeList>(true, eoAntiClockwise, nullptr);
  const std::unique_ptr<TListSurfaceElement> values = GetValueElements();
  for (int i = 0; i < values->Count(); ++i) edges->AddElement(*(*values)[i]);
  return edges;
}

std::unique_ptr<TListPolyLine> TListElementSurface::GetValuePolyLines(int ValueIndex) const {
  if (ValueIndex == -1) return GetBoundaryPolyLines(ValueIndex);
  return GetValueBoundary(ValueIndex)->GetPolyLines();
}

TArrayBoolean TListElementSurface::GetElementsBoundary(TInElementSet Status, const IBoundary& Boundary) const {
  TArrayBoolean flags(static_cast<std::size_t>(Count()), 0);
  for (int i = 0; i < Count(); ++i) flags[static_cast<std::size_t>(i)] = Status.Contains(Boundary.PointInArea(Element(i)->Centroid()));
  return flags;
}

TArrayBoolean TListElementSurface::GetElementsIDNode() const {
  TArrayBoolean flags(static_cast<std::size_t>(Count()), 0);
  for (int i = 0; i < Count(); ++i) flags[static_cast<std::size_t>(i)] = Element(i)->HasIDNode();
  return flags;
}

bool TListElementSurface::ElementBelowSurface(const TElementSurface& Element) const {
  for (int k = 0; k < 3; ++k) {
    const TCoOrd& p = Element.GetNode(k)->CoOrd;
    const double e = Elevation(p);
    if (!std::isnan(e) && p.z > e) return false;
  }
  return true;
}

void TListElementSurface::CullElementsBelowSurface(const TListElementSurface& Elements) {
  TArrayBoolean flags(static_cast<std::size_t>(Count()), 0);
  for (int i = 0; i < Count(); ++i)
    flags[static_cast<std::size_t>(i)] = Elements.ElementBelowSurface(*static_cast<TElementSurface*>(Items(i)));
  DisposeMarkedElements(flags);
}


void TListElementSurface::CullElementsOutsideBoundary(const std::vector<TListNode3DLine*>& Boundary) {
  TArrayBoolean flags(static_cast<std::size_t>(Count()), 0);
  for (int i = 0; i < Count(); ++i) flags[static_cast<std::size_t>(i)] = !TListNode3DLineArrayHelper::PointInArea(Boundary, Element(i)->Centroid());
  DisposeMarkedElements(flags);
}

void TListElementSurface::CullInvalidEmbankmentElements(const std::vector<TListNode3DLine*>& Boundary,
                                                        const TListElementSurface& BaseElements) {
  TArrayBoolean flags(static_cast<std::size_t>(Count()), 0);
  for (int i = 0; i < Count(); ++i) {
    const auto* element = static_cast<TElementSurface*>(Items(i));
    const bool keep = !element->IsToeElement() && TListNode3DLineArrayHelper::PointInArea(Boundary, element->Centroid()) &&
                      !BaseElements.ElementBelowSurface(*element);
    flags[static_cast<std::size_t>(i)] = !keep;
  }
  DisposeMarkedElements(flags);
}

void TListElementSurface::CullToeElements() {
  TArrayBoolean flags(static_cast<std::size_t>(Count()), 0);
  for (int i = 0; i < Count(); ++i) flags[static_cast<std::size_t>(i)] = static_cast<TElementSurface*>(Items(i))->IsToeElement();
  DisposeMarkedElements(flags);
}

// --- Point location

void TListElementSurface::MoveChangeStamp() const { FChangeStamp.store(NextChangeStamp(), std::memory_order_release); }

void TListElementSurface::LocatorReset() const {
  MoveChangeStamp();
  FWalkHint.store(-1, std::memory_order_relaxed);
  FWalkSteps.store(0, std::memory_order_relaxed);
  const std::lock_guard lock(FLocatorLock);
  FOutline.reset();
  FLocatorBuilt.store(false, std::memory_order_release);
  FLocator.Clear();
  FMeshCache.reset();
}

void TListElementSurface::DropLocator() const {
  const std::lock_guard lock(FLocatorLock);
  FLocatorBuilt.store(false, std::memory_order_release);
  FLocator.Clear();
}

const TTriangleLocator& TListElementSurface::Locator() const {
  if (FLocatorBuilt.load(std::memory_order_acquire)) return FLocator;
  // Built with no lock held, then published: the build runs a parallel
  // loop, and a worker of that loop may take up an iteration of the
  // caller's own loop that asks for the index too (a lock held here would
  // then wait for itself). Threads that ask at once may each build one;
  // the first published serves, the others are dropped.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<TPlanTriangle> triangles(static_cast<std::size_t>(Count()));
  ParallelFor(0, Count(), [this, &triangles, nan](int64_t i) {
    const TElement* element = Element(static_cast<int>(i));
    TPlanTriangle& t = triangles[static_cast<std::size_t>(i)];
    for (int k = 0; k < 3; ++k) {
      const TNode3D* node = element->NodeCount() == 3 ? element->GetNode(k) : nullptr;
      t.X[k] = node ? node->CoOrd.x : nan;
      t.Y[k] = node ? node->CoOrd.y : nan;
    }
  });
  TTriangleLocator built;
  built.Build(triangles);
  const std::lock_guard lock(FLocatorLock);
  if (!FLocatorBuilt.load(std::memory_order_relaxed)) {
    FLocator = std::move(built);
    FLocatorBuilt.store(true, std::memory_order_release);
  }
  return FLocator;
}

void TListElementSurface::PreparePointIndex() const {
  if (Count() > 0) Locator();
}

namespace {

// A triangle's corners as the point index holds them: NaN for a missing one.
TPlanTriangle PlanCorners(const TElement& Element) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TPlanTriangle t;
  for (int k = 0; k < 3; ++k) {
    const TNode3D* node = Element.NodeCount() == 3 ? Element.GetNode(k) : nullptr;
    t.X[k] = node ? node->CoOrd.x : nan;
    t.Y[k] = node ? node->CoOrd.y : nan;
  }
  return t;
}

}  // namespace

bool TListElementSurface::WalkLocate(const TCoOrd& CoOrd, int32_t& Answer) const {
  const int count = Count();
  if (count == 0 || !std::isfinite(CoOrd.x) || !std::isfinite(CoOrd.y)) return false;
  // A walk is a few hundred steps on a survey; many of them together would
  // cost more than the index, which is built once they have cost about a
  // quarter of its build (a step reads three nodes and their links).
  const int64_t budget = count / 4 + 64 - FWalkSteps.load(std::memory_order_relaxed);
  if (budget <= 0) return false;
  int32_t at = FWalkHint.load(std::memory_order_relaxed);
  if (at < 0 || at >= count) at = 0;
  const auto* element = static_cast<const TElementSurface*>(Items(at));
  int64_t steps = 0;
  const auto stop = [&](bool Told) {
    FWalkSteps.fetch_add(steps, std::memory_order_relaxed);
    return Told;
  };
  // Across the side the point lies beyond (exactly, by the robust
  // orientation test), to the one other triangle of the list on that side;
  // the side tried first turns with each step, so that no order of the
  // sides keeps a walk going round.
  for (;;) {
    if (++steps > budget) return stop(false);
    const TNode3D* corners[3];
    for (int k = 0; k < 3; ++k) {
      corners[k] = element->NodeCount() == 3 ? element->GetNode(k) : nullptr;
      if (!corners[k]) return stop(false);
    }
    const auto orient = [](const TNode3D* A, const TNode3D* B, const TCoOrd& P) {
      return Predicates::Orient2D(A->CoOrd.x, A->CoOrd.y, B->CoOrd.x, B->CoOrd.y, P.x, P.y);
    };
    if (!(orient(corners[0], corners[1], corners[2]->CoOrd) > 0)) return stop(false);
    int side = -1;
    for (int j = 0; j < 3 && side < 0; ++j) {
      const int k = static_cast<int>((steps + j) % 3);
      if (orient(corners[k], corners[(k + 1) % 3], CoOrd) < 0) side = k;
    }
    if (side < 0) break;
    const TNode3D* a = corners[side];
    const TNode3D* b = corners[(side + 1) % 3];
    const TElementSurface* across = nullptr;
    for (TNodeContainer* container : a->Elements) {
      if (container == element || container->Parent() != this || !container->HasNode(b)) continue;
      if (across) return stop(false);
      across = static_cast<const TElementSurface*>(container);
    }
    if (!across) return stop(false);
    element = across;
  }
  // The point lies in the triangle reached. The index answers the lowest
  // triangle holding it inside, else the lowest holding it on an edge
  // (within the plan test's tolerance): on a TIN whose triangles do not
  // overlap, one holding it inside is the one reached; those holding it on
  // an edge share a corner with the one reached, or with another holding
  // it on an edge.
  constexpr int32_t none = std::numeric_limits<int32_t>::max();
  int32_t inside = none, edge = none;
  thread_local std::vector<const TElement*> asked;
  thread_local std::vector<const TElement*> spread;
  asked.clear();
  spread.clear();
  const auto ask = [&](const TElement* Triangle) {
    if (std::find(asked.begin(), asked.end(), Triangle) != asked.end()) return;
    asked.push_back(Triangle);
    const TInElement where = PlanPointInTriangle(CoOrd, PlanCorners(*Triangle));
    if (where == ieOut) return;
    const int index = IndexOf(Triangle);
    if (index < 0) return;
    if (where == ieIn) inside = std::min(inside, index);
    if (where == ieBoundary) {
      edge = std::min(edge, index);
      spread.push_back(Triangle);
    }
  };
  const auto round = [&](const TElement* Triangle) {
    for (int k = 0; k < Triangle->NodeCount(); ++k)
      if (const TNode3D* node = Triangle->GetNode(k))
        for (TNodeContainer* container : node->Elements)
          if (container->Parent() == this) ask(static_cast<const TElement*>(container));
  };
  ask(element);
  round(element);
  for (std::size_t i = 0; i < spread.size(); ++i) {
    // A point on edges of a ring of slivers: give up well before the ring
    // is long (the index knows).
    if (asked.size() > 512) return stop(false);
    round(spread[i]);
  }
  const int32_t found = inside != none ? inside : edge;
  if (found == none) return stop(false);
  Answer = found;
  FWalkHint.store(found, std::memory_order_relaxed);
  return stop(true);
}

int32_t TListElementSurface::LocateIndex(const TCoOrd& CoOrd) const {
  if (Count() == 0) return -1;
  int32_t index = -1;
  if (!FLocatorBuilt.load(std::memory_order_acquire)) {
    // The index mesh kept (after a triangulation or an insertion) answers
    // without a point index when it covers one convex region.
    if (IndexMeshBuilt() && (index = MeshLocate(CoOrd)) != -2) return index;
    if (WalkLocate(CoOrd, index)) return index;
  }
  return Locator().Locate(CoOrd);
}

TElementSurface* TListElementSurface::GetElementCoOrd(const TCoOrd& CoOrd) const {
  const int32_t index = LocateIndex(CoOrd);
  return index < 0 ? nullptr : static_cast<TElementSurface*>(Items(index));
}

void TListElementSurface::GetElementCoOrds(std::span<const TCoOrd> CoOrds, std::span<TElementSurface*> Result) const {
  if (Count() == 0 || CoOrds.empty()) {
    std::fill(Result.begin(), Result.end(), nullptr);
    return;
  }
  // A few points (a model's discharge points) are walked to, as one point
  // is, while no index is built; a batch of more builds it.
  constexpr std::size_t kFewPoints = 16;
  std::size_t walked = 0;
  if (CoOrds.size() <= kFewPoints && !FLocatorBuilt.load(std::memory_order_acquire))
    for (int32_t index = -1; walked < CoOrds.size() && WalkLocate(CoOrds[walked], index); ++walked)
      Result[walked] = static_cast<TElementSurface*>(Items(index));
  if (walked == CoOrds.size()) return;
  const std::span<const TCoOrd> rest = CoOrds.subspan(walked);
  std::vector<int32_t> found(rest.size());
  Locator().Locate(rest, found);
  for (std::size_t i = 0; i < rest.size(); ++i)
    Result[walked + i] = found[i] < 0 ? nullptr : static_cast<TElementSurface*>(Items(found[i]));
}

TInElement TListElementSurface::InArea(const TCoOrd& CoOrd) const {
  return BoundaryEdgeList ? BoundaryEdgeList->PointInArea(CoOrd) : ieOut;
}

std::unique_ptr<TListSurfaceElement> TListElementSurface::GetCircumElements(const TCoOrd& CoOrd) const {
  auto set = std::make_unique<TListSurfaceElement>();
  for (int i = 0; i < Count(); ++i) {
    auto* element = static_cast<TElementSurface*>(Items(i));
    if (element->IsPointInCircle(CoOrd)) set->Add(element);
  }
  return set;
}

double TListElementSurface::Elevation(const TCoOrd& CoOrd) const {
  const TElementSurface* element = GetElementCoOrd(CoOrd);
  return element ? element->Elevation(CoOrd.x, CoOrd.y) : std::numeric_limits<double>::quiet_NaN();
}

void TListElementSurface::SetNodeElevations(TListNode3D& Nodes) const {
  std::vector<TCoOrd> points(static_cast<std::size_t>(Nodes.Count()));
  for (int i = 0; i < Nodes.Count(); ++i) points[static_cast<std::size_t>(i)] = Nodes.GetNode(i)->CoOrd;
  std::vector<TElementSurface*> found(points.size());
  GetElementCoOrds(points, found);
  ParallelFor(0, Nodes.Count(), [&](int64_t i) {
    if (const TElementSurface* element = found[static_cast<std::size_t>(i)]) {
      TNode3D* node = Nodes.GetNode(static_cast<int>(i));
      node->CoOrd.z = element->Elevation(node->CoOrd.x, node->CoOrd.y);
    }
  });
}

double TListElementSurface::MinElevation(const TElement2D* StartElement) const {
  double result = std::numeric_limits<double>::infinity();
  for (const TData* item = StartElement; item; item = item->Next())
    result = std::min(result, static_cast<double>(static_cast<const TElement2D*>(item)->MinElevation()));
  return result;
}

double TListElementSurface::MaxElevation() const {
  double result = -std::numeric_limits<double>::infinity();
  TriangleWalk::ForEach(
      0, static_cast<std::size_t>(Count()),
      [this](std::size_t i) { return static_cast<const TElement2D*>(Items(static_cast<int>(i))); },
      [&result](std::size_t, const TElement2D& e) { result = std::max(result, e.MaxElevation()); });
  return result;
}

std::array<float, 2> TListElementSurface::ElevationBoundary(const IBoundary& Boundary) const {
  std::array<float, 2> range = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
  const TArrayBoolean inside = GetElementsBoundary({ieIn, ieBoundary}, Boundary);
  for (int i = 0; i < Count(); ++i) {
    if (!inside[static_cast<std::size_t>(i)]) continue;
    const auto* element = static_cast<TElement2D*>(Items(i));
    range[0] = std::min(range[0], element->MinElevation());
    range[1] = std::max(range[1], static_cast<float>(element->MaxElevation()));
  }
  return range;
}

TLocationLimits TListElementSurface::Limits() const { return FNodes ? FNodes->CoOrdLimits(0) : TLocationLimits(); }

std::vector<TElementSurface*> TListElementSurface::ElementsLimits(const TLocationLimits& Box) const {
  std::vector<TElementSurface*> result;
  for (int i = 0; i < Count(); ++i) {
    auto* element = static_cast<TElementSurface*>(Items(i));
    const TLocationLimits l = element->Limits();
    if (l.Maximum.x >= Box.Minimum.x && Box.Maximum.x >= l.Minimum.x && l.Maximum.y >= Box.Minimum.y &&
        Box.Maximum.y >= l.Minimum.y)
      result.push_back(element);
  }
  return result;
}

std::unique_ptr<TListSurfaceElement> TListElementSurface::GetElementsLimits(const TLocationLimits& Box) const {
  auto set = std::make_unique<TListSurfaceElement>();
  for (TElementSurface* element : ElementsLimits(Box)) set->Add(element);
  return set;
}

double TListElementSurface::MaxCircumRadius() const {
  double result = 0;
  for (int i = 0; i < Count(); ++i) result = std::max(result, static_cast<double>(static_cast<TElement2D*>(Items(i))->CircumCircle.R()));
  return result;
}

double TListElementSurface::MaxEdgeLength() const {
  double result = 0;
  for (int i = 0; i < Count(); ++i) result = std::max(result, static_cast<TElement2D*>(Items(i))->MaxEdgeLength());
  return result;
}

// Sums in Double: a Single running total stops growing once the triangles
// are small against it.
double TListElementSurface::Area2D() const {
  double sum = 0;
  for (int i = 0; i < Count(); ++i) sum += static_cast<TElement2D*>(Items(i))->Area2D();
  return sum;
}

double TListElementSurface::Area3D() const {
  double sum = 0;
  for (int i = 0; i < Count(); ++i) sum += static_cast<TElement2D*>(Items(i))->Area3D();
  return sum;
}

double TListElementSurface::AreaFromNodeList() const {
  double sum = 0;
  for (int i = 0; i < Count(); ++i) {
    const auto* element = static_cast<TElement2D*>(Items(i));
    if (element->LiftElevationChanged()) sum += element->Area2D();
  }
  return sum;
}

// --- The surface node list

std::unique_ptr<TListData> TListNodeSurface::NewList() const { return std::make_unique<TListNodeSurface>(); }

namespace {

// Position along a Hilbert curve over a 2^Bits square grid. The curve's
// turn so far is kept as whether x and y are swapped and whether both are
// mirrored (the two commute), so that no step branches on the bits.
uint32_t PlanCurveKey(uint32_t X, uint32_t Y, int Bits) {
  uint32_t key = 0, swapped = 0, mirrored = 0;
  for (int b = Bits - 1; b >= 0; --b) {
    const uint32_t xb = (X >> b) & 1, yb = (Y >> b) & 1, differ = (xb ^ yb) & swapped;
    const uint32_t rx = xb ^ differ ^ mirrored, ry = yb ^ differ ^ mirrored;
    key = (key << 2) | ((3 * rx) ^ ry);
    const uint32_t turn = ry ^ 1;
    mirrored ^= turn & rx;
    swapped ^= turn;
  }
  return key;
}

// A node list being read from a stream into an empty list: its node objects
// are laid out in memory in plan order while the list keeps the stored
// order, so that walks over the triangles (whose order follows the plan)
// find a triangle's corners near those of the triangles before it. On the
// list's first NewData the records are read once into a scratch node for
// the positions (the count is the stored number just before the first
// record), ranked along the curve, and a pool block is taken for each;
// every NewData of the read then hands out the block of the next record's
// rank. Blocks no record took go back to the pool when the read ends.
struct TNodeReadLayout {
  TNodeReadLayout(TListNodeSurface* AList, TStream& AStream, TFileVersion AVersion)
      : List(AList), Stream(AStream), Version(AVersion) {}
  TNodeReadLayout(const TNodeReadLayout&) = delete;
  TNodeReadLayout& operator=(const TNodeReadLayout&) = delete;

  TListNodeSurface* List;
  TStream& Stream;
  TFileVersion Version;
  bool Tried = false;
  std::vector<void*> Blocks;
  std::vector<uint32_t> Ranks;
  std::size_t Placed = 0;
  // The first record whose position is out of range, -1 when none is
  // (known once the records were read for the layout).
  int FirstOutOfRange = -1;

  ~TNodeReadLayout() {
    for (std::size_t i = Placed; i < Blocks.size(); ++i) BlockPool::Free(Blocks[Ranks[i]], sizeof(TNodeSurface));
  }
  void Lay();
};

thread_local TNodeReadLayout* NodeReadLayout = nullptr;

void TNodeReadLayout::Lay() {
  Tried = true;
  const int64_t first = Stream.Position();
  std::vector<std::array<double, 2>> positions;
  int outOfRange = -1;
  try {
    if (first < 4) return;
    Stream.SetPosition(first - 4);
    const auto count = Stream.ReadAs<int32_t>();
    if (count < 2 || count > Stream.BytesLeft()) {
      Stream.SetPosition(first);
      return;
    }
    ResizeOnHugePages(positions, static_cast<std::size_t>(count));
    TNodeSurface scratch;
    for (std::size_t i = 0; i < positions.size(); ++i) {
      scratch.StreamData(rwRead, Version, Stream);
      const TCoOrd& p = scratch.CoOrd;
      positions[i] = {p.x, p.y};
      const bool inRange = CoOrdValueInRange(p.x) && CoOrdValueInRange(p.y) && (CoOrdValueInRange(p.z) || std::isnan(p.z));
      if (outOfRange < 0 && !inRange) outOfRange = static_cast<int>(i);
    }
  } catch (...) {
    // Read the plain way: the read itself meets the damage and says so.
    Stream.SetPosition(first);
    return;
  }
  Stream.SetPosition(first);
  std::vector<uint32_t> ranks = NodePlanOrderRanks(positions);
  std::vector<std::array<double, 2>>().swap(positions);
  std::vector<void*> blocks;
  ResizeOnHugePages(blocks, ranks.size());
  BlockPool::AllocateBatch(sizeof(TNodeSurface), blocks);
  Blocks = std::move(blocks);
  Ranks = std::move(ranks);
  FirstOutOfRange = outOfRange;
}

}  // namespace

std::vector<uint32_t> NodePlanOrderRanks(std::span<const std::array<double, 2>> Positions) {
  const std::size_t count = Positions.size();
  std::vector<uint32_t> ranks;
  ResizeOnHugePages(ranks, count);
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
  for (const auto& p : Positions) {
    // NaN is passed over (such a node is refused after the read anyway).
    if (p[0] < x0) x0 = p[0];
    if (p[0] > x1) x1 = p[0];
    if (p[1] < y0) y0 = p[1];
    if (p[1] > y1) y1 = p[1];
  }
  const double span = std::max(x1 - x0, y1 - y0);
  if (count < 2 || !std::isfinite(span) || !(span > 0)) {
    std::iota(ranks.begin(), ranks.end(), 0u);
    return ranks;
  }
  // About one node a cell: within a cell the given order is kept.
  int bits = 1;
  while (bits < 11 && (std::size_t(1) << (2 * bits)) < count) ++bits;
  const uint32_t cells = uint32_t(1) << bits;
  const double scale = cells / span;
  const auto cell = [cells, scale](double Value, double Lowest) {
    const double at = (Value - Lowest) * scale;
    return at >= 0 ? static_cast<uint32_t>(std::min<double>(at, cells - 1)) : 0u;
  };
  std::vector<uint32_t> keys, starts;
  ResizeOnHugePages(keys, count);
  ResizeOnHugePages(starts, (std::size_t(1) << (2 * bits)) + 1);
  for (std::size_t i = 0; i < count; ++i) {
    keys[i] = PlanCurveKey(cell(Positions[i][0], x0), cell(Positions[i][1], y0), bits);
    ++starts[keys[i] + 1];
  }
  for (std::size_t k = 1; k < starts.size(); ++k) starts[k] += starts[k - 1];
  for (std::size_t i = 0; i < count; ++i) ranks[i] = starts[keys[i]]++;
  return ranks;
}

std::unique_ptr<TData> TListNodeSurface::NewData() {
  std::unique_ptr<TNodeSurface> node;
  TNodeReadLayout* layout = NodeReadLayout;
  if (layout && layout->List == this) {
    if (!layout->Tried && Count() == 0) layout->Lay();
    if (layout->Placed < layout->Blocks.size())
      node.reset(new (layout->Blocks[layout->Ranks[layout->Placed++]]) TNodeSurface);
  }
  if (!node) node = std::make_unique<TNodeSurface>();
  if (OnNodeMade) OnNodeMade(node.get());
  return node;
}

TNodeSurface* TListNodeSurface::GetNodeSurface(int Index) const {
  if (Index < 0 || Index >= Count()) throw std::out_of_range("Argument out of range: node index");
  return static_cast<TNodeSurface*>(Items(Index));
}

void TListNodeSurface::GetProperties(TValueListStrings& Editor) {
  TListNode3D::GetProperties(Editor);
  if (Elements) Elements->GetProperties(Editor);
}

void TListNodeSurface::SetProperties(TValueListStrings& Editor) {
  TListNode3D::SetProperties(Editor);
  if (Elements) Elements->SetProperties(Editor);
}

void TListNodeSurface::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  if (ISurfaceRecordSink* sink = Action == rwRead ? TSurfaceRecordsScope::Sink() : nullptr) {
    // The records go to the sink (ReadData), the rest is read as ever.
    TListNode3D::StreamData(Action, Version, Stream, UpdateUI);
    sink->NodesEnd(ValueCount());
    if (Version <= TFileVersion::Create(1, 22)) (void)Stream.ReadAs<uint8_t>();
    return;
  }
  // Into an empty list the nodes are laid out in plan order (above).
  std::optional<TNodeReadLayout> layout;
  TNodeReadLayout* const outer = NodeReadLayout;
  if (Action == rwRead && Count() == 0) {
    layout.emplace(this, Stream, Version);
    NodeReadLayout = &*layout;
  }
  struct TRestore {
    TNodeReadLayout* Outer;
    ~TRestore() { NodeReadLayout = Outer; }
  } restore{outer};
  TListNode3D::StreamData(Action, Version, Stream, UpdateUI);
  // The layout read every record's position already: the first one out of
  // range is known, without a walk over the nodes in list order.
  int from = 0;
  const bool laidOut = layout && layout->Placed > 0 && layout->Placed == layout->Blocks.size();
  if (laidOut && layout->Placed == static_cast<std::size_t>(Count()))
    from = layout->FirstOutOfRange >= 0 ? layout->FirstOutOfRange : Count();
  // Positions no survey holds are damage, refused before anything works on
  // them (beyond the coordinate range the triangulation's tests overflow).
  // A node without an elevation (NaN z) is one the surface keeps.
  if (Action == rwRead) RefuseStoredCoOrdsOutOfRange(from);
  if (Version <= TFileVersion::Create(1, 22)) {
    if (Action == rwWrite)
      Stream.WriteValue(static_cast<uint8_t>(0));
    else
      (void)Stream.ReadAs<uint8_t>();
  }
}

int TListNodeSurface::ReadData(TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  ISurfaceRecordSink* sink = TSurfaceRecordsScope::Sink();
  if (!sink) return TListNode3D::ReadData(Version, Stream, UpdateUI);
  // The count checked as the list's reader checks it, then each record read
  // into one scratch node and handed over.
  const int32_t count = Stream.ReadAs<int32_t>();
  CheckStoredCount(Stream, count, MinStoredItemSize(), Descriptor() + QStringLiteral(" item"));
  sink->NodesBegin(*this, count);
  TNodeSurface scratch;
  for (int32_t i = 0; i < count; ++i) {
    scratch.StreamData(rwRead, Version, Stream);
    sink->Node(scratch);
    if (UpdateUI && (i & 255) == 0) UpdateUI->SetProgress(Stream.Position());
  }
  return count;
}

namespace {

thread_local ISurfaceRecordSink* RecordSink = nullptr;

}  // namespace

TSurfaceRecordsScope::TSurfaceRecordsScope(ISurfaceRecordSink& Sink) : FOuter(RecordSink) { RecordSink = &Sink; }

TSurfaceRecordsScope::~TSurfaceRecordsScope() { RecordSink = FOuter; }

ISurfaceRecordSink* TSurfaceRecordsScope::Sink() { return RecordSink; }

void TListNodeSurface::DisposeChecked(const TArrayBoolean& DataChecked) {
  if (Elements) Elements->LocatorReset();
  TListNode3D::DisposeChecked(DataChecked);
}

void TListNodeSurface::RemoveAll(const TIndexValid& Valid) {
  if (Elements) Elements->LocatorReset();
  if (const auto& onDelete = OnDelete())
    for (int i = 0; i < Count(); ++i)
      if (!Valid || Valid(i)) onDelete(Items(i));
  TListNode3D::RemoveAll(Valid);
}

void TListNodeSurface::DisposeMarkedData(TUndoList* UndoList, TUndoRedo* UndoRedo, const TArrayBoolean& MarkedData) {
  if (Elements) Elements->LocatorReset();
  TListNode3D::DisposeMarkedData(UndoList, UndoRedo, MarkedData);
}

void TListNodeSurface::ClearRunState() {
  for (int i = 0; i < Count(); ++i) GetNode(i)->RunState = rsNone;
}

void TListNodeSurface::ResetPreRunElevations() {
  for (int i = 0; i < Count(); ++i) {
    TNode3D* node = GetNode(i);
    TNodeDepositionData& data = node->RunData();
    node->CoOrd.z = data.Elevation;
    data.FinalData.Elevation = data.Elevation;
  }
  if (Elements) Elements->LocatorReset();
}

void TListNodeSurface::CullNoElement() {
  TArrayBoolean flags(static_cast<std::size_t>(Count()), 0);
  for (int i = 0; i < Count(); ++i) flags[static_cast<std::size_t>(i)] = !GetNode(i)->HasElements();
  DisposeChecked(flags);
}

std::shared_ptr<TUndoListData> TListNodeSurface::GetUndoDeleteNodeElements(TNode3D* Node) {
  if (!Node || !Node->HasElements() || !Elements) return nullptr;
  auto undo = std::make_shared<TUndoListData>(true, nullptr, Elements);
  // A copy: each delete takes the triangle out of Node's own array.
  const std::vector<TNodeContainer*> elements(Node->Elements.begin(), Node->Elements.end());
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    const int index = Elements->IndexOf(static_cast<TElementSurface*>(*it));
    undo->Push(Elements->GetUndo(1001, index, nullptr));
    Elements->Delete(index);
  }
  return undo;
}

void TListNodeSurface::ValidateCoincident(const IUpdateUIPtr& UpdateUI) {
  if (UpdateUI) UpdateUI->Initialise(QStringLiteral("Validating Elements"), 0, Count());
  try {
    TArrayBoolean flags(static_cast<std::size_t>(Count()), 0);
    SortAscending();
    if (UpdateUI) UpdateUI->UpdateStatus(QStringLiteral("Validating nodes..."));
    int i = 0;
    while (i < Count() - 1) {
      TNode3D* keep = GetNode(i);
      ++i;
      while (i < Count() && GetNode(i)->CoIncident(keep->CoOrd, 0)) {
        flags[static_cast<std::size_t>(i)] = 1;
        MergeNodeElements(GetNode(i), keep);
        ++i;
      }
      if (UpdateUI) UpdateUI->SetProgress(i);
    }
    // The boundary edges still name the merged nodes: rebuilt before those
    // are freed.
    if (Elements) Elements->GenerateBoundary();
    DisposeChecked(flags);
  } catch (...) {
    if (UpdateUI) UpdateUI->Finalise();
    throw;
  }
  if (UpdateUI) UpdateUI->Finalise();
}

void TListNodeSurface::MergeNodeElements(TNode3D* Node, TNode3D* KeepNode) {
  for (TNodeContainer* container : Node->Elements) {
    auto* element = static_cast<TElement*>(container);
    element->ReplaceNode(Node, KeepNode);
    if (!KeepNode->HasElement(element)) KeepNode->AddElement(element);
  }
  Node->Elements.clear();
}
