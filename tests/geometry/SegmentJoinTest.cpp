#include <gtest/gtest.h>

#include "geometry/Line3DListHelper.h"

namespace SegmentJoinTest {

using TPoints = std::vector<TCoOrd>;

TList<TLine3D> Segments(const std::vector<std::pair<TCoOrd, TCoOrd>>& Ends) {
  TList<TLine3D> lines;
  for (const auto& [start, end] : Ends) lines.Add(TLine3D(start, end));
  return lines;
}

TPoints CoOrds(const TListNode3DLine& Line) {
  TPoints points;
  for (const TNode3D* node = Line.BaseData(); node; node = node->Next()) points.push_back(node->CoOrd);
  return points;
}

TEST(SegmentJoin, ChainsSegmentsIntoStrings) {
  struct Expected {
    TPoints nodes;
    bool closed;
  };
  struct Row {
    const char* name;
    std::vector<std::pair<TCoOrd, TCoOrd>> segments;
    std::vector<Expected> strings;
  } rows[] = {
      // The walk starts from the last segment; the loop comes back closed,
      // its end node not repeated.
      {"loop", {{{0, 0, 1}, {1, 0, 2}}, {{1, 0, 2}, {2, 0, 3}}, {{2, 0, 3}, {0, 0, 4}}},
       {{{{0, 0, 1}, {1, 0, 2}, {2, 0, 3}}, true}}},
      {"apart", {{{0, 0, 0}, {1, 0, 0}}, {{5, 5, 5}, {6, 5, 5}}},
       {{{{5, 5, 5}, {6, 5, 5}}, false}, {{{0, 0, 0}, {1, 0, 0}}, false}}},
      {"a point", {{{3, 3, 0}, {3.005, 3, 9}}}, {}},
      {"nothing", {}, {}},
      // Segments reversed as needed; the string grows at both ends.
      {"reversed pieces", {{{2, 0, 2}, {1, 0, 1}}, {{3, 0, 3}, {2, 0, 2}}, {{1, 0, 1}, {0, 5, 0}}},
       {{{{3, 0, 3}, {2, 0, 2}, {1, 0, 1}, {0, 5, 0}}, false}}},
      // Ends 1.5 Epsilon apart do not chain but a three-node string closes.
      {"near loop", {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{1, 1, 0}, {0.015, 0, 7}}},
       {{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true}}},
      // Out and back along one segment is no loop.
      {"out and back", {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 5}, {0, 0, 5}}},
       {{{{0, 0, 0}, {1, 0, 5}, {0, 0, 0}}, false}}},
  };
  for (Row& row : rows) {
    TList<TLine3D> lines = Segments(row.segments);
    const auto strings = TLine3DListHelper::GenerateStrings(lines, 0.01f);
    EXPECT_EQ(lines.Count(), 0) << row.name;
    ASSERT_EQ(strings.size(), row.strings.size()) << row.name;
    for (size_t i = 0; i < strings.size(); ++i) {
      EXPECT_EQ(CoOrds(*strings[i]), row.strings[i].nodes) << row.name << " " << i;
      EXPECT_EQ(strings[i]->Closed(), row.strings[i].closed) << row.name << " " << i;
    }
  }
}

TEST(SegmentJoin, MakesStringsOfTheKindAsked) {
  TList<TLine3D> lines = Segments({{{0, 0, 0}, {1, 0, 0}}});
  const auto strings = TLine3DListHelper::GenerateStrings<TNodeListLine>(lines, 0.01f);
  ASSERT_EQ(strings.size(), 1u);
  EXPECT_FALSE(strings[0]->GetGlobalData());
}

}  // namespace SegmentJoinTest
