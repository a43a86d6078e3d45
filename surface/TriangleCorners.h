// Checks of triangles taken in from outside (a stored file, another
// program's faces, a drawing): the corner sets already made, and the
// triangles already on each edge. A TIN holds each set of corners once and
// at most two triangles on an edge; a third (a fold over the edge) or a
// copy leaves the boundary list, which toggles an edge with each triangle on
// it, naming nodes that no free edge has.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <span>
#include <utility>
#include <vector>

class TNode3D;

class TTriangleCorners {
 public:
  void Reserve(std::size_t Triangles) {
    FCorners.reserve(Triangles);
    FEdges.reserve(3 * Triangles / 2 + 1);
  }
  // Whether a triangle over these corners is made already.
  bool Made(const TNode3D* A, const TNode3D* B, const TNode3D* C) const { return FCorners.contains(Key(A, B, C)); }
  // Whether an edge of the triangle has two triangles already.
  bool Folds(const TNode3D* A, const TNode3D* B, const TNode3D* C) const {
    return Uses(A, B) >= 2 || Uses(B, C) >= 2 || Uses(C, A) >= 2;
  }
  // Takes the triangle in (its corners and its edges).
  void Add(const TNode3D* A, const TNode3D* B, const TNode3D* C) {
    FCorners.insert(Key(A, B, C));
    for (const auto& [p, q] : {std::pair{A, B}, std::pair{B, C}, std::pair{C, A}}) ++FEdges[Pair(p, q)];
  }
  int Uses(const TNode3D* A, const TNode3D* B) const {
    const auto found = FEdges.find(Pair(A, B));
    return found == FEdges.end() ? 0 : found->second;
  }

 private:
  using TKey = std::array<const TNode3D*, 3>;
  using TPair = std::pair<const TNode3D*, const TNode3D*>;
  struct TKeyHash {
    std::size_t operator()(const TKey& Key) const {
      std::size_t h = 0;
      for (const TNode3D* n : Key) h = (h ^ std::hash<const TNode3D*>()(n)) * 0x9E3779B97F4A7C15ull;
      return h;
    }
  };
  struct TPairHash {
    std::size_t operator()(const TPair& Pair) const {
      return std::hash<const TNode3D*>()(Pair.first) * 0x9E3779B97F4A7C15ull ^ std::hash<const TNode3D*>()(Pair.second);
    }
  };
  static TKey Key(const TNode3D* A, const TNode3D* B, const TNode3D* C) {
    TKey k = {A, B, C};
    std::sort(k.begin(), k.end());
    return k;
  }
  static TPair Pair(const TNode3D* A, const TNode3D* B) { return A < B ? TPair(A, B) : TPair(B, A); }

  std::unordered_set<TKey, TKeyHash> FCorners;
  std::unordered_map<TPair, int, TPairHash> FEdges;
};

// The same checks over triangles given by node positions (0 .. NodeCount -
// 1, three distinct ones each; Skip[t] leaves triangle t out), for all of
// them at once: Sound when no two have the same corners and no edge has more
// than two (taken in turn by TTriangleCorners, none would then be
// refused). FreeEdges holds the edges of one triangle each as keys (lower
// position << 32 | higher), ascending; filled only when Sound.
struct TIndexedCornerCheck {
  bool Sound = true;
  std::vector<uint64_t> FreeEdges;
};
TIndexedCornerCheck CheckIndexedCorners(std::span<const std::array<int32_t, 3>> Triangles,
                                        std::span<const uint8_t> Skip, std::size_t NodeCount);
// The triangles filed under their corners: node n's are Filed[Offsets[n]]
// to Filed[Offsets[n + 1] - 1], as positions in Triangles, ascending;
// Reached lists the nodes with any in the order the triangles first reach
// them. (A reader makes the node links from the same filing.)
struct TIndexedCornerFiling {
  std::vector<uint32_t> Offsets;
  std::unique_ptr<int32_t[]> Filed;
  std::vector<uint32_t> Reached;
};
TIndexedCornerFiling FileIndexedCorners(std::span<const std::array<int32_t, 3>> Triangles,
                                        std::span<const uint8_t> Skip, std::size_t NodeCount);
// The check above over a filing of the same triangles.
TIndexedCornerCheck CheckIndexedCorners(std::span<const std::array<int32_t, 3>> Triangles,
                                        const TIndexedCornerFiling& Filing);
// The key of an edge in FreeEdges.
inline uint64_t IndexedEdgeKey(int32_t A, int32_t B) {
  const auto lo = static_cast<uint64_t>(static_cast<uint32_t>(std::min(A, B)));
  const auto hi = static_cast<uint64_t>(static_cast<uint32_t>(std::max(A, B)));
  return lo << 32 | hi;
}
