// A whole mesh turned into the list's triangles at once gives what adding
// the same triangles one by one gives: the same triangles in the same order,
// boxes, circles and paint options, every node's triangles in the order they
// were added, and the same boundary. Also for a mesh that is no proper
// triangulation (a fan round a node does not close up through the links).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "core/Parallel.h"
#include "surface/TinMeshCache.h"
#include "tests/surface/TinFixture.h"

using namespace TinFixture;

namespace {

std::vector<int> NodeLinkIndices(const TTinLists& Tin, int Node) {
  std::vector<int> indices;
  for (const TNodeContainer* e : Tin.At(Node)->Elements) indices.push_back(Tin.Elements->IndexOf(static_cast<const TData*>(e)));
  return indices;
}

// Equal, infinities and NaN included.
bool Same(double A, double B) { return A == B || (std::isnan(A) && std::isnan(B)); }

std::set<std::pair<int, int>> BoundaryPairs(const TTinLists& Tin) {
  std::set<std::pair<int, int>> pairs;
  for (int i = 0; i < Tin.Elements->BoundaryEdgeList->Count(); ++i) {
    const TElement* edge = Tin.Elements->BoundaryEdgeList->Element(i);
    pairs.insert({Tin.Nodes.IndexOf(edge->GetNode(0)), Tin.Nodes.IndexOf(edge->GetNode(1))});
  }
  return pairs;
}

}  // namespace

TEST(TriangleList, AWholeMeshLinksAsAddingEachTriangle) {
  struct TCase {
    const char* Name;
    std::vector<TCoOrd> Nodes;
    std::vector<std::array<int32_t, 3>> Triangles;  // empty: the kernel's
  };
  std::mt19937_64 engine(5);
  std::uniform_real_distribution<double> unit(0, 100);
  // Some nodes without an elevation: a box takes the others' z.
  std::vector<TCoOrd> random;
  for (int i = 0; i < 600; ++i)
    random.push_back({500000 + unit(engine), 7000000 + unit(engine), i % 5 == 0 ? std::nan("") : unit(engine)});
  // Four triangles on the edge 0-1, two each side: the edge links none of
  // them, so the walks round nodes 0 and 1 stop short.
  const std::vector<TCoOrd> fins{{0, 0, 1}, {4, 0, 2}, {2, 2, 3}, {2, -2, 4}, {2, 3, 5}, {2, -3, 6}, {8, 8, 7}};
  const TCase cases[] = {
      {"the kernel's triangulation", random, {}},
      {"an edge held four times", fins, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}, {1, 0, 5}, {1, 6, 2}}},
  };
  for (const TCase& c : cases) {
    TTinLists whole, single;
    for (const TCoOrd& p : c.Nodes) whole.Node(p), single.Node(p);
    TTinMesh mesh = c.Triangles.empty() ? ::Triangulate(c.Nodes).Mesh
                                         : TTinMesh::Create(static_cast<int32_t>(c.Nodes.size()), c.Triangles);
    for (const TTinTriangle& t : mesh.Triangles) single.Triangle(t.Nodes[0], t.Nodes[1], t.Nodes[2]);
    whole.Elements->AssignMesh(std::move(mesh));
    ASSERT_EQ(whole.Elements->Count(), single.Elements->Count()) << c.Name;
    for (int t = 0; t < whole.Elements->Count(); ++t) {
      const TElementSurface* a = whole.Elements->GetElement(t);
      const TElementSurface* b = single.Elements->GetElement(t);
      for (int k = 0; k < 3; ++k) ASSERT_EQ(whole.Nodes.IndexOf(a->Node(k)), single.Nodes.IndexOf(b->Node(k))) << c.Name;
      for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(Same(a->Limits().Minimum[k], b->Limits().Minimum[k])) << c.Name << " " << t;
        EXPECT_TRUE(Same(a->Limits().Maximum[k], b->Limits().Maximum[k])) << c.Name << " " << t;
      }
      EXPECT_EQ(a->CircumCircle.R(), b->CircumCircle.R()) << c.Name << " " << t;
      EXPECT_EQ(a->CircumCircle.P(), b->CircumCircle.P()) << c.Name << " " << t;
      EXPECT_EQ(a->PaintOptions(), whole.Elements->PaintOptions()) << c.Name << " " << t;
      EXPECT_EQ(a->Parent(), whole.Elements.get());
    }
    for (int n = 0; n < whole.Nodes.Count(); ++n) EXPECT_EQ(NodeLinkIndices(whole, n), NodeLinkIndices(single, n)) << c.Name << " " << n;
    // (Adding toggles an edge held more than twice out of the boundary; a
    // whole mesh keeps every edge its links leave open.)
    if (c.Triangles.empty()) {
      EXPECT_EQ(BoundaryPairs(whole), BoundaryPairs(single)) << c.Name;
      EXPECT_EQ(CheckLinks(whole), "") << c.Name;
    }
  }
}

// The triangulation's road: the kernel's mesh numbered by insertion position
// with the order it took the nodes in. It must give what the list-numbered
// mesh gives: the same triangles, boxes, node links, boundary, and (kept)
// the same index mesh; nodes the order leaves out (coincident, invalid, or
// every node of a collinear set) lose the triangles they had.
TEST(TriangleList, AMeshInInsertionOrderMakesWhatTheListNumberedMeshMakes) {
  struct TCase {
    const char* Name;
    std::vector<TCoOrd> Nodes;
    bool KeepMesh;
  };
  std::mt19937_64 engine(9);
  std::uniform_real_distribution<double> unit(0, 100);
  std::vector<TCoOrd> random;
  for (int i = 0; i < 400; ++i) random.push_back({500000 + unit(engine), 7000000 + unit(engine), unit(engine)});
  // A node within the coincidence tolerance of another, an exact copy, and
  // one with no position: none of them is taken into the mesh.
  random.push_back({random[7].x + 5e-5, random[7].y - 5e-5, 1});
  random.push_back(random[11]);
  random.push_back({std::nan(""), 7000050, 1});
  std::vector<TCoOrd> line;
  for (int i = 0; i < 6; ++i) line.push_back({500000.0 + i, 7000000.0 + 2 * i, 1});
  const TCase cases[] = {
      {"random, mesh dropped", random, false},
      {"random, mesh kept", random, true},
      {"collinear", line, false},
  };
  for (const TCase& c : cases) {
    TTinLists listed, ordered;
    for (const TCoOrd& p : c.Nodes) listed.Node(p), ordered.Node(p);
    // Triangles before, on the nodes the mesh will leave out too: they go.
    const int last = static_cast<int>(c.Nodes.size()) - 1;
    for (TTinLists* tin : {&listed, &ordered}) tin->Triangle(0, last - 1, last - 2);
    const TDelaunayResult plain = ::Triangulate(c.Nodes);
    TDelaunayResult inOrder = ::TriangulateInOrder(c.Nodes);
    ASSERT_EQ(inOrder.Mesh.TriangleCount(), plain.Mesh.TriangleCount()) << c.Name;
    for (int t = 0; t < plain.Mesh.TriangleCount(); ++t)
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(inOrder.Order[static_cast<std::size_t>(inOrder.Mesh.Triangles[t].Nodes[k])], plain.Mesh.Triangles[t].Nodes[k])
            << c.Name;
        ASSERT_EQ(inOrder.Mesh.Triangles[t].Twins[k], plain.Mesh.Triangles[t].Twins[k]) << c.Name;
      }
    listed.Elements->AssignMesh(TTinMesh(plain.Mesh), std::vector<TCoOrd>(c.Nodes), c.KeepMesh);
    ordered.Elements->AssignMesh(std::move(inOrder.Mesh), inOrder.Order, std::vector<TCoOrd>(c.Nodes), c.KeepMesh);
    ASSERT_EQ(ordered.Elements->Count(), listed.Elements->Count()) << c.Name;
    for (int t = 0; t < listed.Elements->Count(); ++t) {
      const TElementSurface* a = ordered.Elements->GetElement(t);
      const TElementSurface* b = listed.Elements->GetElement(t);
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(ordered.Nodes.IndexOf(a->Node(k)), listed.Nodes.IndexOf(b->Node(k))) << c.Name << " " << t;
        EXPECT_TRUE(Same(a->Limits().Minimum[k], b->Limits().Minimum[k])) << c.Name << " " << t;
        EXPECT_TRUE(Same(a->Limits().Maximum[k], b->Limits().Maximum[k])) << c.Name << " " << t;
      }
    }
    for (int n = 0; n < listed.Nodes.Count(); ++n)
      EXPECT_EQ(NodeLinkIndices(ordered, n), NodeLinkIndices(listed, n)) << c.Name << " " << n;
    EXPECT_TRUE(ordered.At(last)->Elements.empty()) << c.Name;
    EXPECT_EQ(BoundaryPairs(ordered), BoundaryPairs(listed)) << c.Name;
    EXPECT_EQ(CheckLinks(ordered), "") << c.Name;
    if (!c.KeepMesh) continue;
    // The kept mesh speaks the list's numbering, as the list-numbered one.
    const TTinMesh& kept = ordered.Elements->MeshCache().Mesh;
    ASSERT_EQ(kept.TriangleCount(), plain.Mesh.TriangleCount()) << c.Name;
    for (int t = 0; t < kept.TriangleCount(); ++t)
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(kept.Triangles[t].Nodes[k], plain.Mesh.Triangles[t].Nodes[k]) << c.Name << " " << t;
        EXPECT_EQ(kept.Triangles[t].Twins[k], plain.Mesh.Triangles[t].Twins[k]) << c.Name << " " << t;
      }
    EXPECT_EQ(kept.NodeTriangles, plain.Mesh.NodeTriangles) << c.Name;
    EXPECT_EQ(kept.Audit(ordered.Elements->MeshCache().CoOrds), "") << c.Name;
  }
}

// The node links filed on one processor (one plain pass in triangle order)
// and on several (atomics, then each node's sorted) must give every node all
// of its triangles in ascending order, as the list-numbered road does: for
// the kernel's mesh, and for meshes in insertion numbering whose triangles do
// not make one fan round every node (an edge held four times, two fans
// meeting at one node, a triangle twice).
TEST(TriangleList, AMeshInInsertionOrderLinksEveryCornerOnOneProcessorOrMany) {
  struct TCase {
    const char* Name;
    std::vector<TCoOrd> Nodes;
    std::vector<std::array<int32_t, 3>> Triangles;  // empty: the kernel's
  };
  std::mt19937_64 engine(13);
  std::uniform_real_distribution<double> unit(0, 100);
  std::vector<TCoOrd> random;
  for (int i = 0; i < 3000; ++i) random.push_back({500000 + unit(engine), 7000000 + unit(engine), unit(engine)});
  const std::vector<TCoOrd> fins{{0, 0, 1}, {4, 0, 2}, {2, 2, 3}, {2, -2, 4}, {2, 3, 5}, {2, -3, 6}, {8, 8, 7}};
  const std::vector<TCoOrd> bowTie{{0, 0, 1}, {2, -1, 2}, {2, 1, 3}, {-2, 1, 4}, {-2, -1, 5}, {0, 3, 6}};
  const TCase cases[] = {
      {"the kernel's triangulation", random, {}},
      {"an edge held four times", fins, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}, {1, 0, 5}, {1, 6, 2}}},
      {"two fans meeting at node 0", bowTie, {{0, 1, 2}, {0, 3, 4}, {0, 2, 5}}},
      {"a triangle twice", bowTie, {{0, 1, 2}, {0, 1, 2}, {2, 5, 0}}},
  };
  struct TRestore {
    ~TRestore() { SetCPUCount(0); }
  } restore;
  for (const int processors : {1, 0})
    for (const TCase& c : cases) {
      SetCPUCount(processors);
      const std::string name = std::string(c.Name) + (processors == 1 ? ", one processor" : ", every processor");
      const auto count = static_cast<int32_t>(c.Nodes.size());
      TDelaunayResult inOrder;
      std::vector<std::array<int32_t, 3>> listed = c.Triangles;
      if (c.Triangles.empty()) {
        inOrder = ::TriangulateInOrder(c.Nodes);
        for (const TTinTriangle& t : inOrder.Mesh.Triangles)
          listed.push_back({inOrder.Order[t.Nodes[0]], inOrder.Order[t.Nodes[1]], inOrder.Order[t.Nodes[2]]});
      } else {
        // Insertion position s is list node Order[s]: the list's order reversed.
        std::vector<int32_t> position(c.Nodes.size());
        for (int32_t s = 0; s < count; ++s) inOrder.Order.push_back(count - 1 - s), position[count - 1 - s] = s;
        std::vector<std::array<int32_t, 3>> renumbered;
        for (const auto& t : c.Triangles) renumbered.push_back({position[t[0]], position[t[1]], position[t[2]]});
        inOrder.Mesh = TTinMesh::Create(count, renumbered);
      }
      TTinLists plain, ordered;
      for (const TCoOrd& p : c.Nodes) plain.Node(p), ordered.Node(p);
      plain.Elements->AssignMesh(TTinMesh::Create(count, listed), std::vector<TCoOrd>(c.Nodes), false);
      ordered.Elements->AssignMesh(std::move(inOrder.Mesh), inOrder.Order, std::vector<TCoOrd>(c.Nodes), false);
      ASSERT_EQ(ordered.Elements->Count(), plain.Elements->Count()) << name;
      for (int n = 0; n < plain.Nodes.Count(); ++n) {
        const std::vector<int> links = NodeLinkIndices(ordered, n);
        EXPECT_EQ(links, NodeLinkIndices(plain, n)) << name << " " << n;
        // Ascending, each once, each a triangle of the node.
        EXPECT_EQ(std::adjacent_find(links.begin(), links.end(), std::greater_equal<>()), links.end()) << name << " " << n;
        for (const int t : links) {
          const auto& corners = listed[static_cast<std::size_t>(t)];
          EXPECT_NE(std::find(corners.begin(), corners.end(), n), corners.end()) << name << " " << n << " " << t;
        }
        EXPECT_EQ(links.size(), static_cast<std::size_t>(std::count_if(listed.begin(), listed.end(), [n](const auto& t) {
                                  return t[0] == n || t[1] == n || t[2] == n;
                                })))
            << name << " " << n;
      }
    }
}

// At survey scale the road hands memory back while it works: the mesh's
// behind the triangles being made, the filed links' behind the nodes taking
// them. A mesh large enough for that (pages of 2 MiB wholly passed) must
// still give what the list-numbered mesh gives, on one processor and on all.
TEST(TriangleList, AMeshLargeEnoughToHandItsMemoryBackMakesWhatTheListNumberedMeshMakes) {
  std::mt19937_64 engine(21);
  std::uniform_real_distribution<double> unit(0, 1000);
  std::vector<TCoOrd> nodes(200000);
  for (TCoOrd& p : nodes) p = {500000 + unit(engine), 7000000 + unit(engine), unit(engine)};
  const TDelaunayResult plain = ::Triangulate(nodes);
  struct TRestore {
    ~TRestore() { SetCPUCount(0); }
  } restore;
  for (const int processors : {1, 0}) {
    SetCPUCount(processors);
    const std::string name = processors == 1 ? "one processor" : "every processor";
    TDelaunayResult inOrder = ::TriangulateInOrder(nodes);
    TTinLists listed, ordered;
    for (const TCoOrd& p : nodes) listed.Node(p), ordered.Node(p);
    listed.Elements->AssignMesh(TTinMesh(plain.Mesh), std::vector<TCoOrd>(nodes), false);
    ordered.Elements->AssignMesh(std::move(inOrder.Mesh), inOrder.Order, std::vector<TCoOrd>(nodes), false);
    ASSERT_EQ(ordered.Elements->Count(), plain.Mesh.TriangleCount()) << name;
    for (int t = 0; t < listed.Elements->Count(); ++t) {
      const TElementSurface* a = ordered.Elements->GetElement(t);
      const TElementSurface* b = listed.Elements->GetElement(t);
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(ordered.Nodes.IndexOf(a->Node(k)), plain.Mesh.Triangles[t].Nodes[k]) << name << " " << t;
        ASSERT_TRUE(Same(a->Limits().Minimum[k], b->Limits().Minimum[k])) << name << " " << t;
        ASSERT_TRUE(Same(a->Limits().Maximum[k], b->Limits().Maximum[k])) << name << " " << t;
      }
    }
    for (int n = 0; n < listed.Nodes.Count(); ++n)
      ASSERT_EQ(NodeLinkIndices(ordered, n), NodeLinkIndices(listed, n)) << name << " " << n;
    EXPECT_EQ(BoundaryPairs(ordered), BoundaryPairs(listed)) << name;
  }
}

// A mesh made from any triangles links half-edge a -> b to b -> a only when
// each is the one edge its way between the two nodes: checked against that
// rule counted over all half-edges, on triangles drawn from a few nodes
// (edges held once, twice either way, twice the same way, three times and
// more), with corners outside the node range and corners named twice, and on
// a proper triangulation.
TEST(TinMesh, TwinsAsEachHalfEdgeCountedOverAll) {
  std::mt19937_64 engine(17);
  // Node counts and triangles.
  std::vector<std::pair<int32_t, std::vector<std::array<int32_t, 3>>>> sets;
  for (const int32_t nodes : {6, 12, 40}) {
    std::uniform_int_distribution<int32_t> corner(-1, nodes);  // -1 and nodes are outside
    std::vector<std::array<int32_t, 3>> drawn(static_cast<std::size_t>(3 * nodes));
    for (auto& t : drawn)
      for (int32_t& n : t) n = corner(engine);
    sets.emplace_back(nodes, std::move(drawn));
  }
  std::uniform_real_distribution<double> unit(0, 100);
  std::vector<TCoOrd> points;
  for (int i = 0; i < 300; ++i) points.push_back({unit(engine), unit(engine), 0});
  const TTinMesh kernel = ::Triangulate(points).Mesh;
  std::vector<std::array<int32_t, 3>> triangulated;
  for (const TTinTriangle& t : kernel.Triangles) triangulated.push_back({t.Nodes[0], t.Nodes[1], t.Nodes[2]});
  sets.emplace_back(static_cast<int32_t>(points.size()), std::move(triangulated));
  for (std::size_t s = 0; s < sets.size(); ++s) {
    const auto& [nodeCount, triangles] = sets[s];
    const TTinMesh mesh = TTinMesh::Create(nodeCount, triangles);
    const auto valid = [&](int32_t n) { return n >= 0 && n < nodeCount; };
    int linked = 0;
    for (std::size_t t = 0; t < triangles.size(); ++t)
      for (int i = 0; i < 3; ++i) {
        const int32_t a = triangles[t][i], b = triangles[t][(i + 1) % 3];
        int same = 0, opposite = 0, twin = -1;
        if (valid(a) && valid(b) && a != b)
          for (std::size_t u = 0; u < triangles.size(); ++u)
            for (int j = 0; j < 3; ++j) {
              const int32_t c = triangles[u][j], d = triangles[u][(j + 1) % 3];
              same += c == a && d == b;
              if (c == b && d == a) ++opposite, twin = static_cast<int>(3 * u) + j;
            }
        const int expected = same == 1 && opposite == 1 ? twin : -1;
        linked += expected >= 0;
        EXPECT_EQ(mesh.Triangles[t].Twins[i], expected) << "set " << s << ", triangle " << t << ", edge " << i;
      }
    // Each drawn set links some edges and leaves others.
    EXPECT_GT(linked, 0) << s;
  }
}
