// The triangle list's index mesh: built on demand beside the triangles, and
// the operations that edit both together (constraint by swaps, the cavity
// step of one node, a whole new triangulation), so that the kernels' work
// comes back as the list's triangles and node links.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

#include "core/HugePages.h"
#include "core/Parallel.h"
#include "surface/ListElementSurface.h"
#include "surface/TinMeshCache.h"

TTinMeshCache& TListElementSurface::MeshCache() const {
  {
    // Nodes appended since the build join it in place (no parallel loop).
    const std::lock_guard lock(FLocatorLock);
    if (FMeshCache && FNodes && static_cast<int>(FMeshCache->Nodes.size()) != FNodes->Count() &&
        !FMeshCache->Extend(*FNodes))
      FMeshCache.reset();
    if (FMeshCache) return *FMeshCache;
  }
  // A new one is built with no lock held (its build runs parallel loops),
  // then published; one built meanwhile by another thread wins.
  auto cache = std::make_unique<TTinMeshCache>();
  if (FNodes) cache->Build(*this, *FNodes);
  const std::lock_guard lock(FLocatorLock);
  if (!FMeshCache) FMeshCache = std::move(cache);
  return *FMeshCache;
}

bool TListElementSurface::IndexMeshBuilt() const {
  const std::lock_guard lock(FLocatorLock);
  return FMeshCache != nullptr;
}

const TTriangleLocator& TListElementSurface::WalkLocator() const {
  const TTinMeshCache& cache = MeshCache();
  return cache.HasIsolated() ? cache.OwnLocator() : Locator();
}

void TListElementSurface::ApplyMesh(std::span<const int32_t> Triangles) {
  if (!FMeshCache) return;
  TTinMeshCache& cache = *FMeshCache;
  cache.Rewritten(Triangles);
  // The boundary is left alone: swaps keep it, and an insertion changes it
  // only where its node splits a boundary edge (InsertNodeMesh sees to
  // that).
  thread_local std::vector<int32_t> rewritten;
  rewritten.clear();
  // The triangles' objects, the nodes they take and those nodes' links lie
  // anywhere in memory: all are asked for at once, level by level, rather
  // than each read waiting for the one before.
  const int count = Count();
  for (const int32_t t : Triangles)
    if (t >= 0 && t < count) __builtin_prefetch(Items(t));
  for (const int32_t t : Triangles) {
    if (t < 0 || t >= cache.Mesh.TriangleCount()) continue;
    for (const int32_t n : cache.Mesh.Triangles[static_cast<std::size_t>(t)].Nodes)
      if (n >= 0) __builtin_prefetch(cache.Nodes[static_cast<std::size_t>(n)]);
  }
  for (const int32_t t : Triangles) {
    if (t < 0 || t >= cache.Mesh.TriangleCount()) continue;
    for (const int32_t n : cache.Mesh.Triangles[static_cast<std::size_t>(t)].Nodes)
      if (n >= 0) __builtin_prefetch(cache.Nodes[static_cast<std::size_t>(n)]->Elements.data());
  }
  for (const int32_t t : Triangles) {
    if (t < 0 || t >= cache.Mesh.TriangleCount()) continue;
    while (Count() <= t) TListData::Add();
    auto* element = static_cast<TElementSurface*>(Items(t));
    const TTinTriangle& tri = cache.Mesh.Triangles[static_cast<std::size_t>(t)];
    TNode3D* nodes[3];
    for (int k = 0; k < 3; ++k) nodes[k] = tri.Nodes[k] >= 0 ? cache.Nodes[static_cast<std::size_t>(tri.Nodes[k])] : nullptr;
    if (element->NodeCount() == 3 && element->Node(0) == nodes[0] && element->Node(1) == nodes[1] &&
        element->Node(2) == nodes[2])
      continue;
    // Only the nodes that leave or join the triangle change their lists (a
    // swap keeps two of the three): the links of the others stay in place.
    TNode3D* before[3] = {nullptr, nullptr, nullptr};
    if (element->NodeCount() != 3) element->SetNodeCount(3);
    for (int k = 0; k < 3; ++k) before[k] = element->Node(k);
    const auto in = [](TNode3D* const (&Set)[3], const TNode3D* Node) {
      return Set[0] == Node || Set[1] == Node || Set[2] == Node;
    };
    for (TNode3D* node : before)
      if (node && !in(nodes, node)) node->RemoveElement(element);
    for (int k = 0; k < 3; ++k) element->PutNode(k, nodes[k]);
    for (TNode3D* node : nodes)
      if (node && !in(before, node)) node->AddElement(element);
    element->SetLimits();
    rewritten.push_back(t);
  }
  // What callers keep of the triangles (the outline, a run's arrays) is
  // made again.
  if (!rewritten.empty()) MoveChangeStamp();
  // The point index follows the rewritten triangles instead of being built
  // again: a series of insertions then costs what each one touches.
  const std::lock_guard lock(FLocatorLock);
  if (!FLocatorBuilt.load(std::memory_order_relaxed) || rewritten.empty()) return;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  thread_local std::vector<TPlanTriangle> corners;
  corners.resize(rewritten.size());
  for (std::size_t i = 0; i < rewritten.size(); ++i) {
    const TElement* element = Element(rewritten[i]);
    for (int k = 0; k < 3; ++k) {
      const TNode3D* node = element->GetNode(k);
      corners[i].X[k] = node ? node->CoOrd.x : nan;
      corners[i].Y[k] = node ? node->CoOrd.y : nan;
    }
  }
  FLocator.Update(rewritten, corners);
  // Triangles appended past the list's own count (none in practice) would
  // leave the index behind it: built again then.
  if (FLocator.TriangleCount() != Count()) {
    FLocatorBuilt.store(false, std::memory_order_release);
    FLocator.Clear();
  }
}

std::vector<TSegmentReport> TListElementSurface::ConstrainSegments(std::span<const std::array<TNode3D*, 2>> Segments,
                                                                   bool Fresh) {
  if (Segments.empty()) return {};
  TTinMeshCache& cache = MeshCache();
  if (Fresh) {
    cache.Mesh.Constraints.clear();
    cache.BreakLinesMarked = false;
  }
  std::vector<std::array<int32_t, 2>> segments(Segments.size());
  for (std::size_t i = 0; i < Segments.size(); ++i)
    segments[i] = {cache.IndexOf(Segments[i][0]), cache.IndexOf(Segments[i][1])};
  std::vector<int32_t> swapped;
  std::vector<TSegmentReport> reports;
  cache.Mesh.SwapLog = &swapped;
  try {
    reports = ::ConstrainSegments(cache.Mesh, cache.CoOrds, segments);
  } catch (...) {
    cache.Mesh.SwapLog = nullptr;
    // The mesh may be half way through: it no longer speaks for the list.
    LocatorReset();
    throw;
  }
  cache.Mesh.SwapLog = nullptr;
  std::sort(swapped.begin(), swapped.end());
  swapped.erase(std::unique(swapped.begin(), swapped.end()), swapped.end());
  ApplyMesh(swapped);
  return reports;
}

TInsertResult TListElementSurface::InsertNodeMesh(TNode3D* Node, TElementSurface* StartElement) {
  TTinMeshCache& cache = MeshCache();
  const int32_t node = cache.IndexOf(Node);
  if (node < 0) return {};
  // The copy of the position is the one the mesh works with.
  cache.CoOrds[static_cast<std::size_t>(node)] = Node->CoOrd;
  const int32_t start = MeshStart(Node->CoOrd, StartElement);
  if (start < 0) {
    TInsertResult outside;
    outside.Status = isOutside;
    return outside;
  }
  TInsertResult result = ::InsertNode(cache.Mesh, cache.CoOrds, node, start);
  if (result.Status != isInserted) return result;
  cache.NoteStart(Node->CoOrd, result.Triangles.front());
  ApplyMesh(result.Triangles);
  // A node on a boundary edge splits it: the fan leaves two open edges at
  // the node, which replace the edge in the boundary list.
  if (UpdateBoundaryEdgeList && BoundaryEdgeList) {
    int32_t before = -1, after = -1;
    for (const int32_t t : result.Triangles) {
      const TTinTriangle& tri = cache.Mesh.Triangles[static_cast<std::size_t>(t)];
      for (int k = 0; k < 3; ++k) {
        if (tri.Twins[k] >= 0) continue;
        if (tri.Nodes[TinNext(k)] == node) before = tri.Nodes[k];
        if (tri.Nodes[k] == node) after = tri.Nodes[TinNext(k)];
      }
    }
    if (before >= 0 && after >= 0) {
      TNode3D* a = cache.Nodes[static_cast<std::size_t>(before)];
      TNode3D* b = cache.Nodes[static_cast<std::size_t>(after)];
      // Toggled out (an edge of the list is taken out by adding it again).
      BoundaryEdgeList->Add(a, b, true);
      BoundaryEdgeList->Add(a, Node, false);
      BoundaryEdgeList->Add(Node, b, false);
    }
  }
  return result;
}

int32_t TListElementSurface::MeshLocate(const TCoOrd& CoOrd) const {
  const TTinMeshCache& cache = MeshCache();
  if (!cache.CoversConvexRegion()) return -2;
  // No triangle holds a point that is no number or lies beyond the
  // coordinate range (every corner of the mesh lies within it).
  if (!CoOrdValueInRange(CoOrd.x) || !CoOrdValueInRange(CoOrd.y)) return -1;
  // No two triangles overlap: the one a walk ends in holds the point, and
  // the point index's answer (the lowest of the triangles holding the point
  // by the plan test, its tolerance included) is among the few round it.
  int32_t exit = -1;
  const int32_t walked = WalkToPoint(cache.Mesh, cache.CoOrds, CoOrd, cache.StartNear(CoOrd), &exit);
  if (walked >= 0) return cache.LocateNear(CoOrd, walked);
  // Beyond the outline: the region lies left of the side the walk left by,
  // so a point farther from that side's line than the plan test reaches is
  // in no triangle. One nearer may be held on a side of the outline.
  return exit >= 0 && cache.BeyondReach(CoOrd, exit) ? -1 : -2;
}

int32_t TListElementSurface::MeshIndexLocate(const TCoOrd& CoOrd) const {
  const int32_t found = MeshLocate(CoOrd);
  return found != -2 ? found : WalkLocator().Locate(CoOrd);
}

int32_t TListElementSurface::MeshStart(const TCoOrd& CoOrd, TElementSurface* StartElement) const {
  const TTinMeshCache& cache = MeshCache();
  int32_t start = StartElement ? IndexOf(StartElement) : MeshIndexLocate(CoOrd);
  if (start >= 0 && cache.Mesh.Triangles[static_cast<std::size_t>(start)].Nodes[0] < 0) start = -1;
  return start;
}

TInsertResult TListElementSurface::ProbeInsertion(const TCoOrd& CoOrd, TElementSurface* StartElement) const {
  const int32_t start = MeshStart(CoOrd, StartElement);
  if (start < 0) {
    TInsertResult outside;
    outside.Status = CoOrdValueInRange(CoOrd.x) && CoOrdValueInRange(CoOrd.y) ? isOutside : isInvalid;
    return outside;
  }
  const TTinMeshCache& cache = MeshCache();
  return ::ProbeInsertion(cache.Mesh, cache.CoOrds, CoOrd, start);
}

std::vector<TSegmentReport> TListElementSurface::MarkSegments(std::span<const std::array<TNode3D*, 2>> Segments) {
  std::vector<TSegmentReport> reports;
  TTinMeshCache& cache = MeshCache();
  for (std::size_t i = 0; i < Segments.size(); ++i) {
    const TConstrainStatus status =
        ::MarkSegment(cache.Mesh, cache.CoOrds, cache.IndexOf(Segments[i][0]), cache.IndexOf(Segments[i][1]));
    if (status != csHonoured) reports.push_back({static_cast<int32_t>(i), status});
  }
  return reports;
}

void TListElementSurface::AssignMesh(TTinMesh&& Mesh, std::vector<TCoOrd>&& CoOrds, bool KeepMesh) {
  if (Count() > 0) TListData::RemoveAll(nullptr);
  LocatorReset();
  if (!FNodes) return;
  // The mesh becomes the index mesh. Every node's triangle list is written
  // below (empty for a node no triangle uses).
  auto cache = std::make_unique<TTinMeshCache>();
  cache->Adopt(std::move(Mesh), *FNodes, std::move(CoOrds));
  MakeMeshTriangles(cache->Mesh, cache->Nodes, false);
  TMeshNodeLinks links = FileMeshNodeLinks(cache->Mesh, cache->Nodes.size());
  if (KeepMesh) {
    AssignNodeLinks(links, cache->Nodes, false);
    const std::lock_guard lock(FLocatorLock);
    FMeshCache = std::move(cache);
    return;
  }
  // The mesh and its copy of the positions go before the links take their
  // blocks (at survey scale some 80 bytes a node less at the peak): the
  // first walk or insertion makes them again from the triangles.
  const std::vector<TNode3D*> linked = std::move(cache->Nodes);
  cache.reset();
  AssignNodeLinks(links, linked, false);
}

void TListElementSurface::AssignMesh(TTinMesh&& Mesh, std::span<const int32_t> Order, std::vector<TCoOrd>&& CoOrds,
                                     bool KeepMesh) {
  if (Count() > 0) TListData::RemoveAll(nullptr);
  LocatorReset();
  if (!FNodes) return;
  const auto nodeCount = static_cast<std::size_t>(FNodes->Count());
  const auto inserted = static_cast<int64_t>(Order.size());
  // The node objects in the mesh's numbering: one pass of independent
  // reads, after which every corner the triangles and links read lies near
  // the last one.
  std::vector<TNode3D*> nodes;
  ResizeOnHugePages(nodes, Order.size());
  ParallelForChunks(0, inserted, [&](int64_t Begin, int64_t End) {
    for (int64_t s = Begin; s < End; ++s)
      nodes[static_cast<std::size_t>(s)] = FNodes->GetNode(Order[static_cast<std::size_t>(s)]);
  });
  if (KeepMesh) {
    MakeMeshTriangles(Mesh, nodes, false);
    TMeshNodeLinks links = FileMeshNodeLinks(Mesh, nodes.size());
    AssignNodeLinks(links, nodes, true);
  } else {
    // What the triangles do not need goes before they are made; the links
    // are filed first, so that the mesh's memory goes back behind the
    // triangles as they are made, and the filed links' behind the nodes as
    // they take them: at the peak little more than the finished surface is
    // held. The first walk or insertion makes the mesh again from the
    // triangles.
    std::vector<TCoOrd>().swap(CoOrds);
    std::vector<int32_t>().swap(Mesh.NodeTriangles);
    TMeshNodeLinks links = FileMeshNodeLinks(Mesh, nodes.size());
    MakeMeshTriangles(Mesh, nodes, true);
    Mesh = TTinMesh();
    AssignNodeLinks(links, nodes, true);
  }
  std::vector<TNode3D*>().swap(nodes);
  // A node the mesh does not number (not taken up) has no triangles.
  if (Order.size() != nodeCount) {
    std::vector<uint8_t> numbered(nodeCount, 0);
    for (const int32_t i : Order) numbered[static_cast<std::size_t>(i)] = 1;
    for (std::size_t i = 0; i < nodeCount; ++i)
      if (!numbered[i]) FNodes->GetNode(static_cast<int>(i))->Elements.Release();
  }
  if (!KeepMesh) return;
  // The index mesh speaks the list's numbering.
  ParallelForChunks(0, Mesh.TriangleCount(), [&](int64_t Begin, int64_t End) {
    for (int64_t t = Begin; t < End; ++t)
      for (int32_t& n : Mesh.Triangles[static_cast<std::size_t>(t)].Nodes)
        if (n >= 0) n = Order[static_cast<std::size_t>(n)];
  });
  std::vector<int32_t> nodeTriangles;
  nodeTriangles.reserve(TTinMeshCache::WithRoom(nodeCount));
  nodeTriangles.assign(nodeCount, -1);
  for (std::size_t s = 0; s < Order.size(); ++s)
    nodeTriangles[static_cast<std::size_t>(Order[s])] = Mesh.NodeTriangles[s];
  Mesh.NodeTriangles = std::move(nodeTriangles);
  auto cache = std::make_unique<TTinMeshCache>();
  cache->Adopt(std::move(Mesh), *FNodes, std::move(CoOrds));
  const std::lock_guard lock(FLocatorLock);
  FMeshCache = std::move(cache);
}

// Work over millions of triangles or nodes in steps of this many, each a
// parallel loop, where memory read once goes back behind the work.
constexpr int64_t MeshReleaseStep = int64_t(1) << 17;

void TListElementSurface::MakeMeshTriangles(TTinMesh& Mesh, std::span<TNode3D* const> Nodes, bool ReleaseMesh) {
  const int32_t count = Mesh.TriangleCount();
  // The objects in parallel, each chunk's blocks taken at
  // once (side by side in memory, in list order); the list takes them in
  // order after.
  // With room for the triangles of a series of insertions (the list adopts
  // this array).
  std::vector<std::unique_ptr<TData>> made;
  const std::size_t room = TTinMeshCache::WithRoom(static_cast<std::size_t>(count));
  made.reserve(room);
  AdviseHugePages(made.data(), room * sizeof(std::unique_ptr<TData>));
  made.resize(static_cast<std::size_t>(count));
  // The mesh's open edges (their two mesh nodes) as each chunk meets them.
  std::mutex openLock;
  std::vector<std::pair<int64_t, std::vector<std::array<int32_t, 2>>>> open;
  const auto makeChunk = [&](int64_t Begin, int64_t End) {
    std::vector<void*> blocks(static_cast<std::size_t>(End - Begin));
    BlockPool::AllocateBatch(sizeof(TElementSurface), blocks);
    std::vector<std::array<int32_t, 2>> chunkOpen;
    for (int64_t t = Begin; t < End; ++t) {
      auto* element = new (blocks[static_cast<std::size_t>(t - Begin)]) TElementSurface(FNodes);
      made[static_cast<std::size_t>(t)].reset(element);
      const TTinTriangle& tri = Mesh.Triangles[static_cast<std::size_t>(t)];
      for (int k = 0; k < 3; ++k) element->PutNode(k, Nodes[static_cast<std::size_t>(tri.Nodes[k])]);
      for (int k = 0; k < 3; ++k)
        if (tri.Twins[k] < 0) chunkOpen.push_back({tri.Nodes[k], tri.Nodes[TinNext(k)]});
    }
    if (chunkOpen.empty()) return;
    const std::lock_guard lock(openLock);
    open.emplace_back(Begin, std::move(chunkOpen));
  };
  // In steps, the mesh's pages going back behind each (when asked).
  TPageReleaser release(Mesh.Triangles.data(), Mesh.Triangles.size() * sizeof(TTinTriangle), ReleaseMesh);
  for (int64_t first = 0; first < count; first += MeshReleaseStep) {
    const int64_t last = std::min<int64_t>(count, first + MeshReleaseStep);
    ParallelForChunks(first, last, makeChunk);
    release.Advance(Mesh.Triangles.data() + last);
  }
  TListData::AddRange(made);
  // Emptied by the list: its array goes before the links are made.
  std::vector<std::unique_ptr<TData>>().swap(made);
  // The boundary: the open edges in triangle and edge order, as generating
  // it from the node links would give them.
  BoundaryEdgeList = std::make_unique<TTwoDEdgeList>(true, eoAntiClockwise, FNodes);
  std::sort(open.begin(), open.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
  for (const auto& [begin, edges] : open)
    for (const auto& edge : edges)
      BoundaryEdgeList->Add(Nodes[static_cast<std::size_t>(edge[0])], Nodes[static_cast<std::size_t>(edge[1])], false);
  BoundaryEdgeList->SetClosed(BoundaryEdgeList->Count() > 0);
}

TListElementSurface::TMeshNodeLinks TListElementSurface::FileMeshNodeLinks(const TTinMesh& Mesh,
                                                                             std::size_t NodeCount) {
  // Each node's count of corners, then the triangles filed under their
  // nodes (both over the triangles in parallel, counting through atomics).
  const int32_t count = Mesh.TriangleCount();
  const auto valid = [NodeCount](int32_t Node) { return Node >= 0 && static_cast<std::size_t>(Node) < NodeCount; };
  // The arrays indexed by node or by filed corner are met in no order at
  // all (millions of entries): on huge pages, as the mesh's are.
  TMeshNodeLinks links;
  links.Offsets.assign(NodeCount + 1, 0);
  TTinArray<uint32_t>& offsets = links.Offsets;
  if (CPUCount() == 1) {
    // On one processor: plain counts, and the triangles filed in ascending
    // order as they are met (no atomics, nothing to sort after).
    for (int32_t t = 0; t < count; ++t)
      for (const int32_t n : Mesh.Triangles[static_cast<std::size_t>(t)].Nodes)
        if (valid(n)) ++offsets[static_cast<std::size_t>(n) + 1];
    for (std::size_t n = 0; n < NodeCount; ++n) offsets[n + 1] += offsets[n];
    links.Triangles.resize(offsets[NodeCount]);
    TTinArray<uint32_t> fill(offsets.begin(), offsets.end() - 1);
    for (int32_t t = 0; t < count; ++t)
      for (const int32_t n : Mesh.Triangles[static_cast<std::size_t>(t)].Nodes)
        if (valid(n)) links.Triangles[fill[static_cast<std::size_t>(n)]++] = t;
    links.Sorted = true;
    return links;
  }
  ParallelForChunks(0, count, [&](int64_t Begin, int64_t End) {
    for (int64_t t = Begin; t < End; ++t)
      for (const int32_t n : Mesh.Triangles[static_cast<std::size_t>(t)].Nodes)
        if (valid(n)) std::atomic_ref<uint32_t>(offsets[static_cast<std::size_t>(n) + 1]).fetch_add(1, std::memory_order_relaxed);
  });
  for (std::size_t n = 0; n < NodeCount; ++n) offsets[n + 1] += offsets[n];
  // Every place is written below: no need to clear it first.
  links.Triangles.resize(offsets[NodeCount]);
  {
    TTinArray<uint32_t> fill(offsets.begin(), offsets.end() - 1);
    ParallelForChunks(0, count, [&](int64_t Begin, int64_t End) {
      for (int64_t t = Begin; t < End; ++t)
        for (const int32_t n : Mesh.Triangles[static_cast<std::size_t>(t)].Nodes)
          if (valid(n))
            links.Triangles[std::atomic_ref<uint32_t>(fill[static_cast<std::size_t>(n)]).fetch_add(1, std::memory_order_relaxed)] =
                static_cast<int32_t>(t);
    });
  }
  return links;
}

void TListElementSurface::AssignNodeLinks(TMeshNodeLinks& Links, std::span<TNode3D* const> Nodes, bool ReleaseNodes) {
  // Each node's few put back in ascending order, and the links handed to the
  // nodes chunk by chunk; in steps, the filed links' pages (and the node
  // array's, when asked) going back behind each.
  const TTinArray<uint32_t>& offsets = Links.Offsets;
  int32_t* linked = Links.Triangles.data();
  const auto assignChunk = [&](int64_t Begin, int64_t End) {
    const uint32_t first = offsets[static_cast<std::size_t>(Begin)], last = offsets[static_cast<std::size_t>(End)];
    std::vector<TElementLinks*> links(static_cast<std::size_t>(End - Begin));
    std::vector<uint32_t> from(links.size() + 1);
    std::vector<TNodeContainer*> elements(last - first);
    for (int64_t n = Begin; n < End; ++n) {
      const auto i = static_cast<std::size_t>(n - Begin);
      links[i] = &Nodes[static_cast<std::size_t>(n)]->Elements;
      const uint32_t a = offsets[static_cast<std::size_t>(n)], b = offsets[static_cast<std::size_t>(n) + 1];
      from[i] = a - first;
      if (!Links.Sorted) std::sort(linked + a, linked + b);
      for (uint32_t k = a; k < b; ++k) elements[k - first] = static_cast<TElementSurface*>(Items(linked[k]));
    }
    from.back() = last - first;
    TElementLinks::AssignMany(links, from, elements);
  };
  const auto count = static_cast<int64_t>(Nodes.size());
  TPageReleaser releaseLinks(linked, Links.Triangles.size() * sizeof(int32_t));
  TPageReleaser releaseNodes(Nodes.data(), Nodes.size() * sizeof(TNode3D*), ReleaseNodes);
  for (int64_t first = 0; first < count; first += MeshReleaseStep) {
    const int64_t last = std::min<int64_t>(count, first + MeshReleaseStep);
    ParallelForChunks(first, last, assignChunk);
    releaseLinks.Advance(linked + offsets[static_cast<std::size_t>(last)]);
    releaseNodes.Advance(Nodes.data() + last);
  }
  TTinArray<int32_t>().swap(Links.Triangles);
}
