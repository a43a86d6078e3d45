// The walk over many triangles that fetches ahead: every triangle of the
// range visited once, in order, and nothing asked for outside the range
// (the program's walks index the list, which raises past its end, and walk
// chunks that start inside it), whatever the range's length against the
// distances fetched ahead; triangles short of corners are walked too.
#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <vector>

#include "surface/TriangleWalk.h"
#include "tests/surface/ElementTestSupport.h"

using namespace ElementTest;

TEST(TriangleWalk, VisitsTheRangeInOrderAndAsksForNothingOutsideIt) {
  // 80 triangles of a strip, every fifth without its third corner.
  TTinPiece piece;
  std::vector<TElementSurface*> triangles;
  for (int i = 0; i < 80; ++i) {
    TElementSurface* t = piece.Triangle(TCoOrd{double(i), 0, 1}, TCoOrd{double(i) + 1, 0, 2}, TCoOrd{double(i), 1, 3});
    if (i % 5 == 4) t->SetNode(2, nullptr);
    triangles.push_back(t);
  }
  const std::size_t ahead = TriangleWalk::TriangleAhead;
  struct TRange {
    std::size_t Begin, End;
  };
  for (const TRange& r : {TRange{0, 0}, TRange{0, 1}, TRange{3, 4}, TRange{0, TriangleWalk::CornersAhead},
                          TRange{0, TriangleWalk::CornersAhead + 1}, TRange{5, 5 + ahead}, TRange{7, 8 + ahead},
                          TRange{0, 80}, TRange{33, 80}}) {
    SCOPED_TRACE(testing::Message() << "[" << r.Begin << ", " << r.End << ")");
    std::vector<std::size_t> visited;
    TriangleWalk::ForEach(
        r.Begin, r.End,
        [&](std::size_t i) -> const TElementSurface* {
          if (i < r.Begin || i >= r.End) throw std::out_of_range("a triangle outside the range");
          return triangles[i];
        },
        [&](std::size_t i, const TElementSurface& t) {
          EXPECT_EQ(&t, triangles[i]);
          visited.push_back(i);
        });
    std::vector<std::size_t> expected;
    for (std::size_t i = r.Begin; i < r.End; ++i) expected.push_back(i);
    EXPECT_EQ(visited, expected);
  }
}
