// The toggle of a long boundary list and the duplicate check of a long
// working set answer through hashes: they must answer what a scan of the
// list answers, also after the list was changed behind their back.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "core/Stream.h"
#include "surface/ListEdge2D.h"
#include "surface/ListSurfaceElement.h"

namespace {

// The edges of a list as node pairs, in list order.
std::vector<std::pair<TNode3D*, TNode3D*>> Pairs(const TTwoDEdgeList& List) {
  std::vector<std::pair<TNode3D*, TNode3D*>> pairs;
  for (int i = 0; i < List.Count(); ++i) pairs.emplace_back(List.Edge(i)->GetNode(0), List.Edge(i)->GetNode(1));
  return pairs;
}

// The toggle as a scan does it: the first edge of the pair (either way) goes,
// else the edge is appended.
void Toggle(std::vector<std::pair<TNode3D*, TNode3D*>>& Pairs, TNode3D* a, TNode3D* b) {
  const auto found = std::find_if(Pairs.begin(), Pairs.end(), [&](const auto& p) {
    return (p.first == a && p.second == b) || (p.first == b && p.second == a);
  });
  if (found != Pairs.end())
    Pairs.erase(found);
  else
    Pairs.emplace_back(a, b);
}

TEST(EdgeIndex, ToggleAgreesWithAScanThroughForeignEdits) {
  TListNode3D nodes;
  for (int i = 0; i < 40; ++i) nodes.Add({static_cast<double>(i), 0, 0});
  const auto node = [&](int i) { return nodes.GetNode(i); };
  TTwoDEdgeList list(true, eoAntiClockwise, &nodes);
  std::vector<std::pair<TNode3D*, TNode3D*>> reference;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pick(0, 39);
  for (int step = 0; step < 3000; ++step) {
    const int a = pick(random), b = pick(random);
    if (a == b) continue;
    switch (step % 250) {
      case 100:  // freed behind the index
        if (list.Count() > 20) {
          list.DeleteIndexAndFree(3);
          reference.erase(reference.begin() + 3);
        }
        break;
      case 150:  // both loops turned round: the same pairs
        list.ChangeOrientation();
        reference = Pairs(list);
        break;
      case 200: {  // written and read back: every edge enters anew
        TMemoryStream stream;
        list.TListElement::StreamData(rwWrite, TFileVersion::Create(1, 27), stream, &nodes, nullptr);
        stream.SetPosition(0);
        list.RemoveAll(nullptr);
        list.TListElement::StreamData(rwRead, TFileVersion::Create(1, 27), stream, &nodes, nullptr);
        break;
      }
      case 220:  // a pair held twice, added without the test
        if (!reference.empty()) {
          list.Add(reference.front().first, reference.front().second, false);
          reference.push_back(reference.front());
        }
        break;
      default:
        if (step % 3 == 0)
          list.Insert(nullptr, node(a), node(b));
        else
          list.Add(node(a), node(b), true);
        Toggle(reference, node(a), node(b));
    }
    ASSERT_EQ(Pairs(list), reference) << "step " << step;
  }
  EXPECT_GT(static_cast<int>(reference.size()), 16) << "long enough for the index";
}

TEST(EdgeIndex, DuplicateCheckOfALongSetAgreesWithAScan) {
  std::vector<std::unique_ptr<TElementSurface>> triangles;
  for (int i = 0; i < 100; ++i) triangles.push_back(std::make_unique<TElementSurface>());
  TListSurfaceElement set;
  set.SetDuplicateCheck(true);
  for (int round = 0; round < 3; ++round)
    for (auto& t : triangles) set.Add(t.get());
  ASSERT_EQ(set.Count(), 100);
  EXPECT_EQ(set.Add(triangles[57].get()), -1);

  // Changed behind the index: one taken out, another pushed at the end,
  // the whole set emptied.
  set.Items.erase(set.Items.begin() + 57);
  EXPECT_EQ(set.Add(triangles[57].get()), 99) << "held no more: added again";
  EXPECT_EQ(set.Add(triangles[57].get()), -1);
  set.Items.erase(set.Items.begin() + 10);
  set.Items.push_back(triangles[10].get());
  EXPECT_EQ(set.Add(triangles[10].get()), -1);
  set.Items.pop_back();
  EXPECT_EQ(set.Add(triangles[10].get()), 99);
  set.Clear();
  EXPECT_EQ(set.Add(triangles[10].get()), 0);
  std::vector<TElementSurface*> expected{triangles[10].get()};
  for (auto& t : triangles) set.Add(t.get());
  for (auto& t : triangles)
    if (t.get() != triangles[10].get()) expected.push_back(t.get());
  EXPECT_EQ(set.Items, expected);
}

}  // namespace
