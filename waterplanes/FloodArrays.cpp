#include "waterplanes/FloodArrays.h"

#include <algorithm>
#include <limits>
#include <typeinfo>
#include <utility>

#include "geometry/ListNode3D.h"
#include "geometry/Node3D.h"
#include "surface/ElementSurface.h"
#include "surface/ListElementSurface.h"

namespace {

// A fetch the compiler keeps.
inline void Fetch(const void* Address) {
  __builtin_prefetch(Address);
  asm volatile("" : : "r"(Address));
}

}  // namespace

TFloodArrays& TFloodArrays::ForThread() {
  thread_local TFloodArrays arrays;
  return arrays;
}

void TFloodArrays::Prepare(TListNode3D& Nodes, TListElementSurface& Elements) {
  FNodeCount = Nodes.Count();
  FTriangleCount = Elements.Count();
  FStrayNodes.clear();
  FStrayTriangles.clear();
  FEntered = nullptr;
  FProcessed.clear();
  const auto nodes = static_cast<std::size_t>(FNodeCount);
  if (FNodeState.size() < nodes) FNodeState.resize(nodes);
  if (FTriangleState.size() < static_cast<std::size_t>(FTriangleCount))
    FTriangleState.resize(static_cast<std::size_t>(FTriangleCount));
  // Numbers run out only after billions of floods or generations; the
  // stamps are then cleared once and the numbers start again.
  if (FFlood == std::numeric_limits<uint32_t>::max()) {
    for (TNodeState& node : FNodeState) node.Checked = 0;
    std::fill(FTriangleState.begin(), FTriangleState.end(), TTriangleState{});
    FFlood = 0;
  }
  ++FFlood;
  // A flood makes at most one generation per node reached, and two more.
  if (FLastList > std::numeric_limits<uint32_t>::max() - static_cast<uint32_t>(FNodeCount) - 16) {
    for (TNodeState& node : FNodeState) node.Listed = {0, 0, 0};
    FLastList = 0;
  }
}

inline int32_t TFloodArrays::NodeIndex(TNode3D* Node) {
  const int position = Node->DataIndex();
  if (static_cast<unsigned>(position) < static_cast<unsigned>(FNodeCount)) {
    const TNodeState& state = FNodeState[static_cast<std::size_t>(position)];
    if (state.Checked == FFlood && state.Object == Node) return position;
  }
  return NodeIndexChecked(Node);
}

int32_t TFloodArrays::NodeIndexChecked(TNode3D* Node) {
  // The first object to show a number in a flood holds it for the flood;
  // any other showing it is numbered after the lists.
  const int position = Node->DataIndex();
  if (position >= 0 && position < FNodeCount) {
    TNodeState& state = FNodeState[static_cast<std::size_t>(position)];
    if (state.Checked != FFlood) {
      state.Take(Node, FFlood);
      return position;
    }
  }
  const auto [found, added] = FStrayNodes.try_emplace(Node, FNodeCount + static_cast<int32_t>(FStrayNodes.size()));
  if (added) {
    const auto at = static_cast<std::size_t>(found->second);
    if (FNodeState.size() <= at) FNodeState.resize(at + 1);
    FNodeState[at].Take(Node, FFlood);
  }
  return found->second;
}

inline int32_t TFloodArrays::TriangleIndex(TElementSurface* Element) {
  const int position = Element->DataIndex();
  if (static_cast<unsigned>(position) < static_cast<unsigned>(FTriangleCount)) {
    const TTriangleState& state = FTriangleState[static_cast<std::size_t>(position)];
    if (state.Checked == FFlood && state.Object == Element) return position;
  }
  return TriangleIndexChecked(Element);
}

int32_t TFloodArrays::TriangleIndexChecked(TElementSurface* Element) {
  const int position = Element->DataIndex();
  if (position >= 0 && position < FTriangleCount) {
    TTriangleState& state = FTriangleState[static_cast<std::size_t>(position)];
    if (state.Checked != FFlood) {
      state.Object = Element;
      state.Checked = FFlood;
      return position;
    }
  }
  const auto [found, added] =
      FStrayTriangles.try_emplace(Element, FTriangleCount + static_cast<int32_t>(FStrayTriangles.size()));
  if (added && FTriangleState.size() <= static_cast<std::size_t>(found->second))
    FTriangleState.resize(static_cast<std::size_t>(found->second) + 1);
  return found->second;
}

uint32_t TFloodArrays::NewListId() { return ++FLastList; }

void TFloodArrays::Add(TList& List, TNode3D* Node, int32_t At) {
  uint32_t& slot = FNodeState[static_cast<std::size_t>(At)].Listed[List.Id % 3];
  if (slot == List.Id) return;
  slot = List.Id;
  List.Nodes.push_back(Node);
  List.At.push_back(At);
}

bool TFloodArrays::NodeValid(const TNode3D* Node) const { return Node->CoOrd.z <= FLevel; }

int32_t TFloodArrays::ElementValid(TElementSurface* Element) {
  const int32_t index = TriangleIndex(Element);
  if (FTriangleState[static_cast<std::size_t>(index)].Entered == FFlood) return -1;
  // Processed for no object: a barrier (a data status holds only for its
  // own objects; a triangle without a status is none).
  if (Element->IsBarrier()) return -1;
  return !*FElementValid || (*FElementValid)(Element) ? index : -1;
}

void TFloodArrays::Activate(TNode3D* Node, int32_t At) {
  if (!Node->Inactive() || !NodeValid(Node)) return;
  Add(FCurrent, Node, At);
  Node->RunState = rsFront;
}

void TFloodArrays::AddEdge(TNode3D* Node1, int32_t At1, TNode3D* Node2, int32_t At2, TList& List) {
  if (!Node1->Inactive() || !Node2->Inactive()) {
    Activate(Node1, At1);
    Activate(Node2, At2);
    return;
  }
  const bool valid1 = NodeValid(Node1);
  if (valid1) Add(List, Node1, At1);
  const bool valid2 = NodeValid(Node2);
  if (valid2) Add(List, Node2, At2);
  // The object flood's outer edge gives both nodes run data; later readers
  // of it find the same nodes with it.
  if (!valid1 || !valid2) {
    (void)Node1->RunData();
    (void)Node2->RunData();
  }
}

void TFloodArrays::SeedElement(TElementSurface* Element) {
  const int32_t index = ElementValid(Element);
  if (index < 0) return;
  FTriangleState[static_cast<std::size_t>(index)].Entered = FFlood;
  TNode3D* const corners[3] = {Element->Node(0), Element->Node(1), Element->Node(2)};
  for (int k = 0; k < 3; ++k) FEnteredAt[k] = NodeIndex(corners[k]);
  FEntered = Element;
  for (int i = 0; i < 3; ++i) {
    const int next = TElement2D::NextNodeIndex(i);
    AddEdge(corners[i], FEnteredAt[i], corners[next], FEnteredAt[next], FCurrent);
  }
  if (*FProcess) (*FProcess)(Element);
}

void TFloodArrays::ProcessElement(int32_t At, TElementSurface* Element) {
  const int32_t index = ElementValid(Element);
  if (index < 0) return;
  FTriangleState[static_cast<std::size_t>(index)].Entered = FFlood;
  // Each corner takes the entering node as its processor to be (the object
  // flood names each corner for both of its sides, with the same node),
  // then the sides. Each corner's number is found once for all of that and
  // for the copy when Process makes one.
  TNode3D* const corners[3] = {Element->Node(0), Element->Node(1), Element->Node(2)};
  for (int k = 0; k < 3; ++k) {
    const int32_t at = NodeIndex(corners[k]);
    FEnteredAt[k] = at;
    TNodeState& state = FNodeState[static_cast<std::size_t>(at)];
    if (state.Processor < 0) FProcessed.push_back(at);
    state.Processor = At;
  }
  FEntered = Element;
  for (int i = 0; i < 3; ++i) {
    const int next = TElement2D::NextNodeIndex(i);
    AddEdge(corners[i], FEnteredAt[i], corners[next], FEnteredAt[next], FNext);
  }
  if (*FProcess) (*FProcess)(Element);
}

inline TElementSurface* TFloodArrays::AsTriangle(TNodeContainer* Link) const {
  // A link of the seed's kind is a triangle without asking it.
  if (Link && typeid(*Link) == *FTriangleType) return static_cast<TElementSurface*>(Link);
  return TElementSurface::AsSurfaceTriangle(Link);
}

void TFloodArrays::FetchTriangles(const TNode3D* Node) {
  for (TNodeContainer* link : Node->Elements) {
    // Only links of the seed's kind are read as triangles: the others are
    // left to the walk.
    if (!link || typeid(*link) != *FTriangleType) continue;
    const auto* element = static_cast<const TElementSurface*>(link);
    const int position = element->DataIndex();
    if (position >= 0 && position < FTriangleCount) Fetch(&FTriangleState[static_cast<std::size_t>(position)]);
    if (const uint32_t status = element->ElementStatus.Number()) Fetch(&TElementStatusTable::At(status));
    // The corners' number leads, their elevation and run state trail (the
    // node's own are at hand).
    for (int k = 0; k < 3; ++k) {
      const TNode3D* corner = element->Node(k);
      Fetch(corner);
      if (corner != Node) Fetch(&corner->RunState);
    }
  }
}

void TFloodArrays::WriteProcessors() {
  // The writes are independent of each other: the nodes a few places on
  // are fetched ahead, so that their loads overlap.
  const std::size_t count = FProcessed.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i + 16 < count) Fetch(&FNodeState[static_cast<std::size_t>(FProcessed[i + 16])]);
    if (i + 8 < count) Fetch(FNodeState[static_cast<std::size_t>(FProcessed[i + 8])].Object);
    const TNodeState& state = FNodeState[static_cast<std::size_t>(FProcessed[i])];
    state.Object->RunData().ProcessorNode = FNodeState[static_cast<std::size_t>(state.Processor)].Object;
  }
  FProcessed.clear();
}

void TFloodArrays::Release(TList& List) {
  for (TNode3D* node : List.Nodes) node->RunState = rsNone;
  List.Nodes.clear();
  List.At.clear();
}

void TFloodArrays::Flood(TListNode3D& Nodes, TListElementSurface& Elements, TElementSurface* Seed,
                         double MaxElevation, const TElementValid& ElementValid, const TElementEvent& Process) {
  if (!Seed) return;
  Prepare(Nodes, Elements);
  FLevel = MaxElevation;
  FElementValid = &ElementValid;
  FProcess = &Process;
  FTriangleType = &typeid(*Seed);
  FPrevious.Nodes.clear();
  FPrevious.At.clear();
  FPrevious.Id = 0;
  FCurrent.Nodes.clear();
  FCurrent.At.clear();
  FCurrent.Id = NewListId();
  FNext.Nodes.clear();
  FNext.At.clear();
  FNext.Id = NewListId();

  // The seed is reported without being entered; its first wet corner roots
  // the walk, which enters the seed again when nothing refuses it.
  if (this->ElementValid(Seed) < 0) return;
  if (Process) Process(Seed);
  TNode3D* root = nullptr;
  for (int i = 0; i < 3 && !root; ++i)
    if (NodeValid(Seed->Node(i))) root = Seed->Node(i);
  if (!root) return;
  const TRunState rootState = root->RunState;
  const auto finish = [&] {
    if (root->RunState == rsFront) root->RunState = rootState;
    Release(FNext);
    Release(FPrevious);
    Release(FCurrent);
    WriteProcessors();
  };
  try {
    root->RunState = rsFront;
    for (std::size_t k = 0; k < root->Elements.size(); ++k)
      if (TElementSurface* element = TElementSurface::AsSurfaceTriangle(root->Elements[k])) SeedElement(element);
    for (TNode3D* node : FCurrent.Nodes) node->RunState = rsFront;
    while (!FCurrent.Nodes.empty()) {
      // Nodes activated during the walk join it.
      for (std::size_t i = 0; i < FCurrent.Nodes.size(); ++i) {
        // The nodes a few places on are fetched ahead, then their links,
        // then the triangles they link, then what the walk reads of those
        // triangles (their states and statuses, their corners): the walk's
        // loads overlap.
        const std::size_t listed = FCurrent.Nodes.size();
        if (i + 12 < listed) Fetch(&FCurrent.Nodes[i + 12]->Elements);
        if (i + 8 < listed) Fetch(FCurrent.Nodes[i + 8]->Elements.data());
        if (i + 4 < listed)
          for (TNodeContainer* later : FCurrent.Nodes[i + 4]->Elements) {
            // A triangle spans three lines: its kind and number lead, its
            // status and corners trail.
            const auto* bytes = reinterpret_cast<const char*>(later);
            Fetch(bytes);
            Fetch(bytes + 64);
            Fetch(bytes + 128);
          }
        if (i + 2 < listed) FetchTriangles(FCurrent.Nodes[i + 2]);
        TNode3D* node = FCurrent.Nodes[i];
        if (node->RunState != rsFront) continue;
        for (std::size_t k = 0; k < node->Elements.size(); ++k)
          if (TElementSurface* element = AsTriangle(node->Elements[k]))
            ProcessElement(FCurrent.At[i], element);
      }
      Release(FPrevious);
      std::swap(FPrevious, FCurrent);
      std::swap(FCurrent, FNext);
      FNext.Id = NewListId();
      for (TNode3D* node : FCurrent.Nodes) node->RunState = rsFront;
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TFloodArrays::CopyNodes(const std::vector<TElementSurface*>& Triangles, std::vector<TNode3D*>& Nodes,
                             std::vector<int32_t>& Corners) {
  Nodes.clear();
  Corners.clear();
  Corners.reserve(3 * Triangles.size());
  for (TElementSurface* element : Triangles)
    for (int k = 0; k < 3; ++k) {
      TNode3D* node = element->Node(k);
      TNodeState& state = FNodeState[static_cast<std::size_t>(NodeIndex(node))];
      if (state.Copy < 0) {
        state.Copy = static_cast<int32_t>(Nodes.size());
        Nodes.push_back(node);
      }
      Corners.push_back(state.Copy);
    }
}

void TFloodArrays::CopyTriangle(const TElementSurface* Triangle, std::vector<TCoOrd>& Nodes,
                                std::vector<int32_t>& Corners) {
  const bool entered = Triangle == FEntered;
  for (int k = 0; k < 3; ++k) {
    TNode3D* node = Triangle->Node(k);
    TNodeState& state = FNodeState[static_cast<std::size_t>(entered ? FEnteredAt[k] : NodeIndex(node))];
    if (state.Copy < 0) {
      state.Copy = static_cast<int32_t>(Nodes.size());
      Nodes.push_back(node->CoOrd);
    }
    Corners.push_back(state.Copy);
  }
}

void TFloodArrays::ToggledSides(const std::vector<int32_t>& Corners, int32_t NodeCount,
                                const std::vector<uint8_t>& Named, std::vector<int32_t>& Slots) {
  FSideHead.assign(static_cast<std::size_t>(NodeCount), -1);
  FSideNext.clear();
  FSideOther.clear();
  FSideLast.clear();
  FSideOdd.clear();
  const std::size_t slots = Corners.size();
  for (std::size_t s = 0; s < slots; ++s) {
    const std::size_t t = s / 3, k = s % 3;
    if (!Named[t]) continue;
    const int32_t a = Corners[s], b = Corners[3 * t + (k == 2 ? 0 : k + 1)];
    const int32_t lo = std::min(a, b), hi = std::max(a, b);
    int32_t e = FSideHead[static_cast<std::size_t>(lo)];
    while (e >= 0 && FSideOther[static_cast<std::size_t>(e)] != hi) e = FSideNext[static_cast<std::size_t>(e)];
    if (e < 0) {
      e = static_cast<int32_t>(FSideOther.size());
      FSideOther.push_back(hi);
      FSideNext.push_back(FSideHead[static_cast<std::size_t>(lo)]);
      FSideHead[static_cast<std::size_t>(lo)] = e;
      FSideOdd.push_back(0);
      FSideLast.push_back(0);
    }
    FSideOdd[static_cast<std::size_t>(e)] ^= 1;
    FSideLast[static_cast<std::size_t>(e)] = static_cast<int32_t>(s);
  }
  // A side added again after its removal goes to the end of the boundary:
  // the kept sides stand in the order of their last naming.
  FSlotKept.assign(slots, 0);
  for (std::size_t e = 0; e < FSideOther.size(); ++e)
    if (FSideOdd[e]) FSlotKept[static_cast<std::size_t>(FSideLast[e])] = 1;
  Slots.clear();
  for (std::size_t s = 0; s < slots; ++s)
    if (FSlotKept[s]) Slots.push_back(static_cast<int32_t>(s));
}
