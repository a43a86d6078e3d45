/*
 * Keeps a boundary as a set of plan edges in which adding a node pair a second time removes it, so
 * edges shared by two elements cancel out. The edits first search for the pair, then delete the
 * edge found or enter a new one, and report both to a hash index that they share with the search.
 * The area and crossing queries read the edges directly and do not touch that index. The second
 * container only refers to edges and consumes its entries as it chains them into polylines or node
 * strings.
 */
#include "surface/ListEdge2D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/SysUtils.h"
#include "geometry/ListNode3DLine.h"
#include "surface/ElementSurface.h"

std::unique_ptr<TListData> TTwoDEdgeList::NewList() const {
  return std::make_unique<TTwoDEdgeList>(FClosed, FOrientation, FNodes);
}

// The edge starts without nodes; Add and Insert set both of them after the edge has entered the
// list.
std::unique_ptr<TData> TTwoDEdgeList::NewData() { return std::make_unique<TTwoDEdge>(nullptr, nullptr); }

// The hash depends on the order of the two pointers, so keys must come from PairKey, which puts
// the lower address first. Only then do A-B and B-A meet in one entry.
std::size_t TTwoDEdgeList::TPairHash::operator()(const std::pair<const TNode3D*, const TNode3D*>& Key) const noexcept {
  const auto a = reinterpret_cast<std::uintptr_t>(Key.first);
  const auto b = reinterpret_cast<std::uintptr_t>(Key.second);
  // Node objects are heap blocks: the low bits carry little.
  std::uint64_t h = (a >> 4) * 0x9E3779B97F4A7C15ull;
  h ^= (b >> 4) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
  return static_cast<std::size_t>(h ^ (h >> 29));
}

void TTwoDEdgeList::DataEntered(TData* Data) {
  TEdgeList::DataEntered(Data);
  // During Add and Insert the entering edge has no nodes yet, so it cannot be indexed here. They
  // set FEditing to keep the index valid and call PairIndexAdded once the nodes are known.
  if (!FEditing) FPairIndexValid = false;
}

void TTwoDEdgeList::BuildPairIndex() const {
  FPairIndex.clear();
  FPairIndex.reserve(static_cast<std::size_t>(Count()));
  FPairIndexShared = false;
  for (int i = 0; i < Count(); ++i) {
    TTwoDEdge* e = Edge(i);
    // try_emplace keeps the entry already there, so of several edges with one pair the first in
    // list order stays, which is also the one the scan in FindEdge returns.
    if (!FPairIndex.try_emplace(PairKey(e->GetNode(0), e->GetNode(1)), e).second) FPairIndexShared = true;
  }
  FPairIndexCount = Count();
  FPairIndexValid = true;
}

void TTwoDEdgeList::PairIndexAdded(TTwoDEdge* Edge) {
  // The list already holds the new edge, so a current index is exactly one behind: 20 indexed
  // edges against a count of 21. Any other difference means that the list changed elsewhere, and
  // the index is left for FindEdge to rebuild.
  if (!FPairIndexValid || FPairIndexCount != Count() - 1) {
    FPairIndexValid = false;
    return;
  }
  // An appended or inserted edge of a pair held already comes after the
  // held one only when appended; otherwise the first in list order is
  // unknown here.
  const auto [at, added] = FPairIndex.try_emplace(PairKey(Edge->GetNode(0), Edge->GetNode(1)), Edge);
  if (!added) {
    FPairIndexShared = true;
    // An appended edge comes after the one held, so the entry still names the first of the pair.
    // For an edge inserted further up that is not known, hence the rebuild.
    if (Edge != GetFinalData()) FPairIndexValid = false;
  }
  ++FPairIndexCount;
}

void TTwoDEdgeList::PairIndexRemoving(const TTwoDEdge* Edge) {
  if (!PairIndexCurrent()) return;
  // The key may stand for a second edge that stays in the list. Erasing it would hide that edge
  // from the next search, so the whole index is dropped instead.
  if (FPairIndexShared) {
    FPairIndexValid = false;
    return;
  }
  FPairIndex.erase(PairKey(Edge->GetNode(0), Edge->GetNode(1)));
  --FPairIndexCount;
}

int TTwoDEdgeList::FindEdge(const TNode3D* Node1, const TNode3D* Node2) const {
  // A short list is scanned: no index to keep.
  constexpr int ScanCount = 16;
  if (Count() <= ScanCount) {
    for (int i = 0; i < Count(); ++i) {
      const TTwoDEdge* e = Edge(i);
      if ((e->GetNode(0) == Node1 && e->GetNode(1) == Node2) || (e->GetNode(0) == Node2 && e->GetNode(1) == Node1))
        return i;
    }
    return -1;
  }
  // The first round may meet an outdated entry, which invalidates the index; the second round then
  // searches a freshly built one. A current index answers in the first round.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!PairIndexCurrent()) BuildPairIndex();
    const auto found = FPairIndex.find(PairKey(Node1, Node2));
    if (found == FPairIndex.end()) return -1;
    const TTwoDEdge* e = found->second;
    // IndexOf comes before the nodes are read: the entry may name an edge that has left the list,
    // and it is dereferenced only after the list is known to hold it.
    const int index = IndexOf(e);
    if (index >= 0 && PairKey(e->GetNode(0), e->GetNode(1)) == PairKey(Node1, Node2)) return index;
    // The edge was changed behind the index: build it again.
    FPairIndexValid = false;
  }
  return -1;
}

TTwoDEdge* TTwoDEdgeList::Add(TNode3D* Node1, TNode3D* Node2, bool TestEdge) {
  if (TestEdge) {
    const int found = FindEdge(Node1, Node2);
    if (found >= 0) {
      // This must precede the deletion, because it reads the edge's nodes for the key and compares
      // the index count with the list count while both still include the edge.
      PairIndexRemoving(Edge(found));
      DeleteIndexAndFree(found);
      return nullptr;
    }
  }
  // The flag covers only the call that enters the edge. It is cleared on the exception path too,
  // otherwise later edges from a read or an undo would leave a stale index marked valid.
  FEditing = true;
  TTwoDEdge* edge;
  try {
    edge = static_cast<TTwoDEdge*>(TListElement::Add());
  } catch (...) {
    FEditing = false;
    FPairIndexValid = false;
    throw;
  }
  FEditing = false;
  edge->SetNode(0, Node1);
  edge->SetNode(1, Node2);
  // The limits depend on the nodes, and the index key is made from them, so both steps follow the
  // two SetNode calls.
  edge->SetLimits();
  PairIndexAdded(edge);
  return edge;
}

TTwoDEdge* TTwoDEdgeList::Insert(IData* Data, TNode3D* Node1, TNode3D* Node2) {
  const int found = FindEdge(Node1, Node2);
  if (found >= 0) {
    PairIndexRemoving(Edge(found));
    DeleteIndexAndFree(found);
    return nullptr;
  }
  FEditing = true;
  int index;
  try {
    // Without Data the edge is appended, and its index is the last one, read after the list has
    // grown.
    index = Data ? TListData::Insert(Data) : (TListData::Add(), Count() - 1);
  } catch (...) {
    FEditing = false;
    FPairIndexValid = false;
    throw;
  }
  FEditing = false;
  auto* edge = Edge(index);
  edge->SetNode(0, Node1);
  edge->SetNode(1, Node2);
  edge->SetLimits();
  PairIndexAdded(edge);
  return edge;
}

void TTwoDEdgeList::AddElement(const TElement& Element) {
  const int n = Element.NodeCount();
  // The last corner wraps to the first, so a triangle gives 0-1, 1-2 and 2-0. Two triangles with a
  // common side leave four edges: the first adds three, the second removes the shared one and adds
  // two.
  for (int i = 0; i < n; ++i) Add(Element.GetNode(i), Element.GetNode(i == n - 1 ? 0 : i + 1), true);
}

void TTwoDEdgeList::AddLine(const TListNode3DLine* Line) {
  if (!Line || Line->Count() <= 2) return;
  const int n = Line->Count();
  for (int i = 0; i + 1 < n; ++i) Add(Line->GetNode(i), Line->GetNode(i + 1), true);
  if (Closed()) Add(Line->GetNode(n - 1), Line->GetNode(0), true);
}

std::unique_ptr<TTwoDEdgeList> TTwoDEdgeList::CopyEdgeList() {
  // Orientation() may work out and store the direction of this list, which is why the method is
  // not const. Since the edges are toggled, a pair held twice here is missing from the copy.
  auto copy = std::make_unique<TTwoDEdgeList>(Closed(), Orientation(), FNodes);
  for (TTwoDEdge* e = GetBaseData(); e; e = e->Next()) copy->Add(e->GetNode(0), e->GetNode(1), true);
  return copy;
}

// Both steps are needed to keep a chain: A-B, B-C becomes B-A, C-B by the exchange alone, and C-B,
// B-A after the reversal. The exchange leaves the index keys as they were, since PairKey ignores
// direction.
void TTwoDEdgeList::ChangeOrientation() {
  for (int i = 0; i < Count(); ++i) {
    TTwoDEdge* e = Edge(i);
    TNode3D* start = e->GetNode(0);
    e->SetNode(0, e->GetNode(1));
    e->SetNode(1, start);
  }
  ReverseList();
}

std::unique_ptr<TElement2D> TTwoDEdgeList::GenerateElement() const {
  auto element = std::make_unique<TElementSurface>(FNodes);
  element->SetNodeCount(Count());
  int k = 0;
  for (TTwoDEdge* e = GetBaseData(); e; e = e->Next()) element->PutNode(k++, e->GetNode(0));
  return element;
}

std::unique_ptr<TListTwoDEdge> TTwoDEdgeList::GetListTwoDEdge() const {
  auto list = std::make_unique<TListTwoDEdge>(false);
  for (int i = 0; i < Count(); ++i) list->Add(Edge(i));
  return list;
}

std::unique_ptr<TListPolyLine> TTwoDEdgeList::GetPolyLines() const {
  if (Count() == 0) return nullptr;
  // The joining empties only the temporary list, which does not own the edges, so this list keeps
  // all of its own.
  return GetListTwoDEdge()->GeneratePolyLines();
}

double TTwoDEdgeList::Area2D() const {
  // Relative to the first node: map coordinates would cancel the
  // centimetres out of the products.
  const TTwoDEdge* first = GetBaseData();
  if (!first) return 0;
  const TCoOrd& o = first->GetNode(0)->CoOrd;
  double sum = 0;
  for (const TTwoDEdge* e = first; e; e = e->Next()) {
    const TCoOrd& a = e->GetNode(0)->CoOrd;
    const TCoOrd& b = e->GetNode(1)->CoOrd;
    // Each edge adds twice the signed area of its triangle with the first node. A square of side 2
    // gives 0 + 4 + 4 + 0 = 8, hence 4. The order of the edges does not matter, but they must all
    // run the same way round, or their parts cancel; the sign of the total is dropped at the end.
    sum += (a.x - o.x) * (b.y - o.y) - (b.x - o.x) * (a.y - o.y);
  }
  return std::fabs(sum / 2);
}

TLocationLimits TTwoDEdgeList::GetLimits() const {
  TLocationLimits limits;
  if (Count() == 0) {
    // An empty list answers NaN limits, so callers must test for them before comparing.
    limits.Minimum.SetNaN();
    limits.Maximum.SetNaN();
    return limits;
  }
  limits.SetInfinity();
  for (int i = 0; i < Count(); ++i) {
    limits.SetLimits(Edge(i)->GetNode(0)->CoOrd);
    limits.SetLimits(Edge(i)->GetNode(1)->CoOrd);
  }
  return limits;
}

TInElement TTwoDEdgeList::PointInArea(const TCoOrd& P) const {
  if (Open()) return ieOut;
  int crossings = 0, boundary = 0;
  for (int i = 0; i < Count(); ++i) {
    const TCoOrd& a = Edge(i)->GetNode(0)->CoOrd;
    const TCoOrd& b = Edge(i)->GetNode(1)->CoOrd;
    // One end must lie above P.y and the other at or below it. A node exactly at P.y is thus
    // counted once where the boundary passes through it, and horizontal edges are skipped, which
    // keeps the division below from having a zero divisor.
    if ((a.y > P.y) == (b.y > P.y)) continue;
    const double x = a.x + (b.x - a.x) * (P.y - a.y) / (b.y - a.y);
    // Only edges to the left of the point count. For a square from 0 to 2 and the point (1, 1),
    // the side at x = 0 counts and the one at x = 2 does not: one crossing, odd, so inside.
    if (P.x > x)
      ++crossings;
    else if (SameValue(x, P.x))
      ++boundary;
  }
  if (boundary > 0) return ieBoundary;
  return crossings % 2 == 1 ? ieIn : ieOut;
}

bool TTwoDEdgeList::ElementNodeInArea(const TElement2D& Element) const {
  for (int i = 0; i < Element.NodeCount(); ++i)
    if (PointInArea(Element.GetNode(i)->CoOrd) != ieOut) return true;
  return false;
}

bool TTwoDEdgeList::ListInListArea(const TTwoDEdgeList* List) const {
  // VerifyClosed tests the edges themselves, whereas PointInArea goes by the closed flag, so both
  // must hold for a true answer. Nodes on the boundary count as inside.
  if (!List || List->Count() == 0 || !VerifyClosed()) return false;
  for (int i = 0; i < List->Count(); ++i)
    for (int k = 0; k < 2; ++k)
      if (PointInArea(List->Edge(i)->GetNode(k)->CoOrd) == ieOut) return false;
  return true;
}

bool TTwoDEdgeList::PointOnBoundary(const TCoOrd& CoOrd) const {
  for (const TTwoDEdge* e = GetBaseData(); e; e = e->Next())
    if (e->WhichSide(CoOrd) == wsOn) return true;
  return false;
}

TTwoDEdge* TTwoDEdgeList::PointOnEdge(const TCoOrd& CoOrd) const {
  for (TTwoDEdge* e = GetBaseData(); e; e = e->Next())
    if (e->WhichSide(CoOrd) == wsOn && e->PointInRange(CoOrd)) return e;
  return nullptr;
}

TTwoDEdge* TTwoDEdgeList::ClosestEdge(const TCoOrd& CoOrd) const {
  TTwoDEdge* first = GetBaseData();
  if (!first || first == GetFinalData()) return first;
  TTwoDEdge* best = first;
  float least = std::numeric_limits<float>::infinity();
  for (TTwoDEdge* e = first; e; e = e->Next()) {
    const TCoOrd foot = e->NormalIntersectionCoOrd(CoOrd);
    const float d = static_cast<float>((CoOrd.x - foot.x) * (CoOrd.x - foot.x) + (CoOrd.y - foot.y) * (CoOrd.y - foot.y));
    // The strict comparison keeps the earlier edge on a tie. A distance that is NaN never wins, so
    // the first edge remains the answer if no distance compares as less.
    if (d < least) least = d, best = e;
  }
  return best;
}

bool TTwoDEdgeList::Intersection(const TCoOrd (&LineCoOrds)[2]) const {
  for (const TTwoDEdge* e = GetBaseData(); e; e = e->Next())
    if (e->Intersection(LineCoOrds)) return true;
  return false;
}

bool TTwoDEdgeList::Intersection(const TTwoDEdge& Line) const {
  const TCoOrd line[2] = {Line.GetNode(0)->CoOrd, Line.GetNode(1)->CoOrd};
  return Intersection(line);
}

std::vector<TTwoDEdge*> TTwoDEdgeList::IntersectionEdges(const TCoOrd (&LineCoOrds)[2]) const {
  std::vector<TTwoDEdge*> result;
  for (TTwoDEdge* e = GetBaseData(); e; e = e->Next())
    if (e->Intersection(LineCoOrds)) result.push_back(e);
  return result;
}

bool TTwoDEdgeList::HasDuplicatedEdge() const {
  for (const TTwoDEdge* a = GetBaseData(); a; a = a->Next())
    for (const TTwoDEdge* b = a->Next(); b; b = b->Next())
      if (a->SameNodes(b)) return true;
  return false;
}

bool TTwoDEdgeList::Sorted() const {
  // The step from the last edge back to the first is not compared, so an open chain can be sorted
  // too. Empty lists and single edges count as sorted.
  for (const TTwoDEdge* e = GetBaseData(); e && e->Next(); e = e->Next())
    if (e->GetNode(1) != e->Next()->GetNode(0)) return false;
  return true;
}

std::vector<TNode3D*> TTwoDEdgeList::NodesConnectedToNode(const TNode3D* Node) const {
  std::vector<TNode3D*> result;
  // A neighbour joined by two edges appears twice in the result; an edge with Node at both ends
  // adds nothing.
  for (TElement* edge : EdgesWithNode(Node))
    for (TNode3D* n : edge->Nodes())
      if (n != Node) result.push_back(n);
  return result;
}

bool TTwoDEdgeList::ValidElementEdge(const TCoOrd (&EdgeCoOrds)[2]) const {
  const TCoOrd& c0 = EdgeCoOrds[0];
  const TCoOrd& c1 = EdgeCoOrds[1];
  // Only a mid-point strictly inside is refused; one on the boundary passes, so a new edge may lie
  // along an existing one. For an open list PointInArea answers ieOut, and the crossing test alone
  // decides.
  if (PointInArea(0.5 * (c0 + c1)) == ieIn) return false;
  for (const TTwoDEdge* e = GetBaseData(); e; e = e->Next()) {
    const TCoOrd& a = e->GetNode(0)->CoOrd;
    const TCoOrd& b = e->GetNode(1)->CoOrd;
    const TWhichSide s0 = c0.WhichSide(a, b, 1e-5), s1 = c1.WhichSide(a, b, 1e-5);
    // A proper crossing needs each segment to have its ends on opposite sides of the other. An end
    // lying on the line is no crossing, which lets a new edge start at a node of the boundary.
    if (s0 == s1 || s0 == wsOn || s1 == wsOn) continue;
    const TWhichSide t0 = a.WhichSide(c0, c1, 1e-5), t1 = b.WhichSide(c0, c1, 1e-5);
    if (t0 != t1 && t0 != wsOn && t1 != wsOn) return false;
  }
  return true;
}

namespace ListEdge2DAngles {
// Gives the plan direction as an angle from 0 to 2 pi, counter-clockwise from the x axis; z is
// ignored. A vector without plan length answers 0.
double Direction(const TVector3& V) {
  if (V.x != 0) {
    const double a = std::atan2(V.y, V.x);
    return a < 0 ? a + 2 * M_PI : a;
  }
  if (V.y == 0) return 0;
  return V.y > 0 ? M_PI / 2 : 3 * M_PI / 2;
}
}  // namespace ListEdge2DAngles

// The difference is the counter-clockwise turn from start to end, and eoAntiClockwise takes the
// rest of the full circle. From (1, 0) to (0, 1) the turn is pi/2, so the answer is 3 pi/2 for
// eoAntiClockwise and pi/2 for other values. Equal directions give 2 pi and 0.
double TTwoDEdgeList::IncludedAngle(const TVector3& StartVector, const TVector3& EndVector,
                                    TNodeOrientation Orientation) {
  double a = ListEdge2DAngles::Direction(EndVector) - ListEdge2DAngles::Direction(StartVector);
  if (a < 0) a += 2 * M_PI;
  return Orientation == eoAntiClockwise ? 2 * M_PI - a : a;
}

// --- TListTwoDEdge

TListTwoDEdge::~TListTwoDEdge() {
  if (OwnsData)
    for (TTwoDEdge* e : Items) delete e;
}

void TListTwoDEdge::AddEdges(TTwoDEdge* BaseEdge) {
  for (TTwoDEdge* e = BaseEdge; e; e = e->Next()) Items.push_back(e);
}

bool TListTwoDEdge::ContainsEdge(const TNode3D* StartNode, const TNode3D* EndNode) const {
  return std::any_of(Items.begin(), Items.end(), [&](const TTwoDEdge* e) {
    return (e->GetNode(0) == StartNode && e->GetNode(1) == EndNode) ||
           (e->GetNode(0) == EndNode && e->GetNode(1) == StartNode);
  });
}

bool TListTwoDEdge::ContainsEdge(const TTwoDEdge& Edge) const {
  return std::any_of(Items.begin(), Items.end(), [&](const TTwoDEdge* e) {
    // Only the opposite direction matches: for A-B an entry B-A is found, but not A-B itself.
    return e->GetNode(0) == Edge.GetNode(1) && e->GetNode(1) == Edge.GetNode(0);
  });
}

void TListTwoDEdge::DeleteData() {
  for (TTwoDEdge* e : Items) delete e;
  Items.clear();
}

void TListTwoDEdge::DisposeItem(int Index) {
  TTwoDEdge* e = Items[static_cast<std::size_t>(Index)];
  // Index must be in range; it is not checked. The entry goes first, so the list never holds a
  // pointer to a freed edge, and OwnsData plays no part.
  Items.erase(Items.begin() + Index);
  delete e;
}

std::unique_ptr<TListPolyLine> TListTwoDEdge::GeneratePolyLines() {
  if (Items.empty()) return nullptr;
  auto result = std::make_unique<TListPolyLine>();
  while (!Items.empty()) {
    auto* line = new TPolyLine;
    result->Add(line);
    std::size_t i = 0;
    while (i < Items.size()) {
      const TTwoDEdge* e = Items[i];
      if (e->Singular()) {
        Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      const TEdgeCoOrds coords = {e->GetNode(0)->CoOrd, e->GetNode(1)->CoOrd};
      if (line->AddEdge(coords)) {
        Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(i));
        // The line has grown, so edges refused earlier may fit now and the scan starts again from
        // the front. The line is finished when a full pass adds nothing. A new line has to accept
        // its first edge, or the outer loop would not end.
        i = 0;
      } else {
        ++i;
      }
    }
  }
  return result;
}

void TListTwoDEdge::GenerateStrings(const std::function<TListNode3DLine*()>& CreateLine) {
  while (!Items.empty()) {
    TListNode3DLine* line = CreateLine();
    const TTwoDEdge* e = Items.front();
    line->AddEdge(*e);
    Items.erase(Items.begin());
    for (;;) {
      const TNode3D* end = e->GetNode(1);
      const auto next = std::find_if(Items.begin(), Items.end(), [end](const TTwoDEdge* c) { return c->GetNode(0) == end; });
      if (next == Items.end()) break;
      // The edge is read out before the erase, which invalidates the iterator. The edge object
      // itself lives on, so e can still supply the next end node.
      e = *next;
      // Only the end is added, since the start is already the string's last point. With A-B, C-A,
      // B-C the string begins with A-B, then takes C from B-C and finally A from C-A.
      line->AddData(e->GetNode(1)->CoOrd);
      Items.erase(next);
    }
  }
}
