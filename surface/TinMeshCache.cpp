#include "surface/TinMeshCache.h"

#include <array>

#include "core/ListData.h"
#include "core/Parallel.h"
#include "geometry/Element.h"
#include "geometry/Node3D.h"
#include "surface/Predicates.h"

void TTinMeshCache::CopyNodes(const TListData& NodeList, bool Positions) {
  const int count = NodeList.Count();
  Nodes.resize(static_cast<std::size_t>(count));
  if (Positions) CoOrds.resize(static_cast<std::size_t>(count));
  ParallelForChunks(0, count, [&](int64_t Begin, int64_t End) {
    for (int64_t i = Begin; i < End; ++i) {
      auto* node = static_cast<TNode3D*>(NodeList.Items(static_cast<int>(i)));
      Nodes[static_cast<std::size_t>(i)] = node;
      if (Positions) CoOrds[static_cast<std::size_t>(i)] = node->CoOrd;
    }
  });
  std::lock_guard lock(FIndexLock);
  if (!FIndex.empty()) FIndex = {};
}

void TTinMeshCache::Build(const TListData& Elements, const TListData& NodeList) {
  CopyNodes(NodeList);
  FHasIsolated = false;
  Changed();
  const int count = Elements.Count();
  std::vector<std::array<int32_t, 3>> triangles(static_cast<std::size_t>(count));
  // Positions first (in parallel), then the few corners whose position does
  // not lead to them are looked up by identity.
  ParallelForChunks(0, count, [&](int64_t Begin, int64_t End) {
    for (int64_t t = Begin; t < End; ++t) {
      const auto* element = static_cast<const TElement*>(Elements.Items(static_cast<int>(t)));
      std::array<int32_t, 3>& tri = triangles[static_cast<std::size_t>(t)];
      tri = {-1, -1, -1};
      if (element->NodeCount() != 3) continue;
      for (int k = 0; k < 3; ++k) {
        const TNode3D* node = element->GetNode(k);
        if (!node) {
          tri = {-1, -1, -1};
          break;
        }
        const int position = node->DataIndex();
        tri[k] = position >= 0 && position < static_cast<int>(Nodes.size()) && Nodes[static_cast<std::size_t>(position)] == node
                     ? position
                     : -2;
      }
    }
  });
  for (int t = 0; t < count; ++t) {
    std::array<int32_t, 3>& tri = triangles[static_cast<std::size_t>(t)];
    const auto* element = static_cast<const TElement*>(Elements.Items(t));
    for (int k = 0; k < 3; ++k)
      if (tri[k] == -2) tri[k] = IndexOf(element->GetNode(k));
    bool valid = tri[0] >= 0 && tri[1] >= 0 && tri[2] >= 0;
    if (valid) {
      const TCoOrd& a = CoOrds[static_cast<std::size_t>(tri[0])];
      const TCoOrd& b = CoOrds[static_cast<std::size_t>(tri[1])];
      const TCoOrd& c = CoOrds[static_cast<std::size_t>(tri[2])];
      valid = Predicates::Orient2D(a.x, a.y, b.x, b.y, c.x, c.y) > 0;
    }
    if (!valid) {
      tri = {-1, -1, -1};
      FHasIsolated = true;
    }
  }
  Mesh = TTinMesh::Create(static_cast<int32_t>(Nodes.size()), triangles);
}

void TTinMeshCache::Adopt(TTinMesh&& AMesh, const TListData& NodeList, std::vector<TCoOrd>&& ACoOrds) {
  const bool given = !ACoOrds.empty() && ACoOrds.size() == static_cast<std::size_t>(NodeList.Count());
  if (given) CoOrds = std::move(ACoOrds);
  CopyNodes(NodeList, !given);
  FHasIsolated = false;
  Changed();
  Mesh = std::move(AMesh);
  Mesh.SwapLog = nullptr;
  Mesh.NodeTriangles.resize(Nodes.size(), -1);
}

bool TTinMeshCache::Extend(const TListData& NodeList) {
  const std::size_t count = static_cast<std::size_t>(NodeList.Count());
  if (count < Nodes.size()) return false;
  // The nodes already held must still lead the list; checked at the ends
  // and by position, which the list keeps. A list sorted since holds them
  // in another order: the mesh is then renumbered to it.
  for (std::size_t i : {std::size_t(0), Nodes.size() / 2, Nodes.size() - 1})
    if (i < Nodes.size() && NodeList.Items(static_cast<int>(i)) != Nodes[i]) {
      if (!Renumber(NodeList)) return false;
      break;
    }
  if (count == Nodes.size()) return true;
  {
    // Made again when next needed (a clear would sweep all its buckets,
    // once per node appended).
    std::lock_guard lock(FIndexLock);
    if (!FIndex.empty()) FIndex = {};
  }
  for (std::size_t i = Nodes.size(); i < count; ++i) {
    auto* node = static_cast<TNode3D*>(NodeList.Items(static_cast<int>(i)));
    Nodes.push_back(node);
    CoOrds.push_back(node->CoOrd);
    Mesh.NodeTriangles.push_back(-1);
  }
  return true;
}

bool TTinMeshCache::Renumber(const TListData& NodeList) {
  const std::size_t count = Nodes.size();
  if (static_cast<std::size_t>(NodeList.Count()) < count) return false;
  // Each node's place in the list, from its own number, which the list
  // keeps; any node that is not where its number says, or has left the
  // first places, means the list is not a reordering of these nodes.
  std::vector<int32_t> to(count);
  for (std::size_t i = 0; i < count; ++i) {
    const int j = Nodes[i]->DataIndex();
    if (j < 0 || static_cast<std::size_t>(j) >= count || NodeList.Items(j) != Nodes[i]) return false;
    to[i] = j;
  }
  std::vector<TNode3D*> nodes(count);
  std::vector<TCoOrd> coOrds(count);
  std::vector<int32_t> nodeTriangles(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto j = static_cast<std::size_t>(to[i]);
    nodes[j] = Nodes[i];
    coOrds[j] = CoOrds[i];
    nodeTriangles[j] = Mesh.NodeTriangles[i];
  }
  for (TTinTriangle& t : Mesh.Triangles)
    for (int32_t& n : t.Nodes)
      if (n >= 0) n = to[static_cast<std::size_t>(n)];
  Nodes = std::move(nodes);
  CoOrds = std::move(coOrds);
  Mesh.NodeTriangles = std::move(nodeTriangles);
  Changed();
  std::lock_guard lock(FIndexLock);
  if (!FIndex.empty()) FIndex = {};
  return true;
}

int32_t TTinMeshCache::IndexOf(const TNode3D* Node) const {
  if (!Node) return -1;
  const int position = Node->DataIndex();
  if (position >= 0 && position < static_cast<int>(Nodes.size()) && Nodes[static_cast<std::size_t>(position)] == Node)
    return position;
  std::lock_guard lock(FIndexLock);
  if (FIndex.empty() && !Nodes.empty()) {
    FIndex.reserve(Nodes.size());
    for (std::size_t i = 0; i < Nodes.size(); ++i) FIndex.emplace(Nodes[i], static_cast<int32_t>(i));
  }
  const auto found = FIndex.find(Node);
  return found == FIndex.end() ? -1 : found->second;
}

std::size_t TTinMeshCache::MemoryBytes() const {
  return Mesh.MemoryBytes() + CoOrds.capacity() * sizeof(TCoOrd) + Nodes.capacity() * sizeof(TNode3D*);
}

const TTriangleLocator& TTinMeshCache::OwnLocator() const {
  if (FOwnLocatorBuilt.load(std::memory_order_acquire)) return FOwnLocator;
  // Built with no lock held, then published (the first one built serves).
  TTriangleLocator built;
  built.Build(CoOrds, Mesh);
  std::lock_guard lock(FIndexLock);
  if (!FOwnLocatorBuilt.load(std::memory_order_relaxed)) {
    FOwnLocator = std::move(built);
    FOwnLocatorBuilt.store(true, std::memory_order_release);
  }
  return FOwnLocator;
}

void TTinMeshCache::Changed() {
  std::lock_guard lock(FIndexLock);
  FOwnLocatorBuilt.store(false, std::memory_order_release);
  FOwnLocator.Clear();
}
