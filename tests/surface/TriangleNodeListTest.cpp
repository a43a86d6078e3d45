// A triangle's node list held as a number, and a triangle handed to code that
// takes any area: the list read back must be the one given however the
// triangle was made, copied, taken out or moved, from any thread and for any
// number of lists; the area view must answer as the triangle does.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "geometry/ListNode3D.h"
#include "geometry/PolyLine.h"
#include "tests/surface/TinFixture.h"

namespace {

// Lists and triangles over them, each triangle made for list i.
struct TListsAndTriangles {
  explicit TListsAndTriangles(int Count) {
    for (int i = 0; i < Count; ++i) {
      Lists.push_back(std::make_unique<TListNode3D>());
      Triangles.push_back(std::make_unique<TElementSurface>(Lists.back().get()));
    }
  }
  // The first triangle whose list is not its own; -1 when every one is.
  int FirstWrong() const {
    for (std::size_t i = 0; i < Triangles.size(); ++i)
      if (Triangles[i]->NodeList() != Lists[i].get()) return static_cast<int>(i);
    return -1;
  }

  std::vector<std::unique_ptr<TListNode3D>> Lists;
  std::vector<std::unique_ptr<TElementSurface>> Triangles;
};

}  // namespace

// Every way a triangle comes by its node list, in and out of lists.
TEST(TriangleNodeList, FollowsEveryWayATriangleIsMade) {
  TinFixture::TTinLists tin;
  tin.Random(40, 10, 7);
  for (int t = 0; t < tin.Elements->Count(); ++t) ASSERT_EQ(tin.Elements->GetElement(t)->NodeList(), &tin.Nodes) << t;

  // Outside any list: made without a list, then given one, then none.
  TListNode3D other;
  TElementSurface loose;
  EXPECT_EQ(loose.NodeList(), nullptr);
  loose.SetNodeList(&other);
  EXPECT_EQ(loose.NodeList(), &other);
  loose.SetNodeList(nullptr);
  EXPECT_EQ(loose.NodeList(), nullptr);

  // A copy takes the source's list, whatever list it was made for.
  TElementSurface copy(&other);
  tin.Elements->GetElement(0)->AssignTo(&copy);
  EXPECT_EQ(copy.NodeList(), &tin.Nodes);
  EXPECT_EQ(copy.Nodes()[2], tin.Elements->GetElement(0)->Nodes()[2]);

  // A triangle keeps the list it was given while in the list, when taken
  // out (as an undo holds it) and when moved to another list and back.
  TElementSurface* given = tin.Elements->GetElement(1);
  given->SetNodeList(&other);
  EXPECT_EQ(given->NodeList(), &other);
  EXPECT_EQ(tin.Elements->GetElement(2)->NodeList(), &tin.Nodes);
  std::unique_ptr<TData> taken = tin.Elements->Extract(1);
  EXPECT_EQ(TElementSurface::AsSurfaceTriangle(taken.get())->NodeList(), &other);
  TListElementSurface second(&other);
  TElementSurface* moved = tin.Elements->GetElement(0);
  second.MoveDataToList(moved, tin.Elements.get());
  ASSERT_EQ(second.Count(), 1);
  EXPECT_EQ(second.GetElement(0)->NodeList(), &tin.Nodes);
  tin.Elements->MoveDataToList(moved, &second);
  EXPECT_EQ(second.Count(), 0);
  EXPECT_EQ(tin.Elements->GetElement(tin.Elements->Count() - 1), moved);
  EXPECT_EQ(moved->NodeList(), &tin.Nodes);
}

// More lists than one block of numbers holds, and lists numbered from
// several threads at once: each triangle reads back its own.
TEST(TriangleNodeList, ManyListsFromSeveralThreads) {
  TListsAndTriangles first(5000);
  EXPECT_EQ(first.FirstWrong(), -1);
  std::vector<std::unique_ptr<TListsAndTriangles>> sets;
  for (int t = 0; t < 4; ++t) sets.push_back(std::make_unique<TListsAndTriangles>(0));
  std::vector<std::thread> threads;
  for (auto& set : sets)
    threads.emplace_back([&set] {
      for (int i = 0; i < 3000; ++i) {
        set->Lists.push_back(std::make_unique<TListNode3D>());
        set->Triangles.push_back(std::make_unique<TElementSurface>(set->Lists.back().get()));
        // A list seen before, between new ones, answers its first number.
        set->Triangles.push_back(std::make_unique<TElementSurface>(set->Lists.front().get()));
        set->Triangles.back()->SetNodeList(set->Lists[static_cast<std::size_t>(i / 2)].get());
        set->Triangles.back()->SetNodeList(set->Lists.back().get());
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < sets.size(); ++t) {
    const TListsAndTriangles& set = *sets[t];
    for (std::size_t i = 0; i < set.Lists.size(); ++i) {
      ASSERT_EQ(set.Triangles[2 * i]->NodeList(), set.Lists[i].get()) << t << " " << i;
      ASSERT_EQ(set.Triangles[2 * i + 1]->NodeList(), set.Lists[i].get()) << t << " " << i;
    }
  }
  EXPECT_EQ(first.FirstWrong(), -1);
}

// The triangle seen as an area answers as the triangle for points inside,
// on an edge, at a corner and outside, and code taking any area uses it.
TEST(TriangleNodeList, AreaViewAnswersAsTheTriangle) {
  TinFixture::TTinLists tin;
  tin.Node({0, 0, 1});
  tin.Node({4, 0, 2});
  tin.Node({0, 4, 3});
  TElementSurface* triangle = tin.Triangle(0, 1, 2);
  const TElement2DBoundary area = triangle->AsBoundary();
  const IBoundary& boundary = area;
  struct TCase {
    TCoOrd Point;
    TInElement Expected;
  };
  const TCase cases[] = {
      {{1, 1, 0}, ieIn}, {{2, 2, 0}, ieBoundary}, {{0, 0, 0}, ieBoundary}, {{3, 3, 0}, ieOut}, {{-1, 1, 0}, ieOut},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(boundary.PointInArea(c.Point), c.Expected) << c.Point.x << " " << c.Point.y;
    EXPECT_EQ(boundary.PointInArea(c.Point), triangle->PointInArea(c.Point));
  }
  EXPECT_EQ(boundary.Area2D(), 8);
  EXPECT_FALSE(boundary.Open());
  EXPECT_EQ(boundary.GetLimits().Maximum, TCoOrd(4, 4, 3));
  EXPECT_EQ(&area.Element(), triangle);

  TListNode3D probes;
  for (const TCase& c : cases) probes.Add(c.Point);
  const std::vector<TNode3D*> inside = probes.GetNodesInBoundary(boundary);
  EXPECT_EQ(inside, (std::vector<TNode3D*>{probes.GetNode(0), probes.GetNode(1), probes.GetNode(2)}));
  EXPECT_TRUE(tin.Elements->GetElement(0)->NodeInBoundary(boundary));
}
