// The plan order the surface reader lays its node objects out in: a
// permutation of the positions along a curve that steps from a cell only to
// a neighbouring one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "surface/NodePlanOrder.h"

namespace {

using TPositions = std::vector<std::array<double, 2>>;

bool IsPermutation(const std::vector<uint32_t>& Ranks) {
  std::vector<uint32_t> sorted = Ranks;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 0; i < sorted.size(); ++i)
    if (sorted[i] != i) return false;
  return true;
}

// The positions in the order of their ranks.
TPositions InRankOrder(const TPositions& Positions, const std::vector<uint32_t>& Ranks) {
  TPositions ordered(Positions.size());
  for (std::size_t i = 0; i < Positions.size(); ++i) ordered[Ranks[i]] = Positions[i];
  return ordered;
}

}  // namespace

// A shuffled square grid of nodes: the curve takes each node to one near it.
TEST(NodePlanOrder, AGridIsWalkedFromNeighbourToNeighbour) {
  for (const int side : {2, 5, 32, 100}) {
    SCOPED_TRACE(side);
    TPositions positions;
    for (int i = 0; i < side; ++i)
      for (int j = 0; j < side; ++j) positions.push_back({1000.0 + 3.0 * i, -50.0 + 3.0 * j});
    std::shuffle(positions.begin(), positions.end(), std::mt19937(side));
    const std::vector<uint32_t> ranks = NodePlanOrderRanks(positions);
    ASSERT_TRUE(IsPermutation(ranks));
    const TPositions ordered = InRankOrder(positions, ranks);
    // A grid whose side is a power of two has one node a cell of the curve:
    // every step goes to a neighbour. Otherwise the curve passes cells
    // holding no node: a step may skip a few, and is one spacing on average
    // (a shuffled order's is a third of the side).
    const bool exact = (side & (side - 1)) == 0;
    double longest = 0, total = 0;
    for (std::size_t r = 1; r < ordered.size(); ++r) {
      const double step = std::hypot(ordered[r][0] - ordered[r - 1][0], ordered[r][1] - ordered[r - 1][1]);
      longest = std::max(longest, step);
      total += step;
    }
    if (exact) {
      EXPECT_EQ(longest, 3.0);
    } else {
      EXPECT_LE(longest, 3 * 3.0);
      EXPECT_LE(total / static_cast<double>(ordered.size() - 1), 1.2 * 3.0);
    }
  }
}

// Positions the curve cannot place apart keep the given order; positions
// that are no numbers or not finite still give a permutation.
TEST(NodePlanOrder, TiesAndOddPositionsGiveAPermutation) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct TCase {
    const char* Name;
    TPositions Positions;
    std::vector<uint32_t> Ranks;  // empty: any permutation
  } cases[] = {
      {"none", {}, {}},
      {"one", {{5, 5}}, {0}},
      {"all at one place", {{1, 2}, {1, 2}, {1, 2}}, {0, 1, 2}},
      {"two places, each twice", {{9, 9}, {0, 0}, {9, 9}, {0, 0}}, {2, 0, 3, 1}},
      {"a NaN", {{0, 0}, {nan, 1}, {4, 4}, {1, nan}}, {}},
      {"an infinity", {{0, 0}, {inf, 1}, {4, 4}}, {0, 1, 2}},
      {"on one line", {{3, 0}, {1, 0}, {2, 0}, {0, 0}}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<uint32_t> ranks = NodePlanOrderRanks(c.Positions);
    ASSERT_EQ(ranks.size(), c.Positions.size());
    EXPECT_TRUE(IsPermutation(ranks));
    if (!c.Ranks.empty()) {
      EXPECT_EQ(ranks, c.Ranks);
    }
  }
}
