/*
 * Implements the node slots of an element: box, centroid and elevation figures taken from the
 * nodes, membership tests, copying onto another node list, and storage. Nodes are stored as
 * 1-based positions in a list, with 0 for an empty slot; StoredPosition turns a node into its
 * position and StreamData turns it back. Slots and the nodes' own element lists record the same
 * link twice, so a change to one needs a matching change to the other. ElementNodeLists gives node
 * lists small numbers, with a table leading back to the list.
 */
#include "geometry/Element.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "core/Exceptions.h"
#include "geometry/ListNode3D.h"

// The node list's number fills the 4 bytes after the slots.
static_assert(sizeof(TElement) <= 72, "the element grew");

namespace ElementNodeLists {

namespace {

// Number 0 stands for no list and its slot stays nullptr, as numbering starts at 1.
TListNode3D* FirstChunk[ChunkSize] = {};

// The lock guards the map, the counter and the filling of Chunks. Entries are not removed, so an
// address keeps its number for the whole run.
struct TNumbers {
  std::mutex Lock;
  std::unordered_map<const TListNode3D*, uint32_t> Numbers;
  uint32_t Next = 1;
};

// Never destroyed: elements freed at exit may still be given a list.
TNumbers& Numbers() {
  static auto* const numbers = new TNumbers;
  return *numbers;
}

}  // namespace

TListNode3D** Chunks[MaxChunks] = {FirstChunk};

uint32_t Number(TListNode3D* List) {
  if (!List) return 0;
  // A builder gives thousands of elements the same list in a row.
  thread_local TListNode3D* last = nullptr;
  // The cached pair is per thread and needs no lock; a null List has returned above, so the
  // initial nullptr cannot match.
  thread_local uint32_t lastNumber = 0;
  if (List == last) return lastNumber;
  TNumbers& numbers = Numbers();
  const std::lock_guard lock(numbers.Lock);
  auto found = numbers.Numbers.find(List);
  if (found == numbers.Numbers.end()) {
    const uint32_t number = numbers.Next;
    if (number >= MaxChunks * ChunkSize)
      throw std::length_error("More node lists than elements can be made over.");
    // The high bits of the number pick the chunk, made zeroed on first need, and the low bits pick
    // the slot.
    TListNode3D**& chunk = Chunks[number >> ChunkBits];
    if (!chunk) chunk = new TListNode3D*[ChunkSize]();
    chunk[number & (ChunkSize - 1)] = List;
    found = numbers.Numbers.emplace(List, number).first;
    // Advanced last, so a failed allocation leaves the number free for the next try.
    ++numbers.Next;
  }
  last = List;
  lastNumber = found->second;
  return lastNumber;
}

}  // namespace ElementNodeLists

namespace ElementLimits {
constexpr double Infinity = std::numeric_limits<double>::infinity();
}  // namespace ElementLimits

TElement::~TElement() {
  // Nodes outliving the element must not keep it among their elements.
  for (TNode3D* node : FNodes)
    if (node) node->RemoveElement(this);
  FNodes.clear();
}

bool TElement::Valid() const {
  return !FNodes.empty() && std::none_of(FNodes.begin(), FNodes.end(), [](const TNode3D* n) { return !n; });
}

TLocationLimits TElement::GetLimits() const {
  TLocationLimits limits;
  limits.SetInfinity();
  // Must precede the loop, which dereferences each slot; an element that is not valid answers the
  // limits as SetInfinity left them.
  if (!Valid()) return limits;
  for (const TNode3D* node : FNodes) limits.SetLimits(node->CoOrd);
  return limits;
}

TCoOrd TElement::Centroid() const {
  if (FNodeCount <= 0) return TCoOrd::Invalid();
  TCoOrd sum;
  for (const TNode3D* node : FNodes) sum = sum + node->CoOrd;
  return sum / static_cast<double>(FNodes.size());
}

double TElement::AveElevation() const {
  double sum = 0;
  int count = 0;
  for (const TNode3D* node : FNodes)
    if (node) {
      sum += node->CoOrd.z;
      ++count;
    }
  // Empty slots are left out of the divisor: elevations 2 and 4 beside an empty slot give 3, not
  // 2. A NaN elevation makes the mean NaN.
  return count == 0 ? std::numeric_limits<double>::quiet_NaN() : sum / count;
}

double TElement::MinElevation() const {
  if (FNodeCount <= 0) return 0;
  // std::min keeps its first argument when the second is NaN, so NaN elevations are passed over;
  // if each one is NaN, infinity is answered.
  double lowest = ElementLimits::Infinity;
  for (int i = 0; i < FNodeCount; ++i) lowest = std::min(lowest, FNodes[static_cast<size_t>(i)]->CoOrd.z);
  return lowest;
}

double TElement::MinX() const {
  double value = ElementLimits::Infinity;
  for (const TNode3D* node : FNodes) value = std::min(value, node->CoOrd.x);
  return value;
}

double TElement::MinY() const {
  double value = ElementLimits::Infinity;
  for (const TNode3D* node : FNodes) value = std::min(value, node->CoOrd.y);
  return value;
}

double TElement::MaxX() const {
  double value = -ElementLimits::Infinity;
  for (const TNode3D* node : FNodes) value = std::max(value, node->CoOrd.x);
  return value;
}

double TElement::MaxY() const {
  double value = -ElementLimits::Infinity;
  for (const TNode3D* node : FNodes) value = std::max(value, node->CoOrd.y);
  return value;
}

bool TElement::InElevationRange(double Min, double Max) const {
  // Both ends count. A NaN elevation fails the test, and an element without nodes passes it.
  return std::all_of(FNodes.begin(), FNodes.end(),
                     [&](const TNode3D* n) { return Min <= n->CoOrd.z && n->CoOrd.z <= Max; });
}

std::vector<TCoOrd> TElement::CoOrds() const {
  std::vector<TCoOrd> coOrds;
  coOrds.reserve(FNodes.size());
  for (const TNode3D* node : FNodes) coOrds.push_back(node->CoOrd);
  return coOrds;
}

std::vector<float> TElement::glCoOrds() const {
  std::vector<float> vertices;
  vertices.reserve(3 * FNodes.size());
  for (const TNode3D* node : FNodes) {
    const TPoint3D p = node->glCoOrds();
    vertices.insert(vertices.end(), {p.X, p.Y, p.Z});
  }
  return vertices;
}

int TElement::NodeIndex(const TNode3D* Node) const {
  const auto found = std::find(FNodes.begin(), FNodes.end(), Node);
  return found == FNodes.end() ? -1 : static_cast<int>(found - FNodes.begin());
}

bool TElement::NodeInElement(const TNode3D* Node) const {
  return std::find(FNodes.begin(), FNodes.end(), Node) != FNodes.end();
}

bool TElement::NodesInElement(std::span<TNode3D* const> Nodes) const {
  // all_of is true for an empty range, so without this an empty span would count as contained.
  if (Nodes.empty()) return false;
  return std::all_of(Nodes.begin(), Nodes.end(), [this](const TNode3D* n) { return NodeInElement(n); });
}

bool TElement::HasIDNode() const {
  return std::any_of(FNodes.begin(), FNodes.end(), [](const TNode3D* n) { return n && n->Marked; });
}

TNode3D* TElement::CoincidentNode(const TCoOrd& CoOrd, double Epsilon) const {
  for (TNode3D* node : FNodes)
    if (node && node->CoIncident(CoOrd, Epsilon)) return node;
  return nullptr;
}

bool TElement::NodeInBoundary(const IBoundary& Boundary) const {
  return std::any_of(FNodes.begin(), FNodes.end(),
                     [&](const TNode3D* n) { return Boundary.PointInArea(n->CoOrd) != ieOut; });
}

bool TElement::BoxContained(const TElement& Element) const {
  // This element's box has to enclose the other's in plan, shared sides included; z plays no part.
  const TLocationLimits mine = GetLimits(), other = Element.GetLimits();
  return mine.Minimum.x <= other.Minimum.x && other.Maximum.x <= mine.Maximum.x && mine.Minimum.y <= other.Minimum.y &&
         other.Maximum.y <= mine.Maximum.y;
}

bool TElement::ElementsInSameArea(const TElement* Element, int CoOrdPlanes) const {
  if (!Element) return false;
  const TLocationLimits mine = GetLimits(), other = Element->GetLimits();
  // CoOrdPlanes is the number of axes compared, at most three; zero or less answers true. Boxes
  // that just touch overlap: 0 to 5 and 5 to 9 pass, as 5 < 5 is false.
  for (int axis = 0; axis < std::min(CoOrdPlanes, 3); ++axis)
    if (other.Maximum[axis] < mine.Minimum[axis] || mine.Maximum[axis] < other.Minimum[axis]) return false;
  return true;
}

// Changes the slots alone; the element lists of both nodes are left to the caller.
void TElement::ReplaceNode(const TNode3D* OldNode, TNode3D* NewNode) {
  for (TNode3D*& slot : FNodes)
    if (slot == OldNode) slot = NewNode;
}

bool TElement::Dependent(const TData* Data) const {
  if (auto* node = dynamic_cast<const TNode3D*>(Data)) return NodeIndex(node) >= 0;
  return TNodeContainer::Dependent(Data);
}

void TElement::AssignTo(TListNode3D& Nodes, TElement& Element) const {
  Element.SetNodeCount(FNodeCount);
  for (int i = 0; i < FNodeCount; ++i) {
    const TNode3D* node = FNodes[static_cast<size_t>(i)];
    // DataPos counts from 1 and GetNode from 0, so a node at position 7 maps to item 6 of Nodes.
    // Nodes must therefore hold its nodes in the same order as the source list.
    TNode3D* target = Nodes.GetNode(node->DataPos() - 1);
    Element.SetNode(i, target);
    // Elements that link themselves in SetNode (triangles) are not linked twice.
    if (!target->HasElement(&Element)) target->AddElement(&Element);
  }
  Element.SetLimits();
}

int TElement::StoredPosition(const TNode3D* Node, std::span<TNode3D* const> NodeList, bool& Found) {
  Found = true;
  // The node's own number is tried first to spare a search, and is used if the list really holds
  // the node there.
  const int position = Node->DataPos();
  if (position >= 1 && position <= static_cast<int>(NodeList.size()) &&
      NodeList[static_cast<size_t>(position) - 1] == Node)
    return position;
  // Where the node's own number does not lead to it, the list is searched.
  const auto found = std::find(NodeList.begin(), NodeList.end(), Node);
  if (found != NodeList.end()) return static_cast<int>(found - NodeList.begin()) + 1;
  // A node with a position in a list of its own keeps it, as the reader
  // takes positions in the list it is given.
  if (position >= 1 && NodeList.empty()) return position;
  Found = false;
  return 0;
}

int TElement::StoredPosition(const TNode3D* Node, TListNode3D* NodeList, bool& Found) {
  Found = true;
  const int position = Node->DataPos();
  // Without a list there is nothing to check against, so the node's own position is taken; with
  // one, a node it lacks is reported through Found whatever its DataPos.
  if (NodeList) {
    if (position >= 1 && position <= NodeList->Count() && NodeList->Items(position - 1) == Node) return position;
    const int index = NodeList->IndexOf(Node);
    if (index >= 0) return index + 1;
  } else if (position >= 1) {
    return position;
  }
  Found = false;
  return 0;
}

int TElement::ReadNodeCount(TStream& Stream) {
  const auto count = Stream.ReadAs<int32_t>();
  // The count comes from the stream, so it is checked at 4 bytes a node before the slots are sized
  // by it.
  CheckStoredCount(Stream, count, sizeof(int32_t), QStringLiteral("element nodes"));
  SetNodeCount(count);
  return count;
}

namespace ElementStore {

[[noreturn]] void RaiseNodeNotFound(int Slot) {
  throw EWriteError(
      QStringLiteral("An element refers to a node that is not in its node list (node %1 of the element); the element "
                     "could not be stored.")
          .arg(Slot + 1));
}

}  // namespace ElementStore

void TElement::StreamData(TModeRW Action, TFileVersion, TStream& Stream, std::span<TNode3D* const> NodeList) {
  if (Action == rwWrite) {
    Stream.WriteValue(static_cast<int32_t>(FNodeCount));
    for (int i = 0; i < FNodeCount; ++i) {
      const TNode3D* node = GetNode(i);
      bool found = true;
      // An empty slot writes 0 and leaves found true, so it is not taken for a node missing from
      // the list.
      const int position = node ? StoredPosition(node, NodeList, found) : 0;
      if (!found) ElementStore::RaiseNodeNotFound(i);
      Stream.WriteValue(static_cast<int32_t>(position));
    }
    return;
  }
  if (Action != rwRead) return;
  const int count = ReadNodeCount(Stream);
  for (int i = 0; i < count; ++i) {
    const auto position = Stream.ReadAs<int32_t>();
    // Position 1 is NodeList[0]; 0 or a position past the end reads as an empty slot.
    TNode3D* node = position >= 1 && position <= static_cast<int>(NodeList.size())
                        ? NodeList[static_cast<size_t>(position) - 1]
                        : nullptr;
    // The position has been read even if no slot takes it, which keeps the stream in step. The
    // slot is set directly, so the node is not told of the element here.
    if (i < static_cast<int>(FNodes.size())) FNodes[static_cast<size_t>(i)] = node;
  }
  SetLimits();
}

void TElement::StreamData(TModeRW Action, TFileVersion, TStream& Stream, TListNode3D* NodeList) {
  if (Action == rwWrite) {
    Stream.WriteValue(static_cast<int32_t>(FNodeCount));
    for (int i = 0; i < FNodeCount; ++i) {
      const TNode3D* node = GetNode(i);
      bool found = true;
      const int position = node ? StoredPosition(node, NodeList, found) : 0;
      if (!found) ElementStore::RaiseNodeNotFound(i);
      Stream.WriteValue(static_cast<int32_t>(position));
    }
    return;
  }
  if (Action != rwRead) return;
  const int count = ReadNodeCount(Stream);
  for (int i = 0; i < count; ++i) {
    const auto position = Stream.ReadAs<int32_t>();
    // Goes through SetNode, so elements that link themselves there are linked while loading; a
    // position outside the list leaves the slot alone.
    if (NodeList && position >= 1 && position <= NodeList->Count()) SetNode(i, NodeList->GetNode(position - 1));
  }
}
