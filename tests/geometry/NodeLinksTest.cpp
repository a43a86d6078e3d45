// The arrays linking nodes and elements: an element's slots held in place up
// to three and in a block beyond, a node's element links growing by steps
// and keeping their order through removals, and links handed over for many
// nodes at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "geometry/Node3D.h"

namespace {

std::vector<TNode3D*> Slots(const TNodeSlots& Slots) { return {Slots.begin(), Slots.end()}; }
std::vector<TNodeContainer*> Links(const TElementLinks& Links) { return {Links.begin(), Links.end()}; }

TNode3D* Fake(std::uintptr_t Value) { return reinterpret_cast<TNode3D*>(Value * 8); }
TNodeContainer* FakeElement(std::uintptr_t Value) { return reinterpret_cast<TNodeContainer*>(Value * 8); }

}  // namespace

TEST(NodeLinks, SlotsKeepTheirNodesAcrossTheInlineLimit) {
  // Each row resizes the slots of the row before, filling new slots with
  // the row's node.
  struct TRow {
    std::size_t Count;
    std::uintptr_t Fill;
    std::vector<std::uintptr_t> Expected;
  };
  const TRow rows[] = {
      {2, 1, {1, 1}},
      {3, 2, {1, 1, 2}},
      {6, 3, {1, 1, 2, 3, 3, 3}},
      {8, 4, {1, 1, 2, 3, 3, 3, 4, 4}},
      {5, 5, {1, 1, 2, 3, 3}},
      {2, 6, {1, 1}},
      {4, 7, {1, 1, 7, 7}},
      {0, 8, {}},
  };
  TNodeSlots slots;
  for (const TRow& row : rows) {
    slots.resize(row.Count, Fake(row.Fill));
    std::vector<TNode3D*> expected;
    for (const std::uintptr_t v : row.Expected) expected.push_back(Fake(v));
    EXPECT_EQ(Slots(slots), expected) << row.Count;
    EXPECT_EQ(slots.size(), row.Count);
  }
  TNode3D* const three[] = {Fake(9), Fake(10), Fake(11)};
  slots.assign(three, three + 3);
  slots[1] = Fake(12);
  EXPECT_EQ(Slots(slots), (std::vector<TNode3D*>{Fake(9), Fake(12), Fake(11)}));
  // A span over the slots reads the same nodes.
  const std::span<TNode3D* const> span = slots;
  EXPECT_EQ(span.size(), 3u);
  EXPECT_EQ(span[2], Fake(11));
}

TEST(NodeLinks, ElementLinksGrowByStepsAndKeepTheirOrder) {
  TElementLinks links;
  EXPECT_TRUE(links.empty());
  std::vector<TNodeContainer*> expected;
  std::vector<std::size_t> capacities;
  for (std::uintptr_t i = 1; i <= 70; ++i) {
    links.push_back(FakeElement(i));
    expected.push_back(FakeElement(i));
    if (capacities.empty() || capacities.back() != links.capacity()) capacities.push_back(links.capacity());
  }
  EXPECT_EQ(Links(links), expected);
  EXPECT_EQ(capacities, (std::vector<std::size_t>{2, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96}));
  // Removal keeps the order of the rest, from the front, middle and back.
  for (const std::size_t at : {std::size_t(0), std::size_t(30), std::size_t(67)}) {
    links.erase(links.begin() + static_cast<std::ptrdiff_t>(at));
    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
  }
  EXPECT_EQ(Links(links), expected);
  // A range, and every link a test picks.
  links.erase(links.begin() + 10, links.begin() + 20);
  expected.erase(expected.begin() + 10, expected.begin() + 20);
  EXPECT_EQ(Links(links), expected);
  const auto odd = [](const TNodeContainer* e) { return (reinterpret_cast<std::uintptr_t>(e) / 8) % 2 == 1; };
  EXPECT_EQ(links.EraseIf(odd), static_cast<std::size_t>(std::count_if(expected.begin(), expected.end(), odd)));
  std::erase_if(expected, odd);
  EXPECT_EQ(Links(links), expected);
  // Cleared, the block stays for the links added again.
  links.clear();
  EXPECT_TRUE(links.empty());
  EXPECT_EQ(links.capacity(), 96u);
  links.resize(3);
  EXPECT_EQ(Links(links), (std::vector<TNodeContainer*>{nullptr, nullptr, nullptr}));
  links.Release();
  EXPECT_EQ(links.capacity(), 0u);
  EXPECT_EQ(TElementLinks::CapacityFor(0), 2u);
  EXPECT_EQ(TElementLinks::CapacityFor(7), 8u);
  EXPECT_EQ(TElementLinks::CapacityFor(65), 96u);
}

TEST(NodeLinks, ManyNodesTakeTheirLinksAtOnce) {
  // Five nodes: none, one, six, nine (another block size) and seventy (from
  // the heap) links; what they held before goes.
  const std::vector<uint32_t> offsets{0, 0, 1, 7, 16, 86};
  std::vector<TNodeContainer*> elements;
  for (std::uintptr_t i = 1; i <= 86; ++i) elements.push_back(FakeElement(i));
  std::vector<TElementLinks> nodes(5);
  for (TElementLinks& n : nodes) n.push_back(FakeElement(1000));
  std::vector<TElementLinks*> links;
  for (TElementLinks& n : nodes) links.push_back(&n);
  TElementLinks::AssignMany(links, offsets, elements);
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    const std::vector<TNodeContainer*> expected(elements.begin() + offsets[n], elements.begin() + offsets[n + 1]);
    EXPECT_EQ(Links(nodes[n]), expected) << n;
    EXPECT_EQ(nodes[n].capacity(), expected.empty() ? 0u : TElementLinks::CapacityFor(expected.size())) << n;
  }
  // They grow on from there.
  nodes[2].push_back(FakeElement(2000));
  EXPECT_EQ(nodes[2].size(), 7u);
  EXPECT_EQ(nodes[2].back(), FakeElement(2000));
}

// Past 64 links the blocks grow by half each step; the step is held beside
// the count, so removals, clearing and resizing within the block keep it,
// and a count beyond the most one node can hold is refused.
TEST(NodeLinks, StepsBeyondSixtyFourAndTheLimit) {
  const std::pair<std::size_t, uint32_t> rows[] = {{64, 64}, {65, 96}, {96, 96}, {97, 144}, {145, 216}, {217, 324}};
  for (const auto& [count, capacity] : rows) EXPECT_EQ(TElementLinks::CapacityFor(count), capacity) << count;
  EXPECT_THROW(TElementLinks::CapacityFor(TElementLinks::MaxLinks + 1), std::length_error);

  TElementLinks links;
  for (std::uintptr_t i = 1; i <= 150; ++i) links.push_back(FakeElement(i));
  EXPECT_EQ(links.capacity(), 216u);
  links.erase(links.begin(), links.begin() + 100);
  EXPECT_EQ(links.size(), 50u);
  EXPECT_EQ(links.front(), FakeElement(101));
  EXPECT_EQ(links.capacity(), 216u);
  links.resize(216);
  EXPECT_EQ(links.capacity(), 216u);
  EXPECT_EQ(links[49], FakeElement(150));
  EXPECT_EQ(links[215], nullptr);
  links.push_back(FakeElement(999));
  EXPECT_EQ(links.capacity(), 324u);
  EXPECT_EQ(links.size(), 217u);
  EXPECT_EQ(links.back(), FakeElement(999));
  links.clear();
  EXPECT_EQ(links.capacity(), 324u);
}
