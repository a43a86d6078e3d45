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
#include <memory>
#include <span>
#include <vector>

class TNode3D;

class TTriangleCorners {
 public:
  void Reserve(std::size_t Triangles) {
    FCorners.Reserve(Triangles);
    FEdges.Reserve(3 * Triangles / 2 + 1);
  }
  // Whether a triangle over these corners is made already.
  bool Made(const TNode3D* A, const TNode3D* B, const TNode3D* C) const { return FCorners.Find(Key(A, B, C)) != nullptr; }
  // Whether an edge of the triangle has two triangles already.
  bool Folds(const TNode3D* A, const TNode3D* B, const TNode3D* C) const {
    return Uses(A, B) >= 2 || Uses(B, C) >= 2 || Uses(C, A) >= 2;
  }
  // Takes the triangle in (its corners and its edges).
  void Add(const TNode3D* A, const TNode3D* B, const TNode3D* C) {
    FCorners.Take(Key(A, B, C));
    for (const auto& [p, q] : {std::array{A, B}, std::array{B, C}, std::array{C, A}}) ++FEdges.Take(Pair(p, q)).Uses;
  }
  int Uses(const TNode3D* A, const TNode3D* B) const {
    const TEdge* found = FEdges.Find(Pair(A, B));
    return found ? static_cast<int>(found->Uses) : 0;
  }

 private:
  // Both tables are open addressed in one flat array each (no block per
  // entry: an import of millions of triangles asks for millions of them),
  // probed linearly from the key's hash; an entry whose first node is null
  // is free (a key never holds a null node).
  struct TCornerKey {
    std::array<const TNode3D*, 3> Nodes{};  // ascending
    bool operator==(const TCornerKey&) const = default;
    const TNode3D* Lead() const { return Nodes[0]; }
    uint64_t Hash() const { return Mix(Bits(Nodes[0]) * 0x9E3779B97F4A7C15ull ^ Bits(Nodes[1]) * 0xC2B2AE3D27D4EB4Full ^ Bits(Nodes[2])); }
  };
  struct TEdge {
    std::array<const TNode3D*, 2> Nodes{};  // ascending
    uint32_t Uses = 0;
    bool Same(const TEdge& Other) const { return Nodes == Other.Nodes; }
    const TNode3D* Lead() const { return Nodes[0]; }
    uint64_t Hash() const { return Mix(Bits(Nodes[0]) * 0x9E3779B97F4A7C15ull ^ Bits(Nodes[1])); }
  };
  static uint64_t Bits(const TNode3D* Node) { return reinterpret_cast<uintptr_t>(Node); }
  static uint64_t Mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 33);
  }
  template <class TEntry>
  class TTable {
   public:
    void Reserve(std::size_t Count) {
      if (Count * 4 > FSlots.size() * 3) Grow(Count);
    }
    const TEntry* Find(const TEntry& Key) const {
      if (FSlots.empty()) return nullptr;
      for (std::size_t i = Key.Hash() & FMask;; i = (i + 1) & FMask) {
        const TEntry& slot = FSlots[i];
        if (!slot.Lead()) return nullptr;
        if (Equal(slot, Key)) return &slot;
      }
    }
    // The entry of the key, taken in when not there.
    TEntry& Take(const TEntry& Key) {
      if ((FCount + 1) * 4 > FSlots.size() * 3) Grow(FCount + 1);
      for (std::size_t i = Key.Hash() & FMask;; i = (i + 1) & FMask) {
        TEntry& slot = FSlots[i];
        if (!slot.Lead()) {
          slot = Key;
          ++FCount;
          return slot;
        }
        if (Equal(slot, Key)) return slot;
      }
    }

   private:
    static bool Equal(const TEntry& A, const TEntry& B) {
      if constexpr (requires { A.Same(B); })
        return A.Same(B);
      else
        return A == B;
    }
    // Room for Count entries at most three quarters full.
    void Grow(std::size_t Count) {
      std::size_t size = 16;
      while (size * 3 < Count * 4) size *= 2;
      size = std::max(size, FSlots.size() * 2);
      std::vector<TEntry> old(size);
      old.swap(FSlots);
      FMask = size - 1;
      for (const TEntry& entry : old) {
        if (!entry.Lead()) continue;
        std::size_t i = entry.Hash() & FMask;
        while (FSlots[i].Lead()) i = (i + 1) & FMask;
        FSlots[i] = entry;
      }
    }
    std::vector<TEntry> FSlots;
    std::size_t FMask = 0;
    std::size_t FCount = 0;
  };
  static TCornerKey Key(const TNode3D* A, const TNode3D* B, const TNode3D* C) {
    TCornerKey k{{A, B, C}};
    std::sort(k.Nodes.begin(), k.Nodes.end());
    return k;
  }
  static TEdge Pair(const TNode3D* A, const TNode3D* B) {
    TEdge e;
    e.Nodes = A < B ? std::array{A, B} : std::array{B, A};
    return e;
  }

  TTable<TCornerKey> FCorners;
  TTable<TEdge> FEdges;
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
