// A triangle's marks held as bits, in place up to forty and in the shared
// table beyond, and the triangle's own flag kept beside them: changing the
// marks must neither lose a mark nor the triangle's record of being off its
// nodes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/surface/TinFixture.h"

namespace {

std::vector<uint8_t> MarkPattern(int Count, int Step) {
  std::vector<uint8_t> marks;
  for (int i = 0; i < Count; ++i) marks.push_back(i % Step == 0);
  return marks;
}

}  // namespace

// Each row resizes the marks of two triangles (so that both sit in the table
// at once) and writes a pattern; both read back whole, and the byte view,
// the bit view and the single-mark writes agree.
TEST(TriangleMarks, InPlaceAndInTheTable) {
  TinFixture::TTinLists tin;
  tin.Grid(1, 1);
  TElementSurface* a = tin.Elements->GetElement(0);
  TElementSurface* b = tin.Elements->GetElement(1);
  for (const int count : {39, 40, 41, 48, 200, 41, 40, 8, 0, 65}) {
    SCOPED_TRACE(count);
    a->InitialiseFlags(count, true);
    b->InitialiseFlags(count, false);
    EXPECT_EQ(a->Flag, std::vector<uint8_t>(static_cast<std::size_t>(count), 1));
    EXPECT_EQ(b->Flag, std::vector<uint8_t>(static_cast<std::size_t>(count), 0));
    for (int i = 0; i < count; ++i) {
      a->SetFlagVal(i, i % 3 == 0);
      b->Flag[static_cast<std::size_t>(i)] = i % 5 == 0;
    }
    EXPECT_EQ(a->Flag, MarkPattern(count, 3));
    EXPECT_EQ(b->Flag, MarkPattern(count, 5));
    if (count > 4) {
      b->SetFlagsVal(true);
      std::vector<uint8_t> expected = MarkPattern(count, 5);
      std::fill(expected.begin(), expected.begin() + 4, 1);
      EXPECT_EQ(b->Flag, expected);
      EXPECT_TRUE(b->GetFlagVal(3));
      EXPECT_EQ(b->GetFlagVal(count - 1), (count - 1) % 5 == 0);
    }
  }
}

// A triangle taken off its nodes keeps that record whatever happens to its
// marks, so that freeing it after its nodes never reaches them (the
// sanitizer reports the use of freed nodes otherwise).
TEST(TriangleMarks, OffItsNodesThroughMarkChanges) {
  auto tin = std::make_unique<TinFixture::TTinLists>();
  tin->Grid(1, 1);
  std::unique_ptr<TData> item = tin->Elements->Extract(0);
  auto* kept = TElementSurface::AsSurfaceTriangle(item.get());
  ASSERT_TRUE(kept);
  kept->RemoveFromNodes();
  for (const int count : {9, 50, 0, 65535, 3}) kept->InitialiseFlags(count, true);
  kept->SetFlagsVal(false);
  kept->Flag.clear();
  EXPECT_FALSE(kept->NodesHaveElement());
  tin.reset();
  item.reset();
}
