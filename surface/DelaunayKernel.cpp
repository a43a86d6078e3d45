#include "surface/DelaunayKernel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "surface/Predicates.h"

namespace DelaunayKernelImpl {

// The vertex at infinity. A triangle holding it (a ghost) closes the hull:
// it is kept with the ghost at node 2, so that its edge 0 is the hull edge,
// run so that the outside of the hull lies to its left.
constexpr int32_t Ghost = -1;

struct TXY {
  double x, y;
};

// ---- insertion order ----

// The Hilbert curve over a 2^20 grid, four bits of x and y a step: for each
// of the curve's four orientations (bit 0: x and y exchanged, bit 1: both
// complemented) and each pair of nibbles, the eight bits of curve position
// and the orientation for the next nibbles.
struct THilbertTable {
  uint8_t Digits[4][256];
  uint8_t Next[4][256];
};

constexpr THilbertTable MakeHilbertTable() {
  THilbertTable table{};
  for (unsigned state = 0; state < 4; ++state)
    for (unsigned x = 0; x < 16; ++x)
      for (unsigned y = 0; y < 16; ++y) {
        unsigned digits = 0, s = state;
        for (int level = 3; level >= 0; --level) {
          unsigned rx = x >> level & 1, ry = y >> level & 1;
          if (s & 2) rx ^= 1, ry ^= 1;
          if (s & 1) std::swap(rx, ry);
          digits = digits << 2 | ((3 * rx) ^ ry);
          if (ry == 0) {
            if (rx == 1) s ^= 2;
            s ^= 1;
          }
        }
        table.Digits[state][x << 4 | y] = static_cast<uint8_t>(digits);
        table.Next[state][x << 4 | y] = static_cast<uint8_t>(s);
      }
  return table;
}

constexpr THilbertTable HilbertTable = MakeHilbertTable();
constexpr int HilbertBits = 20;

uint64_t HilbertKey(uint32_t x, uint32_t y) {
  uint64_t key = 0;
  unsigned state = 0;
  for (int shift = HilbertBits - 4; shift >= 0; shift -= 4) {
    const unsigned index = (x >> shift & 15) << 4 | (y >> shift & 15);
    key = key << 8 | HilbertTable.Digits[state][index];
    state = HilbertTable.Next[state][index];
  }
  return key;
}

// A hash of the node's position: equal positions always fall into the same
// round, so exact duplicates stay side by side in the order.
uint64_t PositionHash(double x, double y) {
  uint64_t h = std::bit_cast<uint64_t>(x + 0.0) * 0x9E3779B97F4A7C15ull ^ std::bit_cast<uint64_t>(y + 0.0);
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 31);
}

// Sorts the keys ascending, carrying the indices along; equal keys keep the
// order they had (so ascending index).
void RadixSort(TTinArray<uint64_t>& Keys, TTinArray<int32_t>& Indices) {
  constexpr int digitBits = 12, passes = 4;
  constexpr uint32_t buckets = 1u << digitBits;
  const std::size_t n = Keys.size();
  std::vector<uint32_t> counts(static_cast<std::size_t>(passes) * buckets, 0);
  for (uint64_t key : Keys)
    for (int p = 0; p < passes; ++p) ++counts[p * buckets + (key >> (p * digitBits) & (buckets - 1))];
  TTinArray<uint64_t> keys2(n);
  TTinArray<int32_t> indices2(n);
  for (int p = 0; p < passes; ++p) {
    uint32_t* count = &counts[p * buckets];
    if (std::any_of(count, count + buckets, [n](uint32_t c) { return c == n; })) continue;
    uint32_t sum = 0;
    for (uint32_t b = 0; b < buckets; ++b) {
      const uint32_t c = count[b];
      count[b] = sum;
      sum += c;
    }
    const int shift = p * digitBits;
    for (std::size_t i = 0; i < n; ++i) {
      const uint32_t at = count[Keys[i] >> shift & (buckets - 1)]++;
      keys2[at] = Keys[i];
      indices2[at] = Indices[i];
    }
    Keys.swap(keys2);
    Indices.swap(indices2);
  }
}

// ---- the triangulation ----

class TBuilder {
 public:
  TBuilder(std::span<const TCoOrd> ANodes, const TTriangulateProgress& AProgress, bool AInOrder)
      : Progress(AProgress), InOrder(AInOrder), Nodes(ANodes) {}

  TDelaunayResult Run();

 private:
  const TTriangulateProgress& Progress;
  // The mesh left numbered by insertion position (TriangulateInOrder).
  const bool InOrder;
  struct TBoundaryEdge {
    int32_t From, To, Outer;
  };
  struct TFrame {
    int32_t Triangle;
    int8_t Edge, Left;
  };

  std::span<const TCoOrd> Nodes;
  TDelaunayResult Result;
  TTinArray<TXY> P;          // the inserted nodes in insertion order
  TTinArray<int32_t> Input;  // insertion position -> input index
  TTinArray<TTinTriangle> T;
  std::vector<int32_t> Stamp;  // the search that last visited a triangle, grown when searching
  int32_t Epoch = 0;
  int32_t Last = 0;
  std::vector<int32_t> Cavity, Slots, Queue;
  std::vector<uint8_t> Rotation;
  std::vector<TBoundaryEdge> Boundary;
  std::vector<TFrame> Stack;
  uint64_t WalkRandom = 0x2545F4914F6CDD1Dull;

  TTinArray<int32_t> InsertionOrder();
  bool Start(TTinArray<int32_t>& Order);
  void Insert(int32_t s);
  int32_t Locate(const TXY& p);
  int32_t LocateByScan(const TXY& p) const;
  bool Conflict(int32_t t, const TXY& p) const;
  int32_t FindCoincident(const TXY& p, int32_t StartHalfEdge);
  void Retriangulate(int32_t s);
  void Finish();
  void NotInserted(int32_t Node, TNotInsertedReason Reason, int32_t Coincident) {
    Result.NotInserted.push_back({Node, Reason, Coincident});
  }

  double Orient(int32_t a, int32_t b, const TXY& p) const {
    return Predicates::Orient2D(P[a].x, P[a].y, P[b].x, P[b].y, p.x, p.y);
  }
};

TTinArray<int32_t> TBuilder::InsertionOrder() {
  // The valid nodes and their box.
  TTinArray<int32_t> order;
  order.reserve(Nodes.size());
  double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
  for (std::size_t i = 0; i < Nodes.size(); ++i) {
    const double x = Nodes[i].x, y = Nodes[i].y;
    // Beyond the coordinate range the predicates' products could overflow
    // and their signs contradict each other (a walk would never end).
    if (!CoOrdValueInRange(x) || !CoOrdValueInRange(y)) {
      NotInserted(static_cast<int32_t>(i), nrInvalid, -1);
      continue;
    }
    order.push_back(static_cast<int32_t>(i));
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  const std::size_t n = order.size();
  if (n == 0) return order;
  // Rounds: a node belongs to round r with probability 2^-(r+1) up to the
  // last round; the rounds are inserted from the smallest (a sparse sample
  // of the whole set, about 64 nodes) to the largest (half the nodes), each
  // along the curve, so that the mesh fills in evenly and each walk is short.
  int levels = 0;
  while ((static_cast<std::size_t>(64) << levels) < n && levels < 15) ++levels;
  // A set of one position, or of subnormal extent (all its nodes coincide),
  // has no curve to follow: scale 0. Positions that still give no number
  // go to the curve's start.
  const double extent = std::max(maxX - minX, maxY - minY);
  double scale = extent > 0 ? ((1u << HilbertBits) - 1) / extent : 0;
  if (!std::isfinite(scale)) scale = 0;
  const auto quantise = [scale](double v, double min) {
    const double q = (v - min) * scale;
    if (!(q > 0)) return uint32_t(0);
    return static_cast<uint32_t>(std::min(q, static_cast<double>((1u << HilbertBits) - 1)));
  };
  TTinArray<uint64_t> keys(n);
  for (std::size_t i = 0; i < n; ++i) {
    const TCoOrd& node = Nodes[order[i]];
    const int level = std::min(std::countr_zero(PositionHash(node.x, node.y) | (1ull << 63)), levels);
    keys[i] = static_cast<uint64_t>(levels - level) << (2 * HilbertBits) |
              HilbertKey(quantise(node.x, minX), quantise(node.y, minY));
  }
  RadixSort(keys, order);
  return order;
}

// Moves a first triangle of three distinct, non-collinear nodes to the front
// of the order. False when there is none.
bool TBuilder::Start(TTinArray<int32_t>& Order) {
  const std::size_t n = Order.size();
  const auto node = [&](std::size_t k) { return Nodes[Order[k]]; };
  std::size_t i1 = 1;
  while (i1 < n && NodesCoincide(node(0), node(i1))) ++i1;
  if (i1 >= n) return false;
  std::size_t i2 = i1 + 1;
  for (; i2 < n; ++i2) {
    if (NodesCoincide(node(0), node(i2)) || NodesCoincide(node(i1), node(i2))) continue;
    const TCoOrd a = node(0), b = node(i1), c = node(i2);
    if (Predicates::Orient2D(a.x, a.y, b.x, b.y, c.x, c.y) != 0) break;
  }
  if (i2 >= n) return false;
  std::rotate(Order.begin() + 1, Order.begin() + static_cast<std::ptrdiff_t>(i1),
              Order.begin() + static_cast<std::ptrdiff_t>(i1) + 1);
  std::rotate(Order.begin() + 2, Order.begin() + static_cast<std::ptrdiff_t>(i2),
              Order.begin() + static_cast<std::ptrdiff_t>(i2) + 1);
  return true;
}

TDelaunayResult TBuilder::Run() {
  TTinArray<int32_t> order = InsertionOrder();
  if (!Start(order)) {
    for (int32_t i : order) NotInserted(i, nrCollinear, -1);
    std::sort(Result.NotInserted.begin(), Result.NotInserted.end(),
              [](const TNotInserted& a, const TNotInserted& b) { return a.Node < b.Node; });
    Result.Mesh.NodeTriangles.assign(InOrder ? 0 : Nodes.size(), -1);
    return std::move(Result);
  }
  const std::size_t n = order.size();
  P.resize(n);
  for (std::size_t k = 0; k < n; ++k) P[k] = {Nodes[order[k]].x, Nodes[order[k]].y};
  Input = std::move(order);

  // The first triangle, counter-clockwise, and its three ghosts: ghost i
  // lies across edge i, running that edge backwards.
  if (Orient(0, 1, P[2]) < 0) {
    std::swap(P[1], P[2]);
    std::swap(Input[1], Input[2]);
  }
  T.reserve(2 * n + 2);
  T.resize(4);
  T[0] = {{0, 1, 2}, {3, 6, 9}};
  for (int i = 0; i < 3; ++i) {
    const int32_t g = 1 + i;
    T[g].Nodes[0] = (i + 1) % 3, T[g].Nodes[1] = i, T[g].Nodes[2] = Ghost;
    T[g].Twins[0] = i;
    T[g].Twins[1] = 3 * (1 + (i + 2) % 3) + 2;
    T[g].Twins[2] = 3 * (1 + (i + 1) % 3) + 1;
  }
  Last = 0;
  // Progress every 2^16 nodes: a test of a constant in the loop otherwise.
  constexpr std::size_t progressStep = std::size_t(1) << 16;
  for (std::size_t s = 3; s < n; ++s) {
    Insert(static_cast<int32_t>(s));
    if (Progress && (s & (progressStep - 1)) == 0) Progress(s, n);
  }
  if (Progress) Progress(n, n);
  Finish();
  return std::move(Result);
}

bool TBuilder::Conflict(int32_t t, const TXY& p) const {
  const TTinTriangle& tri = T[t];
  const TXY& a = P[tri.Nodes[0]];
  const TXY& b = P[tri.Nodes[1]];
  if (tri.Nodes[2] == Ghost) {
    // Outside the hull edge a -> b, or on it strictly between its ends.
    const double o = Predicates::Orient2D(a.x, a.y, b.x, b.y, p.x, p.y);
    if (o != 0) return o > 0;
    if (a.x != b.x) return (a.x < p.x && p.x < b.x) || (b.x < p.x && p.x < a.x);
    return (a.y < p.y && p.y < b.y) || (b.y < p.y && p.y < a.y);
  }
  const TXY& c = P[tri.Nodes[2]];
  return Predicates::InCircle(a.x, a.y, b.x, b.y, c.x, c.y, p.x, p.y) > 0;
}

// The triangle that holds p (closed), or the ghost of a hull edge that p
// lies outside of: a visibility walk from the last new triangle. In a
// Delaunay mesh such a walk always ends; the steps are counted all the same,
// and past a bound the edge tried first is drawn at random, which ends a
// walk in any triangulation. Should even that go on (predicates that
// contradict each other, which the coordinate range rules out), every
// triangle is tried in turn; -1 when none answers.
int32_t TBuilder::Locate(const TXY& p) {
  int32_t t = Last;
  if (T[t].Nodes[2] == Ghost) t = TinTriangleOf(T[t].Twins[0]);
  int entry = -1;
  const std::size_t bound = T.size() + 16;
  for (std::size_t steps = 0;; ++steps) {
    if (steps > 64 * bound) return LocateByScan(p);
    const TTinTriangle& tri = T[t];
    int e = entry < 0 ? 0 : TinNext(entry);
    int tests = entry < 0 ? 3 : 2;
    if (steps > bound) {
      WalkRandom ^= WalkRandom << 13, WalkRandom ^= WalkRandom >> 7, WalkRandom ^= WalkRandom << 17;
      e = static_cast<int>(WalkRandom % 3), tests = 3;
    }
    int32_t next = -1;
    for (; tests > 0; --tests, e = TinNext(e))
      if (Orient(tri.Nodes[e], tri.Nodes[TinNext(e)], p) < 0) {
        next = tri.Twins[e];
        break;
      }
    if (next < 0) return t;
    t = TinTriangleOf(next);
    entry = TinEdgeOf(next);
    if (T[t].Nodes[2] == Ghost) return t;
  }
}

int32_t TBuilder::LocateByScan(const TXY& p) const {
  for (std::size_t t = 0; t < T.size(); ++t) {
    const TTinTriangle& tri = T[t];
    if (tri.Nodes[2] == Ghost) {
      if (Orient(tri.Nodes[0], tri.Nodes[1], p) > 0) return static_cast<int32_t>(t);
    } else if (Orient(tri.Nodes[0], tri.Nodes[1], p) >= 0 && Orient(tri.Nodes[1], tri.Nodes[2], p) >= 0 &&
               Orient(tri.Nodes[2], tri.Nodes[0], p) >= 0) {
      return static_cast<int32_t>(t);
    }
  }
  return -1;
}

// The inserted node within the coincidence tolerance of p, -1 when none.
// Called only when some node lies within 1.5e-4 of p; every node in the
// square of that half-width belongs to a real triangle meeting the square,
// and those triangles are connected through their edges, so a search over
// neighbours whose boxes meet the square, from a triangle at that node,
// finds every such node.
int32_t TBuilder::FindCoincident(const TXY& p, int32_t StartHalfEdge) {
  constexpr double reach = 1.5e-4;
  // StartHalfEdge ends at the node; across a ghost's hull edge lies a real
  // triangle that holds it too.
  int32_t t = TinTriangleOf(StartHalfEdge);
  if (T[t].Nodes[2] == Ghost) t = TinTriangleOf(T[t].Twins[0]);
  Stamp.resize(T.size(), 0);
  ++Epoch;
  Queue.clear();
  Queue.push_back(t);
  Stamp[t] = Epoch;
  const TCoOrd point{p.x, p.y, 0};
  for (std::size_t i = 0; i < Queue.size(); ++i) {
    const TTinTriangle& tri = T[Queue[i]];
    for (int k = 0; k < 3; ++k)
      if (NodesCoincide(point, {P[tri.Nodes[k]].x, P[tri.Nodes[k]].y, 0})) return tri.Nodes[k];
    for (int k = 0; k < 3; ++k) {
      const int32_t nb = TinTriangleOf(tri.Twins[k]);
      if (Stamp[nb] == Epoch || T[nb].Nodes[2] == Ghost) continue;
      const TTinTriangle& other = T[nb];
      const TXY& a = P[other.Nodes[0]];
      const TXY& b = P[other.Nodes[1]];
      const TXY& c = P[other.Nodes[2]];
      if (std::max({a.x, b.x, c.x}) < p.x - reach || std::min({a.x, b.x, c.x}) > p.x + reach ||
          std::max({a.y, b.y, c.y}) < p.y - reach || std::min({a.y, b.y, c.y}) > p.y + reach)
        continue;
      Stamp[nb] = Epoch;
      Queue.push_back(nb);
    }
  }
  return -1;
}

void TBuilder::Insert(int32_t s) {
  const TXY p = P[s];
  const int32_t t0 = Locate(p);
  if (t0 < 0) {
    NotInserted(Input[s], nrInvalid, -1);
    return;
  }
  const TCoOrd point{p.x, p.y, 0};
  for (int32_t v : T[t0].Nodes)
    if (v != Ghost && NodesCoincide(point, {P[v].x, P[v].y, 0})) {
      NotInserted(Input[s], nrCoincident, Input[v]);
      return;
    }
  // t0 is in conflict without a test: any point of a closed triangle other
  // than its corners (which the test above excluded) lies strictly inside
  // its circle, and the walk ends in a ghost only strictly outside its edge.

  // The cavity: the triangles whose circle holds p, connected to t0. It is
  // a disc with no node inside (a node inside would lose all its triangles),
  // so its triangles form a tree across their shared edges: a depth-first
  // search never meets a cavity triangle twice and needs no marks, and when
  // it turns counter-clockwise in every triangle it meets the boundary edges
  // in counter-clockwise order round p.
  Cavity.clear();
  Cavity.push_back(t0);
  Boundary.clear();
  Stack.clear();
  Stack.push_back({t0, 0, 3});
  while (!Stack.empty()) {
    TFrame& frame = Stack.back();
    if (frame.Left == 0) {
      Stack.pop_back();
      continue;
    }
    const int32_t t = frame.Triangle;
    const int e = frame.Edge;
    frame.Edge = static_cast<int8_t>(TinNext(e));
    --frame.Left;
    const int32_t twin = T[t].Twins[e];
    const int32_t nb = TinTriangleOf(twin);
    if (Conflict(nb, p)) {
      Cavity.push_back(nb);
      Stack.push_back({nb, static_cast<int8_t>(TinNext(TinEdgeOf(twin))), 2});
    } else {
      Boundary.push_back({T[t].Nodes[e], T[t].Nodes[TinNext(e)], twin});
    }
  }

  // The nearest inserted node to p is a node of the cavity's boundary; only
  // when it is near is a coincident node looked for further.
  constexpr double nearSquared = 1.5e-4 * 1.5e-4;
  int32_t nearEdge = -1;
  double nearest = nearSquared;
  for (const TBoundaryEdge& edge : Boundary) {
    if (edge.From == Ghost) continue;
    const double dx = P[edge.From].x - p.x, dy = P[edge.From].y - p.y;
    const double d = dx * dx + dy * dy;
    if (d <= nearest) nearest = d, nearEdge = edge.Outer;
  }
  if (nearEdge >= 0) {
    const int32_t coincident = FindCoincident(p, nearEdge);
    if (coincident >= 0) {
      NotInserted(Input[s], nrCoincident, Input[coincident]);
      return;
    }
  }
  Retriangulate(s);
}

// One new triangle (From, To, s) for each boundary edge, in the cavity's
// slots first and then appended; each links to the triangle outside its
// boundary edge and to the triangles before and after it round s.
void TBuilder::Retriangulate(int32_t s) {
  const std::size_t k = Boundary.size();
  const std::size_t c = Cavity.size();
  Slots.resize(k);
  Rotation.resize(k);
  for (std::size_t j = 0; j < k; ++j) {
    if (j < c) {
      Slots[j] = Cavity[j];
    } else {
      Slots[j] = static_cast<int32_t>(T.size());
      T.emplace_back();
    }
    // A new ghost is turned so that the ghost is its node 2.
    Rotation[j] = Boundary[j].From == Ghost ? 1 : (Boundary[j].To == Ghost ? 2 : 0);
  }
  // The half-edge of new triangle j that was its edge o before turning.
  static constexpr int8_t turned[3][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
  const auto halfEdge = [&](std::size_t j, int o) { return 3 * Slots[j] + turned[Rotation[j]][o]; };
  int32_t real = -1;
  for (std::size_t j = 0; j < k; ++j) {
    const TBoundaryEdge& edge = Boundary[j];
    const int r = Rotation[j];
    const int32_t nodes[3] = {edge.From, edge.To, s};
    TTinTriangle& tri = T[Slots[j]];
    for (int q = 0; q < 3; ++q) tri.Nodes[q] = nodes[(q + r) % 3];
    tri.Twins[turned[r][0]] = edge.Outer;
    T[TinTriangleOf(edge.Outer)].Twins[TinEdgeOf(edge.Outer)] = halfEdge(j, 0);
    tri.Twins[turned[r][1]] = halfEdge(j + 1 == k ? 0 : j + 1, 2);
    tri.Twins[turned[r][2]] = halfEdge(j == 0 ? k - 1 : j - 1, 1);
    if (r == 0) real = Slots[j];
  }
  if (real >= 0) Last = real;
}

// Drops the ghosts and numbers the nodes as the input does. The ghosts are
// few (one per hull edge): the hull edges are cut loose from them, and the
// slot of each is filled with a real triangle from the end of the array, so
// that only those move and the rest keep their order.
void TBuilder::Finish() {
  TTinArray<TXY>().swap(P);
  std::vector<int32_t> ghosts;
  for (int32_t t = 0; t < static_cast<int32_t>(T.size()); ++t)
    if (T[t].Nodes[2] == Ghost) {
      ghosts.push_back(t);
      const int32_t hull = T[t].Twins[0];
      T[TinTriangleOf(hull)].Twins[TinEdgeOf(hull)] = -1;
    }
  auto end = static_cast<int32_t>(T.size());
  for (int32_t g : ghosts) {
    while (end > g && T[end - 1].Nodes[2] == Ghost) --end;
    if (end - 1 <= g) break;
    const int32_t from = --end;
    T[g] = T[from];
    for (int k = 0; k < 3; ++k)
      if (T[g].Twins[k] >= 0) T[TinTriangleOf(T[g].Twins[k])].Twins[TinEdgeOf(T[g].Twins[k])] = 3 * g + k;
  }
  T.resize(end);
  // Node links gathered in insertion order first, where the triangles'
  // nodes lie close together, then scattered to the input's numbering once
  // (a node coincident with another has none).
  TTinArray<int32_t> linked(Input.size(), -1);
  TTinMesh& mesh = Result.Mesh;
  if (InOrder) {
    for (int32_t t = 0; t < end; ++t)
      for (const int32_t node : T[t].Nodes) linked[node] = t;
    mesh.NodeTriangles.assign(linked.begin(), linked.end());
    Result.Order = std::move(Input);
  } else {
    for (int32_t t = 0; t < end; ++t)
      for (int32_t& node : T[t].Nodes) {
        linked[node] = t;
        node = Input[node];
      }
    mesh.NodeTriangles.assign(Nodes.size(), -1);
    for (std::size_t s = 0; s < Input.size(); ++s) mesh.NodeTriangles[Input[s]] = linked[s];
  }
  mesh.Triangles = std::move(T);
  std::sort(Result.NotInserted.begin(), Result.NotInserted.end(),
            [](const TNotInserted& a, const TNotInserted& b) { return a.Node < b.Node; });
}

}  // namespace DelaunayKernelImpl

TDelaunayResult Triangulate(std::span<const TCoOrd> Nodes, const TTriangulateProgress& Progress) {
  return DelaunayKernelImpl::TBuilder(Nodes, Progress, false).Run();
}

TDelaunayResult TriangulateInOrder(std::span<const TCoOrd> Nodes, const TTriangulateProgress& Progress) {
  return DelaunayKernelImpl::TBuilder(Nodes, Progress, true).Run();
}
